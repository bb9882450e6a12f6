// Internals shared by the forms run time's files.
#pragma once

#include "platform/forms/control.h"
#include "platform/forms/form.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <vector>

namespace zor {

inline QString qs(const std::string &s) { return QString::fromLatin1(s.data(), int(s.size())); }
inline std::string ss(const QString &s) { return s.toLatin1().toStdString(); }

QColor ToQColor(long colour);
QFont ToQFont(const FontSpec &f);

long NewHandle(void *obj, bool isForm);
void DropHandle(long h);

// Key codes between Qt and the run time.
int KeyCodeFromQt(int qtKey);
int QtKeyFromKeyCode(int keyCode);
int ShiftFromQt(Qt::KeyboardModifiers m);
Qt::KeyboardModifiers ModifiersFromShift(int shift);
int ButtonFromQt(Qt::MouseButton b);

// How a character is typed on a US keyboard: the key code KeyDown and KeyUp
// see, whether Shift is held, and Qt's key for it. Punctuation has key codes
// of its own ("." is 190, "#" is Shift+3), never those of the navigation
// keys that share its character code.
struct CharKey {
    int keyCode = 0;
    int shift = 0;
    int qtKey = 0;
};
CharKey KeyForChar(unsigned char ch);
// The character a key gives with or without Shift, 0 when it gives none.
int CharForKey(int keyCode, int shift);

// The run time's global state.
class FormRuntime {
  public:
    static FormRuntime &Get();
    std::vector<Form *> loaded;
    Form *active = nullptr;
    std::vector<Form *> modalStack;
    // Windows in the order they were last activated.
    std::vector<Form *> history;
    int mousePointer = 0;
    bool changingFocus = false;
    // Presses of the user's keys and buttons, and windows the user closed.
    unsigned long inputSerial = 0;

    void activate(Form *f);
    void formUnloaded(Form *f);
    // A window was hidden or unloaded: the window active before it becomes
    // active again (for a modal window its Show does that when it returns).
    void closed(Form *f, bool wasModal);
    // Moves the focus to `c` with Validate, LostFocus and GotFocus. Returns
    // false when Validate kept the focus where it was. `reason` is what moved
    // it: a move by the keys (Tab, Backtab, an access key) lets the style
    // show the keyboard focus, as it does for any widget.
    bool focusTo(Control *c, Qt::FocusReason reason = Qt::OtherFocusReason);
    // The next (or previous) control in tab order that can take the focus.
    Control *nextInTabOrder(Form &f, Control *from, bool backward);
    // The Tab key's move. Tab order also passes through the controls of tab
    // pages not shown, as the run time keeps them in it: the control being
    // left sees such a control as the one receiving the focus in LostFocus
    // (and may turn the page to it). When it still cannot take the focus
    // afterwards, the focus goes on to the next control that can.
    void tabFrom(Form &f, Control *from, bool backward);
    void focusFirst(Form &f);
    // Whether the user can reach this window now (no modal window above it).
    bool reachable(const Form *f) const;
};

// Whether the control could take the focus but for a tab page not shown
// that holds it (or one of its containers).
bool FocusableOnPageNotShown(const Control &c);

// Installs the key, mouse and focus translation on a control's widget (and
// its inner widgets).
void WatchWidget(Control &c, QWidget *w);

} // namespace zor
