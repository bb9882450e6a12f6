// Today's labs: one day's laboratory results for the signed-on user as
// provider, grouped by patient and accession, either every result
// (gnOptionMode 10) or the flagged ones only (9). The window fetches
// nothing: its opener places the counted reply in gsChartDataReply, sets
// gnOptionMode and shows it modally. It prints the list as a report with a
// new page for every patient.
//
// Reply records after the count, told apart by piece 2:
//   "NAME": 3 patient, 4 chart number, 5 location, 6 accession, 7 collected,
//           8 a date (internal form), 9 a further patient detail
//   "TEST": 3 test, 4 result, 5 flag, 6 low, 7 high, 8 units, 9 specimen
#pragma once

#include "platform/controls/commondialog.h"
#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane {

class frmTodays : public zor::Form {
public:
    frmTodays();

    zor::Frame frTodays{*this, "frTodays", " Today's Results "};
    zor::ListView lvTodays{frTodays, "lvTodays"};
    zor::CommandButton cmdExit{*this, "cmdExit", "&Close"};
    zor::CommandButton cmdPrint{*this, "cmdPrint", "&Print"};
    zor::CommonDialog cdlprinter{*this, "cdlprinter"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // The reply's data records: element k is data record k; 0 is not used.
    std::vector<std::string> aRecords;

    // Fills aRecords and the list from the first iCount data records.
    void DisplayTests(const int64_t &iCount);
    // Prints the list as shown, a new page for every patient.
    void PrintResults();
    void PrintHeading(const std::string &sTitle, const int &iPageNo, const std::string &sName,
                      const std::string &sChartLoc, const int64_t &nTag);

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    bool Qualifies(const std::string &test) const;
    void FillResult(zor::ListItem &row, const std::string &test);
};

} // namespace zorvane
