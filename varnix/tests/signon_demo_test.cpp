// The demo clinic's data: what start-up and patient selection read of it.
#include <gtest/gtest.h>

#include <set>

#include "varnix/procedures/people.h"
#include "varnix/recordset/records.h"
#include "varnix/server/fixture.h"
#include "varnix/server/server.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace signon_demo_test_cases {

using namespace varnix;

// Each test builds its own Demo, so it gets its own in-memory store and dictionary loaded from the
// demo fixture. Changes made in one test, such as the ages set in AgesFollowTheDatesOfBirth, stay
// in that test's store. A failed load is reported through EXPECT_TRUE, and the test then goes on
// with whatever was loaded.
struct Demo {
    std::unique_ptr<Globals> g = Globals::OpenMemory();
    Dictionary dd;
    Demo() {
        FixtureSources s;
        s.fixture = FixturePath("demo");
        std::string err;
        EXPECT_TRUE(LoadFixture(*g, dd, s, &err)) << err;
    }
    // Returns the n-th '^'-piece, counting from 1, or an empty string when the text has fewer
    // pieces. For "A^B", piece 2 is "B" and piece 3 is empty. n must be 1 or more.
    std::string piece(const std::string &text, int n) {
        auto p = SplitPieces(text, '^');
        return n <= int(p.size()) ? p[n - 1] : std::string();
    }
    // Orders from the empty subscript under the given cross-reference of file 9.4 in ^DIC to find
    // the first entry number indexed under the value, then reads that entry's VERSION node. It
    // returns "missing" when nothing is indexed, so a failed comparison shows the cause rather
    // than an empty string.
    std::string packageVersion(const std::string &xref, const std::string &value) {
        std::string ien = g->order("DIC", {"9.4", xref, value, ""});
        return ien.empty() ? "missing" : g->get("DIC", {"9.4", ien, "VERSION"});
    }
};

TEST(SignOnDemo, UsersHoldTheKeysAndDivisionsTheirRolesNeed) {
    Demo d;
    auto &g = *d.g;
    // Clinician: the program's key and its option keys, the registration
    // keys, and a key of another namespace that start-up leaves out.
    for (const char *key : {"ZORVANE", "ZORMNPO", "ZORMNTN", "ZORMNML", "ZORMNUO", "ZORDIVALL",
                            "ZORTLR", "DG RECORD ACCESS", "DG SENSITIVITY", "PROVIDER"})
        EXPECT_TRUE(UserHoldsKey(g, "2", key)) << key;
    // Holding many keys, including the program's own, does not by itself make a user a programmer.
    EXPECT_FALSE(UserIsProgrammer(g, "2"));
    // Clerk: few keys.
    EXPECT_TRUE(UserHoldsKey(g, "3", "ZORVANE"));
    EXPECT_FALSE(UserHoldsKey(g, "3", "ZORTLR"));
    EXPECT_FALSE(UserHoldsKey(g, "3", "ZORDIVALL"));
    // Programmer.
    EXPECT_TRUE(UserIsProgrammer(g, "1"));
    // The programmer mark is read directly as the fourth '^'-piece of the user's 0 node, alongside
    // what UserIsProgrammer reports.
    EXPECT_EQ(d.piece(g.get("VA", {"200", "1", "0"}), 4), "@");
    // No program key.
    EXPECT_FALSE(UserHoldsKey(g, "6", "ZORVANE"));
    // Two divisions, the second the default.
    auto divs = UserDivisions(g, "5");
    // Divisions come back as (number, name) pairs and are compared in order: division 1 first,
    // then division 2.
    ASSERT_EQ(divs.size(), 2u);
    EXPECT_EQ(divs[0], std::make_pair(std::string("1"), std::string("NORTHSIDE CLINIC")));
    EXPECT_EQ(divs[1], std::make_pair(std::string("2"), std::string("RIVERBEND HEALTH CENTER")));
    // The default is the second listed division, so taking the first listed division as the
    // default would fail here.
    EXPECT_EQ(UserDefaultDivision(g, "5"), "2");
    // Every user has an SSN in the 900 range (field 9) and a name in "B".
    for (const char *duz : {"1", "2", "3", "4", "5", "6", "7"}) {
        // Node 1, piece 9 holds the SSN. The checks are its length of nine and its leading '9'.
        std::string ssn = d.piece(g.get("VA", {"200", duz, "1"}), 9);
        EXPECT_EQ(ssn.size(), 9u) << duz;
        EXPECT_EQ(ssn.substr(0, 1), "9") << duz;
        std::string name = d.piece(g.get("VA", {"200", duz, "0"}), 1);
        // A data() of 1 means the "B" index node for the name exists with a value and no children.
        // This ties each user's name to its DUZ.
        EXPECT_EQ(g.data("VA", {"200", "B", name, duz}), 1) << duz;
    }
    // Codes are nowhere in the data, in the clear or scrambled.
    for (const auto &global : g.globalNames()) {
        // Every global is dumped as text and searched, so the codes are looked for in subscripts
        // and values alike.
        std::string dump = DumpGlobalsText(g, global);
        EXPECT_EQ(dump.find("CLIN1234"), std::string::npos) << global;
        EXPECT_EQ(dump.find("CLIN!5678"), std::string::npos) << global;
    }
}

TEST(SignOnDemo, PackagesAndParametersStartUpReads) {
    Demo d;
    EXPECT_EQ(d.packageVersion("B", "OUTPATIENT PHARMACY"), "7.0");
    EXPECT_EQ(d.packageVersion("B", "QORVEL LABORATORY"), "5.2");
    EXPECT_EQ(d.packageVersion("B", "IMMUNIZATION"), "8.5");
    EXPECT_EQ(d.packageVersion("B", "SIVRA"), "4.0");
    // GMRA is looked up under the "C" cross-reference rather than "B".
    EXPECT_EQ(d.packageVersion("C", "GMRA"), "4.0");
    EXPECT_EQ(d.packageVersion("B", "PIMS"), "5.3");
    // Each whole node value is compared, so any extra pieces on it would fail the check.
    EXPECT_EQ(d.g->get("DG", {"43", "1", "12"}), "1");
    EXPECT_EQ(d.g->get("DG", {"43", "1", "9999999"}), "0");
    for (const char *file :
         {"2", "4", "9.4", "43", "200", "200.02", "200.051", "9000001", "9000001.41"})
        EXPECT_NE(d.dd.fileByNumber(file), nullptr) << file;
    // fileByName maps the file's name back to its number.
    EXPECT_EQ(d.dd.fileByName("VA PATIENT")->number, "2");
    EXPECT_EQ(d.dd.fileByName("NEW PERSON")->number, "200");
}

TEST(SignOnDemo, PatientsHaveInventedIdentitiesAndChartsPerDivision) {
    Demo d;
    auto &g = *d.g;
    int patients = 0, atDivision1 = 0, atDivision2 = 0, atBoth = 0, inactive = 0, withoutSSN = 0,
        withoutBirth = 0;
    std::set<std::string> ssns, charts;
    // Walks the top-level subscripts of ^DPT in collation order. Numbers sort before texts, so the
    // loop stops at the first non-number, such as the "B" index, and never reads index nodes as
    // patients.
    for (std::string ien = g.order("DPT", {""}); !ien.empty() && IsCanonicalNumber(ien);
         ien = g.order("DPT", {ien})) {
        ++patients;
        std::string zero = g.get("DPT", {ien, "0"});
        std::string name = d.piece(zero, 1), sex = d.piece(zero, 2), dob = d.piece(zero, 3),
                    ssn = d.piece(zero, 9);
        EXPECT_NE(name.find(','), std::string::npos) << ien;
        EXPECT_TRUE(sex == "M" || sex == "F") << ien;
        if (dob.empty()) {
            // Registered with the name and sex alone: no age either.
            ++withoutBirth;
            // With no date of birth, the 0 node must be exactly name and sex, with no trailing
            // empty pieces and no age piece.
            EXPECT_EQ(zero, name + "^" + sex) << ien;
        } else {
            // A date of birth always has seven characters, and piece 14 must then hold an age.
            EXPECT_EQ(dob.size(), 7u) << ien;
            EXPECT_FALSE(d.piece(zero, 14).empty()) << "age of " << ien;
        }
        if (ssn.empty()) {
            // A few patients have no social security number on file.
            ++withoutSSN;
        } else {
            EXPECT_EQ(ssn.size(), 9u) << ien;
            EXPECT_EQ(ssn[0], '9') << ien;
            // set::insert reports false as .second when the value is already present, so this
            // catches two patients sharing one SSN.
            EXPECT_TRUE(ssns.insert(ssn).second) << "SSN repeats: " << ssn;
        }
        // The "B" index keys the name cut to its first 30 characters.
        EXPECT_EQ(g.data("DPT", {"B", name.substr(0, 30), ien}), 1) << ien;
        // A chart at a division exists when ^KEMRAPAT(ien,41,div) has data. These flags feed the
        // per-division counts and the count of patients seen at both.
        bool one = g.data("KEMRAPAT", {ien, "41", "1"}) != 0,
             two = g.data("KEMRAPAT", {ien, "41", "2"}) != 0;
        atDivision1 += one;
        atDivision2 += two;
        atBoth += one && two;
        for (const char *div : {"1", "2"}) {
            std::string chart = g.get("KEMRAPAT", {ien, "41", div, "0"});
            if (chart.empty()) continue;
            EXPECT_EQ(d.piece(chart, 1), div);
            // The chart number is stored with its division as "div:number", so the same number may
            // appear at two divisions but not twice within one.
            EXPECT_TRUE(charts.insert(std::string(div) + ":" + d.piece(chart, 2)).second);
            // A non-empty piece 5 on the chart node is counted as inactive.
            inactive += !d.piece(chart, 5).empty();
        }
    }
    // The demo data is checked against ranges rather than exact counts, except for the one patient
    // without a birth date.
    EXPECT_GE(patients, 300);
    EXPECT_GE(withoutSSN, 1);
    EXPECT_LT(withoutSSN, 10);
    EXPECT_EQ(withoutBirth, 1);
    EXPECT_GT(atDivision1, 20);
    EXPECT_GT(atDivision2, 5);
    EXPECT_GT(atBoth, 3);
    EXPECT_LT(atDivision1, patients); // some are only seen at the second division
    EXPECT_GE(inactive, 1);
    EXPECT_LT(inactive, 5);
}

TEST(SignOnDemo, AgesFollowTheDatesOfBirth) {
    Demo d;
    auto &g = *d.g;
    // Someone born exactly 40 years ago today is 40; a day later, 39.
    std::string today = TodayInternal();
    // The first three characters of today's internal date are read as a number and lowered by 40,
    // and the rest is kept. For example, "3250612" would become "2850612", so the month and day
    // stay the same.
    std::string forty =
        std::to_string(std::atoi(today.substr(0, 3).c_str()) - 40) + today.substr(3);
    g.set("DPT", {"900", "0"}, "TEST,FORTY^F^" + forty + "^^^^^^900999999");
    // Tomorrow's date, forty years back: the birthday is still one day away, so the age must come
    // out as 39.
    std::string tomorrowThen = InternalDatePlusDays(1);
    std::string almost =
        std::to_string(std::atoi(tomorrowThen.substr(0, 3).c_str()) - 40) + tomorrowThen.substr(3);
    // This 0 node already carries a stale 12 in piece 14, which the refresh has to overwrite.
    g.set("DPT", {"901", "0"}, "TEST,ALMOST^M^" + almost + "^^^^^^900999998^^^^^12");
    g.set("DPT", {"902", "0"}, "TEST,NODATE^M^^^^^^^900999997");
    // Ages are recomputed from piece 3 of each patient's 0 node into piece 14.
    RefreshPatientAges(g, d.dd);
    EXPECT_EQ(d.piece(g.get("DPT", {"900", "0"}), 14), "40");
    EXPECT_EQ(d.piece(g.get("DPT", {"901", "0"}), 14), "39");
    // With no date, the node is left byte for byte as it was, and no age piece is added.
    EXPECT_EQ(g.get("DPT", {"902", "0"}), "TEST,NODATE^M^^^^^^^900999997");
}

// The fixture writes its cross-references by hand: rebuilding them from the
// dictionary must change nothing, and the fields read back as the dictionary
// describes them.
TEST(SignOnDemo, DataAgreesWithTheDictionary) {
    Demo d;
    auto &g = *d.g;
    // A text dump of every global is the baseline. Reindexing each file from the dictionary must
    // leave it identical, which shows the hand-written indexes match what the dictionary builds.
    const std::string before = DumpGlobalsText(g);
    for (const char *file : {"2", "4", "9.4", "43", "200", "9000001"})
        EXPECT_TRUE(ReindexFile(g, d.dd, file)) << file;
    EXPECT_EQ(DumpGlobalsText(g), before);

    // Records reads entries through the dictionary's field definitions, giving external values
    // rather than raw node pieces.
    Records r(g, d.dd);
    const FileDef *person = d.dd.fileByNumber("200");
    EntryRef casey = r.entry(r.topList(*person), "2");
    EXPECT_EQ(r.externalValue(casey, *person->field(".01")), "CLINICIAN,CASEY");
    EXPECT_EQ(r.externalValue(casey, *person->field("9")), "900000002");
    EntryRef terry = r.entry(r.topList(*person), "5");
    // Field 16 of user 5 is a multiple. Its sub-list holds entries of file 200.02, whose .01
    // resolves to the division names below.
    ListRef divisions = r.subList(terry, *person->field("16"));
    const FileDef *divisionFile = d.dd.fileByNumber("200.02");
    std::vector<std::string> names;
    for (const auto &ien : r.entries(divisions))
        names.push_back(r.externalValue(r.entry(divisions, ien), *divisionFile->field(".01")));
    EXPECT_EQ(names, (std::vector<std::string>{"NORTHSIDE CLINIC", "RIVERBEND HEALTH CENTER"}));
    ListRef keys = r.subList(casey, *person->field("51"));
    // findByFirstField returns the matching entry number, or an empty string when no entry's .01
    // matches.
    EXPECT_NE(r.findByFirstField(keys, "ZORVANE"), "");

    const FileDef *package = d.dd.fileByNumber("9.4");
    std::string pims = r.findByFirstField(r.topList(*package), "PIMS");
    EXPECT_EQ(r.externalValue(r.entry(r.topList(*package), pims), *package->field("13")), "5.3");

    const FileDef *chart = d.dd.fileByNumber("9000001");
    EntryRef first = r.entry(r.topList(*chart), "1");
    EXPECT_EQ(r.externalValue(first, *chart->field(".01")), "ALDERWOOD,ADA");
    // Field 4101 opens the per-division chart records of file 9000001.41. Entry 1's .01 gives the
    // division name and .02 gives the chart number.
    ListRef records = r.subList(first, *chart->field("4101"));
    const FileDef *recordFile = d.dd.fileByNumber("9000001.41");
    EXPECT_EQ(r.externalValue(r.entry(records, "1"), *recordFile->field(".01")),
              "NORTHSIDE CLINIC");
    EXPECT_EQ(r.externalValue(r.entry(records, "1"), *recordFile->field(".02")), "1001");
}

} // namespace signon_demo_test_cases
