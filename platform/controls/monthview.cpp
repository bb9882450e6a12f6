/*
 * MonthView keeps its value as a whole day count from 1899-12-30 and shows it on a
 * QCalendarWidget. toWidget copies the value into the calendar under a Quiet guard, and every
 * signal handler checks quiet_, so code-driven changes raise no events. Mouse clicks and key moves
 * go through userPick, which floors the day, resyncs the calendar, then raises DateClick and then
 * Click. A double-click or Enter (the activated signal) stores the day and raises only DblClick.
 */
#include "platform/controls/monthview.h"

#include "platform/controls/datepicker.h"
#include "platform/forms/runtime_p.h"
#include "platform/runtime/runtime.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDate>
#include <cmath>

namespace zor {

namespace {
// Day 0 is this date: day 1 is 1899-12-31 and day -1 is 1899-12-29.
const QDate epoch(1899, 12, 30);

QDate toQt(double d) {
    // std::floor drops the time of day and rounds downward, so 2.75 becomes day 2 and -0.5 becomes
    // day -1, where truncation would give 0.
    return epoch.addDays(static_cast<qint64>(std::floor(d)));
}

double fromQt(const QDate &d) {
    return static_cast<double>(epoch.daysTo(d));
}
} // namespace

MonthView::MonthView(ControlHost &host, std::string name, int index)
    : Control(host, std::move(name), index), value_(fromQt(QDate::currentDate())) {
    auto *w = new QCalendarWidget(host.ClientWidget());
    w->setGridVisible(true);
    w->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    w->setFirstDayOfWeek(Qt::Sunday);
    QObject::connect(w, &QCalendarWidget::clicked, w, [this](const QDate &d) {
        if (!quiet_) userPick(fromQt(d));
    });
    QObject::connect(w, &QCalendarWidget::selectionChanged, w, [this, w] {
        // Keys move the selection too; a press picks its day as it is let go.
        if (quiet_ || (QApplication::mouseButtons() & Qt::LeftButton)) return;
        double d = fromQt(w->selectedDate());
        // Only a move to a different day raises the events, so a selection that lands on the held
        // value stays silent.
        if (d != value_) userPick(d);
    });
    QObject::connect(w, &QCalendarWidget::activated, w, [this](const QDate &d) {
        if (quiet_) return;
        value_ = fromQt(d);
        DblClick();
    });
    AttachWidget(w);
    // Presses and keys reach the calendar's table of days.
    if (auto *days = w->findChild<QAbstractItemView *>()) WatchWidget(*this, days);
    toWidget();
}

void MonthView::toWidget() {
    Quiet q(*this);
    static_cast<QCalendarWidget *>(Widget())->setSelectedDate(toQt(value_));
}

void MonthView::SetValue(double d) {
    value_ = std::floor(d);
    toWidget();
}

void MonthView::userPick(double d) {
    value_ = std::floor(d);
    toWidget();
    DateClick();
    Click();
}

int MonthView::Year() const {
    int y, m, d;
    DateParts(value_, y, m, d);
    return y;
}

int MonthView::Month() const {
    int y, m, d;
    DateParts(value_, y, m, d);
    return m;
}

int MonthView::Day() const {
    int y, m, d;
    DateParts(value_, y, m, d);
    return d;
}

} // namespace zor
