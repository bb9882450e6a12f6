// The behavioral-health patient information window opened from the chart's
// BH tab against the stand-in: the flag checks, the personal history's
// adds and deletes, the first record of a patient, the chart's labels and
// list after a save, and a failure in the middle of the adds.
#include "chart_bh_env.h"

#include "platform/forms/environment.h"
#include "platform/forms/msgbox.h"
#include "zorvane/behavioral/frmBHPatInfo.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/pieces.h"
#include "zorvane/referral/referralform.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace behavioral_patinfo_test_cases {

using namespace zorvane;
using bh_env::BHTest;
using bh_env::FilerTap;
using bh_env::Rows;
using zor::robot::Robot;

// Drives the behavioral-health patient information window through the chart's BH tab and then
// checks both the chart and the server's globals. InPatInfo registers a modal handler, clicks the
// chart's Edit button, and runs the test's checks while the window is shown. AddFactors and
// DeleteFactor work the personal-history list the way a user would, through the chooser and the
// Delete button. Global and StoredFactors read back what was filed, using KELVOPHX's "AC" index
// for one patient. Two tests register a FilerTap as "WEX FILER" to count the filing requests and
// to make one of them fail.
class PatInfoTest : public BHTest {
protected:
    // Opens the window from the chart's Edit button and runs `inside`; a
    // window still open afterwards is closed unsaved.
    void InPatInfo(frmChart &c, const std::function<void(frmBHPatInfo &)> &inside) {
        // Only the handler sets this, so if the Edit click never shows the window, the check after
        // the click fails.
        bool ran = false;
        Robot::Get().OnModal("frmBHPatInfo", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmBHPatInfo &>(f);
            ran = true;
            inside(w);
            // If `inside` left the window open, the close asks whether to save, and answering No
            // files nothing more.
            if (w.IsLoaded()) {
                Robot::Get().ExpectMsgBox("Save Data before closing?", zor::vbNo);
                w.CloseBox();
            }
        });
        // The handler must be registered before this click, because the window is modal and the
        // handler runs while Click is still in progress.
        Robot::Get().ClickTab(c.tabBHV, 0);
        Robot::Get().Click(c.BH().cmdBHPatInfoEdit);
        EXPECT_TRUE(ran);
    }
    // Chooses these factors in the chooser of the Add button.
    static void AddFactors(frmBHPatInfo &w, const std::vector<std::string> &names) {
        auto &r = Robot::Get();
        r.OnModal("frmChoose", [&](zor::Form &f) {
            zor::ListView &items = dynamic_cast<frmChoose &>(f).lvItems;
            // The first match is chosen plainly and each later one with Ctrl held, so the earlier
            // choices stay chosen; a name missing from the list is skipped without any failure.
            bool first = true;
            for (const std::string &name : names) {
                for (int i = 1; i <= items.ListItems().Count(); ++i)
                    if (items.ListItems()(i).Text() == name) {
                        r.ChooseRow(items, i, first ? 0 : zor::vbCtrlMask);
                        first = false;
                    }
            }
            // OK hands the chosen rows back to the Add button's click that opened the chooser.
            r.Click(f, "cmdOK");
        });
        r.Click(w.cmdAddPatHist);
    }
    static void DeleteFactor(frmBHPatInfo &w, const std::string &name) {
        Robot::Get().ChooseRow(w.lvPersonalHistory, name);
        Robot::Get().Click(w.cmdDeletePatHist);
    }
    std::string Global(const std::string &name, const std::vector<std::string> &subs) {
        return env->Server().globals().get(name, subs);
    }
    // The factors of the patient's history entries on the server.
    std::vector<std::string> StoredFactors(const std::string &patient) {
        std::vector<std::string> out;
        const auto &g = env->Server().globals();
        // Each entry of the patient's "AC" index is an entry number whose node 0 holds the factor
        // in piece 1; the walk keeps the index's order.
        for (std::string e = g.order("KELVOPHX", {"AC", patient, ""}); !e.empty();
             e = g.order("KELVOPHX", {"AC", patient, e}))
            out.push_back(GetPiece(g.get("KELVOPHX", {e, "0"}), "^", 1));
        return out;
    }
};

TEST_F(PatInfoTest, TheWindowStartsFromTheRecordAndTheChartsList) {
    InChart([&](frmChart &c) {
        InPatInfo(c, [&](frmBHPatInfo &w) {
            EXPECT_EQ(w.Caption(), "Behavioral Health Patient Information");
            EXPECT_EQ(w.lblName.Caption(), "BEHAV,BETTY");
            EXPECT_EQ(w.lblProviderMH.Caption(), "THERAPIST,TOM");
            EXPECT_EQ(w.msProviderMHIEN, "5");
            EXPECT_EQ(w.lblProviderSS.Caption(), "WORKER,SOCIAL");
            EXPECT_EQ(w.lblProviderCD.Caption(), "THERAPIST,TOM");
            EXPECT_EQ(w.lblProviderOthr1.Caption(), "WORKER,SOCIAL");
            EXPECT_EQ(w.txtProviderOthr2.Text(), "THERAPIST,TOM");
            EXPECT_EQ(w.txtPatientFlag.Text(), "12");
            EXPECT_EQ(w.txtPatientFlagNarr.Text(), "Watch closely after discharge");
            EXPECT_EQ(w.lblPrimaryProvider.Caption(), "");
            EXPECT_FALSE(w.lblPrimaryProvider.Enabled());
            EXPECT_EQ(Rows(w.lvPersonalHistory),
                      (std::vector<std::string>{"FAMILY HISTORY OF SUICIDE||1", "HISTORY OF ABUSE||2"}));
            EXPECT_EQ(w.lvPersonalHistory.ColumnHeaders().Count(), 5);
        });
    });
}

TEST_F(PatInfoTest, ThePatientFlagIsAWholeNumberFrom0To999) {
    struct Row {
        const char *flag, *narrative;
        // An empty message means the save should file and close the window; otherwise the save
        // should refuse with that message.
        const char *message; // "" when filed
    } const rows[] = {
        {"0", "", ""},
        {"999", "Call the family first", ""},
        {"", "", ""},
        {"1000", "", "Patient Flag must be less than 1000!"},
        {"-1", "", "Patient Flag cannot be less than 0!"},
        {"2.5", "", "Enter a whole number for Patient Flag, no decimal!"},
        {"AB", "", "Enter a number for Patient Flag!"},
        {"", "Narrative alone", "A value entered for narrative requires an entry for Patient Flag!"},
    };
    InChart([&](frmChart &c) {
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string(row.flag) + "/" + row.narrative);
            InPatInfo(c, [&](frmBHPatInfo &w) {
                auto &r = Robot::Get();
                r.Retype(w.txtPatientFlag, row.flag);
                r.Retype(w.txtPatientFlagNarr, row.narrative);
                // The message box appears during the click, so it has to be expected before the
                // click.
                if (*row.message) r.ExpectMsgBox(row.message);
                r.Click(w.cmdSave);
                // The window stays loaded exactly when a message was shown, and then the focus is
                // back on the flag's box.
                EXPECT_EQ(w.IsLoaded(), *row.message != 0);
                if (*row.message) {
                    ASSERT_NE(zor::Screen::ActiveControl(), nullptr);
                    EXPECT_EQ(zor::Screen::ActiveControl()->Name(), "txtPatientFlag");
                }
            });
            if (*row.message) continue;
            EXPECT_EQ(c.lblPatientFlag.Caption(), row.flag);
            EXPECT_EQ(c.lblPatientFlagNarr.Caption(), row.narrative);
            // Pieces 9 and 11 of the patient's node 0 hold the flag and its narrative, so an empty
            // flag is filed as empty.
            const std::string stored = Global("KELVOPD", {"1", "0"});
            EXPECT_EQ(GetPiece(stored, "^", 9), row.flag);
            EXPECT_EQ(GetPiece(stored, "^", 11), row.narrative);
        }
    });
}

TEST_F(PatInfoTest, FactorsAddedAndDeletedBeforeTheSaveAreNotFiledAndFiledOnesAreDeleted) {
    // The tap is registered before the chart opens, so every filing request made by the save is
    // counted.
    FilerTap tap;
    env->Server().registerProcedure("WEX FILER", tap.Procedure());
    InChart([&](frmChart &c) {
        InPatInfo(c, [&](frmBHPatInfo &w) {
            // A factor already listed is not added again.
            AddFactors(w, {"VETERAN", "HISTORY OF ABUSE"});
            EXPECT_EQ(Rows(w.lvPersonalHistory),
                      (std::vector<std::string>{"FAMILY HISTORY OF SUICIDE||1", "HISTORY OF ABUSE||2",
                                                "VETERAN|1|+|A|3"}));
            // The new factor's change is its number with "+"; the delete turns the same entry to
            // "D" rather than adding a second one. A filed entry is kept instead by its entry
            // number in piece 2, as "^1^D".
            EXPECT_EQ(w.maHistoryChanges[1], "3^+^A");
            DeleteFactor(w, "VETERAN");
            EXPECT_EQ(w.maHistoryChanges[1], "3^+^D");
            DeleteFactor(w, "FAMILY HISTORY OF SUICIDE");
            EXPECT_EQ(w.maHistoryChanges[2], "^1^D");
            Robot::Get().Click(w.cmdSave);
            EXPECT_FALSE(w.IsLoaded());
        });
        // After the save the chart's row shows " " where the window showed "+" and the change
        // letter.
        EXPECT_EQ(Rows(c.lvPersonalHistory), (std::vector<std::string>{"HISTORY OF ABUSE| |2"}));
    });
    // The patient's record and one deletion; nothing for the factor taken back.
    EXPECT_EQ(tap.requests.size(), 2u);
    // Entry 1's deletion was filed, and the factor added and then taken back left no entry.
    EXPECT_EQ(StoredFactors("1"), (std::vector<std::string>{"2"}));
    EXPECT_EQ(Global("KELVOPHX", {"1", "0"}), "");
}

TEST_F(PatInfoTest, TheFirstSaveCreatesThePatientsRecordAndWritesTheChart) {
    gsPatientIEN = "2";
    // Thirty characters, longer than the chart's label can show.
    const std::string other2 = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
    InChart([&](frmChart &c) {
        EXPECT_EQ(c.lvPersonalHistory.ListItems().Count(), 0);
        InPatInfo(c, [&](frmBHPatInfo &w) {
            auto &r = Robot::Get();
            for (zor::Label *l : {&w.lblProviderMH, &w.lblProviderSS, &w.lblProviderCD, &w.lblProviderOthr1})
                EXPECT_EQ(l->Caption(), "");
            EXPECT_EQ(w.txtPatientFlag.Text(), "");
            r.Type(w.txtPatientFlag, "5");
            r.Type(w.txtProviderOthr2, other2);
            AddFactors(w, {"ADOPTED", "VETERAN"});
            r.Click(w.cmdSave);
            EXPECT_FALSE(w.IsLoaded());
        });
        EXPECT_EQ(c.lblPatientFlag.Caption(), "5");
        // The chart's label is shortened; the record keeps the whole text.
        EXPECT_NE(c.lblProviderOthr2.Caption(), other2);
        EXPECT_EQ(c.lblProviderOthr2.Caption().substr(c.lblProviderOthr2.Caption().size() - 3), "...");
        const auto rows = Rows(c.lvPersonalHistory);
        ASSERT_EQ(rows.size(), 2u);
        for (const std::string &row : rows) {
            const std::string ien = GetPiece(row, "|", 3);
            // Each row's piece 3 is the new entry's number, and that entry's piece 2 names patient
            // 2.
            EXPECT_EQ(GetPiece(row, "|", 2), " ");
            EXPECT_EQ(GetPiece(Global("KELVOPHX", {ien, "0"}), "^", 2), "2") << row;
        }
    });
    const std::string stored = Global("KELVOPD", {"2", "0"});
    EXPECT_EQ(GetPiece(stored, "^", 1), "2");
    EXPECT_EQ(GetPiece(stored, "^", 9), "5");
    EXPECT_EQ(GetPiece(stored, "^", 13), other2);
    // The order is that of the "AC" index.
    EXPECT_EQ(StoredFactors("2"), (std::vector<std::string>{"4", "3"}));
}

TEST_F(PatInfoTest, AClearedProviderIsRemovedFromTheRecord) {
    InChart([&](frmChart &c) {
        InPatInfo(c, [&](frmBHPatInfo &w) {
            auto &r = Robot::Get();
            // Clear empties both the provider's name and its number, while the second chooser's
            // Exit leaves the existing provider untouched.
            r.OnModal("frmChoose", [&](zor::Form &f) { r.Click(f, "cmdClear"); });
            r.Click(w.cmdProviderMH);
            EXPECT_EQ(w.lblProviderMH.Caption(), "");
            EXPECT_EQ(w.msProviderMHIEN, "");
            r.OnModal("frmChoose", [&](zor::Form &f) { r.Click(f, "cmdExit"); });
            r.Click(w.cmdProviderSS);
            EXPECT_EQ(w.lblProviderSS.Caption(), "WORKER,SOCIAL");
            r.Click(w.cmdSave);
        });
        EXPECT_EQ(c.lblProviderMH.Caption(), "");
        EXPECT_EQ(c.lblProviderSS.Caption(), "WORKER,SOCIAL");
    });
    const std::string stored = Global("KELVOPD", {"1", "0"});
    // The cleared provider's piece is filed as empty; piece 3 keeps its earlier value.
    EXPECT_EQ(GetPiece(stored, "^", 2), "");
    EXPECT_EQ(GetPiece(stored, "^", 3), "6");
}

TEST_F(PatInfoTest, AFailureAmongTheAddsThenASecondSaveFilesNoFactorTwice) {
    FilerTap tap;
    env->Server().registerProcedure("WEX FILER", tap.Procedure());
    tap.failAt = 3; // the record, the first add, then the second add fails
    InChart([&](frmChart &c) {
        InPatInfo(c, [&](frmBHPatInfo &w) {
            auto &r = Robot::Get();
            r.Retype(w.txtPatientFlag, "7");
            AddFactors(w, {"VETERAN", "ADOPTED"});
            DeleteFactor(w, "HISTORY OF ABUSE");
            // The message splits the work at the failure: what came before it is listed as saved,
            // and what it stopped is listed as not saved, with the deletion counted among those.
            r.ExpectMsgBox("KELVO PATIENT PERSONAL HX File Update failed! - The filing broke.\r\n\r\n"
                           "Saved:\r\n"
                           "  the designated providers and patient flag\r\n"
                           "  the personal history factor ADOPTED\r\n"
                           "Not saved:\r\n"
                           "  the personal history factor VETERAN\r\n"
                           "  the removal of the personal history factor HISTORY OF ABUSE\r\n\r\n"
                           "Save again to save what is not saved.");
            r.Click(w.cmdSave);
            EXPECT_TRUE(w.IsLoaded());
            // After this partial save gbDataChanged is kFalse, while the full save below leaves it
            // kTrue.
            EXPECT_EQ(gbDataChanged, kFalse);
            // The chart shows what was filed: the record's flag, the first
            // add, and the entry whose deletion is still to be filed.
            EXPECT_EQ(c.lblPatientFlag.Caption(), "7");
            std::vector<std::string> names;
            for (const std::string &row : Rows(c.lvPersonalHistory))
                names.push_back(GetPiece(row, "|", 1));
            // HISTORY OF ABUSE is still listed because its deletion was among the parts not filed.
            EXPECT_EQ(names, (std::vector<std::string>{"FAMILY HISTORY OF SUICIDE", "ADOPTED",
                                                       "HISTORY OF ABUSE"}));
            // The second save files only what is still pending: the record and ADOPTED are not
            // sent again.
            r.Click(w.cmdSave);
            EXPECT_FALSE(w.IsLoaded());
            EXPECT_EQ(gbDataChanged, kTrue);
        });
        std::vector<std::string> names;
        for (const std::string &row : Rows(c.lvPersonalHistory))
            names.push_back(GetPiece(row, "|", 1));
        EXPECT_EQ(names, (std::vector<std::string>{"FAMILY HISTORY OF SUICIDE", "ADOPTED", "VETERAN"}));
    });
    // The second save files the second add and the deletion only.
    EXPECT_EQ(tap.requests.size(), 5u);
    std::vector<std::string> factors = StoredFactors("1");
    // Sorted so the check does not depend on the index's order.
    std::sort(factors.begin(), factors.end());
    EXPECT_EQ(factors, (std::vector<std::string>{"1", "3", "4"}));
}

} // namespace behavioral_patinfo_test_cases
