// The pharmacy's allergy list end to end: opened from the chart's
// "Allergies" button; the reply's forms, the column order, and when the
// reply is asked for.
#include "pharmacy_env.h"

#include "zorvane/pharmacy/frmRXAllergy.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace pharmacy_allergy_test_cases {

using namespace zorvane;
using namespace pharmacy_env;

const std::string RS = "\x1e";

const std::vector<std::string> kColumns = {
    "Cause",     "Type",           "Status", "Sign/Symptoms", "Allergic Reaction",
    "Mechanism", "Type of Reaction", "Mechanism of Reaction"};

std::string Allergy(const std::string &n) {
    return "CAUSE" + n + "^TYPE" + n + "^STATUS" + n + "^REACTION" + n + "^MECH" + n + "^KIND" + n +
           "^HOW" + n + "^SIGNS" + n;
}
std::string Row(const std::string &n) {
    return "CAUSE" + n + "|TYPE" + n + "|STATUS" + n + "|SIGNS" + n + "|REACTION" + n + "|MECH" +
           n + "|KIND" + n + "|HOW" + n;
}

class AllergyTest : public PharmacyTest {
protected:
    int Requests() { return env->Server().requestCount("ZOR RXALLERGY DATA"); }

    // Opens the list from the chart's button; the chart is open already.
    void InAllergies(frmChart &c, const std::function<void(frmRXAllergy &)> &inside) {
        InWindow<frmRXAllergy>(
            "frmRXAllergy", [&] { Robot::Get().Click(c.cmdMedAllergy); }, inside);
    }
    // The stand-in answers with `reply` (its end byte added).
    void Answer(const std::string &reply) {
        env->Server().registerProcedure(
            "ZOR RXALLERGY DATA",
            [reply](varnix::Session &, const varnix::Request &) { return reply; });
    }
};

TEST_F(AllergyTest, ThePatientsAllergiesWithSignsFourth) {
    InChart([&](frmChart &c) {
        Robot::Get().ClickTab(c.tabChart, frmChart::TabMeds);
        InAllergies(c, [&](frmRXAllergy &w) {
            EXPECT_EQ(w.Caption(), "RX Allergy");
            EXPECT_EQ(Captions(w.lvRXAllergy), kColumns);
            EXPECT_EQ(w.lvRXAllergy.ColumnHeaders()(1).Width(), 20 * w.TextWidth("X"));
            EXPECT_EQ(w.lvRXAllergy.ColumnHeaders()(4).Width(), 18 * w.TextWidth("9"));
            EXPECT_EQ(Rows(w.lvRXAllergy),
                      (std::vector<std::string>{
                          "PENICILLIN|DRUG|VERIFIED|HIVES;ITCHING|HIVES|ALLERGY|OBSERVED|IGE "
                          "MEDIATED",
                          "PEANUTS|FOOD|UNVERIFIED|THROAT SWELLING|ANAPHYLAXIS|ALLERGY|"
                          "HISTORICAL|IGE MEDIATED"}));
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
            gbRXAllergyLoaded = kFalse;
            if (k.message) Robot::Get().ExpectMsgBox(k.message);
            InAllergies(c, [&](frmRXAllergy &w) {
                EXPECT_EQ(Rows(w.lvRXAllergy), k.rows);
                EXPECT_EQ(w.lvRXAllergy.ColumnHeaders().Count(), k.columns ? 8 : 0);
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
            Answer("-1" + RS + "The allergy package is down." + RS);
            Robot::Get().ExpectMsgBox("The allergy package is down.");
            Robot::Get().Click(w.cmdRXAllergyRefresh);
            EXPECT_EQ(w.lvRXAllergy.ListItems().Count(), 2);
            EXPECT_EQ(Captions(w.lvRXAllergy), kColumns);
        });
    });
}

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
            EXPECT_EQ(Requests(), 4);
            EXPECT_EQ(Rows(w.lvRXAllergy), (std::vector<std::string>{"NO KNOWN ALLERGIES"}));
        });
    });
}

} // namespace pharmacy_allergy_test_cases
