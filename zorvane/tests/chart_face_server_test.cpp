// The stand-in's face sheet, asked over the program's own connection: the
// sections it builds from the stored registration data, its refusals, and
// the demo clinic's face sheets.
#include "chart_face_env.h"

#include <algorithm>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_face_server_test_cases {

using namespace zorvane;
using namespace face_env;

class FaceServer : public FaceTest {
protected:
    // Sends the request text as given and returns the raw reply, with its count and any closing
    // byte 4 still in it.
    std::string Ask(const std::string &request) {
        std::string reply;
        goServer->Execute(request, reply);
        return reply;
    }
    // The records of a reply, the count first, byte 4 dropped.
    static std::vector<std::string> Records(const std::string &reply) {
        std::vector<std::string> out;
        // Cuts at the first byte 4; with none, find gives npos and the whole reply is kept.
        std::string text = reply.substr(0, reply.find('\x04'));
        size_t start = 0;
        // A closing separator ends the loop without pushing an empty record: "2\x1eA\x1eB\x1e"
        // gives "2", "A", "B". A last record without one is pushed whole, and then the loop breaks
        // on npos.
        while (start < text.size()) {
            const size_t end = text.find(RS, start);
            out.push_back(text.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return out;
    }
    // Returns field n (1-based) of a backquote-separated record, or an empty string when there are
    // fewer than n fields. For the last field, find gives npos, so substr takes the rest:
    // Field("DATA`X", 2) is "X".
    static std::string Field(const std::string &record, int n) {
        size_t start = 0;
        for (int i = 1; i < n; ++i) {
            start = record.find('`', start);
            if (start == std::string::npos) return {};
            ++start;
        }
        return record.substr(start, record.find('`', start) - start);
    }
};

TEST_F(FaceServer, SectionsFromTheStoredRegistration) {
    // Ten records: the count "9", the DATA record, and eight sections.
    const auto records = Records(Ask("ZOR GETFACEDATA^1^"));
    ASSERT_EQ(records.size(), 10u);
    EXPECT_EQ(records[0], "9");
    const std::string &data = records[1];
    EXPECT_EQ(Field(data, 1), "DATA");
    EXPECT_EQ(Field(data, 51), "");
    // Field 50 must close the record: "`C12345678" is 10 characters, so its position plus 10
    // equals the record's length.
    EXPECT_EQ(data.find('`' + std::string("C12345678")) + 10, data.size());
    struct Expect {
        int field;
        std::string value;
    };
    const Expect fields[] = {
        {2, "FULLSHEET,FRIEDA"},
        {3, "2950301"},
        {4, "3261115"},
        {5, "2560704"},
        {6, "VERIFIED"},
        {7, "FEMALE"},
        {8, "900777001"},
        {9, std::to_string(YearsSince(1956, 7, 4))},
        {10, "YRS"},
        {11, "BENEFICIARY"},
        {12, "PINE HOLLOW"},
        {13, "BIRCH"},
        {19, "89011"},
        {44, "FULL CARE"},
        {45, "Y"},
        {47, "2750601"},
        {49, "NO"},
        {50, "C12345678"},
    };
    for (const Expect &e : fields)
        EXPECT_EQ(Field(data, e.field), e.value) << "field " << e.field;
    const std::vector<std::string> sections(records.begin() + 2, records.end());
    EXPECT_EQ(sections, (std::vector<std::string>{
                            "TRIBES`1`RIVER BAND^1/4",
                            "MCR`777001A`2`3210801^^PART A~3210801^3241231^PART B",
                            "MCD`MC777001`1`3200101^3201231^LIMITED",
                            "PI`1`CANYON MUTUAL^P123^3100101^",
                            "NAMES`2`MAIDEN,FRIEDA^FULLSHEET,FREDA",
                            // Division 1 is the user's; the chart at 3 is deleted.
                            "REGS`1`RIVERBEND HEALTH CENTER^2001",
                            "HOME`2`Past the water tower,^green door.",
                            "ADD`1`Hard of hearing.",
                        }));
}

TEST_F(FaceServer, NameAndSexAloneAndSeparatorsInStoredValues) {
    const auto bare = Records(Ask("ZOR GETFACEDATA^2^"));
    ASSERT_EQ(bare.size(), 2u);
    EXPECT_EQ(bare[0], "1");
    EXPECT_EQ(bare[1], Data({{2, "BARESHEET,BENNY"}, {7, "MALE"}}));

    // A value never breaks its record: separators go as blanks.
    const auto marks = Records(Ask("ZOR GETFACEDATA^3^"));
    // The count, the DATA record, and one HOME section.
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(Field(marks[1], 14), "1 2 3 MAIN ST");
    EXPECT_EQ(Field(marks[1], 19), "");
    EXPECT_EQ(marks[2], "HOME`2`left right and on^");
}

TEST_F(FaceServer, RefusesUnknownPatientsAndUsersWithoutTheKey) {
    const std::pair<std::string, std::string> cases[] = {
        {"ZOR GETFACEDATA^99^", "Patient 99 does not exist."},
        {"ZOR GETFACEDATA^^", "No patient was given for the face sheet."},
        {"ZOR GETFACEDATA^1E1^", "Patient 1E1 does not exist."},
        {"ZOR GETFACEDATA^-1^", "Patient -1 does not exist."},
    };
    for (const auto &[request, message] : cases)
        EXPECT_EQ(Records(Ask(request)), (std::vector<std::string>{"-1", message})) << request;

    // Restarts as the clerk, whose site entry lacks ZORTFS, with keysOnServer false; the reply is
    // a refusal whose message names the key.
    Start("CLERK123", "CLERK!456", {"ZORTFS"}, false);
    const auto refused = Records(Ask("ZOR GETFACEDATA^1^"));
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0], "-1");
    EXPECT_NE(refused[1].find("ZORTFS"), std::string::npos);
}

TEST_F(FaceServer, ProgrammerHoldsTheKey) {
    // The programmer is given no keys here, yet the reply still carries a count of 1 rather than
    // -1.
    Start("PROG1234", "PROG!5678", {});
    EXPECT_EQ(Records(Ask("ZOR GETFACEDATA^2^"))[0], "1");
}

// The demo clinic: every patient has a face sheet, and the patients its
// README names show their blocks.
class DemoFaceSheets : public ::testing::Test {
protected:
    // Builds its own environment on the demo fixture with one division. No patient, view or chart
    // hooks are set, unlike FaceTest.
    void SetUp() override {
        Robot::Get().Reset();
        zorvane::testenv::Options o;
        o.fixture = "demo";
        o.siteText = "division 1 \"NORTHSIDE CLINIC\" station=101\n";
        env = std::make_unique<zorvane::testenv::TestEnv>(o);
        ASSERT_TRUE(env->Ok()) << env->Error();
    }
    void TearDown() override {
        Robot::Get().CheckAllUsed();
        env.reset();
    }
    std::string Ask(const std::string &patient) {
        std::string reply;
        goServer->Execute("ZOR GETFACEDATA^" + patient + "^", reply);
        // Returns the reply up to byte 4, so HasSection and the substring checks below see only
        // the records.
        return reply.substr(0, reply.find('\x04'));
    }
    static bool HasSection(const std::string &reply, const std::string &tag) {
        // A tag counts only after a record separator, so it matches a section record and not text
        // inside the DATA record.
        return reply.find(RS + tag + "`") != std::string::npos;
    }
    std::unique_ptr<zorvane::testenv::TestEnv> env;
};

TEST_F(DemoFaceSheets, EveryPatientHasOne) {
    for (int ien = 1; ien <= 456; ++ien) {
        const std::string reply = Ask(std::to_string(ien));
        // rfind from just after the first separator succeeds only if "DATA`" starts exactly there,
        // so the first record after the count is the DATA record.
        ASSERT_EQ(reply.rfind("DATA`", reply.find(RS) + 1), reply.find(RS) + 1) << ien;
        EXPECT_NE(reply.substr(0, 2), "-1") << ien;
    }
    const std::string full = Ask("1");
    for (const char *tag : {"TRIBES", "MCR", "MCD", "PI", "NAMES", "REGS", "HOME", "ADD"})
        EXPECT_TRUE(HasSection(full, tag)) << tag;
    EXPECT_NE(full.find("MCR`900001000A`2`"), std::string::npos);
    // Registered with the name and sex alone.
    const std::string bare = Ask("35");
    EXPECT_EQ(bare.substr(0, 2), "1" + RS);
    // Only fields 2 and 7 are set. The DATA record has 49 backquotes in all: 6 up to FEMALE and 43
    // for the empty fields 8 to 50.
    EXPECT_EQ(bare.substr(0, bare.find(RS, 2)),
              "1" + RS + "DATA`SPARROWHAWK,SYLVIE`````FEMALE" + std::string(43, '`'));
    // No field of the bare record holds "Y".
    EXPECT_EQ(bare.find("`Y`"), std::string::npos);
}

TEST_F(DemoFaceSheets, ChartOfTheDemoShowsTheFaceSheet) {
    env->SetUserKeys({"ZORTFS"});
    gsPatientIEN = "4";
    gsPatientName = "DUNMORROW,BRUNO D";
    // Sets up the chart hooks as FaceTest::Start does; the lines after ShowChart undo them,
    // because this fixture's TearDown does not.
    ChartLoaders() = {};
    ChartDataLoader() = LoadChartData;
    frmChart::FaceTab::Connect();
    std::vector<std::string> rows;
    Robot::Get().OnModal("frmChart", [&](zor::Form &f) {
        auto &chart = dynamic_cast<frmChart &>(f);
        rows = Rows(chart.lvReferralRec);
        chart.CloseBox();
    });
    ShowChart();
    ChartLoaders() = {};
    ChartDataLoader() = nullptr;
    ClearCurrentPatient();
    for (const char *row :
         {"Primary Name|DUNMORROW,BRUNO D", "Sex|MALE", "Home Address| ", "Emergency Contact| ",
          "Medicare|---------------------------------------------", "Veteran| ",
          "Last Service Branch|NAVY", "Other Registrations| ",
          " |RIVERBEND HEALTH CENTER - (Chart #2004)", "Patient's Home Location| "})
        EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << row;
    // This number must appear in exactly two rows of the list.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Number|903211411A"), 2);
}

} // namespace chart_face_server_test_cases
