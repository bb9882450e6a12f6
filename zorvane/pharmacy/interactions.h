// The drug interaction check made before a prescription is filed: the drug
// compared with the drugs of the patient's other prescriptions (the shared
// prescription arrays), each interaction shown, and, when the user goes on,
// the pharmacist's intervention recorded in frmIntervene.
#pragma once

#include <cstdint>
#include <string>

namespace zor {
class Label;
}

namespace zorvane {

// The findings, for the intervention window and the new-prescription
// request.
// The comment of the last interaction found (filed with the intervention).
extern std::string gsInterventionComment;
// Severity of the last interaction the user went on with (1 critical, 2
// significant, 0 when it has none).
extern int16_t gnInteractionSeverity;
// Numbers of the interacting prescriptions and the interactions' entry
// numbers, the latest find first, each followed by "," ("200,100,").
extern std::string gsInteractingRXNumbers;
extern std::string gsInteractionIENs;

// How one check runs: for the entry window (the drug being prescribed,
// check-only or filing) or for the refill and reinstate filing of element
// `own` of the arrays.
struct InteractionCheck {
    bool checkOnly = false;
    bool refill = false;
    size_t own = 0;
    // The entry window's status label: "RX not Filed" and the like.
    zor::Label *status = nullptr;
    // Set when the connection was lost during the check: it stopped, said
    // nothing and answers false, for the caller to tell what its save came
    // to. Without it the check tells the lead itself.
    bool *unread = nullptr;
};

// The lead of the message when the connection was lost during the check.
extern const char *const kInteractionsUnreadLead;

// True when filing may go on. See the entry window's CheckDrugInteractions
// and CheckRefillInteractions below.
bool RunInteractionCheck(const InteractionCheck &check);

// The refill and reinstate filing's check of element n of the arrays: the
// prescription itself and expired ones are passed over, nothing is said
// when no interaction is found or the user stops, and gsChosenDrugIEN and
// gsRXEntryNumber are the prescription's only while the intervention window
// is open.
// `unread` as in InteractionCheck.
bool CheckRefillInteractions(int16_t &n, bool *unread = nullptr);

// Opens the intervention window modally; it leaves gbDialogOK set when the
// intervention was filed.
void ShowIntervene();

} // namespace zorvane
