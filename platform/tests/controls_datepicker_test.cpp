// Date picker: value as a day number, the "no date" check box, limits,
// Change from code and from the user's keys.
#include "platform/controls/datepicker.h"
#include "platform/forms/form.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/robot.h"

#include <gtest/gtest.h>

using namespace zor;
using zor::robot::Robot;

namespace {

struct DatePickerTest : ::testing::Test {
    DatePickerTest() {
        dtp.Move(120, 120, 1800, 315);
        // Counts every Change, so a test can tell whether a call raised the event.
        dtp.Change = [this] { ++changes; };
        f.Show();
    }
    // Checks at the end of each test that every Robot step was used.
    void TearDown() override { Robot::Get().CheckAllUsed(); }
    Form f{"frmDates"};
    DatePicker dtp{f, "dtpVisit"};
    int changes = 0;
};

TEST_F(DatePickerTest, DayNumbersCountFromTheEndOf1899) {
    struct Case {
        int y, m, d;
        double serial;
    } cases[] = {{1899, 12, 30, 0}, {1900, 1, 1, 2}, {2000, 1, 1, 36526}, {2026, 12, 12, 46368}};
    for (auto &c : cases) {
        EXPECT_EQ(DateSerialOf(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
        int y, m, d;
        DateParts(c.serial, y, m, d);
        // Packs a date as yyyymmdd so that a mismatch shows as one number.
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
    }
    // A time of day before day 0 stays on its own day, as the run time counts it.
    const double early = rt::MakeDateTime(1899, 12, 29, 6, 0, 0)->Serial();
    int y, m, d;
    // The serial lies before day 0 but still belongs to 29 December, not the day before.
    DateParts(early, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
    dtp.SetValue(early);
    EXPECT_EQ(dtp.Value(), early);
    EXPECT_EQ(dtp.Day(), 29);
}

TEST_F(DatePickerTest, ValueFromCodeRaisesChangeOnceAndShowsTheShortDate) {
    dtp.SetValue(DateSerialOf(2024, 3, 15));
    // The same value again raises no Change, so the count stays at 1.
    dtp.SetValue(DateSerialOf(2024, 3, 15));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(dtp.Text(), "3/15/2024");
    EXPECT_EQ(dtp.Year(), 2024);
    EXPECT_EQ(dtp.Month(), 3);
    EXPECT_EQ(dtp.Day(), 15);
    dtp.SetFormat(dtpCustom);
    dtp.SetCustomFormat("MM/dd/yyyy");
    EXPECT_EQ(dtp.Text(), "03/15/2024");
}

TEST_F(DatePickerTest, TheCheckBoxMeansNoDateUntilADateIsSet) {
    dtp.SetCheckBox(true);
    EXPECT_FALSE(dtp.IsNull());
    dtp.SetChecked(false);
    EXPECT_TRUE(dtp.IsNull());
    EXPECT_EQ(dtp.Text(), "");
    // Unchecking the box raises Change and shows no text.
    EXPECT_EQ(changes, 1);
    dtp.SetValue(DateSerialOf(2020, 2, 29));
    EXPECT_FALSE(dtp.IsNull());
    EXPECT_TRUE(dtp.Checked());
    // Setting a value ticks the box again and raises a second Change.
    EXPECT_EQ(changes, 2);
    // Without the check box there is always a date.
    dtp.SetCheckBox(false);
    EXPECT_FALSE(dtp.IsNull());
}

TEST_F(DatePickerTest, LimitsHoldTheValueInside) {
    dtp.SetMinDate(DateSerialOf(2020, 1, 1));
    dtp.SetMaxDate(DateSerialOf(2020, 12, 31));
    dtp.SetValue(DateSerialOf(2019, 6, 1));
    // A value outside the limits is moved to the nearer limit.
    EXPECT_EQ(dtp.Value(), DateSerialOf(2020, 1, 1));
    dtp.SetValue(DateSerialOf(2021, 6, 1));
    EXPECT_EQ(dtp.Value(), DateSerialOf(2020, 12, 31));
}

TEST_F(DatePickerTest, TheUsersKeysChangeTheDate) {
    dtp.SetValue(DateSerialOf(2024, 3, 15));
    // Reset after the setup value, so only the key's Change is counted.
    changes = 0;
    Robot::Get().PressKey(dtp, vbKeyUp);
    EXPECT_NE(dtp.Value(), DateSerialOf(2024, 3, 15));
    EXPECT_EQ(changes, 1);
}

} // namespace
