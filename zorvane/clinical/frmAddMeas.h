// The measurement window: adds measurements for the current patient (filed
// with their visit by "ZOR MEASVISIT SAVE") or edits the one the chart has
// chosen (written through a record set), after the server has checked the
// value. The chart's gaMeasurements follows what is filed.
#pragma once

#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"
#include "zorvane/common/unsettled.h"

#include <optional>
#include <string>

namespace zorvane {

class frmAddMeas : public zor::Form {
public:
    frmAddMeas();

    zor::CommandButton cmdExit{*this, "cmdExit", "Clos&e"};
    zor::Frame frMeasTypeFrame1{*this, "frMeasTypeFrame1", "Type "};
    zor::TextBox txtType{frMeasTypeFrame1, "txtType"};
    zor::ListView lvMeasType{frMeasTypeFrame1, "lvMeasType"};
    zor::Frame frMeasDataFrame2{*this, "frMeasDataFrame2", " Data "};
    zor::Label lblValue{frMeasDataFrame2, "lblValue", "Value"};
    zor::TextBox txtValue{frMeasDataFrame2, "txtValue"};
    zor::Label lblUnits{frMeasDataFrame2, "lblUnits", "Reporting Units"};
    zor::TextBox txtUnits{frMeasDataFrame2, "txtUnits"};
    zor::Label lblOrdCaption{frMeasDataFrame2, "lblOrdCaption", "&Ordering Provider"};
    zor::Label lblOrdProvider{frMeasDataFrame2, "lblOrdProvider"};
    zor::CommandButton cmdOrdProvider{frMeasDataFrame2, "cmdOrdProvider", "..."};
    zor::Label lblEncCaption{frMeasDataFrame2, "lblEncCaption", "&Encounter Provider"};
    zor::Label lblEncProvider{frMeasDataFrame2, "lblEncProvider"};
    zor::CommandButton cmdEncProvider{frMeasDataFrame2, "cmdEncProvider", "..."};
    zor::Label lblDataSource{frMeasDataFrame2, "lblDataSource", "Data &Source"};
    zor::TextBox txtDataSource{frMeasDataFrame2, "txtDataSource"};
    zor::Label lblComments{frMeasDataFrame2, "lblComments", "Co&mments"};
    zor::TextBox txtComments{frMeasDataFrame2, "txtComments"};
    zor::Label lblTip{*this, "lblTip"};
    zor::CommandButton cmdSave{*this, "cmdSave", "&Save"};
    zor::CommandButton cmdClear{*this, "cmdClear", "&Clear"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    std::string sMeasTypeIEN, sMeasTypeName, sMeasValue, sMeasTypeCode;
    std::string sOrdProvider, sOrdProviderIEN, sEncProvider, sEncProviderIEN;
    std::string sDataSource, sComments;
    bool bRowHit = false;
    int nHitRow = 0;

    // The first row (from 1) whose description, code or entry number is
    // exactly `text`, in the list's present order; 0 when none is.
    int FindMeasType(const std::string &text);
    // The save request of a new measurement, as it is sent.
    std::string MeasurementVisitRequest() const;

protected:
    void Form_Load() override;
    void Form_Resize() override;

private:
    // Whether the types were read; the list keeps what it showed when not.
    bool LoadMeasTypes();
    // The row of the type typed: 0 when the list has none such, -1 when
    // the list could not be read (not said).
    int FindTypedType();
    void ClearMeasForm();
    void GetMeasUnits();
    // The entry edited; `keepTyped` leaves the value typed since. Whether
    // it was read.
    bool LoadMeasurement(bool keepTyped = false);
    void SaveNewMeasurement();
    void MeasurementAdded(const std::string &ien, const std::string &tip);
    // The patient's entry of the type with the value numbered above `last`,
    // when the server holds one ("" when it holds none).
    std::optional<std::string> NewMeasurementOnServer(const std::string &last, const std::string &typeIEN,
                                                      const std::string &value);
    bool SaveMeasEdit();
    void Save();
    void Clear();
    void ShowHelp(bool fromSave);
    void ChooseProvider(bool ordering);
    void TypeChosen(zor::ListItem &row);
    void TakeSignedOnUser();
    // What a new reading files, and the values a change writes, as the
    // window holds them: what a later Save asks the shared record about.
    std::string ReadingSent() const;
    std::string ChangeSent() const;
    // Filings whose reply was lost and which could not be read back yet,
    // and the entry of a reading a later Save found filed.
    UnsettledFilings unsettled_;
    std::string foundEntry_;
    // A list or entry the server could not be reached for: read again
    // when it is needed, rather than taken as empty.
    bool typesUnread_ = false;
    bool entryUnread_ = false;
};

// Shows the measurement window modally, as the chart's measurement buttons do.
void ShowAddMeas();

} // namespace zorvane
