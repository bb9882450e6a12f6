#include "platform/forms/form.h"

#include <climits>

#include "platform/forms/environment.h"
#include "platform/controls/tabcontrol.h"
#include "platform/forms/hooks.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/lifetime.h"
#include "platform/forms/menu.h"
#include "platform/forms/resizer.h"
#include "platform/forms/textmeasure.h"
#include "platform/forms/runtime_p.h"

#include <QApplication>
#include <climits>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace zor {

namespace {

// A window's designed Width and Height are the inside of its frame, where
// its controls sit: the title bar, the border and the menu bar come on top,
// as the window manager draws them. A control placed inside the designed
// size is so shown whole whatever frame the desktop draws, and headless the
// same. Left and Top place the outer corner of the frame.

bool offscreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

class TopWidget : public QWidget {
  public:
    TopWidget() : QWidget(nullptr, Qt::Window) {}
    std::function<void()> onResize, onStateChange, onActivate;
    std::function<bool()> onClose;

  protected:
    void closeEvent(QCloseEvent *e) override {
        if (closing_) {
            e->accept();
            return;
        }
        e->ignore();
        // Closing a window is the user's act, as a press is.
        ++FormRuntime::Get().inputSerial;
        if (onClose) onClose();
    }
    void resizeEvent(QResizeEvent *e) override {
        QWidget::resizeEvent(e);
        if (onResize) onResize();
    }
    void changeEvent(QEvent *e) override {
        QWidget::changeEvent(e);
        if (e->type() == QEvent::WindowStateChange && onStateChange) onStateChange();
        if (e->type() == QEvent::ActivationChange && isActiveWindow() && onActivate) onActivate();
    }

  public:
    bool closing_ = false;
};

// Mouse presses on the window's own surface (not on a control).
class SurfaceFilter : public QObject {
  public:
    SurfaceFilter(std::function<void(int, int, float, float)> down, QObject *parent)
        : QObject(parent), down_(std::move(down)) {}
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::MouseButtonPress) {
            auto *m = static_cast<QMouseEvent *>(e);
            down_(ButtonFromQt(m->button()), ShiftFromQt(m->modifiers()),
                  float(m->position().x() * TwipsPerPixel), float(m->position().y() * TwipsPerPixel));
        }
        return false;
    }

  private:
    std::function<void(int, int, float, float)> down_;
};

} // namespace

// ---- run time ------------------------------------------------------------

FormRuntime &FormRuntime::Get() {
    static auto &rt = LastingRegistry<FormRuntime>([](const FormRuntime &r) {
        std::string names;
        for (const Form *f : r.loaded)
            names += (names.empty() ? "" : ", ") + f->Name();
        return names.empty() ? names : "loaded window(s): " + names;
    });
    return rt;
}

bool FormRuntime::reachable(const Form *f) const {
    if (modalStack.empty()) return true;
    // A window is reachable when it is the topmost modal window or was
    // shown after it (a modeless window opened from the modal one).
    Form *top = modalStack.back();
    if (f == top) return true;
    auto itTop = std::find(loaded.begin(), loaded.end(), top);
    auto itF = std::find(loaded.begin(), loaded.end(), f);
    return itF != loaded.end() && itTop != loaded.end() && itF > itTop;
}

void FormRuntime::activate(Form *f) {
    if (active == f || ProgramEnding()) return;
    Form *old = active;
    active = f;
    if (f) {
        history.erase(std::remove(history.begin(), history.end(), f), history.end());
        history.push_back(f);
    }
    if (old && old->IsLoaded()) old->Form_Deactivate();
    if (active != f) return; // a handler activated another window
    if (f) {
        f->raiseActivate();
        if (active == f && f->IsLoaded() && f->IsShown()) {
            // The control that had the focus (or was given it while the
            // window loaded) takes it again.
            Control *c = f->ActiveControl();
            if (c && c->CanFocus()) focusTo(c);
            else focusFirst(*f);
        }
    }
}

void FormRuntime::formUnloaded(Form *f) {
    loaded.erase(std::remove(loaded.begin(), loaded.end(), f), loaded.end());
    modalStack.erase(std::remove(modalStack.begin(), modalStack.end(), f), modalStack.end());
    history.erase(std::remove(history.begin(), history.end(), f), history.end());
    if (active == f) active = nullptr;
}

void FormRuntime::closed(Form *f, bool wasModal) {
    if (active == f) active = nullptr;
    // A modal window's Show activates its opener when it returns.
    if (wasModal || active || ProgramEnding()) return;
    // A modeless window that goes away hands the activation to the window
    // that was active before it.
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        Form *g = *it;
        if (g != f && g->IsLoaded() && g->IsShown() && reachable(g)) {
            activate(g);
            return;
        }
    }
}

Control *FormRuntime::nextInTabOrder(Form &f, Control *from, bool backward) {
    std::vector<Control *> order;
    for (Control *c : f.Controls())
        if (c->Kind() != ControlKind::Menu && c->TabStop() && c->CanFocus()) order.push_back(c);
    if (order.empty()) return nullptr;
    std::stable_sort(order.begin(), order.end(), [](Control *a, Control *b) { return a->TabIndex() < b->TabIndex(); });
    if (!from) return backward ? order.back() : order.front();
    int fromIdx = from->TabIndex();
    if (backward) {
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            if ((*it)->TabIndex() < fromIdx) return *it;
        return order.back();
    }
    for (Control *c : order)
        if (c->TabIndex() > fromIdx) return c;
    return order.front();
}

void FormRuntime::tabFrom(Form &f, Control *from, bool backward) {
    // The next control in tab order, those of pages not shown included.
    std::vector<Control *> order;
    for (Control *c : f.Controls())
        if (c->Kind() != ControlKind::Menu && c->TabStop() && (c->CanFocus() || FocusableOnPageNotShown(*c)))
            order.push_back(c);
    if (order.empty()) return;
    std::stable_sort(order.begin(), order.end(), [](Control *a, Control *b) { return a->TabIndex() < b->TabIndex(); });
    Control *n = nullptr;
    const int fromIdx = from ? from->TabIndex() : (backward ? INT_MAX : INT_MIN);
    if (backward) {
        for (auto it = order.rbegin(); it != order.rend() && !n; ++it)
            if ((*it)->TabIndex() < fromIdx) n = *it;
        if (!n) n = order.back();
    } else {
        for (auto it = order.begin(); it != order.end() && !n; ++it)
            if ((*it)->TabIndex() > fromIdx) n = *it;
        if (!n) n = order.front();
    }
    const Qt::FocusReason reason = backward ? Qt::BacktabFocusReason : Qt::TabFocusReason;
    if (n->CanFocus()) {
        focusTo(n, reason);
        return;
    }
    Control *old = f.activeControl_;
    if (old && n->CausesValidation) {
        bool cancel = false;
        old->Validate(cancel);
        if (cancel) return;
    }
    f.activeControl_ = n;
    if (old) old->LostFocus();
    if (f.activeControl_ != n) return; // LostFocus moved the focus itself
    if (n->CanFocus()) {
        // LostFocus turned the page to it.
        if (n->Widget()) {
            changingFocus = true;
            n->Widget()->setFocus(reason);
            changingFocus = false;
        }
        n->GotFocus();
        return;
    }
    // Its page is still not shown: on to the next control that can take the
    // focus, without a second LostFocus of the control that was left.
    Control *next = nextInTabOrder(f, n, backward);
    f.activeControl_ = nullptr;
    if (next) focusTo(next, reason);
}

void FormRuntime::focusFirst(Form &f) {
    Control *c = nextInTabOrder(f, nullptr, false);
    if (c) focusTo(c);
}

bool FormRuntime::focusTo(Control *c, Qt::FocusReason reason) {
    if (!c) return false;
    Form *f = c->Parent();
    if (!f) return false;
    Control *old = f->activeControl_;
    if (old == c) {
        if (c->Widget() && f->IsShown()) {
            changingFocus = true;
            c->Widget()->setFocus(reason);
            changingFocus = false;
        }
        return true;
    }
    if (old && c->CausesValidation) {
        bool cancel = false;
        old->Validate(cancel);
        if (cancel) {
            // The focus stays: a click or key of the window system that
            // moved it to the other widget is undone.
            if (f->activeControl_ == old && old->Widget() && f->IsShown()) {
                changingFocus = true;
                old->Widget()->setFocus(Qt::OtherFocusReason);
                changingFocus = false;
            }
            return false;
        }
    }
    f->activeControl_ = c;
    if (old) old->LostFocus();
    if (f->activeControl_ != c) return true; // LostFocus moved the focus itself
    if (c->Widget()) {
        changingFocus = true;
        c->Widget()->setFocus(reason);
        changingFocus = false;
    }
    c->GotFocus();
    return true;
}

std::vector<Form *> Forms() { return FormRuntime::Get().loaded; }
Form *ActiveForm() { return FormRuntime::Get().active; }

UiHooks &Hooks() {
    static UiHooks h;
    return h;
}

// ---- Form ---------------------------------------------------------------

Form::Form(std::string name) : name_(std::move(name)) {
    hwnd_ = NewHandle(this, true);
    auto *tw = new TopWidget;
    top_widget_ = tw;
    tw->setObjectName(qs(name_));
    client_ = new QWidget(tw);
    client_->setObjectName(QStringLiteral("client"));
    tw->onClose = [this] { return CloseBox(); };
    client_->installEventFilter(new SurfaceFilter(
        [this](int b, int s, float x, float y) {
            Form_MouseDown(b, s, x, y);
            if (b == vbLeftButton) Form_Click();
        },
        client_));
    tw->onResize = [this] {
        if (!shown_) return;
        QSize s = top_widget_->size();
        int mb = menuHeight();
        if (windowState_ == vbNormal && !top_widget_->isMaximized()) {
            width_ = PixelsToTwips(s.width());
            height_ = PixelsToTwips(s.height() - mb);
        } else {
            maxW_ = PixelsToTwips(s.width());
            maxH_ = PixelsToTwips(s.height() - mb);
        }
        if (menubar_) menubar_->setGeometry(0, 0, s.width(), mb);
        client_->setGeometry(0, mb, s.width(), s.height() - mb);
        if (client_->size() != lastClient_) raiseResize();
    };
    tw->onStateChange = [this] {
        Qt::WindowStates st = top_widget_->windowState();
        int ns = (st & Qt::WindowMinimized) ? vbMinimized : (st & Qt::WindowMaximized) ? vbMaximized : vbNormal;
        // A window manager may report the state left once more before it
        // answers a maximise or restore (openbox does): for a while after
        // the asking, that passing state is not taken, nor the size that
        // comes with it. Being minimised is always taken.
        if (ns == leftState_ && ns != vbMinimized &&
            std::chrono::steady_clock::now() - askedAt_ < std::chrono::seconds(2))
            return;
        if (ns != windowState_) {
            const int was = windowState_;
            windowState_ = ns;
            // Minimised and restored again the window keeps its size: Resize
            // comes from the change of state.
            if ((ns == vbMinimized || was == vbMinimized) && shown_) raiseResize();
            // A modal window out of sight leaves the windows it blocks
            // looking frozen: it comes back in front of them.
            if (windowState_ == vbMinimized && modal_ && shown_ && loaded_) {
                SetWindowState(vbNormal);
                ZOrder(0);
                SetFocus();
            }
        }
    };
    tw->onActivate = [this] {
        // On screen the user can switch between windows; headless the run
        // time alone decides which window is active.
        if (offscreen() || !loaded_ || !shown_) return;
        auto &rt = FormRuntime::Get();
        if (rt.reachable(this)) rt.activate(this);
    };
    applyGeometry();
}

Form::~Form() {
    auto &rt = FormRuntime::Get();
    for (QEventLoop *l : loops_) l->exit();
    rt.formUnloaded(this);
    // Controls are members destroyed after this body; they must not report
    // back to a form being destroyed.
    for (Control *c : controls_) c->form_ = nullptr;
    controls_.clear();
    DropHandle(hwnd_);
    if (auto *tw = static_cast<TopWidget *>(top_widget_)) {
        tw->onClose = nullptr;
        tw->onResize = nullptr;
        tw->onStateChange = nullptr;
        tw->onActivate = nullptr;
        tw->closing_ = true;
        delete top_widget_;
        top_widget_ = nullptr;
    }
}

void Form::addControl(Control *c) {
    // Tab indexes count the controls that are not menu items (the ones
    // before this one are fully built, so their kind is known).
    int n = 0;
    for (Control *o : controls_)
        if (o->Kind() != ControlKind::Menu) n = std::max(n, o->tabIndex_ + 1);
    controls_.push_back(c);
    c->tabIndex_ = n;
}

void Form::removeControl(Control *c) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
    if (activeControl_ == c) activeControl_ = nullptr;
}

Control *Form::FindControl(const std::string &name, int index) const {
    for (Control *c : controls_) {
        if (c->Name() != name) continue;
        if (index < 0 && !c->IsArrayMember()) return c;
        if (c->Index() == index) return c;
    }
    return nullptr;
}

void Form::SetCaption(const std::string &c) {
    caption_ = c;
    top_widget_->setWindowTitle(qs(c));
}

QWidget *Form::menuBar() {
    if (!menubar_) {
        auto *mb = new QMenuBar(top_widget_);
        mb->setNativeMenuBar(false);
        menubar_ = mb;
        applyGeometry();
    }
    return menubar_;
}

int Form::menuHeight() const { return menubar_ ? menubar_->sizeHint().height() : 0; }

int Form::ScaleWidth() const { return std::max(0, Width()); }

int Form::ScaleHeight() const { return std::max(0, Height()); }

void Form::applyGeometry() {
    int mb = menuHeight();
    int w = std::max(1, TwipsToPixels(width_));
    int h = std::max(1, TwipsToPixels(height_)) + mb;
    if (windowState_ == vbNormal) {
        if (fixedSize_) top_widget_->setFixedSize(w, h);
        top_widget_->resize(w, h);
        top_widget_->move(TwipsToPixels(left_), TwipsToPixels(top_));
    }
    if (menubar_) menubar_->setGeometry(0, 0, top_widget_->width(), mb);
    client_->setGeometry(0, mb, top_widget_->width(), top_widget_->height() - mb);
}

void Form::Move(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    applyGeometry();
}

void Form::SetWindowState(int s) {
    if (s < 0 || s > 2) return;
    int old = windowState_;
    windowState_ = s;
    if (shown_) {
        if (s == vbMinimized) top_widget_->showMinimized();
        else if (s == vbMaximized) {
            maximize();
        } else top_widget_->showNormal();
        if (old != s) leaving(old);
        if (s == vbNormal) applyGeometry();
    } else {
        Qt::WindowStates st = s == vbMinimized ? Qt::WindowMinimized : s == vbMaximized ? Qt::WindowMaximized
                                                                                         : Qt::WindowNoState;
        top_widget_->setWindowState(st);
    }
    if (old != s && loaded_) raiseResize();
}

void Form::SetEnabled(bool on) {
    enabled_ = on;
    top_widget_->setEnabled(on);
}

bool Form::Visible() const { return shown_; }

void Form::SetBackColor(long c) {
    backColor_ = c;
    QPalette p = client_->palette();
    p.setColor(QPalette::Window, ToQColor(c));
    client_->setPalette(p);
    client_->setAutoFillBackground(true);
}

void Form::SetFont(const FontSpec &f) { font_ = f; }

void Form::SetMousePointer(int p) {
    mousePointer_ = p;
    if (p == vbHourglass) top_widget_->setCursor(Qt::WaitCursor);
    else top_widget_->unsetCursor();
}

int Form::TextWidth(const std::string &text) const {
    return TextWidthInFont(font_, text);
}

int TextWidthInFont(const FontSpec &font, const std::string &text) {
    QFontMetricsF fm(ToQFont(font));
    return int(std::lround(fm.horizontalAdvance(qs(text)) * TwipsPerPixel));
}

int Form::TextHeight(const std::string &text) const {
    QFontMetricsF fm(ToQFont(font_));
    int lines = 1 + int(std::count(text.begin(), text.end(), '\n'));
    return int(std::lround(fm.height() * TwipsPerPixel)) * lines;
}

void Form::raiseActivate() { Form_Activate(); }

void Form::raiseResize() {
    ++resizeCount_;
    lastClient_ = client_->size();
    for (Control *c : controls_)
        if (c->Kind() == ControlKind::Resizer) static_cast<ElasticResizer *>(c)->Apply();
    Form_Resize();
}

void Form::Load() {
    if (loaded_ || loading_) return;
    if (!initialized_) {
        initialized_ = true;
        Form_Initialize();
    }
    loading_ = true;
    loaded_ = true;
    FormRuntime::Get().loaded.push_back(this);
    for (Control *c : std::vector<Control *>(controls_)) c->WindowLoading();
    Form_Load();
    loading_ = false;
}

void Form::maximize() {
    top_widget_->setMinimumSize(0, 0);
    top_widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The size is known now, before the window system reports it, so
    // Resize handlers see it at once.
    QScreen *s = QGuiApplication::primaryScreen();
    QRect r = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    // The frame the window manager drew so far (none headless or before
    // the first showing) comes off the screen's room.
    QRect outer = top_widget_->frameGeometry(), inside = top_widget_->geometry();
    int mb = menuHeight();
    QSize inner(r.width() - (outer.width() - inside.width()), r.height() - (outer.height() - inside.height()) - mb);
    maxW_ = PixelsToTwips(inner.width());
    maxH_ = PixelsToTwips(inner.height());
    if (!top_widget_->isMaximized()) leaving(vbNormal);
    top_widget_->showMaximized();
    if (menubar_) menubar_->setGeometry(0, 0, inner.width(), mb);
    client_->setGeometry(0, mb, inner.width(), inner.height());
}

void Form::leaving(int state) {
    leftState_ = state;
    askedAt_ = std::chrono::steady_clock::now();
}

void Form::applyFrameStyle() {
    // A fixed dialog is a dialog of the program, never in the task bar, as
    // the run time makes one.
    Qt::WindowFlags type = ShowInTaskbar && BorderStyle != vbFixedDialog ? Qt::Window : Qt::Dialog;
    Qt::WindowFlags fl = type | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
    if (BorderStyle == vbBSNone) fl = type | Qt::FramelessWindowHint;
    else {
        if (ControlBox) fl |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        bool buttons = ControlBox && (BorderStyle == vbSizable || BorderStyle == vbFixedSingle);
        if (buttons && MinButton) fl |= Qt::WindowMinimizeButtonHint;
        if (buttons && MaxButton) fl |= Qt::WindowMaximizeButtonHint;
    }
    if (top_widget_->windowFlags() != fl) top_widget_->setWindowFlags(fl);
    fixedSize_ = BorderStyle != vbSizable;
}

void Form::placeAtShow() {
    if (placed_) return;
    placed_ = true;
    if (StartUpPosition == StartUpCenterScreen || StartUpPosition == StartUpCenterOwner ||
        StartUpPosition == StartUpWindowsDefault) {
        QScreen *s = QGuiApplication::primaryScreen();
        QRect r = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
        int sw = PixelsToTwips(r.width()), sh = PixelsToTwips(r.height());
        left_ = std::max(0, (sw - width_) / 2) + PixelsToTwips(r.x());
        top_ = std::max(0, (sh - height_) / 2) + PixelsToTwips(r.y());
        applyGeometry();
    }
}

void Form::Show(int modal) {
    if (ProgramEnding()) return;
    Load();
    if (!loaded_) return; // closed during its own Load
    auto &rt = FormRuntime::Get();
    if (!shown_) applyFrameStyle();
    placeAtShow();
    bool wasShown = shown_;
    int resizesBefore = resizeCount_;
    shown_ = true;
    if (modal == vbModal) {
        Form *opener = rt.active;
        modal_ = true;
        rt.modalStack.push_back(this);
        top_widget_->setWindowModality(Qt::ApplicationModal);
        if (windowState_ == vbMaximized) maximize();
        else if (windowState_ == vbMinimized) top_widget_->showMinimized();
        else top_widget_->show();
        applyGeometry();
        if (!wasShown && resizeCount_ == resizesBefore) raiseResize();
        rt.activate(this);
        if (shown_ && loaded_ && Hooks().modalShown) Hooks().modalShown(*this);
        if (shown_ && loaded_) {
            QEventLoop loop;
            loops_.push_back(&loop);
            ++loopDepth_;
            loop.exec(QEventLoop::DialogExec);
            --loopDepth_;
            loops_.erase(std::remove(loops_.begin(), loops_.end(), &loop), loops_.end());
        }
        modal_ = false;
        rt.modalStack.erase(std::remove(rt.modalStack.begin(), rt.modalStack.end(), this), rt.modalStack.end());
        top_widget_->setWindowModality(Qt::NonModal);
        if (rt.active == this) rt.active = nullptr;
        // The window below becomes active again.
        Form *back = nullptr;
        if (opener && opener != this && opener->IsLoaded() && opener->IsShown()) back = opener;
        else if (!rt.modalStack.empty()) back = rt.modalStack.back();
        else {
            for (auto it = rt.loaded.rbegin(); it != rt.loaded.rend(); ++it)
                if ((*it)->IsShown() && *it != this) {
                    back = *it;
                    break;
                }
        }
        if (back && rt.active != back) rt.activate(back);
        return;
    }
    if (windowState_ == vbMaximized) {
        maximize();
    }
    else if (windowState_ == vbMinimized) top_widget_->showMinimized();
    else top_widget_->show();
    applyGeometry();
    if (!offscreen()) {
        top_widget_->raise();
        top_widget_->activateWindow();
    }
    if (!wasShown && resizeCount_ == resizesBefore) raiseResize();
    if (rt.reachable(this)) rt.activate(this);
}

void Form::Hide() {
    if (!shown_) return;
    shown_ = false;
    top_widget_->hide();
    for (QEventLoop *l : loops_) l->exit();
    FormRuntime::Get().closed(this, modal_);
}

bool Form::Unload() { return unloadWith(vbFormCode); }

bool Form::CloseBox() { return unloadWith(vbFormControlMenu); }

void Form::AddCloseGuard(std::function<bool()> guard) { closeGuards_.push_back(std::move(guard)); }

bool Form::unloadWith(int mode) {
    if (!loaded_) return true;
    if (inUnload_) return false;
    inUnload_ = true;
    int cancel = 0;
    Form_QueryUnload(cancel, mode);
    for (size_t i = 0; cancel == 0 && i < closeGuards_.size(); ++i)
        if (!closeGuards_[i]()) cancel = 1;
    if (cancel == 0) Form_Unload(cancel);
    inUnload_ = false;
    if (cancel != 0) return false;
    if (!loaded_) return true; // unloaded again from a handler
    loaded_ = false;
    shown_ = false;
    placed_ = false;
    if (activeControl_) activeControl_ = nullptr;
    top_widget_->hide();
    bool wasActive = FormRuntime::Get().active == this;
    FormRuntime::Get().formUnloaded(this);
    for (QEventLoop *l : loops_) l->exit();
    if (wasActive) FormRuntime::Get().closed(this, modal_);
    return true;
}

void Form::Discard() {
    if (!loaded_ && !shown_) return;
    loaded_ = false;
    shown_ = false;
    placed_ = false;
    activeControl_ = nullptr;
    top_widget_->hide();
    FormRuntime::Get().formUnloaded(this);
    for (QEventLoop *l : loops_) l->exit();
}

void Form::Refresh() {
    top_widget_->update();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Form::ZOrder(int position) {
    if (position == 0) top_widget_->raise();
    else top_widget_->lower();
}

void Form::SetFocus() {
    if (!shown_) return;
    top_widget_->activateWindow();
    FormRuntime::Get().activate(this);
}

void Form::PopupMenu(Menu &m) {
    if (Hooks().popupMenu) {
        Hooks().popupMenu(m);
        return;
    }
    if (QMenu *q = m.SubMenu()) q->exec(QCursor::pos());
}

namespace {
// The window's command button that has the flag set (Default or Cancel).
CommandButton *buttonWith(const std::vector<Control *> &controls, bool (CommandButton::*flag)() const) {
    for (Control *c : controls)
        if (c->Kind() == ControlKind::CommandButton) {
            auto *b = static_cast<CommandButton *>(c);
            if ((b->*flag)()) return b;
        }
    return nullptr;
}
} // namespace

CommandButton *Form::DefaultButton() const { return buttonWith(controls_, &CommandButton::Default); }

CommandButton *Form::CancelButton() const { return buttonWith(controls_, &CommandButton::Cancel); }

void Form::setActiveControl(Control *c) { activeControl_ = c; }

bool Form::accessKey(int keyCode) {
    // Alt and the underlined letter of a caption: buttons and boxes are
    // pressed, a label or frame sends the focus to the next control.
    for (Control *c : controls_) {
        if (c->Kind() == ControlKind::Menu) continue;
        if (c->Kind() == ControlKind::TabControl) {
            auto *tc = static_cast<TabControl *>(c);
            if (!tc->EffectivelyVisible() || !tc->EffectivelyEnabled()) continue;
            for (int i = 0; i < tc->Tabs(); ++i)
                if (AccessKeyOf(tc->TabCaption(i)) == keyCode && tc->TabVisible(i) && tc->TabEnabled(i)) {
                    tc->UserTabClick(i);
                    return true;
                }
            continue;
        }
        auto cap = c->CaptionProperty();
        if (!cap || AccessKeyOf(*cap) != keyCode) continue;
        if (!c->EffectivelyVisible() || !c->EffectivelyEnabled()) continue;
        switch (c->Kind()) {
        case ControlKind::CommandButton:
            FormRuntime::Get().focusTo(c, Qt::ShortcutFocusReason);
            static_cast<CommandButton *>(c)->Press();
            return true;
        case ControlKind::CheckBox:
        case ControlKind::OptionButton: c->UserClick(); return true;
        default: {
            Control *n = FormRuntime::Get().nextInTabOrder(*this, c, false);
            if (n) FormRuntime::Get().focusTo(n, Qt::ShortcutFocusReason);
            return true;
        }
        }
    }
    // The menu bar's titles: the title's list opens (an item without a list
    // is chosen).
    for (Control *c : controls_) {
        if (c->Kind() != ControlKind::Menu) continue;
        auto *m = static_cast<Menu *>(c);
        if (m->ParentMenu() || m->IsSeparator() || !m->Enabled() || !m->Visible() ||
            AccessKeyOf(m->Caption()) != keyCode)
            continue;
        if (m->Items().empty()) m->UserClick();
        else if (menubar_) static_cast<QMenuBar *>(menubar_)->setActiveAction(m->Action());
        return true;
    }
    return false;
}

bool Form::PreviewKeyDown(int &keyCode, int shift) {
    if (KeyPreview) {
        Form_KeyDown(keyCode, shift);
        if (keyCode == 0) return false;
    }
    // Menu shortcuts (on screen the menu bar takes them before any control
    // sees the key; keys sent to a control headless come here).
    for (Control *c : controls_) {
        if (c->Kind() != ControlKind::Menu) continue;
        auto *m = static_cast<Menu *>(c);
        if (m->ShortcutKey() != 0 && m->ShortcutKey() == keyCode && m->ShortcutShift() == shift) {
            m->UserClick();
            return false;
        }
    }
    if (shift == vbAltMask && ((keyCode >= 'A' && keyCode <= 'Z') || (keyCode >= '0' && keyCode <= '9')) &&
        accessKey(keyCode))
        return false;
    if (shift == 0 && (keyCode == vbKeyReturn || keyCode == vbKeyEscape)) {
        CommandButton *b = keyCode == vbKeyReturn ? DefaultButton() : CancelButton();
        Control *focus = activeControl_;
        // Enter on a focused button presses that button instead.
        if (keyCode == vbKeyReturn && focus && focus->Kind() == ControlKind::CommandButton) b = nullptr;
        if (b && b->EffectivelyEnabled() && b->EffectivelyVisible()) {
            // The key presses the button without moving the focus.
            b->Press();
            return false;
        }
    }
    return true;
}

bool Form::PreviewKeyPress(int &keyAscii) {
    if (KeyPreview) {
        Form_KeyPress(keyAscii);
        if (keyAscii == 0) return false;
    }
    return true;
}

} // namespace zor
