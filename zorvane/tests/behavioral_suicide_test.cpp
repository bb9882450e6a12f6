// The suicide form against the stand-in: loading in both modes, the entry
// rules of the check boxes and lists, the date of act, the case number, the
// save read back from the server, the chart's lists afterwards and the
// question on closing.
#include "suicide_env.h"

#include "platform/forms/environment.h"
#include "platform/forms/msgbox.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/referral/referralform.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/sensitive.h"
#include "zorvane/startup/startup_globals.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace behavioral_suicide_test_cases {

using namespace zorvane;
using bh_env::FilerTap;
using specials_env::Rows;
using suicide_env::SuicideTest;
using zor::robot::Robot;

// A box counts as on only when its value equals vbChecked; any other value reads as off.
bool IsOn(const zor::CheckBox &box) { return box.Value() == zor::vbChecked; }

// Collects the Index of every checked box in the order the array yields them. The expectations
// below therefore list the form's own box numbers, such as {7, 8}, and an empty vector means no
// box is checked.
std::vector<int> CheckedOf(zor::ControlArray<zor::CheckBox> &boxes) {
    std::vector<int> on;
    for (zor::CheckBox &b : boxes)
        if (IsOn(b)) on.push_back(b.Index());
    return on;
}

// Runs one table through both modes. An empty ien opens an Add form, and "1" opens the stored form
// 1 for editing. The presets stand in for a form started from a visit.
TEST_F(SuicideTest, LoadsANewFormAndAStoredOneWithEveryKindOfEntry) {
    struct Case {
        const char *name;
        std::string ien, presetName, presetIEN;
    } const cases[] = {
        {"new, the signed-on user as provider", "", "", ""},
        {"new from a visit, its provider", "", "THERAPIST,TOM", "5"},
        {"stored form 1", "1", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The presets are set before each InForm so that only that one load sees them.
        SuicidePresets() = {c.presetName, c.presetIEN};
        InForm(c.ien, [&](frmSuicide &w) {
            EXPECT_EQ(w.SSTab1.Tab(), frmSuicide::kPageMethod);
            EXPECT_EQ(w.lblName.Caption(), "SUICIDE,SAM");
            // A new form has today's date, 06/15/25, in both the text box and the picker. It takes
            // the preset provider when one is given, and otherwise the signed-on user
            // (CLINICIAN,CASEY, IEN "2"). No method is checked, so the overdose and substance
            // lists stay hidden and both "other" texts stay disabled.
            if (c.ien.empty()) {
                EXPECT_EQ(w.Caption(), "Behavioral Health Suicide Data Add");
                EXPECT_EQ(w.txtDate.Text(), "06/15/25");
                EXPECT_EQ(GetControlDate(w.dtpDate, true), "06/15/25");
                EXPECT_EQ(w.txtCaseNbr.Text(), "");
                EXPECT_EQ(w.lblPrimaryProvider.Caption(),
                          c.presetName.empty() ? "CLINICIAN,CASEY" : c.presetName);
                EXPECT_EQ(w.sCfrmPrimaryProvider_IEN, c.presetIEN.empty() ? "2" : c.presetIEN);
                EXPECT_EQ(CheckedOf(w.chkMethod), std::vector<int>{});
                EXPECT_FALSE(w.lvMethodOverdosed.Visible());
                EXPECT_FALSE(w.lvDrugsAbused.Visible());
                EXPECT_FALSE(w.txtActLocation.Enabled());
                EXPECT_FALSE(w.txtEducation.Enabled());
                EXPECT_EQ(w.cboAct.ListIndex(), -1);
                return;
            }
            EXPECT_EQ(w.Caption(), "Behavioral Health Suicide Data Edit");
            EXPECT_EQ(w.txtCaseNbr.Text(), "C-101");
            EXPECT_EQ(w.lblPrimaryProvider.Caption(), "CLINICIAN,CASEY");
            EXPECT_EQ(w.txtDate.Text(), "06/01/25");
            EXPECT_EQ(w.lblCommunityOfAct.Caption(), "EAGLE BUTTE");
            EXPECT_EQ(w.cmbEmployed.Text(), "EMPLOYED PART TIME");
            EXPECT_EQ(w.cboRelationship.Text(), "DIVORCED");
            EXPECT_EQ(w.cboEducation.Text(), "LESS THAN 12 YEARS");
            // The education and location texts are enabled only because the stored choices call
            // for them: LESS THAN 12 YEARS and OTHER.
            EXPECT_TRUE(w.txtEducation.Enabled());
            EXPECT_EQ(w.txtEducation.Text(), "9");
            EXPECT_EQ(w.cboAct.Text(), "ATTEMPT");
            EXPECT_EQ(w.cboPreviousAttempts.Text(), "ONE");
            EXPECT_EQ(w.cboActLocation.Text(), "OTHER");
            EXPECT_TRUE(w.txtActLocation.Enabled());
            EXPECT_EQ(w.txtActLocation.Text(), "BEHIND THE BARN");
            EXPECT_EQ(w.cbolLethality.Text(), "MODERATE");
            EXPECT_EQ(w.lblDisposition.Caption(), "OTHER DISPOSITION");
            EXPECT_TRUE(w.txtDisposition.Enabled());

            // Stored methods load with state "1". The overdose list shows because method 7 is
            // checked, and the other-method text is open because method 8 is checked.
            EXPECT_EQ(CheckedOf(w.chkMethod), (std::vector<int>{7, 8}));
            EXPECT_EQ(w.aMethodState[7][0], "1");
            EXPECT_EQ(w.aMethodState[8][0], "1");
            EXPECT_TRUE(w.lvMethodOverdosed.Visible());
            EXPECT_TRUE(w.txtMethodOther.Visible() && w.txtMethodOther.Enabled());
            EXPECT_EQ(w.txtMethodOther.Text(), "CUT WRIST");
            ASSERT_EQ(w.lvMethodOverdosed.ListItems().Count(), 2);
            EXPECT_EQ(w.lvMethodOverdosed.ListItems()(1).SubItem(frmSuicide::kColName), "ACETAMINOPHEN");
            EXPECT_EQ(w.lvMethodOverdosed.ListItems()(2).SubItem(frmSuicide::kColName), "OTHER");
            EXPECT_EQ(w.lvMethodOverdosed.ListItems()(2).SubItem(frmSuicide::kColText), "RAT POISON");
            // Pieces 2 to 5 of the stored OTHER drug row are the code 3, an empty piece, a blank
            // action and its text. A blank in the action piece marks a stored row that is
            // untouched, in contrast to the "A", "D" and "E" rows seen later.
            EXPECT_EQ(GetPiece(w.aOverdoseRows[2], "^", 2, 5), "3^^ ^RAT POISON");

            EXPECT_EQ(CheckedOf(w.chkSubstance), std::vector<int>{2});
            EXPECT_TRUE(w.lvDrugsAbused.Visible());
            ASSERT_EQ(w.lvDrugsAbused.ListItems().Count(), 2);
            EXPECT_EQ(w.lvDrugsAbused.ListItems()(2).SubItem(frmSuicide::kColText), "GLUE");

            // Factor 13 carries the free text "LOST HIS DOG". The narrative's stored lines come
            // back joined with CRLF.
            EXPECT_EQ(CheckedOf(w.chkConFact), (std::vector<int>{3, 13}));
            EXPECT_EQ(w.aFactorState[3][0], "1");
            EXPECT_EQ(w.aFactorState[13][0], "1");
            EXPECT_EQ(w.txtConFactOther.Text(), "LOST HIS DOG");
            EXPECT_EQ(w.txtDescription.Text(), "Found by his brother.\r\nTaken to the clinic.\r\nSafety plan made.");
        });
    }
    // The presets serve one form only.
    EXPECT_EQ(SuicidePresets().sCfrmPrimaryProvider, "");
}

// Checks that one box in each group clears the others and that checking a normal box clears it
// again. The exclusive boxes are method 9, factor 12 and substances 1 and 3.
TEST_F(SuicideTest, UnknownAndNoneExcludeTheOtherChoices) {
    InForm("", [&](frmSuicide &w) {
        auto &r = Robot::Get();
        for (int i : {1, 7, 8}) r.Click(w.chkMethod[i]);
        EXPECT_TRUE(w.lvMethodOverdosed.Visible());
        EXPECT_TRUE(w.txtMethodOther.Visible());
        // Checking method 9 after 1, 7 and 8 leaves only 9 checked. It also hides the overdose
        // list, disables its Add button and hides the other-method text.
        r.Click(w.chkMethod[9]);
        EXPECT_EQ(CheckedOf(w.chkMethod), std::vector<int>{9});
        EXPECT_FALSE(w.lvMethodOverdosed.Visible());
        EXPECT_FALSE(w.cmdMethodAdd.Enabled());
        EXPECT_FALSE(w.txtMethodOther.Visible());
        // Checking an ordinary method after 9 unchecks 9, so the exclusion works in both
        // directions.
        r.Click(w.chkMethod[2]);
        EXPECT_EQ(CheckedOf(w.chkMethod), std::vector<int>{2});

        r.ClickTab(w.SSTab1, frmSuicide::kPageFactors);
        for (int i : {1, 5, 13}) r.Click(w.chkConFact[i]);
        EXPECT_TRUE(w.txtConFactOther.Visible());
        r.Click(w.chkConFact[12]);
        EXPECT_EQ(CheckedOf(w.chkConFact), std::vector<int>{12});
        EXPECT_FALSE(w.txtConFactOther.Visible());
        r.Click(w.chkConFact[4]);
        EXPECT_EQ(CheckedOf(w.chkConFact), std::vector<int>{4});

        r.ClickTab(w.SSTab1, frmSuicide::kPageSubstance);
        r.Click(w.chkSubstance[2]);
        EXPECT_TRUE(w.lvDrugsAbused.Visible());
        EXPECT_TRUE(w.cmdDrugsAdd.Enabled());
        // One ALCOHOL row is added before substance 1 unchecks substance 2. The rows are hidden
        // with the list but not dropped.
        ChooseEntries(w.cmdDrugsAdd, {"ALCOHOL"});
        r.Click(w.chkSubstance[1]);
        EXPECT_EQ(CheckedOf(w.chkSubstance), std::vector<int>{1});
        EXPECT_FALSE(w.lvDrugsAbused.Visible());
        // The rows stay for a change of mind.
        EXPECT_EQ(w.nSubstanceCount, 1);
        // Substance 3 also excludes substance 1, so two different exclusive boxes replace each
        // other.
        r.Click(w.chkSubstance[3]);
        EXPECT_EQ(CheckedOf(w.chkSubstance), std::vector<int>{3});
    });
}

// Traces the row arrays behind both lists. Each row is a caret string: "+" first for a row added
// in this window, an entry code second, the action fourth (A added, D deleted, E edited) and the
// OTHER text fifth. Deleted rows stay in the arrays, so the counts never shrink.
TEST_F(SuicideTest, TheListsKeepTheirRowsActionsAndOtherTexts) {
    InForm("1", [&](frmSuicide &w) {
        auto &r = Robot::Get();
        // An OTHER substance asks its text: once given, once cancelled.
        r.ClickTab(w.SSTab1, frmSuicide::kPageSubstance);
        ChooseEntries(w.cmdDrugsAdd, {"MARIJUANA", "OTHER"});
        // OTHER was there already: only marijuana is added, and no text asked.
        EXPECT_EQ(textRequests.size(), 0u);
        // Two stored rows plus MARIJUANA make 3; the duplicate OTHER is skipped.
        EXPECT_EQ(w.lvDrugsAbused.ListItems().Count(), 3);
        textAnswers = {"PAINT THINNER"};
        // The answer is queued before the dialog that will consume it.
        r.ChooseRow(w.lvDrugsAbused, 2);
        r.Click(w.cmdDrugsDelete); // the stored OTHER row
        ChooseEntries(w.cmdDrugsAdd, {"OTHER"});
        ASSERT_EQ(textRequests.size(), 1u);
        EXPECT_EQ(textRequests[0].caption, "Other Substance");
        EXPECT_EQ(textRequests[0].frameCaption, "Substance Involved");
        EXPECT_EQ(textRequests[0].labelCaption, "Substance");
        EXPECT_EQ(textRequests[0].sCode, "OTHER");
        // The four slots are: stored row 1, stored OTHER marked "D" but kept, MARIJUANA "+^2^^A",
        // and the new OTHER carrying the typed text.
        EXPECT_EQ(w.nSubstanceCount, 4);
        EXPECT_EQ(w.aSubstanceRows[2].substr(w.aSubstanceRows[2].size() - 7), "^D^GLUE");
        EXPECT_EQ(GetPiece(w.aSubstanceRows[3], "^", 1, 4), "+^2^^A");
        EXPECT_EQ(w.aSubstanceRows[4], "+^3^^A^PAINT THINNER");

        // Overdose list: a cancelled text leaves the row without one.
        r.ClickTab(w.SSTab1, frmSuicide::kPageMethod);
        // Deleting the stored OTHER overdose row and adding two drugs sets method 7 to state "2".
        // The drug count becomes 4: two stored rows plus ANTIDEPRESSANT and OTHER.
        r.ChooseRow(w.lvMethodOverdosed, 2);
        r.Click(w.cmdMethodDelete);
        textAnswers = {kDrugTextCancel};
        ChooseEntries(w.cmdMethodAdd, {"ANTIDEPRESSANT", "OTHER"});
        EXPECT_EQ(w.aMethodState[7][0], "2");
        EXPECT_EQ(w.nOverdoseCount, 4);
        EXPECT_EQ(w.aOverdoseRows[4], "+^3^^A");
        // With the deleted row gone from view, list row 3 is the new OTHER. Its text column stays
        // empty because the prompt was cancelled.
        EXPECT_EQ(w.lvMethodOverdosed.ListItems()(3).SubItem(frmSuicide::kColText), "");
        // Its text given later keeps the row "A"; a text with a separator is refused.
        r.ChooseRow(w.lvMethodOverdosed, 3);
        // The message box is expected before Edit is clicked. A text containing the "^" separator
        // is refused, and the row keeps its old value.
        r.ExpectMsgBox("cannot be sent to the server");
        textAnswers = {"BLEACH^X"};
        r.Click(w.cmdMethodEdit);
        EXPECT_EQ(w.aOverdoseRows[4], "+^3^^A");
        textAnswers = {"BLEACH"};
        r.DblClick(w.lvMethodOverdosed);
        // Giving the text by double-click fills piece 5. The action stays "A" rather than becoming
        // "E", because the row was never stored.
        EXPECT_EQ(w.aOverdoseRows[4], "+^3^^A^BLEACH");
        EXPECT_EQ(w.lvMethodOverdosed.ListItems()(3).SubItem(frmSuicide::kColAction), "A");
        // An added row removed leaves nothing to file or remove.
        r.ChooseRow(w.lvMethodOverdosed, 2);
        r.Click(w.cmdMethodDelete);
        EXPECT_EQ(GetPiece(w.aOverdoseRows[3], "^", 1), "+");
        EXPECT_EQ(GetPiece(w.aOverdoseRows[3], "^", 4), "D");
        // The Edit button follows the clicked row.
        r.ChooseRow(w.lvMethodOverdosed, 1);
        EXPECT_FALSE(w.cmdMethodEdit.Enabled());
        r.ChooseRow(w.lvMethodOverdosed, 2);
        EXPECT_TRUE(w.cmdMethodEdit.Enabled());
        EXPECT_EQ(w.nOverdoseCount, 4);
    });
    // A stored OTHER drug edited: "E", and its method marked changed.
    const size_t asked = textRequests.size();
    InForm("1", [&](frmSuicide &w) {
        auto &r = Robot::Get();
        r.ChooseRow(w.lvMethodOverdosed, 2);
        // An edit that returns the same text leaves the row and the method state "1" as they were.
        textAnswers = {"RAT POISON"}; // unchanged: nothing happens
        r.Click(w.cmdMethodEdit);
        EXPECT_EQ(w.aMethodState[7][0], "1");
        textAnswers = {"MOUSE POISON"};
        // Key 13 on the list works as the Edit command. It marks the stored row "E" with the new
        // text and sets method 7 to state "2".
        r.PressKey(w.lvMethodOverdosed, 13);
        EXPECT_EQ(GetPiece(w.aOverdoseRows[2], "^", 4, 5), "E^MOUSE POISON");
        EXPECT_EQ(w.lvMethodOverdosed.ListItems()(2).SubItem(frmSuicide::kColAction), "E");
        EXPECT_EQ(w.aMethodState[7][0], "2");
        // A row without OTHER has no text to edit.
        r.ChooseRow(w.lvMethodOverdosed, 1);
        r.DblClick(w.lvMethodOverdosed);
        // Two prompts were shown, one from Edit and one from the key. Double-clicking the
        // ACETAMINOPHEN row asked nothing.
        EXPECT_EQ(textRequests.size(), asked + 2);
    });
}

TEST_F(SuicideTest, OnlyTheWordOtherOpensTheLocationText) {
    InForm("", [&](frmSuicide &w) {
        auto &r = Robot::Get();
        // The extra items check how the match works. "OTHER PLACE" stays closed while " other "
        // opens, so the choice must equal the word OTHER as a whole once the spaces are trimmed,
        // in any case.
        w.cboActLocation.AddItem("OTHER PLACE");
        w.cboActLocation.AddItem(" other ");
        const std::pair<const char *, bool> cases[] = {
            {"HOME", false}, {"OTHER", true}, {"OTHER PLACE", false}, {" other ", true}, {"UNKNOWN", false}};
        for (const auto &[text, open] : cases) {
            SCOPED_TRACE(text);
            r.Choose(w.cboActLocation, text);
            EXPECT_EQ(w.txtActLocation.Enabled(), open);
            // ROOF is typed under each open choice. The next closed choice must find the text
            // cleared, which shows that leaving an OTHER choice empties its text.
            if (open) r.Type(w.txtActLocation, "ROOF");
            else EXPECT_EQ(w.txtActLocation.Text(), "");
        }
        r.Choose(w.cboEducation, "HIGH SCHOOL GRADUATE");
        EXPECT_FALSE(w.txtEducation.Enabled());
        r.Choose(w.cboEducation, "LESS THAN 12 YEARS");
        EXPECT_TRUE(w.txtEducation.Enabled());
        // Leaving "Previous Attempts" shows the methods.
        r.ClickTab(w.SSTab1, frmSuicide::kPageNarrative);
        r.Focus(w.cboPreviousAttempts);
        r.Focus(w.txtCaseNbr);
        EXPECT_EQ(w.SSTab1.Tab(), frmSuicide::kPageMethod);
        // Ctrl+T and Ctrl+Shift+T turn the pages round.
        r.PressKey(w.txtCaseNbr, 'T', zor::vbCtrlMask);
        EXPECT_EQ(w.SSTab1.Tab(), frmSuicide::kPageSubstance);
        r.PressKey(w.txtCaseNbr, 'T', zor::vbCtrlMask | zor::vbShiftMask);
        r.PressKey(w.txtCaseNbr, 'T', zor::vbCtrlMask | zor::vbShiftMask);
        EXPECT_EQ(w.SSTab1.Tab(), frmSuicide::kPageNarrative);
    });
}

// Each typed value is saved on a new form. A refused value shows its message, keeps the window and
// returns focus to txtDate. An accepted one files the internal date as piece 6 of node 0.
TEST_F(SuicideTest, TheDateOfActIsRequiredADateAndNotLaterThanToday) {
    struct Case {
        const char *typed;
        const char *message; // "" when the form is filed
        const char *filed;   // the internal date filed
    } const cases[] = {
        {"", "No value entered for required field Date of Act!", ""},
        {"13/45/25", "Enter a date for Date of Act!", ""},
        {"06/16/25", "Date of Act cannot be later than Today!", ""},
        {"T+1", "Date of Act cannot be later than Today!", ""},
        {"T", "", "3250615"},
        {"06/15/25", "", "3250615"},
        {"T-3", "", "3250612"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // LastForm is read before each attempt so that a refused save can be shown to have filed
        // nothing.
        const std::string before = LastForm();
        InForm("", [&](frmSuicide &w) {
            auto &r = Robot::Get();
            r.Retype(w.txtDate, c.typed);
            if (*c.message) r.ExpectMsgBox(c.message);
            r.Click(w.cmdSave);
            EXPECT_EQ(w.IsLoaded(), *c.message != 0);
            if (*c.message) {
                ASSERT_NE(zor::Screen::ActiveControl(), nullptr);
                EXPECT_EQ(zor::Screen::ActiveControl()->Name(), "txtDate");
            }
        });
        if (*c.message) {
            EXPECT_EQ(LastForm(), before);
            continue;
        }
        EXPECT_EQ(GetPiece(Node({LastForm(), "0"}), "^", 6), c.filed);
    }
}

// The number joins the facility code, the date of act as MMDDYYYY and the patient IEN, padded with
// zeros to ten digits. For example, 505101 + 06032025 + 0000000001 gives the first expected value.
TEST_F(SuicideTest, TheCaseNumberIsFacilityDateAndPaddedPatient) {
    auto &g = env->Server().globals();
    // A new form of patient 1; of an eleven-digit patient; in a division without code.
    struct Case {
        const char *name;
        std::string patient;
        bool facilityCode;
        std::string expected;
    } const cases[] = {
        {"padded", "1", true, "505101060320250000000001"},
        {"eleven digits", "12345678901", true, "5051010603202512345678901"},
        {"no facility code", "1", false, "???060320250000000001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gsPatientIEN = c.patient;
        // The facility code is the twelfth caret piece of node ("1","0") in ZORLOC. The value "1"
        // alone leaves that piece empty.
        g.set("ZORLOC", {"1", "0"}, c.facilityCode ? "1^^^^^^^^^^^505101" : "1");
        InForm("", [&](frmSuicide &w) {
            Robot::Get().Retype(w.txtDate, "06/03/25");
            Robot::Get().Click(w.cmdSave);
        });
        const std::string form = LastForm();
        EXPECT_EQ(GetPiece(Node({form, "0"}), "^", 1), c.expected);
        EXPECT_EQ(GetPiece(Node({form, "0"}), "^", 4), c.patient);
    }
    // The patient and the location node are put back so that the tests below start from patient 1
    // and code 505101.
    gsPatientIEN = "1";
    g.set("ZORLOC", {"1", "0"}, "1^^^^^^^^^^^505101");

    // A changed date recomposes an edited form's number.
    InForm("1", [&](frmSuicide &w) {
        // Only the date changed, and the stored number of form 1 is rebuilt from 05/31/25.
        Robot::Get().Retype(w.txtDate, "05/31/25");
        Robot::Get().Click(w.cmdSave);
    });
    EXPECT_EQ(GetPiece(Node({"1", "0"}), "^", 1), "505101053120250000000001");

    // Another patient's form opened from the list of every patient's forms
    // keeps that patient, in its banner and its number.
    gbChartMode = kFalse;
    InForm("3", [&](frmSuicide &w) {
        EXPECT_EQ(w.lblName.Caption(), "OTHERS,OLIVE");
        EXPECT_EQ(w.lblSSN.Caption(), "222334444");
        EXPECT_EQ(w.lblChartNo.Caption(), "OO-2002");
        Robot::Get().Click(w.cmdSave);
    });
    EXPECT_EQ(GetPiece(Node({"3", "0"}), "^", 1), "505101012020250000000002");
    EXPECT_EQ(GetPiece(Node({"3", "0"}), "^", 4), "2");
    EXPECT_EQ(gsPatientIEN, "1");
}

// Fills every field of a new form and reads back each node it files. The form becomes record 4,
// after stored records 1 to 3.
TEST_F(SuicideTest, ANewFormIsFiledWithEveryEntry) {
    InForm("", [&](frmSuicide &w) {
        auto &r = Robot::Get();
        r.Type(w.txtCaseNbr, "L-9");
        r.Retype(w.txtDate, "06/10/25");
        // The handler is registered before the click that opens the chooser, because the chooser
        // runs as a modal window.
        r.OnModal("frmChoose", [&](zor::Form &f) {
            // The one community found is taken at once.
            r.Type(f, "txtEntry", "CHEY");
            r.Click(f, "cmdDisplay");
        });
        r.Click(w.cmdCommunityOfAct);
        EXPECT_EQ(w.lblCommunityOfAct.Caption(), "CHEYENNE FORKS");
        r.OnModal("frmChoose", [&](zor::Form &f) {
            r.ChooseRow(dynamic_cast<frmChoose &>(f).lvItems, "HOSPITALIZED");
            r.Click(f, "cmdOK");
        });
        r.Click(w.cmdDisposition);
        // The disposition text stays disabled once HOSPITALIZED is picked, in contrast to the
        // stored OTHER DISPOSITION.
        EXPECT_FALSE(w.txtDisposition.Enabled());
        r.Choose(w.cboRelationship, "MARRIED");
        r.Choose(w.cmbEmployed, "STUDENT");
        r.Choose(w.cboEducation, "LESS THAN 12 YEARS");
        r.Type(w.txtEducation, "10");
        r.Choose(w.cboAct, "IDEATION");
        r.Choose(w.cboActLocation, "OTHER");
        r.Type(w.txtActLocation, "BRIDGE");
        r.Choose(w.cboPreviousAttempts, "NONE");
        r.Click(w.chkMethod[4]);
        r.Click(w.chkMethod[7]);
        textAnswers = {"LAMP OIL"};
        ChooseEntries(w.cmdMethodAdd, {"ACETAMINOPHEN", "OTHER"});
        r.Click(w.chkMethod[8]);
        r.Type(w.txtMethodOther, "FIRE");
        r.ClickTab(w.SSTab1, frmSuicide::kPageSubstance);
        r.Click(w.chkSubstance[2]);
        ChooseEntries(w.cmdDrugsAdd, {"ALCOHOL"});
        r.ClickTab(w.SSTab1, frmSuicide::kPageFactors);
        r.Click(w.chkConFact[8]);
        r.Click(w.chkConFact[13]);
        r.Type(w.txtConFactOther, "EVICTION");
        r.ClickTab(w.SSTab1, frmSuicide::kPageNarrative);
        r.Retype(w.txtDescription, "First line\r\nSecond line");
        r.Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
    });
    const std::string f = LastForm();
    ASSERT_EQ(f, "4");
    // Node 0 has the number in piece 1, L-9 in piece 2, the provider "2" in piece 3, patient "1"
    // in piece 4 and the date of act in piece 6. Piece 18 equals today's internal date from the
    // date test.
    EXPECT_EQ(Node({f, "0"}), "505101061020250000000001^L-9^2^1^4^3250610^2^2^^^1^10^1^0^6^^^3250615^^^^^^^1^2");
    EXPECT_EQ(Node({f, "14"}), "BRIDGE");
    std::vector<std::string> methods, drugs, factors, substances;
    // Methods are filed under node 11 in the order checked: 4, 7 and 8 with its text FIRE. The
    // drugs of method 7, the second entry, are filed under ("11","2","11").
    for (const char *m : {"1", "2", "3"}) methods.push_back(Node({f, "11", m, "0"}));
    EXPECT_EQ(methods, (std::vector<std::string>{"4", "7", "8^FIRE"}));
    for (const char *d : {"1", "2"}) drugs.push_back(Node({f, "11", "2", "11", d, "0"}));
    EXPECT_EQ(drugs, (std::vector<std::string>{"1", "3^LAMP OIL"}));
    // The ALCOHOL row is filed as code "1" under node 15. The factors go under node 13, and each
    // line of the narrative is filed as its own entry under node 41.
    EXPECT_EQ(Node({f, "15", "1", "0"}), "1");
    for (const char *c : {"1", "2"}) factors.push_back(Node({f, "13", c, "0"}));
    EXPECT_EQ(factors, (std::vector<std::string>{"8", "13^EVICTION"}));
    EXPECT_EQ(Node({f, "41", "1", "0"}), "First line");
    EXPECT_EQ(Node({f, "41", "2", "0"}), "Second line");
}

// EditStoredForm makes a fixed set of changes to form 1. The checks afterwards show which stored
// entries are rewritten, kept, added or removed.
TEST_F(SuicideTest, AnEditedFormFilesItsChangesAndRemovals) {
    InForm("1", [&](frmSuicide &w) {
        auto &r = Robot::Get();
        EditStoredForm(w);
        r.Choose(w.cbolLethality, "HIGH");
        r.Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
    });
    // Method 7 rewritten, its stored drugs untouched and one added; 8 gone; 3 added.
    EXPECT_EQ(Node({"1", "11", "1", "0"}), "7");
    EXPECT_EQ(Node({"1", "11", "1", "11", "1", "0"}), "1");
    EXPECT_EQ(Node({"1", "11", "1", "11", "2", "0"}), "3^RAT POISON");
    EXPECT_EQ(Node({"1", "11", "1", "11", "3", "0"}), "2");
    EXPECT_FALSE(Exists({"1", "11", "2"}));
    EXPECT_EQ(Node({"1", "11", "3", "0"}), "3");
    EXPECT_FALSE(Exists({"1", "15", "1"}));
    EXPECT_FALSE(Exists({"1", "15", "2"}));
    EXPECT_EQ(GetPiece(Node({"1", "0"}), "^", 26), "1");
    EXPECT_EQ(GetPiece(Node({"1", "0"}), "^", 24), "4");
    EXPECT_FALSE(Exists({"1", "13", "1"}));
    EXPECT_EQ(Node({"1", "13", "2", "0"}), "13^LOST HIS JOB");

    // Unchecking a method never stored removes nothing; a stored one in
    // state "2" (its drugs changed) is removed with its drugs.
    InForm("1", [&](frmSuicide &w) {
        auto &r = Robot::Get();
        r.Click(w.chkMethod[1]);
        r.Click(w.chkMethod[1]);
        r.ChooseRow(w.lvMethodOverdosed, 1);
        r.Click(w.cmdMethodDelete);
        ChooseEntries(w.cmdMethodAdd, {"ACETAMINOPHEN"});
        // Deleting and adding a drug moves method 7 to state "2" before it is unchecked. Its entry
        // ("11","1") is then removed together with its drugs, while method 3 remains.
        EXPECT_EQ(w.aMethodState[7][0], "2");
        r.Click(w.chkMethod[7]);
        r.Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
    });
    EXPECT_FALSE(Exists({"1", "11", "1"}));
    EXPECT_EQ(Node({"1", "11", "3", "0"}), "3");
}

// FilerTap fails the request whose turn equals failAt. Here the first request, the removal of
// method 8, is refused.
TEST_F(SuicideTest, AFailedRemovalOrUpdateIsReportedAndTheWindowStays) {
    FilerTap tap;
    env->Server().registerProcedure("WEX FILER", tap.Procedure());
    tap.failAt = 1;
    tap.failText = "The node is locked.";
    InForm("1", [&](frmSuicide &w) {
        auto &r = Robot::Get();
        r.Click(w.chkMethod[8]);
        r.Retype(w.txtCaseNbr, "C-101X");
        // The message lists both steps as not saved. The single recorded request shows that filing
        // stopped at the first failure and the form update was never sent.
        r.ExpectMsgBox("Suicide File Update Failed - DeleteNode: The node is locked.\r\n\r\n"
                       "Not saved:\r\n"
                       "  the removal of the method Other\r\n"
                       "  the changes to the suicide form\r\n\r\n"
                       "Save again to save what is not saved.");
        r.Click(w.cmdSave);
        EXPECT_TRUE(w.IsLoaded());
        // Nothing else was filed; the second save files the whole form once.
        EXPECT_EQ(tap.requests.size(), 1u);
        EXPECT_TRUE(Exists({"1", "11", "2"}));
        EXPECT_EQ(GetPiece(Node({"1", "0"}), "^", 2), "C-101");
        // The second save removes method 8 and writes C-101X. This proves that the unsaved steps
        // were kept for the retry.
        r.Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
    });
    EXPECT_FALSE(Exists({"1", "11", "2"}));
    EXPECT_EQ(GetPiece(Node({"1", "0"}), "^", 2), "C-101X");

    // A failed update keeps the window; the next save sends it again.
    tap.requests.clear();
    tap.failAt = 1;
    InForm("2", [&](frmSuicide &w) {
        auto &r = Robot::Get();
        r.Retype(w.txtCaseNbr, "C-9");
        r.ExpectMsgBox("Suicide File Update Failed - The node is locked.\r\n\r\n"
                       "Not saved:\r\n"
                       "  the changes to the suicide form\r\n\r\n"
                       "Save again to save what is not saved.");
        r.Click(w.cmdSave);
        EXPECT_TRUE(w.IsLoaded());
        r.Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
    });
    EXPECT_EQ(GetPiece(Node({"2", "0"}), "^", 2), "C-9");
}

// A removal whose answer was lost is read back and found; the refused
// update of the form after it names the removal once, among what was saved.
TEST_F(SuicideTest, ARemovalFoundAfterItsAnswerWasLostIsNamedOnce) {
    FilerTap tap;
    env->Server().registerProcedure("WEX FILER", tap.Procedure());
    tap.failAt = 2;
    tap.failText = "The node is locked.";
    InForm("1", [&](frmSuicide &w) {
        auto &r = Robot::Get();
        r.Click(w.chkMethod[8]);
        env->Server().dropRequestNamed("WEX FILER", true);
        // The lost removal is read back and listed under Saved. The message has no closing "Save
        // again" sentence.
        r.ExpectMsgBox("Suicide File Update Failed - The node is locked.\r\n\r\n"
                       "Saved:\r\n"
                       "  the removal of the method Other\r\n"
                       "Not saved:\r\n"
                       "  the changes to the suicide form\r\n\r\n");
        r.Click(w.cmdSave);
        EXPECT_TRUE(w.IsLoaded());
        EXPECT_FALSE(Exists({"1", "11", "2"}));
        // The second save files the form alone.
        r.Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
    });
    // Three requests were made: the removal, the refused update and the second save's update. The
    // removal was not sent again.
    EXPECT_EQ(tap.requests.size(), 3u);
}

TEST_F(SuicideTest, TheChartListsFollowASaveFromTheChartOnly) {
    gbChartMode = kTrue;
    // ZOR GETDBS is stubbed to return one line so that the diabetes view has rows to compare.
    gsDataViewEnd = "12/31/25";
    env->Server().registerProcedure("ZOR GETDBS", [](varnix::Session &, const varnix::Request &) {
        return std::string("1\x1e"
                           "DIABETES SUMMARY LINE\x1e");
    });
    // Each add opens the form modally from the given button. It sets the date, chooses SELF-INJURY
    // and saves, so that every new row can be identified by its date.
    auto addFrom = [&](zor::CommandButton &add, const char *date) {
        Robot::Get().OnModal("frmSuicide", [&, date](zor::Form &f) {
            auto &w = dynamic_cast<frmSuicide &>(f);
            Robot::Get().Retype(w.txtDate, date);
            Robot::Get().Choose(w.cboAct, "SELF-INJURY");
            Robot::Get().Click(w.cmdSave);
        });
        Robot::Get().Click(add);
    };
    InChart([&](frmChart &c) {
        auto &r = Robot::Get();
        r.ClickTab(c.tabChart, frmChart::TabBH);
        r.ClickTab(c.tabBHV, 4);
        ASSERT_EQ(c.lvSuicide.ListItems().Count(), 2);
        // From the BH tab: lvSuicide only, while lvSpecials shows nothing.
        addFrom(c.BH().cmdSuicideAdd, "06/12/25");
        ASSERT_EQ(c.lvSuicide.ListItems().Count(), 3);
        // The newest row is placed first and selected. Its last column holds the new record IEN,
        // 4.
        EXPECT_EQ(Rows(c.lvSuicide)[0], "06/12/25||CLINICIAN,CASEY|SELF-INJURY|4");
        EXPECT_TRUE(c.lvSuicide.ListItems()(1).Selected());
        EXPECT_EQ(c.lvSpecials.ListItems().Count(), 0);

        // The Specials tab's suicide view: both lists.
        r.ClickTab(c.tabChart, frmChart::TabSpecials);
        // The suicide view of lvSpecials shows the same 3 forms. An add there updates both lists,
        // and record 5 becomes the new first row.
        r.Click(c.cmdSuicide);
        ASSERT_EQ(c.lvSpecials.ListItems().Count(), 3);
        addFrom(c.Specials().cmdSuiAdd, "06/14/25");
        EXPECT_EQ(c.lvSpecials.ListItems().Count(), 4);
        EXPECT_EQ(c.lvSuicide.ListItems().Count(), 4);
        EXPECT_EQ(c.lvSpecials.ListItems()(1).SubItem(4), "5");

        // An edit from the suicide view rewrites the row in both.
        r.ChooseRow(c.lvSpecials, 3);
        Robot::Get().OnModal("frmSuicide", [&](zor::Form &f) {
            auto &w = dynamic_cast<frmSuicide &>(f);
            Robot::Get().Retype(w.txtCaseNbr, "NEWNO");
            Robot::Get().Click(w.cmdSave);
        });
        r.DblClick(c.lvSpecials);
        EXPECT_EQ(Rows(c.lvSpecials)[2], "06/01/25|NEWNO|CLINICIAN,CASEY|ATTEMPT|1");
        EXPECT_TRUE(c.lvSpecials.ListItems()(3).Selected());
        EXPECT_EQ(Rows(c.lvSuicide)[2], "06/01/25|NEWNO|CLINICIAN,CASEY|ATTEMPT|1");

        // Another view keeps its rows.
        r.Click(c.cmdDiabCare);
        const std::vector<std::string> diabetes = Rows(c.lvSpecials);
        r.ClickTab(c.tabChart, frmChart::TabBH);
        addFrom(c.BH().cmdSuicideAdd, "06/13/25");
        EXPECT_EQ(Rows(c.lvSpecials), diabetes);
        EXPECT_EQ(c.lvSuicide.ListItems().Count(), 5);

        // Opened from the list of every patient's forms: no list changes.
        const std::vector<std::string> before = Rows(c.lvSuicide);
        // Chart mode is switched off only for this save and then switched back on. The case number
        // still reaches the server, as the check after the chart shows.
        gbChartMode = kFalse;
        InForm("1", [&](frmSuicide &w) {
            Robot::Get().Retype(w.txtCaseNbr, "ELSE-1");
            Robot::Get().Click(w.cmdSave);
        });
        gbChartMode = kTrue;
        EXPECT_EQ(Rows(c.lvSuicide), before);
    });
    EXPECT_EQ(GetPiece(Node({"1", "0"}), "^", 2), "ELSE-1");
}

TEST_F(SuicideTest, AnotherPatientsSensitiveFormPassesThePatientCheckFirst) {
    // Counts the subscripts that follow "0" under ("2","50") in the DGSL global. A logged access
    // to patient 2 shows as one more entry.
    auto accesses = [this] {
        int n = 0;
        auto &g = env->Server().globals();
        for (std::string e = g.order("DGSL", {"2", "50", "0"}); !e.empty(); e = g.order("DGSL", {"2", "50", e})) ++n;
        return n;
    };
    // With these settings, patient 2's form is guarded for this user, and each access is logged
    // only when accepted.
    gbPIMS53 = kTrue;
    gbCheckOwnRecord = kFalse;
    gbLogAllAccess = kFalse;
    gsUserSSN = "900000002";
    // Refused: the form closes unseen.
    Robot::Get().OnModal("frmSensitivePatient", [](zor::Form &f) { Robot::Get().Click(f, "cmdCancel"); });
    gbEditMode = kTrue;
    gsBHRecordIEN = "3";
    PatientOpeners().Suicide();
    EXPECT_FALSE(Robot::Get().IsLoaded("frmSuicide"));
    EXPECT_EQ(accesses(), 0);
    // Accepted: the access is logged under that patient and the form shows.
    Robot::Get().OnModal("frmSensitivePatient", [](zor::Form &f) { Robot::Get().Click(f, "cmdOK"); });
    // Accepting the check logs exactly one access and shows patient 2's banner.
    InForm("3", [](frmSuicide &w) { EXPECT_EQ(w.lblName.Caption(), "OTHERS,OLIVE"); });
    EXPECT_EQ(accesses(), 1);
    // The current patient's own form asks nothing.
    InForm("1", [](frmSuicide &w) { EXPECT_EQ(w.lblName.Caption(), "SUICIDE,SAM"); });
    EXPECT_EQ(gsPatientIEN, "1");
}

// Each case clears or keeps the date and then closes, answering the save question with the given
// button. A Yes answer runs the same check as Save, so an empty date shows its message and keeps
// the window.
TEST_F(SuicideTest, ClosingUnsavedAsksFirst) {
    struct Case {
        const char *name;
        int answer;
        const char *date;
        bool closes, filed;
    } const cases[] = {
        {"Yes saves and closes", zor::vbYes, "06/01/25", true, true},
        {"No closes unsaved", zor::vbNo, "06/01/25", true, false},
        {"Cancel stays", zor::vbCancel, "06/01/25", false, false},
        {"Yes with a failed check stays", zor::vbYes, "", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = LastForm();
        InForm("", [&](frmSuicide &w) {
            auto &r = Robot::Get();
            r.Retype(w.txtDate, c.date);
            r.ExpectMsgBox("Save Data before closing?", c.answer);
            if (!*c.date) r.ExpectMsgBox("No value entered for required field Date of Act!");
            r.Click(w.cmdClose);
            EXPECT_EQ(w.IsLoaded(), !c.closes);
        });
        // A new LastForm value after the attempt means the Yes case filed a form; every other case
        // leaves it unchanged.
        EXPECT_EQ(LastForm() != before, c.filed);
    }
    // After a save the window closes without asking.
    InForm("2", [&](frmSuicide &w) {
        // A form that has just been saved closes directly. No question is expected here, so no
        // message box is queued.
        Robot::Get().Click(w.cmdSave);
        EXPECT_FALSE(w.IsLoaded());
    });
}

// Record 99 cannot be read, so the opener shows the server's message and never loads the window.
// LastForm stays "3", so nothing was filed.
TEST_F(SuicideTest, AFormThatCannotBeReadClosesWithItsMessage) {
    Robot::Get().ExpectMsgBox("KELVO SUICIDE FORMS is not open!");
    gbEditMode = kTrue;
    gsBHRecordIEN = "99";
    PatientOpeners().Suicide();
    EXPECT_FALSE(Robot::Get().IsLoaded("frmSuicide"));
    EXPECT_EQ(LastForm(), "3");
}

} // namespace behavioral_suicide_test_cases
