// The window that refills, cancels or reinstates the current patient's
// prescriptions, in the mode gnRXAction names (6, 7 or 8): it lists the
// prescriptions the mode may act on, several may be selected, and Save
// files the mode's action for each, then shows what was filed. The chart
// opens it from its hidden " Refill RX", " Cancel RX" and " Reinstate RX".
#pragma once

#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/resizer.h"

#include "zorvane/common/filing.h"
#include "zorvane/common/unsettled.h"
#include "zorvane/pharmacy/interactions.h"
#include "zorvane/pharmacy/refill.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vantor {
class IMFile;
}

namespace zorvane {

class frmRefillRX : public zor::Form {
public:
    frmRefillRX();

    zor::Label lblName{*this, "lblName"};
    zor::Label lblSSN{*this, "lblSSN"};
    zor::Label lblChartNo{*this, "lblChartNo"};
    zor::Label lblDOB{*this, "lblDOB"};
    zor::Label lblSex{*this, "lblSex"};
    zor::Label lblAge{*this, "lblAge"};
    zor::Label panStatus{*this, "panStatus"};
    zor::CommandButton cmdExit{*this, "cmdExit", "&Close"};
    zor::Frame frRX{*this, "frRX", ""};
    zor::ListView lvMedications{frRX, "lvMedications"};
    zor::CommandButton cmdOK{*this, "cmdOK", "&Save"};
    zor::ElasticResizer vsElasticLight1{*this, "vsElasticLight1"};

    // The mode's list tests.
    static bool OpenRXForDrug(const std::string &drug);
    static bool SupplyRemains(int16_t n);
    static bool Refillable(int16_t n);

    bool bHaveRXs = true;
    // The prescriptions could not be read: the window closes without
    // calling the list empty.
    bool bRXsUnread = false;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;

private:
    void cmdOK_Click();
    void EnableSave();
    void ListRefillableRXs();
    void ListCancellableRXs();
    void ListReinstatableRXs();
    void ListRXs(const std::function<bool(int16_t)> &offered);

    void RefillPrescriptions();
    bool RefillTooEarly(int16_t n);
    void CancelPrescriptions();
    void ReinstatePrescriptions();

    // What the saves of this opening filed for one prescription (element n
    // of the arrays), so that Save again files only what is missing.
    struct RowProgress {
        bool checked = false;  // the early-refill and interaction checks passed
        Interventions interventions; // those filed while the checks had not passed
        bool filed = false;    // the refill, cancellation or reinstatement stands
        std::string visitMade; // the visit of the day made for the refill
        std::string medication; // the refill's visit medication
        bool linked = false;   // the refill points to it
        std::string refillsBefore; // the refill entries before the refill was filed
    };
    std::map<int16_t, RowProgress> progress_;
    // Every filing whose reply was lost, until a Save finds it or files it
    // again; the selection is locked meanwhile.
    UnsettledFilings unsettled_;

    // One Save's account of the selected prescriptions.
    struct Walk {
        SaveParts parts;
        std::vector<std::string> filed;    // numbers whose every part stands
        std::vector<std::string> refusals; // "RX # n: the server's reason"
        std::string lead;                  // what else stopped or failed
        void Say(const std::string &text);
    };
    struct Filing {
        std::string filedTitle;   // the summary's first line
        std::string refusedTitle; // the refusals' first line
        // Files prescription n; false stops the walk.
        std::function<bool(int16_t n, Walk &walk)> row;
        // Names prescription n's parts when the walk stopped before it.
        std::function<void(int16_t n, Walk &walk)> untried;
    };
    // Clears gbRXListUnchanged and makes oRXFile; false (with `noObject`
    // told) when none can be made.
    bool StartFiling(const std::string &noObject);
    // Cancels or reinstates prescription n on oRXFile.
    bool ChangeStatus(int16_t n, StatusChange change, const std::string &today, Walk &walk);
    void StatusChanged(int16_t n, StatusChange change);
    // The walk every Save shares: each selected row in list order, then the
    // summary, after which the window unloads; or, when a part is not saved,
    // one message naming what was saved and what was not, the window staying
    // for Save again.
    void FileSelectedRows(const Filing &filing);

    bool RefillRow(int16_t n, const std::string &today, Walk &walk);
    static std::string RefillPart(const std::string &number);
    static std::string MedicationPart(const std::string &number);
    // The visit medication of a refill when the site runs Polvan, on the
    // visit of the day (found, or made and kept in `pr`).
    Landing AddRefillVisitMedication(int16_t n, const std::string &today, RowProgress &pr, Walk &walk);
    // The patient's visit medication of `drug` (on `visit` when given) above
    // entry `last` that this window did not make for another prescription.
    Landing MedicationOnServer(const std::string &last, const std::string &drug, const std::string &visit,
                               std::string &found);
    // Removes the visit medication and the visit made for a refill (either
    // may be ""); what could not be removed is told after `failed`. True
    // when both are gone.
    bool RemoveRefillLink(const std::string &medication, const std::string &visit, const std::string &failed);
    // A refill entry of prescription `ien` that `before` did not hold.
    Landing RefillOnServer(const std::string &ien, const std::string &before, std::string &found);
    // Points the refill filed without it to its visit medication.
    Landing LinkRefill(int16_t n, const std::string &ien, RowProgress &pr, Walk &walk);
    // The refill stands, carrying `link` to its visit medication ("" for
    // none).
    void RefillFiled(int16_t n, const std::string &link);
    // Names prescription n's refill and, when the site keeps one, its visit
    // medication in the walk's account.
    void AccountRefill(int16_t n, Landing refill, Landing medication, Walk &walk);

    std::shared_ptr<vantor::IMFile> oRXFile;
};

// Shows the window modally in the mode gnRXAction names.
void ShowRefillRX();

} // namespace zorvane
