/*
 * Defines the allergy windows' shared variables, which start empty or zero. ClearAdverseReaction
 * empties only the reaction fields; it leaves the "other" entry numbers and gnAgentEntryMode as
 * they are.
 */
#include "zorvane/common/allergyglobals.h"

namespace zorvane {

std::string gsOtherAllergyIEN;
std::string gsOtherReactionIEN;
int16_t gnAgentEntryMode = 0;

std::string gsAdvEventDate;
std::string gsAdvMDNotifiedDate;
std::string gsAdvObserver;
std::string gsAdvObserverIEN;
int16_t gnAdvSeverity = 0;
std::string gsAdvHistory;

void ClearAdverseReaction() {
    gsAdvEventDate.clear();
    gsAdvObserver.clear();
    gsAdvObserverIEN.clear();
    gsAdvMDNotifiedDate.clear();
    gsAdvHistory.clear();
    gnAdvSeverity = 0;
}

} // namespace zorvane
