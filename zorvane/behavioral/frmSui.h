// "Suicide Entry": the suicide forms of every patient in a date range,
// newest first, 50 a page. From it a form is added for a patient chosen in
// the patient window, opened in the suicide form, deleted or printed.
#pragma once

#include "platform/controls/datepicker.h"
#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"
#include "zorvane/behavioral/bhpager.h"
#include "zorvane/common/entrychoice.h"
#include "zorvane/common/unsettled.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane {

class frmSui : public zor::Form {
public:
    frmSui();

    zor::Label lblTitle{*this, "lblTitle", "Suicide Entry"};
    zor::Frame frDataView{*this, "frDataView", "Data View"};
    zor::Label lblVisitDateRange1{frDataView, "lblVisitDateRange1", "&Starting Date:"};
    zor::DatePicker DTPickerDataViewStart{frDataView, "DTPickerDataViewStart"};
    zor::Label lblVisitDateRange2{frDataView, "lblVisitDateRange2", "&Ending Date:"};
    zor::DatePicker DTPickerDataViewEnd{frDataView, "DTPickerDataViewEnd"};
    zor::CommandButton cmdDisplay{frDataView, "cmdDisplay", "Di&splay"};
    zor::ListView lvSuicide{*this, "lvSuicide"};
    zor::CommandButton cmdNext{*this, "cmdNext", "&Next"};
    zor::CommandButton cmdPrevious{*this, "cmdPrevious", "P&revious"};
    zor::CommandButton cmdAdd{*this, "cmdAdd", "&Add"};
    zor::CommandButton cmdEdit{*this, "cmdEdit", "&Edit"};
    zor::CommandButton cmdDelete{*this, "cmdDelete", "&Delete"};
    zor::CommandButton cmdPrint{*this, "cmdPrint", "&Print/View"};
    zor::CommandButton cmdClose{*this, "cmdClose", "&Close"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // The hidden column of lvSuicide holding the form's entry number.
    static constexpr int kIENColumn = 5;

    // The page shown (from 1) and the key each page was read with (the
    // finishing date "^" the entry number to continue after, "0" for the
    // first page).
    int16_t PageNo() const { return pager.PageNo(); }
    const std::vector<std::string> &PageKeys() const { return pager.PageKeys(); }

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_Unload(int &Cancel) override;

private:
    bool ReadPage(std::string &start, std::string &finish, const std::string &key, std::string &lastDate,
                  std::string &lastIEN);
    void EditForm();
    void AddForm();
    void DeleteForm();
    void PrintForm();

    std::string msStartDate, msEndDate;
    ListPager pager;
    // Deletions whose answer was lost, looked for before the next is sent.
    UnsettledFilings deletions_;
    // The form chosen, told by its entry number, and the buttons that act
    // on it.
    EntryChoice chosen_{lvSuicide, EntryInColumn(kIENColumn), {&cmdEdit, &cmdDelete, &cmdPrint}};
};

// Shows frmSui modally (the start-up window's and the options window's
// "Suicide Entry").
void ShowSui();

} // namespace zorvane
