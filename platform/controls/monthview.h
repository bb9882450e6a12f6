// Month view: a calendar of one month on which the user picks a day. A
// click on a day (or a move of the keys) raises DateClick and Click; a
// double-click on a day (or Enter in the calendar) raises DblClick.
//
// Dates are day numbers as the run time counts them (see datepicker.h);
// the value never carries a time of day.
#pragma once

#include "platform/forms/control.h"

namespace zor {

class MonthView : public Control {
  public:
    MonthView(ControlHost &host, std::string name, int index = -1);
    ControlKind Kind() const override { return ControlKind::Other; }

    double Value() const { return value_; }
    // Drops any time of day; raises no event.
    void SetValue(double d);
    int Year() const;
    int Month() const;
    int Day() const;

    // The user picked a day (the value has changed to it).
    Event<> DateClick;

  private:
    // A day picked by the mouse or the keys.
    void userPick(double d);
    void toWidget();
    double value_;
};

} // namespace zor
