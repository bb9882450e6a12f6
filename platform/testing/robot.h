// The robot drives windows in headless tests: it finds loaded windows and
// their controls by name, types, clicks, chooses rows and entries and
// presses keys, and answers what would block a test: message and input
// boxes, modal windows, the print dialog, help and documents opened with
// another program.
//
// Every action is the input a user makes: the mouse moved to a point of the
// control and pressed there, keys pressed and let go. They reach Qt as the
// window system hands them over, so the widget a real press at that point
// reaches takes it, and the controls raise their events from it as on a
// desktop. The robot never raises a control's events or sets its values.
// Focus comes as a user gives it: a click into a box, Tab to a button or
// list. It reads what the controls show through their members.
//
// Every test program's main installs the robot. A message box that no
// script expects fails the current test with its text and is answered with
// its default button; a modal window without a script fails the test and is
// closed. A control that cannot be found (or cannot take the action) fails
// the test and throws RobotError, which ends the test there.
//
//     auto &r = zor::robot::Robot::Get();
//     r.ExpectMsgBox("No Item Data Was Entered!", zor::vbOK);
//     r.OnModal("frmChoose", [&](zor::Form &f) {
//         r.Type(f, "txtEntry", "SMITH");
//         r.Click(f, "cmdDisplay");
//         r.ChooseRow(f, "lvItems", 1);
//         r.Click(f, "cmdOK");
//     });
//     r.Click("frmOptions", "cmdSelectPatient");
#pragma once

#include "platform/controls/datepicker.h"
#include "platform/controls/listview.h"
#include "platform/controls/tabcontrol.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/menu.h"
#include "platform/forms/hooks.h"
#include "platform/forms/msgbox.h"

#include <QPoint>
#include <QRect>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class QWidget;

namespace zor::robot {

class RobotError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Where failures go; the test main points it at the test framework.
void SetFailureReporter(std::function<void(const std::string &)> report);
void ReportFailure(const std::string &message);

// Collects the failures the robot reports while it lives, instead of
// failing the test (for tests of the robot's own checks).
class FailureCapture {
  public:
    FailureCapture();
    ~FailureCapture();
    FailureCapture(const FailureCapture &) = delete;
    FailureCapture &operator=(const FailureCapture &) = delete;
    const std::vector<std::string> &Messages() const { return messages_; }
    // Whether any message contains the text.
    bool Has(const std::string &part) const;

  private:
    std::vector<std::string> messages_;
    std::function<void(const std::string &)> saved_;
};

struct MsgBoxRecord {
    std::string Text;
    std::string Caption;
    int Buttons = 0;
    int Icon = 0;
    int DefaultAnswer = 0;
    int Answer = 0;
    bool Expected = false;
};

struct InputBoxRecord {
    std::string Prompt, Title, Default, Answer;
};

struct HelpRecord {
    std::string HelpFile, Key;
    int Command = 0;
};

class Robot {
  public:
    static Robot &Get();

    // Installs the hooks (done by the test main) and forgets every script
    // and record (done before each test).
    void Install();
    void Reset();

    // Finding. Failures report and throw RobotError.
    Form &FindForm(const std::string &name);
    bool IsLoaded(const std::string &name) const;
    Control &Find(Form &f, const std::string &control, int index = -1);
    Control &Find(const std::string &form, const std::string &control, int index = -1);
    template <class T> T &Get(Form &f, const std::string &control, int index = -1) {
        Control &c = Find(f, control, index);
        T *t = dynamic_cast<T *>(&c);
        if (!t) fail("control " + f.Name() + "." + control + " is a " + c.TypeName() + ", not the kind asked for");
        return *t;
    }

    // Actions. A disabled or hidden control refuses them as the user
    // would find it: the test fails. A click lands on the middle of the
    // control (or the nearest part of it no other control covers); a menu
    // item is clicked on the menu bar and down its lists.
    void Click(Control &c);
    void Click(Form &f, const std::string &control, int index = -1) { Click(Find(f, control, index)); }
    void Click(const std::string &form, const std::string &control, int index = -1) {
        Click(Find(form, control, index));
    }
    // A double click where a user makes it: on the chosen row of a list,
    // the current cell of a grid, the chosen day of a calendar, else the
    // middle of the control.
    void DblClick(Control &c);
    // A double click at a point of the control (twips, relative to it).
    void DblClickAt(Control &c, float x, float y);
    // A click at a point of the control (twips, relative to it), with
    // Shift, Ctrl or Alt held as `shift` says.
    void ClickAt(Control &c, float x, float y, int button = vbLeftButton, int shift = 0);
    // Focuses the control and types each character as key presses with the
    // keys of a US keyboard: "." is key 190, "#" Shift+3; KeyPress sees the
    // character itself. "\r" is Enter ("\n" and "\r\n" too), "\t" Tab,
    // "\x1b" Escape, "\b" Backspace. A date picker is clicked on its first part (the month of
    // "M/d/yyyy") and the date typed from there: "3/15/2024".
    void Type(Control &c, const std::string &text);
    void Type(Form &f, const std::string &control, const std::string &text) { Type(Find(f, control), text); }
    // Opens a date picker's calendar with its arrow, goes to the day with
    // the keys (Page Down and Up for the months, the arrows for the days)
    // and takes it with Enter: the way to a picker whose field another
    // control covers.
    void PickDate(DatePicker &p, double date);
    // Empties a text box or an editable combo (Home, Shift+End, Delete) and
    // types the text.
    void Retype(Control &c, const std::string &text);
    void Retype(Form &f, const std::string &control, const std::string &text) { Retype(Find(f, control), text); }
    // Focuses the control and presses one key there.
    void PressKey(Control &c, int keyCode, int shift = 0);
    // Presses one key in the window's focused control.
    void PressKey(Form &f, int keyCode, int shift = 0);
    // Gives the control the focus as a user does: a click into a box, on a
    // tab control's current tab, on a list's chosen row (below its rows when
    // none is chosen); a button, check or option box, combo, grid or
    // calendar that a click would act on is reached with Tab (or Shift+Tab).
    void Focus(Control &c);
    // Gives the control the focus with Tab (or Shift+Tab, the shorter way),
    // as a user moving through the window by the keys does.
    void TabTo(Control &c);
    // Chooses a row (1-based) or the row with that text in a list view (a
    // click on its first column, or anywhere along it with full-row select;
    // `shift` held); a list box entry (a click on it, on its check box in a
    // list with check boxes) or a combo entry (the list opened with the
    // arrow, the entry reached with the keys there and taken with Enter) by
    // index (0-based) or text.
    void ChooseRow(ListView &lv, int index, int shift = 0);
    void ChooseRow(Form &f, const std::string &control, int index) { ChooseRow(Get<ListView>(f, control), index); }
    void ChooseRow(ListView &lv, const std::string &text);
    void Choose(Control &listOrCombo, int index);
    void Choose(Control &listOrCombo, const std::string &text);
    void Choose(Form &f, const std::string &control, const std::string &text) { Choose(Find(f, control), text); }
    // Drags with the left button from a point of one control to a point of
    // another (twips, relative to each): a press on the source, a small move
    // there (whose MouseMove handler may begin a manual drag), moves to the
    // target and over it, and the release there. Returns whether a drag the
    // source began (Drag) was dropped on the target.
    bool DragTo(Control &source, float sx, float sy, Control &target, float tx, float ty);
    // The same with the release over `target`, or over no control (nullptr).
    bool DragTo(Control &source, float sx, float sy, Control *target, float tx, float ty);
    // Drags row `index` (1-based) of a list view and drops it on the middle
    // of the target.
    bool DragRow(ListView &lv, int index, Control &target);
    void ClickColumn(ListView &lv, int column);
    void ClickTab(TabControl &tc, int page);
    void ClickMenu(Form &f, const std::string &menu, int index = -1);
    // The window's close box: the window manager's request to close.
    void CloseWindow(Form &f);
    // The window manager minimises the window (its title bar's button, the
    // desktop shown), or brings it back from there (its list of windows).
    // It does so for a window a modal window blocks as well.
    void MinimizeWindow(Form &f);
    void RestoreWindow(Form &f);

    // Runs `action` once the key or mouse input the robot is delivering has
    // been handled whole (what a user does next comes after it: a window
    // shown modally has returned and its opener has finished); at once when
    // no input is being delivered.
    void AfterInput(std::function<void()> action);

    // Scripts. OnModal actions run, in order, each for the next showing of
    // that window modally; the window should be closed by the action.
    void OnModal(const std::string &formName, std::function<void(Form &)> action);
    // The next message box must contain `textPart` and is answered.
    void ExpectMsgBox(const std::string &textPart, int answer = vbOK);
    // Every message box that no script expects is answered by `answer`
    // instead of failing the test (for runs whose messages a test reads
    // from MessageBoxes() afterwards); an empty function ends it.
    void OnAnyMsgBox(std::function<int(const MsgBoxRequest &)> answer);
    // The next input box is answered with `answer` ("" is Cancel).
    void ExpectInputBox(const std::string &promptPart, const std::string &answer);
    // The next print dialog is answered (false: Cancel); OK prints to the
    // printer the dialog offered.
    void AnswerPrintDialog(bool ok, int copies = 1);
    // The next print dialog is answered OK with printing to this PDF file.
    void AnswerPrintDialogToPdf(const std::string &pdfPath, int copies = 1);
    // What a pop-up menu does: choose this item (by name), or nothing.
    void OnPopupMenu(std::function<void(Menu &)> action);

    bool PendingScripts() const;
    // Reports every script that never ran (call at the end of a test).
    void CheckAllUsed();

    // Records.
    const std::vector<MsgBoxRecord> &MessageBoxes() const { return msgBoxes_; }
    const std::vector<InputBoxRecord> &InputBoxes() const { return inputBoxes_; }
    const std::vector<std::string> &ModalShows() const { return modalShows_; }
    const std::vector<HelpRecord> &HelpShown() const { return help_; }
    const std::vector<std::string> &DocumentsOpened() const { return opened_; }
    int PrintDialogsShown() const { return printDialogs_; }
    const std::vector<std::string> &PopupMenus() const { return popups_; }
    // Whether the program ended (and with which code).
    bool ProgramEnded() const { return ended_; }
    int EndCode() const { return endCode_; }

  private:
    Robot() = default;
    [[noreturn]] void fail(const std::string &message);
    void requireUsable(Control &c, const char *action);
    // Input as the window system delivers it (robot.cpp). Points are in
    // pixels of the control's widget.
    QWidget *topOf(Control &c);
    // Closes a list or menu left open (unless told not to) and makes the
    // window the active one.
    void prepare(Form &f, bool closeLists = true);
    // Whether a press at the point reaches the control (no other control
    // lies over it there).
    bool reaches(Control &c, QPoint p);
    // A point of the area (the whole control when empty) that reaches it.
    QPoint pointOn(Control &c, QRect area = QRect());
    QPoint pixels(Control &c, float x, float y);
    // Moves the pointer to the point and clicks there `clicks` times (the
    // last press held when `release` is false).
    void press(Control &c, QPoint p, int button, int shift, int clicks, bool release = true);
    // The same at a point given in twips, which must reach the control.
    void pressAt(Control &c, float x, float y, int button, int shift, int clicks);
    QPoint naturalPoint(Control &c);
    void clickIntoText(Control &c);
    void tabTo(Control &c);
    // Where a click gives the control the focus and does the least: on a
    // list's chosen row, else below its last row, else the middle.
    QPoint quietPoint(Control &c);
    // Whether a click on the control does more than give it the focus.
    static bool clickActs(Control &c);
    void clickMenu(Menu &m);
    void typeKey(Form &f, int keyCode, int shift, int ch, int qtKey = 0);
    void sendKeyCode(Form &f, int keyCode, int shift);
    QPoint rowPoint(ListView &lv, int index);
    QPoint tabPoint(TabControl &tc, int page);
    bool drag(Control &source, QPoint from, Control *target, QPoint to);
    int onMsgBox(const MsgBoxRequest &r);
    std::string onInputBox(const InputBoxRequest &r);
    void onModal(Form &f);
    bool onPrintDialog(PrintDialogRequest &r);

    struct ModalScript {
        std::string form;
        std::function<void(Form &)> action;
    };
    struct MsgScript {
        std::string part;
        int answer;
    };
    struct InputScript {
        std::string part, answer;
    };
    struct PrintScript {
        bool ok;
        int copies;
        std::string pdf; // not empty: print to this PDF file
    };
    std::deque<ModalScript> modal_;
    std::deque<MsgScript> msgs_;
    std::function<int(const MsgBoxRequest &)> anyMsg_;
    std::deque<InputScript> inputs_;
    std::deque<PrintScript> prints_;
    std::deque<std::function<void(Menu &)>> popupScripts_;
    std::vector<MsgBoxRecord> msgBoxes_;
    std::vector<InputBoxRecord> inputBoxes_;
    std::vector<std::string> modalShows_, opened_, popups_;
    std::vector<HelpRecord> help_;
    int printDialogs_ = 0;
    bool ended_ = false;
    int endCode_ = 0;
};

// The visible controls of a window that do not show whole: each lies inside
// the window's inside and inside the frame or page that holds it, or is
// named here with where it lies. `pastTheEdge` names controls the design
// itself runs past the window's edge. Empty when every control shows whole.
std::vector<std::string> ControlsNotWhole(Form &f, const std::vector<std::string> &pastTheEdge = {});

} // namespace zor::robot
