/*
 * Places the women's health list and, beneath it, its two buttons side by side; the list uses the
 * fixed-width Courier New.
 */
#include "zorvane/chart/frmChart_womens.h"

#include "zorvane/chart/chart.h"
#include "zorvane/common/globals.h"

namespace zorvane {

void frmChart::WomensTab::Connect() {}

frmChart::WomensTab::WomensTab(frmChart &chart) : TabPart(chart) {
    f.lvTarselDisplay.Move(120, 540, 9450, 4440);
    f.lvTarselDisplay.SetFontName("Courier New");
    f.cmdTarselDisplay.Move(120, 5100, 1455, 375);
    f.cmdPrintWomensHlth.Move(1695, 5100, 1455, 375);
}

} // namespace zorvane
