/*
 * Offers the patient's prescriptions for the action in gnRXAction: 6 lists refillable ones, 7
 * cancellable ones and 8 reinstatable ones. It then files the selected rows. Form_Load reloads the
 * prescription arrays and filters them into the list, with column 9 holding each row's array
 * element. Save builds a Filing whose row callback files one element, and FileSelectedRows walks
 * the selected rows, gathering each part's outcome in a Walk. progress_ keeps per-element state
 * between Saves, so a later Save sends only what is missing. unsettled_ tracks filings left in
 * doubt and settles them before anything new is filed. A refill may first make a visit of the day
 * and a visit medication, then file the refill entry and link the two.
 */
#include "zorvane/pharmacy/frmRefillRX.h"

#include "platform/forms/environment.h"
#include "platform/forms/msgbox.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "vantor/iserver.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/places.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/validation.h"
#include "zorvane/pharmacy/interactions.h"
#include "zorvane/pharmacy/pharmacywindow.h"
#include "zorvane/pharmacy/prescriptions.h"
#include "zorvane/pharmacy/refill.h"
#include "zorvane/startup/startup.h"

#include <cmath>
#include <optional>

namespace zorvane {

namespace {

const std::string kRefillCrLf = "\r\n";

// Element n of an array, "" past its end.
const std::string &RXElement(const std::vector<std::string> &a, int16_t n) {
    // The arrays are treated as 1-based with element 0 unused. For a vector of size 4, only n from
    // 1 to 3 read a value; any other n gives the shared empty string.
    static const std::string none;
    return n >= 1 && static_cast<size_t>(n) < a.size() ? a[static_cast<size_t>(n)] : none;
}

// The leading number of a text, 0 when it has none.
long RefillLeadingWhole(const std::string &text) {
    const double v = rt::Val(text);
    // Truncates toward zero, so "3.9" gives 3 and "-2.5" gives -2. Anything not finite, or of
    // magnitude 1e9 or more, gives 0 and never overflows a long.
    return std::isfinite(v) && std::fabs(v) < 1e9 ? static_cast<long>(v) : 0;
}

// The date prescription n is measured from: its last fill, else its issue
// date; none when it has neither.
std::optional<rt::DateTime> RefillSupplyStart(int16_t n) {
    // The last fill is tried first. A last fill that does not parse as a date falls through to the
    // issue date.
    for (const std::string *text : {&RXElement(gaRXLastFill, n), &RXElement(gaRXIssueDate, n)})
        if (!text->empty())
            if (auto d = rt::CDate(*text)) return d;
    return std::nullopt;
}

// Sets element n of an array the arrays hold.
void SetRefillElement(std::vector<std::string> &a, int16_t n, const std::string &value) {
    // Writes outside the arrays are ignored.
    if (n >= 1 && static_cast<size_t>(n) < a.size()) a[static_cast<size_t>(n)] = value;
}

// Whether element n is one of the prescriptions the arrays hold.
bool RXElementHeld(int16_t n) {
    // Bounded by both gnRXCount and the IEN array, so a stale count cannot index past the arrays.
    return n >= 1 && n <= gnRXCount && static_cast<size_t>(n) < gaRXIEN.size();
}

} // namespace

frmRefillRX::frmRefillRX() : Form("frmRefillRX") {
    SetCaption("Qorvel Zorvane - Refill RX");
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 9480, 6795);
    PlacePharmacyBanner(*this, panStatus);
    panStatus.Move(3510, 165, 3675, 300);
    cmdExit.Move(8460, 135, 975, 375);
    cmdExit.SetCancel(true);
    cmdOK.Move(240, 6240, 975, 375);
    cmdOK.SetDefault(true);
    frRX.Move(120, 600, 9330, 5400);
    frRX.SetForeColor(zor::RGB(128, 0, 0));
    lvMedications.Move(120, 240, 9075, 5025);
    lvMedications.SetView(zor::lvwReport);
    lvMedications.SetFullRowSelect(true);
    // Several rows can be chosen for one Save, and the selection stays visible while focus is
    // elsewhere.
    lvMedications.SetMultiSelect(true);
    lvMedications.SetHideSelection(false);

    cmdOK.Click = [this] { cmdOK_Click(); };
    cmdExit.Click = [this] { Unload(); };
    // Clicks, item clicks and key presses all re-check Save, so it is enabled exactly while some
    // row is selected.
    lvMedications.Click = [this] { EnableSave(); };
    lvMedications.ItemClick = [this](zor::ListItem &) { EnableSave(); };
    lvMedications.KeyPress = [this](int &) { EnableSave(); };
    lvMedications.ColumnClick = [this](zor::ColumnHeader &h) { SortListView(lvMedications, h); };
}

void frmRefillRX::Form_Load() {
    // While a filing is in doubt the selection stays as it was sent.
    unsettled_.Clear();
    unsettled_.ShowsIn(chartplace::kMedications);
    unsettled_.LockWhileKept(*this, {&cmdOK, &cmdExit});
    ReadsOfAction reads;
    vsElasticLight1.SetActive(true);
    SetFormWindowState(*this);
    ApplyKeysToControls(*this);
    // Starts true; ListRXs sets it false when no row is offered, and Form_Activate then unloads
    // the window.
    bHaveRXs = true;
    cmdOK.SetEnabled(false);
    zor::Screen::SetMousePointer(zor::vbHourglass);
    AddPrescriptionColumns(lvMedications, *this, {{"IEN", 5, '9'}, {"IDX", 5, '9'}});
    ShowPharmacyBanner(*this, panStatus);
    // Reset before the load, so the next line can tell whether this load itself succeeded.
    gbRXArraysLoaded = kFalse;
    LoadPatientPrescriptions();
    // True only when the arrays did not load because the server was not reached. It keeps
    // Form_Activate from also saying there is nothing to select.
    bRXsUnread = gbRXArraysLoaded == kFalse && ServerNotReached();
    switch (gnRXAction) {
    case 6:
        SetCaption("Qorvel Zorvane - Refill RX(s)");
        frRX.SetCaption(" Choose RX(s) To Refill ");
        ListRefillableRXs();
        break;
    case 7:
        SetCaption("Qorvel Zorvane - Cancel RX(s)");
        frRX.SetCaption(" Choose RX(s) To Cancel ");
        ListCancellableRXs();
        break;
    case 8:
        SetCaption("Qorvel Zorvane - Reinstate RX(s)");
        frRX.SetCaption(" Choose RX(s) To Reinstate ");
        ListReinstatableRXs();
        break;
    // Any other action lists nothing but leaves bHaveRXs true, so the window opens empty and Save
    // does nothing.
    default:
        break;
    }
}

// Restores the pointer that Form_Load set to the hourglass.
void frmRefillRX::Form_Activate() {
    zor::Screen::SetMousePointer(zor::vbDefault);
    if (!bHaveRXs) {
        if (!bRXsUnread) ErrMsg("No Medications to Select");
        Unload();
    }
}

void frmRefillRX::Form_Resize() {
    SyncWindowState(*this);
}

void frmRefillRX::EnableSave() {
    cmdOK.SetEnabled(!lvMedications.SelectedItems().empty());
}

void frmRefillRX::cmdOK_Click() {
    switch (gnRXAction) {
    case 6: RefillPrescriptions(); break;
    case 7: CancelPrescriptions(); break;
    case 8: ReinstatePrescriptions(); break;
    default: break;
    }
}

// ---- The lists ----------------------------------------------------------------

bool frmRefillRX::OpenRXForDrug(const std::string &drug) {
    // Looks for any prescription of the same drug that is active or non-verified. In the reinstate
    // list, element n is cancelled, so it never matches itself.
    for (int16_t m = 1; m <= gnRXCount; ++m)
        if (RXElement(gaRXDrugName, m) == drug &&
            (RXElement(gaRXStatus, m) == "ACTIVE" || RXElement(gaRXStatus, m) == "NON-VERIFIED"))
            return true;
    return false;
}

bool frmRefillRX::SupplyRemains(int16_t n) {
    const std::optional<rt::DateTime> start = RefillSupplyStart(n);
    if (!start) return false;
    // The days the prescription can still cover: refills left plus the fill in hand, times the
    // days supply. For example, 2 left at 30 days gives 90 days.
    const long days =
        (RefillLeadingWhole(RXElement(gaRXRefillsLeft, n)) + 1) * RefillLeadingWhole(RXElement(gaRXDaysSupply, n));
    const std::optional<rt::DateTime> limit = rt::DateAdd("d", days, *start);
    // The supply remains while that limit is not before today; a date that cannot be added gives
    // false.
    return limit && !(*limit < rt::Date());
}

bool frmRefillRX::Refillable(int16_t n) {
    const std::string &status = RXElement(gaRXStatus, n);
    if (status != "ACTIVE" && status != "NON-VERIFIED") return false;
    // Requires a positive number of refills left and a date to measure from.
    return RefillLeadingWhole(RXElement(gaRXRefillsLeft, n)) > 0 && RefillSupplyStart(n).has_value();
}

void frmRefillRX::ListRXs(const std::function<bool(int16_t)> &offered) {
    // Sorting is turned off so rows keep their added order, which runs from the highest element
    // down to element 1.
    lvMedications.SetSorted(false);
    lvMedications.ListItems().Clear();
    for (int16_t n = gnRXCount; n >= 1; --n) {
        if (!RXElementHeld(n) || !offered(n)) continue;
        zor::ListItem &row = lvMedications.ListItems().Add(-1, "", RXElement(gaRXNumber, n));
        // These fill subitems 1 to 8; subitem 9 holds the element number, which FileSelectedRows
        // reads back.
        const std::string *columns[] = {&RXElement(gaRXDrugName, n),  &RXElement(gaRXSig, n),
                                        &RXElement(gaRXStatus, n),    &RXElement(gaRXQty, n),
                                        &RXElement(gaRXIssueDate, n), &RXElement(gaRXLastFill, n),
                                        &RXElement(gaRXRefillsLeft, n), &RXElement(gaRXIEN, n)};
        for (int c = 0; c < 8; ++c)
            row.SetSubItem(c + 1, *columns[c]);
        row.SetSubItem(9, std::to_string(n));
    }
    if (lvMedications.ListItems().Count() == 0) bHaveRXs = false;
}

void frmRefillRX::ListRefillableRXs() {
    ListRXs(Refillable);
}

void frmRefillRX::ListCancellableRXs() {
    ListRXs([](int16_t n) {
        const std::string &status = RXElement(gaRXStatus, n);
        return status != "EXPIRED" && status != "CANCELLED";
    });
}

void frmRefillRX::ListReinstatableRXs() {
    ListRXs([](int16_t n) {
        // Offered only when it is cancelled, no open prescription of the same drug exists, and its
        // supply has not run out.
        return RXElement(gaRXStatus, n) == "CANCELLED" && !OpenRXForDrug(RXElement(gaRXDrugName, n)) &&
               SupplyRemains(n);
    });
}

// ---- The walk of every Save ------------------------------------------------------

void frmRefillRX::Walk::Say(const std::string &text) {
    // Empty texts are skipped, and so is any text already found inside the lead. Texts are joined
    // by a blank line, so "A" then "B" gives "A\r\n\r\nB", and a second "A" is dropped.
    if (text.empty() || lead.find(text) != std::string::npos) return;
    lead += (lead.empty() ? "" : kRefillCrLf + kRefillCrLf) + text;
}

void frmRefillRX::FileSelectedRows(const Filing &filing) {
    Walk walk;
    // What an earlier Save left in doubt is settled before anything is
    // filed: when it cannot be, nothing is.
    bool stopped = unsettled_.Settle() == Landing::Unknown;
    // An earlier error is taken into the lead and then cleared, so the row filings start with no
    // stale error.
    if (stopped) walk.Say(gsLastError);
    gsLastError.clear();
    zor::Screen::SetMousePointer(zor::vbHourglass);
    zor::ListItemList &rows = lvMedications.ListItems();
    const int count = rows.Count();
    for (int i = 1; i <= count; ++i) {
        zor::ListItem &row = rows(i);
        if (!row.Selected()) continue;
        // A subitem that is not a number gives 0, which is not held, so the row is skipped.
        const int16_t n = static_cast<int16_t>(RefillLeadingWhole(row.SubItem(9)));
        if (!RXElementHeld(n)) continue;
        // After a stop the rows left are named among what is not saved.
        if (stopped)
            filing.untried(n, walk);
        else
            stopped = !filing.row(n, walk);
    }
    zor::Screen::SetMousePointer(zor::vbDefault);
    // The shared record set is dropped after every walk; each Save makes a fresh one through
    // StartFiling.
    oRXFile.reset();
    // A part in doubt is named as such, whatever its row said of it.
    SaveParts parts;
    // Any part that unsettled_ still holds moves to the unknown list, whichever list the walk put
    // it in.
    auto sort = [&](const std::vector<std::string> &from, std::vector<std::string> &to) {
        for (const std::string &part : from)
            (unsettled_.Holds(part) ? parts.unknown : to).push_back(part);
    };
    sort(walk.parts.saved, parts.saved);
    sort(walk.parts.notSaved, parts.notSaved);
    sort(walk.parts.unknown, parts.unknown);
    unsettled_.AddTo(parts);
    if (!parts.Complete()) {
        std::string lead = walk.lead;
        // An intervention left in doubt when its window closed: no row
        // said why.
        if (lead.empty() && !parts.unknown.empty()) lead = kConnectionLostLead;
        if (!walk.refusals.empty()) {
            std::string text = filing.refusedTitle + kRefillCrLf;
            for (const std::string &line : walk.refusals)
                text += kRefillCrLf + line;
            // Refusals come first, under the filing's refused title, followed by the lead.
            lead = lead.empty() ? text : text + kRefillCrLf + kRefillCrLf + lead;
        }
        // The window stays with its selection: Save again files what is
        // missing, and nothing that stands.
        ErrMsg(UnfinishedSaveMessage(lead, parts, unsettled_.PlacesInDoubt()));
        return;
    }
    // A complete walk that filed nothing leaves the window open without a message. For example,
    // every selected row was skipped.
    if (walk.filed.empty()) return;
    std::string text = filing.filedTitle + kRefillCrLf;
    for (const std::string &number : walk.filed)
        text += kRefillCrLf + std::string(22, ' ') + number;
    InfoMsg(text);
    // The window closes only after a complete Save that filed at least one row.
    Unload();
}

// ---- Cancel and reinstate ----------------------------------------------------------

bool frmRefillRX::StartFiling(const std::string &noObject) {
    // The list is marked as changed before filing starts, even when no record set can be made.
    gbRXListUnchanged = kFalse;
    oRXFile = NewRecordSet();
    // Without a record set, the message is shown and the caller files nothing.
    if (!oRXFile) ErrMsg(noObject);
    return oRXFile != nullptr;
}

namespace {

std::string StatusChangePart(StatusChange change, const std::string &number) {
    return (change == StatusChange::Cancel ? "the cancellation of RX #" : "the reinstatement of RX #") + number;
}

} // namespace

void frmRefillRX::StatusChanged(int16_t n, StatusChange change) {
    // Marks the element as filed, so a later Save counts it without sending it again.
    progress_[n].filed = true;
    // A reinstatement files code 1: the arrays say what the server now
    // holds.
    SetRefillElement(gaRXStatus, n, change == StatusChange::Cancel ? "CANCELLED" : "NON-VERIFIED");
}

bool frmRefillRX::ChangeStatus(int16_t n, StatusChange change, const std::string &today, Walk &walk) {
    const bool cancel = change == StatusChange::Cancel;
    RowProgress &pr = progress_[n];
    const std::string number = RXElement(gaRXNumber, n);
    const std::string part = StatusChangePart(change, number);
    // Filed by an earlier Save, the row is counted again as filed and nothing is sent.
    if (pr.filed) {
        walk.parts.Add(part, Landing::Filed);
        walk.filed.push_back(number);
        return true;
    }
    // The interaction check runs only for a reinstatement, and only once per row across Saves.
    if (!cancel && !pr.checked) {
        int16_t element = n;
        std::string unread;
        pr.interventions.unsettled = &unsettled_;
        if (!CheckRefillInteractions(element, &unread, &pr.interventions)) {
            // A failed check with nothing unread leaves this row out and the walk goes on; an
            // unread text stops the walk.
            if (unread.empty()) return true;
            walk.Say(unread);
            walk.parts.Add(part, Landing::NotFiled);
            return false;
        }
        pr.checked = true;
    }
    vantor::IMFile &f = *oRXFile;
    const std::string ien = PrescriptionNumberText(RXElement(gaRXIEN, n));
    SetStatusChangeFields(f, ien);
    if (!OpenRecordSet(f)) {
        walk.Say(NotOpenLead(f, "prescription RX #" + RXElement(gaRXNumber, n),
                             cancel ? "Unable To Open PRESCRIPTION File For Cancellation!"
                                    : "Unable To Open PRESCRIPTION File For Reinstatement!"));
        walk.parts.Add(part, Landing::NotFiled);
        return false;
    }
    // A record without an RX number is reported and skipped, and the walk goes on.
    if (FieldValue(f, "RXNo").empty()) {
        ErrMsg("RX IEN " + RXElement(gaRXIEN, n) +
               (cancel ? " To Be Cancelled Is Not Valid!" : " To Be Reinstated Is Not Valid!"));
        CloseRecordSet(f);
        return true;
    }
    std::string refusal;
    // StatusChanged is handed to the filing and also called below on Filed; both calls set the
    // same values.
    const Landing landing = FileStatusChange(unsettled_, part, f, ien, change,
                                             cancel ? "Cancelled By Zorvane Cancel RX Option"
                                                    : "Reinstated By Zorvane Reinstate RX Option",
                                             today, refusal, [this, n, change] { StatusChanged(n, change); });
    CloseRecordSet(f);
    walk.parts.Add(part, landing);
    if (landing == Landing::Filed) {
        StatusChanged(n, change);
        walk.filed.push_back(number);
    } else if (refusal.empty()) {
        walk.Say(kConnectionLostLead);
    } else {
        walk.refusals.push_back("RX # " + number + ": " + refusal);
    }
    return true;
}

void frmRefillRX::CancelPrescriptions() {
    const std::string today = InternalToday();
    if (!StartFiling("File Object Could Not Be Created!")) return;
    Filing filing;
    filing.filedTitle = "The Following RX Numbers Have Been Canceled:";
    filing.refusedTitle = "The Following RX Numbers Could Not Be Canceled:";
    // today is captured by reference; FileSelectedRows runs within this function, so it stays
    // alive for every row.
    filing.row = [this, &today](int16_t n, Walk &walk) {
        return ChangeStatus(n, StatusChange::Cancel, today, walk);
    };
    // A row left untried counts as filed only when an earlier Save filed it.
    filing.untried = [this](int16_t n, Walk &walk) {
        walk.parts.Add(StatusChangePart(StatusChange::Cancel, RXElement(gaRXNumber, n)),
                       progress_[n].filed ? Landing::Filed : Landing::NotFiled);
    };
    FileSelectedRows(filing);
}

void frmRefillRX::ReinstatePrescriptions() {
    const std::string today = InternalToday();
    if (!StartFiling("File Object Could Not Be Created!")) return;
    Filing filing;
    filing.filedTitle = "The Following RX Numbers Have Been Reinstated:";
    filing.refusedTitle = "The Following RX Numbers Could Not Be Reinstated:";
    filing.row = [this, &today](int16_t n, Walk &walk) {
        return ChangeStatus(n, StatusChange::Reinstate, today, walk);
    };
    filing.untried = [this](int16_t n, Walk &walk) {
        walk.parts.Add(StatusChangePart(StatusChange::Reinstate, RXElement(gaRXNumber, n)),
                       progress_[n].filed ? Landing::Filed : Landing::NotFiled);
    };
    FileSelectedRows(filing);
}

// ---- Refill --------------------------------------------------------------------------

namespace {

std::string RefillDivision() {
    std::string division;
    // Empty when there is no server object.
    if (auto server = goServer.Get()) server->get_DUZ2(division);
    return division;
}

// Stages a value unless it is empty: an empty value files nothing.
void PutRefillValue(vantor::IMFile &f, const std::string &label, const std::string &iens,
              const std::string &value) {
    // For example, an empty division stages no Location at all.
    if (!value.empty()) f.put_Value(label, iens, value);
}

// Deletes one record; the server's text when it could not, "" when done.
std::string DeleteRefillRecord(const std::string &file, const std::string &ien) {
    std::shared_ptr<vantor::IMFile> f = NewRecordSet();
    if (!f) return FileObjectFailed(file, true);
    f->put_File(file);
    f->put_IEN(ien);
    f->put_Field(".01", ".01");
    // An unreached server gives "not read"; any other open failure gives the file's not-open text.
    if (!OpenRecordSet(*f))
        return ServerNotReached(*f) ? std::string("not read") : FileNotOpen(file, true);
    std::string error;
    // A missing record is reported as not found. Otherwise the error is the record set's last
    // error after Delete and Update, and an empty one counts as deleted.
    if (FieldValue(*f, "IEN").empty()) {
        error = file + " entry " + ien + " was not found.";
    } else {
        f->Delete();
        f->Update();
        f->get_LastError(error);
    }
    CloseRecordSet(*f);
    return error;
}

// Whether entry `ien` of `file` is on the server.
Landing EntryStands(const std::string &file, const std::string &ien) {
    EntryQuery query;
    query.file = file;
    query.ien = ien;
    query.fields = {{"FIRST", ".01"}};
    // Every entry matches, so the result says only whether the entry can be read.
    return AnyEntry(query, [](const EntryValues &) { return true; });
}

// The refill entries of the opened prescription record: their IENS, "^"
// between them.
std::string RefillEntries(vantor::IMFile &f) {
    std::string list;
    f.get_IENS("Refill Date", list);
    return list;
}

// Opens the patient's visits with the fields a visit is made with.
bool OpenPatientVisits(vantor::IMFile &f) {
    f.put_File("VISIT");
    // Reads up to 9999 visits through the AC index, starting and finishing at this patient.
    f.put_Max(9999);
    f.put_XRef("AC");
    f.put_Start(gsPatientIEN);
    f.put_Finish(gsPatientIEN);
    SetFields(f, {{"Visit Date/Time", ".01"},
                  {"Date Created", ".02"},
                  {"Patient Pointer", ".05-P"},
                  {"Location", ".06"},
                  {"Service Category", ".07"},
                  {"Date Last Modified", ".13"},
                  {"Created By", ".23"},
                  {"Last User", ".27"}});
    return OpenRecordSet(f);
}

// The opened visit at `visitTime`, "" when there is none.
std::string VisitIn(vantor::IMFile &f, const std::string &visitTime) {
    std::string visit;
    // When the first record has no visit time there are no visits. Otherwise the first visit whose
    // time matches is kept.
    if (!FieldValue(f, "Visit Date/Time").empty())
        ForEachRecord(f, true, [&] {
            if (visit.empty() && FieldValue(f, "Visit Date/Time") == visitTime) visit = FieldValue(f, "IEN");
        });
    return visit;
}

// The patient's visit at `visitTime` read afresh; nothing when her visits
// cannot be read.
std::optional<std::string> VisitAt(const std::string &visitTime) {
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    // No value when the visits cannot be read; "" when they were read and none stands at that
    // time.
    if (!file || !OpenPatientVisits(*file)) return std::nullopt;
    const std::string visit = VisitIn(*file, visitTime);
    CloseRecordSet(*file);
    return visit;
}

} // namespace

bool frmRefillRX::RefillTooEarly(int16_t n) {
    int16_t open = 0;
    // A true result lets the refill go on. False comes from a closed record set, no date to
    // measure from, or a No answer.
    if (oRXFile) oRXFile->get_IsFileOpen(open);
    if (!open) return false;
    const long d = RefillLeadingWhole(RXElement(gaRXDaysSupply, n));
    const std::optional<rt::DateTime> start = RefillSupplyStart(n);
    if (!start) return false;
    const int64_t s = rt::DateDiff("d", *start, rt::Date()).value_or(0);
    // Past the days supply, the refill goes on without asking. For example, a 30-day supply last
    // filled 20 days ago asks first; a date difference that cannot be worked out counts as 0 days.
    if (s >= d) return true;
    const std::string question =
        "Refill Requested Less Than " + RXElement(gaRXDaysSupply, n) + " Days After Last Fill Date!" +
        kRefillCrLf + kRefillCrLf + "RX #: " + RXElement(gaRXNumber, n) + kRefillCrLf + "Drug: " + RXElement(gaRXDrugName, n) +
        kRefillCrLf + "Qty: " + RXElement(gaRXQty, n) + kRefillCrLf + "Issued: " + RXElement(gaRXIssueDate, n) + kRefillCrLf +
        "Filled: " + RXElement(gaRXLastFill, n) + kRefillCrLf + "Days Since LastFill: " + std::to_string(s) +
        kRefillCrLf + kRefillCrLf + std::string(26, ' ') + "CONTINUE?";
    return GetYesOrNo(question) == zor::vbYes;
}

namespace {

// The visit made for a refill's visit medication is named apart: while it
// is in doubt the visit medication is not made.
const char *const kVisitOfTheDayPart = "the visit of the day";

// The lead of a message about a filing that did not stand: the server's
// refusal after `refused`, or the lost connection.
std::string RefillFilingLead(const std::string &error, const std::string &refused) {
    // An empty error, or one that means no reply, is reported as the lost connection; anything
    // else follows the refused text.
    return !error.empty() && !NoReplyError(error) ? refused + error : std::string(kConnectionLostLead);
}

} // namespace

Landing frmRefillRX::AddRefillVisitMedication(int16_t n, const std::string &today, RowProgress &pr, Walk &walk) {
    const std::string number = RXElement(gaRXNumber, n);
    // The pharmacy's visit of the day stands at noon.
    const std::string visitTime = today + ".12";
    std::string visit;
    {
        std::shared_ptr<vantor::IMFile> file = NewRecordSet();
        if (!file) return Landing::NotFiled;
        vantor::IMFile &f = *file;
        if (!OpenPatientVisits(f)) {
            walk.Say(NotOpenLead(f, "the patient's visits", FileNotOpen("VISIT", true)));
            return Landing::NotFiled;
        }
        // An existing visit at noon is reused; then nothing is made and visitMade stays empty.
        visit = VisitIn(f, visitTime);
        if (visit.empty()) {
            const std::string duz = ServerDUZ();
            f.AddNew();
            f.put_Value("Visit Date/Time", "0", visitTime);
            f.put_Value("Date Created", "0", today);
            f.put_Value("Patient Pointer", "0", gsPatientIEN);
            PutRefillValue(f, "Location", "0", RefillDivision());
            f.put_Value("Service Category", "0", "A");
            f.put_Value("Date Last Modified", "0", today);
            PutRefillValue(f, "Created By", "0", duz);
            PutRefillValue(f, "Last User", "0", duz);
            std::string error;
            auto found = std::make_shared<std::string>();
            // Her visits were read first and none stood at noon: the visit
            // at noon is the one.
            const Landing landing = unsettled_.File({
                kVisitOfTheDayPart, visitTime, nullptr,
                [&] {
                    const Landing l = UpdateLanding(f, error);
                    if (l == Landing::Filed) visit = FieldValue(f, "IEN");
                    return l;
                },
                [visitTime, found](const std::string &) {
                    // The read-back looks again for the noon visit. Unreadable visits give
                    // Unknown, none gives NotFiled, and a found one gives Filed and is kept for
                    // the settle callback.
                    const std::optional<std::string> again = VisitAt(visitTime);
                    if (again) *found = *again;
                    return !again ? Landing::Unknown : found->empty() ? Landing::NotFiled : Landing::Filed;
                },
                [this, n, found] { progress_[n].visitMade = *found; }});
            CloseRecordSet(f);
            if (landing != Landing::Filed) {
                walk.Say(RefillFilingLead(error, "The Visit Of The Day Could Not Be Added: "));
                // Without its visit the visit medication is not made.
                return Landing::NotFiled;
            }
            // The visit comes from the filing's IEN, or else from the read-back.
            if (visit.empty()) visit = *found;
            // Recorded so the visit can be removed if its visit medication is not made.
            pr.visitMade = visit;
        } else {
            CloseRecordSet(f);
        }
    }

    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) return Landing::NotFiled;
    vantor::IMFile &f = *file;
    f.put_File("V MEDICATION");
    f.put_Max(2);
    SetFields(f, {{"Drug", ".01"},
                  {"Patient Pointer", ".02"},
                  {"Visit Pointer", ".03"},
                  {"SIG", ".05"},
                  {"Qty", ".06"},
                  {"Days", ".07"},
                  {"Provider", "1202"},
                  {"Order Date", "1211"}});
    // A visit made for a visit medication that is not made goes again.
    const std::string orphaned = "RX #" + number +
                                 " Has No Visit Medication, And The Visit Made For It "
                                 "Could Not Be Removed:";
    if (!OpenRecordSet(f)) {
        walk.Say(NotOpenLead(f, "the visit medications", "Unable To Open V Med File!"));
        // visitMade is cleared only when its removal succeeds. A reused visit leaves it empty, so
        // nothing is removed.
        if (RemoveRefillLink("", pr.visitMade, orphaned)) pr.visitMade.clear();
        return Landing::NotFiled;
    }
    // Taken from the prescription record that RefillRow has opened in oRXFile.
    const std::string drug = FieldValue(*oRXFile, "Drug-P");
    f.AddNew();
    PutRefillValue(f, "Drug", "0", drug);
    f.put_Value("Patient Pointer", "0", gsPatientIEN);
    f.put_Value("Visit Pointer", "0", visit);
    PutRefillValue(f, "SIG", "0", RXElement(gaRXSig, n));
    PutRefillValue(f, "Qty", "0", RXElement(gaRXQty, n));
    PutRefillValue(f, "Days", "0", RXElement(gaRXDaysSupply, n));
    PutRefillValue(f, "Provider", "0", FieldValue(*oRXFile, "Provider-P"));
    f.put_Value("Order Date", "0", today);
    std::string error;
    auto found = std::make_shared<std::string>();
    gsLastError.clear();
    const Landing landing = unsettled_.File({
        MedicationPart(number), drug,
        // The entry the filing adds is numbered above the last one now.
        [] { return LastEntryOf("V MEDICATION"); },
        [&] {
            const Landing l = UpdateLanding(f, error);
            // The new IEN is stored first, and the read-back's find is used only when the filing
            // gave none.
            if (l == Landing::Filed) pr.medication = FieldValue(f, "IEN");
            return l;
        },
        [this, drug, visit, found](const std::string &last) { return MedicationOnServer(last, drug, visit, *found); },
        [this, n, found] { progress_[n].medication = *found; }});
    CloseRecordSet(f);
    if (landing == Landing::Filed) {
        if (pr.medication.empty()) pr.medication = *found;
        return landing;
    }
    // In doubt, the visit is not removed, so the later read-back can still match against it.
    if (landing == Landing::Unknown) {
        // Looked for before anything is filed again; the visit stays for it.
        walk.Say(kConnectionLostLead);
        return landing;
    }
    // Not sent without the last entry read first, refused, or not there.
    walk.Say(!gsLastError.empty() ? gsLastError
                                  : RefillFilingLead(error, "The Visit Medication Could Not Be Added: "));
    gsLastError.clear();
    if (RemoveRefillLink("", pr.visitMade, orphaned)) pr.visitMade.clear();
    return Landing::NotFiled;
}

Landing frmRefillRX::MedicationOnServer(const std::string &last, const std::string &drug, const std::string &visit,
                                        std::string &found) {
    EntryQuery query;
    query.file = "V MEDICATION";
    query.fields = {{"DRUG", ".01"}, {"PATIENT", ".02"}, {"VISIT", ".03"}};
    // The patient screen is added only when the IEN is a whole entry number.
    if (IsWholeEntryNumber(gsPatientIEN)) query.screen = "WEXV(WEXFILE,.02)=" + gsPatientIEN;
    // A read that fails gives Unknown, so the outcome stays in doubt.
    const auto records = EntriesAfter(query, last);
    if (!records) return Landing::Unknown;
    for (const EntryValues &r : *records) {
        // An entry must match the drug and the patient, and also the visit when one is given.
        if (r.at("DRUG-P") != drug || r.at("PATIENT-P") != gsPatientIEN || (!visit.empty() && r.at("VISIT-P") != visit))
            continue;
        // One this window made for another prescription is not this one's.
        bool known = false;
        // Skips any entry already recorded as a medication in progress_, for any element.
        for (const auto &[element, progress] : progress_)
            known = known || progress.medication == r.at("IEN");
        if (known) continue;
        found = r.at("IEN");
        return Landing::Filed;
    }
    return Landing::NotFiled;
}

bool frmRefillRX::RemoveRefillLink(const std::string &medication, const std::string &visit,
                                   const std::string &failed) {
    // Each failed deletion adds a line naming its file and IEN. Empty IENs are skipped, so with
    // both empty the result is true.
    std::string failures;
    if (!medication.empty()) {
        const std::string error = DeleteRefillRecord("V MEDICATION", medication);
        if (!error.empty()) failures += kRefillCrLf + "V MEDICATION " + medication + ": " + error;
    }
    if (!visit.empty()) {
        const std::string error = DeleteRefillRecord("VISIT", visit);
        if (!error.empty()) failures += kRefillCrLf + "VISIT " + visit + ": " + error;
    }
    if (failures.empty()) return true;
    ErrMsg(CauseFirst(failed + kRefillCrLf + failures));
    return false;
}

// The refill is the entry that is now present but was not in before. For example, before "1^2" and
// now "1^2^3" gives "3"; with several new entries, the last one wins.
Landing frmRefillRX::RefillOnServer(const std::string &ien, const std::string &before, std::string &found) {
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) return Landing::Unknown;
    file->put_File("PRESCRIPTION");
    file->put_IEN(ien);
    file->put_Field("Refill Date", "52!.01");
    // A record set that cannot be made or opened gives Unknown, never NotFiled.
    if (!OpenRecordSet(*file)) return Landing::Unknown;
    const std::string now = RefillEntries(*file);
    CloseRecordSet(*file);
    found.clear();
    for (int i = 1; i <= GetNumOfPieces(now, "^"); ++i) {
        const std::string entry = GetPiece(now, "^", i);
        bool old = false;
        for (int k = 1; k <= GetNumOfPieces(before, "^") && !old; ++k)
            old = GetPiece(before, "^", k) == entry;
        if (!old) found = entry;
    }
    return found.empty() ? Landing::NotFiled : Landing::Filed;
}

Landing frmRefillRX::LinkRefill(int16_t n, const std::string &ien, RowProgress &pr, Walk &walk) {
    // The refill's entry: the one its filing added.
    std::string entry;
    // Finds the refill entry filed earlier. Without it, nothing can be linked and the row is not
    // linked.
    const Landing refill = SettleLostFiling([&] { return RefillOnServer(ien, pr.refillsBefore, entry); });
    if (refill != Landing::Filed) {
        walk.Say(kConnectionLostLead);
        return Landing::NotFiled;
    }
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) return Landing::NotFiled;
    vantor::IMFile &f = *file;
    f.put_File("PRESCRIPTION");
    f.put_IEN(ien);
    f.put_Field("Refill Polvan Link", "52!9999999.11");
    if (!OpenRecordSet(f)) {
        walk.Say(NotOpenLead(f, "the refills of RX #" + RXElement(gaRXNumber, n),
                             FileNotOpen("PRESCRIPTION", true)));
        return Landing::NotFiled;
    }
    f.Edit();
    // Sets the link field of that refill entry to the visit medication's IEN.
    f.put_Value("Refill Polvan Link", entry, pr.medication);
    std::string error;
    const Landing landing = unsettled_.File({
        MedicationPart(RXElement(gaRXNumber, n)), pr.medication, nullptr,
        [&] { return UpdateLanding(f, error); },
        [ien, entry, medication = pr.medication](const std::string &) {
            std::shared_ptr<vantor::IMFile> again = NewRecordSet();
            if (!again) return Landing::Unknown;
            again->put_File("PRESCRIPTION");
            again->put_IEN(ien);
            again->put_Field("Refill Polvan Link", "52!9999999.11");
            if (!OpenRecordSet(*again)) return Landing::Unknown;
            // The link counts as standing when either the pointer value or the plain value equals
            // the medication.
            const bool linked = FieldValue(*again, "Refill Polvan Link-P", entry) == medication ||
                                FieldValue(*again, "Refill Polvan Link", entry) == medication;
            CloseRecordSet(*again);
            return linked ? Landing::Filed : Landing::NotFiled;
        },
        [this, n] { progress_[n].linked = true; }});
    CloseRecordSet(f);
    if (landing == Landing::Filed)
        pr.linked = true;
    else
        walk.Say(RefillFilingLead(error, "The Refill Could Not Be Linked To Its Visit Medication: "));
    return landing;
}

void frmRefillRX::RefillFiled(int16_t n, const std::string &link) {
    RowProgress &pr = progress_[n];
    // Found by its read-back, it was taken in there already.
    if (pr.filed) return;
    pr.filed = true;
    // Linked when a visit medication was staged as the link.
    pr.linked = !link.empty();
    pr.visitMade.clear();
    SetRefillElement(gaRXLastFill, n, rt::Format(rt::Date(), "mm/dd/yy"));
    const long left = RefillLeadingWhole(RXElement(gaRXRefillsLeft, n)) - 1;
    // Never below 0. For example, "3" becomes "2" and "0" stays 0.
    SetRefillElement(gaRXRefillsLeft, n, std::to_string(left < 0 ? 0 : left));
}

void frmRefillRX::AccountRefill(int16_t n, Landing refill, Landing medication, Walk &walk) {
    const RowProgress &pr = progress_[n];
    const std::string number = RXElement(gaRXNumber, n);
    walk.parts.Add(RefillPart(number), refill);
    // The visit medication is accounted only when gbPolvanRunning is set.
    const bool polvan = gbPolvanRunning;
    if (polvan) {
        if (pr.linked)
            walk.parts.Add(MedicationPart(number), Landing::Filed);
        else if (medication == Landing::NotFiled && !pr.medication.empty())
            // It stands without its refill's link.
            walk.parts.notSaved.push_back("the rest of " + MedicationPart(number));
        else
            walk.parts.Add(MedicationPart(number), medication);
    }
    // A number is listed as filed only when its refill stands and, when the site keeps visit
    // medications, it is linked.
    if (refill == Landing::Filed && (!polvan || pr.linked)) walk.filed.push_back(number);
}

bool frmRefillRX::RefillRow(int16_t n, const std::string &today, Walk &walk) {
    RowProgress &pr = progress_[n];
    const std::string number = RXElement(gaRXNumber, n);
    const bool polvan = gbPolvanRunning;
    // What became of the visit medication (with its link), when the site
    // keeps one.
    Landing medication = pr.linked ? Landing::Filed : Landing::NotFiled;
    auto account = [&](Landing refill) { AccountRefill(n, refill, medication, walk); };
    // A refill filed and linked by an earlier Save is only accounted.
    if (pr.filed && (!polvan || pr.linked)) {
        account(Landing::Filed);
        return true;
    }
    // The one shared record set is pointed at this prescription and its fields for each row.
    vantor::IMFile &f = *oRXFile;
    const std::string ien = PrescriptionNumberText(RXElement(gaRXIEN, n));
    f.put_File("PRESCRIPTION");
    f.put_IEN(ien);
    SetFields(f, {{"Provider", "4-P"},
                  {"Drug", "6-P"},
                  {"Remarks", "12"},
                  {"Expiration Date", "26"},
                  {"Refill Date", "52!.01"},
                  {"Refill Qty", "52!1"},
                  {"Refill Days Supply", "52!1.1"},
                  {"Refill Remarks", "52!3"},
                  {"Refill Clerk", "52!6"},
                  {"Refill Login", "52!7"},
                  {"Refill Division", "52!8"},
                  {"Refill Dispensed", "52!10.1"},
                  {"Refill Expiration", "52!13"},
                  {"Refill Provider", "52!15"},
                  {"Refill Polvan Link", "52!9999999.11"},
                  {"Status", "100"}});
    if (!OpenRecordSet(f)) {
        walk.Say(
            NotOpenLead(f, "prescription RX #" + number, "Prescription File Unable To Be Opened!"));
        // A refill that an earlier Save filed is still counted as filed.
        account(pr.filed ? Landing::Filed : Landing::NotFiled);
        return false;
    }
    // Reported and skipped; the walk goes on.
    if (FieldValue(f, "IEN").empty()) {
        // No record to add the refill to: none is made.
        ErrMsg("RX IEN " + RXElement(gaRXIEN, n) + " To Be Refilled Is Not Valid!");
        CloseRecordSet(f);
        return true;
    }
    // Asked once: Save again after a save that stopped asks nothing again.
    if (!pr.checked) {
        int16_t element = n;
        std::string unread;
        pr.interventions.unsettled = &unsettled_;
        // The interaction check runs only when the early-refill check lets the refill go on. A No
        // answer or a declined check skips this row.
        if (!RefillTooEarly(n) || !CheckRefillInteractions(element, &unread, &pr.interventions)) {
            CloseRecordSet(f);
            if (unread.empty()) return true;
            walk.Say(unread);
            account(Landing::NotFiled);
            return false;
        }
        pr.checked = true;
    }
    // A visit medication made by an earlier save that is gone since is made
    // again.
    if (!pr.filed && !pr.medication.empty() && EntryStands("V MEDICATION", pr.medication) == Landing::NotFiled)
        pr.medication.clear();
    // The visit medication is made before the refill entry, so the entry can carry its link.
    if (polvan && !pr.linked && pr.medication.empty())
        medication = AddRefillVisitMedication(n, today, pr, walk);

    // A refill filed earlier without its link is linked now, without filing the refill again.
    if (pr.filed) {
        // The refill stands without its visit medication: it is linked now.
        if (polvan && !pr.linked && !pr.medication.empty()) medication = LinkRefill(n, ien, pr, walk);
        CloseRecordSet(f);
        account(Landing::Filed);
        return true;
    }

    // A snapshot of the refill entries taken before filing; the read-back finds the new one
    // against it.
    const std::string before = RefillEntries(f);
    // Stages a new refill subentry under the prescription.
    const std::string entry = ien + ",+1";
    const std::string link = pr.medication;
    f.Edit();
    f.put_Value("Status", "0", "1");
    f.put_Value("Refill Date", entry, today);
    PutRefillValue(f, "Refill Qty", entry, RXElement(gaRXQty, n));
    PutRefillValue(f, "Refill Days Supply", entry, RXElement(gaRXDaysSupply, n));
    PutRefillValue(f, "Refill Remarks", entry, FieldValue(f, "Remarks"));
    PutRefillValue(f, "Refill Clerk", entry, ServerDUZ());
    f.put_Value("Refill Login", entry, today);
    PutRefillValue(f, "Refill Division", entry, gsOutpatientSiteIEN);
    f.put_Value("Refill Dispensed", entry, today);
    PutRefillValue(f, "Refill Expiration", entry, FieldValue(f, "Expiration Date"));
    PutRefillValue(f, "Refill Provider", entry, FieldValue(f, "Provider-P"));
    PutRefillValue(f, "Refill Polvan Link", entry, link);
    // Kept so that a later Save's LinkRefill can still tell which entry this refill added.
    pr.refillsBefore = before;
    std::string refusal;
    const Landing landing = unsettled_.File({
        RefillPart(number), today,
        // The refill entries the record held before: the refill is one
        // they do not hold.
        [before]() -> std::optional<std::string> { return before; },
        [&] { return UpdateLanding(f, refusal); },
        [this, ien](const std::string &held) {
            std::string found;
            return RefillOnServer(ien, held, found);
        },
        [this, n, link] { RefillFiled(n, link); }});
    CloseRecordSet(f);
    if (landing == Landing::Filed) {
        RefillFiled(n, link);
        account(Landing::Filed);
        return true;
    }
    // In doubt, nothing made for the refill is removed, and the walk continues.
    if (landing == Landing::Unknown) {
        walk.Say(kConnectionLostLead);
        // Its link to the visit medication is in doubt with it.
        if (!pr.medication.empty()) medication = Landing::Unknown;
        account(landing);
        return true;
    }
    if (refusal.empty() || NoReplyError(refusal))
        walk.Say(kConnectionLostLead);
    else
        walk.refusals.push_back("RX # " + number + ": " + refusal);
    // What was made for a refill that is not filed goes again.
    if (!pr.medication.empty() || !pr.visitMade.empty()) {
        // Removal that succeeds leaves the medication NotFiled; removal that fails leaves it
        // Unknown.
        if (RemoveRefillLink(pr.medication, pr.visitMade,
                             "The Entries Made For A Refill That Was Not Filed Could Not Be Removed:")) {
            pr.medication.clear();
            pr.visitMade.clear();
            medication = Landing::NotFiled;
        } else {
            medication = Landing::Unknown;
        }
    }
    account(Landing::NotFiled);
    return true;
}

void frmRefillRX::RefillPrescriptions() {
    const std::string today = InternalToday();
    if (!StartFiling("Prescription File Object Unable To Be Created!")) return;
    Filing filing;
    filing.filedTitle = "The Following RX Numbers Have Been Refilled:";
    filing.refusedTitle = "The Following RX Numbers Could Not Be Refilled:";
    filing.row = [this, &today](int16_t n, Walk &walk) { return RefillRow(n, today, walk); };
    // An untried row counts its medication as not filed.
    filing.untried = [this](int16_t n, Walk &walk) {
        AccountRefill(n, progress_[n].filed ? Landing::Filed : Landing::NotFiled, Landing::NotFiled, walk);
    };
    FileSelectedRows(filing);
}

// These texts are part names that the walk and unsettled_ match on, so each one must read the same
// on every call, for example "the refill of RX #123".
std::string frmRefillRX::RefillPart(const std::string &number) {
    return "the refill of RX #" + number;
}

std::string frmRefillRX::MedicationPart(const std::string &number) {
    return "the visit medication of RX #" + number;
}

void ShowRefillRX() {
    // The window lives on this function's stack, and Show returns only when the modal window
    // closes.
    frmRefillRX window;
    window.Show(zor::vbModal);
}

} // namespace zorvane
