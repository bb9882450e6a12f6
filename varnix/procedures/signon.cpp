// Sign-on, verify-code change and division. Replies end their last piece or
// record with a separator so that the end byte stays out of the values.
#include "varnix/procedures/builtin.h"
#include "varnix/procedures/people.h"
#include "varnix/server/server.h"

namespace varnix {
namespace {

// A new verify code is good for this many days.
constexpr int kVerifyCodeDays = 90;

// A bad access/verify pair gets reason code 0 in piece 3; otherRefusal uses code 3 and carries its
// message in piece 4.
std::string wrongPair() {
    return "0^^0^";
}
std::string otherRefusal(const std::string &why) {
    return "0^^3^" + why + "^";
}

// NAME&DUZ^^^count;DIV&N;DIV&N;^
std::string acceptedReply(Globals &g, const std::string &duz) {
    // With divisions 500 MAIN and 501 ANNEX this gives "NAME&duz^^^2;MAIN&500;ANNEX&501;^", the
    // count first, then name&number for each division.
    auto divisions = UserDivisions(g, duz);
    std::string list = std::to_string(divisions.size()) + ";";
    for (const auto &[number, name] : divisions)
        list += name + "&" + number + ";";
    return UserName(g, duz) + "&" + duz + "^^^" + list + "^";
}

void signOn(Session &s, const std::string &duz) {
    // Clearing the pending change means a completed sign-on cannot be followed by a verify-code
    // change; duz2 starts as the user's default division, which setDivision may later replace.
    s.signedOn = true;
    s.pendingChangeDuz.clear();
    s.duz = duz;
    s.duz2 = UserDefaultDivision(s.globals(), duz);
}

std::string avLogon(Session &s, const Request &r) {
    const std::string tag = "session " + std::to_string(s.id) + ": sign-on ";
    // A second sign-on on the same session is refused before the pending change is touched.
    if (s.signedOn) return otherRefusal("This session is already signed on.");
    if (r.pieceCount() < 3) {
        s.server.log(tag + "refused: incomplete request");
        return otherRefusal("The sign-on request is incomplete.");
    }
    // Each new attempt drops any earlier pending change, so a refused attempt leaves none behind;
    // only the expired-code branch sets it again.
    s.pendingChangeDuz.clear();
    const std::string access = r.piece(2), verify = r.piece(3);
    SignOnUser user;
    if (access.empty() || verify.empty() || !FindUserByCodes(s.globals(), access, verify, &user)) {
        s.server.log(tag + "refused: not a valid access/verify pair");
        return wrongPair();
    }
    if (user.disabled) {
        s.server.log(tag + "refused: user " + user.duz + " is disabled");
        return otherRefusal("This user may not sign on.");
    }
    if (user.verifyExpired) {
        s.server.log(tag + "refused: verify code of user " + user.duz + " has expired");
        // The user is remembered but not signed on; reason code 12 tells the client to ask for a
        // new verify code, which verifyCodeChange then applies to this user.
        s.pendingChangeDuz = user.duz;
        return "0^^12^";
    }
    signOn(s, user.duz);
    s.server.log(tag + "accepted: user " + user.duz);
    return acceptedReply(s.globals(), user.duz);
}

std::string verifyCodeChange(Session &s, const Request &r) {
    const std::string tag = "session " + std::to_string(s.id) + ": verify code change ";
    if (s.pendingChangeDuz.empty()) {
        s.server.log(tag + "refused: none pending");
        return "0^No verify code change is pending on this connection.^";
    }
    const std::string duz = s.pendingChangeDuz;
    const std::string scrambled = r.piece(2);
    // An empty refusal means the new code may be saved; it is then stored as good for
    // kVerifyCodeDays days.
    std::string why = VerifyCodeRefusal(s.globals(), duz, scrambled);
    if (why.empty() && !SetVerifyCode(s.globals(), duz, scrambled, kVerifyCodeDays))
        why = "The new verify code could not be saved.";
    // On refusal the pending change stays, so the client can send another code.
    if (!why.empty()) {
        s.server.log(tag + "refused for user " + duz + ": " + why);
        return "0^" + why + "^";
    }
    signOn(s, duz);
    s.server.log(tag + "accepted: user " + duz + " signed on");
    // Record 1 is "1" and record 2 is the same reply a plain sign-on gets.
    return std::string("1") + kRecordSep + acceptedReply(s.globals(), duz) + kRecordSep;
}

std::string setDivision(Session &s, const Request &r) {
    const std::string division = r.piece(2);
    // An empty division keeps the user's default one.
    if (division.empty()) return std::string("1") + kRecordSep;
    // Only one of the user's own divisions is accepted; the log and the message cut the given text
    // to 20 characters.
    if (!UserHasDivision(s.globals(), s.duz, division)) {
        s.server.log("session " + std::to_string(s.id) + ": division " + division.substr(0, 20) +
                     " refused for user " + s.duz);
        return ErrorReply("Division " + division.substr(0, 20) + " is not one of your divisions.");
    }
    s.duz2 = division;
    return std::string("1") + kRecordSep;
}

} // namespace

void RegisterSignOnProcedures(Server &server) {
    // Sign-on and verify-code change are registered to run before the session is signed on; the
    // division request gets no such option.
    ProcedureOptions before;
    before.beforeSignOn = true;
    server.registerProcedure("WEX AVLOGON", avLogon, before);
    server.registerProcedure("WEX VERIFYCODE CHANGE", verifyCodeChange, before);
    server.registerProcedure("WEX CFAC", setDivision);
}

} // namespace varnix
