// The record-set requests over the real transport: framed requests on a
// loopback connection to the stand-in server, replies ending in byte 4.
#include <gtest/gtest.h>

#include "signon_fixture.h"
#include "varnix/recordset/recordset.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace recordset_transport_test_cases {

using namespace varnix;
using namespace varnix::testing;

const std::string R = "\x1e", REC = "\xaf", V = "\x14", P = "\x19", EOT_ = "\x04";

std::string genlist(const std::string &max, const std::string &start, const std::string &finish,
                    const std::string &id) {
  return "WEX GENLIST^VA PATIENT^^1^B^" + max + "^" + start + "^" + finish + "^.01,.02^^^" + id + "^";
}

TEST(RecordSetTransport, AddPageAndDeleteOverTheConnection) {
  auto server = StartServer();
  RawClient c;
  Connect(c, *server);

  // Nothing but sign-on before sign-on.
  std::string before = c.call("WEX GETDE^VA PATIENT^.01");
  EXPECT_EQ(before.substr(0, 3), "-1" + R);

  ASSERT_EQ(c.signOn("ONE1234", "ONE!5678"), "TESTER,ONE&10^^^1;EAST WING&1;^\x04");
  EXPECT_EQ(c.call("WEX GETDE^VA PATIENT^.01,.02^1"),
            "2" + R + ".01^NAME^0^1^^^F^" + R + ".02^SEX^0^2^^^S^M:MALE;F:FEMALE;" + R + EOT_);

  // Thirty patients filed one request each; the names walk in pages of 25.
  for (int i = 1; i <= 30; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "ZZTEST,P%02d", i);
    std::string reply = c.call("WEX FILER^VA PATIENT^.01" + V + name + REC + ".02" + V + "F^C^");
    ASSERT_EQ(reply.substr(0, 2), "1" + R) << reply;
    ASSERT_EQ(reply.substr(reply.size() - 2), R + EOT_);
  }
  const std::string req = genlist("25", "ZZTEST", "ZZTEST~", "RAW1");
  std::string page1 = c.call(req), page2 = c.call(req), page3 = c.call(req);
  EXPECT_EQ(page1.substr(0, 5), "25^1" + REC);
  EXPECT_EQ(std::count(page1.begin(), page1.end(), '\xaf'), 25);
  EXPECT_EQ(page2.substr(0, 4), "5^0" + REC);
  EXPECT_EQ(std::count(page2.begin(), page2.end(), '\xaf'), 5);
  EXPECT_EQ(page3, "0^0" + R + EOT_);
  for (const auto &page : {page1, page2}) {
    EXPECT_EQ(page.substr(page.size() - 2), R + EOT_);
    EXPECT_EQ(page.find('\0'), std::string::npos);
  }
  EXPECT_NE(page2.find("ZZTEST,P30^F"), std::string::npos);
  EXPECT_EQ(c.call("WEX DESTRUCTOR^RAW1"), "1" + R + EOT_);
  EXPECT_EQ(c.call(req).substr(0, 5), "25^1" + REC) << "a destroyed walk starts again";

  // The last one goes again.
  size_t at = page2.rfind('\xaf');
  std::string ien = page2.substr(at + 1, page2.find('\x14', at) - at - 1);
  EXPECT_EQ(c.call("WEX FILER^VA PATIENT^" + P + ien + "^D^"), "1" + R + ien + R + EOT_);
  EXPECT_EQ(c.call(genlist("25", "ZZTEST,P30", "ZZTEST,P30", "RAW2")), "0^0" + R + EOT_);

  // A second session keeps walks of its own under the same object ID.
  RawClient d;
  Connect(d, *server);
  ASSERT_EQ(d.signOn("TWO1234", "TWO!5678").substr(0, 11), "TESTER,TWO&");
  EXPECT_EQ(d.call(genlist("25", "ZZTEST", "ZZTEST~", "RAW1")).substr(0, 5), "25^1" + REC);
  c.close();
  d.close();
}

} // namespace recordset_transport_test_cases
