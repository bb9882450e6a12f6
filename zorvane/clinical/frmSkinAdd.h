// The skin-test window: records a skin test of the current patient (test,
// date given, result, reading, date read, category, provider and location)
// through the visit record, or changes the result, reading and date read of
// one on file. The twin of the immunization window: the chart's loaders
// fill its lists, loading it hidden; its set-up waits for the first
// activation.
#pragma once

#include "platform/controls/datepicker.h"
#include "platform/controls/listview.h"
#include "platform/forms/controlarray.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"
#include "zorvane/clinical/immvisit.h"

#include <cstdint>
#include <string>

namespace zorvane {

class frmSkinAdd : public zor::Form {
public:
    frmSkinAdd();

    zor::Label lblName{*this, "lblName"};
    zor::Label lblSSN{*this, "lblSSN"};
    zor::Label lblChartNo{*this, "lblChartNo"};
    zor::Label lblDOB{*this, "lblDOB"};
    zor::Label lblSex{*this, "lblSex"};
    zor::Label lblAge{*this, "lblAge"};
    zor::Label lblTitle{*this, "lblTitle"};

    zor::Frame frSkinTest{*this, "frSkinTest", "Skin Test"};
    zor::Label lblSkinAddType{frSkinTest, "lblSkinAddType"};
    zor::CommandButton cmdSkinAddType{frSkinTest, "cmdSkinAddType", "..."};
    zor::Frame frDateGiven{*this, "frDateGiven", " Date Given"};
    zor::DatePicker dtpSkinAddDateGiven{frDateGiven, "dtpSkinAddDateGiven"};
    zor::Frame frDateRead{*this, "frDateRead", "Skin Test Date Read"};
    zor::DatePicker dtpSkinAddDateRead{frDateRead, "dtpSkinAddDateRead"};
    zor::Frame frResults{*this, "frResults", "Results"};
    zor::ComboBox cbSkinAddResults{frResults, "cbSkinAddResults", zor::vbComboDropdownList};
    zor::Frame frReading{*this, "frReading", "Reading"};
    zor::TextBox txtSkinAddReading{frReading, "txtSkinAddReading"};
    zor::Frame frCategory{*this, "frCategory", "Category"};
    zor::ControlArray<zor::OptionButton> rbMechanism{"rbMechanism"};
    zor::Frame frProvider{*this, "frProvider", "Skin Test Provider "};
    zor::Label lblSkinAddProv{frProvider, "lblSkinAddProv"};
    zor::CommandButton cmdSkinAddProv{frProvider, "cmdSkinAddProv", "..."};
    zor::Frame frLocation{*this, "frLocation", "Location"};
    zor::Label lblSkinAddLocation{frLocation, "lblSkinAddLocation"};
    zor::CommandButton cmdSkinAddLocation{frLocation, "cmdSkinAddLocation", "..."};
    zor::Frame frHistory{*this, "frHistory", "Vaccine / Skin Test History"};
    zor::ListView lvSkinAddHistory{frHistory, "lvSkinAddHistory"};
    zor::CommandButton cmdSkinAddHistRefresh{frHistory, "cmdSkinAddHistRefresh",
                                             "&History Refresh"};
    zor::Frame frForecast{*this, "frForecast", "Immunization Forcast"};
    zor::ListView lvSkinAddForecast{frForecast, "lvSkinAddForecast"};
    zor::CommandButton cmdSkinAddForRefresh{frForecast, "cmdSkinAddForRefresh",
                                            "&Forecast Refresh"};
    zor::Label lblSkinAddTip{*this, "lblSkinAddTip"};
    zor::CommandButton cmdSkinAddSave{*this, "cmdSkinAddSave", "&Save"};
    zor::CommandButton cmdSkinAddExit{*this, "cmdSkinAddExit", "&Close"};
    zor::CommandButton cmdSkinAddClear{*this, "cmdSkinAddClear", "Clear"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // The window's state.
    std::string sSkinTest;
    std::string sSkinTestIEN;
    int16_t nCategory = 0;
    int32_t nPickedRow = 0;
    // A history row chosen is told by its visit-file entry (VFIEN); the
    // picked row follows it through a refresh.
    EntryChoice historyChosen_{lvSkinAddHistory, EntryInColumn(8), PickedRowFollows(nPickedRow)};
    std::string sReadDate;
    std::string sResultCode;
    bool bFirstActivate = false;
    // The V SKIN TEST entry of the history row last loaded: an edit writes
    // to it alone.
    std::string sLoadedVFIEN;

    // The skin-test choice once the chooser has given its values.
    void SkinTestChosen(const std::string &name, const std::string &ien);
    void InitSkinForm();
    void LoadSkinHistoryItem();
    bool UpdateSkinTest();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;

private:
    // The window's filings whose outcome is unknown: skin tests and their
    // changes.
    ImmFilings filings_;
    ImmVisitFiling filing_{"the skin test", filings_};
    void Save();
    void Clear();
    void FillResults();
};

// The window the chart and its loaders use: the one kept for the run, made
// afresh once the last one has been closed.
frmSkinAdd &SkinAddWindow();
void ShowSkinAdd();
// Sets the chart's hooks for the window and its lists.
void ConnectSkinAdd();

} // namespace zorvane
