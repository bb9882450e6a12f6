/*
 * The main options window. On activation it connects to the server, loads versions and keys
 * through the loading window, requires the ZORVANE key, reads the visit defaults, and lays out the
 * option buttons allowed by the user's keys. Buttons and menus open other windows through
 * Openers(), and an empty entry opens nothing. bStarting and bEnding stop the activations caused
 * by sign-on dialogs, the loading window or closing windows from starting the program again.
 * Reconnect, clear-connection-count and unload all close the other windows first, while the
 * connection still exists. The diagnosis choice and the visit defaults are kept in the registry.
 */
#include "zorvane/startup/frmOptions.h"

#include "platform/com/com.h"
#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/startup/frmAboutLab.h"
#include "zorvane/startup/frmMessage.h"
#include "zorvane/startup/frmOpt.h"
#include "zorvane/startup/startup.h"
#include "zorvane/startup/startup_globals.h"

#include <cmath>
#include <cstdlib>

namespace zorvane {

namespace {

// The tag is both the key tag and the security key that LayoutOptionButtons tests. An empty tag
// means no key test.
struct OptionButton {
    const char *caption;
    const char *tag;
    const char *toolTip;
    int left, top;
    bool visible;
};

// Code refers to these by index: 0 Select Patient, 3 Exit, 5 Telnet, 6 BH Options, 7 Suicide
// Entry. Entries 1 and 4 start hidden, and LayOutForNewUser never shows them.
const OptionButton kOptionButtons[] = {
    {"&Select Patient", "ZORMNPO", "Allows User to Select a Patient", 2295, 1275, true},
    {"&User Options", "ZORMNUO", "User Options are Currently Under Development", 2295, 1875, false},
    {"&My Labs", "ZORMNML", "All Patients' Labs Ordered by Current User", 2295, 2475, true},
    {"E&xit", "", "Exits User from Zorvane Application", 2295, 3660, true},
    {"&Patient Options...", "xZORMNPOXXX", "", 4275, 1275, false},
    {"&Telnet", "ZORMNTN", "Remote Access to Varnix", 2295, 3075, true},
    {"&BH Options", "", "Behavioral Health Options", 4275, 1275, true},
    {"S&uicide Entry", "ZORSUI", "Suicide Entry", 4275, 1860, true},
};

const char *kNoProgramKey =
    "You do not hold the ZORVANE security key. Please see your system manager.";

// Any one of the three keys is enough.
bool HoldsBHKey() {
    return UserHasKey("ZORBHG") || UserHasKey("ZORBHA") || UserHasKey("ZORBHV");
}

// The WexLib registry routines, looked up by name on first use.
using GetRegistryValueFn = int32_t(int32_t, const char *, const char *, char **);
using SetRegistryValueStrFn = int32_t(int32_t, const char *, const char *, const char *);
constexpr int32_t kCurrentUser = static_cast<int32_t>(0x80000001u);

// Empty when goLib is missing or nothing is stored. Callers treat empty as "not stored".
std::string LibRegVal(const std::string &name) {
    std::string v;
    if (auto lib = goLib.Get()) lib->GetRegVal(kCurrentUser, kDefaultsKey, name, v);
    return v;
}

// Succeeds only when the call returns 0 and also sets result to 0. Because result starts at -1, a
// call that leaves it unchanged counts as failure.
bool LibSetRegVal(const std::string &name, const std::string &value) {
    auto lib = goLib.Get();
    if (!lib) return false;
    int32_t result = -1;
    if (lib->SetRegValStr(kCurrentUser, kDefaultsKey, name, value, result) != 0) return false;
    return result == 0;
}

} // namespace

frmOptions::frmOptions() : Form("frmOptions") {
    SetCaption("Qorvel Zorvane - Options");
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 9480, 6360);

    ssPanel1.Move(1356, 345, 6768, 5325);
    ssPanel1.SetBorderStyle(0);

    lblOptDisplay.Move(30, 105, 6705, 585);
    lblOptDisplay.SetAlignment(zor::vbCenter);
    lblOptDisplay.SetForeColor(zor::vbWhite);
    lblOptDisplay.SetBackColor(zor::RGB(0, 0, 128));
    lblOptDisplay.SetFont({"MS Sans Serif", 24, true});

    panStatus.Move(1050, 4620, 4695, 285);
    panStatus.SetAlignment(zor::vbCenter);
    panStatus.SetBorderStyle(1);
    panStatus.SetForeColor(zor::vbBlue);
    panStatus.SetToolTipText("Current User and Facility");

    Image1.Move(495, 2145, 1245, 1230);
    Image1.SetStretch(true);
    Image1.LoadPicture(zor::App::Path() + "/Help/zorvane.png");

    for (int i = 0; i < 8; ++i) {
        const OptionButton &b = kOptionButtons[i];
        zor::CommandButton &c = cmdOption.Add(i, ssPanel1, b.caption);
        c.Move(b.left, b.top, 1995, 600);
        c.SetTag(b.tag);
        c.SetKeyTag(b.tag);
        c.SetToolTipText(b.toolTip);
        c.SetVisible(b.visible);
        // Each button passes its own index, which cmdOption_Click switches on.
        c.Click = [this, i] { cmdOption_Click(i); };
    }
    // Escape presses Telnet, as designed.
    cmdOption[5].SetCancel(true);

    // Unknown DX starts checked until GetDXOption reads the stored choice.
    mnuUserOptions.SetVisible(false);
    mnuReconnect.SetShortcut("Ctrl+R");
    mnuUnkDX.SetChecked(true);

    // Mirrors button 0: chart mode is set before the patient window opens.
    mnuPatientChart.Click = [] {
        gbChartMode = kTrue;
        if (Openers().ChoosePatient) Openers().ChoosePatient();
    };
    mnuMyLabs.Click = [] {
        if (Openers().MyLabs) Openers().MyLabs();
    };
    mnuReconnect.Click = [this] { mnuReconnect_Click(); };
    mnuClearConnectionCount.Click = [this] { mnuClearConnectionCount_Click(); };
    mnuExit.Click = [] { EndZorvane(); };
    // Together the two diagnosis menus act as a radio pair.
    mnuUnkDX.Click = [this] { mnuDX_Click(mnuUnkDX, mnuChooseDX); };
    mnuChooseDX.Click = [this] { mnuDX_Click(mnuChooseDX, mnuUnkDX); };
    mnuDefVisits.Click = [this] { mnuDefVisits_Click(); };
    mnuPatChtHelp.Click = [this] { mnuPatChtHelp_Click(); };
    mnuAbout.Click = [this] { mnuAbout_Click(); };
}

// GetDXOption, called from Form_Load, splits the registry reply by gsRecordSep, so these must be
// set by then.
void frmOptions::Form_Initialize() {
    gsTextMark = std::string(1, '\x1a');
    gsLineSep = std::string(1, '\x1e');
    gsMailLineSep = std::string(1, '\xaf');
    gsRecordSep = std::string(1, '\x1e');
}

// The data-view dates stay empty until GetVisitDefaults fills them. The panel stays hidden until
// the key gate passes.
void frmOptions::Form_Load() {
    SetFormWindowState(*this);
    vsElasticLight1.SetActive(true);
    gnViewOption = 2;
    gnViewNumber = 10;
    gsDataViewStart.clear();
    gsDataViewEnd.clear();
    bOptionBusy = false;
    bEnding = false;
    ssPanel1.SetVisible(false);
    GetDXOption();
}

// gnWindowState keeps the window state after each resize.
void frmOptions::Form_Resize() {
    LayoutOptionButtons();
    gnWindowState = static_cast<int16_t>(WindowState());
}

void frmOptions::Form_Activate() {
    // The sign-on dialogs and the loading window activate this window again
    // when they close; the start-up already under way carries on.
    if (bStarting || bEnding || zor::ProgramEnding()) return;
    auto server = goServer.Get();
    if (!server) {
        ErrMsg(goServer.LastCreateError().empty()
                   ? "The server connection object could not be made."
                   : goServer.LastCreateError());
        EndZorvane(1);
        return;
    }
    // Developer mode is switched off and then read back. Auto-connect follows whatever the server
    // reports.
    server->put_DeveloperMode(kFalse);
    int16_t developer = 0;
    server->get_DeveloperMode(developer);
    server->put_AutoConnect(developer != 0 ? kTrue : kFalse);
    // Already connected means an ordinary reactivation, so nothing more happens.
    if (ServerIsOpen()) return;

    // Set before Connect, because the sign-on dialogs activate this window again while it runs.
    bStarting = true;
    int16_t connected = 0;
    server->Connect(connected);
    if (connected == 0) {
        std::string error;
        server->get_LastError(error);
        if (!error.empty()) {
            ErrMsg(error);
            int16_t connections = 0;
            server->get_Connections(connections);
            // On a failed sign-on with more than one connection counted, the count is cleared
            // before the program ends.
            if (connections > 1) server->ClearConnections();
        }
        bStarting = false;
        EndZorvane(1);
        return;
    }
    LoadVersionsAndKeys();
    // The loading window may have ended the program.
    if (zor::ProgramEnding()) return;
    bool passed = PassKeyGate();
    bStarting = false;
    if (!passed) return;
    GetVisitDefaults();
    if (HoldsBHKey()) bBHOptions = true;
    LayoutOptionButtons();
}

// The loading window lives in its own block, so it is destroyed before the DUZ is read. sKeysUser
// records whose keys are now loaded.
void frmOptions::LoadVersionsAndKeys() {
    gnLoaderMode = 0;
    {
        frmMessage loading;
        loading.Show(zor::vbModal);
    }
    sKeysUser = ServerDUZ();
}

// LayoutOptionButtons hides visible buttons whose key the former user lacked, and it tests only
// visible buttons. Their design visibility must therefore be restored before the new user's keys
// are tested.
void frmOptions::LayOutForNewUser() {
    for (int i = 0; i < 8; ++i)
        if (i != 1 && i != 4) cmdOption[i].SetVisible(kOptionButtons[i].visible);
    bBHOptions = HoldsBHKey();
    LayoutOptionButtons();
}

// Without the key the program ends. With it the panel is shown, which lets LayoutOptionButtons
// act.
bool frmOptions::PassKeyGate() {
    if (!UserHasKey("ZORVANE")) {
        InfoMsg(kNoProgramKey);
        EndZorvane(1);
        return false;
    }
    ssPanel1.SetVisible(true);
    gsUserName = ServerUserName();
    panStatus.SetCaption(gsUserName + " in " + ServerFacility());
    return true;
}

// s is the design gap between buttons 0 and 1. Visible buttons other than Exit are counted by n in
// columns of five rows, and n skips 5 to leave row 5 of column one for Exit. For example, with
// buttons 0, 2, 5, 6 and 7 visible, n runs 1 to 4 in column one, and button 7 gets n = 6, which
// puts it at row 1 of column two. Exit then goes to row 5.
void frmOptions::LayoutOptionButtons() {
    const int x0 = cmdOption[0].Left();
    const int y0 = cmdOption[0].Top();
    const int w = cmdOption[0].Width();
    const int s = cmdOption[1].Top() - cmdOption[0].Top();
    int n = 0;
    // Button 6 has no tag, so only bBHOptions decides whether it shows.
    cmdOption[6].SetVisible(bBHOptions);
    const bool panelShown = ssPanel1.Visible();
    for (int i = 0; i <= 7; ++i) {
        zor::CommandButton &b = cmdOption[i];
        if (panelShown && b.Visible() && !b.Tag().empty()) {
            b.SetVisible(UserHasKey(b.Tag()));
        }
        if (panelShown && b.Visible() && i != 3) {
            ++n;
            if (n == 5) n = 6;
            int r = n % 5;
            if (r == 0) r = 5;
            int c = (n - r) / 5 + 1;
            b.Move(x0 + (c - 1) * w, y0 + (r - 1) * s, b.Width(), b.Height());
        }
    }
    if (!panelShown) return;
    // With fewer than five counted buttons, Exit sits right below the last of them; otherwise it
    // takes the free row 5.
    const int exitRow = n < 5 ? n + 1 : 5;
    zor::CommandButton &exitButton = cmdOption[3];
    exitButton.Move(cmdOption[0].Left(), y0 + (exitRow - 1) * s, exitButton.Width(),
                    exitButton.Height());
}

// bOptionBusy ignores clicks while a window opened from here is running.
void frmOptions::cmdOption_Click(int index) {
    if (bOptionBusy) return;
    bOptionBusy = true;
    switch (index) {
    case 0:
        gbChartMode = kTrue;
        if (Openers().ChoosePatient) Openers().ChoosePatient();
        break;
    case 2:
        zor::Screen::SetMousePointer(zor::vbDefault);
        if (Openers().MyLabs) Openers().MyLabs();
        break;
    case 3:
        // Busy is cleared before Unload, because a refused unload leaves this window open and
        // usable.
        bOptionBusy = false;
        Unload();
        return;
    case 4: {
        gnOptionMode = 4;
        // Index 0 stays empty because frmOpt builds from index 1. "E&xit" at index 3 is the button
        // frmOpt closes on.
        gaOptionCaptions = {"", "&Add New Patient...", "&Edit Patient Data...", "E&xit"};
        frmOpt options;
        options.Show(zor::vbModal);
        break;
    }
    case 5:
        if (Openers().Telnet) Openers().Telnet();
        break;
    case 6:
        if (Openers().BHOptions) Openers().BHOptions();
        break;
    case 7:
        if (Openers().SuicideEntry) Openers().SuicideEntry();
        break;
    default: // User Options: under development
        break;
    }
    bOptionBusy = false;
}

// Checking either menu unchecks the other. gnDxOption is 1 for Choose and 0 for Unknown, and it is
// written to the registry.
void frmOptions::mnuDX_Click(zor::Menu &clicked, zor::Menu &other) {
    if (clicked.Checked()) {
        clicked.SetChecked(false);
        other.SetChecked(true);
    } else {
        clicked.SetChecked(true);
        other.SetChecked(false);
    }
    gnDxOption = mnuChooseDX.Checked() ? 1 : 0;
    SetDxOption(RegistryNumberText(gnDxOption));
}

void frmOptions::mnuDefVisits_Click() {
    // Cleared first, so an empty opener or a cancelled dialog writes nothing.
    gbDialogOK = kFalse;
    if (Openers().ChangeView) Openers().ChangeView();
    if (gbDialogOK == kTrue) SetVisitDefaults();
}

void frmOptions::mnuPatChtHelp_Click() {
    CommonDialog.SetHelpFile(zor::App::Path() + "\\Help\\zor_015h.hlp");
    CommonDialog.SetHelpCommand(zor::cdlHelpContents);
    if (!CommonDialog.ShowHelp()) ErrMsg(CommonDialog.LastError());
}

void frmOptions::mnuAbout_Click() {
    frmAboutLab about;
    about.Show(zor::vbModal);
}

// Unloads newest first and skips this window. The list is read again before each unload, since one
// window may have closed others. The first refused unload stops the loop and returns false.
bool frmOptions::UnloadOtherWindows() {
    std::vector<zor::Form *> forms = zor::Forms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        if (*it == this) continue;
        // A window may have taken others with it.
        std::vector<zor::Form *> now = zor::Forms();
        if (std::find(now.begin(), now.end(), *it) != now.end() && !(*it)->Unload()) return false;
    }
    return true;
}

void frmOptions::mnuReconnect_Click() {
    auto server = goServer.Get();
    if (!server) return;
    // Closing the connection and the other windows activates this window;
    // that is no start-up.
    bStarting = true;
    // The windows are closed while the connection is there, so that one on
    // a filing in doubt can ask the server; one the user keeps open keeps
    // the connection too.
    if (!UnloadOtherWindows()) {
        bStarting = false;
        return;
    }
    DisconnectServer();
    ssPanel1.SetVisible(false);
    server->put_AutoConnect(kFalse);
    int16_t connected = 0;
    server->Connect(connected);
    if (connected == 0) {
        bStarting = false;
        EndZorvane(1);
        return;
    }
    // The keys loaded at start-up are tested again, not reloaded, as long
    // as the same user signed on; another user never works with them.
    const bool otherUser = ServerDUZ() != sKeysUser;
    if (otherUser) {
        LoadVersionsAndKeys();
        if (zor::ProgramEnding()) return;
    }
    bool passed = PassKeyGate();
    bStarting = false;
    if (passed && otherUser) LayOutForNewUser();
}

void frmOptions::mnuClearConnectionCount_Click() {
    auto server = goServer.Get();
    if (!server) return;
    // Keys are always reloaded here. The layout is redone only when another user signed on.
    bStarting = true;
    DisconnectServer();
    ssPanel1.SetVisible(false);
    server->ClearConnections();
    int16_t connected = 0;
    server->Connect(connected);
    if (connected == 0) {
        bStarting = false;
        EndZorvane(1);
        return;
    }
    const std::string formerUser = sKeysUser;
    LoadVersionsAndKeys();
    if (zor::ProgramEnding()) return;
    bool passed = PassKeyGate();
    bStarting = false;
    if (passed && sKeysUser != formerUser) LayOutForNewUser();
}

void frmOptions::Form_Unload(int &Cancel) {
    // Set first, so the activations caused by closing the other windows start nothing.
    bEnding = true;
    // As on Reconnect: the windows first, with the connection; one the user
    // keeps open keeps the program.
    if (!UnloadOtherWindows()) {
        bEnding = false;
        Cancel = 1;
        return;
    }
    DisconnectServer();
    EndZorvane();
}

// The export is looked up on each call, and status is 2 when it is missing. On any failure, "0" is
// written back and Unknown is chosen.
void frmOptions::GetDXOption() {
    std::string error;
    auto get = zor::com::ResolveExportAs<GetRegistryValueFn>("wexlib", "GetRegistryValue", &error);
    char *slot = nullptr;
    int32_t status = get ? get(kCurrentUser, kDefaultsKey, "Diagnosis", &slot) : 2;
    if (status != 0) {
        if (slot) std::free(slot);
        SetDxOption("0");
        mnuUnkDX.SetChecked(true);
        mnuChooseDX.SetChecked(false);
        gnDxOption = 0;
        return;
    }
    // The value is the text between the first and second gsRecordSep. A reply of "x", sep, "1",
    // sep gives "1" and so Choose. A number outside the int16 range becomes 0.
    std::string reply = slot ? slot : "";
    if (slot) std::free(slot);
    size_t sep = reply.find(gsRecordSep);
    std::string value = sep == std::string::npos ? "" : reply.substr(sep + 1);
    value = value.substr(0, value.find(gsRecordSep));
    double number = LeadingNumber(value);
    gnDxOption = std::fabs(number) < 32768 ? static_cast<int16_t>(number) : 0;
    mnuUnkDX.SetChecked(gnDxOption == 0);
    mnuChooseDX.SetChecked(gnDxOption != 0);
}

void frmOptions::SetDxOption(const std::string &value) {
    auto set = zor::com::ResolveExportAs<SetRegistryValueStrFn>("wexlib", "SetRegistryValueStr");
    int32_t status = set ? set(kCurrentUser, kDefaultsKey, "Diagnosis", value.c_str()) : 2;
    if (status != 0) ErrMsg("Diagnosis Default Could Not Be Set in The Registry!");
}

// When none of the four names has a stored value, the current defaults are written. Either way the
// data view ends today and starts 365 days earlier, both as mm/dd/yy, with their VADT forms kept
// as well.
void frmOptions::GetVisitDefaults() {
    bool stored = false;
    std::string v = LibRegVal("ViewOption");
    if (!v.empty()) {
        gnViewOption = 2;
        stored = true;
    }
    v = LibRegVal("ViewNumber");
    if (!v.empty()) {
        double n = LeadingNumber(v);
        gnViewNumber = std::fabs(n) < 32768 ? static_cast<int16_t>(n) : gnViewNumber;
        stored = true;
    }
    if (!LibRegVal("StartDate").empty()) stored = true;
    if (!LibRegVal("EndDate").empty()) stored = true;
    if (!stored) SetVisitDefaults();
    rt::DateTime today = rt::Date();
    gsDataViewEnd = rt::Format(today, "mm/dd/yy");
    gsDataViewStart = rt::Format(*rt::DateAdd("d", -365, today), "mm/dd/yy");
    gsDataViewStartFM = VADT(gsDataViewStart);
    gsDataViewEndFM = VADT(gsDataViewEnd);
}

// Stops at the first failed write, so the later values are not written.
void frmOptions::SetVisitDefaults() {
    if (!LibSetRegVal("ViewOption", RegistryNumberText(gnViewOption))) {
        ErrMsg("View Option Could Not Be Written To The Registry!");
        return;
    }
    if (!LibSetRegVal("ViewNumber", RegistryNumberText(gnViewNumber))) {
        ErrMsg("View Number Could Not Be Written To The Registry!");
        return;
    }
    if (!LibSetRegVal("StartDate", gsDataViewStart)) {
        ErrMsg("Starting Date Could Not Be Written To The Registry!");
        return;
    }
    if (!LibSetRegVal("EndDate", gsDataViewEnd))
        ErrMsg("Ending Date Could Not Be Written To The Registry!");
}

} // namespace zorvane
