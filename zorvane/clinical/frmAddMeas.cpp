/*
 * Runs the modal window that adds a measurement for the current patient or, when gnMeasEditMode is
 * set, changes the one that gsSelectedMeasurementIEN names. A type is picked from the list read
 * from "MEASUREMENT TYPE", either typed as description, code or IEN, or chosen with Enter or a
 * double click. Its units are then looked up, and Save checks the value with "ZOR MEASVAL
 * VALIDATE" before filing. Adding sends "ZOR MEASVISIT SAVE" and changing writes the entry through
 * a record set. Both go through unsettled_, which reads the server back after a lost reply and
 * settles a filing in doubt before a later Save or close.
 */
#include "zorvane/clinical/frmAddMeas.h"

#include "platform/forms/defaultform.h"
#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "vantor/iserver.h"
#include "zorvane/chart/measurements.h"
#include "zorvane/clinical/probentry.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/places.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/validation.h"
#include "zorvane/startup/startup.h"
#include "zorvane/startup/startup_globals.h"

#include <cmath>

namespace zorvane {

namespace {
// Part names used both as unsettled_ keys and in the texts telling what was not read or not saved.
const char *const kMeasPart = "the measurement";
const char *const kMeasChangePart = "the change of the measurement";
const char *const kTypesRead = "the measurement types";
const char *const kEntryRead = "the measurement";
} // namespace

namespace {

constexpr long kBlue = 0xC00000;   // entry texts
constexpr long kBrown = 0x004080;  // frame captions
constexpr long kGrey = 0xC0C0C0;   // the units box, read only

std::string MeasValue(vantor::IMFile &file, const std::string &field) {
    return FieldValue(file, field, "0");
}

// Sends a request that only reads, with the screen's hourglass; the reply
// without its end byte ("" when the server answered nothing), or nothing
// when the server could not be reached.
std::optional<std::string> Read(const std::string &request) {
    // The pointer is put back before the reply is examined. A missing reply counts as unreached
    // only when ServerNotReached says so; any other missing reply becomes "", which callers treat
    // as no answer.
    zor::Screen::SetMousePointer(zor::vbHourglass);
    const std::optional<std::string> reply = ReadServer(request);
    zor::Screen::SetMousePointer(zor::vbDefault);
    if (!reply && ServerNotReached()) return std::nullopt;
    return StripEndByte(reply.value_or(""));
}

// The help lines of records 2 .. n+1, each after a line break.
std::string HelpText(const std::string &reply, int n) {
    std::string text;
    for (int k = 2; k <= n + 1; ++k) {
        const std::string line = ReplyRecord(reply, k);
        if (!line.empty()) text += "\r\n" + line;
    }
    return text;
}

// Selects the box's text through goLib by its window handle; does nothing when goLib gives no
// library.
void SelectAll(zor::TextBox &box) {
    if (auto lib = goLib.Get()) lib->SelectText(static_cast<int32_t>(box.hWnd()));
}

} // namespace

// Blocks until the window closes; the window lives in this call's frame.
void ShowAddMeas() {
    frmAddMeas window;
    window.Show(zor::vbModal);
}

frmAddMeas::frmAddMeas() : Form("frmAddMeas") {
    // Every way of closing asks first about a filing in doubt.
    unsettled_.ShowsIn(chartplace::kMeasurements);
    unsettled_.GuardClose(*this);
    SetCaption("Qorvel Zorvane - Add Measurements");
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 6000, 6825);
    cmdExit.Move(4680, 120, 1215, 375);
    cmdExit.SetCancel(true);
    cmdExit.SetToolTipText("Returns User to Previous Form");

    frMeasTypeFrame1.Move(120, 540, 5775, 3000);
    frMeasTypeFrame1.SetForeColor(kBrown);
    txtType.Move(120, 270, 5535, 315);
    txtType.SetForeColor(kBlue);
    lvMeasType.Move(120, 660, 5535, 2220);
    lvMeasType.SetView(zor::lvwReport);
    lvMeasType.SetFullRowSelect(true);
    lvMeasType.SetHideSelection(false);

    frMeasDataFrame2.Move(120, 3600, 5775, 2040);
    frMeasDataFrame2.SetForeColor(kBrown);
    lblValue.Move(120, 270, 2655, 255);
    txtValue.Move(120, 510, 2655, 315);
    txtValue.SetForeColor(kBlue);
    lblUnits.Move(3000, 270, 2655, 255);
    lblUnits.SetToolTipText("The Recommended Reporting Units for the Measurement Type");
    txtUnits.Move(3000, 510, 2655, 315);
    txtUnits.SetEnabled(false);
    txtUnits.SetBackColor(kGrey);
    lblOrdCaption.Move(120, 900, 4935, 255);
    lblOrdProvider.Move(120, 1140, 4935, 315);
    lblEncCaption.Move(120, 1470, 4935, 255);
    lblEncProvider.Move(120, 1710, 4935, 315);
    for (zor::Label *l : {&lblOrdProvider, &lblEncProvider}) {
        l->SetBorderStyle(1);
        l->SetAlignment(zor::vbCenter);
        l->SetForeColor(kBlue);
        l->SetFontName("MS Sans Serif");
        l->SetFontSize(9.75);
    }
    frMeasDataFrame2.Move(120, 3600, 5775, 2160);
    cmdOrdProvider.Move(5175, 1140, 480, 315);
    cmdOrdProvider.SetToolTipText("Allows User to Select Ordering Provider from List");
    cmdEncProvider.Move(5175, 1710, 480, 315);
    cmdEncProvider.SetToolTipText("Allows User to Select Encounter Provider form List");
    // Never shown: they carry an edited entry's data source and comments.
    lblDataSource.Move(120, 2040, 1200, 255);
    txtDataSource.Move(1320, 2040, 1200, 315);
    lblComments.Move(2640, 2040, 1200, 255);
    txtComments.Move(3840, 2040, 1200, 315);
    txtComments.SetToolTipText("Allows User to Enter a Comment Associated with the Measurement");
    lblComments.SetToolTipText("Allows User to Enter a Comment for the Measurement");
    for (zor::Control *c : std::initializer_list<zor::Control *>{&lblDataSource, &txtDataSource,
                                                                 &lblComments, &txtComments})
        c->SetVisible(false);
    txtDataSource.SetUpperCase(true);
    txtComments.SetUpperCase(true);

    lblTip.Move(120, 5850, 5775, 255);
    lblTip.SetAlignment(zor::vbCenter);
    lblTip.SetForeColor(kBlue);
    cmdSave.Move(3360, 6300, 1215, 375);
    cmdSave.SetKeyTag("ZORMSS");
    cmdSave.SetToolTipText("Saves Measurement Data in Varnix");
    cmdClear.Move(4680, 6300, 1215, 375);
    cmdClear.SetToolTipText("Erases Entered Data from Form");
    // The window opens in the type box: "Clos&e" comes last in the tab
    // order, though it stands at the top.
    cmdExit.SetTabIndex(1000);

    const std::pair<zor::Control *, const char *> tips[] = {
        {&txtType, "Enter a type, description, or an IEN and press <Enter>"},
        {&lvMeasType, "Double click on an item or highlight an item and press <Enter>"},
        {&txtValue, "Enter a value for the measurement type chosen"},
        {&cmdOrdProvider, "Click on this button or press <Enter> to choose an Ordering Provider"},
        {&cmdEncProvider, "Click on this button or press <Enter> to choose an Encounter Provider"},
        {&txtDataSource, "Enter a data source for the measurement"},
        {&txtComments, "Enter measurement comments"},
        {&cmdSave, "Click on this button or press <Enter> to save entered data"},
        {&cmdClear, "Click on this button or press <Enter> to clear entered data"},
        {&cmdExit, "Click on this button or press <Enter> to exit this Screen"},
    };
    // Set first, so that the text boxes below can wrap these handlers.
    for (const auto &[control, tip] : tips) {
        std::string text = tip;
        control->GotFocus = [this, text] { lblTip.SetCaption(text); };
    }
    // Wraps the tip handler set above: the tip shows first, then the whole text is selected so
    // typing replaces it. Run before the tips loop, these handlers would be overwritten and the
    // selection lost.
    for (zor::TextBox *box : {&txtType, &txtValue, &txtDataSource, &txtComments}) {
        auto before = box->GotFocus;
        box->GotFocus = [box, before] {
            if (before) before();
            SelectAll(*box);
        };
    }

    // Enter is swallowed and an empty box does nothing. FindTypedType gives a 1-based row, 0 for
    // no match, or -1 when the list could not be read; a found row is selected, scrolled into view
    // and taken as if chosen.
    txtType.KeyPress = [this](int &keyAscii) {
        if (keyAscii != 13) return;
        keyAscii = 0;
        if (txtType.Text().empty()) return;
        const int n = FindTypedType();
        if (n == -1) {
            // Kept as typed, to be checked by Save: the value goes on in
            // its own box, as after a type the list holds.
            Unread(kTypesRead);
            if (txtValue.EffectivelyVisible() && txtValue.Enabled()) txtValue.SetFocus();
            return;
        }
        if (n == 0) {
            ErrMsg(txtType.Text() + " Is Not A Valid Entry!");
            return;
        }
        zor::ListItem &row = lvMeasType.ListItems()(n);
        lvMeasType.SetSelectedItem(&row);
        zor::DoEvents();
        row.EnsureVisible();
        TypeChosen(row);
    };
    lvMeasType.KeyPress = [this](int &keyAscii) {
        if (keyAscii != 13) return;
        keyAscii = 0;
        if (zor::ListItem *row = lvMeasType.SelectedItem()) TypeChosen(*row);
    };
    lvMeasType.MouseDown = [this](int, int, float x, float y) {
        // Cleared on every press, so a double click on empty space chooses nothing.
        bRowHit = false;
        zor::ListItem *row = lvMeasType.HitTest(x, y);
        // A press right of the first column still takes the row on that line.
        for (float left = 1; !row && left <= x; left += 15)
            row = lvMeasType.HitTest(left, y);
        if (!row) return;
        bRowHit = true;
        nHitRow = row->Index();
    };
    lvMeasType.DblClick = [this] {
        // Uses the row remembered at the press, and checks that its index is still within a list
        // that may have been read again since.
        if (!bRowHit || nHitRow < 1 || nHitRow > lvMeasType.ListItems().Count()) return;
        zor::ListItem &row = lvMeasType.ListItems()(nHitRow);
        lvMeasType.SetSelectedItem(&row);
        TypeChosen(row);
    };
    lvMeasType.ColumnClick = [this](zor::ColumnHeader &header) {
        SortListView(lvMeasType, header);
    };
    // "^" would shift the pieces of the save request: it is refused typed
    // and pasted, so the value checked is the value filed.
    txtValue.KeyPress = [this](int &keyAscii) {
        if (SwallowRefusedKey(keyAscii, kRequestSeparator)) return;
        // After SwallowRefusedKey, Enter opens the type's help for "?" or moves to the ordering
        // provider for any other value; in an empty box Enter is left alone.
        if (keyAscii != 13) return;
        if (txtValue.Text() == "?") {
            keyAscii = 0;
            ShowHelp(false);
        } else if (!txtValue.Text().empty()) {
            keyAscii = 0;
            cmdOrdProvider.SetFocus();
        }
    };
    txtValue.Change = [this] { DropRefusedCharacters(txtValue, kRequestSeparator); };

    cmdOrdProvider.Click = [this] { ChooseProvider(true); };
    cmdEncProvider.Click = [this] { ChooseProvider(false); };
    cmdSave.Click = [this] { Save(); };
    cmdClear.Click = [this] { Clear(); };
    cmdExit.Click = [this] { Unload(); };
}

void frmAddMeas::Form_Load() {
    ReadsOfAction reads;
    // The columns are sized in multiples of the width of "X": 30, 20 and 6.
    SetFormWindowState(*this);
    ApplyKeysToControls(*this);
    const double x = TextWidth("X");
    lvMeasType.ColumnHeaders().Clear();
    lvMeasType.ColumnHeaders().Add(-1, "", "Type", static_cast<int>(std::lround(30 * x)));
    lvMeasType.ColumnHeaders().Add(-1, "", "Code", static_cast<int>(std::lround(20 * x)));
    lvMeasType.ColumnHeaders().Add(-1, "", "   ", static_cast<int>(std::lround(6 * x)));
    cmdSave.SetVisible(UserHasKey("ZORMSS"));
    // The types are read before an edited entry is loaded, because LoadMeasurement selects its
    // type in this list.
    if (!LoadMeasTypes() && typesUnread_) Unread(kTypesRead);
    // Cleared before the entry is loaded, so LoadMeasurement fills an empty form.
    ClearMeasForm();
    if (gnMeasEditMode != 0) {
        SetCaption("Qorvel Zorvane - Edit Measurement");
        cmdClear.SetEnabled(false);
        // Unread is told only for an unreached server; entryUnread_ then makes Save read the entry
        // again before writing it.
        if (gsSelectedMeasurementIEN > 0 && !LoadMeasurement() && entryUnread_) Unread(kEntryRead);
        txtType.SetEnabled(false);
        lvMeasType.SetEnabled(false);
    } else {
        SetCaption("Qorvel Zorvane - Add Measurements");
        // A new measurement starts with the signed-on user as both providers.
        TakeSignedOnUser();
    }
}

void frmAddMeas::Form_Resize() {
    SyncWindowState(*this);
}

void frmAddMeas::TakeSignedOnUser() {
    sOrdProvider = sEncProvider = ServerUserName();
    sOrdProviderIEN = sEncProviderIEN = ServerDUZ();
    lblOrdProvider.SetCaption(sOrdProvider);
    lblEncProvider.SetCaption(sEncProvider);
}

// Reads up to 999 types by the B cross-reference into rows of description, code (subitem 1) and
// IEN (subitem 2). False when no set could be made, which leaves typesUnread_ as it was, or when
// the file did not open. In either case the rows already shown stay.
bool frmAddMeas::LoadMeasTypes() {
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) return false;
    file->put_File("MEASUREMENT TYPE");
    file->put_XRef("B");
    file->put_Max(999);
    file->put_Field("Type", ".01");
    file->put_Field("Description", ".02");
    int16_t opened = 0;
    file->OpenFile(opened);
    if (!opened) {
        // The list keeps what it showed: an empty one is not "no types".
        typesUnread_ = ServerNotReached(*file);
        return false;
    }
    typesUnread_ = false;
    lvMeasType.ListItems().Clear();
    // get_EOF runs before each test through the comma operator, so an empty result adds no row.
    for (int16_t eof = 0; file->get_EOF(eof), !eof; file->MoveNext()) {
        zor::ListItem &row = lvMeasType.ListItems().Add(-1, "", MeasValue(*file, "Description"));
        row.SetSubItem(1, MeasValue(*file, "Type"));
        row.SetSubItem(2, MeasValue(*file, "IEN"));
    }
    int16_t closed = 0;
    file->CloseFile(closed);
    return true;
}

int frmAddMeas::FindTypedType() {
    const int n = FindMeasType(txtType.Text());
    // A match, or a miss against a list that was read well, is returned as it is.
    if (n != 0 || !typesUnread_) return n;
    // A type is never refused for a list that could not be read: the list
    // is read now, and when it still cannot be, the caller says so.
    if (!LoadMeasTypes()) return typesUnread_ ? -1 : 0;
    return FindMeasType(txtType.Text());
}

// Empties the held values and the boxes but leaves the providers, the units box and sMeasTypeCode.
// A selected row is unselected and the list is scrolled back to its first row.
void frmAddMeas::ClearMeasForm() {
    sMeasTypeIEN.clear();
    sMeasTypeName.clear();
    sMeasValue.clear();
    sDataSource.clear();
    sComments.clear();
    txtType.SetText("");
    if (zor::ListItem *row = lvMeasType.SelectedItem()) {
        row->SetSelected(false);
        if (lvMeasType.ListItems().Count() > 0) {
            if (auto lib = goLib.Get()) lib->SetLViewItemFocus(static_cast<int32_t>(lvMeasType.hWnd()), 1);
            zor::DoEvents();
            lvMeasType.ListItems()(1).EnsureVisible();
        }
    }
    txtValue.SetText("");
    txtDataSource.SetText("");
    txtComments.SetText("");
}

// Gives the first row, 1-based, whose description, code or IEN equals the text exactly; 0 when
// none does.
int frmAddMeas::FindMeasType(const std::string &text) {
    for (int i = 1; i <= lvMeasType.ListItems().Count(); ++i) {
        const zor::ListItem &row = lvMeasType.ListItems()(i);
        if (row.Text() == text || row.SubItem(1) == text || row.SubItem(2) == text) return i;
    }
    return 0;
}

// Takes the row's description into the box and its code for the units look-up; Save later reads
// the IEN from the selected row.
void frmAddMeas::TypeChosen(zor::ListItem &row) {
    txtType.SetText(row.Text());
    sMeasTypeCode = row.SubItem(1);
    if (txtValue.EffectivelyVisible() && txtValue.Enabled()) txtValue.SetFocus();
    GetMeasUnits();
}

// Looks up the type's code in "VARNIX POLVAN DATA ENTRY CONTROL" and shows its description as the
// units. An empty description leaves the units box unchanged.
void frmAddMeas::GetMeasUnits() {
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) return;
    file->put_File("VARNIX POLVAN DATA ENTRY CONTROL");
    file->put_XRef("B");
    file->put_Start(sMeasTypeCode);
    file->put_Finish(sMeasTypeCode);
    file->put_Field("Mnemonic", ".01");
    file->put_Field("Description", ".06");
    int16_t opened = 0;
    file->OpenFile(opened);
    if (!opened) {
        if (ServerNotReached(*file)) Unread("the reporting units of " + txtType.Text());
        return;
    }
    const std::string units = MeasValue(*file, "Description");
    if (!units.empty()) txtUnits.SetText(units);
    int16_t closed = 0;
    file->CloseFile(closed);
}

void frmAddMeas::ShowHelp(bool fromSave) {
    // From the value box the type comes from the selected row; from Save, sMeasTypeName and
    // sMeasTypeIEN were already set by Save.
    if (!fromSave) {
        zor::ListItem *row = lvMeasType.SelectedItem();
        if (!row) {
            ErrMsg("No Measurement Type Selected!");
            if (txtType.Enabled()) txtType.SetFocus();
            return;
        }
        sMeasTypeName = row->Text();
        sMeasTypeIEN = row->SubItem(2);
        if (sMeasTypeIEN.empty()) {
            ErrMsg("No Measurement Type Selected");
            if (txtType.Enabled()) txtType.SetFocus();
            return;
        }
    }
    const std::optional<std::string> read = Read("ZOR MEASTYPE HELP^" + sMeasTypeIEN);
    if (!read) {
        Unread("the help for " + sMeasTypeName);
        return;
    }
    const std::string &reply = *read;
    const int n = ReplyCount(reply);
    // A count of -1 shows record 2 as an error. A positive count, or any reply when called from
    // Save, shows the help lines. Except after an error reached from Save, the value box is then
    // emptied so the "?" is not kept as a value.
    if (n == -1) {
        ErrMsg(ReplyRecord(reply, 2));
        if (fromSave) return;
    } else if (n > 0 || fromSave) {
        InfoMsg(HelpText(reply, n));
    }
    txtValue.SetText("");
    txtValue.SetFocus();
}

void frmAddMeas::ChooseProvider(bool ordering) {
    std::string &name = ordering ? sOrdProvider : sEncProvider;
    std::string &ien = ordering ? sOrdProviderIEN : sEncProviderIEN;
    const std::string before = name;
    // The chooser leaves the shared choice alone when it is cancelled: it
    // starts as this provider, so a cancel keeps it (and never hands this
    // provider an earlier choice of the other one, or an empty name).
    gsChosenProvider = name;
    gsChosenProviderIEN = ien;
    gnChooserKind = 2;
    zor::DefaultForm<frmChoose>().Show(zor::vbModal);
    // A choice equal to the previous name is taken as a cancel, so choosing the same provider
    // again changes nothing.
    if (gsChosenProvider == before) return;
    name = gsChosenProvider;
    ien = gsChosenProviderIEN;
    (ordering ? lblOrdProvider : lblEncProvider).SetCaption(name);
    // The box after the encounter provider is never shown: Save comes next.
    zor::CommandButton &next = ordering ? cmdEncProvider : cmdSave;
    if (next.EffectivelyVisible() && next.Enabled()) next.SetFocus();
}

// Unlike ClearMeasForm, this also resets both providers to the signed-on user.
void frmAddMeas::Clear() {
    ClearMeasForm();
    TakeSignedOnUser();
    if (txtType.Enabled()) txtType.SetFocus();
}

// Pieces in order: patient, "I", today with ".12", the division from DUZ2 ("" without a server
// object), "A", "C", type IEN, value, then the ordering and encounter provider IENs, each after
// "^".
std::string frmAddMeas::MeasurementVisitRequest() const {
    const std::string today = VADT(rt::Format(rt::Date(), "mm/dd/yyyy")) + ".12";
    std::string division;
    if (auto server = goServer.Get()) server->get_DUZ2(division);
    const std::string pieces[] = {gsPatientIEN, "I",          today,           division,
                                  "A",          "C",          sMeasTypeIEN,    sMeasValue,
                                  sOrdProviderIEN, sEncProviderIEN};
    std::string request = "ZOR MEASVISIT SAVE";
    for (const std::string &p : pieces)
        request += "^" + p;
    return request;
}

void frmAddMeas::Save() {
    // The entry edited is written whole: what it holds beside the value
    // must have been read, or it would be written over with nothing.
    if (gnMeasEditMode != 0 && entryUnread_ && !LoadMeasurement(true)) {
        if (!entryUnread_) return; // the server refused it: nothing to edit
        TellUnreadBeforeSave({kEntryRead}, kMeasChangePart);
        return;
    }
    // A typed type that is not selected in the list is looked up as the Enter key does, and
    // selected when it is found.
    zor::ListItem *row = lvMeasType.SelectedItem();
    if (!txtType.Text().empty() && !row) {
        const int n = FindTypedType();
        if (n == -1) {
            TellUnreadBeforeSave({kTypesRead}, gnMeasEditMode == 0 ? kMeasPart : kMeasChangePart);
            return;
        }
        if (n == 0) {
            ErrMsg(txtType.Text() + " Is Not A Valid Entry!");
            return;
        }
        row = &lvMeasType.ListItems()(n);
        lvMeasType.SetSelectedItem(row);
        zor::DoEvents();
        row->EnsureVisible();
        txtType.SetText(row->Text());
    }
    if (!row) {
        ErrMsg("No Measurement Type Selected!");
        // In edit mode the type box is off: the value box keeps the focus.
        if (txtType.Enabled())
            txtType.SetFocus();
        else
            txtValue.SetFocus();
        return;
    }
    // The type name and IEN come from the selected row, not from the box.
    sMeasTypeName = row->Text();
    sMeasTypeIEN = row->SubItem(2);
    sMeasValue = txtValue.Text();
    if (sMeasValue.empty()) {
        ErrMsg("No Measurement Value Entered!");
        txtValue.SetFocus();
        return;
    }
    if (sMeasValue == "?") {
        ShowHelp(true);
        return;
    }
    // A value holding "^" cannot be checked and filed as one value.
    if (HoldsAnyOf(sMeasValue, kRequestSeparator)) {
        ErrMsg("Remove ^ From the Value Before Saving!");
        txtValue.SetFocus();
        return;
    }
    // An earlier filing that may have been saved is settled first: it is
    // never filed twice, nor called not saved while the server is away.
    const bool adding = gnMeasEditMode == 0;
    // A false from BeginSave ends the Save here.
    if (!unsettled_.BeginSave({adding ? kMeasPart : kMeasChangePart})) return;
    // The same reading or change found filed by an earlier Save is not
    // filed again.
    if (adding && unsettled_.TakeFound(kMeasPart, ReadingSent())) {
        MeasurementAdded(foundEntry_, "");
        return;
    }
    if (!adding && unsettled_.TakeFound(kMeasChangePart, ChangeSent())) {
        EditMeasurementRecord(gsSelectedMeasurementIEN, sMeasValue);
        Unload();
        return;
    }
    const std::string reply =
        Read("ZOR MEASVAL VALIDATE^" + sMeasTypeIEN + "^" + sMeasValue).value_or("");
    // An unreachable server and an empty answer both give "", and both stop the save.
    if (reply.empty()) {
        // The check changes nothing: without its answer nothing is filed.
        TellUnreadBeforeSave({"the server's check of the value " + sMeasValue},
                             adding ? kMeasPart : kMeasChangePart);
        return;
    }
    if (ReplyCount(reply) == -1) {
        ErrMsg(ReplyRecord(reply, 2));
        txtValue.SetFocus();
        return;
    }
    // Only the exact text "INPUT TRANSFORM OK!" in record 2 lets the value be filed; any other
    // text is shown as an error.
    if (ReplyRecord(reply, 2) != "INPUT TRANSFORM OK!") {
        ErrMsg(ReplyRecord(reply, 2));
        return;
    }
    SetMousePointer(zor::vbHourglass);
    if (gnMeasEditMode == 0) {
        SaveNewMeasurement();
        SetMousePointer(zor::vbDefault);
    } else {
        const bool written = SaveMeasEdit();
        SetMousePointer(zor::vbDefault);
        // An edit closes the window only when the change was filed.
        if (written) Unload();
    }
}

void frmAddMeas::SaveNewMeasurement() {
    if (zor::ListItem *row = lvMeasType.SelectedItem()) {
        sMeasTypeName = row->Text();
        sMeasTypeIEN = row->SubItem(2);
    }
    sMeasValue = txtValue.Text();
    // Copied so that the read-back lambda, which may run at a later settle, does not follow later
    // changes to the form.
    const std::string typeIEN = sMeasTypeIEN, value = sMeasValue;
    FilingReply sent;
    // Shared so that the read-back, run now or at a later settle, can hand a found entry number to
    // the hook that stores it in foundEntry_.
    auto found = std::make_shared<std::string>();
    gsLastError.clear();
    const Landing landing = unsettled_.File({
        kMeasPart, ReadingSent(),
        // Entries the filing adds are numbered above the last one now.
        [] { return LastEntryOf("V MEASUREMENT"); },
        [&] {
            if (!ConnectionOpen()) return Landing::NotFiled;
            sent = SendFiling(MeasurementVisitRequest());
            if (sent.lost) return Landing::Unknown;
            // A positive count counts as filed; a count of 0 or -1 is NotFiled, and the same reply
            // is reported below.
            return ReplyCount(StripEndByte(sent.reply)) > 0 ? Landing::Filed : Landing::NotFiled;
        },
        [this, typeIEN, value, found](const std::string &last) {
            const std::optional<std::string> ien = NewMeasurementOnServer(last, typeIEN, value);
            if (ien) *found = *ien;
            return !ien ? Landing::Unknown : ien->empty() ? Landing::NotFiled : Landing::Filed;
        },
        [this, found] { foundEntry_ = *found; }});
    if (!sent.sent) {
        // Nothing went out: the last entry could not be read first, without
        // which a lost reply could not be looked for, or there is no
        // connection.
        TellLostFiling(kMeasPart, Landing::NotFiled, NotSentLead().c_str());
        return;
    }
    if (sent.lost) {
        // Found on the server after the lost reply, or not known.
        if (landing == Landing::Filed)
            MeasurementAdded(*found, "");
        else
            TellLostFiling(kMeasPart, landing, kConnectionLostLead, unsettled_.PlacesInDoubt());
        return;
    }
    const std::string reply = StripEndByte(sent.reply);
    const int n = ReplyCount(reply);
    // A refused or failed filing keeps the entries for another try.
    if (n == -1) {
        ErrMsg(ReplyRecord(reply, 2));
        return;
    }
    if (n == 0) {
        ErrMsg("No Data Returned! :" + reply);
        return;
    }
    // Record 3 holds the new entry's number and record 2 the server's confirmation for the tip
    // line; a record 3 that is not a number gives 0.
    const long ien = static_cast<long>(rt::Val(ReplyRecord(reply, 3)));
    MeasurementAdded(std::to_string(ien), ReplyRecord(reply, 2));
}

// For type "WEIGHT" and value "180" this gives "WEIGHT 180", the key of an add in unsettled_.
std::string frmAddMeas::ReadingSent() const {
    return sMeasTypeName + " " + sMeasValue;
}

// Reads the boxes and provider IENs, which is what SaveMeasEdit writes after copying the boxes
// into the held values.
std::string frmAddMeas::ChangeSent() const {
    return txtValue.Text() + "^" + sOrdProviderIEN + "^" + sEncProviderIEN + "^" + txtDataSource.Text() + "^" +
           txtComments.Text();
}

void frmAddMeas::MeasurementAdded(const std::string &ien, const std::string &tip) {
    // Runs before ClearMeasForm, which empties the sMeasTypeName and sMeasValue used here and in
    // the confirmation.
    AddMeasurementRecord(sMeasTypeName, sMeasValue, ien);
    // Found on the server after a lost reply, it has no confirmation of
    // the server's own.
    const std::string confirmation = tip.empty() ? sMeasTypeName + " " + sMeasValue + " Saved!" : tip;
    ClearMeasForm();
    if (txtType.Enabled()) txtType.SetFocus();
    // The server's confirmation stays on the tip line: the type box's tip,
    // shown as it takes the focus, must not cover it at once.
    lblTip.SetCaption(confirmation);
}

// Returns nothing when the entries cannot be read, "" when none matches, and otherwise the number
// of the first entry with the same type, patient and value text.
std::optional<std::string> frmAddMeas::NewMeasurementOnServer(const std::string &last, const std::string &typeIEN,
                                                              const std::string &value) {
    EntryQuery query;
    query.file = "V MEASUREMENT";
    query.fields = {{"TYPE", ".01"}, {"PATIENT", ".02"}, {"VALUE", ".04"}};
    if (IsWholeEntryNumber(gsPatientIEN)) query.screen = "WEXV(WEXFILE,.02)=" + gsPatientIEN;
    const auto records = EntriesAfter(query, last);
    if (!records) return std::nullopt;
    for (const EntryValues &r : *records)
        if (r.at("TYPE-P") == typeIEN && r.at("PATIENT-P") == gsPatientIEN && r.at("VALUE") == value)
            return r.at("IEN");
    return std::string();
}

// With keepTyped, as called from Save, the typed value and any providers already set are kept, and
// only type, data source and comments are read. entryUnread_ is set only by a failed open and
// stays as it was when no set could be made.
bool frmAddMeas::LoadMeasurement(bool keepTyped) {
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) return false;
    file->put_File("V MEASUREMENT");
    file->put_IEN(std::to_string(gsSelectedMeasurementIEN));
    file->put_Field("Value", ".04");
    file->put_Field("Ordering Provider", "1202");
    file->put_Field("Encounter Provider", "1204");
    file->put_Field("Data Source", "80102");
    file->put_Field("Comments", "81101");
    file->put_Field("Type", "F9999999.07:.01~\"0\":.02");
    int16_t opened = 0;
    file->OpenFile(opened);
    if (!opened) {
        entryUnread_ = ServerNotReached(*file);
        return false;
    }
    entryUnread_ = false;
    sMeasTypeName = MeasValue(*file, "Type");
    sMeasValue = keepTyped ? txtValue.Text() : MeasValue(*file, "Value");
    // Providers chosen meanwhile stay chosen.
    if (!keepTyped || sOrdProviderIEN.empty()) {
        sOrdProvider = MeasValue(*file, "Ordering Provider");
        sOrdProviderIEN = MeasValue(*file, "Ordering Provider-P");
    }
    if (!keepTyped || sEncProviderIEN.empty()) {
        sEncProvider = MeasValue(*file, "Encounter Provider");
        sEncProviderIEN = MeasValue(*file, "Encounter Provider-P");
    }
    sDataSource = MeasValue(*file, "Data Source");
    sComments = MeasValue(*file, "Comments");
    int16_t closed = 0;
    file->CloseFile(closed);
    txtType.SetText(sMeasTypeName);
    txtValue.SetText(sMeasValue);
    lblOrdProvider.SetCaption(sOrdProvider);
    lblEncProvider.SetCaption(sEncProvider);
    txtDataSource.SetText(sDataSource);
    txtComments.SetText(sComments);
    // The row is selected only when its text equals the type name exactly.
    if (zor::ListItem *row = lvMeasType.FindItem(sMeasTypeName, zor::lvwText, 1, zor::lvwWholeWord))
        if (row->Text() == sMeasTypeName) lvMeasType.SetSelectedItem(row);
    return true;
}

// Copies the boxes into the held values, opens the entry by number, and writes the value, data
// source, comments and Edited as "1"; each provider is written only when it has an IEN. The filing
// goes through unsettled_, whose read-back counts the change as landed when value and comments
// read back as sent. True only when filed, after the measurements view is updated.
bool frmAddMeas::SaveMeasEdit() {
    const std::string ien = std::to_string(gsSelectedMeasurementIEN);
    sMeasValue = txtValue.Text();
    sDataSource = txtDataSource.Text();
    sComments = txtComments.Text();
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        TellLostFiling(kMeasChangePart, Landing::NotFiled,
                       "The Measurement Could Not Be Saved! No Record Set Could Be Made.");
        return false;
    }
    file->put_File("V MEASUREMENT");
    file->put_IEN(ien);
    const std::pair<const char *, const char *> fields[] = {
        {"Value", ".04"},  {"Ordering Provider", "1202"}, {"Encounter Provider", "1204"},
        {"Edited", "80101"}, {"Data Source", "80102"},      {"Comments", "81101"}};
    for (const auto &[alias, spec] : fields)
        file->put_Field(alias, spec);
    int16_t opened = 0, eof = 0;
    file->OpenFile(opened);
    // An entry gone from the server opens as an empty record set.
    if (opened) file->get_EOF(eof);
    if (!opened || eof) {
        std::string why;
        file->get_LastError(why);
        // An unreached server is told as a read not done; otherwise the set's own error is used,
        // or a line such as "Entry 42 Did Not Open.".
        const std::string lead = ServerNotReached(*file)
                                     ? NotReadLead({"the measurement to change"})
                                     : "The Measurement Could Not Be Saved! " +
                                           (why.empty() ? "Entry " + ien + " Did Not Open." : why);
        TellLostFiling(kMeasChangePart, Landing::NotFiled, lead.c_str());
        return false;
    }
    file->Edit();
    file->put_Value("Value", "0", sMeasValue);
    if (!sOrdProviderIEN.empty()) file->put_Value("Ordering Provider", "0", sOrdProviderIEN);
    if (!sEncProviderIEN.empty()) file->put_Value("Encounter Provider", "0", sEncProviderIEN);
    file->put_Value("Data Source", "0", sDataSource);
    file->put_Value("Comments", "0", sComments);
    file->put_Value("Edited", "0", "1");
    std::string error;
    // Copied so that the read-back lambda, possibly run at a later settle, keeps the values sent.
    const std::string value = sMeasValue, comments = sComments;
    const Landing landing = unsettled_.File({
        kMeasChangePart, ChangeSent(),
        nullptr,
        [&] { return UpdateLanding(*file, error); },
        // The entry holds what the change sets.
        [ien, value, comments](const std::string &) {
            EntryQuery query;
            query.file = "V MEASUREMENT";
            query.ien = ien;
            query.fields = {{"VALUE", ".04"}, {"COMMENTS", "81101"}};
            return AnyEntry(query, [&](const EntryValues &r) {
                return r.at("VALUE") == value && r.at("COMMENTS") == comments;
            });
        },
        nullptr});
    // Closed before any report, whatever the landing.
    int16_t closed = 0;
    file->CloseFile(closed);
    if (landing != Landing::Filed) {
        // A no-reply error or an unknown landing is a filing in doubt, told along with the places
        // it may show; any other error is shown as it is.
        if (NoReplyError(error) || landing == Landing::Unknown)
            TellLostFiling(kMeasChangePart, landing, kConnectionLostLead,
                           unsettled_.PlacesInDoubt());
        else
            ErrMsg(error);
        return false;
    }
    EditMeasurementRecord(gsSelectedMeasurementIEN, sMeasValue);
    return true;
}

} // namespace zorvane
