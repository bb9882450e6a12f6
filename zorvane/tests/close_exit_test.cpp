// The program's exit and the start-up window's Reconnect with a window
// holding a filing in doubt: the window is asked first, while the
// connection is there, and says what stands; a user who stays in it keeps
// the program, the window and what was typed.
#include "startup_env.h"

#include "platform/forms/intrinsic.h"
#include "varnix/server/reply.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/unsettled.h"
#include "zorvane/startup/frmOptions.h"
#include "zorvane/startup/startup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <atomic>

namespace close_exit_test_cases {

using namespace zorvane;
using zor::robot::Robot;

const std::string kStays =
    "Close anyway? No keeps the window open with what you entered, to save again.";

// A window of the program's kind, left open beside the start-up window,
// holding the filing of a save whose reply was lost.
class frmKept : public zor::Form {
public:
    frmKept() : Form("frmKept") {
        txtValue.Move(120, 120, 2500, 300);
        unsettled.GuardClose(*this);
    }
    zor::TextBox txtValue{*this, "txtValue"};
    UnsettledFilings unsettled;
};

class CloseExit : public startup_env::StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        StartStandIn();
        standIn->registerProcedure("ZOR TEST FILE",
                                   [this](varnix::Session &, const varnix::Request &) {
                                       ++filed;
                                       return varnix::CountedReply({std::to_string(40 + filed)});
                                   });
        standIn->registerProcedure("ZOR TEST LAST",
                                   [this](varnix::Session &, const varnix::Request &) {
                                       if (lookUpRefused) return varnix::ErrorReply("busy");
                                       // The look-up at closing comes before the sign-off.
                                       if (!Sent("#BYE#")) ++readBeforeSignOff;
                                       return varnix::CountedReply({std::to_string(40 + filed)});
                                   });
        SignOnAs("CLERK123", "CLERK!456");
        options = std::make_unique<frmOptions>();
        options->Show();
    }
    void TearDown() override {
        standIn->setAwayAtDrop(false);
        standIn->comeBack();
        options.reset();
        StartupTest::TearDown();
    }
    bool Sent(const std::string &part) {
        for (const std::string &line : standIn->logLines())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    static void UserActs() {
        QWidget somewhere;
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
        QApplication::sendEvent(&somewhere, &down);
    }
    // The entry a save files: the one above the last, looked for by it.
    static Filing Entry() {
        auto last = []() -> std::optional<std::string> {
            const auto reply = ReadServer("ZOR TEST LAST^");
            if (!reply || ReplyRecord(*reply, 1) != "1") return std::nullopt;
            return ReplyRecord(*reply, 2);
        };
        return {"the entry",
                "ZOR TEST FILE",
                last,
                [] {
                    const FilingReply sent = SendFiling("ZOR TEST FILE^");
                    if (sent.lost) return Landing::Unknown;
                    return sent.reply.empty() ? Landing::NotFiled : Landing::Filed;
                },
                [last](const std::string &before) {
                    const auto now = last();
                    if (!now) return Landing::Unknown;
                    return *now == before ? Landing::NotFiled : Landing::Filed;
                },
                nullptr};
    }
    // The window shown with a value typed and its filing kept: the reply
    // lost after the server filed it (or before it did), the server gone
    // until the window told; then the server back and the connection made
    // again by the user's next action, as before the user turns to the
    // start-up window.
    void KeepAFiling(frmKept &w, bool ranFirst) {
        w.Show();
        Robot::Get().Type(w.txtValue, "150.5");
        standIn->setAwayAtDrop(true);
        standIn->dropRequestNamed("ZOR TEST FILE", ranFirst);
        UserActs();
        Robot::Get().OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
        ASSERT_EQ(w.unsettled.File(Entry()), Landing::Unknown);
        Robot::Get().OnAnyMsgBox(nullptr);
        ASSERT_TRUE(w.unsettled.Pending());
        standIn->setAwayAtDrop(false);
        ASSERT_TRUE(standIn->comeBack());
        UserActs();
        ASSERT_TRUE(ReachServer());
    }

    // The program's exit (`exit`) on a filing that did not reach the
    // server: the window says so first and the user stays, which keeps the
    // program, the window and the connection; then the user closes it, and
    // the program signs off after the look-up.
    void ExitAsksTheWindowFirst(const std::function<void()> &exit) {
        auto &r = Robot::Get();
        frmKept w;
        KeepAFiling(w, false);
        const std::string notSaved =
            "The save whose answer was lost did not reach the server.\r\n\r\n"
            "Not saved:\r\n  the entry\r\n\r\n" +
            kStays;
        r.ExpectMsgBox(notSaved, zor::vbNo);
        exit();
        r.CheckAllUsed();
        EXPECT_FALSE(r.ProgramEnded());
        EXPECT_TRUE(options->IsLoaded());
        EXPECT_TRUE(w.IsLoaded());
        EXPECT_EQ(w.txtValue.Text(), "150.5");
        EXPECT_TRUE(ServerOpen());
        EXPECT_FALSE(Sent("#BYE#"));

        // Not on the server, it is a new Save's to file: nothing is kept.
        // Kept once more, the user closes the window this time.
        EXPECT_FALSE(w.unsettled.Pending());
        KeepAFiling(w, false);
        readBeforeSignOff = 0;
        r.ExpectMsgBox(notSaved, zor::vbYes);
        exit();
        r.CheckAllUsed();
        EXPECT_TRUE(r.ProgramEnded());
        EXPECT_FALSE(w.IsLoaded());
        EXPECT_GT(readBeforeSignOff, 0) << "looked for while the connection was there";
        EXPECT_TRUE(WaitForNoSessions());
        EXPECT_TRUE(Sent("#BYE#"));
        EXPECT_EQ(filed, 0) << "nothing filed by closing";
    }

    std::unique_ptr<frmOptions> options;
    std::atomic<int> filed{0};
    std::atomic<int> readBeforeSignOff{0};
    std::atomic<bool> lookUpRefused{false};
};

TEST_F(CloseExit, TheExitButtonAsksTheWindowFirst) {
    ExitAsksTheWindowFirst([this] { Robot::Get().Click(options->cmdOption[3]); });
}

TEST_F(CloseExit, TheTitleBarAsksTheWindowFirst) {
    ExitAsksTheWindowFirst([this] { Robot::Get().CloseWindow(*options); });
}

// Reconnect on a filing whose look-up the server refuses: the window says
// the read failed and the filing may have been saved, and the user stays,
// which keeps the connection and the window as it was. Once it can be
// read, the window says the filing was saved and closes, and the
// reconnection goes on.
TEST_F(CloseExit, ReconnectAsksTheWindowBeforeItDisconnects) {
    auto &r = Robot::Get();
    frmKept w;
    KeepAFiling(w, true);
    lookUpRefused = true;
    r.ExpectMsgBox(std::string(kLookUpFailedLead) +
                       "\r\n\r\nMay have been saved:\r\n  the entry\r\n\r\n"
                       "Look at the patient's record before entering it again.\r\n\r\n" +
                       kStays,
                   zor::vbNo);
    r.ClickMenu(*options, "mnuReconnect");
    r.CheckAllUsed();
    EXPECT_TRUE(w.IsLoaded());
    EXPECT_EQ(w.txtValue.Text(), "150.5");
    EXPECT_TRUE(w.unsettled.Pending());
    EXPECT_FALSE(Sent("#BYE#")) << "the connection stays";
    EXPECT_TRUE(ServerOpen());
    EXPECT_TRUE(options->ssPanel1.Visible());

    lookUpRefused = false;
    r.ExpectMsgBox(
        "The save whose answer was lost reached the server.\r\n\r\nSaved:\r\n  the entry");
    const std::string server = "127.0.0.1 PORT=" + std::to_string(standIn->port());
    r.OnModal("dlgServerLogin", [server](zor::Form &f) {
        auto &r = Robot::Get();
        r.Retype(f, "cboServer", server);
        r.Retype(f, "txtAccessCode", "CLERK123");
        r.Retype(f, "txtVerifyCode", "CLERK!456");
        r.Click(f, "cmdOK");
    });
    r.ClickMenu(*options, "mnuReconnect");
    r.CheckAllUsed();
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_TRUE(Sent("#BYE#"));
    EXPECT_FALSE(r.ProgramEnded());
    EXPECT_TRUE(ServerOpen());
    EXPECT_TRUE(options->ssPanel1.Visible());
    EXPECT_EQ(filed, 1) << "nothing filed by closing";
}

} // namespace close_exit_test_cases
