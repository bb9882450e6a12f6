/*
 * Drives the program's windows in tests the way a user would. Each action checks that the control
 * can be used, makes its window the active one, and finds a point on screen that the control
 * really owns. It then hands mouse and key events to Qt's window-system entry points, so Qt itself
 * routes them, moves the focus, opens pop-ups and detects double clicks. Install fills the
 * runtime's hooks so that message boxes, input boxes, modal windows, print dialogs and pop-up
 * menus are answered from queues a test fills beforehand; CheckAllUsed reports whatever was never
 * used. Failures go through one replaceable reporter, and Robot's own failures also throw
 * RobotError, so a step stops at the first thing a user could not do.
 */
#include "platform/testing/robot.h"

#include "platform/controls/listview.h"
#include "platform/controls/tabcontrol.h"
#include "platform/forms/environment.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/menu.h"
#include "platform/forms/runtime_p.h"

#include "platform/controls/datepicker.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/monthview.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest/qtestkeyboard.h>
#include <QtTest/qtestmouse.h>
#include <algorithm>
#include <cmath>
#include <exception>

namespace zor::robot {

namespace {
// Kept as a function-local static so it exists before its first use, whatever the order of static
// initialisation. It stays empty until SetFailureReporter or a FailureCapture sets it; while it is
// empty, ReportFailure writes to stderr.
std::function<void(const std::string &)> &reporter() {
    static std::function<void(const std::string &)> r;
    return r;
}

// Gives "Form.Control", plus "(index)" for an array member: member 2 of array cmd on form Main
// gives "Main.cmd(2)". A control without a parent gives just its own name.
std::string describe(const Control &c) {
    std::string s = (c.Parent() ? c.Parent()->Name() + "." : std::string()) + c.Name();
    if (c.IsArrayMember()) s += "(" + std::to_string(c.Index()) + ")";
    return s;
}

} // namespace

// Replaces whichever reporter is in force, including one installed by a live FailureCapture; that
// capture's destructor later puts back the reporter it saved.
void SetFailureReporter(std::function<void(const std::string &)> report) { reporter() = std::move(report); }

// Unlike Robot::fail this does not throw. That is why it serves for problems that must not stop
// the test, such as unused scripts or an unexpected message box.
void ReportFailure(const std::string &message) {
    if (reporter()) reporter()(message);
    else fprintf(stderr, "robot: %s\n", message.c_str());
}

// Saves the reporter in force and routes messages into this capture's list until it is destroyed.
// Captures that nest must therefore end in the reverse order of their creation, as stack objects
// do, for each one to restore the right reporter. The lambda captures this, which stays valid
// because the destructor removes the lambda.
FailureCapture::FailureCapture() {
    saved_ = reporter();
    reporter() = [this](const std::string &m) { messages_.push_back(m); };
}

FailureCapture::~FailureCapture() { reporter() = saved_; }

// True when any captured message contains part anywhere in its text.
bool FailureCapture::Has(const std::string &part) const {
    for (auto &m : messages_)
        if (m.find(part) != std::string::npos) return true;
    return false;
}

// All scripts and records live in this one object, so they carry over from one test to the next
// unless Reset clears them.
Robot &Robot::Get() {
    static Robot r;
    return r;
}

namespace {
// The headless platform says, for every pop-up and activation, what it
// cannot do (raise a window, grab the keyboard); nothing depends on it.
QtMessageHandler &previousHandler() {
    // Holds the handler that was in force before quietHeadless was installed; every message that
    // is not filtered out is passed on to it.
    static QtMessageHandler h = nullptr;
    return h;
}
void quietHeadless(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    // Drops only these two exact warnings. Any other message goes to the earlier handler, or is
    // formatted to stderr when there was none.
    if (type == QtWarningMsg && (message == QLatin1String("This plugin does not support raise()") ||
                                 message == QLatin1String("This plugin does not support grabbing the keyboard")))
        return;
    if (previousHandler()) previousHandler()(type, context, message);
    else fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}
} // namespace

void Robot::Install() {
    // The static initialiser installs the filter once per process, however often Install runs.
    // Without it, a second install would record quietHeadless as its own predecessor and call
    // itself forever.
    static const bool quiet = [] {
        previousHandler() = qInstallMessageHandler(quietHeadless);
        return true;
    }();
    (void)quiet;
    // Every hook captures this, so the Robot must stay alive while the runtime can still call
    // them. Calling Install again just replaces the hooks.
    auto &h = Hooks();
    h.msgBox = [this](const MsgBoxRequest &r) { return onMsgBox(r); };
    h.inputBox = [this](const InputBoxRequest &r) { return onInputBox(r); };
    h.modalShown = [this](Form &f) { onModal(f); };
    h.printDialog = [this](PrintDialogRequest &r) { return onPrintDialog(r); };
    // Help requests and document openings are only recorded. Opening a document reports success
    // without opening anything.
    h.help = [this](const HelpRequest &r) { help_.push_back({r.HelpFile, r.Key, r.Command}); };
    h.openDocument = [this](const std::string &p) {
        opened_.push_back(p);
        return true;
    };
    // Ending the program discards every form instead of exiting, so the test process survives and
    // can still check ended_ and endCode_.
    h.endProgram = [this](int code) {
        ended_ = true;
        endCode_ = code;
        for (Form *f : Forms()) f->Discard();
    };
    // Every pop-up is recorded by name. When no script is queued the menu never opens, so nothing
    // on it is chosen.
    h.popupMenu = [this](Menu &m) {
        popups_.push_back(m.Name());
        if (!popupScripts_.empty()) {
            // The menu opens at the pointer for the script to choose from;
            // what it leaves open is closed, as a click elsewhere closes it.
            auto a = std::move(popupScripts_.front());
            popupScripts_.pop_front();
            // Held by QPointer because the script may destroy the list. The list is closed only if
            // it is still alive and showing.
            QPointer<QMenu> list = m.SubMenu();
            list->popup(QCursor::pos());
            a(m);
            if (list && list->isVisible()) list->close();
        }
    };
}

// Clears every queued script and record between tests, and the print-dialog count with them. The
// installed message filter and the hooks stay in place; the runtime's program-ending state is
// reset too.
void Robot::Reset() {
    modal_.clear();
    msgs_.clear();
    anyMsg_ = nullptr;
    inputs_.clear();
    prints_.clear();
    popupScripts_.clear();
    msgBoxes_.clear();
    inputBoxes_.clear();
    modalShows_.clear();
    opened_.clear();
    popups_.clear();
    help_.clear();
    printDialogs_ = 0;
    ended_ = false;
    endCode_ = 0;
    ResetProgramEnding();
}

void Robot::fail(const std::string &message) {
    // Reports before throwing, so the message reaches the reporter even where RobotError is caught
    // and swallowed, as onModal does for a script.
    ReportFailure(message);
    throw RobotError(message);
}

Form &Robot::FindForm(const std::string &name) {
    // Since fail throws, the function never returns without a form. The failure message lists
    // every loaded window, e.g. "(loaded: Main, About)".
    for (Form *f : Forms())
        if (f->Name() == name) return *f;
    std::string loaded;
    for (Form *f : Forms()) loaded += (loaded.empty() ? "" : ", ") + f->Name();
    fail("no loaded window named " + name + " (loaded: " + (loaded.empty() ? "none" : loaded) + ")");
}

bool Robot::IsLoaded(const std::string &name) const {
    for (Form *f : Forms())
        if (f->Name() == name) return true;
    return false;
}

Control &Robot::Find(Form &f, const std::string &control, int index) {
    // When the lookup fails, the loop below tells apart a missing control from an array named
    // without an index. index < 0 together with an array member of that name gives the more
    // specific message.
    if (Control *c = f.FindControl(control, index)) return *c;
    bool isArray = false;
    for (Control *c : f.Controls())
        if (c->Name() == control) isArray = isArray || c->IsArrayMember();
    if (isArray && index < 0) fail("control " + f.Name() + "." + control + " is a control array: give an index");
    fail("window " + f.Name() + " has no control " + control + (index >= 0 ? "(" + std::to_string(index) + ")" : ""));
}

Control &Robot::Find(const std::string &form, const std::string &control, int index) {
    return Find(FindForm(form), control, index);
}

void Robot::requireUsable(Control &c, const char *action) {
    const char *why = nullptr;
    // The checks run from the outside in, so the message names the outermost cause. An unloaded
    // window comes before a hidden one, then a hidden control, then a disabled control, and last a
    // modal window in front.
    if (!c.Parent() || !c.Parent()->IsLoaded()) why = "its window is not loaded";
    else if (!c.Parent()->IsShown()) why = "its window is not shown";
    else if (!c.EffectivelyVisible()) why = "it is not visible";
    else if (!c.EffectivelyEnabled()) why = "it is disabled";
    else if (!FormRuntime::Get().reachable(c.Parent())) why = "a modal window is in front of its window";
    if (why) fail(std::string("cannot ") + action + " " + describe(c) + ": " + why);
}

// ---- input as the window system delivers it ---------------------------------
//
// Every action ends in mouse and key events handed to Qt as the window
// system hands them over: to the window under the pointer (or the open
// pop-up), from where Qt takes them to the widget a real press at that point
// reaches, moves the focus, opens and closes pop-ups and makes double clicks.

namespace {

// The pointer's clock (milliseconds). Each new click comes well after the
// last, so two clicks at one place never make a double click by chance.
ulong &clock() {
    static ulong t = 1000000;
    return t;
}
// Each click starts 2000 ms after the last, and the events within it are 1 ms apart. A double
// click therefore runs at t, t+1, t+2, t+3, t+4, close enough for Qt to pair its presses. The next
// action starts at t+2000, too late to pair with them.
ulong nextClick() { return clock() += 2000; }

Qt::MouseButton qtButton(int button) {
    // Any other value, left included, maps to the left button.
    if (button == vbRightButton) return Qt::RightButton;
    if (button == vbMiddleButton) return Qt::MiddleButton;
    return Qt::LeftButton;
}

// The control a widget belongs to (the control's own widget or one inside it).
Control *owner(QWidget *w) {
    // Walks up the parents to the first widget whose "zorHandle" property reads as an integer,
    // then maps that handle back to its control. The walk stops at the top-level window, so a
    // widget in a pop-up or dialog never resolves to a control of another window.
    for (; w; w = w->parentWidget()) {
        bool ok = false;
        const long h = w->property("zorHandle").toLongLong(&ok);
        if (ok) return ControlFromHandle(h);
        if (w->isWindow()) break;
    }
    return nullptr;
}

// The widget a press at `p` (in the top-level widget's coordinates) reaches.
QWidget *widgetAt(QWidget *top, QPoint p) {
    // childAt gives the deepest child at the point. Where there is none, the window itself takes
    // the press, as it would on the form's bare background.
    QWidget *w = top->childAt(p);
    return w ? w : top;
}

// Input being delivered, and what waits until it has been handled whole.
int &inputDepth() {
    // A handler run by one event may itself drive input, e.g. a modal script clicking. This count
    // of nested deliveries lets only the outermost one drain the queue of waiting actions.
    static int depth = 0;
    return depth;
}
std::vector<std::function<void()>> &afterInput() {
    static std::vector<std::function<void()>> waiting;
    return waiting;
}
struct Delivering {
    // On leaving the outermost delivery, runs the waiting actions in order, including any that are
    // queued while they run. The depth is already 0 by then, so an AfterInput call made inside a
    // drained action runs at once.
    Delivering() { ++inputDepth(); }
    ~Delivering() {
        if (--inputDepth() > 0) return;
        // A test ending on a failure runs nothing more.
        if (std::uncaught_exceptions() > 0) afterInput().clear();
        while (!afterInput().empty()) {
            // The action is copied out and erased before it is called. This lets it queue further
            // actions without disturbing the element that is running.
            const std::function<void()> next = afterInput().front();
            afterInput().erase(afterInput().begin());
            next();
        }
    }
};

// One mouse event to the window `top` at `p` (its coordinates).
void mouse(QWidget *top, QPoint p, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
           Qt::KeyboardModifiers mods, ulong time) {
    QWindow *w = top->windowHandle();
    // A widget that was never shown has no native window, and the event is dropped without a
    // report.
    if (!w) return;
    Delivering delivering;
    // This is the path real window-system input takes. Qt therefore does its own hit-testing,
    // focus changes, pop-up closing and double-click detection from the timestamps.
    qt_handleMouseEvent(w, p, w->mapToGlobal(p), held, button, type, mods, int(time));
}

// A key pressed and let go in the window `top` (Qt gives it to the window's
// focused widget, or to the open pop-up).
void key(QWidget *top, int qtKey, Qt::KeyboardModifiers mods, const QString &text) {
    // Held by QPointer because the press may close the window, e.g. Enter ending a dialog; then no
    // release is sent.
    QPointer<QWindow> w = top->windowHandle();
    if (!w) return;
    Delivering delivering;
    qt_handleKeyEvent(w, QEvent::KeyPress, qtKey, mods, text);
    if (w) qt_handleKeyEvent(w, QEvent::KeyRelease, qtKey, mods, text);
}

// The text a key gives (Enter, Escape, Backspace and Tab give theirs).
QString keyText(int keyCode, int shift, int ch) {
    // A given character always wins. Otherwise only the four control keys carry text, and every
    // other key, such as an arrow or function key, carries none; shift plays no part.
    if (ch) return QString(QChar(ch));
    (void)shift;
    switch (keyCode) {
    case vbKeyReturn: return QStringLiteral("\r");
    case vbKeyEscape: return QStringLiteral("\x1b");
    case vbKeyBack: return QStringLiteral("\b");
    case vbKeyTab: return QStringLiteral("\t");
    default: return QString();
    }
}

bool textEntry(Control &c) {
    // True for the controls a user types into: text boxes, date pickers, and combo boxes of any
    // style except the drop-down list, which has no edit field.
    if (c.Kind() == ControlKind::TextBox || c.Kind() == ControlKind::DatePicker) return true;
    if (auto *cb = dynamic_cast<ComboBox *>(&c)) return cb->Style() != vbComboDropdownList;
    return false;
}

} // namespace

QWidget *Robot::topOf(Control &c) {
    // Events go to the top-level widget, so a control with no widget cannot take input at all.
    if (!c.Widget()) fail("control " + describe(c) + " has nothing on screen to take input");
    return c.Widget()->window();
}

void Robot::prepare(Form &f, bool closeLists) {
    // A list or menu left open by an earlier step closes, as Escape closes it.
    for (int i = 0; closeLists && i < 8 && QApplication::activePopupWidget(); ++i)
        key(QApplication::activePopupWidget(), Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    while (closeLists && QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();
    // Acting on a window makes it the active one, as the window manager does
    // for a click on it.
    if (ActiveForm() != &f && FormRuntime::Get().reachable(&f)) f.SetFocus();
    QWidget *top = f.Widget();
    if (QApplication::activeWindow() != top) {
        top->activateWindow();
        // Lets the activation settle before the next events arrive, without delivering any queued
        // user input along the way.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

bool Robot::reaches(Control &c, QPoint p) {
    QWidget *top = c.Widget()->window();
    const QPoint inTop = c.Widget()->mapTo(top, p);
    // True only when the point, mapped into the window, lies inside it and the deepest widget
    // there belongs to c itself. A point covered by a sibling control fails, and so does one on a
    // control nested inside c.
    return top->rect().contains(inTop) && owner(widgetAt(top, inTop)) == &c;
}

QPoint Robot::pointOn(Control &c, QRect area) {
    QWidget *w = c.Widget();
    // An empty area means the whole control, and any area is clipped to the widget first.
    if (area.isEmpty()) area = w->rect();
    area = area.intersected(w->rect());
    if (!area.isEmpty()) {
        if (reaches(c, area.center())) return area.center();
        // Another control lies over the middle: the first point of a grid
        // over the area that reaches this one.
        for (int step = 2; step <= 16; step *= 2)
            for (int iy = 1; iy < step; ++iy)
                for (int ix = 1; ix < step; ++ix) {
                    // Tries grids of 1, 9, 49 and then 225 inner points, row by row from the top.
                    // For a 100x20 area the first grid is just (50,10), the centre already tried.
                    // The next starts (25,5), (50,5), (75,5), then (25,10).
                    QPoint p(area.left() + area.width() * ix / step, area.top() + area.height() * iy / step);
                    if (reaches(c, p)) return p;
                }
    }
    // Also reached when the area lies wholly outside the widget.
    fail("cannot reach " + describe(c) + " with the mouse: other controls cover it");
}

QPoint Robot::pixels(Control &, float x, float y) {
    // Twips to whole pixels, rounded down. With 15 twips per pixel, x = 100 gives pixel 6 and x =
    // -1 gives -1. The control argument plays no part.
    return QPoint(int(std::floor(x / TwipsPerPixel)), int(std::floor(y / TwipsPerPixel)));
}

void Robot::AfterInput(std::function<void()> action) {
    // Outside any delivery the action runs at once. Inside one, it waits until the outermost
    // delivery has been handled whole, so it never runs in the middle of an event handler.
    if (inputDepth() == 0) {
        action();
        return;
    }
    afterInput().push_back(std::move(action));
}

void Robot::press(Control &c, QPoint p, int button, int shift, int clicks, bool release) {
    QWidget *top = topOf(c);
    const QPoint at = c.Widget()->mapTo(top, p);
    const Qt::MouseButton b = qtButton(button);
    const Qt::KeyboardModifiers m = ModifiersFromShift(shift);
    QPointer<QWidget> alive = top;
    ulong t = nextClick();
    // The pointer first moves onto the point, so hover and enter handling sees it, and then the
    // clicks follow one ms apart. release=false leaves the last press held down. The loop stops if
    // a click destroys the window, e.g. the first click of two closed it.
    mouse(top, at, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, m, t);
    for (int i = 0; i < clicks && alive; ++i) {
        mouse(top, at, QEvent::MouseButtonPress, b, b, m, ++t);
        if (!release && i == clicks - 1) break;
        if (alive) mouse(top, at, QEvent::MouseButtonRelease, b, Qt::NoButton, m, ++t);
    }
}

void Robot::clickMenu(Menu &m) {
    std::vector<Menu *> chain;
    // The chain is built root first: for File > Recent > One it holds [File, Recent, One]. Every
    // level must be enabled and visible for the item to be chosen.
    for (Menu *p = &m; p; p = p->ParentMenu()) chain.insert(chain.begin(), p);
    for (Menu *p : chain)
        if (!p->Enabled() || !p->Visible()) fail("cannot choose menu " + describe(m) + ": it is disabled or hidden");
    Form &f = *m.Parent();
    if (!f.IsLoaded() || !f.IsShown()) fail("cannot choose menu " + describe(m) + ": its window is not shown");
    if (!FormRuntime::Get().reachable(&f))
        fail("cannot choose menu " + describe(m) + ": a modal window is in front of its window");
    // A pop-up menu the window opened stays open for its item to be chosen.
    QMenu *open = chain.size() > 1 ? chain[0]->SubMenu() : nullptr;
    if (!(open && open->isVisible())) {
        prepare(f);
        auto *bar = f.Widget()->findChild<QMenuBar *>();
        // A window without a menu bar gives an empty rectangle, so the failure comes before bar is
        // used.
        const QRect title = bar ? bar->actionGeometry(chain[0]->Action()) : QRect();
        if (title.isEmpty()) fail("cannot choose menu " + describe(m) + ": its title is not on the menu bar");
        const QPoint at = bar->mapTo(f.Widget(), title.center());
        ulong t = nextClick();
        mouse(f.Widget(), at, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier, t);
        mouse(f.Widget(), at, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, ++t);
        mouse(f.Widget(), at, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, ++t);
    }
    // Down the lists: each item of the path is clicked in its parent's list.
    for (size_t i = 1; i < chain.size(); ++i) {
        // Each list must already be open, opened by the click on its parent item just before.
        QMenu *list = chain[i - 1]->SubMenu();
        if (!list->isVisible()) fail("cannot choose menu " + describe(m) + ": the list of " + chain[i - 1]->Name() + " did not open");
        const QRect r = list->actionGeometry(chain[i]->Action());
        if (r.isEmpty()) fail("cannot choose menu " + describe(m) + ": it is not in its list");
        ulong t = nextClick();
        mouse(list, r.center(), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier, t);
        // Choosing the item may close or delete the list, so the release goes only to a list that
        // still exists.
        QPointer<QMenu> alive = list;
        mouse(list, r.center(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, ++t);
        if (alive) mouse(list, r.center(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, ++t);
    }
}

void Robot::Click(Control &c) {
    // A menu item is chosen through its title and lists instead of being pressed at a point.
    if (c.Kind() == ControlKind::Menu) {
        clickMenu(static_cast<Menu &>(c));
        return;
    }
    requireUsable(c, "click");
    prepare(*c.Parent());
    press(c, pointOn(c), vbLeftButton, 0, 1);
}

void Robot::ClickAt(Control &c, float x, float y, int button, int shift) { pressAt(c, x, y, button, shift, 1); }

void Robot::pressAt(Control &c, float x, float y, int button, int shift, int clicks) {
    // x and y are twips from the control's top-left corner. When that exact point belongs to
    // another control this fails instead of searching elsewhere, since the test asked for that
    // point.
    const char *what = clicks > 1 ? "double-click" : "click";
    requireUsable(c, what);
    prepare(*c.Parent());
    const QPoint p = pixels(c, x, y);
    if (!reaches(c, p))
        fail(std::string("cannot ") + what + " " + describe(c) + " at " + std::to_string(int(x)) + ", " +
             std::to_string(int(y)) + ": the point is not on it");
    press(c, p, button, shift, clicks);
}

QPoint Robot::naturalPoint(Control &c) {
    // Where a user double-clicks: the chosen row or cell, else the middle.
    if (auto *lv = dynamic_cast<ListView *>(&c)) {
        // Item Index counts from 1, which is what rowPoint expects.
        if (ListItem *it = lv->SelectedItem()) return rowPoint(*lv, it->Index());
    } else if (auto *lb = dynamic_cast<ListBox *>(&c)) {
        auto *w = static_cast<QListWidget *>(lb->Widget());
        if (QListWidgetItem *it = w->currentItem()) {
            w->scrollToItem(it);
            const QRect r = w->visualItemRect(it);
            return pointOn(c, QRect(w->viewport()->mapTo(w, r.topLeft()), r.size()));
        }
    } else if (auto *g = dynamic_cast<FlexGrid *>(&c)) {
        // The grid reports its current cell in twips, converted to pixels here.
        return pointOn(c, QRect(TwipsToPixels(g->CellLeft()), TwipsToPixels(g->CellTop()),
                                TwipsToPixels(g->CellWidth()), TwipsToPixels(g->CellHeight())));
    } else if (auto *cal = c.Widget()->findChild<QCalendarWidget *>(); cal || qobject_cast<QCalendarWidget *>(c.Widget())) {
        if (!cal) cal = static_cast<QCalendarWidget *>(c.Widget());
        if (auto *days = cal->findChild<QTableView *>()) {
            for (int r = 0; r < days->model()->rowCount(); ++r)
                for (int k = 0; k < days->model()->columnCount(); ++k) {
                    const QModelIndex i = days->model()->index(r, k);
                    if (days->selectionModel()->isSelected(i)) {
                        const QRect rect = days->visualRect(i);
                        return pointOn(c, QRect(days->viewport()->mapTo(c.Widget(), rect.topLeft()), rect.size()));
                    }
                }
        }
    }
    // Fallback for other controls and for lists with nothing chosen: the middle, or the nearest
    // reachable point.
    return pointOn(c);
}

void Robot::DblClick(Control &c) {
    requireUsable(c, "double-click");
    prepare(*c.Parent());
    press(c, naturalPoint(c), vbLeftButton, 0, 2);
}

void Robot::DblClickAt(Control &c, float x, float y) { pressAt(c, x, y, vbLeftButton, 0, 2); }

void Robot::Focus(Control &c) {
    requireUsable(c, "focus");
    if (!c.CanFocus()) fail("control " + describe(c) + " cannot take the focus");
    prepare(*c.Parent());
    // A control that already has the focus needs no action, so nothing at all is pressed.
    if (c.HasFocus()) return;
    if (textEntry(c)) {
        // A click into the box, past its text.
        clickIntoText(c);
    } else if (auto *tc = dynamic_cast<TabControl *>(&c)) {
        // A click on the page's own tab, which turns no page.
        press(c, tabPoint(*tc, tc->Tab()), vbLeftButton, 0, 1);
    } else if (c.TabStop() && c.Parent()->ActiveControl() && clickActs(c)) {
        // A click would press the button, tick the box or open the list.
        tabTo(c);
    } else {
        press(c, quietPoint(c), vbLeftButton, 0, 1);
    }
    // The focus may have stayed where it was (Validate kept it) or gone on
    // (a handler sent it elsewhere), as it does for the user.
}

void Robot::TabTo(Control &c) {
    requireUsable(c, "tab to");
    if (!c.CanFocus() || !c.TabStop()) fail("control " + describe(c) + " is not in the window's tab order");
    prepare(*c.Parent());
    tabTo(c);
}

void Robot::tabTo(Control &c) {
    // Tab (or Shift+Tab, the shorter way) until the focus is there.
    Form &f = *c.Parent();
    auto &rt = FormRuntime::Get();
    int forward = 0, backward = 0;
    // Each direction is counted up to the number of controls plus one, the most a whole round can
    // take. Shift+Tab is used only when strictly shorter: 2 steps forward against 5 back means
    // Tab.
    const int most = int(f.Controls().size()) + 1;
    for (Control *k = f.ActiveControl(); forward < most; ++forward) {
        k = rt.nextInTabOrder(f, k, false);
        if (!k || k == &c) break;
    }
    for (Control *k = f.ActiveControl(); backward < most; ++backward) {
        k = rt.nextInTabOrder(f, k, true);
        if (!k || k == &c) break;
    }
    const bool back = backward < forward;
    // At most `most` key presses. The loop stops early when a press leaves the focus where it was,
    // since a Validate or handler holding it will not let go.
    for (int i = 0; i < most && !c.HasFocus(); ++i) {
        Control *from = f.ActiveControl();
        if (!from) {
            // Nothing has the focus yet: the user clicks the control.
            press(c, quietPoint(c), vbLeftButton, 0, 1);
            break;
        }
        key(f.Widget(), back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier,
            QStringLiteral("\t"));
        if (f.ActiveControl() == from) break; // the focus is held
    }
}

bool Robot::clickActs(Control &c) {
    // Lists the controls on which a click does more than take the focus. Focus reaches these by
    // Tab instead.
    switch (c.Kind()) {
    case ControlKind::CommandButton:
    case ControlKind::CheckBox:
    case ControlKind::OptionButton:
    case ControlKind::ComboBox:
    case ControlKind::FlexGrid: return true; // a click makes its cell current
    default: return dynamic_cast<MonthView *>(&c) != nullptr; // a click picks a day
    }
}

QPoint Robot::quietPoint(Control &c) {
    // A list is clicked on the row already chosen, which it keeps; with none
    // chosen, below its last row, where the click chooses nothing.
    if (auto *lv = dynamic_cast<ListView *>(&c))
        if (ListItem *it = lv->SelectedItem()) return rowPoint(*lv, it->Index());
    // Style 1 is left out; in Choose it is the style whose rows are clicked on their check box,
    // where a click would change it.
    if (auto *lb = dynamic_cast<ListBox *>(&c))
        if (lb->ListIndex() >= 0 && lb->Style() != 1) return naturalPoint(c);
    QAbstractItemView *v = qobject_cast<QAbstractItemView *>(c.Widget());
    if (v && v->model()) {
        const int rows = v->model()->rowCount();
        const QRect last = rows ? v->visualRect(v->model()->index(rows - 1, 0)) : QRect();
        // 3 px below the last row, or 3 px from the top when the list is empty. It is used only
        // while it stays more than 2 px clear of the viewport's bottom. In a viewport 100 high, a
        // last row ending at 60 gives y 63; one ending at 96 gives 99, which falls back to
        // pointOn.
        const int below = rows ? last.bottom() + 3 : 3;
        if (below < v->viewport()->height() - 2) {
            const QPoint p = v->viewport()->mapTo(c.Widget(), QPoint(4, below));
            if (reaches(c, p)) return p;
        }
    }
    return pointOn(c);
}

void Robot::clickIntoText(Control &c) {
    QWidget *w = c.Widget();
    // 2 px in from each edge, clear of the frame.
    QRect area = w->rect().adjusted(2, 2, -2, -2);
    if (auto *cb = qobject_cast<QComboBox *>(w)) {
        // The edit part, not the arrow.
        if (QLineEdit *e = cb->lineEdit()) area = QRect(e->mapTo(w, QPoint(0, 0)), e->size());
    }
    if (c.Kind() == ControlKind::DatePicker) {
        // The first part of the date (or, where a box covers the field,
        // what shows of the picker: its arrow).
        auto *edit = w->findChild<QDateTimeEdit *>();
        const QRect r(edit->mapTo(w, QPoint(0, 0)), edit->size());
        // 4 px into the field, on its middle line, where the first part of the date sits.
        const QPoint first(r.left() + 4, r.center().y());
        press(c, reaches(c, first) ? first : pointOn(c, r), vbLeftButton, 0, 1);
        return;
    }
    // Past the end of the text: near the far corner of the box.
    QPoint p(area.right() - 2, qobject_cast<QPlainTextEdit *>(w) ? area.bottom() - 2 : area.center().y());
    if (!reaches(c, p)) p = pointOn(c, area);
    press(c, p, vbLeftButton, 0, 1);
}

void Robot::typeKey(Form &f, int keyCode, int shift, int ch, int qtKey) {
    int qk = qtKey ? qtKey : QtKeyFromKeyCode(keyCode);
    // Qt expects Shift+Tab as Backtab. The key goes to the open pop-up if there is one, else to
    // the form's window, where Qt hands it to the focused widget.
    if (keyCode == vbKeyTab && (shift & vbShiftMask)) qk = Qt::Key_Backtab;
    QWidget *to = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : f.Widget();
    key(to, qk, ModifiersFromShift(shift), keyText(keyCode, shift, ch));
}

void Robot::Type(Control &c, const std::string &text) {
    if (c.Kind() == ControlKind::DatePicker) {
        // A date is typed from its first part, which the user clicks.
        requireUsable(c, "type into");
        prepare(*c.Parent());
        auto *edit = c.Widget()->findChild<QDateTimeEdit *>();
        const QPoint first = edit->mapTo(c.Widget(), QPoint(4, edit->height() / 2));
        if (!reaches(c, first) || !edit->isEnabled())
            fail("cannot type into " + describe(c) + ": its date field does not show (PickDate picks a day)");
        press(c, first, vbLeftButton, 0, 1);
    } else {
        Focus(c);
    }
    Form &f = *c.Parent();
    for (size_t i = 0; i < text.size(); ++i) {
        // Typing stops as soon as the window is gone or hidden, e.g. after an Enter that pressed a
        // button which unloaded it.
        if (!f.IsLoaded() || !f.IsShown()) break;
        const unsigned char u = (unsigned char)text[i];
        // A line break is one Enter, "\r\n" too.
        if (u == '\n' && i > 0 && text[i - 1] == '\r') continue;
        if (u == '\r' || u == '\n') typeKey(f, vbKeyReturn, 0, 13);
        else if (u == '\t') typeKey(f, vbKeyTab, 0, 0);
        else if (u == 27) typeKey(f, vbKeyEscape, 0, 27);
        else if (u == 8) typeKey(f, vbKeyBack, 0, 8);
        else {
            // KeyForChar gives the key code, the shift state and the Qt key that produce this
            // character.
            CharKey k = KeyForChar(u);
            typeKey(f, k.keyCode, k.shift, u, k.qtKey);
        }
    }
}

void Robot::PickDate(DatePicker &p, double date) {
    requireUsable(p, "pick a date in");
    prepare(*p.Parent());
    auto *edit = p.Widget()->findChild<QDateTimeEdit *>();
    if (!edit || !edit->isEnabled()) fail("cannot pick a date in " + describe(p) + ": its date is off");
    // The arrow at the field's right end opens the calendar.
    const QRect field(edit->mapTo(p.Widget(), QPoint(0, 0)), edit->size());
    press(p, pointOn(p, QRect(field.right() - 12, field.top() + 2, 10, std::max(1, field.height() - 4))),
          vbLeftButton, 0, 1);
    QWidget *popup = QApplication::activePopupWidget();
    auto *cal = popup ? popup->findChild<QCalendarWidget *>() : nullptr;
    if (!cal) fail("the calendar of " + describe(p) + " did not open");
    // Page Down and Up step the months, the arrows the days; Enter takes the day.
    QPointer<QWidget> alive = popup;
    int y = 0, m = 0, d = 0;
    DateParts(date, y, m, d);
    const QDate target(y, m, d);
    const QDate from = cal->selectedDate();
    // Counts months across years: from month 11 of one year to month 2 of the next gives 12 + 2 -
    // 11 = 3 Page Down presses.
    int months = (target.year() - from.year()) * 12 + target.month() - from.month();
    for (; months > 0 && alive; --months) key(popup, Qt::Key_PageDown, Qt::NoModifier, QString());
    for (; months < 0 && alive; ++months) key(popup, Qt::Key_PageUp, Qt::NoModifier, QString());
    // At most 62 single-day steps. If the day is still not reached, the picker fails instead of
    // stepping on.
    for (int i = 0; i < 62 && alive && cal->selectedDate() != target; ++i)
        key(popup, cal->selectedDate() < target ? Qt::Key_Right : Qt::Key_Left, Qt::NoModifier, QString());
    if (alive && cal->selectedDate() != target)
        fail("cannot pick " + target.toString("MM/dd/yyyy").toStdString() + " in " + describe(p) +
             ": the calendar does not reach it");
    // Enter takes the day and closes the calendar, as a user's Enter does.
    if (alive) key(popup, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
}

void Robot::Retype(Control &c, const std::string &text) {
    Focus(c);
    Form &f = *c.Parent();
    // A date picker is not cleared this way, since Type starts it from its first part.
    if (textEntry(c) && c.Kind() != ControlKind::DatePicker) {
        // Select everything and delete it.
        const bool lines = qobject_cast<QPlainTextEdit *>(c.Widget()) != nullptr;
        // Home then Shift+End selects a single line. A multi-line box needs the Ctrl forms, which
        // select from the very start to the very end.
        typeKey(f, vbKeyHome, lines ? vbCtrlMask : 0, 0);
        typeKey(f, vbKeyEnd, lines ? (vbCtrlMask | vbShiftMask) : vbShiftMask, 0);
        typeKey(f, vbKeyDelete, 0, 0);
    }
    Type(c, text);
}

void Robot::PressKey(Control &c, int keyCode, int shift) {
    Focus(c);
    sendKeyCode(*c.Parent(), keyCode, shift);
}

void Robot::sendKeyCode(Form &f, int keyCode, int shift) {
    int ch = 0;
    // A letter gives lower case, upper case with Shift, a control character with Ctrl (Ctrl+C: 67
    // & 31 = 3) and none with Alt. Any other key gives a character only without Ctrl or Alt.
    if (keyCode == vbKeyReturn) ch = 13;
    else if (keyCode == vbKeyEscape) ch = 27;
    else if (keyCode == vbKeyBack) ch = 8;
    else if (keyCode == vbKeySpace) ch = ' ';
    else if (keyCode >= 'A' && keyCode <= 'Z')
        ch = (shift & vbAltMask) ? 0 : (shift & vbCtrlMask) ? (keyCode & 31) : (shift & vbShiftMask) ? keyCode
                                                                                               : std::tolower(keyCode);
    else if (!(shift & (vbCtrlMask | vbAltMask)))
        ch = CharForKey(keyCode, shift);
    int qk = 0;
    // For a printable character, the Qt key is taken from that character, so it matches what is
    // actually typed.
    if (ch > ' ' && ch < 127) qk = KeyForChar((unsigned char)ch).qtKey;
    typeKey(f, keyCode, shift, ch, qk);
}

void Robot::PressKey(Form &f, int keyCode, int shift) {
    Control *c = f.ActiveControl();
    // The key goes to whichever control has the focus; without one there is nothing to take it.
    if (!c) fail("window " + f.Name() + " has no control with the focus to take the key");
    if (!f.IsLoaded() || !f.IsShown()) fail("cannot press a key in " + f.Name() + ": it is not shown");
    if (!FormRuntime::Get().reachable(&f))
        fail("cannot press a key in " + f.Name() + ": a modal window is in front of it");
    // An open list or menu takes the key.
    prepare(f, false);
    sendKeyCode(f, keyCode, shift);
}

QPoint Robot::rowPoint(ListView &lv, int index) {
    QTreeWidget *t = lv.Tree();
    // index counts from 1, while the tree's rows count from 0.
    QTreeWidgetItem *row = t->topLevelItem(index - 1);
    // The row is scrolled into view first, as the user does before pressing it.
    t->scrollToItem(row);
    QRect r = t->visualItemRect(row);
    // Without full-row select the row is held by its first column.
    int left = r.left(), right = r.right();
    // Only a full-row-select list whose first column has zero width is pressed across the whole
    // row. Every other list is pressed within the first column.
    if (!lv.FullRowSelect() || t->header()->sectionSize(0) > 0) {
        left = t->header()->sectionViewportPosition(0);
        right = left + t->header()->sectionSize(0) - 1;
    }
    if (!lv.FullRowSelect() && t->isColumnHidden(0))
        fail("cannot choose a row of " + describe(lv) + ": its first column is hidden and whole rows are not chosen");
    const QRect cell(QPoint(left, r.top()), QPoint(right, r.bottom()));
    const QRect inLv(t->viewport()->mapTo(t, cell.topLeft()), cell.size());
    // Near the left of the cell (past a check box), on the row's middle line.
    const int past = lv.Checkboxes() ? t->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, t) + 8 : 4;
    QPoint p(inLv.left() + std::min(past, inLv.width() / 2), inLv.center().y());
    if (!reaches(lv, p)) p = pointOn(lv, inLv);
    return p;
}

void Robot::ChooseRow(ListView &lv, int index, int shift) {
    requireUsable(lv, "choose a row in");
    // Rows count from 1 up to the number of items.
    if (index < 1 || index > lv.ListItems().Count())
        fail("list view " + describe(lv) + " has no row " + std::to_string(index) + " (it has " +
             std::to_string(lv.ListItems().Count()) + ")");
    prepare(*lv.Parent());
    press(lv, rowPoint(lv, index), vbLeftButton, shift, 1);
}

void Robot::ChooseRow(ListView &lv, const std::string &text) {
    int i = lv.FindExactText(text);
    if (i < 0) fail("list view " + describe(lv) + " has no row " + text);
    // FindExactText counts from 0, while ChooseRow counts from 1.
    ChooseRow(lv, i + 1);
}

void Robot::Choose(Control &c, int index) {
    requireUsable(c, "choose in");
    if (auto *cb = dynamic_cast<ComboBox *>(&c)) {
        // Entries of combo and list boxes count from 0. A list view's index goes on to ChooseRow
        // unchanged, so there it counts from 1.
        if (index < 0 || index >= cb->ListCount())
            fail("combo box " + describe(c) + " has no entry " + std::to_string(index));
        prepare(*c.Parent());
        // The arrow opens the list; the entry is clicked in it.
        auto *w = static_cast<QComboBox *>(c.Widget());
        QStyleOptionComboBox opt;
        opt.initFrom(w);
        opt.editable = w->isEditable();
        // The arrow's rectangle comes from the widget's own style, so the press lands wherever
        // that style draws the arrow.
        const QRect arrow = w->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, w);
        press(c, pointOn(c, arrow), vbLeftButton, 0, 1);
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup || !w->view()->isVisible()) fail("the list of combo box " + describe(c) + " did not open");
        // The entry is reached with the keys in the open list (a click there
        // so soon after the press that opened it, at the same place, is
        // taken for the end of that press) and taken with Enter.
        QPointer<QWidget> alive = popup;
        key(popup, Qt::Key_Home, Qt::NoModifier, QString());
        for (int k = 0; k < index && alive; ++k) key(popup, Qt::Key_Down, Qt::NoModifier, QString());
        if (alive) key(popup, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        // A list still showing after Enter means the entry was not taken.
        if (alive && popup->isVisible()) fail("combo box " + describe(c) + " did not take entry " + std::to_string(index));
        return;
    }
    if (auto *lb = dynamic_cast<ListBox *>(&c)) {
        if (index < 0 || index >= lb->ListCount())
            fail("list box " + describe(c) + " has no entry " + std::to_string(index));
        prepare(*c.Parent());
        auto *w = static_cast<QListWidget *>(lb->Widget());
        QListWidgetItem *it = w->item(index);
        w->scrollToItem(it);
        QRect r = w->visualItemRect(it);
        if (lb->Style() == 1) {
            // The row's check box, at its left end.
            r.setWidth(w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) + 4);
        }
        press(c, pointOn(c, QRect(w->viewport()->mapTo(w, r.topLeft()), r.size())), vbLeftButton, 0, 1);
        return;
    }
    if (auto *lv = dynamic_cast<ListView *>(&c)) {
        ChooseRow(*lv, index);
        return;
    }
    fail("control " + describe(c) + " is a " + c.TypeName() + ": it has no entries to choose");
}

void Robot::Choose(Control &c, const std::string &text) {
    if (auto *cb = dynamic_cast<ComboBox *>(&c)) {
        for (int i = 0; i < cb->ListCount(); ++i)
            if (cb->List(i) == text) return Choose(c, i);
        fail("combo box " + describe(c) + " has no entry " + text);
    }
    if (auto *lb = dynamic_cast<ListBox *>(&c)) {
        for (int i = 0; i < lb->ListCount(); ++i)
            if (lb->List(i) == text) return Choose(c, i);
        fail("list box " + describe(c) + " has no entry " + text);
    }
    if (auto *lv = dynamic_cast<ListView *>(&c)) return ChooseRow(*lv, text);
    fail("control " + describe(c) + " is a " + c.TypeName() + ": it has no entries to choose");
}

bool Robot::DragTo(Control &source, float sx, float sy, Control &target, float tx, float ty) {
    // The target is checked before the source, and drag then checks the source.
    requireUsable(target, "drop on");
    return drag(source, pixels(source, sx, sy), &target, pixels(target, tx, ty));
}

bool Robot::DragTo(Control &source, float sx, float sy, Control *target, float tx, float ty) {
    if (target) return DragTo(source, sx, sy, *target, tx, ty);
    return drag(source, pixels(source, sx, sy), nullptr, QPoint());
}

bool Robot::drag(Control &source, QPoint from, Control *target, QPoint to) {
    requireUsable(source, "drag from");
    prepare(*source.Parent());
    if (!reaches(source, from)) fail("cannot drag from " + describe(source) + ": the point is not on it");
    if (target && !reaches(*target, to)) fail("cannot drop on " + describe(*target) + ": the point is not on it");
    // Every event of the drag goes to the window it began in, which holds
    // the pointer until the button is let go.
    QWidget *top = topOf(source);
    QPointer<QWidget> alive = top;
    const QPoint start = source.Widget()->mapTo(top, from);
    // Over no control: far outside every window.
    const QPoint end = target ? top->mapFromGlobal(target->Widget()->mapToGlobal(to)) : QPoint(-5000, -5000);
    ulong t = nextClick();
    mouse(top, start, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier, t);
    mouse(top, start, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, ++t);
    // The press moves a little (which may begin the drag), then to the target
    // and a little over it, and is let go there.
    if (alive) mouse(top, start + QPoint(1, 0), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::NoModifier, ++t);
    // The 1 px move is what can start the drag; it counts as begun only if the source is now the
    // dragged control.
    const bool began = DraggedControl() == &source;
    if (alive) mouse(top, end, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::NoModifier, ++t);
    if (alive) mouse(top, end + QPoint(1, 0), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::NoModifier, ++t);
    const bool dropping = began && DraggedControl() == &source;
    if (alive) mouse(top, end + QPoint(1, 0), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, ++t);
    // True only when the drag began, was still under way over the target, and there is a target to
    // drop on.
    return dropping && target;
}

bool Robot::DragRow(ListView &lv, int index, Control &target) {
    if (index < 1 || index > lv.ListItems().Count())
        fail("list view " + describe(lv) + " has no row " + std::to_string(index) + " (it has " +
             std::to_string(lv.ListItems().Count()) + ")");
    requireUsable(lv, "drag from");
    requireUsable(target, "drop on");
    // The row is pressed where rowPoint picks, and dropped on the target's reachable middle.
    return drag(lv, rowPoint(lv, index), &target, pointOn(target));
}

void Robot::ClickColumn(ListView &lv, int column) {
    requireUsable(lv, "click a column of");
    // Columns count from 1 up to the number of column headers.
    if (column < 1 || column > lv.ColumnHeaders().Count())
        fail("list view " + describe(lv) + " has no column " + std::to_string(column));
    QTreeWidget *t = lv.Tree();
    QHeaderView *h = t->header();
    if (h->isHidden() || t->isColumnHidden(column - 1))
        fail("cannot click column " + std::to_string(column) + " of " + describe(lv) + ": its header is not shown");
    prepare(*lv.Parent());
    // Scrolled sideways into view first when it lies beyond the list's edge.
    if (h->sectionViewportPosition(column - 1) < 0 ||
        h->sectionViewportPosition(column - 1) + h->sectionSize(column - 1) > t->viewport()->width())
        t->horizontalScrollBar()->setValue(h->sectionPosition(column - 1));
    const int x = h->sectionViewportPosition(column - 1);
    // The header's rectangle is mapped into the tree's coordinates.
    const QRect r(h->mapTo(t, QPoint(x, 0)), QSize(h->sectionSize(column - 1), h->height()));
    press(lv, pointOn(lv, r), vbLeftButton, 0, 1);
}

QPoint Robot::tabPoint(TabControl &tc, int page) {
    const QRect r = tc.TabRect(page);
    // An empty rectangle means the page has no tab showing, so there is nothing to press.
    if (r.isEmpty()) fail("tab control " + describe(tc) + " shows no tab for page " + std::to_string(page));
    return pointOn(tc, r);
}

void Robot::ClickTab(TabControl &tc, int page) {
    requireUsable(tc, "click a tab of");
    // Pages count from 0.
    if (page < 0 || page >= tc.Tabs()) fail("tab control " + describe(tc) + " has no page " + std::to_string(page));
    if (!tc.TabVisible(page) || !tc.TabEnabled(page))
        fail("page " + std::to_string(page) + " of " + describe(tc) + " is hidden or disabled");
    prepare(*tc.Parent());
    press(tc, tabPoint(tc, page), vbLeftButton, 0, 1);
}

void Robot::ClickMenu(Form &f, const std::string &menu, int index) {
    Control &c = Find(f, menu, index);
    if (c.Kind() != ControlKind::Menu) fail("control " + describe(c) + " is not a menu item");
    clickMenu(static_cast<Menu &>(c));
}

void Robot::CloseWindow(Form &f) {
    if (!FormRuntime::Get().reachable(&f)) fail("cannot close " + f.Name() + ": a modal window is in front of it");
    if (!f.IsShown()) fail("cannot close " + f.Name() + ": it is not shown");
    prepare(f);
    // The window manager's request to close, as its close box sends it.
    f.Widget()->close();
}

void Robot::MinimizeWindow(Form &f) {
    if (!f.IsShown()) fail("cannot minimise " + f.Name() + ": it is not shown");
    // The state is set directly, with no input events.
    f.Widget()->setWindowState(f.Widget()->windowState() | Qt::WindowMinimized);
}

void Robot::RestoreWindow(Form &f) {
    if (!f.IsShown()) fail("cannot restore " + f.Name() + ": it is not shown");
    f.Widget()->setWindowState(f.Widget()->windowState() & ~Qt::WindowMinimized);
}

void Robot::OnModal(const std::string &formName, std::function<void(Form &)> action) {
    // Scripts are not taken in order: onModal uses the first queued one whose form name matches.
    modal_.push_back({formName, std::move(action)});
}

// Message-box scripts are matched strictly in order; only the front one is compared.
void Robot::ExpectMsgBox(const std::string &textPart, int answer) { msgs_.push_back({textPart, answer}); }
void Robot::OnAnyMsgBox(std::function<int(const MsgBoxRequest &)> answer) { anyMsg_ = std::move(answer); }

void Robot::ExpectInputBox(const std::string &promptPart, const std::string &answer) {
    inputs_.push_back({promptPart, answer});
}

void Robot::AnswerPrintDialog(bool ok, int copies) {
    prints_.push_back({ok, copies, {}});
}

void Robot::AnswerPrintDialogToPdf(const std::string &pdfPath, int copies) {
    prints_.push_back({true, copies, pdfPath});
}

void Robot::OnPopupMenu(std::function<void(Menu &)> action) { popupScripts_.push_back(std::move(action)); }

// Pop-up scripts and the catch-all message answer do not count as pending.
bool Robot::PendingScripts() const { return !modal_.empty() || !msgs_.empty() || !inputs_.empty() || !prints_.empty(); }

// Reports every unused script and then clears them all, so the next test starts empty. It never
// throws.
void Robot::CheckAllUsed() {
    for (auto &m : modal_) ReportFailure("window " + m.form + " was expected to be shown modally but was not");
    for (auto &m : msgs_) ReportFailure("a message box with \"" + m.part + "\" was expected but not shown");
    for (auto &m : inputs_) ReportFailure("an input box with \"" + m.part + "\" was expected but not shown");
    if (!prints_.empty()) ReportFailure("a print dialog was expected but not shown");
    modal_.clear();
    msgs_.clear();
    inputs_.clear();
    prints_.clear();
}

int Robot::onMsgBox(const MsgBoxRequest &r) {
    // The record starts with the box's default answer, both as its default and as its answer. It
    // stays that way unless a script or the catch-all changes it.
    MsgBoxRecord rec{r.Prompt, r.Title, r.Buttons, r.Icon, r.DefaultAnswer, r.DefaultAnswer, false};
    if (!msgs_.empty() && r.Prompt.find(msgs_.front().part) != std::string::npos) {
        rec.Answer = msgs_.front().answer;
        rec.Expected = true;
        msgs_.pop_front();
        auto answers = MsgBoxAnswers(r.Buttons);
        // A scripted answer that none of the box's buttons gives is reported, and the default
        // answer is used instead.
        if (std::find(answers.begin(), answers.end(), rec.Answer) == answers.end()) {
            ReportFailure("message box \"" + r.Prompt + "\" has no button for the scripted answer " +
                          std::to_string(rec.Answer));
            rec.Answer = r.DefaultAnswer;
        }
    } else if (anyMsg_) {
        rec.Answer = anyMsg_(r);
    } else {
        // An unexpected box is reported, naming the script that was waiting if there is one, and
        // is answered with its default.
        std::string why = msgs_.empty() ? "" : " (expected one with \"" + msgs_.front().part + "\")";
        ReportFailure("unexpected message box \"" + r.Prompt + "\" titled \"" + r.Title + "\"" + why);
    }
    msgBoxes_.push_back(rec);
    return rec.Answer;
}

std::string Robot::onInputBox(const InputBoxRequest &r) {
    // An input box no script matches is reported and answered with an empty text.
    InputBoxRecord rec{r.Prompt, r.Title, r.Default, ""};
    if (!inputs_.empty() && r.Prompt.find(inputs_.front().part) != std::string::npos) {
        rec.Answer = inputs_.front().answer;
        inputs_.pop_front();
    } else {
        ReportFailure("unexpected input box \"" + r.Prompt + "\"");
    }
    inputBoxes_.push_back(rec);
    return rec.Answer;
}

void Robot::onModal(Form &f) {
    // Every modal showing is recorded, even one without a script.
    modalShows_.push_back(f.Name());
    for (auto it = modal_.begin(); it != modal_.end(); ++it) {
        if (it->form != f.Name()) continue;
        auto action = std::move(it->action);
        // The script is removed before it runs, so a nested modal window of the same name does not
        // use it again.
        modal_.erase(it);
        try {
            action(f);
        } catch (const RobotError &) {
            // Already reported; close the window so the test can go on.
        } catch (const std::exception &e) {
            ReportFailure("script for " + f.Name() + " threw: " + e.what());
        }
        // A window its script left open is unloaded, or hidden when unloading is refused, so the
        // modal wait can end.
        if (f.IsLoaded() && f.IsShown()) {
            ReportFailure("window " + f.Name() + " was left open by its script");
            if (!f.Unload()) f.Hide();
        }
        return;
    }
    ReportFailure("window " + f.Name() + " was shown modally without a script");
    if (!f.Unload()) f.Hide();
}

bool Robot::onPrintDialog(PrintDialogRequest &r) {
    ++printDialogs_;
    if (prints_.empty()) {
        ReportFailure("unexpected print dialog");
        return false;
    }
    PrintScript s = prints_.front();
    prints_.pop_front();
    // The copy count is passed on even for a cancelled dialog. A PDF file is set only when the
    // answer is OK.
    r.Copies = s.copies;
    if (s.ok && !s.pdf.empty()) {
        r.PrintToFile = true;
        r.FileName = s.pdf;
    }
    return s.ok;
}

namespace {
std::string place(const QRect &r) {
    // Gives "x,y WxH", e.g. "10,20 100x30".
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}
} // namespace

std::vector<std::string> ControlsNotWhole(Form &f, const std::vector<std::string> &pastTheEdge) {
    std::vector<std::string> out;
    QWidget *inside = f.ClientWidget();
    // First checks that the client area is as large, in pixels, as the form's scale width and
    // height in twips.
    if (inside->width() != TwipsToPixels(f.ScaleWidth()) || inside->height() != TwipsToPixels(f.ScaleHeight()))
        out.push_back(f.Name() + ": inside " + place(inside->rect()) + " is not the window's " +
                      std::to_string(f.ScaleWidth()) + " x " + std::to_string(f.ScaleHeight()) + " twips");
    for (Control *c : f.Controls()) {
        QWidget *w = c->Widget();
        if (c->Kind() == ControlKind::Menu || !w || !c->EffectivelyVisible()) continue;
        if (w->width() <= 0 || w->height() <= 0) continue;
        // pastTheEdge is matched by name, so a listed name exempts every member of its array.
        if (std::find(pastTheEdge.begin(), pastTheEdge.end(), c->Name()) != pastTheEdge.end()) continue;
        const std::string name = c->Name() + (c->IsArrayMember() ? "(" + std::to_string(c->Index()) + ")" : "");
        QRect inWindow(w->mapTo(inside, QPoint(0, 0)), w->size());
        // A line's widget holds its end point's pixel too; a line drawn to
        // the edge ends on it.
        if (c->Kind() == ControlKind::Line) inWindow.adjust(0, 0, -1, -1);
        if (!inside->rect().contains(inWindow))
            out.push_back(name + " at " + place(inWindow) + " outside the window's " + place(inside->rect()));
        QWidget *holder = w->parentWidget();
        // The holder is checked only when it is not the client area itself, since the client area
        // was checked just above.
        if (holder && holder != inside && !holder->rect().contains(w->geometry()))
            out.push_back(name + " at " + place(w->geometry()) + " outside its holder's " + place(holder->rect()));
    }
    return out;
}

} // namespace zor::robot
