#pragma once
// Server ("Vantor.Server.1", "Vantor.Server"): a client process's one
// connection with the server. Connect chooses the server, signs the user on
// (its own dialogs: server, codes, division, verify-code change) and opens
// the call-back connection; Execute sends one request and hands back the
// whole reply, end byte 4 included; Disconnect sends "#BYE#" and releases
// the shared connection record.
//
// Every member returns a status (zor::com::kOk; only CreateFileObject can
// fail) and hands its result back through its last argument. Flags are -1
// (true) and 0 (false). Texts are 8-bit (Latin-1) bytes. Reading LastError
// empties it. Execute on a closed connection hands back empty text, as does
// a request lost with the connection that could have changed data (it is
// never sent twice).
//
// All calls come from the thread that made the object (the UI thread).

#include "platform/com/com.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vantor {

class IMFile;

// Second argument of EncriptString; accepted and not used.
enum taskEncript { taskVerify = 0, taskSig = 1 };

class IServer : public virtual zor::com::Object {
public:
    // Plain codes; Connect puts typed codes in capitals and scrambles them.
    virtual long put_AccessCode(const std::string &newVal) = 0;
    virtual long put_VerifyCode(const std::string &newVal) = 0;
    // True while the connection is open; put sets the flag alone.
    virtual long get_IsOpen(int16_t &pVal) = 0;
    virtual long put_IsOpen(int16_t newVal) = 0;
    // The server's listener port (8000 by default).
    virtual long get_ServerPort(int32_t &pVal) = 0;
    virtual long put_ServerPort(int32_t newVal) = 0;
    // Server text; one set before Connect is used without the server dialog.
    virtual long get_Server(std::string &pVal) = 0;
    virtual long put_Server(const std::string &newVal) = 0;
    // Signed-on user's name and number, chosen division's number and name.
    virtual long get_UserName(std::string &pVal) = 0;
    virtual long get_DUZ(std::string &pVal) = 0;
    virtual long get_DUZ2(std::string &pVal) = 0;
    virtual long get_Facility(std::string &pVal) = 0;
    // Client's dotted address as sent to the server.
    virtual long get_LocalAddress(std::string &pVal) = 0;
    // Call-back listener's port of the open connection.
    virtual long get_ConnectedPort(int32_t &pVal) = 0;
    // A text stored for the client; nothing here reads it.
    virtual long get_QorvelAppID(std::string &pVal) = 0;
    virtual long put_QorvelAppID(const std::string &newVal) = 0;
    // Server partition named when connecting (empty by default).
    virtual long get_UCI(std::string &pVal) = 0;
    virtual long put_UCI(const std::string &newVal) = 0;
    // Processes sharing the connection record, this one included; 0 unless
    // AutoConnect was on at Connect.
    virtual long get_Connections(int16_t &pVal) = 0;
    // Join or share the connection record (default true). Ignored while open.
    virtual long get_AutoConnect(int16_t &pVal) = 0;
    virtual long put_AutoConnect(int16_t newVal) = 0;
    // Keep the shared record when the last user leaves (default false).
    // Ignored while open.
    virtual long get_DeveloperMode(int16_t &pVal) = 0;
    virtual long put_DeveloperMode(int16_t newVal) = 0;
    // Connects and signs on; true when the connection is open. After false
    // LastError may tell why.
    virtual long Connect(int16_t &RetVal) = 0;
    // Always true.
    virtual long Disconnect(int16_t &RetVal) = 0;
    // Resets the shared connection record; does nothing while open.
    virtual long ClearConnections() = 0;
    // Request in, whole reply out (byte 4 included); empty when closed or lost.
    virtual long Execute(const std::string &sString, std::string &sRet) = 0;
    // Text identifying this machine, read when the object was made.
    virtual long get_CardAddress(std::string &pVal) = 0;
    // Text of the last connection failure; reading it empties it.
    virtual long get_LastError(std::string &pVal) = 0;
    // The code scrambler on the text as given (not put in capitals).
    virtual long EncriptString(const std::string &sString, int32_t nEnum, std::string &sRet) = 0;
    // A new record set bound to this Server, with its own object ID. The
    // Server must outlive it.
    virtual long CreateFileObject(std::shared_ptr<zor::com::Object> &pObj) = 0;
    // The signature scrambler.
    virtual long EncriptSig(const std::string &sString, std::string &sRet) = 0;
    // Telnet port of the server host (23 by default).
    virtual long get_TelnetPort(int32_t &pVal) = 0;
    virtual long put_TelnetPort(int32_t newVal) = 0;
};

} // namespace vantor
