// The counted-reply checks every remote procedure's caller goes through:
// CallServer on the server's reply, the count, the records and the check
// windows make themselves.
#include "fuzz/common/fuzz_support.h"
#include "fuzz/common/zorvane_env.h"
#include "zorvane/common/callserver.h"

using namespace zorfuzz;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    StartZorvane();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    StartZorvane();
    const std::string reply(View(data, size));
    ServerAnswers(reply);
    std::string error;
    const std::string out = zorvane::CallServer("ZOR FUZZ", "1", size % 2 == 0, error);
    ZORFUZZ_CHECK(out.find('\x04') == std::string::npos);
    // A reply that does not count its records is never a success (a
    // negative count other than the error form passes, as the wrapper
    // always let it: its callers read no records from it).
    bool inRange = true;
    const int16_t count = zorvane::ReplyCount(reply, &inRange);
    if (error.empty()) ZORFUZZ_CHECK(inRange && count != 0);

    const std::string stripped = zorvane::StripEndByte(reply);
    ZORFUZZ_CHECK(stripped.find('\x04') == std::string::npos);
    ZORFUZZ_CHECK(reply.compare(0, stripped.size(), stripped) == 0);
    for (int n = -1; n <= 4; ++n) {
        const std::string record = zorvane::ReplyRecord(reply, n);
        ZORFUZZ_CHECK(record.find('\x1e') == std::string::npos);
        ZORFUZZ_CHECK(record.size() <= stripped.size());
    }
    std::vector<std::string> records;
    if (zorvane::ReadCountedReply(reply, "No data", records)) {
        ZORFUZZ_CHECK(count > 0 || count < -1);
        ZORFUZZ_CHECK(records.size() == static_cast<size_t>(std::max<int>(count, 0)));
    } else {
        ZORFUZZ_CHECK(records.empty());
    }
    return 0;
}
