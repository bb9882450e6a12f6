// The reply assembler and the chunk reader on arbitrary bytes arriving in
// arbitrary pieces, and the server text's options.
#include "fuzz/common/fuzz_support.h"
#include "vantor/wire.h"

#include <cstring>

using namespace zorfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view in = View(data, size);
    const auto stretches = Stretches(in);

    // What one receive call hands the chunk reader: the stretches in turn.
    size_t next = 0;
    auto receive = [&](char *block, size_t capacity, size_t &got) -> long {
        got = 0;
        if (next >= stretches.size()) return 0;
        const std::string_view s = stretches[next++];
        got = std::min(capacity, s.size());
        std::memcpy(block, s.data(), got);
        return 0;
    };
    vantor::ChunkReader reader;
    vantor::ReplyAssembler reply;
    char buffer[256];
    std::string passed;
    for (;;) {
        size_t received = 0;
        const long rc = reader.Read(receive, buffer, 255, received);
        ZORFUZZ_CHECK(rc == 0);
        ZORFUZZ_CHECK(received <= 255);
        if (received == 0) break;
        passed.append(buffer, received);
        reply.Add(buffer, received);
        if (reply.Complete()) break;
    }
    // Nothing is lost or made up between the stretches and the reader.
    ZORFUZZ_CHECK(in.substr(0, passed.size()) == passed);
    const std::string text = reply.Text();
    ZORFUZZ_CHECK(text.find('\0') == std::string::npos);
    ZORFUZZ_CHECK(reply.Complete() == (text.find(vantor::kReplyEnd) != std::string::npos));
    ZORFUZZ_CHECK(text.size() <= passed.size());
    const std::string taken = reply.Take();
    ZORFUZZ_CHECK(taken == text && reply.Text().empty() && !reply.Complete());

    // The same bytes as one chunk.
    vantor::ReplyAssembler whole;
    whole.Add(in.data(), in.size());
    ZORFUZZ_CHECK(whole.Text().find('\0') == std::string::npos);

    // Server texts and the call-back check.
    const std::string s(in);
    vantor::ServerOptions options = vantor::ParseServerOptions(s);
    if (options.port) ZORFUZZ_CHECK(*options.port >= 0 && *options.port <= 65535);
    ZORFUZZ_CHECK(vantor::ServerHost(s).find(' ') == std::string::npos);
    const auto parts = Split(in, '\n');
    if (parts.size() >= 4) vantor::CallbackPeerAllowed(parts[0], parts[1], parts[2], parts[3]);
    const std::string frame = vantor::FrameRequest(s);
    if (!frame.empty())
        ZORFUZZ_CHECK(frame.size() == s.size() + 2 &&
                      static_cast<unsigned char>(frame[0]) + 256u * static_cast<unsigned char>(frame[1]) == s.size());
    return 0;
}
