// The allergy tracking window's reads of the allergy package's files:
// "GMR ALLERGIES" (causative agents), "SIGN/SYMPTOMS" (file 120.83) and
// "GMR ALLERGY SITE PARAMETERS". Each walks its file's name index "B"
// through a record set of its own, made and released within the call. A
// failure gives the empty result named for it; one for want of the server
// is said as not read (Unread), and a list then keeps what it showed.
#pragma once

#include <functional>
#include <string>

namespace zor {
class ListView;
}

namespace zorvane {

// Entry number of "OTHER ALLERGY/ADVERSE REACTION"; empty unless exactly
// one entry has that name.
std::string GetOtherAllergyIEN();
// Entry number of "OTHER REACTION"; empty unless exactly one entry has
// that name.
std::string GetOtherReactionIEN();
// Entry number of the first sign/symptom of exactly that name; -1 when none.
long FindSymptomIEN(const std::string &name);
// Empties `list` and fills it with the signs/symptoms whose names begin
// with `text` (every one for an empty text): name, entry number as the
// first sub-item, in the index's order. A text holding "^" or a control
// character lists nothing.
void LoadOtherSymptoms(zor::ListView &list, const std::string &text);
// The site's most common signs/symptoms for the user's division (the
// site-parameter entry that lists the division by name), each handed to
// `add` (name, entry number) after `clear`. Nothing when no entry lists
// the division.
void LoadCommonSymptoms(const std::function<void()> &clear,
                        const std::function<void(const std::string &, const std::string &)> &add);

} // namespace zorvane
