// What the two trend windows (lab results and measurements) share: the
// right-hand frame with the numbered result table, the graph under it, the
// numbers-only switch, "+" to enlarge the table, Print, the choice of an
// item in the window's item list, sorting by column, and the printed
// report (graph and table).
//
// A window derives from TrendWindow, builds its item list and its own
// controls, hands the item list to ConnectItemList, and ends its result
// routine with DrawingDecision(). The item list and the result table are
// read as the user sees them; the graph follows the table's rows in the
// order they stood when it was drawn.
#pragma once

#include "platform/controls/commondialog.h"
#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"
#include "platform/graph/graphcontrol.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace zorvane {

// The three readings of a text the trend windows use.
// The value text of a cell: the part before its first blank.
std::string TrendValueText(const std::string &cell);
// The leading number of a text ("5.2 H" 5.2, "<5" 0).
double TrendLeadingNumber(const std::string &text);
// Whether the whole text is a number (blanks around allowed; "" is not).
bool TrendIsNumeric(const std::string &text);
// The positions of the values in the order of their times, oldest first;
// values of the same time keep their order. The table and the graph run
// from the first reading to the last.
std::vector<size_t> OldestFirst(const std::vector<double> &when);

class TrendWindow : public zor::Form {
public:
    struct Layout {
        const char *resultsName;  // "lvLabTrendResults" / "lvMeasResults"
        const char *valueCaption; // "Results" / "Value"
        int valueWidth;           // in widths of "X"
        bool refRange;            // the lab window's fourth column
        int frameLeft, frameWidth; // frResults
        int numericLeft;          // ckNumeric
        int resultsTop;           // the table
        int printLeft, printTop;  // cmdPrint
    };

    TrendWindow(const std::string &formName, const Layout &layout);

    zor::CommandButton cmdExit{*this, "cmdExit", "&Close"};
    zor::Label lblName{*this, "lblName"};
    zor::Label lblSex{*this, "lblSex"};
    zor::Label lblDOB{*this, "lblDOB"};
    zor::Label lblAge{*this, "lblAge"};
    zor::Label lblSSN{*this, "lblSSN"};
    zor::Label lblChartNo{*this, "lblChartNo"};
    zor::Frame frResults{*this, "frResults"};
    zor::CommandButton cmdPlus{frResults, "cmdPlus", "+"};
    zor::ListView lvResults; // named by the window
    zor::CheckBox ckNumeric{frResults, "ckNumeric", "&Graph Numbers Only"};
    zor::Graph grphTrends{frResults, "grphTrends"};
    zor::CommandButton cmdPrint{frResults, "cmdPrint", "Print"};
    zor::CommonDialog cdlPrinter{*this, "cdlPrinter"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    bool bNumbersOnly = false;
    int16_t nListHeight = 0;

    // Sets up the graph from the result table and draws it.
    void GraphItems();
    // The largest value of the table (never below 0).
    float GetMaxVal();
    // True when the value text of some row is not numeric.
    bool HasNonNumericResult();
    // Prints graph and table; false when nothing was printed (the user was
    // told why).
    bool PrintGraph();
    void PrintGrphHeading(const std::string &title, int16_t page);

    // The graph shown empty, as the window loads it.
    void ShowEmptyGraph();
    // The last step of the window's result routine.
    void DrawingDecision();
    // The graph's title as it reads it back.
    std::string GraphTitle();

protected:
    // The window's item list: its presses, clicks and column clicks.
    void ConnectItemList(zor::ListView &list);
    // Export (the lab window) sits beside Print and follows it.
    void SetExportButton(zor::CommandButton *button) { export_ = button; }
    // The window takes the chosen item (upper case) and fills its table.
    virtual void ItemChosen(const std::string &item) = 0;
    // The window's result routine, run again by the numbers-only switch.
    virtual void RunResults() = 0;
    // The result table's columns, as the Part designs them.
    void AddResultColumns();
    // One label of the patient's banner: its place and tip; banner labels
    // are yellow.
    struct BannerPlace {
        zor::Label &label;
        int left, top, width, height;
        const char *tip;
    };
    void PlaceBanner(std::initializer_list<BannerPlace> places);
    // The window as it loads: the item list's columns (`itemCaption`,
    // "Items"), the result table's, the patient's banner, the empty graph;
    // numbers-only off, Print, Export and "+" disabled.
    void StartItemList(zor::ListView &items, const char *itemCaption);

private:
    void ckNumeric_Click();
    void cmdPlus_Click();
    void cmdPrint_Click();
    void ItemClick(zor::ListItem &row);
    void SetPrintButtons(bool on);

    Layout layout_;
    zor::ListView *items_ = nullptr;
    zor::CommandButton *export_ = nullptr;
    bool rowHit_ = false;
    int rowIndex_ = 0;
};

} // namespace zorvane
