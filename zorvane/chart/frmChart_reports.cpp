// The chart's summary reports: the face sheet, the purposes of visit, the
// health summary and the women's health summary, each the rows of one
// chart list in one or two columns under the summary heading.
#include "zorvane/chart/frmChart.h"
#include "zorvane/common/reports.h"

#include <string>

namespace zorvane {

namespace {

// Where the second column of the two-column reports starts.
double DataColumnX() {
    return report::ToWhole(30 * report::XWidth() + 1);
}

// The list's rows as they stand now, in the order shown: the item's text,
// and for a two-column report its sub-item 1, neither cut nor wrapped.
void PrintListReport(zor::ListView &list, bool twoColumns, const std::function<void()> &heading) {
    zor::ListItemList &rows = list.ListItems();
    report::PrintSummaryReport(
        rows.Count(),
        [&](int row, double y) {
            const zor::ListItem &item = rows(row);
            report::PrintAt(1, y, item.Text());
            if (twoColumns) report::PrintAt(DataColumnX(), y, item.SubItem(1));
        },
        heading);
}

} // namespace

void frmChart::PrintFaceSheet() {
    PrintListReport(lvReferralRec, true, [this] { PrintFaceHeading(); });
}

void frmChart::PrintFaceHeading() {
    report::PrintSummaryHeading("AMBULATORY CARE RECORD BRIEF",
                                {{"Item", 1}, {"Data", DataColumnX()}});
}

void frmChart::PrintPOVSheet() {
    PrintListReport(lvPOVs, true, [this] { printPOVheading(); });
}

void frmChart::printPOVheading() {
    report::PrintSummaryHeading("PURPOSE of VISIT SUMMARY");
}

void frmChart::PrintHealthSum() {
    PrintListReport(lvHealthSum, false, [this] { PrintHealthSumHeading(); });
}

void frmChart::PrintHealthSumHeading() {
    report::PrintSummaryHeading("HEALTH SUMMARY");
}

void frmChart::PrintWomensHlth() {
    PrintListReport(lvTarselDisplay, false, [this] { PrintWomensHlthHeading(); });
}

void frmChart::PrintWomensHlthHeading() {
    report::PrintSummaryHeading("WOMEN'S HEALTH SUMMARY");
}

} // namespace zorvane
