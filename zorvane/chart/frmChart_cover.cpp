/*
 * Builds the Cover page of tabChart: a centred, bold, 18-point title, a stretched picture loaded
 * from the Help folder under the program's path, and the alerts frame and facility label, which
 * are placed but left hidden.
 */
#include "zorvane/chart/frmChart_cover.h"

#include "platform/forms/environment.h"
#include "zorvane/chart/chart.h"
#include "zorvane/common/globals.h"

namespace zorvane {

// Nothing is connected here: the Cover tab has no loaders, openers or print commands.
void frmChart::CoverTab::Connect() {}

frmChart::CoverTab::CoverTab(frmChart &chart) : TabPart(chart) {
    zor::TabPage &page = f.tabChart.Page(TabCover);
    lblCover = std::make_unique<zor::Label>(page, "lblCover", "Cover");
    lblCover->Move(120, 600, 9450, 495);
    lblCover->SetAlignment(zor::vbCenter);
    lblCover->SetFontSize(18);
    lblCover->SetFontBold(true);
    lblCover->SetForeColor(zor::RGB(0, 0, 128));
    f.CovImage.Move(3840, 1320, 1920, 1920);
    f.CovImage.SetStretch(true);
    f.CovImage.LoadPicture(zor::App::Path() + "/Help/zorvane.png");
    f.frCovAlerts.Move(120, 3420, 9450, 1800);
    f.lvCovAlerts.Move(120, 255, 9210, 1425);
    f.frCovAlerts.SetVisible(false);
    f.lblFacility.Move(120, 5280, 9450, 255);
    f.lblFacility.SetVisible(false);
}

} // namespace zorvane
