// The chart's "Face" tab: the face-sheet request in a chart load, the rows
// laid out from the sections, the split of the reply and its failures,
// against the stand-in (its own face sheets, or a reply a test gives it).
#include "chart_face_env.h"

#include "zorvane/startup/frmMessage.h"

#include <algorithm>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_face_test_cases {

using namespace zorvane;
using namespace face_env;

// Fixture for the face-sheet tests. The one `chart` member lives for the whole test, so each
// `RowsOf` call reloads the same window. `RowsOf` runs only the face-sheet request, not a whole
// chart load, so a test can check the layout of any reply it builds.
class Face : public FaceTest {
protected:
    // The chart window's own face-sheet request, with the reply served.
    std::vector<std::string> RowsOf(const std::string &reply) {
        // The reply has to be in place before `GetFaceData` runs, because the request reads it
        // during that call.
        Serve(reply);
        chart.GetFaceData();
        // The rows come back as "item|data" strings, as the expected tables show. A second call
        // replaces the first call's rows rather than adding to them.
        return Rows(chart.lvReferralRec);
    }
    // n rows from the first row that is `first`.
    static std::vector<std::string> From(const std::vector<std::string> &rows,
                                         const std::string &first, size_t n) {
        // Only an exact match counts. A missing row gives a one-element vector that names it, so a
        // failed `EXPECT_EQ` prints which row was absent instead of an empty list.
        auto at = std::find(rows.begin(), rows.end(), first);
        if (at == rows.end()) return {"(no row " + first + ")"};
        // Clamps the end to the list. With 10 rows, `first` at index 8 and n=4, the end is min(10,
        // 12)=10, so only 2 rows come back. Asking for more rows than a block has therefore also
        // proves the block ends the list.
        const size_t from = static_cast<size_t>(at - rows.begin());
        return std::vector<std::string>(at, rows.begin() +
                                                static_cast<long>(std::min(rows.size(), from + n)));
    }
    // `rfind(prefix, 0)` matches only at position 0. "Veteran" matches "Veteran| " but not a row
    // that merely contains the word further in.
    static bool Has(const std::vector<std::string> &rows, const std::string &prefix) {
        return std::any_of(rows.begin(), rows.end(),
                           [&](const std::string &r) { return r.rfind(prefix, 0) == 0; });
    }

    // One window shared by every call in a test. `NothingOfAnEarlierChartShows` depends on the
    // second load reusing it.
    frmChart chart;
};

// The rows every face sheet has, for a DATA record of the tag alone.
const std::vector<std::string> kTagAlone = {
    "Date File Established|<No Data>",
    "Date Of Last Edit|<No Data>",
    "Primary Name|",
    "Sex|",
    "Age|<No Data>",
    "Social Security Status|<No Data>",
    "Class|<No Data>",
    "Community|<No Data>",
    "County|<No Data>",
    "Eligibility For Care|<No Data>",
    "Employer|<No Data>",
    " ",
    "Home Address|<No Data>",
    "Home Phone|<No Data>",
    "Work Phone|<No Data>",
    " ",
    "Tribal Data| ",
    "Tribe|<No Data>",
    "Blood Quantum|<No Data>",
    "Tribal Quantum|<No Data>",
    "Tribal Enrollment #|<No Data>",
    "BirthPlace|<No Data>",
    "Religion|<No Data>",
    " ",
    "Third Party Eligibility|<No Data>",
};

// Runs a real chart load against the test server's own face sheet. It checks the full layout: each
// optional block (other names, parents, emergency contact, payers, veteran, the lists) appears
// with its data, while `kTagAlone` shows the rows that remain when none are present.
TEST_F(Face, ChartLoadFillsTheFaceTabFromTheStandIn) {
    // The age is worked out from the birth date at run time, so the expected row does not depend
    // on the day the test runs.
    const std::string age = std::to_string(YearsSince(1956, 7, 4)) + " YRS";
    const std::vector<std::string> expected = {
        "Date File Established|Mar 1, 1995",
        "Date Of Last Edit|Nov 15, 2026",
        "Primary Name|FULLSHEET,FRIEDA",
        "Sex|FEMALE",
        " ",
        "Other Name(s)| ",
        " |MAIDEN,FRIEDA",
        " |FULLSHEET,FREDA",
        " | ",
        "Age|" + age,
        "Social Security Status|VERIFIED",
        "Class|BENEFICIARY",
        "Community|PINE HOLLOW",
        "County|BIRCH",
        "Eligibility For Care|FULL CARE",
        "Employer|COUNTY SCHOOLS",
        " ",
        "Home Address| ",
        " |12 ELM ST",
        " |APT 3",
        " |REAR",
        " |PINE HOLLOW, NV 89011",
        " | ",
        "Home Phone|(775) 555-0100",
        "Work Phone|(775) 555-0101",
        " ",
        "Tribal Data| ",
        "Tribe|PINE HOLLOW BAND",
        "Blood Quantum|3/4",
        "Tribal Quantum|1/2",
        "Tribal Enrollment #|7-00001",
        "BirthPlace|PINE HOLLOW, NV",
        "Religion|CATHOLIC",
        " ",
        "Other Tribe(s)| ",
        " ",
        "Tribe|RIVER BAND",
        "Quantum|1/4",
        " ",
        "Parents| ",
        " ",
        "Father's Name|FULLSHEET,FRANK",
        "Father's Birthplace|ASH FORK, AZ",
        " ",
        "Mother's Name|FULLSHEET,FLORA",
        "Mother's Birthplace|TAOS, NM",
        " ",
        "Emergency Contact| ",
        "Name|FULLSHEET,FELIX",
        "Address|" + Rule,
        " |9 OAK RD",
        " |RENO, NV 89501",
        " |" + Rule,
        "Phone|(775) 555-0199",
        " ",
        "Third Party Eligibility| ",
        " ",
        "Medicare|" + Rule,
        " ",
        "Type|PART A",
        "Number|777001A",
        "Eligiblity Date|Aug 1, 2021",
        "End Eligibility Date|<No Data>",
        " ",
        "Type|PART B",
        "Number|777001A",
        "Eligiblity Date|Aug 1, 2021",
        "End Eligibility Date|Dec 31, 2024",
        " ",
        " |" + Rule,
        " ",
        "Medicaid|" + Rule,
        " ",
        "Coverage Type|LIMITED",
        "Number|MC777001",
        "Eligiblity Date|Jan 1, 2020",
        "End Eligibility Date|Dec 31, 2020",
        " ",
        " |" + Rule,
        " ",
        "Private Insurance|" + Rule,
        " ",
        "Name|CANYON MUTUAL",
        "Number|P123",
        "Eligibility Date|Jan 1, 2010",
        "End Eligibility Date|<No Data>",
        " ",
        " |" + Rule,
        " ",
        "Veteran| ",
        "Last Service Branch|ARMY",
        "Last Entry Date|Jun 1, 1975",
        "Last Separation Date|May 31, 1979",
        "Service Connected?|NO",
        "Claim Number|C12345678",
        " ",
        "Other Registrations| ",
        " |RIVERBEND HEALTH CENTER - (Chart #2001)",
        " ",
        "Patient's Home Location| ",
        " |Past the water tower,",
        " |green door.",
        " ",
        "Additional Registration Info| ",
        " |Hard of hearing.",
    };
    // Filled by the hook below with each caption the loading window's label changes to during the
    // load.
    std::vector<std::string> captions;
    // The hook must be installed before `LoadChartData` runs, because the face-sheet caption is
    // set and replaced during that call and would otherwise be missed.
    ChartDataLoader() = [&] {
        // Only `frmMessage` windows get a `Change` hook. Other open forms are passed over.
        for (zor::Form *f : zor::Forms())
            if (auto *m = dynamic_cast<frmMessage *>(f))
                m->lblMessage.Change = [&captions, m] {
                    // `m` is captured by value, so each hook reads the caption of its own window's
                    // label.
                    captions.push_back(m->lblMessage.Caption());
                };
        LoadChartData();
    };
    // The whole list is compared, so a missing, extra or reordered row fails the test.
    InChart([&](frmChart &c) { EXPECT_EQ(Rows(c.lvReferralRec), expected); });
    // A chart load sends exactly one face-sheet request.
    EXPECT_EQ(FaceRequests(), 1);
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Getting FaceSheet Data..."),
              captions.end());
    // The raw reply is kept in `gsFaceSheetReply`. `rfind(..., 0) == 0` checks that it starts with
    // the count 9, a record separator and the DATA record carrying the primary name.
    EXPECT_EQ(gsFaceSheetReply.rfind("9" + RS + "DATA`FULLSHEET,FRIEDA`", 0), 0u);
}

// With only the ZORTPV key the face-sheet request is never sent, and the Face list stays empty.
TEST_F(Face, WithoutTheKeyNoRequestIsSent) {
    env->SetUserKeys({"ZORTPV"});
    // A reply is set up anyway, so the empty list and zero requests come from the missing key and
    // not from a missing reply.
    Serve(Counted({"DATA"}));
    InChart([&](frmChart &c) { EXPECT_EQ(c.lvReferralRec.ListItems().Count(), 0); });
    EXPECT_EQ(FaceRequests(), 0);
}

// A programmer with no keys at all still gets the face sheet loaded.
TEST_F(Face, ProgrammerAccessLoadsTheFaceSheet) {
    env->SetUserKeys({}, true);
    // Gives the chart-data call a one-record reply so the rest of the chart load has something to
    // read.
    env->Server().registerProcedure(
        "ZOR CHARTDATA",
        [](varnix::Session &, const varnix::Request &) { return "1" + RS + "SITEP^N^N^N^N" + RS; });
    Serve(Counted({Data({{2, "ANY,ONE"}})}));
    // Index 2 is the Primary Name row, as in `kTagAlone`.
    InChart([&](frmChart &c) { EXPECT_EQ(Rows(c.lvReferralRec)[2], "Primary Name|ANY,ONE"); });
    EXPECT_EQ(FaceRequests(), 1);
}

// The program lets the request go out (one request is counted), but the server answers with a
// refusal, which is shown in a message box and leaves the list empty.
TEST_F(Face, RequestSentWithoutTheServersKeyIsRefusedAndShown) {
    // The program's key map says yes; the stand-in knows better.
    Start("CLERK123", "CLERK!456", {"ZORTFS"}, false);
    // Queued before the load because the box appears during it.
    Robot::Get().ExpectMsgBox("You do not hold the security key ZORTFS");
    InChart([&](frmChart &c) { EXPECT_EQ(c.lvReferralRec.ListItems().Count(), 0); });
    EXPECT_EQ(FaceRequests(), 1);
}

// A DATA record with nothing but its tag, and a reply with no DATA record at all, both give the
// same 25 rows.
TEST_F(Face, DataRecordOfTheTagAlone) {
    EXPECT_EQ(RowsOf(Counted({"DATA"})), kTagAlone);
    // No DATA record at all reads the same.
    EXPECT_EQ(RowsOf(Counted({"XYZ`1"})), kTagAlone);
    // Reads the list again after the second load to confirm its row count matches `kTagAlone`.
    EXPECT_EQ(Rows(chart.lvReferralRec).size(), kTagAlone.size());
}

// `Data(fields)` builds a DATA record from field numbers and values. Each case checks the rows
// starting at its block's first row.
TEST_F(Face, BlocksShownByTheirFields) {
    struct Case {
        std::string name;
        // Pairs of field number and value.
        std::vector<std::pair<int, std::string>> fields;
        std::string first;                 // the block's first row
        std::vector<std::string> expected; // from that row on
    };
    // Each case shows a rule. A birthplace given only one of its fields shows `<No Data>`. Home
    // address lines appear only when field 14 is set. City and state with no postal code keep a
    // trailing blank, as in "TAOS, NM ". An emergency contact with no address lines drops the
    // Address rows. Field 9 alone leaves the age at `<No Data>`.
    const Case cases[] = {
        {"mother only",
         {{32, "DOE,MARY"}, {33, "TAOS"}},
         "Parents| ",
         {"Parents| ", " ", "Mother's Name|DOE,MARY", "Mother's Birthplace|<No Data>", " ",
          "Third Party Eligibility|<No Data>"}},
        {"city and state without a postal code keep the blank",
         {{14, "1 MAIN"}, {17, "TAOS"}, {18, "NM"}},
         "Home Address| ",
         {"Home Address| ", " |1 MAIN", " |TAOS, NM ", " | ", "Home Phone|<No Data>"}},
        {"address lines need the first line",
         {{15, "APT 2"}, {17, "TAOS"}, {18, "NM"}, {19, "87571"}},
         "Home Address|<No Data>",
         {"Home Address|<No Data>", "Home Phone|<No Data>"}},
        {"city without state",
         {{14, "1 MAIN"}, {16, "REAR"}, {17, "TAOS"}},
         "Home Address| ",
         {"Home Address| ", " |1 MAIN", " |REAR", " | "}},
        {"father with half a birthplace",
         {{29, "DOE,JOHN"}, {30, "TAOS"}},
         "Parents| ",
         {"Parents| ", " ", "Father's Name|DOE,JOHN", "Father's Birthplace|<No Data>", " ",
          "Third Party Eligibility|<No Data>"}},
        {"emergency contact without a postal code",
         {{35, "DOE,JIM"}, {36, "9 OAK"}, {38, "BOX 4"}, {39, "RENO"}, {40, "NV"}},
         "Emergency Contact| ",
         {"Emergency Contact| ", "Name|DOE,JIM", "Address|" + Rule, " |9 OAK", " |BOX 4",
          " |RENO, NV ", " |" + Rule, "Phone|<No Data>", " "}},
        {"emergency contact without an address",
         {{35, "DOE,JIM"}, {39, "RENO"}, {40, "NV"}, {42, "555-0100"}},
         "Emergency Contact| ",
         {"Emergency Contact| ", "Name|DOE,JIM", "Phone|555-0100", " "}},
        {"age needs both parts", {{9, "47"}}, "Age|<No Data>", {"Age|<No Data>"}},
    };
    // `SCOPED_TRACE` puts the case name on any failure inside the loop.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reloads the same window, so its rows replace the previous case's rows.
        const auto rows = RowsOf(Counted({Data(c.fields)}));
        // Taking exactly `expected.size()` rows also catches a missing or extra row inside the
        // block.
        EXPECT_EQ(From(rows, c.first, c.expected.size()), c.expected);
    }
}

// Only the exact value "Y" in field 45 shows the Veteran block. Lower case, a longer word, an
// empty value and a leading space all leave it out.
TEST_F(Face, VeteranBlockOnlyForCapitalY) {
    const std::pair<std::string, bool> cases[] = {
        {"Y", true}, {"y", false}, {"YES", false}, {"", false}, {" Y", false}};
    for (const auto &[flag, shown] : cases) {
        SCOPED_TRACE("field 45 \"" + flag + "\"");
        // Field 47 holds 2700101, which the Last Entry Date row shows as Jan 1, 1970.
        const auto rows = RowsOf(Counted({Data({{45, flag}, {46, "NAVY"}, {47, "2700101"}})}));
        // Any row starting with "Veteran" counts, so a hidden block must leave no such row.
        EXPECT_EQ(Has(rows, "Veteran"), shown);
        if (shown) {
            // Seven rows are asked for but six are expected. `From` clamps at the end of the list,
            // so this matches only if Claim Number is the last row.
            EXPECT_EQ(From(rows, "Veteran| ", 7),
                      (std::vector<std::string>{
                          "Veteran| ", "Last Service Branch|NAVY", "Last Entry Date|Jan 1, 1970",
                          "Last Separation Date|<No Data>", "Service Connected?|<No Data>",
                          "Claim Number|<No Data>"}));
        }
    }
}

// List sections whose items include empty ones. NAMES declares 3 items but gives only two names
// around an empty middle one.
TEST_F(Face, ListEntriesAndTheirEmptyItems) {
    const auto rows = RowsOf(Counted({
        "DATA",
        "NAMES`3`ONE,A^^TWO,B",
        "REGS`3`~CLINIC X^~CLINIC Y^77",
        "HOME`2`^LINE 2",
        "ADD`1`",
        "TRIBES`2`~T^",
        "MCR``2`3060101^3061231^A",
    }));
    // An empty other name gives no row; the other lists give empty lines.
    EXPECT_EQ(From(rows, "Other Name(s)| ", 4),
              (std::vector<std::string>{"Other Name(s)| ", " |ONE,A", " |TWO,B", " | "}));
    // An empty registration item gives a bare " |" row. An item that carries a chart number gets "
    // - (Chart #77)" appended.
    EXPECT_EQ(From(rows, "Other Registrations| ", 4),
              (std::vector<std::string>{"Other Registrations| ", " |", " |CLINIC X",
                                        " |CLINIC Y - (Chart #77)"}));
    EXPECT_EQ(From(rows, "Patient's Home Location| ", 3),
              (std::vector<std::string>{"Patient's Home Location| ", " |", " |LINE 2"}));
    EXPECT_EQ(From(rows, "Additional Registration Info| ", 2),
              (std::vector<std::string>{"Additional Registration Info| ", " |"}));
    // ADD is the last section laid out, so its one empty item is the very last row.
    EXPECT_EQ(rows.back(), " |");
    // The first tribe entry is empty, so both of its rows read `<No Data>`. The second gives a
    // tribe with no quantum.
    EXPECT_EQ(From(rows, "Other Tribe(s)| ", 7),
              (std::vector<std::string>{"Other Tribe(s)| ", " ", "Tribe|<No Data>",
                                        "Quantum|<No Data>", " ", "Tribe|T", "Quantum|<No Data>"}));
    // Two Medicare entries repeat the section's one number.
    EXPECT_EQ(From(rows, "Medicare|" + Rule, 13),
              (std::vector<std::string>{"Medicare|" + Rule, " ", "Type|A", "Number|<No Data>",
                                        "Eligiblity Date|Jan 1, 2006",
                                        "End Eligibility Date|Dec 31, 2006", " ", "Type|<No Data>",
                                        "Number|<No Data>", "Eligiblity Date|<No Data>",
                                        "End Eligibility Date|<No Data>", " ", " |" + Rule}));
    // In the earlier reply the MCR number field was empty, so every entry showed `Number|<No
    // Data>`. Here it is M-1, and the count of 2 puts it on both entries.
    const auto two = RowsOf(Counted({"DATA", "MCR`M-1`2`3060101^^A~3070101^^B"}));
    EXPECT_EQ(std::count(two.begin(), two.end(), "Number|M-1"), 2);
}

// The records arrive as PI, MCD, MCR, but the blocks are laid out as Medicare, Medicaid, Private
// Insurance.
TEST_F(Face, PayerBlocksInTheirOwnOrder) {
    const auto rows =
        RowsOf(Counted({"DATA", "PI`1`INS^P1^^", "MCD`D-1`1`^^FULL", "MCR`M-1`1`^^A"}));
    // A row that is not found gives `rows.size()`. So the final `EXPECT_LT` also proves the
    // Private Insurance header is present.
    const auto at = [&](const std::string &row) {
        return std::find(rows.begin(), rows.end(), row) - rows.begin();
    };
    EXPECT_LT(at("Third Party Eligibility| "), at("Medicare|" + Rule));
    EXPECT_LT(at("Medicare|" + Rule), at("Medicaid|" + Rule));
    EXPECT_LT(at("Medicaid|" + Rule), at("Private Insurance|" + Rule));
    EXPECT_LT(at("Private Insurance|" + Rule), static_cast<long>(rows.size()));
    // Medicaid's entry has only its coverage type, so both dates show `<No Data>`, while the
    // number comes from the section.
    EXPECT_EQ(From(rows, "Medicaid|" + Rule, 9),
              (std::vector<std::string>{"Medicaid|" + Rule, " ", "Coverage Type|FULL", "Number|D-1",
                                        "Eligiblity Date|<No Data>",
                                        "End Eligibility Date|<No Data>", " ", " |" + Rule, " "}));
    EXPECT_EQ(From(rows, "Private Insurance|" + Rule, 8),
              (std::vector<std::string>{"Private Insurance|" + Rule, " ", "Name|INS", "Number|P1",
                                        "Eligibility Date|<No Data>",
                                        "End Eligibility Date|<No Data>", " ", " |" + Rule}));
    // The Private Insurance block closes the list with its rule row.
    EXPECT_EQ(rows.back(), " |" + Rule);
}

// Checks how a reply is split into `FaceSheetSections`, read straight from the chart, without
// going through the rows.
TEST_F(Face, SplitRules) {
    using S = FaceSheetSections;
    using V = std::vector<std::string>;
    // `check` receives the sections left after `GetFaceData` reads `reply`.
    struct Case {
        std::string name;
        std::string reply;
        std::function<void(const S &)> check;
    };
    // Kept as a named value so the "later DATA" case can compare the stored record against exactly
    // this string.
    const std::string data2 = Data({{2, "SECOND"}});
    const Case cases[] = {
        {"the count decides the entries", Counted({"NAMES`3`A^B", "TRIBES`1`T1^Q1~T2^Q2"}),
         [](const S &s) {
             EXPECT_TRUE(s.bOtherNames);
             // The arrays are 1-based and sized count+1. NAMES with count 3 and items A, B gives
             // {"", "A", "B", ""}, padding the last slot. TRIBES with count 1 keeps only the first
             // of its two items.
             EXPECT_EQ(s.aOtherNames, (V{"", "A", "B", ""}));
             EXPECT_TRUE(s.bTribes);
             EXPECT_EQ(s.aTribes, (V{"", "T1^Q1"}));
         }},
        {"a later DATA replaces the earlier", Counted({Data({{2, "FIRST"}}), data2}),
         [&](const S &s) { EXPECT_EQ(s.sDemographics, data2); }},
        {"a later MCR without items keeps them and takes its number",
         Counted({"MCR`N1`2`a^^A~b^^B", "MCR`N2`0`c^^C"}),
         [](const S &s) {
             EXPECT_TRUE(s.bMedicare);
             // A second MCR with count 0 leaves the first record's entries in place but replaces
             // the number with N2.
             EXPECT_EQ(s.aMedicare, (V{"", "a^^A", "b^^B"}));
             EXPECT_EQ(s.sMedicareNumber, "N2");
         }},
        {"a Medicaid number without items", Counted({"MCD`D9`0`"}),
         [](const S &s) {
             // With count 0 the Medicaid flag stays false, yet the number is still stored.
             EXPECT_FALSE(s.bMedicaid);
             EXPECT_EQ(s.sMedicaidNumber, "D9");
         }},
        {"records past n+1 are not read",
         "1" + RS + "DATA" + RS + "NAMES`1`X" + RS + "HOME`1`H" + RS,
         [](const S &s) {
             // The leading count of 1 covers only the DATA record. The NAMES and HOME records
             // after it are never read.
             EXPECT_EQ(s.sDemographics, "DATA");
             EXPECT_FALSE(s.bOtherNames);
             EXPECT_FALSE(s.bHomeLocation);
         }},
        {"empty records and unknown tags are passed over",
         "4" + RS + RS + "XYZ`1`a" + RS + "data`x" + RS + "HOME`1`H" + RS,
         [](const S &s) {
             // The count of 4 covers the empty record, the unknown XYZ tag, the lower-case "data"
             // record and HOME. Only HOME is taken, so tags are matched case-sensitively.
             EXPECT_TRUE(s.sDemographics.empty());
             EXPECT_TRUE(s.bHomeLocation);
             EXPECT_EQ(s.aHomeLocation, (V{"", "H"}));
         }},
        {"a count above the records reads what there is", "9" + RS + "ADD`2`L1^L2" + RS,
         [](const S &s) {
             // The count of 9 promises more records than the reply holds. The one ADD record that
             // exists is still read.
             EXPECT_EQ(s.aAdditionalInfo, (V{"", "L1", "L2"}));
         }},
        {"counts that are not positive, not numbers or past 16 bits",
         Counted({"NAMES`0`A", "REGS`-1`R^1", "HOME`x`H", "ADD`40000`L", "PI``I", "TRIBES`2x`T"}),
         [](const S &s) {
             // Counts of 0, -1, "x", 40000 (beyond a signed 16-bit range) and an empty count each
             // leave their section unset.
             EXPECT_FALSE(s.bOtherNames);
             EXPECT_FALSE(s.bOtherRegistrations);
             EXPECT_FALSE(s.bHomeLocation);
             EXPECT_FALSE(s.bAdditionalInfo);
             EXPECT_FALSE(s.bPrivateInsurance);
             // A count read from its leading digits.
             EXPECT_TRUE(s.bTribes);
             // "2x" is read as 2, giving two slots where the second item is missing and stays
             // empty.
             EXPECT_EQ(s.aTribes, (V{"", "T", ""}));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from empty sections, so its check sees only what its own reply
        // produced.
        chart.Face().Sections = FaceSheetSections{};
        Serve(c.reply);
        chart.GetFaceData();
        c.check(chart.Face().Sections);
    }
}

// After a load that filled every list section and the Veteran flag, a load with only a primary
// name must show just the 25 base rows.
TEST_F(Face, NothingOfAnEarlierChartShows) {
    const auto first =
        RowsOf(Counted({Data({{2, "FIRST,ONE"}, {45, "Y"}}), "NAMES`1`OTHER", "MCR`M`1`^^A",
                        "HOME`1`H", "REGS`1`R^1", "ADD`1`A", "TRIBES`1`T", "MCD`D`1`x", "PI`1`P"}));
    // `ASSERT` stops the test if the first load showed nothing, since the second check would then
    // prove nothing.
    ASSERT_TRUE(Has(first, "Other Name(s)"));
    const auto second = RowsOf(Counted({Data({{2, "SECOND,TWO"}})}));
    EXPECT_EQ(second.size(), kTagAlone.size());
    EXPECT_EQ(second[2], "Primary Name|SECOND,TWO");
    // Every section flag must be cleared by the second load itself; the test does not reset them.
    const FaceSheetSections &s = chart.Face().Sections;
    EXPECT_FALSE(s.bOtherNames || s.bMedicare || s.bMedicaid || s.bPrivateInsurance || s.bTribes ||
                 s.bHomeLocation || s.bOtherRegistrations || s.bAdditionalInfo);
}

// `FaceSheetDate` turns an internal date into its display form. `whole` accepts only a full day,
// month and year.
TEST_F(Face, Dates) {
    struct Case {
        std::string internal;
        bool whole;
        std::string shown;
    };
    // For example, 3060101 shows as Jan 1, 2006. A value with a time part, a short value or an
    // empty one gives `<No Data>`. A year alone gives "2006" and a month and year give "01/2006"
    // unless `whole` is set. Month 13 gives "INVALID DATE STRING SENT" unless `whole` is set.
    const Case cases[] = {
        {"3060101", false, "Jan 1, 2006"},
        {"3061231", false, "Dec 31, 2006"},
        {"3060101", true, "Jan 1, 2006"},
        {"3060101.12", false, "<No Data>"},
        {"306010", false, "<No Data>"},
        {"", false, "<No Data>"},
        // A year alone or a month and year is not a date of the file.
        {"3060000", false, "2006"},
        {"3060000", true, "<No Data>"},
        {"3060100", false, "01/2006"},
        {"3060100", true, "<No Data>"},
        {"3061301", false, "INVALID DATE STRING SENT"},
        {"3061301", true, "<No Data>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.internal + (c.whole ? " whole" : ""));
        EXPECT_EQ(FaceSheetDate(c.internal, c.whole), c.shown);
    }
    // Field 3's year-only date shows `<No Data>` in its row, which is what the `whole` form gives,
    // rather than "2006". Field 4's time part and field 47's three digits also give `<No Data>`.
    const auto rows =
        RowsOf(Counted({Data({{3, "3060000"}, {4, "3060101.1"}, {47, "306"}, {45, "Y"}})}));
    EXPECT_EQ(rows[0], "Date File Established|<No Data>");
    EXPECT_EQ(rows[1], "Date Of Last Edit|<No Data>");
    EXPECT_TRUE(Has(rows, "Last Entry Date|<No Data>"));
}

// Each bad reply shows an Error message box and leaves the rows of the last good load in place.
TEST_F(Face, FailuresShowTheirMessageAndKeepTheList) {
    // The rows of the last good load, compared after each failing case.
    const auto kept = RowsOf(Counted({Data({{2, "KEEP,ME"}})}));
    struct Case {
        std::string name, reply, message;
    };
    // Only the -1 reply shows the server's own text. Zero, an empty reply, a non-number, values
    // below -1 and 40000 all show the generic message.
    const Case cases[] = {
        {"empty", "", "No Face Data Returned!"},
        {"zero", "0" + RS, "No Face Data Returned!"},
        {"not a number", "abc" + RS + "DATA" + RS, "No Face Data Returned!"},
        {"server's refusal", "-1" + RS + "Patient 1 does not exist." + RS,
         "Patient 1 does not exist."},
        {"below -1", "-2" + RS + "DATA" + RS, "No Face Data Returned!"},
        {"past 16 bits", "40000" + RS + "DATA" + RS, "No Face Data Returned!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Queued before the call, because the box is raised inside `GetFaceData`.
        Robot::Get().ExpectMsgBox(c.message);
        Serve(c.reply);
        chart.GetFaceData();
        EXPECT_EQ(Rows(chart.lvReferralRec), kept);
        EXPECT_EQ(Robot::Get().MessageBoxes().back().Text, c.message);
        EXPECT_EQ(Robot::Get().MessageBoxes().back().Caption, "Error");
        // The raw reply is stored even when it fails, with one `\x04` byte appended.
        EXPECT_EQ(gsFaceSheetReply, c.reply + "\x04");
    }
}

} // namespace chart_face_test_cases
