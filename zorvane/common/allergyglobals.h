// Shared variables of the allergy tracking windows. Nothing of them reaches
// the server: they carry a reaction being described from one window to the
// next while the allergy tracking window is open.
#pragma once

#include <cstdint>
#include <string>

namespace zorvane {

// Entry numbers of the "other" entries of the allergy package's files,
// looked up each time the allergy tracking window opens: "OTHER
// ALLERGY/ADVERSE REACTION" of "GMR ALLERGIES" and "OTHER REACTION" of
// "SIGN/SYMPTOMS". Empty when not found.
extern std::string gsOtherAllergyIEN;
extern std::string gsOtherReactionIEN;
// 1: the causative agent look-up starts from the pending agent's name.
extern int16_t gnAgentEntryMode;

// The adverse reaction being entered: dates and times as typed and shaped
// ("mmm d, yyyy hh:nn"), the observer, the severity (1 mild, 2 moderate,
// 3 severe, 0 none) and the related history (lines joined by CR LF).
extern std::string gsAdvEventDate;
extern std::string gsAdvMDNotifiedDate;
extern std::string gsAdvObserver;
extern std::string gsAdvObserverIEN;
extern int16_t gnAdvSeverity;
extern std::string gsAdvHistory;

// Empties the adverse reaction variables.
void ClearAdverseReaction();

} // namespace zorvane
