#include "zorvane/chart/frmChart_face.h"

#include "zorvane/chart/chart.h"
#include "zorvane/common/globals.h"

namespace zorvane {

void frmChart::FaceTab::Connect() {}

frmChart::FaceTab::FaceTab(frmChart &chart) : TabPart(chart) {
    f.lvReferralRec.Move(120, 540, 9450, 4440);
    f.cmdPrintFaceSheet.Move(120, 5100, 1455, 375);
    f.cmdEnvoySubmit.Move(1695, 5100, 1815, 375);
    f.cmdEnvoySubmit.SetVisible(false);
}

void frmChart::GetFaceData() {}
void frmChart::SetFaceData() {}
void frmChart::DisplayFaceData() {}

} // namespace zorvane
