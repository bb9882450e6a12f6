// The behavioral-health patient information window: the designated
// providers, the patient flag with its narrative ("KELVO PATIENT DATA", one
// record per patient under the patient's own number) and the personal
// history factors ("KELVO PATIENT PERSONAL HX"). A save writes the chart's
// labels and personal history list.
#pragma once

#include "zorvane/common/unsettled.h"

#include "platform/controls/listview.h"
#include "platform/forms/controlarray.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantor {
class IMFile;
}

namespace zorvane {

class frmBHPatInfo : public zor::Form {
public:
    frmBHPatInfo();

    static constexpr const char *kPatientFile = "KELVO PATIENT DATA";
    static constexpr const char *kHistoryFile = "KELVO PATIENT PERSONAL HX";
    // Columns of lvPersonalHistory by sub-item.
    enum HistoryColumn { kColIndex = 1, kColEntry, kColAction, kColFactor };

    // Banner.
    zor::Label lblTitle{*this, "lblTitle", "Patient Information"};
    zor::Label lblFacility{*this, "lblFacility"};
    zor::Label lblName{*this, "lblName"};
    zor::Label lblSex{*this, "lblSex"};
    zor::Label lblDOB{*this, "lblDOB"};
    zor::Label lblAge{*this, "lblAge"};
    zor::Label lblSSN{*this, "lblSSN"};
    zor::Label lblChartNo{*this, "lblChartNo"};

    zor::ControlArray<zor::Label> lblChoosePrompt{"lblChoosePrompt"};
    zor::Label lblProviderMH{*this, "lblProviderMH"};
    zor::CommandButton cmdProviderMH{*this, "cmdProviderMH", "..."};
    zor::Label lblProviderSS{*this, "lblProviderSS"};
    zor::CommandButton cmdProviderSS{*this, "cmdProviderSS", "..."};
    zor::Label lblProviderCD{*this, "lblProviderCD"};
    zor::CommandButton cmdProviderCD{*this, "cmdProviderCD", "..."};
    zor::Label lblProviderOthr1{*this, "lblProviderOthr1"};
    zor::CommandButton cmdProviderOthr1{*this, "cmdProviderOthr1", "..."};
    zor::TextBox txtProviderOthr2{*this, "txtProviderOthr2"};
    zor::Label lblPrimaryProvider{*this, "lblPrimaryProvider"};
    zor::Label lblPatientFlag{*this, "lblPatientFlag", "Patient Flag"};
    zor::TextBox txtPatientFlag{*this, "txtPatientFlag"};
    zor::Label lblPatientFlagNarr{*this, "lblPatientFlagNarr", "Patient Flag Narrative"};
    zor::TextBox txtPatientFlagNarr{*this, "txtPatientFlagNarr"};

    zor::Frame frPersonalHistory{*this, "frPersonalHistory", "Personal History"};
    zor::ListView lvPersonalHistory{frPersonalHistory, "lvPersonalHistory"};
    zor::CommandButton cmdAddPatHist{frPersonalHistory, "cmdAddPatHist", "Add"};
    zor::CommandButton cmdDeletePatHist{frPersonalHistory, "cmdDeletePatHist", "Delete"};
    zor::CommandButton cmdSave{*this, "cmdSave", "&Save"};
    zor::CommandButton cmdClose{*this, "cmdClose", "&Close"};

    // ---- state --------------------------------------------------------------------
    std::shared_ptr<vantor::IMFile> moPatientFile;
    std::shared_ptr<vantor::IMFile> moHistoryFile;
    std::string msProviderFieldDef;
    std::string msProviderMH, msProviderMHIEN;
    std::string msProviderSS, msProviderSSIEN;
    std::string msProviderCD, msProviderCDIEN;
    std::string msProviderOthr1, msProviderOthr1IEN;
    std::string msProviderOthr2;
    std::string msPatientFlag, msPatientFlagNarr;
    // The pending history changes from 1: factor IEN ^ entry IEN ("+" until
    // filed) ^ "A" add or "D" delete; a change filed has no action left.
    std::vector<std::string> maHistoryChanges;
    int mnHistoryChanges = 0;
    // The factor's name of each change, for the chart while a deletion waits.
    std::vector<std::string> maHistoryNames;
    // The patient-data values last filed in this showing ("" none yet).
    std::string msFiledPatientData;

    void LoadPatientInfo();
    bool ValidatePatientInfo();
    // The checks, then the filing; true when everything was filed (the
    // window is then unloaded when `unloadAfter`).
    bool Save(bool unloadAfter);
    void AddHistory();
    void DeleteHistory();

protected:
    void Form_Load() override;
    void Form_Resize() override;
    void Form_QueryUnload(int &Cancel, int UnloadMode) override;
    void Form_Unload(int &Cancel) override;

private:
    void DefinePatientFile();
    static void DefineFields(vantor::IMFile &file);
    std::string PatientDataValues() const;
    // The steps of the save, each with what became of its filing; `lead`
    // receives the reason of a failure.
    Landing FilePatientData(std::string &lead);
    Landing FileHistoryAdds(std::string &lead);
    Landing FileHistoryAdd(int change, const std::optional<std::string> &last, std::string &lead);
    Landing FileHistoryDeletes(std::string &lead);
    // The entry that add `change` filed above entry `last`, not claimed by
    // another change.
    Landing NewHistoryEntry(const std::string &last, int change, std::string &found);
    void HistoryAdded(int change, const std::string &ien);
    // A filed entry whose deletion is still to file.
    bool IsPendingRemoval(int change);
    std::string HistoryPart(int change) const;
    std::string RemovalPart(int change) const;
    // The message of a save that did not finish: `lead`, then every part
    // of the window's changes by what became of it.
    void TellUnfinished(const std::string &lead);
    // The chart's labels and list from what has been filed.
    void WriteChart(bool complete);
    std::string &Change(int index);

    // Filings whose reply was lost and which could not be looked for yet;
    // the window keeps its entries (controls locked) until they are settled.
    UnsettledFilings unsettled_;
};

// Sets the chart's opener of the window.
void ConnectBHPatInfo();

} // namespace zorvane
