// The chart's "Meds" tab end to end against the stand-in: the visit
// medications of a chart load and of Refresh, "Med Profile" and the
// prescription arrays, the pharmacy site parameters, and the hidden
// prescription buttons.
#include "chart_meds_env.h"

#include "zorvane/common/libcalls.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace chart_meds_test_cases {

using namespace zorvane;
using namespace meds_env;

const std::vector<std::string> kColumns = {"Visit Date", "Medication", "SIG",  "Qty",
                                           "Days",       "Provider",   "RX #", "Comment"};

// Patient 1's medications of 2005: newest day first, a day's in the order
// they were recorded, so the morning visit of 03/15/05 comes back dated.
const std::vector<std::string> kYear2005 = {
    "12/31/05@16:00|AMOXICILLIN 500MG CAP|1 CAP PO TID|30|10|PRESCRIBER,PAULA|100901|FOR SINUSITIS",
    " |IBUPROFEN 400MG TAB|1 TAB PO Q6H PRN|20|5|PRESCRIBER,PAULA|100902|",
    "03/15/05@09:30|LISINOPRIL 10MG TAB|1 TAB PO QD|90|90|DOCTOR,DAN||",
    "03/15/05@14:30|IBUPROFEN 400MG TAB|1 TAB PO Q6H PRN|20|5|PRESCRIBER,PAULA||",
    "03/15/05@09:30|METFORMIN 500MG TAB|1 TAB PO BID|180|90|DOCTOR,DAN|100905|TAKE WITH FOOD",
    "01/01/05@09:00|AMOXICILLIN 500MG CAP|1 CAP PO TID|30|10|PRESCRIBER,PAULA||",
};

// What the profile window's opener saw.
struct Profile {
    int16_t count = -1;
    VBool loaded = 0, pharmacyPatient = 0;
    std::string status;
    std::vector<std::vector<std::string>> arrays;
};

Profile Seen() {
    Profile p;
    p.count = gnRXCount;
    p.loaded = gbRXArraysLoaded;
    p.pharmacyPatient = gbPharmacyPatient;
    p.status = gsPharmacyPatientStatus;
    for (auto *a : {&gaRXNumber, &gaRXIEN, &gaRXDrugName, &gaRXDrugIEN, &gaRXSig, &gaRXStatus,
                    &gaRXQty, &gaRXDaysSupply, &gaRXIssueDate, &gaRXLastFill, &gaRXRefillsOrdered,
                    &gaRXRefillsDone, &gaRXRefillsLeft})
        p.arrays.push_back(*a);
    return p;
}

// The user types the date into the picker.
void SetPicker(zor::DatePicker &p, int y, int m, int d) {
    Robot::Get().Type(p, rt::Format(*rt::DateSerial(y, m, d), "mm/dd/yyyy"));
}

TEST_F(MedsTest, ChartLoadListsTheVisitMedicationsOfTheView) {
    env->SetUserKeys({"ZORTRX", "ZORTLR"});
    InChart([&](frmChart &c) {
        EXPECT_EQ(Captions(c.lvMedications), kColumns);
        const int nine = c.TextWidth("9"), x = c.TextWidth("X");
        EXPECT_EQ(c.lvMedications.ColumnHeaders()(1).Width(), 15 * nine);
        EXPECT_EQ(c.lvMedications.ColumnHeaders()(2).Width(), 20 * x);
        EXPECT_EQ(Rows(c.lvMedications), kYear2005);
        EXPECT_EQ(c.DTPickerMedStartDate.Text(), "01/01/2005");
    });
    EXPECT_EQ(Finishes(), std::vector<std::string>{"01/01/05`12/31/05`10`0`2"});
    ASSERT_EQ(gaPolvanMedDate.size(), 7u);
    EXPECT_EQ(gaPolvanMedDate[2], "12/31/05@16:00") << "the arrays keep the date on every entry";
    EXPECT_EQ(gaPolvanMedName[5], "METFORMIN 500MG TAB");
    EXPECT_EQ(gaPolvanMedRXNumber[5], "100905");
    EXPECT_EQ(gaPolvanMedComment[5], "TAKE WITH FOOD");
    EXPECT_EQ(gaPolvanMedProvider[3], "DOCTOR,DAN");
    EXPECT_EQ(gbRXArraysLoaded, kFalse);
    EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);

    // The number of the view goes in the walk's Finish; a date range lists
    // every visit in it whatever the number (two visits would be fewer).
    gnViewNumber = 9999;
    InChart([&](frmChart &c) { EXPECT_EQ(Rows(c.lvMedications).size(), 6u); });
    gnViewNumber = 2;
    InChart([&](frmChart &c) { EXPECT_EQ(Rows(c.lvMedications), kYear2005); });
    EXPECT_EQ(Finishes().at(1), "01/01/05`12/31/05`9999`0`2");
    EXPECT_EQ(Finishes().at(2), "01/01/05`12/31/05`2`0`2");
}

TEST_F(MedsTest, MoreThanOneRequestHoldsAreAllListed) {
    // 530 medications at one visit of patient 2: past the 25 a record set
    // fetches by default and past the batch the reader asks for.
    std::string more = "^KEMRAVSIT(20,0)=\"3050707.1^^^^2^1^A\"\n";
    for (int i = 1; i <= 530; ++i) {
        const std::string n = std::to_string(1000 + i);
        more += "^KEMRAVMED(" + n + ",0)=\"" + std::to_string(1 + i % 4) + "^2^20^^DOSE " +
                std::to_string(i) + "^1^1\"\n^KEMRAVMED(\"C\",2," + n + ")=\"\"\n";
    }
    Start("CLIN1234", "CLIN!5678", more);
    gsPatientIEN = "2";
    const int requests = ListRequests();
    InChart([&](frmChart &c) {
        const auto rows = Rows(c.lvMedications);
        ASSERT_EQ(rows.size(), 530u);
        EXPECT_EQ(rows.front().substr(0, 15), "07/07/05@10:00|");
        EXPECT_EQ(rows[529].substr(0, 2), " |");
        EXPECT_NE(rows[529].find("|DOSE 530|"), std::string::npos);
    });
    EXPECT_GE(ListRequests() - requests, 2) << "a second batch was asked for";
    EXPECT_EQ(gaPolvanMedSig.size(), 531u);
}

TEST_F(MedsTest, RefreshReadsThePickersRange) {
    env->SetUserKeys({"ZORTRX", "ZORRXPMR", "ZORRXPMD"});
    InChart([&](frmChart &c) {
        // One day, start and end equal: internal dates in the walk.
        SetPicker(c.DTPickerMedStartDate, 2005, 3, 15);
        SetPicker(c.DTPickerMedEndDate, 2005, 3, 15);
        Robot::Get().Click(c.cmdMedRefresh);
        EXPECT_EQ(Finishes().back(), "3050315`3050315`10`0`2");
        EXPECT_EQ(Rows(c.lvMedications),
                  (std::vector<std::string>{kYear2005[2], kYear2005[3], kYear2005[4]}));
        EXPECT_EQ(gbRXListUnchanged, kTrue);

        // The end before the start: the message, nothing read, the rows kept.
        SetPicker(c.DTPickerMedStartDate, 2005, 3, 16);
        Robot::Get().ExpectMsgBox("Starting date must be earlier than ending date!");
        const size_t reads = Finishes().size();
        Robot::Get().Click(c.cmdMedRefresh);
        EXPECT_EQ(Finishes().size(), reads);
        EXPECT_EQ(Rows(c.lvMedications).size(), 3u);
        EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);

        // Nothing in the range; the arrays keep what they had.
        SetPicker(c.DTPickerMedStartDate, 2007, 1, 1);
        SetPicker(c.DTPickerMedEndDate, 2007, 12, 31);
        Robot::Get().Click(c.cmdMedRefresh);
        EXPECT_EQ(Rows(c.lvMedications),
                  std::vector<std::string>{"No Polvan Medication Data Found"});
        EXPECT_EQ(Captions(c.lvMedications), kColumns);
        EXPECT_EQ(gaPolvanMedDate.size(), 4u);

        // The walk refused (no such patient): one row says so.
        gsPatientIEN = "99";
        Robot::Get().Click(c.cmdMedRefresh);
        EXPECT_EQ(Rows(c.lvMedications),
                  std::vector<std::string>{"Error in collecting Medication Data"});
        EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
    });
}

TEST_F(MedsTest, ColumnsAreMeasuredWithTheVisitMedicationWindowWhenItIsThere) {
    int measured = 0;
    PolvanMedsTextWidth() = [&](const std::string &text) {
        ++measured;
        return text == "9" ? 100 : 200;
    };
    InChart([&](frmChart &c) {
        EXPECT_EQ(c.lvMedications.ColumnHeaders()(1).Width(), 1500);
        EXPECT_EQ(c.lvMedications.ColumnHeaders()(2).Width(), 4000);
    });
    EXPECT_EQ(measured, 2);
    EXPECT_EQ(Finishes().size(), 1u) << "measuring reads nothing";
}

TEST_F(MedsTest, MedProfileLoadsThePrescriptionsOfTheView) {
    env->SetUserKeys({"ZORTRX", "ZORTLR", "ZORRXMP"});
    std::vector<Profile> seen;
    ChartOpeners().MedProf = [&] { seen.push_back(Seen()); };
    InChart([&](frmChart &c) {
        Robot::Get().ClickTab(c.tabChart, frmChart::TabMeds);
        Robot::Get().Click(c.cmdMedProfile);
        ASSERT_EQ(seen.size(), 1u);
        const Profile &p = seen[0];
        EXPECT_EQ(p.loaded, kTrue);
        EXPECT_EQ(p.pharmacyPatient, kTrue);
        EXPECT_EQ(p.status, "OUTPATIENT");
        // Issued 01/01/05 in the morning and 12/31/05 at 23:59 are kept; the
        // ones of 12/31/04, 01/01/06 and without a date are not.
        ASSERT_EQ(p.count, 3);
        // number, IEN, drug, drug IEN, SIG, status, qty, days, issued, last
        // fill, ordered, done, left
        const std::vector<std::vector<std::string>> rows = {
            // No refill: the fill date, the ordered count left, none done.
            {"100101", "1", "AMOXICILLIN 500MG CAP", "1", "1 CAP PO TID", "ACTIVE", "30", "10",
             "01/01/05", "01/10/05", "3", "", "3"},
            // Three refills of two ordered: none left, never below 0; the
            // last refill met is the last fill.
            {"100102", "2", "IBUPROFEN 400MG TAB", "2", "1 TAB PO Q6H PRN", "ACTIVE", "20", "5",
             "12/31/05", "04/01/05", "2", "3", "0"},
            // Its one refill stands after the others in the record's list.
            {"100103", "3", "LISINOPRIL 10MG TAB", "3", "1 TAB PO QD", "EXPIRED", "90", "90",
             "05/15/05", "06/01/05", "5", "1", "4"},
        };
        for (size_t b = 0; b < rows.size(); ++b)
            for (size_t a = 0; a < 13; ++a) {
                ASSERT_EQ(p.arrays[a].size(), 4u) << a;
                EXPECT_EQ(p.arrays[a][b + 1], rows[b][a])
                    << "prescription " << b + 1 << ", array " << a;
            }

        // A second press shows the window without a read.
        const int requests = ListRequests();
        Robot::Get().Click(c.cmdMedProfile);
        EXPECT_EQ(ListRequests(), requests);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].count, 3);
    });
    EXPECT_EQ(PrescriptionCondition("3050101", "3051231"),
              "52!.01 .GT. \"0\" AND 52;1 .GT. \"3050100\" AND 52;1 .LT. \"3051232\"");
}

TEST_F(MedsTest, MedProfileWithoutAPharmacyRecordOrAReadableFile) {
    env->SetUserKeys({"ZORTRX", "ZORTLR", "ZORRXMP"});
    std::vector<Profile> seen;
    ChartOpeners().MedProf = [&] { seen.push_back(Seen()); };
    gsPatientIEN = "2";
    InChart([&](frmChart &c) {
        Robot::Get().ClickTab(c.tabChart, frmChart::TabMeds);
        Robot::Get().Click(c.cmdMedProfile);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].pharmacyPatient, kFalse);
        EXPECT_EQ(seen[0].count, 0);
        EXPECT_EQ(seen[0].loaded, kTrue);
        EXPECT_EQ(seen[0].status, "NURSING HOME") << "the site's default status";
        for (const auto &a : seen[0].arrays)
            EXPECT_EQ(a, std::vector<std::string>(2)) << "one empty entry";
    });

    // A read that fails: no count beside the empty arrays, not loaded, and
    // the window still opens.
    gsPatientIEN = "1";
    InChart([&](frmChart &c) {
        Robot::Get().ClickTab(c.tabChart, frmChart::TabMeds);
        Robot::Get().Click(c.cmdMedProfile);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].count, 3);
        gbRXArraysLoaded = kFalse;
        gsPatientIEN = "1^";
        Robot::Get().Click(c.cmdMedProfile);
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[2].count, 0);
        EXPECT_EQ(seen[2].loaded, kFalse);
        EXPECT_EQ(seen[2].pharmacyPatient, kTrue);
        for (const auto &a : seen[2].arrays)
            EXPECT_EQ(a.size(), 2u);
    });
}

TEST_F(MedsTest, MedProfileNeedsThePharmacyVersionAndTheKey) {
    int opened = 0;
    ChartOpeners().MedProf = [&] { ++opened; };
    struct Case {
        const char *name;
        const char *version;
        std::vector<std::string> keys;
        bool programmer;
        bool opens;
    } const cases[] = {
        {"version 5.9", "5.9", {"ZORTRX"}, false, false},
        {"no version", "", {"ZORTRX"}, true, false},
        {"no key", "7.0", {"ZORRXMP"}, false, false},
        {"programmer without the key", "6", {}, true, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        opened = 0;
        gbRXArraysLoaded = kFalse;
        goPackageVersions->put_Value("Pharmacy", k.version);
        env->SetUserKeys(k.keys, k.programmer);
        InChart([&](frmChart &c) {
            const int requests = ListRequests();
            // Without the tab or the button there is nothing to click.
            if (c.tabChart.TabVisible(frmChart::TabMeds) && c.tabChart.TabEnabled(frmChart::TabMeds)) {
                Robot::Get().ClickTab(c.tabChart, frmChart::TabMeds);
                if (c.cmdMedProfile.Enabled()) Robot::Get().Click(c.cmdMedProfile);
            }
            EXPECT_EQ(opened, k.opens ? 1 : 0);
            if (!k.opens) {
                EXPECT_EQ(ListRequests(), requests);
            }
        });
    }
}

TEST_F(MedsTest, SiteParametersOfTheUsersDivision) {
    env->SetUserKeys({"ZORTLR"});
    InChart([&](frmChart &) {});
    EXPECT_EQ(gsOutpatientSiteIEN, "1");
    EXPECT_EQ(gsDefaultPatientStatus, "NURSING HOME");
    EXPECT_EQ(gbPolvanRunning, kTrue);
    EXPECT_EQ(gaRXPatientStatusList,
              (std::vector<std::string>{"AUTHORIZED ABSENCE^90^11^1^1", "NURSING HOME^30^3^0^3",
                                        "OUTPATIENT^90^5^1^2"}));

    // Without "ZORTLR" nothing is read: earlier values stay.
    gsDefaultPatientStatus = "KEPT";
    gbPolvanRunning = kFalse;
    env->SetUserKeys({"ZORTRX"});
    InChart([&](frmChart &) {});
    EXPECT_EQ(gsDefaultPatientStatus, "KEPT");
    EXPECT_EQ(gbPolvanRunning, kFalse);

    // The other division: only "Y" means running; the chart's copy reads
    // whether numbers are assigned.
    Start("WEST1234", "WEST!5678");
    env->SetUserKeys({"ZORTLR"});
    gbAssignRX = kTrue;
    InChart([&](frmChart &c) {
        EXPECT_EQ(gsOutpatientSiteIEN, "2");
        EXPECT_EQ(gsDefaultPatientStatus, "OUTPATIENT");
        EXPECT_EQ(gbPolvanRunning, kFalse) << "YES is not Y";
        EXPECT_EQ(gbAssignRX, kTrue) << "the loading window's copy leaves it";
        c.Meds().LoadPharmacySiteParameters();
        EXPECT_EQ(gbAssignRX, kFalse);
    });
}

TEST_F(MedsTest, SiteParametersWithoutStatusesOrControlEntry) {
    env->SetUserKeys({"ZORTLR"});
    env->Server().globals().kill("PS", {"53"});
    env->Server().globals().kill("ZORMVX", {});
    gsDefaultPatientStatus = "EARLIER";
    gbPolvanRunning = kTrue;
    InChart([&](frmChart &) {});
    EXPECT_EQ(gaRXPatientStatusList, std::vector<std::string>{""}) << "one empty entry at index 0";
    EXPECT_EQ(gbPolvanRunning, kFalse);
    EXPECT_EQ(gsOutpatientSiteIEN, "1");
}

TEST_F(MedsTest, SiteParametersWhenAFileCannotBeRead) {
    env->SetUserKeys({"ZORTLR"});
    // The stand-in refuses the definitions of the file named.
    std::string refused = "MARVEX CONTROL";
    env->Server().registerProcedure("WEX GETDE",
                                    [&refused](varnix::Session &s, const varnix::Request &r) {
                                        if (r.text.find("^" + refused + "^") != std::string::npos)
                                            return std::string("\xff\x1erefused\x1e");
                                        varnix::RecordSetContext ctx(s.globals(), s.dictionary());
                                        ctx.signedOn = s.signedOn;
                                        ctx.duz = s.duz;
                                        ctx.duz2 = s.duz2;
                                        return varnix::GetDefinitions(ctx, r.text);
                                    });
    // The control file: the statuses are still read, the default kept.
    gsDefaultPatientStatus = "EARLIER";
    gbPolvanRunning = kTrue;
    InChart([&](frmChart &c) {
        EXPECT_EQ(gsOutpatientSiteIEN, "1");
        EXPECT_EQ(gsDefaultPatientStatus, "EARLIER");
        EXPECT_EQ(gbPolvanRunning, kFalse);
        EXPECT_EQ(gaRXPatientStatusList.size(), 3u);

        // The site itself: the loading window's copy is silent, the chart's
        // says so; both leave the earlier values.
        refused = "OUTPATIENT SITE";
        gsOutpatientSiteIEN = "KEPT";
        gaRXPatientStatusList = {"KEPT"};
        ReadPharmacySiteParameters(false);
        Robot::Get().ExpectMsgBox(
            "Unable To Open OUTPATIENT SITE File!\r\nNo Site Parameters Obtained!");
        c.Meds().LoadPharmacySiteParameters();
        EXPECT_EQ(gsOutpatientSiteIEN, "KEPT");
        EXPECT_EQ(gaRXPatientStatusList, std::vector<std::string>{"KEPT"});
    });
}

TEST_F(MedsTest, HiddenPrescriptionButtonsOpenTheirWindows) {
    std::vector<std::string> opened;
    auto record = [&](const char *name, bool files) {
        return [&opened, name, files] {
            opened.push_back(std::string(name) + " " + std::to_string(gnRXAction));
            if (files) gbRXListUnchanged = kFalse;
        };
    };
    ChartOpeners().AddRx = record("AddRx", true);
    ChartOpeners().RefillRX = record("RefillRX", true);
    ChartOpeners().PolvanMeds = record("PolvanMeds", false);
    ChartOpeners().RXAllergy = record("RXAllergy", false);
    bool newPatientFiles = false;
    ChartOpeners().NewRXPat = [&] {
        opened.push_back("NewRXPat");
        if (newPatientFiles) gbDialogOK = kTrue;
    };
    InChart([&](frmChart &c) {
        for (zor::CommandButton *b : {&c.cmdNewRX, &c.cmdEditRX, &c.cmdRefillRX, &c.cmdCancelRX,
                                      &c.cmdReinstate, &c.cmdPolvanMeds})
            EXPECT_FALSE(b->Visible()) << b->Name();
        EXPECT_EQ(c.cmdNewRX.Caption(), " New RX");
        // The prescription buttons are hidden: no user reaches them, so
        // their routines are called here; Allergies is clicked.
        frmChart::MedsTab &m = c.Meds();
        Robot::Get().ClickTab(c.tabChart, frmChart::TabMeds);
        struct Case {
            const char *name;
            std::function<void()> click;
            std::vector<std::string> windows;
            bool reloads;
        };
        const Case cases[] = {
            {"new", [&] { m.cmdNewRX_Click(); }, {"AddRx 4"}, true},
            {"edit", [&] { m.cmdEditRX_Click(); }, {"AddRx 5"}, true},
            {"refill", [&] { m.cmdRefillRX_Click(); }, {"RefillRX 6"}, false},
            {"cancel", [&] { m.cmdCancelRX_Click(); }, {"RefillRX 7"}, true},
            {"reinstate", [&] { m.cmdReinstate_Click(); }, {"RefillRX 8"}, true},
            {"visit meds", [&] { m.cmdPolvanMeds_Click(); }, {"PolvanMeds 8"}, false},
            {"allergies", [&] { Robot::Get().Click(c.cmdMedAllergy); }, {"RXAllergy 8"}, false},
        };
        for (const Case &k : cases) {
            SCOPED_TRACE(k.name);
            opened.clear();
            gbRXListUnchanged = kTrue;
            const size_t reads = Finishes().size();
            k.click();
            EXPECT_EQ(opened, k.windows);
            EXPECT_EQ(Finishes().size(), reads + (k.reloads ? 1 : 0));
        }

        // A patient without a pharmacy record.
        gsPatientIEN = "2";
        opened.clear();
        m.cmdNewRX_Click();
        EXPECT_EQ(opened, std::vector<std::string>{"NewRXPat"})
            << "not created: no prescription window";
        newPatientFiles = true;
        opened.clear();
        m.cmdNewRX_Click();
        EXPECT_EQ(opened, (std::vector<std::string>{"NewRXPat", "AddRx 4"}));
        opened.clear();
        Robot::Get().ExpectMsgBox("There Is No PHARMACY PATIENT File For This Patient!\r\n"
                                  "Editing Prescription Not Possible!");
        m.cmdEditRX_Click();
        EXPECT_TRUE(opened.empty());
    });
}

TEST_F(MedsTest, VisitMedicationsOfAnyListAndTheirFailure) {
    InChart([&](frmChart &c) {
        zor::ListView &list = c.lvPOVs;
        GetVisitMedications(list);
        EXPECT_EQ(Captions(list), kColumns);
        EXPECT_EQ(Rows(list), kYear2005);

        gsPatientIEN = "99";
        gsLastError.clear();
        Robot::Get().ExpectMsgBox("V MEDICATION is not open!");
        GetVisitMedications(list);
        EXPECT_EQ(gsLastError, "V MEDICATION is not open!");
        EXPECT_EQ(Rows(list).size(), kYear2005.size()) << "the list is left as it was";
    });
}

TEST_F(MedsTest, RoutinesNothingCalls) {
    InChart([&](frmChart &c) {
        frmChart::MedsTab &m = c.Meds();
        std::string last;
        EXPECT_EQ(m.GetLastRefill("2", last), 3);
        EXPECT_EQ(last, "04/01/05");
        last = "none";
        EXPECT_EQ(m.GetLastRefill("1", last), 0);
        EXPECT_EQ(last, "none");

        gnViewNumber = 9999;
        m.GetActiveMedications();
        const auto rows = Rows(c.lvMedications);
        ASSERT_EQ(rows.size(), 6u);
        EXPECT_EQ(rows[0], "AMOXICILLIN 500MG CAP|30|1 CAP PO TID|10|Dec 31, 2005@4:00 PM");
        EXPECT_EQ(c.lvMedications.ListItems()(1).Tag(), "1");

        gaChartRecords = {"", "3050101.09^MED^ASPIRIN^^^10^81MG QD^30",
                          "3050102.1^POV^I10^HYPERTENSION"};
        c.lvPOVs.ListItems().Clear();
        c.GetMedData();
        EXPECT_EQ(Rows(c.lvMedications),
                  std::vector<std::string>{"ASPIRIN|81MG QD|10|30|Jan 1, 2005@9:00 AM"});
        EXPECT_EQ(c.lvMedications.ListItems()(1).Tag(), "1");
        EXPECT_EQ(Rows(c.lvPOVs), std::vector<std::string>{"01/02/05@10:00|I10|HYPERTENSION"});
    });
}

} // namespace chart_meds_test_cases
