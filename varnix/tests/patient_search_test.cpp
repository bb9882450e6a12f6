// The patient search of "VA PATIENT" ("SC:PAT|ZORSC1") as raw list
// requests: each kind of search text, the division rule kept by the server
// whatever screen arrives, pages of fifty; and the two procedures of the
// sensitive-record check, which record what arrived.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "varnix/procedures/builtin.h"
#include "varnix/recordset/records.h"
#include "varnix/recordset/recordset.h"
#include "varnix/server/server.h"
#include "varnix/store/dictionary.h"
#include "varnix/store/globals.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace patient_search_test_cases {

using namespace varnix;

std::string readDemo(const std::string &name) {
  std::string path = VARNIX_FIXTURE_DIR;
  path.append("/demo/").append(name);
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const char *kData = R"(
^DPT(1,0)="ADAMS,ALICE^F^2800101^^^^^^900000101"
^DPT(2,0)="ADAMS,BOB^M^2900102^^^^^^900000102"
^DPT(3,0)="BAKER,CARL^M^2900102^^^^^^900001234"
^DPT(3,.1)="2 EAST"
^KEMRAPAT(1,41,1,0)="1^1234"
^KEMRAPAT(2,41,2,0)="2^1234"
^KEMRAPAT(3,41,1,0)="1^0077"
^KEMRAPAT(3,41,2,0)="2^1234"
)";

class PatientSearch : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPatientSearch();
        g = Globals::OpenMemory();
        std::string err;
        ASSERT_TRUE(dd.loadText(readDemo("patients.dd"), &err)) << err;
        ASSERT_TRUE(LoadGlobalsText(*g, kData, &err)) << err;
        ASSERT_TRUE(ReindexFile(*g, dd, "2"));
    }

    // Entry numbers and the "more" flag of a search; the error text on failure.
    struct Found {
        std::vector<std::string> iens;
        bool more = false;
        std::string error;
    };
    Found search(const std::string &start, const std::string &finish,
                 const std::string &screen = "", const std::string &max = "50",
                 const std::string &id = "OBJ1") {
        RecordSetContext ctx(*g, dd);
        ctx.signedOn = true;
        ctx.duz = "2";
        ctx.duz2 = "1";
        ctx.hasKey = [this](const std::string &key) { return key == "ZORDIVALL" && allDivisions; };
        ctx.session = &session;
        const std::string reply =
            RecordSetRequest(ctx, "WEX GENLIST^VA PATIENT^^1^SC:PAT|ZORSC1^" + max + "^" + start +
                                      "^" + finish + "^.01^^" + screen + "^" + id + "^");
        Found f;
        auto records = SplitPieces(reply, '\x1e');
        if (records[0] == "-1") {
            f.error = records.size() > 1 ? records[1] : "";
            return f;
        }
        auto head = SplitPieces(records[0].substr(0, records[0].find('\xaf')), '^');
        f.more = head.size() > 1 && head[1] == "1";
        auto parts = SplitPieces(reply, '\xaf');
        for (size_t k = 1; k < parts.size(); ++k)
            f.iens.push_back(parts[k].substr(0, parts[k].find('\x14')));
        return f;
    }

    std::unique_ptr<Globals> g;
    Dictionary dd;
    RecordSetSession session;
    bool allDivisions = false;
};

TEST_F(PatientSearch, EachKindOfTextFindsItsPatients) {
    allDivisions = true;
    struct Case {
        const char *start, *finish;
        std::vector<std::string> iens;
    } cases[] = {
        {"ADAMS", "ADAMS~", {"1", "2"}},          // a name range
        {"1234", "1234", {"1", "2", "3"}},        // a chart number at any division
        {"900000102", "900000102", {"2"}},        // a social security number
        {"01/02/1990", "01/02/1990", {"2", "3"}}, // a date of birth
        {"B1234", "B1234~", {"3"}},               // the name's letter and the SSN's last four
        {"", "", {"1", "2", "3"}},                // everything
        {"ZZZ", "ZZZ~", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        session.release("OBJ1");
        Found f = search(c.start, c.finish);
        EXPECT_EQ(f.error, "");
        EXPECT_EQ(f.iens, c.iens);
    }
}

TEST_F(PatientSearch, DivisionRuleIsTheServersWhateverTheScreen) {
    // Without ZORDIVALL only patients with a chart at division 1 are found,
    // with the client's screen or without one.
    EXPECT_EQ(search("1234", "1234").iens, (std::vector<std::string>{"1", "3"}));
    session.release("OBJ1");
    EXPECT_EQ(search("1234", "1234", "$D(|KEMRAPAT(WEXV(WEXFILE,.001),41,DUZ(2)))").iens,
              (std::vector<std::string>{"1", "3"}));
    session.release("OBJ1");
    allDivisions = true;
    EXPECT_EQ(search("1234", "1234").iens, (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(PatientSearch, PagesOfFifty) {
    allDivisions = true;
    {
        Globals::Transaction tx(*g);
        for (int i = 1; i <= 60; ++i)
            g->set("DPT", {std::to_string(100 + i), "0"},
                   "PAGE,P" + std::to_string(100 + i).substr(1) + "^F");
        ASSERT_TRUE(tx.commit());
    }
    ASSERT_TRUE(ReindexFile(*g, dd, "2"));
    Found first = search("PAGE", "PAGE~");
    ASSERT_EQ(first.iens.size(), 50u);
    EXPECT_TRUE(first.more);
    EXPECT_EQ(first.iens.front(), "101");
    Found second = search("PAGE", "PAGE~");
    ASSERT_EQ(second.iens.size(), 10u);
    EXPECT_FALSE(second.more);
    EXPECT_EQ(second.iens.back(), "160");
}

TEST_F(PatientSearch, OnlyThePatientFileIsSearched) {
    dd.loadText("file 3 \"OTHER\" ^OTH(\nfield .01 \"NAME\" 0;1 F\n", nullptr);
    RecordSetContext ctx(*g, dd);
    ctx.signedOn = true;
    ctx.session = &session;
    const std::string reply =
        RecordSetRequest(ctx, "WEX GENLIST^OTHER^^1^SC:PAT|ZORSC1^50^^^.01^^^OBJ2^");
    EXPECT_EQ(SplitPieces(reply, '\x1e')[0], "-1");
}

TEST(PatientProcedures, BulletinAndMailAreRecordedAsTheyArrive) {
    ServerOptions o;
    o.logToStderr = false;
    o.dictionaryText = readDemo("patients.dd");
    o.globalsText = kData;
    Server server(o);
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    Session s(server);
    s.signedOn = true;
    s.duz = "2";
    const std::string bulletin =
        "DG SENSITIVE RECORD BULLETIN^3^\x1aPatient selected in Zorvane for Visit Entry^2";
    EXPECT_EQ(SplitPieces(server.dispatch(s, bulletin), '\x1e')[0], "1");
    EXPECT_EQ(server.recorded("bulletin"), std::vector<std::string>{bulletin});
    // No such patient, or none named: refused and not recorded.
    EXPECT_EQ(SplitPieces(server.dispatch(s, "DG SENSITIVE RECORD BULLETIN^99^\x1ax^2"), '\x1e')[0],
              "-1");
    EXPECT_EQ(SplitPieces(server.dispatch(s, "DG SENSITIVE RECORD BULLETIN^^\x1ax^2"), '\x1e')[0],
              "-1");
    EXPECT_EQ(server.recorded("bulletin").size(), 1u);

    const std::string mail =
        "WEX MAILMAN MESSAGE^line one\xafline two^MISSING SSN IN NEW PERSON FILE^DG MISSING "
        "NEW PERSON SSN";
    EXPECT_EQ(SplitPieces(server.dispatch(s, mail), '\x1e')[0], "1");
    EXPECT_EQ(SplitPieces(server.dispatch(s, "WEX MAILMAN MESSAGE^text^^"), '\x1e')[0], "-1");
    EXPECT_EQ(server.recorded("mail"), std::vector<std::string>{mail});
    server.stop();
}

} // namespace patient_search_test_cases
