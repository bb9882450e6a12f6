// The medication files of the stand-in, as raw record-set requests: the walk
// of a patient's visit medications, and conditions that choose a multiple's
// entries by a field of the entry they point to.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "varnix/procedures/builtin.h"
#include "varnix/recordset/recordset.h"
#include "varnix/server/reply.h"
#include "varnix/store/dictionary.h"
#include "varnix/store/globals.h"
#include "varnix/tests/recordset_reply.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace medications_test_cases {

using namespace varnix;

// A missing file reads as an empty string. The load assertion that follows then fails and prints
// its error text.
std::string readText(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A parsed list reply, with iens and items kept parallel: items[k] holds the returned values of
// the entry iens[k].
struct List {
  bool error = false;
  std::string errorText;
  std::vector<std::string> iens;
  std::vector<std::vector<std::string>> items;
};

List parse(const std::string &reply) {
  const rawrs::ListReply r = rawrs::parseList(reply);
  List l;
  l.error = r.error;
  l.errorText = r.errorText;
  for (const auto &rec : r.records) {
    l.iens.push_back(rec.ien);
    l.items.push_back(rec.items);
  }
  return l;
}

class Medications : public ::testing::Test {
protected:
  // SetUp order matters. The five dictionary files load first, then the test globals, then the
  // screened cross-reference. walk's "SC:POLVANMED|ZORSC1" reaches VisitMedicationWalk only
  // through that registration.
  void SetUp() override {
    g = Globals::OpenMemory();
    std::string err;
    for (const char *f : {"site.dd", "patients.dd", "choosers.dd", "chart.dd", "meds.dd"})
      ASSERT_TRUE(dd.loadText(readText(std::string(VARNIX_FIXTURE_DIR) + "/demo/" + f), &err)) << f << err;
    ASSERT_TRUE(LoadGlobalsText(*g, readText(std::string(VARNIX_FIXTURE_DIR) + "/tests/meds/meds.glo"), &err))
        << err;
    RegisterScreenedXRef("POLVANMED", "ZORSC1", VisitMedicationWalk);
  }
  List list(const std::string &file, const std::string &xref, const std::string &start, const std::string &finish,
            const std::string &fields, const std::string &condition = "") {
    // Every request runs as signed-on user 2 at division 1.
    RecordSetContext ctx(*g, dd);
    ctx.signedOn = true;
    ctx.duz = "2";
    ctx.duz2 = "1";
    // The clinician holds the chart's medication key.
    ctx.hasKey = [](const std::string &key) { return key == "ZORTRX"; };
    // The request pieces are file, list flag 1, xref, start, finish, fields, object id and
    // condition. ++id gives each request its own id: OBJ1, OBJ2 and so on.
    const std::string request = "WEX GENLIST^" + file + "^^1^" + xref + "^^" + start + "^" + finish + "^" + fields +
                                "^^^OBJ" + std::to_string(++id) + "^" + condition;
    return parse(RecordSetRequest(ctx, request));
  }
  List walk(const std::string &patient, const std::string &finish) {
    // For the walk, start is the patient and finish is a backquote list. Going by the cases, it
    // holds start date, end date, visit count, a zero and the view option.
    return list("V MEDICATION", "SC:POLVANMED|ZORSC1", patient, finish, ".01");
  }
  std::unique_ptr<Globals> g;
  Dictionary dd;
  int id = 0;
};

TEST_F(Medications, VisitMedicationsNewestDayFirstInEntryOrderWithinADay) {
  using V = std::vector<std::string>;
  const V year = {"1", "2", "3", "4", "5", "6"};
  // Six entries of patient 1 fall within 2005. The cases below show that external and internal
  // dates, and any count in a range view, give the same list.
  EXPECT_EQ(walk("1", "01/01/05`12/31/05`10`0`2").iens, year);
  EXPECT_EQ(walk("1", "3050101`3051231`9999`0`2").iens, year) << "internal dates read the same";
  EXPECT_EQ(walk("1", "1/1/2005`12/31/2005`0`0`2").iens, year);
  // A date-range view lists every visit in the range whatever the number;
  // option 1 takes the newest visits.
  EXPECT_EQ(walk("1", "01/01/05`12/31/05`2`0`2").iens, year) << "the range, not two visits";
  EXPECT_EQ(walk("1", "01/01/05`12/31/05`2`0`").iens, year) << "no option: the range";
  // With option 1 the count limits visits, not entries. Two visits yield three medication entries,
  // 1, 2 and 4.
  EXPECT_EQ(walk("1", "01/01/05`12/31/05`2`0`1").iens, (V{"1", "2", "4"}))
      << "the two newest visits";
  EXPECT_EQ(walk("1", "01/01/05`12/31/05`0`0`1").iens, year) << "0 takes ten visits";
  EXPECT_EQ(walk("1", "01/01/05`12/31/05`99999999999`0`1").iens, year) << "a number past 9999";
  EXPECT_EQ(walk("1", "03/15/05`03/15/05`9999`0`2").iens, (V{"3", "4", "5"})) << "one whole day";
  // With both dates empty, entries 7 and 8 outside 2005 are listed too, and 8 sorts first as the
  // newest.
  EXPECT_EQ(walk("1", "``9999`0`2").iens, (V{"8", "1", "2", "3", "4", "5", "6", "7"})) << "open both ways";
  // A start later than the end gives an empty list, not an error.
  EXPECT_TRUE(walk("1", "12/31/05`01/01/05`9999`0`2").iens.empty()) << "start after end";
  EXPECT_TRUE(walk("2", "01/01/05`12/31/05`10`0`2").iens.empty());

  const struct {
    const char *patient, *finish, *error;
  } refused[] = {
      {"99", "01/01/05`12/31/05`10`0`2", "Patient 99 does not exist."},
      {"1", "02/30/05`12/31/05`10`0`2", "Not a date: 02/30/05."},
      {"1", "01/01/05`3051332`10`0`2", "Not a date: 3051332."},
      {"1", "01/01/05`12/31/05`ten`0`2", "Not a number of visits: ten."},
      {"1", "01/01/05`12/31/05`10`0`3", "Unknown medication view option 3."},
  };
  // Each refusal must set the error flag and give exactly the expected text.
  for (const auto &r : refused) {
    List l = walk(r.patient, r.finish);
    EXPECT_TRUE(l.error) << r.finish;
    EXPECT_EQ(l.errorText, r.error);
  }
}

TEST_F(Medications, ConditionChoosesPrescriptionsByTheirIssueDate) {
  // The items come back prefixed with the field path they answer, such as "52!.01~\"0\"->F52:", as
  // the has() checks below rely on.
  const std::string fields = ".01,52!.01,F52:52!.01~\"0\":1,F52:52!.01~\"1\":52!.01";
  // Entries of multiple 52 are kept when piece 1 of the prescription they point to lies strictly
  // between 3050100 and 3051232. Since 3050101 reads as 01/01/05, that is any day of 2005.
  const std::string in2005 = "52!.01 .GT. \"0\" AND 52;1 .GT. \"3050100\" AND 52;1 .LT. \"3051232\"";
  List l = list("PHARMACY PATIENT", "B", "1", "1", fields, in2005);
  ASSERT_FALSE(l.error) << l.errorText;
  ASSERT_EQ(l.iens, std::vector<std::string>{"1"});
  // has() reports whether any item of the single listed record starts with the prefix.
  auto has = [&](const std::string &prefix) {
    for (const auto &i : l.items[0])
      if (i.rfind(prefix, 0) == 0)
        return true;
    return false;
  };
  for (const char *rx : {"1", "2", "3"}) {
    // "\x19" ends the entry path in an item, so "P,1,0" cannot match "P,10,0".
    EXPECT_TRUE(has(std::string("P,") + rx + ",0\x19")) << rx;
    EXPECT_TRUE(has(std::string("52!.01~\"0\"->F52:") + rx + ",0\x19")) << rx;
  }
  for (const char *rx : {"4", "5", "6"}) {
    EXPECT_FALSE(has(std::string("P,") + rx + ",0\x19")) << rx;
    // Prescriptions outside the range must vanish from both the multiple and the pointed-to
    // fields.
    EXPECT_FALSE(has(std::string("52!.01~\"0\"->F52:") + rx + ",0\x19")) << "nothing through a left-out entry";
  }
  // The refills of the prescriptions kept, each under its prescription.
  EXPECT_TRUE(has("52!.01~\"1\"->F52:2,1,3,0\x19" "3050401"));
  EXPECT_TRUE(has("52!.01~\"1\"->F52:3,1,1,0\x19" "3050601"));

  const struct {
    const char *condition, *why;
  } refused[] = {
      {"52!.01 .GT. \"0\" AND 53;1 .GT. \"1\"", "the entries do not point into file 53"},
      {"52!.01 .GT. \"0\" AND 52;99 .GT. \"1\"", "no field 99 in the prescription"},
      {"52!.01 .GE. \"0\"", "no such operator"},
      {"52!.01 .GT. \"0\" AND 3!.01 .GT. \"0\"", "two multiples"},
  };
  // Each bad condition must fail the whole request rather than be ignored.
  for (const auto &r : refused)
    EXPECT_TRUE(list("PHARMACY PATIENT", "B", "1", "1", fields, r.condition).error) << r.why;
}

} // namespace medications_test_cases
