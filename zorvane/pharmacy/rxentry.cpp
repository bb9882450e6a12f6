/*
 * Holds the prescription entry's shared fields and resets them all at once. It also screens
 * characters that would break a request's separators: IsRefusedKey for typed keys, and
 * HoldsRequestSeparator for whole texts.
 */
#include "zorvane/pharmacy/rxentry.h"

namespace zorvane {

std::string gsRXEntryNumber;
std::string gsExpandedSIG;
std::string gsRXProvider, gsRXProviderIEN;
std::string gsRXEntryQty;
std::string gsRXEntryDaysSupply;
std::string gsRXEntryRefills;
std::string gsRXEntryChronic;
std::string gsRXEntryIssueDate;
std::string gsRXEntryRemarks;
std::string gsControlledDrug;
VBool gbNonFormulary = kFalse;

void ClearPrescriptionEntry() {
    for (std::string *s : {&gsRXEntryNumber, &gsExpandedSIG, &gsRXProvider, &gsRXProviderIEN,
                           &gsRXEntryQty, &gsRXEntryDaysSupply, &gsRXEntryRefills,
                           &gsRXEntryChronic, &gsRXEntryIssueDate, &gsRXEntryRemarks,
                           &gsControlledDrug})
        s->clear();
    gbNonFormulary = kFalse;
}

bool IsRefusedKey(int keyAscii) {
    // Backspace (8) is an editing key, not a character of the text.
    if (keyAscii == 8) return false;
    // Only the low byte is tested, so 350 (0x15E) is read as 94, a "^".
    const int c = keyAscii & 0xFF;
    return c < 32 || c == 127 || c == '^' || c == '~' || c == 175 || c == 255;
}

bool HoldsRequestSeparator(const std::string &text) {
    for (unsigned char c : text)
        if (c == 8 || IsRefusedKey(c)) return true;
    return false;
}

} // namespace zorvane
