// The chart window's frame: what it shows for the user's keys and the
// server's package versions, the load sequence it runs through the loading
// window, activation, keyboard stepping, sorting and the ways out.
#include "chart_env.h"

#include "zorvane/common/keygate.h"
#include "zorvane/startup/frmMessage.h"

#include <map>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_frame_test_cases {

using namespace zorvane;
using namespace chart_env;

// Fixture helpers for the chart window. Each test opens the chart through `InChart` after setting
// keys, versions or replies.
class ChartFrame : public ChartTest {
protected:
    // The map is cleared first so that versions from an earlier case do not carry over into the
    // next one.
    void SetVersions(const std::map<std::string, std::string> &versions) {
        auto map = goPackageVersions.Get();
        ASSERT_TRUE(map);
        map->Clear();
        for (const auto &[label, version] : versions)
            map->put_Value(label, version);
    }

    // Returns the 0-based indexes of the visible tabs, in order.
    std::vector<int> VisibleTabs(zor::TabControl &tabs) {
        std::vector<int> out;
        for (int i = 0; i < tabs.Tabs(); ++i)
            if (tabs.TabVisible(i)) out.push_back(i);
        return out;
    }

    // Records the loading window's captions while the chart loads.
    void RecordCaptions(std::vector<std::string> &captions) {
        ChartDataLoader() = [&captions] {
            for (zor::Form *f : zor::Forms()) {
                if (auto *m = dynamic_cast<frmMessage *>(f)) {
                    // The label may already show a caption before the hook exists, so the current
                    // one is recorded first.
                    captions.push_back(m->lblMessage.Caption());
                    m->lblMessage.Change = [&captions, m] {
                        captions.push_back(m->lblMessage.Caption());
                    };
                }
            }
            LoadChartData();
        };
    }
};

// A clinician, a patient SSN and one visit record. The chart opens with its caption, banner,
// status text and the column layout of each list.
TEST_F(ChartFrame, OpensWithBannerStatusAndLoadColumns) {
    gsUserName = "CLINICIAN,CASEY";
    gsPatientSSN = "900-00-0107";
    SetReply(Counted({"3260101.1^VISIT^1^CLINIC^^L"}));
    InChart([&](frmChart &c) {
        EXPECT_EQ(c.Caption(), "Qorvel Zorvane - Chart");
        EXPECT_EQ(c.Width(), 9990);
        // Designed 6795 high with one row of tabs: the fifteen tabs take
        // more, and the window grows by them.
        EXPECT_GT(c.tabChart.Height(), 5580);
        // The window grows by exactly the tabs' extra height. For example, tabs 6000 high would
        // make the window 6795 + 420 = 7215.
        EXPECT_EQ(c.Height(), 6795 + c.tabChart.Height() - 5580);
        EXPECT_EQ(c.lblName.Caption(), "DOE,JANE");
        EXPECT_EQ(c.panStatus.Caption(), "CLINICIAN,CASEY in NORTHSIDE CLINIC");
        EXPECT_EQ(c.cmdMain.Caption(), "Main Menu");
        EXPECT_EQ(c.cmdExit.Caption(), "Select New Patient");
        EXPECT_EQ(c.tabChart.Tabs(), 15);
        const char *captions[] = {"Cover", "Face",         "Prob",     "Meds",   "Labs",
                                  "POVs",  "Meas",         "Specials", "Telnet", "Hlth Sum",
                                  "XRay",  "Women's Hlth", "Appts",    "Educ",   "BH"};
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(c.tabChart.TabCaption(i), captions[i]);
        EXPECT_FALSE(c.frSpecials.Visible());
        EXPECT_FALSE(c.cmdPrintHealthSum.Enabled());
        EXPECT_FALSE(c.cmdAllergyTrack.Enabled());
        EXPECT_FALSE(c.cmdEnvoySubmit.Visible());
        EXPECT_FALSE(c.Frame11.Visible());
        EXPECT_FALSE(c.frCovAlerts.Visible());
        EXPECT_FALSE(c.lblFacility.Visible());
        EXPECT_EQ(c.lvLabVisit.ListItems().Count(), 1);
        EXPECT_EQ(gsTelnetHost, "127.0.0.1");

        // Column widths are counts of characters: `x` for text columns and `nine` for digit
        // columns.
        const int x = c.TextWidth("X"), nine = c.TextWidth("9");
        struct Column {
            zor::ListView *list;
            std::vector<std::pair<std::string, int>> columns;
        };
        const Column lists[] = {
            {&c.lvProblems,
             {{"Prob ID", 7 * x},
              {"Narrative", 50 * x},
              {"Status", 6 * x},
              {"Entered", 8 * x},
              {"Modified", 8 * x},
              {"Onset", 8 * nine}}},
            {&c.lvNotes, {{"Note ID", 10 * x}, {"Narrative", 50 * x}, {"Date Modified", 18 * x}}},
            {&c.lvLabVisit, {{"Date/Time", 15 * x}, {"Location", 47 * x}, {"   ", 12 * x}}},
            {&c.lvMedications,
             {{"Medication", 25 * x},
              {"Qty", 4 * nine},
              {"SIG", 20 * x},
              {"Days", 4 * nine},
              {"Date/Time", 17 * x}}},
            {&c.lvPOVs,
             {{"Date/Time", 15 * x}, {"Diagnosis", 30 * x}, {"Provider Narrative", 40 * x}}},
            {&c.lvMeasurements,
             {{"Date/Time", 15 * x}, {"Description", 35 * x}, {"Value", 25 * x}, {"   ", 5 * x}}},
            {&c.lvReferralRec, {{"Item", 20 * x}, {"Data", 70 * x}}},
            {&c.lvEDProto, {{"Protocol", 20 * x}}},
        };
        for (const Column &l : lists) {
            SCOPED_TRACE(l.list->Name());
            auto &headers = l.list->ColumnHeaders();
            ASSERT_EQ(headers.Count(), int(l.columns.size()));
            for (size_t i = 0; i < l.columns.size(); ++i) {
                // Headers are 1-based, hence `i + 1`.
                EXPECT_EQ(headers(int(i) + 1).Text(), l.columns[i].first);
                EXPECT_EQ(headers(int(i) + 1).Width(), l.columns[i].second);
            }
        }
    });
}

// The tabs and pages shown depend on the keys held, or on programmer access.
TEST_F(ChartFrame, TabsFollowTheKeys) {
    // A few tab keys, no "ZORTRX".
    env->SetUserKeys({"ZORTCV", "ZORTLR", "ZORTPV", "ZORTMS", "ZORSUI"});
    InChart([&](frmChart &c) {
        // With these keys the visible tabs are 0, 4, 5 and 6, and the chart opens on tab 0.
        EXPECT_EQ(VisibleTabs(c.tabChart), (std::vector<int>{0, 4, 5, 6}));
        EXPECT_EQ(c.tabChart.Tab(), 0);
        EXPECT_EQ(VisibleTabs(c.tabPolvan), std::vector<int>{});
        EXPECT_TRUE(c.tabBHV.TabVisible(4));
        // `tabBHV` opens on page 1.
        EXPECT_EQ(c.tabBHV.Tab(), 1);
    });
    // A programmer sees every tab; two pages of tabPolvan stay hidden.
    env->SetUserKeys({}, true);
    InChart([&](frmChart &c) {
        EXPECT_EQ(VisibleTabs(c.tabChart).size(), 15u);
        EXPECT_EQ(VisibleTabs(c.tabPolvan), std::vector<int>{1});
        EXPECT_TRUE(c.tabBHV.TabVisible(4));
    });
    // Without the cover's key the first tab the user may see opens.
    env->SetUserKeys({"ZORTLR", "ZORTEP", "ZORTPC"});
    InChart([&](frmChart &c) {
        EXPECT_EQ(VisibleTabs(c.tabChart), (std::vector<int>{4, 13}));
        // Tab 0 is hidden for this user, so the chart opens on 4, the first visible tab.
        EXPECT_EQ(c.tabChart.Tab(), 4);
        EXPECT_EQ(VisibleTabs(c.tabPolvan), std::vector<int>{1});
        EXPECT_FALSE(c.tabBHV.TabVisible(4));
    });
}

// Package versions can turn buttons off even for a programmer. Order Labs needs a Lab version of
// at least 5.2 ("5.1" is off, "5.2" is on), and "5.25" still needs the ZORLO key. A Pharmacy
// version of 5.9 turns the med profile off, while 6 and 7.0 leave it on.
TEST_F(ChartFrame, VersionsGateButtonsForProgrammersToo) {
    struct Case {
        std::string name;
        std::map<std::string, std::string> versions;
        std::vector<std::string> keys;
        bool programmer;
        bool orderLabs, medProfile, referredCare;
    };
    const Case cases[] = {
        {"no lab entry",
         {{"Pharmacy", "7.0"}, {"Referred Care", "1.0"}},
         {},
         true,
         false,
         true,
         true},
        {"lab 5.1 programmer", {{"Lab", "5.1"}}, {}, true, false, false, false},
        {"lab 5.2 programmer", {{"Lab", "5.2"}}, {}, true, true, false, false},
        {"lab 5.2 with key",
         {{"Lab", "5.2"}, {"Pharmacy", "6"}, {"Referred Care", "1"}},
         {"ZORLO", "ZORTRX", "ZORRXMP", "ZORSPRC"},
         false,
         true,
         true,
         true},
        {"lab 5.2 without key",
         {{"Lab", "5.25"}, {"Pharmacy", "6.0"}},
         {"ZORRXMP"},
         false,
         false,
         false,
         false},
        {"pharmacy 5",
         {{"Lab", "5.2"}, {"Pharmacy", "5.9"}},
         {"ZORLO", "ZORTRX"},
         false,
         true,
         false,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetVersions(c.versions);
        env->SetUserKeys(c.keys, c.programmer);
        // Every case opens a fresh chart, so each combination of versions and keys is judged on
        // its own load.
        InChart([&](frmChart &w) {
            EXPECT_EQ(w.cmdOrderLabs.Enabled(), c.orderLabs);
            EXPECT_EQ(w.cmdMedProfile.Enabled(), c.medProfile);
            for (zor::CommandButton *b :
                 {&w.cmdRefillRX, &w.cmdNewRX, &w.cmdEditRX, &w.cmdCancelRX, &w.cmdReinstate}) {
                // The prescription buttons are checked only when the med profile is off: they must
                // be off too. Otherwise their state is left to their own keys.
                if (!c.medProfile) {
                    EXPECT_FALSE(b->Enabled()) << b->Name();
                }
            }
            EXPECT_EQ(w.cmdReferredCare.Enabled(), c.referredCare);
        });
    }
    // Allergy tracking stays off whatever the key and the version.
    SetVersions({{"Allergy Tracking", "4.0"}});
    env->SetUserKeys({"ZORSPDA"}, true);
    InChart([&](frmChart &w) { EXPECT_FALSE(w.cmdAllergyTrack.Enabled()); });
}

// Each named control carries its gating key in `KeyTag`.
TEST_F(ChartFrame, KeyTagsGateTheirControls) {
    const std::pair<const char *, const char *> table[] = {
        {"cmdSuicide", "ZORSUI"},
        {"cmdMedProfile", "ZORRXMP"},
        {"cmdPolvanMeds", "ZORRXMPC"},
        {"cmdNewRX", "ZORRXNx"},
        {"cmdEditRX", "ZORRXEx"},
        {"cmdRefillRX", "ZORRXRx"},
        {"cmdCancelRX", "ZORRXCx"},
        {"cmdReinstate", "ZORRXIx"},
        {"cmdMedPrint", "ZORRXPMP"},
        {"cmdMedRefresh", "ZORRXPMR"},
        {"DTPickerMedStartDate", "ZORRXPMD"},
        {"DTPickerMedEndDate", "ZORRXPMD"},
        {"cmdIntLabs", "ZORLIL"},
        {"cmdMicro", "ZORLM"},
        {"cmdTrends", "ZORLT"},
        {"cmdOrderLabs", "ZORLO"},
        {"cmdPrintLabs", "ZORLP"},
        {"cmdVisitClear", "zorxxx"},
        {"cmdTroubleShoot", "ZORSPTR"},
        {"cmdTarselDisplay", "ZORTARSELD"},
        {"cmdPrintWomensHlth", "ZORTARSELP"},
        {"cmdPrintSDAppt", "ZORSDP"},
        {"cmdPrintRadiology", "ZORXRP"},
        {"cmdEducAdd", "ZOREDA"},
        {"cmdEducEdit", "ZOREDE"},
        {"cmdEdProPrint", "ZOREDP"},
        {"cmdImmAdd", "ZORIMA"},
        {"cmdImmEdit", "ZORIME"},
        {"cmdSkinAdd", "ZORSKA"},
        {"cmdSkinEdit", "ZORSKE"},
        {"lvImmForecast", "ZORIMDF"},
        {"lvImmHistory", "ZORIMDH"},
        {"cmdPrintHealthSum", "ZORHSP"},
        {"cmdHSType", "ZORHST"},
        {"cmdHSDisplay", "ZORHSD"},
        {"cmdAllergyTrack", "ZORSPDA"},
        {"cmdDiabCare", "ZORSPDS"},
        {"cmdReferredCare", "ZORSPRC"},
        {"cmdNewHost", "ZORNTNH"},
        {"cmdPrintSpec", "ZORSPP"},
        {"cmdSuiPrint", "ZORSPP"},
        {"cmdSuiDelete", "ZORBHDEL"},
        {"cmdVisitDelete", "ZORBHDEL"},
        {"cmdCaseDelete", "ZORBHDEL"},
        {"cmdSuicideDelete", "ZORBHDEL"},
        {"cmdTreatPlanDelete", "ZORBHDEL"},
        {"cmdAddMeas", "ZORMSA"},
        {"cmdEditMeas", "ZORMSE"},
        {"cmdGraphMeas", "ZORMSG"},
        {"cmdPOVPrint", "ZORPVP"},
        {"cmdPrintFaceSheet", "ZORFSP"},
        {"cmdEnvoySubmit", "ZORFSSE"},
        {"cmdAddProb", "ZORPRA"},
        {"cmdEditProb", "ZORPRE"},
        {"cmdDelProb", "ZORPRD"},
        {"cmdPrint", "ZORPRP"},
        {"cmdPrintList", "ZORPRL"},
        {"cmdAddNote", "ZORPRNA"},
        {"cmdChangeNote", "ZORPRNC"},
        {"cmdRemoveNote", "ZORPRNR"},
    };
    frmChart chart;
    for (const auto &[name, key] : table) {
        SCOPED_TRACE(name);
        // `ASSERT` stops at a name the window does not have, so a renamed control fails here by
        // name.
        zor::Control *control = chart.FindControl(name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->KeyTag(), key);
        // Data Tags never gate.
        EXPECT_EQ(control->Tag(), "");
    }
    // Keys are compared in capitals; a user without one sees it disabled.
    env->SetUserKeys({"ZORPRNR", "ZORRXNX"});
    // Holding ZORPRNR enables Remove Note. Lacking the other tags' keys disables Add Note and the
    // control tagged "zorxxx".
    InChart([&](frmChart &c) {
        EXPECT_TRUE(c.cmdRemoveNote.Enabled());
        EXPECT_FALSE(c.cmdAddNote.Enabled());
        EXPECT_FALSE(c.cmdVisitClear.Enabled());
    });
    // A programmer keeps the window's design.
    env->SetUserKeys({}, true);
    // A programmer sees these controls enabled whatever their keys, including the lower-case tag.
    InChart([&](frmChart &c) {
        EXPECT_TRUE(c.cmdAddNote.Enabled());
        EXPECT_TRUE(c.cmdVisitClear.Enabled());
    });
}

// Each data step is replaced by a recorder, so the test sees which steps the load runs for given
// keys, and which captions appear, without any of the steps talking to the server.
TEST_F(ChartFrame, LoadSequenceRunsTheStepsOfTheKeysHeld) {
    std::vector<std::string> captions, ran;
    // Each recorder captures `ran` by reference and the name as a pointer to a string literal,
    // which stays valid for the test.
    auto step = [&](const char *name) { return [&ran, name] { ran.push_back(name); }; };
    ChartLoaderSteps &l = ChartLoaders();
    l.GetPolvanMedData = step("meds");
    l.LoadPharmacySiteParameters = step("pharmacy");
    l.GetProbData = step("problems");
    l.GetFaceData = step("face");
    l.GetAppointmentData = step("appointments");
    l.GetRadiologyData = step("radiology");
    l.GetEducationData = step("education");
    l.LoadHealthSummaryType = step("health summary");
    l.GetBHData = step("bh");
    RecordCaptions(captions);
    SetReply(Counted({"3260101.1^VISIT^1^CLINIC^^L"}));

    // The captions of a programmer's load, in order. "Getting Chart Data..." appears at the start
    // and again after the med step.
    const std::vector<std::string> all = {"Getting Chart Data...",
                                          "Getting Lab Data...",
                                          "Getting Visit Data...",
                                          "Getting Other Data...",
                                          "Getting POV Data...",
                                          "Getting Med Data...",
                                          "Getting Chart Data...",
                                          "Getting Problems Data...",
                                          "Getting FaceSheet Data...",
                                          "Getting Appointment Data...",
                                          "Getting Radiology Data...",
                                          "Getting Education Data...",
                                          "Getting Health Summary Param Data...",
                                          "Getting BH Data..."};
    struct Case {
        std::string name;
        std::vector<std::string> keys;
        bool programmer;
        std::vector<std::string> captions, ran;
        int requests;
    };
    // `requests` counts the server requests the load still sends with every step replaced. These
    // are 1 with the programmer or lab key and 0 otherwise.
    const Case cases[] = {
        {"programmer",
         {},
         true,
         all,
         {"meds", "pharmacy", "problems", "face", "appointments", "radiology", "education",
          "health summary", "bh"},
         1},
        // The pharmacy site parameters go with the lab key.
        {"lab key",
         {"ZORTLR"},
         false,
         {"Getting Chart Data...", "Getting Lab Data...", "Getting Visit Data...",
          "Getting Other Data...", "Getting Chart Data..."},
         {"pharmacy"},
         1},
        {"purposes of visit and BH",
         {"ZORTPV", "ZORBHT", "ZORTEP"},
         false,
         {"Getting Chart Data...", "Getting POV Data...", "Getting Education Data...",
          "Getting BH Data..."},
         {"education", "bh"},
         0},
        {"no keys", {}, false, {"Getting Chart Data..."}, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        captions.clear();
        ran.clear();
        // Requests are counted as a difference because the list keeps growing across cases.
        const size_t before = Requests().size();
        env->SetUserKeys(c.keys, c.programmer);
        // Both flags are set first, so seeing `kFalse` afterwards shows that the load cleared
        // them.
        gbRXArraysLoaded = kTrue;
        gbRXAllergyLoaded = kTrue;
        InChart([&](frmChart &) {});
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(Requests().size() - before, size_t(c.requests));
        EXPECT_EQ(gbRXArraysLoaded, kFalse);
        EXPECT_EQ(gbRXAllergyLoaded, kFalse);
    }

    // Unset steps still show their captions.
    ChartLoaders() = {};
    captions.clear();
    env->SetUserKeys({"ZORTAP", "ZORTXR"});
    InChart([&](frmChart &) {});
    EXPECT_EQ(captions,
              (std::vector<std::string>{"Getting Chart Data...", "Getting Appointment Data...",
                                        "Getting Radiology Data..."}));

    // No patient: nothing runs and the flags stay.
    gsPatientIEN.clear();
    captions.clear();
    env->SetUserKeys({}, true);
    gbRXArraysLoaded = kTrue;
    gbRXAllergyLoaded = kTrue;
    const size_t before = Requests().size();
    InChart([&](frmChart &) {});
    EXPECT_EQ(captions, std::vector<std::string>{"Getting Chart Data..."});
    EXPECT_EQ(Requests().size(), before);
    EXPECT_EQ(gbRXArraysLoaded, kTrue);
    EXPECT_EQ(gbRXAllergyLoaded, kTrue);
}

// Ctrl+T steps the active tab control forward through its visible tabs, and Ctrl+Shift+T steps it
// back, wrapping at both ends.
TEST_F(ChartFrame, CtrlTStepsTheActiveTabControlRound) {
    env->SetUserKeys({"ZORTCV", "ZORTLR", "ZORTPV", "ZORBHT", "ZORSUI"});
    InChart([&](frmChart &c) {
        auto &r = Robot::Get();
        const int ctrl = zor::vbCtrlMask, shift = zor::vbShiftMask;
        EXPECT_EQ(c.tabChart.Tab(), 0);
        r.PressKey(c, zor::vbKeyT, ctrl);
        // Forward from tab 0 skips the hidden tabs and lands on 4.
        EXPECT_EQ(c.tabChart.Tab(), 4);
        r.PressKey(c, zor::vbKeyT, ctrl);
        r.PressKey(c, zor::vbKeyT, ctrl);
        // Two more presses reach 14, the last visible tab.
        EXPECT_EQ(c.tabChart.Tab(), 14);
        // Past the last visible tab to the first, and back.
        r.PressKey(c, zor::vbKeyT, ctrl);
        EXPECT_EQ(c.tabChart.Tab(), 0);
        r.PressKey(c, zor::vbKeyT, ctrl | shift);
        EXPECT_EQ(c.tabChart.Tab(), 14);

        // Once tabBHV has the focus, Ctrl+T steps its pages.
        r.Focus(c.tabBHV);
        // The focus plus a click on a page makes `tabBHV` the active tab control, so Ctrl+T goes
        // to it instead.
        r.ClickTab(c.tabBHV, 2);
        EXPECT_EQ(c.oActiveTabControl, &c.tabBHV);
        r.PressKey(c, zor::vbKeyT, ctrl);
        EXPECT_EQ(c.tabBHV.Tab(), 3);
        r.PressKey(c, zor::vbKeyT, ctrl);
        r.PressKey(c, zor::vbKeyT, ctrl);
        // 3 goes to 4 and then wraps to 0, while `tabChart` stays on 14.
        EXPECT_EQ(c.tabBHV.Tab(), 0);
        EXPECT_EQ(c.tabChart.Tab(), 14);
        r.PressKey(c, zor::vbKeyT, ctrl | shift);
        EXPECT_EQ(c.tabBHV.Tab(), 4);
    });
}

// The three visits arrive out of order. The third visit record ends in "BL" rather than "L".
TEST_F(ChartFrame, HeaderClicksSortAndReverseKeepingTags) {
    SetReply(Counted({"3260105.1^VISIT^1^CLINIC B^^L", "3260103.1^VISIT^2^CLINIC A^^L",
                      "3260107.1^VISIT^3^CLINIC C^^BL"}));
    env->SetUserKeys({"ZORTLR"});
    InChart([&](frmChart &c) {
        auto &rows = c.lvLabVisit.ListItems();
        ASSERT_EQ(rows.Count(), 3);
        auto order = [&] {
            std::vector<std::pair<std::string, std::string>> out;
            for (int i = 1; i <= rows.Count(); ++i)
                out.push_back({rows(i).SubItem(1), rows(i).Tag()});
            return out;
        };
        // Clicking column 2 (Location) sorts by location ascending, and a second click reverses
        // the order.
        Robot::Get().ClickColumn(c.lvLabVisit, 2);
        EXPECT_EQ(order(), (std::vector<std::pair<std::string, std::string>>{
                               {"CLINIC A", "2"}, {"CLINIC B", "1"}, {"CLINIC C", "3"}}));
        Robot::Get().ClickColumn(c.lvLabVisit, 2);
        EXPECT_EQ(order(), (std::vector<std::pair<std::string, std::string>>{
                               {"CLINIC C", "3"}, {"CLINIC B", "1"}, {"CLINIC A", "2"}}));
        for (int i = 1; i <= 3; ++i) {
            // Each row's `Tag` is an index into `gaChartRecords`. The record it points to must
            // hold the row's location, which shows that tags moved with their rows.
            const std::string &record = gaChartRecords[std::stoul(rows(i).Tag())];
            EXPECT_NE(record.find(rows(i).SubItem(1)), std::string::npos);
        }
    });
}

// When the chart is activated again after a modal window closes, it redisplays the tests once,
// checks every lab-spec box again, hides the `tabPolvan` pages and turns off the lab buttons.
TEST_F(ChartFrame, ActivationAfterADialogRestoresTheLabView) {
    env->SetUserKeys({"ZORTLR", "ZORTPC"});
    int redisplayed = 0;
    InChart([&](frmChart &c) {
        c.cmdRedispTests.Click = [&] { ++redisplayed; };
        // Unchecked first, so that a checked state afterwards comes from the activation.
        for (int i = 0; i <= 3; ++i)
            c.ckbLabSpec[i].SetValue(zor::vbUnchecked);
        c.tabPolvan.SetTabVisible(0, true);
        c.tabPolvan.SetTabVisible(2, true);
        c.cmdLabs.SetEnabled(true);
        // A window opened from the chart closes.
        Robot::Get().OnModal("frmEmpty", [](zor::Form &f) { f.Unload(); });
        {
            // The dialog is unloaded by the `OnModal` handler, and leaving the scope returns
            // activation to the chart.
            zor::Form dialog("frmEmpty");
            dialog.Show(zor::vbModal);
        }
        EXPECT_EQ(redisplayed, 1);
        for (int i = 0; i <= 3; ++i)
            EXPECT_EQ(c.ckbLabSpec[i].Value(), zor::vbChecked);
        EXPECT_EQ(VisibleTabs(c.tabPolvan), std::vector<int>{});
        EXPECT_FALSE(c.cmdLabs.Enabled());
        EXPECT_FALSE(c.cmdMicro.Enabled());
    });
}

// `cmdExit` unloads the chart and empties the shared arrays, while `cmdMain` asks for a return to
// the main menu. Closing the window does neither.
TEST_F(ChartFrame, TheWaysOutAndWhatUnloadEmpties) {
    env->SetUserKeys({"ZORTLR"});
    SetReply(Counted({"3260101.1^VISIT^1^CLINIC^^L", "3260101.1^LAB^HGB^^13^^g/dL^12^16^BLOOD"}));
    InChart([&](frmChart &c) {
        // One visit and one lab give two entries, with slot 0 empty.
        EXPECT_EQ(gaLabResults.size(), 2u);
        // Filled by hand, to show that unload empties problem records too.
        gaProblemRecords = {"", "PROB^1"};
        Robot::Get().Click(c, "cmdExit");
        EXPECT_FALSE(c.IsLoaded());
    });
    EXPECT_EQ(gbReturnToMain, kFalse);
    // Each array keeps only its empty slot 0 once the chart is gone.
    EXPECT_EQ(gaChartRecords, std::vector<std::string>{""});
    EXPECT_EQ(gaLabResults, std::vector<std::string>{""});
    EXPECT_EQ(gaProblemRecords, std::vector<std::string>{""});
    EXPECT_EQ(frmChart::Current(), nullptr);

    InChart([&](frmChart &c) { Robot::Get().Click(c, "cmdMain"); });
    EXPECT_EQ(gbReturnToMain, kTrue);

    gbReturnToMain = kFalse;
    // `gbReturnToMain` is reset first, so a `kTrue` here could come only from closing the window.
    InChart([&](frmChart &c) { Robot::Get().CloseWindow(c); });
    EXPECT_EQ(gbReturnToMain, kFalse);
}

// A second patient whose reply fails leaves no rows or records of the first patient on screen.
TEST_F(ChartFrame, ASecondPatientWhoseDataFailShowsNothingOfTheFirst) {
    env->SetUserKeys({"ZORTLR", "ZORTPV"});
    SetReply(Counted({"3260101.1^VISIT^1^CLINIC^^L", "3260101.1^LAB^HGB^^13^^g/dL^12^16^BLOOD",
                      "3260101.1^MEAS^WT^180^5", "3260101.1^POV^250.00^DIABETES"}));
    InChart([&](frmChart &c) {
        EXPECT_EQ(c.lvLabVisit.ListItems().Count(), 1);
        EXPECT_EQ(c.lvMeasurements.ListItems().Count(), 1);
        EXPECT_EQ(c.lvPOVs.ListItems().Count(), 1);
    });
    gsPatientIEN = "8";
    // The -1 reply shows the server's text first, then the lab failure message, in that order.
    SetReply("-1" + RS + "Unknown patient" + RS);
    Robot::Get().ExpectMsgBox("Unknown patient");
    Robot::Get().ExpectMsgBox("Unable To Collect Lab Data!");
    InChart([&](frmChart &c) {
        EXPECT_EQ(c.lvLabVisit.ListItems().Count(), 0);
        EXPECT_EQ(c.lvMeasurements.ListItems().Count(), 0);
        EXPECT_EQ(c.lvPOVs.ListItems().Count(), 0);
        EXPECT_EQ(gaChartRecords, std::vector<std::string>{""});
        EXPECT_EQ(gaLabResults, std::vector<std::string>{""});
    });
}

// Change View reloads only when the dialog sets `gbDialogOK`.
TEST_F(ChartFrame, ChangeViewLoadsAgainWhenTheDialogSaysSo) {
    env->SetUserKeys({"ZORTLR"});
    SetReply(Counted({"3260101.1^VISIT^1^CLINIC^^L", "3260101.1^LAB^HGB^^13^^g/dL^12^16^BLOOD"}));
    bool accept = false;
    // The opener does nothing except set `gbDialogOK` from `accept`.
    Openers().ChangeView = [&] { gbDialogOK = accept ? kTrue : kFalse; };
    InChart([&](frmChart &c) {
        const size_t before = Requests().size();
        Robot::Get().Click(c, "cmdChangeVView");
        // When the dialog is refused, no request is sent.
        EXPECT_EQ(Requests().size(), before);
        accept = true;
        // Two visits and two labs, so the reload gives two visit rows.
        SetReply(Counted({"3260101.1^VISIT^1^CLINIC^^L", "3260102.1^VISIT^1^CLINIC^^L",
                          "3260102.1^LAB^WBC^^7^^K/uL^4^11^BLOOD", "3260102.1^LAB^HGB^^13^^g/dL"}));
        Robot::Get().Click(c, "cmdChangeVView");
        EXPECT_EQ(Requests().size(), before + 1);
        EXPECT_EQ(c.lvLabVisit.ListItems().Count(), 2);
        // A failed reload keeps the results the chart had.
        SetReply("");
        Robot::Get().ExpectMsgBox("Unable To Collect Lab Data!");
        Robot::Get().Click(c, "cmdChangeVView");
        EXPECT_EQ(c.lvLabVisit.ListItems().Count(), 0);
        // The failed reload empties the visit list, yet the lab results keep 3 entries: slot 0
        // plus the two LAB records of the accepted reload.
        EXPECT_EQ(gaLabResults.size(), 3u);
    });
}

} // namespace chart_frame_test_cases
