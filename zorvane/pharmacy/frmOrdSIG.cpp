/*
 * A SIG chooser: on load it fills lvSIG from the "MEDICATION INSTRUCTION" file and shows the
 * current gsSIG and gsExpandedSIG. The user moves SIGs between lvSIG and the chosen list
 * lvChosenSIG by double-click, Enter or drag, and AddOrder places each moved row by its order
 * number. MoveSIG appends the chosen rows to the SIG box, and ExpandSIG asks the server for the
 * expanded text and days supply. Drag state passes from Pressed through MouseMove (dragging_) to
 * Released, which drops only onto the list the drag began in.
 */
#include "zorvane/pharmacy/frmOrdSIG.h"

#include "platform/forms/environment.h"
#include "platform/forms/msgbox.h"
#include "vantor/imfile.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/validation.h"
#include "zorvane/pharmacy/frmAddRx.h"
#include "zorvane/pharmacy/pharmacywindow.h"
#include "zorvane/pharmacy/rxentry.h"
#include "zorvane/pharmacy/rxrequests.h"

#include <cctype>
#include <cstdint>

namespace zorvane {

namespace {

// Each character goes through unsigned char first, because std::toupper is undefined for negative
// char values.
std::string UpperSIG(std::string text) {
    for (char &c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The part of a code after its first "." without leading blanks (the whole
// code when it has none).
std::string AfterFirstDot(const std::string &text) {
    // For example, "3.  TID" gives "TID", "TID" stays "TID", and "3.   " gives "".
    const size_t dot = text.find('.');
    std::string rest = dot == std::string::npos ? text : text.substr(dot + 1);
    const size_t first = rest.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : rest.substr(first);
}

// Rows are indexed from 1, and only an exact, case-sensitive match of the row text counts.
bool HasItem(zor::ListView &list, const std::string &text) {
    for (int i = 1; i <= list.ListItems().Count(); ++i)
        if (list.ListItems()(i).Text() == text) return true;
    return false;
}

// Whether the point (in `list`'s own twips) lies over `target`, both placed
// in frames of the window.
bool Over(const zor::Control &list, float x, float y, const zor::Control &target) {
    // A control's origin is its own Left/Top plus those of every container up the chain, so points
    // in both controls are compared in one frame.
    auto origin = [](const zor::Control &c, int &left, int &top) {
        left = c.Left();
        top = c.Top();
        for (const zor::Control *p = c.Container(); p; p = p->Container()) {
            left += p->Left();
            top += p->Top();
        }
    };
    int lx = 0, ly = 0, tx = 0, ty = 0;
    origin(list, lx, ly);
    origin(target, tx, ty);
    const float fx = lx + x, fy = ly + y;
    // The test is half-open: a point on the target's right or bottom edge is outside it.
    return fx >= tx && fx < tx + target.Width() && fy >= ty && fy < ty + target.Height();
}

} // namespace

// Only the digits before the first "." count: "12.TID" gives 12, while "TID" and ".5" give 0.
int SigOrderNumber(const std::string &text) {
    const std::string head = text.substr(0, text.find('.'));
    long n = 0;
    size_t i = 0;
    for (; i < head.size() && std::isdigit(static_cast<unsigned char>(head[i])); ++i) {
        n = n * 10 + (head[i] - '0');
        if (n > INT16_MAX) return 0; // too large for an order number: at the end
    }
    return i == 0 ? 0 : static_cast<int>(n);
}

frmOrdSIG::frmOrdSIG() : Form("frmOrdSIG") {
    SetCaption("Select SIG");
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 9000, 6300);
    lblSIG.SetCaption("SIG");
    lblSIG.Move(120, 150, 1335, 255);
    txtSIG.Move(1500, 120, 5655, 285);
    lblExpandSIG.SetCaption("Expanded SIG");
    lblExpandSIG.Move(120, 540, 1335, 255);
    txtExpandSIG.Move(1500, 510, 5655, 285);
    txtExpandSIG.SetFontBold(true);
    cmdExpand.Move(7320, 90, 1455, 375);
    cmdClose.Move(7320, 510, 1455, 375);
    cmdExit.Move(7320, 930, 1455, 375);
    cmdExit.SetCancel(true);
    cmdMoveSIG.Move(1500, 930, 2055, 375);
    cmdClear.Move(3660, 930, 1455, 375);
    Frame1.Move(120, 1440, 4335, 4200);
    lvSIG.Move(120, 270, 4095, 3795);
    lvSIG.SetView(zor::lvwReport);
    Frame2.Move(4560, 1440, 4215, 4200);
    lvChosenSIG.Move(120, 270, 3975, 3795);
    lvChosenSIG.SetView(zor::lvwReport);

    // Refused keys are swallowed, and lower-case ASCII letters become capitals ('a' is 97, minus
    // 32 gives 'A', 65).
    txtSIG.KeyPress = [](int &key) {
        if (IsRefusedKey(key)) {
            key = 0;
            return;
        }
        if (key >= 'a' && key <= 'z') key -= 32;
    };
    txtSIG.GotFocus = [this] { SigGotFocus(); };
    txtSIG.LostFocus = [this] { ExpandSIG(); };
    cmdExpand.Click = [this] { ExpandSIG(); };
    // Close hands both boxes to the globals, while Exit leaves gsSIG and gsExpandedSIG as they
    // were.
    cmdClose.Click = [this] {
        gsSIG = txtSIG.Text();
        gsExpandedSIG = txtExpandSIG.Text();
        Unload();
    };
    cmdExit.Click = [this] { Unload(); };
    cmdClear.Click = [this] {
        if (GetYesOrNo("Are You Sure You Want To Clear Data?") != zor::vbYes) return;
        txtSIG.SetText("");
        txtExpandSIG.SetText("");
    };
    cmdMoveSIG.Click = [this] { MoveSIG(); };
    lvSIG.ColumnClick = [this](zor::ColumnHeader &h) { SortListView(lvSIG, h); };
    lvChosenSIG.ColumnClick = [this](zor::ColumnHeader &h) { SortListView(lvChosenSIG, h); };
    // A double-click acts only when the last mouse-down in the pick list landed on a row.
    lvSIG.DblClick = [this] {
        if (bPickListHit) ChooseFromPickList(" Is A Duplicate SIG!");
    };
    lvSIG.KeyPress = [this](int &key) {
        // Enter (13) has no mouse-down before it, so the hit flag is set here by hand.
        if (key != 13 || !lvSIG.SelectedItem()) return;
        bPickListHit = true;
        ChooseFromPickList(" Is A Duplicate SIG!");
    };
    lvChosenSIG.DblClick = [this] {
        if (lvChosenSIG.ListItems().Count() > 0 && bPicksHit) ReturnPick();
    };
    lvSIG.MouseDown = [this](int, int, float x, float y) { Pressed(lvSIG, bPickListHit, x, y); };
    lvChosenSIG.MouseDown = [this](int, int, float x, float y) {
        Pressed(lvChosenSIG, bPicksHit, x, y);
    };
    // dragging_ is recorded only while a press on a row has armed bDrag, so a plain mouse move
    // over a list starts no drag.
    for (zor::ListView *list : {&lvSIG, &lvChosenSIG}) {
        list->MouseMove = [this, list](int, int, float, float) {
            if (bDrag) dragging_ = list;
        };
        list->MouseUp = [this, list](int, int, float x, float y) { Released(*list, x, y); };
    }
}

void frmOrdSIG::Form_Load() {
    vsElasticLight1.SetActive(true);
    SetFormWindowState(*this);
    lvSIG.ColumnHeaders().Clear();
    lvChosenSIG.ColumnHeaders().Clear();
    AddMeasuredColumns(lvSIG, *this, {{"SIG", 8, 'X'}, {"Expanded SIG", 30, 'X'}});
    AddMeasuredColumns(lvChosenSIG, *this, {{"SIG", 10, 'X'}, {"Expanded SIG", 30, 'X'}});
    txtSIG.SetText(gsSIG);
    txtExpandSIG.SetText(gsExpandedSIG);
    ReadsOfAction reads;
    LoadSIGPickList();
}

void frmOrdSIG::Form_Activate() {
    // Flags left over from an earlier activation would otherwise let a stray double-click or
    // release act.
    bPickListHit = bPicksHit = bDrag = false;
    dragging_ = nullptr;
}

void frmOrdSIG::Form_Resize() {
    SyncWindowState(*this);
}

void frmOrdSIG::LoadSIGPickList() {
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) return;
    vantor::IMFile &f = *file;
    f.put_File("MEDICATION INSTRUCTION");
    f.put_XRef("B");
    // At most 500 entries are read along the "B" cross-reference, with empty start and finish
    // bounds.
    f.put_Max(500);
    f.put_Start("");
    f.put_Finish("");
    f.put_Field("SIG", ".01");
    f.put_Field("Expanded", "1");
    int16_t opened = 0;
    f.OpenFile(opened);
    if (!opened) {
        // A file that would not open is reported only when the server was not reached; otherwise
        // the list just stays empty.
        if (ServerNotReached(f)) Unread("the SIG pick list");
        return;
    }
    int32_t count = 0;
    f.get_RecordCount(count);
    if (count <= 0) return;
    f.MoveFirst();
    for (;;) {
        int16_t eof = 0;
        f.get_EOF(eof);
        if (eof) break;
        // Each entry becomes a row whose text is the SIG, with the expanded SIG in subitem 1.
        zor::ListItem &row = lvSIG.ListItems().Add(-1, "", FieldValue(f, "SIG"));
        row.SetSubItem(1, FieldValue(f, "Expanded"));
        f.MoveNext();
    }
    int16_t closed = 0;
    f.CloseFile(closed);
}

// nListView 1 moves a row into the chosen list and 0 moves it back; the row removed is the source
// list's selected one.
void frmOrdSIG::AddOrder(int &nListView, std::string &sOrder) {
    zor::ListView &target = nListView != 0 ? lvChosenSIG : lvSIG;
    zor::ListView &source = nListView != 0 ? lvSIG : lvChosenSIG;
    const int order = SigOrderNumber(sOrder);
    int at = -1;
    // The new row goes before the first row with a larger order number. For example, "7.QD" added
    // to rows numbered 3, 5 and 9 lands before 9; when no row is larger, at stays -1.
    for (int i = 1; i <= target.ListItems().Count(); ++i)
        if (SigOrderNumber(target.ListItems()(i).Text()) > order) {
            at = i;
            break;
        }
    zor::ListItem &added = target.ListItems().Add(at, "", sOrder);
    if (zor::ListItem *selected = source.SelectedItem())
        source.ListItems().Remove(selected->Index());
    added.EnsureVisible();
}

std::string frmOrdSIG::GetOrders() const {
    std::string out;
    auto &picks = const_cast<zor::ListView &>(lvChosenSIG).ListItems();
    for (int i = 1; i <= picks.Count(); ++i) {
        const std::string &text = picks(i).Text();
        // Each chosen row gives its text up to the first blank, and these are joined by single
        // blanks: rows "3.TID X" and "5.QD" give "3.TID 5.QD".
        out += (out.empty() ? "" : " ") + text.substr(0, text.find(' '));
    }
    return out;
}

bool frmOrdSIG::IsPickedSIG(const std::string &text) const {
    const std::string part = UpperSIG(AfterFirstDot(text));
    auto &picks = const_cast<zor::ListView &>(lvChosenSIG).ListItems();
    for (int i = 1; i <= picks.Count(); ++i)
        if (UpperSIG(picks(i).Text()) == part) return true;
    return false;
}

void frmOrdSIG::ChooseFromPickList(const char *duplicateMessage) {
    zor::ListItem *selected = lvSIG.SelectedItem();
    if (!selected) return;
    std::string text = selected->Text();
    // A row whose exact text is already chosen is skipped without a message; only the dot-part
    // match is reported.
    if (HasItem(lvChosenSIG, text)) return;
    if (IsPickedSIG(text)) {
        ErrMsg(AfterFirstDot(text) + duplicateMessage);
        return;
    }
    // AddOrder takes its arguments by reference, so the direction and text need locals.
    int toPicks = 1;
    AddOrder(toPicks, text);
}

void frmOrdSIG::ReturnPick() {
    zor::ListItem *selected = lvChosenSIG.SelectedItem();
    if (!selected) return;
    std::string text = selected->Text();
    int back = 0;
    AddOrder(back, text);
}

void frmOrdSIG::Drop(zor::ListView &source, zor::Control &target) {
    // Dropping a list onto itself does nothing. A drop onto the chosen list needs rows in the pick
    // list, and a drop back onto lvSIG returns the row only when lvSIG lacks that exact text.
    if (&target == &lvChosenSIG) {
        if (&source == &lvChosenSIG) return;
        bDrag = false;
        if (lvSIG.ListItems().Count() == 0) return;
        ChooseFromPickList(" Is A Duplicate Order!");
    } else if (&target == &lvSIG) {
        if (&source == &lvSIG) return;
        zor::ListItem *selected = lvChosenSIG.SelectedItem();
        if (selected && !HasItem(lvSIG, selected->Text())) ReturnPick();
        bDrag = false;
    } else if (&target == &Frame1) {
        bDrag = false;
    }
}

void frmOrdSIG::Pressed(zor::ListView &list, bool &hit, float x, float y) {
    // A press on a row selects it and arms the drag; dragging_ is cleared so that only a later
    // mouse move names the source.
    zor::ListItem *row = list.HitTest(x, y);
    hit = row != nullptr;
    if (row) list.SetSelectedItem(row);
    bDrag = hit;
    dragging_ = nullptr;
}

void frmOrdSIG::Released(zor::ListView &list, float x, float y) {
    // The source is taken and cleared first, so a second release without a new drag drops nothing.
    zor::ListView *source = dragging_;
    dragging_ = nullptr;
    if (source == &list) {
        // Let go over a list (or the pick list's frame): the drop.
        if (Over(list, x, y, lvChosenSIG))
            Drop(list, lvChosenSIG);
        else if (Over(list, x, y, lvSIG))
            Drop(list, lvSIG);
        else if (Over(list, x, y, Frame1))
            Drop(list, Frame1);
    }
    bDrag = false;
}

void frmOrdSIG::MoveSIG() {
    auto &picks = lvChosenSIG.ListItems();
    if (picks.Count() == 0) {
        ErrMsg("No SIGs Selected!");
        return;
    }
    std::string sig = txtSIG.Text();
    // The chosen rows are appended in list order with blanks between them: "TAKE" plus rows "1"
    // and "2" gives "TAKE 1 2". They are then cleared and do not go back to lvSIG.
    for (int i = 1; i <= picks.Count(); ++i)
        sig += (sig.empty() ? "" : " ") + picks(i).Text();
    txtSIG.SetText(sig);
    picks.Clear();
    if (lvSIG.Visible() && lvSIG.Enabled()) lvSIG.SetFocus();
}

void frmOrdSIG::SigGotFocus() {
    // An empty box takes the site default and expands it; with the selection then set, a box that
    // is not empty is expanded again.
    if (txtSIG.Text().empty() && !gsDefaultSIG.empty()) {
        txtSIG.SetText(gsDefaultSIG);
        ExpandSIG();
    }
    txtSIG.SetSelStart(0);
    txtSIG.SetSelLength(static_cast<int>(txtSIG.Text().size()));
    if (!txtSIG.Text().empty()) ExpandSIG();
}

// The chooser's expansion: unlike the entry window's, an empty SIG is
// refused here, and only the days supply is handed on.
void frmOrdSIG::ExpandSIG() {
    // A refusal gives the SIG box the focus again, whose routine expands:
    // never from inside an expansion.
    if (expanding_) return;
    // The guard clears expanding_ on every return below, including the refusals.
    struct Guard {
        bool &flag;
        explicit Guard(bool &f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(expanding_);
    if (txtSIG.Text().empty()) {
        ErrMsg("No SIG to Expand!");
        return;
    }
    const SigExpansion e = RequestSigExpansion(txtSIG.Text(), gsRXEntryQty);
    switch (e.outcome) {
    case SigExpansion::NotSent:
        return;
    case SigExpansion::NotReached:
        Unread("the expanded SIG");
        return;
    case SigExpansion::NoReply:
        ErrMsg("No Expanded SIG Returned!");
        return;
    case SigExpansion::Refused:
        ErrMsg(e.text);
        txtSIG.SetText(gsDefaultSIG);
        if (txtSIG.Visible()) txtSIG.SetFocus();
        return;
    case SigExpansion::Expanded:
        txtExpandSIG.SetText(e.text);
        // The expanded text goes only to its box, reaching gsExpandedSIG on Close, while the days
        // supply goes to its global at once.
        gsRXEntryDaysSupply = e.days;
        return;
    }
}

void ShowOrdSIG() {
    frmOrdSIG window;
    window.Show(zor::vbModal);
}

} // namespace zorvane
