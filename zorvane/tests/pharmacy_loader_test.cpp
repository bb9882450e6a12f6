// The prescription windows' loader: the last 365 days of the patient's
// prescriptions in the shared arrays, through the chart's own read.
#include "pharmacy_env.h"

#include "zorvane/pharmacy/prescriptions.h"

using namespace zorvane;
using namespace pharmacy_env;

namespace {

class LoaderTest : public PharmacyTest {
protected:
    int Reads() { return env->Server().requestCount("WEX GENLIST"); }
};

} // namespace

TEST_F(LoaderTest, TheLastYearOnceUntilTheFlagIsCleared) {
    // The window runs from 01/01/05 (a month's first day) through 01/01/06.
    rt::SetFixedNow(*rt::MakeDateTime(2006, 1, 1, 10, 0));
    gsDefaultPatientStatus = "OUTPATIENT";
    LoadPatientPrescriptions();
    EXPECT_EQ(gbRXArraysLoaded, kTrue);
    EXPECT_EQ(gbPharmacyPatient, kTrue);
    ASSERT_EQ(gnRXCount, 2);
    EXPECT_EQ(gaRXNumber[1], "200001");
    EXPECT_EQ(gaRXIssueDate[1], "01/10/05");
    EXPECT_EQ(gaRXNumber[2], "200002");
    EXPECT_EQ(zor::Screen::MousePointer(), zor::vbDefault);
    const int reads = Reads();
    LoadPatientPrescriptions();
    EXPECT_EQ(Reads(), reads) << "current arrays are not read again";
    EXPECT_EQ(gnRXCount, 2);

    // A year later neither is in the window.
    rt::SetFixedNow(*rt::MakeDateTime(2007, 1, 1, 10, 0));
    gbRXArraysLoaded = kFalse;
    LoadPatientPrescriptions();
    EXPECT_EQ(gbRXArraysLoaded, kTrue);
    EXPECT_EQ(gnRXCount, 0);
    EXPECT_EQ(gaRXNumber.size(), 2u) << "one empty element";
}

TEST_F(LoaderTest, NoPharmacyRecordAndAFailedRead) {
    rt::SetFixedNow(*rt::MakeDateTime(2006, 1, 1, 10, 0));
    gsPatientIEN = "4";
    LoadPatientPrescriptions();
    EXPECT_EQ(gbPharmacyPatient, kFalse);
    EXPECT_EQ(gnRXCount, 0);
    EXPECT_EQ(gbRXArraysLoaded, kTrue);

    // A read the server refuses leaves nothing loaded.
    gsPatientIEN = "1";
    gbRXArraysLoaded = kFalse;
    env->Disconnect();
    LoadPatientPrescriptions();
    EXPECT_EQ(gnRXCount, 0);
    EXPECT_EQ(gbRXArraysLoaded, kFalse);
}
