// The server list chooser against the stand-in: each kind's captions,
// columns and globals, the first page and the next, the one-row rule, OK
// and Close.
#include "referral_form_env.h"

#include "zorvane/referral/frmLocations.h"

using namespace zorvane;
using namespace referral_form_env;

namespace {

using Lines = std::vector<std::string>;

class ServerListChooser : public ReferralForm {
protected:
    std::vector<std::string> Requests() { return env->Server().recorded("referral lists"); }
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
                // Widened, both buttons at the right.
                EXPECT_EQ(d.cmdOK.Left(), d.cmdExit.Left());
                EXPECT_LE(d.cmdOK.Left() + d.cmdOK.Width(), d.Width());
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
        // The next page takes the box's text of the moment: "S" has
        // nothing past the first row, and the list stays.
        r.ChooseRow(d.lvLocations, 2);
        d.txtEntry.SetText("s");
        r.ExpectMsgBox("No Patients Returned! :0");
        r.DblClick(d.lvLocations);
        EXPECT_EQ(Requests().back(), "ZOR GETDRGLIST^S^50^1^");
        EXPECT_EQ(d.lvLocations.ListItems().Count(), 2);
        d.txtEntry.SetText("");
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

} // namespace
