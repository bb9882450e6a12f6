// Sign-on, verify-code change and division over real sockets, checked byte
// for byte with a client made of plain sockets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "vantor/scrambler.h"
#include "varnix/procedures/people.h"
#include "varnix/tests/signon_fixture.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace signon_raw_test_cases {

using namespace varnix;
using namespace varnix::testing;

// Reports who the session is signed on as: DUZ^DUZ2.
void registerWho(Server &s) {
    // Answers with a counted reply of DUZ^DUZ2. Later checks use it to see which user and division
    // the session holds after each step.
    s.registerProcedure("ZZ WHO", [](Session &session, const Request &) {
        return CountedReply({session.duz + "^" + session.duz2});
    });
}

// The typed code is scrambled before it goes into the request. Codes that do not arrive in
// scrambled form are refused further down.
std::string changeRequest(const std::string &typed) {
    return "WEX VERIFYCODE CHANGE^" + vantor::ScrambleCode(typed) + "^";
}

TEST(SignOnRaw, AcceptedRepliesCarryUserAndDivisionList) {
    auto server = StartServer();
    struct Case {
        const char *access, *verify, *reply;
    } cases[] = {
        {"ONE1234", "ONE!5678", "TESTER,ONE&10^^^1;EAST WING&1;^\x04"},
        {"two1234", "two!5678", "TESTER,TWO&11^^^2;EAST WING&1;WEST WING&2;^\x04"},
        {"NODIV123", "NODIV!456", "TESTER,NODIV&15^^^0;^\x04"},
    };
    // Each case opens its own connection, because a session that is already signed on refuses a
    // second sign-on.
    for (const auto &c : cases) {
        RawClient client;
        Connect(client, *server);
        // Lower-case codes succeed through signOn, while the same codes scrambled as typed are
        // refused in RefusalsInEachForm. The user with no divisions gets a list count of 0.
        EXPECT_EQ(client.signOn(c.access, c.verify), c.reply) << c.access;
        // Nothing may follow the reply's terminator in the stream.
        EXPECT_EQ(client.extraBytes(), "");
    }
}

TEST(SignOnRaw, RefusalsInEachForm) {
    auto server = StartServer();
    const std::string addr = "127.0.0.1";
    // The sign-on request with both codes scrambled exactly as given.
    auto scrambled = [&](const std::string &access, const std::string &verify) {
        return "WEX AVLOGON^" + vantor::ScrambleCode(access) + "^" + vantor::ScrambleCode(verify) +
               "^" + addr + "^^";
    };
    struct Case {
        const char *name;
        std::string request;
        const char *reply;
    } cases[] = {
        {"wrong verify code", scrambled("ONE1234", "NOPE!123"), "0^^0^\x04"},
        {"unknown access code", scrambled("NOBODY1", "ONE!5678"), "0^^0^\x04"},
        {"codes sent in the clear", "WEX AVLOGON^ONE1234^ONE!5678^" + addr + "^^", "0^^0^\x04"},
        {"codes scrambled without upper-casing", scrambled("one1234", "one!5678"), "0^^0^\x04"},
        {"empty codes", "WEX AVLOGON^^^" + addr + "^^", "0^^0^\x04"},
        {"verify code expired", scrambled("OLD1234", "OLD!5678"), "0^^12^\x04"},
        {"disabled user", scrambled("OFF1234", "OFF!5678"), "0^^3^This user may not sign on.^\x04"},
        {"too few pieces", "WEX AVLOGON^X", "0^^3^The sign-on request is incomplete.^\x04"},
    };
    // A fresh connection per case keeps one refusal from affecting the next. After each refusal,
    // the session still answers only sign-on requests.
    for (const auto &c : cases) {
        RawClient client;
        Connect(client, *server);
        EXPECT_EQ(client.call(c.request), c.reply) << c.name;
        // A refused session answers nothing but sign-on requests.
        EXPECT_EQ(
            client.call("WEX CFAC^1"),
            "-1\x1eNot signed on: only the sign-on requests are answered before sign-on.\x1e\x04")
            << c.name;
    }
    // Three tries on one connection, the last one right.
    RawClient client;
    Connect(client, *server);
    EXPECT_EQ(client.signOn("ONE1234", "WRONG!1"), "0^^0^\x04");
    EXPECT_EQ(client.signOn("ONE1234", "WRONG!2"), "0^^0^\x04");
    EXPECT_EQ(client.signOn("ONE1234", "ONE!5678"), "TESTER,ONE&10^^^1;EAST WING&1;^\x04");
    // A second sign-on on a signed-on session is refused with its own message; it does not replace
    // the session.
    EXPECT_EQ(client.signOn("ONE1234", "ONE!5678"), "0^^3^This session is already signed on.^\x04");
    // No log line ever holds a code, scrambled or not.
    for (const auto &line : server->logLines()) {
        // Log lines are searched for the scrambled form as well as the plain access code.
        EXPECT_EQ(line.find(vantor::ScrambleCode("ONE1234")), std::string::npos) << line;
        EXPECT_EQ(line.find("ONE1234"), std::string::npos) << line;
    }
}

TEST(SignOnRaw, ExpiredVerifyCodeIsChangedOnTheSameConnection) {
    auto server = StartServer();
    registerWho(*server);
    RawClient client;
    Connect(client, *server);
    // The expired code is refused with 0^^12, and the session is still not signed on, as the -1
    // reply to ZZ WHO shows.
    EXPECT_EQ(client.signOn("OLD1234", "OLD!5678"), "0^^12^\x04");
    EXPECT_EQ(client.call("ZZ WHO^").substr(0, 3), "-1\x1e");

    struct Refusal {
        std::string typed;
        const char *reply;
    } refusals[] = {
        {"", "0^A new verify code is required.^\x04"},
        {"OLD!5678", "0^The new verify code must differ from the current one.^\x04"},
        {"OLD1234", "0^The verify code must not be the same as the access code.^\x04"},
    };
    // An empty typed code is sent as an empty piece without scrambling. The other two refusals are
    // a reused code and one equal to the access code.
    for (const auto &r : refusals)
        EXPECT_EQ(client.call(r.typed.empty() ? "WEX VERIFYCODE CHANGE^^" : changeRequest(r.typed)),
                  r.reply)
            << r.typed;
    // Not what a client's scrambler gives: too long, or with blanks or control
    // characters.
    for (const std::string &sent : {std::string(21, 'A'), std::string("AB CD"),
                                   std::string("AB\x01"
                                               "CD")})
        EXPECT_EQ(client.call("WEX VERIFYCODE CHANGE^" + sent + "^"),
                  "0^The new verify code did not arrive in the form the program sends.^\x04");

    // A successful change answers in counted form with the same user-and-division text a sign-on
    // gives. From then on the session is signed on, as CFAC and ZZ WHO show.
    EXPECT_EQ(client.call(changeRequest("NEW!CODE9")),
              "1\x1eTESTER,OLD&12^^^1;EAST WING&1;^\x1e\x04");
    EXPECT_EQ(client.call("WEX CFAC^1"), "1\x1e\x04");
    EXPECT_EQ(client.call("ZZ WHO^"), "1\x1e"
                                      "12^1\x1e\x04");
    // #BYE# ends this session before the codes are tried again on a new connection.
    client.call("#BYE#", 300);

    // The old code is gone, the new one signs on without a further change,
    // and going back to the old one later is refused.
    RawClient again;
    Connect(again, *server);
    EXPECT_EQ(again.signOn("OLD1234", "OLD!5678"), "0^^0^\x04");
    EXPECT_EQ(again.signOn("OLD1234", "NEW!CODE9"), "TESTER,OLD&12^^^1;EAST WING&1;^\x04");
    // The history rule is checked directly on the server's globals with the scrambled old code,
    // because over the wire that code is refused only with a plain 0^^0.
    EXPECT_EQ(VerifyCodeRefusal(server->globals(), "12", vantor::ScrambleCode("OLD!5678")),
              "That verify code was used before; choose another.");
}

TEST(SignOnRaw, VerifyCodeChangeNeedsAPendingExpiredSignOn) {
    auto server = StartServer();
    RawClient client;
    Connect(client, *server);
    // The same reply is expected in all four situations below: nothing pending, a pending change
    // cancelled, a signed-on user, and another connection's pending change.
    const char *none = "0^No verify code change is pending on this connection.^\x04";
    EXPECT_EQ(client.call(changeRequest("NEW!CODE9")), none);
    // A wrong pair after the expired one ends the pending change.
    EXPECT_EQ(client.signOn("OLD1234", "OLD!5678"), "0^^12^\x04");
    // A wrong pair after the expired one ends the pending change, so the change request that
    // follows finds nothing pending.
    EXPECT_EQ(client.signOn("OLD1234", "BAD!5678"), "0^^0^\x04");
    EXPECT_EQ(client.call(changeRequest("NEW!CODE9")), none);
    // A signed-on user cannot change a code through this request either.
    RawClient one;
    Connect(one, *server);
    one.signOn("ONE1234", "ONE!5678");
    EXPECT_EQ(one.call(changeRequest("NEW!CODE9")), none);
    // The pending change belongs to its own connection only.
    RawClient expired, other;
    Connect(expired, *server);
    Connect(other, *server);
    EXPECT_EQ(expired.signOn("OLD1234", "OLD!5678"), "0^^12^\x04");
    EXPECT_EQ(other.call(changeRequest("NEW!CODE9")), none);
}

TEST(SignOnRaw, DivisionIsSetOnlyToOneOfTheUsersDivisions) {
    auto server = StartServer();
    registerWho(*server);
    RawClient client;
    Connect(client, *server);
    ASSERT_EQ(client.signOn("TWO1234", "TWO!5678"),
              "TESTER,TWO&11^^^2;EAST WING&1;WEST WING&2;^\x04");
    EXPECT_EQ(client.call("ZZ WHO"), "1\x1e"
                                     "11^2\x1e\x04"); // the default division
    struct Case {
        const char *request, *reply, *who;
    } cases[] = {
        {"WEX CFAC^1", "1\x1e\x04", "11^1"},
        {"WEX CFAC^", "1\x1e\x04", "11^1"}, // empty keeps the current one
        {"WEX CFAC^3",
         "-1\x1e"
         "Division 3 is not one of your divisions.\x1e\x04",
         "11^1"},
        {"WEX CFAC^2", "1\x1e\x04", "11^2"},
        {"WEX CFAC^1^junk", "1\x1e\x04", "11^1"},
        {"WEX CFAC^0",
         "-1\x1e"
         "Division 0 is not one of your divisions.\x1e\x04",
         "11^1"},
    };
    // The cases run in order on one session, so each expected DUZ2 follows from the case before.
    // An empty division keeps 1, a refused 3 keeps 1, 2 switches, extra pieces after 1 are
    // ignored, and a refused 0 keeps 1.
    for (const auto &c : cases) {
        EXPECT_EQ(client.call(c.request), c.reply) << c.request;
        EXPECT_EQ(client.call("ZZ WHO"), std::string("1\x1e") + c.who + "\x1e\x04") << c.request;
    }
}

TEST(SignOnRaw, KeyGatedProcedureChecksTheUsersKeys) {
    auto server = StartServer();
    ProcedureOptions keyed;
    // Only requests to ZZ KEYED are checked against this key; ZZ WHO and the built-in requests are
    // registered without it.
    keyed.requiredKey = "ZORTEST";
    server->registerProcedure(
        "ZZ KEYED", [](Session &, const Request &) { return CountedReply({"ok"}); }, keyed);
    struct Case {
        const char *access, *verify;
        bool allowed;
    } cases[] = {{"ONE1234", "ONE!5678", false},
                 {"TWO1234", "TWO!5678", true},
                 {"ROOT1234", "ROOT!5678", true}};
    // ONE lacks ZORTEST and is refused, and TWO holds it. ROOT holds no keys in the site text but
    // has access string @, and is allowed anyway.
    for (const auto &c : cases) {
        RawClient client;
        Connect(client, *server);
        client.signOn(c.access, c.verify);
        std::string reply = client.call("ZZ KEYED^");
        if (c.allowed)
            EXPECT_EQ(reply, "1\x1eok\x1e\x04") << c.access;
        else
            EXPECT_EQ(
                reply,
                "-1\x1eYou do not hold the security key ZORTEST that \"ZZ KEYED\" needs.\x1e\x04")
                << c.access;
    }
}

TEST(SignOnRaw, ChangedCodeSurvivesARestartWithADatabase) {
    // mkdtemp replaces the trailing XXXXXX in place, so tmpl holds the new directory's path
    // afterwards.
    char tmpl[] = "/tmp/varnix-signon-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    ServerOptions o = TestSiteOptions();
    o.dbPath = dir + "/site.db";
    {
        // The first server lives only inside this block, so it is destroyed before the second one
        // opens the same database file.
        auto server = StartServer(o);
        RawClient client;
        Connect(client, *server);
        ASSERT_EQ(client.signOn("OLD1234", "OLD!5678"), "0^^12^\x04");
        ASSERT_EQ(client.call(changeRequest("KEPT!CODE1")).substr(0, 2), "1\x1e");
    }
    {
        // The site text would define the users again; a database with data
        // keeps its own.
        auto server = StartServer(o);
        RawClient client;
        Connect(client, *server);
        EXPECT_EQ(client.signOn("OLD1234", "KEPT!CODE1"), "TESTER,OLD&12^^^1;EAST WING&1;^\x04");
    }
    // The temporary directory and database are removed only after both servers are gone.
    std::filesystem::remove_all(dir);
}

TEST(SignOnRaw, RecordSetRequestsAnswerOnlyAfterSignOn) {
    // The full demo fixture is used here rather than the test site, so the demo's own users and
    // codes apply.
    ServerOptions o;
    o.fixture = "demo";
    o.logToStderr = false;
    auto server = StartServer(o);
    const std::string notSignedOn =
        "-1\x1eNot signed on: only the sign-on requests are answered before sign-on.\x1e\x04";
    RawClient client;
    Connect(client, *server);
    // Even malformed record-set requests get the not-signed-on reply, so the sign-on check comes
    // before any parsing of the request.
    for (const char *request :
         {"WEX GETDE^NEW PERSON^.01", "WEX GENLIST^x", "WEX FILER^200^x^C^", "WEX DESTRUCTOR^x"})
        EXPECT_EQ(client.call(request), notSignedOn) << request;
    ASSERT_EQ(client.signOn("CLIN1234", "CLIN!5678"),
              "CLINICIAN,CASEY&2^^^1;NORTHSIDE CLINIC&1;^\x04");
    std::string reply = client.call("WEX GETDE^NEW PERSON^.01,3,51!.01");
    // The reply starts with a count of 3, one for each field asked for.
    EXPECT_EQ(reply.substr(0, 2), "3\x1e");
    EXPECT_NE(reply.find(".01^NAME^0^1^"), std::string::npos) << reply;
    EXPECT_EQ(reply.substr(reply.size() - 2), "\x1e\x04");
}

// What start-up reads of the demo clinic after the clinician signs on: the
// package versions, the registration parameters and the user's keys in the
// program's namespaces.
TEST(SignOnRaw, DemoClinicAnswersWhatStartUpReads) {
    ServerOptions o;
    o.fixture = "demo";
    o.logToStderr = false;
    auto server = StartServer(o);
    RawClient client;
    Connect(client, *server);
    ASSERT_EQ(client.signOn("CLIN1234", "CLIN!5678"),
              "CLINICIAN,CASEY&2^^^1;NORTHSIDE CLINIC&1;^\x04");
    ASSERT_EQ(client.call("WEX CFAC^1"), "1\x1e\x04");

    struct Package {
        const char *xref, *entry, *version;
    } packages[] = {{"B", "OUTPATIENT PHARMACY", "7.0"},
                    {"B", "QORVEL LABORATORY", "5.2"},
                    {"B", "IMMUNIZATION", "8.5"},
                    {"B", "SIVRA", "4.0"},
                    {"C", "GMRA", "4.0"},
                    {"B", "PIMS", "5.3"}};
    int n = 0;
    // Each package walk gets its own object ID, DEMO1 to DEMO6, so no walk continues from an
    // earlier one.
    for (const auto &p : packages) {
        std::string reply =
            client.call(std::string("WEX GENLIST^PACKAGE^^1^") + p.xref + "^^" + p.entry + "^" +
                        p.entry + "^13^^^DEMO" + std::to_string(++n) + "^");
        EXPECT_EQ(reply.substr(0, 4), "1^0\xaf") << p.entry;
        EXPECT_NE(reply.find(std::string("VERSION\x19") + p.version + "\x1e"), std::string::npos)
            << reply;
    }
    // The parameter request uses ID DEMO9, which is separate from the package walks.
    std::string params = client.call("WEX GENLIST^MAS PARAMETERS^1^^^^^^1201,9999999.01^^^DEMO9^");
    EXPECT_NE(params.find("12\x19"
                          "1\x1e"),
              std::string::npos)
        << params;
    EXPECT_NE(params.find("9999999\x19"
                          "0\x1e"),
              std::string::npos)
        << params;

    // The screen keeps only keys whose names begin with ZOR, DG SE or DG REC.
    std::string keys = client.call(
        "WEX GENLIST^NEW PERSON^2^^^^^^3,9,51!.01^^^DEMO10^"
        "51!.01 .PM. 1\"ZOR\".E OR 51!.01 .PM. 1\"DG SE\".E OR 51!.01 .PM. 1\"DG REC\".E");
    for (const char *held : {"ZORVANE", "ZORMNPO", "ZORMNTN", "DG RECORD ACCESS", "DG SENSITIVITY"})
        EXPECT_NE(keys.find(std::string("\x19") + held + "\x1e"), std::string::npos) << held;
    // The user holds PROVIDER, but the screen leaves it out of the reply.
    EXPECT_EQ(keys.find("\x19PROVIDER\x1e"), std::string::npos);
    // The SSN arrives as the ninth '^'-piece of its node, preceded by eight empty pieces.
    EXPECT_NE(keys.find("\x19^^^^^^^^900000002\x1e"), std::string::npos);
    EXPECT_EQ(keys.substr(keys.size() - 2), "\x1e\x04");
}

} // namespace signon_raw_test_cases
