// The visit form's "Education" page: the visit's education entries in a
// list, edited one at a time in the editor below it, and filed with the
// visit by the save.
#include "zorvane/behavioral/frmVisitReg.h"

#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorvane/behavioral/bhroutines.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/readback.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/separators.h"
#include "zorvane/common/textroutines.h"
#include "zorvane/common/validation.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

namespace zorvane {

namespace {

// The placeholder column caption and row text, shown in edit mode for a record that has no
// encounter date.
constexpr const char *kEduPlaceholderColumn = "No Data";
constexpr const char *kEduPlaceholderRow = "No Patient Education Data Found";
// The shown columns and the hidden Individual/Group one.
constexpr int kEduColumnCount = 14;

// A snapshot holding the placeholder alone: one row of one column, its
// first word "No". A row of an entry has all the columns, so a topic that
// begins with "No" is never taken for it.
bool EduSnapshotIsPlaceholder(const std::string &snapshot) {
    // A snapshot that holds a char(30) or a "^" is read as entries, whatever its first word.
    if (snapshot.find(char(30)) != std::string::npos || snapshot.find('^') != std::string::npos) return false;
    // The first space-separated piece must equal "No" exactly. "No Patient Education Data Found"
    // passes; a single-word text such as "Notes" does not.
    return GetPiece(snapshot, " ", 1) == "No";
}

} // namespace

// ---- layout and wiring ------------------------------------------------------------------

void frmVisitReg::WireEducation() {
    // The list above, the editor below it, both the page's width.
    frEduHistory.Move(120, 360, 11295, 1440);
    // The list and its Add, Edit and Delete buttons sit in the history frame, and the editor's
    // fields in the data-entry frame below it.
    lvEduHistory.Move(120, 240, 9840, 1080);
    cmdEducAdd.Move(10080, 240, 1095, 315);
    cmdEducEdit.Move(10080, 600, 1095, 315);
    cmdEducDelete.Move(10080, 960, 1095, 315);
    frEduDataEntry.Move(120, 1860, 11295, 1680);
    // Topic, level and time are the fields the OK check demands. The session option always holds
    // "I" or "G".
    for (zor::Label *bold : {&lblEducationTopic, &lblSession, &lblEduTime, &lblLOU}) bold->SetFontBold(true);
    lblEducationTopic.Move(120, 270, 1500, 255);
    lblTopic.Move(1620, 240, 3300, 315);
    cmdTopic.Move(4950, 240, 315, 315);
    lblSession.Move(5520, 270, 900, 255);
    rbType0.Move(6420, 255, 1380, 255);
    rbType1.Move(7860, 255, 1200, 255);
    lblEduTime.Move(120, 600, 1500, 255);
    txtEduTime.Move(1620, 570, 700, 315);
    lblLOU.Move(2460, 600, 2160, 255);
    cbCompLev.Move(4620, 570, 2580, 315);
    lblEduCptCode.Move(7320, 600, 900, 255);
    lblCPTCode.Move(8280, 570, 1500, 315);
    cmdCPTCode.Move(9810, 570, 315, 315);
    lblGoalSet.Move(120, 930, 1500, 255);
    txtGoalSet.Move(1620, 900, 5580, 315);
    lblOutcome.Move(7320, 930, 900, 255);
    cbOutcome.Move(8280, 900, 2880, 315);
    lblEduComment.Move(120, 1260, 1500, 255);
    txtEduComment.Move(1620, 1230, 6900, 315);
    cmdEduOK.Move(8760, 1215, 1095, 345);
    cmdEduCancel.Move(10020, 1215, 1095, 345);
    Bordered(lblTopic);
    Bordered(lblCPTCode);
    // Length limits for the time, goal and comment boxes, which ValidateEducationEntry reads back
    // into the entry.
    txtEduTime.SetMaxLength(4);
    txtGoalSet.SetMaxLength(68);
    txtEduComment.SetMaxLength(100);
    // OK and Cancel stay hidden until EnableEducationEditor(true) shows them.
    cmdEduOK.SetVisible(false);
    cmdEduCancel.SetVisible(false);

    cmdEducAdd.Click = [this] { cmdEducAdd_Click(); };
    cmdEducEdit.Click = [this] { cmdEducEdit_Click(); };
    cmdEducDelete.Click = [this] { cmdEducDelete_Click(); };
    cmdEduOK.Click = [this] { cmdEduOK_Click(); };
    cmdEduCancel.Click = [this] { cmdEduCancel_Click(); };
    cmdTopic.Click = [this] { cmdTopic_Click(); };
    cmdCPTCode.Click = [this] { cmdCPTCode_Click(); };
    rbType0.Click = [this] { rbType_Click(0); };
    rbType1.Click = [this] { rbType_Click(1); };
    lvEduHistory.DblClick = [this] { lvEduHistory_DblClick(); };
    // Enter (13) on the list opens the selected row just as a double-click does. KeyAscii is set
    // to 0 so the key goes no further.
    lvEduHistory.KeyPress = [this](int &KeyAscii) {
        if (KeyAscii != 13) return;
        KeyAscii = 0;
        lvEduHistory_DblClick();
    };
    lvEduHistory.ColumnClick = [this](zor::ColumnHeader &header) { SortListView(lvEduHistory, header); };
    // Enter in the level combo is handed to EnterToTab.
    cbCompLev.KeyPress = [](int &KeyAscii) { EnterToTab(KeyAscii); };

    // Leaving the page's edges for a control of a page not shown turns SSTab1.
    cmdEducAdd.LostFocus = [this] { NextTabPageFromControl(cmdEducAdd, SSTab1, bModifierDown); };
    // The Cancel and CPT buttons pass false, while the Add button passes bModifierDown.
    for (zor::Control *edge : {static_cast<zor::Control *>(&cmdEduCancel), static_cast<zor::Control *>(&cmdCPTCode)})
        edge->LostFocus = [this, edge] { NextTabPageFromControl(*edge, SSTab1, false); };
}

// Widths are multiples of the width of "9" or "X": the topic column is 30 digits wide. Zero-width
// columns carry hidden values.
void frmVisitReg::BuildEducationColumns() {
    const int nine = TextWidth("9"), x = TextWidth("X");
    auto &h = lvEduHistory.ColumnHeaders();
    // Rows are cleared before the headers, so no row is left behind without the columns it was
    // built on.
    lvEduHistory.ListItems().Clear();
    h.Clear();
    const std::pair<const char *, int> columns[] = {
        {"Education Topic", 30 * nine}, {"Time Spent", 8 * nine}, {"Level of Understanding", 15 * x},
        {"Provider", 0},                {"IEN", 0},               {"Provider IEN", 0},
        {"Topic IEN", 0},               {"CPT Code", 0},          {"CPT IEN", 0},
        {"Comment", 20 * x},            {"Modified", 0},          {"Goal Set", 0},
        {"Outcome", 0},                 {"Individual/Group", 0}};
    for (const auto &[caption, width] : columns) h.Add(-1, "", caption, width);
    // Index 2, counted from 1, is Time Spent, a number, so it is right-aligned.
    h(2).SetAlignment(zor::lvwColumnRight);
    lvEduHistory.SetView(zor::lvwReport);
    lvEduHistory.SetHideSelection(false);
    SetFullRowSelect(lvEduHistory);
}

// ---- loading, snapshots and reviews -----------------------------------------------------

void frmVisitReg::LoadEducationRows(vantor::IMFile &file) {
    // The LOU and outcome code definitions are read from the file first. The combos are filled
    // from them, and TranslateCode needs them for every row below.
    ClearEducationEntry();
    file.get_FieldDef("EdLOU", sEduLOUDef);
    file.get_FieldDef("EdOutcome", sEduOutcomeDef);
    cbCompLev.Clear();
    cbOutcome.Clear();
    FillComboFromCodes(cbCompLev, sEduLOUDef, "");
    FillComboFromCodes(cbOutcome, sEduOutcomeDef, "");
    cbCompLev.SetListIndex(-1);
    cbCompLev.SetText("");
    cbOutcome.SetListIndex(-1);
    EnableEducationList(true);
    EnableEducationEditor(false);
    lvEduHistory.ListItems().Clear();

    // A record with a date is a stored visit: its rows show, also when it is
    // another visit reviewed while this one is being added.
    if (!FieldValue(file, "sEncounterDate").empty()) {
        // The placeholder left a single column: rows need all of them.
        if (lvEduHistory.ColumnHeaders().Count() != kEduColumnCount) BuildEducationColumns();
        // Subfields are read with the key visit + "," + entry: visit 52 and entry 3 give "52,3".
        const std::string visit = FieldValue(file, "IEN");
        int32_t count = 0;
        // CreateFieldSet sets count, and the set's members are then read from 1 to count.
        file.CreateFieldSet("Ed", count);
        for (int32_t i = 1; i <= count; ++i) {
            std::string iens;
            file.get_FieldSetIENs(i, iens);
            const std::string entry = FieldValue(file, "Ed-P", iens);
            const std::string key = visit + "," + entry;
            zor::ListItem &row = lvEduHistory.ListItems().Add(-1, "", FieldValue(file, "Ed", iens));
            row.SetSubItem(kEduColTime, FieldValue(file, "EdTime", key));
            // The row shows the level's text. RowToEducation turns it back into a code with
            // TranslateCode(..., false).
            row.SetSubItem(kEduColLOU, TranslateCode(sEduLOUDef, FieldValue(file, "EdLOU", key), true));
            row.SetSubItem(kEduColIEN, entry);
            row.SetSubItem(kEduColTopicIEN, FieldValue(file, "EdEducationTopic-P", key));
            row.SetSubItem(kEduColCPT, FieldValue(file, "EdCPT", key));
            row.SetSubItem(kEduColCPTIEN, FieldValue(file, "EdCPT-P", key));
            row.SetSubItem(kEduColComment, FieldValue(file, "EdCmt", key));
            // Loaded rows start unmarked, so the save skips them until they are edited.
            row.SetSubItem(kEduColModified, "");
            row.SetSubItem(kEduColGoal, FieldValue(file, "EdGoalSet", key));
            row.SetSubItem(kEduColOutcome, TranslateCode(sEduOutcomeDef, FieldValue(file, "EdOutcome", key), true));
            const std::string kind = FieldValue(file, "EdIndivGrp", key);
            // Any value but "G", empty included, shows as "I".
            row.SetSubItem(kEduColIndivGrp, kind == "G" ? "G" : "I");
        }
        SelectCurrentRow(lvEduHistory);
        return;
    }
    // With no date the record is a new visit. In edit mode the list gets one placeholder column
    // and row. The width is trimmed by the text's share of ScaleWidth: 9840 - 9840*600/12000 =
    // 9348, and max(1, …) guards against a zero scale.
    if (gbEditMode) {
        lvEduHistory.ColumnHeaders().Clear();
        const int width = lvEduHistory.Width();
        lvEduHistory.ColumnHeaders().Add(-1, "", kEduPlaceholderColumn,
                                         width - width * TextWidth(kEduPlaceholderColumn) / std::max(1, ScaleWidth()));
        lvEduHistory.ListItems().Add(-1, "", kEduPlaceholderRow);
    }
    // With no entries, only the frame and Add stay enabled.
    EnableEducationList(false);
    frEduHistory.SetEnabled(true);
    cmdEducAdd.SetEnabled(true);
}

// The list as text. RestoreEducationList and EduSnapshotIsPlaceholder both read it.
void frmVisitReg::TakeEducationSnapshot() { sEducationSnapshot = ListItemsToText(lvEduHistory); }

// The columns are rebuilt to suit the snapshot before its rows go back in. The single placeholder
// column is remade only when the list does not already have it; entries need all 14 columns.
void frmVisitReg::RestoreEducationList(const std::string &snapshot) {
    if (EduSnapshotIsPlaceholder(snapshot)) {
        auto &h = lvEduHistory.ColumnHeaders();
        if (h.Count() != 1 || h(1).Text() != kEduPlaceholderColumn) {
            lvEduHistory.ListItems().Clear();
            h.Clear();
            const int width = lvEduHistory.Width();
            h.Add(-1, "", kEduPlaceholderColumn,
                  width - width * TextWidth(kEduPlaceholderColumn) / std::max(1, ScaleWidth()));
        }
    } else if (lvEduHistory.ColumnHeaders().Count() != kEduColumnCount) {
        BuildEducationColumns();
    }
    TextToListItems(lvEduHistory, snapshot);
    SelectCurrentRow(lvEduHistory);
}

// The editor's fields stay disabled but OK is shown. The list can be browsed, while Add, Edit and
// Delete stay off.
void frmVisitReg::ShowEducationForReview() {
    EnableEducationEditor(false);
    frEduDataEntry.SetEnabled(true);
    cmdEduOK.SetVisible(true);
    EnableEducationList(false);
    frEduHistory.SetEnabled(true);
    lvEduHistory.SetEnabled(true);
}

// Puts back the list as it was at the last snapshot and clears the editor.
void frmVisitReg::EndEducationReview() {
    RestoreEducationList(sEducationSnapshot);
    ResetEducationEditor();
    EnableEducationEditor(false);
    EnableEducationListForRows();
}

// Browsing while the list holds an entry, else only Add.
void frmVisitReg::EnableEducationListForRows() {
    const int rows = lvEduHistory.ListItems().Count();
    // Example: one row that is the placeholder leaves only Add enabled.
    if (rows > 1 || (rows == 1 && !EducationListIsPlaceholder())) {
        EnableEducationList(true);
        return;
    }
    EnableEducationList(false);
    frEduHistory.SetEnabled(true);
    cmdEducAdd.SetEnabled(true);
}

// True only for exactly one row, shown under fewer than the full columns, whose first word is
// "No".
bool frmVisitReg::EducationListIsPlaceholder() const {
    const auto &items = lvEduHistory.ListItems();
    if (items.Count() != 1) return false;
    // An entry's row stands among the full columns: a topic that begins
    // with "No" is an entry, and OK must not drop it as the placeholder.
    if (lvEduHistory.ColumnHeaders().Count() == kEduColumnCount) return false;
    // const_cast is used because the list's indexer is not const.
    return GetPiece(const_cast<zor::ListItemList &>(items)(1).Text(), " ", 1) == "No";
}

// ---- the entry and the editor -----------------------------------------------------------

void frmVisitReg::ClearEducationEntry() {
    // An empty entry IEN marks a new entry; the save's new-entry pass files exactly those rows.
    // The session defaults to Individual and the topic IEN to "0".
    sEntryIEN.clear();
    sRowModified.clear();
    sEduIndivGrp = "I";
    sEduTopicIEN = "0";
    for (std::string *s : {&sEduTopic, &sEduTime, &sEduLOUText, &sEduLOU, &sEduCPT, &sEduCPTIEN, &sEduGoal,
                           &sEduOutcome, &sEduComment})
        s->clear();
}

// When the level code matches no combo item, the combo's text is blanked instead of left showing
// stale text.
void frmVisitReg::ShowEducationEntry() {
    SelectComboCode(cbCompLev, sEduLOUDef, sEduLOU);
    if (sEduLOU.empty() || cbCompLev.ListIndex() < 0) cbCompLev.SetText("");
    SelectComboCode(cbOutcome, sEduOutcomeDef, sEduOutcome);
    lblTopic.SetCaption(sEduTopic);
    txtEduTime.SetText(sEduTime);
    txtGoalSet.SetText(sEduGoal);
    lblCPTCode.SetCaption(sEduCPT);
    // Setting an option raises its Click, which for Group would choose a
    // level: the entry's own level is put back after.
    const std::string lou = sEduLOU, louText = sEduLOUText;
    if (sEduIndivGrp == "G")
        rbType1.SetValue(true);
    else
        rbType0.SetValue(true);
    sEduLOU = lou;
    sEduLOUText = louText;
    SelectComboCode(cbCompLev, sEduLOUDef, sEduLOU);
    if (sEduLOU.empty() || cbCompLev.ListIndex() < 0) cbCompLev.SetText("");
    txtEduComment.SetText(sEduComment);
}

void frmVisitReg::ResetEducationEditor() {
    ClearEducationEntry();
    ShowEducationEntry();
}

void frmVisitReg::ShowEducationRow(int row) {
    ClearEducationEntry();
    RowToEducation(row);
    ShowEducationEntry();
}

// The reverse of EducationToRow. The shown level and outcome texts are turned back into codes, and
// any session other than "G" becomes "I".
void frmVisitReg::RowToEducation(int row) {
    zor::ListItem &item = lvEduHistory.ListItems()(row);
    sEduTopic = item.Text();
    sEduTime = item.SubItem(kEduColTime);
    sEduLOUText = item.SubItem(kEduColLOU);
    sEduLOU = TranslateCode(sEduLOUDef, sEduLOUText, false);
    sEntryIEN = item.SubItem(kEduColIEN);
    sEduTopicIEN = item.SubItem(kEduColTopicIEN);
    sEduCPT = item.SubItem(kEduColCPT);
    sEduCPTIEN = item.SubItem(kEduColCPTIEN);
    sEduComment = item.SubItem(kEduColComment);
    sRowModified = item.SubItem(kEduColModified);
    sEduGoal = item.SubItem(kEduColGoal);
    sEduOutcome = TranslateCode(sEduOutcomeDef, item.SubItem(kEduColOutcome), false);
    sEduIndivGrp = item.SubItem(kEduColIndivGrp) == "G" ? "G" : "I";
}

// The flag marks the row for the save: "Y" after OK, and "" once the row has been filed.
void frmVisitReg::EducationToRow(int row, const std::string &flag) {
    zor::ListItem &item = lvEduHistory.ListItems()(row);
    item.SetText(sEduTopic);
    item.SetSubItem(kEduColTime, sEduTime);
    // The shown level text is refreshed from the code so that the row and sEduLOUText agree.
    sEduLOUText = TranslateCode(sEduLOUDef, sEduLOU, true);
    item.SetSubItem(kEduColLOU, sEduLOUText);
    item.SetSubItem(kEduColIEN, sEntryIEN);
    item.SetSubItem(kEduColTopicIEN, sEduTopicIEN);
    item.SetSubItem(kEduColCPT, sEduCPT);
    item.SetSubItem(kEduColCPTIEN, sEduCPTIEN);
    item.SetSubItem(kEduColComment, sEduComment);
    item.SetSubItem(kEduColModified, flag);
    item.SetSubItem(kEduColGoal, sEduGoal);
    item.SetSubItem(kEduColOutcome, TranslateCode(sEduOutcomeDef, sEduOutcome, true));
    item.SetSubItem(kEduColIndivGrp, sEduIndivGrp);
}

void frmVisitReg::EnableEducationList(bool enabled) {
    for (zor::Control *c : std::initializer_list<zor::Control *>{&frEduHistory, &lvEduHistory, &cmdEducAdd,
                                                                 &cmdEducEdit, &cmdEducDelete})
        c->SetEnabled(enabled);
}

// Enabling the editor also shows OK and Cancel; disabling it hides them.
void frmVisitReg::EnableEducationEditor(bool enabled) {
    for (zor::Control *c : std::initializer_list<zor::Control *>{
             &frEduDataEntry, &lblEducationTopic, &lblTopic, &cmdTopic, &lblGoalSet, &txtGoalSet, &lblOutcome,
             &cbOutcome, &lblSession, &rbType0, &rbType1, &lblEduTime, &txtEduTime, &lblLOU, &cbCompLev,
             &lblEduCptCode, &lblCPTCode, &cmdCPTCode, &lblEduComment, &txtEduComment})
        c->SetEnabled(enabled);
    cmdEduOK.SetVisible(enabled);
    cmdEduCancel.SetVisible(enabled);
}

// The boxes are copied into the entry before any check, so the fields keep the typed values even
// when a check fails. The time must be a whole number of at least 1: "0" fails and "15" passes.
bool frmVisitReg::ValidateEducationEntry() {
    sEduTime = txtEduTime.Text();
    sEduComment = txtEduComment.Text();
    std::string text;
    sEduLOU = GetComboCode(cbCompLev, sEduLOUDef, text, false);
    sEduOutcome = GetComboCode(cbOutcome, sEduOutcomeDef, text, false);
    sEduGoal = txtGoalSet.Text();
    // Moves the focus to the failing field when it can take focus, and returns false.
    auto refuse = [](zor::Control &focus) {
        if (focus.CanFocus()) focus.SetFocus();
        return false;
    };
    // The topic is checked through sEduTopic, which only the topic chooser sets.
    if (!RequireValue(lblEducationTopic.Caption(), sEduTopic)) return refuse(cmdTopic);
    if (!RequireValue(lblLOU.Caption(), sEduLOU)) return refuse(cbCompLev);
    if (!CheckWholeNumber(lblEduTime.Caption(), sEduTime)) return refuse(txtEduTime);
    if (rt::Val(sEduTime) < 1) {
        ErrMsg("Enter a number for Time, greater than zero!");
        return refuse(txtEduTime);
    }
    // The list's snapshot is "^"-separated: such a text would not come back.
    if (!CheckSeparators(lblGoalSet.Caption(), sEduGoal)) return refuse(txtGoalSet);
    if (!CheckSeparators(lblEduComment.Caption(), sEduComment)) return refuse(txtEduComment);
    return true;
}

// ---- list actions -----------------------------------------------------------------------

void frmVisitReg::cmdEducAdd_Click() {
    // With bEducationEdit false, OK appends a new row instead of overwriting the selected one.
    bEducationEdit = false;
    EnableEducationEditor(true);
    EnableEducationList(false);
    ResetEducationEditor();
    if (cmdTopic.CanFocus()) cmdTopic.SetFocus();
    SelectCurrentRow(lvEduHistory);
}

void frmVisitReg::cmdEducEdit_Click() { lvEduHistory_DblClick(); }

// In review mode ("R") the row is only shown and the editor stays disabled. Otherwise, when
// CheckPendingEdits returns true, the row is not opened: it is scrolled into view and the focus
// goes to OK.
void frmVisitReg::lvEduHistory_DblClick() {
    zor::ListItem *current = lvEduHistory.SelectedItem();
    if (!current) return;
    // The placeholder is no entry to open.
    if (EducationListIsPlaceholder()) return;
    const bool review = sReviewMode == "R";
    if (!review && CheckPendingEdits(false)) {
        current->EnsureVisible();
        if (cmdEduOK.CanFocus()) cmdEduOK.SetFocus();
        return;
    }
    const int row = current->Index();
    bEducationEdit = true;
    if (!review) {
        EnableEducationEditor(true);
        EnableEducationList(false);
    }
    ShowEducationRow(row);
    if (!review && cmdTopic.CanFocus()) cmdTopic.SetFocus();
}

// Only a row whose IEN is above zero, one already stored, is queued for removal. A row not yet
// filed is simply dropped.
void frmVisitReg::cmdEducDelete_Click() {
    EnableEducationEditor(false);
    EnableEducationList(true);
    zor::ListItem *current = lvEduHistory.SelectedItem();
    if (lvEduHistory.ListItems().Count() == 0 || !current) return;
    if (EducationListIsPlaceholder()) {
        EnableEducationList(false);
        frEduHistory.SetEnabled(true);
        cmdEducAdd.SetEnabled(true);
        return;
    }
    const std::string ien = current->SubItem(kEduColIEN);
    if (rt::Val(ien) > 0) {
        // The queue counts from 1. The first removal of IEN "27" sets the count to 1, grows the
        // array to two slots, and stores "27" in slot 1.
        ++nDeletedEducation;
        if (int(aDeletedEducation.size()) <= nDeletedEducation) aDeletedEducation.resize(nDeletedEducation + 1);
        aDeletedEducation[nDeletedEducation] = ien;
        bEducationChanged = true;
    }
    lvEduHistory.ListItems().Remove(current->Index());
    if (lvEduHistory.ListItems().Count() > 0) {
        SelectCurrentRow(lvEduHistory);
    } else {
        lvEduHistory.SetEnabled(false);
        cmdEducEdit.SetEnabled(false);
        cmdEducDelete.SetEnabled(false);
    }
    ResetEducationEditor();
    // The snapshot is taken after the removal so that a later restore does not bring the row back.
    TakeEducationSnapshot();
}

// In review mode OK only ends the review. Otherwise an edit overwrites the selected row, and an
// add appends a row after full columns have replaced the placeholder and its row.
void frmVisitReg::cmdEduOK_Click() {
    if (sReviewMode == "R") {
        sReviewMode.clear();
        EndWellnessReview();
        cmdEduOK.SetVisible(false);
        return;
    }
    if (!ValidateEducationEntry()) return;
    int row = 0;
    if (bEducationEdit) {
        zor::ListItem *current = lvEduHistory.SelectedItem();
        if (!current) return;
        row = current->Index();
    } else {
        // BuildEducationColumns also clears the placeholder row, so the new row is the only one.
        if (EducationListIsPlaceholder()) BuildEducationColumns();
        row = lvEduHistory.ListItems().Add(-1, "", sEduTopic).Index();
    }
    EducationToRow(row, "Y");
    TakeEducationSnapshot();
    EnableEducationEditor(false);
    EnableEducationList(true);
    // The focus returns to the button that began the edit or the add.
    zor::CommandButton &next = bEducationEdit ? cmdEducEdit : cmdEducAdd;
    if (next.CanFocus()) next.SetFocus();
    bEducationChanged = true;
}

// Throws away the editor's values. The list is re-enabled according to whether it holds any
// entries.
void frmVisitReg::cmdEduCancel_Click() {
    ResetEducationEditor();
    EnableEducationEditor(false);
    EnableEducationListForRows();
    zor::CommandButton &next = bEducationEdit ? cmdEducEdit : cmdEducAdd;
    if (next.CanFocus()) next.SetFocus();
}

// ---- look-ups ---------------------------------------------------------------------------

void frmVisitReg::cmdTopic_Click() {
    gnChooserKind = 0;
    RunChooser(
        [](frmChoose &d) {
            d.sFile = "EDUCATION TOPICS";
            d.sItem = "Topic";
            d.sXref = "B";
            d.sValue.clear();
            d.sIEN.clear();
            d.nMRU = 10;
            d.sMRULocation = "ALLPATIENT";
            d.bPatientCentric = true;
        },
        [this](frmChoose &d) {
            // An empty value leaves the current topic as it was.
            if (d.sValue.empty()) return;
            sEduTopic = d.sValue;
            sEduTopicIEN = d.sIEN;
            lblTopic.SetCaption(sEduTopic);
        });
}

void frmVisitReg::cmdCPTCode_Click() {
    gnChooserKind = 0;
    RunChooser(
        [](frmChoose &d) {
            d.sFile = "CPT";
            d.sIEN.clear();
            d.sValue.clear();
            d.sXref = "B";
            d.sColumns = "CODE,.01,10|NARRATIVE,2,30|IEN,IEN,6|INACTIVE,5,0";
            d.sItem = "CPT";
            d.nIENColumn = "3";
            // One code at a time. The screen string is passed to the chooser as it stands.
            d.bMultiSelect = kFalse;
            d.nMRU = 10;
            d.sMRULocation = "ALLPATIENT";
            d.bPatientCentric = true;
            d.sScreen = "WEXV(WEXFILE,5)'=\"1\"";
        },
        [this](frmChoose &d) {
            // An empty value is taken only when bClear is set, and then it clears the code and its
            // IEN.
            if (d.sValue.empty() && !d.bClear) return;
            sEduCPT = d.sValue;
            sEduCPTIEN = d.sIEN;
            lblCPTCode.SetCaption(sEduCPT);
        });
}

// Choosing Group also sets the level code to "4" and selects it in the combo. Choosing Individual
// leaves the level as it is.
void frmVisitReg::rbType_Click(int index) {
    sEduIndivGrp = index == 1 ? "G" : "I";
    if (index != 1) return;
    sEduLOU = "4";
    SelectComboCode(cbCompLev, sEduLOUDef, sEduLOU);
    sEduLOUText = cbCompLev.Text();
}

// ---- filing -----------------------------------------------------------------------------

void frmVisitReg::DefineEducationFields(vantor::IMFile &file) {
    // Pairs each alias used by WriteEducationValues and ReadEducationEntry with its field number.
    SetFields(file, {{"EDUCATION TOPIC", ".01"},
                     {"PATIENT", ".02"},
                     {"KELVO RECORD", ".03"},
                     {"PROVIDER", ".04"},
                     {"INDIVIDUAL/GROUP", ".05"},
                     {"TIME", ".06"},
                     {"CPT", ".07"},
                     {"LOU", ".08"},
                     {"GOAL SET", ".09"},
                     {"OUTCOME", ".11"},
                     {"COMMENT", "1101"}});
}

// A given IEN is normalized through Val and Str, so " 027" becomes "27", and the entry is opened
// for Edit. An empty IEN opens a set that brings nothing back, ready for AddNew. A failed open
// leaves the reason in gsLastError, with quiet passed through to NotOpenReason.
bool frmVisitReg::OpenEducationEntry(const std::string &ien, bool quiet) {
    vantor::IMFile &file = *oEducationFile;
    CloseIfOpen(file);
    file.put_File(kEducationFile);
    if (!ien.empty()) {
        file.put_IEN(rt::Trim(rt::Str(rt::Val(ien))));
    } else {
        // A cross-reference the file does not have: the open brings nothing.
        file.put_IEN("");
        file.put_Max(1);
        file.put_XRef("XYZ");
    }
    file.put_FieldAttributes(1);
    DefineEducationFields(file);
    if (!OpenRecordSet(file)) {
        gsLastError = NotOpenReason(file, kEducationFile, "the education entry", quiet);
        return false;
    }
    if (ien.empty())
        file.AddNew();
    else
        file.Edit();
    return true;
}

// The visit is the saved visit's IEN when there is one, else VisitIEN(), and the provider is
// always the primary provider. The CPT IEN, goal and comment go through NullToAt.
void frmVisitReg::WriteEducationValues(vantor::IMFile &file) {
    auto put = [&file](const char *alias, const std::string &value) { file.put_Value(alias, "0", value); };
    put("EDUCATION TOPIC", sEduTopicIEN);
    put("PATIENT", gsPatientIEN);
    put("KELVO RECORD", sSavedVisitIEN.empty() ? VisitIEN() : sSavedVisitIEN);
    put("PROVIDER", sPrimaryProviderIEN);
    put("INDIVIDUAL/GROUP", sEduIndivGrp);
    put("TIME", sEduTime);
    put("CPT", NullToAt(sEduCPTIEN));
    put("LOU", sEduLOU);
    put("GOAL SET", NullToAt(sEduGoal));
    put("OUTCOME", sEduOutcome);
    put("COMMENT", NullToAt(sEduComment));
}

// The topic and CPT are read both as their shown text and as their "-P" pointers.
void frmVisitReg::ReadEducationEntry(vantor::IMFile &file) {
    sEduTopic = FieldValue(file, "EDUCATION TOPIC");
    sEduTopicIEN = FieldValue(file, "EDUCATION TOPIC-P");
    sEduTime = FieldValue(file, "TIME");
    sEduLOU = FieldValue(file, "LOU");
    sEduLOUText = TranslateCode(sEduLOUDef, sEduLOU, true);
    sEduCPT = FieldValue(file, "CPT");
    sEduCPTIEN = FieldValue(file, "CPT-P");
    sEduGoal = FieldValue(file, "GOAL SET");
    sEduOutcome = FieldValue(file, "OUTCOME");
    sEduComment = FieldValue(file, "COMMENT");
    sEntryIEN = FieldValue(file, "IEN");
}

// Counts pending removals plus the rows RowsToFile reports from the IEN and Modified columns.
// While the placeholder is shown, only the removals count.
int frmVisitReg::EducationToFile() {
    if (EducationListIsPlaceholder()) return nDeletedEducation;
    return nDeletedEducation + RowsToFile(lvEduHistory, kEduColIEN, kEduColModified);
}

// Files in a fixed order: removals, then changed stored entries, then new ones. Each step stops at
// the first error in gsLastError. A run that stops partway leaves the queue and the row marks set,
// so a later call takes up only what is left.
bool frmVisitReg::FileVisitEducation() {
    gsLastError.clear();
    if (!oEducationFile) {
        gsLastError = std::string(kEducationFile) + "! - " + FileObjectFailed(kEducationFile, true);
        return false;
    }
    vantor::IMFile &file = *oEducationFile;
    file.put_File(kEducationFile);
    CloseIfOpen(file);
    auto filed = [&](const std::string &sent, const std::function<Landing(std::string &)> &readBack,
                     const std::function<void(const std::string &)> &done) {
        return FileListEntry(file, kPartEducation, sent, readBack, done);
    };

    // Removals first. One removed is taken off the queue, so that a later
    // try does not ask for it again.
    while (nDeletedEducation > 0 && gsLastError.empty()) {
        // Always slot 1: the done step erases the entry it handled, so the next slot moves up.
        const std::string entry = aDeletedEducation[1];
        const std::string ien = rt::Trim(rt::Str(rt::Val(entry)));
        file.put_File(kEducationFile);
        file.put_Field(".01", ".01");
        file.put_IEN(ien);
        if (!OpenRecordSet(file)) {
            gsLastError = NotOpenReason(file, kEducationFile, "", true);
            break;
        }
        file.Delete();
        if (!filed("removal of " + ien,
                   [ien](std::string &) { return SettleEntryDeletion(kEducationFile, ien); },
                   [this, entry](const std::string &) {
                       for (int i = 1; i <= nDeletedEducation && i < int(aDeletedEducation.size());
                            ++i)
                           if (aDeletedEducation[i] == entry) {
                               aDeletedEducation.erase(aDeletedEducation.begin() + i);
                               --nDeletedEducation;
                               break;
                           }
                   }))
            break;
        // Each removal's set is closed before the next one is opened.
        CloseRecordSet(file);
    }

    // Changed stored entries, then new ones, from the top. A filed row loses
    // its mark and keeps its new IEN: a later try skips it. After a lost
    // reply a new one is looked for among the visit's entries that no row
    // names.
    auto known = [this] {
        // The IENs the rows already name. A new entry found after a lost reply must be none of
        // these.
        std::set<std::string> entries;
        for (int i = 1; i <= lvEduHistory.ListItems().Count(); ++i)
            if (!lvEduHistory.ListItems()(i).SubItem(kEduColIEN).empty())
                entries.insert(lvEduHistory.ListItems()(i).SubItem(kEduColIEN));
        return entries;
    };
    // stored=true files rows that have an IEN and the mark "Y"; stored=false files rows with no
    // IEN. A row with IEN "12" and no mark is skipped in both passes.
    auto fileRows = [&](bool stored) {
        const int count = lvEduHistory.ListItems().Count();
        for (int row = 1; row <= count && gsLastError.empty(); ++row) {
            // Checked on every row, since the placeholder has no entry to file.
            if (EducationListIsPlaceholder()) break;
            RowToEducation(row);
            if (stored ? (sEntryIEN.empty() || sRowModified != "Y") : !sEntryIEN.empty()) continue;
            if (!OpenEducationEntry(sEntryIEN, true)) break;
            WriteEducationValues(file);
            const std::string visit = sSavedVisitIEN.empty() ? VisitIEN() : sSavedVisitIEN;
            // The values the read-back compares against what the file holds.
            const std::vector<FieldMatch> values = {{"EDUCATION TOPIC", ".01", sEduTopicIEN},
                                                    {"PROVIDER", ".04", sPrimaryProviderIEN},
                                                    {"INDIVIDUAL/GROUP", ".05", sEduIndivGrp},
                                                    {"TIME", ".06", sEduTime},
                                                    {"CPT", ".07", sEduCPTIEN},
                                                    {"LOU", ".08", sEduLOU},
                                                    {"GOAL SET", ".09", sEduGoal},
                                                    {"OUTCOME", ".11", sEduOutcome},
                                                    {"COMMENT", "1101", sEduComment}};
            std::function<Landing(std::string &)> readBack;
            if (!stored)
                readBack = [visit, values, known = known()](std::string &entry) {
                    return FoundLanding(AddedEntryOf(kEducationFile, visit, values, known), entry);
                };
            else
                readBack = [entry = sEntryIEN, values](std::string &) {
                    return EntryHolds(kEducationFile, entry, values);
                };
            // The row takes the entry's number (the set's, or the one found)
            // and loses its mark.
            if (!filed(sEduTopicIEN, readBack, [this, row, stored](const std::string &entry) {
                    zor::ListItem &item = lvEduHistory.ListItems()(row);
                    if (!stored) item.SetSubItem(kEduColIEN, entry);
                    item.SetSubItem(kEduColModified, "");
                }))
                break;
        }
        CloseIfOpen(file);
    };
    if (gsLastError.empty()) fileRows(true);
    if (gsLastError.empty()) fileRows(false);
    CloseIfOpen(file);
    // RowToEducation overwrote the editor's entry, so it is cleared. The snapshot is retaken so
    // that a restore keeps the new IENs and the cleared marks.
    ClearEducationEntry();
    TakeEducationSnapshot();
    // Only a run with no error clears the changed flag.
    if (gsLastError.empty()) {
        bEducationChanged = false;
        return true;
    }
    // Unless the message already leads on its own, it is prefixed with the file name.
    if (!StandsAsLead(gsLastError))
        gsLastError = std::string(kEducationFile) + "! - " + gsLastError;
    return false;
}

} // namespace zorvane
