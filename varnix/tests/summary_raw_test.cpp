// The chart's summaries over the wire: the health summary by type, the
// women's health screenings and the pharmacy's allergy list.
#include <gtest/gtest.h>

#include "signon_fixture.h"

namespace varnix::testing {
namespace summary_raw_test_cases {

// Three users of one division: user 10 holds ZORHSD and ZORTARSELD among its keys, user 12 holds
// only ZORVANE, and user 14 holds no keys but has access-string=@, which the screenings test shows
// is enough to pass the ZORTARSELD check.
const char *kSummarySite = R"(
division 1 "EAST WING"
user 10 "TESTER,ALL" access=ALL1234 verify=ALL!5678 divisions=1 keys="ZORVANE;ZORHSD;ZORTARSELD;ZORTRX"
user 12 "TESTER,NONE" access=NONE1234 verify=NONE!5678 divisions=1 keys="ZORVANE"
user 14 "TESTER,ROOT" access=ROOT1234 verify=ROOT!5678 access-string=@ divisions=1
)";

// Each test gets its own server, started from this site text and the summary globals file, so no
// test sees another's sessions.
class SummaryRaw : public ::testing::Test {
protected:
    void SetUp() override {
        ServerOptions o;
        // Asserted, so a site or globals file that fails to load stops the test before a server is
        // started from half-filled options.
        ASSERT_TRUE(FixtureSiteOptions(o, kSummarySite, "tests/summary/summary.glo"));
        server = StartServer(o);
    }
    // Connects and signs on with the given codes; both checks are EXPECTs, so a failure is
    // reported but the client is still returned. "TESTER," is the start of every user's name here,
    // so the check fits all three.
    std::unique_ptr<RawClient> As(const std::string &access, const std::string &verify) {
        auto c = std::make_unique<RawClient>();
        std::string err;
        EXPECT_TRUE(c->connect("127.0.0.1", server->port(), &err)) << err;
        EXPECT_EQ(c->signOn(access, verify).substr(0, 7), "TESTER,");
        return c;
    }
    std::unique_ptr<Server> server;
};

// Each case is a "-1" reply with a message naming what is wrong: an unknown patient, a missing
// patient, and an unknown, missing or negative type.
TEST_F(SummaryRaw, TheSummaryRefusesUnknownPatientsAndTypes) {
    auto c = As("ALL1234", "ALL!5678");
    struct Case {
        const char *request, *message;
    } const cases[] = {
        {"ZOR GETHSDATA^99^2", "Patient 99 does not exist."},
        {"ZOR GETHSDATA^^2", "No patient was given for the health summary."},
        {"ZOR GETHSDATA^1^77", "Health summary type 77 does not exist."},
        {"ZOR GETHSDATA^1^", "No health summary type was given."},
        {"ZOR GETHSDATA^1^-2", "Health summary type -2 does not exist."},
    };
    // SCOPED_TRACE puts the request in any failure's message, so the failing case can be told
    // apart.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.request);
        EXPECT_EQ(c->call(k.request), Reply({"-1", k.message}));
    }
}

// Types 2, 3 and 5 are told apart only by headings that appear or do not appear in each reply, not
// by comparing whole replies.
TEST_F(SummaryRaw, TheSectionsDifferByType) {
    auto c = As("ALL1234", "ALL!5678");
    auto has = [&](const std::string &reply, const std::string &part) {
        return reply.find(part) != std::string::npos;
    };
    const std::string adult = c->call("ZOR GETHSDATA^1^2");
    const std::string diabetes = c->call("ZOR GETHSDATA^1^3");
    const std::string womens = c->call("ZOR GETHSDATA^1^5");
    EXPECT_TRUE(has(adult, "ADULT REGULAR SUMMARY"));
    EXPECT_TRUE(has(adult, "RECENT LABS"));
    EXPECT_TRUE(has(adult, "LAST MEASUREMENTS"));
    EXPECT_FALSE(has(adult, "WOMEN'S HEALTH SCREENING"));
    EXPECT_TRUE(has(diabetes, "DIABETES LABS"));
    EXPECT_TRUE(has(diabetes, "HGB A1C"));
    EXPECT_TRUE(has(womens, "WOMEN'S HEALTH SCREENING"));
    EXPECT_TRUE(has(womens, "MAMMOGRAM SCREENING"));
    // Every line is a record the chart shows: none is empty.
    EXPECT_FALSE(has(adult, RS() + RS()));
}

TEST_F(SummaryRaw, TheScreeningsAndTheirKey) {
    auto c = As("ALL1234", "ALL!5678");
    // Patient 1's reply begins with the count "4" and a separator; patient 3 has no screenings and
    // gets "0" alone, with no records.
    const std::string reply = c->call("ZOR GETTARSELDATA^1");
    EXPECT_EQ(reply.substr(0, 2), "4" + RS());
    EXPECT_EQ(c->call("ZOR GETTARSELDATA^3"), Reply({"0"}));
    EXPECT_EQ(c->call("ZOR GETTARSELDATA^99"), Reply({"-1", "Patient 99 does not exist."}));
    // User 12 lacks ZORTARSELD; the refusal names both the missing key and the procedure that
    // needs it.
    auto none = As("NONE1234", "NONE!5678");
    EXPECT_EQ(none->call("ZOR GETTARSELDATA^1"),
              Reply({"-1", "You do not hold the security key ZORTARSELD that \"ZOR "
                           "GETTARSELDATA\" needs."}));
    // Only the "-1" start is checked here, not the message text.
    EXPECT_EQ(none->call("ZOR GETHSDATA^1^2").substr(0, 3), "-1" + RS());
    auto root = As("ROOT1234", "ROOT!5678");
    // The keyless user with access-string=@ gets byte for byte the same reply as user 10.
    EXPECT_EQ(root->call("ZOR GETTARSELDATA^1"), reply);
}

TEST_F(SummaryRaw, TheAllergyListCountsToItsLastRecord) {
    auto c = As("ALL1234", "ALL!5678");
    // The leading count is "3" although only two records follow it.
    EXPECT_EQ(
        c->call("ZOR RXALLERGY DATA^1"),
        Reply({"3", "PENICILLIN^DRUG^VERIFIED^HIVES^ALLERGY^OBSERVED^IGE MEDIATED^HIVES;ITCHING",
               "PEANUTS^FOOD^UNVERIFIED^ANAPHYLAXIS^ALLERGY^HISTORICAL^IGE "
               "MEDIATED^THROAT SWELLING"}));
    EXPECT_EQ(c->call("ZOR RXALLERGY DATA^2"), Reply({"1", "NO KNOWN ALLERGIES"}));
    EXPECT_EQ(c->call("ZOR RXALLERGY DATA^3"), Reply({"1", "NO ALLERGY ASSESSMENT"}));
    // A patient that is not a number gets the same message as an unknown number.
    EXPECT_EQ(c->call("ZOR RXALLERGY DATA^x"), Reply({"-1", "Patient x does not exist."}));
}

} // namespace summary_raw_test_cases
} // namespace varnix::testing
