// The "Hlth Sum" and "Women's Hlth" tabs, the default health summary type
// of the chart load and the pharmacy allergy data, end to end against the
// stand-in.
#include "chart_summ_env.h"

#include "zorvane/chart/frmChart_healthsum.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_summ_test_cases {

using namespace zorvane;
using namespace summ_env;

// Adds nothing to SummaryTest, so each test gets its server, user and globals from that fixture.
class HealthSummaryTest : public SummaryTest {};

// ---------------------------------------------------------------- the type

TEST_F(HealthSummaryTest, TheChartLoadTakesTheFirstAdultRegularTypeByName) {
    // Opening the chart on the Hlth Sum tab runs the chart load, which picks the type before any
    // display is asked for, so the list is still empty and Print is still disabled.
    InChart(frmChart::TabHlthSum, [&](frmChart &chart) {
        // "ADULT REGULAR EXTENDED" has the lower entry number; the name walk
        // finds "ADULT REGULAR" first.
        EXPECT_EQ(gsHSTypeName, "ADULT REGULAR");
        // The entry number comes from the same name lookup, so it pairs with "ADULT REGULAR" and
        // not with the extended type that has the lower number.
        EXPECT_EQ(gsHSTypeIEN, "2");
        EXPECT_EQ(chart.lblHSType.Caption(), "Adult Regular");
        EXPECT_EQ(chart.Lblsheet[9].Caption(), "Health Summary");
        EXPECT_FALSE(chart.cmdPrintHealthSum.Enabled());
        EXPECT_EQ(chart.lvHealthSum.ListItems().Count(), 0);
    });
}

// With the type file left out of the server, the load raises the message and must leave both
// globals exactly as they were set before the call.
TEST_F(HealthSummaryTest, AFileThatCannotBeOpenedKeepsTheTypeAndSaysSo) {
    // The fourth argument keeps the health summary types out of the server's data, and the third
    // being false signs on a non-programmer.
    Start(kClinician, kClinicianKeys, false, /*withTypes=*/false);
    gsHSTypeName = "DIABETES";
    gsHSTypeIEN = "3";
    // The box is queued before LoadHealthSummaryType so it is matched when that call raises it.
    Robot::Get().ExpectMsgBox("Unable To Open HEALTH SUMMARY TYPE File!");
    LoadHealthSummaryType();
    EXPECT_EQ(gsHSTypeName, "DIABETES");
    EXPECT_EQ(gsHSTypeIEN, "3");
}

TEST_F(HealthSummaryTest, ASiteWithoutAnAdultRegularTypeGetsAnEmptyTypeQuietly) {
    // Removing both names from the ZORHST "B" index leaves the name walk nothing to find. No box
    // is queued, so the load must clear both globals without raising one.
    varnix::Globals &g = env->Server().globals();
    for (const char *name : {"ADULT REGULAR", "ADULT REGULAR EXTENDED"})
        g.kill("ZORHST", {"B", name});
    gsHSTypeName = "DIABETES";
    gsHSTypeIEN = "3";
    LoadHealthSummaryType();
    EXPECT_EQ(gsHSTypeName, "");
    EXPECT_EQ(gsHSTypeIEN, "");
}

// A choice and a cancel in the chooser both clear what was displayed and disable Print. The label
// and the entry number keep the last chosen type through the cancel.
TEST_F(HealthSummaryTest, ChoosingATypeOrCancellingEmptiesTheSummaryAndDisablesPrint) {
    InChart(frmChart::TabHlthSum, [&](frmChart &chart) {
        Robot &r = Robot::Get();
        // A first display fills the list and enables Print, so the later checks can see the choice
        // and the cancel undo that.
        r.Click(chart.cmdHSDisplay);
        ASSERT_GT(chart.lvHealthSum.ListItems().Count(), 3);
        EXPECT_TRUE(chart.cmdPrintHealthSum.Enabled());

        // The handler is set before the click because the chooser opens modally inside it. It
        // picks the DIABETES row and confirms with OK.
        r.OnModal("frmChoose", [&](zor::Form &f) {
            r.ChooseRow(r.Get<zor::ListView>(f, "lvItems"), "DIABETES");
            r.Click(f, "cmdOK");
        });
        r.Click(chart.cmdHSType);
        EXPECT_EQ(chart.lblHSType.Caption(), "DIABETES");
        EXPECT_EQ(gsHSTypeIEN, "3");
        EXPECT_EQ(chart.lvHealthSum.ListItems().Count(), 0);
        EXPECT_FALSE(chart.cmdPrintHealthSum.Enabled());

        r.Click(chart.cmdHSDisplay);
        // The last piece of the request carries the newly chosen type's entry number, 3, where the
        // chart load's type gave 2.
        EXPECT_EQ(Requests("ZOR GETHSDATA").back(), "ZOR GETHSDATA^1^3");
        const std::vector<std::string> rows = Rows(chart.lvHealthSum);
        EXPECT_NE(std::find_if(rows.begin(), rows.end(),
                               [](const std::string &row) {
                                   return row.find("DIABETES LABS") != std::string::npos;
                               }),
                  rows.end());

        // cmdExit leaves the chooser without making a choice.
        r.OnModal("frmChoose", [&](zor::Form &f) { r.Click(f, "cmdExit"); });
        r.Click(chart.cmdHSType);
        EXPECT_EQ(chart.lblHSType.Caption(), "DIABETES");
        EXPECT_EQ(gsHSTypeIEN, "3");
        EXPECT_EQ(chart.lvHealthSum.ListItems().Count(), 0);
        EXPECT_FALSE(chart.cmdPrintHealthSum.Enabled());
    });
}

// ---------------------------------------------------------------- Display

TEST_F(HealthSummaryTest, DisplayListsTheStandInSummaryOfTheType) {
    InChart(frmChart::TabHlthSum, [&](frmChart &chart) {
        Robot::Get().Click(chart.cmdHSDisplay);
        // A single request goes out for the display, and it ends in the load's type entry number
        // 2.
        EXPECT_EQ(Requests("ZOR GETHSDATA"), std::vector<std::string>{"ZOR GETHSDATA^1^2"});
        const std::vector<std::string> rows = Rows(chart.lvHealthSum);
        auto has = [&](const std::string &part) {
            return std::any_of(rows.begin(), rows.end(), [&](const std::string &row) {
                return row.find(part) != std::string::npos;
            });
        };
        EXPECT_TRUE(has("PATIENT,ONE   ADULT REGULAR SUMMARY"));
        EXPECT_TRUE(has("TYPE 2 DIABETES"));
        EXPECT_TRUE(has("132/84"));
        EXPECT_TRUE(has("HGB A1C"));
        EXPECT_EQ(chart.lvHealthSum.ColumnHeaders()(1).Text(), "Health Summary Display");
    });
}

TEST_F(HealthSummaryTest, DisplayTakesEachReplyFormAsTheTabShouldShowIt) {
    InChart(frmChart::TabHlthSum, [&](frmChart &chart) {
        Robot &r = Robot::Get();
        struct Case {
            const char *name;
            std::string reply;
            std::vector<std::string> rows;
            bool printAfter;
            const char *message; // expected error box, or nullptr
        };
        // The cases run in this order over one list. The empty-reply and server-message cases
        // expect the rows A and B left by the case before them, and Print stays enabled from the
        // first display, so reordering the cases changes their results.
        const std::vector<Case> cases = {
            // An empty record is no row.
            {"empty record skipped",
             "3" + RS + "ONE" + RS + "" + RS + "THREE" + RS,
             {"ONE", "THREE"},
             true,
             nullptr},
            // Records beyond those present are not made up.
            {"count above the records", "5" + RS + "A" + RS + "B" + RS, {"A", "B"}, true, nullptr},
            // Earlier rows stay, the message row follows, Print unchanged.
            {"empty reply", "", {"A", "B", "No Health Summary Data Returned!"}, true, nullptr},
            // The server's message; the list stays.
            {"server message",
             "-1" + RS + "Health summary type 9 does not exist." + RS,
             {"A", "B", "No Health Summary Data Returned!"},
             true,
             "Health summary type 9 does not exist."},
            // Nothing to list: an empty list, Print by the key rule.
            {"count of 0", "0" + RS, {}, true, nullptr},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            // Sets the server's reply to the display request for this case only.
            Answer("ZOR GETHSDATA", c.reply);
            // The box must be queued before the click that raises it.
            if (c.message) r.ExpectMsgBox(c.message);
            r.Click(chart.cmdHSDisplay);
            EXPECT_EQ(Rows(chart.lvHealthSum), c.rows);
            EXPECT_EQ(chart.cmdPrintHealthSum.Enabled(), c.printAfter);
        }
        // An empty reply before any display leaves Print disabled.
        Answer("ZOR GETHSDATA", std::nullopt);
        // Cancelling the chooser empties the list and disables Print, which gives a clean state
        // before the empty reply.
        r.OnModal("frmChoose", [&](zor::Form &f) { r.Click(f, "cmdExit"); });
        r.Click(chart.cmdHSType);
        Answer("ZOR GETHSDATA", "");
        r.Click(chart.cmdHSDisplay);
        // From that clean state the empty reply gives only the message row and leaves Print
        // disabled. In the cases above, Print stayed enabled from the earlier displays.
        EXPECT_EQ(Rows(chart.lvHealthSum),
                  std::vector<std::string>{"No Health Summary Data Returned!"});
        EXPECT_FALSE(chart.cmdPrintHealthSum.Enabled());
    });
}

// Each case restarts the server and signs on its own user. Print is disabled until a display, then
// enabled for a holder of ZORHSP and for a programmer who holds no keys.
TEST_F(HealthSummaryTest, PrintFollowsTheKeyAfterADisplay) {
    struct Case {
        const char *name;
        User user;
        std::vector<std::string> keys;
        bool programmer;
        bool print;
    } const cases[] = {
        {"holder of ZORHSP", kClinician, kClinicianKeys, false, true},
        {"without ZORHSP", kClerk, kClerkKeys, false, false},
        {"programmer", kProgrammer, {}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Start replaces the previous case's environment, so the cases share no state.
        Start(c.user, c.keys, c.programmer);
        InChart(frmChart::TabHlthSum, [&](frmChart &chart) {
            EXPECT_FALSE(chart.cmdPrintHealthSum.Enabled());
            Robot::Get().Click(chart.cmdHSDisplay);
            EXPECT_GT(chart.lvHealthSum.ListItems().Count(), 3);
            EXPECT_EQ(chart.cmdPrintHealthSum.Enabled(), c.print);
        });
    }
}

TEST_F(HealthSummaryTest, TheStandInRefusesAUserWithoutTheDisplayKey) {
    // The viewer sees the tab (and is given the button here) but the server
    // answers only holders of ZORHSD.
    Start(kViewer, {"ZORTHS"});
    // The client side gets both keys so the tab offers Display, while the keys passed to Start
    // hold only ZORTHS.
    env->SetClientKeys({"ZORTHS", "ZORHSD"});
    InChart(frmChart::TabHlthSum, [&](frmChart &chart) {
        // The expected box names the missing key. After it the list stays empty and Print stays
        // disabled.
        Robot::Get().ExpectMsgBox("ZORHSD");
        Robot::Get().Click(chart.cmdHSDisplay);
        EXPECT_EQ(chart.lvHealthSum.ListItems().Count(), 0);
        EXPECT_FALSE(chart.cmdPrintHealthSum.Enabled());
    });
}

// ---------------------------------------------------------------- Women's Hlth

class WomensHealthTest : public SummaryTest {};

TEST_F(WomensHealthTest, DisplayListsTheScreeningsNewestFirst) {
    InChart(frmChart::TabWomens, [&](frmChart &chart) {
        EXPECT_EQ(chart.Lblsheet[11].Caption(), "Women's Health");
        EXPECT_EQ(chart.lvTarselDisplay.ListItems().Count(), 0);
        Robot::Get().Click(chart.cmdTarselDisplay);
        // The request carries one piece after the procedure name. The health summary request also
        // carries the type.
        EXPECT_EQ(Requests("ZOR GETTARSELDATA"), std::vector<std::string>{"ZOR GETTARSELDATA^1"});
        const std::vector<std::string> rows = Rows(chart.lvTarselDisplay);
        ASSERT_EQ(rows.size(), 4u);
        // Rows are laid out in fixed-width columns, so the checks compare leading slices. The
        // later screening sits above the earlier one at index 3.
        EXPECT_EQ(rows[2].substr(0, 40), "MAMMOGRAM SCREENING  01/15/26  BI-RADS 1");
        EXPECT_EQ(rows[3].substr(0, 31), "PAP SMEAR            03/10/25  ");
        EXPECT_NE(rows[3].find("SCREENER,SAM"), std::string::npos);
        EXPECT_EQ(chart.lvTarselDisplay.FontName(), "Courier New");
    });
}

// Unlike the Hlth Sum tab, each display here empties the list first. A server message leaves it
// empty, and an empty reply leaves only the message row.
TEST_F(WomensHealthTest, EachReplyFormFillsTheListAsItShould) {
    InChart(frmChart::TabWomens, [&](frmChart &chart) {
        Robot &r = Robot::Get();
        struct Case {
            const char *name;
            std::string reply;
            std::vector<std::string> rows;
            const char *message;
        };
        const std::vector<Case> cases = {
            {"one empty record of three",
             "3" + RS + "A" + RS + "" + RS + "C" + RS,
             {"A", "C"},
             nullptr},
            {"server message over an empty list",
             "-1" + RS + "Patient 1 does not exist." + RS,
             {},
             "Patient 1 does not exist."},
            {"count of 0", "0" + RS, {}, nullptr},
            {"empty reply", "", {"No Women's Health Summary Data Returned!"}, nullptr},
            {"count above the records", "4" + RS + "A" + RS, {"A"}, nullptr},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            Answer("ZOR GETTARSELDATA", c.reply);
            // Each display starts from a list with rows in it.
            chart.lvTarselDisplay.ListItems().Add(-1, "", "OLD ROW");
            if (c.message) r.ExpectMsgBox(c.message);
            r.Click(chart.cmdTarselDisplay);
            EXPECT_EQ(Rows(chart.lvTarselDisplay), c.rows);
        }
    });
}

TEST_F(WomensHealthTest, APatientWithoutScreeningsGetsAnEmptyList) {
    // With patient 3 selected, the display ends with an empty list and no box is queued.
    gsPatientIEN = "3";
    InChart(frmChart::TabWomens, [&](frmChart &chart) {
        Robot::Get().Click(chart.cmdTarselDisplay);
        EXPECT_EQ(chart.lvTarselDisplay.ListItems().Count(), 0);
    });
}

// ---------------------------------------------------------------- allergies

// The pharmacy's allergy list is reached from the chart's medications.
class RxAllergyTest : public SummaryTest {
protected:
    void SetUp() override {
        // Each test in this fixture signs on as the clinician with ZORTRX added to the usual keys.
        std::vector<std::string> keys = kClinicianKeys;
        keys.push_back("ZORTRX");
        Start(kClinician, keys);
    }
};

TEST_F(RxAllergyTest, TheDataAreFetchedOncePerChartLoad) {
    InChart(-1, [&](frmChart &) {
        // The chart load leaves the flag unset, so the first call fetches.
        EXPECT_EQ(gbRXAllergyLoaded, kFalse);
        // GetRxAllergyData fills gsRXAllergyData and sets gbRXAllergyLoaded. The checks compare
        // only the part before the first \x04 byte.
        GetRxAllergyData();
        EXPECT_EQ(gbRXAllergyLoaded, kTrue);
        EXPECT_EQ(Requests("ZOR RXALLERGY DATA"), std::vector<std::string>{"ZOR RXALLERGY DATA^1"});
        EXPECT_EQ(gsRXAllergyData.substr(0, gsRXAllergyData.find('\x04')),
                  "3" + RS + "PENICILLIN^DRUG^VERIFIED^HIVES^ALLERGY^OBSERVED^IGE MEDIATED^" +
                      "HIVES;ITCHING" + RS + "PEANUTS^FOOD^UNVERIFIED^ANAPHYLAXIS^ALLERGY^" +
                      "HISTORICAL^IGE MEDIATED^THROAT SWELLING" + RS);
    });
    // The next patient's chart load clears the flag.
    gsPatientIEN = "2";
    InChart(-1, [&](frmChart &) {
        // The new chart load resets the flag, so the fetch runs again, this time for patient 2.
        EXPECT_EQ(gbRXAllergyLoaded, kFalse);
        GetRxAllergyData();
        EXPECT_EQ(gsRXAllergyData.substr(0, gsRXAllergyData.find('\x04')),
                  "1" + RS + "NO KNOWN ALLERGIES" + RS);
    });
    gsPatientIEN = "3";
    // Outside a chart, the call fetches for patient 3 and gets that patient's single record.
    GetRxAllergyData();
    EXPECT_EQ(gsRXAllergyData.substr(0, gsRXAllergyData.find('\x04')),
              "1" + RS + "NO ALLERGY ASSESSMENT" + RS);
}

TEST_F(RxAllergyTest, AFailedFetchIsShownAndAskedAgainNextTime) {
    // Each failed reply, empty or "ERROR", raises the box and leaves the flag unset so the next
    // call fetches again. It also clears the data left from an earlier patient.
    for (const std::string &failed : {std::string(), std::string("ERROR")}) {
        SCOPED_TRACE(failed);
        // The data and the flag are preset as if an earlier patient's fetch had filled them.
        gsRXAllergyData = "2" + RS + "AN EARLIER PATIENT'S^DRUG" + RS;
        gbRXAllergyLoaded = kFalse;
        Answer("ZOR RXALLERGY DATA", failed);
        Robot::Get().ExpectMsgBox("Unable To Get Pharmacy Allergy Data!");
        GetRxAllergyData();
        EXPECT_EQ(gbRXAllergyLoaded, kFalse);
        EXPECT_EQ(gsRXAllergyData, "");
    }
    // The server's message is data for the allergy window to show.
    Answer("ZOR RXALLERGY DATA", "-1" + RS + "Patient 1 does not exist." + RS);
    // A -1 reply does not count as a failure here: it is kept whole and marks the data as loaded.
    GetRxAllergyData();
    EXPECT_EQ(gbRXAllergyLoaded, kTrue);
    EXPECT_EQ(gsRXAllergyData.substr(0, gsRXAllergyData.find('\x04')),
              "-1" + RS + "Patient 1 does not exist." + RS);
}

} // namespace chart_summ_test_cases
