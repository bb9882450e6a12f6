#include "zorvane/chart/frmChart_face.h"

#include "platform/forms/environment.h"
#include "zorvane/chart/chart.h"
#include "zorvane/common/globals.h"
#include "zorvane/startup/frmMessage.h"

namespace zorvane {

void frmChart::FaceTab::Connect() {
    // Step 8 of a chart load is the loading window's.
    ChartLoaders().GetFaceData = [] {
        for (zor::Form *form : zor::Forms())
            if (auto *message = dynamic_cast<frmMessage *>(form)) {
                message->GetFaceData();
                return;
            }
        frmMessage unseen;
        unseen.GetFaceData();
    };
}

frmChart::FaceTab::FaceTab(frmChart &chart) : TabPart(chart) {
    f.lvReferralRec.Move(120, 540, 9450, 4440);
    f.cmdPrintFaceSheet.Move(120, 5100, 1455, 375);
    f.cmdEnvoySubmit.Move(1695, 5100, 1815, 375);
    f.cmdEnvoySubmit.SetVisible(false);
}

// The window's own face-sheet members do what the loading window's do, on
// the window's own sections.
void frmChart::GetFaceData() {
    if (!FetchFaceSheet()) return;
    Face().Sections.ClearFlags();
    SetFaceData();
    DisplayFaceData();
}

void frmChart::SetFaceData() {
    SplitFaceSheet(gsFaceSheetReply, Face().Sections);
}

void frmChart::DisplayFaceData() {
    ShowFaceSheetRows(Face().Sections, lvReferralRec);
}

} // namespace zorvane
