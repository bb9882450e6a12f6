// Shared values of the referral form and its dialogs, and the openers of
// the windows the form opens that come with later work. An unset opener
// opens nothing.
#pragma once

#include "zorvane/common/globals.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zorvane {

class frmSivra;

// The chosen referral type (0 Dunmo, 1 Qorvel facility, 2 in-house,
// 3 other; -1 none) and patient type (0 in-patient, 1 out-patient; -1 none).
extern int16_t gnRefTypeIndex;
extern int16_t gnRefPatTypeIndex;
// Twelve entries from 1: a document field's name, "^" and its value.
extern std::vector<std::string> gaRefDocuments;
// The expected admission date of an in-patient referral being entered.
extern std::string gsRefExpAdmissionDate;
// The template chosen for a new referral.
extern std::string gsRefTemplateName, gsRefTemplateIEN;
// The list the diagnosis and procedure dialog offers (7 diagnoses, 8 procedures).
extern int16_t gnDxListMode;
// A data-entry window's flag of unsaved changes at closing time.
extern VBool gbDataChanged;
// The patient's community as the referral save read it.
extern std::string gsChosenCommunity;

// The twelve document fields of "SIVRA REFERRAL", in their order.
const std::vector<std::string> &ReferralDocumentFields();

struct ReferralFormOpeners {
    // Files the form's referral; true when the referral record was filed.
    std::function<bool(frmSivra &)> Save;
    std::function<void()> ListDX;          // frmListDX, by gnDxListMode
    std::function<void()> ServiceCategory; // frmSCat
    std::function<void(frmSivra &)> Documents; // frmSivraDocuments
    std::function<void(frmSivra &)> Template;
};
ReferralFormOpeners &ReferralOpeners();

// Shows the referral form modally in gnReferralMode, as the chart's Add and
// Edit do.
void ShowSivra();

} // namespace zorvane
