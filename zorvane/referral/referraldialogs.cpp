// The referral form's two-list dialogs, opened through the form's openers.
#include "zorvane/referral/frmListDX.h"
#include "zorvane/referral/frmSCat.h"
#include "zorvane/referral/frmSivraDocuments.h"
#include "zorvane/referral/referralform.h"
#include "zorvane/referral/referralsave.h"
#include "zorvane/referral/referraltemplate.h"

namespace zorvane {

// Each opener builds its dialog on the stack and shows it modally; the dialog is destroyed when it
// closes. Openers stay unset until this runs. The template opener is ChooseReferralTemplate
// itself.
void ConnectReferralDialogs() {
    ReferralOpeners().ListDX = [] {
        frmListDX dialog;
        dialog.Show(zor::vbModal);
    };
    ReferralOpeners().ServiceCategory = [] {
        frmSCat dialog;
        dialog.Show(zor::vbModal);
    };
    ReferralOpeners().Documents = [](frmSivra &form) {
        frmSivraDocuments dialog(form);
        dialog.Show(zor::vbModal);
    };
    ReferralOpeners().Template = ChooseReferralTemplate;
}

} // namespace zorvane
