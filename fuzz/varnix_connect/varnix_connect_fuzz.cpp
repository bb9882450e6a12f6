// What a client sends the stand-in, as it crosses the wire: the first
// connection's length byte and "TCPconnect" message, then request frames
// (two length bytes, low first, and the text), each answered as the
// session's thread answers it. Inputs of odd length run signed on as the
// demo clinician, even ones before sign-on.
#include "fuzz/common/fuzz_support.h"
#include "fuzz/common/varnix_env.h"

using namespace zorfuzz;

// The demo clinic loads before the first input, outside its time limit.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    DemoServer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    varnix::Server &server = DemoServer();
    const std::string_view in = View(data, size);
    if (in.empty()) return 0;
    const size_t len = static_cast<unsigned char>(in[0]);
    const std::string message(in.substr(1, len));
    varnix::ConnectMessage connect;
    if (varnix::ConnectMessage::parse(message, connect)) {
        ZORFUZZ_CHECK(connect.port >= 1 && connect.port <= 65535);
        ZORFUZZ_CHECK(message.rfind("TCPconnect^", 0) == 0);
    }

    RolledBack tx(server);
    varnix::Session session(server);
    session.id = 1;
    session.peerAddress = "127.0.0.1";
    session.uci = connect.uci;
    if (size % 2 == 1) {
        session.signedOn = true;
        session.duz = "2";
        session.duz2 = "1";
    }
    size_t at = 1 + len;
    for (int frames = 0; at + 2 <= in.size() && frames < 16; ++frames) {
        const size_t n = static_cast<unsigned char>(in[at]) + 256u * static_cast<unsigned char>(in[at + 1]);
        at += 2;
        const std::string frame(in.substr(at, n));
        at += frame.size();
        if (frame == "#BYE#") break;
        const std::string reply = server.dispatch(session, frame, false);
        // Procedures hand back the text before the end byte.
        (void)reply;
    }
    return 0;
}
