// The aliases of the group file and of the visits made for its patients.
#include "zorvane/behavioral/frmGroupEncounter.h"

#include "vantor/imfile.h"
#include "zorvane/behavioral/bhroutines.h"
#include "zorvane/common/fieldspec.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/recordsets.h"
#include "zorvane/common/textroutines.h"
#include "zorvane/common/validation.h"

namespace zorvane {

namespace {

// Field lists: "alias,FieldSpec" entries separated by "\".
constexpr const char *kGroupPlainMap =
    "sGroupDate,.01\\sGrpProgram,.02\\sGroupName,.03\\sGrpEncounterLocation,.05\\"
    "sGrpCommunityOfService,.06\\sGrpActivityCode,.07\\sGrpTypeOfContact,.08\\sGrpNumberServed,.09\\"
    "sGrpActivityTime,.11\\sGrpWhoEnteredRecord,.12\\sGrpClinic,.14\\sGrpUserLastModified,.15\\"
    "sGrpProvider,1101!.01\\sGrpProvPrim/Secnd,1101!.02\\sGrpPOV,2101!.01\\sGrpSOAP,3101!.01\\"
    "sGrpCPT,4101!.01";
// The patient and visit multiples of the group are mapped only when MapGroupFields is asked for
// them.
constexpr const char *kGroupPatientMap = "sGrpPatient,5101!.01";
constexpr const char *kGroupVisitMap = "sGrpVisit,6101!.01";
// Computed fields are mapped only when MapGroupFields gets computed set to true; the group save in
// this document passes false, so it maps none of them.
constexpr const char *kGroupComputedMap = "sGrpActivity,F9002012:.07~\"0\":.02\\"
                                          "sGrpPOVNarrative,F9002012.2:2101!.01~\"0\":.02\\"
                                          "sGrpCPTNarrative,F81:4101!.01~\"0\":2";
// These are added only when patients and computed are both true.
constexpr const char *kGroupPatientComputedMap =
    "sGrpPatientSex,F2:5101!.01~\"0\":.02\\sGrpPatientDOB,F2:5101!.01~\"0\":.03\\"
    "sGrpPatientSSN,F2:5101!.01~\"0\":.09\\sGrpPatientAge,F2:5101!.01~\"0\":.033\\"
    "sGrpPatientWard,F2:5101!.01~\".1\":.1\\"
    "sGrpPatientChart,F9000001:5101!.01~\"41\"~DUZ(2)~\"0\":4101!.02";
// The visit's patient is read too: the view matches each visit to its
// patient's row by it.
constexpr const char *kGroupVisitComputedMap =
    "sGrpVisTimeInGroup,F9002011:6101!.01~\"11\":1104\\"
    "sGrpVisPOV,F9002011.01:\"AD\"~6101!.01:610101!.01\\"
    "sGrpVisPOVProvNarr,F9002011.01:9002011.01;610101!.01~\"0\":.04\\"
    "sGrpVisSOAP,F9002011:6101!.01~\"31\":3101!.01\\"
    "sGrpVisComment,F9002011:6101!.01~\"81\":8101!.01\\"
    "sGrpVisPatient,F9002011:6101!.01~\"0\":.08";

// The visit save writes each patient's visit through these aliases, including the edit history
// pair "Date/Time Edited" and "Who Edited" at "+1,+2".
constexpr const char *kGroupVisitFileMap =
    "sEncounterDate,.01\\sProgram,.02\\sPatient,.08\\sEncounterLocation,.04\\sCommunityOfService,.05\\"
    "sTypeOfContact,.07\\sAppt,.11\\sClinic,.25\\sAxis3,5301!.01\\sAxis4s,6101!.01\\sAxis5,.14\\"
    "sPlaceDisp,.17\\sTimeInGroup,1104\\sChiefComplaint,2101\\sSOAP,3101!.01\\sComment,8101!.01\\"
    "sRxNotes,4101!.01\\ACTIVITY CODE,.06\\sNbrServed,.09\\sActivityTime,.12\\sInterpreter,.15\\"
    "sVisitFlag,.27\\sLocalSvcSite,.31\\sVisitType,.33\\sFromAGroup,.34\\sGroupName,1109\\"
    "sPostingDate,.03\\sWhoEnteredRecord,.19\\sDateModified,.21\\sExtractFlag,.22\\"
    "sUserLastModified,.28\\Date/Time Edited,5100!.01\\Who Edited,5100!.02\\"
    "sActivity,F9002012:.06~\"0\":.02\\sAxis4_Narr,F9002012.9:6101!.01~\"0\":.02\\"
    "PROVIDER,F9002011.02:XXXX~\"0\":.01";

// Splits the list at "\" into alias and FieldSpec entries and defines each one as a field of file.
// Both callers here do this before the record set is opened.
void DefineGroupMap(vantor::IMFile &file, const char *map) {
    SpecArray entries;
    SplitFieldSpec(map, entries);
    DefineSpecFields(file, entries);
}

} // namespace

// Does nothing while there is no group record set. The plain fields are always mapped first. The
// patient and visit maps follow their flags, and the computed maps go on top of those. For
// example, computed true with patients false maps no patient computed fields.
void frmGroupEncounter::MapGroupFields(bool visits, bool patients, bool computed) {
    if (!moGroupFile) return;
    vantor::IMFile &file = *moGroupFile;
    DefineGroupMap(file, kGroupPlainMap);
    if (patients) DefineGroupMap(file, kGroupPatientMap);
    if (visits) DefineGroupMap(file, kGroupVisitMap);
    if (!computed) return;
    DefineGroupMap(file, kGroupComputedMap);
    if (patients) DefineGroupMap(file, kGroupPatientComputedMap);
    if (visits) DefineGroupMap(file, kGroupVisitComputedMap);
}

// Rebuilds the visit record set from scratch. Any open set is closed first. Then the file, IEN
// "0", Max 0, the cross reference and the field attributes are set, all before the fields are
// mapped and the set is opened.
void frmGroupEncounter::MapGroupVisitFields(bool quiet) {
    if (!moVisitFile) return;
    CloseIfOpen(*moVisitFile);
    vantor::IMFile &file = *moVisitFile;
    file.put_File(kVisitFile);
    file.put_IEN("0");
    file.put_Max(0);
    file.put_XRef("ZYXW");
    file.put_FieldAttributes(kTrue);
    DefineGroupMap(file, kGroupVisitFileMap);
    // When not quiet, the set is opened through OpenFileByIEN. If that fails, the set is left
    // unopened and nothing is written to gsLastError.
    if (!quiet) {
        if (OpenFileByIEN(moVisitFile, "")) moVisitFile->AddNew();
        return;
    }
    // A save tells why with what it did not file.
    if (OpenRecordSet(file)) {
        // An opened set is left ready for the save's first new visit.
        file.AddNew();
        return;
    }
    // The reason goes to gsLastError and the set is dropped. The save then finds moVisitFile null,
    // so GroupSetIsOpen returns false and the save keeps that error.
    gsLastError = NotOpenReason(file, kVisitFile, "", true);
    moVisitFile.reset();
}

} // namespace zorvane
