// Every window of the program, opened headless against the demo clinic:
// each visible control lies whole inside its window's inside (and inside the
// frame or page that holds it), at the designed size, maximised and enlarged.
//
// A new window joins by adding one entry to Windows() below: its name, how
// to make it, and what it needs before and after it shows (shared variables
// set, a search typed). Nothing else is needed.
//
// To look at a window on a desktop, run this program under a display with
// ZOR_SHOW_WINDOW naming it (and ZOR_SHOW_SECONDS, 5 by default): the window
// stays up, filled, that long before the checks, e.g.
//     screenshot out.png --wait 8 -- env ZOR_SHOW_WINDOW=frmChoosePat
//         build/bin/zorvane_tests --gtest_filter="*EveryWindow*/frmChoosePat"
#include "testenv.h"

#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"
#include "zorvane/behavioral/frmBHPatInfo.h"
#include "zorvane/behavioral/frmAdm.h"
#include "zorvane/behavioral/frmDrugText.h"
#include "zorvane/behavioral/frmGroup.h"
#include "zorvane/behavioral/frmGroupEncounter.h"
#include "zorvane/behavioral/frmCase.h"
#include "zorvane/behavioral/frmSuicide.h"
#include "zorvane/behavioral/frmSui.h"
#include "zorvane/behavioral/frmTreatmentPlan.h"
#include "zorvane/chart/frmChart_bh.h"
#include "zorvane/behavioral/frmBHOptions.h"
#include "zorvane/behavioral/frmVisit.h"
#include "zorvane/behavioral/frmVisitReg.h"
#include "zorvane/behavioral/frmVisitType.h"
#include "zorvane/behavioral/frmVisitBrowse.h"
#include "zorvane/clinical/frmAddMeas.h"
#include "zorvane/clinical/frmAddNote.h"
#include "zorvane/clinical/frmChangeVView.h"
#include "zorvane/lab/frmIntLabs.h"
#include "zorvane/lab/frmMyLabs.h"
#include "zorvane/clinical/frmAddProb.h"
#include "zorvane/clinical/frmAddProb1.h"
#include "zorvane/clinical/frmImmAdd.h"
#include "zorvane/clinical/frmEdu.h"
#include "zorvane/clinical/frmSkinAdd.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/frmEmpty.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/programkeys.h"
#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/lab/frmMeasTrends.h"
#include "zorvane/lab/frmOrderTests.h"
#include "zorvane/lab/frmTrend.h"
#include "zorvane/pharmacy/frmAdvReact.h"
#include "zorvane/pharmacy/frmAgent.h"
#include "zorvane/pharmacy/frmAllergyTrack.h"
#include "zorvane/pharmacy/frmSuspectDrug.h"
#include "zorvane/pharmacy/frmAddRx.h"
#include "zorvane/pharmacy/frmIntervene.h"
#include "zorvane/pharmacy/interactions.h"
#include "zorvane/pharmacy/frmMedProf.h"
#include "zorvane/pharmacy/frmNewRXPat.h"
#include "zorvane/pharmacy/frmRefillRX.h"
#include "zorvane/pharmacy/frmOrdSIG.h"
#include "zorvane/pharmacy/frmPolvanMeds.h"
#include "zorvane/pharmacy/frmRXAllergy.h"
#include "zorvane/referral/currentreferral.h"
#include "zorvane/referral/frmDate.h"
#include "zorvane/referral/frmListDX.h"
#include "zorvane/referral/frmLocations.h"
#include "zorvane/referral/frmVendors.h"
#include "zorvane/referral/frmSCat.h"
#include "zorvane/referral/frmSivraDocuments.h"
#include "zorvane/referral/frmPatType.h"
#include "zorvane/referral/frmDispRef.h"
#include "zorvane/referral/frmSivra.h"
#include "zorvane/referral/frmSivraLetter.h"
#include "zorvane/referral/referralform.h"
#include "zorvane/startup/frmAboutLab.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/frmMessage.h"
#include "zorvane/startup/frmOpt.h"
#include "zorvane/startup/frmOptions.h"
#include "zorvane/startup/frmQuestion.h"
#include "zorvane/startup/frmSensitivePatient.h"
#include "zorvane/startup/frmTelnet.h"
#include "zorvane/startup/frmTroubleShoot.h"
#include "zorvane/startup/startup.h"
#include "zorvane/startup/startup_globals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace every_window_test_cases {

using namespace zorvane;
using zor::robot::Robot;

struct WindowCase {
    std::string name;
    std::function<std::unique_ptr<zor::Form>()> make;
    // Opens the window as its opener does, without waiting on it (default:
    // shown modeless).
    std::function<void(zor::Form &)> open;
    // Fills it as a user would (a search typed, a page listed).
    std::function<void(zor::Form &)> fill;
    // Controls the design itself runs past the window's edge.
    std::vector<std::string> pastTheEdge;
};

WindowCase Case(std::string name, std::function<std::unique_ptr<zor::Form>()> make,
                std::function<void(zor::Form &)> open = {},
                std::function<void(zor::Form &)> fill = {},
                std::vector<std::string> pastTheEdge = {}) {
    return {std::move(name), std::move(make), std::move(open), std::move(fill),
            std::move(pastTheEdge)};
}

void PrintTo(const WindowCase &w, std::ostream *os) {
    *os << w.name;
}

template <class W> std::function<std::unique_ptr<zor::Form>()> Make() {
    return [] { return std::make_unique<W>(); };
}

// The problem and note windows as "Add Problem" and "Add Note" open them.
void AddMode(zor::Form &f) {
    gnOptionMode = 0;
    f.Show();
}

// The pharmacy windows for a patient with a long history, over two years.
void PharmacyPatient(zor::Form &f) {
    gsPatientIEN = "4";
    gsPatientName = "DUNMORROW,BRUNO D";
    gsDataViewStart = rt::Format(*rt::DateAdd("yyyy", -2, rt::Date()), "mm/dd/yy");
    gsDataViewEnd = rt::Format(rt::Date(), "mm/dd/yy");
    gnViewNumber = 10;
    gbRXAllergyLoaded = kFalse;
    f.Show();
}

std::vector<WindowCase> Windows() {
    return {
        Case("frmOptions", Make<frmOptions>(), {},
             [](zor::Form &f) {
                 // The option buttons show once the user is signed on.
                 auto &w = static_cast<frmOptions &>(f);
                 w.ssPanel1.SetVisible(true);
                 w.panStatus.SetCaption(ServerUserName() + " in " + ServerFacility());
             }),
        Case(
            "frmChoosePat", Make<frmChoosePat>(),
            [](zor::Form &f) {
                gbChartMode = kTrue;
                f.Show();
            },
            [](zor::Form &f) {
                Robot::Get().Retype(f, "txtEntry", "M");
                Robot::Get().Click(f, "cmdDisplay");
            }),
        Case("frmChoose", Make<frmChoose>(),
             [](zor::Form &f) {
                 // A look-up of laboratory tests listing its first page at once,
                 // with more to come.
                 auto &d = static_cast<frmChoose &>(f);
                 gnChooserKind = 0;
                 d.sFile = "LABORATORY TEST";
                 d.sXref = "B";
                 d.sItem = "Lab Test";
                 d.sColumns = "TEST NAME,.01,30|TYPE,3,8|IEN,IEN,6";
                 d.sValue = "?";
                 f.Show();
             }),
        // The banner is designed 9615 wide from 15 in a window 9510 wide;
        // its centred caption shows whole.
        Case("frmOpt", Make<frmOpt>(),
             [](zor::Form &f) {
                 // As the start-up window's "Patient Options" opens it.
                 gnOptionMode = 4;
                 gaOptionCaptions = {"", "&Add New Patient...", "&Edit Patient Data...", "E&xit"};
                 f.Show();
             },
             {}, {"lblPatOpt"}),
        Case("frmAboutLab", Make<frmAboutLab>()),
        // The loading window unloads itself once shown; it is checked loaded.
        Case("frmMessage", Make<frmMessage>(), [](zor::Form &f) { f.Load(); }),
        Case("frmSensitivePatient", Make<frmSensitivePatient>()),
        Case("frmTroubleShoot", Make<frmTroubleShoot>()),
        Case("frmTelnet", Make<frmTelnet>()),
        Case("frmQuestion", Make<frmQuestion>()),
        Case("frmEmpty", Make<frmEmpty>()),
        Case("frmAddProb", Make<frmAddProb>(), AddMode),
        Case("frmAddProb1", Make<frmAddProb1>(), AddMode,
             [](zor::Form &f) {
                 // A word of many diagnoses: a full batch and "..MORE".
                 Robot::Get().Retype(f, "txtDiagnosis", "RIGHT");
                 Robot::Get().Click(f, "cmdDisplay");
                 EXPECT_EQ(static_cast<frmAddProb1 &>(f).lvDiagnosis->ListItems().Count(), 31);
             }),
        Case("frmAddNote", Make<frmAddNote>(), AddMode),
        Case("frmAddMeas", Make<frmAddMeas>()),
        Case("frmOrderTests", Make<frmOrderTests>()),
        Case("frmChangeVView", Make<frmChangeVView>()),
        Case("frmIntLabs", Make<frmIntLabs>(),
             [](zor::Form &f) {
                 gsPatientIEN = "23";
                 gsPatientName = "WINTERBOURNE,LAVINIA";
                 f.Show();
             }),
        Case("frmMyLabs", Make<frmMyLabs>()),
        Case("frmTrend", Make<frmTrend>(),
             [](zor::Form &f) {
                 gaChartRecords = {"", "TREND^GLUCOSE^3"};
                 gaLabResults = {"", "1^GLUCOSE^1^98^^^70^110^^3260101.08",
                                 "1^GLUCOSE^2^180^H^^70^110^^3260201.08",
                                 "1^GLUCOSE^3^120^H^^70^110^^3260301.08"};
                 f.Show();
             },
             [](zor::Form &f) { Robot::Get().ChooseRow(f, "lvLabTestTrend", 1); }),
        Case("frmMeasTrends", Make<frmMeasTrends>(),
             [](zor::Form &f) {
                 gaMeasurements = {"", "01/02/26@10:00^WEIGHT^180^1", "02/02/26@10:00^BLOOD PRESSURE^130/80^2",
                                   "03/02/26@10:00^WEIGHT^178^3"};
                 f.Show();
             },
             [](zor::Form &f) { Robot::Get().ChooseRow(f, "lvMeasTrend", 1); }),
        Case("frmSivra", Make<frmSivra>(),
             [](zor::Form &f) {
                 gnReferralMode = 2;
                 gsPatientIEN = "1";
                 f.Show();
             }),
        Case("frmDispRef", Make<frmDispRef>(),
             [](zor::Form &f) {
                 gnRefDisplayMode = 11;
                 f.Show();
             }),
        Case("frmSivraLetter", Make<frmSivraLetter>()),
        Case("frmDate", Make<frmDate>()),
        // A demo plan with its reviews, on its review page.
        Case(
            "frmTreatmentPlan", Make<frmTreatmentPlan>(),
            [](zor::Form &f) {
                gsPatientIEN = "1";
                gsPatientName = "ALDERWOOD,ADA";
                gbEditMode = kTrue;
                TreatmentPlanRequest().sTreatmentPlanIEN = "3";
                f.Show();
            },
            [](zor::Form &f) { Robot::Get().ClickTab(static_cast<frmTreatmentPlan &>(f).SSTab1, 2); }),
        // A demo case, closed with a disposition, and a patient's information.
        Case("frmCase", Make<frmCase>(),
             [](zor::Form &f) {
                 gsPatientIEN = "1";
                 gbEditMode = kTrue;
                 gsBHRecordIEN = "1";
                 f.Show();
             }),
        Case("frmBHPatInfo", Make<frmBHPatInfo>(),
             [](zor::Form &f) {
                 gsPatientIEN = "1";
                 f.Show();
             }),
        // A demo suicide form with an overdose, substances and OTHER texts.
        Case("frmSuicide", Make<frmSuicide>(),
             [](zor::Form &f) {
                 gsPatientIEN = "2";
                 gbEditMode = kTrue;
                 gsBHRecordIEN = "9";
                 f.Show();
             }),
        // The text of an OTHER method, as the suicide form asks for it.
        Case("frmDrugText", Make<frmDrugText>(),
             [](zor::Form &f) {
                 auto &d = static_cast<frmDrugText &>(f);
                 d.SetCaption("Other Method");
                 d.frSubstance.SetCaption("Method Involved");
                 d.lblSubstnce.SetCaption("Method");
                 d.sCode = "OTHER";
                 d.sText = "JUMPED FROM A BRIDGE";
                 f.Show();
             }),
        Case("frmListDX", Make<frmListDX>(),
             [](zor::Form &f) {
                 gnDxListMode = 7;
                 f.Show();
             },
             [](zor::Form &f) {
                 Robot::Get().Retype(f, "txtDx", "?");
                 Robot::Get().Click(f, "cmdDisplay");
             }),
        Case("frmSCat", Make<frmSCat>(),
             [](zor::Form &f) {
                 gaRefServiceCategoryIENs = {"", "1"};
                 f.Show();
             }),
        Case("frmSivraDocuments",
             [] {
                 // The dialog of a referral form, which it reads and writes.
                 struct Documents : frmSivraDocuments {
                     Documents() : frmSivraDocuments(referral) {}
                     frmSivra referral;
                 };
                 return std::unique_ptr<zor::Form>(new Documents);
             }),
        // The chooser's widest kind, the communities, listed.
        Case("frmLocations", Make<frmLocations>(),
             [](zor::Form &f) {
                 gnChooserKind = 16;
                 gsChosenCommunity = "?";
                 f.Show();
             },
             [](zor::Form &f) { Robot::Get().Click(f, "cmdDisplay"); }),
        Case("frmVendors", Make<frmVendors>(), {},
             [](zor::Form &f) {
                 Robot::Get().Retype(f, "txtVendor", "?");
                 Robot::Get().Click(f, "cmdDisplay1");
                 Robot::Get().Retype(f, "txtProvider", "?");
                 Robot::Get().Click(f, "cmdDisplay2");
             }),
        Case("frmPatType", Make<frmPatType>(),
             [](zor::Form &f) {
                 gnRefPatTypeIndex = 1;
                 f.Show();
             }),
        Case("frmEdu", Make<frmEdu>(), [](zor::Form &f) {
            gbEditMode = kFalse;
            f.Show();
        }),
        Case("frmMedProf", Make<frmMedProf>(), PharmacyPatient),
        Case("frmRXAllergy", Make<frmRXAllergy>(), PharmacyPatient),
        Case("frmPolvanMeds", Make<frmPolvanMeds>(), PharmacyPatient),
        Case("frmAllergyTrack", Make<frmAllergyTrack>(), PharmacyPatient,
             [](zor::Form &f) {
                 // Observed, and an other sign/symptom being picked.
                 auto &w = static_cast<frmAllergyTrack &>(f);
                 Robot::Get().Click(w.rbObsHist[1]);
                 Robot::Get().Click(w.cmdOther);
                 Robot::Get().Type(w.txtOther, "?SW\r");
             }),
        Case("frmAgent", Make<frmAgent>(), {},
             [](zor::Form &f) {
                 // Agents of one beginning across the agent, drug and food files.
                 Robot::Get().Type(f, "txtEntry", "?PE\r");
             }),
        Case("frmAdvReact", Make<frmAdvReact>(),
             [](zor::Form &f) {
                 // A drug agent: every control open.
                 if (auto map = goPatientAllergies.Get())
                     map->put_Value("New", "PENICILLINS^28^GMRD(120.82,^GMR ALLERGIES^B^D");
                 f.Show();
             }),
        Case("frmSuspectDrug", Make<frmSuspectDrug>(), PharmacyPatient),
        Case("frmAddRx", Make<frmAddRx>(),
             [](zor::Form &f) {
                 gnRXAction = 4;
                 PharmacyPatient(f);
             }),
        Case("frmNewRXPat", Make<frmNewRXPat>(), PharmacyPatient),
        Case("frmRefillRX", Make<frmRefillRX>(),
             [](zor::Form &f) {
                 gnRXAction = 7;
                 PharmacyPatient(f);
             }),
        Case("frmIntervene", Make<frmIntervene>(),
             [](zor::Form &f) {
                 // A significant interaction: the intervention data at once.
                 gnInteractionSeverity = 2;
                 f.Show();
             }),
        Case("frmOrdSIG", Make<frmOrdSIG>()),
        Case(
            "frmImmAdd", Make<frmImmAdd>(),
            [](zor::Form &f) {
                gbImmEditMode = kFalse;
                gbEditMode = kFalse;
                f.Show();
            },
            [](zor::Form &f) {
                // A vaccine chosen: every entry frame shows.
                static_cast<frmImmAdd &>(f).VaccineChosen(
                    "HEPATITIS B PEDIATRIC", "2", "HEPB-PED\x1e" "HB1107\x1e" "3\x1e" "6");
            }),
        Case(
            "frmSkinAdd", Make<frmSkinAdd>(),
            [](zor::Form &f) {
                gbImmEditMode = kFalse;
                gbEditMode = kFalse;
                f.Show();
            },
            [](zor::Form &f) { static_cast<frmSkinAdd &>(f).SkinTestChosen("PPD", "1"); }),
        Case("frmBHOptions", Make<frmBHOptions>()),
        Case("frmVisitType", Make<frmVisitType>()),
        // A new alcohol/substance-abuse visit, on its staging page.
        Case(
            "frmVisitReg", Make<frmVisitReg>(),
            [](zor::Form &f) {
                gsPatientIEN = "1";
                gsPatientName = "ALDERWOOD,ADA";
                gbEditMode = kFalse;
                gbChartMode = kTrue;
                gsVisitTypeCode = "A";
                f.Show();
            },
            [](zor::Form &f) { Robot::Get().ClickTab(static_cast<frmVisitReg &>(f).SSTab1, 4); }),
        // Every patient's visits of the default data view, the first page.
        Case("frmVisit", Make<frmVisit>(), {},
             [](zor::Form &f) { Robot::Get().Click(f, "cmdDisplay"); }),
        // The administrative entries of the default data view, the first page.
        Case("frmAdm", Make<frmAdm>(), {}, [](zor::Form &f) { Robot::Get().Click(f, "cmdDisplay"); }),
        // The groups of the default data view, the first page.
        Case("frmGroup", Make<frmGroup>(), {}, [](zor::Form &f) { Robot::Get().Click(f, "cmdDisplay"); }),
        // Every patient's suicide forms of the default data view, the first page.
        Case("frmSui", Make<frmSui>(), {}, [](zor::Form &f) { Robot::Get().Click(f, "cmdDisplay"); }),
        // A demo group shown read-only, with its patients and their visits.
        Case("frmGroupEncounter", Make<frmGroupEncounter>(),
             [](zor::Form &f) {
                 gsGroupEntryMode = "R";
                 static_cast<frmGroupEncounter &>(f).sGroupIEN = "1";
                 f.Show();
             }),
        // The report window with a demo visit's encounter form of several pages.
        Case(
            "frmVisitBrowse", Make<frmVisitBrowse>(),
            [](zor::Form &f) {
                auto &w = static_cast<frmVisitBrowse &>(f);
                w.gsReportRequested = "ENCOUNTER";
                w.gsKey = "1";
                f.Show();
            },
            [](zor::Form &f) { Robot::Get().Click(static_cast<frmVisitBrowse &>(f).cmdGenerateReport); }),
    };
}

// Every visible control of the window lies whole inside the window's inside
// and inside the widget that holds it.
void ExpectWhole(zor::Form &f, const std::string &when, const std::vector<std::string> &pastTheEdge = {}) {
    std::vector<std::string> notWhole = zor::robot::ControlsNotWhole(f, pastTheEdge);
    EXPECT_TRUE(notWhole.empty()) << f.Name() << " " << when << ":\n  " << [&] {
        std::string all;
        for (const std::string &n : notWhole) all += n + "\n  ";
        return all;
    }();
}

// On a desktop, keeps the window up for a look (see the top of this file).
void ShowForALook(const std::string &name) {
    const char *wanted = std::getenv("ZOR_SHOW_WINDOW");
    if (!wanted || name != wanted || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    const char *seconds = std::getenv("ZOR_SHOW_SECONDS");
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1000 * (seconds ? std::atoi(seconds) : 5))
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

class EveryWindow : public ::testing::TestWithParam<WindowCase> {
protected:
    void TearDown() override {
        for (zor::Form *f : zor::Forms())
            f->Discard();
        Robot::Get().CheckAllUsed();
    }
    static testenv::Options Demo() {
        testenv::Options o;
        o.fixture = "demo";
        o.siteText = "# the demo clinic's own users"; // demo.site
        return o;
    }
    testenv::TestEnv env{Demo()};
};

TEST_P(EveryWindow, ShowsEveryControlWholeAtItsDesignedSizeAndResized) {
    ASSERT_TRUE(env.Ok()) << env.Error();
    // Keys as start-up loads them, for a user who passes every key check,
    // so every control a key can show is there.
    env.SetUserKeys({"ZORVANE", "ZORDIVALL"}, true);
    const WindowCase &wc = GetParam();
    std::unique_ptr<zor::Form> f = wc.make();
    ASSERT_EQ(f->Name(), wc.name);
    if (wc.open)
        wc.open(*f);
    else
        f->Show();
    if (wc.fill) wc.fill(*f);
    ShowForALook(wc.name);
    ExpectWhole(*f, "as designed", wc.pastTheEdge);
    // Every key the window's controls are bound to, and every key its code
    // asked the gate about, is one that start-up loads.
    for (zor::Control *c : f->Controls())
        if (c && !c->KeyTag().empty()) EXPECT_TRUE(IsProgramKey(c->KeyTag())) << c->Name() << ": " << c->KeyTag();
    EXPECT_EQ(UnlistedKeysAsked(), std::vector<std::string>());

    if (f->IsShown()) {
        f->SetWindowState(zor::vbMaximized);
        ExpectWhole(*f, "maximised", wc.pastTheEdge);
        f->SetWindowState(zor::vbNormal);
        ExpectWhole(*f, "restored", wc.pastTheEdge);
    }
    f->Move(f->Left(), f->Top(), f->Width() * 5 / 4, f->Height() * 5 / 4);
    ExpectWhole(*f, "enlarged", wc.pastTheEdge);
    f->Discard();
}

INSTANTIATE_TEST_SUITE_P(Program, EveryWindow, ::testing::ValuesIn(Windows()),
                         [](const ::testing::TestParamInfo<WindowCase> &i) {
                             return i.param.name;
                         });

} // namespace every_window_test_cases
