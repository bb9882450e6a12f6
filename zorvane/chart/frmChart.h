// The chart window: the current patient's tabbed chart.
//
// How the window is built, and where each tab's work goes:
//
// - This header declares the frame and every control the window is
//   designed with, page by page. frmChart.cpp holds the frame alone: load,
//   activation, unload, the tab and key gates, Ctrl+T, column sorting and
//   the two navigation buttons.
// - Each tab has its own class, a TabPart, in frmChart_<tab>.h/.cpp:
//
//     tab  caption        class         file
//      0   Cover          CoverTab      frmChart_cover
//      1   Face           FaceTab       frmChart_face       face sheet
//      2   Prob           ProblemsTab   frmChart_problems   problems and notes
//      3   Meds           MedsTab       frmChart_meds       medications
//      4   Labs           LabsTab       frmChart_labs       lab results, microbiology
//      5   POVs           POVsTab       frmChart_povs       purposes of visit
//      6   Meas           MeasTab       frmChart_meas       measurements
//      7   Specials       SpecialsTab   frmChart_specials   diabetes, referrals, allergies, suicide
//      forms 8   Telnet         TelnetTab     frmChart_telnet     terminal 9   Hlth Sum
//      HealthSumTab  frmChart_healthsum  health summary
//     10   XRay           XRayTab       frmChart_xray       radiology
//     11   Women's Hlth   WomensTab     frmChart_womens     women's health
//     12   Appts          ApptsTab      frmChart_appts      appointments
//     13   Educ           EducTab       frmChart_educ       immunizations, patient education
//     14   BH             BHTab         frmChart_bh         behavioral health
//
//   A tab's constructor places its page's controls and connects their
//   events; it may add controls of its own on its page (they join the
//   window's Controls and are found by name). Places on a page are counted
//   from the tab control's top-left corner, so a page's controls start
//   below its tabs (about 420 twips down on tabChart, 360 on tabPolvan and
//   tabBHV). Its virtual hooks run at the
//   frame's load, activation and unload. The window's public members that
//   belong to a tab (GetProbData, GetLabResults, GetBHData ...) are defined
//   in that tab's file.
// - Each tab's static Connect (in its file, called once by ConnectChart at
//   program start) sets the tab's entries in the hooks of chart.h:
//   ChartLoaders() for steps 5 to 13 of the chart load (steps 1 to 4 are in
//   chartload.cpp), ChartOpeners() for the windows its buttons open,
//   ChartPrinters() for its print buttons. An unset entry does nothing.
#pragma once

#include "platform/controls/commondialog.h"
#include "platform/controls/datepicker.h"
#include "platform/controls/listview.h"
#include "platform/controls/tabcontrol.h"
#include "platform/forms/controlarray.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"
#include "zorvane/common/places.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vantor {
class IMFile;
}

namespace zorvane {

class UnsettledFilings;

class frmChart : public zor::Form {
public:
    frmChart();
    ~frmChart() override;

    // Deletions from the chart's lists whose answer was lost, looked for
    // before the next deletion is sent.
    UnsettledFilings &Deletions() { return *pDeletions; }

    // Reads again the lists of the current tab whose places of the record
    // were marked since they were read (a filing there in doubt): at each
    // user action that shows them, before they pass for current. A place
    // read whole settles the kept deletions that show there; the parts of
    // those it found done are returned.
    std::vector<std::string> RereadMarked();

    // The chart window now loaded (nullptr when none is).
    static frmChart *Current();

    // Tab indexes of tabChart.
    enum Tab {
        TabCover = 0,
        TabFace,
        TabProb,
        TabMeds,
        TabLabs,
        TabPOVs,
        TabMeas,
        TabSpecials,
        TabTelnet,
        TabHlthSum,
        TabXRay,
        TabWomens,
        TabAppts,
        TabEduc,
        TabBH,
        TabCount
    };

    // One tab's routines. The frame calls the hooks in tab order.
    class TabPart {
    public:
        explicit TabPart(frmChart &chart) : f(chart) {}
        virtual ~TabPart() = default;
        // At the window's load, before the chart data are loaded.
        virtual void Load() {}
        // At the end of the window's load, after the chart data are loaded.
        virtual void Loaded() {}
        // At every activation of the window, after the frame's steps.
        virtual void Activate() {}
        // When the user switches tabChart to this tab.
        virtual void Shown() {}
        // At the window's unload, after the frame's steps.
        virtual void Unload() {}

    protected:
        frmChart &f;
    };
    class CoverTab;
    class FaceTab;
    class ProblemsTab;
    class MedsTab;
    class LabsTab;
    class POVsTab;
    class MeasTab;
    class SpecialsTab;
    class TelnetTab;
    class HealthSumTab;
    class XRayTab;
    class WomensTab;
    class ApptsTab;
    class EducTab;
    class BHTab;

    CoverTab &Cover() { return *pCover; }
    FaceTab &Face() { return *pFace; }
    ProblemsTab &Problems() { return *pProblems; }
    MedsTab &Meds() { return *pMeds; }
    LabsTab &Labs() { return *pLabs; }
    POVsTab &POVs() { return *pPOVs; }
    MeasTab &Meas() { return *pMeas; }
    SpecialsTab &Specials() { return *pSpecials; }
    TelnetTab &TelnetPart() { return *pTelnet; }
    HealthSumTab &HealthSum() { return *pHealthSum; }
    XRayTab &XRay() { return *pXRay; }
    WomensTab &Womens() { return *pWomens; }
    ApptsTab &Appts() { return *pAppts; }
    EducTab &Educ() { return *pEduc; }
    BHTab &BH() { return *pBH; }

    // ---- frame --------------------------------------------------------------

    zor::Label lblName{*this, "lblName"};
    zor::Label lblSSN{*this, "lblSSN"};
    zor::Label lblChartNo{*this, "lblChartNo"};
    zor::Label lblDOB{*this, "lblDOB"};
    zor::Label lblAge{*this, "lblAge"};
    zor::Label lblSex{*this, "lblSex"};
    zor::TabControl tabChart{*this, "tabChart", TabCount};
    zor::CommandButton cmdMain{*this, "cmdMain", "Main Menu"};
    zor::CommandButton cmdExit{*this, "cmdExit", "Select New Patient"};
    zor::Label panStatus{*this, "panStatus"};
    zor::CommonDialog cdlprinter{*this, "cdlprinter"};
    // Title label of each tab, by tab index.
    zor::ControlArray<zor::Label> Lblsheet{"Lblsheet"};

    // ---- 0 Cover ------------------------------------------------------------

    zor::Image CovImage{tabChart.Page(TabCover), "CovImage"};
    zor::Frame frCovAlerts{tabChart.Page(TabCover), "frCovAlerts", " Alerts "};
    zor::ListView lvCovAlerts{frCovAlerts, "lvCovAlerts"};
    zor::Label lblFacility{tabChart.Page(TabCover), "lblFacility"};

    // ---- 1 Face -------------------------------------------------------------

    zor::ListView lvReferralRec{tabChart.Page(TabFace), "lvReferralRec"};
    zor::CommandButton cmdPrintFaceSheet{tabChart.Page(TabFace), "cmdPrintFaceSheet", "&Print"};
    zor::CommandButton cmdEnvoySubmit{tabChart.Page(TabFace), "cmdEnvoySubmit", "Submit to Envoy"};

    // ---- 2 Prob -------------------------------------------------------------

    zor::ListView lvProblems{tabChart.Page(TabProb), "lvProblems"};
    zor::ListView lvNotes{tabChart.Page(TabProb), "lvNotes"};
    zor::CommandButton cmdAddProb{tabChart.Page(TabProb), "cmdAddProb", "&Add Problem"};
    zor::CommandButton cmdEditProb{tabChart.Page(TabProb), "cmdEditProb", "&Edit Problem"};
    zor::CommandButton cmdDelProb{tabChart.Page(TabProb), "cmdDelProb", "&Delete Problem"};
    zor::CommandButton cmdPrint{tabChart.Page(TabProb), "cmdPrint", "&Print Problem"};
    zor::CommandButton cmdPrintList{tabChart.Page(TabProb), "cmdPrintList", "Print &List"};
    zor::CommandButton cmdAddNote{tabChart.Page(TabProb), "cmdAddNote", "Add &Note"};
    zor::CommandButton cmdChangeNote{tabChart.Page(TabProb), "cmdChangeNote", "&Change Note"};
    zor::CommandButton cmdRemoveNote{tabChart.Page(TabProb), "cmdRemoveNote", "&Remove Note"};

    // ---- 3 Meds -------------------------------------------------------------

    zor::ListView lvMedications{tabChart.Page(TabMeds), "lvMedications"};
    zor::Frame frDateRange{tabChart.Page(TabMeds), "frDateRange", " Date Range "};
    zor::DatePicker DTPickerMedStartDate{frDateRange, "DTPickerMedStartDate"};
    zor::DatePicker DTPickerMedEndDate{frDateRange, "DTPickerMedEndDate"};
    zor::CommandButton cmdMedRefresh{tabChart.Page(TabMeds), "cmdMedRefresh", "&Refresh"};
    zor::CommandButton cmdMedPrint{tabChart.Page(TabMeds), "cmdMedPrint", "&Print"};
    zor::CommandButton cmdMedAllergy{tabChart.Page(TabMeds), "cmdMedAllergy", "&Allergies"};
    zor::CommandButton cmdMedProfile{tabChart.Page(TabMeds), "cmdMedProfile", "Med &Profile"};
    zor::CommandButton cmdNewRX{tabChart.Page(TabMeds), "cmdNewRX", "&New RX"};
    zor::CommandButton cmdEditRX{tabChart.Page(TabMeds), "cmdEditRX", "&Edit RX"};
    zor::CommandButton cmdRefillRX{tabChart.Page(TabMeds), "cmdRefillRX", "Re&fill RX"};
    zor::CommandButton cmdCancelRX{tabChart.Page(TabMeds), "cmdCancelRX", "&Cancel RX"};
    zor::CommandButton cmdReinstate{tabChart.Page(TabMeds), "cmdReinstate", "Re&instate"};
    zor::CommandButton cmdPolvanMeds{tabChart.Page(TabMeds), "cmdPolvanMeds", "&Visit Meds"};

    // ---- 4 Labs -------------------------------------------------------------

    zor::Frame frLabVisits{tabChart.Page(TabLabs), "frLabVisits", " Last 10 Visits "};
    zor::ListView lvLabVisit{frLabVisits, "lvLabVisit"};
    zor::Frame frLabResults{tabChart.Page(TabLabs), "frLabResults", " All Tests "};
    zor::ListView lvLabResults{frLabResults, "lvLabResults"};
    zor::CommandButton cmdLabs{tabChart.Page(TabLabs), "cmdLabs", "&Labs"};
    zor::CommandButton cmdMicro{tabChart.Page(TabLabs), "cmdMicro", "&Microbiology"};
    zor::CommandButton cmdTrends{tabChart.Page(TabLabs), "cmdTrends", "&Trends"};
    zor::CommandButton cmdOrderLabs{tabChart.Page(TabLabs), "cmdOrderLabs", "&Order Labs"};
    zor::CommandButton cmdIntLabs{tabChart.Page(TabLabs), "cmdIntLabs", "&Interim Labs"};
    zor::CommandButton cmdChangeVView{tabChart.Page(TabLabs), "cmdChangeVView", "Change &View"};
    zor::CommandButton cmdPrintLabs{tabChart.Page(TabLabs), "cmdPrintLabs", "&Print"};
    zor::Frame Frame11{tabChart.Page(TabLabs), "Frame11", " Specimen "};
    // Specimen types 0 to 3.
    zor::ControlArray<zor::CheckBox> ckbLabSpec{"ckbLabSpec"};
    zor::CommandButton cmdSpecAll{Frame11, "cmdSpecAll", "&All"};
    zor::CommandButton cmdRedispTests{Frame11, "cmdRedispTests", "&Redisplay"};
    zor::CommandButton cmdVisitClear{tabChart.Page(TabLabs), "cmdVisitClear", "&Clear"};

    // ---- 5 POVs -------------------------------------------------------------

    zor::ListView lvPOVs{tabChart.Page(TabPOVs), "lvPOVs"};
    zor::CommandButton cmdPOVPrint{tabChart.Page(TabPOVs), "cmdPOVPrint", "&Print"};

    // ---- 6 Meas -------------------------------------------------------------

    zor::ListView lvMeasurements{tabChart.Page(TabMeas), "lvMeasurements"};
    zor::CommandButton cmdAddMeas{tabChart.Page(TabMeas), "cmdAddMeas", "&Add Measurement"};
    zor::CommandButton cmdEditMeas{tabChart.Page(TabMeas), "cmdEditMeas", "&Edit Measurement"};
    zor::CommandButton cmdGraphMeas{tabChart.Page(TabMeas), "cmdGraphMeas", "&Graph"};

    // ---- 7 Specials ---------------------------------------------------------

    zor::CommandButton cmdDiabCare{tabChart.Page(TabSpecials), "cmdDiabCare",
                                   "Diabetes Patient Care Summary"};
    zor::CommandButton cmdReferredCare{tabChart.Page(TabSpecials), "cmdReferredCare",
                                       "&Referred Care"};
    zor::CommandButton cmdAllergyTrack{tabChart.Page(TabSpecials), "cmdAllergyTrack",
                                       "Allergy Trac&king"};
    zor::CommandButton cmdSuicide{tabChart.Page(TabSpecials), "cmdSuicide", "&Suicide Forms"};
    zor::Frame frSpecials{tabChart.Page(TabSpecials), "frSpecials"};
    zor::ListView lvSpecials{frSpecials, "lvSpecials"};
    zor::CommandButton cmdPrintSpec{frSpecials, "cmdPrintSpec", "&Print"};
    // Two of the suicide view's buttons; SpecialsTab adds the other list
    // and suicide buttons of the frame.
    zor::CommandButton cmdSuiDelete{frSpecials, "cmdSuiDelete", "Delete"};
    zor::CommandButton cmdSuiPrint{frSpecials, "cmdSuiPrint", "Print/View"};
    zor::CommandButton cmdTroubleShoot{tabChart.Page(TabSpecials), "cmdTroubleShoot",
                                       "&Trouble Shoot"};

    // ---- 8 Telnet -----------------------------------------------------------
    // The terminal control itself belongs to TelnetTab.

    zor::CommandButton cmdConnect{tabChart.Page(TabTelnet), "cmdConnect", "&Connect"};
    zor::CommandButton cmdDisconnect{tabChart.Page(TabTelnet), "cmdDisconnect", "&Disconnect"};
    zor::CommandButton cmdReconnect{tabChart.Page(TabTelnet), "cmdReconnect", "&Reconnect"};
    zor::CommandButton cmdNewHost{tabChart.Page(TabTelnet), "cmdNewHost", "&New Host"};

    // ---- 9 Hlth Sum ---------------------------------------------------------

    zor::ListView lvHealthSum{tabChart.Page(TabHlthSum), "lvHealthSum"};
    zor::Label lblHSType{tabChart.Page(TabHlthSum), "lblHSType"};
    zor::CommandButton cmdHSType{tabChart.Page(TabHlthSum), "cmdHSType", "..."};
    zor::CommandButton cmdHSDisplay{tabChart.Page(TabHlthSum), "cmdHSDisplay", "&Display"};
    zor::CommandButton cmdPrintHealthSum{tabChart.Page(TabHlthSum), "cmdPrintHealthSum", "&Print"};

    // ---- 10 XRay ------------------------------------------------------------

    zor::ListView lvXRAY{tabChart.Page(TabXRay), "lvXRAY"};
    zor::CommandButton cmdPrintRadiology{tabChart.Page(TabXRay), "cmdPrintRadiology", "&Print"};

    // ---- 11 Women's Hlth ----------------------------------------------------

    zor::ListView lvTarselDisplay{tabChart.Page(TabWomens), "lvTarselDisplay"};
    zor::CommandButton cmdTarselDisplay{tabChart.Page(TabWomens), "cmdTarselDisplay", "&Display"};
    zor::CommandButton cmdPrintWomensHlth{tabChart.Page(TabWomens), "cmdPrintWomensHlth", "&Print"};

    // ---- 12 Appts -----------------------------------------------------------

    zor::ListView lvSDAppt{tabChart.Page(TabAppts), "lvSDAppt"};
    zor::CommandButton cmdPrintSDAppt{tabChart.Page(TabAppts), "cmdPrintSDAppt", "&Print"};

    // ---- 13 Educ ------------------------------------------------------------

    zor::TabControl tabPolvan{tabChart.Page(TabEduc), "tabPolvan", 3};
    zor::ListView lvImmHistory{tabPolvan.Page(0), "lvImmHistory"};
    zor::ListView lvImmForecast{tabPolvan.Page(0), "lvImmForecast"};
    zor::CommandButton cmdImmAdd{tabPolvan.Page(0), "cmdImmAdd", "Add Immunization"};
    zor::CommandButton cmdImmEdit{tabPolvan.Page(0), "cmdImmEdit", "Edit Immunization"};
    zor::CommandButton cmdSkinAdd{tabPolvan.Page(0), "cmdSkinAdd", "Add Skin Test"};
    zor::CommandButton cmdSkinEdit{tabPolvan.Page(0), "cmdSkinEdit", "Edit Skin Test"};
    zor::ListView lvEDProto{tabPolvan.Page(1), "lvEDProto"};
    zor::CommandButton cmdEducAdd{tabPolvan.Page(1), "cmdEducAdd", "&Add"};
    zor::CommandButton cmdEducEdit{tabPolvan.Page(1), "cmdEducEdit", "&Edit"};
    zor::CommandButton cmdEdProPrint{tabPolvan.Page(1), "cmdEdProPrint", "&Print"};
    zor::CommandButton cmdEdProtocol{tabChart.Page(TabEduc), "cmdEdProtocol",
                                     "Education Protocols"};

    // ---- 14 BH --------------------------------------------------------------

    zor::TabControl tabBHV{tabChart.Page(TabBH), "tabBHV", 5};
    zor::ListView lvPersonalHistory{tabBHV.Page(0), "lvPersonalHistory"};
    zor::Label lblProviderMH{tabBHV.Page(0), "lblProviderMH"};
    zor::Label lblProviderSS{tabBHV.Page(0), "lblProviderSS"};
    zor::Label lblProviderCD{tabBHV.Page(0), "lblProviderCD"};
    zor::Label lblProviderOthr1{tabBHV.Page(0), "lblProviderOthr1"};
    zor::Label lblProviderOthr2{tabBHV.Page(0), "lblProviderOthr2"};
    zor::Label lblPatientFlag{tabBHV.Page(0), "lblPatientFlag"};
    zor::Label lblPatientFlagNarr{tabBHV.Page(0), "lblPatientFlagNarr"};
    zor::ListView lvVisit{tabBHV.Page(1), "lvVisit"};
    zor::ListView lvPolvanWellNess{tabBHV.Page(1), "lvPolvanWellNess"};
    zor::CommandButton cmdVisitDelete{tabBHV.Page(1), "cmdVisitDelete", "&Delete"};
    zor::ListView lvCase{tabBHV.Page(2), "lvCase"};
    zor::CommandButton cmdCaseDelete{tabBHV.Page(2), "cmdCaseDelete", "&Delete"};
    zor::ListView lvTreatPlan{tabBHV.Page(3), "lvTreatPlan"};
    zor::CommandButton cmdTreatPlanDelete{tabBHV.Page(3), "cmdTreatPlanDelete", "&Delete"};
    zor::ListView lvSuicide{tabBHV.Page(4), "lvSuicide"};
    zor::CommandButton cmdSuicideDelete{tabBHV.Page(4), "cmdSuicideDelete", "&Delete"};

    // The resizer comes last so that it knows every control.
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // ---- form state the tabs share ------------------------------------------

    // The tab control that last received the focus.
    zor::TabControl *oActiveTabControl = &tabChart;
    bool bFirstActivation = true;
    // Row under the last mouse press in a chart list (-1: none) and whether
    // that press hit a row.
    int nHitRow = -1;
    bool bRowHit = false;
    // Order of lvMeasurements: 1 by date, 2 by measurement.
    int nMeasurementOrder = 1;
    // Record sets of the behavioral-health tab; closed and released at unload.
    std::shared_ptr<vantor::IMFile> oBHPatientData;
    std::shared_ptr<vantor::IMFile> oBHPersonalHistory;

    // ---- routines of the frame ----------------------------------------------

    void SetChartTabsByKeys();
    void ReclickChartTab(int previousTab);
    void ShowMeasurementsTab();
    // Runs the tab switching for the current tab of tabChart.
    void tabChart_Click(int previousTab);

    // ---- public members defined in the tabs' files --------------------------

    // frmChart_face.cpp
    void GetFaceData();
    void SetFaceData();
    void DisplayFaceData();
    // frmChart_problems.cpp
    void GetProbData();
    bool GetData();
    void DisplayNotes(int problemRow);
    void GetNewData();
    bool DeleteProblem(int problemRow);
    bool DeleteNote(int noteRow);
    // Lists the problems read again, the problem `problemID` chosen with
    // its notes and the note `noteID` shown; false when the server could
    // not be reached (the lists keep what they showed).
    bool ReloadProblems(const std::string &problemID, const std::string &noteID);
    // frmChart_meds.cpp
    void GetPolvanMedData();
    void GetMedData();
    // frmChart_labs.cpp
    void GetLabResults();
    void GetVisitData();
    void GetVisitResults(zor::ListItem &visitRow);
    int GetTypes();
    std::string GetTypeString();
    // frmChart_meas.cpp
    void LoadMeasurementArray();
    void SortByDate();
    void SortByMeasurement();
    void GetOtherData();
    // frmChart_specials.cpp
    void GetDBSum();
    // Fetches gsReferralIEN into the current referral; false (after its
    // message) when nothing was fetched, so no window opens on another
    // referral's values.
    bool GetReferralData();
    void LoadRefs();
    // `row`: the 1-based index of the paging row in lvSpecials.
    void GetMore(int row);
    void GetSiteParameters();
    // frmChart_healthsum.cpp
    void DisplayHSData();
    // frmChart_bh.cpp
    void GetBHData();

    // ---- reports ------------------------------------------------------------
    // Each prints its whole document on zor::printer::Printer(), called by
    // its print command after the print dialog was accepted; a heading
    // member prints its report's heading on the current page.
    // frmChart_reports.cpp: the summary reports.
    void PrintFaceSheet();
    void PrintFaceHeading();
    void PrintPOVSheet();
    void printPOVheading();
    void PrintHealthSum();
    void PrintHealthSumHeading();
    void PrintWomensHlth();
    void PrintWomensHlthHeading();
    // The column, medication, allergy, diabetes, lab and problem reports.
    void PrintProb();
    void PrintList();
    void PrintMedProfile();
    void PrintMicroReport();
    void PrintPatReport();
    void PrintRadiology();
    void PrintSDAppt();
    void PrintEdProto();
    void PrintDiabCare();
    void PrintAllergyReport();
    // The heading members of the column, medication and allergy reports.
    void PrintEdProtoHeading();
    void PrintSDApptHeading();
    void PrintRadiologyHeading();
    void PrintMedProfileHeading();
    void PrintAllergyHeading();
    // frmChart_labreports.cpp: the lab-style headings of the lab and
    // microbiology reports; frmChart_probreports.cpp: the problem reports'.
    void PrintHeading(const std::string &sTitle, const int &iPage);
    void PrintMicroHeading();
    void PrintProbHeading(const std::string &sTitle, const int &iPage);
    // frmChart_print.cpp: the print buttons' tool tips; F1 on
    // cmdPrintFaceSheet shows its help and prints nothing.
    void SetPrintButtonTips();
    void cmdPrintFaceSheet_KeyDown(int &keyCode, int shift);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_KeyDown(int &KeyCode, int Shift) override;
    void Form_Unload(int &Cancel) override;

private:
    void LayOutFrame();
    void ConnectListSorting();
    void SetLoadColumns();
    bool AnswerTrue(int ignored);

    std::unique_ptr<CoverTab> pCover;
    std::unique_ptr<FaceTab> pFace;
    std::unique_ptr<ProblemsTab> pProblems;
    std::unique_ptr<MedsTab> pMeds;
    std::unique_ptr<LabsTab> pLabs;
    std::unique_ptr<POVsTab> pPOVs;
    std::unique_ptr<MeasTab> pMeas;
    std::unique_ptr<SpecialsTab> pSpecials;
    std::unique_ptr<TelnetTab> pTelnet;
    std::unique_ptr<HealthSumTab> pHealthSum;
    std::unique_ptr<XRayTab> pXRay;
    std::unique_ptr<WomensTab> pWomens;
    std::unique_ptr<ApptsTab> pAppts;
    std::unique_ptr<EducTab> pEduc;
    std::unique_ptr<BHTab> pBH;
    std::unique_ptr<UnsettledFilings> pDeletions;
    // The tabs' parts by tab index.
    std::array<TabPart *, TabCount> parts_{};
    // What the lists have read of the marked places of the record; the
    // Specials tab's list apart, as it shows one of them in its own view.
    SeenPlaces seen_, seenSpecials_;
    // A deletion of the Prob tab by its request, settled through the
    // chart's kept deletions; true when the server deleted it.
    bool FileProblemDeletion(const std::string &part, const std::string &request, const std::string &kind,
                             const std::string &key, const char *place);
};

} // namespace zorvane
