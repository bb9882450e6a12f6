/*
 * Fills the chart's appointment, radiology, education, immunization-due and immunization-history
 * lists. Appointments and immunizations come from ReadServer replies in last-record form, parsed
 * by LastRecordReply: record 1 holds N, an N of "-1" puts an error message in record 2, and an N
 * of "1" with a non-empty record 2 lists that record alone. Radiology and education come from
 * record sets over visit files, opened and fully read by OpenVisitFile and then walked by WalkAll.
 * The immunization fillers also fill the immunization and skin-test entry windows, loading them
 * hidden if needed. UnloadHiddenImmEntryWindows later unloads the ones loaded here that are still
 * hidden.
 */
#include "zorvane/chart/chartlists.h"

#include "platform/controls/listview.h"
#include "platform/forms/environment.h"
#include "platform/forms/event.h"
#include "platform/forms/form.h"
#include "vantor/imfile.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/entrychoice.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/validation.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace zorvane {

namespace {

// The format ConvertDT uses for the record-set dates in the radiology and education lists.
constexpr const char *kDateTimeFormat = "mm/dd/yy@hh:nn";

// Piece n (from 1) of a "^" record.
std::string Piece(std::string_view record, int n, char sep = '^') {
    // Skips n-1 separators; with too few it returns "". Piece("A^B^C", 2) gives "B", and
    // Piece("A^B", 3) gives "".
    size_t start = 0;
    for (int i = 1; i < n; ++i) {
        const size_t mark = record.find(sep, start);
        if (mark == std::string_view::npos) return {};
        start = mark + 1;
    }
    // With no separator after it, the piece runs to the end of the record.
    const size_t end = record.find(sep, start);
    return std::string(
        record.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

void Hourglass() {
    zor::Screen::SetMousePointer(zor::vbHourglass);
}
void DefaultPointer() {
    zor::Screen::SetMousePointer(zor::vbDefault);
}

// The records of a reply in the last-record form, without its end byte;
// N is the leading number of record 1 as text ("0" when there is none).
struct LastRecordReply {
    // Splitting always leaves at least one entry, even for an empty reply, so records.front() in
    // the constructor always has a record to read.
    std::vector<std::string> records; // records[0] is record 1
    std::string n;
    // Clamped at 1e9 so the cast cannot overflow. A negative N such as -1 stays negative, so End()
    // is below 2 and no list loop runs.
    long long last = 0; // N as a whole number

    explicit LastRecordReply(const std::string &raw) {
        const std::string reply = StripEndByte(raw);
        // The separator is the first character of gsRecordSep, or 0x1E when gsRecordSep is empty.
        const char sep = gsRecordSep.empty() ? '\x1e' : gsRecordSep[0];
        size_t start = 0;
        while (true) {
            const size_t mark = reply.find(sep, start);
            records.push_back(reply.substr(start, mark == std::string::npos ? mark : mark - start));
            if (mark == std::string::npos) break;
            start = mark + 1;
        }
        // N is read from the whole of record 1 and kept twice: as normalized text for comparisons
        // such as "-1" and "1", and as a number for End().
        const double value = rt::Val(records.front());
        n = rt::NumberToText(value);
        last = value > 1e9 ? 1000000000LL : static_cast<long long>(value);
        // Taken from the reply after its end byte is stripped, so a reply that is only the end
        // byte also counts as empty.
        empty = reply.empty();
    }
    bool empty = false; // nothing came back

    // Record i (from 1); "" past the end.
    std::string Record(long long i) const {
        return i >= 1 && i <= static_cast<long long>(records.size()) ? records[i - 1]
                                                                     : std::string();
    }
    // The last record to read: N, or the last one sent when N is larger.
    long long End() const { return std::min<long long>(last, records.size()); }
};

struct Column {
    const char *caption;
    int width; // in twips
    int alignment = zor::lvwColumnLeft;
};

// Puts the list in report view and replaces every column header, so calling it again never adds
// columns twice.
void SetColumns(zor::ListView &list, std::initializer_list<Column> columns) {
    list.SetView(zor::lvwReport);
    list.ColumnHeaders().Clear();
    for (const Column &c : columns)
        list.ColumnHeaders().Add(-1, "", c.caption, c.width, c.alignment);
}

// Widths of "X" and "9" in a window's font.
struct Measure {
    int x = 0, nine = 0;
    explicit Measure(const zor::Form *window) {
        if (!window) return;
        x = window->TextWidth("X");
        nine = window->TextWidth("9");
    }
};

const zor::Form *WindowOf(const zor::ListView &list) {
    return list.Parent();
}

// ---- the immunization entry windows -----------------------------------------

// Whether a loader loaded the entry window (and it has not been unloaded by
// the chart since).
bool gImmAddLoadedByUs = false;
bool gSkinAddLoadedByUs = false;

// The window's lists, its window loaded (without showing it) when it is not.
ImmEntryLists EntryWindow(const std::function<ImmEntryLists()> &access, bool &loadedByUs) {
    if (!access) return {};
    ImmEntryLists lists = access();
    if (lists.window && !lists.window->IsLoaded()) {
        lists.window->Load();
        loadedByUs = true;
    }
    return lists;
}

// The three lists of one kind (forecast or history), found as they are
// first addressed: the chart's, the immunization window's, the skin-test
// window's. A list that is not there is left out.
struct Target {
    zor::ListView *list = nullptr;
    const zor::Form *window = nullptr;
};

// Uses a pointer to member to reach either chart list. With no current chart it gives an empty
// Target.
Target ChartTarget(zor::ListView frmChart::*member) {
    frmChart *chart = frmChart::Current();
    if (!chart) return {};
    return {&(chart->*member), chart};
}

// May load the immunization window as a side effect, through EntryWindow.
Target ImmTarget(bool history) {
    const ImmEntryLists l = EntryWindow(ImmEntryWindows().ImmAdd, gImmAddLoadedByUs);
    return {history ? l.history : l.forecast, l.window};
}

Target SkinTarget(bool history) {
    const ImmEntryLists l = EntryWindow(ImmEntryWindows().SkinAdd, gSkinAddLoadedByUs);
    return {history ? l.history : l.forecast, l.window};
}

// The first two widths scale with "X", and the rest with "9".
void SetForecastColumns(const Target &t) {
    const Measure m(t.window);
    SetColumns(*t.list, {{"Immunization", 30 * m.x},
                         {"Due Status", 10 * m.x},
                         {"Date Required", 15 * m.nine},
                         {"Vaccine Name", 25 * m.nine},
                         {"Series", 5 * m.nine},
                         {"IEN", 10 * m.nine}});
}

enum class HistoryList { Chart, Imm, Skin };

// The column counts match the rows AddHistoryRow builds: the text plus 9 sub-items for Chart and
// Imm (10 columns), and the text plus 10 for Skin (11 columns).
void SetHistoryColumns(const Target &t, HistoryList kind) {
    const Measure m(t.window);
    switch (kind) {
    case HistoryList::Chart:
        SetColumns(*t.list, {{"Visit Date", 15 * m.x},
                             {"Series-Vaccine/Skin Test", 10 * m.x},
                             {"Reaction", 15 * m.nine},
                             {"Result", 10 * m.nine},
                             {"Location", 25 * m.nine},
                             {"Skin Reading", 10 * m.nine},
                             {"Skin Reading Date", 15 * m.nine},
                             {"Vaccine/Skin Test Name", 30 * m.nine},
                             {"Encounter Provider", 25 * m.nine},
                             {"Type", 1 * m.nine}});
        break;
    case HistoryList::Imm:
        SetColumns(*t.list, {{"Date", 15 * m.x},
                             {"Series-Vaccine", 10 * m.x},
                             {"Reaction", 15 * m.nine},
                             {"Location", 25 * m.nine},
                             {"Vaccine Name", 25 * m.nine},
                             {"Encounter Provider", 25 * m.nine},
                             {"ImmIEN", 3 * m.nine},
                             {"VFIEN", 8 * m.nine},
                             {"VIEN", 8 * m.nine},
                             {"VFMDate", 15 * m.nine}});
        break;
    case HistoryList::Skin:
        SetColumns(*t.list, {{"Date", 15 * m.x},
                             {"Skin Test Name", 10 * m.x},
                             {"Result", 10 * m.x},
                             {"Location", 25 * m.x},
                             {"Reading", 10 * m.x},
                             {"Reading Date", 15 * m.nine},
                             {"Encounter Provider", 25 * m.x},
                             {"SkinIEN", 3 * m.nine},
                             {"VFIEN", 8 * m.nine},
                             {"VIEN", 8 * m.nine},
                             {"VFMDate", 15 * m.nine}});
        break;
    }
}

// The date column of a history row: the date before the first "@" as
// "mm/dd/yy", then "@" and the time as sent. A date that does not read as
// one is shown as sent.
std::string HistoryDate(const std::string &given) {
    const size_t at = given.find('@');
    const std::string date = given.substr(0, at);
    const auto when = rt::CDate(date);
    if (!when) return given;
    std::string text = rt::Format(*when, "mm/dd/yy");
    if (at != std::string::npos) text += "@" + Piece(given.substr(at + 1), 1, '@');
    return text;
}

// A history row: its text and sub-items from the record's pieces.
void AddHistoryRow(zor::ListView &list, const std::string &record,
                   std::initializer_list<int> pieces) {
    // The row text comes from piece 1; each listed piece fills the next sub-item, starting at 1.
    zor::ListItem &row = list.ListItems().Add(-1, "", HistoryDate(Piece(record, 1)));
    int sub = 1;
    for (int p : pieces)
        row.SetSubItem(sub++, Piece(record, p));
}

// ---- the record-set lists -----------------------------------------------------

// The data view as the visit-file walks take it.
std::string ViewWindow() {
    // Start, end and view number, then 0 and 2, joined by backquotes; OpenVisitFile sets this as
    // the record set's Finish.
    return gsDataViewStart + "`" + gsDataViewEnd + "`" + std::to_string(gnViewNumber) + "`0`2";
}

struct FieldSpec {
    const char *name;
    const char *spec;
};

// Creates and opens a record set over a visit file for the patient and data
// view, and reads it to its end. Failures are left in gsLastError and shown
// unless `quiet`; one for want of the server names `unread` as not read
// instead. `created` tells whether a record set could be made at all.
std::shared_ptr<vantor::IMFile> OpenVisitFile(const std::string &file, const std::string &xref,
                                              std::initializer_list<FieldSpec> fields,
                                              bool attributes, bool &created, const char *unread,
                                              bool quiet = false) {
    // Returns null when no record set can be made, when the server is not reached, or when the
    // open fails. A failed batch read for any other reason still returns the record set, after
    // storing and (unless quiet) showing the error.
    std::shared_ptr<vantor::IMFile> rs = NewRecordSet();
    created = rs != nullptr;
    if (!rs) {
        gsLastError = FileObjectFailed(file, quiet);
        return nullptr;
    }
    rs->put_File(file);
    rs->put_XRef(xref);
    rs->put_Start(gsPatientIEN);
    rs->put_Finish(ViewWindow());
    for (const FieldSpec &f : fields)
        rs->put_Field(f.name, f.spec);
    if (attributes) rs->put_FieldAttributes(-1);
    int16_t opened = 0;
    rs->OpenFile(opened);
    // A failed open is checked first for an unreached server, which is reported through Unread
    // rather than as a file error.
    if (!opened && ServerNotReached(*rs)) {
        gsLastError = kServerNotReached;
        Unread(unread);
        return nullptr;
    }
    if (!opened) {
        // A failed open forgets the file's name; the message names it.
        gsLastError = FileNotOpen(file, quiet);
        return nullptr;
    }
    // Every batch before the list changes: a list cut short by a lost
    // server is not shown as the list.
    if (!ReadEveryBatch(*rs)) {
        std::string why;
        rs->get_LastError(why);
        // After a failed read, either an unreached server or a no-reply error leads to the Unread
        // path and a null return.
        if (ServerNotReached() || NoReplyError(why)) {
            gsLastError = kServerNotReached;
            Unread(unread);
            return nullptr;
        }
        gsLastError = file + ": " + why;
        if (!quiet) ErrMsg(gsLastError);
    }
    // Rewinds after the full read, so WalkAll and the callers' first-record checks start at record
    // one.
    rs->MoveFirst();
    return rs;
}

// The CloseFile result is not used; the caller's pointer is null afterwards.
void Close(std::shared_ptr<vantor::IMFile> &rs) {
    int16_t closed = 0;
    rs->CloseFile(closed);
    rs.reset();
}

// Walks every record of the record set OpenVisitFile read; `row` lists one
// record.
void WalkAll(vantor::IMFile &rs, const std::function<void(vantor::IMFile &)> &row) {
    // The comma operator calls get_EOF before each test. DoEvents lets pending events run between
    // rows.
    for (int16_t eof = 0; rs.get_EOF(eof), !eof; rs.MoveNext()) {
        zor::DoEvents();
        row(rs);
    }
}

} // namespace

// A single function-local static, shared by every caller and by the entry-window loaders.
ImmEntryWindowAccess &ImmEntryWindows() {
    static ImmEntryWindowAccess access;
    return access;
}

// Each flag is cleared before anything else, even when its access is unset. A window the user has
// since made visible stays loaded.
void UnloadHiddenImmEntryWindows() {
    auto unload = [](const std::function<ImmEntryLists()> &access, bool &loadedByUs) {
        if (!loadedByUs) return;
        loadedByUs = false;
        if (!access) return;
        zor::Form *window = access().window;
        if (window && window->IsLoaded() && !window->Visible()) window->Unload();
    };
    unload(ImmEntryWindows().ImmAdd, gImmAddLoadedByUs);
    unload(ImmEntryWindows().SkinAdd, gSkinAddLoadedByUs);
}

// ---- appointments ---------------------------------------------------------------

void GetAppointmentData() {
    // The chart is looked up before the server call, so error replies are shown even when no chart
    // is current.
    frmChart *chart = frmChart::Current();
    const std::string request =
        "ZOR GET SD APPT DATA^" + gsPatientIEN + "^" + gsDataViewStart + "^" + gsDataViewEnd;
    Hourglass();
    const std::optional<std::string> raw = ReadServer(request);
    DefaultPointer();
    if (!raw) {
        Unread("the appointments");
        return;
    }
    const LastRecordReply reply(*raw);
    // An N of "-1" shows record 2 as the error and leaves the list as it was.
    if (reply.n == "-1") {
        ErrMsg(reply.Record(2));
        return;
    }
    if (!chart) return;
    zor::ListView &list = chart->lvSDAppt;
    list.ListItems().Clear();
    Hourglass();
    const Measure m(chart);
    SetColumns(list, {{"Date", 10 * m.x},
                      {"Time", 6 * m.x},
                      {"Clinic", 35 * m.nine},
                      {"Length", 18 * m.nine},
                      {"Type", 20 * m.nine}});
    // With N = 1, End() is at most 1 and the loop below adds nothing, so this branch makes piece 1
    // of record 2 the only row. If record 2 is empty, the list keeps its columns and has no rows.
    if (reply.n == "1" && !reply.Record(2).empty()) {
        list.ListItems().Add(-1, "", Piece(reply.Record(2), 1));
        DefaultPointer();
        return;
    }
    // Empty records are skipped. Pieces 2 to 5 become sub-items 1 to 4 under the five columns.
    for (long long i = 2; i <= reply.End(); ++i) {
        const std::string record = reply.Record(i);
        if (record.empty()) continue;
        zor::DoEvents();
        zor::ListItem &row = list.ListItems().Add(-1, "", Piece(record, 1));
        for (int p = 2; p <= 5; ++p)
            row.SetSubItem(p - 1, Piece(record, p));
    }
    DefaultPointer();
}

// ---- radiology ------------------------------------------------------------------

void GetRadiologyData() {
    // With no current chart, nothing is read at all.
    frmChart *chart = frmChart::Current();
    if (!chart) return;
    zor::ListView &list = chart->lvXRAY;
    const std::string file = "V RADIOLOGY";
    bool created = false;
    auto rs = OpenVisitFile(file, "SC:RAD|ZORSC1",
                            {{"Rad Proc", ".01"},
                             {"Abnormal", ".05"},
                             {"DXCode", ".06"},
                             {"Impression", "1101"},
                             {"Date", ".03"},
                             {"Prov", "1202"}},
                            false, created, "the radiology exams");
    // A null record set leaves the list's rows as they were. The pointer is reset only when a
    // record set had been made.
    if (!rs) {
        if (created) DefaultPointer();
        return;
    }
    // An empty procedure on the first record counts as no data: the list gets one message row and
    // its columns are left unchanged.
    if (FieldValue(*rs, "Rad Proc").empty()) {
        DefaultPointer();
        list.ListItems().Clear();
        list.ListItems().Add(-1, "", "No Radiology Data Found");
        Close(rs);
        return;
    }
    list.ListItems().Clear();
    Hourglass();
    const Measure m(WindowOf(list));
    SetColumns(list, {{"Date", 15 * m.nine},
                      {"Radiology Procedure", 25 * m.x},
                      {"Impression", 30 * m.nine},
                      {"DX Code", 6 * m.nine},
                      {"Provider", 20 * m.nine},
                      {"Abnormal", 6 * m.x}});
    // A date equal to the one before it is shown as " ", so a run of exams on the same date shows
    // the date once, on its first row.
    std::string previous;
    WalkAll(*rs, [&](vantor::IMFile &r) {
        const std::string date = ConvertDT(FieldValue(r, "Date"), kDateTimeFormat);
        zor::ListItem &row = list.ListItems().Add(-1, "", date == previous ? " " : date);
        previous = date;
        row.SetSubItem(1, FieldValue(r, "Rad Proc"));
        row.SetSubItem(2, FieldValue(r, "Impression"));
        row.SetSubItem(3, FieldValue(r, "DXCode"));
        row.SetSubItem(4, FieldValue(r, "Prov"));
        row.SetSubItem(5, FieldValue(r, "Abnormal"));
    });
    Close(rs);
    DefaultPointer();
}

// ---- education ------------------------------------------------------------------

namespace {

// quiet is passed to OpenVisitFile. A null record set leaves the list as it was.
void FillEducation(zor::ListView &list, bool quiet) {
    const std::string file = "V PATIENT ED";
    bool created = false;
    auto rs = OpenVisitFile(file, "SC:VED|ZORSC2",
                            {{"Topic", ".01"},
                             {"Length", ".08"},
                             {"Level", ".06"},
                             {"IG", ".07"},
                             {"Comment", ".11"},
                             {"Date", ".03"},
                             {"Prov", ".05"}},
                            true, created, "the patient education", quiet);
    if (!rs) return;
    if (FieldValue(*rs, "Topic").empty()) {
        list.ListItems().Clear();
        list.ListItems().Add(-1, "", "No Education Data Found");
        Close(rs);
        return;
    }
    list.ListItems().Clear();
    const Measure m(WindowOf(list));
    SetColumns(list, {{"Date", 15 * m.nine},
                      {"Topic", 20 * m.x},
                      {"Length", 5 * m.nine, zor::lvwColumnRight},
                      {"Level", 10 * m.nine},
                      {"Provider", 15 * m.nine},
                      {"IG", 6 * m.x},
                      {"Comment", 6 * m.x},
                      {"Prov IEN", 6 * m.nine},
                      {"V ED IEN", 7 * m.nine}});
    // The hourglass is set and removed only if it was not already showing, so a caller's hourglass
    // stays on after this returns.
    const bool setHourglass = zor::Screen::MousePointer() != zor::vbHourglass;
    if (setHourglass) Hourglass();
    std::string levelDef;
    // The Level field's definition, which TranslateCode uses to turn each Level value into its
    // shown text.
    rs->get_FieldDef("Level", levelDef);
    std::string previous;
    WalkAll(*rs, [&](vantor::IMFile &r) {
        const std::string date = ConvertDT(FieldValue(r, "Date"), kDateTimeFormat);
        zor::ListItem &row = list.ListItems().Add(-1, "", date == previous ? " " : date);
        previous = date;
        row.SetSubItem(1, FieldValue(r, "Topic"));
        row.SetSubItem(2, FieldValue(r, "Length"));
        row.SetSubItem(3, TranslateCode(levelDef, FieldValue(r, "Level"), true));
        row.SetSubItem(4, FieldValue(r, "Prov"));
        row.SetSubItem(5, FieldValue(r, "IG"));
        row.SetSubItem(6, FieldValue(r, "Comment"));
        row.SetSubItem(7, FieldValue(r, "Prov-P"));
        row.SetSubItem(8, FieldValue(r, "IEN"));
    });
    Close(rs);
    if (setHourglass) DefaultPointer();
}

} // namespace

void GetEducationData(zor::ListView &list, bool quiet) {
    // The row chosen stays chosen while its entry is listed.
    KeepChoice(list, [&] { FillEducation(list, quiet); });
}

// ---- immunizations ----------------------------------------------------------------

void GetImmForecastData() {
    // The pointer is reset right after the read, so the early returns below need no reset of their
    // own.
    Hourglass();
    const std::optional<std::string> raw = ReadServer("ZOR GET IMM FORECAST DATA^" + gsPatientIEN);
    DefaultPointer();
    if (!raw) {
        // Each list keeps the rows read before.
        Unread("the immunizations due");
        return;
    }
    const LastRecordReply reply(*raw);
    if (reply.n == "-1") {
        ErrMsg(reply.Record(2));
        return;
    }
    std::vector<Target> targets;
    // Each list's row chosen stays chosen while its entry is listed.
    KeptChoices kept;
    // Lists are found in this order: chart, immunization window, skin-test window, and finding
    // them may load a window. Each list found has its choice taken, its rows cleared and its
    // columns set before any row is added.
    for (const Target &t :
         {ChartTarget(&frmChart::lvImmForecast), ImmTarget(false), SkinTarget(false)}) {
        if (!t.list) continue;
        kept.Take(*t.list);
        t.list->ListItems().Clear();
        SetForecastColumns(t);
        targets.push_back(t);
    }
    if (reply.n == "1" && !reply.Record(2).empty()) {
        for (const Target &t : targets)
            t.list->ListItems().Add(-1, "", Piece(reply.Record(2), 1));
        DefaultPointer();
        return;
    }
    // Every list gets the same rows: pieces 2 to 6 become sub-items 1 to 5 under the six forecast
    // columns.
    for (const Target &t : targets)
        for (long long i = 2; i <= reply.End(); ++i) {
            const std::string record = reply.Record(i);
            if (record.empty()) continue;
            zor::DoEvents();
            zor::ListItem &row = t.list->ListItems().Add(-1, "", Piece(record, 1));
            for (int p = 2; p <= 6; ++p)
                row.SetSubItem(p - 1, Piece(record, p));
        }
    DefaultPointer();
}

void GetImmHistoryData() {
    // The chart and immunization lists are found before the server is read; the skin-test list is
    // found only after the "-1" check.
    const Target chart = ChartTarget(&frmChart::lvImmHistory);
    const Target imm = ImmTarget(true);

    Hourglass();
    const std::optional<std::string> raw = ReadServer("ZOR GET IMM HISTORY DATA^" + gsPatientIEN);
    DefaultPointer();
    if (!raw) {
        // Each list keeps the rows read before.
        Unread("the immunization and skin test history");
        return;
    }
    // Each list's row chosen stays chosen while its entry is listed.
    KeptChoices kept;
    // These two lists are emptied before the "-1" check, so an error reply leaves them empty,
    // while the skin-test list keeps its rows.
    for (const Target &t : {chart, imm})
        if (t.list) {
            kept.Take(*t.list);
            t.list->ListItems().Clear();
        }
    const LastRecordReply reply(*raw);
    if (reply.n == "-1") {
        ErrMsg(reply.Record(2));
        return;
    }

    // The pointer was reset after the read, so the hourglass is set again for the fill.
    Hourglass();
    const Target skin = SkinTarget(true);
    if (skin.list) kept.Take(*skin.list);
    const std::pair<Target, HistoryList> lists[] = {
        {chart, HistoryList::Chart}, {imm, HistoryList::Imm}, {skin, HistoryList::Skin}};
    for (const auto &[t, kind] : lists) {
        if (!t.list) continue;
        t.list->ListItems().Clear();
        SetHistoryColumns(t, kind);
    }
    auto addRow = [](const Target &t, const std::string &text) {
        if (t.list) t.list->ListItems().Add(-1, "", text);
    };
    // An empty reply gives each list its own message row.
    if (reply.empty) {
        addRow(chart, "No Immunization or Skin Test History Data Returned!");
        addRow(imm, "No Immunization History Data Returned!");
        addRow(skin, "No Skin Test History Data Returned!");
        DefaultPointer();
        return;
    }
    // With N = 1, the loops would add nothing. Piece 1 of a non-empty record 2 becomes the one row
    // of every list; an empty record 2 leaves the lists with columns only.
    if (reply.n == "1") {
        const std::string text = reply.Record(2);
        if (!text.empty())
            for (const Target &t : {chart, imm, skin})
                addRow(t, Piece(text, 1));
        DefaultPointer();
        return;
    }
    // A null type takes every record. Otherwise only records whose piece 11 equals the type are
    // listed, and each list walks the whole reply.
    auto pass = [&](const Target &t, const char *type, std::initializer_list<int> pieces) {
        if (!t.list) return;
        for (long long i = 2; i <= reply.End(); ++i) {
            const std::string record = reply.Record(i);
            if (record.empty() || (type && Piece(record, 11) != type)) continue;
            zor::DoEvents();
            AddHistoryRow(*t.list, record, pieces);
        }
    };
    // The chart list takes both kinds of record, and piece 11, the kind itself, fills its last
    // column, "Type".
    pass(chart, nullptr, {2, 3, 4, 5, 6, 7, 8, 13, 11});
    pass(imm, "I", {2, 3, 5, 8, 13, 9, 12, 10, 14});
    // The message is added only after the filtered walk finds no record of this kind.
    if (imm.list && imm.list->ListItems().Count() == 0)
        addRow(imm, "No Immunization History Records Found");
    pass(skin, "S", {2, 4, 5, 6, 7, 13, 9, 12, 10, 14});
    if (skin.list && skin.list->ListItems().Count() == 0)
        addRow(skin, "No Skin Test History Records Found");
    DefaultPointer();
}

} // namespace zorvane
