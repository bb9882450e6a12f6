// Sign-on against the stand-in server, with the library's dialogs driven
// by the robot: the server dialog and its Port menu, the code dialog, the
// division dialog and the verify-code change.
#include "connection_support.h"

#include "platform/com/zorreg/serverlist.h"
#include "platform/forms/intrinsic.h"
#include "platform/testing/layoutcheck.h"
#include "platform/testing/robot.h"
#include "vantor/dialogs/dlgChangeVerifyCode.h"
#include "vantor/dialogs/dlgFacility.h"
#include "vantor/dialogs/dlgLogin.h"
#include "vantor/dialogs/dlgPort.h"
#include "vantor/dialogs/dlgServerLogin.h"
#include "vantor/scrambler.h"
#include "vantor/server.h"
#include "vantor/signon.h"
#include "vantor/testsupport.h"

#include <gtest/gtest.h>

using namespace vantor;
using namespace vantor::connection_support;
using zor::robot::Robot;

namespace {

// Every wrong-pair message box in these tests is expected with exactly this text.
const char *kWrongPair = "Not a valid ACCESS CODE/VERIFY CODE pair.";

// ---- the parts that need no connection -----------------------------------

TEST(SignOnReplyForms, Kinds) {
    struct Case {
        const char *reply;
        SignOnReplyKind kind;
    };
    // A reply whose first piece is a name, '&' and a number counts as Accepted; the number must be
    // a positive decimal with no leading zero, and 4.5 passes. A first piece of 0 hands the choice
    // to the third piece: 0 gives WrongPair, 12 MustChangeVerify, 3 and 7 Refused.
    const Case cases[] = {
        {"DOE,JANE&42^^^1;MAIN&500^\x04", SignOnReplyKind::Accepted},
        {"0^^0^\x04", SignOnReplyKind::WrongPair},
        {"0^^0\x1e" "more^\x04", SignOnReplyKind::WrongPair},
        {"0^^12^\x04", SignOnReplyKind::MustChangeVerify},
        {"0^^3^disabled^\x04", SignOnReplyKind::Refused},
        {"0^^7^\x04", SignOnReplyKind::Refused},
        // No answer, or one that names no user, is no sign-on.
        {"", SignOnReplyKind::Malformed},
        {"\x04", SignOnReplyKind::Malformed},
        {"JUNK\x04", SignOnReplyKind::Malformed},
        // The user's number must be a number.
        {"DOE,JANE&X42^^^1;MAIN&500^\x04", SignOnReplyKind::Malformed},
        {"DOE,JANE&42;DROP^^^1;MAIN&500^\x04", SignOnReplyKind::Malformed},
        {"DOE,JANE&0^^^1;MAIN&500^\x04", SignOnReplyKind::Malformed},
        {"DOE,JANE&-4^^^1;MAIN&500^\x04", SignOnReplyKind::Malformed},
        {"DOE,JANE&042^^^1;MAIN&500^\x04", SignOnReplyKind::Malformed},
        {"DOE,JANE&4.5^^^1;MAIN&500^\x04", SignOnReplyKind::Accepted},
    };
    // The reply itself is streamed after a failure, so the failing form can be told apart.
    for (const Case &c : cases) EXPECT_EQ(ClassifySignOnReply(c.reply), c.kind) << c.reply;
}

TEST(SignOnReplyForms, Divisions) {
    // The list starts with its count before the first ';', then one name&number entry per
    // ';'-separated field; entry keeps the whole field.
    EXPECT_EQ(DivisionCount("2;NORTH&1;SOUTH&2;"), 2);
    auto two = Divisions("2;NORTH&1;SOUTH&2;");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].name, "SOUTH");
    EXPECT_EQ(two[1].number, "2");
    EXPECT_EQ(two[1].entry, "SOUTH&2");
    EXPECT_TRUE(Divisions("0;").empty());
    EXPECT_TRUE(Divisions("").empty());
    // A count above what the list holds adds no empty lines.
    EXPECT_EQ(Divisions("9;NORTH&1").size(), 1u);
}

TEST(SignOnVerifyCodeRules, FirstBrokenRuleGivesItsMessage) {
    // The current code is passed already scrambled, and the old code typed in plain text is
    // compared against it.
    const std::string current = ScrambleCode("OLDCODE1-");
    const std::string kOwn = "The current user may Only modify his/her own A/V code";
    const std::string kMatch = "The repeated code must match the new code, please re-type";
    const std::string kLength =
        "A/V codes must be 8-20 chars mixed alphanumeric and punctuation ('^', ';' not allowed).";
    const std::string kMix = "A/V codes must be a mix of alpha, punctuation and numerics.";
    struct Case {
        const char *oldCode, *newCode, *again;
        std::string want;
    };
    // The length is counted in characters: "ABCDEFGHIJ-123456789" has 20 and passes, one more
    // digit fails, and "ABC-123" has 7. '^' and ';' break the length rule; "ABCDE123" has no
    // punctuation, and the byte 0x7f does not count as punctuation, so both break the mix rule.
    const Case cases[] = {
        {"OLDCODE1-", "ABCD-123", "ABCD-123", ""},
        {"OLDCODE1-", "ABCDE123", "ABCDE123", kMix},
        {"OLDCODE1-", "ABC-123", "ABC-123", kLength},
        {"OLDCODE1-", "ABCD^1234", "ABCD^1234", kLength},
        {"OLDCODE1-", "ABCD;1234", "ABCD;1234", kLength},
        {"OLDCODE1-", "ABCD 1234", "ABCD 1234", ""}, // a blank is punctuation
        {"OLDCODE1-", "ABCDEFGHIJ-123456789", "ABCDEFGHIJ-123456789", ""},
        {"OLDCODE1-", "ABCDEFGHIJ-1234567890", "ABCDEFGHIJ-1234567890", kLength},
        {"OLDCODE1-", "ABCD-123", "ABCD-124", kMatch},
        // A wrong old code fails before the new codes are compared.
        {"WRONG1-X", "ABCD-123", "XYZ", kOwn},
        {"OLDCODE1-", "ABCD\x7f" "123", "ABCD\x7f" "123", kMix},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckNewVerifyCode(current, c.oldCode, c.newCode, c.again), c.want)
            << c.newCode;
    // Without a current code the old one is not checked.
    EXPECT_EQ(CheckNewVerifyCode("", "ANYTHING", "ABCD-123", "ABCD-123"), "");
}

TEST(SignOnVerifyChangeReply, Forms) {
    // A refusal is "0", '^', then the reason.
    VerifyChangeReply refused = ParseVerifyChangeReply("0^That code was used before.^\x04");
    EXPECT_FALSE(refused.accepted);
    EXPECT_EQ(refused.reason, "That code was used before.");
    VerifyChangeReply ok =
        ParseVerifyChangeReply("1\x1e" "DOE&4^^^1;\x1e" "-1 warning\x1e" "MAIN&1;^\x1e\x04");
    EXPECT_TRUE(ok.accepted);
    EXPECT_EQ(ok.signOnReply, "DOE&4^^^1;MAIN&1;^");
}

// ---- against the stand-in --------------------------------------------------

class SignOnStandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test starts with an empty store, so the server list and the record begin empty.
        ClearStore();
        testsupport::SetReplyWait(0);
        testsupport::SetPumpUntilIdle(true);
        Robot::Get().Reset();
        standIn = StartStandIn();
        ASSERT_TRUE(standIn);
        // serverText is the server text the dialog takes, an address followed by PORT= and the
        // port.
        serverText = "127.0.0.1 PORT=" + std::to_string(standIn->port());
    }
    void TearDown() override {
        // The server is disconnected while standIn still runs; the robot check comes last.
        if (server) Disconnect(*server);
        server.reset();
        if (standIn) standIn->stop();
        testsupport::ResetWaits();
        Robot::Get().CheckAllUsed();
    }

    // Answers the server dialog: server text and codes typed as a user does.
    void AnswerServerDialog(const std::string &text, const std::string &access,
                            const std::string &verify) {
        // The captures are copied, since the dialog may appear after this method returns.
        Robot::Get().OnModal("dlgServerLogin", [=](zor::Form &f) {
            auto &r = Robot::Get();
            r.Get<zor::ComboBox>(f, "cboServer").SetText(text);
            r.Retype(f, "txtAccessCode", access);
            r.Retype(f, "txtVerifyCode", verify);
            r.Click(f, "cmdOK");
        });
    }
    void AnswerCodeDialog(const std::string &access, const std::string &verify) {
        // Only the code dialog is answered; it shows when the Server already has an address but
        // its codes are missing or refused.
        Robot::Get().OnModal("dlgLogin", [=](zor::Form &f) {
            auto &r = Robot::Get();
            r.Retype(f, "txtAccessCode", access);
            r.Retype(f, "txtVerifyCode", verify);
            r.Click(f, "cmdOK");
        });
    }
    // A server with the stand-in's address set, so no server dialog shows.
    void MakeServer(bool withServer = true) {
        // Each call replaces the earlier Server, so a test can run a second sign-on with fresh
        // settings.
        server = std::make_unique<Server>();
        if (withServer) {
            server->put_Server("127.0.0.1");
            server->put_ServerPort(standIn->port());
        }
    }

    std::unique_ptr<varnix::Server> standIn;
    std::unique_ptr<Server> server;
    std::string serverText;
};

TEST_F(SignOnStandInTest, ServerDialogTypedCodesInSmallLetters) {
    MakeServer(false);
    // An empty list leaves the combo box with no entries to offer.
    SetServerList("");
    std::vector<std::string> offered;
    Robot::Get().OnModal("dlgServerLogin", [&](zor::Form &f) {
        auto &d = static_cast<dialogs::dlgServerLogin &>(f);
        for (int i = 0; i < d.cboServer.ListCount(); ++i) offered.push_back(d.cboServer.List(i));
        auto &r = Robot::Get();
        r.Get<zor::ComboBox>(f, "cboServer").SetText("127.0.0.1 port=" + std::to_string(standIn->port()));
        // Type, unlike Retype, goes key by key, which is what the check of the boxes showing
        // capitals relies on.
        r.Type(f, "txtAccessCode", "clin1234");
        r.Type(f, "txtVerifyCode", "clin!5678");
        EXPECT_EQ(d.txtAccessCode.Text(), "CLIN1234"); // the boxes show capitals
        EXPECT_FALSE(d.imgLogo.Picture().empty()); // the library's own picture was found
        r.Click(f, "cmdOK");
    });
    ASSERT_TRUE(Connect(*server));
    EXPECT_TRUE(offered.empty());
    EXPECT_EQ(Get(*server, &IServer::get_UserName), "CLINICIAN,CASEY");
    EXPECT_EQ(Get(*server, &IServer::get_DUZ), "2");
    EXPECT_EQ(Get(*server, &IServer::get_DUZ2), "1");
    EXPECT_EQ(Get(*server, &IServer::get_Facility), "NORTHSIDE CLINIC");
    // The port comes from "port=" written in lowercase, yet Server returns the text exactly as
    // typed.
    EXPECT_EQ(Number(*server, &IServer::get_ServerPort), standIn->port());
    // Option names in small letters work the same; the text is kept as given.
    EXPECT_EQ(Get(*server, &IServer::get_Server), "127.0.0.1 port=" + std::to_string(standIn->port()));
    EXPECT_EQ(Flag(*server, &IServer::get_Connections), 1);
    // The codes typed in the server dialog are enough, so it is the only modal shown.
    EXPECT_EQ(Robot::Get().ModalShows().size(), 1u); // no code dialog
}

TEST_F(SignOnStandInTest, NewServerGoesBeforeTheDefaultHost) {
    MakeServer(false);
    std::vector<std::string> offered;
    Robot::Get().OnModal("dlgServerLogin", [&](zor::Form &f) {
        auto &d = static_cast<dialogs::dlgServerLogin &>(f);
        for (int i = 0; i < d.cboServer.ListCount(); ++i) offered.push_back(d.cboServer.List(i));
        // With nothing stored, the box offers and shows "localhost" alone; the server chosen goes
        // in front of it in the saved list.
        EXPECT_EQ(d.cboServer.Text(), "localhost");
        auto &r = Robot::Get();
        r.Get<zor::ComboBox>(f, "cboServer").SetText(serverText);
        r.Retype(f, "txtAccessCode", "CLIN1234");
        r.Retype(f, "txtVerifyCode", "CLIN!5678");
        r.Click(f, "cmdOK");
    });
    ASSERT_TRUE(Connect(*server));
    EXPECT_EQ(offered, std::vector<std::string>{"localhost"});
    EXPECT_EQ(ServerList(), serverText + ";localhost");
}

// The list as "zorreg server-first" leaves it: the server offered first,
// with its port as an option, is taken with OK alone.
TEST_F(SignOnStandInTest, ServerPutFirstByTheSettingsTool) {
    SetServerList("alpha.example");
    // PutServerFirst returns 0 on success and leaves the given server first in the list, with its
    // port written as an option.
    ASSERT_EQ(zor::com::PutServerFirst("127.0.0.1", standIn->port()), 0);
    MakeServer(false);
    std::string focused, shown;
    Robot::Get().OnModal("dlgServerLogin", [&](zor::Form &f) {
        auto &d = static_cast<dialogs::dlgServerLogin &>(f);
        shown = d.cboServer.Text();
        focused = f.ActiveControl() ? f.ActiveControl()->Name() : "";
        auto &r = Robot::Get();
        r.Type(f, "txtAccessCode", "CLIN1234");
        r.Type(f, "txtVerifyCode", "CLIN!5678");
        r.Click(f, "cmdOK");
    });
    ASSERT_TRUE(Connect(*server));
    EXPECT_EQ(shown, serverText);
    // With the server already filled in, the focus starts on the access code, so OK after typing
    // both codes is enough.
    EXPECT_EQ(focused, "txtAccessCode"); // the focus moves on to the codes
    EXPECT_EQ(Number(*server, &IServer::get_ServerPort), standIn->port());
    EXPECT_EQ(ServerList(), serverText + ";alpha.example");
}

TEST_F(SignOnStandInTest, ChosenServerMovesFirstAndTheOthersKeepTheirOrder) {
    MakeServer(false);
    SetServerList("alpha.example;" + serverText + ";gamma.example");
    Robot::Get().OnModal("dlgServerLogin", [&](zor::Form &f) {
        auto &r = Robot::Get();
        r.Choose(f, "cboServer", serverText);
        r.Retype(f, "txtAccessCode", "CLIN1234");
        r.Retype(f, "txtVerifyCode", "CLIN!5678");
        r.Click(f, "cmdOK");
    });
    ASSERT_TRUE(Connect(*server));
    // From "alpha;X;gamma", choosing X saves "X;alpha;gamma": only the chosen server moves.
    EXPECT_EQ(ServerList(), serverText + ";alpha.example;gamma.example");
}

TEST_F(SignOnStandInTest, ThreeWrongPairsEndTheSignOn) {
    MakeServer();
    server->put_AccessCode("CLIN1234");
    server->put_VerifyCode("WRONG!999");
    auto &r = Robot::Get();
    // The answers are queued in the order the dialogs appear: the first wrong pair comes from the
    // codes set on the Server, and the second and third from the code dialog.
    r.ExpectMsgBox(kWrongPair, zor::vbOK);
    AnswerCodeDialog("CLIN1234", "WRONG!998");
    r.ExpectMsgBox(kWrongPair, zor::vbOK);
    AnswerCodeDialog("NOBODY12", "WRONG!997");
    r.ExpectMsgBox(kWrongPair, zor::vbOK);
    // The third refusal ends the sign-on without a fourth code dialog, sets LastError and closes
    // the Server.
    EXPECT_FALSE(Connect(*server));
    EXPECT_EQ(Get(*server, &IServer::get_LastError), "Security Check Failed!");
    EXPECT_EQ(Flag(*server, &IServer::get_IsOpen), 0);
    // The server was told goodbye.
    EXPECT_TRUE(WaitForLog(*standIn, "#BYE#"));
}

TEST_F(SignOnStandInTest, CancelAfterAWrongPair) {
    MakeServer();
    server->put_AccessCode("CLIN1234");
    server->put_VerifyCode("WRONG!999");
    // Cancel on the first wrong-pair message box ends the sign-on with the same error as three
    // failed attempts.
    Robot::Get().ExpectMsgBox(kWrongPair, zor::vbCancel);
    EXPECT_FALSE(Connect(*server));
    EXPECT_EQ(Get(*server, &IServer::get_LastError), "Security Check Failed!");
}

TEST_F(SignOnStandInTest, WrongPairThenRightCodesInTheCodeDialog) {
    MakeServer();
    server->put_AccessCode("CLIN1234");
    server->put_VerifyCode("WRONG!999");
    Robot::Get().ExpectMsgBox(kWrongPair, zor::vbOK);
    AnswerCodeDialog("clin1234", "clin!5678");
    ASSERT_TRUE(Connect(*server));
    EXPECT_EQ(Get(*server, &IServer::get_UserName), "CLINICIAN,CASEY");
}

TEST_F(SignOnStandInTest, CodeLeftEmptyCountsAsAWrongPair) {
    MakeServer();
    // A blank verify code is still sent and refused as a wrong pair, not held back by the dialog.
    AnswerCodeDialog("CLIN1234", "");
    Robot::Get().ExpectMsgBox(kWrongPair, zor::vbCancel);
    EXPECT_FALSE(Connect(*server));
    EXPECT_EQ(Get(*server, &IServer::get_LastError), "Security Check Failed!");
}

TEST_F(SignOnStandInTest, CancelInTheDialogs) {
    MakeServer(false);
    // Cancel in either dialog gives a failed Connect with no LastError: first in the server
    // dialog, then, with an address set, in the code dialog.
    Robot::Get().OnModal("dlgServerLogin", [](zor::Form &f) { Robot::Get().Click(f, "cmdCancel"); });
    EXPECT_FALSE(Connect(*server));
    EXPECT_EQ(Get(*server, &IServer::get_LastError), "");

    MakeServer();
    Robot::Get().OnModal("dlgLogin", [](zor::Form &f) { Robot::Get().Click(f, "cmdCancel"); });
    EXPECT_FALSE(Connect(*server));
    EXPECT_EQ(Get(*server, &IServer::get_LastError), "");
}

TEST_F(SignOnStandInTest, OtherRefusal) {
    MakeServer();
    server->put_AccessCode("DISABL12");
    server->put_VerifyCode("DISABL!34");
    // With these codes the sign-on ends in a message box and a failed Connect, and LastError stays
    // empty.
    Robot::Get().ExpectMsgBox("The Zorvane Listener is not running!\r\n"
                              "Please contact the system manager with this information.",
                              zor::vbOK);
    EXPECT_FALSE(Connect(*server));
    EXPECT_EQ(Get(*server, &IServer::get_LastError), "");
}

TEST_F(SignOnStandInTest, SignOnReplyWithoutAUserIsAFailure) {
    // An empty reply, a web page, a user number that is no number.
    for (const std::string reply : {"", "<html>", "DOE,JANE&X42^^^1;MAIN CLINIC&1^"}) {
        // beforeSignOn lets the procedure answer before any user has signed on; each pass replaces
        // the sign-on answer with one of the malformed forms.
        standIn->registerProcedure(
            "WEX AVLOGON", [reply](varnix::Session &, const varnix::Request &) { return reply; },
            [] {
                varnix::ProcedureOptions o;
                o.beforeSignOn = true;
                return o;
            }());
        MakeServer();
        server->put_AccessCode("CLIN1234");
        server->put_VerifyCode("CLIN!5678");
        Robot::Get().ExpectMsgBox("The Zorvane Listener is not running!", zor::vbOK);
        // Each malformed answer leaves the Server closed with no user number, and names the
        // unreadable answer in LastError.
        EXPECT_FALSE(Connect(*server)) << reply;
        EXPECT_EQ(Get(*server, &IServer::get_LastError),
                  "The server's answer to the sign-on could not be read.")
            << reply;
        EXPECT_EQ(Flag(*server, &IServer::get_IsOpen), 0);
        EXPECT_EQ(Get(*server, &IServer::get_DUZ), "");
    }
}

TEST_F(SignOnStandInTest, ExpiredVerifyCodeIsChanged) {
    MakeServer();
    server->put_AccessCode("EXPIRE12");
    server->put_VerifyCode("expire!34");
    auto &r = Robot::Get();
    // Three change dialogs follow in order: one too short for the local rule, one the server
    // refuses, one accepted.
    r.ExpectMsgBox("You must change your VERIFY CODE at this time.", zor::vbOK);
    // 1: a code too short for the local rules.
    r.OnModal("dlgChangeVerifyCode", [](zor::Form &f) {
        auto &r = Robot::Get();
        r.Retype(f, "txtOldCode", "expire!34");
        r.Retype(f, "txtNewCode", "new-123");
        r.Retype(f, "txtNewCodeAgain", "new-123");
        r.Click(f, "cmdOK");
    });
    // Only the start of the length message is given here.
    r.ExpectMsgBox("A/V codes must be 8-20 chars", zor::vbOK);
    // 2: the entries come back in capitals; the server refuses the old code.
    std::string shownOld;
    r.OnModal("dlgChangeVerifyCode", [&](zor::Form &f) {
        auto &d = static_cast<dialogs::dlgChangeVerifyCode &>(f);
        // The old code typed in the first dialog stays in the second, changed to capitals.
        shownOld = d.txtOldCode.Text();
        auto &r = Robot::Get();
        r.Retype(f, "txtNewCode", "expire!34");
        r.Retype(f, "txtNewCodeAgain", "expire!34");
        r.Click(f, "cmdOK");
    });
    r.ExpectMsgBox("The new verify code must differ from the current one.", zor::vbOK);
    // 3: accepted.
    r.OnModal("dlgChangeVerifyCode", [](zor::Form &f) {
        auto &r = Robot::Get();
        r.Retype(f, "txtNewCode", "fresh!2026");
        r.Retype(f, "txtNewCodeAgain", "fresh!2026");
        r.Click(f, "cmdOK");
    });
    // Connect returns only after the change has been accepted and the division taken from the new
    // sign-on reply.
    ASSERT_TRUE(Connect(*server));
    EXPECT_EQ(shownOld, "EXPIRE!34");
    EXPECT_EQ(Get(*server, &IServer::get_UserName), "EXPIRED,EVAN");
    EXPECT_EQ(Get(*server, &IServer::get_DUZ2), "1");
    Disconnect(*server);

    // The new code works, typed in small letters.
    MakeServer();
    server->put_AccessCode("expire12");
    server->put_VerifyCode("fresh!2026");
    ASSERT_TRUE(Connect(*server));
}

TEST_F(SignOnStandInTest, CancelledVerifyChange) {
    MakeServer();
    server->put_AccessCode("EXPIRE12");
    server->put_VerifyCode("EXPIRE!34");
    Robot::Get().ExpectMsgBox("You must change your VERIFY CODE at this time.", zor::vbOK);
    // Cancelling the forced change fails the sign-on, again with no LastError.
    Robot::Get().OnModal("dlgChangeVerifyCode", [](zor::Form &f) { Robot::Get().Click(f, "cmdCancel"); });
    EXPECT_FALSE(Connect(*server));
    EXPECT_EQ(Get(*server, &IServer::get_LastError), "");
}

TEST_F(SignOnStandInTest, TwoDivisionsAskWhichOne) {
    MakeServer();
    server->put_AccessCode("TWODIV12");
    server->put_VerifyCode("TWODIV!34");
    std::vector<std::string> names;
    // Both divisions are listed in the server's order with the first selected; the one chosen sets
    // DUZ2 and Facility.
    Robot::Get().OnModal("dlgFacility", [&](zor::Form &f) {
        auto &d = static_cast<dialogs::dlgFacility &>(f);
        for (int i = 0; i < d.lstFacility.ListCount(); ++i) names.push_back(d.lstFacility.List(i));
        EXPECT_EQ(d.lstFacility.ListIndex(), 0);
        Robot::Get().Choose(f, "lstFacility", "RIVERBEND HEALTH CENTER");
        Robot::Get().Click(f, "cmdOK");
    });
    ASSERT_TRUE(Connect(*server));
    EXPECT_EQ(names, (std::vector<std::string>{"NORTHSIDE CLINIC", "RIVERBEND HEALTH CENTER"}));
    EXPECT_EQ(Get(*server, &IServer::get_DUZ2), "2");
    EXPECT_EQ(Get(*server, &IServer::get_Facility), "RIVERBEND HEALTH CENTER");
}

TEST_F(SignOnStandInTest, DivisionDialogClosedLeavesNoDivision) {
    MakeServer();
    server->put_AccessCode("TWODIV12");
    server->put_VerifyCode("TWODIV!34");
    // Closing the division dialog still completes the sign-on, but with no division.
    Robot::Get().OnModal("dlgFacility", [](zor::Form &f) { Robot::Get().CloseWindow(f); });
    ASSERT_TRUE(Connect(*server));
    EXPECT_EQ(Get(*server, &IServer::get_DUZ2), "");
    EXPECT_EQ(Get(*server, &IServer::get_Facility), "");
    Disconnect(*server);

    // Escape does the same.
    server->put_Server("127.0.0.1");
    server->put_ServerPort(standIn->port());
    server->put_AccessCode("TWODIV12");
    server->put_VerifyCode("TWODIV!34");
    Robot::Get().OnModal("dlgFacility", [](zor::Form &f) {
        Robot::Get().Choose(f, "lstFacility", "RIVERBEND HEALTH CENTER");
        // Escape drops a choice already made in the list.
        Robot::Get().PressKey(f, zor::vbKeyEscape);
    });
    ASSERT_TRUE(Connect(*server));
    EXPECT_EQ(Get(*server, &IServer::get_DUZ2), "");
}

TEST_F(SignOnStandInTest, PortMenuSetsTheTelnetPort) {
    MakeServer(false);
    Robot::Get().OnModal("dlgServerLogin", [&](zor::Form &f) {
        auto &r = Robot::Get();
        // The answer for the port dialog is queued before the menu click that opens it.
        r.OnModal("dlgPort", [](zor::Form &p) {
            auto &r = Robot::Get();
            EXPECT_EQ(p.Caption(), "Telnet Port");
            r.Retype(p, "txtPort", "0");
            // 0 is outside 1 to 9999, so OK shows the message and the dialog stays open until 2323
            // is entered.
            r.ExpectMsgBox("between 1 and 9999", zor::vbOK);
            r.Click(p, "cmdOK");
            EXPECT_TRUE(p.IsLoaded()); // stays open for a good number
            r.Retype(p, "txtPort", "2323");
            r.Click(p, "cmdOK");
        });
        r.ClickMenu(f, "mnuTelnetPort");
        r.OnModal("dlgPort", [](zor::Form &p) {
            // The same dialog serves the Listener Socket menu under another caption; Cancel there
            // changes nothing.
            EXPECT_EQ(p.Caption(), "Listener Socket");
            Robot::Get().Click(p, "cmdCancel");
        });
        r.ClickMenu(f, "mnuListenerSocket");
        r.Get<zor::ComboBox>(f, "cboServer").SetText(serverText);
        r.Retype(f, "txtAccessCode", "CLIN1234");
        r.Retype(f, "txtVerifyCode", "CLIN!5678");
        r.Click(f, "cmdOK");
    });
    ASSERT_TRUE(Connect(*server));
    EXPECT_EQ(Number(*server, &IServer::get_TelnetPort), 2323);
    // The Telnet port from the menu is both set on the Server and stored in the record.
    EXPECT_EQ(RecordValue("TelnetPort"), "2323");
}

TEST_F(SignOnStandInTest, NoServerChosen) {
    MakeServer(false);
    SetServerList("");
    auto &r = Robot::Get();
    // OK with no server text shows the message and then the server dialog again, which Cancel
    // ends.
    r.OnModal("dlgServerLogin", [](zor::Form &f) { Robot::Get().Click(f, "cmdOK"); });
    r.ExpectMsgBox("No SERVER was Chosen!", zor::vbOK);
    r.OnModal("dlgServerLogin", [](zor::Form &f) { Robot::Get().Click(f, "cmdCancel"); });
    EXPECT_FALSE(Connect(*server));
}

TEST_F(SignOnStandInTest, FailedAttemptShowsTheServerDialogAgain) {
    MakeServer(false);
    server->put_AutoConnect(0);
    int closedPort;
    {
        auto gone = StartStandIn();
        closedPort = gone->port();
    }
    auto &r = Robot::Get();
    AnswerServerDialog("127.0.0.1 PORT=" + std::to_string(closedPort), "CLIN1234", "CLIN!5678");
    r.ExpectMsgBox("Couldn't connect to 127.0.0.1", zor::vbOK);
    std::string keptAccess, focused;
    // After the failure the dialog comes back with the access code kept and the focus on the
    // server box, so only the server text needs to change.
    r.OnModal("dlgServerLogin", [&](zor::Form &f) {
        auto &d = static_cast<dialogs::dlgServerLogin &>(f);
        keptAccess = d.txtAccessCode.Text();
        focused = f.ActiveControl() ? f.ActiveControl()->Name() : "";
        auto &r = Robot::Get();
        r.Get<zor::ComboBox>(f, "cboServer").SetText(serverText);
        r.Click(f, "cmdOK");
    });
    ASSERT_TRUE(Connect(*server));
    EXPECT_EQ(keptAccess, "CLIN1234");
    EXPECT_EQ(focused, "cboServer"); // shown again: the focus stays on the server
    // Without the shared record only the ports are kept.
    EXPECT_EQ(RecordValue("ServerPort"), std::to_string(standIn->port()));
    EXPECT_EQ(RecordValue("RefCount"), "<missing>");
}

} // namespace

namespace {

// The sign-on dialogs, sized in dialog units, show every control whole and
// every text in it (the layout check of the program's windows).
TEST(SignOnDialogs, ShowEveryControlWhole) {
    // Each dialog is shown, checked for controls cut off and text that can't be read, and
    // discarded before the next; SCOPED_TRACE names the one that fails.
    std::vector<std::unique_ptr<zor::Form>> dialogs;
    dialogs.push_back(std::make_unique<dialogs::dlgServerLogin>());
    dialogs.push_back(std::make_unique<dialogs::dlgLogin>());
    dialogs.push_back(std::make_unique<dialogs::dlgFacility>());
    dialogs.push_back(std::make_unique<dialogs::dlgChangeVerifyCode>());
    dialogs.push_back(std::make_unique<dialogs::dlgPort>());
    for (auto &d : dialogs) {
        SCOPED_TRACE(d->Name());
        d->Show();
        EXPECT_EQ(zor::robot::ControlsNotWhole(*d), std::vector<std::string>{});
        EXPECT_EQ(zor::layout::Unreadable(*d), std::vector<std::string>{});
        d->Discard();
    }
}

} // namespace
