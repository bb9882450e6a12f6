// The problem list of the chart: the request, the reply's records in
// gaProblemRecords and lvProblems, the refusals, and the notes of the
// problem picked.
#include "chart_problems_env.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_problems_list_test_cases {

using namespace zorvane;
using namespace problems_env;

// Each test starts signed on with every key of the tab, with patient 1 current and no view dates,
// as the fixture's SetUp sets them.
class ProblemList : public ProblemsTest {};

// Builds a reply in the list's wire form: the count, a separator, then each record followed by a
// separator. For example, Counted({kP2}) gives "1", RS, kP2, RS, and an empty vector gives "0"
// followed by RS.
std::string Counted(const std::vector<std::string> &records) {
    std::string out = std::to_string(records.size()) + RS;
    for (const std::string &r : records)
        out += r + RS;
    return out;
}

// A row in the middle of its line, at a horizontal place (twips).
float MidRow(zor::ListView &list, int row) {
    // Gives the vertical middle of a row: its top plus half the row height. It is passed as the
    // second coordinate to HitTest and ClickAt.
    return float(list.RowTop(row) + list.RowHeight() / 2);
}

TEST_F(ProblemList, ChartLoadListsProblemsWithTheirCellsAndTags) {
    InChart([&](frmChart &c) {
        // The request carries the patient number, then the start and end dates, both empty because
        // SetUp clears them.
        EXPECT_EQ(Requests("ZOR GETPROBLEMS"), std::vector<std::string>{"ZOR GETPROBLEMS^1^^"});
        EXPECT_EQ(Column(c.lvProblems), (std::vector<std::string>{"NC1", "NC2", "NC3", "NC4"}));
        EXPECT_EQ(Column(c.lvProblems, 1),
                  (std::vector<std::string>{"HYPERTENSION", "FAMILY HISTORY OF DIABETES, MOTHER",
                                            "OLD BACK PAIN", "DIZZY SPELLS"}));
        EXPECT_EQ(Column(c.lvProblems, 2),
                  (std::vector<std::string>{"ACTIVE", "ACTIVE", "INACTIVE", "ACTIVE"}));
        EXPECT_EQ(Column(c.lvProblems, 3),
                  (std::vector<std::string>{"01/15/20", "06/10/21", "09/01/25", "04/01/26"}));
        EXPECT_EQ(Column(c.lvProblems, 4),
                  (std::vector<std::string>{"03/01/26", "06/10/21", "01/05/26", "04/10/26"}));
        // Problems without an onset show an empty cell.
        EXPECT_EQ(Column(c.lvProblems, 5),
                  (std::vector<std::string>{"12/01/19", "", "09/01/25", ""}));
        // Tags index the records; entry 0 stays empty.
        EXPECT_EQ(Tags(c.lvProblems), (std::vector<std::string>{"1", "4", "5", "7"}));
        // The ten entries are the empty slot 0 plus the nine records of the fixture's reply.
        // Untagged entries such as entry 2 are not rows of their own.
        ASSERT_EQ(gaProblemRecords.size(), 10u);
        EXPECT_EQ(gaProblemRecords[0], "");
        EXPECT_EQ(gaProblemRecords[1], kP1);
        EXPECT_EQ(gaProblemRecords[4], kP2);
        // Entry 2 is a note of problem 1, which sits just after its problem record at entry 1.
        EXPECT_EQ(gaProblemRecords[2].substr(0, 7), "NOTE^1^");
        EXPECT_EQ(c.lvNotes.ListItems().Count(), 0);
        EXPECT_EQ(Buttons(c), "000000");
        EXPECT_TRUE(c.cmdAddProb.Enabled());
        EXPECT_EQ(c.cmdAddProb.Caption(), "Add Problem");
        EXPECT_EQ(c.cmdRemoveNote.Caption(), "Delete Note");
    });
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ProblemList, RequestCarriesTheViewDatesAsTheyStand) {
    struct Case {
        std::string start, end, sent;
        bool resolvedListed;
    };
    const Case cases[] = {
        {"01/06/26", "12/12/26", "ZOR GETPROBLEMS^1^01/06/26^12/12/26", false},
        {"1/1/26", "", "ZOR GETPROBLEMS^1^1/1/26^", true},
        {"", "02/01/2026", "ZOR GETPROBLEMS^1^^02/01/2026", true},
    };
    InChart([&](frmChart &c) {
        for (const Case &k : cases) {
            SCOPED_TRACE(k.sent);
            gsDataViewStart = k.start;
            gsDataViewEnd = k.end;
            // Reruns the request inside the open chart, so the last tapped request is the one for
            // this case.
            c.GetProbData();
            EXPECT_EQ(Requests("ZOR GETPROBLEMS").back(), k.sent);
            const auto ids = Column(c.lvProblems);
            EXPECT_EQ(std::find(ids.begin(), ids.end(), "NC3") != ids.end(), k.resolvedListed);
        }
    });
}

// What every outcome of the problem-list request leaves, both for the chart's
// load step and for the tab's own reload.
TEST_F(ProblemList, FailureTable) {
    // A rows value of {"kept"} means the rows shown before the request must remain. The rebuilt
    // flag says whether gaProblemRecords is replaced.
    struct Case {
        std::string name, reply;
        std::vector<std::string> boxes;
        std::vector<std::string> rows; // {"kept"}: the rows before
        bool rebuilt;
    };
    const std::string info = "Information: Unable To Get Problem Data!";
    // Only "NO PROBLEMS FOUND!" after -1 gives a quiet placeholder; any other -1 text is shown as
    // an error. A count of 0, a non-number or one below -1 shows the whole reply as "No Data
    // Sent!". Only the last case rebuilds the records.
    const Case cases[] = {
        {"empty", "", {info}, {"kept"}, false},
        {"ERROR", "ERROR", {info}, {"kept"}, false},
        {"no problems", "-1" + RS + "NO PROBLEMS FOUND!" + RS, {}, {"No Problems"}, false},
        {"server message",
         "-1" + RS + "Patient 1 is locked." + RS,
         {"Error: Patient 1 is locked.", info},
         {},
         false},
        {"count 0", "0" + RS, {"Error: No Data Sent! Data: 0" + RS, info}, {}, false},
        {"not a number",
         "many" + RS + kP1 + RS,
         {"Error: No Data Sent! Data: many" + RS + kP1 + RS, info},
         {},
         false},
        {"below -1",
         "-2" + RS + kP1 + RS,
         {"Error: No Data Sent! Data: -2" + RS + kP1 + RS, info},
         {},
         false},
        {"records", Counted({kP2}), {}, {"NC2"}, true},
    };
    // Each outcome runs twice: once as the reply to the chart's own load, and once as a reload
    // through GetProbData on a chart already open.
    for (bool fromLoad : {true, false}) {
        for (const Case &k : cases) {
            SCOPED_TRACE(std::string(fromLoad ? "load: " : "tab: ") + k.name);
            // Clears the previous case's message boxes and expectations, so Boxes() holds only
            // this case's.
            Robot::Get().Reset();
            // Slot 0 is empty plus one old record. Every case that does not rebuild must leave
            // this untouched.
            const std::vector<std::string> before = {"", "PROB^OLD^^^^^^^^^"};
            gaProblemRecords = before;
            // The robot is told to expect only the text after the caption, for example "Unable To
            // Get Problem Data!".
            for (const std::string &box : k.boxes)
                Robot::Get().ExpectMsgBox(box.substr(box.find(": ") + 2));
            auto check = [&](frmChart &c) {
                EXPECT_EQ(Boxes(), k.boxes);
                if (k.rows == std::vector<std::string>{"kept"})
                    EXPECT_EQ(Column(c.lvProblems), std::vector<std::string>{"OLD ROW"});
                else
                    EXPECT_EQ(Column(c.lvProblems), k.rows);
                // The placeholder row fills its five sub-items with dots and has an empty tag, so
                // it points at no record.
                if (k.rows == std::vector<std::string>{"No Problems"}) {
                    for (int i = 1; i <= 5; ++i)
                        EXPECT_EQ(c.lvProblems.ListItems()(1).SubItem(i), ".......");
                    EXPECT_EQ(c.lvProblems.ListItems()(1).Tag(), "");
                }
                if (k.rebuilt)
                    EXPECT_EQ(gaProblemRecords, (std::vector<std::string>{"", kP2}));
                else
                    EXPECT_EQ(gaProblemRecords, before);
                // Every outcome, including a successful rebuild, leaves all six problem and note
                // buttons disabled.
                EXPECT_EQ(Buttons(c), "000000");
            };
            if (fromLoad) {
                Answer("ZOR GETPROBLEMS", k.reply);
                // The load fills an empty chart; "kept" rows cannot be seen there.
                if (k.rows == std::vector<std::string>{"kept"}) {
                    // A failing load on a fresh chart shows its messages but adds no rows, and
                    // leaves the records as set.
                    InChart([&](frmChart &c) {
                        EXPECT_EQ(Boxes(), k.boxes);
                        EXPECT_EQ(c.lvProblems.ListItems().Count(), 0);
                        EXPECT_EQ(gaProblemRecords, before);
                    });
                } else {
                    InChart(check);
                }
            } else {
                Answer("ZOR GETPROBLEMS", std::nullopt);
                InChart([&](frmChart &c) {
                    // Drops the messages of the load, so the check sees only those of the reload.
                    Robot::Get().Reset();
                    for (const std::string &box : k.boxes)
                        Robot::Get().ExpectMsgBox(box.substr(box.find(": ") + 2));
                    gaProblemRecords = before;
                    c.lvProblems.ListItems().Clear();
                    c.lvProblems.ListItems().Add(-1, "", "OLD ROW");
                    // A problem chosen before: the reload disables its buttons.
                    c.cmdEditProb.SetEnabled(true);
                    c.cmdChangeNote.SetEnabled(true);
                    // Set after the load has used its answer, so only the reload below receives
                    // this reply.
                    Answer("ZOR GETPROBLEMS", k.reply);
                    c.GetProbData();
                    check(c);
                });
            }
            // Every message box expected for the case must have been shown.
            Robot::Get().CheckAllUsed();
        }
    }
}

// The fields are the onset (empty), the entered date (empty) and the modified date (3260228).
// Compare kP1, where 3200115 shows as 01/15/20 in the entered column.
TEST_F(ProblemList, DatesGoThroughTheDateConversion) {
    // An empty entered or modified date shows what the conversion gives for
    // it; an empty onset shows nothing.
    Answer("ZOR GETPROBLEMS", Counted({"PROB^X1^;^ACTIVE^^NARR^9^^3260228^P^0"}));
    InChart([&](frmChart &c) {
        ASSERT_EQ(c.lvProblems.ListItems().Count(), 1);
        zor::ListItem &row = c.lvProblems.ListItems()(1);
        // The entered date is empty, yet the cell holds the conversion's text for an empty date
        // rather than a blank.
        EXPECT_EQ(row.SubItem(3), "INVALID DATE STRING SENT");
        EXPECT_EQ(row.SubItem(4), "02/28/26");
        EXPECT_EQ(row.SubItem(5), "");
    });
}

TEST_F(ProblemList, NotesAloneEmptyRecordsAndShortReplies) {
    struct Case {
        std::string name, reply;
        std::vector<std::string> entries, rows, tags;
    };
    const std::string n1 = "NOTE^1^1^1^3260101^1^A^FIRST^A^";
    // The entries always number the count plus one. The records keep their positions, so tags skip
    // the empty record, and a short reply is padded with empty entries.
    const Case cases[] = {
        // Notes without their problem: kept, nothing listed, no message.
        {"notes alone",
         Counted({n1, "NOTE^1^2^2^^1^A^SECOND^A^"}),
         {"", n1, "NOTE^1^2^2^^1^A^SECOND^A^"},
         {},
         {}},
        {"empty record", Counted({kP1, "", kP2}), {"", kP1, "", kP2}, {"NC1", "NC2"}, {"1", "3"}},
        // A count above the records sent leaves the rest empty.
        {"short", "3" + RS + kP2 + RS, {"", kP2, "", ""}, {"NC2"}, {"1"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Each case needs a fresh chart load, so the answer is set before each InChart.
        Answer("ZOR GETPROBLEMS", k.reply);
        InChart([&](frmChart &c) {
            EXPECT_EQ(gaProblemRecords, k.entries);
            EXPECT_EQ(Column(c.lvProblems), k.rows);
            EXPECT_EQ(Tags(c.lvProblems), k.tags);
        });
        EXPECT_TRUE(Boxes().empty());
    }
}

// The problems sit at entries 1, 7 and 9. Problem 10's notes are at entries 2 and 4; the foreign
// note at entry 3 is skipped, and the OTHER record at entry 5 stops the scan before entry 6.
TEST_F(ProblemList, NotesOfTheProblemPicked) {
    // Problem 10's notes: a foreign note is passed over, a record of another
    // kind ends the scan.
    const std::string p10 = "PROB^A1^;^ACTIVE^^FIRST PROBLEM^10^3260101^3260101^P^0";
    const std::string p20 = "PROB^A2^;^ACTIVE^^SECOND PROBLEM^20^3260101^3260101^P^0";
    const std::string p30 = "PROB^A3^;^ACTIVE^^THIRD PROBLEM^30^3260101^3260101^P^0";
    Answer("ZOR GETPROBLEMS",
           Counted({p10, "NOTE^10^1^1^^1^^ONE^A^3260102", "NOTE^99^5^7^^1^^FOREIGN^A^",
                    "NOTE^10^2^2^^1^^TWO^I^", "OTHER^10", "NOTE^10^3^3^^1^^AFTER^A^", p20,
                    "NOTE^20^1^1^^1^^OF SECOND^A^", p30}));
    InChart([&](frmChart &c) {
        auto &r = Robot::Get();
        r.ChooseRow(c.lvProblems, 1);
        // A note row reads as the problem's id, a colon and the note's number. Its date cell comes
        // from the note's last field, here 3260102 giving 01/02/26.
        EXPECT_EQ(Column(c.lvNotes), (std::vector<std::string>{"A1:1", "A1:2"}));
        EXPECT_EQ(Column(c.lvNotes, 1), (std::vector<std::string>{"ONE", "TWO"}));
        EXPECT_EQ(Column(c.lvNotes, 2), (std::vector<std::string>{"01/02/26", ""}));
        EXPECT_EQ(Tags(c.lvNotes), (std::vector<std::string>{"2", "4"}));
        EXPECT_EQ(gsSelectedProblemRecord, p10);
        EXPECT_EQ(gsSelectedProblemIEN, "10");

        r.ChooseRow(c.lvProblems, 2);
        EXPECT_EQ(Column(c.lvNotes), std::vector<std::string>{"A2:1"});
        // Problem 20's only note is entry 8, found by scanning on from the problem's own entry 7.
        EXPECT_EQ(Tags(c.lvNotes), std::vector<std::string>{"8"});

        // A problem without notes, and a click on its placeholder.
        r.ChooseRow(c.lvProblems, 3);
        // A problem without notes gets one placeholder row whose text and date cells are filled
        // with dots.
        ASSERT_EQ(Column(c.lvNotes), std::vector<std::string>{"No Notes"});
        EXPECT_EQ(c.lvNotes.ListItems()(1).SubItem(1), std::string(51, '.'));
        EXPECT_EQ(c.lvNotes.ListItems()(1).SubItem(2), std::string(14, '.'));
        const std::string buttons = Buttons(c);
        // Picking the placeholder, or moving off it with the down arrow, leaves the buttons and
        // the selected note as they were.
        r.ChooseRow(c.lvNotes, 1);
        r.PressKey(c.lvNotes, zor::vbKeyDown);
        EXPECT_EQ(Buttons(c), buttons);
        EXPECT_EQ(gsSelectedNoteRecord, "");
        EXPECT_EQ(gsSelectedProblemRecord, p30);
    });
}

// Patient 2 has no problems in the fixture, so the list holds only the placeholder row.
TEST_F(ProblemList, NoProblemsRowChangesNothing) {
    gsPatientIEN = "2";
    InChart([&](frmChart &c) {
        ASSERT_EQ(Column(c.lvProblems), std::vector<std::string>{"No Problems"});
        gsSelectedProblemRecord = "before";
        // The row becomes selected, but its empty tag means no record is chosen and no notes are
        // listed.
        Robot::Get().ChooseRow(c.lvProblems, 1);
        EXPECT_TRUE(c.lvProblems.ListItems()(1).Selected());
        EXPECT_EQ(Buttons(c), "000000");
        EXPECT_EQ(c.lvNotes.ListItems().Count(), 0);
        EXPECT_EQ(gsSelectedProblemRecord, "before");
    });
    EXPECT_TRUE(Boxes().empty());
}

// A press right of the first column is still taken as that row's press.
TEST_F(ProblemList, PressRightOfTheFirstColumnTakesTheRow) {
    InChart([&](frmChart &c) {
        zor::ListView &list = c.lvProblems;
        const float x = float(list.ColumnLeft(3) + 60);
        // The list's own hit test finds nothing at this spot, so selecting row 2 depends on the
        // chart's handling of the press.
        ASSERT_EQ(list.HitTest(x, MidRow(list, 2)), nullptr);
        Robot::Get().ClickAt(list, x, MidRow(list, 2));
        EXPECT_TRUE(c.bRowHit);
        EXPECT_EQ(c.nHitRow, 2);
        EXPECT_TRUE(list.ListItems()(2).Selected());
        // Row 2 is NC2, whose record carries IEN 2. It has no notes, so the notes list shows the
        // placeholder.
        EXPECT_EQ(gsSelectedProblemIEN, "2");
        EXPECT_EQ(Column(c.lvNotes), std::vector<std::string>{"No Notes"});
        // Below the last row nothing is hit and nothing changes.
        const float below = float(list.RowTop(4) + 3 * list.RowHeight());
        Robot::Get().ClickAt(list, x, below);
        EXPECT_FALSE(c.bRowHit);
        EXPECT_EQ(gsSelectedProblemIEN, "2");
    });
}

TEST_F(ProblemList, SortedListKeepsEachRowsNotes) {
    InChart([&](frmChart &c) {
        auto &r = Robot::Get();
        r.ClickColumn(c.lvProblems, 2); // Narrative
        // Sorting by narrative reorders the rows alphabetically: DIZZY SPELLS, FAMILY HISTORY,
        // HYPERTENSION, OLD BACK PAIN.
        ASSERT_EQ(Column(c.lvProblems), (std::vector<std::string>{"NC4", "NC2", "NC1", "NC3"}));
        r.ChooseRow(c.lvProblems, 1);
        EXPECT_EQ(Column(c.lvNotes), (std::vector<std::string>{"NC4:1", "NC4:2"}));
        EXPECT_EQ(Column(c.lvNotes, 1), (std::vector<std::string>{"LABS ORDERED", "LABS NORMAL"}));
        r.ChooseRow(c.lvProblems, 3);
        EXPECT_EQ(Column(c.lvNotes), (std::vector<std::string>{"NC1:1", "NC1:2"}));
        // Notes sort too, and a sorted note row still names its own note.
        r.ClickColumn(c.lvNotes, 2);
        // The second click on the same column leaves the notes in reverse order of their text.
        r.ClickColumn(c.lvNotes, 2);
        ASSERT_EQ(Column(c.lvNotes, 1),
                  (std::vector<std::string>{"STARTED LISINOPRIL", "BP AT GOAL"}));
        r.ChooseRow(c.lvNotes, 1);
        // The chosen row's tag still names entry 2, so the sorted first row maps to its own record
        // and not to its position.
        EXPECT_EQ(gsSelectedNoteRecord, gaProblemRecords[2]);
    });
}

} // namespace chart_problems_list_test_cases
