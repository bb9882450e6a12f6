// The patient window: the user finds patients of "VA PATIENT" by name,
// social security number, chart number or date of birth, fifty at a time,
// and chooses one. The choice becomes the current patient, passes the
// sensitive-record check, takes over the data-view dates and opens what the
// caller asked for (the chart, a behavioral-health visit or a suicide form).
// The window stays open for the next choice until the user closes it or
// the chart was left through its "Main Menu".
#pragma once

#include "platform/controls/datepicker.h"
#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"
#include "vantor/imfile.h"
#include "zorvane/common/globals.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zorvane {

// Shared variables of patient selection.
// Set by the chart's "Main Menu": the patient window closes after the chart.
extern VBool gbReturnToMain;
// What a chosen patient opens when gbChartMode is False: 1 a visit, else a
// suicide form.
extern int16_t gnSelectFor;
// The visit type chosen for a new visit ("-1" when cancelled).
extern std::string gsVisitTypeCode;
// The behavioral-health record to edit ("" to add).
extern std::string gsBHRecordIEN;
// The last reply of the pick list.
extern std::string gsChartDataReply;
// The records of gsChartDataReply cut by SplitChartReply, from index 1.
extern std::vector<std::string> gaChoosePatRecords;

// Cuts gsChartDataReply into gaChoosePatRecords and its "LAB" records into
// gaLabResults (LabResultFromRecord, from index 1). A failed reply is
// shown; one without records also sets gsChartDataReply to "ERROR".
void SplitChartReply();

// The windows a chosen patient opens, each shown modally by its own issue's
// code. An empty entry opens nothing.
struct ChosenPatientOpeners {
    std::function<void()> Chart;     // frmChart
    std::function<void()> VisitType; // frmVisitType, leaves gsVisitTypeCode
    std::function<void()> VisitReg;  // frmVisitReg, a fresh window each time
    std::function<void()> Suicide;   // frmSuicide, a fresh window each time
};
ChosenPatientOpeners &PatientOpeners();

// Shows the patient window modally (the start-up window's opener).
void ShowChoosePatient();

// The age as the patient window keeps it: the listed years from 4 on;
// below, the calendar months since birth and "M", or, in the month of
// birth, the days and "D". An age that cannot be counted stays as listed.
std::string PatientAgeText(const std::string &listedAge, const std::string &dob,
                           const rt::DateTime &today);

class frmChoosePat : public zor::Form {
public:
    frmChoosePat();

    zor::Label lblEntry{*this, "lblEntry",
                        "Type Patient Name: (Last Name,First or SSN or HRN or DOB)"};
    zor::TextBox txtEntry{*this, "txtEntry"};
    zor::CommandButton cmdDisplay{*this, "cmdDisplay", "&Display"};
    zor::CommandButton cmdMore{*this, "cmdMore", "&More Patients"};
    zor::CommandButton cmdPickList{*this, "cmdPickList", "&Pick List"};
    zor::CommandButton cmdExit{*this, "cmdExit", "&Close"};
    zor::Frame frDataView{*this, "frDataView", "Data View"};
    zor::Label lblVisitDateRange1{frDataView, "lblVisitDateRange1", "&Starting Date:"};
    zor::DatePicker DTPickerDataViewStart{frDataView, "DTPickerDataViewStart"};
    zor::Label lblVisitDateRange2{frDataView, "lblVisitDateRange2", "&Ending Date:"};
    zor::DatePicker DTPickerDataViewEnd{frDataView, "DTPickerDataViewEnd"};
    zor::Frame frPatients{*this, "frPatients", " Patients "};
    zor::ListView lvChoosePat{frPatients, "lvChoosePat"};
    zor::Label panStatus{*this, "panStatus"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // Makes the row's patient current and opens what the mode asks for;
    // false when the sensitive-record check refused the patient.
    bool SelectPatient(zor::ListItem &row);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_Unload(int &cancel) override;

private:
    void DisplaySteps();
    void ChooseSelectedRow();
    // False when the server could not be asked (the list kept, the user told).
    bool SearchPatients();
    // Opens the patient record set on the search for `text`: its first page.
    bool OpenSearch(const std::string &text);
    bool SetSearchRange(const std::string &text);
    void FillPatientList(vantor::IMFile &file);
    // Lists the page read last; true (nothing listed) when it held only
    // patients its search brought already: the server's walk started over.
    bool ListMorePatients();
    void MorePatients();
    void LoadPickList();
    void ShowPickList();
    void ListMouseDown(float x, float y);
    bool IsMore();

    std::shared_ptr<vantor::IMFile> oPatientFile;
    // The search whose patients the list shows, and every patient its
    // pages have brought (listed or not): a walk made again from its start
    // passes over the pages read already.
    std::string sListedSearch;
    std::set<std::string> aWalkedPatients;
    // A More that could not reach the server lost the server's walk: the
    // next More walks the search again from its start.
    bool bMoreUnread = false;
    bool bIdentifierSearch = false;
    bool bSearchDone = false;
    bool bRowPicked = false;
};

} // namespace zorvane
