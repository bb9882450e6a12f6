// The start-up window: the program's first window and the last to close. It
// connects and signs the user on, has the versions and keys loaded, refuses
// a user without the program's key and offers the main buttons that the
// user's keys allow.
#pragma once

#include "platform/controls/commondialog.h"
#include "platform/forms/controlarray.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/menu.h"
#include "platform/forms/resizer.h"

namespace zorvane {

class frmOptions : public zor::Form {
public:
    frmOptions();

    zor::Frame ssPanel1{*this, "ssPanel1"};
    zor::Label lblOptDisplay{ssPanel1, "lblOptDisplay", "Qorvel Zorvane"};
    zor::Label panStatus{ssPanel1, "panStatus"};
    zor::Image Image1{ssPanel1, "Image1"};
    zor::ControlArray<zor::CommandButton> cmdOption{"cmdOption"};
    zor::CommonDialog CommonDialog{*this, "CommonDialog"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    zor::Menu mnuFile{*this, "mnuFile", "&File"};
    zor::Menu mnuPatientChart{mnuFile, "mnuPatientChart", "Patient &Data..."};
    zor::Menu mnuUserOptions{mnuFile, "mnuUserOptions", "&User Options"};
    zor::Menu mnuMyLabs{mnuFile, "mnuMyLabs", "&My Labs"};
    zor::Menu mnuFileSep{mnuFile, "mnuFileSep", "-"};
    zor::Menu mnuReconnect{mnuFile, "mnuReconnect", "&Reconnect"};
    zor::Menu mnuClearConnectionCount{mnuFile, "mnuClearConnectionCount",
                                      "Clear Co&nnection Count"};
    zor::Menu mnuExit{mnuFile, "mnuExit", "E&xit"};
    zor::Menu mnuDefaults{*this, "mnuDefaults", "&Defaults"};
    zor::Menu mnuUnkDX{mnuDefaults, "mnuUnkDX", "&Unknown Diagnosis"};
    zor::Menu mnuChooseDX{mnuDefaults, "mnuChooseDX", "&Choose Diagnosis"};
    zor::Menu mnuDefVisits{mnuDefaults, "mnuDefVisits", "&Zorvane Visit Defaults..."};
    zor::Menu mnuHelp{*this, "mnuHelp", "&Help"};
    zor::Menu mnuPatChtHelp{mnuHelp, "mnuPatChtHelp", "Zorvane &Help"};
    zor::Menu mnuAbout{mnuHelp, "mnuAbout", "&About..."};

    void GetDXOption();
    void SetDxOption(const std::string &value);
    void GetVisitDefaults();
    void SetVisitDefaults();
    void LayoutOptionButtons();

    // The user holds a behavioral-health key (or is a programmer).
    bool BHOptions() const { return bBHOptions; }

protected:
    void Form_Initialize() override;
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_Unload(int &Cancel) override;

private:
    void cmdOption_Click(int index);
    void mnuDX_Click(zor::Menu &clicked, zor::Menu &other);
    void mnuReconnect_Click();
    void mnuClearConnectionCount_Click();
    void mnuDefVisits_Click();
    void mnuPatChtHelp_Click();
    void mnuAbout_Click();
    // Tests the program's key; without it the user is told and the program
    // ends (false). With it the panel and the status line are shown.
    bool PassKeyGate();
    // Closes the other windows, the last loaded first; false when one stays
    // (its user chose to keep it, on a filing in doubt).
    bool UnloadOtherWindows();
    // Shows the loading window that loads the versions and the keys of the
    // user now signed on.
    void LoadVersionsAndKeys();
    // Another user signed on again: the buttons start from the design and
    // take that user's keys.
    void LayOutForNewUser();

    bool bOptionBusy = false;
    bool bBHOptions = false;
    bool bStarting = false; // a start-up or reconnection is under way
    bool bEnding = false;
    std::string sKeysUser; // the user number whose keys are loaded
};

// The registry key of the visit defaults and the diagnosis option.
inline constexpr const char *kDefaultsKey = "Software\\Qorvel\\Zorvane\\Defaults";

} // namespace zorvane
