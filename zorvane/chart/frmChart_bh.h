// The "BH" tab: behavioral health on tabBHV (patient information,
// visits, case status, treatment plans, suicide forms).
#pragma once

#include "zorvane/chart/frmChart.h"
#include "zorvane/common/entrychoice.h"

#include <string>

namespace zorvane {

// The public member of the treatment-plan window that its openers set
// before they show it: the plan to edit ("" to add).
struct TreatmentPlanMembers {
    std::string sTreatmentPlanIEN;
};
TreatmentPlanMembers &TreatmentPlanRequest();

class frmChart::BHTab : public frmChart::TabPart {
public:
    explicit BHTab(frmChart &chart);
    // Sets this tab's loaders, window openers and print commands (once, at
    // program start, through ConnectChart).
    static void Connect();

    // Page 0: the prompts of the designated providers (0 to 5), their
    // values beside the chart's own labels, and the personal history.
    zor::ControlArray<zor::Label> lblChoosePrompt{"lblChoosePrompt"};
    zor::Label lblPrimaryProvider;
    zor::Label lblPatientFlg;
    zor::Label lblPatientFlgNarr;
    zor::Frame fraPersonalHistory;
    zor::CommandButton cmdBHPatInfoEdit;
    zor::CommandButton cmdActiveClientList;
    // Page 1.
    zor::CommandButton cmdVisitAdd;
    zor::CommandButton cmdVisitEdit;
    zor::CommandButton cmdVisitPrint;
    zor::CommandButton cmdBrowseVisits;
    // Page 2.
    zor::CommandButton cmdCaseAdd;
    zor::CommandButton cmdCaseEdit;
    // Page 3.
    zor::CommandButton cmdTreatPlanAdd;
    zor::CommandButton cmdTreatPlanEdit;
    zor::CommandButton cmdTreatPlanPrint;
    // Page 4.
    zor::CommandButton cmdSuicideAdd;
    zor::CommandButton cmdSuicideEdit;
    zor::CommandButton cmdSuicidePrint;

    // Fills page 0 from "KELVO PATIENT DATA" and "KELVO PATIENT PERSONAL HX".
    void GetBHPatientData();
    // Fills lvSuicide from "KELVO SUICIDE FORMS" through oBHPatientData.
    void LoadSuicideForms();
    // Deletes the selected visit after the question; its row leaves the list
    // once the visit is gone from the server. A deletion whose answer was
    // lost is kept with the chart's deletions until it is found out.
    void DeleteSelectedVisit();

    // Routines nothing calls.
    void ShowSelectedEncounterForm();
    void ShowSelectedSuicideForm();
    void ShowSuicideAggregateReport();
    void ShowTreatmentPlansReport();
    void ShowActiveClientReport();
    void ShowGroupReport();

    // The encounter form's time from a visit's time digits ("143" gives
    // "14:30", "" gives "12:00").
    static std::string EncounterTime(const std::string &digits);

private:
    void LayOutPages();
    void VisitAdd_Click();
    void Visit_DblClick();
    void VisitPrint_Click();
    void BrowseVisits_Click();
    void CaseAdd_Click();
    void Case_DblClick();
    void TreatPlanAdd_Click();
    void TreatPlan_DblClick();
    void TreatPlanPrint_Click();
    void SuicideAdd_Click();
    void Suicide_DblClick();
    void SuicideDelete_Click();
    void SuicidePrint_Click();
    // Shows frmVisitBrowse for the report and record.
    void Browse(const std::string &report, const std::string &key);

    // The record chosen on each page, told by its entry number, and the
    // buttons that act on it.
    EntryChoice historyChosen_, visitChosen_, caseChosen_, planChosen_, suicideChosen_;
};

} // namespace zorvane
