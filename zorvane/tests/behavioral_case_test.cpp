// The case status window opened from the chart's BH tab against the
// stand-in: the checks in their order, the disposition that follows the
// closed date, the comment's limit, the chart's case list after a save and
// a failed filing that keeps the window.
#include "chart_bh_env.h"

#include "platform/forms/environment.h"
#include "platform/forms/msgbox.h"
#include "zorvane/behavioral/frmCase.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/referral/referralform.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace behavioral_case_test_cases {

using namespace zorvane;
using bh_env::BHTest;
using bh_env::FilerTap;
using bh_env::Rows;
using zor::robot::Robot;

// Formats a date as two-digit month, day and year, the same form the window's date boxes and the
// chart's case list use; for example, 1 June 2024 becomes "06/01/24".
std::string Shown(const rt::DateTime &d) { return rt::Format(d, "mm/dd/yy"); }
// Adds `days` whole days to today's date through DateAdd with the "d" interval. DaysFromToday(0)
// is today and DaysFromToday(1) is tomorrow, so rows that compare against today stay valid on any
// run date.
std::string DaysFromToday(int days) { return Shown(*rt::DateAdd("d", days, rt::Date())); }

class CaseTest : public BHTest {
protected:
    // Opens the window by `open` and runs `inside`; a window still open
    // afterwards is closed unsaved.
    void InCase(const std::function<void()> &open, const std::function<void(frmCase &)> &inside) {
        // Records whether the handler fired. If the window never opened, the EXPECT_TRUE below
        // fails instead of the test passing with nothing checked.
        bool ran = false;
        // Opening the window is modal, so the handler has to be registered before open() runs; it
        // is then waiting when the window appears.
        Robot::Get().OnModal("frmCase", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmCase &>(f);
            ran = true;
            inside(w);
            // A window that `inside` left loaded is closed here. The "Save Data before closing?"
            // prompt is expected only while a case file is open and gbDataChanged is still false,
            // and it is answered No, so the close does not save.
            if (w.IsLoaded()) {
                if (w.moCaseFile && !gbDataChanged) Robot::Get().ExpectMsgBox("Save Data before closing?", zor::vbNo);
                w.CloseBox();
            }
        });
        open();
        EXPECT_TRUE(ran);
    }
    void AddCase(frmChart &c, const std::function<void(frmCase &)> &inside) {
        // Tab 2 of tabBHV is selected before cmdCaseAdd is clicked, as the demo test does to reach
        // lvCase.
        Robot::Get().ClickTab(c.tabBHV, 2);
        InCase([&] { Robot::Get().Click(c.BH().cmdCaseAdd); }, inside);
    }
    void EditCase(frmChart &c, int row, const std::function<void(frmCase &)> &inside) {
        Robot::Get().ClickTab(c.tabBHV, 2);
        // Selects the 1-based row first, so cmdCaseEdit opens the window on that row's case.
        Robot::Get().ChooseRow(c.lvCase, row);
        InCase([&] { Robot::Get().Click(c.BH().cmdCaseEdit); }, inside);
    }
    static void ChooseDisposition(frmCase &w, const std::string &name) {
        // The chooser handler is registered before cmdDisposition is clicked. It picks the row by
        // its text and confirms with cmdOK.
        Robot::Get().OnModal("frmChoose", [&](zor::Form &f) {
            Robot::Get().ChooseRow(dynamic_cast<frmChoose &>(f).lvItems, name);
            Robot::Get().Click(f, "cmdOK");
        });
        Robot::Get().Click(w.cmdDisposition);
    }
    std::string Case(const std::string &ien, const std::string &node = "0") {
        // Returns node `node` (default "0") of entry `ien` in the server's KELVOCD global: the
        // caret-separated record whose pieces the tests read with GetPiece.
        return env->Server().globals().get("KELVOCD", {ien, node});
    }
    // The comment's lines as filed.
    std::vector<std::string> Comment(const std::string &ien) {
        std::vector<std::string> lines;
        const auto &g = env->Server().globals();
        // Walks the subscripts under {ien, "11"} in order, starting after "0", and reads each
        // one's "0" node until order returns an empty subscript. A case with no comment yields an
        // empty vector.
        for (std::string k = g.order("KELVOCD", {ien, "11", "0"}); !k.empty();
             k = g.order("KELVOCD", {ien, "11", k}))
            lines.push_back(g.get("KELVOCD", {ien, "11", k, "0"}));
        return lines;
    }
};

TEST_F(CaseTest, TheChecksRunInOrderWithTheirMessagesAndFocus) {
    // Both dates are computed at run time because several checks compare entries against today.
    const std::string tomorrow = DaysFromToday(1), nextYear = DaysFromToday(365);
    // Each row fills the window and expects either one message with focus on one control, or a
    // filing. Every failing row passes all earlier checks and trips only the next one; for
    // example, admit 01/04/25 against open 01/05/25 gets the admit-date message, which pins down
    // the order the checks run in.
    struct Row {
        const char *program;
        std::string open, admit, next, closed;
        bool disposition;
        std::string message; // "" when the case is filed
        const char *focus;
    } const rows[] = {
        {"", "01/05/25", "", "", "", false, "No value entered for required field Program!", "cmbProgram"},
        {"MENTAL HEALTH", "", "", "", "", false, "No value entered for required field Case Open Date!",
         "txtOpenDate"},
        {"MENTAL HEALTH", "13/45/25", "", "", "", false, "Enter a date for Case Open Date!", "txtOpenDate"},
        {"MENTAL HEALTH", tomorrow, "", "", "", false, "Case Open Date cannot be later than Today!", "txtOpenDate"},
        {"MENTAL HEALTH", "01/05/25", "JUNK", "", "", false, "Enter a date for Case Admit Date!",
         "txtCaseAdmitDate"},
        {"MENTAL HEALTH", "01/05/25", "01/04/25", "", "", false,
         "Case Admit Date cannot be earlier than Case Open Date!", "txtCaseAdmitDate"},
        {"MENTAL HEALTH", "01/05/25", "", "JUNK", "", false, "Enter a date for Next Review Date!",
         "txtNextReviewDate"},
        {"MENTAL HEALTH", "01/05/25", "01/10/25", "01/09/25", "", false,
         "Next Review Date cannot be earlier than Case Admit Date!", "txtNextReviewDate"},
        {"MENTAL HEALTH", "01/05/25", "", "01/04/25", "", false,
         "Next Review Date cannot be earlier than Case Open Date!", "txtNextReviewDate"},
        {"MENTAL HEALTH", "01/05/25", "", "", "JUNK", false, "Enter a date for Date Case Closed!",
         "txtCaseClosedDate"},
        {"MENTAL HEALTH", "01/05/25", "01/10/25", "", "01/09/25", false,
         "Date Case Closed cannot be earlier than Case Admit Date!", "txtCaseClosedDate"},
        {"MENTAL HEALTH", "01/05/25", "", "", "01/04/25", false,
         "Date Case Closed cannot be earlier than Case Open Date!", "txtCaseClosedDate"},
        {"MENTAL HEALTH", "01/05/25", "", "", tomorrow, false, "Date Case Closed cannot be later than Today!",
         "txtCaseClosedDate"},
        {"MENTAL HEALTH", "01/05/25", "01/10/25", "", "02/01/25", false,
         "No value entered for required field Disposition!", "cmdDisposition"},
        // An admit date equal to the open date passes; the next review may
        // lie in the future.
        {"MENTAL HEALTH", "01/05/25", "01/05/25", nextYear, "", false, "", nullptr},
        // The next review is not compared with the closed date.
        {"SOCIAL SERVICES", "01/05/25", "01/05/25", "03/01/25", "02/01/25", true, "", nullptr},
    };
    InChart([&](frmChart &c) {
        for (const Row &row : rows) {
            // Labels a failure with its expected message, or with "filed " plus the open date for
            // rows that file.
            SCOPED_TRACE(row.message.empty() ? "filed " + row.open : row.message);
            const int before = c.lvCase.ListItems().Count();
            AddCase(c, [&](frmCase &w) {
                auto &r = Robot::Get();
                // An empty program leaves the combo untouched, so the first row trips the Program
                // check.
                if (*row.program) r.Choose(w.cmbProgram, row.program);
                // Every date box is retyped, even with "", because the Add window starts with
                // today's open date (checked further down). The second row must therefore type
                // over it with an empty value.
                r.Retype(w.txtOpenDate, row.open);
                r.Retype(w.txtCaseAdmitDate, row.admit);
                r.Retype(w.txtNextReviewDate, row.next);
                r.Retype(w.txtCaseClosedDate, row.closed);
                if (row.disposition) ChooseDisposition(w, "MOVED AWAY");
                // The message box appears during the save, so its expectation is registered before
                // the click.
                if (!row.message.empty()) r.ExpectMsgBox(row.message);
                r.Click(w.cmdSave);
                // A filed case closes the window, so the focus checks are skipped.
                if (row.message.empty()) {
                    EXPECT_FALSE(w.IsLoaded());
                    return;
                }
                EXPECT_TRUE(w.IsLoaded());
                // A rejected save keeps the window open with focus on the field named by `focus`;
                // ActiveControl must not be null.
                ASSERT_NE(zor::Screen::ActiveControl(), nullptr);
                EXPECT_EQ(zor::Screen::ActiveControl()->Name(), row.focus);
            });
            if (!row.message.empty()) {
                // A rejected row leaves the chart's case count unchanged.
                EXPECT_EQ(c.lvCase.ListItems().Count(), before);
                continue;
            }
            // The new case is the chart's new last row, filed as entered.
            ASSERT_EQ(c.lvCase.ListItems().Count(), before + 1);
            const zor::ListItem &added = c.lvCase.ListItems()(before + 1);
            // SubItem 6 holds the entry number used to read the filed record back.
            const std::string ien = added.SubItem(6);
            const std::string stored = Case(ien);
            // Filed pieces are checked against the row: 1 open, 4 admit, 5 closed and 12 next
            // review, each in the form VADT gives. Piece 2 is "1" for every row, and piece 6 is
            // "2" only when MOVED AWAY was chosen.
            EXPECT_EQ(GetPiece(stored, "^", 1), VADT(row.open));
            EXPECT_EQ(GetPiece(stored, "^", 2), "1");
            EXPECT_EQ(GetPiece(stored, "^", 4), VADT(row.admit));
            EXPECT_EQ(GetPiece(stored, "^", 5), VADT(row.closed));
            EXPECT_EQ(GetPiece(stored, "^", 12), VADT(row.next));
            EXPECT_EQ(GetPiece(stored, "^", 6), row.disposition ? "2" : "");
            EXPECT_EQ(added.Text(), row.open);
            EXPECT_EQ(added.SubItem(3), row.disposition ? "MOVED AWAY" : "");
        }
    });
}

TEST_F(CaseTest, EmptyingTheClosedDateClearsTheDispositionAndTheCommentStopsAt240) {
    InChart([&](frmChart &c) {
        // The test relies on row 1 of the seeded chart being entry 2, a closed case with a
        // COMPLETED disposition.
        ASSERT_EQ(c.lvCase.ListItems()(1).SubItem(6), "2");
        EditCase(c, 1, [&](frmCase &w) {
            auto &r = Robot::Get();
            EXPECT_EQ(w.Caption(), "Behavioral Health Case Data Edit");
            EXPECT_EQ(w.txtOpenDate.Text(), "06/01/24");
            EXPECT_EQ(w.txtCaseAdmitDate.Text(), "06/15/24");
            EXPECT_EQ(w.txtCaseClosedDate.Text(), "12/01/24");
            EXPECT_EQ(w.cmbProgram.Text(), "SOCIAL SERVICES");
            EXPECT_EQ(w.lblPrimaryProvider.Caption(), "WORKER,SOCIAL");
            EXPECT_EQ(w.lblPrimaryProblem.Caption(), "MAJOR DEPRESSION");
            EXPECT_EQ(w.lblDisposition.Caption(), "COMPLETED");
            EXPECT_TRUE(w.cmdDisposition.Enabled());
            EXPECT_EQ(w.txtComment.Text(), "Seen weekly until the move.");

            // Emptying the closed date clears the disposition caption and sDispositionIEN and
            // disables cmdDisposition and lblDispositn. Typing a date again re-enables the button
            // but does not bring back the cleared disposition.
            r.Retype(w.txtCaseClosedDate, "");
            EXPECT_EQ(w.lblDisposition.Caption(), "");
            EXPECT_EQ(w.sDispositionIEN, "");
            EXPECT_FALSE(w.cmdDisposition.Enabled());
            EXPECT_FALSE(w.lblDispositn.Enabled());
            r.Type(w.txtCaseClosedDate, "12/02/24");
            EXPECT_TRUE(w.cmdDisposition.Enabled());
            EXPECT_EQ(w.lblDisposition.Caption(), "");
            // Emptied once more so the save files neither a closed date nor a disposition.
            r.Retype(w.txtCaseClosedDate, "");

            // Typing 241 characters shows the limit message, and the box keeps only the first 240.
            r.ExpectMsgBox("You have entered the maximum characters allowed for Comment!");
            r.Retype(w.txtComment, std::string(241, 'C'));
            EXPECT_EQ(w.txtComment.Text(), std::string(240, 'C'));
            r.Click(w.cmdSave);
            EXPECT_FALSE(w.IsLoaded());
        });
        // The selected row is rewritten in place and keeps its entry number.
        EXPECT_EQ(Rows(c.lvCase), (std::vector<std::string>{"06/01/24|06/15/24|||S|WORKER,SOCIAL|2",
                                                             "01/01/24|01/10/24|||M|THERAPIST,TOM|1"}));
    });
    // After the save, pieces 5 and 6 are empty, piece 9 still reads "1", and the comment is filed
    // as one line of 240 characters.
    const std::string stored = Case("2");
    EXPECT_EQ(GetPiece(stored, "^", 5), "");
    EXPECT_EQ(GetPiece(stored, "^", 6), "");
    EXPECT_EQ(GetPiece(stored, "^", 9), "1");
    EXPECT_EQ(Comment("2"), std::vector<std::string>{std::string(240, 'C')});
}

TEST_F(CaseTest, AFailedUpdateKeepsTheWindowAndTheSecondSaveFilesOnce) {
    // With failAt at 1, the first save through WEX FILER fails and the second is filed;
    // tap.requests ends up recording both requests.
    FilerTap tap;
    env->Server().registerProcedure("WEX FILER", tap.Procedure());
    tap.failAt = 1;
    InChart([&](frmChart &c) {
        // The case shown before does not hand its provider to a new case.
        EditCase(c, 2, [&](frmCase &w) { EXPECT_EQ(w.sCfrmPrimaryProv, "THERAPIST,TOM"); });
        AddCase(c, [&](frmCase &w) {
            auto &r = Robot::Get();
            EXPECT_EQ(w.Caption(), "Behavioral Health Case Data Add");
            EXPECT_EQ(w.txtOpenDate.Text(), DaysFromToday(0));
            EXPECT_EQ(w.lblPrimaryProvider.Caption(), "CLINICIAN,CASEY");
            EXPECT_EQ(w.sCfrmPrimaryProv_IEN, "2");
            EXPECT_FALSE(w.cmdDisposition.Enabled());
            r.Choose(w.cmbProgram, "CHEMICAL DEPENDENCY");
            r.Retype(w.txtOpenDate, "02/01/25");
            r.Type(w.txtComment, "First visit.");
            // The failure message carries the filer's own text after " - ".
            r.ExpectMsgBox("Case File Update failed! - The filing broke.");
            r.Click(w.cmdSave);
            EXPECT_TRUE(w.IsLoaded());
            // gbDataChanged stays kFalse after the failure, so closing the window still asks
            // whether to save.
            EXPECT_EQ(gbDataChanged, kFalse);
            EXPECT_EQ(w.txtComment.Text(), "First visit.");
            // Yes to the closing question saves, and the window closes.
            r.ExpectMsgBox("Save Data before closing?", zor::vbYes);
            Robot::Get().CloseWindow(w);
            EXPECT_FALSE(w.IsLoaded());
            EXPECT_EQ(gbDataChanged, kTrue);
        });
        // The new case becomes the third row, with entry number 3.
        ASSERT_EQ(c.lvCase.ListItems().Count(), 3);
        EXPECT_EQ(Rows(c.lvCase)[2], "02/01/25||||C|CLINICIAN,CASEY|3");
    });
    EXPECT_EQ(tap.requests.size(), 2u);
    const auto &g = env->Server().globals();
    EXPECT_EQ(g.order("KELVOCD", {"AC", "1", "3"}), "");
    // Piece 3 holds the program's letter "C", as the list shows. Piece 11 is today's date, not the
    // typed open date of 02/01/25. Piece 8 "2" matches sCfrmPrimaryProv_IEN.
    EXPECT_EQ(GetPiece(Case("3"), "^", 3), "C");
    EXPECT_EQ(GetPiece(Case("3"), "^", 11), VADT(DaysFromToday(0)));
    EXPECT_EQ(GetPiece(Case("3"), "^", 8), "2");
    EXPECT_EQ(Comment("3"), std::vector<std::string>{"First visit."});
}

TEST_F(CaseTest, ChoosersFillTheProblemAndTheDisposition) {
    InChart([&](frmChart &c) {
        EditCase(c, 2, [&](frmCase &w) {
            auto &r = Robot::Get();
            // The designed width is taken before choosing, so any widening of the label can be
            // compared against it.
            const int designed = w.lblPrimaryProblem.Width();
            // The handler only types "300" and clicks cmdDisplay. The caption check below shows
            // that this single match filled the problem without a row click.
            r.OnModal("frmChoose", [&](zor::Form &f) {
                r.Retype(f, "txtEntry", "300");
                r.Click(f, "cmdDisplay");
            });
            r.Click(w.cmdPrimaryProblem);
            EXPECT_EQ(w.lblPrimaryProblem.Caption(), "ANXIETY STATE");
            EXPECT_EQ(w.sCfrmPOV_IEN, "2");
            // The label keeps its designed width at least; the button stays beside it.
            EXPECT_GE(w.lblPrimaryProblem.Width(), designed);
            EXPECT_LE(w.cmdPrimaryProblem.Left() + w.cmdPrimaryProblem.Width(), w.ScaleWidth());

            // A closed date is typed first, since cmdDisposition is enabled only while one is
            // present.
            r.Type(w.txtCaseClosedDate, "01/20/24");
            ChooseDisposition(w, "REFERRED");
            EXPECT_EQ(w.lblDisposition.Caption(), "REFERRED");
            // cmdClear in the chooser empties the chosen disposition.
            r.OnModal("frmChoose", [&](zor::Form &f) { r.Click(f, "cmdClear"); });
            r.Click(w.cmdDisposition);
            EXPECT_EQ(w.lblDisposition.Caption(), "");
            ChooseDisposition(w, "COMPLETED");
            r.Click(w.cmdSave);
            EXPECT_FALSE(w.IsLoaded());
        });
        EXPECT_EQ(Rows(c.lvCase)[1], "01/01/24|01/10/24|01/20/24|COMPLETED|M|THERAPIST,TOM|1");
    });
    // Piece 6 "1" comes from COMPLETED, and piece 9 "2" matches the sCfrmPOV_IEN set by choosing
    // ANXIETY STATE.
    const std::string stored = Case("1");
    EXPECT_EQ(GetPiece(stored, "^", 6), "1");
    EXPECT_EQ(GetPiece(stored, "^", 9), "2");
}

TEST_F(CaseTest, ACaseThatCannotBeOpenedLeavesOnlyClose) {
    // Both list procedures fail for KELVO CASE DATES. The window then opens with no case file
    // after showing the expected message.
    env->Server().registerProcedure("WEX GETDE", bh_env::FailingList("KELVO CASE DATES"));
    env->Server().registerProcedure("WEX GENLIST", bh_env::FailingList("KELVO CASE DATES"));
    gsBHRecordIEN = "1";
    gbEditMode = kTrue;
    Robot::Get().ExpectMsgBox("KELVO CASE DATES is not open!");
    InCase([] { ChartOpeners().Case(); }, [](frmCase &w) {
        // With moCaseFile empty, InCase expects no save prompt; only cmdClose stays enabled.
        EXPECT_FALSE(w.moCaseFile);
        EXPECT_FALSE(w.cmdSave.Enabled());
        EXPECT_TRUE(w.cmdClose.Enabled());
        Robot::Get().Click(w.cmdClose);
        EXPECT_FALSE(w.IsLoaded());
    });
}

// A comment typed on several lines is filed line by line and shows so
// again; emptied, it is removed.
TEST_F(CaseTest, TheCommentKeepsItsLines) {
    InChart([&](frmChart &c) {
        // The case of entry 2 among the chart's cases.
        Robot::Get().ClickTab(c.tabBHV, 2);
        // Finds the row by its entry number, not by position; the row stays 0, and the assert
        // fails, if entry 2 is absent.
        int row = 0;
        for (int i = 1; i <= c.lvCase.ListItems().Count(); ++i)
            if (c.lvCase.ListItems()(i).SubItem(6) == "2") row = i;
        ASSERT_GT(row, 0);
        EditCase(c, row, [&](frmCase &w) {
            EXPECT_EQ(w.txtComment.Text(), "Seen weekly until the move.");
            // Lines typed with bare "\r" are filed as three lines with an empty middle line, and
            // are shown again joined by "\r\n".
            Robot::Get().Retype(w.txtComment, "Seen weekly.\r\rMoved away in May.");
            Robot::Get().Click(w.cmdSave);
            EXPECT_FALSE(w.IsLoaded());
        });
        EXPECT_EQ(Comment("2"),
                  (std::vector<std::string>{"Seen weekly.", "", "Moved away in May."}));
        EditCase(c, row, [&](frmCase &w) {
            EXPECT_EQ(w.txtComment.Text(), "Seen weekly.\r\n\r\nMoved away in May.");
            // An emptied comment removes every line under node 11.
            Robot::Get().Retype(w.txtComment, "");
            Robot::Get().Click(w.cmdSave);
            EXPECT_FALSE(w.IsLoaded());
        });
        EXPECT_TRUE(Comment("2").empty());
    });
}

} // namespace behavioral_case_test_cases
