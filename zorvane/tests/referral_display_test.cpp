// The referral display end to end: the chart's Display opening frmDispRef on
// a referral fetched from the stand-in (or on a reply it is told to serve),
// the referral form's face-sheet button opening it on the face sheet, the
// rows of both modes, sorting, and the printout read from the recorded
// pages and from real PDF files.
#include "chart_print_env.h"
#include "chart_referral_env.h"
#include "referral_form_env.h"

#include "platform/forms/textmeasure.h"
#include "zorvane/chart/facesheet.h"
#include "zorvane/common/frmEmpty.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/reports.h"
#include "zorvane/referral/frmDispRef.h"

#include <QTemporaryDir>

#include <map>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace referral_display_test_cases {

using namespace zorvane;
namespace printer = zor::printer;
using zor::robot::Robot;

// Filler the expected rows show as Data for a field with no value, e.g.
// "Priority|---------------".
const std::string kFill(15, '-');
// A rule of 90 stars that marks a section's header row and its closing row " |***…"; isHeader
// below relies on this length.
const std::string kStars(90, '*');

// The rows of the list: "Item|Data", or the Item alone for a row without Data.
std::vector<std::string> Rows(zor::ListView &list) {
    // Reads rows 1..Count; a blank row with no sub-item comes out as its Item alone, e.g. " ",
    // while a row with an empty Data still gets the bar, e.g. "Diagnosis Narrative|".
    std::vector<std::string> out;
    for (int i = 1; i <= list.ListItems().Count(); ++i) {
        zor::ListItem &row = list.ListItems()(i);
        out.push_back(row.SubItemCount() > 0 ? row.Text() + "|" + row.SubItem(1) : row.Text());
    }
    return out;
}

// The rows strictly between the first row starting with `from` and the
// first later row starting with `to`.
std::vector<std::string> Between(const std::vector<std::string> &rows, const std::string &from,
                                 const std::string &to) {
    // `in` turns true at the first row starting with `from`, and the continue skips that row
    // itself; rows {"A|1","B|2","C|3"} with from "A|" and to "C|" give {"B|2"}.
    std::vector<std::string> out;
    bool in = false;
    for (const std::string &r : rows) {
        if (!in) {
            in = r.rfind(from, 0) == 0;
            continue;
        }
        if (r.rfind(to, 0) == 0) return out;
        out.push_back(r);
    }
    // Reached when `to` never follows `from`, or `from` is absent: a one-item marker, so the
    // comparison fails on a readable row instead of a partial list.
    return {"(no " + to + ")"};
}

// A counted reply of these records.
std::string Counted(const std::vector<std::string> &records) {
    // The count and every record each end with the \x1e separator: {"X","Y"} gives
    // "2\x1eX\x1eY\x1e", and an empty list gives "0\x1e".
    std::string out = std::to_string(records.size()) + "\x1e";
    for (const std::string &r : records)
        out += r + "\x1e";
    return out;
}

// A referral's "DATA" record with these pieces (2 to 41), the others empty.
std::string Data(const std::map<int, std::string> &pieces) {
    // Each of pieces 2..41 is preceded by a backtick, so piece n is the nth backtick field with
    // DATA as field 1; {{5,"C"}} gives "DATA````C" followed by 36 more backticks. Keys outside
    // 2..41 are ignored.
    std::string out = "DATA";
    for (int n = 2; n <= 41; ++n) {
        auto it = pieces.find(n);
        out += "`" + (it == pieces.end() ? std::string() : it->second);
    }
    return out;
}

// Referral tests with report recording on: SetUp starts recording after the referral environment
// is ready, and TearDown stops it before that environment goes down.
class DisplayTest : public referral_env::ReferralTest, public chart_print_env::RecordedReports {
protected:
    void SetUp() override {
        ReferralTest::SetUp();
        StartRecording();
    }
    void TearDown() override {
        StopRecording();
        ReferralTest::TearDown();
    }

    // The stand-in answers the referral request with this text from now on.
    void ServeReferral(const std::string &reply) {
        // The reply is captured by value, so the handler keeps its own copy after the argument is
        // gone.
        env->Server().registerProcedure(
            "ZOR GETREFERRALDATA",
            [reply](varnix::Session &, const varnix::Request &) { return reply; });
    }
    // Answers the site-parameter request with a counted reply holding just the one record given.
    void ServeSiteParameters(const std::string &record) {
        env->Server().registerProcedure(
            "ZOR GETRCSITEPARAM",
            [record](varnix::Session &, const varnix::Request &) { return Counted({record}); });
    }

    // The chart's Display on the referral list's row `row`, with `steps`
    // run in the open window; the window is closed afterwards.
    void Display(int row, const std::function<void(frmDispRef &)> &steps) {
        // The modal handler is registered before the click that opens the window; `ran` shows the
        // handler did run, and Exit is clicked only if `steps` left the window loaded.
        InChart([&](frmChart &c) {
            Robot::Get().Click(c.cmdReferredCare);
            bool ran = false;
            Robot::Get().OnModal("frmDispRef", [&](zor::Form &f) {
                ran = true;
                auto &win = dynamic_cast<frmDispRef &>(f);
                steps(win);
                if (win.IsLoaded()) Robot::Get().Click(win.cmdExit);
            });
            // Selects the row before Display, so the window opens on that referral.
            PressRow(c.lvSpecials, row);
            Robot::Get().Click(c.Specials().cmdDisplay);
            EXPECT_TRUE(ran);
        });
    }
    // Copies the rows out while the window is open, since Display closes it before returning.
    std::vector<std::string> DisplayedRows(int row) {
        std::vector<std::string> rows;
        Display(row, [&](frmDispRef &win) { rows = Rows(win.lvReferralRec); });
        return rows;
    }

    // Prints from the window's button, the dialog answered OK.
    static void Print(frmDispRef &win) {
        // The answer is set before the click because the print dialog opens during the click.
        Robot::Get().AnswerPrintDialog(true);
        Robot::Get().Click(win.cmdPrint);
    }
    // Replaces the window's rows by `count` rows "Row n" / "Value n".
    static void Fill(frmDispRef &win, int count) {
        // Clears the rows first, so only the `count` filled rows are shown and printed.
        auto &items = win.lvReferralRec.ListItems();
        items.Clear();
        for (int i = 1; i <= count; ++i)
            items.Add(-1, "", "Row " + std::to_string(i)).SetSubItem(1, "Value " + std::to_string(i));
    }
    // The line a run stands on.
    int LineOf(const printer::TextRun &run) const { return int(std::lround(run.y / h)); }
};

// ---- mode 11: the rows ----------------------------------------------------------

TEST_F(DisplayTest, AFilledReferralAsAGoldenTable) {
    // Row 1 is the chart's referral with every section filled; the whole list is compared row by
    // row, blank rows included.
    const std::vector<std::string> rows = DisplayedRows(1);
    const std::vector<std::string> expected = {
        "Date Initiated|NOV 05, 2025",
        "Referral #|2025-0011",
        "Status|CLOSED-FINAL RESOLUTION UNKNOWN",
        "Referral Type|DUNMO",
        "To Primary Vendor|VALLEY ORTHOPEDICS",
        "To Other Provider|BELLWEATHER,OTIS DO",
        "Requesting Facility|NORTHSIDE CLINIC",
        "Requesting Provider|CLINICIAN,CASEY",
        "Primary Payor|QORVEL",
        "ICD Diagnostic Category|MUSCULOSKELETAL",
        "CPT Service Category|SURGERY",
        "Local Service Categories|" + kStars,
        " |ORTHOPEDICS",
        " |IMAGING",
        " |" + kStars,
        "Patient Type|OUTPATIENT",
        "Estimated Number Of Visits|2",
        "Actual Begin DOS|DEC 02, 2025",
        "Actual End DOS|DEC 10, 2025",
        "Created By|PROGRAMMER,PAT",
        "Date Created|NOV 04, 2025",
        "Date Last Modified|NOV 06, 2025",
        "Priority|3",
        "Schedule Within # Of Days|14",
        "Send Additional Medical Info?|YES",
        "Purpose Of Referral|KNEE REPLACEMENT CONSULT",
        "Notes To Scheduler|CALL PATIENT FIRST",
        "Provisional DRG|KNEE PROCEDURES",
        "Pertinent Med HX,Lab|" + kStars,
        " |NOV 04, 2025",
        " |PAIN FOR TWO YEARS",
        " |FAILED INJECTIONS",
        " |XRAY: BONE ON BONE",
        " |NOV 06, 2025",
        " |CLEARED BY CARDIOLOGY",
        "Sivra DXs|" + kStars,
        " ",
        "Diagnosis|M17.11",
        "ICD Description|PRIMARY OSTEOARTHRITIS, RIGHT KNEE",
        "Type|FINAL",
        "Diagnosis Narrative|",
        " ",
        " ",
        "Diagnosis|M25.561",
        "ICD Description|PAIN IN RIGHT KNEE",
        "Type|PROVISIONAL",
        "Diagnosis Narrative|KNEE GIVES WAY",
        " ",
        "Sivra Procedures|" + kStars,
        " ",
        "Procedure|27447",
        "CPT Description|TOTAL KNEE ARTHROPLASTY",
        "Type|PROVISIONAL",
        "Procedure Narrative|RIGHT TKA",
        " ",
    };
    EXPECT_EQ(rows, expected);
}

// Referral mode: both columns are checked against the designed minimums of 20 and 70 widths of "X"
// and against every text they show.
TEST_F(DisplayTest, WindowCaptionsAndColumnsInTheReferralMode) {
    Display(1, [&](frmDispRef &win) {
        EXPECT_EQ(win.Caption(), "Display Referral");
        EXPECT_EQ(win.frRefRecFrame1.Caption(), " Referral Data ");
        EXPECT_FALSE(win.lblTitle.Visible());
        EXPECT_EQ(win.lblName.Caption(), "DOE,JANE");
        auto &headers = win.lvReferralRec.ColumnHeaders();
        ASSERT_EQ(headers.Count(), 2);
        EXPECT_EQ(headers(1).Text(), "Item");
        EXPECT_EQ(headers(2).Text(), "Data");
        // As designed at least, and as wide as the widest text they show.
        EXPECT_GE(headers(1).Width(), 20 * win.TextWidth("X"));
        EXPECT_GE(headers(2).Width(), 70 * win.TextWidth("X"));
        auto &rows = win.lvReferralRec.ListItems();
        for (int i = 1; i <= rows.Count(); ++i) {
            // Measured in the list's own font, each Item and Data text must fit its column.
            EXPECT_LE(zor::TextWidthInFont(win.lvReferralRec.Font(), rows(i).Text()),
                      headers(1).Width())
                << rows(i).Text();
            EXPECT_LE(zor::TextWidthInFont(win.lvReferralRec.Font(), rows(i).SubItem(1)),
                      headers(2).Width())
                << rows(i).SubItem(1);
        }
        EXPECT_GT(headers(1).Width(), 20 * win.TextWidth("X"))
            << "\"Send Additional Medical Info?\" is longer";
        // The chart's Display opens the window in mode 11.
        EXPECT_EQ(gnRefDisplayMode, 11);
    });
}

// Destinations by referral type and the stay rows by patient type; the
// server sends the values as the chart would fetch them.
TEST_F(DisplayTest, DestinationAndStayRowsByType) {
    // Each case gives DATA pieces and the rows expected in two spans of the list; an empty span
    // means no row between the two bounding rows.
    struct Case {
        const char *name;
        std::map<int, std::string> pieces;
        std::vector<std::string> destination; // between "Referral Type" and "Requesting Facility"
        std::vector<std::string> stay;        // between "Patient Type" and "Created By"
    };
    // Piece 5 carries the referral type code and piece 19 the patient type code, as the
    // unknown-code check after the loop shows.
    const std::vector<Case> cases = {
        {"other with both parties, in-patient with one actual date",
         {{5, "O"}, {9, "MESA CARDIOLOGY"}, {13, "ARCHER,NAOMI MD"}, {11, "LAKEVIEW"}, {19, "I"},
          {27, "3250201"}, {28, "3250205"}, {29, "3250202"}, {31, "4"}, {32, "3"}},
         {"To Primary Vendor|MESA CARDIOLOGY", "To Other Provider|ARCHER,NAOMI MD"},
         {"Expected Begin DOS|FEB 01, 2025", "Expected End DOS|FEB 05, 2025",
          "Estimated Length Of Stay|4"}},
        {"dunmo with neither, in-patient with both actual dates",
         {{5, "C"}, {19, "I"}, {29, "3250202"}, {30, "3250204"}, {32, "2"}},
         {},
         {"Actual Begin DOS|FEB 02, 2025", "Actual End DOS|FEB 04, 2025",
          "Actual Length Of Stay|2"}},
        {"dunmo with the other provider only, out-patient without dates",
         {{5, "C"}, {13, "ARCHER,NAOMI MD"}, {19, "O"}},
         {"To Other Provider|ARCHER,NAOMI MD"},
         {"Estimated Number Of Visits|" + kFill, "Expected Begin DOS|" + kFill,
          "Expected End DOS|" + kFill}},
        {"out-patient with both actual dates",
         {{5, "C"}, {9, "MESA CARDIOLOGY"}, {19, "O"}, {33, "3"}, {29, "3250202"}, {30, "3250209"}},
         {"To Primary Vendor|MESA CARDIOLOGY"},
         {"Estimated Number Of Visits|3", "Actual Begin DOS|FEB 02, 2025",
          "Actual End DOS|FEB 09, 2025"}},
        {"no type and a patient type of another code",
         {{11, "LAKEVIEW"}, {9, "MESA CARDIOLOGY"}, {21, "PODIATRY"}, {19, "X"}, {29, "3250202"}},
         {},
         {}},
        {"in-house without a clinic", {{5, "N"}, {11, "LAKEVIEW"}}, {}, {}},
        {"in-house with its clinic",
         {{5, "N"}, {21, "PODIATRY"}, {9, "MESA CARDIOLOGY"}},
         {"To In-House Clinic|PODIATRY"},
         {}},
        {"another facility", {{5, "I"}, {11, "LAKEVIEW"}, {21, "PODIATRY"}},
         {"To Qorvel Facility|LAKEVIEW"}, {}},
        {"another facility without one", {{5, "I"}}, {}, {}},
    };
    // SCOPED_TRACE labels any failure with the case name; each case serves its reply anew before
    // the window opens on row 2.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ServeReferral(Counted({Data(c.pieces)}));
        const std::vector<std::string> rows = DisplayedRows(2);
        EXPECT_EQ(Between(rows, "Referral Type|", "Requesting Facility|"), c.destination);
        EXPECT_EQ(Between(rows, "Patient Type|", "Created By|"), c.stay);
    }
    // The type and patient type rows show the filler when the codes are unknown.
    ServeReferral(Counted({Data({{5, "Z"}, {19, "X"}})}));
    const std::vector<std::string> rows = DisplayedRows(2);
    // Index 3 is the fourth row, after Date Initiated, Referral # and Status.
    EXPECT_EQ(rows[3], "Referral Type|" + kFill);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Patient Type|" + kFill), rows.end());
}

// Rows shown only when set, the categories by the site's parameter, and
// the sections with codes left empty.
TEST_F(DisplayTest, OptionalRowsCategoriesAndSections) {
    // Only pieces 5, 16 and 18 are set; the reply adds counted sub-records: three service
    // categories (one empty), three diagnoses of which only the coded one is shown, and two
    // procedures without codes, which leave the procedures header with nothing under it.
    const std::string data = Data({{5, "C"}, {16, "CIRCULATORY"}, {18, "RADIOLOGY"}});
    ServeReferral(Counted({data, "SVCC`3", "SVCD`1`CARDIOLOGY", "SVCD`2`", "SVCD`3`IMAGING",
                           "DXC`3", "DXS`1``NO CODE`SKIPPED`P", "DXS`2`I25.10`ASHD`STABLE`F",
                           "DXS`3``ALSO NO CODE``P", "PXC`2", "PXS`1``A`B`P", "PXS`2``C`D`F"}));
    const std::vector<std::string> on = DisplayedRows(2);
    const std::vector<std::string> expected = {
        "Date Initiated|" + kFill,
        "Referral #|" + kFill,
        "Status|" + kFill,
        "Referral Type|DUNMO",
        "Requesting Facility|" + kFill,
        "Requesting Provider|" + kFill,
        "Primary Payor|" + kFill,
        "ICD Diagnostic Category|CIRCULATORY",
        "CPT Service Category|RADIOLOGY",
        "Local Service Categories|" + kStars,
        " |CARDIOLOGY",
        " |IMAGING",
        " |" + kStars,
        "Patient Type|" + kFill,
        "Created By|" + kFill,
        "Date Created|" + kFill,
        "Date Last Modified|" + kFill,
        "Priority|" + kFill,
        "Purpose Of Referral|" + kFill,
        "Sivra DXs|" + kStars,
        " ",
        "Diagnosis|I25.10",
        "ICD Description|ASHD",
        "Type|FINAL",
        "Diagnosis Narrative|STABLE",
        " ",
        "Sivra Procedures|" + kStars,
    };
    EXPECT_EQ(on, expected);

    // Categories off: no category rows, whatever the referral holds.
    ServeSiteParameters("1^^^^^^^0^0");
    const std::vector<std::string> off = DisplayedRows(2);
    std::vector<std::string> withoutCategories = expected;
    // Indices 7 and 8 are the ICD Diagnostic Category and CPT Service Category rows; the Local
    // Service Categories section stays.
    withoutCategories.erase(withoutCategories.begin() + 7, withoutCategories.begin() + 9);
    EXPECT_EQ(off, withoutCategories);
}

// A column sort moves whole sections: each section's header keeps its rows
// behind it in their order (no blank or continuation row comes apart from
// the caption it stands under, and none shows another's caption), the
// other rows and the sections sort by the clicked column, a second click
// reverses them, and the print follows the order shown.
TEST_F(DisplayTest, AColumnSortMovesWholeSectionsAndThePrintFollows) {
    // Works on row 1's full referral, whose four sections are captured from the list as first
    // built.
    Display(1, [&](frmDispRef &win) {
        const std::vector<std::string> before = Rows(win.lvReferralRec);
        // Each section's rows as built: those behind its header up to its
        // closing row, the next header or the end.
        auto isHeader = [](const std::string &row) {
            // A header has Item text and a Data equal to the rule; the closing row " |***" starts
            // with a space, so it is never a header.
            return row[0] != ' ' && row.size() > kStars.size() &&
                   row.compare(row.size() - kStars.size(), kStars.size(), kStars) == 0;
        };
        std::map<std::string, std::vector<std::string>> sections;
        // Each header's body runs up to and including its closing rule row, or up to the next
        // header or the end; Sivra DXs, with no closing row, stops at the Sivra Procedures header.
        for (size_t i = 0; i < before.size(); ++i) {
            if (!isHeader(before[i])) continue;
            std::vector<std::string> &rows = sections[before[i]];
            for (size_t j = i + 1; j < before.size() && !isHeader(before[j]); ++j) {
                rows.push_back(before[j]);
                if (before[j] == " |" + kStars) break;
            }
        }
        // Local Service Categories, Pertinent Med HX,Lab, Sivra DXs and Sivra Procedures.
        ASSERT_EQ(sections.size(), 4u);
        // The Data of each block's first row, in list order; every section
        // stands whole behind its header.
        auto blocks = [&](const std::vector<std::string> &rows) {
            // Sorted copies prove the sort only moved rows. The walk then steps over a header and
            // its recorded body in one move, and any other row must not start with a space, since
            // such rows belong under a header.
            std::vector<std::string> a = before, b = rows;
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            EXPECT_EQ(a, b) << "the same rows, none rewritten";
            std::vector<std::string> heads;
            for (size_t i = 0; i < rows.size();) {
                heads.push_back(rows[i]);
                if (!isHeader(rows[i])) {
                    EXPECT_NE(rows[i][0], ' ') << "a row apart from its section: " << rows[i];
                    ++i;
                    continue;
                }
                const std::vector<std::string> &body = sections[rows[i]];
                for (size_t k = 0; k < body.size(); ++k)
                    EXPECT_EQ(i + 1 + k < rows.size() ? rows[i + 1 + k] : "(end)", body[k])
                        << rows[i];
                i += 1 + body.size();
            }
            // The first row of each block, headers and single rows alike.
            return heads;
        };
        auto data = [](const std::vector<std::string> &heads) {
            std::vector<std::string> out;
            // For a row without a bar, find gives npos and npos + 1 wraps to 0, so the whole row
            // is kept: " " stays " ".
            for (const std::string &row : heads)
                out.push_back(row.substr(row.find('|') + 1));
            return out;
        };
        auto &r = Robot::Get();
        // Sorting moves blocks, so is_sorted is checked over each block's first Data rather than
        // over every row.
        r.ClickColumn(win.lvReferralRec, 2);
        const std::vector<std::string> sorted = Rows(win.lvReferralRec);
        std::vector<std::string> heads = data(blocks(sorted));
        EXPECT_TRUE(std::is_sorted(heads.begin(), heads.end()));
        EXPECT_EQ(sorted.front(), "Local Service Categories|" + kStars)
            << "the rule sorts before any text";
        EXPECT_EQ(sorted.back(), "Send Additional Medical Info?|YES");

        // A second click on the same column reverses the block order; the Data must then fall,
        // checked through reverse iterators.
        r.ClickColumn(win.lvReferralRec, 2);
        const std::vector<std::string> reversed = Rows(win.lvReferralRec);
        heads = data(blocks(reversed));
        EXPECT_TRUE(std::is_sorted(heads.rbegin(), heads.rend()));
        EXPECT_EQ(reversed.front(), "Send Additional Medical Info?|YES");
        EXPECT_EQ(reversed.back(), " |" + kStars) << "the categories' closing row last";

        r.ClickColumn(win.lvReferralRec, 1);
        const std::vector<std::string> byItem = Rows(win.lvReferralRec);
        std::vector<std::string> items = blocks(byItem);
        // Items are upper-cased before the check, so the order is tested without regard to case.
        for (std::string &item : items) {
            item = item.substr(0, item.find('|'));
            std::transform(item.begin(), item.end(), item.begin(),
                           [](unsigned char c) { return std::toupper(c); });
        }
        EXPECT_TRUE(std::is_sorted(items.begin(), items.end()));
        EXPECT_EQ(byItem.front(), "Actual Begin DOS|DEC 02, 2025");

        // The print must follow the Item order now shown.
        Print(win);
        const printer::Document *doc = printer::LastDocument();
        ASSERT_TRUE(doc && doc->printed);
        std::vector<std::string> printed;
        // The Data column's x on the page, rounded by ToWhole as the printout places it.
        const double dataX = report::ToWhole(30 * w + 1);
        for (const printer::Page &page : doc->pages)
            for (int line = 8; line <= LastLine(*doc); ++line) {
                std::string item, text;
                bool any = false;
                for (const printer::TextRun &run : page.texts) {
                    if (run.y != line * h) continue;
                    any = true;
                    (run.x == 1 ? item : text) = run.text;
                    if (run.x != 1) {
                        EXPECT_EQ(run.x, dataX);
                    }
                }
                // Lines with no text add no row, so space left at the foot of a page is ignored.
                if (any) printed.push_back(item + "|" + text);
            }
        // Both sides are brought to "Item|Data": a list row without Data gains a bar, and a
        // printed bare " " becomes " |".
        std::vector<std::string> expected = byItem;
        for (std::string &row : expected)
            if (row.find('|') == std::string::npos) row += "|";
        for (std::string &row : printed)
            if (row == " ") row = " |";
        EXPECT_EQ(printed, expected);
    });
}

// ---- printing -------------------------------------------------------------------------

TEST_F(DisplayTest, TheReferralPrintoutsHeadingAndPaging) {
    Display(1, [&](frmDispRef &win) {
        // One row more than page 1 holds: "Continued" and a second page.
        Fill(win, 0);
        Print(win);
        const int perPage = LastLine(*printer::LastDocument()) - 7;
        Fill(win, perPage + 1);
        Print(win);
    });
    // Read after the window is closed; LastDocument still gives the second print.
    const printer::Document &doc = *printer::LastDocument();
    ASSERT_TRUE(doc.printed);
    ASSERT_EQ(doc.pages.size(), 2u);
    const int last = LastLine(doc);
    const double sw = doc.scaleWidth;
    const double dataX = report::ToWhole(30 * w + 1);
    for (const printer::Page &page : doc.pages) {
        SCOPED_TRACE(page.number);
        if (page.number == 1) {
            // Page 1 carries date and time at the top, the date at x 1 and the time with its right
            // edge at the scale width; page 2 carries a centred page number instead.
            const printer::TextRun *date = Printed(page, "03/09/26"), *time = Printed(page, "07:45");
            ASSERT_TRUE(date && time);
            EXPECT_EQ(date->x, 1);
            EXPECT_EQ(date->y, 1);
            EXPECT_EQ(time->x, report::ToWhole(sw - time->width));
            EXPECT_TRUE(page.Find("Page -").empty());
        } else {
            const printer::TextRun *number = Printed(page, "Page - 2");
            ASSERT_TRUE(number);
            EXPECT_EQ(number->y, 1);
            EXPECT_EQ(number->x, report::CentreRoundFirst(sw, number->width));
            EXPECT_FALSE(Printed(page, "03/09/26"));
        }
        // The title stands at y = h on every page, centred with CentreRoundFirst.
        const printer::TextRun *title = Printed(page, "Sivra Referral");
        ASSERT_TRUE(title);
        EXPECT_EQ(title->y, h);
        EXPECT_EQ(title->x, report::CentreRoundFirst(sw, title->width));
        EXPECT_FALSE(Printed(page, "*** CONFIDENTIAL PATIENT INFORMATION ***"));
        // The patient line on line 3, the SSN twelve widths after the birth date.
        const double sex = report::ToWhole(30 * w + 1), dob = report::ToWhole(sex + 2 * w),
                     ssn = report::ToWhole(dob + 12 * w), chart = report::ToWhole(ssn + 10 * w);
        for (const auto &[text, x] : std::vector<std::pair<std::string, double>>{
                 {"DOE,JANE", 1}, {"F", sex}, {"04/05/61", dob}, {"000-12-3456", ssn}, {"10234", chart}}) {
            const printer::TextRun *run = Printed(page, text);
            ASSERT_TRUE(run) << text;
            EXPECT_EQ(run->x, x) << text;
            EXPECT_EQ(run->y, 3 * h) << text;
        }
        // Rules on lines 5 and 7, the captions half a line above line 6.
        ASSERT_EQ(page.lines.size(), 2u);
        // Rule i lies at 5 h and 7 h, each spanning x 1 to the scale width.
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(page.lines[i].y1, (5 + 2 * int(i)) * h);
            EXPECT_EQ(page.lines[i].x1, 1);
            EXPECT_EQ(page.lines[i].x2, sw);
        }
        const printer::TextRun *item = Printed(page, "Item"), *data = Printed(page, "Data");
        ASSERT_TRUE(item && data);
        EXPECT_EQ(item->x, 1);
        EXPECT_EQ(data->x, dataX);
        EXPECT_EQ(item->y, report::ToWhole(6 * h - h / 2));
        EXPECT_EQ(data->y, item->y);
    }
    // Rows from line 8, "Continued" two lines below the last row of page 1.
    const printer::TextRun *first = Printed(doc.pages[0], "Row 1");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->y, 8 * h);
    EXPECT_EQ(Printed(doc.pages[0], "Value 1")->x, dataX);
    const std::string lastOnOne = "Row " + std::to_string(last - 7);
    ASSERT_TRUE(Printed(doc.pages[0], lastOnOne));
    EXPECT_EQ(Printed(doc.pages[0], lastOnOne)->y, last * h);
    const printer::TextRun *continued = Printed(doc.pages[0], "Continued");
    ASSERT_TRUE(continued);
    EXPECT_EQ(continued->y, (last + 2) * h);
    // Centred with CentreHalveFirst, unlike the title and page number, which use CentreRoundFirst.
    EXPECT_EQ(continued->x, report::CentreHalveFirst(sw, continued->width));
    const printer::TextRun *next = Printed(doc.pages[1], "Row " + std::to_string(last - 6));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->y, 8 * h);
    EXPECT_FALSE(Printed(doc.pages[1], "Continued"));
}

// A list that exactly fills page 1 still prints Continued and a second page with only the heading;
// a cancelled dialog then must finish no document.
TEST_F(DisplayTest, AFullLastPageAddsAHeadingOnlyPageAndCancelPrintsNothing) {
    Display(1, [&](frmDispRef &win) {
        Fill(win, 0);
        Print(win);
        const int perPage = LastLine(*printer::LastDocument()) - 7;
        Fill(win, perPage);
        Print(win);
        const printer::Document &doc = *printer::LastDocument();
        ASSERT_EQ(doc.pages.size(), 2u);
        EXPECT_TRUE(Printed(doc.pages[0], "Continued"));
        EXPECT_TRUE(doc.pages[1].Find("Row ").empty());
        EXPECT_TRUE(Printed(doc.pages[1], "Page - 2"));
        EXPECT_TRUE(Printed(doc.pages[1], "Item"));

        // Counted before the cancelled print so that any finished document would show as a growth.
        const size_t documents = printer::FinishedDocuments().size();
        Robot::Get().AnswerPrintDialog(false);
        Robot::Get().Click(win.cmdPrint);
        EXPECT_EQ(printer::FinishedDocuments().size(), documents);
        // After a cancel the printer is not left printing, the window stays open and, as checked
        // after it closes, no message box appears.
        EXPECT_FALSE(printer::Printer().Printing());
        EXPECT_TRUE(win.IsLoaded());
    });
    EXPECT_TRUE(Robot::Get().MessageBoxes().empty());
}

TEST_F(DisplayTest, AnEmptyListPrintsOneHeadingPage) {
    // Mode 0 is neither 11 nor 12; the window is opened directly with ShowDispRef, its handler set
    // first because the window is modal.
    gnRefDisplayMode = 0;
    bool ran = false;
    Robot::Get().OnModal("frmDispRef", [&](zor::Form &f) {
        ran = true;
        auto &win = dynamic_cast<frmDispRef &>(f);
        // A mode of neither kind: the window as laid out, and no rows.
        EXPECT_EQ(win.Caption(), "Display Referral");
        EXPECT_EQ(win.frRefRecFrame1.Caption(), " Referral Record ");
        EXPECT_TRUE(win.lblTitle.Visible());
        EXPECT_EQ(win.lvReferralRec.ListItems().Count(), 0);
        Print(win);
        Robot::Get().Click(win.cmdExit);
    });
    ShowDispRef();
    ASSERT_TRUE(ran);
    const printer::Document &doc = *printer::LastDocument();
    ASSERT_EQ(doc.pages.size(), 1u);
    // The face sheet's heading: rules on lines 7 and 9.
    EXPECT_TRUE(Printed(doc.pages[0], "AMBULATORY CARE RECORD BRIEF"));
    ASSERT_EQ(doc.pages[0].lines.size(), 2u);
    EXPECT_EQ(doc.pages[0].lines[0].y1, 7 * h);
    EXPECT_EQ(doc.pages[0].lines[1].y1, 9 * h);
    EXPECT_FALSE(Printed(doc.pages[0], "Continued"));
}

TEST_F(DisplayTest, AFailingPrinterIsReportedAndTheWindowStaysUsable) {
    // The hook fails every render with this message, which the window must show in one message
    // box.
    printer::SetRenderHook([](const printer::Document &, std::string *error) {
        *error = "The printer is not available.";
        return false;
    });
    Display(1, [&](frmDispRef &win) {
        // The box is expected before the click that raises it.
        Robot::Get().ExpectMsgBox("The printer is not available.");
        Print(win);
        EXPECT_FALSE(printer::Printer().Printing());
        // After the failure the mouse pointer is back to default and the window stays loaded.
        EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
        EXPECT_TRUE(win.IsLoaded());
        // The window goes on: a sort and a working printer.
        Robot::Get().ClickColumn(win.lvReferralRec, 1);
        // A hook that succeeds, so the next print completes.
        printer::SetRenderHook([](const printer::Document &, std::string *) { return true; });
        Print(win);
        EXPECT_TRUE(printer::LastDocument()->printed);
    });
    // Only the one failure raised a box; the second print added none.
    EXPECT_EQ(Robot::Get().MessageBoxes().size(), 1u);
}

TEST_F(DisplayTest, AReferralPrintsToAPdfFile) {
    // Clears any render hook; the print dialog is then answered with the PDF path.
    printer::SetRenderHook(nullptr);
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/referral.pdf";
    // Enough diagnoses for a second page.
    std::vector<std::string> records = {Data({{5, "C"}, {9, "MESA CARDIOLOGY"}, {39, "2025-0042"}}),
                                        "DXC`20"};
    for (int i = 1; i <= 20; ++i)
        records.push_back("DXS`" + std::to_string(i) + "`C" + std::to_string(100 + i) +
                          "`DESCRIPTION " + std::to_string(i) + "`NARRATIVE`P");
    ServeReferral(Counted(records));
    // Row 2 is the row the other tests open on a served reply.
    Display(2, [&](frmDispRef &win) {
        Robot::Get().AnswerPrintDialogToPdf(path);
        Robot::Get().Click(win.cmdPrint);
    });
    ASSERT_TRUE(printer::LastDocument()->printed) << printer::LastDocument()->error;
    const std::string text = PdfText(path);
    // InOrder checks that the texts occur in this order in the PDF text; page 2's heading repeats
    // the title and patient name before the last diagnosis.
    EXPECT_TRUE(InOrder(text, {"03/09/26", "Sivra Referral", "DOE,JANE", "000-12-3456", "Item",
                               "Data", "Referral #", "2025-0042", "To Primary Vendor",
                               "MESA CARDIOLOGY", "Sivra DXs", "C101", "DESCRIPTION 1", "Continued",
                               "Page - 2", "Sivra Referral", "DOE,JANE", "C120",
                               "DESCRIPTION 20"}));
}

// ---- mode 12: the face sheet from the referral form ---------------------------------

class FaceSheetDisplayTest : public referral_form_env::ReferralForm,
                             public chart_print_env::RecordedReports {
protected:
    // Referral-form tests with report recording on, set up and torn down in the same order as
    // DisplayTest.
    void SetUp() override {
        ReferralForm::SetUp();
        StartRecording();
    }
    void TearDown() override {
        StopRecording();
        ReferralForm::TearDown();
    }

    static void Print(frmDispRef &win) {
        Robot::Get().AnswerPrintDialog(true);
        Robot::Get().Click(win.cmdPrint);
    }
    // Field n (2 to 50) goes to index n - 1; field 1 is DATA and the rest stay empty, joined by
    // backticks: {{2,"X"}} gives "DATA`X" followed by 48 backticks.
    static std::string FaceData(const std::vector<std::pair<int, std::string>> &fields) {
        std::vector<std::string> f(50);
        f[0] = "DATA";
        for (const auto &[n, v] : fields)
            f[size_t(n - 1)] = v;
        std::string out = f[0];
        for (size_t i = 1; i < f.size(); ++i)
            out += "`" + f[i];
        return out;
    }
    // The DATA record comes first, then the NAMES, MCD and REGS records whose rows the face-sheet
    // test looks for.
    const std::string kReply = Counted(
        {FaceData({{2, "REFERRAL,RUTH"}, {3, "3200115"}, {4, "3250301"}, {7, "FEMALE"}, {9, "66"},
                   {10, "YRS"}, {14, "12 PINE ST"}, {17, "ALPINE"}, {18, "AZ"}, {19, "85920"},
                   {29, "REFERRAL,ROY"}, {35, "REFERRAL,RITA"}, {36, "4 OAK RD"}, {45, "Y"}}),
         "NAMES`2`SMITH,RUTH^", "MCD`A123`1`3200101^^FULL", "REGS`2`EASTGATE^4471~RIVERBEND^"});

    // The form's hidden face-sheet button, with `steps` in the display.
    void OpenFaceSheet(const std::function<void(frmDispRef &)> &steps,
                       const std::function<void()> &before = {}) {
        // The reply is copied into the handler, which serves it for the face-sheet request.
        env->Server().registerProcedure(
            "ZOR GETFACEDATA",
            [reply = kReply](varnix::Session &, const varnix::Request &) { return reply; });
        OpenForm(0, [&](frmSivra &f) {
            bool ran = false;
            Robot::Get().OnModal("frmDispRef", [&](zor::Form &form) {
                ran = true;
                auto &win = dynamic_cast<frmDispRef &>(form);
                steps(win);
                if (win.IsLoaded()) Robot::Get().Click(win.cmdExit);
            });
            // `before` runs after the modal handler is set and before the click, so state it
            // changes, such as the user's keys, is in place when the window loads.
            if (before) before();
            // The button is made visible before the robot clicks it.
            f.cmdFaceSheet.SetVisible(true);
            Robot::Get().Click(f.cmdFaceSheet);
            EXPECT_TRUE(ran);
        });
    }
};

TEST_F(FaceSheetDisplayTest, TheFaceSheetsRowsAreTheFaceTabsRows) {
    OpenFaceSheet([&](frmDispRef &win) {
        // The form's face-sheet button opens the window in mode 12.
        EXPECT_EQ(gnRefDisplayMode, 12);
        EXPECT_EQ(win.Caption(), "Display Face Sheet");
        EXPECT_EQ(win.frRefRecFrame1.Caption(), " Ambulatory Care Record Brief ");
        EXPECT_TRUE(win.lblTitle.Visible());
        // The chart's face sheet of the same reply, in a list of its own.
        FaceSheetSections sections;
        SplitFaceSheet(kReply, sections);
        const std::vector<std::string> shown = Rows(win.lvReferralRec);
        zor::ListView &tab = EmptyForm().ListView;
        CopyColumnHeaders(win.lvReferralRec, tab);
        ShowFaceSheetRows(sections, tab);
        EXPECT_EQ(shown, Rows(tab));
        // The list is cleared once compared. The rows then looked for include the Medicaid row,
        // whose Data is 45 dashes.
        tab.ListItems().Clear();
        // A few rows that show the reply's sections were read.
        for (const std::string &row : std::vector<std::string>{"Primary Name|REFERRAL,RUTH", "Age|66 YRS", " |SMITH,RUTH", "Medicaid|" + std::string(45, '-'),
              " |EASTGATE - (Chart #4471)", " |RIVERBEND", "Father's Name|REFERRAL,ROY"})
            EXPECT_NE(std::find(shown.begin(), shown.end(), row), shown.end()) << row;
    });
}

TEST_F(FaceSheetDisplayTest, TheTitleFollowsTheProgramsKey) {
    struct Case {
        std::vector<std::string> keys;
        bool programmer;
        bool title;
    };
    // Clinician keys show the title, ZORSPRC with ZORTSP hides it, and ZORSPRC alone as a
    // programmer shows it.
    for (const Case &c : {Case{specials_env::kClinician.keys, false, true}, Case{{"ZORSPRC", "ZORTSP"}, false, false},
                          Case{{"ZORSPRC"}, true, true}}) {
        // The trace shows only the expected bool, so the first and third cases are labelled alike.
        SCOPED_TRACE(c.title);
        OpenFaceSheet([&](frmDispRef &win) { EXPECT_EQ(win.lblTitle.Visible(), c.title); },
                      [&] { env->SetUserKeys(c.keys, c.programmer); });
        // Clinician keys are restored after each case so the next one starts from them.
        env->SetUserKeys(specials_env::kClinician.keys, specials_env::kClinician.programmer);
    }
}

TEST_F(FaceSheetDisplayTest, TheFaceSheetPrintsUnderTheFaceSheetHeading) {
    OpenFaceSheet([&](frmDispRef &win) {
        // Row count taken before printing, to place the last printed row.
        const int rows = win.lvReferralRec.ListItems().Count();
        Print(win);
        const printer::Document &doc = *printer::LastDocument();
        ASSERT_TRUE(doc.printed);
        ASSERT_EQ(doc.pages.size(), 1u);
        const printer::Page &page = doc.pages[0];
        const double sw = doc.scaleWidth;
        for (const auto &[text, line] : std::vector<std::pair<std::string, int>>{
                 {"*** CONFIDENTIAL PATIENT INFORMATION ***", 1},
                 {"NORTHSIDE CLINIC", 2},
                 {"AMBULATORY CARE RECORD BRIEF", 3}}) {
            const printer::TextRun *run = Printed(page, text);
            ASSERT_TRUE(run) << text;
            EXPECT_EQ(run->y, line * h);
            EXPECT_EQ(run->x, report::CentreRoundFirst(sw, run->width));
        }
        EXPECT_EQ(Printed(page, "DOE,JANE")->y, 5 * h);
        ASSERT_EQ(page.lines.size(), 2u);
        EXPECT_EQ(page.lines[0].y1, 7 * h);
        EXPECT_EQ(page.lines[1].y1, 9 * h);
        EXPECT_EQ(Printed(page, "Item")->y, report::ToWhole(8 * h - h / 2));
        EXPECT_EQ(Printed(page, "Data")->x, report::ToWhole(30 * w + 1));
        const printer::TextRun *first = Printed(page, "Date File Established");
        ASSERT_TRUE(first);
        EXPECT_EQ(first->y, 10 * h);
        // The last row, other registrations' last line, on line 9 + rows.
        ASSERT_EQ(win.lvReferralRec.ListItems()(rows).SubItem(1), "RIVERBEND");
        ASSERT_TRUE(Printed(page, "RIVERBEND"));
        EXPECT_EQ(Printed(page, "RIVERBEND")->y, (9 + rows) * h);
    });
}

TEST_F(FaceSheetDisplayTest, AFaceSheetPrintsToAPdfFile) {
    printer::SetRenderHook(nullptr);
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/face.pdf";
    OpenFaceSheet([&](frmDispRef &win) {
        // A long list: the rows twice over, then more, for a second page.
        auto &items = win.lvReferralRec.ListItems();
        // Ninety rows appended to the shown list after it is loaded, enough for a second page.
        for (int i = 1; i <= 90; ++i)
            items.Add(-1, "", "Extra " + std::to_string(i)).SetSubItem(1, "More");
        Robot::Get().AnswerPrintDialogToPdf(path);
        Robot::Get().Click(win.cmdPrint);
    });
    ASSERT_TRUE(printer::LastDocument()->printed) << printer::LastDocument()->error;
    // Page 2 repeats the face-sheet heading and patient name before Extra 90.
    EXPECT_TRUE(InOrder(PdfText(path),
                        {"03/09/26", "*** CONFIDENTIAL PATIENT INFORMATION ***",
                         "AMBULATORY CARE RECORD BRIEF", "DOE,JANE", "Item", "Data",
                         "Date File Established", "Primary Name", "REFERRAL,RUTH", "Continued",
                         "Page - 2", "AMBULATORY CARE RECORD BRIEF", "DOE,JANE", "Extra 90"}));
}

} // namespace referral_display_test_cases
