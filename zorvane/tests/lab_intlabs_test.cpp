// The interim labs and my labs windows against the stand-in: the requests
// with their default ranges, the replies' counts, the Print gate, the my
// labs refusals on both sides, and both reports read back from the pages.
#include "chart_print_env.h"
#include "testenv.h"

#include "platform/forms/environment.h"
#include "platform/printer/printer.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "varnix/procedures/interimlabs.h"
#include "varnix/server/server.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/reports.h"
#include "zorvane/lab/frmIntLabs.h"
#include "zorvane/lab/frmMyLabs.h"

#include <gtest/gtest.h>

#include <functional>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace lab_intlabs_test_cases {

using namespace zorvane;
using zor::robot::Robot;
namespace printer = zor::printer;

// Patient 7 with two visits (one a year and a half back), patient 8 with
// one; results of the recent visits ordered by the clinician (2), the old
// one by another provider.
const char *kLabs = R"(
^DPT(7,0)="DOE,JANE^F^2800101"
^DPT(8,0)="ROE,RICHARD^M^2700101"
^KEMRAVSIT(11,0)="3260310.1415^^^^7^1^A"
^KEMRAVSIT(12,0)="3240901.09^^^^7^1^A"
^KEMRAVSIT(21,0)="3260308.1^^^^8^1^A"
^KEMRAVLAB(1,0)="WBC^7^11^12.5^H^K/uL^4.5^11^BLOOD^"
^KEMRAVLAB(1,12)="3260310.16^2"
^KEMRAVLAB(2,0)="ANA SCREEN^7^11^POS 1:80^A^^NEGATIVE^^SERUM^"
^KEMRAVLAB(2,12)="3260310.16^2"
^KEMRAVLAB(3,0)="GLUCOSE^7^12^90^^mg/dL^70^99^SERUM^"
^KEMRAVLAB(3,12)="3240901.12^20"
^KEMRAVLAB(4,0)="SODIUM^8^21^139^^mmol/L^135^145^SERUM^"
^KEMRAVLAB(4,12)="3260308.12^2"
^KEMRAVLAB("C",7,1)=""
^KEMRAVLAB("C",7,2)=""
^KEMRAVLAB("C",7,3)=""
^KEMRAVLAB("C",8,4)=""
)";

class LabRangeTest : public ::testing::Test,
                     protected testenv::ProcedureTap,
                     public chart_print_env::RecordedReports {
protected:
    void SetUp() override {
        Robot::Get().Reset();
        testenv::Options o;
        o.fixture = "demo";
        o.fixtureDictionaryOnly = true;
        o.globalsText = kLabs;
        env = std::make_unique<testenv::TestEnv>(o);
        ASSERT_TRUE(env->Ok()) << env->Error();
        // The windows' own keys (the Labs tab's Interim Labs, the start-up
        // window's My Labs) and their buttons'.
        env->SetUserKeys({"ZORLIL", "ZORMNML", "ZORLILR", "ZORLILP", "ZORLILC", "ZORMNMLR", "ZORMNMLP"});
        Tap(env->Server(), "ZOR GETINTERIMLABS", varnix::InterimLabsProcedure, {});
        Tap(env->Server(), "ZOR GETMYLABS", varnix::MyLabsProcedure, {});
        StartRecording();
        // Today is 03/12/26.
        rt::SetFixedNow(*rt::MakeDateTime(2026, 3, 12, 7, 45));
        gsPatientIEN = "7";
        gsPatientName = "DOE,JANE";
        gsUserName = "CLINICIAN,CASEY";
        gsDataViewStart = "01/01/20";
        gsDataViewEnd = "01/02/20";
    }
    void TearDown() override {
        StopRecording();
        Robot::Get().CheckAllUsed();
        for (zor::Form *f : zor::Forms())
            f->Discard();
        env.reset();
        rt::ResetClock();
        ClearCurrentPatient();
    }
    template <class W> void InWindow(const std::function<void(W &)> &inside) {
        W w;
        Robot::Get().OnModal(w.Name(), [&](zor::Form &f) {
            inside(dynamic_cast<W &>(f));
            if (f.IsLoaded()) f.Unload();
        });
        w.Show(zor::vbModal);
    }
    static std::vector<std::string> Rows(zor::ListView &list) {
        std::vector<std::string> out;
        for (int i = 1; i <= list.ListItems().Count(); ++i)
            out.push_back(list.ListItems()(i).Text());
        return out;
    }
    // The user types the date into the picker.
    static void SetPicker(zor::DatePicker &p, int y, int m, int d) {
        Robot::Get().Type(p, rt::Format(*rt::DateSerial(y, m, d), "mm/dd/yyyy"));
    }
    static std::string Counted(const std::vector<std::string> &records, std::string count = "") {
        if (count.empty()) count = std::to_string(records.size());
        for (const std::string &r : records)
            count += "\x1e" + r;
        return count;
    }

    std::unique_ptr<testenv::TestEnv> env;
};

TEST_F(LabRangeTest, InterimLabsAskForTheLastYearEndFirst) {
    InWindow<frmIntLabs>([&](frmIntLabs &w) {
        ASSERT_EQ(Requests("ZOR GETINTERIMLABS"),
                  std::vector<std::string>{"ZOR GETINTERIMLABS^7^3260312^3250312"});
        const auto rows = Rows(w.lvIntLabs);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0], "03/10/26 14:15 Accession LB 260310 11 Specimen BLOOD");
        EXPECT_NE(rows[1].find("WBC"), std::string::npos);
        EXPECT_NE(rows[2].find("POS 1:80"), std::string::npos);
        EXPECT_EQ(w.lvIntLabs.ColumnHeaders().Count(), 1);
        EXPECT_EQ(w.panStatus.Caption().rfind("CLINICIAN,CASEY in ", 0), 0u);
        EXPECT_TRUE(w.cmdIntLabsPrint.Enabled());

        // An end before the start goes as it is; so does a long range.
        SetPicker(w.DTPickerIntLabsStart, 2026, 3, 12);
        SetPicker(w.DTPickerIntLabsEnd, 2024, 1, 1);
        Robot::Get().Click(w.cmdIntLabsRefresh);
        EXPECT_EQ(Requests("ZOR GETINTERIMLABS").back(), "ZOR GETINTERIMLABS^7^3240101^3260312");
        EXPECT_EQ(Rows(w.lvIntLabs),
                  std::vector<std::string>{"No Interim Labs Data Returned for This Date Range!"});
        SetPicker(w.DTPickerIntLabsStart, 2024, 1, 1);
        SetPicker(w.DTPickerIntLabsEnd, 2026, 3, 12);
        Robot::Get().Click(w.cmdIntLabsRefresh);
        EXPECT_EQ(w.lvIntLabs.ListItems().Count(), 5);
        // The same day twice.
        SetPicker(w.DTPickerIntLabsStart, 2026, 3, 10);
        SetPicker(w.DTPickerIntLabsEnd, 2026, 3, 10);
        Robot::Get().Click(w.cmdIntLabsRefresh);
        EXPECT_EQ(w.lvIntLabs.ListItems().Count(), 3);
    });
}

// Refresh while the server cannot be reached: the range is never said to
// hold no labs; the rows read before stay and the message names the range.
// Once the server is back, Refresh reads it.
TEST_F(LabRangeTest, ARangeThatCouldNotBeReadIsNeverNoData) {
    InWindow<frmIntLabs>([&](frmIntLabs &w) {
        auto &r = Robot::Get();
        const auto rows = Rows(w.lvIntLabs);
        ASSERT_EQ(rows.size(), 3u);
        SetPicker(w.DTPickerIntLabsStart, 2024, 1, 1);
        env->Server().goAway();
        r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
        r.ExpectMsgBox("Not read:\r\n  the interim labs from 01/01/24 to 03/12/26\r\n");
        r.Click(w.cmdIntLabsRefresh);
        EXPECT_EQ(Rows(w.lvIntLabs), rows);
        ASSERT_TRUE(env->Server().comeBack());
        r.Click(w.cmdIntLabsRefresh);
        EXPECT_EQ(w.lvIntLabs.ListItems().Count(), 5);
    });
}

TEST_F(LabRangeTest, MyLabsAskForTheLastWeekAndRefuseAnEndBeforeTheStart) {
    // No patient chosen yet: an empty banner.
    ClearCurrentPatient();
    InWindow<frmMyLabs>([&](frmMyLabs &w) {
        EXPECT_EQ(w.lblName.Caption(), "");
        ASSERT_EQ(Requests("ZOR GETMYLABS"),
                  std::vector<std::string>{"ZOR GETMYLABS^CLINICIAN,CASEY^3260305^3260312"});
        EXPECT_EQ(Rows(w.lvMyLabs),
                  (std::vector<std::string>{
                      "Patient: DOE,JANE",
                      "03/10/26 14:15 Accession LB 260310 11 Specimen BLOOD",
                      "  WBC                      12.5       H  K/uL     4.5-11",
                      "  ANA SCREEN               POS 1:80   A           NEGATIVE",
                      "Patient: ROE,RICHARD",
                      "03/08/26 10:00 Accession LB 260308 21 Specimen SERUM",
                      "  SODIUM                   139           mmol/L   135-145"}));
        SetPicker(w.DTPickerMyLabsStart, 2026, 3, 12);
        SetPicker(w.DTPickerMyLabsEnd, 2026, 3, 11);
        Robot::Get().ExpectMsgBox("Starting date must be earlier than ending date!");
        Robot::Get().Click(w.cmdMyLabsRefresh);
        EXPECT_EQ(Requests("ZOR GETMYLABS").size(), 1u);
        EXPECT_EQ(w.lvMyLabs.ListItems().Count(), 0);
        SetPicker(w.DTPickerMyLabsEnd, 2026, 3, 12);
        Robot::Get().Click(w.cmdMyLabsRefresh);
        EXPECT_EQ(Requests("ZOR GETMYLABS").back(), "ZOR GETMYLABS^CLINICIAN,CASEY^3260312^3260312");
        EXPECT_EQ(Rows(w.lvMyLabs),
                  std::vector<std::string>{"No Lab Data Returned for This Date Range!"});
        // A reply counting two records lists two, whatever follows them.
        Answer("ZOR GETMYLABS", Counted({"Patient: DOE,JANE", "LINE", "PAST THE COUNT"}, "2"));
        Robot::Get().Click(w.cmdMyLabsRefresh);
        EXPECT_EQ(Rows(w.lvMyLabs), (std::vector<std::string>{"Patient: DOE,JANE", "LINE"}));
    });
}

TEST_F(LabRangeTest, TheStandInRefusesAnotherUsersName) {
    std::string reply;
    ASSERT_TRUE(goServer.Get());
    goServer.Get()->Execute("ZOR GETMYLABS^CLERK,CORA^3260101^3260312", reply);
    EXPECT_EQ(reply.rfind("-1\x1e", 0), 0u) << reply;
}

TEST_F(LabRangeTest, CountsAndThePrintGate) {
    env->SetUserKeys({"ZORLIL", "ZORLILR"});
    InWindow<frmIntLabs>([&](frmIntLabs &w) {
        // Without the print key: disabled by the gate and after data.
        EXPECT_FALSE(w.cmdIntLabsPrint.Enabled());
        struct Case {
            std::string reply;
            std::vector<std::string> rows;
            const char *box;
        };
        const Case cases[] = {
            {Counted({"ONE", "", "THREE"}), {"ONE", "THREE"}, nullptr},
            {Counted({"ONE", "TWO", "THREE"}), {"ONE", "TWO", "THREE"}, nullptr},
            // The count rules: records past it are not listed.
            {Counted({"ONE", "TWO", "THREE"}, "2"), {"ONE", "TWO"}, nullptr},
            {Counted({"ONE", "TWO", "THREE"}, "1"), {"ONE"}, nullptr},
            {Counted({"ONE"}, "4"), {"ONE"}, nullptr},
            {Counted({}), {"No Interim Labs Data Returned for This Date Range!"}, nullptr},
            {Counted({"Patient has no lab file."}, "-1"), {}, "Patient has no lab file."},
            {"-1", {}, ""},
            // More records than a 16-bit count holds.
            {Counted(std::vector<std::string>(33000, "LINE")),
             std::vector<std::string>(33000, "LINE"), nullptr},
        };
        for (const Case &k : cases) {
            SCOPED_TRACE(k.reply.substr(0, 20));
            Answer("ZOR GETINTERIMLABS", k.reply);
            if (k.box) Robot::Get().ExpectMsgBox(k.box);
            Robot::Get().Click(w.cmdIntLabsRefresh);
            EXPECT_EQ(Rows(w.lvIntLabs), k.rows);
        }
        // A programmer without the key: enabled after data only.
        env->SetUserKeys({"ZORLILR"}, true);
        w.cmdIntLabsPrint.SetEnabled(false);
        Answer("ZOR GETINTERIMLABS", Counted({}));
        Robot::Get().Click(w.cmdIntLabsRefresh);
        EXPECT_FALSE(w.cmdIntLabsPrint.Enabled());
        Answer("ZOR GETINTERIMLABS", Counted({"x"}, "-1"));
        Robot::Get().ExpectMsgBox("x");
        Robot::Get().Click(w.cmdIntLabsRefresh);
        EXPECT_FALSE(w.cmdIntLabsPrint.Enabled());
        Answer("ZOR GETINTERIMLABS", Counted({"ONE"}));
        Robot::Get().Click(w.cmdIntLabsRefresh);
        EXPECT_TRUE(w.cmdIntLabsPrint.Enabled());
    });
}

TEST_F(LabRangeTest, TheReportsPages) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 120; ++i) {
        std::string line = "LINE " + std::to_string(1000 + i) + " ";
        line.resize(100, '.');
        lines.push_back(line);
    }
    struct Case {
        bool interim;
        int rows;
        size_t pages;
    };
    // 66-line pages are not what a letter page gives; the page's own lines
    // per page tell how many rows a page holds.
    for (const Case &k : {Case{true, 0, 1}, Case{true, 120, 0}, Case{false, 120, 0}}) {
        SCOPED_TRACE(std::to_string(k.interim) + " " + std::to_string(k.rows));
        printer::ClearFinishedDocuments();
        std::vector<std::string> rows(lines.begin(), lines.begin() + k.rows);
        const std::string name = k.interim ? "ZOR GETINTERIMLABS" : "ZOR GETMYLABS";
        Answer(name, rows.empty() ? Counted({"X"}) : Counted(rows));
        auto check = [&](LabRangeWindow &w, zor::ListView &list, zor::CommandButton &print) {
            if (rows.empty()) list.ListItems().Clear();
            // Sorted newest first: the report follows the list.
            list.SortBy([](const zor::ListItem &a, const zor::ListItem &b) { return a.Text() > b.Text(); });
            Robot::Get().AnswerPrintDialog(true);
            Robot::Get().Click(print);
            (void)w;
        };
        if (k.interim)
            InWindow<frmIntLabs>([&](frmIntLabs &w) { check(w, w.lvIntLabs, w.cmdIntLabsPrint); });
        else
            InWindow<frmMyLabs>([&](frmMyLabs &w) { check(w, w.lvMyLabs, w.cmdMyLabsPrint); });
        const printer::Document *doc = printer::LastDocument();
        ASSERT_TRUE(doc && doc->printed);
        const int last = LastLine(*doc), first = k.interim ? 11 : 8;
        const int perPage = last - first + 1;
        const printer::Page &one = doc->pages[0];
        EXPECT_TRUE(Printed(one, "03/12/26"));
        const std::string range = k.interim ? "03/12/2025 Thru 03/12/2026" : "03/05/2026 Thru 03/12/2026";
        const printer::TextRun *r = Printed(one, range);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->y, 4 * h);
        EXPECT_EQ(r->x, report::CentredX(range));
        if (k.interim) {
            EXPECT_TRUE(Printed(one, "Interim Labs Profile  Do Not Chart"));
            EXPECT_EQ(one.lines.size(), 2u);
        } else {
            EXPECT_TRUE(Printed(one, "My Labs Sorted By Patient For Provider CLINICIAN,CASEY"));
            EXPECT_EQ(one.lines.size(), 1u);
        }
        if (k.rows == 0) {
            EXPECT_EQ(doc->pages.size(), 1u);
            continue;
        }
        const size_t pages = size_t((k.rows + perPage - 1) / perPage) + (k.rows % perPage == 0);
        ASSERT_EQ(doc->pages.size(), pages);
        // Newest first, cut to 80 characters, from the first row line.
        const std::string top = lines[119].substr(0, 80);
        const printer::TextRun *row = Printed(one, top);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->y, first * h);
        const printer::TextRun *cont = Printed(one, "Continued");
        ASSERT_TRUE(cont);
        EXPECT_EQ(cont->y, (last + 2) * h);
        EXPECT_TRUE(Printed(doc->pages[1], "Page - 2"));
        EXPECT_FALSE(Printed(doc->pages[1], "03/12/26"));
    }
}

TEST_F(LabRangeTest, CancelPrintsNothing) {
    InWindow<frmIntLabs>([&](frmIntLabs &w) {
        Robot::Get().AnswerPrintDialog(false);
        Robot::Get().Click(w.cmdIntLabsPrint);
    });
    EXPECT_EQ(printer::LastDocument(), nullptr);
}

} // namespace lab_intlabs_test_cases
