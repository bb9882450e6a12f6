/*
 * Builds the Meds tab's page, wires its buttons, and reads medications for it from the server. A
 * refresh runs GetPolvanMedData, which checks the pickers' range, keeps the chosen row through
 * ReadVisitMedications, and records the range read with KeepLoadedRange. ReadVisitMedications
 * fills lvMedications and eight parallel gaPolvanMed arrays indexed from 1. The prescription
 * buttons set gnRXAction before opening a window through ChartOpeners, and read the list again
 * when gbRXListUnchanged was cleared in the meantime. State is shared through globals such as
 * gbPharmacyPatient, gbRXArraysLoaded and gbDialogOK, and Connect installs the two loaders that a
 * chart load calls.
 */
#include "zorvane/chart/frmChart_meds.h"

#include "platform/forms/environment.h"
#include "vantor/imfile.h"
#include "zorvane/chart/chart.h"
#include "zorvane/chart/medications.h"
#include "zorvane/common/entrychoice.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/validation.h"
#include "zorvane/startup/frmMessage.h"
#include "zorvane/startup/startup.h"

namespace zorvane {

namespace {

// The loading window now showing; a hidden one when none is.
template <class F> void OnLoadingWindow(F step) {
    // Runs the step on the first open frmMessage found among the program's forms and stops there,
    // so only one loading window receives it.
    for (zor::Form *form : zor::Forms())
        if (auto *message = dynamic_cast<frmMessage *>(form)) {
            step(*message);
            return;
        }
    // With no loading window open, a local one that is never shown runs the step and is destroyed
    // when this returns.
    frmMessage unseen;
    step(unseen);
}

// The number LeadingNumber takes from the Pharmacy package's version; the profile and
// pharmacy-patient checks compare it with 6. When goPackageVersions gives nothing, an empty string
// is passed on.
double PharmacyVersion() {
    std::string v;
    if (auto versions = goPackageVersions.Get()) versions->get_Value("Pharmacy", v);
    return LeadingNumber(v);
}

// An opener that was never set is skipped; calling an empty std::function would throw
// std::bad_function_call.
void Open(const std::function<void()> &opener) {
    if (opener) opener();
}

// One field's value through get_Value under `key`; the result is empty when get_Value writes
// nothing.
std::string MedsValue(vantor::IMFile &file, const std::string &field, const std::string &key = "0") {
    std::string v;
    file.get_Value(field, key, v);
    return v;
}

// Restores the arrow on every way out of a reader.
struct PointerBack {
    // Resetting in the destructor covers early returns as well as the normal end of the reader.
    ~PointerBack() { zor::Screen::SetMousePointer(zor::vbDefault); }
};

// A visit-medication array of `count` entries from 1.
void Size(std::vector<std::string> &a, size_t count) {
    // Entry 0 stays unused so that row r of a read lands at index r+1: three rows give four
    // entries, with 1 to 3 filled. Any earlier contents are dropped.
    a.assign(count + 1, std::string());
}

} // namespace

// Neither lambda captures anything, so both can be installed before any chart window exists; the
// work itself goes to the loading window.
void frmChart::MedsTab::Connect() {
    ChartLoaders().GetPolvanMedData = [] {
        OnLoadingWindow([](frmMessage &m) { m.GetPolvanMedData(); });
    };
    ChartLoaders().LoadPharmacySiteParameters = [] {
        OnLoadingWindow([](frmMessage &m) { m.LoadPharmacySiteParameters(); });
    };
}

frmChart::MedsTab::MedsTab(frmChart &chart) : TabPart(chart) {
    // The title joins the Lblsheet control array at index 2, on the Meds page of tabChart.
    zor::Label &title = f.Lblsheet.Add(2, f.tabChart.Page(TabMeds), "Polvan Medications");
    title.Move(120, 480, 9450, 330);
    title.SetAlignment(zor::vbCenter);
    title.SetFontSize(13.5);
    title.SetForeColor(zor::vbBlue);
    frame_ =
        std::make_unique<zor::Frame>(f.tabChart.Page(TabMeds), "Frame1", " Medications in Polvan");
    frame_->SetArrayIndex(10);
    frame_->Move(120, 810, 9450, 3510);
    // ZOrder(1) sends the frame behind lvMedications, which lies inside the frame's area.
    frame_->ZOrder(1);
    f.lvMedications.Move(240, 1050, 9210, 3150);
    f.frDateRange.Move(120, 4380, 4215, 1035);
    f.DTPickerMedStartDate.Move(120, 570, 1875, 315);
    f.DTPickerMedEndDate.Move(2160, 570, 1875, 315);
    // Both labels belong to frDateRange and sit above the pickers; the tab owns them through
    // labels_.
    labels_[0] = std::make_unique<zor::Label>(f.frDateRange, "lblMedStart", "Starting Date:");
    labels_[0]->Move(120, 300, 1875, 255);
    labels_[1] = std::make_unique<zor::Label>(f.frDateRange, "lblMedEnd", "Ending Date:");
    labels_[1]->Move(2160, 300, 1875, 255);
    f.DTPickerMedStartDate.SetToolTipText("Enter Beginning  Date for Search");
    f.DTPickerMedEndDate.SetToolTipText("Enter Most Current Date for Search");
    for (zor::DatePicker *p : {&f.DTPickerMedStartDate, &f.DTPickerMedEndDate}) {
        p->SetFormat(zor::dtpCustom);
        p->SetCustomFormat("MM/dd/yyy");
    }
    f.cmdMedRefresh.SetCaption("Refresh");
    f.cmdMedPrint.SetCaption("Print");
    f.cmdMedAllergy.SetCaption("Allergies");
    f.cmdMedProfile.SetCaption("Med Profile");
    f.cmdMedRefresh.Move(4455, 4530, 1215, 375);
    f.cmdMedPrint.Move(5790, 4530, 1215, 375);
    f.cmdMedAllergy.Move(7125, 4530, 1215, 375);
    f.cmdMedProfile.Move(4455, 5040, 1455, 375);

    // The prescription buttons: complete, but hidden, and nothing shows them.
    struct Hidden {
        zor::CommandButton *button;
        const char *caption;
        const char *tip;
    };
    const Hidden hidden[] = {
        {&f.cmdNewRX, " New RX", "Allows User to Add a New Prescription for Patient"},
        {&f.cmdEditRX, " Edit RX", "Allows User to Edit an Existing  Prescription for Patient"},
        {&f.cmdRefillRX, " Refill RX",
         "Allows User to Refill an Existing  Prescription for Patient"},
        {&f.cmdCancelRX, " Cancel RX",
         "Allows User to Cancel an Existing  Prescription for Patient"},
        {&f.cmdReinstate, " Reinstate RX",
         "Allows User to Refinstate an Existing  Prescription for Patient"},
        {&f.cmdPolvanMeds, "Polvan Meds", "Displays Medications from Polvan for Date Range"},
    };
    // Each hidden button is placed 600 to the right of the previous one, on the Med Profile row.
    int left = 6030;
    for (const Hidden &h : hidden) {
        h.button->SetCaption(h.caption);
        h.button->SetToolTipText(h.tip);
        h.button->Move(left, 5040, 1095, 375);
        h.button->SetVisible(false);
        left += 600;
    }

    // The handlers capture this, so the tab must live as long as the controls can raise these
    // events.
    f.cmdMedProfile.Click = [this] { cmdMedProfile_Click(); };
    f.cmdMedProfile.GotFocus = [this] { cmdMedProfile_GotFocus(); };
    f.cmdMedRefresh.Click = [this] { cmdMedRefresh_Click(); };
    f.cmdMedAllergy.Click = [this] { cmdMedAllergy_Click(); };
    f.cmdNewRX.Click = [this] { cmdNewRX_Click(); };
    f.cmdEditRX.Click = [this] { cmdEditRX_Click(); };
    f.cmdRefillRX.Click = [this] { cmdRefillRX_Click(); };
    f.cmdCancelRX.Click = [this] { cmdCancelRX_Click(); };
    f.cmdReinstate.Click = [this] { cmdReinstate_Click(); };
    f.cmdPolvanMeds.Click = [this] { cmdPolvanMeds_Click(); };
}

frmChart::MedsTab::~MedsTab() = default;

// ---- Med Profile ------------------------------------------------------------

void frmChart::MedsTab::cmdMedProfile_Click() {
    zor::Screen::SetMousePointer(zor::vbDefault);
    // The prescription arrays are read at most once while gbRXArraysLoaded stays set; later clicks
    // go straight to the window.
    if (!gbRXArraysLoaded) {
        // Below pharmacy version 6, or without the ZORTRX key, nothing opens and the arrays stay
        // unloaded.
        if (PharmacyVersion() < 6 || !UserHasKey("ZORTRX")) return;
        zor::Screen::SetMousePointer(zor::vbHourglass);
        // A failed read leaves the arrays empty and not loaded, so that no
        // window takes it for a patient without prescriptions.
        const bool read = ReadPrescriptionArrays(VADT(gsDataViewStart), VADT(gsDataViewEnd));
        gbRXArraysLoaded = read ? kTrue : kFalse;
        // A failed read with the server reached still opens the profile; the flag stays false, so
        // the next click reads again.
        if (!read && ServerNotReached()) {
            // The profile would list none: the user is told instead.
            zor::Screen::SetMousePointer(zor::vbDefault);
            Unread("the prescriptions");
            return;
        }
    }
    zor::Screen::SetMousePointer(zor::vbDefault);
    // The pointer is reset before the window opens, whether or not a read happened.
    Open(ChartOpeners().MedProf);
}

void frmChart::MedsTab::cmdMedProfile_GotFocus() {
    zor::Screen::SetMousePointer(zor::vbDefault);
}

bool frmChart::MedsTab::CheckPharmacyPatient() {
    // Below pharmacy version 6 nothing is asked and both globals keep their values.
    if (PharmacyVersion() < 6) return true;
    // The patient counts as a pharmacy patient until the lookup finds no entry; every early return
    // below leaves it so.
    gbPharmacyPatient = kTrue;
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) return true;
    file->put_File("PHARMACY PATIENT");
    file->put_XRef("B");
    // Start and finish both set to the patient's IEN limit the B cross-reference to this one
    // patient.
    file->put_Start(gsPatientIEN);
    file->put_Finish(gsPatientIEN);
    file->put_Field(".01", ".01");
    file->put_Field("Patient Status", "3");
    int16_t ok = 0;
    file->OpenFile(ok);
    // A server that could not be reached is reported and false is returned; the prescription
    // handlers then stop before any window.
    if (!ok && ServerNotReached(*file)) {
        Unread("whether the patient is a pharmacy patient");
        return false;
    }
    // Any other failed open counts as answered and keeps the presumption.
    if (!ok) return true;
    if (MedsValue(*file, ".01").empty()) {
        gbPharmacyPatient = kFalse;
    } else {
        const std::string status = MedsValue(*file, "Patient Status");
        // An empty status leaves the earlier gsPharmacyPatientStatus in place.
        if (!status.empty()) gsPharmacyPatientStatus = status;
    }
    int16_t closed = 0;
    // The file is closed only on the path where it was opened.
    file->CloseFile(closed);
    return true;
}

// ---- Visit medications ------------------------------------------------------

namespace {

// The pickers' range as internal dates.
std::pair<std::string, std::string> PickerRange(const frmChart &f) {
    // Each picker's serial value becomes "mm/dd/yyyy" text, then goes through VADT to the internal
    // form.
    auto text = [](const zor::DatePicker &p) {
        return rt::Format(rt::DateTime::FromSerial(p.Value()), "mm/dd/yyyy");
    };
    return {VADT(text(f.DTPickerMedStartDate)), VADT(text(f.DTPickerMedEndDate))};
}

} // namespace

void frmChart::MedsTab::cmdMedRefresh_Click() {
    // The rows go only once the new ones are read: an inverted range is
    // refused and an unread list is kept, each with the rows shown.
    ReadsOfAction reads;
    f.GetPolvanMedData();
}

void frmChart::GetPolvanMedData() {
    // Set before the read; the prescription handlers read the list again only when it has been
    // cleared afterwards.
    gbRXListUnchanged = kTrue;
    const auto [start, end] = PickerRange(*this);
    // The two internal dates are compared as strings; equal dates pass, so a one-day range is
    // read.
    if (end < start) {
        zor::Screen::SetMousePointer(zor::vbDefault);
        ErrMsg("Starting date must be earlier than ending date!");
        return;
    }
    // The rows kept from an earlier read keep their range too; the row
    // chosen stays chosen while its medication is listed.
    bool read = false;
    // C++17 lambdas cannot capture structured bindings, hence the init-captures that copy start
    // and end.
    KeepChoice(lvMedications,
               [&, start = start, end = end] { read = Meds().ReadVisitMedications(start, end); });
    // The range is kept in the pickers' "mm/dd/yyyy" text rather than the internal form, and only
    // after a read that changed the list.
    if (read)
        Meds().KeepLoadedRange(
            rt::Format(rt::DateTime::FromSerial(DTPickerMedStartDate.Value()), "mm/dd/yyyy"),
            rt::Format(rt::DateTime::FromSerial(DTPickerMedEndDate.Value()), "mm/dd/yyyy"));
}

bool frmChart::MedsTab::ReadVisitMedications(const std::string &start, const std::string &end) {
    // The back guard returns the arrow on every exit, a failed Create included.
    zor::Screen::SetMousePointer(zor::vbHourglass);
    PointerBack back;
    VisitMedicationRead read;
    // When the read object cannot be created, the list and the arrays stay as they were.
    if (!read.Create()) return false;
    read.SetUp(start, end);
    const bool readWhole = read.Read();
    // A read that stopped short with the server reached goes on, and the error row below is
    // listed.
    if (!readWhole && read.NotReached()) {
        // The rows of the last read stay.
        Unread("the medications");
        return false;
    }
    // Measured without loading the visit-medication window: that would read
    // the same medications a second time.
    const auto &width = PolvanMedsTextWidth();
    // The PolvanMedsTextWidth hook measures when it is set; otherwise the chart measures with its
    // own font.
    auto measure = [&](const char *c) { return width ? width(c) : f.TextWidth(c); };
    SetVisitMedicationColumns(f.lvMedications, measure("9"), measure("X"));
    // On these two outcomes the arrays are not resized, so they keep what an earlier read stored.
    if (!readWhole) {
        f.lvMedications.ListItems().Add(-1, "", "Error in collecting Medication Data");
        return true;
    }
    if (read.Empty()) {
        f.lvMedications.ListItems().Add(-1, "", "No Polvan Medication Data Found");
        return true;
    }
    const auto &rows = read.Rows();
    // This order must match the value order below: index i pairs arrays[i] with values[i], so 6
    // pairs gaPolvanMedRXNumber with pnum.
    std::vector<std::string> *arrays[] = {
        &gaPolvanMedDate, &gaPolvanMedName,     &gaPolvanMedSig,      &gaPolvanMedQty,
        &gaPolvanMedDays, &gaPolvanMedProvider, &gaPolvanMedRXNumber, &gaPolvanMedComment};
    for (std::vector<std::string> *a : arrays)
        Size(*a, rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        const VisitMedication &m = rows[r];
        const std::string *values[] = {&m.date, &m.med,  &m.sig,  &m.qty,
                                       &m.days, &m.prov, &m.pnum, &m.comment};
        // The 8 matches the length of both arrays; row r goes to index r+1, so the first row fills
        // index 1.
        for (int i = 0; i < 8; ++i)
            (*arrays[i])[r + 1] = *values[i];
    }
    // The list rows are added once the arrays hold every row.
    AddVisitMedicationRows(f.lvMedications, rows);
    read.Close();
    return true;
}

// ---- Allergies and the prescription buttons --------------------------------

void frmChart::MedsTab::cmdMedAllergy_Click() {
    Open(ChartOpeners().RXAllergy);
}

void frmChart::MedsTab::cmdNewRX_Click() {
    // Preset to OK so that a patient already known to pharmacy goes on to AddRx without a dialog.
    gbDialogOK = kTrue;
    gnRXAction = 4;
    // A server that could not be reached stops here, before any window opens.
    if (!CheckPharmacyPatient()) return;
    if (!gbPharmacyPatient) {
        gbDialogOK = kFalse;
        // AddRx follows only when gbDialogOK comes back set from this window.
        Open(ChartOpeners().NewRXPat);
        if (!gbDialogOK) return;
    }
    // Set again so that AddRx sees 4, whatever the earlier window left in gnRXAction.
    gnRXAction = 4;
    Open(ChartOpeners().AddRx);
    // The list is read again only when the window cleared gbRXListUnchanged.
    if (!gbRXListUnchanged) f.GetPolvanMedData();
}

void frmChart::MedsTab::cmdEditRX_Click() {
    // AddRx serves both new (4) and edit (5), told apart by gnRXAction.
    gnRXAction = 5;
    if (!CheckPharmacyPatient()) return;
    if (!gbPharmacyPatient) {
        ErrMsg("There Is No PHARMACY PATIENT File For This Patient!\r\nEditing Prescription Not "
               "Possible!");
        return;
    }
    Open(ChartOpeners().AddRx);
    if (!gbRXListUnchanged) f.GetPolvanMedData();
}

void frmChart::MedsTab::cmdRefillRX_Click() {
    // RefillRX serves refill (6), cancel (7) and reinstate (8), told apart by gnRXAction.
    gnRXAction = 6;
    Open(ChartOpeners().RefillRX);
}

void frmChart::MedsTab::cmdCancelRX_Click() {
    gnRXAction = 7;
    Open(ChartOpeners().RefillRX);
    if (!gbRXListUnchanged) f.GetPolvanMedData();
}

void frmChart::MedsTab::cmdReinstate_Click() {
    gnRXAction = 8;
    Open(ChartOpeners().RefillRX);
    if (!gbRXListUnchanged) f.GetPolvanMedData();
}

void frmChart::MedsTab::cmdPolvanMeds_Click() {
    Open(ChartOpeners().PolvanMeds);
}

// ---- Routines nothing calls --------------------------------------------------

void frmChart::GetMedData() {
    // Walks gaChartRecords from index 1 and sorts the "^" records by their second piece: MED rows
    // go to lvMedications and POV rows go to lvPOVs.
    zor::Screen::SetMousePointer(zor::vbHourglass);
    lvMedications.ListItems().Clear();
    for (size_t i = 1; i < gaChartRecords.size(); ++i) {
        const std::string &record = gaChartRecords[i];
        const std::string type = GetPiece(record, "^", 2);
        if (type == "MED") {
            // Piece 3 is the row text and pieces 7, 6 and 8 fill its next columns; the Tag keeps
            // the record's index i.
            zor::ListItem &row = lvMedications.ListItems().Add(-1, "", GetPiece(record, "^", 3));
            row.SetSubItem(1, GetPiece(record, "^", 7));
            row.SetSubItem(2, GetPiece(record, "^", 6));
            row.SetSubItem(3, GetPiece(record, "^", 8));
            // Dated by its own record, as a "POV" row is.
            row.SetSubItem(4, ConvertDT(GetPiece(record, "^", 1), "mmm d, yyyy@h:nn AMPM"));
            row.SetTag(std::to_string(i));
        } else if (type == "POV") {
            // POV rows show piece 1 as their date, with pieces 3 and 4 beside it.
            zor::ListItem &row = lvPOVs.ListItems().Add(
                -1, "", ConvertDT(GetPiece(record, "^", 1), "mm/dd/yy@hh:nn"));
            row.SetSubItem(1, GetPiece(record, "^", 3));
            row.SetSubItem(2, GetPiece(record, "^", 4));
        }
    }
    zor::Screen::SetMousePointer(zor::vbDefault);
}

int frmChart::MedsTab::GetLastRefill(const std::string &prescriptionIEN, std::string &lastRefill) {
    // Returns 0 and leaves lastRefill untouched when the record set cannot be made or opened.
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) return 0;
    file->put_File("PRESCRIPTION");
    // The IEN goes through rt::Val and the "0" format, so it is sent as a whole number.
    file->put_IEN(rt::Format(rt::Val(prescriptionIEN), "0"));
    file->put_Field("Refill Date", "52!.01");
    int16_t ok = 0;
    file->OpenFile(ok);
    if (!ok) return 0;
    std::string entries;
    // get_IENS gives the refill entries "^"-separated, and the last one's date is taken: "1^2^3"
    // gives 3 refills and the date of entry 3.
    file->get_IENS("Refill Date", entries);
    const int n = entries.empty() ? 0 : GetNumOfPieces(entries, "^");
    if (n > 0)
        lastRefill = ConvertDT(MedsValue(*file, "Refill Date", GetPiece(entries, "^", n)), "mm/dd/yy");
    int16_t closed = 0;
    file->CloseFile(closed);
    return n;
}

void frmChart::MedsTab::GetActiveMedications() {
    // No hourglass is set here, but the arrow is restored on every exit.
    PointerBack back;
    f.lvMedications.ListItems().Clear();
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        ErrMsg("Unable To Create RX File Object!");
        return;
    }
    vantor::IMFile &m = *file;
    m.put_File("V MEDICATION");
    // gnViewNumber caps the entries read; the start is the patient's IEN and the finish comes from
    // the data view range.
    m.put_Max(gnViewNumber);
    m.put_XRef("SC:MED|ZORSC1");
    m.put_Start(gsPatientIEN);
    m.put_Finish(VisitMedicationFinish(gsDataViewStart, gsDataViewEnd));
    m.put_Field("Medication", ".01");
    m.put_Field("Visit D/T", ".03");
    m.put_Field("SIG", ".05");
    m.put_Field("Qty", ".06");
    m.put_Field("Days", ".07");
    int16_t ok = 0;
    m.OpenFile(ok);
    if (!ok) return;
    // An empty first Medication value is taken to mean there are no entries.
    if (MedsValue(m, "Medication").empty()) {
        f.lvMedications.ListItems().Add(-1, "", "No Active Medication Data Found");
        return;
    }
    // Every batch, not the first alone.
    for (int16_t more = 0;;) {
        m.get_IsMore(more);
        int16_t got = 0;
        if (!more || (m.GetMore(got), !got)) break;
    }
    m.MoveFirst();
    for (int16_t eof = 0;;) {
        m.get_EOF(eof);
        if (eof) break;
        const std::string medication = MedsValue(m, "Medication");
        // Entries whose Medication value reads as a number are left out of the list.
        if (!rt::IsNumeric(medication)) {
            zor::ListItem &row = f.lvMedications.ListItems().Add(-1, "", medication);
            row.SetSubItem(1, MedsValue(m, "Qty"));
            row.SetSubItem(2, MedsValue(m, "SIG"));
            row.SetSubItem(3, MedsValue(m, "Days"));
            row.SetSubItem(4, ConvertDT(MedsValue(m, "Visit D/T"), "mmm d, yyyy@h:nn AMPM"));
            row.SetTag(MedsValue(m, "IEN"));
        }
        m.MoveNext();
    }
    m.MoveFirst();
    int16_t closed = 0;
    m.CloseFile(closed);
}

void frmChart::MedsTab::KeepLoadedRange(const std::string &start, const std::string &end) {
    auto shortDate = [](const std::string &text) {
        const auto date = rt::CDate(text);
        // Text that CDate parses is rewritten as "mm/dd/yyyy", so a one-digit month or day gains
        // its zero; anything else is kept as given.
        return date ? rt::Format(*date, "mm/dd/yyyy") : text;
    };
    loadedStart = shortDate(start);
    loadedEnd = shortDate(end);
}

void frmChart::MedsTab::LoadPharmacySiteParameters() {
    ReadPharmacySiteParameters(true);
}

} // namespace zorvane
