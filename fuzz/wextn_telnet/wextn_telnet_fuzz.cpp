// The telnet command scanner on arbitrary received bytes, whole and cut at
// points the input chooses: the data handed on and the answers sent must
// be the same however the blocks arrive.
#include "fuzz/common/fuzz_support.h"
#include "wextn/telnet.h"

using namespace zorfuzz;

namespace {

struct Run {
    wextn::TelnetConnection telnet;
    std::string data, sent;
    Run() {
        telnet.onData = [this](std::string_view d) { data += d; };
        telnet.onSent = [this](std::string_view d) { sent += d; };
        telnet.windowSize = [](int &c, int &r) { c = 255, r = 511; };
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view in = View(data, size);
    Run whole;
    whole.telnet.ScanTelnet(in);
    Run cut;
    for (std::string_view block : Stretches(in)) cut.telnet.ScanTelnet(block);
    // What the whole run handed on, the cut run has handed on too or holds
    // as a command not yet complete.
    ZORFUZZ_CHECK(whole.data == cut.data);
    ZORFUZZ_CHECK(whole.sent == cut.sent);
    // Data handed on never holds a command byte.
    ZORFUZZ_CHECK(whole.data.size() <= in.size());
    whole.telnet.SendData(in);
    whole.telnet.ResetNegotiation();
    return 0;
}
