#include "platform/forms/control.h"

#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/lifetime.h"
#include "platform/forms/runtime_p.h"

#include <QApplication>
#include <QAbstractScrollArea>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>

namespace zor {

bool TabPageShown(const Control &tab, const Control &child);

// ---- handles ----------------------------------------------------------

namespace {
struct HandleEntry {
    void *obj;
    bool isForm;
};
// Every window and control while it lives.
std::map<long, HandleEntry> &handleTable() {
    static auto &t = LastingRegistry<std::map<long, HandleEntry>>([](const auto &table) {
        std::string windows;
        size_t controls = 0;
        for (const auto &[h, e] : table) {
            if (e.isForm)
                windows += (windows.empty() ? "" : ", ") + static_cast<Form *>(e.obj)->Name();
            else
                ++controls;
        }
        const std::string alive = Held(controls, "control(s) alive");
        if (windows.empty()) return alive;
        return "window(s) alive: " + windows + (alive.empty() ? "" : "; " + alive);
    });
    return t;
}
long nextHandle = 0x10000;
} // namespace

long NewHandle(void *obj, bool isForm) {
    long h = nextHandle;
    nextHandle += 4;
    handleTable()[h] = {obj, isForm};
    return h;
}

void DropHandle(long h) { handleTable().erase(h); }

Control *ControlFromHandle(long h) {
    auto it = handleTable().find(h);
    if (it == handleTable().end() || it->second.isForm) return nullptr;
    return static_cast<Control *>(it->second.obj);
}

Form *FormFromHandle(long h) {
    auto it = handleTable().find(h);
    if (it == handleTable().end() || !it->second.isForm) return nullptr;
    return static_cast<Form *>(it->second.obj);
}

bool IsWindowHandle(long h) { return handleTable().count(h) != 0; }

// ---- colours, fonts, keys ---------------------------------------------

QColor ToQColor(long c) {
    if (c & 0x80000000L) {
        QPalette p = QApplication::palette();
        switch (c & 0xFF) {
        case 0x05: return p.color(QPalette::Base);
        case 0x08: return p.color(QPalette::Text);
        case 0x0D: return p.color(QPalette::Highlight);
        case 0x0E: return p.color(QPalette::HighlightedText);
        case 0x11: return p.color(QPalette::Disabled, QPalette::Text);
        case 0x12: return p.color(QPalette::ButtonText);
        case 0x18: return p.color(QPalette::ToolTipBase);
        case 0x0F:
        default: return p.color(QPalette::Button);
        }
    }
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

std::string ColourName(long c) { return ss(ToQColor(c).name()); }

QFont ToQFont(const FontSpec &f) {
    QFont q = QApplication::font();
    // The designs' fonts map to installed fonts of the same measures where
    // there are such, so text fits the designed widths.
    std::string name = f.Name;
    if (name == "MS Sans Serif" || name == "Microsoft Sans Serif" || name == "Tahoma" || name == "Arial" ||
        name == "Verdana" || name == "System") {
        q.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
        q.setStyleHint(QFont::SansSerif);
    } else if (name == "Courier New" || name == "Courier" || name == "Terminal" || name == "Fixedsys" ||
               name == "Lucida Console") {
        q.setFamilies({QStringLiteral("Liberation Mono"), QStringLiteral("Courier New"), QStringLiteral("DejaVu Sans Mono")});
        q.setStyleHint(QFont::Monospace);
        q.setFixedPitch(true);
    } else if (name == "Times New Roman" || name == "Times") {
        q.setFamilies({QStringLiteral("Liberation Serif"), QStringLiteral("Times New Roman"), QStringLiteral("DejaVu Serif")});
        q.setStyleHint(QFont::Serif);
    } else {
        q.setFamily(qs(name));
    }
    // Points as the designs meant them, at 96 dots to the inch whatever the
    // display reports, so text keeps its size against the twips of the
    // controls (15 to a pixel).
    q.setPixelSize(std::max(1, int(std::lround((f.Size > 0 ? f.Size : 8.25) * 96.0 / 72.0))));
    q.setBold(f.Bold);
    q.setItalic(f.Italic);
    q.setUnderline(f.Underline);
    q.setStrikeOut(f.Strikethrough);
    return q;
}

namespace {
// Punctuation on a US keyboard: the key it is on and whether Shift is held.
struct PunctKey {
    char ch;
    int keyCode;
    bool shifted;
};
constexpr PunctKey punctKeys[] = {
    {'!', '1', true},   {'@', '2', true},   {'#', '3', true},  {'$', '4', true},  {'%', '5', true},
    {'^', '6', true},   {'&', '7', true},   {'*', '8', true},  {'(', '9', true},  {')', '0', true},
    {';', 186, false},  {':', 186, true},   {'=', 187, false}, {'+', 187, true},  {',', 188, false},
    {'<', 188, true},   {'-', 189, false},  {'_', 189, true},  {'.', 190, false}, {'>', 190, true},
    {'/', 191, false},  {'?', 191, true},   {'`', 192, false}, {'~', 192, true},  {'[', 219, false},
    {'{', 219, true},   {'\\', 220, false}, {'|', 220, true},  {']', 221, false}, {'}', 221, true},
    {'\'', 222, false}, {'"', 222, true},
};
const PunctKey *punctFor(int ch) {
    for (const PunctKey &p : punctKeys)
        if ((unsigned char)p.ch == ch) return &p;
    return nullptr;
}
} // namespace

CharKey KeyForChar(unsigned char ch) {
    if (ch >= 'a' && ch <= 'z') return {ch - 32, 0, Qt::Key_A + (ch - 'a')};
    if (ch >= 'A' && ch <= 'Z') return {ch, vbShiftMask, Qt::Key_A + (ch - 'A')};
    if (ch >= '0' && ch <= '9') return {ch, 0, Qt::Key_0 + (ch - '0')};
    if (ch == ' ') return {vbKeySpace, 0, Qt::Key_Space};
    if (const PunctKey *p = punctFor(ch))
        return {p->keyCode, p->shifted ? vbShiftMask : 0, int(ch)};
    // Letters beyond ASCII: Qt's key codes for Latin-1 are the characters.
    return {ch, 0, int(ch)};
}

int CharForKey(int keyCode, int shift) {
    bool shifted = (shift & vbShiftMask) != 0;
    if (keyCode >= 'A' && keyCode <= 'Z') return shifted ? keyCode : keyCode + 32;
    if (keyCode == vbKeySpace) return ' ';
    for (const PunctKey &p : punctKeys)
        if (p.keyCode == keyCode && p.shifted == shifted) return (unsigned char)p.ch;
    if (keyCode >= '0' && keyCode <= '9') return keyCode;
    return 0;
}

int KeyCodeFromQt(int k) {
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return vbKeyF1 + (k - Qt::Key_F1);
    // Punctuation keys carry their character; their key codes are the
    // keyboard's, not the navigation keys' that share the number.
    if (const PunctKey *p = punctFor(k)) return p->keyCode;
    switch (k) {
    case Qt::Key_Backspace: return vbKeyBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vbKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vbKeyReturn;
    case Qt::Key_Shift: return vbKeyShift;
    case Qt::Key_Control: return vbKeyControl;
    case Qt::Key_Alt: return vbKeyMenu;
    case Qt::Key_Escape: return vbKeyEscape;
    case Qt::Key_Space: return vbKeySpace;
    case Qt::Key_PageUp: return vbKeyPageUp;
    case Qt::Key_PageDown: return vbKeyPageDown;
    case Qt::Key_End: return vbKeyEnd;
    case Qt::Key_Home: return vbKeyHome;
    case Qt::Key_Left: return vbKeyLeft;
    case Qt::Key_Up: return vbKeyUp;
    case Qt::Key_Right: return vbKeyRight;
    case Qt::Key_Down: return vbKeyDown;
    case Qt::Key_Insert: return vbKeyInsert;
    case Qt::Key_Delete: return vbKeyDelete;
    case Qt::Key_Meta: return 91;
    default: return k & 0xFF;
    }
}

int QtKeyFromKeyCode(int c) {
    if (c >= 'A' && c <= 'Z') return Qt::Key_A + (c - 'A');
    if (c >= '0' && c <= '9') return Qt::Key_0 + (c - '0');
    if (c >= vbKeyF1 && c < vbKeyF1 + 24) return Qt::Key_F1 + (c - vbKeyF1);
    if (c >= 186 && c <= 222)
        if (int ch = CharForKey(c, 0)) return ch;
    switch (c) {
    case vbKeyBack: return Qt::Key_Backspace;
    case vbKeyTab: return Qt::Key_Tab;
    case vbKeyReturn: return Qt::Key_Return;
    case vbKeyShift: return Qt::Key_Shift;
    case vbKeyControl: return Qt::Key_Control;
    case vbKeyMenu: return Qt::Key_Alt;
    case vbKeyEscape: return Qt::Key_Escape;
    case vbKeySpace: return Qt::Key_Space;
    case vbKeyPageUp: return Qt::Key_PageUp;
    case vbKeyPageDown: return Qt::Key_PageDown;
    case vbKeyEnd: return Qt::Key_End;
    case vbKeyHome: return Qt::Key_Home;
    case vbKeyLeft: return Qt::Key_Left;
    case vbKeyUp: return Qt::Key_Up;
    case vbKeyRight: return Qt::Key_Right;
    case vbKeyDown: return Qt::Key_Down;
    case vbKeyInsert: return Qt::Key_Insert;
    case vbKeyDelete: return Qt::Key_Delete;
    default: return c;
    }
}

int ShiftFromQt(Qt::KeyboardModifiers m) {
    int s = 0;
    if (m & Qt::ShiftModifier) s |= vbShiftMask;
    if (m & Qt::ControlModifier) s |= vbCtrlMask;
    if (m & Qt::AltModifier) s |= vbAltMask;
    return s;
}

Qt::KeyboardModifiers ModifiersFromShift(int shift) {
    Qt::KeyboardModifiers m;
    if (shift & vbShiftMask) m |= Qt::ShiftModifier;
    if (shift & vbCtrlMask) m |= Qt::ControlModifier;
    if (shift & vbAltMask) m |= Qt::AltModifier;
    return m;
}

int ButtonFromQt(Qt::MouseButton b) {
    if (b == Qt::RightButton) return vbRightButton;
    if (b == Qt::MiddleButton) return vbMiddleButton;
    return vbLeftButton;
}

const char *KindName(ControlKind k) {
    switch (k) {
    case ControlKind::CommandButton: return "CommandButton";
    case ControlKind::Label: return "Label";
    case ControlKind::TextBox: return "TextBox";
    case ControlKind::ComboBox: return "ComboBox";
    case ControlKind::ListBox: return "ListBox";
    case ControlKind::CheckBox: return "CheckBox";
    case ControlKind::OptionButton: return "OptionButton";
    case ControlKind::Frame: return "Frame";
    case ControlKind::Image: return "Image";
    case ControlKind::PictureBox: return "PictureBox";
    case ControlKind::Line: return "Line";
    case ControlKind::Timer: return "Timer";
    case ControlKind::Menu: return "Menu";
    case ControlKind::ListView: return "ListView";
    case ControlKind::TabControl: return "TabControl";
    case ControlKind::DatePicker: return "DTPicker";
    case ControlKind::Resizer: return "ElasticResizer";
    case ControlKind::CommonDialog: return "CommonDialog";
    case ControlKind::FlexGrid: return "MSFlexGrid";
    case ControlKind::Other: return "Control";
    }
    return "Control";
}

// ---- input translation ------------------------------------------------

namespace {

bool takesFocus(ControlKind k) {
    switch (k) {
    case ControlKind::Label:
    case ControlKind::Frame:
    case ControlKind::Image:
    case ControlKind::Line:
    case ControlKind::Timer:
    case ControlKind::Menu:
    case ControlKind::Resizer:
    case ControlKind::CommonDialog: return false;
    default: return true;
    }
}

int buttonsFromQt(Qt::MouseButtons b) {
    int buttons = 0;
    if (b & Qt::LeftButton) buttons |= vbLeftButton;
    if (b & Qt::RightButton) buttons |= vbRightButton;
    if (b & Qt::MiddleButton) buttons |= vbMiddleButton;
    return buttons;
}

} // namespace

// Turns what the window system delivers to a control's widgets into the
// control's events, in the run time's order. One filter serves the control's
// widget and its inner widgets (a list's viewport, a combo's edit box).
class InputFilter : public QObject {
  public:
    InputFilter(Control &c, QObject *parent) : QObject(parent), c_(c) {}

    bool eventFilter(QObject *o, QEvent *e) override {
        switch (e->type()) {
        case QEvent::ShortcutOverride:
            // Keys go to the focused control first: the run time's own
            // handling (KeyPreview, access keys, menu shortcuts, default and
            // cancel buttons) decides, never a widget's mnemonic.
            if (!isKeyReceiver(o)) return false;
            e->accept();
            return true;
        case QEvent::KeyPress:
            if (!isKeyReceiver(o)) return false;
            return onKey(static_cast<QKeyEvent *>(e));
        case QEvent::KeyRelease: {
            auto *k = static_cast<QKeyEvent *>(e);
            if (k->isAutoRepeat() || !isKeyReceiver(o)) return false;
            c_.DeliverKeyUp(KeyCodeFromQt(k->key()), ShiftFromQt(k->modifiers()));
            return false;
        }
        case QEvent::MouseButtonPress: {
            auto *m = static_cast<QMouseEvent *>(e);
            if (seen(m)) return false;
            afterDouble_ = false;
            eatRelease_ = false;
            // The press gives the control the focus (when the window system
            // did not already, as it does for the active window, on this or
            // another of the control's widgets).
            const bool focused = pressFocused() == &c_;
            const bool refused = focused && pressRefused();
            pressFocused() = nullptr;
            if (refused || (!focused && takesFocus(c_.Kind()) && !c_.HasFocus() && c_.CanFocus() &&
                            !FormRuntime::Get().focusTo(&c_))) {
                // Validate of the control being left kept the focus: the
                // press does nothing here.
                eatRelease_ = true;
                return true;
            }
            const QPointF p = at(o, m);
            c_.DeliverMouseDown(ButtonFromQt(m->button()), ShiftFromQt(m->modifiers()), float(p.x()), float(p.y()));
            return false;
        }
        case QEvent::MouseButtonRelease: {
            auto *m = static_cast<QMouseEvent *>(e);
            if (seen(m)) return false;
            if (eatRelease_) {
                eatRelease_ = false;
                return true;
            }
            const QPointF p = at(o, m);
            const bool over = c_.Widget() && QRectF(c_.Widget()->rect()).contains(p / TwipsPerPixel);
            const bool afterDouble = afterDouble_;
            afterDouble_ = false;
            c_.DeliverMouseUp(ButtonFromQt(m->button()), ShiftFromQt(m->modifiers()), float(p.x()), float(p.y()),
                              over, afterDouble);
            return false;
        }
        case QEvent::MouseButtonDblClick: {
            auto *m = static_cast<QMouseEvent *>(e);
            if (seen(m)) return false;
            if (eatRelease_) return true;
            afterDouble_ = true;
            if (m->button() == Qt::LeftButton) c_.DeliverDblClick();
            return false;
        }
        case QEvent::MouseMove: {
            auto *m = static_cast<QMouseEvent *>(e);
            if (seen(m)) return false;
            const QPointF p = at(o, m);
            c_.DeliverMouseMove(buttonsFromQt(m->buttons()), ShiftFromQt(m->modifiers()), float(p.x()), float(p.y()));
            // A drag begun here takes the pointer from the control.
            return DraggedControl() == &c_;
        }
        case QEvent::FocusIn: {
            auto &rt = FormRuntime::Get();
            if (rt.changingFocus || c_.HasFocus()) return false;
            if (static_cast<QFocusEvent *>(e)->reason() == Qt::MouseFocusReason) {
                // A press moves the focus through the run time; refused, the
                // press does nothing. (A handler may send it on elsewhere.)
                if (takesFocus(c_.Kind()) && c_.CanFocus()) {
                    pressFocused() = &c_;
                    pressRefused() = !rt.focusTo(&c_);
                }
                return false;
            }
            // The window system moved the focus by itself (the focused
            // widget was hidden, the window became active): the run time's
            // focus stays where it is.
            Form *form = c_.Parent();
            Control *a = form ? form->ActiveControl() : nullptr;
            if (a && a->CanFocus() && a->Widget() && a->Widget()->isVisible()) {
                rt.changingFocus = true;
                a->Widget()->setFocus(Qt::OtherFocusReason);
                rt.changingFocus = false;
            }
            return false;
        }
        default: return false;
        }
    }

  private:
    // The control the window system's focus move for the press under way
    // went to, and whether Validate refused it: the press itself then moves
    // no focus.
    static Control *&pressFocused() {
        static Control *c = nullptr;
        return c;
    }
    static bool &pressRefused() {
        static bool refused = false;
        return refused;
    }
    // A mouse event reaches each widget it passes on its way up once: Qt
    // hands a press an inner widget leaves to its parent as a new event
    // with the same time.
    bool seen(QMouseEvent *m) {
        if (m->timestamp() == 0) return false;
        if (m->type() == lastType_ && m->timestamp() == lastTime_) return true;
        lastType_ = m->type();
        lastTime_ = m->timestamp();
        return false;
    }
    // Keys count where Qt delivers them first: the focused widget of the
    // window (a key an inner box leaves goes on to its parent widget).
    bool isKeyReceiver(QObject *o) const {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w) return false;
        QWidget *focus = w->window()->focusWidget();
        return focus ? focus == w : w == c_.Widget();
    }
    // The event's place in twips, relative to the control.
    QPointF at(QObject *o, QMouseEvent *m) const {
        auto *w = qobject_cast<QWidget *>(o);
        QPointF p = m->position();
        if (w && c_.Widget() && w != c_.Widget()) p = QPointF(w->mapTo(c_.Widget(), QPoint(0, 0))) + p;
        return p * TwipsPerPixel;
    }
    void stepOption(bool forward) {
        Form *f = c_.Parent();
        if (!f) return;
        std::vector<Control *> group;
        for (Control *c : f->Controls())
            if (c->Kind() == ControlKind::OptionButton && c->Container() == c_.Container() && c->CanFocus())
                group.push_back(c);
        auto at = std::find(group.begin(), group.end(), &c_);
        if (group.size() < 2 || at == group.end()) return;
        size_t i = static_cast<size_t>(at - group.begin());
        i = forward ? (i + 1) % group.size() : (i + group.size() - 1) % group.size();
        auto *next = static_cast<OptionButton *>(group[i]);
        if (FormRuntime::Get().focusTo(next, forward ? Qt::TabFocusReason : Qt::BacktabFocusReason))
            next->SetValue(true);
    }
    bool onKey(QKeyEvent *k) {
        int code = KeyCodeFromQt(k->key());
        int shift = ShiftFromQt(k->modifiers());
        Form *f = c_.Parent();
        if (code == vbKeyTab && !(shift & (vbCtrlMask | vbAltMask)) && !c_.KeepsTab()) {
            // Tab order is the run time's, so it is the same headless.
            if (!c_.DeliverKeyDown(code, shift)) return true;
            Control *n = f ? FormRuntime::Get().nextInTabOrder(*f, &c_, (shift & vbShiftMask) != 0) : nullptr;
            if (n) FormRuntime::Get().tabFrom(*f, &c_, (shift & vbShiftMask) != 0);
            else if (c_.Kind() == ControlKind::TextBox && qobject_cast<QPlainTextEdit *>(c_.Widget()))
                c_.InsertTypedChar('\t'); // no tab stop anywhere: the Tab stays in the text
            return true;
        }
        if (!c_.DeliverKeyDown(code, shift)) return true;
        if (c_.Kind() == ControlKind::OptionButton &&
            (code == vbKeyLeft || code == vbKeyRight || code == vbKeyUp || code == vbKeyDown)) {
            // The arrows move through the option buttons of the container,
            // wrapping round; the one reached takes the focus and is chosen.
            stepOption(code == vbKeyRight || code == vbKeyDown);
            return true;
        }
        if (c_.Kind() == ControlKind::TabControl) {
            // The tab control's own widget has no keys; the run time steps it.
            c_.ApplyKey(code, shift);
            return code == vbKeyLeft || code == vbKeyRight;
        }
        QString t = k->text();
        if (t.size() == 1) {
            int ch = t.at(0).unicode();
            if (ch == '\r' || ch == '\n') ch = 13;
            // Delete is a key, not a character.
            if (ch > 255 || ch == 127) return false;
            if (ch < 32 && ch != 8 && ch != 13 && ch != 27 && !(shift & vbCtrlMask)) return false;
            int orig = ch;
            if (!c_.DeliverKeyPress(ch)) return true;
            ch = c_.TypedCharFor(ch);
            if (ch == 13 && c_.Kind() == ControlKind::CommandButton) {
                c_.UserClick();
                return true;
            }
            if (ch != orig) {
                if (ch >= 32) c_.InsertTypedChar(char(ch));
                else if (ch == 8) c_.ApplyKey(vbKeyBack, 0);
                return true;
            }
            // Enter and Escape were handled as the window's keys when a
            // default or cancel button took them.
            return false;
        }
        return false;
    }

    Control &c_;
    QEvent::Type lastType_ = QEvent::None;
    quint64 lastTime_ = 0;
    bool afterDouble_ = false, eatRelease_ = false;
};

// ---- manual dragging ---------------------------------------------------

namespace {

// Follows the pointer while a control is dragged: every mouse event of the
// program's widgets is the drag's until the button is released.
class DragRun : public QObject {
  public:
    Control *source = nullptr;
    Control *over = nullptr;

    // The control under the pointer and the pointer's place on it (twips).
    // The window that got the event comes first: windows may lie over each
    // other, and the window system delivers the event to the one on top.
    static Control *under(const QPoint &global, float &x, float &y, QObject *receiver = nullptr) {
        QWidget *at = nullptr;
        if (auto *r = qobject_cast<QWidget *>(receiver)) {
            QWidget *top = r->window();
            const QPoint p = top->mapFromGlobal(global);
            if (top->rect().contains(p)) at = top->childAt(p) ? top->childAt(p) : top;
        }
        if (!at) at = QApplication::widgetAt(global);
        for (QWidget *w = at; w; w = w->parentWidget()) {
            bool ok = false;
            const long h = w->property("zorHandle").toLongLong(&ok);
            Control *c = ok ? ControlFromHandle(h) : nullptr;
            if (!c || !c->Widget()) continue;
            const QPoint p = c->Widget()->mapFromGlobal(global);
            x = float(p.x() * TwipsPerPixel);
            y = float(p.y() * TwipsPerPixel);
            return c;
        }
        return nullptr;
    }

    void passOver(const QPoint &global, QObject *receiver) {
        float x = 0, y = 0;
        Control *c = under(global, x, y, receiver);
        if (c != over) {
            if (over) {
                float ox = 0, oy = 0;
                if (over->Widget()) {
                    const QPoint p = over->Widget()->mapFromGlobal(global);
                    ox = float(p.x() * TwipsPerPixel);
                    oy = float(p.y() * TwipsPerPixel);
                }
                Control *left = over;
                over = nullptr;
                if (source) left->DragOver(*source, ox, oy, vbLeave);
            }
            over = c;
            if (c && source) c->DragOver(*source, x, y, vbEnter);
        } else if (c && source) {
            c->DragOver(*source, x, y, vbOver);
        }
    }

    bool eventFilter(QObject *o, QEvent *e) override {
        if (!source || !o->isWidgetType()) return false;
        switch (e->type()) {
        case QEvent::MouseMove:
            passOver(static_cast<QMouseEvent *>(e)->globalPosition().toPoint(), o);
            return true;
        case QEvent::MouseButtonRelease: {
            float x = 0, y = 0;
            Control *c = under(static_cast<QMouseEvent *>(e)->globalPosition().toPoint(), x, y, o);
            EndDrag(true, c, x, y);
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: return true;
        default: return false;
        }
    }
};

DragRun &dragRun() {
    static DragRun *run = [] {
        auto *r = new DragRun;
        if (qApp) qApp->installEventFilter(r);
        return r;
    }();
    return *run;
}

} // namespace

Control *DraggedControl() { return dragRun().source; }

void EndDrag(bool drop, Control *target, float x, float y) {
    DragRun &run = dragRun();
    Control *source = run.source;
    if (!source) return;
    run.source = nullptr;
    run.over = nullptr;
    if (qApp) QApplication::restoreOverrideCursor();
    if (drop && target) target->DragDrop(*source, x, y);
}

void Control::Drag(int action) {
    DragRun &run = dragRun();
    if (action == vbBeginDrag) {
        if (run.source) return;
        run.source = this;
        run.over = nullptr;
        if (qApp) {
            if (dragIcon_ && !dragIcon_->isNull())
                QApplication::setOverrideCursor(QCursor(QPixmap::fromImage(*dragIcon_)));
            else
                QApplication::setOverrideCursor(QCursor(Qt::DragMoveCursor));
        }
    } else if (action == vbEndDrag) {
        if (run.source != this) return;
        float x = 0, y = 0;
        Control *c = DragRun::under(QCursor::pos(), x, y);
        EndDrag(true, c, x, y);
    } else if (run.source == this) {
        EndDrag(false);
    }
}

const QImage &Control::DragIcon() const {
    static const QImage none;
    return dragIcon_ ? *dragIcon_ : none;
}

void Control::SetDragIcon(const QImage &icon) { dragIcon_ = std::make_unique<QImage>(icon); }

void WatchWidget(Control &c, QWidget *w) {
    if (!w) return;
    auto *f = new InputFilter(c, w);
    w->installEventFilter(f);
    if (auto *cb = qobject_cast<QComboBox *>(w)) {
        if (cb->lineEdit()) cb->lineEdit()->installEventFilter(f);
    }
    if (auto *sa = qobject_cast<QAbstractScrollArea *>(w)) sa->viewport()->installEventFilter(f);
    // A press on the control is the control's, never also its container's.
    w->setAttribute(Qt::WA_NoMousePropagation);
}

// ---- Control ------------------------------------------------------------

Control::Control(ControlHost &host, std::string name, int index)
    : host_(&host), form_(host.HostForm()), container_(host.HostControl()), name_(std::move(name)), index_(index) {
    hwnd_ = NewHandle(this, false);
    if (form_) form_->addControl(this);
}

Control::~Control() {
    if (DraggedControl() == this) EndDrag(false);
    if (dragRun().over == this) dragRun().over = nullptr;
    if (form_) {
        if (form_->activeControl_ == this) form_->activeControl_ = nullptr;
        form_->removeControl(this);
    }
    DropHandle(hwnd_);
    // The widget belongs to its parent widget; delete it now so it never
    // outlives the object it reports to.
    if (widget_) {
        QWidget *w = widget_;
        widget_ = nullptr;
        delete w;
    }
}

void Control::AttachWidget(QWidget *w) {
    widget_ = w;
    if (w) {
        // A container destroyed first takes this widget with it.
        QObject::connect(w, &QObject::destroyed, [this, w] {
            if (widget_ == w) widget_ = nullptr;
        });
        w->setObjectName(qs(index_ >= 0 ? name_ + "(" + std::to_string(index_) + ")" : name_));
        // The control a dragged control is dropped on is found from its widget.
        w->setProperty("zorHandle", QVariant::fromValue(qlonglong(hwnd_)));
        WatchWidget(*this, w);
        // A press on a control is the control's, never also the window's.
        w->setAttribute(Qt::WA_NoMousePropagation);
        if (!takesFocus(Kind())) w->setFocusPolicy(Qt::NoFocus);
        ApplyGeometry();
        ApplyLook();
        w->setEnabled(enabled_);
        w->setVisible(visible_);
    }
    host_->ChildAdded(*this);
}

void Control::ApplyGeometry() {
    if (!widget_) return;
    widget_->setGeometry(TwipsToPixels(left_), TwipsToPixels(top_), std::max(0, TwipsToPixels(width_)),
                         std::max(0, TwipsToPixels(height_)));
    host_->ChildChanged(*this);
}

void Control::ApplyLook() {
    if (!widget_) return;
    widget_->setFont(ToQFont(font_));
    widget_->setToolTip(qs(toolTip_));
}

Control::Quiet::Quiet(Control &c) : c(c), old(c.quiet_) { c.quiet_ = true; }
Control::Quiet::~Quiet() { c.quiet_ = old; }

void Control::SetEnabled(bool on) {
    enabled_ = on;
    if (widget_) widget_->setEnabled(on);
    if (!on && form_ && form_->activeControl_ == this) {
        Control *n = FormRuntime::Get().nextInTabOrder(*form_, this, false);
        if (n && n != this) FormRuntime::Get().focusTo(n);
    }
}

void Control::SetVisible(bool on) {
    visible_ = on;
    if (widget_) widget_->setVisible(on);
    host_->ChildChanged(*this);
}

void Control::SetTabStop(bool on) { tabStop_ = on; }

void Control::SetTabIndex(int i) {
    if (!form_) {
        tabIndex_ = i;
        return;
    }
    // Keep tab indexes unique: the others move to make room, as the run
    // time does.
    std::vector<Control *> order;
    for (Control *c : form_->controls_)
        if (c != this && c->Kind() != ControlKind::Menu) order.push_back(c);
    std::stable_sort(order.begin(), order.end(),
                     [](Control *a, Control *b) { return a->tabIndex_ < b->tabIndex_; });
    if (i < 0) i = 0;
    if (i > int(order.size())) i = int(order.size());
    order.insert(order.begin() + i, this);
    for (size_t k = 0; k < order.size(); ++k) order[k]->tabIndex_ = int(k);
}

void Control::SetToolTipText(const std::string &t) {
    toolTip_ = t;
    if (widget_) widget_->setToolTip(qs(t));
}

void Control::SetForeColor(long c) {
    foreColor_ = c;
    if (widget_) ApplyForeColor(c);
}

void Control::ApplyForeColor(long c) {
    QPalette p = widget_->palette();
    QColor q = ToQColor(c);
    p.setColor(QPalette::WindowText, q);
    p.setColor(QPalette::Text, q);
    p.setColor(QPalette::ButtonText, q);
    widget_->setPalette(p);
}

void Control::SetBackColor(long c) {
    backColor_ = c;
    if (!widget_) return;
    QPalette p = widget_->palette();
    QColor q = ToQColor(c);
    p.setColor(QPalette::Window, q);
    p.setColor(QPalette::Base, q);
    p.setColor(QPalette::Button, q);
    widget_->setPalette(p);
    widget_->setAutoFillBackground(true);
}

void Control::SetFont(const FontSpec &f) {
    font_ = f;
    ApplyLook();
}
void Control::SetFontName(const std::string &n) {
    font_.Name = n;
    ApplyLook();
}
void Control::SetFontSize(double s) {
    font_.Size = s;
    ApplyLook();
}
void Control::SetFontBold(bool b) {
    font_.Bold = b;
    ApplyLook();
}
void Control::SetFontItalic(bool b) {
    font_.Italic = b;
    ApplyLook();
}
void Control::SetFontUnderline(bool b) {
    font_.Underline = b;
    ApplyLook();
}

int Control::Left() const {
    // A control on a tab page that is not shown sits far to the left.
    if (container_ && container_->Kind() == ControlKind::TabControl) {
        if (!TabPageShown(*container_, *this)) return left_ - 75000;
    }
    return left_;
}

void Control::Move(int left, int top, int width, int height) {
    // A position read from a control of a page not shown lies 75000 to the
    // left; placed on such a page, it stands where that control stands.
    if (left < -37500 && container_ && container_->Kind() == ControlKind::TabControl &&
        !TabPageShown(*container_, *this))
        left += 75000;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    ApplyGeometry();
}

void Control::SetMousePointer(int p) {
    mousePointer_ = p;
    if (!widget_) return;
    if (p == vbHourglass) widget_->setCursor(Qt::WaitCursor);
    else if (p == vbIbeam) widget_->setCursor(Qt::IBeamCursor);
    else widget_->unsetCursor();
}

bool Control::HasFocus() const { return form_ && form_->activeControl_ == this; }

bool Control::EffectivelyEnabled() const {
    for (const Control *c = this; c; c = c->container_)
        if (!c->enabled_) return false;
    return !form_ || form_->Enabled();
}

bool Control::EffectivelyVisible() const {
    for (const Control *c = this; c; c = c->container_) {
        if (!c->visible_) return false;
        if (c->container_ && c->container_->Kind() == ControlKind::TabControl) {
                if (!TabPageShown(*c->container_, *c)) return false;
        }
    }
    return true;
}

bool FocusableOnPageNotShown(const Control &c) {
    if (!takesFocus(c.Kind()) || !c.EffectivelyEnabled() || c.CanFocus()) return false;
    bool offPage = false;
    for (const Control *k = &c; k; k = k->Container()) {
        if (!k->Visible()) return false;
        const Control *host = k->Container();
        if (host && host->Kind() == ControlKind::TabControl && !TabPageShown(*host, *k)) offPage = true;
    }
    return offPage;
}

bool Control::CanFocus() const { return takesFocus(Kind()) && EffectivelyEnabled() && EffectivelyVisible(); }

void Control::SetFocus() {
    if (!CanFocus()) return;
    FormRuntime::Get().focusTo(this);
}

void Control::Refresh() {
    if (widget_) widget_->update();
}

void Control::ZOrder(int position) {
    if (!widget_) return;
    if (position == 0) widget_->raise();
    else widget_->lower();
}

bool Control::DeliverKeyDown(int &keyCode, int shift) {
    if (form_ && !form_->PreviewKeyDown(keyCode, shift)) return false;
    if (keyCode == 0) return false;
    KeyDown(keyCode, shift);
    return keyCode != 0;
}

bool Control::DeliverKeyPress(int &keyAscii) {
    if (form_ && !form_->PreviewKeyPress(keyAscii)) return false;
    if (keyAscii == 0) return false;
    KeyPress(keyAscii);
    return keyAscii != 0;
}

void Control::DeliverKeyUp(int keyCode, int shift) {
    int k = keyCode;
    KeyUp(k, shift);
}

bool Control::ClickOnRelease() const {
    switch (Kind()) {
    case ControlKind::Label:
    case ControlKind::Frame:
    case ControlKind::Image:
    case ControlKind::PictureBox:
    case ControlKind::TextBox: return true;
    default: return false;
    }
}

void Control::DeliverMouseDown(int button, int shift, float x, float y) { MouseDown(button, shift, x, y); }

void Control::DeliverMouseUp(int button, int shift, float x, float y, bool over, bool afterDouble) {
    MouseUp(button, shift, x, y);
    if (button == vbLeftButton && over && !afterDouble && ClickOnRelease()) Click();
}

void Control::DeliverMouseMove(int button, int shift, float x, float y) { MouseMove(button, shift, x, y); }

void Control::DeliverDblClick() {
    if (ClickOnRelease()) DblClick();
}

void Control::UserClick() {
    if (takesFocus(Kind()) && CanFocus() && !HasFocus()) FormRuntime::Get().focusTo(this, Qt::ShortcutFocusReason);
    Click();
}

void Control::InsertTypedChar(char) {}
void Control::ApplyKey(int, int) {}

} // namespace zor
