// The diagnosis search of the coded problem window, against the stand-in's
// "ZOR GETDIAGNOSISLIST": batches with the "..MORE" row, choosing, sorting,
// the search on opening for an edit, and the failing replies.
#include "clinical_prob_env.h"

#include "platform/controls/listview.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace clinical_prob_search_test_cases {

using namespace zorvane;
using namespace probentry_env;

class DiagnosisSearch : public ProbEntryTest {};

void Search(frmAddProb1 &w, const std::string &text) {
    Robot::Get().Retype(w.txtDiagnosis, text);
    Robot::Get().Click(w.cmdDisplay);
}

TEST_F(DiagnosisSearch, OneHitIsChosenAtOnceAndOneTrailingDotIsDropped) {
    Coded(0, [&](frmAddProb1 &w) {
        EXPECT_FALSE(w.cmdDisplay.Enabled());
        Search(w, "i10.");
        EXPECT_EQ(w.txtDiagnosis.Text(), "I10.");
        EXPECT_EQ(RowsAndTags(*w.lvDiagnosis), std::vector<std::string>{"I10=1"});
        EXPECT_EQ(Column(*w.lvDiagnosis, 1),
                  std::vector<std::string>{"ESSENTIAL (PRIMARY) HYPERTENSION"});
        EXPECT_EQ(w.nChosen, 1);
        EXPECT_EQ(w.panDiagnosisCode.Caption(), "I10");
        // Two dots: only the last is dropped. Enter searches too.
        Robot::Get().Retype(w.txtDiagnosis, "K0..");
        Robot::Get().ExpectMsgBox("No diagnosis matches K0.");
        Robot::Get().PressKey(w.txtDiagnosis, zor::vbKeyReturn);
        EXPECT_EQ(w.txtDiagnosis.Text(), "K0..");
        EXPECT_EQ(w.lvDiagnosis->ListItems().Count(), 0);
        EXPECT_EQ(w.nChosen, 0);
        EXPECT_EQ(w.panDiagnosisCode.Caption(), "");
    });
    EXPECT_EQ(Requests("ZOR GETDIAGNOSISLIST"),
              (std::vector<std::string>{"ZOR GETDIAGNOSISLIST^I10^30^^ZORPSEX=F",
                                        "ZOR GETDIAGNOSISLIST^K0.^30^^ZORPSEX=F"}));
}

TEST_F(DiagnosisSearch, MoreRowsFetchTheNextBatchWithContinuingNumbers) {
    Coded(0, [&](frmAddProb1 &w) {
        auto &r = Robot::Get();
        zor::ListView &lv = *w.lvDiagnosis;
        Search(w, "knee");
        ASSERT_EQ(lv.ListItems().Count(), 31);
        EXPECT_EQ(lv.ListItems()(31).Text(), "..MORE");
        EXPECT_EQ(lv.ListItems()(31).SubItem(1), "");
        EXPECT_EQ(lv.ListItems()(31).Tag(), "31");
        EXPECT_EQ(w.nChosen, 0); // more than one row: nothing chosen yet
        r.ChooseRow(lv, 31);
        ASSERT_EQ(lv.ListItems().Count(), 61);
        EXPECT_EQ(lv.ListItems()(30).Text(), "K30");
        EXPECT_EQ(lv.ListItems()(31).Text(), "K31");
        EXPECT_EQ(lv.ListItems()(31).Tag(), "32"); // the old "..MORE" kept number 31
        EXPECT_EQ(lv.ListItems()(61).Text(), "..MORE");
        EXPECT_EQ(w.nDxCount, 62);
        EXPECT_EQ(lv.SelectedItem(), nullptr);
        // Sorted by code, the "..MORE" row moves to the top and still
        // fetches the next batch, and is the row removed.
        r.ClickColumn(lv, 1);
        ASSERT_EQ(lv.ListItems()(1).Text(), "..MORE");
        r.ChooseRow(lv, 1);
        EXPECT_EQ(lv.ListItems().Count(), 65);
        EXPECT_EQ(lv.FindItem("..MORE", zor::lvwText, 1, zor::lvwWholeWord), nullptr);
        EXPECT_EQ(lv.ListItems()(65).Text(), "K65");
        EXPECT_EQ(lv.ListItems()(65).Tag(), "67");
        // A sorted row chooses its own record.
        r.ClickColumn(lv, 2);
        zor::ListItem *k07 = lv.FindItem("K07", zor::lvwText, 1, zor::lvwWholeWord);
        ASSERT_NE(k07, nullptr);
        r.ChooseRow(lv, k07->Index());
        EXPECT_EQ(w.panDiagnosisCode.Caption(), "K07");
        EXPECT_EQ(w.DiagnosisRequest(false), "ZOR GETDIAGNOSISLIST^KNEE^30^^ZORPSEX=F");
        r.Retype(w.txtNarrative, "SORE KNEE");
        r.ExpectMsgBox("Saved!");
        r.Click(w.cmdOK);
    });
    EXPECT_EQ(Requests("ZOR GETDIAGNOSISLIST"),
              (std::vector<std::string>{"ZOR GETDIAGNOSISLIST^KNEE^30^^ZORPSEX=F",
                                        "ZOR GETDIAGNOSISLIST^KNEE^30^1^ZORPSEX=F",
                                        "ZOR GETDIAGNOSISLIST^KNEE^30^1^ZORPSEX=F"}));
    ASSERT_EQ(Requests("ZOR EDITPROBLEM").size(), 1u);
    EXPECT_EQ(Requests("ZOR EDITPROBLEM")[0].substr(0, 22), "ZOR EDITPROBLEM^A^207;");
}

TEST_F(DiagnosisSearch, DiagnosesOfOneSexAreListedForThatSexOnly) {
    for (const std::string sex : {"F", "M", ""}) {
        SCOPED_TRACE("sex " + sex);
        gsPatientSex = sex;
        Coded(0, [&](frmAddProb1 &w) {
            Search(w, "WOMB");
            std::vector<std::string> codes = Column(*w.lvDiagnosis);
            std::sort(codes.begin(), codes.end());
            const std::vector<std::string> expected =
                sex == "F"   ? std::vector<std::string>{"W1", "W2"}
                : sex == "M" ? std::vector<std::string>{"W2", "W3"}
                             : std::vector<std::string>{"W1", "W2", "W3"};
            EXPECT_EQ(codes, expected);
        });
    }
}

// Failing replies, to a new search and to a next batch.
TEST_F(DiagnosisSearch, FailingRepliesLeaveTheListAsTheyShould) {
    struct Case {
        std::string reply, message;
    };
    const Case cases[] = {
        {"", "No Diagnoses Were Returned!"},
        {"-1" + RS + "THE FILE IS LOCKED" + RS + "\x04", "THE FILE IS LOCKED"},
        {"0" + RS + "\x04", "No Diagnoses Were Returned! Data: 0" + RS},
        {"NONSENSE\x04", "No Diagnoses Were Returned! Data: NONSENSE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        Coded(0, [&](frmAddProb1 &w) {
            auto &r = Robot::Get();
            // A new search: the list emptied, nothing chosen.
            Search(w, "I10");
            ASSERT_EQ(w.nChosen, 1);
            Answer("ZOR GETDIAGNOSISLIST", c.reply);
            r.ExpectMsgBox(c.message);
            Search(w, "KNEE");
            EXPECT_EQ(w.lvDiagnosis->ListItems().Count(), 0);
            EXPECT_EQ(w.nChosen, 0);
            // A next batch: the list and the "..MORE" row stay.
            Answer("ZOR GETDIAGNOSISLIST", std::nullopt);
            Search(w, "KNEE");
            Answer("ZOR GETDIAGNOSISLIST", c.reply);
            r.ExpectMsgBox(c.reply.empty() ? "No Data Returned! (Diagnosis)" : c.message);
            r.ChooseRow(*w.lvDiagnosis, 31);
            EXPECT_EQ(w.lvDiagnosis->ListItems().Count(), 31);
            EXPECT_EQ(w.lvDiagnosis->ListItems()(31).Text(), "..MORE");
            Answer("ZOR GETDIAGNOSISLIST", std::nullopt);
        });
    }
    // An empty box is not searched.
    Coded(0, [&](frmAddProb1 &w) {
        Robot::Get().ExpectMsgBox("No Diagnosis Was Entered!");
        Robot::Get().Focus(w.txtDiagnosis);
        Robot::Get().PressKey(w.txtDiagnosis, zor::vbKeyReturn);
    });
}

// Opening for an edit searches the problem's code: one row, a row found
// among several, none found, and no code at all.
TEST_F(DiagnosisSearch, OpeningForAnEditSearchesTheProblemsCode) {
    struct Case {
        std::string code, chosenCode;
    };
    const Case cases[] = {{"I10", "I10"}, {"K1", ""}, {"K10", "K10"}, {"K07", "K07"}, {"KNEE", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        gsSelectedProblemRecord = "PROB^NC9^" + c.code + ";SOMETHING^ACTIVE^^SOMETHING^9^^^P^1";
        gsSelectedProblemIEN = "9";
        if (c.code == "K1") {
            // "K1" begins no code of its own: K10 to K19 are found, not K1.
            Coded(1, [&](frmAddProb1 &w) {
                EXPECT_EQ(w.lvDiagnosis->ListItems().Count(), 10);
                EXPECT_EQ(w.nChosen, 0);
                EXPECT_EQ(w.panDiagnosisCode.Caption(), "K1");
            });
            continue;
        }
        Coded(1, [&](frmAddProb1 &w) {
            EXPECT_EQ(w.Caption(), "Qorvel Zorvane - Edit Problem");
            EXPECT_EQ(w.txtDiagnosis.Text(), c.code);
            EXPECT_EQ(w.panDiagnosisCode.Caption(), c.code);
            if (c.chosenCode.empty()) {
                EXPECT_EQ(w.nChosen, 0);
                return;
            }
            ASSERT_GE(w.nChosen, 1);
            EXPECT_EQ(zorvane::GetPiece(w.aDiagnoses[static_cast<size_t>(w.nChosen)], "^", 4),
                      c.chosenCode);
            ASSERT_NE(w.lvDiagnosis->SelectedItem(), nullptr);
            EXPECT_EQ(w.lvDiagnosis->SelectedItem()->Text(), c.chosenCode);
        });
    }
    // No code: the search says so, and Save wants a diagnosis.
    gsSelectedProblemRecord = "PROB^NC9^;^ACTIVE^^SOMETHING^9^^^P^";
    Robot::Get().ExpectMsgBox("No Diagnosis Was Entered!");
    Coded(1, [&](frmAddProb1 &w) {
        Robot::Get().ExpectMsgBox("No Diagnosis Chosen!");
        Robot::Get().Click(w.cmdOK);
    });
    EXPECT_TRUE(Requests("ZOR EDITPROBLEM").empty());
}

} // namespace clinical_prob_search_test_cases
