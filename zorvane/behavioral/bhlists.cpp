/*
 * Fills the behavioral-health list views: visits and suicide forms, for the chart's patient or for
 * every patient a page at a time, plus the chart's case and treatment-plan lists. Each loader
 * first copies the shown list into a ShownList. It then rebuilds the columns, with widths in
 * multiples of a letter's width, and opens a record set over a cross-reference range. Finally it
 * adds one row per record and orders the rows with OrderNewestFirst. If a read fails because the
 * server was not reached, the copy and the paging keys are restored and Unread is called. Any
 * other open failure leaves a message in gsLastError and the list with columns but no rows.
 */
#include "zorvane/behavioral/bhlists.h"

#include "platform/controls/listview.h"
#include "platform/forms/environment.h"
#include "platform/forms/form.h"
#include "vantor/imfile.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/common/entrychoice.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/fieldspec.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/validation.h"

#include <algorithm>

namespace zorvane {

namespace {

constexpr const char *kSuicideFile = "KELVO SUICIDE FORMS";

// The width of the letter in the font of the window holding the list.
int LetterWidth(zor::ListView &list, const char *letter) {
    // Measured in the parent form's font; a list with no parent falls back to 120.
    if (zor::Form *form = list.Parent()) return form->TextWidth(letter);
    return 120;
}

// The date a row is ordered by: its text, or sub-item `column` - 1.
std::string OrderDate(zor::ListItem &row, int column) {
    // Column 1 is the item's own text, and column n is sub-item n - 1, so column 2 reads sub-item
    // 1.
    return column <= 1 ? row.Text() : row.SubItem(column - 1);
}

// The first of the values a field holds for the record (a visit may have
// several providers or purposes of visit; the list shows one).
std::string FirstValue(vantor::IMFile &file, const std::string &field) {
    const std::string value = FieldValue(file, field);
    // Keeps the text before the first \x0f, or all of it when there is none.
    return value.substr(0, value.find('\x0f'));
}

// "mm/dd/yy" of an internal date; "" for none.
std::string ShownDate(const std::string &internal) {
    return internal.empty() ? std::string() : ConvertDT(internal, "mm/dd/yy");
}

// The range of the visit and suicide-form lists: in the chart the current
// patient's entries from startDate, else every patient's after the entry
// startKey; empty dates take the data view's (in the caller's too).
void SetListRange(vantor::IMFile &file, const char *fileName, bool chart, const char *chartXref,
                  const char *allXref, std::string &startDate, std::string &endDate, int16_t maximum,
                  const std::string &startKey, const std::string &direction) {
    // Empty bounds take the data view's dates, and the new values are written back through the
    // references.
    if (startDate.empty()) startDate = gsDataViewStart;
    if (endDate.empty()) endDate = gsDataViewEnd;
    file.put_File(fileName);
    if (chart) {
        file.put_XRef(chartXref);
        // Chart keys begin with the patient's entry number, so the range stays on that patient.
        // The all-patients key starts on startDate after the entry startKey.
        file.put_Start(gsPatientIEN + "`" + startDate);
    } else {
        file.put_XRef(allXref);
        file.put_Start(startDate + "`" + startKey);
    }
    file.put_Finish(endDate);
    // A maximum of zero or less sets no limit, and only "B" changes the direction.
    if (maximum > 0) file.put_Max(maximum);
    if (direction == "B") file.put_Direction("B");
    file.put_FieldAttributes(kTrue);
}

void CloseAndRelease(std::shared_ptr<vantor::IMFile> &file) {
    int16_t closed = 0;
    // The set is closed before the pointer is reset, so the caller's pointer is empty afterwards.
    file->CloseFile(closed);
    file.reset();
}

} // namespace

// Copies the columns (text, width, alignment) and every row (text, tag, sub-items, selected flag)
// so that PutBack can rebuild the list after a failed reload.
ShownList::ShownList(zor::ListView &list) : list_(list) {
    auto &columns = list.ColumnHeaders();
    for (int c = 1; c <= columns.Count(); ++c)
        columns_.push_back({columns(c).Text(), columns(c).Width(), columns(c).Alignment()});
    auto &rows = list.ListItems();
    for (int r = 1; r <= rows.Count(); ++r) {
        zor::ListItem &row = rows(r);
        Row kept{row.Text(), row.Tag(), {}, row.Selected()};
        for (int i = 1; i <= row.SubItemCount(); ++i)
            kept.subItems.push_back(row.SubItem(i));
        rows_.push_back(std::move(kept));
    }
}

void ShownList::PutBack() {
    // A list never read before keeps the columns it was given.
    if (!columns_.empty()) {
        // The columns are rebuilt from the copy because the loaders replace them before reading.
        list_.ColumnHeaders().Clear();
        for (const Column &c : columns_)
            list_.ColumnHeaders().Add(-1, "", c.text, c.width, c.alignment);
    }
    auto &rows = list_.ListItems();
    rows.Clear();
    zor::ListItem *selected = nullptr;
    for (const Row &kept : rows_) {
        zor::ListItem &row = rows.Add(-1, "", kept.text);
        for (size_t i = 0; i < kept.subItems.size(); ++i)
            row.SetSubItem(int(i) + 1, kept.subItems[i]);
        row.SetTag(kept.tag);
        // Only the first row that was selected is selected again and made the list's selected
        // item.
        if (kept.selected && !selected) selected = &row;
    }
    if (selected) {
        list_.SetSelectedItem(selected);
        selected->SetSelected(true);
    }
}

// Newest first: sorted on the column (from 1), and once more when the first
// row is not later than the last dated one.
void OrderNewestFirst(zor::ListView &list, int column) {
    auto &rows = list.ListItems();
    // With fewer than two rows there is nothing to order.
    if (rows.Count() > 1) {
        SortListView(list, column);
        int last = rows.Count();
        // Trailing rows whose text is a single space are passed over, so the comparison uses the
        // last dated row.
        while (last > 1 && rows(last).Text() == " ")
            --last;
        const double first = rt::Val(VADT(OrderDate(rows(1), column)));
        const double other = rt::Val(VADT(OrderDate(rows(last), column)));
        // The second sort runs whenever the first row's date value is not above the last one's.
        // Example: if the first sort leaves 01/02/23 first and 03/05/23 last, it runs again.
        if (!(first > other)) SortListView(list, column);
    }
    if (rows.Count() > 0) {
        // Keeps the current selection, or selects the first row when there is none.
        zor::ListItem *current = list.SelectedItem();
        if (!current) current = &rows(1);
        current->SetSelected(true);
    }
}

bool LoadBHVisitList(zor::ListView &list, VBool &chartMode, std::string &startDate,
                     std::string &endDate, int16_t &maximum, std::string &startKey,
                     std::string &lastDate, std::string &lastIEN, std::string &direction) {
    // The visit chosen stays chosen while it is listed.
    KeptChoices kept{&list};
    // The copy and the paging keys are taken before anything is cleared, so a failed read can
    // restore both.
    ShownList shown(list);
    const std::string shownLastDate = lastDate, shownLastIEN = lastIEN;
    // All patients: one column more in front, every sub-item one further.
    const bool chart = chartMode != kFalse;
    // In all-patients mode, every sub-item index is shifted by one to make room for Patient Name.
    const int o = chart ? 0 : 1;
    constexpr const char *kVisitFile = "KELVO RECORD";
    const int x = LetterWidth(list, "X");
    const int i = LetterWidth(list, "I");
    list.ListItems().Clear();
    list.ColumnHeaders().Clear();
    list.SetView(zor::lvwReport);
    auto &headers = list.ColumnHeaders();
    // Widths are letter counts times the width of "X"; the provider column uses "I" instead.
    headers.Add(-1, "", "Date", 5 * x);
    if (!chart) headers.Add(-1, "", "Patient Name", 26 * x);
    headers.Add(-1, "", "POV", 10 * x);
    headers.Add(-1, "", "Axis V", 4 * x, zor::lvwColumnRight);
    headers.Add(-1, "", "Clinic", 4 * x);
    headers.Add(-1, "", "Activity", 9 * x);
    headers.Add(-1, "", "Visit Type", 7 * x);
    headers.Add(-1, "", "Contact Type", 9 * x);
    headers.Add(-1, "", "Provider", 27 * i);
    // These zero-width columns hold values that are read but not shown.
    for (const char *hidden : {"IEN", "Time", "Rx Notes", "EDUCATION TOPIC", "HEALTH FACTOR",
                               "ALCOHOL SCREENING", "DEPRESSION SCREENING", "IPV/DV SCREENING"})
        headers.Add(-1, "", hidden, 0);
    // The patient's entry number, after the last column, so that no
    // sub-item moves: the visit form tells its patient's rows by number.
    if (!chart) headers.Add(-1, "", "Patient IEN", 0);

    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        gsLastError = FileObjectFailed(kVisitFile, false);
        // With no record set, the message goes to gsLastError and the function returns true,
        // leaving the list cleared with its new columns.
        return true;
    }
    SetListRange(*file, kVisitFile, chart, "SC:MHRC|ZORBHSC", "SC:AD|ZORBHSC", startDate, endDate, maximum,
                 startKey, direction);
    // Administrative entries name no patient.
    if (!chart) file->put_Screen("WEXV(WEXFILE,.08)'=\"\"");
    const std::pair<const char *, const char *> fields[] = {
        {"Posting Date", ".0001"},
        {"Date of Service", ".01"},
        {"Activity Code", ".06"},
        {"Patient", ".08"},
        {"Axis V", ".14"},
        {"Clinic", ".25"},
        {"sVisitType", ".33"},
        {"TYPE OF CONTACT", ".07"},
        {"IPV/DV SCREENING", "1401"},
        {"ALCOHOL SCREENING", "1403"},
        {"DEPRESSION SCREENING", "1405"},
        {"Rx Notes", "4101!.01"},
        {"EDTOPIC", "F9002011.05:666666~\"0\":.01"},
        {"HFACTOR", "F9002011.08:777777~\"0\":.01"},
        {"PROVIDER", "F9002011.02:88888~\"0\":.01"},
        {"POVPTR", "F9002011.01:99999~\"0\":.01"},
        {"POV", "F9002012.2:9002011.01;.01~\"0\":.02"},
        {"Activity", "F9002012:.06~\"0\":.02"},
    };
    for (const auto &[alias, spec] : fields)
        if (!chart || std::string(alias) != "Patient") file->put_Field(alias, spec);

    zor::Screen::SetMousePointer(zor::vbHourglass);
    int16_t opened = 0;
    file->OpenFile(opened);
    bool read = true;
    if (!opened) {
        // A failure to open counts as unread only when the server was not reached. Otherwise the
        // open-failure message is kept and the list stays empty.
        read = !ServerNotReached(*file);
        if (read) gsLastError = FileNotOpen(kVisitFile, false);
    } else {
        list.SetFullRowSelect(true);
        std::string typeDef, alcoholDef, depressionDef, ipvDef;
        // The field definitions are read once so that each row's codes can be translated by
        // TranslateCode.
        file->get_FieldDef("sVisitType", typeDef);
        file->get_FieldDef("ALCOHOL SCREENING", alcoholDef);
        file->get_FieldDef("DEPRESSION SCREENING", depressionDef);
        file->get_FieldDef("IPV/DV SCREENING", ipvDef);
        // The chart reads every visit of the range; all patients' visits
        // come a page at a time.
        read = ForEachRecord(*file, chart && maximum <= 0, [&] {
            const std::string date = FieldValue(*file, "Date of Service");
            std::string ien;
            file->get_Value("IEN", "0", ien);
            const size_t dot = date.find('.');
            zor::ListItem &row = list.ListItems().Add(-1, "", ShownDate(date));
            if (!chart) {
                row.SetSubItem(1, FieldValue(*file, "Patient"));
                // Sub-item 17 is the hidden Patient IEN column. It comes after Patient Name (1),
                // the seven shown columns (2–8) and the eight hidden ones (9–16).
                row.SetSubItem(17, FieldValue(*file, "Patient-P"));
            }
            row.SetSubItem(o + 1, FirstValue(*file, "POV"));
            row.SetSubItem(o + 2, FieldValue(*file, "Axis V"));
            row.SetSubItem(o + 3, FieldValue(*file, "Clinic"));
            row.SetSubItem(o + 4, FieldValue(*file, "Activity"));
            row.SetSubItem(o + 5, TranslateCode(typeDef, FieldValue(*file, "sVisitType"), true));
            row.SetSubItem(o + 6, FieldValue(*file, "TYPE OF CONTACT"));
            row.SetSubItem(o + 7, FirstValue(*file, "PROVIDER"));
            row.SetSubItem(o + 8, ien);
            // The Time column gets the date's text after its first dot, or an empty string when
            // there is no dot.
            row.SetSubItem(o + 9, dot == std::string::npos ? std::string() : date.substr(dot + 1));
            row.SetSubItem(o + 10, TextAt(*file, "Rx Notes", ien));
            row.SetSubItem(o + 11, FirstValue(*file, "EDTOPIC"));
            row.SetSubItem(o + 12, FirstValue(*file, "HFACTOR"));
            row.SetSubItem(o + 13,
                           TranslateCode(alcoholDef, FieldValue(*file, "ALCOHOL SCREENING"), true));
            row.SetSubItem(o + 14, TranslateCode(depressionDef,
                                                 FieldValue(*file, "DEPRESSION SCREENING"), true));
            row.SetSubItem(o + 15,
                           TranslateCode(ipvDef, FieldValue(*file, "IPV/DV SCREENING"), true));
            // The last row read becomes the paging key for the next page.
            lastDate = date;
            lastIEN = ien;
        }) || !ServerNotReached(*file);
        OrderNewestFirst(list);
    }
    CloseAndRelease(file);
    zor::Screen::SetMousePointer(zor::vbDefault);
    // On failure the earlier rows, columns and paging keys come back, and Unread names the list
    // that was not read.
    if (!read) {
        shown.PutBack();
        lastDate = shownLastDate;
        lastIEN = shownLastIEN;
        Unread(chart ? "the behavioral health visits" : "the behavioral health visits of every patient");
    }
    return read;
}

namespace {

struct ListColumn {
    const char *caption;
    int letters; // widths of "X"; 0 hides the column
};

// The chart's case and plan lists: the columns, then the current patient's
// entries of `fileName` in the data view through the screened
// cross-reference, one row each by `fill`, newest first on `orderColumn`.
// A record set that cannot be made or opened leaves its message in
// gsLastError and the list with its columns and no rows.
template <typename Fill>
void LoadChartList(zor::ListView &list, int x, const char *fileName, const char *xref, const char *shownAs,
                   std::initializer_list<ListColumn> columns,
                   std::initializer_list<std::pair<const char *, const char *>> fields, int orderColumn,
                   Fill fill) {
    // The entry chosen stays chosen while it is listed.
    KeptChoices kept{&list};
    // Uses the same copy-and-restore scheme as the visit list, gathered into `unread`.
    ShownList shown(list);
    auto unread = [&] {
        shown.PutBack();
        Unread(shownAs);
    };
    list.ListItems().Clear();
    list.ColumnHeaders().Clear();
    list.SetView(zor::lvwReport);
    for (const ListColumn &c : columns)
        list.ColumnHeaders().Add(-1, "", c.caption, c.letters * x);
    list.SetFullRowSelect(true);

    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        gsLastError = FileObjectFailed(fileName, false);
        return;
    }
    file->put_File(fileName);
    file->put_XRef(xref);
    // The range covers the current patient's entries from the data view's start to its end.
    file->put_Start(gsPatientIEN + "`" + gsDataViewStart);
    file->put_Finish(gsDataViewEnd);
    for (const auto &[alias, number] : fields)
        file->put_Field(alias, number);
    int16_t opened = 0;
    file->OpenFile(opened);
    if (!opened) {
        if (ServerNotReached(*file))
            unread();
        else
            gsLastError = FileNotOpen(fileName, false);
        // The set is closed and released before returning, even though it did not open.
        CloseAndRelease(file);
        return;
    }
    int32_t count = 0;
    file->get_RecordCount(count);
    bool read = true;
    // Only a positive record count moves to the first record and reads; an empty range leaves the
    // list with just its columns.
    if (count > 0) {
        file->MoveFirst();
        // Passing true reads every record of the range, and `fill` receives the set and each
        // entry's number.
        read = ForEachRecord(*file, true, [&] {
            std::string ien;
            file->get_Value("IEN", "0", ien);
            fill(*file, ien);
        }) || !ServerNotReached(*file);
        OrderNewestFirst(list, orderColumn);
    }
    CloseAndRelease(file);
    if (!read) unread();
}

} // namespace

bool LoadChartVisitList(zor::ListView &list) {
    // Chart mode with empty dates and no maximum makes SetListRange use the data view's range, so
    // every visit is read. The paging keys are thrown away.
    VBool chartMode = kTrue;
    std::string start, end, key, lastDate, lastIEN, direction;
    int16_t maximum = 0;
    return LoadBHVisitList(list, chartMode, start, end, maximum, key, lastDate, lastIEN, direction);
}

void LoadBHCaseList() {
    frmChart *chart = frmChart::Current();
    if (!chart) return;
    zor::ListView &list = chart->lvCase;
    // Order column 2 makes OrderDate read sub-item 1, which is the Admit date.
    LoadChartList(list, chart->TextWidth("X"), "KELVO CASE DATES", "SC:MHCASE|ZORBHSC",
                  "the behavioral health cases",
                  {{"Open", 7}, {"Admit", 7}, {"Closed", 7}, {"Disposition", 20}, {"Program", 5},
                   {"Provider", 20}, {"IEN", 0}},
                  {{"Program", ".03"},
                   {"OpenDate", ".01"},
                   {"AdmitDate", ".04"},
                   {"ClosedDate", ".05"},
                   {"Disposition", ".06"},
                   {"Provider", ".08"}},
                  2, [&list](vantor::IMFile &file, const std::string &ien) {
                      zor::ListItem &row = list.ListItems().Add(-1, "", ShownDate(FieldValue(file, "OpenDate")));
                      row.SetSubItem(1, ShownDate(FieldValue(file, "AdmitDate")));
                      row.SetSubItem(2, ShownDate(FieldValue(file, "ClosedDate")));
                      row.SetSubItem(3, FieldValue(file, "Disposition"));
                      row.SetSubItem(4, FieldValue(file, "Program"));
                      row.SetSubItem(5, FieldValue(file, "Provider"));
                      row.SetSubItem(6, ien);
                  });
}

void LoadBHTreatmentPlanList() {
    frmChart *chart = frmChart::Current();
    if (!chart) return;
    zor::ListView &list = chart->lvTreatPlan;
    // Order column 1 orders the rows by the item text, which is the date established.
    LoadChartList(list, chart->TextWidth("X"), "KELVO PATIENT TREATMENT PLANS", "SC:MHTREAT|ZORBHSC",
                  "the treatment plans",
                  {{"Date Established", 11}, {"Program", 5}, {"Status", 4}, {"Problem", 20}, {"Provider", 19},
                   {"Review Date", 8}, {"IEN", 0}},
                  {{"DateEstablished", ".01"},
                   {"Program", ".17"},
                   {"Status", ".15"},
                   {"Problem", "1101"},
                   {"Provider", ".04"},
                   {"ReviewDate", ".09"}},
                  1, [&list](vantor::IMFile &file, const std::string &ien) {
                      zor::ListItem &row =
                          list.ListItems().Add(-1, "", ShownDate(FieldValue(file, "DateEstablished")));
                      row.SetSubItem(1, FieldValue(file, "Program"));
                      row.SetSubItem(2, FieldValue(file, "Status"));
                      // The problems are lines: the list shows the first.
                      row.SetSubItem(3, GetPiece(TextAt(file, "Problem", ien), "\r\n", 1));
                      row.SetSubItem(4, FieldValue(file, "Provider"));
                      row.SetSubItem(5, ShownDate(FieldValue(file, "ReviewDate")));
                      row.SetSubItem(6, ien);
                  });
}

bool LoadSuicideFormList(zor::ListView &list, VBool &chartMode, std::string &startDate,
                         std::string &endDate, int16_t &maximum, std::string &startKey,
                         std::string &lastDate, std::string &lastIEN, std::string &direction,
                         bool *more) {
    // `more` starts false so that every early return reports no further page.
    if (more) *more = false;
    // The form chosen stays chosen while it is listed.
    KeptChoices kept{&list};
    ShownList shown(list);
    const std::string shownLastDate = lastDate, shownLastIEN = lastIEN;
    const bool chart = chartMode != kFalse;
    const int o = chart ? 0 : 1;
    const int x = LetterWidth(list, "X");
    list.ListItems().Clear();
    list.ColumnHeaders().Clear();
    list.SetView(zor::lvwReport);
    list.ColumnHeaders().Add(-1, "", "Date", 7 * x);
    if (!chart) list.ColumnHeaders().Add(-1, "", "Patient Name", 26 * x);
    list.ColumnHeaders().Add(-1, "", "Local Case #", 9 * x);
    list.ColumnHeaders().Add(-1, "", "Provider", 20 * x);
    list.ColumnHeaders().Add(-1, "", "Self-destructive Act", 30 * x);
    list.ColumnHeaders().Add(-1, "", "IEN", 0);

    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        gsLastError = FileObjectFailed(kSuicideFile, false);
        // As with the visit list, this returns true with the message in gsLastError.
        return true;
    }
    SetListRange(*file, kSuicideFile, chart, "SC:MHSUI|ZORBHSC", "SC:MHSUIV|ZORBHSC", startDate, endDate, maximum,
                 startKey, direction);
    file->put_Field("Case", ".02");
    if (!chart) file->put_Field("Patient", ".04");
    file->put_Field("Date", ".06");
    file->put_Field("Provider", ".03");
    file->put_Field("Act", ".13");

    zor::Screen::SetMousePointer(zor::vbHourglass);
    int16_t opened = 0;
    file->OpenFile(opened);
    bool read = true;
    if (!opened) {
        read = !ServerNotReached(*file);
        if (read) gsLastError = FileNotOpen(kSuicideFile, false);
    } else {
        list.SetFullRowSelect(true);
        std::string actDef;
        file->get_FieldDef("Act", actDef);
        // The chart reads every form without a maximum; all patients' forms
        // come a page at a time.
        read = ForEachRecord(*file, chart && maximum <= 0, [&] {
            const std::string date = FieldValue(*file, "Date");
            std::string ien;
            file->get_Value("IEN", "0", ien);
            zor::ListItem &row = list.ListItems().Add(-1, "", ConvertDT(date, "mm/dd/yy"));
            if (!chart) row.SetSubItem(1, FieldValue(*file, "Patient"));
            row.SetSubItem(o + 1, FieldValue(*file, "Case"));
            row.SetSubItem(o + 2, FieldValue(*file, "Provider"));
            row.SetSubItem(o + 3, TranslateCode(actDef, FieldValue(*file, "Act"), true));
            row.SetSubItem(o + 4, ien);
            lastDate = date;
            lastIEN = ien;
        }) || !ServerNotReached(*file);
        // More pages are reported only after a full read, so a failed read never reports them.
        if (more) {
            int16_t left = 0;
            file->get_IsMore(left);
            *more = read && left != 0;
        }
        OrderNewestFirst(list);
    }
    CloseAndRelease(file);
    zor::Screen::SetMousePointer(zor::vbDefault);
    if (!read) {
        // Restores the rows and paging keys the same way the visit list does.
        shown.PutBack();
        lastDate = shownLastDate;
        lastIEN = shownLastIEN;
        Unread(chart ? "the suicide forms" : "the suicide forms of every patient");
    }
    return read;
}

} // namespace zorvane
