// The ready-made look-ups against the stand-in: provider defaults, the
// choosers of providers, communities, institutions, clinic stops, CPT codes,
// immunizations and skin tests, and the plain reads of one field.
#include "testenv.h"

#include "platform/controls/listview.h"
#include "platform/forms/defaultform.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/testing/robot.h"
#include "varnix/recordset/recordset.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/lookups.h"

#include <gtest/gtest.h>

#include <mutex>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace common_lookups_test_cases {

using namespace zorvane;
using zor::robot::Robot;

// RS is the separator between the pieces of the items string that ChooseImmunization hands back;
// the immunization test builds its expected strings by joining pieces with it.
const std::string RS = "\x1e";

// Builds the options for the chooser fixture, signed on with the given access and verify codes.
// The defaults sign on the clinician whom the provider tests turn into a provider; the no-provider
// test passes another pair.
testenv::Options Fixture(const std::string &access = "CLIN1234",
                         const std::string &verify = "CLIN!5678") {
    testenv::Options o;
    o.fixture = "tests/chooser";
    o.accessCode = access;
    o.verifyCode = verify;
    return o;
}

// A calling window with the two controls the look-ups write into: the list that ChooseCPT appends
// rows to and the label that ChooseProviderToLabel captions.
class frmOpener : public zor::Form {
public:
    // The report view is set because the tests read each CPT row's columns through SubItem.
    frmOpener() : Form("frmOpener") { lvCPT.SetView(zor::lvwReport); }
    zor::ListView lvCPT{*this, "lvCPT"};
    zor::Label lblProvider{*this, "lblProvider"};
};

class LookupTest : public ::testing::Test {
protected:
    // The robot is reset before anything else, so a modal script left over from an earlier test
    // cannot answer this test's chooser.
    void SetUp() override {
        r.Reset();
        ASSERT_TRUE(env.Ok()) << env.Error();
        // These globals are read or set by the choosers and outlive a test, so each test starts
        // them from known values.
        gnChooserKind = 0;
        gbDialogOK = kFalse;
        gsPatientIEN.clear();
    }
    // The default frmChoose is discarded so that the next test loads a fresh chooser, and
    // CheckAllUsed fails the test if a scripted modal was never shown.
    void TearDown() override {
        zor::DiscardDefaultForm<frmChoose>();
        r.CheckAllUsed();
        gsPatientIEN.clear();
    }
    zor::ListView &List(zor::Form &f) { return r.Get<zor::ListView>(f, "lvItems"); }
    // Rows are 1-based; column 1 is the item's text and column n reads SubItem(n - 1), so
    // Texts(lv, 2) gives each row's first subitem.
    static std::vector<std::string> Texts(zor::ListView &lv, int column = 1) {
        std::vector<std::string> out;
        for (int i = 1; i <= lv.ListItems().Count(); ++i)
            out.push_back(column <= 1 ? lv.ListItems()(i).Text()
                                      : lv.ListItems()(i).SubItem(column - 1));
        return out;
    }
    // Makes the signed-on clinician (2) a provider, as the site would.
    void MakeClinicianAProvider() {
        // Node PS of entry 2 is given the value MD in its fifth ^ piece, and the entry is filed in
        // the provider index under its name and number; GetDefaultProvider then answers with
        // name^2.
        auto &g = env.Server().globals();
        g.set("VA", {"200", "2", "PS"}, "^^^^MD");
        g.set("VA", {"200", "AK.PROVIDER", "CLINICIAN,CASEY", "2"}, "");
    }
    // Links the clinician to provider entry 2.
    void LinkClinicianToProviderEntry() {
        // The ZOR node of entry 2 holds the provider entry number; GetDefaultProviderFile6 stays
        // empty until it is set.
        env.Server().globals().set("VA", {"200", "2", "ZOR"}, "2");
    }
    // Scripts the next chooser: type, search, then choose `row` and OK, or
    // press `button` when row is empty.
    void Next(const std::string &typed, const std::string &row,
              const std::string &button = "cmdOK") {
        // The script runs when the next frmChoose is shown modally and is used only once, which is
        // why each chooser call in a test is preceded by its own script.
        r.OnModal("frmChoose", [this, typed, row, button](zor::Form &f) {
            if (!typed.empty()) {
                r.Retype(f, "txtEntry", typed);
                r.Click(f, "cmdDisplay");
                // A search can close the chooser itself; once the form is unloaded, no row or
                // button is touched.
                if (!f.IsLoaded()) return;
            }
            // With a row given, the row is chosen and the button defaulting to cmdOK is pressed;
            // with no row, only the button is pressed, which is how Exit and Clear are scripted.
            if (!row.empty()) r.ChooseRow(List(f), row);
            r.Click(f, button);
        });
    }

    testenv::TestEnv env{Fixture()};
    Robot &r = Robot::Get();
};

// Whether a field is a NEW PERSON pointer is decided by its type piece. P0200 and RP200X count,
// while P2000, P20, P6, a bare P and an empty type do not.
TEST(LookupPointers, AFieldPointsToNewPersonOnlyWhenItsTypeNamesFile200) {
    struct Case {
        const char *type;
        bool newPerson;
    } const cases[] = {
        {"P200", true},   {"P200'", true}, {"RP200X", true}, {"P0200", true}, {"P6", false},
        {"P2000", false}, {"P20", false},  {"F", false},     {"", false},     {"P", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // The type is put into the seventh ^ piece of a field definition; all the other pieces
        // stay the same in every case.
        EXPECT_EQ(PointsToNewPerson(std::string("1202^PROVIDER^12^2^^^") + c.type + "^"),
                  c.newPerson);
    }
}

TEST_F(LookupTest, TheDefaultProviderIsTheSignedOnUserInTheProviderIndexOrTheirProviderEntry) {
    // Before the clinician is made a provider, no default exists.
    EXPECT_EQ(GetDefaultProvider(), "");
    MakeClinicianAProvider();
    EXPECT_EQ(GetDefaultProvider(), "CLINICIAN,CASEY^2");
    // No provider entry linked yet.
    EXPECT_EQ(GetDefaultProviderFile6(), "");
    LinkClinicianToProviderEntry();
    // Once the link is set, the file-6 default has the same name^number form as the NEW PERSON
    // default.
    EXPECT_EQ(GetDefaultProviderFile6(), "CLINICIAN,CASEY^2");
    // The field-aware default gives the same answer for a P200 field and a P6 field.
    EXPECT_EQ(GetDefaultProviderForField("1202^PROVIDER^12^2^^^P200'^"), "CLINICIAN,CASEY^2");
    EXPECT_EQ(GetDefaultProviderForField("1204^PROVIDER^12^4^^^P6'^"), "CLINICIAN,CASEY^2");
    // The name is the one the server gave at sign-on.
    gsUserName = "SOMEONE,ELSE";
    // The provider index is looked up by gsUserName, so another name finds nothing even though
    // entry 2 is still indexed.
    EXPECT_EQ(GetDefaultProvider(), "");
}

// This test is a plain TEST because it needs a different sign-on than the fixture's, so it resets
// the robot and builds its own environment.
TEST(LookupDefaults, AUserWhoIsNoProviderHasNoDefault) {
    Robot::Get().Reset();
    testenv::TestEnv env{Fixture("CLERK123", "CLERK!456")};
    ASSERT_TRUE(env.Ok()) << env.Error();
    // The sign-on name is checked first, because the defaults below are looked up by it.
    EXPECT_EQ(gsUserName, "CLERK,CORA");
    EXPECT_EQ(GetDefaultProvider(), "");
    EXPECT_EQ(GetDefaultProviderFile6(), "");
    EXPECT_EQ(GetDefaultProviderForField("1202^PROVIDER^12^2^^^P200^"), "");
}

TEST_F(LookupTest, TheNewPersonProviderChooserListsActiveProvidersOnly) {
    r.OnModal("frmChoose", [&](zor::Form &f) {
        EXPECT_EQ(f.Caption(), "Qorvel Zorvane - Providers");
        // The value passed in is typed into the search box when the chooser opens.
        EXPECT_EQ(r.Get<zor::TextBox>(f, "txtEntry").Text(), "A");
        // ABBOTT,ARNOLD is inactive, so ABBOTT,ALMA is the one hit and closes the chooser.
        r.Click(f, "cmdDisplay");
    });
    // Only one active provider matches A, so Display closes the chooser and the result is
    // name^number.
    EXPECT_EQ(ChooseNewPersonProvider("A", "5"), "ABBOTT,ALMA^10");
    Next("", "", "cmdExit");
    // Exit hands back the caller's own value and number, joined as name^number.
    EXPECT_EQ(ChooseNewPersonProvider("OLD,NAME", "5"), "OLD,NAME^5");
    Next("", "", "cmdClear");
    // Clear hands back an empty name and number, which is a lone ^.
    EXPECT_EQ(ChooseNewPersonProvider("OLD,NAME", "5"), "^");
}

TEST_F(LookupTest, TheProviderEntryChooserGivesTheEntrysNameAndNumber) {
    r.OnModal("frmChoose", [&](zor::Form &f) {
        r.Retype(f, "txtEntry", "AB");
        r.Click(f, "cmdDisplay");
        zor::ListView &lv = List(f);
        // Both ABBOTT entries are listed here, even though ABBOTT,ARNOLD is screened out of the
        // NEW PERSON chooser as inactive.
        EXPECT_EQ(Texts(lv), (std::vector<std::string>{"ABBOTT,ALMA", "ABBOTT,ARNOLD"}));
        EXPECT_EQ(Texts(lv, 2), (std::vector<std::string>{"10", "11"}));
        // Users without a provider entry are screened out.
        r.Retype(f, "txtEntry", "B");
        r.Click(f, "cmdDisplay");
        EXPECT_EQ(lv.ListItems().Count(), 0);
        r.Retype(f, "txtEntry", "ABBOTT,AR");
        r.Click(f, "cmdDisplay");
    });
    // With an empty starting value, the scripted search for ABBOTT,AR leaves a single hit, and the
    // chooser hands it back as name^number.
    EXPECT_EQ(ChooseProviderFileEntry("", ""), "ABBOTT,ARNOLD^11");
}

TEST_F(LookupTest, ChooseProviderPicksTheChooserByTheFieldAndFillsTheLabel) {
    frmOpener opener;
    // A field pointing to file 6: the provider entries, so BRANDT (none) is not found.
    Next("BRANDT", "", "cmdExit");
    std::string value = "ABBOTT,ALMA", ien = "10";
    // Value and ien are read and written in place; on Exit they keep what they held, and the label
    // shows the value.
    ChooseProviderToLabel(value, ien, "1204^PROVIDER^12^4^^^P6'^", opener.lblProvider);
    EXPECT_EQ(value, "ABBOTT,ALMA");
    EXPECT_EQ(ien, "10");
    EXPECT_EQ(opener.lblProvider.Caption(), "ABBOTT,ALMA");
    // A field pointing to NEW PERSON: the provider index.
    Next("BRANDT", "");
    // Here the P200 field sends the same search to the provider index, where BRANDT is found, and
    // value, ien and the caption all take the choice.
    ChooseProviderToLabel(value, ien, "1202^PROVIDER^12^2^^^P200'^", opener.lblProvider);
    EXPECT_EQ(value, "BRANDT,BELLA");
    EXPECT_EQ(ien, "12");
    EXPECT_EQ(opener.lblProvider.Caption(), "BRANDT,BELLA");
    // The arguments of ChooseProvider itself stay as they were.
    Next("", "", "cmdClear");
    // ChooseProvider returns the choice as a string and does not write into value or ien, so Clear
    // gives ^ while value keeps BRANDT,BELLA.
    EXPECT_EQ(ChooseProvider("1202^PROVIDER^12^2^^^P200'^", value, ien), "^");
    EXPECT_EQ(value, "BRANDT,BELLA");
}

TEST_F(LookupTest, CommunitiesAndInstitutionsTakeWhatTheChooserHandsBack) {
    // The value AL seeds the search that Display runs.
    std::string value = "AL", ien = "9";
    r.OnModal("frmChoose", [&](zor::Form &f) {
        EXPECT_EQ(f.Caption(), "Qorvel Zorvane - Communities");
        r.Click(f, "cmdDisplay");
        zor::ListView &lv = List(f);
        EXPECT_EQ(Texts(lv), (std::vector<std::string>{"ALPINE", "ALTON"}));
        EXPECT_EQ(Texts(lv, 2), (std::vector<std::string>{"NEVADA", "ILLINOIS"}));
        EXPECT_EQ(Texts(lv, 4), (std::vector<std::string>{"101", "214"}));
        r.ChooseRow(lv, 2);
        r.Click(f, "cmdOK");
    });
    ChooseCommunity(value, ien);
    EXPECT_EQ(value, "ALTON");
    // The number handed back is 2, the entry's own number, not 214, which the fourth column shows.
    EXPECT_EQ(ien, "2");
    // Cancelled: the caller's own value and number.
    Next("", "", "cmdExit");
    ChooseCommunity(value, ien);
    EXPECT_EQ(value, "ALTON");
    EXPECT_EQ(ien, "2");
    Next("", "", "cmdClear");
    ChooseCommunity(value, ien);
    // For communities, Clear empties both the value and the number, unlike Exit.
    EXPECT_EQ(value, "");
    EXPECT_EQ(ien, "");

    // The starting value EAST is the search text for the institution chooser; ien still holds 2
    // from the community cases.
    value = "EAST";
    r.OnModal("frmChoose", [&](zor::Form &f) {
        EXPECT_EQ(f.Caption(), "Qorvel Zorvane - Locations");
        r.Click(f, "cmdDisplay");
        zor::ListView &lv = List(f);
        EXPECT_EQ(Texts(lv),
                  (std::vector<std::string>{"EASTGATE HEALTH STATION", "EASTLAKE SCHOOL CLINIC"}));
        // The service unit comes from the institution's location entry; 21 has none.
        EXPECT_EQ(Texts(lv, 2), (std::vector<std::string>{"EAST VALLEY UNIT", " "}));
        r.ChooseRow(lv, 1);
        r.Click(f, "cmdOK");
    });
    ChooseInstitution(value, ien);
    EXPECT_EQ(value, "EASTGATE HEALTH STATION");
    EXPECT_EQ(ien, "20");
}

TEST_F(LookupTest, ClinicStopsListAtOnceAndFallBackToTheirCodes) {
    std::string value = "MY CLINIC", ien = "9";
    r.OnModal("frmChoose", [&](zor::Form &f) {
        // Clinic stops are listed as soon as the chooser opens, with no search, and six rows show.
        EXPECT_EQ(List(f).ListItems().Count(), 6);
        r.Click(f, "cmdExit");
    });
    ChooseClinicStop(value, ien);
    EXPECT_EQ(value, "MY CLINIC");
    EXPECT_EQ(ien, "9");
    Next("", "", "cmdClear");
    ChooseClinicStop(value, ien);
    // Unlike communities, Clear keeps the caller's clinic stop and number.
    EXPECT_EQ(value, "MY CLINIC");
    EXPECT_EQ(ien, "9");
    // No name begins with a code: the code index finds the clinic.
    Next("323", "");
    ChooseClinicStop(value, ien);
    EXPECT_EQ(value, "PEDIATRICS");
    EXPECT_EQ(ien, "4");
}

TEST_F(LookupTest, CPTCodesGoIntoTheCallersListAndItsRecentList) {
    frmOpener opener;
    // The value and ien are left as they were, but the narrative is emptied once codes are added
    // to the list.
    std::string value = "992", ien = "3", narrative = "old";
    r.OnModal("frmChoose", [&](zor::Form &f) {
        zor::ListView &lv = List(f);
        // The user's recent list comes first.
        EXPECT_EQ(Texts(lv), (std::vector<std::string>{"99213", "99201"}));
        // Display searches the starting value 992 and replaces the recent list with the matches.
        r.Click(f, "cmdDisplay");
        r.ChooseRow(lv, "99203");
        // FindExactText's index is one below the row number ChooseRow takes. The Ctrl mask adds
        // this row to the selection rather than replacing it.
        r.ChooseRow(lv, lv.FindExactText("99215") + 1, zor::vbCtrlMask);
        r.Click(f, "cmdOK");
    });
    ChooseCPT(value, ien, narrative, &opener.lvCPT, "", 0);
    EXPECT_EQ(value, "992");
    EXPECT_EQ(ien, "3");
    EXPECT_EQ(narrative, "");
    // Each chosen code becomes one row in the caller's list.
    ASSERT_EQ(opener.lvCPT.ListItems().Count(), 2);
    const zor::ListItem &row = opener.lvCPT.ListItems()(1);
    EXPECT_EQ(row.Text(), "i");
    EXPECT_EQ(row.SubItem(1), "+");
    EXPECT_EQ(row.SubItem(2), "99203");
    EXPECT_EQ(row.SubItem(3), "OFFICE VISIT NEW LEVEL 3");
    EXPECT_EQ(row.SubItem(4), "A");
    EXPECT_EQ(row.SubItem(5), "4");
    auto &g = env.Server().globals();
    // The user's recent list, under node 2, now holds 99215 and 99203, followed by the earlier
    // 99213.
    EXPECT_EQ(g.get("ZORMRU", {"2", "1", "1", "1", "1", "1", "1", "0"}), "99215");
    EXPECT_EQ(g.get("ZORMRU", {"2", "1", "1", "1", "1", "1", "2", "0"}), "99203");
    EXPECT_EQ(g.get("ZORMRU", {"2", "1", "1", "1", "1", "1", "3", "0"}), "99213");

    // A code already in the list is not added again; the patient's list is its own.
    gsPatientIEN = "12";
    r.OnModal("frmChoose", [&](zor::Form &f) {
        zor::ListView &lv = List(f);
        // No recent list for this patient yet.
        EXPECT_EQ(lv.ListItems().Count(), 0);
        // The carriage return runs the search, just as Display does.
        r.Type(f, "txtEntry", "992\r");
        r.ChooseRow(lv, "99203");
        r.ChooseRow(lv, lv.FindExactText("99211") + 1, zor::vbCtrlMask);
        r.Click(f, "cmdOK");
    });
    ChooseCPT(value, ien, narrative, &opener.lvCPT, "ALLPATIENT", 1);
    // Only 99211 is added, because 99203 is already a row; the list grows from two to three rows.
    EXPECT_EQ(opener.lvCPT.ListItems().Count(), 3);
    EXPECT_EQ(opener.lvCPT.ListItems()(3).SubItem(2), "99211");
    // The patient list is stored under node 12, with ALLPATIENT and CPT as its levels, and holds
    // only 99211. 99203 was not added to the list this time and is not recorded there either.
    EXPECT_EQ(g.get("ZORMRU", {"12", "0"}), "12");
    EXPECT_EQ(g.get("ZORMRU", {"12", "1", "1", "0"}), "ALLPATIENT");
    EXPECT_EQ(g.get("ZORMRU", {"12", "1", "1", "1", "1", "0"}), "CPT");
    EXPECT_EQ(g.get("ZORMRU", {"12", "1", "1", "1", "1", "1", "1", "0"}), "99211");
    EXPECT_EQ(g.get("ZORMRU", {"12", "1", "1", "1", "1", "1", "2", "0"}), "");
    // The user's own list did not change.
    EXPECT_EQ(g.get("ZORMRU", {"2", "1", "1", "1", "1", "1", "1", "0"}), "99215");
}

TEST_F(LookupTest, ImmunizationsAndSkinTestsListTheActiveTypesAtOnce) {
    // The placeholders x, y and z show that value, ien and items are all overwritten by a choice.
    std::string value = "x", ien = "y", items = "z";
    r.OnModal("frmChoose", [&](zor::Form &f) {
        EXPECT_EQ(Texts(List(f)), (std::vector<std::string>{"HEPATITIS B PEDIATRIC", "INFLUENZA",
                                                            "MEASLES MUMPS RUBELLA"}));
        r.ChooseRow(List(f), "MEASLES MUMPS RUBELLA");
        r.Click(f, "cmdOK");
    });
    ChooseImmunization(value, ien, items);
    EXPECT_EQ(value, "MEASLES MUMPS RUBELLA");
    EXPECT_EQ(ien, "3");
    // Items has four pieces; the empty pieces for this entry come back as a single space.
    EXPECT_EQ(items, "MMR" + RS + " " + RS + "2" + RS + " ");
    Next("", "HEPATITIS B PEDIATRIC");
    ChooseImmunization(value, ien, items);
    EXPECT_EQ(items, "HEPB-PED" + RS + "HB1107" + RS + "3" + RS + "6");
    // For immunizations, both Exit and Clear empty the value.
    for (const char *button : {"cmdExit", "cmdClear"}) {
        SCOPED_TRACE(button);
        Next("", "", button);
        ChooseImmunization(value, ien, items);
        EXPECT_EQ(value, "");
    }

    r.OnModal("frmChoose", [&](zor::Form &f) {
        EXPECT_EQ(f.Caption(), "Qorvel Zorvane - Skin Test Types");
        EXPECT_EQ(Texts(List(f)), (std::vector<std::string>{"PPD", "TUBERCULIN TINE"}));
        r.ChooseRow(List(f), "TUBERCULIN TINE");
        r.Click(f, "cmdOK");
    });
    ChooseSkinTest(value, ien);
    EXPECT_EQ(value, "TUBERCULIN TINE");
    EXPECT_EQ(ien, "2");
    Next("", "", "cmdExit");
    ChooseSkinTest(value, ien);
    // Exit empties the skin test value as well.
    EXPECT_EQ(value, "");
}

TEST_F(LookupTest, LookUpValueReadsTheFirstEntryOfTheRange) {
    struct Case {
        const char *file, *xref, *field, *value;
        const char *wantValue, *wantIEN;
    } const cases[] = {
        {"COMMUNITY", "B", ".07", "ALT", "214", "2"},
        {"COMMUNITY", "B", ".01", "AL", "ALPINE", "1"},
        {"COMMUNITY", "B", ".03", "ZZZ", "", ""},
        {"CLINIC STOP", "C", ".01", "180", "DENTAL", "5"},
        {"NO SUCH FILE", "B", ".01", "A", "NO SUCH FILE Open failed on Look Up!", "XXXX"},
    };
    // ZZZ lies past every community, so both results are empty. An unknown file puts an error text
    // in value and XXXX in ien.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.value);
        std::string value = c.value, ien = "old";
        LookUpValue(c.file, c.xref, c.field, value, ien);
        EXPECT_EQ(value, c.wantValue);
        EXPECT_EQ(ien, c.wantIEN);
    }
}

TEST_F(LookupTest, GetFieldByIENReadsOneFieldOfOneEntry) {
    struct Case {
        const char *file, *field, *ien, *want;
    } const cases[] = {
        {"COMMUNITY", ".03", "3", "OREGON"}, {"COMMUNITY", ".01", "1", "ALPINE"},
        {"IMMUNIZATION", ".04", "3", ""},    {"IMMUNIZATION", ".04", "1", "FL2291"},
        {"NO SUCH FILE", ".01", "1", "???"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.field + " " + c.ien);
        EXPECT_EQ(GetFieldByIEN(c.file, c.field, c.ien), c.want);
    }
}

TEST_F(LookupTest, ThePlainReadsAskForTheNameOnlyBesideAnotherField) {
    std::mutex mutex;
    std::vector<std::string> asked;
    // The procedure is replaced by one that records the third piece of each request, which is the
    // field list asked for, and then answers the way the definitions read would.
    env.Server().registerProcedure("WEX GETDE",
                                   [&](varnix::Session &s, const varnix::Request &req) {
                                       {
                                           // The lock guards asked, which the server side fills
                                           // while the test thread reads it at the end.
                                           std::lock_guard lock(mutex);
                                           asked.push_back(req.piece(3));
                                       }
                                       varnix::RecordSetContext ctx(s.globals(), s.dictionary());
                                       ctx.signedOn = s.signedOn;
                                       ctx.duz = s.duz;
                                       return varnix::GetDefinitions(ctx, req.text);
                                   });
    std::string value = "AL", ien;
    LookUpValue("COMMUNITY", "B", ".01", value, ien);
    value = "AL";
    LookUpValue("COMMUNITY", "B", ".07", value, ien);
    EXPECT_EQ(GetFieldByIEN("COMMUNITY", ".01", "1"), "ALPINE");
    EXPECT_EQ(GetFieldByIEN("COMMUNITY", ".02", "1"), "LAKE");
    std::lock_guard lock(mutex);
    // Asking for .01 sends only .01; asking for another field sends .01 with it, in both
    // LookUpValue and GetFieldByIEN.
    EXPECT_EQ(asked, (std::vector<std::string>{".01", ".01,.07", ".01", ".01,.02"}));
}

// The demo clinic serves every file the look-ups and the chooser's kinds read.
TEST(LookupDemo, TheDemoClinicServesTheLookUpFiles) {
    // This test builds its own demo environment, so it resets the robot by hand and, at its end,
    // discards the chooser and checks the scripts itself.
    Robot &r = Robot::Get();
    r.Reset();
    testenv::Options o;
    o.fixture = "demo";
    o.siteText = "division 1 \"NORTHSIDE CLINIC\" station=101\n"; // the demo's own users stay
    testenv::TestEnv env{o};
    ASSERT_TRUE(env.Ok()) << env.Error();
    struct Case {
        const char *file, *xref, *start, *value;
    } const cases[] = {
        {"NEW PERSON", "AK.PROVIDER", "CO", "CORDOVA,LENA"},
        {"INSTITUTION", "B", "EAST", "EASTGATE HEALTH STATION"},
        {"COMMUNITY", "B", "B", "BRIGHTWATER"},
        {"CLINIC STOP", "C", "5", "BEHAVIORAL HEALTH"},
        {"CPT", "B", "9047", "90471"},
        {"IMMUNIZATION", "B", "V", "VARICELLA"},
        {"SKIN TEST", "B", "P", "PPD"},
        {"DRUG", "B", "LIS", "LISINOPRIL 10MG TAB"},
        {"URGENCY", "B", "S", "STAT"},
        {"HOSPITAL LOCATION", "B", "W", "WOMENS HEALTH"},
        {"HEALTH SUMMARY TYPE", "B", "D", "DIABETES"},
        {"ACCESSION TEST GROUP", "B", "U", "URINALYSIS"},
        {"EMPLOYER", "B", "I", "INTAKE,IRIS"},
        {"NEW USER", "B", "S", "STARTER,SAM"},
        {"LABORATORY TEST", "B", "L", "LIPID PANEL"},
        {"PROVIDER NARRATIVE", "B", "W", "WELL CHILD VISIT"},
    };
    // Every file is looked up by .01 from the start text, and each must yield the expected name
    // and some entry number.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        std::string value = c.start, ien;
        LookUpValue(c.file, c.xref, ".01", value, ien);
        EXPECT_EQ(value, c.value);
        EXPECT_NE(ien, "");
    }
    // The demo user signed on here has no provider entry linked.
    EXPECT_EQ(GetDefaultProviderFile6(), "");
    EXPECT_EQ(GetFieldByIEN("INSTITUTION", ".01", "30"), "EASTGATE HEALTH STATION");

    // The clinician's recent CPT codes come first.
    frmOpener opener;
    std::string value, ien, narrative;
    r.OnModal("frmChoose", [&](zor::Form &f) {
        zor::ListView &lv = r.Get<zor::ListView>(f, "lvItems");
        // The recent list holds three codes, with 99213 first; the third is chosen.
        ASSERT_EQ(lv.ListItems().Count(), 3);
        EXPECT_EQ(lv.ListItems()(1).Text(), "99213");
        r.ChooseRow(lv, 3);
        r.Click(f, "cmdOK");
    });
    ChooseCPT(value, ien, narrative, &opener.lvCPT, "", 0);
    ASSERT_EQ(opener.lvCPT.ListItems().Count(), 1);
    EXPECT_EQ(opener.lvCPT.ListItems()(1).SubItem(3), "IMMUNIZATION ADMINISTRATION");
    // There is no fixture TearDown here, so this test does that teardown's discard and check
    // itself.
    zor::DiscardDefaultForm<frmChoose>();
    r.CheckAllUsed();
}

} // namespace common_lookups_test_cases
