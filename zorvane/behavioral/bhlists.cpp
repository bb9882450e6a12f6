#include "zorvane/behavioral/bhlists.h"

#include "platform/controls/listview.h"
#include "platform/forms/environment.h"
#include "platform/forms/form.h"
#include "vantor/imfile.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/validation.h"

namespace zorvane {

namespace {

constexpr const char *kSuicideFile = "KELVO SUICIDE FORMS";

// The width of the letter in the font of the window holding the list.
int LetterWidth(zor::ListView &list, const char *letter) {
    if (zor::Form *form = list.Parent()) return form->TextWidth(letter);
    return 120;
}

// Newest first: sorted on the first column, and once more when the first
// row is not later than the last dated one.
void OrderNewestFirst(zor::ListView &list) {
    auto &rows = list.ListItems();
    if (rows.Count() > 1) {
        SortListView(list, 1);
        int last = rows.Count();
        while (last > 1 && rows(last).Text() == " ")
            --last;
        const double first = rt::Val(VADT(rows(1).Text()));
        const double other = rt::Val(VADT(rows(last).Text()));
        if (!(first > other)) SortListView(list, 1);
    }
    if (rows.Count() > 0) {
        zor::ListItem *current = list.SelectedItem();
        if (!current) current = &rows(1);
        current->SetSelected(true);
    }
}

} // namespace

void LoadSuicideFormList(zor::ListView &list, VBool &chartMode, std::string &startDate,
                         std::string &endDate, int16_t &maximum, std::string & /*startKey*/,
                         std::string &lastDate, std::string &lastIEN, std::string &direction) {
    if (!chartMode) return;
    const int x = LetterWidth(list, "X");
    list.ListItems().Clear();
    list.ColumnHeaders().Clear();
    list.SetView(zor::lvwReport);
    list.ColumnHeaders().Add(-1, "", "Date", 7 * x);
    list.ColumnHeaders().Add(-1, "", "Local Case #", 9 * x);
    list.ColumnHeaders().Add(-1, "", "Provider", 20 * x);
    list.ColumnHeaders().Add(-1, "", "Self-destructive Act", 30 * x);
    list.ColumnHeaders().Add(-1, "", "IEN", 0);

    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        gsLastError = FileObjectFailed(kSuicideFile, false);
        return;
    }
    if (startDate.empty()) startDate = gsDataViewStart;
    if (endDate.empty()) endDate = gsDataViewEnd;
    file->put_File(kSuicideFile);
    file->put_XRef("SC:MHSUI|ZORBHSC");
    file->put_Start(gsPatientIEN + "`" + startDate);
    file->put_Finish(endDate);
    if (maximum > 0) file->put_Max(maximum);
    if (direction == "B") file->put_Direction("B");
    file->put_FieldAttributes(kTrue);
    file->put_Field("Case", ".02");
    file->put_Field("Date", ".06");
    file->put_Field("Provider", ".03");
    file->put_Field("Act", ".13");

    zor::Screen::SetMousePointer(zor::vbHourglass);
    int16_t opened = 0;
    file->OpenFile(opened);
    if (!opened) {
        gsLastError = FileNotOpen(kSuicideFile, false);
    } else {
        list.SetFullRowSelect(true);
        std::string actDef;
        file->get_FieldDef("Act", actDef);
        // Without a maximum every form is read, batch after batch.
        for (;;) {
            int16_t eof = 0;
            for (file->get_EOF(eof); !eof; file->get_EOF(eof)) {
                const std::string date = FieldValue(*file, "Date");
                std::string ien;
                file->get_Value("IEN", "0", ien);
                zor::ListItem &row = list.ListItems().Add(-1, "", ConvertDT(date, "mm/dd/yy"));
                row.SetSubItem(1, FieldValue(*file, "Case"));
                row.SetSubItem(2, FieldValue(*file, "Provider"));
                row.SetSubItem(3, TranslateCode(actDef, FieldValue(*file, "Act"), true));
                row.SetSubItem(4, ien);
                lastDate = date;
                lastIEN = ien;
                file->MoveNext();
            }
            int16_t more = 0;
            file->get_IsMore(more);
            if (maximum > 0 || !more) break;
            int16_t got = 0;
            file->GetMore(got);
            if (!got) break;
        }
        OrderNewestFirst(list);
    }
    int16_t closed = 0;
    file->CloseFile(closed);
    file.reset();
    zor::Screen::SetMousePointer(zor::vbDefault);
}

} // namespace zorvane
