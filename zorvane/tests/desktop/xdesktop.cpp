#include "xdesktop.h"

#include "platform/forms/runtime_p.h"
#include "platform/printer/printer.h"
#include "platform/testing/pace.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Xlib's names (None, Bool, Status ...) are macros: its headers come last.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

extern char **environ;

namespace desktop {

namespace {

::Display *X(void *p) {
    return static_cast<::Display *>(p);
}

// A window that goes away between two requests is no failure of the test.
int IgnoreXError(::Display *, XErrorEvent *) {
    return 0;
}

void Sleep(milliseconds d) {
    std::this_thread::sleep_for(d);
}

} // namespace

std::string FindProgram(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string full = (dir.empty() ? "." : dir) + "/" + name;
        if (access(full.c_str(), X_OK) == 0) return full;
    }
    return {};
}

namespace {

constexpr int kSlack = 16; // what a colour channel of the terminal's text may be off by

QImage Canvas(const std::string &text, QRgb ground) {
    QImage ink(int(text.size()) * 16 + 20, 40, QImage::Format_RGB32);
    ink.setDotsPerMeterX(3780);
    ink.setDotsPerMeterY(3780);
    ink.fill(ground);
    return ink;
}

// The inked part of `ink` (drawn on `ground`); empty when nothing was drawn.
QRect InkedPart(const QImage &ink, QRgb ground) {
    QRect inked;
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x)
            if (ink.pixel(x, y) != ground) inked |= QRect(x, y, 1, 1);
    return inked;
}

// Where the picture holds what was drawn on `ink` (its background
// `ground`), pixel by pixel, a little off in a colour channel allowed: the
// first place, empty when none.
QRect Find(const QImage &picture, const QImage &ink, QRgb ground) {
    const QRect inked = InkedPart(ink, ground);
    if (picture.isNull() || inked.isEmpty()) return {};
    const QImage have = picture.convertToFormat(QImage::Format_RGB32), want = ink.copy(inked);
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= kSlack && std::abs(qGreen(a) - qGreen(b)) <= kSlack &&
               std::abs(qBlue(a) - qBlue(b)) <= kSlack;
    };
    for (int y = 0; y + want.height() <= have.height(); ++y)
        for (int x = 0; x + want.width() <= have.width(); ++x) {
            bool same = true;
            for (int j = 0; j < want.height() && same; ++j)
                for (int i = 0; i < want.width() && same; ++i)
                    same = near(want.pixel(i, j), have.pixel(x + i, y + j));
            if (same) return QRect(QPoint(x, y), want.size());
        }
    return {};
}

// Black text as drawn: how much of each pixel of its inked part the ink
// covers (0 to 1). The program writes its text black on whatever is behind
// it (a page, a list, a button's shading): a pixel shows that colour
// darkened by the cover.
struct Cover {
    QSize size;
    std::vector<double> of;    // row by row
    std::vector<QPoint> solid; // the pixels the ink covers whole
    double at(int x, int y) const { return of[size_t(y * size.width() + x)]; }
};

// `text` drawn black in `font`, its baseline's start at `start`: its cover
// and where the inked part's top left corner falls from the start.
Cover Draw(const QString &text, const QFont &font, QPointF start, QPointF *fromStart,
           int trimLeft = 0, int trimRight = 0) {
    QImage ink = Canvas(text.toStdString(), qRgb(255, 255, 255));
    {
        QPainter p(&ink);
        p.setFont(font);
        p.setPen(Qt::black);
        // The access key ("&") underlined as a caption shows it; the
        // baseline at `start`.
        p.drawText(
            QRectF(start.x(), start.y() - QFontMetricsF(font, &ink).ascent(), ink.width(), 30),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, text);
    }
    // With a pixel round it where nothing is trimmed, so that each row
    // shows what the text stands on.
    const QRect inked = InkedPart(ink, qRgb(255, 255, 255))
                            .adjusted(trimLeft ? trimLeft : -1, -1, trimRight ? -trimRight : 1, 1);
    Cover c;
    if (inked.width() <= 0 || inked.height() <= 0) return c;
    c.size = inked.size();
    for (int y = inked.top(); y <= inked.bottom(); ++y)
        for (int x = inked.left(); x <= inked.right(); ++x) {
            c.of.push_back(1 - qRed(ink.pixel(x, y)) / 255.0);
            if (c.of.back() > 0.95) c.solid.emplace_back(x - inked.left(), y - inked.top());
        }
    *fromStart = QPointF(inked.topLeft()) - start;
    return c;
}

// Whether the picture (RGB32) shows the cover with its top left at (x, y):
// each row's background is read from its pixels that the ink leaves bare.
bool Shows(const QImage &have, const Cover &c, int x, int y, int slack) {
    for (const QPoint &p : c.solid) {
        const QRgb h = have.pixel(x + p.x(), y + p.y());
        if (qRed(h) > slack || qGreen(h) > slack || qBlue(h) > slack) return false;
    }
    QRgb behind = 0;
    bool known = false;
    for (int j = 0; j < c.size.height(); ++j) {
        const QRgb *line = reinterpret_cast<const QRgb *>(have.constScanLine(y + j)) + x;
        for (int i = 0; i < c.size.width(); ++i)
            if (c.at(i, j) == 0) {
                behind = line[i];
                known = true;
                break;
            }
        if (!known) continue;
        for (int i = 0; i < c.size.width(); ++i) {
            const double bare = 1 - c.at(i, j);
            const QRgb h = line[i];
            if (std::abs(qRed(h) - qRed(behind) * bare) > slack ||
                std::abs(qGreen(h) - qGreen(behind) * bare) > slack ||
                std::abs(qBlue(h) - qBlue(behind) * bare) > slack)
                return false;
        }
    }
    return known;
}

// Where the picture (RGB32) shows the text drawn black in `font`: the start
// of its baseline and its ink at each place. A caption centred in its
// control starts between two pixels: its glyphs fall as they do from one of
// sixteen starts.
struct Placed {
    QPointF start;
    QRect ink;
};
std::vector<Placed> Places(const QImage &have, const QString &text, const QFont &font, int slack,
                           bool first, int trimLeft = 0, int trimRight = 0) {
    std::vector<Placed> out;
    for (int sixteenths = 0; sixteenths < 16; ++sixteenths) {
        QPointF from;
        const Cover c =
            Draw(text, font, QPointF(10 + sixteenths / 16.0, 25), &from, trimLeft, trimRight);
        if (c.size.isEmpty()) return out;
        for (int y = 0; y + c.size.height() <= have.height(); ++y)
            for (int x = 0; x + c.size.width() <= have.width(); ++x)
                if (Shows(have, c, x, y, slack)) {
                    out.push_back({QPointF(x, y) - from, QRect(QPoint(x, y), c.size)});
                    if (first) return out;
                }
    }
    return out;
}

// A piece of a text drawn on its own, and where it starts from the start of
// the text. A caption may draw its access key (the letter after "&",
// underlined) apart from the letters round it, whose ink touches the key's:
// there the key is left out, and `trimLeft` and `trimRight` pixels of the
// pieces beside it, which may hold some of its ink.
struct Piece {
    QString text;
    double from = 0;
    int trimLeft = 0, trimRight = 0;
};

// The pieces of a text as shown: its words, and the word with the access
// key cut in two round it.
std::vector<Piece> Pieces(const std::string &caption, const QFontMetricsF &metrics) {
    QString shown;
    int key = -1;
    const QString text = QString::fromStdString(caption);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
            if (text[i] != QLatin1Char('&')) key = int(shown.size());
        }
        shown += text[i];
    }
    constexpr int kTouch = 2; // pixels beside the key that may hold its ink
    std::vector<Piece> pieces;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i] == QLatin1Char(' ') || i == key) continue;
        if (pieces.empty() || shown[i - 1] == QLatin1Char(' ') || i - 1 == key)
            pieces.push_back(
                {QString(), metrics.horizontalAdvance(shown.left(i)), i - 1 == key ? kTouch : 0});
        pieces.back().text += shown[i];
        if (i + 1 == key) pieces.back().trimRight = kTouch;
    }
    return pieces;
}

} // namespace

QRect FindText(const QImage &picture, const std::string &text, Font font, int slack) {
    if (picture.isNull()) return {};
    const QFont drawn = font == Font::Desktop
                            ? QFont("Sans Serif", 9)
                            : zor::ToQFont(zor::FontSpec{.Bold = font == Font::ControlsBold});
    const QImage have = picture.convertToFormat(QImage::Format_RGB32);
    // The text whole.
    const std::vector<Placed> whole =
        Places(have, QString::fromStdString(text), drawn, slack, true);
    if (!whole.empty()) return whole.front().ink;
    // Else piece by piece: each piece where it stands; then the first
    // piece's places that have the others after it on the same baseline,
    // each where the text puts it, within a pixel and a half.
    const QImage device = Canvas(text, 0);
    const std::vector<Piece> pieces = Pieces(text, QFontMetricsF(drawn, &device));
    if (pieces.size() < 2) return {};
    std::vector<std::vector<Placed>> places;
    for (const Piece &piece : pieces) {
        places.push_back(
            Places(have, piece.text, drawn, slack, false, piece.trimLeft, piece.trimRight));
        if (places.back().empty()) return {};
    }
    for (const Placed &first : places[0]) {
        QRect all = first.ink;
        for (size_t i = 1; i < pieces.size() && !all.isNull(); ++i) {
            const QPointF want = first.start + QPointF(pieces[i].from - pieces[0].from, 0);
            auto it = std::find_if(places[i].begin(), places[i].end(), [&](const Placed &p) {
                return std::abs(p.start.y() - want.y()) < 0.5 &&
                       std::abs(p.start.x() - want.x()) <= 1.5;
            });
            all = it == places[i].end() ? QRect() : all | it->ink;
        }
        if (!all.isNull()) return all;
    }
    return {};
}

bool ShowsText(const QImage &picture, const std::string &text, Font font) {
    return !FindText(picture, text, font, kTextSlack).isEmpty();
}

bool ShowsTerminalText(const QImage &picture, const std::string &text) {
    const QRgb ground = qRgb(255, 255, 255);
    QFont font(QString::fromStdString(zor::printer::ResolveFontFamily("Courier New")));
    font.setPixelSize(12); // 9 points at 96 dots an inch
    font.setStyleHint(QFont::TypeWriter);
    font.setKerning(false);
    font.setStyleStrategy(QFont::NoAntialias);
    const int cell = std::max(1, int(QFontMetricsF(font).horizontalAdvance(QLatin1Char('X')) + 0.5));
    const QRawFont glyphs = QRawFont::fromFont(font);
    const QString cells = QString::fromStdString(text);
    const QList<quint32> indexes = glyphs.glyphIndexesForString(cells);
    QImage ink = Canvas(text, ground);
    {
        QPainter p(&ink);
        p.setPen(QColor(0, 0, 255));
        for (qsizetype i = 0; i < std::min(indexes.size(), cells.size()); ++i) {
            if (cells[i] == QLatin1Char(' ')) continue;
            const QRect box(10 + int(i) * cell, 10, cell, 20);
            p.setClipRect(box);
            QGlyphRun run;
            run.setRawFont(glyphs);
            run.setGlyphIndexes({indexes[i]});
            run.setPositions({QPointF(0, QFontMetrics(font).ascent())});
            p.drawGlyphRun(box.topLeft(), run);
        }
    }
    return !Find(picture, ink, ground).isEmpty();
}

// ---- Child -------------------------------------------------------------

bool Child::Start(const std::vector<std::string> &argv,
                  const std::map<std::string, std::string> &env, const std::string &logPath,
                  std::string *error, int keepFd) {
    Stop();
    // Everything the child needs is made before the fork: the test runs
    // threads (the stand-in server's), so the child may only call exec.
    std::map<std::string, std::string> all;
    for (char **e = environ; *e; ++e) {
        const std::string kv = *e;
        const size_t eq = kv.find('=');
        if (eq != std::string::npos) all[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    for (const auto &[k, v] : env) all[k] = v;
    std::vector<std::string> envText;
    for (const auto &[k, v] : all)
        envText.push_back(k + "=" + v);
    std::vector<char *> envp, args;
    for (std::string &s : envText)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText = argv;
    for (std::string &s : argText)
        args.push_back(s.data());
    args.push_back(nullptr);

    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (log < 0 || null < 0) {
        if (error) *error = "cannot open " + logPath + ": " + std::strerror(errno);
        if (log >= 0) close(log);
        if (null >= 0) close(null);
        return false;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        dup2(null, 0);
        dup2(log, 1);
        dup2(log, 2);
        if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    close(log);
    close(null);
    if (pid < 0) {
        if (error) *error = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    setpgid(pid, pid); // also from here, so a Stop() right away reaches the group
    pid_ = pid;
    return true;
}

bool Child::Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

void Child::Stop() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i) {
        ended = waitpid(pid_, &status, WNOHANG) == pid_;
        if (!ended) Sleep(milliseconds(20));
    }
    // What it started goes too, and it goes at once past two seconds.
    kill(-pid_, SIGKILL);
    if (!ended) waitpid(pid_, &status, 0);
    pid_ = -1;
}

// ---- Desktop -----------------------------------------------------------

Desktop::~Desktop() {
    Stop();
}

bool Desktop::Start(const std::string &workDir, std::string *error) {
    workDir_ = workDir;
    const std::string xvfb = FindProgram("Xvfb"), openbox = FindProgram("openbox");
    if (xvfb.empty() || openbox.empty()) {
        *error = std::string(xvfb.empty() ? "Xvfb" : "openbox") + " is not installed";
        return false;
    }
    // Xvfb chooses a free display itself and writes its number once it
    // takes connections. Without GLX (the windows draw without OpenGL) it
    // starts in half the time.
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const bool started =
        xvfb_.Start({xvfb, "-displayfd", std::to_string(ready[1]), "-screen", "0", "1280x1024x24",
                     "-dpi", "96", "-nolisten", "tcp", "-noreset", "-extension", "GLX"},
                    {}, workDir + "/xvfb.log", error, ready[1]);
    close(ready[1]);
    std::string number;
    if (started) {
        const auto end = Clock::now() + zor::pace::Paced(milliseconds(15000));
        char c = 0;
        while (Clock::now() < end) {
            pollfd p{ready[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            if (read(ready[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
    }
    close(ready[0]);
    if (!started) return false;
    if (number.empty()) {
        *error = "Xvfb did not start (see " + workDir + "/xvfb.log)";
        return false;
    }
    display_ = ":" + number;
    if (!connect(error)) return false;

    std::map<std::string, std::string> env = Environment();
    env["XDG_CONFIG_HOME"] = workDir + "/wm";
    env["XDG_CACHE_HOME"] = workDir + "/wm";
    if (!wm_.Start({openbox, "--sm-disable"}, env, workDir + "/openbox.log", error)) return false;
    // The manager is up once it has named its check window on the root.
    const Atom check = atom("_NET_SUPPORTING_WM_CHECK");
    const bool up = Poll(
        [&] {
            Atom type = 0;
            int format = 0;
            unsigned long n = 0, after = 0;
            unsigned char *data = nullptr;
            const bool has =
                XGetWindowProperty(X(dpy_), DefaultRootWindow(X(dpy_)), check, 0, 1, False,
                                   XA_WINDOW, &type, &format, &n, &after, &data) == Success &&
                n == 1;
            if (data) XFree(data);
            return has;
        },
        zor::pace::Paced(milliseconds(15000)));
    if (!up) {
        *error = "openbox did not start (see " + workDir + "/openbox.log)";
        return false;
    }
    return true;
}

std::map<std::string, std::string> Desktop::Environment() const {
    // No session bus: a bus found or started by a program would outlive
    // the test, or be the user's own.
    return {{"DISPLAY", display_},
            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + workDir_ + "/no-bus"},
            {"XDG_RUNTIME_DIR", workDir_ + "/run"}};
}

bool Desktop::connect(std::string *error) {
    XSetErrorHandler(IgnoreXError);
    mkdir((workDir_ + "/run").c_str(), 0700);
    mkdir((workDir_ + "/wm").c_str(), 0700);
    dpy_ = XOpenDisplay(display_.c_str());
    if (!dpy_) {
        *error = "cannot open display " + display_;
        return false;
    }
    int event = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(X(dpy_), &event, &errorBase, &major, &minor)) {
        *error = "the X server has no test extension";
        return false;
    }
    return true;
}

void Desktop::Stop() {
    if (dpy_) {
        XCloseDisplay(X(dpy_));
        dpy_ = nullptr;
    }
    wm_.Stop();
    xvfb_.Stop();
}

unsigned long Desktop::atom(const char *name) {
    return XInternAtom(X(dpy_), name, False);
}

std::vector<Window> Desktop::Windows() {
    std::vector<Window> out;
    if (!dpy_) return out;
    ::Display *d = X(dpy_);
    const ::Window root = DefaultRootWindow(d);
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(d, root, atom("_NET_CLIENT_LIST_STACKING"), 0, 4096, False, XA_WINDOW,
                           &type, &format, &n, &after, &data) != Success ||
        !data)
        return out;
    std::vector<::Window> ids(reinterpret_cast<::Window *>(data),
                              reinterpret_cast<::Window *>(data) + n);
    XFree(data);
    const Atom netName = atom("_NET_WM_NAME"), utf8 = atom("UTF8_STRING");
    for (::Window id : ids) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(d, id, &a) || a.map_state != IsViewable) continue;
        Window w;
        w.id = id;
        unsigned char *name = nullptr;
        if (XGetWindowProperty(d, id, netName, 0, 1024, False, utf8, &type, &format, &n, &after,
                               &name) == Success &&
            name) {
            w.title.assign(reinterpret_cast<char *>(name), n);
            XFree(name);
        } else {
            char *plain = nullptr;
            if (XFetchName(d, id, &plain) && plain) {
                w.title = plain;
                XFree(plain);
            }
        }
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(d, id, root, 0, 0, &x, &y, &child);
        w.rect = QRect(x, y, a.width, a.height);
        out.push_back(w);
    }
    return out;
}

Window Desktop::Find(const std::string &title) {
    const std::vector<Window> all = Windows();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->title == title) return *it;
    return {};
}

Window Desktop::WaitFor(const std::string &title, milliseconds limit) {
    Window found;
    Poll([&] { return bool(found = Find(title)); }, limit);
    return found;
}

bool Desktop::WaitGone(const std::string &title, milliseconds limit) {
    return Poll([&] { return !Find(title); }, limit);
}

unsigned long Desktop::ActiveWindow() {
    if (!dpy_) return 0;
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char *data = nullptr;
    unsigned long id = 0;
    if (XGetWindowProperty(X(dpy_), DefaultRootWindow(X(dpy_)), atom("_NET_ACTIVE_WINDOW"), 0, 1,
                           False, XA_WINDOW, &type, &format, &n, &after, &data) == Success &&
        data) {
        if (n == 1) id = *reinterpret_cast<::Window *>(data);
        XFree(data);
    }
    return id;
}

bool Desktop::WaitReady(const Window &w, milliseconds limit) {
    const auto end = Clock::now() + limit;
    if (!Poll([&] { return ActiveWindow() == w.id; }, limit)) return false;
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now());
    return WaitStill(w.rect, std::max(left, milliseconds(0)));
}

bool Desktop::WaitStill(const QRect &area, milliseconds limit) {
    // Still: the same picture for a quarter of a second, longer than the
    // program's pause before it reads each reply.
    constexpr milliseconds kStill(250), kEvery(50);
    const auto end = Clock::now() + limit;
    QImage last = Shot(area);
    auto since = Clock::now();
    while (Clock::now() < end) {
        Sleep(kEvery);
        QImage now = Shot(area);
        if (now != last) {
            last = std::move(now);
            since = Clock::now();
        } else if (Clock::now() - since >= kStill) {
            return true;
        }
    }
    return false;
}

bool Desktop::Poll(const std::function<bool()> &done, milliseconds limit, milliseconds every) {
    const auto end = Clock::now() + limit;
    while (true) {
        if (done()) return true;
        if (Clock::now() >= end) return false;
        Sleep(every);
    }
}

void Desktop::Minimise(const Window &w) {
    if (!dpy_ || !w) return;
    XIconifyWindow(X(dpy_), w.id, DefaultScreen(X(dpy_)));
    XSync(X(dpy_), False);
}

// A hand's pace between two events: a program tells a press from its
// release by their times.
constexpr milliseconds kPace(12);

void Desktop::MoveTo(QPoint p) {
    XTestFakeMotionEvent(X(dpy_), -1, p.x(), p.y(), CurrentTime);
    XSync(X(dpy_), False);
    Sleep(kPace);
}

void Desktop::Click(QPoint p, int button) {
    MoveTo(p);
    XTestFakeButtonEvent(X(dpy_), button, True, CurrentTime);
    XSync(X(dpy_), False);
    Sleep(kPace);
    XTestFakeButtonEvent(X(dpy_), button, False, CurrentTime);
    XSync(X(dpy_), False);
    Sleep(kPace);
}

void Desktop::keyEvent(unsigned long keysym, bool down) {
    const KeyCode code = XKeysymToKeycode(X(dpy_), keysym);
    if (!code) return;
    XTestFakeKeyEvent(X(dpy_), code, down ? True : False, CurrentTime);
    XSync(X(dpy_), False);
    Sleep(kPace);
}

void Desktop::tapKeysym(unsigned long keysym, const std::vector<unsigned long> &modifiers) {
    for (unsigned long m : modifiers)
        keyEvent(m, true);
    keyEvent(keysym, true);
    keyEvent(keysym, false);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        keyEvent(*it, false);
}

void Desktop::Type(const std::string &text) {
    for (char c : text) {
        KeySym sym = c == '\n' ? XK_Return : c == '\t' ? XK_Tab : static_cast<unsigned char>(c);
        const KeyCode code = XKeysymToKeycode(X(dpy_), sym);
        if (!code) continue;
        // The second level of the key (Shift) gives capitals and the
        // upper row's signs.
        const bool shifted = XkbKeycodeToKeysym(X(dpy_), code, 0, 0) != sym &&
                             XkbKeycodeToKeysym(X(dpy_), code, 0, 1) == sym;
        tapKeysym(sym,
                  shifted ? std::vector<unsigned long>{XK_Shift_L} : std::vector<unsigned long>{});
    }
}

void Desktop::Key(const std::string &combo) {
    std::vector<unsigned long> modifiers;
    std::stringstream parts(combo);
    std::string part, key;
    while (std::getline(parts, part, '+')) {
        if (!key.empty()) {
            const KeySym m = key == "ctrl" ? XK_Control_L : key == "shift" ? XK_Shift_L : XK_Alt_L;
            modifiers.push_back(m);
        }
        key = part;
    }
    const KeySym sym = XStringToKeysym(key.c_str());
    if (sym != NoSymbol) tapKeysym(sym, modifiers);
}

QImage Desktop::Shot(const QRect &area) {
    if (!dpy_) return {};
    ::Display *d = X(dpy_);
    const QRect screen(0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d)));
    const QRect r = area.isNull() ? screen : area.intersected(screen);
    if (r.isEmpty()) return {};
    XImage *img =
        XGetImage(d, DefaultRootWindow(d), r.x(), r.y(), r.width(), r.height(), AllPlanes, ZPixmap);
    if (!img) return {};
    QImage out;
    if (img->bits_per_pixel == 32)
        out = QImage(reinterpret_cast<uchar *>(img->data), r.width(), r.height(),
                     img->bytes_per_line, QImage::Format_RGB32)
                  .copy();
    XDestroyImage(img);
    return out;
}

bool Desktop::SaveShot(const std::string &path) {
    return Shot().save(QString::fromStdString(path), "PNG");
}

} // namespace desktop
