// Month view: a calendar of one month on which the user picks a day. A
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

    // What a user's pick does (the robot and the widget both come here).
    void UserPick(double d);
    void UserDblClick() override;

  private:
    void toWidget();
    double value_;
};

} // namespace zor
