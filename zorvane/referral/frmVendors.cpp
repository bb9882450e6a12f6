/*
 * A dialog for picking a referral's primary vendor and its other provider from two lists that sit
 * side by side. Each side has a search box, a Display button and a list. Enter or Display runs
 * SearchX: the text is checked, RequestPage fetches the first page, ShowFirstPage fills the list,
 * and AfterSearch moves the focus on. Choosing a "..MORE" row calls GetMoreX, which asks for the
 * page at the position in sMoreVendors or sMoreProviders. Both sides write their reply into the
 * same sReply. OK copies the selected rows into the gsRef globals and unloads the form.
 */
#include "zorvane/referral/frmVendors.h"

#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/referral/currentreferral.h"
#include "zorvane/referral/pagedlist.h"

#include <cctype>

namespace zorvane {

namespace {

// Typed in any case, this name is answered locally with one row and never sent to the server; OK
// files it with an empty IEN.
constexpr const char *kUnspecified = "UNSPECIFIED";

// Pieces 1 and 2 go to the EIN and IEN columns, and a missing piece leaves its cell empty. OK
// reads the vendor IEN back from sub-item 2.
void FillVendor(zor::ListItem &row, const std::vector<std::string> &p) {
    row.SetSubItem(1, p.size() > 1 ? p[1] : std::string());
    row.SetSubItem(2, p.size() > 2 ? p[2] : std::string());
}

// Piece 1 goes to the IEN column, which OK reads back as the provider IEN from sub-item 1.
void FillProvider(zor::ListItem &row, const std::vector<std::string> &p) {
    row.SetSubItem(1, p.size() > 1 ? p[1] : std::string());
}

// Each byte is cast to unsigned char before toupper so that bytes above 127 stay valid input. This
// is used only for the "UNSPECIFIED" test; PagedListRequest upper-cases the text it sends on its
// own.
std::string Upper(std::string s) {
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void SelectVendorBoxText(zor::TextBox &box) {
    // When goLib holds no library, focusing the box selects nothing.
    if (auto lib = goLib.Get()) lib->SelectText(static_cast<int32_t>(box.hWnd()));
}

// Enter in a box searches when it holds text.
void SearchOnEnter(zor::TextBox &box, const std::function<void()> &search) {
    // The box is captured by reference, which holds because it is a member of the form and lives
    // as long as the handlers do. Enter is zeroed so it goes no further, even when the box is
    // empty and no search runs.
    box.KeyPress = [&box, search](int &key) {
        if (key != 13) return;
        key = 0;
        if (!box.Text().empty()) search();
    };
}

} // namespace

frmVendors::frmVendors() : Form("frmVendors") {
    SetCaption("Primary Vendors/Other Providers");
    StartUpPosition = zor::StartUpCenterScreen;
    MinButton = false;
    MaxButton = false;
    ShowInTaskbar = false;
    Move(0, 0, 14520, 6300);
    frPrimVendFrame1.Move(120, 60, 7320, 5040);
    Label1.Move(120, 300, 4200, 255);
    txtVendor.Move(120, 600, 5700, 315);
    cmdDisplay1.Move(5940, 600, 1260, 315);
    lvVendors.Move(120, 1020, 7080, 3900);
    frPrimVendFrame2.Move(7560, 60, 6720, 5040);
    Label2.Move(120, 300, 4200, 255);
    txtProvider.Move(120, 600, 5100, 315);
    cmdDisplay2.Move(5340, 600, 1260, 315);
    lvProviders.Move(120, 1020, 6480, 3900);
    cmdOK.Move(11760, 5280, 1215, 375);
    cmdExit.Move(13065, 5280, 1215, 375);
    cmdExit.SetCancel(true);
    // Both lists show in report view, and clicking a column header sorts that list through
    // SortListView.
    for (zor::ListView *lv : {&lvVendors, &lvProviders}) {
        lv->SetView(zor::lvwReport);
        // A press anywhere on a row's line selects the row.
        lv->SetFullRowSelect(true);
        lv->SetHideSelection(false);
        lv->ColumnClick = [lv](zor::ColumnHeader &h) { SortListView(*lv, h); };
    }

    // A Display button is enabled only while its box holds text, so an empty search cannot be sent
    // by the button.
    txtVendor.Change = [this] { cmdDisplay1.SetEnabled(!txtVendor.Text().empty()); };
    txtProvider.Change = [this] { cmdDisplay2.SetEnabled(!txtProvider.Text().empty()); };
    txtVendor.GotFocus = [this] { SelectVendorBoxText(txtVendor); };
    txtProvider.GotFocus = [this] { SelectVendorBoxText(txtProvider); };
    SearchOnEnter(txtVendor, [this] { SearchVendors(); });
    SearchOnEnter(txtProvider, [this] { SearchProviders(); });
    cmdDisplay1.Click = [this] { SearchVendors(); };
    cmdDisplay2.Click = [this] { SearchProviders(); };

    // A chosen vendor moves the focus to the provider box, and a chosen provider moves it to OK.
    // The member pointer names which side's next page a "..MORE" row fetches.
    lvVendors.DblClick = [this] { RowChosen(lvVendors, txtVendor, txtProvider, &frmVendors::GetMoreVendors); };
    lvProviders.DblClick = [this] { RowChosen(lvProviders, txtProvider, cmdOK, &frmVendors::GetMoreProviders); };
    // Enter in a list runs the same handler as a double-click, so the keyboard can pick rows and
    // fetch pages too.
    for (zor::ListView *lv : {&lvVendors, &lvProviders})
        lv->KeyPress = [lv](int &key) {
            if (key != 13) return;
            key = 0;
            lv->DblClick();
        };
    cmdOK.Click = [this] { OK(); };
    cmdExit.Click = [this] { Unload(); };
}

void frmVendors::Form_Load() {
    vsElasticLight1.SetActive(true);
    SetFormWindowState(*this);
    ApplyKeysToControls(*this);
    cmdDisplay2.SetEnabled(false);
    cmdDisplay1.SetEnabled(false);
    // Column widths are multiples of the width of "X", so they follow the form's font. For
    // example, a vendor name gets 30 such widths.
    const int x = TextWidth("X");
    auto &vendors = lvVendors.ColumnHeaders();
    vendors.Clear();
    // The designed widths (20 and 23) cut most vendor names while the EIN,
    // ten characters, had room to spare: the same total, shared by need.
    vendors.Add(-1, "", "Vendor Name", 30 * x);
    vendors.Add(-1, "", "EIN", 13 * x);
    vendors.Add(-1, "", "IEN", 6 * x);
    auto &providers = lvProviders.ColumnHeaders();
    providers.Clear();
    providers.Add(-1, "", "Provider Name", 40 * x);
    providers.Add(-1, "", "IEN", 6 * x);
    // Paging starts fresh, with no page position held for either side.
    sMoreVendors.clear();
    sMoreProviders.clear();
    // The boxes are prefilled with the referral's current names, but nothing is searched until the
    // user asks.
    txtProvider.SetText(gsRefOtherProvider);
    txtVendor.SetText(gsRefVendor);
    // The buttons are set from the prefilled text here, whether or not SetText raised Change.
    cmdDisplay1.SetEnabled(!txtVendor.Text().empty());
    cmdDisplay2.SetEnabled(!txtProvider.Text().empty());
}

// ---- vendors ------------------------------------------------------------------

bool frmVendors::GetVendors() {
    // "UNSPECIFIED" is no vendor of the server's: answered here.
    if (Upper(txtVendor.Text()) == kUnspecified) {
        // sReply is set to the marker itself so that DisplayVendors builds the single local row.
        sReply = kUnspecified;
    } else {
        const std::optional<std::string> page =
            RequestPage("ZOR GETVENDORS", txtVendor.Text(), "", "the vendors");
        // When the server was not reached, the message has already been shown and the list keeps
        // its rows.
        if (!page) return false;
        sReply = *page;
    }
    DisplayVendors();
    return true;
}

void frmVendors::DisplayVendors() {
    // The local row gets "...." in EIN and IEN. Its paging position is cleared, since no next page
    // exists.
    if (sReply == kUnspecified) {
        sMoreVendors.clear();
        lvVendors.ListItems().Clear();
        zor::ListItem &row = lvVendors.ListItems().Add(-1, "", kUnspecified);
        row.SetSubItem(1, "....");
        row.SetSubItem(2, "....");
        return;
    }
    ShowFirstPage(lvVendors, sReply, "No Data Returned! (Vendors)", FillVendor, sMoreVendors);
}

void frmVendors::GetMoreVendors() {
    // The request uses the box's text as it is now, together with the position saved from the
    // previous page.
    if (!SearchTextAllowed(txtVendor.Text())) return;
    const std::optional<std::string> page =
        RequestPage("ZOR GETVENDORS", txtVendor.Text(), sMoreVendors, "the vendors");
    if (!page) return;
    sReply = *page;
    ShowNextPage(lvVendors, sReply, "No Vendors Returned! :", FillVendor, sMoreVendors);
}

void frmVendors::SearchVendors() {
    // Order matters here: the text is checked, then fetched, and only a fetch that reached the
    // server moves the focus.
    if (!SearchTextAllowed(txtVendor.Text())) return;
    if (!GetVendors()) return;
    AfterSearch(lvVendors, txtVendor, txtProvider);
}

// ---- providers ------------------------------------------------------------------

bool frmVendors::GetProviders() {
    const std::optional<std::string> page =
        RequestPage("ZOR GETSIVRAPROV", txtProvider.Text(), "", "the vendor's providers");
    if (!page) return false;
    sReply = *page;
    DisplayProviders();
    return true;
}

void frmVendors::DisplayProviders() {
    ShowFirstPage(lvProviders, sReply, "No Data Returned! (Providers)", FillProvider, sMoreProviders);
}

void frmVendors::GetMoreProviders() {
    if (!SearchTextAllowed(txtProvider.Text())) return;
    const std::optional<std::string> page = RequestPage("ZOR GETSIVRAPROV", txtProvider.Text(),
                                                        sMoreProviders, "the vendor's providers");
    if (!page) return;
    sReply = *page;
    ShowNextPage(lvProviders, sReply, "No Providers Returned! :", FillProvider, sMoreProviders);
}

void frmVendors::SearchProviders() {
    if (!SearchTextAllowed(txtProvider.Text())) return;
    if (!GetProviders()) return;
    AfterSearch(lvProviders, txtProvider, cmdOK);
}

// ---- both sides ---------------------------------------------------------------------

void frmVendors::AfterSearch(zor::ListView &list, zor::TextBox &box, zor::Control &next) {
    // A "?" search lists everything, because it is sent as an empty search; the "?" is then
    // cleared from the box.
    if (box.Text() == "?") box.SetText("");
    auto &rows = list.ListItems();
    // With exactly one row, that row is selected and copied into the box, and the user moves on
    // without picking it.
    if (rows.Count() == 1) {
        list.SetSelectedItem(&rows(1));
        box.SetText(rows(1).Text());
        next.SetFocus();
        return;
    }
    box.SetFocus();
}

void frmVendors::RowChosen(zor::ListView &list, zor::TextBox &box, zor::Control &next, void (frmVendors::*more)()) {
    zor::ListItem *row = list.SelectedItem();
    // A double-click or Enter with no selected row does nothing.
    if (!row) return;
    // A "..MORE" row fetches the next page and leaves the box as it was.
    if (IsMoreRow(*row)) {
        (this->*more)();
        return;
    }
    box.SetText(row->Text());
    next.SetFocus();
}

// ---- OK ---------------------------------------------------------------------------

void frmVendors::OK() {
    // An emptied box clears the filed value. A selected row below still overrides this. A box
    // holding text with no selected row keeps the previous global values.
    if (txtVendor.Text().empty()) {
        gsRefVendor.clear();
        gsRefVendorIEN.clear();
    }
    if (zor::ListItem *row = lvVendors.SelectedItem(); row && !IsMoreRow(*row)) {
        gsRefVendor = row->Text();
        // The "UNSPECIFIED" row names no vendor entry: "...." would be
        // filed as a pointer.
        gsRefVendorIEN = row->Text() == kUnspecified ? std::string() : row->SubItem(2);
    }
    if (txtProvider.Text().empty()) {
        gsRefOtherProvider.clear();
        gsRefOtherProviderIEN.clear();
    }
    // A selected "..MORE" row is never filed.
    if (zor::ListItem *row = lvProviders.SelectedItem(); row && !IsMoreRow(*row)) {
        gsRefOtherProvider = row->Text();
        gsRefOtherProviderIEN = row->SubItem(1);
    }
    // The form unloads whether or not anything changed.
    Unload();
}

} // namespace zorvane
