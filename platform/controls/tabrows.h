// The tabs of a tab control. Tabs that do not fit the control's width in
// one row take as many rows as they need, the row of the current tab next
// to the page; the tabs of every row then share the row's whole width.
// Every tab shows its caption whole and can be clicked.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace zor {

class TabRows : public QWidget {
public:
    explicit TabRows(QWidget *parent);

    int count() const { return int(tabs_.size()); }
    void addTab(const QString &text);
    void removeTab(int i);
    QString tabText(int i) const;
    void setTabText(int i, const QString &text);
    bool isTabVisible(int i) const;
    void setTabVisible(int i, bool on);
    bool isTabEnabled(int i) const;
    void setTabEnabled(int i, bool on);
    int currentIndex() const { return current_; }
    void setCurrentIndex(int i);

    // The height of one row (at least `minimum` pixels) and the rows the
    // visible tabs take at a width.
    void setRowHeight(int minimum);
    int rowHeight() const;
    int rowsFor(int width) const;
    // Where a tab lies in the strip (pixels); empty for a hidden tab.
    QRect tabRect(int i) const;
    // The tab at a point of the strip, -1 for none.
    int tabAt(const QPoint &p) const;

    // A press of the mouse on a tab.
    std::function<void(int)> clicked;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    struct Tab {
        QString text;
        bool visible = true, enabled = true;
        QRect rect;
        mutable int width = -1; // naturalWidth once measured
    };
    // A tab's width for its caption, measured once per caption, font and
    // style: the tabs are laid out again at every change.
    int naturalWidth(int i) const;
    // The visible tabs, row by row, at a width.
    std::vector<std::vector<int>> rows(int width) const;
    void layOut();
    std::vector<Tab> tabs_;
    int current_ = -1;
    int minRowHeight_ = 0;
};

} // namespace zor
