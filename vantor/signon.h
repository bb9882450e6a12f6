// Sign-on replies, the division list and the verify-code rules: the parts
// of the sign-on that need no socket and no window.
#pragma once

#include <string>
#include <vector>

namespace vantor {

enum class SignOnResult : short {
    WrongPair = 0, // wrong access/verify pair, or a code left empty
    SignedOn = 1,
    Cancelled = 2, // cancelled by the user, or the verify-code change failed
    Refused = 3,   // any other refusal by the server
};

enum class SignOnReplyKind { Accepted, WrongPair, MustChangeVerify, Refused, Malformed };

// How the server answered "WEX AVLOGON". An empty reply, or an accepting
// one without a user number, is no sign-on at all: Malformed.
SignOnReplyKind ClassifySignOnReply(const std::string &reply);

struct Division {
    std::string name;
    std::string number;
    std::string entry; // name "&" number, as the list holds it
};

// The user's name and internal number from an accepted sign-on reply.
std::string SignOnUserName(const std::string &reply);
std::string SignOnDUZ(const std::string &reply);

// The division list of an accepted sign-on reply: "count;name&num;...".
std::string SignOnDivisionList(const std::string &reply);
int DivisionCount(const std::string &divisionList);
std::vector<Division> Divisions(const std::string &divisionList);

// The rules a new verify code must meet before it is sent. Returns the
// message of the first rule broken, or empty when the code passes.
// `current` is the code as sent in the refused sign-on (scrambled).
std::string CheckNewVerifyCode(const std::string &current, const std::string &oldCode,
                               const std::string &newCode, const std::string &again);

// Reply to "WEX VERIFYCODE CHANGE": refused (first character "0") with the
// server's reason, or the new sign-on reply made of its further records.
struct VerifyChangeReply {
    bool accepted = false;
    std::string reason;
    std::string signOnReply;
};
VerifyChangeReply ParseVerifyChangeReply(const std::string &reply);

// Text before the reply's end byte.
std::string BeforeReplyEnd(const std::string &reply);

} // namespace vantor
