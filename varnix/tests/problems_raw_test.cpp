// The problem list, the additions, changes and deletions of problems and
// notes, and the diagnosis search, byte by byte over the wire.
#include <gtest/gtest.h>

#include "signon_fixture.h"
#include "varnix/procedures/people.h"

namespace varnix::testing {
namespace problems_raw_test_cases {

// Keys decide each user's rights. ALL holds the deletion keys ZORPRD and ZORPRNR, and WRITE holds
// the add and change keys. READ can only list, and NONE lacks ZORTPR and is refused even the list.
// ROOT holds no key, but its access string "@" lets it act as a programmer.
const char *kProblemSite = R"(
division 1 "EAST WING"
user 10 "TESTER,ALL" access=ALL1234 verify=ALL!5678 divisions=1 keys="ZORVANE;ZORTPR;ZORPRD;ZORPRNR"
user 11 "TESTER,READ" access=READ1234 verify=READ!5678 divisions=1 keys="ZORVANE;ZORTPR"
user 13 "TESTER,WRITE" access=WRITE1234 verify=WRITE!5678 divisions=1 keys="ZORVANE;ZORTPR;ZORPRA;ZORPRE;ZORPRNA;ZORPRNC"
user 12 "TESTER,NONE" access=NONE1234 verify=NONE!5678 divisions=1 keys="ZORVANE"
user 14 "TESTER,ROOT" access=ROOT1234 verify=ROOT!5678 access-string=@ divisions=1
)";

class ProblemsRaw : public ::testing::Test {
protected:
    // Each test gets a fresh server over problems.glo, so a deletion in one test leaves the
    // others' data whole.
    void SetUp() override {
        ServerOptions o;
        ASSERT_TRUE(FixtureSiteOptions(o, kProblemSite, "tests/problems/problems.glo"));
        server = StartServer(o);
    }
    // A client signed on as one of the site's users.
    std::unique_ptr<RawClient> As(const std::string &access, const std::string &verify) {
        // EXPECT rather than ASSERT, since gtest's ASSERT works only in functions returning void.
        // A failed sign-on is reported and the client is still returned.
        auto c = std::make_unique<RawClient>();
        std::string err;
        EXPECT_TRUE(c->connect("127.0.0.1", server->port(), &err)) << err;
        EXPECT_EQ(c->signOn(access, verify).substr(0, 7), "TESTER,");
        return c;
    }
    std::unique_ptr<Server> server;
};

// PROB pieces as these records show: 2 is the "EW" id, 3 the code and text, 4 the status, 6 the
// narrative, 7 the entry number, 9 the last-modified date, 10 the class P or F, and 11 "0" for an
// uncoded diagnosis.
const std::string kProblem1 =
    "PROB^EW1^I10;ESSENTIAL (PRIMARY) HYPERTENSION^ACTIVE^3191201^HYPERTENSION^1^3200115^"
    "3260301^P^1";
// NOTE pieces: 2 is the problem, 3 the note entry, 4 the note number. Entry and number can differ,
// as in kNote4a, entry 3 with number 1.
const std::string kNote1 = "NOTE^1^1^1^3200115^1^AUTHOR,ANN^STARTED LISINOPRIL^I^3200120";
const std::string kNote2 = "NOTE^1^2^2^3260301^1^AUTHOR,ANN^BP AT GOAL^A^";
const std::string kProblem2 =
    "PROB^EW2^Z83.3;FAMILY HISTORY OF DIABETES MELLITUS^ACTIVE^^FAMILY HISTORY OF DIABETES, "
    "MOTHER^2^3210610^3210610^F^31";
const std::string kProblem3 =
    "PROB^EW3^I10;ESSENTIAL (PRIMARY) HYPERTENSION^INACTIVE^3250901^OLD BACK PAIN^3^3250901^"
    "3260105^P^1";
const std::string kNote3 = "NOTE^3^1^1^3260105^1^AUTHOR,ANN^PHYSICAL THERAPY DONE^A^";
const std::string kProblem4 =
    "PROB^EW4^.9999;UNCODED DIAGNOSIS^ACTIVE^^DIZZY SPELLS^4^3260401^3260410^P^0";
const std::string kNote4a = "NOTE^4^3^1^3260401^1^AUTHOR,ANN^LABS ORDERED^A^";
const std::string kNote4b = "NOTE^4^5^2^3260410^1^AUTHOR,ANN^LABS NORMAL^A^";

TEST_F(ProblemsRaw, ListsProblemsEachFollowedByItsNotes) {
    auto c = As("READ1234", "READ!5678");
    // The first record counts the records after it: four problems and five notes make 9.
    EXPECT_EQ(c->call("ZOR GETPROBLEMS^1^^"),
              Reply({"9", kProblem1, kNote1, kNote2, kProblem2, kProblem3, kNote3, kProblem4,
                     kNote4a, kNote4b}));
    // The request without its dates reads the same.
    EXPECT_EQ(c->call("ZOR GETPROBLEMS^1"), c->call("ZOR GETPROBLEMS^1^^"));
}

TEST_F(ProblemsRaw, DatesChooseTheInactiveProblems) {
    auto c = As("READ1234", "READ!5678");
    struct Case {
        std::string start, end;
        bool resolvedListed;
    };
    // The resolved problem was last modified on 01/05/26.
    const Case cases[] = {
        {"01/05/26", "", true},  {"01/06/26", "", false},       {"", "01/05/26", true},
        {"", "01/04/26", false}, {"1/1/26", "1/31/2026", true}, {"02/01/26", "12/31/26", false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.start + " " + k.end);
        const std::string reply = c->call("ZOR GETPROBLEMS^1^" + k.start + "^" + k.end);
        EXPECT_EQ(reply.find("OLD BACK PAIN") != std::string::npos, k.resolvedListed) << reply;
        // Active problems are listed whatever the dates.
        EXPECT_NE(reply.find("^HYPERTENSION^"), std::string::npos);
        EXPECT_NE(reply.find("DIZZY SPELLS"), std::string::npos);
    }
}

TEST_F(ProblemsRaw, RefusalsOfTheList) {
    auto c = As("READ1234", "READ!5678");
    // A patient who exists but has no problems gets its own text, unlike a patient who does not
    // exist.
    EXPECT_EQ(c->call("ZOR GETPROBLEMS^2^^"), Reply({"-1", "NO PROBLEMS FOUND!"}));
    EXPECT_EQ(c->call("ZOR GETPROBLEMS^99^^"), Reply({"-1", "Patient 99 does not exist."}));
    EXPECT_EQ(c->call("ZOR GETPROBLEMS^^^"),
              Reply({"-1", "No patient was given for the problem list."}));
    EXPECT_EQ(c->call("ZOR GETPROBLEMS^1^13/01/26^"), Reply({"-1", "Not a date: 13/01/26."}));
    EXPECT_EQ(c->call("ZOR GETPROBLEMS^1^^T-30"), Reply({"-1", "Not a date: T-30."}));
    auto none = As("NONE1234", "NONE!5678");
    // Only "-1" and the separator are checked; the refusal text for a missing key is not fixed
    // here.
    EXPECT_EQ(none->call("ZOR GETPROBLEMS^1^^").substr(0, 3), "-1" + RS());
}

TEST_F(ProblemsRaw, DeletingAProblemTakesItsNotesAndIndex) {
    auto c = As("ALL1234", "ALL!5678");
    // The eighth piece names the problem. Deleting it removes its entry and its "C" index node, so
    // the count falls from 9 to 6.
    EXPECT_EQ(c->call("ZOR EDITPROBLEM^D^;;;;;;;1"), Reply({"1", "1^DELETED"}));
    EXPECT_EQ(server->globals().data("KEMRAPROB", {"1"}), 0);
    EXPECT_EQ(server->globals().data("KEMRAPROB", {"C", "1", "1"}), 0);
    EXPECT_EQ(c->call("ZOR GETPROBLEMS^1^^"),
              Reply({"6", kProblem2, kProblem3, kNote3, kProblem4, kNote4a, kNote4b}));
    // A programmer holds every key.
    auto root = As("ROOT1234", "ROOT!5678");
    EXPECT_EQ(root->call("ZOR EDITPROBLEM^D^;;;;;;;2"), Reply({"1", "2^DELETED"}));
}

TEST_F(ProblemsRaw, ProblemDeletionsRefused) {
    struct Case {
        std::string user, request, message;
    };
    const Case cases[] = {
        {"READ", "ZOR EDITPROBLEM^D^;;;;;;;1",
         "You do not hold the security key ZORPRD that deleting a problem needs."},
        {"ALL", "ZOR EDITPROBLEM^D^;;;;;;;", "No problem was named for deletion."},
        {"ALL", "ZOR EDITPROBLEM^D^", "No problem was named for deletion."},
        {"ALL", "ZOR EDITPROBLEM^D^;;;;;;;77", "Problem 77 does not exist."},
        {"ALL", "ZOR EDITPROBLEM^D^;;;;;;;1.5", "Problem 1.5 does not exist."},
        {"ALL", "ZOR EDITPROBLEM^D^;;;;;;;C", "Problem C does not exist."},
        {"ALL", "ZOR EDITPROBLEM^X^;;;;;;;1", "The problem action \"X\" is not offered."},
    };
    // A fresh client per case, so each refusal is seen alone. Afterwards problem 1 and its index
    // node must both remain.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.request);
        auto c = k.user == "ALL" ? As("ALL1234", "ALL!5678") : As("READ1234", "READ!5678");
        EXPECT_EQ(c->call(k.request), Reply({"-1", k.message}));
    }
    EXPECT_EQ(server->globals().data("KEMRAPROB", {"1", "0"}), 1);
    EXPECT_EQ(server->globals().data("KEMRAPROB", {"C", "1", "1"}), 1);
}

TEST_F(ProblemsRaw, DeletingANoteMarksItsProblemModified) {
    auto c = As("ALL1234", "ALL!5678");
    // The request names problem 4, entry 5 and note number 2 in its eighth piece. Only entry 5
    // goes; entry 3 stays.
    EXPECT_EQ(c->call("ZOR EDITNOTE^D^4;5;;1;;;;2"), Reply({"1", "5^DELETED"}));
    EXPECT_EQ(server->globals().data("KEMRAPROB", {"4", "11", "5"}), 0);
    EXPECT_EQ(server->globals().data("KEMRAPROB", {"4", "11", "3", "0"}), 1);
    const std::string problem = server->globals().get("KEMRAPROB", {"4", "0"});
    // Piece 3 of the stored problem is its last-modified date. Deleting a note sets it to today.
    EXPECT_EQ(Piece(problem, '^', 3), TodayInternal());
    const std::string list = c->call("ZOR GETPROBLEMS^1^^");
    EXPECT_EQ(list.find("LABS NORMAL"), std::string::npos);
    EXPECT_NE(list.find(kNote4a), std::string::npos);
}

TEST_F(ProblemsRaw, NoteDeletionsRefused) {
    struct Case {
        std::string user, request, message;
    };
    // Piece 1 is the problem, piece 2 the note entry and piece 8 the note number. Piece 8 must
    // match the entry's own number, so 1;2 with number 1 fails because entry 2 is note 2.
    const Case cases[] = {
        {"READ", "ZOR EDITNOTE^D^1;2;;1;;;;2",
         "You do not hold the security key ZORPRNR that deleting a note needs."},
        {"ALL", "ZOR EDITNOTE^D^;;;;;;;", "No note was named for deletion."},
        {"ALL", "ZOR EDITNOTE^D^1;;;1;;;;2", "No note was named for deletion."},
        {"ALL", "ZOR EDITNOTE^D^1;9;;1;;;;9", "Note 9 of problem 1 does not exist."},
        {"ALL", "ZOR EDITNOTE^D^8;1;;1;;;;1", "Note 1 of problem 8 does not exist."},
        // The note entry exists but carries another number.
        {"ALL", "ZOR EDITNOTE^D^1;2;;1;;;;1", "Note 1 of problem 1 does not exist."},
        {"ALL", "ZOR EDITNOTE^X^1;;1;;NEW;A;;", "The note action \"X\" is not offered."},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.request);
        auto c = k.user == "ALL" ? As("ALL1234", "ALL!5678") : As("READ1234", "READ!5678");
        EXPECT_EQ(c->call(k.request), Reply({"-1", k.message}));
    }
    // The refusals left note 2 and problem 1's modified date 3260301 as they were.
    EXPECT_EQ(server->globals().get("KEMRAPROB", {"1", "11", "2", "0"}),
              "2^^BP AT GOAL^A^3260301^30^1^");
    EXPECT_EQ(Piece(server->globals().get("KEMRAPROB", {"1", "0"}), '^', 3), "3260301");
}

TEST(ProblemsDemo, MostPatientsHaveProblemListsAndOneHasNone) {
    ServerOptions o;
    o.fixture = "demo";
    o.logToStderr = false;
    auto server = StartServer(o);
    RawClient c;
    Connect(c, *server);
    ASSERT_EQ(c.signOn("CLIN1234", "CLIN!5678").substr(0, 9), "CLINICIAN");
    int withProblems = 0, family = 0, uncoded = 0, inactive = 0, notes = 0;
    // Patient 36 is the only one of 1 to 36 without problems. The loop skips counting it and
    // checks its refusal instead.
    for (int patient = 1; patient <= 36; ++patient) {
        const std::string reply = c.call("ZOR GETPROBLEMS^" + std::to_string(patient) + "^^");
        if (patient == 36) {
            EXPECT_EQ(reply, Reply({"-1", "NO PROBLEMS FOUND!"}));
            continue;
        }
        // ASSERT stops the test at the first patient without a list, instead of piling up
        // failures.
        ASSERT_NE(reply.substr(0, 2), "-1") << patient << ": " << reply;
        ++withProblems;
        for (const std::string &record : SplitPieces(reply, '\x1e')) {
            if (Piece(record, '^', 1) == "PROB") {
                // Pieces 10, 11 and 4 mark family history, an uncoded diagnosis and an inactive
                // problem.
                family += Piece(record, '^', 10) == "F";
                uncoded += Piece(record, '^', 11) == "0";
                inactive += Piece(record, '^', 4) == "INACTIVE";
            }
            notes += Piece(record, '^', 1) == "NOTE";
        }
    }
    EXPECT_EQ(withProblems, 35);
    EXPECT_GT(family, 5);
    EXPECT_GT(uncoded, 1);
    EXPECT_GT(inactive, 5);
    EXPECT_GT(notes, 50);
    // The default view, the last 365 days, still shows some resolved problems.
    const std::string start = InternalDatePlusDays(-365);
    // An internal date 3yymmdd becomes mm/dd/yy. For example, 3250412 gives "04/12/25".
    const std::string view =
        start.substr(3, 2) + "/" + start.substr(5, 2) + "/" + start.substr(1, 2);
    int recent = 0;
    for (int patient = 1; patient <= 35; ++patient) {
        const std::string reply =
            c.call("ZOR GETPROBLEMS^" + std::to_string(patient) + "^" + view + "^");
        recent += static_cast<int>(reply.find("^INACTIVE^") != std::string::npos);
    }
    EXPECT_GT(recent, 2);
}

TEST_F(ProblemsRaw, ProblemsAddedAndChanged) {
    auto c = As("WRITE1234", "WRITE!5678");
    // Add pieces: diagnosis, narrative, a third piece, onset, class, status, patient, and an empty
    // problem. The reply is the new entry 5 and its id EW5.
    EXPECT_EQ(c->call("ZOR EDITPROBLEM^A^90048;NEW PROBLEM;ANY;1/2/26;P;A;1;"),
              Reply({"1", "5^EW5"}));
    EXPECT_EQ(c->call("ZOR EDITPROBLEM^A^1;ANOTHER;ANY;;F;I;1;"), Reply({"1", "6^EW6"}));
    const std::string added = server->globals().get("KEMRAPROB", {"5", "0"});
    // In storage, piece 1 is the diagnosis, 2 the patient, 5 the narrative, 8 today, and 13 the
    // onset 1/2/26 as 3260102.
    EXPECT_EQ(Piece(added, '^', 1), "90048");
    EXPECT_EQ(Piece(added, '^', 2), "1");
    EXPECT_EQ(Piece(added, '^', 5), "NEW PROBLEM");
    EXPECT_EQ(Piece(added, '^', 13), "3260102");
    EXPECT_EQ(Piece(added, '^', 8), TodayInternal());
    // An edit sending no diagnosis ("" or "0") keeps the problem's.
    EXPECT_EQ(c->call("ZOR EDITPROBLEM^E^0;CHANGED;ANY;;F;I;1;5"), Reply({"1", "5^EW5"}));
    EXPECT_EQ(c->call("ZOR EDITPROBLEM^E^;CHANGED;ANY;;F;I;1;5"), Reply({"1", "5^EW5"}));
    const std::string changed = server->globals().get("KEMRAPROB", {"5", "0"});
    EXPECT_EQ(Piece(changed, '^', 1), "90048");
    EXPECT_EQ(Piece(changed, '^', 12), "I");
    EXPECT_EQ(Piece(changed, '^', 13), "");
    EXPECT_EQ(Piece(changed, '^', 14), "F");
    // Diagnosis 90048 is listed as ".9999;UNCODED DIAGNOSIS", the same pair the diagnosis search
    // returns for it.
    EXPECT_NE(c->call("ZOR GETPROBLEMS^1^^")
                  .find("PROB^EW5^.9999;UNCODED DIAGNOSIS^INACTIVE^^CHANGED^5^"),
              std::string::npos);

    struct Case {
        std::string user, request, message;
    };
    const Case cases[] = {
        {"READ", "ZOR EDITPROBLEM^A^1;X;F;;P;A;1;",
         "You do not hold the security key ZORPRA that adding a problem needs."},
        {"READ", "ZOR EDITPROBLEM^E^1;X;F;;P;A;1;1",
         "You do not hold the security key ZORPRE that changing a problem needs."},
        {"WRITE", "ZOR EDITPROBLEM^A^1;X;;Y;F;;P;A;1;", "The request's pieces do not count right"},
        {"WRITE", "ZOR EDITPROBLEM^A^1;X;F;;P;A;1;^", "The request's pieces do not count right"},
        {"WRITE", "ZOR EDITPROBLEM^A^1;X;F;;P;A;77;", "Patient 77 does not exist."},
        {"WRITE", "ZOR EDITPROBLEM^A^0;X;F;;P;A;1;", "Diagnosis 0 does not exist."},
        {"WRITE", "ZOR EDITPROBLEM^A^1;;F;;P;A;1;", "A problem needs a narrative."},
        {"WRITE", "ZOR EDITPROBLEM^A^1;X;F;SOON;P;A;1;", "Not a date of onset: SOON."},
        {"WRITE", "ZOR EDITPROBLEM^A^1;X;F;;Q;A;1;", "The class \"Q\" is neither P nor F."},
        {"WRITE", "ZOR EDITPROBLEM^A^1;X;F;;P;;1;", "The status \"\" is neither A nor I."},
        {"WRITE", "ZOR EDITPROBLEM^E^1;X;F;;P;A;1;77", "Problem 77 does not exist."},
        {"WRITE", "ZOR EDITPROBLEM^E^1;X;F;;P;A;2;1", "Problem 1 is not a problem of patient 2."},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.request);
        auto u = k.user == "READ" ? As("READ1234", "READ!5678") : As("WRITE1234", "WRITE!5678");
        const std::string reply = u->call(k.request);
        EXPECT_EQ(reply.substr(0, 3), "-1" + RS());
        EXPECT_NE(reply.find(k.message), std::string::npos) << reply;
    }
    // Entries 5 and 6 came from the two adds; no refused request created entry 7.
    EXPECT_EQ(server->globals().data("KEMRAPROB", {"7"}), 0);
}

TEST_F(ProblemsRaw, NotesAddedAndChanged) {
    auto c = As("WRITE1234", "WRITE!5678");
    // The reply gives entry 3, problem 1, note number 3 and id "EW1:3". In the stored note, 13 is
    // the adding user's number.
    EXPECT_EQ(c->call("ZOR EDITNOTE^A^1;;ANY;;CALLED;I;;"), Reply({"1", "3^1^3^EW1:3"}));
    const std::string note = server->globals().get("KEMRAPROB", {"1", "11", "3", "0"});
    EXPECT_EQ(note, "3^^CALLED^I^" + TodayInternal() + "^13^1^" + TodayInternal());
    // An empty status keeps the note's.
    EXPECT_EQ(c->call("ZOR EDITNOTE^E^1;2;;1;AT GOAL;;;"), Reply({"1", "2^1^2^EW1:2"}));
    EXPECT_EQ(Piece(server->globals().get("KEMRAPROB", {"1", "11", "2", "0"}), '^', 3), "AT GOAL");
    EXPECT_EQ(Piece(server->globals().get("KEMRAPROB", {"1", "11", "2", "0"}), '^', 4), "A");
    // Changing a note also stamps problem 1 as modified today.
    EXPECT_EQ(Piece(server->globals().get("KEMRAPROB", {"1", "0"}), '^', 3), TodayInternal());
    for (const std::string request :
         {"ZOR EDITNOTE^E^1;9;;1;X;A;;", "ZOR EDITNOTE^A^8;;ANY;;X;A;;",
          "ZOR EDITNOTE^A^1;;ANY;;X;A;;;", "ZOR EDITNOTE^A^1;;ANY;;;A;;"}) {
        SCOPED_TRACE(request);
        EXPECT_EQ(c->call(request).substr(0, 3), "-1" + RS());
    }
}

// Each connection keeps where its own search goes on.
TEST_F(ProblemsRaw, DiagnosisBatchesAreKeptPerConnection) {
    auto a = As("READ1234", "READ!5678");
    auto b = As("READ1234", "READ!5678");
    // With a batch size of 1, the count 2 covers one diagnosis and the "..MORE" marker record.
    const std::string first =
        Reply({"2", "FAMILY HISTORY OF DIABETES MELLITUS^31^^Z83.3", "..MORE^^^"});
    // Lower-case "d" finds the same batch as "D". Interleaved calls on two connections signed on
    // as the same user each keep their own place.
    EXPECT_EQ(a->call("ZOR GETDIAGNOSISLIST^d^1^^ZORPSEX=F"), first);
    EXPECT_EQ(b->call("ZOR GETDIAGNOSISLIST^D^1^^ZORPSEX=M"), first);
    const std::string second = Reply({"1", "UNCODED DIAGNOSIS^90048^^.9999"});
    EXPECT_EQ(a->call("ZOR GETDIAGNOSISLIST^D^1^1^ZORPSEX=F"), second);
    // Asking past the last batch is refused.
    EXPECT_EQ(a->call("ZOR GETDIAGNOSISLIST^D^1^1^ZORPSEX=F").substr(0, 3), "-1" + RS());
    EXPECT_EQ(b->call("ZOR GETDIAGNOSISLIST^D^1^1^ZORPSEX=M"), second);
    // By code, codes first; nothing found and a bad batch size are refused.
    EXPECT_EQ(a->call("ZOR GETDIAGNOSISLIST^I10^30^^ZORPSEX="),
              Reply({"1", "ESSENTIAL (PRIMARY) HYPERTENSION^1^^I10"}));
    EXPECT_EQ(a->call("ZOR GETDIAGNOSISLIST^XYZ^30^^ZORPSEX="),
              Reply({"-1", "No diagnosis matches XYZ."}));
    // A batch size of 0 is refused.
    EXPECT_EQ(a->call("ZOR GETDIAGNOSISLIST^I10^0^^ZORPSEX=").substr(0, 3), "-1" + RS());
}

} // namespace problems_raw_test_cases
} // namespace varnix::testing
