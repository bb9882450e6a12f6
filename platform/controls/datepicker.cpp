#include "platform/controls/datepicker.h"

#include <QRegularExpression>

#include "platform/forms/runtime_p.h"
#include "platform/runtime/runtime.h"

#include <QCheckBox>
#include <QDate>
#include <QDateTimeEdit>
#include <QHBoxLayout>

namespace zor {

namespace {
const QDate epoch(1899, 12, 30);

QDateTime toQt(double d) {
    rt::DateTime t = rt::DateTime::FromSerial(d);
    return QDateTime(epoch.addDays(t.days), QTime(0, 0).addSecs(t.seconds));
}

double fromQt(const QDateTime &t) {
    return rt::DateTime{epoch.daysTo(t.date()), QTime(0, 0).secsTo(t.time())}.Serial();
}

class PickerWidget : public QWidget {
  public:
    explicit PickerWidget(QWidget *parent) : QWidget(parent) {
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        check = new QCheckBox(this);
        edit = new QDateTimeEdit(this);
        edit->setCalendarPopup(true);
        // The field fills the control's height, as the resizer sizes it.
        edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
        l->addWidget(check);
        l->addWidget(edit, 1);
        setFocusProxy(edit);
    }
    QCheckBox *check;
    QDateTimeEdit *edit;
};
} // namespace

double DateSerialOf(int year, int month, int day) {
    return rt::DateSerial(year, month, day).value_or(rt::DateTime{}).Serial();
}

void DateParts(double d, int &year, int &month, int &day) {
    rt::DateTime t = rt::DateTime::FromSerial(d);
    year = rt::Year(t);
    month = rt::Month(t);
    day = rt::Day(t);
}

DatePicker::DatePicker(ControlHost &host, std::string name, int index)
    : Control(host, std::move(name), index), value_(fromQt(QDateTime(QDate::currentDate(), QTime(0, 0)))),
      min_(DateSerialOf(1601, 1, 1)), max_(DateSerialOf(9999, 12, 31)) {
    auto *w = new PickerWidget(host.ClientWidget());
    w->check->setVisible(false);
    QObject::connect(w->edit, &QDateTimeEdit::dateTimeChanged, w, [this](const QDateTime &) {
        if (!quiet_) fromWidget();
    });
    QObject::connect(w->check, &QCheckBox::clicked, w, [this](bool on) {
        if (quiet_) return;
        checked_ = on;
        static_cast<PickerWidget *>(Widget())->edit->setEnabled(on);
        Change();
        Click();
    });
    AttachWidget(w);
    WatchWidget(*this, w->edit);
    toWidget();
}

void DatePicker::toWidget() {
    auto *w = static_cast<PickerWidget *>(Widget());
    Quiet q(*this);
    w->edit->setMinimumDateTime(toQt(min_));
    w->edit->setMaximumDateTime(toQt(max_));
    w->edit->setDateTime(toQt(value_));
    switch (format_) {
    case dtpLongDate: w->edit->setDisplayFormat(QStringLiteral("dddd, MMMM dd, yyyy")); break;
    case dtpTime: w->edit->setDisplayFormat(QStringLiteral("h:mm:ss AP")); break;
    case dtpCustom: {
        // The picker's custom format letters are the same as Qt's for the
        // common ones (M, d, y, h, m, s); "tt" is the AM/PM mark.
        QString f = qs(custom_);
        f.replace(QStringLiteral("tt"), QStringLiteral("AP"));
        // "yyy" is the full year, as "yyyy" is.
        f.replace(QRegularExpression(QStringLiteral("(?<!y)yyy(?!y)")), QStringLiteral("yyyy"));
        w->edit->setDisplayFormat(f.isEmpty() ? QStringLiteral("M/d/yyyy") : f);
        break;
    }
    default: w->edit->setDisplayFormat(QStringLiteral("M/d/yyyy")); break;
    }
    w->check->setVisible(checkBox_);
    w->check->setChecked(checked_);
    w->edit->setEnabled(!checkBox_ || checked_);
}

void DatePicker::fromWidget() {
    auto *w = static_cast<PickerWidget *>(Widget());
    double v = fromQt(w->edit->dateTime());
    if (v == value_) return;
    value_ = v;
    Change();
}

void DatePicker::SetValue(double d) {
    if (d < min_) d = min_;
    if (d > max_) d = max_;
    bool changed = d != value_ || (checkBox_ && !checked_);
    value_ = d;
    // Setting a date ticks the "no date" box.
    checked_ = true;
    toWidget();
    if (changed) Change();
}

void DatePicker::SetCheckBox(bool on) {
    checkBox_ = on;
    toWidget();
}

void DatePicker::SetChecked(bool on) {
    if (on == checked_) return;
    checked_ = on;
    toWidget();
    Change();
}

void DatePicker::SetMinDate(double d) {
    min_ = d;
    if (value_ < min_) value_ = min_;
    toWidget();
}

void DatePicker::SetMaxDate(double d) {
    max_ = d;
    if (value_ > max_) value_ = max_;
    toWidget();
}

void DatePicker::SetFormat(int f) {
    format_ = f;
    toWidget();
}

void DatePicker::SetCustomFormat(const std::string &f) {
    custom_ = f;
    toWidget();
}

std::string DatePicker::Text() const {
    if (IsNull()) return "";
    return ss(static_cast<PickerWidget *>(Widget())->edit->text());
}

int DatePicker::Year() const { return rt::Year(rt::DateTime::FromSerial(value_)); }
int DatePicker::Month() const { return rt::Month(rt::DateTime::FromSerial(value_)); }
int DatePicker::Day() const { return rt::Day(rt::DateTime::FromSerial(value_)); }

void DatePicker::ApplyKey(int keyCode, int) {
    if (keyCode == vbKeyUp) SetValue(value_ + 1);
    else if (keyCode == vbKeyDown) SetValue(value_ - 1);
}

} // namespace zor
