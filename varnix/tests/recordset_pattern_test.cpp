// M patterns of entry conditions: what matches, and that no pattern can
// make the match slow, from the matcher up to a list request over a socket.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/testing/pace.h"
#include "varnix/recordset/entrycondition.h"
#include "varnix/tests/signon_fixture.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace recordset_pattern_test_cases {

using namespace varnix;
using namespace varnix::testing;

std::string Units(int n, const std::string &unit) {
    std::string out;
    for (int i = 0; i < n; ++i) out += unit;
    return out;
}

TEST(RecordSetPattern, CountsCodesAndLiterals) {
    struct Case {
        std::string value, pattern;
        bool matches;
    } cases[] = {
        // The keys start-up asks for.
        {"ZORVANE", "1\"ZOR\".E", true},
        {"ZOR", "1\"ZOR\".E", true},
        {"XZOR", "1\"ZOR\".E", false},
        {"DG SENSITIVITY", "1\"DG SE\".E", true},
        {"12-AB", "2N1\"-\"2A.E", true},
        {"12-ABxyz", "2N1\"-\"2A.E", true},
        {"12AB", "2N1\"-\"2A.E", false},
        // Exact counts, ranges, open ends.
        {"123", "3N", true},
        {"12", "3N", false},
        {"1234", "3N", false},
        {"ab", "2.3L", true},
        {"a", "2.3L", false},
        {"abcd", "2.3L", false},
        {"abcd", "2.L", true},
        {"abcd", ".3L", false},
        {"", ".E", true},
        {"", "1E", false},
        {"", "0N", true},
        {"ABC", "3.2A", false}, // fewest above most
        // Each code, lower case as well; several codes in one unit.
        {"Ab1 ,\x01", "1U1L1N1P1P1C", true},
        {"aB", "1U1L", false},
        {"a\x7f", "1l1c", true},
        {"a1b2", "4AN", true},
        {"a1b-", "4AN", false},
        {"A-", "1UP1UP", true},
        {"\xe9", "1A", false},
        {"\xe9", "1E", true},
        // A unit that must give back what it could take.
        {"123", ".N1N", true},
        {"xAy", ".E1\"A\".E", true},
        {"xy", ".E1\"A\".E", false},
        {"AAAA", ".A1\"AA\"", true},
        {"aaa", "1.2\"aa\"1\"a\"", true},
        {"aaaaa", "1.2\"aa\"1\"a\"", true},
        {"aaaaaa", "1.2\"aa\"1\"a\"", false},
        // Repeated literals, one with a doubled quote inside.
        {"ababab", "2.3\"ab\"", true},
        {"ab", "2.3\"ab\"", false},
        {"abababab", "2.3\"ab\"", false},
        {"abab", ".\"ab\"", true},
        {"aba", ".\"ab\"", false},
        {"a\"b", "1\"a\"\"b\"", true},
        {"", ".\"\"", true},
        // A count too large to write needs that many characters.
        {"", "99999999999A", false},
        {"AAA", "99999999999A", false},
        {"AAA", "1.99999999999A", true},
    };
    for (const Case &c : cases) {
        bool valid = false;
        EXPECT_EQ(MPatternMatch(c.value, c.pattern, &valid), c.matches) << c.value << " ? " << c.pattern;
        EXPECT_TRUE(valid) << c.pattern;
    }
    // Not patterns: nothing matches them, and a condition holding one is
    // refused as a whole.
    for (const std::string pattern : {"", "A", "1", "1\"ab", "1X", "1A2", "1(1\"A\",1\"B\")", ".", "1\"A\"."}) {
        bool valid = true;
        EXPECT_FALSE(MPatternMatch("A", pattern, &valid)) << pattern;
        EXPECT_FALSE(valid) << pattern;
        EXPECT_EQ(EntryCondition::Parse("51!.01 .PM. " + pattern), nullptr) << pattern;
    }
}

TEST(RecordSetPattern, ManyOpenUnitsTakeNoLongerThanTheirLength) {
    // Ten open units then one that fails at the end: every way of sharing the
    // value among the open units would be tried again by a backtracking match.
    const std::string value(30, 'A');
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i) {
        EXPECT_FALSE(MPatternMatch(value, Units(10, ".E") + "1\"Z\""));
        EXPECT_TRUE(MPatternMatch(value, Units(10, ".E") + "1\"A\""));
        EXPECT_FALSE(MPatternMatch(value, Units(30, ".1E") + "1\"Z\""));
    }
    // A long value against many units of every kind.
    const std::string longValue = Units(1000, "ab1-") + "!";
    EXPECT_FALSE(MPatternMatch(longValue, Units(100, ".E") + Units(50, ".\"ab\".AN") + "1\"?\""));
    EXPECT_TRUE(MPatternMatch(longValue, Units(100, ".E") + Units(50, ".\"ab\".AN.P") + "1\"!\""));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // A few milliseconds; a backtracking match takes hours for the first
    // loop alone.
    EXPECT_LT(seconds, 5.0 * zor::pace::Pace());
}

// Any signed-on user reaches the match through a list request's condition.
TEST(RecordSetPattern, ConditionOfAListRequestAnswersAtOnce) {
    const std::string longKey = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD"; // 30 characters
    ServerOptions o = TestSiteOptions();
    o.siteText = "division 1 \"EAST WING\"\n"
                 "user 10 \"TESTER,ONE\" access=ONE1234 verify=ONE!5678 divisions=1 keys=\"ZORVANE;" +
                 longKey + "\"\n";
    auto server = StartServer(o);
    RawClient client;
    Connect(client, *server);
    ASSERT_EQ(client.signOn("ONE1234", "ONE!5678"), "TESTER,ONE&10^^^1;EAST WING&1;^\x04");
    struct Case {
        std::string pattern;
        bool zorvane, longKey;
    } cases[] = {
        {Units(10, ".E") + "1\"Z\"", false, false},
        {Units(10, ".E") + "1\"D\"", false, true},
        {Units(10, ".E") + "1\"E\"", true, false},
        {Units(20, ".E") + "1\"Z\"", false, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        const auto started = std::chrono::steady_clock::now();
        const std::string reply = client.call("WEX GENLIST^NEW PERSON^10^^^^^^51!.01^^^PM" +
                                              std::to_string(++n) + "^51!.01 .PM. " + c.pattern);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        ASSERT_EQ(reply.substr(0, 4), "1^0\xaf") << c.pattern << ": " << reply;
        EXPECT_EQ(reply.find("\x19ZORVANE\x1e") != std::string::npos, c.zorvane) << c.pattern;
        EXPECT_EQ(reply.find("\x19" + longKey + "\x1e") != std::string::npos, c.longKey) << c.pattern;
        EXPECT_LT(seconds, 2.0 * zor::pace::Pace()) << c.pattern;
    }
}

} // namespace recordset_pattern_test_cases
