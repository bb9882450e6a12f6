#include "zorvane/referral/referralsave.h"

#include "platform/forms/environment.h"
#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/fieldmoves.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/textroutines.h"
#include "zorvane/common/validation.h"
#include "zorvane/referral/currentreferral.h"
#include "zorvane/referral/frmSivra.h"
#include "zorvane/referral/referralcomments.h"
#include "zorvane/referral/referralfiles.h"
#include "zorvane/referral/referralform.h"
#include "zorvane/common/recordsets.h"

namespace zorvane {

namespace {

const std::string kSaveQuote = "\"";

std::string Duz() {
    std::string duz;
    if (auto server = goServer.Get()) server->get_DUZ(duz);
    return duz;
}

void Put(vantor::IMFile &file, const std::string &field, const std::string &value,
         const std::string &iens = "0") {
    file.put_Value(field, iens, value);
}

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
        if (lines && c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (c == '^' || c == '~' || c == '`') return "\"" + std::string(1, char(c)) + "\"";
        if (c == '\t') return "a tab";
        if (c == '\r' || c == '\n') return "a line break";
        if (c < 32 || c == 127) return "a control character (character " + std::to_string(c) + ")";
        if (c == 255) return "the character 255";
    }
    return std::string();
}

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
    if (f.txtInitDate.Text().empty()) {
        ErrMsg("Initiated Date Not Entered!");
        f.txtInitDate.SetFocus();
        return false;
    }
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
    if (level < 1 || level > 99) {
        ErrMsg("Priorities Must Be Between 1 and 99!");
        f.txtPriority.SetFocus();
        return false;
    }
    const std::string within = f.txtWithinDays.Text();
    if (!within.empty() && rt::Val(within) > 365) {
        ErrMsg("Days To Schedule Must Be Between 0 and 365!");
        f.txtWithinDays.SetFocus();
        return false;
    }
    if (gbRefUseCategories && gsRefICDCategory.empty()) {
        ErrMsg("ICD Category Was Not Chosen!");
        f.cmdICD.Click();
        return false;
    }
    if (gbRefUseCategories && gsRefCPTCategory.empty()) {
        ErrMsg("CPT Category Was Not Chosen!");
        f.cmdCPT.Click();
        return false;
    }
    if (!gbRefHasServiceCategories && gnRefServiceCategoryRule == 2) {
        ErrMsg("No Local Service Categories Were Chosen!");
        if (ReferralOpeners().ServiceCategory) ReferralOpeners().ServiceCategory();
        return false;
    }
    const char *missing = nullptr;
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
    if (f.IsFindingEntryOpen()) return false;

    // The two boxes are filed as the lines they show.
    if (SeparatorRefused("Purpose Of Referral", TextBoxToText(f.txtPurpose), true, &f.txtPurpose) ||
        SeparatorRefused("Notes to Scheduler", TextBoxToText(f.txtNotes), true, &f.txtNotes) ||
        SeparatorRefused("Documents To Include", f.sMiscDocs, true, &f.cmdInclude))
        return false;
    auto &rows = f.lvMedHXFindings.ListItems();
    for (int i = 1; i <= rows.Count(); ++i)
        if (rows(i).SubItem(4) == "Y" &&
            SeparatorRefused("Pertinent Med HX & Findings", rows(i).SubItem(3), true, &f.lvMedHXFindings))
            return false;
    return true;
}

// Step 9: the next referral number of the requesting facility.
bool ReadReferralNumber(frmSivra &f) {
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
    if (!opened || count < 1) {
        gsLastError = FileNotOpen("LOCATION", true);
        return false;
    }
    f.sAsufacIndex = FieldValue(*file, "ASUFAC INDEX");
    const std::string number = FieldValue(*file, "REFERRAL #");
    gsRefNumber = f.sAsufacIndex + FieldValue(*file, "REFERRAL YEAR") +
                  rt::Format(rt::Val(number) + 1, "0");
    Close(*file);
    return true;
}

// The "Insurance Info" field spec of the patient at today's date.
std::string InsuranceInfoSpec() {
    const std::string us(1, '\x1f');
    const std::string group = gsPatientIEN + us + kSaveQuote + Today("mm/dd/yy");
    return "F9000001:.01~" + kSaveQuote + "0" + kSaveQuote + ":777888999:S WEXV(WEXFILE" + us +
           "777888999)=$$MCR|KEMRAPAT(" + group + kSaveQuote + ")_U_$$MCD|KEMRAPAT(" + group + kSaveQuote +
           ")_U_" + "$$PI|KEMRAPAT(" + group + kSaveQuote + ")";
}

// Step 10: what the referral keeps of the patient as it is today.
bool ReadPatientSnapshot(frmSivra &f) {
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
    gsChosenCommunity = FieldValue(*file, "COMMUNITY");
    f.sTribeCode = FieldValue(*file, "TRIBE CODE");
    f.sInsuranceFlags = FieldValue(*file, "Insurance Flags");
    Close(*file);
    return true;
}

// One part of a save after the referral record: how many entries it has
// to file and how many reached the server.
struct SavePart {
    const char *one, *many;
    int total = 0, filed = 0;
};

// Step 12 or 13: the chosen diagnoses or procedures as new entries.
bool FileEntries(vantor::IMFile &file, const char *fileName, const char *field,
                 const char *narrativeField, const std::vector<std::string> &iens,
                 const std::vector<std::string> &narratives, SavePart &part) {
    if (!IsOpen(file)) {
        gsLastError = FileNotOpen(fileName, true);
        return false;
    }
    for (size_t i = 1; i < iens.size(); ++i, ++part.filed) {
        file.AddNew();
        Put(file, field, iens[i]);
        Put(file, "PATIENT", gsPatientIEN);
        Put(file, "REFERRAL", gsReferralIEN);
        Put(file, "TYPE", "P");
        const std::string narrative = i < narratives.size() ? narratives[i] : std::string();
        Put(file, narrativeField, narrative.empty() ? "@" : NullToAt(GetProviderNarrative(narrative)));
        file.Update();
        if (CheckFileUpdate(file, gsLastError, true)) return false;
    }
    Close(file);
    return true;
}

// Steps 14 and 15: removed findings lines, then new and changed ones.
bool FileFindings(frmSivra &f, SavePart &removed, SavePart &written) {
    vantor::IMFile &comments = *f.oCommentFile;
    Close(comments);
    for (const std::string &entry : f.aDeletedCommentIENs) {
        if (entry.empty()) continue;
        comments.put_File("SIVRA COMMENTS");
        comments.put_Field("DATE", ".01");
        comments.put_IEN(rt::Format(rt::Val(entry), "0"));
        int16_t opened = 0;
        comments.OpenFile(opened);
        if (!opened) {
            gsLastError = FileNotOpen("SIVRA COMMENTS", true);
            return false;
        }
        comments.Delete();
        comments.Update();
        if (CheckFileUpdate(comments, gsLastError, true)) return false;
        Close(comments);
        // The opener leaves the entry number set; a new line must not land
        // on the line just deleted.
        comments.put_IEN("");
        ++removed.filed;
    }
    auto &rows = f.lvMedHXFindings.ListItems();
    for (int i = 1; i <= rows.Count(); ++i) {
        zor::ListItem &row = rows(i);
        if (row.SubItem(4) != "Y") continue;
        f.sCommentEntry = row.SubItem(2).empty() ? "+1" : row.SubItem(2);
        if (!OpenReferralComments(comments, f.sCommentEntry, true)) return false;
        if (f.sCommentEntry == "+1")
            comments.AddNew();
        else
            comments.Edit();
        Put(comments, "DATE", ConvertDateText(row.Text(), false));
        Put(comments, "PATIENT", gsPatientIEN);
        Put(comments, "REFERRAL DATE", gsReferralIEN);
        Put(comments, "REVIEWER", Duz());
        Put(comments, "COMMENT TYPE", "M");
        SetWordProcessingField(comments, "COMMENTS", f.sCommentEntry, row.SubItem(3));
        comments.Update();
        if (CheckFileUpdate(comments, gsLastError, true)) return false;
        ++written.filed;
    }
    return true;
}

// "1 diagnosis", "2 of 3 diagnoses".
std::string Counted(int count, const SavePart &part) {
    const std::string noun = part.total == 1 ? part.one : part.many;
    if (count == part.total) return std::to_string(count) + " " + noun;
    return std::to_string(count) + " of " + std::to_string(part.total) + " " + noun;
}

// The failure of a save, and exactly what of it reached the server and
// what did not: nothing when the referral itself was not filed.
void ShowFailure(bool referralFiled, const std::vector<SavePart> &parts) {
    std::string message = " File Update failed! - " + gsLastError + "\r\n\r\n";
    if (!referralFiled) {
        ErrMsg(message + "Nothing was filed.");
        return;
    }
    std::string filed = "the referral", notFiled;
    for (const SavePart &part : parts) {
        if (part.filed > 0) filed += ", " + Counted(part.filed, part);
        if (part.filed < part.total)
            notFiled += (notFiled.empty() ? "" : ", ") + Counted(part.total - part.filed, part);
    }
    message += "Filed: " + filed + ".";
    if (!notFiled.empty()) message += "\r\nNot filed: " + notFiled + ".";
    ErrMsg(message);
}

} // namespace

bool FileReferral(frmSivra &f) {
    vantor::IMFile &file = *f.oReferralFile;
    std::string ien;
    file.get_IEN(ien);
    if (ien.empty() || !gbEditMode) Close(file);
    if (!IsOpen(file) && !OpenReferralFile(file, false)) return false;

    // Only the referred-to party of the chosen type is kept.
    switch (gnRefTypeIndex) {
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
    if (gnRefPatTypeIndex != 0) {
        gsRefExpAdmissionDate.clear();
        gsRefEstLOS.clear();
        if (gsRefVisits.empty()) gsRefVisits = "1";
    } else {
        gsRefVisits.clear();
        gsRefExpBeginDOS = gsRefExpAdmissionDate;
        gsRefExpEndDOS.clear();
        if (!gsRefExpBeginDOS.empty() && !gsRefEstLOS.empty())
            if (auto begin = rt::CDate(gsRefExpBeginDOS))
                if (auto end = rt::DateAdd("d", static_cast<int64_t>(rt::Val(gsRefEstLOS)), *begin))
                    gsRefExpEndDOS = rt::Format(*end, "mm/dd/yy");
    }

    const bool adding = !gbEditMode;
    int16_t counter = 0;
    if (adding) gsReferralIEN = NewEntryIENS(counter, "");

    std::string type;
    for (int i = 0; i < 4 && type.empty(); ++i)
        if (f.rbRefType[i].Value()) type = std::string(1, "CINO"[i]);
    const std::string today = VADT(Today("mm/dd/yyyy"));
    Put(file, "DATE INITIATED", ConvertDateText(f.txtInitDate.Text(), false));
    if (adding) Put(file, "REFERRAL #", gsRefNumber);
    Put(file, "PATIENT", gsPatientIEN);
    Put(file, "TYPE", type);
    Put(file, "REQUESTING FACILITY", gsRefFromFacilityIEN);
    Put(file, "REQUESTING PROVIDER", gsChosenProviderIEN);
    Put(file, "TO PRIMARY VENDOR", gsRefVendorIEN);
    Put(file, "TO QORVEL FACILITY", gsRefToFacilityIEN);
    Put(file, "TO OTHER PROVIDER", gsRefOtherProviderIEN);
    const int payor = f.cbPayor.ListIndex();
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
    SetWordProcessingField(file, "NOTES TO SCHEDULER", gsReferralIEN, notes.empty() ? "@" : notes);
    Put(file, "SCHEDULE W/I # DAYS", NullToAt(f.txtWithinDays.Text()));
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
    file.Update();
    if (CheckFileUpdate(file, gsLastError, true)) return false;
    file.get_Value("IEN", "0", gsReferralIEN);
    return true;
}

bool SaveReferral(frmSivra &f) {
    if (!CheckEntries(f)) return false;
    zor::Screen::SetMousePointer(zor::vbHourglass);
    gsLastError.clear();
    // Nothing is filed until the referral record is: a failure here keeps
    // the form open with its entries.
    bool filed = true;
    if (!gbEditMode) filed = ReadReferralNumber(f) && ReadPatientSnapshot(f);
    filed = filed && FileReferral(f);
    if (!filed) {
        zor::Screen::SetMousePointer(zor::vbDefault);
        if (!gsLastError.empty()) ShowFailure(false, {});
        return false;
    }
    // What is left to file, counted before the first entry is.
    auto entries = [](bool chosen, const std::vector<std::string> &iens) {
        return chosen && iens.size() > 1 ? static_cast<int>(iens.size()) - 1 : 0;
    };
    std::vector<SavePart> parts = {
        {"diagnosis", "diagnoses"},
        {"procedure", "procedures"},
        {"findings line to remove", "findings lines to remove"},
        {"new or changed findings line", "new or changed findings lines"}};
    SavePart &diagnoses = parts[0], &procedures = parts[1], &removed = parts[2],
             &written = parts[3];
    diagnoses.total = entries(gbRefHasDiagnoses, gaRefDxIEN);
    procedures.total = entries(gbRefHasProcedures, gaRefPxIEN);
    for (const std::string &entry : f.aDeletedCommentIENs)
        if (!entry.empty()) ++removed.total;
    auto &rows = f.lvMedHXFindings.ListItems();
    for (int i = 1; i <= rows.Count(); ++i)
        if (rows(i).SubItem(4) == "Y") ++written.total;

    // The first failure ends the save: what follows it is not filed.
    if ((!gbRefHasDiagnoses ||
         FileEntries(*f.oDiagnosisFile, "SIVRA DIAGNOSIS", "DIAGNOSIS", "DIAGNOSIS NARRATIVE",
                     gaRefDxIEN, gaRefDxNarrative, diagnoses)) &&
        (!gbRefHasProcedures ||
         FileEntries(*f.oProcedureFile, "SIVRA PROCEDURE", "PROCEDURE", "PROCEDURE NARRATIVE",
                     gaRefPxIEN, gaRefPxNarrative, procedures)))
        FileFindings(f, removed, written);
    zor::Screen::SetMousePointer(zor::vbDefault);
    if (!gsLastError.empty()) ShowFailure(true, parts);
    return true;
}

void ConnectReferralForm() {
    ReferralOpeners().Save = SaveReferral;
    ConnectReferralDialogs();
}

} // namespace zorvane
