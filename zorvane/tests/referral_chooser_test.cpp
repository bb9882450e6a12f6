// The server list chooser against the stand-in: each kind's captions,
// columns and globals, the first page and the next, the one-row rule, OK,
// Close and the close box, the keys, and replies out of their form.
#include "referral_form_env.h"

#include "zorvane/referral/frmLocations.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace referral_chooser_test_cases {

using namespace zorvane;
using namespace referral_form_env;

using Lines = std::vector<std::string>;

class ServerListChooser : public ReferralForm {
protected:
    std::vector<std::string> Requests() { return env->Server().recorded("referral lists"); }
    // The list procedure answers `reply` to every request (recorded with
    // the stand-in's own lists).
    void Serve(const std::string &procedure, const std::string &reply) {
        env->Server().registerProcedure(procedure, [reply](varnix::Session &s, const varnix::Request &r) {
            s.server.record("referral lists", r.text);
            return reply;
        });
    }
    static std::string Reply(const Lines &records) {
        std::string out;
        for (const std::string &r : records)
            out += r + "\x1e";
        return out;
    }
    static Lines Texts(zor::ListView &lv, int column = 0) {
        Lines out;
        for (int i = 1; i <= lv.ListItems().Count(); ++i)
            out.push_back(column ? lv.ListItems()(i).SubItem(column) : lv.ListItems()(i).Text());
        return out;
    }
    // Shows the chooser of `kind` with `steps`; whether it ended with OK.
    bool Choose(int kind, const std::function<void(frmLocations &)> &steps) {
        gnChooserKind = static_cast<int16_t>(kind);
        gbDialogOK = kFalse;
        bool ran = false;
        Robot::Get().OnModal("frmLocations", [&](zor::Form &f) {
            ran = true;
            steps(dynamic_cast<frmLocations &>(f));
            if (f.IsLoaded()) f.Unload();
        });
        frmLocations dialog;
        dialog.Show(zor::vbModal);
        EXPECT_TRUE(ran);
        return gbDialogOK != kFalse;
    }
};

TEST_F(ServerListChooser, EachKindHasItsCaptionsColumnsAndGlobals) {
    struct Case {
        int kind;
        const char *caption, *frame, *prompt;
        Lines columns;
        std::string *name;
    };
    const Case cases[] = {
        {1, "Facility", " Facilities ", "Enter Facility:", {"Location Name", "IEN"}, &gsRefFromFacility},
        {4, "CPT Diagnosis Category", " CPT Diagnosis Categories ", "Enter CPT Category:",
         {"CPT Category", "IEN"}, &gsRefCPTCategory},
        {10, "Referral Template", " Referral Templates ", "Enter Referral Template:",
         {"Referral Template Name", "IEN"}, &gsRefTemplateName},
        {14, "Qorvel Zorvane - Tribes", " Tribes ", "Enter Tribe:", {"Tribe", "IEN"}, &gsChosenTribe},
        {16, "Qorvel Zorvane - Present Community", " Communities ", "Enter Present Community:",
         {"Community", "County", "State", "IEN"}, &gsChosenCommunity},
        {17, "Qorvel Zorvane - State Of Birth", " States ", "Enter State Of Birth:", {" Code", "State Name", "IEN"},
         &gsChosenState},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        *c.name = "START";
        Choose(c.kind, [&](frmLocations &d) {
            EXPECT_EQ(d.Caption(), c.caption);
            EXPECT_EQ(d.frPatients.Caption(), c.frame);
            EXPECT_EQ(d.lblEntry.Caption(), c.prompt);
            Lines columns;
            for (int i = 1; i <= d.lvLocations.ColumnHeaders().Count(); ++i)
                columns.push_back(d.lvLocations.ColumnHeaders()(i).Text());
            EXPECT_EQ(columns, c.columns);
            EXPECT_EQ(d.txtEntry.Text(), "START");
            EXPECT_TRUE(d.cmdDisplay.Enabled());
            if (c.kind == 16) {
                // Widened, both buttons at the right, side by side: the
                // one never lies over the other.
                EXPECT_EQ(d.cmdExit.Left(), d.Width() - d.TextWidth("XX") - d.cmdOK.Width());
                EXPECT_LE(d.cmdOK.Left() + d.cmdOK.Width(), d.cmdExit.Left());
                EXPECT_EQ(d.cmdOK.Top(), d.cmdExit.Top());
            }
            Robot::Get().Click(d.cmdExit);
        });
        EXPECT_EQ(*c.name, "START");
        EXPECT_FALSE(gbDialogOK);
    }
}

TEST_F(ServerListChooser, PagesOkAndTheOneRowRule) {
    auto &r = Robot::Get();
    env->Server().globals().set("ZORRCSP", {"PAGE LIMIT"}, "1");
    gsRefDRG = "";
    gsRefDRGIEN = "";
    // OK before any search: the kind's message, then the list lists.
    EXPECT_TRUE(Choose(9, [&](frmLocations &d) {
        r.Type(d.txtEntry, "?");
        r.ExpectMsgBox("No DRG Selected!");
        r.Click(d.cmdOK);
        EXPECT_EQ(Requests().back(), "ZOR GETDRGLIST^^50^^");
        EXPECT_EQ(d.txtEntry.Text(), "");
        EXPECT_EQ(Texts(d.lvLocations), (Lines{"MAJOR JOINT REPLACEMENT", "..MORE"}));
        EXPECT_EQ(Texts(d.lvLocations, 1), (Lines{"1", "...."}));
        // A double click on "..MORE" brings the next page.
        r.ChooseRow(d.lvLocations, 2);
        r.DblClick(d.lvLocations);
        EXPECT_EQ(Requests().back(), "ZOR GETDRGLIST^^50^1^");
        EXPECT_EQ(Texts(d.lvLocations), (Lines{"MAJOR JOINT REPLACEMENT", "SPINAL FUSION"}));
        r.ChooseRow(d.lvLocations, 2);
        r.Click(d.cmdOK);
    }));
    EXPECT_EQ(gsRefDRG, "SPINAL FUSION");
    EXPECT_EQ(gsRefDRGIEN, "2");
    // One match is taken at once, typed in small letters.
    EXPECT_TRUE(Choose(6, [&](frmLocations &d) {
        r.Retype(d.txtEntry, "418");
        r.Click(d.cmdDisplay);
        EXPECT_EQ(Requests().back(), "ZOR GETCLINLIST^418^50^^");
    }));
    EXPECT_EQ(gsRefToClinic, "OPTOMETRY");
    EXPECT_EQ(gsRefToClinicIEN, "2");
    // A "..MORE" row alone is not taken: the focus goes to the box.
    EXPECT_FALSE(Choose(3, [&](frmLocations &d) {
        env->Server().globals().set("ZORRCSP", {"PAGE LIMIT"}, "1");
        r.Retype(d.txtEntry, "?");
        r.Click(d.cmdDisplay);
        EXPECT_EQ(Texts(d.lvLocations), (Lines{"CIRCULATORY", "..MORE"}));
        r.ChooseRow(d.lvLocations, 2);
        r.Click(d.cmdOK);
        EXPECT_TRUE(d.txtEntry.HasFocus());
        // A search that finds nothing says so.
        r.Retype(d.txtEntry, "zzz");
        r.ExpectMsgBox("No Match Found!");
        r.Click(d.cmdDisplay);
        EXPECT_EQ(d.lvLocations.ListItems().Count(), 0);
        r.Click(d.cmdExit);
    }));
}

// A search the server could not answer leaves the list as it was, "..MORE"
// row and all, and says what was not read; it never says "No Match Found!".
// Once the server is back, the next page comes on the "..MORE" row.
TEST_F(ServerListChooser, ASearchTheServerCouldNotAnswerKeepsTheList) {
    auto &r = Robot::Get();
    env->Server().globals().set("ZORRCSP", {"PAGE LIMIT"}, "1");
    EXPECT_TRUE(Choose(9, [&](frmLocations &d) {
        r.Type(d.txtEntry, "?");
        r.Click(d.cmdDisplay);
        const Lines first = {"MAJOR JOINT REPLACEMENT", "..MORE"};
        ASSERT_EQ(Texts(d.lvLocations), first);
        env->Server().goAway();
        r.Retype(d.txtEntry, "spinal");
        r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
        r.ExpectMsgBox("Not read:\r\n  the DRGs matching SPINAL\r\n");
        r.Click(d.cmdDisplay);
        EXPECT_EQ(Texts(d.lvLocations), first);
        ASSERT_TRUE(env->Server().comeBack());
        r.Retype(d.txtEntry, "?");
        r.ChooseRow(d.lvLocations, 2);
        r.DblClick(d.lvLocations);
        EXPECT_EQ(Texts(d.lvLocations), (Lines{"MAJOR JOINT REPLACEMENT", "SPINAL FUSION"}));
        r.ChooseRow(d.lvLocations, 2);
        r.Click(d.cmdOK);
    }));
    EXPECT_EQ(gsRefDRG, "SPINAL FUSION");
}

TEST_F(ServerListChooser, CommunitiesAndStatesTakeTheirOwnColumns) {
    auto &r = Robot::Get();
    env->Server().globals().set("ZORRCSP", {"PAGE LIMIT"}, "1");
    gsChosenCommunity = "river";
    gsChosenCommunityIEN = "";
    // Communities: county and state in their columns, the IEN fourth.
    EXPECT_TRUE(Choose(16, [&](frmLocations &d) {
        r.Click(d.cmdDisplay);
        EXPECT_EQ(Requests().back(), "ZOR GETCOMMUNITIES^RIVER^50^^");
        EXPECT_EQ(Rows(d.lvLocations), (Lines{"RIVERSIDE|WASHINGTON|UTAH|2", "..MORE|....|....|...."}));
        r.ChooseRow(d.lvLocations, 2);
        r.PressKey(d.lvLocations, zor::vbKeyReturn);
        EXPECT_EQ(Rows(d.lvLocations), (Lines{"RIVERSIDE|WASHINGTON|UTAH|2", "RIVERTON|FREMONT|WYOMING|1"}));
        r.ChooseRow(d.lvLocations, 2);
        r.PressKey(d.lvLocations, zor::vbKeyReturn);
    }));
    EXPECT_EQ(gsChosenCommunity, "RIVERTON");
    EXPECT_EQ(gsChosenCommunityIEN, "1");
    // States: the code first, the name third of the record, the IEN second.
    Serve("ZOR GETSTATES", Reply({"3", "AZ^3^ARIZONA", "UT^44^UTAH", "..MORE^UT"}));
    gsChosenState = "";
    gsChosenStateIEN = "";
    EXPECT_TRUE(Choose(17, [&](frmLocations &d) {
        r.Type(d.txtEntry, "?");
        r.PressKey(d.txtEntry, zor::vbKeyReturn);
        EXPECT_EQ(Requests().back(), "ZOR GETSTATES^^50^^");
        EXPECT_EQ(Rows(d.lvLocations), (Lines{"AZ|ARIZONA|3", "UT|UTAH|44", "..MORE|....|...."}));
        r.ChooseRow(d.lvLocations, "UT");
        r.DblClick(d.lvLocations);
    }));
    EXPECT_EQ(gsChosenState, "UT");
    EXPECT_EQ(gsChosenStateIEN, "44");
}

TEST_F(ServerListChooser, TheListSearchesWhenItGainsTheFocusWhileNotCurrent) {
    auto &r = Robot::Get();
    gsRefICDCategory = "circ";
    EXPECT_TRUE(Choose(3, [&](frmLocations &d) {
        // Enter in an empty box does nothing.
        r.Retype(d.txtEntry, "");
        EXPECT_FALSE(d.cmdDisplay.Enabled());
        const size_t before = Requests().size();
        r.PressKey(d.txtEntry, zor::vbKeyReturn);
        EXPECT_EQ(Requests().size(), before);
        // Reaching the list lists from its start.
        r.Focus(d.lvLocations);
        EXPECT_EQ(Requests().back(), "ZOR GETICDCATS^^50^^");
        EXPECT_EQ(Texts(d.lvLocations), (Lines{"CIRCULATORY", "MUSCULOSKELETAL"}));
        // The list is current: the focus coming back searches nothing.
        r.Focus(d.txtEntry);
        r.Focus(d.lvLocations);
        EXPECT_EQ(Requests().size(), before + 1);
        // An edited text is applied when the focus reaches the list; its
        // one match is taken at once.
        r.Type(d.txtEntry, "mus");
        r.Focus(d.lvLocations);
        EXPECT_FALSE(d.IsLoaded());
    }));
    EXPECT_EQ(gsRefICDCategory, "MUSCULOSKELETAL");
    EXPECT_EQ(gsRefICDCategoryIEN, "1");
    EXPECT_TRUE(gbDialogOK);
    // The close box sets nothing: not even the dialog flag.
    gsRefICDCategory = "KEPT";
    gbDialogOK = kTrue;
    gnChooserKind = 3;
    Robot::Get().OnModal("frmLocations", [&](zor::Form &f) {
        auto &d = dynamic_cast<frmLocations &>(f);
        r.Retype(d.txtEntry, "?");
        r.Click(d.cmdDisplay);
        r.ChooseRow(d.lvLocations, 1);
        r.CloseWindow(d);
    });
    frmLocations dialog;
    dialog.Show(zor::vbModal);
    EXPECT_EQ(gsRefICDCategory, "KEPT");
    EXPECT_TRUE(gbDialogOK);
}

TEST_F(ServerListChooser, RepliesOutOfTheirForm) {
    auto &r = Robot::Get();
    struct Case {
        const char *what;
        std::string reply;
        Lines rows;
        const char *message; // nullptr: none
    };
    const Case cases[] = {
        {"empty records add no row", Reply({"3", "ISLAM^4", "", "JUDAISM^5"}), {"ISLAM", "JUDAISM"}, nullptr},
        {"a count above the records", Reply({"5", "ISLAM^4", "JUDAISM^5"}), {"ISLAM", "JUDAISM"}, nullptr},
        {"a count below -1", Reply({"-2", "ISLAM^4"}), {}, nullptr},
        {"the error form", Reply({"-1", "The list is resting."}), {}, "The list is resting."},
        {"an empty reply", "", {}, "No Data Returned! (Locations)"},
        {"a count of 0", Reply({"0"}), {}, "No Match Found!"},
        {"records past the count", Reply({"1", "ISLAM^4", "JUDAISM^5"}), {"ISLAM"}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Serve("ZOR GETRELIGIONS", c.reply);
        gsChosenReligion = "?";
        Choose(18, [&](frmLocations &d) {
            const size_t before = Requests().size();
            if (c.message) r.ExpectMsgBox(c.message);
            r.Click(d.cmdDisplay);
            // Asked once, though the emptied box greys the button and the
            // focus moves on to the list.
            EXPECT_EQ(Requests().size(), before + 1);
            if (d.IsLoaded()) {
                EXPECT_EQ(Texts(d.lvLocations), c.rows);
                r.Click(d.cmdExit);
            } else {
                // One row is taken at once.
                EXPECT_EQ(c.rows.size(), 1u);
            }
        });
        r.CheckAllUsed();
    }
    EXPECT_EQ(gsChosenReligion, "ISLAM");
    EXPECT_EQ(gsChosenReligionIEN, "4");
    // A next page in the error form keeps the list; a lone "..MORE" row is
    // not taken: the focus goes to the box.
    Serve("ZOR GETBENEFICIARIES", Reply({"1", "..MORE^7"}));
    EXPECT_FALSE(Choose(13, [&](frmLocations &d) {
        EXPECT_EQ(d.Caption(), "Qorvel Zorvane - Beneficiaries");
        r.Retype(d.txtEntry, "x");
        r.Click(d.cmdDisplay);
        EXPECT_TRUE(d.IsLoaded());
        EXPECT_TRUE(d.txtEntry.HasFocus());
        EXPECT_EQ(Rows(d.lvLocations), (Lines{"..MORE|...."}));
        Serve("ZOR GETBENEFICIARIES", Reply({"-1", "Try again later."}));
        r.ExpectMsgBox("Try again later.");
        r.DblClick(d.lvLocations);
        EXPECT_EQ(Requests().back(), "ZOR GETBENEFICIARIES^X^50^7^");
        EXPECT_EQ(Rows(d.lvLocations), (Lines{"..MORE|...."}));
        Serve("ZOR GETBENEFICIARIES", "");
        r.ExpectMsgBox("No Patients Returned! :");
        r.DblClick(d.lvLocations);
        r.Click(d.cmdExit);
    }));
}

} // namespace referral_chooser_test_cases
