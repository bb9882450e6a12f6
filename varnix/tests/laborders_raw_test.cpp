// Lab orders over the wire against the demo clinic: the clinician's pick
// list and its order screen, an order filed and printed, and the refusals
// of orders the stand-in cannot file.
#include <gtest/gtest.h>

#include "signon_fixture.h"
#include "varnix/procedures/people.h"

#include <map>

namespace varnix::testing {
namespace laborders_raw_test_cases {

// Records cuts a reply at each RS() separator and drops any text after the last one. So "1<RS>Lab
// Order 1001 ...<RS>" gives two records, and a reply with no separator gives none.
std::vector<std::string> Records(const std::string &reply) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t at; (at = reply.find(RS(), start)) != std::string::npos; start = at + 1)
        out.push_back(reply.substr(start, at - start));
    return out;
}

class LabOrdersRaw : public ::testing::Test {
protected:
    // Each test gets its own demo server and a fresh sign-on. An ASSERT here ends the test before
    // its body runs if the connection fails or the sign-on reply does not begin with "CLINICIAN".
    void SetUp() override {
        ServerOptions o;
        o.fixture = "demo";
        o.logToStderr = false;
        server = StartServer(o);
        client = std::make_unique<RawClient>();
        std::string err;
        ASSERT_TRUE(client->connect("127.0.0.1", server->port(), &err)) << err;
        ASSERT_EQ(client->signOn("CLIN1234", "CLIN!5678").substr(0, 9), "CLINICIAN");
    }
    // An order with these pieces in place of a good order's.
    std::string Order(std::map<int, std::string> change) {
        // The ten pieces of an order the server files. The refusals below show what several pieces
        // hold: piece 1 is the patient, 2 the order-screen test numbers, 3 the collection type, 4
        // the priority, 5 the location, 6 the order date, 8 the test and 9 the provider.
        std::map<int, std::string> p = {{1, "1"},  {2, "1,2,10"}, {3, "SP"}, {4, "ROUTINE"},
                                        {5, "GENERAL MEDICINE"}, {6, TodayInternal()},
                                        {7, "FATIGUE"}, {8, "7"}, {9, "2"}, {10, "1"}};
        // A change overwrites a piece by number. A key outside 1..10 is added to the map but never
        // sent, because the join reads only pieces 1 to 10.
        for (auto &[n, v] : change) p[n] = v;
        std::string text = "ZOR ORDER LABS^";
        // Pieces are joined with ";" after the name. Order({}) gives "ZOR ORDER
        // LABS^1;1,2,10;SP;ROUTINE;GENERAL MEDICINE;<today>;FATIGUE;7;2;1".
        for (int n = 1; n <= 10; ++n) text += (n > 1 ? ";" : "") + p[n];
        return text;
    }
    std::unique_ptr<Server> server;
    std::unique_ptr<RawClient> client;
};

TEST_F(LabOrdersRaw, TheClinicianOrdersFromTheChemistryPanelAndPrintsIt) {
    EXPECT_EQ(client->call("ZOR GETPICKLIST"), Reply({"2", "1", "CHEMISTRY PANEL"}));
    const std::vector<std::string> screen = Records(client->call("ZOR ORDERSCREEN^1"));
    ASSERT_GT(screen.size(), 1u);
    int tests = 0;
    // rfind(prefix, 0) == 0 tests whether a record starts with the prefix. Record 0 is skipped, so
    // only the screen's own records are counted.
    for (size_t i = 1; i < screen.size(); ++i) tests += screen[i].rfind("TEST^", 0) == 0;
    EXPECT_GE(tests, 15);
    EXPECT_LE(tests, 30);
    // The check runs only after the count, so a screen with many tests but the wrong first record
    // still fails here with its own message.
    EXPECT_EQ(screen[1].rfind("HEADER^", 0), 0u) << "a record of another type comes first";

    // On a fresh server the first filed order gets number 1001. A "1" record comes before its
    // confirmation line.
    const std::vector<std::string> placed = Records(client->call(Order({})));
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0], "1");
    EXPECT_EQ(placed[1].substr(0, 15), "Lab Order 1001 ");
    const std::vector<std::string> lines = Records(client->call("ZOR PRINT LAB ORDER^1001"));
    ASSERT_GT(lines.size(), 2u);
    // The count is the last record's number.
    EXPECT_EQ(lines[0], std::to_string(lines.size()));
    // The records are joined so each expected part can be found on any line of the printout.
    std::string all;
    for (const std::string &l : lines) all += l + "\n";
    for (const char *part : {"BASIC METABOLIC PANEL", "COMPREHENSIVE METABOLIC PANEL",
                             "ALT", "THROAT CULTURE", "SEND PATIENT", "ROUTINE",
                             "GENERAL MEDICINE", "CLINICIAN,CASEY", "FATIGUE"})
        EXPECT_NE(all.find(part), std::string::npos) << part;
    // An order number that was never filed is answered with "-1" as the first record.
    EXPECT_EQ(Records(client->call("ZOR PRINT LAB ORDER^9999"))[0], "-1");
}

TEST_F(LabOrdersRaw, OrdersTheStandInCannotFileAreRefused) {
    struct Case {
        std::map<int, std::string> change;
        const char *message;
    } const cases[] = {
        {{{1, "99999"}}, "Patient 99999 does not exist."},
        {{{2, ""}, {8, ""}}, "The order holds no test."},
        {{{2, "1,99"}}, "Test number 99 is not on the pick list's order screen."},
        {{{2, "0"}}, "Test number 0 is not on the pick list's order screen."},
        {{{8, "3"}}, "Test 3 is not an orderable test."},
        {{{4, "SOON"}}, "The priority \"SOON\" is not known."},
        {{{5, "ROOF"}}, "The location \"ROOF\" is not known."},
        {{{5, ""}}, "The location \"\" is not known."},
        {{{9, "3"}}, "Provider 3 is not a provider here."},
        {{{3, "XX"}}, "The collection type \"XX\" is not known."},
        {{{6, "T"}}, "Not an order date: \"T\"."},
        {{{2, "1,1"}}, "BASIC METABOLIC PANEL is ordered twice."},
    };
    for (const Case &c : cases) {
        // SCOPED_TRACE labels any failure with the expected message, so a failing case can be told
        // apart from the others.
        SCOPED_TRACE(c.message);
        EXPECT_EQ(client->call(Order(c.change)), Reply({"-1", c.message}));
    }
    // Three pieces instead of ten, with a "^" inside the last value, are refused before any value
    // is checked.
    EXPECT_EQ(client->call("ZOR ORDER LABS^1;1;SP^X"),
              Reply({"-1", "The order's pieces do not count right; a separator may stand in a value."}));
    // Nothing was filed: the first order placed gets the first number.
    EXPECT_EQ(Records(client->call(Order({})))[1].substr(0, 15), "Lab Order 1001 ");
}

} // namespace laborders_raw_test_cases
} // namespace varnix::testing
