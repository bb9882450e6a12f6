// The patient banner, record deletion from a list, the program's error box
// and small shared routines.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace zor {
class Form;
class Label;
class ListView;
} // namespace zor

namespace zorvane {

class UnsettledFilings;

// Fills the labels lblName, lblDOB, lblAge, lblChartNo, lblSex, lblSSN and
// lblFacility that the window carries from the current patient and the
// division; missing labels are skipped.
void ShowPatientBanner(zor::Form &form);
// The same from the given texts.
void ShowPatientBannerValues(zor::Form &form, const std::string &name, const std::string &dob,
                             const std::string &age, const std::string &chartNo, const std::string &sex,
                             const std::string &ssn);
// Where a banner label stands (255 high) and its tool tip.
struct BannerPlace {
    const char *name, *tip;
    int left, top, width;
};
// Moves each banner label the window carries to its place, with its tool
// tip; a label the window lacks is passed over.
void PlaceBannerLabels(zor::Form &form, std::initializer_list<BannerPlace> places);
// Places the banner labels (lblName ... lblAge) the window carries in its
// top left corner, on `backColor`, with their tool tips: the name and the
// sex on the first row; the social security number, chart number, date of
// birth and age on the second, the sex and the age in one column. The name
// holds the longest the program keeps; a blank stands between neighbours.
void PlaceCornerBanner(zor::Form &form, long backColor);
// Sets the caption, shortened with "..." when the text does not fit the label.
void FitLabelCaption(zor::Form &form, zor::Label &label, const std::string &text);
// The next new entry of a multiple: "+n" or "parent,+n"; counts `counter` up.
// "" (counter unchanged) once the counter is at 32767.
std::string NewEntryIENS(int16_t &counter, const std::string &parent);
// "Are you sure you want to delete this record?" (Yes is the default),
// with the record named under it when `entry` is not empty.
bool ConfirmDelete(const std::string &entry = "");
// Deletes the record behind the selected row (entry number in `column`, or
// the row text for 0 or less) through a remote procedure or a record set of
// the file, after confirmation unless `noConfirmation`, and removes the row.
// False when nothing was deleted; failures are shown and left in gsLastError.
// The deletion is `part` (its kind, "the deletion of the visit") of the
// record as the question names it in its messages ("the deletion of the
// visit of 12/11/26: ..."); when its answer was lost it is looked for by
// the record's absence (a procedure's record in the file `deletesFrom`, the
// one the procedure deletes from), and when the server cannot be asked it is
// kept in `unsettled` (the window's) and looked for before the next deletion
// is sent. A deletion found done is never told as failed and its row goes;
// the record's own, found done as it is deleted again, is said so ("The
// visit of 12/11/26: ... was deleted."). `place`: where the list shows in
// the chart (a chartplace), read again once a deletion there is in doubt.
// `namedBy`: the columns that name the record in the question and the
// messages (0 the row's text, else the sub-item; the first a date): "The
// visit of 12/11/26: INDIVIDUAL THERAPY, MERRIWEATHER,JO". A row whose text
// is blank continues the row above, whose text stands for it.
bool DeleteRecord(const std::string &name, zor::ListView &list, int column, bool byProcedure,
                  bool noConfirmation, UnsettledFilings *unsettled = nullptr,
                  const std::string &part = "the deletion of the record", const std::string &deletesFrom = "",
                  const std::string &place = "", const std::vector<int> &namedBy = {});
// The error box; the window is disabled while it shows (when it was enabled).
void ShowErrorBox(const std::string &message, zor::Form *form);
void ShowError(const std::string &message, zor::Form *form);
// A list's rows as one text (rows by character 30, columns by "^") and back.
std::string ListItemsToText(const zor::ListView &list);
void TextToListItems(zor::ListView &list, const std::string &text);
// Whether an entry (or its piece `piece` by `delimiter`; 0 the whole entry)
// equals the value exactly.
bool InArray(const std::vector<std::string> &array, const std::string &value, const std::string &delimiter,
             int piece);

} // namespace zorvane
