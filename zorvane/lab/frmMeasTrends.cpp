#include "zorvane/lab/frmMeasTrends.h"

#include "platform/runtime/runtime.h"
#include "zorvane/chart/measurements.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/pieces.h"

#include <algorithm>
#include <vector>

namespace zorvane {

namespace {

constexpr long kDarkRed = 0x000080;

std::string P(const std::string &record, int n) {
    return GetPiece(record, "^", n);
}

const TrendWindow::Layout kLayout{"lvMeasResults", "Value", 19, false, 2925, 5655, 195, 435, 2160, 6420};

} // namespace

frmMeasTrends::frmMeasTrends() : TrendWindow("frmMeasTrends", kLayout) {
    SetCaption("Qorvel Zorvane - Measurement Trends");
    frMeasTrendChoose.Move(0, 720, 2775, 6030);
    frMeasTrendChoose.SetForeColor(kDarkRed);
    lvMeasTrend.Move(120, 240, 2535, 5640);
    lvMeasTrend.SetView(zor::lvwReport);
    cmdPrint.SetKeyTag("ZORMSTP");
    cmdExit.Move(8700, 75, 735, 375);
    PlaceBanner({
        // As wide as the room left of the results: the longest name.
        {lblName, 0, 0, 2910, 240, "Patient's Full Name"},
        {lblSex, 0, 240, 900, 240, "Sex"},
        {lblDOB, 900, 225, 1305, 255, "Date of Birth"},
        {lblAge, 2205, 240, 570, 255, "Age"},
        {lblSSN, 0, 480, 1920, 255, "Social Security Number"},
        {lblChartNo, 1920, 480, 855, 255, "Chart Number"},
    });
    ConnectItemList(lvMeasTrend);
}

void frmMeasTrends::Form_Load() {
    SetFormWindowState(*this);
    ApplyKeysToControls(*this);
    StartItemList(lvMeasTrend, "Measurement");
    GetMeasTypes();
}

void frmMeasTrends::Form_Activate() {
    // The first type is the current row each time the window comes forward.
    if (auto lib = goLib.Get()) lib->SetLViewItemFocus(static_cast<int32_t>(lvMeasTrend.hWnd()), 1);
}

void frmMeasTrends::Form_Resize() {
    SyncWindowState(*this);
}

void frmMeasTrends::GetMeasTypes() {
    counts_.clear();
    values_.clear();
    // gaMeasurements keeps its entries from index 1.
    for (size_t i = 1; i < gaMeasurements.size(); ++i) {
        const std::string type = rt::UCase(P(gaMeasurements[i], 2));
        if (type.find("PRESSURE") != std::string::npos && type.find("BLOOD") != std::string::npos) {
            const std::string value = P(gaMeasurements[i], 3);
            // A part the value lacks stays empty rather than taking the whole value.
            AddMeasItem("SYSTOLIC BP", GetPiece(value, "/", 1), i, true);
            AddMeasItem("DIASTOLIC BP", GetPiece(value, "/", 2), i, true);
        } else {
            AddMeasItem(type, std::string(), i, false);
        }
    }
    lvMeasTrend.ListItems().Clear();
    for (const auto &[type, count] : counts_) {
        zor::ListItem &row = lvMeasTrend.ListItems().Add(-1, "", type);
        row.SetSubItem(1, std::to_string(count));
    }
}

void frmMeasTrends::AddMeasItem(const std::string &type, const std::string &part, size_t entry,
                                bool replace) {
    auto found = std::find_if(counts_.begin(), counts_.end(),
                              [&](const auto &c) { return c.first == type; });
    if (found == counts_.end()) {
        counts_.emplace_back(type, 0);
        found = counts_.end() - 1;
    }
    const int n = ++found->second;
    const std::string &record = gaMeasurements[entry];
    values_[{type, n}] =
        replace ? P(record, 1) + "^" + P(record, 2) + "^" + part + "^" + P(record, 4) : record;
}

int frmMeasTrends::MeasCount(const std::string &type) const {
    for (const auto &[name, count] : counts_)
        if (name == type) return count;
    return 0;
}

void frmMeasTrends::ItemChosen(const std::string &item) {
    sMeasType = item;
    ShowMeasResults();
}

void frmMeasTrends::ShowMeasResults() {
    zor::ListItemList &rows = lvMeasResults.ListItems();
    rows.Clear();
    const int c = MeasCount(sMeasType);
    // The type's values by their date and time, oldest first: a value added
    // in this session comes last, after the readings of the years before.
    // Values of one time keep the list's order, read from its end.
    std::vector<double> when;
    for (int n = c; n >= 1; --n)
        when.push_back(MeasurementDateKey(values_[{sMeasType, n}]));
    const std::vector<size_t> order = OldestFirst(when);
    for (size_t k = 0; k < order.size(); ++k) {
        const std::string &record = values_[{sMeasType, c - int(order[k])}];
        const std::string value = P(record, 3);
        // A value left out keeps its number: the numbers shown tell the gaps.
        if (bNumbersOnly && !TrendIsNumeric(value)) continue;
        zor::ListItem &row = rows.Add(-1, "", std::to_string(k + 1));
        row.SetSubItem(1, P(record, 1));
        row.SetSubItem(2, value);
    }
    DrawingDecision();
}

void ShowMeasTrends() {
    frmMeasTrends window;
    window.Show(zor::vbModal);
}

} // namespace zorvane
