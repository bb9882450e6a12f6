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
// ("frmChoosePat/maximised" keeps it up maximised instead).
#include "testenv.h"
#include "window_env.h"

#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/layoutcheck.h"
#include "platform/testing/pace.h"
#include "platform/testing/robot.h"
#include "vantor/imfile.h"
#include "zorvane/behavioral/frmAdm.h"
#include "zorvane/behavioral/frmAdmin.h"
#include "zorvane/behavioral/frmAlterPOV.h"
#include "zorvane/behavioral/frmAssignPolvan.h"
#include "zorvane/behavioral/frmBHOptions.h"
#include "zorvane/behavioral/frmBHPatInfo.h"
#include "zorvane/behavioral/frmCase.h"
#include "zorvane/behavioral/frmDrugText.h"
#include "zorvane/behavioral/frmGroup.h"
#include "zorvane/behavioral/frmGroupEncounter.h"
#include "zorvane/behavioral/frmPTPReviews.h"
#include "zorvane/behavioral/frmSui.h"
#include "zorvane/behavioral/frmSuicide.h"
#include "zorvane/behavioral/frmTreatmentPlan.h"
#include "zorvane/behavioral/frmVisit.h"
#include "zorvane/behavioral/frmVisitBrowse.h"
#include "zorvane/behavioral/frmVisitReg.h"
#include "zorvane/behavioral/frmVisitType.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/chart/frmChart_bh.h"
#include "zorvane/chart/frmChart_labs.h"
#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/clinical/frmAddMeas.h"
#include "zorvane/clinical/frmAddNote.h"
#include "zorvane/clinical/frmAddProb.h"
#include "zorvane/clinical/frmAddProb1.h"
#include "zorvane/clinical/frmChangeVView.h"
#include "zorvane/clinical/frmEdu.h"
#include "zorvane/clinical/frmImmAdd.h"
#include "zorvane/clinical/frmSkinAdd.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/frmEmpty.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/programkeys.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/validation.h"
#include "zorvane/lab/frmIntLabs.h"
#include "zorvane/lab/frmMeasTrends.h"
#include "zorvane/lab/frmMyLabs.h"
#include "zorvane/lab/frmOrderTests.h"
#include "zorvane/lab/frmTodays.h"
#include "zorvane/lab/frmTrend.h"
#include "zorvane/pharmacy/frmAddRx.h"
#include "zorvane/pharmacy/frmAdvReact.h"
#include "zorvane/pharmacy/frmAgent.h"
#include "zorvane/pharmacy/frmAllergyTrack.h"
#include "zorvane/pharmacy/frmIntervene.h"
#include "zorvane/pharmacy/frmMedProf.h"
#include "zorvane/pharmacy/frmNewRXPat.h"
#include "zorvane/pharmacy/frmOrdSIG.h"
#include "zorvane/pharmacy/frmPolvanMeds.h"
#include "zorvane/pharmacy/frmRXAllergy.h"
#include "zorvane/pharmacy/frmRefillRX.h"
#include "zorvane/pharmacy/frmSuspectDrug.h"
#include "zorvane/pharmacy/interactions.h"
#include "zorvane/referral/currentreferral.h"
#include "zorvane/referral/frmDate.h"
#include "zorvane/referral/frmDispRef.h"
#include "zorvane/referral/frmListDX.h"
#include "zorvane/referral/frmLocations.h"
#include "zorvane/referral/frmPatType.h"
#include "zorvane/referral/frmSCat.h"
#include "zorvane/referral/frmSivra.h"
#include "zorvane/referral/frmSivraDocuments.h"
#include "zorvane/referral/frmSivraLetter.h"
#include "zorvane/referral/frmVendors.h"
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
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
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
    // Beginnings of layout faults the design means.
    std::vector<std::string> allowed = {};
    // States of the window a user brings about beside its pages (a view
    // chosen, a list enlarged): how to bring each about and leave it.
    struct View {
        std::string name;
        std::function<void(zor::Form &)> show, leave;
    };
    std::vector<View> views = {};
    // Beside the name, for a window checked in more than one state.
    std::string variant = {};

    WindowCase &&As(std::string v) && {
        variant = std::move(v);
        return std::move(*this);
    }
    WindowCase &&Allow(std::vector<std::string> faults) && {
        allowed = std::move(faults);
        return std::move(*this);
    }
    WindowCase &&WithView(std::string viewName, std::function<void(zor::Form &)> show,
                          std::function<void(zor::Form &)> leave = {}) && {
        views.push_back({std::move(viewName), std::move(show), std::move(leave)});
        return std::move(*this);
    }
};

WindowCase Case(std::string name, std::function<std::unique_ptr<zor::Form>()> make,
                std::function<void(zor::Form &)> open = {},
                std::function<void(zor::Form &)> fill = {},
                std::vector<std::string> pastTheEdge = {}) {
    return {std::move(name), std::move(make), std::move(open), std::move(fill),
            std::move(pastTheEdge)};
}

void PrintTo(const WindowCase &w, std::ostream *os) {
    *os << w.name << (w.variant.empty() ? "" : "_" + w.variant);
}

template <class W> std::function<std::unique_ptr<zor::Form>()> Make() {
    return [] { return std::make_unique<W>(); };
}

// The problem and note windows as "Add Problem" and "Add Note" open them.
void AddMode(zor::Form &f) {
    gnOptionMode = 0;
    f.Show();
}

// The current patient as the patient window makes it, with the demo
// clinic's longest values: the longest name (its date of birth, sex, SSN
// and chart number come with it) and the widest age, a toddler's months.
// A window that reads a patient's records sets the patient it reads after.
void LongestPatient() {
    // The choice leaves the data view as it was.
    const VBool chartMode = gbChartMode;
    const std::vector<std::string> view = {gsDataViewStart, gsDataViewEnd, gsDataViewStartFM,
                                           gsDataViewEndFM};
    gbChartMode = kTrue;
    {
        frmChoosePat chooser;
        chooser.Show();
        // The one patient found is chosen at once.
        Robot::Get().Retype(chooser.txtEntry, "WIDDERSHINS");
        Robot::Get().Click(chooser.cmdDisplay);
        chooser.Discard();
    }
    gbChartMode = chartMode;
    gsDataViewStart = view[0];
    gsDataViewEnd = view[1];
    gsDataViewStartFM = view[2];
    gsDataViewEndFM = view[3];
    EXPECT_EQ(gsPatientName, "WIDDERSHINS-FOTHERGILL,MAXIMI");
    // QUILLWORTH,AUGUSTIN and QUILLWORTH,BABY GIRL: ages in months.
    for (const char *born : {"03/01/2023", "11/20/2026"}) {
        const std::string age = PatientAgeText("", born, rt::Date());
        if (age.size() > gsPatientAge.size()) gsPatientAge = age;
    }
}

// The pharmacy windows for a patient with a long history, over two years.
void PharmacyPatient(zor::Form &f) {
    gsPatientIEN = "4";
    if (std::getenv("ZOR_P1")) gsPatientIEN = "1";
    gsDataViewStart = rt::Format(*rt::DateAdd("yyyy", -2, rt::Date()), "mm/dd/yy");
    gsDataViewEnd = rt::Format(rt::Date(), "mm/dd/yy");
    gnViewNumber = 10;
    gbRXAllergyLoaded = kFalse;
    f.Show();
}

// A demo behavioral-health visit opened for editing (the banner keeps the
// longest patient's values).
std::function<void(zor::Form &)> StoredVisit(const char *patient, const char *visit) {
    return [=](zor::Form &f) {
        gsPatientIEN = patient;
        gbEditMode = kTrue;
        gbChartMode = kTrue;
        gsBHRecordIEN = visit;
        f.Show();
    };
}

// The chart a case opened its window from; it goes with the case.
std::unique_ptr<frmChart> gChartBehind;

// A demo visit opened from its patient's chart, whose BH tab has read the
// patient's visits and the Polvan visits' wellness details beforehand.
std::function<void(zor::Form &)> StoredVisitFromChart(const char *patient, const char *visit) {
    return [=](zor::Form &f) {
        gChartBehind = std::make_unique<frmChart>();
        frmChart *chart = gChartBehind.get();
        ConnectChart();
        gnViewOption = 2;
        gsPatientIEN = patient;
        gbChartMode = kTrue;
        gsDataViewStart = rt::Format(*rt::DateAdd("yyyy", -2, rt::Date()), "mm/dd/yy");
        gsDataViewEnd = rt::Format(rt::Date(), "mm/dd/yy");
        gnViewNumber = 10;
        chart->Show();
        Robot::Get().ClickTab(chart->tabChart, frmChart::TabBH);
        StoredVisit(patient, visit)(f);
    };
}

// The date of a demo visit, as the stand-in shifted it ("VISIT" .01).
std::string VisitDate(const std::string &visit) {
    auto file = NewRecordSet();
    file->put_File("VISIT");
    file->put_Field("D", ".01");
    if (!OpenFileByIEN(file, visit)) return "";
    std::string date = FieldValue(*file, "D");
    int16_t closed = 0;
    file->CloseFile(closed);
    return date;
}

// The chart of the patient with the longest history, on the tab given.
void ChartOf4(zor::Form &f) {
    ConnectChart();
    gbChartMode = kTrue;
    gnViewOption = 2;
    PharmacyPatient(f);
}

// A list window as it opens: its list has neither rows nor columns yet.
void ListedNothing(zor::Form &f) {
    for (zor::Control *c : f.Controls())
        if (auto *list = dynamic_cast<zor::ListView *>(c)) {
            EXPECT_EQ(list->ListItems().Count(), 0) << list->Name();
            EXPECT_EQ(list->ColumnHeaders().Count(), 0) << list->Name();
        }
}

frmChart &Chart(zor::Form &f) {
    return static_cast<frmChart &>(f);
}

// A chart tab chosen, then a button of it clicked.
std::function<void(zor::Form &)> OnTab(int tab, std::function<zor::Control &(frmChart &)> button) {
    return [tab, button](zor::Form &f) {
        Robot::Get().ClickTab(Chart(f).tabChart, tab);
        if (button) Robot::Get().Click(button(Chart(f)));
    };
}

std::vector<WindowCase> Windows() {
    return {
        // Every tab and page of the chart, and the views its buttons choose.
        Case("frmChart", Make<frmChart>(), ChartOf4)
            .WithView("the labs enlarged",
                      OnTab(frmChart::TabLabs,
                            [](frmChart &c) -> zor::Control & { return c.Labs().cmdPlus; }),
                      [](zor::Form &f) { Robot::Get().Click(Chart(f).Labs().cmdPlus); })
            .WithView(
                "microbiology",
                OnTab(frmChart::TabLabs, [](frmChart &c) -> zor::Control & { return c.cmdMicro; }),
                [](zor::Form &f) { Robot::Get().Click(Chart(f).cmdLabs); })
            .WithView("a lab visit's results",
                      [](zor::Form &f) {
                          // A visit with microbiology, which keeps that view open.
                          OnTab(frmChart::TabLabs, {})(f);
                          zor::ListView &visits = Chart(f).lvLabVisit;
                          int row = 1;
                          while (row < visits.ListItems().Count() &&
                                 visits.ListItems()(row).SubItem(2).find('B') == std::string::npos)
                              ++row;
                          Robot::Get().ChooseRow(visits, row);
                      })
            .WithView("the diabetes summary",
                      OnTab(frmChart::TabSpecials,
                            [](frmChart &c) -> zor::Control & { return c.cmdDiabCare; }))
            .WithView("referred care",
                      OnTab(frmChart::TabSpecials,
                            [](frmChart &c) -> zor::Control & { return c.cmdReferredCare; }))
            .WithView("suicide forms",
                      OnTab(frmChart::TabSpecials,
                            [](frmChart &c) -> zor::Control & { return c.cmdSuicide; }))
            .WithView("the health summary",
                      OnTab(frmChart::TabHlthSum,
                            [](frmChart &c) -> zor::Control & { return c.cmdHSDisplay; }))
            .WithView("women's health",
                      OnTab(frmChart::TabWomens,
                            [](frmChart &c) -> zor::Control & { return c.cmdTarselDisplay; })),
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
                 f.Show();
             }),
        Case("frmMyLabs", Make<frmMyLabs>()),
        Case(
            "frmTrend", Make<frmTrend>(),
            [](zor::Form &f) {
                gaChartRecords = {"", "TREND^GLUCOSE^3"};
                gaLabResults = {"", "1^GLUCOSE^1^98^^^70^110^^3260101.08",
                                "1^GLUCOSE^2^180^H^^70^110^^3260201.08",
                                "1^GLUCOSE^3^120^H^^70^110^^3260301.08"};
                f.Show();
            },
            [](zor::Form &f) { Robot::Get().ChooseRow(f, "lvLabTestTrend", 1); }),
        Case(
            "frmMeasTrends", Make<frmMeasTrends>(),
            [](zor::Form &f) {
                gaMeasurements = {"", "01/02/26@10:00^WEIGHT^180^1",
                                  "02/02/26@10:00^BLOOD PRESSURE^130/80^2",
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
        // A stored referral as the chart hands it over, with the longest
        // names of each kind the demo clinic holds: vendor, categories,
        // requesting facility and provider, payor.
        Case("frmSivra", Make<frmSivra>(),
             [](zor::Form &f) {
                 gnReferralMode = 3;
                 gsPatientIEN = "21";
                 gsReferralIEN = "55";
                 gbRefUseCategories = true;
                 gsRefNumber = "102-26-0055";
                 gsRefDateInitiated = rt::Format(rt::Date(), "mm/dd/yy");
                 gsChosenProvider = "MERRIWEATHER,JO";
                 gsRefFromFacility = "RIVERBEND HEALTH CENTER";
                 gsRefICDCategory = "MUSCULOSKELETAL";
                 gsRefCPTCategory = "EVALUATION AND MANAGEMENT";
                 gsRefType = "DUNMO";
                 gsRefVendor = "KESTREL PEDIATRIC SPECIALTY";
                 gsRefPrimaryPayor = "WORKMAN'S COMPENSATION";
                 gsRefPatientType = "OUTPATIENT";
                 gsRefVisits = "12";
                 gsRefExpBeginDOS = gsRefDateInitiated;
                 gsRefExpEndDOS = gsRefDateInitiated;
                 f.Show();
             })
            .As("stored"),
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
                gbEditMode = kTrue;
                TreatmentPlanRequest().sTreatmentPlanIEN = "3";
                f.Show();
            },
            [](zor::Form &f) {
                Robot::Get().ClickTab(static_cast<frmTreatmentPlan &>(f).SSTab1, 2);
            }),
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
        Case(
            "frmListDX", Make<frmListDX>(),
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
        Case(
            "frmLocations", Make<frmLocations>(),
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
        Case("frmEdu", Make<frmEdu>(),
             [](zor::Form &f) {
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
        // A critical interaction: the signature first.
        Case("frmIntervene", Make<frmIntervene>(),
             [](zor::Form &f) {
                 gnInteractionSeverity = 1;
                 f.Show();
             })
            .As("signature"),
        Case("frmOrdSIG", Make<frmOrdSIG>()),
        // Today's results, as an opener would hand them over: the widest
        // names and values of the demo clinic's labs.
        Case("frmTodays", Make<frmTodays>(),
             [](zor::Form &f) {
                 gnOptionMode = 10;
                 gsChartDataReply =
                     std::string("4") + "\x1e" +
                     "1^NAME^WIDDERSHINS-FOTHERGILL,MAXIMI^1045^GENERAL INTERNAL MEDICINE^CH 0312 "
                     "12^03/09/26 08:15^3260309^F 64" +
                     "\x1e" + "1^TEST^BASIC METABOLIC <<PANEL>>^^^^^^SERUM URINE" + "\x1e" +
                     "1^TEST^  UA LEUKOCYTE ESTERASE^POSITIVE^A^^^^URINE" + "\x1e" +
                     "1^TEST^  EGFR^58^L^60^120^mL/min/1.73m2^SERUM";
                 f.Show();
             }),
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
                gbEditMode = kFalse;
                gbChartMode = kTrue;
                gsVisitTypeCode = "A";
                f.Show();
            },
            [](zor::Form &f) {
                // The demo's longest clinic chosen.
                auto &w = static_cast<frmVisitReg &>(f);
                window_env::AnswerChooser("GENERAL INTERNAL MEDICINE CLIN",
                                          "GENERAL INTERNAL MEDICINE CLINIC FIRST VISIT");
                Robot::Get().Click(w.cmdClinic);
                Robot::Get().ClickTab(w.SSTab1, 4);
            }),
        // Stored visits: the full record of a mental-health visit, an
        // alcohol visit's staging, a SAN (New) visit.
        Case("frmVisitReg", Make<frmVisitReg>(), StoredVisitFromChart("1", "219"))
            .As("stored")
            .WithView(
                "the Polvan wellness view",
                [](zor::Form &f) {
                    auto &w = static_cast<frmVisitReg &>(f);
                    Robot::Get().ClickTab(w.SSTab1, frmVisitReg::kPageWellness);
                    Robot::Get().Click(w.rbDispBH1);
                },
                [](zor::Form &f) { Robot::Get().Click(static_cast<frmVisitReg &>(f).rbDispBH0); }),
        Case("frmVisitReg", Make<frmVisitReg>(), StoredVisit("2", "220"))
            .As("staging"),
        Case("frmVisitReg", Make<frmVisitReg>(), StoredVisit("43", "222"))
            .As("san"),
        // The Polvan visits of a demo visit's day at its location and clinic.
        Case("frmAssignPolvan", Make<frmAssignPolvan>(),
             [](zor::Form &f) {
                 auto &w = static_cast<frmAssignPolvan &>(f);
                 gsPatientIEN = "1";
                 w.sVisitDate = GetPiece(VisitDate("5001"), ".", 1);
                 w.sLocation = "NORTHSIDE CLINIC";
                 w.sLocationIEN = "1";
                 w.sClinic = "MENTAL HEALTH";
                 w.sClinicIEN = "1";
                 f.Show();
             }),
        Case("frmAlterPOV", Make<frmAlterPOV>(),
             [](zor::Form &f) {
                 auto &w = static_cast<frmAlterPOV &>(f);
                 w.sCode = "F33.1";
                 w.sText = "MAJOR DEPRESSIVE DISORDER, RECURRENT, MODERATE";
                 f.Show();
             }),
        // A review of a demo plan with its participants.
        Case("frmPTPReviews", Make<frmPTPReviews>(),
             [](zor::Form &f) {
                 auto &w = static_cast<frmPTPReviews &>(f);
                 gaReviewParticipants = {
                     {},
                     {"WIDDERSHINS-FOTHERGILL,MAXIMI", "GRANDPARENT", "3,7,1", "", ""},
                     {"ALDERWOOD,ADA", "SELF", "3,7,2", "", ""}};
                 gnNewParticipantCount = 0;
                 w.sRevDate = rt::Format(rt::Date(), "mm/dd/yyyy");
                 w.sResTherapist = "ALDRIDGE,MARISA";
                 w.sResPhysician = "CLINICIAN,CASEY";
                 w.sProgress = "Sleeping better; attends every group session.";
                 w.sNextRevDate = rt::Format(*rt::DateAdd("m", 3, rt::Date()), "mm/dd/yyyy");
                 w.sRVIEN = "3,7";
                 f.Show();
             }),
        // The administrative editor: a new entry, and a stored one.
        Case("frmAdmin", Make<frmAdmin>(),
             [](zor::Form &f) {
                 gbEditMode = kFalse;
                 f.Show();
             }),
        // Every patient's visits of the default data view, the first page.
        Case("frmVisit", Make<frmVisit>(), {},
             [](zor::Form &f) { Robot::Get().Click(f, "cmdDisplay"); }),
        // The visit and administrative entry lists as they open, empty and
        // without columns.
        Case("frmVisit", Make<frmVisit>(), {}, ListedNothing).As("unlisted"),
        Case("frmAdm", Make<frmAdm>(), {}, ListedNothing).As("unlisted"),
        // The administrative entries of the default data view, the first page.
        Case("frmAdm", Make<frmAdm>(), {},
             [](zor::Form &f) { Robot::Get().Click(f, "cmdDisplay"); }),
        // The groups of the default data view, the first page.
        Case("frmGroup", Make<frmGroup>(), {},
             [](zor::Form &f) { Robot::Get().Click(f, "cmdDisplay"); }),
        // Every patient's suicide forms of the default data view, the first page.
        Case("frmSui", Make<frmSui>(), {},
             [](zor::Form &f) { Robot::Get().Click(f, "cmdDisplay"); }),
        // The demo group of the longest name, program and clinic, shown
        // read-only, with its patients and their visits.
        Case("frmGroupEncounter", Make<frmGroupEncounter>(),
             [](zor::Form &f) {
                 gsGroupEntryMode = "R";
                 static_cast<frmGroupEncounter &>(f).sGroupIEN = "2";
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
            [](zor::Form &f) {
                Robot::Get().Click(static_cast<frmVisitBrowse &>(f).cmdGenerateReport);
            }),
    };
}

// Every visible control of the window lies whole inside the window's inside
// and inside the widget that holds it, and shows its text whole.
void ExpectWhole(zor::Form &f, const std::string &when, const WindowCase &wc) {
    std::vector<std::string> faults = zor::robot::ControlsNotWhole(f, wc.pastTheEdge);
    for (std::string &fault : zor::layout::Unreadable(f, wc.allowed))
        faults.push_back(std::move(fault));
    EXPECT_TRUE(faults.empty()) << f.Name() << " " << when << ":\n  " << [&] {
        std::string all;
        for (const std::string &n : faults)
            all += n + "\n  ";
        return all;
    }();
}

bool OnATabControl(const zor::Control &c) {
    for (const zor::Control *k = c.Container(); k; k = k->Container())
        if (k->Kind() == zor::ControlKind::TabControl) return true;
    return false;
}

// Checks the window as it stands, then on every page of every tab control
// a user can reach, the pages of tab controls on pages included; each tab
// control is left on the page it showed.
void OnEveryPage(zor::Form &f, const std::function<void(const std::string &)> &check) {
    check("");
    std::function<void(zor::TabControl &, const std::string &)> visit =
        [&](zor::TabControl &tc, const std::string &where) {
            const int was = tc.Tab();
            for (int p = 0; p < tc.Tabs(); ++p) {
                if (!tc.TabVisible(p) || !tc.TabEnabled(p)) continue;
                if (p != tc.Tab()) Robot::Get().ClickTab(tc, p);
                const std::string here = where + tc.Name() + " \"" + tc.TabCaption(p) + "\"";
                check(here);
                for (zor::Control *c : f.Controls())
                    if (c != &tc && c->Kind() == zor::ControlKind::TabControl &&
                        tc.PageOf(*c) == p && c->EffectivelyVisible())
                        visit(static_cast<zor::TabControl &>(*c), here + ", ");
            }
            if (tc.Tab() != was && tc.TabVisible(was) && tc.TabEnabled(was))
                Robot::Get().ClickTab(tc, was);
        };
    for (zor::Control *c : f.Controls())
        if (c->Kind() == zor::ControlKind::TabControl && c->EffectivelyVisible() &&
            !OnATabControl(*c))
            visit(static_cast<zor::TabControl &>(*c), "");
}

// The window checked on every page and in every view.
void ExpectReadable(zor::Form &f, const std::string &when, const WindowCase &wc) {
    OnEveryPage(f, [&](const std::string &page) {
        ExpectWhole(f, when + (page.empty() ? "" : ", " + page), wc);
    });
    for (const WindowCase::View &v : wc.views) {
        v.show(f);
        ExpectWhole(f, when + ", " + v.name, wc);
        if (v.leave) v.leave(f);
    }
}

// Waits for the window system's answer to a change of state, as a desktop
// gives it some time after the request: the window in the state asked, at
// a size other than the one it left (maximised) or back at the size it had
// (restored), and that size holding for a tenth of a second.
void AwaitWindowSystem(zor::Form &f, bool maximised, QSize before) {
    QWidget *top = f.ClientWidget()->window();
    auto answered = [&] {
        if (top->isMaximized() != maximised) return false;
        return maximised ? top->size() != before : top->size() == before;
    };
    QElapsedTimer t, still;
    t.start();
    still.start();
    QSize last = top->size();
    while (t.elapsed() < zor::pace::Paced(5000) && !(answered() && still.elapsed() >= 100)) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (top->size() != last) {
            last = top->size();
            still.restart();
        }
    }
    // What the answer set off (the window's Resize) runs before the checks.
    QApplication::processEvents();
    EXPECT_TRUE(answered()) << f.Name() << ": the window system gave no answer to "
                            << (maximised ? "maximise" : "restore") << " (the window "
                            << (top->isMaximized() ? "maximised" : "not maximised") << ", "
                            << top->width() << "x" << top->height() << ")";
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
        gChartBehind.reset();
        Robot::Get().CheckAllUsed();
        PatientOpeners() = {};
        ChartLoaders() = {};
        ChartOpeners() = {};
        ChartPrinters() = {};
        ChartDataLoader() = nullptr;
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
    LongestPatient();
    if (wc.open)
        wc.open(*f);
    else
        f->Show();
    if (wc.fill) wc.fill(*f);
    ShowForALook(wc.name);
    ExpectReadable(*f, "as designed", wc);
    // Every key the window's controls are bound to, and every key its code
    // asked the gate about, is one that start-up loads.
    for (zor::Control *c : f->Controls())
        if (c && !c->KeyTag().empty()) EXPECT_TRUE(IsProgramKey(c->KeyTag())) << c->Name() << ": " << c->KeyTag();
    EXPECT_EQ(UnlistedKeysAsked(), std::vector<std::string>());

    if (f->IsShown()) {
        // The window system's answer lands before the checks, as on a desktop.
        const QSize designed = f->ClientWidget()->window()->size();
        f->SetWindowState(zor::vbMaximized);
        AwaitWindowSystem(*f, true, designed);
        ShowForALook(wc.name + "/maximised");
        ExpectReadable(*f, "maximised", wc);
        f->SetWindowState(zor::vbNormal);
        AwaitWindowSystem(*f, false, designed);
        ExpectWhole(*f, "restored", wc);
    }
    f->Move(f->Left(), f->Top(), f->Width() * 5 / 4, f->Height() * 5 / 4);
    ExpectWhole(*f, "enlarged", wc);
    f->Discard();
}

INSTANTIATE_TEST_SUITE_P(Program, EveryWindow, ::testing::ValuesIn(Windows()),
                         [](const ::testing::TestParamInfo<WindowCase> &i) {
                             return i.param.name +
                                    (i.param.variant.empty() ? "" : "_" + i.param.variant);
                         });

} // namespace every_window_test_cases
