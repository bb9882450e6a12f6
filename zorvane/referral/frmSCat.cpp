/*
 * Lets the user pick the local service categories of the referral being entered, with the site's
 * categories in one list view and the chosen ones in the other. On load, GetServiceCategories
 * reads every page of the server's list into aRecords and keeps the first page's reply in sReply.
 * ShowServiceCategories then checks that reply's status and places each record in one of the two
 * lists, depending on whether its IEN is already in gaRefServiceCategoryIENs. TwoLists moves rows
 * between the lists through MoveRow and MoveServiceCategory. OK writes the chosen list, starting
 * at index 1, into the referral's shared arrays.
 */
#include "zorvane/referral/frmSCat.h"

#include "platform/forms/environment.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"
#include "zorvane/referral/currentreferral.h"
#include "zorvane/referral/pagedlist.h"

#include <cstdlib>
#include <set>

namespace zorvane {

namespace {
constexpr const char *kProcedure = "ZOR GETLOCALSERVICECAT";
// A list longer than this many pages is not a list the server meant.
constexpr int kMaxPages = 1000;
} // namespace

// TwoLists calls MoveRow with the side the row leaves, 0 for the site's list and 1 for the chosen
// list; how the move was asked for (the Via value) plays no part.
frmSCat::frmSCat()
    : Form("frmSCat"), lists_(lvSCat, lvChosenSCat, [this](int from, TwoLists::Via) { MoveRow(from); }) {
    SetCaption("Choose Sivra Local Service Categories");
    StartUpPosition = zor::StartUpCenterScreen;
    MinButton = false;
    ShowInTaskbar = false;
    Move(0, 0, 8520, 5520);
    frSerCatFrame1.Move(120, 60, 4020, 4680);
    lvSCat.Move(120, 300, 3780, 4260);
    frChosSerCatFrame2.Move(4260, 60, 4020, 4680);
    lvChosenSCat.Move(120, 300, 3780, 4260);
    cmdOK.Move(5760, 4860, 1215, 375);
    cmdCancel.Move(7065, 4860, 1215, 375);
    // The Close button is the cancel button, so Esc closes the window and writes nothing.
    cmdCancel.SetCancel(true);
    for (zor::ListView *lv : {&lvSCat, &lvChosenSCat}) {
        lv->SetView(zor::lvwReport);
        lv->SetFullRowSelect(true);
        lv->SetHideSelection(false);
    }
    cmdOK.Click = [this] { OK(); };
    cmdCancel.Click = [this] { Unload(); };
}

void frmSCat::Form_Load() {
    ReadsOfAction reads;
    SetFormWindowState(*this);
    vsElasticLight1.SetActive(true);
    ApplyKeysToControls(*this);
    // Column widths follow the form's font: 26 letter widths for the name and 6 digit widths for
    // the IEN.
    const int x = TextWidth("X"), nine = TextWidth("9");
    for (zor::ListView *lv : {&lvSCat, &lvChosenSCat}) {
        lv->ColumnHeaders().Clear();
        lv->ColumnHeaders().Add(-1, "", "Category", 26 * x);
        lv->ColumnHeaders().Add(-1, "", "IEN", 6 * nine);
    }
    GetServiceCategories();
}

void frmSCat::Form_Resize() { SyncWindowState(*this); }

void frmSCat::GetServiceCategories() {
    // Every page is read: a cut list would lose stored categories.
    zor::Screen::SetMousePointer(zor::vbHourglass);
    // Both are emptied before the first read, so a second load never mixes in the records of an
    // earlier one.
    sReply.clear();
    aRecords.clear();
    std::string position;
    std::set<std::string> seen;
    for (int page = 0; page < kMaxPages; ++page) {
        const std::optional<std::string> got =
            ReadServer(PagedListRequest(kProcedure, "", "100000", position));
        // Only a missing reply from a server that was not reached counts as unread; any other
        // reply goes on to the status check below.
        if (!got && ServerNotReached()) {
            zor::Screen::SetMousePointer(zor::vbDefault);
            if (page == 0) {
                // Nothing is said to be none: the lists stay as they were.
                Unread("the service categories");
                return;
            }
            Unread("the rest of the service categories");
            break;
        }
        const std::string reply = got.value_or("");
        // Only the first page's reply is kept, because ShowServiceCategories judges the whole list
        // by that page's status.
        if (page == 0) sReply = reply;
        const ListReply read = ReadListReply(reply);
        // A later page that fails leaves the pages read so far.
        if (read.status != 2) break;
        position.clear();
        // A record whose first piece is kMoreRow is not a category: its second piece is the
        // position from which the next page is asked for. Every other record is data and keeps its
        // place in aRecords.
        for (const std::string &record : read.records) {
            if (GetPiece(record, "^", 1) == kMoreRow)
                position = GetPiece(record, "^", 2);
            else
                aRecords.push_back(record);
        }
        // The loop stops when a page names no next position, or names one it has already named, so
        // a server that keeps repeating a position cannot loop until kMaxPages.
        if (position.empty() || !seen.insert(position).second) break;
    }
    zor::Screen::SetMousePointer(zor::vbDefault);
    ShowServiceCategories();
}

void frmSCat::ShowServiceCategories() {
    lvSCat.ListItems().Clear();
    lvChosenSCat.ListItems().Clear();
    const ListReply read = ReadListReply(sReply);
    // A status of 0 means no data, -1 carries the server's error text, and 1 or an empty record
    // list means the site has no categories; in each of these cases both lists stay empty.
    if (read.status == 0) {
        ErrMsg("No Data Returned! (Service Cats)");
        return;
    }
    if (read.status == -1) {
        ErrMsg(read.error);
        return;
    }
    if (read.status == 1 || aRecords.empty()) {
        ErrMsg("No Local Service Categories Found!");
        return;
    }
    // Each row is tagged with its place in the server's order: the increment comes before the use,
    // so the first record gets 2, the next 3, and so on. MoveServiceCategory uses these tags to
    // put a moved row back among its neighbours.
    int order = 1;
    for (const std::string &record : aRecords) {
        ++order;
        const std::string name = GetPiece(record, "^", 1), ien = GetPiece(record, "^", 2);
        // A category counts as chosen when its IEN is already one of the referral's category IENs,
        // so reopening the window shows the earlier choice.
        const bool chosen = InArray(gaRefServiceCategoryIENs, ien, "", 0);
        zor::ListItem &row = (chosen ? lvChosenSCat : lvSCat).ListItems().Add(-1, "", name);
        row.SetSubItem(1, ien);
        row.SetTag(std::to_string(order));
    }
}

void frmSCat::MoveServiceCategory(int direction, const std::string &name, const std::string &ien, int order) {
    zor::ListView &source = direction == 0 ? lvSCat : lvChosenSCat;
    zor::ListView &target = direction == 0 ? lvChosenSCat : lvSCat;
    auto &rows = target.ListItems();
    int place = -1;
    // The row goes in front of the first target row whose tag is greater than its own, which keeps
    // the server's order. For example, with target tags 2, 5 and 9, a row tagged 7 goes in at
    // place 3; a row tagged 12 finds no greater tag and is appended, because place stays -1.
    for (int i = 1; i <= rows.Count(); ++i) {
        if (std::atoi(rows(i).Tag().c_str()) > order) {
            place = i;
            break;
        }
    }
    zor::ListItem &row = rows.Add(place, "", name);
    row.SetSubItem(1, ien);
    row.SetTag(std::to_string(order));
    // Pending window messages are handled before EnsureVisible, so the list has taken in the new
    // row before it scrolls to it.
    zor::DoEvents();
    row.EnsureVisible();
    if (zor::ListItem *selected = source.SelectedItem()) source.ListItems().Remove(selected->Index());
}

void frmSCat::MoveRow(int from) {
    zor::ListView &source = from == 0 ? lvSCat : lvChosenSCat;
    zor::ListView &target = from == 0 ? lvChosenSCat : lvSCat;
    zor::ListItem *row = source.SelectedItem();
    if (!row) return;
    // A name that the other list already shows is not moved a second time.
    if (target.FindExactText(row->Text()) >= 0) return;
    const std::string name = row->Text(), ien = row->SubItem(1);
    MoveServiceCategory(from, name, ien, std::atoi(row->Tag().c_str()));
}

void frmSCat::OK() {
    auto &rows = lvChosenSCat.ListItems();
    const int n = rows.Count();
    if (n == 0) {
        ErrMsg("No Service Categories Chosen!");
        return;
    }
    // Both arrays are 1-based with index 0 left empty; for example, 2 chosen rows give arrays of
    // size 3, filled at indices 1 and 2.
    gaRefServiceCategories.assign(static_cast<size_t>(n) + 1, std::string());
    gaRefServiceCategoryIENs.assign(static_cast<size_t>(n) + 1, std::string());
    for (int i = 1; i <= n; ++i) {
        gaRefServiceCategories[static_cast<size_t>(i)] = rows(i).Text();
        gaRefServiceCategoryIENs[static_cast<size_t>(i)] = rows(i).SubItem(1);
    }
    // The flag tells LoadReferralForm that the category IENs were chosen here and are to be kept
    // rather than reset.
    gbRefHasServiceCategories = true;
    Unload();
}

} // namespace zorvane
