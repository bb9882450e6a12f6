// The program's shared variables, declared once. The start-up window, patient
// selection and the dialogs write them; every window reads them.
#pragma once

#include "platform/runtime/runtime.h"
#include "vantor/iserver.h"
#include "vantor/istrmap.h"
#include "zorlib/clib.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zorvane {

using VBool = int16_t; // -1 true, 0 false
constexpr VBool kTrue = -1;
constexpr VBool kFalse = 0;

// ---- shared objects -------------------------------------------------------

// An object the program keeps for the whole run, created by its program
// identifier on first use. `operator->` creates it when needed; Get() is
// null when it cannot be made (LastCreateError() tells why).
template <class Interface>
class SharedObject {
  public:
    explicit SharedObject(const char *progId) : progId_(progId) {}
    SharedObject(const SharedObject &) = delete;
    SharedObject &operator=(const SharedObject &) = delete;

    std::shared_ptr<Interface> Get() {
        if (!object_) object_ = zor::com::CreateObjectAs<Interface>(progId_, &error_);
        return object_;
    }
    Interface *operator->() { return Get().get(); }
    explicit operator bool() const { return object_ != nullptr; }
    // Whether the object has been made (never creates it).
    bool Exists() const { return object_ != nullptr; }
    // Replaces the object (null releases it; the next use makes a new one).
    void Reset(std::shared_ptr<Interface> object = nullptr) { object_ = std::move(object); }
    const std::string &LastCreateError() const { return error_; }
    const char *ProgId() const { return progId_; }

  private:
    const char *progId_;
    std::shared_ptr<Interface> object_;
    std::string error_;
};

constexpr const char *kServerProgId = "Vantor.Server.1";
constexpr const char *kStrMapProgId = "Vantor.StrMap.1";
constexpr const char *kLibProgId = "LibClass.CLib";

// The one connection with the server.
extern SharedObject<vantor::IServer> goServer;
// The general routine object.
extern SharedObject<zorlib::_CLib> goLib;
// The user's security keys: key name to "1".
extern SharedObject<vantor::IStrMap> goUserKeys;
// The server's package versions: package label to version.
extern SharedObject<vantor::IStrMap> goPackageVersions;
// True (-1) when the user's access string holds "@": every key test passes.
extern VBool gbProgrammer;
// The signed-on user's name as the server gives it.
extern std::string gsUserName;

// ---- CurrentPatient -------------------------------------------------------

extern std::string gsPatientIEN; // empty while no patient is chosen
extern std::string gsPatientName;
extern std::string gsPatientSSN;
extern std::string gsPatientChartNo;
extern std::string gsPatientDOB;
extern std::string gsPatientSex;
extern std::string gsPatientAge; // "M" and months under 4 years, "D" and days under a month
extern std::string gsPatientWard; // not empty for an inpatient

// ---- DataView -------------------------------------------------------------

extern std::string gsDataViewStart; // "mm/dd/yy"
extern std::string gsDataViewEnd;
extern int16_t gnViewOption; // 1 the last gnViewNumber visits, 2 the date range
extern int16_t gnViewNumber; // 9999 for all

// ---- ChartRecords ---------------------------------------------------------

extern std::vector<std::string> gaChartRecords;
extern std::vector<std::string> gaLabResults;
extern std::vector<std::string> gaProblemRecords;
// Measurement records from index 1 ("mm/dd/yy@hh:nn^type^value^entry");
// one empty entry 1 for a patient without measurements.
extern std::vector<std::string> gaMeasurements;
// What the measurement window is to do: 0 add, 1 edit gsSelectedMeasurementIEN.
extern int16_t gnMeasEditMode;
// The V MEASUREMENT entry number of the measurement row last chosen (0: none).
extern long gsSelectedMeasurementIEN;
// The lab specimen types shown: 1 blood, 2 urine, 4 CSF, 8 other; 15 all.
extern int16_t gnLabSpecimenTypes;
// The problem and note last chosen in the chart's problem list: the
// problem's record and entry number, the note's record.
extern std::string gsSelectedProblemRecord;
extern std::string gsSelectedProblemIEN;
extern std::string gsSelectedNoteRecord;

// ---- DialogResult and mode variables ---------------------------------------

extern VBool gbDialogOK;
extern VBool gbEditMode;
// The immunization and skin-test windows: False add, True edit.
extern VBool gbImmEditMode;
extern VBool gbChartMode;
extern int16_t gnOptionMode;
extern int16_t gnReferralMode;
extern int16_t gnRXAction;
// The date the date dialog hands in and out.
extern rt::DateTime gdPickedDate;

// ---- Chooser --------------------------------------------------------------

// Set by a window before it shows the chooser: 0 configured by its members,
// else a built-in kind. The chooser never resets it.
extern int16_t gnChooserKind;
// Results of the built-in kinds (written on OK only).
extern std::string gsChosenProvider, gsChosenProviderIEN;
extern std::string gsChosenDrug, gsChosenDrugIEN, gsDefaultSIG, gsSIG, gsDispenseUnit;
extern std::string gsChosenLocation, gsChosenLocationIEN;
extern std::string gsHSTypeName, gsHSTypeIEN;
extern std::string gsPriority, gsPriorityIEN;
extern std::string gsPickListName, gsPickListIEN;

// ---- Prescriptions of the current patient (parallel arrays) --------------

extern std::vector<std::string> gaRXNumber;
extern std::vector<std::string> gaRXDrugName;
extern std::vector<std::string> gaRXSig;
extern std::vector<std::string> gaRXStatus;
extern std::vector<std::string> gaRXIEN;
extern std::vector<std::string> gaRXDrugIEN;
extern std::vector<std::string> gaRXQty;
extern std::vector<std::string> gaRXDaysSupply;
extern std::vector<std::string> gaRXIssueDate;
extern std::vector<std::string> gaRXLastFill;
extern std::vector<std::string> gaRXRefillsOrdered;
extern std::vector<std::string> gaRXRefillsDone;
extern std::vector<std::string> gaRXRefillsLeft;
// Prescriptions in the arrays (entries 1 to gnRXCount); never past their end.
extern int16_t gnRXCount;
// Cleared by every chart load so the pharmacy windows fetch again.
extern VBool gbRXArraysLoaded;
extern VBool gbRXAllergyLoaded;
// The whole reply of the last pharmacy allergy request, unparsed.
extern std::string gsRXAllergyData;
// Whether the patient has a "PHARMACY PATIENT" record, and its status.
extern VBool gbPharmacyPatient;
extern std::string gsPharmacyPatientStatus;
// Set by the visit-medication reader; a prescription window clears it
// once it has filed something.
extern VBool gbRXListUnchanged;

// ---- Visit medications of the "Meds" tab (parallel arrays, from 1) ---------

extern std::vector<std::string> gaPolvanMedDate;
extern std::vector<std::string> gaPolvanMedName;
extern std::vector<std::string> gaPolvanMedSig;
extern std::vector<std::string> gaPolvanMedQty;
extern std::vector<std::string> gaPolvanMedDays;
extern std::vector<std::string> gaPolvanMedProvider;
extern std::vector<std::string> gaPolvanMedRXNumber;
extern std::vector<std::string> gaPolvanMedComment;

// ---- Pharmacy site parameters of the user's division ----------------------

extern std::string gsOutpatientSiteIEN;
extern std::string gsDefaultPatientStatus;
extern VBool gbPolvanRunning;
extern VBool gbAssignRX;
// Name^days supply^refills^renewable^IEN, from index 0.
extern std::vector<std::string> gaRXPatientStatusList;

// ---- Chart ------------------------------------------------------------------

// The host the terminal windows connect to: the server's address until the
// user names another one in the host box.
extern std::string gsTelnetHost;
// What the host box (frmQuestion) asks for; 0, the host, is the only mode.
extern int16_t gnQuestionMode;
// The site's lab collection types as weights 1, 2, 4 and 8 (0 before the
// first chart load).
extern int16_t gnLabCollectTypes;
// The whole reply of the last face-sheet request.
extern std::string gsFaceSheetReply;

// ---- Separators -----------------------------------------------------------

// Set again by the start-up window when it initialises.
extern std::string gsRecordSep;   // character 30, between the records of a reply
extern std::string gsLineSep;     // character 30, between lines of text
extern std::string gsTextMark;    // character 26
extern std::string gsMailLineSep; // character 175

// ---- Window state and failures --------------------------------------------

// The state every window takes when it loads: 0 normal, 1 minimised, 2 maximised.
extern int16_t gnWindowState;
// Text of the last data-file failure.
extern std::string gsLastError;
// Scratch: the reply of the last request a routine keeps for later steps.
extern std::string gsServerReply;
// Entry number of the record DeleteRecord works on.
extern std::string gsWorkIEN;

// Empties the patient's variables (no patient chosen).
void ClearCurrentPatient();

} // namespace zorvane
