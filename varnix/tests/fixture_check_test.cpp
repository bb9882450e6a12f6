// A fixture's nodes against its dictionary: the whole demo clinic agrees,
// what filing writes agrees, and a fixture folder with a node that filing
// could not have written does not load, the node named with its reason.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "varnix/recordset/records.h"
#include "varnix/recordset/recordset.h"
#include "varnix/server/fixture.h"
#include "varnix/store/dictionary.h"
#include "varnix/store/globals.h"
#include "varnix/tests/recordset_reply.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace fixture_check_test_cases {

using namespace varnix;
using namespace varnix::rawrs;
namespace fs = std::filesystem;

// A kept snapshot would load the demo clinic without reading its files.
class NoSnapshot {
public:
    // Keeps the variable's value when it is set, so the destructor can put it back; the variable
    // is unset either way.
    NoSnapshot() {
        if (const char *dir = std::getenv("VARNIX_SNAPSHOT_DIR")) saved_ = dir;
        ::unsetenv("VARNIX_SNAPSHOT_DIR");
    }
    // Restores only a non-empty saved value, so a variable that was not set before the test stays
    // unset after it.
    ~NoSnapshot() {
        if (!saved_.empty()) ::setenv("VARNIX_SNAPSHOT_DIR", saved_.c_str(), 1);
    }

private:
    // Empty when the variable was not set at construction.
    std::string saved_;
};

TEST(FixtureCheck, TheWholeDemoClinicAgreesWithItsDictionary) {
    // Declared first, so the variable is cleared before LoadFixture runs and restored only when
    // the test returns.
    NoSnapshot none;
    auto g = Globals::OpenMemory();
    Dictionary dd;
    FixtureSources s;
    // The demo folder under the fixture directory that the build passes in as VARNIX_FIXTURE_DIR.
    s.fixture = std::string(VARNIX_FIXTURE_DIR) + "/demo";
    std::string err;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(LoadFixture(*g, dd, s, &err)) << err;
    const auto loaded = std::chrono::steady_clock::now();
    // Loaded, moved to today's clock and reindexed, it still agrees.
    EXPECT_EQ(DictionaryDisagreements(*g, dd), std::vector<std::string>{});
    const auto checked = std::chrono::steady_clock::now();
    // Whole milliseconds, truncated by duration_cast; the timings are only printed, never
    // asserted, so a slow machine cannot fail the test.
    auto ms = [](auto d) {
        return long(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    };
    std::cout << "demo clinic: loaded and checked in " << ms(loaded - start)
              << " ms; the check alone " << ms(checked - loaded) << " ms\n";
}

// A small dictionary with each kind of node the check knows: pieces of node 0, an extract (E1,4)
// of node 1, word-processing lines at node 11 and in a subfile, a multiple at node 9 with its own
// B index, a pointer to ZZ PATIENT indexed by AC, set codes, a number range with one decimal, and
// a length rule.
const char *kDictionary = R"(
file 9998 "ZZ PATIENT" ^ZZPAT(
field .01 "NAME" 0;1 F required len=3-30
xref B .01

file 9999 "ZZ PLAN" ^ZZP(
field .01 "DATE" 0;1 D required
field .02 "PATIENT" 0;2 P9998
field .03 "STATUS" 0;3 S codes="A:ACTIVE;I:INACTIVE;"
field .04 "SCORE" 0;4 N range=0-100 dec=1
field .05 "REVIEW" 0;5 D
field .06 "CODE" 1;E1,4 F
field 1 "PROBLEMS" 11;0 W
field 9 "CODES" 9;0 M9999.01
xref B .01
xref AC .02

subfile 9999.01 "CODES" 9999 9
field .01 "CODE" 0;1 S codes="X:TEN;Z:LAST;"
field 1 "NOTE" 1;0 W
xref B .01
)";

TEST(FixtureCheck, WhatFilingWritesAgrees) {
    auto g = Globals::OpenMemory();
    Dictionary dd;
    std::string err;
    ASSERT_TRUE(dd.loadText(kDictionary, &err)) << err;
    RecordSetContext ctx(*g, dd);
    ctx.signedOn = true;
    // Every filing must answer with 1 and the record separator; a failure is reported with the
    // whole reply, but the test goes on to the final check.
    auto file = [&](const std::string &request) {
        const std::string reply = RecordSetRequest(ctx, request);
        EXPECT_EQ(reply.substr(0, 2), "1" + RS) << reply;
    };
    // The '+1' and '+2' names create two new patients in one request; later requests rely on them
    // being entries 1 and 2.
    file(filer("9998", {item(".01", "+1", "DOE,JANE"), item(".01", "+2", "ROE,RICHARD")}, "C"));
    // One new plan with two new CODES entries ('+1,+2' and '+1,+3'); the RS-joined text becomes
    // two PROBLEMS lines, and 9!1W files NOTE lines under the CODES entry '+2'.
    file(filer("9999",
               {item(".01", "+1", "3240101.0800"), item(".02", "+1", "1"), item(".03", "+1", "A"),
                item(".04", "+1", "55.5"), item(".05", "+1", "3240401"), item(".06", "+1", "AB"),
                item("1W", "+1", "WORRY" + RS + "POOR SLEEP"), item("9!.01", "+1,+2", "X"),
                item("9!1W", "+1,+2", "SEEN"), item("9!.01", "+1,+3", "Z")},
               "C"));
    // A second plan points at patient 2, so cross-reference AC holds a second value.
    file(filer("9999",
               {item(".01", "+1", "3240601"), item(".02", "+1", "2"), item("9!.01", "+1,+2", "X")},
               "C"));
    // Edited, emptied and removed: the nodes and indexes left behind agree too.
    file(filer("9999",
               {item(".02", "1", "2"), item(".04", "1", ""), item(".06", "1", "@"),
                item("1W", "2", "ONE LINE"), item("9!.01", "1,1", "@"), item("9!.01", "1,2", "X")},
               "M"));
    // Renaming entry 1 means its old B node must go; a stale one would show up as a disagreement.
    file(filer("9998", {item(".01", "1", "DOE,JANET")}, "M"));
    file(filer("9999", {P + "2,1"}, "D"));
    // The whole store is dumped when the check fails, to show which node disagreed.
    EXPECT_EQ(DictionaryDisagreements(*g, dd), std::vector<std::string>{}) << DumpGlobalsText(*g);
    // The second PROBLEMS line of plan 1 must be stored, so a store that filing never reached
    // cannot pass by being empty.
    EXPECT_NE(g->get("ZZP", {"1", "11", "2", "0"}), "") << "the filing took place";
}

// A fixture folder of its own, gone with the test.
class FixtureFolder {
public:
    // Named from the process id and a counter per process, so the folders of successive cases, and
    // of test runs side by side, do not collide.
    FixtureFolder() {
        path_ = fs::temp_directory_path() /
                ("fixture-check-" + std::to_string(::getpid()) + "-" + std::to_string(n_++));
        fs::create_directories(path_);
    }
    ~FixtureFolder() {
        std::error_code ec;
        // Removal errors go into ec and are dropped, so the destructor does not throw.
        fs::remove_all(path_, ec);
    }
    void write(const std::string &name, const std::string &text) const {
        // A failed ASSERT here returns only from this helper, not from the calling test; the
        // caller's load then shows the failure.
        ASSERT_TRUE(WriteWholeFile((path_ / name).string(), text));
    }
    std::string path() const { return path_.string(); }

private:
    fs::path path_;
    // One counter shared by every folder of the process; declaring it inline static defines it
    // inside the class.
    static inline int n_ = 0;
};

// Nodes as filing would leave them under the dictionary above: file header, word-processing and
// multiple headers, and the B, AC and CODES B indexes; each case's b.glo adds to these or
// overwrites some of them.
const char *kAgreeing = R"(
^ZZPAT(1,0)="DOE,JANE"
^ZZPAT("B","DOE,JANE",1)=""
^ZZP(0)="ZZ PLAN^9999^1^1"
^ZZP(1,0)="3240101.08^1^A^55.5"
^ZZP(1,1)="AB"
^ZZP(1,11,0)="^^2^2"
^ZZP(1,11,1,0)="WORRY"
^ZZP(1,11,2,0)="POOR SLEEP"
^ZZP(1,9,0)="^9999.01^1^1"
^ZZP(1,9,1,0)="X"
^ZZP(1,9,"B","X",1)=""
^ZZP("AC",1,1)=""
^ZZP("B",3240101.08,1)=""
)";

// A fresh store and dictionary on each call, so cases share no loaded state; inCode is passed as
// globalsText rather than written to a file.
bool Load(const FixtureFolder &folder, const std::string &more, std::string *err,
          const std::string &inCode = "") {
    auto g = Globals::OpenMemory();
    Dictionary dd;
    FixtureSources s;
    s.fixture = folder.path();
    s.globalsText = inCode;
    folder.write("test.dd", kDictionary);
    folder.write("a.glo", kAgreeing);
    folder.write("b.glo", more); // loaded after a.glo: its nodes replace those
    return LoadFixture(*g, dd, s, err);
}

TEST(FixtureCheck, AFolderWithANodeFilingCouldNotHaveWrittenDoesNotLoad) {
    // nodes becomes the text of b.glo; refusal is one whole line that the error must contain.
    struct Case {
        const char *nodes;
        const char *refusal;
    } cases[] = {
        // Word processing is lines, never a plain value.
        {"^ZZP(1,11)=\"WORRY; POOR SLEEP\"",
         "^ZZP(1,11): PROBLEMS (field 1) is word processing: its lines are kept at 11,line,0 and "
         "this node holds no value"},
        {"^ZZP(1,11,3)=\"TIRED\"",
         "^ZZP(1,11,3): PROBLEMS (field 1) is word processing: its lines are kept at 11,line,0"},
        {"^ZZP(1,9,1,1,\"X\",0)=\"SEEN\"", "^ZZP(1,9,1,1,\"X\",0): NOTE (field 1) is word "
                                           "processing: its lines are kept at 1,line,0"},
        // A multiple holds entries; a node holds fields.
        {"^ZZP(1,9)=\"X\"", "^ZZP(1,9): CODES (field 9) is a multiple: its entries are kept below "
                            "this node, which holds no value"},
        {"^ZZP(1,12)=\"?\"", "^ZZP(1,12): ZZ PLAN has no field at node 12"},
        {"^ZZP(1,0,1)=\"?\"", "^ZZP(1,0,1): node 0 of ZZ PLAN holds a value and nothing below it"},
        {"^ZZP(1,0)=\"3240101.08^1^A^55.5^^EXTRA\"",
         "^ZZP(1,0): piece 6 holds \"EXTRA\" but ZZ PLAN has no field there"},
        {"^ZZP(3)=\"3240101\"",
         "^ZZP(3): an entry keeps its fields in nodes below it and holds no value"},
        {"^ZZP(2,1)=\"CD\"", "^ZZP(2): the required DATE (field .01) of ZZ PLAN is missing"},
        {"^ZZP(-1,0)=\"3240101\"", "^ZZP(-1): -1 is not an entry number"},
        {"^ZZP(0,1)=\"?\"", "^ZZP(0,1): nothing is kept below the header of ZZ PLAN"},
        // Values as filing takes them.
        {"^ZZP(1,0)=\"3240101.08^1^Q^55.5\"",
         "^ZZP(1,0): The value Q for STATUS is not one of its codes (A:ACTIVE;I:INACTIVE;)."},
        {"^ZZP(1,0)=\"3240101.08^1^A^55.55\"",
         "^ZZP(1,0): The value 55.55 for SCORE is not a number from 0 to 100."},
        {"^ZZP(1,0)=\"3240101.08^1^A^055.5\"",
         "^ZZP(1,0): the value 055.5 for SCORE is filed as 55.5"},
        {"^ZZP(1,0)=\"3240101.08^1^A^55.5^3241301\"",
         "^ZZP(1,0): The value 3241301 for REVIEW is not a date."},
        {"^ZZP(1,0)=\"3240101.08^7^A\"\n^ZZP(\"AC\",7,1)=\"\"",
         "^ZZP(1,0): The value 7 for PATIENT is not an entry of ZZ PATIENT."},
        {"^ZZPAT(2,0)=\"DO\"\n^ZZPAT(\"B\",\"DO\",2)=\"\"",
         "^ZZPAT(2,0): The value for NAME is shorter than 3 characters."},
        {"^ZZP(1,9,2,0)=\"Y\"",
         "^ZZP(1,9,2,0): The value Y for CODE is not one of its codes (X:TEN;Z:LAST;)."},
        // Cross-references as filing keeps them.
        {"^ZZPAT(\"B\",\"ROE,JANE\",1)=\"\"", "^ZZPAT(\"B\",\"ROE,JANE\",1): entry 1 of ZZ PATIENT "
                                              "is indexed under \"DOE,JANE\" in cross-reference B"},
        {"^ZZPAT(\"B\",\"DOE,JOHN\",5)=\"\"",
         "^ZZPAT(\"B\",\"DOE,JOHN\",5): entry 5 of ZZ PATIENT does not exist"},
        {"^ZZPAT(2,0)=\"ROE,RICHARD\"", "^ZZPAT(\"B\",\"ROE,RICHARD\",2): entry 2 of ZZ PATIENT is "
                                        "missing from its cross-reference B"},
        {"^ZZP(1,9,2,0)=\"Z\"",
         "^ZZP(1,9,\"B\",\"Z\",2): entry 2 of CODES is missing from its cross-reference B"},
        {"^ZZP(\"C\",1,1)=\"\"", "^ZZP(\"C\"): ZZ PLAN has no cross-reference \"C\""},
        {"^ZZPAT(\"B\",\"DOE,JANE\",1)=\"X\"",
         "^ZZPAT(\"B\",\"DOE,JANE\",1): a node of cross-reference B is (\"B\",value,entry) and "
         "holds \"\""},
    };
    // A new folder per case, so one case's b.glo never reaches the next.
    for (const auto &c : cases) {
        FixtureFolder folder;
        std::string err;
        EXPECT_FALSE(Load(folder, c.nodes, &err)) << c.nodes;
        // The error must name the folder before it lists any node, so a refusal is traced to its
        // folder.
        EXPECT_NE(err.find(folder.path() + ": nodes that disagree with the dictionary:\n"),
                  std::string::npos)
            << err;
        // Adding a newline and searching for a newline, two spaces, the refusal and a newline
        // makes the refusal match one whole indented line, even the last one, and not just the
        // start of a longer message.
        EXPECT_NE((err + "\n").find("\n  " + std::string(c.refusal) + "\n"), std::string::npos)
            << c.nodes << "\nrefused with:\n"
            << err;
    }
    // The agreeing folder loads; so do odd nodes that a test gives in code.
    FixtureFolder folder;
    std::string err;
    // The same folder serves both loads: Load rewrites all three files each time, here with an
    // empty b.glo.
    EXPECT_TRUE(Load(folder, "", &err)) << err;
    // The word-processing node refused from b.glo in the first case passes when given as
    // globalsText, so the check covers only the folder's files.
    EXPECT_TRUE(Load(folder, "", &err, "^ZZP(1,11)=\"WORRY; POOR SLEEP\"\n")) << err;
}

} // namespace fixture_check_test_cases
