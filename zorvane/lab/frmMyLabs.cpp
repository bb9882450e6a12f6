/*
 * Fills in the "my labs" window on top of the shared date-range lab window. The constructor passes
 * the nine control names and sets the caption, key tags and tooltips. The overrides build a
 * request keyed by the signed-on user rather than a patient, refuse a reversed range, and give the
 * single-rule print heading.
 */
#include "zorvane/lab/frmMyLabs.h"

#include "platform/printer/printer.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/reports.h"
#include "zorvane/startup/startup.h"

namespace zorvane {

// This is a fresh modal window on each call, destroyed when Show returns.
void ShowMyLabs() {
    frmMyLabs window;
    window.Show(zor::vbModal);
}

// The names follow the order of the header's control references, as in the interim labs window.
frmMyLabs::frmMyLabs()
    : LabRangeWindow("frmMyLabs",
                     {"cmdMyLabsExit", "frMyLabsFrame1", "lblMyabsLabel1", "DTPickerMyLabsStart",
                      "lblMyLabsLabel2", "DTPickerMyLabsEnd", "cmdMyLabsRefresh", "cmdMyLabsPrint",
                      "lvMyLabs"}) {
    SetCaption("MyLabs");
    // The labels reuse the interim labs label tag; the pickers get no key tag here.
    lblMyabsLabel1.SetKeyTag("ZORLILC");
    lblMyabsLabel1.SetToolTipText("Past Date");
    DTPickerMyLabsStart.SetToolTipText("Enter Beginning  Date for Search");
    lblMyLabsLabel2.SetKeyTag("ZORLILC");
    lblMyLabsLabel2.SetToolTipText("Most RecentDate");
    DTPickerMyLabsEnd.SetToolTipText("Enter Most Current Date for Search");
    cmdMyLabsRefresh.SetKeyTag("ZORMNMLR");
    // This is the same tag that PrintKey returns.
    cmdMyLabsPrint.SetKeyTag("ZORMNMLP");
    cdlPrinter.SetDialogTitle("Print My Labs");
}

std::string frmMyLabs::Request(const std::string &start, const std::string &end) {
    // Internal dates of one length sort as their texts do.
    if (end < start) {
        // A reversed range shows this message and yields an empty request; equal start and end
        // dates pass, asking for one day.
        ErrMsg("Starting date must be earlier than ending date!");
        return {};
    }
    // The request is keyed by gsUserName, not a patient, and the start date comes before the end
    // date, the opposite order to the interim labs request.
    return "ZOR GETMYLABS^" + gsUserName + "^" + start + "^" + end;
}

std::string frmMyLabs::ListName() const {
    return "your labs";
}

std::string frmMyLabs::NoDataText() const {
    return "No Lab Data Returned for This Date Range!";
}

void frmMyLabs::PrintMyLabsHeading() {
    const double h = PrintHeadingTop("My Labs Sorted By Patient For Provider " + gsUserName);
    report::PrintRule(5 * h);
}

} // namespace zorvane
