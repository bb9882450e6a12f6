/*
 * Saves the referral form to the server in ordered parts: the referral record, then its diagnoses,
 * its procedures, the removal of deleted findings lines, and the written findings lines.
 * SaveReferral first lets UnsettledFilings settle any earlier filing whose reply was lost, then
 * checks the entries, then runs ReferralSaver. ReferralSaver hands each part to
 * UnsettledFilings::File as a filing lambda, a look-up that searches the server for the filing,
 * and a lambda that records it. Progress kept in the form's saveProgress lets a later save skip
 * parts that already stand. When a part fails, Stop tells the user what was saved, what was not,
 * and what is in doubt.
 */
#include "zorvane/referral/referralsave.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/unsettled.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/textroutines.h"
#include "zorvane/common/validation.h"
#include "zorvane/referral/currentreferral.h"
#include "zorvane/referral/frmSivra.h"
#include "zorvane/referral/referralcomments.h"
#include "zorvane/referral/referralfiles.h"
#include "zorvane/referral/referralform.h"

namespace zorvane {

namespace {

// Wraps quoted arguments inside the server-side expression that InsuranceInfoSpec builds.
const std::string kSaveQuote = "\"";

// Empty when goServer yields no server, so CREATED BY USER and REVIEWER are then filed empty.
std::string Duz() {
    std::string duz;
    if (auto server = goServer.Get()) server->get_DUZ(duz);
    return duz;
}

// Without `iens` the value goes to entry "0". The local service categories pass their own subentry
// iens.
void Put(vantor::IMFile &file, const std::string &field, const std::string &value,
         const std::string &iens = "0") {
    file.put_Value(field, iens, value);
}

// The closed flag is read back but never checked.
void Close(vantor::IMFile &file) {
    int16_t closed = 0;
    file.CloseFile(closed);
}

std::string Today(const std::string &pattern) {
    return rt::Format(rt::Date(), pattern);
}

// The first character of `text` that the referral's records cannot carry
// ("^", "~", "`" shift the pieces of the replies the text comes back in;
// control characters have no place in a filed text), named as the user
// would know it; "" when there is none. With `lines`, CR LF between lines
// passes: such a text is filed as its lines.
std::string RefusedCharacter(const std::string &text, bool lines) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // With `lines`, only a full CR LF pair is skipped. A lone CR or LF still falls through to
        // "a line break" below, and so does every CR LF when `lines` is false.
        if (lines && c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (c == '^' || c == '~' || c == '`') return "\"" + std::string(1, char(c)) + "\"";
        if (c == '\t') return "a tab";
        if (c == '\r' || c == '\n') return "a line break";
        // For example, a bell character gives "a control character (character 7)".
        if (c < 32 || c == 127) return "a control character (character " + std::to_string(c) + ")";
        if (c == 255) return "the character 255";
    }
    return std::string();
}

// Returns true when the text must not be filed. The user is told which field and character, and
// `focus` is focused only when it exists and can take focus.
bool SeparatorRefused(const std::string &field, const std::string &text, bool lines, zor::Control *focus) {
    const std::string refused = RefusedCharacter(text, lines);
    if (refused.empty()) return false;
    ErrMsg(field + " Holds " + refused + ", Which Cannot Be Filed. Please Remove It!");
    if (focus && focus->CanFocus()) focus->SetFocus();
    return true;
}

// Steps 1 to 8 and the separator check: false (message, focus or dialog)
// when the referral cannot be filed as it stands.
bool CheckEntries(frmSivra &f) {
    // The checks run in a fixed order and stop at the first failure, so the user sees one message
    // at a time.
    if (f.txtInitDate.Text().empty()) {
        ErrMsg("Initiated Date Not Entered!");
        f.txtInitDate.SetFocus();
        return false;
    }
    // The date text is rewritten to mm/dd/yy before it is validated, so the box keeps the
    // rewritten text even when the check then fails.
    f.txtInitDate.SetText(DT(f.txtInitDate.Text(), "mm/dd/yy"));
    if (!DateOK(f.txtInitDate.Text())) {
        ErrMsg("Initiated Date Is Not A Proper Date!");
        f.txtInitDate.SetFocus();
        return false;
    }
    if (f.txtPurpose.Text().empty()) {
        ErrMsg("Purpose Of Referral Not Entered!");
        f.txtPurpose.SetFocus();
        return false;
    }
    const std::string priority = f.txtPriority.Text();
    if (priority.empty()) {
        ErrMsg("Priority Not Entered!");
        f.txtPriority.SetFocus();
        return false;
    }
    // By value: "00" is no priority either.
    const double level = rt::Val(priority);
    // For example, "0" and "150" are refused, and "7" passes.
    if (level < 1 || level > 99) {
        ErrMsg("Priorities Must Be Between 1 and 99!");
        f.txtPriority.SetFocus();
        return false;
    }
    const std::string within = f.txtWithinDays.Text();
    // An empty box passes. Only a value above 365 is refused here.
    if (!within.empty() && rt::Val(within) > 365) {
        ErrMsg("Days To Schedule Must Be Between 0 and 365!");
        f.txtWithinDays.SetFocus();
        return false;
    }
    if (gbRefUseCategories && gsRefICDCategory.empty()) {
        ErrMsg("ICD Category Was Not Chosen!");
        // The cmdICD button's click handler runs so that a category can be chosen right away. The
        // same pattern is used for CPT below.
        f.cmdICD.Click();
        return false;
    }
    if (gbRefUseCategories && gsRefCPTCategory.empty()) {
        ErrMsg("CPT Category Was Not Chosen!");
        f.cmdCPT.Click();
        return false;
    }
    // Only rule 2 requires local service categories. The chooser opens only when an opener is
    // connected.
    if (!gbRefHasServiceCategories && gnRefServiceCategoryRule == 2) {
        ErrMsg("No Local Service Categories Were Chosen!");
        if (ReferralOpeners().ServiceCategory) ReferralOpeners().ServiceCategory();
        return false;
    }
    const char *missing = nullptr;
    // Type indexes 0 and 3 need a vendor, 1 needs a facility and 2 needs a clinic. These are the
    // same indexes that FileReferral uses to clear the other parties.
    switch (gnRefTypeIndex) {
    case 0:
    case 3:
        if (gsRefVendor.empty()) missing = "Primary Vendor Was Not Chosen!";
        break;
    case 1:
        if (gsRefToFacility.empty()) missing = "Send To Facility Was Not Chosen!";
        break;
    case 2:
        if (gsRefToClinic.empty()) missing = "Clinic Stop Was Not Chosen!";
        break;
    default: break;
    }
    if (missing) {
        ErrMsg(missing);
        f.rbRefType[gnRefTypeIndex].SetFocus();
        return false;
    }
    // The save stops here without a message of its own.
    if (f.IsFindingEntryOpen()) return false;

    // The two boxes are filed as the lines they show.
    if (SeparatorRefused("Purpose Of Referral", TextBoxToText(f.txtPurpose), true, &f.txtPurpose) ||
        SeparatorRefused("Notes to Scheduler", TextBoxToText(f.txtNotes), true, &f.txtNotes) ||
        SeparatorRefused("Documents To Include", f.sMiscDocs, true, &f.cmdInclude))
        return false;
    // List rows are 1-based. Only rows whose fourth subitem is "Y" are filed, so only those are
    // checked.
    auto &rows = f.lvMedHXFindings.ListItems();
    for (int i = 1; i <= rows.Count(); ++i)
        if (rows(i).SubItem(4) == "Y" &&
            SeparatorRefused("Pertinent Med HX & Findings", rows(i).SubItem(3), true, &f.lvMedHXFindings))
            return false;
    return true;
}

// Step 9: the next referral number of the requesting facility.
bool ReadReferralNumber(frmSivra &f) {
    // Opens the LOCATION entry of the requesting facility. The referral number is the ASUFAC
    // index, then the referral year, then the stored count plus one. For example, index "123456",
    // year "25" and count "41" give "1234562542".
    auto file = NewRecordSet();
    if (!file) {
        gsLastError = FileObjectFailed("LOCATION", true);
        return false;
    }
    file->put_File("LOCATION");
    file->put_Field("LOCATION", ".01");
    file->put_Field("ASUFAC INDEX", ".12");
    file->put_Field("REFERRAL YEAR", "F90001.31:.01~\"0\":.02");
    file->put_Field("REFERRAL #", "F90001.31:.01~\"0\":.07:D SAVNUMEP|ZORRC3");
    file->put_IEN(gsRefFromFacilityIEN);
    int16_t opened = 0;
    file->OpenFile(opened);
    int32_t count = 0;
    if (opened) file->get_RecordCount(count);
    // The error text differs between a file that did not open and one that opened with no record.
    if (!opened || count < 1) {
        gsLastError = opened ? FileNotOpen("LOCATION", true)
                             : NotOpenReason(*file, "LOCATION", "the referring facility's referral numbers", true);
        return false;
    }
    // sAsufacIndex is also filed as EXP ASUFAC when a new referral is added.
    f.sAsufacIndex = FieldValue(*file, "ASUFAC INDEX");
    const std::string number = FieldValue(*file, "REFERRAL #");
    gsRefNumber = f.sAsufacIndex + FieldValue(*file, "REFERRAL YEAR") +
                  rt::Format(rt::Val(number) + 1, "0");
    Close(*file);
    return true;
}

// The "Insurance Info" field spec of the patient at today's date.
std::string InsuranceInfoSpec() {
    // Asks the server for three results of the patient at today's date, joined by "_U_". Each call
    // is given the patient IEN and the quoted date.
    const std::string us(1, '\x1f');
    const std::string group = gsPatientIEN + us + kSaveQuote + Today("mm/dd/yy");
    return "F9000001:.01~" + kSaveQuote + "0" + kSaveQuote + ":777888999:S WEXV(WEXFILE" + us +
           "777888999)=$$MCR|KEMRAPAT(" + group + kSaveQuote + ")_U_$$MCD|KEMRAPAT(" + group + kSaveQuote +
           ")_U_" + "$$PI|KEMRAPAT(" + group + kSaveQuote + ")";
}

// Step 10: what the referral keeps of the patient as it is today.
bool ReadPatientSnapshot(frmSivra &f) {
    // These are cleared first, so any failure below leaves them empty rather than holding the
    // previous patient's values.
    gsChosenCommunity.clear();
    f.sTribeCode.clear();
    auto file = NewRecordSet();
    if (!file) {
        gsLastError = FileObjectFailed("PATIENT", false);
        return false;
    }
    file->put_File("PATIENT");
    file->put_Field("NAME", ".01");
    file->put_Field("COMMUNITY", "1118");
    file->put_Field("TRIBE", "1108");
    file->put_Field("Insurance Flags", "777888999");
    file->put_Field("TRIBE CODE", "F9999999.03:1108~\"0\":.02");
    file->put_Field("Insurance Info", InsuranceInfoSpec());
    if (!OpenFileByIEN(file, gsPatientIEN)) return false;
    // An entry that is not there opens with no record: no snapshot to take.
    int32_t count = 0;
    file->get_RecordCount(count);
    if (count < 1) {
        gsLastError = FileNotOpen("PATIENT", false);
        Close(*file);
        return false;
    }
    // sInsuranceFlags is split on "^" later: pieces 1 to 3 become the Medicare, Medicaid and
    // private insurance eligibility fields of a new referral.
    gsChosenCommunity = FieldValue(*file, "COMMUNITY");
    f.sTribeCode = FieldValue(*file, "TRIBE CODE");
    f.sInsuranceFlags = FieldValue(*file, "Insurance Flags");
    Close(*file);
    return true;
}

} // namespace

// Writes every field of the form into the form's referral file and updates it. Returns Filed, with
// gsReferralIEN set to the entry, or another landing with gsLastError set and the file closed. A
// new referral needs ReadReferralNumber and ReadPatientSnapshot to have run first.
Landing FileReferral(frmSivra &f) {
    vantor::IMFile &file = *f.oReferralFile;
    std::string ien;
    file.get_IEN(ien);
    // The open record is kept only when editing an entry that has an IEN. An add always starts
    // from a closed file, so it cannot write into a previous record.
    if (ien.empty() || !gbEditMode) Close(file);
    // The save's message says why it did not open.
    if (!IsOpen(file) && !OpenReferralFile(file, true)) return Landing::NotFiled;

    // Only the referred-to party of the chosen type is kept.
    switch (gnRefTypeIndex) {
    // The globals of the other referred-to parties are cleared here, so the form itself loses
    // those choices as well.
    case 0:
    case 3:
        gsRefToFacility.clear(), gsRefToFacilityIEN.clear();
        gsRefToClinic.clear(), gsRefToClinicIEN.clear();
        break;
    case 1:
        gsRefVendor.clear(), gsRefVendorIEN.clear();
        gsRefToClinic.clear(), gsRefToClinicIEN.clear();
        break;
    case 2:
        gsRefVendor.clear(), gsRefVendorIEN.clear();
        gsRefToFacility.clear(), gsRefToFacilityIEN.clear();
        break;
    default: break;
    }
    // Index 0 is inpatient. An outpatient referral drops the admission date and length of stay,
    // and defaults the visit count to 1.
    if (gnRefPatTypeIndex != 0) {
        gsRefExpAdmissionDate.clear();
        gsRefEstLOS.clear();
        if (gsRefVisits.empty()) gsRefVisits = "1";
    } else {
        gsRefVisits.clear();
        gsRefExpBeginDOS = gsRefExpAdmissionDate;
        gsRefExpEndDOS.clear();
        // The expected end is the begin date plus the estimated stay in days, so an admission on
        // the 10th with a stay of 5 ends on the 15th. If the date cannot be parsed or the add
        // fails, the end stays empty.
        if (!gsRefExpBeginDOS.empty() && !gsRefEstLOS.empty())
            if (auto begin = rt::CDate(gsRefExpBeginDOS))
                if (auto end = rt::DateAdd("d", static_cast<int64_t>(rt::Val(gsRefEstLOS)), *begin))
                    gsRefExpEndDOS = rt::Format(*end, "mm/dd/yy");
    }

    const bool adding = !gbEditMode;
    int16_t counter = 0;
    // The same counter numbers the new service-category subentries below, so every new entry of
    // this update gets its own IENS.
    if (adding) gsReferralIEN = NewEntryIENS(counter, "");

    std::string type;
    // The first checked type button gives the letter: index 0 gives 'C', 1 gives 'I', 2 gives 'N'
    // and 3 gives 'O'. If none is checked, TYPE is empty.
    for (int i = 0; i < 4 && type.empty(); ++i)
        if (f.rbRefType[i].Value()) type = std::string(1, "CINO"[i]);
    const std::string today = VADT(Today("mm/dd/yyyy"));
    Put(file, "DATE INITIATED", ConvertDateText(f.txtInitDate.Text(), false));
    // Only a new referral takes the number read in ReadReferralNumber. An edit keeps its stored
    // number.
    if (adding) Put(file, "REFERRAL #", gsRefNumber);
    Put(file, "PATIENT", gsPatientIEN);
    Put(file, "TYPE", type);
    Put(file, "REQUESTING FACILITY", gsRefFromFacilityIEN);
    Put(file, "REQUESTING PROVIDER", gsChosenProviderIEN);
    Put(file, "TO PRIMARY VENDOR", gsRefVendorIEN);
    Put(file, "TO QORVEL FACILITY", gsRefToFacilityIEN);
    Put(file, "TO OTHER PROVIDER", gsRefOtherProviderIEN);
    const int payor = f.cbPayor.ListIndex();
    // The list index is 0-based and stored 1-based. With no selection the index is -1 and the
    // field is filed empty.
    Put(file, "PRIMARY PAYOR", payor >= 0 ? std::to_string(payor + 1) : std::string());
    Put(file, "ICD DIAGNOSTIC CATEGORY", gsRefICDCategoryIEN);
    Put(file, "CPT SERVICE CATEGORY", gsRefCPTCategoryIEN);
    Put(file, "INPATIENT OR OUTPATIENT", gnRefPatTypeIndex == 0 ? "I" : "O");
    Put(file, "STATUS OF REFERRAL", "A");
    Put(file, "PROVISIONAL DRG", gsRefDRGIEN);
    Put(file, "CLINIC REFERRED TO (IN HOUSE)", gsRefToClinicIEN);
    if (adding) {
        Put(file, "CREATED BY USER", Duz());
        Put(file, "DATE CREATED", today);
    }
    Put(file, "DATE LAST MODIFIED", today);
    Put(file, "PRIORITY", f.txtPriority.Text());
    Put(file, "SEND ADDITIONAL MED INFO", f.ckAdditionalInfo.Value() == zor::vbChecked ? "1" : "0");
    if (f.bDcmtsRequested) {
        // Entry 0 is skipped and at most entries 1 to 12 are written. Each entry is "field^value",
        // and any non-empty value other than "Y" writes "@".
        for (size_t i = 1; i < gaRefDocuments.size() && i <= 12; ++i) {
            const std::string name = GetPiece(gaRefDocuments[i], "^", 1);
            const std::string value = GetPiece(gaRefDocuments[i], "^", 2);
            if (!name.empty() && !value.empty()) Put(file, name, value == "Y" ? "Y" : "@");
        }
        SetWordProcessingField(file, "MISC DOC", gsReferralIEN, f.sMiscDocs);
    }
    Put(file, "EXPECTED BEGIN DOS", NullToAt(ConvertDateText(gsRefExpBeginDOS, false)));
    Put(file, "EXPECTED END DOS", NullToAt(ConvertDateText(gsRefExpEndDOS, false)));
    Put(file, "INP ESTIMATED LOS", NullToAt(gsRefEstLOS));
    Put(file, "OUTP NUMBER OF VISITS", NullToAt(gsRefVisits));
    // Kept as the lines the boxes show, as the referral's other texts are.
    SetWordProcessingField(file, "PURPOSE OF REFERRAL", gsReferralIEN, TextBoxToText(f.txtPurpose));
    const std::string notes = TextBoxToText(f.txtNotes);
    // Empty notes are written as "@".
    SetWordProcessingField(file, "NOTES TO SCHEDULER", gsReferralIEN, notes.empty() ? "@" : notes);
    Put(file, "SCHEDULE W/I # DAYS", NullToAt(f.txtWithinDays.Text()));
    // Brings the stored service categories ("category^iens") in line with the chosen ones. For
    // example, stored 5^1 and 7^2 with chosen 7 and 9 writes "@" at iens 1, adds 9 as a new
    // subentry, and leaves 7 alone.
    if (gbRefHasServiceCategories) {
        auto chosen = [](const std::string &category) {
            for (size_t i = 1; i < gaRefServiceCategoryIENs.size(); ++i)
                if (gaRefServiceCategoryIENs[i] == category) return true;
            return false;
        };
        auto stored = [&f](const std::string &category) {
            for (const std::string &entry : f.aStoredServiceCategories)
                if (!entry.empty() && GetPiece(entry, "^", 1) == category) return true;
            return false;
        };
        for (const std::string &entry : f.aStoredServiceCategories)
            if (!entry.empty() && !chosen(GetPiece(entry, "^", 1)))
                Put(file, "LOCAL SERVICE CATEGORY", "@", GetPiece(entry, "^", 2));
        for (size_t i = 1; i < gaRefServiceCategoryIENs.size(); ++i) {
            const std::string &category = gaRefServiceCategoryIENs[i];
            if (!category.empty() && !stored(category))
                Put(file, "LOCAL SERVICE CATEGORY", category, NewEntryIENS(counter, gsReferralIEN));
        }
    }
    // These snapshot fields come from ReadReferralNumber and ReadPatientSnapshot, so they are
    // written only when a referral is added.
    if (adding) {
        Put(file, "EXP NAME", gsPatientName);
        Put(file, "EXP HRN", gsPatientChartNo);
        Put(file, "EXP DOB", ConvertDateText(gsPatientDOB, false));
        Put(file, "EXP SSN", gsPatientSSN);
        Put(file, "EXP COMMUNITY", gsChosenCommunity);
        Put(file, "EXP TRIBE CODE", f.sTribeCode);
        Put(file, "EXP SEX", gsPatientSex);
        Put(file, "EXP VENDOR", gsRefVendor);
        Put(file, "EXP EIN", gsRefVendorIEN);
        Put(file, "EXP MCARE ELIGIBLE", GetPiece(f.sInsuranceFlags, "^", 1));
        Put(file, "EXP MCAID ELIGIBLE", GetPiece(f.sInsuranceFlags, "^", 2));
        Put(file, "EXP PI ELIGIBLE", GetPiece(f.sInsuranceFlags, "^", 3));
        Put(file, "EXP FACILITY", gsRefFromFacility);
        Put(file, "EXP ASUFAC", f.sAsufacIndex);
    }
    std::string error;
    const Landing landing = UpdateLanding(file, error);
    if (landing == Landing::Filed) {
        // The new or edited entry's IEN replaces the IENS that was used for the update.
        file.get_Value("IEN", "0", gsReferralIEN);
        return landing;
    }
    // The file is closed on failure.
    gsLastError = "SIVRA REFERRAL File Update failed! - " + error;
    // A later save opens the record afresh.
    Close(file);
    return landing;
}

namespace {

const char *const kReferralPart = "the referral";
const std::string kUpdateFailed = " File Update failed! - ";

// A findings line as the user knows it: its first words.
std::string LineWords(const std::string &text) {
    std::string words = GetReplaceStr(text, "\r\n", " ");
    if (words.size() > 40) words = words.substr(0, 40) + "...";
    return "\"" + words + "\"";
}

// What identifies a diagnosis or procedure among those of the referral.
std::string CodeKey(const std::vector<std::string> &iens, const std::vector<std::string> &narratives, size_t i) {
    return iens[i] + "^" + (i < narratives.size() ? narratives[i] : std::string());
}

std::string ScreenOnReferral(const std::string &referral) {
    // Only a whole entry number screens the search to that referral. Otherwise no screen is
    // applied.
    return IsWholeEntryNumber(referral) ? "WEXV(WEXFILE,.03)=" + referral : std::string();
}

// The findings line entry `ien` on the server, opened on a record set of
// its own; its text and date, or nothing when it cannot be read.
struct StoredLine {
    std::string text, date;
};
std::optional<StoredLine> ReadStoredLine(const std::string &ien) {
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) return std::nullopt;
    // gsLastError is restored after the open, so a failed read leaves the save's own message
    // untouched.
    const std::string kept = gsLastError;
    std::string entry = ien;
    const bool opened = OpenReferralComments(*file, entry, true);
    gsLastError = kept;
    if (!opened) return std::nullopt;
    StoredLine line;
    int32_t count = 0;
    file->get_RecordCount(count);
    // With no record, the line returns with empty text and date rather than nullopt. DATE-P is
    // preferred and DATE is the fallback.
    if (count > 0) {
        line.text = RecordText(*file, "COMMENTS", ien);
        line.date = FieldValue(*file, "DATE-P");
        if (line.date.empty()) line.date = FieldValue(*file, "DATE");
    }
    Close(*file);
    return line;
}

// A line or removal that stands, named among what was saved from now on.
void LineSaved(frmSivra &f, const std::string &part) {
    auto &saved = f.saveProgress.savedLines;
    // Each name is recorded once, however often the part is filed.
    if (std::find(saved.begin(), saved.end(), part) == saved.end()) saved.push_back(part);
}

// Whether the referral's filing stands: a new referral by its number
// (`found` its entry), a modified one by the values written, which the
// form holds while its filing is unsettled.
Landing ReferralOnServer(frmSivra &f, const std::string &referral, const std::string &patient, std::string &found) {
    // For a new referral, the D cross-reference is searched for the referral number, and a match
    // counts only when it belongs to the same patient. A failed read gives Unknown.
    if (!gbEditMode) {
        EntryQuery query;
        query.file = "SIVRA REFERRAL";
        query.xref = "D";
        query.start = query.finish = referral;
        query.fields = {{"PATIENT", ".03"}};
        const auto records = ReadEntries(query);
        if (!records) return Landing::Unknown;
        for (const EntryValues &r : *records)
            if (r.at("PATIENT-P") == patient) {
                found = r.at("IEN");
                return Landing::Filed;
            }
        return Landing::NotFiled;
    }
    // An edited referral keeps its entry, so the search looks for the values the filing would have
    // written.
    found = referral;
    EntryQuery query;
    query.file = "SIVRA REFERRAL";
    query.ien = referral;
    query.fields = {{"INITIATED", ".01"}, {"TYPE", ".04"}, {"PROVIDER", ".06"}, {"MODIFIED", ".27"},
                    {"PRIORITY", ".32"}, {"WITHIN", "1302"}};
    const auto records = ReadEntries(query);
    if (!records) return Landing::Unknown;
    if (records->empty()) return Landing::NotFiled;
    const EntryValues &r = records->front();
    std::string type;
    for (int i = 0; i < 4 && type.empty(); ++i)
        if (f.rbRefType[i].Value()) type = std::string(1, "CINO"[i]);
    // MODIFIED must equal today, so a look-up run on a later day than the filing reports NotFiled.
    const bool same = InternalOf(r, "INITIATED") == ConvertDateText(f.txtInitDate.Text(), false) &&
                      r.at("TYPE-P") == type && r.at("PROVIDER-P") == gsChosenProviderIEN &&
                      InternalOf(r, "MODIFIED") == VADT(Today("mm/dd/yyyy")) &&
                      r.at("PRIORITY") == f.txtPriority.Text() && r.at("WITHIN") == f.txtWithinDays.Text();
    if (!same) return Landing::NotFiled;
    // The purpose, read as its lines.
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) return Landing::Unknown;
    file->put_File("SIVRA REFERRAL");
    file->put_IEN(referral);
    file->put_Field("PURPOSE OF REFERRAL", "1201");
    if (!OpenRecordSet(*file)) return Landing::Unknown;
    const std::string purpose = RecordText(*file, "PURPOSE OF REFERRAL", referral);
    Close(*file);
    // The purpose is compared last because it needs a record set of its own.
    return purpose == TextBoxToText(f.txtPurpose) ? Landing::Filed : Landing::NotFiled;
}

// The diagnosis or procedure `key` of referral `referral` above entry
// `last` that the form has not filed before (`found` its entry).
Landing CodeOnServer(frmSivra &f, bool diagnoses, const std::string &referral, const std::string &last,
                     const std::string &key, std::string &found) {
    // Entries this form already recorded are skipped below. This way two identical codes on one
    // referral map to two different server entries.
    const auto &filed = diagnoses ? f.saveProgress.diagnoses : f.saveProgress.procedures;
    EntryQuery query;
    query.file = diagnoses ? "SIVRA DIAGNOSIS" : "SIVRA PROCEDURE";
    query.fields = {{"CODE", ".01"}, {"REFERRAL", ".03"}, {"NARRATIVE", ".06"}};
    query.screen = ScreenOnReferral(referral);
    const auto records = EntriesAfter(query, last);
    if (!records) return Landing::Unknown;
    const std::string code = GetPiece(key, "^", 1);
    const bool narrative = !GetPiece(key, "^", 2).empty();
    for (const EntryValues &r : *records) {
        // Only whether a narrative is present is compared, not the narrative's text.
        if (r.at("CODE-P") != code || r.at("REFERRAL-P") != referral || r.at("NARRATIVE-P").empty() == narrative)
            continue;
        if (std::any_of(filed.begin(), filed.end(), [&](const auto &e) { return e.second == r.at("IEN"); }))
            continue;
        found = r.at("IEN");
        return Landing::Filed;
    }
    return Landing::NotFiled;
}

// The findings line of referral `referral` with this date (internal) and
// text above entry `last` that no row of the list holds (`found` its
// entry).
Landing LineOnServer(frmSivra &f, const std::string &referral, const std::string &last, const std::string &date,
                     const std::string &text, std::string &found) {
    EntryQuery query;
    query.file = "SIVRA COMMENTS";
    query.fields = {{"DATE", ".01"}, {"REFERRAL", ".03"}};
    query.screen = ScreenOnReferral(referral);
    const auto records = EntriesAfter(query, last);
    if (!records) return Landing::Unknown;
    auto &rows = f.lvMedHXFindings.ListItems();
    for (const EntryValues &r : *records) {
        // A line that a row of the list already holds in its second subitem belongs to an earlier
        // filing and is skipped.
        if (r.at("REFERRAL-P") != referral || InternalOf(r, "DATE") != date) continue;
        bool listed = false;
        for (int i = 1; i <= rows.Count() && !listed; ++i)
            listed = rows(i).SubItem(2) == r.at("IEN");
        if (listed) continue;
        const auto stored = ReadStoredLine(r.at("IEN"));
        // A candidate whose text cannot be read makes the whole answer Unknown rather than
        // NotFiled.
        if (!stored) return Landing::Unknown;
        if (stored->text != text) continue;
        found = r.at("IEN");
        return Landing::Filed;
    }
    return Landing::NotFiled;
}

// Row `index` of the findings list, when it still holds `text` to file.
zor::ListItem *LineRow(frmSivra &f, int index, const std::string &text) {
    auto &rows = f.lvMedHXFindings.ListItems();
    // Returns null when the list has changed so that the row at `index` no longer holds `text`.
    // Recording the filing then touches no row.
    if (index < 1 || index > rows.Count() || rows(index).SubItem(3) != text) return nullptr;
    return &rows(index);
}

// One save of the form: the referral record, then its diagnoses,
// procedures, removed and written findings lines, each a part the user is
// told about when the save stops before the end. What an earlier save of
// the form filed is not filed again.
class ReferralSaver {
public:
    // The saver only borrows the form's saveProgress and unsettled filings. Both outlive it and
    // carry state from one save to the next.
    explicit ReferralSaver(frmSivra &f) : f_(f), p_(f.saveProgress), u_(f.unsettled) {}

    // The filings of an earlier save whose answer was lost, looked for (the
    // connection made again when it was lost): false, the user told, when
    // some cannot be.
    bool Settle() {
        // Any answer other than Unknown lets the save go on. For Unknown the parts are listed only
        // to be reported, and the position passed to Stop is past the end, so no part is marked.
        if (u_.Settle() != Landing::Unknown) return true;
        ListParts();
        return Stop(parts_.size(), Landing::Unknown, gsLastError);
    }

    // True when every part stands on the server.
    bool Run() {
        ListParts();
        // Each stage returns false through Stop, and && ends the chain at the first one that
        // fails.
        const bool whole = FileTheReferral() && (!gbRefHasDiagnoses || FileCodes(true)) &&
                           (!gbRefHasProcedures || FileCodes(false)) && RemoveLines() && WriteLines();
        // Lines and removals that stand leave the lists: the next save
        // names them among what was saved.
        for (size_t k = removals_; k < parts_.size(); ++k)
            if (parts_[k].landing == Landing::Filed) LineSaved(f_, parts_[k].name);
        return whole;
    }

private:
    struct Part {
        std::string name;
        Landing landing = Landing::NotFiled;
    };

    void ListParts() {
        parts_.clear();
        // The referral part already stands when an earlier save recorded its entry.
        parts_.push_back({kReferralPart, p_.referralIEN.empty() ? Landing::NotFiled : Landing::Filed});
        auto codes = [this](bool chosen, const std::vector<std::string> &iens, const std::vector<std::string> &code,
                            const char *what) {
            // Items are 1-based, so item i is part first + i - 1. The name shows the code when one
            // is known, else the IEN.
            for (size_t i = 1; chosen && i < iens.size(); ++i)
                parts_.push_back({std::string(what) + (i < code.size() && !code[i].empty() ? code[i] : iens[i])});
        };
        dx_ = parts_.size();
        codes(gbRefHasDiagnoses, gaRefDxIEN, gaRefDxCode, "the diagnosis ");
        px_ = parts_.size();
        codes(gbRefHasProcedures, gaRefPxIEN, gaRefPxCode, "the procedure ");
        // Those an earlier save filed stand.
        for (bool diagnoses : {true, false}) {
            if (!(diagnoses ? gbRefHasDiagnoses : gbRefHasProcedures)) continue;
            const auto &iens = diagnoses ? gaRefDxIEN : gaRefPxIEN;
            const auto &narratives = diagnoses ? gaRefDxNarrative : gaRefPxNarrative;
            // This is a copy, and each match erases one entry from it. With two identical keys and
            // one recorded filing, only the first is marked Filed.
            auto standing = diagnoses ? p_.diagnoses : p_.procedures;
            const size_t first = diagnoses ? dx_ : px_;
            for (size_t i = 1; i < iens.size(); ++i) {
                const std::string key = CodeKey(iens, narratives, i);
                auto it = std::find_if(standing.begin(), standing.end(), [&](const auto &e) { return e.first == key; });
                if (it == standing.end()) continue;
                standing.erase(it);
                parts_[first + i - 1].landing = Landing::Filed;
            }
        }
        removals_ = parts_.size();
        // These filters match those of RemoveLines and WriteLines. Their part++ counters stay in
        // step with this list only while the deleted entries and list rows are unchanged during
        // the save.
        for (size_t k = 1; k < f_.aDeletedCommentIENs.size(); ++k)
            if (!f_.aDeletedCommentIENs[k].empty()) parts_.push_back({RemovalPart(k)});
        lines_ = parts_.size();
        auto &rows = f_.lvMedHXFindings.ListItems();
        for (int i = 1; i <= rows.Count(); ++i)
            if (rows(i).SubItem(4) == "Y") parts_.push_back({LinePart(rows(i))});
    }

    std::string RemovalPart(size_t k) const {
        return "the removal of the findings line " +
               LineWords(k < f_.aDeletedCommentTexts.size() ? f_.aDeletedCommentTexts[k] : "");
    }
    static std::string LinePart(zor::ListItem &row) {
        return (row.SubItem(2).empty() ? "the findings line " : "the change of the findings line ") +
               LineWords(row.SubItem(3));
    }

    // Ends the save at part `at`: what became of it, why, and the window
    // stays open with everything entered. Filings kept unsettled are named
    // as may have been saved.
    bool Stop(size_t at, Landing landing, const std::string &lead) {
        // An `at` past the end marks nothing.
        if (at < parts_.size()) parts_[at].landing = landing;
        SaveParts parts;
        // Lines and removals of earlier saves first, then this save's parts.
        for (const std::string &line : p_.savedLines)
            if (std::none_of(parts_.begin(), parts_.end(), [&](const Part &p) { return p.name == line; }))
                parts.saved.push_back(line);
        // Parts held by the unsettled filings are left out here and added by AddTo, so a part in
        // doubt is named only as in doubt. Any other Unknown is reported as not saved.
        for (const Part &part : parts_)
            if (!u_.Holds(part.name))
                parts.Add(part.name, part.landing == Landing::Unknown ? Landing::NotFiled : part.landing);
        u_.AddTo(parts);
        zor::Screen::SetMousePointer(zor::vbDefault);
        ErrMsg(UnfinishedSaveMessage(lead, parts, u_.PlacesInDoubt()));
        // Always returns false, so callers can write `return Stop(...)`.
        return false;
    }

    // Why a filing that does not stand stopped the save: nothing sent (the
    // baseline not read: gsLastError says so), its answer lost, or the
    // server's refusal.
    static std::string Lead(Landing landing, bool sent, const std::string &error, const std::string &refusal) {
        // When nothing was sent, gsLastError already gives the reason.
        if (!sent) return gsLastError;
        if (landing == Landing::Unknown || NoReplyError(error)) return kConnectionLostLead;
        return refusal;
    }

    // ---- the referral record ----

    bool FileTheReferral() {
        // An earlier save filed the referral, so its entry is reused and FileReferral is not run
        // again.
        if (!p_.referralIEN.empty()) {
            gsReferralIEN = p_.referralIEN;
            return true;
        }
        gsLastError.clear();
        // An edit skips these reads because FileReferral files neither the number nor the snapshot
        // for an existing entry.
        if (!gbEditMode && !(ReadReferralNumber(f_) && ReadPatientSnapshot(f_)))
            return Stop(0, Landing::NotFiled, FailureLead(kUpdateFailed, gsLastError));
        const std::string edited = gsReferralIEN;
        const std::string referral = gbEditMode ? edited : gsRefNumber;
        // This is shared by the look-up and record lambdas, which capture it by value, so neither
        // depends on this frame's lifetime.
        auto found = std::make_shared<std::string>();
        std::string refused;
        frmSivra &form = f_;
        const Landing landing = u_.File({
            kReferralPart, referral, nullptr,
            [&] {
                gsLastError.clear();
                const Landing l = FileReferral(f_);
                if (l == Landing::Filed) p_.referralIEN = gsReferralIEN;
                // The server's message is moved into `refused` so that it does not remain in
                // gsLastError.
                refused = gsLastError;
                gsLastError.clear();
                return l;
            },
            [&form, referral, patient = gsPatientIEN, found](const std::string &) {
                return ReferralOnServer(form, referral, patient, *found);
            },
            [&form, found] { form.saveProgress.referralIEN = gsReferralIEN = *found; }});
        if (landing != Landing::Filed) {
            // Restores the entry being edited, so gsReferralIEN still names it after a failed
            // attempt.
            if (gbEditMode) gsReferralIEN = edited;
            return Stop(0, landing,
                        Lead(landing, true, refused, FailureLead(kUpdateFailed, refused)));
        }
        parts_[0].landing = Landing::Filed;
        return true;
    }

    // ---- diagnoses and procedures ----

    bool FileCodes(bool diagnoses) {
        // Each code is filed as a new entry tied to gsReferralIEN. This must follow
        // FileTheReferral, which sets that entry.
        vantor::IMFile &file = *(diagnoses ? f_.oDiagnosisFile : f_.oProcedureFile);
        const std::string fileName = diagnoses ? "SIVRA DIAGNOSIS" : "SIVRA PROCEDURE";
        const char *field = diagnoses ? "DIAGNOSIS" : "PROCEDURE";
        const char *narrativeField = diagnoses ? "DIAGNOSIS NARRATIVE" : "PROCEDURE NARRATIVE";
        const auto &iens = diagnoses ? gaRefDxIEN : gaRefPxIEN;
        const auto &narratives = diagnoses ? gaRefDxNarrative : gaRefPxNarrative;
        auto &filed = diagnoses ? p_.diagnoses : p_.procedures;
        const size_t first = diagnoses ? dx_ : px_;

        std::optional<std::string> last;
        bool lastTaken = false;
        for (size_t i = 1; i < iens.size(); ++i) {
            const size_t part = first + i - 1;
            if (parts_[part].landing == Landing::Filed) continue;
            const std::string key = CodeKey(iens, narratives, i);
            // The file is reopened when needed, because a failed update closes it.
            if (!IsOpen(file) && !(diagnoses ? OpenDiagnosisFile(file, true) : OpenProcedureFile(file, true)))
                return Stop(part, Landing::NotFiled, FailureLead(kUpdateFailed, gsLastError));
            // The narrative first: a diagnosis is never filed without it.
            const std::string narrative = i < narratives.size() ? narratives[i] : std::string();
            std::string narrativeEntry = "@";
            if (!narrative.empty()) {
                gsLastError.clear();
                // The save's own message says why it stopped.
                narrativeEntry = GetProviderNarrative(narrative, true);
                // An empty narrative entry stops the save before any code entry is sent.
                if (narrativeEntry.empty()) return Stop(part, Landing::NotFiled, FailureLead(kUpdateFailed, gsLastError));
            }
            std::string error;
            bool sent = false;
            auto entry = std::make_shared<std::string>();
            frmSivra &form = f_;
            gsLastError.clear();
            const Landing landing = u_.File({
                parts_[part].name, key,
                // The entries the filing adds are numbered above the last one now.
                [&] {
                    // The last entry is read once per call, so every code of this run shares the
                    // same baseline for the look-up.
                    if (!lastTaken) last = LastEntryOf(fileName);
                    lastTaken = true;
                    return last;
                },
                [&] {
                    sent = true;
                    file.AddNew();
                    Put(file, field, iens[i]);
                    Put(file, "PATIENT", gsPatientIEN);
                    Put(file, "REFERRAL", gsReferralIEN);
                    Put(file, "TYPE", "P");
                    Put(file, narrativeField, narrativeEntry);
                    const Landing l = UpdateLanding(file, error);
                    if (l == Landing::Filed)
                        filed.push_back({key, FieldValue(file, "IEN")});
                    else
                        Close(file);
                    return l;
                },
                [&form, diagnoses, referral = gsReferralIEN, key, entry](const std::string &before) {
                    return CodeOnServer(form, diagnoses, referral, before, key, *entry);
                },
                [&form, diagnoses, key, entry] {
                    (diagnoses ? form.saveProgress.diagnoses : form.saveProgress.procedures).push_back({key, *entry});
                }});
            if (landing != Landing::Filed)
                return Stop(part, landing,
                            Lead(landing, sent, error, kUpdateFailed + fileName + kUpdateFailed + error));
            parts_[part].landing = Landing::Filed;
        }
        // The file is closed only once every code stands. A stop leaves it as the failing step
        // left it.
        CloseIfOpen(file);
        return true;
    }

    // ---- findings lines ----

    bool RemoveLines() {
        vantor::IMFile &comments = *f_.oCommentFile;
        // Each removal reopens the shared comments file on its own entry, so any record left open
        // is closed first.
        CloseIfOpen(comments);
        size_t part = removals_;
        for (size_t k = 1; k < f_.aDeletedCommentIENs.size(); ++k) {
            if (f_.aDeletedCommentIENs[k].empty()) continue;
            // The stored number is normalised through Val and Format, so "0012" becomes "12" both
            // for opening and for the key.
            const std::string number = rt::Format(rt::Val(f_.aDeletedCommentIENs[k]), "0");
            comments.put_File("SIVRA COMMENTS");
            comments.put_Field("DATE", ".01");
            comments.put_IEN(number);
            if (!OpenRecordSet(comments))
                return Stop(part, Landing::NotFiled,
                            FailureLead(kUpdateFailed, FileNotOpen("SIVRA COMMENTS", true)));
            int32_t count = 0;
            comments.get_RecordCount(count);
            std::string error;
            frmSivra &form = f_;
            // Clears the deleted entry and its text, so the removal is not listed or sent again,
            // and records its name as saved. Running it twice changes nothing more.
            auto removed = [&form, k, name = parts_[part].name] {
                form.aDeletedCommentIENs[k].clear();
                if (k < form.aDeletedCommentTexts.size()) form.aDeletedCommentTexts[k].clear();
                LineSaved(form, name);
            };
            gsLastError.clear();
            const Landing landing = u_.File({
                parts_[part].name, number, nullptr,
                [&] {
                    // A line an earlier save removed (its reply lost) is gone already.
                    if (count < 1) return Landing::Filed;
                    comments.Delete();
                    return UpdateLanding(comments, error);
                },
                [number](const std::string &) {
                    EntryQuery query;
                    query.file = "SIVRA COMMENTS";
                    query.ien = number;
                    query.fields = {{"DATE", ".01"}};
                    const auto records = ReadEntries(query);
                    // An entry that can no longer be read counts as removed.
                    return !records ? Landing::Unknown : records->empty() ? Landing::Filed : Landing::NotFiled;
                },
                removed});
            Close(comments);
            // The opener leaves the entry number set; a new line must not land
            // on the line just removed.
            comments.put_IEN("");
            if (landing != Landing::Filed)
                return Stop(part, landing,
                            Lead(landing, true, error, kUpdateFailed + "SIVRA COMMENTS" + kUpdateFailed + error));
            // The removal stands, so it is recorded here too. It may also have been recorded
            // through the unsettled filings.
            removed();
            parts_[part++].landing = Landing::Filed;
        }
        return true;
    }

    // A flagged row with no entry in subitem 2 is added under "+1". Any other flagged row edits
    // its stored entry. Each needs the referral's entry in gsReferralIEN.
    bool WriteLines() {
        vantor::IMFile &comments = *f_.oCommentFile;
        auto &rows = f_.lvMedHXFindings.ListItems();
        std::optional<std::string> last;
        bool lastTaken = false;
        size_t part = lines_;
        for (int i = 1; i <= rows.Count(); ++i) {
            zor::ListItem &row = rows(i);
            if (row.SubItem(4) != "Y") continue;
            const bool adding = row.SubItem(2).empty();
            f_.sCommentEntry = adding ? "+1" : row.SubItem(2);
            if (!OpenReferralComments(comments, f_.sCommentEntry, true))
                return Stop(part, Landing::NotFiled, FailureLead(kUpdateFailed, gsLastError));
            // The row's text, date and entry are copied now, so the lambdas do not read a row the
            // user may change.
            const std::string text = row.SubItem(3), date = ConvertDateText(row.Text(), false),
                              stored = row.SubItem(2), name = parts_[part].name;
            std::string error;
            bool sent = false;
            auto entry = std::make_shared<std::string>(stored);
            frmSivra &form = f_;
            // Writes the new entry into the row and clears its flag so the next save skips it, but
            // only when LineRow still finds the same text.
            auto filed = [&form, i, text, entry, name] {
                if (zor::ListItem *r = LineRow(form, i, text)) {
                    r->SetSubItem(2, *entry);
                    r->SetSubItem(4, "");
                }
                LineSaved(form, name);
            };
            std::function<Landing(const std::string &)> lookFor;
            if (adding)
                lookFor = [&form, referral = gsReferralIEN, date, text, entry](const std::string &before) {
                    return LineOnServer(form, referral, before, date, text, *entry);
                };
            else
                lookFor = [stored, date, text](const std::string &) {
                    const auto line = ReadStoredLine(stored);
                    if (!line) return Landing::Unknown;
                    return line->text == text && line->date == date ? Landing::Filed : Landing::NotFiled;
                };
            gsLastError.clear();
            const Landing landing = u_.File({
                name, text,
                // An added line is numbered above the last entry before it.
                adding ? std::function<std::optional<std::string>()>([&] {
                    if (!lastTaken) last = LastEntryOf("SIVRA COMMENTS");
                    lastTaken = true;
                    return last;
                })
                       : nullptr,
                [&] {
                    sent = true;
                    if (f_.sCommentEntry == "+1")
                        comments.AddNew();
                    else
                        comments.Edit();
                    Put(comments, "DATE", date);
                    Put(comments, "PATIENT", gsPatientIEN);
                    Put(comments, "REFERRAL DATE", gsReferralIEN);
                    Put(comments, "REVIEWER", Duz());
                    Put(comments, "COMMENT TYPE", "M");
                    SetWordProcessingField(comments, "COMMENTS", f_.sCommentEntry, text);
                    const Landing l = UpdateLanding(comments, error);
                    // Only an added line takes the new IEN. An edited one keeps the entry that
                    // `entry` was built with.
                    if (l == Landing::Filed && adding) *entry = FieldValue(comments, "IEN");
                    if (l != Landing::Filed) Close(comments);
                    return l;
                },
                lookFor, filed});
            if (landing != Landing::Filed) {
                CloseIfOpen(comments);
                return Stop(part, landing,
                            Lead(landing, sent, error, kUpdateFailed + "SIVRA COMMENTS" + kUpdateFailed + error));
            }
            filed();
            // part advances only over flagged rows, in step with the line parts that ListParts
            // added.
            parts_[part++].landing = Landing::Filed;
        }
        return true;
    }

    frmSivra &f_;
    frmSivra::SaveProgress &p_;
    // This holds the filings whose replies were lost and settles them at the start of the next
    // save.
    UnsettledFilings &u_;
    std::vector<Part> parts_;
    // Where each kind of part begins in parts_.
    size_t dx_ = 0, px_ = 0, removals_ = 0, lines_ = 0;
};

} // namespace

bool SaveReferral(frmSivra &f) {
    // The saver is built before the checks, so Settle sees the form's progress from any earlier
    // save.
    ReferralSaver saver(f);
    // An earlier filing in doubt is settled before anything is checked or
    // filed; the form has kept its entries meanwhile.
    if (!saver.Settle()) return false;
    if (!CheckEntries(f)) return false;
    // Stop resets the pointer itself when a part fails. Here it is reset after a full run as well.
    zor::Screen::SetMousePointer(zor::vbHourglass);
    gsLastError.clear();
    const bool whole = saver.Run();
    zor::Screen::SetMousePointer(zor::vbDefault);
    return whole;
}

void ConnectReferralForm() {
    // Connects SaveReferral as the form's save action and connects the referral dialogs.
    ReferralOpeners().Save = SaveReferral;
    ConnectReferralDialogs();
}

} // namespace zorvane
