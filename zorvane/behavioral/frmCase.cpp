/*
 * Adds or edits one behavioral-health case in kCaseFile through a single record set opened at
 * load, with at most one entry. The constructor lays out the controls and wires their events.
 * Form_Load opens the record set, then LoadCaseFields reads the stored or default values into the
 * members and ShowCaseFields puts them into the controls. Save runs ValidateCase, puts the members
 * into the record set and files them through unsettled_, which can later look for a filing whose
 * reply was lost. Both a fresh filing and a settled earlier one end in CaseFiled, which updates
 * the chart's case row.
 */
#include "zorvane/behavioral/frmCase.h"

#include "platform/forms/defaultform.h"
#include "platform/forms/environment.h"
#include "platform/forms/msgbox.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorvane/behavioral/bhroutines.h"
#include "zorvane/behavioral/bhwindows.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/fieldspec.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/lookups.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/places.h"
#include "zorvane/common/readback.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/textroutines.h"
#include "zorvane/common/validation.h"
#include "zorvane/referral/referralform.h"
#include "zorvane/startup/frmChoosePat.h"

namespace zorvane {

namespace {

constexpr long kCasePromptColor = 0x000080; // dark red
constexpr const char *kToday = "Today";

// Today as mm/dd/yyyy passed through VADT. It is the "Today" bound in the date-order checks and
// the DATE CREATED of a new case.
std::string TodayInternal() { return VADT(rt::Format(rt::Date(), "mm/dd/yyyy")); }

// Names the case's filing part for unsettled_ and for the lost-filing messages.
constexpr const char *kCasePart = "the case";

// Maps the aliases used by every FieldValue and put_Value here to their field numbers. Form_Load
// uses it, and so does SettleEntryFiling when it reads back an edit, so an alias added here
// reaches both.
void DefineCaseFields(vantor::IMFile &file) {
    SetFields(file, {{"CASE OPEN DATE", ".01"},
                     {"PATIENT", ".02"},
                     {"PROGRAM AFFILIATION", ".03"},
                     {"ADMIT DATE", ".04"},
                     {"CLOSED DATE", ".05"},
                     {"DISPOSITION", ".06"},
                     {"PROVIDER", ".08"},
                     {"PRIMARY PROBLEM", ".09"},
                     {"DATE CREATED", ".11"},
                     {"NEXT REVIEW DATE", ".12"},
                     {"COMMENT", "1101"},
                     {"PRIMARY PROBLEM NARRATIVE", "F9002012.2:.09~\"0\":.02"}});
}

} // namespace

// Lays out the banner, date pairs, choosers, comment and buttons, and wires their events. Nothing
// is read or filed until Form_Load.
frmCase::frmCase() : Form("frmCase") {
    SetCaption("Behavioral Health Case Data");
    StartUpPosition = zor::StartUpCenterScreen;
    ShowInTaskbar = false;
    Move(0, 0, 9885, 5925);

    // Banner: title and facility, then the patient.
    LayOutBHBanner(lblTitle, lblFacility, lblName, lblSex, lblDOB, lblAge, lblSSN, lblChartNo, 9525);

    // The dates: a text box over a picker whose drop-down button shows
    // beside it. The box holds the date that is checked and saved.
    auto datePair = [](zor::Label &label, zor::TextBox &box, zor::DatePicker &picker, int left,
                       int top) {
        label.Move(left, top, 1800, 255);
        picker.Move(left, top + 255, 1335, 315);
        picker.SetFormat(zor::dtpCustom);
        picker.SetCustomFormat("MM/dd/yy");
        // Reached with the mouse only: the keyboard types into the box.
        picker.SetTabStop(false);
        // The box is 1080 wide against the picker's 1335 at the same top, leaving the picker's
        // button uncovered.
        box.Move(left, top + 255, 1080, 315);
        box.SetForeColor(zor::vbBlue);
        // Brings the box in front of the picker; without this the picker would cover the typed
        // date.
        box.ZOrder(0);
        // Copies the picked date into the box. The focus goes back to the box only when the picker
        // itself is active, so a change made while another control has the focus does not move it.
        picker.Change = [&box, &picker] {
            box.SetText(GetControlDate(picker, true));
            if (zor::Screen::ActiveControl() == &picker && box.Visible() && box.Enabled())
                box.SetFocus();
        };
    };
    datePair(lblOpenDate, txtOpenDate, dtpOpenDate, 120, 780);
    lblProgram.Move(1680, 780, 2400, 255);
    cmbProgram.Move(1680, 1035, 2520, 315);
    datePair(lblCaseAdmitDate, txtCaseAdmitDate, dtpCaseAdmitDate, 4440, 780);
    datePair(lblNextReviewDate, txtNextReviewDate, dtpNextReviewDate, 6120, 780);
    datePair(lblCaseClosedDate, txtCaseClosedDate, dtpCaseClosedDate, 7800, 780);
    lblOpenDate.SetFontBold(true);
    lblProgram.SetFontBold(true);

    lblProvider.Move(120, 1500, 3600, 255);
    lblPrimaryProvider.Move(120, 1755, 3600, 315);
    cmdPrimaryProvider.Move(3750, 1740, 375, 345);
    cmdPrimaryProvider.SetToolTipText("Choose the Primary Provider");
    lblDispositn.Move(4440, 1500, 3600, 255);
    lblDisposition.Move(4440, 1755, 4740, 315);
    cmdDisposition.Move(9210, 1740, 375, 345);
    cmdDisposition.SetToolTipText("Choose the Disposition");

    lblProblem.Move(120, 2220, 3600, 255);
    lblPrimaryProblem.Move(120, 2475, 4005, 315);
    lblPrimaryProblem.SetAutoSize(true);
    cmdPrimaryProblem.Move(4155, 2460, 375, 345);
    cmdPrimaryProblem.SetToolTipText("Choose the Primary Problem");
    for (zor::Label *l : {&lblPrimaryProvider, &lblDisposition, &lblPrimaryProblem})
        SetChosenValueLook(*l);

    lblComment.Move(120, 2940, 3600, 255);
    txtComment.Move(120, 3195, 9465, 1485);
    txtComment.SetScrollBars(2);
    txtComment.SetFontName("Courier New");
    txtComment.SetFontSize(9.75);

    for (zor::Label *l : {&lblOpenDate, &lblProgram, &lblCaseAdmitDate, &lblNextReviewDate,
                          &lblCaseClosedDate, &lblProvider, &lblDispositn, &lblProblem, &lblComment})
        l->SetForeColor(kCasePromptColor);

    cmdSave.Move(7080, 4860, 1215, 375);
    cmdClose.Move(8370, 4860, 1215, 375);
    cmdClose.SetCancel(true);

    cmdSave.Click = [this] { Save(true); };
    cmdClose.Click = [this] { Unload(); };
    // Keeps sProgram in step with the list's choice; the displayed text that GetComboCode returns
    // is not used.
    cmbProgram.Click = [this] {
        std::string text;
        sProgram = GetComboCode(cmbProgram, sProgramFieldDef, text, false);
    };
    // ChooseProvider is given the current name and IEN and returns name^IEN, split here into its
    // two pieces.
    cmdPrimaryProvider.Click = [this] {
        const std::string chosen = ChooseProvider(sProviderFieldDef, sCfrmPrimaryProv, sCfrmPrimaryProv_IEN);
        sCfrmPrimaryProv = GetPiece(chosen, "^", 1);
        sCfrmPrimaryProv_IEN = GetPiece(chosen, "^", 2);
        lblPrimaryProvider.SetCaption(sCfrmPrimaryProv);
    };
    cmdPrimaryProblem.Click = [this] {
        ChoosePrimaryPOV(sCfrmPOV, sCfrmPOV_IEN, "ALLPATIENT", kTrue);
        lblPrimaryProblem.SetCaption(sCfrmPOV);
    };
    cmdDisposition.Click = [this] { ChooseDisposition(); };
    // The label auto-sizes, so each new caption may change its width and the button must be placed
    // again.
    lblPrimaryProblem.Change = [this] { PlaceProblemButton(); };
    txtCaseClosedDate.Change = [this] {
        const bool wanted = !txtCaseClosedDate.Text().empty();
        if (!wanted) {
            // A case that is not closed has no disposition.
            sDisposition.clear();
            sDispositionIEN.clear();
            lblDisposition.SetCaption("");
        }
        // Re-applies the disposition's state only when it flips, not on every keystroke.
        if (cmdDisposition.Enabled() != wanted) SetDispositionEnabled(wanted);
    };
    txtComment.Change = [this] {
        // The comment is limited to 240 characters, named in messages by its label's caption; the
        // focus returns to the box when LimitTextLength reports true.
        if (LimitTextLength(lblComment.Caption(), txtComment, 240) && txtComment.Visible())
            txtComment.SetFocus();
    };
    // Tab types into the comment while it has the focus.
    txtComment.GotFocus = [this] { ClearTabStops(*this); };
    // Puts back the tab stops saved in Form_Load, which ClearTabStops removed on entry.
    txtComment.LostFocus = [this] { RestoreTabStops(*this, aTabStops); };
}

// Each showing starts fresh: no unsettled filing carried over, data not yet changed, and tab stops
// captured before any control is disabled.
void frmCase::Form_Load() {
    unsettled_.Clear();
    unsettled_.ShowsIn(chartplace::kBHCases);
    // Save and Close stay locked while a lost filing is kept, so the entries cannot be changed or
    // dropped before it is settled.
    unsettled_.LockWhileKept(*this, {&cmdSave, &cmdClose});
    SetFormWindowState(*this);
    gbDataChanged = kFalse;
    aTabStops = SaveTabStops(*this);
    SetCaption(std::string("Behavioral Health Case Data ") + (gbEditMode ? "Edit" : "Add"));
    // Restores the problem label's base width, which a long problem from an earlier showing may
    // have grown.
    nProblemLabelWidth = 4005;
    lblPrimaryProblem.Move(lblPrimaryProblem.Left(), lblPrimaryProblem.Top(), nProblemLabelWidth,
                           lblPrimaryProblem.Height());
    ShowPatientBanner(*this);
    EnableAllControls(*this, true);

    moCaseFile = NewRecordSet();
    if (!moCaseFile) {
        gsLastError = FileObjectFailed(kCaseFile, false);
    } else {
        vantor::IMFile &file = *moCaseFile;
        file.put_File(kCaseFile);
        // One entry at most: the edited case, or none for a new one.
        file.put_Max(1);
        if (gbEditMode) file.put_IEN(gsBHRecordIEN);
        file.put_FieldAttributes(kTrue);
        DefineCaseFields(file);
        // A new case lists no entry: the cross-reference does not exist.
        if (!gbEditMode) file.put_XRef("XYZ");
        // On failure the reason is kept in gsLastError and the record set dropped, which the check
        // below turns into a Close-only window.
        if (!OpenRecordSet(file)) {
            gsLastError = NotOpenReason(file, kCaseFile, "the case", false);
            moCaseFile.reset();
        }
    }
    if (!moCaseFile) {
        // Nothing can be filed without the record set: only Close is offered.
        EnableAllControls(*this, false);
        cmdClose.SetEnabled(true);
        return;
    }
    // The field definitions are read before Edit or AddNew; the program list, the default provider
    // and the provider chooser all depend on them.
    moCaseFile->get_FieldDef("PROVIDER", sProviderFieldDef);
    moCaseFile->get_FieldDef("PROGRAM AFFILIATION", sProgramFieldDef);
    if (gbEditMode)
        moCaseFile->Edit();
    else
        moCaseFile->AddNew();

    // Open, admit and closed dates cannot be picked after today; the next review date has no upper
    // bound, so it may lie ahead.
    const double today = rt::Date().Serial();
    for (zor::DatePicker *p : {&dtpOpenDate, &dtpCaseAdmitDate, &dtpCaseClosedDate})
        p->SetMaxDate(today);
    dtpOpenDate.SetValue(today);

    // The list is filled after loading and before showing, because ShowCaseFields selects sProgram
    // in the filled list.
    LoadCaseFields();
    cmbProgram.Clear();
    FillComboFromCodes(cmbProgram, sProgramFieldDef, std::string());
    ShowCaseFields();
}

void frmCase::LoadCaseFields() {
    vantor::IMFile &file = *moCaseFile;
    // The "-P" aliases give the pointed-to entries' IENs, kept beside the names shown. Dates are
    // turned into display text here and turned back into internal dates by the checks.
    if (gbEditMode) {
        sDisposition = FieldValue(file, "DISPOSITION");
        sDispositionIEN = FieldValue(file, "DISPOSITION-P");
        sCfrmPOV = FieldValue(file, "PRIMARY PROBLEM NARRATIVE");
        sCfrmPOV_IEN = FieldValue(file, "PRIMARY PROBLEM-P");
        sCfrmPrimaryProv = FieldValue(file, "PROVIDER");
        sCfrmPrimaryProv_IEN = FieldValue(file, "PROVIDER-P");
        sComment = TextAt(file, "COMMENT", gsBHRecordIEN);
        sProgram = FieldValue(file, "PROGRAM AFFILIATION");
        sAdmitDate = ConvertDateText(FieldValue(file, "ADMIT DATE"), true);
        sClosedDate = ConvertDateText(FieldValue(file, "CLOSED DATE"), true);
        sNextReviewDate = ConvertDateText(FieldValue(file, "NEXT REVIEW DATE"), true);
        sOpenDate = ConvertDateText(FieldValue(file, "CASE OPEN DATE"), true);
        return;
    }
    // sProgram and the problem are not reset here; Form_Unload clears them, so a new case starts
    // with them empty.
    sAdmitDate.clear();
    sClosedDate.clear();
    sNextReviewDate.clear();
    sDisposition.clear();
    sDispositionIEN.clear();
    sComment.clear();
    sOpenDate = rt::Format(rt::Date(), "mm/dd/yy");
    // Every new case starts from the signed-on user as its provider.
    const std::string provider = GetDefaultProviderForField(sProviderFieldDef);
    sCfrmPrimaryProv = GetPiece(provider, "^", 1);
    sCfrmPrimaryProv_IEN = GetPiece(provider, "^", 2);
}

void frmCase::ShowCaseFields() {
    // Selecting clicks the list, which sets the program again: a copy is handed over.
    const std::string program = sProgram;
    if (!program.empty()) SelectComboCode(cmbProgram, sProgramFieldDef, program);
    lblPrimaryProvider.SetCaption(sCfrmPrimaryProv);
    lblPrimaryProblem.SetCaption(sCfrmPOV);
    PlaceProblemButton();

    const std::pair<zor::TextBox *, zor::DatePicker *> dates[] = {
        {&txtOpenDate, &dtpOpenDate},
        {&txtCaseAdmitDate, &dtpCaseAdmitDate},
        {&txtNextReviewDate, &dtpNextReviewDate},
        {&txtCaseClosedDate, &dtpCaseClosedDate}};
    const std::string *texts[] = {&sOpenDate, &sAdmitDate, &sNextReviewDate, &sClosedDate};
    // The four date pairs and their member texts are matched by position in the two arrays.
    for (int i = 0; i < 4; ++i) {
        auto [box, picker] = dates[i];
        // The box first: the picker's change writes its own form of the date.
        if (!texts[i]->empty()) ShowDateInPicker(*picker, VADT(*texts[i]));
        box->SetText(*texts[i]);
    }
    txtComment.SetText(sComment);
    lblDisposition.SetCaption(sDisposition);
    // A disposition is offered only for a case that has a closed date.
    SetDispositionEnabled(!sClosedDate.empty());
}

void frmCase::SetDispositionEnabled(bool enabled) {
    lblDispositn.SetEnabled(enabled);
    // The caption is read before SetRequiredLook and written back only when enabling. An enabled
    // label keeps showing the chosen disposition; a disabled one is left as SetRequiredLook leaves
    // it.
    const std::string shown = lblDisposition.Caption();
    SetRequiredLook(lblDisposition, enabled ? kTrue : kFalse);
    if (enabled) lblDisposition.SetCaption(shown);
    cmdDisposition.SetEnabled(enabled);
}

// Keeps the label at least nProblemLabelWidth wide and puts the button 30 to its right, clamped
// inside the form. With left 120 and width 4005 the button goes at 4155, the constructor's place.
// A long problem widening the label to 9500 would give 9650; with the button's 375 that passes the
// form's width, so the button is set flush with the right edge.
void frmCase::PlaceProblemButton() {
    if (lblPrimaryProblem.Width() < nProblemLabelWidth)
        lblPrimaryProblem.Move(lblPrimaryProblem.Left(), lblPrimaryProblem.Top(), nProblemLabelWidth,
                               lblPrimaryProblem.Height());
    int left = lblPrimaryProblem.Left() + lblPrimaryProblem.Width() + 30;
    if (left + cmdPrimaryProblem.Width() > ScaleWidth()) left = ScaleWidth() - cmdPrimaryProblem.Width();
    cmdPrimaryProblem.Move(left, cmdPrimaryProblem.Top(), cmdPrimaryProblem.Width(), cmdPrimaryProblem.Height());
}

void frmCase::ChooseDisposition() {
    // The chooser lists the disposition types. Its third column, IEN, is the one named by
    // nIENColumn, and the current disposition's IEN is passed in.
    gnChooserKind = 0;
    auto &dlg = zor::DefaultForm<frmChoose>();
    dlg.sFile = "KELVO DISPOSITION TYPES";
    dlg.sXref = "B";
    dlg.sColumns = "NARRATIVE,.01,30|CODE,.02,10|IEN,IEN,6";
    dlg.sItem = "Disposition";
    dlg.sValue = "?";
    dlg.sIEN = sDispositionIEN;
    dlg.nIENColumn = "3";
    dlg.bClear = kFalse;
    dlg.Show(zor::vbModal);
    // A chosen value, or an explicit clear, replaces both the name and the IEN; otherwise the old
    // disposition stays. The caption is refreshed in either case.
    if (!dlg.sValue.empty() || dlg.bClear) {
        sDisposition = dlg.sValue;
        sDispositionIEN = dlg.sIEN;
    }
    lblDisposition.SetCaption(sDisposition);
}

bool frmCase::ValidateCase() {
    // Puts the focus on the failing control when it can take it, so the first failed check shows
    // the user where to look.
    auto fail = [](zor::Control &focus) {
        if (focus.Visible() && focus.Enabled()) focus.SetFocus();
        return false;
    };
    // The labels' captions name the fields in the check messages.
    const std::string open = lblOpenDate.Caption(), admit = lblCaseAdmitDate.Caption(),
                      next = lblNextReviewDate.Caption(), closed = lblCaseClosedDate.Caption();
    const std::string today = TodayInternal();

    if (!RequireValue(lblProgram.Caption(), sProgram)) return fail(cmbProgram);
    if (!RequireValue(open, txtOpenDate.Text())) return fail(txtOpenDate);
    // CheckDate writes the internal date into the member. CheckDateOrder returns true when the
    // order is broken; here that means an open date after today.
    if (!CheckDate(open, txtOpenDate.Text(), sOpenDate)) return fail(txtOpenDate);
    if (CheckDateOrder(open, sOpenDate, kToday, today, true, false)) return fail(txtOpenDate);

    // The admit, next review and closed dates are optional: each is ordered only when given. An
    // admit date before the open date fails and focuses the admit box.
    if (!CheckDate(admit, txtCaseAdmitDate.Text(), sAdmitDate)) return fail(txtCaseAdmitDate);
    if (!sAdmitDate.empty() && CheckDateOrder(admit, sAdmitDate, open, sOpenDate, false, false))
        return fail(txtCaseAdmitDate);

    // Later dates are measured from the admission, else from the opening.
    const bool admitted = !sAdmitDate.empty();
    const std::string reference = admitted ? admit : open;
    const std::string referenceDate = admitted ? sAdmitDate : sOpenDate;

    if (!CheckDate(next, txtNextReviewDate.Text(), sNextReviewDate)) return fail(txtNextReviewDate);
    if (!sNextReviewDate.empty() && CheckDateOrder(next, sNextReviewDate, reference, referenceDate, false, false))
        return fail(txtNextReviewDate);

    if (!CheckDate(closed, txtCaseClosedDate.Text(), sClosedDate)) return fail(txtCaseClosedDate);
    if (!sClosedDate.empty()) {
        if (CheckDateOrder(closed, sClosedDate, reference, referenceDate, false, false))
            return fail(txtCaseClosedDate);
        if (CheckDateOrder(closed, sClosedDate, kToday, today, true, false)) return fail(txtCaseClosedDate);
        // A closed case needs a disposition; this matches SetDispositionEnabled, which offers one
        // only when a closed date is given.
        if (!RequireValue(lblDispositn.Caption(), sDisposition)) return fail(cmdDisposition);
    }
    return true;
}

bool frmCase::Save(bool unloadAfter) {
    // No record set means Form_Load failed; nothing can be filed.
    if (!moCaseFile) return false;
    // A filing whose reply was lost and not yet read back is settled before
    // anything is filed again; the window holds its values until then.
    foundCase_.reset();
    // BeginSave settles any kept filing first. If it finds the earlier case, the found callback
    // sets foundCase_ and the save completes with that IEN without filing again.
    if (!unsettled_.BeginSave({kCasePart})) return false;
    if (foundCase_) {
        const std::string found = *foundCase_;
        foundCase_.reset();
        return CaseFiled(found, unloadAfter);
    }
    if (!ValidateCase()) return false;
    vantor::IMFile &file = *moCaseFile;
    // What the filing sets, to read it back when its reply is lost.
    FilingReadBack expected;
    // Each value is both put and recorded in expected, so an edit whose reply is lost can be read
    // back and compared.
    auto put = [&](const char *alias, const std::string &value) {
        file.put_Value(alias, "0", value);
        expected.Set(alias, "0", value);
    };
    // Each save starts its own filing: a failed one leaves nothing behind.
    if (gbEditMode) {
        file.Edit();
    } else {
        file.AddNew();
        // PATIENT and DATE CREATED are not part of the read-back; a lost new case is looked for by
        // its patient and open date instead.
        file.put_Value("PATIENT", "0", gsPatientIEN);
        file.put_Value("DATE CREATED", "0", TodayInternal());
    }
    put("PROGRAM AFFILIATION", sProgram);
    put("CASE OPEN DATE", sOpenDate);
    put("ADMIT DATE", NullToAt(sAdmitDate));
    put("NEXT REVIEW DATE", NullToAt(sNextReviewDate));
    put("CLOSED DATE", NullToAt(sClosedDate));
    put("DISPOSITION", NullToAt(sDispositionIEN));
    put("PROVIDER", NullToAt(sCfrmPrimaryProv_IEN));
    put("PRIMARY PROBLEM", NullToAt(sCfrmPOV_IEN));
    // The comment keeps the lines typed in its box.
    const std::string record = gbEditMode ? gsBHRecordIEN : std::string("+1");
    const std::string comment = txtComment.Text();
    if (comment.empty())
        file.put_Value("COMMENT", record, "@");
    else
        SetWordProcessingField(file, "COMMENT", record, comment);
    expected.SetLines("COMMENT", record, comment);
    zor::Screen::SetMousePointer(zor::vbHourglass);
    std::string error;
    // Shared so that the filing step and the later settling step both write the same IEN, even if
    // settling runs after Save returns.
    auto ien = std::make_shared<std::string>(gsBHRecordIEN);
    const bool edit = gbEditMode != 0;
    const std::string patient = gsPatientIEN, open = sOpenDate;
    gsLastError.clear();
    // The parts are: the case's name, the last entry taken before a new filing, the filing itself,
    // the search for a lost filing, and the callback taking the IEN found.
    const Landing landing = unsettled_.File({
        kCasePart, "",
        // A new case is numbered above the last entry now.
        edit ? std::function<std::optional<std::string>()>() : [] { return LastEntryOf(kCaseFile); },
        [&] {
            const Landing l = UpdateLanding(file, error);
            if (l == Landing::Filed) *ien = FieldValue(file, "IEN");
            return l;
        },
        [edit, expected, ien, patient, open](const std::string &last) {
            if (edit)
                return SettleEntryFiling(kCaseFile, *ien, DefineCaseFields, [&](vantor::IMFile &f) {
                    return expected.Check(f, [](const std::string &) { return std::set<std::string>(); });
                });
            return NewEntryOf(kCaseFile, last, ".02", patient, ".01", open, *ien);
        },
        [this, ien] { foundCase_ = *ien; }});
    zor::Screen::SetMousePointer(zor::vbDefault);
    // The message is chosen in order: an error recorded during filing, then a lost or unanswered
    // reply with the places in doubt, then an unreachable server, then the update's own error.
    if (landing != Landing::Filed) {
        if (!gsLastError.empty())
            TellLostFiling(kCasePart, Landing::NotFiled, gsLastError.c_str());
        else if (landing == Landing::Unknown || NoReplyError(error))
            TellLostFiling(kCasePart, landing, kConnectionLostLead, unsettled_.PlacesInDoubt());
        else if (ServerNotReached())
            TellLostFiling(kCasePart, Landing::NotFiled, kServerNotReached);
        else
            ErrMsg("Case File Update failed! - " + error);
        gsLastError.clear();
        return false;
    }
    const std::string filed = *ien;
    return CaseFiled(filed, unloadAfter);
}

// Closing the record set and setting gbDataChanged lets Form_QueryUnload close without asking
// again.
bool frmCase::CaseFiled(const std::string &ien, bool unloadAfter) {
    UpdateChartRow(ien);
    CloseRecordSet(*moCaseFile);
    gbDataChanged = kTrue;
    if (unloadAfter) Unload();
    return true;
}

// Edit rewrites the selected case row and add appends a new one. With no chart, or no selected row
// when editing, nothing is shown.
void frmCase::UpdateChartRow(const std::string &ien) {
    frmChart *chart = frmChart::Current();
    if (!chart) return;
    zor::ListView &list = chart->lvCase;
    zor::ListItem *row = gbEditMode ? list.SelectedItem() : &list.ListItems().Add(-1, "", "");
    if (!row) return;
    // The values as filed; the checks left the dates as internal dates.
    row->SetText(ConvertDateText(sOpenDate, true));
    row->SetSubItem(1, ConvertDateText(sAdmitDate, true));
    row->SetSubItem(2, ConvertDateText(sClosedDate, true));
    // The disposition and provider columns show names, not IENs.
    row->SetSubItem(3, AtToNull(sDisposition));
    row->SetSubItem(4, sProgram);
    row->SetSubItem(5, AtToNull(sCfrmPrimaryProv));
    row->SetSubItem(6, ien);
}

void frmCase::Form_Resize() { SyncWindowState(*this); }

void frmCase::Form_QueryUnload(int &Cancel, int /*UnloadMode*/) {
    // Without a record set there is nothing to save.
    if (gbDataChanged || !moCaseFile) return;
    // Save gets false so it does not start a second unload inside this one; a failed save cancels
    // the close.
    if (!MayCloseAfterSaveQuestion([this] { return Save(false); })) Cancel = 1;
}

void frmCase::Form_Unload(int & /*Cancel*/) {
    sProgram.clear();
    sCfrmPOV.clear();
    sCfrmPOV_IEN.clear();
    aTabStops.clear();
    // The record set is dropped so the next showing opens a fresh one in Form_Load.
    if (moCaseFile) {
        CloseRecordSet(*moCaseFile);
        moCaseFile.reset();
    }
}

void ConnectCase() {
    // The chart opens the shared default window modally.
    ChartOpeners().Case = [] { zor::DefaultForm<frmCase>().Show(zor::vbModal); };
}

} // namespace zorvane
