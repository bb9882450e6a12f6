#include "zorvane/startup/frmTroubleShoot.h"

#include "platform/forms/environment.h"
#include "platform/printer/printer.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/startup/startup.h"

#include <algorithm>
#include <cmath>

namespace zorvane {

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
    lv.ColumnHeaders().Clear();
    lv.ListItems().Clear();
    lv.ColumnHeaders().Add(-1, "", "Name", static_cast<int>(std::lround(80.0 * TextWidth("X"))));
    ApplyKeysToControls(*this);
    for (zor::Form *form : zor::Forms()) {
        for (zor::Control *c : form->Controls()) {
            if (!c) continue;
            const std::string &tag = c->Tag().empty() ? c->KeyTag() : c->Tag();
            std::string caption = c->CaptionProperty().value_or(std::string());
            std::string tip = c->HasToolTip() ? c->ToolTipText() : std::string();
            lv.ListItems().Add(-1, "",
                               form->Name() + "^" + form->Tag() + "^" + c->Name() + "^" + tag +
                                   "^" + caption + "^" + tip);
        }
    }
    for (const std::string &name : TroubleShootProcedures())
        lv.ListItems().Add(-1, "", name);
    zor::Screen::SetMousePointer(zor::vbDefault);
}

void frmTroubleShoot::Form_Resize() {
    SyncWindowState(*this);
}

void frmTroubleShoot::PrintTroubleHeading() {
    auto &p = zor::printer::Printer();
    p.Print("");
    p.SetFontName("Courier New");
    p.SetFontSize(8);
    p.SetFontBold(false);
    p.SetFontItalic(false);
    const double h = p.TextHeight("X");
    const double width = p.ScaleWidth();
    auto centred = [&](const std::string &text, double y) {
        p.SetCurrentX(std::floor((width - p.TextWidth(text)) / 2));
        p.SetCurrentY(y);
        p.Print(text);
    };
    if (page_ == 1) {
        p.SetCurrentX(1);
        p.SetCurrentY(1);
        p.Print(rt::Format(rt::Now(), "mm/dd/yy"));
        const std::string time = rt::Format(rt::Now(), "hh:nn");
        p.SetCurrentX(std::floor(width - p.TextWidth(time)));
        p.SetCurrentY(1);
        p.Print(time);
    } else {
        centred("Page - " + rt::Format(double(page_), "##"), 1);
    }
    centred("*** TROUBLE SHOOTING INFORMATION ***", h);
    centred(ServerFacility(), 2 * h);
    centred("TROUBLE SHOOTING", 3 * h);
    p.Line(1, 7 * h, width, 7 * h);
}

bool frmTroubleShoot::PrintTrouble() {
    auto &p = zor::printer::Printer();
    if (p.DeviceName().empty()) {
        ErrMsg("No printer is available. The trouble-shooting list was not printed.");
        return false;
    }
    p.SetPaperSize(zor::printer::kPaperLetter);
    page_ = 1;
    p.Print("");
    p.SetFontName("Courier New");
    p.SetFontSize(8);
    p.SetFontBold(false);
    p.SetFontItalic(false);
    const double h = p.TextHeight("X");
    const double linesPerPage = p.ScaleHeight() / h - 3;
    PrintTroubleHeading();
    int line = 10;
    zor::ListView &lv = *lvTroubleShoot;
    for (int i = 1; i <= lv.ListItems().Count(); ++i) {
        p.SetCurrentX(1);
        p.SetCurrentY(line * h);
        p.Print(lv.ListItems()(i).Text());
        int next = line + 1;
        if (next > linesPerPage) {
            const std::string continued = "Continued";
            p.SetCurrentX(std::floor((p.ScaleWidth() - p.TextWidth(continued)) / 2));
            p.SetCurrentY((line + 2) * h);
            p.Print(continued);
            p.NewPage();
            ++page_;
            PrintTroubleHeading();
            next = 10;
        }
        line = next;
    }
    if (!p.EndDoc()) {
        ErrMsg("The trouble-shooting list could not be printed: " + p.LastError());
        return false;
    }
    return true;
}

} // namespace zorvane
