// The chart's summary loaders: the default health summary type, the women's
// health list and the pharmacy's allergy data of the current patient.
#pragma once

#include <string>

namespace zorvane {

// Sets gsHSTypeName and gsHSTypeIEN to the first health summary type whose
// name begins with "ADULT REGULAR" (empty when there is none); an error box
// when the file cannot be read, the type then kept (named unread when the
// server cannot be reached).
void LoadHealthSummaryType();

// Fills the chart's lvTarselDisplay with the current patient's women's
// health summary, one row a line; the lines stay, named unread, when the
// server cannot be reached.
void GetWomensHealthData();
// The request GetWomensHealthData sends.
std::string WomensHealthRequest();

// Asks the pharmacy for the current patient's allergies into
// gsRXAllergyData and sets gbRXAllergyLoaded; an empty or "ERROR" reply is
// shown and leaves the data empty and not loaded, so the next demand asks
// again. False when the server could not be reached (said as not read):
// nothing is to be listed then, and data read before for this patient stay.
bool GetRxAllergyData();

} // namespace zorvane
