// The pharmacy's allergy list end to end: opened from the chart's
// "Allergies" button; the reply's forms, the column order, and when the
// reply is asked for.
#include "pharmacy_env.h"

#include "zorvane/common/reads.h"
#include "zorvane/pharmacy/frmAddRx.h"
#include "zorvane/pharmacy/frmRXAllergy.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace pharmacy_allergy_test_cases {

using namespace zorvane;
using namespace pharmacy_env;

// Records in a reply are separated by the ASCII record-separator character; a reply is a count
// piece followed by records, each ended by this separator.
const std::string RS = "\x1e";

// Column captions in the order the list shows them; Sign/Symptoms is fourth here although it is
// the last piece of a reply record.
const std::vector<std::string> kColumns = {
    "Cause",     "Type",           "Status", "Sign/Symptoms", "Allergic Reaction",
    "Mechanism", "Type of Reaction", "Mechanism of Reaction"};

// Builds one reply record of eight "^" pieces, each tagged with n so that rows from different
// records can be told apart.
std::string Allergy(const std::string &n) {
    return "CAUSE" + n + "^TYPE" + n + "^STATUS" + n + "^REACTION" + n + "^MECH" + n + "^KIND" + n +
           "^HOW" + n + "^SIGNS" + n;
}
// The list row expected for Allergy(n), with pieces 1, 2, 3, 8, 4, 5, 6 and 7 in that order; for
// example, "SIGNS1" from Allergy("1") lands in the fourth field of Row("1").
std::string Row(const std::string &n) {
    return "CAUSE" + n + "|TYPE" + n + "|STATUS" + n + "|SIGNS" + n + "|REACTION" + n + "|MECH" +
           n + "|KIND" + n + "|HOW" + n;
}

class AllergyTest : public PharmacyTest {
protected:
    // Counts every call of the procedure by name, across all charts and windows of the test, so
    // the checks compare running totals rather than per-window counts.
    int Requests() { return env->Server().requestCount("ZOR RXALLERGY DATA"); }

    // Opens the list from the chart's button; the chart is open already.
    void InAllergies(frmChart &c, const std::function<void(frmRXAllergy &)> &inside) {
        // Clicking the chart's button must open a window named frmRXAllergy; `inside` then runs
        // against that window.
        InWindow<frmRXAllergy>(
            "frmRXAllergy", [&] { Robot::Get().Click(c.cmdMedAllergy); }, inside);
    }
    // The stand-in answers with `reply` (its end byte added).
    void Answer(const std::string &reply) {
        // The lambda captures `reply` by value, so the answer outlives the caller's string and
        // serves every later request until it is replaced.
        env->Server().registerProcedure(
            "ZOR RXALLERGY DATA",
            [reply](varnix::Session &, const varnix::Request &) { return reply; });
    }
};

// The two rows come from the environment's default data for the patient, which has two allergies.
TEST_F(AllergyTest, ThePatientsAllergiesWithSignsFourth) {
    InChart([&](frmChart &c) {
        Robot::Get().ClickTab(c.tabChart, frmChart::TabMeds);
        InAllergies(c, [&](frmRXAllergy &w) {
            EXPECT_EQ(w.Caption(), "RX Allergy");
            EXPECT_EQ(Captions(w.lvRXAllergy), kColumns);
            // Widths are in text units: column 1 fits 20 "X" characters and column 4 fits 18 "9"
            // characters, so the check holds at any font size.
            EXPECT_EQ(w.lvRXAllergy.ColumnHeaders()(1).Width(), 20 * w.TextWidth("X"));
            EXPECT_EQ(w.lvRXAllergy.ColumnHeaders()(4).Width(), 18 * w.TextWidth("9"));
            EXPECT_EQ(Rows(w.lvRXAllergy),
                      (std::vector<std::string>{
                          "PENICILLIN|DRUG|VERIFIED|HIVES;ITCHING|HIVES|ALLERGY|OBSERVED|IGE "
                          "MEDIATED",
                          "PEANUTS|FOOD|UNVERIFIED|THROAT SWELLING|ANAPHYLAXIS|ALLERGY|"
                          "HISTORICAL|IGE MEDIATED"}));
            // The print button stays hidden, and the status panel names the user and the division.
            EXPECT_FALSE(w.cmdRXAllergyPrint.Visible());
            EXPECT_EQ(w.panStatus.Caption(), "CLINICIAN,CASEY in NORTHSIDE CLINIC");
        });
    });
}

TEST_F(AllergyTest, TheRepliesForms) {
    struct Case {
        const char *what;
        std::string reply;
        std::vector<std::string> rows;
        const char *message; // an error box expected, or none
        bool columns;
    };
    // The expected rows show how the count works: a count of n reads RS pieces 2 through n. So "3"
    // with three records gives two rows, "4" skips the empty piece, and "9" stops at the records
    // present. A count of 1 shows the first "^" piece of its message, -1 raises its text as an
    // error box, and an empty reply raises the fixed error.
    const Case cases[] = {
        {"three records, the fourth unread", "3" + RS + Allergy("1") + RS + Allergy("2") + RS +
                                                 Allergy("3") + RS,
         {Row("1"), Row("2")}, nullptr, true},
        {"a message", "1" + RS + "NO KNOWN ALLERGIES^MORE" + RS, {"NO KNOWN ALLERGIES"}, nullptr,
         true},
        {"an error", "-1" + RS + "Patient 1 is not a pharmacy patient^really" + RS, {},
         "Patient 1 is not a pharmacy patient^really", false},
        {"none", "0" + RS, {}, nullptr, true},
        {"no number", "NONE" + RS + Allergy("1") + RS, {}, nullptr, true},
        {"an empty record between", "4" + RS + Allergy("1") + RS + RS + Allergy("3") + RS,
         {Row("1"), Row("3")}, nullptr, true},
        {"a number beyond the records", "9" + RS + Allergy("1") + RS, {Row("1")}, nullptr, true},
        {"short records", "2" + RS + "CAUSE^TYPE" + RS, {"CAUSE|TYPE||||||"}, nullptr, true},
        {"nothing", "", {}, "Unable To Get Pharmacy Allergy Data!", true},
    };
    InChart([&](frmChart &c) {
        Robot::Get().ClickTab(c.tabChart, frmChart::TabMeds);
        for (const Case &k : cases) {
            SCOPED_TRACE(k.what);
            Answer(k.reply);
            // Clearing the loaded flag makes each opening ask the server again; without it, every
            // case after the first would show the list already read.
            gbRXAllergyLoaded = kFalse;
            // The error box appears while the window loads, so it must be expected before the
            // window is opened.
            if (k.message) Robot::Get().ExpectMsgBox(k.message);
            InAllergies(c, [&](frmRXAllergy &w) {
                EXPECT_EQ(Rows(w.lvRXAllergy), k.rows);
                // Only the error reply leaves the list with no columns at all; empty and
                // unreadable replies still get all eight.
                EXPECT_EQ(w.lvRXAllergy.ColumnHeaders().Count(), k.columns ? 8 : 0);
                // Every kind of reply, the failing ones included, must give the mouse pointer back
                // to its default.
                EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
            });
        }
    });
}

TEST_F(AllergyTest, AnErrorOnRefreshKeepsTheRows) {
    InChart([&](frmChart &c) {
        Robot::Get().ClickTab(c.tabChart, frmChart::TabMeds);
        InAllergies(c, [&](frmRXAllergy &w) {
            ASSERT_EQ(w.lvRXAllergy.ListItems().Count(), 2);
            // The failing answer is set only after the first load, so only the Refresh sees it.
            Answer("-1" + RS + "The allergy package is down." + RS);
            Robot::Get().ExpectMsgBox("The allergy package is down.");
            Robot::Get().Click(w.cmdRXAllergyRefresh);
            EXPECT_EQ(w.lvRXAllergy.ListItems().Count(), 2);
            EXPECT_EQ(Captions(w.lvRXAllergy), kColumns);
        });
    });
}

// Running totals: none on the tab, one on the first opening, still one on reopening for the same
// patient, then one more for each Refresh, for Enter, and for a new patient's chart.
TEST_F(AllergyTest, AskedOncePerPatientAndOnEveryRefresh) {
    InChart([&](frmChart &c) {
        Robot::Get().ClickTab(c.tabChart, frmChart::TabMeds);
        EXPECT_EQ(Requests(), 0) << "the chart asks only when the list is wanted";
        InAllergies(c, [&](frmRXAllergy &) { EXPECT_EQ(Requests(), 1); });
        InAllergies(c, [&](frmRXAllergy &w) {
            EXPECT_EQ(Requests(), 1);
            EXPECT_EQ(w.lvRXAllergy.ListItems().Count(), 2);
            Robot::Get().Click(w.cmdRXAllergyRefresh);
            EXPECT_EQ(Requests(), 2);
            // Enter refreshes; Escape closes.
            Robot::Get().PressKey(w, zor::vbKeyReturn);
            EXPECT_EQ(Requests(), 3);
            Robot::Get().PressKey(w, zor::vbKeyEscape);
            EXPECT_FALSE(w.IsLoaded());
        });
    });
    // Another patient's chart asks for his list.
    gsPatientIEN = "2";
    gsPatientName = "NOSCRIPT,NED";
    InChart([&](frmChart &c) {
        Robot::Get().ClickTab(c.tabChart, frmChart::TabMeds);
        InAllergies(c, [&](frmRXAllergy &w) {
            // The count goes on from three; the second patient's reply is the "NO KNOWN ALLERGIES"
            // message.
            EXPECT_EQ(Requests(), 4);
            EXPECT_EQ(Rows(w.lvRXAllergy), (std::vector<std::string>{"NO KNOWN ALLERGIES"}));
        });
    });
}

// Allergies the server could not be asked for are never listed as none: a
// Refresh keeps the rows shown, the prescription window lists no allergy
// list at all, and each says what it could not read, once; a Refresh once
// the server is back reads them.
TEST_F(AllergyTest, AllergiesThatCouldNotBeReadAreNeverListedAsNone) {
    varnix::Server &server = env->Server();
    auto &r = Robot::Get();
    // Each box, including the library's own connection failures, is answered with its default
    // answer, so none of them stops the test.
    r.OnAnyMsgBox([](const zor::MsgBoxRequest &m) { return m.DefaultAnswer; });
    const std::string notRead = UnreadMessage({"the allergies of the patient"});
    // Returns the texts of the message boxes shown since index `from`, so that each step checks
    // only its own messages.
    auto said = [&r](size_t from) {
        std::vector<std::string> out;
        for (size_t i = from; i < r.MessageBoxes().size(); ++i)
            out.push_back(r.MessageBoxes()[i].Text);
        return out;
    };
    // With this opener in place, the chart's new-prescription command opens the prescription
    // window itself.
    ChartOpeners().AddRx = ShowAddRx;
    InChart([&](frmChart &c) {
        r.ClickTab(c.tabChart, frmChart::TabMeds);
        InAllergies(c, [&](frmRXAllergy &w) {
            const std::vector<std::string> shown = Rows(w.lvRXAllergy);
            ASSERT_EQ(shown.size(), 2u);
            // From here on, the server cannot be reached.
            server.goAway();
            size_t seen = r.MessageBoxes().size();
            r.Click(w.cmdRXAllergyRefresh);
            EXPECT_EQ(Rows(w.lvRXAllergy), shown);
            EXPECT_EQ(Captions(w.lvRXAllergy), kColumns);
            // After the library's own word that it could not connect.
            const std::vector<std::string> texts = said(seen);
            ASSERT_FALSE(texts.empty());
            EXPECT_EQ(texts.back(), notRead);
            // The could-not-read message must come last and only once, even though the library has
            // already reported the failed connection.
            EXPECT_EQ(std::count(texts.begin(), texts.end(), notRead), 1);
            ASSERT_TRUE(server.comeBack());
            seen = r.MessageBoxes().size();
            r.Click(w.cmdRXAllergyRefresh);
            // With the server back, the same rows are read again and no box is shown.
            EXPECT_EQ(Rows(w.lvRXAllergy), shown);
            EXPECT_EQ(said(seen), std::vector<std::string>{});
        });
        // The prescription window of the next patient load: its allergies
        // could not be read as it opened.
        gbRXAllergyLoaded = kFalse;
        // With these two calls, the allergy request made as the prescription window opens is the
        // one that fails.
        server.setAwayAtDrop(true);
        server.dropRequestNamed("ZOR RXALLERGY DATA");
        const size_t seen = r.MessageBoxes().size();
        InWindow<frmAddRx>(
            "frmAddRx", [&] { c.Meds().cmdNewRX_Click(); },
            [&](frmAddRx &w) {
                EXPECT_EQ(w.lvRXAddAllergy.ListItems().Count(), 0);
                // Showing no column headers at all distinguishes unread allergies from an empty
                // list.
                EXPECT_EQ(w.lvRXAddAllergy.ColumnHeaders().Count(), 0)
                    << "no list stands for the allergies";
                const std::vector<std::string> texts = said(seen);
                EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                        [&](const std::string &t) {
                                            // In the combined message, the unread item appears on
                                            // its own indented line; it must be named exactly
                                            // once.
                                            return t.find("\r\n  the allergies of the patient") !=
                                                   std::string::npos;
                                        }),
                          1);
            });
        // Brings the server back so that the rest of the chart's closing can reach it.
        server.setAwayAtDrop(false);
        ASSERT_TRUE(server.comeBack());
    });
    // Removes the catch-all handler, so tests that run afterwards handle message boxes themselves.
    r.OnAnyMsgBox(nullptr);
}

} // namespace pharmacy_allergy_test_cases
