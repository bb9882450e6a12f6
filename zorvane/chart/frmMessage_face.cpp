// The loading window's face-sheet members: step 8 of a chart load.
#include "zorvane/chart/facesheet.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/common/globals.h"
#include "zorvane/startup/frmMessage.h"

namespace zorvane {

void frmMessage::GetFaceData() {
    if (!FetchFaceSheet()) return;
    Sections.ClearFlags();
    SetFaceData();
    DisplayFaceData();
}

void frmMessage::SetFaceData() {
    SplitFaceSheet(gsFaceSheetReply, Sections);
}

void frmMessage::DisplayFaceData() {
    if (frmChart *chart = frmChart::Current()) ShowFaceSheetRows(Sections, chart->lvReferralRec);
}

} // namespace zorvane
