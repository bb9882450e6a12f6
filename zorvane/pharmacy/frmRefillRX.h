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

#include "zorvane/pharmacy/refill.h"

#include <cstdint>
#include <functional>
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

    // What a filing routine made of one selected prescription.
    enum class RowOutcome { Filed, Skipped, Refused, Stop };
    struct Filing {
        std::string filedTitle;   // the summary's first line
        std::string refusedTitle; // the error report's first line
        std::function<RowOutcome(int16_t n, std::string &refusal)> row;
    };
    // Clears gbRXListUnchanged and makes oRXFile; false (with `noObject`
    // told) when none can be made.
    bool StartFiling(const std::string &noObject);
    // Cancels or reinstates prescription n on oRXFile.
    RowOutcome ChangeStatus(int16_t n, StatusChange change, const std::string &today,
                            std::string &refusal);
    // The walk every Save shares: each selected row in list order, then the
    // report of refusals and the summary; the window unloads when something
    // was filed.
    void FileSelectedRows(const Filing &filing);

    // The visit medication of a refill when the site runs Polvan: its entry
    // number, "" when none was made; `visitMade` the visit added for it, which
    // goes again when the visit medication is not made.
    std::string AddRefillVisitMedication(int16_t n, const std::string &today,
                                         std::string &visitMade);
    // Removes the visit medication and the visit made for a refill (either
    // may be ""); what could not be removed is told after `failed`.
    void RemoveRefillLink(const std::string &medication, const std::string &visit,
                          const std::string &failed);

    std::shared_ptr<vantor::IMFile> oRXFile;
};

// Shows the window modally in the mode gnRXAction names.
void ShowRefillRX();

} // namespace zorvane
