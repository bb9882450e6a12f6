// The Labs and Meas tabs in the demo clinic: a patient with years of
// history, her results by date and panel, one visit's results, her
// recurrent urine cultures, the enlarged list, and a measurement chosen for
// editing.
#include "testenv.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "platform/printer/printer.h"
#include "platform/testing/robot.h"
#include "platform/testing/xlsxreader.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/chart/frmChart_labs.h"
#include "zorvane/clinical/frmAddMeas.h"
#include "zorvane/common/globals.h"
#include "zorvane/lab/frmMeasTrends.h"
#include "zorvane/lab/frmTrend.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_labs_demo_test_cases {

using namespace zorvane;
using zor::robot::Robot;

class LabsDemo : public ::testing::Test {
protected:
    void SetUp() override {
        Robot::Get().Reset();
        rt::ResetClock();
        testenv::Options o;
        o.fixture = "demo";
        o.siteText = " "; // the demo clinic's own users
        env = std::make_unique<testenv::TestEnv>(o);
        ASSERT_TRUE(env->Ok()) << env->Error();
        env->SetUserKeys({"ZORTLR", "ZORTPV", "ZORTMS", "ZORLM", "ZORLT", "ZORLP", "ZORMSA",
                          "ZORMSE", "ZORMSG", "ZORMSS", "ZORLTP", "ZORLTE", "ZORMSTP"});
        gsDataViewStart = rt::Format(*rt::DateAdd("d", -365, rt::Date()), "mm/dd/yy");
        gsDataViewEnd = rt::Format(rt::Date(), "mm/dd/yy");
        gnViewOption = 2;
        gnViewNumber = 10;
        PatientOpeners() = {};
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        Openers() = {};
        ConnectChart();
    }
    void TearDown() override {
        Robot::Get().CheckAllUsed();
        for (zor::Form *f : zor::Forms())
            f->Discard();
        env.reset();
        PatientOpeners() = {};
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        Openers() = {};
        ChartDataLoader() = nullptr;
        ClearCurrentPatient();
    }
    void InChart(const std::string &patient, const std::function<void(frmChart &)> &inside) {
        gsPatientIEN = patient;
        Robot::Get().OnModal("frmChart", [&](zor::Form &f) {
            auto &chart = dynamic_cast<frmChart &>(f);
            inside(chart);
            if (chart.IsLoaded()) chart.CloseBox();
        });
        ShowChart();
    }
    std::unique_ptr<testenv::TestEnv> env;
};

// Whether the rows' dates and times (sub-item 1, "mm/dd/yy@hh:nn" with or
// without blanks by the "@") run from the oldest to the newest.
::testing::AssertionResult OldestToNewest(zor::ListView &list) {
    double last = 0;
    for (int i = 1; i <= list.ListItems().Count(); ++i) {
        std::string text = list.ListItems()(i).SubItem(1);
        std::replace(text.begin(), text.end(), '@', ' ');
        const auto when = rt::CDate(text);
        if (!when) return ::testing::AssertionFailure() << "row " << i << ": " << text;
        if (when->Serial() < last)
            return ::testing::AssertionFailure()
                   << "row " << i << " (" << text << ") is older than row " << i - 1;
        last = when->Serial();
    }
    return ::testing::AssertionSuccess();
}

TEST_F(LabsDemo, AYearOfResultsCulturesAndMeasurements) {
    InChart("19", [&](frmChart &c) {
        Robot::Get().ClickTab(c.tabChart, frmChart::TabLabs);
        const std::string all = c.frLabResults.Caption();
        EXPECT_EQ(all.rfind(" All Tests (", 0), 0u) << all;
        EXPECT_NE(all.find(") <All>"), std::string::npos) << all;
        ASSERT_GE(c.lvLabVisit.ListItems().Count(), 8);
        int panels = 0, dates = 0;
        for (int i = 1; i <= c.lvLabResults.ListItems().Count(); ++i) {
            zor::ListItem &row = c.lvLabResults.ListItems()(i);
            if (row.SubItem(1).find("<<PANEL>>") != std::string::npos) ++panels;
            if (row.Text() != " ") ++dates;
        }
        EXPECT_GE(panels, 8);
        EXPECT_EQ(dates, c.lvLabVisit.ListItems().Count());

        // One visit, clicked beside its date.
        zor::ListView &visits = c.lvLabVisit;
        Robot::Get().ClickAt(visits, float(visits.ColumnLeft(2) + 200),
                             float(visits.RowTop(1) + visits.RowHeight() / 2));
        EXPECT_NE(c.frLabResults.Caption().find(" Tests For Chosen Visit: "), std::string::npos);

        // Her urine cultures of the year, every record of them.
        Robot::Get().Click(c, "cmdMicro");
        zor::ListView &list = c.lvLabResults;
        EXPECT_GT(list.ListItems().Count(), 25);
        int organisms = 0;
        for (int i = 1; i <= list.ListItems().Count(); ++i) {
            if (!list.ListItems()(i).SubItem(3).empty()) ++organisms;
            EXPECT_EQ(list.ListItems()(i).SubItem(2), "Done") << i;
        }
        EXPECT_GE(organisms, 8);
        EXPECT_EQ(list.ListItems()(1).SubItem(1), "URINE CULTURE");

        // The list enlarged and back.
        Robot::Get().Click(c, "cmdPlus");
        EXPECT_EQ(c.frLabResults.Width(), c.tabChart.Width());
        Robot::Get().Click(c, "cmdPlus");

        // A measurement chosen for editing.
        Robot::Get().ClickTab(c.tabChart, frmChart::TabMeas);
        ASSERT_GT(c.lvMeasurements.ListItems().Count(), 20);
        Robot::Get().ChooseRow(c.lvMeasurements, 3);
        EXPECT_TRUE(c.cmdEditMeas.Enabled());
        EXPECT_GT(gsSelectedMeasurementIEN, 0);
    });
}

TEST_F(LabsDemo, ABloodCultureStillInTheLab) {
    InChart("11", [&](frmChart &c) {
        Robot::Get().ClickTab(c.tabChart, frmChart::TabLabs);
        Robot::Get().Click(c, "cmdMicro");
        zor::ListView &list = c.lvLabResults;
        ASSERT_GE(list.ListItems().Count(), 1);
        EXPECT_EQ(list.ListItems()(1).SubItem(1), "BLOOD CULTURE");
        EXPECT_EQ(list.ListItems()(1).SubItem(2), "In Lab");
    });
}

// "Graph" on the Labs tab of a patient with ten years of results: the
// trended tests, a test drawn over the years, its report printed to a PDF
// file and its table exported to a workbook the desktop opens.
TEST_F(LabsDemo, GraphDrawsATestOverTheYearsPrintsAndExports) {
    // Every visit: the last 9999, no dates.
    gnViewOption = 1;
    gnViewNumber = 9999;
    gsDataViewStart.clear();
    gsDataViewEnd.clear();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string pdf = dir.filePath("trend.pdf").toStdString();
    InChart("4", [&](frmChart &c) {
        Robot::Get().ClickTab(c.tabChart, frmChart::TabLabs);
        Robot::Get().OnModal("frmTrend", [&](zor::Form &form) {
            auto &f = dynamic_cast<frmTrend &>(form);
            ASSERT_GE(f.lvLabTestTrend.ListItems().Count(), 4);
            Robot::Get().ChooseRow(f.lvLabTestTrend, "HGB A1C");
            const int rows = f.lvLabTrendResults.ListItems().Count();
            EXPECT_GT(rows, 25);
            // Oldest to newest, as the measurements run; the graph follows.
            EXPECT_TRUE(OldestToNewest(f.lvLabTrendResults));
            EXPECT_EQ(f.lvLabTestTrend.SelectedItem()->SubItem(1), std::to_string(rows));
            ASSERT_TRUE(f.grphTrends.Engine().Drawn());
            EXPECT_EQ(f.grphTrends.Engine().LabelEvery(), 3);
            // A test with a value written with "<" draws only with numbers only.
            Robot::Get().ChooseRow(f.lvLabTestTrend, "MICROALBUMIN");
            EXPECT_FALSE(f.grphTrends.Engine().Drawn());
            Robot::Get().Click(f.ckNumeric);
            EXPECT_TRUE(f.grphTrends.Engine().Drawn());
            Robot::Get().Click(f.ckNumeric);
            // A test with a single result draws nothing.
            Robot::Get().ChooseRow(f.lvLabTestTrend, "VITAMIN B12");
            EXPECT_EQ(f.lvLabTrendResults.ListItems().Count(), 1);
            EXPECT_FALSE(f.cmdPrint.Enabled());

            Robot::Get().ChooseRow(f.lvLabTestTrend, "HGB A1C");
            Robot::Get().AnswerPrintDialogToPdf(pdf);
            Robot::Get().Click(f.cmdPrint);
            const zor::printer::Document *doc = zor::printer::LastDocument();
            ASSERT_NE(doc, nullptr);
            EXPECT_TRUE(doc->printed) << doc->error;
            EXPECT_GE(doc->pages.size(), 1u);

            Robot::Get().Click(f.cmdExport);
            ASSERT_EQ(Robot::Get().DocumentsOpened().size(), 1u);
            const auto x = zor::testing::ReadXlsx(Robot::Get().DocumentsOpened()[0]);
            EXPECT_EQ(x.Value("A4"), "HGB A1C RESULTS (" + std::to_string(rows) + ")");
            EXPECT_EQ(x.Value("A" + std::to_string(rows + 8)), "AVERAGE:");
            f.Unload();
        });
        Robot::Get().Click(c, "cmdTrends");
    });
    QFile file(QString::fromStdString(pdf));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
}

// A clinician adds a blood pressure and a weight from the Meas tab,
// corrects the weight, sees the list follow, and draws the weights.
TEST_F(LabsDemo, MeasurementsAddedAndCorrectedShowInTheListAndTheGraph) {
    // Every visit: the last 9999, no dates.
    gnViewOption = 1;
    gnViewNumber = 9999;
    gsDataViewStart.clear();
    gsDataViewEnd.clear();
    InChart("4", [&](frmChart &c) {
        Robot::Get().ClickTab(c.tabChart, frmChart::TabMeas);
        zor::ListView &list = c.lvMeasurements;
        const int before = list.ListItems().Count();
        ASSERT_GT(before, 20);
        auto rowWith = [&](const std::string &type, const std::string &value) {
            for (int i = 1; i <= list.ListItems().Count(); ++i)
                if (list.ListItems()(i).SubItem(1) == type && list.ListItems()(i).SubItem(2) == value)
                    return i;
            return 0;
        };
        Robot::Get().OnModal("frmAddMeas", [&](zor::Form &w) {
            Robot::Get().Type(w, "txtType", "BLOOD PRESSURE");
            Robot::Get().Type(w, "txtValue", "128/82");
            Robot::Get().Click(w, "cmdSave");
            Robot::Get().Type(w, "txtType", "WEIGHT");
            Robot::Get().Type(w, "txtValue", "191");
            Robot::Get().Click(w, "cmdSave");
            w.Unload();
        });
        Robot::Get().Click(c, "cmdAddMeas");
        EXPECT_EQ(list.ListItems().Count(), before + 2);
        EXPECT_GT(rowWith("BLOOD PRESSURE", "128/82"), 0);
        const int weight = rowWith("WEIGHT", "191");
        ASSERT_GT(weight, 0);

        Robot::Get().ChooseRow(list, weight);
        Robot::Get().OnModal("frmAddMeas", [&](zor::Form &w) {
            Robot::Get().Retype(w, "txtValue", "189");
            Robot::Get().Click(w, "cmdSave");
        });
        Robot::Get().Click(c, "cmdEditMeas");
        EXPECT_EQ(rowWith("WEIGHT", "191"), 0);
        EXPECT_GT(rowWith("WEIGHT", "189"), 0);
        EXPECT_EQ(list.ListItems().Count(), before + 2);

        // The values added today stand among the newest, after years of
        // readings: the table and the graph run oldest to newest.
        Robot::Get().OnModal("frmMeasTrends", [&](zor::Form &form) {
            auto &f = dynamic_cast<frmMeasTrends &>(form);
            zor::ListItemList &rows = f.lvMeasResults.ListItems();
            const std::string today = rt::Format(rt::Date(), "mm/dd/yy") + "@12:00";
            auto rowOf = [&](const std::string &value) {
                for (int i = 1; i <= rows.Count(); ++i)
                    if (rows(i).SubItem(2) == value && rows(i).SubItem(1) == today) return i;
                return 0;
            };
            Robot::Get().ChooseRow(f.lvMeasTrend, "WEIGHT");
            EXPECT_GT(rows.Count(), 25);
            EXPECT_TRUE(OldestToNewest(f.lvMeasResults));
            EXPECT_GT(rowOf("189"), rows.Count() - 3);
            Robot::Get().ChooseRow(f.lvMeasTrend, "SYSTOLIC BP");
            EXPECT_TRUE(OldestToNewest(f.lvMeasResults));
            const int added = rowOf("128");
            EXPECT_GT(added, rows.Count() - 3);
            ASSERT_TRUE(f.grphTrends.Engine().Drawn());
            ASSERT_EQ(int(f.grphTrends.Engine().DrawnValues().size()), rows.Count());
            EXPECT_EQ(f.grphTrends.Engine().DrawnValues()[size_t(added - 1)], 128);
            f.Unload();
        });
        Robot::Get().Click(c, "cmdGraphMeas");
    });
}

} // namespace chart_labs_demo_test_cases
