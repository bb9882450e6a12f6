// "Assign Polvan Visit" and the Polvan link request.
#include "zorvane/behavioral/frmAssignPolvan.h"
#include "zorvane/behavioral/bhroutines.h"

#include "vantor/imfile.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/formstate.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/validation.h"

namespace zorvane {

namespace {

constexpr const char *kPolvanFile = "VISIT";
constexpr const char *kLinkProcedure = "ZORBH POLVAN LINK ADD/EDIT";

// Wraps the text in double quotes and doubles each quote inside it. For example, a"b becomes
// "a""b", so the screen reads the whole value as one literal.
std::string Quoted(const std::string &text) {
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

} // namespace

std::string PolvanVisitScreen(const std::string &location, const std::string &clinic) {
    // With location 12 and clinic 34 this gives WEXV(WEXFILE,.06)="12"&(WEXV(WEXFILE,.08)="34").
    return "WEXV(WEXFILE,.06)=" + Quoted(location) + "&(WEXV(WEXFILE,.08)=" + Quoted(clinic) + ")";
}

std::string PolvanVisitTime(const std::string &internalDateTime) {
    const size_t dot = internalDateTime.find('.');
    // With no "." there is no time, and the padding below turns the empty text into "0000".
    std::string time = dot == std::string::npos ? "" : internalDateTime.substr(dot + 1);
    // Seconds, when the server sends them, are not shown.
    if (time.size() > 4) time.resize(4);
    while (time.size() < 4) time += '0';
    return time;
}

Landing PolvanLinkOnServer(const std::string &recordIEN, const std::string &polvanIEN) {
    EntryQuery query;
    query.file = "KELVO RECORD";
    query.ien = recordIEN;
    query.fields = {{"POLVAN VISIT", ".16"}};
    return AnyEntry(query, [&](const EntryValues &r) {
        // A match needs the IEN to be this record and a non-empty link. An empty polvanIEN accepts
        // any linked visit; a named one must equal the link.
        const std::string linked = r.at("POLVAN VISIT-P");
        return r.at("IEN") == recordIEN && !linked.empty() &&
               (polvanIEN.empty() || linked == polvanIEN);
    });
}

Landing SendPolvanLink(const std::string &recordIEN, const std::optional<std::string> &polvanIEN,
                       std::string &errorText, std::string *reply) {
    errorText.clear();
    if (reply) reply->clear();
    // Without polvanIEN only the record number goes out. With an empty one, "123^" is sent, which
    // asks the server to make a visit.
    const std::string parameter = polvanIEN ? recordIEN + "^" + *polvanIEN : recordIEN;
    const FilingReply sent = SendFiling(std::string(kLinkProcedure) + "^" + parameter);
    if (!sent.sent || sent.lost) {
        // Never sent again by itself: the record is read to see whether it
        // is linked.
        const Landing landing = !sent.sent ? Landing::NotFiled : SettleLostFiling([&] {
            return PolvanLinkOnServer(recordIEN, polvanIEN.value_or(""));
        });
        if (landing != Landing::Filed)
            errorText = !sent.sent ? kNoConnectionLead : kConnectionLostLead;
        return landing;
    }
    // CheckCallReply fills errorText for a reply it rejects; an empty errorText means the server
    // took the link.
    const std::string answer = CheckCallReply(sent.reply, errorText);
    if (reply) *reply = answer;
    if (errorText.empty()) return Landing::Filed;
    // Some servers answer the link with a plain "1" dressed as a decimal.
    std::string first = ReplyRecord(answer, 1);
    // For example, "1." becomes "1" and counts as filed.
    std::erase(first, '.');
    if (first != "1") return Landing::NotFiled;
    errorText.clear();
    return Landing::Filed;
}

frmAssignPolvan::frmAssignPolvan() : Form("frmAssignPolvan") {
    SetCaption("Assign Polvan Visit");
    StartUpPosition = zor::StartUpCenterScreen;
    ShowInTaskbar = false;
    Move(0, 0, 11760, 5580);
    lblTitle.Move(120, 120, 11400, 375);
    lblTitle.SetFontBold(true);
    lblTitle.SetFontSize(12);
    lblTitle.SetAlignment(2);
    Frame2.Move(120, 600, 11400, 3300);
    lvVisit.Move(120, 300, 11160, 2880);
    lvVisit.SetView(zor::lvwReport);
    lvVisit.SetHideSelection(false);
    Frame3.Move(120, 4020, 11400, 960);
    cmdOK.Move(2880, 360, 1575, 435);
    cmdNew.Move(4920, 360, 1575, 435);
    cmdCancel.Move(6960, 360, 1575, 435);

    lvVisit.DblClick = [this] { ChooseSelectedRow(); };
    lvVisit.KeyPress = [this](int &keyAscii) {
        // Only Enter (13) chooses. The key is set to 0 so it goes no further.
        if (keyAscii != 13) return;
        keyAscii = 0;
        ChooseSelectedRow();
    };
    lvVisit.ColumnClick = [this](zor::ColumnHeader &header) { SortListView(lvVisit, header); };
    // "Select" names a row: it is enabled only while one is selected.
    lvVisit.ItemClick = [this](zor::ListItem &) { cmdOK.SetEnabled(lvVisit.Enabled() && lvVisit.SelectedItem()); };
    cmdOK.Click = [this] { ChooseSelectedRow(); };
    // New hands back "", meaning a new Polvan visit, and Cancel hands back "Cancel". These are the
    // two answers in sIEN that are not rows.
    cmdNew.Click = [this] { Choose(""); };
    cmdCancel.Click = [this] { Choose("Cancel"); };
}

frmAssignPolvan::~frmAssignPolvan() {
    // This only acts when Form_Unload has not already closed and reset the set.
    if (oVisitFile) CloseRecordSet(*oVisitFile);
}

void frmAssignPolvan::Choose(const std::string &ien) {
    sIEN = ien;
    // Hiding the buttons is what CheckChoicePending tests. Once they are hidden, the Unload below
    // passes Form_QueryUnload.
    cmdOK.SetVisible(false);
    cmdNew.SetVisible(false);
    cmdCancel.SetVisible(false);
    Unload();
}

void frmAssignPolvan::ChooseSelectedRow() {
    // The list is disabled by ShowNoMatches, whose rows are notices rather than visits.
    if (!lvVisit.Enabled()) return;
    zor::ListItem *row = lvVisit.SelectedItem();
    if (!row) return;
    Choose(row->SubItem(kIENColumn));
}

void frmAssignPolvan::Form_Load() {
    SetFormWindowState(*this);
    vsElasticLight1.SetActive(true);
    // Both outputs are reset on each load, so an earlier choice never leaks into this one.
    sIEN.clear();
    bListUnread = false;

    oVisitFile = NewRecordSet();
    if (!oVisitFile) {
        // Loading stops here with sIEN empty and gsLastError holding the reason.
        gsLastError = FileObjectFailed(kPolvanFile, false);
        return;
    }

    // Short columns are measured in "X" widths and name columns in narrower "I" widths. The IEN
    // column's width of 0 hides it.
    const int x = TextWidth("X"), i = TextWidth("I");
    SetFullRowSelect(lvVisit);
    lvVisit.ListItems().Clear();
    lvVisit.ColumnHeaders().Clear();
    lvVisit.ColumnHeaders().Add(-1, "", "Date", 5 * x);
    lvVisit.ColumnHeaders().Add(-1, "", "Time", 5 * x);
    lvVisit.ColumnHeaders().Add(-1, "", "Location", 15 * x);
    lvVisit.ColumnHeaders().Add(-1, "", "Provider", 27 * i);
    lvVisit.ColumnHeaders().Add(-1, "", "Clinic", 30 * i);
    lvVisit.ColumnHeaders().Add(-1, "", "Polvan Service Category", 33 * i);
    lvVisit.ColumnHeaders().Add(-1, "", "IEN", 0);

    vantor::IMFile &file = *oVisitFile;
    file.put_File(kPolvanFile);
    file.put_XRef("SC:VSDTRNG|ZORSC2");
    file.put_Start(gsPatientIEN);
    // Start is the patient. Finish is the visit date on both sides of "`", so only that one day is
    // read.
    file.put_Finish(sVisitDate + "`" + sVisitDate);
    // The fields hold entry numbers: a screen on the names would pass nothing.
    file.put_Screen(PolvanVisitScreen(sLocationIEN, sClinicIEN));
    file.put_FieldAttributes(1);
    SetFields(file, {{"VisitDateTime", ".01"},
                     {"EncounterLocation", ".06"},
                     {"ServiceCategory", ".07"},
                     {"Clinic", ".08"},
                     {"Provider", "88888"}});
    // Without the list no Polvan visit is made unasked: the save stops as
    // after "Cancel", the visit form stays open and says why.
    if (!OpenToRead(oVisitFile, "", &bListUnread)) {
        Choose("Cancel");
        return;
    }
    std::string categoryDef;
    file.get_FieldDef("ServiceCategory", categoryDef);
    // `whole` is false when the walk stopped before the end of the records.
    const bool whole = ForEachRecord(file, true, [&] {
        const std::string when = FieldValue(file, "VisitDateTime");
        zor::ListItem &row = lvVisit.ListItems().Add(-1, "", ConvertDateText(when, true));
        row.SetSubItem(1, PolvanVisitTime(when));
        row.SetSubItem(2, FieldValue(file, "EncounterLocation"));
        row.SetSubItem(3, FieldValue(file, "Provider"));
        row.SetSubItem(4, FieldValue(file, "Clinic"));
        // The stored code is shown as text through the field definition read just above.
        row.SetSubItem(5, TranslateCode(categoryDef, FieldValue(file, "ServiceCategory"), true));
        // This hidden column is what ChooseSelectedRow hands back as sIEN.
        row.SetSubItem(kIENColumn, FieldValue(file, "IEN"));
    });
    // Half a list would offer a new Polvan visit where one may stand.
    if (!whole && ServerNotReached(file)) {
        bListUnread = true;
        Choose("Cancel");
        return;
    }
    // An empty list leaves only New and Cancel usable.
    if (lvVisit.ListItems().Count() == 0) ShowNoMatches();
    // Select starts enabled only when the list is live and already has a selected row.
    cmdOK.SetEnabled(lvVisit.Enabled() && lvVisit.SelectedItem());
}

void frmAssignPolvan::ShowNoMatches() {
    lvVisit.ColumnHeaders().Clear();
    // A single column, 370 twips narrower than the list, carries the two notice lines.
    lvVisit.ColumnHeaders().Add(-1, "", "NO MATCHES", lvVisit.Width() - 370);
    lvVisit.ListItems().Add(-1, "", "NO MATCHING POLVAN VISITS FOR THIS ENTRY.");
    lvVisit.ListItems().Add(-1, "", "A NEW POLVAN ENTRY WILL BE CREATED!");
    lvVisit.SetEnabled(false);
    cmdOK.SetEnabled(false);
}

bool frmAssignPolvan::CheckChoicePending() {
    // Hidden buttons mean Choose has run, so closing goes ahead.
    if (!cmdOK.Visible()) return false;
    if (lvVisit.Enabled()) {
        ShowError("Click Select, New or Cancel to continue!", this);
        // Focus goes to Select when a row is selected, otherwise to New.
        if (cmdOK.Enabled())
            cmdOK.SetFocus();
        else
            cmdNew.SetFocus();
    } else {
        ShowError("Click New or Cancel to continue!", this);
        cmdNew.SetFocus();
    }
    return true;
}

void frmAssignPolvan::Form_Resize() { SyncWindowState(*this); }

void frmAssignPolvan::Form_QueryUnload(int &Cancel, int /*UnloadMode*/) {
    // Every unload request is refused until a button has chosen, whatever UnloadMode is.
    if (CheckChoicePending()) Cancel = 1;
}

void frmAssignPolvan::Form_Unload(int & /*Cancel*/) {
    if (oVisitFile) {
        CloseRecordSet(*oVisitFile);
        // The set is reset so the destructor does not close it a second time.
        oVisitFile.reset();
    }
}

} // namespace zorvane
