#include "platform/controls/tabcontrol.h"

#include "platform/controls/tabrows.h"
#include "platform/forms/form.h"
#include "platform/forms/runtime_p.h"

#include <QFrame>
#include <QRegion>
#include <QStyle>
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
    // The bar's bottom in the page's own coordinates (pages start below the
    // rows beyond the first).
    const int below = bar_->geometry().bottom() + 1 - p.widget_->y();
    QRegion shown(0, below, p.widget_->width(), std::max(0, p.widget_->height() - below));
    for (Control *c : p.controls_)
        if (c->Visible() && c->Widget() && c->Widget()->parentWidget() == p.widget_) shown += c->Widget()->geometry();
    p.widget_->setMask(shown);
}

TabControl::TabControl(ControlHost &host, std::string name, int tabs, int index)
    : Control(host, std::move(name), index) {
    area_ = new QWidget(host.ClientWidget());
    area_->setFocusPolicy(Qt::StrongFocus);
    auto *pane = new QFrame(area_);
    pane->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pane->setLineWidth(2);
    pane_ = pane;
    bar_ = new TabRows(area_);
    bar_->clicked = [this](int i) {
        if (!quiet_) UserTabClick(i);
    };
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
    if (current_ >= n) current_ = n - 1;
    ApplyGeometry();
    showCurrent();
}

int TabControl::ClientTop() const {
    return PixelsToTwips(bar_->rowHeight());
}

int TabControl::ExtraRowsHeight() const {
    return PixelsToTwips(extraRowsPixels());
}

int TabControl::extraRowsPixels() const {
    return (bar_->rowsFor(std::max(0, TwipsToPixels(Width()))) - 1) * bar_->rowHeight();
}

QRect TabControl::TabRect(int i) const {
    return bar_->tabRect(i).translated(bar_->pos());
}

void TabControl::ApplyGeometry() {
    Control::ApplyGeometry();
    if (!bar_) return;
    int w = std::max(0, TwipsToPixels(Width())), h = std::max(0, TwipsToPixels(Height()));
    bar_->setRowHeight(TwipsToPixels(tabHeight_));
    const int extra = extraRowsPixels();
    const int barH = bar_->rowHeight() + extra;
    bar_->setGeometry(0, 0, w, barH);
    // The selected tab joins the panel below it.
    int overlap = bar_->style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, bar_);
    pane_->setGeometry(0, std::max(0, barH - std::max(overlap, 1)), w,
                       std::max(0, h - barH + std::max(overlap, 1)));
    pane_->lower();
    // Pages start below the rows of tabs beyond the first: their controls
    // keep their places under the tabs however many rows the tabs take.
    for (auto &p : pages_) {
        p->widget_->setGeometry(0, extra, w, std::max(0, h - extra));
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
    bar_->setCurrentIndex(current_);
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
    ApplyGeometry();
}

bool TabControl::TabVisible(int i) const { return i >= 0 && i < Tabs() && pages_[size_t(i)]->visible_; }

void TabControl::SetTabVisible(int i, bool on) {
    if (i < 0 || i >= Tabs()) return;
    pages_[size_t(i)]->visible_ = on;
    bar_->setTabVisible(i, on);
    // The rows of tabs may change.
    ApplyGeometry();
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
