// The prescription entry window: a new prescription for the current
// patient (gnRXAction 4), or one of the patient's active prescriptions
// loaded into the entry fields and recorded anew over the old entry
// (gnRXAction 5). The patient's active prescriptions and pharmacy
// allergies show above the entry.
//
// Save and Print Prescription share one validation. After it, Save asks for
// a prescription number, checks the number, the duplicate drug and the drug
// interactions and files or sends the prescription; each of those steps is
// a routine of its own below, filled by the code that builds it.
#pragma once

#include "platform/controls/commondialog.h"
#include "platform/controls/datepicker.h"
#include "platform/controls/listview.h"
#include "platform/forms/controlarray.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"

#include "zorvane/common/filing.h"
#include "zorvane/common/unsettled.h"
#include "zorvane/pharmacy/interactions.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zorvane {

class frmAddRx : public zor::Form {
public:
    frmAddRx();

    zor::Label lblName{*this, "lblName"};
    zor::Label lblSex{*this, "lblSex"};
    zor::Label lblChartNo{*this, "lblChartNo"};
    zor::Label lblSSN{*this, "lblSSN"};
    zor::Label lblDOB{*this, "lblDOB"};
    zor::Label lblAge{*this, "lblAge"};
    zor::Label panStatus{*this, "panStatus"};
    zor::CommandButton cmdClose{*this, "cmdClose", "&Close"};
    zor::Frame frNewRxActMedFrame1{*this, "frNewRxActMedFrame1", "A&ctive Medications "};
    zor::ListView lvOrdMedications{frNewRxActMedFrame1, "lvOrdMedications"};
    zor::Frame fraAllergies{*this, "fraAllergies", "Allergies"};
    zor::ListView lvRXAddAllergy{fraAllergies, "lvRXAddAllergy"};

    zor::Frame frData{*this, "frData"};
    zor::Label lblNewRXDrug{frData, "lblNewRXDrug"};
    zor::Label lblDrug{frData, "lblDrug"};
    zor::CommandButton cmdDrug{frData, "cmdDrug"};
    zor::CommandButton cmdInteraction{frData, "cmdInteraction", "Drug Interaction Check"};
    zor::Label lblPatStatusLabel2{frData, "lblPatStatusLabel2"};
    zor::ComboBox cbStatus{frData, "cbStatus", zor::vbComboDropdownList};
    zor::Label lblRXNum{frData, "lblRXNum"};
    zor::TextBox txtRXNo{frData, "txtRXNo"};
    zor::Label lblNewRXSig{frData, "lblNewRXSig"};
    zor::TextBox txtSIG{frData, "txtSIG"};
    zor::CommandButton cmdSIG{frData, "cmdSIG", "..."};
    zor::Label lblExpandSig{frData, "lblExpandSig"};
    zor::TextBox txtExpandSig{frData, "txtExpandSig"};
    zor::Label lblNewRXQty{frData, "lblNewRXQty"};
    zor::TextBox txtQty{frData, "txtQty"};
    zor::Label lblUnits{frData, "lblUnits"};
    zor::TextBox txtUnits{frData, "txtUnits"};
    zor::Label lblNewRXDaysSup{frData, "lblNewRXDaysSup"};
    zor::TextBox txtDaysSupply{frData, "txtDaysSupply"};
    zor::Label lblNewRXNOR{frData, "lblNewRXNOR"};
    zor::TextBox txtNoOfRefills{frData, "txtNoOfRefills"};
    zor::Label lblNewRXIssDate{frData, "lblNewRXIssDate"};
    zor::DatePicker dtpRXAddIssueDate{frData, "dtpRXAddIssueDate"};
    zor::Frame frNewRXChrMedFrame4{frData, "frNewRXChrMedFrame4", " Chronic Medication "};
    zor::ControlArray<zor::OptionButton> optChronic{"optChronic"};
    zor::Label lblNewRXClinic{frData, "lblNewRXClinic"};
    zor::Label lblClinic{frData, "lblClinic"};
    zor::CommandButton cmdClinic{frData, "cmdClinic", "..."};
    zor::Label lblNewRXProv{frData, "lblNewRXProv"};
    zor::Label lblProvider{frData, "lblProvider"};
    zor::CommandButton cmdProvider{frData, "cmdProvider", "..."};
    zor::Label lblNewRXClerk{frData, "lblNewRXClerk"};
    zor::Label lblClerk{frData, "lblClerk"};
    zor::CommandButton cmdClerk{frData, "cmdClerk", "..."};
    zor::Frame frNewRXRemFrame3{frData, "frNewRXRemFrame3", " Re&marks"};
    zor::TextBox txtRemarks{frNewRXRemFrame3, "txtRemarks", true};
    zor::Label lblStatus{frData, "lblStatus"};
    zor::CommandButton cmdSave{frData, "cmdSave", "S&ave"};
    zor::CommandButton cmdClear{frData, "cmdClear", "Cl&ear"};
    zor::CommandButton cmdPrintPrescription{frData, "cmdPrintPrescription", "&Print Prescription"};
    zor::CommonDialog cdlPrinter{*this, "cdlPrinter"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // Form variables, read and written by the steps that run inside the
    // window.
    bool bRowChosen = false;
    int nChosenRow = 0;
    // The element of the prescription arrays that the last loaded row
    // stands for, kept from its loading on: a sort moves the rows, not
    // the prescription an edit is filed over.
    size_t nLoadedIndex = 0;
    // The drug the window's last interaction check was made for: its
    // comment is printed only with that drug.
    std::string sCheckedDrugIEN;
    bool bInteractionCheckOnly = false;
    std::string sClerk, sClerkIEN;

    // The window's own operations.
    void ResetPrescriptionEntry();
    // False when the server could not be reached: the flags are then not
    // known, and Save reads them again before it asks for a number.
    bool GetDrugFlags();
    void NoteNonFormulary();
    void LoadPrescriptionForEdit(zor::ListItem &row);
    void ShowActivePrescriptions();
    // The shared validation of Save and Print Prescription: false after the
    // first failure has been shown and its follow-up done. The patient
    // statuses and the SIG's expansion that the server could not give
    // before are asked for again; still not given, Save (`forSave`) says
    // what was not saved, Print what was not read.
    bool ValidateEntry(bool forSave);
    void ChooseDrug();
    void ChooseProvider();
    void ChooseClinic();
    void ChooseClerk();
    void ChooseSIG();
    void InteractionCheckOnly();
    void Clear();
    void Save();
    void PrintPrescription();

    // The prescription number and SIG expansion requests. GetNextRXNumber
    // is false when no reply came at all (the connection was lost).
    bool GetNextRXNumber();
    // `sayUnread`: an expansion the server could not give is said as not
    // read. `keepDays`: a days supply typed stays.
    void ExpandSIG(bool sayUnread = true, bool keepDays = false);
    // Whether no prescription holds the number; nothing when the server
    // could not be read.
    std::optional<bool> RXNumberIsFree(const std::string &number);
    // The drug against the patient's other prescriptions (interactions.h):
    // check-only while bInteractionCheckOnly is set, else before filing.
    bool CheckDrugInteractions();
    // The first open prescription of the same drug, offered for
    // cancellation: true when the entry may be filed.
    bool CheckDuplicateDrug(const std::string &drug);
    // The new prescription sent to the pharmacy as one request; the outcome
    // shows in lblStatus. False in every case: the entry stays on screen.
    bool SendNewPrescription();
    // The edited prescription written over its PRESCRIPTION entry, its
    // visit medication and visit stamped; true when all of it stands on the
    // server. Otherwise the user was told what was saved and what was not.
    bool FileEditedPrescription();
    // The request for the provider's signature: the active list as shown,
    // the entry below it, on the current printer.
    void PrintPrescriptionRequest();
    void PrintPrescriptionHeading();
    // The edit's days supply x (refills + 1) within the range the
    // expiration is counted in; else the user is told.
    bool SupplyFitsRange();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;

private:
    void SetEntryLook(bool enabled);
    void FillStatusList(const std::string &selected);
    void SigGotFocus();
    void QtyLostFocus();
    void RowMouseDown(float x, float y);
    void FocusOn(zor::Control &control);
    // The loaded prescription's element of the arrays; 0 when none is held.
    size_t LoadedIndex() const;
    // Carries the edit over to the visit medication `link` and stamps its
    // visit, as far as an earlier save has not; false with the reason of
    // the failure in `lead`.
    bool UpdateVisitMedication(const std::string &link, const std::string &today, std::string &lead);
    // What the edit set on the prescription, once the server holds it:
    // the window's copy in the arrays.
    struct EditedValues {
        std::string drug, drugIEN, sig, qty, days, refills, issued, expires;
    };
    void PrescriptionChanged(size_t i, const EditedValues &v);
    // The parts of the entry's save: the new prescription, or the edit's
    // change, its visit medication and its visit (while the prescription
    // names one); the cancellations of duplicates filed for it.
    enum class EditStep { Prescription, Medication, Visit };
    std::string EditPart(EditStep step) const;
    SaveParts EntryParts() const;
    // The message of a save that stopped: `lead`, then each part by what
    // became of it.
    void TellSaveStopped(const std::string &lead) const;
    // The interaction check before filing; Save again passes over the
    // interactions intervened on for this entry.
    bool PassInteractionCheck();
    // After the pharmacy took the new prescription (or it was found after
    // its reply was lost): the status, the printout offered, the list read
    // again.
    void PrescriptionSent();
    // Whether `patient`'s prescription `number` is on the server.
    static Landing PrescriptionOnServer(const std::string &number, const std::string &patient);
    // The new prescription's part, by its drug.
    std::string PrescriptionPart() const;
    bool activated_ = false;
    bool drugFlagsUnread_ = false;
    // The last expansion of the SIG could not reach the server.
    bool sigUnread_ = false;
    // The status the entry is to show once the statuses are read.
    std::string statusWanted_;
    // Every filing of the entry whose reply was lost, until a Save finds it
    // or files it again; the entry is locked meanwhile.
    UnsettledFilings unsettled_;
    // The cancellations of duplicates filed for this entry.
    std::vector<std::string> cancelled_;
    // The visit medication the loaded prescription names ("" when none),
    // and whether that has a visit.
    std::string editLink_;
    bool editHasVisit_ = true;
    // The interventions that stand for this entry's drug under its number:
    // Save again asks for none of them again and keeps the number they
    // name. One in doubt is kept with the entry's filings.
    struct Intervened {
        std::string drugIEN, number;
        Interventions filed;
    };
    Intervened intervened_{{}, {}, {{}, &unsettled_}};
    // What the saves of an edit filed, so that Save again files only what
    // is missing.
    struct EditProgress {
        bool prescription = false, medication = false, visit = false;
    };
    EditProgress editProgress_;
};

// The SIG chooser the SIG button opens; unset, the button opens nothing.
std::function<void()> &OrdSIGOpener();

// Shows the prescription entry window modally, as the chart's hidden
// " New RX" and " Edit RX" buttons do.
void ShowAddRx();

} // namespace zorvane
