#include "zorvane/chart/frmChart_womens.h"

#include "zorvane/chart/chart.h"
#include "zorvane/chart/summaryload.h"
#include "zorvane/common/globals.h"

namespace zorvane {

void frmChart::WomensTab::Connect() {}

frmChart::WomensTab::WomensTab(frmChart &chart)
    : TabPart(chart),
      frWomensHlth(chart.tabChart.Page(TabWomens), "frWomensHlth", " Women's Health") {
    zor::Label &title = f.Lblsheet.Add(11, f.tabChart.Page(TabWomens), "Women's Health");
    title.Move(120, 480, 9450, 375);
    title.SetAlignment(zor::vbCenter);
    title.SetFontSize(13.5);
    title.SetForeColor(zor::vbBlue);
    f.cmdTarselDisplay.SetCaption("Display");
    f.cmdTarselDisplay.Move(120, 900, 1455, 375);
    frWomensHlth.Move(120, 1380, 9510, 4080);
    // The frame stands behind what it surrounds.
    frWomensHlth.ZOrder(1);
    f.lvTarselDisplay.Move(240, 1620, 9270, 3240);
    f.lvTarselDisplay.SetFontName("Courier New");
    f.lvTarselDisplay.SetView(zor::lvwReport);
    f.lvTarselDisplay.SetHideColumnHeaders(true);
    f.lvTarselDisplay.ColumnHeaders().Clear();
    // Wider than the list: a long line scrolls rather than being cut.
    f.lvTarselDisplay.ColumnHeaders().Add(-1, "", "", 15000);
    f.cmdPrintWomensHlth.SetCaption("Print");
    f.cmdPrintWomensHlth.Move(240, 4980, 1455, 375);

    f.cmdTarselDisplay.Click = [] { GetWomensHealthData(); };
}

} // namespace zorvane
