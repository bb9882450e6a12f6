#include "zorvane/chart/frmChart_educ.h"

#include "zorvane/chart/chart.h"
#include "zorvane/chart/chartlists.h"
#include "zorvane/common/globals.h"

namespace zorvane {

void frmChart::EducTab::Connect() {
    ChartLoaders().GetEducationData = [] {
        if (frmChart *chart = frmChart::Current()) GetEducationData(chart->lvEDProto);
    };
}

// The entry windows the immunization loaders loaded go with the chart.
void frmChart::EducTab::Unload() {
    UnloadHiddenImmEntryWindows();
}

frmChart::EducTab::EducTab(frmChart &chart) : TabPart(chart) {
    zor::Label &title = f.Lblsheet.Add(10, f.tabChart.Page(TabEduc), "Patient Education");
    title.Move(120, 480, 9450, 375);
    title.SetAlignment(zor::vbCenter);
    title.SetFontSize(13.5);
    title.SetForeColor(zor::vbBlue);
    f.tabPolvan.Move(120, 900, 9450, 4140);
    f.lvImmHistory.Move(120, 480, 4575, 3000);
    f.lvImmForecast.Move(4815, 480, 4455, 3000);
    int left = 120;
    for (zor::CommandButton *b : {&f.cmdImmAdd, &f.cmdImmEdit, &f.cmdSkinAdd, &f.cmdSkinEdit}) {
        b->Move(left, 3600, 1815, 375);
        left += 1935;
    }
    f.lvEDProto.Move(120, 480, 9150, 3000);
    f.cmdEducAdd.Move(120, 3600, 1215, 375);
    f.cmdEducEdit.Move(1455, 3600, 1215, 375);
    f.cmdEdProPrint.Move(2790, 3600, 1215, 375);
    f.cmdEdProtocol.Move(120, 5100, 1815, 375);
    f.tabPolvan.GotFocus = [this] { f.oActiveTabControl = &f.tabPolvan; };
}

} // namespace zorvane
