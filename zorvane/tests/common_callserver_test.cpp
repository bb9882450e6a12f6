// The remote-procedure wrapper against the stand-in: every form of counted
// reply, the error box, quiet calls and the hourglass.
#include "testenv.h"

#include "platform/forms/environment.h"
#include "platform/testing/robot.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/globals.h"

#include <gtest/gtest.h>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace common_callserver_test_cases {

using namespace zorvane;
using zor::robot::Robot;

// Each record of a counted reply ends with this separator, and the first record holds the count of
// the records that follow, as the expected replies below spell out.
const std::string RS = "\x1e";

class CallServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Robot::Get().Reset();
        ASSERT_TRUE(env.Ok()) << env.Error();
        // One procedure answering in the form its parameter names.
        env.Server().registerProcedure("ZOR TEST COUNTED", [](varnix::Session &s, const varnix::Request &r) {
            // The request text is recorded so RequestIsNameCaretParameters can read back what the
            // wrapper sent; the second piece is the first parameter, so a call with "good" gets
            // the three-record reply.
            s.server.record("request", r.text);
            const std::string form = r.piece(2);
            if (form == "good") return varnix::CountedReply({"A^1", "B^2", "C^3"});
            if (form == "zero") return varnix::EmptyCountedReply();
            if (form == "error") return varnix::ErrorReply("Patient not found");
            // The wrapper returns the whole reply untouched but takes the text inside the error
            // markers as its error, and ignores the trailing text that follows them.
            if (form == "trap") return varnix::ServerErrorReply("<UNDEFINED>GET+3^ZORX") + "trailing text" + RS;
            // The reply starts with "-1", but the next character is a caret rather than the
            // separator, so EachReplyForm expects it to count as a good reply.
            if (form == "minuscaret") return std::string("-1^more") + RS + "x" + RS;
            if (form == "minustwo") return std::string("-2") + RS;
            // 70000 does not fit in 16 bits, so the wrapper treats it as an invalid count rather
            // than a record count.
            if (form == "huge") return std::string("70000") + RS + "x" + RS;
            // The count is 0, but an error form follows; the wrapper cuts the reply so it begins
            // at the "-1" and reports "Late error".
            if (form == "errorlate") return std::string("0") + RS + "-1" + RS + "Late error" + RS;
            if (form == "errorempty") return std::string("-1") + RS + RS;
            // Any other form gets an empty reply, including the "empty" case and a call with no
            // parameters.
            return std::string();
        });
        // The pointer starts at 0 in every test, so a pointer check only sees what the calls did
        // to it.
        zor::Screen::SetMousePointer(0);
    }
    // Every box announced with ExpectMsgBox must have been shown by the end of the test.
    void TearDown() override { Robot::Get().CheckAllUsed(); }

    std::vector<std::string> Requests() { return env.Server().recorded("request"); }

    testenv::TestEnv env;
};

// Every call here is quiet, so the error comes back only through the out-parameter and no box is
// shown.
TEST_F(CallServerTest, EachReplyForm) {
    struct Case {
        const char *form;
        std::string error;  // "" for a good reply
        std::string reply;  // what the wrapper hands back
    };
    const Case cases[] = {
        {"good", "", "3" + RS + "A^1" + RS + "B^2" + RS + "C^3" + RS},
        {"zero", "Invalid Data Returned!: 0" + RS, "0" + RS},
        {"error", "Patient not found", "-1" + RS + "Patient not found" + RS},
        {"trap", "<UNDEFINED>GET+3^ZORX", "\x18<UNDEFINED>GET+3^ZORX\x18trailing text" + RS},
        {"empty", "No Data Returned!", ""},
        // "-1" not followed at once by the record separator counts as good.
        {"minuscaret", "", "-1^more" + RS + "x" + RS},
        {"minustwo", "", "-2" + RS},
        // A count beyond 16 bits is no count.
        {"huge", "Invalid Data Returned!: 70000" + RS + "x" + RS, "70000" + RS + "x" + RS},
        // The error form further on: the reply is cut to begin at its "-1".
        {"errorlate", "Late error", "-1" + RS + "Late error" + RS},
        // An error form without a message is still a failure.
        {"errorempty", "Invalid Data Returned!: -1" + RS + RS, "-1" + RS + RS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        // The error starts non-empty, so the "good" cases prove a successful call writes "" into
        // it.
        std::string error = "left over";
        const std::string reply = CallServer("ZOR TEST COUNTED", c.form, true, error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(reply, c.reply);
        // No returned reply holds a \x04, whatever the transport ends a reply with.
        EXPECT_EQ(reply.find('\x04'), std::string::npos);
        // A quiet call leaves the pointer at 0, whether it succeeds or fails.
        EXPECT_EQ(zor::Screen::MousePointer(), 0);
    }
    // Quiet: no box at all.
    EXPECT_TRUE(Robot::Get().MessageBoxes().empty());
}

// With quiet off, each failure shows its error text in a box; the expectations are queued in the
// order the calls are made.
TEST_F(CallServerTest, FailureShowsTheErrorBoxUnlessQuiet) {
    auto &r = Robot::Get();
    r.ExpectMsgBox("Patient not found");
    std::string error;
    CallServer("ZOR TEST COUNTED", "error", false, error);
    EXPECT_EQ(error, "Patient not found");
    r.ExpectMsgBox("No Data Returned!");
    CallServer("ZOR TEST COUNTED", "empty", false, error);
    r.ExpectMsgBox("Invalid Data Returned!: 0");
    CallServer("ZOR TEST COUNTED", "zero", false, error);
    // Exactly the three failures showed a box, each captioned "Error" with the critical icon.
    ASSERT_EQ(r.MessageBoxes().size(), 3u);
    for (const auto &box : r.MessageBoxes()) {
        EXPECT_EQ(box.Caption, "Error");
        EXPECT_EQ(box.Icon, zor::vbCritical);
    }
    // A good reply shows nothing.
    CallServer("ZOR TEST COUNTED", "good", false, error);
    // A good call empties the error string that the "zero" failure left behind.
    EXPECT_EQ(error, "");
    EXPECT_EQ(r.MessageBoxes().size(), 3u);
}

// After a failure the pointer is put back to 0, and a later good call does not restore 11, so the
// pointer stays 0.
TEST_F(CallServerTest, HourglassComesBackOnlyAfterSuccess) {
    std::string error;
    zor::Screen::SetMousePointer(11);
    CallServer("ZOR TEST COUNTED", "good", true, error);
    EXPECT_EQ(zor::Screen::MousePointer(), 11);
    CallServer("ZOR TEST COUNTED", "error", true, error);
    EXPECT_EQ(zor::Screen::MousePointer(), 0);
    CallServer("ZOR TEST COUNTED", "good", true, error);
    EXPECT_EQ(zor::Screen::MousePointer(), 0);
}

// Even with no parameters, the request is the name followed by a caret.
TEST_F(CallServerTest, RequestIsNameCaretParameters) {
    std::string error;
    CallServer("ZOR TEST COUNTED", "", true, error);
    CallServer("ZOR TEST COUNTED", "good^17^A;B", true, error);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"ZOR TEST COUNTED^", "ZOR TEST COUNTED^good^17^A;B"}));
}

// With no connection the call returns an empty reply and treats it like the "empty" form,
// reporting "No Data Returned!".
TEST_F(CallServerTest, NoConnectionIsNoData) {
    env.Disconnect();
    Robot::Get().ExpectMsgBox("No Data Returned!");
    std::string error;
    EXPECT_EQ(CallServer("ZOR TEST COUNTED", "good", false, error), "");
    EXPECT_EQ(error, "No Data Returned!");
}

// ReplyCount reads the number at the start of the first record. Halves round to the even neighbour
// (2.5 gives 2, 3.5 gives 4). Text that is not a number gives 0 but still counts as in range. A
// number outside 16 bits gives 0 with inRange false. Reading stops at a \x04, so "5\x04junk" gives
// 5.
TEST(CountedReply, CountOfTheFirstRecord) {
    struct Case {
        std::string reply;
        int count;
        bool inRange;
    };
    const Case cases[] = {
        {"3" + RS + "x", 3, true},  {"12^more" + RS, 12, true}, {"-1" + RS, -1, true},
        {"+4", 4, true},            {"2.5" + RS, 2, true},      {"3.5" + RS, 4, true},
        {"abc" + RS, 0, true},      {"", 0, true},              {"\x04", 0, true},
        {"32767", 32767, true},     {"32768", 0, false},        {"-40000", 0, false},
        {"5\x04junk", 5, true},
    };
    for (const Case &c : cases) {
        // Each case starts inRange at the opposite of its expected value, which proves ReplyCount
        // writes the flag every time.
        bool inRange = !c.inRange;
        EXPECT_EQ(ReplyCount(c.reply, &inRange), c.count) << c.reply;
        EXPECT_EQ(inRange, c.inRange) << c.reply;
    }
    // Records are numbered from 1, with the count as record 1, so record 3 is "b" with its
    // trailing \x04 removed; a record past the end comes back as "".
    EXPECT_EQ(ReplyRecord("2" + RS + "a" + RS + "b\x04", 3), "b");
    EXPECT_EQ(ReplyRecord("2" + RS + "a", 5), "");
}

// ReadCountedReply keeps only as many records as the count says, so "extra" is dropped. A zero
// count or an empty reply shows the caller's message, and an error form shows the server's own
// message.
TEST(CountedReply, DirectReadingAsTheWindowsDoIt) {
    Robot::Get().Reset();
    std::vector<std::string> records;
    EXPECT_TRUE(ReadCountedReply("2" + RS + "a" + RS + "b" + RS + "extra" + RS + "\x04", "No Data!", records));
    EXPECT_EQ(records, (std::vector<std::string>{"a", "b"}));
    Robot::Get().ExpectMsgBox("No Locations!");
    EXPECT_FALSE(ReadCountedReply("0" + RS + "\x04", "No Locations!", records));
    Robot::Get().ExpectMsgBox("No Locations!");
    EXPECT_FALSE(ReadCountedReply("", "No Locations!", records));
    Robot::Get().ExpectMsgBox("Bad visit");
    EXPECT_FALSE(ReadCountedReply("-1" + RS + "Bad visit" + RS + "\x04", "No Locations!", records));
    // A failing read leaves the list empty, even though the earlier successful read had filled it
    // with two records.
    EXPECT_TRUE(records.empty());
    Robot::Get().CheckAllUsed();
}

} // namespace common_callserver_test_cases
