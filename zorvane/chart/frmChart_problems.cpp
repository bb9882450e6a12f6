/*
 * Lists a patient's problems and each problem's notes from one server reply, and adds, edits and
 * deletes them. ReadServer sends ProblemListRequest. Parse cuts the reply into gaProblemRecords
 * from index 1 and lists each PROB record with its index in the row's Tag, while DisplayNotes
 * lists the NOTE records that follow the chosen problem. A press records the hit row in bRowHit
 * and nHitRow, and the Click that follows chooses it, re-reading first through RereadForClick when
 * a filing is in doubt. Deletions go through FileProblemDeletion, which keeps lost answers in
 * Deletions() and settles them by asking which records remain. The chosen records live in globals
 * such as gsSelectedProblemRecord and gsSelectedNoteRecord.
 */
#include "zorvane/chart/frmChart_problems.h"

#include "platform/forms/environment.h"
#include "zorvane/chart/chart.h"
#include "zorvane/clinical/frmAddNote.h"
#include "zorvane/clinical/frmAddProb.h"
#include "zorvane/clinical/frmAddProb1.h"
#include "zorvane/clinical/probentry.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/unsettled.h"
#include "zorvane/startup/frmChoosePat.h"
#include "zorvane/startup/startup_globals.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <set>

namespace zorvane {

namespace {

constexpr const char *kNoProblems = "No Problems";
constexpr const char *kNoNotes = "No Notes";
constexpr const char *kDisplayDate = "mm/dd/yy";
constexpr int16_t kYes = 6;

std::string Piece(const std::string &record, int n) {
    return GetPiece(record, "^", n);
}

// A date of a record for the lists: an empty date shows empty.
std::string ShownDate(const std::string &internal) {
    // Used for dates that may be empty, so that ConvertDT never receives an empty one.
    return internal.empty() ? std::string() : ConvertDT(internal, kDisplayDate);
}

bool IsFailedReply(const std::string &reply) {
    // A reply made of only the end byte, or exactly "ERROR", counts as failed.
    const std::string text = StripEndByte(reply);
    return text.empty() || text == "ERROR";
}

constexpr const char *kUnreadProblems = "the problems and their notes";

// Records of a reply cut by the record separator, from 1 (entry 0 empty).
std::vector<std::string> ReplyRecords(const std::string &reply) {
    // Entry 0 is an empty placeholder. The separator is gsRecordSep's first character, or '\x1e'
    // when gsRecordSep is empty. For example, "a", separator, "b" gives {"", "a", "b"}; an empty
    // reply gives {"", ""}; a trailing separator adds an empty last record.
    std::vector<std::string> out(1);
    const std::string text = StripEndByte(reply);
    const char sep = gsRecordSep.empty() ? '\x1e' : gsRecordSep[0];
    size_t start = 0;
    while (true) {
        const size_t end = text.find(sep, start);
        out.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// The index a row's Tag holds, or -1 when it names no entry of
// gaProblemRecords.
int TagIndex(const zor::ListItem &row) {
    const std::string &tag = row.Tag();
    // Only 1 to 9 digits pass, which keeps atoi within int range. With gaProblemRecords of size
    // 11, "12" gives -1, and so does "0".
    if (tag.empty() || tag.find_first_not_of("0123456789") != std::string::npos || tag.size() > 9)
        return -1;
    const int index = std::atoi(tag.c_str());
    return index >= 1 && index < static_cast<int>(gaProblemRecords.size()) ? index : -1;
}

// After a lost deletion: Filed when the record of `kind` ("PROB" or
// "NOTE") keyed `key` is gone from the patient's problems.
Landing RecordGone(const std::string &kind, const std::string &key) {
    std::set<std::string> keys;
    // Unknown when the keys cannot be read; a key still present means the deletion did not happen.
    if (!RecordKeysOnServer(kind, keys)) return Landing::Unknown;
    return keys.count(key) ? Landing::NotFiled : Landing::Filed;
}

// Checks the reply of a deletion: -1 shows the server's text, 0 (or no
// number, or nothing) shows the reply; any other number is success.
bool DeletionAccepted(const std::string &reply) {
    const int16_t count = ReplyCount(reply);
    if (count == -1) {
        ErrMsg(ReplyRecord(reply, 2));
        return false;
    }
    if (count == 0) {
        ErrMsg("Problem Not Deleted! Data Returned: " + StripEndByte(reply));
        return false;
    }
    return true;
}

// How the chart's kept deletions name the deletion of a problem or a note
// ("problem", "note") by its ID.
std::string DeletionPart(const std::string &kind, const std::string &id) {
    // The same text names the kept deletion and is matched against RereadMarked's list, for
    // example "the deletion of problem 12".
    return "the deletion of " + kind + " " + id;
}

bool ListHasSelection(zor::ListView &list) {
    // False when goLib gives nothing.
    VBool selected = kFalse;
    if (auto lib = goLib.Get()) lib->LVItemSelected(static_cast<int32_t>(list.hWnd()), selected);
    return selected != kFalse;
}

// The selected row's number (from 1), as the general routines report it.
int SelectedRowNumber(zor::ListView &list) {
    int32_t index = -1;
    // GetLVSelItem counts from 0. The -1 stays when nothing is selected or goLib is absent, giving
    // 0, which the callers' range checks refuse.
    if (auto lib = goLib.Get()) lib->GetLVSelItem(static_cast<int32_t>(list.hWnd()), index);
    return index + 1;
}

} // namespace

void frmChart::ProblemsTab::Connect() {
    ChartOpeners().AddProb = ShowAddProb;
    ChartOpeners().AddProb1 = ShowAddProb1;
    ChartOpeners().AddNote = ShowAddNote;
    // The loader acts on the current chart; with none, the problem step of a chart load does
    // nothing.
    ChartLoaders().GetProbData = [] {
        if (frmChart *chart = frmChart::Current()) chart->Problems().LoadStep();
    };
}

frmChart::ProblemsTab::ProblemsTab(frmChart &chart)
    : TabPart(chart), frProblems(chart.tabChart.Page(TabProb), "frProblems", " Problems "),
      frNotes(chart.tabChart.Page(TabProb), "frNotes", " Notes ") {
    // Each list in its frame, its buttons under it.
    frProblems.Move(120, 480, 9510, 2250);
    frNotes.Move(120, 3210, 9510, 1800);
    // The frames stand behind the lists they surround.
    frProblems.ZOrder(1);
    frNotes.ZOrder(1);
    f.lvProblems.Move(240, 720, 9270, 1890);
    f.lvNotes.Move(240, 3450, 9270, 1440);

    struct Button {
        zor::CommandButton *button;
        const char *caption;
    };
    // Buttons are 1500 wide and 1560 apart, starting at left 120, so the fifth sits at 120 + 4 ×
    // 1560 = 6360.
    auto place = [](std::initializer_list<Button> row, int top) {
        int left = 120;
        for (const Button &b : row) {
            b.button->SetCaption(b.caption);
            b.button->Move(left, top, 1500, 345);
            left += 1560;
        }
    };
    place({{&f.cmdAddProb, "Add Problem"},
           {&f.cmdEditProb, "Edit Problem"},
           {&f.cmdDelProb, "Delete Problem"},
           {&f.cmdPrint, "Print Problem"},
           {&f.cmdPrintList, "Print &List"}},
          2790);
    place({{&f.cmdAddNote, "Add Note"},
           {&f.cmdChangeNote, "Edit Note"},
           {&f.cmdRemoveNote, "Delete Note"}},
          5085);

    f.lvProblems.MouseDown = [this](int, int, float x, float y) {
        // Set before HitRow so that the ItemClick raised by the press is ignored; MouseUp clears
        // it, leaving keyboard moves to ItemClick.
        problemPress = true;
        HitRow(f.lvProblems, x, y);
    };
    f.lvProblems.MouseUp = [this](int, int, float, float) { problemPress = false; };
    // Notes have no press flag: NoteItemClick never calls NoteClick, so a press chooses its row
    // once.
    f.lvNotes.MouseDown = [this](int, int, float x, float y) { HitRow(f.lvNotes, x, y); };
    f.lvProblems.Click = [this] { ProblemClick(); };
    f.lvProblems.ItemClick = [this](zor::ListItem &row) { ProblemItemClick(row); };
    f.lvNotes.Click = [this] { NoteClick(); };
    f.lvNotes.ItemClick = [this](zor::ListItem &row) { NoteItemClick(row); };
    f.cmdAddProb.Click = [this] { AddOrEditProblem(false); };
    f.cmdEditProb.Click = [this] { AddOrEditProblem(true); };
    f.cmdDelProb.Click = [this] { DeleteProblemClick(); };
    f.cmdAddNote.Click = [this] { AddOrEditNote(false); };
    f.cmdChangeNote.Click = [this] { AddOrEditNote(true); };
    f.cmdRemoveNote.Click = [this] { DeleteNoteClick(); };
}

std::string frmChart::ProblemsTab::ProblemListRequest() {
    // The patient's IEN and the data view's start and end follow the request name, "^"-separated.
    return "ZOR GETPROBLEMS^" + gsPatientIEN + "^" + gsDataViewStart + "^" + gsDataViewEnd;
}

std::string frmChart::ProblemsTab::RecordOfRow(const zor::ListItem &row) {
    // Placeholder rows such as "No Problems" have no valid Tag and give an empty record.
    const int index = TagIndex(row);
    return index < 0 ? std::string() : gaProblemRecords[static_cast<size_t>(index)];
}

std::string frmChart::ProblemsTab::EntryOfRow(const zor::ListItem &row) {
    const std::string record = RecordOfRow(row);
    return record.empty() ? std::string() : ProblemRecordKey(record);
}

zor::ListItem *frmChart::ProblemsTab::RowOfEntry(zor::ListView &list, const std::string &entry) {
    // An empty entry matches nothing, so placeholder rows are never found; rows are searched from
    // 1.
    if (entry.empty()) return nullptr;
    auto &rows = list.ListItems();
    for (int i = 1; i <= rows.Count(); ++i)
        if (EntryOfRow(rows(i)) == entry) return &rows(i);
    return nullptr;
}

// Clearing the note list also forgets the chosen note and disables the two buttons that act on it.
void frmChart::ProblemsTab::ClearNotes() {
    f.lvNotes.ListItems().Clear();
    gsSelectedNoteRecord.clear();
    f.cmdChangeNote.SetEnabled(false);
    f.cmdRemoveNote.SetEnabled(false);
}

bool frmChart::ProblemsTab::Parse(bool fromLoad) {
    // Both lists are emptied first, so a refused reply leaves them empty.
    f.lvProblems.ListItems().Clear();
    ClearNotes();
    const std::string reply = StripEndByte(gsChartDataReply);
    if (reply.empty()) {
        ErrMsg(fromLoad ? "No Data Returned! (GetData)" : "No Data Returned! (GetData Problems)");
        return false;
    }
    const int count = ReplyCount(reply);
    std::vector<std::string> records = ReplyRecords(reply);
    // A count of -1 carries a message in record 2; only "NO PROBLEMS FOUND!" counts as success,
    // shown as a dotted placeholder row.
    if (count == -1) {
        const std::string message = records.size() > 2 ? records[2] : std::string();
        if (message != "NO PROBLEMS FOUND!") {
            ErrMsg(message);
            return false;
        }
        zor::ListItem &row = f.lvProblems.ListItems().Add(-1, "", kNoProblems);
        for (int i = 1; i <= 5; ++i)
            row.SetSubItem(i, ".......");
        return true;
    }
    // Below -1 no count can be meant: refused like 0.
    if (count <= 0) {
        ErrMsg("No Data Sent! Data: " + reply);
        return false;
    }
    // Record 1 holds the count and records 2 to count+1 hold the entries. Resizing pads a short
    // reply with empty records, which are skipped below, and drops any beyond the count. For
    // example, count 3 puts records 2 to 4 at gaProblemRecords 1 to 3, with Tags "1" to "3".
    records.resize(static_cast<size_t>(count) + 2);
    gaProblemRecords.assign(static_cast<size_t>(count) + 1, std::string());
    for (int r = 2; r <= count + 1; ++r) {
        std::string &record = records[static_cast<size_t>(r)];
        if (record.empty()) continue;
        gaProblemRecords[static_cast<size_t>(r - 1)] = std::move(record);
        const std::string &kept = gaProblemRecords[static_cast<size_t>(r - 1)];
        // NOTE records stay in gaProblemRecords for DisplayNotes but get no problem row.
        if (Piece(kept, 1) != "PROB") continue;
        zor::ListItem &row = f.lvProblems.ListItems().Add(-1, "", Piece(kept, 2));
        row.SetSubItem(1, Piece(kept, 6));
        row.SetSubItem(2, Piece(kept, 4));
        row.SetSubItem(3, ConvertDT(Piece(kept, 8), kDisplayDate));
        row.SetSubItem(4, ConvertDT(Piece(kept, 9), kDisplayDate));
        row.SetSubItem(5, ShownDate(Piece(kept, 5)));
        row.SetTag(std::to_string(r - 1));
    }
    if (!fromLoad && UserHasKey("ZORPRP")) f.cmdPrint.SetEnabled(true);
    return true;
}

bool frmChart::ProblemsTab::Fetch(bool fromLoad) {
    const std::optional<std::string> read = ReadServer(ProblemListRequest());
    if (!read) {
        // The lists keep the problems and notes read before.
        Unread(kUnreadProblems);
        return false;
    }
    gsChartDataReply = *read;
    // During a chart load the pointer is left to the load itself.
    if (!fromLoad) zor::Screen::SetMousePointer(zor::vbHourglass);
    // A failed reply is never parsed, so the lists keep their rows.
    const bool loaded = !IsFailedReply(gsChartDataReply) && Parse(fromLoad);
    if (!fromLoad) zor::Screen::SetMousePointer(zor::vbDefault);
    if (!loaded) InfoMsg("Unable To Get Problem Data!");
    // No row is chosen after a fetch, so every button that acts on a chosen problem or note is
    // disabled.
    for (zor::CommandButton *b : {&f.cmdEditProb, &f.cmdDelProb, &f.cmdPrint, &f.cmdAddNote,
                                  &f.cmdChangeNote, &f.cmdRemoveNote})
        b->SetEnabled(false);
    return loaded;
}

void frmChart::ProblemsTab::LoadStep() {
    Fetch(true);
}

void frmChart::ProblemsTab::HitRow(zor::ListView &list, float x, float y) {
    // Cleared first, so a press on no row makes the following Click do nothing.
    f.bRowHit = false;
    zor::ListItem *row = list.HitTest(x, y);
    // A press beside the first column takes the row on that line: scan from
    // the left edge, a pixel at a time, up to the press.
    for (float left = 1; !row && left <= x; left += 15)
        row = list.HitTest(left, y);
    // The scan tries x = 1, 16, 31 and so on up to the press, which is three tries for a press at
    // x = 40; with no hit, bRowHit stays false.
    if (!row) return;
    f.bRowHit = true;
    // nHitRow holds the row's index from 1, and the Click handlers check it again.
    f.nHitRow = row->Index();
}

zor::ListItem *frmChart::ProblemsTab::RereadForClick(zor::ListView &list, zor::ListItem &row,
                                                     const char *kind) {
    // Placeholder rows, which have no record, are returned as they are.
    if (TagIndex(row) < 0) return &row;
    // The rows may be built again under the pointer: the entry clicked is
    // looked for by its record, never taken by its place in the list.
    const std::string entry = EntryOfRow(row);
    const std::string id = row.Text();
    // RereadMarked may rebuild the lists; it returns the kept deletions it found done.
    const std::vector<std::string> done = f.RereadMarked();
    // Found again by its record key, the row is returned even when it has moved.
    if (zor::ListItem *now = RowOfEntry(list, entry)) return now;
    if (std::find(done.begin(), done.end(), DeletionPart(kind, id)) != done.end()) {
        // "problem" and "12" give "Problem 12 was deleted."; a row that is gone for another reason
        // returns null without a message.
        std::string what = kind;
        what[0] = char(std::toupper(static_cast<unsigned char>(what[0])));
        InfoMsg(what + " " + id + " was deleted.");
    }
    return nullptr;
}

void frmChart::ProblemsTab::ProblemClick() {
    if (!f.bRowHit) return;
    auto &rows = f.lvProblems.ListItems();
    // nHitRow is checked against the current count, since the list may have been refilled after
    // the press.
    if (f.nHitRow < 1 || f.nHitRow > rows.Count()) return;
    // The problems read again first when a filing there is in doubt.
    zor::ListItem *row = RereadForClick(f.lvProblems, rows(f.nHitRow), "problem");
    if (!row) {
        // A clicked problem that is gone leaves nothing chosen.
        ChooseNoProblem();
        return;
    }
    f.lvProblems.SetSelectedItem(row);
    ProblemChosen(*row);
}

void frmChart::ProblemsTab::ChooseNoProblem() {
    f.lvProblems.ClearSelection();
    ClearNotes();
    // Print is among the buttons disabled, as no problem remains chosen.
    for (zor::CommandButton *b : {&f.cmdEditProb, &f.cmdDelProb, &f.cmdPrint, &f.cmdAddNote})
        b->SetEnabled(false);
}

void frmChart::ProblemsTab::ChooseEntries(const std::string &problem, const std::string &note) {
    zor::ListItem *row = RowOfEntry(f.lvProblems, problem);
    if (!row) {
        ChooseNoProblem();
        return;
    }
    row->EnsureVisible();
    f.lvProblems.SetSelectedItem(row);
    ProblemChosen(*row);
    // The note is looked for only after ProblemChosen, because DisplayNotes refills lvNotes.
    if (zor::ListItem *noteRow = RowOfEntry(f.lvNotes, note)) {
        noteRow->EnsureVisible();
        f.lvNotes.SetSelectedItem(noteRow);
        NoteChosen(*noteRow);
    }
}

bool frmChart::ProblemsTab::Reread() {
    zor::ListItem *problem = f.lvProblems.SelectedItem();
    zor::ListItem *note = f.lvNotes.SelectedItem();
    // Entries are taken now, before ReadAndList rebuilds the rows these pointers refer to.
    const std::string problemEntry = problem ? EntryOfRow(*problem) : std::string();
    const std::string noteEntry = note ? EntryOfRow(*note) : std::string();
    const std::optional<bool> listed = ReadAndList();
    if (!listed) return false;
    // After a failed reply the lists and their choice stay as they were.
    if (*listed) ChooseEntries(problemEntry, noteEntry);
    return true;
}

std::optional<bool> frmChart::ProblemsTab::ReadAndList() {
    zor::Screen::SetMousePointer(zor::vbHourglass);
    const std::optional<std::string> read = ReadServer(ProblemListRequest());
    zor::Screen::SetMousePointer(zor::vbDefault);
    // Returns nullopt when the server was not reached, false on a failed reply with the lists
    // untouched, and true when the lists were rebuilt through GetData.
    if (!read) {
        Unread(kUnreadProblems);
        return std::nullopt;
    }
    gsChartDataReply = *read;
    if (IsFailedReply(gsChartDataReply)) return false;
    f.GetData();
    return true;
}

void frmChart::ProblemsTab::ProblemChosen(zor::ListItem &row) {
    // The placeholder row enables nothing and lists no notes.
    if (row.Text() == kNoProblems) return;
    // Buttons are only enabled here, one per key; those whose key the user lacks keep their state.
    if (UserHasKey("ZORPRE")) f.cmdEditProb.SetEnabled(true);
    if (UserHasKey("ZORPRD")) f.cmdDelProb.SetEnabled(true);
    if (UserHasKey("ZORPRP")) f.cmdPrint.SetEnabled(true);
    f.DisplayNotes(row.Index());
}

bool frmChart::ProblemsTab::TakeHighlightedProblem() {
    zor::ListItem *row = f.lvProblems.SelectedItem();
    if (!row || TagIndex(*row) < 0) return false;
    // Notes are listed again only when the highlight has moved to another problem, for example by
    // keys, so a chosen note survives otherwise.
    if (RecordOfRow(*row) != gsSelectedProblemRecord) f.DisplayNotes(row->Index());
    return true;
}

void frmChart::ProblemsTab::ProblemItemClick(zor::ListItem &row) {
    // The keys choose a problem as a click on its row does; a press raises
    // its own Click for the row it hit.
    if (problemPress) return;
    f.bRowHit = true;
    f.nHitRow = row.Index();
    ProblemClick();
}

void frmChart::ProblemsTab::NoteClick() {
    if (!f.bRowHit) return;
    auto &rows = f.lvNotes.ListItems();
    if (f.nHitRow < 1 || f.nHitRow > rows.Count()) return;
    // The notes read again first when a filing there is in doubt.
    zor::ListItem *row = RereadForClick(f.lvNotes, rows(f.nHitRow), "note");
    // A note that is gone leaves no note chosen and its buttons disabled.
    if (!row) {
        f.lvNotes.ClearSelection();
        gsSelectedNoteRecord.clear();
        f.cmdChangeNote.SetEnabled(false);
        f.cmdRemoveNote.SetEnabled(false);
        return;
    }
    f.lvNotes.SetSelectedItem(row);
    NoteChosen(*row);
}

void frmChart::ProblemsTab::NoteChosen(zor::ListItem &row) {
    if (row.Text() == kNoNotes) return;
    if (UserHasKey("ZORPRNC")) f.cmdChangeNote.SetEnabled(true);
    if (UserHasKey("ZORPRNR")) f.cmdRemoveNote.SetEnabled(true);
    gsSelectedNoteRecord = RecordOfRow(row);
}

void frmChart::ProblemsTab::NoteItemClick(zor::ListItem &row) {
    // Unlike NoteClick, no re-read happens here.
    if (row.Text() == kNoNotes) return;
    gsSelectedNoteRecord = RecordOfRow(row);
    if (UserHasKey("ZORPRNC")) f.cmdChangeNote.SetEnabled(true);
    if (UserHasKey("ZORPRNR")) f.cmdRemoveNote.SetEnabled(true);
}

void frmChart::ProblemsTab::AddOrEditProblem(bool edit) {
    // An edit needs a selected problem with a record; otherwise the button is disabled and nothing
    // opens.
    if (edit && (!ListHasSelection(f.lvProblems) || !TakeHighlightedProblem())) {
        f.cmdEditProb.SetEnabled(false);
        return;
    }
    // Reset so that only a window that sets gbDialogOK triggers a re-read.
    gbDialogOK = kFalse;
    gnOptionMode = edit ? 1 : 0;
    const ChartWindowOpeners &open = ChartOpeners();
    // A nonzero gnDxOption picks the AddProb1 window.
    const std::function<void()> &window = gnDxOption != 0 ? open.AddProb1 : open.AddProb;
    if (window) window();
    if (gbDialogOK != kFalse) f.GetProbData();
}

void frmChart::ProblemsTab::AddOrEditNote(bool edit) {
    // The note goes to the highlighted problem; an edit takes the
    // highlighted note of that problem.
    zor::CommandButton &pressed = edit ? f.cmdChangeNote : f.cmdAddNote;
    if (!TakeHighlightedProblem()) {
        pressed.SetEnabled(false);
        return;
    }
    if (edit) {
        zor::ListItem *note = f.lvNotes.SelectedItem();
        if (!note || RecordOfRow(*note).empty()) {
            pressed.SetEnabled(false);
            return;
        }
        // The note to edit is the highlighted note of the highlighted problem.
        gsSelectedNoteRecord = RecordOfRow(*note);
    }
    gbDialogOK = kFalse;
    gnOptionMode = edit ? 1 : 0;
    if (ChartOpeners().AddNote) ChartOpeners().AddNote();
    if (gbDialogOK != kFalse) f.GetNewData();
}

void frmChart::ProblemsTab::DeleteProblemClick() {
    if (!ListHasSelection(f.lvProblems) || !TakeHighlightedProblem()) {
        f.cmdDelProb.SetEnabled(false);
        return;
    }
    // The row number comes from GetLVSelItem, one more than its 0-based index.
    const int n = SelectedRowNumber(f.lvProblems);
    if (n < 1 || n > f.lvProblems.ListItems().Count()) return;
    const std::string t = f.lvProblems.ListItems()(n).Text();
    if (GetYesOrNo("Delete Problem " + t + "?") != kYes) return;
    // A deletion that was not confirmed leaves the list as it is; FileProblemDeletion has already
    // told the user why.
    if (!f.DeleteProblem(n)) return;
    InfoMsg("Problem " + t + " Deleted!");
    // Gone from the server: gone from the list, even when the list cannot
    // be read again now.
    ForgetRow(f.lvProblems, n);
    ClearNotes();
    f.GetProbData();
}

void frmChart::ProblemsTab::ForgetRow(zor::ListView &list, int row) {
    auto &rows = list.ListItems();
    if (row < 1 || row > rows.Count()) return;
    // A note cut down to "NOTE" keeps DisplayNotes' walk going past it, but its empty second piece
    // never matches a problem; a problem cut down to "PROB" keeps its place among the records.
    const int index = TagIndex(rows(row));
    // Its record no longer lists it (a note no longer belongs to its problem).
    if (index >= 0) gaProblemRecords[static_cast<size_t>(index)] = Piece(gaProblemRecords[static_cast<size_t>(index)], 1);
    // Removing the row shifts the index of every later row down by one.
    rows.Remove(row);
}

void frmChart::ProblemsTab::DeleteNoteClick() {
    // A note of another problem than the highlighted one is never deleted:
    // choosing that problem lists its own notes, none of them highlighted.
    if (!TakeHighlightedProblem() || !ListHasSelection(f.lvNotes)) {
        f.cmdRemoveNote.SetEnabled(false);
        return;
    }
    const int n = SelectedRowNumber(f.lvNotes);
    if (n < 1 || n > f.lvNotes.ListItems().Count()) return;
    const std::string t = f.lvNotes.ListItems()(n).Text();
    if (GetYesOrNo("Delete Note " + t) != kYes) return;
    if (!f.DeleteNote(n)) return;
    InfoMsg("Note " + t + " Deleted!");
    ForgetRow(f.lvNotes, n);
    // GetNewData reads again and chooses the highlighted problem once more.
    f.GetNewData();
}

// ---- public members of the chart window ----------------------------------------

void frmChart::GetProbData() {
    ReadsOfAction reads;
    pProblems->Fetch(false);
}

bool frmChart::GetData() {
    return pProblems->Parse(false);
}

void frmChart::DisplayNotes(int problemRow) {
    // Notes are cleared first, so an out-of-range row or a placeholder leaves the note list empty.
    pProblems->ClearNotes();
    auto &problems = lvProblems.ListItems();
    if (problemRow < 1 || problemRow > problems.Count()) return;
    const int a = TagIndex(problems(problemRow));
    if (a < 0) return;
    gsSelectedProblemRecord = gaProblemRecords[static_cast<size_t>(a)];
    gsSelectedProblemIEN = GetPiece(gsSelectedProblemRecord, "^", 7);
    const std::string problemID = GetPiece(gsSelectedProblemRecord, "^", 2);
    bool listed = false;
    // A problem's notes are the NOTE records straight after its record, and the walk stops at the
    // first other record. With PROB at 3, NOTE at 4 and 5, and PROB at 6, records 4 and 5 are
    // listed when their second piece equals the problem's IEN (piece 7).
    for (size_t j = static_cast<size_t>(a) + 1; j < gaProblemRecords.size(); ++j) {
        const std::string &record = gaProblemRecords[j];
        if (Piece(record, 1) != "NOTE") break;
        if (Piece(record, 2) != gsSelectedProblemIEN) continue;
        zor::ListItem &row = lvNotes.ListItems().Add(-1, "", problemID + ":" + Piece(record, 4));
        row.SetSubItem(1, Piece(record, 8));
        row.SetSubItem(2, ShownDate(Piece(record, 10)));
        row.SetTag(std::to_string(j));
        listed = true;
    }
    // With no matching note a dotted placeholder row is listed, which NoteChosen ignores.
    if (!listed) {
        zor::ListItem &row = lvNotes.ListItems().Add(-1, "", kNoNotes);
        row.SetSubItem(1, std::string(51, '.'));
        row.SetSubItem(2, std::string(14, '.'));
    }
    // Without ZORPRNA the note buttons keep their state; with it, Add is enabled and Edit and
    // Delete wait for a chosen note.
    if (UserHasKey("ZORPRNA")) {
        cmdAddNote.SetEnabled(true);
        cmdChangeNote.SetEnabled(false);
        cmdRemoveNote.SetEnabled(false);
    }
}

void frmChart::GetNewData() {
    const std::string problemID = GetPiece(gsSelectedProblemRecord, "^", 2);
    // The note ID is the fourth piece of record 2 of the last reply, a reply that
    // FileProblemDeletion also stores.
    const std::string savedNote = GetPiece(ReplyRecord(gsChartDataReply, 2), "^", 4);
    ReloadProblems(problemID, savedNote);
}

bool frmChart::ReloadProblems(const std::string &problemID, const std::string &noteID) {
    const std::optional<bool> listed = pProblems->ReadAndList();
    // Returns false when the server was not reached; a failed reply returns true with the choice
    // unchanged.
    if (!listed) return false;
    if (!*listed) return true;
    // Problems are found again by their ID text as a whole word; an empty ID finds none.
    zor::ListItem *problem =
        problemID.empty() ? nullptr
                          : lvProblems.FindItem(problemID, zor::lvwText, 1, zor::lvwWholeWord);
    if (!problem) {
        // The problem is gone: nothing is chosen, so nothing can act on it.
        pProblems->ChooseNoProblem();
        return true;
    }
    problem->EnsureVisible();
    lvProblems.SetSelectedItem(problem);
    DisplayNotes(problem->Index());
    if (noteID.empty()) return true;
    if (zor::ListItem *note = lvNotes.FindItem(noteID, zor::lvwText, 1, zor::lvwWholeWord))
        note->EnsureVisible();
    return true;
}

bool frmChart::FileProblemDeletion(const std::string &part, const std::string &request, const std::string &kind,
                                   const std::string &key, const char *place) {
    UnsettledFilings &kept = Deletions();
    // Deletions whose answer was lost are looked for first (the connection
    // made again when it was lost); this one found done is not sent again.
    if (!kept.BeginSave({part})) return false;
    if (kept.TakeFound(part, request)) return true;
    FilingReply reply;
    const Landing landing = kept.File({part, request, nullptr,
                                       [&] {
                                           reply = SendFiling(request);
                                           // Unsent gives NotFiled; sent with the answer lost
                                           // gives Unknown, which RecordGone settles later;
                                           // otherwise a positive count means Filed.
                                           if (!reply.sent) return Landing::NotFiled;
                                           if (reply.lost) return Landing::Unknown;
                                           return ReplyCount(reply.reply) > 0 ? Landing::Filed : Landing::NotFiled;
                                       },
                                       [kind, key](const std::string &) { return RecordGone(kind, key); },
                                       nullptr, place});
    // The reply is stored so that GetNewData can read the saved note's ID from it.
    if (reply.sent) gsChartDataReply = reply.reply;
    if (landing == Landing::Filed) return true;
    // The server's own answer is shown as it gave it.
    if (reply.sent && !reply.lost) return DeletionAccepted(reply.reply);
    SaveParts parts;
    // A request the kept list does not hold is named as not done, beside the kept deletions still
    // in doubt.
    if (!kept.HoldsSent(request)) parts.Add(part, Landing::NotFiled);
    kept.AddTo(parts);
    ErrMsg(UnfinishedSaveMessage(reply.sent ? kConnectionLostLead : kNoConnectionLead, parts, kept.PlacesInDoubt()));
    return false;
}

bool frmChart::DeleteProblem(int problemRow) {
    auto &rows = lvProblems.ListItems();
    if (problemRow < 1 || problemRow > rows.Count()) return false;
    const std::string record = ProblemsTab::RecordOfRow(rows(problemRow));
    // The problem's IEN, piece 7, is both the request's last field and the key RecordGone looks
    // for.
    const std::string ien = GetPiece(record, "^", 7);
    return FileProblemDeletion(DeletionPart("problem", rows(problemRow).Text()),
                               "ZOR EDITPROBLEM^D^;;;;;;;" + ien, "PROB", ien, chartplace::kProblems);
}

bool frmChart::DeleteNote(int noteRow) {
    // The note is the one of the row the question named; choosing a row
    // remembers it, and refilling the list forgets it.
    auto &rows = lvNotes.ListItems();
    if (noteRow < 1 || noteRow > rows.Count()) return false;
    const std::string record = ProblemsTab::RecordOfRow(rows(noteRow));
    if (record.empty()) return false;
    // The key RecordGone looks for is the problem's IEN and the note record's third piece, joined
    // by a comma.
    return FileProblemDeletion(DeletionPart("note", rows(noteRow).Text()),
                               "ZOR EDITNOTE^D^" + gsSelectedProblemIEN + ";" + GetPiece(record, "^", 3) + ";;" +
                                   GetPiece(record, "^", 6) + ";;;;" + GetPiece(record, "^", 4),
                               "NOTE", gsSelectedProblemIEN + "," + GetPiece(record, "^", 3), chartplace::kNotes);
}

} // namespace zorvane
