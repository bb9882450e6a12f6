// The whole road in the demo clinic: the start-up window signs on and loads
// the user's keys and the site's settings, "&Select Patient" and
// "Patient &Data..." open the patient window, which finds and chooses
// patients with the sensitive-record check.
#include "startup_env.h"

#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/frmOptions.h"
#include "zorvane/startup/frmSensitivePatient.h"
#include "zorvane/startup/startup.h"

#include <QStyle>
#include <QTreeWidget>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace startup_choosepat_demo_test_cases {

using namespace zorvane;
using zor::robot::Robot;

class DemoSelection : public startup_env::StartupTest {
protected:
    void StartDemo(const std::string &access, const std::string &verify) {
        varnix::ServerOptions so;
        so.logToStderr = false;
        so.fixture = "demo";
        standIn = std::make_unique<varnix::Server>(so);
        std::string error;
        ASSERT_TRUE(standIn->start(&error)) << error;
        SignOnAs(access, verify);
        Openers().ChoosePatient = ShowChoosePatient;
        PatientOpeners().Chart = [this] { charts.push_back(gsPatientName); };
        w = std::make_unique<frmOptions>();
        w->Show();
    }
    void TearDown() override {
        Openers() = StartupOpeners{};
        PatientOpeners() = {};
        w.reset();
        StartupTest::TearDown();
    }
    std::unique_ptr<frmOptions> w;
    std::vector<std::string> charts;
};

TEST_F(DemoSelection, SelectPatientFindsAndChoosesWithTheChecks) {
    StartDemo("CLERK123", "CLERK!456");
    ASSERT_TRUE(ServerOpen());
    // What start-up loaded for the check.
    EXPECT_EQ(gbPIMS53, kTrue);
    EXPECT_EQ(gbCheckOwnRecord, kTrue);
    EXPECT_EQ(gsUserSSN, "900000003");

    auto &r = Robot::Get();
    r.OnModal("frmSensitivePatient", [&](zor::Form &f) {
        auto &s = dynamic_cast<frmSensitivePatient &>(f);
        EXPECT_TRUE(s.cmdCancel.Visible());
        r.Click(s, "cmdOK");
    });
    r.OnModal("frmChoosePat", [&](zor::Form &f) {
        auto &p = dynamic_cast<frmChoosePat &>(f);
        EXPECT_EQ(p.panStatus.Caption(), "CLERK,CORA in NORTHSIDE CLINIC");
        r.Retype(p.txtEntry, "everhart");
        r.Click(p, "cmdDisplay");
        r.Click(p, "cmdExit");
    });
    ASSERT_EQ(w->cmdOption[0].Caption(), "&Select Patient");
    r.Click(*w, "cmdOption", 0);
    EXPECT_EQ(charts, std::vector<std::string>{"EVERHART,CLEMENTINE"});
    EXPECT_EQ(standIn->recorded("bulletin").size(), 1u);
    EXPECT_NE(standIn->globals().get("DGSL", {"5", "50", "0"}), "");

    r.OnModal("frmChoosePat", [&](zor::Form &f) {
        auto &p = dynamic_cast<frmChoosePat &>(f);
        r.Retype(p.txtEntry, "bristle");
        r.Click(p, "cmdDisplay");
        r.PressKey(p, zor::vbKeyEscape);
    });
    r.ClickMenu(*w, "mnuPatientChart");
    EXPECT_EQ(charts, (std::vector<std::string>{"EVERHART,CLEMENTINE", "BRISTLECONE,ADAM"}));
}

TEST_F(DemoSelection, APatientRegisteredWithNameAndSexAloneIsChosen) {
    StartDemo("CLERK123", "CLERK!456");
    ASSERT_TRUE(ServerOpen());
    auto &r = Robot::Get();
    r.OnModal("frmChoosePat", [&](zor::Form &f) {
        auto &p = dynamic_cast<frmChoosePat &>(f);
        r.Retype(p.txtEntry, "sparrowhawk");
        r.Click(p, "cmdDisplay");
        r.Click(p, "cmdExit");
    });
    r.Click(*w, "cmdOption", 0);
    EXPECT_EQ(charts, std::vector<std::string>{"SPARROWHAWK,SYLVIE"});
    // No date of birth is shown as none.
    EXPECT_EQ(gsPatientDOB, "");
    EXPECT_EQ(gsPatientAge, "");
    EXPECT_EQ(gsPatientSSN, "");
}

TEST_F(DemoSelection, TheDemoClinicFillsPagesAndShowsItsCases) {
    StartDemo("CLERK123", "CLERK!456");
    ASSERT_TRUE(ServerOpen());
    auto &r = Robot::Get();
    r.OnModal("frmChoosePat", [&](zor::Form &f) {
        auto &p = dynamic_cast<frmChoosePat &>(f);
        zor::ListView &lv = p.lvChoosePat;
        // A letter of a big family fills a page and leaves more.
        r.Retype(p.txtEntry, "m");
        r.Click(p, "cmdDisplay");
        // (A page is fifty records; one with an inactive chart here is
        // left out.)
        const int page = lv.ListItems().Count();
        EXPECT_GE(page, 45);
        EXPECT_LE(page, 50);
        ASSERT_TRUE(p.cmdMore.Enabled());
        // Every column of the page shows its data whole.
        QTreeWidget *t = lv.Tree();
        const int margin = t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1;
        const QFontMetrics fm(t->font());
        for (int row = 0; row < t->topLevelItemCount(); ++row)
            for (int c = 0; c < t->columnCount(); ++c) {
                if (t->isColumnHidden(c)) continue;
                const QString text = t->topLevelItem(row)->text(c);
                EXPECT_GE(t->columnWidth(c) - 2 * margin, fm.horizontalAdvance(text)) << text.toStdString();
            }
        r.Click(p, "cmdMore");
        EXPECT_GT(lv.ListItems().Count(), page);

        // Patients without a social security number.
        r.Retype(p.txtEntry, "nossnby");
        r.Click(p, "cmdDisplay");
        ASSERT_EQ(lv.ListItems().Count(), 2);
        for (int i = 1; i <= 2; ++i)
            EXPECT_EQ(lv.ListItems()(i).SubItem(1), "");

        // The clerk's own record is refused.
        r.ExpectMsgBox("Security regulations prohibit computer access to your own medical record.");
        r.Retype(p.txtEntry, "clerk,cora");
        r.Click(p, "cmdDisplay");
        r.Click(p, "cmdExit");
    });
    r.Click(*w, "cmdOption", 0);
    EXPECT_TRUE(charts.empty());
}

} // namespace startup_choosepat_demo_test_cases
