// The shared connection record, the stored ports, reconnection after the
// stand-in drops the connection, the record-set maker and the Server made
// by its program identifier.
#include "connection_support.h"

#include "platform/com/com.h"
#include "platform/forms/intrinsic.h"
#include "platform/testing/robot.h"
#include "vantor/imfile.h"
#include "vantor/server.h"
#include "vantor/testsupport.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace vantor;
using namespace vantor::connection_support;
using zor::robot::Robot;

namespace {

// Each test signs on against a varnix server started fresh in SetUp and reads the shared record
// through RecordValue, whose values are text; that is why the port is kept as a string.
class ConnectionRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The store is emptied first so that no record left by an earlier test decides whether a
        // dialog shows.
        ClearStore();
        testsupport::SetReplyWait(0);
        testsupport::SetPumpUntilIdle(true);
        Robot::Get().Reset();
        standIn = StartStandIn();
        ASSERT_TRUE(standIn);
        port = std::to_string(standIn->port());
    }
    void TearDown() override {
        // Servers are disconnected while standIn still runs so that each can end its session; the
        // robot check comes last, after every dialog these steps could raise.
        for (auto &s : servers) Disconnect(*s);
        servers.clear();
        if (standIn) standIn->stop();
        testsupport::ResetWaits();
        Robot::Get().CheckAllUsed();
    }

    Server &NewServer() {
        servers.push_back(std::make_unique<Server>());
        return *servers.back();
    }
    // The address and both codes are set beforehand, so Connect needs no dialog unless the codes
    // are refused.
    Server &SignedOn(const std::string &access = "CLIN1234", const std::string &verify = "CLIN!5678") {
        Server &s = NewServer();
        s.put_Server("127.0.0.1");
        s.put_ServerPort(standIn->port());
        s.put_AccessCode(access);
        s.put_VerifyCode(verify);
        EXPECT_TRUE(Connect(s));
        return s;
    }
    // A record as another process of the user left it.
    void WriteRecord(const std::string &refCount) {
        // The codes are written as one blank, the same form the record takes after a disconnect.
        SetRecordValue("RefCount", refCount);
        SetRecordValue("ServerAddress", "127.0.0.1");
        SetRecordValue("ServerPort", port);
        SetRecordValue("TelnetPort", "23");
        SetRecordValue("AccessCode", " ");
        SetRecordValue("VerifyCode", " ");
        SetRecordValue("Facility", "NORTHSIDE CLINIC");
        SetRecordValue("DUZ2", "1");
    }

    std::unique_ptr<varnix::Server> standIn;
    std::string port;
    std::vector<std::unique_ptr<Server>> servers;
};

TEST_F(ConnectionRecordTest, FirstUserWritesTheRecordWithoutCodes) {
    // The first sign-on in a fresh store writes RefCount 1; a disconnect takes it back to 0 and
    // blanks every field except the two ports.
    Server &s = SignedOn();
    EXPECT_EQ(Flag(s, &IServer::get_Connections), 1);
    EXPECT_EQ(RecordValue("RefCount"), "1");
    EXPECT_EQ(RecordValue("ServerAddress"), "127.0.0.1");
    EXPECT_EQ(RecordValue("ServerPort"), port);
    EXPECT_EQ(RecordValue("TelnetPort"), "23");
    EXPECT_EQ(RecordValue("Facility"), "NORTHSIDE CLINIC");
    EXPECT_EQ(RecordValue("DUZ2"), "1");
    // Codes never reach the disk.
    EXPECT_EQ(RecordValue("AccessCode"), " ");
    EXPECT_EQ(RecordValue("VerifyCode"), " ");

    Disconnect(s);
    EXPECT_EQ(RecordValue("RefCount"), "0");
    for (const char *name : {"ServerAddress", "AccessCode", "VerifyCode", "Facility", "DUZ2"})
        EXPECT_EQ(RecordValue(name), " ") << name;
    EXPECT_EQ(RecordValue("ServerPort"), port); // the ports stay
}

TEST_F(ConnectionRecordTest, JoiningProcessAsksForCodesAndAddsOne) {
    // With RefCount 2 already stored, Connect takes the server from the record, asks only for the
    // codes, and raises the count to 3; the disconnect lowers it to 2 and keeps the address and
    // facility for the other users.
    WriteRecord("2");
    Server &s = NewServer();
    // No server dialog: the record names the server; the codes are asked.
    Robot::Get().OnModal("dlgLogin", [](zor::Form &f) {
        auto &r = Robot::Get();
        r.Retype(f, "txtAccessCode", "clin1234");
        r.Retype(f, "txtVerifyCode", "clin!5678");
        r.Click(f, "cmdOK");
    });
    ASSERT_TRUE(Connect(s));
    EXPECT_EQ(Flag(s, &IServer::get_Connections), 3);
    EXPECT_EQ(RecordValue("RefCount"), "3");
    EXPECT_EQ(Get(s, &IServer::get_DUZ2), "1");

    Disconnect(s);
    EXPECT_EQ(RecordValue("RefCount"), "2");
    EXPECT_EQ(RecordValue("ServerAddress"), "127.0.0.1");
    EXPECT_EQ(RecordValue("Facility"), "NORTHSIDE CLINIC");
}

TEST_F(ConnectionRecordTest, RecordFailingATestIsIgnored) {
    WriteRecord("1");
    // A blank DUZ2 is enough for the record not to be used, so the server dialog shows; cancelling
    // it fails the Connect, while Connections still reports the stored count of 1.
    SetRecordValue("DUZ2", " ");
    Server &s = NewServer();
    Robot::Get().OnModal("dlgServerLogin", [](zor::Form &f) { Robot::Get().Click(f, "cmdCancel"); });
    EXPECT_FALSE(Connect(s));
    EXPECT_EQ(Flag(s, &IServer::get_Connections), 1);
}

TEST_F(ConnectionRecordTest, DeveloperModeKeepsTheLastUsersRecord) {
    Server &s = NewServer();
    // Developer mode set to -1: after the disconnect, RefCount and the address stay as this user
    // left them.
    s.put_DeveloperMode(-1);
    s.put_Server("127.0.0.1");
    s.put_ServerPort(standIn->port());
    s.put_AccessCode("CLIN1234");
    s.put_VerifyCode("CLIN!5678");
    ASSERT_TRUE(Connect(s));
    Disconnect(s);
    EXPECT_EQ(RecordValue("RefCount"), "1");
    EXPECT_EQ(RecordValue("ServerAddress"), "127.0.0.1");
}

TEST_F(ConnectionRecordTest, ClearConnections) {
    Server &s = SignedOn();
    // While the connection is open, ClearConnections leaves the record alone; once closed, it
    // zeroes a count of 4 written by others and blanks the fields.
    s.ClearConnections(); // open: nothing changes
    EXPECT_EQ(RecordValue("RefCount"), "1");
    Disconnect(s);
    WriteRecord("4");
    s.ClearConnections();
    EXPECT_EQ(RecordValue("RefCount"), "0");
    for (const char *name : {"ServerAddress", "AccessCode", "VerifyCode", "Facility", "DUZ2"})
        EXPECT_EQ(RecordValue(name), " ") << name;
}

TEST_F(ConnectionRecordTest, NoSharingWithoutAutoConnect) {
    WriteRecord("3");
    Server &s = NewServer();
    // With AutoConnect 0 the record is neither read nor counted: Connections reports 0 and the
    // other count of 3 survives the disconnect.
    s.put_AutoConnect(0);
    s.put_Server("127.0.0.1");
    s.put_ServerPort(standIn->port());
    s.put_AccessCode("CLIN1234");
    s.put_VerifyCode("CLIN!5678");
    ASSERT_TRUE(Connect(s));
    EXPECT_EQ(Flag(s, &IServer::get_Connections), 0);
    Disconnect(s);
    // Another process's count is not this process's to lower.
    EXPECT_EQ(RecordValue("RefCount"), "3");
}

TEST_F(ConnectionRecordTest, StoredPortsNeedBothNumbers) {
    struct Case {
        const char *serverPort, *telnetPort;
        int wantServer, wantTelnet;
    };
    // Stored ports are taken only as a pair, each a number from 1 to 65535; any other case leaves
    // both at 8000 and 23, e.g. ServerPort 9000 with TelnetPort 70000 keeps 8000.
    const Case cases[] = {
        {"9000", nullptr, 8000, 23},
        {"9000", "0", 8000, 23},
        {"0", "2323", 8000, 23},
        {"9000", "2323", 9000, 2323},
        // No port has these numbers: the record names none.
        {"99999999999999999999", "2323", 8000, 23},
        {"9000", "70000", 8000, 23},
        {"-9000", "2323", 8000, 23},
    };
    for (const Case &c : cases) {
        // Each case starts from an empty store; its Server joins servers and is disconnected in
        // TearDown.
        ClearStore();
        SetRecordValue("ServerPort", c.serverPort);
        if (c.telnetPort) SetRecordValue("TelnetPort", c.telnetPort);
        Server &s = NewServer();
        s.put_AutoConnect(0);
        Robot::Get().OnModal("dlgServerLogin", [](zor::Form &f) { Robot::Get().Click(f, "cmdCancel"); });
        EXPECT_FALSE(Connect(s));
        EXPECT_EQ(Number(s, &IServer::get_ServerPort), c.wantServer) << c.serverPort;
        EXPECT_EQ(Number(s, &IServer::get_TelnetPort), c.wantTelnet) << c.serverPort;
    }
}

TEST_F(ConnectionRecordTest, ReconnectsAfterTheServerDropsAReadAndSendsItAgain) {
    std::atomic<int> lists{0};
    standIn->registerProcedure("WEX GENLIST", [&](varnix::Session &, const varnix::Request &) {
        ++lists;
        return varnix::CountedReply({"ROW"});
    });
    Server &s = SignedOn();
    // With no argument the request is lost before it runs: the count ends at 1 and a full reply
    // comes back, so the request was sent again after the reconnect, and the reconnect adds
    // nothing to RefCount.
    standIn->dropNextRequest();
    std::string reply = Execute(s, "WEX GENLIST^200^^^^^^^^^^ID^^");
    EXPECT_EQ(reply, varnix::CountedReply({"ROW"}) + "\x04");
    EXPECT_EQ(lists.load(), 1);
    EXPECT_EQ(Flag(s, &IServer::get_IsOpen), -1);
    // The same process is counted once in the shared record.
    EXPECT_EQ(RecordValue("RefCount"), "1");
    EXPECT_EQ(Flag(s, &IServer::get_Connections), 1);
    Disconnect(s);
    EXPECT_EQ(RecordValue("RefCount"), "0");
}

TEST_F(ConnectionRecordTest, LostSaveIsNotFiledTwice) {
    std::atomic<int> filings{0};
    standIn->registerProcedure("WEX FILER", [&](varnix::Session &, const varnix::Request &) {
        ++filings;
        return std::string("1^");
    });
    Server &s = SignedOn();
    // Filed on the server, but the answer never comes back.
    standIn->dropNextRequest(true);
    EXPECT_EQ(Execute(s, "WEX FILER^9000001^.01\x19+1^NEW^"), "");
    EXPECT_EQ(filings.load(), 1);
    // The connection is back for the next request.
    EXPECT_EQ(Flag(s, &IServer::get_IsOpen), -1);
    EXPECT_EQ(Execute(s, "ZOR UNKNOWN^").empty(), false);
    EXPECT_EQ(filings.load(), 1);
}

TEST_F(ConnectionRecordTest, ServerGoneForGood) {
    Server &s = SignedOn();
    // Once the server has stopped, the failed reconnect shows one message box, records the socket
    // error as LastError and leaves the Server closed, so the second Execute makes no further
    // attempt.
    standIn->stop();
    Robot::Get().ExpectMsgBox("Couldn't connect to 127.0.0.1", zor::vbOK);
    EXPECT_EQ(Execute(s, "WEX GETDE^200^.01^"), "");
    EXPECT_EQ(Flag(s, &IServer::get_IsOpen), 0);
    EXPECT_EQ(Get(s, &IServer::get_LastError), "Connection refused");
    EXPECT_EQ(Execute(s, "WEX GETDE^200^.01^"), ""); // closed now: no new attempt
}

TEST_F(ConnectionRecordTest, ReplyInSmallPieces) {
    standIn->registerProcedure("ZOR ECHO", [](varnix::Session &, const varnix::Request &r) {
        return varnix::CountedReply({r.piece(2)});
    });
    // The reply arrives in pieces of 7 bytes, so the 300-character echo checks that the client
    // keeps reading until byte 4 ends the reply.
    standIn->setReplyChunkSize(7);
    Server &s = SignedOn();
    std::string text(300, 'q');
    EXPECT_EQ(Execute(s, "ZOR ECHO^" + text), varnix::CountedReply({text}) + "\x04");
}

TEST_F(ConnectionRecordTest, ByeOnDisconnect) {
    Server &s = SignedOn();
    EXPECT_EQ(standIn->sessionCount(), 1);
    // The disconnect sends "#BYE#" and clears the user fields and the connected port; Execute on
    // the closed Server sends nothing.
    Disconnect(s);
    EXPECT_TRUE(WaitForLog(*standIn, "#BYE#"));
    EXPECT_EQ(Execute(s, "WEX GENLIST^"), ""); // closed: nothing is sent
    EXPECT_EQ(Get(s, &IServer::get_UserName), "");
    EXPECT_EQ(Get(s, &IServer::get_DUZ), "");
    EXPECT_EQ(Get(s, &IServer::get_LocalAddress), "");
    EXPECT_EQ(Number(s, &IServer::get_ConnectedPort), 0);
}

TEST_F(ConnectionRecordTest, RecordSetsGetTheirOwnIds) {
    Server &s = NewServer();
    // IDs begin with the card address with its blanks removed: a card address "00 1A" would give
    // IDs starting "001A"; rfind(compact, 0) == 0 tests that start.
    std::string card = Get(s, &IServer::get_CardAddress);
    std::string a = s.NewFileObjectID(), b = s.NewFileObjectID();
    EXPECT_NE(a, b);
    EXPECT_EQ(a.find(' '), std::string::npos);
    std::string compact;
    for (char c : card)
        if (c != ' ') compact += c;
    EXPECT_EQ(a.rfind(compact, 0), 0u);

    std::shared_ptr<zor::com::Object> first, second;
    ASSERT_EQ(s.CreateFileObject(first), zor::com::kOk);
    ASSERT_TRUE(zor::com::QueryInterface<IMFile>(first));
    // The Server keeps the latest file object alive after the caller releases it, and drops it
    // only when the next one is created.
    std::weak_ptr<zor::com::Object> watch = first;
    first.reset();
    EXPECT_FALSE(watch.expired()); // the Server still holds the latest one
    ASSERT_EQ(s.CreateFileObject(second), zor::com::kOk);
    EXPECT_TRUE(watch.expired());
    EXPECT_NE(second, nullptr);
}

TEST_F(ConnectionRecordTest, ScramblersThroughTheServer) {
    Server &s = NewServer();
    std::string a, b, c;
    // The two task codes give the same scrambling for "abc"; letters keep their case, and an empty
    // input gives an empty result.
    s.EncriptString("abc", taskVerify, a);
    s.EncriptString("abc", taskSig, b);
    EXPECT_EQ(a, b);
    s.EncriptString("ABC", taskVerify, c);
    EXPECT_NE(a, c); // not put in capitals
    s.EncriptString("", 0, a);
    EXPECT_EQ(a, "");
    // EncriptSig ignores case ("abc" and "ABC" agree) and always gives 20 characters in these
    // cases.
    s.EncriptSig("abc", a);
    s.EncriptSig("ABC", b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.size(), 20u);
}

// The program's road: the class by its identifier, sign-on through the
// dialogs, a procedure, a dropped connection survived, and goodbye.
TEST_F(ConnectionRecordTest, ServerMadeByProgramIdentifier) {
    std::string error;
    // The library is registered first; only then can objects be made from program identifiers,
    // with or without the version suffix.
    std::string library = zor::com::FindLibrary("vantor");
    ASSERT_FALSE(library.empty());
    ASSERT_EQ(zor::com::RegisterLibrary(library, &error), zor::com::kOk) << error;
    for (const char *id : {"Vantor.Server", "Vantor.MFile.1", "Vantor.StrMap.1"})
        EXPECT_TRUE(zor::com::CreateObject(id, &error)) << id << ": " << error;
    auto server = zor::com::CreateObjectAs<IServer>("Vantor.Server.1", &error);
    ASSERT_TRUE(server) << error;

    standIn->registerProcedure("ZOR ECHO", [](varnix::Session &, const varnix::Request &r) {
        return varnix::CountedReply({r.piece(2)});
    });
    std::string text = "127.0.0.1 PORT=" + port;
    Robot::Get().OnModal("dlgServerLogin", [&](zor::Form &f) {
        auto &r = Robot::Get();
        r.Get<zor::ComboBox>(f, "cboServer").SetText(text);
        r.Retype(f, "txtAccessCode", "CLIN1234");
        r.Retype(f, "txtVerifyCode", "CLIN!5678");
        r.Click(f, "cmdOK");
    });
    ASSERT_TRUE(Connect(*server));
    EXPECT_EQ(Execute(*server, "ZOR ECHO^hello"), varnix::CountedReply({"hello"}) + "\x04");
    // Unlike WEX GENLIST in the reconnect test, the lost echo is not sent again, yet the next
    // request is answered over the reopened connection.
    standIn->dropNextRequest();
    EXPECT_EQ(Execute(*server, "ZOR ECHO^lost"), ""); // may have changed data: not resent
    EXPECT_EQ(Execute(*server, "ZOR ECHO^again"), varnix::CountedReply({"again"}) + "\x04");
    Disconnect(*server);
    EXPECT_EQ(Flag(*server, &IServer::get_IsOpen), 0);
}

} // namespace
