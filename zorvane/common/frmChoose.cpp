/*
 * Runs a chooser window: the user types text, Display looks it up through a vantor record set
 * (file_) and fills lvItems, and OK hands the chosen row back before the window unloads. A call
 * either uses one of the built-in kinds in kKinds, picked by gnChooserKind, read through FillKind
 * and handed back into global chosen values, or works from settings a caller sets (sFile, sXref,
 * sColumns and the like), walked one cross-reference at a time by Search and PageFill and handed
 * back in sValue, sIEN, sItemValues or the lvTarget list. PageFill keeps the last walk's filter so
 * More can append later batches the same way. With nMRU of 1 or more in property mode, a
 * recent-items list is read for its owner at load, shown first, looked up again on the server on
 * OK, and written back after a search's choice.
 */
#include "zorvane/common/frmChoose.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/textroutines.h"
#include "zorvane/common/validation.h"
#include "zorvane/common/recordsets.h"

#include <cmath>

namespace zorvane {

namespace {

const char *const kMRUFile = "WEX MOST RECENTLY USED ITEMS";
const std::string kCRLF = "\r\n";
const std::string kChooseRS = "\x1e";

// One built-in chooser: its gnChooserKind value, the file read, the first column's caption and
// width (in widths of "X"), the window caption, the frame caption, the prompt label, and the noun
// OK uses in "No ... Selected!".
struct KindSetUp {
    int kind;
    const char *file;
    const char *column;
    int width;
    const char *caption; // after "Qorvel Zorvane -"
    const char *frame;
    const char *label;
    const char *noun;
};

const KindSetUp kKinds[] = {
    {2, "NEW PERSON", "Provider", 49, " Providers", " Providers ", "Enter Provider:", "Provider"},
    {23, "DRUG", "Drug", 49, " Drugs", " Drugs ", "Enter Drug:", "Drug"},
    {24, "HOSPITAL LOCATION", "Locations", 49, " Hospital Locations", " Location ",
     "Enter Location:", "Location"},
    {29, "HEALTH SUMMARY TYPE", "HSTypes", 39, " Health Summary Types", " Health Summary Type ",
     "Enter Health Summary Type:", "Health Summary Type"},
    {33, "URGENCY", "Priorities", 49, " Order Priorities", " Priority ",
     "Enter Priority:", "Ordering Priority"},
    {35, "ACCESSION TEST GROUP", "Pick Lists", 49, " Pick Lists", " Pick List ",
     "Enter Pick List:", "Pick List"},
};

const KindSetUp *FindKind(int kind) {
    for (const auto &k : kKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

// Entry n of a list; entry 1 when that one is missing or empty.
std::string ListEntry(const std::string &list, const std::string &sep, int n) {
    // Example: with sItem "Clerk,User", n = 3 gives an empty piece 3, so "Clerk" is used.
    std::string e = GetPiece(list, sep, n);
    if (e.empty()) e = GetPiece(list, sep, 1);
    return e;
}

int WholeNumberChoose(const std::string &text) {
    // Rounds half to even: "2.5" gives 2, "3.5" gives 4.
    return static_cast<int>(rt::RoundHalfEven(rt::Val(text)));
}

std::vector<std::string> Split(const std::string &text, const std::string &sep) {
    // Every piece is kept, empty ones too: "" gives one empty piece, and "a||b" split on "|" gives
    // "a", "", "b".
    std::vector<std::string> out;
    size_t from = 0;
    for (;;) {
        size_t at = text.find(sep, from);
        out.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + sep.size();
    }
    return out;
}

std::string CutP(const std::string &spec) {
    // Cuts at the first "-P": "NAME-P" gives "NAME"; PageFill registers fields under the cut name.
    const size_t at = spec.find("-P");
    return at == std::string::npos ? spec : spec.substr(0, at);
}

std::string Plural(const std::string &noun) {
    // "Priority" gives "Priorities", "Drug" gives "Drugs".
    if (!noun.empty() && (noun.back() == 'y' || noun.back() == 'Y'))
        return noun.substr(0, noun.size() - 1) + "ies";
    return noun + "s";
}

// Closes the record set when it is there and open.
void CloseIfOpen(const std::shared_ptr<vantor::IMFile> &file) {
    if (file) zorvane::CloseIfOpen(*file);
}

bool AtEnd(vantor::IMFile &file) {
    int16_t eof = 0;
    file.get_EOF(eof);
    return eof != 0;
}

bool HasMore(vantor::IMFile &file) {
    int16_t more = 0;
    file.get_IsMore(more);
    return more != 0;
}

// Opens the record set; true when it holds records, then at the first.
bool OpenAtFirstRecord(vantor::IMFile &file) {
    int16_t opened = 0;
    file.OpenFile(opened);
    int32_t count = 0;
    file.get_RecordCount(count);
    // A set that opened but holds no records also answers false; it is not closed here either way.
    if (!opened || count < 1) return false;
    file.MoveFirst();
    return true;
}

// Restores the mouse pointer on every way out.
struct Hourglass {
    // Only a guard that set the hourglass puts the default pointer back, so one built with false
    // leaves an outer guard's hourglass showing.
    bool on;
    explicit Hourglass(bool show) : on(show) {
        if (on) zor::Screen::SetMousePointer(zor::vbHourglass);
    }
    ~Hourglass() {
        if (on) zor::Screen::SetMousePointer(zor::vbDefault);
    }
};

} // namespace

frmChoose::frmChoose() : Form("frmChoose") {
    SetCaption("Qorvel Zorvane");
    StartUpPosition = zor::StartUpCenterScreen;
    ShowInTaskbar = false;
    Move(0, 0, 6000, 6000);
    frPatients.SetCaption(" Items ");
    frPatients.SetForeColor(0x000080); // dark red
    frPatients.Move(120, 120, 4575, 5775);
    lblEntry.SetCaption("Enter Item:");
    lblEntry.Move(240, 240, 3255, 195);
    txtEntry.SetForeColor(0xFF0000); // blue
    txtEntry.Move(240, 480, 3135, 285);
    cmdDisplay.Move(3600, 360, 855, 375);
    lvItems.Move(120, 840, 4275, 4410);
    lvItems.SetView(zor::lvwReport);
    lvItems.SetHideSelection(false);
    cmdMore.Move(1845, 5340, 855, 375);
    cmdOK.Move(4800, 240, 1095, 375);
    cmdClear.Move(4800, 720, 1095, 375);
    cmdExit.Move(4800, 1200, 1095, 375);
    cmdExit.SetCancel(true);

    txtEntry.Change = [this] {
        // New text means the list no longer shows its results, so focusing the list searches
        // again.
        searched_ = false;
        cmdDisplay.SetEnabled(!txtEntry.Text().empty());
    };
    txtEntry.GotFocus = [this] {
        if (auto lib = goLib.Get()) lib->SelectText(static_cast<int32_t>(txtEntry.hWnd()));
    };
    txtEntry.KeyPress = [this](int &key) {
        if (key != zor::vbKeyReturn) return;
        key = 0;
        // Enter is swallowed; with text present it searches as the Display button would.
        if (!txtEntry.Text().empty()) Display();
    };
    cmdDisplay.Click = [this] { Display(); };
    lvItems.GotFocus = [this] {
        // Entering the list after typing runs the search not yet asked for, except while recent
        // items are shown.
        if (!searched_ && !mruMode_) Display();
    };
    lvItems.ColumnClick = [this](zor::ColumnHeader &header) { SortListView(lvItems, header); };
    lvItems.ItemClick = [this](zor::ListItem &) { cmdOK.SetEnabled(true); };
    lvItems.MouseDown = [this](int, int, float x, float y) {
        // A row anywhere left of the pressed point counts, so a press
        // beside the first column's text still picks the row.
        for (float at = 0; at <= x; at += 15)
            if (lvItems.HitTest(at, y)) {
                cmdOK.SetEnabled(true);
                return;
            }
    };
    lvItems.DblClick = [this] {
        if (!lvItems.SelectedItems().empty()) OK();
    };
    lvItems.KeyPress = [this](int &key) {
        if (key != zor::vbKeyReturn) return;
        key = 0;
        if (!lvItems.SelectedItems().empty()) OK();
    };
    cmdMore.Click = [this] { More(); };
    cmdOK.Click = [this] { OK(); };
    cmdClear.Click = [this] { Clear(); };
    cmdExit.Click = [this] { Cancel(); };
}

frmChoose::~frmChoose() {
    // Form_Unload does the same; a second call finds file_ already reset.
    CloseRecordSet();
}

bool frmChoose::BuiltInKind() const {
    // Only kinds in kKinds count, and only outside property mode; kinds 25, 27 and 28 are set up
    // in SetUpKind instead.
    return !PropertyMode() && FindKind(gnChooserKind) != nullptr;
}

// ---------------------------------------------------------------- loading

void frmChoose::Form_Load() {
    // A window shown again starts from its design.
    lvItems.ListItems().Clear();
    lvItems.ColumnHeaders().Clear();
    lvItems.SetVisible(true);
    txtEntry.SetText("");
    SetCaption("Qorvel Zorvane");
    frPatients.SetCaption(" Items ");
    lblEntry.SetCaption("Enter Item:");
    mruMode_ = false;
    lookingUpAgain_ = false;
    mruList_.clear();
    savedHeaders_.clear();
    headersXref_ = 0;
    searchText_.clear();

    // May be null; PageFill, FillKind and More then find nothing.
    file_ = NewRecordSet();
    busy_ = false;
    bClear = kFalse;
    // The width of one "X", rounded, is the unit of every column width: 49 units of 105 give 5145.
    widthUnit_ = static_cast<int>(std::lround(TextWidth("X")));
    vsElasticLight1.SetActive(true);
    SetFormWindowState(*this);
    cmdDisplay.SetEnabled(false);
    cmdOK.SetEnabled(false);
    cmdMore.SetEnabled(false);
    lvItems.SetMultiSelect(bMultiSelect != 0);

    // Kind 0 means a caller's settings; SetUpKind sets bParmsUsed for kinds 25, 27 and 28 as well.
    bParmsUsed = gnChooserKind == 0 ? kTrue : kFalse;
    if (gnChooserKind != 0) SetUpKind();
    SetFullRowSelect(lvItems);

    // sXref "B,C" gives two cross-references; at least one is always counted.
    xrefCount_ = std::max(1, static_cast<int>(GetNumOfPieces(sXref, ",")));
    nXrefIndex = 1;
    // Settings of the first cross-reference, so DrawHeaders shows its columns and prompt.
    DeriveSettings(1);

    if (PropertyMode()) {
        DrawHeaders();
        txtEntry.SetText(sValue);
    }
    cmdDisplay.SetEnabled(!txtEntry.Text().empty());
    searched_ = false;

    // Recent items are read only when an owner is known: the patient for patient-centric calls,
    // else the signed-on user.
    if (PropertyMode() && nMRU >= 1 && !MRUOwner().empty()) {
        if (!ReadMRU()) {
            Unload(); // the failure has been shown; no choice
            return;
        }
        if (!mruList_.empty()) EnterMRUMode();
    }
}

void frmChoose::SetUpKind() {
    // Kinds 25, 27 and 28 are given a caller's settings (file, cross-reference, columns) rather
    // than a kKinds row; other kinds fall through to the table.
    switch (gnChooserKind) {
    case 25:
        sFile = "EMPLOYER";
        sItem = "Clerk";
        sXref = "B";
        sColumns = "Clerks,.01,49|IEN,IEN,6";
        bParmsUsed = kTrue;
        return;
    case 27:
        sFile = "NEW USER";
        sItem = "User";
        sXref = "B";
        sColumns = "Users,.01,49|IEN,IEN,6";
        bParmsUsed = kTrue;
        return;
    case 28:
        sFile = "LABORATORY TEST";
        sItem = "Lab Order";
        sXref = "B";
        sScreen = "(WEXV(60,3)=\"I\"!(WEXV(60,3)=\"B\"))";
        sColumns = "Lab Orders,.01,49|IEN,IEN,6|Order Comment Req,320,10|Type,3,6|Subscript,4,6";
        sRetItems = "2";
        bParmsUsed = kTrue;
        return;
    default:
        break;
    }
    const KindSetUp *k = FindKind(gnChooserKind);
    if (!k) return; // no set-up: the window keeps its design and finds nothing
    // Two columns, the name and the entry number; OK reads the number as sub-item 1.
    lvItems.ColumnHeaders().Add(-1, "", k->column, widthUnit_ * k->width);
    lvItems.ColumnHeaders().Add(-1, "", "IEN", widthUnit_ * 6);
    SetCaption(std::string("Qorvel Zorvane - ") + k->caption);
    frPatients.SetCaption(k->frame);
    lblEntry.SetCaption(k->label);
    // The drug chooser starts from the drug chosen last; kinds 29, 33 and 35 start with "?", which
    // Form_Activate turns into a listing at once.
    if (gnChooserKind == 23)
        txtEntry.SetText(gsChosenDrug);
    else if (gnChooserKind == 29 || gnChooserKind == 33 || gnChooserKind == 35)
        txtEntry.SetText("?");
}

void frmChoose::DeriveSettings(int n) {
    const std::string entry = GetPiece(sXref, ",", n);
    // A screened cross-reference ("SC:PAT|ZORSC1") is a name whole, not a
    // name with a match length.
    const size_t colon = entry.rfind("SC:", 0) == 0 ? std::string::npos : entry.find(':');
    if (colon == std::string::npos) {
        xrefName_ = entry;
        matchLength_ = 0;
    } else {
        xrefName_ = entry.substr(0, colon);
        // Example: "B:3" gives cross-reference "B" and a match length of 3, which PageFill uses
        // for partial matching.
        matchLength_ = WholeNumberChoose(entry.substr(colon + 1));
    }
    item_ = ListEntry(sItem, ",", n);
    prompt_ = ListEntry(sPrompt, ",", n);
    // sColumns holds one column list per cross-reference, separated by "^"; sItem, sPrompt and the
    // column numbers are comma lists.
    columnSpec_ = ListEntry(sColumns, "^", n);
    ienColumn_ = WholeNumberChoose(ListEntry(nIENColumn, ",", n));
    valColumn_ = WholeNumberChoose(ListEntry(nValColumn, ",", n));
    // A value column of 0 or missing means the first column.
    if (valColumn_ == 0) valColumn_ = 1;
    retItems_ = ListEntry(sRetItems, "^", n);
    targetColumns_ = ListEntry(sTargetColumns, "^", n);

    columns_.clear();
    if (columnSpec_.empty()) return;
    // Each column reads caption,spec,width,alignment,date: "Clerks,.01,49" is a left-aligned
    // column "Clerks" of field .01, 49 units wide; "R" or "C" aligns right or centre, and "D"
    // marks a date.
    for (const std::string &part : Split(columnSpec_, "|")) {
        Column c;
        c.caption = GetPiece(part, ",", 1);
        c.spec = GetPiece(part, ",", 2);
        c.width = rt::Val(GetPiece(part, ",", 3));
        const std::string align = GetPiece(part, ",", 4);
        c.alignment = align == "R"   ? zor::lvwColumnRight
                      : align == "C" ? zor::lvwColumnCenter
                                     : zor::lvwColumnLeft;
        c.date = GetPiece(part, ",", 5) == "D";
        columns_.push_back(c);
    }
}

void frmChoose::DrawHeaders() {
    lvItems.ColumnHeaders().Clear();
    for (const Column &c : columns_)
        lvItems.ColumnHeaders().Add(
            -1, "", c.caption, static_cast<int>(std::lround(widthUnit_ * c.width)), c.alignment);
    // Returned sub-item values are cleared with each new set of headers.
    sItemValues.clear();
    if (prompt_.empty()) prompt_ = item_;
    // With no column list the list shows sItem and the IEN, and PageFill reads only "Name".
    if (columns_.empty()) {
        lvItems.ColumnHeaders().Add(-1, "", sItem, widthUnit_ * 49);
        lvItems.ColumnHeaders().Add(-1, "", "IEN", widthUnit_ * 6);
    }
    // Example: item "Lab Order" gives the caption "Qorvel Zorvane - Lab Orders".
    SetCaption("Qorvel Zorvane - " + Plural(item_));
    frPatients.SetCaption(" " + item_ + " ");
    lblEntry.SetCaption("Enter " + prompt_ + ":");
    // Records which cross-reference the headers belong to, so Search redraws them only on a
    // change.
    headersXref_ = nXrefIndex;
}

void frmChoose::Form_Activate() {
    // Only the "?" start lists at once; Display empties the entry and walks the file from its
    // start.
    if (txtEntry.Text() != "?") return;
    sValue.clear();
    Display();
}

void frmChoose::Form_Resize() {
    SyncWindowState(*this);
}

// ---------------------------------------------------------------- search

void frmChoose::Display() {
    // busy_ keeps Display from running inside itself; Done clears it on every way out.
    if (busy_) return;
    busy_ = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{busy_};

    if (txtEntry.Text().empty()) {
        ShowError("No Item Data Was Entered!", this);
        txtEntry.SetFocus();
        return;
    }
    // "?" becomes an empty search, which lists from the start of the file; other text has its
    // blanks collapsed.
    if (txtEntry.Text() == "?")
        txtEntry.SetText("");
    else
        txtEntry.SetText(CollapseBlanks(txtEntry.Text()));
    searched_ = true;
    if (mruMode_) LeaveMRUMode();
    searchText_ = txtEntry.Text();
    Search();
    // The window can be gone by now; nothing more is done then.
    if (!IsLoaded()) return;
    const int rows = lvItems.ListItems().Count();
    // A single match is taken at once through OK; several move the focus to the list.
    if (rows == 1) {
        lvItems.ClearSelection();
        lvItems.ListItems()(1).SetSelected(true);
        OK();
    } else if (rows > 1) {
        lvItems.SetFocus();
    }
}

void frmChoose::Search() {
    // During a look-up again (mruMode_ still set) rows build up across several searches, and
    // LookUpAgain shows its own hourglass.
    if (!mruMode_) lvItems.ListItems().Clear();
    Hourglass hourglass(!mruMode_);
    CloseIfOpen(file_);
    if (PropertyMode()) {
        for (int n = 1; n <= xrefCount_; ++n) {
            DeriveSettings(n);
            nXrefIndex = static_cast<int16_t>(n);
            // Headers are redrawn for every cross-reference after the first, and for the first
            // only when another one's were drawn last.
            if (n > 1 || headersXref_ != n) {
                CloseIfOpen(file_);
                DrawHeaders();
            }
            // The first cross-reference that finds a row ends the walk: with "B,C", C is read only
            // when B finds nothing.
            if (PageFill() > 0) break;
        }
    } else if (BuiltInKind()) {
        FillKind();
    }
    AfterSearch();
}

void frmChoose::AfterSearch() {
    const bool more = file_ && HasMore(*file_);
    cmdMore.SetEnabled(more);
    int32_t count = 0;
    if (file_) file_->get_RecordCount(count);
    const int rows = lvItems.ListItems().Count();
    // One row, or a read whose record count is 1, selects the first row and enables OK; otherwise
    // OK waits for a click.
    if (rows == 1 || (count == 1 && rows > 0)) {
        if (lvItems.SelectedItems().empty()) lvItems.ListItems()(1).SetSelected(true);
        cmdOK.SetEnabled(true);
    } else {
        cmdOK.SetEnabled(false);
    }
}

int frmChoose::PageFill() {
    if (!file_) return 0;
    vantor::IMFile &f = *file_;
    int32_t max = 50;
    // A look-up again wants the single entry; otherwise sMax, rounded, replaces the default of 50.
    if (lookingUpAgain_)
        max = 1;
    else if (!sMax.empty())
        max = static_cast<int32_t>(WholeNumberChoose(sMax));
    f.put_Max(max);
    f.put_File(sFile);
    f.put_XRef(xrefName_);
    f.put_Start(sStart);
    f.put_Finish(sFinish);
    f.put_Screen(sScreen);

    bool partial = false;
    std::string text;
    if (!searchText_.empty()) {
        text = rt::UCase(searchText_);
        // Text longer than the match length is walked by its first matchLength_ characters, and
        // the rest is matched row by row in AppendRows. Example: length 3 and "SMITHJ" walk "SMI"
        // to "SMI~" and keep rows whose first-column field starts with "SMITHJ".
        if (matchLength_ > 0 && static_cast<int>(text.size()) > matchLength_) {
            partial = true;
            const std::string start = text.substr(0, static_cast<size_t>(matchLength_));
            f.put_Start(start);
            f.put_Finish(start + "~");
            // A prefix walk can hold more than one match, so the look-up again reads up to 999
            // records.
            if (lookingUpAgain_) f.put_Max(999);
        } else {
            f.put_Start(text);
            f.put_Finish(text + "~");
        }
    }

    std::string filter;
    if (columns_.empty()) {
        f.put_Field("Name", ".01");
        filter = "Name";
    } else {
        for (const Column &c : columns_) {
            const std::string spec = CutP(c.spec);
            // IEN is not registered as a field; AppendRows reads it by that alias.
            if (spec != "IEN") f.put_Field(spec, spec);
        }
        filter = CutP(columns_.front().spec);
    }
    // Kept for More, which appends later batches with the same filter.
    lastPartial_ = partial;
    lastFilter_ = filter;
    lastText_ = text;

    if (!OpenAtFirstRecord(f)) return 0;
    return AppendRows(partial, filter, text);
}

int frmChoose::AppendRows(bool partial, const std::string &filter, const std::string &text) {
    vantor::IMFile &f = *file_;
    int added = 0;
    for (; !AtEnd(f); f.MoveNext()) {
        // Only partial walks filter: a row whose filter-field value does not begin with the whole
        // search text is skipped.
        if (partial && FieldValue(f, filter, "0").compare(0, text.size(), text) != 0) continue;
        zor::ListItem *row = nullptr;
        if (columns_.empty()) {
            row = &lvItems.ListItems().Add(-1, "", FieldValue(f, "Name", "0"));
            row->SetSubItem(1, FieldValue(f, "IEN", "0"));
        } else {
            for (size_t i = 0; i < columns_.size(); ++i) {
                const Column &c = columns_[i];
                std::string iens = "0";
                // A spec with "!" lies in a multiple; its value is read at the first IENS the
                // record set gives for it.
                if (c.spec.find('!') != std::string::npos) {
                    std::string all;
                    f.get_IENS(c.spec, all);
                    iens = GetPiece(all, "^", 1); // the first entry of the multiple
                }
                std::string v = FieldValue(f, c.spec, iens);
                if (c.date && !v.empty()) v = ConvertDateText(v, true);
                // An empty value is stored as one blank.
                if (v.empty()) v = " ";
                if (i == 0)
                    row = &lvItems.ListItems().Add(-1, "", v);
                else
                    row->SetSubItem(static_cast<int>(i), v);
            }
        }
        // Each row a look-up again finds is selected, so the selection LookUpAgain checks is
        // there.
        if (lookingUpAgain_) row->SetSelected(true);
        ++added;
    }
    return added;
}

int frmChoose::FillKind() {
    if (!file_) return 0;
    vantor::IMFile &f = *file_;
    const KindSetUp *k = FindKind(gnChooserKind);
    const std::string text = rt::UCase(searchText_);
    f.put_File(k->file);
    f.put_XRef("B");
    f.put_Field("Name", ".01");
    // The priority kind sets no Max, so the record set's current one applies; text is always
    // bounded with "~".
    if (gnChooserKind == 33) {
        f.put_Field("WLDONLY", "2");
        f.put_Screen("'WEXV(WEXFILE,2)");
        f.put_Start(text);
        f.put_Finish(text + "~");
    } else {
        f.put_Max(50);
        f.put_Screen("");
        f.put_Start(text);
        // Empty text leaves both ends of the walk empty.
        f.put_Finish(text.empty() ? std::string() : text + "~");
    }
    if (!OpenAtFirstRecord(f)) return 0;
    return AppendNameRows();
}

int frmChoose::AppendNameRows() {
    vantor::IMFile &f = *file_;
    int added = 0;
    for (; !AtEnd(f); f.MoveNext()) {
        zor::ListItem &row = lvItems.ListItems().Add(-1, "", FieldValue(f, "Name", "0"));
        row.SetSubItem(1, FieldValue(f, "IEN", "0"));
        ++added;
    }
    return added;
}

void frmChoose::More() {
    if (!file_) return;
    Hourglass hourglass(true);
    vantor::IMFile &f = *file_;
    if (HasMore(f)) {
        int16_t ok = 0;
        f.GetMore(ok);
        if (ok) {
            int32_t index = 0;
            f.get_CurrentIndex(index);
            f.put_BookMark(index);
            const int before = lvItems.ListItems().Count();
            int added = 0;
            // Rows are appended the way the first page was: with the saved filter in property
            // mode, by name for a built-in kind.
            if (PropertyMode())
                added = AppendRows(lastPartial_, lastFilter_, lastText_);
            else if (BuiltInKind())
                added = AppendNameRows();
            zor::DoEvents();
            // ListItems counts from 1, so before + 1 is the first new row; the window may have
            // gone during DoEvents.
            if (added > 0 && IsLoaded()) lvItems.ListItems()(before + 1).EnsureVisible();
        }
    }
    // More stays enabled only while the server has another batch.
    if (!HasMore(f)) cmdMore.SetEnabled(false);
}

// ---------------------------------------------------------------- results

std::string frmChoose::RowColumn(const zor::ListItem &row, int column) {
    // Columns count from 1: column 1 (or less) is the row text, column c is sub-item c - 1.
    return column <= 1 ? row.Text() : row.SubItem(column - 1);
}

std::string frmChoose::RowValue(const zor::ListItem &row) const {
    return RowColumn(row, valColumn_);
}

std::string frmChoose::RowIEN(const zor::ListItem &row) const {
    // An IEN column below 2 means sub-item 1, the second column; 3 gives sub-item 2.
    return row.SubItem(ienColumn_ >= 2 ? ienColumn_ - 1 : 1);
}

void frmChoose::OK() {
    // Built-in kinds are named by their table noun, giving for example "No Provider Selected!".
    if (BuiltInKind()) sItem = FindKind(gnChooserKind)->noun;
    // The noun of the cross-reference in use, so a list of nouns is not shown whole.
    const std::string noMessage = "No " + (PropertyMode() ? item_ : sItem) + " Selected!";
    if (lvItems.SelectedItems().empty()) {
        ShowError(noMessage, this);
        lvItems.SetFocus();
        return;
    }
    // A recent entry is checked against the server before it is handed back; LookUpAgain replaces
    // the list with what it finds.
    if (mruMode_ && !LookUpAgain()) {
        // The recent entry is not on the server any more: nothing to hand
        // back. The list comes back for a new search.
        lvItems.SetVisible(true);
        mruMode_ = false;
        cmdOK.SetEnabled(false);
        ShowError(noMessage, this);
        txtEntry.SetFocus();
        return;
    }
    std::vector<zor::ListItem *> chosen = lvItems.SelectedItems();

    // A built-in kind hands back the first selected row's text and sub-item 1, also copied into
    // that kind's global chosen values.
    if (BuiltInKind()) {
        sValue = chosen.front()->Text();
        sIEN = chosen.front()->SubItem(1);
        switch (gnChooserKind) {
        case 2:
            gsChosenProvider = sValue;
            gsChosenProviderIEN = sIEN;
            break;
        case 23:
            gsChosenDrug = sValue;
            gsChosenDrugIEN = sIEN;
            // A drug choice also reads its standard sig and dispense unit.
            ReadDrugDetails();
            break;
        case 24:
            gsChosenLocation = sValue;
            gsChosenLocationIEN = sIEN;
            break;
        case 29:
            gsHSTypeName = sValue;
            gsHSTypeIEN = sIEN;
            break;
        case 33:
            gsPriority = sValue;
            gsPriorityIEN = sIEN;
            break;
        case 35:
            gsPickListName = sValue;
            gsPickListIEN = sIEN;
            break;
        default:
            break;
        }
        gbDialogOK = kTrue;
        Unload();
        return;
    }
    if (!PropertyMode()) return; // a kind without set-up hands nothing back

    if (bMultiSelect == 0) {
        const zor::ListItem &row = *chosen.front();
        sValue = RowValue(row);
        // Values go into the recent list only when chosen from a search; choosing a recent item
        // leaves the list and its file as they were.
        if (nMRU > 0 && !mruMode_) AddToMRU(sValue);
        sIEN = RowIEN(row);
        bool first = true;
        // Example: retItems_ "2,0" gives sub-item 2, then kChooseRS, then the row text; "x" or
        // "1.5" is skipped.
        if (!retItems_.empty())
            for (const std::string &entry : Split(retItems_, ",")) {
                const std::string e = rt::Trim(entry);
                // Only whole numbers name a sub-item; anything else is skipped.
                auto number = rt::ToNumber(e);
                if (!number || *number != std::floor(*number)) continue;
                const int k = static_cast<int>(*number);
                if (!first) sItemValues += kChooseRS;
                first = false;
                // Numbers count sub-items, not columns: "1" gives the second column.
                sItemValues += k <= 0 ? row.Text() : row.SubItem(k);
            }
    } else {
        for (zor::ListItem *row : chosen) {
            // With a check column set, a row whose value is already in lvTarget is not added
            // again.
            if (nCheckColumn >= 1 && IsDuplicate(*row)) continue;
            AddTargetRow(*row);
            if (nMRU > 0 && !mruMode_) AddToMRU(RowValue(*row));
        }
    }
    // Written once, after all rows are added.
    if (nMRU > 0 && !mruMode_) WriteMRU();
    gbDialogOK = kTrue;
    Unload();
}

bool frmChoose::IsDuplicate(const zor::ListItem &row) const {
    if (!lvTarget) return false;
    const std::string value = RowValue(row);
    // Check column 1 compares with the target rows' text through FindItem; column c with their
    // sub-item c - 1.
    if (nCheckColumn == 1) return lvTarget->FindItem(value) != nullptr;
    const int sub = nCheckColumn - 1;
    for (int i = 1; i <= lvTarget->ListItems().Count(); ++i)
        if (lvTarget->ListItems()(i).SubItem(sub) == value) return true;
    return false;
}

void frmChoose::AddTargetRow(const zor::ListItem &row) {
    if (!lvTarget) return;
    const std::vector<std::string> entries = Split(targetColumns_, ",");
    zor::ListItem *added = nullptr;
    // Each entry of targetColumns_ gives one column of the new row: a number of 1 or more copies
    // that column of the chosen row, anything else goes in as written. Example: "1,3,Active" gives
    // the row text, its sub-item 2 and "Active".
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string &e = entries[i];
        std::string v = e;
        if (auto number = rt::ToNumber(e)) {
            const int c = static_cast<int>(rt::RoundHalfEven(*number));
            if (c >= 1) v = RowColumn(row, c);
        }
        if (i == 0)
            added = &lvTarget->ListItems().Add(-1, "", v);
        else
            added->SetSubItem(static_cast<int>(i), v);
    }
}

void frmChoose::ReadDrugDetails() {
    if (!file_) return;
    vantor::IMFile &f = *file_;
    int16_t closed = 0;
    // The record set still holds the search; it is closed and reused to read the one chosen drug.
    f.CloseFile(closed);
    f.put_File("DRUG");
    f.put_IEN(rt::NumberToText(rt::Val(sIEN)));
    f.put_Field("StdSig", "5");
    f.put_Field("DispenseUnit", "14.5");
    int16_t opened = 0;
    f.OpenFile(opened);
    // When the drug cannot be read, gsDefaultSIG, gsSIG and gsDispenseUnit keep their values.
    if (!opened) return;
    f.MoveFirst();
    gsDefaultSIG = FieldValue(f, "StdSig", "0");
    gsSIG = gsDefaultSIG;
    gsDispenseUnit = FieldValue(f, "DispenseUnit", "0");
}

void frmChoose::Cancel() {
    gbDialogOK = kFalse;
    Unload();
}

void frmChoose::Clear() {
    txtEntry.SetText("");
    sValue.clear();
    sIEN.clear();
    // bClear marks that Clear closed the window; gbDialogOK is left as it was.
    bClear = kTrue;
    Unload();
}

void frmChoose::CloseRecordSet() {
    CloseIfOpen(file_);
    file_.reset();
}

void frmChoose::Form_Unload(int & /*cancel*/) {
    CloseRecordSet();
    CloseIfOpen(mruFile_);
    mruFile_.reset();
    // Every caller setting is reset, so the next use of the window starts with none.
    sFile.clear();
    sXref.clear();
    sStart.clear();
    sFinish.clear();
    sMax.clear();
    sScreen.clear();
    sItem.clear();
    sPrompt.clear();
    sColumns.clear();
    sRetItems.clear();
    sMRULocation.clear();
    nValColumn = "0";
    nIENColumn = "0";
    nMRU = 0;
    bParmsUsed = kFalse;
    bMultiSelect = kFalse;
    bPatientCentric = false;
    lvTarget = nullptr;
    mruMode_ = false;
    mruList_.clear();
}

// ---------------------------------------------------------------- recent items

std::string frmChoose::MRUOwner() const {
    // Patient-centric recent lists belong to the patient (gsPatientIEN), others to the signed-on
    // user's DUZ, empty when there is no server.
    if (bPatientCentric) return gsPatientIEN;
    std::string duz;
    if (auto server = goServer.Get()) server->get_DUZ(duz);
    return duz;
}

std::string frmChoose::MRUListName() const {
    return sMRULocation.empty() ? std::string("ALL") : sMRULocation;
}

void frmChoose::RegisterMRUFields() {
    // Registered before each open of the recent-items file: the person, then the form, list and
    // item fields, each a level deeper in the nested multiples.
    vantor::IMFile &f = *mruFile_;
    f.put_File(kMRUFile);
    f.put_Field("Person", ".01");
    f.put_Field("FORM", "1!.01");
    f.put_Field("LIST", "1!1!.01");
    f.put_Field("sMRUs", "1!1!1!.01");
}

bool frmChoose::ReadMRU() {
    mruFile_ = NewRecordSet();
    if (!mruFile_) {
        gsLastError = FileObjectFailed(kMRUFile, false);
        return false;
    }
    if (sMRULocation.empty()) sMRULocation = "ALL";
    RegisterMRUFields();
    vantor::IMFile &f = *mruFile_;
    f.put_Field("sMRULocIEN", "F90067:.01~\"1\"~\"B\"~\"" + sMRULocation + "\"~?:666");
    f.put_Field("sMRUListIEN", "F90067:.01~\"1\"~666~\"1\"~\"B\"~\"" + sFile + "\"~?:777");
    f.put_Field("sMRULookup", "F90067:.01~\"1\"~666~\"1\"~777~\"1\":1!1!1!.01");
    const std::string owner = MRUOwner();
    // A failed open has already been shown; Form_Load then unloads the window.
    if (!OpenFileByIEN(mruFile_, owner)) return false; // shown, kept in gsLastError
    mruFile_->MoveFirst();
    const std::string text = GetMultipleValues(*mruFile_, "sMRULookup", owner);
    mruList_.clear();
    // Blank lines are dropped; the rest are joined by CRLF in order.
    for (const std::string &line : Split(text, kCRLF)) {
        if (line.empty()) continue;
        if (!mruList_.empty()) mruList_ += kCRLF;
        mruList_ += line;
    }
    int16_t closed = 0;
    // Closed after reading; WriteMRU opens it again.
    mruFile_->CloseFile(closed);
    return true;
}

void frmChoose::EnterMRUMode() {
    savedHeaders_.clear();
    // The search headers are saved so RestoreHeaders can bring them back when a search replaces
    // the recent items.
    for (int i = 1; i <= lvItems.ColumnHeaders().Count(); ++i) {
        const zor::ColumnHeader &h = lvItems.ColumnHeaders()(i);
        savedHeaders_.push_back({h.Text(), h.Width(), h.Alignment()});
    }
    lvItems.ColumnHeaders().Clear();
    lvItems.ColumnHeaders().Add(-1, "", "Most Recently Used", lvItems.Width() - 350);
    lvItems.ListItems().Clear();
    for (const std::string &line : Split(mruList_, kCRLF))
        lvItems.ListItems().Add(-1, "", line);
    mruMode_ = true;
}

void frmChoose::RestoreHeaders() {
    lvItems.ColumnHeaders().Clear();
    for (const HeaderCopy &h : savedHeaders_)
        lvItems.ColumnHeaders().Add(-1, "", h.text, h.width, h.alignment);
}

void frmChoose::LeaveMRUMode() {
    mruMode_ = false;
    RestoreHeaders();
}

bool frmChoose::LookUpAgain() {
    std::vector<std::string> texts;
    for (zor::ListItem *row : lvItems.SelectedItems()) {
        texts.push_back(row->Text());
        // A single-select window looks up only the first selected recent item.
        if (bMultiSelect == 0) break;
    }
    RestoreHeaders();
    lvItems.ListItems().Clear();
    // The list is hidden while it is refilled; OK shows it again only when nothing was found.
    lvItems.SetVisible(false);
    {
        Hourglass hourglass(true);
        lookingUpAgain_ = true;
        for (const std::string &text : texts) {
            searchText_ = text;
            Search();
        }
        lookingUpAgain_ = false;
    }
    // True when any look-up selected a row; each search with lookingUpAgain_ set selects what it
    // adds.
    return !lvItems.SelectedItems().empty();
}

void frmChoose::AddToMRU(const std::string &value) {
    if (value.empty()) return;
    std::vector<std::string> lines =
        mruList_.empty() ? std::vector<std::string>() : Split(mruList_, kCRLF);
    // A value already listed leaves the list unchanged, in its place.
    for (const std::string &line : lines)
        if (line == value) return;
    lines.insert(lines.begin(), value);
    // Newest first, cut to nMRU: with nMRU 3, adding "A" to "B,C,D" gives "A,B,C".
    if (nMRU > 0 && static_cast<int>(lines.size()) > nMRU) lines.resize(static_cast<size_t>(nMRU));
    mruList_.clear();
    for (size_t i = 0; i < lines.size(); ++i)
        mruList_ += (i ? kCRLF : std::string()) + lines[i];
}

void frmChoose::WriteMRU() {
    // Nothing is written without items, a record set or an owner.
    if (mruList_.empty() || !mruFile_) return;
    const std::string owner = MRUOwner();
    if (owner.empty()) return;
    CloseIfOpen(mruFile_);
    RegisterMRUFields();
    if (!OpenFileByIEN(mruFile_, owner)) return; // shown; nothing written
    vantor::IMFile &f = *mruFile_;
    f.MoveFirst();
    std::string formIENS, listIENS;
    // An owner with a record is edited with the "?+" IENS forms; otherwise a new entry is made for
    // the owner, its person field set, and the form and list take the "+" forms.
    if (!FieldValue(f, "Person", "0").empty()) {
        f.Edit();
        formIENS = owner + ",?+1";
        listIENS = owner + ",?+1,?+2";
    } else {
        f.CreateNew(owner);
        f.put_Value("Person", "", owner);
        formIENS = owner + ",+2";
        listIENS = owner + ",+2,+3";
    }
    f.put_Value("FORM", formIENS, MRUListName());
    f.put_Value("LIST", listIENS, sFile);
    SetWordProcessingField(f, "sMRUs", listIENS, mruList_);
    f.Update();
    std::string message;
    // When CheckFileUpdate answers true, its message is kept in gsLastError.
    if (CheckFileUpdate(f, message, false)) gsLastError = message;
}

} // namespace zorvane
