// Entry numbers and separators that a filing request may not bring in, over
// the real transport: each is refused with the error reply and files
// nothing, and the file goes on numbering new entries as before, also
// after a restart.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "signon_fixture.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace recordset_entry_numbers_test_cases {

using namespace varnix;
using namespace varnix::testing;

const std::string R = "\x1e", REC = "\xaf", V = "\x14", P = "\x19", EOT_ = "\x04";
const std::string kFile = "9001010"; // EMPLOYER: a name, nothing else

// "WEX FILER" of one name, with the entry-number part as given.
std::string AddName(const std::string &entry, const std::string &name) {
    return "WEX FILER^" + kFile + "^.01" + (entry.empty() ? "" : P + entry) + V + name + "^C^";
}

class EntryNumbers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Start();
    }
    void Start() {
        ServerOptions o = TestSiteOptions();
        o.dbPath = dir.filePath("store.db").toStdString();
        o.dictionaryText = "file 9999001 \"NOTE\" ^ZZNOTE(\n"
                           "field .01 \"NAME\" 0;1 F required\n"
                           "field 1 \"TEXT\" 1;0 W\n";
        server = StartServer(o);
        client = std::make_unique<RawClient>();
        Connect(*client, *server);
        ASSERT_EQ(client->signOn("ONE1234", "ONE!5678").substr(0, 13), "TESTER,ONE&10");
    }
    void Restart() {
        client.reset();
        server.reset();
        Start();
    }
    // Every entry of the file, as "number=name" in walk order.
    std::string Entries() {
        std::string reply = client->call("WEX GENLIST^" + kFile + "^^1^^999^^^.01^^^WALK" +
                                         std::to_string(++walks) + "^");
        std::string out;
        for (size_t at = reply.find(REC); at != std::string::npos; at = reply.find(REC, at + 1)) {
            size_t sep = reply.find(V, at);
            size_t value = reply.find(P, sep);
            size_t end = reply.find_first_of(R + REC, value);
            out += (out.empty() ? "" : " ") + reply.substr(at + 1, sep - at - 1) + "=" +
                   reply.substr(value + 1, end - value - 1);
        }
        return out;
    }
    // Files a name as a new entry; the entry number it got.
    std::string Add(const std::string &name) {
        std::string reply = client->call(AddName("", name));
        EXPECT_EQ(reply.substr(0, 2), "1" + R) << reply;
        return reply.substr(2, reply.find(R, 2) - 2);
    }

    QTemporaryDir dir;
    std::unique_ptr<Server> server;
    std::unique_ptr<RawClient> client;
    int walks = 0;
};

TEST_F(EntryNumbers, OnlyPositiveCanonicalNumbersWithinReachAreGiven) {
    EXPECT_EQ(Add("FIRST,ONE"), "1");
    const std::string nines(300, '9');
    struct Case {
        std::string entry, message;
    } cases[] = {
        // A new record under its own number (CreateNew).
        {"9223372036854775807",
         "The entry number 9223372036854775807 is not valid for a new entry."},
        {"1000000000000000", "The entry number 1000000000000000 is not valid for a new entry."},
        {nines, "The entry number " + nines + " is not valid for a new entry."},
        {"0", "The entry number 0 is not valid."},
        {"-5", "The entry number -5 is not valid."},
        {"007", "The entry number 007 is not valid."},
        {"2.50", "The entry number 2.50 is not valid."},
        {"1E3", "The entry number 1E3 is not valid."},
        {" 2", "The entry number  2 is not valid."},
        // "+n" with the number the new entry is to get.
        {"+1:9223372036854775807", "The entry number +1:9223372036854775807 is not valid."},
        {"+1:" + nines, "The entry number +1:" + nines + " is not valid."},
        {"+1:0", "The entry number +1:0 is not valid."},
        {"+1:-5", "The entry number +1:-5 is not valid."},
        {"+1:007", "The entry number +1:007 is not valid."},
        {"+1:", "The entry number +1: is not valid."},
        {"?+1:0", "The entry number ?+1:0 is not valid."},
        {"+", "The entry number + is not valid."},
        {"+x", "The entry number +x is not valid."},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(client->call(AddName(c.entry, "NOT,FILED")), "-1" + R + c.message + R + EOT_)
            << c.entry.substr(0, 40);
    }
    EXPECT_EQ(Entries(), "1=FIRST,ONE") << "nothing was filed";

    // Ordinary adds go on from where the file was, and read back.
    EXPECT_EQ(Add("SECOND,TWO"), "2");
    EXPECT_EQ(client->call(AddName("+1:40", "FORTY,ONE")), "1" + R + "40" + R + EOT_);
    EXPECT_EQ(client->call(AddName("12.5", "HALF,WAY")), "1" + R + "12.5" + R + EOT_);
    EXPECT_EQ(Add("THIRD,ONE"), "41");
    EXPECT_EQ(Entries(), "1=FIRST,ONE 2=SECOND,TWO 12.5=HALF,WAY 40=FORTY,ONE 41=THIRD,ONE");

    // Removing the last entry never hands its number out again, nor does a restart.
    EXPECT_EQ(client->call("WEX FILER^" + kFile + "^" + P + "41^D^"), "1" + R + "41" + R + EOT_);
    Restart();
    EXPECT_EQ(Add("FOURTH,ONE"), "42");
    EXPECT_EQ(Entries(), "1=FIRST,ONE 2=SECOND,TWO 12.5=HALF,WAY 40=FORTY,ONE 42=FOURTH,ONE");
}

TEST_F(EntryNumbers, TheLastNumberLeavesNoRoomInsteadOfWrapping) {
    EXPECT_EQ(client->call(AddName("999999999999999", "LAST,ONE")),
              "1" + R + "999999999999999" + R + EOT_);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(client->call(AddName("", "NO,ROOM")),
                  "-1" + R + "EMPLOYER has no entry number left for a new entry." + R + EOT_);
        Restart();
    }
    EXPECT_EQ(Entries(), "999999999999999=LAST,ONE");
}

TEST_F(EntryNumbers, SeparatorsAreRefusedInValuesAndLines) {
    const std::string before = Entries();
    EXPECT_EQ(client->call(AddName("", "Y\xff"
                                       "ES")),
              "-1" + R + "The value for NAME holds the separator character 255." + R + EOT_);
    EXPECT_EQ(client
                  ->call(AddName("", "Y\x04"
                                     "ES"))
                  .substr(0, 3),
              "-1" + R);
    EXPECT_EQ(Entries(), before);
    // A line of word-processing text.
    EXPECT_EQ(client->call("WEX FILER^9999001^.01" + V + "LINE" + REC + "1W" + P + "+1" + V +
                           "a\xff"
                           "b^C^"),
              "-1" + R + "A line of TEXT holds the separator character 255." + R + EOT_);
}

} // namespace recordset_entry_numbers_test_cases
