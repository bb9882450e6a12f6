// The chart closed by its own buttons on a deletion whose answer was lost:
// it says what stands first, and a user who stays keeps the chart.
#include "chart_bh_env.h"
#include "sweep_env.h"

#include "zorvane/common/filing.h"
#include "zorvane/startup/startup_globals.h"

namespace close_chart_test_cases {

using namespace zorvane;
using zor::robot::Robot;

class CloseChart : public bh_env::BHTest {};

// Main Menu while the server cannot be reached: the deletion may have been
// made; the user stays, and the chart does not go back to the main menu.
// Select New Patient once the server can be reached: the deletion was
// made, the chart says so and closes.
TEST_F(CloseChart, ItsButtonsSayWhatStandsOfADeletion) {
    auto &r = Robot::Get();
    gsPatientIEN = "1";
    InChart([&](frmChart &c) {
        r.ClickTab(c.tabBHV, 4);
        ASSERT_GT(c.lvSuicide.ListItems().Count(), 0);
        zor::ListItem &row = c.lvSuicide.ListItems()(1);
        const std::string form = row.SubItem(4);
        // Named by its date, case and act as its row shows them.
        const std::string record =
            bh_env::RecordDeleted("the suicide form", row.Text(), {row.SubItem(1), row.SubItem(3)});
        r.ChooseRow(c.lvSuicide, 1);
        r.ExpectMsgBox("Are you sure you want to delete this record?", zor::vbYes);
        ASSERT_TRUE(
            sweep_env::LoseReplyAndServer(*env, "WEX FILER", [&] { r.Click(c.cmdSuicideDelete); }));
        r.OnAnyMsgBox(nullptr);
        EXPECT_NE(sweep_env::LastMessage().find("May have been deleted:\r\n  " + record),
                  std::string::npos)
            << sweep_env::LastMessage();
        EXPECT_EQ(env->Server().globals().data("KELVOSUI", {form}), 0) << "deleted on the server";

        gbReturnToMain = kFalse;
        r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
        r.ExpectMsgBox(std::string("The server could not be reached. It still cannot be asked "
                                   "about an earlier deletion whose answer was lost.") +
                           "\r\n\r\nMay have been deleted:\r\n  " + record +
                           "\r\n\r\nLook at the Suicide Form page of the chart's BH tab before "
                           "deleting it again.\r\n\r\nClose anyway? No keeps the window open, to "
                           "delete again.",
                       zor::vbNo);
        r.Click(c.cmdMain);
        r.CheckAllUsed();
        EXPECT_TRUE(c.IsLoaded());
        EXPECT_EQ(gbReturnToMain, kFalse);

        env->Server().setRefuseCallback(false);
        testenv::SetCallbackWait(30000);
        r.ExpectMsgBox("The deletion whose answer was lost reached the server.\r\n\r\nDeleted:\r\n  " +
                       record);
        r.Click(c.cmdExit);
        r.CheckAllUsed();
        EXPECT_FALSE(c.IsLoaded());
    });
}

} // namespace close_chart_test_cases
