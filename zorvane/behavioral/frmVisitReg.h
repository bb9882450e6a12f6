// "Visit Data Entry": one behavioral-health visit of the current patient,
// added or edited. A header of visit fields stands above ten pages, of
// which each visit type shows its own set. The window reads the visit, its
// providers, problems and procedures, the chemical-dependency staging and
// the patient's intake document when it loads; its record sets stay open
// until it unloads, so that the save can file through them.
//
// The routines of each page live in a file of their own named for the
// window and the page (frmVisitReg_header.cpp, frmVisitReg_staging.cpp ...).
#pragma once

#include "platform/controls/datepicker.h"
#include "platform/controls/listview.h"
#include "platform/controls/maskedit.h"
#include "platform/controls/tabcontrol.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"
#include "zorvane/behavioral/bhfiling.h"

#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vantor {
class IMFile;
}

namespace zorvane {

class frmVisitReg : public zor::Form {
public:
    frmVisitReg();
    ~frmVisitReg() override;

    // Pages of SSTab1.
    enum Page { kPagePOV, kPageSOAP, kPageRxNotes, kPageActivity, kPageCDStaging, kPageCDData, kPageSanNew,
                kPageSanFollowUp, kPageWellness, kPageIntake, kPageCount };
    // Columns of the entry lists, by sub-item ("ArrayIndex" is the row text).
    enum EntryColumn { kColIEN = 1, kColCode = 2, kColNarrative = 3 };
    enum ProviderColumn { kProvColIEN = 1, kProvColName = 2, kProvColAED = 3 };
    enum DrugColumn { kDrugColIEN = 1, kDrugColNarrative = 2, kDrugColAED = 3, kDrugColDrugIEN = 4 };

    static constexpr const char *kVisitFile = "KELVO RECORD";
    static constexpr const char *kStagingFile = "BH CD STAGING TOOL";
    static constexpr const char *kIntakeFile = "KELVO INTAKE";
    static constexpr const char *kProviderFile = "KELVO RECORD PROVIDERS";
    static constexpr const char *kPOVFile = "KELVO RECORD PROBLEMS (POVS)";
    static constexpr const char *kCPTFile = "KELVO RECORD PROCEDURES (CPT)";
    static constexpr const char *kHealthFactorFile = "KELVO RECORD HEALTH FACTORS";
    static constexpr const char *kEducationFile = "KELVO RECORD PATIENT EDUCATION";

    // The caption text of a visit type code ("" for a code that is none).
    static std::string VisitTypeCaption(const std::string &code);
    // The pages a visit type shows, by index.
    static std::vector<int> VisitTypePages(const std::string &code);

    // ---- header ----------------------------------------------------------------------
    zor::Label lblTitle{*this, "lblTitle", "BH Visit Documentation"};
    zor::Label lblName{*this, "lblName"};
    zor::Label lblSSN{*this, "lblSSN"};
    zor::Label lblChartNo{*this, "lblChartNo"};
    zor::Label lblDOB{*this, "lblDOB"};
    zor::Label lblSex{*this, "lblSex"};
    zor::Label lblAge{*this, "lblAge"};
    zor::Label lblFacility{*this, "lblFacility"};

    zor::Label lblPrimaryProviderCaption{*this, "lblPrimaryProviderCaption", "Primary Provider"};
    zor::Label lblPrimaryProvider{*this, "lblPrimaryProvider"};
    zor::CommandButton cmdPrimaryProvider{*this, "cmdPrimaryProvider", "..."};
    zor::Label lblEncounterDate{*this, "lblEncounterDate", "Encounter Date"};
    zor::DatePicker dtpEncounterDate{*this, "dtpEncounterDate"};
    zor::TextBox txtEncounterDate{*this, "txtEncounterDate"};
    zor::Label lblProgram{*this, "lblProgram", "Program"};
    zor::ComboBox cmbProgram{*this, "cmbProgram", zor::vbComboDropdownList};
    zor::Label lblLocationCaption{*this, "lblLocationCaption", "Encounter Location"};
    zor::Label lblLocation{*this, "lblLocation"};
    zor::CommandButton cmdLocation{*this, "cmdLocation", "..."};
    zor::Label lblClinicCaption{*this, "lblClinicCaption", "Clinic"};
    zor::Label lblClinic{*this, "lblClinic"};
    zor::CommandButton cmdClinic{*this, "cmdClinic", "..."};
    zor::Label lblAppt{*this, "lblAppt", "Appointment or Walk-In"};
    zor::ComboBox cmbAppt{*this, "cmbAppt", zor::vbComboDropdownList};
    zor::Label lblTypeOfContactCaption{*this, "lblTypeOfContactCaption", "Type of Contact"};
    zor::Label lblTypeOfContact{*this, "lblTypeOfContact"};
    zor::CommandButton cmdTypeOfContact{*this, "cmdTypeOfContact", "..."};
    zor::Label lblCommunityCaption{*this, "lblCommunityCaption", "Community of Service"};
    zor::Label lblCommunityOfService{*this, "lblCommunityOfService"};
    zor::CommandButton cmdCommunityOfService{*this, "cmdCommunityOfService", "..."};
    zor::Label lblArrivalTime{*this, "lblArrivalTime", "Arrival Time"};
    zor::TextBox txtArrivalTime{*this, "txtArrivalTime"};

    zor::TabControl SSTab1{*this, "SSTab1", kPageCount};

    // ---- page 0 "POV" ------------------------------------------------------------------
    zor::Label lblPOV{SSTab1.Page(kPagePOV), "lblPOV", "POV (DSM Diagnosis or Problem Code)"};
    zor::Label lblAxis1{SSTab1.Page(kPagePOV), "lblAxis1",
                        "  Axis I:  Clinical Disorders; Other Conditions That May be a Focus of Clinical Attention"};
    zor::Frame frAxis1{SSTab1.Page(kPagePOV), "frAxis1", "  Axis II: Personality Disorders; Mental Retardation  "};
    zor::ListView lvAxis1{frAxis1, "lvAxis1"};
    zor::CommandButton cmdAxis1Add{frAxis1, "cmdAxis1Add", "Add"};
    zor::CommandButton cmdAxis1Edit{frAxis1, "cmdAxis1Edit", "Edit"};
    zor::CommandButton cmdAxis1Delete{frAxis1, "cmdAxis1Delete", "Delete"};
    zor::Frame frAxis3{SSTab1.Page(kPagePOV), "frAxis3", "Axis III:  General Medical Conditions"};
    zor::TextBox txtAxis3{frAxis3, "txtAxis3", true};
    zor::Frame frAxis4{SSTab1.Page(kPagePOV), "frAxis4", "Axis IV:  Major Psychosocial and Environmental Problems"};
    zor::ListView lvAxis4{frAxis4, "lvAxis4"};
    zor::CommandButton cmdAxis4Add{frAxis4, "cmdAxis4Add", "Add"};
    zor::CommandButton cmdAxis4Delete{frAxis4, "cmdAxis4Delete", "Delete"};
    zor::Label lblAxis5{SSTab1.Page(kPagePOV), "lblAxis5", "Axis V:  Global Assessment of Functioning (GAF) Scale"};
    zor::TextBox txtAxis5{SSTab1.Page(kPagePOV), "txtAxis5"};
    zor::CheckBox Check1{SSTab1.Page(kPagePOV), "Check1", "Any Treated Medical Problems?"};

    // ---- page 1 "CC/SOAP" --------------------------------------------------------------
    zor::Label lblChiefComplaint{SSTab1.Page(kPageSOAP), "lblChiefComplaint", "Chief Complaint"};
    zor::TextBox txtChiefComplaint{SSTab1.Page(kPageSOAP), "txtChiefComplaint"};
    zor::Label lblSOAP{SSTab1.Page(kPageSOAP), "lblSOAP", "S/O/A/P"};
    zor::TextBox txtSOAP{SSTab1.Page(kPageSOAP), "txtSOAP", true};
    zor::Label lblComment{SSTab1.Page(kPageSOAP), "lblComment", "Comment/Next Appt"};
    zor::TextBox txtComment{SSTab1.Page(kPageSOAP), "txtComment", true};
    zor::Label lblPlaceDispCaption{SSTab1.Page(kPageSOAP), "lblPlaceDispCaption", "Placement Disposition"};
    zor::Label lblPlaceDisp{SSTab1.Page(kPageSOAP), "lblPlaceDisp"};
    zor::CommandButton cmdPlaceDisp{SSTab1.Page(kPageSOAP), "cmdPlaceDisp", "..."};
    zor::Label lblPlaceDispName{SSTab1.Page(kPageSOAP), "lblPlaceDispName", "Placement Name"};
    zor::TextBox txtPlaceDispName{SSTab1.Page(kPageSOAP), "txtPlaceDispName"};

    // ---- page 2 "Rx Notes" -------------------------------------------------------------
    zor::Label lblPolvanMeds{SSTab1.Page(kPageRxNotes), "lblPolvanMeds", "Polvan Medications"};
    zor::ListView lvPolvanMeds{SSTab1.Page(kPageRxNotes), "lvPolvanMeds"};
    zor::Label lblBHMeds{SSTab1.Page(kPageRxNotes), "lblBHMeds", "Behavioral Health Medications"};
    zor::ListView lvBHMeds{SSTab1.Page(kPageRxNotes), "lvBHMeds"};
    zor::Label lblRxNotes{SSTab1.Page(kPageRxNotes), "lblRxNotes", "Prescription Entry"};
    zor::TextBox txtRxNotes{SSTab1.Page(kPageRxNotes), "txtRxNotes", true};

    // ---- page 3 "Activity" -------------------------------------------------------------
    zor::Label lblActivityCaption{SSTab1.Page(kPageActivity), "lblActivityCaption", "Activity"};
    zor::Label lblActivity{SSTab1.Page(kPageActivity), "lblActivity"};
    zor::CommandButton cmdActivity{SSTab1.Page(kPageActivity), "cmdActivity", "..."};
    zor::Label lblActivityTime{SSTab1.Page(kPageActivity), "lblActivityTime", "Activity Time"};
    zor::TextBox txtActivityTime{SSTab1.Page(kPageActivity), "txtActivityTime"};
    zor::Label lblNbrServed{SSTab1.Page(kPageActivity), "lblNbrServed", "Nbr Served"};
    zor::TextBox txtNbrServed{SSTab1.Page(kPageActivity), "txtNbrServed"};
    zor::Label lblLocalSvcSiteCaption{SSTab1.Page(kPageActivity), "lblLocalSvcSiteCaption", "Local Service Site"};
    zor::Label lblLocalSvcSite{SSTab1.Page(kPageActivity), "lblLocalSvcSite"};
    zor::CommandButton cmdLocalSvcSite{SSTab1.Page(kPageActivity), "cmdLocalSvcSite", "..."};
    zor::Label lblVisitFlag{SSTab1.Page(kPageActivity), "lblVisitFlag", "Visit Flag"};
    zor::TextBox txtVisitFlag{SSTab1.Page(kPageActivity), "txtVisitFlag"};
    zor::CheckBox chkInterpreter{SSTab1.Page(kPageActivity), "chkInterpreter", "Interpreter Utilized?"};
    zor::Frame frSecondaryProviders{SSTab1.Page(kPageActivity), "frSecondaryProviders",
                                    "Secondary Providers for this Visit"};
    zor::ListView lvSecondaryProviders{frSecondaryProviders, "lvSecondaryProviders"};
    zor::CommandButton cmdSecondaryProviderAdd{frSecondaryProviders, "cmdSecondaryProviderAdd", "Add"};
    zor::CommandButton cmdSecondaryProviderDelete{frSecondaryProviders, "cmdSecondaryProviderDelete", "Delete"};
    zor::Frame frCPT{SSTab1.Page(kPageActivity), "frCPT", "CPT Code(s)"};
    zor::ListView lvCpt{frCPT, "lvCpt"};
    zor::CommandButton cmdCptAdd{frCPT, "cmdCptAdd", "Add"};
    zor::CommandButton cmdCptDelete{frCPT, "cmdCptDelete", "Delete"};

    // ---- page 4 "CD STG" ---------------------------------------------------------------
    zor::Label lblDaysUsedAlcohol{SSTab1.Page(kPageCDStaging), "lblDaysUsedAlcohol", "Days Used Alcohol"};
    zor::TextBox txtDaysUsedAlcohol{SSTab1.Page(kPageCDStaging), "txtDaysUsedAlcohol"};
    zor::Label lblDaysUsedDrugs{SSTab1.Page(kPageCDStaging), "lblDaysUsedDrugs", "Days Used Drugs"};
    zor::TextBox txtDaysUsedDrugs{SSTab1.Page(kPageCDStaging), "txtDaysUsedDrugs"};
    zor::Label lblAlcoholDrugArrests{SSTab1.Page(kPageCDStaging), "lblAlcoholDrugArrests",
                                     "Alcohol/Drug-related Arrests"};
    zor::TextBox txtAlcoholDrugArrests{SSTab1.Page(kPageCDStaging), "txtAlcoholDrugArrests"};
    zor::Label lblDaysHospitalized{SSTab1.Page(kPageCDStaging), "lblDaysHospitalized", "Days Hospitalized"};
    zor::TextBox txtDaysHospitalized{SSTab1.Page(kPageCDStaging), "txtDaysHospitalized"};
    zor::Label lblTobaccoUseCaption{SSTab1.Page(kPageCDStaging), "lblTobaccoUseCaption", "Tobacco Use"};
    zor::Label lblTobaccoUse{SSTab1.Page(kPageCDStaging), "lblTobaccoUse"};
    zor::CommandButton cmdTobaccoUse{SSTab1.Page(kPageCDStaging), "cmdTobaccoUse", "..."};
    zor::Frame frStages{SSTab1.Page(kPageCDStaging), "frStages", "Stages"};
    zor::Label lblStage1{frStages, "lblStage1", "Alcohol/Substance Stage"};
    zor::MaskEdBox edtStage1{frStages, "edtStage1"};
    zor::Label lblStage2{frStages, "lblStage2", "Physical Stage"};
    zor::MaskEdBox edtStage2{frStages, "edtStage2"};
    zor::Label lblStage3{frStages, "lblStage3", "Emotional Stage"};
    zor::MaskEdBox edtStage3{frStages, "edtStage3"};
    zor::Label lblStage4{frStages, "lblStage4", "Social Stage"};
    zor::MaskEdBox edtStage4{frStages, "edtStage4"};
    zor::Label lblStage5{frStages, "lblStage5", "Cultural/Spiritual Stage"};
    zor::MaskEdBox edtStage5{frStages, "edtStage5"};
    zor::Label lblStage6{frStages, "lblStage6", "Behavioral Stage"};
    zor::MaskEdBox edtStage6{frStages, "edtStage6"};
    zor::Label lblStage7{frStages, "lblStage7", "Vocational/Educational Stage"};
    zor::MaskEdBox edtStage7{frStages, "edtStage7"};
    zor::Label lblStageAverage{frStages, "lblStageAverage", "Staging Average"};
    zor::Label lblStage8{frStages, "lblStage8"};
    zor::Label lblTypicalPlcmnt{frStages, "lblTypicalPlcmnt", "(Suggested Placement)"};
    zor::Label lblRcmdPlacementCaption{SSTab1.Page(kPageCDStaging), "lblRcmdPlacementCaption",
                                       "Recommended Placement"};
    zor::Label lblRcmdPlacement{SSTab1.Page(kPageCDStaging), "lblRcmdPlacement"};
    zor::CommandButton cmdRcmdPlacement{SSTab1.Page(kPageCDStaging), "cmdRcmdPlacement", "..."};
    zor::Label lblActualPlacementCaption{SSTab1.Page(kPageCDStaging), "lblActualPlacementCaption",
                                         "Actual Placement"};
    zor::Label lblActualPlacement{SSTab1.Page(kPageCDStaging), "lblActualPlacement"};
    zor::CommandButton cmdActualPlacement{SSTab1.Page(kPageCDStaging), "cmdActualPlacement", "..."};
    zor::Label lblDifferenceReasn{SSTab1.Page(kPageCDStaging), "lblDifferenceReasn", "Difference Reason"};
    zor::Label lblDifferenceReason{SSTab1.Page(kPageCDStaging), "lblDifferenceReason"};
    zor::CommandButton cmdDifferenceReason{SSTab1.Page(kPageCDStaging), "cmdDifferenceReason", "..."};
    zor::Frame frDrugs{SSTab1.Page(kPageCDStaging), "frDrugs", "Drug Type(s)"};
    zor::ListView lvDrugs{frDrugs, "lvDrugs"};
    zor::CommandButton cmdDrugsAdd{frDrugs, "cmdDrugsAdd", "Add"};
    zor::CommandButton cmdDrugsDelete{frDrugs, "cmdDrugsDelete", "Delete"};
    zor::CommandButton cmdOKCDStg{SSTab1.Page(kPageCDStaging), "cmdOKCDStg", "OK"};
    zor::CommandButton cmdCancelCDStg{SSTab1.Page(kPageCDStaging), "cmdCancelCDStg", "Cancel"};

    // ---- page 5 "CD Data" --------------------------------------------------------------
    zor::Label lblASAComponentCaption{SSTab1.Page(kPageCDData), "lblASAComponentCaption", "Component Code"};
    zor::Label lblASAComponent{SSTab1.Page(kPageCDData), "lblASAComponent"};
    zor::CommandButton cmdASAComponent{SSTab1.Page(kPageCDData), "cmdASAComponent", "..."};
    zor::Label lblASATypeOfContact{SSTab1.Page(kPageCDData), "lblASATypeOfContact", "Type of Contact"};
    zor::ComboBox cmbASATypeOfContact{SSTab1.Page(kPageCDData), "cmbASATypeOfContact", zor::vbComboDropdownList};
    zor::Label lblDaysInResTreatment{SSTab1.Page(kPageCDData), "lblDaysInResTreatment",
                                     "Days in Residential Treatment"};
    zor::TextBox txtDaysInResTreatment{SSTab1.Page(kPageCDData), "txtDaysInResTreatment"};
    zor::Label lblDaysInAftercare{SSTab1.Page(kPageCDData), "lblDaysInAftercare", "Days in Aftercare"};
    zor::TextBox txtDaysInAftercare{SSTab1.Page(kPageCDData), "txtDaysInAftercare"};
    zor::Label lblTypeOfComponent{SSTab1.Page(kPageCDData), "lblTypeOfComponent", "Type of Component"};
    zor::ComboBox cmbTypeOfComponent{SSTab1.Page(kPageCDData), "cmbTypeOfComponent", zor::vbComboDropdownList};
    zor::CommandButton cmdOKCDData{SSTab1.Page(kPageCDData), "cmdOKCDData", "OK"};
    zor::CommandButton cmdCancelCDData{SSTab1.Page(kPageCDData), "cmdCancelCDData", "Cancel"};

    // ---- page 6 "SAN (New)" ------------------------------------------------------------
    zor::Label lblSanNewParents{SSTab1.Page(kPageSanNew), "lblSanNewParents", "Parents"};
    zor::TextBox txtSanNewParents{SSTab1.Page(kPageSanNew), "txtSanNewParents"};
    zor::Label lblSanNewGuardians{SSTab1.Page(kPageSanNew), "lblSanNewGuardians", "Guardians"};
    zor::TextBox txtSanNewGuardians{SSTab1.Page(kPageSanNew), "txtSanNewGuardians"};
    zor::Label lblSanNewLivesWith{SSTab1.Page(kPageSanNew), "lblSanNewLivesWith", "Lives with"};
    zor::TextBox txtSanNewLivesWith{SSTab1.Page(kPageSanNew), "txtSanNewLivesWith"};
    zor::Label lblSanNewSpousePartner{SSTab1.Page(kPageSanNew), "lblSanNewSpousePartner", "Spouse/Partner info"};
    zor::TextBox txtSanNewSpousePartner{SSTab1.Page(kPageSanNew), "txtSanNewSpousePartner"};
    zor::Label lblSanNewPersonReferring{SSTab1.Page(kPageSanNew), "lblSanNewPersonReferring",
                                        "Person Referring info"};
    zor::TextBox txtSanNewPersonReferring{SSTab1.Page(kPageSanNew), "txtSanNewPersonReferring"};
    zor::Label lblSanNewRelToVictim{SSTab1.Page(kPageSanNew), "lblSanNewRelToVictim", "Relation to Victim"};
    zor::TextBox txtSanNewRelToVictim{SSTab1.Page(kPageSanNew), "txtSanNewRelToVictim"};
    zor::Label lblSanNewSuspPerp{SSTab1.Page(kPageSanNew), "lblSanNewSuspPerp", "Suspected Perpetrator info"};
    zor::TextBox txtSanNewSuspPerp{SSTab1.Page(kPageSanNew), "txtSanNewSuspPerp"};
    zor::Label lblSanNewHistory{SSTab1.Page(kPageSanNew), "lblSanNewHistory", "History"};
    zor::TextBox txtSanNewHistory{SSTab1.Page(kPageSanNew), "txtSanNewHistory", true};
    zor::Label lblSanNewProblemsId{SSTab1.Page(kPageSanNew), "lblSanNewProblemsId", "Problems Identified"};
    zor::TextBox txtSanNewProblemsId{SSTab1.Page(kPageSanNew), "txtSanNewProblemsId", true};
    zor::Label lblSanNewStrengthsId{SSTab1.Page(kPageSanNew), "lblSanNewStrengthsId", "Strengths Identified"};
    zor::TextBox txtSanNewStrengthsId{SSTab1.Page(kPageSanNew), "txtSanNewStrengthsId", true};
    zor::Label lblSanNewRiskReocurrence{SSTab1.Page(kPageSanNew), "lblSanNewRiskReocurrence", "Risk for Recurrence"};
    zor::ComboBox cmbSanNewRiskReocurrence{SSTab1.Page(kPageSanNew), "cmbSanNewRiskReocurrence",
                                           zor::vbComboDropdownList};
    zor::Label lblSanNewServicesProvided{SSTab1.Page(kPageSanNew), "lblSanNewServicesProvided", "Services Provided"};
    zor::TextBox txtSanNewServicesProvided{SSTab1.Page(kPageSanNew), "txtSanNewServicesProvided", true};
    zor::Label lblSanNewPriorIncidents{SSTab1.Page(kPageSanNew), "lblSanNewPriorIncidents", "Prior Incidents Noted"};
    zor::TextBox txtSanNewPriorIncidents{SSTab1.Page(kPageSanNew), "txtSanNewPriorIncidents", true};
    zor::Label lblSanNewPhysician{SSTab1.Page(kPageSanNew), "lblSanNewPhysician", "Examining Physician"};
    zor::TextBox txtSanNewPhysician{SSTab1.Page(kPageSanNew), "txtSanNewPhysician"};
    zor::Label lblSanNewExam{SSTab1.Page(kPageSanNew), "lblSanNewExam", "Date of Examination"};
    zor::DatePicker dtpSanNewExam{SSTab1.Page(kPageSanNew), "dtpSanNewExam"};
    zor::TextBox txtSanNewExam{SSTab1.Page(kPageSanNew), "txtSanNewExam"};
    zor::CheckBox chkSanNewPoliceContacted{SSTab1.Page(kPageSanNew), "chkSanNewPoliceContacted", "Police Contacted?"};
    zor::Label lblSanNewComplaintFiled{SSTab1.Page(kPageSanNew), "lblSanNewComplaintFiled", "Date Complaint Filed"};
    zor::DatePicker dtpSanNewComplaintFiled{SSTab1.Page(kPageSanNew), "dtpSanNewComplaintFiled"};
    zor::TextBox txtSanNewComplaintFiled{SSTab1.Page(kPageSanNew), "txtSanNewComplaintFiled"};
    zor::Label lblSanNewComplaintNbr{SSTab1.Page(kPageSanNew), "lblSanNewComplaintNbr", "Complaint Number"};
    zor::TextBox txtSanNewComplaintNbr{SSTab1.Page(kPageSanNew), "txtSanNewComplaintNbr"};
    zor::Label lblSanNewOfficerName{SSTab1.Page(kPageSanNew), "lblSanNewOfficerName", "Officer Name and Agency"};
    zor::TextBox txtSanNewOfficerName{SSTab1.Page(kPageSanNew), "txtSanNewOfficerName"};
    zor::Label lblSanNewReferrals{SSTab1.Page(kPageSanNew), "lblSanNewReferrals", "Referral(s)"};
    zor::TextBox txtSanNewReferrals{SSTab1.Page(kPageSanNew), "txtSanNewReferrals"};
    zor::Label lblSanNewComments{SSTab1.Page(kPageSanNew), "lblSanNewComments", "Other comments"};
    zor::TextBox txtSanNewComments{SSTab1.Page(kPageSanNew), "txtSanNewComments", true};

    // ---- page 7 "SAN (F/U)" ------------------------------------------------------------
    zor::Label lblSanFuReasonForReview{SSTab1.Page(kPageSanFollowUp), "lblSanFuReasonForReview", "Reason for Review"};
    zor::TextBox txtSanFuReasonForReview{SSTab1.Page(kPageSanFollowUp), "txtSanFuReasonForReview", true};
    zor::Label lblSanFuOutcome{SSTab1.Page(kPageSanFollowUp), "lblSanFuOutcome", "Outcome"};
    zor::ComboBox cmbSanFuOutcome{SSTab1.Page(kPageSanFollowUp), "cmbSanFuOutcome", zor::vbComboDropdownList};
    zor::Label lblSanFuOutcomeReasons{SSTab1.Page(kPageSanFollowUp), "lblSanFuOutcomeReasons", "Outcome Reasons"};
    zor::TextBox txtSanFuOutcomeReasons{SSTab1.Page(kPageSanFollowUp), "txtSanFuOutcomeReasons", true};
    zor::Label lblSanFuProblemsId{SSTab1.Page(kPageSanFollowUp), "lblSanFuProblemsId", "Problems Identified"};
    zor::TextBox txtSanFuProblemsId{SSTab1.Page(kPageSanFollowUp), "txtSanFuProblemsId", true};
    zor::Label lblSanFuStrengthsId{SSTab1.Page(kPageSanFollowUp), "lblSanFuStrengthsId", "Strengths Identified"};
    zor::TextBox txtSanFuStrengthsId{SSTab1.Page(kPageSanFollowUp), "txtSanFuStrengthsId", true};
    zor::Label lblSanFuRiskForReoccurrence{SSTab1.Page(kPageSanFollowUp), "lblSanFuRiskForReoccurrence",
                                           "Risk for Recurrence"};
    zor::ComboBox cmbSanFuRiskForReoccurrence{SSTab1.Page(kPageSanFollowUp), "cmbSanFuRiskForReoccurrence",
                                              zor::vbComboDropdownList};
    zor::Label lblSanFuSvcsProvided{SSTab1.Page(kPageSanFollowUp), "lblSanFuSvcsProvided", "Services Provided"};
    zor::TextBox txtSanFuSvcsProvided{SSTab1.Page(kPageSanFollowUp), "txtSanFuSvcsProvided", true};
    zor::Label lblSanFuTPChanges{SSTab1.Page(kPageSanFollowUp), "lblSanFuTPChanges", "Recommendations/ Comments"};
    zor::TextBox txtSanFuTPChanges{SSTab1.Page(kPageSanFollowUp), "txtSanFuTPChanges", true};

    // ---- page 8 "Wellness" -------------------------------------------------------------
    zor::OptionButton rbDispBH0{SSTab1.Page(kPageWellness), "rbDispBH", "Behavioral Health Wellness Activity", 0};
    zor::OptionButton rbDispBH1{SSTab1.Page(kPageWellness), "rbDispBH", "Polvan Wellness Activity", 1};
    zor::Label lblPolvanWell{SSTab1.Page(kPageWellness), "lblPolvanWell", "Polvan Wellness Activity"};
    zor::ListView lvPolvanWellNess{SSTab1.Page(kPageWellness), "lvPolvanWellNess"};
    zor::Label lblBhWell{SSTab1.Page(kPageWellness), "lblBhWell", "Behavioral Health Wellness Activity"};
    zor::ListView lvBHWellness{SSTab1.Page(kPageWellness), "lvBHWellness"};
    zor::TabControl SSTab2{SSTab1.Page(kPageWellness), "SSTab2", 3};
    // "Education"
    zor::Frame frEduHistory{SSTab2.Page(0), "frEduHistory", "Education"};
    zor::ListView lvEduHistory{frEduHistory, "lvEduHistory"};
    zor::Frame frEduDataEntry{SSTab2.Page(0), "frEduDataEntry", "Education Entry"};
    // ---- "Education": the list's buttons and the entry editor (frmVisitReg_education.cpp) ----
    zor::CommandButton cmdEducAdd{frEduHistory, "cmdEducAdd", "Add"};
    zor::CommandButton cmdEducEdit{frEduHistory, "cmdEducEdit", "Edit"};
    zor::CommandButton cmdEducDelete{frEduHistory, "cmdEducDelete", "Delete"};
    zor::Label lblEducationTopic{frEduDataEntry, "lblEducationTopic", "Education Topic"};
    zor::Label lblTopic{frEduDataEntry, "lblTopic"};
    zor::CommandButton cmdTopic{frEduDataEntry, "cmdTopic", "..."};
    zor::Label lblSession{frEduDataEntry, "lblSession", "Session"};
    zor::OptionButton rbType0{frEduDataEntry, "rbType", "&Individual", 0};
    zor::OptionButton rbType1{frEduDataEntry, "rbType", "&Group", 1};
    zor::Label lblEduTime{frEduDataEntry, "lblEduTime", "Time"};
    zor::TextBox txtEduTime{frEduDataEntry, "txtEduTime"};
    zor::Label lblLOU{frEduDataEntry, "lblLOU", "Level of Understanding"};
    zor::ComboBox cbCompLev{frEduDataEntry, "cbCompLev", zor::vbComboDropdown};
    zor::Label lblEduCptCode{frEduDataEntry, "lblEduCptCode", "CPT Code"};
    zor::Label lblCPTCode{frEduDataEntry, "lblCPTCode"};
    zor::CommandButton cmdCPTCode{frEduDataEntry, "cmdCPTCode", "..."};
    zor::Label lblGoalSet{frEduDataEntry, "lblGoalSet", "Goal"};
    zor::TextBox txtGoalSet{frEduDataEntry, "txtGoalSet"};
    zor::Label lblOutcome{frEduDataEntry, "lblOutcome", "Status"};
    zor::ComboBox cbOutcome{frEduDataEntry, "cbOutcome", zor::vbComboDropdownList};
    zor::Label lblEduComment{frEduDataEntry, "lblEduComment", "Comment"};
    zor::TextBox txtEduComment{frEduDataEntry, "txtEduComment"};
    zor::CommandButton cmdEduOK{frEduDataEntry, "cmdEduOK", "OK"};
    zor::CommandButton cmdEduCancel{frEduDataEntry, "cmdEduCancel", "Cancel"};
    // "Health Factors"
    zor::Frame frHlthFctrs{SSTab2.Page(1), "frHlthFctrs", "Health Factors"};
    zor::ListView lvHlthFctrs{frHlthFctrs, "lvHlthFctrs"};
    zor::Frame frDataEntry{SSTab2.Page(1), "frDataEntry", "Health Factor Entry"};
    zor::Label lblLevelSeverity{frDataEntry, "lblLevelSeverity", "Level/Severity"};
    zor::ComboBox cbLevSev{frDataEntry, "cbLevSev", zor::vbComboDropdownList};
    // -- health-factor list buttons and editor (frmVisitReg_healthfactors.cpp) --
    zor::CommandButton cmdHlthFctrAdd{frHlthFctrs, "cmdHlthFctrAdd", "Add"};
    zor::CommandButton cmdHlthFctrEdit{frHlthFctrs, "cmdHlthFctrEdit", "Edit"};
    zor::CommandButton cmdHlthFctrDelete{frHlthFctrs, "cmdHlthFctrDelete", "Delete"};
    zor::Label lblHealthFactor{frDataEntry, "lblHealthFactor", "Health Factor"};
    zor::Label lblHlthFctr{frDataEntry, "lblHlthFctr"};
    zor::CommandButton cmdHlthFctr{frDataEntry, "cmdHlthFctr", "..."};
    zor::Label lblQuantity{frDataEntry, "lblQuantity", "Quantity"};
    zor::TextBox txtQuantity{frDataEntry, "txtQuantity"};
    zor::Label lblHFComment{frDataEntry, "lblHFComment", "Comment"};
    zor::TextBox txtHFComment{frDataEntry, "txtHFComment"};
    zor::CommandButton cmdOk{frDataEntry, "cmdOk", "OK"};
    zor::CommandButton cmdCancel{frDataEntry, "cmdCancel", "Cancel"};
    // "Screening"
    zor::Frame frDVIPV{SSTab2.Page(2), "frDVIPV", "Screening"};
    zor::Label lblAlcResult{frDVIPV, "lblAlcResult", "Alcohol"};
    zor::ComboBox cbAlcResult{frDVIPV, "cbAlcResult", zor::vbComboDropdown};
    zor::Label lblAlcComment{frDVIPV, "lblAlcComment", "Comment"};
    zor::TextBox txtAlcComment{frDVIPV, "txtAlcComment", true};
    zor::Label lblDeprResult{frDVIPV, "lblDeprResult", "Depression"};
    zor::ComboBox cbDeprResult{frDVIPV, "cbDeprResult", zor::vbComboDropdown};
    zor::Label lblDeprComment{frDVIPV, "lblDeprComment", "Comment"};
    zor::TextBox txtDeprComment{frDVIPV, "txtDeprComment", true};
    zor::Label lblDvResult{frDVIPV, "lblDvResult", "IPV/DV"};
    zor::ComboBox cbDvResult{frDVIPV, "cbDvResult", zor::vbComboDropdown};
    zor::Label lblDvComment{frDVIPV, "lblDvComment", "Comment"};
    zor::TextBox txtDvComment{frDVIPV, "txtDvComment", true};
    zor::CommandButton cmdDVOK{frDVIPV, "cmdDVOK", "OK"};
    zor::CommandButton cmdDVCancel{frDVIPV, "cmdDVCancel", "Cancel"};

    // ---- page 9 "Intake" ---------------------------------------------------------------
    zor::Label lblIntake{SSTab1.Page(kPageIntake), "lblIntake", "Intake Document"};
    zor::TextBox txtIntake{SSTab1.Page(kPageIntake), "txtIntake", true};

    zor::CommandButton cmdSave{*this, "cmdSave", "&Save"};
    zor::CommandButton cmdClose{*this, "cmdClose", "&Close"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // ---- record sets, made at load and kept until the window unloads --------------
    std::shared_ptr<vantor::IMFile> oVisitFile, oStagingFile, oCPTFile, oPOVFile, oProviderFile,
        oHealthFactorFile, oIntakeFile, oEducationFile;

    std::string sVisitTypeCode;

    // ---- working values --------------------------------------------------------------
    std::string sDateOfEncounter, sArrivalTime, sProgramCode, sApptCode;
    std::string sLocationName, sLocationIEN, sClinicName, sClinicIEN, sCommunityName, sCommunityIEN;
    std::string sTypeOfContactName, sTypeOfContactIEN, sPrimaryProviderName, sPrimaryProviderIEN;
    std::string sPrimaryProviderEntryIEN;
    std::string sActivityText, sActivityIEN, sLocalSvcSiteName, sLocalSvcSiteIEN;
    std::string sPlacementDispName, sPlacementDispIEN, sASAComponentName, sASAComponentIEN;
    std::string sASATypeOfContactCode, sTypeOfComponentCode;
    std::string sActivityTimeValue, sNbrServedValue, sVisitFlagValue, sInterpreterCode;
    std::string sAxis3Text, sSOAPText, sCommentText, sRxNotesText, sAxis5Value, sChiefComplaintText;
    std::string sDaysInAftercareValue, sDaysInResTreatmentValue, sPlaceDispNameText;
    // SAN (New) and SAN (F/U) values by their aliases; the two dates internal.
    std::vector<std::pair<std::string, std::string>> aSanValues;
    std::string sSanExamDate, sSanComplaintDate;
    // Staging values (types I, R and A).
    std::string sActualPlacementName, sActualPlacementIEN, sRcmdPlacementName, sRcmdPlacementIEN;
    std::string sDiffReasonName, sDiffReasonIEN, sTobaccoUseName, sTobaccoUseIEN;
    std::string sAlcoholDrugArrests, sDaysHospitalized, sDaysUsedAlcohol, sDaysUsedDrugs;
    std::string aStages[7];
    std::string sIntakeText;

    // ---- entry lists: row records "entry^value^text^flag", from 1 -----------------
    std::vector<std::string> aPOVRows, aAxis4Rows, aCPTRows, aSecProviderRows, aDrugRows;
    int nPOVRows = 0, nAxis4Rows = 0, nCPTRows = 0, nSecProviderRows = 0, nDrugRows = 0;

    // ---- window state ------------------------------------------------------------------
    bool bLoading = false;
    bool bMedicationsLoaded = false;
    bool bWellnessBuilt = false;
    bool bHealthFactorsChanged = false;
    std::vector<bool> aTabStops;
    std::string sEducationSnapshot, sHealthFactorSnapshot;
    std::string sIPVDVResult, sIPVDVComment, sAlcResult, sAlcComment, sDeprResult, sDeprComment;
    // The window was closed during its load (the patient refused); it shows nothing.
    bool bClosedAtLoad = false;

    // ---- entry checks, pending editors, page navigation and the closing question ----
    // (frmVisitReg_checks.cpp, frmVisitReg_nav.cpp)
    // An editor is pending while its OK shows; true when one is: the user is
    // told and taken to the first pending editor. A wellness review's OK
    // buttons count only with `countReview` (the save).
    bool CheckPendingEdits(bool countReview);
    // The save's checks; each failure one message, its page shown and the
    // focus on its field. Writes the filing forms of the date and time
    // fields and releases the clinic of an inpatient visit.
    bool ValidateVisit();
    // The OK checks of the "CD STG" and "CD Data" editors.
    bool ValidateCDStaging();
    bool ValidateCDData();
    // Shows or hides the OK and Cancel of the two chemical-dependency editors.
    void ShowStagingEditorButtons(bool visible);
    void ShowCDDataEditorButtons(bool visible);
    // Enabled and white, or disabled on the button face with its text
    // emptied (a combo box keeps its text; a date picker only changes Enabled).
    void SetEntryEnabled(zor::Control &control, bool enabled);
    // Loads the "Rx Notes" lists, and builds the "Wellness" lists, once.
    void LoadVisitMedications();
    void BuildWellnessLists();
    // The editors' confirmed flags: set by their OK since the window opened;
    // the save files an editor's data only when its flag is set.
    bool bCDStagingConfirmed = false;
    bool bCDDataConfirmed = false;
    // "R" while another visit's wellness data is under review.
    std::string sReviewMode;
    // The last CheckPendingEdits found an editor pending.
    bool bEditorPending = false;
    // A page handler of SSTab1 or SSTab2 is running.
    bool bBusy = false;
    // Shift, Ctrl or Alt was held at the last key press.
    bool bModifierDown = false;
    // The tab control Ctrl+T turns: the one that last had the focus.
    zor::TabControl *oCurrentTab = &SSTab1;
    // Wires the page handlers, keys, focus moves and date pickers (constructor).
    void ConnectNavigation();
    void SSTab1_Click();
    void SSTab2_Click();
    void Form_QueryUnload(int &Cancel, int UnloadMode) override;
    void Form_KeyDown(int &KeyCode, int Shift) override;

    // ---- the load ----------------------------------------------------------------------
    void MapVisitFields(bool quiet = false);
    void ShowVisitRecord();
    void SetUpForVisitType();

    // Header (frmVisitReg_header.cpp).
    void LayOutHeader();
    void ShowHeaderValues();
    bool TakePatientFromRecord();
    // POV page (frmVisitReg_pov.cpp).
    void LayOutPOVPage();
    void SetPOVColumns();
    void LoadProblems(bool opened);
    void LoadAxis4Rows();
    // CC/SOAP, Rx Notes and Activity pages.
    void LayOutSOAPPage();
    void LayOutRxNotesPage();
    void LayOutActivityPage();
    void SetActivityColumns();
    void LoadProviders(bool opened);
    void LoadProcedures(bool opened);
    void ShowActivityValues();
    // CD STG and CD Data pages (frmVisitReg_staging.cpp, frmVisitReg_cddata.cpp).
    void LayOutStagingPage();
    void SetDrugColumns();
    bool OpenCDStagingRecord(const std::string &ien, const std::string &xref, int max, const std::string &start,
                             const std::string &finish, bool quiet);
    void MapCDStagingFields();
    void ReadStagingValues();
    void ShowStagingValues();
    void ShowStagingAverage();
    void EnableDifferenceReason(bool enabled);
    void LayOutCDDataPage();
    // SAN pages (frmVisitReg_san.cpp).
    void LayOutSanPages();
    void DeclareSanFields();
    void ReadSanValues();
    void ShowSanNewValues();
    void ShowSanFollowUpValues();
    std::string SanValue(const std::string &alias) const;
    // Wellness page (frmVisitReg_wellness.cpp, _education, _healthfactors, _screenings).
    void LayOutWellnessPage();
    void DefineWellnessFields(vantor::IMFile &file);
    void BuildHealthFactorColumns();
    void LoadHealthFactorRows(vantor::IMFile &file);
    void ReadScreeningValues(vantor::IMFile &file);
    void ShowScreenings(vantor::IMFile &file);
    void EnableScreenings(bool enabled);

    // ---- health factors and screenings (frmVisitReg_healthfactors.cpp,
    // frmVisitReg_screenings.cpp) ------------------------------------------------------
    // Wires the list buttons, the editor and the screening boxes (constructor).
    void WireHealthFactors();
    void WireScreenings();
    void EnableHealthFactorList(bool enabled);
    void EnableHealthFactorEditor(bool enabled);
    // Working fields emptied; the provider is the visit's primary provider.
    void ResetHealthFactorEntry();
    void ShowHealthFactorEntry();
    void ClearHealthFactorEntry();
    void HealthFactorToRow(zor::ListItem &row, const std::string &modified);
    void RowToHealthFactor(const zor::ListItem &row);
    void ShowHealthFactorRow(int row);
    bool CheckHealthFactorEntry();
    // The list again as `sHealthFactorSnapshot` holds it, with the columns
    // its rows need (the placeholder's one column, or the nine).
    void RestoreHealthFactorList();
    // Whether the list shows only its "No ..." placeholder row.
    bool HealthFactorPlaceholderShown();
    void ChooseHealthFactor();
    void AddHealthFactor();
    void EditHealthFactor();
    void DeleteHealthFactor();
    void HealthFactorOK();
    void HealthFactorCancel();
    // Files the removals, the changed stored rows, then the new rows; false
    // at the first failure with gsLastError. A filed row keeps its new entry
    // number and loses its mark, so a later try files only what is left.
    bool FileVisitHealthFactors();
    // The removals, changed stored rows and new rows the next filing has to file.
    int HealthFactorsToFile();
    // The rows of `list` not yet on the server (no entry number) or changed.
    static int RowsToFile(zor::ListView &list, int ienColumn, int modifiedColumn);
    void DefineHealthFactorFields(vantor::IMFile &file);
    bool OpenHealthFactorEntry(const std::string &entryIEN, bool quiet);
    void WriteHealthFactorEntry(vantor::IMFile &file);
    // The editor's working fields; sHfEntryIEN is empty for a new row.
    std::string sHfHealthFactor, sHfHealthFactorIEN, sHfLevSev, sHfQuantity, sHfComment, sHfProvider,
        sHfProviderIEN, sHfEntryIEN, sHfRowModified, sHfLevSevDef, sHfProviderDef;
    bool bHealthFactorEdit = false;
    // Stored entries removed from the list, filed at the save.
    std::vector<std::string> aDeletedHealthFactors;
    int nDeletedHealthFactors = 0;
    // Screenings: the boxes back to the saved values; the OK's check; the
    // pair's handlers. RestoreScreenings reads the field definitions of the
    // window's own visit record set.
    void RestoreScreenings();
    bool CheckScreenings();
    void ArmScreenings();
    void ScreeningOK();
    void ScreeningCancel();
    // Code is filling the screening boxes: their events arm nothing.
    bool bFillingScreenings = false;
    // Intake page (frmVisitReg_intake.cpp).
    void LayOutIntakePage();

    // ---- "Rx Notes" lists and the "Wellness" lists, views and review
    // (frmVisitReg_rxnotes.cpp, frmVisitReg_wellness.cpp) -------------------------------
    // The all-patient visit list keeps each visit's patient number here.
    static constexpr int kAllPatientIENColumn = 17;
    // The visit list the window was opened from: the chart's in chart mode,
    // the all-patient list's otherwise; null when that window is not open.
    zor::ListView *SourceVisitList() const;
    // Whether a row of that list is a visit of the current patient.
    bool IsPatientsVisitRow(const zor::ListItem &row) const;
    // lvBHMeds losing the focus: its selected note lines to the clipboard.
    void CopySelectedNotes();
    void rbDispBH_Click(int index);
    // Double-click or Enter in lvBHWellness: another visit's education,
    // health factors and screenings shown read-only until an OK ends it.
    void lvBHWellness_DblClick();
    void LoadVisitWellness(const std::string &visitIEN);
    // Ends a review (its OK has emptied sReviewMode): the three pages show
    // the visit being entered again.
    void EndWellnessReview();

    // ---- "Education" page of the Wellness tab (frmVisitReg_education.cpp) ----------
    // Columns of lvEduHistory by sub-item: the 13 shown ones and the hidden
    // Individual/Group choice ("I" or "G") of the row.
    enum EducationColumn { kEduColTime = 1, kEduColLOU = 2, kEduColIEN = 4, kEduColTopicIEN = 6, kEduColCPT = 7,
                           kEduColCPTIEN = 8, kEduColComment = 9, kEduColModified = 10, kEduColGoal = 11,
                           kEduColOutcome = 12, kEduColIndivGrp = 13 };
    // The entry in the editor.
    std::string sEduTopic, sEduTopicIEN = "0", sEduIndivGrp = "I", sEduTime, sEduLOUText, sEduLOU, sEduCPT,
        sEduCPTIEN, sEduGoal, sEduOutcome, sEduComment;
    // The IEN of the row in an editor ("" for a new one) and its "Modified"
    // flag; the health-factor editor uses the two the same way.
    std::string sEntryIEN, sRowModified;
    // Field definitions of the level-of-understanding and outcome sets.
    std::string sEduLOUDef, sEduOutcomeDef;
    // The editor works on an existing row (Edit), not a new one (Add).
    bool bEducationEdit = false;
    // IENs of stored entries taken off the list, from 1, in order of removal.
    std::vector<std::string> aDeletedEducation{std::string()};
    int nDeletedEducation = 0;
    // Wires the page's handlers and lays out the editor (constructor).
    void WireEducation();
    // Fills lvEduHistory from a "KELVO RECORD" record set holding one visit
    // and the wellness fields (DefineWellnessFields); a review of another
    // visit calls it with that visit's record set. Rebuilds the full columns
    // when the list showed the placeholder.
    void LoadEducationRows(vantor::IMFile &file);
    void BuildEducationColumns();
    // The list as text (rows by character 30, columns by "^") into
    // sEducationSnapshot; and the list rebuilt from a snapshot, with the
    // placeholder's single column or the full columns as the text needs.
    void TakeEducationSnapshot();
    void RestoreEducationList(const std::string &snapshot);
    // A review of another visit: its rows show in the enabled list, a row
    // opens read-only, only OK shows. Ending it restores sEducationSnapshot
    // and the page's browsing (or only-Add) state.
    void ShowEducationForReview();
    void EndEducationReview();
    // The list holds exactly one row whose first word is "No".
    bool EducationListIsPlaceholder() const;
    // The removals, changed stored rows and new rows the next filing has to file.
    int EducationToFile();
    void EnableEducationListForRows();
    void ClearEducationEntry();
    void ShowEducationEntry();
    void ResetEducationEditor();
    void ShowEducationRow(int row);
    void RowToEducation(int row);
    void EducationToRow(int row, const std::string &flag);
    void EnableEducationList(bool enabled);
    void EnableEducationEditor(bool enabled);
    bool ValidateEducationEntry();
    // Files the list: removals, changed stored entries, new entries; the
    // first failure stops with the reason in gsLastError. What was filed is
    // marked so that a second save files it no more.
    bool FileVisitEducation();
    bool OpenEducationEntry(const std::string &ien, bool quiet);
    void DefineEducationFields(vantor::IMFile &file);
    void WriteEducationValues(vantor::IMFile &file);
    void ReadEducationEntry(vantor::IMFile &file);
    void cmdEducAdd_Click();
    void cmdEducEdit_Click();
    void cmdEducDelete_Click();
    void cmdEduOK_Click();
    void cmdEduCancel_Click();
    void lvEduHistory_DblClick();
    void cmdTopic_Click();
    void cmdCPTCode_Click();
    void rbType_Click(int index);

    // ---- the save (frmVisitReg_save.cpp) ----------------------------------------------
    // The parts of a save, in the order it files them, and their names in
    // its messages.
    enum VisitPart {
        kPartVisit,
        kPartPrimaryProvider,
        kPartStaging,
        kPartNarratives,
        kPartPOVs,
        kPartProcedures,
        kPartSecondaryProviders,
        kPartHealthFactors,
        kPartIntake,
        kPartEducation,
        kPartLink,
        kPartCount
    };
    static constexpr const char *kVisitParts[kPartCount] = {
        "the visit record",        "the primary provider",  "the chemical-dependency staging",
        "the provider narratives", "the purposes of visit", "the procedures",
        "the secondary providers", "the health factors",    "the intake document",
        "the education entries",   "the Polvan link"};
    // Files the visit and everything entered with it; True when all of it was
    // filed and the window closed. A failed step keeps the window open, and
    // the next Save files only what is left.
    bool SaveVisit();
    // After a save that added a suicide problem: offers the suicide form.
    void PromptSuicideForm();
    // Adds a case-open entry for the visit (nothing calls it).
    void CreateCaseOpenRecord();
    // What earlier tries of this save filed: the visit's entry, the
    // intake document, the Polvan link; and whether a suicide problem was added.
    std::string sSavedVisitIEN;
    bool bIntakeFiled = false, bPolvanLinked = false, bSuicidePOVAdded = false;
    // The Polvan visit chosen in "Assign Polvan Visit", kept for a second try.
    std::string sPolvanIEN;
    bool bPolvanChosen = false;
    // The filing steps of SaveVisit; false at the first that failed (gsLastError).
    bool FileVisitSteps(bool adding, const std::string &encounterDate, const std::string &arrivalTime);
    bool ReopenVisitRecord();
    // The new rows of a procedure or provider list, each added through
    // `file` and marked filed; `role` the providers' "S". False at the first
    // that is not filed (gsLastError).
    bool FileNewRows(vantor::IMFile *file, const char *name,
                     std::initializer_list<std::pair<const char *, const char *>> fields,
                     std::vector<std::string> &rows, int count, zor::ListView &list, int aedColumn,
                     int part, const std::string &visitIEN, const std::string &role);
    // One entry of a list of the visit's entries filed through `file` as a
    // filing of `part`: a lost reply read back with `readBack` (the entry it
    // made in its argument), and kept for the next Save when it cannot be.
    // `done` goes on as after the server's answer, with the entry filed.
    bool FileListEntry(vantor::IMFile &file, int part, const std::string &sent,
                       const std::function<Landing(std::string &)> &readBack,
                       const std::function<void(const std::string &)> &done);
    // The removals of a list's stored rows, each entry removed on its own.
    bool FileRowRemovals(std::vector<std::string> &rows, int count, zor::ListView &list,
                         int aedColumn, const char *name, const char *alias, int part,
                         bool (*removed)(const std::string &));
    // What is left to file of each part of the save, in the save's order;
    // and which parts a try of this opening filed something of.
    std::vector<int> PendingFiling();
    std::vector<bool> aPartsFiled;
    // The primary provider the visit holds, filed by a try of this opening.
    std::string sFiledPrimaryProviderIEN;
    // The narratives of purposes of visit the server holds, found or filed
    // by a try of this opening.
    std::set<std::string> aNarrativesFiled;
    // Filings whose reply was lost and which could not be read back: the
    // next Save settles them before it files anything.
    UnsettledFilings unsettled_;
    // After a save that stopped part way: what of the visit is saved, what
    // is not, and what may be.
    SaveParts UnfinishedFiling();
    // The message of a save that stopped part way: why (gsLastError), and
    // the parts.
    void TellUnfinishedSave();
    // Marked by the screening and education editors' OK; the save files
    // their values only when marked.
    bool bScreeningsChanged = false, bEducationChanged = false;
    // ---- look-ups, entry lists and the CD editors (frmVisitReg_lookups.cpp,
    // frmVisitReg_lists.cpp, frmVisitReg_staging.cpp, frmVisitReg_cddata.cpp) ----
    // The site's "INTERACTIVE POLVAN LINK?" for the programme.
    std::string sInteractiveLink;
    void WireLookups();
    void ChoosePrimaryProviderLookup();
    void ChooseClinicLookup();
    void ChooseLocalSvcSiteLookup();
    void ChoosePlaceDispLookup();
    void ProgramChanged();
    void PoliceContacted();
    // As much of the text as the label shows: its width in letters "X".
    std::string FitToLabel(const zor::Label &label, const std::string &text) const;
    void WireLists();
    void AddProblems();
    void AddAxis4Codes();
    void AddProcedures();
    void AddSecondaryProvider();
    void AddDrugTypes();
    void EditProblem();
    // Removes the selected row and marks its record; `problems` keeps an
    // added row's record unmarked ("") so the save skips it.
    void DeleteListRow(zor::ListView &list, std::vector<std::string> &rows, int aedColumn, bool problems);
    // Numbers the rows a chooser added ("i") and stores their records.
    void NumberNewRows(zor::ListView &list, std::vector<std::string> &rows, int &count, int pointerColumn,
                       int narrativeColumn);
    void WireStaging();
    std::vector<zor::MaskEdBox *> StageBoxes();
    void MarkStagingPending();
    void CheckStageEntry(zor::MaskEdBox &box, bool &cancel);
    void ChoosePlacement(bool recommended);
    void ChooseDifferenceReason();
    void ChooseTobaccoUse();
    void OKCDStaging();
    void CancelCDStaging();
    // The "CD STG" page as it stood at the load or the last OK; Cancel
    // brings it back.
    void KeepStagingState();
    struct StagingState {
        bool kept = false, confirmed = false, reasonEnabled = false;
        std::string texts[4], stages[7], average, suggested, reasonLabel;
        std::string tobaccoName, tobaccoIEN, rcmdName, rcmdIEN, actualName, actualIEN, reasonName, reasonIEN;
        std::vector<std::string> drugRows;
        std::vector<std::vector<std::string>> drugItems;
        int drugCount = 0;
    } oStagingState;
    void WireCDData();
    void MarkCDDataPending();
    void ChooseASAComponent();
    void OKCDData();
    void CancelCDData();

    // The visit's own entry number ("" for a new visit).
    std::string VisitIEN() const;
    // A report-view list with these columns (widths in letters "X"; 0 hides
    // one), whole-row selection and no rows.
    void SetReportColumns(zor::ListView &list, std::initializer_list<std::pair<const char *, int>> columns);
    // Adds a loaded entry's record to `rows` and its row to `list`: the
    // record's index as the row text, then the sub-items.
    static void AddLoadedRow(zor::ListView &list, std::vector<std::string> &rows, const std::string &record,
                             std::initializer_list<std::string> subItems);
    // Whether the sub-file entry the set stands on points to this visit: a
    // walk from the visit's number to that number and "~" also meets the
    // entries of visits whose numbers begin with it (10 and 101).
    static bool OfThisVisit(vantor::IMFile &file, const std::string &visitIEN);
    // A value label: bordered, on the window's background.
    static void Bordered(zor::Label &label);
    // Selects the list's current row when it has rows.
    static void SelectCurrentRow(zor::ListView &list);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_Unload(int &Cancel) override;

private:
    void FillCodeCombos();
    void ReleaseRecordSets();
};

// Shows a fresh frmVisitReg modally (the patient window's VisitReg opener).
void ShowVisitReg();
// Sets the patient window's VisitReg opener.
void ConnectVisitReg();

} // namespace zorvane
