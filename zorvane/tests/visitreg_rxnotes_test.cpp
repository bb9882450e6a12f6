// The visit form's "Rx Notes" page against the stand-in with the visit
// fixture, opened from the chart and from the all-patient visit list: the
// Polvan medications, the earlier visits' notes one block each, and the
// chosen note lines put on the clipboard.
#include "visitreg_pages_env.h"

#include "platform/forms/environment.h"

namespace visitreg_rxnotes_test_cases {

using namespace zorvane;
using zor::robot::Robot;
using P = frmVisitReg;

class RxNotesTest : public visitreg_pages_env::VisitPagesTest {};

std::string Heading(const std::string &date, const std::string &time) {
    return std::string(28, ' ') + "Visit " + date + " " + time;
}
const std::string kSeparator(75, '_');

// Patient 1's notes, newest visit first: note lines, and "text|1" for the
// headings and separators.
std::vector<std::string> PatientOnesNotes() {
    return {Heading("12/30/24", "1015") + "|1", // 10:15:30: the seconds left off
            "Melatonin 3 mg",
            kSeparator + "|1",
            Heading("11/19/24", "0000") + "|1", // no time of day
            "Call the pharmacy about the refill",
            kSeparator + "|1",
            Heading("11/12/24", "0905") + "|1",
            "Hydroxyzine      25 mg      at night",
            "Stop if drowsy",
            kSeparator + "|1",
            Heading("11/05/24", "1430") + "|1",
            "Sertraline 50 mg daily",
            "Review dose in 4 weeks"};
}

std::vector<std::string> Texts(zor::ListView &list, int column) {
    std::vector<std::string> out;
    for (int i = 1; i <= list.ListItems().Count(); ++i) {
        zor::ListItem &row = list.ListItems()(i);
        out.push_back(column == 0 ? row.Text() : row.SubItem(column));
    }
    return out;
}

TEST_F(RxNotesTest, FromTheChartTheNotesOfEachVisitFormABlockAndLoadOnce) {
    OpenFromChart("101", [&](frmVisitReg &w) {
        auto &r = Robot::Get();
        EXPECT_FALSE(w.bMedicationsLoaded);
        EXPECT_EQ(w.lvBHMeds.ListItems().Count(), 0);
        r.ClickTab(w.SSTab1, P::kPageRxNotes);
        EXPECT_TRUE(w.bMedicationsLoaded);
        EXPECT_EQ(bh_env::Rows(w.lvBHMeds), PatientOnesNotes());
        // The Polvan visits' medications, newest first.
        EXPECT_EQ(Texts(w.lvPolvanMeds, 0), (std::vector<std::string>{"11/12/24@09:00", "11/05/24@14:00"}));
        EXPECT_EQ(Texts(w.lvPolvanMeds, 1),
                  (std::vector<std::string>{"HYDROXYZINE 25MG TAB", "SERTRALINE 50MG TAB"}));
        EXPECT_EQ(w.ActiveControl(), &w.txtRxNotes);

        // Shown again, the page keeps what it read, though the visit list changed.
        frmChart::Current()->lvVisit.ListItems()(1).SetSubItem(10, "Changed meanwhile");
        r.ClickTab(w.SSTab1, P::kPagePOV);
        r.ClickTab(w.SSTab1, P::kPageRxNotes);
        EXPECT_EQ(bh_env::Rows(w.lvBHMeds), PatientOnesNotes());

        // A click on a column header sorts the Polvan list, a second reverses it.
        r.ClickColumn(w.lvPolvanMeds, 1);
        EXPECT_EQ(Texts(w.lvPolvanMeds, 1).front(), "SERTRALINE 50MG TAB");
        r.ClickColumn(w.lvPolvanMeds, 1);
        EXPECT_EQ(Texts(w.lvPolvanMeds, 1).front(), "HYDROXYZINE 25MG TAB");
    });
}

TEST_F(RxNotesTest, FromTheAllPatientListOnlyThePatientsOwnNotesShow) {
    OpenFromVisitList("102", [&](frmVisit &list, frmVisitReg &w) {
        // The list holds the notes of the other VISIT,REGINA too.
        const int other = RowOf(list.lvVisit, 9, "790");
        ASSERT_GT(other, 0);
        EXPECT_EQ(list.lvVisit.ListItems()(other).SubItem(1), "VISIT,REGINA");
        EXPECT_EQ(list.lvVisit.ListItems()(other).SubItem(11), "Lithium 300 mg twice daily");

        Robot::Get().ClickTab(w.SSTab1, P::kPageRxNotes);
        EXPECT_EQ(bh_env::Rows(w.lvBHMeds), PatientOnesNotes());
        EXPECT_EQ(w.lvPolvanMeds.ListItems().Count(), 2);
    });
}

TEST_F(RxNotesTest, LeavingTheListCopiesTheChosenNoteLinesOnly) {
    // Rows of PatientOnesNotes(), from 1.
    const struct Case {
        const char *what;
        std::vector<int> rows;
        std::string clipboard;
    } cases[] = {
        {"two note lines", {8, 9}, "Hydroxyzine      25 mg      at night\r\nStop if drowsy\r\n"},
        {"a heading and a separator with a line", {6, 7, 12}, "Sertraline 50 mg daily\r\n"},
        {"headings only", {1, 4}, "as it was"},
        // A row clicked, then clicked again with Ctrl: nothing is chosen.
        {"nothing", {1, 1}, "as it was"},
    };
    OpenFromChart("101", [&](frmVisitReg &w) {
        auto &r = Robot::Get();
        r.ClickTab(w.SSTab1, P::kPageRxNotes);
        for (const Case &c : cases) {
            zor::Clipboard::SetText("as it was");
            for (size_t i = 0; i < c.rows.size(); ++i) r.ChooseRow(w.lvBHMeds, c.rows[i], i ? zor::vbCtrlMask : 0);
            r.Focus(w.txtRxNotes);
            EXPECT_EQ(zor::Clipboard::GetText(), c.clipboard) << c.what;
        }
    });
}

} // namespace visitreg_rxnotes_test_cases
