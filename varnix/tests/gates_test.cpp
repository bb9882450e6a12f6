// Every row of the stand-in's table of keys, against the demo clinic: a user
// who holds every other key is refused and nothing of the store changes; a
// user who holds only one of the row's keys is served (not refused for a
// key). Procedures, walks and files named in the table must exist.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "signon_fixture.h"
#include "varnix/recordset/recordset.h"
#include "varnix/server/gates.h"

namespace varnix::testing {
namespace gates_test_cases {

constexpr char kItemSep = '\xaf';
constexpr char kIens = '\x19';
constexpr char kValue = '\x14';

// The file each walk lists.
const std::map<std::string, std::string> kWalkFiles = {
    {"SC:MIC|ZORSC1", "V MICROBIOLOGY"},
    {"SC:VED|ZORSC2", "V PATIENT ED"},
    {"SC:RAD|ZORSC1", "V RADIOLOGY"},
    {"SC:POLVANMED|ZORSC1", "V MEDICATION"},
    {"SC:MED|ZORSC1", "V MEDICATION"},
    {"SC:RXMED|ZORSC1", "PRESCRIPTION"},
    {"SC:MHRC|ZORBHSC", "KELVO RECORD"},
    {"SC:MHCASE|ZORBHSC", "KELVO CASE DATES"},
    {"SC:MHTREAT|ZORBHSC", "KELVO PATIENT TREATMENT PLANS"},
    {"SC:MHSUI|ZORBHSC", "KELVO SUICIDE FORMS"},
    {"SC:AD|ZORBHSC", "KELVO RECORD"},
    {"SC:MHSUIV|ZORBHSC", "KELVO SUICIDE FORMS"},
    {"SC:ADM|ZORBHSC", "KELVO RECORD"},
    {"SC:MHGRP|ZORBHSC", "KELVO GROUP"},
};

// A file no key guards, whose entries reach the guarded ones: an extended
// field by the entry's own number, and a multiple of prescriptions that an
// entry condition follows.
const char *kProbeFile = R"(
file 999001 "GATE PROBE" ^ZORGATE(
field .01 "NAME" 0;1 F
field 1 "PRESCRIPTIONS" 1;0 M999001.01
subfile 999001.01 "PRESCRIPTIONS" 999001 1
field .01 "PRESCRIPTION" 0;1 P52
)";

bool Refused(const std::string &reply) {
    return reply.find("You do not hold the security key") != std::string::npos;
}

// Each distinct key of the table, and a user for every need: one holding
// all of them but a column's, and one holding a single key.
struct Users {
    std::set<std::string> all{"ZORVANE"};
    std::map<std::string, int> without; // column -> user
    std::map<std::string, int> only;    // key -> user
    std::string site;
    int next = 100;

    int add(const std::set<std::string> &keys) {
        std::string list;
        for (const std::string &k : keys) list += (list.empty() ? "" : ";") + k;
        const int duz = next++;
        site += "user " + std::to_string(duz) + " \"GATE,USER" + std::to_string(duz) + "\" access=" + Access(duz) +
                " verify=" + Verify(duz) + " divisions=1 keys=\"" + list + "\"\n";
        return duz;
    }
    static std::string Access(int duz) { return "GA" + std::to_string(10000 + duz); }
    static std::string Verify(int duz) { return "GV!" + std::to_string(10000 + duz); }

    Users() {
        std::vector<const char *> columns;
        for (const Gate &g : Gates())
            for (const char *c : {g.read, g.change, g.remove})
                if (*c) columns.push_back(c);
        for (const char *c : columns)
            for (const std::string &k : GateKeys(c)) all.insert(k);
        for (const char *c : columns) {
            if (without.count(c)) continue;
            std::set<std::string> keys = all;
            for (const std::string &k : GateKeys(c)) keys.erase(k);
            without[c] = add(keys);
        }
        for (const std::string &k : all)
            if (k != "ZORVANE") only[k] = add({"ZORVANE", k});
    }
};

class GateTable : public ::testing::Test {
protected:
    static void SetUpTestSuite() { users = new Users(); }
    static void TearDownTestSuite() {
        delete users;
        users = nullptr;
    }
    void SetUp() override {
        ServerOptions o;
        o.fixture = "demo";
        o.siteText = users->site;
        o.dictionaryText = kProbeFile;
        o.logToStderr = false;
        server = StartServer(o);
    }
    // One signed-on session per user, kept for the test.
    RawClient &As(int duz) {
        std::unique_ptr<RawClient> &c = clients[duz];
        if (!c) {
            c = std::make_unique<RawClient>();
            Connect(*c, *server);
            const std::string name = c->signOn(Users::Access(duz), Users::Verify(duz));
            EXPECT_EQ(name.substr(0, 5), "GATE,") << name;
        }
        return *c;
    }
    // The first entry of a file, and a field it can be given a value in.
    std::string FirstEntry(const FileDef &f) {
        Subs at = f.rootSubs;
        at.push_back("");
        for (std::string ien = server->globals().order(f.global, at); !ien.empty();
             at.back() = ien, ien = server->globals().order(f.global, at))
            if (IsCanonicalNumber(ien) && ien != "0" && ien[0] != '-') return ien; // not the header
        return "1";
    }
    std::string ListRequest(const std::string &file, const std::string &xref, const std::string &start) {
        return "WEX GENLIST^" + file + "^^^" + xref + "^10^" + start + "^" + start + "~^.01^^^GATES^";
    }
    std::string FilingRequest(const FileDef &f, const std::string &mode) {
        const std::string ien = FirstEntry(f);
        std::string item;
        if (mode == "D") item = std::string(1, kIens) + ien;
        else if (mode == "M") item = std::string(".01") + kIens + ien + kValue + "GATE";
        else item = std::string(".01") + kValue + "GATE";
        return "WEX FILER^" + f.name + "^" + item + "^" + mode + "^";
    }
    // The request refused without the column's keys (a change leaving the
    // whole store as it was) and served with each of them.
    // `store` is what a change may touch: the global of the file filed, or
    // (empty) the whole store. `served` checks each key holder's reply.
    void Check(const std::string &what, const char *column, bool changes,
               const std::function<std::string()> &request, const std::string &store = "",
               const std::function<void(const std::string &reply)> &served = {}) {
        if (!*column) return;
        SCOPED_TRACE(what + " [" + column + "]");
        {
            RawClient &c = As(users->without.at(column));
            const std::string text = request();
            const auto state = [&] {
                if (!changes) return std::string();
                return store.empty() ? server->globals().snapshot() : DumpGlobalsText(server->globals(), store);
            };
            const std::string before = state();
            const std::string reply = c.call(text);
            EXPECT_TRUE(Refused(reply)) << text << "\n-> " << reply;
            EXPECT_EQ(state(), before) << "changed by a refused " << text;
        }
        for (const std::string &key : GateKeys(column)) {
            RawClient &c = As(users->only.at(key));
            const std::string text = request();
            const std::string reply = c.call(text);
            EXPECT_FALSE(Refused(reply)) << key << ": " << text << "\n-> " << reply;
            EXPECT_FALSE(reply.empty()) << key << ": " << text;
            if (served) {
                SCOPED_TRACE(key + ": " + text);
                served(reply);
            }
        }
    }

    // An entry of the probe file numbered as `ien`.
    void Probe(const std::string &ien, const std::string &prescription = "") {
        server->globals().set("ZORGATE", {ien, "0"}, "PROBE " + ien);
        if (!prescription.empty()) server->globals().set("ZORGATE", {ien, "1", "1", "0"}, prescription);
    }
    static std::string Gated(const std::string &file) {
        for (const Gate &g : Gates())
            if (g.kind == GateKind::File && file == g.name) return g.read;
        return "";
    }

    static Users *users;
    std::unique_ptr<Server> server;
    std::map<int, std::unique_ptr<RawClient>> clients;
};
Users *GateTable::users = nullptr;

TEST_F(GateTable, EveryGateRefusesWithoutItsKeyAndServesWithIt) {
    for (const Gate &g : Gates()) {
        switch (g.kind) {
        case GateKind::Procedure: {
            ASSERT_TRUE(server->procedure(g.name)) << "no procedure " << g.name;
            std::vector<std::string> pieces{g.name};
            if (*g.action) {
                pieces.resize(static_cast<size_t>(g.actionPiece));
                pieces.back() = g.actionInBars ? std::string(g.action) + "|" : g.action;
            }
            const std::string text = JoinPieces(pieces) + "^1";
            Check(text, g.read, false, [text] { return text; });
            Check(text, g.change, true, [text] { return text; });
            break;
        }
        case GateKind::Walk: {
            const std::string name = g.name;
            const size_t bar = name.find('|');
            ASSERT_TRUE(FindScreenedXRef(name.substr(3, bar - 3), name.substr(bar + 1))) << "no walk " << name;
            ASSERT_TRUE(kWalkFiles.count(name)) << "no file for the walk " << name;
            const std::string file = kWalkFiles.at(name);
            Check(name, g.read, false, [this, file, name] { return ListRequest(file, name, "1"); });
            break;
        }
        case GateKind::File: {
            const FileDef *f = server->dictionary().fileByName(g.name);
            ASSERT_TRUE(f) << "no file " << g.name;
            Check(std::string("reading ") + g.name, g.read, false, [this, f] { return ListRequest(f->name, "", ""); });
            for (const char *mode : {"C", "M"})
                Check(std::string(mode) + " " + g.name, g.change, true, [this, f, mode] { return FilingRequest(*f, mode); },
                      f->global);
            Check(std::string("D ") + g.name, *g.remove ? g.remove : g.change, true,
                  [this, f] { return FilingRequest(*f, "D"); }, f->global);
            break;
        }
        }
    }
}

// Every guarded file reached from the unguarded probe through an extended
// field ("F<file>:.001:.01", the entry of that file numbered as the probe's):
// read only with the file's key for reading; filed never, and refused
// without its key for changing, as the file's own filing is.
TEST_F(GateTable, EveryFileReachedFromAnotherAsksItsOwnKeys) {
    for (const Gate &g : Gates()) {
        if (g.kind != GateKind::File) continue;
        const FileDef *f = server->dictionary().fileByName(g.name);
        ASSERT_TRUE(f) << "no file " << g.name;
        const FieldDef *first = f->field(".01");
        ASSERT_TRUE(first) << g.name;
        const std::string ien = FirstEntry(*f);
        Probe(ien);
        const std::string spec = "F" + f->number + ":.001:.01";
        Subs node = f->rootSubs;
        node.insert(node.end(), {ien, first->node});
        const bool stored = server->globals().data(f->global, node) % 2 == 1;
        Check("reading " + spec, g.read, false,
              [&] { return "WEX GENLIST^GATE PROBE^" + ien + "^^^10^^^.01," + spec + "^^^GATES^"; }, "",
              [&](const std::string &reply) {
                  EXPECT_EQ(reply.substr(0, 4), "1^0" + std::string(1, kItemSep)) << reply;
                  if (stored)
                      EXPECT_NE(reply.find(".001->F" + f->number + ":" + first->node), std::string::npos) << reply;
              });
        const std::string before = DumpGlobalsText(server->globals(), f->global);
        for (const std::string mode : {"C", "M"})
            Check(mode + " " + spec, g.change, true,
                  [&] {
                      const std::string at = mode == "M" ? std::string(1, kIens) + ien : "";
                      return "WEX FILER^GATE PROBE^" + spec + at + kValue + "GATE^" + mode + "^";
                  },
                  f->global, [](const std::string &reply) { EXPECT_EQ(reply.substr(0, 2), "-1") << reply; });
        EXPECT_EQ(DumpGlobalsText(server->globals(), f->global), before) << "filed through " << spec;
    }
}

// The referral save's read counts the facility's referral number up: a
// user who may not file referrals neither reads nor counts it.
TEST_F(GateTable, TheReferralNumberIsCountedOnlyWithTheReferralKey) {
    const std::string spec = "F90001.31:.01~\"0\":.07:D SAVNUMEP|ZORRC3";
    const std::string column = Gated("SIVRA REFERRAL YEAR");
    ASSERT_FALSE(column.empty());
    const std::string last = Piece(server->globals().get("SIVRAYR", {"1", "0"}), '^', 7);
    Check("the referral number", column.c_str(), true,
          [&] { return "WEX GENLIST^LOCATION^1^^^10^^^.01," + spec + "^^^GATES^"; }, "SIVRAYR",
          [&](const std::string &reply) {
              EXPECT_NE(reply.find("->F90001.31:SF:.07" + std::string(1, kIens) + last), std::string::npos) << reply;
          });
    EXPECT_EQ(std::atol(Piece(server->globals().get("SIVRAYR", {"1", "0"}), '^', 7).c_str()),
              std::atol(last.c_str()) + long(GateKeys(column.c_str()).size()));
}

// A condition on the entries of the probe's multiple reads the prescriptions
// they point to, and a screen may ask whether a prescription exists: neither
// answers a user who may not read prescriptions.
TEST_F(GateTable, ConditionsAndScreensReadOtherFilesOnlyWithTheirKeys) {
    const std::string column = Gated("PRESCRIPTION");
    ASSERT_FALSE(column.empty());
    Probe("7", "1");
    Check("a condition on prescriptions", column.c_str(), false,
          [] { return "WEX GENLIST^GATE PROBE^7^^^10^^^.01,1^^^GATES^1!.01 .GT. \"0\" AND 52;1 .GT. \"0\""; }, "",
          [](const std::string &reply) {
              EXPECT_EQ(reply.substr(0, 4), "1^0" + std::string(1, kItemSep)) << reply;
              EXPECT_NE(reply.find("1,1,0"), std::string::npos) << reply;
          });
    const std::string screened = "WEX GENLIST^GATE PROBE^7^^^10^^^.01^^$D(|PSRX(1))^GATES^";
    EXPECT_EQ(As(users->without.at(column)).call(screened).substr(0, 3), "0^0");
    for (const std::string &key : GateKeys(column.c_str()))
        EXPECT_EQ(As(users->only.at(key)).call(screened).substr(0, 3), "1^0") << key;
}

// A walk's routine may come in either spelling; a file reached by another
// name than the table's is not: only the table's names are guarded.
TEST_F(GateTable, AWalkIsGuardedWhateverTheCaseOfItsRoutine) {
    RawClient &c = As(users->without.at("ZORBHT;ZORBHV"));
    EXPECT_TRUE(Refused(c.call(ListRequest("KELVO RECORD", "SC:MHRC|ZorBHSC", "1"))));
}

} // namespace gates_test_cases
} // namespace varnix::testing
