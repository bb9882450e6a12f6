/*
 * Places the POVs tab's list and print button, and fills lvPOVs from the chart records whose
 * second "^" piece is POV; Connect installs nothing for this tab.
 */
#include "zorvane/chart/frmChart_povs.h"

#include "platform/forms/environment.h"
#include "zorvane/chart/chart.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"

namespace zorvane {

void frmChart::POVsTab::Connect() {}

frmChart::POVsTab::POVsTab(frmChart &chart) : TabPart(chart) {
    f.lvPOVs.Move(120, 540, 9450, 4440);
    f.cmdPOVPrint.SetCaption("Print");
    f.cmdPOVPrint.Move(120, 5100, 1455, 375);
}

void frmChart::POVsTab::ShowPOVList() {
    f.lvPOVs.ListItems().Clear();
    for (size_t k = 1; k < gaChartRecords.size(); ++k) {
        // DoEvents on each record keeps the window answering during a long list; index 0 of
        // gaChartRecords is skipped.
        zor::DoEvents();
        const std::string &record = gaChartRecords[k];
        if (GetPiece(record, "^", 2) != "POV") continue;
        zor::ListItem &row =
            f.lvPOVs.ListItems().Add(-1, "", ConvertDT(GetPiece(record, "^", 1), "mm/dd/yy@hh:nn"));
        row.SetSubItem(1, GetPiece(record, "^", 3));
        row.SetSubItem(2, GetPiece(record, "^", 4));
    }
}

} // namespace zorvane
