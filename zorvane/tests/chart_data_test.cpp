// The chart-data request and its records: what is sent, how the reply is
// kept or refused, and the lab-visit, measurement and purpose-of-visit
// lists built from it.
#include "chart_env.h"

#include "zorvane/common/chartrecords.h"

#include <QTimer>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_data_test_cases {

using namespace zorvane;
using namespace chart_env;

class ChartData : public ChartTest {};

TEST_F(ChartData, RequestCarriesPatientViewAndDates) {
    rt::SetFixedNow(*rt::MakeDateTime(2026, 3, 10, 9, 30));
    struct Case {
        int option, number;
        std::string start, end, sent;
    };
    const Case cases[] = {
        {2, 10, "01/01/26", "03/01/26", "ZOR CHARTDATA^7^2^10^01/01/26^03/01/26"},
        {1, 9999, "", "", "ZOR CHARTDATA^7^1^9999^^"},
        // Option 0 writes nothing.
        {0, 0, "", "", "ZOR CHARTDATA^7^^^^"},
        // A start without an end asks up to today; the view keeps no end.
        {2, 10, "01/01/26", "", "ZOR CHARTDATA^7^2^10^01/01/26^03/10/26"},
        // An end without a start goes as it is.
        {2, 10, "", "02/02/26", "ZOR CHARTDATA^7^2^10^^02/02/26"},
    };
    SetReply(Counted({"3260101.1^VISIT^1^CLINIC^^L"}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sent);
        gnViewOption = c.option;
        gnViewNumber = c.number;
        gsDataViewStart = c.start;
        gsDataViewEnd = c.end;
        LoadLabData();
        ASSERT_FALSE(Requests().empty());
        EXPECT_EQ(Requests().back(), c.sent);
        EXPECT_EQ(gsDataViewEnd, c.end);
    }
}

TEST_F(ChartData, KeepsRecordsAndTurnsLabRecordsIntoResults) {
    std::string wide = "3260101.1^LAB";
    for (int i = 3; i <= 105; ++i)
        wide += "^p" + std::to_string(i);
    const std::vector<std::string> records = {
        "3260101.1^VISIT^11^CLINIC^^LB",
        "3260101.1^LAB^GLUCOSE^^140^H^mg/dL^70^105^BLOOD^3260101.12",
        "",
        wide,
        "SITEP^Y^N^Y^N",
        "TREND^GLUCOSE^3",
    };
    gsChartDataReply = Counted(records) + "\x04";
    ASSERT_TRUE(ParseChartData());
    ASSERT_EQ(gaChartRecords.size(), records.size() + 1);
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(gaChartRecords[i + 1], records[i]);
    ASSERT_EQ(gaLabResults.size(), 3u);
    EXPECT_EQ(gaLabResults[1], "3260101.1^GLUCOSE^^140^H^mg/dL^70^105^BLOOD^3260101.12");
    // Pieces past 99 are dropped: the result ends with the record's piece 99.
    std::string expected = "3260101.1";
    for (int i = 3; i <= 99; ++i)
        expected += "^p" + std::to_string(i);
    EXPECT_EQ(gaLabResults[2], expected);
}

TEST_F(ChartData, LabResultRoutineIsSharedWithThePickList) {
    const std::string record = "3260101.1^LAB^HGB^^13.5^^g/dL^12^16^BLOOD^3260101.12";
    EXPECT_EQ(LabResultFromRecord(record), "3260101.1^HGB^^13.5^^g/dL^12^16^BLOOD^3260101.12");
    EXPECT_EQ(LabResultFromRecord("104^LAB"), "104^");
    EXPECT_EQ(LabResultFromRecord("104"), "104^");
    EXPECT_EQ(LabResultFromRecord(""), "^");
    gsChartDataReply = Counted({record});
    SplitChartReply();
    EXPECT_EQ(gaLabResults, (std::vector<std::string>{"", LabResultFromRecord(record)}));
}

// A count past the records the reply carries reads only those carried: no
// empty entry, and no pass of the event loop, for a record that never came.
TEST_F(ChartData, OnlyTheRecordsCarriedAreKept) {
    const std::string meas = "3260101.1^MEAS^WT^180^55";
    const std::string lab = "3260101.1^LAB^HGB^^13.5";
    struct Case {
        std::string name, reply;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        {"one of four", "4" + RS + meas + RS, {"", meas}},
        {"two of the most a count holds", "32767" + RS + meas + RS + lab + RS, {"", meas, lab}},
        {"without the closing separator", "9" + RS + meas + RS + lab, {"", meas, lab}},
        {"an empty record is carried", "3" + RS + meas + RS + RS, {"", meas, ""}},
        {"fewer counted than carried", "1" + RS + meas + RS + lab + RS, {"", meas}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gsChartDataReply = c.reply + "\x04";
        int passes = 0;
        QTimer pass;
        QObject::connect(&pass, &QTimer::timeout, [&] { ++passes; });
        pass.start(0);
        ASSERT_TRUE(ParseChartData());
        pass.stop();
        EXPECT_EQ(gaChartRecords, c.records);
        EXPECT_LE(passes, int(c.records.size()));
    }
    // Records without a lab result leave one empty entry.
    gsChartDataReply = "4" + RS + meas + RS;
    ASSERT_TRUE(ParseChartData());
    EXPECT_EQ(gaLabResults, std::vector<std::string>{""});
    frmChart chart;
    ShowMeasurements(chart);
    ShowPOVs(chart);
    ShowLabVisits(chart);
    EXPECT_EQ(chart.lvMeasurements.ListItems().Count(), 1);
    EXPECT_EQ(chart.lvPOVs.ListItems().Count(), 0);
    EXPECT_EQ(chart.lvLabVisit.ListItems().Count(), 0);
}

TEST_F(ChartData, RepliesWithoutRecordsAreRefusedAndTheArraysKept) {
    struct Case {
        std::string name, reply;
        std::vector<std::string> boxes; // in order
        bool error;                     // gsChartDataReply becomes "ERROR"
    };
    const std::string noRecords = "No Records Were Sent Back! Data Sent: ";
    const std::string unable = "Unable To Collect Lab Data!";
    const Case cases[] = {
        {"empty", "", {unable}, false},
        {"ERROR", "ERROR", {unable}, false},
        {"server message",
         "-1" + RS + "Patient not found" + RS,
         {"Patient not found", unable},
         false},
        {"zero", "0" + RS, {noRecords + "0" + RS, unable}, true},
        {"below -1", "-2" + RS + "x" + RS, {noRecords + "-2" + RS + "x" + RS, unable}, true},
        {"no number", "abc" + RS, {noRecords + "abc" + RS, unable}, true},
        // Too many for 16 bits reads as none.
        {"beyond 16 bits", "40000" + RS + "a^VISIT" + RS, {noRecords, unable}, true},
        // A count with no record after it.
        {"counted but not carried", "4" + RS, {noRecords + "4" + RS, unable}, true},
        {"counted without a separator", "4", {noRecords + "4", unable}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gaChartRecords = {"", "kept"};
        gaLabResults = {"", "1^old lab"};
        SetReply(c.reply);
        Robot::Get().Reset();
        for (const std::string &box : c.boxes)
            Robot::Get().ExpectMsgBox(box);
        LoadLabData();
        Robot::Get().CheckAllUsed();
        const auto &shown = Robot::Get().MessageBoxes();
        ASSERT_EQ(shown.size(), c.boxes.size());
        EXPECT_EQ(shown.back().Text, unable);
        EXPECT_EQ(gaChartRecords, (std::vector<std::string>{"", "kept"}));
        EXPECT_EQ(gaLabResults, (std::vector<std::string>{"", "1^old lab"}));
        if (c.error) {
            EXPECT_EQ(gsChartDataReply, "ERROR");
        }
    }
}

TEST_F(ChartData, LabVisitCaptionFollowsTheView) {
    struct Case {
        int option;
        std::string start, end, caption;
    };
    // Three visits with labs.
    const Case cases[] = {
        {2, "01/01/26", "12/12/26", " All Lab Visits 01/01/26 Thru 12/12/26 ( 3)"},
        {2, "01/01/26", "", " 3 All Lab Visits Starting At 01/01/26 ( 3)"},
        {2, "", "12/12/26", " All Lab Visits ( 3)"},
        {1, "01/01/26", "12/12/26", " Last 3 Visits (01/01/26 Thru 12/12/26)"},
        {1, "01/01/26", "", " Last 3 Visits Starting At 01/01/26"},
        {1, "", "", "Last 3 Visits "},
    };
    gaChartRecords = {"", "3260105.1^VISIT^1^CLINIC A^^L", "3260106.1^VISIT^2^CLINIC B^^BL",
                      "3260107.1^VISIT^3^CLINIC C^^L"};
    frmChart chart;
    EXPECT_EQ(chart.frLabVisits.Caption(), " Last 10 Visits ");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        gnViewOption = c.option;
        gsDataViewStart = c.start;
        gsDataViewEnd = c.end;
        ShowLabVisits(chart);
        EXPECT_EQ(chart.frLabVisits.Caption(), c.caption);
    }
    // No records: the title still comes, with 0.
    gaChartRecords.assign(1, std::string());
    gnViewOption = 2;
    gsDataViewStart.clear();
    ShowLabVisits(chart);
    EXPECT_EQ(chart.frLabVisits.Caption(), " All Lab Visits ( 0)");
    EXPECT_EQ(chart.lvLabVisit.ListItems().Count(), 0);
}

TEST_F(ChartData, ListsTakeTheirRecordsWithTags) {
    gaChartRecords = {
        "",
        "3260105.083^VISIT^101^CLINIC A^^L",
        "3260106.1^VISIT^102^CLINIC B^^B", // microbiology alone
        "3260107.1^VISIT^103^CLINIC C^^l", // lower case does not count
        "3260108.1415^VISIT^104^LAB^^BL",
        "3260105.083^MEAS^WT^180^55",
        "3260105.083^POV^250.00^DIABETES",
        "3260105.0830^POV^401.9^HYPERTENSION", // same minute: date shown once
        "3260106.1^POV^V70.0^CHECKUP",
        "3260106.1^MEAS^BP^120/80^56",
        "SITEP^yes^YES^Y^n",
        "TREND^GLUCOSE^3",
    };
    frmChart chart;
    ShowLabVisits(chart);
    auto &visits = chart.lvLabVisit.ListItems();
    ASSERT_EQ(visits.Count(), 2);
    EXPECT_EQ(visits(1).Text(), "01/05/26@08:30");
    EXPECT_EQ(visits(1).SubItem(1), "CLINIC A");
    EXPECT_EQ(visits(1).SubItem(2), "L");
    EXPECT_EQ(visits(1).Tag(), "1");
    EXPECT_EQ(visits(2).Text(), "01/08/26@14:15");
    EXPECT_EQ(visits(2).SubItem(2), "BL");
    EXPECT_EQ(visits(2).Tag(), "4");

    chart.cmdEditMeas.SetEnabled(true);
    ShowMeasurements(chart);
    EXPECT_FALSE(chart.cmdEditMeas.Enabled());
    auto &meas = chart.lvMeasurements.ListItems();
    ASSERT_EQ(meas.Count(), 2);
    EXPECT_EQ(meas(1).Text(), "01/05/26@08:30");
    EXPECT_EQ(meas(1).SubItem(1), "WT");
    EXPECT_EQ(meas(1).SubItem(2), "180");
    EXPECT_EQ(meas(1).SubItem(3), "55");
    EXPECT_EQ(meas(2).SubItem(3), "56");
    // Only a capital "Y" counts: yes, YES, Y, n give 2 + 4.
    EXPECT_EQ(gnLabCollectTypes, 6);
    // A second load sets the sum again rather than adding to it.
    ShowMeasurements(chart);
    EXPECT_EQ(gnLabCollectTypes, 6);

    ShowPOVs(chart);
    auto &povs = chart.lvPOVs.ListItems();
    ASSERT_EQ(povs.Count(), 3);
    EXPECT_EQ(povs(1).Text(), "01/05/26@08:30");
    EXPECT_EQ(povs(2).Text(), " ");
    EXPECT_EQ(povs(2).SubItem(1), "401.9");
    EXPECT_EQ(povs(2).SubItem(2), "HYPERTENSION");
    EXPECT_EQ(povs(3).Text(), "01/06/26@10:00");
    EXPECT_EQ(povs(1).Tag(), "");
}

TEST_F(ChartData, SiteFlagsWeighOneTwoFourEight) {
    struct Case {
        std::string record;
        int types;
    };
    const Case cases[] = {
        {"SITEP^Y^N^Y^N", 5}, {"SITEP^Yes^Y^Y^Y", 15}, {"SITEP^^^^", 0}, {"SITEP^N^N^N^Y", 8}};
    frmChart chart;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record);
        gaChartRecords = {"", c.record};
        ShowMeasurements(chart);
        EXPECT_EQ(gnLabCollectTypes, c.types);
    }
    // A load without the site record leaves the flags as they were.
    gaChartRecords = {"", "3260105.083^MEAS^WT^180^55"};
    ShowMeasurements(chart);
    EXPECT_EQ(gnLabCollectTypes, 8);
}

} // namespace chart_data_test_cases
