// Reads and closes through an outage, against the stand-in: a user action
// connects again by itself once per action, a lost read is asked again, what
// could not be read is said once, and a window holding a filing in doubt
// says what stands before it closes.
#include "testenv.h"

#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/testing/robot.h"
#include "vantor/iserver.h"
#include "varnix/server/reply.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/unsettled.h"
#include "zorvane/common/validation.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <atomic>
#include <gtest/gtest.h>

namespace common_reads_test_cases {

using namespace zorvane;
using zor::robot::Robot;

// A window with a value and the two buttons a saving window has.
class frmKeeps : public zor::Form {
public:
    frmKeeps() : Form("frmKeeps") {
        cmdSave.Move(120, 600, 1200, 375);
        cmdClose.Move(1440, 600, 1200, 375);
        txtValue.Move(120, 120, 2500, 300);
        cmdClose.Click = [this] { Unload(); };
    }
    zor::TextBox txtValue{*this, "txtValue"};
    zor::CommandButton cmdSave{*this, "cmdSave", "&Save"};
    zor::CommandButton cmdClose{*this, "cmdClose", "&Close"};
    UnsettledFilings unsettled;
};

class ReadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Robot::Get().Reset();
        ASSERT_TRUE(env.Ok()) << env.Error();
        env.Server().registerProcedure("ZOR TEST FILE", [this](varnix::Session &, const varnix::Request &) {
            entries.push_back(++last);
            return varnix::CountedReply({std::to_string(last)});
        });
        env.Server().registerProcedure("ZOR TEST LAST", [this](varnix::Session &, const varnix::Request &) {
            ++reads;
            return varnix::CountedReply({std::to_string(last)});
        });
        Robot::Get().OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
    }
    void TearDown() override {
        env.Server().setAwayAtDrop(false);
        env.Server().comeBack();
    }

    static void UserActs() {
        QWidget somewhere;
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
        QApplication::sendEvent(&somewhere, &down);
    }
    std::vector<std::string> Said(size_t from) {
        std::vector<std::string> out;
        const auto &boxes = Robot::Get().MessageBoxes();
        for (size_t i = from; i < boxes.size(); ++i) out.push_back(boxes[i].Text);
        return out;
    }
    static std::string LastEntry() {
        const auto reply = ReadServer("ZOR TEST LAST^");
        return reply ? ReplyRecord(*reply, 2) : std::string("(not read)");
    }
    // The filing a window makes: the entry above the last one looked for.
    Filing Entry() {
        return {"the entry", "ZOR TEST FILE",
                []() -> std::optional<std::string> {
                    const auto reply = ReadServer("ZOR TEST LAST^");
                    if (!reply) return std::nullopt;
                    return ReplyRecord(*reply, 2);
                },
                [] {
                    const FilingReply sent = SendFiling("ZOR TEST FILE^");
                    if (sent.lost) return Landing::Unknown;
                    return sent.reply.empty() ? Landing::NotFiled : Landing::Filed;
                },
                [](const std::string &before) {
                    std::string error;
                    const std::string reply = CallServer("ZOR TEST LAST", "", true, error);
                    if (!error.empty()) return Landing::Unknown;
                    return ReplyRecord(reply, 2) == before ? Landing::NotFiled : Landing::Filed;
                },
                nullptr};
    }

    testenv::TestEnv env;
    std::atomic<int> last{40};
    std::atomic<int> reads{0};
    std::vector<int> entries;
};

// The server gone: the first request of an action tries to connect once (the
// library says it could not); the rest of the action tries no more. The next
// action tries again, and once the server is back it reads with no dialog.
TEST_F(ReadsTest, AnActionConnectsAgainOnceAndTheNextOneReadsOnceTheServerIsBack) {
    varnix::Server &server = env.Server();
    server.goAway();
    size_t shown = Robot::Get().MessageBoxes().size();
    UserActs();
    EXPECT_EQ(LastEntry(), "(not read)");
    EXPECT_EQ(LastEntry(), "(not read)");
    EXPECT_FALSE(NewRecordSet() == nullptr);
    EXPECT_EQ(Said(shown), std::vector<std::string>{"Couldn't connect to 127.0.0.1"});

    shown = Robot::Get().MessageBoxes().size();
    UserActs();
    EXPECT_EQ(LastEntry(), "(not read)");
    EXPECT_EQ(LastEntry(), "(not read)");
    EXPECT_EQ(Said(shown), std::vector<std::string>{"Couldn't connect to 127.0.0.1"});

    ASSERT_TRUE(server.comeBack());
    shown = Robot::Get().MessageBoxes().size();
    const int signOns = server.requestCount("WEX AVLOGON");
    UserActs();
    EXPECT_EQ(LastEntry(), "40");
    EXPECT_EQ(Said(shown), std::vector<std::string>{});
    EXPECT_EQ(server.requestCount("WEX AVLOGON"), signOns + 1);
}

// A read whose reply is lost while the server can be reached again is asked
// again: the caller gets the server's answer, not an empty one.
TEST_F(ReadsTest, ALostReadIsAskedAgainOnceTheLibraryHasConnectedAgain) {
    env.Server().dropRequestNamed("ZOR TEST LAST", true);
    UserActs();
    const size_t shown = Robot::Get().MessageBoxes().size();
    EXPECT_EQ(LastEntry(), "40");
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(Said(shown), std::vector<std::string>{});
}

// The read-back of a filing whose reply was lost, itself lost with the
// server back at once, is asked again: the filing is settled, not kept as
// "still cannot be asked".
TEST_F(ReadsTest, ALostReadBackIsAskedAgainBeforeAFilingIsKept) {
    varnix::Server &server = env.Server();
    UnsettledFilings unsettled;
    server.dropRequestNamed("ZOR TEST FILE", true);
    // The read-back, right after the filing, loses its reply too.
    const varnix::Procedure file = server.procedure("ZOR TEST FILE");
    server.registerProcedure("ZOR TEST FILE", [&](varnix::Session &s, const varnix::Request &r) {
        server.dropRequestNamed("ZOR TEST LAST", true);
        return file(s, r);
    });
    UserActs();
    EXPECT_EQ(unsettled.File(Entry()), Landing::Filed);
    EXPECT_FALSE(unsettled.Pending());
    EXPECT_EQ(entries, std::vector<int>{41});
    EXPECT_EQ(reads, 3) << "the baseline, the lost read-back and the one asked again";
}

// Nested collections say what was not read once, at the outermost's end; a
// read outside any says it at once.
TEST_F(ReadsTest, WhatAnActionCouldNotReadIsSaidOnce) {
    size_t shown = Robot::Get().MessageBoxes().size();
    {
        ReadsOfAction action;
        Unread("the problems");
        {
            ReadsOfAction step;
            Unread("the notes");
            Unread("the problems");
        }
        EXPECT_EQ(Said(shown), std::vector<std::string>{});
    }
    EXPECT_EQ(Said(shown), std::vector<std::string>{UnreadMessage({"the problems", "the notes"})});
    EXPECT_NE(UnreadMessage({"the problems"}).find("Not read:\r\n  the problems\r\n"), std::string::npos);

    shown = Robot::Get().MessageBoxes().size();
    Unread("the visits");
    EXPECT_EQ(Said(shown), std::vector<std::string>{UnreadMessage({"the visits"})});
}

// A window holding a filing in doubt, closed by the user in each way, says
// what stands once it has asked the server; staying keeps what was typed.
TEST_F(ReadsTest, AWindowClosedOnAFilingInDoubtSaysWhatStands) {
    varnix::Server &server = env.Server();
    auto &r = Robot::Get();
    struct Case {
        const char *name;
        bool ranFirst;    // the server filed it before the reply was lost
        bool serverBack;  // the server can be asked when the window closes
        int answer;       // to "Close anyway?"
        bool closes;
        const char *lead;
        const char *heading;
    };
    const Case cases[] = {
        {"found", true, true, 0, true, "The save whose answer was lost reached the server.",
         "Saved:"},
        {"not on the server, stay", false, true, zor::vbNo, false,
         "The save whose answer was lost did not reach the server.", "Not saved:"},
        {"not on the server, close", false, true, zor::vbYes, true,
         "The save whose answer was lost did not reach the server.", "Not saved:"},
        {"still unknown, stay", true, false, zor::vbNo, false,
         "The server could not be reached. It still cannot be asked about an earlier save whose "
         "answer was lost.",
         "May have been saved:"},
    };
    for (const Case &c : cases) {
        for (bool titleBar : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (titleBar ? ", by the title bar" : ", by Close"));
            entries.clear();
            frmKeeps w;
            w.unsettled.GuardClose(w);
            w.Show();
            r.Type(w.txtValue, "150.5");
            server.setAwayAtDrop(true);
            server.dropRequestNamed("ZOR TEST FILE", c.ranFirst);
            UserActs();
            EXPECT_EQ(w.unsettled.File(Entry()), Landing::Unknown);
            ASSERT_TRUE(w.unsettled.Pending());
            if (c.serverBack) ASSERT_TRUE(server.comeBack());
            gbDialogOK = kFalse;
            std::string said;
            r.OnAnyMsgBox([&](const zor::MsgBoxRequest &m) {
                if (m.Prompt.find("Couldn't connect") == std::string::npos) said = m.Prompt;
                return c.answer ? c.answer : m.DefaultAnswer;
            });
            if (titleBar)
                r.CloseWindow(w);
            else
                r.Click(w.cmdClose);
            EXPECT_EQ(w.IsLoaded(), !c.closes);
            EXPECT_EQ(said.rfind(c.lead, 0), 0u) << said;
            EXPECT_NE(said.find(std::string(c.heading) + "\r\n  the entry"), std::string::npos) << said;
            EXPECT_EQ(gbDialogOK == kTrue, c.ranFirst && c.serverBack);
            if (!c.closes) {
                EXPECT_EQ(w.txtValue.Text(), "150.5");
                // What is not on the server is Save's to file again.
                EXPECT_EQ(w.unsettled.Pending(), !c.serverBack);
            }
            EXPECT_EQ(entries.size(), c.ranFirst ? 1u : 0u) << "nothing is filed by closing";
            server.setAwayAtDrop(false);
            server.comeBack();
            r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
            w.unsettled.Clear();
            w.Unload();
            last = 40;
        }
    }
}

} // namespace common_reads_test_cases
