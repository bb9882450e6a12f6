// The walks of the behavioral-health routine over the wire, under both of
// its spellings: each lists the same records either way.
#include <gtest/gtest.h>

#include "signon_fixture.h"
#include "varnix/tests/recordset_reply.h"

namespace varnix::testing {
namespace bhwalks_raw_test_cases {

// The single user holds ZORVANE and the keys these walks need, so no walk is refused for a missing
// key.
const char *kSite = R"(
division 1 "NORTHSIDE CLINIC" station=101
user 2 "CLINICIAN,CASEY" access=CLIN1234 verify=CLIN!5678 divisions=1 keys="ZORVANE;ZORBHT;ZORBHV;ZORBHA;ZORBHG;ZORSUI"
)";

// An administrative entry (no patient) and a group meeting.
const char *kMore = R"(
^KELVOREC(30,0)="3240601.1^M^3240601^^^1^1"
^KELVOGRP(1,0)="3240602.1^M^ANGER GROUP"
)";

// Every test signs the clinician on against the behavioral globals with kMore's two entries added.
class BHWalksRaw : public ::testing::Test, protected SignedOnStandIn {
protected:
    void SetUp() override {
        Start(kSite, "tests/behavioral/behavioral.glo", kMore, "CLIN1234", "CLIN!5678",
              "CLINICIAN");
    }
};

// Each case gives the walk's tag, the file it lists, the start value, the value passed as the
// direction, and the record numbers expected in that order.
TEST_F(BHWalksRaw, EveryWalkAnswersBothSpellings) {
    struct Case {
        const char *tag, *file, *start, *direction;
        std::vector<std::string> iens;
    } const cases[] = {
        {"MHRC", "KELVO RECORD", "1`01/01/20", "", {"15", "11", "12", "14", "13"}},
        {"AD", "KELVO RECORD", "01/01/20`0", "B", {"13", "14", "12", "30", "21", "11", "15"}},
        {"ADM", "KELVO RECORD", "01/01/20`0", "B", {"30"}},
        {"MHSUI", "KELVO SUICIDE FORMS", "1`01/01/20", "", {"3", "1", "2"}},
        {"MHSUIV", "KELVO SUICIDE FORMS", "01/01/20`0", "B", {"2", "1", "3"}},
        {"MHCASE", "KELVO CASE DATES", "1`01/01/20", "", {"1", "2"}},
        {"MHTREAT", "KELVO PATIENT TREATMENT PLANS", "1`01/01/20", "", {"3", "1", "2"}},
        {"MHGRP", "KELVO GROUP", "01/01/20`0", "B", {"1"}},
    };
    // Incremented before each call so every request carries its own object name, OBJ1, OBJ2 and so
    // on.
    int id = 0;
    for (const Case &k : cases) {
        // Upper case and mixed case must both name the routine and give the same list.
        for (const char *routine : {"ZORBHSC", "ZorBHSC"}) {
            const std::string xref = std::string("SC:") + k.tag + "|" + routine;
            SCOPED_TRACE(xref);
            const std::string reply =
                c->call(rawrs::genlist(k.file, "", xref, "50", k.start, "12/31/25", ".01",
                                       k.direction, "", "OBJ" + std::to_string(++id)));
            // Only the text before the end-of-transmission byte is parsed.
            const rawrs::ListReply list = rawrs::parseList(reply.substr(0, reply.find('\x04')));
            EXPECT_FALSE(list.error) << list.errorText;
            EXPECT_EQ(list.iens(), k.iens);
        }
    }
    // Other spellings name no walk.
    const rawrs::ListReply other = rawrs::parseList(c->call(rawrs::genlist(
        "KELVO RECORD", "", "SC:MHRC|zorbhsc", "50", "1`01/01/20", "12/31/25", ".01")));
    // An all-lower-case spelling is refused with an error reply.
    EXPECT_TRUE(other.error);
}

} // namespace bhwalks_raw_test_cases
} // namespace varnix::testing
