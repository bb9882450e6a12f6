#include "platform/controls/datepicker.h"

#include <QRegularExpression>

#include "platform/forms/runtime_p.h"
#include "platform/runtime/runtime.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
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

// The date field, typed as the picker is: one part (month, day, year,
// hour...) is chosen at a time; digits fill it and it moves on to the next
// part once no further digit could belong to it; a separator, Right or Left
// move to the next or previous part; Up and Down step the part; Home and End
// choose the first and last part; Space ticks or clears the "no date" box.
class DateField : public QDateTimeEdit {
  public:
    explicit DateField(QWidget *parent) : QDateTimeEdit(parent) { lineEdit()->installEventFilter(this); }
    std::function<void()> onSpace;
    QLineEdit *box() const { return lineEdit(); }

  protected:
    void keyPressEvent(QKeyEvent *e) override {
        const QString t = e->text();
        const int key = e->key();
        const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // A separator right after a part filled up and moved on stays in
        // the part it moved to.
        const bool advanced = advanced_;
        advanced_ = false;
        if (plain && t.size() == 1 && t[0].isDigit()) {
            typeDigit(t[0].digitValue());
        } else if (plain && key == Qt::Key_Space) {
            if (onSpace) onSpace();
        } else if (plain && t.size() == 1 && t[0].isLetter()) {
            typeLetter(t[0].toUpper());
        } else if (plain && t.size() == 1 && t[0].isPrint()) {
            if (advanced) return;
            commit();
            choose(currentSectionIndex() + 1);
        } else if (key == Qt::Key_Right || key == Qt::Key_Left) {
            commit();
            choose(currentSectionIndex() + (key == Qt::Key_Right ? 1 : -1));
        } else if (key == Qt::Key_Home || key == Qt::Key_End) {
            commit();
            choose(key == Qt::Key_Home ? 0 : sectionCount() - 1);
        } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
            commit();
            QDateTimeEdit::keyPressEvent(e);
            choose(currentSectionIndex());
        } else if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            typed_.clear();
        } else {
            QDateTimeEdit::keyPressEvent(e);
        }
    }
    void focusInEvent(QFocusEvent *e) override {
        QDateTimeEdit::focusInEvent(e);
        typed_.clear();
        choose(currentSectionIndex());
    }
    void focusOutEvent(QFocusEvent *e) override {
        commit();
        QDateTimeEdit::focusOutEvent(e);
    }
    bool eventFilter(QObject *o, QEvent *e) override {
        // The part clicked (in the inner edit box) is chosen.
        if (o == lineEdit() && e->type() == QEvent::MouseButtonRelease) {
            commit();
            choose(currentSectionIndex());
            return true;
        }
        return QDateTimeEdit::eventFilter(o, e);
    }

  private:
    bool twelveHour() const { return displayFormat().contains(QLatin1String("AP"), Qt::CaseInsensitive); }
    // Minutes, seconds and the hours of a 24-hour clock start at 0.
    bool zeroAllowed(Section s) const {
        return s == MinuteSection || s == SecondSection || (s == HourSection && !twelveHour());
    }
    // The largest value a part takes and how many digits it has at most.
    void limits(Section s, int &most, int &digits) const {
        digits = 2;
        switch (s) {
        case MonthSection: most = 12; break;
        case DaySection: most = 31; break;
        case HourSection: most = twelveHour() ? 12 : 23; break;
        case MinuteSection:
        case SecondSection: most = 59; break;
        case YearSection:
            most = 9999;
            digits = displayFormat().contains(QLatin1String("yyyy")) ? 4 : 2;
            break;
        default: most = 0; digits = 0; break;
        }
    }
    void choose(int index) {
        if (sectionCount() == 0) return;
        index = std::clamp(index, 0, sectionCount() - 1);
        if (index != currentSectionIndex()) typed_.clear();
        setCurrentSectionIndex(index);
        setSelectedSection(currentSection());
    }
    void typeDigit(int d) {
        int most = 0, digits = 0;
        limits(currentSection(), most, digits);
        if (digits == 0) return;
        typed_ += QChar('0' + d);
        const int v = typed_.toInt();
        const bool full = int(typed_.size()) >= digits || v * 10 > most;
        // A part shows what was typed as soon as it is a value of its own: a
        // year once it has two digits (through the run time's window) or
        // four.
        if (currentSection() == YearSection) {
            if (typed_.size() == 2 || typed_.size() == 4) setPart(YearSection, yearOf(typed_));
        } else if ((v >= 1 || (v == 0 && zeroAllowed(currentSection()))) && v <= most) {
            setPart(currentSection(), v);
        }
        if (full) {
            commit();
            if (currentSectionIndex() + 1 < sectionCount()) {
                choose(currentSectionIndex() + 1);
                advanced_ = true;
            }
        } else {
            setSelectedSection(currentSection());
        }
    }
    static int yearOf(const QString &typed) {
        if (typed.size() > 2) return typed.toInt();
        // Two digits through the run time's year window.
        auto d = rt::CDate("1/1/" + typed.toStdString());
        return d ? rt::Year(*d) : typed.toInt();
    }
    void typeLetter(QChar c) {
        if (currentSection() != AmPmSection || (c != 'A' && c != 'P')) return;
        QTime t = time();
        const bool pm = t.hour() >= 12;
        if ((c == 'P') != pm) setDateTime(QDateTime(date(), t.addSecs(pm ? -12 * 3600 : 12 * 3600)));
        choose(currentSectionIndex() + 1);
    }
    // What was typed into the chosen part counts.
    void commit() {
        if (typed_.isEmpty()) return;
        const QString typed = typed_;
        typed_.clear();
        const int v = typed.toInt();
        if (currentSection() == YearSection) {
            setPart(YearSection, yearOf(typed));
        } else {
            int most = 0, digits = 0;
            limits(currentSection(), most, digits);
            if (v <= most && (v >= 1 || zeroAllowed(currentSection()))) setPart(currentSection(), v);
        }
    }
    void setPart(Section s, int v) {
        const QDate d = date();
        const QTime t = time();
        int y = d.year(), m = d.month(), day = d.day(), h = t.hour(), mi = t.minute(), sec = t.second();
        switch (s) {
        case YearSection: y = v; break;
        case MonthSection: m = v; break;
        case DaySection: day = v; break;
        case HourSection: h = twelveHour() ? v % 12 + (h >= 12 ? 12 : 0) : v; break;
        case MinuteSection: mi = v; break;
        case SecondSection: sec = v; break;
        default: return;
        }
        if (y < 1 || m < 1 || m > 12) return;
        day = std::clamp(day, 1, QDate(y, m, 1).daysInMonth());
        // A date past the limits stops at them, with its time of day.
        const QDate date = std::clamp(QDate(y, m, day), minimumDate(), maximumDate());
        const QDateTime when = std::clamp(QDateTime(date, QTime(h, mi, sec)), minimumDateTime(), maximumDateTime());
        const int index = currentSectionIndex();
        setDateTime(when);
        setCurrentSectionIndex(index);
        setSelectedSection(currentSection());
    }
    QString typed_;
    bool advanced_ = false;
};

class PickerWidget : public QWidget {
  public:
    explicit PickerWidget(QWidget *parent) : QWidget(parent) {
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        check = new QCheckBox(this);
        // A press on the box takes the focus to the date.
        check->setFocusPolicy(Qt::NoFocus);
        edit = new DateField(this);
        edit->setCalendarPopup(true);
        // The field fills the control's height, as the resizer sizes it.
        edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
        l->addWidget(check);
        l->addWidget(edit, 1);
        setFocusProxy(edit);
    }
    QCheckBox *check;
    DateField *edit;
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
    w->edit->onSpace = [w] {
        if (w->check->isVisible()) w->check->click();
    };
    // A day chosen in the drop-down calendar (clicked, or Enter) closes it.
    for (auto signal : {&QCalendarWidget::clicked, &QCalendarWidget::activated})
        QObject::connect(w->edit->calendarWidget(), signal, w, [this] {
            if (!quiet_) CloseUp();
        });
    AttachWidget(w);
    WatchWidget(*this, w->edit);
    WatchWidget(*this, w->edit->box());
    WatchWidget(*this, w->check);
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

} // namespace zor
