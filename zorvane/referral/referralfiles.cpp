/*
 * Opens the three record sets of a referral through IMFile. One is the referral record, fetched by
 * gsReferralIEN in modify mode and new otherwise. The other two are its diagnoses and procedures,
 * found through cross-reference "AD" on the same IEN. Each open closes the file if it is open,
 * sets the query, turns on field attributes and maps the names the form and save use. It then
 * opens the file and calls Edit when gbEditMode is set, AddNew otherwise. A failed open leaves
 * gsLastError set and calls neither Edit nor AddNew.
 */
#include "zorvane/referral/referralfiles.h"

#include "vantor/imfile.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/validation.h"
#include "zorvane/referral/currentreferral.h"
#include "zorvane/common/recordsets.h"

#include <utility>

namespace zorvane {

namespace {

using FieldMap = std::initializer_list<std::pair<const char *, const char *>>;

// These are the names the form and the save use to reach each value of the referral, each paired
// with the field spec the record set takes.
constexpr FieldMap kReferralFields = {
    {"DATE INITIATED", ".01"},
    {"REFERRAL #", ".02"},
    {"PATIENT", ".03"},
    {"TYPE", ".04"},
    {"REQUESTING FACILITY", ".05"},
    {"REQUESTING PROVIDER", ".06"},
    {"TO PRIMARY VENDOR", ".07"},
    {"TO QORVEL FACILITY", ".08"},
    {"TO OTHER PROVIDER", ".09"},
    {"FACILITY REFERRED TO (COMP)", ".0999"},
    {"PRIMARY PAYOR", ".11"},
    {"ICD DIAGNOSTIC CATEGORY", ".12"},
    {"CPT SERVICE CATEGORY", ".13"},
    {"INPATIENT OR OUTPATIENT", ".14"},
    {"DAYS SINCE BEGIN DOS", ".1499"},
    {"STATUS OF REFERRAL", ".15"},
    {"PROVISIONAL DRG", ".21"},
    {"CLINIC REFERRED TO (IN HOUSE)", ".23"},
    {"CREATED BY USER", ".25"},
    {"DATE CREATED", ".26"},
    {"DATE LAST MODIFIED", ".27"},
    {"PRIORITY", ".32"},
    {"SEND ADDITIONAL MED INFO", ".34"},
    {"POLVAN VISIT FORM", "401"},
    {"SPECIALTY CLINIC NOTES", "402"},
    {"PRENATAL RECORD(S)", "403"},
    {"SIGNED TUBAL CONSENT", "404"},
    {"FACE SHEET", "405"},
    {"HEALTH SUMMARY", "406"},
    {"MOST RECENT EKG", "407"},
    {"HISTORY AND PHYSICAL", "408"},
    {"X-RAY / REPORT", "409"},
    {"X-RAY FILM", "410"},
    {"CONSULTATION REPORT", "411"},
    {"MOST RECENT LAB REPORT", "412"},
    {"MISC DOC", "501!.01"},
    {"EXPECTED BEGIN DOS", "1105"},
    {"EXPECTED END DOS", "1107"},
    {"INP ESTIMATED LOS", "1109"},
    {"OUTP NUMBER OF VISITS", "1111"},
    {"PURPOSE OF REFERRAL", "1201"},
    {"NOTES TO SCHEDULER", "1301"},
    {"SCHEDULE W/I # DAYS", "1302"},
    {"LOCAL SERVICE CATEGORY", "2100!.01"},
    {"EXP NAME", "5101"},
    {"EXP HRN", "5102"},
    {"EXP DOB", "5103"},
    {"EXP SSN", "5104"},
    {"EXP COMMUNITY", "5105"},
    {"EXP TRIBE CODE", "5106"},
    {"EXP SEX", "5107"},
    {"EXP VENDOR", "5108"},
    {"EXP EIN", "5109"},
    {"EXP MCARE ELIGIBLE", "5110"},
    {"EXP MCAID ELIGIBLE", "5111"},
    {"EXP PI ELIGIBLE", "5112"},
    {"EXP FACILITY", "5113"},
    {"EXP ASUFAC", "5114"},
};

// The diagnosis and procedure lists share their layout, and both carry "REFERRAL" for the link
// back to the referral.
constexpr FieldMap kDiagnosisFields = {
    {"DIAGNOSIS", ".01"},
    {"PATIENT", ".02"},
    {"REFERRAL", ".03"},
    {"TYPE", ".04"},
    {"PRI/SEC", ".05"},
    {"DIAGNOSIS NARRATIVE", ".06"},
    {"UNITS", ".07"},
    {"ICD NARRATIVE", "F80:.01~\"0\":2"},
};

constexpr FieldMap kProcedureFields = {
    {"PROCEDURE", ".01"},
    {"PATIENT", ".02"},
    {"REFERRAL", ".03"},
    {"TYPE", ".04"},
    {"PRI/SEC", ".05"},
    {"PROCEDURE NARRATIVE", ".06"},
    {"COUNT", ".07"},
    {"CPT NARRATIVE", "F81:.01~\"0\":2"},
};

// Fields are added in list order.
void MapFields(vantor::IMFile &file, FieldMap fields) {
    for (const auto &[name, spec] : fields)
        file.put_Field(name, spec);
}

// Opens, then Edit in modify mode and AddNew otherwise.
bool OpenForEntry(vantor::IMFile &file, const char *name, bool quiet) {
    int16_t opened = 0;
    file.OpenFile(opened);
    if (!opened) {
        gsLastError = FileNotOpen(name, quiet);
        return false;
    }
    // Edit or AddNew is picked only after a successful open. With gbEditMode cleared, even the
    // diagnosis and procedure sets get a new row.
    if (gbEditMode)
        file.Edit();
    else
        file.AddNew();
    return true;
}

bool OpenReferralEntries(vantor::IMFile &file, const char *name, FieldMap fields, bool quiet) {
    CloseIfOpen(file);
    file.put_File(name);
    // Up to 9999 entries are fetched for one referral.
    file.put_Max(9999);
    // A referral not filed yet has no entries to fetch.
    file.put_XRef(gsReferralIEN.empty() ? "ZYXW" : "AD");
    file.put_Start(gsReferralIEN);
    file.put_Finish(gsReferralIEN);
    file.put_FieldAttributes(kTrue);
    MapFields(file, fields);
    return OpenForEntry(file, name, quiet);
}

} // namespace

bool OpenReferralFile(vantor::IMFile &file, bool quiet) {
    CloseIfOpen(file);
    file.put_File("SIVRA REFERRAL");
    // One record at most. Without modify mode no IEN is set, so AddNew starts the new referral.
    file.put_Max(1);
    if (gbEditMode) file.put_IEN(gsReferralIEN);
    file.put_FieldAttributes(kTrue);
    MapFields(file, kReferralFields);
    return OpenForEntry(file, "SIVRA REFERRAL", quiet);
}

bool OpenDiagnosisFile(vantor::IMFile &file, bool quiet) {
    // This differs from the procedure open only in the file name and the field list.
    return OpenReferralEntries(file, "SIVRA DIAGNOSIS", kDiagnosisFields, quiet);
}

bool OpenProcedureFile(vantor::IMFile &file, bool quiet) {
    return OpenReferralEntries(file, "SIVRA PROCEDURE", kProcedureFields, quiet);
}

} // namespace zorvane
