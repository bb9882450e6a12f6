/*
 * Fills in the interim labs window on top of the shared date-range lab window. The constructor
 * hands the base the names of its nine controls, then sets the caption, key tags and tooltips. The
 * overrides supply what the base asks for: the server request for the current patient, the list's
 * name, the no-data message and the printed page heading.
 */
#include "zorvane/lab/frmIntLabs.h"

#include "platform/printer/printer.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/reports.h"
#include "zorvane/startup/startup.h"

namespace zorvane {

// The window lives only for the modal Show call, so each call builds a fresh one.
void ShowIntLabs() {
    frmIntLabs window;
    window.Show(zor::vbModal);
}

// The names follow the order of the header's control references: exit, frame, start label, start
// picker, end label, end picker, refresh, print and list.
frmIntLabs::frmIntLabs()
    : LabRangeWindow("frmIntLabs",
                     {"cmdIntLabsExit", "frPIntLabsFrame1", "lblInLabsLabel1",
                      "DTPickerIntLabsStart", "lblIntLabsLabel2", "DTPickerIntLabsEnd",
                      "cmdIntLabsRefresh", "cmdIntLabsPrint", "lvIntLabs"}) {
    SetCaption("Interim Labs");
    cmdIntLabsExit.SetToolTipText("Returns to Lab Tab");
    // The labels and pickers share one key tag, while refresh and print each get their own.
    lblInLabsLabel1.SetKeyTag("ZORLILC");
    lblInLabsLabel1.SetToolTipText("Oldest Date");
    DTPickerIntLabsStart.SetKeyTag("ZORLILC");
    DTPickerIntLabsStart.SetToolTipText("Enter Earliest  Date for Search");
    lblIntLabsLabel2.SetKeyTag("ZORLILC");
    lblIntLabsLabel2.SetToolTipText("Current Date");
    DTPickerIntLabsEnd.SetKeyTag("ZORLILC");
    DTPickerIntLabsEnd.SetToolTipText("Enter Most CurrentDate for Search");
    cmdIntLabsRefresh.SetKeyTag("ZORLILR");
    cmdIntLabsRefresh.SetToolTipText("Refresh Data (Limited to 31 Days for Date Range)");
    // This is also the tag that PrintKey returns.
    cmdIntLabsPrint.SetKeyTag("ZORLILP");
    cmdIntLabsPrint.SetToolTipText("Print Report (May be several pages in length)");
    panStatus.SetToolTipText("Current User and Facility");
    cdlPrinter.SetDialogTitle("Print Interim Labs");
}

// The request is for one patient, gsPatientIEN, whatever dates the pickers hold.
std::string frmIntLabs::Request(const std::string &start, const std::string &end) {
    // The end date goes first.
    return "ZOR GETINTERIMLABS^" + gsPatientIEN + "^" + end + "^" + start;
}

std::string frmIntLabs::ListName() const {
    return "the interim labs";
}

std::string frmIntLabs::NoDataText() const {
    return "No Interim Labs Data Returned for This Date Range!";
}

void frmIntLabs::PrintIntLabsHeading() {
    const double h = PrintHeadingTop("Interim Labs Profile  Do Not Chart");
    report::PrintPatientLine(6 * h);
    report::PrintRule(8 * h);
    report::PrintRule(10 * h);
}

} // namespace zorvane
