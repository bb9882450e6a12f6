// The visit form's screenings against the stand-in: what arms the frame's
// OK and Cancel, the rule that a comment needs a result, Cancel bringing
// back the last OK, and the values the save files.
#include "visitreg_env.h"

#include "zorvane/common/pieces.h"
#include "zorvane/referral/referralform.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace visitreg_screenings_test_cases {

using namespace zorvane;
using visitreg_env::VisitRegTest;
using zor::robot::Robot;
using P = frmVisitReg;

// Visit 101 holds IPV/DV NEGATIVE "No concerns raised", alcohol POSITIVE
// "AUDIT-C score 5" and depression NEGATIVE "PHQ-2 negative", each with
// provider 31, its primary provider. Visit 191 has none; its primary
// provider is 33.
class ScreeningTest : public VisitRegTest {
protected:
    void SetUp() override { Restart(); }
    void Restart() {
        Start("CLIN1234", "CLIN!5678", visitreg_env::kToday,
              bh_env::ReadText(std::string(VARNIX_FIXTURE_DIR) + "/tests/healthfactors/healthfactors.glo"));
    }
    std::string G(const std::string &visit, const std::string &node) {
        return env->Server().globals().get("KELVOREC", {visit, node});
    }
    // Results and providers (node 14) and the three comments.
    std::string Screenings(const std::string &visit) {
        return GetPiece(G(visit, "14"), "^", 1, 6) + "|" + G(visit, "15") + "|" + G(visit, "16") + "|" +
               G(visit, "17");
    }
    static void ToPage(frmVisitReg &w) {
        auto &r = Robot::Get();
        r.ClickTab(w.SSTab1, P::kPageWellness);
        r.ClickTab(w.SSTab2, 2);
    }
    // The boxes as "IPV/DV|comment|alcohol|comment|depression|comment".
    static std::string Shown(frmVisitReg &w) {
        return w.cbDvResult.Text() + "|" + w.txtDvComment.Text() + "|" + w.cbAlcResult.Text() + "|" +
               w.txtAlcComment.Text() + "|" + w.cbDeprResult.Text() + "|" + w.txtDeprComment.Text();
    }
    static bool Armed(frmVisitReg &w) { return w.cmdDVOK.Visible() && w.cmdDVCancel.Visible(); }
    static void Save(frmVisitReg &w) {
        if (!w.txtVisitFlag.Text().empty()) bh_env::Enter(w.txtVisitFlag, "");
        Robot::Get().Click(w.cmdSave);
    }
};

// Each box arms the pair once the window shows, never while it loads; Cancel
// puts the loaded values back and disarms.
TEST_F(ScreeningTest, EveryBoxArmsOkAndCancelAfterTheLoad) {
    const std::string loaded = "NEGATIVE|No concerns raised|POSITIVE|AUDIT-C score 5|NEGATIVE|PHQ-2 negative";
    const struct {
        const char *box;
        std::function<void(frmVisitReg &)> change;
    } cases[] = {
        {"cbDvResult", [](frmVisitReg &w) { Robot::Get().Choose(w.cbDvResult, "PRESENT"); }},
        {"cbAlcResult", [](frmVisitReg &w) { Robot::Get().Choose(w.cbAlcResult, "NEGATIVE"); }},
        {"cbDeprResult", [](frmVisitReg &w) { Robot::Get().Choose(w.cbDeprResult, "POSITIVE"); }},
        {"cbDeprResult emptied", [](frmVisitReg &w) { Robot::Get().Retype(w.cbDeprResult, ""); }},
        {"txtDvComment", [](frmVisitReg &w) { Robot::Get().Type(w.txtDvComment, "!"); }},
        {"txtAlcComment", [](frmVisitReg &w) { Robot::Get().Type(w.txtAlcComment, "!"); }},
        {"txtDeprComment", [](frmVisitReg &w) { Robot::Get().Type(w.txtDeprComment, "!"); }},
    };
    Open("", "101", [&](frmVisitReg &w) {
        ToPage(w);
        EXPECT_EQ(Shown(w), loaded);
        EXPECT_FALSE(Armed(w)) << "filled at the load";
        for (const auto &c : cases) {
            SCOPED_TRACE(c.box);
            c.change(w);
            EXPECT_TRUE(Armed(w));
            EXPECT_NE(Shown(w), loaded);
            Robot::Get().Click(w.cmdDVCancel);
            EXPECT_FALSE(Armed(w));
            EXPECT_EQ(Shown(w), loaded);
            EXPECT_EQ(w.ActiveControl()->Name(), "cbAlcResult");
        }
        EXPECT_FALSE(w.bScreeningsChanged);
    });
}

// A comment without its result: the first such screening is named, the
// pair stays armed with the focus on its result box; the values OK took
// over are what Cancel then shows.
TEST_F(ScreeningTest, ACommentWithoutAResultIsRefusedWithItsCaption) {
    const struct {
        const char *alc, *depr, *dv, *caption, *focus;
    } cases[] = {
        {"Drinks", "", "", "Alcohol", "cbAlcResult"},
        {"", "Low", "", "Depression", "cbDeprResult"},
        {"", "", "Safe at home", "IPV/DV", "cbDvResult"},
        {"Drinks", "Low", "Safe at home", "Alcohol", "cbAlcResult"},
    };
    Open("", "191", [&](frmVisitReg &w) {
        auto &r = Robot::Get();
        ToPage(w);
        EXPECT_EQ(Shown(w), "|||||");
        for (const auto &c : cases) {
            SCOPED_TRACE(c.caption);
            bh_env::Enter(w.txtAlcComment, c.alc);
            bh_env::Enter(w.txtDeprComment, c.depr);
            bh_env::Enter(w.txtDvComment, c.dv);
            ASSERT_TRUE(Armed(w));
            r.ExpectMsgBox(std::string("The screening result is required when a comment is entered!\r\n\r\n"
                                       "No value was entered for field ") +
                           c.caption + "!");
            r.Click(w.cmdDVOK);
            EXPECT_TRUE(Armed(w));
            EXPECT_EQ(w.ActiveControl()->Name(), c.focus);
            EXPECT_FALSE(w.bScreeningsChanged);
            r.Click(w.cmdDVCancel);
            EXPECT_EQ(Shown(w), "|" + std::string(c.dv) + "||" + c.alc + "||" + c.depr);
        }
        // A result given, OK passes; a result without a comment passes too.
        bh_env::Enter(w.txtAlcComment, "Drinks");
        bh_env::Enter(w.txtDeprComment, "");
        bh_env::Enter(w.txtDvComment, "");
        r.Choose(w.cbAlcResult, "POSITIVE");
        r.Choose(w.cbDeprResult, "NEGATIVE");
        r.Click(w.cmdDVOK);
        EXPECT_FALSE(Armed(w));
        EXPECT_TRUE(w.bScreeningsChanged);
        EXPECT_EQ(w.sAlcResult, "P");
        EXPECT_EQ(w.sDeprResult, "N");
        EXPECT_EQ(w.sIPVDVResult, "");
    });
}

// OK, another change, Cancel: the boxes show that OK's values, and the save
// files them.
TEST_F(ScreeningTest, CancelBringsBackTheLastOkWhichTheSaveFiles) {
    Open("", "101", [&](frmVisitReg &w) {
        auto &r = Robot::Get();
        ToPage(w);
        r.Choose(w.cbDvResult, "PRESENT");
        r.Retype(w.txtDvComment, "Disclosed today");
        r.Click(w.cmdDVOK);
        EXPECT_FALSE(Armed(w));
        r.Choose(w.cbDvResult, "PAST");
        r.Retype(w.txtAlcComment, "Changed");
        r.Click(w.cmdDVCancel);
        EXPECT_EQ(Shown(w), "PRESENT|Disclosed today|POSITIVE|AUDIT-C score 5|NEGATIVE|PHQ-2 negative");
        Save(w);
        EXPECT_FALSE(w.IsLoaded());
    });
    EXPECT_EQ(Screenings("101"), "PR^31^P^31^N^31|Disclosed today|AUDIT-C score 5|PHQ-2 negative");
}

// What the save files from the boxes: a result cleared goes with its
// provider, the provider stands only beside a result, and nothing is
// filed without an OK.
TEST_F(ScreeningTest, TheSaveFilesResultsCommentsAndTheirProvider) {
    const struct {
        const char *change, *visit;
        std::function<void(frmVisitReg &)> steps;
        const char *stored;
    } cases[] = {
        {"IPV/DV result and comment cleared", "101",
         [](frmVisitReg &w) {
             Robot::Get().Retype(w.cbDvResult, "");
             Robot::Get().Retype(w.txtDvComment, "");
         },
         "^^P^31^N^31||AUDIT-C score 5|PHQ-2 negative"},
        {"depression comment emptied", "101", [](frmVisitReg &w) { Robot::Get().Retype(w.txtDeprComment, ""); },
         "N^31^P^31^N^31|No concerns raised|AUDIT-C score 5|"},
        {"alcohol cleared", "101",
         [](frmVisitReg &w) {
             Robot::Get().Retype(w.cbAlcResult, "");
             Robot::Get().Retype(w.txtAlcComment, "");
         },
         "N^31^^^N^31|No concerns raised||PHQ-2 negative"},
        {"a result typed that is no entry counts as none", "101",
         [](frmVisitReg &w) {
             Robot::Get().Retype(w.cbDeprResult, "MAYBE");
             Robot::Get().Retype(w.txtDeprComment, "");
         },
         "N^31^P^31|No concerns raised|AUDIT-C score 5|"},
        {"an alcohol result alone", "191", [](frmVisitReg &w) { Robot::Get().Choose(w.cbAlcResult, "NEGATIVE"); },
         "^^N^33|||"},
        {"a depression result with its comment", "191",
         [](frmVisitReg &w) {
             Robot::Get().Choose(w.cbDeprResult, "POSITIVE");
             Robot::Get().Type(w.txtDeprComment, "PHQ-9 of 14");
         },
         "^^^^P^33|||PHQ-9 of 14"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        Restart();
        Open("", c.visit, [&](frmVisitReg &w) {
            ToPage(w);
            c.steps(w);
            Robot::Get().Click(w.cmdDVOK);
            EXPECT_FALSE(Armed(w));
            Save(w);
            EXPECT_FALSE(w.IsLoaded());
        });
        EXPECT_EQ(Screenings(c.visit), c.stored);
    }

    // Changed but never confirmed: the pair stops the save; closed, the
    // visit keeps its screenings.
    Restart();
    const std::string before = Screenings("101");
    Open("", "101", [&](frmVisitReg &w) {
        bh_env::Enter(w.txtVisitFlag, "");
        ToPage(w);
        Robot::Get().Choose(w.cbAlcResult, "NEGATIVE");
        Robot::Get().ExpectMsgBox("Click OK or Cancel to continue!");
        Save(w);
        EXPECT_TRUE(w.IsLoaded());
        EXPECT_EQ(w.SSTab2.Tab(), 2);
        Robot::Get().Click(w.cmdDVCancel);
        Save(w);
        EXPECT_FALSE(w.IsLoaded());
    });
    EXPECT_EQ(Screenings("101"), before);
}

TEST_F(ScreeningTest, ANewVisitWithoutScreeningsFilesNone) {
    for (bool screened : {false, true}) {
        SCOPED_TRACE(screened);
        Restart();
        std::string visit, provider;
        Open("R", "", [&](frmVisitReg &w) {
            FillNewVisitHeader(w);
            ToPage(w);
            EXPECT_EQ(Shown(w), "|||||");
            EXPECT_FALSE(Armed(w));
            if (screened) {
                Robot::Get().Choose(w.cbDvResult, "UNABLE TO SCREEN");
                Robot::Get().Click(w.cmdDVOK);
            }
            provider = w.sPrimaryProviderIEN;
            Robot::Get().Click(w.cmdSave);
            EXPECT_FALSE(w.IsLoaded());
            visit = w.sSavedVisitIEN;
        });
        ASSERT_FALSE(visit.empty());
        EXPECT_EQ(Screenings(visit), screened ? "UAS^" + provider + "|||" : "|||");
        if (!screened) {
            EXPECT_EQ(G(visit, "14"), "");
        }
    }
}

} // namespace visitreg_screenings_test_cases
