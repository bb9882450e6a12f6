// Referral templates: the referral form's template button chooses one of
// the server's templates and fills the new referral from it. Nothing is
// filed here; the form's Save files the result.
#pragma once

#include <string>

namespace zorvane {

class frmSivra;

// The template button: the chooser of templates, then the chosen one
// applied (nothing when the same template, or none, was chosen).
void ChooseReferralTemplate(frmSivra &form);
// Requests the template of gsRefTemplateIEN and shows its values.
void ApplyReferralTemplate(frmSivra &form);
// Takes one "DATA" record of a template into the current referral.
void ReadTemplateDataRecord(const std::string &record);

} // namespace zorvane
