// The chart's "Meas" and "POVs" tabs: the measurement array built at the
// first activation, the list rebuilt from it after the measurement window,
// the record rules of an added and an edited measurement, choosing a row
// for "Edit Measurement", and the routines nothing calls.
#include "chart_env.h"

#include "zorvane/chart/frmChart_meas.h"
#include "zorvane/chart/frmChart_povs.h"
#include "zorvane/chart/measurements.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_meas_test_cases {

using namespace zorvane;
using namespace chart_env;

// Flattens each list row into its text and first three subitems joined by "^", the same layout as
// an array entry, so a list can be compared with gaMeasurements directly; a row showing
// "03/10/26@14:15" with WEIGHT, 178.5 and 21 yields "03/10/26@14:15^WEIGHT^178.5^21", and a row
// with empty subitems ends in "^^^".
std::vector<std::string> ListRecords(zor::ListView &list) {
    std::vector<std::string> out;
    // List items are indexed from 1, so the loop runs through Count inclusive.
    for (int i = 1; i <= list.ListItems().Count(); ++i) {
        zor::ListItem &r = list.ListItems()(i);
        out.push_back(r.Text() + "^" + r.SubItem(1) + "^" + r.SubItem(2) + "^" + r.SubItem(3));
    }
    return out;
}

// Entries 1 .. n of gaMeasurements.
std::vector<std::string> Entries() {
    // Slot 0 of the array is never a measurement and is skipped; on an empty array begin()+0
    // equals end() and gives an empty vector, where begin()+1 would step past the end.
    return std::vector<std::string>(gaMeasurements.begin() + (gaMeasurements.empty() ? 0 : 1),
                                    gaMeasurements.end());
}

// Each test starts from the same patient: SetUp grants keys, scripts one reply with three visits
// and four measurements, and fixes the clock, and InMeas opens the chart on its "Meas" tab.
class MeasTab : public ChartTest {
protected:
    // The chart open at its "Meas" tab.
    void InMeas(const std::function<void(frmChart &)> &inside) {
        InChart([&](frmChart &c) {
            // The tab is clicked before the test body runs, so the first activation, which builds
            // gaMeasurements, has already happened when the assertions start.
            Robot::Get().ClickTab(c.tabChart, frmChart::TabMeas);
            inside(c);
        });
    }
    void SetUp() override {
        ChartTest::SetUp();
        // The key test further down narrows this set to show that Edit depends on it.
        env->SetUserKeys({"ZORTLR", "ZORTMS", "ZORTPV", "ZORMSA", "ZORMSE", "ZORMSG"});
        // Reply order: the oldest visit first, two measurements at one time.
        SetReply(Counted({
            "3260105.093^VISIT^12^LABORATORY^A^",
            "3260105.093^MEAS^WEIGHT^180^21",
            "3260105.093^MEAS^BLOOD PRESSURE^150/95^22",
            "3260310.1415^VISIT^11^GENERAL MEDICINE^A^",
            "3260310.1415^MEAS^PULSE^72^23",
            "3260310.1415^POV^I10^HYPERTENSION",
            "3260310.1415^POV^E11.9^TYPE 2 DIABETES",
            "3261201.08^VISIT^13^GENERAL MEDICINE^A^",
            "3261201.08^MEAS^BLOOD PRESSURE^128/80^24",
            "SITEP^Y^N^Y^N",
        }));
        // The clock is fixed at 12/01/26 15:30, so a measurement added in any test is stamped
        // 12/01/26; the added records below show 12:00, not 15:30.
        const rt::DateTime now = *rt::CDate("12/01/26 15:30");
        rt::SetClock([now] { return now; });
    }
};

// The array keeps reply order, oldest visit first, with slot 0 empty; Edit stays off until a row
// is chosen, and Graph is on because measurements exist (compare the patient without any).
TEST_F(MeasTab, TheArrayIsBuiltFromTheListAtTheFirstActivation) {
    InMeas([&](frmChart &c) {
        EXPECT_EQ(c.cmdAddMeas.Caption(), "Add Measurement");
        EXPECT_EQ(c.cmdEditMeas.Caption(), "Edit Measurement");
        EXPECT_EQ(c.cmdGraphMeas.Caption(), "Graph Measurements");
        EXPECT_EQ(Entries(), (std::vector<std::string>{
                                 "01/05/26@09:30^WEIGHT^180^21",
                                 "01/05/26@09:30^BLOOD PRESSURE^150/95^22",
                                 "03/10/26@14:15^PULSE^72^23",
                                 "12/01/26@08:00^BLOOD PRESSURE^128/80^24",
                             }));
        EXPECT_FALSE(c.cmdEditMeas.Enabled());
        EXPECT_TRUE(c.cmdGraphMeas.Enabled());
        // A column sort reorders the list, never the array.
        const std::vector<std::string> before = Entries();
        // Column 2 sorts the list by type; the expectation on nMeasurementOrder shows this click
        // leaves it at 1.
        Robot::Get().ClickColumn(c.lvMeasurements, 2);
        EXPECT_EQ(c.lvMeasurements.ListItems()(1).SubItem(1), "BLOOD PRESSURE");
        EXPECT_EQ(Entries(), before);
        EXPECT_EQ(c.nMeasurementOrder, 1);
        // The next rebuild brings back newest first, equal times in array
        // order.
        Robot::Get().Click(c, "cmdAddMeas");
        // After the Add window the list is rebuilt newest first, and the two 01/05/26@09:30
        // entries keep their array order, WEIGHT before BLOOD PRESSURE.
        EXPECT_EQ(ListRecords(c.lvMeasurements), (std::vector<std::string>{
                                                     "12/01/26@08:00^BLOOD PRESSURE^128/80^24",
                                                     "03/10/26@14:15^PULSE^72^23",
                                                     "01/05/26@09:30^WEIGHT^180^21",
                                                     "01/05/26@09:30^BLOOD PRESSURE^150/95^22",
                                                 }));
        // Activations after that (a window closing) do not build it again.
        gaMeasurements.push_back("11/11/26@11:11^PAIN^3^99");
        // The opener shows a modal form that the robot unloads at once, so the chart is activated
        // again when it closes.
        Robot::Get().OnModal("frmEmpty", [](zor::Form &f) { f.Unload(); });
        ChartOpeners().AddMeas = [] {
            zor::Form dialog("frmEmpty");
            dialog.Show(zor::vbModal);
        };
        Robot::Get().Click(c, "cmdAddMeas");
        // Six is slot 0, the four loaded entries and the pushed PAIN entry; had this activation
        // rebuilt the array from the list, PAIN would be gone and the size would be 5.
        EXPECT_EQ(gaMeasurements.size(), 6u);
        // The list does pick up PAIN: five rows, so the rebuild from the array still runs after
        // the window.
        EXPECT_EQ(c.lvMeasurements.ListItems().Count(), 5);
    });
}

TEST_F(MeasTab, AnAddedMeasurementSortsAtNoonAmongTheDays) {
    ChartOpeners().AddMeas = [] {
        // An add runs with gnMeasEditMode 0, where an edit runs with 1.
        EXPECT_EQ(gnMeasEditMode, 0);
        AddMeasurementRecord("TEMPERATURE", "98.6", "31");
    };
    InMeas([&](frmChart &c) {
        Robot::Get().Click(c, "cmdAddMeas");
        // The new record is appended at the array's end and stamped with today at noon.
        EXPECT_EQ(gaMeasurements.back(), "12/01/26@12:00^TEMPERATURE^98.6^31");
        EXPECT_EQ(gaMeasurements.size(), 6u);
        EXPECT_EQ(ListRecords(c.lvMeasurements), (std::vector<std::string>{
                                                     "12/01/26@12:00^TEMPERATURE^98.6^31",
                                                     "12/01/26@08:00^BLOOD PRESSURE^128/80^24",
                                                     "03/10/26@14:15^PULSE^72^23",
                                                     "01/05/26@09:30^WEIGHT^180^21",
                                                     "01/05/26@09:30^BLOOD PRESSURE^150/95^22",
                                                 }));
        // After an add no row is chosen: Edit is off and the selected entry number is back to 0.
        EXPECT_FALSE(c.cmdEditMeas.Enabled());
        EXPECT_EQ(gsSelectedMeasurementIEN, 0);
    });
}

TEST_F(MeasTab, APatientWithoutMeasurementsTakesTheFirstIntoEntryOne) {
    SetReply(Counted({"3260310.1415^VISIT^11^GENERAL MEDICINE^A^", "SITEP^N^N^N^N"}));
    bool add = false;
    ChartOpeners().AddMeas = [&] {
        if (add) AddMeasurementRecord("WEIGHT", "70.5", "40");
    };
    InMeas([&](frmChart &c) {
        // A patient with no measurement lines still gets entry 1, holding an empty string, next to
        // slot 0, and Graph stays off.
        EXPECT_EQ(gaMeasurements, (std::vector<std::string>{"", ""}));
        EXPECT_FALSE(c.cmdGraphMeas.Enabled());
        // Cancelled: the list stays empty.
        Robot::Get().Click(c, "cmdAddMeas");
        // A cancelled Add leaves the list with no rows at all.
        EXPECT_EQ(c.lvMeasurements.ListItems().Count(), 0);
        add = true;
        Robot::Get().Click(c, "cmdAddMeas");
        // The first measurement fills entry 1 instead of being appended after the empty one.
        EXPECT_EQ(Entries(), std::vector<std::string>{"12/01/26@12:00^WEIGHT^70.5^40"});
        EXPECT_EQ(ListRecords(c.lvMeasurements),
                  std::vector<std::string>{"12/01/26@12:00^WEIGHT^70.5^40"});
    });
}

TEST_F(MeasTab, EditingTheOneValueShowsIt) {
    SetReply(
        Counted({"3260310.1415^VISIT^11^GENERAL MEDICINE^A^", "3260310.1415^MEAS^WEIGHT^180^21"}));
    ChartOpeners().AddMeas = [] {
        // Choosing the row sets the entry number the edit works on, 21 here.
        EXPECT_EQ(gnMeasEditMode, 1);
        EXPECT_EQ(gsSelectedMeasurementIEN, 21);
        EXPECT_TRUE(EditMeasurementRecord(gsSelectedMeasurementIEN, "178.5"));
    };
    InMeas([&](frmChart &c) {
        Robot::Get().ChooseRow(c.lvMeasurements, 1);
        ASSERT_TRUE(c.cmdEditMeas.Enabled());
        Robot::Get().Click(c, "cmdEditMeas");
        EXPECT_EQ(ListRecords(c.lvMeasurements),
                  std::vector<std::string>{"03/10/26@14:15^WEIGHT^178.5^21"});
        // The measurement edited stays chosen.
        ASSERT_NE(c.lvMeasurements.SelectedItem(), nullptr);
        EXPECT_EQ(c.lvMeasurements.SelectedItem()->SubItem(3), "21");
        EXPECT_TRUE(c.cmdEditMeas.Enabled());
        EXPECT_EQ(gsSelectedMeasurementIEN, 21);
    });
    // An entry number the array does not hold changes nothing.
    gaMeasurements = {"", "03/10/26@14:15^WEIGHT^180^21", "03/10/26@14:15^PULSE^70^21"};
    // No entry ends in 99, so the call returns false and the array is untouched.
    EXPECT_FALSE(EditMeasurementRecord(99, "1"));
    // Two entries end in 21; the expectation below shows that only the first, WEIGHT, takes the
    // new value while PULSE keeps 70.
    EXPECT_TRUE(EditMeasurementRecord(21, "181"));
    EXPECT_EQ(gaMeasurements, (std::vector<std::string>{"", "03/10/26@14:15^WEIGHT^181^21",
                                                        "03/10/26@14:15^PULSE^70^21"}));
}

TEST_F(MeasTab, OnlyARowOnFileEnablesEditAndOnlyForTheKey) {
    InMeas([&](frmChart &c) {
        // Row 2 carries entry number 22, which becomes the selected entry number.
        Robot::Get().ChooseRow(c.lvMeasurements, 2);
        EXPECT_TRUE(c.cmdEditMeas.Enabled());
        EXPECT_EQ(gsSelectedMeasurementIEN, 22);
        // The row that says there is nothing enables nothing.
        gaMeasurements.resize(1);
        Robot::Get().Click(c, "cmdAddMeas");
        ASSERT_EQ(ListRecords(c.lvMeasurements),
                  std::vector<std::string>{"No Measurement Data Returned!^^^"});
        Robot::Get().ChooseRow(c.lvMeasurements, 1);
        EXPECT_FALSE(c.cmdEditMeas.Enabled());
        // Choosing that row clears the entry number to 0 rather than leaving 22.
        EXPECT_EQ(gsSelectedMeasurementIEN, 0);
    });
    // A programmer without the key's holding may edit; a user without it not.
    env->SetUserKeys({"ZORTLR", "ZORTMS"}, true);
    InMeas([&](frmChart &c) {
        Robot::Get().ChooseRow(c.lvMeasurements, 1);
        EXPECT_TRUE(c.cmdEditMeas.Enabled());
    });
    env->SetUserKeys({"ZORTLR", "ZORTMS", "ZORMSA"});
    InMeas([&](frmChart &c) {
        Robot::Get().ChooseRow(c.lvMeasurements, 1);
        EXPECT_FALSE(c.cmdEditMeas.Enabled());
        // Even with Edit off, choosing the row still records its entry number, 21.
        EXPECT_EQ(gsSelectedMeasurementIEN, 21);
    });
}

TEST_F(MeasTab, GraphOpensTheTrendWindow) {
    int shown = 0;
    ChartOpeners().MeasTrends = [&] {
        ++shown;
        // The trend window sees the array as loaded: slot 0 and four entries.
        EXPECT_EQ(gaMeasurements.size(), 5u);
    };
    InMeas([&](frmChart &c) { Robot::Get().Click(c, "cmdGraphMeas"); });
    EXPECT_EQ(shown, 1);
}

TEST_F(MeasTab, UnreadableDatesSortAsTheEarliest) {
    InMeas([&](frmChart &c) {
        // Entry 1 has an unreadable date and entry 3 has an empty one.
        gaMeasurements = {"", "junk^PAIN^2^1", "01/05/26@09:30^WEIGHT^180^2", "^^^",
                          "03/10/26@14:15^PULSE^72^3"};
        c.Meas().DisplayMeasurements();
        // Readable dates come first, newest first; both unreadable ones sort as the earliest and
        // keep their array order, "junk" before "^^^".
        EXPECT_EQ(ListRecords(c.lvMeasurements), (std::vector<std::string>{
                                                     "03/10/26@14:15^PULSE^72^3",
                                                     "01/05/26@09:30^WEIGHT^180^2",
                                                     "junk^PAIN^2^1",
                                                     "^^^",
                                                 }));
    });
}

TEST_F(MeasTab, TheSortsAndReadersNothingCalls) {
    InMeas([&](frmChart &c) {
        const std::vector<std::string> loaded = ListRecords(c.lvMeasurements);
        // By date while the order is already by date: nothing at all.
        c.lvMeasurements.ListItems()(1).SetText("touched");
        c.SortByDate();
        EXPECT_EQ(c.lvMeasurements.ListItems()(1).Text(), "touched");
        // The text is put back so that the later comparison with the loaded list can match.
        c.lvMeasurements.ListItems()(1).SetText("01/05/26@09:30");
        // By type, once; then by date again from the array.
        c.SortByMeasurement();
        // SortByMeasurement switches the order to 2 and groups by type; the two blood pressures
        // come out 01/05 before 12/01.
        EXPECT_EQ(c.nMeasurementOrder, 2);
        EXPECT_EQ(ListRecords(c.lvMeasurements), (std::vector<std::string>{
                                                     "01/05/26@09:30^BLOOD PRESSURE^150/95^22",
                                                     "12/01/26@08:00^BLOOD PRESSURE^128/80^24",
                                                     "03/10/26@14:15^PULSE^72^23",
                                                     "01/05/26@09:30^WEIGHT^180^21",
                                                 }));
        c.lvMeasurements.ListItems()(1).SetText("touched");
        // A second call in order 2 does nothing, as the surviving "touched" text shows.
        c.SortByMeasurement();
        EXPECT_EQ(c.lvMeasurements.ListItems()(1).Text(), "touched");
        c.SortByDate();
        // SortByDate from order 2 rebuilds from the array and brings back the list exactly as
        // first loaded.
        EXPECT_EQ(ListRecords(c.lvMeasurements), loaded);
        // The rebuild by type while the order is 2.
        c.nMeasurementOrder = 2;
        // DisplayMeasurements follows nMeasurementOrder: with 2 it builds by type, BLOOD PRESSURE
        // first and WEIGHT last.
        c.Meas().DisplayMeasurements();
        EXPECT_EQ(c.lvMeasurements.ListItems()(1).SubItem(1), "BLOOD PRESSURE");
        EXPECT_EQ(c.lvMeasurements.ListItems()(4).SubItem(1), "WEIGHT");

        // The older reader leaves the entry numbers out and adds the flags.
        gnLabCollectTypes = 2;
        // GetOtherData changes gnLabCollectTypes from 2 to 7 and reloads the list.
        c.GetOtherData();
        EXPECT_EQ(gnLabCollectTypes, 7);
        // Its rows have an empty fourth column: no entry numbers.
        EXPECT_EQ(ListRecords(c.lvMeasurements).front(), "01/05/26@09:30^WEIGHT^180^");

        // Every purpose of visit with its date.
        c.POVs().ShowPOVList();
        EXPECT_EQ(ListRecords(c.lvPOVs), (std::vector<std::string>{
                                             "03/10/26@14:15^I10^HYPERTENSION^",
                                             "03/10/26@14:15^E11.9^TYPE 2 DIABETES^",
                                         }));
    });
}

} // namespace chart_meas_test_cases
