// The generic chooser against the stand-in: the search over one or more
// cross-references, the columns, paging, what OK, Cancel, Clear and the close
// box leave behind, the built-in kinds, multi-selection into the opener's
// list and the recent-items list kept on the server.
#include "testenv.h"

#include "platform/controls/listview.h"
#include "platform/forms/defaultform.h"
#include "platform/forms/environment.h"
#include "platform/forms/form.h"
#include "platform/testing/robot.h"
#include "varnix/recordset/recordset.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/globals.h"

#include <gtest/gtest.h>

#include <any>
#include <cmath>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace common_chooser_test_cases {

using namespace zorvane;
using zor::robot::Robot;

// The record separator, which ends each record of a counted reply.
const std::string RS = "\x1e";

// The stand-in's own answer to a list request of this session.
std::string DefaultList(varnix::Session &s, const varnix::Request &r) {
    // Each session keeps one record-set walk state in its data map, created by the first list
    // request, so that later pages continue from where the previous request stopped.
    auto &slot = s.data["recordset.walks"];
    if (!slot.has_value()) slot = std::make_shared<varnix::RecordSetSession>();
    varnix::RecordSetContext ctx(s.globals(), s.dictionary());
    ctx.signedOn = s.signedOn;
    ctx.duz = s.duz;
    ctx.duz2 = s.duz2;
    // The context borrows the raw pointer, while the shared pointer in the session's slot keeps
    // ownership of the walk state.
    ctx.session = std::any_cast<std::shared_ptr<varnix::RecordSetSession> &>(slot).get();
    return varnix::GetRecordList(ctx, r.text);
}

testenv::Options ChooserFixture() {
    testenv::Options o;
    o.fixture = "tests/chooser";
    return o;
}

// An opener's window with the list that multi-selection fills.
class frmOpener : public zor::Form {
public:
    // The six headers put the code in the third column, which is the column the multi-selection
    // tests check for duplicates and compare against.
    frmOpener() : Form("frmOpener") {
        lvCodes.SetView(zor::lvwReport);
        for (const char *h : {"", "", "CODE", "NARRATIVE", "", "IEN"})
            lvCodes.ColumnHeaders().Add(-1, "", h, 900);
    }
    zor::ListView lvCodes{*this, "lvCodes"};
};

class ChooserTest : public ::testing::Test {
protected:
    // Every test begins with a fresh default dialog and with cleared values in the shared globals
    // the dialog reads and writes: the chooser kind, the OK flag, the patient IEN and the last
    // error.
    void SetUp() override {
        r.Reset();
        ASSERT_TRUE(env.Ok()) << env.Error();
        zor::DiscardDefaultForm<frmChoose>();
        gnChooserKind = 0;
        gbDialogOK = kFalse;
        gsPatientIEN.clear();
        gsLastError.clear();
    }
    void TearDown() override {
        zor::DiscardDefaultForm<frmChoose>();
        r.CheckAllUsed();
        gnChooserKind = 0;
        gsPatientIEN.clear();
    }

    // Tests configure this default instance, then show it; the scripts given to OnModal receive
    // the same window as a Form.
    frmChoose &Dialog() { return zor::DefaultForm<frmChoose>(); }
    // This cast is valid only on the window that OnModal("frmChoose") hands to a script.
    static frmChoose &Of(zor::Form &f) { return static_cast<frmChoose &>(f); }
    zor::ListView &List(zor::Form &f) { return r.Get<zor::ListView>(f, "lvItems"); }

    // The clinic stops by name ("B", first 30 characters) and by code ("C").
    frmChoose &ClinicStops(const std::string &value) {
        frmChoose &d = Dialog();
        d.sFile = "CLINIC STOP";
        // The two indexes are searched in order, and a search that finds nothing in the first
        // falls through to the second.
        d.sXref = "B:30,C";
        d.sItem = "Clinic,Clinic Code";
        // Each index has its own column set, separated by a caret. Each column is header, field
        // and width in character units, and a width of 0 hides the column.
        d.sColumns = "NAME,.01,30|CODE,1,10|IEN,IEN,0^CODE,1,10|NAME,.01,30|IEN,IEN,0";
        // There is one value column per index. A match found by code takes its value from column
        // 2, the name.
        d.nValColumn = "1,2";
        d.nIENColumn = "3";
        d.sValue = value;
        return d;
    }
    frmChoose &Communities(const std::string &value) {
        frmChoose &d = Dialog();
        d.sFile = "COMMUNITY";
        d.sXref = "B";
        d.sItem = "Community";
        d.sColumns = "SETTING,.01,10|STATE,.03,10|COUNTY,.02,10|CODE,.07,10|IEN,IEN,0";
        d.nIENColumn = "5";
        d.sValue = value;
        return d;
    }
    frmChoose &Codes(const std::string &value) {
        frmChoose &d = Dialog();
        d.sFile = "CPT";
        d.sXref = "B";
        d.sItem = "CPT";
        // The screen drops entries whose field 5 is "1", which keeps the inactive 99199 off every
        // page.
        d.sColumns = "CODE,.01,10|NARRATIVE,2,30|IEN,IEN,6|INACTIVE,5,0";
        d.nIENColumn = "3";
        d.sScreen = "WEXV(WEXFILE,5)'=\"1\"";
        d.sValue = value;
        return d;
    }

    // Columns are numbered from 1: column 1 is the row's text and any later column n is sub-item
    // n-1.
    static std::vector<std::string> Texts(zor::ListView &lv, int column = 1) {
        std::vector<std::string> out;
        for (int i = 1; i <= lv.ListItems().Count(); ++i)
            out.push_back(column <= 1 ? lv.ListItems()(i).Text()
                                      : lv.ListItems()(i).SubItem(column - 1));
        return out;
    }
    static std::vector<std::string> Headers(zor::ListView &lv) {
        std::vector<std::string> out;
        for (int i = 1; i <= lv.ColumnHeaders().Count(); ++i)
            out.push_back(lv.ColumnHeaders()(i).Text());
        return out;
    }
    // One character unit is the rounded width of "X", so a column declared with width 30 is
    // expected to be 30 times this value.
    static int Unit(zor::Form &f) { return static_cast<int>(std::lround(f.TextWidth("X"))); }

    // The lines of an owner's recent list of a file, as the server holds them.
    std::vector<std::string> RecentLines(const std::string &owner, const std::string &list,
                                         const std::string &file) {
        // The recent lists are stored per owner. The owner's "B" index on the list name leads to
        // the form entry, that entry's "B" index on the file leads to the file entry, and the
        // lines sit under numbered subscripts, each holding its value at node "0".
        auto &g = env.Server().globals();
        std::vector<std::string> out;
        const std::string form = g.order("ZORMRU", {owner, "1", "B", list, ""});
        if (form.empty()) return out;
        const std::string entry = g.order("ZORMRU", {owner, "1", form, "1", "B", file, ""});
        if (entry.empty()) return out;
        // Starting the walk from "0" makes the first subscript returned the first numbered line;
        // an empty result ends the walk.
        for (std::string n = g.order("ZORMRU", {owner, "1", form, "1", entry, "1", "0"});
             !n.empty(); n = g.order("ZORMRU", {owner, "1", form, "1", entry, "1", n}))
            out.push_back(g.get("ZORMRU", {owner, "1", form, "1", entry, "1", n, "0"}));
        return out;
    }

    testenv::TestEnv env{ChooserFixture()};
    Robot &r = Robot::Get();
};

// ---------------------------------------------------------------- search

TEST_F(ChooserTest, QuestionMarkListsTheWholeIndexAtOnceUnderTheConfiguredHeaders) {
    // "?" lists the whole index with no search text. sIEN is set first so the test can show that
    // Cancel leaves it untouched.
    frmChoose &d = ClinicStops("?");
    d.sIEN = "77";
    r.OnModal("frmChoose", [&](zor::Form &f) {
        zor::ListView &lv = List(f);
        EXPECT_EQ(static_cast<zor::TextBox &>(r.Find(f, "txtEntry")).Text(), "");
        EXPECT_EQ(Texts(lv), (std::vector<std::string>{
                                 "DENTAL", "GENERAL INTERNAL MEDICINE",
                                 "GENERAL INTERNAL MEDICINE CLINIC FOLLOW UP",
                                 "GENERAL INTERNAL MEDICINE CLINIC FIRST VISIT",
                                 "GENERAL INTERNAL MEDICINE CLINIC ANNEX", "PEDIATRICS"}));
        EXPECT_EQ(Texts(lv, 2),
                  (std::vector<std::string>{"180", "301", "302", "303", "404", "323"}));
        EXPECT_EQ(Headers(lv), (std::vector<std::string>{"NAME", "CODE", "IEN"}));
        // The IEN column has width 0, so it is kept in each row but hidden.
        EXPECT_EQ(lv.ColumnHeaders()(1).Width(), 30 * Unit(f));
        EXPECT_EQ(lv.ColumnHeaders()(2).Width(), 10 * Unit(f));
        EXPECT_EQ(lv.ColumnHeaders()(3).Width(), 0);
        EXPECT_EQ(f.Caption(), "Qorvel Zorvane - Clinics");
        EXPECT_EQ(r.Get<zor::Frame>(f, "frPatients").Caption(), " Clinic ");
        EXPECT_EQ(r.Get<zor::Label>(f, "lblEntry").Caption(), "Enter Clinic:");
        EXPECT_FALSE(r.Find(f, "cmdMore").Enabled());
        EXPECT_TRUE(List(f).SelectedItems().empty());
        EXPECT_FALSE(r.Find(f, "cmdDisplay").Enabled());
        EXPECT_EQ(Of(f).nXrefIndex, 1);
        r.Click(f, "cmdExit");
    });
    d.Show(zor::vbModal);
    // Cancel does not keep "?" as the value, but it leaves the IEN as it was.
    EXPECT_EQ(gbDialogOK, kFalse);
    EXPECT_EQ(d.sValue, "");
    EXPECT_EQ(d.sIEN, "77");
}

TEST_F(ChooserTest, TheWindowIsLaidOutAsDesigned) {
    frmChoose &d = Communities("");
    r.OnModal("frmChoose", [&](zor::Form &f) {
        struct Expect {
            const char *name;
            int left, top, width, height;
            const char *caption;
        } const table[] = {
            {"frPatients", 120, 120, 4575, 5775, " Community "},
            {"lblEntry", 240, 240, 3255, 195, "Enter Community:"},
            {"txtEntry", 240, 480, 3135, 285, nullptr},
            {"cmdDisplay", 3600, 360, 855, 375, "&Display"},
            {"lvItems", 120, 840, 4275, 4410, nullptr},
            {"cmdMore", 1845, 5340, 855, 375, "&More"},
            {"cmdOK", 4800, 240, 1095, 375, "&OK"},
            {"cmdClear", 4800, 720, 1095, 375, "&Clear"},
            {"cmdExit", 4800, 1200, 1095, 375, "Ca&ncel"},
        };
        EXPECT_EQ(f.Width(), 6000);
        EXPECT_EQ(f.Height(), 6000);
        for (const Expect &e : table) {
            SCOPED_TRACE(e.name);
            zor::Control &c = r.Find(f, e.name);
            EXPECT_EQ(c.Left(), e.left);
            EXPECT_EQ(c.Top(), e.top);
            EXPECT_EQ(c.Width(), e.width);
            EXPECT_EQ(c.Height(), e.height);
            if (e.caption) {
                EXPECT_EQ(c.CaptionProperty().value_or(""), e.caption);
            }
        }
        EXPECT_EQ(r.Get<zor::TextBox>(f, "txtEntry").ForeColor(), 0xFF0000);
        EXPECT_EQ(r.Get<zor::Frame>(f, "frPatients").ForeColor(), 0x000080);
        // Escape presses Cancel.
        r.PressKey(f, zor::vbKeyEscape);
    });
    // The OK flag is set to true first, so the test can see that Escape, acting as Cancel, sets it
    // back to false.
    gbDialogOK = kTrue;
    d.Show(zor::vbModal);
    EXPECT_EQ(gbDialogOK, kFalse);
}

// A search with exactly one hit closes the dialog without a press of OK, setting the value and IEN
// from that hit.
TEST_F(ChooserTest, ASearchWithOneHitClosesWithThatEntryChosen) {
    frmChoose &d = ClinicStops("");
    r.OnModal("frmChoose", [&](zor::Form &f) { r.Type(f, "txtEntry", "pedi\r"); });
    d.Show(zor::vbModal);
    EXPECT_EQ(gbDialogOK, kTrue);
    EXPECT_EQ(d.sValue, "PEDIATRICS");
    EXPECT_EQ(d.sIEN, "4");
    EXPECT_EQ(d.bClear, kFalse);
}

// The "B" index keeps only the first 30 characters, "GENERAL INTERNAL MEDICINE CLIN", which all
// three clinic entries share. The full text of the first case matches only FOLLOW UP, so the
// dialog closes on it. In the second case the double blank collapses, and the remaining text
// matches two entries.
TEST_F(ChooserTest, ALongTextAsksTheIndexForItsFirstCharactersAndShowsOnlyFullMatches) {
    struct Case {
        const char *text;
        std::vector<std::string> rows; // empty: the dialog closed on one hit
        const char *value, *ien;
    } const cases[] = {
        {"GENERAL INTERNAL MEDICINE CLINIC FO",
         {},
         "GENERAL INTERNAL MEDICINE CLINIC FOLLOW UP",
         "2"},
        {"GENERAL  INTERNAL MEDICINE CLINIC F",
         {"GENERAL INTERNAL MEDICINE CLINIC FOLLOW UP",
          "GENERAL INTERNAL MEDICINE CLINIC FIRST VISIT"},
         "",
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        zor::DiscardDefaultForm<frmChoose>();
        frmChoose &d = ClinicStops(c.text);
        gbDialogOK = kFalse;
        r.OnModal("frmChoose", [&](zor::Form &f) {
            r.Click(f, "cmdDisplay");
            // When there is one hit the window is already closed, and the script stops here.
            if (!f.IsLoaded()) return;
            EXPECT_EQ(Texts(List(f)), c.rows);
            // Blanks were collapsed in the entry box.
            EXPECT_EQ(r.Get<zor::TextBox>(f, "txtEntry").Text(),
                      "GENERAL INTERNAL MEDICINE CLINIC F");
            r.Click(f, "cmdExit");
        });
        d.Show(zor::vbModal);
        if (c.rows.empty()) {
            EXPECT_EQ(gbDialogOK, kTrue);
            EXPECT_EQ(d.sValue, c.value);
            EXPECT_EQ(d.sIEN, c.ien);
        }
    }
}

// No name starts with "30", so the search falls through to the code index: 301, 302 and 303 are
// listed under the code columns, with nXrefIndex set to 2.
TEST_F(ChooserTest, NothingByNameFallsThroughToTheCodeIndexWithItsOwnColumnsAndBack) {
    frmChoose &d = ClinicStops("30");
    r.OnModal("frmChoose", [&](zor::Form &f) {
        zor::ListView &lv = List(f);
        r.Click(f, "cmdDisplay");
        EXPECT_EQ(Of(f).nXrefIndex, 2);
        EXPECT_EQ(Headers(lv), (std::vector<std::string>{"CODE", "NAME", "IEN"}));
        EXPECT_EQ(Texts(lv), (std::vector<std::string>{"301", "302", "303"}));
        EXPECT_EQ(f.Caption(), "Qorvel Zorvane - Clinic Codes");
        EXPECT_EQ(r.Get<zor::Label>(f, "lblEntry").Caption(), "Enter Clinic Code:");
        // A search that succeeds by name shows the name columns again.
        r.Retype(f, "txtEntry", "GEN");
        r.Click(f, "cmdDisplay");
        EXPECT_EQ(Of(f).nXrefIndex, 1);
        EXPECT_EQ(Headers(lv), (std::vector<std::string>{"NAME", "CODE", "IEN"}));
        // "GEN" matches by name, so the first index is used and four names are listed.
        EXPECT_EQ(lv.ListItems().Count(), 4);
        EXPECT_EQ(f.Caption(), "Qorvel Zorvane - Clinics");
        // And by code again: the value is the name, from the second column.
        r.Retype(f, "txtEntry", "30");
        r.Click(f, "cmdDisplay");
        r.ChooseRow(lv, 2);
        EXPECT_TRUE(r.Find(f, "cmdOK").Enabled());
        r.Click(f, "cmdOK");
    });
    d.Show(zor::vbModal);
    EXPECT_EQ(gbDialogOK, kTrue);
    EXPECT_EQ(d.sValue, "GENERAL INTERNAL MEDICINE CLINIC FOLLOW UP");
    EXPECT_EQ(d.sIEN, "2");
}

TEST_F(ChooserTest, DateHiddenAlignedAndEmptyColumns) {
    frmChoose &d = Dialog();
    d.sFile = "NEW PERSON";
    d.sXref = "B";
    d.sItem = "Activity";
    d.sPrompt = "Short Name";
    // The optional flags of a column are C to centre, R to right-align and D to show a date. The
    // Class column has width 0, so it is hidden but still filled.
    d.sColumns = "Name,.01,20|Inactive,53.4,8,C,D|Class,53.5,0|IEN,IEN,4,R";
    d.nIENColumn = "4";
    d.sValue = "ABBOTT";
    r.OnModal("frmChoose", [&](zor::Form &f) {
        zor::ListView &lv = List(f);
        // The item name is made plural for the caption, and sPrompt replaces the item name in the
        // label.
        EXPECT_EQ(f.Caption(), "Qorvel Zorvane - Activities");
        EXPECT_EQ(r.Get<zor::Frame>(f, "frPatients").Caption(), " Activity ");
        EXPECT_EQ(r.Get<zor::Label>(f, "lblEntry").Caption(), "Enter Short Name:");
        r.Click(f, "cmdDisplay");
        ASSERT_EQ(lv.ListItems().Count(), 2);
        // An empty date is shown as a single blank.
        EXPECT_EQ(Texts(lv, 2), (std::vector<std::string>{" ", "01/01/20"}));
        EXPECT_EQ(Texts(lv, 3), (std::vector<std::string>{"MD", "MD"}));
        EXPECT_EQ(lv.ColumnHeaders()(2).Alignment(), zor::lvwColumnCenter);
        EXPECT_EQ(lv.ColumnHeaders()(2).Width(), 8 * Unit(f));
        EXPECT_EQ(lv.ColumnHeaders()(3).Width(), 0);
        EXPECT_EQ(lv.ColumnHeaders()(4).Alignment(), zor::lvwColumnRight);
        r.ChooseRow(lv, 2);
        r.Click(f, "cmdOK");
    });
    d.Show(zor::vbModal);
    EXPECT_EQ(d.sValue, "ABBOTT,ARNOLD");
    EXPECT_EQ(d.sIEN, "11");
}

// With no column set, the list has two columns: the item name at 49 units and the IEN at 6 units.
TEST_F(ChooserTest, WithoutColumnsTheNounAndIENAreShown) {
    frmChoose &d = Dialog();
    d.sFile = "HOSPITAL LOCATION";
    d.sXref = "B";
    d.sItem = "Clinic Location";
    d.sValue = "?";
    r.OnModal("frmChoose", [&](zor::Form &f) {
        zor::ListView &lv = List(f);
        EXPECT_EQ(Headers(lv), (std::vector<std::string>{"Clinic Location", "IEN"}));
        EXPECT_EQ(lv.ColumnHeaders()(1).Width(), 49 * Unit(f));
        EXPECT_EQ(lv.ColumnHeaders()(2).Width(), 6 * Unit(f));
        EXPECT_EQ(Texts(lv), (std::vector<std::string>{"GENERAL MEDICINE", "PEDIATRICS"}));
        EXPECT_EQ(Texts(lv, 2), (std::vector<std::string>{"1", "2"}));
        r.ChooseRow(lv, 2);
        r.DblClick(lv);
    });
    d.Show(zor::vbModal);
    EXPECT_EQ(d.sValue, "PEDIATRICS");
    EXPECT_EQ(d.sIEN, "2");
}

// IEN columns 0, 1 and 2 all take the IEN "3" from the second column, while column 3 takes the
// code "330".
TEST_F(ChooserTest, TheIENColumnZeroOneAndTwoAllMeanTheSecondColumn) {
    for (const char *column : {"0", "1", "2", "3"}) {
        SCOPED_TRACE(column);
        zor::DiscardDefaultForm<frmChoose>();
        frmChoose &d = Dialog();
        d.sFile = "COMMUNITY";
        d.sXref = "B";
        d.sItem = "Community";
        d.sColumns = "SETTING,.01,10|IEN,IEN,4|CODE,.07,4";
        d.nIENColumn = column;
        d.sValue = "BRIGHT";
        r.OnModal("frmChoose", [&](zor::Form &f) { r.Click(f, "cmdDisplay"); });
        d.Show(zor::vbModal);
        EXPECT_EQ(d.sIEN, std::string(column) == "3" ? "330" : "3");
    }
}

// Pages hold three rows each. More appends the next page, and it is disabled once the server
// reports no further rows, which happens after the third page.
TEST_F(ChooserTest, MoreAppendsPagesUntilTheServerHasNoMore) {
    frmChoose &d = Codes("?");
    d.sMax = "3";
    r.OnModal("frmChoose", [&](zor::Form &f) {
        zor::ListView &lv = List(f);
        EXPECT_EQ(Texts(lv), (std::vector<std::string>{"90471", "99201", "99202"}));
        EXPECT_TRUE(r.Find(f, "cmdMore").Enabled());
        r.Click(f, "cmdMore");
        EXPECT_EQ(Texts(lv),
                  (std::vector<std::string>{"90471", "99201", "99202", "99203", "99211", "99212"}));
        EXPECT_EQ(Texts(lv, 2)[3], "OFFICE VISIT NEW LEVEL 3");
        EXPECT_TRUE(r.Find(f, "cmdMore").Enabled());
        r.Click(f, "cmdMore");
        // The inactive 99199 stays screened out on every page.
        EXPECT_EQ(Texts(lv), (std::vector<std::string>{"90471", "99201", "99202", "99203", "99211",
                                                       "99212", "99213", "99214", "99215"}));
        EXPECT_FALSE(r.Find(f, "cmdMore").Enabled());
        r.Click(f, "cmdExit");
    });
    d.Show(zor::vbModal);
}

// The second page, read from the same 30-character key, brings the annex, which is not a full
// match and so is dropped; the list keeps its two rows and More is disabled.
TEST_F(ChooserTest, MorePagesOfALongTextKeepOnlyFullMatches) {
    frmChoose &d = ClinicStops("GENERAL INTERNAL MEDICINE CLINIC F");
    d.sMax = "2";
    r.OnModal("frmChoose", [&](zor::Form &f) {
        zor::ListView &lv = List(f);
        r.Click(f, "cmdDisplay");
        const std::vector<std::string> matches{"GENERAL INTERNAL MEDICINE CLINIC FOLLOW UP",
                                               "GENERAL INTERNAL MEDICINE CLINIC FIRST VISIT"};
        EXPECT_EQ(Texts(lv), matches);
        EXPECT_TRUE(r.Find(f, "cmdMore").Enabled());
        r.Click(f, "cmdMore");
        // The annex shares the index's first 30 characters but not the text.
        EXPECT_EQ(Texts(lv), matches);
        EXPECT_EQ(Texts(lv, 2), (std::vector<std::string>{"302", "303"}));
        EXPECT_FALSE(r.Find(f, "cmdMore").Enabled());
        r.Click(f, "cmdExit");
    });
    d.Show(zor::vbModal);
}

// Neither text lists anything: one has a caret inside a word, and the other has caret pieces
// shaped like a screen. The plain "AL" then finds its two communities.
TEST_F(ChooserTest, ASeparatorInTheSearchTextNeverReachesTheServer) {
    frmChoose &d = Communities("");
    d.sScreen = "WEXV(WEXFILE,.07)'=\"\"";
    r.OnModal("frmChoose", [&](zor::Form &f) {
        for (const char *text : {"AL^PINE", "A^^^^WEXV(WEXFILE,.07)=\"\""}) {
            SCOPED_TRACE(text);
            r.Retype(f, "txtEntry", text);
            r.Click(f, "cmdDisplay");
            EXPECT_EQ(List(f).ListItems().Count(), 0);
        }
        r.Retype(f, "txtEntry", "AL");
        r.Click(f, "cmdDisplay");
        EXPECT_EQ(List(f).ListItems().Count(), 2);
        r.Click(f, "cmdExit");
    });
    d.Show(zor::vbModal);
}

// Calling OK directly without a chosen row shows the "not selected" message and leaves the window
// open.
TEST_F(ChooserTest, AnEmptyEntryIsRefusedAndOKNeedsARow) {
    frmChoose &d = Communities("");
    r.OnModal("frmChoose", [&](zor::Form &f) {
        EXPECT_FALSE(r.Find(f, "cmdDisplay").Enabled());
        // Enter in the empty box does nothing.
        r.Type(f, "txtEntry", "\r");
        EXPECT_EQ(r.MessageBoxes().size(), 0u);
        // The list taking the focus without a search since the last change.
        r.ExpectMsgBox("No Item Data Was Entered!");
        r.Focus(r.Find(f, "lvItems"));
        EXPECT_EQ(r.MessageBoxes().size(), 1u);
        r.Type(f, "txtEntry", "ZZ");
        EXPECT_TRUE(r.Find(f, "cmdDisplay").Enabled());
        r.Click(f, "cmdDisplay");
        EXPECT_EQ(List(f).ListItems().Count(), 0);
        EXPECT_FALSE(r.Find(f, "cmdOK").Enabled());
        r.Retype(f, "txtEntry", "AL");
        r.Click(f, "cmdDisplay");
        EXPECT_EQ(List(f).ListItems().Count(), 2);
        r.ExpectMsgBox("No Community Selected!");
        Of(f).OK();
        EXPECT_TRUE(f.IsLoaded());
        r.Click(f, "cmdExit");
    });
    d.Show(zor::vbModal);
}

// ---------------------------------------------------------------- results

TEST_F(ChooserTest, OKCancelClearAndTheCloseBoxLeaveTheirResults) {
    // "before" is the OK flag set before the window opens. Clear sets bClear and empties the value
    // and IEN but leaves the flag unchanged. The close box leaves the flag, value and IEN as they
    // were. Cancel only sets the flag to false.
    enum Action { Ok, EnterInList, ClickBesideRow, Cancel, Clear, CloseBox };
    struct Case {
        Action action;
        VBool before;
        VBool dialogOK;
        const char *value, *ien;
        VBool clear;
    } const cases[] = {
        {Ok, kFalse, kTrue, "ALTON", "2", kFalse},
        {EnterInList, kFalse, kTrue, "ALTON", "2", kFalse},
        {ClickBesideRow, kFalse, kTrue, "ALTON", "2", kFalse},
        {Cancel, kTrue, kFalse, "AL", "77", kFalse},
        {Clear, kTrue, kTrue, "", "", kTrue},
        {Clear, kFalse, kFalse, "", "", kTrue},
        {CloseBox, kTrue, kTrue, "AL", "77", kFalse},
        {CloseBox, kFalse, kFalse, "AL", "77", kFalse},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        SCOPED_TRACE(static_cast<int>(c.before));
        zor::DiscardDefaultForm<frmChoose>();
        frmChoose &d = Communities("AL");
        d.sIEN = "77";
        // bClear is set to true here so the check inside the script can show that loading the
        // window resets it.
        d.bClear = kTrue; // cleared when the window loads
        gbDialogOK = c.before;
        r.OnModal("frmChoose", [&](zor::Form &f) {
            EXPECT_EQ(Of(f).bClear, kFalse);
            r.Click(f, "cmdDisplay");
            switch (c.action) {
            case Ok:
                r.ChooseRow(List(f), 2);
                r.Click(f, "cmdOK");
                break;
            case Cancel:
                r.Click(f, "cmdExit");
                break;
            case Clear:
                r.Click(f, "cmdClear");
                break;
            case CloseBox:
                r.CloseWindow(f);
                break;
            case EnterInList:
                r.ChooseRow(List(f), 2);
                r.PressKey(List(f), zor::vbKeyReturn);
                break;
            case ClickBesideRow: {
                // A press right of the first column's text still counts as the row.
                zor::ListView &lv = List(f);
                // The press lands at 3000 units from the left, in the middle of row 2's height.
                r.ClickAt(lv, 3000, static_cast<float>(lv.RowTop(2) + lv.RowHeight() / 2));
                EXPECT_TRUE(r.Find(f, "cmdOK").Enabled());
                r.Click(f, "cmdOK");
                break;
            }
            }
        });
        d.Show(zor::vbModal);
        EXPECT_FALSE(d.IsLoaded());
        EXPECT_EQ(gbDialogOK, c.dialogOK);
        EXPECT_EQ(d.sValue, c.value);
        EXPECT_EQ(d.sIEN, c.ien);
        EXPECT_EQ(d.bClear, c.clear);
        // The configuration is reset for the next opening.
        EXPECT_EQ(d.sFile, "");
        EXPECT_EQ(d.sXref, "");
        EXPECT_EQ(d.sColumns, "");
        EXPECT_EQ(d.nIENColumn, "0");
        EXPECT_EQ(d.bParmsUsed, kFalse);
    }
}

// Return items are sub-item numbers, with 0 meaning the row's text. "1,2,3,6" picks Short Name,
// Default Lot, Max Dose and DefLotIEN, joined by RS. "" gives "". sItemValues starts as "left
// over" to show it is overwritten.
TEST_F(ChooserTest, ReturnItemsPickSubItemsOfTheChosenRow) {
    struct Case {
        const char *retItems;
        std::string values;
    } const cases[] = {
        {"1,2,3,6", "FLU" + RS + "FL2291" + RS + "1" + RS + "5"},
        {"0", "INFLUENZA"},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.retItems);
        zor::DiscardDefaultForm<frmChoose>();
        frmChoose &d = Dialog();
        d.sFile = "IMMUNIZATION";
        d.sXref = "B";
        d.sItem = "Immunization";
        d.sColumns = "Type,.01,39|Short Name,.02,10|Default Lot,.04,15|Max "
                     "Dose,.05,10|Status,.07,0|IEN,IEN,0|"
                     "DefLotIEN,.04-P,0";
        d.nIENColumn = "6";
        d.sRetItems = c.retItems;
        d.sItemValues = "left over";
        d.sValue = "INF";
        r.OnModal("frmChoose", [&](zor::Form &f) { r.Click(f, "cmdDisplay"); });
        d.Show(zor::vbModal);
        EXPECT_EQ(d.sIEN, "1");
        EXPECT_EQ(d.sItemValues, c.values);
    }
}

// In the target column list, a number copies that column of the chosen row and any other entry is
// copied as written. So the added row is "i", "+", the code, the narrative, "A" and IEN 5. With
// check column 3, the 99212 already in the target is skipped; with 0, nothing is checked.
TEST_F(ChooserTest, MultiSelectionAddsTheChosenRowsToTheTargetWithoutDuplicates) {
    frmOpener opener;
    zor::ListView &target = opener.lvCodes;
    zor::ListItem &existing = target.ListItems().Add(-1, "", "i");
    existing.SetSubItem(2, "99212");
    struct Case {
        int16_t check;
        std::vector<std::string> codes; // target column 3 afterwards
    } const cases[] = {
        {3, {"99212", "99211", "99213"}},
        {0, {"99212", "99211", "99212", "99213"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.check);
        // Between cases, the target is trimmed back to the one existing row.
        while (target.ListItems().Count() > 1)
            target.ListItems().Remove(2);
        zor::DiscardDefaultForm<frmChoose>();
        frmChoose &d = Codes("9921");
        d.sIEN = "77";
        d.bMultiSelect = kTrue;
        d.lvTarget = &target;
        d.sTargetColumns = "i,+,1,2,A,3";
        d.nCheckColumn = c.check;
        r.OnModal("frmChoose", [&](zor::Form &f) {
            zor::ListView &lv = List(f);
            r.Click(f, "cmdDisplay");
            ASSERT_EQ(lv.ListItems().Count(), 5);
            r.ChooseRow(lv, 1);
            r.ChooseRow(lv, 2, zor::vbCtrlMask);
            r.ChooseRow(lv, 3, zor::vbCtrlMask);
            r.Click(f, "cmdOK");
        });
        d.Show(zor::vbModal);
        EXPECT_EQ(gbDialogOK, kTrue);
        EXPECT_EQ(Texts(target, 3), c.codes);
        const zor::ListItem &added = target.ListItems()(2);
        EXPECT_EQ(added.Text(), "i");
        EXPECT_EQ(added.SubItem(1), "+");
        EXPECT_EQ(added.SubItem(2), "99211");
        EXPECT_EQ(added.SubItem(3), "OFFICE VISIT ESTABLISHED LEVEL 1");
        EXPECT_EQ(added.SubItem(4), "A");
        EXPECT_EQ(added.SubItem(5), "5");
        // Single-selection results are not set.
        EXPECT_EQ(d.sValue, "9921");
        EXPECT_EQ(d.sIEN, "77");
        EXPECT_EQ(d.nCheckColumn, c.check);
        EXPECT_EQ(d.sTargetColumns, "i,+,1,2,A,3");
    }
}

// The check compares text without regard to letter case, so ALTON matches "alton" and is skipped,
// while ALPINE is added with its IEN taken from column 5.
TEST_F(ChooserTest, TheRowTextCheckIgnoresLetterCase) {
    frmOpener opener;
    zor::ListView &target = opener.lvCodes;
    target.ListItems().Add(-1, "", "alton");
    frmChoose &d = Communities("A");
    d.bMultiSelect = kTrue;
    d.lvTarget = &target;
    d.sTargetColumns = "1,5";
    d.nCheckColumn = 1;
    r.OnModal("frmChoose", [&](zor::Form &f) {
        zor::ListView &lv = List(f);
        r.Click(f, "cmdDisplay");
        r.ChooseRow(lv, 1);
        r.ChooseRow(lv, 2, zor::vbCtrlMask);
        r.Click(f, "cmdOK");
    });
    d.Show(zor::vbModal);
    EXPECT_EQ(Texts(target), (std::vector<std::string>{"alton", "ALPINE"}));
    EXPECT_EQ(Texts(target, 2), (std::vector<std::string>{"", "1"}));
}

// ---------------------------------------------------------------- built-in kinds

TEST_F(ChooserTest, BuiltInKindsSetThemselvesUpAndFillTheirSharedVariablesOnOK) {
    // Each kind sets up its own caption, frame, label, header and width, and fills its own pair of
    // global variables on OK. An empty "typed" means the kind lists its entries as soon as the
    // window opens.
    struct Case {
        int16_t kind;
        const char *caption, *frame, *label, *header;
        int width;
        const char *typed; // "" when the kind lists at once
        const char *row;   // the row chosen
        const std::string *value, *ien;
        const char *ienWanted;
    } const cases[] = {
        {2, "Qorvel Zorvane -  Providers", " Providers ", "Enter Provider:", "Provider", 49, "A",
         "ABBOTT,ARNOLD", &gsChosenProvider, &gsChosenProviderIEN, "11"},
        {24, "Qorvel Zorvane -  Hospital Locations", " Location ", "Enter Location:", "Locations",
         49, "G", "GENERAL MEDICINE", &gsChosenLocation, &gsChosenLocationIEN, "1"},
        {29, "Qorvel Zorvane -  Health Summary Types", " Health Summary Type ",
         "Enter Health Summary Type:", "HSTypes", 39, "", "DIABETES", &gsHSTypeName, &gsHSTypeIEN,
         "2"},
        {33, "Qorvel Zorvane -  Order Priorities", " Priority ", "Enter Priority:", "Priorities",
         49, "", "STAT", &gsPriority, &gsPriorityIEN, "4"},
        {35, "Qorvel Zorvane -  Pick Lists", " Pick List ", "Enter Pick List:", "Pick Lists", 49,
         "", "HEMATOLOGY", &gsPickListName, &gsPickListIEN, "2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        zor::DiscardDefaultForm<frmChoose>();
        gnChooserKind = c.kind;
        gbDialogOK = kFalse;
        r.OnModal("frmChoose", [&](zor::Form &f) {
            zor::ListView &lv = List(f);
            EXPECT_EQ(f.Caption(), c.caption);
            EXPECT_EQ(r.Get<zor::Frame>(f, "frPatients").Caption(), c.frame);
            EXPECT_EQ(r.Get<zor::Label>(f, "lblEntry").Caption(), c.label);
            EXPECT_EQ(Headers(lv), (std::vector<std::string>{c.header, "IEN"}));
            EXPECT_EQ(lv.ColumnHeaders()(1).Width(), c.width * Unit(f));
            if (*c.typed) {
                r.Type(f, "txtEntry", c.typed);
                r.Click(f, "cmdDisplay");
                if (!f.IsLoaded()) return; // one hit
            }
            r.ChooseRow(lv, c.row);
            r.Click(f, "cmdOK");
        });
        Dialog().Show(zor::vbModal);
        EXPECT_EQ(gbDialogOK, kTrue);
        EXPECT_EQ(*c.value, c.row);
        EXPECT_EQ(*c.ien, c.ienWanted);
        EXPECT_EQ(gnChooserKind, c.kind); // never reset by the dialog
    }
}

// Kind 33 screens out ward-only priorities, so only three are listed.
TEST_F(ChooserTest, TheOrderPriorityKindScreensWardOnlyEntries) {
    gnChooserKind = 33;
    r.OnModal("frmChoose", [&](zor::Form &f) {
        EXPECT_EQ(Texts(List(f)), (std::vector<std::string>{"ASAP", "ROUTINE", "STAT"}));
        r.Click(f, "cmdExit");
    });
    Dialog().Show(zor::vbModal);
}

// Neither Cancel nor Clear overwrites the values an earlier choice left in the kind's globals.
TEST_F(ChooserTest, CancelAndClearLeaveAKindsSharedVariables) {
    for (const char *button : {"cmdExit", "cmdClear"}) {
        SCOPED_TRACE(button);
        zor::DiscardDefaultForm<frmChoose>();
        gnChooserKind = 2;
        gsChosenProvider = "EARLIER,ONE";
        gsChosenProviderIEN = "99";
        r.OnModal("frmChoose", [&](zor::Form &f) {
            r.Type(f, "txtEntry", "A");
            r.Click(f, "cmdDisplay");
            r.ChooseRow(List(f), 1);
            r.Click(f, button);
        });
        Dialog().Show(zor::vbModal);
        EXPECT_EQ(gsChosenProvider, "EARLIER,ONE");
        EXPECT_EQ(gsChosenProviderIEN, "99");
    }
}

// The entry box starts with the last drug's text, the search has one hit, and closing on it also
// fills the SIG, the default SIG and the dispense unit.
TEST_F(ChooserTest, TheDrugKindStartsFromTheLastDrugAndReadsItsDetails) {
    gnChooserKind = 23;
    gsChosenDrug = "AMOX";
    r.OnModal("frmChoose", [&](zor::Form &f) {
        EXPECT_EQ(f.Caption(), "Qorvel Zorvane -  Drugs");
        EXPECT_EQ(r.Get<zor::TextBox>(f, "txtEntry").Text(), "AMOX");
        r.Click(f, "cmdDisplay");
    });
    Dialog().Show(zor::vbModal);
    EXPECT_EQ(gsChosenDrug, "AMOXICILLIN 500MG CAP");
    EXPECT_EQ(gsChosenDrugIEN, "1");
    EXPECT_EQ(gsDefaultSIG, "1 CAP PO TID");
    EXPECT_EQ(gsSIG, "1 CAP PO TID");
    EXPECT_EQ(gsDispenseUnit, "CAP");
}

// Kinds 25 and 27 close on a single hit. Kind 28 lists three tests and returns the comment flag
// "1" as the item value.
TEST_F(ChooserTest, PropertyKindsConfigureTheirOwnFiles) {
    struct Case {
        int16_t kind;
        const char *caption, *typed;
        std::vector<std::string> rows;
        const char *value, *ien, *itemValues;
    } const cases[] = {
        {25, "Qorvel Zorvane - Clerks", "R", {}, "RECORDS,REX", "2", ""},
        {27, "Qorvel Zorvane - Users", "N", {}, "NEWCOMER,NIA", "1", ""},
        // Only tests ordered as input or both; the comment flag comes back.
        {28,
         "Qorvel Zorvane - Lab Orders",
         "?",
         {"CBC", "GLUCOSE", "URINE CULTURE"},
         "URINE CULTURE",
         "4",
         "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        zor::DiscardDefaultForm<frmChoose>();
        gnChooserKind = c.kind;
        r.OnModal("frmChoose", [&](zor::Form &f) {
            EXPECT_EQ(f.Caption(), c.caption);
            r.Type(f, "txtEntry", c.typed);
            r.Click(f, "cmdDisplay");
            if (!f.IsLoaded()) return;
            EXPECT_EQ(Texts(List(f)), c.rows);
            r.ChooseRow(List(f), c.value);
            r.Click(f, "cmdOK");
        });
        Dialog().Show(zor::vbModal);
        EXPECT_EQ(Dialog().sValue, c.value);
        EXPECT_EQ(Dialog().sIEN, c.ien);
        EXPECT_EQ(Dialog().sItemValues, c.itemValues);
    }
}

// Kind 10 has no set-up, so the list has no columns, sValue does not reach the entry box, and a
// search finds nothing.
TEST_F(ChooserTest, AKindWithoutSetUpFindsNothing) {
    gnChooserKind = 10;
    Dialog().sValue = "ALPINE";
    r.OnModal("frmChoose", [&](zor::Form &f) {
        zor::ListView &lv = List(f);
        EXPECT_EQ(lv.ColumnHeaders().Count(), 0);
        EXPECT_EQ(r.Get<zor::TextBox>(f, "txtEntry").Text(), "");
        r.Type(f, "txtEntry", "A");
        r.Click(f, "cmdDisplay");
        EXPECT_EQ(lv.ListItems().Count(), 0);
        r.Click(f, "cmdExit");
    });
    Dialog().Show(zor::vbModal);
}

// ---------------------------------------------------------------- recent items

TEST_F(ChooserTest, TheRecentListIsOfferedFirstAndChoosingFromItDoesNotRewriteIt) {
    // A non-zero nMRU opens the dialog on the user's recent list, shown in one column 350 units
    // narrower than the list.
    frmChoose &d = Codes("");
    d.nMRU = 10;
    r.OnModal("frmChoose", [&](zor::Form &f) {
        zor::ListView &lv = List(f);
        EXPECT_TRUE(Of(f).InRecentItemsMode());
        EXPECT_EQ(Headers(lv), (std::vector<std::string>{"Most Recently Used"}));
        EXPECT_EQ(lv.ColumnHeaders()(1).Width(), lv.Width() - 350);
        EXPECT_EQ(Texts(lv), (std::vector<std::string>{"99213", "99201"}));
        r.ChooseRow(lv, 2);
        r.Click(f, "cmdOK");
    });
    d.Show(zor::vbModal);
    EXPECT_EQ(gbDialogOK, kTrue);
    // The row looked up again, as if it had been searched.
    EXPECT_EQ(d.sValue, "99201");
    EXPECT_EQ(d.sIEN, "2");
    EXPECT_EQ(RecentLines("2", "ALL", "CPT"), (std::vector<std::string>{"99213", "99201"}));
}

// Each case rebuilds the user's list as 99213, 99201. A new choice goes first, and a length of 2
// drops the oldest line.
TEST_F(ChooserTest, ADisplayLeavesTheRecentListAndANewChoiceGoesFirst) {
    struct Case {
        int16_t length;
        const char *chosen;
        std::vector<std::string> lines;
    } const cases[] = {
        {10, "99215", {"99215", "99213", "99201"}},
        {2, "99215", {"99215", "99213"}},
        // Already in the list: it keeps its place.
        {10, "99201", {"99213", "99201"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        SCOPED_TRACE(c.chosen);
        auto &g = env.Server().globals();
        // The numbered lines are removed and written again, with the header node holding the value
        // the data set uses.
        g.kill("ZORMRU", {"2", "1", "1", "1", "1", "1"});
        g.set("ZORMRU", {"2", "1", "1", "1", "1", "1", "0"}, "^^2^2");
        g.set("ZORMRU", {"2", "1", "1", "1", "1", "1", "1", "0"}, "99213");
        g.set("ZORMRU", {"2", "1", "1", "1", "1", "1", "2", "0"}, "99201");
        zor::DiscardDefaultForm<frmChoose>();
        frmChoose &d = Codes("");
        d.nMRU = c.length;
        r.OnModal("frmChoose", [&](zor::Form &f) {
            zor::ListView &lv = List(f);
            r.Type(f, "txtEntry", "992");
            r.Click(f, "cmdDisplay");
            EXPECT_FALSE(Of(f).InRecentItemsMode());
            EXPECT_EQ(Headers(lv),
                      (std::vector<std::string>{"CODE", "NARRATIVE", "IEN", "INACTIVE"}));
            r.ChooseRow(lv, c.chosen);
            r.Click(f, "cmdOK");
        });
        d.Show(zor::vbModal);
        EXPECT_EQ(d.sValue, c.chosen);
        EXPECT_EQ(RecentLines("2", "ALL", "CPT"), c.lines);
    }
}

// With a patient and a list name, the first choice creates a record for owner 7, kept apart from
// user 2's list.
TEST_F(ChooserTest, TheFirstChoiceOfAnOwnerCreatesItsRecordAndEachPatientHasItsOwnList) {
    gsPatientIEN = "7";
    frmChoose &d = Codes("99214");
    d.nMRU = 10;
    d.bPatientCentric = true;
    d.sMRULocation = "ALLPATIENT";
    r.OnModal("frmChoose", [&](zor::Form &f) {
        // No recent list yet: the dialog opens for a search.
        EXPECT_FALSE(Of(f).InRecentItemsMode());
        r.Click(f, "cmdDisplay");
    });
    d.Show(zor::vbModal);
    EXPECT_EQ(d.sValue, "99214");
    auto &g = env.Server().globals();
    EXPECT_EQ(g.get("ZORMRU", {"7", "0"}), "7");
    EXPECT_EQ(RecentLines("7", "ALLPATIENT", "CPT"), (std::vector<std::string>{"99214"}));
    // The user's own list is another one.
    EXPECT_EQ(RecentLines("2", "ALL", "CPT"), (std::vector<std::string>{"99213", "99201"}));

    // The same patient's list is offered to the next opening.
    zor::DiscardDefaultForm<frmChoose>();
    frmChoose &again = Codes("");
    again.nMRU = 10;
    again.bPatientCentric = true;
    again.sMRULocation = "ALLPATIENT";
    r.OnModal("frmChoose", [&](zor::Form &f) {
        EXPECT_EQ(Texts(List(f)), (std::vector<std::string>{"99214"}));
        r.Click(f, "cmdExit");
    });
    again.Show(zor::vbModal);
}

// A patient-centric list with no patient IEN is neither offered nor written. At the top level, the
// first owner is "2", and the next subscript after it is "B", so no owner record was added.
TEST_F(ChooserTest, APatientListWithoutAPatientIsNeitherReadNorWritten) {
    auto &g = env.Server().globals();
    const std::string before = g.get("ZORMRU", {"2", "1", "1", "1", "1", "1", "1", "0"});
    frmChoose &d = Codes("99215");
    d.nMRU = 10;
    d.bPatientCentric = true;
    r.OnModal("frmChoose", [&](zor::Form &f) {
        EXPECT_FALSE(Of(f).InRecentItemsMode());
        r.Click(f, "cmdDisplay");
    });
    d.Show(zor::vbModal);
    EXPECT_EQ(gbDialogOK, kTrue);
    EXPECT_EQ(d.sValue, "99215");
    EXPECT_EQ(RecentLines("2", "ALL", "CPT"), (std::vector<std::string>{"99213", "99201"}));
    EXPECT_EQ(g.get("ZORMRU", {"2", "1", "1", "1", "1", "1", "1", "0"}), before);
    // No record besides the user's own.
    EXPECT_EQ(g.order("ZORMRU", {""}), "2");
    EXPECT_EQ(g.order("ZORMRU", {"2"}), "B");
}

// The recent line "11111" matches nothing on the server, so OK reports no selection, the dialog
// leaves recent mode, and Cancel then keeps the IEN 77.
TEST_F(ChooserTest, ARecentEntryNoLongerOnTheServerIsReportedAsNoSelection) {
    auto &g = env.Server().globals();
    g.set("ZORMRU", {"2", "1", "1", "1", "1", "1", "1", "0"}, "11111");
    frmChoose &d = Codes("");
    d.nMRU = 10;
    d.sIEN = "77";
    r.OnModal("frmChoose", [&](zor::Form &f) {
        zor::ListView &lv = List(f);
        r.ChooseRow(lv, 1);
        r.ExpectMsgBox("No CPT Selected!");
        r.Click(f, "cmdOK");
        ASSERT_TRUE(f.IsLoaded());
        // The list is back for a search.
        EXPECT_TRUE(lv.Visible());
        EXPECT_FALSE(Of(f).InRecentItemsMode());
        r.Click(f, "cmdExit");
    });
    d.Show(zor::vbModal);
    EXPECT_EQ(gbDialogOK, kFalse);
    EXPECT_EQ(d.sIEN, "77");
}

TEST_F(ChooserTest, ARecentListThatCannotBeReadClosesTheDialogWithoutAChoice) {
    // This replaces the list procedure so that only the recent-list request fails.
    env.Server().registerProcedure(
        "WEX GENLIST", [](varnix::Session &s, const varnix::Request &req) {
            if (req.text.find("WEX MOST RECENTLY USED ITEMS") != std::string::npos)
                return std::string("-1\x1eThe lists are being rebuilt.\x1e");
            return DefaultList(s, req);
        });
    // The dialog closes before it is shown, so no script runs, and the OK flag, value and IEN all
    // keep their earlier values.
    gbDialogOK = kTrue;
    frmChoose &d = Codes("99215");
    d.sIEN = "77";
    d.nMRU = 10;
    r.ExpectMsgBox("WEX MOST RECENTLY USED ITEMS is not open!");
    // Never shown: no script.
    d.Show(zor::vbModal);
    EXPECT_FALSE(d.IsLoaded());
    EXPECT_EQ(gsLastError, "WEX MOST RECENTLY USED ITEMS is not open!");
    EXPECT_EQ(gbDialogOK, kTrue);
    EXPECT_EQ(d.sValue, "99215");
    EXPECT_EQ(d.sIEN, "77");
}

// The filer rejects the write, so the server's message is shown and stored in gsLastError; the
// choice of IEN 9 still stands and the recent list is left as it was.
TEST_F(ChooserTest, ARejectedWriteOfTheRecentListIsReportedAndTheChoiceStands) {
    env.Server().registerProcedure("WEX FILER", [](varnix::Session &, const varnix::Request &) {
        return std::string("-1\x1eThe list is locked.\x1e");
    });
    frmChoose &d = Codes("99215");
    d.nMRU = 10;
    r.OnModal("frmChoose", [&](zor::Form &f) {
        r.ExpectMsgBox("WEX MOST RECENTLY USED ITEMS File Update failed! - The list is locked.");
        r.Click(f, "cmdDisplay");
    });
    d.Show(zor::vbModal);
    EXPECT_EQ(gbDialogOK, kTrue);
    EXPECT_EQ(d.sValue, "99215");
    EXPECT_EQ(d.sIEN, "9");
    EXPECT_EQ(gsLastError,
              "WEX MOST RECENTLY USED ITEMS File Update failed! - The list is locked.");
    EXPECT_EQ(RecentLines("2", "ALL", "CPT"), (std::vector<std::string>{"99213", "99201"}));
}

} // namespace common_chooser_test_cases
