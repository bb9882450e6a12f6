// Date picker: a date (and time when the format shows one), an optional
// check box for "no date", minimum and maximum.
//
// Dates are day numbers as the run time counts them: 0 is 30 December 1899,
// the fraction the time of day.
#pragma once

#include "platform/forms/control.h"

#include <string>

namespace zor {

constexpr int dtpLongDate = 0;
constexpr int dtpShortDate = 1;
constexpr int dtpTime = 2;
constexpr int dtpCustom = 3;

// Day number of a calendar date (and the reverse).
double DateSerialOf(int year, int month, int day);
void DateParts(double d, int &year, int &month, int &day);

class DatePicker : public Control {
  public:
    DatePicker(ControlHost &host, std::string name, int index = -1);
    ControlKind Kind() const override { return ControlKind::DatePicker; }

    // The date; with the check box showing and cleared, there is no date.
    double Value() const { return value_; }
    void SetValue(double d); // raises Change when it differs
    bool IsNull() const { return checkBox_ && !checked_; }
    // The check box for "no date".
    bool CheckBox() const { return checkBox_; }
    void SetCheckBox(bool on);
    bool Checked() const { return checked_; }
    void SetChecked(bool on); // raises Change when it differs
    double MinDate() const { return min_; }
    void SetMinDate(double d);
    double MaxDate() const { return max_; }
    void SetMaxDate(double d);
    int Format() const { return format_; }
    void SetFormat(int f);
    const std::string &CustomFormat() const { return custom_; }
    void SetCustomFormat(const std::string &f);
    // The date as shown ("mm/dd/yyyy" for the short format); "" when no date.
    std::string Text() const;

    int Year() const;
    int Month() const;
    int Day() const;

    Event<> Change;
    Event<> CloseUp;

  private:
    void toWidget();
    void fromWidget();
    double value_, min_, max_;
    bool checkBox_ = false, checked_ = true;
    int format_ = dtpShortDate;
    std::string custom_;
};

} // namespace zor
