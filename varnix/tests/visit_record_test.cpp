// The visit record of the behavioral-health visit form as the stand-in
// serves it: the field map's definitions, the stored values, the computed
// aliases (activity name, Axis IV narratives, the patient's data and chart
// number at the user's division, the declaring "PROVIDER"), the education
// and health-factor entries as pseudo multiples, the sub-files read by "AD"
// page after page, the staging record and the intake document.
#include <gtest/gtest.h>

#include "varnix/recordset/recordset.h"
#include "varnix/server/fixture.h"
#include "varnix/store/dictionary.h"
#include "varnix/store/globals.h"
#include "varnix/tests/recordset_reply.h"
#include "varnix/tests/signon_fixture.h"

namespace visit_record_test_cases {

using namespace varnix;
using namespace varnix::rawrs;

using Strings = std::vector<std::string>;

const std::string kVisitFixture = std::string(VARNIX_FIXTURE_DIR) + "/tests/visit";

// The demo's dictionaries the visit fixture is written for.
std::string VisitDictionaries() {
  std::string text;
  for (const char *f : {"site.dd", "patients.dd", "security.dd", "choosers.dd", "chart.dd", "lists.dd", "referrals.dd",
                        "behavioral.dd"}) {
    std::string one;
    EXPECT_TRUE(ReadWholeFile(std::string(VARNIX_FIXTURE_DIR) + "/demo/" + f, &one)) << f;
    text += one + "\n";
  }
  return text;
}

// The visit form's field map, as it declares it on "KELVO RECORD".
const char *kVisitMap =
    ".01,.02,.04,.05,.07,.11,.25,5301!.01,6101!.01,.14,.17,.18,2101,3101!.01,8101!.01,4101!.01,.06,.09,.12,.15,"
    ".27,.31,1101,.32,1103,1102,1105,7701,7702,7703,7704,7706,7707,7709!.01,7711!.01,7712!.01,7713,7715!.01,"
    "7717!.01,7719,7721,7722,7724!.01,7901,7902,7903,7904,7905,7801!.01,7802,7803!.01,7804!.01,7805!.01,7806,"
    "7808!.01,7809!.01,.33,.08,.03,.19,.21,.22,.28,5100!.01,5100!.02";

// The extended FieldSpecs of the form: patient aliases, computed names,
// the declaring provider field and the wellness pseudo multiples.
const char *kSex = "F2:.08~\"0\":.02", *kDob = "F2:.08~\"0\":.03", *kAge = "F2:.08~\"0\":.033",
           *kSsn = "F2:.08~\"0\":.09", *kWard = "F2:.08~\"0\":.1",
           *kChartNo = "F9000001:.08~\"41\"~DUZ(2)~\"0\":4101!.02", *kActivity = "F9002012:.06~\"0\":.02",
           *kAxis4Narr = "F9002012.9:6101!.01~\"0\":.02", *kProvider = "F9002011.02:XXXX~\"0\":.01",
           *kEd = "F9002011.05:\"AD\"~.001:990555!.01", *kHf = "F9002011.08:\"AD\"~.001:990666!.01";
std::string EdField(const std::string &path) { return "F9002011.05:9002011.05;990555!.01~" + path; }
std::string HfField(const std::string &path) { return "F9002011.08:9002011.08;990666!.01~" + path; }

// The lines of a text kept as a multiple of lines (node `node`), in order.
Strings Lines(const Record &r, const std::string &node) {
  Strings out;
  for (int k = 1; k < 100; ++k) {
    Strings v = r.values(node + "," + std::to_string(k) + ",0");
    if (v.empty()) break;
    out.insert(out.end(), v.begin(), v.end());
  }
  return out;
}

class VisitRecord : public ::testing::Test {
protected:
  void SetUp() override {
    g = Globals::OpenMemory();
    FixtureSources src;
    src.fixture = kVisitFixture;
    src.dictionaryText = VisitDictionaries();
    src.siteText = "division 1 \"NORTHSIDE CLINIC\"\ndivision 2 \"SOUTHSIDE CLINIC\"\n";
    std::string err;
    ASSERT_TRUE(LoadFixture(*g, dd, src, &err)) << err;
  }

  std::string call(const std::string &request, const std::string &division = "1") {
    RecordSetContext ctx(*g, dd);
    ctx.signedOn = true;
    ctx.hasKey = [](const std::string &) { return true; }; // a holder of every key
    ctx.duz = "31";
    ctx.duz2 = division;
    ctx.session = &session;
    return RecordSetRequest(ctx, request);
  }
  ListReply list(const std::string &request, const std::string &division = "1") {
    return parseList(call(request, division));
  }
  // One record read by its entry number with the fields given.
  Record visit(const std::string &file, const std::string &ien, const std::string &fields,
               const std::string &division = "1") {
    ListReply r = list(genlist(file, ien, "", "1", "", "", fields, "", "", "OBJ" + std::to_string(++objects)), division);
    EXPECT_FALSE(r.error) << r.errorText;
    EXPECT_EQ(r.records.size(), 1u) << file << " " << ien;
    return r.records.empty() ? Record() : r.records[0];
  }
  Strings definitions(const std::string &file, const std::string &fields) {
    Strings defs = SplitPieces(call("WEX GETDE^" + file + "^" + fields + "^1"), '\x1e');
    if (!defs.empty() && defs.back().empty()) defs.pop_back();
    return defs;
  }

  std::unique_ptr<Globals> g;
  Dictionary dd;
  RecordSetSession session;
  int objects = 0;
};

// Every field of the map is defined, with the set of codes in piece 8 for
// the coded ones; texts of several lines are multiples of one line each.
TEST_F(VisitRecord, FieldMapDefinitionsCarryCodesAndKinds) {
  const std::string fields = std::string(kVisitMap) + "," + kSex + "," + kDob + "," + kAge + "," + kSsn + "," + kWard +
                             "," + kChartNo + "," + kActivity + "," + kAxis4Narr + "," + kProvider + "," + kEd + "," +
                             kHf;
  Strings defs = definitions("KELVO RECORD", fields);
  ASSERT_FALSE(defs.empty());
  ASSERT_NE(defs[0], "-1") << (defs.size() > 1 ? defs[1] : "");
  const Strings asked = SplitPieces(fields, ',');
  ASSERT_EQ(defs[0], std::to_string(asked.size()));
  ASSERT_EQ(defs.size(), asked.size() + 1);
  auto def = [&](const std::string &spec) {
    for (size_t i = 0; i < asked.size(); ++i)
      if (asked[i] == spec) return defs[i + 1];
    ADD_FAILURE() << "not asked: " << spec;
    return std::string();
  };
  struct Coded {
    const char *field, *codes;
  };
  const Coded coded[] = {
      {".02", "M:MENTAL HEALTH;S:SOCIAL SERVICES;C:CHEMICAL DEPENDENCY;O:OTHER;"},
      {".11", "A:APPOINTMENT;W:WALK-IN;"},
      {".15", "1:YES;0:NO;"},
      {".22", "A:ADD;M:MODIFY;"},
      {".33", "R:REGULAR;B:BRIEF;C:INFO/CONTACT;N:NO SHOW;I:INTAKE;A:ALCOHOL/SUBSTANCE ABUSE;S:SAN (NEW);"
              "U:SAN (FOLLOWUP);"},
      {"7721", "1:YES;0:NO;"},
  };
  for (const Coded &c : coded) {
    EXPECT_EQ(Piece(def(c.field), '^', 7), "S") << c.field;
    EXPECT_EQ(Piece(def(c.field), '^', 8), c.codes) << c.field;
  }
  // Sets of codes the form fills its combo boxes from: present, not empty.
  for (const char *f : {".32", "1105", "7713", "7802", "7806"}) {
    EXPECT_EQ(Piece(def(f), '^', 7), "S") << f;
    EXPECT_NE(Piece(def(f), '^', 8), "") << f;
  }
  for (const char *f : {"5301!.01", "3101!.01", "8101!.01", "4101!.01", "7709!.01", "7724!.01", "7801!.01", "7809!.01"})
    EXPECT_EQ(Piece(def(f), '^', 5), "M") << f;
  EXPECT_EQ(Piece(def("6101!.01"), '^', 5), "M");
  EXPECT_EQ(Piece(def("6101!.01"), '^', 7), "P9002012.9");
  EXPECT_EQ(Piece(def("5100!.02"), '^', 7), "P200");
  EXPECT_EQ(Piece(def("7719"), '^', 7), "D");
  // The declaring provider field names the provider file in piece 7.
  EXPECT_EQ(Piece(def(kProvider), '^', 7), "P200");
  EXPECT_EQ(Piece(def(kProvider), '^', 2), "NAME");
  // The pseudo multiples travel as multiples.
  EXPECT_EQ(Piece(def(kEd), '^', 5), "M");
  EXPECT_EQ(Piece(def(kHf), '^', 5), "M");
}

// A visit's stored values as the form reads them: the node items, its
// texts of several lines and its Axis IV multiple with each code's
// narrative.
TEST_F(VisitRecord, StoredValuesAndComputedNames) {
  Record r = visit("KELVO RECORD", "101", std::string(kVisitMap) + "," + kActivity + "," + kAxis4Narr + "," + kProvider);
  const Strings zero = r.values("0");
  ASSERT_EQ(zero.size(), 1u);
  EXPECT_EQ(Piece(zero[0], '^', 1), "3241105.143");
  EXPECT_EQ(Piece(zero[0], '^', 4), "NORTHSIDE CLINIC") << "pointers show the entry's name";
  EXPECT_EQ(Piece(zero[0], '^', 5), "EAGLE BUTTE");
  EXPECT_EQ(Piece(zero[0], '^', 8), "VISIT,REGINA");
  EXPECT_EQ(Piece(zero[0], '^', 17), "GROUP HOME");
  EXPECT_EQ(Piece(zero[0], '^', 18), "SUNRISE HOME");
  EXPECT_EQ(Piece(zero[0], '^', 31), "MAIN CLINIC");
  EXPECT_EQ(Piece(zero[0], '^', 33), "R") << "codes travel as codes";
  const Strings internal = r.values("P>0");
  ASSERT_EQ(internal.size(), 1u);
  EXPECT_EQ(Piece(internal[0], '^', 4), "1") << "and, internally, the entry numbers";
  EXPECT_EQ(Piece(internal[0], '^', 8), "1");
  EXPECT_EQ(Lines(r, "31"), (Strings{"S: Sleeping four hours a night.", "O: Flat affect, good eye contact.",
                                     "A: Depressive episode, moderate.", "P: Weekly therapy; review in 4 weeks."}));
  EXPECT_EQ(Lines(r, "53"), (Strings{"HYPERTENSION", "TYPE 2 DIABETES"}));
  EXPECT_EQ(Lines(r, "41"), (Strings{"Sertraline 50 mg daily", "Review dose in 4 weeks"}));
  EXPECT_EQ(r.values("21"), (Strings{"Low mood and poor sleep"}));
  // Axis IV entries show their codes, which are also their entry numbers.
  EXPECT_EQ(r.values("61,1,0"), (Strings{"1"}));
  EXPECT_EQ(r.values("61,2,0"), (Strings{"3"}));
  EXPECT_EQ(r.values("51,1,0"), (Strings{"3241106.0915^PROVIDER,ONE"}));
  // The activity's name, and each Axis IV entry's narrative under its code.
  EXPECT_EQ(r.values(".06~\"0\"->F9002012:0"), (Strings{"11^INDIVIDUAL THERAPY^MH^^^1^^IT"}));
  EXPECT_EQ(r.values("6101!.01~\"0\"->F9002012.9:1,0"), (Strings{"1^PROBLEMS WITH PRIMARY SUPPORT GROUP"}));
  EXPECT_EQ(r.values("6101!.01~\"0\"->F9002012.9:3,0"), (Strings{"3^ECONOMIC PROBLEMS"}));
  // "PROVIDER" reaches no entry: nothing of it is sent.
  for (const std::string &i : r.items)
    EXPECT_EQ(i.find("XXXX"), std::string::npos) << i;

  // The SAN pages' fields.
  r = visit("KELVO RECORD", "106", kVisitMap);
  EXPECT_EQ(r.values("77"), (Strings{"ANNA AND BEN VISIT^NONE^MOTHER^NOT MARRIED^^SCHOOL NURSE^TEACHER^^^^^^M^^^^^^"
                                     "3241209^^1^3241210"}));
  EXPECT_EQ(r.values("79"), (Strings{"UNKNOWN ADULT^DR. HALE^C-2024-118^OFFICER REED, TRIBAL POLICE^FAMILY SERVICES"}));
  EXPECT_EQ(Lines(r, "7711"), (Strings{"Withdrawn at school", "Sleeps poorly"}));
  r = visit("KELVO RECORD", "107", kVisitMap);
  EXPECT_EQ(r.values("78"), (Strings{"^I^^^^L"}));
  EXPECT_EQ(Lines(r, "7809"), (Strings{"Review again in 60 days"}));
}

// The patient's data through the visit's patient: sex, date of birth, age,
// SSN, ward, and the chart number at the division the user signed on to.
TEST_F(VisitRecord, PatientAliasesAndChartNumberAtTheUsersDivision) {
  const std::string fields = std::string(".01,.08,") + kSex + "," + kDob + "," + kAge + "," + kSsn + "," + kWard + "," +
                             kChartNo;
  struct Case {
    const char *visit, *division, *zero, *ssn, *ward, *chart;
  };
  const Case cases[] = {
      {"101", "1", "VISIT,REGINA^F^2800312", "900100001", "", "1001"},
      {"101", "2", "VISIT,REGINA^F^2800312", "900100001", "", "2001"},
      {"301", "1", "SECRET,SAM^M^2750920", "900100003", "3 WEST", "1003"},
      {"301", "2", "SECRET,SAM^M^2750920", "900100003", "3 WEST", ""},
      {"401", "1", "INFANT,IVY^F^3261123", "", "", ""},
  };
  const std::string pat = ".08~\"0\"->F2:";
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.visit) + " at division " + c.division);
    Record r = visit("KELVO RECORD", c.visit, fields, c.division);
    const Strings zero = r.values(pat + "0");
    ASSERT_EQ(zero.size(), 1u);
    EXPECT_EQ(zero[0].substr(0, std::string(c.zero).size()), c.zero);
    EXPECT_FALSE(Piece(zero[0], '^', 14).empty()) << "the age is the server's";
    EXPECT_EQ(Piece(zero[0], '^', 9), c.ssn);
    const Strings ward = r.values(pat + ".1");
    EXPECT_EQ(ward.empty() ? "" : ward[0], c.ward);
    Strings chart;
    for (const std::string &i : r.items)
      if (i.rfind(".08~\"41\"~DUZ(2)~\"0\"->F9000001:", 0) == 0) chart.push_back(i);
    if (*c.chart) {
      ASSERT_EQ(chart.size(), 1u);
      EXPECT_EQ(Piece(chart[0].substr(chart[0].find(P) + 1), '^', 2), c.chart);
      EXPECT_EQ(Piece(chart[0].substr(0, chart[0].find(P)), ':', 2), "41," + std::string(c.division) + ",0")
          << "the node of the user's division";
    } else {
      EXPECT_TRUE(chart.empty()) << chart[0];
    }
  }
}

// Education and health factors of a visit as pseudo multiples 990555 and
// 990666: each entry listed with its topic (internally its entry number),
// and each field of an entry under the entry's own key.
TEST_F(VisitRecord, EducationAndHealthFactorsAsPseudoMultiples) {
  Strings fields = {".01", kEd, kHf};
  for (const char *f : {".01", ".02", ".04", ".05", ".06", ".07", ".08", ".09", ".11"})
    fields.push_back(EdField(std::string("\"0\":") + f));
  fields.push_back(EdField("\"11\":1101"));
  for (const char *f : {".01", ".02", ".04", ".05", ".06"})
    fields.push_back(HfField(std::string("\"0\":") + f));
  fields.push_back(HfField("\"811\":81101"));
  std::string spec;
  for (const std::string &f : fields)
    spec += (spec.empty() ? "" : ",") + f;

  Strings defs = definitions("KELVO RECORD", spec);
  ASSERT_EQ(defs.size(), fields.size() + 1);
  EXPECT_EQ(defs[2], "F9002011.05:990555!.01^EDUCATION TOPIC^990555,0^1^M^^P9999999.09^");
  EXPECT_EQ(defs[3], "F9002011.08:990666!.01^HEALTH FACTOR^990666,0^1^M^^P9999999.65^");
  EXPECT_EQ(Piece(defs[10], '^', 8), "1:POOR;2:FAIR;3:GOOD;4:GROUP-NO ASSESSMENT;5:REFUSED;") << "LOU's codes";
  EXPECT_EQ(Piece(defs[12], '^', 8), "GM:GOAL MET;GNM:GOAL NOT MET;") << "outcome's codes";
  EXPECT_EQ(Piece(defs[13], '^', 3), "990555,11") << "the comment's node";
  EXPECT_EQ(Piece(defs[16], '^', 8), "M:MINIMAL;MO:MODERATE;H:HEAVY/SEVERE;") << "level or severity";
  EXPECT_EQ(Piece(defs[19], '^', 3), "990666,811");

  Record r = visit("KELVO RECORD", "101", spec);
  const std::string ed = "\"AD\"~.001->F9002011.05:990555,", hf = "\"AD\"~.001->F9002011.08:990666,";
  const std::string edEach = "9002011.05;990555!.01~\"0\"->F9002011.05:990555,";
  const std::string hfEach = "9002011.08;990666!.01~\"0\"->F9002011.08:990666,";
  // Entry 1: topic, patient, the visit (shown by its date), provider,
  // individual, 15 minutes, CPT, LOU, goal, outcome; entry 2 a group entry
  // without a comment.
  EXPECT_EQ(r.values(ed + "1,0"),
            (Strings{"DEPRESSION^VISIT,REGINA^3241105.143^PROVIDER,ONE^I^15^90801^3^WALK DAILY^^GM"}));
  EXPECT_EQ(r.values("P>" + ed + "1,0"), (Strings{"1"})) << "internally the entry number";
  EXPECT_EQ(r.values("P>" + ed + "2,0"), (Strings{"2"}));
  EXPECT_EQ(r.values(edEach + "1,0"), r.values(ed + "1,0"));
  EXPECT_EQ(r.values("P>" + edEach + "1,0"), (Strings{"1^1^101^31^I^15^1^3^WALK DAILY^^GM"}));
  EXPECT_EQ(r.values("9002011.05;990555!.01~\"11\"->F9002011.05:990555,1,11"), (Strings{"Understood the plan"}));
  EXPECT_TRUE(r.values("9002011.05;990555!.01~\"11\"->F9002011.05:990555,2,11").empty());
  EXPECT_EQ(r.values(hf + "1,0"), (Strings{"CURRENT SMOKER^VISIT,REGINA^3241105.143^H^PROVIDER,ONE^20"}))
      << "codes travel as codes";
  EXPECT_EQ(r.values("P>" + hfEach + "1,0"), (Strings{"2^1^101^H^31^20"}));
  EXPECT_EQ(r.values("9002011.08;990666!.01~\"811\"->F9002011.08:990666,1,811"), (Strings{"Wants to quit"}));
  EXPECT_EQ(r.values("P>" + hf + "2,0"), (Strings{"2"}));

  // A visit without entries lists none, and no other visit's entries.
  r = visit("KELVO RECORD", "102", spec);
  for (const std::string &i : r.items)
    EXPECT_EQ(i.find("->"), std::string::npos) << i;
}

// Providers, problems and procedures by "AD": Start the visit, Finish the
// visit and "~", ten at a time. Every page follows the one before to the
// last entry; a walk for visit 10 lists the entries of 101 to 108 too (the
// range is a prefix), so a reader keeps the entries whose visit is its own.
TEST_F(VisitRecord, SubFilesByVisitPageAfterPage) {
  struct Case {
    const char *file, *fields;
    size_t entries;
  };
  const Case cases[] = {
      {"KELVO RECORD PROVIDERS", ".01,.02,.03,.04", 12},
      {"KELVO RECORD PROBLEMS (POVS)", ".01,.02,.03,.04", 14},
      {"KELVO RECORD PROCEDURES (CPT)", ".01,.02,.03,F81:.01~\"0\":2", 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    const std::string request = genlist(c.file, "", "AD", "10", "201", "201~", c.fields, "", "", "OBJ-" + std::string(c.file));
    Strings iens;
    std::vector<Record> records;
    for (int page = 0; page < 5; ++page) {
      ListReply r = list(request);
      ASSERT_FALSE(r.error) << r.errorText;
      for (const Record &rec : r.records)
        records.push_back(rec);
      if (r.more != 1) break;
      EXPECT_EQ(r.records.size(), 10u);
    }
    ASSERT_EQ(records.size(), c.entries);
    for (const Record &rec : records)
      EXPECT_EQ(Piece(rec.values("P>0").at(0), '^', 3), "201");
    if (std::string(c.file) == "KELVO RECORD PROVIDERS") {
      EXPECT_EQ(records[10].values("0"), (Strings{"PRIMARY,PAULA^VISIT,MANY^3241115.1^P"}))
          << "the eleventh is the primary";
      for (size_t k = 0; k < records.size(); ++k)
        if (k != 10) {
          EXPECT_EQ(Piece(records[k].values("0").at(0), '^', 4), "S") << k;
        }
    }
    if (std::string(c.file) == "KELVO RECORD PROCEDURES (CPT)") {
      EXPECT_EQ(records[0].values("0"), (Strings{"90801^VISIT,MANY^3241115.1"}));
      EXPECT_EQ(records[0].values(".01~\"0\"->F81:0"), (Strings{"90801^PSY DX INTERVIEW"})) << "the short name";
      EXPECT_EQ(records[2].values(".01~\"0\"->F81:0"), (Strings{"90853^GROUP PSYCHOTHERAPY"}));
    }
  }
  // A problem's provider narrative is a pointer: its text, and its entry.
  ListReply r = list(genlist("KELVO RECORD PROBLEMS (POVS)", "", "AD", "10", "101", "101~", ".01,.04"));
  ASSERT_EQ(r.records.size(), 2u);
  EXPECT_EQ(r.records[0].values("0"), (Strings{"296.20^VISIT,REGINA^3241105.143^LOW MOOD SINCE SPRING"}));
  EXPECT_EQ(r.records[0].values("P>0"), (Strings{"1^1^101^1"}));

  // The prefix walk of visit 10.
  r = list(genlist("KELVO RECORD PROVIDERS", "", "AD", "", "10", "10~", ".01,.03,.04"));
  Strings own;
  for (const Record &rec : r.records)
    if (Piece(rec.values("P>0").at(0), '^', 3) == "10") own.push_back(rec.values("0").at(0));
  EXPECT_GT(r.records.size(), 1u) << "entries of visits 101 to 108 as well";
  EXPECT_EQ(own, (Strings{"LAST,LARRY^VISIT,REGINA^3240105.1^P"}));
}

// The staging record of a visit, found by "B" on the visit, with its drug
// types and their names; a visit without one finds none of its own.
TEST_F(VisitRecord, StagingRecordByVisit) {
  const std::string fields = ".01,.02,.06,.07,.08,.09,.11,.12,.13,.14,.15,.16,.17,.18,.21,.22,.23,4100!.01,"
                             "F9002013.5:4100!.01~\"0\":.01";
  Strings defs = definitions("BH CD STAGING TOOL", fields);
  ASSERT_EQ(defs[0], "19");
  EXPECT_EQ(Piece(defs[18], '^', 7), "P9002013.5");
  EXPECT_EQ(Piece(defs[18], '^', 5), "M");

  struct Case {
    const char *visit;
    Strings zero, drugs;
  };
  const Case cases[] = {
      {"101",
       {"3241105.143^VISIT,REGINA^^^^12^3^0^1^^CURRENT SMOKER^3^2^4^3^1^2^3^^^INTENSIVE OUTPATIENT^OUTPATIENT^PATIENT PREFERENCE"},
       {"ALCOHOL", "MARIJUANA"}},
      {"105",
       {"3241203.1^VISIT,REGINA^^^^20^0^^0^^NON-TOBACCO USER^2^2^2^2^2^2^2^^^INTENSIVE OUTPATIENT^INTENSIVE OUTPATIENT"},
       {"ALCOHOL"}},
      {"108", {}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.visit);
    ListReply r = list(genlist("BH CD STAGING TOOL", "", "B", "1", c.visit, std::string(c.visit) + "~", fields, "", "",
                               std::string("STG") + c.visit));
    ASSERT_FALSE(r.error) << r.errorText;
    if (c.zero.empty()) {
      EXPECT_TRUE(r.records.empty());
      continue;
    }
    ASSERT_EQ(r.records.size(), 1u);
    EXPECT_EQ(r.records[0].values("0"), c.zero);
    Strings names;
    for (const std::string &i : r.records[0].items)
      if (i.rfind("4100!.01~\"0\"->F9002013.5:", 0) == 0) names.push_back(Piece(i.substr(i.find(P) + 1), '^', 1));
    EXPECT_EQ(names, c.drugs);
  }
  // Visit 10 has none; the walk reaches those of 101 and 105, whose .01
  // names them.
  ListReply r = list(genlist("BH CD STAGING TOOL", "", "B", "1", "10", "10~", ".01"));
  ASSERT_EQ(r.records.size(), 1u);
  EXPECT_NE(Piece(r.records[0].values("P>0").at(0), '^', 1), "10");
}

// The intake document: one per patient, numbered as the patient; a
// patient without one reads nothing, and gets it created under the
// patient's own number only.
TEST_F(VisitRecord, IntakeDocumentNumberedAsThePatient) {
  const std::string fields = ".01,.02,.03,.06,4100!.01";
  Record r = visit("KELVO INTAKE", "6", fields);
  EXPECT_EQ(r.values("0"), (Strings{"INTAKE,IRIS^3241001^PROVIDER,ONE^^^3240901"}));
  EXPECT_EQ(Lines(r, "41"), (Strings{"Referred by her physician for low mood.", "Lives with her sister; works part time.",
                                     "No prior treatment."}));
  ListReply none = list(genlist("KELVO INTAKE", "7", "", "1", "", "", fields));
  ASSERT_FALSE(none.error) << none.errorText;
  EXPECT_TRUE(none.records.empty());

  EXPECT_EQ(Piece(call(filer("KELVO INTAKE", {item(".01", "8", "7")}, "C")), '\x1e', 1), "-1")
      << "another patient's number is refused";
  EXPECT_EQ(g->data("KELVOINT", {"8"}), 0);
  EXPECT_EQ(call(filer("KELVO INTAKE",
                       {item(".01", "7", "7"), item(".06", "7", "3261213"), item("4100!.01", "7,+1", "First line"),
                        item("4100!.01", "7,+2", "Second line")},
                       "C")),
            "1" + RS + "7" + REC + "7" + REC + "7,1" + REC + "7,2" + RS);
  r = visit("KELVO INTAKE", "7", fields);
  EXPECT_EQ(r.values("0"), (Strings{"INTAKE,NOEL^^^^^3261213"}));
  EXPECT_EQ(Lines(r, "41"), (Strings{"First line", "Second line"}));
  EXPECT_TRUE(Piece(call(filer("KELVO INTAKE", {item(".01", "7", "7")}, "C")), '\x1e', 1) == "-1")
      << "one document per patient";
}

} // namespace visit_record_test_cases

namespace varnix::testing {
namespace visit_record_test_cases {
using namespace ::visit_record_test_cases;

// Deleting a visit over the wire removes the entries that hang from it,
// its procedures and staging record included, and nothing of another visit.
TEST(VisitRecordDelete, RemovesTheVisitsEntriesInEveryFile) {
  ServerOptions o;
  o.fixture = kVisitFixture;
  o.dictionaryText = VisitDictionaries();
  o.siteText = "division 1 \"NORTHSIDE CLINIC\"\ndivision 2 \"SOUTHSIDE CLINIC\"\n"
               "user 2 \"CLINICIAN,CASEY\" access=CLIN1234 verify=CLIN!5678 divisions=1 keys=\"ZORVANE;ZORBHDEL;ZORBHT;ZORBHV\"\n";
  o.logToStderr = false;
  auto server = StartServer(o);
  RawClient c;
  Connect(c, *server);
  ASSERT_EQ(c.signOn("CLIN1234", "CLIN!5678").substr(0, 9), "CLINICIAN");
  // Two problems, providers, procedures, education entries and health
  // factors, one staging record, the visit.
  EXPECT_EQ(c.call("ZORBH DELETE RECORD^101"), "12" + RS() + EOT());
  Globals &g = server->globals();
  struct Left {
    const char *global, *entry;
    bool kept;
  };
  const Left left[] = {
      {"KELVOREC", "101", false}, {"KELVORPOV", "1", false}, {"KELVORPRV", "2", false}, {"KELVORCPT", "1", false},
      {"KELVORCPT", "2", false},  {"KELVORED", "2", false},  {"KELVORHF", "1", false},  {"KELVOSTG", "1", false},
      {"KELVOREC", "10", true},   {"KELVOSTG", "2", true},   {"KELVORCPT", "3", true},  {"KELVORPOV", "3", true},
  };
  for (const Left &l : left)
    EXPECT_EQ(g.data(l.global, {l.entry}) != 0, l.kept) << l.global << "(" << l.entry << ")";
  EXPECT_EQ(g.data("KELVOSTG", {"B", "101"}), 0) << "its index entries go with it";
  EXPECT_EQ(g.data("KELVORCPT", {"AD", "101"}), 0);
}

} // namespace visit_record_test_cases
} // namespace varnix::testing
