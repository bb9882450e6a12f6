/*
 * Runs the coded problem window's diagnosis search. The typed text becomes a "ZOR
 * GETDIAGNOSISLIST" request, and each reply record is stored in aDiagnoses and shown as a list row
 * whose tag holds that record's index. Clicking a row chooses its record by that index; clicking
 * the "..MORE" row fetches the next batch, which replaces that row. nChosen links the list to
 * saving: DiagnosisPiece returns piece 2 of the chosen record, and DiagnosisChosen searches again
 * when the last search could not be read. LoadDiagnosis must run before Form_Activate, because the
 * search on opening uses the code it writes into txtDiagnosis.
 */
#include "zorvane/clinical/frmAddProb1.h"

#include "platform/controls/listview.h"
#include "platform/forms/environment.h"
#include "zorvane/clinical/probentry.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup_globals.h"

#include <cmath>
#include <cstdlib>

namespace zorvane {

namespace {
// A record whose piece 1 equals this marks the continuation row. The row also shows it as its
// text, which is how ChooseRow recognises it.
constexpr const char *kMore = "..MORE";
// Sent as piece 3 of every request, for a new search and for a next batch alike.
constexpr const char *kBatchSize = "30";

// The tag holds the record's index into aDiagnoses as decimal text. atoi gives 0 for an empty or
// non-numeric tag, and Choose treats 0 as no choice.
int RowNumber(const zor::ListItem &row) {
    return std::atoi(row.Tag().c_str());
}
} // namespace

// The call returns only after the modal window closes, and the window is destroyed when this scope
// ends.
void ShowAddProb1() {
    frmAddProb1 window;
    window.Show(zor::vbModal);
}

// Lays out the controls and wires their events. The list view is created here rather than declared
// as a member, and all other methods reach it through lvDiagnosis.
frmAddProb1::frmAddProb1() : ProblemWindow("frmAddProb1") {
    SetCaption("Qorvel Zorvane - Add Problem");
    Move(0, 0, 9720, 6690);
    PlaceEntries();
    frDiagnosis.Move(120, 1020, 9255, 3240);
    panDiagnosisCode.Move(2400, 240, 3600, 315);
    panDiagnosisCode.SetBorderStyle(1);
    panDiagnosisCode.SetAlignment(zor::vbCenter);
    lblDiagnosis.Move(120, 660, 2220, 255);
    txtDiagnosis.Move(2400, 630, 3600, 315);
    cmdDisplay.Move(6120, 600, 1215, 375);
    cmdDisplay.SetEnabled(false);
    // list_ owns the view, and lvDiagnosis is a non-owning pointer to it, so the pointer stays
    // valid for the window's whole life.
    list_ = std::make_unique<zor::ListView>(frDiagnosis, "lvDiagnosis");
    lvDiagnosis = list_.get();
    lvDiagnosis->Move(120, 1080, 9015, 2040);
    lvDiagnosis->SetView(3);
    lvDiagnosis->SetFullRowSelect(true);

    frClass.Move(120, 4380, 2160, 1200);
    frStatus.Move(2400, 4380, 1440, 1200);
    frOnset.Move(3960, 4380, 1680, 1200);
    txtOnset.Move(120, 480, 1440, 315);
    frNarrative.Move(5760, 4380, 3615, 1200);
    txtNarrative.Move(120, 270, 3375, 810);
    panProbStatus.Move(120, 5700, 9255, 315);
    cmdOK.Move(6840, 6180, 1215, 375);
    cmdClear.Move(8160, 6180, 1215, 375);

    // The search text keeps "^" out: it would shift the request's pieces.
    txtDiagnosis.SetUpperCase(true);
    // Key code 13 (Enter) is set to 0 so the box does not handle it further, and it starts a
    // search instead.
    txtDiagnosis.KeyPress = [this](int &keyAscii) {
        if (SwallowRefusedKey(keyAscii, kRequestSeparator)) return;
        if (keyAscii == 13) {
            keyAscii = 0;
            NewSearch();
        }
    };
    // KeyPress only filters typed keys, so pasted text is stripped here as well. Display is
    // enabled only while some text remains.
    txtDiagnosis.Change = [this] {
        DropRefusedCharacters(txtDiagnosis, kRequestSeparator);
        cmdDisplay.SetEnabled(!txtDiagnosis.Text().empty());
    };
    txtDiagnosis.GotFocus = [this] {
        if (auto lib = goLib.Get()) lib->SelectText(static_cast<int32_t>(txtDiagnosis.hWnd()));
    };
    cmdDisplay.Click = [this] { NewSearch(); };
    lvDiagnosis->ItemClick = [this](zor::ListItem &row) { ChooseRow(row); };
    // Sorting reorders rows but not their tags, so a click after a sort still reaches the right
    // record in aDiagnoses.
    lvDiagnosis->ColumnClick = [this](zor::ColumnHeader &header) {
        SortListView(*lvDiagnosis, header);
    };
    cmdClear.Click = [this] { Clear(); };
}

frmAddProb1::~frmAddProb1() = default;

// Rebuilds the columns on every load and resets the search state before branching on edit.
void frmAddProb1::LoadDiagnosis(bool edit) {
    zor::ListView &lv = *lvDiagnosis;
    lv.ColumnHeaders().Clear();
    const double x = TextWidth("X");
    // Widths are multiples of the width of "X". If "X" measures 120, the first column is 720 and
    // the second 24000.
    lv.ColumnHeaders().Add(-1, "", "Code", static_cast<int>(std::lround(6 * x)));
    lv.ColumnHeaders().Add(-1, "", "Diagnosis", static_cast<int>(std::lround(200 * x)));
    ClearDiagnosis();
    if (!edit) {
        SetCaption("Qorvel Zorvane - Add Problem");
        return;
    }
    SetCaption("Qorvel Zorvane - Edit Problem");
    // The code is piece 1 (split on ";") of piece 3 (split on "^") of the selected problem record.
    // For example, "a^b^K1;K2" gives "K1".
    const std::string code = GetPiece(GetPiece(gsSelectedProblemRecord, "^", 3), ";", 1);
    txtDiagnosis.SetText(code);
    panDiagnosisCode.SetCaption(code);
    // The text is set in code, so Display is enabled here and the code can also be searched by
    // hand.
    cmdDisplay.SetEnabled(true);
}

// Runs only when gnOptionMode is 1, on the first activation.
void frmAddProb1::Form_Activate() {
    // The search on the problem's code runs once, when the window first shows.
    if (gnOptionMode != 1 || searchedOnOpening_) return;
    searchedOnOpening_ = true;
    NewSearch();
    // Must follow NewSearch, because it matches against the rows that the search just filled.
    ChooseProblemCode();
}

// The panel shows the typed text in any case. With one row, that row is chosen. With several, the
// first row whose text matches the typed text as a whole word is chosen. When there are no rows or
// no match, nChosen becomes 0.
void frmAddProb1::ChooseProblemCode() {
    panDiagnosisCode.SetCaption(txtDiagnosis.Text());
    zor::ListView &lv = *lvDiagnosis;
    zor::ListItem *row = nullptr;
    if (lv.ListItems().Count() == 1)
        row = &lv.ListItems()(1);
    else if (lv.ListItems().Count() > 1)
        row = lv.FindItem(txtDiagnosis.Text(), zor::lvwText, 1, zor::lvwWholeWord);
    if (row) {
        lv.SetSelectedItem(row);
        row->EnsureVisible();
        nChosen = RowNumber(*row);
    } else {
        nChosen = 0;
    }
}

// Uses sSearchText rather than the box's current text, so a next batch continues the search that
// built the list. For text "ASTHMA", next false and sex "F", the request is "ZOR
// GETDIAGNOSISLIST^ASTHMA^30^^ZORPSEX=F".
std::string frmAddProb1::DiagnosisRequest(bool next) const {
    return "ZOR GETDIAGNOSISLIST^" + sSearchText + "^" + kBatchSize + "^" + (next ? "1" : "") +
           "^ZORPSEX=" + gsPatientSex;
}

// Only a search that could not reach the server is reported here. Search has already reported its
// own input errors.
void frmAddProb1::NewSearch() {
    if (!Search()) Unread(SearchUnread());
}

std::string frmAddProb1::SearchUnread() const {
    return "the diagnoses matching " + sSearchText;
}

// Returns true for empty or refused text as well, after showing its message. Only an unread reply
// gives false.
bool frmAddProb1::Search() {
    const std::string text = txtDiagnosis.Text();
    if (text.empty()) {
        ErrMsg("No Diagnosis Was Entered!");
        return true;
    }
    if (HoldsAnyOf(text, kRequestSeparator)) {
        ErrMsg("Remove ^ From Diagnosis Before Searching!");
        txtDiagnosis.SetFocus();
        return true;
    }
    // One trailing period is dropped, so "J45." is sent as "J45", and "J45.." as "J45.".
    sSearchText = text.back() == '.' ? text.substr(0, text.size() - 1) : text;
    if (!GetDxList()) return false;
    zor::ListView &lv = *lvDiagnosis;
    // A single result is chosen at once. Otherwise any earlier choice is cleared, because its
    // index refers to the list that was just replaced.
    if (lv.ListItems().Count() == 1) {
        Choose(RowNumber(lv.ListItems()(1)));
    } else {
        nChosen = 0;
        panDiagnosisCode.SetCaption("");
    }
    return true;
}

// Shows the hourglass while reading. searchUnread_ is set only when no reply came and the server
// was not reached; a missing reply for another reason goes on as empty text, which GetDxs reports
// as no diagnoses.
bool frmAddProb1::GetDxList() {
    zor::Screen::SetMousePointer(zor::vbHourglass);
    const std::optional<std::string> reply = ReadServer(DiagnosisRequest(false));
    zor::Screen::SetMousePointer(zor::vbDefault);
    searchUnread_ = !reply && ServerNotReached();
    // The list and the choice stay as they were.
    if (searchUnread_) return false;
    // The raw reply is kept in the global gsChartDataReply, and GetDxs parses that copy.
    gsChartDataReply = reply.value_or("");
    GetDxs();
    return true;
}

// Clears the list first, so every error return leaves it empty with nothing chosen.
void frmAddProb1::GetDxs() {
    zor::ListView &lv = *lvDiagnosis;
    lv.ListItems().Clear();
    // Slot 0 stays an unused placeholder, so record numbers and indices both start at 1.
    aDiagnoses.assign(1, std::string());
    nDxCount = 0;
    const std::string reply = StripEndByte(gsChartDataReply);
    if (reply.empty()) {
        ErrMsg("No Diagnoses Were Returned!");
        return;
    }
    // A count of -1 means record 2 holds the error text to show. Otherwise records 2 to n+1 are
    // the diagnoses.
    const int n = ReplyCount(reply);
    if (n == -1) {
        ErrMsg(ReplyRecord(reply, 2));
        return;
    }
    if (n <= 0) {
        ErrMsg("No Diagnoses Were Returned! Data: " + reply);
        return;
    }
    nDxCount = n;
    aDiagnoses.assign(static_cast<size_t>(n) + 1, std::string());
    // Record k is stored at index k-1. With n=3, records 2, 3 and 4 go to aDiagnoses[1..3] and get
    // the tags "1" to "3". An empty record leaves its slot empty and adds no row.
    for (int k = 2; k <= n + 1; ++k) {
        const std::string record = ReplyRecord(reply, k);
        if (record.empty()) continue;
        aDiagnoses[static_cast<size_t>(k - 1)] = record;
        const bool more = GetPiece(record, "^", 1) == kMore;
        // Piece 4 is the row's text and is also what the panel shows when the row is chosen. Piece
        // 1 goes to the second column. The continuation row leaves that column blank.
        zor::ListItem &row = lv.ListItems().Add(-1, "", more ? kMore : GetPiece(record, "^", 4));
        row.SetSubItem(1, more ? std::string() : GetPiece(record, "^", 1));
        row.SetTag(std::to_string(k - 1));
    }
}

// New records are numbered after nDxCount. With nDxCount 30 and a batch of n=5, records 2 to 6
// become numbers 31 to 35, and the clicked row's own record stays in its old slot.
void frmAddProb1::GetMoreDxs(zor::ListItem &moreRow) {
    zor::Screen::SetMousePointer(zor::vbHourglass);
    const std::optional<std::string> read = ReadServer(DiagnosisRequest(true));
    zor::Screen::SetMousePointer(zor::vbDefault);
    // Returns before anything changes, so the list and the choice stay as they were.
    if (!read && ServerNotReached()) {
        // The "..MORE" row stays for another try.
        Unread("the rest of the diagnoses matching " + sSearchText);
        return;
    }
    // The global reply is updated even when the checks below then reject it.
    const std::string raw = read.value_or("");
    gsChartDataReply = raw;
    const int position = moreRow.Index();
    const std::string reply = StripEndByte(raw);
    if (reply.empty()) {
        ErrMsg("No Data Returned! (Diagnosis)");
        return;
    }
    const int n = ReplyCount(reply);
    if (n == -1) {
        ErrMsg(ReplyRecord(reply, 2));
        return;
    }
    if (n <= 0) {
        ErrMsg("No Diagnoses Were Returned! Data: " + reply);
        return;
    }
    zor::ListView &lv = *lvDiagnosis;
    aDiagnoses.resize(static_cast<size_t>(nDxCount + n) + 1);
    // The continuation row is removed only after the reply passed every check. Any error above
    // leaves it in place to click again.
    lv.ListItems().Remove(position);
    for (int k = 2; k <= n + 1; ++k) {
        const std::string record = ReplyRecord(reply, k);
        if (record.empty()) continue;
        // The number matches the index the record is stored at, so later clicks on the appended
        // rows find it through the tag.
        const int number = nDxCount + k - 1;
        aDiagnoses[static_cast<size_t>(number)] = record;
        const bool more = GetPiece(record, "^", 1) == kMore;
        zor::ListItem &row = lv.ListItems().Add(-1, "", more ? kMore : GetPiece(record, "^", 4));
        row.SetSubItem(1, more ? std::string() : GetPiece(record, "^", 1));
        row.SetTag(std::to_string(number));
    }
    // n counts skipped empty records too, which keeps the next batch's numbering in step with the
    // size of aDiagnoses.
    nDxCount += n;
    lv.ClearSelection();
    const int count = lv.ListItems().Count();
    // Scrolls to the row that now sits where the continuation row was, clamped to the last row.
    // For example, position 31 with 30 rows left shows row 30.
    if (count > 0) lv.ListItems()(std::min(position, count)).EnsureVisible();
}

// The continuation row fetches more and is never chosen.
void frmAddProb1::ChooseRow(zor::ListItem &row) {
    if (row.Text() == kMore) {
        GetMoreDxs(row);
        return;
    }
    Choose(RowNumber(row));
}

// Rejects 0 (a bad tag) and any index past the stored records, leaving nothing chosen.
void frmAddProb1::Choose(int number) {
    if (number < 1 || number >= static_cast<int>(aDiagnoses.size())) {
        nChosen = 0;
        return;
    }
    nChosen = number;
    panDiagnosisCode.SetCaption(GetPiece(aDiagnoses[static_cast<size_t>(number)], "^", 4));
}

// Any stored record at or above 1 counts as chosen.
bool frmAddProb1::DiagnosisChosen() {
    if (nChosen >= 1) return true;
    // No diagnosis is called not chosen for a search that could not be
    // read: it is searched again now, and chosen as it would have been.
    if (searchUnread_ && !txtDiagnosis.Text().empty()) {
        if (!Search()) {
            TellUnreadBeforeSave({SearchUnread()},
                                 gnOptionMode != 0 ? "the change of the problem" : "the problem");
            return false;
        }
        // When gnOptionMode is not 0, the problem's code is matched again by text. Otherwise only
        // the single-result rule in Search can choose a row.
        if (gnOptionMode != 0) ChooseProblemCode();
        if (nChosen >= 1) return true;
    }
    ErrMsg("No Diagnosis Chosen!");
    return false;
}

// Returns empty when nothing is chosen. The edit flag does not change the result.
std::string frmAddProb1::DiagnosisPiece(bool) const {
    if (nChosen < 1 || nChosen >= static_cast<int>(aDiagnoses.size())) return {};
    return GetPiece(aDiagnoses[static_cast<size_t>(nChosen)], "^", 2);
}

// Also clears searchUnread_, so a later save does not search again for text that is gone.
void frmAddProb1::ClearDiagnosis() {
    panDiagnosisCode.SetCaption("");
    txtDiagnosis.SetText("");
    lvDiagnosis->ListItems().Clear();
    aDiagnoses.assign(1, std::string());
    nDxCount = 0;
    nChosen = 0;
    searchUnread_ = false;
}

// Unlike Clear, this keeps onset, narrative and the selected options for the next problem.
void frmAddProb1::ResetAfterAdd() {
    ClearDiagnosis();
    txtDiagnosis.SetFocus();
}

void frmAddProb1::Clear() {
    ClearDiagnosis();
    txtOnset.SetText("");
    txtNarrative.SetText("");
    SelectDefaults();
    txtDiagnosis.SetFocus();
}

} // namespace zorvane
