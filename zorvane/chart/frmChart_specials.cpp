#include "zorvane/chart/frmChart_specials.h"

#include "zorvane/chart/chart.h"
#include "zorvane/common/globals.h"

namespace zorvane {

void frmChart::SpecialsTab::Connect() {}

frmChart::SpecialsTab::SpecialsTab(frmChart &chart) : TabPart(chart) {
    f.cmdDiabCare.Move(251, 418, 2663, 373);
    f.cmdReferredCare.Move(3075, 418, 2663, 373);
    f.cmdAllergyTrack.Move(5925, 418, 2488, 373);
    f.cmdSuicide.Move(8575, 418, 1118, 373);
    f.frSpecials.Move(138, 855, 9450, 4275);
    f.lvSpecials.Move(120, 225, 9210, 3420);
    f.cmdPrintSpec.Move(7380, 3720, 1780, 435);
    f.cmdTroubleShoot.Move(8865, 5520, 1118, 388);
    f.cmdTroubleShoot.SetVisible(false);
}

void frmChart::GetDBSum() {}
void frmChart::GetReferralData() {}
void frmChart::LoadRefs() {}
void frmChart::GetMore(int /*row*/) {}
void frmChart::GetSiteParameters() {}

} // namespace zorvane
