// Drug interactions and the pharmacist's electronic signature.
//
// "SC:INTERACT|ZORSC" of "DRUG INTERACTION": Start and Finish are two drug
// entry numbers, in either order; the walk gives the interactions recorded
// for that pair (fields 1 and 2, the two drugs), by entry number. An empty
// side finds nothing; a side that is not a whole number is refused.
//
// "ZOR ESIG CHECK^code": the signed-on user's electronic signature code
// against `code`, the typed code as the program scrambles it. The stored
// code never leaves the server (it is kept only as a salted hash, beside the
// access and verify codes), so the comparison is made here. Reply records,
// each ended by character 30: "1" the code is right (or, with an empty
// parameter, one is defined), "0" it is not, "-1" and a message when the
// user has none or the parameter holds a separator. As the window does, the
// check takes three wrong codes in a row: after the third, every code is
// refused ("-1") for the rest of the session, so a user who mistyped signs on
// again (a new session starts the count afresh); a right code before the
// third starts the count again. Asking whether a code is defined counts no
// try.
#include <cstdlib>
#include <mutex>

#include "varnix/procedures/builtin.h"
#include "varnix/procedures/people.h"
#include "varnix/recordset/recordset.h"
#include "varnix/server/reply.h"
#include "varnix/server/server.h"

namespace varnix {

namespace {

bool wholeNumber(const std::string &s) {
    if (s.empty() || s.size() > 15) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool InteractionWalk(const ScreenedWalk &w, std::vector<std::string> &iens, std::string &error) {
    if (w.file.number != "56") {
        error = "The interaction index serves only DRUG INTERACTION.";
        return false;
    }
    if (w.start.empty() || w.finish.empty()) return true;
    if (!wholeNumber(w.start) || !wholeNumber(w.finish)) {
        error = "Drug entry numbers are whole numbers.";
        return false;
    }
    const std::string a = std::to_string(std::atol(w.start.c_str()));
    const std::string b = std::to_string(std::atol(w.finish.c_str()));
    Globals &g = w.ctx.globals;
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    Subs walk = w.file.rootSubs;
    walk.push_back("");
    for (std::string ien = g.order(w.file.global, walk); !ien.empty() && IsCanonicalNumber(ien);
         walk.back() = ien, ien = g.order(w.file.global, walk)) {
        Subs at = w.file.rootSubs;
        at.push_back(ien);
        at.push_back("0");
        const std::string n0 = g.get(w.file.global, at);
        const std::string one = Piece(n0, '^', 2), two = Piece(n0, '^', 3);
        if ((one == a && two == b) || (one == b && two == a)) iens.push_back(ien);
    }
    return true;
}

// Wrong codes in a row, kept in the session.
const char *const kWrongCodes = "ZOR ESIG CHECK wrong codes";
constexpr int kSignatureTries = 3;

std::string SignatureProcedure(Session &s, const Request &r) {
    auto status = [](const std::string &code, const std::string &text = {}) {
        std::string out = code + kRecordSep;
        if (!text.empty()) out += text + kRecordSep;
        return out;
    };
    const std::string code = r.piece(2);
    if (r.pieceCount() > 2) return status("-1", "The code holds a \"^\".");
    for (unsigned char c : code)
        if (c < 33 || c > 126) return status("-1", "The code did not arrive in the form the program sends.");
    const SignatureCheck check = CheckSignatureCode(s.globals(), s.duz, code);
    if (check == SignatureCheck::None)
        return status("-1", "No electronic signature code is defined for this user.");
    if (code.empty()) return status("1");
    std::any &held = s.data[kWrongCodes];
    int wrong = held.has_value() ? std::any_cast<int>(held) : 0;
    if (wrong >= kSignatureTries) {
        s.server.log("session " + std::to_string(s.id) + ": electronic signature of user " + s.duz +
                     " refused after " + std::to_string(wrong) + " wrong codes");
        return status("-1", "Too many wrong electronic signature codes: sign on again to try once more.");
    }
    held = check == SignatureCheck::Equal ? 0 : wrong + 1;
    return status(check == SignatureCheck::Equal ? "1" : "0");
}

} // namespace

void RegisterInteractionProcedures(Server &server) {
    RegisterScreenedXRef("INTERACT", "ZORSC", InteractionWalk);
    server.registerProcedure("ZOR ESIG CHECK", SignatureProcedure);
}

} // namespace varnix
