/*
 * Defines the program's shared state: server and library objects, the current patient, view
 * settings, record lists, dialog flags, chooser results, prescription lists and text separators.
 * Forms read and write these variables directly, so a value one form sets stays for the next until
 * something overwrites it. ClearCurrentPatient resets only the patient identity strings.
 */
#include "zorvane/common/globals.h"
#include "zorvane/common/immglobals.h"

namespace zorvane {

SharedObject<vantor::IServer> goServer{kServerProgId};
SharedObject<zorlib::_CLib> goLib{kLibProgId};
SharedObject<vantor::IStrMap> goUserKeys{kStrMapProgId};
SharedObject<vantor::IStrMap> goPackageVersions{kStrMapProgId};
VBool gbProgrammer = kFalse;
std::string gsUserName;

std::string gsPatientIEN;
std::string gsPatientName;
std::string gsPatientSSN;
std::string gsPatientChartNo;
std::string gsPatientDOB;
std::string gsPatientSex;
std::string gsPatientAge;
std::string gsPatientWard;

std::string gsDataViewStart;
std::string gsDataViewEnd;
int16_t gnViewOption = 2;
int16_t gnViewNumber = 10;

std::vector<std::string> gaChartRecords;
std::vector<std::string> gaLabResults;
std::vector<std::string> gaProblemRecords;
std::vector<std::string> gaMeasurements;
int16_t gnMeasEditMode = 0;
long gsSelectedMeasurementIEN = 0;
int16_t gnLabSpecimenTypes = 15;
std::string gsSelectedProblemRecord;
std::string gsSelectedProblemIEN;
std::string gsSelectedNoteRecord;

// Set by a modal dialog for its opener to check once it has closed, as the chooser's example does
// before reading sValue and sIEN.
VBool gbDialogOK = kFalse;
VBool gbEditMode = kFalse;
VBool gbImmEditMode = kFalse;
VBool gbChartMode = kFalse;
int16_t gnOptionMode = 0;
int16_t gnReferralMode = 0;
int16_t gnRXAction = 0;
rt::DateTime gdPickedDate;

// Read by the chooser: 0 means it is configured through its members, and any other value selects
// one of its built-in kinds.
int16_t gnChooserKind = 0;
std::string gsChosenProvider, gsChosenProviderIEN;
std::string gsChosenDrug, gsChosenDrugIEN, gsDefaultSIG, gsSIG, gsDispenseUnit;
std::string gsChosenLocation, gsChosenLocationIEN;
std::string gsImmProvider, gsImmProviderIEN;
std::string gsImmLotRequired;
std::string gsHSTypeName, gsHSTypeIEN;
std::string gsPriority, gsPriorityIEN;
std::string gsPickListName, gsPickListIEN;

std::vector<std::string> gaRXNumber;
std::vector<std::string> gaRXDrugName;
std::vector<std::string> gaRXSig;
std::vector<std::string> gaRXStatus;
std::vector<std::string> gaRXIEN;
std::vector<std::string> gaRXDrugIEN;
std::vector<std::string> gaRXQty;
std::vector<std::string> gaRXDaysSupply;
std::vector<std::string> gaRXIssueDate;
std::vector<std::string> gaRXLastFill;
std::vector<std::string> gaRXRefillsOrdered;
std::vector<std::string> gaRXRefillsDone;
std::vector<std::string> gaRXRefillsLeft;
int16_t gnRXCount = 0;
VBool gbRXArraysLoaded = kFalse;
VBool gbRXAllergyLoaded = kFalse;
VBool gbPharmacyPatient = kFalse;
std::string gsPharmacyPatientStatus;
VBool gbRXListUnchanged = kTrue;
std::vector<std::string> gaPolvanMedDate;
std::vector<std::string> gaPolvanMedName;
std::vector<std::string> gaPolvanMedSig;
std::vector<std::string> gaPolvanMedQty;
std::vector<std::string> gaPolvanMedDays;
std::vector<std::string> gaPolvanMedProvider;
std::vector<std::string> gaPolvanMedRXNumber;
std::vector<std::string> gaPolvanMedComment;
std::string gsOutpatientSiteIEN;
std::string gsDefaultPatientStatus;
VBool gbPolvanRunning = kFalse;
VBool gbAssignRX = kFalse;
std::vector<std::string> gaRXPatientStatusList;
std::string gsRXAllergyData;

std::string gsTelnetHost;
int16_t gnQuestionMode = 0;
int16_t gnLabCollectTypes = 0;
std::string gsFaceSheetReply;

// The record and line separators hold the same single character 30, the one the chooser also joins
// sItemValues with, so text split on one is split on the other as well.
std::string gsRecordSep(1, '\x1e');
std::string gsLineSep(1, '\x1e');
std::string gsTextMark(1, '\x1a');
std::string gsMailLineSep(1, '\xaf');

int16_t gnWindowState = 0;
std::string gsLastError;
std::string gsServerReply;
std::string gsWorkIEN;

// Clears only the eight identity fields; the chart, lab, problem, measurement and prescription
// lists and the selected-record fields are left as they are.
void ClearCurrentPatient() {
    gsPatientIEN.clear();
    gsPatientName.clear();
    gsPatientSSN.clear();
    gsPatientChartNo.clear();
    gsPatientDOB.clear();
    gsPatientSex.clear();
    gsPatientAge.clear();
    gsPatientWard.clear();
}

} // namespace zorvane
