/*
 * Declares the text converters, a scripted IServer that record-set tests drive, and Rs, a thin
 * wrapper for reading a record set. Tests queue replies with Reply, which runs Wire and appends
 * the end byte. The record set calls Execute, which takes those replies in order, and the test
 * then reads requests. Only Execute, the IsOpen pair and CreateFileObject act; the other overrides
 * return 0. Rs getters fill their outputs with "?", -99 or 99 first, so a test can tell a written
 * empty value from an untouched one.
 */
#pragma once
// A stand-in for the Server in record-set tests: it keeps every request it
// is handed and answers from a script or from queued replies, so the tests
// can check the exact bytes a record set sends and feed it exact replies.

#include "vantor/imfile.h"
#include "vantor/iserver.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace vantor::recordset_support {

// Builds wire text with visible stand-ins: "{RS}" char 30, "{LS}" char 175,
// "{IS}" char 20, "{NS}" char 25, "{RV}" char 15, "{FF}" char 255,
// "{EOT}" char 4.
std::string Wire(const std::string &text);
// The reverse, for readable failure messages.
std::string Visible(const std::string &bytes);

class ScriptServer : public IServer {
public:
    // Holds every string passed to Execute, in order, whether or not the server is open. Tests
    // clear it to count only later requests.
    std::vector<std::string> requests;
    std::deque<std::string> replies;      // answered in order when no script is set
    // When set, the script answers every request from the request text, and the queued replies
    // wait unused.
    std::function<std::string(const std::string &)> script;
    // When open is false, Execute answers every request with an empty reply.
    bool open = true;

    // Queues a reply; the end byte 4 is added.
    void Reply(const std::string &wireText) { replies.push_back(Wire(wireText) + '\x04'); }
    // Gives an empty string when nothing has been sent yet.
    std::string LastRequest() const { return requests.empty() ? std::string() : requests.back(); }

    long Execute(const std::string &sString, std::string &sRet) override;
    // Reports -1 for open and 0 for closed, the same flag values Rs tests with == -1.
    long get_IsOpen(int16_t &pVal) override {
        pVal = open ? -1 : 0;
        return 0;
    }
    // Any nonzero value counts as open.
    long put_IsOpen(int16_t newVal) override {
        open = newVal != 0;
        return 0;
    }
    long CreateFileObject(std::shared_ptr<zor::com::Object> &pObj) override;

    // The rest is not used by record sets.
    long put_AccessCode(const std::string &) override { return 0; }
    long put_VerifyCode(const std::string &) override { return 0; }
    // The comma operator sets the output to 0 and then returns 0.
    long get_ServerPort(int32_t &p) override { return p = 0, 0; }
    long put_ServerPort(int32_t) override { return 0; }
    long get_Server(std::string &) override { return 0; }
    long put_Server(const std::string &) override { return 0; }
    long get_UserName(std::string &) override { return 0; }
    long get_DUZ(std::string &) override { return 0; }
    long get_DUZ2(std::string &) override { return 0; }
    long get_Facility(std::string &) override { return 0; }
    long get_LocalAddress(std::string &) override { return 0; }
    long get_ConnectedPort(int32_t &p) override { return p = 0, 0; }
    long get_QorvelAppID(std::string &) override { return 0; }
    long put_QorvelAppID(const std::string &) override { return 0; }
    long get_UCI(std::string &) override { return 0; }
    long put_UCI(const std::string &) override { return 0; }
    long get_Connections(int16_t &p) override { return p = 0, 0; }
    long get_AutoConnect(int16_t &p) override { return p = 0, 0; }
    long put_AutoConnect(int16_t) override { return 0; }
    long get_DeveloperMode(int16_t &p) override { return p = 0, 0; }
    long put_DeveloperMode(int16_t) override { return 0; }
    long Connect(int16_t &r) override { return r = -1, 0; }
    long Disconnect(int16_t &r) override { return r = -1, 0; }
    long ClearConnections() override { return 0; }
    long get_CardAddress(std::string &) override { return 0; }
    long get_LastError(std::string &) override { return 0; }
    long EncriptString(const std::string &, int32_t, std::string &) override { return 0; }
    long EncriptSig(const std::string &, std::string &) override { return 0; }
    long get_TelnetPort(int32_t &p) override { return p = 23, 0; }
    long put_TelnetPort(int32_t) override { return 0; }
};

// Short reads of a record set for tests.
struct Rs {
    // Copies of Rs share the one record set. Releasing the last copy sends nothing to the server,
    // as ReleaseSendsNothingAndNullServerKeepsBinding checks.
    std::shared_ptr<IMFile> f;

    // Lets tests call the record set directly, as in rs->put_File("200").
    IMFile *operator->() const { return f.get(); }
    // The long status each getter returns is ignored; only the output value is checked.
    std::string Text(long (IMFile::*get)(std::string &)) const {
        std::string s = "?";
        (f.get()->*get)(s);
        return s;
    }
    int32_t Int(long (IMFile::*get)(int32_t &)) const {
        int32_t n = -99;
        (f.get()->*get)(n);
        return n;
    }
    int16_t Flag(long (IMFile::*get)(int16_t &)) const {
        int16_t b = 99;
        (f.get()->*get)(b);
        return b;
    }
    std::string Value(const std::string &name, const std::string &iens = "") const {
        std::string s = "?";
        f->get_Value(name, iens, s);
        return s;
    }
    void Put(const std::string &name, const std::string &iens, const std::string &value) const {
        f->put_Value(name, iens, value);
    }
    // Only -1 counts as true. Any other value, including an untouched 99, reads as false.
    bool Open() const {
        int16_t b = 99;
        f->OpenFile(b);
        return b == -1;
    }
    bool More() const {
        int16_t b = 99;
        f->GetMore(b);
        return b == -1;
    }
    bool Close() const {
        int16_t b = 99;
        f->CloseFile(b);
        return b == -1;
    }
    // Reading LastError empties it, so a second Error() gives "".
    std::string Error() const { return Text(&IMFile::get_LastError); }
    int32_t Count() const { return Int(&IMFile::get_RecordCount); }
    int32_t Current() const { return Int(&IMFile::get_CurrentIndex); }
    bool Bof() const { return Flag(&IMFile::get_BOF) == -1; }
    bool Eof() const { return Flag(&IMFile::get_EOF) == -1; }
    bool IsMore() const { return Flag(&IMFile::get_IsMore) == -1; }
    bool IsOpen() const { return Flag(&IMFile::get_IsFileOpen) == -1; }
    std::string Keys(const std::string &name) const {
        std::string s = "?";
        f->get_Keys(name, s);
        return s;
    }
    std::string Iens(const std::string &name) const {
        std::string s = "?";
        f->get_IENS(name, s);
        return s;
    }
    int32_t ValueCount(const std::string &name) const {
        int32_t n = -99;
        f->get_ValueCount(name, n);
        return n;
    }
    // Returns the count that CreateFieldSet writes, or -99 if it writes nothing.
    int32_t FieldSet(const std::string &name) const {
        int32_t n = -99;
        f->CreateFieldSet(name, n);
        return n;
    }
    std::string FieldSetVal(int n) const {
        std::string s = "?";
        f->get_FieldSetVal(n, s);
        return s;
    }
    std::string FieldSetIENs(int n) const {
        std::string s = "?";
        f->get_FieldSetIENs(n, s);
        return s;
    }
    bool Seek(const std::string &name, const std::string &value) const {
        int16_t b = 99;
        f->SeekValue(name, value, b);
        return b == -1;
    }
    std::string Def(const std::string &name) const {
        std::string s = "?";
        f->get_FieldDef(name, s);
        return s;
    }
};

} // namespace vantor::recordset_support
