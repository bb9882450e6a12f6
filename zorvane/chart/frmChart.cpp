/*
 * Builds and runs the chart window's frame, which is one modal form with fifteen tabs, each backed
 * by its own TabPart object. The constructor places the frame, binds permission keys to controls,
 * routes the print buttons through the ChartPrinters() hooks, and creates the tab parts in tab
 * order. Form_Load, Form_Activate and Form_Unload do the frame's own steps and then call each
 * part's matching hook. RereadMarked is called on tab changes and activation. It reloads any list
 * of the shown tab whose record place was marked, and settles kept deletions when a place was read
 * whole. gCurrentChart records which window is loaded, for Current().
 */
#include "zorvane/chart/frmChart.h"

#include "platform/forms/environment.h"
#include "vantor/imfile.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/chartload.h"
#include "zorvane/chart/frmChart_appts.h"
#include "zorvane/chart/frmChart_bh.h"
#include "zorvane/chart/frmChart_cover.h"
#include "zorvane/chart/frmChart_educ.h"
#include "zorvane/chart/frmChart_face.h"
#include "zorvane/chart/frmChart_healthsum.h"
#include "zorvane/chart/frmChart_labs.h"
#include "zorvane/chart/frmChart_meas.h"
#include "zorvane/chart/frmChart_meds.h"
#include "zorvane/chart/frmChart_povs.h"
#include "zorvane/chart/frmChart_problems.h"
#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/chart/frmChart_telnet.h"
#include "zorvane/chart/frmChart_womens.h"
#include "zorvane/chart/frmChart_xray.h"
#include "zorvane/behavioral/bhlists.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/entrychoice.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/unsettled.h"
#include "zorvane/pharmacy/pharmacy.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/frmMessage.h"
#include "zorvane/startup/startup.h"
#include "zorvane/startup/frmTelnet.h"
#include "zorvane/startup/startup_globals.h"

namespace zorvane {

namespace {

// Set in Form_Load and cleared at unload or destruction, and only when it still points at the
// window being closed.
frmChart *gCurrentChart = nullptr;

// One row per tabChart tab, indexed by tab index. The same index picks the caption in the
// constructor and the key in SetChartTabsByKeys, so rows must follow the Tab enum's order.
struct TabRow {
    const char *caption;
    const char *key;
};

// The tabs of tabChart and the key that shows each.
constexpr TabRow kTabs[frmChart::TabCount] = {
    {"Cover", "ZORTCV"},  {"Face", "ZORTFS"},     {"Prob", "ZORTPR"}, {"Meds", "ZORTRX"},
    {"Labs", "ZORTLR"},   {"POVs", "ZORTPV"},     {"Meas", "ZORTMS"}, {"Specials", "ZORTSP"},
    {"Telnet", "ZORTTN"}, {"Hlth Sum", "ZORTHS"}, {"XRay", "ZORTXR"}, {"Women's Hlth", "ZORTWH"},
    {"Appts", "ZORTAP"},  {"Educ", "ZORTPC"},     {"BH", "ZORBHT"},
};

// A package's version as a number: its leading number, 0 when missing.
double PackageVersion(const char *label) {
    // Stays empty when there is no version table or no entry for the label. For example, a "Lab"
    // entry of 5.1 yields 5.1, which is below the 5.2 that Form_Load requires for ordering labs.
    std::string v;
    if (auto versions = goPackageVersions.Get()) versions->get_Value(label, v);
    return LeadingNumber(v);
}

} // namespace

// Returns nullptr before any chart's Form_Load and after its unload.
frmChart *frmChart::Current() {
    return gCurrentChart;
}

frmChart::frmChart() : Form("frmChart") {
    SetCaption("Qorvel Zorvane - Chart");
    StartUpPosition = zor::StartUpCenterScreen;
    KeyPreview = true;
    // This is the starting size only; LayOutFrame moves the window again to grow it by the tab
    // rows.
    Move(0, 0, 9990, 6795);

    for (int i = 0; i < TabCount; ++i)
        tabChart.SetTabCaption(i, kTabs[i].caption);
    tabPolvan.SetTabCaption(0, "Immunizations");
    tabPolvan.SetTabCaption(1, "Patient Education");
    tabPolvan.SetTabCaption(2, "Polvan Reports");
    const char *bhPages[] = {"&Patient Information", "Visit", "Case Status", "Treatment Plan",
                             "Suicide Form"};
    // Five captions for the five pages tabBHV is declared with; page 4 is later hidden without the
    // ZORSUI key.
    for (int i = 0; i < 5; ++i)
        tabBHV.SetTabCaption(i, bhPages[i]);

    // Key bindings of the controls; the gate reads them, never their Tags.
    const std::pair<zor::Control *, const char *> keys[] = {
        {&cmdSuicide, "ZORSUI"},
        {&cmdMedProfile, "ZORRXMP"},
        {&cmdPolvanMeds, "ZORRXMPC"},
        {&cmdNewRX, "ZORRXNx"},
        {&cmdEditRX, "ZORRXEx"},
        {&cmdRefillRX, "ZORRXRx"},
        {&cmdCancelRX, "ZORRXCx"},
        {&cmdReinstate, "ZORRXIx"},
        {&cmdMedPrint, "ZORRXPMP"},
        {&cmdMedRefresh, "ZORRXPMR"},
        {&DTPickerMedStartDate, "ZORRXPMD"},
        {&DTPickerMedEndDate, "ZORRXPMD"},
        {&cmdIntLabs, "ZORLIL"},
        {&cmdMicro, "ZORLM"},
        {&cmdTrends, "ZORLT"},
        {&cmdOrderLabs, "ZORLO"},
        {&cmdPrintLabs, "ZORLP"},
        {&cmdVisitClear, "zorxxx"},
        {&cmdTroubleShoot, "ZORSPTR"},
        {&cmdTarselDisplay, "ZORTARSELD"},
        {&cmdPrintWomensHlth, "ZORTARSELP"},
        {&cmdPrintSDAppt, "ZORSDP"},
        {&cmdPrintRadiology, "ZORXRP"},
        {&cmdEducAdd, "ZOREDA"},
        {&cmdEducEdit, "ZOREDE"},
        {&cmdEdProPrint, "ZOREDP"},
        {&cmdImmAdd, "ZORIMA"},
        {&cmdImmEdit, "ZORIME"},
        {&cmdSkinAdd, "ZORSKA"},
        {&cmdSkinEdit, "ZORSKE"},
        {&lvImmForecast, "ZORIMDF"},
        {&lvImmHistory, "ZORIMDH"},
        {&cmdPrintHealthSum, "ZORHSP"},
        {&cmdHSType, "ZORHST"},
        {&cmdHSDisplay, "ZORHSD"},
        {&cmdAllergyTrack, "ZORSPDA"},
        {&cmdDiabCare, "ZORSPDS"},
        {&cmdReferredCare, "ZORSPRC"},
        {&cmdNewHost, "ZORNTNH"},
        {&cmdPrintSpec, "ZORSPP"},
        {&cmdSuiPrint, "ZORSPP"},
        {&cmdSuiDelete, "ZORBHDEL"},
        {&cmdVisitDelete, "ZORBHDEL"},
        {&cmdCaseDelete, "ZORBHDEL"},
        {&cmdSuicideDelete, "ZORBHDEL"},
        {&cmdTreatPlanDelete, "ZORBHDEL"},
        {&cmdAddMeas, "ZORMSA"},
        {&cmdEditMeas, "ZORMSE"},
        {&cmdGraphMeas, "ZORMSG"},
        {&cmdPOVPrint, "ZORPVP"},
        {&cmdPrintFaceSheet, "ZORFSP"},
        {&cmdEnvoySubmit, "ZORFSSE"},
        {&cmdAddProb, "ZORPRA"},
        {&cmdEditProb, "ZORPRE"},
        {&cmdDelProb, "ZORPRD"},
        {&cmdPrint, "ZORPRP"},
        {&cmdPrintList, "ZORPRL"},
        {&cmdAddNote, "ZORPRNA"},
        {&cmdChangeNote, "ZORPRNC"},
        {&cmdRemoveNote, "ZORPRNR"},
    };
    // Several controls share one key (the five BH delete buttons use ZORBHDEL), so one key enables
    // or disables them together.
    for (const auto &[control, key] : keys)
        control->SetKeyTag(key);

    LayOutFrame();

    // The handler receives the previous tab, but tabChart_Click acts on the tab now current.
    tabChart.TabClick = [this](int previous) { tabChart_Click(previous); };
    // Ctrl+T handling and ReclickChartTab act on whichever tab control last held the focus.
    tabChart.GotFocus = [this] { oActiveTabControl = &tabChart; };
    // The flag is raised before Unload so the close path can see it. It is lowered again when
    // Unload returns false, i.e. the user chose to stay.
    cmdMain.Click = [this] {
        gbReturnToMain = kTrue;
        // The user may stay, on a deletion in doubt.
        if (!Unload()) gbReturnToMain = kFalse;
    };
    cmdExit.Click = [this] { Unload(); };
    ConnectListSorting();

    // The print buttons run the print commands; a tab may take its button
    // over in its constructor below.
    const std::pair<zor::CommandButton *, ChartPrintCommand ChartPrintCommands::*> prints[] = {
        {&cmdPrintFaceSheet, &ChartPrintCommands::PrintFaceSheet},
        {&cmdPrint, &ChartPrintCommands::PrintProblem},
        {&cmdPrintList, &ChartPrintCommands::PrintProblemList},
        {&cmdMedPrint, &ChartPrintCommands::PrintMedications},
        {&cmdPrintLabs, &ChartPrintCommands::PrintLabs},
        {&cmdPOVPrint, &ChartPrintCommands::PrintPOVs},
        {&cmdPrintSpec, &ChartPrintCommands::PrintSpecials},
        {&cmdPrintHealthSum, &ChartPrintCommands::PrintHealthSummary},
        {&cmdPrintRadiology, &ChartPrintCommands::PrintRadiology},
        {&cmdPrintWomensHlth, &ChartPrintCommands::PrintWomensHealth},
        {&cmdPrintSDAppt, &ChartPrintCommands::PrintAppointments},
        {&cmdEdProPrint, &ChartPrintCommands::PrintEducation},
    };
    for (const auto &[button, command] : prints) {
        // Only the member pointer is captured; the command is looked up in ChartPrinters() at
        // click time, so entries set later by a tab's Connect take effect. An empty entry makes
        // the click do nothing.
        button->Click = [this, command = command] {
            if (const ChartPrintCommand &print = ChartPrinters().*command) print(*this);
        };
    }
    SetPrintButtonTips();
    // Holds the F1 handling for this button, which shows help instead of printing.
    cmdPrintFaceSheet.KeyDown = [this](int &keyCode, int shift) {
        cmdPrintFaceSheet_KeyDown(keyCode, shift);
    };

    // The tab parts are built after the frame's wiring, so a part's constructor can overwrite a
    // Click set above. They are built before the BH/Educ TabClick wrapping below, so that wrapping
    // keeps their handlers.
    pCover = std::make_unique<CoverTab>(*this);
    pFace = std::make_unique<FaceTab>(*this);
    pProblems = std::make_unique<ProblemsTab>(*this);
    pMeds = std::make_unique<MedsTab>(*this);
    pLabs = std::make_unique<LabsTab>(*this);
    pPOVs = std::make_unique<POVsTab>(*this);
    pMeas = std::make_unique<MeasTab>(*this);
    pSpecials = std::make_unique<SpecialsTab>(*this);
    pTelnet = std::make_unique<TelnetTab>(*this);
    pHealthSum = std::make_unique<HealthSumTab>(*this);
    pXRay = std::make_unique<XRayTab>(*this);
    pWomens = std::make_unique<WomensTab>(*this);
    pAppts = std::make_unique<ApptsTab>(*this);
    pEduc = std::make_unique<EducTab>(*this);
    pBH = std::make_unique<BHTab>(*this);
    // GuardClose receives the fully built window, after all tab parts exist.
    pDeletions = std::make_unique<UnsettledFilings>();
    // The chart closes on no deletion in doubt without saying what stands.
    pDeletions->GuardClose(*this);
    // Order must match the Tab enum, because tabChart_Click calls parts_[tab] and the load,
    // activate and unload loops rely on tab order.
    parts_ = {pCover.get(), pFace.get(),   pProblems.get(), pMeds.get(),   pLabs.get(),
              pPOVs.get(),  pMeas.get(),   pSpecials.get(), pTelnet.get(), pHealthSum.get(),
              pXRay.get(),  pWomens.get(), pAppts.get(),    pEduc.get(),   pBH.get()};
    // What a chart reads at its load counts as read: nothing marked before
    // it is read again.
    seen_.SeenAll();
    seenSpecials_.SeenAll();
    // A page of the BH or Educ tab chosen shows what the tab shows.
    for (zor::TabControl *pages : {&tabBHV, &tabPolvan}) {
        // Copies the handler a tab part may have set, then wraps it so the reread runs first and
        // the part's own handler runs after with the same previous index.
        auto before = pages->TabClick;
        pages->TabClick = [this, before](int previous) {
            RereadMarked();
            if (before) before(previous);
        };
    }
}

frmChart::~frmChart() {
    // Also covers a window destroyed without Form_Unload clearing the pointer.
    if (gCurrentChart == this) gCurrentChart = nullptr;
}

// Places the banner, tabs and bottom row in twips. Each banner label ends 60 twips before the next
// one starts; for example lblName spans 60 to 3195 and lblSSN starts at 3255. The last label ends
// at 9810, which is also the right edge of tabChart.
void frmChart::LayOutFrame() {
    // Banner across the top, the tabs below, the way out at the bottom.
    const long yellow = zor::RGB(255, 255, 192);
    struct Place {
        zor::Label *label;
        int left, width;
    };
    const Place banner[] = {{&lblName, 60, 3135},  {&lblSSN, 3255, 1335}, {&lblChartNo, 4650, 1215},
                            {&lblDOB, 5925, 1335}, {&lblAge, 7320, 1095}, {&lblSex, 8475, 1335}};
    for (const Place &p : banner) {
        p.label->Move(p.left, 60, p.width, 285);
        p.label->SetBackColor(yellow);
        p.label->SetBorderStyle(1);
    }
    // Controls on a page are placed from the tab control's top, below its
    // first row of tabs; the window grows by the rows the tabs take beyond
    // it.
    tabChart.Move(60, 405, 9750, 5580);
    // For example, a tab control needing an extra 360 twips for a second row becomes 5940 high,
    // the window becomes 7155, and the bottom row moves to 6390.
    const int rows = tabChart.ExtraRowsHeight();
    tabChart.SetHeight(5580 + rows);
    Move(0, 0, 9990, 6795 + rows);
    // cmdMain, cmdExit and panStatus sit side by side with 60-twip gaps and end at 9810, lining up
    // with the tabs above.
    cmdMain.Move(60, 6030 + rows, 1335, 315);
    cmdExit.Move(1455, 6030 + rows, 1815, 315);
    panStatus.Move(3330, 6030 + rows, 6480, 315);
    panStatus.SetBorderStyle(1);
    panStatus.SetAlignment(zor::vbCenter);
    panStatus.SetForeColor(zor::vbBlue);
}

void frmChart::ConnectListSorting() {
    // Each list sorts on a column click through SortKeepingChoice. The pointer capture is valid
    // because the lists are members of this form and live as long as their handlers.
    zor::ListView *sorted[] = {&lvTarselDisplay, &lvCovAlerts,  &lvEDProto,  &lvImmForecast,
                               &lvImmHistory,    &lvLabResults, &lvLabVisit, &lvMeasurements,
                               &lvMedications,   &lvNotes,      &lvPOVs,     &lvProblems,
                               &lvSDAppt,        &lvSpecials,   &lvXRAY,     &lvCase,
                               &lvSuicide,       &lvTreatPlan,  &lvVisit};
    for (zor::ListView *list : sorted)
        list->ColumnClick = [list](zor::ColumnHeader &header) { SortKeepingChoice(*list, header); };
}

void frmChart::SetLoadColumns() {
    // Widths are measured in characters of the form's font: "X" for text columns and "9" for digit
    // columns. For example, the Problems list's Prob ID column is 7 × the width of "X".
    const int x = TextWidth("X"), nine = TextWidth("9");
    struct Column {
        const char *caption;
        int width;
    };
    auto set = [](zor::ListView &list, std::initializer_list<Column> columns) {
        list.SetView(zor::lvwReport);
        // The headers are cleared first, so running this again replaces the columns instead of
        // adding a second set.
        list.ColumnHeaders().Clear();
        for (const Column &c : columns)
            list.ColumnHeaders().Add(-1, "", c.caption, c.width);
    };
    set(lvProblems, {{"Prob ID", 7 * x},
                     {"Narrative", 50 * x},
                     {"Status", 6 * x},
                     {"Entered", 8 * x},
                     {"Modified", 8 * x},
                     {"Onset", 8 * nine}});
    set(lvNotes, {{"Note ID", 10 * x}, {"Narrative", 50 * x}, {"Date Modified", 18 * x}});
    set(lvLabVisit, {{"Date/Time", 15 * x}, {"Location", 47 * x}, {"   ", 12 * x}});
    set(lvMedications, {{"Medication", 25 * x},
                        {"Qty", 4 * nine},
                        {"SIG", 20 * x},
                        {"Days", 4 * nine},
                        {"Date/Time", 17 * x}});
    set(lvPOVs, {{"Date/Time", 15 * x}, {"Diagnosis", 30 * x}, {"Provider Narrative", 40 * x}});
    set(lvMeasurements,
        {{"Date/Time", 15 * x}, {"Description", 35 * x}, {"Value", 25 * x}, {"   ", 5 * x}});
    set(lvReferralRec, {{"Item", 20 * x}, {"Data", 70 * x}});
    set(lvEDProto, {{"Protocol", 20 * x}});
}

// The keys are first applied to every bound control, then each tabChart tab's visibility is set
// from its kTabs key.
void frmChart::SetChartTabsByKeys() {
    ApplyKeysToControls(*this);
    for (int i = 0; i < TabCount; ++i)
        tabChart.SetTabVisible(i, UserHasKey(kTabs[i].key));
    SetEducationTabsByKey();
    tabBHV.SetTabVisible(4, UserHasKey("ZORSUI"));
}

void frmChart::Form_Load() {
    // Set first, so code that runs during the load can reach this window through Current().
    gCurrentChart = this;
    SetFormWindowState(*this);
    vsElasticLight1.SetActive(true);
    gsTelnetHost = ServerHostAddress();
    bFirstActivation = true;
    // Tab visibility must be settled before a starting tab is chosen below.
    SetChartTabsByKeys();

    oActiveTabControl = &tabChart;
    tabChart.SetTab(TabCover);
    // Without the cover's key the first tab the user may see opens.
    if (!tabChart.TabVisible(TabCover)) {
        // Starts at 1 because the cover was just checked. If no tab is visible, the cover stays
        // selected.
        for (int i = 1; i < TabCount; ++i) {
            if (tabChart.TabVisible(i)) {
                tabChart.SetTab(i);
                break;
            }
        }
    }
    // The BH tab opens on its Visit page instead of Patient Information.
    tabBHV.SetTab(1);

    gnReferralMode = 0;
    nHitRow = -1;
    bRowHit = false;
    bFirstActivation = true;
    nMeasurementOrder = 1;
    cmdPrintHealthSum.SetEnabled(false);
    cmdMicro.SetEnabled(UserHasKey("ZORLM"));
    SetLoadColumns();
    frSpecials.SetVisible(false);
    ShowPatientBanner(*this);
    panStatus.SetCaption(gsUserName + " in " + ServerFacility());
    if (!UserHasKey("ZORPRA")) cmdAddProb.SetEnabled(false);
    // Allergy tracking cannot be chosen, whatever the key and the version.
    if (!UserHasKey("ZORSPDA")) cmdAllergyTrack.SetEnabled(false);
    if (PackageVersion("Allergy Tracking") < 3) cmdAllergyTrack.SetEnabled(false);
    cmdAllergyTrack.SetEnabled(false);

    // Runs before the loading message and the chart data; Loaded runs at the end of this method,
    // once everything else is set up.
    for (TabPart *part : parts_)
        part->Load();

    // The mode is set before the modal message window opens. The block ends that window's scope
    // once its modal show returns.
    gnLoaderMode = 1;
    {
        frmMessage loading;
        loading.Show(zor::vbModal);
    }

    // Order Labs needs both a Lab package version of at least 5.2 and the ZORLO key.
    if (PackageVersion("Lab") < 5.2 || !UserHasKey("ZORLO")) cmdOrderLabs.SetEnabled(false);
    if (PackageVersion("Pharmacy") < 6 || !UserHasKey("ZORTRX")) {
        for (zor::CommandButton *b :
             {&cmdMedProfile, &cmdRefillRX, &cmdNewRX, &cmdEditRX, &cmdCancelRX, &cmdReinstate})
            b->SetEnabled(false);
    }
    if (!UserHasKey("ZORSPRC")) cmdReferredCare.SetEnabled(false);
    if (PackageVersion("Referred Care") < 1) cmdReferredCare.SetEnabled(false);
    // A date that does not convert leaves that picker at its previous value.
    if (auto start = rt::CDate(gsDataViewStart)) DTPickerMedStartDate.SetValue(start->Serial());
    if (auto end = rt::CDate(gsDataViewEnd)) DTPickerMedEndDate.SetValue(end->Serial());
    SetFullRowSelect(lvEDProto);
    SetFullRowSelect(lvSpecials);
    // Lblsheet is a control array, so index 10 is checked for existence before use.
    if (Lblsheet.Exists(10)) Lblsheet[10].SetCaption(tabPolvan.Caption());

    for (TabPart *part : parts_)
        part->Loaded();
}

void frmChart::Form_Activate() {
    zor::Screen::SetMousePointer(zor::vbDefault);
    SetEducationTabsByKey();
    cmdMicro.SetEnabled(UserHasKey("ZORLM"));
    // The measurements are loaded once per load; Form_Load resets the flag, so a later activation
    // does not reload them.
    if (bFirstActivation) {
        bFirstActivation = false;
        LoadMeasurementArray();
    }
    // Graphing is offered only when the measurement list has at least one row.
    cmdGraphMeas.SetEnabled(lvMeasurements.ListItems().Count() > 0);
    for (int i = 0; i <= 3; ++i)
        ckbLabSpec[i].SetValue(zor::vbChecked);
    cmdRedispTests.SetValue(true);
    cmdMicro.SetEnabled(UserHasKey("ZORLM"));
    cmdLabs.SetEnabled(false);
    zor::Screen::SetMousePointer(zor::vbDefault);

    for (TabPart *part : parts_)
        part->Activate();
    // Back from a window that closed on a filing in doubt: what the tab
    // shows of it is read again.
    RereadMarked();
}

void frmChart::Form_Resize() {
    SyncWindowState(*this);
}

void frmChart::Form_KeyDown(int &KeyCode, int Shift) {
    // KeyPreview, set in the constructor, gives the form these keys first. Ctrl+T moves to the
    // next page of the last-focused tab control, Shift reverses direction, and the zeroed KeyCode
    // stops the key from going further.
    if ((Shift & zor::vbCtrlMask) && KeyCode == zor::vbKeyT) {
        NextTabPage(*oActiveTabControl, (Shift & zor::vbShiftMask) != 0);
        KeyCode = 0;
    }
}

void frmChart::Form_Unload(int & /*Cancel*/) {
    // Each global list is reset to a single empty element, not emptied.
    gaChartRecords.assign(1, std::string());
    // A failed load of the next patient must find nothing of this one.
    gaLabResults.assign(1, std::string());
    gaProblemRecords.assign(1, std::string());
    // Each open BH record set is closed and released; null pointers are skipped, so a second
    // unload does nothing to them.
    for (std::shared_ptr<vantor::IMFile> *file : {&oBHPatientData, &oBHPersonalHistory}) {
        if (*file) {
            int16_t closed = 0;
            (*file)->CloseFile(closed);
            file->reset();
        }
    }
    // The terminal is disconnected before the parts' Unload hooks run.
    pTelnet->Disconnect();
    for (TabPart *part : parts_)
        part->Unload();
    if (gCurrentChart == this) gCurrentChart = nullptr;
}

// Order matters here: telnet focus and Educ key gating first, then the reread of marked places,
// and last the new tab's Shown hook. The range check keeps parts_ from being indexed outside its
// bounds.
void frmChart::tabChart_Click(int /*previousTab*/) {
    const int tab = tabChart.Tab();
    if (tab == TabTelnet) pTelnet->FocusTerminal();
    if (tab == TabEduc) SetEducationTabsByKey();
    zor::Screen::SetMousePointer(zor::vbDefault);
    RereadMarked();
    if (tab >= 0 && tab < TabCount) parts_[tab]->Shown();
}

std::vector<std::string> frmChart::RereadMarked() {
    using namespace chartplace;
    std::vector<std::string> done;
    // Returns an empty list when the window is not loaded, so no list is touched.
    if (!IsLoaded()) return done;
    // One message names every list that could not be read.
    ReadsOfAction reads;
    // A place read whole shows what became of the deletions kept there.
    auto settled = [this, &done](const char *place, bool whole) {
        if (whole)
            for (std::string &part : Deletions().SettleShownIn(place))
                done.push_back(std::move(part));
        return whole;
    };
    auto reread = [&settled](SeenPlaces &seen, const char *place,
                             const std::function<void()> &load) {
        seen.Reread(place, [&] { return settled(place, ReadWhole(load)); });
    };
    switch (tabChart.Tab()) {
    case TabProb: {
        // The problems and their notes come in one read.
        std::optional<bool> read;
        // Problems and notes come from a single Reread. The first call stores its result and the
        // second reuses it, so with both places marked the server is read once and both places are
        // settled from that one outcome.
        auto once = [this, &read] {
            if (!read) read = Problems().Reread();
            return *read;
        };
        seen_.Reread(kProblems, [&] { return settled(kProblems, once()); });
        seen_.Reread(kNotes, [&] { return settled(kNotes, once()); });
        break;
    }
    case TabMeas:
        reread(seen_, kMeasurements, [this] {
            // When the lab data fail to load, none of the four lists is redrawn.
            if (!LoadLabData()) return;
            ShowLabVisits(*this);
            ShowMeasurements(*this);
            ShowPOVs(*this);
            Meas().DisplayMeasurements();
        });
        break;
    case TabMeds:
        reread(seen_, kMedications, [this] { GetPolvanMedData(); });
        break;
    case TabEduc:
        reread(seen_, kImmunizations, [] {
            // Fillers that are not set are skipped.
            if (ChartFillers().GetImmHistoryData) ChartFillers().GetImmHistoryData();
            if (ChartFillers().GetImmForecastData) ChartFillers().GetImmForecastData();
        });
        reread(seen_, kEducation, [] {
            if (ChartLoaders().GetEducationData) ChartLoaders().GetEducationData();
        });
        break;
    case TabBH:
        reread(seen_, kBHPatientInfo, [this] { BH().GetBHPatientData(); });
        reread(seen_, kBHVisits, [this] { LoadChartVisitList(lvVisit); });
        reread(seen_, kBHCases, [] { LoadBHCaseList(); });
        reread(seen_, kBHPlans, [] { LoadBHTreatmentPlanList(); });
        reread(seen_, kSuicideForms, [this] { BH().LoadSuicideForms(); });
        break;
    case TabSpecials:
        // Only the view shown is read: the others are read when chosen.
        if (!frSpecials.Visible()) break;
        if (Lblsheet.Exists(6) && Lblsheet[6].Caption() == "Sivra") reread(seenSpecials_, kReferrals, [this] { LoadRefs(); });
        if (Lblsheet.Exists(6) && Lblsheet[6].Caption() == "Suicide Forms")
            reread(seenSpecials_, kSuicideForms, [this] {
                // New empty locals are passed by reference on every reread.
                std::string start, end, key, lastDate, lastIEN, direction;
                int16_t maximum = 0;
                VBool chartMode = kTrue;
                LoadSuicideFormList(lvSpecials, chartMode, start, end, maximum, key, lastDate, lastIEN,
                                    direction);
            });
        break;
    default:
        break;
    }
    return done;
}

void frmChart::ReclickChartTab(int previousTab) {
    // Reruns the tab switch only when tabChart was the last tab control to hold the focus; the
    // nested BH and Educ tab controls are ignored.
    if (oActiveTabControl && oActiveTabControl->Name() == "tabChart") tabChart_Click(previousTab);
}

void frmChart::ShowMeasurementsTab() {
    tabChart.SetTab(TabMeas);
}

// Ignores its argument and always returns true.
bool frmChart::AnswerTrue(int /*ignored*/) {
    return true;
}

// ---- the chart's road and hooks ----------------------------------------------

void ShowChart() {
    // The modal show blocks until the window closes. The chart is then destroyed, and its
    // destructor clears Current() if the unload had not.
    frmChart chart;
    chart.Show(zor::vbModal);
}

// Connects the patient opener and chart loader, then lets each tab fill its hook entries. This
// must run before any chart opens, since clicks look the entries up when they happen.
void ConnectChart() {
    PatientOpeners().Chart = ShowChart;
    ChartDataLoader() = LoadChartData;
    frmChart::CoverTab::Connect();
    frmChart::FaceTab::Connect();
    frmChart::ProblemsTab::Connect();
    frmChart::MedsTab::Connect();
    frmChart::LabsTab::Connect();
    frmChart::POVsTab::Connect();
    frmChart::MeasTab::Connect();
    frmChart::SpecialsTab::Connect();
    frmChart::TelnetTab::Connect();
    frmChart::HealthSumTab::Connect();
    frmChart::XRayTab::Connect();
    frmChart::WomensTab::Connect();
    frmChart::ApptsTab::Connect();
    frmChart::EducTab::Connect();
    frmChart::BHTab::Connect();
    ConnectChartPrinting();
    ConnectPharmacy();
}

// This and the two accessors below return function-local statics: created on first call and shared
// by every chart window for the whole run.
ChartLoaderSteps &ChartLoaders() {
    static ChartLoaderSteps steps;
    return steps;
}

ChartWindowOpeners &ChartOpeners() {
    static ChartWindowOpeners openers;
    return openers;
}

ChartPrintCommands &ChartPrinters() {
    static ChartPrintCommands commands;
    return commands;
}

} // namespace zorvane
