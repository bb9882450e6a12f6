/*
 * Lets the user pick one entry of a list the server keeps; gnChooserKind chooses the kind from a
 * fixed table. For each kind the table gives the captions, server procedure, column heading,
 * no-selection message and the pair of globals that receives the choice. Form_Load lays out the
 * kind's columns and puts the current choice in the search box. Display, or the focus reaching a
 * stale list, asks the server for the first page, and a "..MORE" row fetches the next. OK, Enter
 * or a double-click passes the selected row to Take, which writes its name and IEN and sets
 * gbDialogOK; Close sets it false.
 */
#include "zorvane/referral/frmLocations.h"

#include "platform/forms/environment.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/referral/currentreferral.h"
#include "zorvane/referral/pagedlist.h"
#include "zorvane/referral/referralform.h"
#include "zorvane/startup/startup_globals.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace zorvane {

// These receive the choices of kinds 14, 15, 17 and 18, and the community IEN of kind 16.
std::string gsChosenTribe, gsChosenTribeIEN;
std::string gsChosenOtherTribe, gsChosenOtherTribeIEN;
std::string gsChosenCommunityIEN;
std::string gsChosenState, gsChosenStateIEN;
std::string gsChosenReligion, gsChosenReligionIEN;

namespace {

// number is matched against gnChooserKind, frame also feeds ListName, and name and ien point at
// the globals Take writes.
struct Kind {
    int number;
    const char *caption, *frame, *prompt, *procedure, *column, *noRow;
    std::string *name, *ien;
};

// The list in a user's words: "the facilities", "the ICD diagnosis
// categories", "the DRGs".
std::string ListName(const Kind &kind) {
    // The words come from the frame caption split at spaces; empty pieces from its padding are
    // skipped.
    std::string name = "the";
    std::string word;
    auto add = [&] {
        // E.g. " Other Tribes " gives "the other tribes", while "ICD", whose second letter is a
        // capital, keeps its case. A one-letter word is lower-cased as well.
        if (word.empty()) return;
        // A word written as a word, not as letters, is lower-cased.
        if (word.size() < 2 || std::islower(static_cast<unsigned char>(word[1])))
            for (char &c : word)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        name += " " + word;
        word.clear();
    };
    for (char c : std::string(kind.frame)) {
        if (c == ' ')
            add();
        else
            word += c;
    }
    add();
    return name;
}

const std::vector<Kind> &Kinds() {
    // Kinds 7, 8, 11 and 12 are not in the table. Kinds 1 and 5 share the location procedure but
    // fill different globals, and 14 and 15 share the tribe procedure.
    static const std::vector<Kind> kinds = {
        {1, "Facility", " Facilities ", "Enter Facility:", "ZOR GETLOCATIONS", "Location Name",
         "No Facility Selected!", &gsRefFromFacility, &gsRefFromFacilityIEN},
        {2, "Provider", " Providers ", "Enter Provider:", "ZOR GETPROVIDERS", "Provider Name",
         "No Provider Selected!", &gsChosenProvider, &gsChosenProviderIEN},
        {3, "ICD Diagnosis Category", " ICD Diagnosis Categories ", "Enter ICD Category:", "ZOR GETICDCATS",
         "ICD Category", "No ICD Category Selected!", &gsRefICDCategory, &gsRefICDCategoryIEN},
        {4, "CPT Diagnosis Category", " CPT Diagnosis Categories ", "Enter CPT Category:", "ZOR GETCPTCATS",
         "CPT Category", "No CPT Category Selected!", &gsRefCPTCategory, &gsRefCPTCategoryIEN},
        {5, "Send To Other Facility", " Facilities ", "Enter Other Facility In Which To Send:",
         "ZOR GETLOCATIONS", "Location Name", "No Facility Selected!", &gsRefToFacility, &gsRefToFacilityIEN},
        {6, "Clinic Referred To", " Clinics ", "Enter Clinic Referred To (Name or Code):", "ZOR GETCLINLIST",
         "Clinic Stop", "No Clinic Selected!", &gsRefToClinic, &gsRefToClinicIEN},
        {9, "Provisional DRG", " DRGs ", "Enter DRG:", "ZOR GETDRGLIST", "DRG", "No DRG Selected!", &gsRefDRG,
         &gsRefDRGIEN},
        {10, "Referral Template", " Referral Templates ", "Enter Referral Template:", "ZOR GETTEMPLATELIST",
         "Referral Template Name", "No Template Name Selected!", &gsRefTemplateName, &gsRefTemplateIEN},
        {13, "Beneficiaries", " Beneficiaries ", "Enter Beneficiary:", "ZOR GETBENEFICIARIES", "Beneficiary",
         "No Beneficiary Selected!", &gsChosenBeneficiary, &gsChosenBeneficiaryIEN},
        {14, "Tribes", " Tribes ", "Enter Tribe:", "ZOR GETTRIBES", "Tribe", "No Tribe Selected!", &gsChosenTribe,
         &gsChosenTribeIEN},
        {15, "Other Tribes", " Other Tribes ", "Enter Other Tribe:", "ZOR GETTRIBES", "Tribe",
         "No Tribe Selected!", &gsChosenOtherTribe, &gsChosenOtherTribeIEN},
        {16, "Present Community", " Communities ", "Enter Present Community:", "ZOR GETCOMMUNITIES", "Community",
         "No Community Selected!", &gsChosenCommunity, &gsChosenCommunityIEN},
        {17, "State Of Birth", " States ", "Enter State Of Birth:", "ZOR GETSTATES", " Code",
         "No State Selected!", &gsChosenState, &gsChosenStateIEN},
        {18, "Religions", " Religions ", "Enter Religion:", "ZOR GETRELIGIONS", "Religion",
         "No Religion Selected!", &gsChosenReligion, &gsChosenReligionIEN},
    };
    return kinds;
}

// A linear search that returns nullptr for a number not in the table; every caller here checks for
// it.
const Kind *KindOf(int number) {
    for (const Kind &k : Kinds())
        if (k.number == number) return &k;
    return nullptr;
}

} // namespace

frmLocations::frmLocations() : Form("frmLocations") {
    SetCaption(" Choose Facility");
    StartUpPosition = zor::StartUpCenterScreen;
    MinButton = false;
    MaxButton = false;
    ShowInTaskbar = false;
    Move(0, 0, 6600, 6120);
    frPatients.Move(120, 60, 6240, 4980);
    lblEntry.Move(120, 300, 6000, 255);
    txtEntry.Move(120, 600, 4680, 315);
    cmdDisplay.Move(4920, 600, 1200, 315);
    lvLocations.Move(120, 1020, 6000, 3840);
    cmdOK.Move(3840, 5220, 1215, 375);
    cmdExit.Move(5145, 5220, 1215, 375);
    cmdExit.SetCancel(true);
    lvLocations.SetView(zor::lvwReport);
    lvLocations.SetFullRowSelect(true);
    lvLocations.SetHideSelection(false);

    // Typing marks the list stale, so moving into it searches again. bEmptyingQuery stops the "?"
    // clearing in Display from doing the same.
    txtEntry.Change = [this] {
        if (!bEmptyingQuery) bListCurrent = false;
        cmdDisplay.SetEnabled(!txtEntry.Text().empty());
    };
    txtEntry.GotFocus = [this] {
        if (auto lib = goLib.Get()) lib->SelectText(static_cast<int32_t>(txtEntry.hWnd()));
    };
    // Enter is consumed by setting the key to 0, and it searches only when there is text.
    txtEntry.KeyPress = [this](int &key) {
        if (key != 13) return;
        key = 0;
        if (!txtEntry.Text().empty()) Display();
    };
    cmdDisplay.Click = [this] { Display(); };
    // A list that no longer matches the box is refreshed as soon as the user moves into it.
    lvLocations.GotFocus = [this] {
        if (!bListCurrent) Display();
    };
    // Acting on a "..MORE" row fetches the next page instead of choosing it; with no selection
    // nothing happens.
    auto act = [this] {
        zor::ListItem *row = lvLocations.SelectedItem();
        if (!row) return;
        if (IsMoreRow(*row))
            GetMore();
        else
            OK();
    };
    lvLocations.DblClick = act;
    lvLocations.KeyPress = [act](int &key) {
        if (key != 13) return;
        key = 0;
        act();
    };
    lvLocations.ColumnClick = [this](zor::ColumnHeader &h) { SortListView(lvLocations, h); };
    cmdOK.Click = [this] { OK(); };
    // Closing this way leaves the kind's globals as they were.
    cmdExit.Click = [this] {
        gbDialogOK = kFalse;
        Unload();
    };
}

void frmLocations::Form_Load() {
    SetFormWindowState(*this);
    ApplyKeysToControls(*this);
    cmdDisplay.SetEnabled(false);
    bListCurrent = false;
    sMoreFrom.clear();
    // Column widths are counted in widths of "X".
    const int x = TextWidth("X");
    auto &columns = lvLocations.ColumnHeaders();
    columns.Clear();
    // An unknown kind keeps the default captions and gets no columns.
    const Kind *kind = KindOf(gnChooserKind);
    if (kind) {
        if (kind->number == 16) {
            columns.Add(-1, "", "Community", 26 * x);
            columns.Add(-1, "", "County", 10 * x);
            columns.Add(-1, "", "State", 10 * x);
            columns.Add(-1, "", "IEN", 6 * x);
        } else if (kind->number == 17) {
            columns.Add(-1, "", " Code", 6 * x);
            columns.Add(-1, "", "State Name", 40 * x);
            columns.Add(-1, "", "IEN", 6 * x);
        } else {
            columns.Add(-1, "", kind->column, 46 * x);
            columns.Add(-1, "", "IEN", 6 * x);
        }
        const std::string caption = kind->caption;
        // Kinds 13 and above put the program name in front of their caption.
        SetCaption(kind->number >= 13 ? "Qorvel Zorvane - " + caption : caption);
        frPatients.SetCaption(kind->frame);
        lblEntry.SetCaption(kind->prompt);
        // The current choice becomes the starting search text, and Display is enabled for it
        // below.
        txtEntry.SetText(*kind->name);
        if (kind->number == 16) {
            // The community list has two more columns: wider throughout.
            SetWidth(Width() + 21 * x);
            frPatients.SetWidth(frPatients.Width() + 21 * x);
            // As much as its frame: three more would run it past the
            // frame's edge, scroll bar and all.
            lvLocations.SetWidth(lvLocations.Width() + 21 * x);
            // The buttons go to the right edge side by side: one laid
            // over the other could not be clicked.
            const int left = Width() - TextWidth("XX") - cmdOK.Width();
            // E.g. OK is designed at 3840 and Close at 5145, a gap of 1305. Close moves to the
            // widened window's width less two X widths and a button width, and OK goes 1305 to its
            // left.
            cmdOK.SetLeft(left - (cmdExit.Left() - cmdOK.Left()));
            cmdExit.SetLeft(left);
        }
    }
    // Setting the text above fires Change, but the list is still empty, so it is marked stale
    // whatever Change did.
    bListCurrent = false;
    cmdDisplay.SetEnabled(!txtEntry.Text().empty());
    // The resizer starts from the kind's layout.
    vsElasticLight1.SetActive(true);
}

void frmLocations::Form_Resize() { SyncWindowState(*this); }

// Returns the subitem that holds the IEN, matching the columns of Form_Load and FillRow: fourth
// for communities, third for states and second for the rest.
int frmLocations::ienColumn() const {
    if (gnChooserKind == 16) return 3;
    return gnChooserKind == 17 ? 2 : 1;
}

void frmLocations::Display() {
    if (!SearchTextAllowed(txtEntry.Text())) return;
    // Marking the list current before the request keeps the list's GotFocus from starting a second
    // search for the same text. It stays marked even when the request fails.
    bListCurrent = true;
    if (!GetList()) return;
    if (txtEntry.Text() == "?") {
        // The list is the one of the emptied box: the focus reaching it
        // (the Display button going grey moves it there) must not ask for
        // the same page again.
        bEmptyingQuery = true;
        txtEntry.SetText("");
        bEmptyingQuery = false;
    }
    auto &rows = lvLocations.ListItems();
    // A single match is taken at once, which closes the window.
    if (rows.Count() == 1) {
        lvLocations.SetSelectedItem(&rows(1));
        OK();
        return;
    }
    // Otherwise the focus moves to the list so the user can choose.
    if (lvLocations.CanFocus() && !lvLocations.HasFocus()) lvLocations.SetFocus();
}

bool frmLocations::GetList() {
    const Kind *kind = KindOf(gnChooserKind);
    // With no kind, nothing is requested and the call counts as done.
    if (!kind) return true;
    const std::optional<std::string> page =
        RequestPage(kind->procedure, txtEntry.Text(), "", ListName(*kind));
    if (!page) return false;
    sMoreFrom.clear();
    sReply = *page;
    GetData();
    return true;
}

namespace {
// Pieces are counted from 1, and a missing piece gives an empty cell. Community records carry the
// county third, the state fourth and the IEN second; state records carry the name third and the
// IEN second; the other kinds carry the IEN second.
void FillRow(zor::ListItem &row, const std::vector<std::string> &p) {
    auto piece = [&](size_t n) { return n <= p.size() ? p[n - 1] : std::string(); };
    if (gnChooserKind == 16) {
        row.SetSubItem(1, piece(3));
        row.SetSubItem(2, piece(4));
        row.SetSubItem(3, piece(2));
    } else if (gnChooserKind == 17) {
        row.SetSubItem(1, piece(3));
        row.SetSubItem(2, piece(2));
    } else {
        row.SetSubItem(1, piece(2));
    }
}
} // namespace

void frmLocations::GetData() { ShowFirstPage(lvLocations, sReply, "No Data Returned! (Locations)", FillRow, sMoreFrom); }

// Pages on from sMoreFrom with the same search text; a failed request leaves the list as it is.
void frmLocations::GetMore() {
    const Kind *kind = KindOf(gnChooserKind);
    if (!kind || !SearchTextAllowed(txtEntry.Text())) return;
    const std::optional<std::string> page =
        RequestPage(kind->procedure, txtEntry.Text(), sMoreFrom, ListName(*kind));
    if (!page) return;
    sReply = *page;
    ShowNextPage(lvLocations, sReply, "No Patients Returned! :", FillRow, sMoreFrom);
}

void frmLocations::OK() {
    zor::ListItem *row = lvLocations.SelectedItem();
    const Kind *kind = KindOf(gnChooserKind);
    // With no selection the kind's own message is shown ("No Facility Selected!" for an unknown
    // kind) and the focus goes back to the list.
    if (!row) {
        ErrMsg(kind ? kind->noRow : "No Facility Selected!");
        if (lvLocations.CanFocus()) lvLocations.SetFocus();
        return;
    }
    // A "..MORE" row is not an entry, so the focus goes back to the search box.
    if (IsMoreRow(*row)) {
        txtEntry.SetFocus();
        return;
    }
    Take(*row);
}

// An unknown kind writes nothing but still sets gbDialogOK true.
void frmLocations::Take(zor::ListItem &row) {
    if (const Kind *kind = KindOf(gnChooserKind)) {
        *kind->name = row.Text();
        *kind->ien = row.SubItem(ienColumn());
    }
    gbDialogOK = kTrue;
    Unload();
}

} // namespace zorvane
