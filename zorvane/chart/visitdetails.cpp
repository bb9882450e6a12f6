/*
 * Fills a report list with the education, health factor and exam entries of the current patient's
 * visits in the data view, one visit at a time. A single VISIT walk supplies each visit and,
 * through the three multiples, its entries. The entries of each kind run down their own columns
 * side by side from the visit's first row. The walk is read batch after batch. A batch that cannot
 * be had from the server puts the list back to what was shown before.
 */
#include "zorvane/chart/visitdetails.h"

#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "vantor/imfile.h"
#include "zorvane/behavioral/bhlists.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/validation.h"

#include <memory>
#include <string>

namespace zorvane {

namespace {

// Fields of "VISIT" and of the three visit files each visit's entries are
// read from (pseudo multiples 990555, 990666 and 990777 of the visit).
const std::pair<const char *, const char *> kFields[] = {
    {"sEncounterDate", ".01"},
    {"PolvanVEdu", "F9000010.16:\"AD\"~.001:990555!.01"},
    {"PolvanVEdPROVIDER", "F9000010.16:9000010.16;990555!.01~\"0\":.05"},
    {"PolvanVEdLOE", "F9000010.16:9000010.16;990555!.01~\"0\":.06"},
    {"PolvanVEdTopicCat", "F9000010.16:9000010.16;990555!.01~\"0\":.12"},
    {"PolvanVHf", "F9000010.23:\"AD\"~.001:990666!.01"},
    {"PolvanVHfHEALTH FACTOR", "F9000010.23:9000010.23;990666!.01~\"0\":.01"},
    {"PolvanVHfLEVSEV", "F9000010.23:9000010.23;990666!.01~\"0\":.04"},
    {"PolvanVHfPROVIDER", "F9000010.23:9000010.23;990666!.01~\"0\":.05"},
    {"PolvanVHfQUANTITY", "F9000010.23:9000010.23;990666!.01~\"0\":.06"},
    {"PolvanVHfCOMMENTS", "F9000010.23:9000010.23;990666!.01~\"0\":81101"},
    {"PolvanVExam", "F9000010.13:\"AD\"~.001:990777!.01"},
    {"PolvanVExExamCode", "F9000010.13:9000010.13;990777!.01~\"0\":.01"},
    {"PolvanVExExamResult", "F9000010.13:9000010.13;990777!.01~\"0\":.04"},
    {"PolvanVExPROVIDER", "F9000010.13:9000010.13;990777!.01~\"12\":1204"},
};

// Column widths are counts of a letter's text width; a list with no parent form uses 120 for any
// letter.
int LetterWidth(zor::ListView &list, const char *letter) {
    if (zor::Form *form = list.Parent()) return form->TextWidth(letter);
    return 120;
}

} // namespace

void GetVisitDetails(zor::ListView &list) {
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        gsLastError = FileObjectFailed("VISIT", false);
        return;
    }
    file->put_File("VISIT");
    file->put_XRef("SC:VSDTRNG|ZORSC2");
    file->put_Start(gsPatientIEN);
    // The walk's end is the data view's start and end joined by a grave accent.
    file->put_Finish(gsDataViewStart + "`" + gsDataViewEnd);
    file->put_FieldAttributes(kTrue);
    for (const auto &[name, spec] : kFields)
        file->put_Field(name, spec);
    // Not read for want of the server: the list stays as it was, and says so.
    constexpr const char *kShownAs = "the Polvan wellness activity";
    int16_t opened = 0;
    file->OpenFile(opened);
    // The list has not yet been touched here, so returning leaves it as it was.
    if (!opened && ServerNotReached(*file)) return Unread(kShownAs);
    if (!opened) {
        gsLastError = FileNotOpen("VISIT", false);
        return;
    }
    // Made before the list is cleared; its PutBack is called when a later batch cannot be had from
    // the server.
    ShownList shown(list);

    const int x = LetterWidth(list, "X");
    const int i = LetterWidth(list, "I");
    list.ColumnHeaders().Clear();
    list.ListItems().Clear();
    list.SetView(zor::lvwReport);
    auto &headers = list.ColumnHeaders();
    headers.Add(-1, "", "Date", 5 * x);
    headers.Add(-1, "", "EDUCATION", 10 * x);
    headers.Add(-1, "", "Understanding", 9 * x);
    headers.Add(-1, "", "Provider", 12 * i);
    headers.Add(-1, "", "HEALTH FACTOR", 12 * x);
    headers.Add(-1, "", "Severity", 5 * x);
    headers.Add(-1, "", "Provider", 12 * i);
    headers.Add(-1, "", "Exam Code", 20 * i);
    headers.Add(-1, "", "Result", 20 * i);
    headers.Add(-1, "", "Provider", 12 * i);

    // The three definitions are read once, before the visits, and TranslateCode turns each coded
    // value into its text.
    std::string loeDef, severityDef, resultDef;
    file->get_FieldDef("PolvanVEdLOE", loeDef);
    file->get_FieldDef("PolvanVHfLEVSEV", severityDef);
    file->get_FieldDef("PolvanVExExamResult", resultDef);

    auto &rows = list.ListItems();
    std::string previousDate;
    // Every visit of the view is read, batch after batch.
    for (;;) {
        int16_t eof = 0;
        for (file->get_EOF(eof); !eof; file->get_EOF(eof)) {
            const std::string encounter = FieldValue(*file, "sEncounterDate");
            const std::string date = ConvertDateText(encounter, true);
            std::string visit;
            file->get_Value("IEN", "0", visit);
            // The visit's first row shows its date only when that date differs from the last visit
            // kept.
            zor::ListItem &first = rows.Add(-1, "", date == previousDate ? " " : date);
            const int p = first.Index();
            // The row of the visit's j-th entry: its first row, then the
            // rows after it, added as they are needed.
            auto rowFor = [&](int j) -> zor::ListItem & {
                // Because rows are counted from 1, the j-th entry goes on row p+j-1. For example,
                // 2 educations and 3 health factors share rows p and p+1, and the third factor
                // adds row p+2.
                if (p + j - 1 <= rows.Count()) return rows(p + j - 1);
                return rows.Add(-1, "", " ");
            };
            // The entries of one pseudo multiple, each with its entry key.
            auto entries = [&](const char *multiple, auto fill) {
                // Each call builds the field set of one multiple, so get_FieldSetIENs then walks
                // that multiple's entries.
                int32_t count = 0;
                file->CreateFieldSet(multiple, count);
                for (int j = 1; j <= count; ++j) {
                    std::string iens;
                    file->get_FieldSetIENs(j, iens);
                    // The entry key is the visit and the entry's own pointer, which the entry's
                    // other fields are read under.
                    const std::string key =
                        visit + "," + FieldValue(*file, std::string(multiple) + "-P", iens);
                    fill(rowFor(j), FieldValue(*file, multiple, iens), key);
                }
                return count;
            };
            const int educations = entries("PolvanVEdu", [&](zor::ListItem &row, const std::string &value,
                                                              const std::string &key) {
                row.SetSubItem(1, value);
                row.SetSubItem(2, TranslateCode(loeDef, FieldValue(*file, "PolvanVEdLOE", key), true));
                row.SetSubItem(3, FieldValue(*file, "PolvanVEdPROVIDER", key));
            });
            const int factors = entries("PolvanVHf", [&](zor::ListItem &row, const std::string &value,
                                                          const std::string &key) {
                row.SetSubItem(4, value);
                row.SetSubItem(5,
                               TranslateCode(severityDef, FieldValue(*file, "PolvanVHfLEVSEV", key), true));
                row.SetSubItem(6, FieldValue(*file, "PolvanVHfPROVIDER", key));
            });
            const int exams = entries("PolvanVExam", [&](zor::ListItem &row, const std::string &,
                                                          const std::string &key) {
                row.SetSubItem(7, FieldValue(*file, "PolvanVExExamCode", key));
                row.SetSubItem(
                    8, TranslateCode(resultDef, FieldValue(*file, "PolvanVExExamResult", key), true));
                row.SetSubItem(9, FieldValue(*file, "PolvanVExPROVIDER", key));
            });
            // A visit with no entries loses its row and leaves previousDate alone, so the next
            // visit shows its date even when the dates match.
            if (educations + factors + exams == 0)
                rows.Remove(p);
            else
                previousDate = date;
            file->MoveNext();
        }
        int16_t more = 0;
        file->get_IsMore(more);
        if (!more) break;
        int16_t got = 0;
        file->GetMore(got);
        // A batch that fails for another reason ends the walk and keeps the rows already added.
        if (!got) {
            if (ServerNotReached(*file)) {
                shown.PutBack();
                Unread(kShownAs);
            }
            break;
        }
    }
    // The file is closed on every way out of the loop, including after a batch the server could
    // not give.
    int16_t closed = 0;
    file->CloseFile(closed);
    file.reset();
}

} // namespace zorvane
