// The data-view dialog, opened by the chart's "Change View" and by the
// start-up window's visit defaults: OK without a change, Cancel, a start
// after the end, the chart's reload and the defaults kept in the registry.
#include "chart_env.h"
#include "startup_env.h"

#include "platform/registry/registry.h"
#include "zorvane/clinical/frmChangeVView.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/startup/frmOptions.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace clinical_changeview_test_cases {

using namespace zorvane;
using chart_env::ChartTest;
using zor::robot::Robot;

std::string PickerText(const zor::DatePicker &p) {
    return rt::Format(rt::DateTime::FromSerial(p.Value()), "mm/dd/yy");
}

// The user types the date into the picker.
void SetPicker(zor::DatePicker &p, const std::string &text) {
    Robot::Get().Type(p, text);
}

class ChangeViewTest : public ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        Openers().ChangeView = ShowChangeView;
        gsDataViewStart = "01/01/26";
        gsDataViewEnd = "12/12/26";
        gnViewOption = 1;
        gnViewNumber = 10;
    }
    // Clicks "Change View" in the chart; `inside` runs in the open dialog.
    void ChangeView(frmChart &c, const std::function<void(frmChangeVView &)> &inside) {
        Robot::Get().OnModal("frmChangeVView",
                             [&](zor::Form &f) { inside(dynamic_cast<frmChangeVView &>(f)); });
        Robot::Get().Click(c, "cmdChangeVView");
    }
};

TEST_F(ChangeViewTest, OKWithoutAChangeSetsTheRangeViewAndReloads) {
    InChart([&](frmChart &c) {
        const size_t before = Requests().size();
        ChangeView(c, [&](frmChangeVView &d) {
            // The activation has shown the dates and set the number.
            EXPECT_EQ(gnViewNumber, 9999);
            EXPECT_EQ(PickerText(d.DTPickerStartDate), "01/01/26");
            EXPECT_EQ(PickerText(d.DTPickerEndDate), "12/12/26");
            EXPECT_EQ(d.Caption(), "Change Data View");
            Robot::Get().Click(d.cmdOK);
        });
        EXPECT_EQ(gbDialogOK, kTrue);
        EXPECT_EQ(gnViewOption, 2);
        EXPECT_EQ(gnViewNumber, 9999);
        EXPECT_EQ(gsDataViewStart, "01/01/26");
        EXPECT_EQ(gsDataViewEnd, "12/12/26");
        EXPECT_EQ(gsDataViewStartFM, "3260101");
        EXPECT_EQ(gsDataViewEndFM, "3261212");
        ASSERT_EQ(Requests().size(), before + 1);
        EXPECT_EQ(Requests().back(), "ZOR CHARTDATA^7^2^9999^01/01/26^12/12/26");
    });
}

TEST_F(ChangeViewTest, CancelKeepsDatesAndOptionButNotTheNumber) {
    InChart([&](frmChart &c) {
        const size_t before = Requests().size();
        ChangeView(c, [&](frmChangeVView &d) {
            SetPicker(d.DTPickerStartDate, "02/02/25");
            Robot::Get().Click(d.cmdCancel);
        });
        EXPECT_EQ(gbDialogOK, kFalse);
        EXPECT_EQ(gsDataViewStart, "01/01/26");
        EXPECT_EQ(gsDataViewEnd, "12/12/26");
        EXPECT_EQ(gnViewOption, 1);
        EXPECT_EQ(gnViewNumber, 9999);
        EXPECT_EQ(Requests().size(), before);
    });
}

TEST_F(ChangeViewTest, AStartAfterTheEndIsPassedOn) {
    InChart([&](frmChart &c) {
        ChangeView(c, [&](frmChangeVView &d) {
            SetPicker(d.DTPickerStartDate, "12/12/26");
            SetPicker(d.DTPickerEndDate, "01/05/26");
            Robot::Get().Click(d.cmdOK);
        });
        EXPECT_EQ(gsDataViewStart, "12/12/26");
        EXPECT_EQ(gsDataViewEnd, "01/05/26");
        EXPECT_EQ(gsDataViewEndFM, "3260105");
        EXPECT_EQ(Requests().back(), "ZOR CHARTDATA^7^2^9999^12/12/26^01/05/26");
    });
}

// The start-up window's visit defaults: what OK leaves is kept in the
// registry; Cancel keeps nothing.
class VisitDefaultsTest : public startup_env::StartupTest {
protected:
    void TearDown() override {
        w.reset();
        Openers() = StartupOpeners{};
        StartupTest::TearDown();
    }
    static std::string Stored(const std::string &name) {
        std::string v = "<missing>";
        zor::registry::GetValue(zor::registry::Hive::CurrentUser,
                                "Software\\Qorvel\\Zorvane\\Defaults", name, v);
        return v;
    }
    std::unique_ptr<frmOptions> w;
};

TEST_F(VisitDefaultsTest, TheDialogsRangeIsKeptAsTheVisitDefaults) {
    StartStandIn({});
    SignOnAs("CLERK123", "CLERK!456");
    w = std::make_unique<frmOptions>();
    w->Show();
    Openers().ChangeView = ShowChangeView;
    const std::string start = Stored("StartDate");
    Robot::Get().OnModal("frmChangeVView", [](zor::Form &f) {
        auto &d = dynamic_cast<frmChangeVView &>(f);
        SetPicker(d.DTPickerStartDate, "03/04/24");
        Robot::Get().Click(d.cmdCancel);
    });
    Robot::Get().ClickMenu(*w, "mnuDefVisits");
    EXPECT_EQ(Stored("StartDate"), start);
    Robot::Get().OnModal("frmChangeVView", [](zor::Form &f) {
        auto &d = dynamic_cast<frmChangeVView &>(f);
        SetPicker(d.DTPickerStartDate, "03/04/24");
        SetPicker(d.DTPickerEndDate, "05/06/25");
        Robot::Get().Click(d.cmdOK);
    });
    Robot::Get().ClickMenu(*w, "mnuDefVisits");
    EXPECT_EQ(Stored("StartDate"), "03/04/24");
    EXPECT_EQ(Stored("EndDate"), "05/06/25");
    EXPECT_EQ(Stored("ViewOption"), " 2");
    EXPECT_EQ(Stored("ViewNumber"), " 9999");
}

} // namespace clinical_changeview_test_cases
