/*
 * Lists the entries of "KELVO RECORD" through its SC:ADM cross-reference, one page at a time. The
 * ListPager calls GetAdmData for each page and uses mbMore, which GetAdmData sets, to tell whether
 * another page follows. The chosen row's entry number in colIEN drives Edit, Delete and Print. Add
 * and Edit open frmAdmin modally, with gbEditMode telling it which to do. A deletion whose reply
 * was lost is kept in deletions_ until a whole list read settles it.
 */
#include "zorvane/behavioral/frmAdm.h"

#include "platform/forms/defaultform.h"
#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorvane/behavioral/bhlists.h"
#include "zorvane/behavioral/bhroutines.h"
#include "zorvane/behavioral/bhwindows.h"
#include "zorvane/behavioral/frmAdmin.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/frmChart_specials.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/places.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/validation.h"

namespace zorvane {

namespace {

constexpr const char *kAdminFile = "KELVO RECORD";
// The single row shown when nothing is found; its empty entry number makes Edit, Delete and Print
// ignore it.
constexpr const char *kNoData = "No Administration Data Found";

// An empty or unparsable date leaves the picker at the value it had.
void SetPicker(zor::DatePicker &picker, const std::string &date) {
    if (auto d = rt::CDate(date); d && !date.empty()) picker.SetValue(d->Serial());
}

} // namespace

void ShowAdm() { zor::DefaultForm<frmAdm>().Show(zor::vbModal); }

frmAdm::frmAdm()
    : Form("frmAdm"), pager(lvAdmin, cmdNext, cmdPrevious,
                            [this](std::string &start, std::string &finish, const std::string &key,
                                   std::string &lastDate, std::string &lastIEN) {
                                // GetAdmData takes every argument by reference, so the page size
                                // and direction are passed as local copies. Each page is read
                                // backwards, after the pager's key, at most kPageSize entries.
                                int16_t max = ListPager::kPageSize;
                                std::string after = key, dir = "B";
                                GetAdmData(start, finish, max, after, lastDate, lastIEN, dir);
                                // GetAdmData has just set mbMore, so this tells the pager whether
                                // a further page exists.
                                return mbMore;
                            }) {
    SetCaption("Administrative Entry");
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 11160, 6750);

    lblTitle.Move(120, 120, 10815, 375);
    lblTitle.SetAlignment(zor::vbCenter);
    lblTitle.SetForeColor(zor::vbBlue);
    lblTitle.SetFont({"MS Sans Serif", 13.5, true});

    frDataView.Move(120, 600, 10815, 765);
    LayOutDataViewFrame(lblVisitDateRange1, DTPickerDataViewStart, lblVisitDateRange2, DTPickerDataViewEnd,
                        cmdDisplay);

    lvAdmin.Move(120, 1470, 10815, 4080);
    lvAdmin.SetView(zor::lvwReport);
    lvAdmin.SetHideSelection(false);

    zor::CommandButton *buttons[] = {&cmdNext, &cmdPrevious, &cmdAdd,  &cmdEdit,
                                     &cmdDelete, &cmdPrint,  &cmdClose};
    // The seven buttons sit 1550 twips apart; Close, the seventh (k = 6), starts at 9420 and ends
    // at 10755, inside the list's width.
    for (int k = 0; k < 7; ++k)
        buttons[k]->Move(120 + k * 1550, 5700, 1335, 375);
    cmdNext.SetEnabled(false);
    cmdPrevious.SetEnabled(false);
    cmdDelete.SetTag("ZORBHDEL");
    cmdDelete.SetKeyTag("ZORBHDEL");
    cmdClose.SetCancel(true);

    DTPickerDataViewStart.Change = [this] {
        msStartDate = GetControlDate(DTPickerDataViewStart, true);
    };
    DTPickerDataViewEnd.Change = [this] { msEndDate = GetControlDate(DTPickerDataViewEnd, true); };
    cmdDisplay.Click = [this] {
        // A Display pressed while the pager is still loading a page is ignored.
        if (pager.Loading()) return;
        InitialDisplay();
        if (cmdDisplay.Visible() && cmdDisplay.Enabled()) cmdDisplay.SetFocus();
    };
    cmdNext.Click = [this] { pager.Next(); };
    cmdPrevious.Click = [this] { pager.Previous(); };
    cmdAdd.Click = [this] { AddEntry(); };
    cmdEdit.Click = [this] { EditEntry(); };
    lvAdmin.DblClick = [this] { EditEntry(); };
    // Enter edits the chosen entry, and the key is zeroed so the list does not act on it as well.
    lvAdmin.KeyPress = [this](int &keyAscii) {
        if (keyAscii != 13) return;
        keyAscii = 0;
        EditEntry();
    };
    lvAdmin.ColumnClick = [this](zor::ColumnHeader &header) { SortKeepingChoice(lvAdmin, header); };
    cmdDelete.Click = [this] {
        // The key gates the deletion itself, not only the button.
        if (!UserHasKey("ZORBHDEL")) return;
        // The "nothing found" row names no entry.
        zor::ListItem *row = lvAdmin.SelectedItem();
        if (!row || row->SubItem(colIEN).empty()) return;
        DeleteRecord("ZORBH DELETE RECORD", lvAdmin, colIEN, true, false, &deletions_,
                     "the deletion of the administrative entry", kAdminFile, "",
                     {0, colActivity, colProvider});
    };
    deletions_.ShowsIn(chartplace::kAdminEntries);
    // A deletion still in doubt is looked for before the window closes.
    deletions_.GuardClose(*this);
    cmdPrint.Click = [this] { PrintEntry(); };
    cmdClose.Click = [this] { Unload(); };
    chosen_.FollowInput();
}

void frmAdm::Form_Load() {
    SetFormWindowState(*this);
    vsElasticLight1.SetActive(true);
    // The pickers and the window's own range both start from the global data-view dates.
    SetPicker(DTPickerDataViewStart, gsDataViewStart);
    SetPicker(DTPickerDataViewEnd, gsDataViewEnd);
    msStartDate = gsDataViewStart;
    msEndDate = gsDataViewEnd;
    ApplyKeysToControls(*this);
    chosen_.Follow();
    SetFullRowSelect(lvAdmin);
}

void frmAdm::Form_Activate() {
    if (cmdDisplay.Visible() && cmdDisplay.Enabled()) cmdDisplay.SetFocus();
}

void frmAdm::Form_Resize() { SyncWindowState(*this); }

void frmAdm::Form_Unload(int &) {
    // Clears the pages read, so the window shown again starts without the old ones.
    pager.Reset();
    mbMore = false;
}

void frmAdm::GetAdmData(std::string &sSDate, std::string &sEDate, int16_t &nMax, std::string &sStart,
                        std::string &sLstSDate, std::string &sLstIEN, std::string &sDir) {
    // Cleared first, so any read that stops early reports no further page.
    mbMore = false;
    // The entry chosen stays chosen while it is listed.
    KeptChoices kept{&lvAdmin};
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        gsLastError = FileObjectFailed(kAdminFile, false);
        return;
    }
    if (sSDate.empty()) sSDate = gsDataViewStart;
    if (sEDate.empty()) sEDate = gsDataViewEnd;
    file->put_File(kAdminFile);
    file->put_XRef("SC:ADM|ZorBHSC");
    // The start key is the date, a backquote, then the entry to continue after.
    file->put_Start(sSDate + "`" + sStart);
    file->put_Finish(sEDate);
    // With nMax of 0 or less no limit is set, so every entry in the range is read.
    if (nMax > 0) file->put_Max(nMax);
    if (sDir == "B") file->put_Direction("B");
    file->put_FieldAttributes(kTrue);
    SetFields(*file, {{"ENCOUNTER DATE", ".01"},
                      {"PROGRAM", ".02"},
                      {"ACTIVITY CODE", ".06"},
                      {"TYPE OF CONTACT", ".07"},
                      {"TIME", ".12"},
                      {"COMMENT", "8101!.01"},
                      {"PROVIDER", "F9002011.02:88888~\"0\":.01"},
                      {"ACTIVITY", "F9002012:.06~\"0\":.02"},
                      {"POVCODE", "F9002011.01:99999~\"0\":.01"},
                      {"POVTEXT", "F9002012.2:9002011.01;.01~\"0\":.02"},
                      {"PROVNARR", "F9002011.01:99999~\"0\":.04"}});

    // The page shown stays when this one could not be read.
    if (!OpenToRead(file, "the administrative entries")) return;
    // An entry has one provider and one purpose of visit; should a second
    // one have been filed elsewhere, the list shows the first.
    auto first = [&file](const char *alias) {
        const std::string value = FieldValue(*file, alias);
        // Keeps the text before the first '\x0f'; a field with no '\x0f' is kept whole.
        return value.substr(0, value.find('\x0f'));
    };
    // An empty first encounter date means nothing was found: the list holds only the kNoData row,
    // and mbMore stays false.
    if (FieldValue(*file, "ENCOUNTER DATE").empty()) {
        lvAdmin.ListItems().Clear();
        lvAdmin.ListItems().Add(-1, "", kNoData);
        CloseRecordSet(*file);
        return;
    }

    lvAdmin.ListItems().Clear();
    lvAdmin.ColumnHeaders().Clear();
    // Widths are counted in characters of "9" or "X". The zero-width Comment and number columns
    // are hidden and carry data for frmAdmin.
    const int nine = TextWidth("9"), x = TextWidth("X");
    auto &headers = lvAdmin.ColumnHeaders();
    headers.Add(-1, "", "Date", 7 * nine);
    headers.Add(-1, "", "Program", 15 * nine);
    headers.Add(-1, "", "Activity", 15 * nine);
    headers.Add(-1, "", "Purpose of Visit", 20 * x);
    headers.Add(-1, "", "Time", 5 * nine, zor::lvwColumnRight);
    headers.Add(-1, "", "Provider", 15 * nine);
    headers.Add(-1, "", "Comment", 0);
    headers.Add(-1, "", "Providers Narrative", 20 * x);
    headers.Add(-1, "", "Prov IEN", 0);
    headers.Add(-1, "", "POV IEN", 0);
    headers.Add(-1, "", "IEN", 0);

    zor::Screen::SetMousePointer(zor::vbHourglass);
    std::string programDef;
    file->get_FieldDef("PROGRAM", programDef);
    std::string previousDate;
    ForEachRecord(*file, false, [&] {
        const std::string internal = FieldValue(*file, "ENCOUNTER DATE");
        const std::string date = internal.empty() ? std::string() : ConvertDT(internal, "mm/dd/yy");
        std::string ien;
        file->get_Value("IEN", "0", ien);
        // A row with the same date as the row above shows " ". frmAdmin then looks up the rows to
        // find that row's date.
        zor::ListItem &row = lvAdmin.ListItems().Add(-1, "", date == previousDate ? " " : date);
        previousDate = date;
        row.SetSubItem(colProgram, TranslateCode(programDef, FieldValue(*file, "PROGRAM"), true));
        row.SetSubItem(colActivity, FieldValue(*file, "ACTIVITY"));
        row.SetSubItem(colPOV, first("POVTEXT"));
        row.SetSubItem(colTime, FieldValue(*file, "TIME"));
        row.SetSubItem(colProvider, first("PROVIDER"));
        // The comment is not listed; frmAdmin reads it from the entry itself.
        row.SetSubItem(colComment, "");
        row.SetSubItem(colNarrative, first("PROVNARR"));
        row.SetSubItem(colProviderIEN, first("PROVIDER-P"));
        row.SetSubItem(colPOVIEN, first("POVCODE-P"));
        row.SetSubItem(colIEN, ien);
        // After the loop these hold the last entry read, which the pager uses as the key for the
        // next page.
        sLstSDate = internal;
        sLstIEN = ien;
    });
    int16_t more = 0;
    file->get_IsMore(more);
    mbMore = more != 0;
    OrderNewestFirst(lvAdmin, 1);
    CloseRecordSet(*file);
    zor::Screen::SetMousePointer(zor::vbDefault);
}

void frmAdm::InitialDisplay() {
    // A list read whole shows what became of the deletions kept here.
    if (ReadWhole([this] { pager.Display(msStartDate, msEndDate); })) deletions_.SettleShown();
    cmdDisplay.SetEnabled(true);
}

void frmAdm::AddEntry() {
    // In add mode frmAdmin starts a new entry; EditEntry instead sets edit mode, and frmAdmin
    // copies this window's list and chosen row.
    gbEditMode = kFalse;
    zor::DefaultForm<frmAdmin>().Show(zor::vbModal);
}

void frmAdm::EditEntry() {
    zor::ListItem *row = lvAdmin.SelectedItem();
    if (!row || row->SubItem(colIEN).empty()) return;
    gbEditMode = kTrue;
    zor::DefaultForm<frmAdmin>().Show(zor::vbModal);
}

void frmAdm::PrintEntry() {
    zor::ListItem *row = lvAdmin.SelectedItem();
    if (!row || row->SubItem(colIEN).empty()) return;
    VisitBrowseMembers &browse = VisitBrowseRequest();
    // The shared request is cleared first, so nothing from an earlier report carries over. The
    // visit browse opens only when the chart has set an opener for it.
    browse = VisitBrowseMembers{};
    browse.gsReportRequested = "ADMIN";
    browse.gsKey = row->SubItem(colIEN);
    if (ChartOpeners().VisitBrowse) ChartOpeners().VisitBrowse();
}

} // namespace zorvane
