// The referral save end to end: the checks, and what reaches the stand-in's
// globals for a new referral, a modified one and its findings lines.
#include "referral_form_env.h"

#include "varnix/server/reply.h"
#include "zorvane/referral/frmListDX.h"
#include "zorvane/referral/frmSCat.h"
#include "zorvane/referral/frmSivraDocuments.h"

#include <algorithm>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace referral_save_test_cases {

using namespace zorvane;
using namespace referral_form_env;

class ReferralSave : public ReferralForm {
protected:
    void SetUp() override {
        ReferralForm::SetUp();
        ConnectReferralForm();
        real_ = env->Server().procedure("WEX FILER");
    }
    varnix::Procedure real_;
    std::string Node(const std::string &global, const varnix::Subs &subs) {
        return env->Server().globals().get(global, subs);
    }
    int Filings() { return env->Server().requestCount("WEX FILER"); }
    static std::string Piece(const std::string &t, int n) {
        size_t s = 0;
        for (int i = 1; i < n; ++i) {
            s = t.find('^', s);
            if (s == std::string::npos) return std::string();
            ++s;
        }
        return t.substr(s, t.find('^', s) - s);
    }
};

TEST_F(ReferralSave, TheChecksInOrderFileNothing) {
    auto &r = Robot::Get();
    OpenForm(0, [&](frmSivra &f) {
        const int before = Filings();
        struct Step {
            std::function<void()> set;
            std::string message;
            zor::Control *focus;
        };
        const Step steps[] = {
            {[&] { r.Retype(f.txtInitDate, ""); }, "Initiated Date Not Entered!", &f.txtInitDate},
            {[&] { r.Retype(f.txtInitDate, "XYZ"); }, "Initiated Date Is Not A Proper Date!", &f.txtInitDate},
            {[&] { r.Retype(f.txtInitDate, "T"); }, "Purpose Of Referral Not Entered!", &f.txtPurpose},
            {[&] { r.Retype(f.txtPurpose, "KNEE"); }, "Priority Not Entered!", &f.txtPriority},
            {[&] { r.Retype(f.txtPriority, "00"); }, "Priorities Must Be Between 1 and 99!", &f.txtPriority},
            {[&] {
                 r.Retype(f.txtPriority, "1");
                 r.OnModal("frmChoose", [&](zor::Form &d) { r.Click(d, "cmdExit"); });
             },
             "ICD Category Was Not Chosen!", nullptr},
            {[&] {
                 r.OnModal("frmChoose", [&](zor::Form &d) { ChooseIn(d, "MUSCULOSKELETAL"); });
                 r.Click(f.cmdICD);
                 r.OnModal("frmChoose", [&](zor::Form &d) { r.Click(d, "cmdExit"); });
             },
             "CPT Category Was Not Chosen!", nullptr},
            {[&] {
                 r.OnModal("frmChoose", [&](zor::Form &d) { ChooseIn(d, "SURGERY"); });
                 r.Click(f.cmdCPT);
             },
             "Primary Vendor Was Not Chosen!", &f.rbRefType[0]},
            {[&] {
                 r.OnModal("frmChoose", [&](zor::Form &d) { ChooseIn(d, "VALLEY ORTHOPEDICS"); });
                 r.Click(f.cmdVendor);
                 r.Click(f.cmdAddFindings);
             },
             "Click OK or Cancel to continue!", &f.cmdOkFindings},
            {[&] {
                 r.Click(f.cmdCancelFindings);
                 r.Retype(f.txtPurpose, "KNEE^HIP");
             },
             "Purpose Of Referral", &f.txtPurpose},
        };
        for (const Step &s : steps) {
            s.set();
            r.ExpectMsgBox(s.message);
            r.Click(f.cmdSave);
            ASSERT_TRUE(f.IsLoaded()) << s.message;
            if (s.focus) {
                EXPECT_TRUE(s.focus->HasFocus()) << s.message;
            }
        }
        EXPECT_EQ(f.txtInitDate.Text(), "03/14/26");
        EXPECT_EQ(Filings(), before);
    });
}

TEST_F(ReferralSave, AModifiedReferralIsFiledInPlace) {
    auto &r = Robot::Get();
    OpenForm(RowOf("2024-0021"), [&](frmSivra &f) {
        r.Retype(f.txtPurpose, "HIP REVISION");
        r.Retype(f.txtNotes, "");
        // In-house: the vendor goes, the other provider stays.
        r.Click(f.rbRefType[2]);
        r.OnModal("frmChoose", [&](zor::Form &d) { ChooseIn(d, "OPTOMETRY"); });
        r.Click(f.cmdVendor);
        // A stored line edited, one removed, one added.
        r.ChooseRow(f.lvMedHXFindings, 1);
        r.Click(f.cmdEditFindings);
        r.Retype(f.txtFindings, "PAIN DAY AND NIGHT");
        r.Click(f.cmdOkFindings);
        r.ChooseRow(f.lvMedHXFindings, 2);
        r.Click(f.cmdDeleteFindings);
        r.Click(f.cmdAddFindings);
        r.Type(f.txtFindings, "new line");
        r.Click(f.cmdOkFindings);
        ASSERT_EQ(f.lvMedHXFindings.ListItems().Count(), 2);
        EXPECT_EQ(f.lvMedHXFindings.ListItems()(1).SubItem(2), "1");
        EXPECT_EQ(f.lvMedHXFindings.ListItems()(1).Text(), "03/14/26");
        r.Click(f.cmdSave);
        EXPECT_FALSE(f.IsLoaded());
    });
    const std::string zero = Node("SIVRAREF", {"21", "0"});
    EXPECT_EQ(Node("SIVRAREF", {"21", "12", "1", "0"}), "HIP REVISION");
    // The notes emptied in the box are gone; the days to schedule stay.
    EXPECT_EQ(env->Server().globals().data("SIVRAREF", {"21", "15"}), 0);
    EXPECT_EQ(Node("SIVRAREF", {"21", "13"}), "^30");
    auto piece = [](const std::string &t, int n) {
        size_t s = 0;
        for (int i = 1; i < n; ++i) s = t.find('^', s) + 1;
        return t.substr(s, t.find('^', s) - s);
    };
    EXPECT_EQ(piece(zero, 4), "N");
    EXPECT_EQ(piece(zero, 7), "");  // vendor emptied by the type
    EXPECT_EQ(piece(zero, 9), "2"); // other provider kept
    EXPECT_EQ(piece(zero, 2), "2024-0021");
    // An in-patient keeps its expected dates.
    const std::string eleven = Node("SIVRAREF", {"21", "11"});
    EXPECT_EQ(piece(eleven, 5), "3240130");
    EXPECT_EQ(piece(eleven, 7), "3240202");
    EXPECT_EQ(piece(eleven, 9), "3");
    // Findings: 1 rewritten, 3 deleted, one new.
    EXPECT_EQ(Node("SIVRACOM", {"1", "1", "1", "0"}), "PAIN DAY AND NIGHT");
    EXPECT_EQ(Node("SIVRACOM", {"3", "0"}), "");
    EXPECT_EQ(Node("SIVRACOM", {"4", "1", "1", "0"}), "NEW LINE");
    EXPECT_EQ(piece(Node("SIVRACOM", {"4", "0"}), 3), "21");
}

TEST_F(ReferralSave, ANewReferralTakesTheNextNumbers) {
    auto &r = Robot::Get();
    for (const char *expected : {"5051012642", "5051012643"}) {
        OpenForm(0, [&](frmSivra &f) {
            FillNew(f);
            r.Click(f.cmdSave);
            EXPECT_FALSE(f.IsLoaded());
        });
        EXPECT_EQ(gsRefNumber, expected);
        const std::string zero = Node("SIVRAREF", {gsReferralIEN, "0"});
        EXPECT_NE(zero.find(expected), std::string::npos) << zero;
    }
    // The facility's last number handed out counted up with each read.
    EXPECT_EQ(Piece(Node("SIVRAYR", {"1", "0"}), 7), "43");
    // The snapshot of the patient and the coverage at today.
    const std::string exp = Node("SIVRAREF", {gsReferralIEN, "51"});
    EXPECT_EQ(exp.substr(0, exp.find('^')), "REFERRAL,RUTH");
    EXPECT_NE(exp.find("Y^N^Y"), std::string::npos) << exp;
    EXPECT_NE(exp.find("505101"), std::string::npos) << exp;
    // An out-patient referral without a number of visits is one visit.
    EXPECT_EQ(Piece(Node("SIVRAREF", {gsReferralIEN, "11"}), 11), "1");
}

TEST_F(ReferralSave, AnInPatientReferralFilesItsStayDiagnosesAndProcedures) {
    auto &r = Robot::Get();
    OpenForm(0, [&](frmSivra &f) {
        FillNew(f);
        r.Click(f.rbPatType[0]);
        r.OnModal("frmPatType", [&](zor::Form &d) {
            auto &p = dynamic_cast<frmPatType &>(d);
            r.Retype(p.txtAdmDate, "03/20/26");
            r.Type(p.txtLengthOfStay, "5");
            r.Click(p.cmdOK);
        });
        r.Click(f.cmdPatType);
        // One narrative on file, one new, one diagnosis without.
        ChooseCodes(f.cmdDx, {{"M17", "knee pain"}, {"M25", ""}});
        ChooseCodes(f.cmdPx, {{"29881", "scope of the right knee"}});
        r.Click(f.cmdSave);
        EXPECT_FALSE(f.IsLoaded());
    });
    const std::string eleven = Node("SIVRAREF", {gsReferralIEN, "11"});
    EXPECT_EQ(Piece(eleven, 5), "3260320");
    EXPECT_EQ(Piece(eleven, 7), "3260325");
    EXPECT_EQ(Piece(eleven, 9), "5");
    EXPECT_EQ(Piece(eleven, 11), "");
    EXPECT_EQ(Piece(Node("SIVRAREF", {gsReferralIEN, "0"}), 14), "I");
    const std::string dx1 = Node("SIVRADX", {"1", "0"}), dx2 = Node("SIVRADX", {"2", "0"});
    EXPECT_EQ(dx1, "1^1^" + gsReferralIEN + "^P^^1");
    EXPECT_EQ(dx2, "2^1^" + gsReferralIEN + "^P");
    EXPECT_EQ(Node("SIVRAPX", {"1", "0"}), "1^1^" + gsReferralIEN + "^P^^2");
    EXPECT_EQ(Node("ZORPN", {"2", "0"}), "SCOPE OF THE RIGHT KNEE");
    EXPECT_EQ(Node("ZORPN", {"3", "0"}), "");
}

TEST_F(ReferralSave, ModifyFilesOnlyConfirmedDocuments) {
    auto &r = Robot::Get();
    env->SetUserKeys([] {
        auto keys = kAllKeys;
        keys.push_back("GTKUKCR"); // the documents' OK
        return keys;
    }(), false);
    auto move = [&](zor::ListView &from, const std::string &text) {
        r.ChooseRow(from, text);
        r.DblClick(from);
    };
    // Untouched documents stay as stored when the dialog was closed.
    OpenForm(RowOf("2024-0021"), [&](frmSivra &f) {
        r.OnModal("frmSivraDocuments", [&](zor::Form &form) {
            auto &d = dynamic_cast<frmSivraDocuments &>(form);
            move(d.lvSivra, "SPECIALTY CLINIC NOTES");
            r.Click(d.cmdCancel);
        });
        r.Click(f.cmdInclude);
        EXPECT_FALSE(f.bDcmtsRequested);
        r.Click(f.cmdSave);
        EXPECT_FALSE(f.IsLoaded());
    });
    EXPECT_EQ(Node("SIVRAREF", {"21", "4"}), "Y^^^^Y");
    EXPECT_EQ(Node("SIVRAREF", {"21", "5", "2", "0"}), "PHOTOS OF THE WOUND");
    // Confirmed: the visit form goes, the clinic notes come, the face
    // sheet stays; the misc text replaces the stored lines.
    OpenForm(RowOf("2024-0021"), [&](frmSivra &f) {
        r.OnModal("frmSivraDocuments", [&](zor::Form &form) {
            auto &d = dynamic_cast<frmSivraDocuments &>(form);
            move(d.lvChosenSivra, "POLVAN VISIT FORM");
            move(d.lvSivra, "SPECIALTY CLINIC NOTES");
            r.Retype(d.txtMiscDoc, "ONLY THE LAST NOTE");
            r.Click(d.cmdOK);
        });
        r.Click(f.cmdInclude);
        EXPECT_TRUE(f.bDcmtsRequested);
        r.Click(f.cmdSave);
        EXPECT_FALSE(f.IsLoaded());
    });
    EXPECT_EQ(Node("SIVRAREF", {"21", "4"}), "^Y^^^Y");
    EXPECT_EQ(Node("SIVRAREF", {"21", "5", "1", "0"}), "ONLY THE LAST NOTE");
    EXPECT_EQ(Node("SIVRAREF", {"21", "5", "2", "0"}), "");
}

// Local service categories are reconciled with the stored ones only once
// the categories dialog was confirmed (gbRefHasServiceCategories, which
// the form's load clears): kept, deleted and added with the right entries.
TEST_F(ReferralSave, ConfirmedCategoriesAreReconciledWithTheStoredOnes) {
    auto &r = Robot::Get();
    auto stored = [&](const std::string &referral) {
        std::vector<std::string> out;
        for (const char *sub : {"1", "2", "3", "4"})
            out.push_back(Node("SIVRAREF", {referral, "21", sub, "0"}));
        return out;
    };
    using Lines = std::vector<std::string>;
    auto move = [&](zor::ListView &from, const std::string &text) {
        r.ChooseRow(from, text);
        r.DblClick(from);
    };
    // Under the site's rule 1 the categories' dialog follows the choice of
    // the CPT category.
    auto categories = [&](frmSivra &f, const std::function<void(frmSCat &)> &steps) {
        gnRefServiceCategoryRule = 1;
        r.OnModal("frmChoose", [&](zor::Form &d) { ChooseIn(d, "SURGERY"); });
        r.OnModal("frmSCat", [&](zor::Form &form) { steps(dynamic_cast<frmSCat &>(form)); });
        r.Click(f.cmdCPT);
        gnRefServiceCategoryRule = 0;
    };
    // Not confirmed: what was moved in the dialog, the multiple is untouched.
    OpenForm(RowOf("2024-0021"), [&](frmSivra &f) {
        EXPECT_FALSE(gbRefHasServiceCategories);
        EXPECT_EQ(gaRefServiceCategoryIENs, (Lines{"", "2", "1"}));
        EXPECT_EQ(f.aStoredServiceCategories, (Lines{"", "2^21,1", "1^21,2"}));
        categories(f, [&](frmSCat &d) {
            move(d.lvChosenSCat, "IMAGING");
            move(d.lvSCat, "CARDIOLOGY");
            r.Click(d.cmdCancel);
        });
        EXPECT_FALSE(gbRefHasServiceCategories);
        r.Click(f.cmdSave);
        EXPECT_FALSE(f.IsLoaded());
    });
    EXPECT_EQ(stored("21"), (Lines{"2", "1", "", ""}));
    // Confirmed: 2 goes, 1 stays in its entry, 3 is a new entry.
    OpenForm(RowOf("2024-0021"), [&](frmSivra &f) {
        categories(f, [&](frmSCat &d) {
            move(d.lvChosenSCat, "IMAGING");
            move(d.lvSCat, "CARDIOLOGY");
            r.Click(d.cmdOK);
        });
        EXPECT_TRUE(gbRefHasServiceCategories);
        r.Click(f.cmdSave);
        EXPECT_FALSE(f.IsLoaded());
    });
    EXPECT_EQ(stored("21"), (Lines{"", "1", "3", ""}));
    // A new referral files its categories under the new record; it starts
    // without those the referral before it confirmed.
    OpenForm(0, [&](frmSivra &f) {
        FillNew(f);
        categories(f, [&](frmSCat &d) {
            EXPECT_EQ(d.lvChosenSCat.ListItems().Count(), 0);
            move(d.lvSCat, "IMAGING");
            move(d.lvSCat, "ORTHOPEDICS");
            r.Click(d.cmdOK);
        });
        r.Click(f.cmdSave);
        EXPECT_FALSE(f.IsLoaded());
    });
    EXPECT_EQ(stored(gsReferralIEN), (Lines{"2", "1", "", ""}));
}

// The findings panel: browse and entry states, Edit by double-click and
// Enter keeping the entry, Cancel leaving the row, OK on an empty box, a
// long text filed as the lines the box shows, a line added and removed
// sending nothing.
TEST_F(ReferralSave, FindingsLinesEditedInThePanelAreFiledOnSave) {
    auto &r = Robot::Get();
    const std::string text = "THE PATIENT REPORTS KNEE PAIN WHEN CLIMBING STAIRS AND WHEN WALKING "
                             "MORE THAN TWO BLOCKS SINCE LAST SPRING";
    std::vector<std::string> lines;
    OpenForm(RowOf("2024-0021"), [&](frmSivra &f) {
        auto &rows = f.lvMedHXFindings.ListItems();
        auto entry = [&] {
            return !f.lvMedHXFindings.Enabled() && !f.cmdAddFindings.Enabled() &&
                   !f.cmdEditFindings.Enabled() && !f.cmdDeleteFindings.Enabled() &&
                   f.txtFindings.Enabled() && f.cmdOkFindings.Visible() && f.cmdCancelFindings.Visible();
        };
        auto browse = [&] {
            return f.lvMedHXFindings.Enabled() && f.cmdAddFindings.Enabled() && f.cmdEditFindings.Enabled() &&
                   !f.txtFindings.Enabled() && !f.cmdOkFindings.Visible() && !f.cmdCancelFindings.Visible();
        };
        ASSERT_EQ(rows.Count(), 2);
        // Double-click opens the stored line; Cancel leaves it as it was.
        r.ChooseRow(f.lvMedHXFindings, 1);
        r.DblClick(f.lvMedHXFindings);
        EXPECT_TRUE(entry());
        EXPECT_EQ(f.txtFindings.Text(), "PAIN AT NIGHT\r\nWALKS WITH A CANE");
        r.Retype(f.txtFindings, "SOMETHING ELSE");
        r.Click(f.cmdCancelFindings);
        EXPECT_TRUE(browse());
        EXPECT_EQ(f.txtFindings.Text(), "");
        EXPECT_TRUE(f.cmdEditFindings.HasFocus());
        EXPECT_EQ(rows(1).Text(), "01/20/24");
        EXPECT_EQ(rows(1).SubItem(3), "PAIN AT NIGHT\r\nWALKS WITH A CANE");
        EXPECT_EQ(rows(1).SubItem(4), "");
        // Enter in the list edits the second line; the long text keeps the
        // entry and is kept as the box's lines.
        r.ChooseRow(f.lvMedHXFindings, 2);
        r.PressKey(f.lvMedHXFindings, 13);
        EXPECT_TRUE(entry());
        EXPECT_EQ(f.txtFindings.Text(), "XRAY: SEVERE ARTHRITIS");
        r.Retype(f.txtFindings, text);
        r.Click(f.cmdOkFindings);
        EXPECT_TRUE(browse());
        EXPECT_TRUE(f.cmdEditFindings.HasFocus());
        EXPECT_EQ(rows(2).Text(), "03/14/26");
        EXPECT_EQ(rows(2).SubItem(1), text.substr(0, 50));
        EXPECT_EQ(rows(2).SubItem(2), "3");
        EXPECT_EQ(rows(2).SubItem(4), "Y");
        const std::string full = rows(2).SubItem(3);
        for (size_t at = 0;;) {
            const size_t end = full.find("\r\n", at);
            lines.push_back(full.substr(at, end - at));
            if (end == std::string::npos) break;
            at = end + 2;
        }
        EXPECT_GE(lines.size(), 2u) << rows(2).SubItem(3);
        std::string joined;
        for (const std::string &l : lines) {
            EXPECT_LT(l.size(), text.size() / 2) << l;
            joined += l;
        }
        auto words = [](std::string t) {
            t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
            return t;
        };
        EXPECT_EQ(words(joined), words(text));
        // OK on an empty box names the panel and stays in the entry state.
        r.Click(f.cmdAddFindings);
        r.ExpectMsgBox("No value was entered for field Pertinent &Med HX  && Findings:!");
        r.Click(f.cmdOkFindings);
        EXPECT_TRUE(entry());
        r.Type(f.txtFindings, "gone again");
        r.Click(f.cmdOkFindings);
        EXPECT_TRUE(f.cmdAddFindings.HasFocus());
        ASSERT_EQ(rows.Count(), 3);
        EXPECT_EQ(rows(3).SubItem(2), "");
        // A line of this opening removed: nothing to delete on the server.
        r.ChooseRow(f.lvMedHXFindings, 3);
        r.Click(f.cmdDeleteFindings);
        EXPECT_EQ(f.aDeletedCommentIENs, std::vector<std::string>{""});
        EXPECT_EQ(rows.Count(), 2);
        r.Click(f.cmdSave);
        EXPECT_FALSE(f.IsLoaded());
    });
    // The first line untouched, the second rewritten in its entry as the
    // box's lines and dated today; no new entry.
    EXPECT_EQ(Node("SIVRACOM", {"1", "1", "2", "0"}), "WALKS WITH A CANE");
    EXPECT_EQ(Piece(Node("SIVRACOM", {"1", "0"}), 1), "3240120");
    EXPECT_EQ(Piece(Node("SIVRACOM", {"3", "0"}), 1), "3260314");
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(Node("SIVRACOM", {"3", "1", std::to_string(i + 1), "0"}), lines[i]);
    EXPECT_EQ(Node("SIVRACOM", {"3", "1", std::to_string(lines.size() + 1), "0"}), "");
    EXPECT_EQ(Node("SIVRACOM", {"4", "0"}), "");
}

TEST_F(ReferralSave, RemovingBothStoredLinesDeletesBothEntries) {
    auto &r = Robot::Get();
    OpenForm(RowOf("2024-0021"), [&](frmSivra &f) {
        r.ChooseRow(f.lvMedHXFindings, 2);
        r.Click(f.cmdDeleteFindings);
        EXPECT_TRUE(f.cmdEditFindings.Enabled());
        r.ChooseRow(f.lvMedHXFindings, 1);
        r.Click(f.cmdDeleteFindings);
        // The list is empty: Edit and Delete off, the focus on Add.
        EXPECT_EQ(f.lvMedHXFindings.ListItems().Count(), 0);
        EXPECT_FALSE(f.cmdEditFindings.Enabled());
        EXPECT_FALSE(f.cmdDeleteFindings.Enabled());
        EXPECT_TRUE(f.cmdAddFindings.HasFocus());
        EXPECT_EQ(f.aDeletedCommentIENs, (std::vector<std::string>{"", "3", "1"}));
        // Edit with nothing to edit does nothing.
        r.Click(f.cmdAddFindings);
        r.Click(f.cmdCancelFindings);
        EXPECT_FALSE(f.cmdOkFindings.Visible());
        r.Click(f.cmdSave);
        EXPECT_FALSE(f.IsLoaded());
    });
    EXPECT_EQ(Node("SIVRACOM", {"1", "0"}), "");
    EXPECT_EQ(Node("SIVRACOM", {"3", "0"}), "");
    EXPECT_EQ(Node("SIVRACOM", {"2", "0"}), "3240121^1^21^2^M");
}

// What each failure shows and what is on the server afterwards; the form
// stays open with what was entered, whatever stopped the save.
TEST_F(ReferralSave, FailuresReportWhatWasNotFiled) {
    auto &r = Robot::Get();
    struct Case {
        const char *name;
        std::function<void(frmSivra &)> set;
        std::vector<std::string> messages;
        bool referralFiled;
        const char *putBack = nullptr; // the global whose entry 1 returns after the case
    };
    const std::string notOpen = " File Update failed! - ";
    // The cases remove on the server, while the form is open, what the
    // save needs, as another user might.
    varnix::Globals &g = env->Server().globals();
    const Case cases[] = {
        {"LOCATION", [&](frmSivra &) { g.kill("ZORLOC", {"1"}); }, {notOpen + "LOCATION is not open!"}, false, "ZORLOC"},
        {"PATIENT",
         [&](frmSivra &) { g.kill("KEMRAPAT", {"1"}); },
         {"PATIENT is not open!", notOpen + "PATIENT is not open!"},
         false,
         "KEMRAPAT"},
        {"referral refused",
         [this](frmSivra &) {
             varnix::Procedure real = real_;
             env->Server().registerProcedure(
                 "WEX FILER", [real](varnix::Session &s, const varnix::Request &q) {
                     if (q.text.rfind("WEX FILER^SIVRA REFERRAL^", 0) == 0)
                         return varnix::ErrorReply("Refused for the test.");
                     return real(s, q);
                 });
         },
         {notOpen + "SIVRA REFERRAL File Update failed! - "},
         false},
        {"diagnosis",
         [&](frmSivra &f) {
             ChooseCodes(f.cmdDx, {{"M25", ""}});
             g.kill("SIVRADXC", {"2"});
         },
         {"SIVRA DIAGNOSIS File Update failed! - "},
         true},
        // The server refuses the findings line's filing.
        {"findings line",
         [this](frmSivra &f) {
             varnix::Server &server = env->Server();
             const varnix::Procedure filer = server.procedure("WEX FILER");
             server.registerProcedure("WEX FILER", [filer](varnix::Session &s, const varnix::Request &q) {
                 if (q.text.find("90001.03") == std::string::npos && q.text.find("SIVRA COMMENTS") == std::string::npos)
                     return filer(s, q);
                 return std::string("-1\x1e" "The record is locked.\x1e");
             });
             auto &robot = Robot::Get();
             robot.Click(f.cmdAddFindings);
             robot.Type(f.txtFindings, "line without a home");
             robot.Click(f.cmdOkFindings);
         },
         {"SIVRA COMMENTS File Update failed! - "},
         true},
        // The chosen vendor is removed on the server before the save (last:
        // it stays removed).
        {"referral",
         [this](frmSivra &) { env->Server().globals().kill("SIVRAVEN", {"1"}); },
         {notOpen + "SIVRA REFERRAL File Update failed! - "},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool open = true;
        gsReferralIEN.clear();
        // Entry 1's nodes of the global the case removes, to put back.
        std::vector<std::pair<varnix::Subs, std::string>> kept;
        std::function<void(varnix::Subs)> keep = [&](varnix::Subs subs) {
            std::string value;
            if (g.get(c.putBack, subs, &value)) kept.push_back({subs, value});
            subs.push_back("");
            while (!(subs.back() = g.order(c.putBack, subs)).empty())
                keep(subs);
        };
        if (c.putBack) keep({"1"});
        OpenForm(0, [&](frmSivra &f) {
            FillNew(f);
            c.set(f);
            for (const std::string &m : c.messages) r.ExpectMsgBox(m);
            r.Click(f.cmdSave);
            open = f.IsLoaded();
            env->Server().registerProcedure("WEX FILER", real_);
        });
        EXPECT_FALSE(r.PendingScripts());
        EXPECT_TRUE(open);
        // The diagnosis and the findings line that failed are not filed.
        EXPECT_EQ(!gsReferralIEN.empty() && gsReferralIEN[0] != '+' &&
                      !Node("SIVRAREF", {gsReferralIEN, "0"}).empty(),
                  c.referralFiled)
            << gsReferralIEN;
        for (const auto &[subs, value] : kept)
            g.set(c.putBack, subs, value);
    }
    EXPECT_EQ(Node("SIVRADX", {"1", "0"}), "");
    EXPECT_EQ(Node("SIVRACOM", {"4", "0"}), "");
}

// Enter in the purpose and the notes starts a new line; the lines are
// filed as lines and come back as one text. A separator typed is refused
// with a message naming it, and nothing is filed.
TEST_F(ReferralSave, PurposeAndNotesAreFiledAsTheirLines) {
    auto &r = Robot::Get();
    OpenForm(0, [&](frmSivra &f) {
        FillNew(f, "knee\rpain");
        EXPECT_EQ(f.txtPurpose.LineCount(), 2);
        const int before = Filings();
        r.Type(f.txtNotes, "mornings^only");
        r.ExpectMsgBox("Notes to Scheduler Holds \"^\", Which Cannot Be Filed. Please Remove It!");
        r.Click(f.cmdSave);
        ASSERT_TRUE(f.IsLoaded());
        EXPECT_TRUE(f.txtNotes.HasFocus());
        EXPECT_EQ(Filings(), before);
        r.Retype(f.txtNotes, "call first\rmornings only");
        r.Click(f.cmdSave);
        EXPECT_FALSE(f.IsLoaded());
    });
    const std::string ien = gsReferralIEN, number = gsRefNumber;
    EXPECT_EQ(Node("SIVRAREF", {ien, "12", "1", "0"}), "KNEE");
    EXPECT_EQ(Node("SIVRAREF", {ien, "12", "2", "0"}), "PAIN");
    EXPECT_EQ(Node("SIVRAREF", {ien, "15", "1", "0"}), "CALL FIRST");
    EXPECT_EQ(Node("SIVRAREF", {ien, "15", "2", "0"}), "MORNINGS ONLY");
    // Opened again (the newest referral, first in the list): one text each.
    OpenForm(1, [&](frmSivra &f) {
        EXPECT_EQ(f.lblTitle.Caption(), "Modify Referral #" + number);
        EXPECT_EQ(f.txtPurpose.Text(), "KNEE PAIN");
        EXPECT_EQ(f.txtNotes.Text(), "CALL FIRST MORNINGS ONLY");
    });
}

// After a failure part way, the message says exactly which parts reached
// the server and which did not, and the server holds just that; the form
// stays, and Save again files the rest and nothing twice.
TEST_F(ReferralSave, APartialFailureSaysWhatWasFiledAndWhatWasNot) {
    auto &r = Robot::Get();
    // The n-th filing of `file` is refused.
    auto refuse = [&](const std::string &file, int n) {
        varnix::Procedure real = env->Server().procedure("WEX FILER");
        auto count = std::make_shared<int>(0);
        env->Server().registerProcedure(
            "WEX FILER", [real, file, n, count](varnix::Session &s, const varnix::Request &q) {
                if (q.text.rfind("WEX FILER^" + file + "^", 0) == 0 && ++*count == n)
                    return varnix::ErrorReply("Refused for the test.");
                return real(s, q);
            });
    };
    // Codes chosen in the dialog of `button` by searching `search` (a
    // search that finds one code chooses it at once), without narratives.
    auto choose = [&](zor::CommandButton &button, const std::string &search,
                      const std::vector<std::string> &codes) {
        r.OnModal("frmListDX", [&](zor::Form &form) {
            auto &d = dynamic_cast<frmListDX &>(form);
            r.Type(d.txtDx, search);
            if (codes.empty()) r.ExpectInputBox("Enter Narrative:", "");
            r.Click(d.cmdDisplay);
            for (const std::string &code : codes) {
                r.ExpectInputBox("Enter Narrative:", "");
                r.ChooseRow(d.lvDxs, code);
                r.DblClick(d.lvDxs);
            }
            r.Click(d.cmdOK);
        });
        r.Click(button);
    };
    auto entries = [&](const std::string &global, const std::string &referral) {
        int n = 0;
        varnix::Globals &g = env->Server().globals();
        for (std::string e = g.order(global, {"AD", referral, ""}); !e.empty();
             e = g.order(global, {"AD", referral, e}))
            ++n;
        return n;
    };
    auto statement = [](const std::vector<std::string> &saved, const std::vector<std::string> &notSaved) {
        std::string text = "Saved:";
        for (const std::string &p : saved) text += "\r\n  " + p;
        text += "\r\nNot saved:";
        for (const std::string &p : notSaved) text += "\r\n  " + p;
        return text + "\r\n\r\nSave again to save what is not saved.";
    };
    struct Case {
        const char *file;
        int refused;
        std::vector<std::string> saved, notSaved;
        int diagnoses, procedures, lines;
    };
    const std::string line = "the findings line \"PAIN AT REST\"";
    const Case cases[] = {
        {"SIVRA DIAGNOSIS", 2, {"the referral", "the diagnosis K40.90"},
         {"the diagnosis K80.20", "the diagnosis K35.80", "the procedure 29881", line}, 1, 0, 0},
        {"SIVRA PROCEDURE", 1,
         {"the referral", "the diagnosis K40.90", "the diagnosis K80.20", "the diagnosis K35.80"},
         {"the procedure 29881", line}, 3, 0, 0},
        {"SIVRA COMMENTS", 1,
         {"the referral", "the diagnosis K40.90", "the diagnosis K80.20", "the diagnosis K35.80",
          "the procedure 29881"},
         {line}, 3, 1, 0},
    };
    // Modify: one of two stored lines removed before the refusal.
    refuse("SIVRA COMMENTS", 2);
    OpenForm(RowOf("2024-0021"), [&](frmSivra &f) {
        r.ChooseRow(f.lvMedHXFindings, 2);
        r.Click(f.cmdDeleteFindings);
        r.ChooseRow(f.lvMedHXFindings, 1);
        r.Click(f.cmdDeleteFindings);
        r.Click(f.cmdAddFindings);
        r.Type(f.txtFindings, "new line");
        r.Click(f.cmdOkFindings);
        r.ExpectMsgBox(" File Update failed! - SIVRA COMMENTS File Update failed! - Refused for the test.\r\n\r\n" +
                       statement({"the referral", "the removal of the findings line \"XRAY: SEVERE ARTHRITIS\""},
                                 {"the removal of the findings line \"PAIN AT NIGHT WALKS WITH A CANE\"",
                                  "the findings line \"NEW LINE\""}));
        r.Click(f.cmdSave);
        ASSERT_TRUE(f.IsLoaded());
        EXPECT_EQ(Node("SIVRACOM", {"3", "0"}), "");
        EXPECT_NE(Node("SIVRACOM", {"1", "0"}), "");
        EXPECT_EQ(Node("SIVRACOM", {"4", "0"}), "");
        env->Server().registerProcedure("WEX FILER", real_);
        r.Click(f.cmdSave);
        EXPECT_FALSE(f.IsLoaded());
    });
    EXPECT_EQ(Node("SIVRACOM", {"1", "0"}), "");
    EXPECT_EQ(Node("SIVRACOM", {"4", "1", "1", "0"}), "NEW LINE");
    EXPECT_EQ(Node("SIVRACOM", {"5", "0"}), "") << "one new line";
    // The patient's referrals.
    auto referrals = [&] {
        int n = 0;
        varnix::Globals &g = env->Server().globals();
        for (std::string e = g.order("SIVRAREF", {"AC", "1", ""}); !e.empty(); e = g.order("SIVRAREF", {"AC", "1", e}))
            ++n;
        return n;
    };
    const int before = referrals();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        refuse(c.file, c.refused);
        OpenForm(0, [&](frmSivra &f) {
            FillNew(f);
            choose(f.cmdDx, "K", {"K35.80", "K40.90", "K80.20"});
            choose(f.cmdPx, "29", {});
            r.Click(f.cmdAddFindings);
            r.Type(f.txtFindings, "pain at rest");
            r.Click(f.cmdOkFindings);
            r.ExpectMsgBox(" File Update failed! - " + std::string(c.file) + " File Update failed! - ");
            r.Click(f.cmdSave);
            ASSERT_TRUE(f.IsLoaded());
            const std::string text = r.MessageBoxes().back().Text;
            EXPECT_EQ(text.substr(text.find("\r\n\r\n") + 4), statement(c.saved, c.notSaved));
            EXPECT_EQ(entries("SIVRADX", gsReferralIEN), c.diagnoses);
            EXPECT_EQ(entries("SIVRAPX", gsReferralIEN), c.procedures);
            EXPECT_EQ(entries("SIVRACOM", gsReferralIEN), c.lines);
            // Save again files what is missing and closes the form.
            env->Server().registerProcedure("WEX FILER", real_);
            r.Click(f.cmdSave);
            EXPECT_FALSE(f.IsLoaded());
        });
        EXPECT_EQ(entries("SIVRADX", gsReferralIEN), 3);
        EXPECT_EQ(entries("SIVRAPX", gsReferralIEN), 1);
        EXPECT_EQ(entries("SIVRACOM", gsReferralIEN), 1);
        EXPECT_EQ(referrals(), before + int(&c - cases) + 1) << "one referral more for each case";
    }
}

} // namespace referral_save_test_cases
