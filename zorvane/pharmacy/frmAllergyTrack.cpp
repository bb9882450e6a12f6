/*
 * Builds and runs the window for a new allergic reaction. The constructor lays out the controls
 * and binds their events to the private handlers, and Form_Load reads the site's two "other" entry
 * numbers, fills the common signs and symptoms, and clears the pending agent. The agent look-up
 * and the adverse-reaction entry run through the functions in AllergyOpeners; this window reaches
 * their results only through "New" of goPatientAllergies and the adverse-reaction globals. The two
 * symptom lists trade rows through MoveToReported and MoveToSymptoms, and every insert goes
 * through InsertOrdered. cmdOther's caption records whether the other-symptom entry is open.
 */
#include "zorvane/pharmacy/frmAllergyTrack.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/common/allergyglobals.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/textroutines.h"
#include "zorvane/pharmacy/allergylookups.h"
#include "zorvane/pharmacy/pharmacywindow.h"
#include "zorvane/referral/frmDate.h"
#include "zorvane/startup/startup.h"

#include <cmath>

namespace zorvane {

namespace {

// F2 runs the comment box's "+"/"-" toggle through Form_KeyDown, which sees keys first because
// KeyPreview is set.
constexpr int kF2 = 113;
// cmdOther shows this caption while the other-symptom entry is open; cmdOther_Click tells the two
// states apart by comparing the caption with sOtherCaption.
constexpr const char *kOkCaption = "O&K";

std::string PendingAgent() {
    std::string v;
    if (auto map = goPatientAllergies.Get()) map->get_Value("New", v);
    return v;
}

void SetPendingAgent(const std::string &record) {
    if (auto map = goPatientAllergies.Get()) map->put_Value("New", record);
}

void CapitaliseTrack(int &keyAscii) {
    if (keyAscii >= 'a' && keyAscii <= 'z') keyAscii -= 'a' - 'A';
}

void SelectAllTrack(zor::TextBox &box) {
    if (auto lib = goLib.Get()) lib->SelectText(static_cast<int32_t>(box.hWnd()));
}

// The 0-based position of the row with that text (letters in either case),
// -1 when none.
int32_t InLV(zor::ListView &list, const std::string &text) {
    // The result stays -1 when the library object is not available.
    int32_t at = -1;
    if (auto lib = goLib.Get()) lib->InLV(static_cast<int32_t>(list.hWnd()), text, at);
    return at;
}

// A row is selected for the keys when the general routine finds one and the
// list has a selected item.
zor::ListItem *SelectedForKeys(zor::ListView &list) {
    // at starts at -1, so no library object means no selected row, and Enter then does nothing.
    int32_t at = -1;
    if (auto lib = goLib.Get()) lib->GetLVSelItem(static_cast<int32_t>(list.hWnd()), at);
    return at >= 0 ? list.SelectedItem() : nullptr;
}

bool HoldsName(const zor::ListView &list, const std::string &name) {
    return list.FindItem(name, zor::lvwText, 1, zor::lvwWholeWord) != nullptr;
}

// Inserts the row before the first row whose text is greater by character
// codes, or at the end.
zor::ListItem &InsertOrdered(zor::ListView &list, const std::string &name, const std::string &ien) {
    // The first row whose text is greater by byte comparison wins. For example, with rows "COUGH"
    // and "RASH", inserting "HIVES" stops at i = 2 and lands between them. An equal name goes
    // after the existing one, and at = -1 appends at the end.
    int at = -1;
    for (int i = 1; i <= list.ListItems().Count(); ++i)
        if (list.ListItems()(i).Text() > name) {
            at = i;
            break;
        }
    zor::ListItem &row = list.ListItems().Add(at, "", name);
    // The entry number sits in sub-item 1, where the moves read it back.
    row.SetSubItem(1, ien);
    return row;
}

void RemoveSelected(zor::ListView &list) {
    // Does nothing when the list has no selection. The move methods rely on the row being moved
    // being the selected one.
    if (zor::ListItem *row = list.SelectedItem()) list.ListItems().Remove(row->Index());
}

void SelectRow(zor::ListView &list, zor::ListItem &row) { list.SetSelectedItem(&row); }

} // namespace

AllergyWindowOpeners &AllergyOpeners() {
    // A single function-local instance for the whole program, built on first use. Other code fills
    // in its two functions, and an unset function is skipped by the callers.
    static AllergyWindowOpeners openers;
    return openers;
}

frmAllergyTrack::frmAllergyTrack() : Form("frmAllergyTrack") {
    SetCaption("Allergy Tracking - New Allergic Reaction");
    StartUpPosition = zor::StartUpCenterScreen;
    // Lets Form_KeyDown see F2 before the focused control does.
    KeyPreview = true;
    Move(0, 0, 9510, 7425);

    // The patient banner in the top left corner, the title and division
    // beside it.
    PlaceCornerBanner(*this, kPharmacyBannerYellow);
    lblTitle.Move(3480, 0, 4200, 255);
    lblTitle.SetFontBold(true);
    lblTitle.SetAlignment(zor::vbCenter);
    lblFacility.Move(3480, 255, 4200, 255);
    lblFacility.SetFontBold(true);
    lblFacility.SetAlignment(zor::vbCenter);

    // Left: the agent, Observed/Historical and the mechanism.
    Label2.Move(120, 600, 1815, 255);
    lblCausativeAgent.Move(120, 855, 3915, 315);
    lblCausativeAgent.SetBorderStyle(1);
    lblCausativeAgent.SetAlignment(zor::vbCenter);
    cmdCausativeAgent.Move(4110, 855, 450, 315);

    frAllergyTracObsHist.Move(120, 1290, 4440, 1215);
    rbObsHist.Add(0, frAllergyTracObsHist, "&Historical");
    rbObsHist.Add(1, frAllergyTracObsHist, "&Observed");
    rbObsHist[0].Move(150, 300, 1215, 255);
    rbObsHist[1].Move(150, 660, 1215, 255);
    lblObsDate.Move(1440, 195, 2355, 255);
    lblObsDate.SetAlignment(zor::vbCenter);
    txtObsDate.Move(1440, 450, 2355, 300);
    // The date stays read-only and out of the tab order until "Observed" is chosen.
    txtObsDate.SetLocked(true);
    txtObsDate.SetTabStop(false);
    txtObsDate.SetBackColor(BackColor());
    lblObsDate.SetForeColor(zor::RGB(128, 128, 128));
    cmdDate.Move(3840, 450, 435, 300);
    cmdDate.SetEnabled(false);
    cmdAdverse.Move(1440, 795, 2835, 330);
    cmdAdverse.SetEnabled(false);

    frAllergyTracMech.Move(120, 2595, 4440, 630);
    rbMechanism.Add(0, frAllergyTracMech, "A&llergy");
    rbMechanism.Add(1, frAllergyTracMech, "&Pharmacological");
    rbMechanism.Add(2, frAllergyTracMech, "&Unknown");
    rbMechanism[0].Move(150, 270, 1095, 255);
    rbMechanism[1].Move(1335, 270, 1695, 255);
    rbMechanism[2].Move(3120, 270, 1185, 255);

    // Right: the comment box with "+" above its right end, the actions,
    // marked items and types.
    Label1.Move(4695, 600, 1215, 255);
    cmdPlus.Move(8985, 540, 405, 300);
    cmdPlus.SetFontBold(true);
    txtComment.Move(4695, 855, 4695, 1215);
    txtComment.SetScrollBars(2);
    txtComment.SetFontName("Courier New");
    txtComment.SetFontSize(8.25);

    frActions.Move(4695, 2130, 2295, 795);
    ckVerify.Move(150, 225, 1995, 255);
    ckSignOff.Move(150, 480, 1995, 255);
    frMarked.Move(7095, 2130, 2295, 795);
    ckBand.Move(150, 225, 1995, 255);
    ckChart.Move(150, 480, 1995, 255);
    frTypes.Move(4695, 2985, 4695, 555);
    ckFood.Move(150, 225, 1215, 255);
    ckDrug.Move(1695, 225, 1215, 255);
    ckOther.Move(3240, 225, 1215, 255);
    // The type boxes are enabled only when the agent is a typed one (see cmdCausativeAgent_Click).
    for (zor::CheckBox *box : {&ckFood, &ckDrug, &ckOther})
        box->SetEnabled(false);

    // Below: the two signs/symptoms frames, "&Save" and "Clos&e".
    const long darkRed = zor::RGB(128, 0, 0);
    // The two lists of signs and symptoms take the window's lower half,
    // the other symptoms' list room for a screenful of its choices.
    frOther.Move(120, 3630, 4455, 3210);
    frOther.SetForeColor(darkRed);
    lvSymptoms.Move(120, 270, 4215, 2370);
    lblOther.Move(120, 270, 2775, 255);
    lblOther.SetVisible(false);
    txtOther.Move(120, 530, 4215, 315);
    txtOther.SetForeColor(zor::vbBlue);
    txtOther.SetVisible(false);
    lvOther.Move(120, 855, 4215, 1785);
    lvOther.SetVisible(false);
    cmdOther.Move(120, 2715, 2415, 375);
    frReported.Move(4695, 3630, 4695, 3210);
    frReported.SetForeColor(darkRed);
    lvReported.Move(120, 270, 4455, 2370);
    cmdClear.Move(120, 2715, 1215, 375);
    for (zor::Frame *f : {&frAllergyTracObsHist, &frAllergyTracMech, &frActions, &frMarked, &frTypes})
        f->SetForeColor(darkRed);
    for (zor::ListView *list : {&lvSymptoms, &lvOther, &lvReported}) {
        list->SetView(zor::lvwReport);
        list->SetHideSelection(false);
    }
    // Drag identifiers: data, never a key.
    lvSymptoms.SetTag("1");
    lvReported.SetTag("2");

    cmdSave.Move(6960, 6945, 1155, 375);
    cmdExit.Move(8235, 6945, 1155, 375);
    cmdExit.SetCancel(true);

    cmdCausativeAgent.Click = [this] { cmdCausativeAgent_Click(); };
    for (int i : {0, 1})
        rbObsHist[i].Click = [this, i] { rbObsHist_Click(i); };
    cmdDate.Click = [this] { cmdDate_Click(); };
    cmdAdverse.Click = [this] { cmdAdverse_Click(); };
    cmdPlus.Click = [this] { cmdPlus_Click(); };
    cmdExit.Click = [this] { Unload(); };
    // "&Save" files nothing: the window's reaction is never stored.
    cmdSave.Click = [] {};

    txtObsDate.GotFocus = [this] { SelectAllTrack(txtObsDate); };
    // On leaving the box, the typed date is replaced by its parsed form.
    txtObsDate.LostFocus = [this] {
        std::string text = txtObsDate.Text();
        txtObsDate.SetText(ParseDateTimeText(text));
    };
    txtObsDate.KeyPress = [this](int &key) {
        if (key == 13) {
            key = 0;
            txtComment.SetFocus();
            return;
        }
        CapitaliseTrack(key);
    };
    txtComment.KeyPress = [](int &key) { CapitaliseTrack(key); };

    // The signs and symptoms lists.
    lvSymptoms.MouseDown = [this](int, int, float x, float y) { ListRowHit(lvSymptoms, bListHit, x, y); };
    lvReported.MouseDown = [this](int, int, float x, float y) { ListRowHit(lvReported, bReportedHit, x, y); };
    // A drag needs the button still held: the lists also see the pointer
    // pass over them.
    lvSymptoms.MouseMove = [this](int button, int, float, float) {
        if (bDragArmed && button) lvSymptoms.Drag(zor::vbBeginDrag);
    };
    lvReported.MouseMove = [this](int button, int, float, float) {
        if (bDragArmed && button) lvReported.Drag(zor::vbBeginDrag);
    };
    // Releasing the button disarms the drag, so a later pass of the pointer over the list starts
    // nothing.
    lvSymptoms.MouseUp = [this](int, int, float, float) { bDragArmed = false; };
    lvReported.MouseUp = [this](int, int, float, float) { bDragArmed = false; };
    // Once a drag is over a list it is disarmed, so the drag is not begun again while it is in
    // progress.
    lvSymptoms.DragOver = [this](zor::Control &, float, float, int) { bDragArmed = false; };
    lvReported.DragOver = [this](zor::Control &, float, float, int) { bDragArmed = false; };
    lvReported.DragDrop = [this](zor::Control &source, float, float) {
        // Rows move only when they come from the other list. The Tag test keeps a drop inside
        // lvReported from moving its own row.
        if (source.Tag() != "2") MoveSelectedToReported();
    };
    lvSymptoms.DragDrop = [this](zor::Control &source, float, float) {
        if (source.Tag() != "1") MoveSelectedToSymptoms(true);
    };
    lvSymptoms.DblClick = [this] {
        if (bListHit) MoveSelectedToReported();
    };
    lvReported.DblClick = [this] {
        // No test of the common list here: a double click always moves back.
        if (lvReported.ListItems().Count() > 0 && bReportedHit) MoveSelectedToSymptoms(false);
    };
    lvSymptoms.KeyPress = [this](int &key) {
        // Enter moves a row only when both the library and the list report a selection.
        if (key == 13 && SelectedForKeys(lvSymptoms)) MoveSelectedToReported();
    };
    lvReported.KeyPress = [this](int &key) {
        if (key == 13 && SelectedForKeys(lvReported)) MoveSelectedToSymptoms(true);
    };
    lvOther.MouseDown = [this](int, int, float x, float y) { lvOther_MouseDown(x, y); };
    lvOther.DblClick = [this] {
        // The index is checked against the current count because lvOther may have been refilled
        // since the last press.
        if (!bListHit || nOtherHitIndex < 1 || nOtherHitIndex > lvOther.ListItems().Count()) return;
        TakeOtherPick(lvOther.ListItems()(nOtherHitIndex).Text());
    };
    lvOther.KeyPress = [this](int &key) {
        if (key != 13) return;
        if (zor::ListItem *row = SelectedForKeys(lvOther)) TakeOtherPick(row->Text());
    };
    cmdClear.Click = [this] { cmdClear_Click(); };
    cmdOther.Click = [this] { cmdOther_Click(); };
    txtOther.GotFocus = [this] { SelectAllTrack(txtOther); };
    txtOther.KeyPress = [this](int &key) {
        // Enter works like pressing the button: it runs the OK state of cmdOther.
        if (key == 13) {
            key = 0;
            cmdOther.SetFocus();
            cmdOther_Click();
            return;
        }
        // A name is an index value: "^" and control characters are refused.
        if (key == '^' || (key < 32 && key != 8) || key == 127) {
            key = 0;
            return;
        }
        CapitaliseTrack(key);
    };
}

void frmAllergyTrack::Form_Load() {
    ReadsOfAction reads;
    vsElasticLight1.SetActive(true);
    SetFormWindowState(*this);
    ApplyKeysToControls(*this);
    ShowPatientBanner(*this);

    // Keeps the design caption; cmdOther_Click compares with it to know whether the entry is
    // closed.
    sOtherCaption = cmdOther.Caption();
    bDragArmed = false;
    const int nine = TextWidth("9");
    for (zor::ListView *list : {&lvSymptoms, &lvReported, &lvOther}) {
        list->ColumnHeaders().Clear();
        // The first column fills the list: the entry number stays out of sight.
        const int width = list == &lvOther ? lvSymptoms.Width() : list->Width();
        list->ColumnHeaders().Add(-1, "", "Sign/Symptom", width);
        // The IEN column is six digit widths wide.
        list->ColumnHeaders().Add(-1, "", "IEN", 6 * nine);
    }

    zor::Screen::SetMousePointer(zor::vbHourglass);
    // The other-reaction number is given to typed symptoms that have no file entry of their own.
    // The other-allergy number marks typed agents.
    gsOtherReactionIEN = GetOtherReactionIEN();
    gsOtherAllergyIEN = GetOtherAllergyIEN();
    // The list is cleared and filled through AddSymptom, so every common symptom is inserted in
    // character-code order.
    LoadCommonSymptoms([this] { lvSymptoms.ListItems().Clear(); },
                       [this](const std::string &name, const std::string &ien) { AddSymptom(name, ien); });
    zor::Screen::SetMousePointer(zor::vbDefault);

    // Without the other-reaction number, the other-symptom entry cannot be opened.
    if (gsOtherReactionIEN.empty()) cmdOther.SetEnabled(false);
    cmdClear.SetEnabled(false);
    // Clears any agent left by an earlier window. cmdCausativeAgent_Click compares "New" before
    // and after the look-up.
    SetPendingAgent("");
    // The mechanism starts as "Unknown", index 2.
    rbMechanism[2].SetValue(true);
    ClearAdverseReaction();
}

void frmAllergyTrack::Form_Resize() {
    SyncWindowState(*this);
}

void frmAllergyTrack::Form_KeyDown(int &KeyCode, int /*Shift*/) {
    if (KeyCode == kF2) cmdPlus_Click();
}

// ---- agent, observation and adverse reaction ------------------------------

void frmAllergyTrack::cmdCausativeAgent_Click() {
    // Mode 1 makes the look-up put the pending agent's name back in its box.
    gnAgentEntryMode = 1;
    const std::string before = PendingAgent();
    if (AllergyOpeners().Agent) AllergyOpeners().Agent();
    const std::string agent = PendingAgent();
    // An empty or unchanged value means no new agent was taken, so the caption and types stay as
    // they were.
    if (agent.empty() || agent == before) return;
    lblCausativeAgent.SetCaption(GetPiece(agent, "^", 1));
    // A typed agent is recognised by the other-allergy entry number in piece 2. Its types are left
    // to the user, and every box is unticked first.
    const bool typedByUser = GetPiece(agent, "^", 2) == gsOtherAllergyIEN;
    for (zor::CheckBox *box : {&ckDrug, &ckFood, &ckOther}) {
        box->SetEnabled(typedByUser);
        box->SetValue(zor::vbUnchecked);
    }
    if (typedByUser) return;
    // The server's letters, in capitals exactly.
    const std::string types = GetPiece(agent, "^", 6);
    if (types.find('D') != std::string::npos) ckDrug.SetValue(zor::vbChecked);
    if (types.find('F') != std::string::npos) ckFood.SetValue(zor::vbChecked);
    if (types.find('O') != std::string::npos) ckOther.SetValue(zor::vbChecked);
}

void frmAllergyTrack::rbObsHist_Click(int index) {
    const bool observed = index == 1;
    cmdDate.SetEnabled(observed);
    cmdAdverse.SetEnabled(observed);
    if (observed) {
        txtObsDate.SetBackColor(zor::vbWhite);
        txtObsDate.SetLocked(false);
        txtObsDate.SetTabStop(true);
        lblObsDate.SetForeColor(zor::vbBlack);
        // An observed reaction starts with today's date in the box.
        txtObsDate.SetText(rt::Format(rt::Date(), "mmm d, yyyy"));
        txtObsDate.SetFocus();
    } else {
        txtObsDate.SetText("");
        txtObsDate.SetBackColor(BackColor());
        txtObsDate.SetLocked(true);
        txtObsDate.SetTabStop(false);
        lblObsDate.SetForeColor(zor::RGB(128, 128, 128));
        // Going back to "Historical" drops any adverse-reaction data entered so far.
        ClearAdverseReaction();
    }
}

void frmAllergyTrack::cmdDate_Click() {
    PickDateIntoBox(txtObsDate, "mm/dd/yyyy");
}

void frmAllergyTrack::cmdAdverse_Click() {
    gbDialogOK = kFalse;
    // With no agent, the user gets an error and the agent look-up opens instead of the adverse
    // entry.
    if (PendingAgent().empty()) {
        ErrMsg("Adverse Reaction Data Can't Be Entered With No Causative Agent !");
        cmdCausativeAgent_Click();
        return;
    }
    // Defaults are filled only when empty, so values from an earlier adverse entry are kept.
    if (gsAdvEventDate.empty()) {
        std::string observed = txtObsDate.Text();
        gsAdvEventDate = ParseDateTimeText(observed);
    }
    if (gsAdvObserver.empty()) {
        // The observer defaults to the signed-on server user and that user's number.
        gsAdvObserver = ServerUserName();
        gsAdvObserverIEN = ServerDUZ();
    }
    if (AllergyOpeners().AdvReact) AllergyOpeners().AdvReact();
}

void frmAllergyTrack::cmdPlus_Click() {
    // The "+" state hides the frames below the comment box and stretches the box down to the
    // bottom of frReported.
    if (cmdPlus.Caption() == "+") {
        for (zor::Frame *f : {&frActions, &frMarked, &frTypes, &frReported})
            f->SetVisible(false);
        cmdPlus.SetCaption("-");
        // The height is saved before stretching so that "-" can restore it.
        nCommentHeight = txtComment.Height();
        const int bottom = frReported.Top() + frReported.Height();
        txtComment.SetHeight(bottom - txtComment.Top());
    } else {
        txtComment.SetHeight(nCommentHeight);
        // Restoring shows the frames only to users holding the key. frOther is among the frames
        // set here, though "+" does not hide it.
        const bool show = UserHasKey("ZORVANE");
        for (zor::Frame *f : {&frActions, &frMarked, &frTypes, &frOther, &frReported})
            f->SetVisible(show);
        cmdPlus.SetCaption("+");
    }
    txtComment.SetFocus();
}

// ---- signs and symptoms ---------------------------------------------------

void frmAllergyTrack::AddSymptom(std::string name, std::string ien) {
    InsertOrdered(lvSymptoms, name, ien);
}

void frmAllergyTrack::AddReportedSymptom(std::string name, std::string ien) {
    InsertOrdered(lvReported, name, ien);
    // "&Clear" becomes usable as soon as any row is reported.
    cmdClear.SetEnabled(true);
}

void frmAllergyTrack::MoveToReported(std::string name, std::string ien) {
    zor::ListItem &row = InsertOrdered(lvReported, name, ien);
    // RemoveSelected removes the source list's selected row, so every caller selects the row being
    // moved first.
    RemoveSelected(lvSymptoms);
    row.EnsureVisible();
    // Lets pending events run so the lists repaint before returning.
    zor::DoEvents();
    cmdClear.SetEnabled(true);
}

void frmAllergyTrack::MoveToSymptoms(std::string name, std::string ien) {
    zor::ListItem &row = InsertOrdered(lvSymptoms, name, ien);
    RemoveSelected(lvReported);
    row.EnsureVisible();
    zor::DoEvents();
    // "&Clear" is disabled again once the reported list is empty.
    if (lvReported.ListItems().Count() == 0) cmdClear.SetEnabled(false);
}

void frmAllergyTrack::MoveSelectedToReported() {
    zor::ListItem *row = lvSymptoms.SelectedItem();
    // A name already in the reported list is never added twice.
    if (!row || HoldsName(lvReported, row->Text())) return;
    MoveToReported(row->Text(), row->SubItem(1));
}

void frmAllergyTrack::MoveSelectedToSymptoms(bool guard) {
    zor::ListItem *row = lvReported.SelectedItem();
    // When guard is false, as for a double click, the name test is skipped.
    if (!row || (guard && HoldsName(lvSymptoms, row->Text()))) return;
    MoveToSymptoms(row->Text(), row->SubItem(1));
}

void frmAllergyTrack::ListRowHit(zor::ListView &list, bool &hit, float x, float y) {
    hit = false;
    // Any point of the row's line left of the press finds the row.
    const long right = std::lround(x);
    // Probes from x = 1 rightwards in steps of TwipsPerPixel, with the last probe exactly at the
    // press point. For example, x = 40 with 15 per pixel probes 1, 16, 31 and 40.
    for (long at = 1; at <= right; at = at == right ? right + 1 : std::min(right, at + zor::TwipsPerPixel)) {
        if (zor::ListItem *row = list.HitTest(float(at), y)) {
            hit = true;
            SelectRow(list, *row);
            break;
        }
    }
    // A drag is armed only when a row was found.
    bDragArmed = hit;
}

void frmAllergyTrack::lvOther_MouseDown(float x, float y) {
    // bListHit is shared with lvSymptoms' double click.
    bListHit = false;
    // The exact point is tried first, then the same left-to-right scan as ListRowHit. The row's
    // index is kept for DblClick.
    zor::ListItem *row = lvOther.HitTest(x, y);
    const long right = std::lround(x);
    for (long at = 1; !row && at <= right;
         at = at == right ? right + 1 : std::min(right, at + zor::TwipsPerPixel))
        row = lvOther.HitTest(float(at), y);
    if (!row) return;
    bListHit = true;
    nOtherHitIndex = row->Index();
}

void frmAllergyTrack::TakeOtherPick(std::string name) {
    // The picked name goes into the box, and the OK state of cmdOther handles it as if it had been
    // typed.
    txtOther.SetText(name);
    cmdOther.SetFocus();
    cmdOther_Click();
}

void frmAllergyTrack::cmdClear_Click() {
    // Each pass selects the first row so that MoveToSymptoms removes that row, and the loop ends
    // once the list is empty.
    while (lvReported.ListItems().Count() > 0) {
        zor::ListItem &first = lvReported.ListItems()(1);
        SelectRow(lvReported, first);
        MoveToSymptoms(first.Text(), first.SubItem(1));
    }
    lvReported.ListItems().Clear();
    cmdClear.SetEnabled(false);
}

void frmAllergyTrack::ShowOtherEntryControls(bool show) {
    lblOther.SetVisible(show);
    txtOther.SetVisible(show);
    lvOther.SetVisible(show);
}

void frmAllergyTrack::CloseOtherEntry() {
    cmdOther.SetCaption(sOtherCaption);
    txtOther.SetText("");
    ShowOtherEntryControls(false);
    lvSymptoms.SetVisible(true);
}

void frmAllergyTrack::cmdOther_Click() {
    // In the closed state, the button opens the entry in place of lvSymptoms and changes its
    // caption to the OK caption.
    if (cmdOther.Caption() == sOtherCaption) {
        cmdOther.SetCaption(kOkCaption);
        lvSymptoms.SetVisible(false);
        lblOther.Move(lvSymptoms.Left(), lvSymptoms.Top(), lblOther.Width(), lblOther.Height());
        lblOther.SetCaption("Enter Other Symptom:");
        txtOther.Move(lblOther.Left(), lblOther.Top() + lblOther.Height() + 5, lvSymptoms.Width(),
                      txtOther.Height());
        lvOther.Move(txtOther.Left(), txtOther.Top() + txtOther.Height() + 10, lvSymptoms.Width(),
                     lvSymptoms.Height() - txtOther.Height() - lblOther.Height() - 15);
        lvOther.ListItems().Clear();
        // The entry controls are shown only to users holding the key, while lvSymptoms stays
        // hidden either way.
        ShowOtherEntryControls(UserHasKey("ZORVANE"));
        txtOther.SetFocus();
        return;
    }

    std::string name = rt::Trim(txtOther.Text());
    // The search text runs from after the first "?" up to the next "?". For example, "?RAS?X"
    // searches "RAS", and the box then shows "RAS".
    if (!name.empty() && name[0] == '?') {
        const std::string rest = name.substr(1);
        name = rest.substr(0, rest.find('?'));
        txtOther.SetText(name);
        LoadOtherSymptoms(lvOther, name);
        if (lvOther.ListItems().Count() > 0)
            lvOther.SetFocus();
        else
            txtOther.SetFocus();
        return;
    }
    // A name that matches a common symptom, in either case, moves that row instead. The name is
    // then cleared so nothing else is added.
    const int32_t common = InLV(lvSymptoms, name);
    if (common >= 0) {
        // InLV counts from 0, while ListItems counts from 1.
        zor::ListItem &row = lvSymptoms.ListItems()(common + 1);
        SelectRow(lvSymptoms, row);
        MoveToReported(name, row.SubItem(1));
        name.clear();
    }
    if (InLV(lvReported, name) < 0) {
        if (!name.empty()) {
            // The other-reaction number is used unless FindSymptomIEN returns a positive entry for
            // the name.
            std::string ien = gsOtherReactionIEN;
            const long found = FindSymptomIEN(name);
            if (found > 0) ien = std::to_string(found);
            AddReportedSymptom(name, ien);
        }
        // The entry closes, and the original caption returns, whether or not a name was added.
        CloseOtherEntry();
        return;
    }
    // A name already reported keeps the entry open for correction.
    ErrMsg(name + " Is Already A Reported Symptom!");
    txtOther.SetFocus();
}

void ShowAllergyTrack() {
    // A local object, so each call opens a fresh window with its lists refilled by Form_Load.
    frmAllergyTrack window;
    window.Show(zor::vbModal);
}

} // namespace zorvane
