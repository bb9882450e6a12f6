// The stand-in's record-set requests ("WEX GETDE", "WEX GENLIST",
// "WEX FILER", "WEX DESTRUCTOR") over the demo clinic's data, one request
// per line of the input, signed on as the demo clinician; the walks of one
// input share a record-set session, as one client's would.
#include "fuzz/common/fuzz_support.h"
#include "fuzz/common/varnix_env.h"
#include "varnix/recordset/recordset.h"

using namespace zorfuzz;

// The demo clinic loads before the first input, outside its time limit.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    DemoServer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    varnix::Server &server = DemoServer();
    RolledBack tx(server);
    varnix::RecordSetSession walks;
    varnix::RecordSetContext ctx(server.globals(), server.dictionary());
    ctx.signedOn = true;
    ctx.duz = "2";
    ctx.duz2 = "1";
    ctx.hasKey = [](const std::string &key) { return key != "ZORNOKEY"; };
    ctx.session = &walks;
    int requests = 0;
    for (const std::string &line : Split(View(data, size), '\n')) {
        if (line.empty()) continue;
        if (++requests > 8) break;
        const std::string reply = varnix::RecordSetRequest(ctx, line);
        // The transport appends the end byte; a reply holds one only where
        // it quotes the request (the transport takes it out).
        if (line.find('\x04') == std::string::npos) ZORFUZZ_CHECK(reply.find('\x04') == std::string::npos);
        ZORFUZZ_CHECK(!reply.empty());
    }
    return 0;
}
