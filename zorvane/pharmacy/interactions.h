// The drug interaction check made before a prescription is filed: the drug
// compared with the drugs of the patient's other prescriptions (the shared
// prescription arrays), each interaction shown, and, when the user goes on,
// the pharmacist's intervention recorded in frmIntervene.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>

namespace zor {
class Label;
}

namespace zorvane {

class UnsettledFilings;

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

// The interventions of one filing (a prescription entered under its
// number, refilled or reinstated) that stand, by the interacting
// prescription's number: a check run again by Save again passes over them,
// neither asking nor filing again. An intervention whose reply was lost and
// whose window closed before it was settled is kept in `unsettled`, the
// record of the window that saves: its next Save settles it, and it stands
// once found.
struct Interventions {
    std::set<std::string> standing;
    UnsettledFilings *unsettled = nullptr;
};

// How one check runs: for the entry window (the drug being prescribed,
// check-only or filing) or for the refill and reinstate filing of element
// `own` of the arrays.
struct InteractionCheck {
    bool checkOnly = false;
    bool refill = false;
    size_t own = 0;
    // The entry window's status label: "RX not Filed" and the like.
    zor::Label *status = nullptr;
    // Set to the lead of the message when the server could not be reached
    // during the check (the connection lost, or the intervention window
    // unable to read the signature): it stopped, said nothing of it and
    // answers false, for the caller to tell what its save came to. Without
    // it the check tells the lead itself.
    std::string *unread = nullptr;
    // The filing's interventions; without them every interaction is asked
    // about.
    Interventions *interventions = nullptr;
};

// The leads of the message when the connection was lost during the check,
// and when the intervention window could not read the signature.
extern const char *const kInteractionsUnreadLead;
extern const char *const kSignatureUnreadLead;

// True when filing may go on. See the entry window's CheckDrugInteractions
// and CheckRefillInteractions below.
bool RunInteractionCheck(const InteractionCheck &check);

// The refill and reinstate filing's check of element n of the arrays: the
// prescription itself and expired ones are passed over, nothing is said
// when no interaction is found or the user stops, and gsChosenDrugIEN and
// gsRXEntryNumber are the prescription's only while the intervention window
// is open.
// `unread` and `interventions` as in InteractionCheck.
bool CheckRefillInteractions(int16_t &n, std::string *unread = nullptr,
                             Interventions *interventions = nullptr);

// Opens the intervention window modally; it leaves gbDialogOK set when the
// intervention was filed. One still in doubt when the window closes is
// kept in `keep` when given, `found` running once a Save finds it. False
// when the window closed because the server could not be reached for the
// user's signature (said as not read).
bool ShowIntervene(UnsettledFilings *keep = nullptr, const std::function<void()> &found = nullptr);

} // namespace zorvane
