// The referral save's computed fields over the wire: the next referral
// number of a facility and the patient's insurance flags, asked for with
// FieldSpecs that carry code for the server, come back as definitions and
// flagged items of their chains.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "signon_fixture.h"
#include "varnix/tests/recordset_reply.h"

namespace varnix::testing {
namespace computed_fields_raw_test_cases {

using rawrs::parseList;

const char *kSite = R"(
division 1 "NORTHSIDE CLINIC" station=101
user 2 "CLINICIAN,CASEY" access=CLIN1234 verify=CLIN!5678 divisions=1 keys="ZORVANE;ZORSPRC"
)";

const std::string kYear = "F90001.31:.01~\"0\":.02";
const std::string kNumber = "F90001.31:.01~\"0\":.07:D SAVNUMEP|ZORRC3";

// The "Insurance Info" FieldSpec of a patient at a day ("mm/dd/yy").
std::string InsuranceInfo(const std::string &patient, const std::string &day) {
    const std::string us(1, '\x1f'), group = patient + us + "\"" + day + "\"";
    return "F9000001:.01~\"0\":777888999:S WEXV(WEXFILE" + us + "777888999)=$$MCR|KEMRAPAT(" +
           group + ")_U_$$MCD|KEMRAPAT(" + group + ")_U_$$PI|KEMRAPAT(" + group + ")";
}

class ComputedFieldsRaw : public ::testing::Test, protected SignedOnStandIn {
protected:
    void SetUp() override {
        Start(kSite, "tests/referral/referral.glo", "", "CLIN1234", "CLIN!5678", "CLINICIAN");
    }
    // The reply without its end byte.
    std::string Call(const std::string &request) {
        const std::string reply = c->call(request);
        return reply.substr(0, reply.find('\x04'));
    }
    // The single record of "WEX GENLIST" by entry number.
    rawrs::Record One(const std::string &file, const std::string &ien, const std::string &fields,
                      const std::string &id) {
        const rawrs::ListReply list = parseList(
            Call("WEX GENLIST^" + file + "^" + ien + "^^^^^^" + fields + "^^^" + id + "^"));
        EXPECT_FALSE(list.error) << list.errorText;
        EXPECT_EQ(list.count, 1);
        return list.records.empty() ? rawrs::Record() : list.records[0];
    }
};

TEST_F(ComputedFieldsRaw, TheReferralNumberRisesWithEachRead) {
    const std::string fields = ".01,.12," + kYear + "," + kNumber;
    EXPECT_EQ(Call("WEX GETDE^LOCATION^" + fields),
              "4" + RS() + ".01^NAME^0^1^^^P4^" + RS() + ".12^ASUFAC INDEX^0^12^^^F^" + RS() +
                  "F90001.31:.02^REFERRAL YEAR^0^2^^^F^" + RS() +
                  "F90001.31:SF:.07^LAST REFERRAL NUMBER^ ^^^^C^" + RS());
    // The year on the node of the chain, the number as a flagged item; each
    // read hands out the number stored and counts it up.
    for (const char *expected : {"0041", "42", "43"}) {
        SCOPED_TRACE(expected);
        const rawrs::Record r = One("LOCATION", "1", fields, std::string("OBJ") + expected);
        EXPECT_EQ(r.values("0"), std::vector<std::string>{"NORTHSIDE CLINIC^^^^^^^^^^^505101"});
        EXPECT_EQ(r.values(".01~\"0\"->F90001.31:0"),
                  std::vector<std::string>{"NORTHSIDE CLINIC^26^^^^^" + std::string(expected)});
        EXPECT_EQ(r.values(".01~\"0\"->F90001.31:SF:.07"), std::vector<std::string>{expected});
        EXPECT_EQ(r.values("SF:" + kNumber), std::vector<std::string>{});
    }
    // Reading the year alone counts nothing up.
    One("LOCATION", "1", kYear, "OBJY");
    EXPECT_EQ(server->globals().get("SIVRAYR", {"1", "0"}), "1^26^^^^^44");
}

TEST_F(ComputedFieldsRaw, TwoSessionsNeverReadOneNumber) {
    std::vector<std::string> numbers[2];
    auto reads = [&](int who) {
        RawClient client;
        Connect(client, *server);
        ASSERT_EQ(client.signOn("CLIN1234", "CLIN!5678").substr(0, 9), "CLINICIAN");
        for (int i = 0; i < 10; ++i) {
            const std::string reply =
                client.call("WEX GENLIST^LOCATION^1^^^^^^" + kNumber + "^^^S" +
                            std::to_string(who) + "-" + std::to_string(i) + "^");
            const rawrs::ListReply list = rawrs::parseList(reply.substr(0, reply.find('\x04')));
            ASSERT_EQ(list.records.size(), 1u);
            for (const std::string &v : list.records[0].values(".01~\"0\"->F90001.31:SF:.07"))
                numbers[who].push_back(v);
        }
    };
    std::thread one(reads, 0), two(reads, 1);
    one.join();
    two.join();
    std::set<long> all;
    for (const auto &list : numbers)
        for (const std::string &n : list)
            all.insert(std::stol(n));
    EXPECT_EQ(numbers[0].size() + numbers[1].size(), 20u);
    ASSERT_EQ(all.size(), 20u);
    EXPECT_EQ(*all.begin(), 41);
    EXPECT_EQ(*all.rbegin(), 60);
}

TEST_F(ComputedFieldsRaw, InsuranceFlagsAtTodayAndAtTheDayOfTheCode) {
    // Medicare and a private insurance since 2020, Medicaid through 2020.
    const std::string info = InsuranceInfo("1", "06/01/20");
    const std::string fields = ".01,777888999," + info;
    EXPECT_EQ(Call("WEX GETDE^PATIENT^" + fields),
              "3" + RS() + ".01^NAME^0^1^^^P2^" + RS() + "SF:777888999^INSURANCE FLAGS^^^^^C^" +
                  RS() + "F9000001:SF:777888999^INSURANCE FLAGS^ ^^^^C^" + RS());
    const rawrs::Record r = One("PATIENT", "1", fields, "OBJ1");
    EXPECT_EQ(r.values("SF:777888999"), std::vector<std::string>{"Y^N^Y"});
    EXPECT_EQ(r.values(".01~\"0\"->F9000001:SF:777888999"), std::vector<std::string>{"Y^Y^Y"});
    EXPECT_EQ(r.values("SF:" + info), std::vector<std::string>{});
    // The code of another patient gives this record nothing.
    const rawrs::Record other =
        One("PATIENT", "1", ".01," + InsuranceInfo("2", "06/01/20"), "OBJ2");
    EXPECT_EQ(other.values(".01~\"0\"->F9000001:SF:777888999"), std::vector<std::string>{});
}

} // namespace computed_fields_raw_test_cases
} // namespace varnix::testing
