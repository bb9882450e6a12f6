// The visit form's look-up fields, entry lists and chemical-dependency
// editors against the stand-in: what each chooser's OK, Cancel and Clear
// leave, the programme's site defaults, the row records and their marks,
// and the staging and CD Data editors' checks, OK and Cancel.
#include "visitreg_env.h"

#include <algorithm>

#include "platform/forms/environment.h"
#include "vantor/imfile.h"
#include "zorvane/behavioral/frmAlterPOV.h"
#include "zorvane/behavioral/frmVisitReg.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/pieces.h"
#include "zorvane/startup/startup_globals.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace behavioral_visitlists_test_cases {

using namespace zorvane;
using bh_env::ReadText;
using bh_env::Rows;
using zor::robot::Robot;

using Strings = std::vector<std::string>;

class VisitListsTest : public visitreg_env::VisitRegTest {
protected:
    // Runs before every test, so each one starts a fresh session on the same fixture globals, with
    // the same user codes and the same fixed today.
    void SetUp() override {
        Start("CLIN1234", "CLIN!5678", visitreg_env::kToday,
              ReadText(std::string(VARNIX_FIXTURE_DIR) + "/tests/visitlists/visitlists.glo"));
    }

    // What the next chooser does: "ok" with the row of that text after
    // searching `search` (when not empty), "cancel" or "clear".
    static void Chooser(const std::string &action, const std::string &search = "", const std::string &row = "") {
        // The handler registered below answers the next frmChoose that the form under test opens.
        // Callers must therefore call Chooser before the click that opens the chooser.
        auto &r = Robot::Get();
        // The strings are captured by copy because the handler runs later, after Chooser has
        // returned and its reference parameters are gone. The robot itself is captured by
        // reference.
        r.OnModal("frmChoose", [=, &r](zor::Form &f) {
            auto &d = dynamic_cast<frmChoose &>(f);
            // Cancel uses cmdExit. Like Clear, it returns at once and chooses no row.
            if (action == "cancel") return r.Click(d.cmdExit);
            if (action == "clear") return r.Click(d.cmdClear);
            // With an empty search, the row is picked from the list the chooser opened with.
            if (!search.empty()) {
                r.Retype(d.txtEntry, search);
                r.Click(d.cmdDisplay);
                // A search that finds one entry takes it at once.
                if (!d.IsLoaded()) return;
            }
            // Selects the row whose text matches `row`. It does not select by position.
            r.ChooseRow(d.lvItems, row);
            r.Click(d.cmdOK);
        });
    }
    // Forwards to the shared helper so that tests can pick several rows of a multi-select chooser
    // without qualifying the name.
    static void ChooseRows(const std::string &search, const Strings &rows) { bh_env::ChooseRows(search, rows); }

};

// ---- look-ups ------------------------------------------------------------------------------

TEST_F(VisitListsTest, LookUpsKeepOnCancelAndEmptyOnClear) {
    // Uses member pointers into frmVisitReg, so one loop runs the same Cancel, OK and Clear
    // sequence against each look-up's button, caption label and IEN string.
    struct LookUp {
        const char *name;
        zor::CommandButton frmVisitReg::*button;
        zor::Label frmVisitReg::*label;
        std::string frmVisitReg::*ien;
        const char *search, *row, *chosenLabel, *chosenIEN;
    };
    // Each chosen entry has a different IEN from the one visit 101 stores. For example, the clinic
    // goes from 1 to 2 and the primary provider from 31 to 32, so a taken choice shows in both the
    // caption and the IEN.
    const LookUp lookUps[] = {
        {"clinic", &frmVisitReg::cmdClinic, &frmVisitReg::lblClinic, &frmVisitReg::sClinicIEN, "CHEM",
         "CHEMICAL DEPENDENCY", "CHEMICAL DEPENDENCY", "2"},
        {"local service site", &frmVisitReg::cmdLocalSvcSite, &frmVisitReg::lblLocalSvcSite,
         &frmVisitReg::sLocalSvcSiteIEN, "SCH", "SCHOOL", "SCHOOL", "2"},
        {"location", &frmVisitReg::cmdLocation, &frmVisitReg::lblLocation, &frmVisitReg::sLocationIEN, "EAST",
         "EASTSIDE CLINIC", "EASTSIDE CLINIC", "2"},
        {"community", &frmVisitReg::cmdCommunityOfService, &frmVisitReg::lblCommunityOfService,
         &frmVisitReg::sCommunityIEN, "DUP", "DUPREE", "DUPREE", "2"},
        {"primary provider", &frmVisitReg::cmdPrimaryProvider, &frmVisitReg::lblPrimaryProvider,
         &frmVisitReg::sPrimaryProviderIEN, "PROVIDER,T", "PROVIDER,TWO", "PROVIDER,TWO", "32"},
    };
    // Visit 101 holds MENTAL HEALTH (1), MAIN CLINIC (1), NORTHSIDE (1), EAGLE BUTTE (1), PROVIDER,ONE (31).
    Open("R", "101", [&](frmVisitReg &w) {
        // The look-up buttons are on the activity page, so that tab is opened before any of them
        // is clicked.
        Robot::Get().ClickTab(w.SSTab1, frmVisitReg::kPageActivity);
        for (const LookUp &l : lookUps) {
            SCOPED_TRACE(l.name);
            zor::Label &label = w.*(l.label);
            // Snapshots taken before Cancel, to prove that Cancel leaves both the caption and the
            // IEN as they were.
            const std::string before = label.Caption(), beforeIEN = w.*(l.ien);
            // A stored value must be present, otherwise the keep-on-Cancel checks would pass
            // trivially on empty text.
            ASSERT_FALSE(before.empty());
            Chooser("cancel");
            Robot::Get().Click(w.*(l.button));
            EXPECT_EQ(label.Caption(), before);
            EXPECT_EQ(w.*(l.ien), beforeIEN);
            // OK after searching `search` and picking `row` must write both the chosen caption and
            // the chosen IEN.
            Chooser("ok", l.search, l.row);
            Robot::Get().Click(w.*(l.button));
            EXPECT_EQ(label.Caption(), l.chosenLabel);
            EXPECT_EQ(w.*(l.ien), l.chosenIEN);
            // Clear empties the caption and the IEN together.
            Chooser("clear");
            Robot::Get().Click(w.*(l.button));
            EXPECT_EQ(label.Caption(), "");
            EXPECT_EQ(w.*(l.ien), "");
        }
        // Type of contact changes only on a choice: Clear keeps it.
        Chooser("clear");
        // Unlike the look-ups above, Clear on type of contact keeps OUTPATIENT with IEN 1.
        Robot::Get().Click(w.cmdTypeOfContact);
        EXPECT_EQ(w.lblTypeOfContact.Caption(), "OUTPATIENT");
        EXPECT_EQ(w.sTypeOfContactIEN, "1");
        // No search is typed, so TELEPHONE is picked from the chooser's opening list. Its IEN is
        // 2.
        Chooser("ok", "", "TELEPHONE");
        Robot::Get().Click(w.cmdTypeOfContact);
        EXPECT_EQ(w.lblTypeOfContact.Caption(), "TELEPHONE");
        EXPECT_EQ(w.sTypeOfContactIEN, "2");
    });
}

// The placement disposition look-up drives the enabled state of its free-text name box, which
// visit 101 loads as SUNRISE HOME.
TEST_F(VisitListsTest, PlacementDispositionOpensItsNameAndClearCloses) {
    Open("R", "101", [&](frmVisitReg &w) {
        auto &r = Robot::Get();
        r.ClickTab(w.SSTab1, frmVisitReg::kPageSOAP);
        EXPECT_EQ(w.lblPlaceDisp.Caption(), "GROUP HOME");
        EXPECT_EQ(w.txtPlaceDispName.Text(), "SUNRISE HOME");
        // Cancel keeps the GROUP HOME choice (IEN 1) and leaves the name box enabled with its
        // text.
        Chooser("cancel");
        r.Click(w.cmdPlaceDisp);
        EXPECT_EQ(w.lblPlaceDisp.Caption(), "GROUP HOME");
        EXPECT_EQ(w.sPlacementDispIEN, "1");
        EXPECT_TRUE(w.txtPlaceDispName.Enabled());
        EXPECT_EQ(w.txtPlaceDispName.Text(), "SUNRISE HOME");
        // A different choice replaces the disposition but leaves the typed name untouched.
        Chooser("ok", "", "FOSTER CARE");
        r.Click(w.cmdPlaceDisp);
        EXPECT_EQ(w.lblPlaceDisp.Caption(), "FOSTER CARE");
        EXPECT_EQ(w.sPlacementDispIEN, "2");
        EXPECT_EQ(w.txtPlaceDispName.Text(), "SUNRISE HOME");
        // Clear empties the disposition and its IEN, disables the name box and its label, and
        // empties the name.
        Chooser("clear");
        r.Click(w.cmdPlaceDisp);
        EXPECT_EQ(w.lblPlaceDisp.Caption(), "");
        EXPECT_EQ(w.sPlacementDispIEN, "");
        EXPECT_FALSE(w.txtPlaceDispName.Enabled());
        EXPECT_FALSE(w.lblPlaceDispName.Enabled());
        EXPECT_EQ(w.txtPlaceDispName.Text(), "");
    });
}

// A new visit, so the activity starts empty. The search "41" and the row "41" pick activity IEN 4,
// whose full text is longer than the label.
TEST_F(VisitListsTest, TheActivityLabelShowsWhatFits) {
    Open("R", "", [&](frmVisitReg &w) {
        Robot::Get().ClickTab(w.SSTab1, frmVisitReg::kPageActivity);
        Chooser("ok", "41", "41");
        Robot::Get().Click(w.cmdActivity);
        const std::string full = "CRISIS INTERVENTION WITH FAMILY MEMBERS AND COMMUNITY SUPPORT AGENCIES";
        EXPECT_EQ(w.sActivityText, full);
        EXPECT_EQ(w.sActivityIEN, "4");
        // Takes the number of characters that fit as the label width divided by the width of "X",
        // rounded. For example, a 3000-wide label with a 100-wide X fits 30 characters, so the
        // caption is the first 30 characters of the full text.
        const size_t fits = size_t(std::lround(double(w.lblActivity.Width()) / w.TextWidth("X")));
        // The full text must exceed what fits; otherwise the substring check would not test the
        // cut.
        ASSERT_LT(fits, full.size());
        EXPECT_EQ(w.lblActivity.Caption(), full.substr(0, fits));
        // Cancel keeps it.
        Chooser("cancel");
        // Cancel leaves the activity IEN at 4.
        Robot::Get().Click(w.cmdActivity);
        EXPECT_EQ(w.sActivityIEN, "4");
    });
}

// Visit 101 is a mental health visit, programme code M, with the MENTAL HEALTH clinic.
TEST_F(VisitListsTest, AnotherProgrammeBringsTheSiteDefaults) {
    auto &r = Robot::Get();
    Open("R", "101", [&](frmVisitReg &w) {
        EXPECT_EQ(w.sProgramCode, "M");
        EXPECT_EQ(w.lblClinic.Caption(), "MENTAL HEALTH");
        // A clinic chosen by hand, then the programme chosen again: nothing changes.
        Chooser("ok", "SOC", "SOCIAL SERVICES");
        r.Click(w.cmdClinic);
        r.Choose(w.cmbProgram, "MENTAL HEALTH");
        EXPECT_EQ(w.lblClinic.Caption(), "SOCIAL SERVICES");
        EXPECT_EQ(w.sApptCode, "A");

        // Switching to chemical dependency sets code C and fills location, community, clinic, type
        // of contact, appointment (W, WALK-IN) and interactive link 1 from that programme's site
        // defaults.
        r.Choose(w.cmbProgram, "CHEMICAL DEPENDENCY");
        EXPECT_EQ(w.sProgramCode, "C");
        EXPECT_EQ(w.lblLocation.Caption(), "EASTSIDE CLINIC");
        EXPECT_EQ(w.sLocationIEN, "2");
        EXPECT_EQ(w.lblCommunityOfService.Caption(), "DUPREE");
        EXPECT_EQ(w.sCommunityIEN, "2");
        EXPECT_EQ(w.lblClinic.Caption(), "CHEMICAL DEPENDENCY");
        EXPECT_EQ(w.sClinicIEN, "2");
        EXPECT_EQ(w.lblTypeOfContact.Caption(), "OUTPATIENT");
        EXPECT_EQ(w.sApptCode, "W");
        EXPECT_EQ(w.cmbAppt.Text(), "WALK-IN");
        EXPECT_EQ(w.sInteractiveLink, "1");

        // Social services brings its own default clinic, IEN 3, over the chemical dependency one.
        r.Choose(w.cmbProgram, "SOCIAL SERVICES");
        EXPECT_EQ(w.lblClinic.Caption(), "SOCIAL SERVICES");
        EXPECT_EQ(w.sClinicIEN, "3");
    });
}

// A new visit in mode S. The three police text boxes follow the police-contacted check box.
TEST_F(VisitListsTest, PoliceContactedSwitchesItsFields) {
    Open("S", "", [&](frmVisitReg &w) {
        auto &r = Robot::Get();
        zor::TextBox *boxes[] = {&w.txtSanNewComplaintFiled, &w.txtSanNewComplaintNbr, &w.txtSanNewOfficerName};
        // Before the box is checked, all three fields are disabled, even while the page is not
        // shown.
        for (zor::TextBox *b : boxes) EXPECT_FALSE(b->Enabled()) << b->Name();
        r.ClickTab(w.SSTab1, frmVisitReg::kPageSanNew);
        // Checking the box enables the three text boxes and the complaint date picker.
        r.Click(w.chkSanNewPoliceContacted);
        for (zor::TextBox *b : boxes) EXPECT_TRUE(b->Enabled()) << b->Name();
        EXPECT_TRUE(w.dtpSanNewComplaintFiled.Enabled());
        r.Type(w.txtSanNewComplaintNbr, "C-2291");
        r.Type(w.txtSanNewOfficerName, "OFC. RED CLOUD, TRIBAL POLICE");
        // The picker's value is recorded so that it can be compared after unchecking.
        const double date = w.dtpSanNewComplaintFiled.Value();
        // Unchecking disables and empties each text box. The picker is disabled but keeps the date
        // it had.
        r.Click(w.chkSanNewPoliceContacted);
        for (zor::TextBox *b : boxes) {
            EXPECT_FALSE(b->Enabled()) << b->Name();
            EXPECT_EQ(b->Text(), "") << b->Name();
        }
        EXPECT_FALSE(w.dtpSanNewComplaintFiled.Enabled());
        EXPECT_EQ(w.dtpSanNewComplaintFiled.Value(), date);
    });
    // A stored visit with the box set opens with the fields on.
    Open("S", "106", [&](frmVisitReg &w) {
        EXPECT_EQ(w.chkSanNewPoliceContacted.Value(), 1);
        EXPECT_TRUE(w.txtSanNewComplaintNbr.Enabled());
        EXPECT_EQ(w.txtSanNewComplaintNbr.Text(), "C-2024-118");
        EXPECT_TRUE(w.txtSanNewOfficerName.Enabled());
    });
}

// ---- entry lists ------------------------------------------------------------------------------

TEST_F(VisitListsTest, ProblemsAddedDeletedAndEdited) {
    auto &r = Robot::Get();
    Open("R", "101", [&](frmVisitReg &w) {
        r.ClickTab(w.SSTab1, frmVisitReg::kPagePOV);
        // Two stored rows. Their first piece is their stored number, and they have no mark.
        ASSERT_EQ(Rows(w.lvAxis1), (Strings{"1|1|296.20|LOW MOOD SINCE SPRING", "2|2|300.02|WORRIES ABOUT WORK"}));
        // Several at once (by narrative), numbered after the stored rows.
        ChooseRows("A", {"ALCOHOL DEPENDENCE", "AMPHETAMINE DEPENDENCE"});
        r.Click(w.cmdAxis1Add);
        EXPECT_EQ(Rows(w.lvAxis1), (Strings{"1|1|296.20|LOW MOOD SINCE SPRING", "2|2|300.02|WORRIES ABOUT WORK",
                                            "3|+|303.90|ALCOHOL DEPENDENCE|A|ALCOHOL DEPENDENCE|4",
                                            "4|+|304.40|AMPHETAMINE DEPENDENCE|A|AMPHETAMINE DEPENDENCE|6"}));
        // Records sit at the row's number, so aPOVRows.at(3) belongs to row 3. Each record has
        // pieces +, code IEN, narrative, mark.
        EXPECT_EQ(w.nPOVRows, 4);
        EXPECT_EQ(w.aPOVRows.at(3), "+^4^ALCOHOL DEPENDENCE^A");
        EXPECT_EQ(w.aPOVRows.at(4), "+^6^AMPHETAMINE DEPENDENCE^A");
        // The same code again adds nothing.
        ChooseRows("A", {"ALCOHOL DEPENDENCE"});
        r.Click(w.cmdAxis1Add);
        EXPECT_EQ(w.lvAxis1.ListItems().Count(), 4);
        EXPECT_EQ(w.nPOVRows, 4);

        // An added row edited keeps "A"; its description stays the code file's.
        r.ChooseRow(w.lvAxis1, 3);
        // frmAlterPOV opens on the row's code and narrative. A new narrative is typed and OK
        // pressed.
        r.OnModal("frmAlterPOV", [&](zor::Form &f) {
            auto &d = dynamic_cast<frmAlterPOV &>(f);
            EXPECT_EQ(d.lblDx.Caption(), "303.90");
            EXPECT_EQ(d.txtDXOut.Text(), "ALCOHOL DEPENDENCE");
            r.Retype(d.txtDXOut, "ALCOHOL DEPENDENCE, EARLY REMISSION");
            r.Click(d.cmdOK);
        });
        r.Click(w.cmdAxis1Edit);
        // The narrative column and the record take the new text. The description column keeps the
        // code file's text, and the mark stays A.
        EXPECT_EQ(Rows(w.lvAxis1).at(2), "3|+|303.90|ALCOHOL DEPENDENCE, EARLY REMISSION|A|ALCOHOL DEPENDENCE|4");
        EXPECT_EQ(w.aPOVRows.at(3), "+^4^ALCOHOL DEPENDENCE, EARLY REMISSION^A");
        // A stored row edited turns "E"; Cancel and the same text change nothing.
        r.ChooseRow(w.lvAxis1, 1);
        r.OnModal("frmAlterPOV", [&](zor::Form &f) { r.Click(dynamic_cast<frmAlterPOV &>(f).cmdCancel); });
        r.Click(w.cmdAxis1Edit);
        r.OnModal("frmAlterPOV", [&](zor::Form &f) { r.Click(dynamic_cast<frmAlterPOV &>(f).cmdOK); });
        r.Click(w.cmdAxis1Edit);
        EXPECT_EQ(w.aPOVRows.at(1), "1^1^LOW MOOD SINCE SPRING^ ");
        r.OnModal("frmAlterPOV", [&](zor::Form &f) {
            auto &d = dynamic_cast<frmAlterPOV &>(f);
            // A narrative with a caret is refused with a message and the dialog stays open. The
            // second OK then takes plain text.
            r.Retype(d.txtDXOut, "LOW MOOD ^ SINCE SPRING");
            r.ExpectMsgBox("Remove ^ and control characters from Narrative!");
            r.Click(d.cmdOK);
            r.Retype(d.txtDXOut, "LOW MOOD SINCE THE SPRING");
            r.Click(d.cmdOK);
        });
        r.Click(w.cmdAxis1Edit);
        // A changed narrative on a stored row marks both the row and its record E.
        EXPECT_EQ(Rows(w.lvAxis1).at(0), "1|1|296.20|LOW MOOD SINCE THE SPRING|E");
        EXPECT_EQ(w.aPOVRows.at(1), "1^1^LOW MOOD SINCE THE SPRING^E");

        // Deleting: an added row is forgotten, a stored one marked "D".
        r.ChooseRow(w.lvAxis1, 4);
        r.Click(w.cmdAxis1Delete);
        EXPECT_EQ(w.aPOVRows.at(4), "+^6^AMPHETAMINE DEPENDENCE^");
        // Deleting stored row 1 keeps its record, with mark D.
        r.ChooseRow(w.lvAxis1, 1);
        r.Click(w.cmdAxis1Delete);
        EXPECT_EQ(w.aPOVRows.at(1), "1^1^LOW MOOD SINCE THE SPRING^D");
        // The rows left keep their records' indexes.
        EXPECT_EQ(Rows(w.lvAxis1),
                  (Strings{"2|2|300.02|WORRIES ABOUT WORK",
                           "3|+|303.90|ALCOHOL DEPENDENCE, EARLY REMISSION|A|ALCOHOL DEPENDENCE|4"}));
        // Records are not removed, so the count stays 4 and the remaining rows keep their indexes
        // 2 and 3. A row is still selected after the deletes.
        EXPECT_EQ(w.nPOVRows, 4);
        EXPECT_NE(w.lvAxis1.SelectedItem(), nullptr);
    });
}

// Mode N, a new visit. The chooser must open listing only 8.1 and 8.2.
TEST_F(VisitListsTest, ANoShowListsItsOwnProblemCodesAndInactiveOnesNever) {
    auto &r = Robot::Get();
    Open("N", "", [&](frmVisitReg &w) {
        r.OnModal("frmChoose", [&](zor::Form &f) {
            auto &d = dynamic_cast<frmChoose &>(f);
            Strings listed;
            for (int i = 1; i <= d.lvItems.ListItems().Count(); ++i) listed.push_back(d.lvItems.ListItems()(i).Text());
            EXPECT_EQ(listed, (Strings{"8.1", "8.2"}));
            // The chooser is still open when the handler looks, which shows that the list was not
            // narrowed to one entry and taken.
            ASSERT_TRUE(d.IsLoaded()) << d.lblEntry.Caption() << " / " << d.txtEntry.Text();
            // Exit chooses nothing, so the problem list stays empty.
            r.Click(d.cmdExit);
        });
        r.Click(w.cmdAxis1Add);
        EXPECT_EQ(w.lvAxis1.ListItems().Count(), 0);
    });
    // Mode R, a new visit, where "M" narrows the list to one active entry.
    Open("R", "", [&](frmVisitReg &w) {
        // "M" finds MAJOR DEPRESSIVE DISORDER alone (the retired MOOD DISORDER is
        // screened out), which is taken at once.
        r.OnModal("frmChoose", [&](zor::Form &f) {
            auto &d = dynamic_cast<frmChoose &>(f);
            r.Retype(d.txtEntry, "M");
            r.Click(d.cmdDisplay);
            // A single match closes the chooser by itself, so OK is clicked only if the chooser is
            // still loaded.
            if (d.IsLoaded()) r.Click(d.cmdOK);
        });
        r.Click(w.cmdAxis1Add);
        // The taken problem becomes row 1 with code IEN 1.
        EXPECT_EQ(Rows(w.lvAxis1), Strings{"1|+|296.20|MAJOR DEPRESSIVE DISORDER|A|MAJOR DEPRESSIVE DISORDER|1"});
    });
}

// Runs one table-driven loop over the Axis IV, procedure and drug-type lists.
TEST_F(VisitListsTest, AxisIVProceduresAndDrugTypesAddAndDelete) {
    auto &r = Robot::Get();
    Open("R", "101", [&](frmVisitReg &w) {
        // The fields are references into the form, so each case reads the live list, buttons,
        // records and counter.
        const struct {
            const char *name;
            int page;
            zor::ListView &list;
            zor::CommandButton &add, &del;
            std::vector<std::string> &rows;
            const int &count;
            std::string search;
            Strings chosen;
            Strings rowsAfterAdd;   // the new rows
            Strings recordsAfterAdd;
        } cases[] = {
            {"Axis IV", frmVisitReg::kPagePOV, w.lvAxis4, w.cmdAxis4Add, w.cmdAxis4Delete, w.aAxis4Rows, w.nAxis4Rows, "",
             {"2", "3"}, // 3 is listed already
             {"3|+|2|HOUSING PROBLEMS|A|2"},
             {"+^2^HOUSING PROBLEMS^A"}},
            {"procedures", frmVisitReg::kPageActivity, w.lvCpt, w.cmdCptAdd, w.cmdCptDelete, w.aCPTRows, w.nCPTRows, "9085", {"90853"},
             {"3|+|90853|GROUP PSYCHOTHERAPY|A|3"},
             {"+^3^GROUP PSYCHOTHERAPY^A"}},
            {"drug types", frmVisitReg::kPageCDStaging, w.lvDrugs, w.cmdDrugsAdd, w.cmdDrugsDelete, w.aDrugRows, w.nDrugRows, "",
             {"COCAINE", "METHAMPHETAMINE"},
             {"3|+|COCAINE|A|4", "4|+|METHAMPHETAMINE|A|3"},
             {"+^4^^A", "+^3^^A"}},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            r.ClickTab(w.SSTab1, c.page);
            // Snapshots of the rows before the add, so the expected list is these plus the new
            // rows.
            const Strings before = Rows(c.list);
            // Copies the counter's value because c.count refers to the form's counter, which the
            // add increases.
            const int stored = c.count;
            ChooseRows(c.search, c.chosen);
            r.Click(c.add);
            Strings expected = before;
            expected.insert(expected.end(), c.rowsAfterAdd.begin(), c.rowsAfterAdd.end());
            EXPECT_EQ(Rows(c.list), expected);
            // The new records start right after the stored ones, at index stored+1.
            for (size_t i = 0; i < c.recordsAfterAdd.size(); ++i)
                EXPECT_EQ(c.rows.at(size_t(stored) + 1 + i), c.recordsAfterAdd[i]);
            // The same entry again adds nothing.
            ChooseRows(c.search, {c.chosen.front()});
            r.Click(c.add);
            EXPECT_EQ(Rows(c.list), expected);
            // An added row and a stored row deleted: both marked "D".
            r.ChooseRow(c.list, int(before.size()) + 1);
            r.Click(c.del);
            EXPECT_EQ(GetPiece(c.rows.at(size_t(stored) + 1), "^", 4), "D");
            EXPECT_EQ(GetPiece(c.rows.at(size_t(stored) + 1), "^", 1), "+");
            // The first stored row deleted marks record 1 D. The list ends two rows shorter than
            // after the add.
            r.ChooseRow(c.list, 1);
            r.Click(c.del);
            EXPECT_EQ(GetPiece(c.rows.at(1), "^", 4), "D");
            EXPECT_EQ(int(c.list.ListItems().Count()), int(expected.size()) - 2);
        }
        // The drug types belong to the staging editor: they opened it.
        EXPECT_TRUE(w.cmdOKCDStg.Visible());
        EXPECT_TRUE(w.cmdCancelCDStg.Visible());
    });
}

TEST_F(VisitListsTest, SecondaryProvidersAddedOnceAndNeverThePrimary) {
    auto &r = Robot::Get();
    Open("R", "101", [&](frmVisitReg &w) {
        r.ClickTab(w.SSTab1, frmVisitReg::kPageActivity);
        ASSERT_EQ(Rows(w.lvSecondaryProviders), Strings{"1|2|PROVIDER,TWO"});
        ASSERT_EQ(w.sPrimaryProviderIEN, "31");
        Chooser("ok", "PROVIDER,TH", "PROVIDER,THREE");
        r.Click(w.cmdSecondaryProviderAdd);
        EXPECT_EQ(Rows(w.lvSecondaryProviders), (Strings{"1|2|PROVIDER,TWO", "2|+|PROVIDER,THREE|A"}));
        EXPECT_EQ(w.aSecProviderRows.at(2), "+^33^PROVIDER,THREE^A");
        // Listed already, or the primary: refused.
        Chooser("ok", "PROVIDER,TW", "PROVIDER,TWO");
        r.ExpectMsgBox("PROVIDER,TWO is already a secondary provider of this visit!");
        r.Click(w.cmdSecondaryProviderAdd);
        Chooser("ok", "PROVIDER,TH", "PROVIDER,THREE");
        r.ExpectMsgBox("PROVIDER,THREE is already a secondary provider of this visit!");
        r.Click(w.cmdSecondaryProviderAdd);
        Chooser("ok", "PROVIDER,O", "PROVIDER,ONE");
        r.ExpectMsgBox("PROVIDER,ONE is the primary provider of this visit!");
        r.Click(w.cmdSecondaryProviderAdd);
        // Cancel adds nothing.
        Chooser("cancel");
        r.Click(w.cmdSecondaryProviderAdd);
        EXPECT_EQ(w.nSecProviderRows, 2);
        // Deleted, a provider may come back as a new row.
        r.ChooseRow(w.lvSecondaryProviders, 1);
        r.Click(w.cmdSecondaryProviderDelete);
        EXPECT_EQ(w.aSecProviderRows.at(1), "2^32^PROVIDER,TWO^D");
        Chooser("ok", "PROVIDER,TW", "PROVIDER,TWO");
        r.Click(w.cmdSecondaryProviderAdd);
        EXPECT_EQ(Rows(w.lvSecondaryProviders), (Strings{"2|+|PROVIDER,THREE|A", "3|+|PROVIDER,TWO|A"}));
    });
}

// ---- the "CD STG" and "CD Data" editors ------------------------------------------------------

// Types the stages into the boxes (empty texts leave a box empty), each
// box left for the next so that its check runs.
void TypeStages(frmVisitReg &w, const Strings &stages) {
    // Boxes beyond the given stages, or with empty texts, stay empty.
    auto &r = Robot::Get();
    const std::vector<zor::MaskEdBox *> boxes = w.StageBoxes();
    for (zor::MaskEdBox *b : boxes) b->SetText("");
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (i < stages.size() && !stages[i].empty()) r.Retype(*boxes[i], stages[i]);
        // Moves the focus to the next box, or after the last box to the days-used box. Leaving
        // each box runs its check. The cast gives both branches of the conditional the same
        // Control type.
        r.Focus(i + 1 < boxes.size() ? static_cast<zor::Control &>(*boxes[i + 1]) : w.txtDaysUsedAlcohol);
    }
}

// Loading a visit fills the staging page without counting as a change. A typed change shows the
// buttons.
TEST_F(VisitListsTest, StagingButtonsShowOnlyAfterAChange) {
    auto &r = Robot::Get();
    // The load fills every field of the page: no buttons.
    Open("R", "101", [&](frmVisitReg &w) {
        EXPECT_EQ(w.txtDaysUsedAlcohol.Text(), "12");
        EXPECT_FALSE(w.cmdOKCDStg.Visible());
        EXPECT_FALSE(w.cmdCancelCDStg.Visible());
        r.ClickTab(w.SSTab1, frmVisitReg::kPageCDStaging);
        r.Retype(w.txtDaysUsedDrugs, "4");
        EXPECT_TRUE(w.cmdOKCDStg.Visible());
        EXPECT_TRUE(w.cmdCancelCDStg.Visible());
    });
    // Mode A, visit 105. A change on the CD Data page shows only that page's buttons. The staging
    // ones stay hidden.
    Open("A", "105", [&](frmVisitReg &w) {
        EXPECT_FALSE(w.cmdOKCDData.Visible());
        r.ClickTab(w.SSTab1, frmVisitReg::kPageCDData);
        r.Retype(w.txtDaysInAftercare, "12");
        EXPECT_TRUE(w.cmdOKCDData.Visible());
        EXPECT_TRUE(w.cmdCancelCDData.Visible());
        EXPECT_FALSE(w.cmdOKCDStg.Visible());
    });
}

// The average of the filled stages is shown to one decimal and mapped to a placement band. For
// example, 1,1,2 gives 4/3 = 1.33, shown as 1.3, and 4,4,5 gives 13/3 = 4.33, shown as 4.3.
TEST_F(VisitListsTest, StagesAverageToTheirSuggestedPlacement) {
    const struct {
        Strings stages;
        const char *average, *text;
    } cases[] = {
        {{"1", "1", "2"}, "1.3", "Suggested Placement: Average Stage 1.0 - 1.9:  Detox, PRT"},
        {{"3", "3", "4", "4", "3"}, "3.4", "Suggested Placement: Average Stage 2.0 - 3.4:  PRT, FGH, INOPT"},
        {{"3", "4"}, "3.5", "Suggested Placement: Average Stage 3.5 - 4.3:  FGH, HWH, TLC, INOPT"},
        {{"4", "4", "5"}, "4.3", "Suggested Placement: Average Stage 3.5 - 4.3:  FGH, HWH, TLC, INOPT"},
        {{"4", "4", "5", "5", "4"}, "4.4", "Suggested Placement: Average Stage 4.4 - 5.4:  OPT, GH, HWH, TLC"},
        {{"4", "5"}, "4.5", "Suggested Placement: Average Stage 4.4 - 5.4:  OPT, GH, HWH, TLC"},
        {{"5", "6"}, "5.5", "Suggested Placement: Average Stage 5.5 - 6.0:  HWH/TLC, OPT, AFT, GH"},
        {{"6", "6", "6", "6", "6", "6", "6"}, "6.0",
         "Suggested Placement: Average Stage 5.5 - 6.0:  HWH/TLC, OPT, AFT, GH"},
        {{"2", "", "", "", "", "", "1"}, "1.5", "Suggested Placement: Average Stage 1.0 - 1.9:  Detox, PRT"},
    };
    Open("A", "", [&](frmVisitReg &w) {
        Robot::Get().ClickTab(w.SSTab1, frmVisitReg::kPageCDStaging);
        for (const auto &c : cases) {
            // Each case is traced by its expected average.
            SCOPED_TRACE(c.average);
            TypeStages(w, c.stages);
            EXPECT_EQ(w.lblStage8.Caption(), c.average);
            EXPECT_EQ(w.lblTypicalPlcmnt.Caption(), c.text);
        }
    });
}

// Stage boxes accept 1 to 6 when they lose the focus to another box.
TEST_F(VisitListsTest, StagesOutOfRangeAreRefusedAtTheBox) {
    auto &r = Robot::Get();
    Open("A", "", [&](frmVisitReg &w) {
        r.ClickTab(w.SSTab1, frmVisitReg::kPageCDStaging);
        for (const char *stage : {"0", "7", "9"}) {
            SCOPED_TRACE(stage);
            // Each out-of-range stage shows the message and keeps the focus on the first box.
            r.Retype(w.edtStage1, stage);
            r.ExpectMsgBox("Stage must be between 1 and 6");
            r.Focus(w.edtStage2);
            EXPECT_EQ(w.ActiveControl(), &w.edtStage1);
        }
        // Letters never enter the box; an empty box is accepted.
        r.Retype(w.edtStage1, "x");
        EXPECT_EQ(w.edtStage1.Text(), "");
        r.Focus(w.edtStage2);
        EXPECT_EQ(w.ActiveControl(), &w.edtStage2);
        // A list takes the focus without the check: the refused value stays and counts.
        r.Retype(w.edtStage2, "8");
        r.Focus(w.lvDrugs);
        EXPECT_EQ(w.ActiveControl(), &w.lvDrugs);
        EXPECT_EQ(w.edtStage2.Text(), "8");
        // Box 1 is empty, so the average is (8+4)/2 = 6.0.
        r.Retype(w.edtStage3, "4");
        r.Focus(w.edtStage4);
        EXPECT_EQ(w.lblStage8.Caption(), "6.0");
        // A 9 passed to the list the same way raises the average with box 5's 6: (8+4+9+6)/4 =
        // 6.75, shown as 6.8. That is above every band, so the placement reads "?".
        r.Retype(w.edtStage4, "9");
        r.Focus(w.lvDrugs);
        r.Retype(w.edtStage5, "6");
        r.Focus(w.edtStage6);
        EXPECT_EQ(w.lblStage8.Caption(), "6.8");
        EXPECT_EQ(w.lblTypicalPlcmnt.Caption(), "?");
    });
}

// Visit 101's actual and recommended placements differ, so the difference reason starts enabled.
TEST_F(VisitListsTest, EqualPlacementsTakeNoReason) {
    auto &r = Robot::Get();
    Open("R", "101", [&](frmVisitReg &w) {
        r.ClickTab(w.SSTab1, frmVisitReg::kPageCDStaging);
        ASSERT_TRUE(w.cmdDifferenceReason.Enabled());
        // Actual placement INTENSIVE OUTPATIENT (IEN 2) now equals the recommended one. The reason
        // button and both labels are disabled, the reason is emptied, and the staging page counts
        // as changed.
        Chooser("ok", "INT", "INTENSIVE OUTPATIENT");
        r.Click(w.cmdActualPlacement);
        EXPECT_EQ(w.lblActualPlacement.Caption(), "INTENSIVE OUTPATIENT");
        EXPECT_EQ(w.sActualPlacementIEN, "2");
        EXPECT_FALSE(w.cmdDifferenceReason.Enabled());
        EXPECT_FALSE(w.lblDifferenceReason.Enabled());
        EXPECT_FALSE(w.lblDifferenceReasn.Enabled());
        EXPECT_EQ(w.lblDifferenceReason.Caption(), "");
        EXPECT_TRUE(w.cmdOKCDStg.Visible());
        // Through the code cross-reference, Cancel keeps and Clear empties.
        Chooser("ok", "RES", "RES");
        r.Click(w.cmdRcmdPlacement);
        EXPECT_EQ(w.lblRcmdPlacement.Caption(), "RESIDENTIAL");
        EXPECT_EQ(w.sRcmdPlacementIEN, "3");
        EXPECT_TRUE(w.cmdDifferenceReason.Enabled());
        Chooser("cancel");
        r.Click(w.cmdRcmdPlacement);
        EXPECT_EQ(w.sRcmdPlacementIEN, "3");
        // The chooser starts on the kept reason: Clear, then a choice.
        Chooser("clear");
        r.Click(w.cmdDifferenceReason);
        EXPECT_EQ(w.lblDifferenceReason.Caption(), "");
        Chooser("ok", "N", "NOT AVAILABLE");
        r.Click(w.cmdDifferenceReason);
        EXPECT_EQ(w.lblDifferenceReason.Caption(), "NOT AVAILABLE");
        EXPECT_EQ(w.sDiffReasonIEN, "2");
        // Tobacco use: Cancel and Clear keep it.
        for (const char *action : {"cancel", "clear"}) {
            Chooser(action);
            r.Click(w.cmdTobaccoUse);
            EXPECT_EQ(w.lblTobaccoUse.Caption(), "CURRENT SMOKER");
            EXPECT_EQ(w.sTobaccoUseIEN, "2");
        }
        r.OnModal("frmChoose", [&](zor::Form &f) {
            auto &d = dynamic_cast<frmChoose &>(f);
            Strings listed;
            for (int i = 1; i <= d.lvItems.ListItems().Count(); ++i) listed.push_back(d.lvItems.ListItems()(i).Text());
            // The category's own entry and other categories are left out.
            EXPECT_EQ(listed, (Strings{"CURRENT SMOKER", "NON-TOBACCO USER"}));
            r.ChooseRow(d.lvItems, "NON-TOBACCO USER");
            r.Click(d.cmdOK);
        });
        r.Click(w.cmdTobaccoUse);
        EXPECT_EQ(w.lblTobaccoUse.Caption(), "NON-TOBACCO USER");
        EXPECT_EQ(w.sTobaccoUseIEN, "3");
        // Clear on the recommended placement empties its caption and IEN.
        Chooser("clear");
        r.Click(w.cmdRcmdPlacement);
        EXPECT_EQ(w.lblRcmdPlacement.Caption(), "");
        EXPECT_EQ(w.sRcmdPlacementIEN, "");
    });
}

// The staging record kept a reason for its different placements; made
// equal, the reason is removed with the staging's save.
TEST_F(VisitListsTest, EqualPlacementsFileNoReason) {
    auto &r = Robot::Get();
    auto &g = env->Server().globals();
    // Before the edit, piece 23 of the stored staging node holds reason 1.
    ASSERT_EQ(GetPiece(g.get("KELVOSTG", {"1", "0"}), "^", 23), "1");
    Open("R", "101", [&](frmVisitReg &w) {
        r.ClickTab(w.SSTab1, frmVisitReg::kPageActivity);
        // Empties the fixture's visit flag before the save, as the staging test below also does.
        r.Retype(w.txtVisitFlag, "");
        r.ClickTab(w.SSTab1, frmVisitReg::kPageCDStaging);
        // Making the actual placement equal to the recommended one disables the reason before the
        // staging OK.
        Chooser("ok", "INT", "INTENSIVE OUTPATIENT");
        r.Click(w.cmdActualPlacement);
        ASSERT_FALSE(w.cmdDifferenceReason.Enabled());
        r.Click(w.cmdOKCDStg);
        ASSERT_TRUE(w.bCDStagingConfirmed);
        // The save closes the form.
        r.Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
    });
    const std::string staging = g.get("KELVOSTG", {"1", "0"});
    // Pieces 21 and 22 both hold placement 2, and the reason piece 23 is now empty.
    EXPECT_EQ(GetPiece(staging, "^", 21), "2");
    EXPECT_EQ(GetPiece(staging, "^", 22), "2");
    EXPECT_EQ(GetPiece(staging, "^", 23), "");
}

TEST_F(VisitListsTest, StagingOKTurnsThePageAndCancelBringsBackTheLastOK) {
    auto &r = Robot::Get();
    Open("R", "101", [&](frmVisitReg &w) {
        r.ClickTab(w.SSTab1, frmVisitReg::kPageCDStaging);
        // The loaded drug rows and records are snapshotted for comparison after Cancel.
        const Strings loadedDrugs = Rows(w.lvDrugs);
        const std::vector<std::string> loadedRecords = w.aDrugRows;
        // Changed, then cancelled: the load's page again, unconfirmed.
        r.Retype(w.txtDaysUsedAlcohol, "30");
        TypeStages(w, {"5", "5", "5", "5", "5", "5", "5"});
        ChooseRows("", {"COCAINE"});
        r.Click(w.cmdDrugsAdd);
        r.ChooseRow(w.lvDrugs, 1);
        r.Click(w.cmdDrugsDelete);
        Chooser("ok", "INT", "INTENSIVE OUTPATIENT");
        r.Click(w.cmdActualPlacement);
        r.Click(w.cmdCancelCDStg);
        // Cancel with no OK yet brings back the loaded page: days 12, stages 3, average 2.6, the
        // loaded drugs, OUTPATIENT with PATIENT PREFERENCE. The page is unconfirmed, the buttons
        // are hidden, and the tab turns to the wellness page.
        EXPECT_EQ(w.txtDaysUsedAlcohol.Text(), "12");
        EXPECT_EQ(w.edtStage1.Text(), "3");
        EXPECT_EQ(w.edtStage7.Text(), "3");
        EXPECT_EQ(w.lblStage8.Caption(), "2.6");
        EXPECT_EQ(Rows(w.lvDrugs), loadedDrugs);
        EXPECT_EQ(w.aDrugRows, loadedRecords);
        EXPECT_EQ(w.lblActualPlacement.Caption(), "OUTPATIENT");
        EXPECT_EQ(w.sActualPlacementIEN, "1");
        EXPECT_TRUE(w.cmdDifferenceReason.Enabled());
        EXPECT_EQ(w.lblDifferenceReason.Caption(), "PATIENT PREFERENCE");
        EXPECT_FALSE(w.bCDStagingConfirmed);
        EXPECT_FALSE(w.cmdOKCDStg.Visible());
        EXPECT_EQ(w.SSTab1.Tab(), frmVisitReg::kPageWellness);

        // OK confirms and turns to the next page shown.
        r.ClickTab(w.SSTab1, frmVisitReg::kPageCDStaging);
        // OK confirms, hides the buttons and turns to the wellness page. The drug list then holds
        // the two loaded rows plus COCAINE.
        r.Retype(w.txtDaysUsedAlcohol, "20");
        ChooseRows("", {"COCAINE"});
        r.Click(w.cmdDrugsAdd);
        r.Click(w.cmdOKCDStg);
        EXPECT_TRUE(w.bCDStagingConfirmed);
        EXPECT_FALSE(w.cmdOKCDStg.Visible());
        EXPECT_EQ(w.SSTab1.Tab(), frmVisitReg::kPageWellness);
        const Strings okDrugs = Rows(w.lvDrugs);
        ASSERT_EQ(okDrugs.size(), 3u);

        // Changed after the OK, then cancelled: the OK's page, still confirmed.
        r.ClickTab(w.SSTab1, frmVisitReg::kPageCDStaging);
        // After the OK, a change and Cancel restore the OK's state: days 20, the OK's drug rows,
        // record 3 still marked A. The page stays confirmed.
        r.Retype(w.txtDaysUsedAlcohol, "25");
        r.ChooseRow(w.lvDrugs, 3);
        r.Click(w.cmdDrugsDelete);
        r.Click(w.cmdCancelCDStg);
        EXPECT_EQ(w.txtDaysUsedAlcohol.Text(), "20");
        EXPECT_EQ(Rows(w.lvDrugs), okDrugs);
        EXPECT_EQ(w.aDrugRows.at(3), "+^4^^A");
        EXPECT_TRUE(w.bCDStagingConfirmed);
    });
}

TEST_F(VisitListsTest, CDDataOKConfirmsAndCancelEmptiesTheComponent) {
    auto &r = Robot::Get();
    Open("A", "105", [&](frmVisitReg &w) {
        r.ClickTab(w.SSTab1, frmVisitReg::kPageCDData);
        // Visit 105 loads component INTENSIVE OUTPATIENT, IEN 2.
        EXPECT_EQ(w.lblASAComponent.Caption(), "INTENSIVE OUTPATIENT");
        // The component look-up: Cancel keeps, a choice takes.
        Chooser("cancel");
        // Even Cancel on the component chooser counts as a change: the IEN is kept and the OK
        // button is shown.
        r.Click(w.cmdASAComponent);
        EXPECT_EQ(w.sASAComponentIEN, "2");
        EXPECT_TRUE(w.cmdOKCDData.Visible());
        Chooser("ok", "RES", "RESIDENTIAL");
        r.Click(w.cmdASAComponent);
        EXPECT_EQ(w.lblASAComponent.Caption(), "RESIDENTIAL");
        EXPECT_EQ(w.sASAComponentIEN, "3");
        // Empty day counts are accepted.
        r.Retype(w.txtDaysInAftercare, "");
        r.Retype(w.txtDaysInResTreatment, "");
        r.Click(w.cmdOKCDData);
        EXPECT_TRUE(w.bCDDataConfirmed);
        EXPECT_FALSE(w.cmdOKCDData.Visible());
        EXPECT_EQ(w.SSTab1.Tab(), frmVisitReg::kPageCDData);

        r.Retype(w.txtDaysInAftercare, "9");
        EXPECT_TRUE(w.cmdOKCDData.Visible());
        // Cancel here does not restore. It unconfirms, hides the buttons, empties the component
        // and its IEN, and clears both combos' selections. The typed day count of 9 is kept.
        r.Click(w.cmdCancelCDData);
        EXPECT_FALSE(w.bCDDataConfirmed);
        EXPECT_FALSE(w.cmdOKCDData.Visible());
        EXPECT_EQ(w.lblASAComponent.Caption(), "");
        EXPECT_EQ(w.sASAComponentIEN, "");
        EXPECT_EQ(w.cmbTypeOfComponent.ListIndex(), -1);
        EXPECT_EQ(w.cmbASATypeOfContact.ListIndex(), -1);
        EXPECT_EQ(w.txtDaysInAftercare.Text(), "9");
    });
}

// ---- saved and read back ---------------------------------------------------------------------

TEST_F(VisitListsTest, TheListsAreFiledAndReadBack) {
    auto &r = Robot::Get();
    // Visit 201 belongs to this patient. The suicide opener only counts calls, so the test can
    // tell whether the suicide form was opened.
    Patient("2", "VISIT,MANY");
    int suicideForms = 0;
    PatientOpeners().Suicide = [&] { ++suicideForms; };
    std::string editedCode;
    Open("", "201", [&](frmVisitReg &w) {
        r.ClickTab(w.SSTab1, frmVisitReg::kPagePOV);
        // The visit loads 14 problems.
        ASSERT_EQ(w.lvAxis1.ListItems().Count(), 14);
        // Three stored problems removed, one edited, the suicide code added: twelve.
        for (int i = 0; i < 3; ++i) {
            // Deleted stored rows leave the list, so selecting row 1 each time removes the next
            // stored problem.
            r.ChooseRow(w.lvAxis1, 1);
            r.Click(w.cmdAxis1Delete);
        }
        r.ChooseRow(w.lvAxis1, 1);
        // The edited row's code is kept so that the reread can find it with its new narrative.
        editedCode = w.lvAxis1.ListItems()(1).SubItem(frmVisitReg::kColCode);
        r.OnModal("frmAlterPOV", [&](zor::Form &f) {
            auto &d = dynamic_cast<frmAlterPOV &>(f);
            r.Retype(d.txtDXOut, "WORSE SINCE THE MOVE");
            r.Click(d.cmdOK);
        });
        r.Click(w.cmdAxis1Edit);
        ChooseRows("SUI", {"SUICIDE ATTEMPT, HISTORY OF"});
        r.Click(w.cmdAxis1Add);
        // 14 - 3 + 1 = 12 problems.
        ASSERT_EQ(w.lvAxis1.ListItems().Count(), 12);
        ChooseRows("", {"2"});
        r.Click(w.cmdAxis4Add);
        r.ClickTab(w.SSTab1, frmVisitReg::kPageActivity);
        // 11 secondary providers load. Deleting the first leaves 10 to be filed.
        ASSERT_EQ(w.lvSecondaryProviders.ListItems().Count(), 11);
        r.ChooseRow(w.lvSecondaryProviders, 1);
        r.Click(w.cmdSecondaryProviderDelete);
        ChooseRows("9085", {"90853"});
        r.Click(w.cmdCptAdd);
        // The fixture's visit has no community; the save requires one.
        w.sCommunityName = "EAGLE BUTTE";
        w.sCommunityIEN = "1";
        // The suicide code offers the suicide form; No leaves it.
        r.ExpectMsgBox("Suicide POV was entered!", zor::vbNo);
        r.Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
    });
    EXPECT_EQ(suicideForms, 0);
    // Reopening reads back what was filed: 12 problems including the edited narrative and V15.89,
    // 10 secondary providers, CPT 90853 and Axis IV HOUSING PROBLEMS.
    Open("", "201", [&](frmVisitReg &w) {
        EXPECT_EQ(w.lvAxis1.ListItems().Count(), 12);
        Strings narratives;
        for (int i = 1; i <= w.lvAxis1.ListItems().Count(); ++i) {
            const zor::ListItem &row = w.lvAxis1.ListItems()(i);
            narratives.push_back(row.SubItem(frmVisitReg::kColCode) + " " + row.SubItem(frmVisitReg::kColNarrative));
        }
        EXPECT_NE(std::find(narratives.begin(), narratives.end(), editedCode + " WORSE SINCE THE MOVE"),
                  narratives.end());
        EXPECT_NE(std::find(narratives.begin(), narratives.end(), "V15.89 SUICIDE ATTEMPT, HISTORY OF"),
                  narratives.end());
        EXPECT_EQ(w.lvSecondaryProviders.ListItems().Count(), 10);
        Strings codes;
        for (int i = 1; i <= w.lvCpt.ListItems().Count(); ++i)
            codes.push_back(w.lvCpt.ListItems()(i).SubItem(frmVisitReg::kColCode));
        EXPECT_NE(std::find(codes.begin(), codes.end(), "90853"), codes.end());
        Strings axis4;
        for (int i = 1; i <= w.lvAxis4.ListItems().Count(); ++i)
            axis4.push_back(w.lvAxis4.ListItems()(i).SubItem(frmVisitReg::kColNarrative));
        EXPECT_NE(std::find(axis4.begin(), axis4.end(), "HOUSING PROBLEMS"), axis4.end());
    });
}

// Disabled: the save files the removal of a drug type but neither the added one
// nor the changed day count (no message); see the closing note.
TEST_F(VisitListsTest, AStagingRecordIsFiledWithItsDrugTypes) {
    auto &r = Robot::Get();
    // Visit 101's staging record: a drug type removed and one added, a day count changed.
    Open("", "101", [&](frmVisitReg &w) {
        // Enter sets the text through the shared helper rather than Retype.
        bh_env::Enter(w.txtVisitFlag, ""); // the fixture's flag is no number
        r.ClickTab(w.SSTab1, frmVisitReg::kPageCDStaging);
        r.Retype(w.txtDaysUsedAlcohol, "21");
        // Removes the first loaded drug type, adds COCAINE and changes a day count, then confirms
        // the staging before the save.
        r.ChooseRow(w.lvDrugs, 1);
        r.Click(w.cmdDrugsDelete);
        ChooseRows("", {"COCAINE"});
        r.Click(w.cmdDrugsAdd);
        r.Click(w.cmdOKCDStg);
        ASSERT_TRUE(w.bCDStagingConfirmed);
        r.Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
    });
    // Reopened, the test expects days 21 and drug types COCAINE and MARIJUANA.
    Open("", "101", [&](frmVisitReg &w) {
        EXPECT_EQ(w.txtDaysUsedAlcohol.Text(), "21");
        Strings drugs;
        for (int i = 1; i <= w.lvDrugs.ListItems().Count(); ++i)
            drugs.push_back(w.lvDrugs.ListItems()(i).SubItem(frmVisitReg::kDrugColNarrative));
        // Sorted, so the check does not depend on the order the list is read back in.
        std::sort(drugs.begin(), drugs.end());
        EXPECT_EQ(drugs, (Strings{"COCAINE", "MARIJUANA"}));
    });
}

} // namespace behavioral_visitlists_test_cases
