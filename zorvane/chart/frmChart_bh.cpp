/*
 * Builds and runs the behavioral health tab of the chart, a five-page tab control holding
 * providers and personal history, visits, cases, treatment plans and suicide forms. The
 * constructor creates the page controls, lays them out and wires buttons, double-clicks and Enter
 * to handlers. The handlers set shared globals (gbEditMode, gsBHRecordIEN, the treatment plan and
 * browse requests) before calling a window opener registered through Connect. frmChart::GetBHData
 * reads the lists in a fixed order and stops at the first list whose read sets gsLastError. A list
 * whose server cannot be reached gets its earlier rows back through ShownList and is named through
 * Unread.
 */
#include "zorvane/chart/frmChart_bh.h"

#include "platform/forms/environment.h"
#include "platform/forms/msgbox.h"
#include "vantor/imfile.h"
#include "zorvane/behavioral/bhlists.h"
#include "zorvane/behavioral/frmBHPatInfo.h"
#include "zorvane/behavioral/frmCase.h"
#include "zorvane/behavioral/frmTreatmentPlan.h"
#include "zorvane/behavioral/frmVisitBrowse.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/chart/visitdetails.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/validation.h"
#include "zorvane/startup/frmChoosePat.h"

#include <functional>

namespace zorvane {

namespace {

// "KELVO PATIENT DATA" has been opened once in this run of the program:
// later opens need no field definitions.
bool gbBHPatientDataOpened = false;

// Dark red, used for every prompt label on page 0 so prompts stand apart from the blue values.
constexpr long kPromptColor = zor::RGB(192, 0, 0);

// An empty std::function would throw when called, so a click with no registered opener does
// nothing.
void ShowModal(const std::function<void()> &opener) {
    if (opener) opener();
}

// The first 1-based row of the list whose sub-item equals the value; 0 when
// none does.
int FindRow(zor::ListView &list, int subItem, const std::string &value) {
    // Rows are indexed from 1 to Count, so 0 is free to mean no match: with three rows and a match
    // on the second, the result is 2.
    auto &rows = list.ListItems();
    for (int i = 1; i <= rows.Count(); ++i)
        if (rows(i).SubItem(subItem) == value) return i;
    return 0;
}

} // namespace

// A function-local static, built on first use and shared between this tab, which sets
// sTreatmentPlanIEN, and the treatment plan window that reads it.
TreatmentPlanMembers &TreatmentPlanRequest() {
    static TreatmentPlanMembers members;
    return members;
}

void frmChart::BHTab::Connect() {
    // The loader reaches the chart through frmChart::Current(), so it does nothing while no chart
    // is current.
    ChartLoaders().GetBHData = [] {
        if (frmChart *chart = frmChart::Current()) chart->GetBHData();
    };
    ConnectTreatmentPlan();
    ConnectVisitBrowse();
    ConnectCase();
    ConnectBHPatInfo();
}

// Each EntryChoice pairs a list with the column holding its entry's IEN: 2, 8, 6, 6 and 4, the
// same columns the handlers below read. The buttons given are the ones that act on a chosen entry.
frmChart::BHTab::BHTab(frmChart &chart)
    : TabPart(chart), lblPrimaryProvider(chart.tabBHV.Page(0), "lblPrimaryProvider"),
      lblPatientFlg(chart.tabBHV.Page(0), "lblPatientFlg", "Patient Flag"),
      lblPatientFlgNarr(chart.tabBHV.Page(0), "lblPatientFlgNarr", "Patient Flag Narrative"),
      fraPersonalHistory(chart.tabBHV.Page(0), "fraPersonalHistory", "Personal History"),
      cmdBHPatInfoEdit(chart.tabBHV.Page(0), "cmdBHPatInfoEdit", "Edit"),
      cmdActiveClientList(chart.tabBHV.Page(0), "cmdActiveClientList", "Active Client List"),
      cmdVisitAdd(chart.tabBHV.Page(1), "cmdVisitAdd", "Add"),
      cmdVisitEdit(chart.tabBHV.Page(1), "cmdVisitEdit", "Edit"),
      cmdVisitPrint(chart.tabBHV.Page(1), "cmdVisitPrint", "Print Encounter"),
      cmdBrowseVisits(chart.tabBHV.Page(1), "cmdBrowseVisits", "Print Record"),
      cmdCaseAdd(chart.tabBHV.Page(2), "cmdCaseAdd", "Add"),
      cmdCaseEdit(chart.tabBHV.Page(2), "cmdCaseEdit", "Edit"),
      cmdTreatPlanAdd(chart.tabBHV.Page(3), "cmdTreatPlanAdd", "Add"),
      cmdTreatPlanEdit(chart.tabBHV.Page(3), "cmdTreatPlanEdit", "Edit"),
      cmdTreatPlanPrint(chart.tabBHV.Page(3), "cmdTreatPlanPrint", "Print/View"),
      cmdSuicideAdd(chart.tabBHV.Page(4), "cmdSuicideAdd", "Add"),
      cmdSuicideEdit(chart.tabBHV.Page(4), "cmdSuicideEdit", "Edit"),
      cmdSuicidePrint(chart.tabBHV.Page(4), "cmdSuicidePrint", "Print/View"),
      historyChosen_(chart.lvPersonalHistory, EntryInColumn(2)),
      visitChosen_(chart.lvVisit, EntryInColumn(8),
                   {&cmdVisitEdit, &chart.cmdVisitDelete, &cmdVisitPrint, &cmdBrowseVisits}),
      caseChosen_(chart.lvCase, EntryInColumn(6), {&cmdCaseEdit, &chart.cmdCaseDelete}),
      planChosen_(chart.lvTreatPlan, EntryInColumn(6),
                  {&cmdTreatPlanEdit, &chart.cmdTreatPlanDelete, &cmdTreatPlanPrint}),
      suicideChosen_(chart.lvSuicide, EntryInColumn(4),
                     {&cmdSuicideEdit, &chart.cmdSuicideDelete, &cmdSuicidePrint}) {
    // The order must match the values array in LayOutPages: prompt i is placed above value i.
    const char *prompts[] = {"Designated Mental Health Provider", "Designated Social Work Provider",
                             "Designated Chemical Dependency Provider",
                             "Designated Other Provider (1)", "Designated Other Provider (2)",
                             "Designated Primary Care Provider"};
    for (int i = 0; i < 6; ++i)
        lblChoosePrompt.Add(i, f.tabBHV.Page(0), prompts[i]);
    // The delete buttons belong to the chart rather than this tab, so only their captions are set
    // here.
    f.cmdVisitDelete.SetCaption("Delete");
    f.cmdCaseDelete.SetCaption("Delete");
    f.cmdTreatPlanDelete.SetCaption("Delete");
    f.cmdSuicideDelete.SetCaption("Delete");
    LayOutPages();

    f.tabBHV.GotFocus = [this] { f.oActiveTabControl = &f.tabBHV; };
    // Focus moves to Edit only when page 0 is shown and the button is visible and enabled.
    f.tabBHV.TabClick = [this](int) {
        if (f.tabBHV.Tab() == 0 && cmdBHPatInfoEdit.Visible() && cmdBHPatInfoEdit.Enabled())
            cmdBHPatInfoEdit.SetFocus();
    };
    cmdBHPatInfoEdit.Click = [] { ShowModal(ChartOpeners().BHPatInfo); };
    // The active client report takes no key.
    cmdActiveClientList.Click = [this] { Browse("ACTIVECLIENTLIST", ""); };

    cmdVisitAdd.Click = [this] { VisitAdd_Click(); };
    cmdVisitEdit.Click = [this] { Visit_DblClick(); };
    f.lvVisit.DblClick = [this] { Visit_DblClick(); };
    f.cmdVisitDelete.Click = [this] { DeleteSelectedVisit(); };
    cmdVisitPrint.Click = [this] { VisitPrint_Click(); };
    cmdBrowseVisits.Click = [this] { BrowseVisits_Click(); };

    cmdCaseAdd.Click = [this] { CaseAdd_Click(); };
    cmdCaseEdit.Click = [this] { Case_DblClick(); };
    f.lvCase.DblClick = [this] { Case_DblClick(); };
    // Case and plan deletes call DeleteRecord directly, with column 6 as the IEN column read by
    // the edit handlers. Suicide deletes go through SuicideDelete_Click because they also update
    // the specials list.
    f.cmdCaseDelete.Click = [this] {
        DeleteRecord("KELVO CASE DATES", f.lvCase, 6, false, false, &f.Deletions(), "the deletion of the case", "",
                     chartplace::kBHCases, {0, 4, 5}); // opened, program, provider
    };

    cmdTreatPlanAdd.Click = [this] { TreatPlanAdd_Click(); };
    cmdTreatPlanEdit.Click = [this] { TreatPlan_DblClick(); };
    f.lvTreatPlan.DblClick = [this] { TreatPlan_DblClick(); };
    f.cmdTreatPlanDelete.Click = [this] {
        DeleteRecord("KELVO PATIENT TREATMENT PLANS", f.lvTreatPlan, 6, false, false, &f.Deletions(),
                     "the deletion of the treatment plan", "", chartplace::kBHPlans,
                     {0, 3, 4}); // established, problem, provider
    };
    cmdTreatPlanPrint.Click = [this] { TreatPlanPrint_Click(); };

    cmdSuicideAdd.Click = [this] { SuicideAdd_Click(); };
    cmdSuicideEdit.Click = [this] { Suicide_DblClick(); };
    f.lvSuicide.DblClick = [this] { Suicide_DblClick(); };
    f.cmdSuicideDelete.Click = [this] { SuicideDelete_Click(); };
    cmdSuicidePrint.Click = [this] { SuicidePrint_Click(); };

    // Enter opens the selected record of the visit, plan and suicide lists.
    const std::pair<zor::ListView *, void (BHTab::*)()> enterLists[] = {
        {&f.lvVisit, &BHTab::Visit_DblClick},
        {&f.lvTreatPlan, &BHTab::TreatPlan_DblClick},
        {&f.lvSuicide, &BHTab::Suicide_DblClick},
    };
    // The case list gets no Enter binding. The init-capture copies the pointer-to-member, because
    // a structured binding cannot be captured by name before C++20 and the array ends with the
    // constructor.
    for (const auto &[list, open] : enterLists) {
        list->KeyPress = [this, open = open](int &keyAscii) {
            // Setting the key to 0 consumes Enter, so the list does no default handling of it
            // before the record opens.
            if (keyAscii != 13) return;
            keyAscii = 0;
            (this->*open)();
        };
    }
    // The history choice has no buttons and is left out.
    for (EntryChoice *chosen : {&visitChosen_, &caseChosen_, &planChosen_, &suicideChosen_})
        chosen->FollowInput();
}

void frmChart::BHTab::LayOutPages() {
    f.tabBHV.Move(120, 540, 9450, 4935);

    // Page 0: three rows of providers in two columns, the flag below them,
    // then the personal history.
    zor::Label *values[] = {&f.lblProviderMH,    &f.lblProviderSS,    &f.lblProviderCD,
                            &f.lblProviderOthr1, &f.lblProviderOthr2, &lblPrimaryProvider};
    for (int i = 0; i < 6; ++i) {
        // For example, i = 4 (Othr2) falls in the right column at left 4770 and top 420 + 1 × 600
        // = 1020; its value sits 240 lower, at 1260.
        const int left = i < 3 ? 120 : 4770;
        const int top = 420 + (i % 3) * 600;
        zor::Label &prompt = lblChoosePrompt[i];
        prompt.Move(left, top, 4500, 240);
        prompt.SetForeColor(kPromptColor);
        zor::Label &value = *values[i];
        value.Move(left, top + 240, 4500, 285);
        value.SetForeColor(zor::vbBlue);
        value.SetBorderStyle(1);
        // The first four values get a white back and Othr2 and the primary provider get the window
        // background; the primary provider's prompt and value are also disabled just below.
        value.SetBackColor(i < 4 ? zor::vbWhite : zor::vbWindowBackground);
    }
    lblChoosePrompt[5].SetEnabled(false);
    lblPrimaryProvider.SetEnabled(false);
    lblPatientFlg.Move(120, 2220, 4500, 240);
    lblPatientFlgNarr.Move(4770, 2220, 4500, 240);
    f.lblPatientFlag.Move(120, 2460, 4500, 285);
    f.lblPatientFlagNarr.Move(4770, 2460, 4500, 285);
    for (zor::Label *l : {&lblPatientFlg, &lblPatientFlgNarr})
        l->SetForeColor(kPromptColor);
    for (zor::Label *l : {&f.lblPatientFlag, &f.lblPatientFlagNarr}) {
        l->SetForeColor(zor::vbBlue);
        l->SetBorderStyle(1);
        l->SetBackColor(zor::vbWindowBackground);
    }
    fraPersonalHistory.Move(120, 2880, 6900, 1935);
    fraPersonalHistory.ZOrder(1);
    f.lvPersonalHistory.Move(240, 3120, 6660, 1575);
    cmdBHPatInfoEdit.Move(7200, 3120, 1215, 375);
    cmdActiveClientList.Move(7200, 3600, 2040, 375);
    // Placed but hidden; only the handler wired in the constructor uses it.
    cmdActiveClientList.SetVisible(false);

    // Pages 1 to 4: the list above its buttons.
    for (zor::ListView *list : {&f.lvVisit, &f.lvCase, &f.lvTreatPlan, &f.lvSuicide})
        list->Move(120, 420, 9210, 3840);
    // Hidden and kept small; GetBHData fills it through GetVisitDetails.
    f.lvPolvanWellNess.Move(120, 420, 2000, 1000);
    f.lvPolvanWellNess.SetVisible(false);
    // Buttons share a top of 4395 and start 120 past the previous button's right edge. The visit
    // row lands at left 120, 1455, 2790, 4125 and 6060.
    auto row = [](std::initializer_list<std::pair<zor::CommandButton *, int>> buttons) {
        int left = 120;
        for (const auto &[button, width] : buttons) {
            button->Move(left, 4395, width, 375);
            left += width + 120;
        }
    };
    row({{&cmdVisitAdd, 1215},
         {&cmdVisitEdit, 1215},
         {&f.cmdVisitDelete, 1215},
         {&cmdVisitPrint, 1815},
         {&cmdBrowseVisits, 1815}});
    row({{&cmdCaseAdd, 1215}, {&cmdCaseEdit, 1215}, {&f.cmdCaseDelete, 1215}});
    row({{&cmdTreatPlanAdd, 1215},
         {&cmdTreatPlanEdit, 1215},
         {&f.cmdTreatPlanDelete, 1215},
         {&cmdTreatPlanPrint, 1455}});
    row({{&cmdSuicideAdd, 1215},
         {&cmdSuicideEdit, 1215},
         {&f.cmdSuicideDelete, 1215},
         {&cmdSuicidePrint, 1455}});
}

// ---- loading ----------------------------------------------------------------

void frmChart::GetBHData() {
    // What could not be read is said once, naming each list.
    ReadsOfAction reads;
    zor::Screen::SetMousePointer(zor::vbHourglass);
    // Page 1, the visits, is shown, and the form stays disabled until every read below is done.
    tabBHV.SetTab(1);
    SetEnabled(false);

    // A list the server could not be reached for keeps what it showed and
    // is named, and the lists after it are still read: only a list the
    // server refused stops the rest.
    gsLastError.clear();
    BH().GetBHPatientData();
    if (gsLastError.empty()) {
        std::string start, end, key, lastDate, lastIEN, direction;
        int16_t maximum = 0;
        LoadBHVisitList(lvVisit, gbChartMode, start, end, maximum, key, lastDate, lastIEN,
                        direction);
    }
    if (gsLastError.empty()) LoadBHCaseList();
    if (gsLastError.empty()) LoadBHTreatmentPlanList();
    if (gsLastError.empty()) GetVisitDetails(lvPolvanWellNess);
    if (gsLastError.empty()) BH().LoadSuicideForms();

    SetEnabled(true);
    zor::Screen::SetMousePointer(zor::vbDefault);
}

void frmChart::BHTab::GetBHPatientData() {
    constexpr const char *kPatientData = "the designated providers and patient flag";
    constexpr const char *kHistory = "the personal history";
    // KeptChoices keeps the chosen history entry, and ShownList records the rows shown now so
    // PutBack can restore them after a failed read.
    KeptChoices kept{&f.lvPersonalHistory};
    ShownList history(f.lvPersonalHistory);
    {
        const int x = f.TextWidth("X");
        zor::ListView &list = f.lvPersonalHistory;
        list.ListItems().Clear();
        list.ColumnHeaders().Clear();
        list.SetView(zor::lvwReport);
        // Only the factor column is visible; the four zero-width columns are hidden. The entry's
        // IEN goes in sub-item 2, the column historyChosen_ uses.
        list.ColumnHeaders().Add(-1, "", "Factor", 15 * x);
        for (const char *hidden : {"Array Index", "+ or Factor IEN", "AED", "Factor Table IEN"})
            list.ColumnHeaders().Add(-1, "", hidden, 0);
    }

    f.oBHPatientData = NewRecordSet();
    if (!f.oBHPatientData) {
        // Setting gsLastError here stops GetBHData from reading the lists that follow.
        gsLastError = FileObjectFailed("KELVO PATIENT DATA", false);
        return;
    }
    vantor::IMFile &data = *f.oBHPatientData;
    // Field definitions are requested only on the first open in a run; the flag is set once an
    // open succeeds.
    if (!gbBHPatientDataOpened) data.put_FieldAttributes(kTrue);
    data.put_File("KELVO PATIENT DATA");
    data.put_IEN(gsPatientIEN);
    // Each alias maps to a field number, and FieldValue reads the value back by alias.
    const std::pair<const char *, const char *> fields[] = {
        {"Patient", ".01"},         {"ProviderMH", ".02"},      {"ProviderSS", ".03"},
        {"ProviderCD", ".04"},      {"PatientFlag", ".09"},     {"PatientFlagNarr", ".11"},
        {"ProviderOthr1", ".12"},   {"ProviderOthr2", ".13"},
    };
    for (const auto &[alias, number] : fields)
        data.put_Field(alias, number);
    int16_t opened = 0;
    data.OpenFile(opened);
    if (!opened) {
        // Not read: the providers and the history stay as they were shown.
        if (ServerNotReached(data)) {
            history.PutBack();
            Unread(kPatientData);
            Unread(kHistory);
            return;
        }
        gsLastError = FileNotOpen("KELVO PATIENT DATA", false);
        return;
    }
    gbBHPatientDataOpened = true;

    // A non-empty Patient field means the patient has a record. Edit mode is set and its values
    // are shown; without a record, edit mode is cleared along with every label.
    if (!FieldValue(data, "Patient").empty()) {
        gbEditMode = kTrue;
        f.lblProviderCD.SetCaption(FieldValue(data, "ProviderCD"));
        f.lblProviderMH.SetCaption(FieldValue(data, "ProviderMH"));
        f.lblProviderOthr1.SetCaption(FieldValue(data, "ProviderOthr1"));
        f.lblProviderSS.SetCaption(FieldValue(data, "ProviderSS"));
        f.lblPatientFlag.SetCaption(FieldValue(data, "PatientFlag"));
        f.lblPatientFlagNarr.SetCaption(FieldValue(data, "PatientFlagNarr"));
        // Other provider (2) goes through FitLabelCaption, not SetCaption.
        FitLabelCaption(f, f.lblProviderOthr2, FieldValue(data, "ProviderOthr2"));
    } else {
        gbEditMode = kFalse;
        for (zor::Label *l : {&f.lblProviderCD, &f.lblProviderMH, &f.lblProviderOthr1,
                              &f.lblProviderOthr2, &f.lblProviderSS, &f.lblPatientFlag,
                              &f.lblPatientFlagNarr})
            l->SetCaption("");
    }

    bool historyUnread = false;
    // Personal history is read only for a patient who has a record.
    if (gbEditMode) {
        f.oBHPersonalHistory = NewRecordSet();
        if (!f.oBHPersonalHistory) {
            gsLastError = FileObjectFailed("KELVO PATIENT PERSONAL HX", false);
        } else {
            vantor::IMFile &history = *f.oBHPersonalHistory;
            history.put_File("KELVO PATIENT PERSONAL HX");
            history.put_Max(99999);
            history.put_XRef("AC");
            history.put_Start(gsPatientIEN);
            // The "~" suffix ends the range just past every key that begins with the patient IEN.
            history.put_Finish(gsPatientIEN + "~");
            history.put_Field("PatientHistory", ".01");
            history.put_Field("Patient", ".02");
            history.put_Field("Date", ".03");
            int16_t historyOpened = 0;
            history.OpenFile(historyOpened);
            if (!historyOpened) {
                if (ServerNotReached(history))
                    historyUnread = true;
                else
                    gsLastError = FileNotOpen("KELVO PATIENT PERSONAL HX", false);
            } else {
                int32_t count = 0;
                history.get_RecordCount(count);
                // The range also takes in patients whose numbers begin with
                // this one's digits: only this patient's entries are listed.
                for (int more = 1; more;) {
                    int16_t eof = 0;
                    if (count > 0) history.MoveFirst();
                    for (history.get_EOF(eof); !eof; history.get_EOF(eof)) {
                        // With patient IEN "12", the range also returns entries of patient "123";
                        // this check drops them.
                        if (FieldValue(history, "Patient-P") == gsPatientIEN) {
                            std::string ien;
                            history.get_Value("IEN", "0", ien);
                            zor::ListItem &row = f.lvPersonalHistory.ListItems().Add(
                                -1, "", FieldValue(history, "PatientHistory"));
                            row.SetSubItem(2, ien);
                        }
                        history.MoveNext();
                    }
                    int16_t isMore = 0;
                    history.get_IsMore(isMore);
                    int16_t got = 0;
                    if (isMore) history.GetMore(got);
                    more = isMore && got;
                    // A batch lost because the server went away marks the history unread, so its
                    // earlier rows are restored below.
                    if (isMore && !got && ServerNotReached(history)) historyUnread = true;
                    if (more) history.get_RecordCount(count);
                }
            }
        }
    }

    // Both record sets are closed whichever path the reads took; the history set is also released,
    // while the patient data set is kept for LoadSuicideForms.
    int16_t closed = 0;
    data.CloseFile(closed);
    if (f.oBHPersonalHistory) {
        f.oBHPersonalHistory->CloseFile(closed);
        f.oBHPersonalHistory.reset();
    }
    if (historyUnread) {
        history.PutBack();
        Unread(kHistory);
    }
}

void frmChart::BHTab::LoadSuicideForms() {
    zor::ListView &list = f.lvSuicide;
    // The form chosen stays chosen while it is listed.
    KeptChoices kept{&list};
    ShownList shown(list);
    auto unread = [&] {
        shown.PutBack();
        Unread("the suicide forms");
    };
    const int x = f.TextWidth("X");
    list.ListItems().Clear();
    list.ColumnHeaders().Clear();
    list.SetView(zor::lvwReport);
    list.ColumnHeaders().Add(-1, "", "Date", 7 * x);
    list.ColumnHeaders().Add(-1, "", "Local Case #", 9 * x);
    list.ColumnHeaders().Add(-1, "", "Provider", 20 * x);
    list.ColumnHeaders().Add(-1, "", "Self-destructive Act", 30 * x);
    list.ColumnHeaders().Add(-1, "", "IEN", 0);
    SetFullRowSelect(list);
    // Without the patient data record set, the list is left empty with only its headers.
    if (!f.oBHPatientData) return;

    vantor::IMFile &forms = *f.oBHPatientData;
    // The record set was made before: the connection lost since is made
    // again first, as for a new one.
    ReachServer();
    // The patient data record set is reused for another file, so it is closed before the file,
    // range and fields change.
    int16_t closed = 0;
    forms.CloseFile(closed);
    forms.put_File("KELVO SUICIDE FORMS");
    forms.put_XRef("SC:MHSUI|ZORBHSC");
    // The range starts at the patient IEN joined to the view start by a backquote and ends at the
    // view end.
    forms.put_Start(gsPatientIEN + "`" + gsDataViewStart);
    forms.put_Finish(gsDataViewEnd);
    forms.put_FieldAttributes(kTrue);
    forms.put_Field("Case", ".02");
    forms.put_Field("Date", ".06");
    forms.put_Field("Provider", ".03");
    forms.put_Field("Act", ".13");
    int16_t opened = 0;
    forms.OpenFile(opened);
    if (!opened) {
        // An unreadable list must not pass for a patient without forms.
        if (ServerNotReached(forms))
            unread();
        else
            FileNotOpen("KELVO SUICIDE FORMS", false);
        return;
    }
    int32_t count = 0;
    forms.get_RecordCount(count);
    if (count > 0) {
        std::string actDef;
        // The Act field definition is read once and used by TranslateCode for each row's act code.
        forms.get_FieldDef("Act", actDef);
        forms.MoveFirst();
        for (bool more = true; more;) {
            int16_t eof = 0;
            for (forms.get_EOF(eof); !eof; forms.get_EOF(eof)) {
                std::string ien;
                forms.get_Value("IEN", "0", ien);
                zor::ListItem &row = list.ListItems().Add(
                    -1, "", ConvertDT(FieldValue(forms, "Date"), "mm/dd/yy"));
                row.SetSubItem(1, FieldValue(forms, "Case"));
                row.SetSubItem(2, FieldValue(forms, "Provider"));
                row.SetSubItem(3, TranslateCode(actDef, FieldValue(forms, "Act"), true));
                row.SetSubItem(4, ien);
                forms.MoveNext();
            }
            int16_t isMore = 0, got = 0;
            forms.get_IsMore(isMore);
            if (isMore) forms.GetMore(got);
            more = isMore && got;
            // Losing the server mid-read closes the file and restores the earlier rows rather than
            // showing a partial list.
            if (isMore && !got && ServerNotReached(forms)) {
                forms.CloseFile(closed);
                return unread();
            }
        }
    }
    forms.CloseFile(closed);

    auto &rows = list.ListItems();
    // The list is sorted only when it holds more than one row, and a selection is made only then.
    if (rows.Count() > 1) {
        SortListView(list, 1);
        int last = rows.Count();
        // Rows whose text is a single space are passed over, so the date comparison uses the last
        // dated row.
        while (last > 1 && rows(last).Text() == " ")
            --last;
        // If the first row's date is on or before that last dated row's date after the first sort,
        // the sort is run once more.
        if (VADT(rows(1).Text()) <= VADT(rows(last).Text())) SortListView(list, 1);
        zor::ListItem *current = list.SelectedItem();
        (current ? *current : rows(1)).SetSelected(true);
    }
}

// ---- handlers ---------------------------------------------------------------

void frmChart::BHTab::Browse(const std::string &report, const std::string &key) {
    VisitBrowseMembers &browse = VisitBrowseRequest();
    // Reset to defaults so that footer and patient fields set by an earlier print do not carry
    // into this report.
    browse = VisitBrowseMembers{};
    browse.gsReportRequested = report;
    browse.gsKey = key;
    ShowModal(ChartOpeners().VisitBrowse);
}

void frmChart::BHTab::VisitAdd_Click() {
    // No type chosen unless the type window says otherwise.
    gsVisitTypeCode = "-1";
    ShowModal(PatientOpeners().VisitType);
    // The visit window opens as a new record only when the type window chose a type: edit mode off
    // and no IEN.
    if (gsVisitTypeCode != "-1") {
        gbEditMode = kFalse;
        gsBHRecordIEN.clear();
        ShowModal(PatientOpeners().VisitReg);
    }
    // The list read again kept the choice on its entry: its buttons follow.
    FollowChoice(f.lvVisit);
}

void frmChart::BHTab::Visit_DblClick() {
    zor::ListItem *row = f.lvVisit.SelectedItem();
    if (!row) return;
    gbEditMode = kTrue;
    // The IEN comes from hidden sub-item 8. It is cleared once the opener returns, so a later add
    // does not edit this visit.
    gsBHRecordIEN = row->SubItem(8);
    gbChartMode = kTrue;
    ShowModal(PatientOpeners().VisitReg);
    gsBHRecordIEN.clear();
}

std::string frmChart::BHTab::EncounterTime(const std::string &digits) {
    // The digits are padded on the right and cut to four: "" becomes "12:00", "14" becomes "1400"
    // and then "14:00", and "143005" becomes "14:30".
    std::string time = digits.empty() ? "1200" : digits;
    if (time.size() < 4) time.append(4 - time.size(), '0');
    // Hours and minutes; seconds, when the server keeps them, are not shown.
    return time.substr(0, 2) + ":" + time.substr(2, 2);
}

void frmChart::BHTab::VisitPrint_Click() {
    zor::ListItem *row = f.lvVisit.SelectedItem();
    if (!row) return;
    VisitBrowseMembers &browse = VisitBrowseRequest();
    browse = VisitBrowseMembers{};
    browse.gsReportRequested = "ENCOUNTER";
    browse.gsKey = row->SubItem(8);
    // The encounter print carries the footer and the patient's identity. Its date is the row text
    // and its time comes from hidden sub-item 9.
    browse.bPrintFooter = true;
    browse.sPatName = gsPatientName;
    browse.sPatChartNo = gsPatientChartNo;
    browse.sPatDOB = gsPatientDOB;
    browse.sPatSSN = gsPatientSSN;
    browse.sReportDate = row->Text();
    browse.sReportTime = EncounterTime(row->SubItem(9));
    ShowModal(ChartOpeners().VisitBrowse);
}

void frmChart::BHTab::BrowseVisits_Click() {
    if (zor::ListItem *row = f.lvVisit.SelectedItem()) Browse("RECORD DISPLAY", row->SubItem(8));
}

void frmChart::BHTab::CaseAdd_Click() {
    gbEditMode = kFalse;
    // The case window opens with gbEditMode off; Case_DblClick clears gsBHRecordIEN after its own
    // use.
    ShowModal(ChartOpeners().Case);
    FollowChoice(f.lvCase);
}

void frmChart::BHTab::Case_DblClick() {
    zor::ListItem *row = f.lvCase.SelectedItem();
    if (!row) return;
    gsBHRecordIEN = row->SubItem(6);
    gbEditMode = kTrue;
    ShowModal(ChartOpeners().Case);
    gsBHRecordIEN.clear();
}

void frmChart::BHTab::TreatPlanAdd_Click() {
    gbEditMode = kFalse;
    // The plan IEN is cleared so the window opens without a plan; TreatPlan_DblClick sets it.
    TreatmentPlanRequest().sTreatmentPlanIEN.clear();
    ShowModal(ChartOpeners().TreatmentPlan);
    FollowChoice(f.lvTreatPlan);
}

void frmChart::BHTab::TreatPlan_DblClick() {
    zor::ListItem *row = f.lvTreatPlan.SelectedItem();
    if (!row) return;
    gbEditMode = kTrue;
    TreatmentPlanRequest().sTreatmentPlanIEN = row->SubItem(6);
    ShowModal(ChartOpeners().TreatmentPlan);
}

void frmChart::BHTab::TreatPlanPrint_Click() {
    if (zor::ListItem *row = f.lvTreatPlan.SelectedItem()) Browse("TP PRINT", row->SubItem(6));
}

void frmChart::BHTab::SuicideAdd_Click() {
    gbEditMode = kFalse;
    ShowModal(PatientOpeners().Suicide);
    FollowChoice(f.lvSuicide);
}

void frmChart::BHTab::Suicide_DblClick() {
    zor::ListItem *row = f.lvSuicide.SelectedItem();
    if (!row) return;
    // The form's IEN comes from hidden sub-item 4.
    gsBHRecordIEN = row->SubItem(4);
    gbEditMode = kTrue;
    ShowModal(PatientOpeners().Suicide);
}

void frmChart::BHTab::SuicideDelete_Click() {
    // Nothing more is done when DeleteRecord reports false.
    if (!DeleteRecord("KELVO SUICIDE FORMS", f.lvSuicide, 4, false, false, &f.Deletions(),
                      "the deletion of the suicide form", "", chartplace::kSuicideForms,
                      {0, 1, 3})) // date, case, act
        return;
    // The specials list is touched only when it has rows and sheet label 6 reads "Suicide Forms".
    if (f.lvSpecials.ListItems().Count() == 0 || f.Lblsheet[6].Caption() != "Suicide Forms") return;
    // The row whose sub-item 4 equals gsWorkIEN is removed; FindRow returning 0 leaves the list as
    // it is.
    if (const int row = FindRow(f.lvSpecials, 4, gsWorkIEN)) f.lvSpecials.ListItems().Remove(row);
    FollowChoice(f.lvSpecials);
}

void frmChart::BHTab::SuicidePrint_Click() {
    if (zor::ListItem *row = f.lvSuicide.SelectedItem()) Browse("SUICIDE", row->SubItem(4));
}

// ---- routines nothing calls -------------------------------------------------

void frmChart::BHTab::ShowSelectedEncounterForm() {
    if (zor::ListItem *row = f.lvVisit.SelectedItem()) Browse("ENCOUNTER", row->SubItem(8));
}

void frmChart::BHTab::ShowSelectedSuicideForm() {
    if (zor::ListItem *row = f.lvSuicide.SelectedItem()) Browse("SUICIDE", row->SubItem(4));
}

// Both aggregate reports go through Browse with an empty key.
void frmChart::BHTab::ShowSuicideAggregateReport() { Browse("SUICIDEAGGREGATE", ""); }

void frmChart::BHTab::ShowTreatmentPlansReport() { Browse("TREATPLANS", ""); }

void frmChart::BHTab::DeleteSelectedVisit() {
    // Visits are deleted through "ZORBH DELETE RECORD" with "KELVO RECORD" named, and column 8 is
    // the IEN column.
    DeleteRecord("ZORBH DELETE RECORD", f.lvVisit, 8, true, false, &f.Deletions(), "the deletion of the visit",
                 "KELVO RECORD", chartplace::kBHVisits, {0, 4, 7}); // date, activity, provider
}

// Only a message box with an OK button is shown.
void frmChart::BHTab::ShowActiveClientReport() { zor::MsgBox("Not Implemented Yet!", zor::vbOKOnly); }

void frmChart::BHTab::ShowGroupReport() { zor::MsgBox("Not Implemented Yet!", zor::vbOKOnly); }

} // namespace zorvane
