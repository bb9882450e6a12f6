// The medication profile end to end: opened from the chart's "Med Profile"
// against the stand-in's prescription walk; the status decode, the range
// and "Active Only" filters, the sorts, the key gates and the rows kept
// apart from the chart's prescription arrays.
#include "pharmacy_env.h"

#include "zorvane/chart/frmChart_meds.h"
#include "zorvane/pharmacy/frmMedProf.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace pharmacy_profile_test_cases {

using namespace zorvane;
using namespace pharmacy_env;

// Patient 1's prescriptions of 2005 as the list shows them, newest first:
// number, drug, SIG, status, quantity, issued, last fill, remarks, days,
// refills, entry number.
const std::string kAmox = "AMOXICILLIN 500MG CAPSULES FOR ORAL USE, BOTTLE";
const std::vector<std::string> kAll = {
    "200011|" + kAmox + "|1 CAP PO TID|ACTIVE|30|12/31/05|09/20/05||10|0|11",
    "200008|IBUPROFEN 400MG TAB|1 TAB PO Q6H PRN||20|08/30/05|||5|1|8",
    "200007|IBUPROFEN 400MG TAB|1 TAB PO Q6H PRN|ACTIVE|20|07/25/05|||5|1|7",
    "200006|LISINOPRIL 10MG TAB|1 TAB PO QD||90|06/20/05|07/01/05||90|1|6",
    "200005|LISINOPRIL 10MG TAB|1 TAB PO QD|DELETED|90|05/15/05|||90|1|5",
    "200004|IBUPROFEN 400MG TAB|1 TAB PO Q6H PRN|CANCELLED|20|04/10/05|06/01/05||5|0|4",
    "200003|LISINOPRIL 10MG TAB|1 TAB PO QD||90|03/05/05|||90|2|3",
    "200002|IBUPROFEN 400MG TAB|1 TAB PO Q6H PRN|NON-VERIFIED|20|02/20/05|03/01/05||5|10|2",
    "200001|" + kAmox +
        "|TAKE ONE CAPSULE BY MOUTH THREE TIMES DAILY|ACTIVE|30|01/10/05|03/01/05|KEEP COLD|10|3|1",
    "200012|" + kAmox + "|1 CAP PO TID|EXPIRED|30|01/01/05|||10|0|12",
};

std::vector<std::string> Pick(std::initializer_list<int> indexes) {
    std::vector<std::string> out;
    for (int i : indexes)
        out.push_back(kAll[size_t(i)]);
    return out;
}

std::vector<std::string> Numbers(zor::ListView &list) {
    std::vector<std::string> out;
    for (int i = 1; i <= list.ListItems().Count(); ++i)
        out.push_back(list.ListItems()(i).Text());
    return out;
}

class ProfileTest : public PharmacyTest {
protected:
    // The chart's "Med Profile" button needs its key.
    void SetUp() override {
        PharmacyTest::SetUp();
        SetKeys({"ZORRXMP", "ZORRXMPD", "ZORRXMPR", "ZORRXMPP"});
    }
    // Opens the profile from the chart's button and runs `inside`.
    void InProfile(const std::function<void(frmMedProf &)> &inside) {
        InChart([&](frmChart &c) {
            Robot::Get().ClickTab(c.tabChart, frmChart::TabMeds);
            InWindow<frmMedProf>(
                "frmMedProf", [&] { Robot::Get().Click(c.cmdMedProfile); }, inside);
        });
    }
};

TEST(PrescriptionStatus, TheStatusCodesTable) {
    const std::pair<const char *, const char *> table[] = {
        {"0", "ACTIVE"},    {"1", "NON-VERIFIED"}, {"2", "REFILL"},   {"3", "FOR HOLD"},
        {"4", "PENDING"},   {"5", "SUSPENDED"},    {"6", ""},         {"9", ""},
        {"10", "DONE"},     {"11", "EXPIRED"},     {"12", "CANCELLED"}, {"13", "DELETED"},
        {"14", ""},         {"", "ACTIVE"},        {"-1", ""},        {"X", "ACTIVE"},
        {"12.4", "CANCELLED"}, {"1E9", ""},
    };
    for (const auto &[code, text] : table)
        EXPECT_EQ(PrescriptionStatusText(code), text) << "code \"" << code << "\"";
}

TEST_F(ProfileTest, OpensWithTheViewsActivePrescriptionsNewestFirst) {
    InProfile([&](frmMedProf &w) {
        EXPECT_EQ(w.Caption(), "Qorvel Zorvane - Medication Profile");
        EXPECT_EQ(Captions(w.lvMedications),
                  (std::vector<std::string>{"RX#", "Drug", "SIG", "Status", "Qty", "Issued",
                                            "Last Fill", "Rem", "Days", "#Refills", "IEN"}));
        EXPECT_EQ(w.lvMedications.ColumnHeaders()(2).Width(), 25 * w.TextWidth("X"));
        EXPECT_EQ(w.panStatus.Caption(), "CLINICIAN,CASEY in NORTHSIDE CLINIC");
        EXPECT_EQ(w.lblName.Caption(), "PROFILER,PAULA");
        // Active Only: the active and the not yet verified; the one without
        // an issue date never.
        EXPECT_EQ(Rows(w.lvMedications), Pick({0, 2, 7, 8}));
        EXPECT_EQ(w.Rows().size(), 11u) << "the undated one is read, not shown";

        Robot::Get().Click(w.ckActiveOnly);
        EXPECT_EQ(Rows(w.lvMedications), kAll);
        Robot::Get().Click(w.ckActiveOnly);
        EXPECT_EQ(Rows(w.lvMedications), Pick({0, 2, 7, 8}));
    });
    // The range as the pickers hold it, "mm/dd/yyyy" without a time.
    EXPECT_EQ(Finishes(), (std::vector<std::string>{"01/01/2005`12/31/2005`10`0`2"}));
}

TEST_F(ProfileTest, RowsOutsideThePickedRangeAreNotListed) {
    // A server that sends every prescription of the patient, whatever the range.
    RecordWalks([](const varnix::ScreenedWalk &w, std::vector<std::string> &iens,
                   std::string &error) {
        varnix::ScreenedWalk open{w.ctx, w.file, w.start, "", w.direction, w.subscripts};
        return varnix::PrescriptionWalk(open, iens, error);
    });
    InProfile([&](frmMedProf &w) {
        Robot::Get().Click(w.ckActiveOnly);
        EXPECT_EQ(w.Rows().size(), 12u);
        EXPECT_EQ(Rows(w.lvMedications), kAll) << "12/31/04 and the undated one are left out";
    });
}

TEST_F(ProfileTest, RefreshReadsThePickersOnceAndChecksActiveOnly) {
    InProfile([&](frmMedProf &w) {
        Robot::Get().Click(w.ckActiveOnly);
        ASSERT_EQ(w.ckActiveOnly.Value(), zor::vbUnchecked);
        Robot::Get().Type(w.DTPickerMedProStartDate, "04/01/2005");
        Robot::Get().Type(w.DTPickerMedProEndDate, "06/30/2005");
        EXPECT_EQ(Finishes().size(), 1u) << "a picked date alone reads nothing";
        Robot::Get().Click(w.cmdRefresh);
        EXPECT_EQ(Finishes().size(), 2u) << "one read, not two";
        EXPECT_EQ(w.ckActiveOnly.Value(), zor::vbChecked);
        // Cancelled, deleted, unknown and the undated one: read, none active
        // and dated, and no "none found".
        EXPECT_EQ(w.Rows().size(), 4u);
        EXPECT_EQ(w.lvMedications.ListItems().Count(), 0);
        Robot::Get().Click(w.ckActiveOnly);
        EXPECT_EQ(Rows(w.lvMedications), Pick({3, 4, 5}));
        EXPECT_EQ(Finishes().size(), 2u) << "the filter reads nothing";
        // Enter presses Refresh.
        Robot::Get().PressKey(w, zor::vbKeyReturn);
        EXPECT_EQ(Finishes().size(), 3u);
    });
    ASSERT_GE(Finishes().size(), 2u);
    EXPECT_EQ(Finishes()[1], "04/01/2005`06/30/2005`10`0`2");
}

TEST_F(ProfileTest, NoPrescriptionsAndMoreThanOneBatch) {
    gsPatientIEN = "2";
    InProfile([&](frmMedProf &w) {
        EXPECT_EQ(Rows(w.lvMedications), (std::vector<std::string>{"No Prescriptions Found!"}));
        // A date column of one row stays as it is.
        Robot::Get().ClickColumn(w.lvMedications, 6);
        EXPECT_EQ(Rows(w.lvMedications), (std::vector<std::string>{"No Prescriptions Found!"}));
    });
    gsPatientIEN = "3";
    InProfile([&](frmMedProf &w) {
        EXPECT_EQ(w.lvMedications.ListItems().Count(), 30);
        // Newest issue first: 10/28/05.
        EXPECT_EQ(w.lvMedications.ListItems()(1).Text(), "300028");
        EXPECT_EQ(w.lvMedications.ListItems()(30).Text(), "300001");
    });
}

TEST_F(ProfileTest, AFailedReadIsToldAndListsNothing) {
    RecordWalks([](const varnix::ScreenedWalk &, std::vector<std::string> &, std::string &error) {
        error = "The index is being rebuilt.";
        return false;
    });
    Robot::Get().ExpectMsgBox("PRESCRIPTION");
    InProfile([&](frmMedProf &w) {
        EXPECT_EQ(w.lvMedications.ListItems().Count(), 0) << "no \"none found\" for a failure";
        // The filter shows what is held, and reads nothing again.
        Robot::Get().Click(w.ckActiveOnly);
        EXPECT_EQ(w.lvMedications.ListItems().Count(), 0);
        EXPECT_EQ(Finishes().size(), 1u);
    });
}

TEST_F(ProfileTest, DateColumnsSortLatestFirstAndTextColumnsAsText) {
    InProfile([&](frmMedProf &w) {
        Robot::Get().Click(w.ckActiveOnly);
        zor::ListView &lv = w.lvMedications;
        // "Last Fill": latest first, equal dates in their order, empties last.
        const std::vector<std::string> byLastFill = {"200011", "200006", "200004", "200002",
                                                     "200001", "200008", "200007", "200005",
                                                     "200003", "200012"};
        Robot::Get().ClickColumn(lv, 7);
        EXPECT_EQ(Numbers(lv), byLastFill);
        Robot::Get().ClickColumn(lv, 7);
        EXPECT_EQ(Numbers(lv), byLastFill) << "the same order again";
        EXPECT_EQ(Rows(lv)[0], kAll[0]) << "rows move whole";
        // "Issued": the list's order reversed... which it already is.
        Robot::Get().ClickColumn(lv, 6);
        EXPECT_EQ(Numbers(lv), Numbers(lv));
        std::vector<std::string> newest;
        for (const std::string &r : kAll)
            newest.push_back(r.substr(0, 6));
        EXPECT_EQ(Numbers(lv), newest);

        // Quantity, remarks and days: nothing moves.
        Robot::Get().ClickColumn(lv, 7);
        for (int column : {5, 8, 9}) {
            Robot::Get().ClickColumn(lv, column);
            EXPECT_EQ(Numbers(lv), byLastFill) << "column " << column;
        }
        // "#Refills" compares as text: "10" before "2".
        Robot::Get().ClickColumn(lv, 10);
        const std::vector<std::string> sorted = Numbers(lv);
        auto at = [&](const std::string &n) {
            return std::find(sorted.begin(), sorted.end(), n) - sorted.begin();
        };
        EXPECT_LT(at("200002"), at("200003")) << "10 refills before 2";
        EXPECT_LT(at("200003"), at("200001")) << "2 refills before 3";
        EXPECT_LT(at("200011"), at("200008")) << "0 refills before 1";
        Robot::Get().ClickColumn(lv, 10);
        EXPECT_EQ(Numbers(lv), sorted) << "a second click keeps the direction";
        // "RX#" by its text.
        Robot::Get().ClickColumn(lv, 1);
        EXPECT_EQ(Numbers(lv).front(), "200001");
        EXPECT_EQ(Numbers(lv).back(), "200012");
        // The filter lists afresh, in the server's order reversed.
        Robot::Get().Click(w.ckActiveOnly);
        Robot::Get().Click(w.ckActiveOnly);
        EXPECT_EQ(Numbers(lv), newest);
    });
}

TEST_F(ProfileTest, KeysGateThePickersRefreshAndPrint) {
    struct Case {
        std::vector<std::string> keys;
        bool programmer;
        bool pickers, refresh, print;
    };
    const Case cases[] = {
        {{"ZORRXMPD", "ZORRXMPR", "ZORRXMPP"}, false, true, true, true},
        {{}, false, false, false, false},
        {{"ZORRXMPR"}, false, false, true, false},
        {{}, true, true, true, true},
    };
    for (const Case &k : cases) {
        std::vector<std::string> keys = k.keys;
        keys.push_back("ZORRXMP");
        SetKeys(keys, k.programmer);
        gbRXArraysLoaded = kFalse;
        InProfile([&](frmMedProf &w) {
            EXPECT_EQ(w.DTPickerMedProStartDate.Enabled(), k.pickers);
            EXPECT_EQ(w.DTPickerMedProEndDate.Enabled(), k.pickers);
            EXPECT_EQ(w.cmdRefresh.Enabled(), k.refresh);
            EXPECT_EQ(w.cmdPrint.Enabled(), k.print);
            EXPECT_TRUE(w.cmdExit.Enabled());
            EXPECT_TRUE(w.ckActiveOnly.Enabled());
        });
    }
}

TEST_F(ProfileTest, TheChartsPrescriptionArraysAreLeftAlone) {
    InChart([&](frmChart &c) {
        Robot::Get().ClickTab(c.tabChart, frmChart::TabMeds);
        InWindow<frmMedProf>(
            "frmMedProf", [&] { Robot::Get().Click(c.cmdMedProfile); },
            [&](frmMedProf &w) {
                EXPECT_EQ(gnRXCount, 2) << "the chart's own read";
                Robot::Get().Click(w.ckActiveOnly);
                Robot::Get().Click(w.cmdRefresh);
                EXPECT_EQ(w.lvMedications.ListItems().Count(), 4);
                Robot::Get().Click(w.cmdExit);
            });
        EXPECT_EQ(gnRXCount, 2);
        EXPECT_EQ(gbRXArraysLoaded, kTrue);
        EXPECT_EQ(gaRXNumber.size(), 3u);
        EXPECT_EQ(gaRXNumber[2], "200002");
        // A second press opens the window without the chart's read, and the
        // window reads its own rows again.
        const size_t walks = Finishes().size();
        InWindow<frmMedProf>(
            "frmMedProf", [&] { Robot::Get().Click(c.cmdMedProfile); },
            [&](frmMedProf &w) { EXPECT_EQ(w.lvMedications.ListItems().Count(), 4); });
        EXPECT_EQ(Finishes().size(), walks + 1);
    });
}

TEST_F(ProfileTest, ThePickersTakeTheViewWithinTheirRange) {
    gsDataViewStart = "01/01/05";
    InProfile([&](frmMedProf &w) {
        EXPECT_EQ(w.DTPickerMedProStartDate.MinDate(), rt::DateSerial(1950, 1, 1)->Serial());
        EXPECT_EQ(w.DTPickerMedProEndDate.MaxDate(), rt::DateSerial(2099, 12, 31)->Serial());
        EXPECT_EQ(w.DTPickerMedProStartDate.Value(), rt::DateSerial(2005, 1, 1)->Serial());
        EXPECT_EQ(w.DTPickerMedProEndDate.Value(), rt::DateSerial(2005, 12, 31)->Serial());
        // A date past the end stops at it.
        Robot::Get().Type(w.DTPickerMedProEndDate, "01/01/2150");
        EXPECT_EQ(w.DTPickerMedProEndDate.Value(), rt::DateSerial(2099, 12, 31)->Serial());
        Robot::Get().Click(w.cmdRefresh);
    });
    EXPECT_EQ(Finishes().back(), "01/01/2005`12/31/2099`10`0`2");
}

} // namespace pharmacy_profile_test_cases
