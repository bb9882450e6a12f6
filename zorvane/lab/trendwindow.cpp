/*
 * Shared machinery for the trend windows: the numbered result table, its graph, the "+"
 * enlargement, the numbers-only switch and the printed graph report. A derived window supplies the
 * layout, lists its items and passes the item list to ConnectItemList. On a choice, ItemChosen
 * fills lvResults and calls DrawingDecision, and the numbers-only switch reruns the same routine
 * through RunResults. DrawingDecision reads the table back to decide whether GraphItems draws it,
 * and Print and Export follow whether a drawing exists. The graph control is driven by property
 * ids through Put and Get, and PrintGraph renders it to an image before placing it on the page
 * above the table.
 */
#include "zorvane/lab/trendwindow.h"

#include "platform/forms/environment.h"
#include "platform/printer/printer.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/reports.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zorvane {

namespace {

using zor::com::InvokeKind;
using zor::com::Variant;
namespace gid = zor::graph;

constexpr long kTrendDarkRed = 0x000080;
constexpr long kTrendYellow = 0x00FFFF;
// Column 0 is "No." and column 1 "Date/Time", so value text such as "5.2 H" sits in sub-item 2.
constexpr int kValueColumn = 2; // sub-item of the value column

// Sets one graph property by id and returns the call's status; GraphItems checks it where the
// point count may be refused.
long Put(zor::Graph &g, long id, Variant value) {
    std::vector<Variant> args{std::move(value)};
    Variant ignored;
    return g.Invoke(id, InvokeKind::PropertyPut, args, ignored);
}

// Reads one graph property; the call's status is not looked at.
Variant Get(zor::Graph &g, long id) {
    std::vector<Variant> args;
    Variant result;
    g.Invoke(id, InvokeKind::PropertyGet, args, result);
    return result;
}

// The picture of the graph for the page, from memory: at 200 dots to the
// inch it stays sharp on paper.
QImage GraphPicture(zor::Graph &graph, double widthTwips, double heightTwips) {
    const int w = std::clamp(int(widthTwips / 1440 * 200), 200, 4000);
    const int h = std::clamp(int(heightTwips / 1440 * 200), 100, 4000);
    return graph.Engine().Render(w, h);
}

} // namespace

// "5.2 mg/dL" gives "5.2". A cell with no blank is returned whole, and a leading blank gives "".
std::string TrendValueText(const std::string &cell) {
    const size_t blank = cell.find(' ');
    return blank == std::string::npos ? cell : cell.substr(0, blank);
}

// A non-finite reading becomes 0, so the graph's scaling and GetMaxVal stay finite.
double TrendLeadingNumber(const std::string &text) {
    const double v = rt::Val(text);
    return std::isfinite(v) ? v : 0;
}

bool TrendIsNumeric(const std::string &text) {
    return rt::IsNumeric(text);
}

// stable_sort over indices keeps equal times in input order: times {5, 3, 5} give {1, 0, 2}. The
// caller maps these back to its own record positions.
std::vector<size_t> OldestFirst(const std::vector<double> &when) {
    std::vector<size_t> order(when.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return when[a] < when[b]; });
    return order;
}

// Most positions come from the layout: the frame's left edge and width, the switch, the table's
// top and Print. Table and graph are inset 120 on each side of the frame, and "+" sits 375 in from
// its right edge, so a wider frame moves them with it. Close is the cancel button, so Escape
// unloads.
TrendWindow::TrendWindow(const std::string &formName, const Layout &layout)
    : Form(formName), lvResults(frResults, layout.resultsName), layout_(layout) {
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 9510, 6825);
    cmdExit.SetCancel(true);

    frResults.Move(layout.frameLeft, 0, layout.frameWidth, 6795);
    frResults.SetForeColor(kTrendDarkRed);
    ckNumeric.Move(layout.numericLeft, 2010, 1920, 225);
    cmdPlus.Move(layout.frameWidth - 375, 180, 255, 255);
    zor::FontSpec bold;
    bold.Name = "MS Sans Serif";
    bold.Size = 8.25;
    bold.Bold = true;
    cmdPlus.SetFont(bold);
    lvResults.Move(120, layout.resultsTop, layout.frameWidth - 240, 1500);
    lvResults.SetView(zor::lvwReport);
    grphTrends.Move(120, 2280, layout.frameWidth - 240, 3975);
    cmdPrint.Move(layout.printLeft, layout.printTop, 1335, 255);
    cdlPrinter.SetDialogTitle("Print Graph");

    cmdExit.Click = [this] { Unload(); };
    ckNumeric.Click = [this] { ckNumeric_Click(); };
    cmdPlus.Click = [this] { cmdPlus_Click(); };
    cmdPrint.Click = [this] { cmdPrint_Click(); };
    lvResults.ColumnClick = [this](zor::ColumnHeader &header) { SortListView(lvResults, header); };
}

void TrendWindow::PlaceBanner(std::initializer_list<BannerPlace> places) {
    for (const BannerPlace &b : places) {
        b.label.Move(b.left, b.top, b.width, b.height);
        b.label.SetBackColor(kTrendYellow);
        b.label.SetToolTipText(b.tip);
    }
}

// The item column is 15 "X" widths and the count column 6 digit widths, both measured in the
// form's font. Export is disabled only if the window registered it before this call.
void TrendWindow::StartItemList(zor::ListView &items, const char *itemCaption) {
    items.ColumnHeaders().Clear();
    items.ColumnHeaders().Add(-1, "", itemCaption, 15 * TextWidth("X"));
    items.ColumnHeaders().Add(-1, "", "Items", 6 * TextWidth("9"));
    AddResultColumns();
    bNumbersOnly = false;
    cmdPrint.SetEnabled(false);
    if (export_) export_->SetEnabled(false);
    ShowPatientBanner(*this);
    ShowEmptyGraph();
    cmdPlus.SetEnabled(false);
}

// Widths scale with the width of "X": No. is 7, Date/Time 15 and the value column the layout's
// count. Ref Range, at 17, is added only for layouts that ask for it.
void TrendWindow::AddResultColumns() {
    const int x = TextWidth("X");
    lvResults.ColumnHeaders().Clear();
    lvResults.ColumnHeaders().Add(-1, "", "No.", 7 * x);
    lvResults.ColumnHeaders().Add(-1, "", "Date/Time", 15 * x);
    lvResults.ColumnHeaders().Add(-1, "", layout_.valueCaption, layout_.valueWidth * x);
    if (layout_.refRange) lvResults.ColumnHeaders().Add(-1, "", "Ref Range", 17 * x);
}

// A press directly on an item leaves rowHit_ false, so only ItemClick acts. A press further right
// sets rowHit_ and rowIndex_ for the Click that follows. Click checks the index against the
// current count in case the list changed between press and click, and clears rowHit_ so one press
// yields one choice.
void TrendWindow::ConnectItemList(zor::ListView &list) {
    items_ = &list;
    // A press right of an item's name finds no item at the point itself:
    // the line is searched from the left edge up to the press.
    list.MouseDown = [this](int, int, float x, float y) {
        rowHit_ = false;
        if (items_->HitTest(x, y)) return; // the list's own item click follows
        // Steps one unit at a time: a press at x = 300 tries 1, 2 and so on up to 300 and takes
        // the first item hit.
        for (float left = 1; left <= x; left += 1) {
            if (zor::ListItem *row = items_->HitTest(left, y)) {
                rowHit_ = true;
                rowIndex_ = row->Index();
                items_->SetSelectedItem(row);
                return;
            }
        }
    };
    list.Click = [this] {
        if (!rowHit_) return;
        rowHit_ = false;
        if (rowIndex_ < 1 || rowIndex_ > items_->ListItems().Count()) return;
        zor::ListItem &row = items_->ListItems()(rowIndex_);
        items_->SetSelectedItem(&row);
        ItemClick(row);
    };
    list.ItemClick = [this](zor::ListItem &row) { ItemClick(row); };
    list.ColumnClick = [this](zor::ColumnHeader &header) { SortListView(*items_, header); };
}

// The frame caption becomes the upper-case item framed in blanks; GraphItems later builds the
// graph title from that caption.
void TrendWindow::ItemClick(zor::ListItem &row) {
    const std::string item = rt::UCase(row.Text());
    frResults.SetCaption(" " + item + " ");
    ItemChosen(item);
}

// The routine rebuilds the table under the new setting, and its DrawingDecision then redraws or
// empties the graph.
void TrendWindow::ckNumeric_Click() {
    bNumbersOnly = ckNumeric.Value() == zor::vbChecked;
    RunResults();
}

// A button is enabled only when a drawing exists and the user holds that button's key.
void TrendWindow::SetPrintButtons(bool on) {
    // The keys on Print and Export hold after a drawing too.
    cmdPrint.SetEnabled(on && HasControlKey(cmdPrint));
    if (export_) export_->SetEnabled(on && HasControlKey(*export_));
}

void TrendWindow::ShowEmptyGraph() {
    Put(grphTrends, gid::kIdAction, long(gid::kActionEmpty));
}

// With fewer than two rows, the graph is empty and Print, Export and "+" are off. If any value is
// non-numeric while numbers-only is off, the graph is empty and printing is off, but "+" stays on
// so the table can still be enlarged. Otherwise the graph is drawn, and printing is offered only
// if the engine reports a drawing.
void TrendWindow::DrawingDecision() {
    if (lvResults.ListItems().Count() < 2) {
        ShowEmptyGraph();
        SetPrintButtons(false);
        cmdPlus.SetEnabled(false);
        return;
    }
    if (HasNonNumericResult() && !bNumbersOnly) {
        ShowEmptyGraph();
        SetPrintButtons(false);
        cmdPlus.SetEnabled(true);
        return;
    }
    zor::Screen::SetMousePointer(zor::vbHourglass);
    GraphItems();
    zor::Screen::SetMousePointer(zor::vbDefault);
    const bool drawn = grphTrends.Engine().Drawn();
    SetPrintButtons(drawn);
    cmdPlus.SetEnabled(true);
}

// Tests the value text before the first blank: "5.2 H" is numeric, while "POS" and "<5" are not.
bool TrendWindow::HasNonNumericResult() {
    zor::ListItemList &rows = lvResults.ListItems();
    for (int i = 1; i <= rows.Count(); ++i)
        if (!TrendIsNumeric(TrendValueText(rows(i).SubItem(kValueColumn)))) return true;
    return false;
}

// Starts from 0, so a table of only negative or non-numeric values gives 0.
float TrendWindow::GetMaxVal() {
    float largest = 0;
    zor::ListItemList &rows = lvResults.ListItems();
    for (int i = 1; i <= rows.Count(); ++i)
        largest = std::max(largest, float(TrendLeadingNumber(rows(i).SubItem(kValueColumn))));
    return largest;
}

// Starts a new drawing and sets the point count to the row count. If the graph refuses that count,
// it is shown empty and nothing else is set. The label step is 1 up to 15 points, 2 up to 25 and 3
// beyond, so 20 points give 2. The value axis tops at 110% of the largest value, so a largest
// value of 8 gives 8.8, in 10 intervals.
void TrendWindow::GraphItems() {
    zor::Graph &g = grphTrends;
    zor::ListItemList &rows = lvResults.ListItems();
    const int n = rows.Count();
    Put(g, gid::kIdNewDrawing, 0);
    // More points than the graph takes: it stays empty.
    if (Put(g, gid::kIdNumPoints, n) != zor::com::kOk) {
        ShowEmptyGraph();
        return;
    }
    Put(g, gid::kIdNumSets, 1);
    Put(g, gid::kIdTitle, frResults.Caption() + " TREND GRAPH");
    // The axis title is padded with 20 blanks on each side.
    std::string axisTitle(20, ' ');
    axisTitle.append("Visit Number").append(20, ' ');
    Put(g, gid::kIdBottomTitle, axisTitle);
    Put(g, gid::kIdLabelEvery, n <= 15 ? 1 : n <= 25 ? 2 : 3);
    Put(g, gid::kIdValueAxisScaling, 2L);
    Put(g, gid::kIdValueAxisTop, double(GetMaxVal()) * 1.1);
    Put(g, gid::kIdValueAxisIntervals, 10);
    Put(g, gid::kIdGrid, 1);
    Put(g, gid::kIdThisPoint, 1);
    const long points = Get(g, gid::kIdNumPoints).ToLong();
    for (long i = 1; i <= points; ++i)
        Put(g, gid::kIdLabelText, int(i));
    // ThisPoint is set to 1 again before the values, as it was before the labels.
    Put(g, gid::kIdThisPoint, 1);
    const long values = points * Get(g, gid::kIdNumSets).ToLong();
    // The loop stops at the smaller of points times sets and the row count, so it never reads past
    // the table.
    for (long i = 1; i <= values && i <= n; ++i)
        Put(g, gid::kIdGraphData, TrendLeadingNumber(TrendValueText(rows(int(i)).SubItem(kValueColumn))));
    Put(g, gid::kIdAction, long(gid::kActionDraw));
}

// Read back from the graph, so printed headings carry the title the graph holds, not the frame
// caption at print time.
std::string TrendWindow::GraphTitle() {
    return Get(grphTrends, gid::kIdTitle).ToString();
}

// "+" enlarges the table. It first saves the table's height, held to the 16-bit range of
// nListHeight, and hides the graph and the switch. It then stretches the table down to one text
// height above Export, or above Print when there is no Export. "-" restores the saved height, and
// the graph and switch come back only for users holding the "ZORVANE" key.
void TrendWindow::cmdPlus_Click() {
    if (cmdPlus.Caption() == "+") {
        cmdPlus.SetCaption("-");
        nListHeight = int16_t(std::clamp(lvResults.Height(), 0, 32767));
        grphTrends.SetVisible(false);
        const zor::CommandButton &below = export_ ? *export_ : cmdPrint;
        const int height = frResults.Height() - lvResults.Top() - below.Height() - TextHeight("X");
        lvResults.SetHeight(std::max(0, height));
        ckNumeric.SetVisible(false);
        return;
    }
    cmdPlus.SetCaption("+");
    lvResults.SetHeight(nListHeight);
    const bool show = UserHasKey("ZORVANE");
    grphTrends.SetVisible(show);
    ckNumeric.SetVisible(show);
}

// A cancel in the printer dialog makes ShowPrinter return false, and nothing is printed.
void TrendWindow::cmdPrint_Click() {
    cdlPrinter.SetCancelError(true);
    if (!cdlPrinter.ShowPrinter()) return;
    PrintGraph();
}

// On page 1 the date prints at the top left and the time at the top right. Later pages print the
// centred title with "Page - n" below it, and base 2 moves the name lines down one. Lines step by
// 1.1 text heights, so the name prints at 2.2h on page 1 and at 3.3h after.
void TrendWindow::PrintGrphHeading(const std::string &title, int16_t page) {
    zor::printer::PrinterObject &p = zor::printer::Printer();
    const double h = p.TextHeight("X");
    const double sw = p.ScaleWidth();
    int base = 1;
    if (page == 1) {
        report::PrintAt(1, 1, rt::Format(rt::Now(), "mm/dd/yy"));
        report::PrintAt(sw - p.TextWidth("XX:XX"), 1, rt::Format(rt::Now(), "hh:nn"));
    } else {
        report::PrintAt((sw - p.TextWidth(title)) / 2, 1, title);
        const std::string number = "Page - " + std::to_string(page);
        report::PrintAt((sw - p.TextWidth(number)) / 2, h * 1.1, number);
        base = 2;
    }
    report::PrintAt(1, h * (base + 1) * 1.1, lblName.Caption());
    report::PrintAt(1, h * (base + 2) * 1.1,
                    lblSSN.Caption() + " " + lblChartNo.Caption() + " " + lblDOB.Caption());
}

bool TrendWindow::PrintGraph() {
    zor::printer::PrinterObject &p = zor::printer::Printer();
    const double h = p.TextHeight("X"), w = p.TextWidth("X");
    const double sw = p.ScaleWidth(), sh = p.ScaleHeight();
    const int last = int(report::ToWhole(sh / (h * 1.1) - 2));

    // The picture is made before anything is printed, so a graph that
    // cannot be drawn leaves no half report behind.
    const double picWidth = sw - w, picHeight = 25 * h;
    const QImage picture = GraphPicture(grphTrends, picWidth, picHeight);
    if (picture.isNull()) {
        ErrMsg("The graph's picture could not be made; nothing was printed.");
        return false;
    }

    zor::Screen::SetMousePointer(zor::vbHourglass);
    report::ReportJob job("The trend report");
    int16_t page = 1;
    const std::string title = GraphTitle();
    PrintGrphHeading(title, page);
    if (!p.PaintPicture(picture, 1, report::ToWhole(5.5 * h), picWidth, picHeight)) {
        ErrMsg("The graph's picture could not be printed; nothing was printed.");
        return false;
    }

    // The table occupies a 52-character band centred on the page: No. is 8 characters wide,
    // Date/Time 24 and Result 11, with Ref Range after them.
    const double b = report::ToWhole(52 * w);
    const double x1 = report::ToWhole((sw - b) / 2);
    const double x2 = report::ToWhole(x1 + 8 * w);
    const double x3 = report::ToWhole(x2 + 24 * w);
    const double x4 = report::ToWhole(x3 + 11 * w);
    auto headings = [&](double y) {
        report::PrintAt(x1, y, "No.");
        report::PrintAt(x2, y, "Date/Time");
        report::PrintAt(x3, y, "Result");
        if (layout_.refRange) report::PrintAt(x4, y, "Ref Range");
    };
    headings(report::ToWhole(30.8 * h));

    zor::ListItemList &rows = lvResults.ListItems();
    int line = 29;
    for (int j = 1; j <= rows.Count(); ++j) {
        ++line;
        if (line > last) {
            const std::string more = "Continued";
            report::PrintAt((sw - p.TextWidth(more)) / 2, report::ToWhole(h * line * 1.1), more);
            p.NewPage();
            ++page;
            PrintGrphHeading(GraphTitle(), page);
            headings(report::ToWhole(5.5 * h));
            line = 6;
        }
        const double y = report::ToWhole(h * line * 1.1);
        const zor::ListItem &row = rows(j);
        report::PrintAt(x1, y, std::to_string(j));
        report::PrintAt(x2, y, row.SubItem(1));
        report::PrintAt(x3, y, row.SubItem(kValueColumn));
        if (layout_.refRange) report::PrintAt(x4, y, row.SubItem(3));
    }
    return job.Finish();
}

} // namespace zorvane
