// The record-set requests sent as raw text, replies checked against the
// layouts the client reads.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <thread>

#include "varnix/recordset/records.h"
#include "varnix/recordset/recordset.h"
#include "varnix/server/reply.h"
#include "varnix/store/dictionary.h"
#include "varnix/store/globals.h"
#include "varnix/tests/recordset_reply.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace recordset_requests_test_cases {

using namespace varnix;
using namespace varnix::rawrs;

// File 2 and its subfiles are marked patient; the tests show such a file refuses a caller who is
// not signed on, while file 200 still answers. AK.PROVIDER holds only users with a provider class,
// so user 2 is not in it. File 90067 nests FORM, LIST and the word-processing ITEMS three levels
// deep.
const char *kDictionary = R"(
file 200 "NEW PERSON" ^VA(200,
field .01 "NAME" 0;1 F required len=3-35
field 53.4 "INACTIVE DATE" PS;4 D
field 53.5 "PROVIDER CLASS" PS;5 F
field 8980.16 "PERSON" 80;1 P6
xref B .01
xref AK.PROVIDER .01 when=53.5

file 6 "PROVIDER" ^DIC(6,
field .01 "NAME" 0;1 F required
field .02 "SPECIALTY" 0;2 F

file 2 "VA PATIENT" ^DPT( patient
field .01 "NAME" 0;1 F required len=3-30
field .02 "SEX" 0;2 S codes="M:MALE;F:FEMALE;"
field .03 "DATE OF BIRTH" 0;3 D
field .09 "SOCIAL SECURITY NUMBER" 0;9 F
field .104 "PROVIDER" .1;4 P200
field .2 "CHART PREFIX" CH;E1,5 F
field .3 "WEIGHT" 0;10 N range=0-999 dec=1
field .4 "ALIAS NAMES" - C
field 1 "ALIAS" 1;0 M2.01
field 10 "REMARKS" 10;0 W
xref B .01
xref SSN .09 len=0

subfile 2.01 "ALIAS" 2 1 patient
field .01 "ALIAS" 0;1 F required
field .02 "ALIAS SSN" 0;2 F
field 1 "PHONE" 1;0 M2.011
xref B .01

subfile 2.011 "PHONE" 2.01 1 patient
field .01 "NUMBER" 0;1 F required

file 9000010.16 "V PATIENT ED" ^AUPNVPED(
field .01 "TOPIC" 0;1 F required
field .02 "PATIENT" 0;2 P2
xref AD .02

file 90067 "WEX MOST RECENTLY USED ITEMS" ^WEXMRU(
field .01 "PERSON" 0;1 P200 required
field 1 "FORM" 1;0 M90067.01

subfile 90067.01 "FORM" 90067 1
field .01 "FORM" 0;1 F required
field 1 "LIST" 1;0 M90067.11
xref B .01

subfile 90067.11 "LIST" 90067.01 1
field .01 "LIST" 0;1 F required
field 1 "ITEMS" 1;0 W
xref B .01
)";

// Patient 45 has a provider, two aliases (the first with a phone) and two remark lines; patient 46
// has none of these. Users 1 and 3 have a provider class, user 3 also an inactive date, and both
// point through 8980.16 to file-6 entries, of which entry 2 has an empty name.
const char *kData = R"(
^VA(200,1,0)="PROVIDER,ONE"
^VA(200,1,"PS")="^^^^MD"
^VA(200,1,80)="1"
^VA(200,2,0)="CLERK,TWO"
^VA(200,3,0)="PROVIDER,GONE"
^VA(200,3,"PS")="^^^3240101^MD"
^VA(200,3,80)="2"
^DIC(6,1,0)="PROVIDER,ONE^FAMILY PRACTICE"
^DIC(6,2,0)="^SURGERY"
^DPT(45,0)="DOE,JANE^F^2650412^^^^^^900123456"
^DPT(45,.1)="^^^1"
^DPT(45,"CH")="AB"
^DPT(45,1,0)="^2.01^2^2"
^DPT(45,1,1,0)="SMITH,JANE^900111111"
^DPT(45,1,1,1,0)="^2.011^1^1"
^DPT(45,1,1,1,1,0)="555-0101"
^DPT(45,1,2,0)="JONES,JANE"
^DPT(45,10,0)="^^2^2"
^DPT(45,10,1,0)="First line"
^DPT(45,10,2,0)="Second line"
^DPT(46,0)="ROE,RICHARD^M^2500101"
^AUPNVPED(1,0)="DIABETES^45"
^AUPNVPED(2,0)="DIET^45"
^AUPNVPED(3,0)="OTHER^46"
^WEXMRU(1,0)="1"
^WEXMRU(1,1,0)="^90067.01^1^1"
^WEXMRU(1,1,1,0)="ALL"
^WEXMRU(1,1,1,1,0)="^90067.11^1^1"
^WEXMRU(1,1,1,1,1,0)="CPT"
^WEXMRU(1,1,1,1,1,1,0)="^^2^2"
^WEXMRU(1,1,1,1,1,1,1,0)="99213"
^WEXMRU(1,1,1,1,1,1,2,0)="99214"
)";

class RecordSetRequests : public ::testing::Test {
protected:
  // Each test gets a fresh memory store. kData holds no index nodes, so ReindexFile builds the
  // cross-references from the loaded entries.
  void SetUp() override {
    g = Globals::OpenMemory();
    std::string err;
    ASSERT_TRUE(dd.loadText(kDictionary, &err)) << err;
    ASSERT_TRUE(LoadGlobalsText(*g, kData, &err)) << err;
    for (const char *f : {"200", "6", "2", "9000010.16", "90067"})
      ASSERT_TRUE(ReindexFile(*g, dd, f));
  }

  // Each call builds a new context, but list walk positions live in the shared session, so
  // repeating a request continues its walk. Passing signedOn false checks the refusal of patient
  // files. Every reply must end with RS and hold no '\x04'.
  std::string call(const std::string &request, bool signedOn = true) {
    RecordSetContext ctx(*g, dd);
    ctx.signedOn = signedOn;
    ctx.duz = "1";
    ctx.duz2 = "500";
    // The visit's education, read through the patient, asks its key.
    ctx.hasKey = [](const std::string &key) { return key == "ZORTEP"; };
    ctx.session = &session;
    std::string reply = RecordSetRequest(ctx, request);
    EXPECT_FALSE(reply.empty());
    EXPECT_EQ(reply.back(), '\x1e') << "every reply ends its last record with a separator";
    EXPECT_EQ(reply.find('\x04'), std::string::npos);
    return reply;
  }
  ListReply list(const std::string &request) { return parseList(call(request)); }

  // Adds patients named PAT,<nn> with entry numbers 101 on.
  void addPatients(int n) {
    // All patients go in one transaction. Setting nodes directly leaves the indexes alone, so file
    // 2 is reindexed after the commit. Odd numbers get sex F, so addPatients(5) makes 101, 103 and
    // 105 female.
    Globals::Transaction tx(*g);
    for (int i = 1; i <= n; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "PAT,%02d", i);
      g->set("DPT", {std::to_string(100 + i), "0"}, std::string(name) + (i % 2 ? "^F" : "^M"));
    }
    ASSERT_TRUE(tx.commit());
    ASSERT_TRUE(ReindexFile(*g, dd, "2"));
  }

  std::unique_ptr<Globals> g;
  Dictionary dd;
  RecordSetSession session;
};

// ---------------------------------------------------------------------------
// Definitions

TEST_F(RecordSetRequests, DefinitionsOnePerFieldCountFirst) {
  // The first piece counts the eight fields asked for. Each later piece is one definition, in
  // asked order: number, name, node, piece, M or W, type and codes. Nested fields give their node
  // as a path, such as "1,1,0" for a phone under an alias.
  std::string reply = call("WEX GETDE^VA PATIENT^.01,.02,.104,.2,1!.01,1!1!.01,10,1^1");
  auto recs = SplitPieces(reply, '\x1e');
  ASSERT_GE(recs.size(), 9u);
  EXPECT_EQ(recs[0], "8");
  EXPECT_EQ(recs[1], ".01^NAME^0^1^^^F^");
  EXPECT_EQ(recs[2], ".02^SEX^0^2^^^S^M:MALE;F:FEMALE;");
  EXPECT_EQ(recs[3], ".104^PROVIDER^.1^4^^^P200^");
  EXPECT_EQ(recs[4], ".2^CHART PREFIX^CH^E1,5^^^F^");
  EXPECT_EQ(recs[5], "1!.01^ALIAS^1,0^1^M^^F^");
  EXPECT_EQ(recs[6], "1!1!.01^NUMBER^1,1,0^1^M^^F^");
  EXPECT_EQ(recs[7], "10^REMARKS^10^E1,9999^W^^W^");
  EXPECT_EQ(recs[8], "1^ALIAS^1,0^1^M^^F^") << "a multiple named alone stands for its .01";

  // Files by number or name; an extended FieldSpec answers for the target file.
  recs = SplitPieces(call("WEX GETDE^200^.01,F6:8980.16~\"0\":.01"), '\x1e');
  EXPECT_EQ(recs[0], "2");
  EXPECT_EQ(recs[2], "F6:.01^NAME^0^1^^^F^");
}

TEST_F(RecordSetRequests, DefinitionErrors) {
  // GETDE errors start with '\xff', then RS and the text; list and filing errors start with "-1".
  const std::string err(1, '\xff');
  struct Case {
    const char *request, *text;
  } cases[] = {
      {"WEX GETDE^NO SUCH FILE^.01", "File NO SUCH FILE does not exist."},
      {"WEX GETDE^VA PATIENT^.01,99", "Field 99 does not exist in file VA PATIENT."},
      {"WEX GETDE^VA PATIENT^.01!.01", "Field .01 of file VA PATIENT is not a multiple."},
      {"WEX GETDE^VA PATIENT^", "No fields asked for."},
      {"WEX GETDE^2.01^.01", "File 2.01 does not exist."},
      {"WEX GETDE^200^F77:.01~\"0\":.01", "File 77 does not exist."},
  };
  for (const auto &c : cases)
    EXPECT_EQ(call(c.request), err + RS + c.text + RS) << c.request;
  EXPECT_EQ(call("WEX GETDE^VA PATIENT^.01", false),
            err + RS + "File VA PATIENT may be read and written only by a signed-on user." + RS);
  // NEW PERSON is not a patient file, so an unsigned caller still gets its definitions, with the
  // count "1" first.
  EXPECT_EQ(SplitPieces(call("WEX GETDE^NEW PERSON^.01", false), '\x1e')[0], "1") << "not patient data";
}

// ---------------------------------------------------------------------------
// Record lists

TEST_F(RecordSetRequests, PagesOfMaxRecordsWithTheFurtherRecordsFigure) {
  struct Case {
    int patients;
    // A page holds at most 25 records, and more is 1 only while records remain after it. With
    // exactly 25 patients, the first page says 0 and the next request gets an empty page.
    std::vector<std::pair<int, int>> pages; // count, more
  } cases[] = {
      {24, {{24, 0}, {0, 0}}},
      {25, {{25, 0}, {0, 0}}},
      {26, {{25, 1}, {1, 0}, {0, 0}}},
      {51, {{25, 1}, {25, 1}, {1, 0}}},
  };
  for (const auto &c : cases) {
    // SetUp is rerun for a fresh store, but the session outlives it, so the default object id
    // "OBJ1" is released to start each case's walk from the beginning.
    SetUp();
    session.release("OBJ1");
    addPatients(c.patients);
    const std::string req = genlist("VA PATIENT", "", "B", "25", "PAT", "PAT~", ".01");
    std::vector<std::string> seen;
    for (const auto &[count, more] : c.pages) {
      ListReply r = list(req);
      ASSERT_FALSE(r.error) << r.errorText;
      EXPECT_EQ(r.count, count) << c.patients << " patients";
      EXPECT_EQ(r.more, more) << c.patients << " patients";
      EXPECT_EQ(r.records.size(), size_t(count));
      for (const auto &rec : r.records)
        seen.push_back(rec.ien);
    }
    // Across the pages, every patient appears once in entry order from 101, since the names PAT,01
    // onward sort the same way.
    ASSERT_EQ(seen.size(), size_t(c.patients)) << "each record once, none skipped";
    for (int i = 0; i < c.patients; ++i)
      EXPECT_EQ(seen[size_t(i)], std::to_string(101 + i));
  }
}

TEST_F(RecordSetRequests, WalkPositionIsKeptPerObjectAndRequest) {
  // Object ids A and B walk the same request separately. WEX DESTRUCTOR drops an id's walk, and it
  // answers "1" even for an id never used.
  addPatients(30);
  const std::string a = genlist("VA PATIENT", "", "B", "10", "PAT", "PAT~", ".01", "", "", "A");
  const std::string b = genlist("VA PATIENT", "", "B", "10", "PAT", "PAT~", ".01", "", "", "B");
  EXPECT_EQ(list(a).records.front().ien, "101");
  EXPECT_EQ(list(a).records.front().ien, "111");
  EXPECT_EQ(list(b).records.front().ien, "101") << "another record set walks on its own";
  EXPECT_EQ(call("WEX DESTRUCTOR^A"), "1" + RS);
  EXPECT_EQ(list(a).records.front().ien, "101") << "after the destructor the walk starts again";
  EXPECT_EQ(call("WEX DESTRUCTOR^NEVER-SEEN"), "1" + RS);
}

TEST_F(RecordSetRequests, BackwardsWalkAndPrefixRange) {
  // Six names around the prefix SMITH: SMIT,AL sorts before "SMITH" and SMYTHE,DI after "SMITH~",
  // so neither is in the range.
  Globals::Transaction tx(*g);
  int ien = 300;
  for (const char *n : {"SMIT,AL", "SMITH,ANN", "SMITH,BOB", "SMITHERS,CY", "SMYTHE,DI", "SMITH"})
    g->set("DPT", {std::to_string(++ien), "0"}, n);
  ASSERT_TRUE(tx.commit());
  ASSERT_TRUE(ReindexFile(*g, dd, "2"));

  // Takes the first '^' piece, the name, of each record's node-0 item.
  auto names = [](const ListReply &r) {
    std::vector<std::string> out;
    for (const auto &rec : r.records)
      for (const auto &item : rec.items)
        if (item.rfind("0\x19", 0) == 0)
          out.push_back(SplitPieces(item.substr(2), '^')[0]);
    return out;
  };
  ListReply fwd = list(genlist("2", "", "B", "25", "SMITH", "SMITH~", ".01", "", "", "F"));
  EXPECT_EQ(names(fwd), (std::vector<std::string>{"SMITH", "SMITH,ANN", "SMITH,BOB", "SMITHERS,CY"}));
  // Direction "B" gives the same range in reverse; each request uses its own object id, so no walk
  // carries over.
  ListReply back = list(genlist("2", "", "B", "25", "SMITH", "SMITH~", ".01", "B", "", "R"));
  EXPECT_EQ(names(back), (std::vector<std::string>{"SMITHERS,CY", "SMITH,BOB", "SMITH,ANN", "SMITH"}));
  // Backwards in pages.
  const std::string req = genlist("2", "", "B", "2", "SMITH", "SMITH~", ".01", "B", "", "P");
  // At two records a page going backwards, the first page says more remain and the second says
  // none.
  ListReply p1 = list(req), p2 = list(req);
  EXPECT_EQ(names(p1), (std::vector<std::string>{"SMITHERS,CY", "SMITH,BOB"}));
  EXPECT_EQ(p1.more, 1);
  EXPECT_EQ(names(p2), (std::vector<std::string>{"SMITH,ANN", "SMITH"}));
  EXPECT_EQ(p2.more, 0);
  // A prefix of digits: numbers collate by value, yet only those that begin
  // with the text are in the range.
  ASSERT_TRUE(call(filer("2", {item(".09", "301", "9001"), item(".09", "302", "90015")}, "M"))[0] == '1');
  ASSERT_TRUE(call(filer("2", {item(".09", "303", "90020"), item(".09", "304", "9001A")}, "M"))[0] == '1');
  ASSERT_TRUE(call(filer("2", {item(".09", "305", "9002")}, "M"))[0] == '1');
  // The range keeps numbers in value order (9001, 90015, 900123456), then the text 9001A after all
  // numbers. 90020 sorts among them but does not begin with 9001, so it is left out.
  EXPECT_EQ(list(genlist("2", "", "SSN", "25", "9001", "9001~", ".01", "", "", "S")).iens(),
            (std::vector<std::string>{"301", "302", "45", "304"})); // 45's is 900123456
  EXPECT_EQ(list(genlist("2", "", "SSN", "25", "9001", "9001~", ".01", "B", "", "SB")).iens(),
            (std::vector<std::string>{"304", "45", "302", "301"}));
  // "~" alone covers the whole index, numbers included.
  EXPECT_EQ(list(genlist("2", "", "B", "100", "", "~", ".01", "", "", "W")).count, 8);
  // A walk by entry number when no index is named; an index the file lacks lists nothing.
  EXPECT_EQ(list(genlist("2", "", "", "3", "", "", ".01", "", "", "N")).iens(),
            (std::vector<std::string>{"45", "46", "301"}));
  // An unknown index answers as an empty list: count 0, more 0.
  EXPECT_EQ(call(genlist("2", "", "ZYXW", "25", "0", "0", ".01")), "0^0" + RS);
}

TEST_F(RecordSetRequests, SingleRecordWithNodeItemsMultiplesAndText) {
  // A single record comes back as whole nodes, so "0" carries .01, .02 and .09 together. The set
  // of codes and the pointer add a "P>" copy of their node with internal values. Multiple entries
  // come as paths such as "1,1,0", and each text line is its own "10" item.
  ListReply r = list(genlist("VA PATIENT", "45", "", "", "", "", ".01,.02,.104,.2,1!.01,1!1!.01,10"));
  ASSERT_FALSE(r.error) << r.errorText;
  EXPECT_EQ(r.count, 1);
  EXPECT_EQ(r.more, 0);
  ASSERT_EQ(r.records.size(), 1u);
  const Record &rec = r.records[0];
  EXPECT_EQ(rec.ien, "45");
  EXPECT_TRUE(rec.has("0" + P + "DOE,JANE^F^2650412^^^^^^900123456"));
  EXPECT_TRUE(rec.has("P>0" + P + "DOE,JANE^F^2650412^^^^^^900123456")) << "set of codes: internal form too";
  EXPECT_TRUE(rec.has(".1" + P + "^^^PROVIDER,ONE")) << "pointer shown as the entry's name";
  EXPECT_TRUE(rec.has("P>.1" + P + "^^^1")) << "and its entry number as the internal form";
  EXPECT_TRUE(rec.has("CH" + P + "AB"));
  EXPECT_TRUE(rec.has("1,1,0" + P + "SMITH,JANE^900111111"));
  EXPECT_TRUE(rec.has("1,2,0" + P + "JONES,JANE"));
  EXPECT_TRUE(rec.has("1,1,1,1,0" + P + "555-0101"));
  EXPECT_TRUE(rec.has("10" + P + "First line"));
  EXPECT_TRUE(rec.has("10" + P + "Second line"));
  // The node "0" is sent once although three fields asked for it.
  int zeros = 0;
  for (const auto &i : rec.items)
    zeros += i.rfind("0" + P, 0) == 0;
  EXPECT_EQ(zeros, 1);

  // An entry number with no entry, or text that is not a number, answers as an empty list.
  EXPECT_EQ(call(genlist("VA PATIENT", "999", "", "", "", "", ".01")), "0^0" + RS);
  EXPECT_EQ(call(genlist("VA PATIENT", "B", "", "", "", "", ".01")), "0^0" + RS);
  EXPECT_TRUE(list(genlist("VA PATIENT", "45", "", "", "", "", ".01")).records[0].items.size() >= 1);
  // Read while signed off, the patient record is refused with the reply's error text.
  ListReply denied = parseList(call(genlist("VA PATIENT", "45", "", "", "", "", ".01"), false));
  EXPECT_TRUE(denied.error);
  EXPECT_EQ(denied.errorText, "File VA PATIENT may be read and written only by a signed-on user.");
}

TEST_F(RecordSetRequests, ScreensAcceptedAndRefused) {
  // Accepted: the forms the windows send, evaluated over each record.
  ListReply women = list(genlist("2", "", "B", "25", "", "", ".01", "", "WEXV(WEXFILE,.02)=\"F\""));
  EXPECT_EQ(women.iens(), (std::vector<std::string>{"45"}));
  // The parenthesised either-or screen keeps both patients, 45 being F and 46 M.
  ListReply either = list(genlist("2", "", "B", "25", "", "", ".01", "", "(WEXV(2,.02)=\"M\"!(WEXV(2,.02)=\"F\"))", "E"));
  EXPECT_EQ(either.count, 2);
  // Only users 1 and 3 are in AK.PROVIDER, and user 3's inactive date fails the screen, which
  // leaves user 1.
  ListReply active = list(genlist("NEW PERSON", "", "AK.PROVIDER", "25", "", "", ".01", "", "$G(WEXV(200,53.4))=\"\""));
  EXPECT_EQ(active.iens(), (std::vector<std::string>{"1"})) << "AK.PROVIDER holds providers; one is inactive";
  ListReply linked = list(genlist("NEW PERSON", "", "B", "25", "", "", ".01,F6:8980.16~\"0\":.01", "",
                                  "$G(WEXV(6,.01))'=\"\"", "L"));
  EXPECT_EQ(linked.iens(), (std::vector<std::string>{"1"})) << "user 3's file-6 entry has no name, user 2 none";
  ListReply notSet = list(genlist("2", "", "B", "25", "", "", ".01", "", "'WEXV(WEXFILE,.104)", "N"));
  EXPECT_EQ(notSet.iens(), (std::vector<std::string>{"46"}));
  // The condition, the last request piece, filters the way a screen does: only 45's second name
  // piece, JANE, contains JAN.
  ListReply cond = list(genlist("2", "", "B", "25", "", "", ".01", "", "", "C", "$P(WEXV(WEXFILE,.01),\",\",2)[\"JAN\""));
  EXPECT_EQ(cond.iens(), (std::vector<std::string>{"45"})) << "a condition with \"^\"-free $P and contains";
  ListReply huge = list(genlist("2", "", "B", "25", "", "", ".01", "",
                                "$P(WEXV(WEXFILE,.01),\",\",2,99999999999999999999)=\"JANE\"", "H"));
  EXPECT_EQ(huge.iens(), (std::vector<std::string>{"45"})) << "a last piece past the end reads to the end";

  // Refused: anything that is not an expression over the record.
  for (const char *screen : {"$$EN^XYZ()", "S X=1", "D ^XUP", "$D(^DPT(1))", "X=1", "WEXV(WEXFILE,.02)=\"F\"&$ZF(1)",
                             "WEXV(WEXFILE)", "(1", "\"open", "1)", "WEXV(WEXFILE,.01)=@X", "$C(65)=\"A\""}) {
    // Each refused screen gives an error whose text holds "is refused", never an empty list.
    ListReply r = list(genlist("2", "", "B", "25", "", "", ".01", "", screen, "X"));
    EXPECT_TRUE(r.error) << screen;
    EXPECT_NE(r.errorText.find("is refused"), std::string::npos) << r.errorText;
  }
}

TEST_F(RecordSetRequests, ExtendedFieldSpecs) {
  // A pointer chain: the .01 of the file-6 entry a user points to.
  ListReply r = list(genlist("200", "1", "", "", "", "", ".01,F6:8980.16~\"0\":.01"));
  ASSERT_EQ(r.records.size(), 1u);
  // The chain from user 1 through 8980.16 sends the whole node "0" of file-6 entry 1, under the
  // spec followed by "->F6:0".
  EXPECT_TRUE(r.records[0].has("8980.16~\"0\"->F6:0" + P + "PROVIDER,ONE^FAMILY PRACTICE"));

  // Step labels and "?" look-ups: the recent-items list of owner 1.
  const std::string fields = ".01,F90067:.01~\"1\"~\"B\"~\"ALL\"~?:666,F90067:.01~\"1\"~666~\"1\"~\"B\"~\"CPT\"~?:777,"
                             "F90067:.01~\"1\"~666~\"1\"~777~\"1\":1!1!1!.01";
  auto defs = SplitPieces(call("WEX GETDE^90067^" + fields), '\x1e');
  ASSERT_EQ(defs[0], "4");
  EXPECT_EQ(defs[2], "F90067:666^666^666^1^^^^");
  EXPECT_EQ(defs[4], "F90067:1!1!1!.01^ITEMS^1,1,1^E1,9999^W^^W^");
  r = list(genlist("90067", "1", "", "", "", "", fields));
  ASSERT_EQ(r.records.size(), 1u);
  const Record &rec = r.records[0];
  // A labelled look-up sends the entry number it found, here 1.
  EXPECT_TRUE(rec.has(".01~\"1\"~\"B\"~\"ALL\"~?->F90067:666" + P + "1"));
  EXPECT_TRUE(rec.has(".01~\"1\"~666~\"1\"~\"B\"~\"CPT\"~?->F90067:777" + P + "1"));
  EXPECT_TRUE(rec.has(".01~\"1\"~666~\"1\"~777~\"1\"->F90067:1,1,1,1,1" + P + "99213"));
  EXPECT_TRUE(rec.has(".01~\"1\"~666~\"1\"~777~\"1\"->F90067:1,1,1,1,1" + P + "99214"));
  // A list name that is not there finds nothing, and nothing after it.
  std::string other = ".01,F90067:.01~\"1\"~\"B\"~\"NONE\"~?:666,F90067:.01~\"1\"~666~\"1\"~777~\"1\":1!1!1!.01";
  // NONE is not in the index, so label 666 stays unset and the later step through it reaches
  // nothing either.
  r = list(genlist("90067", "1", "", "", "", "", other));
  ASSERT_EQ(r.records.size(), 1u);
  for (const auto &i : r.records[0].items)
    EXPECT_EQ(i.find("->"), std::string::npos) << "only the record's own nodes: " << i;

  // Entries of another file found through its index by the record's own
  // number, listed as a pseudo multiple, and a field of each read through it.
  const std::string ed = ".01,F9000010.16:\"AD\"~.001:990555!.01,F9000010.16:9000010.16;990555!.01~\"0\":.02";
  // The AD index of file 9000010.16 is walked with the record's own number (.001), and its entries
  // form the pseudo multiple 990555. The second spec reads .02 of each entry through that
  // multiple.
  defs = SplitPieces(call("WEX GETDE^2^" + ed), '\x1e');
  EXPECT_EQ(defs[2], "F9000010.16:990555!.01^TOPIC^990555,0^1^M^^F^");
  EXPECT_EQ(defs[3], "F9000010.16:.02^PATIENT^990555,0^2^M^^P2^");
  r = list(genlist("2", "45", "", "", "", "", ed));
  ASSERT_EQ(r.records.size(), 1u);
  const std::string ad = "\"AD\"~.001->F9000010.16:", each = "9000010.16;990555!.01~\"0\"->F9000010.16:";
  // Entries 1 and 2 point to patient 45. The pseudo multiple sends each node, plus the entry
  // number as internal form. The per-entry field sends the node with the pointer shown as the
  // patient's name, and internally as 45.
  for (const char *n : {"1", "2"}) {
    std::string topic = std::string(n) == "1" ? "DIABETES" : "DIET";
    EXPECT_TRUE(r.records[0].has(ad + "990555," + n + ",0" + P + topic + "^DOE,JANE")) << n;
    EXPECT_TRUE(r.records[0].has("P>" + ad + "990555," + n + ",0" + P + n)) << "internally the entry number";
    EXPECT_TRUE(r.records[0].has(each + "990555," + n + ",0" + P + topic + "^DOE,JANE")) << n;
    EXPECT_TRUE(r.records[0].has("P>" + each + "990555," + n + ",0" + P + topic + "^45")) << n;
  }
  // Entry 3 points to patient 46, so its topic must not appear.
  for (const auto &i : r.records[0].items)
    EXPECT_EQ(i.find("OTHER"), std::string::npos) << "another patient's entry";

  // A division-dependent chain (DUZ(2)) and a FieldSpec with code in it.
  EXPECT_TRUE(list(genlist("2", "", "B", "25", "", "", ".01,F2:.001~\"1\"~DUZ(2)~\"0\":1!.01", "", "", "D")).count == 2);
  EXPECT_TRUE(parseList(call(genlist("2", "45", "", "", "", "", ".01,F2:.01~\"0\":.01:S X=1"))).error);
}

// Links: a record's file names the entries of other files that point to it
// ("link NUMBER FILE XREF"), and a later FieldSpec reads a field of the
// entries a link reached.
TEST_F(RecordSetRequests, LinksReachTheEntriesThatPointToTheRecord) {
  std::string err;
  // A second dictionary is added to the same dd. Link 88888 on VISIT RECORD reaches VISIT
  // PROVIDERS through their AD index, and link 99999 reaches VISIT POVS the same way.
  ASSERT_TRUE(dd.loadText(R"(
file 9002012.2 "POV CODES" ^KPOV(
field .01 "CODE" 0;1 F required
field .02 "NARRATIVE" 0;2 F
xref B .01

file 9002011 "VISIT RECORD" ^KREC(
field .01 "DATE OF SERVICE" 0;1 D required
link 88888 9002011.02 AD
link 99999 9002011.01 AD

file 9002011.01 "VISIT POVS" ^KRPOV(
field .01 "NAME" 0;1 P9002012.2 required
field .03 "VISIT" 0;3 P9002011 required
xref AD .03

file 9002011.02 "VISIT PROVIDERS" ^KRPRV(
field .01 "NAME" 0;1 P200 required
field .03 "VISIT" 0;3 P9002011 required
xref AD .03
)", &err)) << err;
  // Visit 11 has two providers and two purposes (entered in the other
  // order), one index entry left behind by a deleted provider and one
  // provider of visit 12; visit 13 has none.
  ASSERT_TRUE(LoadGlobalsText(*g, R"(
^KPOV(1,0)="296.2^MAJOR DEPRESSION"
^KPOV(2,0)="300.0^ANXIETY STATE"
^KREC(11,0)="3240315.143"
^KREC(12,0)="3240401"
^KREC(13,0)="3240501"
^KRPOV(5,0)="2^^11"
^KRPOV(6,0)="1^^11"
^KRPRV(1,0)="3^^11"
^KRPRV(2,0)="1^^11"
^KRPRV(3,0)="2^^12"
^KRPRV("AD",11,9)=""
)", &err)) << err;
  for (const char *f : {"9002012.2", "9002011", "9002011.01", "9002011.02"})
    ASSERT_TRUE(ReindexFile(*g, dd, f));

  // Each item is the node reached, in its shown form: the piece of the
  // field is the client's to take.
  const std::string fields = ".01,F9002011.02:88888~\"0\":.01,F9002011.01:99999~\"0\":.01,"
                             "F9002012.2:9002011.01;.01~\"0\":.02";
  // Picks the given '^' piece of each item whose path begins with chain, in item order. Items come
  // in shown form, so a provider's first piece is the user's name.
  auto values = [](const Record &rec, const std::string &chain, int piece) {
    std::vector<std::string> out;
    for (const auto &i : rec.items)
      if (i.rfind(chain, 0) == 0)
        out.push_back(Piece(i.substr(i.find(P) + 1), '^', piece));
    return out;
  };
  using V = std::vector<std::string>;
  struct Case {
    const char *visit;
    V providers, povs, narratives;
  };
  // In entry order; the index entry of the deleted provider reaches nothing.
  const Case cases[] = {
      {"11", {"PROVIDER,GONE", "PROVIDER,ONE"}, {"300.0", "296.2"}, {"ANXIETY STATE", "MAJOR DEPRESSION"}},
      {"12", {"CLERK,TWO"}, {}, {}},
      {"13", {}, {}, {}},
  };
  // Visit 11 has provider entries 1 and 2, pointing to users 3 and 1, and POV entries 5 and 6,
  // pointing to codes 2 and 1, which sets the order of codes and narratives. The stray AD entry 9
  // has no node and adds nothing.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.visit);
    ListReply r = list(genlist("9002011", c.visit, "", "", "", "", fields));
    ASSERT_FALSE(r.error) << r.errorText;
    ASSERT_EQ(r.records.size(), 1u);
    EXPECT_EQ(values(r.records[0], "88888~\"0\"->F9002011.02:", 1), c.providers);
    EXPECT_EQ(values(r.records[0], "99999~\"0\"->F9002011.01:", 1), c.povs);
    EXPECT_EQ(values(r.records[0], "9002011.01;.01~\"0\"->F9002012.2:", 2), c.narratives);
  }

  // A link names its file: through another file it reaches nothing; a
  // field of the linked entries needs a link that reached them.
  ListReply r = list(genlist("9002011", "11", "", "", "", "", ".01,F9002011.02:99999~\"0\":.01"));
  ASSERT_FALSE(r.error) << r.errorText;
  for (const auto &i : r.records[0].items)
    EXPECT_EQ(i.find("->"), std::string::npos) << i;
  // Without the 99999 spec in the same request, no POV entries were reached, so the narrative spec
  // has nothing to read.
  r = list(genlist("9002011", "11", "", "", "", "", ".01,F9002012.2:9002011.01;.01~\"0\":.02"));
  ASSERT_FALSE(r.error) << r.errorText;
  for (const auto &i : r.records[0].items)
    EXPECT_EQ(i.find("->"), std::string::npos) << i;
  // A file or field that is not there is refused.
  EXPECT_TRUE(parseList(call(genlist("9002011", "11", "", "", "", "", ".01,F9002012.2:9002011.09;.01~\"0\":.02"))).error);
  EXPECT_TRUE(parseList(call(genlist("9002011", "11", "", "", "", "", ".01,F9002012.2:9002011.01;.77~\"0\":.02"))).error);
}

TEST_F(RecordSetRequests, ScreenedCrossReferences) {
  // The callback gets the walk's start value and file. It keeps every entry whose internal .02
  // equals the start, in entry order; with no start it sets error and returns false. A request
  // names the registered pair as "SC:TESTSEX|ZORTEST".
  RegisterScreenedXRef("TESTSEX", "ZORTEST", [](const ScreenedWalk &w, std::vector<std::string> &iens,
                                                 std::string &error) {
    if (w.start.empty()) {
      error = "A sex is needed.";
      return false;
    }
    Records r(w.ctx.globals, w.ctx.dictionary);
    ListRef l = r.topList(w.file);
    for (const auto &ien : r.entries(l))
      if (r.internalValue(r.entry(l, ien), *w.file.field(".02")) == w.start)
        iens.push_back(ien);
    return true;
  });
  addPatients(5); // 101..105, odd ones F
  const std::string req = genlist("2", "", "SC:TESTSEX|ZORTEST", "2", "F", "", ".01");
  // With start F the callback finds 45, 101, 103 and 105, and max 2 splits them into two pages, as
  // an index walk would.
  ListReply p1 = list(req), p2 = list(req);
  EXPECT_EQ(p1.iens(), (std::vector<std::string>{"45", "101"}));
  EXPECT_EQ(p1.more, 1);
  EXPECT_EQ(p2.iens(), (std::vector<std::string>{"103", "105"}));
  EXPECT_EQ(p2.more, 0);
  // The callback's error text becomes the reply's error.
  ListReply refused = list(genlist("2", "", "SC:TESTSEX|ZORTEST", "2", "", "", ".01", "", "", "Z"));
  EXPECT_EQ(refused.errorText, "A sex is needed.");
  ListReply unknown = list(genlist("2", "", "SC:NOPE|ZORSC9", "2", "", "", ".01"));
  EXPECT_TRUE(unknown.error);
  EXPECT_EQ(unknown.errorText, "The screened cross-reference SC:NOPE|ZORSC9 is not known.");
}

// ---------------------------------------------------------------------------
// Filing

TEST_F(RecordSetRequests, AddWithMultiplesAndTextThenReadBack) {
  // "+n" names a new entry: +1 is the patient, +2 and +3 are aliases under it, and +4 is a phone
  // under alias +2. "10W" items file text lines, and an RS inside a value starts a further line.
  std::string reply = call(filer("VA PATIENT",
                                 {item(".01", "NEW,PATIENT"), item(".02", "M"), item(".03", "2900101.1200"),
                                  item(".104", "1"), item("1!.01", "+1,+2", "ALIAS,A"), item("1!.02", "+1,+2", "900222222"),
                                  item("1!.01", "+1,+3", "ALIAS,B"), item("1!1!.01", "+1,+2,+4", "555-0199"),
                                  item("10W", "+1", "Line one"), item("10W", "+1", "Line two" + RS + "Line three")},
                                 "C"));
  // The reply gives, per item in order, the entry numbers filed. The patient got 47, the next
  // after 46; the aliases got 1 and 2, and the phone got 1.
  EXPECT_EQ(reply, "1" + RS + "47" + REC + "47" + REC + "47" + REC + "47" + REC + "47,1" + REC + "47,1" + REC + "47,2" +
                       REC + "47,1,1" + REC + "47" + REC + "47" + RS);
  ListReply r = list(genlist("VA PATIENT", "47", "", "", "", "", ".01,.02,.03,.104,1!.01,1!.02,1!1!.01,10"));
  ASSERT_EQ(r.records.size(), 1u);
  const Record &rec = r.records[0];
  // The date 2900101.1200 is stored as 2900101.12.
  EXPECT_TRUE(rec.has("0" + P + "NEW,PATIENT^M^2900101.12"));
  EXPECT_TRUE(rec.has(".1" + P + "^^^PROVIDER,ONE"));
  EXPECT_TRUE(rec.has("1,1,0" + P + "ALIAS,A^900222222"));
  EXPECT_TRUE(rec.has("1,2,0" + P + "ALIAS,B"));
  EXPECT_TRUE(rec.has("1,1,1,1,0" + P + "555-0199"));
  std::vector<std::string> lines;
  for (const auto &i : rec.items)
    if (i.rfind("10" + P, 0) == 0)
      lines.push_back(i.substr(3));
  EXPECT_EQ(lines, (std::vector<std::string>{"Line one", "Line two", "Line three"}));
  // Indexes and header nodes kept up.
  EXPECT_EQ(g->data("DPT", {"B", "NEW,PATIENT", "47"}), 1);
  EXPECT_EQ(g->data("DPT", {"47", "1", "B", "ALIAS,A", "1"}), 1);
  // Header nodes carry the last entry number and the count: two aliases, three text lines.
  EXPECT_EQ(g->get("DPT", {"47", "1", "0"}), "^2.01^2^2");
  EXPECT_EQ(g->get("DPT", {"47", "10", "0"}), "^^3^3");

  // CreateNew: the caller gives the entry number; it must be free.
  EXPECT_EQ(call(filer("2", {item(".01", "500", "FIXED,NUMBER")}, "C")), "1" + RS + "500" + RS);
  EXPECT_EQ(call(filer("2", {item(".01", "500", "FIXED,AGAIN")}, "C")),
            "-1" + RS + "Entry 500 already exists in VA PATIENT." + RS);
}

TEST_F(RecordSetRequests, EditKeepsIndexesAndWritesTextBack) {
  // Editing .01 and .09 moves their B and SSN index entries; "10W" replaces all the old lines.
  EXPECT_EQ(call(filer("2", {item(".01", "45", "DOE,JANET"), item(".09", "45", "900999999"), item("10W", "45", "Only line")},
                       "M")),
            "1" + RS + "45" + REC + "45" + REC + "45" + RS);
  EXPECT_EQ(g->data("DPT", {"B", "DOE,JANE", "45"}), 0);
  EXPECT_EQ(g->data("DPT", {"B", "DOE,JANET", "45"}), 1);
  EXPECT_EQ(g->data("DPT", {"SSN", "900999999", "45"}), 1);
  EXPECT_EQ(g->data("DPT", {"SSN", "900123456", "45"}), 0);
  EXPECT_EQ(g->get("DPT", {"45", "10", "1", "0"}), "Only line");
  EXPECT_EQ(g->data("DPT", {"45", "10", "2"}), 0) << "the text filed replaces the old one";
  ListReply r = list(genlist("2", "", "B", "25", "DOE", "DOE~", ".01,10"));
  ASSERT_EQ(r.iens(), (std::vector<std::string>{"45"}));
  EXPECT_TRUE(r.records[0].has("10" + P + "Only line"));
  // Existing multiple entries are edited in place; a character range is padded.
  EXPECT_EQ(call(filer("2", {item("1!.02", "45,2", "900333333"), item(".2", "45", "XYZ")}, "M")),
            "1" + RS + "45,2" + REC + "45" + RS);
  // The second alias keeps its name, and its SSN goes into piece 2.
  EXPECT_EQ(g->get("DPT", {"45", "1", "2", "0"}), "JONES,JANE^900333333");
  EXPECT_EQ(g->get("DPT", {"45", "CH"}), "XYZ");
}

TEST_F(RecordSetRequests, FindOrAddByFirstField) {
  // The recent-items write: ?+1 finds the FORM entry ALL, ?+2 adds the LIST entry LAB.
  std::string reply = call(filer("90067",
                                 {item("1!.01", "1,?+1", "ALL"), item("1!1!.01", "1,?+1,?+2", "LAB"),
                                  item("1!1!1!.01W", "1,?+1,?+2", "GLUCOSE" + RS + "CBC")},
                                 "M"));
  EXPECT_EQ(reply, "1" + RS + "1,1" + REC + "1,1,2" + REC + "1,1,2" + RS);
  EXPECT_EQ(g->get("WEXMRU", {"1", "1", "1", "1", "2", "0"}), "LAB");
  EXPECT_EQ(g->get("WEXMRU", {"1", "1", "1", "1", "2", "1", "2", "0"}), "CBC");
  // Sent again, both are found: nothing is added.
  call(filer("90067", {item("1!.01", "1,?+1", "ALL"), item("1!1!.01", "1,?+1,?+2", "LAB"),
                       item("1!1!1!.01W", "1,?+1,?+2", "GLUCOSE")},
             "M"));
  // The repeat finds both entries, so LIST keeps two entries, and LAB's text is replaced by the
  // single line GLUCOSE.
  EXPECT_EQ(g->get("WEXMRU", {"1", "1", "1", "1", "0"}), "^90067.11^2^2");
  EXPECT_EQ(g->data("WEXMRU", {"1", "1", "1", "1", "2", "1", "2"}), 0);
  // A new owner: CreateNew with +n entries under it.
  reply = call(filer("90067",
                     {item(".01", "2", "2"), item("1!.01", "2,+2", "ALLUSER"), item("1!1!.01", "2,+2,+3", "CPT"),
                      item("1!1!1!.01W", "2,+2,+3", "99212")},
                     "C"));
  EXPECT_EQ(reply, "1" + RS + "2" + REC + "2,1" + REC + "2,1,1" + REC + "2,1,1" + RS);
  EXPECT_EQ(g->get("WEXMRU", {"2", "1", "1", "1", "1", "1", "1", "0"}), "99212");
}

TEST_F(RecordSetRequests, AtSignRemovesValuesAndEntries) {
  // "@" removes the SSN with its index entry, alias 1 with its phone multiple, and all the text;
  // the empty value clears .03 as well.
  EXPECT_EQ(call(filer("2", {item(".09", "45", "@"), item("1!.01", "45,1", "@"), item("10W", "45", "@"),
                             item(".03", "45", "")},
                       "M")),
            "1" + RS + "45" + REC + "45,1" + REC + "45" + REC + "45" + RS);
  // Pieces 3 and 9 are emptied, and trailing empty pieces are not kept.
  EXPECT_EQ(g->get("DPT", {"45", "0"}), "DOE,JANE^F") << "an empty value clears the field too";
  EXPECT_EQ(g->data("DPT", {"SSN", "900123456", "45"}), 0);
  EXPECT_EQ(g->data("DPT", {"45", "1", "1"}), 0) << "the entry and its own multiple are gone";
  EXPECT_EQ(g->data("DPT", {"45", "1", "B", "SMITH,JANE"}), 0);
  // The alias header keeps 2 as the last number while its count drops to 1.
  EXPECT_EQ(g->get("DPT", {"45", "1", "0"}), "^2.01^2^1");
  EXPECT_EQ(g->data("DPT", {"45", "10"}), 0);
  // "@" for .01 of a record removes the record.
  EXPECT_EQ(call(filer("2", {item(".01", "46", "@")}, "M")), "1" + RS + "46" + RS);
  EXPECT_EQ(g->data("DPT", {"46"}), 0);
  EXPECT_EQ(g->data("DPT", {"B", "ROE,RICHARD"}), 0);
}

TEST_F(RecordSetRequests, DeletingRecordsAndEntries) {
  // A multiple's entry by its field ("1!.01"), one by "!.01", then the record.
  EXPECT_EQ(call(filer("2", {"1!.01" + P + "45,2"}, "D")), "1" + RS + "45,2" + RS);
  EXPECT_EQ(g->data("DPT", {"45", "1", "2"}), 0);
  EXPECT_EQ(g->data("DPT", {"45", "1", "B", "JONES,JANE"}), 0);
  EXPECT_EQ(call(filer("2", {"!.01" + P + "45,1"}, "D")), "1" + RS + "45,1" + RS);
  EXPECT_EQ(g->data("DPT", {"45", "1", "1"}), 0);
  EXPECT_EQ(call(filer("VA PATIENT", {P + "45"}, "D")), "1" + RS + "45" + RS);
  EXPECT_EQ(g->data("DPT", {"45"}), 0);
  EXPECT_EQ(g->data("DPT", {"B", "DOE,JANE"}), 0);
  EXPECT_EQ(g->data("DPT", {"SSN", "900123456"}), 0);
  // Deleting 45 a second time is an error.
  EXPECT_EQ(call(filer("VA PATIENT", {P + "45"}, "D")), "-1" + RS + "Entry 45 does not exist in VA PATIENT." + RS);
}

TEST_F(RecordSetRequests, FailedFilingChangesNothing) {
  // The whole store is dumped before the cases and compared after each one, so any partial write
  // shows. Several cases begin with a valid item before the failing one, and that item must not be
  // kept either.
  const std::string before = DumpGlobalsText(*g);
  struct Case {
    std::string request, message;
  } cases[] = {
      {filer("2", {item(".01", "45", "DOE,J"), item(".02", "45", "X")}, "M"),
       "The value X for SEX is not one of its codes (M:MALE;F:FEMALE;)."},
      {filer("2", {item(".01", "45", "DOE,J"), item("99", "45", "X")}, "M"), "Field 99 does not exist in file VA PATIENT."},
      {filer("2", {item(".01", "999", "NOBODY")}, "M"), "Entry 999 does not exist in VA PATIENT."},
      {filer("2", {item("1!.02", "45,9", "1")}, "M"), "Entry 45,9 does not exist in ALIAS."},
      {filer("2", {item("", "45", "X")}, "M"), "A filing item has an empty field number."},
      {filer("2", {item(".02", "F"), item(".09", "900000000")}, "C"), "The required field NAME of VA PATIENT is missing."},
      {filer("2", {item(".01", "NEW,ONE"), item(".03", "2901301")}, "C"), "The value 2901301 for DATE OF BIRTH is not a date."},
      {filer("2", {item(".01", "NEW,ONE"), item(".3", "12.25")}, "C"), "The value 12.25 for WEIGHT is not a number from 0 to 999."},
      {filer("2", {item(".01", "NEW,ONE"), item(".104", "77")}, "C"), "The value 77 for PROVIDER is not an entry of NEW PERSON."},
      {filer("2", {item(".01", "X")}, "C"), "The value for NAME is shorter than 3 characters."},
      {filer("2", {item(".01", "45", "A^B")}, "M"), "The value for NAME may not hold \"^\"."},
      {filer("2", {item(".09", "45", ""), item(".01", "45", "")}, "M"), "The NAME of VA PATIENT cannot be emptied."},
      {filer("2", {item(".01", ""), item(".02", "F")}, "C"), "The required field NAME of VA PATIENT is missing."},
      {filer("2", {item(".01", "45", "A\x1e" "B")}, "M"), "The value for NAME holds a control character."},
      {filer("2", {item(".01", "NEW,ONE")}, "M"), "No entry number given for field .01."},
      {filer("2", {item("1!.01", "45", "X")}, "M"), "The entry numbers 45 do not fit field 1!.01."},
      {filer("2", {item(".02W", "45", "X")}, "M"), "Field .02 of VA PATIENT is not word processing."},
      {filer("2", {item(".01", "45", "OK,NAME")}, "X"), "Unknown filing mode X."},
      {"WEX FILER^2^^C^", "Nothing to file."},
      {filer("NO FILE", {item(".01", "X")}, "C"), "File NO FILE does not exist."},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(call(c.request), "-1" + RS + c.message + RS) << c.request;
    EXPECT_EQ(DumpGlobalsText(*g), before) << c.request;
  }
  // The same add is refused while signed off, and the store stays unchanged.
  EXPECT_EQ(call(filer("2", {item(".01", "NEW,ONE")}, "C"), false),
            "-1" + RS + "File VA PATIENT may be read and written only by a signed-on user." + RS);
  EXPECT_EQ(DumpGlobalsText(*g), before);
}

TEST_F(RecordSetRequests, FilingRequestIsReadFromBothEnds) {
  // A "^" inside a value cannot move the mode: the last non-empty piece is the mode.
  const std::string before = DumpGlobalsText(*g);
  // The value "X^D" holds '^'. The mode is taken from the last non-empty piece, M, so the request
  // is refused as a bad value rather than filed in mode D.
  EXPECT_EQ(call("WEX FILER^2^.01" + P + "45" + V + "X^D^M^"),
            "-1" + RS + "The value for NAME may not hold \"^\"." + RS);
  EXPECT_EQ(DumpGlobalsText(*g), before);
  EXPECT_EQ(call("WEX FILER^2^.01" + P + "45" + V + "DOE,JO^M"), "1" + RS + "45" + RS) << "without the trailing ^";
  EXPECT_EQ(call("WEX NOPE^1"), "-1" + RS + "Unknown record-set request WEX NOPE." + RS);
}

TEST_F(RecordSetRequests, ComputedFieldsTravelAsFieldItems) {
  // Computed field .4 of file 2 returns the .01 of each alias of the entry, and each value travels
  // as a separate "SF:.4" item.
  RegisterComputedField("2", ".4", [](const RecordSetContext &ctx, const FileDef &file, const std::string &ien) {
    Records r(ctx.globals, ctx.dictionary);
    ListRef aliases = r.subList(r.entry(r.topList(file), ien), *file.field("1"));
    std::vector<std::string> out;
    for (const auto &e : r.entries(aliases))
      out.push_back(r.internalValue(r.entry(aliases, e), *aliases.file->field(".01")));
    return out;
  });
  EXPECT_EQ(SplitPieces(call("WEX GETDE^2^.01,.4"), '\x1e')[2], "SF:.4^ALIAS NAMES^^^^^C^");
  ListReply r = list(genlist("2", "45", "", "", "", "", ".01,.4"));
  ASSERT_EQ(r.records.size(), 1u);
  EXPECT_TRUE(r.records[0].has("SF:.4" + P + "SMITH,JANE"));
  EXPECT_TRUE(r.records[0].has("SF:.4" + P + "JONES,JANE"));
  // A screen on the computed field keeps only patient 45, since 46 has no aliases.
  EXPECT_EQ(list(genlist("2", "", "B", "9", "", "", ".01,.4", "", "WEXV(WEXFILE,.4)=\"SMITH,JANE\"", "CF")).iens(),
            (std::vector<std::string>{"45"}));
  // Filing a computed field is refused.
  EXPECT_EQ(call(filer("2", {item(".4", "45", "X")}, "M")),
            "-1" + RS + "Field .4 of VA PATIENT is computed and cannot be filed." + RS);
}

TEST_F(RecordSetRequests, GarbageNeverHarmsTheStore) {
  // Requests cut and shuffled from real ones: every one gets an answer that
  // ends with a separator, and none leaves a half-filed record behind.
  const std::vector<std::string> seeds = {
      genlist("2", "", "B", "5", "DOE", "DOE~", ".01,1!.01,10,F6:8980.16~\"0\":.01", "B", "WEXV(WEXFILE,.02)=\"F\"", "G"),
      filer("2", {item(".01", "45", "DOE,JO"), item("1!.01", "45,+1", "NEW"), item("10W", "45", "a" + RS + "b")}, "M"),
      filer("2", {item(".01", "X,Y"), item("1!1!.01", "+1,?+2,+3", "1")}, "C"),
      "WEX GETDE^2^.01,F90067:.01~\"1\"~\"B\"~\"ALL\"~?:666", filer("2", {P + "46"}, "D")};
  // The alphabet mixes separators with FieldSpec and filing syntax. The fixed seed 42 makes each
  // run send the same 3000 requests.
  const std::string alphabet = "^,~\"!:?+@0123456789.ABCF" + RS + REC + V + P + "\x0f\xff";
  std::mt19937 rng(42);
  for (int i = 0; i < 3000; ++i) {
    std::string r = seeds[rng() % seeds.size()];
    int edits = 1 + int(rng() % 4);
    for (int k = 0; k < edits && !r.empty(); ++k) {
      size_t at = rng() % r.size();
      switch (rng() % 3) {
      case 0: r.erase(at, 1 + rng() % 5); break;
      case 1: r.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
      default: r[at] = alphabet[rng() % alphabet.size()]; break;
      }
    }
    // call() checks that each reply ends with RS and holds no '\x04'; the answer itself is not
    // checked.
    call(r);
  }
  // Whatever was filed is whole: every indexed name points at a record that has it.
  for (std::string n = g->order("DPT", {"B", ""}); !n.empty(); n = g->order("DPT", {"B", n}))
    for (std::string ien = g->order("DPT", {"B", n, ""}); !ien.empty(); ien = g->order("DPT", {"B", n, ien}))
      EXPECT_EQ(g->get("DPT", {ien, "0"}).substr(0, n.size()), n) << ien;
}

TEST_F(RecordSetRequests, SessionsFileAtTheSameTime) {
  // Four threads share the store, each with its own session and context. Each files 100 new
  // patients and walks the B index between adds.
  std::vector<std::vector<std::string>> iens(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      RecordSetSession own;
      RecordSetContext ctx(*g, dd);
      ctx.signedOn = true;
      ctx.session = &own;
      for (int i = 0; i < 100; ++i) {
        std::string name = "THREAD" + std::to_string(t) + ",N" + std::to_string(i);
        std::string reply = RecordSetRequest(ctx, filer("2", {item(".01", name), item(".02", "M")}, "C"));
        // A reply of "1", RS, the entry number and RS gives the number after dropping two
        // characters at the front and one at the end.
        iens[size_t(t)].push_back(reply.substr(2, reply.size() - 3));
        RecordSetRequest(ctx, genlist("2", "", "B", "5", "THREAD", "THREAD~", ".01", "", "", "T"));
      }
    });
  for (auto &th : threads)
    th.join();
  std::set<std::string> all;
  for (const auto &v : iens)
    all.insert(v.begin(), v.end());
  // 400 distinct numbers means no two adds got the same entry.
  EXPECT_EQ(all.size(), 400u) << "every add got an entry of its own";
  EXPECT_EQ(list(genlist("2", "", "B", "1000", "THREAD", "THREAD~", ".01")).count, 400);
}

} // namespace recordset_requests_test_cases
