// The immunization window: records an immunization of the current patient
// (vaccine, lot, series, date given, reaction, category, provider and
// location) through the visit record, or changes the reaction of one on
// file. The chart's immunization loaders fill its lists, loading it hidden
// when it is not loaded; its set-up waits for the first activation.
#pragma once

#include "platform/controls/datepicker.h"
#include "platform/controls/listview.h"
#include "platform/forms/controlarray.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "zorvane/clinical/immvisit.h"
#include "zorvane/common/filing.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zorvane {

class frmImmAdd : public zor::Form {
public:
    frmImmAdd();

    zor::Label lblName{*this, "lblName"};
    zor::Label lblSSN{*this, "lblSSN"};
    zor::Label lblChartNo{*this, "lblChartNo"};
    zor::Label lblDOB{*this, "lblDOB"};
    zor::Label lblSex{*this, "lblSex"};
    zor::Label lblAge{*this, "lblAge"};
    zor::Label lblTitle{*this, "lblTitle"};

    zor::Frame frVaccine{*this, "frVaccine", "Vaccine"};
    zor::Label lblImmAddVac{frVaccine, "lblImmAddVac"};
    zor::CommandButton cmdImmAddVac{frVaccine, "cmdImmAddVac", "..."};
    zor::Frame frLot{*this, "frLot", " Lot # "};
    zor::TextBox txtImmAddVacLot{frLot, "txtImmAddVacLot"};
    zor::CommandButton cmdImmAddLot{frLot, "cmdImmAddLot", "..."};
    zor::Frame frContra{*this, "frContra", "Contraindication"};
    zor::Label lblReason{frContra, "lblReason", "Reason"};
    zor::ComboBox cbImmAddReason{frContra, "cbImmAddReason"};
    zor::Label lblDateNoted{frContra, "lblDateNoted", "Date Noted"};
    zor::DatePicker dtpImmAddDateNoted{frContra, "dtpImmAddDateNoted"};
    zor::Frame frDateGiven{*this, "frDateGiven", " Date Given"};
    zor::DatePicker dtpImmAddDateGiven{frDateGiven, "dtpImmAddDateGiven"};
    zor::Frame frReaction{*this, "frReaction", "Reaction"};
    zor::ComboBox cbImmAddReaction{frReaction, "cbImmAddReaction", zor::vbComboDropdownList};
    zor::Frame frProvider{*this, "frProvider", "Immunization Provider "};
    zor::Label lblImmAddProv{frProvider, "lblImmAddProv"};
    zor::CommandButton cmdImmAddProv{frProvider, "cmdImmAddProv", "..."};
    zor::Frame frCategory{*this, "frCategory", "Category"};
    zor::ControlArray<zor::OptionButton> rbMechanism{"rbMechanism"};
    zor::Frame frSeries{*this, "frSeries", "Dose/Series"};
    zor::ComboBox cbImmAddSeries{frSeries, "cbImmAddSeries", zor::vbComboDropdownList};
    zor::Frame frLocation{*this, "frLocation", "Location"};
    zor::Label lblImmAddLocation{frLocation, "lblImmAddLocation"};
    zor::CommandButton cmdImmAddLocation{frLocation, "cmdImmAddLocation", "..."};
    zor::Frame frHistory{*this, "frHistory", "Vaccine History"};
    zor::ListView lvImmAddHistory{frHistory, "lvImmAddHistory"};
    zor::CommandButton cmdImmAddHistRefresh{frHistory, "cmdImmAddHistRefresh", "&History Refresh"};
    zor::Frame frForecast{*this, "frForecast", "Immunization Forcast"};
    zor::ListView lvImmAddForecast{frForecast, "lvImmAddForecast"};
    zor::CommandButton cmdImmAddForRefresh{frForecast, "cmdImmAddForRefresh", "&Forecast Refresh"};
    zor::Label lblImmAddTip{*this, "lblImmAddTip"};
    zor::CommandButton cmdImmAddSave{*this, "cmdImmAddSave", "&Save"};
    zor::CommandButton cmdImmAddExit{*this, "cmdImmAddExit", "&Close"};
    zor::CommandButton cmdImmAddClear{*this, "cmdImmAddClear", "Clear"};

    // The window's state.
    std::string sImmLot;     // the default lot, or the lot chosen
    std::string sImmLotIEN;  // its IMMUNIZATION LOT entry
    std::string sImmShort;   // the vaccine's short name
    std::string sImmMaxDose; // the vaccine's maximum dose as the file gives it
    int32_t nPickedRow = 0;
    // A history row chosen is told by its visit-file entry (VFIEN); the
    // picked row follows it through a refresh.
    EntryChoice historyChosen_{lvImmAddHistory, EntryInColumn(7), PickedRowFollows(nPickedRow)};
    int16_t nHighestDose = 0;
    int16_t nCategory = 0;
    std::string sImmVaccine;
    std::string sImmVaccineIEN;
    std::string sReactionCode;
    std::string sContraReason;
    bool bContraMode = false;
    bool bFirstActivate = false;
    bool bLotRuleUnread = false;
    bool bDoseUnread = false;
    // What of the contraindication reasons could not be read, when some
    // could not: Save reads them again before it refuses a reason typed.
    std::string sReasonsUnread;
    // The V IMMUNIZATION entry of the history row last loaded: an edit
    // writes to it alone.
    std::string sLoadedVFIEN;

    // The vaccine choice once the chooser has given its values.
    void VaccineChosen(const std::string &name, const std::string &ien,
                       const std::string &itemValues);
    void InitImmForm();
    void GetImmSiteParameters();
    // Whether the site's lot rule, or the patient's highest dose of the
    // vaccine, was read; when not for want of the server, Save reads it
    // again before it checks and files.
    bool ReadLotRequired();
    bool GetHighestDose();
    // What GetHighestDose reads, in the words of a message.
    std::string DosesRead() const;
    void FillSeriesList();
    void UpdateImmReaction();
    void LoadContraReasons();
    // The same, not said: false when the reasons, or some of them, could
    // not be read for want of the server (sReasonsUnread names them).
    bool ReadContraReasons();
    // The reason typed among those listed (-1: none).
    int16_t ListedReason();
    void SaveContraindication();
    void LoadImmHistoryItem();
    // The record Save would send now.
    std::string SeriesCode() const;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;

private:
    // A contraindication as filed.
    struct ContraEntry {
        std::string patient, vaccine, reason, date;
        bool operator==(const ContraEntry &) const = default;
        std::string Text() const { return patient + "^" + vaccine + "^" + reason + "^" + date; }
    };
    // Whether the file holds `entry` among its entries numbered above `last`.
    static Landing ContraOnServer(const ContraEntry &entry, const std::string &last);

    // The window's filings whose outcome is unknown: immunizations, changes
    // of a reaction and contraindications.
    ImmFilings filings_;
    ImmVisitFiling filing_{"the immunization", filings_};

    void ChooseVaccine();
    void ChooseLot();
    void Save();
    void Clear();
    void ShowEntryFrames(bool on);
    void EnterContraMode();
};

// The window the chart and its loaders use: the one kept for the run, made
// afresh once the last one has been closed.
frmImmAdd &ImmAddWindow();
// Shows it modally, as the chart's immunization buttons do.
void ShowImmAdd();
// Sets the chart's hooks for the window and its lists.
void ConnectImmAdd();

} // namespace zorvane
