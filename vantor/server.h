// The Server object: the connection with the server, sign-on, the shared
// connection record and the record-set maker.
#pragma once

#include "platform/net/socket.h"
#include "vantor/connectionnumber.h"
#include "vantor/imfile.h"
#include "vantor/iserver.h"
#include "vantor/signon.h"
#include "vantor/signonui.h"
#include "vantor/wire.h"

#include <memory>
#include <string>
#include <vector>

namespace vantor {

class Server : public IServer, public ConnectionNumber {
public:
    Server();
    // With another user interface in place of the dialogs.
    explicit Server(std::unique_ptr<SignOnUi> ui);
    ~Server() override;

    long put_AccessCode(const std::string &newVal) override;
    long put_VerifyCode(const std::string &newVal) override;
    long get_IsOpen(int16_t &pVal) override;
    long put_IsOpen(int16_t newVal) override;
    long get_ServerPort(int32_t &pVal) override;
    long put_ServerPort(int32_t newVal) override;
    long get_Server(std::string &pVal) override;
    long put_Server(const std::string &newVal) override;
    long get_UserName(std::string &pVal) override;
    long get_DUZ(std::string &pVal) override;
    long get_DUZ2(std::string &pVal) override;
    long get_Facility(std::string &pVal) override;
    long get_LocalAddress(std::string &pVal) override;
    long get_ConnectedPort(int32_t &pVal) override;
    long get_QorvelAppID(std::string &pVal) override;
    long put_QorvelAppID(const std::string &newVal) override;
    long get_UCI(std::string &pVal) override;
    long put_UCI(const std::string &newVal) override;
    long get_Connections(int16_t &pVal) override;
    long get_AutoConnect(int16_t &pVal) override;
    long put_AutoConnect(int16_t newVal) override;
    long get_DeveloperMode(int16_t &pVal) override;
    long put_DeveloperMode(int16_t newVal) override;
    long Connect(int16_t &RetVal) override;
    long Disconnect(int16_t &RetVal) override;
    long ClearConnections() override;
    long Execute(const std::string &sString, std::string &sRet) override;
    long get_CardAddress(std::string &pVal) override;
    long get_LastError(std::string &pVal) override;
    long EncriptString(const std::string &sString, int32_t nEnum, std::string &sRet) override;
    long CreateFileObject(std::shared_ptr<zor::com::Object> &pObj) override;
    long EncriptSig(const std::string &sString, std::string &sRet) override;
    long get_TelnetPort(int32_t &pVal) override;
    long put_TelnetPort(int32_t newVal) override;

    long long CallbackNumber() const override { return callbackNumber_; }

    // The storage name of a new record set: card address without blanks,
    // day, hour, minute, second, milliseconds, then process id and a counter
    // of this process so two record sets never share one.
    std::string NewFileObjectID();

private:
    // A code as held: typed (plain) codes are put in capitals and scrambled
    // before they are sent; codes from an earlier sign-on go as they are.
    struct Code {
        std::string text;
        bool scrambled = false;
    };

    bool ConnectToServer(std::string &server, Code &access, Code &verify, std::string &uci,
                         bool automatic);
    bool OpenCallback(const std::string &server);
    void FailAttempt(const std::string &error, const std::string &message);
    SignOnResult SignOn(Code &access, Code &verify, bool &malformed);
    bool ChangeVerifyCode(Code &verify, std::string &reply);
    std::string ChooseDivision(const std::string &divisionList);
    void EndSignOn();

    bool SendRequest(const std::string &text);
    void ReceiveReply(std::string &reply);
    std::string ReadReply();
    void ReadReply(std::string &reply);
    void PumpBeforeReply();
    void DropCallback();

    // Connection record and server list.
    std::vector<std::string> LoadServerList();
    void RememberServer(const std::string &server, const std::vector<std::string> &list);
    void LoadPorts();
    void SavePorts();
    void LoadSharedConnection();
    void SaveSharedConnection();
    int ReadRefCount();
    void ReleaseSharedConnection();
    void ClearSharedRecord();

    std::unique_ptr<SignOnUi> ui_;

    Code accessCode_;
    Code verifyCode_;
    std::string server_;
    std::string userName_;
    std::string duz_;
    std::string duz2_;
    std::string facility_;
    std::string localAddress_;
    std::string qorvelAppId_;
    std::string uci_;
    std::string cardAddress_;
    std::string lastError_;
    bool isOpen_ = false;
    bool autoConnect_ = true;
    bool developerMode_ = false;
    int serverPort_ = 8000;
    int telnetPort_ = 23;
    int connectedPort_ = 0;
    short connections_ = 0;
    short sharedCount_ = 0;
    bool countedInRecord_ = false; // this process added itself to "RefCount"
    zor::net::Socket callback_;
    long long callbackNumber_ = 0; // of callback_; a new one is a new session on the server
    ChunkReader chunks_; // what has arrived on callback_ and is not yet read
    ReplyAssembler reply_; // the reply being read, in the room of the last
    std::string lastRequest_;
    std::string signOnData_;
    std::shared_ptr<IMFile> latestRecordSet_;
    bool busy_ = false; // a reply is being awaited
    int listenerPort_ = 0;
    int fileObjectCounter_ = 0;
};

} // namespace vantor
