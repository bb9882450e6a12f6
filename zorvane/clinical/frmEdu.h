// The education window: records a patient education entry (add mode) or
// changes one chosen from the patient's education history (edit mode), and
// files it with "ZOR UPDATE POLVAN FILE" and direct writes.
#pragma once

#include "platform/controls/datepicker.h"
#include "platform/controls/listview.h"
#include "platform/forms/controlarray.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"
#include "zorvane/clinical/educationfiling.h"
#include "zorvane/common/entrychoice.h"

#include <optional>
#include <string>

namespace zorvane {

class frmEdu : public zor::Form {
public:
    frmEdu();
    ~frmEdu() override;

    zor::Label lblTitle{*this, "lblTitle"};
    zor::Label lblName{*this, "lblName"};
    zor::Label lblSex{*this, "lblSex"};
    zor::Label lblDOB{*this, "lblDOB"};
    zor::Label lblAge{*this, "lblAge"};
    zor::Label lblSSN{*this, "lblSSN"};
    zor::Label lblChartNo{*this, "lblChartNo"};
    zor::Label lblFacility{*this, "lblFacility"};
    zor::Frame frProvider{*this, "frProvider", "Provider "};
    zor::Label lblProvider{frProvider, "lblProvider"};
    zor::CommandButton cmdProvider{frProvider, "cmdProvider", "..."};
    zor::Frame frDate{*this, "frDate", " Date Given"};
    zor::DatePicker dtpDate{frDate, "dtpDate"};
    zor::Frame frCategory{*this, "frCategory", "Category"};
    zor::ControlArray<zor::OptionButton> rbCategory{"rbCategory"};
    zor::Frame frLocation{*this, "frLocation", "Location"};
    zor::Label lblLocation{frLocation, "lblLocation"};
    zor::CommandButton cmdLocation{frLocation, "cmdLocation", "..."};
    zor::Frame frType{*this, "frType", "Type of Education"};
    zor::ControlArray<zor::OptionButton> rbType{"rbType"};
    zor::Frame Frame1{*this, "Frame1", "Enter a Topic OR a Diagnosis Code and a Category"};
    zor::Frame frTopic{Frame1, "frTopic", "Topic"};
    zor::Label lblTopic{frTopic, "lblTopic"};
    zor::CommandButton cmdTopic{frTopic, "cmdTopic", "..."};
    zor::Frame Frame3{Frame1, "Frame3", "Diagnosis Code"};
    zor::Label lblDiagnosis{Frame3, "lblDiagnosis"};
    zor::CommandButton cmdICD9Code{Frame3, "cmdICD9Code", "..."};
    zor::Frame frTopicCategory{Frame1, "frTopicCategory", "Category"};
    zor::Label lblTopicCategory{frTopicCategory, "lblTopicCategory"};
    zor::CommandButton cmdTopicCategory{frTopicCategory, "cmdTopicCategory", "..."};
    zor::Label lblLOU{*this, "lblLOU"};
    zor::ComboBox cbCompLev{*this, "cbCompLev", zor::vbComboDropdownList};
    zor::Label lblTime{*this, "lblTime"};
    zor::TextBox txtLength{*this, "txtLength"};
    zor::Frame frCPTCode{*this, "frCPTCode", "CPT Code"};
    zor::Label lblCPTCode{frCPTCode, "lblCPTCode"};
    zor::CommandButton cmdCPTCode{frCPTCode, "cmdCPTCode", "..."};
    zor::Frame Frame2{*this, "Frame2", "Comment"};
    zor::TextBox txtComment{Frame2, "txtComment"};
    zor::Frame frEduHistory{*this, "frEduHistory", "Education History"};
    zor::ListView lvEduHistory{frEduHistory, "lvEduHistory"};
    zor::Label lblEduTip{*this, "lblEduTip"};
    zor::CommandButton cmdSave{*this, "cmdSave", "&Save"};
    zor::CommandButton cmdClose{*this, "cmdClose", "Close"};
    zor::CommandButton cmdClear{*this, "cmdClear", "&Clear"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // The entry, the entry record set and the storage operations.
    EducationStore store{lblEduTip, bEditMode};
    EducationEntry &entry() { return store.entry; }
    // The current row of the history list (from 1).
    int nHistoryRow = 0;
    // A history row chosen is told by its entry number (sub-item 8); the
    // row to load follows it when the history is read again.
    EntryChoice historyChosen_{lvEduHistory, EntryInColumn(8), [this](zor::ListItem *row, bool) {
                                   nHistoryRow = row ? row->Index() : 0;
                               }};
    bool bFirstActivate = true;

    // The handlers the controls run.
    void ChooseTopic();
    void ChooseDiagnosis();
    void ChooseTopicCategory();
    void ChooseCPT();
    void ChooseLocation();
    void ChooseProvider();
    void History_DblClick();
    void Save();
    void ClearEducationEntry();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_Unload(int &cancel) override;

private:
    void SetEducationDefaults();
    void ShowEducationEntry();
    void FillLevelList();
    void LockVisitFields();
    void LoadHistoryEntry();
    void ReadHistoryRow();
    bool ValidateEducation();
    void UpdateSaveButton();
    std::string PickerDate() const;
    void ShowDateInPicker(const std::string &date);
    void PlaceFootControls(bool history);

    bool bEditMode = false;
    // Save stays off: edit mode opened without a chart selection.
    bool bSaveLocked = false;
    // The loaded entry may be saved (a real row in edit mode).
    bool bEntryLoaded = false;

    // What a save that did not finish filed of the entry, so that Save
    // again files only the rest: the filing request as sent, and the entry
    // it made or changed once known.
    struct SaveProgress {
        std::string request;
        std::string entryIEN;
    };
    std::optional<SaveProgress> progress_;
    // Filings whose reply was lost and which could not be read back yet.
    UnsettledFilings unsettled_;
    // The topic this window added for the entry being saved.
    std::string addedTopic_;
};

// Shows the window modally, as the chart's education buttons do.
void ShowEdu();

} // namespace zorvane
