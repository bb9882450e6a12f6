/*
 * Shows and saves a patient's behavioral-health information: designated providers, a patient flag
 * with its narrative, and personal history factors. Form_Load copies the chart's history list and
 * reads the patient record into the ms* fields and controls. Adds and deletions are not filed at
 * once; they are queued in maHistoryChanges as "factor^entry^action" strings numbered from 1. Save
 * settles any filings left in doubt, then files the patient data, the history adds and the history
 * deletions in that order, stopping at the first failure. WriteChart then mirrors onto the chart
 * what the server holds.
 */
#include "zorvane/behavioral/frmBHPatInfo.h"

#include "platform/forms/defaultform.h"
#include "platform/forms/environment.h"
#include "platform/forms/msgbox.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorvane/behavioral/bhfiling.h"
#include "zorvane/behavioral/bhroutines.h"
#include "zorvane/behavioral/bhwindows.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/lookups.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/places.h"
#include "zorvane/common/readback.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/textroutines.h"
#include "zorvane/common/validation.h"
#include "zorvane/referral/referralform.h"

namespace zorvane {

namespace {

constexpr long kPromptColor = 0x000080; // dark red
constexpr const char *kFlag = "Patient Flag";
constexpr const char *kPatientDataPart = "the designated providers and patient flag";


// Piece `piece` of a "^" text replaced, by the general routine library.
std::string SetPieceOf(const std::string &text, int piece, const std::string &value) {
    std::string out = text;
    // Without the library, the text comes back unchanged.
    if (auto lib = goLib.Get()) lib->SetPiece(text, value, "^", int16_t(piece), out);
    return out;
}

} // namespace

frmBHPatInfo::frmBHPatInfo() : Form("frmBHPatInfo") {
    SetCaption("Behavioral Health Patient Information");
    StartUpPosition = zor::StartUpCenterScreen;
    ShowInTaskbar = false;
    Move(0, 0, 9750, 6930);

    LayOutBHBanner(lblTitle, lblFacility, lblName, lblSex, lblDOB, lblAge, lblSSN, lblChartNo, 9390);

    // Providers in two columns of three: prompt above value and chooser.
    const char *prompts[] = {"Designated Mental Health Provider", "Designated Social Work Provider",
                             "Designated Chemical Dependency Provider", "Designated Other Provider (1)",
                             "Designated Other Provider (2)", "Designated Primary Care Provider"};
    zor::Control *values[] = {&lblProviderMH,    &lblProviderSS,     &lblProviderCD,
                              &lblProviderOthr1, &txtProviderOthr2, &lblPrimaryProvider};
    // Other Provider (2) is typed in and the primary care provider is only shown, so neither has a
    // chooser button.
    zor::CommandButton *buttons[] = {&cmdProviderMH, &cmdProviderSS, &cmdProviderCD, &cmdProviderOthr1, nullptr,
                                     nullptr};
    for (int i = 0; i < 6; ++i) {
        const int left = i < 3 ? 120 : 4920;
        // Entries 0–2 fill the left column and 3–5 the right, with rows 660 twips apart. For
        // example, i=4 sits at left 4920, top 780+660=1440.
        const int top = 780 + (i % 3) * 660;
        zor::Label &prompt = lblChoosePrompt.Add(i, *this, prompts[i]);
        prompt.Move(left, top, 4380, 255);
        prompt.SetForeColor(kPromptColor);
        values[i]->Move(left, top + 255, 4005, 315);
        if (buttons[i]) {
            buttons[i]->Move(left + 4035, top + 240, 375, 345);
            buttons[i]->SetToolTipText(std::string("Choose the ") + prompts[i]);
        }
    }
    for (zor::Label *l : {&lblProviderMH, &lblProviderSS, &lblProviderCD, &lblProviderOthr1, &lblPrimaryProvider})
        SetChosenValueLook(*l);
    txtProviderOthr2.SetMaxLength(30);
    // The primary care provider is shown greyed and cannot be edited here.
    lblChoosePrompt[5].SetEnabled(false);
    lblPrimaryProvider.SetEnabled(false);
    lblPrimaryProvider.SetBackColor(zor::vbButtonFace);

    lblPatientFlag.Move(120, 2760, 1200, 255);
    txtPatientFlag.Move(120, 3015, 900, 315);
    txtPatientFlag.SetMaxLength(4);
    lblPatientFlagNarr.Move(1320, 2760, 3000, 255);
    txtPatientFlagNarr.Move(1320, 3015, 8010, 315);
    txtPatientFlagNarr.SetMaxLength(60);
    for (zor::Label *l : {&lblPatientFlag, &lblPatientFlagNarr})
        l->SetForeColor(kPromptColor);

    frPersonalHistory.Move(120, 3540, 9210, 2640);
    lvPersonalHistory.Move(120, 300, 7575, 2190);
    cmdAddPatHist.Move(7860, 300, 1215, 375);
    cmdDeletePatHist.Move(7860, 780, 1215, 375);

    cmdSave.Move(6825, 6360, 1215, 375);
    cmdClose.Move(8115, 6360, 1215, 375);
    cmdClose.SetCancel(true);

    auto chooser = [this](zor::CommandButton &button, std::string &name, std::string &ien, zor::Label &label) {
        // The lambda holds references to this form's members, so one helper serves all four
        // providers with their own name, entry number and label.
        button.Click = [this, &name, &ien, &label] {
            ChooseProviderToLabel(name, ien, msProviderFieldDef, label);
        };
    };
    chooser(cmdProviderMH, msProviderMH, msProviderMHIEN, lblProviderMH);
    chooser(cmdProviderSS, msProviderSS, msProviderSSIEN, lblProviderSS);
    chooser(cmdProviderCD, msProviderCD, msProviderCDIEN, lblProviderCD);
    chooser(cmdProviderOthr1, msProviderOthr1, msProviderOthr1IEN, lblProviderOthr1);
    cmdAddPatHist.Click = [this] { AddHistory(); };
    cmdDeletePatHist.Click = [this] { DeleteHistory(); };
    cmdSave.Click = [this] { Save(true); };
    cmdClose.Click = [this] { Unload(); };
}

// Changes are numbered from 1. Slot 0 stays an empty string so that indexes match
// mnHistoryChanges.
std::string &frmBHPatInfo::Change(int index) { return maHistoryChanges[size_t(index)]; }

void frmBHPatInfo::Form_Load() {
    // Nothing of an earlier showing is left in doubt: its filings are gone
    // with its entries.
    unsettled_.Clear();
    unsettled_.ShowsIn(chartplace::kBHPatientInfo);
    unsettled_.LockWhileKept(*this, {&cmdSave, &cmdClose});
    SetFormWindowState(*this);
    // This is cleared so that closing asks about saving until a save in this showing succeeds.
    gbDataChanged = kFalse;
    ShowPatientBanner(*this);
    EnableAllControls(*this, true);
    // EnableAllControls has just enabled everything, so the primary care provider is greyed again.
    lblChoosePrompt[5].SetEnabled(false);
    lblPrimaryProvider.SetEnabled(false);

    lvPersonalHistory.SetView(zor::lvwReport);
    lvPersonalHistory.SetFullRowSelect(true);
    lvPersonalHistory.SetHideSelection(false);
    lvPersonalHistory.ListItems().Clear();
    if (frmChart *chart = frmChart::Current()) {
        CopyColumnHeaders(chart->lvPersonalHistory, lvPersonalHistory);
        CopyListItems(chart->lvPersonalHistory, lvPersonalHistory);
    }
    // If the chart gave fewer than five columns, a visible Factor column and four zero-width
    // columns are built. The change code reads those columns by position.
    if (lvPersonalHistory.ColumnHeaders().Count() < 5) {
        lvPersonalHistory.ColumnHeaders().Clear();
        lvPersonalHistory.ColumnHeaders().Add(-1, "", "Factor", 15 * TextWidth("X"));
        for (const char *hidden : {"Array Index", "+ or Factor IEN", "AED", "Factor Table IEN"})
            lvPersonalHistory.ColumnHeaders().Add(-1, "", hidden, 0);
    }
    // The change queue starts empty, with only its unused slot 0.
    maHistoryChanges.assign(1, std::string());
    maHistoryNames.assign(1, std::string());
    mnHistoryChanges = 0;
    // Empty means nothing has been filed in this showing. FilePatientData, WriteChart and
    // TellUnfinished compare against it.
    msFiledPatientData.clear();

    LoadPatientInfo();
    if (!moPatientFile) {
        // Nothing can be filed without the record set: only Close is offered.
        EnableAllControls(*this, false);
        cmdClose.SetEnabled(true);
    }
}

void frmBHPatInfo::DefinePatientFile() {
    vantor::IMFile &file = *moPatientFile;
    file.put_File(kPatientFile);
    file.put_IEN(gsPatientIEN);
    DefineFields(file);
}

void frmBHPatInfo::DefineFields(vantor::IMFile &file) {
    SetFields(file, {{"Patient", ".01"},
                     {"ProviderMH", ".02"},
                     {"ProviderSS", ".03"},
                     {"ProviderCD", ".04"},
                     {"PatientFlag", ".09"},
                     {"PatientFlagNarr", ".11"},
                     {"ProviderOthr1", ".12"},
                     {"ProviderOthr2", ".13"}});
}

void frmBHPatInfo::LoadPatientInfo() {
    moPatientFile = NewRecordSet();
    if (!moPatientFile) {
        gsLastError = FileObjectFailed(kPatientFile, false);
        return;
    }
    vantor::IMFile &file = *moPatientFile;
    // Field attributes are requested only until the provider field definition is known. The
    // choosers use that definition.
    if (msProviderFieldDef.empty()) file.put_FieldAttributes(kTrue);
    DefinePatientFile();
    if (!OpenRecordSet(file)) {
        gsLastError = NotOpenReason(file, kPatientFile, "the patient's information", false);
        moPatientFile.reset();
        return;
    }
    // The definition is read only once; later loads reuse it.
    if (msProviderFieldDef.empty()) file.get_FieldDef("ProviderMH", msProviderFieldDef);

    // A patient without a record starts empty; the first save makes it.
    const bool exists = !FieldValue(file, "Patient").empty();
    auto take = [&](const char *alias) { return exists ? FieldValue(file, alias) : std::string(); };
    msProviderMH = take("ProviderMH");
    msProviderMHIEN = take("ProviderMH-P");
    msProviderSS = take("ProviderSS");
    msProviderSSIEN = take("ProviderSS-P");
    msProviderCD = take("ProviderCD");
    msProviderCDIEN = take("ProviderCD-P");
    msProviderOthr1 = take("ProviderOthr1");
    msProviderOthr1IEN = take("ProviderOthr1-P");
    msProviderOthr2 = take("ProviderOthr2");
    msPatientFlag = take("PatientFlag");
    msPatientFlagNarr = take("PatientFlagNarr");

    // The controls start from the stored values, or from empty ones for a patient without a
    // record.
    txtPatientFlag.SetText(msPatientFlag);
    txtPatientFlagNarr.SetText(msPatientFlagNarr);
    lblProviderCD.SetCaption(msProviderCD);
    lblProviderMH.SetCaption(msProviderMH);
    lblProviderOthr1.SetCaption(msProviderOthr1);
    txtProviderOthr2.SetText(msProviderOthr2);
    lblProviderSS.SetCaption(msProviderSS);
}

void frmBHPatInfo::AddHistory() {
    gnChooserKind = 0;
    auto &dlg = zor::DefaultForm<frmChoose>();
    dlg.sFile = "KELVO PERSONAL HX FACTORS";
    dlg.sXref = "B";
    // The chooser shows the factor name (.01) and the entry number, and sTargetColumns tells it
    // how to write the chosen rows into lvPersonalHistory.
    dlg.sColumns = "HISTORY FACTOR,.01,30|IEN,IEN,6";
    dlg.sItem = "History Factor";
    dlg.sValue = "?";
    dlg.nIENColumn = "2";
    dlg.bMultiSelect = kTrue;
    dlg.nCheckColumn = 1;
    dlg.lvTarget = &lvPersonalHistory;
    dlg.sTargetColumns = "1,i,+,A,2";
    dlg.Show(zor::vbModal);
    // The dialog is a shared default form, so its target and multi-select are cleared before
    // another caller uses it.
    dlg.lvTarget = nullptr;
    dlg.bMultiSelect = kFalse;

    auto &rows = lvPersonalHistory.ListItems();
    for (int i = 1; i <= rows.Count(); ++i) {
        zor::ListItem &row = rows(i);
        // Rows the chooser has just added read "i" in the index column. Filed rows and rows
        // numbered earlier are skipped.
        if (row.SubItem(kColIndex) != "i") continue;
        ++mnHistoryChanges;
        row.SetSubItem(kColIndex, std::to_string(mnHistoryChanges));
        maHistoryChanges.resize(size_t(mnHistoryChanges) + 1);
        maHistoryNames.resize(size_t(mnHistoryChanges) + 1);
        // For example, the third change with factor 45 becomes "45^+^A"; the "+" marks an entry
        // not yet filed.
        Change(mnHistoryChanges) = row.SubItem(kColFactor) + "^+^A";
        maHistoryNames[size_t(mnHistoryChanges)] = row.Text();
    }
    if (rows.Count() > 0)
        if (zor::ListItem *row = lvPersonalHistory.CurrentItem()) row->SetSelected(true);
}

void frmBHPatInfo::DeleteHistory() {
    zor::ListItem *row = lvPersonalHistory.SelectedItem();
    if (!row) return;
    // Filed rows carry " " in the index column, which Val reads as 0. Rows added in this showing
    // carry their change number.
    const int index = int(rt::Val(row->SubItem(kColIndex)));
    if (index <= 0) {
        // A filed entry: its deletion waits for the save.
        ++mnHistoryChanges;
        maHistoryChanges.resize(size_t(mnHistoryChanges) + 1);
        maHistoryNames.resize(size_t(mnHistoryChanges) + 1);
        // A filed entry is queued as "^entry^D" with no factor. Val, Str and Trim turn "57" into
        // "57", so the change reads "^57^D".
        Change(mnHistoryChanges) = "^" + rt::Trim(rt::Str(rt::Val(row->SubItem(kColEntry)))) + "^D";
        maHistoryNames[size_t(mnHistoryChanges)] = row->Text();
    } else if (index <= mnHistoryChanges) {
        // An add marked D is never filed while its entry is still "+", because FileHistoryAdds
        // files only action A. If the add was already filed, it becomes a pending removal.
        Change(index) = SetPieceOf(Change(index), 3, "D");
    }
    lvPersonalHistory.ListItems().Remove(row->Index());
    if (lvPersonalHistory.ListItems().Count() > 0)
        if (zor::ListItem *next = lvPersonalHistory.SelectedItem()) next->SetSelected(true);
}

bool frmBHPatInfo::ValidatePatientInfo() {
    const std::string flag = txtPatientFlag.Text();
    auto fail = [this] {
        if (txtPatientFlag.Visible() && txtPatientFlag.Enabled()) txtPatientFlag.SetFocus();
        return false;
    };
    if (!flag.empty()) {
        // The check fails on a flag that is not whole, or that either CheckNumberOrder call
        // rejects against the bounds 0 and 1000.
        if (!CheckWholeNumber(kFlag, flag)) return fail();
        if (CheckNumberOrder(kFlag, flag, "0", "0", false, false)) return fail();
        if (CheckNumberOrder(kFlag, flag, "1000", "1000", false, true)) return fail();
    } else if (!txtPatientFlagNarr.Text().empty()) {
        ErrMsg("A value entered for narrative requires an entry for Patient Flag!");
        return fail();
    }
    return true;
}

std::string frmBHPatInfo::PatientDataValues() const {
    // The pieces are CD, MH, Other1, Other2, SS, flag and narrative. WriteChart reads pieces 4, 6
    // and 7 back out.
    return msProviderCDIEN + "^" + msProviderMHIEN + "^" + msProviderOthr1IEN + "^" + txtProviderOthr2.Text() +
           "^" + msProviderSSIEN + "^" + txtPatientFlag.Text() + "^" + txtPatientFlagNarr.Text();
}

Landing frmBHPatInfo::FilePatientData(std::string &lead) {
    // Filed already in this showing with these values: nothing is left to file.
    const std::string values = PatientDataValues();
    if (!msFiledPatientData.empty() && msFiledPatientData == values) return Landing::Filed;
    if (!moPatientFile) moPatientFile = NewRecordSet();
    if (!moPatientFile) {
        lead = gsLastError = FileObjectFailed(kPatientFile, true);
        return Landing::NotFiled;
    }
    vantor::IMFile &file = *moPatientFile;
    // The set is closed before it is redefined, so the open below reads the record as it stands
    // now.
    CloseIfOpen(file);
    DefinePatientFile();
    // Read again at every save: a record made by a save whose reply was
    // lost is edited, not made twice.
    if (!OpenRecordSet(file)) {
        lead = gsLastError = NotOpenReason(file, kPatientFile, "the patient's information", true);
        return Landing::NotFiled;
    }
    FilingReadBack expected;
    auto put = [&](const char *alias, const std::string &value) {
        file.put_Value(alias, "0", value);
        expected.Set(alias, "0", value);
    };
    // An empty Patient field means no record exists yet.
    if (!FieldValue(file, "Patient").empty()) {
        file.Edit();
    } else {
        // The record takes the patient's own number.
        file.CreateNew(gsPatientIEN);
        put("Patient", gsPatientIEN);
    }
    // Each value passes through NullToAt once and goes both into the filing and into the
    // read-back. The check therefore compares exactly what was sent.
    put("ProviderCD", NullToAt(msProviderCDIEN));
    put("ProviderMH", NullToAt(msProviderMHIEN));
    put("ProviderOthr1", NullToAt(msProviderOthr1IEN));
    put("ProviderOthr2", NullToAt(txtProviderOthr2.Text()));
    put("ProviderSS", NullToAt(msProviderSSIEN));
    put("PatientFlag", NullToAt(txtPatientFlag.Text()));
    put("PatientFlagNarr", NullToAt(txtPatientFlagNarr.Text()));
    // The patient is captured by value, because the read-back may run during a later Save.
    const std::string patient = gsPatientIEN;
    const Landing landing = FileEntry(
        unsettled_, file,
        {kPatientDataPart, values, nullptr,
         // The record holds every value the filing sets.
         [expected, patient](const std::string &, std::string &) {
             return SettleEntryFiling(kPatientFile, patient, DefineFields, [&](vantor::IMFile &f) {
                 return expected.Check(f, [](const std::string &) { return std::set<std::string>(); });
             });
         },
         [this, values](const std::string &) { msFiledPatientData = values; }});
    if (landing != Landing::Filed) {
        lead = gsLastError;
        return landing;
    }
    CloseRecordSet(file);
    return Landing::Filed;
}

Landing frmBHPatInfo::NewHistoryEntry(const std::string &last, int change, std::string &found) {
    // An entry another change filed is not this one.
    auto taken = [&](const std::string &ien) {
        // Without this, two adds of the same factor could both settle onto one entry.
        for (int i = 1; i <= mnHistoryChanges; ++i)
            if (i != change && GetPiece(Change(i), "^", 2) == ien) return true;
        return false;
    };
    // Looks for an entry numbered after `last` for this patient (.02) with this change's factor
    // (.01).
    return NewEntryOf(kHistoryFile, last, ".02", gsPatientIEN, ".01", GetPiece(Change(change), "^", 1), found, taken);
}

void frmBHPatInfo::HistoryAdded(int change, const std::string &ien) {
    // For example, "45^+^A" becomes "45^88^A". Its row's entry column gets 88 too, so a retry does
    // not file it again.
    Change(change) = SetPieceOf(Change(change), 2, ien);
    auto &rows = lvPersonalHistory.ListItems();
    for (int r = 1; r <= rows.Count(); ++r)
        if (int(rt::Val(rows(r).SubItem(kColIndex))) == change) rows(r).SetSubItem(kColEntry, ien);
}

Landing frmBHPatInfo::FileHistoryAdd(int change, const std::optional<std::string> &last, std::string &lead) {
    vantor::IMFile &file = *moHistoryFile;
    const std::string factor = GetPiece(Change(change), "^", 1);
    file.AddNew();
    file.put_Value("PatientHistory", "0", factor);
    file.put_Value("Patient", "0", gsPatientIEN);
    // Today's date is formatted and then converted to internal form.
    file.put_Value("Date", "0", ConvertDateText(rt::Format(rt::Date(), "mm/dd/yyyy"), false));
    const Landing landing = FileEntry(
        unsettled_, file,
        {HistoryPart(change), factor,
         // The entries this save adds are numbered above the last one before it.
         [&last] { return last; },
         [this, change](const std::string &before, std::string &ien) { return NewHistoryEntry(before, change, ien); },
         [this, change](const std::string &ien) { HistoryAdded(change, ien); }});
    if (landing != Landing::Filed) lead = gsLastError;
    return landing;
}

Landing frmBHPatInfo::FileHistoryAdds(std::string &lead) {
    std::vector<int> pending;
    for (int i = 1; i <= mnHistoryChanges; ++i)
        if (GetPiece(Change(i), "^", 3) == "A" && GetPiece(Change(i), "^", 2) == "+") pending.push_back(i);
    if (pending.empty()) return Landing::Filed;

    if (!moHistoryFile) moHistoryFile = NewRecordSet();
    if (!moHistoryFile) {
        lead = gsLastError = FileObjectFailed(kHistoryFile, true);
        return Landing::NotFiled;
    }
    vantor::IMFile &file = *moHistoryFile;
    // A filing whose reply was lost closes the set: it is opened again
    // before the next one.
    auto open = [&] {
        if (IsOpen(file)) return true;
        file.put_File(kHistoryFile);
        file.put_Max(99999);
        file.put_XRef("AC");
        file.put_Start(gsPatientIEN);
        file.put_Finish(gsPatientIEN + "~");
        SetFields(file, {{"PatientHistory", ".01"}, {"Patient", ".02"}, {"Date", ".03"}});
        if (OpenRecordSet(file)) return true;
        lead = gsLastError =
            NotOpenReason(file, kHistoryFile, "the personal history factors", true);
        return false;
    };
    if (!open()) return Landing::NotFiled;
    // The entries this save adds are numbered above the last one now.
    const std::optional<std::string> last = LastEntryOf(kHistoryFile);
    for (int change : pending) {
        if (!open()) return Landing::NotFiled;
        const Landing landing = FileHistoryAdd(change, last, lead);
        if (landing != Landing::Filed) return landing;
    }
    CloseRecordSet(file);
    return Landing::Filed;
}

Landing frmBHPatInfo::FileHistoryDeletes(std::string &lead) {
    std::vector<int> pending;
    for (int i = 1; i <= mnHistoryChanges; ++i)
        if (IsPendingRemoval(i)) pending.push_back(i);
    // Deletions go through a record set of their own, opened on each entry.
    std::shared_ptr<vantor::IMFile> deletions;
    for (const int i : pending) {
        const std::string ien = GetPiece(Change(i), "^", 2);
        if (!deletions) deletions = NewRecordSet();
        if (!deletions) {
            lead = gsLastError = FileObjectFailed(kHistoryFile, true);
            return Landing::NotFiled;
        }
        vantor::IMFile &file = *deletions;
        // The previous entry's open is closed before the set is pointed at this entry.
        CloseIfOpen(file);
        file.put_File(kHistoryFile);
        file.put_Field("PatientHistory", ".01");
        file.put_IEN(ien);
        if (!OpenRecordSet(file)) {
            lead = gsLastError =
                NotOpenReason(file, kHistoryFile, "the personal history factors", true);
            return Landing::NotFiled;
        }
        // Done: nothing is left to file for this change.
        auto removed = [this, i](const std::string &) { Change(i) = SetPieceOf(Change(i), 3, ""); };
        int32_t count = 0;
        // A count below 1 means the entry is already gone from the server.
        file.get_RecordCount(count);
        if (count < 1) {
            // An entry no longer there is removed already.
            removed(ien);
        } else {
            file.Delete();
            const Landing landing = FileEntry(
                unsettled_, file,
                {RemovalPart(i), ien, nullptr,
                 [ien](const std::string &, std::string &) { return SettleEntryDeletion(kHistoryFile, ien); },
                 removed});
            if (landing != Landing::Filed) {
                lead = gsLastError;
                return landing;
            }
        }
        CloseRecordSet(file);
    }
    return Landing::Filed;
}

bool frmBHPatInfo::IsPendingRemoval(int change) {
    const std::string ien = GetPiece(Change(change), "^", 2);
    // For example, "^57^D" is pending, while "45^+^D" is not: it was never filed.
    return ien != "+" && !ien.empty() && GetPiece(Change(change), "^", 3) == "D";
}

std::string frmBHPatInfo::HistoryPart(int change) const {
    return "the personal history factor " + maHistoryNames[size_t(change)];
}

std::string frmBHPatInfo::RemovalPart(int change) const {
    return "the removal of the personal history factor " + maHistoryNames[size_t(change)];
}

void frmBHPatInfo::WriteChart(bool complete) {
    frmChart *chart = frmChart::Current();
    if (!chart) return;
    // The labels show the values on the server: those filed in this showing.
    if (!msFiledPatientData.empty() && msFiledPatientData == PatientDataValues()) {
        chart->lblProviderMH.SetCaption(msProviderMH);
        chart->lblProviderSS.SetCaption(msProviderSS);
        chart->lblProviderCD.SetCaption(msProviderCD);
        chart->lblProviderOthr1.SetCaption(msProviderOthr1);
        // Other2 is typed text, so its piece of the filed values is shown rather than the text
        // box.
        FitLabelCaption(*chart, chart->lblProviderOthr2, GetPiece(msFiledPatientData, "^", 4));
        chart->lblPatientFlag.SetCaption(GetPiece(msFiledPatientData, "^", 6));
        chart->lblPatientFlagNarr.SetCaption(GetPiece(msFiledPatientData, "^", 7));
    }
    zor::ListView &list = chart->lvPersonalHistory;
    CopyColumnHeaders(lvPersonalHistory, list);
    CopyListItems(lvPersonalHistory, list);
    if (complete) return;
    // After a failure the chart lists what the server holds: no add that is
    // still to be filed, and each entry whose deletion is still to be filed.
    auto &rows = list.ListItems();
    // Rows are walked from the end so that each removal leaves the rows still to be visited in
    // place.
    for (int r = rows.Count(); r >= 1; --r)
        if (rows(r).SubItem(kColEntry) == "+") rows.Remove(r);
    for (int i = 1; i <= mnHistoryChanges; ++i) {
        if (!IsPendingRemoval(i)) continue;
        zor::ListItem &row = rows.Add(-1, "", maHistoryNames[size_t(i)]);
        // " " in the index column marks the row as filed, like the other filed rows.
        row.SetSubItem(kColIndex, " ");
        row.SetSubItem(kColEntry, GetPiece(Change(i), "^", 2));
    }
}

bool frmBHPatInfo::Save(bool unloadAfter) {
    // Filings of an earlier Save whose answer was lost are looked for first
    // (the connection made again when it was lost): what stands is not filed
    // again.
    if (unsettled_.Settle() == Landing::Unknown) {
        TellUnfinished(gsLastError);
        return false;
    }
    if (!ValidatePatientInfo()) return false;
    // The hourglass stays on while the three filing steps run and is reset before any message
    // appears.
    zor::Screen::SetMousePointer(zor::vbHourglass);
    // Each step in turn; a failed one stops the save.
    std::string lead;
    // Patient data is filed first, then adds, then deletions; each step runs only after the one
    // before it reached Filed.
    Landing landing = FilePatientData(lead);
    if (landing == Landing::Filed) landing = FileHistoryAdds(lead);
    if (landing == Landing::Filed) landing = FileHistoryDeletes(lead);
    const bool filed = landing == Landing::Filed;
    zor::Screen::SetMousePointer(zor::vbDefault);
    if (filed) {
        // Every row is a filed entry now.
        auto &rows = lvPersonalHistory.ListItems();
        // With " " in the index column, a later deletion queues "^entry^D" instead of changing an
        // add.
        for (int r = 1; r <= rows.Count(); ++r)
            rows(r).SetSubItem(kColIndex, " ");
    }
    // This runs on failure too; then complete is false and the chart is trimmed to what the server
    // holds.
    WriteChart(filed);
    // A failure keeps the window and its entries; a retry files what is left.
    if (!filed) {
        TellUnfinished(lead);
        return false;
    }
    // Setting this also lets the window close without the save question.
    gbDataChanged = kTrue;
    if (unloadAfter) Unload();
    return true;
}

void frmBHPatInfo::TellUnfinished(const std::string &lead) {
    // Every part of the window's changes as it stands: filed in this
    // showing, still to file, or kept in doubt.
    SaveParts parts;
    auto add = [&](const std::string &part, bool filed) {
        // Parts still in doubt are left out here and added by unsettled_.AddTo instead.
        if (!unsettled_.Holds(part)) parts.Add(part, filed ? Landing::Filed : Landing::NotFiled);
    };
    add(kPatientDataPart, !msFiledPatientData.empty() && msFiledPatientData == PatientDataValues());
    for (int i = 1; i <= mnHistoryChanges; ++i) {
        const std::string ien = GetPiece(Change(i), "^", 2), action = GetPiece(Change(i), "^", 3);
        // An add counts as filed once an entry number has replaced "+".
        if (action == "A") add(HistoryPart(i), ien != "+");
        if (IsPendingRemoval(i)) add(RemovalPart(i), false);
        // A removal done has no action left.
        if (action.empty() && ien != "+" && !ien.empty()) add(RemovalPart(i), true);
    }
    unsettled_.AddTo(parts);
    ErrMsg(UnfinishedSaveMessage(lead, parts, unsettled_.PlacesInDoubt()));
}

void frmBHPatInfo::Form_Resize() { SyncWindowState(*this); }

void frmBHPatInfo::Form_QueryUnload(int &Cancel, int /*UnloadMode*/) {
    // Without the record set nothing can be saved.
    if (gbDataChanged || !moPatientFile) return;
    // Cancel keeps the window open when MayCloseAfterSaveQuestion answers false. The save passes
    // false so Save does not unload the window from inside its own unload request.
    if (!MayCloseAfterSaveQuestion([this] { return Save(false); })) Cancel = 1;
}

void frmBHPatInfo::Form_Unload(int & /*Cancel*/) {
    for (std::shared_ptr<vantor::IMFile> *f : {&moPatientFile, &moHistoryFile}) {
        if (*f) CloseIfOpen(**f);
        f->reset();
    }
    maHistoryChanges.assign(1, std::string());
    maHistoryNames.assign(1, std::string());
    mnHistoryChanges = 0;
}

void ConnectBHPatInfo() {
    // One default instance is reused for every showing, which is why Form_Load and Form_Unload
    // reset the queue and the record sets.
    ChartOpeners().BHPatInfo = [] { zor::DefaultForm<frmBHPatInfo>().Show(zor::vbModal); };
}

} // namespace zorvane
