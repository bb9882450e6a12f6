// The referral save: the entry checks, the referral number and patient
// snapshot of a new referral, the referral record, its diagnoses,
// procedures and findings lines.
#pragma once

namespace zorvane {

class frmSivra;

// The whole save of the form. True once the referral record is filed (a
// later failure is shown and still counts); false when a check or the
// referral record stopped it, the form then keeping its entries.
bool SaveReferral(frmSivra &form);
// Writes the referral record; true with gsReferralIEN set when filed.
bool FileReferral(frmSivra &form);

// Sets the form's save and its dialogs' openers (once, with the chart's
// openers).
void ConnectReferralForm();
// The openers of the diagnosis and procedure, categories and documents
// dialogs.
void ConnectReferralDialogs();

} // namespace zorvane
