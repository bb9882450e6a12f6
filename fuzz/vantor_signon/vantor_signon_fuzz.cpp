// The sign-on replies, the division list, the verify-code change reply and
// the new-code rules on arbitrary server texts.
#include "fuzz/common/fuzz_support.h"
#include "vantor/scrambler.h"
#include "vantor/signon.h"

using namespace zorfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string reply(View(data, size));
    const vantor::SignOnReplyKind kind = vantor::ClassifySignOnReply(reply);
    const std::string name = vantor::SignOnUserName(reply);
    const std::string duz = vantor::SignOnDUZ(reply);
    // An accepted sign-on always names a user number.
    if (kind == vantor::SignOnReplyKind::Accepted) ZORFUZZ_CHECK(!duz.empty() && duz[0] != '0');
    const std::string list = vantor::SignOnDivisionList(reply);
    const int count = vantor::DivisionCount(list);
    ZORFUZZ_CHECK(count >= 0);
    const auto divisions = vantor::Divisions(list);
    ZORFUZZ_CHECK(divisions.size() <= static_cast<size_t>(count));
    for (const auto &d : divisions) ZORFUZZ_CHECK(d.entry.find(';') == std::string::npos);

    const vantor::VerifyChangeReply change = vantor::ParseVerifyChangeReply(reply);
    if (change.accepted) vantor::ClassifySignOnReply(change.signOnReply);
    ZORFUZZ_CHECK(vantor::BeforeReplyEnd(reply).find('\x04') == std::string::npos);

    // The reply's lines as the codes of a verify-code change.
    const auto lines = Split(reply, '\n');
    if (lines.size() >= 4) {
        vantor::CheckNewVerifyCode(vantor::ScrambleCode(lines[0]), lines[1], lines[2], lines[3]);
        vantor::EncriptSig(lines[0]);
    }
    return 0;
}
