/*
 * Gives the programs the run time's global services: the application's title, version and help
 * file, the screen and its mouse pointer, the clipboard, typed keys, opening documents and ending
 * the program. AppInfo and FormRuntime keep the state these calls share. SendKeys parses its
 * string and sends each key as Qt key events to the focused widget of the active control's window,
 * so those keys follow the same path as keys the user types. OpenDocument and EndProgram call
 * their hooks first when these are set, and use the desktop otherwise.
 */
#include "platform/forms/environment.h"

#include "platform/forms/control.h"
#include "platform/forms/form.h"
#include "platform/forms/hooks.h"
#include "platform/forms/runtime_p.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QKeyEvent>
#include <QScreen>
#include <QUrl>

namespace zor {

namespace {
// An empty title makes Title fall back to the executable's name; the version starts as 1.0.0 until
// SetVersion.
struct AppInfo {
    std::string title, helpFile, product;
    int major = 1, minor = 0, revision = 0;
    bool versionSet = false;
};
AppInfo &info() {
    static AppInfo a;
    return a;
}
} // namespace

namespace {
// Counts the user's presses, whatever widget takes them.
class InputCounter : public QObject {
  public:
    using QObject::QObject;
    // Presses that go to a widget whose window is a dialog are not counted. It returns false, so
    // every event still reaches its widget.
    bool eventFilter(QObject *o, QEvent *e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
            // A message box's answer belongs to the action that asked it.
            if (o->isWidgetType() && !qobject_cast<QDialog *>(static_cast<QWidget *>(o)->window()))
                ++FormRuntime::Get().inputSerial;
            break;
        default: break;
        }
        return false;
    }
};
} // namespace

// The filter is only installed on the first call, so presses made before then are not counted. The
// QPointer becomes null when the application deletes the counter, so a later application gets a
// new one.
unsigned long UserInputSerial() {
    // One counter per application, which owns it.
    static QPointer<InputCounter> counter;
    if (!counter && qApp) {
        counter = new InputCounter(qApp);
        qApp->installEventFilter(counter);
    }
    return FormRuntime::Get().inputSerial;
}

int Screen::MousePointer() { return FormRuntime::Get().mousePointer; }

// Only the hourglass changes the screen: one override goes on when the pointer enters vbHourglass
// and comes off when it leaves, so the override stack stays balanced. For example, going from
// vbHourglass to another value restores the cursor, and going from 0 to 1 shows nothing.
void Screen::SetMousePointer(int p) {
    auto &rt = FormRuntime::Get();
    if (p == rt.mousePointer) return;
    bool wasBusy = rt.mousePointer == vbHourglass;
    rt.mousePointer = p;
    if (!qApp) return;
    if (wasBusy) QApplication::restoreOverrideCursor();
    if (p == vbHourglass) QApplication::setOverrideCursor(Qt::WaitCursor);
}

int Screen::Width() {
    // Without a primary screen it reports a 1024 by 768 pixel screen.
    QScreen *s = QGuiApplication::primaryScreen();
    return PixelsToTwips(s ? s->geometry().width() : 1024);
}

int Screen::Height() {
    QScreen *s = QGuiApplication::primaryScreen();
    return PixelsToTwips(s ? s->geometry().height() : 768);
}

Control *Screen::ActiveControl() {
    Form *f = FormRuntime::Get().active;
    return f ? f->ActiveControl() : nullptr;
}

Form *Screen::ActiveForm() { return FormRuntime::Get().active; }

std::string App::Path() {
    QString p = QCoreApplication::applicationDirPath();
    return p.toLocal8Bit().toStdString();
}

std::string App::EXEName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toLocal8Bit().toStdString();
}

std::string App::Title() { return info().title.empty() ? EXEName() : info().title; }
void App::SetTitle(const std::string &t) { info().title = t; }
int App::Major() { return info().major; }
int App::Minor() { return info().minor; }
int App::Revision() { return info().revision; }
void App::SetVersion(int major, int minor, int revision) {
    info().major = major;
    info().minor = minor;
    info().revision = revision;
}
std::string App::HelpFile() { return info().helpFile; }
void App::SetHelpFile(const std::string &f) { info().helpFile = f; }
std::string App::ProductName() { return info().product; }
void App::SetProductName(const std::string &n) { info().product = n; }

void Clipboard::Clear() {
    if (auto *c = QGuiApplication::clipboard()) c->clear();
}

void Clipboard::SetText(const std::string &t) {
    if (auto *c = QGuiApplication::clipboard()) c->setText(qs(t));
}

std::string Clipboard::GetText() {
    auto *c = QGuiApplication::clipboard();
    return c ? ss(c->text()) : std::string();
}

void Beep() {
    // Headless runs on the offscreen platform make no sound.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("offscreen"))) QApplication::beep();
}

void DoEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

namespace {
// qtKey 0: Qt's key for the key code.
void sendKey(int keyCode, int shift, int ch, int qtKey = 0) {
    // With no active control, or a control without a widget, the key is dropped.
    Control *c = Screen::ActiveControl();
    if (!c || !c->Widget()) return;
    // The keys go where typed keys go: the widget holding the window's focus.
    QWidget *w = c->Widget()->window()->focusWidget();
    if (!w) w = c->Widget();
    const Qt::KeyboardModifiers m = ModifiersFromShift(shift);
    QString text = ch ? QString(QChar(ch)) : QString();
    int qk = qtKey ? qtKey : QtKeyFromKeyCode(keyCode);
    // Qt reports Shift+Tab as Backtab, so the key is sent that way for focus handling to see a
    // backward move.
    if (keyCode == vbKeyTab && (shift & vbShiftMask)) qk = Qt::Key_Backtab;
    QKeyEvent down(QEvent::KeyPress, qk, m, text);
    QCoreApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, qk, m, text);
    QCoreApplication::sendEvent(w, &up);
}
} // namespace

// The `+` and `^` signs set Shift and Ctrl for the next key only, because `shift` is reset after
// each key. For example, "+{TAB}a" sends Shift+Tab and then a plain "a". A brace name of more than
// one character that is not listed sends nothing.
void SendKeys(const std::string &keys) {
    size_t i = 0;
    int shift = 0;
    while (i < keys.size()) {
        char c = keys[i];
        if (c == '+') {
            shift |= vbShiftMask;
            ++i;
            continue;
        }
        if (c == '^') {
            shift |= vbCtrlMask;
            ++i;
            continue;
        }
        if (c == '~') {
            sendKey(vbKeyReturn, shift, '\r');
        } else if (c == '{') {
            // For "{ESC}x", i is 0 and e is 4, so the name is "ESC" and i becomes 4; the `++i`
            // below moves on to "x". A brace that is never closed takes the rest of the string as
            // the name.
            size_t e = keys.find('}', i + 1);
            std::string name = keys.substr(i + 1, e == std::string::npos ? std::string::npos : e - i - 1);
            i = e == std::string::npos ? keys.size() : e;
            if (name == "TAB") sendKey(vbKeyTab, shift, 0);
            else if (name == "ENTER") sendKey(vbKeyReturn, shift, '\r');
            else if (name == "ESC" || name == "ESCAPE") sendKey(vbKeyEscape, shift, 27);
            else if (name == "DEL" || name == "DELETE") sendKey(vbKeyDelete, shift, 0);
            else if (name == "BS" || name == "BACKSPACE") sendKey(vbKeyBack, shift, 8);
            else if (name == "HOME") sendKey(vbKeyHome, shift, 0);
            else if (name == "END") sendKey(vbKeyEnd, shift, 0);
            else if (name.size() == 1) {
                CharKey k = KeyForChar((unsigned char)name[0]);
                sendKey(k.keyCode, shift | k.shift, (unsigned char)name[0], k.qtKey);
            }
        } else {
            CharKey k = KeyForChar((unsigned char)c);
            sendKey(k.keyCode, shift | k.shift, (unsigned char)c, k.qtKey);
        }
        shift = 0;
        ++i;
    }
}

// A hook set by the program decides first. Without xdg-open on the path, Qt's desktop services
// open the file.
bool OpenDocument(const std::string &path) {
    if (Hooks().openDocument) return Hooks().openDocument(path);
    const QString file = QString::fromLocal8Bit(path.c_str());
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    // The desktop's opener says by its exit status when no program can show
    // the document, which starting it alone never tells. It runs detached
    // (a viewer it starts may keep it running) and leaves its status in a
    // file; a few seconds without one mean the viewer is up.
    QTemporaryDir dir;
    if (!dir.isValid()) return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    const QString status = dir.filePath(QStringLiteral("status"));
    // The shell gets "open" as $0, then the opener as $1, the file as $2 and the status file as
    // $3.
    if (!QProcess::startDetached(QStringLiteral("/bin/sh"),
                                 {QStringLiteral("-c"), QStringLiteral("\"$1\" \"$2\" >/dev/null 2>&1; echo $? >\"$3\""),
                                  QStringLiteral("open"), opener, file, status}))
        return false;
    // The detached shell may write its status after this call returns, so the folder must not be
    // removed along with `dir`.
    dir.setAutoRemove(false);
    QElapsedTimer waited;
    waited.start();
    bool opened = true, finished = false;
    // Polls for up to 3000 ms, in steps of up to 50 ms of non-input events plus a 20 ms sleep. A
    // non-zero status gives false; no status within that time counts as opened.
    while (!finished && waited.elapsed() < 3000) {
        QFile f(status);
        if (f.open(QIODevice::ReadOnly)) {
            QByteArray code = f.readAll().trimmed();
            finished = !code.isEmpty();
            if (finished) opened = code == "0";
        }
        if (finished) break;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
        QThread::msleep(20);
    }
    // The folder goes once the opener has written to it; a viewer still
    // holding the opener leaves it in the temporary folder.
    if (finished) QDir(dir.path()).removeRecursively();
    return opened;
}

namespace {
bool ending = false;
}

bool ProgramEnding() { return ending; }

void EndProgram(int code) {
    // The flag is set first, so ProgramEnding is already true while the hook runs or the windows
    // are hidden.
    ending = true;
    if (Hooks().endProgram) {
        Hooks().endProgram(code);
        return;
    }
    for (Form *f : Forms()) f->Hide();
    // This only asks the event loop to exit with the code, so EndProgram returns to its caller.
    QCoreApplication::exit(code);
}

void ResetProgramEnding() { ending = false; }

} // namespace zor
