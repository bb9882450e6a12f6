// The first connection's "TCPconnect" message, read on its own.
#include <gtest/gtest.h>

#include "varnix/server/server.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace transport_connect_message_test_cases {

using namespace varnix;

TEST(ConnectMessage, ReadsOnlyTheMessageWithAUsablePort) {
    struct Case {
        std::string text;
        bool ok;
        std::string address;
        int port;
        std::string uci;
    };
    const Case cases[] = {
        {"TCPconnect^127.0.0.1^40123^XX^", true, "127.0.0.1", 40123, ""},
        {"TCPconnect^10.0.0.5^9300^XX^TST", true, "10.0.0.5", 9300, "TST"},
        {"TCPconnect^h^1", true, "h", 1, ""},
        {"TCPconnect^h^65535^XX^U^more", true, "h", 65535, "U"},
        {"TCPconnect^h^65536^XX^", false, "", 0, ""},
        {"TCPconnect^h^0^XX^", false, "", 0, ""},
        {"TCPconnect^h^123456^XX^", false, "", 0, ""},
        {"TCPconnect^h^-1^XX^", false, "", 0, ""},
        {"TCPconnect^h^^XX^", false, "", 0, ""},
        {"TCPconnect^h", false, "", 0, ""},
        {"tcpconnect^h^9300^XX^", false, "", 0, ""},
        {"", false, "", 0, ""},
        {std::string("TCPconnect^h^93\0" "00^XX^", 22), false, "", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ConnectMessage m;
        EXPECT_EQ(ConnectMessage::parse(c.text, m), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(m.address, c.address);
        EXPECT_EQ(m.port, c.port);
        EXPECT_EQ(m.uci, c.uci);
    }
}

} // namespace transport_connect_message_test_cases
