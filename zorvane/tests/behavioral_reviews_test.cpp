// The treatment-plan review window, opened as its opener does: members and
// participant rows in, the window shown modally, the marks read back. The
// participants are edited through the grid and its cell editor by keys.
#include "testenv.h"

#include "platform/controls/datepicker.h"
#include "platform/controls/flexgrid.h"
#include "platform/forms/defaultform.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "zorvane/behavioral/frmPTPReviews.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/globals.h"

#include <gtest/gtest.h>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace behavioral_reviews_test_cases {

using namespace zorvane;
using zor::robot::Robot;

// SetUp gives this one definition to both the therapist and the physician fields; the tests check
// only the names and entry numbers that a chooser run keeps or replaces.
const std::string kProviderDef = "1203^PHYSICIAN^12^3^^^P200^";

// Participants of the plan's reviews: two of review 7, one of review 8 and
// one of review 17.
std::vector<ReviewParticipant> StoredParticipants() {
    // The empty first element leaves index 0 unused, so the participants sit at indexes 1 to 4,
    // the indexes the tests read back. Rows whose third field starts with sRVIEN "3,7" belong to
    // the review being shown.
    return {{},
            {"SMITH,SAM", "FATHER", "3,7,1", "", ""},
            {"JONES,JO", "SISTER", "3,8,1", "", ""},
            {"DOE,DAN", "SELF", "3,7,2", "", ""},
            {"ROE,RITA", "AUNT", "3,17,1", "", ""}};
}

// Each test fills the globals and the window's members, shows the window modally through Open, and
// reads the members and globals back once the modal script has ended.
class ReviewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The robot is reset before anything is queued, and TearDown pairs this with CheckAllUsed.
        r.Reset();
        // The assertion stops the test before the window is touched if the environment failed to
        // start, and reports its error.
        ASSERT_TRUE(env.Ok()) << env.Error();
        // The rows are restored on every run because OK writes marks and new rows into this
        // global; the Cancel test compares it with StoredParticipants to show that nothing
        // changed.
        gaReviewParticipants = StoredParticipants();
        // New participants are numbered on from this count: with 0, the first added row gets
        // "3,7,+1". The delete test sets it to 4 instead.
        gnNewParticipantCount = 0;
        f.sRevDate = "03/01/2005";
        f.sResTherapist = "ABBOTT,ALMA";
        f.sResTherapistIEN = "10";
        f.sResPhysician = "BRANDT,BELLA";
        f.sResPhysicianIEN = "12";
        f.sResTherapistFieldDef = kProviderDef;
        f.sResPhysicianFieldDef = kProviderDef;
        f.sProgress = "Sleeping better.";
        f.sNextRevDate = "06/01/2005";
        // Only entries that start with this review are listed, so SMITH (3,7,1) and DOE (3,7,2)
        // appear while JONES (3,8,1) and ROE (3,17,1) do not.
        f.sRVIEN = "3,7";
    }
    void TearDown() override {
        // The chooser's default form is discarded as well, because the provider test opens it.
        f.Discard();
        zor::DiscardDefaultForm<frmChoose>();
        r.CheckAllUsed();
        gaReviewParticipants.clear();
    }
    // Shows the window modally with this script.
    void Open(const std::function<void()> &script) {
        // The script runs once the window is modal. Show returns only after the script ends the
        // modal loop by clicking OK or Cancel or by closing the window.
        r.OnModal("frmPTPReviews", [script](zor::Form &) { script(); });
        f.Show(zor::vbModal);
    }
    // Grid row `row` as its four columns.
    std::vector<std::string> GridRow(int row) {
        std::vector<std::string> out;
        for (int c = 0; c < 4; ++c)
            out.push_back(grid().TextMatrix(row, c));
        return out;
    }
    std::vector<std::vector<std::string>> GridRows() {
        std::vector<std::vector<std::string>> out;
        for (int i = 0; i < grid().Rows(); ++i)
            out.push_back(GridRow(i));
        return out;
    }
    // A click on the cell, near its top-left corner.
    void GoTo(int row, int col) {
        // The 60 and 30 offsets put the click inside the cell rather than on its border. Each
        // column width and row height before the target is added: GoTo(3, 0) clicks at x 60 and at
        // y 30 plus the heights of rows 0 to 2.
        float x = 60, y = 30;
        for (int c = 0; c < col; ++c) x += float(grid().ColWidth(c));
        for (int k = 0; k < row; ++k) y += float(grid().RowHeight(k));
        r.ClickAt(grid(), x, y);
        // These checks matter because the grid's current row and column, not the click point,
        // decide which cell the following keys edit.
        EXPECT_EQ(grid().Row(), row);
        EXPECT_EQ(grid().Col(), col);
    }
    zor::FlexGrid &grid() { return f.grdParticipants; }
    // Text1 is the text box that lies over a cell while that cell is being edited.
    zor::TextBox &editor() { return f.Text1; }

    // The fixture folder is set in the member initializer so that it is in place before SetUp
    // checks env.Ok(). The provider test's search for BRANDT runs against it.
    testenv::TestEnv env{[] {
        testenv::Options o;
        o.fixture = "tests/chooser";
        return o;
    }()};
    frmPTPReviews f;
    Robot &r = Robot::Get();
};

// Row 0 is the fixed header. The stored participants of review 3,7 follow in stored order, and a
// New Entry row ends the grid.
TEST_F(ReviewsTest, TheReviewShowsItsOwnParticipantsThenNewEntry) {
    Open([&] {
        EXPECT_EQ(f.Caption(), "Patient Treatment Plan Reviews");
        EXPECT_EQ(GridRows(),
                  (std::vector<std::vector<std::string>>{{"Participant", "Relationship", "", ""},
                                                         {"SMITH,SAM", "FATHER", "3,7,1", ""},
                                                         {"DOE,DAN", "SELF", "3,7,2", ""},
                                                         {"New Entry", "", "", ""}}));
        EXPECT_EQ(grid().FixedRows(), 1);
        EXPECT_EQ(grid().FixedCols(), 0);
        // Columns 2 and 3 are hidden with width 0. They hold the entry number and the mark ("A"
        // added, "E" edited, "D" deleted), which the tests read through TextMatrix.
        for (auto [col, width] : {std::pair{0, 1900}, {1, 1000}, {2, 0}, {3, 0}})
            EXPECT_EQ(grid().ColWidth(col), width);
        EXPECT_EQ(f.lblResponsibleTherapist.Caption(), "ABBOTT,ALMA");
        EXPECT_EQ(f.lblResponsiblePhysician.Caption(), "BRANDT,BELLA");
        EXPECT_EQ(f.txtProgress.Text(), "Sleeping better.");
        // The picker drops leading zeros, so "03/01/2005" reads back as "3/1/2005".
        EXPECT_EQ(f.dtpReviewDate.Text(), "3/1/2005");
        EXPECT_EQ(f.dtpNextRevDate.Text(), "6/1/2005");
        EXPECT_FALSE(editor().Visible());
        r.Click(f, "cmdCancel");
    });
}

TEST_F(ReviewsTest, TypingOnNewEntryMarksItAddedAndAFreshNewEntryFollows) {
    Open([&] {
        GoTo(3, 0);
        // A printable key on the grid opens the editor with that key as its text and the caret
        // after it (SelStart 1).
        r.Type(grid(), "K");
        EXPECT_EQ(GridRow(3)[3], "A") << "marked at once";
        ASSERT_TRUE(editor().Visible());
        EXPECT_EQ(editor().Text(), "K");
        EXPECT_EQ(editor().SelStart(), 1);
        EXPECT_EQ(grid().TextMatrix(3, 0), "New Entry")
            << "the cell changes when the editor closes";
        // The editor lies over the cell.
        EXPECT_EQ(editor().Left(), grid().Left() + grid().CellLeft());
        EXPECT_EQ(editor().Top(), grid().Top() + grid().CellTop());
        EXPECT_EQ(editor().Width(), 1900);

        // The carriage return closes the editor, writes its text into the cell and gives focus
        // back to the grid. A fresh New Entry row is appended, so Rows goes from 4 to 5.
        r.Type(editor(), "ING,KAY\r");
        EXPECT_FALSE(editor().Visible());
        EXPECT_TRUE(grid().HasFocus());
        EXPECT_EQ(GridRow(3), (std::vector<std::string>{"KING,KAY", "", "", "A"}));
        EXPECT_EQ(GridRow(4), (std::vector<std::string>{"New Entry", "", "", ""}));
        EXPECT_EQ(grid().Rows(), 5);
        r.Click(f, "cmdOK");
    });
    EXPECT_TRUE(f.bUpdate);
    EXPECT_EQ(gnNewParticipantCount, 1);
    ASSERT_EQ(gaReviewParticipants.size(), 6u);
    // The added participant is appended after the stored ones at index 5. Its entry is the review,
    // a plus sign and the count plus one, 0 plus 1.
    EXPECT_EQ(gaReviewParticipants[5], (ReviewParticipant{"KING,KAY", "", "3,7,+1", "A", ""}));
}

TEST_F(ReviewsTest, EnterOrBlankOpensTheEditorOnTheCellsTextAndEscKeepsTextAndMark) {
    Open([&] {
        GoTo(1, 1);
        // Enter opens the editor on the cell's current text with the caret at its end, 6 for
        // "FATHER", and marks the row "E" at once.
        r.PressKey(grid(), zor::vbKeyReturn);
        ASSERT_TRUE(editor().Visible());
        EXPECT_EQ(editor().Text(), "FATHER");
        EXPECT_EQ(editor().SelStart(), 6);
        EXPECT_EQ(GridRow(1)[3], "E");
        // Escape throws away the typed X but keeps the "E" mark, so OK still hands the row back as
        // edited with its old texts.
        r.Type(editor(), "X\x1b");
        EXPECT_FALSE(editor().Visible());
        EXPECT_EQ(GridRow(1), (std::vector<std::string>{"SMITH,SAM", "FATHER", "3,7,1", "E"}));

        GoTo(2, 0);
        // A blank also opens the editor, but unlike a letter it keeps the text: "DOE,DAN" with the
        // caret at 7.
        r.Type(grid(), " ");
        EXPECT_EQ(editor().Text(), "DOE,DAN");
        EXPECT_EQ(editor().SelStart(), 7);
        r.Type(editor(), "\x1b");
        EXPECT_EQ(GridRow(2), (std::vector<std::string>{"DOE,DAN", "SELF", "3,7,2", "E"}));
        EXPECT_EQ(grid().Rows(), 4) << "no new row for a stored participant";
        r.Click(f, "cmdOK");
    });
    // Marked as edited, with the texts as they stood.
    EXPECT_EQ(gaReviewParticipants[1],
              (ReviewParticipant{"SMITH,SAM", "FATHER", "3,7,1", "E", ""}));
    EXPECT_EQ(gaReviewParticipants[3], (ReviewParticipant{"DOE,DAN", "SELF", "3,7,2", "E", ""}));
}

TEST_F(ReviewsTest, ParticipantsAddedInOneShowingAreNumberedOnFromTheCount) {
    Open([&] {
        GoTo(3, 0);
        r.Type(grid(), "ADAMS,AL");
        // Right stores the name and moves to the relationship.
        r.PressKey(editor(), zor::vbKeyRight);
        EXPECT_EQ(grid().Col(), 1);
        // Row 3 became an added row when typing began, so a New Entry row already follows it.
        EXPECT_EQ(grid().Rows(), 5);
        r.Type(grid(), "BROTHER");
        // Down stores it and moves to the fresh New Entry row.
        r.PressKey(editor(), zor::vbKeyDown);
        // Row 4 is the New Entry row appended when row 3 was added.
        EXPECT_EQ(grid().Row(), 4);
        r.PressKey(grid(), zor::vbKeyLeft);
        // Left returns to the name column, so BAKER,BO goes into column 0 of row 4; its Enter
        // appends another row, making 6.
        r.Type(grid(), "BAKER,BO\r");
        EXPECT_EQ(GridRows().size(), 6u);

        // Up in the editor stops at the first participant.
        GoTo(1, 0);
        r.PressKey(grid(), zor::vbKeyReturn);
        r.PressKey(editor(), zor::vbKeyUp);
        EXPECT_EQ(grid().Row(), 1);
        // Row 0 is fixed, so Up on the grid cannot leave row 1 either.
        r.PressKey(grid(), zor::vbKeyUp);
        EXPECT_EQ(grid().Row(), 1);
        r.Click(f, "cmdOK");
    });
    // Both added rows count, numbered "+1" and "+2" from a count of 0.
    EXPECT_EQ(gnNewParticipantCount, 2);
    ASSERT_EQ(gaReviewParticipants.size(), 7u);
    EXPECT_EQ(gaReviewParticipants[5],
              (ReviewParticipant{"ADAMS,AL", "BROTHER", "3,7,+1", "A", ""}));
    EXPECT_EQ(gaReviewParticipants[6], (ReviewParticipant{"BAKER,BO", "", "3,7,+2", "A", ""}));
    // The row only looked at keeps its mark and its texts.
    EXPECT_EQ(gaReviewParticipants[1],
              (ReviewParticipant{"SMITH,SAM", "FATHER", "3,7,1", "E", ""}));
}

TEST_F(ReviewsTest, DeleteForgetsAnAddedParticipantAndMarksAStoredOne) {
    // Starting at 4 shows that the added and then deleted row advances nothing: the count still
    // reads 4 after OK.
    gnNewParticipantCount = 4;
    Open([&] {
        GoTo(1, 1);
        r.Type(grid(), "UNCLE\r");
        GoTo(2, 0);
        // Delete on a stored row empties its texts but keeps its entry number and marks it "D".
        r.PressKey(grid(), zor::vbKeyDelete);
        EXPECT_EQ(GridRow(2), (std::vector<std::string>{"", "", "3,7,2", "D"}));
        GoTo(3, 0);
        r.Type(grid(), "TEMP\r");
        GoTo(3, 0);
        r.PressKey(grid(), zor::vbKeyDelete);
        // Delete on a row added in this showing clears everything, mark included, so OK appends
        // nothing for it.
        EXPECT_EQ(GridRow(3), (std::vector<std::string>{"", "", "", ""}));
        // Typing again into a deleted row keeps it deleted; Delete after an
        // edit deletes.
        GoTo(2, 0);
        r.Type(grid(), "Z\r");
        EXPECT_EQ(GridRow(2)[3], "D");
        r.Click(f, "cmdOK");
    });
    EXPECT_EQ(gnNewParticipantCount, 4) << "nothing was added";
    auto expected = StoredParticipants();
    // Only the relationship that was edited changes; the other fields stay as stored.
    expected[1] = {"SMITH,SAM", "UNCLE", "3,7,1", "E", ""};
    // The deleted row comes back with its stored texts and only its mark changed, even though the
    // grid showed it emptied and Z was typed into it.
    expected[3][3] = "D";
    EXPECT_EQ(gaReviewParticipants, expected);
}

TEST_F(ReviewsTest, CancelAndTheCloseBoxKeepTheRowsAndTheMembers) {
    // The same edits run once ended by Cancel and once by the close box, and both must leave the
    // members and globals as SetUp set them.
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        f.bUpdate = false;
        Open([&] {
            GoTo(1, 0);
            r.Type(grid(), "CHANGED\r");
            GoTo(3, 0);
            r.Type(grid(), "NEW\r");
            GoTo(2, 0);
            r.PressKey(grid(), zor::vbKeyDelete);
            // A text and a date are changed too, to show that these members keep their values when
            // the window closes without OK.
            r.Retype(f.txtProgress, "Other text");
            r.Type(f.dtpReviewDate, "01/02/2006");
            if (closeBox)
                r.CloseWindow(f);
            else
                r.Click(f, "cmdCancel");
        });
        EXPECT_FALSE(f.bUpdate);
        EXPECT_EQ(gaReviewParticipants, StoredParticipants());
        EXPECT_EQ(gnNewParticipantCount, 0);
        EXPECT_EQ(f.sRevDate, "03/01/2005");
        EXPECT_EQ(f.sProgress, "Sleeping better.");
        EXPECT_EQ(f.sNextRevDate, "06/01/2005");
    }
}

TEST_F(ReviewsTest, ProvidersComeFromTheChooserAndACancelledChooserKeepsThem) {
    Open([&] {
        // cmdExit closes the chooser without a choice, so the physician's name and entry number
        // keep their earlier values.
        r.OnModal("frmChoose", [&](zor::Form &w) { r.Click(w, "cmdExit"); });
        r.Click(f, "cmdPhysician");
        EXPECT_EQ(f.lblResponsiblePhysician.Caption(), "BRANDT,BELLA");
        EXPECT_EQ(f.sResPhysician, "BRANDT,BELLA");
        EXPECT_EQ(f.sResPhysicianIEN, "12");

        // One match closes the chooser with it.
        r.OnModal("frmChoose", [&](zor::Form &w) {
            r.Retype(w, "txtEntry", "BRANDT");
            r.Click(w, "cmdDisplay");
        });
        // The search for BRANDT finds a single match, which closes the chooser and becomes the
        // therapist with entry number 12.
        r.Click(f, "cmdTherapist");
        EXPECT_EQ(f.lblResponsibleTherapist.Caption(), "BRANDT,BELLA");
        EXPECT_EQ(f.sResTherapistIEN, "12");
        r.Click(f, "cmdOK");
    });
    EXPECT_EQ(f.sResTherapist, "BRANDT,BELLA");
    EXPECT_EQ(f.sResTherapistIEN, "12");
    EXPECT_EQ(f.sResPhysician, "BRANDT,BELLA");
    EXPECT_EQ(f.sResPhysicianIEN, "12");
}

TEST_F(ReviewsTest, OkHandsBackTheDatesAndTextsAsShown) {
    // next goes into sNextRevDate. nextAfter is what OK should hand back, or null when the text is
    // no date and the picker's own date is expected.
    struct Case {
        const char *next, *nextAfter;
    } const cases[] = {
        {"06/01/2005", "6/1/2005"},
        {"", nullptr}, // the picker keeps its own date
        {"not a date", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.next);
        f.sNextRevDate = c.next;
        f.sRevDate = "03/01/2005";
        f.sProgress = "Sleeping better.";
        std::string ownNext;
        Open([&] {
            // The picker's date is read before OK, in the same text form, so the expectation does
            // not depend on the date the picker starts with.
            ownNext =
                rt::DateToText(rt::DateValue(rt::DateTime::FromSerial(f.dtpNextRevDate.Value())));
            r.Retype(f.txtProgress, "Sleeping well.");
            r.Click(f, "cmdOK");
        });
        EXPECT_EQ(f.sRevDate, "3/1/2005");
        EXPECT_EQ(f.sProgress, "Sleeping well.");
        EXPECT_EQ(f.sNextRevDate, c.nextAfter ? std::string(c.nextAfter) : ownNext);
        EXPECT_EQ(f.sResTherapist, "ABBOTT,ALMA");
    }
    // A review date that is no date leaves the picker's own date.
    f.sRevDate = "soon";
    Open([&] { r.Click(f, "cmdOK"); });
    // Only checks that some date came back, because the picker's own date is not fixed by the
    // test.
    EXPECT_TRUE(rt::IsDate(f.sRevDate));
}

TEST_F(ReviewsTest, HiddenColumnsAndAnUntouchedNewEntryAddNothing) {
    Open([&] {
        // The editor's Right reaches the hidden entry-number column; typing
        // there changes nothing.
        GoTo(1, 1);
        r.PressKey(grid(), zor::vbKeyReturn);
        r.PressKey(editor(), zor::vbKeyRight);
        // Column 2 is the hidden entry-number column (width 0); a key typed there opens no editor,
        // and the row keeps its "E" mark.
        EXPECT_EQ(grid().Col(), 2);
        r.Type(grid(), "9");
        EXPECT_FALSE(editor().Visible());
        EXPECT_EQ(GridRow(1), (std::vector<std::string>{"SMITH,SAM", "FATHER", "3,7,1", "E"}));

        // New Entry opened and closed as it stood.
        GoTo(3, 0);
        r.PressKey(grid(), zor::vbKeyReturn);
        EXPECT_EQ(editor().Text(), "New Entry");
        r.Type(editor(), "\x1b");
        // The New Entry row is marked "A" and a fresh row follows, but OK adds nothing for it
        // while it is untouched: the count stays 0 and the size stays 5.
        EXPECT_EQ(GridRow(3), (std::vector<std::string>{"New Entry", "", "", "A"}));
        EXPECT_EQ(grid().Rows(), 5);
        r.Click(f, "cmdOK");
    });
    EXPECT_EQ(gnNewParticipantCount, 0);
    EXPECT_EQ(gaReviewParticipants.size(), 5u);
}

TEST_F(ReviewsTest, OkKeepsWhatIsStillBeingTypedInACell) {
    Open([&] {
        GoTo(1, 1);
        r.Type(grid(), "GRANDFATHER");
        // The click on another cell closes the first editor and stores GRANDFATHER before the
        // second edit begins.
        GoTo(3, 0);
        r.Type(grid(), "KING,KAY");
        ASSERT_TRUE(editor().Visible());
        // OK with the editor still open stores the typed name first, so KING,KAY reaches the
        // globals as an added participant.
        r.Click(f, "cmdOK");
    });
    EXPECT_EQ(gaReviewParticipants[1],
              (ReviewParticipant{"SMITH,SAM", "GRANDFATHER", "3,7,1", "E", ""}));
    ASSERT_EQ(gaReviewParticipants.size(), 6u);
    EXPECT_EQ(gaReviewParticipants[5], (ReviewParticipant{"KING,KAY", "", "3,7,+1", "A", ""}));
}

} // namespace behavioral_reviews_test_cases
