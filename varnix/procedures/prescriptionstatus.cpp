// The status a prescription's filing leaves in the patient's profile: the
// profile keeps each prescription's status as text, so a change of the
// prescription's status code (a cancellation, a reinstatement, a refill)
// is written there too, in the same transaction.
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

void KeepProfileStatus(RecordSetContext &ctx, const std::vector<std::string> &entries) {
    std::set<std::string> done;
    Globals &g = ctx.globals;
    for (const std::string &entry : entries) {
        const std::string rx = Piece(entry, ',', 1);
        if (rx.empty() || !done.insert(rx).second) continue;
        auto text = kPrescriptionStatusText.find(g.get("PSRX", {rx, "STA"}));
        const std::string patient = Piece(g.get("PSRX", {rx, "0"}), '^', 2);
        if (text == kPrescriptionStatusText.end() || patient.empty()) continue;
        for (std::string k = g.order("PS", {"55", patient, "P", "0"}); !k.empty();
             k = g.order("PS", {"55", patient, "P", k})) {
            const std::string row = g.get("PS", {"55", patient, "P", k, "0"});
            if (Piece(row, '^', 1) == rx)
                g.set("PS", {"55", patient, "P", k, "0"}, SetPiece(row, '^', 3, text->second));
        }
    }
}

} // namespace

void RegisterPrescriptionStatusFollowUp() {
    RegisterFilingFollowUp("PRESCRIPTION", KeepProfileStatus);
}

} // namespace varnix
