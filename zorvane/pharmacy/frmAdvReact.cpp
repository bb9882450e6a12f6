/*
 * Builds and runs the adverse reaction entry. The constructor lays out the controls and wires
 * their events, Form_Load fills them from the adverse-reaction globals and locks the questions,
 * and Save checks the entry before writing it back to those globals. The date boxes are reshaped
 * when they lose focus and move focus on Enter, and history keystrokes are upper-cased. Severity
 * reaches Save only through nSeverity, which each option's Click sets and Form_Load resets to 0
 * before selecting the stored option.
 */
#include "zorvane/pharmacy/frmAdvReact.h"

#include "platform/forms/defaultform.h"
#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/common/allergyglobals.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/textroutines.h"
#include "zorvane/pharmacy/frmSuspectDrug.h"

namespace zorvane {

namespace {

const char *const kQuestions[] = {
    "&1. Patient Died",
    "&2. Treated With RX Drug",
    "&3. Life Threatening Illness",
    "&4. Required Hospitalization",
    "&5. Prolonged Hospitalization",
    "&6. Resulted In Permanent Disability",
    "&7. Event Was A Congenital Abnormality",
    "&8. Event Required Intervention ",
};

// Shifts a lower-case ASCII letter up by the distance from 'a' to 'A' (32), so 'q' (113) becomes
// 'Q' (81); every other key passes unchanged.
void Capitalise(int &keyAscii) {
    if (keyAscii >= 'a' && keyAscii <= 'z') keyAscii -= 'a' - 'A';
}

// Selection goes through the library by the box's window handle; with no library loaded, nothing
// is selected.
void SelectAll(zor::TextBox &box) {
    if (auto lib = goLib.Get()) lib->SelectText(static_cast<int32_t>(box.hWnd()));
}

// Overwrites the box with ParseDateTimeText's reading of it, so Save checks the shaped text rather
// than what was typed.
void ShapeDate(zor::TextBox &box) {
    std::string text = box.Text();
    box.SetText(ParseDateTimeText(text));
}

} // namespace

frmAdvReact::frmAdvReact() : Form("frmAdvReact") {
    SetCaption("Adverse Reaction Entry");
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 8130, 6495);

    Label1.Move(120, 120, 2535, 255);
    txtEventDate.Move(120, 375, 2535, 315);
    Label2.Move(2880, 120, 2000, 255);
    lblObserver.Move(2880, 375, 4395, 315);
    lblObserver.SetBorderStyle(1);
    cmdObs.Move(7350, 375, 555, 315);
    cmdObs.SetToolTipText("Click This Button To Enter Observer");
    Label3.Move(120, 810, 2535, 255);
    txtMDDate.Move(120, 1065, 2535, 315);
    frAdvReacSev.Move(2880, 780, 5025, 630);
    frAdvReacSev.SetForeColor(zor::RGB(128, 0, 0));
    const char *severities[] = {"Mi&ld", "Mo&derate", "&Severe"};
    // The options sit 1620 apart; option i sets nSeverity to i + 1, so Moderate (index 1) gives 2.
    for (int i = 0; i < 3; ++i) {
        zor::OptionButton &b = rbSeverity.Add(i, frAdvReacSev, severities[i]);
        b.Move(240 + i * 1620, 270, 1455, 255);
        b.Click = [this, i] { nSeverity = i + 1; };
    }
    ckAnswer.Move(120, 1560, 2535, 255);
    ckAnswer.SetToolTipText("Check This To Answer Questions");
    frQuestions.Move(120, 1860, 7785, 1410);
    frQuestions.SetForeColor(zor::RGB(128, 0, 0));
    frQuestions.SetToolTipText("Click Questions Whose Answer Is Yes");
    for (int i = 0; i < 8; ++i) {
        zor::CheckBox &q = ckQuestion.Add(i, frQuestions, kQuestions[i]);
        // Indexes 0 to 3 fill the left column and 4 to 7 the right, each 270 below the last: index
        // 5 sits at x 3900, y 255 + 1 × 270 = 525.
        q.Move(i < 4 ? 150 : 3900, 255 + (i % 4) * 270, i < 4 ? 3615 : 3780, 255);
    }
    cmdSuspectDrug.Move(120, 3390, 2295, 375);
    cmdConcomitant.Move(2565, 3390, 2295, 375);
    cmdReporter.Move(5010, 3390, 2295, 375);
    Label4.Move(120, 3885, 2535, 255);
    txtHistory.Move(120, 4140, 7785, 1695);
    txtHistory.SetFontName("Courier New");
    txtHistory.SetFontSize(8.25);
    txtHistory.SetScrollBars(2);
    cmdOK.Move(2745, 5985, 1215, 375);
    cmdExit.Move(4170, 5985, 1215, 375);
    cmdExit.SetCancel(true);

    txtEventDate.GotFocus = [this] { SelectAll(txtEventDate); };
    txtMDDate.GotFocus = [this] { SelectAll(txtMDDate); };
    txtEventDate.LostFocus = [this] { ShapeDate(txtEventDate); };
    txtMDDate.LostFocus = [this] { ShapeDate(txtMDDate); };
    // Enter in the event date moves to the observer button, and in the MD date to the history box;
    // these replace any KeyPress set before.
    DateBoxKeys(txtEventDate, cmdObs);
    DateBoxKeys(txtMDDate, txtHistory);
    txtHistory.KeyPress = [](int &key) { Capitalise(key); };
    cmdObs.Click = [this] { ChooseObserver(); };
    ckAnswer.Click = [this] { AnswerQuestions(); };
    cmdSuspectDrug.Click = [] { ShowSuspectDrug(); };
    // Concomitant drugs and the initial reporter are kept nowhere.
    cmdConcomitant.Click = [] {};
    cmdReporter.Click = [] {};
    cmdOK.Click = [this] { Save(); };
    cmdExit.Click = [this] {
        gbDialogOK = kFalse;
        Unload();
    };
}

// The handler holds `next` by reference, so that control must outlive the box; both are members
// here. Enter (13) is swallowed by setting key to 0, and other keys are upper-cased.
void frmAdvReact::DateBoxKeys(zor::TextBox &box, zor::Control &next) {
    box.KeyPress = [&next](int &key) {
        if (key == 13) {
            key = 0;
            next.SetFocus();
            return;
        }
        Capitalise(key);
    };
}

void frmAdvReact::Form_Load() {
    vsElasticLight1.SetActive(true);
    SetFormWindowState(*this);
    ApplyKeysToControls(*this);
    gbDialogOK = kFalse;
    nSeverity = 0;
    lblObserver.SetCaption(gsAdvObserver);
    txtEventDate.SetText(gsAdvEventDate);
    txtMDDate.SetText(gsAdvMDNotifiedDate);
    txtHistory.SetText(gsAdvHistory);
    // The stored severity is 1-based; 0, or a value with no matching option, leaves every option
    // unset.
    if (gnAdvSeverity > 0 && rbSeverity.Exists(gnAdvSeverity - 1)) rbSeverity[gnAdvSeverity - 1].SetValue(true);
    for (zor::CheckBox &q : ckQuestion) {
        q.SetValue(zor::vbUnchecked);
        q.SetEnabled(false);
    }
    frQuestions.SetEnabled(false);
    // Questions and suspect drugs belong to drug agents only.
    std::string agent;
    // The new allergy's record comes from the "New" entry; when it is missing, agent stays empty,
    // piece 6 holds no 'D', and the drug-only buttons are disabled.
    if (auto map = goPatientAllergies.Get()) map->get_Value("New", agent);
    if (GetPiece(agent, "^", 6).find('D') == std::string::npos)
        for (zor::Control *c : std::initializer_list<zor::Control *>{&ckAnswer, &cmdSuspectDrug, &cmdConcomitant,
                                                                     &cmdReporter})
            c->SetEnabled(false);
}

void frmAdvReact::Form_Resize() {
    SyncWindowState(*this);
}

void frmAdvReact::AnswerQuestions() {
    // Opening enables the frame before its boxes, and closing disables it after them; closing also
    // clears every answer.
    const bool open = ckAnswer.Value() == zor::vbChecked;
    if (open) frQuestions.SetEnabled(true);
    for (zor::CheckBox &q : ckQuestion) {
        if (!open) q.SetValue(zor::vbUnchecked);
        q.SetEnabled(open);
    }
    if (!open) frQuestions.SetEnabled(false);
}

// The chooser is seeded with the current observer and IEN, and what it returns is kept at once,
// even if the window is then cancelled.
void frmAdvReact::ChooseObserver() {
    gnChooserKind = 27;
    frmChoose &chooser = zor::DefaultForm<frmChoose>();
    chooser.sValue = gsAdvObserver;
    chooser.sIEN = gsAdvObserverIEN;
    chooser.Show(zor::vbModal);
    gsAdvObserver = chooser.sValue;
    gsAdvObserverIEN = chooser.sIEN;
    lblObserver.SetCaption(gsAdvObserver);
}

// Both dates are shaped first so the checks see the final text. The checks stop at the first
// failure, with focus on its field, except severity, which moves no focus. An empty MD date
// passes.
void frmAdvReact::Save() {
    ShapeDate(txtEventDate);
    ShapeDate(txtMDDate);
    if (txtEventDate.Text().empty()) {
        ErrMsg("No Event Date or Time Entered!");
        txtEventDate.SetFocus();
        return;
    }
    if (!DateOK(txtEventDate.Text())) {
        ErrMsg("Event Date Or Time Not In Proper Format!");
        txtEventDate.SetFocus();
        return;
    }
    if (!txtMDDate.Text().empty() && !DateOK(txtMDDate.Text())) {
        ErrMsg("Date or Time MD Notified Not In Proper Format!");
        txtMDDate.SetFocus();
        return;
    }
    if (nSeverity == 0) {
        ErrMsg("A Severity Was Not Chosen!");
        return;
    }
    if (lblObserver.Caption().empty()) {
        ErrMsg("No Observer Was Entered!");
        cmdObs.SetFocus();
        return;
    }
    gsAdvEventDate = txtEventDate.Text();
    gsAdvMDNotifiedDate = txtMDDate.Text();
    // nSeverity is 1 to 3 here, because 0 was turned away above.
    gnAdvSeverity = static_cast<int16_t>(nSeverity);
    gsAdvHistory = JoinHistoryLines();
    gbDialogOK = kTrue;
    Unload();
}

std::string frmAdvReact::JoinHistoryLines() {
    if (txtHistory.Text().empty()) return std::string();
    int32_t lines = 0;
    if (auto lib = goLib.Get()) lib->LineCount(static_cast<int32_t>(txtHistory.hWnd()), lines);
    std::string result;
    for (int32_t i = 1; i <= lines; ++i) {
        std::string line = GetTextBoxLine(txtHistory, i);
        line = line.substr(0, line.find("\r\n"));
        if (!result.empty()) result += "\r\n";
        result += line;
    }
    return result;
}

// The window is a local, so it lives only for the modal Show.
void ShowAdvReact() {
    frmAdvReact window;
    window.Show(zor::vbModal);
}

} // namespace zorvane
