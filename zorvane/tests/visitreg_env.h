// The visit form's tests' world: the stand-in with the visit fixture
// (tests/visit beside the demo's dictionaries), patient 1 in the chart, and
// the form opened modally through its opener around a test's steps.
#pragma once

#include "chart_bh_env.h"
#include "sweep_env.h"

#include "platform/forms/environment.h"
#include "zorvane/behavioral/frmVisitReg.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/common/places.h"
#include "zorvane/referral/referralform.h"
#include "zorvane/startup/startup_globals.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace visitreg_env {

using namespace zorvane;
using bh_env::ReadText;
using zor::robot::Robot;

// The fixture's day: the young patients' ages are counted to it.
inline const char *kToday = "12/13/26 10:00";

class VisitRegTest : public ::testing::Test {
protected:
    void SetUp() override { Start("CLIN1234", "CLIN!5678"); }

    void Start(const char *access, const char *verify, const char *today = kToday, const std::string &globals = "") {
        env.reset();
        Robot::Get().Reset();
        const std::string day = today;
        rt::SetClock([day] { return *rt::CDate(day); });
        testenv::Options o;
        o.fixture = "tests/visit";
        o.globalsText = globals;
        const std::string dd = std::string(VARNIX_FIXTURE_DIR) + "/demo/";
        for (const char *name : {"patients.dd", "site.dd", "security.dd", "choosers.dd", "chart.dd", "lists.dd",
                                 "referrals.dd", "specials.dd", "behavioral.dd", "meds.dd"})
            o.dictionaryText += ReadText(dd + name);
        // A second division, where patient 1 has a chart too.
        o.siteText = bh_env::Site() + "division 2 \"SOUTHSIDE CLINIC\" station=102\n";
        o.accessCode = access;
        o.verifyCode = verify;
        env = std::make_unique<testenv::TestEnv>(o);
        ASSERT_TRUE(env->Ok()) << env->Error();
        env->SetUserKeys(bh_env::kKeys);
        gbPIMS53 = kTrue;
        gbCheckOwnRecord = kFalse;
        gbLogAllAccess = kFalse;
        gsUserSSN = "900000002";
        Patient("1", "VISIT,REGINA");
        gbChartMode = kTrue;
        gsDataViewStart = "01/01/24";
        gsDataViewEnd = "12/31/26";
        gsLastError.clear();
        PatientOpeners() = {};
        ConnectVisitReg();
    }
    void TearDown() override {
        Robot::Get().CheckAllUsed();
        for (zor::Form *f : zor::Forms()) f->Discard();
        env.reset();
        PatientOpeners() = {};
        ClearCurrentPatient();
        gbChartMode = kFalse;
        gbEditMode = kFalse;
        gsBHRecordIEN.clear();
        rt::ResetClock();
    }

    static void Patient(const std::string &ien, const std::string &name) {
        ClearCurrentPatient();
        gsPatientIEN = ien;
        gsPatientName = name;
    }

    // Opens a new visit of the type (edit empty) or the stored visit, and
    // runs `inside` while the window shows.
    void Open(const std::string &type, const std::string &visit, const std::function<void(frmVisitReg &)> &inside) {
        gbEditMode = visit.empty() ? kFalse : kTrue;
        gsBHRecordIEN = visit;
        gsVisitTypeCode = type;
        bool ran = false;
        Robot::Get().OnModal("frmVisitReg", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmVisitReg &>(f);
            ran = true;
            inside(w);
            if (w.IsLoaded()) {
                // Closed unsaved, the window asks; the test's steps are done.
                if (!gbDataChanged && !w.bClosedAtLoad)
                    Robot::Get().ExpectMsgBox("Save Data before closing?", zor::vbNo);
                w.CloseBox();
            }
        });
        ASSERT_TRUE(PatientOpeners().VisitReg);
        PatientOpeners().VisitReg();
        EXPECT_TRUE(ran) << "the window did not show";
    }

    // What a new visit needs besides its pages to pass the save's checks,
    // chosen as a user chooses it: the header and one problem.
    static void FillNewVisitHeader(frmVisitReg &w) {
        auto &r = Robot::Get();
        r.Choose(w.cmbProgram, "MENTAL HEALTH");
        // What the programme's parameters leave empty is looked up.
        const struct {
            zor::Label &shown;
            zor::CommandButton &button;
            const char *typed;
        } lookups[] = {{w.lblLocation, w.cmdLocation, "NORTHSIDE"},
                       {w.lblClinic, w.cmdClinic, "MENTAL HEALTH"},
                       {w.lblTypeOfContact, w.cmdTypeOfContact, "OUTPATIENT"},
                       {w.lblCommunityOfService, w.cmdCommunityOfService, "EAGLE BUTTE"},
                       {w.lblActivity, w.cmdActivity, "INDIVIDUAL"}};
        for (const auto &l : lookups) {
            if (!l.shown.Caption().empty()) continue;
            bh_env::ShowPageOf(l.button);
            bh_env::ChooseNext(l.typed);
            r.Click(l.button);
            EXPECT_NE(l.shown.Caption(), "") << l.button.Name();
        }
        bh_env::Enter(w.txtActivityTime, "45");
        // One problem, from the problem chooser.
        bh_env::ShowPageOf(w.cmdAxis1Add);
        bh_env::ChooseNext("MAJOR DEPRESSIVE");
        r.Click(w.cmdAxis1Add);
        EXPECT_EQ(w.lvAxis1.ListItems().Count(), 1);
    }

    static std::vector<int> VisiblePages(frmVisitReg &w) {
        std::vector<int> pages;
        for (int i = 0; i < frmVisitReg::kPageCount; ++i)
            if (w.SSTab1.TabVisible(i)) pages.push_back(i);
        return pages;
    }

    std::unique_ptr<testenv::TestEnv> env;
};

// The row (from 1) of the chart's visit list for `visit`; 0 when none.
inline int VisitRow(frmChart &c, const std::string &visit) {
    for (int i = 1; i <= c.lvVisit.ListItems().Count(); ++i)
        if (c.lvVisit.ListItems()(i).SubItem(8) == visit) return i;
    return 0;
}

// The user's next look at the chart's visits, the Visit page shown: another
// page of the BH tab chosen, then the Visit page again.
inline void BackToVisits(frmChart &c) {
    Robot::Get().ClickTab(c.tabBHV, 0);
    Robot::Get().ClickTab(c.tabBHV, 1);
}

// Whether the chart's visit list shows the store's visits: each of `held`
// listed, and no row of a visit the store does not hold.
inline bool ListsVisitsHeld(varnix::Globals &g, frmChart &c, const std::vector<std::string> &held) {
    for (const std::string &visit : held)
        if (VisitRow(c, visit) == 0) return false;
    for (int i = 1; i <= c.lvVisit.ListItems().Count(); ++i) {
        const std::string visit = c.lvVisit.ListItems()(i).SubItem(8);
        if (visit.empty() || g.data("KELVOREC", {visit}) == 0) return false;
    }
    return true;
}

// What the chart's visit list shows of a visit's entries in a file linked
// to it (its education topics, its health factors): the name, in `names`,
// of the first entry the store holds by entry number; "" when none.
inline std::string FirstLinkedName(varnix::Globals &g, const std::string &global,
                                   const std::string &visit, const std::string &names) {
    const std::string first = g.order(global, {"AD", visit, ""});
    if (first.empty()) return "";
    const std::string named = varnix::Piece(g.get(global, {first, "0"}), '^', 1);
    return varnix::Piece(g.get(names, {named, "0"}), '^', 1);
}

// The look at the chart after the visit form closed on a filing in doubt
// about visit `visit`'s entries in `global`: the Visit page chosen again
// shows the first of them (sub-item `column`) as the store holds it.
inline sweep_env::Look FirstLinkedLook(varnix::Globals &g, frmChart &c, const std::string &visit,
                                       const std::string &global, const std::string &names,
                                       int column) {
    return {chartplace::kBHVisits, [&c] { BackToVisits(c); },
            [&g, &c, visit, global, names, column] {
                const int row = VisitRow(c, visit);
                return row > 0 && c.lvVisit.ListItems()(row).SubItem(column) ==
                                      FirstLinkedName(g, global, visit, names);
            }};
}

// The requests of the steps of a save that read or file `files`, for cuts
// at each of them: their numbers among every request `save` sends (1 for
// its first), for each file from the first request on it to the last, with
// the closing of its record sets right after.
inline std::vector<int> StepPlaces(varnix::Server &server, const std::vector<std::string> &files,
                                   const std::function<void()> &save) {
    std::mutex mutex;
    std::vector<std::string> names;                     // every request so far
    std::map<std::string, std::pair<int, int>> onFiles; // file: first and last request on it
    server.setRequestLog(true);
    server.takeRequestLog();
    const char *kinds[] = {"WEX GETDE", "WEX GENLIST", "WEX FILER"};
    std::map<std::string, varnix::Procedure> real;
    for (const char *kind : kinds) {
        real[kind] = server.procedure(kind);
        server.registerProcedure(kind, [&, kind](varnix::Session &session, const varnix::Request &r) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                for (std::string &name : server.takeRequestLog()) names.push_back(std::move(name));
                const std::string file = r.piece(2);
                if (std::find(files.begin(), files.end(), file) != files.end()) {
                    auto [it, fresh] = onFiles.try_emplace(file, int(names.size()), int(names.size()));
                    it->second.second = int(names.size());
                }
            }
            return real[kind](session, r);
        });
    }
    save();
    for (const char *kind : kinds) server.registerProcedure(kind, real[kind]);
    for (std::string &name : server.takeRequestLog()) names.push_back(std::move(name));
    server.setRequestLog(false);
    std::vector<int> places;
    for (auto [file, range] : onFiles) {
        while (range.second < int(names.size()) && names[size_t(range.second)] == "WEX DESTRUCTOR") ++range.second;
        for (int n = range.first; n <= range.second; ++n)
            if (std::find(places.begin(), places.end(), n) == places.end()) places.push_back(n);
    }
    std::sort(places.begin(), places.end());
    return places;
}

} // namespace visitreg_env
