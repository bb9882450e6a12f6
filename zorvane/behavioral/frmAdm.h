// "Administrative Entry": the behavioral-health entries that name no patient
// (trainings, meetings, community work) in a date range, newest first, 50 a
// page. From it an entry is added, edited (frmAdmin), deleted or its
// encounter form printed.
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

class frmAdm : public zor::Form {
public:
    frmAdm();

    zor::Label lblTitle{*this, "lblTitle", "Administrative Entry"};
    zor::Frame frDataView{*this, "frDataView", "Data View"};
    zor::Label lblVisitDateRange1{frDataView, "lblVisitDateRange1", "&Starting Date:"};
    zor::DatePicker DTPickerDataViewStart{frDataView, "DTPickerDataViewStart"};
    zor::Label lblVisitDateRange2{frDataView, "lblVisitDateRange2", "&Ending Date:"};
    zor::DatePicker DTPickerDataViewEnd{frDataView, "DTPickerDataViewEnd"};
    zor::CommandButton cmdDisplay{frDataView, "cmdDisplay", "Di&splay"};
    zor::ListView lvAdmin{*this, "lvAdmin"};
    zor::CommandButton cmdNext{*this, "cmdNext", "&Next"};
    zor::CommandButton cmdPrevious{*this, "cmdPrevious", "P&revious"};
    zor::CommandButton cmdAdd{*this, "cmdAdd", "&Add"};
    zor::CommandButton cmdEdit{*this, "cmdEdit", "&Edit"};
    zor::CommandButton cmdDelete{*this, "cmdDelete", "&Delete"};
    zor::CommandButton cmdPrint{*this, "cmdPrint", "&Print"};
    zor::CommandButton cmdClose{*this, "cmdClose", "&Close"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // Reads one page into lvAdmin: from sSDate to sEDate (empty ones take
    // the data view's, in the caller's variables too), at most nMax entries
    // (all for 0 or less), after the entry sStart ("0" from the start),
    // backwards for sDir "B". sLstSDate and sLstIEN take the internal date
    // and entry number of the last entry read (unchanged when none).
    void GetAdmData(std::string &sSDate, std::string &sEDate, int16_t &nMax, std::string &sStart,
                    std::string &sLstSDate, std::string &sLstIEN, std::string &sDir);
    // Reads the first page of the window's range (Display, and the editor's save).
    void InitialDisplay();

    // The page shown (from 1) and the key each page was read with (finishing
    // date "^" the entry number to continue after).
    int16_t PageNo() const { return pager.PageNo(); }
    const std::vector<std::string> &PageKeys() const { return pager.PageKeys(); }

    // Columns of lvAdmin (sub-item numbers).
    enum Column {
        colProgram = 1,
        colActivity,
        colPOV,
        colTime,
        colProvider,
        colComment,
        colNarrative,
        colProviderIEN,
        colPOVIEN,
        colIEN
    };

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_Unload(int &Cancel) override;

private:
    void EditEntry();
    void AddEntry();
    void PrintEntry();

    std::string msStartDate, msEndDate;
    bool mbMore = false; // the last page read left entries after it
    ListPager pager;
    // Deletions whose answer was lost, looked for before the next one.
    UnsettledFilings deletions_;
    // The entry chosen, told by its entry number, and the buttons that act
    // on it.
    EntryChoice chosen_{lvAdmin, EntryInColumn(colIEN), {&cmdEdit, &cmdDelete, &cmdPrint}};
};

// Shows frmAdm modally (the options window's "&Administrative Entry").
void ShowAdm();

} // namespace zorvane
