// The referral form: adds a referral of the current patient or modifies
// the current referral (gnReferralMode 2 or 3), with its requesting
// provider and facility, categories, type and referred-to party, payor,
// patient type and its data, dates, purpose, notes, documents and findings.
#pragma once

#include "platform/controls/commondialog.h"
#include "platform/controls/listview.h"
#include "platform/forms/controlarray.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"
#include "zorvane/common/unsettled.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vantor {
class IMFile;
}

namespace zorvane {

// The word-processing text of a record, lines joined by CR LF.
std::string RecordText(vantor::IMFile &file, const std::string &field, const std::string &ien);

class frmSivra : public zor::Form {
public:
    frmSivra();
    ~frmSivra() override;

    zor::Label lblTitle{*this, "lblTitle"};
    zor::Label lblFacility{*this, "lblFacility"};
    zor::Label lblName{*this, "lblName"};
    zor::Label lblSex{*this, "lblSex"};
    zor::Label lblDOB{*this, "lblDOB"};
    zor::Label lblAge{*this, "lblAge"};
    zor::Label lblSSN{*this, "lblSSN"};
    zor::Label lblChartNo{*this, "lblChartNo"};

    zor::Label Label2{*this, "Label2", "&1. Requesting Provider"};
    zor::Label lblProvider{*this, "lblProvider"};
    zor::CommandButton cmdProvider{*this, "cmdProvider", "..."};
    zor::Label Label4{*this, "Label4", "&2. Requesting Facility"};
    zor::Label lblReqFacility{*this, "lblReqFacility"};
    zor::CommandButton cmdFacility{*this, "cmdFacility", "..."};
    zor::Label Label8{*this, "Label8", "&3. ICD Diagnostic Category"};
    zor::Label lblICDCategory{*this, "lblICDCategory"};
    zor::CommandButton cmdICD{*this, "cmdICD", "..."};
    zor::Label Label10{*this, "Label10", "&4. CPT Procedure Category"};
    zor::Label lblCPTCategory{*this, "lblCPTCategory"};
    zor::CommandButton cmdCPT{*this, "cmdCPT", "..."};

    zor::Frame frAddRefFrame{*this, "frAddRefFrame", "&5. Referral Type "};
    zor::ControlArray<zor::OptionButton> rbRefType{"rbRefType"};
    zor::Label lblRefTo{*this, "lblRefTo", "&6. Outside Vendor Referred To"};
    zor::Label lblReferredTo{*this, "lblReferredTo"};
    zor::CommandButton cmdVendor{*this, "cmdVendor", "..."};
    zor::Label lblRefToProv{*this, "lblRefToProv", "    Referred To Provider"};
    zor::Label lblReferredToProv{*this, "lblReferredToProv"};
    zor::CommandButton cmdRefToProvider{*this, "cmdRefToProvider", "..."};
    zor::Label Label3{*this, "Label3", "&7. Payor"};
    zor::ComboBox cbPayor{*this, "cbPayor", zor::vbComboDropdownList};

    zor::Frame frAddRefFrame3{*this, "frAddRefFrame3", " Patient Type "};
    zor::ControlArray<zor::OptionButton> rbPatType{"rbPatType"};
    zor::CommandButton cmdPatType{frAddRefFrame3, "cmdPatType", "Out Patient Data &Entry"};
    zor::Label lblVisit1{frAddRefFrame3, "lblVisit1", "OutPat # Of Visits"};
    zor::Label lblVisit2{frAddRefFrame3, "lblVisit2", "99/99/99"};
    zor::Label lblBegin1{frAddRefFrame3, "lblBegin1", "Est Begin Date"};
    zor::Label lblBegin2{frAddRefFrame3, "lblBegin2", "99/99/99"};
    zor::Label lblEnd1{frAddRefFrame3, "lblEnd1", "Est End Date"};
    zor::Label lblEnd2{frAddRefFrame3, "lblEnd2", "99/99/99"};

    zor::Label Label1{*this, "Label1", "&Initiated Date"};
    zor::TextBox txtInitDate{*this, "txtInitDate"};
    zor::CommandButton cmdDate{*this, "cmdDate", "..."};
    zor::Label Label7{*this, "Label7", "Pri&ority"};
    zor::TextBox txtPriority{*this, "txtPriority"};
    zor::Label Label5{*this, "Label5", "Purpose Of Re&ferral"};
    zor::TextBox txtPurpose{*this, "txtPurpose", true};
    zor::Label Label12{*this, "Label12", "Notes to Sc&heduler"};
    zor::TextBox txtNotes{*this, "txtNotes", true};
    zor::Label Label13{*this, "Label13", "Days to Schedule       &from Today"};
    zor::TextBox txtWithinDays{*this, "txtWithinDays"};

    zor::CommandButton cmdDx{*this, "cmdDx", "&Dxs..."};
    zor::CommandButton cmdPx{*this, "cmdPx", "&Pxs..."};
    zor::CommandButton cmdDRG{*this, "cmdDRG", "D&RG..."};
    zor::CommandButton cmdInclude{*this, "cmdInclude", "Include &Documents"};
    zor::CheckBox ckAdditionalInfo{*this, "ckAdditionalInfo", "&Additional Medical Info"};

    zor::Frame frMedHXFindings{*this, "frMedHXFindings", "Pertinent &Med HX  && Findings:"};
    zor::ListView lvMedHXFindings{frMedHXFindings, "lvMedHXFindings"};
    zor::TextBox txtFindings{frMedHXFindings, "txtFindings", true};
    zor::CommandButton cmdAddFindings{frMedHXFindings, "cmdAddFindings", "Add"};
    zor::CommandButton cmdEditFindings{frMedHXFindings, "cmdEditFindings", "Edit"};
    zor::CommandButton cmdDeleteFindings{frMedHXFindings, "cmdDeleteFindings", "Delete"};
    zor::CommandButton cmdOkFindings{frMedHXFindings, "cmdOkFindings", "OK"};
    zor::CommandButton cmdCancelFindings{frMedHXFindings, "cmdCancelFindings", "Cancel"};

    zor::CommandButton cmdTemplate{*this, "cmdTemplate", "Use Referral &Template"};
    zor::CommandButton cmdFaceSheet{*this, "cmdFaceSheet", "&Face Sheet"};
    zor::CommandButton cmdReferralLetter{*this, "cmdReferralLetter", "Referral &Letter"};
    zor::CommandButton cmdHealthSummary{*this, "cmdHealthSummary", "H&ealth Summary"};
    zor::CommandButton cmdSave{*this, "cmdSave", "&Save"};
    zor::CommandButton cmdExit{*this, "cmdExit", "&Close"};
    zor::CommonDialog cdlPrint{*this, "cdlPrint"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // ---- the window's interface ----
    bool bDcmtsRequested = false;
    std::string sMiscDocs; // lines joined by CR LF

    // ---- the window's own state, read by the save and the dialogs ----
    zor::Control *nLastFocusHwnd = nullptr;
    bool bChanged = false;
    bool bIgnoreInfoClick = false;
    std::shared_ptr<vantor::IMFile> oReferralFile, oDiagnosisFile, oProcedureFile, oCommentFile;
    std::string sCommentEntry;
    std::string sAsufacIndex, sTribeCode, sInsuranceFlags;
    std::vector<std::string> aStoredServiceCategories{std::string()};
    std::vector<std::string> aDeletedCommentIENs{std::string()};
    // The texts of the removed lines, beside their entry numbers, to name
    // them when a save cannot remove them.
    std::vector<std::string> aDeletedCommentTexts{std::string()};
    bool bEditingFinding = false;

    // What the saves of this opening filed, so that Save again after a
    // save that stopped part-way files only what is missing.
    struct SaveProgress {
        // The referral's entry once the referral stands on the server.
        std::string referralIEN;
        // Diagnoses and procedures filed: "code entry^narrative" and the
        // entry made.
        std::vector<std::pair<std::string, std::string>> diagnoses, procedures;
        // Findings lines written and removed by earlier saves.
        std::vector<std::string> savedLines;
    } saveProgress;
    // The filings whose reply was lost and which could not be looked for
    // then, looked for before anything is filed again; the form keeps its
    // entries (controls locked) until they are settled.
    UnsettledFilings unsettled;

    void LoadReferralForm();
    void SetAddDefaults();
    void ShowCurrentReferral();
    void LoadAdditionalInfoFlag();
    // A field of the stored referral; "" in add mode.
    std::string StoredValue(const std::string &field) const;
    void ShowReferredToProvider(bool visible);
    // The referred-to caption and party of the chosen type.
    void ShowReferredTo();
    // The outpatient or inpatient summary labels from the current referral.
    void ShowPatientTypeData();
    void ChooseVendor();
    void ChooseICDCategory(std::string &value, std::string &ien);
    void ChooseCPTCategory(std::string &value, std::string &ien);
    // Gives the focus back to the field last in it (or to `fallback`).
    void ReturnFocus(zor::Control *fallback);
    // True (message, focus on OK) while a findings line is being entered.
    bool IsFindingEntryOpen();
    void SetFindingsPanelState(bool entry);
    void RequestFaceSheet();
    void PrintLetterWithDialog();
    // Whether the whole referral stands on the server (no save opener:
    // nothing is filed).
    bool RunSave();

protected:
    void Form_Load() override;
    void Form_Resize() override;
    void Form_QueryUnload(int &cancel, int unloadMode) override;
    void Form_Unload(int &cancel) override;

private:
    void ChooseRefType(int index);
    void ChoosePatType(int index);
    void PatType_Click();
    void Date_Click();
    void DxOrPx(int16_t mode, zor::Control &button);
    void Include_Click();
    void AdditionalInfo_Click();
    void Vendor_Click();
    void RefToProvider_Click();
    void DRG_Click();
    void CPT_Click();
    void FaceSheet_Click();
    void ReferralLetter_Click();
    void Remember(zor::Control &field);
    void AddFinding();
    void EditFinding();
    void OkFinding();
    void DeleteFinding();
    bool loadFailed_ = false;
};

} // namespace zorvane
