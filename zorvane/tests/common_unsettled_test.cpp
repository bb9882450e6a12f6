// The record of filings whose outcome is unknown, against the stand-in: a
// save connects again by itself once the server is back, a filing is kept
// while the server cannot be asked and settled by the next Save, and none
// is sent without the baseline to look for it.
#include "testenv.h"

#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/testing/robot.h"
#include "vantor/iserver.h"
#include "varnix/server/reply.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/unsettled.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <atomic>
#include <gtest/gtest.h>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace common_unsettled_test_cases {

using namespace zorvane;
using zor::robot::Robot;

class UnsettledTest : public ::testing::Test {
protected:
    void SetUp() override {
        Robot::Get().Reset();
        ASSERT_TRUE(env.Ok()) << env.Error();
        // A filing that adds a numbered entry, and a read of the last one.
        env.Server().registerProcedure("ZOR TEST FILE", [this](varnix::Session &, const varnix::Request &) {
            entries.push_back(++last);
            return varnix::CountedReply({std::to_string(last)});
        });
        env.Server().registerProcedure("ZOR TEST LAST", [this](varnix::Session &, const varnix::Request &) {
            ++reads;
            return varnix::CountedReply({std::to_string(last)});
        });
        // Each case answers its own message boxes.
        Robot::Get().OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
    }
    void TearDown() override {
        env.Server().setAwayAtDrop(false);
        env.Server().comeBack();
    }

    // The filing as a window makes it: the last entry first, the entry
    // above it looked for after a lost reply.
    Filing Entry(std::shared_ptr<std::string> found) {
        return {"the entry", "ZOR TEST FILE",
                [] () -> std::optional<std::string> {
                    std::string error;
                    const std::string reply = CallServer("ZOR TEST LAST", "", true, error);
                    if (!error.empty()) return std::nullopt;
                    return ReplyRecord(reply, 2);
                },
                [] {
                    const FilingReply sent = SendFiling("ZOR TEST FILE^");
                    if (sent.lost) return Landing::Unknown;
                    return sent.reply.empty() ? Landing::NotFiled : Landing::Filed;
                },
                [found](const std::string &before) {
                    std::string error;
                    const std::string reply = CallServer("ZOR TEST LAST", "", true, error);
                    if (!error.empty()) return Landing::Unknown;
                    const std::string now = ReplyRecord(reply, 2);
                    if (now == before) return Landing::NotFiled;
                    *found = now;
                    return Landing::Filed;
                },
                [this, found] { foundAtSave = *found; }};
    }
    std::vector<std::string> Errors(size_t from) {
        std::vector<std::string> out;
        const auto &boxes = Robot::Get().MessageBoxes();
        for (size_t i = from; i < boxes.size(); ++i) out.push_back(boxes[i].Text);
        return out;
    }
    // A key the user presses: a new user action, which may connect again.
    static void UserActs() {
        QWidget somewhere;
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
        QApplication::sendEvent(&somewhere, &down);
    }
    std::string Duz() {
        std::string duz;
        goServer.Get()->get_DUZ(duz);
        return duz;
    }

    testenv::TestEnv env;
    std::atomic<int> last{40};
    std::atomic<int> reads{0};
    std::vector<int> entries;
    std::string foundAtSave;
};

// The reply lost and the server gone: the filing is kept and said to be
// perhaps saved; Save again while the server is away sends nothing and says
// so; once it is back, Save again connects by itself (no dialog, the same
// user and division), finds the entry and files nothing twice.
TEST_F(UnsettledTest, AFilingKeptWhileTheServerIsAwayIsSettledOnceItIsBack) {
    varnix::Server &server = env.Server();
    std::string division;
    goServer.Get()->get_DUZ2(division);
    UnsettledFilings unsettled;
    auto found = std::make_shared<std::string>();
    server.setAwayAtDrop(true);
    server.dropRequestNamed("ZOR TEST FILE", true);
    EXPECT_EQ(unsettled.File(Entry(found)), Landing::Unknown);
    ASSERT_TRUE(server.isAway());
    EXPECT_EQ(entries, std::vector<int>{41});
    EXPECT_TRUE(unsettled.Pending());
    EXPECT_TRUE(unsettled.Holds("the entry"));

    size_t shown = Robot::Get().MessageBoxes().size();
    UserActs();
    EXPECT_FALSE(unsettled.BeginSave({"the entry", "the note"}));
    EXPECT_EQ(
        Errors(shown),
        (std::vector<std::string>{
            "Couldn't connect to 127.0.0.1",
            std::string("The server could not be reached. It still cannot be asked about an "
                        "earlier save whose answer was lost.") +
                "\r\n\r\nNot saved:\r\n  the note\r\nMay have been saved:\r\n  the entry"
                "\r\n\r\nThe server could not be asked whether it holds what may have been "
                "saved. Save again checks before it files anything; if the server still "
                "cannot be reached, look at the patient's record before entering it again."}));

    ASSERT_TRUE(server.comeBack());
    shown = Robot::Get().MessageBoxes().size();
    UserActs();
    EXPECT_TRUE(unsettled.BeginSave({"the entry"}));
    EXPECT_EQ(Errors(shown), std::vector<std::string>{});
    EXPECT_FALSE(unsettled.Pending());
    EXPECT_EQ(foundAtSave, "41");
    EXPECT_EQ(Duz(), "2");
    std::string divisionNow;
    goServer.Get()->get_DUZ2(divisionNow);
    EXPECT_EQ(divisionNow, division);
    EXPECT_EQ(entries, std::vector<int>{41});
}

// What was lost is named as it is, in a message's lead, its headings and
// the close's: a save, a deletion (its record listed once), or both where
// the filings in doubt are of both kinds.
TEST_F(UnsettledTest, TheWordsNameWhatWasLostASaveADeletionOrBoth) {
    const std::string entry = "the entry", deletion = "the deletion of the visit of 01/02/25";
    struct Case {
        std::string what;
        std::vector<std::string> parts;
        std::string listed; // under its heading
    };
    const Case cases[] = {
        {"save", {entry}, "May have been saved:\r\n  the entry"},
        {"deletion", {deletion}, "May have been deleted:\r\n  the visit of 01/02/25"},
        {"save or deletion",
         {entry, deletion},
         "May have been saved:\r\n  the entry\r\n  the deletion of the visit of 01/02/25"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SaveParts inDoubt;
        inDoubt.unknown = c.parts;
        const std::string lost = UnfinishedSaveMessage(kConnectionLostLead, inDoubt);
        EXPECT_EQ(lost.rfind("The connection to the server was lost during the " + c.what +
                                 ", before the server answered.\r\n\r\n" + c.listed + "\r\n",
                             0),
                  0u)
            << lost;
        const std::string unread = UnfinishedSaveMessage(kLookUpFailedLead, inDoubt);
        EXPECT_EQ(unread.rfind("A read of the server failed. It did not tell whether an earlier " +
                                   c.what + " whose answer was lost reached the server.",
                               0),
                  0u)
            << unread;
        SaveParts notThere;
        notThere.notSaved = c.parts;
        const std::string closing = ClosingMessage(notThere);
        EXPECT_EQ(closing.rfind("The " + c.what + " whose answer was lost did not reach the server.", 0),
                  0u)
            << closing;
    }
    // The server not reached: its cause first, then the same words.
    env.Disconnect();
    SaveParts kept;
    kept.unknown = {deletion};
    const std::string still = UnfinishedSaveMessage(kStillUnsettledLead, kept);
    EXPECT_EQ(still.rfind("The server could not be reached. It still cannot be asked about an "
                          "earlier deletion whose answer was lost.\r\n\r\nMay have been "
                          "deleted:\r\n  the visit of 01/02/25\r\n",
                          0),
              0u)
        << still;
}

// Cut before the server ran it: the read-back finds nothing, the filing is
// dropped, and the next filing is sent once.
TEST_F(UnsettledTest, AFilingNotOnTheServerIsDroppedToBeFiledAgain) {
    varnix::Server &server = env.Server();
    UnsettledFilings unsettled;
    auto found = std::make_shared<std::string>();
    server.setAwayAtDrop(true);
    server.dropRequestNamed("ZOR TEST FILE", false);
    EXPECT_EQ(unsettled.File(Entry(found)), Landing::Unknown);
    ASSERT_TRUE(server.comeBack());
    UserActs();
    EXPECT_TRUE(unsettled.BeginSave({"the entry"}));
    EXPECT_FALSE(unsettled.Pending());
    EXPECT_EQ(foundAtSave, "");
    EXPECT_EQ(unsettled.File(Entry(found)), Landing::Filed);
    EXPECT_EQ(entries, std::vector<int>{41});
}

// Without the baseline nothing is sent: the filing could never be looked
// for after a lost reply.
TEST_F(UnsettledTest, NothingIsSentWithoutTheBaseline) {
    env.Server().registerProcedure("ZOR TEST LAST", [](varnix::Session &, const varnix::Request &) {
        return varnix::ErrorReply("busy");
    });
    UnsettledFilings unsettled;
    gsLastError.clear();
    EXPECT_EQ(unsettled.File(Entry(std::make_shared<std::string>())), Landing::NotFiled);
    EXPECT_EQ(gsLastError, "A read of the server failed. Not read:\r\n  what the server holds "
                           "before the entry is filed");
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(unsettled.Pending());
    gsLastError.clear();
}

// A connection that was closed on purpose is not opened again behind the
// user's back: only a lost one is.
TEST_F(UnsettledTest, OnlyALostConnectionIsMadeAgain) {
    env.Disconnect();
    const size_t shown = Robot::Get().MessageBoxes().size();
    EXPECT_FALSE(EnsureConnection());
    EXPECT_EQ(Errors(shown), std::vector<std::string>{});
    EXPECT_EQ(env.Server().requestCount("WEX AVLOGON"), 1);
}

// While a filing is kept, every control but those kept open is disabled;
// settling it gives them back as they were.
TEST_F(UnsettledTest, AKeptFilingLocksTheWindowUntilItIsSettled) {
    class frmLocked : public zor::Form {
    public:
        frmLocked() : Form("frmLocked") {}
        zor::TextBox txtValue{*this, "txtValue"};
        zor::CommandButton cmdOther{*this, "cmdOther", "Other"};
        zor::CommandButton cmdSave{*this, "cmdSave", "Save"};
        zor::CommandButton cmdClose{*this, "cmdClose", "Close"};
    } w;
    w.cmdOther.SetEnabled(false);
    UnsettledFilings unsettled;
    unsettled.LockWhileKept(w, {&w.cmdSave, &w.cmdClose});
    env.Server().setAwayAtDrop(true);
    env.Server().dropRequestNamed("ZOR TEST FILE", true);
    unsettled.File(Entry(std::make_shared<std::string>()));
    EXPECT_FALSE(w.txtValue.Enabled());
    EXPECT_TRUE(w.cmdSave.Enabled());
    EXPECT_TRUE(w.cmdClose.Enabled());
    ASSERT_TRUE(env.Server().comeBack());
    UserActs();
    EXPECT_TRUE(unsettled.BeginSave({"the entry"}));
    EXPECT_TRUE(w.txtValue.Enabled());
    EXPECT_FALSE(w.cmdOther.Enabled());
}

} // namespace common_unsettled_test_cases
