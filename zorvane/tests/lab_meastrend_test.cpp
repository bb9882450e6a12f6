// The measurement trend window on the chart's gaMeasurements: the types and
// their counts (blood pressure split in two), a type's values oldest first,
// the numbers-only switch with its gaps, the chart's empty placeholder, the
// printout, and the first row made current on every activation.
#include "testenv.h"

#include "platform/graph/graph.h"
#include "platform/printer/printer.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "zorvane/chart/measurements.h"
#include "zorvane/common/globals.h"
#include "zorvane/lab/frmMeasTrends.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace lab_meastrend_test_cases {

using namespace zorvane;
using zor::robot::Robot;
namespace printer = zor::printer;

// Collects one column of every row, from row 1 to Count(), since ListItems is 1-based: column 0 is
// the row's own Text and any other number is that SubItem. An empty list gives an empty vector.
std::vector<std::string> Column(zor::ListView &lv, int sub) {
    std::vector<std::string> out;
    for (int i = 1; i <= lv.ListItems().Count(); ++i)
        out.push_back(sub == 0 ? lv.ListItems()(i).Text() : lv.ListItems()(i).SubItem(sub));
    return out;
}

// Builds one measurement record as "date^type^value^ien", always on March at 10:15, padding a
// one-digit day with a zero. For example Meas(4, "PULSE", "72", 9) gives
// "03/04/26@10:15^PULSE^72^9".
std::string Meas(int day, const std::string &type, const std::string &value, int ien) {
    return "03/" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "/26@10:15^" + type + "^" +
           value + "^" + std::to_string(ien);
}

class MeasTrend : public ::testing::Test {
protected:
    // The patient name set here is the one the printout test looks for. The render hook returns
    // true for every document, so printing goes only to the page model.
    void SetUp() override {
        Robot::Get().Reset();
        ASSERT_TRUE(env.Ok()) << env.Error();
        env.SetUserKeys({"ZORMSG", "ZORMSTP"});
        gsPatientName = "DOE,JANE";
        printer::ClearFinishedDocuments();
        printer::SetRenderHook([](const printer::Document &, std::string *) { return true; });
    }
    void TearDown() override {
        // CheckAllUsed runs first, while the window still exists. gaMeasurements is cleared last
        // so the next test starts with no records.
        Robot::Get().CheckAllUsed();
        window.reset();
        for (zor::Form *f : zor::Forms())
            f->Discard();
        printer::Printer().KillDoc();
        printer::SetRenderHook(nullptr);
        printer::Printer().SetSettings({});
        gaMeasurements.clear();
    }
    // The vector is taken by value, so the "" put in front never touches the caller's list. That
    // "" fills index 0, which leaves the records at index 1 and up. gaMeasurements is set before
    // the window is made and shown, because the tests read its lists right after Show.
    frmMeasTrends &Open(std::vector<std::string> measurements) {
        measurements.insert(measurements.begin(), "");
        gaMeasurements = measurements;
        window = std::make_unique<frmMeasTrends>();
        window->Show();
        return *window;
    }
    // Picks a type row by its text in the type list, as a click on it would.
    void Choose(const std::string &type) { Robot::Get().ChooseRow(window->lvMeasTrend, type); }

    testenv::TestEnv env;
    std::unique_ptr<frmMeasTrends> window;
};

TEST_F(MeasTrend, TypesInTheOrderOfTheirFirstValueWithBloodPressureSplit) {
    // "weight" and "Pulse" are counted with the upper-case rows, which gives WEIGHT 2 and PULSE 2.
    // The one blood pressure reading makes two rows, each with a count of 1.
    frmMeasTrends &f = Open({Meas(1, "WEIGHT", "180", 1), Meas(1, "BLOOD PRESSURE", "130/85", 2),
                             Meas(2, "weight", "178", 3), Meas(2, "Pulse", "72", 4),
                             Meas(3, "PULSE", "70", 5)});
    EXPECT_EQ(f.Caption(), "Qorvel Zorvane - Measurement Trends");
    EXPECT_EQ(Column(f.lvMeasTrend, 0),
              (std::vector<std::string>{"WEIGHT", "SYSTOLIC BP", "DIASTOLIC BP", "PULSE"}));
    EXPECT_EQ(Column(f.lvMeasTrend, 1), (std::vector<std::string>{"2", "1", "1", "2"}));
    // Until a type is chosen, Print and the numbers-only switch stay disabled.
    EXPECT_FALSE(f.cmdPrint.Enabled());
    EXPECT_FALSE(f.cmdPlus.Enabled());
    EXPECT_EQ(f.FindControl("cmdExport"), nullptr);

    // Oldest first, numbered from the oldest; the graph follows the rows.
    Choose("WEIGHT");
    EXPECT_EQ(f.sMeasType, "WEIGHT");
    EXPECT_EQ(f.frResults.Caption(), " WEIGHT ");
    EXPECT_EQ(Column(f.lvMeasResults, 0), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Column(f.lvMeasResults, 1),
              (std::vector<std::string>{"03/01/26@10:15", "03/02/26@10:15"}));
    EXPECT_EQ(Column(f.lvMeasResults, 2), (std::vector<std::string>{"180", "178"}));
    // Two numeric values are enough for a graph, and its values follow the table rows, oldest
    // first.
    EXPECT_EQ(f.grphTrends.Engine().DrawnValues(), (std::vector<double>{180, 178}));
    EXPECT_EQ(f.grphTrends.Engine().Title(), " WEIGHT  TREND GRAPH");
    EXPECT_TRUE(f.cmdPrint.Enabled());
    Choose("SYSTOLIC BP");
    EXPECT_EQ(Column(f.lvMeasResults, 2), (std::vector<std::string>{"130"}));
    // SYSTOLIC BP has only one value, so nothing is drawn and Print stays disabled.
    EXPECT_FALSE(f.grphTrends.Engine().Drawn());
    EXPECT_FALSE(f.cmdPrint.Enabled());
}

TEST_F(MeasTrend, BloodPressureParts) {
    struct Case {
        const char *value, *systolic, *diastolic;
    } cases[] = {
        {"130/85", "130", "85"},
        {"130/85/70", "130", "85"}, // a third part is left alone
        {"130", "130", ""},         // a missing part stays empty
        {"/85", "", "85"},
        {"", "", ""},
    };
    // Each case opens a window of its own on a single reading, dated the 4th.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        frmMeasTrends &f = Open({Meas(4, "BLOOD PRESSURE", c.value, 9)});
        Choose("SYSTOLIC BP");
        EXPECT_EQ(Column(f.lvMeasResults, 2), (std::vector<std::string>{c.systolic}));
        EXPECT_EQ(Column(f.lvMeasResults, 1), (std::vector<std::string>{"03/04/26@10:15"}));
        Choose("DIASTOLIC BP");
        EXPECT_EQ(Column(f.lvMeasResults, 2), (std::vector<std::string>{c.diastolic}));
        // Drops the case's window before the next Open builds a new one from that case's record.
        window.reset();
    }
}

TEST_F(MeasTrend, NumbersOnlyKeepsTheNumbersOfLeftOutValues) {
    frmMeasTrends &f = Open({Meas(1, "WEIGHT", "180", 1), Meas(2, "WEIGHT", "179", 2),
                             Meas(3, "WEIGHT", "178", 3), Meas(4, "WEIGHT", "UNABLE TO STAND", 4),
                             Meas(5, "WEIGHT", "176", 5)});
    Choose("WEIGHT");
    EXPECT_EQ(f.lvMeasResults.ListItems().Count(), 5);
    EXPECT_FALSE(f.grphTrends.Engine().Drawn());
    EXPECT_TRUE(f.cmdPlus.Enabled());
    // With numbers only, row 4 is left out, yet the others keep their numbers 1, 2, 3 and 5 rather
    // than being renumbered.
    Robot::Get().Click(f.ckNumeric);
    EXPECT_EQ(Column(f.lvMeasResults, 0), (std::vector<std::string>{"1", "2", "3", "5"}));
    EXPECT_EQ(Column(f.lvMeasResults, 2), (std::vector<std::string>{"180", "179", "178", "176"}));
    EXPECT_EQ(f.grphTrends.Engine().DrawnValues(), (std::vector<double>{180, 179, 178, 176}));
    EXPECT_TRUE(f.cmdPrint.Enabled());
}

TEST_F(MeasTrend, TheChartsEmptyPlaceholder) {
    // Open({""}) leaves gaMeasurements as {"", ""}. The one empty record still shows as a type
    // with an empty name and a count of 1.
    frmMeasTrends &f = Open({""});
    EXPECT_EQ(Column(f.lvMeasTrend, 0), (std::vector<std::string>{""}));
    EXPECT_EQ(Column(f.lvMeasTrend, 1), (std::vector<std::string>{"1"}));
    // The row's text is empty, so it is chosen by its index.
    Robot::Get().ChooseRow(f.lvMeasTrend, 1);
    EXPECT_EQ(Column(f.lvMeasResults, 0), (std::vector<std::string>{"1"}));
    EXPECT_EQ(Column(f.lvMeasResults, 2), (std::vector<std::string>{""}));
    EXPECT_FALSE(f.grphTrends.Engine().Drawn());
    EXPECT_FALSE(f.cmdPrint.Enabled());
}

TEST_F(MeasTrend, ThePrintoutHasNoRefRange) {
    frmMeasTrends &f = Open({Meas(1, "PULSE", "72", 1), Meas(2, "PULSE", "80", 2), Meas(3, "PULSE", "76", 3)});
    Choose("PULSE");
    // The print dialog answer is queued before the click that shows the dialog.
    Robot::Get().AnswerPrintDialog(true);
    Robot::Get().Click(f.cmdPrint);
    const printer::Document *doc = printer::LastDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->pages.size(), 1u);
    const printer::Page &page = doc->pages[0];
    EXPECT_FALSE(page.Find("Result").empty());
    EXPECT_TRUE(page.Find("Ref Range").empty());
    EXPECT_FALSE(page.Find("DOE,JANE").empty());
    EXPECT_EQ(page.pictures.size(), 1u);
    const std::string text = page.Text();
    // Each printed row reads "number date value", numbered from the oldest reading.
    EXPECT_NE(text.find("1 03/01/26@10:15 72"), std::string::npos) << text;
    EXPECT_NE(text.find("3 03/03/26@10:15 76"), std::string::npos) << text;
}

// The chart keeps its measurements newest first and puts one added in the
// session at the end; the table and the graph run oldest to newest by date
// all the same, readings of one time in the list's order read from its end.
TEST_F(MeasTrend, ValuesRunOldestToNewestWhateverTheirPlaceInTheArray) {
    // The clock is fixed so that the added record gets a known date stamp, the last one expected
    // below.
    rt::SetFixedNow(*rt::MakeDateTime(2026, 3, 20, 9, 0));
    // Set before AddMeasurementRecord, which adds its record to this array. The records run newest
    // first, and the two readings of 03/09 come in the order 179, then 178.
    gaMeasurements = {"", "03/09/26@10:15^WEIGHT^179^3", "03/09/26@10:15^WEIGHT^178^4",
                      "01/02/25@08:00^WEIGHT^190^2", "11/30/99@16:45^WEIGHT^201^1"};
    AddMeasurementRecord("WEIGHT", "176", "9");
    // The copy skips index 0, because Open puts a new "" in front.
    frmMeasTrends &f =
        Open(std::vector<std::string>(gaMeasurements.begin() + 1, gaMeasurements.end()));
    Choose("WEIGHT");
    EXPECT_EQ(Column(f.lvMeasResults, 1),
              (std::vector<std::string>{"11/30/99@16:45", "01/02/25@08:00", "03/09/26@10:15",
                                        "03/09/26@10:15", "03/20/26@12:00"}));
    // 178 comes before 179: readings of one time are taken from the end of the list.
    EXPECT_EQ(Column(f.lvMeasResults, 2),
              (std::vector<std::string>{"201", "190", "178", "179", "176"}));
    EXPECT_EQ(Column(f.lvMeasResults, 0), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(f.grphTrends.Engine().DrawnValues(), (std::vector<double>{201, 190, 178, 179, 176}));
    // This fixture's TearDown does not reset the clock, so the test resets it here.
    rt::ResetClock();
}

TEST_F(MeasTrend, TheFirstRowIsCurrentOnEveryActivation) {
    gaMeasurements = {"", Meas(1, "WEIGHT", "180", 1), Meas(1, "PULSE", "72", 2)};
    // ShowMeasTrends shows the window modally. This handler runs while it is shown and must unload
    // it, or the call at the end would not return.
    Robot::Get().OnModal("frmMeasTrends", [&](zor::Form &form) {
        auto &f = dynamic_cast<frmMeasTrends &>(form);
        QTreeWidget *tree = f.lvMeasTrend.Tree();
        EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
        Robot::Get().ChooseRow(f.lvMeasTrend, 2);
        EXPECT_EQ(tree->currentItem(), tree->topLevelItem(1));
        // A window above it closes: it is active again.
        zor::Form above("frmAbove");
        Robot::Get().OnModal("frmAbove", [](zor::Form &a) { a.Unload(); });
        above.Show(zor::vbModal);
        // Activation makes the first row current again, even though row 2 was chosen before.
        EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
        f.Unload();
    });
    ShowMeasTrends();
}

} // namespace lab_meastrend_test_cases
