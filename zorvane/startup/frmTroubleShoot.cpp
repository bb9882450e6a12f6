/*
 * Builds a trouble-shooting listing and prints it. Load fills a one-column list view with one
 * caret-joined row per control of every form in Forms(), then adds a fixed list of procedure
 * names. Clicking the column header sorts the rows through SortListView. Printing walks the rows
 * in their current order, one per line, and the page breaker's callback repeats the heading on
 * each new page.
 */
#include "zorvane/startup/frmTroubleShoot.h"

#include "platform/forms/environment.h"
#include "platform/printer/printer.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/reports.h"
#include "zorvane/startup/startup.h"

#include <cmath>

namespace zorvane {

// A function-local static, built on the first call and returned by reference, so every caller
// shares one list.
const std::vector<std::string> &TroubleShootProcedures() {
    static const std::vector<std::string> names = {
        "ZOR GETREFLETTER",         "ZOR GETFACEDATA",
        "ZOR GETREFERRALDATA",      "ZOR GETREFERRALS",
        "ZOR GETRCSITEPARAM^",      "ZOR EDITREFERRAL^",
        "ZOR GETLOCALSERVICECAT^",  "ZOR GETVENDORS^",
        "ZOR GETSIVRAPROV^",        "ZOR GETDXLIST",
        "ZOR GETCPTLIST",           "ZOR GETLOCATIONS",
        "ZOR GETPROVIDERS",         "ZOR GETICDCATS",
        "ZOR GETCPTCATS",           "ZOR GETDRGLIST",
        "ZOR GETCLINLIST",          "ZOR GETTEMPLATELIST",
        "ZOR GETBENEFICIARIES",     "ZOR GETTRIBES",
        "ZOR GETCOMMUNITIES",       "ZOR GETSTATES",
        "ZOR GETRELIGIONS",         "ZOR GET IMM HISTORY DATA",
        "ZOR GET SD APPT DATA",     "ZOR GET IMM FORECAST DATA",
        "ZOR GETTARSELDATA",        "ZOR GET INITIAL LAB LIST",
        "ZOR GET RX NEXT NUMBER^",  "ZOR CHARTDATA",
        "ZOR GETPROBLEMS^",         "ZOR IMM LOT REQUIRED",
        "ZOR GETAGENTS^",           "ZOR GET INITIAL LAB LIST",
        "ZOR GET IMM HISTORY DATA", "ZOR GET SD APPT DATA",
    };
    return names;
}

frmTroubleShoot::frmTroubleShoot() : Form("frmTroubleShoot") {
    SetCaption("TroubleShoot");
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 11400, 7200);
    cmdPrintTrouble.Move(8400, 120, 1215, 375);
    cmdClose.Move(9720, 120, 1215, 375);
    // The frame takes index 13 in its control array. lvTroubleShoot points at the list view that
    // list_ owns, so the pointer stays valid while list_ holds it.
    zor::Frame &frame = frTroubleShoot.Add(13, *this, "Trouble Shoot");
    frame.Move(120, 600, 11040, 6000);
    list_ = std::make_unique<zor::ListView>(frame, "lvTroubleShoot");
    lvTroubleShoot = list_.get();
    lvTroubleShoot->Move(120, 240, 10800, 5640);
    lvTroubleShoot->SetView(3);
    lvTroubleShoot->SetFullRowSelect(true);

    cmdPrintTrouble.Click = [this] { PrintTrouble(); };
    cmdClose.Click = [this] { Unload(); };
    lvTroubleShoot->ColumnClick = [this](zor::ColumnHeader &header) {
        SortListView(*lvTroubleShoot, header);
    };
}

void frmTroubleShoot::Form_Load() {
    vsElasticLight1.SetActive(true);
    SetFormWindowState(*this);
    zor::ListView &lv = *lvTroubleShoot;
    // Both are cleared first, so loading the form again does not pile up a second column or
    // repeated rows.
    lv.ColumnHeaders().Clear();
    lv.ListItems().Clear();
    // The single column is as wide as 80 'X' characters in the form's font, rounded to a whole
    // number. If 'X' measures 120, the column is 9600.
    lv.ColumnHeaders().Add(-1, "", "Name", static_cast<int>(std::lround(80.0 * TextWidth("X"))));
    ApplyKeysToControls(*this);
    for (zor::Form *form : zor::Forms()) {
        for (zor::Control *c : form->Controls()) {
            if (!c) continue;
            // A control's own Tag wins; only an empty Tag falls back to the key tag.
            const std::string &tag = c->Tag().empty() ? c->KeyTag() : c->Tag();
            std::string caption = c->CaptionProperty().value_or(std::string());
            std::string tip = c->HasToolTip() ? c->ToolTipText() : std::string();
            // Every row has six fields joined by five carets. A control with no caption and no
            // tooltip therefore ends in two empty fields.
            lv.ListItems().Add(-1, "",
                               form->Name() + "^" + form->Tag() + "^" + c->Name() + "^" + tag +
                                   "^" + caption + "^" + tip);
        }
    }
    for (const std::string &name : TroubleShootProcedures())
        lv.ListItems().Add(-1, "", name);
    // The pointer is reset to the default only after all the rows are built.
    zor::Screen::SetMousePointer(zor::vbDefault);
}

void frmTroubleShoot::Form_Resize() {
    SyncWindowState(*this);
}

// The list's printout keeps the whole twip below where the chart's reports
// round to the nearest.
void frmTroubleShoot::PrintTroubleHeading() {
    using report::Whole;
    auto &p = zor::printer::Printer();
    p.Print("");
    report::SetFont("Courier New", 8);
    const double h = report::LineHeight();
    // Called for page 1 and again from the page breaker's callback, which advances page_ first, so
    // the top line carries the current page number.
    report::PrintTopLine(page_, Whole::Down);
    auto centred = [&](const std::string &text, double y) {
        report::PrintAt(report::CentredX(text, Whole::Down), y, text);
    };
    centred("*** TROUBLE SHOOTING INFORMATION ***", h);
    centred(ServerFacility(), 2 * h);
    centred("TROUBLE SHOOTING", 3 * h);
    // The rule goes seven line heights down, below the three centred titles. With h=200 the titles
    // sit at 200, 400 and 600, and the rule at 1400.
    report::PrintRule(7 * h);
}

bool frmTroubleShoot::PrintTrouble() {
    auto &p = zor::printer::Printer();
    // An empty device name is taken as no printer: the user is told, nothing is printed and false
    // is returned.
    if (p.DeviceName().empty()) {
        ErrMsg("No printer is available. The trouble-shooting list was not printed.");
        return false;
    }
    report::ReportJob job("The trouble-shooting list");
    p.SetPaperSize(zor::printer::kPaperLetter);
    // page_ is reset on every print, so a second printout also numbers from 1.
    page_ = 1;
    p.Print("");
    report::SetFont("Courier New", 8);
    // Rows take their y from pages and report each one with RowDone. The callback given here
    // advances page_ and reprints the heading.
    report::PageBreaker pages(
        report::SummaryLinesPerPage(), 10,
        [this] {
            ++page_;
            PrintTroubleHeading();
        },
        report::Whole::Down);
    PrintTroubleHeading();
    zor::ListView &lv = *lvTroubleShoot;
    // The items are indexed from 1 through Count(). After a column sort, the printout follows the
    // sorted order.
    for (int i = 1; i <= lv.ListItems().Count(); ++i) {
        report::PrintAt(1, pages.Y(), lv.ListItems()(i).Text());
        pages.RowDone();
    }
    // The result is whatever the job reports when it finishes.
    return job.Finish();
}

} // namespace zorvane
