// The fault sweep of a behavioral-health visit deleted from the chart's BH
// tab by its remote procedure: the connection cut before the server runs the
// deletion and after (its answer lost), the server back at once or gone for
// a while, and Delete pressed again. A deletion that happened is never told
// as failed and its row goes; one that did not is said not done; one still
// unknown is kept and looked for by the next deletion.
#include "chart_bh_env.h"
#include "sweep_env.h"

#include "zorvane/common/filing.h"
#include "zorvane/common/places.h"

#include <chrono>
#include <iostream>
#include <optional>

namespace sweep_bhvisitdelete_test_cases {

using namespace zorvane;
using sweep_env::SaveSweep;
using zor::robot::Robot;

class VisitDeletionSweep : public bh_env::BHTest {
protected:
    // A case's start: the store as first taken, the windows fresh, signed on.
    void Restart() {
        store_.Restore(env->Server().globals());
        window_env::DiscardWindows();
        if (!ConnectionOpen()) ASSERT_TRUE(env->Connect("CLIN1234", "CLIN!5678")) << env->Error();
        gsPatientIEN = "1";
        gbChartMode = kTrue;
    }
    bool OnServer(const std::string &visit) { return env->Server().globals().data("KELVOREC", {visit}) != 0; }
    // A visit row of the chart as a deletion's messages name it: its date,
    // activity and provider, as the row shows them.
    static std::string RecordOfRow(zor::ListItem &row) {
        return bh_env::RecordDeleted("the visit", row.Text(), {row.SubItem(4), row.SubItem(7)});
    }
    // The deletion of that row, as a filing's part.
    static std::string DeletionOfRow(zor::ListItem &row) { return "the deletion of " + RecordOfRow(row); }
    static int Listed(zor::ListView &list, const std::string &visit) {
        for (int i = 1; i <= list.ListItems().Count(); ++i)
            if (list.ListItems()(i).SubItem(8) == visit) return i;
        return 0;
    }
    sweep_env::StoreSnapshot store_;
};

TEST_F(VisitDeletionSweep, AVisitDeletedFromTheChart) {
    auto &r = Robot::Get();
    // The messages name the visit deleted, the first listed.
    std::string part;
    Restart();
    InChart([&](frmChart &c) {
        r.ClickTab(c.tabBHV, 1);
        ASSERT_GT(c.lvVisit.ListItems().Count(), 0);
        part = DeletionOfRow(c.lvVisit.ListItems()(1));
    });
    ASSERT_FALSE(part.empty());
    const auto start = std::chrono::steady_clock::now();
    SaveSweep sweep({part});
    sweep.Run([&](SaveSweep &s) {
        Restart();
        InChart([&](frmChart &c) {
            r.ClickTab(c.tabBHV, 1);
            ASSERT_GT(c.lvVisit.ListItems().Count(), 0);
            const std::string visit = c.lvVisit.ListItems()(1).SubItem(8);
            ASSERT_TRUE(OnServer(visit));
            const size_t seen = r.MessageBoxes().size();
            // The chart is what the user closes: the next look is at the
            // chart opened again, on its Visit page.
            std::optional<bool> listedAgain;
            const sweep_env::Look look{
                chartplace::kBHVisits,
                [&] {
                    EXPECT_TRUE(window_env::InChartOnClick(frmChart::TabBH, [&](frmChart &again) {
                        r.ClickTab(again.tabBHV, 1);
                        listedAgain = Listed(again.lvVisit, visit) != 0;
                    }));
                },
                [&] {
                    if (c.IsLoaded()) return (Listed(c.lvVisit, visit) != 0) == OnServer(visit);
                    return !listedAgain || *listedAgain == OnServer(visit);
                }};
            s.AtSave(
                env->Server(),
                [&] {
                    const int row = Listed(c.lvVisit, visit);
                    ASSERT_GT(row, 0) << "deleted again";
                    r.ChooseRow(c.lvVisit, row);
                    r.ExpectMsgBox("Are you sure you want to delete this record?", zor::vbYes);
                    r.Click(c.cmdVisitDelete);
                },
                [&] { return c.IsLoaded(); },
                [&] {
                    return std::map<std::string, int>{{part, OnServer(visit) ? 0 : 1}};
                },
                look);
            // Gone from the server: gone from the list (of a chart still
            // open), and never said to have failed for want of an answer.
            if (!OnServer(visit) && !s.ClosedByTheUser()) {
                EXPECT_EQ(Listed(c.lvVisit, visit), 0);
            }
            for (size_t i = seen; i < r.MessageBoxes().size(); ++i)
                EXPECT_EQ(r.MessageBoxes()[i].Text.find("No Data Returned"), std::string::npos)
                    << r.MessageBoxes()[i].Text;
        });
    });
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::cout << "a visit deleted from the chart: " << sweep.Cases() << " requests cut, " << ms << " ms\n";
    EXPECT_GT(sweep.Cases(), 0);
}

// The three answers a lost deletion can come to, each as the user reads it.
TEST_F(VisitDeletionSweep, ALostAnswerIsLookedForByTheVisitsAbsence) {
    auto &r = Robot::Get();
    varnix::Server &server = env->Server();
    struct Case {
        const char *name;
        bool ranFirst;   // the server deleted it before the answer was lost
        bool serverBack; // the server can be reached at once
        const char *said; // the heading the message names the deletion under ("" nothing said)
    };
    const Case cases[] = {
        {"deleted, the server back at once", true, true, ""},
        {"not deleted, the server back at once", false, true, "Not deleted:"},
        {"deleted, the server gone", true, false, "May have been deleted:"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Restart();
        InChart([&](frmChart &c) {
            r.ClickTab(c.tabBHV, 1);
            const std::string visit = c.lvVisit.ListItems()(1).SubItem(8);
            const std::string record = RecordOfRow(c.lvVisit.ListItems()(1));
            r.ChooseRow(c.lvVisit, 1);
            const size_t seen = r.MessageBoxes().size();
            r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
            if (!k.serverBack) {
                testenv::SetCallbackWait(300);
                server.setRefuseCallback(true);
            }
            server.dropRequestNamed("ZORBH DELETE RECORD", k.ranFirst);
            r.Click(c.cmdVisitDelete);
            EXPECT_FALSE(server.dropPending());
            std::string failure;
            for (size_t i = seen; i < r.MessageBoxes().size(); ++i)
                if (r.MessageBoxes()[i].Caption == "Error") failure = r.MessageBoxes()[i].Text;
            if (*k.said == 0) {
                EXPECT_EQ(failure, "");
            } else {
                EXPECT_NE(failure.find(std::string(k.said) + "\r\n  " + record + "\r\n"),
                          std::string::npos)
                    << failure;
            }
            EXPECT_EQ(OnServer(visit), !k.ranFirst);
            // The row goes only once the server is known to have deleted it.
            EXPECT_EQ(Listed(c.lvVisit, visit) != 0, !k.ranFirst || !k.serverBack);
            if (k.serverBack) return;
            // Back: the next deletion looks for the kept one first, finds it
            // done, and neither sends it again nor says it failed.
            server.setRefuseCallback(false);
            testenv::SetCallbackWait(30000);
            const int sent = server.requestCount("ZORBH DELETE RECORD");
            const size_t before = r.MessageBoxes().size();
            r.ChooseRow(c.lvVisit, Listed(c.lvVisit, visit));
            r.Click(c.cmdVisitDelete);
            EXPECT_EQ(server.requestCount("ZORBH DELETE RECORD"), sent);
            EXPECT_EQ(Listed(c.lvVisit, visit), 0);
            for (size_t i = before; i < r.MessageBoxes().size(); ++i)
                EXPECT_NE(r.MessageBoxes()[i].Caption, "Error") << r.MessageBoxes()[i].Text;
        });
    }
}

} // namespace sweep_bhvisitdelete_test_cases
