// The look-up of a referral's two outside parties side by side: a primary
// vendor by name or employer number, and a referred-care provider, each
// list paged 50 rows at a time. OK writes the choices into the current
// referral's vendor and other provider.
#pragma once

#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"

#include <string>

namespace zorvane {

class frmVendors : public zor::Form {
public:
    frmVendors();

    zor::Frame frPrimVendFrame1{*this, "frPrimVendFrame1", " Primary Vendors "};
    zor::Label Label1{frPrimVendFrame1, "Label1", "&Vendor Name Or EIN:"};
    zor::TextBox txtVendor{frPrimVendFrame1, "txtVendor"};
    zor::CommandButton cmdDisplay1{frPrimVendFrame1, "cmdDisplay1", "&1. Display"};
    zor::ListView lvVendors{frPrimVendFrame1, "lvVendors"};
    zor::Frame frPrimVendFrame2{*this, "frPrimVendFrame2", " Sivra Specific Providers "};
    zor::Label Label2{frPrimVendFrame2, "Label2", "Sivra &Provider Name:"};
    zor::TextBox txtProvider{frPrimVendFrame2, "txtProvider"};
    zor::CommandButton cmdDisplay2{frPrimVendFrame2, "cmdDisplay2", "&2. Display"};
    zor::ListView lvProviders{frPrimVendFrame2, "lvProviders"};
    zor::CommandButton cmdOK{*this, "cmdOK", "&OK"};
    zor::CommandButton cmdExit{*this, "cmdExit", "&Close"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    std::string sReply;
    std::string sMoreVendors, sMoreProviders;

    // False when the server could not be reached (said; the list stays).
    bool GetVendors();
    bool GetProviders();
    void DisplayVendors();
    void DisplayProviders();
    void GetMoreVendors();
    void GetMoreProviders();

protected:
    void Form_Load() override;

private:
    void SearchVendors();
    void SearchProviders();
    // A side after its search: "?" leaves the box empty; a lone row goes
    // into the box and the focus on to `next`, otherwise back to the box.
    void AfterSearch(zor::ListView &list, zor::TextBox &box, zor::Control &next);
    // A side's row double-clicked or Entered: "..MORE" brings its next
    // page; another row goes into the box and the focus on to `next`.
    void RowChosen(zor::ListView &list, zor::TextBox &box, zor::Control &next, void (frmVendors::*more)());
    void OK();
};

} // namespace zorvane
