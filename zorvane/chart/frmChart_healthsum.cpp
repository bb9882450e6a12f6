/*
 * Builds the Hlth Sum page and reads the summary from the server. The type button runs the
 * chooser, which leaves gsHSTypeIEN and gsHSTypeName, and then clears the summary shown. Display
 * sends the patient and the type to the server and lists each record of the reply as one line in a
 * single wide, fixed-pitch column. It enables Print only for key holders.
 */
#include "zorvane/chart/frmChart_healthsum.h"

#include "platform/forms/defaultform.h"
#include "platform/forms/environment.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/summaryload.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/reads.h"

#include <optional>

namespace zorvane {

namespace {

// The kind of list asked of frmChoose, put in gnChooserKind before the chooser is shown.
constexpr int16_t kHealthSummaryTypes = 29;

} // namespace

void frmChart::HealthSumTab::Connect() {
    ChartLoaders().LoadHealthSummaryType = LoadHealthSummaryType;
}

frmChart::HealthSumTab::HealthSumTab(frmChart &chart) : TabPart(chart) {
    zor::Label &title = f.Lblsheet.Add(9, f.tabChart.Page(TabHlthSum), "Health Summary");
    title.Move(120, 480, 9450, 375);
    title.SetAlignment(zor::vbCenter);
    title.SetFontSize(13.5);
    title.SetForeColor(zor::vbBlue);
    f.lblHSType.Move(120, 945, 5175, 285);
    f.lblHSType.SetBorderStyle(1);
    f.lblHSType.SetCaption("Adult Regular");
    f.cmdHSType.Move(5355, 900, 375, 375);
    f.cmdHSDisplay.SetCaption("Display");
    f.cmdHSDisplay.Move(5850, 900, 1215, 375);
    f.lvHealthSum.Move(120, 1380, 9450, 3600);
    f.lvHealthSum.SetView(zor::lvwReport);
    f.lvHealthSum.ColumnHeaders().Clear();
    // Wider than the list: a long line scrolls rather than being cut.
    f.lvHealthSum.ColumnHeaders().Add(-1, "", "Health Summary Display", 15000);
    // The summary's lines line up only in a fixed-pitch font.
    f.lvHealthSum.SetFontName("Courier New");
    f.cmdPrintHealthSum.SetCaption("Print");
    f.cmdPrintHealthSum.Move(120, 5100, 1455, 375);

    f.cmdHSType.Click = [this] { ChooseType(); };
    f.cmdHSDisplay.Click = [this] { f.DisplayHSData(); };
}

std::string frmChart::HealthSumTab::HealthSummaryRequest() {
    // Patient IEN "123" and type IEN "7" give "ZOR GETHSDATA^123^7".
    return "ZOR GETHSDATA^" + gsPatientIEN + "^" + gsHSTypeIEN;
}

void frmChart::HealthSumTab::ChooseType() {
    gnChooserKind = kHealthSummaryTypes;
    // The chooser is discarded both before and after it is shown, so each choice starts from a new
    // window and none stays loaded.
    zor::DiscardDefaultForm<frmChoose>();
    zor::DefaultForm<frmChoose>().Show(zor::vbModal);
    zor::DiscardDefaultForm<frmChoose>();
    f.lblHSType.SetCaption(gsHSTypeName);
    // The list and Print are cleared because the summary still shown belongs to the earlier type;
    // Display must run again.
    f.lvHealthSum.ListItems().Clear();
    f.cmdPrintHealthSum.SetEnabled(false);
}

void frmChart::DisplayHSData() {
    zor::Screen::SetMousePointer(zor::vbHourglass);
    const std::optional<std::string> read = ReadServer(HealthSumTab::HealthSummaryRequest());
    zor::Screen::SetMousePointer(zor::vbDefault);
    if (!read) {
        // The text shown is the last one read, and the user is told so.
        Unread("the health summary");
        return;
    }
    const std::string reply = StripEndByte(*read);
    const int count = ReplyCount(reply);

    if (reply.empty()) {
        // Rows already listed stay; Print is left as it was.
        lvHealthSum.ListItems().Add(-1, "", "No Health Summary Data Returned!");
        return;
    }
    // A count of -1 marks an error reply, whose second record is the message shown.
    if (count == -1) {
        ErrMsg(ReplyRecord(reply, 2));
        return;
    }
    lvHealthSum.ListItems().Clear();
    zor::Screen::SetMousePointer(zor::vbHourglass);
    // Records are split on the first character of gsRecordSep, or on a fixed separator when it is
    // empty.
    const char sep = gsRecordSep.empty() ? '\x1e' : gsRecordSep[0];
    // The search starts at the first separator, so the text before it is never listed. With the
    // separator written |, a count of 3 and the reply "3|a|b|c", r runs from 2 to 4 and lists a, b
    // and c. An empty record between two separators adds no row.
    size_t start = reply.find(sep);
    // Records 2 to count + 1, as far as the reply carries them.
    for (int r = 2; r <= count + 1 && start != std::string::npos; ++r) {
        const size_t end = reply.find(sep, start + 1);
        const std::string record =
            reply.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
        if (!record.empty()) lvHealthSum.ListItems().Add(-1, "", record);
        start = end;
    }
    zor::Screen::SetMousePointer(zor::vbDefault);
    // Print is enabled only for holders of ZORHSP, and only after a successful read.
    cmdPrintHealthSum.SetEnabled(UserHasKey("ZORHSP"));
}

} // namespace zorvane
