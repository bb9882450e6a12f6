// A row chosen in a list that is read again. The user chooses a row; the
// store then changes so that the rows move (an entry added before the one
// chosen) and, later, the chosen entry goes; the user takes the action that
// reads the list again. The choice stays on the same entry (by its number),
// or on none once the entry is gone, and what acts on the chosen entry
// follows: its buttons usable with an entry chosen, not without.
#include "rereads_env.h"
#include "storechange.h"
#include "testenv.h"

#include "platform/controls/listview.h"
#include "platform/forms/defaultform.h"
#include "platform/testing/robot.h"
#include "zorvane/behavioral/frmAdm.h"
#include "zorvane/behavioral/frmGroup.h"
#include "zorvane/behavioral/frmSui.h"
#include "zorvane/behavioral/frmVisit.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/chartlists.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/chart/frmChart_bh.h"
#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/clinical/frmChangeVView.h"
#include "zorvane/clinical/frmImmAdd.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/places.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"
#include "zorvane/startup/startup_globals.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace sweep_reads_choice_test_cases {

using namespace zorvane;
using zor::robot::Robot;

// ---- a list, its choice and what follows it ---------------------------------

// Where a case's list is once shown: the list and the sub-item holding its
// rows' entry numbers, the buttons that act on the chosen entry, what else
// must agree with the choice, and the user's action that reads the list
// again (`gone`: the entry chosen is no longer in the store).
struct Place {
    zor::ListView *list = nullptr;
    int entryColumn = 0;
    std::vector<zor::CommandButton *> buttons;
    std::function<std::string()> disagrees; // what does not agree with the choice, or ""
    std::function<void(bool gone)> reread;
};

int RowOf(zor::ListView &list, int column, const std::string &entry) {
    for (int i = 1; i <= list.ListItems().Count(); ++i)
        if (list.ListItems()(i).SubItem(column) == entry) return i;
    return 0;
}

// The choice is on `entry` ("" for none), and what acts on it follows.
void ExpectChoiceOn(const Place &p, const std::string &entry, const std::string &when) {
    const zor::ListItem *row = p.list->SelectedItem();
    if (entry.empty()) {
        EXPECT_EQ(row, nullptr) << when << ": row " << (row ? row->Index() : 0) << " (entry "
                                << (row ? row->SubItem(p.entryColumn) : "")
                                << ") is drawn as chosen";
    } else if (!row) {
        ADD_FAILURE() << when << ": no row is chosen; entry " << entry << " is at row "
                      << RowOf(*p.list, p.entryColumn, entry);
    } else {
        EXPECT_EQ(row->SubItem(p.entryColumn), entry)
            << when << ": the choice is on row " << row->Index() << ", another entry; entry "
            << entry << " is at row " << RowOf(*p.list, p.entryColumn, entry);
    }
    for (const zor::CommandButton *b : p.buttons)
        EXPECT_EQ(b->Enabled(), row != nullptr)
            << when << ": " << b->Name()
            << (b->Enabled() ? " is enabled with no row chosen" : " is disabled with a row chosen");
    if (p.disagrees) EXPECT_EQ(p.disagrees(), "") << when;
}

// The user chooses a row below the first date; an entry is added before it
// (a copy of the first row's) and the list is read again; then the entry
// chosen is deleted and the list read again.
void ChooseThenReadAgain(varnix::Server &server, const std::string &file, Place &p) {
    zor::ListView &list = *p.list;
    auto entryAt = [&](int i) { return list.ListItems()(i).SubItem(p.entryColumn); };
    ASSERT_GE(list.ListItems().Count(), 2) << "the list has fewer than two rows: nothing can move";
    const std::string firstText = list.ListItems()(1).Text();
    int chosenRow = 0;
    for (int i = 2; i <= list.ListItems().Count() && !chosenRow; ++i) {
        const std::string text = list.ListItems()(i).Text();
        if (text != " " && text != firstText && !entryAt(i).empty()) chosenRow = i;
    }
    ASSERT_GT(chosenRow, 0) << "no row stands below the first row's date";
    const std::string chosen = entryAt(chosenRow);
    Robot::Get().ChooseRow(list, chosenRow);
    ExpectChoiceOn(p, chosen, "chosen");

    ASSERT_NE(storechange::CopyEntry(server, file, entryAt(1)), "")
        << "entry " << entryAt(1) << " of " << file;
    p.reread(false);
    if (::testing::Test::HasFatalFailure()) return;
    ExpectChoiceOn(p, chosen, "an entry added before it and the list read again");
    ASSERT_NE(RowOf(list, p.entryColumn, chosen), chosenRow)
        << "the rows did not move: keeping the row by its place would pass";

    ASSERT_TRUE(storechange::DeleteEntry(server, file, chosen));
    p.reread(true);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(RowOf(list, p.entryColumn, chosen), 0) << "the entry deleted is still listed";
    ExpectChoiceOn(p, "", "the entry deleted and the list read again");
}

// ---- the cases ----------------------------------------------------------------

const std::vector<std::string> kKeys = {
    "ZORVANE", "ZORTCV", "ZORTPR", "ZORTRX",   "ZORTLR",  "ZORTPV", "ZORTMS", "ZORTSP",
    "ZORTPC",  "ZORTEP", "ZORBHT", "ZORSUI",   "ZORSPRC", "ZORSPP", "ZORIMA", "ZORIMDH",
    "ZORIMDF", "ZORMSA", "ZORMSE", "ZORBHDEL", "ZORBHV",  "ZORBHA", "ZORBHG"};

class ChoiceTest;
struct ChoiceCase;
void PrintTo(const ChoiceCase &c, std::ostream *os);

struct ChoiceCase {
    const char *name;
    const char *file; // where the list's entries are kept
    // Shows the list with the server's rows and runs `check` on it.
    std::function<void(ChoiceTest &, const std::function<void(Place &)> &check)> within;
};

class ChoiceTest : public rereads_env::ChartRereadTest,
                   public ::testing::WithParamInterface<ChoiceCase> {
public:
    void SetUp() override { StartListsChart(kKeys); }
    void TearDown() override {
        zor::DiscardDefaultForm<frmAdm>();
        zor::DiscardDefaultForm<frmSui>();
        ChartRereadTest::TearDown();
    }
    using ChartRereadTest::InChart;
    varnix::Server &Server() { return env->Server(); }
};

// "Change View" on the Labs tab, answered OK: the chart is read again.
void ChangeView(frmChart &c) {
    auto &r = Robot::Get();
    r.ClickTab(c.tabChart, frmChart::TabLabs);
    r.OnModal("frmChangeVView", [&](zor::Form &f) { r.Click(f, "cmdOK"); });
    r.Click(c.cmdChangeVView);
}

// The place marked (a filing there in doubt), then the user leaves the tab
// and comes back to it.
void MarkedThenBack(frmChart &c, const char *place, int tab) {
    MarkUnseen(place);
    auto &r = Robot::Get();
    r.ClickTab(c.tabChart, tab == frmChart::TabCover ? frmChart::TabProb : frmChart::TabCover);
    r.ClickTab(c.tabChart, tab);
}

// On the BH tab the user moves to another page and back.
void MarkedThenPageBack(frmChart &c, const char *place, int page) {
    MarkUnseen(place);
    auto &r = Robot::Get();
    r.ClickTab(c.tabBHV, page == 1 ? 2 : 1);
    r.ClickTab(c.tabBHV, page);
}

using Open = std::function<Place(frmChart &)>;
using ChartRoute = std::function<void(frmChart &, bool gone)>;

ChoiceCase InChart(const char *name, const char *file, const char *search, const char *patient,
                   Open open, ChartRoute route) {
    return {name, file, [=](ChoiceTest &t, const std::function<void(Place &)> &check) {
                t.InChart(search, patient, [&](frmChart &c) {
                    Place p = open(c);
                    if (::testing::Test::HasFatalFailure()) return;
                    p.reread = [&c, route](bool gone) { route(c, gone); };
                    check(p);
                });
            }};
}

Place Measurements(frmChart &c) {
    Robot::Get().ClickTab(c.tabChart, frmChart::TabMeas);
    return {&c.lvMeasurements, 3, {&c.cmdEditMeas}, [&c] {
                const zor::ListItem *row = c.lvMeasurements.SelectedItem();
                const long chosen = row ? std::stol("0" + row->SubItem(3)) : 0;
                return gsSelectedMeasurementIEN == chosen
                           ? std::string()
                           : "the measurement to edit is " +
                                 std::to_string(gsSelectedMeasurementIEN);
            }};
}

Place Education(frmChart &c) {
    Robot::Get().ClickTab(c.tabChart, frmChart::TabEduc);
    return {&c.lvEDProto, 8, {}, nullptr};
}

Place BHPage(frmChart &c, int page, zor::ListView &list, int column,
             std::vector<zor::CommandButton *> buttons) {
    Robot::Get().ClickTab(c.tabChart, frmChart::TabBH);
    Robot::Get().ClickTab(c.tabBHV, page);
    return {&list, column, std::move(buttons), nullptr};
}

Place Visits(frmChart &c) {
    auto &bh = c.BH();
    return BHPage(c, 1, c.lvVisit, 8,
                  {&bh.cmdVisitEdit, &c.cmdVisitDelete, &bh.cmdVisitPrint, &bh.cmdBrowseVisits});
}
Place Cases(frmChart &c) {
    return BHPage(c, 2, c.lvCase, 6, {&c.BH().cmdCaseEdit, &c.cmdCaseDelete});
}
Place Plans(frmChart &c) {
    auto &bh = c.BH();
    return BHPage(c, 3, c.lvTreatPlan, 6,
                  {&bh.cmdTreatPlanEdit, &c.cmdTreatPlanDelete, &bh.cmdTreatPlanPrint});
}
Place SuicideForms(frmChart &c) {
    auto &bh = c.BH();
    return BHPage(c, 4, c.lvSuicide, 4,
                  {&bh.cmdSuicideEdit, &c.cmdSuicideDelete, &bh.cmdSuicidePrint});
}

Place Referrals(frmChart &c) {
    auto &r = Robot::Get();
    r.ClickTab(c.tabChart, frmChart::TabSpecials);
    r.Click(c.cmdReferredCare);
    auto &s = c.Specials();
    return {&c.lvSpecials, 4, {&s.cmdModify, &s.cmdDisplay, &c.cmdPrintSpec}, nullptr};
}

Place SpecialsSuicideForms(frmChart &c) {
    auto &r = Robot::Get();
    r.ClickTab(c.tabChart, frmChart::TabSpecials);
    r.Click(c.cmdSuicide);
    return {&c.lvSpecials, 4, {&c.Specials().cmdSuiEdit, &c.cmdSuiDelete, &c.cmdSuiPrint}, nullptr};
}

// The chart's re-read of a marked place and its view change.
ChartRoute Marked(const char *place, int tab) {
    return [=](frmChart &c, bool) { MarkedThenBack(c, place, tab); };
}
ChartRoute MarkedPage(const char *place, int page) {
    return [=](frmChart &c, bool) { MarkedThenPageBack(c, place, page); };
}
ChartRoute ViewChange(int tab, int page = -1) {
    return [=](frmChart &c, bool) {
        ChangeView(c);
        Robot::Get().ClickTab(c.tabChart, tab);
        if (page >= 0) Robot::Get().ClickTab(c.tabBHV, page);
    };
}

// A list window of every patient's entries, read again by its Display.
template <class W>
ChoiceCase ListWindow(const char *name, const char *file, const char *form, void (*show)(),
                      zor::ListView W::*list, int column,
                      std::vector<zor::CommandButton W::*> buttons) {
    return {
        name, file, [=](ChoiceTest &, const std::function<void(Place &)> &check) {
            auto &r = Robot::Get();
            bool shown = false;
            r.OnModal(form, [&](zor::Form &f) {
                shown = true;
                auto &w = dynamic_cast<W &>(f);
                r.Click(w, "cmdDisplay");
                Place p{&(w.*list), column, {}, nullptr, [&](bool) { r.Click(w, "cmdDisplay"); }};
                for (zor::CommandButton W::*b : buttons)
                    p.buttons.push_back(&(w.*b));
                check(p);
                if (w.IsLoaded()) r.Click(w, "cmdClose");
            });
            show();
            EXPECT_TRUE(shown);
        }};
}

const ChoiceCase kCases[] = {
    InChart("MeasurementsMarked", "V MEASUREMENT", "alderwood", "ALDERWOOD,ADA", Measurements,
            Marked(chartplace::kMeasurements, frmChart::TabMeas)),
    InChart("MeasurementsViewChange", "V MEASUREMENT", "alderwood", "ALDERWOOD,ADA", Measurements,
            ViewChange(frmChart::TabMeas)),
    InChart("EducationMarked", "V PATIENT ED", "alderwood", "ALDERWOOD,ADA", Education,
            Marked(chartplace::kEducation, frmChart::TabEduc)),
    InChart("EducationViewChange", "V PATIENT ED", "alderwood", "ALDERWOOD,ADA", Education,
            ViewChange(frmChart::TabEduc)),
    InChart("BHVisitsMarked", "KELVO RECORD", "alderwood", "ALDERWOOD,ADA", Visits,
            MarkedPage(chartplace::kBHVisits, 1)),
    InChart("BHVisitsViewChange", "KELVO RECORD", "alderwood", "ALDERWOOD,ADA", Visits,
            ViewChange(frmChart::TabBH, 1)),
    InChart("BHCasesMarked", "KELVO CASE DATES", "alderwood", "ALDERWOOD,ADA", Cases,
            MarkedPage(chartplace::kBHCases, 2)),
    InChart("BHCasesViewChange", "KELVO CASE DATES", "alderwood", "ALDERWOOD,ADA", Cases,
            ViewChange(frmChart::TabBH, 2)),
    InChart("TreatmentPlansMarked", "KELVO PATIENT TREATMENT PLANS", "alderwood", "ALDERWOOD,ADA",
            Plans, MarkedPage(chartplace::kBHPlans, 3)),
    InChart("BHSuicideFormsMarked", "KELVO SUICIDE FORMS", "galloway", "GALLOWAY,DELPHINE",
            SuicideForms, MarkedPage(chartplace::kSuicideForms, 4)),
    InChart("ReferralsMarked", "SIVRA REFERRAL", "galloway", "GALLOWAY,DELPHINE", Referrals,
            Marked(chartplace::kReferrals, frmChart::TabSpecials)),
    // The referral chosen shown and its display closed: the referrals are
    // read again. A referral gone from the store shows nothing.
    InChart("ReferralsAfterTheDisplay", "SIVRA REFERRAL", "galloway", "GALLOWAY,DELPHINE",
            Referrals,
            [](frmChart &c, bool gone) {
                auto &r = Robot::Get();
                if (gone)
                    r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
                else
                    r.OnModal("frmDispRef", [&](zor::Form &f) { r.Click(f, "cmdExit"); });
                r.Click(c.Specials().cmdDisplay);
            }),
    InChart("SpecialsSuicideFormsMarked", "KELVO SUICIDE FORMS", "galloway", "GALLOWAY,DELPHINE",
            SpecialsSuicideForms, Marked(chartplace::kSuicideForms, frmChart::TabSpecials)),
    // The immunization window's history, read again by its History
    // Refresh: the row to load follows the choice. (The chart's
    // Immunizations page is hidden for every user: the window is opened by
    // its button's handler on the Educ tab.)
    {"ImmunizationHistoryRefresh", "V IMMUNIZATION",
     [](ChoiceTest &t, const std::function<void(Place &)> &check) {
         t.InChart("alderwood", "ALDERWOOD,ADA", [&](frmChart &c) {
             auto &r = Robot::Get();
             r.ClickTab(c.tabChart, frmChart::TabEduc);
             r.OnModal("frmImmAdd", [&](zor::Form &f) {
                 auto &w = dynamic_cast<frmImmAdd &>(f);
                 r.Click(w.cmdImmAddHistRefresh);
                 Place p{&w.lvImmAddHistory,
                         7,
                         {},
                         [&w] {
                             const zor::ListItem *row = w.lvImmAddHistory.SelectedItem();
                             const int chosen = row ? row->Index() : 0;
                             return w.nPickedRow == chosen
                                        ? std::string()
                                        : "the row to load is " + std::to_string(w.nPickedRow);
                         },
                         [&](bool) { r.Click(w.cmdImmAddHistRefresh); }};
                 check(p);
                 if (f.IsLoaded()) r.Click(f, "cmdImmAddExit");
             });
             c.cmdImmAdd.Click();
         });
     }},
    ListWindow<frmVisit>("VisitEntryDisplay", "KELVO RECORD", "frmVisit", ShowVisit,
                         &frmVisit::lvVisit, 9,
                         {&frmVisit::cmdEdit, &frmVisit::cmdDelete, &frmVisit::cmdPrint}),
    ListWindow<frmAdm>("AdministrativeEntryDisplay", "KELVO RECORD", "frmAdm", ShowAdm,
                       &frmAdm::lvAdmin, frmAdm::colIEN,
                       {&frmAdm::cmdEdit, &frmAdm::cmdDelete, &frmAdm::cmdPrint}),
    ListWindow<frmGroup>(
        "GroupEntryDisplay", "KELVO GROUP", "frmGroup", ShowGroup, &frmGroup::lvGroup,
        frmGroup::kIENColumn,
        {&frmGroup::cmdView, &frmGroup::cmdDuplicate, &frmGroup::cmdDelete, &frmGroup::cmdPrint}),
    ListWindow<frmSui>("SuicideEntryDisplay", "KELVO SUICIDE FORMS", "frmSui", ShowSui,
                       &frmSui::lvSuicide, frmSui::kIENColumn,
                       {&frmSui::cmdEdit, &frmSui::cmdDelete, &frmSui::cmdPrint}),
};

void PrintTo(const ChoiceCase &c, std::ostream *os) {
    *os << c.name;
}

TEST_P(ChoiceTest, TheChoiceFollowsItsEntryThroughAReadAgain) {
    const ChoiceCase &k = GetParam();
    bool checked = false;
    k.within(*this, [&](Place &p) {
        checked = true;
        ChooseThenReadAgain(Server(), k.file, p);
    });
    EXPECT_TRUE(checked) << "the list was never shown";
}

INSTANTIATE_TEST_SUITE_P(EveryList, ChoiceTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ChoiceCase> &info) {
                             return info.param.name;
                         });

// The patient search's More lists the next batch below the rows shown: the
// patient chosen stays chosen.
TEST_F(ChoiceTest, MorePatientsKeepsThePatientChosen) {
    auto &r = Robot::Get();
    r.OnModal("frmChoosePat", [&](zor::Form &f) {
        auto &w = dynamic_cast<frmChoosePat &>(f);
        r.Retype(w.txtEntry, "m");
        r.Click(w, "cmdDisplay");
        ASSERT_TRUE(w.cmdMore.Enabled()) << "a full page is listed";
        r.ChooseRow(w.lvChoosePat, 3);
        const std::string chosen = w.lvChoosePat.ListItems()(3).SubItem(4);
        const int before = w.lvChoosePat.ListItems().Count();
        r.Click(w, "cmdMore");
        EXPECT_GT(w.lvChoosePat.ListItems().Count(), before);
        const zor::ListItem *row = w.lvChoosePat.SelectedItem();
        ASSERT_NE(row, nullptr) << "no patient is chosen after More";
        EXPECT_EQ(row->SubItem(4), chosen);
        r.Click(w, "cmdExit");
    });
    ShowChoosePatient();
}

} // namespace sweep_reads_choice_test_cases
