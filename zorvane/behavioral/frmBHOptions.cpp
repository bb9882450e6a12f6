/*
 * Builds the behavioral-health menu and connects its windows to the rest of the application.
 * ConnectBehavioral stores the openers in the start-up, patient and behavioral-health opener
 * tables, and ShowBHOptions then shows the menu modally. The constructor makes one button per
 * kOptionButtons row, tagged with the key it needs. LayoutOptionButtons hides the buttons whose
 * key the user lacks and stacks the rest. Each click runs the matching opener, guarded by
 * bOptionBusy.
 */
#include "zorvane/behavioral/frmBHOptions.h"
#include "zorvane/behavioral/frmSuicide.h"

#include "zorvane/behavioral/frmAdm.h"
#include "zorvane/behavioral/frmGroup.h"
#include "zorvane/behavioral/frmVisit.h"
#include "zorvane/behavioral/frmVisitReg.h"
#include "zorvane/behavioral/frmVisitType.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/keygate.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"

#include <cmath>

namespace zorvane {

namespace {

struct OptionButton {
    const char *caption;
    const char *tag;
    const char *toolTip;
};

const OptionButton kOptionButtons[] = {
    {"&Group Entry", "ZORBHG", "Group Session Entry"},
    {"&Administrative Entry", "ZORBHA", "Administrative Entry"},
    {"&Visit Entry", "ZORBHV", "VisitCentric Entry"},
    {"&Suicide Entry", "ZORSUI", "Suicide Entry"},
    {"&Close", "", "Exits User from Zorvane Application"},
};
// Close is the last row of kOptionButtons, and the loops run up to it inclusive.
constexpr int kClose = 4;
constexpr int kRowsPerColumn = 5;
// These are designed twips: tops 585 apart for buttons 600 high, so neighbours overlap by 15.
constexpr double kRowStep = 585, kButtonHeight = 600;

void Open(const std::function<void()> &opener) {
    // An unset opener does nothing, so a button whose window is not connected is a no-op.
    if (opener) opener();
}

} // namespace

BHWindowOpeners &BHOpeners() {
    static BHWindowOpeners openers;
    return openers;
}

void ConnectBehavioral() {
    Openers().BHOptions = ShowBHOptions;
    PatientOpeners().VisitType = ShowVisitType;
    BHOpeners().Visit = ShowVisit;
    BHOpeners().Adm = ShowAdm;
    // Group entry.
    ConnectGroup();
    ConnectVisitReg();
    ConnectSuicide();
}

void ShowBHOptions() {
    frmBHOptions window;
    window.Show(zor::vbModal);
}

frmBHOptions::frmBHOptions() : Form("frmBHOptions") {
    SetCaption("Behavioral Health Options");
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 9480, 5070);
    ssPanel1.Move(1356, 225, 6768, 4215);
    ssPanel1.SetBorderStyle(0);
    lblOptDisplay.Move(30, 105, 6705, 585);
    lblOptDisplay.SetAlignment(zor::vbCenter);
    lblOptDisplay.SetForeColor(zor::vbWhite);
    lblOptDisplay.SetBackColor(zor::RGB(0, 0, 128));
    lblOptDisplay.SetFont({"MS Sans Serif", 18, true});
    for (int i = 0; i <= kClose; ++i) {
        const OptionButton &b = kOptionButtons[i];
        zor::CommandButton &c = cmdOption.Add(i, ssPanel1, b.caption);
        c.Move(2385, 960 + i * static_cast<int>(kRowStep), 1995, static_cast<int>(kButtonHeight));
        c.SetTag(b.tag);
        c.SetKeyTag(b.tag);
        c.SetToolTipText(b.toolTip);
        c.Click = [this, i] { cmdOption_Click(i); };
    }
}

void frmBHOptions::Form_Load() {
    SetFormWindowState(*this);
    vsElasticLight1.SetActive(true);
}

void frmBHOptions::Form_Activate() { LayoutOptionButtons(); }

void frmBHOptions::Form_Resize() {
    LayoutOptionButtons();
    SyncWindowState(*this);
}

void frmBHOptions::LayoutOptionButtons() {
    const int w = cmdOption[0].Width();
    // The designed step (585 twips for buttons 600 high), scaled as the
    // window is: the distance from button 0 to button 1 would be 0 once
    // button 1 has taken the first place, and every button would then land
    // on the same row at the next activation.
    const int s = static_cast<int>(std::lround(cmdOption[0].Height() * kRowStep / kButtonHeight));
    // base is one step above button 0, so row 1 lands on button 0's current top.
    const int base = cmdOption[0].Top() - s;
    // column starts one width to the left; the first row 1 adds w back, giving button 0's left.
    int column = cmdOption[0].Left() - w;
    int n = 0;
    for (int i = 0; i <= kClose; ++i) {
        zor::CommandButton &b = cmdOption[i];
        // A button hidden once is not looked at again.
        if (b.Visible() && !b.Tag().empty()) b.SetVisible(UserHasKey(b.Tag()));
        if (!b.Visible() || i == kClose) continue;
        ++n;
        // The fifth place of the first column is Close's.
        if (n == kRowsPerColumn) ++n;
        // For example, with buttons 0 and 2 visible, n runs 1 and 2, giving rows 1 and 2 of one
        // column. Close then goes to row 3.
        int r = n % kRowsPerColumn;
        if (r == 0) r = kRowsPerColumn;
        if (r == 1) column += w;
        b.Move(column, base + r * s, b.Width(), b.Height());
        if (r == kRowsPerColumn) column += w;
    }
    zor::CommandButton &close = cmdOption[kClose];
    // Close sits right under the last counted button, or in the fifth row once a column is full.
    close.Move(cmdOption[0].Left(), base + s * (n < kRowsPerColumn ? n + 1 : kRowsPerColumn),
               close.Width(), close.Height());
}

void frmBHOptions::cmdOption_Click(int index) {
    // A window opened by an earlier click is still open.
    if (bOptionBusy) return;
    if (index == kClose) {
        Unload();
        return;
    }
    // The flag stays set while the opened modal window runs, so a click reaching this menu
    // meanwhile is dropped.
    bOptionBusy = true;
    switch (index) {
    case 0: Open(BHOpeners().Group); break;
    case 1: Open(BHOpeners().Adm); break;
    case 2: Open(BHOpeners().Visit); break;
    case 3: Open(Openers().SuicideEntry); break;
    default: break;
    }
    bOptionBusy = false;
}

} // namespace zorvane
