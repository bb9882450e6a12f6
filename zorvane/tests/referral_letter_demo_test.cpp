// The referral letters in the demo clinic: ALDERWOOD,ADA's knee referral
// printed from the chart's Specials tab as the standard letter (two pages,
// its history and conditions) and as the state program's form (the member,
// physician and a complaint long enough to need a second page), each to a
// PDF file read back.
#include "chart_print_env.h"
#include "demo_env.h"

#include "zorvane/referral/frmSivraLetter.h"

#include <QTemporaryDir>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace referral_letter_demo_test_cases {

using namespace zorvane;
using zor::robot::Robot;
namespace printer = zor::printer;

class DemoLetters : public demo_env::DemoTest, public chart_print_env::RecordedReports {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        StartDemo();
        ShowOptions();
    }
    void TearDown() override {
        StopRecording();
        DemoTest::TearDown();
    }
    // Print on the knee referral, the letter named `letter` chosen, to `path`.
    void PrintKneeReferral(const std::string &letter, const std::string &path) {
        InChartOf("alderwood", [&](frmChart &c) {
            auto &r = Robot::Get();
            r.Click(c.cmdReferredCare);
            zor::ListView &list = c.lvSpecials;
            int row = 0;
            for (int i = 1; i <= list.ListItems().Count(); ++i)
                if (list.ListItems()(i).Text() == "101-26-9001") row = i;
            ASSERT_GT(row, 0);
            list.ListItems()(row).EnsureVisible();
            r.ClickAt(list, 200, float(list.RowTop(row) + list.RowHeight() / 2));
            r.OnModal("frmSivraLetter", [&](zor::Form &f) {
                auto &d = dynamic_cast<frmSivraLetter &>(f);
                r.ChooseRow(d.lvLetters, letter);
                r.Click(d.cmdOK);
            });
            printer::SetRenderHook(nullptr);
            r.AnswerPrintDialogToPdf(path);
            r.Click(c.cmdPrintSpec);
        }, frmChart::TabSpecials);
    }
};

TEST_F(DemoLetters, TheKneeReferralPrintsAsBothLetters) {
    ASSERT_TRUE(ServerOpen());
    QTemporaryDir dir;
    const std::string standard = dir.path().toStdString() + "/standard.pdf";
    PrintKneeReferral("STANDARD QORVEL REFERRAL LETTER", standard);
    const printer::Document *doc = printer::LastDocument();
    ASSERT_TRUE(doc && doc->printed) << (doc ? doc->error : "");
    EXPECT_EQ(doc->pages.size(), 2u);
    EXPECT_TRUE(InOrder(
        PdfText(standard),
        {"Referral For Contract Professional Services", "ALDERWOOD,ADA", "Referral Number:",
         "101-26-9001", "Referred To:", "Purpose/Services Requested:", "TOTAL KNEE REPLACEMENT",
         "Pertinent Diagnostic/HX Data:", "FOLLOW-UP NOTE 1:", "FOLLOW-UP NOTE 40:",
         "M17.11 PRIMARY OSTEOARTHRITIS",
         "I25.10 ATHEROSCLEROTIC HEART DISEASE - NOTED AT PRE-OPERATIVE VISIT", "** Continued **",
         "Page - 2", "NORTHSIDE CLINIC", "Referring Provider:", "TO THE CONTRACT PROVIDER:"}));

    const std::string form = dir.path().toStdString() + "/form.pdf";
    PrintKneeReferral("SMAP REFERRAL FORM", form);
    doc = printer::LastDocument();
    ASSERT_TRUE(doc && doc->printed) << doc->error;
    // The knee referral's complaint (its whole history) runs past the
    // bottom of page 1: the rest goes on a second page.
    EXPECT_EQ(doc->pages.size(), 2u);
    EXPECT_TRUE(InOrder(PdfText(form),
                        {"STATE MEDICAL ASSISTANCE PROGRAM", "REFERRAL FORM", "ALDERWOOD,ADA",
                         "PCP-001", "ARCHER,NAOMI MD", "SMAP-20001", "PURPOSE OF REFERRAL:",
                         "TOTAL KNEE REPLACEMENT", "FOLLOW-UP NOTE 1:", "REQUESTED SERVICES:",
                         "I certify that this referral", "Referring Provider Signature",
                         "NO. SMAP-108"}));
}

} // namespace referral_letter_demo_test_cases
