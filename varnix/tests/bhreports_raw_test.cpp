// Behavioral health's report requests over the wire, on the behavioral
// tests' fixture: the encounter form full and suppressed, the plan with and
// without its reviews, the site reports' ranges and filters, and the error
// reply for what does not exist or cannot be read.
#include <gtest/gtest.h>

#include "signon_fixture.h"

namespace varnix::testing {
namespace bhreports_raw_test_cases {

// Site text for these tests: one division and three users on it; only CLINICIAN,CASEY holds keys
// (ZORVANE;ZORBHT) and signs on, while users 5 and 6 appear in the replies only as the form's
// providers and the review report's provider filter.
const char *kSite = R"(
division 1 "NORTHSIDE CLINIC" station=101
user 2 "CLINICIAN,CASEY" access=CLIN1234 verify=CLIN!5678 divisions=1 keys="ZORVANE;ZORBHT"
user 5 "THERAPIST,TOM" access=THER1234 verify=THER!5678 divisions=1
user 6 "WORKER,SOCIAL" access=WORK1234 verify=WORK!5678 divisions=1
)";

// Visit 11's complaint and note; patient 1's chart number.
const char *kMore = R"(
^KELVOREC(11,21)="TROUBLE SLEEPING"
^KELVOREC(11,31,0)="^^3^3"
^KELVOREC(11,31,1,0)="S: WAKES AT 3 AM"
^KELVOREC(11,31,2,0)=""
^KELVOREC(11,31,3,0)="P: SLEEP HYGIENE"
^KEMRAPAT(1,0)="1"
^KEMRAPAT(1,41,0)="^9000001.41P^1^1"
^KEMRAPAT(1,41,1,0)="1^10234"
)";

// Replies are checked for pieces rather than compared whole, so these tests do not depend on the
// layout of lines they do not name.
bool Has(const std::string &reply, const std::string &part) {
    return reply.find(part) != std::string::npos;
}

// SetUp runs before each test and passes Start the site text, the behavioral globals file with
// kMore added, and the clinician's access and verify codes.
class BHReportsRaw : public ::testing::Test, protected SignedOnStandIn {
protected:
    void SetUp() override {
        Start(kSite, "tests/behavioral/behavioral.glo", kMore, "CLIN1234", "CLIN!5678",
              "CLINICIAN");
    }
};

// Each case is a request the server refuses; the whole reply must be exactly "-1" and the message,
// so no partial report may come before the error.
TEST_F(BHReportsRaw, WhatCannotBeReadGivesTheErrorReply) {
    struct Case {
        const char *request, *message;
    } const cases[] = {
        {"ZORBH ENCOUNTER FORM^99^F", "Visit 99 does not exist."},
        {"ZORBH ENCOUNTER FORM^11^X", "The form must be F or S."},
        {"ZORBH ENCOUNTER FORM^^F", "Visit (none) does not exist."},
        {"ZORBH RECORD DISPLAY^0", "Visit 0 does not exist."},
        {"ZORBH SUICIDE FORM DSP^7", "Suicide form 7 does not exist."},
        {"ZORBH TP PRINT^9^T", "Treatment plan 9 does not exist."},
        {"ZORBH TP PRINT^1^F", "The print option must be T, R or B."},
        {"ZORBH RPT TP NEED REVIEWED^01/01/2024^12/31/2024^O", "The report needs a provider."},
        {"ZORBH RPT TP NEED REVIEWED^01/01/2024^12/31/2024^X", "The scope must be A or O."},
        {"ZORBH RPT ACTIVE CLIENT^2024-01-01^12/31/2024^", "The report needs a date range as mm/dd/yyyy."},
        {"ZORBH RPT SUICIDE STANDARD^01/01/2024^13/01/2024^", "The report needs a date range as mm/dd/yyyy."},
        {"ZORBH RPT SUICIDE STANDARD^01/01/2024^12/31/2025^77", "Community 77 does not exist."},
    };
    for (const Case &k : cases) {
        // Tags any failure with the request, so the failing case is named in the output.
        SCOPED_TRACE(k.request);
        // An empty visit number is reported as "(none)", a date like 2024-01-01 or a thirteenth
        // month fails the mm/dd/yyyy check, and an unknown community is refused only after the
        // range has been accepted.
        EXPECT_EQ(c->call(k.request), Reply({"-1", k.message}));
    }
}

// Option F gives the full encounter form for visit 11 and option S the suppressed one; everything
// except the complaint and the note must appear in both.
TEST_F(BHReportsRaw, TheSuppressedFormLeavesOutComplaintAndNote) {
    const std::string full = c->call("ZORBH ENCOUNTER FORM^11^F");
    const std::string suppressed = c->call("ZORBH ENCOUNTER FORM^11^S");
    // Loops over both replies through pointers so the shared checks are written once.
    for (const std::string *reply : {&full, &suppressed}) {
        EXPECT_TRUE(Has(*reply, "BEHAV,BETTY"));
        EXPECT_TRUE(Has(*reply, "HRN: 10234"));
        EXPECT_TRUE(Has(*reply, "THERAPIST,TOM (PRIMARY)"));
        EXPECT_TRUE(Has(*reply, "WORKER,SOCIAL (SECONDARY)"));
        EXPECT_TRUE(Has(*reply, "296.2     MAJOR DEPRESSION"));
        EXPECT_TRUE(Has(*reply, "Sertraline 50 mg"));
        EXPECT_TRUE(Has(*reply, "11 - INDIVIDUAL THERAPY"));
        // No record is empty: a blank line goes as one blank.
        EXPECT_FALSE(Has(*reply, RS() + RS()));
    }
    // The complaint comes from kMore's ^KELVOREC(11,21).
    EXPECT_TRUE(Has(full, "TROUBLE SLEEPING"));
    // Note lines are indented by two spaces, so the note's empty second line goes out as two
    // spaces between separators, never as an empty record.
    EXPECT_TRUE(Has(full, "S: WAKES AT 3 AM" + RS() + "  " + RS() + "  P: SLEEP HYGIENE"));
    EXPECT_FALSE(Has(suppressed, "TROUBLE SLEEPING"));
    EXPECT_FALSE(Has(suppressed, "WAKES AT 3 AM"));
    EXPECT_TRUE(Has(suppressed, "suppressed for confidentiality"));
    // The count heads the reply and counts every line.
    const int count = std::atoi(full.c_str());
    // Counts every separator: one follows the count and one ends each line, so a count of 3 would
    // give 4.
    int records = 0;
    for (char ch : full)
        records += ch == RS()[0];
    EXPECT_EQ(records, count + 1);
}

// TP PRINT option T prints the plan alone, R its reviews alone, and B both; each half must be
// absent from the other option's reply.
TEST_F(BHReportsRaw, ThePlanWithAndWithoutItsReviews) {
    const std::string plan = c->call("ZORBH TP PRINT^1^T");
    const std::string reviews = c->call("ZORBH TP PRINT^1^R");
    const std::string both = c->call("ZORBH TP PRINT^1^B");
    EXPECT_TRUE(Has(plan, "296.20 MAJOR DEPRESSIVE DISORDER"));
    EXPECT_TRUE(Has(plan, "FAMILY PROBLEMS"));
    EXPECT_TRUE(Has(plan, "GOAL: SLEEP THROUGH THE NIGHT"));
    EXPECT_FALSE(Has(plan, "REVIEWING THERAPIST"));
    EXPECT_FALSE(Has(reviews, "GOAL: SLEEP"));
    EXPECT_TRUE(Has(reviews, "04/12/2024"));
    EXPECT_TRUE(Has(reviews, "SLEEPING BETTER"));
    EXPECT_TRUE(Has(reviews, "SMITH,SAM"));
    EXPECT_TRUE(Has(both, "GOAL: SLEEP") && Has(both, "SMITH,SAM"));
}

// Checks the review report's range, its provider filter with O and a user number, and the site
// reports' totals and date ranges.
TEST_F(BHReportsRaw, SiteReportsKeepToTheirRangeAndFilters) {
    // Plan 1 (active, next review 08/01/2024, THERAPIST,TOM) is due; plan 3
    // is closed.
    const std::string all = c->call("ZORBH RPT TP NEED REVIEWED^07/01/2024^08/31/2024^A");
    EXPECT_TRUE(Has(all, "BEHAV,BETTY"));
    EXPECT_TRUE(Has(all, "TOTAL PLANS DUE FOR REVIEW: 1"));
    // User 5 is THERAPIST,TOM, plan 1's therapist, so the plan is still counted.
    EXPECT_TRUE(Has(c->call("ZORBH RPT TP NEED REVIEWED^07/01/2024^08/31/2024^O^5"),
                    "TOTAL PLANS DUE FOR REVIEW: 1"));
    // User 6 has no plan due, so the total falls to 0.
    EXPECT_TRUE(Has(c->call("ZORBH RPT TP NEED REVIEWED^07/01/2024^08/31/2024^O^6"),
                    "TOTAL PLANS DUE FOR REVIEW: 0"));
    // A range after the next review of 08/01/2024 finds no plan.
    EXPECT_TRUE(Has(c->call("ZORBH RPT TP NEED REVIEWED^09/01/2024^12/31/2024^A"),
                    "TOTAL PLANS DUE FOR REVIEW: 0"));

    // Visits of 2024: patient 1 two (03/15, 11/02), patient 2 one (05/05).
    const std::string clients = c->call("ZORBH RPT ACTIVE CLIENT^01/01/2024^12/31/2024^");
    // Three visits of two patients in 2024 are counted separately as clients and visits.
    EXPECT_TRUE(Has(clients, "TOTAL CLIENTS: 2    TOTAL VISITS: 3"));
    EXPECT_TRUE(Has(clients, "BEHAV,NORECORD"));

    // Suicide forms of 2024 and 2025: three acts of patient 1.
    const std::string suicides = c->call("ZORBH RPT SUICIDE STANDARD^01/01/2024^12/31/2025^");
    EXPECT_TRUE(Has(suicides, "TOTAL SUICIDE FORMS: 3"));
    EXPECT_TRUE(Has(suicides, "ATTEMPT"));
    EXPECT_TRUE(Has(suicides, "FEMALE"));
    // Narrowing the range to 2025 keeps only one of the three forms.
    EXPECT_TRUE(Has(c->call("ZORBH RPT SUICIDE STANDARD^01/01/2025^12/31/2025^"),
                    "TOTAL SUICIDE FORMS: 1"));
    // A community whose name no form carries.
    EXPECT_TRUE(Has(c->call("ZORBH RPT SUICIDE STANDARD^01/01/2024^12/31/2025^1"),
                    "TOTAL SUICIDE FORMS: 0"));
}

} // namespace bhreports_raw_test_cases
} // namespace varnix::testing
