// The date dialog: a month calendar on which the user picks one day. The
// opener hands the day in through gdPickedDate, clears gbDialogOK and
// shows the dialog modally; on OK the picked day comes back in
// gdPickedDate and gbDialogOK is True.
#pragma once

#include "platform/controls/monthview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"

#include <string>

namespace zor {
class TextBox;
}

namespace zorvane {

class frmDate : public zor::Form {
public:
    frmDate();

    zor::MonthView Calendar1{*this, "Calendar1"};
    zor::CommandButton cmdOK{*this, "cmdOK", "&OK"};
    zor::CommandButton cmdCancel{*this, "cmdCancel", "&Cancel"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

protected:
    void Form_Load() override;
    void Form_Resize() override;

private:
    void OK();
};

// The "..." button's steps for a date box: the box's text made a date in
// `format` ("mm/dd/yy" or "mm/dd/yyyy") where it is one, the dialog opened
// on that day (today for anything else), and on OK the picked day written
// back in `format`. Returns whether the dialog ended with OK.
bool PickDateIntoBox(zor::TextBox &box, const std::string &format);

} // namespace zorvane
