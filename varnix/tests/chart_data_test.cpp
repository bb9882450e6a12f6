// "ZOR CHARTDATA" over real sockets: the view options and their dates, the
// record types and their order, the refusals; and the clinical clock that
// moves the demo's history to end near today.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "varnix/procedures/chart.h"
#include "varnix/procedures/people.h"
#include "varnix/recordset/records.h"
#include "varnix/server/fixture.h"
#include "varnix/tests/signon_fixture.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_data_test_cases {

using namespace varnix;
using namespace varnix::testing;

const char *kSite = R"(
division 1 "EAST WING"
division 2 "WEST WING"
user 20 "LAB,READER" access=LAB1234 verify=LAB!5678 divisions=1 keys="ZORVANE;ZORTLR;ZORLM"
user 21 "NOLAB,NORA" access=NOLAB123 verify=NOLAB!456 divisions=1 keys="ZORVANE;ZORTPV"
user 22 "ROOT,RUTH" access=ROOT1234 verify=ROOT!5678 access-string=@ divisions=1
user 23 "WEST,WALLY" access=WEST1234 verify=WEST!5678 divisions=2 keys="ZORTLR"
)";

// Patient 1 has three visits, the second with a panel, microbiology,
// measurements and two purposes of visit; patient 2 has none; patient 3's
// visit must never show in patient 1's chart.
const char *kData = R"(
^DPT(1,0)="CHART,CARL^M^2700101"
^DPT(2,0)="EMPTY,EVE^F^2800101"
^DPT(3,0)="OTHER,OTTO^M^2900101"
^ZORHL(1,0)="GENERAL MEDICINE"
^ZORHL(2,0)="LABORATORY"
^KEMRAMTYP(1,0)="WT^WEIGHT"
^KEMRAMTYP(2,0)="BP^BLOOD PRESSURE"
^KEMRAVSIT(1,0)="3200105.093^^^^1^1^A^^^^^^^^^^^^^^^1"
^KEMRAVSIT(2,0)="3210310.1415^^^^1^1^A^^^^^^^^^^^^^^^1"
^KEMRAVSIT(3,0)="3220720.08^^^^1^1^A^^^^^^^^^^^^^^^2"
^KEMRAVSIT(4,0)="3220720.08^^^^3^1^A^^^^^^^^^^^^^^^2"
^KEMRAVLAB(1,0)="WBC^1^2^12.5^H^K/uL^4.5^11^BLOOD^CBC"
^KEMRAVLAB(1,12)="3210310.16"
^KEMRAVLAB(2,0)="HGB^1^2^13^^g/dL^12^16^BLOOD^CBC"
^KEMRAVLAB(2,12)="3210310.16"
^KEMRAVLAB(3,0)="GLUCOSE^1^2^95^^mg/dL^70^110^SERUM"
^KEMRAVLAB(3,12)="3210310.16"
^KEMRAVLAB(4,0)="GLUCOSE^1^3^180^H^mg/dL^70^110^SERUM"
^KEMRAVLAB(4,12)="3220720.1"
^KEMRAVLAB(5,0)="GLUCOSE^3^4^99^^mg/dL^70^110^SERUM"
^KEMRAVMIC(1,0)="URINE CULTURE^1^2^E. COLI^AMPICILLIN^M21-1^R"
^KEMRAVMIC(1,11)="^^URINE^^^^^^R"
^KEMRAVMSR(1,0)="1^1^2^180"
^KEMRAVMSR(2,0)="2^1^2^130/85"
^KEMRAVMSR(3,0)="1^1^1^178"
^KEMRAVPOV(1,0)="I10^1^2^HYPERTENSION"
^KEMRAVPOV(2,0)="E11.9^1^2^TYPE 2 DIABETES"
^ZORLCP(1,0)="1^Y^N^Y^N"
)";

const char *kChartFiles[] = {"9000010",    "9000010.01", "9000010.07",
                             "9000010.09", "9000010.25", "90093"};

std::unique_ptr<Server> startChartServer(const std::string &more = "") {
    ServerOptions o = TestSiteOptions();
    o.siteText = kSite;
    o.globalsText = std::string(kData) + more;
    auto server = StartServer(o);
    for (const char *file : kChartFiles)
        EXPECT_TRUE(ReindexFile(server->globals(), server->dictionary(), file)) << file;
    return server;
}

std::string counted(const std::vector<std::string> &records) {
    std::string out = std::to_string(records.size()) + RS();
    for (const auto &r : records)
        out += r + RS();
    return out + EOT();
}

const std::vector<std::string> kVisit3 = {
    "3220720.08^VISIT^3^LABORATORY^A^L",
    "3220720.08^LAB^GLUCOSE^4^180^H^mg/dL^70^110^SERUM^3220720.1",
};
const std::vector<std::string> kVisit2 = {
    "3210310.1415^VISIT^2^GENERAL MEDICINE^A^LB",
    "3210310.1415^LAB^CBC <<PANEL>>^^^^^^^BLOOD^3210310.16",
    "3210310.1415^LAB^  WBC^1^12.5^H^K/uL^4.5^11^BLOOD^3210310.16",
    "3210310.1415^LAB^  HGB^2^13^^g/dL^12^16^BLOOD^3210310.16",
    "3210310.1415^LAB^GLUCOSE^3^95^^mg/dL^70^110^SERUM^3210310.16",
    "3210310.1415^MEAS^WEIGHT^180^1",
    "3210310.1415^MEAS^BLOOD PRESSURE^130/85^2",
    "3210310.1415^POV^I10^HYPERTENSION",
    "3210310.1415^POV^E11.9^TYPE 2 DIABETES",
};
const std::vector<std::string> kVisit1 = {
    "3200105.093^VISIT^1^GENERAL MEDICINE^A^",
    "3200105.093^MEAS^WEIGHT^178^3",
};
const std::string kSiteFlags = "SITEP^Y^N^Y^N";
// The trended tests when only the third or only the second visit is sent.
const std::vector<std::string> kTrend3 = {"TREND^GLUCOSE^1"};
const std::vector<std::string> kTrend2 = {"TREND^GLUCOSE^1", "TREND^HGB^1", "TREND^WBC^1"};

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(ChartData, ViewOptionsChooseTheVisits) {
    auto server = startChartServer();
    RawClient client;
    Connect(client, *server);
    ASSERT_EQ(client.signOn("LAB1234", "LAB!5678").substr(0, 10), "LAB,READER");
    // A trend for every test with a number among the visits sent.
    const std::vector<std::string> trend = {"TREND^GLUCOSE^2", "TREND^HGB^1", "TREND^WBC^1"};
    struct Case {
        const char *params;
        std::vector<std::string> records;
    } cases[] = {
        // All visits, newest first, then the trended tests by name.
        {"1^2^9999^^", join({kVisit3, kVisit2, kVisit1, trend, {kSiteFlags}})},
        {"1^^9999^^", join({kVisit3, kVisit2, kVisit1, trend, {kSiteFlags}})},
        {"1^0^10^^", join({kVisit3, kVisit2, kVisit1, trend, {kSiteFlags}})},
        {"1^1^9999^^", join({kVisit3, kVisit2, kVisit1, trend, {kSiteFlags}})},
        // The last N visits.
        {"1^1^1^^", join({kVisit3, kTrend3, {kSiteFlags}})},
        {"1^1^2^^", join({kVisit3, kVisit2, trend, {kSiteFlags}})},
        {"1^1^^^", join({kVisit3, kVisit2, kVisit1, trend, {kSiteFlags}})},
        // The last N of the visits in the range.
        {"1^1^1^01/01/20^12/31/21", join({kVisit2, kTrend2, {kSiteFlags}})},
        // A range: both ends whole days; two- and four-digit years, no
        // leading zeros.
        {"1^2^9999^01/01/21^12/31/21", join({kVisit2, kTrend2, {kSiteFlags}})},
        {"1^2^9999^03/10/21^03/10/21", join({kVisit2, kTrend2, {kSiteFlags}})},
        {"1^2^9999^3/10/2021^3/10/2021", join({kVisit2, kTrend2, {kSiteFlags}})},
        {"1^2^10^07/20/22^", join({kVisit3, kTrend3, {kSiteFlags}})},
        {"1^2^10^^01/05/20", join({kVisit1, {kSiteFlags}})},
        {"1^2^10^01/06/20^03/09/21", {kSiteFlags}},
        // Option 2 does not read the number.
        {"1^2^1^01/01/20^12/31/22", join({kVisit3, kVisit2, kVisit1, trend, {kSiteFlags}})},
        // No visits at all: the site's flags alone, never a count of 0.
        {"2^2^9999^^", {kSiteFlags}},
        {"2^1^10^^", {kSiteFlags}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(client.call(std::string("ZOR CHARTDATA^") + c.params), counted(c.records))
            << c.params;
}

TEST(ChartData, RefusesWhatItCannotRead) {
    auto server = startChartServer();
    RawClient client;
    Connect(client, *server);
    client.signOn("LAB1234", "LAB!5678");
    auto error = [](const std::string &text) { return "-1" + RS() + text + RS() + EOT(); };
    struct Case {
        const char *params;
        std::string reply;
    } cases[] = {
        {"99^2^9999^^", error("Patient 99 does not exist.")},
        {"1.5^2^9999^^", error("Patient 1.5 does not exist.")},
        {"-1^2^9999^^", error("Patient -1 does not exist.")},
        {"ABC^2^9999^^", error("Patient ABC does not exist.")},
        {"^2^9999^^", error("No patient was given for the chart data.")},
        {"1^3^9999^^", error("Unknown chart view option 3.")},
        {"1^1^ten^^", error("Not a number of visits: ten.")},
        {"1^2^9999^13/01/21^", error("Not a date: 13/01/21.")},
        {"1^2^9999^02/29/21^", error("Not a date: 02/29/21.")},
        {"1^2^9999^01/01/21^tomorrow", error("Not a date: tomorrow.")},
        {"1^2^9999^3210101^", error("Not a date: 3210101.")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(client.call(std::string("ZOR CHARTDATA^") + c.params), c.reply) << c.params;
    // A leap day is a date.
    EXPECT_EQ(client.call("ZOR CHARTDATA^1^2^9999^02/29/24^"), counted({kSiteFlags}));
}

TEST(ChartData, KeysAndDivisionAreCheckedOnTheServer) {
    auto server = startChartServer();
    const std::string all = "ZOR CHARTDATA^1^1^1^^";
    // Without the lab tab's key the request is refused, whatever else is held.
    RawClient noKey;
    Connect(noKey, *server);
    noKey.signOn("NOLAB123", "NOLAB!456");
    EXPECT_EQ(noKey.call(all), "-1" + RS() +
                                   "You do not hold the security key ZORTLR that \"ZOR CHARTDATA\" "
                                   "needs." +
                                   RS() + EOT());
    // A programmer holds every key.
    RawClient root;
    Connect(root, *server);
    root.signOn("ROOT1234", "ROOT!5678");
    EXPECT_EQ(root.call(all), counted(join({kVisit3, kTrend3, {kSiteFlags}})));
    // A division without collection parameters offers none of the types.
    RawClient west;
    Connect(west, *server);
    west.signOn("WEST1234", "WEST!5678");
    EXPECT_EQ(west.call(all), counted(join({kVisit3, kTrend3, {"SITEP^N^N^N^N"}})));
    // Before sign-on nothing is answered.
    RawClient anonymous;
    Connect(anonymous, *server);
    EXPECT_EQ(anonymous.call(all).substr(0, 3), "-1" + RS());
}

TEST(ChartData, ResultsWithoutNumbersMakeNoTrend) {
    auto server = startChartServer(R"(
^KEMRAVLAB(6,0)="UA PROTEIN^1^2^NEGATIVE^^^^^URINE"
^KEMRAVLAB(7,0)="UA PROTEIN^1^3^TRACE^A^^^^URINE"
^KEMRAVLAB(8,0)="TSH^1^1^<0.01^L^mIU/L^0.4^4^SERUM"
^KEMRAVLAB(9,0)="TSH^1^3^.8^^mIU/L^0.4^4^SERUM"
)");
    for (const char *file : kChartFiles)
        ReindexFile(server->globals(), server->dictionary(), file);
    RawClient client;
    Connect(client, *server);
    client.signOn("LAB1234", "LAB!5678");
    const std::string reply = client.call("ZOR CHARTDATA^1^2^9999^^");
    EXPECT_NE(reply.find(RS() + "TREND^GLUCOSE^2" + RS() + "TREND^HGB^1" + RS() + "TREND^TSH^2" + RS() +
                         "TREND^WBC^1" + RS() + kSiteFlags),
              std::string::npos)
        << reply;
    EXPECT_EQ(reply.find("TREND^UA PROTEIN"), std::string::npos);
    // Visit 1 now has labs and carries the flag.
    EXPECT_NE(reply.find("3200105.093^VISIT^1^GENERAL MEDICINE^A^L" + RS()), std::string::npos);
}

TEST(ClinicalClock, ShiftsDatesByWholeDays) {
    struct Case {
        const char *date;
        long days;
        const char *moved;
    } cases[] = {
        {"3210310", 1, "3210311"},
        {"3210310.1415", 365, "3220310.1415"},
        {"3240228.08", 1, "3240229.08"}, // a leap year
        {"3230228", 1, "3230301"},
        {"3231231.235959", 1, "3240101.235959"},
        {"3240301", -1, "3240229"},
        {"2991231", 1, "3000101"},
        {"", 1, ""},
        {"321031", 1, ""},
        {"3211310", 1, ""},
        {"abc", 1, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShiftInternalDate(c.date, c.days), c.moved) << c.date << " " << c.days;
}

TEST(ClinicalClock, MovesTheHistoryToEndNearToday) {
    // The fixture's clock reads 3210312, two days after its visit of 3210310.
    auto server = startChartServer("^VXCLOCK(\"CLINICAL\")=\"3210312\"");
    // Loading the fixture already moved the dates; a second pass moves nothing.
    EXPECT_EQ(ShiftClinicalDates(server->globals(), server->dictionary()), 0);
    EXPECT_EQ(server->globals().get("VXCLOCK", {"CLINICAL"}), TodayInternal());
    const std::string visit2 = Piece(server->globals().get("KEMRAVSIT", {"2", "0"}), '^', 1);
    // The visit of 3210310 now lies two days before today, its time kept.
    EXPECT_EQ(visit2, InternalDatePlusDays(-2) + ".1415");
    EXPECT_EQ(server->globals().data("KEMRAVSIT", {"B", visit2, "2"}), 1);
    EXPECT_EQ(server->globals().data("KEMRAVSIT", {"B", "3210310.1415"}), 0);
    const std::string result = server->globals().get("KEMRAVLAB", {"1", "12"});
    EXPECT_EQ(result, InternalDatePlusDays(-2) + ".16");
    // Dates that are not clinical stay: the patients' dates of birth.
    EXPECT_EQ(Piece(server->globals().get("DPT", {"1", "0"}), '^', 3), "2700101");
    // A day later the history moves by one more day only.
    server->globals().set("VXCLOCK", {"CLINICAL"}, InternalDatePlusDays(-1));
    EXPECT_EQ(ShiftClinicalDates(server->globals(), server->dictionary()), 1);
    EXPECT_EQ(Piece(server->globals().get("KEMRAVSIT", {"2", "0"}), '^', 1),
              InternalDatePlusDays(-1) + ".1415");
}

// A review filed under its review date moves to the entry of its new date,
// with everything below it; an entry under another number only has its
// dates moved.
TEST(ClinicalClock, EntriesFiledUnderTheirDateMoveWithIt) {
    auto g = Globals::OpenMemory();
    ASSERT_TRUE(g);
    Dictionary dd;
    std::string err;
    ASSERT_TRUE(dd.loadText("file 9 \"PLAN\" ^PLAN(\n"
                            "field .01 \"ESTABLISHED\" 0;1 D required shifted\n"
                            "field 41 \"REVIEW\" 41;0 M9.41\n"
                            "subfile 9.41 \"REVIEW\" 9 41\n"
                            "field .01 \"REVIEW DATE\" 0;1 D required shifted\n"
                            "field .02 \"NEXT REVIEW\" 0;2 D shifted\n"
                            "field 12 \"PARTICIPANT\" 12;0 M9.412\n"
                            "xref B .01\n"
                            "subfile 9.412 \"PARTICIPANT\" 9.41 12\n"
                            "field .01 \"NAME\" 0;1 F required\n",
                            &err))
        << err;
    // Ten days: 04/12 moves onto 04/22, which is itself filed and moves on.
    ASSERT_TRUE(LoadGlobalsText(*g,
                                "^VXCLOCK(\"CLINICAL\")=\"" + InternalDatePlusDays(-10) + "\"\n"
                                "^PLAN(1,0)=\"3240101\"\n"
                                "^PLAN(1,41,0)=\"^9.41D^3240422^3\"\n"
                                "^PLAN(1,41,1,0)=\"3240601\"\n"
                                "^PLAN(1,41,3240412,0)=\"3240412^3240701\"\n"
                                "^PLAN(1,41,3240412,12,0)=\"^9.412^2^2\"\n"
                                "^PLAN(1,41,3240412,12,1,0)=\"BEHAV,MOTHER\"\n"
                                "^PLAN(1,41,3240412,12,2,0)=\"SMITH,SAM\"\n"
                                "^PLAN(1,41,3240422,0)=\"3240422\"\n"
                                "^PLAN(1,41,\"B\",3240412,3240412)=\"\"\n"
                                "^PLAN(1,41,\"B\",3240422,3240422)=\"\"\n"
                                "^PLAN(1,41,\"B\",3240601,1)=\"\"\n",
                                &err))
        << err;
    EXPECT_EQ(ShiftClinicalDates(*g, dd), 10);
    EXPECT_EQ(g->get("PLAN", {"1", "0"}), "3240111");
    EXPECT_EQ(g->get("PLAN", {"1", "41", "3240422", "0"}), "3240422^3240711");
    EXPECT_EQ(g->get("PLAN", {"1", "41", "3240422", "12", "0"}), "^9.412^2^2");
    EXPECT_EQ(g->get("PLAN", {"1", "41", "3240422", "12", "2", "0"}), "SMITH,SAM");
    EXPECT_EQ(g->get("PLAN", {"1", "41", "3240502", "0"}), "3240502");
    EXPECT_EQ(g->data("PLAN", {"1", "41", "3240412"}), 0);
    EXPECT_EQ(g->get("PLAN", {"1", "41", "1", "0"}), "3240611");
    EXPECT_EQ(g->get("PLAN", {"1", "41", "0"}), "^9.41D^3240502^3");
    EXPECT_EQ(g->data("PLAN", {"1", "41", "B", "3240422", "3240422"}), 1);
    EXPECT_EQ(g->data("PLAN", {"1", "41", "B", "3240502", "3240502"}), 1);
    EXPECT_EQ(g->data("PLAN", {"1", "41", "B", "3240611", "1"}), 1);
    EXPECT_EQ(g->data("PLAN", {"1", "41", "B", "3240412"}), 0);
}

// Data records of a counted reply; fails when the count does not match.
std::vector<std::string> records(const std::string &reply) {
    auto parts = SplitPieces(reply.substr(0, reply.find(EOT())), '\x1e');
    EXPECT_GE(parts.size(), 2u);
    if (parts.size() < 2) return {};
    parts.pop_back(); // after the last separator
    EXPECT_EQ(parts.front(), std::to_string(parts.size() - 1));
    return {parts.begin() + 1, parts.end()};
}

// "mm/dd/yy" of today plus days.
std::string viewDate(int days) {
    const std::string d = InternalDatePlusDays(days);
    return d.substr(3, 2) + "/" + d.substr(5, 2) + "/" + d.substr(1, 2);
}

long dayNumber(const std::string &internalDate) {
    return std::atol(internalDate.substr(0, 7).c_str());
}

TEST(ChartData, DemoClinicHasYearsOfHistoryEndingNearToday) {
    ServerOptions o;
    o.fixture = "demo";
    o.logToStderr = false;
    auto server = StartServer(o);
    RawClient client;
    Connect(client, *server);
    ASSERT_EQ(client.signOn("CLIN1234", "CLIN!5678").substr(0, 15), "CLINICIAN,CASEY");

    // Ten years of monthly visits, the newest in the last weeks.
    auto monthly = records(client.call("ZOR CHARTDATA^4^1^9999^^", 20000));
    std::vector<std::string> visits;
    for (const auto &r : monthly)
        if (Piece(r, '^', 2) == "VISIT") visits.push_back(Piece(r, '^', 1));
    ASSERT_EQ(visits.size(), 120u);
    EXPECT_GE(dayNumber(visits.front()), dayNumber(InternalDatePlusDays(-40)));
    EXPECT_LE(dayNumber(visits.front()), dayNumber(TodayInternal()));
    EXPECT_LE(dayNumber(visits.back()), dayNumber(InternalDatePlusDays(-9 * 365)));
    EXPECT_EQ(monthly.back(), "SITEP^Y^N^Y^N");
    EXPECT_NE(std::find(
                  monthly.begin(), monthly.end(),
                  "TREND^HGB A1C^" +
                      [&] {
                          int n = 0;
                          for (const auto &r : monthly)
                              if (Piece(r, '^', 2) == "LAB" && Piece(r, '^', 3) == "HGB A1C") ++n;
                          return std::to_string(n);
                      }()),
              monthly.end());

    // The default view, the last 365 days, shows about a year of them.
    auto year = records(client.call("ZOR CHARTDATA^4^2^10^" + viewDate(-365) + "^" + viewDate(0)));
    const auto yearVisits = std::count_if(
        year.begin(), year.end(), [](const std::string &r) { return Piece(r, '^', 2) == "VISIT"; });
    EXPECT_GE(yearVisits, 11);
    EXPECT_LE(yearVisits, 13);

    // Across the clinic: most charts have history, every kind of record and
    // specimen shows, and one patient alone had a spinal tap.
    int withHistory = 0, withRecentHistory = 0, csfPatients = 0;
    std::set<std::string> specimens, flags, measurements;
    int povs = 0, micro = 0;
    for (int patient = 1; patient <= 36; ++patient) {
        auto chart =
            records(client.call("ZOR CHARTDATA^" + std::to_string(patient) + "^1^9999^^", 20000));
        bool csf = false, recent = false;
        for (const auto &r : chart) {
            const std::string type = Piece(r, '^', 2);
            if (type == "VISIT") {
                recent = recent || dayNumber(r) >= dayNumber(InternalDatePlusDays(-365));
                if (Piece(r, '^', 6).find('B') != std::string::npos) ++micro;
            } else if (type == "LAB") {
                specimens.insert(Piece(r, '^', 10));
                flags.insert(Piece(r, '^', 6));
                csf = csf || Piece(r, '^', 10) == "CSF";
            } else if (type == "MEAS") {
                measurements.insert(Piece(r, '^', 3));
            } else if (type == "POV") {
                ++povs;
            }
        }
        withHistory += chart.size() > 1;
        withRecentHistory += recent;
        csfPatients += csf;
        if (patient == 10) {
            EXPECT_EQ(chart, std::vector<std::string>{"SITEP^Y^N^Y^N"});
        }
    }
    EXPECT_GE(withHistory, 30);
    EXPECT_GE(withRecentHistory, 28);
    EXPECT_EQ(csfPatients, 1);
    for (const char *s : {"BLOOD", "SERUM", "PLASMA", "URINE", "CSF", "THROAT"})
        EXPECT_EQ(specimens.count(s), 1u) << s;
    for (const char *f : {"H", "L", "A"})
        EXPECT_EQ(flags.count(f), 1u) << f;
    for (const char *m : {"BLOOD PRESSURE", "WEIGHT", "HEIGHT", "TEMPERATURE", "PULSE"})
        EXPECT_EQ(measurements.count(m), 1u) << m;
    EXPECT_GT(povs, 500);
    EXPECT_GT(micro, 10);
}

TEST(ChartData, LargeChartForLoadTests) {
    ServerOptions o;
    o.fixture = "demo";
    o.logToStderr = false;
    o.globalsText = LargeChartGlobals("10", 15000);
    auto server = StartServer(o);
    RawClient client;
    Connect(client, *server);
    client.signOn("CLIN1234", "CLIN!5678");
    const std::string reply = client.call("ZOR CHARTDATA^10^1^9999^^", 30000);
    auto chart = records(reply);
    EXPECT_GE(chart.size(), 14980u);
    EXPECT_LE(chart.size(), 15000u);
    EXPECT_GT(reply.size(), 800000u);
    EXPECT_EQ(chart.back(), "SITEP^Y^N^Y^N");
    // The data goes beside the demo clinic's without touching other charts.
    EXPECT_NE(reply.find("^VISIT^1000000^GENERAL MEDICINE^A^L" + RS()), std::string::npos);
    EXPECT_EQ(records(client.call("ZOR CHARTDATA^36^1^9999^^")),
              std::vector<std::string>{"SITEP^Y^N^Y^N"});
}

TEST(ChartData, MicrobiologyIsListedVisitByVisit) {
    auto server = startChartServer(R"(
^KEMRAVMIC(2,0)="BLOOD CULTURE^1^3^NO GROWTH^^M22-7^"
^KEMRAVMIC(2,11)="^^BLOOD^^^^^^A"
^KEMRAVMIC(3,0)="THROAT CULTURE^3^4^NORMAL FLORA^^M22-8^"
^KEMRAVMIC(4,0)="URINE CULTURE^1^2^E. COLI^NITROFURANTOIN^M21-1^S"
)");
    ReindexFile(server->globals(), server->dictionary(), "9000010.25");
    RawClient client;
    Connect(client, *server);
    client.signOn("LAB1234", "LAB!5678");
    auto list = [&](const std::string &start, const std::string &finish, const std::string &id) {
        const std::string reply = client.call("WEX GENLIST^V MICROBIOLOGY^^1^SC:MIC|ZORSC1^50^" +
                                              start + "^" + finish + "^.01^^^" + id + "^");
        if (reply.rfind("-1" + RS(), 0) == 0) return "error: " + SplitPieces(reply, '\x1e')[1];
        std::string iens;
        auto parts = SplitPieces(reply, '\xaf');
        for (size_t k = 1; k < parts.size(); ++k)
            iens += (iens.empty() ? "" : ",") + parts[k].substr(0, parts[k].find('\x14'));
        return iens;
    };
    EXPECT_EQ(list("1", "````", "A"), "2,1,4");
    EXPECT_EQ(list("1", "01/01/21`12/31/21`9999`0`2", "B"), "1,4");
    EXPECT_EQ(list("1", "07/20/22``10`0`2", "C"), "2");
    EXPECT_EQ(list("1", "01/01/20`01/31/20`10`0`2", "D"), "");
    EXPECT_EQ(list("3", "````", "E"), "3");
    EXPECT_EQ(list("99", "````", "F"), "error: Patient 99 does not exist.");
    EXPECT_EQ(list("1", "31/12/21````", "G"), "error: Not a date: 31/12/21.");
    // Only resulted cultures; the last visit with cultures; unknown choices.
    EXPECT_EQ(list("1", "```1`2", "I"), "1");
    EXPECT_EQ(list("1", "``1`0`1", "J"), "2");
    EXPECT_EQ(list("1", "``2`0`1", "K"), "2,1,4");
    EXPECT_EQ(list("1", "``x`0`2", "L"), "error: Not a number of visits: x.");
    EXPECT_EQ(list("1", "``10`7`2", "M"), "error: Unknown culture status choice 7.");
    EXPECT_EQ(list("1", "``10`0`5", "N"), "error: Unknown microbiology view option 5.");
    // The fields the Labs tab reads: the visit shows as its date.
    const std::string fields =
        client.call("WEX GENLIST^V MICROBIOLOGY^^1^SC:MIC|ZORSC1^50^1^01/01/21`12/31/21`10`0`2^"
                    ".01,.04,.05,.07,1103,1201,.06,.03,1109^^^H^");
    for (const char *value :
         {"URINE CULTURE", "E. COLI", "AMPICILLIN", "M21-1", "URINE", "3210310.1415", "^R"})
        EXPECT_NE(fields.find(value), std::string::npos) << value << "\n" << fields;
}

TEST(ChartData, MicrobiologyGroupsEachVisitByCultureAndOrganism) {
    // Filed out of order: the walk gives culture, then organism, then the
    // order of filing.
    auto server = startChartServer(R"(
^KEMRAVMIC(2,0)="URINE CULTURE^1^2^PROTEUS^AMPICILLIN^M21-1^R"
^KEMRAVMIC(3,0)="BLOOD CULTURE^1^2^NO GROWTH^^M21-2^"
^KEMRAVMIC(4,0)="URINE CULTURE^1^2^E. COLI^NITROFURANTOIN^M21-1^S"
^KEMRAVMIC(5,0)="URINE CULTURE^1^2^PROTEUS^CIPROFLOXACIN^M21-1^S"
)");
    ReindexFile(server->globals(), server->dictionary(), "9000010.25");
    auto list = [&](RawClient &client) {
        const std::string reply = client.call(
            "WEX GENLIST^V MICROBIOLOGY^^1^SC:MIC|ZORSC1^50^1^````^.01^^^A^");
        if (reply.rfind("-1" + RS(), 0) == 0) return "error: " + SplitPieces(reply, '\x1e')[1];
        std::string iens;
        auto parts = SplitPieces(reply, '\xaf');
        for (size_t k = 1; k < parts.size(); ++k)
            iens += (iens.empty() ? "" : ",") + parts[k].substr(0, parts[k].find('\x14'));
        return iens;
    };
    RawClient lab;
    Connect(lab, *server);
    lab.signOn("LAB1234", "LAB!5678");
    EXPECT_EQ(list(lab), "3,1,4,2,5");
    // The microbiology key is checked here too; programmers hold it.
    RawClient nokey;
    Connect(nokey, *server);
    nokey.signOn("WEST1234", "WEST!5678");
    EXPECT_EQ(list(nokey), "error: You do not hold the security key ZORLM that the walk SC:MIC|ZORSC1 needs.");
    RawClient root;
    Connect(root, *server);
    root.signOn("ROOT1234", "ROOT!5678");
    EXPECT_EQ(list(root), "3,1,4,2,5");
}

} // namespace chart_data_test_cases
