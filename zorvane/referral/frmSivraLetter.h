// The letter-type dialog: the state Medicaid referral form or the standard
// referral letter. The opener clears gbDialogOK and shows it modally; on OK
// gbDialogOK is True and gnRefLetterType holds the chosen type.
#pragma once

#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"

namespace zorvane {

class frmSivraLetter : public zor::Form {
public:
    frmSivraLetter();

    zor::Frame frRefLetterFrame1{*this, "frRefLetterFrame1", "Choose Letter To Be Printed "};
    zor::ListView lvLetters{frRefLetterFrame1, "lvLetters"};
    zor::CommandButton cmdOK{*this, "cmdOK", "&OK"};
    zor::CommandButton cmdCancel{*this, "cmdCancel", "&Cancel"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

protected:
    void Form_Load() override;
    void Form_Resize() override;

private:
    void OK();
};

// Shows the dialog modally.
void ShowSivraLetter();

} // namespace zorvane
