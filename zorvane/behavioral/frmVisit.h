// "Visit Entry": every patient's behavioral-health visits in a date range,
// newest first, 50 a page. From it a visit is added for a patient chosen
// on the spot, opened for editing, deleted or its encounter form printed.
#pragma once

#include "platform/controls/datepicker.h"
#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"
#include "zorvane/common/entrychoice.h"
#include "zorvane/common/unsettled.h"

#include <string>
#include <vector>

namespace zorvane {

class frmVisit : public zor::Form {
public:
    frmVisit();

    zor::Frame fraTitle{*this, "fraTitle"};
    zor::Label lblTitle{fraTitle, "lblTitle", "Visit Entry"};
    zor::Frame frDataView{*this, "frDataView", "Data View"};
    zor::Label lblVisitDateRange1{frDataView, "lblVisitDateRange1", "&Starting Date:"};
    zor::DatePicker DTPickerDataViewStart{frDataView, "DTPickerDataViewStart"};
    zor::Label lblVisitDateRange2{frDataView, "lblVisitDateRange2", "&Ending Date:"};
    zor::DatePicker DTPickerDataViewEnd{frDataView, "DTPickerDataViewEnd"};
    zor::CommandButton cmdDisplay{frDataView, "cmdDisplay", "Di&splay"};
    zor::ListView lvVisit{*this, "lvVisit"};
    zor::CommandButton cmdNext{*this, "cmdNext", "&Next"};
    zor::CommandButton cmdPrevious{*this, "cmdPrevious", "P&revious"};
    zor::CommandButton cmdAdd{*this, "cmdAdd", "&Add"};
    zor::CommandButton cmdEdit{*this, "cmdEdit", "&Edit"};
    zor::CommandButton cmdDelete{*this, "cmdDelete", "&Delete"};
    zor::CommandButton cmdPrint{*this, "cmdPrint", "&Print"};
    zor::CommandButton cmdClose{*this, "cmdClose", "&Close"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // Reads the first page of the range (Display, and the visit save).
    void InitialDisplay();

    // The page shown (from 1) and the key each page reached was read with
    // (end date "^" continuation entry number).
    int16_t PageNo() const { return nPageNo; }
    const std::vector<std::string> &PageKeys() const { return asPageKeys; }

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_Unload(int &Cancel) override;

private:
    // False when the server could not be reached (the page shown stays).
    bool ReadPage(std::string start, std::string end, const std::string &key);
    void NextPage();
    void PreviousPage();
    void OpenVisit();
    void AddVisit();
    void PrintVisit();

    std::string sStartDate, sEndDate, sStartInternal;
    int16_t nPageNo = 1;
    std::vector<std::string> asPageKeys{""}; // from 1; [0] unused
    std::string sLastDate, sLastIEN;
    bool bBusy = false;
    // Deletions whose answer was lost, looked for before the next one.
    UnsettledFilings deletions_;
    // The visit chosen, told by its entry number, and the buttons that act
    // on it.
    EntryChoice chosen_{lvVisit, EntryInColumn(9), {&cmdEdit, &cmdDelete, &cmdPrint}};
};

// Shows frmVisit modally (the options window's "&Visit Entry").
void ShowVisit();

} // namespace zorvane
