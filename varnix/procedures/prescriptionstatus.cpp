// What a prescription's filing leaves in the patient's profile: the profile
// keeps each prescription's drug and its status as text, so a change of the
// prescription's drug (an edit) or status code (a cancellation, a
// reinstatement, a refill) is written there too, in the same transaction.
#include "varnix/recordset/recordset.h"
#include "varnix/server/reply.h"

#include <map>
#include <set>

namespace varnix {

namespace {

const std::map<std::string, std::string> kPrescriptionStatusText = {
    {"0", "ACTIVE"},     {"1", "NON-VERIFIED"}, {"2", "REFILL"},   {"3", "FOR HOLD"},
    {"4", "PENDING"},    {"5", "SUSPENDED"},    {"10", "DONE"},    {"11", "EXPIRED"},
    {"12", "CANCELLED"}, {"13", "DELETED"}};

void KeepProfileInStep(RecordSetContext &ctx, const std::vector<std::string> &entries) {
    std::set<std::string> done;
    Globals &g = ctx.globals;
    for (const std::string &entry : entries) {
        const std::string rx = Piece(entry, ',', 1);
        if (rx.empty() || !done.insert(rx).second) continue;
        auto text = kPrescriptionStatusText.find(g.get("PSRX", {rx, "STA"}));
        const std::string zero = g.get("PSRX", {rx, "0"});
        const std::string patient = Piece(zero, '^', 2);
        const std::string drug = Piece(zero, '^', 6);
        if (patient.empty()) continue;
        for (std::string k = g.order("PS", {"55", patient, "P", "0"}); !k.empty();
             k = g.order("PS", {"55", patient, "P", k})) {
            std::string row = g.get("PS", {"55", patient, "P", k, "0"});
            if (Piece(row, '^', 1) != rx) continue;
            if (!drug.empty()) row = SetPiece(row, '^', 2, drug);
            if (text != kPrescriptionStatusText.end()) row = SetPiece(row, '^', 3, text->second);
            g.set("PS", {"55", patient, "P", k, "0"}, row);
        }
    }
}

} // namespace

void RegisterPrescriptionStatusFollowUp() {
    RegisterFilingFollowUp("PRESCRIPTION", KeepProfileInStep);
}

} // namespace varnix
