// The case status window: opens, reviews and closes a behavioral-health
// case of the current patient (one entry of "KELVO CASE DATES"), then
// brings the chart's case list up to date.
#pragma once

#include "platform/controls/datepicker.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "zorvane/common/unsettled.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantor {
class IMFile;
}

namespace zorvane {

class frmCase : public zor::Form {
public:
    frmCase();

    static constexpr const char *kCaseFile = "KELVO CASE DATES";

    // Banner.
    zor::Label lblTitle{*this, "lblTitle", "Case Status"};
    zor::Label lblFacility{*this, "lblFacility"};
    zor::Label lblName{*this, "lblName"};
    zor::Label lblSex{*this, "lblSex"};
    zor::Label lblDOB{*this, "lblDOB"};
    zor::Label lblAge{*this, "lblAge"};
    zor::Label lblSSN{*this, "lblSSN"};
    zor::Label lblChartNo{*this, "lblChartNo"};

    zor::Label lblOpenDate{*this, "lblOpenDate", "Case Open Date"};
    zor::DatePicker dtpOpenDate{*this, "dtpOpenDate"};
    zor::TextBox txtOpenDate{*this, "txtOpenDate"};
    zor::Label lblProgram{*this, "lblProgram", "Program"};
    zor::ComboBox cmbProgram{*this, "cmbProgram", zor::vbComboDropdownList};
    zor::Label lblCaseAdmitDate{*this, "lblCaseAdmitDate", "Case Admit Date"};
    zor::DatePicker dtpCaseAdmitDate{*this, "dtpCaseAdmitDate"};
    zor::TextBox txtCaseAdmitDate{*this, "txtCaseAdmitDate"};
    zor::Label lblNextReviewDate{*this, "lblNextReviewDate", "Next Review Date"};
    zor::DatePicker dtpNextReviewDate{*this, "dtpNextReviewDate"};
    zor::TextBox txtNextReviewDate{*this, "txtNextReviewDate"};
    zor::Label lblCaseClosedDate{*this, "lblCaseClosedDate", "Date Case Closed"};
    zor::DatePicker dtpCaseClosedDate{*this, "dtpCaseClosedDate"};
    zor::TextBox txtCaseClosedDate{*this, "txtCaseClosedDate"};
    zor::Label lblProvider{*this, "lblProvider", "Primary Provider"};
    zor::Label lblPrimaryProvider{*this, "lblPrimaryProvider"};
    zor::CommandButton cmdPrimaryProvider{*this, "cmdPrimaryProvider", "..."};
    zor::Label lblDispositn{*this, "lblDispositn", "Disposition"};
    zor::Label lblDisposition{*this, "lblDisposition"};
    zor::CommandButton cmdDisposition{*this, "cmdDisposition", "..."};
    zor::Label lblProblem{*this, "lblProblem", "Primary Problem (Axis I/II)"};
    zor::Label lblPrimaryProblem{*this, "lblPrimaryProblem"};
    zor::CommandButton cmdPrimaryProblem{*this, "cmdPrimaryProblem", "..."};
    zor::Label lblComment{*this, "lblComment", "Comment"};
    zor::TextBox txtComment{*this, "txtComment", true};
    zor::CommandButton cmdSave{*this, "cmdSave", "&Save"};
    zor::CommandButton cmdClose{*this, "cmdClose", "Close"};

    // Public members: the case's program code, primary problem and primary
    // provider. The provider stays from one showing to the next; an add
    // still starts from the signed-on user.
    std::string sProgram;
    std::string sCfrmPOV, sCfrmPOV_IEN;
    std::string sCfrmPrimaryProv, sCfrmPrimaryProv_IEN;

    // ---- state --------------------------------------------------------------------
    std::shared_ptr<vantor::IMFile> moCaseFile;
    std::string sOpenDate, sAdmitDate, sNextReviewDate, sClosedDate;
    std::string sDisposition, sDispositionIEN;
    std::string sComment;
    std::string sProviderFieldDef, sProgramFieldDef;
    int nProblemLabelWidth = 0;
    std::vector<bool> aTabStops;

    // The checks; the dates they take are left as internal dates.
    bool ValidateCase();
    // The checks, then the filing; true when the case was filed (the window
    // is then unloaded when `unloadAfter`).
    bool Save(bool unloadAfter);
    void SetDispositionEnabled(bool enabled);

protected:
    void Form_Load() override;
    void Form_Resize() override;
    void Form_QueryUnload(int &Cancel, int UnloadMode) override;
    void Form_Unload(int &Cancel) override;

private:
    void LoadCaseFields();
    void ShowCaseFields();
    void ChooseDisposition();
    void PlaceProblemButton();
    void UpdateChartRow(const std::string &ien);

    // Filings whose reply was lost and which could not be read back yet,
    // and the entry one was found to be when a later Save settled it.
    UnsettledFilings unsettled_;
    std::optional<std::string> foundCase_;
    bool CaseFiled(const std::string &ien, bool unloadAfter);
};

// Sets the chart's opener of the window.
void ConnectCase();

} // namespace zorvane
