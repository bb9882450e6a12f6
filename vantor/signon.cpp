/*
 * Reads the server's replies to sign-on and to a verify-code change, and checks a new verify code,
 * as plain string work. Each reply is first cut at its end byte, then split into pieces by "^",
 * into records by kSignOnSep, and into divisions by ";" and "&". ClassifySignOnReply decides which
 * case a reply is, and the Piece readers then take the user's name, number and division list from
 * an accepted one.
 */
#include "vantor/signon.h"

#include "vantor/pieces.h"
#include "vantor/scrambler.h"
#include "vantor/wire.h"

#include <cctype>

namespace vantor {

namespace {
const std::string kSignOnSep(1, '\x1e');

// A user's internal number: a positive number written as the server writes
// numbers (digits, an optional fraction, no leading or trailing zeros).
bool IsUserNumber(const std::string &s) {
    size_t i = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    // A number with no leading digit or with a leading zero fails, so "012" and ".5" are refused
    // while "12" passes.
    if (i == 0 || s[0] == '0') return false;
    if (i == s.size()) return true;
    // A fraction needs a dot, at least one digit after it and no trailing zero: "12.5" passes, but
    // "12." and "12.50" fail.
    if (s[i] != '.' || i + 1 == s.size() || s.back() == '0') return false;
    for (++i; i < s.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}
} // namespace

std::string BeforeReplyEnd(const std::string &reply) {
    return reply.substr(0, reply.find(kReplyEnd));
}

SignOnReplyKind ClassifySignOnReply(const std::string &reply) {
    std::string text = BeforeReplyEnd(reply);
    // A reply that starts with "0" is a refusal. Piece 3 equal to exactly "12" means the verify
    // code must change, and a first record of "0" inside piece 3 marks a wrong access/verify pair.
    if (!text.empty() && text[0] == '0') {
        std::string third = Piece(text, "^", 3);
        if (third == "12") return SignOnReplyKind::MustChangeVerify;
        if (Piece(third, kSignOnSep, 1) == "0") return SignOnReplyKind::WrongPair;
        return SignOnReplyKind::Refused;
    }
    // An accepted sign-on names the user: name "&" number in piece 1.
    if (!IsUserNumber(SignOnDUZ(text))) return SignOnReplyKind::Malformed;
    return SignOnReplyKind::Accepted;
}

std::string SignOnUserName(const std::string &reply) {
    return Piece(Piece(BeforeReplyEnd(reply), "^", 1), "&", 1);
}

std::string SignOnDUZ(const std::string &reply) {
    return Piece(Piece(BeforeReplyEnd(reply), "^", 1), "&", 2);
}

std::string SignOnDivisionList(const std::string &reply) {
    return Piece(BeforeReplyEnd(reply), "^", 4);
}

int DivisionCount(const std::string &divisionList) {
    std::string first = Piece(divisionList, ";", 1);
    long count = 0;
    for (char c : first) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        count = count * 10 + (c - '0');
        // Adding digits stops once the count passes 100000, so the count stays at most 1000009 and
        // cannot overflow. "3;A&1;..." gives 3, and a list with no leading digits gives 0.
        if (count > 100000) break;
    }
    return static_cast<int>(count);
}

std::vector<Division> Divisions(const std::string &divisionList) {
    std::vector<Division> out;
    int count = DivisionCount(divisionList);
    // A count larger than the list only adds empty lines; stop at the list's end.
    int present = NumOfPieces(divisionList, ";") - 1;
    // "2;A&1;B&2" has three pieces, so two divisions are present; a count of 5 is cut to 2, and
    // the loop reads pieces 2 and 3.
    if (count > present) count = present;
    for (int i = 2; i <= count + 1; ++i) {
        Division d;
        d.entry = Piece(divisionList, ";", i);
        d.name = Piece(d.entry, "&", 1);
        d.number = Piece(d.entry, "&", 2);
        out.push_back(d);
    }
    return out;
}

std::string CheckNewVerifyCode(const std::string &current, const std::string &oldCode,
                               const std::string &newCode, const std::string &again) {
    // The old code typed now must scramble to the code sent in the refused sign-on; when no such
    // code exists, this check is skipped.
    if (!current.empty() && ScrambleCode(oldCode) != current)
        return "The current user may Only modify his/her own A/V code";
    if (again != newCode) return "The repeated code must match the new code, please re-type";
    if (newCode.size() < 8 || newCode.size() > 20 ||
        newCode.find_first_of(";^") != std::string::npos)
        return "A/V codes must be 8-20 chars mixed alphanumeric and punctuation ('^', ';' not "
               "allowed).";
    bool letter = false, digit = false, punct = false, invalid = false;
    for (char ch : newCode) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 20 || c > 126) {
            invalid = true;
            break;
        }
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            letter = true;
        else if (c >= '0' && c <= '9')
            digit = true;
        else
            punct = true;
    }
    // All three kinds of character must appear: "abcdefg1!" passes, while "abcdefgh1" has no
    // punctuation and fails.
    if (invalid || !letter || !digit || !punct)
        return "A/V codes must be a mix of alpha, punctuation and numerics.";
    return {};
}

VerifyChangeReply ParseVerifyChangeReply(const std::string &reply) {
    VerifyChangeReply out;
    std::string text = BeforeReplyEnd(reply);
    if (!text.empty() && text[0] == '0') {
        out.reason = Piece(text, "^", 2);
        return out;
    }
    out.accepted = true;
    int records = NumOfPieces(text, kSignOnSep);
    // Record 1 is skipped. Of the remaining records, those starting with "-1" are left out and the
    // others are joined with no separator into the new sign-on reply.
    for (int i = 2; i <= records; ++i) {
        std::string record = Piece(text, kSignOnSep, i);
        if (record.rfind("-1", 0) == 0) continue;
        out.signOnReply += record;
    }
    return out;
}

} // namespace vantor
