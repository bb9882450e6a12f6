// The local service categories of the referral being entered: the site's
// categories in one list, the chosen ones in the other; OK makes the chosen
// ones the current referral's.
#pragma once

#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"
#include "zorvane/referral/twolists.h"

#include <string>
#include <vector>

namespace zorvane {

class frmSCat : public zor::Form {
public:
    frmSCat();

    zor::Frame frSerCatFrame1{*this, "frSerCatFrame1", " Service Categories "};
    zor::ListView lvSCat{frSerCatFrame1, "lvSCat"};
    zor::Frame frChosSerCatFrame2{*this, "frChosSerCatFrame2", " Chosen Service Categories "};
    zor::ListView lvChosenSCat{frChosSerCatFrame2, "lvChosenSCat"};
    zor::CommandButton cmdOK{*this, "cmdOK", "&OK"};
    zor::CommandButton cmdCancel{*this, "cmdCancel", "&Close"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // The first page's reply, and the data records of every page in their
    // order (the first page's record 2 first).
    std::string sReply;
    std::vector<std::string> aRecords;

    void GetServiceCategories();
    void ShowServiceCategories();
    // direction 0 towards the chosen list, 1 back.
    void MoveServiceCategory(int direction, const std::string &name, const std::string &ien, int order);

protected:
    void Form_Load() override;
    void Form_Resize() override;

private:
    void MoveRow(int from);
    void OK();
    TwoLists lists_;
};

} // namespace zorvane
