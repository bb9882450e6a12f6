/*
 * TabRows draws and hit-tests its own tabs, laid out in as many rows as the widget's width needs.
 * Each Tab holds its caption, visible and enabled flags, laid-out rect and cached width. Every
 * change that can move tabs calls layOut, which splits the visible tabs into rows, moves the
 * current tab's row to the bottom and spreads the spare width. paintEvent, tabAt and tabRect then
 * read the stored rects. A left press only reports the tab to clicked; the owner picks the current
 * tab through setCurrentIndex.
 */
#include "platform/controls/tabrows.h"

#include "platform/forms/focusmark.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <algorithm>

namespace zor {

namespace {
QStyleOptionTab tabOption(const QWidget *w, const QString &text) {
    QStyleOptionTab opt;
    opt.initFrom(w);
    opt.shape = QTabBar::RoundedNorth;
    opt.text = text;
    return opt;
}
} // namespace

TabRows::TabRows(QWidget *parent) : QWidget(parent) {
    setStyle(FocusMarkedStyle());
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    // The tab control takes the focus; its current tab shows it.
    if (parent) parent->installEventFilter(this);
}

bool TabRows::eventFilter(QObject *watched, QEvent *e) {
    if (watched == parentWidget() && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut))
        update();
    // Returning false leaves every parent event to the parent.
    return false;
}

void TabRows::addTab(const QString &text) {
    tabs_.push_back(Tab{text, true, true, QRect()});
    // The first tab added becomes current; current_ is -1 only while there are no tabs.
    if (current_ < 0) current_ = 0;
    layOut();
}

void TabRows::removeTab(int i) {
    if (i < 0 || i >= count()) return;
    tabs_.erase(tabs_.begin() + i);
    // Removing the last tab pulls current_ back; removing every tab leaves it at -1.
    if (current_ >= count()) current_ = count() - 1;
    layOut();
}

QString TabRows::tabText(int i) const {
    return i >= 0 && i < count() ? tabs_[size_t(i)].text : QString();
}

void TabRows::setTabText(int i, const QString &text) {
    if (i < 0 || i >= count()) return;
    tabs_[size_t(i)].text = text;
    // -1 drops the cached width, so naturalWidth measures the new caption.
    tabs_[size_t(i)].width = -1;
    layOut();
}

bool TabRows::isTabVisible(int i) const {
    return i >= 0 && i < count() && tabs_[size_t(i)].visible;
}

void TabRows::setTabVisible(int i, bool on) {
    if (i < 0 || i >= count()) return;
    tabs_[size_t(i)].visible = on;
    layOut();
}

bool TabRows::isTabEnabled(int i) const {
    return i >= 0 && i < count() && tabs_[size_t(i)].enabled;
}

void TabRows::setTabEnabled(int i, bool on) {
    if (i < 0 || i >= count()) return;
    tabs_[size_t(i)].enabled = on;
    // Enabling changes only how the tab is drawn, not the layout.
    update();
}

void TabRows::setCurrentIndex(int i) {
    if (i < 0 || i >= count() || i == current_) return;
    current_ = i;
    layOut();
}

void TabRows::setRowHeight(int minimum) {
    minRowHeight_ = minimum;
    layOut();
}

int TabRows::naturalWidth(int i) const {
    const Tab &tab = tabs_[size_t(i)];
    if (tab.width >= 0) return tab.width;
    const QFontMetrics fm = fontMetrics();
    QStyleOptionTab opt = tabOption(this, tab.text);
    const int hframe = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &opt, this);
    const int vframe = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &opt, this);
    // The caption's size plus the style's tab spacing goes through the style's sizeFromContents,
    // giving the width the style would draw.
    QSize text(fm.size(Qt::TextShowMnemonic, tab.text).width() + hframe, fm.height() + vframe);
    tab.width = style()->sizeFromContents(QStyle::CT_TabBarTab, &opt, text, this).width();
    return tab.width;
}

int TabRows::rowHeight() const {
    const QFontMetrics fm = fontMetrics();
    // The row height is measured on a fixed "X", so it never depends on the captions;
    // setRowHeight's minimum can only raise it.
    QStyleOptionTab opt = tabOption(this, QStringLiteral("X"));
    const int vframe = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &opt, this);
    QSize text(fm.horizontalAdvance(QLatin1Char('X')), fm.height() + vframe);
    return std::max(minRowHeight_,
                    style()->sizeFromContents(QStyle::CT_TabBarTab, &opt, text, this).height());
}

std::vector<std::vector<int>> TabRows::rows(int width) const {
    std::vector<std::vector<int>> out;
    int used = 0;
    for (int i = 0; i < count(); ++i) {
        if (!tabs_[size_t(i)].visible) continue;
        const int w = naturalWidth(i);
        // A new row starts when the next tab would overflow, unless the row is still empty, so a
        // tab wider than the strip gets a row to itself. At width 200 with tabs 80, 90 and 60
        // wide, 80+90 fits and 170+60 does not, giving two rows.
        if (out.empty() || (used + w > width && !out.back().empty())) {
            out.emplace_back();
            used = 0;
        }
        out.back().push_back(i);
        used += w;
    }
    return out;
}

int TabRows::rowsFor(int width) const {
    // At least one row, even with no visible tab.
    return std::max<int>(1, int(rows(width).size()));
}

void TabRows::layOut() {
    std::vector<std::vector<int>> all = rows(width());
    // The row of the current tab stands next to the page, the others above
    // it in their order, as a tab control of several rows shows them.
    for (size_t r = 0; r + 1 < all.size(); ++r)
        if (std::find(all[r].begin(), all[r].end(), current_) != all[r].end()) {
            // Rotating moves the current row to the end (the bottom, beside the page): rows
            // [A,B,C] with the current tab in A become [B,C,A]. A current row already last is left
            // alone.
            std::rotate(all.begin() + long(r), all.begin() + long(r) + 1, all.end());
            break;
        }
    const int h = rowHeight();
    for (Tab &t : tabs_)
        t.rect = QRect();
    for (size_t r = 0; r < all.size(); ++r) {
        std::vector<int> widths;
        int used = 0;
        for (int i : all[r]) {
            widths.push_back(naturalWidth(i));
            used += widths.back();
        }
        // Rows of a strip of several rows reach across it.
        int extra = all.size() > 1 ? std::max(0, width() - used) : 0;
        int x = 0;
        for (size_t k = 0; k < all[r].size(); ++k) {
            // Each tab takes an equal share of what is left: 10 spare pixels over three tabs give
            // 3, 3 and 4, so the row ends exactly at the right edge.
            int share = extra / int(all[r].size() - k);
            extra -= share;
            tabs_[size_t(all[r][k])].rect = QRect(x, int(r) * h, widths[k] + share, h);
            x += widths[k] + share;
        }
    }
    updateGeometry();
    update();
}

QRect TabRows::tabRect(int i) const {
    return i >= 0 && i < count() ? tabs_[size_t(i)].rect : QRect();
}

int TabRows::tabAt(const QPoint &p) const {
    for (int i = 0; i < count(); ++i)
        if (tabs_[size_t(i)].visible && tabs_[size_t(i)].rect.contains(p)) return i;
    return -1;
}

QSize TabRows::sizeHint() const {
    int w = 0;
    for (int i = 0; i < count(); ++i)
        if (tabs_[size_t(i)].visible) w += naturalWidth(i);
    return {w, rowHeight()};
}

void TabRows::paintEvent(QPaintEvent *) {
    QPainter p(this);
    auto draw = [&](int i) {
        const Tab &t = tabs_[size_t(i)];
        QStyleOptionTab opt = tabOption(this, t.text);
        opt.rect = t.rect;
        if (!t.enabled || !isEnabled()) opt.state &= ~QStyle::State_Enabled;
        if (i == current_) opt.state |= QStyle::State_Selected;
        if (i == current_ && parentWidget() && parentWidget()->hasFocus()) opt.state |= QStyle::State_HasFocus;
        // Where the tab stands in its row, and beside the current one.
        const bool first = t.rect.left() == 0;
        const bool last = t.rect.right() >= width() - 1 ||
                          tabAt(QPoint(t.rect.right() + 1, t.rect.center().y())) < 0;
        opt.position = first && last ? QStyleOptionTab::OnlyOneTab
                       : first       ? QStyleOptionTab::Beginning
                       : last        ? QStyleOptionTab::End
                                     : QStyleOptionTab::Middle;
        const int before = tabAt(QPoint(t.rect.left() - 1, t.rect.center().y()));
        const int after = tabAt(QPoint(t.rect.right() + 1, t.rect.center().y()));
        // The >= 0 checks keep a -1 from tabAt from matching a current_ of -1.
        opt.selectedPosition = before == current_ && before >= 0
                                   ? QStyleOptionTab::PreviousIsSelected
                               : after == current_ && after >= 0 ? QStyleOptionTab::NextIsSelected
                                                                 : QStyleOptionTab::NotAdjacent;
        style()->drawControl(QStyle::CE_TabBarTab, &opt, &p, this);
    };
    for (int i = 0; i < count(); ++i)
        if (tabs_[size_t(i)].visible && i != current_) draw(i);
    // The current tab last: it stands in front of its neighbours.
    if (isTabVisible(current_)) draw(current_);
}

void TabRows::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    const int i = tabAt(e->position().toPoint());
    // A press only reports the tab; current_ changes when the owner calls setCurrentIndex.
    if (i >= 0 && clicked) clicked(i);
}

void TabRows::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    // Rows depend on the width, so every resize lays the tabs out again.
    layOut();
}

void TabRows::changeEvent(QEvent *e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        // Font and style changes alter measured widths, so every cached width is dropped.
        for (Tab &t : tabs_) t.width = -1;
        layOut();
    }
}

} // namespace zor
