#include "platform/controls/tabcontrol.h"

#include "platform/forms/form.h"
#include "platform/forms/runtime_p.h"

#include <QFrame>
#include <QRegion>
#include <QStyle>
#include <QTabBar>
#include <QWidget>

namespace zor {

bool TabPageShown(const Control &tab, const Control &child) {
    auto &tc = static_cast<const TabControl &>(tab);
    int p = tc.PageOf(child);
    return p < 0 || p == tc.Tab();
}

Form *TabPage::HostForm() { return tc_->Parent(); }
Control *TabPage::HostControl() { return tc_; }

void TabPage::ChildAdded(Control &c) {
    controls_.push_back(&c);
    if (c.Widget()) c.Widget()->setVisible(c.Visible() && number_ == tc_->Tab());
    tc_->fitPage(*this);
}

void TabPage::ChildChanged(Control &) {
    if (tc_) tc_->fitPage(*this);
}

void TabControl::fitPage(TabPage &p) {
    if (!p.widget_ || !bar_) return;
    const int below = bar_->geometry().bottom() + 1;
    QRegion shown(0, below, p.widget_->width(), std::max(0, p.widget_->height() - below));
    for (Control *c : p.controls_)
        if (c->Visible() && c->Widget() && c->Widget()->parentWidget() == p.widget_) shown += c->Widget()->geometry();
    p.widget_->setMask(shown);
}

namespace {
// The tabs' bar. Tabs that do not fit the control at their natural width
// close up to their captions, so that every tab shows and can be clicked
// (the bar never hides tabs behind scroll arrows while they can fit).
class TabStrip : public QTabBar {
  public:
    using QTabBar::QTabBar;

  protected:
    QSize tabSizeHint(int index) const override {
        QSize s = QTabBar::tabSizeHint(index);
        int natural = 0;
        for (int i = 0; i < count(); ++i)
            if (isTabVisible(i)) natural += QTabBar::tabSizeHint(i).width();
        if (natural > width() && width() > 0) {
            const QString shown = QString(tabText(index)).remove(QLatin1Char('&'));
            s.setWidth(std::min(s.width(), fontMetrics().horizontalAdvance(shown) + 10));
        }
        return s;
    }
    void resizeEvent(QResizeEvent *e) override {
        QTabBar::resizeEvent(e);
        // The tabs' widths depend on the room there is.
        updateGeometry();
    }
};
} // namespace

TabControl::TabControl(ControlHost &host, std::string name, int tabs, int index)
    : Control(host, std::move(name), index) {
    area_ = new QWidget(host.ClientWidget());
    area_->setFocusPolicy(Qt::StrongFocus);
    auto *pane = new QFrame(area_);
    pane->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pane->setLineWidth(2);
    pane_ = pane;
    bar_ = new TabStrip(area_);
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    bar_->setFocusPolicy(Qt::NoFocus);
    QObject::connect(bar_, &QTabBar::tabBarClicked, bar_, [this](int i) {
        if (!syncing_ && !quiet_) UserTabClick(i);
    });
    QObject::connect(bar_, &QTabBar::currentChanged, bar_, [this](int) {
        // The run time owns the current page; keep the bar in step.
        if (syncing_) return;
        syncing_ = true;
        bar_->setCurrentIndex(current_);
        syncing_ = false;
    });
    AttachWidget(area_);
    WatchWidget(*this, bar_);
    SetTabs(std::max(1, tabs));
}

TabControl::~TabControl() {
    // Controls on the pages are members of the window and delete their own
    // widgets; the page widgets go with this control's widget.
}

TabPage &TabControl::Page(int i) {
    if (i < 0 || i >= Tabs()) throw std::out_of_range("tab control " + Name() + ": no page " + std::to_string(i));
    return *pages_[size_t(i)];
}

int TabControl::PageOf(const Control &c) const {
    // The page holding the control, or holding the frame (or other
    // container) the control sits in.
    for (const Control *k = &c; k; k = k->Container()) {
        if (k->Container() != this) continue;
        for (auto &p : pages_)
            for (Control *on : p->controls_)
                if (on == k) return p->number_;
    }
    return -1;
}

void TabControl::SetTabs(int n) {
    if (n < 1) n = 1;
    syncing_ = true;
    while (Tabs() < n) {
        auto p = std::make_unique<TabPage>();
        p->tc_ = this;
        p->number_ = Tabs();
        p->caption_ = "Tab " + std::to_string(p->number_);
        p->widget_ = new QWidget(area_);
        p->widget_->setAttribute(Qt::WA_NoSystemBackground);
        bar_->addTab(qs(p->caption_));
        pages_.push_back(std::move(p));
    }
    while (Tabs() > n) {
        bar_->removeTab(Tabs() - 1);
        delete pages_.back()->widget_;
        pages_.pop_back();
    }
    syncing_ = false;
    if (current_ >= n) current_ = n - 1;
    ApplyGeometry();
    showCurrent();
}

int TabControl::ClientTop() const {
    return PixelsToTwips(barHeight());
}

int TabControl::barHeight() const {
    return std::max(bar_->sizeHint().height(), TwipsToPixels(tabHeight_));
}

void TabControl::ApplyGeometry() {
    Control::ApplyGeometry();
    if (!bar_) return;
    int w = std::max(0, TwipsToPixels(Width())), h = std::max(0, TwipsToPixels(Height()));
    int barH = barHeight();
    bar_->setGeometry(0, 0, w, barH);
    // The selected tab joins the panel below it.
    int overlap = bar_->style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, bar_);
    pane_->setGeometry(0, std::max(0, barH - std::max(overlap, 1)), w,
                       std::max(0, h - barH + std::max(overlap, 1)));
    pane_->lower();
    for (auto &p : pages_) {
        p->widget_->setGeometry(0, 0, w, h);
        p->widget_->raise();
        fitPage(*p);
    }
}

void TabControl::SetTabHeight(int twips) {
    tabHeight_ = twips;
    ApplyGeometry();
}

void TabControl::showCurrent() {
    for (auto &p : pages_) {
        bool on = p->number_ == current_;
        p->widget_->setVisible(on);
        for (Control *c : p->controls_)
            if (c->Widget()) c->Widget()->setVisible(on && c->Visible());
    }
    syncing_ = true;
    bar_->setCurrentIndex(current_);
    syncing_ = false;
}

void TabControl::SetTab(int i) {
    if (i < 0 || i >= Tabs()) return;
    if (i == current_) return;
    int prev = current_;
    current_ = i;
    showCurrent();
    // Focus left on a page that is no longer shown stays with the control,
    // as the run time does; callers move it when they need to.
    TabClick(prev);
    Click();
}

std::string TabControl::TabCaption(int i) const {
    if (i < 0 || i >= Tabs()) return "";
    return pages_[size_t(i)]->caption_;
}

void TabControl::SetTabCaption(int i, const std::string &c) {
    if (i < 0 || i >= Tabs()) return;
    pages_[size_t(i)]->caption_ = c;
    bar_->setTabText(i, qs(c));
}

bool TabControl::TabVisible(int i) const { return i >= 0 && i < Tabs() && pages_[size_t(i)]->visible_; }

void TabControl::SetTabVisible(int i, bool on) {
    if (i < 0 || i >= Tabs()) return;
    pages_[size_t(i)]->visible_ = on;
    syncing_ = true;
    bar_->setTabVisible(i, on);
    syncing_ = false;
    // Hiding the current page shows the first visible one.
    if (!on && i == current_)
        for (int k = 0; k < Tabs(); ++k)
            if (pages_[size_t(k)]->visible_) {
                SetTab(k);
                break;
            }
    showCurrent();
}

bool TabControl::TabEnabled(int i) const { return i >= 0 && i < Tabs() && pages_[size_t(i)]->enabled_; }

void TabControl::SetTabEnabled(int i, bool on) {
    if (i < 0 || i >= Tabs()) return;
    pages_[size_t(i)]->enabled_ = on;
    bar_->setTabEnabled(i, on);
    pages_[size_t(i)]->widget_->setEnabled(on);
}

void TabControl::ApplyKey(int keyCode, int shift) {
    // Ctrl+Tab and the arrows step through the usable pages.
    int step = (keyCode == vbKeyRight || (keyCode == vbKeyTab && !(shift & vbShiftMask))) ? 1
               : (keyCode == vbKeyLeft || keyCode == vbKeyTab)                            ? -1
                                                                                          : 0;
    if (!step) return;
    for (int k = 1; k < Tabs(); ++k) {
        int p = ((current_ + step * k) % Tabs() + Tabs()) % Tabs();
        if (TabVisible(p) && TabEnabled(p)) {
            UserTabClick(p);
            return;
        }
    }
}

void TabControl::UserTabClick(int i) {
    if (i < 0 || i >= Tabs() || !TabVisible(i) || !TabEnabled(i) || !EffectivelyEnabled()) return;
    SetTab(i);
}

} // namespace zor
