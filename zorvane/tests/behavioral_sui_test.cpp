// Every patient's suicide forms ("Suicide Entry"): the pages of 50 forward
// and back, the buttons and list keys, and the deletion gated on both sides,
// against the stand-in with 120 forms of 2023 (tests/suicidelist).
#include "suicide_env.h"

#include "platform/forms/defaultform.h"
#include "varnix/store/globals.h"
#include "zorvane/behavioral/frmBHOptions.h"
#include "zorvane/behavioral/frmSui.h"
#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup.h"

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <set>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace behavioral_sui_test_cases {

using namespace zorvane;
using zor::robot::Robot;
using Strings = std::vector<std::string>;

class SuiTest : public suicide_env::SuicideTest {
protected:
    void SetUp() override {
        SuicideTest::SetUp();
        Prepare();
    }
    void Prepare() {
        Load(bh_env::ReadText(std::string(VARNIX_FIXTURE_DIR) + "/tests/suicidelist/suicidelist.glo"));
        gsDataViewStart = "01/01/23";
        gsDataViewEnd = "12/31/23";
    }
    void TearDown() override {
        zor::DiscardDefaultForm<frmSui>();
        Openers() = {};
        SuicideTest::TearDown();
    }
    void Load(const std::string &text) {
        std::string err;
        ASSERT_TRUE(varnix::LoadGlobalsText(env->Server().globals(), text, &err)) << err;
    }
    // The window shown (not modally), its range set by the pickers.
    frmSui &Window(const char *from = "01/01/2023", const char *to = "12/31/2023") {
        frmSui &w = zor::DefaultForm<frmSui>();
        w.Show();
        Robot::Get().Type(w.DTPickerDataViewStart, from);
        Robot::Get().Type(w.DTPickerDataViewEnd, to);
        return w;
    }
    static Strings IENs(zor::ListView &list) {
        Strings out;
        for (int i = 1; i <= list.ListItems().Count(); ++i)
            out.push_back(list.ListItems()(i).SubItem(frmSui::kIENColumn));
        return out;
    }
    static Strings Dates(zor::ListView &list) {
        Strings out;
        for (int i = 1; i <= list.ListItems().Count(); ++i)
            out.push_back(list.ListItems()(i).Text());
        return out;
    }
    bool Stored(const std::string &ien) { return Exists({ien, "0"}); }
};

// ---------------------------------------------------------------------------
// Pages

TEST_F(SuiTest, PagesOfFiftyForwardAndBack) {
    struct Case {
        const char *name, *from, *to;
        std::vector<int> pages; // rows of each page reached by Next
    };
    const Case cases[] = {
        // Forms 166 to 175 share 03/08/23 across the edge of page 1.
        {"120 forms over three pages", "01/01/2023", "12/31/2023", {50, 50, 20}},
        {"exactly 50: no Next onto an empty page", "01/01/2023", "02/20/2023", {50}},
        {"49", "01/02/2023", "02/19/2023", {49}},
        {"a range without forms", "01/01/2022", "12/31/2022", {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        frmSui &w = Window(c.from, c.to);
        EXPECT_FALSE(w.cmdNext.Enabled());
        EXPECT_FALSE(w.cmdPrevious.Enabled());
        Robot::Get().Click(w.cmdDisplay);
        std::vector<Strings> seen;
        std::set<std::string> all;
        for (size_t p = 0; p < c.pages.size(); ++p) {
            SCOPED_TRACE(p + 1);
            if (p > 0) Robot::Get().Click(w.cmdNext);
            EXPECT_EQ(w.PageNo(), static_cast<int>(p + 1));
            ASSERT_EQ(w.lvSuicide.ListItems().Count(), c.pages[p]);
            seen.push_back(IENs(w.lvSuicide));
            for (const std::string &ien : seen.back())
                EXPECT_TRUE(all.insert(ien).second) << ien << " twice";
            // Newest first within the page.
            const Strings dates = Dates(w.lvSuicide);
            for (size_t r = 1; r < dates.size(); ++r)
                EXPECT_GE(VADT(dates[r - 1]), VADT(dates[r])) << "row " << r + 1;
            EXPECT_EQ(w.cmdNext.Enabled(), p + 1 < c.pages.size()) << "Next";
            EXPECT_EQ(w.cmdPrevious.Enabled(), p > 0) << "Previous";
        }
        int total = 0;
        for (int n : c.pages)
            total += n;
        EXPECT_EQ(static_cast<int>(all.size()), total);
        // Back to page 1, each page read again as it was.
        for (size_t p = c.pages.size(); p-- > 1;) {
            Robot::Get().Click(w.cmdPrevious);
            EXPECT_EQ(w.PageNo(), static_cast<int>(p));
            EXPECT_EQ(IENs(w.lvSuicide), seen[p - 1]) << "page " << p;
            EXPECT_TRUE(w.cmdNext.Enabled());
        }
        EXPECT_FALSE(w.cmdPrevious.Enabled());
        w.Unload();
    }
}

TEST_F(SuiTest, ADateSharedAcrossThePageEdgeIsNeitherRepeatedNorLost) {
    frmSui &w = Window();
    Robot::Get().Click(w.cmdDisplay);
    const Strings first = Dates(w.lvSuicide);
    EXPECT_EQ(first.front(), "05/01/23");
    EXPECT_EQ(std::count(first.begin(), first.end(), "03/08/23"), 5);
    Robot::Get().Click(w.cmdNext);
    const Strings second = Dates(w.lvSuicide);
    EXPECT_EQ(std::count(second.begin(), second.end(), "03/08/23"), 5);
    // The second page went on after the last form of the first: its date
    // and entry number.
    ASSERT_EQ(w.PageKeys().size(), 3u);
    EXPECT_EQ(w.PageKeys()[1], "12/31/23^0");
    EXPECT_EQ(w.PageKeys()[2], "3230308^171");
    w.Unload();
}

TEST_F(SuiTest, TheRowsAndTheirColumns) {
    frmSui &w = Window("05/01/2023", "05/01/2023");
    Robot::Get().Click(w.cmdDisplay);
    auto &headers = w.lvSuicide.ColumnHeaders();
    Strings captions;
    for (int k = 1; k <= headers.Count(); ++k)
        captions.push_back(headers(k).Text());
    EXPECT_EQ(captions,
              (Strings{"Date", "Patient Name", "Local Case #", "Provider", "Self-destructive Act", "IEN"}));
    EXPECT_EQ(headers(6).Width(), 0);
    EXPECT_EQ(bh_env::Rows(w.lvSuicide),
              (Strings{"05/01/23|ROWE,ROSA|L-220|CLINICIAN,CASEY|HOMICIDE-SUICIDE|220"}));
    // The form of the patient without a chart number lists like any other.
    Robot::Get().Type(w.DTPickerDataViewStart, "04/11/2023");
    Robot::Get().Type(w.DTPickerDataViewEnd, "04/11/2023");
    Robot::Get().Click(w.cmdDisplay);
    EXPECT_EQ(bh_env::Rows(w.lvSuicide), (Strings{"04/11/23|NOCHART,NORA|L-200|CLINICIAN,CASEY|HOMICIDE-SUICIDE|200"}));
    w.Unload();
}

TEST_F(SuiTest, AFailedReadListsNothingAndOffersNoPages) {
    env->Server().registerProcedure("WEX GENLIST", bh_env::FailingList("KELVO SUICIDE FORMS"));
    frmSui &w = Window();
    Robot::Get().ExpectMsgBox("KELVO SUICIDE FORMS is not open!");
    Robot::Get().Click(w.cmdDisplay);
    EXPECT_EQ(w.lvSuicide.ListItems().Count(), 0);
    EXPECT_EQ(w.lvSuicide.ColumnHeaders().Count(), 6);
    EXPECT_FALSE(w.cmdNext.Enabled());
    EXPECT_FALSE(w.cmdPrevious.Enabled());
    EXPECT_EQ(gsLastError, "KELVO SUICIDE FORMS is not open!");
    w.Unload();
}

// While a page is read (the reply held back), clicks on Display, Next and
// Previous start nothing: one page is read, the one asked for.
TEST_F(SuiTest, ClicksWhileAPageLoadsDoNothing) {
    frmSui &w = Window();
    const int before = env->Server().requestCount("WEX GENLIST");
    Robot::Get().Click(w.cmdDisplay);
    const int perPage = env->Server().requestCount("WEX GENLIST") - before;
    ASSERT_GT(perPage, 0);
    const Strings first = IENs(w.lvSuicide);

    bool clicked = false;
    env->Server().setReplyDelay(std::chrono::milliseconds(400));
    QTimer::singleShot(100, [&] {
        clicked = true;
        Robot::Get().Click(w.cmdNext);
        Robot::Get().Click(w.cmdPrevious);
        Robot::Get().Click(w.cmdDisplay);
    });
    const int atNext = env->Server().requestCount("WEX GENLIST");
    Robot::Get().Click(w.cmdNext);
    env->Server().setReplyDelay(std::chrono::milliseconds(0));
    EXPECT_TRUE(clicked);
    EXPECT_EQ(env->Server().requestCount("WEX GENLIST") - atNext, perPage);
    EXPECT_EQ(w.PageNo(), 2);
    EXPECT_EQ(w.lvSuicide.ListItems().Count(), 50);
    EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).count(IENs(w.lvSuicide).front()), 0u);
    w.Unload();
}

TEST_F(SuiTest, DisplayStartsOverFromPageOneWithTheNewRange) {
    frmSui &w = Window();
    Robot::Get().Click(w.cmdDisplay);
    Robot::Get().Click(w.cmdNext);
    // Next keeps the start of its Display, Display takes the new one.
    Robot::Get().Type(w.DTPickerDataViewStart, "04/20/2023");
    Robot::Get().Click(w.cmdNext);
    EXPECT_EQ(w.lvSuicide.ListItems().Count(), 20);
    Robot::Get().Click(w.cmdDisplay);
    EXPECT_EQ(w.PageNo(), 1);
    EXPECT_EQ(w.lvSuicide.ListItems().Count(), 12); // 04/20/23 to 05/01/23
    EXPECT_FALSE(w.cmdNext.Enabled());
    EXPECT_FALSE(w.cmdPrevious.Enabled());
    w.Unload();
    // A new showing starts empty, from the data view.
    frmSui &again = zor::DefaultForm<frmSui>();
    again.Show();
    EXPECT_EQ(again.lvSuicide.ListItems().Count(), 0);
    EXPECT_FALSE(again.cmdNext.Enabled());
    EXPECT_FALSE(again.cmdPrevious.Enabled());
    Robot::Get().Click(again.cmdDisplay);
    EXPECT_EQ(again.lvSuicide.ListItems().Count(), 50);
    again.Unload();
}

// ---------------------------------------------------------------------------
// Opening, adding and printing

TEST_F(SuiTest, EditDoubleClickAndEnterOpenTheSelectedForm) {
    Strings opened;
    PatientOpeners().Suicide = [&] {
        opened.push_back(gsBHRecordIEN + (gbEditMode ? "/edit" : "/add") + (gbChartMode ? "/chart" : ""));
    };
    frmSui &w = Window();
    // Nothing listed: nothing can be opened.
    EXPECT_FALSE(w.cmdEdit.Enabled());

    Robot::Get().Click(w.cmdDisplay);
    const Strings iens = IENs(w.lvSuicide);
    gbChartMode = kTrue;
    Robot::Get().ChooseRow(w.lvSuicide, 3);
    Robot::Get().Click(w.cmdEdit);
    Robot::Get().ChooseRow(w.lvSuicide, 4);
    Robot::Get().DblClick(w.lvSuicide);
    Robot::Get().ChooseRow(w.lvSuicide, 5);
    Robot::Get().PressKey(w.lvSuicide, zor::vbKeyReturn);
    EXPECT_EQ(opened, (Strings{iens[2] + "/edit", iens[3] + "/edit", iens[4] + "/edit"}));
    w.Unload();
}

// The real suicide form from the list: the form's own patient (without a
// chart number) in its banner, not the current patient.
TEST_F(SuiTest, TheFormOpensForItsOwnPatient) {
    frmSui &w = Window("04/11/2023", "04/11/2023");
    Robot::Get().Click(w.cmdDisplay);
    ASSERT_EQ(IENs(w.lvSuicide), (Strings{"200"}));
    bool shown = false;
    Robot::Get().OnModal("frmSuicide", [&](zor::Form &f) {
        auto &s = dynamic_cast<frmSuicide &>(f);
        shown = true;
        EXPECT_EQ(s.Caption(), "Behavioral Health Suicide Data Edit");
        EXPECT_EQ(s.lblName.Caption(), "NOCHART,NORA");
        EXPECT_EQ(s.lblChartNo.Caption(), "");
        EXPECT_EQ(s.txtCaseNbr.Text(), "L-200");
        CloseUnsaved(s);
    });
    Robot::Get().ChooseRow(w.lvSuicide, 1);
    Robot::Get().DblClick(w.lvSuicide);
    EXPECT_TRUE(shown);
    w.Unload();
}

TEST_F(SuiTest, AddChoosesAPatientInSuicideModeThenOpensANewForm) {
    Openers().ChoosePatient = ShowChoosePatient;
    std::string opened;
    PatientOpeners().Suicide = [&] {
        opened = gsPatientIEN + "/" + (gbEditMode ? "edit" : "add") + "/" + gsBHRecordIEN;
    };
    gnSelectFor = 1;
    gbChartMode = kTrue;
    gsBHRecordIEN.clear();
    frmSui &w = Window();
    gbEditMode = kTrue;
    Robot::Get().OnModal("frmChoosePat", [&](zor::Form &f) {
        EXPECT_EQ(gnSelectFor, 2);
        EXPECT_EQ(gbChartMode, kFalse);
        EXPECT_EQ(gbEditMode, kFalse);
        Robot::Get().Retype(f, "txtEntry", "LISTER,LINDA");
        Robot::Get().Click(f, "cmdDisplay");
        // The one patient was taken; the window waits for the next.
        f.CloseBox();
    });
    Robot::Get().Click(w.cmdAdd);
    EXPECT_EQ(opened, "21/add/");
    w.Unload();
}

TEST_F(SuiTest, PrintViewShowsTheSelectedForm) {
    Strings printed;
    ChartOpeners().VisitBrowse = [&] {
        printed.push_back(VisitBrowseRequest().gsReportRequested + "/" + VisitBrowseRequest().gsKey);
    };
    frmSui &w = Window();
    EXPECT_FALSE(w.cmdPrint.Enabled());
    Robot::Get().Click(w.cmdDisplay);
    Robot::Get().ChooseRow(w.lvSuicide, 7);
    Robot::Get().Click(w.cmdPrint);
    EXPECT_EQ(printed, (Strings{"SUICIDE/" + IENs(w.lvSuicide)[6]}));
    w.Unload();
}

// ---------------------------------------------------------------------------
// Deleting

TEST_F(SuiTest, DeleteAsksThenRemovesTheFormAndItsRow) {
    frmSui &w = Window();
    // Nothing listed: nothing can be deleted.
    EXPECT_FALSE(w.cmdDelete.Enabled());
    Robot::Get().Click(w.cmdDisplay);
    Robot::Get().ChooseRow(w.lvSuicide, 2);
    const std::string ien = IENs(w.lvSuicide)[1];

    Robot::Get().ExpectMsgBox("Are you sure you want to delete this record?", zor::vbNo);
    Robot::Get().Click(w.cmdDelete);
    EXPECT_EQ(w.lvSuicide.ListItems().Count(), 50);
    EXPECT_TRUE(Stored(ien));

    Robot::Get().ExpectMsgBox("Are you sure you want to delete this record?", zor::vbYes);
    Robot::Get().Click(w.cmdDelete);
    EXPECT_FALSE(Stored(ien));
    const Strings left = IENs(w.lvSuicide);
    EXPECT_EQ(left.size(), 49u);
    EXPECT_EQ(std::count(left.begin(), left.end(), ien), 0);
    w.Unload();
}

// A deletion whose answer was lost while the server could not be reached
// again: the row stays and the form may have been deleted. The next
// Delete connects again by itself and looks for it first: the form found
// deleted is said deleted, leaves the list and nothing more is deleted;
// when another row is chosen, that row's form is deleted after the earlier
// one is settled.
TEST_F(SuiTest, ADeletionWhoseAnswerWasLostIsLookedForBeforeTheNextOne) {
    auto &r = Robot::Get();
    frmSui &w = Window();
    r.Click(w.cmdDisplay);
    Strings listed = IENs(w.lvSuicide);
    // A row's form, named by its date, patient, case and act as the row
    // shows them.
    auto named = [&](int row) {
        auto &rows = w.lvSuicide.ListItems();
        int dated = row;
        while (dated > 1 && rows(dated).Text() == " ")
            --dated;
        return bh_env::RecordDeleted("the suicide form", rows(dated).Text(),
                                     {rows(row).SubItem(1), rows(row).SubItem(2),
                                      rows(row).SubItem(4)});
    };
    // The deletion of a row's form in doubt.
    auto doubt = [&](int row) {
        return std::string(
                   "The server could not be reached. The connection was lost during the deletion, "
                   "before the server answered.") +
               "\r\n\r\nMay have been deleted:\r\n  " + named(row) + "\r\n";
    };
    // The deletion runs; its answer is lost and the server is not to be had.
    auto deleteLosingTheServer = [&](int row) {
        r.ChooseRow(w.lvSuicide, row);
        testenv::SetCallbackWait(300);
        env->Server().setRefuseCallback(true);
        env->Server().dropRequestNamed("WEX FILER", true);
        r.ExpectMsgBox("Are you sure you want to delete this record?", zor::vbYes);
        r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
        r.ExpectMsgBox(doubt(row));
        r.Click(w.cmdDelete);
        env->Server().setRefuseCallback(false);
        testenv::SetCallbackWait(30000);
    };
    auto deleteRow = [&](int row) {
        r.ChooseRow(w.lvSuicide, row);
        r.ExpectMsgBox("Are you sure you want to delete this record?", zor::vbYes);
        r.Click(w.cmdDelete);
    };

    const std::string first = listed[1];
    deleteLosingTheServer(2);
    EXPECT_FALSE(Stored(first));
    EXPECT_EQ(IENs(w.lvSuicide), listed);
    const int filings = env->Server().requestCount("WEX FILER");
    // Deleted again: found deleted, and said so.
    r.ChooseRow(w.lvSuicide, 2);
    r.ExpectMsgBox("Are you sure you want to delete this record?", zor::vbYes);
    r.ExpectMsgBox("T" + named(2).substr(1) + " was deleted.");
    r.Click(w.cmdDelete);
    EXPECT_EQ(env->Server().requestCount("WEX FILER"), filings) << "sent again";
    listed.erase(listed.begin() + 1);
    EXPECT_EQ(IENs(w.lvSuicide), listed);

    const std::string second = listed[1], third = listed[0];
    deleteLosingTheServer(2);
    EXPECT_FALSE(Stored(second));
    deleteRow(1);
    EXPECT_FALSE(Stored(third));
    listed.erase(listed.begin(), listed.begin() + 2);
    EXPECT_EQ(IENs(w.lvSuicide), listed);
    for (const std::string &ien : listed)
        EXPECT_TRUE(Stored(ien)) << ien;
    w.Unload();
}

TEST_F(SuiTest, WithoutTheKeyNoPathDeletesAndTheStandInRefuses) {
    // The suicide list's key, as its button in the options asks, but not
    // the key to delete.
    std::vector<std::string> keys = bh_env::kClerkKeys;
    keys.push_back("ZORSUI");
    StartAs("CLERK123", "CLERK!456", keys);
    Prepare();
    frmSui &w = Window();
    EXPECT_FALSE(w.cmdDelete.Enabled());
    Robot::Get().Click(w.cmdDisplay);
    Robot::Get().ChooseRow(w.lvSuicide, 1);
    const std::string ien = IENs(w.lvSuicide)[0];
    // The button's own handler, however it is reached, asks nothing.
    w.cmdDelete.Click();
    EXPECT_TRUE(Stored(ien));
    // The same deletion sent anyway is refused by the stand-in.
    Robot::Get().ExpectMsgBox("ZORBHDEL");
    EXPECT_FALSE(DeleteRecord("KELVO SUICIDE FORMS", w.lvSuicide, frmSui::kIENColumn, false, true));
    EXPECT_TRUE(Stored(ien));
    EXPECT_EQ(w.lvSuicide.ListItems().Count(), 50);
    w.Unload();
}

// ---------------------------------------------------------------------------
// Openers

TEST_F(SuiTest, TheOptionsWindowOpensTheList) {
    env->SetUserKeys({"ZORVANE", "ZORSUI"});
    const auto patientOpeners = PatientOpeners();
    ConnectBehavioral();
    PatientOpeners() = patientOpeners;
    frmBHOptions options;
    options.Show();
    Robot::Get().OnModal("frmSui", [](zor::Form &f) {
        EXPECT_EQ(f.Caption(), "Suicide Entry");
        EXPECT_EQ(gnSelectFor, 2);
        EXPECT_EQ(gbChartMode, kFalse);
        Robot::Get().Click(f, "cmdClose");
    });
    Robot::Get().Click(options.cmdOption[3]);
    options.Unload();
}

// Not a timed test: run by name (--gtest_also_run_disabled_tests
// --gtest_filter='*BenchmarkPagingTwoThousand*') to see the time of a page
// of 50 read from 2,000 forms.
TEST_F(SuiTest, DISABLED_BenchmarkPagingTwoThousandForms) {
    std::string text;
    const rt::DateTime first = *rt::CDate("01/01/2020");
    for (int k = 0; k < 2000; ++k) {
        const rt::DateTime d = *rt::DateAdd("d", k / 2, first);
        const std::string date = std::to_string(std::stoi(rt::Format(d, "yyyy")) - 1700) + rt::Format(d, "mmdd");
        const std::string ien = std::to_string(1001 + k);
        text += "^KELVOSUI(" + ien + ",0)=\"" + ien + "^B-" + ien + "^2^" + std::to_string(21 + k % 5) + "^^" +
                date + "^^^^^^^" + std::to_string(1 + k % 5) + "\"\n";
    }
    Load(text);
    frmSui &w = Window("01/01/2020", "12/31/2022");
    QElapsedTimer timer;
    timer.start();
    Robot::Get().Click(w.cmdDisplay);
    int pages = 1;
    while (w.cmdNext.Enabled()) {
        Robot::Get().Click(w.cmdNext);
        ++pages;
    }
    const qint64 ms = timer.elapsed();
    EXPECT_EQ(pages, 40);
    std::printf("%d pages of 2,000 forms: %lld ms, %.1f ms a page\n", pages, static_cast<long long>(ms),
                double(ms) / pages);
    w.Unload();
}

} // namespace behavioral_sui_test_cases
