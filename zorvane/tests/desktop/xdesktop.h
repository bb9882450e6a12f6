// A desktop of its own for a test: a virtual X server (Xvfb) on a free
// display with a window manager (openbox), the programs the test starts on
// it, and a user's hands: the mouse and the keyboard go through the X
// server's test extension, so a program gets them as from real devices.
// Windows are found by their titles; what the screen shows is read back as
// pictures: to tell when a window has settled, to find a text a message box
// shows, and for a failure's record.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace desktop {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A program started by the test, in a process group of its own, its output
// in a log file. It dies with the test process.
class Child {
public:
    Child() = default;
    ~Child() { Stop(); }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    // `env` is added to (and overrides) the test's own environment.
    // `keepFd` is left open in the child.
    bool Start(const std::vector<std::string> &argv, const std::map<std::string, std::string> &env,
               const std::string &logPath, std::string *error, int keepFd = -1);
    bool Running();
    // Ends the program and whatever it started: SIGTERM, then SIGKILL.
    void Stop();

private:
    int pid_ = -1;
};

// The path of a program found on PATH, empty when there is none.
std::string FindProgram(const std::string &name);

// The fonts the program writes in: the desktop's default ("Sans Serif", 9
// points at 96 dots an inch: message boxes, menus) and the forms' controls'
// (their "MS Sans Serif", 8.25 points, as the forms map it), plain or bold.
enum class Font { Desktop, Controls, ControlsBold };

// Whether the picture shows the text as the program's windows write it:
// black, in `font`, on one of the colours that cover much of the picture.
// "&" marks an access key, underlined as a caption shows it. The text is
// drawn here the same way, from each sixteenth of a pixel a centred caption
// may start at, and looked for, pixel by pixel. A disabled control's
// caption is grey: it does not show.
bool ShowsText(const QImage &picture, const std::string &text, Font font = Font::Desktop);
// Where in the picture it shows the text so: the place of its ink, empty
// when it does not. `slack`: how far a colour channel may be off; a tab's
// caption, which the tab bar draws a little apart from the text's own
// spacing, is found with kTabSlack.
constexpr int kTextSlack = 16, kTabSlack = 64;
QRect FindText(const QImage &picture, const std::string &text, Font font = Font::Desktop,
               int slack = kTextSlack);
// Whether the picture shows the text as the terminal writes it: blue on
// white, one character to a cell of its font ("Courier New", 9 points, in
// the installed font of the same measures, unsmoothed).
bool ShowsTerminalText(const QImage &picture, const std::string &text);

struct Window {
    unsigned long id = 0;
    std::string title;
    QRect rect; // the client area on the screen, without the manager's frame
    explicit operator bool() const { return id != 0; }
};

class Desktop {
public:
    Desktop() = default;
    ~Desktop();
    Desktop(const Desktop &) = delete;
    Desktop &operator=(const Desktop &) = delete;

    // Starts Xvfb on a free display and openbox on it, their files under
    // `workDir`. False with a reason.
    bool Start(const std::string &workDir, std::string *error);
    void Stop();
    // ":N", for the programs started on this desktop.
    const std::string &Display() const { return display_; }
    // What the programs started on this desktop add to their environment.
    std::map<std::string, std::string> Environment() const;

    // Top-level windows shown now, bottom to top.
    std::vector<Window> Windows();
    // The topmost shown window with this title (empty when none).
    Window Find(const std::string &title);
    // Waits until a window with this title shows (empty when it did not).
    Window WaitFor(const std::string &title, milliseconds limit);
    bool WaitGone(const std::string &title, milliseconds limit);
    // The window that has the keyboard now (0 when none).
    unsigned long ActiveWindow();
    // Waits until the window has the keyboard and its picture has stopped
    // changing (the program is done drawing it after a step).
    bool WaitReady(const Window &w, milliseconds limit);
    // Waits until what `area` of the screen shows stays the same a while.
    bool WaitStill(const QRect &area, milliseconds limit);
    // Polls `done` until it holds or the time is over.
    static bool Poll(const std::function<bool()> &done, milliseconds limit,
                     milliseconds every = milliseconds(50));

    // The window manager minimises the window, as its title bar's button
    // asks it to.
    void Minimise(const Window &w);

    // The mouse, at a point of the screen.
    void MoveTo(QPoint p);
    void Click(QPoint p, int button = 1);
    // The keyboard: text typed key by key on a US keyboard ("\t" Tab, "\n"
    // Enter), and named keys with modifiers: "Return", "ctrl+c", "alt+t",
    // "shift+End".
    void Type(const std::string &text);
    void Key(const std::string &combo);

    // What the screen shows (the whole screen for an empty area).
    QImage Shot(const QRect &area = QRect());
    bool SaveShot(const std::string &path);

private:
    bool connect(std::string *error);
    void tapKeysym(unsigned long keysym, const std::vector<unsigned long> &modifiers);
    void keyEvent(unsigned long keysym, bool down);
    unsigned long atom(const char *name);

    Child xvfb_, wm_;
    std::string display_, workDir_;
    void *dpy_ = nullptr; // Display*
};

} // namespace desktop
