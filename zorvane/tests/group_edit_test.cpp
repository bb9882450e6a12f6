// Editing a new group against the stand-in: which edits mark the header
// changed, the program's site defaults, the pages and their checks, the
// pending secondary providers, topics and procedure codes, the patient
// chooser (division screen, sensitive-record gate, patients told apart by
// entry number) and the per-patient entry with its guards.
#include "group_env.h"
#include "sweep_env.h"
#include "zorvane/common/unsettled.h"

#include "platform/forms/defaultform.h"
#include "varnix/server/reply.h"

#include <algorithm>
#include <map>
#include <set>

namespace group_edit_test_cases {

using namespace zorvane;
using namespace bh_env;
using namespace group_env;

// Two patients of one name, one with a chart only at another division and
// one whose record is sensitive.
std::string EditPatients() {
    std::string g = Patient(25, "GROUP,TWIN", "M", "900000025", "2525") +
                    Patient(26, "GROUP,TWIN", "M", "900000026", "2626") +
                    Patient(27, "GROUP,SECRET", "F", "900000027", "2727");
    g += "^DPT(24,0)=\"GROUP,DORA^F^2800101^^^^^^900000024\"\n^DPT(\"B\",\"GROUP,DORA\",24)=\"\"\n";
    g += "^KEMRAPAT(24,0)=\"24\"\n^KEMRAPAT(24,41,2,0)=\"2^2424\"\n";
    g += "^ZORCS(\"B\",\"SW\",2)=\"\"\n^ZORCOM(\"B\",\"DUPREE\",3)=\"\"\n^ZORCPT(\"B\",\"90853\",1)=\"\"\n";
    g += "^ZORCPT(1,0)=\"90853^GROUP PSYCHOTHERAPY\"\n";
    g += "^DGSL(27,0)=\"GROUP,SECRET^1^31^3240115.09\"\n^DGSL(\"B\",\"GROUP,SECRET\",27)=\"\"\n";
    return g;
}

class GroupEditTest : public GroupEntryTest {
protected:
    void SetUp() override {
        GroupEntryTest::SetUp();
        Load(EditPatients());
    }
    // The patient chooser: `typed` searched, the names it lists handed
    // back, row `row` (from 1; 0 Cancel) taken.
    static void PickPatient(const std::string &typed, int row, std::vector<std::string> *listed = nullptr) {
        Robot::Get().OnModal("frmChoose", [typed, row, listed](zor::Form &f) {
            auto &r = Robot::Get();
            if (row == 0) {
                r.Click(f, "cmdExit");
                return;
            }
            r.Retype(f, "txtEntry", typed);
            r.Click(f, "cmdDisplay");
            if (!f.IsLoaded()) return;
            auto &items = r.Get<zor::ListView>(f, "lvItems");
            if (listed) *listed = GroupTest::Column(items, 0);
            r.ChooseRow(items, row);
            r.Click(f, "cmdOK");
        });
    }
    void AddPatient(frmGroupEncounter &e, const std::string &typed, int row = 1) {
        PickPatient(typed, row);
        Robot::Get().Click(e.cmdAddPts);
    }
    // The header and topic filled, on the "Patients" page.
    static void ToPatients(frmGroupEncounter &e) {
        FillHeader(e);
        Robot::Get().ClickTab(e.SSTab1, 1);
        ASSERT_EQ(e.SSTab1.Tab(), 1);
    }
    std::string AccessesLogged(const std::string &patient) {
        int n = 0;
        auto &g = env->Server().globals();
        for (std::string k = g.order("DGSL", {patient, "50", "0"}); !k.empty(); k = g.order("DGSL", {patient, "50", k}))
            ++n;
        return std::to_string(n);
    }
};

// The clinician holds "ZORDIVALL" in the program and on the stand-in.
class GroupAllDivisionsTest : public GroupEditTest {
protected:
    void StartUser() override {
        auto keys = kKeys;
        keys.push_back("ZORDIVALL");
        StartAs(keys, "CLIN1234", "CLIN!5678");
    }
};

// ---------------------------------------------------------------------------
// The header

TEST_F(GroupEditTest, OnlyTheseEditsMarkTheHeaderChanged) {
    struct Case {
        const char *what;
        std::function<void(frmGroupEncounter &)> edit;
        bool marks;
    };
    auto &r = Robot::Get();
    const std::vector<Case> cases = {
        {"encounter date typed", [&](frmGroupEncounter &e) { r.Retype(e.txtEncounterDate, "T"); }, true},
        {"date picker", [&](frmGroupEncounter &e) { r.PickDate(e.dtpEncounterDate, rt::Date().Serial() - 1); }, true},
        {"arrival time typed", [&](frmGroupEncounter &e) { r.Retype(e.txtArrivalTime, "1300"); }, true},
        {"activity time clicked", [&](frmGroupEncounter &e) { r.Click(e.txtActivityTime); }, true},
        {"program chosen", [&](frmGroupEncounter &e) { r.Choose(e.cmbProgram, "SOCIAL SERVICES"); }, true},
        {"provider chooser", [&](frmGroupEncounter &e) { Pick("", "-"), r.Click(e.cmdPrimaryProvider); }, true},
        {"location chooser", [&](frmGroupEncounter &e) { Pick("", "-"), r.Click(e.cmdLocation); }, true},
        {"contact chooser", [&](frmGroupEncounter &e) { Pick("", "-"), r.Click(e.cmdTypeOfContact); }, true},
        {"activity chooser", [&](frmGroupEncounter &e) { Pick("", "-"), r.Click(e.cmdActivity); }, true},
        {"clinic chooser", [&](frmGroupEncounter &e) { Pick("", "-"), r.Click(e.cmdClinic); }, false},
        {"community chooser", [&](frmGroupEncounter &e) { Pick("", "-"), r.Click(e.cmdCommunityOfService); },
         false},
        {"group name typed", [&](frmGroupEncounter &e) { r.Retype(e.txtName, "NEW NAME"); }, false},
        // Reached with Tab: a click into the box is the case above.
        {"activity time typed",
         [&](frmGroupEncounter &e) {
             r.TabTo(e.txtActivityTime);
             r.Retype(e.txtActivityTime, "45");
         },
         false},
    };
    InNewGroup([&](frmGroupEncounter &e) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            e.mbHeaderChanged = false;
            c.edit(e);
            EXPECT_EQ(e.mbHeaderChanged, c.marks);
        }
    });
}

TEST_F(GroupEditTest, AProgramBringsItsSiteDefaultsAndTheSameProgramKeepsTheEdits) {
    // Social services has its own location at this division.
    Load("^DIC(4,2,0)=\"SOUTHSIDE ANNEX\"\n^DIC(4,\"B\",\"SOUTHSIDE ANNEX\",2)=\"\"\n");
    auto &g = env->Server().globals();
    g.set("KELVOSP", {"1", "0"}, varnix::SetPiece(g.get("KELVOSP", {"1", "0"}), '^', 19, "2"));
    InNewGroup([&](frmGroupEncounter &e) {
        auto &r = Robot::Get();
        auto header = [&] {
            return std::vector<std::string>{e.lblClinic.Caption(), e.lblLocation.Caption(),
                                            e.lblCommunityOfService.Caption(), e.lblTypeofContact.Caption()};
        };
        r.Choose(e.cmbProgram, "MENTAL HEALTH");
        EXPECT_EQ(e.msProgram, "M");
        EXPECT_EQ(header(), (std::vector<std::string>{"MH", "NORTHSIDE CLINIC", "EAGLE BUTTE", "OUTPATIENT"}));
        EXPECT_EQ(e.msClinicIEN, "1");

        // A contact chosen by hand is replaced by the next program's default.
        Pick("", "TELEPHONE");
        r.Click(e.cmdTypeOfContact);
        EXPECT_EQ(e.msContactTypeIEN, "2");
        r.Choose(e.cmbProgram, "SOCIAL SERVICES");
        EXPECT_EQ(e.msProgram, "S");
        EXPECT_EQ(header(), (std::vector<std::string>{"SW", "SOUTHSIDE ANNEX", "CHEYENNE FORKS", "OUTPATIENT"}));
        EXPECT_EQ((std::vector<std::string>{e.msClinicIEN, e.msLocationIEN, e.msCommunityIEN, e.msContactTypeIEN}),
                  (std::vector<std::string>{"2", "2", "2", "1"}));

        // The same program again changes nothing.
        Pick("", "TELEPHONE");
        r.Click(e.cmdTypeOfContact);
        r.Choose(e.cmbProgram, "SOCIAL SERVICES");
        EXPECT_EQ(e.lblTypeofContact.Caption(), "TELEPHONE");
    });
}

TEST_F(GroupEditTest, HeaderChoosersFillTheirLabels) {
    InNewGroup([&](frmGroupEncounter &e) {
        auto &r = Robot::Get();
        Pick("S", "SW");
        r.Click(e.cmdClinic);
        EXPECT_EQ(e.lblClinic.Caption(), "SW");
        EXPECT_EQ(e.msClinicIEN, "2");
        Pick("DUP", "DUPREE");
        r.Click(e.cmdCommunityOfService);
        EXPECT_EQ(e.lblCommunityOfService.Caption(), "DUPREE");
        EXPECT_EQ(e.msCommunityIEN, "3");
        Pick("WORKER", "WORKER,SOCIAL");
        r.Click(e.cmdPrimaryProvider);
        EXPECT_EQ(e.lblPrimaryProvider.Caption(), "WORKER,SOCIAL");
        EXPECT_EQ(e.msPrimaryProviderIEN, "6");
        // A contact chooser left without a choice keeps the contact.
        Pick("", "OUTPATIENT");
        r.Click(e.cmdTypeOfContact);
        Pick("", "-");
        r.Click(e.cmdTypeOfContact);
        EXPECT_EQ(e.msContactType, "OUTPATIENT");
        EXPECT_EQ(e.msContactTypeIEN, "1");
    });
}

// ---------------------------------------------------------------------------
// Pages

TEST_F(GroupEditTest, LeavingTheGroupPageChecksHeaderTopicAndPatients) {
    InNewGroup([&](frmGroupEncounter &e) {
        auto &r = Robot::Get();
        // The header first: no program yet. The tab control taking the
        // focus checks the header, and so does the click on the tab.
        r.ExpectMsgBox("No value entered for required field Program!");
        r.ExpectMsgBox("No value entered for required field Program!");
        r.ClickTab(e.SSTab1, 1);
        EXPECT_EQ(e.SSTab1.Tab(), 0);
        FillHeader(e, false);
        r.ExpectMsgBox("Nothing entered for  POV (Primary Group Topic)!");
        r.ClickTab(e.SSTab1, 2);
        EXPECT_EQ(e.SSTab1.Tab(), 0);
        EXPECT_FALSE(e.mbGridPrepared);
        FillHeader(e);
        // Page 2 needs a patient: the patient page comes forward.
        r.ExpectMsgBox("No Patients entered!");
        r.ClickTab(e.SSTab1, 2);
        EXPECT_EQ(e.SSTab1.Tab(), 1);
        EXPECT_TRUE(e.mbGridPrepared);
        EXPECT_EQ(e.msGroupPOVs, "296.2^MAJOR DEPRESSION^1^A");
        // Back to the group page (the header checked only) and to the
        // patient page, which takes the group's note for new rows.
        r.ClickTab(e.SSTab1, 0);
        EXPECT_EQ(e.SSTab1.Tab(), 0);
        EXPECT_EQ(e.msGroupSOAP, "");
        r.ClickTab(e.SSTab1, 1);
        EXPECT_EQ(e.SSTab1.Tab(), 1);
        EXPECT_EQ(e.msGroupSOAP, "Group met.");
    });
}

TEST_F(GroupEditTest, APatientAddedLaterTakesTheTopicsAsOfThePatientPage) {
    InNewGroup([&](frmGroupEncounter &e) {
        auto &r = Robot::Get();
        ToPatients(e);
        AddPatient(e, "GROUP,ANNA");
        r.ClickTab(e.SSTab1, 0);
        zor::ListItem &pov = e.lvAxis1.ListItems().Add(-1, "", "300.0");
        pov.SetSubItem(1, "ANXIETY STATE");
        pov.SetSubItem(2, "2");
        pov.SetSubItem(3, "A");
        r.ClickTab(e.SSTab1, 1);
        AddPatient(e, "GROUP,BEN");
        ASSERT_EQ(e.lvPatEntry.ListItems().Count(), 2);
        // Anna's row keeps the one topic it was given; Ben's has both.
        EXPECT_EQ(e.lvPatEntry.ListItems()(1).SubItem(6), "296.2^MAJOR DEPRESSION^1^A");
        EXPECT_EQ(e.lvPatEntry.ListItems()(2).SubItem(6),
                  "296.2^MAJOR DEPRESSION^1^A" + kRS + "300.0^ANXIETY STATE^2^A");
        EXPECT_EQ(e.lvPatEntry.ListItems()(2).SubItem(7), "Group met.");
        EXPECT_EQ(e.lvPatEntry.ListItems()(2).SubItem(9), "60");
    });
}

// ---------------------------------------------------------------------------
// The lists of the group page

TEST_F(GroupEditTest, DeletedProvidersAndCodesStayInTheirArraysMarked) {
    InNewGroup([&](frmGroupEncounter &e) {
        auto &r = Robot::Get();
        FillHeader(e);
        Pick("WORKER", "WORKER,SOCIAL");
        r.Click(e.cmdAddSecondary);
        Pick("THERAPIST", "THERAPIST,TOM");
        r.Click(e.cmdAddSecondary);
        Pick("", "-");
        r.Click(e.cmdAddSecondary);
        EXPECT_EQ(e.mnSecondaryCount, 2);
        EXPECT_EQ(GroupTest::Column(e.lvSecondaryProviders, 2),
                  (std::vector<std::string>{"WORKER,SOCIAL", "THERAPIST,TOM"}));
        r.ChooseRow(e.lvSecondaryProviders, 1);
        r.Click(e.cmdDeleteSecondary);
        EXPECT_EQ(GroupTest::Column(e.lvSecondaryProviders, 0), std::vector<std::string>{"2"});
        EXPECT_EQ(e.maSecondaryProviders[1], "+^6^WORKER,SOCIAL^D");
        EXPECT_EQ(e.maSecondaryProviders[2], "+^5^THERAPIST,TOM^A");
        EXPECT_NE(e.lvSecondaryProviders.SelectedItem(), nullptr);

        Pick("90853", "90853");
        r.Click(e.cmdCptAdd);
        ASSERT_EQ(e.mnCPTCount, 1);
        EXPECT_EQ(e.maCPTs[1], "+^1^GROUP PSYCHOTHERAPY^A");
        EXPECT_EQ(e.lvCpt.ListItems()(1).Text(), "1");
        r.ChooseRow(e.lvCpt, 1);
        r.Click(e.cmdCptDelete);
        EXPECT_EQ(e.lvCpt.ListItems().Count(), 0);
        EXPECT_EQ(e.maCPTs[1], "+^1^GROUP PSYCHOTHERAPY^D");
        // Delete without a row does nothing.
        r.Click(e.cmdCptDelete);
        EXPECT_EQ(e.mnCPTCount, 1);
    });
}

TEST_F(GroupEditTest, TopicsAddedEditedAndDeleted) {
    InNewGroup([&](frmGroupEncounter &e) {
        auto &r = Robot::Get();
        FillHeader(e, false);
        Pick("300", "300.0");
        r.Click(e.cmdAxis1Add);
        ASSERT_EQ(e.lvAxis1.ListItems().Count(), 1);
        zor::ListItem &row = e.lvAxis1.ListItems()(1);
        EXPECT_EQ(row.SubItem(1), "ANXIETY STATE");
        EXPECT_EQ(row.SubItem(3), "A");
        // A loaded row edited turns "E"; a new one stays "A".
        row.SetSubItem(3, "");
        r.ChooseRow(e.lvAxis1, 1);
        r.OnModal("frmAlterPOV", [](zor::Form &f) {
            Robot::Get().Retype(f, "txtDXOut", "WORRIES ABOUT WORK");
            Robot::Get().Click(f, "cmdOK");
        });
        r.Click(e.cmdAxis1Edit);
        EXPECT_EQ(row.SubItem(1), "WORRIES ABOUT WORK");
        EXPECT_EQ(row.SubItem(3), "E");
        r.Click(e.cmdAxis1Delete);
        EXPECT_EQ(e.lvAxis1.ListItems().Count(), 0);
    });
}

TEST_F(GroupEditTest, AFailingHeaderStopsTheListEdits) {
    InNewGroup([&](frmGroupEncounter &e) {
        auto &r = Robot::Get();
        FillHeader(e);
        r.Retype(e.txtArrivalTime, "NOON");
        // No chooser opens: an unscripted one would fail the test.
        r.ExpectMsgBox("Enter a number for Arrival Time!");
        r.Click(e.cmdAddSecondary);
        EXPECT_EQ(e.mnSecondaryCount, 0);
        EXPECT_EQ(Focused(), "txtArrivalTime");
        r.Retype(e.txtArrivalTime, "1300");
        Pick("WORKER", "WORKER,SOCIAL");
        r.Click(e.cmdAddSecondary);
        EXPECT_EQ(e.mnSecondaryCount, 1);
        EXPECT_FALSE(e.mbHeaderChanged);
    });
}

// ---------------------------------------------------------------------------
// Patients

TEST_F(GroupEditTest, WithoutAllDivisionsOnlyPatientsWithAChartHereAreOffered) {
    InNewGroup([&](frmGroupEncounter &e) {
        ToPatients(e);
        std::vector<std::string> listed;
        PickPatient("GROUP", 2, &listed);
        Robot::Get().Click(e.cmdAddPts);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), "GROUP,DORA"), 0);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), "GROUP,BEN"), 1);
        ASSERT_EQ(e.lvPatients.ListItems().Count(), 1);
        const zor::ListItem &row = e.lvPatients.ListItems()(1);
        EXPECT_EQ(row.Text(), "GROUP,BEN");
        EXPECT_EQ(row.SubItem(1), "M");
        EXPECT_EQ(row.SubItem(3), "01/01/80");
        EXPECT_EQ(row.SubItem(4), "2222");
        EXPECT_EQ(row.SubItem(5), "22");
        EXPECT_TRUE(e.cmdDeletePts.Enabled());
        EXPECT_EQ(Focused(), "cmdAddPts");
    });
}

TEST_F(GroupAllDivisionsTest, AllDivisionsLiftsTheScreen) {
    InNewGroup([&](frmGroupEncounter &e) {
        ToPatients(e);
        std::vector<std::string> listed;
        PickPatient("GROUP", 4, &listed);
        Robot::Get().Click(e.cmdAddPts);
        ASSERT_GE(listed.size(), 4u);
        EXPECT_EQ(listed[3], "GROUP,DORA");
        EXPECT_EQ(GroupTest::Column(e.lvPatients, 5), std::vector<std::string>{"24"});
    });
}

TEST_F(GroupEditTest, PatientsAreToldApartByEntryNumber) {
    InNewGroup([&](frmGroupEncounter &e) {
        auto &r = Robot::Get();
        ToPatients(e);
        AddPatient(e, "GROUP,TWIN", 1);
        AddPatient(e, "GROUP,TWIN", 2);
        EXPECT_EQ(GroupTest::Column(e.lvPatients, 5), (std::vector<std::string>{"25", "26"}));
        EXPECT_EQ(GroupTest::Column(e.lvPatEntry, 5), (std::vector<std::string>{"25", "26"}));
        // The first twin again: its row is selected, nothing added.
        AddPatient(e, "GROUP,TWIN", 1);
        EXPECT_EQ(e.lvPatients.ListItems().Count(), 2);
        ASSERT_NE(e.lvPatients.SelectedItem(), nullptr);
        EXPECT_EQ(e.lvPatients.SelectedItem()->SubItem(5), "25");
        // Removing the second removes its own rows.
        r.ChooseRow(e.lvPatients, 2);
        r.Click(e.cmdDeletePts);
        EXPECT_EQ(GroupTest::Column(e.lvPatients, 5), std::vector<std::string>{"25"});
        EXPECT_EQ(GroupTest::Column(e.lvPatEntry, 5), std::vector<std::string>{"25"});
        EXPECT_TRUE(e.cmdDeletePts.Enabled());
        r.ChooseRow(e.lvPatients, 1);
        r.Click(e.cmdDeletePts);
        EXPECT_EQ(e.lvPatEntry.ListItems().Count(), 0);
        EXPECT_FALSE(e.cmdDeletePts.Enabled());
        // A chooser left without a patient adds none.
        PickPatient("", 0);
        r.Click(e.cmdAddPts);
        EXPECT_EQ(e.lvPatients.ListItems().Count(), 0);
    });
}

TEST_F(GroupEditTest, TheSensitiveRecordGateDecidesWhoIsAdded) {
    gbPIMS53 = kTrue;
    InNewGroup([&](frmGroupEncounter &e) {
        auto &r = Robot::Get();
        ToPatients(e);
        // Refused at the warning: not added, nothing logged.
        r.OnModal("frmSensitivePatient", [](zor::Form &f) { Robot::Get().Click(f, "cmdCancel"); });
        AddPatient(e, "GROUP,SECRET");
        EXPECT_EQ(e.lvPatients.ListItems().Count(), 0);
        EXPECT_EQ(AccessesLogged("27"), "0");
        // Accepted: added, and the access logged for the group's purpose.
        r.OnModal("frmSensitivePatient", [](zor::Form &f) { Robot::Get().Click(f, "cmdOK"); });
        AddPatient(e, "GROUP,SECRET");
        EXPECT_EQ(GroupTest::Column(e.lvPatients, 5), std::vector<std::string>{"27"});
        EXPECT_EQ(AccessesLogged("27"), "1");
        // The user's own record is refused outright.
        gbCheckOwnRecord = kTrue;
        gsUserSSN = "900000022";
        r.ExpectMsgBox("Security regulations prohibit computer access to your own medical record.");
        AddPatient(e, "GROUP,BEN");
        EXPECT_EQ(GroupTest::Column(e.lvPatients, 5), std::vector<std::string>{"27"});
    });
}

// ---------------------------------------------------------------------------
// The per-patient entry

TEST_F(GroupEditTest, ARowOpenedForEntryHoldsTheSelectionUntilOKOrCancel) {
    InNewGroup([&](frmGroupEncounter &e) {
        auto &r = Robot::Get();
        ToPatients(e);
        AddPatient(e, "GROUP,ANNA");
        AddPatient(e, "GROUP,BEN");
        r.ClickTab(e.SSTab1, 2);
        ASSERT_EQ(e.SSTab1.Tab(), 2);
        EXPECT_FALSE(e.cmdOK.Visible());
        EXPECT_FALSE(e.txtTimeInGroup.Enabled());

        // Enter opens the selected row and makes its patient current.
        r.ChooseRow(e.lvPatEntry, 2);
        r.PressKey(e.lvPatEntry, zor::vbKeyReturn);
        EXPECT_TRUE(e.cmdOK.Visible());
        EXPECT_EQ(gsPatientIEN, "22");
        EXPECT_EQ(e.txtTimeInGroup.Text(), "60");
        EXPECT_EQ(e.txtPatSoap.Text(), "Group met.");
        EXPECT_EQ(GroupTest::Column(e.lvPatAxis1, 0), std::vector<std::string>{"296.2"});

        // Another row clicked, opened, or another page: refused, the open row stays selected.
        r.ExpectMsgBox("Click OK or Cancel to continue!");
        r.ChooseRow(e.lvPatEntry, 1);
        EXPECT_EQ(e.lvPatEntry.SelectedItem()->Index(), 2);
        EXPECT_EQ(Focused(), "cmdOK");
        r.ExpectMsgBox("Click OK or Cancel to continue!");
        r.DblClick(e.lvPatEntry);
        EXPECT_EQ(e.mnEntryRow, 2);
        // The tab control takes the focus from OK (its GotFocus checks the
        // header), then the tab is clicked: each says so.
        r.ExpectMsgBox("Click OK or Cancel to continue!");
        r.ExpectMsgBox("Click OK or Cancel to continue!");
        r.ClickTab(e.SSTab1, 0);
        EXPECT_EQ(e.SSTab1.Tab(), 2);
        EXPECT_EQ(gsPatientIEN, "22");

        // The patient's own topic, note, comment and minutes kept by OK.
        Pick("300", "300.0");
        r.Click(e.cmdPatAxis1Add);
        r.ChooseRow(e.lvPatAxis1, 1);
        r.Click(e.cmdPatAxis1Delete);
        r.Retype(e.txtPatSoap, "Ben spoke.");
        r.Retype(e.txtComment, "Next week");
        r.Retype(e.txtTimeInGroup, "45");
        r.Click(e.cmdOK);
        EXPECT_FALSE(e.cmdOK.Visible());
        const zor::ListItem &ben = e.lvPatEntry.ListItems()(2);
        EXPECT_EQ(ben.SubItem(6), "300.0^ANXIETY STATE^2^A");
        EXPECT_EQ(ben.SubItem(7), "Ben spoke.");
        EXPECT_EQ(ben.SubItem(8), "Next week");
        EXPECT_EQ(ben.SubItem(9), "45");
        EXPECT_EQ(e.txtPatSoap.Text(), "");

        // Cancel drops what was typed; a click now moves freely.
        r.ChooseRow(e.lvPatEntry, 1);
        r.DblClick(e.lvPatEntry);
        EXPECT_EQ(gsPatientIEN, "21");
        r.Retype(e.txtTimeInGroup, "5");
        r.Click(e.cmdCancel);
        EXPECT_EQ(e.lvPatEntry.ListItems()(1).SubItem(9), "60");
        r.ChooseRow(e.lvPatEntry, 2);
        EXPECT_EQ(e.lvPatEntry.SelectedItem()->Index(), 2);
        // Without an open row the patient's entry controls are off.
        EXPECT_FALSE(e.lvPatAxis1.Enabled());
        EXPECT_FALSE(e.txtTimeInGroup.Enabled());
    });
    EXPECT_EQ(gsPatientIEN, "21");
}

// ---------------------------------------------------------------------------
// A connection cut during the save

// What a group of the sweep holds on the server, part by part, in the words
// of the save's messages: how many times each stands (-1 for a purpose of
// visit without its narrative).
class GroupSweepTest : public GroupEditTest {
protected:
    static constexpr const char *kNarrative = "ANXIETY STATE";
    // Each case starts from the fixture's store, connected: a cut that fell
    // after the window closed may have left the connection closed.
    sweep_env::StoreSnapshot stored;
    void Restore() {
        stored.Restore(env->Server().globals());
        ASSERT_TRUE(EnsureConnection());
    }
    // The visits and groups of the fixture, apart from those a case files.
    std::set<std::string> fixtureEntries;
    void NoteFixtureEntries() {
        auto &g = env->Server().globals();
        for (const char *global : {"KELVOREC", "KELVOGRP"})
            for (std::string e = g.order(global, {""}); !e.empty(); e = g.order(global, {e}))
                fixtureEntries.insert(std::string(global) + "," + e);
    }

    // The group as a user fills it: the header, a topic, the note, a
    // secondary provider and a procedure, then two patients.
    void Fill(frmGroupEncounter &e) {
        auto &r = Robot::Get();
        FillHeader(e, false);
        Pick("300", "300.0");
        r.Click(e.cmdAxis1Add);
        bh_env::Enter(e.txtSOAP, "Group met.");
        Pick("WORKER", "WORKER,SOCIAL");
        r.Click(e.cmdAddSecondary);
        Pick("90853", "90853");
        r.Click(e.cmdCptAdd);
        r.ClickTab(e.SSTab1, 1);
        AddPatient(e, "GROUP,ANNA");
        AddPatient(e, "GROUP,BEN");
    }
    std::map<std::string, int> Filed() {
        auto &g = env->Server().globals();
        auto node = [&](const std::string &global, const std::string &e, int piece) {
            return GetPiece(g.get(global, {e, "0"}), "^", piece);
        };
        // The entries of a global a case filed.
        auto fresh = [&](const std::string &global,
                         const std::function<bool(const std::string &)> &which) {
            std::vector<std::string> out;
            for (std::string e = g.order(global, {""}); !e.empty(); e = g.order(global, {e}))
                if (varnix::IsCanonicalNumber(e) && !fixtureEntries.count(global + "," + e) &&
                    which(e))
                    out.push_back(e);
            return out;
        };
        std::map<std::string, int> parts;
        for (const auto &attending :
             {std::pair{"21", "GROUP,ANNA"}, std::pair{"22", "GROUP,BEN"}}) {
            const std::string patient = attending.first, who = attending.second;
            const auto visits = fresh("KELVOREC", [&](const std::string &e) {
                return node("KELVOREC", e, 8) == patient;
            });
            parts["the visit of " + who] = int(visits.size());
            const std::string v = visits.empty() ? "-" : visits[0];
            auto count = [&](const std::string &global,
                             const std::function<bool(const std::string &)> &which) {
                int n = 0;
                for (std::string e = g.order(global, {""}); !e.empty(); e = g.order(global, {e}))
                    if (varnix::IsCanonicalNumber(e) && node(global, e, 3) == v && which(e)) ++n;
                return n;
            };
            parts["the primary provider of " + who] = count(
                "KELVORPRV", [&](const std::string &e) { return node("KELVORPRV", e, 4) == "P"; });
            parts["the secondary providers of " + who] = count(
                "KELVORPRV", [&](const std::string &e) { return node("KELVORPRV", e, 4) == "S"; });
            parts["the procedures of " + who] =
                count("KELVORCPT", [](const std::string &) { return true; });
            const int povs = count("KELVORPOV", [](const std::string &) { return true; });
            const int narrated = count("KELVORPOV", [&](const std::string &e) {
                return g.get("ZORPN", {node("KELVORPOV", e, 4), "0"}) == kNarrative;
            });
            parts["the purposes of visit of " + who] = narrated < povs ? -1 : povs;
            parts["the Polvan link of " + who] =
                !visits.empty() && !node("KELVOREC", v, 16).empty() ? 1 : 0;
        }
        parts["the group record"] = int(fresh("KELVOGRP", [&](const std::string &e) {
                                            return node("KELVOGRP", e, 3) == "MOOD GROUP";
                                        }).size());
        int narratives = 0;
        for (std::string e = g.order("ZORPN", {""}); !e.empty(); e = g.order("ZORPN", {e}))
            if (varnix::IsCanonicalNumber(e) && g.get("ZORPN", {e, "0"}) == kNarrative)
                ++narratives;
        parts["the provider narratives"] = narratives;
        return parts;
    }
};

// The long sweeps of GroupSweepTest run in shares, side by side (sweep_env::Share).
class GroupSweepTestShares : public GroupSweepTest,
                             public ::testing::WithParamInterface<sweep_env::Share> {};
INSTANTIATE_TEST_SUITE_P(, GroupSweepTestShares, ::testing::ValuesIn(sweep_env::Shares()),
                         sweep_env::ShareName);

// The connection cut at each request of a new group's save (two attending
// patients, each with a visit, its primary and a secondary provider, the
// group's topic with a narrative new to the server, a procedure and the
// Polvan link; then the group record), before the server runs it and
// after: nothing is filed twice, and what the window says is what the
// server holds.
TEST_P(GroupSweepTestShares, ACutConnectionNeverFilesAPartTwice) {
    std::vector<std::string> parts = {"the group record", "the provider narratives"};
    for (const char *name : {"GROUP,ANNA", "GROUP,BEN"})
        for (const char *part :
             {"the visit of ", "the primary provider of ", "the secondary providers of ",
              "the purposes of visit of ", "the procedures of ", "the Polvan link of "})
            parts.push_back(part + std::string(name));
    sweep_env::SaveSweep sweep(parts, GetParam());
    NoteFixtureEntries();
    sweep.Run([&](sweep_env::SaveSweep &s) {
        Restore();
        InNewGroup([&](frmGroupEncounter &e) {
            Fill(e);
            // The group's visits show in each attending patient's chart,
            // but the group window is opened from the behavioral-health
            // options, never from a chart.
            const sweep_env::Look look{.none = "the group encounter is not opened from a chart"};
            s.AtSave(
                env->Server(), [&] { Robot::Get().Click(e.cmdSave); }, [&] { return e.IsLoaded(); },
                [&] { return Filed(); }, look);
        });
    });
    EXPECT_GT(sweep.Cases(), 0);
}

// The first visit's filing run by the server, its reply lost and the
// connection not to be had again: the window says that visit may have been
// saved; Save again files nothing while the server cannot be asked;
// connected again, it finds the visit and files the rest once.
TEST_F(GroupSweepTest, AVisitThatMayHaveBeenSavedIsLookedForFirst) {
    auto &r = Robot::Get();
    NoteFixtureEntries();
    stored.Restore(env->Server().globals());
    int place = 0;
    InNewGroup([&](frmGroupEncounter &e) {
        Fill(e);
        place = sweep_env::FilingPlace(env->Server(), "KELVO RECORD", [&] { r.Click(e.cmdSave); });
        EXPECT_FALSE(e.IsLoaded());
    });
    ASSERT_GT(place, 0);
    stored.Restore(env->Server().globals());
    InNewGroup([&](frmGroupEncounter &e) {
        Fill(e);
        sweep_env::CutAndUnreachable(
            env->Server(), place,
            "Not saved:\r\n  the primary provider of GROUP,ANNA\r\n  the secondary providers of "
            "GROUP,ANNA\r\n  the purposes of visit of GROUP,ANNA\r\n  the procedures of "
            "GROUP,ANNA\r\n  the Polvan link of GROUP,ANNA\r\n  the visit of GROUP,BEN\r\n  the "
            "primary provider of GROUP,BEN\r\n  the secondary providers of GROUP,BEN\r\n  the "
            "purposes of visit of GROUP,BEN\r\n  the procedures of GROUP,BEN\r\n  the Polvan link of "
            "GROUP,BEN\r\n  the provider narratives\r\n  the group record\r\nMay have been "
            "saved:\r\n  the visit of GROUP,ANNA\r\n\r\nThe server could not be asked",
            [&] { r.Click(e.cmdSave); }, [&] { return e.IsLoaded(); },
            [&] {
                EXPECT_EQ(Filed()["the visit of GROUP,ANNA"], 1);
                EXPECT_EQ(Filed()["the visit of GROUP,BEN"], 0);
                // Nothing can be changed while the visit is in doubt.
                EXPECT_FALSE(e.txtName.Enabled());
                EXPECT_FALSE(e.cmdAddSecondary.Enabled());
                EXPECT_TRUE(e.cmdSave.Enabled());
            });
    });
    for (const auto &[part, count] : Filed())
        EXPECT_EQ(count, 1) << part;
    EXPECT_EQ(reports.size(), 2u) << "the report window of each saved group";
}

// The server gone before Save and not to be had again: the window says so
// plainly, once, naming what is not saved; once the server is back, Save
// again files everything once.
TEST_F(GroupSweepTest, AServerGoneBeforeSaveIsSaidPlainlyOnce) {
    auto &r = Robot::Get();
    NoteFixtureEntries();
    InNewGroup([&](frmGroupEncounter &e) {
        Fill(e);
        sweep_env::CutForGood(env->Server(), 1);
        r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
        r.ExpectMsgBox(std::string("The server could not be reached.") +
                       "\r\n\r\nNot saved:\r\n  the visit of GROUP,ANNA\r\n");
        r.Click(e.cmdSave);
        r.CheckAllUsed();
        ASSERT_TRUE(e.IsLoaded());
        for (const auto &[part, count] : Filed())
            EXPECT_EQ(count, 0) << part;
        env->Server().setRefuseCallback(false);
        r.Click(e.cmdSave);
        EXPECT_FALSE(e.IsLoaded());
    });
    for (const auto &[part, count] : Filed())
        EXPECT_EQ(count, 1) << part;
}

// Without the file's last entry read first, a lost reply to an added visit
// or group record could never be looked for: it is not sent, the window
// says why (the read refused, or the server gone at it: that cause first),
// and Save again files it and the rest once.
TEST_F(GroupSweepTest, NothingIsSentWhenTheLastEntryCannotBeReadFirst) {
    const struct {
        const char *file, *part;
    } cases[] = {{"KELVO RECORD", "the visit of GROUP,ANNA"}, {"KELVO GROUP", "the group record"}};
    auto &r = Robot::Get();
    NoteFixtureEntries();
    for (bool away : {false, true})
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.file) +
                         (away ? ", the server gone at its read" : ", its read refused"));
            Restore();
            InNewGroup([&](frmGroupEncounter &e) {
                Fill(e);
                const std::string lead = std::string(away ? "The server could not be reached."
                                                          : "A read of the server failed.") +
                                         " Not read:\r\n  what the server holds before " + c.part +
                                         " is filed";
                const size_t shown = r.MessageBoxes().size();
                bh_env::SaveWithoutTheLastEntry(
                    env->Server(), c.file, lead + "\r\n\r\n", [&] { r.Click(e.cmdSave); },
                    [&] { return e.IsLoaded(); }, c.file == std::string("KELVO RECORD") ? 2 : 1,
                    away);
                std::string said;
                for (size_t i = shown; i < r.MessageBoxes().size() && said.empty(); ++i)
                    if (r.MessageBoxes()[i].Caption == "Error") said = r.MessageBoxes()[i].Text;
                EXPECT_NE(said.find("Not saved:\r\n  " + std::string(c.part) + "\r\n"),
                          std::string::npos)
                    << said;
            });
            for (const auto &[part, count] : Filed())
                EXPECT_EQ(count, 1) << part;
        }
}

} // namespace group_edit_test_cases
