// The visit medication window end to end, opened as the chart's hidden
// "Polvan Meds" button opens it: its rows, Refresh, the key of Print, and
// the text measure the chart borrows from it.
#include "pharmacy_env.h"

#include "zorvane/chart/frmChart_meds.h"
#include "zorvane/pharmacy/frmPolvanMeds.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace pharmacy_visitmeds_test_cases {

using namespace zorvane;
using namespace pharmacy_env;

// Column captions in display order; both the medications window and the empty-patient window must
// show exactly these, whether or not there are rows.
const std::vector<std::string> kColumns = {"Visit Date", "Medication", "SIG",  "Qty",
                                           "Days",       "Provider",   "RX #", "Comment"};
const std::string kProv = "PRESCRIBER-LONGNAME,PAULA";
// Patient 1's medications of 2005: the two of the morning visit of 03/15/05
// dated once, the afternoon visit of that day dated again.
const std::vector<std::string> kRows = {
    "12/31/05@16:00|" + std::string("AMOXICILLIN 500MG CAPSULES FOR ORAL USE, BOTTLE") +
        "|1 CAP PO TID FOR TEN DAYS UNTIL GONE|30|10|" + kProv + "|200011|FOR SINUSITIS",
    "03/15/05@09:30|LISINOPRIL 10MG TAB|1 TAB PO QD|90|90|" + kProv + "||",
    " |IBUPROFEN 400MG TAB|1 TAB PO Q6H PRN|1234567|5|" + kProv + "|200002|TAKE WITH FOOD",
    "03/15/05@14:30|IBUPROFEN 400MG TAB|1 TAB PO Q6H PRN|20|5|" + kProv + "||",
};

class VisitMedsTest : public PharmacyTest {
protected:
    int Walks() { return env->Server().requestCount("WEX GENLIST"); }
    // Opens the window as the chart's hidden button does.
    void InVisitMeds(frmChart &c, const std::function<void(frmPolvanMeds &)> &inside) {
        // The window is opened by calling the click handler directly, so the test relies on the
        // button staying invisible rather than on a user click.
        ASSERT_FALSE(c.cmdPolvanMeds.Visible()) << "the button stays hidden";
        InWindow<frmPolvanMeds>(
            "frmPolvanMeds", [&] { c.Meds().cmdPolvanMeds_Click(); }, inside);
    }
};

TEST_F(VisitMedsTest, TheViewsMedicationsAVisitDatedOnce) {
    InChart([&](frmChart &c) {
        InVisitMeds(c, [&](frmPolvanMeds &w) {
            EXPECT_EQ(w.Caption(), "PolvanMeds");
            EXPECT_EQ(Captions(w.lvPolvanMedications), kColumns);
            EXPECT_EQ(Rows(w.lvPolvanMedications), kRows);
            EXPECT_EQ(w.panStatus.Caption(), "CLINICIAN,CASEY in NORTHSIDE CLINIC");
            // The start, end and active-only controls are never shown in this view.
            for (zor::Control *hidden :
                 std::initializer_list<zor::Control *>{&w.txtPolvanMedsStart, &w.txtPolvanMedsEnd,
                                                       &w.ckPolvanMedsActiveOnly})
                EXPECT_FALSE(hidden->Visible()) << hidden->Name();
        });
    });
}

TEST_F(VisitMedsTest, RefreshReadsAgainInTheServersOrder) {
    InChart([&](frmChart &c) {
        InVisitMeds(c, [&](frmPolvanMeds &w) {
            // Sorting by the second column changes the row order; the ASSERT_NE proves the sort
            // took effect, so the later equality can only come from a fresh read.
            Robot::Get().ClickColumn(w.lvPolvanMedications, 2);
            ASSERT_NE(Rows(w.lvPolvanMedications), kRows);
            const int walks = Walks();
            Robot::Get().Click(w.cmdPolvanMedsRefresh);
            // Refresh reads exactly once and restores the server's order.
            EXPECT_EQ(Walks(), walks + 1);
            EXPECT_EQ(Rows(w.lvPolvanMedications), kRows);
            // Return on the window makes a second read, just as Refresh does.
            Robot::Get().PressKey(w, zor::vbKeyReturn);
            EXPECT_EQ(Walks(), walks + 2);
            Robot::Get().Click(w.cmdPolvanMedsExit);
            // Exit unloads the window.
            EXPECT_FALSE(w.IsLoaded());
        });
    });
}

TEST_F(VisitMedsTest, APatientWithoutMedicationsAndTheKeyOfPrint) {
    // Patient 2 has no medications; the patient must be set before the chart opens.
    gsPatientIEN = "2";
    InChart([&](frmChart &c) {
        InVisitMeds(c, [&](frmPolvanMeds &w) {
            // An empty reply yields one placeholder row, while the column headers stay as they
            // are.
            EXPECT_EQ(Rows(w.lvPolvanMedications),
                      (std::vector<std::string>{"No Polvan Medication Data Found"}));
            EXPECT_EQ(Captions(w.lvPolvanMedications), kColumns);
            EXPECT_FALSE(w.cmdPolvanMedsPrint.Enabled());
            EXPECT_TRUE(w.cmdPolvanMedsRefresh.Enabled());
            EXPECT_TRUE(w.cmdPolvanMedsExit.Enabled());
        });
    });
    // Holding ZORRXMP enables Print.
    SetKeys({"ZORRXMP"});
    InChart([&](frmChart &c) {
        InVisitMeds(c, [&](frmPolvanMeds &w) { EXPECT_TRUE(w.cmdPolvanMedsPrint.Enabled()); });
    });
    // With no keys but the second argument true, Print is enabled as well.
    SetKeys({}, true);
    InChart([&](frmChart &c) {
        InVisitMeds(c, [&](frmPolvanMeds &w) { EXPECT_TRUE(w.cmdPolvanMedsPrint.Enabled()); });
    });
}

TEST_F(VisitMedsTest, TheChartMeasuresWithTheWindowsFontWithoutOpeningIt) {
    InChart([&](frmChart &c) {
        const int walks = Walks();
        // The chart sizes its columns in multiples of the window's text widths: 15 digits for the
        // first column and 20 capital X's for the second.
        EXPECT_EQ(c.lvMedications.ColumnHeaders()(1).Width(), 15 * frmPolvanMeds::MeasureText("9"));
        EXPECT_EQ(c.lvMedications.ColumnHeaders()(2).Width(), 20 * frmPolvanMeds::MeasureText("X"));
        c.GetPolvanMedData();
        // Only the chart's own read happens; measuring text never loads the window, which the
        // Forms loop below confirms.
        EXPECT_EQ(Walks(), walks + 1) << "the chart's own read alone";
        for (zor::Form *f : zor::Forms())
            EXPECT_NE(f->Name(), "frmPolvanMeds");
    });
    frmPolvanMeds window;
    // A real window's TextWidth matches the static measure, so both use the same font.
    EXPECT_EQ(frmPolvanMeds::MeasureText("9"), window.TextWidth("9"));
    EXPECT_EQ(frmPolvanMeds::MeasureText("X"), window.TextWidth("X"));
}

} // namespace pharmacy_visitmeds_test_cases
