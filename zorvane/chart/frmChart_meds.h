// The "Meds" tab: the visit medications of a date range, the pharmacy's
// medication profile and allergy list, and the prescription buttons (which
// stay hidden).
#pragma once

#include "zorvane/chart/frmChart.h"

#include <memory>
#include <string>

namespace zorvane {

class frmChart::MedsTab : public frmChart::TabPart {
public:
    explicit MedsTab(frmChart &chart);
    ~MedsTab() override;
    // Sets this tab's loaders (steps 5 and 6 of a chart load), once, at
    // program start, through ConnectChart.
    static void Connect();

    // Event handlers.
    void cmdMedProfile_Click();
    void cmdMedProfile_GotFocus();
    void cmdMedRefresh_Click();
    void cmdMedAllergy_Click();
    void cmdNewRX_Click();
    void cmdEditRX_Click();
    void cmdRefillRX_Click();
    void cmdCancelRX_Click();
    void cmdReinstate_Click();
    void cmdPolvanMeds_Click();

    // Reads the visit medications from `start` to `end` (the caller's date
    // form) into lvMedications and the visit-medication arrays; false when
    // the list was left as it was (the server could not be reached).
    bool ReadVisitMedications(const std::string &start, const std::string &end);
    // gbPharmacyPatient and gsPharmacyPatientStatus of the current patient.
    // False when the server could not be asked (the user is told).
    bool CheckPharmacyPatient();
    // The number of refills of one prescription; `lastRefill` their latest date.
    int GetLastRefill(const std::string &prescriptionIEN, std::string &lastRefill);
    // The older reader of the data view's visit medications.
    void GetActiveMedications();
    // The chart's copy of the pharmacy site parameters, with its messages.
    void LoadPharmacySiteParameters();

    // The range lvMedications was last read for, "mm/dd/yyyy" (empty until
    // the first read): the medication profile prints it above the rows,
    // which the pickers' range may no longer match. Kept only once the rows
    // of that range are listed.
    void KeepLoadedRange(const std::string &start, const std::string &end);
    std::string loadedStart, loadedEnd;

private:
    // Controls of the tab that the window's design does not list.
    std::unique_ptr<zor::Frame> frame_;
    std::unique_ptr<zor::Label> labels_[2];
};

} // namespace zorvane
