// The pharmacist's intervention on a drug interaction the user chose to go
// on with: the electronic signature first (except for a significant
// interaction), then the intervention type and the reason, filed as a new
// "MARVEX INTERVENTION" entry. Reports through gbDialogOK alone.
#pragma once

#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/unsettled.h"

#include <functional>
#include <optional>
#include <string>

namespace zorvane {

class frmIntervene : public zor::Form {
public:
    frmIntervene();

    // Before the window shows: an intervention still in doubt when it
    // closes is kept in `record`, the record of the window whose save asked
    // for it, whose next Save settles it; `found` runs once it is found.
    void KeepUnsettledIn(UnsettledFilings &record, const std::function<void()> &found);

    // Whether the window closed because the server could not be reached for
    // the user's signature.
    bool SignatureUnread() const { return bSignatureUnread; }

    zor::Frame frSig{*this, "frSig", " Electronic &Signature"};
    zor::Label lblSig{frSig, "lblSig", "Enter your electronic signature code and press Enter:"};
    zor::TextBox txtSig{frSig, "txtSig"};
    zor::CommandButton cmdCancel1{frSig, "cmdCancel1", "&Cancel"};
    zor::Frame frData{*this, "frData", " Intervention Data "};
    zor::Label lblType{frData, "lblType"};
    zor::ComboBox cbType{frData, "cbType", zor::vbComboDropdownList};
    zor::Label lblReason{frData, "lblReason"};
    zor::TextBox txtReason{frData, "txtReason", true};
    zor::CommandButton cmdOK{frData, "cmdOK", "&Save"};
    zor::CommandButton cmdCancel2{frData, "cmdCancel2", "&Cancel"};

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_Unload(int &cancel) override;

private:
    // The typed code, scrambled, compared with the user's stored code: by
    // the server where it offers the check, else here with the code read.
    struct SignatureAnswer {
        enum Outcome { Wrong, Right, Refused, NoAnswer } outcome = Wrong;
        std::string text; // the server's reason when it refused the check
    };
    SignatureAnswer CheckElectronicSignature();
    // Whether the user has a stored code at all; where the server offers no
    // check, the code is read into sStoredCode.
    // Nothing when the server could not be reached (said).
    std::optional<bool> HasSignatureCode();
    // The user's stored code ("NEW PERSON" field 20.4, scrambled); "" when
    // there is none or it cannot be read.
    std::string GetSignatureCode();
    void LoadInterventionTypes();
    // Files the intervention, or finds the one whose reply was lost; true
    // when it stands on the server. Otherwise the user was told what
    // became of it.
    bool FileIntervention();
    // Whether an intervention of `patient`, `drug`, prescription `number`
    // and day stands above entry `last`.
    static Landing InterventionOnServer(const std::string &last, const std::string &today,
                                        const std::string &patient, const std::string &drug,
                                        const std::string &number);
    void SubmitSignature();
    void Save();
    void Cancel();
    void ShowData();

    int nTries = 0;
    bool bNoSignature = false;
    bool bSignatureUnread = false;
    // The intervention types could not all be read for want of the server:
    // Save reads them again before it asks for one.
    bool bTypesUnread = false;
    bool bServerCheck = false;
    std::string sStoredCode; // cleared when the window closes
    // The intervention whose reply was lost, until a Save finds it or files
    // it again.
    UnsettledFilings unsettled_;
};

} // namespace zorvane
