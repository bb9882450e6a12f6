/*
 * Decides whether the chosen patient's record may open. CheckPatientAccess first applies the
 * own-record and missing-SSN rules, then reads the patient's level from the security log through
 * SecurityLevel. A level of 1 sets gbSensitivePatient, shows the warning and requires
 * LogPatientAccess to succeed; it then sends the bulletin unless the user holds an exempting key.
 * Any other level opens at once and is logged only when gbLogAllAccess is set.
 * SendSecurityBulletin picks its message from gbSensitivePatient, so CheckPatientAccess resets
 * that flag before any call to it.
 */
#include "zorvane/startup/sensitive.h"

#include "platform/runtime/runtime.h"
#include "vantor/imfile.h"
#include "zorvane/common/banner.h"
#include "zorvane/common/callserver.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/validation.h"
#include "zorvane/startup/frmSensitivePatient.h"
#include "zorvane/startup/startup.h"
#include "zorvane/startup/startup_globals.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace zorvane {

VBool gbSensitivePatient = kFalse;

namespace {

constexpr const char *kSecurityLog = "DG SECURITY LOG";
// Upper bound on LogPatientAccess's filing attempts; each attempt asks for a different access
// entry number.
constexpr int kLogAttempts = 10;

// The patient's security level; "???" when the log holds no entry for the
// patient (most patients have none, so nothing is shown), nothing when the
// server could not be asked.
std::optional<std::string> SecurityLevel(const std::string &patientIEN) {
    auto file = NewRecordSet();
    // A missing record set object or an empty patient number counts as a patient without a log
    // entry, not as an unreached server, so the check goes on.
    if (!file || patientIEN.empty()) return "???";
    file->put_File(kSecurityLog);
    file->put_IEN(patientIEN);
    file->put_Field("sPatient", ".01");
    file->put_Field("Security Level", "2");
    int16_t opened = 0;
    file->OpenFile(opened);
    // A failed open gives nullopt only when ServerNotReached says the server was not reached;
    // otherwise the patient simply has no log entry.
    if (!opened) {
        if (ServerNotReached(*file)) return std::nullopt;
        return "???";
    }
    file->MoveFirst();
    std::string v;
    // The field's text is returned as read; CheckPatientAccess treats anything that does not
    // convert to the number 1 as an unrestricted record.
    file->get_Value("Security Level", "0", v);
    int16_t closed = 0;
    file->CloseFile(closed);
    return v;
}

// The present moment in the server's internal form, to the minute.
std::string AccessTimeNow() {
    const rt::DateTime now = rt::Now();
    // Date part, e.g. 5 March 2024: (2024-1700)*10000 + 3*100 + 5 = 3240305.
    const long date = (rt::Year(now) - 1700) * 10000L + rt::Month(now) * 100L + rt::Day(now);
    // Adding 100 and dropping the first digit pads hour and minute to two digits: 14:30 gives
    // "1430", 09:05 gives "0905".
    std::string time = std::to_string(100 + rt::Hour(now)).substr(1) +
                       std::to_string(100 + rt::Minute(now)).substr(1);
    // Trailing zeros go, so 14:30 yields "3240305.143" and 00:00 yields "3240305" with no dot.
    while (!time.empty() && time.back() == '0')
        time.pop_back();
    return std::to_string(date) + (time.empty() ? "" : "." + time);
}

// A number of the internal date form in millionths, exactly.
int64_t Millionths(const std::string &number) {
    // Integer arithmetic keeps AccessEntryNumber's subtraction exact; a number starting with the
    // dot gets a whole part of 0.
    const size_t dot = number.find('.');
    int64_t whole = std::stoll(dot == std::string::npos        ? number
                               : number.substr(0, dot).empty() ? "0"
                                                               : number.substr(0, dot));
    std::string fraction = dot == std::string::npos ? "" : number.substr(dot + 1);
    // Pads or cuts the fraction to six digits: "3240305.143" gives 3240305143000; digits past the
    // sixth are dropped.
    fraction.resize(6, '0');
    return whole * 1000000 + std::stoll(fraction.substr(0, 6));
}

std::string MillionthsText(int64_t value) {
    std::string whole = std::to_string(value / 1000000);
    // Adding 1000000 pads the remainder to six digits before the leading 1 is cut; trailing zeros
    // then go, so 6759694856900 gives "6759694.8569".
    std::string fraction = std::to_string(1000000 + value % 1000000).substr(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    return fraction.empty() ? whole : whole + "." + fraction;
}

// Names the log's fields for a record set: the patient entry's own fields, and the "50!" fields
// that are written per access entry through an IENS.
void DeclareLogFields(vantor::IMFile &file) {
    file.put_File(kSecurityLog);
    file.put_Field("sPatient", ".01");
    file.put_Field("Security Level", "2");
    file.put_Field("Assigned By", "3");
    file.put_Field("Date/Time Assigned", "4");
    file.put_Field("Date/Time Accessed", "50!.01");
    file.put_Field("Who Accessed", "50!2");
    file.put_Field("sProcedure", "50!3");
    file.put_Field("sInPatient", "50!4");
}

} // namespace

std::string AccessEntryNumber(const std::string &accessTime, int attempt) {
    // Example: access "3240305.143", attempt 1: 9999999999900 - 3240305143000 = 6759694856900,
    // text "6759694.8569"; attempt 2 gives "6759694.856901". A later access time always yields a
    // smaller number.
    return MillionthsText(Millionths("9999999.9999") - Millionths(accessTime) + (attempt - 1));
}

std::string SensitiveWarningText(bool askConfirmation) {
    const std::string lf = "\n";
    std::string text = lf + std::string(31, ' ') + "***WARNING***" + lf + std::string(26, ' ') +
                       "***RESTRICTED RECORD***" + lf;
    if (!askConfirmation) return text;
    // Border of "  *" followed by 36 " *" pairs, placed above and below the notice.
    std::string stars = "  *";
    for (int i = 1; i < 37; ++i)
        stars += " *";
    text += stars + lf;
    text += "  * This record is protected by the Privacy Act of 1974 & Health Insurance*" + lf;
    text += "  * Portability & Accountability Act of 1996. If you elect to proceed, you*" + lf;
    text += "  * must prove you have a need to know.  Access to this patient is tracked*" + lf;
    text += "  * and your Security Officer will contact you for your justification.    *" + lf;
    text += stars;
    return text;
}

std::string MissingSSNMessageText() {
    // The default separator is used only when gsMailLineSep is empty; the empty strings in the
    // list become blank lines, that is, adjacent separators.
    const std::string sep = gsMailLineSep.empty() ? std::string(1, '\xaf') : gsMailLineSep;
    const std::vector<std::string> lines = {
        "The following NEW PERSON record does not contain a Social Security Number.",
        "This is required to access PATIENT file entries.",
        "",
        gsUserName,
        "NEW PERSON (#200) File Internal Entry Number (DUZ):  " + ServerDUZ(),
        "",
        "This message has been sent to DG MISSING NEW PERSON SSN mail group.",
        "Please take appropriate action."};
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i ? sep : "") + lines[i];
    return text;
}

bool CheckPatientAccess(const std::string &patientIEN, const std::string &name,
                        const std::string &dob, const std::string &age, const std::string &chartNo,
                        const std::string &sex, const std::string &ssn, const std::string &ward,
                        const std::string &purpose) {
    // Reset first: the missing-SSN branch below calls SendSecurityBulletin, which sends the mail
    // message instead of the sensitive bulletin only while this is False.
    gbSensitivePatient = kFalse;
    // The own-record rules apply only when gbCheckOwnRecord is set and the user lacks "DG RECORD
    // ACCESS".
    if (gbCheckOwnRecord && !UserHoldsKey("DG RECORD ACCESS")) {
        if (gsUserSSN.empty()) {
            ErrMsg("Your SSN is missing from the NEW PERSON file.  Contact your ADP coodinator.");
            SendSecurityBulletin(patientIEN, "");
            return false;
        }
        if (gsUserSSN == ssn) {
            ErrMsg("Security regulations prohibit computer access to your own medical record.");
            return false;
        }
    }

    const std::optional<std::string> level = SecurityLevel(patientIEN);
    if (!level) {
        // Unread, a restricted record would open without its warning.
        Unread("whether the record of " + name + " is restricted");
        return false;
    }
    const auto number = rt::ToNumber(*level);
    if (number && *number == 1) {
        gbSensitivePatient = kTrue;
        if (!ShowSensitiveWarning(name, dob, age, chartNo, sex, ssn, ward)) return false;
        // A sensitive record opens only once its access is on record.
        if (!LogPatientAccess(patientIEN, name, ward, purpose)) {
            ErrMsg("The access to this sensitive record could not be recorded in the " +
                   std::string(kSecurityLog) + ", so the record cannot be opened.");
            return false;
        }
        // Holders of either key open sensitive records without a bulletin, though the access is
        // still logged above.
        if (!UserHoldsKey("DG SECURITY OFFICER") && !UserHoldsKey("DG SENSITIVITY"))
            SendSecurityBulletin(patientIEN, purpose);
        return true;
    }
    // The log's result is not checked here, so a failed log does not block an unrestricted record.
    if (gbLogAllAccess) LogPatientAccess(patientIEN, name, ward, purpose);
    return true;
}

bool ShowSensitiveWarning(const std::string &name, const std::string &dob, const std::string &age,
                          const std::string &chartNo, const std::string &sex,
                          const std::string &ssn, const std::string &ward) {
    frmSensitivePatient w;
    w.Load();
    ShowPatientBannerValues(w, name, dob, age, chartNo, sex, ssn);
    // Confirmation is asked only for an outpatient (empty ward) when the user holds neither key.
    const bool ask =
        ward.empty() && !UserHoldsKey("DG SENSITIVITY") && !UserHoldsKey("DG SECURITY OFFICER");
    // Labels take "&" as an access key; the box shows it as written.
    std::string shown;
    for (char c : SensitiveWarningText(ask))
        shown += c == '&' ? std::string("&&") : std::string(1, c);
    w.lblSenPatWarning.SetCaption(shown);
    if (!ask) {
        w.cmdCancel.SetVisible(false);
        w.cmdOK.SetLeft(4710);
        w.vsElasticLight1.Capture();
    }
    w.Show(zor::vbModal);
    // Only the confirming form depends on the user's answer in bAccessPatient; the plain warning
    // always lets the record open.
    return ask ? w.bAccessPatient : true;
}

bool LogPatientAccess(const std::string &patientIEN, const std::string &name,
                      const std::string &ward, const std::string &purpose) {
    auto file = NewRecordSet();
    if (!file) {
        gsLastError = FileObjectFailed(kSecurityLog, false);
        return false;
    }
    // Time and DUZ are read once, so every attempt files the same access time; only the entry
    // number changes with the attempt count.
    const std::string accessTime = AccessTimeNow();
    const std::string duz = ServerDUZ();
    bool logged = false;
    for (int attempt = 1; attempt <= kLogAttempts; ++attempt) {
        // Each attempt declares the fields and reopens the patient's entry anew after the previous
        // close; a failed open ends all attempts at once with false.
        DeclareLogFields(*file);
        if (!OpenFileByIEN(file, patientIEN)) return false;
        std::string listedName;
        file->get_Value("sPatient", "0", listedName);
        int16_t counter = 0;
        // An empty patient field means the log holds no entry for this patient yet; one is made at
        // security level 0, assigned by this user at this time.
        if (listedName.empty()) {
            // The patient's entry is made under the patient's own number.
            file->CreateNew(patientIEN);
            file->put_Value("sPatient", "", name);
            file->put_Value("Security Level", "", "0");
            file->put_Value("Assigned By", "", duz);
            file->put_Value("Date/Time Assigned", "", accessTime);
            counter = 1;
        } else {
            file->Edit();
        }
        const std::string iens =
            NewEntryIENS(counter, patientIEN) + ":" + AccessEntryNumber(accessTime, attempt);
        file->put_Value("Date/Time Accessed", iens, accessTime);
        file->put_Value("Who Accessed", iens, duz);
        file->put_Value("sProcedure", iens, purpose);
        file->put_Value("sInPatient", iens, ward.empty() ? "n" : "y");
        file->Update();
        // CheckFileUpdate leaves any failure text in gsLastError, which decides success below; its
        // last argument is true on every attempt but the tenth.
        CheckFileUpdate(*file, gsLastError, attempt < kLogAttempts);
        int16_t closed = 0;
        file->CloseFile(closed);
        if (gsLastError.empty()) {
            logged = true;
            break;
        }
    }
    return logged;
}

void SendSecurityBulletin(const std::string &patientIEN, const std::string &purpose) {
    std::string error;
    // The message is chosen by gbSensitivePatient, not by the arguments; any error text from
    // CallServer is dropped.
    if (gbSensitivePatient) {
        const std::string mark = gsTextMark.empty() ? std::string(1, '\x1a') : gsTextMark;
        // "^"-joined parameters: the patient number, the purpose with the text mark before it, and
        // 2.
        CallServer("DG SENSITIVE RECORD BULLETIN", patientIEN + "^" + mark + purpose + "^2", false,
                   error);
    } else {
        CallServer("WEX MAILMAN MESSAGE",
                   MissingSSNMessageText() +
                       "^MISSING SSN IN NEW PERSON FILE^DG MISSING NEW PERSON SSN",
                   false, error);
    }
}

} // namespace zorvane
