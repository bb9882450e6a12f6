// Saving the visit form: the visit record and everything entered with it,
// one server operation after the other, then the link to a Polvan visit.
//
// The steps are no transaction. A step that fails keeps the window open
// with what the user entered; what the steps before it filed is remembered
// (the new visit's entry, the rows' new entry numbers, the link), so that
// Save again files only what is left and never a second visit or row. A
// step whose reply was lost reads back what it would have made before the
// save goes on or says anything.
#include "zorvane/behavioral/frmVisitReg.h"
#include "zorvane/behavioral/frmSuicide.h"

#include "platform/forms/environment.h"
#include "platform/forms/msgbox.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorvane/behavioral/bhfiling.h"
#include "zorvane/behavioral/bhlists.h"
#include "zorvane/behavioral/bhroutines.h"
#include "zorvane/behavioral/bhwindows.h"
#include "zorvane/behavioral/frmAssignPolvan.h"
#include "zorvane/behavioral/frmVisit.h"
#include "zorvane/chart/frmChart.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/readback.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/textroutines.h"
#include "zorvane/common/validation.h"
#include "zorvane/referral/referralform.h"
#include "zorvane/startup/frmChoosePat.h"

#include <cctype>
#include <memory>
#include <set>

namespace zorvane {

namespace {

// Row records: "entry^value^text^flag". A filed row takes its entry number
// and loses its mark; a removed one becomes a row that never reaches the
// server again.
constexpr const char *kGone = "X";
// A new entry of a multiple filed with its record, whose number the record
// set did not hand back: found again when the record is read next.
constexpr const char *kFiledEntry = "=";
// New line entries of the texts are numbered from here on.
constexpr int kFirstLineEntry = 1000;

std::string RowPiece(const std::string &row, int n) { return GetPiece(row, "^", n); }

// A row whose removal was filed is gone, not new: a later try must not add
// it back.
bool IsNewRow(const std::string &row) {
    return RowPiece(row, 1) == "+" && RowPiece(row, 4) != "D" && RowPiece(row, 4) != kGone;
}
bool IsRemovedRow(const std::string &row) { return RowPiece(row, 1) != "+" && RowPiece(row, 4) == "D"; }

std::string WithEntry(const std::string &row, const std::string &entry, const std::string &flag) {
    return entry + "^" + RowPiece(row, 2) + "^" + RowPiece(row, 3) + "^" + flag;
}

// The entries a list's rows name (loaded, or filed by a try of this save).
std::set<std::string> KnownEntries(const std::vector<std::string> &rows, int count) {
    std::set<std::string> known;
    for (int i = 1; i <= count && i < int(rows.size()); ++i) {
        const std::string entry = RowPiece(rows[i], 1);
        if (entry != "+" && entry != kFiledEntry && !entry.empty()) known.insert(entry);
    }
    return known;
}

// The list row shown for row record `index` (the row text is the index).
zor::ListItem *ListRowOf(zor::ListView &list, int index) {
    const std::string key = std::to_string(index);
    for (int i = 1; i <= list.ListItems().Count(); ++i)
        if (list.ListItems()(i).Text() == key) return &list.ListItems()(i);
    return nullptr;
}

// Marks row `index` filed under `entry` (or gone), in the array and the
// list. A new row the user removed after its filing was sent (its reply
// lost) keeps its mark, so that its removal is filed next.
void MarkFiled(std::vector<std::string> &rows, int index, zor::ListView &list, const std::string &entry,
               int aedColumn) {
    if (index < 1 || index >= int(rows.size())) return;
    const bool gone = entry.empty();
    const bool removedSince =
        !gone && RowPiece(rows[index], 1) == "+" && RowPiece(rows[index], 4) == "D";
    rows[index] = WithEntry(rows[index], gone ? "+" : entry,
                            gone           ? kGone
                            : removedSince ? "D"
                                           : " ");
    if (zor::ListItem *item = ListRowOf(list, index)) {
        item->SetSubItem(1, gone ? "+" : entry);
        if (aedColumn > 0 && !removedSince) item->SetSubItem(aedColumn, "");
    }
}

// "D.T" as the number it is: trailing zeros of the time dropped, no "."
// without a time (1430 gives D.143, 0000 gives D, 0905 gives D.0905).
std::string DateTimeNumber(const std::string &date, const std::string &hhmm) {
    std::string time = hhmm;
    while (!time.empty() && time.back() == '0') time.pop_back();
    return time.empty() ? date : date + "." + time;
}

// A date as the form holds it ("mm/dd/yy" or internal) in internal form.
std::string InternalDate(const std::string &text) {
    if (text.size() == 7 && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(uint8_t(c)); }))
        return text;
    return VADT(text);
}

std::string Digits(const std::string &text) {
    std::string out;
    for (char c : text)
        if (std::isdigit(uint8_t(c))) out += c;
    while (out.size() < 4) out = "0" + out;
    return out;
}

std::string UserNumber() {
    std::string duz;
    if (auto server = goServer.Get()) server->get_DUZ(duz);
    return duz;
}

std::string Today() { return VADT(rt::Format(rt::Date(), "mm/dd/yyyy")); }

// Opens a record set of a visit's sub-file for adding, when it is not open
// (a new visit's, or one a failed step closed).
bool OpenForAdding(vantor::IMFile &file, const char *name,
                   std::initializer_list<std::pair<const char *, const char *>> fields) {
    if (IsOpen(file)) return true;
    file.put_File(name);
    file.put_XRef("ZYX");
    file.put_Max(1);
    SetFields(file, fields);
    if (OpenRecordSet(file)) return true;
    gsLastError = NotOpenReason(file, name, "", true);
    return false;
}

// Removes one entry of a file through a record set of its own as a filing
// of `part`; a lost reply is read back (the entry gone or not), and
// `removed` goes on as after the server's answer.
Landing DeleteEntry(UnsettledFilings &unsettled, const std::string &part, const char *name,
                    const char *alias, const std::string &ien,
                    const std::function<void(const std::string &)> &removed) {
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        gsLastError = FileObjectFailed(name, true);
        return Landing::NotFiled;
    }
    const std::string entry = rt::Trim(rt::Str(rt::Val(ien)));
    file->put_File(name);
    file->put_Field(alias, ".01");
    file->put_IEN(entry);
    if (!OpenRecordSet(*file)) {
        gsLastError = NotOpenReason(*file, name, "", true);
        return Landing::NotFiled;
    }
    file->Delete();
    const Landing landing = FileEntry(
        unsettled, *file,
        {part, "removal of " + entry, nullptr,
         [fileName = std::string(name), entry](const std::string &, std::string &) {
             return SettleEntryDeletion(fileName, entry);
         },
         removed});
    CloseIfOpen(*file);
    return landing;
}

// Gives the rows filed with their record (marked kFiledEntry) the entry
// numbers the record now holds for their values, each number once.
void FindFiledEntries(vantor::IMFile &file, const char *alias, std::vector<std::string> &rows, int count,
                      zor::ListView *list) {
    int32_t n = 0;
    file.CreateFieldSet(alias, n);
    std::vector<std::string> entries;
    for (int32_t k = 1; k <= n; ++k) {
        std::string iens;
        file.get_FieldSetIENs(k, iens);
        entries.push_back(iens);
    }
    auto taken = [&](const std::string &iens) {
        for (int i = 1; i <= count; ++i)
            if (RowPiece(rows[i], 1) == iens) return true;
        return false;
    };
    for (int i = 1; i <= count && i < int(rows.size()); ++i) {
        if (RowPiece(rows[i], 1) != kFiledEntry) continue;
        for (const std::string &iens : entries) {
            if (taken(iens) || FieldValue(file, std::string(alias) + "-P", iens) != RowPiece(rows[i], 2)) continue;
            rows[i] = WithEntry(rows[i], iens, " ");
            if (list)
                if (zor::ListItem *item = ListRowOf(*list, i)) item->SetSubItem(1, iens);
            break;
        }
    }
}

// The box's text into its line entries; new entries take numbers from
// `lineCounter`, apart from the save's own counter so that the Axis IV and
// history entries keep theirs.
void BoxToLineEntries(vantor::IMFile &file, const char *alias, const std::string &recordIENS, zor::TextBox &box,
                      int &lineCounter) {
    TextToLineEntries(file, alias, recordIENS, TextBoxToText(box),
                      [&] { return recordIENS + ",+" + std::to_string(++lineCounter); });
}

} // namespace

int frmVisitReg::RowsToFile(zor::ListView &list, int ienColumn, int modifiedColumn) {
    int n = 0;
    auto &rows = list.ListItems();
    for (int i = 1; i <= rows.Count(); ++i)
        if (rows(i).SubItem(ienColumn).empty() || rows(i).SubItem(modifiedColumn) == "Y") ++n;
    return n;
}

std::vector<int> frmVisitReg::PendingFiling() {
    auto count = [](const std::vector<std::string> &rows, int n,
                    bool (*pending)(const std::string &)) {
        int left = 0;
        for (int i = 1; i <= n && i < int(rows.size()); ++i)
            if (pending(rows[i])) ++left;
        return left;
    };
    auto changed = [](const std::string &row) { return IsNewRow(row) || IsRemovedRow(row); };
    auto povChanged = [](const std::string &row) {
        const std::string flag = RowPiece(row, 4);
        return flag == "A" || flag == "E" || (flag == "D" && RowPiece(row, 1) != "+");
    };
    // A purpose of visit is filed with the entry of its narrative.
    std::set<std::string> narratives;
    for (int i = 1; i <= nPOVRows && i < int(aPOVRows.size()); ++i) {
        const std::string flag = RowPiece(aPOVRows[i], 4), narrative = RowPiece(aPOVRows[i], 3);
        if ((flag == "A" || flag == "E") && !narrative.empty() && !aNarrativesFiled.count(narrative))
            narratives.insert(narrative);
    }
    std::vector<int> left(kPartCount, 0);
    left[kPartVisit] = sSavedVisitIEN.empty() ? 1 : 0;
    left[kPartPrimaryProvider] =
        !sPrimaryProviderIEN.empty() && sFiledPrimaryProviderIEN != sPrimaryProviderIEN ? 1 : 0;
    left[kPartStaging] = bCDStagingConfirmed && oStagingFile ? 1 : 0;
    left[kPartNarratives] = int(narratives.size());
    left[kPartPOVs] = count(aPOVRows, nPOVRows, povChanged);
    left[kPartProcedures] = count(aCPTRows, nCPTRows, changed);
    left[kPartSecondaryProviders] = count(aSecProviderRows, nSecProviderRows, changed);
    left[kPartHealthFactors] = bHealthFactorsChanged ? HealthFactorsToFile() : 0;
    left[kPartIntake] = sVisitTypeCode == "I" && !bIntakeFiled && oIntakeFile ? 1 : 0;
    left[kPartEducation] = bEducationChanged ? EducationToFile() : 0;
    left[kPartLink] = bPolvanLinked ? 0 : 1;
    return left;
}

SaveParts frmVisitReg::UnfinishedFiling() {
    const std::vector<int> left = PendingFiling();
    SaveParts parts;
    for (int p = 0; p < kPartCount; ++p) {
        const bool some = p < int(aPartsFiled.size()) && aPartsFiled[p];
        // The filing in doubt is named by the unsettled filings; what is left
        // of its part besides it is not saved.
        const bool inDoubt = unsettled_.Holds(kVisitParts[p]);
        if (some)
            parts.saved.push_back(std::string(left[p] > 0 ? "some of " : "") + kVisitParts[p]);
        if (left[p] > (inDoubt ? 1 : 0))
            parts.notSaved.push_back(std::string(some || inDoubt ? "the rest of " : "") + kVisitParts[p]);
    }
    unsettled_.AddTo(parts);
    return parts;
}

void frmVisitReg::TellUnfinishedSave() {
    ErrMsg(UnfinishedSaveMessage(
        UnfinishedLead(" File Update failed! - ", "The visit was not saved completely."),
        UnfinishedFiling(), unsettled_.PlacesInDoubt()));
}

// The visit's record set ready for the next try of a save: a visit filed by
// an earlier try is edited, one whose filing failed is added again.
bool frmVisitReg::ReopenVisitRecord() {
    const VBool editMode = gbEditMode;
    const std::string record = gsBHRecordIEN;
    if (!sSavedVisitIEN.empty()) {
        gbEditMode = kTrue;
        gsBHRecordIEN = sSavedVisitIEN;
    }
    gsLastError.clear();
    MapVisitFields(true);
    gbEditMode = editMode;
    gsBHRecordIEN = record;
    if (!IsOpen(*oVisitFile)) {
        if (gsLastError.empty()) gsLastError = FileNotOpen(kVisitFile, true);
        return false;
    }
    gsLastError.clear();
    if (!sSavedVisitIEN.empty()) FindFiledEntries(*oVisitFile, "sAxis4s", aAxis4Rows, nAxis4Rows, &lvAxis4);
    return true;
}

bool frmVisitReg::SaveVisit() {
    // 1-2: nothing is filed while an editor is open or a check fails.
    if (CheckPendingEdits(true)) return false;
    if (!ValidateVisit()) return false;

    // The checks left the date internal and the time as four digits.
    const std::string encounterDate = InternalDate(sDateOfEncounter);
    const std::string arrivalTime = Digits(sArrivalTime);

    // The connection, lost since, is made again, and every filing of an
    // earlier try whose reply was lost and which could not be read back
    // then is settled, before anything is filed again.
    const std::vector<int> before = PendingFiling();
    gsLastError.clear();
    if (unsettled_.Settle() == Landing::Unknown) {
        TellUnfinishedSave();
        return false;
    }
    gsLastError.clear();
    const bool adding = !gbEditMode && sSavedVisitIEN.empty();

    // 3: the Polvan visit a new visit is linked to, chosen once. What it
    // could not read for want of the server stops the save before anything
    // is filed: the link is never made unasked.
    auto notRead = [this](const char *what) {
        gsLastError = NotReachedLead(what);
        TellUnfinishedSave();
        return false;
    };
    if (adding && !bPolvanChosen) {
        // Read with the programme's parameters; a visit whose programme was
        // never changed reads them now.
        std::string interactiveLink = sInteractiveLink;
        if (interactiveLink.empty()) {
            std::string community, location, clinic, communityIEN, locationIEN, clinicIEN, contact, appt,
                contactIEN, print;
            bool unread = false;
            GetBHSiteParameters(sProgramCode, community, location, clinic, communityIEN,
                                locationIEN, clinicIEN, contact, appt, contactIEN, print,
                                interactiveLink, &unread);
            gsLastError.clear();
            if (unread) return notRead("the site's defaults for the program");
        }
        if (rt::Val(interactiveLink) == 1) {
            frmAssignPolvan polvan;
            polvan.sVisitDate = encounterDate;
            polvan.sLocation = sLocationName;
            polvan.sClinic = sClinicName;
            polvan.sLocationIEN = sLocationIEN;
            polvan.sClinicIEN = sClinicIEN;
            polvan.Show(zor::vbModal);
            if (polvan.bListUnread) return notRead("the Polvan visits the visit may be linked to");
            if (polvan.sIEN == "Cancel") return false;
            sPolvanIEN = polvan.sIEN;
        }
        bPolvanChosen = true;
    }

    // The suicide check reads the rows as the user left them, before the
    // filing clears their marks.
    for (int i = 1; i <= lvAxis1.ListItems().Count(); ++i) {
        zor::ListItem &row = lvAxis1.ListItems()(i);
        const std::string narrative = rt::UCase(GetPiece(row.SubItem(5), " ", 1));
        if (narrative == "SUICIDE" && !row.SubItem(4).empty()) bSuicidePOVAdded = true;
    }

    // 6: no second save or edit while the steps run.
    zor::Screen::SetMousePointer(zor::vbHourglass);
    SetEnabled(false);
    gsLastError.clear();
    const bool done = FileVisitSteps(adding, encounterDate, arrivalTime);
    const std::vector<int> after = PendingFiling();
    aPartsFiled.resize(before.size(), false);
    for (size_t p = 0; p < before.size(); ++p)
        if (after[p] < before[p]) aPartsFiled[p] = true;
    zor::Screen::SetMousePointer(zor::vbDefault);
    if (!done) {
        // The window stays with everything the user entered, and says what
        // of it is on the server already.
        SetEnabled(true);
        TellUnfinishedSave();
        return false;
    }

    // 21-24.
    const bool mayPrompt = UserHoldsKey("ZORSUI") || gbProgrammer;
    gbDataChanged = kTrue;
    if (mayPrompt && bSuicidePOVAdded) PromptSuicideForm();
    gsLastError.clear();
    {
        // The list read again files nothing: one the server could not be
        // reached for keeps its rows and is named once.
        ReadsOfAction reads;
        if (gbChartMode) {
            if (frmChart *chart = frmChart::Current()) LoadChartVisitList(chart->lvVisit);
        } else {
            for (zor::Form *form : zor::Forms())
                if (auto *visits = dynamic_cast<frmVisit *>(form)) visits->InitialDisplay();
        }
    }
    // 25: a list the server refused is told; the visit is filed.
    if (!gsLastError.empty()) ErrMsg(" File Update failed! - " + gsLastError);
    gbDataChanged = kTrue;
    if (IsLoaded()) Unload();
    return true;
}

bool frmVisitReg::FileVisitSteps(bool adding, const std::string &encounterDate, const std::string &arrivalTime) {
    // 4: a later try, or a record set a failed try closed, reads the record again.
    if (!sSavedVisitIEN.empty() || !oVisitFile || !IsOpen(*oVisitFile)) {
        if (!oVisitFile) {
            gsLastError = FileNotOpen(kVisitFile, true);
            return false;
        }
        if (!ReopenVisitRecord()) return false;
    }
    vantor::IMFile &visit = *oVisitFile;

    // 5: the record's IENS; one counter numbers every new sub-entry.
    const std::string recordIENS = adding ? "+1" : (sSavedVisitIEN.empty() ? VisitIEN() : sSavedVisitIEN);
    int16_t counter = 1;
    int lineCounter = kFirstLineEntry;
    auto put = [&visit](const std::string &alias, const std::string &value) { visit.put_Value(alias, "0", value); };
    auto lines = [&](const char *alias, zor::TextBox &box) {
        BoxToLineEntries(visit, alias, recordIENS, box, lineCounter);
    };
    auto codeOfText = [&visit](const char *alias, zor::ComboBox &combo) {
        std::string def;
        visit.get_FieldDef(alias, def);
        return combo.Text().empty() ? std::string() : TranslateCode(def, combo.Text(), false);
    };
    // The edit-history entries the record holds before this filing adds one.
    int32_t historyBefore = 0;
    if (!adding) visit.get_ValueCount("Date/Time Edited", historyBefore);
    // 7: the values, in the record's order.
    put("sProgram", sProgramCode);
    {
        std::string def, text;
        visit.get_FieldDef("sAppt", def);
        sApptCode = GetComboCode(cmbAppt, def, text, false);
        put("sAppt", sApptCode);
    }
    put("sEncounterDate", DateTimeNumber(encounterDate, arrivalTime));
    put("sClinic", NullToAt(sClinicIEN));
    put("sCommunityOfService", sCommunityIEN);
    put("sEncounterLocation", sLocationIEN);
    put("sTypeOfContact", sTypeOfContactIEN);
    lines("sAxis3", txtAxis3);
    put("sAxis5", NullToAt(txtAxis5.Text()));
    put("sChiefComplaint", NullToAt(txtChiefComplaint.Text()));
    lines("sComment", txtComment);
    put("sPlaceDisp", NullToAt(sPlacementDispIEN));
    put("sPlaceDispName", sPlacementDispName.empty() ? "@" : NullToAt(txtPlaceDispName.Text()));
    lines("sSOAP", txtSOAP);
    lines("sRxNotes", txtRxNotes);
    put("ACTIVITY CODE", sActivityIEN);
    put("sActivityTime", txtActivityTime.Text());
    put("sInterpreter", chkInterpreter.Value() == zor::vbChecked ? "1" : "0");
    put("sLocalSvcSite", NullToAt(sLocalSvcSiteIEN));
    put("sNbrServed", txtNbrServed.Text());
    put("sVisitFlag", NullToAt(txtVisitFlag.Text()));
    if (bScreeningsChanged) {
        auto byResult = [this](const std::string &result) { return result.empty() ? "@" : NullToAt(sPrimaryProviderIEN); };
        put("ExIPVDVScreening", NullToAt(sIPVDVResult));
        put("ExIPVDVComment", NullToAt(sIPVDVComment));
        put("ExIPVDVProv", byResult(sIPVDVResult));
        put("ExAlcScreening", NullToAt(sAlcResult));
        put("ExAlcComment", NullToAt(sAlcComment));
        put("ExAlcProv", byResult(sAlcResult));
        put("ExDeprScreening", NullToAt(sDeprResult));
        put("ExDeprComment", NullToAt(sDeprComment));
        put("ExDeprProv", byResult(sDeprResult));
    }
    if (bCDDataConfirmed) {
        put("sASATypeOfContact", codeOfText("sASATypeOfContact", cmbASATypeOfContact));
        put("sTypeOfComponent", codeOfText("sTypeOfComponent", cmbTypeOfComponent));
        put("sDaysInAftercare", NullToAt(txtDaysInAftercare.Text()));
        put("sDaysInResTreatment", NullToAt(txtDaysInResTreatment.Text()));
        put("sASAComponent", sASAComponentIEN);
    }
    if (sVisitTypeCode == "S") {
        put("sSanNewPoliceContacted", chkSanNewPoliceContacted.Value() == zor::vbChecked ? "1" : "0");
        put("sSanNewComplaintFiled", NullToAt(sSanComplaintDate));
        put("sSanNewExam", NullToAt(sSanExamDate));
        lines("sSanNewComments", txtSanNewComments);
        put("sSanNewComplaintNbr", NullToAt(txtSanNewComplaintNbr.Text()));
        put("sSanNewGuardians", NullToAt(txtSanNewGuardians.Text()));
        lines("sSanNewHistory", txtSanNewHistory);
        put("sSanNewLivesWith", NullToAt(txtSanNewLivesWith.Text()));
        put("sSanNewOfficerName", NullToAt(txtSanNewOfficerName.Text()));
        put("sSanNewParents", NullToAt(txtSanNewParents.Text()));
        put("sSanNewPersonReferring", NullToAt(txtSanNewPersonReferring.Text()));
        put("sSanNewPhysician", NullToAt(txtSanNewPhysician.Text()));
        lines("sSanNewPriorIncidents", txtSanNewPriorIncidents);
        lines("sSanNewProblemsId", txtSanNewProblemsId);
        put("sSanNewReferrals", NullToAt(txtSanNewReferrals.Text()));
        put("sSanNewRelToVictim", NullToAt(txtSanNewRelToVictim.Text()));
        lines("sSanNewServicesProvided", txtSanNewServicesProvided);
        put("sSanNewSpousePartner", NullToAt(txtSanNewSpousePartner.Text()));
        lines("sSanNewStrengthsId", txtSanNewStrengthsId);
        put("sSanNewSuspPerp", NullToAt(txtSanNewSuspPerp.Text()));
        put("sSanNewRiskReocurrence", NullToAt(codeOfText("sSanNewRiskReocurrence", cmbSanNewRiskReocurrence)));
    }
    if (sVisitTypeCode == "U") {
        put("sSanFuRiskForReoccurrence",
            NullToAt(codeOfText("sSanFuRiskForReoccurrence", cmbSanFuRiskForReoccurrence)));
        put("sSanFuOutcome", NullToAt(codeOfText("sSanFuOutcome", cmbSanFuOutcome)));
        lines("sSanFuOutcomeReasons", txtSanFuOutcomeReasons);
        lines("sSanFuProblemsId", txtSanFuProblemsId);
        lines("sSanFuReasonForReview", txtSanFuReasonForReview);
        lines("sSanFuStrengthsId", txtSanFuStrengthsId);
        lines("sSanFuSvcsProvided", txtSanFuSvcsProvided);
        lines("sSanFuTPChanges", txtSanFuTPChanges);
    }
    std::vector<int> newAxis4, removedAxis4;
    for (int i = 1; i <= nAxis4Rows && i < int(aAxis4Rows.size()); ++i) {
        const std::string &row = aAxis4Rows[i];
        if (IsNewRow(row)) {
            visit.put_Value("sAxis4s", NewEntryIENS(counter, recordIENS), RowPiece(row, 2));
            newAxis4.push_back(i);
        } else if (IsRemovedRow(row)) {
            visit.put_Value("sAxis4s", RowPiece(row, 1), "@");
            removedAxis4.push_back(i);
        }
    }
    put("sVisitType", sVisitTypeCode);
    put("sPatient", gsPatientIEN);
    const std::string user = UserNumber();
    // Who entered the record is its first author: an edit keeps it.
    if (adding) put("sWhoEnteredRecord", user);
    put("sUserLastModified", user);
    put("sDateModified", Today());
    put("sExtractFlag", adding ? "A" : "M");
    if (adding) put("sPostingDate", Today());
    const std::string history = NewEntryIENS(counter, recordIENS);
    visit.put_Value("Date/Time Edited", history, VADT(rt::Format(rt::Now(), "mm/dd/yy hh:nn")));
    visit.put_Value("Who Edited", history, user);

    // 8-9: the record; a new one is looked for above the last visit after a
    // lost reply (nothing is sent when the last visit cannot be read), a
    // change by its edit-history entry.
    const std::string patient = gsPatientIEN;
    const std::vector<FieldMatch> visitValues = {
        {"PATIENT", ".08", patient},
        {"DATE", ".01", DateTimeNumber(encounterDate, arrivalTime)},
        {"TYPE", ".33", sVisitTypeCode},
        {"EDITOR", ".28", user}};
    EntryFiling record{kVisitParts[kPartVisit], patient + "^" + DateTimeNumber(encounterDate, arrivalTime)};
    if (adding) {
        record.baseline = [] { return LastEntryOf(kVisitFile); };
        record.lookFor = [visitValues](const std::string &last, std::string &entry) {
            return FoundLanding(AddedEntry(kVisitFile, last, visitValues, {}), entry);
        };
    } else {
        record.lookFor = [recordIENS, historyBefore](const std::string &, std::string &entry) {
            const auto history = MultipleOnServer(kVisitFile, recordIENS, "5100!.01");
            if (!history) return Landing::Unknown;
            if (int(history->size()) <= historyBefore) return Landing::NotFiled;
            entry = recordIENS;
            return Landing::Filed;
        };
    }
    record.filed = [this, adding, recordIENS, newAxis4, removedAxis4](const std::string &ien) {
        sSavedVisitIEN = adding ? ien : recordIENS;
        for (int i : newAxis4)
            MarkFiled(aAxis4Rows, i, lvAxis4, kFiledEntry, 4);
        for (int i : removedAxis4)
            MarkFiled(aAxis4Rows, i, lvAxis4, "", 4);
    };
    if (FileEntry(unsettled_, visit, record) != Landing::Filed) return false;
    const std::string visitIEN = sSavedVisitIEN;

    // 10: the primary provider. A failure does not stop the save; the
    // provider is told as not saved and filed by the next Save.
    std::string primaryFailure;
    if (PendingFiling()[kPartPrimaryProvider] > 0) {
        const std::string provider = sPrimaryProviderIEN;
        const Landing stands = FilePrimaryProvider(
            unsettled_, kVisitParts[kPartPrimaryProvider], visitIEN, sPrimaryProviderName, provider,
            gsPatientIEN, [this, provider] { sFiledPrimaryProviderIEN = provider; });
        if (stands == Landing::Unknown) return false;
        if (stands == Landing::NotFiled) primaryFailure = gsLastError;
    }
    gsLastError.clear();

    // 11: the staging record, when its editor's OK marked it.
    if (bCDStagingConfirmed && oStagingFile) {
        vantor::IMFile &staging = *oStagingFile;
        const std::string stagingIEN = FieldValue(staging, "IEN");
        std::string stagingIENS = "+1";
        if (!stagingIEN.empty()) {
            if (!OpenCDStagingRecord(stagingIEN, "", 0, "", "", true)) return false;
            stagingIENS = stagingIEN;
        } else {
            if (!IsOpen(staging) && !OpenCDStagingRecord("", "", 0, "", "", true)) return false;
            staging.put_Value("sBHVisitIEN", "0", visitIEN);
            staging.put_Value("sPatient", "0", gsPatientIEN);
        }
        int32_t drugsBefore = 0;
        staging.get_ValueCount("sDrugsAbused", drugsBefore);
        std::vector<FieldMatch> stagingValues;
        auto stage = [&](const char *alias, const char *spec, const std::string &value) {
            staging.put_Value(alias, "0", value);
            if (value != "@") stagingValues.push_back({alias, spec, value});
        };
        stage("sActualPlacement", ".22", sActualPlacementIEN);
        stage("sAlcoholDrugArrests", ".09", txtAlcoholDrugArrests.Text());
        stage("sDaysHospitalized", ".08", txtDaysHospitalized.Text());
        stage("sDaysUsedAlcohol", ".06", txtDaysUsedAlcohol.Text());
        stage("sDaysUsedDrugs", ".07", txtDaysUsedDrugs.Text());
        // Equal placements need no reason: one kept from before is removed.
        stage("sDifferenceReason", ".23",
              sActualPlacementName != sRcmdPlacementName ? sDiffReasonIEN : std::string("@"));
        stage("sRcmdPlacement", ".21", sRcmdPlacementIEN);
        const auto stages = StageBoxes();
        for (size_t k = 0; k < stages.size(); ++k) {
            const std::string alias = "sStage" + std::to_string(k + 1);
            const std::string spec = ".1" + std::to_string(k + 2);
            stage(alias.c_str(), spec.c_str(), stages[k]->Text());
        }
        stage("sTobaccoUse", ".11", sTobaccoUseIEN);
        std::vector<int> newDrugs, removedDrugs;
        for (int i = 1; i <= nDrugRows && i < int(aDrugRows.size()); ++i) {
            const std::string &row = aDrugRows[i];
            if (IsNewRow(row)) {
                staging.put_Value("sDrugsAbused", NewEntryIENS(counter, stagingIENS), RowPiece(row, 2));
                newDrugs.push_back(i);
            } else if (IsRemovedRow(row)) {
                // Removed in the same filing as the values: a DeleteNode
                // would turn the Update into a removal only and drop them.
                staging.put_Value("sDrugsAbused", RowPiece(row, 1), "@");
                removedDrugs.push_back(i);
            }
        }
        // After a lost reply: a new record is looked for by its visit; a
        // change by its values and the number of its drug types.
        EntryFiling filing{kVisitParts[kPartStaging], stagingIEN.empty() ? "+1" : stagingIEN};
        if (stagingIEN.empty()) {
            filing.lookFor = [visitIEN](const std::string &, std::string &entry) {
                EntryQuery query;
                query.file = kStagingFile;
                query.xref = "B";
                query.start = visitIEN;
                query.finish = visitIEN + "~";
                query.fields = {{"VISIT", ".01"}};
                const auto records = ReadEntries(query);
                if (!records) return Landing::Unknown;
                for (const EntryValues &r : *records)
                    if (r.at("VISIT-P") == visitIEN || r.at("VISIT") == visitIEN) entry = r.at("IEN");
                return entry.empty() ? Landing::NotFiled : Landing::Filed;
            };
        } else {
            const int drugsAfter =
                int(drugsBefore) + int(newDrugs.size()) - int(removedDrugs.size());
            filing.lookFor = [stagingIEN, stagingValues, drugsAfter](const std::string &, std::string &entry) {
                const Landing holds = EntryHolds(kStagingFile, stagingIEN, stagingValues);
                if (holds != Landing::Filed) return holds;
                const auto drugs = MultipleOnServer(kStagingFile, stagingIEN, "4100!.01");
                if (!drugs) return Landing::Unknown;
                if (int(drugs->size()) != drugsAfter) return Landing::NotFiled;
                entry = stagingIEN;
                return Landing::Filed;
            };
        }
        filing.filed = [this, newDrugs, removedDrugs](const std::string &filedIEN) {
            for (int i : newDrugs)
                MarkFiled(aDrugRows, i, lvDrugs, kFiledEntry, kDrugColAED);
            for (int i : removedDrugs)
                MarkFiled(aDrugRows, i, lvDrugs, "", kDrugColAED);
            // Read again, so that a later edit of the staging edits this record.
            if (!filedIEN.empty() && OpenCDStagingRecord(filedIEN, "", 0, "", "", true))
                FindFiledEntries(*oStagingFile, "sDrugsAbused", aDrugRows, nDrugRows, &lvDrugs);
            bCDStagingConfirmed = false;
            gsLastError.clear();
        };
        if (FileEntry(unsettled_, staging, filing) != Landing::Filed) return false;
    }

    // 12-14: the purposes of visit: removals, then additions and changes.
    if (oPOVFile && IsOpen(*oPOVFile)) CloseRecordSet(*oPOVFile);
    if (!FileRowRemovals(aPOVRows, nPOVRows, lvAxis1, 4, kPOVFile, "sAxis1s", kPartPOVs,
                         [](const std::string &row) { return RowPiece(row, 4) == "D"; }))
        return false;
    for (int i = 1; i <= nPOVRows && i < int(aPOVRows.size()); ++i) {
        const std::string row = aPOVRows[i];
        const std::string flag = RowPiece(row, 4);
        if (flag != "A" && flag != "E") continue;
        std::shared_ptr<vantor::IMFile> pov = NewRecordSet();
        if (!pov) {
            gsLastError = FileObjectFailed(kPOVFile, true);
            return false;
        }
        pov->put_File(kPOVFile);
        SetFields(*pov, {{"sAxis1s", ".01"}, {"sPatient", ".02"}, {"sVisit_IEN", ".03"}, {"sAxis1_Narr", ".04"}});
        // A row added and filed by an earlier try is changed, not added again.
        const bool add = flag == "A" && RowPiece(row, 1) == "+";
        if (add) {
            pov->put_XRef("ZYX");
            pov->put_Max(1);
        } else {
            pov->put_IEN(RowPiece(row, 1));
        }
        if (!OpenRecordSet(*pov)) {
            gsLastError = NotOpenReason(*pov, kPOVFile, "", true);
            return false;
        }
        if (add)
            pov->AddNew();
        else
            pov->Edit();
        pov->put_Value("sAxis1s", "0", RowPiece(row, 2));
        pov->put_Value("sPatient", "0", gsPatientIEN);
        pov->put_Value("sVisit_IEN", "0", visitIEN);
        // An empty narrative has no entry to look up: adding one fails.
        const std::optional<std::string> narrated =
            NarrativeEntry(unsettled_, kVisitParts[kPartNarratives], RowPiece(row, 3),
                           [this, text = RowPiece(row, 3)] { aNarrativesFiled.insert(text); });
        if (!narrated) {
            CloseRecordSet(*pov);
            return false;
        }
        const std::string narrativeIEN = *narrated;
        pov->put_Value("sAxis1_Narr", "0", narrativeIEN);
        // After a lost reply: a new entry is looked for among the visit's
        // entries the form does not know, a change by its values.
        const std::vector<FieldMatch> values = {
            {"CODE", ".01", RowPiece(row, 2)},
            {"NARRATIVE", ".04", narrativeIEN == "@" ? "" : narrativeIEN}};
        EntryFiling filing{kVisitParts[kPartPOVs], row};
        if (add)
            filing.lookFor = [visitIEN, values, known = KnownEntries(aPOVRows, nPOVRows)](const std::string &,
                                                                                     std::string &entry) {
                return FoundLanding(AddedEntryOf(kPOVFile, visitIEN, values, known), entry);
            };
        else
            filing.lookFor = [stored = RowPiece(row, 1), values](const std::string &, std::string &entry) {
                entry = stored;
                return EntryHolds(kPOVFile, stored, values);
            };
        filing.filed = [this, i](const std::string &entry) { MarkFiled(aPOVRows, i, lvAxis1, entry, 4); };
        if (FileEntry(unsettled_, *pov, filing) != Landing::Filed) return false;
        CloseIfOpen(*pov);
    }

    // 15: procedures: new ones, then removals.
    if (!FileNewRows(oCPTFile.get(), kCPTFile,
                     {{"sCPTs", ".01"}, {"sPatient", ".02"}, {"sVisit_IEN", ".03"}}, aCPTRows,
                     nCPTRows, lvCpt, 0, kPartProcedures, visitIEN, ""))
        return false;
    if (!FileRowRemovals(aCPTRows, nCPTRows, lvCpt, 0, kCPTFile, "sCPTs", kPartProcedures,
                         IsRemovedRow))
        return false;

    // 16: secondary providers. The primary one was filed by step 10 alone.
    if (!FileNewRows(oProviderFile.get(), kProviderFile,
                     {{"sProvider", ".01"},
                      {"sPatient", ".02"},
                      {"sVisit_IEN", ".03"},
                      {"sPrimarySecondary", ".04"}},
                     aSecProviderRows, nSecProviderRows, lvSecondaryProviders, kProvColAED,
                     kPartSecondaryProviders, visitIEN, "S"))
        return false;
    if (!FileRowRemovals(aSecProviderRows, nSecProviderRows, lvSecondaryProviders, kProvColAED,
                         kProviderFile, "sProvider", kPartSecondaryProviders, IsRemovedRow))
        return false;
    CloseIfOpen(visit);
    if (oPOVFile && IsOpen(*oPOVFile)) CloseRecordSet(*oPOVFile);

    // 17: the health factors, when the list changed.
    if (bHealthFactorsChanged) {
        if (!FileVisitHealthFactors()) return false;
        bHealthFactorsChanged = false;
    }

    // 18: the intake document; after a lost reply its lines are read.
    if (sVisitTypeCode == "I" && !bIntakeFiled && oIntakeFile) {
        vantor::IMFile &intake = *oIntakeFile;
        if (!IsOpen(intake)) {
            gsLastError = FileNotOpen(kIntakeFile, true);
            return false;
        }
        const std::string intakeIEN =
            FieldValue(intake, "IEN").empty() ? gsPatientIEN : FieldValue(intake, "IEN");
        int intakeLines = kFirstLineEntry;
        BoxToLineEntries(intake, "sIntake", intakeIEN, txtIntake, intakeLines);
        intake.put_Value("sUserLastModified", "0", user);
        intake.put_Value("sDateModified", "0", Today());
        std::vector<std::string> expected;
        const std::string text = TextBoxToText(txtIntake);
        if (!text.empty())
            for (int k = 1, n = GetNumOfPieces(text, "\r\n"); k <= n; ++k) {
                const std::string line = GetPiece(text, "\r\n", k);
                expected.push_back(line.empty() ? " " : line);
            }
        const EntryFiling filing{
            kVisitParts[kPartIntake], text, nullptr,
            [intakeIEN, expected](const std::string &, std::string &) {
                const auto stored = MultipleOnServer(kIntakeFile, intakeIEN, "4100!.01");
                if (!stored) return Landing::Unknown;
                return *stored == expected ? Landing::Filed : Landing::NotFiled;
            },
            [this](const std::string &) { bIntakeFiled = true; }};
        if (FileEntry(unsettled_, intake, filing) != Landing::Filed) return false;
        CloseIfOpen(intake);
    }

    // 19: education, when its list changed.
    if (bEducationChanged && !FileVisitEducation()) return false;

    // 20: the link, sent once; after a lost reply the visit is read.
    if (!bPolvanLinked) {
        std::string error;
        FilePolvanLink(unsettled_, kVisitParts[kPartLink], visitIEN, sPolvanIEN, error,
                       [this] { bPolvanLinked = true; });
        if (!bPolvanLinked) {
            gsLastError = error;
            return false;
        }
    }
    // Everything else is filed: the primary provider is what is missing.
    gsLastError = primaryFailure;
    return primaryFailure.empty();
}

bool frmVisitReg::FileNewRows(vantor::IMFile *file, const char *name,
                              std::initializer_list<std::pair<const char *, const char *>> fields,
                              std::vector<std::string> &rows, int count, zor::ListView &list,
                              int aedColumn, int part, const std::string &visitIEN,
                              const std::string &role) {
    bool any = false;
    for (int i = 1; i <= count && i < int(rows.size()); ++i)
        any = any || IsNewRow(rows[i]);
    if (!any) {
        if (file) CloseIfOpen(*file);
        return true;
    }
    if (!file) {
        gsLastError = FileNotOpen(name, true);
        return false;
    }
    const std::string valueAlias = fields.begin()->first;
    for (int i = 1; i <= count && i < int(rows.size()); ++i) {
        if (!IsNewRow(rows[i])) continue;
        // A record set a lost reply closed is opened again for the next row.
        if (!OpenForAdding(*file, name, fields)) return false;
        file->AddNew();
        file->put_Value(valueAlias, "0", RowPiece(rows[i], 2));
        file->put_Value("sPatient", "0", gsPatientIEN);
        file->put_Value("sVisit_IEN", "0", visitIEN);
        // After a lost reply the entry is looked for among the visit's
        // entries the form does not know.
        std::vector<FieldMatch> values = {{"VALUE", ".01", RowPiece(rows[i], 2)}};
        if (!role.empty()) {
            file->put_Value("sPrimarySecondary", "0", role);
            values.push_back({"ROLE", ".04", role});
        }
        std::vector<std::string> *rowArray = &rows;
        zor::ListView *shown = &list;
        if (!FileListEntry(
                *file, part, RowPiece(rows[i], 2),
                [fileName = std::string(name), visitIEN, values, known = KnownEntries(rows, count)](std::string &entry) {
                    return FoundLanding(AddedEntryOf(fileName, visitIEN, values, known), entry);
                },
                [rowArray, shown, i, aedColumn](const std::string &entry) {
                    MarkFiled(*rowArray, i, *shown, entry, aedColumn);
                }))
            return false;
    }
    CloseIfOpen(*file);
    return true;
}

bool frmVisitReg::FileListEntry(vantor::IMFile &file, int part, const std::string &sent,
                                const std::function<Landing(std::string &)> &readBack,
                                const std::function<void(const std::string &)> &done) {
    return FileEntry(unsettled_, file,
                     {kVisitParts[part], sent, nullptr,
                      [readBack](const std::string &, std::string &entry) { return readBack(entry); }, done}) ==
           Landing::Filed;
}

bool frmVisitReg::FileRowRemovals(std::vector<std::string> &rows, int count, zor::ListView &list,
                                  int aedColumn, const char *name, const char *alias, int part,
                                  bool (*removed)(const std::string &)) {
    for (int i = 1; i <= count && i < int(rows.size()); ++i) {
        if (!removed(rows[i])) continue;
        std::vector<std::string> *rowArray = &rows;
        zor::ListView *shown = &list;
        auto gone = [rowArray, shown, i, aedColumn](const std::string &) {
            MarkFiled(*rowArray, i, *shown, "", aedColumn);
        };
        // A row added and removed again never reached the server.
        if (RowPiece(rows[i], 1) == "+")
            gone("");
        else if (DeleteEntry(unsettled_, kVisitParts[part], name, alias, RowPiece(rows[i], 1), gone) !=
                 Landing::Filed)
            return false;
    }
    return true;
}

void frmVisitReg::PromptSuicideForm() {
    gbEditMode = kFalse;
    if (!bSuicidePOVAdded) return;
    SuicidePresets().sCfrmPrimaryProvider = sPrimaryProviderName;
    SuicidePresets().sCfrmPrimaryProvider_IEN = sPrimaryProviderIEN;
    Unload();
    const int answer = zor::MsgBox("Suicide POV was entered!\r\n\r\nEnter a Suicide Form?",
                                   zor::vbYesNo | zor::vbQuestion | zor::vbDefaultButton2, "Enter a Suicide Form");
    if (answer == zor::vbYes) {
        if (PatientOpeners().Suicide) PatientOpeners().Suicide();
    } else {
        SuicidePresets() = {};
    }
}

void frmVisitReg::CreateCaseOpenRecord() {
    constexpr const char *kCaseFile = "KELVO CASE DATES";
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        gsLastError = FileObjectFailed(kCaseFile, false);
        return;
    }
    file->put_File(kCaseFile);
    file->put_Max(1);
    SetFields(*file, {{"CASE OPEN DATE", ".01"},
                      {"PATIENT", ".02"},
                      {"PROGRAM AFFILIATION", ".03"},
                      {"PROVIDER", ".08"},
                      {"PRIMARY PROBLEM", ".09"},
                      {"DATE CREATED", ".11"}});
    // Nothing to read: the set is opened only to add.
    file->put_XRef("ZYX");
    if (!OpenFileByIEN(file, "")) return;
    // The first added or changed problem, else the last one; none, no entry.
    int chosen = 0;
    for (int i = 1; i < nPOVRows && i < int(aPOVRows.size()); ++i) {
        const std::string flag = rt::UCase(RowPiece(aPOVRows[i], 4));
        if (flag == "A" || flag == "E") {
            chosen = i;
            break;
        }
    }
    if (!chosen && nPOVRows > 0 && nPOVRows < int(aPOVRows.size())) chosen = nPOVRows;
    if (!chosen) {
        CloseRecordSet(*file);
        return;
    }
    const std::string encounter = InternalDate(txtEncounterDate.Text());
    file->AddNew();
    file->put_Value("PATIENT", "0", gsPatientIEN);
    file->put_Value("DATE CREATED", "0", Today());
    file->put_Value("PROGRAM AFFILIATION", "0", sProgramCode);
    file->put_Value("CASE OPEN DATE", "0", encounter);
    file->put_Value("PROVIDER", "0", NullToAt(sPrimaryProviderIEN));
    file->put_Value("PRIMARY PROBLEM", "0", RowPiece(aPOVRows[chosen], 2));
    file->Update();
    std::string message;
    if (CheckFileUpdate(*file, message, false)) {
        gsLastError = message;
        return;
    }
    if (gbChartMode)
        if (frmChart *chart = frmChart::Current()) {
            zor::ListItem &row = chart->lvCase.ListItems().Add(-1, "", ConvertDateText(encounter, true));
            row.SetSubItem(4, sProgramCode);
            row.SetSubItem(5, AtToNull(sPrimaryProviderName));
            row.SetSubItem(6, FieldValue(*file, "IEN"));
        }
    CloseRecordSet(*file);
}

} // namespace zorvane
