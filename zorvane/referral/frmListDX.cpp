/*
 * Chooses the provisional diagnoses or procedures of the referral being entered, as gnDxListMode
 * selects. Form_Load puts the codes already chosen, read from the current referral's arrays, into
 * the right-hand list. A search fills the left-hand list from the server one page at a time, with
 * a trailing "..MORE" row standing for the next page. TwoLists reports clicks, double-clicks and
 * Enter in either list to MoveRow, which moves a row across: into the chosen list with a narrative
 * typed by the user, or back into the search list in IEN order. nHitIndex carries the index of the
 * row being acted on from the event to GetData, AddData or the removal, and Save writes the chosen
 * list back through ModeArrays.
 */
#include "zorvane/referral/frmListDX.h"

#include "platform/forms/environment.h"
#include "platform/forms/msgbox.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/referral/currentreferral.h"
#include "zorvane/referral/pagedlist.h"
#include "zorvane/referral/referralform.h"

#include <cctype>
#include <cmath>

namespace zorvane {

namespace {

// Upper-cases byte by byte; the unsigned char cast keeps bytes above 127 from reaching toupper as
// negative values.
std::string UpperDX(std::string s) {
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// An IEN's numeric value, as the places of the rows compare them.
double IenValue(const std::string &ien) { return rt::Val(ien); }

// References to one mode's flag and parallel arrays, so reading and writing through it reaches the
// globals themselves. The arrays are 1-based, with element 0 left unused.
struct Arrays {
    bool &flag;
    std::vector<std::string> &code, &narrative, &text, &ien, &status;
};

// Mode 7 maps to the diagnosis globals and any other mode to the procedure globals, matching
// diagnoses().
Arrays ModeArrays(bool diagnoses) {
    if (diagnoses)
        return {gbRefHasDiagnoses, gaRefDxCode, gaRefDxNarrative, gaRefDxText, gaRefDxIEN, gaRefDxStatus};
    return {gbRefHasProcedures, gaRefPxCode, gaRefPxNarrative, gaRefPxText, gaRefPxIEN, gaRefPxStatus};
}

} // namespace

// lists_ calls MoveRow for each move gesture; MoveRow treats from 0 as the search list and any
// other value as the chosen list.
frmListDX::frmListDX()
    : Form("frmListDX"),
      lists_(lvDxs, lvChosenDxs, [this](int from, TwoLists::Via via) { MoveRow(from, via); }) {
    StartUpPosition = zor::StartUpCenterScreen;
    MinButton = false;
    ShowInTaskbar = false;
    Form::Move(0, 0, 10200, 6480);
    frDX.Move(120, 60, 4920, 5640);
    lblDx.Move(120, 300, 1500, 255);
    txtDx.Move(1680, 240, 1920, 315);
    cmdDisplay.Move(3720, 240, 1080, 315);
    lvDxs.Move(120, 660, 4680, 4860);
    frChosenDxs.Move(5160, 60, 4920, 5640);
    lvChosenDxs.Move(120, 300, 4680, 5220);
    cmdOK.Move(7560, 5820, 1215, 375);
    cmdCancel.Move(8865, 5820, 1215, 375);
    cmdDisplay.SetDefault(true);
    cmdCancel.SetCancel(true);
    for (zor::ListView *lv : {&lvDxs, &lvChosenDxs}) {
        lv->SetView(zor::lvwReport);
        lv->SetFullRowSelect(true);
        lv->SetHideSelection(false);
    }

    // The search button is usable only while there is text to search for.
    txtDx.Change = [this] { cmdDisplay.SetEnabled(!txtDx.Text().empty()); };
    // Focus back in the box makes Enter search again, and selecting the text lets typing replace
    // it.
    txtDx.GotFocus = [this] {
        cmdDisplay.SetDefault(true);
        if (auto lib = goLib.Get()) lib->SelectText(static_cast<int32_t>(txtDx.hWnd()));
    };
    // Enter in a list moves its row, so the search button stops taking it
    // while a list has the focus.
    lvDxs.GotFocus = [this] { cmdDisplay.SetDefault(false); };
    lvChosenDxs.GotFocus = [this] { cmdDisplay.SetDefault(false); };
    cmdDisplay.Click = [this] { Display(); };
    // Clicking a "..MORE" row fetches the next page, and nHitIndex records that row so GetData can
    // replace it with the page's rows. Other rows are left to TwoLists.
    lvDxs.ItemClick = [this](zor::ListItem &row) {
        if (!IsMoreRow(row)) return;
        nHitIndex = row.Index();
        if (!SearchTextAllowed(txtDx.Text())) return;
        GetList();
    };
    cmdOK.Click = [this] { Save(); };
    cmdCancel.Click = [this] { Unload(); };
}

// Any mode other than 7 is treated as procedures.
bool frmListDX::diagnoses() const { return gnDxListMode == 7; }

void frmListDX::Form_Load() {
    SetFormWindowState(*this);
    vsElasticLight1.SetActive(true);
    ApplyKeysToControls(*this);
    sMoreFrom.clear();
    sListReply.clear();
    nHitIndex = -1;

    const bool dx = diagnoses();
    // Column widths are counted in character widths: the code column fits seven digits and the
    // description thirty X's.
    const int nine = TextWidth("9"), x = TextWidth("X");
    lvDxs.ColumnHeaders().Clear();
    lvDxs.ColumnHeaders().Add(-1, "", dx ? "ICD Code " : "CPT Code", 7 * nine);
    lvDxs.ColumnHeaders().Add(-1, "", "Description", 30 * x);
    lvDxs.ColumnHeaders().Add(-1, "", "IEN", 5 * nine);
    lvChosenDxs.ColumnHeaders().Clear();
    lvChosenDxs.ColumnHeaders().Add(-1, "", dx ? "ICD Code" : "CPT Code", 7 * nine);
    lvChosenDxs.ColumnHeaders().Add(-1, "", "Narrative", 10 * x);
    lvChosenDxs.ColumnHeaders().Add(-1, "", "Description", 30 * x);
    lvChosenDxs.ColumnHeaders().Add(-1, "", "IEN", 5 * nine);

    frDX.SetCaption(dx ? " Diagnoses " : " Procedures ");
    frChosenDxs.SetCaption(dx ? " Chosen Diagnoses " : " Chosen Procedures ");
    SetCaption(dx ? "Choose Provisional Diagnoses" : "Choose Provisional Procedures");
    lblDx.SetCaption(dx ? "Enter Diagnosis:" : "Enter Procedure:");

    // The chosen list is loaded before the search list is cleared, and Display stays off until
    // text is typed.
    LoadData();
    cmdDisplay.SetEnabled(false);
    lvDxs.ListItems().Clear();
}

void frmListDX::Form_Resize() { SyncWindowState(*this); }

void frmListDX::LoadData() {
    lvChosenDxs.ListItems().Clear();
    Arrays a = ModeArrays(diagnoses());
    // Without the flag the chosen list stays empty, whatever the arrays still hold.
    if (!a.flag) return;
    // When a parallel array is shorter than the code array, its cells come out empty instead of
    // being read past the end.
    auto at = [](const std::vector<std::string> &v, size_t i) { return i < v.size() ? v[i] : std::string(); };
    // Starts at 1 because element 0 of the arrays holds no code.
    for (size_t i = 1; i < a.code.size(); ++i) {
        zor::ListItem &row = lvChosenDxs.ListItems().Add(-1, "", a.code[i]);
        row.SetSubItem(1, at(a.narrative, i));
        row.SetSubItem(2, at(a.text, i));
        row.SetSubItem(3, at(a.ien, i));
    }
}

void frmListDX::Display() {
    if (!SearchTextAllowed(txtDx.Text())) return;
    // sMoreFrom is cleared so the request asks for the first page of the new search; a failed
    // request puts the old value back.
    const std::string more = sMoreFrom;
    sMoreFrom.clear();
    if (!GetList()) {
        // Not searched: the list shown stays, with its "..MORE" row.
        sMoreFrom = more;
        return;
    }
    if (txtDx.Text() == "?") txtDx.SetText("");
    // Anything other than exactly one row is left for the user to choose from.
    if (lvDxs.ListItems().Count() != 1) return;
    // A single match is taken at once.
    cmdDisplay.SetFocus();
    // Setting nHitIndex to 1 makes AddData remove this row from the search list once it is chosen.
    // A lone "..MORE" row, or a code already chosen, is not added.
    nHitIndex = 1;
    zor::ListItem &row = lvDxs.ListItems()(1);
    if (!IsMoreRow(row) && lvChosenDxs.FindExactText(row.Text()) < 0)
        AddData(row.Text(), row.SubItem(1), row.SubItem(2));
    txtDx.SetFocus();
}

// RequestPage gets the procedure, the search text, the paging position and the list's name for its
// messages. An empty optional means no reply, and then neither sListReply nor the list is touched.
bool frmListDX::GetList() {
    const std::optional<std::string> reply =
        RequestPage(diagnoses() ? "ZOR GETDXLIST" : "ZOR GETCPTLIST", txtDx.Text(), sMoreFrom,
                    diagnoses() ? "the diagnoses" : "the procedures");
    if (!reply) return false;
    sListReply = *reply;
    GetData();
    return true;
}

void frmListDX::GetData() {
    // Paging is decided before sMoreFrom is cleared: a next page replaces only the clicked
    // "..MORE" row, while a new search empties the whole list.
    const bool paging = !sMoreFrom.empty();
    sMoreFrom.clear();
    auto &rows = lvDxs.ListItems();
    if (paging) {
        if (nHitIndex >= 1 && nHitIndex <= rows.Count()) rows.Remove(nHitIndex);
    } else {
        rows.Clear();
    }
    // The list is already emptied or trimmed at this point, so a reply with status 0, -1 (its
    // error text shown) or 1 leaves it that way.
    const ListReply reply = ReadListReply(sListReply);
    if (reply.status == 0) {
        ErrMsg("No Data Returned! (GetData)");
        return;
    }
    if (reply.status == -1) {
        ErrMsg(reply.error);
        return;
    }
    if (reply.status == 1) {
        ErrMsg("No Match Found!");
        return;
    }
    // Each record's second and third pieces fill Description and IEN; a record with fewer pieces
    // leaves those cells empty.
    AddPagedRows(lvDxs, reply.records, -1, 2,
                 [](zor::ListItem &row, const std::vector<std::string> &p) {
                     row.SetSubItem(1, p.size() > 1 ? p[1] : std::string());
                     row.SetSubItem(2, p.size() > 2 ? p[2] : std::string());
                 },
                 sMoreFrom);
    // The new page's rows follow the place of the removed "..MORE" row. When that row was last,
    // the row now at nHitIndex is the first of them; it is scrolled into view and the index
    // released.
    if (paging) {
        if (nHitIndex >= 1 && nHitIndex <= rows.Count()) rows(nHitIndex).EnsureVisible();
        nHitIndex = -1;
    }
}

void frmListDX::AddData(const std::string &code, const std::string &description, const std::string &ien) {
    const std::string narrative = UpperDX(zor::InputBox("Enter Narrative:", "Narrative Entry"));
    auto &chosen = lvChosenDxs.ListItems();
    // Ordered by entry number; equal ones keep their order.
    int place = -1;
    for (int i = 1; i <= chosen.Count(); ++i) {
        if (std::round(IenValue(chosen(i).SubItem(3))) > IenValue(ien)) {
            place = i;
            break;
        }
    }
    zor::ListItem &row = chosen.Add(place, "", code);
    row.SetSubItem(1, narrative);
    row.SetSubItem(2, description);
    row.SetSubItem(3, ien);
    row.EnsureVisible();
    // The source row leaves the search list by the index the caller set in nHitIndex; an index out
    // of range removes nothing.
    auto &rows = lvDxs.ListItems();
    if (nHitIndex >= 1 && nHitIndex <= rows.Count()) rows.Remove(nHitIndex);
}

void frmListDX::AddToLV(const std::string &code, const std::string &description, const std::string &ien) {
    auto &rows = lvDxs.ListItems();
    // Uses the same IEN rule as AddData, but the scan stops at "..MORE". E.g. with rows of IEN 10
    // and 30 followed by "..MORE", IEN 20 goes in at 2 and IEN 50 is not added. With no "..MORE"
    // row and no greater IEN, the row is appended.
    int place = -1;
    // later marks that the scan reached the "..MORE" row before finding any greater IEN.
    bool later = false;
    for (int i = 1; i <= rows.Count(); ++i) {
        if (IsMoreRow(rows(i))) {
            later = true;
            break;
        }
        if (std::round(IenValue(rows(i).SubItem(2))) > IenValue(ien)) {
            place = i;
            break;
        }
    }
    // A code past the rows before "..MORE" belongs to a later page.
    if (later) return;
    zor::ListItem &row = rows.Add(place, "", code);
    row.SetSubItem(1, description);
    row.SetSubItem(2, ien);
    row.EnsureVisible();
}

void frmListDX::MoveRow(int from, TwoLists::Via via) {
    // from 0 is the search list; any other value is the chosen list.
    zor::ListView &source = from == 0 ? lvDxs : lvChosenDxs;
    if (via == TwoLists::Via::Enter) {
        // The keyboard moves the selected row.
        zor::ListItem *selected = source.SelectedItem();
        if (!selected) return;
        nHitIndex = selected->Index();
    } else {
        // A click or double-click uses the row under the pointer as TwoLists reports it. -1 means
        // no row there, and a double-click must land on a row itself.
        nHitIndex = lists_.HitIndex();
        if (nHitIndex == -1 || (via == TwoLists::Via::DoubleClick && !lists_.RowHit())) return;
    }
    // Out-of-range indexes and "..MORE" rows are never moved.
    if (nHitIndex < 1 || nHitIndex > source.ListItems().Count()) return;
    zor::ListItem &row = source.ListItems()(nHitIndex);
    if (IsMoreRow(row)) return;
    if (from == 0) {
        // Codes are matched by their exact text, so the same code cannot be chosen twice.
        if (lvChosenDxs.FindExactText(row.Text()) >= 0) {
            ErrMsg("Selected Item Has Already Been Chosen!");
            return;
        }
        // Copied before AddData, which removes this row from the search list.
        const std::string code = row.Text(), description = row.SubItem(1), ien = row.SubItem(2);
        AddData(code, description, ien);
        return;
    }
    // In the chosen list Description is the third column and IEN the fourth. The code goes back to
    // the search list only if it is not shown there already, and it leaves the chosen list either
    // way.
    const std::string code = row.Text(), description = row.SubItem(2), ien = row.SubItem(3);
    const int at = nHitIndex;
    if (lvDxs.FindExactText(code) < 0) AddToLV(code, description, ien);
    lvChosenDxs.ListItems().Remove(at);
}

void frmListDX::Save() {
    auto &chosen = lvChosenDxs.ListItems();
    const int n = chosen.Count();
    Arrays a = ModeArrays(diagnoses());
    // An empty choice only clears the flag; the old arrays stay as they were, hidden behind it.
    if (n == 0) {
        a.flag = false;
        Unload();
        return;
    }
    // A code kept from before keeps its status; a new one is provisional.
    const std::vector<std::string> oldCode = a.code, oldStatus = a.status;
    auto statusOf = [&](const std::string &code) {
        // The first earlier entry with this code and a non-empty status supplies the status; a
        // code not saved before gets PROVISIONAL.
        for (size_t i = 1; i < oldCode.size(); ++i)
            if (oldCode[i] == code && i < oldStatus.size() && !oldStatus[i].empty()) return oldStatus[i];
        return std::string("PROVISIONAL");
    };
    // Arrays get n + 1 elements so the chosen rows land at 1..n with element 0 empty, as LoadData
    // reads them. E.g. three chosen rows give arrays of four.
    const size_t size = static_cast<size_t>(n) + 1;
    std::vector<std::string> code(size), narrative(size), text(size), ien(size), status(size);
    for (int i = 1; i <= n; ++i) {
        zor::ListItem &row = chosen(i);
        const size_t k = static_cast<size_t>(i);
        code[k] = row.Text();
        narrative[k] = row.SubItem(1);
        text[k] = row.SubItem(2);
        ien[k] = row.SubItem(3);
        status[k] = statusOf(code[k]);
    }
    // The old arrays are replaced whole, so any code removed from the chosen list disappears from
    // them.
    a.code = code;
    a.narrative = narrative;
    a.text = text;
    a.ien = ien;
    a.status = status;
    a.flag = true;
    Unload();
}

} // namespace zorvane
