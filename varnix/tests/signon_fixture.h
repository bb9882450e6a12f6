// A small site for the transport and sign-on tests: the demo's dictionary,
// two divisions and a handful of users, served on a free loopback port.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "varnix/server/raw_client.h"
#include "varnix/server/server.h"
#include "varnix/store/globals.h"

namespace varnix::testing {

inline const char *kTestSite = R"(
division 1 "EAST WING"
division 2 "WEST WING"
user 10 "TESTER,ONE" access=ONE1234 verify=ONE!5678 divisions=1 keys="ZORVANE"
user 11 "TESTER,TWO" access=TWO1234 verify=TWO!5678 divisions=1,2 default-division=2 keys="ZORVANE;ZORTEST"
user 12 "TESTER,OLD" access=OLD1234 verify=OLD!5678 divisions=1 verify-expires=3000101
user 13 "TESTER,OFF" access=OFF1234 verify=OFF!5678 divisions=1 disabled
user 14 "TESTER,ROOT" access=ROOT1234 verify=ROOT!5678 access-string=@ divisions=1
user 15 "TESTER,NODIV" access=NODIV123 verify=NODIV!456
)";

inline ServerOptions TestSiteOptions() {
    ServerOptions o;
    o.fixture = "demo";
    o.fixtureDictionaryOnly = true;
    o.siteText = kTestSite;
    o.logToStderr = false;
    return o;
}

inline std::unique_ptr<Server> StartServer(ServerOptions o = TestSiteOptions()) {
    auto s = std::make_unique<Server>(o);
    std::string err;
    EXPECT_TRUE(s->start(&err)) << err;
    return s;
}

inline std::string RS() {
    return std::string(1, '\x1e');
}
inline std::string EOT() {
    return std::string(1, '\x04');
}

// A reply of these records, each ended by the record separator.
inline std::string Reply(const std::vector<std::string> &records) {
    std::string out;
    for (const auto &r : records) out += r + RS();
    return out + EOT();
}

// The demo dictionary with another site and the globals of a fixture file
// (a path below fixtures/), then `more`; false when the file cannot be read.
inline bool FixtureSiteOptions(ServerOptions &o, const char *site, const std::string &glo,
                               const std::string &more = "") {
    o = TestSiteOptions();
    o.siteText = site;
    std::string text;
    if (!ReadWholeFile(std::string(VARNIX_FIXTURE_DIR) + "/" + glo, &text)) return false;
    o.globalsText = text + more;
    return true;
}

// Connects a raw client; fails the test when the call-back does not come.
inline void Connect(RawClient &c, Server &s) {
    std::string err;
    ASSERT_TRUE(c.connect("127.0.0.1", s.port(), &err)) << err;
}

// A stand-in on the demo dictionary, the site and a fixture file (then
// `more`), and a raw client on it signed on with the codes; the sign-on
// reply must begin with the user's name `user`.
struct SignedOnStandIn {
    std::unique_ptr<Server> server;
    std::unique_ptr<RawClient> c;
    void Start(const char *site, const std::string &glo, const std::string &more,
               const std::string &access, const std::string &verify, const std::string &user) {
        ServerOptions o;
        ASSERT_TRUE(FixtureSiteOptions(o, site, glo, more));
        server = StartServer(o);
        c = std::make_unique<RawClient>();
        Connect(*c, *server);
        EXPECT_EQ(c->signOn(access, verify).substr(0, user.size()), user);
    }
};

} // namespace varnix::testing
