// The prescription being entered or edited in the prescription entry
// window, shared with the requests, checks and filing that run inside it.
// The drug, its SIGs and the clinic are the chooser's own variables
// (gsChosenDrug ... in common/globals.h).
#pragma once

#include "zorvane/common/globals.h"

#include <string>

namespace zorvane {

extern std::string gsRXEntryNumber;
extern std::string gsExpandedSIG;
extern std::string gsRXProvider, gsRXProviderIEN;
extern std::string gsRXEntryQty;
extern std::string gsRXEntryDaysSupply;
extern std::string gsRXEntryRefills;
extern std::string gsRXEntryChronic; // "Y" or "N"
extern std::string gsRXEntryIssueDate;
extern std::string gsRXEntryRemarks;
extern std::string gsControlledDrug; // "1" or "0": the number request's flag
extern VBool gbNonFormulary;

// Empties every variable above.
void ClearPrescriptionEntry();

// Whether the text holds a character that would change a request it is
// sent in: "^", "~", a control character or one of the protocol's 8-bit
// separators (175, 255).
bool HoldsRequestSeparator(const std::string &text);
// Whether a typed character is one of those; letters and digits pass.
bool IsRefusedKey(int keyAscii);

} // namespace zorvane
