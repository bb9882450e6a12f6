/*
 * Builds the "|"-joined visit records for immunizations and skin tests and files them through "ZOR
 * IMM VISIT SAVE", or edits one visit-file entry, each through the window's ImmFilings. Both Send
 * and EditVisitFileEntry call Begin first, which settles filings earlier saves left unsettled and
 * says whether this same text was already found filed. They then call File with a before-step, a
 * send step and a read-back step, and the read-back decides the outcome when a reply is lost. The
 * rest are helpers both entry windows share: provider and location choosers, picking a history row
 * under the pointer, date picker limits and conversion, and the layout and handler wiring. The
 * chooser results live in globals, so both windows see the same last choice.
 */
#include "zorvane/clinical/immvisit.h"

#include "platform/controls/datepicker.h"
#include "platform/controls/listview.h"
#include "platform/forms/defaultform.h"
#include "platform/forms/environment.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/runtime/runtime.h"
#include "zorvane/chart/chartlists.h"
#include "zorvane/clinical/probentry.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/immglobals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/listsort.h"
#include "zorvane/common/lookups.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/validation.h"

#include <cstdio>

namespace zorvane {

// The fields are joined with "|" and no separator at either end, so a record with every field
// empty still gives 17 bars.
std::string ImmVisitRecord::Text() const {
    std::string text;
    for (int i = 0; i < 18; ++i)
        text += (i ? "|" : "") + fields[i];
    return text;
}

// operator[] counts from 1, so r[1] writes fields[0]; that puts the kind letter "I" where
// VisitFileOf looks for it. Fields not set here (8, 11 to 14, 16, 17) stay empty in the text.
ImmVisitRecord ImmunizationRecord(const ImmunizationEntry &e) {
    ImmVisitRecord r;
    r[1] = "I";
    r[2] = gsPatientIEN;
    r[3] = e.vaccineIEN;
    r[4] = e.series;
    r[5] = e.lotIEN;
    r[6] = e.dateGiven;
    r[7] = e.locationIEN;
    r[9] = e.category;
    r[10] = "True";
    r[15] = e.reaction;
    r[18] = e.providerIEN;
    return r;
}

// The kind, patient, item, date given, location, category and provider sit where the immunization
// record puts them. Result, reading and date read take fields 12 to 14, and series, lot and
// reaction stay empty.
ImmVisitRecord SkinTestRecord(const SkinTestEntry &e) {
    ImmVisitRecord r;
    r[1] = "S";
    r[2] = gsPatientIEN;
    r[3] = e.testIEN;
    r[6] = e.dateGiven;
    r[7] = e.locationIEN;
    r[9] = e.category;
    r[10] = "True";
    r[12] = e.result;
    r[13] = e.reading;
    r[14] = e.dateRead;
    r[18] = e.providerIEN;
    return r;
}

// Empty when there is no server object, and then the parameters end in a bare "^".
std::string ServerDivision() {
    std::string duz2;
    if (auto server = goServer.Get()) server->get_DUZ2(duz2);
    return duz2;
}

std::string ImmVisitParameters(const ImmVisitRecord &record) {
    return record.Text() + "^" + ServerDivision();
}

namespace {

// Any kind letter other than "I" counts as a skin test.
const char *VisitFileOf(const ImmVisitRecord &record) {
    return record.fields[0] == "I" ? "V IMMUNIZATION" : "V SKIN TEST";
}

// Whether the visit file holds the entry `record` made, among its entries
// numbered above `last`.
Landing VisitEntryOnServer(const ImmVisitRecord &record, const std::string &last) {
    // fields[1] is field 2, the patient's entry number.
    const std::string &patient = record.fields[1];
    EntryQuery query;
    query.file = VisitFileOf(record);
    query.fields = {{"WHAT", ".01"}, {"PATIENT", ".02"}, {"CODE", ".04"}, {"PROVIDER", "1202"}};
    // The patient screen is added only for a whole entry number. Without it the query covers every
    // patient's newer entries, and the loop below still compares the patient.
    if (IsWholeEntryNumber(patient)) query.screen = "WEXV(WEXFILE,.02)=" + patient;
    const auto entries = EntriesAfter(query, last);
    if (!entries) return Landing::Unknown;
    // Field .04 holds an immunization's series, a skin test's result.
    const std::string &code = record.fields[0] == "I" ? record.fields[3] : record.fields[11];
    // A match needs the item (field 3), patient, provider (field 18) and code to equal the entry's
    // internal "-P" values. Dates, location and category are not compared.
    for (const EntryValues &e : *entries)
        if (e.at("WHAT-P") == record.fields[2] && e.at("PATIENT-P") == patient &&
            e.at("PROVIDER-P") == record.fields[17] && e.at("CODE-P") == code)
            return Landing::Filed;
    return Landing::NotFiled;
}

} // namespace

// nullopt when BeginSave cannot settle what earlier saves left. Otherwise TakeFound tells whether
// a filing of this part that sent exactly this text was found filed.
std::optional<bool> ImmFilings::Begin(const std::string &part, const std::string &sent) {
    if (!unsettled_.BeginSave({part})) return std::nullopt;
    return unsettled_.TakeFound(part, sent);
}

// gsLastError is cleared so that NotSentLead reports only what this filing leaves there.
Landing ImmFilings::File(Filing filing) {
    gsLastError.clear();
    return unsettled_.File(filing);
}

int ImmVisitFiling::Send(const ImmVisitRecord &record, const std::string &foundText, zor::Label &tip,
                         zor::CommandButton &save) {
    auto filed = [&](const std::string &text) {
        tip.SetCaption(text);
        save.SetEnabled(false);
        GetImmHistoryData();
    };
    // A record whose filing was not settled is looked for first: the same
    // record found filed is not filed again.
    const std::optional<bool> earlier = filings_.Begin(part_, record.Text());
    // Earlier filings could not be settled, so nothing is sent.
    if (!earlier) return 0;
    if (*earlier) {
        filed(foundText);
        return 1;
    }
    // Taken before the filing so that the before-step lambda can capture the file name by value.
    const std::string file = VisitFileOf(record);
    FilingReply sent;
    std::string message, reply;
    const Landing landing = filings_.File(
        {part_, record.Text(),
         // Entries the filing adds are numbered above the last one now.
         [file] { return LastEntryOf(file); },
         [&] {
             // Without a connection nothing goes out: sent.sent stays unset, and the check after
             // the filing turns that into the not-sent message.
             if (!ConnectionOpen()) return Landing::NotFiled;
             sent = SendFiling("ZOR IMM VISIT SAVE^" + ImmVisitParameters(record));
             // A lost reply leaves the outcome to the read-back, which looks only at entries
             // numbered above the last one recorded before sending.
             if (sent.lost) return Landing::Unknown;
             reply = CheckCallReply(sent.reply, message);
             // Filed only when the reply carries no error message and its first record is a
             // positive number.
             return message.empty() && rt::Val(ReplyRecord(reply, 1)) > 0 ? Landing::Filed
                                                                          : Landing::NotFiled;
         },
         [record](const std::string &last) { return VisitEntryOnServer(record, last); }, nullptr});
    // A filing that never went out is reported with gsLastError, or with the no-connection text
    // when that is empty.
    if (!sent.sent) {
        TellLostFiling(part_, Landing::NotFiled, NotSentLead().c_str());
        return 0;
    }
    if (sent.lost) {
        // After a lost reply the landing comes from the read-back. A record found there is shown
        // with foundText and counts as 1, and any other landing is reported along with the places
        // still in doubt.
        if (landing == Landing::Filed) {
            filed(foundText);
            return 1;
        }
        TellLostFiling(part_, landing, kConnectionLostLead, filings_.PlacesInDoubt());
        return 0;
    }
    // A server message is shown here, and the check after it then returns 0.
    if (!message.empty()) TellLostFiling(part_, Landing::NotFiled, message.c_str());
    // A first reply record of "1" with text in the second gives n = 1, and that text goes to the
    // tip. "-1" shows the text but leaves Save enabled and the history lists as they were.
    const int n = static_cast<int>(rt::Val(ReplyRecord(reply, 1)));
    if (n == -1) {
        tip.SetCaption(ReplyRecord(reply, 2));
        return n;
    }
    // A failed call (an empty or malformed reply) files nothing.
    if (n == 0 || !message.empty()) return 0;
    filed(ReplyRecord(reply, 2));
    return n;
}

// The chooser answers "name^ien", and the two globals take pieces 1 and 2.
void ChooseImmProvider(zor::Label &label) {
    const std::string chosen = ChooseNewPersonProvider(gsImmProvider, gsImmProviderIEN);
    gsImmProviderIEN = GetPiece(chosen, "^", 2);
    gsImmProvider = GetPiece(chosen, "^", 1);
    label.SetCaption(gsImmProvider);
}

void ChooseImmLocation(zor::Label &label) {
    // The chooser form is discarded before and after so that each choice starts on a fresh form.
    // sValue and sIEN carry the current choice in and are read back once the modal Show returns.
    zor::DiscardDefaultForm<frmChoose>();
    gnChooserKind = 0;
    frmChoose &dlg = zor::DefaultForm<frmChoose>();
    dlg.sFile = "INSTITUTION";
    dlg.sXref = "B";
    dlg.sItem = "Location";
    dlg.sColumns = "LOCATION,.01,15|SHORT NAME,F9999999.06:.001~\"0\":.02,10|SERVICE "
                   "UNIT,F9999999.06:.001~\"0\":.05,10|IEN,IEN,6";
    dlg.nIENColumn = "4";
    dlg.sValue = gsChosenLocation;
    dlg.sIEN = gsChosenLocationIEN;
    dlg.Show(zor::vbModal);
    gsChosenLocation = dlg.sValue;
    gsChosenLocationIEN = dlg.sIEN;
    zor::DiscardDefaultForm<frmChoose>();
    label.SetCaption(gsChosenLocation);
}

// The walk moves one twip at a time from x = 1 up to x, so a press at x = 2000 can try up to 2000
// points. The picked row keeps its old value when no row is found.
void PickHistoryRow(zor::ListView &list, float x, float y, int32_t &picked) {
    zor::ListItem *row = list.HitTest(x, y);
    // Only the first column answers a hit test: walk along the line.
    for (float tried = 1; !row && tried <= x; tried += 1)
        row = list.HitTest(tried, y);
    if (row) picked = row->Index();
}

// A chosen row gives its 1-based index and no choice gives 0, which PickedHistoryRow treats as
// none.
EntryChoice::Follower PickedRowFollows(int32_t &picked) {
    return [&picked](zor::ListItem *chosen, bool) { picked = chosen ? chosen->Index() : 0; };
}

zor::ListItem *PickedHistoryRow(zor::ListView &list, int32_t picked) {
    if (gbImmEditMode == kFalse) return nullptr;
    // The list's items are numbered from 1, so valid rows run from 1 to Count. The row is selected
    // before the "No" test, so a row standing for missing data is still selected even though null
    // is returned.
    if (picked < 1 || picked > list.ListItems().Count()) return nullptr;
    zor::ListItem &row = list.ListItems()(picked);
    list.SetSelectedItem(&row);
    if (row.Text().find("No") != std::string::npos) return nullptr;
    return &row;
}

bool EditVisitFileEntry(ImmFilings &filings, const std::string &file, const std::string &vfien,
                        const std::vector<VisitFileField> &fields, const std::string &successText,
                        const std::string &part, zor::Label &tip) {
    // File "V SKIN TEST", entry "45" and one field ".04" with value "P" give "V SKIN
    // TEST^45^.04=P". Begin and the filing match on this text.
    std::string change = file + "^" + vfien;
    for (const VisitFileField &f : fields)
        change += "^" + f.number + "=" + f.value;
    auto fail = [&](const std::string &lead) {
        zor::Screen::SetMousePointer(zor::vbDefault);
        TellLostFiling(part, Landing::NotFiled, lead.c_str());
        return false;
    };
    // A change whose filing was not settled is read back first: the same
    // change found filed is not sent again.
    const std::optional<bool> earlier = filings.Begin(part, change);
    if (!earlier) {
        zor::Screen::SetMousePointer(zor::vbDefault);
        return false;
    }
    if (*earlier) {
        zor::Screen::SetMousePointer(zor::vbDefault);
        tip.SetCaption(successText);
        return true;
    }
    auto rs = NewRecordSet();
    // fail resets the mouse pointer and reports the part as not filed.
    if (!rs) return fail(FileObjectFailed(file, true));
    rs->put_File(file);
    rs->put_IEN(vfien);
    for (const VisitFileField &f : fields)
        rs->put_Field(f.name, f.number);
    // Besides the listed fields, the "Edited" field is written as "1" further down.
    rs->put_Field("Edited", "80101");
    int16_t opened = 0, closed = 0;
    rs->OpenFile(opened);
    int32_t count = 0;
    if (opened) rs->get_RecordCount(count);
    if (!opened || count < 1) {
        if (opened) rs->CloseFile(closed);
        // A part that starts with "the change of " (14 characters) loses that start here, so "the
        // change of the skin test" becomes "the skin test".
        return fail(NotOpenLead(*rs, part.substr(part.rfind("the change of ", 0) == 0 ? 14 : 0),
                                "Unable To Open " + file + " Entry " + vfien + "!"));
    }
    rs->MoveFirst();
    rs->Edit();
    for (const VisitFileField &f : fields)
        rs->put_Value(f.name, "", f.value);
    rs->put_Value("Edited", "", "1");
    std::string error;
    bool sent = false;
    // There is no before-step: the read-back checks entry vfien itself rather than new entries, so
    // its argument is ignored.
    const Landing landing = filings.File({part, change, nullptr,
                                          [&] {
                                              // sent records whether a connection was open when
                                              // the update ran. The report below uses it to tell a
                                              // lost reply from a call that was never made.
                                              sent = ConnectionOpen();
                                              return UpdateLanding(*rs, error);
                                          },
                                          // The entry holds what the change sets.
                                          [file, vfien, fields](const std::string &) {
                                              EntryQuery query;
                                              query.file = file;
                                              query.ien = vfien;
                                              for (const VisitFileField &f : fields)
                                                  query.fields.emplace_back(f.name, f.number);
                                              return AnyEntry(query, [&](const EntryValues &entry) {
                                                  for (const VisitFileField &f : fields)
                                                      if (entry.at(f.name + "-P") != f.value)
                                                          return false;
                                                  return true;
                                              });
                                          },
                                          nullptr});
    // The record set is closed whatever the landing.
    rs->CloseFile(closed);
    zor::Screen::SetMousePointer(zor::vbDefault);
    if (landing != Landing::Filed) {
        // The connection-lost message, with the places in doubt, is used only when something went
        // out and the outcome is unknown or the error is a no-reply one. Anything else reports the
        // error text, or the not-sent lead when there is none.
        if (sent && (landing == Landing::Unknown || NoReplyError(error)))
            TellLostFiling(part, landing, kConnectionLostLead, filings.PlacesInDoubt());
        else
            TellLostFiling(part, Landing::NotFiled,
                           (error.empty() ? NotSentLead() : error).c_str());
        return false;
    }
    tip.SetCaption(successText);
    return true;
}

void SetEntryDateRange(zor::DatePicker &picker) {
    picker.SetMinDate(zor::DateSerialOf(1950, 1, 1));
    picker.SetMaxDate(rt::Date().Serial());
}

void SetPickerToday(zor::DatePicker &picker) {
    picker.SetValue(rt::Date().Serial());
    if (picker.CheckBox()) picker.SetChecked(true);
}

// DateValue drops any time of day before the range test. A text before 01/01/1950 or after today
// answers false and leaves the picker unchanged.
bool SetPickerDate(zor::DatePicker &picker, const std::string &text) {
    const auto when = rt::CDate(text);
    if (!when) return false;
    const double day = rt::DateValue(*when).Serial();
    if (day < picker.MinDate() || day > picker.MaxDate()) return false;
    picker.SetValue(day);
    if (picker.CheckBox()) picker.SetChecked(true);
    return true;
}

// The parts are padded to two-digit month and day and a four-digit year, so month 3 and day 5 give
// "03/05/" followed by the year, and VADT then turns that into the internal form.
std::string PickerInternalDate(const zor::DatePicker &picker) {
    if (picker.IsNull()) return std::string();
    int y = 0, m = 0, d = 0;
    zor::DateParts(picker.Value(), y, m, d);
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", m, d, y);
    return VADT(text);
}

void ShowAsChoice(zor::Label &label, bool centred) {
    label.SetBackColor(zor::vbWhite);
    label.SetForeColor(kImmChoiceText);
    label.SetBorderStyle(1);
    if (centred) label.SetAlignment(zor::vbCenter);
}

void PlaceImmWindow(const ImmWindowLayout &l) {
    struct BannerPlace {
        zor::Label *label;
        const char *tip;
        int left, width;
    };
    // The name holds the longest; the social security number gives it room.
    for (const BannerPlace &b : {BannerPlace{l.name, "Patient's Full Name", 120, 2940},
                                 BannerPlace{l.ssn, "Social Security Number", 3120, 1200},
                                 BannerPlace{l.chartNo, "Chart Number", 4440, 1320},
                                 BannerPlace{l.dob, "Date of Birth", 5880, 1320},
                                 BannerPlace{l.sex, "Sex", 7320, 720},
                                 BannerPlace{l.age, "Age", 8160, 1200}}) {
        b.label->Move(b.left, 60, b.width, 255);
        b.label->SetToolTipText(b.tip);
    }
    l.title->Move(120, l.titleTop, 9270, 255);
    l.title->SetAlignment(zor::vbCenter);
    l.title->SetFontBold(true);

    // Each pane: its list above its refresh button.
    const int listHeight = l.listsHeight - 810, refreshTop = l.listsHeight - 480;
    l.historyFrame->Move(75, l.listsTop, 4965, l.listsHeight);
    l.history->Move(120, 270, 4725, listHeight);
    l.history->SetView(zor::lvwReport);
    l.history->SetHideSelection(false);
    l.historyRefresh->Move(1650, refreshTop, 1695, 375);
    l.forecastFrame->Move(5145, l.listsTop, 4350, l.listsHeight);
    l.forecast->Move(120, 270, 4110, listHeight);
    l.forecast->SetView(zor::lvwReport);
    l.forecastRefresh->Move(1320, refreshTop, 1695, 375);

    l.tip->Move(120, 6420, 5400, 315);
    l.tip->SetForeColor(kImmChoiceText);
    l.save->Move(5640, 6360, 1215, 375);
    l.exit->Move(6960, 6360, 1215, 375);
    // Cancel makes Esc press Close.
    l.exit->SetCancel(true);
    l.clear->Move(8280, 6360, 1095, 375);
}

void ConnectImmWindow(const ImmWindowParts &p) {
    // The handlers capture copies of the pointers and of loadPickedRow, so they do not refer back
    // to the caller's struct.
    ImmWindowParts parts = p;
    parts.provider->Click = [label = parts.providerLabel] { ChooseImmProvider(*label); };
    parts.location->Click = [label = parts.locationLabel] { ChooseImmLocation(*label); };
    zor::ListView *history = parts.history;
    int32_t *picked = parts.pickedRow;
    history->MouseDown = [history, picked](int, int, float x, float y) {
        PickHistoryRow(*history, x, y, *picked);
    };
    history->DblClick = [load = parts.loadPickedRow] { load(); };
    // Enter is zeroed so that it goes no further. The row loads only when the library reports an
    // item selected in the list's window, and without a library object selected stays false.
    history->KeyPress = [history, load = parts.loadPickedRow](int &KeyAscii) {
        if (KeyAscii != zor::vbKeyReturn) return;
        KeyAscii = 0;
        VBool selected = kFalse;
        if (auto lib = goLib.Get())
            lib->LVItemSelected(static_cast<int32_t>(history->hWnd()), selected);
        if (selected != kFalse) load();
    };
    for (zor::ListView *list : {parts.history, parts.forecast})
        list->ColumnClick = [list](zor::ColumnHeader &h) { SortKeepingChoice(*list, h); };
    parts.forecastRefresh->Click = [] { GetImmForecastData(); };
    parts.historyRefresh->Click = [] { GetImmHistoryData(); };
    parts.exit->Click = [form = parts.form] { form->Unload(); };
}

} // namespace zorvane
