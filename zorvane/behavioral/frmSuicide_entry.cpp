// What the suicide form's controls do while the user enters: the combo boxes
// and the text boxes they open, the choosers, the date, the check boxes of
// methods, substance use and factors, the two entry lists and the pages.
#include "zorvane/behavioral/frmSuicide.h"

#include "platform/forms/defaultform.h"
#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/lookups.h"
#include "zorvane/common/pieces.h"

namespace zorvane {

// File-local names live in their own namespace: the unity build joins files.
namespace suicide_entry {

// Bit values of the Shift argument of Form_KeyDown: Ctrl is tested with 2 and Shift with 1, so
// Ctrl+Shift arrives as 3.
constexpr int kCtrlMask = 2;
constexpr int kShiftMask = 1;

// Only the checked state counts; any other value of the box gives false.
bool Checked(const zor::CheckBox &box) { return box.Value() == zor::vbChecked; }

// The first word (up to the first blank), upper-cased.
std::string FirstWord(const std::string &text) { return rt::UCase(text.substr(0, text.find(' '))); }

// Texts that travel as a "^"-piece of a row record.
bool HoldsSeparator(const std::string &text) {
    // A "^" would split the "^"-pieces of a row record. Control characters and 127 are refused as
    // well, so an answer that still holds the 0x1E separator is refused too, because 30 is below
    // 32.
    for (unsigned char c : text)
        if (c == '^' || c < 32 || c == 127) return true;
    return false;
}

// Piece `piece` of a row record replaced, by the general routine library.
std::string SetRowPiece(const std::string &text, int piece, const std::string &value) {
    // The copy is returned unchanged when the general routine library cannot be had.
    std::string out = text;
    if (auto lib = goLib.Get()) lib->SetPiece(text, value, "^", int16_t(piece), out);
    return out;
}

} // namespace suicide_entry


// The overdose family of the two entry lists, flagged true so that AddRows and EditRowText also
// keep method 7's state up to date.
frmSuicide::EntryList frmSuicide::Overdoses() {
    return {lvMethodOverdosed, aOverdoseRows, nOverdoseCount, cmdMethodEdit, "KELVO SUICIDE DRUG TYPES",
            "Method", "Other Method", "Method Involved", "Method", true};
}

frmSuicide::EntryList frmSuicide::Substances() {
    return {lvDrugsAbused, aSubstanceRows, nSubstanceCount, cmdDrugsEdit, "SUICIDE SUBSTANCE DRUG",
            "Substance", "Other Substance", "Substance Involved", "Substance", false};
}

// Wires every control's events. The two entry lists share one set of handlers, told apart by the
// EntryList each handler is given.
void frmSuicide::ConnectEvents() {
    // Passing true makes a successful save unload the window.
    cmdSave.Click = [this] { SaveSuicideForm(true); };
    cmdClose.Click = [this] { Unload(); };

    cboActLocation.Click = [this] { ActLocation_Click(); };
    cboEducation.Click = [this] { Education_Click(); };
    // Leaving the previous-attempts combo always turns to the method page.
    cboPreviousAttempts.LostFocus = [this] { SSTab1.SetTab(kPageMethod); };

    cmdPrimaryProvider.Click = [this] {
        const std::string chosen =
            ChooseProvider(FieldDef("PROVIDER"), sCfrmPrimaryProvider, sCfrmPrimaryProvider_IEN);
        // The chooser answers "name^IEN": piece 2 is kept as the provider's IEN and piece 1 as the
        // caption shown.
        sCfrmPrimaryProvider_IEN = GetPiece(chosen, "^", 2);
        sCfrmPrimaryProvider = GetPiece(chosen, "^", 1);
        lblPrimaryProvider.SetCaption(sCfrmPrimaryProvider);
    };
    cmdCommunityOfAct.Click = [this] {
        ChooseCommunity(sCommunity, sCommunityIEN);
        lblCommunityOfAct.SetCaption(sCommunity);
    };
    cmdDisposition.Click = [this] { ChooseDisposition(); };

    // The picker's date is copied into txtDate, the text that ValidateSuicideForm reads and
    // checks.
    dtpDate.Change = [this] { txtDate.SetText(GetControlDate(dtpDate, true)); };
    dtpDate.LostFocus = [this] {
        if (txtDate.Visible() && txtDate.Enabled()) txtDate.SetFocus();
    };

    // The check boxes are numbered from 1, and the handler is given the index it was wired with.
    for (int i = 1; i <= 9; ++i) chkMethod[i].Click = [this, i] { Method_Click(i); };
    for (int i = 1; i <= 3; ++i) chkSubstance[i].Click = [this, i] { Substance_Click(i); };
    for (int i = 1; i <= 13; ++i) chkConFact[i].Click = [this, i] { ConFact_Click(i); };

    for (EntryList l : {Overdoses(), Substances()}) {
        const bool overdose = l.overdose;
        // The family is rebuilt at each event rather than captured, because `l` is a copy that
        // ends with this loop pass.
        auto family = [this, overdose] { return overdose ? Overdoses() : Substances(); };
        (overdose ? cmdMethodAdd : cmdDrugsAdd).Click = [this, family] { AddRows(family()); };
        l.edit.Click = [this, family] { EditRowText(family()); };
        (overdose ? cmdMethodDelete : cmdDrugsDelete).Click = [this, family] { DeleteRow(family()); };
        l.list.DblClick = [this, family] { EditRowText(family()); };
        // Enter (13) opens the text of the selected row; setting key to 0 swallows the keystroke.
        l.list.KeyPress = [this, family](int &key) {
            if (key != 13) return;
            key = 0;
            EditRowText(family());
        };
        l.list.ItemClick = [this, family](zor::ListItem &) { RowClicked(family()); };
    }

    // Leaving these controls for one on a page not shown turns the page.
    auto turnOnLeave = [this](zor::Control &c, bool followModifier) {
        c.LostFocus = [this, followModifier] { LeavePageControl(followModifier); };
    };
    // The first and last boxes of the method and factor pages, and all three substance boxes, pass
    // on the modifier that Form_KeyDown recorded. The buttons and text boxes at 113 ignore it.
    for (zor::Control *c : {static_cast<zor::Control *>(&chkMethod[1]), static_cast<zor::Control *>(&chkMethod[9]),
                            static_cast<zor::Control *>(&chkConFact[1]),
                            static_cast<zor::Control *>(&chkConFact[13])})
        turnOnLeave(*c, true);
    for (int i = 1; i <= 3; ++i) turnOnLeave(chkSubstance[i], true);
    for (zor::Control *c : std::initializer_list<zor::Control *>{
             &cmdMethodAdd, &cmdMethodEdit, &cmdMethodDelete, &cmdDrugsAdd, &cmdDrugsEdit, &cmdDrugsDelete,
             &txtMethodOther, &txtConFactOther})
        turnOnLeave(*c, false);

    SSTab1.TabClick = [this](int) { PageChanged(); };
    // Tab types into the narrative while it has the focus.
    txtDescription.GotFocus = [this] { ClearTabStops(*this); };
    // The stops saved in aTabStops come back once the narrative is left.
    txtDescription.LostFocus = [this] { RestoreTabStops(*this, aTabStops); };
}

// ---- combo boxes and choosers ----------------------------------------------------------

void frmSuicide::ActLocation_Click() {
    // Trimmed, cut to nine characters and upper-cased, the text must be exactly OTHER. "Other"
    // matches, while "Other place" becomes "OTHER PLA" and does not.
    const std::string text = rt::UCase(rt::Trim(cboActLocation.Text()).substr(0, 9));
    SetRequiredLook(txtActLocation, text == "OTHER" ? kTrue : kFalse);
}

void frmSuicide::Education_Click() {
    // An exact, case-sensitive match opens the grade text box.
    SetRequiredLook(txtEducation, cboEducation.Text() == "LESS THAN 12 YEARS" ? kTrue : kFalse);
}

void frmSuicide::OpenIfOther(zor::TextBox &box, const std::string &name) {
    // "Other - specify" gives OTHER and opens the box; "Otherwise" gives OTHERWISE and closes it.
    SetRequiredLook(box, suicide_entry::FirstWord(name) == "OTHER" ? kTrue : kFalse);
}

void frmSuicide::ChooseDisposition() {
    // The shared chooser kind is reset before the shared chooser form is set up.
    gnChooserKind = 0;
    auto &dlg = zor::DefaultForm<frmChoose>();
    // "?" goes in before showing. An empty value after the dialog means nothing was chosen, and
    // the earlier disposition stays.
    dlg.sValue = "?";
    dlg.sFile = "KELVO SUICIDE DISPOSITION TYPES";
    dlg.sItem = "Disposition";
    dlg.sXref = "B";
    dlg.sColumns = "Disposition,.01,49|IEN,IEN,6";
    dlg.Show(zor::vbModal);
    if (dlg.sValue.empty()) return;
    sDisposition = dlg.sValue;
    sDispositionIEN = dlg.sIEN;
    lblDisposition.SetCaption(sDisposition);
    OpenIfOther(txtDisposition, sDisposition);
}

// ---- check boxes -----------------------------------------------------------------------

void frmSuicide::EnableOverdoseList(bool on) {
    for (zor::Control *c : std::initializer_list<zor::Control *>{&cmdMethodAdd, &cmdMethodEdit, &cmdMethodDelete,
                                                                 &frOverdoseUsing})
        c->SetEnabled(on);
    lvMethodOverdosed.SetVisible(on);
}

void frmSuicide::EnableSubstanceList(bool on) {
    for (zor::Control *c :
         std::initializer_list<zor::Control *>{&cmdDrugsDelete, &cmdDrugsEdit, &cmdDrugsAdd, &frDrugs})
        c->SetEnabled(on);
    lvDrugsAbused.SetVisible(on);
}

void frmSuicide::Method_Click(int i) {
    // bBusy stops re-entry: the SetValue calls below raise Method_Click again, and those nested
    // calls return at once.
    if (bBusy) return;
    bBusy = true;
    const bool checked = suicide_entry::Checked(chkMethod[i]);
    if (i == 7) EnableOverdoseList(checked);
    if (i == 8) SetTextBoxState(txtMethodOther, checked ? kTrue : kFalse);
    // Box 9 excludes the others. Because the nested clicks for 7 and 8 are ignored, the list and
    // the text box are closed here directly.
    if (i == 9 && checked) {
        for (int j = 1; j <= 8; ++j) chkMethod[j].SetValue(zor::vbUnchecked);
        EnableOverdoseList(false);
        SetTextBoxState(txtMethodOther, kFalse);
    }
    // Checking any of boxes 1 to 8 clears box 9.
    if (i < 9 && checked && suicide_entry::Checked(chkMethod[9])) chkMethod[9].SetValue(zor::vbUnchecked);
    bBusy = false;
}

void frmSuicide::Substance_Click(int i) {
    if (bBusy) return;
    bBusy = true;
    // The three boxes act as one-of-three: checking one clears the others, while unchecking one
    // leaves all three clear.
    if (suicide_entry::Checked(chkSubstance[i])) {
        for (int j = 1; j <= 3; ++j)
            if (j != i) chkSubstance[j].SetValue(zor::vbUnchecked);
        // The code is taken by index: box 1 gives "1", box 2 gives "2" and box 3 gives "U".
        if (oSuicideFile) oSuicideFile->put_Value("sSubstanceUse", "0", std::string(1, "12U"[i - 1]));
    }
    // The substance list is open only while box 2 is checked, and this is re-evaluated on every
    // click.
    EnableSubstanceList(suicide_entry::Checked(chkSubstance[2]));
    bBusy = false;
}

void frmSuicide::ConFact_Click(int i) {
    if (bBusy) return;
    // Not busy: the boxes cleared here run this too (13 then hides its text).
    if (suicide_entry::Checked(chkConFact[i])) {
        // Box 12 excludes every other factor. Checking it while 3 and 13 are checked clears both,
        // and the nested call for 13 closes txtConFactOther.
        if (i == 12) {
            for (int j = 1; j <= 13; ++j)
                if (j != 12) chkConFact[j].SetValue(zor::vbUnchecked);
        } else {
            chkConFact[12].SetValue(zor::vbUnchecked);
        }
    }
    if (i == 13) SetTextBoxState(txtConFactOther, suicide_entry::Checked(chkConFact[13]) ? kTrue : kFalse);
    bBusy = false;
}

// ---- the two entry lists ---------------------------------------------------------------

std::string frmSuicide::AskDrugText(const EntryList &l, const std::string &name, const std::string &text) {
    auto &opener = SuicideDrugTextOpener();
    // With no opener set, the text prompt counts as cancelled.
    if (!opener) return kDrugTextCancel;
    const std::string answer = opener({l.caption, l.frame, l.label, name, text});
    // The answer is split on 0x1E, and a second piece of "Cancel" means the user cancelled.
    if (GetPiece(answer, "\x1e", 2) == "Cancel") return kDrugTextCancel;
    if (suicide_entry::HoldsSeparator(answer)) {
        ErrMsg("The text of " + name + " holds a character that cannot be sent to the server (^ or a "
               "control character)!");
        return kDrugTextCancel;
    }
    return answer;
}

void frmSuicide::AddRows(EntryList l) {
    gnChooserKind = 0;
    auto &dlg = zor::DefaultForm<frmChoose>();
    dlg.sFile = l.file;
    dlg.sXref = "B";
    dlg.sItem = l.item;
    dlg.sValue = "?";
    dlg.sIEN.clear();
    // The multi-select chooser writes its picks straight into the entry list. It is switched back
    // to single choice afterwards because the chooser form is shared.
    dlg.bMultiSelect = kTrue;
    dlg.lvTarget = &l.list;
    dlg.sTargetColumns = "i,+,1,A,2";
    dlg.nCheckColumn = 3;
    dlg.Show(zor::vbModal);
    dlg.lvTarget = nullptr;
    dlg.bMultiSelect = kFalse;

    auto &items = l.list.ListItems();
    for (int r = 1; r <= items.Count(); ++r) {
        zor::ListItem &row = items(r);
        // Rows the chooser has just added carry "i" as their text; rows numbered earlier are
        // skipped.
        if (row.Text() != "i") continue;
        // A stored overdose method (state "1") is marked "2", so the save files its entry again
        // together with the new drugs.
        if (l.overdose && aMethodState[7][0] == "1") aMethodState[7][0] = "2";
        ++l.count;
        row.SetText(std::to_string(l.count));
        // The rows are counted from 1 and slot 0 is unused. With a count of 2 the new row gets 3,
        // the array grows to 4 slots, and the record lands in slot 3.
        l.rows.resize(size_t(l.count) + 1);
        // Piece 1 "+" means no stored entry yet, piece 2 is the chosen pointer, piece 4 "A" marks
        // an addition, and piece 5 will hold the text.
        l.rows[size_t(l.count)] = "+^" + row.SubItem(kColPointer) + "^^A";
        const std::string name = row.SubItem(kColName);
        if (suicide_entry::FirstWord(name) != "OTHER") continue;
        const std::string text = AskDrugText(l, name, row.SubItem(kColText));
        // A cancelled text still leaves the row added, only without text.
        if (text == kDrugTextCancel) continue;
        row.SetSubItem(kColText, text);
        l.rows[size_t(l.count)] = suicide_entry::SetRowPiece(l.rows[size_t(l.count)], 5, text);
    }
    if (items.Count() > 0)
        if (zor::ListItem *row = l.list.CurrentItem()) row->SetSelected(true);
}

void frmSuicide::EditRowText(EntryList l) {
    zor::ListItem *row = l.list.SelectedItem();
    // Only a selected row named OTHER... has editable text.
    if (!row || suicide_entry::FirstWord(row->SubItem(kColName)) != "OTHER") return;
    const std::string text = AskDrugText(l, row->SubItem(kColName), row->SubItem(kColText));
    // A cancelled answer, or the same text as before, changes nothing.
    if (text == kDrugTextCancel || text == row->SubItem(kColText)) return;
    row->SetSubItem(kColText, text);
    // The row's text is its slot in l.rows; an out-of-range number updates only the list cell.
    const int n = int(rt::Val(row->Text()));
    if (n < 1 || n > l.count) return;
    std::string &record = l.rows[size_t(n)];
    record = suicide_entry::SetRowPiece(record, 5, text);
    // A row still to be added stays "A". A stored row is marked "E" so that the save files its
    // text again.
    if (row->SubItem(kColAction) == "A") return;
    row->SetSubItem(kColAction, "E");
    record = suicide_entry::SetRowPiece(record, 4, "E");
    // A stored drug belongs to the stored "Overdose:" entry, rewritten at the save.
    if (l.overdose && !aMethodState[7][0].empty()) aMethodState[7][0] = "2";
}

void frmSuicide::DeleteRow(EntryList l) {
    zor::ListItem *row = l.list.SelectedItem();
    if (!row) return;
    const int n = int(rt::Val(row->Text()));
    // The record is kept and marked "D" so that PendingRemovals can remove a stored entry. The
    // list row goes, while the other rows keep their numbers.
    if (n >= 1 && n <= l.count) l.rows[size_t(n)] = suicide_entry::SetRowPiece(l.rows[size_t(n)], 4, "D");
    l.list.ListItems().Remove(row->Index());
    if (l.list.ListItems().Count() > 0)
        if (zor::ListItem *next = l.list.SelectedItem()) next->SetSelected(true);
}

void frmSuicide::RowClicked(EntryList l) {
    zor::ListItem *row = l.list.SelectedItem();
    // Edit is enabled only for a selected row named OTHER.
    l.edit.SetEnabled(row && suicide_entry::FirstWord(row->SubItem(kColName)) == "OTHER");
}

// ---- pages and keys --------------------------------------------------------------------

void frmSuicide::PageChanged() {
    // Tab changes made while the form is hidden, or during another handler, move no focus.
    if (!Visible() || bBusy) return;
    bBusy = true;
    zor::Control *first = nullptr;
    switch (SSTab1.Tab()) {
    case kPageMethod: first = &chkMethod[1]; break;
    case kPageSubstance: first = &chkSubstance[1]; break;
    case kPageFactors: first = &chkConFact[1]; break;
    case kPageNarrative: first = &txtDescription; break;
    default: break;
    }
    // The page's first control gets the focus only when it can take it.
    if (first && first->Visible() && first->Enabled()) first->SetFocus();
    bBusy = false;
}

void frmSuicide::LeavePageControl(bool followModifier) {
    NextTabPageFromControl(chkMethod[1], SSTab1, followModifier && bModifierDown);
}

void frmSuicide::Form_KeyDown(int &KeyCode, int Shift) {
    // Any modifier held at the last key press is kept for LeavePageControl.
    bModifierDown = Shift != 0;
    // Ctrl+T turns the page and Ctrl+Shift+T passes true. Setting KeyCode to 0 swallows the key.
    if (KeyCode == 'T' && (Shift & suicide_entry::kCtrlMask)) {
        NextTabPage(SSTab1, (Shift & suicide_entry::kShiftMask) != 0);
        KeyCode = 0;
    }
}

} // namespace zorvane
