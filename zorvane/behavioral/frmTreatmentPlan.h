// The treatment-plan window: adds a behavioral-health treatment plan for the
// current patient or edits one, with its axes, narrative, Axis IV codes and
// reviews with their participants. It keeps a working copy of the plan in
// two arrays named by the entries of one field list, and moves values
// between that copy, the record set and its controls with the field-spec
// engine. Nothing reaches the server before Save.
#pragma once

#include "platform/controls/datepicker.h"
#include "platform/controls/listview.h"
#include "platform/controls/tabcontrol.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"
#include "zorvane/behavioral/noderemoval.h"
#include "zorvane/common/fieldspec.h"
#include "zorvane/common/unsettled.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vantor {
class IMFile;
}

namespace zorvane {

class frmTreatmentPlan : public zor::Form {
public:
    frmTreatmentPlan();

    // The entries of the field list, by number.
    enum PlanEntry {
        kEstablished = 1, kPatient, kResolveBy, kTherapist, kConcurring, kConcurDate, kNextReview,
        kClosed, kStatus, kAdmitted, kProgram, kAxis1, kAxis2, kAxis3, kAxis4Code, kAxis5, kProblem,
        kNarrative, kRevDate, kRevNext, kRevTherapist, kRevPhysician, kOutcome, kParticipant,
        kRelationship, kAxis4Narrative
    };
    static constexpr const char *kPlanFile = "KELVO PATIENT TREATMENT PLANS";
    static constexpr const char *kPlanIndexList = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,16,17,18";
    static constexpr const char *kReviewAndParticipantIndexList = "19,20,21,22,23,24,25";
    static constexpr const char *kReviewIndexList = "19,20,21,22,23";
    static constexpr const char *kParticipantIndexList = "24,25";
    static constexpr const char *kAxis4IndexList = "15,26";
    // Columns of lvReviewDates by sub-item.
    enum ReviewColumn {
        kRevColProvider = 1, kRevColSupervisor, kRevColSummary, kRevColNext, kRevColIEN, kRevColFlag,
        kRevColIndices, kRevColDeleted, kRevColProviderIEN, kRevColSupervisorIEN
    };
    enum ParticipantColumn { kPartColRelationship = 1, kPartColIEN, kPartColFlag, kPartColSlot };
    enum Axis4Column { kAx4ColNarrative = 1, kAx4ColIEN, kAx4ColFlag, kAx4ColPOV };

    // Banner.
    zor::Label lblTitle{*this, "lblTitle", "Treatment Plan Documentation"};
    zor::Label lblName{*this, "lblName"};
    zor::Label lblSSN{*this, "lblSSN"};
    zor::Label lblChartNo{*this, "lblChartNo"};
    zor::Label lblDOB{*this, "lblDOB"};
    zor::Label lblSex{*this, "lblSex"};
    zor::Label lblAge{*this, "lblAge"};
    zor::Label lblFacility{*this, "lblFacility"};

    // Plan area.
    zor::Label lblEstablish{*this, "lblEstablish", "Date Treatment Plan Established"};
    zor::DatePicker dtpEstablish{*this, "dtpEstablish"};
    zor::TextBox txtEstablish{*this, "txtEstablish"};
    zor::Label lblProgram{*this, "lblProgram", "Program"};
    zor::ComboBox cmbProgram{*this, "cmbProgram", zor::vbComboDropdownList};
    zor::Label lblCaseAdmit{*this, "lblCaseAdmit", "Case Admit Date"};
    zor::DatePicker dtpCaseAdmit{*this, "dtpCaseAdmit"};
    zor::TextBox txtCaseAdmit{*this, "txtCaseAdmit"};
    zor::Label lblResolveBy{*this, "lblResolveBy", "Resolve By Date"};
    zor::DatePicker dtpResolveBy{*this, "dtpResolveBy"};
    zor::TextBox txtResolveBy{*this, "txtResolveBy"};
    zor::Label lblNextReview{*this, "lblNextReview", "Next Review Date"};
    zor::DatePicker dtpNextReview{*this, "dtpNextReview"};
    zor::TextBox txtNextReview{*this, "txtNextReview"};
    zor::Label lblProvider{*this, "lblProvider", "Designated Provider"};
    zor::Label lblPrimaryProvider{*this, "lblPrimaryProvider"};
    zor::CommandButton cmdPrimaryProvider{*this, "cmdPrimaryProvider", "..."};
    zor::Label lblSupervisor{*this, "lblSupervisor", "Concurring Supervisor"};
    zor::Label lblConcurringSupervisor{*this, "lblConcurringSupervisor"};
    zor::CommandButton cmdConcurringSupervisor{*this, "cmdConcurringSupervisor", "..."};
    zor::Label lblConcurSup{*this, "lblConcurSup", "Concurring Date"};
    zor::DatePicker dtpConcurSup{*this, "dtpConcurSup"};
    zor::TextBox txtConcurSup{*this, "txtConcurSup"};
    zor::Label lblStatus{*this, "lblStatus", "Status"};
    zor::ComboBox cmbStatus{*this, "cmbStatus", zor::vbComboDropdownList};
    zor::Label lblDateClosedResolved{*this, "lblDateClosedResolved", "Date Closed/Resolved"};
    zor::DatePicker dtpClosedResolved{*this, "dtpClosedResolved"};
    zor::TextBox txtClosedResolved{*this, "txtClosedResolved"};

    zor::TabControl SSTab1{*this, "SSTab1", 3};

    // Page 0 "Problem".
    zor::Frame frPOV{SSTab1.Page(0), "frPOV", "POV (Diagnosis or Problem Code)"};
    zor::Label lblAxis1{frPOV, "lblAxis1", "Axis I:"};
    zor::TextBox txtAxis1{frPOV, "txtAxis1", true};
    zor::Label lblAxis2{frPOV, "lblAxis2", "Axis II:"};
    zor::TextBox txtAxis2{frPOV, "txtAxis2", true};
    zor::Label lblAxis3{SSTab1.Page(0), "lblAxis3", "Axis III:"};
    zor::TextBox txtAxis3{SSTab1.Page(0), "txtAxis3", true};
    zor::Frame frAxis4{SSTab1.Page(0), "frAxis4", "Major Psychosocial or Environmental Problems"};
    zor::Label lblAxis4{frAxis4, "lblAxis4", "Axis IV:"};
    zor::ListView lvAxis4{frAxis4, "lvAxis4"};
    zor::CommandButton cmdAxis4Add{frAxis4, "cmdAxis4Add", "Add"};
    zor::CommandButton cmdAxis4Delete{frAxis4, "cmdAxis4Delete", "Delete"};
    zor::Label lblAxis5{SSTab1.Page(0), "lblAxis5", "Axis V:  (GAF)"};
    zor::TextBox txtAxis5{SSTab1.Page(0), "txtAxis5"};
    zor::Label lblProblem{SSTab1.Page(0), "lblProblem", "Problem(s):"};
    zor::TextBox txtProblem{SSTab1.Page(0), "txtProblem", true};

    // Page 1 "Plan Narrative".
    zor::Frame frNarrative{SSTab1.Page(1), "frNarrative", "Problems/Goals/Objectives/Methods"};
    zor::TextBox txtNarrative{frNarrative, "txtNarrative", true};

    // Page 2 "Plan Review".
    zor::ListView lvReviewDates{SSTab1.Page(2), "lvReviewDates"};
    zor::Label lblReviewDate{SSTab1.Page(2), "lblReviewDate", "Review Date"};
    zor::DatePicker dtpReviewDate{SSTab1.Page(2), "dtpReviewDate"};
    zor::TextBox txtReviewDate{SSTab1.Page(2), "txtReviewDate"};
    zor::Label lbNxtlRev{SSTab1.Page(2), "lbNxtlRev", "Next Review Date"};
    zor::DatePicker DTPRevNxt{SSTab1.Page(2), "DTPRevNxt"};
    zor::TextBox txtRevNxt{SSTab1.Page(2), "txtRevNxt"};
    zor::Label lblRevProv{SSTab1.Page(2), "lblRevProv", "Rvw Provider"};
    zor::Label lblRevProvChoose{SSTab1.Page(2), "lblRevProvChoose"};
    zor::CommandButton cmdRevProvChoose{SSTab1.Page(2), "cmdRevProvChoose", "..."};
    zor::Label lblRevSup{SSTab1.Page(2), "lblRevSup", "Rvw Supervisor"};
    zor::Label lblRevSuperChoose{SSTab1.Page(2), "lblRevSuperChoose"};
    zor::CommandButton cmdRevSuperChoose{SSTab1.Page(2), "cmdRevSuperChoose", "..."};
    zor::Frame frParticipants{SSTab1.Page(2), "frParticipants", "Participants"};
    zor::ListView lvParticipants{frParticipants, "lvParticipants"};
    zor::CommandButton cmdAddPartcp{frParticipants, "cmdAddPartcp", "Add"};
    zor::CommandButton cmdEditPartcp{frParticipants, "cmdEditPartcp", "Edit"};
    zor::CommandButton cmdDeletePartcp{frParticipants, "cmdDeletePartcp", "Delete"};
    zor::Label lblParticipant{frParticipants, "lblParticipant", "Participant"};
    zor::TextBox txtParticipant{frParticipants, "txtParticipant"};
    zor::Label lblRelationship{frParticipants, "lblRelationship", "Relationship to Patient"};
    zor::TextBox txtRelationship{frParticipants, "txtRelationship"};
    zor::CommandButton cmdOkPartcp{frParticipants, "cmdOkPartcp", "OK"};
    zor::CommandButton cmdCancelPartcp{frParticipants, "cmdCancelPartcp", "Cancel"};
    zor::Frame FrPrgrsSmry{SSTab1.Page(2), "FrPrgrsSmry", "Progress Summary"};
    zor::TextBox txtProgressSmy{FrPrgrsSmry, "txtProgressSmy", true};
    zor::CommandButton cmdAdd{SSTab1.Page(2), "cmdAdd", "Add"};
    zor::CommandButton cmdEdit{SSTab1.Page(2), "cmdEdit", "Edit"};
    zor::CommandButton cmdDelete{SSTab1.Page(2), "cmdDelete", "Delete"};
    zor::CommandButton cmdOK{SSTab1.Page(2), "cmdOK", "OK"};
    zor::CommandButton cmdCancel{SSTab1.Page(2), "cmdCancel", "Cancel"};

    zor::CommandButton cmdSave{*this, "cmdSave", "&Save"};
    zor::CommandButton cmdClose{*this, "cmdClose", "Close"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // The plan to edit; empty adds one.
    std::string sTreatmentPlanIEN;

    // ---- working copy ----------------------------------------------------------
    std::string sPlanFieldList;
    SpecArray aPlanFields, aPlanValues, aPlanExternals;
    std::shared_ptr<vantor::IMFile> oPlanFile;
    std::string sTherapistFieldDef, sProgramFieldDef, sStatusFieldDef;
    // Participants of every review opened: "name^relationship^IENS^flag", slots from 1.
    std::vector<std::string> aParticipantStage;
    std::vector<std::string> aReplacedReviewIENS;
    std::vector<std::string> aDeletedParticipantSlots;
    std::vector<std::string> aDeletedAxis4IENS;

    // ---- window state ----------------------------------------------------------
    std::vector<bool> aSavedTabStops;
    bool bLoading = false;
    bool bEditingSavedReview = false;
    bool bReviewsChanged = false;
    bool bSubEditOpen = false;
    bool bEditingParticipant = false;
    // The filing request was taken; only removals are left to retry.
    bool bRemovalsPending = false;
    // Shared by the review list's item click and the tab click.
    bool bInItemClick = false;
    // The record set was open when the window loaded: only then can it save.
    bool bPlanFileOpen = false;
    int nReviewRow = 0;
    int nParticipantRow = 0;
    int nStageSizeAtReviewStart = 0;
    std::string sRowFlag;

    // ---- record routines ---------------------------------------------------------
    bool OpenTreatmentPlanFile(const std::string &planIEN, bool &quiet);
    void InitPlanValues();
    void ReadPlanValues();
    void WritePlanValues(const std::string &planIENS);
    void ReadReviewValues(const std::string &iens);
    void WriteReviewValues(const std::string &iens);
    void ReadParticipantValues(const std::string &iens);
    void WriteParticipantValues(const std::string &iens);
    void ClearReviewValues();
    void ClearParticipantValues();
    void StageParticipant(const std::string &iens, const std::string &flag, int &slot);
    void UnstageParticipant(int slot);

    // ---- display -------------------------------------------------------------------
    void ShowPlanValues();
    void CollectPlanValues();
    void ShowReviewValues();
    void CollectProgressSummary();
    void ReviewValuesToRow(const std::string &iens, const std::string &flag, int &row);
    void ReviewRowToValues(int row, std::string &flag);
    void ShowReviewRow();
    void ShowParticipantValues();
    void CollectParticipantValues();
    void ParticipantValuesToRow(const std::string &iens, const std::string &flag, int &row, int slot);
    void ParticipantRowToValues(int row, std::string &flag, int &slot);
    void ShowParticipantRow();
    void LoadReviewParticipants(const std::string &reviewIENS);
    void LoadStagedParticipants(const std::string &slotList);
    // Stages a stored review's participants; their slots as a comma list.
    std::string StageStoredParticipants(const std::string &reviewIENS);
    void Axis4RowToValues(int row, std::string &flag, std::string &iens);
    void LoadAxis4List();
    void LoadReviews();
    void ToggleReviewEditing(bool fromDeleteClick = false);
    void EnableReviewFields(bool enabled);
    void SetParticipantControls(bool &entryOpen);
    void EnableParticipantFields(bool enabled);
    void ClearReview();
    void ClearParticipant();
    void SetReviewColumns();
    void SetParticipantColumns();
    void SetAxis4Columns();
    // No rows, or only the placeholder row ("No ...").
    static bool ListIsEmpty(zor::ListView &list);

    // ---- checks ----------------------------------------------------------------------
    bool CheckOpenSubEdit();
    bool ValidateTreatmentPlan();
    bool ValidateReview();
    bool ValidateParticipant();
    bool RequireReviewNextDates();
    void DropNextReviewsAfterClosing();

    // ---- saving ---------------------------------------------------------------------
    // The checks, then the filing; true when the plan was filed (the window
    // is then unloaded when `unloadAfter`).
    bool Save(bool unloadAfter);
    // Files the checked working copy; true when the server took it.
    bool FilePlan();
    // The plan with its Axis IV codes, reviews and participants in one
    // filing; what became of it (`lead` receives the reason of a failure).
    Landing FilePlanEntry(std::string &lead);
    // A stored entry to remove after the plan is filed.
    using Removal = NodeRemoval;
    std::vector<Removal> PendingRemovals();
    Landing RemoveEntry(const Removal &removal, std::string &lead);
    // The plan's filing stands: only the removals are left.
    void PlanFiled();
    // The message of a save that did not finish: `lead`, then the plan and
    // every removal by what became of it.
    void TellUnfinished(const std::string &lead);
    std::string PlanPart() const;
    std::string ReviewDateAt(const std::string &reviewIENS) const;

    // The entries of each multiple when the plan was read.
    std::map<std::string, std::set<std::string>> aKnownEntries;
    // Filings whose reply was lost and which could not be read back yet
    // (the window keeps its entries, controls locked, until they are
    // settled), and the removals filed in this showing.
    UnsettledFilings unsettled_;
    std::vector<std::string> removedParts_;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_KeyDown(int &KeyCode, int Shift) override;
    void Form_QueryUnload(int &Cancel, int UnloadMode) override;
    void Form_Unload(int &Cancel) override;

public:
    void ShowPage(int page);
    // The review page's Add/Edit/Delete or OK/Cancel placement.
    void PlaceReviewButtons(bool editing);

    // ---- editing handlers ---------------------------------------------------------
    void ChooseProvider(int entry, zor::Label &label);
    void StatusClick();
    void Axis4Add();
    void Axis4Delete();
    void ReviewAdd();
    void ReviewEdit();
    void ReviewOK();
    void ReviewCancel();
    void ReviewDelete();
    void ReviewItemClick();
    void ParticipantAdd();
    void ParticipantEdit();
    void ParticipantOK();
    void ParticipantCancel();
    void ParticipantDelete();

private:
    void WireEditing();
    // Moves the focus unless the window is loading.
    void Focus(zor::Control &control);
    void SetDateLimits();
    void ShowDatePair(zor::DatePicker &picker, zor::TextBox &box, const std::string &internal);
    std::string PlanIEN() const;
};

// The chart's opener of the window.
void ConnectTreatmentPlan();
void ShowTreatmentPlan();

} // namespace zorvane
