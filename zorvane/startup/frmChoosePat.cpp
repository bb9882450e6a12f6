/*
 * Lets the user find a patient and opens the chart, visit or suicide form for the one chosen.
 * Typed text becomes a server search over a patient index, read 50 rows a page into a record set
 * that is kept from search to search. When the connection was lost, the set is walked again from
 * its start; More reads further pages. Choosing a row (double-click, Enter, or a single match)
 * copies its columns into the patient globals, may check access, stores the data-view dates and
 * calls the opener for the current mode. bRowPicked and bSearchDone link the entry box, Display
 * and list focus so a search runs once.
 */
#include "zorvane/startup/frmChoosePat.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/chartrecords.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/textroutines.h"
#include "zorvane/common/validation.h"
#include "zorvane/startup/sensitive.h"
#include "zorvane/startup/startup.h"
#include "zorvane/startup/startup_globals.h"

#include <cmath>
#include <cstdint>
#include <set>

namespace zorvane {

VBool gbReturnToMain = kFalse;
int16_t gnSelectFor = 0;
// -1 means no visit type was chosen; SelectPatient opens visit registration only for another code.
std::string gsVisitTypeCode = "-1";
std::string gsBHRecordIEN;
std::string gsChartDataReply;
// Filled 1-based by SplitChartReply, with slot 0 left empty.
std::vector<std::string> gaChoosePatRecords;

ChosenPatientOpeners &PatientOpeners() {
    // One set of openers for the program. A member left empty is skipped when a patient is chosen.
    static ChosenPatientOpeners openers;
    return openers;
}

void ShowChoosePatient() {
    frmChoosePat window;
    window.Show(zor::vbModal);
}

namespace {

// The division screen is the server's; only the key itself lifts it.
constexpr const char *kDivisionScreen = "$D(|KEMRAPAT(WEXV(WEXFILE,.001),41,DUZ(2)))";

// Short-form data-view date of a picker and its internal form.
void TakeDataViewDate(const zor::DatePicker &picker, std::string &display, std::string &internal) {
    // The picker's serial date is shown as mm/dd/yy, and that text is converted to the internal
    // form.
    display = rt::Format(rt::DateTime::FromSerial(picker.Value()), "mm/dd/yy");
    internal = VADT(display);
}

void SetPickerDate(zor::DatePicker &picker, const rt::DateTime &date) {
    picker.SetValue(date.Serial());
}

} // namespace

std::string PatientAgeText(const std::string &listedAge, const std::string &dob,
                           const rt::DateTime &today) {
    // An age of 4 or more is kept as listed. Below that, including an empty age, the age is worked
    // out from the date of birth in months or days; an unparseable date keeps the listed text.
    if (rt::Val(listedAge) >= 4) return listedAge;
    const auto born = rt::CDate(dob);
    if (!born) return listedAge;
    // Counts calendar months, not whole ones. Born in month 11 and today in month 2 of the next
    // year gives (Y+1)*12+2 - (Y*12+11) = 3, so 3M. Born on the 28th, the 1st of the next month
    // already gives 1M.
    const long months =
        (rt::Year(today) * 12L + rt::Month(today)) - (rt::Year(*born) * 12L + rt::Month(*born));
    if (months > 0) return std::to_string(months) + "M";
    const auto days = rt::DateDiff("d", *born, today);
    // Born in the current month, the age is in days; a failed difference shows 0D.
    return std::to_string(days ? *days : 0) + "D";
}

frmChoosePat::frmChoosePat() : Form("frmChoosePat") {
    SetCaption("Qorvel Zorvane - Choose Patient");
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 9510, 6825);

    lblEntry.Move(120, 120, 6255, 255);
    txtEntry.Move(120, 405, 4695, 315);
    cmdDisplay.Move(4935, 375, 1215, 375);
    cmdMore.Move(6270, 375, 1575, 375);
    cmdExit.Move(7965, 375, 1215, 375);
    cmdExit.SetCancel(true);
    cmdPickList.Move(7965, 840, 1215, 375);
    cmdPickList.SetKeyTag("ZORPATPL");

    frDataView.Move(120, 870, 7725, 735);
    lblVisitDateRange1.Move(240, 330, 1215, 255);
    lblVisitDateRange1.SetKeyTag("ZORLILC");
    DTPickerDataViewStart.Move(1500, 285, 1815, 315);
    lblVisitDateRange2.Move(3720, 330, 1215, 255);
    lblVisitDateRange2.SetKeyTag("ZOR");
    DTPickerDataViewEnd.Move(4980, 285, 1815, 315);
    for (zor::DatePicker *p : {&DTPickerDataViewStart, &DTPickerDataViewEnd}) {
        p->SetFormat(zor::dtpCustom);
        p->SetCustomFormat("MM/dd/yyyy");
    }

    frPatients.Move(120, 1710, 9135, 4185);
    lvChoosePat.Move(120, 255, 8895, 3810);
    lvChoosePat.SetView(zor::lvwReport);
    lvChoosePat.SetHideSelection(false);

    panStatus.Move(120, 6000, 9135, 285);
    panStatus.SetAlignment(zor::vbCenter);
    panStatus.SetBorderStyle(1);
    panStatus.SetForeColor(zor::vbBlue);

    // Any edit forgets the picked row and the finished search, so the next Display or list focus
    // searches again.
    txtEntry.Change = [this] {
        bRowPicked = false;
        bSearchDone = false;
        cmdDisplay.SetEnabled(!txtEntry.Text().empty());
    };
    txtEntry.KeyPress = [this](int &key) {
        if (key == 13 && !txtEntry.Text().empty()) DisplaySteps();
    };
    cmdDisplay.Click = [this] { DisplaySteps(); };
    cmdMore.Click = [this] { MorePatients(); };
    cmdPickList.Click = [this] {
        LoadPickList();
        txtEntry.SetText("");
        txtEntry.SetFocus();
    };
    cmdExit.Click = [this] { Unload(); };

    lvChoosePat.MouseDown = [this](int, int, float x, float y) { ListMouseDown(x, y); };
    lvChoosePat.DblClick = [this] { ChooseSelectedRow(); };
    lvChoosePat.KeyPress = [this](int &key) {
        if (key == 13 && lvChoosePat.SelectedItem()) {
            bRowPicked = true;
            ChooseSelectedRow();
        }
    };
    // Focus reaching the list before the typed text was searched runs the search.
    lvChoosePat.GotFocus = [this] {
        if (bSearchDone) return;
        bRowPicked = false;
        DisplaySteps();
    };
    lvChoosePat.ColumnClick = [this](zor::ColumnHeader &header) {
        SortListView(lvChoosePat, header);
    };
}

void frmChoosePat::Form_Load() {
    // Slot 0 is kept empty, matching the 1-based lab results that SplitChartReply builds.
    gaLabResults.assign(1, std::string());
    // Column widths are counts of the width of X for text and of 9 for digits; for example, names
    // get 26 X widths.
    const int x = TextWidth("X"), nine = TextWidth("9");
    SetFormWindowState(*this);
    ApplyKeysToControls(*this);
    vsElasticLight1.SetActive(true);
    cmdPickList.SetVisible(false);

    panStatus.SetCaption(gsUserName + " in " + ServerFacility());
    cmdDisplay.SetEnabled(false);
    cmdMore.SetEnabled(false);
    bSearchDone = bRowPicked = bIdentifierSearch = false;

    auto &columns = lvChoosePat.ColumnHeaders();
    columns.Clear();
    columns.Add(-1, "", "Patient Name", 26 * x);
    columns.Add(-1, "", "SSN", 9 * nine);
    columns.Add(-1, "", "Chart #", 5 * nine);
    columns.Add(-1, "", "DOB", 10 * nine, zor::lvwColumnCenter);
    // IEN and Ward Loc have zero width, so they are hidden, yet SelectPatient reads them as
    // subitems 4 and 7.
    columns.Add(-1, "", "IEN", 0);
    columns.Add(-1, "", "Sex", 2 * x, zor::lvwColumnCenter);
    columns.Add(-1, "", "Age", 2 * x, zor::lvwColumnRight);
    columns.Add(-1, "", "Ward Loc", 0);

    // Without shared dates the window opens on today and the year before.
    const rt::DateTime today = rt::Date();
    // A shared date is used only when it is set and parses; its internal form is then left as the
    // global holds it.
    if (auto d = rt::CDate(gsDataViewStart); d && !gsDataViewStart.empty()) {
        SetPickerDate(DTPickerDataViewStart, *d);
    } else {
        SetPickerDate(DTPickerDataViewStart, today);
        gsDataViewStartFM = VADT(rt::Format(today, "mm/dd/yy"));
    }
    if (auto d = rt::CDate(gsDataViewEnd); d && !gsDataViewEnd.empty()) {
        SetPickerDate(DTPickerDataViewEnd, *d);
    } else {
        // If the date arithmetic fails, the end picker falls back to today.
        const rt::DateTime yearBack = rt::DateAdd("d", -365, today).value_or(today);
        SetPickerDate(DTPickerDataViewEnd, yearBack);
        gsDataViewEndFM = VADT(rt::Format(yearBack, "mm/dd/yy"));
    }
    SetFullRowSelect(lvChoosePat);
}

void frmChoosePat::Form_Activate() {
    if (!txtEntry.CanFocus()) return;
    txtEntry.SetFocus();
    txtEntry.SetSelStart(0);
    txtEntry.SetSelLength(static_cast<int>(txtEntry.Text().size()));
}

void frmChoosePat::Form_Resize() {
    SyncWindowState(*this);
}

void frmChoosePat::Form_Unload(int &) {
    gaLabResults.assign(1, std::string());
    // The record set is closed and released, so the next window creates a new one.
    if (oPatientFile) {
        int16_t closed = 0;
        oPatientFile->CloseFile(closed);
        oPatientFile.reset();
    }
}

bool frmChoosePat::IsMore() {
    if (!oPatientFile) return false;
    int16_t more = 0;
    oPatientFile->get_IsMore(more);
    return more != 0;
}

void frmChoosePat::DisplaySteps() {
    // Set first, so focus moving to the list during this search does not start another one through
    // GotFocus.
    bSearchDone = true;
    if (txtEntry.Text().empty()) {
        ErrMsg("No Patient Name Data Was Entered!");
        if (txtEntry.CanFocus()) txtEntry.SetFocus();
        bRowPicked = false;
        return;
    }
    // A row pressed in the list before Display is chosen instead of searching. If the row is
    // refused, or the window is to stay, the selection is cleared and the typed text is searched
    // anyway.
    if (bRowPicked && lvChoosePat.ListItems().Count() > 0) {
        if (zor::ListItem *row = lvChoosePat.SelectedItem()) {
            // A refused patient keeps the window, whatever an earlier chart left.
            if (SelectPatient(*row) && gbReturnToMain) {
                Unload();
                return;
            }
            lvChoosePat.ClearSelection();
        }
    }
    // A search that could not ask the server lists what it listed before:
    // no row of it is taken as the one found.
    if (!SearchPatients()) {
        if (txtEntry.CanFocus()) txtEntry.SetFocus();
        return;
    }
    // A single match is chosen at once, with no click needed.
    if (lvChoosePat.ListItems().Count() == 1) {
        zor::ListItem &row = lvChoosePat.ListItems()(1);
        if (SelectPatient(row) && gbReturnToMain) {
            Unload();
            return;
        }
        // Opening the chosen patient's form may have unloaded this window, and then its controls
        // must not be touched.
        if (!IsLoaded()) return;
        lvChoosePat.ClearSelection();
    }
    if (!IsLoaded()) return;
    // Focus goes to the list when it has rows; otherwise it returns to the entry with the text
    // selected for retyping.
    if (lvChoosePat.ListItems().Count() > 0) {
        bSearchDone = true;
        if (lvChoosePat.CanFocus()) lvChoosePat.SetFocus();
    } else if (txtEntry.CanFocus()) {
        txtEntry.SetFocus();
        txtEntry.SetSelStart(0);
        txtEntry.SetSelLength(static_cast<int>(txtEntry.Text().size()));
    }
}

void frmChoosePat::ChooseSelectedRow() {
    zor::ListItem *row = lvChoosePat.SelectedItem();
    if (!row) return;
    if (!SelectPatient(*row)) return;
    if (gbReturnToMain) {
        Unload();
        return;
    }
    lvChoosePat.ClearSelection();
}

bool frmChoosePat::SearchPatients() {
    // A lone ? only shows the entry help. Returning true keeps the caller from treating it as an
    // unread search.
    if (txtEntry.Text() == "?") {
        ErrMsg("Enter a Patient's Last Name,First or SSN or HRCN or DOB ");
        return true;
    }
    txtEntry.SetText(CollapseBlanks(txtEntry.Text()));
    bSearchDone = true;
    ReadsOfAction reads;
    const std::string text = txtEntry.Text();
    const std::string unread = "the patients matching " + rt::UCase(text);
    zor::Screen::SetMousePointer(zor::vbHourglass);

    // The set is kept from search to search: connecting again is the
    // search's to do.
    ReachServer();
    // Whether the search listed now has pages left, should this one fail.
    const bool listedHasMore = IsMore() || bMoreUnread;
    if (!oPatientFile) {
        oPatientFile = NewRecordSet();
        // Without a record set, the list is emptied and the failure text kept in gsLastError. True
        // is returned so the caller does not treat it as an unreached server.
        if (!oPatientFile) {
            lvChoosePat.ListItems().Clear();
            gsLastError = FileObjectFailed("VA PATIENT", false);
            zor::Screen::SetMousePointer(zor::vbDefault);
            return true;
        }
    } else {
        int16_t closed = 0;
        oPatientFile->CloseFile(closed);
    }
    // A "?" among blanks lists from the start of the index.
    if (text == "?") txtEntry.SetText("");
    const bool opened = OpenSearch(text);
    vantor::IMFile &file = *oPatientFile;
    if (!opened && ServerNotReached(file)) {
        // Not asked: nobody is said to match, and the list stays as it was,
        // its More walking its own search again.
        zor::Screen::SetMousePointer(zor::vbDefault);
        // More stays usable only if the old listing had pages left; it then reopens sListedSearch
        // from its start.
        bMoreUnread = listedHasMore && !sListedSearch.empty();
        cmdMore.SetEnabled(bMoreUnread);
        Unread(unread);
        return false;
    }
    // From here the server answered. The old rows, walked IENs and unread paging are dropped, even
    // when the search opened nothing.
    lvChoosePat.ListItems().Clear();
    sListedSearch = text;
    aWalkedPatients.clear();
    bMoreUnread = false;
    if (opened) {
        int16_t eof = 0;
        file.get_EOF(eof);
        if (eof)
            ErrMsg("No Records Were Sent Back! ");
        else
            FillPatientList(file);
    }
    cmdMore.SetEnabled(IsMore());
    zor::Screen::SetMousePointer(zor::vbDefault);
    return true;
}

// The reused set gets every setting anew. Max 50 is the page size, and empty Start and Finish walk
// the whole index, as for ?.
bool frmChoosePat::OpenSearch(const std::string &text) {
    vantor::IMFile &file = *oPatientFile;
    bIdentifierSearch = false;
    file.put_File("VA PATIENT");
    file.put_XRef("SC:PAT|ZORSC1");
    file.put_Max(50);
    file.put_Start("");
    file.put_Finish("");
    // Users holding ZORDIVALL see every division; all others get the server-side division screen.
    file.put_Screen(UserHoldsKey("ZORDIVALL") ? "" : kDivisionScreen);
    // The result chooses between the Name and XRef Sub columns in FillPatientList.
    if (text != "?") bIdentifierSearch = SetSearchRange(text);
    file.put_Field("XRef Sub", ".0001");
    file.put_Field(".001", ".001");
    file.put_Field("Name", ".01");
    file.put_Field("Sex", ".02");
    file.put_Field("DOB", ".03");
    file.put_Field("SSN", ".09");
    file.put_Field("Age", ".033");
    file.put_Field("WardLoc", ".1");
    file.put_Field("Chart Number", "F9000001:.001~\"41\"~DUZ(2)~\"0\":4101!.02");
    file.put_Field("Chart Status", "F9000001:.001~\"41\"~DUZ(2)~\"0\":4101!.05");
    int16_t opened = 0;
    file.OpenFile(opened);
    return opened != 0;
}

bool frmChoosePat::SetSearchRange(const std::string &text) {
    vantor::IMFile &file = *oPatientFile;
    // A number is looked up as that exact key.
    if (rt::IsNumeric(text)) {
        file.put_Start(text);
        file.put_Finish(text);
        return true;
    }
    // Text that parses as a date is looked up as a date of birth in mm/dd/yyyy.
    if (auto date = rt::CDate(text)) {
        const std::string dob = rt::Format(*date, "mm/dd/yyyy");
        file.put_Start(dob);
        file.put_Finish(dob);
        return true;
    }
    // Other text is a prefix. Finish is the text plus ~, which sorts after letters, digits and
    // blanks in ASCII, so ABC covers ABCD and ABC Z.
    const std::string upper = rt::UCase(text);
    file.put_Start(upper);
    file.put_Finish(upper + "~");
    // Five characters, a non-digit followed by four digits such as X1234, count as an identifier;
    // a five-letter name does not.
    return upper.size() == 5 && !rt::IsNumeric(upper.substr(0, 1)) &&
           rt::IsNumeric(upper.substr(1));
}

void frmChoosePat::FillPatientList(vantor::IMFile &file) {
    const std::string &typed = sListedSearch;
    // Numeric text under seven characters, such as 123, is treated as a chart number.
    const bool chartNumberSearch = bIdentifierSearch && rt::IsNumeric(typed) && typed.size() < 7;
    const bool allDivisions = UserHoldsKey("ZORDIVALL");
    for (;;) {
        int16_t eof = 0;
        file.get_EOF(eof);
        if (eof) break;
        // Every walked IEN is recorded, listed or not, so a walk started over can recognise pages
        // already read.
        aWalkedPatients.insert(FieldValue(file, "IEN"));
        std::string iens;
        file.get_IENS("Chart Number", iens);
        // The first piece of the chart number's IENS names the chart entry whose status and number
        // are read.
        const std::string entry = GetPiece(iens, "^", 1);
        // A chart at the user's division that carries a status is not listed.
        if (FieldValue(file, "Chart Status", entry).empty()) {
            zor::ListItem &row = lvChoosePat.ListItems().Add(
                -1, "", FieldValue(file, bIdentifierSearch ? "Name" : "XRef Sub"));
            row.SetSubItem(1, FieldValue(file, "SSN"));
            row.SetSubItem(2, FieldValue(file, "Chart Number", entry));
            // A patient registered without a date of birth shows none, not
            // the date routine's text for an empty date.
            const std::string dob = FieldValue(file, "DOB");
            row.SetSubItem(3, dob.empty() ? std::string() : ConvertDT(dob, "mm/dd/yyyy"));
            row.SetSubItem(4, FieldValue(file, "IEN"));
            row.SetSubItem(5, FieldValue(file, "Sex"));
            row.SetSubItem(6, FieldValue(file, "Age"));
            row.SetSubItem(7, FieldValue(file, "WardLoc"));
            // Val compares numerically, so 123 matches a chart number stored as 00123. On a
            // mismatch, users of all divisions see the typed number; others lose the row.
            if (chartNumberSearch && rt::Val(typed) != rt::Val(row.SubItem(2))) {
                if (allDivisions)
                    row.SetSubItem(2, typed);
                else
                    lvChoosePat.ListItems().Remove(row.Index());
            }
        }
        file.MoveNext();
    }
}

bool frmChoosePat::SelectPatient(zor::ListItem &row) {
    const std::string text = row.Text();
    // Text from *L* onward is dropped from the name.
    const size_t mark = text.find("*L*");
    gsPatientName = mark == std::string::npos ? text : text.substr(0, mark);
    gsPatientSSN = row.SubItem(1);
    gsPatientChartNo = row.SubItem(2);
    gsPatientDOB = row.SubItem(3);
    gsPatientIEN = row.SubItem(4);
    gsPatientSex = row.SubItem(5);
    gsPatientAge = PatientAgeText(row.SubItem(6), gsPatientDOB, rt::Date());
    gsPatientWard = row.SubItem(7);

    // With gbPIMS53 set, the access check may refuse the patient. False then keeps the window
    // open, though the patient globals already hold this row.
    if (gbPIMS53) {
        const std::string purpose = std::string("Patient selected in Zorvane for ") +
                                    (gbChartMode        ? "General Tab form"
                                     : gnSelectFor == 1 ? "Visit Entry"
                                                        : "Suicide Form Entry");
        if (!CheckPatientAccess(gsPatientIEN, gsPatientName, gsPatientDOB, gsPatientAge,
                                gsPatientChartNo, gsPatientSex, gsPatientSSN, gsPatientWard,
                                purpose))
            return false;
    }
    // Reset before the openers run, so the caller closes this window only when an opener sets it.
    gbReturnToMain = kFalse;
    // The server reads these dates as "mm/dd/yy" whatever the desktop's form.
    TakeDataViewDate(DTPickerDataViewStart, gsDataViewStart, gsDataViewStartFM);
    TakeDataViewDate(DTPickerDataViewEnd, gsDataViewEnd, gsDataViewEndFM);

    ChosenPatientOpeners &open = PatientOpeners();
    if (gbChartMode) {
        if (open.Chart) open.Chart();
    } else if (gnSelectFor == 1) {
        if (open.VisitType) open.VisitType();
        // Visit registration opens only after a visit type was picked, and as a new record: edit
        // mode off and no record IEN.
        if (gsVisitTypeCode != "-1") {
            gbEditMode = kFalse;
            gsBHRecordIEN.clear();
            if (open.VisitReg) open.VisitReg();
        }
    } else if (open.Suicide) {
        open.Suicide();
    }
    return true;
}

void frmChoosePat::MorePatients() {
    if (!IsMore() && !bMoreUnread) return;
    ReadsOfAction reads;
    zor::Screen::SetMousePointer(zor::vbHourglass);
    int16_t got = 0;
    if (ReachServer()) {
        if (bMoreUnread) {
            // The server's walk went with the connection: the search is
            // walked again from its start.
            int16_t closed = 0;
            oPatientFile->CloseFile(closed);
            got = OpenSearch(sListedSearch) ? 1 : 0;
        } else {
            oPatientFile->GetMore(got);
        }
    }
    // A walk started over lists nothing new at first: its pages are read on
    // to the patients not listed yet.
    while (got && ListMorePatients() && IsMore())
        oPatientFile->GetMore(got);
    zor::Screen::SetMousePointer(zor::vbDefault);
    // Not read, the list keeps its patients and More can be pressed again.
    bMoreUnread = !got && ServerNotReached(*oPatientFile);
    if (bMoreUnread) Unread("the rest of the patients matching " + rt::UCase(sListedSearch));
    cmdMore.SetEnabled(IsMore() || bMoreUnread);
}

bool frmChoosePat::ListMorePatients() {
    vantor::IMFile &file = *oPatientFile;
    int32_t current = 0;
    file.get_CurrentIndex(current);
    // A walk made again from its start (the connection made anew) brings
    // the pages read already first: none of them is listed twice.
    bool again = !aWalkedPatients.empty();
    // The bookmark is restored after the scan, so FillPatientList starts from the page's first
    // row.
    file.put_BookMark(current);
    // The scan stops at the first IEN not walked yet. Only a page made entirely of walked patients
    // counts as seen again.
    for (int16_t eof = 0; again && (file.get_EOF(eof), !eof); file.MoveNext())
        again = aWalkedPatients.count(FieldValue(file, "IEN")) != 0;
    file.put_BookMark(current);
    if (again) return true;
    FillPatientList(file);
    // DoEvents lets the list repaint before the last row is scrolled into view.
    zor::DoEvents();
    const int n = lvChoosePat.ListItems().Count();
    if (n > 0) lvChoosePat.ListItems()(n).EnsureVisible();
    return false;
}

void frmChoosePat::ListMouseDown(float x, float y) {
    bRowPicked = false;
    if (lvChoosePat.HitTest(x, y)) {
        bRowPicked = true;
        return;
    }
    // A press beside the first column still takes the row on that line.
    for (float left = 1; left <= x; left += 15) {
        if (lvChoosePat.HitTest(left, y)) {
            bRowPicked = true;
            return;
        }
    }
}

void frmChoosePat::LoadPickList() {
    zor::Screen::SetMousePointer(zor::vbHourglass);
    const std::optional<std::string> reply = ReadServer("ZOR GET INITIAL LAB LIST");
    zor::Screen::SetMousePointer(zor::vbDefault);
    // A failed read leaves the list and the stored reply as they were.
    if (!reply) {
        Unread("the pick list");
        return;
    }
    gsChartDataReply = *reply;
    ShowPickList();
}

void frmChoosePat::ShowPickList() {
    lvChoosePat.ListItems().Clear();
    const std::string reply = StripEndByte(gsChartDataReply);
    if (reply.empty()) {
        ErrMsg("No Pick List Data Recieved!");
        return;
    }
    const std::string first = ReplyRecord(reply, 1);
    // The first record's first piece is the count, or -1 with the message in record 2.
    if (GetPiece(first, "^", 1) == "-1") {
        ErrMsg(ReplyRecord(reply, 2));
        return;
    }
    const long count = std::lround(rt::Val(GetPiece(first, "^", 1)));
    // Records follow the header. For example, a count of 3 reads records 2 to 4, and only records
    // marked IPL become rows.
    for (long i = 2; i <= count + 1; ++i) {
        const std::string record = ReplyRecord(reply, static_cast<int>(i));
        auto piece = [&](int n) { return GetPiece(record, "^", n); };
        if (piece(1) != "IPL") continue;
        // Pick-list pieces fill the same columns as a search: 2 name, 5 SSN, 6 chart number, 4
        // DOB, 3 IEN, 8 sex.
        zor::ListItem &row = lvChoosePat.ListItems().Add(-1, "", piece(2));
        row.SetSubItem(1, piece(5));
        row.SetSubItem(2, piece(6));
        row.SetSubItem(3, piece(4));
        row.SetSubItem(4, piece(3));
        row.SetSubItem(5, piece(8));
        // The tag keeps the row's record number within the reply.
        row.SetTag(std::to_string(i));
    }
}

void SplitChartReply() {
    const std::string reply = StripEndByte(gsChartDataReply);
    const int count = ReplyCount(reply);
    if (count == -1) {
        ErrMsg(ReplyRecord(reply, 2));
        return;
    }
    if (count < 1) {
        ErrMsg("No Records Were Sent Back! Data Sent: " + reply);
        // The stored reply is replaced, while the earlier record and lab arrays are kept.
        gsChartDataReply = "ERROR";
        return;
    }
    // Both arrays are 1-based with an empty slot 0. Every record goes to gaChoosePatRecords, but
    // only records whose second piece is LAB go to the lab results.
    gaChoosePatRecords.assign(1, std::string());
    std::vector<std::string> labs(1);
    for (int i = 2; i <= count + 1; ++i) {
        const std::string record = ReplyRecord(reply, i);
        gaChoosePatRecords.push_back(record);
        if (GetPiece(record, "^", 2) != "LAB") continue;
        labs.push_back(LabResultFromRecord(record));
    }
    // The lab results are replaced only after the whole reply was parsed.
    gaLabResults = std::move(labs);
}

} // namespace zorvane
