/*
 * Loads what the program needs once the server is reached: package versions go into
 * goPackageVersions and set the PIMS-dependent flags, and the signed-on user's access code, SSN
 * and security keys go into goUserKeys. Form_Load arms the window, and Form_Activate runs the task
 * for gnLoaderMode once per showing and then unloads it, whatever the mode. FieldOfEntry reads a
 * single field from one entry for the PIMS checks.
 */
#include "zorvane/startup/frmMessage.h"

#include "platform/forms/environment.h"
#include "vantor/imfile.h"
#include "zorvane/common/keygate.h"
#include "zorvane/common/programkeys.h"
#include "zorvane/common/validation.h"
#include "zorvane/startup/startup.h"
#include "zorvane/startup/startup_globals.h"

#include <memory>

namespace zorvane {

namespace {

// The label the version is stored under in goPackageVersions, the cross-reference to search, and
// the entry name used as both start and finish, so each search covers only that entry.
struct PackageRow {
    const char *label;
    const char *xref;
    const char *entry;
};

// The packages whose versions gate parts of the program, in loading order.
const PackageRow kPackages[] = {
    {"Pharmacy", "B", "OUTPATIENT PHARMACY"}, {"Lab", "B", "QORVEL LABORATORY"},
    {"Immunization", "B", "IMMUNIZATION"},    {"Referred Care", "B", "SIVRA"},
    {"Allergy Tracking", "C", "GMRA"},        {"PIMS", "B", "PIMS"},
};

// One field of one entry, "???" when the entry cannot be opened.
std::string FieldOfEntry(const std::string &fileName, const std::string &field,
                         const std::string &ien) {
    auto file = NewRecordSet();
    if (!file) return "???";
    file->put_File(fileName);
    file->put_Field("F", field);
    if (!OpenFileByIEN(file, ien)) return "???";
    std::string v = FieldValue(*file, "F");
    int16_t closed = 0;
    file->CloseFile(closed);
    return v;
}

} // namespace

frmMessage::frmMessage() : Form("frmMessage") {
    SetCaption("Qorvel Zorvane - Loading Data");
    BorderStyle = zor::vbFixedDialog;
    MinButton = false;
    MaxButton = false;
    StartUpPosition = zor::StartUpCenterScreen;
    Move(0, 0, 4605, 1200);
    // Centres the label across the window's inner width.
    lblMessage.Move((ScaleWidth() - 4425) / 2, 360, 4425, 330);
    lblMessage.SetAlignment(zor::vbCenter);
}

// sMessage is kept for Message(). Refresh repaints the label at once, so each step's text shows
// before that step's loading begins.
void frmMessage::ShowMessage(const std::string &text) {
    sMessage = text;
    lblMessage.SetCaption(text);
    lblMessage.Refresh();
}

// Any mode other than 1 leaves the chart records as one empty element at index 0. bArmed lets the
// next activation run the task.
void frmMessage::Form_Load() {
    ApplyKeysToControls(*this);
    // A chart load empties the chart data itself, once it knows whether the
    // server can send new data.
    if (gnLoaderMode != 1) gaChartRecords.assign(1, std::string());
    bArmed = true;
}

// bArmed is cleared before any work, so an activation during the loading (LoadUserKeys calls
// DoEvents) does not start the task again.
void frmMessage::Form_Activate() {
    if (!bArmed) return;
    bArmed = false;
    if (gnLoaderMode == 0) {
        ShowMessage("Loading Version Numbers...");
        LoadPackageVersions();
        ShowMessage("Loading Assigned Keys For " + ServerUserName() + " ...");
        LoadUserKeys();
    } else if (gnLoaderMode == 1) {
        ShowMessage("Getting Chart Data...");
        // An empty loader loads nothing, and the window just closes.
        if (ChartDataLoader()) ChartDataLoader()();
    }
    Unload();
}

// One record set is reused for every row of kPackages. A failed open returns early, so the rows
// after it get no value.
void frmMessage::LoadPackageVersions() {
    auto versions = goPackageVersions.Get();
    if (versions) versions->Clear();
    zor::Screen::SetMousePointer(zor::vbHourglass);
    auto file = NewRecordSet();
    if (!file) {
        gsLastError = FileObjectFailed("PACKAGE", false);
        zor::Screen::SetMousePointer(zor::vbDefault);
        return;
    }
    for (const PackageRow &row : kPackages) {
        file->put_File("PACKAGE");
        file->put_XRef(row.xref);
        file->put_Start(row.entry);
        file->put_Finish(row.entry);
        file->put_Field("Version", "13");
        if (!OpenFileByIEN(file, "")) {
            // Later packages stay unknown (version 0); the flags keep their values.
            zor::Screen::SetMousePointer(zor::vbDefault);
            return;
        }
        if (versions) versions->put_Value(row.label, FieldValue(*file, "Version"));
        int16_t closed = 0;
        file->CloseFile(closed);
    }
    std::string pims;
    if (versions) versions->get_Value("PIMS", pims);
    // For example, a PIMS version of "5.3" sets gbPIMS53 and reads both MAS PARAMETERS flags, each
    // of them true only when its field's leading number is 1. "5.2" leaves all three flags as they
    // were.
    if (LeadingNumber(pims) >= 5.3) {
        gbPIMS53 = kTrue;
        gbLogAllAccess =
            LeadingNumber(FieldOfEntry("MAS PARAMETERS", "9999999.01", "1")) == 1 ? kTrue : kFalse;
        gbCheckOwnRecord =
            LeadingNumber(FieldOfEntry("MAS PARAMETERS", "1201", "1")) == 1 ? kTrue : kFalse;
    }
    file.reset();
    zor::Screen::SetMousePointer(zor::vbDefault);
}

// Opens the NEW PERSON entry whose IEN is the integer part of DUZ, so "123.5" gives "123". The
// condition limits the key multiple to the keys the program checks.
void frmMessage::LoadUserKeys() {
    auto keys = goUserKeys.Get();
    if (keys) keys->Clear();
    zor::Screen::SetMousePointer(zor::vbHourglass);
    auto file = NewRecordSet();
    if (file) {
        const std::string duz = ServerDUZ();
        file->put_File("NEW PERSON");
        file->put_IEN(rt::NumberToText(rt::Int(rt::Val(duz))));
        file->put_Field("DUZ0", "3");
        file->put_Field("SSN", "9");
        file->put_Field("Keys", "51!.01");
        // Every key the program checks: the beginnings that cover them.
        file->put_Condition(KeyLoadCondition());
        int16_t opened = 0;
        file->OpenFile(opened);
        if (opened != 0) {
            int32_t count = 0;
            file->get_RecordCount(count);
            if (count > 0) {
                gsUserAccessCode = FieldValue(*file, "DUZ0");
                // An access code containing '@' marks the user as a programmer.
                gbProgrammer = gsUserAccessCode.find('@') != std::string::npos ? kTrue : kFalse;
                gsUserSSN = FieldValue(*file, "SSN");
                int32_t n = 0;
                file->CreateFieldSet("Keys", n);
                for (int32_t i = 1; i <= n; ++i) {
                    zor::DoEvents();
                    std::string key;
                    file->get_FieldSetVal(i, key);
                    // Each non-empty key is stored with the value "1"; only its presence counts.
                    if (keys && !key.empty()) keys->put_Value(key, "1");
                }
            }
            int16_t closed = 0;
            file->CloseFile(closed);
        }
    }
    file.reset();
    zor::Screen::SetMousePointer(zor::vbDefault);
}

} // namespace zorvane
