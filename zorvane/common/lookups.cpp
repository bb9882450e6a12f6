/*
 * Picks providers, communities, institutions, clinic stops, CPT codes, immunizations and skin
 * tests through the chooser window, and reads single fields straight from a record set. Each
 * chooser look-up fills a Lookup description that RunChooser hands to a fresh modal chooser,
 * copying the value and IEN in and back out; the provider functions return "name^IEN". The seventh
 * piece of a field definition picks the provider source: a pointer to 200 uses NEW PERSON by its
 * AK.PROVIDER cross-reference, and any other uses the 8980.16 path. The direct reads take a record
 * set from NewRecordSet, set file, range and fields, open it and close it once read.
 */
#include "zorvane/common/lookups.h"
#include "zorvane/common/validation.h"

#include "platform/forms/defaultform.h"
#include "platform/forms/intrinsic.h"
#include "platform/runtime/runtime.h"
#include "zorvane/common/frmChoose.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/pieces.h"
#include "zorvane/common/reads.h"

#include <functional>
#include <memory>

namespace zorvane {

namespace {

// Empty when the server object cannot be made or gives no DUZ.
std::string UserDUZ() {
    std::string duz;
    if (auto server = goServer.Get()) server->get_DUZ(duz);
    return duz;
}

void Close(vantor::IMFile &file) {
    int16_t closed = 0;
    file.CloseFile(closed);
}

// What one look-up shows in the chooser.
struct Lookup {
    const char *file;
    const char *xref;
    const char *item;
    const char *columns;
    const char *screen = "";
    const char *ienColumn = "0";
    const char *max = "";
};

// Shows a fresh chooser for the look-up with the value and IEN handed in and
// takes both back; `more` sets further members first and `after` reads
// further results. The window is dropped afterwards so the next look-up
// starts from a new one.
void RunChooser(const Lookup &lookup, std::string &value, std::string &ien,
                const std::function<void(frmChoose &)> &more = {},
                const std::function<void(frmChoose &)> &after = {}) {
    // gnChooserKind 0 makes the chooser use the members set below. Discarding the window on both
    // sides keeps members set by an earlier look-up, `more` included, from carrying over.
    zor::DiscardDefaultForm<frmChoose>();
    gnChooserKind = 0;
    frmChoose &dlg = zor::DefaultForm<frmChoose>();
    dlg.sFile = lookup.file;
    dlg.sXref = lookup.xref;
    dlg.sItem = lookup.item;
    dlg.sColumns = lookup.columns;
    dlg.sScreen = lookup.screen;
    dlg.nIENColumn = lookup.ienColumn;
    dlg.sMax = lookup.max;
    dlg.sValue = value;
    dlg.sIEN = ien;
    if (more) more(dlg);
    dlg.Show(zor::vbModal);
    // The value and IEN are read back however the chooser was closed.
    value = dlg.sValue;
    ien = dlg.sIEN;
    if (after) after(dlg);
    zor::DiscardDefaultForm<frmChoose>();
}

// A provider look-up as "name^IEN".
std::string ChooseProviderBy(const Lookup &lookup, std::string value, std::string ien) {
    RunChooser(lookup, value, ien);
    return value + "^" + ien;
}

} // namespace

// Examples with piece 7 of the field definition: "P200'" and "P0200" read 200 and give true, while
// "P2000" and "P" alone give false. At least one digit is kept, so "P0" reads 0.
bool PointsToNewPerson(const std::string &fieldDef) {
    const std::string type = GetPiece(fieldDef, "^", 7);
    const size_t p = type.find('P');
    if (p == std::string::npos) return false;
    // The leading digits of what follows the "P" (marks after them ignored).
    const std::string rest = type.substr(p + 1);
    size_t n = 0;
    while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9')
        ++n;
    size_t z = 0;
    while (z + 1 < n && rest[z] == '0')
        ++z; // read as a number: leading zeros do not count
    return n > 0 && rest.substr(z, n - z) == "200";
}

// Chooses between the two readers by the same test ChooseProvider uses.
std::string GetDefaultProviderForField(const std::string &fieldDef) {
    return PointsToNewPerson(fieldDef) ? GetDefaultProvider() : GetDefaultProviderFile6();
}

// Looks through the AK.PROVIDER entries from the user's name to that name followed by "~". Returns
// "user name^DUZ" only when one of them has the user's DUZ as its IEN; it is empty when the file
// cannot be opened, nothing matches or the DUZ is empty.
std::string GetDefaultProvider() {
    auto file = NewRecordSet();
    if (!file) return std::string();
    const std::string duz = UserDUZ();
    file->put_File("NEW PERSON");
    file->put_XRef("AK.PROVIDER");
    file->put_Start(gsUserName);
    file->put_Finish(gsUserName + "~");
    file->put_Field("NAME", ".01");
    int16_t opened = 0;
    file->OpenFile(opened);
    if (!opened) return std::string();
    std::string result;
    int32_t count = 0;
    file->get_RecordCount(count);
    if (count > 0 && !duz.empty()) {
        file->MoveFirst();
        // The comma operator reads EOF before each test.
        for (int16_t eof = 0; file->get_EOF(eof), !eof; file->MoveNext())
            if (FieldValue(*file, "IEN", "0") == duz) {
                result = gsUserName + "^" + duz;
                break;
            }
    }
    Close(*file);
    return result;
}

// Reads the user's own NEW PERSON record (its IEN is the DUZ) and returns the PROVIDER text with
// the PERSON-P value; empty when the DUZ or PROVIDER is empty or the file does not open.
std::string GetDefaultProviderFile6() {
    auto file = NewRecordSet();
    if (!file) return std::string();
    const std::string duz = UserDUZ();
    if (duz.empty()) return std::string();
    file->put_File("NEW PERSON");
    file->put_IEN(duz);
    file->put_Field("NAME", ".01");
    file->put_Field("PERSON", "8980.16");
    file->put_Field("PROVIDER", "F6:8980.16~\"0\":.01");
    int16_t opened = 0;
    file->OpenFile(opened);
    if (!opened) return std::string();
    file->MoveFirst();
    std::string result;
    const std::string provider = FieldValue(*file, "PROVIDER", "0");
    if (!provider.empty()) result = provider + "^" + FieldValue(*file, "PERSON-P", "0");
    Close(*file);
    return result;
}

std::string ChooseProvider(const std::string &fieldDef, const std::string &value,
                           const std::string &ien) {
    return PointsToNewPerson(fieldDef) ? ChooseNewPersonProvider(value, ien)
                                       : ChooseProviderFileEntry(value, ien);
}

void ChooseProviderToLabel(std::string &value, std::string &ien, const std::string &fieldDef,
                           zor::Label &label) {
    // The result is split at "^": piece 1 goes to value and the label, piece 2 to ien; an empty
    // result empties all three.
    const std::string result = ChooseProvider(fieldDef, value, ien);
    ien = GetPiece(result, "^", 2);
    value = GetPiece(result, "^", 1);
    label.SetCaption(value);
}

// Same file as ChooseProviderFileEntry, but through the AK.PROVIDER cross-reference and with
// fields of the entry itself.
std::string ChooseNewPersonProvider(const std::string &value, const std::string &ien) {
    return ChooseProviderBy({.file = "NEW PERSON",
                             .xref = "AK.PROVIDER",
                             .item = "Provider",
                             .columns = "Provider,.01,49|IEN,IEN,0|INACTIVE,53.4,0",
                             .screen = "$G(WEXV(200,53.4))=\"\""},
                            value, ien);
}

// Through the B cross-reference; both columns read the 8980.16 path, the IEN column in its "-P"
// form.
std::string ChooseProviderFileEntry(const std::string &value, const std::string &ien) {
    return ChooseProviderBy(
        {.file = "NEW PERSON",
         .xref = "B",
         .item = "Provider",
         .columns = "Provider,F6:8980.16~\"0\":.01,49|IEN,F6:8980.16~\"0\":.01-P,6",
         .screen = "$G(WEXV(6,.01))'=\"\""},
        value, ien);
}

void ChooseCommunity(std::string &value, std::string &ien) {
    RunChooser({.file = "COMMUNITY",
                .xref = "B",
                .item = "Community",
                .columns = "SETTING,.01,10|STATE,.03,10|COUNTY,.02,10|CODE,.07,10|IEN,IEN,0",
                .ienColumn = "5"},
               value, ien);
}

void ChooseCommunityOfService(std::string &value, std::string &ien) {
    RunChooser({.file = "COMMUNITY",
                .xref = "B",
                .item = "Community Of Service",
                .columns = "SETTING,.01,30|CODE,.07,10|IEN,IEN,6",
                .ienColumn = "3"},
               value, ien);
}

void ChooseInstitution(std::string &value, std::string &ien) {
    RunChooser({.file = "INSTITUTION",
                .xref = "B",
                .item = "Location",
                .columns = "LOCATION,.01,20|SERVICE UNIT,F9999999.06:.001~\"0\":.05,15|IEN,IEN,6",
                .ienColumn = "3"},
               value, ien);
}

void ChooseClinicStop(std::string &value, std::string &ien) {
    // The chooser works on copies, and the caller's value and IEN change only when a non-empty
    // value comes back, so an empty return keeps the earlier choice.
    std::string chosen = "?", chosenIEN = ien; // "?" lists at once
    RunChooser({.file = "CLINIC STOP",
                .xref = "B:30,C",
                .item = "Clinic",
                .columns = "NAME,.01,30|CODE,1,10|IEN,IEN,0^CODE,1,10|NAME,.01,30|IEN,IEN,0",
                .ienColumn = "3"},
               chosen, chosenIEN, [](frmChoose &dlg) { dlg.nValColumn = "1,2"; });
    if (!chosen.empty()) {
        value = chosen;
        ien = chosenIEN;
    }
}

void ChooseCPT(std::string &value, std::string &ien, std::string &narrative, zor::ListView *target,
               const std::string &listName, int16_t patientFlag) {
    RunChooser(
        {.file = "CPT",
         .xref = "B",
         .item = "CPT",
         .columns = "CODE,.01,10|NARRATIVE,2,30|IEN,IEN,6|INACTIVE,5,0",
         .screen = "WEXV(WEXFILE,5)'=\"1\"",
         .ienColumn = "3"},
        value, ien,
        [&](frmChoose &dlg) {
            // The chooser gets multi-select and the caller's target list view, which may be null.
            // The MRU location is set only when a list name is given, and the narrative is
            // afterwards piece 1 of sItemValues at character 30.
            dlg.sRetItems = "1";
            dlg.bMultiSelect = kTrue;
            dlg.lvTarget = target;
            dlg.sTargetColumns = "i,+,1,2,A,3";
            dlg.nCheckColumn = 3;
            dlg.nMRU = 10;
            dlg.bPatientCentric = patientFlag != 0;
            if (!listName.empty()) dlg.sMRULocation = listName;
        },
        [&](frmChoose &dlg) { narrative = GetPiece(dlg.sItemValues, "\x1e", 1); });
}

void ChooseImmunization(std::string &value, std::string &ien, std::string &itemValues) {
    value = "?"; // lists at once
    // Whatever the caller held is replaced; itemValues gets the chooser's whole sItemValues
    // afterwards.
    ien.clear();
    RunChooser(
        {.file = "IMMUNIZATION",
         .xref = "B",
         .item = "Immunization Vaccine Type",
         .columns = "ImmVacTypes,.01,39|Short Name,.02,10|Default Lot,.04,15|Max "
                    "Dose,.05,10|Status,.07,0|IEN,IEN,0|DefLotIEN,.04-P,0",
         .screen = "WEXV(WEXFILE,.07)<1",
         .ienColumn = "6",
         .max = "999"},
        value, ien, [](frmChoose &dlg) { dlg.sRetItems = "1,2,3,6"; },
        [&](frmChoose &dlg) { itemValues = dlg.sItemValues; });
}

void ChooseSkinTest(std::string &value, std::string &ien) {
    value = "?"; // lists at once
    ien.clear();
    RunChooser({.file = "SKIN TEST",
                .xref = "B",
                .item = "Skin Test Type",
                .columns = "SkinTestTypes,.01,39|IEN,IEN,0|Status,.03,0",
                .screen = "WEXV(WEXFILE,.03)<1",
                .max = "999"},
               value, ien);
}

// Failure is reported in the outputs: the IEN becomes "XXXX" and the value an error text, so
// callers must test the IEN before using the value.
void LookUpValue(const std::string &file, const std::string &xref, const std::string &field,
                 std::string &value, std::string &ien) {
    auto rs = NewRecordSet();
    if (!rs) {
        value = "Object Creation failed for Look Up!";
        ien = "XXXX";
        return;
    }
    rs->put_File(file);
    rs->put_XRef(xref);
    // At most one entry: the first in the range from the value to the value followed by "~".
    rs->put_Max(1);
    rs->put_Start(value);
    rs->put_Finish(value + "~");
    // NAME is asked for only when the wanted field is not .01 itself, so .01 is never requested
    // twice.
    if (field != ".01") rs->put_Field("NAME", ".01");
    rs->put_Field("VALUE", field);
    int16_t opened = 0;
    rs->OpenFile(opened);
    if (!opened) {
        // A server not reached is said as such, not as a file that failed.
        value = ServerNotReached(*rs) ? std::string(kServerNotReached) : file + " Open failed on Look Up!";
        ien = "XXXX";
        return;
    }
    rs->MoveFirst();
    int32_t count = 0;
    rs->get_RecordCount(count);
    // No match empties both value and IEN, unlike a failure, which leaves "XXXX".
    if (count > 0) {
        value = FieldValue(*rs, "VALUE", "0");
        ien = FieldValue(*rs, "IEN", "0");
    } else {
        value.clear();
        ien.clear();
    }
    Close(*rs);
}

std::string GetFieldByIEN(const std::string &file, const std::string &field,
                          const std::string &ien) {
    std::string result = "???";
    auto rs = NewRecordSet();
    if (!rs) return result;
    rs->put_File(file);
    rs->put_IEN(ien);
    if (field != ".01") rs->put_Field("NAME", ".01");
    rs->put_Field("VALUE", field);
    int16_t opened = 0;
    rs->OpenFile(opened);
    if (opened) {
        rs->MoveFirst();
        result = FieldValue(*rs, "VALUE", "0");
        Close(*rs);
    }
    return result;
}

} // namespace zorvane
