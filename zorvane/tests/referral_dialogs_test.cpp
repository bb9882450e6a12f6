// The referral form's two-list dialogs end to end against the stand-in:
// provisional diagnoses and procedures searched page by page, the local
// service categories and the documents, and what Save files from them.
#include "referral_form_env.h"

#include "zorvane/referral/frmListDX.h"
#include "zorvane/referral/frmSCat.h"
#include "zorvane/referral/frmSivraDocuments.h"
#include "zorvane/startup/frmMessage.h"
#include "zorvane/common/keygate.h"
#include "varnix/procedures/people.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace referral_dialogs_test_cases {

using namespace zorvane;
using namespace referral_form_env;

using Lines = std::vector<std::string>;

class ReferralDialogs : public ReferralForm {
protected:
    void SetUp() override {
        ReferralForm::SetUp();
        ConnectReferralForm();
        auto keys = kAllKeys;
        keys.push_back("GTKUKCR");
        env->SetUserKeys(keys, false);
    }
    // The server's page: at most `rows` rows.
    void PageLimit(int rows) { env->Server().globals().set("ZORRCSP", {"PAGE LIMIT"}, std::to_string(rows)); }
    std::vector<std::string> Requests() { return env->Server().recorded("referral lists"); }
    std::string Node(const std::string &global, const varnix::Subs &subs) {
        return env->Server().globals().get(global, subs);
    }
    static Lines Texts(zor::ListView &lv, int column = 0) {
        Lines out;
        for (int i = 1; i <= lv.ListItems().Count(); ++i)
            out.push_back(column ? lv.ListItems()(i).SubItem(column) : lv.ListItems()(i).Text());
        return out;
    }
    static void DoubleClickRow(zor::ListView &lv, int row) {
        Robot::Get().ChooseRow(lv, row);
        Robot::Get().DblClick(lv);
    }
};

// Diagnoses: the requests, the pages, the one-row rule, the order of the
// chosen rows, the duplicate guard and Save into the arrays.
TEST_F(ReferralDialogs, DiagnosesAreSearchedPageByPageAndChosenInOrder) {
    auto &r = Robot::Get();
    PageLimit(2);
    OpenForm(0, [&](frmSivra &f) {
        r.OnModal("frmListDX", [&](zor::Form &form) {
            auto &d = dynamic_cast<frmListDX &>(form);
            EXPECT_EQ(d.Caption(), "Choose Provisional Diagnoses");
            EXPECT_EQ(d.lblDx.Caption(), "Enter Diagnosis:");
            EXPECT_EQ(d.frDX.Caption(), " Diagnoses ");
            EXPECT_EQ(d.lvDxs.ColumnHeaders()(1).Text(), "ICD Code ");
            EXPECT_EQ(d.lvChosenDxs.ColumnHeaders()(2).Text(), "Narrative");
            EXPECT_FALSE(d.cmdDisplay.Enabled());
            r.Type(d.txtDx, "k");
            EXPECT_TRUE(d.cmdDisplay.Enabled());
            r.Click(d.cmdDisplay);
            EXPECT_EQ(Requests().back(), "ZOR GETDXLIST^K^50^^");
            EXPECT_EQ(Texts(d.lvDxs), (Lines{"K35.80", "k35.80", "..MORE"}));
            EXPECT_EQ(Texts(d.lvDxs, 1), (Lines{"ACUTE APPENDICITIS", "THE SAME CODE IN SMALL LETTERS", "...."}));
            // The next pages hand the position back.
            r.ChooseRow(d.lvDxs, 3);
            EXPECT_EQ(Requests().back(), "ZOR GETDXLIST^K^50^2^");
            EXPECT_EQ(Texts(d.lvDxs), (Lines{"K35.80", "k35.80", "K40.90", "K80.20", "..MORE"}));
            r.ChooseRow(d.lvDxs, 5);
            EXPECT_EQ(Requests().back(), "ZOR GETDXLIST^K^50^4^");
            EXPECT_EQ(Texts(d.lvDxs, 2), (Lines{"30", "31", "10", "20", "40"}));

            // Chosen by entry number whatever the order: 30, 10, 20, 40.
            for (const char *code : {"K35.80", "K40.90", "K80.20", "K90.0"}) {
                r.ExpectInputBox("Enter Narrative:", std::string("note ") + code);
                DoubleClickRow(d.lvDxs, d.lvDxs.FindExactText(code) + 1);
            }
            EXPECT_EQ(Texts(d.lvChosenDxs), (Lines{"K40.90", "K80.20", "K35.80", "K90.0"}));
            EXPECT_EQ(Texts(d.lvChosenDxs, 1), (Lines{"NOTE K40.90", "NOTE K80.20", "NOTE K35.80", "NOTE K90.0"}));
            EXPECT_EQ(Texts(d.lvDxs), (Lines{"k35.80"}));
            // The same code in other letters is refused.
            r.ExpectMsgBox("Selected Item Has Already Been Chosen!");
            DoubleClickRow(d.lvDxs, 1);
            EXPECT_EQ(d.lvChosenDxs.ListItems().Count(), 4);

            // One row found is chosen at once; Cancel leaves the narrative empty.
            r.Retype(d.txtDx, "m25");
            r.ExpectInputBox("Enter Narrative:", "");
            r.Click(d.cmdDisplay);
            EXPECT_EQ(Texts(d.lvChosenDxs), (Lines{"M25.561", "K40.90", "K80.20", "K35.80", "K90.0"}));
            EXPECT_EQ(d.lvChosenDxs.ListItems()(1).SubItem(1), "");
            EXPECT_EQ(d.lvDxs.ListItems().Count(), 0);
            EXPECT_TRUE(d.txtDx.HasFocus());
            // ... but not again: it stays in the search list.
            r.Click(d.cmdDisplay);
            EXPECT_EQ(Texts(d.lvDxs), (Lines{"M25.561"}));
            EXPECT_EQ(d.lvChosenDxs.ListItems().Count(), 5);

            // "?" asks for everything and empties the box.
            r.Retype(d.txtDx, "?");
            r.Click(d.cmdDisplay);
            EXPECT_EQ(Requests().back(), "ZOR GETDXLIST^^50^^");
            EXPECT_EQ(d.txtDx.Text(), "");
            EXPECT_EQ(Texts(d.lvDxs), (Lines{"K35.80", "k35.80", "..MORE"}));
            // A code past every entry before "..MORE" is on a later page:
            // given back, it is only removed.
            DoubleClickRow(d.lvChosenDxs, 5);
            EXPECT_EQ(Texts(d.lvDxs), (Lines{"K35.80", "k35.80", "..MORE"}));
            // A page that fails removes the "..MORE" row; the box's text of
            // the moment is sent.
            r.Retype(d.txtDx, "nothing like it");
            r.ExpectMsgBox("No Match Found!");
            r.ChooseRow(d.lvDxs, 3);
            EXPECT_EQ(Requests().back(), "ZOR GETDXLIST^NOTHING LIKE IT^50^2^");
            EXPECT_EQ(Texts(d.lvDxs), (Lines{"K35.80", "k35.80"}));
            // Without "..MORE" a code given back goes to its place.
            DoubleClickRow(d.lvChosenDxs, 2);
            DoubleClickRow(d.lvChosenDxs, 2);
            EXPECT_EQ(Texts(d.lvDxs), (Lines{"K40.90", "K80.20", "K35.80", "k35.80"}));
            // A separator in the search text is refused, nothing sent.
            const size_t sent = Requests().size();
            r.Retype(d.txtDx, "K^5");
            r.ExpectMsgBox("Remove ^ and control characters from the search text!");
            r.Click(d.cmdDisplay);
            EXPECT_EQ(Requests().size(), sent);
            r.Click(d.cmdOK);
            EXPECT_FALSE(d.IsLoaded());
        });
        r.Click(f.cmdDx);
    });
    EXPECT_TRUE(gbRefHasDiagnoses);
    EXPECT_EQ(gaRefDxCode, (Lines{"", "M25.561", "K35.80"}));
    EXPECT_EQ(gaRefDxIEN, (Lines{"", "2", "30"}));
    EXPECT_EQ(gaRefDxNarrative, (Lines{"", "", "NOTE K35.80"}));
    EXPECT_EQ(gaRefDxText, (Lines{"", "PAIN IN RIGHT KNEE", "ACUTE APPENDICITIS"}));
    EXPECT_EQ(gaRefDxStatus, (Lines{"", "PROVISIONAL", "PROVISIONAL"}));
}

// Procedures: drag and drop between the lists, a drop on its own list doing
// nothing, Save after a column sort, Close writing nothing, an empty Save.
TEST_F(ReferralDialogs, ProceduresMoveByDragAndSaveInTheSortedOrder) {
    auto &r = Robot::Get();
    OpenForm(0, [&](frmSivra &f) {
        r.OnModal("frmListDX", [&](zor::Form &form) {
            auto &d = dynamic_cast<frmListDX &>(form);
            EXPECT_EQ(d.Caption(), "Choose Provisional Procedures");
            EXPECT_EQ(d.lvDxs.ColumnHeaders()(1).Text(), "CPT Code");
            r.Type(d.txtDx, "?");
            r.Click(d.cmdDisplay);
            EXPECT_EQ(Requests().back(), "ZOR GETCPTLIST^^50^^");
            EXPECT_EQ(Texts(d.lvDxs), (Lines{"27447", "29881"}));
            const float y1 = float(d.lvDxs.RowTop(1) + d.lvDxs.RowHeight() / 2);
            // A drop on the list it came from does nothing.
            EXPECT_TRUE(zor::robot::Robot::Get().DragTo(d.lvDxs, 3000, y1, d.lvDxs, 100, 100));
            EXPECT_EQ(d.lvChosenDxs.ListItems().Count(), 0);
            r.ExpectInputBox("Enter Narrative:", "total knee");
            EXPECT_TRUE(zor::robot::Robot::Get().DragTo(d.lvDxs, 3000, y1, d.lvChosenDxs, 100, 100));
            r.ExpectInputBox("Enter Narrative:", "scope");
            EXPECT_TRUE(zor::robot::Robot::Get().DragTo(d.lvDxs, 30, y1, d.lvChosenDxs, 100, 100));
            EXPECT_EQ(Texts(d.lvChosenDxs), (Lines{"29881", "27447"}));
            // A press below the rows starts no drag.
            EXPECT_FALSE(zor::robot::Robot::Get().DragTo(d.lvDxs, 100, float(d.lvDxs.Height() - 30), d.lvChosenDxs, 100, 100));
            // Sorted by the narrative: already in order, so descending.
            r.ClickColumn(d.lvChosenDxs, 2);
            EXPECT_EQ(Texts(d.lvChosenDxs), (Lines{"27447", "29881"}));
            r.Click(d.cmdOK);
        });
        r.Click(f.cmdPx);
        EXPECT_TRUE(gbRefHasProcedures);
        EXPECT_EQ(gaRefPxCode, (Lines{"", "27447", "29881"}));
        EXPECT_EQ(gaRefPxNarrative, (Lines{"", "TOTAL KNEE", "SCOPE"}));
        // Opened again: the chosen rows are there; Close keeps the arrays.
        r.OnModal("frmListDX", [&](zor::Form &form) {
            auto &d = dynamic_cast<frmListDX &>(form);
            EXPECT_EQ(Texts(d.lvChosenDxs), (Lines{"27447", "29881"}));
            DoubleClickRow(d.lvChosenDxs, 1);
            r.Click(d.cmdCancel);
        });
        r.Click(f.cmdPx);
        EXPECT_EQ(gaRefPxCode, (Lines{"", "27447", "29881"}));
        // An empty list saved clears the flag and leaves the arrays.
        r.OnModal("frmListDX", [&](zor::Form &form) {
            auto &d = dynamic_cast<frmListDX &>(form);
            DoubleClickRow(d.lvChosenDxs, 1);
            DoubleClickRow(d.lvChosenDxs, 1);
            r.Click(d.cmdOK);
        });
        r.Click(f.cmdPx);
        EXPECT_FALSE(gbRefHasProcedures);
        EXPECT_EQ(gaRefPxCode, (Lines{"", "27447", "29881"}));
    });
}

// Enter in the lists moves the selected row, so no mouse is needed.
TEST_F(ReferralDialogs, EnterMovesRowsInTheDiagnosisLists) {
    auto &r = Robot::Get();
    OpenForm(0, [&](frmSivra &f) {
        r.OnModal("frmListDX", [&](zor::Form &form) {
            auto &d = dynamic_cast<frmListDX &>(form);
            r.Type(d.txtDx, "k4");
            r.PressKey(d.txtDx, 13); // the default button
            // One row: chosen at once.
            EXPECT_EQ(d.lvChosenDxs.ListItems().Count(), 1);
            r.Retype(d.txtDx, "k");
            r.Click(d.cmdDisplay);
            r.Focus(d.lvDxs);
            r.ChooseRow(d.lvDxs, 1);
            r.ExpectInputBox("Enter Narrative:", "");
            r.PressKey(d.lvDxs, 13);
            EXPECT_EQ(Texts(d.lvChosenDxs), (Lines{"K40.90", "K35.80"}));
            r.ChooseRow(d.lvChosenDxs, 2);
            r.PressKey(d.lvChosenDxs, 13);
            EXPECT_EQ(Texts(d.lvChosenDxs), (Lines{"K40.90"}));
            r.Click(d.cmdOK);
        });
        r.ExpectInputBox("Enter Narrative:", "");
        r.Click(f.cmdDx);
    });
    EXPECT_EQ(gaRefDxCode, (Lines{"", "K40.90"}));
}

// Categories: the stored ones start chosen; moves keep the reply's order;
// the same-name guard; OK empty refused; Close keeps the arrays; every page
// of the reply is read.
TEST_F(ReferralDialogs, CategoriesKeepTheirPlacesAndReadEveryPage) {
    auto &r = Robot::Get();
    PageLimit(2);
    OpenForm(RowOf("2024-0021"), [&](frmSivra &f) {
        // Under the site's rule 1 the dialog follows the CPT category's choice.
        auto open = [&](const std::function<void(frmSCat &)> &steps) {
            gnRefServiceCategoryRule = 1;
            r.OnModal("frmChoose", [&](zor::Form &d) { ChooseIn(d, "SURGERY"); });
            r.OnModal("frmSCat", [&](zor::Form &form) { steps(dynamic_cast<frmSCat &>(form)); });
            r.Click(f.cmdCPT);
            gnRefServiceCategoryRule = 0;
        };
        open([&](frmSCat &d) {
            EXPECT_EQ(d.Caption(), "Choose Sivra Local Service Categories");
            // Two pages of two, both read.
            const auto sent = Requests();
            ASSERT_GE(sent.size(), 2u);
            EXPECT_EQ(sent[sent.size() - 2], "ZOR GETLOCALSERVICECAT^^100000^^");
            EXPECT_EQ(sent[sent.size() - 1], "ZOR GETLOCALSERVICECAT^^100000^2^");
            EXPECT_EQ(Texts(d.lvChosenSCat), (Lines{"IMAGING", "ORTHOPEDICS"}));
            EXPECT_EQ(Texts(d.lvSCat), (Lines{"CARDIOLOGY", "PHYSICAL THERAPY"}));
            // Moved back and forth they keep the reply's order.
            DoubleClickRow(d.lvChosenSCat, 1);
            EXPECT_EQ(Texts(d.lvSCat), (Lines{"CARDIOLOGY", "IMAGING", "PHYSICAL THERAPY"}));
            DoubleClickRow(d.lvSCat, 3);
            DoubleClickRow(d.lvSCat, 1);
            EXPECT_EQ(Texts(d.lvChosenSCat), (Lines{"CARDIOLOGY", "ORTHOPEDICS", "PHYSICAL THERAPY"}));
            // Close: nothing changes.
            r.Click(d.cmdCancel);
        });
        EXPECT_FALSE(gbRefHasServiceCategories);
        EXPECT_EQ(gaRefServiceCategoryIENs, (Lines{"", "2", "1"}));
        open([&](frmSCat &d) {
            // OK with nothing chosen is refused.
            DoubleClickRow(d.lvChosenSCat, 1);
            DoubleClickRow(d.lvChosenSCat, 1);
            r.ExpectMsgBox("No Service Categories Chosen!");
            r.Click(d.cmdOK);
            ASSERT_TRUE(d.IsLoaded());
            // By Enter and by a drag; then sorted by name before OK.
            r.ChooseRow(d.lvSCat, 4);
            r.PressKey(d.lvSCat, 13);
            const float y = float(d.lvSCat.RowTop(3) + d.lvSCat.RowHeight() / 2);
            EXPECT_TRUE(zor::robot::Robot::Get().DragTo(d.lvSCat, 60, y, d.lvChosenSCat, 60, 60));
            EXPECT_EQ(Texts(d.lvChosenSCat), (Lines{"ORTHOPEDICS", "PHYSICAL THERAPY"}));
            r.ClickColumn(d.lvChosenSCat, 1);
            EXPECT_EQ(Texts(d.lvChosenSCat), (Lines{"PHYSICAL THERAPY", "ORTHOPEDICS"}));
            r.Click(d.cmdOK);
            EXPECT_FALSE(d.IsLoaded());
        });
        EXPECT_TRUE(gbRefHasServiceCategories);
        EXPECT_EQ(gaRefServiceCategories, (Lines{"", "PHYSICAL THERAPY", "ORTHOPEDICS"}));
        EXPECT_EQ(gaRefServiceCategoryIENs, (Lines{"", "4", "1"}));
        r.Click(f.cmdSave);
        EXPECT_FALSE(f.IsLoaded());
    });
    // Filed: IMAGING (2) gone, ORTHOPEDICS kept, PHYSICAL THERAPY added.
    EXPECT_EQ(Node("SIVRAREF", {"21", "21", "1", "0"}), "");
    EXPECT_EQ(Node("SIVRAREF", {"21", "21", "2", "0"}), "1");
    EXPECT_EQ(Node("SIVRAREF", {"21", "21", "3", "0"}), "4");
}

// Documents: kinds 1 to 12, picks appended at the end, OK by kind number,
// no picks still confirming, the misc text as the box's lines, the key.
TEST_F(ReferralDialogs, DocumentsAreSetByKindNumber) {
    auto &r = Robot::Get();
    OpenForm(RowOf("2024-0021"), [&](frmSivra &f) {
        r.OnModal("frmSivraDocuments", [&](zor::Form &form) {
            auto &d = dynamic_cast<frmSivraDocuments &>(form);
            EXPECT_EQ(d.Caption(), "Include These Documents");
            EXPECT_EQ(Texts(d.lvChosenSivra), (Lines{"POLVAN VISIT FORM", "FACE SHEET"}));
            EXPECT_EQ(Texts(d.lvChosenSivra, 1), (Lines{"1", "5"}));
            EXPECT_EQ(d.lvSivra.ListItems().Count(), 10);
            EXPECT_EQ(d.txtMiscDoc.Text(), "LAST TWO CLINIC NOTES\r\nPHOTOS OF THE WOUND");
            // Back to the pick list: at its end, not at its number's place.
            DoubleClickRow(d.lvChosenSivra, 1);
            EXPECT_EQ(Texts(d.lvSivra).back(), "POLVAN VISIT FORM");
            // HEALTH SUMMARY (6) then MOST RECENT EKG (7), picked in reverse.
            DoubleClickRow(d.lvSivra, d.lvSivra.FindExactText("MOST RECENT EKG") + 1);
            r.ChooseRow(d.lvSivra, d.lvSivra.FindExactText("HEALTH SUMMARY") + 1);
            r.PressKey(d.lvSivra, 13);
            EXPECT_EQ(Texts(d.lvChosenSivra), (Lines{"FACE SHEET", "MOST RECENT EKG", "HEALTH SUMMARY"}));
            r.ClickColumn(d.lvChosenSivra, 1);
            r.Retype(d.txtMiscDoc, "ONE LONG LINE ABOUT THE DOCUMENTS THAT COME WITH THE PATIENT ON THE DAY "
                                   "OF THE VISIT AND THOSE THAT FOLLOW BY MAIL WITHIN A WEEK OF IT");
            r.Click(d.cmdOK);
        });
        r.Click(f.cmdInclude);
        EXPECT_TRUE(f.bDcmtsRequested);
        EXPECT_TRUE(f.bChanged);
        EXPECT_EQ(f.ckAdditionalInfo.Value(), zor::vbChecked);
        for (int i = 1; i <= 12; ++i) {
            const bool picked = i == 5 || i == 6 || i == 7;
            EXPECT_EQ(gaRefDocuments[size_t(i)], ReferralDocumentFields()[size_t(i - 1)] + (picked ? "^Y" : "^@"));
        }
        EXPECT_NE(f.sMiscDocs.find("\r\n"), std::string::npos);
        r.Click(f.cmdSave);
    });
    EXPECT_EQ(Node("SIVRAREF", {"21", "4"}), "^^^^Y^Y^Y");
    EXPECT_NE(Node("SIVRAREF", {"21", "5", "2", "0"}), "");
}

TEST_F(ReferralDialogs, DocumentsWithoutPicksOrWithoutTheKey) {
    auto &r = Robot::Get();
    OpenForm(0, [&](frmSivra &f) {
        r.OnModal("frmSivraDocuments", [&](zor::Form &form) {
            auto &d = dynamic_cast<frmSivraDocuments &>(form);
            EXPECT_EQ(Texts(d.lvSivra, 1), (Lines{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
            EXPECT_EQ(d.txtMiscDoc.Text(), "");
            r.Click(d.cmdOK);
        });
        r.Click(f.cmdInclude);
        EXPECT_TRUE(f.bDcmtsRequested);
        EXPECT_EQ(f.ckAdditionalInfo.Value(), zor::vbUnchecked);
        for (int i = 1; i <= 12; ++i)
            EXPECT_EQ(gaRefDocuments[size_t(i)], ReferralDocumentFields()[size_t(i - 1)] + "^@");
        // Without the key only Close is left; Esc closes too.
        env->SetUserKeys(kAllKeys, false);
        f.bDcmtsRequested = false;
        r.OnModal("frmSivraDocuments", [&](zor::Form &form) {
            auto &d = dynamic_cast<frmSivraDocuments &>(form);
            EXPECT_FALSE(d.cmdOK.Enabled());
            DoubleClickRow(d.lvSivra, 1);
            r.PressKey(d, 27);
            EXPECT_FALSE(d.IsLoaded());
        });
        r.Click(f.cmdInclude);
        EXPECT_FALSE(f.bDcmtsRequested);
        EXPECT_EQ(gaRefDocuments[1], "POLVAN VISIT FORM^@");
    });
}

// A holder of the documents' key, signed on, with the keys start-up loads
// from the server: OK confirms the documents.
TEST_F(ReferralDialogs, DocumentsOKIsEnabledForAHolderAfterARealSignOn) {
    auto &r = Robot::Get();
    std::string error;
    ASSERT_TRUE(varnix::LoadSiteText(env->Server().globals(),
                                     "user 9 \"HOLDER,HAL\" initials=HH access=HOLD1234 verify=HOLD!5678 "
                                     "divisions=1 keys=\"ZORVANE;ZORTSP;ZORSPRC;GTKUKCR\"\n",
                                     &error))
        << error;
    env->Disconnect();
    ASSERT_TRUE(env->Connect("HOLD1234", "HOLD!5678")) << env->Error();
    env->SetUserKeys({}, false);
    {
        frmMessage loading;
        loading.LoadUserKeys();
    }
    ASSERT_TRUE(UserHoldsKey("GTKUKCR"));
    OpenForm(RowOf("2024-0021"), [&](frmSivra &f) {
        bool shown = false;
        r.OnModal("frmSivraDocuments", [&](zor::Form &form) {
            auto &d = dynamic_cast<frmSivraDocuments &>(form);
            shown = true;
            EXPECT_TRUE(d.cmdOK.Enabled());
            r.Click(d.cmdOK);
        });
        f.bDcmtsRequested = false;
        r.Click(f.cmdInclude);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(f.bDcmtsRequested);
    });
}

// Through the form: what the dialogs chose is filed by Save; the save's
// categories rule opens the categories dialog.
TEST_F(ReferralDialogs, ChoicesOfTheDialogsAreFiledBySave) {
    auto &r = Robot::Get();
    OpenForm(0, [&](frmSivra &f) {
        r.Type(f.txtPurpose, "knee");
        r.Type(f.txtPriority, "2");
        r.OnModal("frmChoose", [&](zor::Form &d) { ChooseIn(d, "MUSCULOSKELETAL"); });
        r.Click(f.cmdICD);
        r.OnModal("frmChoose", [&](zor::Form &d) { ChooseIn(d, "SURGERY"); });
        r.Click(f.cmdCPT);
        // The site's rule 2: Save asks for the categories.
        gnRefServiceCategoryRule = 2;
        r.OnModal("frmChoose", [&](zor::Form &d) { ChooseIn(d, "VALLEY ORTHOPEDICS"); });
        r.Click(f.cmdVendor);
        // The rule asks for categories first.
        r.ExpectMsgBox("No Local Service Categories Were Chosen!");
        r.OnModal("frmSCat", [&](zor::Form &form) {
            auto &d = dynamic_cast<frmSCat &>(form);
            DoubleClickRow(d.lvSCat, d.lvSCat.FindExactText("CARDIOLOGY") + 1);
            r.Click(d.cmdOK);
        });
        r.Click(f.cmdSave);
        ASSERT_TRUE(f.IsLoaded());
        ChooseCodes(f.cmdDx, {{"K80", "stones"}});
        ChooseCodes(f.cmdPx, {{"29", ""}});
        r.OnModal("frmSivraDocuments", [&](zor::Form &form) {
            auto &d = dynamic_cast<frmSivraDocuments &>(form);
            DoubleClickRow(d.lvSivra, 2);
            r.Click(d.cmdOK);
        });
        r.Click(f.cmdInclude);
        r.Click(f.cmdSave);
        EXPECT_FALSE(f.IsLoaded());
    });
    const std::string ien = gsReferralIEN;
    EXPECT_EQ(Node("SIVRAREF", {ien, "21", "1", "0"}), "3");
    EXPECT_EQ(Node("SIVRAREF", {ien, "4"}), "^Y");
    EXPECT_EQ(Node("SIVRADX", {"1", "0"}), "20^1^" + ien + "^P^^2");
    EXPECT_EQ(Node("ZORPN", {"2", "0"}), "STONES");
    EXPECT_EQ(Node("SIVRAPX", {"1", "0"}), "1^1^" + ien + "^P");
}

} // namespace referral_dialogs_test_cases
