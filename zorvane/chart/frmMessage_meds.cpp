// The loading window's medication steps: steps 5 and 6 of a chart load.
#include "platform/forms/environment.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/chart/frmChart_meds.h"
#include "zorvane/chart/medications.h"
#include "zorvane/common/globals.h"
#include "zorvane/startup/frmMessage.h"

namespace zorvane {

void frmMessage::GetPolvanMedData() {
    frmChart *chart = frmChart::Current();
    if (!chart) return;
    if (chart->Meds().ReadVisitMedications(gsDataViewStart, gsDataViewEnd))
        chart->Meds().KeepLoadedRange(gsDataViewStart, gsDataViewEnd);
}

void frmMessage::LoadPharmacySiteParameters() {
    ReadPharmacySiteParameters(false);
}

} // namespace zorvane
