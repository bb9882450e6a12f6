// The chart's "Labs" tab: the all-results and one-visit views built from
// the chart data, the specimen mask and its type text, microbiology read
// from the stand-in's "V MICROBIOLOGY" walk, the enlarged list, the
// activation after a dialog and "Change View".
#include "chart_env.h"

#include "vantor/iserver.h"
#include "varnix/recordset/records.h"
#include "varnix/recordset/recordset.h"
#include "zorvane/chart/frmChart_labs.h"

#include <QWidget>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_labs_test_cases {

using namespace zorvane;
using namespace chart_env;

// Two visits with labs, the first with microbiology too, and what was
// found at them, as "ZOR CHARTDATA" sends them.
const std::vector<std::string> kChart = {
    "3260310.1415^VISIT^11^GENERAL MEDICINE^A^LB",
    "3260310.1415^LAB^CBC <<PANEL>>^^^^^^^BLOOD^3260310.16",
    "3260310.1415^LAB^  WBC^1^12.5^H^K/uL^4.5^11^BLOOD^3260310.16",
    "3260310.1415^LAB^  HGB^2^13^^g/dL^12^16^BLOOD^3260310.16",
    "3260310.1415^LAB^GLUCOSE^3^95^^mg/dL^70^^SERUM^3260310.16",
    "3260310.1415^LAB^LIPID <<PANEL>>^^^^^^^SERUM^3260310.16",
    "3260310.1415^LAB^  LDL^4^130^H^mg/dL^^99^SERUM^3260310.16",
    "3260310.1415^MEAS^BLOOD PRESSURE^130/85^5",
    "3260105.093^VISIT^12^LABORATORY^A^L",
    "3260105.093^LAB^UA PROTEIN^5^TRACE^A^^^^URINE^3260105.1",
    "3260105.093^LAB^CSF WBC^6^3^^/uL^0^5^CSF^3260105.1",
    "3260105.093^LAB^MICROALBUMIN^7^12^^mg/g^^30^SERUM URINE^3260105.1",
    "3260105.093^LAB^CSF PROTEIN^8^40^^mg/dL^^^CSF URINE^3260105.1",
    "3260105.093^LAB^RAPID STREP^9^NEG^^^^^THROAT^3260105.1",
    "3260105.093^LAB^MYSTERY^10^^^^^^^3260105.1",
    "3250601.09^VISIT^13^GENERAL MEDICINE^A^",
    "SITEP^Y^N^Y^N",
};

// The stand-in's side: patient 7 with the visits above (and one of last
// year), microbiology of the first visit (one culture in the lab, one with
// changing organisms and drugs, a record repeated, and a second organism
// tested against the drug the first ended with) and of last year's;
// patient 8 with thirty records at one visit; patient 9 without any.
const char *kMicro = R"(
^DPT(7,0)="DOE,JANE^F^2800101"
^DPT(8,0)="MANY,MARA^F^2800101"
^DPT(9,0)="NONE,NED^M^2800101"
^KEMRAVSIT(11,0)="3260310.1415^^^^7^1^A"
^KEMRAVSIT(12,0)="3260105.093^^^^7^1^A"
^KEMRAVSIT(13,0)="3250601.09^^^^7^1^A"
^KEMRAVSIT(21,0)="3260402.10^^^^8^1^A"
^KEMRAVSIT(31,0)="3260402.10^^^^9^1^A"
^KEMRAVMIC(1,0)="URINE CULTURE^7^11^E. COLI^AMPICILLIN^M26 1^R"
^KEMRAVMIC(1,11)="^^URINE^^^^^^R"
^KEMRAVMIC(1,12)="3260310.15"
^KEMRAVMIC(2,0)="URINE CULTURE^7^11^E. COLI^NITROFURANTOIN^M26 1^S"
^KEMRAVMIC(2,11)="^^URINE^^^^^^R"
^KEMRAVMIC(2,12)="3260310.15"
^KEMRAVMIC(3,0)="URINE CULTURE^7^11^KLEBSIELLA^CEFAZOLIN^M26 1^S"
^KEMRAVMIC(3,11)="^^URINE^^^^^^R"
^KEMRAVMIC(3,12)="3260310.15"
^KEMRAVMIC(4,0)="URINE CULTURE^7^11^E. COLI^NITROFURANTOIN^M26 1^S"
^KEMRAVMIC(4,11)="^^URINE^^^^^^R"
^KEMRAVMIC(4,12)="3260310.15"
^KEMRAVMIC(7,0)="URINE CULTURE^7^11^KLEBSIELLA^NITROFURANTOIN^M26 1^R"
^KEMRAVMIC(7,11)="^^URINE^^^^^^R"
^KEMRAVMIC(7,12)="3260310.15"
^KEMRAVMIC(5,0)="BLOOD CULTURE^7^11^^^M26 2^"
^KEMRAVMIC(5,11)="^^BLOOD^^^^^^A"
^KEMRAVMIC(5,12)="3260310.1430"
^KEMRAVMIC(6,0)="THROAT CULTURE^7^13^NORMAL FLORA^^M25 9^"
^KEMRAVMIC(6,11)="^^THROAT^^^^^^R"
)";

// Builds thirty urine-culture records for patient 8 at visit 21, numbered 101 to 130. No record
// has a node 12, and each names a different drug, "DRUG 1" to "DRUG 30", so no two rows of the
// grouped list are the same.
std::string ManyMicro() {
    std::string out;
    for (int i = 1; i <= 30; ++i) {
        // With i from 1 to 30 the subscripts run from 101 to 130, which keeps them clear of the
        // records 1 to 7 in kMicro.
        const std::string n = std::to_string(100 + i);
        // The zero node gives the culture, patient 8, visit 21, organism, drug, accession and
        // result, in the same piece order as kMicro.
        out += "^KEMRAVMIC(" + n + ",0)=\"URINE CULTURE^8^21^E. COLI^DRUG " + std::to_string(i) +
               "^M26 5^S\"\n";
        // Piece 9 of node 11 is the status code: "O" here, which MicroStatusText turns into
        // "Ordered", as the first row of the patient-8 test expects.
        out += "^KEMRAVMIC(" + n + ",11)=\"^^URINE^^^^^^O\"\n";
    }
    return out;
}

// One list row: the item's text, then its sub-items from 1 upward.
struct Row {
    std::string text;
    std::vector<std::string> subs;
};

// Reads every row through the list's 1-based ListItems, taking sub-items 1 to subItems; an empty
// list gives an empty vector.
std::vector<Row> Rows(zor::ListView &list, int subItems) {
    std::vector<Row> out;
    for (int i = 1; i <= list.ListItems().Count(); ++i) {
        zor::ListItem &item = list.ListItems()(i);
        Row r{item.Text(), {}};
        for (int s = 1; s <= subItems; ++s)
            r.subs.push_back(item.SubItem(s));
        out.push_back(r);
    }
    return out;
}

// How many sub-items to read comes from the first expected row, so every expected row must have
// that many; an empty expectation reads none and only checks that the list is empty.
void ExpectRows(zor::ListView &list, const std::vector<Row> &expected) {
    const int subs = expected.empty() ? 0 : static_cast<int>(expected.front().subs.size());
    const std::vector<Row> got = Rows(list, subs);
    std::string shown;
    for (const Row &r : got) {
        shown += "[" + r.text + "]";
        for (const std::string &s : r.subs)
            shown += "|" + s;
        shown += "\n";
    }
    // The message prints every row found, so a count mismatch shows the whole list; being an
    // ASSERT, a failure returns from this helper only and the calling test goes on.
    ASSERT_EQ(got.size(), expected.size()) << shown;
    for (size_t i = 0; i < got.size(); ++i) {
        // Tags any failure below with the 1-based row number.
        SCOPED_TRACE("row " + std::to_string(i + 1));
        EXPECT_EQ(got[i].text, expected[i].text);
        EXPECT_EQ(got[i].subs, expected[i].subs);
    }
}

// The column header texts in display order, read 1-based.
std::vector<std::string> Headers(zor::ListView &list) {
    std::vector<std::string> out;
    for (int i = 1; i <= list.ColumnHeaders().Count(); ++i)
        out.push_back(list.ColumnHeaders()(i).Text());
    return out;
}

// The separator row of the all-results view: a single space as the date text and five empty
// sub-items, one for each column after Date/Time.
const Row kBlank{" ", {"", "", "", "", ""}};

// A server that makes no record set (and answers nothing).
class NoRecordSetServer : public vantor::IServer {
public:
    // Every member returns 0 as its status; the getters use the comma operator to set or clear
    // their out value first.
    long put_AccessCode(const std::string &) override { return 0; }
    long put_VerifyCode(const std::string &) override { return 0; }
    long get_IsOpen(int16_t &v) override { return v = 0, 0L; }
    long put_IsOpen(int16_t) override { return 0; }
    long get_ServerPort(int32_t &v) override { return v = 0, 0L; }
    long put_ServerPort(int32_t) override { return 0; }
    long get_Server(std::string &v) override { return v.clear(), 0L; }
    long put_Server(const std::string &) override { return 0; }
    long get_UserName(std::string &v) override { return v.clear(), 0L; }
    long get_DUZ(std::string &v) override { return v.clear(), 0L; }
    long get_DUZ2(std::string &v) override { return v.clear(), 0L; }
    // Answers the same division name that siteText gives division 1.
    long get_Facility(std::string &v) override { return v = "NORTHSIDE CLINIC", 0L; }
    long get_LocalAddress(std::string &v) override { return v.clear(), 0L; }
    long get_ConnectedPort(int32_t &v) override { return v = 0, 0L; }
    long get_QorvelAppID(std::string &v) override { return v.clear(), 0L; }
    long put_QorvelAppID(const std::string &) override { return 0; }
    long get_UCI(std::string &v) override { return v.clear(), 0L; }
    long put_UCI(const std::string &) override { return 0; }
    long get_Connections(int16_t &v) override { return v = 0, 0L; }
    long get_AutoConnect(int16_t &v) override { return v = 0, 0L; }
    long put_AutoConnect(int16_t) override { return 0; }
    long get_DeveloperMode(int16_t &v) override { return v = 0, 0L; }
    long put_DeveloperMode(int16_t) override { return 0; }
    long Connect(int16_t &v) override { return v = 0, 0L; }
    // The only member that sets its out value to -1.
    long Disconnect(int16_t &v) override { return v = -1, 0L; }
    long ClearConnections() override { return 0; }
    // Every request is answered with empty text.
    long Execute(const std::string &, std::string &v) override { return v.clear(), 0L; }
    long get_CardAddress(std::string &v) override { return v.clear(), 0L; }
    long get_LastError(std::string &v) override { return v.clear(), 0L; }
    long EncriptString(const std::string &, int32_t, std::string &v) override {
        return v.clear(), 0L;
    }
    // Hands back an empty object pointer; the test that swaps this server in expects an empty
    // micro list afterward.
    long CreateFileObject(std::shared_ptr<zor::com::Object> &o) override { return o.reset(), 0L; }
    long EncriptSig(const std::string &, std::string &v) override { return v.clear(), 0L; }
    long get_TelnetPort(int32_t &v) override { return v = 23, 0L; }
    long put_TelnetPort(int32_t) override { return 0; }
};

// A chart fixture with the microbiology globals loaded. It records each call of the "MIC" walk so
// tests can check what the client asked for.
class LabsTab : public ChartTest {
protected:
    // With fixtureDictionaryOnly, the globals come from kMicro plus ManyMicro. Of the three users,
    // only the clinician's server keys include ZORLM; the refusal test connects as the clerk, who
    // lacks it.
    zorvane::testenv::Options EnvOptions() override {
        zorvane::testenv::Options o;
        o.fixture = "demo";
        o.fixtureDictionaryOnly = true;
        o.globalsText = std::string(kMicro) + ManyMicro();
        // The clinician holds the microbiology key on the server too.
        o.siteText = "division 1 \"NORTHSIDE CLINIC\" station=101\n"
                     "user 1 \"PROGRAMMER,PAT\" access=PROG1234 verify=PROG!5678 "
                     "access-string=\"@\" divisions=1 keys=\"ZORVANE\"\n"
                     "user 2 \"CLINICIAN,CASEY\" access=CLIN1234 verify=CLIN!5678 divisions=1 "
                     "keys=\"ZORVANE;ZORTLR;ZORLM\"\n"
                     "user 3 \"CLERK,CORA\" access=CLERK123 verify=CLERK!456 divisions=1 "
                     "keys=\"ZORVANE;ZORTLR\"\n";
        return o;
    }
    // The base SetUp must run first because it creates env, which the reindexing and the key setup
    // both use.
    void SetUp() override {
        ChartTest::SetUp();
        // Rebuilds the indexes of these two files from the loaded globals; the failure message
        // names the file that did not reindex.
        for (const char *file : {"9000010", "9000010.25"})
            ASSERT_TRUE(
                varnix::ReindexFile(env->Server().globals(), env->Server().dictionary(), file))
                << file;
        // ZORLM is among these keys; the key test drops it to keep the micro button off.
        env->SetUserKeys({"ZORTLR", "ZORLM", "ZORLT", "ZORLO", "ZORLIL", "ZORLP"});
        // Every chart request is answered with kChart, passed through Counted first.
        SetReply(Counted(kChart));
        // Keep what the client sends the microbiology walk.
        auto walk = varnix::FindScreenedXRef("MIC", "ZORSC1");
        ASSERT_TRUE(walk);
        // Registering under the same names replaces the walk with a wrapper. It logs
        // "start|finish" and then returns whatever the captured original returns.
        varnix::RegisterScreenedXRef("MIC", "ZORSC1",
                                     [this, walk](const varnix::ScreenedWalk &w,
                                                  std::vector<std::string> &iens,
                                                  std::string &error) {
                                         {
                                             // The lock guards finishes against Finishes() reading
                                             // it at the same time.
                                             std::lock_guard<std::mutex> lock(mutex);
                                             finishes.push_back(w.start + "|" + w.finish);
                                         }
                                         // Results and errors come only from the original walk;
                                         // the wrapper changes neither.
                                         return walk(w, iens, error);
                                     });
    }
    // Returns a copy taken under the lock, so the caller can use it after the lock is released.
    std::vector<std::string> Finishes() {
        std::lock_guard<std::mutex> lock(mutex);
        return finishes;
    }
    // A press on row `row` of the visit list, right of its first column.
    void PressVisit(frmChart &c, int row) {
        zor::ListView &list = c.lvLabVisit;
        Robot::Get().ClickAt(list, float(list.ColumnLeft(2) + 300),
                             float(list.RowTop(row) + list.RowHeight() / 2));
    }
    // One "start|finish" entry per walk, in call order.
    std::vector<std::string> finishes;
};

TEST_F(LabsTab, AllResultsGroupByDateAndPanel) {
    InChart([&](frmChart &c) {
        // Twelve counts every LAB line of kChart, the two panel headers included.
        EXPECT_EQ(c.frLabResults.Caption(), " All Tests (12) <All>");
        EXPECT_EQ(Headers(c.lvLabResults),
                  (std::vector<std::string>{"Date/Time", "Test", "Result", "Units", "Normals",
                                            "Specimen"}));
        // The Test column is sized in widths of "X" and the Normals column in widths of "9".
        const int x = c.TextWidth("X"), nine = c.TextWidth("9");
        EXPECT_EQ(c.lvLabResults.ColumnHeaders()(2).Width(), 32 * x);
        EXPECT_EQ(c.lvLabResults.ColumnHeaders()(5).Width(), 15 * nine);
        // Normals show high then low: WBC's 4.5 and 11 become "11-4.5", while a single bound
        // stands alone, as in glucose's "70". Each result is the value, two spaces and the flag.
        // The first row of each date carries the date with a trailing space; the other rows carry
        // a single space.
        ExpectRows(c.lvLabResults,
                   {
                       kBlank,
                       {"03/10/26@14:15 ", {"CBC <<PANEL>>", "  ", "", "", "BLOOD"}},
                       {" ", {"  WBC", "12.5  H", "K/uL", "11-4.5", "BLOOD"}},
                       {" ", {"  HGB", "13  ", "g/dL", "16-12", "BLOOD"}},
                       kBlank, // after the panel's members
                       {" ", {"GLUCOSE", "95  ", "mg/dL", "70", "SERUM"}},
                       kBlank, // before a later panel
                       {" ", {"LIPID <<PANEL>>", "  ", "", "", "SERUM"}},
                       {" ", {"  LDL", "130  H", "mg/dL", "99", "SERUM"}},
                       kBlank,
                       {"01/05/26@09:30 ", {"UA PROTEIN", "TRACE  A", "", "", "URINE"}},
                       {" ", {"CSF WBC", "3  ", "/uL", "5-0", "CSF"}},
                       {" ", {"MICROALBUMIN", "12  ", "mg/g", "30", "SERUM URINE"}},
                       {" ", {"CSF PROTEIN", "40  ", "mg/dL", "", "CSF URINE"}},
                       {" ", {"RAPID STREP", "NEG  ", "", "", "THROAT"}},
                       {" ", {"MYSTERY", "  ", "", "", ""}},
                   });
        // In the lab view the Labs button is off and Microbiology is on.
        EXPECT_FALSE(c.cmdLabs.Enabled());
        EXPECT_TRUE(c.cmdMicro.Enabled());
    });
}

// The specimen frame is hidden and nothing shows it: no user reaches its
// boxes and buttons, so these tests set them as the window's code does.
TEST_F(LabsTab, SpecimenMaskFiltersAndNamesTheTypes) {
    // Which boxes to tick, by index, the caption expected, and the tests expected; an empty test
    // list skips the row check.
    struct Case {
        std::vector<int> ticked;
        std::string caption;
        std::vector<std::string> tests;
    };
    // Boxes 0 to 3 stand for Bld, Urn, Csf and Oth. Ticking 0 and 2 gives 9 tests: seven of class
    // blood (the serum, serum-urine and panel lines count as blood) and the two CSF tests.
    const Case cases[] = {
        {{1}, " All Tests (1) <Urn>", {"UA PROTEIN"}},
        {{2}, " All Tests (2) <Csf>", {"CSF WBC", "CSF PROTEIN"}},
        {{3}, " All Tests (2) <Oth>", {"RAPID STREP", "MYSTERY"}},
        {{0, 2}, " All Tests (9) <Bld,Csf>", {}},
        {{}, " All Tests (12) <All>", {}},
    };
    InChart([&](frmChart &c) {
        for (const Case &k : cases) {
            SCOPED_TRACE(k.caption);
            // Every box is cleared first so each case starts from nothing ticked.
            for (int i = 0; i <= 3; ++i)
                c.ckbLabSpec[i].SetValue(zor::vbUnchecked);
            for (int i : k.ticked)
                c.ckbLabSpec[i].SetValue(zor::vbChecked);
            // Setting the button's value runs its click, which redisplays the results with the new
            // mask.
            c.cmdRedispTests.SetValue(true);
            EXPECT_EQ(c.frLabResults.Caption(), k.caption);
            if (k.tests.empty()) continue;
            std::vector<std::string> tests;
            // Only the Test column is read, and the blank separator rows are dropped.
            for (const Row &r : Rows(c.lvLabResults, 1))
                if (!r.subs[0].empty()) tests.push_back(r.subs[0]);
            EXPECT_EQ(tests, k.tests);
        }
        // "All" ticks the boxes again.
        c.ckbLabSpec[0].SetValue(zor::vbUnchecked);
        // "All" sets the mask back to 15 (1+2+4+8) along with the boxes.
        c.cmdSpecAll.SetValue(true);
        EXPECT_EQ(gnLabSpecimenTypes, 15);
        EXPECT_EQ(c.frLabResults.Caption(), " All Tests (12) <All>");
    });
}

TEST(LabSpecimens, ClassesAndTypeTexts) {
    // Per these cases, a blood word anywhere makes class 1, even ahead of CSF ("CSF PLASMA"); CSF
    // beats urine ("URINE CSF" gives 4). Matching is case-sensitive, since "serum" falls to 8, as
    // do the empty text and THROAT.
    const std::pair<const char *, int> classes[] = {
        {"", 8},          {"BLOOD", 1},  {"SERUM", 1},       {"PLASMA", 1},      {"WHOLE BLOOD", 1},
        {"URINE", 2},     {"CSF", 4},    {"SERUM URINE", 1}, {"URINE SERUM", 1}, {"CSF URINE", 4},
        {"URINE CSF", 4}, {"THROAT", 8}, {"serum", 8},       {"CSF PLASMA", 1},
    };
    for (const auto &[specimen, expected] : classes)
        EXPECT_EQ(SpecimenClass(specimen), expected) << specimen;
    // Bits 1, 2, 4 and 8 name Bld, Urn, Csf and Oth, joined in that order; only the full mask 15
    // reads "<All>", while 7 still lists three names.
    const std::pair<int, const char *> texts[] = {
        {15, "<All>"},         {1, "<Bld>"},         {2, "<Urn>"}, {3, "<Bld,Urn>"},
        {4, "<Csf>"},          {5, "<Bld,Csf>"},     {8, "<Oth>"}, {9, "<Bld,Oth>"},
        {14, "<Urn,Csf,Oth>"}, {7, "<Bld,Urn,Csf>"},
    };
    for (const auto &[mask, expected] : texts)
        EXPECT_EQ(SpecimenTypeString(mask), expected) << mask;
    // R, A and O become words; any other code, the empty one included, comes back unchanged.
    const std::pair<const char *, const char *> statuses[] = {
        {"R", "Done"}, {"A", "In Lab"}, {"O", "Ordered"}, {"X", "X"}, {"", ""}};
    for (const auto &[code, text] : statuses)
        EXPECT_EQ(MicroStatusText(code), text) << code;
}

TEST_F(LabsTab, APatientWithoutLabsShowsOneBlankRow) {
    // A visit line with no lab lines.
    SetReply(Counted({"3260310.1415^VISIT^11^GENERAL MEDICINE^A^"}));
    InChart([&](frmChart &c) {
        // With no labs the results hold one empty entry rather than none, so the caption counts 1
        // and a single row shows the "  " joint of an empty value and flag.
        ASSERT_EQ(gaLabResults, std::vector<std::string>{""});
        EXPECT_EQ(c.frLabResults.Caption(), " All Tests (1) <All>");
        ExpectRows(c.lvLabResults, {{" ", {"", "  ", "", "", ""}}});
    });
}

// A single blood result filtered to urine only.
TEST_F(LabsTab, NoResultLeftAfterFilteringLeavesTheCountEmpty) {
    SetReply(Counted({"3260310.1415^VISIT^11^GENERAL MEDICINE^A^L",
                      "3260310.1415^LAB^HGB^1^13^^g/dL^12^16^BLOOD^3260310.16"}));
    InChart([&](frmChart &c) {
        for (int i : {0, 2, 3})
            c.ckbLabSpec[i].SetValue(zor::vbUnchecked);
        c.cmdRedispTests.SetValue(true);
        // When nothing survives the filter the count in the caption is left empty, unlike the
        // one-blank-row case above.
        EXPECT_EQ(c.frLabResults.Caption(), " All Tests () <Urn>");
        EXPECT_EQ(c.lvLabResults.ListItems().Count(), 0);
    });
}

TEST_F(LabsTab, AVisitClickedBesideItsFirstColumnShowsItsResults) {
    InChart([&](frmChart &c) {
        // Only two visits are listed; the third visit line has no lab lines.
        ASSERT_EQ(c.lvLabVisit.ListItems().Count(), 2);
        // The second visit has no microbiology: the button goes off.
        PressVisit(c, 2);
        EXPECT_EQ(c.Labs().sChosenLabVisit, "01/05/26@09:30");
        EXPECT_TRUE(c.lvLabVisit.ListItems()(2).Selected());
        EXPECT_FALSE(c.cmdMicro.Enabled());
        EXPECT_EQ(c.frLabResults.Caption(), " 6 Tests For Chosen Visit: 01/05/26@09:30  <All>");
        // In the one-visit view the Test column is 16 widths of "X", half its 32 in all results.
        EXPECT_EQ(c.lvLabResults.ColumnHeaders()(2).Width(), 16 * c.TextWidth("X"));
        EXPECT_EQ(c.lvLabResults.ListItems().Count(), 6);
        // The visit's first row carries the date; later rows carry a single space.
        EXPECT_EQ(c.lvLabResults.ListItems()(1).Text(), "01/05/26@09:30 ");
        EXPECT_EQ(c.lvLabResults.ListItems()(2).Text(), " ");

        // The first visit: its panels, without the leading separator.
        PressVisit(c, 1);
        EXPECT_TRUE(c.cmdMicro.Enabled());
        // Six counts CBC, WBC, HGB, GLUCOSE, LIPID and LDL; the eight rows add two separators.
        EXPECT_EQ(c.frLabResults.Caption(), " 6 Tests For Chosen Visit: 03/10/26@14:15  <All>");
        ExpectRows(c.lvLabResults,
                   {
                       {"03/10/26@14:15 ", {"CBC <<PANEL>>", "  ", "", "", "BLOOD"}},
                       {" ", {"  WBC", "12.5  H", "K/uL", "11-4.5", "BLOOD"}},
                       {" ", {"  HGB", "13  ", "g/dL", "16-12", "BLOOD"}},
                       kBlank,
                       {" ", {"GLUCOSE", "95  ", "mg/dL", "70", "SERUM"}},
                       kBlank,
                       {" ", {"LIPID <<PANEL>>", "  ", "", "", "SERUM"}},
                       {" ", {"  LDL", "130  H", "mg/dL", "99", "SERUM"}},
                   });

        // Below the last row nothing is chosen.
        const std::string before = c.frLabResults.Caption();
        // x = 300 and two row heights below row 2's top lands past the last of the two rows, so no
        // visit is chosen and the caption stays as it was.
        Robot::Get().ClickAt(c.lvLabVisit, 300,
                             float(c.lvLabVisit.RowTop(2) + 2 * c.lvLabVisit.RowHeight()));
        EXPECT_EQ(c.frLabResults.Caption(), before);
        // A press on the visit's own column chooses it as well.
        Robot::Get().ChooseRow(c.lvLabVisit, 2);
        EXPECT_EQ(c.frLabResults.Caption(), " 6 Tests For Chosen Visit: 01/05/26@09:30  <All>");

        // Filtered to urine, the first visit has nothing to show.
        for (int i : {0, 2, 3})
            c.ckbLabSpec[i].SetValue(zor::vbUnchecked);
        PressVisit(c, 1);
        // The one-visit view writes 0 where all results would leave the count empty.
        EXPECT_EQ(c.frLabResults.Caption(), " 0 Tests For Chosen Visit: 03/10/26@14:15  <Urn>");
        EXPECT_EQ(c.lvLabResults.ListItems().Count(), 0);
    });
}

TEST_F(LabsTab, ActivationShowsTheChosenVisitAgainAndReenablesMicro) {
    // Shows that the replaced opener really ran, so the activation came from a closed dialog.
    bool opened = false;
    InChart([&](frmChart &c) {
        PressVisit(c, 2);
        EXPECT_FALSE(c.cmdMicro.Enabled());
        for (int i = 0; i <= 3; ++i)
            c.ckbLabSpec[i].SetValue(zor::vbUnchecked);
        // A window opened from the tab closes: the chart is activated.
        Robot::Get().OnModal("frmEmpty", [](zor::Form &f) { f.Unload(); });
        // The Trend opener is swapped for a bare modal form, so cmdTrends opens and closes a
        // window without the real trend window.
        ChartOpeners().Trend = [&] {
            opened = true;
            zor::Form dialog("frmEmpty");
            dialog.Show(zor::vbModal);
        };
        Robot::Get().Click(c, "cmdTrends");
        EXPECT_TRUE(opened);
        // Activation re-shows the chosen visit with every specimen type again, and turns
        // Microbiology back on even though that visit had turned it off.
        EXPECT_EQ(c.frLabResults.Caption(), " 6 Tests For Chosen Visit: 01/05/26@09:30  <All>");
        EXPECT_TRUE(c.cmdMicro.Enabled());
        EXPECT_FALSE(c.cmdLabs.Enabled());
    });
}

TEST_F(LabsTab, ActivationInAllResultsTicksEverySpecimenAgain) {
    Robot::Get().OnModal("frmEmpty", [](zor::Form &f) { f.Unload(); });
    ChartOpeners().OrderTests = [] {
        zor::Form dialog("frmEmpty");
        dialog.Show(zor::vbModal);
    };
    auto versions = goPackageVersions.Get();
    ASSERT_TRUE(versions);
    // Both tests here that click cmdOrderLabs set the Lab version to 5.2 before the chart opens.
    versions->put_Value("Lab", "5.2");
    InChart([&](frmChart &c) {
        for (int i : {0, 2, 3})
            c.ckbLabSpec[i].SetValue(zor::vbUnchecked);
        c.cmdRedispTests.SetValue(true);
        ASSERT_EQ(c.frLabResults.Caption(), " All Tests (1) <Urn>");
        Robot::Get().Click(c, "cmdOrderLabs");
        // Activation from the all-results view ticks every box again: mask 15, all 16 rows and the
        // visit list enabled.
        EXPECT_EQ(c.frLabResults.Caption(), " All Tests (12) <All>");
        EXPECT_EQ(gnLabSpecimenTypes, 15);
        EXPECT_EQ(c.lvLabResults.ListItems().Count(), 16);
        EXPECT_TRUE(c.lvLabVisit.Enabled());
    });
}

TEST_F(LabsTab, MicrobiologyGroupsTheVisitsCultures) {
    InChart([&](frmChart &c) {
        // Before any visit was chosen the caption names none.
        Robot::Get().Click(c, "cmdMicro");
        // No visit chosen yet, so the caption has nothing after "For".
        EXPECT_EQ(c.frLabResults.Caption(), " Microbiology Results For  ");
        EXPECT_NE(c.frLabResults.Caption().find("Microbiology"), std::string::npos);
        EXPECT_FALSE(c.cmdMicro.Enabled());
        EXPECT_TRUE(c.cmdLabs.Enabled());
        EXPECT_FALSE(c.lvLabVisit.Enabled());
        // The pointer is back to the default once the list is filled.
        EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
        EXPECT_EQ(
            Headers(c.lvLabResults),
            (std::vector<std::string>{"Visit Date/Time", "Culture", "Status", "Organism", "Drugs",
                                      "Result", "Specimen", "Accession", "Collection Date"}));
        // Exactly one walk is made, and it starts at patient 7.
        EXPECT_EQ(Finishes(), std::vector<std::string>{"7|01/01/26`12/12/26`10`0`2"});
        // Last year's visit is outside the view; the culture in the lab
        // sorts first; a repeated record leaves a bare row.
        const std::string when = "03/10/26@15:00 ";
        // The visit date shows on the first row only, and the culture name and specimen on the
        // first row of each culture. The organism shows only when it changes; record 4 repeats
        // record 2 and leaves the bare row; the throat culture of visit 13 is absent.
        ExpectRows(
            c.lvLabResults,
            {
                {"03/10/26@14:15 ",
                 {"BLOOD CULTURE", "In Lab", "", "", "", "BLOOD", "M26 2", "03/10/26@14:30 "}},
                {" ",
                 {"URINE CULTURE", "Done", "E. COLI", "AMPICILLIN", "R", "URINE", "M26 1", when}},
                {" ", {"", "Done", "", "NITROFURANTOIN", "S", "", "M26 1", when}},
                {" ", {"", "", "", "", "", "", "", ""}},
                {" ", {"", "Done", "KLEBSIELLA", "CEFAZOLIN", "S", "", "M26 1", when}},
                // The same drug as the organism before still shows.
                {" ", {"", "Done", "", "NITROFURANTOIN", "R", "", "M26 1", when}},
            });
        // Back to the lab results.
        Robot::Get().Click(c, "cmdLabs");
        // Back in the lab view the visits are enabled again and the two buttons trade places.
        EXPECT_TRUE(c.lvLabVisit.Enabled());
        EXPECT_FALSE(c.cmdLabs.Enabled());
        EXPECT_TRUE(c.cmdMicro.Enabled());
        EXPECT_EQ(c.frLabResults.Caption(), " All Tests (12) <All>");

        // After a visit was chosen the caption names it.
        PressVisit(c, 1);
        Robot::Get().Click(c, "cmdMicro");
        // Now the caption carries the chosen visit's date and time.
        EXPECT_EQ(c.frLabResults.Caption(), " Microbiology Results For 03/10/26@14:15 ");
    });
}

TEST_F(LabsTab, MicrobiologyListsEveryRecordAndSaysWhenThereIsNone) {
    // Patient 8 holds the thirty records from ManyMicro.
    gsPatientIEN = "8";
    InChart([&](frmChart &c) {
        Robot::Get().Click(c, "cmdMicro");
        // Every record gets a row: none repeats, so none is blanked or dropped.
        ASSERT_EQ(c.lvLabResults.ListItems().Count(), 30);
        EXPECT_EQ(c.lvLabResults.ListItems()(1).Text(), "04/02/26@10:00 ");
        EXPECT_EQ(c.lvLabResults.ListItems()(1).SubItem(2), "Ordered");
        EXPECT_EQ(c.lvLabResults.ListItems()(30).SubItem(4), "DRUG 30");
    });
    // Patient 9 has a visit but no microbiology.
    gsPatientIEN = "9";
    InChart([&](frmChart &c) {
        Robot::Get().Click(c, "cmdMicro");
        // The message stands as the text of a single row with no sub-items.
        ExpectRows(c.lvLabResults, {{"No Microbiology Data Found", {}}});
        EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
    });
}

TEST_F(LabsTab, MicrobiologyFollowsTheKeyAndSurvivesARefusal) {
    // Without the key the button stays off.
    env->SetUserKeys({"ZORTLR"});
    InChart([&](frmChart &c) {
        EXPECT_FALSE(c.cmdMicro.Enabled());
        // Choosing a visit does not turn the button on without the key.
        PressVisit(c, 1);
        EXPECT_FALSE(c.cmdMicro.Enabled());
    });
    // A server that refuses the walk: an empty list, the pointer back.
    env->Disconnect();
    ASSERT_TRUE(env->Connect("CLERK123", "CLERK!456")) << env->Error();
    // The client keys include ZORLM while the clerk's server keys do not, so the button is on but
    // the server refuses the walk.
    env->SetClientKeys({"ZORTLR", "ZORLM"});
    InChart([&](frmChart &c) {
        Robot::Get().Click(c, "cmdMicro");
        EXPECT_EQ(c.lvLabResults.ListItems().Count(), 0);
        EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
        // The visit list stays off, as in any micro view, even though nothing was listed.
        EXPECT_FALSE(c.lvLabVisit.Enabled());
    });
}

TEST_F(LabsTab, NoRecordSetLeavesTheMicroListEmptyWithTheArrowBack) {
    InChart([&](frmChart &c) {
        auto real = goServer.Get();
        // The server is swapped only for the click and put back before the checks, so later calls
        // reach the real server.
        goServer.Reset(std::make_shared<NoRecordSetServer>());
        Robot::Get().Click(c, "cmdMicro");
        goServer.Reset(real);
        EXPECT_EQ(c.lvLabResults.ListItems().Count(), 0);
        EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
        // As with a refusal: an empty list, the default pointer and the visits off.
        EXPECT_FALSE(c.lvLabVisit.Enabled());
    });
}

TEST_F(LabsTab, ActivationInMicroReturnsToLabsButKeepsTheVisitsOff) {
    Robot::Get().OnModal("frmEmpty", [](zor::Form &f) { f.Unload(); });
    // An IntLabs window opened and closed while in the micro view activates the chart.
    ChartOpeners().IntLabs = [] {
        zor::Form dialog("frmEmpty");
        dialog.Show(zor::vbModal);
    };
    InChart([&](frmChart &c) {
        Robot::Get().Click(c, "cmdMicro");
        Robot::Get().Click(c, "cmdIntLabs");
        // Activation returns to all results but leaves the visit list off, unlike activation from
        // the lab view.
        EXPECT_EQ(c.frLabResults.Caption(), " All Tests (12) <All>");
        EXPECT_FALSE(c.lvLabVisit.Enabled());
        EXPECT_FALSE(c.cmdLabs.Enabled());
        EXPECT_TRUE(c.cmdMicro.Enabled());
    });
}

// A control's place on its window, in pixels.
QRect OnWindow(frmChart &c, zor::Control &k) {
    // Maps the control's widget origin into the chart's widget coordinates and keeps its size.
    QWidget *w = k.Widget();
    return QRect(w->mapTo(c.Widget(), QPoint(0, 0)), w->size());
}

// Whether a click at the middle of the control would reach it: the widget
// the window finds there is the control's own, or one inside it.
bool ReachedAtItsMiddle(frmChart &c, zor::Control &k) {
    // childAt returns the topmost visible child at the point, so a widget lying over the control
    // makes this false.
    QWidget *top = c.Widget();
    QWidget *hit = top->childAt(OnWindow(c, k).center());
    return hit && (hit == k.Widget() || k.Widget()->isAncestorOf(hit));
}

TEST_F(LabsTab, PlusEnlargesTheListAndRestoresTheLayout) {
    Robot::Get().OnModal("frmEmpty", [](zor::Form &f) { f.Unload(); });
    ChartOpeners().Trend = [] {
        zor::Form dialog("frmEmpty");
        dialog.Show(zor::vbModal);
    };
    InChart([&](frmChart &c) {
        // Gets the button by name from the window.
        auto &plus = Robot::Get().Get<zor::CommandButton>(c, "cmdPlus");
        EXPECT_EQ(plus.Caption(), "+");
        EXPECT_TRUE(plus.FontBold());
        // The frame's left, top, width and height and the list's width and height; the defaulted
        // == compares all six.
        struct Layout {
            int fl, ft, fw, fh, lw, lh;
            bool operator==(const Layout &) const = default;
        };
        auto layout = [&] {
            return Layout{c.frLabResults.Left(),   c.frLabResults.Top(),   c.frLabResults.Width(),
                          c.frLabResults.Height(), c.lvLabResults.Width(), c.lvLabResults.Height()};
        };
        const Layout before = layout();
        Robot::Get().Click(plus);
        EXPECT_EQ(plus.Caption(), "-");
        // The whole page from under the tab strip down to the buttons that
        // stay: the caption and "-" in reach, no button over a row.
        EXPECT_EQ(c.frLabResults.Left(), 0);
        // The enlarged frame runs from the tab's client top to 60 units above cmdTrends.
        EXPECT_EQ(c.frLabResults.Top(), c.tabChart.ClientTop());
        EXPECT_EQ(c.frLabResults.Width(), c.tabChart.Width());
        EXPECT_EQ(c.frLabResults.Top() + c.frLabResults.Height(), c.cmdTrends.Top() - 60);
        EXPECT_GT(c.frLabResults.Height(), before.fh + c.frLabVisits.Height());
        // The list keeps its left margin on both sides of the full tab width.
        EXPECT_EQ(c.lvLabResults.Width(), c.tabChart.Width() - 2 * c.lvLabResults.Left());
        // The list is shorter than the frame by 1.3 times its own top, rounded down by int: a
        // frame 5000 high with the list at 200 leaves 5000 - 260 = 4740.
        EXPECT_EQ(c.lvLabResults.Height(),
                  int(c.frLabResults.Height() - 1.3 * c.lvLabResults.Top()));
        // The side buttons are hidden while the list is enlarged.
        for (zor::CommandButton *b : {&c.cmdMicro, &c.cmdLabs, &c.cmdIntLabs})
            EXPECT_FALSE(b->Visible()) << b->Name();
        EXPECT_FALSE(c.frLabVisits.Visible()) << "covered, and hidden so as not to show through";
        EXPECT_TRUE(c.cmdTrends.Visible());
        // What a click at each control's middle reaches is that control.
        for (zor::Control *k : std::initializer_list<zor::Control *>{
                 &plus, &c.cmdTrends, &c.cmdOrderLabs, &c.cmdChangeVView, &c.cmdPrintLabs})
            EXPECT_TRUE(ReachedAtItsMiddle(c, *k)) << k->Name();
        // Every button that stays visible lies outside the list's rectangle.
        const QRect rows = OnWindow(c, c.lvLabResults);
        for (zor::Control *k : std::initializer_list<zor::Control *>{
                 &c.cmdTrends, &c.cmdOrderLabs, &c.cmdChangeVView, &c.cmdPrintLabs})
            EXPECT_FALSE(rows.intersects(OnWindow(c, *k))) << k->Name();
        // The enlarged list keeps its size across views: a window opened and
        // closed redisplays the results.
        Robot::Get().Click(c.cmdTrends);
        EXPECT_EQ(c.frLabResults.Caption(), " All Tests (12) <All>");
        EXPECT_EQ(c.frLabResults.Width(), c.tabChart.Width());
        ASSERT_TRUE(ReachedAtItsMiddle(c, plus));
        // A second press restores the exact six-value layout saved at the start.
        Robot::Get().Click(plus);
        EXPECT_EQ(plus.Caption(), "+");
        EXPECT_TRUE(layout() == before);
        for (zor::CommandButton *b : {&c.cmdMicro, &c.cmdLabs, &c.cmdIntLabs})
            EXPECT_TRUE(b->Visible()) << b->Name();
        EXPECT_TRUE(c.frLabVisits.Visible());
        // After restoring, the visit list and the side buttons can be reached again.
        for (zor::Control *k : std::initializer_list<zor::Control *>{
                 &plus, &c.lvLabVisit, &c.cmdMicro, &c.cmdLabs, &c.cmdIntLabs, &c.cmdTrends})
            EXPECT_TRUE(ReachedAtItsMiddle(c, *k)) << k->Name();
    });
}

TEST_F(LabsTab, TheLabWindowsOpenThroughTheirOpeners) {
    std::vector<std::string> opened;
    // Each opener records its name, so the order of clicks can be compared.
    ChartOpeners().Trend = [&] { opened.push_back("Trend"); };
    ChartOpeners().OrderTests = [&] { opened.push_back("OrderTests"); };
    ChartOpeners().IntLabs = [&] { opened.push_back("IntLabs"); };
    auto versions = goPackageVersions.Get();
    ASSERT_TRUE(versions);
    versions->put_Value("Lab", "5.2");
    InChart([&](frmChart &c) {
        EXPECT_EQ(c.cmdTrends.Caption(), "Graph");
        // The "&" marks b as the button's access key.
        EXPECT_EQ(c.cmdMicro.Caption(), "Micro&biology");
        for (const char *b : {"cmdTrends", "cmdOrderLabs", "cmdIntLabs"})
            Robot::Get().Click(c, b);
    });
    EXPECT_EQ(opened, (std::vector<std::string>{"Trend", "OrderTests", "IntLabs"}));
}

TEST_F(LabsTab, ChangeViewCancelledOrAcceptedWithNewDates) {
    // A cancelled dialog: gbDialogOK is false and the dates are left alone.
    Openers().ChangeView = [] { gbDialogOK = kFalse; };
    InChart([&](frmChart &c) {
        PressVisit(c, 1);
        const size_t before = Requests().size();
        Robot::Get().Click(c, "cmdChangeVView");
        // Cancelling sends no request and keeps the chosen visit's results.
        EXPECT_EQ(Requests().size(), before);
        EXPECT_EQ(c.frLabResults.Caption(), " 6 Tests For Chosen Visit: 03/10/26@14:15  <All>");

        Openers().ChangeView = [] {
            gsDataViewStart = "03/01/26";
            gsDataViewEnd = "03/31/26";
            gbDialogOK = kTrue;
        };
        // The new reply keeps the first visit, its CBC panel with two members and the closing line
        // of kChart.
        SetReply(Counted({kChart[0], kChart[1], kChart[2], kChart[3], kChart.back()}));
        Robot::Get().Click(c, "cmdChangeVView");
        ASSERT_EQ(Requests().size(), before + 1);
        // The request carries patient 7, the view's two numbers and the dates the dialog set.
        EXPECT_EQ(Requests().back(), "ZOR CHARTDATA^7^2^10^03/01/26^03/31/26");
        // The visit chosen is still listed and stays chosen: its results.
        EXPECT_EQ(c.lvLabVisit.ListItems().Count(), 1);
        ASSERT_NE(c.lvLabVisit.SelectedItem(), nullptr);
        // Three counts the panel and its two members, all that the new reply has for the visit.
        EXPECT_EQ(c.frLabResults.Caption(), " 3 Tests For Chosen Visit: 03/10/26@14:15  <All>");
        EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
    });
}

TEST_F(LabsTab, TheUncalledRoutinesWorkAsWritten) {
    InChart([&](frmChart &c) {
        // The visit list refilled with every visit; its caption by the view.
        struct Case {
            int option, number;
            std::string start, end, caption;
        };
        const Case cases[] = {
            {1, 10, "01/01/26", "12/12/26", " Last 3 Visits (01/01/26 Thru 12/12/26)"},
            {1, 10, "01/01/26", "", " Last 3 Visits Starting At 01/01/26"},
            {1, 10, "", "", "Last 3 Visits "},
            {2, 10, "01/01/26", "12/12/26", " All Lab Visits 01/01/26 Thru 12/12/26 ( 3)"},
            {2, 10, "01/01/26", "", " 3 All Lab Visits Starting At 01/01/26 ( 3)"},
            {2, 10, "", "", " All Lab Visits ( 3)"},
            {3, 9999, "01/01/26", "12/12/26",
             " All Lab Visits 01/01/26 Thru 12/12/26 With Labs Only ( 3)"},
            {3, 9999, "", "", " All Visits With Labs Only ( 3)"},
            {3, 5, "01/01/26", "", " Last 3 Visits With Labs Starting At 01/01/26"},
            {3, 5, "", "", " Last 3 Visits With Labs "},
        };
        // GetVisitData is called directly for each view. The captions count the three visits
        // found, not gnViewNumber: option 1 with number 10 still reads "Last 3".
        for (const Case &k : cases) {
            gnViewOption = int16_t(k.option);
            gnViewNumber = int16_t(k.number);
            gsDataViewStart = k.start;
            gsDataViewEnd = k.end;
            c.GetVisitData();
            EXPECT_EQ(c.frLabVisits.Caption(), k.caption);
        }
        ASSERT_EQ(c.lvLabVisit.ListItems().Count(), 3);
        // Refilled this way the list holds all three visits, the one without labs included, with
        // an empty second sub-item.
        EXPECT_EQ(c.lvLabVisit.ListItems()(3).Text(), "06/01/25@09:00");
        EXPECT_EQ(c.lvLabVisit.ListItems()(3).SubItem(2), "");
        EXPECT_EQ(c.lvLabVisit.ListItems()(3).Tag(), "16");

        // The hidden "Clear" takes the chosen visit away.
        PressVisit(c, 1);
        EXPECT_TRUE(c.cmdVisitClear.Enabled());
        c.cmdVisitClear.Click();
        EXPECT_EQ(c.lvLabVisit.SelectedItem(), nullptr);
        EXPECT_FALSE(c.cmdVisitClear.Enabled());
        EXPECT_EQ(c.frLabResults.Caption(), " All Tests (12) <All>");

        for (int i = 0; i <= 3; ++i)
            c.ckbLabSpec[i].SetValue(zor::vbUnchecked);
        // Returns true here, after every box was cleared, and shows all results again with every
        // type.
        EXPECT_TRUE(c.Labs().ResetSpecimenFilter());
        EXPECT_EQ(c.frLabResults.Caption(), " All Tests (12) <All>");
    });
}

} // namespace chart_labs_test_cases
