// The Specials tab's allergy view through its handler (its button stays
// disabled for every user), and the unused allergy list of "ZOR GETALLERG".
#include "chart_specials_env.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_specials_allergy_test_cases {

using namespace zorvane;
using namespace specials_env;

// Exercises the Specials tab's allergy view by calling its click handler directly, because the
// view's button is disabled for every user. Each case checks the rows the view lists, the keys
// left in goPatientAllergies, the Print button's state and the list's columns. AllergyKeys reads
// those keys in their stored order. ThirtyAllergies builds extra global nodes that give patient 4
// more entries than one batch. Every case calls Start before setting gsPatientIEN, because Start
// resets the patient to "1". Later tests cover a press on the list, a failed list walk, and the
// separate allergy list read from the remote procedure with its error and count replies.
std::vector<std::string> AllergyKeys() {
    std::vector<std::string> keys;
    int32_t count = 0;
    // The count comes back through an out parameter, and it starts at zero so that an unset count
    // yields an empty vector.
    goPatientAllergies->get_Count(count);
    // Keys are numbered from 1, so the loop runs from 1 to count inclusive.
    for (int32_t i = 1; i <= count; ++i) {
        std::string k;
        goPatientAllergies->get_KeyByNo(i, k);
        keys.push_back(k);
    }
    return keys;
}

// Thirty allergies of patient 4, AGENT 01 to AGENT 30.
std::string ThirtyAllergies() {
    std::string out;
    for (int i = 1; i <= 30; ++i) {
        // IENs run from 101 to 130; for example, i = 7 gives "107".
        const std::string ien = std::to_string(100 + i);
        // Pads the number to two digits: i = 7 gives "07" and i = 12 gives "12", so the names
        // match AGENT 01 to AGENT 30 in the expected list.
        const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
        out += "^GMR(120.8," + ien + ",0)=\"4^AGENT " + n + "^y\"\n";
        // The "B" node indexes each entry under patient 4, so the lookup by patient finds all
        // thirty.
        out += "^GMR(120.8,\"B\",4," + ien + ")=\"\"\n";
    }
    return out;
}

// Each case restarts the environment, so the map and the list start empty for every patient.
TEST_F(SpecialsTest, AllergyViewRowsAndMapPerPatient) {
    struct Case {
        const char *name;
        std::string patient;
        std::vector<std::string> keys;
        bool print;
        std::vector<std::string> rows; // empty: not compared row by row
    };
    // The agent's name is on its own row and is followed by " |Item|Data" rows. A field with
    // several values repeats with a blank item (" | |") for each further value.
    const std::vector<std::string> penicillin = {
        "PENICILLIN",
        " |Type|DRUG",
        " |Ingredients|PENICILLIN G",
        " | |AMOXICILLIN",
        " |Drug Classes|PENICILLINS",
        " | |ANTIMICROBIALS",
        " |Originator|CLINICIAN,CASEY",
        " |Originated|Jan 15, 2024@10:30",
        " |Obs/Hist|OBSERVED",
        " |Signed Off|YES",
        " |Signs/Symptoms|HIVES",
        " | |THROAT TIGHTNESS",
        " |Chart Marked|Jan 15, 2024@10:45",
        " |ID Marked|<Not Noted>",
        " |Mechanism|ALLERGY",
        " |Verified|Jan 16, 2024@09:00",
        " |Verifier|CLINICIAN,CASEY",
        " |Comment #1|Patient reports hives within an hour.",
        " | |Avoid the whole class.",
    };
    // Empty fields show "<None Noted>" or "<Not Noted>". This entry has a Verifier row even though
    // Verified is not noted.
    const std::vector<std::string> peanuts = {
        "PEANUTS",
        " |Type|FOOD",
        " |Ingredients|<None Noted>",
        " |Drug Classes|<None Noted>",
        " |Originator|<Not Noted>",
        " |Originated|<Not Noted>",
        " |Obs/Hist|HISTORICAL",
        " |Signed Off|NO",
        " |Signs/Symptoms|<None Noted>",
        " |Chart Marked|<Not Noted>",
        " |ID Marked|<Not Noted>",
        " |Mechanism|<Not Noted>",
        " |Verified|<Not Noted>",
        " |Verifier|CLINICIAN,CASEY",
    };
    // This entry's Verified row reads "NO" rather than "<Not Noted>", and it has no Verifier row
    // at all.
    const std::vector<std::string> latex = {
        "LATEX",
        " |Type|DRUG,FOOD,OTHER",
        " |Ingredients|<None Noted>",
        " |Drug Classes|<None Noted>",
        " |Originator|<Not Noted>",
        " |Originated|<Not Noted>",
        " |Obs/Hist|<Not Noted>",
        " |Signed Off|NO",
        " |Signs/Symptoms|<None Noted>",
        " |Chart Marked|<Not Noted>",
        " |ID Marked|<Not Noted>",
        " |Mechanism|UNKNOWN",
        " |Verified|NO",
    };
    // Joins the three agents in the order the view lists them for patient 1.
    std::vector<std::string> all = penicillin;
    all.insert(all.end(), peanuts.begin(), peanuts.end());
    all.insert(all.end(), latex.begin(), latex.end());
    // These names match the ones ThirtyAllergies writes.
    std::vector<std::string> thirty;
    for (int i = 1; i <= 30; ++i)
        thirty.push_back(std::string("AGENT ") + (i < 10 ? "0" : "") + std::to_string(i));

    const Case cases[] = {
        // In error and without agent are left out; the first entry is listed.
        {"several allergies", "1", {"PENICILLIN", "PEANUTS", "LATEX"}, true, all},
        {"no known allergies", "2", {"No Known Allergies"}, false, {"No Known Allergies"}},
        {"no entries", "3", {"No Allergies Noted"}, false, {"No Allergies Noted"}},
        {"more than a batch", "4", thirty, true, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // The thirty extra nodes are loaded in every case, but only patient 4 has them indexed.
        Start(kClinician, ThirtyAllergies());
        gsPatientIEN = k.patient;
        InChart([&](frmChart &c) {
            // The button stays disabled even for a clinician who holds "ZORSPDA", so the handler
            // is called directly.
            EXPECT_FALSE(c.cmdAllergyTrack.Enabled());
            c.Specials().AllergyTrack_Click();
            if (!k.rows.empty()) {
                EXPECT_EQ(Rows(c.lvSpecials), k.rows);
            }
            // For patients 2 and 3, the single text row is also the map's only key.
            EXPECT_EQ(AllergyKeys(), k.keys);
            EXPECT_EQ(c.cmdPrintSpec.Enabled(), k.print);
            // Print stays visible in every case, including when it is disabled.
            EXPECT_TRUE(c.cmdPrintSpec.Visible());
            EXPECT_FALSE(c.Specials().cmdAdd.Visible());
            EXPECT_FALSE(c.Specials().cmdModify.Visible());
            EXPECT_TRUE(c.frSpecials.Visible());
            std::vector<std::string> columns;
            for (int i = 1; i <= c.lvSpecials.ColumnHeaders().Count(); ++i)
                columns.push_back(c.lvSpecials.ColumnHeaders()(i).Text());
            EXPECT_EQ(columns, (std::vector<std::string>{"Agent", "Item", "Data"}));
        });
    }
}

// A press on an agent's rows enables the list buttons; the two texts of no
// allergies do not.
TEST_F(SpecialsTest, AllergyRowsAndTheMouse) {
    // Patient 1 has agents; patient 2 shows only "No Known Allergies".
    for (const char *patient : {"1", "2"}) {
        SCOPED_TRACE(patient);
        Start(kClinician);
        gsPatientIEN = patient;
        InChart([&](frmChart &c) {
            c.Specials().AllergyTrack_Click();
            // Modify is disabled first, so an enabled button afterwards can only come from the
            // press.
            c.Specials().cmdModify.SetEnabled(false);
            zor::ListView &list = c.lvSpecials;
            // The press lands at x = 200, halfway down row 1.
            Robot::Get().ClickAt(list, 200, float(list.RowTop(1) + list.RowHeight() / 2));
            EXPECT_EQ(c.nHitRow, 1);
            EXPECT_EQ(c.Specials().cmdModify.Enabled(), std::string(patient) == "1");
            // Add in this view opens the allergy-tracking window.
            int opened = 0;
            ChartOpeners().AllergyTrack = [&] { ++opened; };
            c.Specials().cmdAdd.Click(); // hidden: no user reaches it
            EXPECT_EQ(opened, 1);
        });
    }
}

TEST_F(SpecialsTest, AFailedAllergyReadIsShownAndListsNothing) {
    // Every list walk fails: the reply is a count of -1 followed by a message.
    env->Server().registerProcedure("WEX GENLIST", [](varnix::Session &, const varnix::Request &) {
        return "-1" + RS + "The walk broke." + RS;
    });
    InChart([&](frmChart &c) {
        // The expected box is queued before the handler runs. Its text names the allergy file
        // rather than the reply's message.
        Robot::Get().ExpectMsgBox("PATIENT ALLERGIES is not open!");
        c.Specials().AllergyTrack_Click();
        EXPECT_EQ(c.lvSpecials.ListItems().Count(), 0);
        EXPECT_FALSE(c.cmdPrintSpec.Enabled());
        // After a failed read, the map holds no keys.
        EXPECT_TRUE(AllergyKeys().empty());
    });
}

// GetAllergyList is called directly, since no test here reaches it through a button.
TEST_F(SpecialsTest, AllergyListFromTheRemoteProcedure) {
    InChart([&](frmChart &c) {
        c.Specials().GetAllergyList();
        // Each row reads agent|type|symptoms joined by ", "|date|verification status.
        EXPECT_EQ(Rows(c.lvSpecials),
                  (std::vector<std::string>{
                      "PENICILLIN|DRUG|HIVES, THROAT TIGHTNESS|Jan 15, 2024|VERIFIED",
                      "PEANUTS|FOOD|||VERIFIED", "LATEX|DRUG,FOOD,OTHER|||NOT VERIFIED"}));
        // Patient 3 has no allergy data, so the call shows a message and leaves the list empty.
        gsPatientIEN = "3";
        Robot::Get().ExpectMsgBox("No Allergy Data Returned!");
        c.Specials().GetAllergyList();
        EXPECT_EQ(c.lvSpecials.ListItems().Count(), 0);
    });
    // Replaces the procedure with its error form, a count of -1 and then a message, which the list
    // shows as the box's text.
    env->Server().registerProcedure("ZOR GETALLERG",
                                    [](varnix::Session &, const varnix::Request &) {
                                        return "-1" + RS + "Allergies are not available." + RS;
                                    });
    InChart([&](frmChart &c) {
        Robot::Get().ExpectMsgBox("Allergies are not available.");
        c.Specials().GetAllergyList();
    });
    // A count past the records the reply carries lists those it carries; one
    // past any range is refused (its conversion to a count was undefined).
    const struct {
        std::string reply, message;
        int rows;
    } counts[] = {{"5" + RS + "PEANUTS`FOOD" + RS, "", 1},
                  {"1E30" + RS + "PEANUTS`FOOD" + RS, "Invalid Data Returned!: 1E30", 0}};
    // Each entry registers its own reply, replacing the previous registration.
    for (const auto &k : counts) {
        SCOPED_TRACE(k.reply);
        env->Server().registerProcedure(
            "ZOR GETALLERG", [&k](varnix::Session &, const varnix::Request &) { return k.reply; });
        InChart([&](frmChart &c) {
            if (!k.message.empty()) Robot::Get().ExpectMsgBox(k.message);
            c.Specials().GetAllergyList();
            // The reply "5" with a single record lists 1 row; "1E30" is refused and lists 0.
            EXPECT_EQ(c.lvSpecials.ListItems().Count(), k.rows);
        });
    }
}

} // namespace chart_specials_allergy_test_cases
