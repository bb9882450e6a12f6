// "Behavioral Health Options": the behavioral-health menu of the start-up
// window. One button for each entry path the user's keys allow (group and
// administrative entries, the visit list, suicide forms) and Close, laid
// out one under another on every activation and resize.
#pragma once

#include "platform/forms/controlarray.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"

#include <functional>

namespace zorvane {

// Windows the options open that later work builds; an unset opener opens
// nothing. The suicide list is the start-up window's SuicideEntry opener.
struct BHWindowOpeners {
    std::function<void()> Group; // frmGroup, modal
    std::function<void()> Adm;   // frmAdm, modal
    std::function<void()> Visit; // frmVisit, modal (set by default)
};
BHWindowOpeners &BHOpeners();

class frmBHOptions : public zor::Form {
public:
    frmBHOptions();

    zor::Frame ssPanel1{*this, "ssPanel1"};
    zor::Label lblOptDisplay{ssPanel1, "lblOptDisplay", "Behavioral Health"};
    zor::ControlArray<zor::CommandButton> cmdOption{"cmdOption"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    void LayoutOptionButtons();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;

private:
    void cmdOption_Click(int index);
    bool bOptionBusy = false;
};

// Shows frmBHOptions modally (the start-up window's BHOptions opener).
void ShowBHOptions();

// Sets the openers of the behavioral-health windows built so far: the
// start-up window's BHOptions, the patient window's VisitType, VisitReg and
// Suicide and the options' Visit.
void ConnectBehavioral();

} // namespace zorvane
