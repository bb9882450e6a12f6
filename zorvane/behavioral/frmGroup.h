// "Group Entry": the saved group meetings of a date range, newest first,
// fifty a page, and the only way into the group encounter window: to add a
// group, to look at a saved one, or to start a new one copied from it. A
// group is deleted here, and the encounter forms of its visits printed.
#pragma once

#include "platform/controls/datepicker.h"
#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"
#include "zorvane/common/entrychoice.h"
#include "zorvane/common/unsettled.h"

#include <memory>
#include <string>
#include <vector>

namespace vantor {
class IMFile;
}

namespace zorvane {

class frmGroup : public zor::Form {
public:
    frmGroup();

    static constexpr const char *kGroupFile = "KELVO GROUP";
    static constexpr int kPageSize = 50;
    static constexpr int kIENColumn = 8; // sub-item of the group's IEN

    zor::Frame fraTitle{*this, "fraTitle"};
    zor::Label lblTitle{fraTitle, "lblTitle", "Group Entry"};
    zor::Frame frDataView{*this, "frDataView", "Data View"};
    zor::Label lblDateRange1{frDataView, "lblDateRange1", "&Starting Date:"};
    zor::DatePicker DTPickerDataViewStart{frDataView, "DTPickerDataViewStart"};
    zor::Label lblDateRange2{frDataView, "lblDateRange2", "&Ending Date:"};
    zor::DatePicker DTPickerDataViewEnd{frDataView, "DTPickerDataViewEnd"};
    zor::CommandButton cmdDisplay{frDataView, "cmdDisplay", "Di&splay"};
    zor::ListView lvGroup{*this, "lvGroup"};
    zor::CommandButton cmdNext{*this, "cmdNext", "&Next"};
    zor::CommandButton cmdPrevious{*this, "cmdPrevious", "P&revious"};
    zor::CommandButton cmdAdd{*this, "cmdAdd", "&Add"};
    zor::CommandButton cmdView{*this, "cmdView", "&View"};
    zor::CommandButton cmdDuplicate{*this, "cmdDuplicate", "D&uplicate"};
    zor::CommandButton cmdDelete{*this, "cmdDelete", "&Delete"};
    zor::CommandButton cmdPrint{*this, "cmdPrint", "&Print"};
    zor::CommandButton cmdClose{*this, "cmdClose", "&Close"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // The page shown (from 1) and, per page, the end it was read to: the
    // last group's date "^" its entry number ("^0" for the first page).
    int mnPage = 1;
    std::vector<std::string> maPageKeys{""}; // from 1

    // A row with the values of the current record of the page read.
    void AddGroupRow();
    // Sorts the rows newest first (by date and time, then entry number).
    void SortNewestFirst();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_Unload(int &Cancel) override;

private:
    void SetUpGroupColumns();
    void MapGroupListFields();
    // False when the page could not be read (the failure is shown).
    bool LoadGroupList(const std::string &start, const std::string &finish);
    void Display();
    void NextPage();
    void PreviousPage();
    void OpenGroup(const std::string &mode);
    void AddGroup();
    void PrintGroup();

    std::string msStartDate, msEndDate, msStartDateInternal;
    std::string msLastDate, msLastIEN;
    // Deletions whose answer was lost, looked for before the next is sent.
    UnsettledFilings deletions_;
    bool mbLoading = false;
    std::shared_ptr<vantor::IMFile> moListFile;
    // The group chosen, told by its entry number, and the buttons that act
    // on it.
    EntryChoice chosen_{
        lvGroup, EntryInColumn(kIENColumn), {&cmdView, &cmdDuplicate, &cmdDelete, &cmdPrint}};
};

// Shows frmGroup modally (the options window's "&Group Entry").
void ShowGroup();
// Sets the options window's opener of the group list.
void ConnectGroup();

} // namespace zorvane
