/*
 * Fills and orders the Measurements tab's list from gaMeasurements, whose "^"-separated records of
 * date, type, value and entry number are kept from index 1, and keeps that array and the list in
 * step. GetOtherData loads rows from the chart records, LoadMeasurementArray copies the rows back
 * into the array, and FillMeasurements or the two sort methods redraw the list by date or by name,
 * as nMeasurementOrder says. The add and edit buttons open the measurement window through the
 * chart's openers and then redraw the list.
 */
#include "zorvane/chart/frmChart_meas.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/measurements.h"
#include "zorvane/clinical/frmAddMeas.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/lab/frmMeasTrends.h"

#include <algorithm>
#include <numeric>

namespace zorvane {

namespace {

// Pieces are read from 1: piece 1 is the date text, 2 the type name, 3 the value and 4 the entry
// number, as AddMeasurementRecord builds them.
std::string MeasP(const std::string &record, int n) {
    return GetPiece(record, "^", n);
}

// Entries of gaMeasurements are kept from index 1; the last entry's number.
size_t LastMeasurement() {
    // With two entries (slot 0 unused, slot 1 filled or empty) this gives 1; with zero or one
    // entry it gives 0.
    return gaMeasurements.size() > 1 ? gaMeasurements.size() - 1 : 0;
}

// Pieces 1 to 4 go into the row's text and sub-items 1 to 3, so RowRecord rebuilds the same record
// from the row.
void AddRow(zor::ListView &list, const std::string &record) {
    zor::ListItem &row = list.ListItems().Add(-1, "", MeasP(record, 1));
    row.SetSubItem(1, MeasP(record, 2));
    row.SetSubItem(2, MeasP(record, 3));
    row.SetSubItem(3, MeasP(record, 4));
}

std::string RowRecord(const zor::ListItem &row) {
    return row.Text() + "^" + row.SubItem(1) + "^" + row.SubItem(2) + "^" + row.SubItem(3);
}

// Positions 0 .. keys-1 in the order that puts `before` pairs first; equal
// keys keep their order.
template <class Key, class Before>
std::vector<size_t> SortedOrder(const std::vector<Key> &keys, Before before) {
    std::vector<size_t> order(keys.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // A stable sort keeps rows with equal keys in their earlier order, so two "Weight" rows stay
    // as they were.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return before(keys[a], keys[b]); });
    return order;
}

bool NameBefore(const std::string &a, const std::string &b) {
    // Lowered copies are compared, so "pulse" and "Pulse" count as equal and keep their order.
    return rt::LCase(a) < rt::LCase(b);
}

// A V MEASUREMENT entry number a row can be edited by (0: none).
long EntryNumber(const std::string &text) {
    const double v = rt::Val(text);
    // Any value below 1 gives 0; 12.7 gives 12.
    return v >= 1 ? static_cast<long>(v) : 0;
}

} // namespace

double MeasurementDateKey(const std::string &record) {
    std::string text = MeasP(record, 1);
    // Stored dates read like "mm/dd/yy@hh:nn"; putting a space for the "@" lets CDate read the
    // date and time together.
    std::replace(text.begin(), text.end(), '@', ' ');
    if (auto d = rt::CDate(text)) return d->Serial();
    // A date that will not parse gets key 0.
    return 0;
}

void AddMeasurementRecord(const std::string &typeName, const std::string &value,
                          const std::string &ien) {
    // A new record is stamped with today's date at a fixed 12:00.
    const std::string record =
        rt::Format(rt::Date(), "mm/dd/yy") + "@12:00^" + typeName + "^" + value + "^" + ien;
    // Slot 0 stays unused; slot 1 is filled first, so after LoadMeasurementArray empties an array
    // the first new record takes the empty slot 1 rather than following it.
    if (gaMeasurements.size() < 2) gaMeasurements.resize(2);
    if (gaMeasurements[1].empty())
        gaMeasurements[1] = record;
    else
        gaMeasurements.push_back(record);
}

bool EditMeasurementRecord(long ien, const std::string &value) {
    const std::string wanted = std::to_string(ien);
    // Only the first record whose piece 4 matches is changed; its date, type and number stay and
    // only the value is replaced. False when none matches.
    for (size_t i = 1; i < gaMeasurements.size(); ++i) {
        std::string &record = gaMeasurements[i];
        if (MeasP(record, 4) != wanted) continue;
        record = MeasP(record, 1) + "^" + MeasP(record, 2) + "^" + value + "^" + MeasP(record, 4);
        return true;
    }
    return false;
}

void frmChart::MeasTab::Connect() {
    ChartOpeners().AddMeas = ShowAddMeas;
    ChartOpeners().MeasTrends = ShowMeasTrends;
}

frmChart::MeasTab::MeasTab(frmChart &chart)
    : TabPart(chart),
      chosen_(chart.lvMeasurements, EntryInColumn(3), [&chart](zor::ListItem *row, bool) {
          // Only a measurement on file can be edited, and only by the key's holders.
          gsSelectedMeasurementIEN = row ? EntryNumber(row->SubItem(3)) : 0;
          chart.cmdEditMeas.SetEnabled(gsSelectedMeasurementIEN >= 1 && UserHasKey("ZORMSE"));
      }) {
    f.lvMeasurements.Move(120, 540, 9450, 4440);
    f.cmdAddMeas.SetCaption("Add Measurement");
    f.cmdEditMeas.SetCaption("Edit Measurement");
    f.cmdGraphMeas.SetCaption("Graph Measurements");
    f.cmdAddMeas.Move(120, 5100, 1815, 375);
    f.cmdEditMeas.Move(2055, 5100, 1815, 375);
    f.cmdGraphMeas.Move(3990, 5100, 1815, 375);
    f.cmdAddMeas.Click = [this] { AddMeas_Click(); };
    f.cmdEditMeas.Click = [this] { EditMeas_Click(); };
    f.cmdGraphMeas.Click = [this] { GraphMeas_Click(); };
    chosen_.FollowInput();
}

void frmChart::MeasTab::AddMeas_Click() {
    // Mode 0 asks the measurement window to add; EditMeas_Click sets 1 to edit. The list is
    // redrawn once the opener returns, even when no opener is set.
    gnMeasEditMode = 0;
    if (ChartOpeners().AddMeas) ChartOpeners().AddMeas();
    DisplayMeasurements();
}

void frmChart::MeasTab::EditMeas_Click() {
    // Only a measurement on file can be edited, and only by the key's holders.
    if (gsSelectedMeasurementIEN < 1 || !UserHasKey("ZORMSE")) return;
    gnMeasEditMode = 1;
    if (ChartOpeners().AddMeas) ChartOpeners().AddMeas();
    DisplayMeasurements();
}

void frmChart::MeasTab::GraphMeas_Click() {
    if (ChartOpeners().MeasTrends) ChartOpeners().MeasTrends();
}

void frmChart::MeasTab::DisplayMeasurements() {
    // The measurement chosen stays chosen, or none is once it is gone.
    KeepChoice(f.lvMeasurements, [this] { FillMeasurements(); });
}

void frmChart::MeasTab::FillMeasurements() {
    zor::ListView &list = f.lvMeasurements;
    list.ListItems().Clear();
    const size_t n = LastMeasurement();
    if (n < 1) {
        list.ListItems().Add(-1, "", "No Measurement Data Returned!");
        return;
    }
    if (n == 1) {
        // An empty single slot, as LoadMeasurementArray leaves it for an empty list, shows no row
        // at all rather than the no-data row.
        if (!gaMeasurements[1].empty()) AddRow(list, gaMeasurements[1]);
        return;
    }
    // Slots 1 to n are copied so the sort positions index records from 0.
    const std::vector<std::string> records(gaMeasurements.begin() + 1, gaMeasurements.end());
    std::vector<size_t> order;
    // Order 2 sorts by type name A to Z; any other value sorts newest first, so 03/05/24 comes
    // before 01/02/24.
    if (f.nMeasurementOrder == 2) {
        std::vector<std::string> keys;
        for (const std::string &r : records)
            keys.push_back(MeasP(r, 2));
        order = SortedOrder(keys, NameBefore);
    } else {
        std::vector<double> keys;
        for (const std::string &r : records)
            keys.push_back(MeasurementDateKey(r));
        order = SortedOrder(keys, [](double a, double b) { return a > b; });
    }
    for (size_t i : order)
        AddRow(list, records[i]);
}

// ---- public members of the window --------------------------------------------

void frmChart::LoadMeasurementArray() {
    const int rows = lvMeasurements.ListItems().Count();
    // Slot 0 is unused and slot 1 always exists, even when empty, which AddMeasurementRecord
    // relies on.
    gaMeasurements.assign(2, std::string());
    if (rows == 0) return;
    gaMeasurements.resize(static_cast<size_t>(rows) + 1);
    // List rows count from 1, so row i goes into slot i.
    for (int i = 1; i <= rows; ++i)
        gaMeasurements[static_cast<size_t>(i)] = RowRecord(lvMeasurements.ListItems()(i));
}

void frmChart::SortByDate() {
    // Already in date order: nothing is redrawn.
    if (nMeasurementOrder == 1) return;
    nMeasurementOrder = 1;
    const int rows = lvMeasurements.ListItems().Count();
    if (rows < 2) return;
    lvMeasurements.ListItems().Clear();
    // Rows are rebuilt from gaMeasurements in the order that array holds them, not sorted again;
    // positions past its end get a row from an empty record.
    for (int i = 1; i <= rows; ++i)
        AddRow(lvMeasurements, static_cast<size_t>(i) < gaMeasurements.size()
                                   ? gaMeasurements[static_cast<size_t>(i)]
                                   : std::string());
}

void frmChart::SortByMeasurement() {
    if (nMeasurementOrder == 2) return;
    nMeasurementOrder = 2;
    const int rows = lvMeasurements.ListItems().Count();
    // A list of 0 or 1 rows is left as it is, though the order is still marked 2.
    if (rows < 2) return;
    std::vector<std::string> keys, records;
    for (int i = 1; i <= rows; ++i) {
        const zor::ListItem &row = lvMeasurements.ListItems()(i);
        keys.push_back(row.SubItem(1));
        records.push_back(RowRecord(row));
    }
    // Keys are sub-item 1, the type name.
    const std::vector<size_t> order = SortedOrder(keys, NameBefore);
    lvMeasurements.ListItems().Clear();
    for (size_t i : order)
        AddRow(lvMeasurements, records[i]);
}

void frmChart::GetOtherData() {
    lvMeasurements.ListItems().Clear();
    for (size_t k = 1; k < gaChartRecords.size(); ++k) {
        const std::string &record = gaChartRecords[k];
        if (MeasP(record, 1) == "SITEP") {
            // Each of pieces 2 to 5 that starts with "Y" adds its weight, so Y, N, Y, N adds 1 + 4
            // = 5; gnLabCollectTypes is added to here, not reset.
            const int weights[] = {1, 2, 4, 8};
            for (int i = 0; i < 4; ++i)
                if (MeasP(record, i + 2).substr(0, 1) == "Y")
                    gnLabCollectTypes = static_cast<int16_t>(gnLabCollectTypes + weights[i]);
        } else if (MeasP(record, 2) == "MEAS") {
            // Here piece 2 is the "MEAS" tag, piece 1 the date, 3 the type name and 4 the value;
            // sub-item 3 is left unset, so these rows carry no entry number to edit.
            zor::ListItem &row =
                lvMeasurements.ListItems().Add(-1, "", ConvertDT(MeasP(record, 1), "mm/dd/yy@hh:nn"));
            row.SetSubItem(1, MeasP(record, 3));
            row.SetSubItem(2, MeasP(record, 4));
        }
    }
    // The pointer goes back to default once loading is done.
    zor::Screen::SetMousePointer(zor::vbDefault);
}

} // namespace zorvane
