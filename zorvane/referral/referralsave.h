// The referral save: the entry checks, the referral number and patient
// snapshot of a new referral, the referral record, its diagnoses,
// procedures and findings lines.
#pragma once

#include "zorvane/common/filing.h"

namespace zorvane {

class frmSivra;

// The whole save of the form. True once every part of the referral stands
// on the server; false when a check stopped it, or a part could not be
// filed (the user told what was saved and what was not), the form then
// keeping its entries so that Save again files what is missing.
bool SaveReferral(frmSivra &form);
// Writes the referral record: Filed with gsReferralIEN set; NotFiled with
// the reason in gsLastError; Unknown when its reply was lost.
Landing FileReferral(frmSivra &form);

// Sets the form's save and its dialogs' openers (once, with the chart's
// openers).
void ConnectReferralForm();
// The openers of the diagnosis and procedure, categories and documents
// dialogs.
void ConnectReferralDialogs();

} // namespace zorvane
