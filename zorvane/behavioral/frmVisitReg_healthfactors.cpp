// The visit form's health-factor list: the health factors of the visit, the
// editor below the list, and their filing in "KELVO RECORD HEALTH FACTORS"
// when the visit is saved.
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

// Sub-items of lvHlthFctrs.
enum HfColumn {
    kHfColLevSev = 1,
    kHfColQuantity,
    kHfColProvider,
    kHfColComment,
    kHfColProviderIEN,
    kHfColIEN,
    kHfColFactorIEN,
    kHfColModified,
    kHfColumnCount
};

// The placeholder row's text. HealthFactorPlaceholderShown detects it only by a single row whose
// first word is "No", and RestoreHealthFactorList applies the same test to the first row of the
// snapshot.
constexpr const char *kHfPlaceholder = "No Health Factor Data Found";

// The list's current row marked selected; the first row when none is.
void SelectHealthFactorRow(zor::ListView &list, int preferred = 1) {
    auto &rows = list.ListItems();
    if (rows.Count() == 0) return;
    zor::ListItem *row = list.SelectedItem();
    if (!row) row = &rows(std::clamp(preferred, 1, rows.Count()));
    row->SetSelected(true);
}

} // namespace

void frmVisitReg::WireHealthFactors() {
    // The list's buttons under the list, the editor's fields in its frame.
    lvHlthFctrs.Move(120, 240, 6840, 2280);
    cmdHlthFctrAdd.Move(120, 2610, 1095, 345);
    cmdHlthFctrEdit.Move(1320, 2610, 1095, 345);
    cmdHlthFctrDelete.Move(2520, 2610, 1095, 345);
    lblHealthFactor.Move(120, 270, 2400, 255);
    lblHlthFctr.Move(120, 510, 3360, 315);
    Bordered(lblHlthFctr);
    cmdHlthFctr.Move(3540, 510, 435, 315);
    lblLevelSeverity.Move(120, 930, 2400, 255);
    cbLevSev.Move(120, 1170, 3855, 315);
    lblQuantity.Move(120, 1620, 1200, 255);
    txtQuantity.Move(1380, 1590, 900, 315);
    lblHFComment.Move(120, 2010, 1200, 255);
    txtHFComment.Move(1380, 1980, 2595, 315);
    txtHFComment.SetMaxLength(245);
    cmdOk.Move(1680, 2580, 1095, 345);
    cmdCancel.Move(2880, 2580, 1095, 345);

    // The events are wired once here. The Add, Edit and Delete buttons all route through the
    // methods below, so double-click and Enter open the same editor as Edit.
    cmdHlthFctr.Click = [this] { ChooseHealthFactor(); };
    cmdHlthFctrAdd.Click = [this] { AddHealthFactor(); };
    cmdHlthFctrEdit.Click = [this] { EditHealthFactor(); };
    cmdHlthFctrDelete.Click = [this] { DeleteHealthFactor(); };
    cmdOk.Click = [this] { HealthFactorOK(); };
    cmdCancel.Click = [this] { HealthFactorCancel(); };
    lvHlthFctrs.DblClick = [this] { EditHealthFactor(); };
    // Enter (13) on the list opens the selected row. Setting KeyAscii to 0 keeps the key from
    // reaching the list.
    lvHlthFctrs.KeyPress = [this](int &KeyAscii) {
        if (KeyAscii != 13) return;
        KeyAscii = 0;
        EditHealthFactor();
    };
    lvHlthFctrs.ColumnClick = [this](zor::ColumnHeader &header) { SortListView(lvHlthFctrs, header); };
    for (zor::Control *c : std::initializer_list<zor::Control *>{&cbLevSev, &txtQuantity, &txtHFComment})
        c->KeyPress = [](int &KeyAscii) { EnterToTab(KeyAscii); };
    // Leaving the page's first and last controls for a page not shown
    // turns to the next page.
    cmdHlthFctrAdd.LostFocus = [this] { NextTabPageFromControl(cmdHlthFctrAdd, SSTab1, bModifierDown); };
    cmdCancel.LostFocus = [this] { NextTabPageFromControl(cmdCancel, SSTab1, false); };
}

void frmVisitReg::BuildHealthFactorColumns() {
    // Widths come from the text width of "9" for numeric-looking columns and "X" for the comment.
    // The last four columns get width 0, so they stay hidden while carrying the IENs and the
    // modified mark that filing reads back.
    const int nine = TextWidth("9"), x = TextWidth("X");
    auto &h = lvHlthFctrs.ColumnHeaders();
    lvHlthFctrs.ListItems().Clear();
    h.Clear();
    const std::pair<const char *, int> columns[] = {
        {"Health Factor", 15 * nine}, {"Level/Severity", 15 * nine}, {"Quantity", 6 * nine},
        {"Provider", 15 * nine},      {"Comment", 20 * x},           {"Provider IEN", 0},
        {"IEN", 0},                   {"Health Factor IEN", 0},      {"Modified", 0}};
    for (const auto &[caption, width] : columns) h.Add(-1, "", caption, width);
    // Headers are 1-based, so h(3) is Quantity, which is right-aligned.
    h(3).SetAlignment(zor::lvwColumnRight);
    lvHlthFctrs.SetView(zor::lvwReport);
    lvHlthFctrs.SetHideSelection(false);
    SetFullRowSelect(lvHlthFctrs);
}

bool frmVisitReg::HealthFactorPlaceholderShown() {
    auto &rows = lvHlthFctrs.ListItems();
    return rows.Count() == 1 && GetPiece(rows(1).Text(), " ", 1) == "No";
}

// An edited visit with an encounter date gets its stored factors read into rows. An edited visit
// without a date shows the one-column placeholder. A new visit gets an empty list. Every path
// without stored rows ends with the list disabled but the frame and Add enabled.
void frmVisitReg::LoadHealthFactorRows(vantor::IMFile &file) {
    ResetHealthFactorEntry();
    file.get_FieldDef("HfLevSev", sHfLevSevDef);
    EnableHealthFactorList(true);
    EnableHealthFactorEditor(false);
    lvHlthFctrs.ListItems().Clear();
    const bool dated = !FieldValue(file, "sEncounterDate").empty();
    // Each stored entry is read through the key "visit IEN,entry IEN". So the entry's own fields
    // come from the same file object that holds the visit.
    if (gbEditMode && dated) {
        // A list that showed the placeholder gets its columns back.
        if (lvHlthFctrs.ColumnHeaders().Count() != kHfColumnCount) BuildHealthFactorColumns();
        const std::string visit = FieldValue(file, "IEN");
        int32_t count = 0;
        file.CreateFieldSet("Hf", count);
        for (int32_t i = 1; i <= count; ++i) {
            std::string iens;
            file.get_FieldSetIENs(i, iens);
            const std::string entry = FieldValue(file, "Hf-P", iens);
            const std::string key = visit + "," + entry;
            zor::ListItem &row = lvHlthFctrs.ListItems().Add(-1, "", FieldValue(file, "Hf", iens));
            // TranslateCode with true turns the stored code into display text. RowToHealthFactor
            // calls it with false to turn the text back into a code.
            row.SetSubItem(kHfColLevSev, TranslateCode(sHfLevSevDef, FieldValue(file, "HfLevSev", key), true));
            row.SetSubItem(kHfColQuantity, FieldValue(file, "HfQuantity", key));
            row.SetSubItem(kHfColProvider, FieldValue(file, "HfProvider", key));
            row.SetSubItem(kHfColComment, FieldValue(file, "HfComments", key));
            row.SetSubItem(kHfColProviderIEN, FieldValue(file, "HfProvider-P", key));
            row.SetSubItem(kHfColIEN, entry);
            row.SetSubItem(kHfColFactorIEN, FieldValue(file, "HfHealthFactor-P", key));
            // An empty mark means the row matches what is stored. Filing skips such rows in its
            // first pass.
            row.SetSubItem(kHfColModified, "");
        }
        SelectHealthFactorRow(lvHlthFctrs);
        // Nothing stored yet: only Add, as for a new visit.
        if (count > 0) return;
    } else if (gbEditMode) {
        auto &h = lvHlthFctrs.ColumnHeaders();
        h.Clear();
        h.Add(-1, "", "No Data", lvHlthFctrs.Width() - 4 * TextWidth("X"));
        lvHlthFctrs.ListItems().Add(-1, "", kHfPlaceholder);
    }
    EnableHealthFactorList(false);
    frHlthFctrs.SetEnabled(true);
    cmdHlthFctrAdd.SetEnabled(true);
}

// The list is rebuilt from sHealthFactorSnapshot, the "^"-joined text saved after each change.
// First the columns are switched to match: one "No Data" column for the placeholder, all nine for
// real rows. Only then is the text turned back into rows.
void frmVisitReg::RestoreHealthFactorList() {
    const bool placeholder = GetPiece(GetPiece(sHealthFactorSnapshot, "^", 1), " ", 1) == "No";
    const int columns = lvHlthFctrs.ColumnHeaders().Count();
    if (placeholder && columns != 1) {
        auto &h = lvHlthFctrs.ColumnHeaders();
        lvHlthFctrs.ListItems().Clear();
        h.Clear();
        h.Add(-1, "", "No Data", lvHlthFctrs.Width() - 4 * TextWidth("X"));
    } else if (!placeholder && columns != kHfColumnCount) {
        BuildHealthFactorColumns();
    }
    TextToListItems(lvHlthFctrs, sHealthFactorSnapshot);
    SelectHealthFactorRow(lvHlthFctrs);
}

void frmVisitReg::EnableHealthFactorList(bool enabled) {
    for (zor::Control *c : std::initializer_list<zor::Control *>{&frHlthFctrs, &lvHlthFctrs, &cmdHlthFctrAdd,
                                                                 &cmdHlthFctrEdit, &cmdHlthFctrDelete})
        c->SetEnabled(enabled);
}

void frmVisitReg::EnableHealthFactorEditor(bool enabled) {
    for (zor::Control *c : std::initializer_list<zor::Control *>{
             &frDataEntry, &lblHealthFactor, &lblHlthFctr, &cmdHlthFctr, &lblLevelSeverity, &cbLevSev, &lblQuantity,
             &txtQuantity, &lblHFComment, &txtHFComment})
        c->SetEnabled(enabled);
    cmdOk.SetVisible(enabled);
    cmdCancel.SetVisible(enabled);
}

// Provider and provider IEN default to the visit's primary provider rather than being emptied. An
// empty sHfEntryIEN marks the editor's contents as a new entry.
void frmVisitReg::ResetHealthFactorEntry() {
    sHfHealthFactor.clear();
    sHfHealthFactorIEN.clear();
    sHfLevSev.clear();
    sHfQuantity.clear();
    sHfComment.clear();
    sHfEntryIEN.clear();
    sHfRowModified.clear();
    sHfProvider = sPrimaryProviderName;
    sHfProviderIEN = sPrimaryProviderIEN;
}

void frmVisitReg::ShowHealthFactorEntry() {
    SelectComboCode(cbLevSev, sHfLevSevDef, sHfLevSev);
    lblHlthFctr.SetCaption(sHfHealthFactor);
    txtQuantity.SetText(sHfQuantity);
    txtHFComment.SetText(sHfComment);
}

void frmVisitReg::ClearHealthFactorEntry() {
    ResetHealthFactorEntry();
    sHfLevSev.clear();
    ShowHealthFactorEntry();
}

// Passing "Y" as modified queues a stored row for rewriting on save. New rows are found instead by
// their empty IEN column.
void frmVisitReg::HealthFactorToRow(zor::ListItem &row, const std::string &modified) {
    row.SetText(sHfHealthFactor);
    row.SetSubItem(kHfColLevSev, TranslateCode(sHfLevSevDef, sHfLevSev, true));
    row.SetSubItem(kHfColQuantity, sHfQuantity);
    row.SetSubItem(kHfColProvider, sHfProvider);
    row.SetSubItem(kHfColComment, sHfComment);
    row.SetSubItem(kHfColProviderIEN, sHfProviderIEN);
    row.SetSubItem(kHfColIEN, sHfEntryIEN);
    row.SetSubItem(kHfColFactorIEN, sHfHealthFactorIEN);
    row.SetSubItem(kHfColModified, modified);
}

void frmVisitReg::RowToHealthFactor(const zor::ListItem &row) {
    sHfHealthFactor = row.Text();
    sHfLevSev = TranslateCode(sHfLevSevDef, row.SubItem(kHfColLevSev), false);
    sHfQuantity = row.SubItem(kHfColQuantity);
    sHfProvider = row.SubItem(kHfColProvider);
    sHfComment = row.SubItem(kHfColComment);
    sHfProviderIEN = row.SubItem(kHfColProviderIEN);
    sHfEntryIEN = row.SubItem(kHfColIEN);
    sHfHealthFactorIEN = row.SubItem(kHfColFactorIEN);
    sHfRowModified = row.SubItem(kHfColModified);
}

void frmVisitReg::ShowHealthFactorRow(int row) {
    ResetHealthFactorEntry();
    RowToHealthFactor(lvHlthFctrs.ListItems()(row));
    ShowHealthFactorEntry();
}

// The editor's controls are read into the sHf fields before checking. The factor is required, and
// the quantity, if given, must be a whole number. On the first failure, refuse moves focus to the
// control at fault and returns false.
bool frmVisitReg::CheckHealthFactorEntry() {
    std::string text;
    sHfLevSev = GetComboCode(cbLevSev, sHfLevSevDef, text, false);
    sHfComment = txtHFComment.Text();
    sHfQuantity = txtQuantity.Text();
    auto refuse = [](zor::Control &control) {
        if (control.CanFocus()) control.SetFocus();
        return false;
    };
    if (!RequireValue(lblHealthFactor.Caption(), sHfHealthFactor)) return refuse(cmdHlthFctr);
    if (!sHfQuantity.empty() && !CheckWholeNumber(lblQuantity.Caption(), sHfQuantity)) return refuse(txtQuantity);
    // The row travels "^"-separated in the list's snapshot.
    if (!CheckSeparators(lblHFComment.Caption(), sHfComment)) return refuse(txtHFComment);
    return true;
}

// nIENColumn "3" points at the IEN entry, third in sColumns, which has width 0. If the chooser
// returns no value, the previous factor is kept. Either way, the caption is reset from
// sHfHealthFactor afterwards.
void frmVisitReg::ChooseHealthFactor() {
    RunChooser(
        [](frmChoose &d) {
            d.sFile = "HEALTH FACTORS";
            d.sItem = "Health Factor";
            d.sXref = "B";
            // The factors, not the entries that stand for their categories.
            d.sScreen = "WEXV(WEXFILE,.01)'=WEXV(WEXFILE,.03)";
            d.sColumns = "FACTOR,.01,30|CODE,.02,10|IEN,IEN,0|CATEGORY,.03,0";
            d.sValue = "?";
            d.sIEN.clear();
            d.nIENColumn = "3";
        },
        [this](frmChoose &d) {
            if (d.sValue.empty()) return;
            sHfHealthFactor = d.sValue;
            sHfHealthFactorIEN = d.sIEN;
            if (cbLevSev.CanFocus()) cbLevSev.SetFocus();
        });
    lblHlthFctr.SetCaption(sHfHealthFactor);
}

void frmVisitReg::AddHealthFactor() {
    // False makes HealthFactorOK append a new row instead of overwriting the selected one.
    bHealthFactorEdit = false;
    EnableHealthFactorEditor(true);
    EnableHealthFactorList(false);
    ClearHealthFactorEntry();
    if (cmdHlthFctr.CanFocus()) cmdHlthFctr.SetFocus();
    SelectHealthFactorRow(lvHlthFctrs);
}

void frmVisitReg::EditHealthFactor() {
    zor::ListItem *row = lvHlthFctrs.SelectedItem();
    // The placeholder is no entry to open.
    if (!row || HealthFactorPlaceholderShown()) return;
    // In review mode ("R"), the row is only shown: the editor stays disabled and focus is not
    // moved. The "R" mode is ended from HealthFactorOK.
    const bool review = sReviewMode == "R";
    // When CheckPendingEdits reports true, the row is only scrolled into view and focus goes to
    // OK. The editor's contents are left as they are.
    if (!review && CheckPendingEdits(false)) {
        row->EnsureVisible();
        if (cmdOk.Visible() && cmdOk.CanFocus()) cmdOk.SetFocus();
        return;
    }
    bHealthFactorEdit = true;
    if (!review) {
        EnableHealthFactorEditor(true);
        EnableHealthFactorList(false);
    }
    ShowHealthFactorRow(row->Index());
    if (!review && cmdHlthFctr.CanFocus()) cmdHlthFctr.SetFocus();
}

// In review mode, OK only ends the review and hides itself. Otherwise it checks the entry, writes
// it into the selected row (edit) or a new row (add), and refreshes the snapshot. It then sets
// bHealthFactorsChanged.
void frmVisitReg::HealthFactorOK() {
    if (sReviewMode == "R") {
        sReviewMode.clear();
        EndWellnessReview();
        cmdOk.SetVisible(false);
        return;
    }
    if (!CheckHealthFactorEntry()) return;
    zor::ListItem *row = nullptr;
    if (bHealthFactorEdit) {
        row = lvHlthFctrs.SelectedItem();
        // With no selected row, the edit is dropped and the editor stays open.
        if (!row) return;
    } else {
        // BuildHealthFactorColumns also clears the rows, so the placeholder row goes before the
        // first real one is added.
        if (HealthFactorPlaceholderShown()) BuildHealthFactorColumns();
        row = &lvHlthFctrs.ListItems().Add(-1, "", sHfHealthFactor);
        row->SetSelected(true);
        row->EnsureVisible();
    }
    HealthFactorToRow(*row, "Y");
    sHealthFactorSnapshot = ListItemsToText(lvHlthFctrs);
    EnableHealthFactorEditor(false);
    EnableHealthFactorList(true);
    zor::CommandButton &next = bHealthFactorEdit ? cmdHlthFctrEdit : cmdHlthFctrAdd;
    if (next.CanFocus()) next.SetFocus();
    bHealthFactorsChanged = true;
}

void frmVisitReg::HealthFactorCancel() {
    ClearHealthFactorEntry();
    EnableHealthFactorEditor(false);
    const int rows = lvHlthFctrs.ListItems().Count();
    // The list is re-enabled only when it holds a real row. With none, just the frame and Add
    // remain usable.
    if (rows > 1 || (rows == 1 && !HealthFactorPlaceholderShown())) {
        EnableHealthFactorList(true);
    } else {
        EnableHealthFactorList(false);
        frHlthFctrs.SetEnabled(true);
        cmdHlthFctrAdd.SetEnabled(true);
    }
    zor::CommandButton &next = bHealthFactorEdit ? cmdHlthFctrEdit : cmdHlthFctrAdd;
    if (next.CanFocus()) next.SetFocus();
}

// Only rows with a stored entry (IEN above 0) are queued in aDeletedHealthFactors for removal on
// save. Unsaved rows simply vanish from the list.
void frmVisitReg::DeleteHealthFactor() {
    EnableHealthFactorEditor(false);
    EnableHealthFactorList(true);
    zor::ListItem *row = lvHlthFctrs.SelectedItem();
    if (lvHlthFctrs.ListItems().Count() == 0 || !row) return;
    if (HealthFactorPlaceholderShown()) return;
    const std::string entry = row->SubItem(kHfColIEN);
    if (rt::Val(entry) > 0) {
        aDeletedHealthFactors.push_back(entry);
        nDeletedHealthFactors = int(aDeletedHealthFactors.size());
        bHealthFactorsChanged = true;
    }
    const int removed = row->Index();
    lvHlthFctrs.ListItems().Remove(removed);
    if (lvHlthFctrs.ListItems().Count() > 0) {
        // Reselecting at the removed index picks the row that moved up into its place, or the last
        // row when the removed row was last.
        SelectHealthFactorRow(lvHlthFctrs, removed);
    } else {
        lvHlthFctrs.SetEnabled(false);
        cmdHlthFctrEdit.SetEnabled(false);
        cmdHlthFctrDelete.SetEnabled(false);
    }
    ClearHealthFactorEntry();
    sHealthFactorSnapshot = ListItemsToText(lvHlthFctrs);
}

// ---- filing ------------------------------------------------------------------------------

void frmVisitReg::DefineHealthFactorFields(vantor::IMFile &file) {
    SetFields(file, {{"HEALTH FACTOR", ".01"},
                     {"PATIENT", ".02"},
                     {"KELVO RECORD", ".03"},
                     {"LEVSEV", ".04"},
                     {"PROVIDER", ".05"},
                     {"QUANTITY", ".06"},
                     {"COMMENTS", "81101"}});
}

// An empty entryIEN opens an empty set for AddNew; otherwise the entry is opened for Edit. Val,
// Str and Trim reduce the IEN to its plain number, for example "0042" becomes "42". Field
// definitions are requested only while sHfProviderDef is still empty, so they are fetched once per
// form.
bool frmVisitReg::OpenHealthFactorEntry(const std::string &entryIEN, bool quiet) {
    vantor::IMFile &file = *oHealthFactorFile;
    CloseIfOpen(file);
    file.put_File(kHealthFactorFile);
    file.put_Max(1);
    if (entryIEN.empty()) {
        // Nothing to read: the set is opened only to add.
        file.put_IEN("");
        file.put_XRef("ZYX");
    } else {
        file.put_XRef("");
        file.put_IEN(rt::Trim(rt::Str(rt::Val(entryIEN))));
    }
    DefineHealthFactorFields(file);
    const bool first = sHfProviderDef.empty();
    if (first) file.put_FieldAttributes(1);
    if (!OpenRecordSet(file)) {
        gsLastError = NotOpenReason(file, kHealthFactorFile, "the health factor", quiet);
        return false;
    }
    if (entryIEN.empty())
        file.AddNew();
    else
        file.Edit();
    if (first) {
        file.get_FieldDef("PROVIDER", sHfProviderDef);
        std::string levSev;
        file.get_FieldDef("LEVSEV", levSev);
        // The LEVSEV definition is replaced only when the file returns one. This keeps the
        // definition already read in LoadHealthFactorRows.
        if (!levSev.empty()) sHfLevSevDef = levSev;
    }
    return true;
}

void frmVisitReg::WriteHealthFactorEntry(vantor::IMFile &file) {
    // Entries point at the saved visit's IEN once it exists, and otherwise at VisitIEN().
    const std::string visit = sSavedVisitIEN.empty() ? VisitIEN() : sSavedVisitIEN;
    file.put_Value("PATIENT", "0", gsPatientIEN);
    file.put_Value("KELVO RECORD", "0", visit);
    file.put_Value("HEALTH FACTOR", "0", sHfHealthFactorIEN);
    file.put_Value("LEVSEV", "0", sHfLevSev);
    file.put_Value("QUANTITY", "0", sHfQuantity);
    file.put_Value("PROVIDER", "0", sHfProviderIEN);
    file.put_Value("COMMENTS", "0", NullToAt(sHfComment));
}

// The count of filing steps: each queued removal, plus what RowsToFile reports from the IEN and
// modified columns. The placeholder row contributes nothing.
int frmVisitReg::HealthFactorsToFile() {
    const int removed = int(aDeletedHealthFactors.size());
    if (HealthFactorPlaceholderShown()) return removed;
    return removed + RowsToFile(lvHlthFctrs, kHfColIEN, kHfColModified);
}

// On any failure, fail closes the file and prefixes the message unless StandsAsLead accepts it as
// already leading. The queue and the row marks keep whatever was not yet confirmed, so calling
// this again resumes where it stopped.
bool frmVisitReg::FileVisitHealthFactors() {
    if (!oHealthFactorFile) {
        gsLastError = "Health Factors File Update failed! - " + FileNotOpen(kHealthFactorFile, true);
        return false;
    }
    vantor::IMFile &file = *oHealthFactorFile;
    auto fail = [&] {
        CloseIfOpen(file);
        if (!StandsAsLead(gsLastError))
            gsLastError = "Health Factors File Update failed! - " + gsLastError;
        return false;
    };
    // Each write goes through FileListEntry. readBack checks whether the change landed, and done
    // runs only once it has, updating the queue or the row.
    auto filed = [&](const std::string &sent, const std::function<Landing(std::string &)> &readBack,
                     const std::function<void(const std::string &)> &done) {
        return FileListEntry(file, kPartHealthFactors, sent, readBack, done);
    };
    gsLastError.clear();
    CloseIfOpen(file);

    // Removals first; each one filed leaves the queue, so a later try
    // does not ask for it again.
    while (!aDeletedHealthFactors.empty()) {
        // The front entry is erased by value in done. A removal that fails returns before erasing,
        // so the loop can never spin on the same entry.
        const std::string entry = aDeletedHealthFactors.front();
        const std::string ien = rt::Trim(rt::Str(rt::Val(entry)));
        sHfEntryIEN = entry;
        file.put_File(kHealthFactorFile);
        file.put_XRef("");
        file.put_Max(1);
        file.put_Field(".01", ".01");
        file.put_IEN(ien);
        if (!OpenRecordSet(file)) {
            gsLastError = NotOpenReason(file, kHealthFactorFile, "", true);
            return fail();
        }
        file.Delete();
        if (!filed("removal of " + ien,
                   [ien](std::string &) { return SettleEntryDeletion(kHealthFactorFile, ien); },
                   [this, entry](const std::string &) {
                       std::erase(aDeletedHealthFactors, entry);
                       nDeletedHealthFactors = int(aDeletedHealthFactors.size());
                   }))
            return fail();
        CloseIfOpen(file);
    }

    // Then the stored rows changed since the visit was opened, then the new
    // ones, each in list order. A filed row loses its mark; a new one takes
    // its entry number. After a lost reply a new one is looked for among the
    // visit's entries that no row names.
    auto &rows = lvHlthFctrs.ListItems();
    // The set holds every entry IEN the rows name. An add whose reply was lost is then matched
    // only to an entry of the visit that no row already owns.
    auto known = [&rows] {
        std::set<std::string> entries;
        for (int i = 1; i <= rows.Count(); ++i)
            if (!rows(i).SubItem(kHfColIEN).empty()) entries.insert(rows(i).SubItem(kHfColIEN));
        return entries;
    };
    if (!HealthFactorPlaceholderShown()) {
        // Pass 0 rewrites stored rows marked "Y"; pass 1 adds rows with no IEN. A row belongs to
        // pass 1 exactly when its IEN is empty.
        for (int pass = 0; pass < 2; ++pass) {
            const bool adding = pass == 1;
            for (int i = 1; i <= rows.Count(); ++i) {
                zor::ListItem &row = rows(i);
                RowToHealthFactor(row);
                if (sHfEntryIEN.empty() != adding) continue;
                if (!adding && sHfRowModified != "Y") continue;
                if (!OpenHealthFactorEntry(sHfEntryIEN, true)) return fail();
                WriteHealthFactorEntry(file);
                const std::string visit = sSavedVisitIEN.empty() ? VisitIEN() : sSavedVisitIEN;
                const std::vector<FieldMatch> values = {
                    {"HEALTH FACTOR", ".01", sHfHealthFactorIEN},
                    {"LEVSEV", ".04", sHfLevSev},
                    {"PROVIDER", ".05", sHfProviderIEN},
                    {"QUANTITY", ".06", sHfQuantity},
                    {"COMMENTS", "81101", sHfComment}};
                std::function<Landing(std::string &)> readBack;
                if (adding)
                    readBack = [visit, values, known = known()](std::string &entry) {
                        return FoundLanding(AddedEntryOf(kHealthFactorFile, visit, values, known), entry);
                    };
                else
                    readBack = [entry = sHfEntryIEN, values](std::string &) {
                        return EntryHolds(kHealthFactorFile, entry, values);
                    };
                // The row takes the entry's number (the set's, or the one
                // found) and loses its mark.
                if (!filed(sHfHealthFactorIEN, readBack, [this, i, adding](const std::string &entry) {
                        zor::ListItem &r = lvHlthFctrs.ListItems()(i);
                        if (adding) r.SetSubItem(kHfColIEN, entry);
                        r.SetSubItem(kHfColModified, "");
                    }))
                    return fail();
            }
            CloseIfOpen(file);
        }
    }
    CloseIfOpen(file);
    // The snapshot is refreshed so RestoreHealthFactorList brings back the new IENs and cleared
    // marks.
    sHealthFactorSnapshot = ListItemsToText(lvHlthFctrs);
    gsLastError.clear();
    return true;
}

} // namespace zorvane
