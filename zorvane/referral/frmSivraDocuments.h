// The documents sent along with the referral: twelve kinds moved between a
// pick list and the picks, and free text about other documents. OK writes
// the choice into gaRefDocuments and the referral form's bDcmtsRequested and
// sMiscDocs.
#pragma once

#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"
#include "zorvane/referral/twolists.h"

#include <string>

namespace zorvane {

class frmSivra;

class frmSivraDocuments : public zor::Form {
public:
    explicit frmSivraDocuments(frmSivra &referral);

    zor::Frame Frame1{*this, "Frame1", "Choose from Sivra Pick List "};
    zor::ListView lvSivra{Frame1, "lvSivra"};
    zor::Frame Frame2{*this, "Frame2", "Sivra Picks"};
    zor::ListView lvChosenSivra{Frame2, "lvChosenSivra"};
    zor::Frame Frame3{*this, "Frame3", "&Misc. Documents"};
    zor::TextBox txtMiscDoc{Frame3, "txtMiscDoc", true};
    zor::CommandButton cmdOK{*this, "cmdOK", "&OK"};
    zor::CommandButton cmdCancel{*this, "cmdCancel", "&Close"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // direction 0 towards the picks, 1 back.
    void MoveDocument(int direction, const std::string &text);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;

private:
    void MoveRow(int from);
    void OK();
    frmSivra &referral_;
    TwoLists lists_;
};

} // namespace zorvane
