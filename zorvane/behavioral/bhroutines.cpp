/*
 * Helpers for the behavioral-health forms. They read the site's defaults for a program, run the
 * shared chooser dialog to pick POV, activity, Axis IV or contact-type codes, and file a visit's
 * primary provider. Record-set reads follow one path: NewRecordSet, set the file, fields and
 * range, open, read up to EOF, then Release. A failure leaves its message in gsLastError. A server
 * that cannot be reached is either flagged to the caller through notReached or named to the user
 * as unread.
 */
#include "zorvane/behavioral/bhroutines.h"

#include "platform/controls/listview.h"
#include "platform/forms/defaultform.h"
#include "platform/forms/environment.h"
#include "vantor/imfile.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/reads.h"
#include "zorvane/common/validation.h"

#include <functional>
#include <memory>

namespace zorvane {

namespace {

constexpr const char *kSiteFile = "KELVO SITE PARAMETERS";
constexpr const char *kProviderFile = "KELVO RECORD PROVIDERS";
constexpr const char *kPOVFile = "KELVO PROBLEM/DSM IV POV CODES";
// Passes only entries whose field .13 is not "1".
constexpr const char *kActiveScreen = "WEXV(WEXFILE,.13)'=\"1\"";
// Two layouts split by "^", one for each index given in sXref ("B" and "C:30"): code first, then
// narrative first.
constexpr const char *kPOVColumns = "CODE,.01,10|NARRATIVE,.02,30|IEN,IEN,6|INACTIVE,.13,0^"
                                    "NARRATIVE,.02,30|CODE,.01,10|IEN,IEN,6|INACTIVE,.13,0";

// The close result is ignored. Resetting the caller's pointer leaves it null, so a released file
// cannot be read again by mistake.
void Release(std::shared_ptr<vantor::IMFile> &file) {
    int16_t closed = 0;
    file->CloseFile(closed);
    file.reset();
}

} // namespace

// Opens the prepared record set. It returns true with the file still open. On failure it returns
// false with the file released. An unreachable server sets *notReached when it is given, and only
// otherwise tells the user. Any other failure leaves a message in gsLastError. The file name is
// read before opening so that message can name it.
bool OpenToRead(std::shared_ptr<vantor::IMFile> &file, const std::string &shownAs,
                bool *notReached) {
    std::string name;
    file->get_File(name);
    int16_t opened = 0;
    file->OpenFile(opened);
    if (notReached) *notReached = false;
    if (opened) return true;
    if (ServerNotReached(*file)) {
        if (notReached)
            *notReached = true;
        else
            Unread(shownAs);
    } else
        gsLastError = FileNotOpen(name, false);
    Release(file);
    return false;
}


void RunChooser(const std::function<void(frmChoose &)> &setUp,
                const std::function<void(frmChoose &)> &after) {
    // Discarding the form before use means no choice from an earlier call carries over. The form
    // is also discarded after use.
    zor::DiscardDefaultForm<frmChoose>();
    gnChooserKind = 0;
    frmChoose &dlg = zor::DefaultForm<frmChoose>();
    setUp(dlg);
    // The modal Show returns only when the dialog closes, so `after` sees the final choice.
    dlg.Show(zor::vbModal);
    after(dlg);
    zor::DiscardDefaultForm<frmChoose>();
}

void GetBHSiteParameters(const std::string &program, std::string &community, std::string &location,
                         std::string &clinic, std::string &communityIEN, std::string &locationIEN,
                         std::string &clinicIEN, std::string &typeOfContact,
                         std::string &typeOfAppt, std::string &typeOfContactIEN, std::string &print,
                         std::string &interactiveLink, bool *notReached) {
    // A record set that cannot be made leaves every output as the caller had it, with the error in
    // gsLastError.
    if (notReached) *notReached = false;
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        gsLastError = FileObjectFailed(kSiteFile, false);
        return;
    }
    std::string division;
    // The entry number read is the server's DUZ2 value. It is empty when there is no server.
    if (auto server = goServer.Get()) server->get_DUZ2(division);
    file->put_File(kSiteFile);
    file->put_Max(1);
    file->put_IEN(division);
    file->put_Field("NAME", ".01");
    file->put_Field("TYPE OF CONTACT", ".09");
    file->put_Field("PRINT", ".23");
    file->put_Field("TYPE OF APPT", ".24");
    file->put_Field("INTERACTIVE POLVAN LINK?", ".33");
    const char *fields[3] = {".06", ".05", ".17"};
    // Each program reads its own three fields. For example, "S" reads community .21, location .19
    // and clinic .22; any program other than "S" or "C" reads .06, .05 and .17.
    if (program == "S") {
        fields[0] = ".21", fields[1] = ".19", fields[2] = ".22";
    } else if (program == "C") {
        fields[0] = ".29", fields[1] = ".28", fields[2] = ".31";
    }
    file->put_Field("COMMUNITY", fields[0]);
    file->put_Field("LOCATION", fields[1]);
    file->put_Field("CLINIC", fields[2]);
    if (!OpenToRead(file, "the site's defaults for the program", notReached)) return;
    // A division without parameters opens empty: its outputs stay as the
    // caller had them, as when the file cannot be read.
    int16_t eof = 0;
    file->get_EOF(eof);
    if (!eof) {
        community = FieldValue(*file, "COMMUNITY");
        location = FieldValue(*file, "LOCATION");
        clinic = FieldValue(*file, "CLINIC");
        typeOfContact = FieldValue(*file, "TYPE OF CONTACT");
        typeOfAppt = FieldValue(*file, "TYPE OF APPT");
        // The "-P" forms of the same names fill the IEN outputs.
        communityIEN = FieldValue(*file, "COMMUNITY-P");
        locationIEN = FieldValue(*file, "LOCATION-P");
        clinicIEN = FieldValue(*file, "CLINIC-P");
        typeOfContactIEN = FieldValue(*file, "TYPE OF CONTACT-P");
        print = FieldValue(*file, "PRINT");
        interactiveLink = FieldValue(*file, "INTERACTIVE POLVAN LINK?");
    }
    Release(file);
}

void ChoosePrimaryPOV(std::string &value, std::string &ien, const std::string &mruList,
                      VBool patientCentric) {
    RunChooser(
        [&](frmChoose &d) {
            d.sFile = kPOVFile;
            d.sXref = "B,C:30";
            d.sScreen = kActiveScreen;
            d.sItem = "Primary Problem (POV)";
            d.sColumns = kPOVColumns;
            d.nValColumn = "2,1";
            d.nIENColumn = "3";
            // The incoming value and entry number seed the dialog. Both are overwritten by what
            // the dialog holds when it closes.
            d.sValue = value;
            d.sIEN = ien;
            d.nMRU = 10;
            d.bPatientCentric = patientCentric != kFalse;
            if (!mruList.empty()) d.sMRULocation = mruList;
        },
        [&](frmChoose &d) {
            value = d.sValue;
            ien = d.sIEN;
        });
}

void ChooseActivityCode(std::string &value, std::string &ien, const std::string &patientType,
                        const std::string & /*unused*/, VBool patientCentric) {
    std::string screen = "WEXV(WEXFILE,.09)'=\"1\"";
    // With patientType "P", entries must have .06 equal to "1"; with any other non-empty type, .06
    // must not be "1". An empty type leaves only the inactive screen.
    if (!patientType.empty())
        screen += std::string("&(WEXV(WEXFILE,.06)") + (patientType == "P" ? "=" : "'=") + "\"1\")";
    RunChooser(
        [&](frmChoose &d) {
            d.sFile = "KELVO ACTIVITY CODES";
            d.sXref = "B,C:30,D";
            d.sScreen = screen;
            d.sItem = "Activity";
            d.sColumns = "CODE,.01,10|NAME,.02,30|IEN,IEN,6|CAT,.03,6|INACTIVE,.09,0|PATTYPE,.06,0^"
                         "NAME,.02,30|CODE,.01,10|IEN,IEN,6|CAT,.03,6|INACTIVE,.09,0|PATTYPE,.06,0^"
                         "MNEMONIC,.08,10|NAME,.02,30|CODE,.01,10|IEN,IEN,6|CAT,.03,6|INACTIVE,.09,"
                         "0|PATTYPE,.06,0";
            // One entry per index layout. The IEN is column 4 in the mnemonic layout because the
            // mnemonic comes first there.
            d.nValColumn = "2,1,2";
            d.nIENColumn = "3,3,4";
            d.sValue = value;
            d.sIEN = ien;
            d.nMRU = 10;
            d.bPatientCentric = patientCentric != kFalse;
        },
        [&](frmChoose &d) {
            value = d.sValue;
            ien = d.sIEN;
        });
}

void ChooseAxis4Codes(std::string &value, std::string &ien, std::string &itemValues,
                      zor::ListView &target, const std::string &targetColumns,
                      int16_t checkColumn) {
    RunChooser(
        [&](frmChoose &d) {
            d.sFile = "KELVO AXIS IV CODES";
            d.sXref = "B,C:30";
            d.sItem = "Axis IV";
            d.sColumns = "CODE,.01,10|NARRATIVE,.02,30|IEN,IEN,6^NARRATIVE,.02,30|CODE,.01,10|IEN,IEN,6";
            d.nValColumn = "2,1";
            d.nIENColumn = "3";
            d.sRetItems = "0^1";
            // "?" lists every code at once. Picked codes go into `target` using targetColumns, and
            // checkColumn is passed to the dialog as nCheckColumn.
            d.sValue = "?";
            d.sIEN = ien;
            d.bMultiSelect = kTrue;
            d.lvTarget = &target;
            d.sTargetColumns = targetColumns;
            d.nCheckColumn = checkColumn;
        },
        [&](frmChoose &d) {
            // An empty choice leaves the caller's value, entry number and item values untouched.
            if (d.sValue.empty()) return;
            value = d.sValue;
            ien = d.sIEN;
            itemValues = d.sItemValues;
        });
}

void ChooseTypeOfContact(std::string &value, std::string &ien) {
    RunChooser(
        [&](frmChoose &d) {
            d.sFile = "KELVO TYPE OF CONTACT";
            d.sXref = "B";
            d.sItem = "Type of Contact";
            d.sColumns = "SETTING,.01,30|CODE,.02,10|IEN,IEN,6";
            d.nIENColumn = "3";
            d.sValue = "?";
            d.sIEN = ien;
        },
        [&](frmChoose &d) {
            if (d.sValue.empty()) return;
            value = d.sValue;
            ien = d.sIEN;
        });
}

void ChoosePOVCodes(std::string &value, std::string &ien, std::string &itemValues,
                    const std::string &extraScreen, zor::ListView &target,
                    std::string &targetColumns, int16_t &checkColumn,
                    const std::string &mruList, VBool patientCentric) {
    // The defaults are written back to the caller's variables.
    if (targetColumns.empty()) targetColumns = "i,+,1,2,A,2,3^i,+,2,1,A,1,3";
    if (checkColumn == 0) checkColumn = 4;
    std::string screen = kActiveScreen;
    // The caller's screen is ANDed onto the active-code screen in parentheses.
    if (!extraScreen.empty()) screen += "&(" + extraScreen + ")";
    RunChooser(
        [&](frmChoose &d) {
            d.sFile = kPOVFile;
            d.sXref = "B,C:30";
            d.sScreen = screen;
            d.sItem = "POV (Axis I/II)";
            d.sColumns = kPOVColumns;
            d.nValColumn = "2,1";
            d.nIENColumn = "3";
            d.bMultiSelect = kTrue;
            d.lvTarget = &target;
            d.sTargetColumns = targetColumns;
            d.nCheckColumn = checkColumn;
            d.sRetItems = "0^1";
            d.sValue = value;
            d.sIEN = ien;
            d.bPatientCentric = patientCentric != kFalse;
            // "?" lists every code at once, not the recent ones.
            if (value != "?") d.nMRU = 10;
            if (!mruList.empty()) d.sMRULocation = mruList;
        },
        [&](frmChoose &d) {
            // Unlike ChooseAxis4Codes, an empty choice also overwrites the outputs.
            value = d.sValue;
            ien = d.sIEN;
            itemValues = d.sItemValues;
        });
}

// Tells whether the server now holds this provider as the record's primary. Each entry in the
// record's index range is checked on record, "P" and provider number.
Landing PrimaryProviderOnServer(const std::string &recordIEN, const std::string &providerIEN) {
    EntryQuery query;
    query.file = kProviderFile;
    query.xref = "AD";
    query.start = recordIEN;
    query.finish = recordIEN + "~";
    query.fields = {{"NAME", ".01"}, {"KELVO RECORD", ".03"}, {"PRIMARY/SECONDARY", ".04"}};
    return AnyEntry(query, [&](const EntryValues &r) {
        return r.at("KELVO RECORD-P") == recordIEN && r.at("PRIMARY/SECONDARY") == "P" &&
               r.at("NAME-P") == providerIEN;
    });
}

bool SavePrimaryProvider(const std::string &recordIEN, const std::string & /*providerName*/,
                         const std::string &providerIEN, const std::string &patientIEN,
                         Landing *stands) {
    // A caller that asks what the record holds tells the user itself.
    const bool quiet = stands != nullptr;
    // Hands the landing to a caller that asked for it. The returned value alone says whether
    // anything was filed.
    auto result = [stands](bool filed, Landing landing) {
        if (stands) *stands = landing;
        return filed;
    };
    std::shared_ptr<vantor::IMFile> file = NewRecordSet();
    if (!file) {
        gsLastError = FileObjectFailed(kProviderFile, quiet);
        return result(false, Landing::NotFiled);
    }
    file->put_File(kProviderFile);
    // Every provider entry of the visit: the primary one may be any of them.
    file->put_Max(9999);
    file->put_XRef("AD");
    file->put_Start(recordIEN);
    file->put_Finish(recordIEN + "~");
    file->put_Field("NAME", ".01");
    file->put_Field("PATIENT", ".02");
    file->put_Field("KELVO RECORD", ".03");
    file->put_Field("PRIMARY/SECONDARY", ".04");
    int16_t opened = 0;
    file->OpenFile(opened);
    if (!opened) {
        gsLastError = NotOpenReason(*file, kProviderFile, "the record's providers", quiet);
        Release(file);
        return result(false, Landing::NotFiled);
    }
    // The index may name entries of other visits whose number begins with
    // this one's digits: only this visit's entries count.
    bool primaryFound = false;
    int16_t eof = 0;
    for (file->get_EOF(eof); !eof; file->get_EOF(eof)) {
        // The loop stops on the first primary entry, leaving the record set on it so Edit changes
        // that entry.
        if (FieldValue(*file, "KELVO RECORD-P") == recordIEN &&
            FieldValue(*file, "PRIMARY/SECONDARY") == "P") {
            primaryFound = true;
            break;
        }
        file->MoveNext();
    }
    // Told by number: two providers may share a name. Nothing to file: the
    // record holds this primary provider already.
    if (primaryFound && FieldValue(*file, "NAME-P") == providerIEN) {
        Release(file);
        // The answer is false, since nothing was filed, though the landing reads Filed.
        return result(false, Landing::Filed);
    }
    // An existing primary entry is rewritten to the new provider rather than a second one added.
    if (primaryFound)
        file->Edit();
    else
        file->AddNew();
    file->put_Value("NAME", "", providerIEN);
    file->put_Value("KELVO RECORD", "", recordIEN);
    if (!patientIEN.empty()) file->put_Value("PATIENT", "", patientIEN);
    file->put_Value("PRIMARY/SECONDARY", "", "P");
    std::string error;
    Landing landing = UpdateLanding(*file, error);
    Release(file);
    // Unknown means the update's outcome was not learned. The server is then asked whether the
    // entry is there.
    if (landing == Landing::Unknown) {
        // Never filed again by itself: the record's providers are read.
        landing = SettleLostFiling([&] { return PrimaryProviderOnServer(recordIEN, providerIEN); });
        if (landing != Landing::Filed) gsLastError = kConnectionLostLead;
    } else if (landing == Landing::NotFiled) {
        gsLastError = NoReplyError(error)
                          ? std::string(kNoConnectionLead)
                          : std::string(kProviderFile) + " File Update failed! - " + error;
    }
    // Only a caller that does not pass `stands` has the failure shown here.
    if (landing != Landing::Filed && !quiet) ErrMsg(CauseFirst(FailureLead("", gsLastError)));
    return result(landing == Landing::Filed, landing);
}

} // namespace zorvane
