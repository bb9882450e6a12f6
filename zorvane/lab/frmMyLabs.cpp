#include "zorvane/lab/frmMyLabs.h"

#include "platform/printer/printer.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/reports.h"
#include "zorvane/startup/startup.h"

namespace zorvane {

void ShowMyLabs() {
    frmMyLabs window;
    window.Show(zor::vbModal);
}

frmMyLabs::frmMyLabs()
    : LabRangeWindow("frmMyLabs",
                     {"cmdMyLabsExit", "frMyLabsFrame1", "lblMyabsLabel1", "DTPickerMyLabsStart",
                      "lblMyLabsLabel2", "DTPickerMyLabsEnd", "cmdMyLabsRefresh", "cmdMyLabsPrint",
                      "lvMyLabs"}) {
    SetCaption("MyLabs");
    lblMyabsLabel1.SetKeyTag("ZORLILC");
    lblMyabsLabel1.SetToolTipText("Past Date");
    DTPickerMyLabsStart.SetToolTipText("Enter Beginning  Date for Search");
    lblMyLabsLabel2.SetKeyTag("ZORLILC");
    lblMyLabsLabel2.SetToolTipText("Most RecentDate");
    DTPickerMyLabsEnd.SetToolTipText("Enter Most Current Date for Search");
    cmdMyLabsRefresh.SetKeyTag("ZORMNMLR");
    cmdMyLabsPrint.SetKeyTag("ZORMNMLP");
    cdlPrinter.SetDialogTitle("Print My Labs");
}

std::string frmMyLabs::Request(const std::string &start, const std::string &end) {
    // Internal dates of one length sort as their texts do.
    if (end < start) {
        ErrMsg("Starting date must be earlier than ending date!");
        return {};
    }
    return "ZOR GETMYLABS^" + gsUserName + "^" + start + "^" + end;
}

std::string frmMyLabs::NoDataText() const {
    return "No Lab Data Returned for This Date Range!";
}

void frmMyLabs::PrintMyLabsHeading() {
    auto &p = zor::printer::Printer();
    p.Print(" ");
    report::SetFont("Courier New", 8);
    p.SetCurrentY(1);
    report::PrintTopLine(p.Page());
    const double h = report::LineHeight();
    // The range of the rows listed, not the pickers as they stand now.
    const std::string lines[] = {"*** CONFIDENTIAL PATIENT INFORMATION ***", ServerFacility(),
                                 "My Labs Sorted By Patient For Provider " + gsUserName,
                                 ListedRange()};
    for (int i = 0; i < 4; ++i)
        report::PrintAt(report::CentredX(lines[i]), (i + 1) * h, lines[i]);
    report::PrintRule(5 * h);
}

} // namespace zorvane
