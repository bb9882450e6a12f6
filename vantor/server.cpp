/*
 * Runs one client session against a remote listener, with properties holding the server, the ports
 * and the codes. Connect opens a callback connection: it connects out, sends its own listening
 * address, and accepts the server's connection back. It then signs on with scrambled codes and
 * picks a division. Execute sends one framed request at a time and reads its reply while pumping
 * Qt events, reconnecting for read-only requests when the link drops. Execute does nothing until a
 * session is open, Disconnect sends the goodbye frame and clears the session values, and with
 * AutoConnect the server and connection count come from and return to a shared record.
 */
#include "vantor/server.h"

#include "vantor/factories.h"
#include "vantor/pieces.h"
#include "vantor/scrambler.h"
#include "vantor/testsupport.h"
#include "vantor/wire.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <ctime>
#include <thread>
#include <unistd.h>

namespace vantor {

std::string ReadCardAddress(); // cardaddress.cpp

namespace {

// The object model's true is -1; getters report flags through ServerFlag, while setters take any
// nonzero value as true.
constexpr int16_t kTrue = -1;
constexpr int16_t kFalse = 0;
int16_t ServerFlag(bool b) { return b ? kTrue : kFalse; }

// The accept loop stops after this many calls even when time is left.
constexpr int kAcceptCalls = 10001;
constexpr int kPumpPasses = 1000;
// A lost connection is given this many new connections per request.
constexpr int kReconnections = 2;

const char *kWrongPair = "Not a valid ACCESS CODE/VERIFY CODE pair.";
const char *kSecurityCheckFailed = "Security Check Failed!";
const char *kMalformedSignOn = "The server's answer to the sign-on could not be read.";

// Requests that only read: safe to send again after a lost connection.
bool IsReadOnlyRequest(const std::string &text) {
    // Only the first "^" piece, the request name, is compared: "WEX GETDE^12" counts as read-only.
    std::string name = Piece(text, "^", 1);
    return name == "WEX GETDE" || name == "WEX GENLIST";
}

bool IsLoopback(const std::string &address) { return address.rfind("127.", 0) == 0; }

// Process-wide waits that testsupport can change. WaitedTotal sums the seconds spent in
// PumpBeforeReply, and ResetWaits leaves it alone.
int ReplyWaitMs = 100;
int CallbackWaitMs = 30000;
bool PumpUntilIdleOn = false;
double WaitedTotal = 0;

} // namespace

namespace testsupport {
// A negative reply wait becomes 0, meaning no sleep; the callback wait is kept at 1 ms or more.
void SetReplyWait(int milliseconds) { ReplyWaitMs = milliseconds < 0 ? 0 : milliseconds; }
int ReplyWait() { return ReplyWaitMs; }
void SetCallbackWait(int milliseconds) { CallbackWaitMs = milliseconds < 1 ? 1 : milliseconds; }
int CallbackWait() { return CallbackWaitMs; }
void SetPumpUntilIdle(bool on) { PumpUntilIdleOn = on; }
bool PumpUntilIdle() { return PumpUntilIdleOn; }
double WaitedSeconds() { return WaitedTotal; }
void ResetWaits() {
    ReplyWaitMs = 100;
    CallbackWaitMs = 30000;
    PumpUntilIdleOn = false;
}
} // namespace testsupport

Server::Server() : Server(MakeDialogUi()) {}

// The card address is read once here and later goes into every file object ID.
Server::Server(std::unique_ptr<SignOnUi> ui) : ui_(std::move(ui)) { cardAddress_ = ReadCardAddress(); }

Server::~Server() {
    // Neither "#BYE#" nor the shared record: the client disconnects first.
    latestRecordSet_.reset();
}

// ---- properties ----------------------------------------------------------

long Server::put_AccessCode(const std::string &newVal) {
    // A code set through the property is held as plain text; SignOn scrambles it before sending.
    accessCode_ = {newVal, false};
    return zor::com::kOk;
}
long Server::put_VerifyCode(const std::string &newVal) {
    verifyCode_ = {newVal, false};
    return zor::com::kOk;
}
long Server::get_IsOpen(int16_t &pVal) {
    pVal = ServerFlag(isOpen_);
    return zor::com::kOk;
}
long Server::put_IsOpen(int16_t newVal) {
    isOpen_ = newVal != 0;
    return zor::com::kOk;
}
long Server::get_ServerPort(int32_t &pVal) {
    pVal = serverPort_;
    return zor::com::kOk;
}
long Server::put_ServerPort(int32_t newVal) {
    serverPort_ = newVal;
    return zor::com::kOk;
}
long Server::get_Server(std::string &pVal) {
    pVal = server_;
    return zor::com::kOk;
}
long Server::put_Server(const std::string &newVal) {
    server_ = newVal;
    return zor::com::kOk;
}
long Server::get_UserName(std::string &pVal) {
    pVal = userName_;
    return zor::com::kOk;
}
long Server::get_DUZ(std::string &pVal) {
    pVal = duz_;
    return zor::com::kOk;
}
long Server::get_DUZ2(std::string &pVal) {
    pVal = duz2_;
    return zor::com::kOk;
}
long Server::get_Facility(std::string &pVal) {
    pVal = facility_;
    return zor::com::kOk;
}
long Server::get_LocalAddress(std::string &pVal) {
    pVal = localAddress_;
    return zor::com::kOk;
}
long Server::get_ConnectedPort(int32_t &pVal) {
    pVal = connectedPort_;
    return zor::com::kOk;
}
long Server::get_QorvelAppID(std::string &pVal) {
    pVal = qorvelAppId_;
    return zor::com::kOk;
}
long Server::put_QorvelAppID(const std::string &newVal) {
    qorvelAppId_ = newVal;
    return zor::com::kOk;
}
long Server::get_UCI(std::string &pVal) {
    pVal = uci_;
    return zor::com::kOk;
}
long Server::put_UCI(const std::string &newVal) {
    uci_ = newVal;
    return zor::com::kOk;
}
long Server::get_Connections(int16_t &pVal) {
    pVal = connections_;
    return zor::com::kOk;
}
long Server::get_AutoConnect(int16_t &pVal) {
    pVal = ServerFlag(autoConnect_);
    return zor::com::kOk;
}
long Server::put_AutoConnect(int16_t newVal) {
    // Ignored while a session is open, though the call still reports kOk.
    if (!isOpen_) autoConnect_ = newVal != 0;
    return zor::com::kOk;
}
long Server::get_DeveloperMode(int16_t &pVal) {
    pVal = ServerFlag(developerMode_);
    return zor::com::kOk;
}
long Server::put_DeveloperMode(int16_t newVal) {
    if (!isOpen_) developerMode_ = newVal != 0;
    return zor::com::kOk;
}
long Server::get_CardAddress(std::string &pVal) {
    pVal = cardAddress_;
    return zor::com::kOk;
}
long Server::get_LastError(std::string &pVal) {
    // Reading LastError empties it: the swap hands the text over and leaves lastError_ empty.
    pVal.clear();
    pVal.swap(lastError_);
    return zor::com::kOk;
}
long Server::get_TelnetPort(int32_t &pVal) {
    pVal = telnetPort_;
    return zor::com::kOk;
}
long Server::put_TelnetPort(int32_t newVal) {
    telnetPort_ = newVal;
    return zor::com::kOk;
}

// The numeric argument is not used; only ScrambleCode's form is produced.
long Server::EncriptString(const std::string &sString, int32_t, std::string &sRet) {
    sRet = ScrambleCode(sString);
    return zor::com::kOk;
}

long Server::EncriptSig(const std::string &sString, std::string &sRet) {
    sRet = vantor::EncriptSig(sString);
    return zor::com::kOk;
}

// ---- record sets ---------------------------------------------------------

std::string Server::NewFileObjectID() {
    using namespace std::chrono;
    // The ID joins the card address without blanks, a day-hour-minute-second stamp, unpadded
    // milliseconds, the process ID and a per-object counter, for example "001A" + "05143012" + "7"
    // + "-4321-1".
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%d%H%M%S", &local);
    long ms = static_cast<long>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return StripBlanks(cardAddress_) + stamp + std::to_string(ms) + "-" +
           std::to_string(static_cast<long>(getpid())) + "-" + std::to_string(++fileObjectCounter_);
}

long Server::CreateFileObject(std::shared_ptr<zor::com::Object> &pObj) {
    pObj.reset();
    // The previous record set is released first, so a failed creation leaves latestRecordSet_
    // empty.
    latestRecordSet_.reset();
    std::shared_ptr<IMFile> recordSet = NewMFile(this, NewFileObjectID());
    if (!recordSet) return zor::com::kErrClassNotAvailable;
    latestRecordSet_ = recordSet;
    pObj = recordSet;
    return zor::com::kOk;
}

// ---- connection ----------------------------------------------------------

long Server::Connect(int16_t &RetVal) {
    RetVal = ServerFlag(ConnectToServer(server_, accessCode_, verifyCode_, uci_, autoConnect_));
    return zor::com::kOk;
}

bool Server::ConnectToServer(std::string &server, Code &access, Code &verify, std::string &uci,
                             bool automatic) {
    // Works on copies of the codes and the server text; the caller's server string is written only
    // after success.
    std::string serverText = server;
    Code acc = access;
    Code ver = verify;
    // An automatic call switches AutoConnect on, so the shared record is read here and saved after
    // sign-on.
    if (automatic) autoConnect_ = true;

    if (isOpen_) {
        ui_->Message("Port Still Connected!", true);
        return false;
    }

    std::vector<std::string> servers = LoadServerList();
    sharedCount_ = 0;
    lastError_.clear();

    if (autoConnect_) {
        LoadSharedConnection();
        if (sharedCount_ != 0) serverText = server_;
        // Counts the processes in the shared record plus this one unless it is already counted
        // there: two others and not counted gives 3.
        connections_ = static_cast<short>(sharedCount_ + (countedInRecord_ ? 0 : 1));
    } else {
        LoadPorts();
    }

    ServerDialogData dialog;
    dialog.servers = servers;
    dialog.serverPort = serverPort_;
    dialog.telnetPort = telnetPort_;

    for (;;) {
        // An empty server text means asking through the dialog. Cancelling ends the attempt, and
        // an empty choice asks again.
        if (serverText.empty()) {
            if (!ui_->ServerDialog(dialog)) return false;
            dialog.again = true;
            serverText = dialog.server;
            acc = {dialog.accessCode, false};
            ver = {dialog.verifyCode, false};
            serverPort_ = dialog.serverPort;
            telnetPort_ = dialog.telnetPort;
            if (serverText.empty()) {
                ui_->Message("No SERVER was Chosen!", true);
                continue;
            }
            // Options written into the chosen server text may override the port and the UCI.
            ServerOptions options = ParseServerOptions(serverText);
            if (options.port) serverPort_ = *options.port;
            if (options.uci) uci = *options.uci;
        }
        if (OpenCallback(serverText)) break;
        // A failed callback clears the server so the dialog shows next time round, unless the call
        // is automatic, which gives up at once.
        serverText.clear();
        if (automatic) return false;
        dialog.serverPort = serverPort_;
        dialog.telnetPort = telnetPort_;
    }

    // Sign-on: up to three tries.
    SignOnResult result;
    bool malformed = false;
    int tries = 0;
    for (;;) {
        malformed = false;
        result = SignOn(acc, ver, malformed);
        if (result == SignOnResult::SignedOn) break;
        // Only a wrong pair is retried, at most three times and only while the user confirms the
        // message; every other outcome ends the loop.
        if (result == SignOnResult::WrongPair) {
            acc = {};
            ver = {};
            if (!ui_->Message(kWrongPair, true)) break;
            if (++tries >= 3) break;
            continue;
        }
        if (result == SignOnResult::Refused) {
            acc = {};
            ver = {};
            ui_->Message("The Zorvane Listener is not running!\r\n"
                         "Please contact the system manager with this information.",
                         false);
        }
        break;
    }
    // EndSignOn sends the goodbye frame and closes the callback. LastError then tells a wrong pair
    // from an unreadable answer, and is empty otherwise.
    if (result != SignOnResult::SignedOn) {
        EndSignOn();
        if (result == SignOnResult::WrongPair)
            lastError_ = kSecurityCheckFailed;
        else if (malformed)
            lastError_ = kMalformedSignOn;
        else
            lastError_.clear();
        return false;
    }

    // Division.
    userName_ = SignOnUserName(signOnData_);
    duz_ = SignOnDUZ(signOnData_);
    // An automatic reconnect keeps a division already chosen. With one division, the second ";"
    // piece of the list is the entry, and an entry "Main&500" gives facility "Main" and DUZ2
    // "500".
    if (!automatic || duz2_.empty()) {
        std::string list = SignOnDivisionList(signOnData_);
        std::string entry =
            DivisionCount(list) > 1 ? ChooseDivision(list) : Piece(list, ";", 2);
        facility_ = Piece(entry, "&", 1);
        duz2_ = Piece(entry, "&", 2);
    }
    isOpen_ = true;
    // The reply is read and discarded so that it cannot be taken as the answer to the next
    // request.
    if (SendRequest("WEX CFAC^" + duz2_)) ReadReply(); // content not used

    // ConnectedPort reports the local port the server called back on, not serverPort_.
    connectedPort_ = listenerPort_;
    RememberServer(serverText, servers);
    server = serverText;
    if (autoConnect_)
        SaveSharedConnection();
    else
        SavePorts();
    return true;
}

void Server::FailAttempt(const std::string &error, const std::string &message) {
    lastError_ = error;
    ui_->Message(message, false);
}

bool Server::OpenCallback(const std::string &server) {
    using zor::net::Socket;
    const std::string couldNot = "Couldn't connect to " + server;

    // This first connection only carries the address to call back; it is closed after the wait for
    // the callback.
    Socket first;
    long rc = first.Connect(ServerHost(server), serverPort_);
    if (rc != 0) {
        FailAttempt(SocketErrorText(static_cast<int>(rc)), couldNot);
        return false;
    }
    Socket listener;
    rc = listener.Listen(std::string(), 0, 5);
    if (rc != 0) {
        FailAttempt(SocketErrorText(static_cast<int>(rc)), couldNot);
        return false;
    }
    std::string listenAddress;
    int listenPort = 0;
    rc = listener.LocalAddress(listenAddress, listenPort);
    if (rc != 0) {
        FailAttempt(SocketErrorText(static_cast<int>(rc)), "Couldn't get socket for address ");
        return false;
    }
    std::string serverAddress, firstLocal;
    int serverPort = 0, firstPort = 0;
    first.PeerAddress(serverAddress, serverPort);
    first.LocalAddress(firstLocal, firstPort);
    std::string local;
    rc = zor::net::LocalHostAddress(local);
    // A success that gives an empty address is treated as failure code -1.
    if (rc == 0 && local.empty()) rc = -1;
    if (rc != 0) {
        FailAttempt(SocketErrorText(static_cast<int>(rc)), couldNot);
        return false;
    }
    // Many hosts name themselves with a loopback address; a server elsewhere
    // could never call that back. The address this connection left from can.
    if (IsLoopback(local) && !firstLocal.empty() && !IsLoopback(firstLocal)) local = firstLocal;
    std::string message = ConnectMessage(local, listenPort, uci_);
    // An empty message is reported with the message-size error text.
    if (message.empty()) {
        FailAttempt(SocketErrorText(zor::net::kErrMessageSize), couldNot);
        return false;
    }
    rc = first.SendAll(message);
    if (rc != 0) {
        FailAttempt(SocketErrorText(static_cast<int>(rc)), couldNot);
        return false;
    }

    // Only the server may call back: a connection from any other address
    // is closed and the wait goes on.
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(testsupport::CallbackWait());
    Socket accepted;
    bool ok = false;
    // Each accept waits only for the time still left. Failed accepts and callers from other
    // addresses are skipped, and the loop ends at the deadline, on a timeout, or after
    // kAcceptCalls calls.
    for (int call = 0; call < kAcceptCalls; ++call) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) break;
        std::string peer;
        Socket candidate;
        rc = listener.Accept(candidate, static_cast<int>(left), &peer);
        if (rc == zor::net::kErrTimedOut) break;
        if (rc != 0) continue;
        if (!CallbackPeerAllowed(peer, serverAddress, firstLocal, local))
            continue; // not the server: closed as it goes
        accepted = std::move(candidate);
        ok = true;
        break;
    }
    first.Close();
    listener.Close();
    if (!ok) {
        FailAttempt("Listen Socket Failed!", couldNot);
        return false;
    }
    // callbackNumber_ counts the callbacks opened; chunks_ is emptied so that no bytes from an
    // earlier connection are read as part of a reply.
    callback_ = std::move(accepted);
    ++callbackNumber_;
    chunks_.Clear();
    localAddress_ = local;
    listenerPort_ = listenPort;
    return true;
}

void Server::EndSignOn() {
    // The goodbye frame goes only over a live callback; the callback is dropped either way.
    if (callback_.IsOpen()) {
        std::string frame = FrameRequest(kByeMessage);
        lastRequest_ = frame;
        callback_.SendAll(frame);
    }
    DropCallback();
}

SignOnResult Server::SignOn(Code &access, Code &verify, bool &malformed) {
    signOnData_.clear();
    // When the shared record supplied the connection, its stored codes replace whatever was passed
    // in.
    if (sharedCount_ != 0) {
        access = accessCode_;
        verify = verifyCode_;
    }
    if (access.text.empty() || verify.text.empty()) {
        std::string a = access.text, v = verify.text;
        if (!ui_->CodeDialog(a, v)) return SignOnResult::Cancelled;
        // A code shown back unchanged keeps the form it was held in.
        if (a != access.text) access = {a, false};
        if (v != verify.text) verify = {v, false};
        // Confirming the dialog with a code still empty counts as a wrong pair, so the caller
        // retries.
        if (access.text.empty() || verify.text.empty()) return SignOnResult::WrongPair;
    }
    for (Code *code : {&access, &verify}) {
        // Plain codes are upper-cased, scrambled once and marked, so a retry with the same Code
        // never scrambles twice: typed "abc" is sent as ScrambleCode("ABC").
        if (!code->scrambled) *code = {ScrambleCode(UpperCase(code->text)), true};
    }

    std::string reply;
    // Fields are separated by "^", which a scrambled code never contains; a failed send leaves the
    // reply empty for ClassifySignOnReply to judge.
    if (SendRequest("WEX AVLOGON^" + access.text + "^" + verify.text + "^" + localAddress_ + "^^"))
        reply = ReadReply();

    SignOnReplyKind kind = ClassifySignOnReply(reply);
    // Any answer other than Accepted forgets the stored codes and leaves shared and automatic
    // mode, so the next attempt asks for codes again.
    if (kind != SignOnReplyKind::Accepted) {
        accessCode_ = {};
        verifyCode_ = {};
        sharedCount_ = 0;
        autoConnect_ = false;
        switch (kind) {
        case SignOnReplyKind::MustChangeVerify:
            // A successful change puts a fresh sign-on reply into reply, which is checked again
            // before it is accepted.
            if (!ChangeVerifyCode(verify, reply)) return SignOnResult::Cancelled;
            if (ClassifySignOnReply(reply) != SignOnReplyKind::Accepted) {
                malformed = true;
                return SignOnResult::Refused;
            }
            break;
        case SignOnReplyKind::WrongPair: return SignOnResult::WrongPair;
        case SignOnReplyKind::Malformed: malformed = true; return SignOnResult::Refused;
        default: return SignOnResult::Refused;
        }
    }
    // The stored codes are the scrambled forms, ready for a reconnect without asking.
    signOnData_ = reply;
    accessCode_ = access;
    verifyCode_ = verify;
    return SignOnResult::SignedOn;
}

bool Server::ChangeVerifyCode(Code &verify, std::string &reply) {
    ui_->Message("You must change your VERIFY CODE at this time.", false);
    std::string oldCode, newCode, again;
    // The dialog is offered up to 99 times. Each refusal shows its reason and asks again, and
    // cancelling gives up.
    for (int attempt = 0; attempt < 99; ++attempt) {
        if (!ui_->ChangeVerifyDialog(oldCode, newCode, again)) return false;
        // All three are upper-cased before checking, as codes are scrambled in capitals.
        oldCode = UpperCase(oldCode);
        newCode = UpperCase(newCode);
        again = UpperCase(again);
        std::string message;
        if (oldCode.empty()) {
            message = "You must input OLD code, as you are modifying for SELF";
        } else {
            message = CheckNewVerifyCode(verify.text, oldCode, newCode, again);
            if (message.empty()) {
                std::string scrambled = ScrambleCode(newCode);
                std::string answer;
                if (SendRequest("WEX VERIFYCODE CHANGE^" + scrambled + "^")) answer = ReadReply();
                // No answer at all: the connection is gone, asking again is useless.
                if (answer.empty()) return false;
                VerifyChangeReply parsed = ParseVerifyChangeReply(answer);
                if (parsed.accepted) {
                    reply = parsed.signOnReply;
                    verify = {scrambled, true};
                    return true;
                }
                message = parsed.reason;
            }
        }
        ui_->Message(message, false);
    }
    return false;
}

std::string Server::ChooseDivision(const std::string &divisionList) {
    std::vector<Division> divisions = Divisions(divisionList);
    std::vector<std::string> names;
    for (const Division &d : divisions) names.push_back(d.name);
    int chosen = ui_->DivisionDialog(names);
    // Cancelling or an out-of-range choice gives an empty entry, so facility and DUZ2 end up
    // empty.
    if (chosen < 0 || chosen >= static_cast<int>(divisions.size())) return {};
    return divisions[static_cast<size_t>(chosen)].entry;
}

// ---- requests and replies ------------------------------------------------

bool Server::SendRequest(const std::string &text) {
    if (!callback_.IsOpen()) {
        ui_->Message("There Is No Connection. String Not Sent.", true);
        return false;
    }
    // FrameRequest gives an empty frame for a text over kMaxRequestLength.
    std::string frame = FrameRequest(text);
    if (frame.empty()) {
        // Longer than a frame can say: sending it would garble the stream.
        lastError_ = "The request is too long to be sent (" + std::to_string(text.size()) +
                     " bytes; at most " + std::to_string(kMaxRequestLength) + ").";
        return false;
    }
    // The frame is kept so that ReceiveReply can send the identical bytes again after
    // reconnecting.
    lastRequest_ = frame;
    callback_.SendAll(frame); // a failed send shows as an empty reply
    return true;
}

void Server::PumpBeforeReply() {
    using Clock = std::chrono::steady_clock;
    struct Tally {
        Clock::time_point start = Clock::now();
        // The destructor adds the elapsed time even when the function returns early.
        ~Tally() { WaitedTotal += std::chrono::duration<double>(Clock::now() - start).count(); }
    } tally;
    int wait = testsupport::ReplyWait();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    QCoreApplication *app = QCoreApplication::instance();
    // Events are only pumped on the application's main thread; elsewhere the sleep is all that
    // happens.
    if (!app || QThread::currentThread() != app->thread()) return;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    // Until-idle mode stops at the first pass that processed nothing; otherwise all kPumpPasses
    // passes run.
    const bool untilIdle = testsupport::PumpUntilIdle() && dispatcher;
    for (int pass = 0; pass < kPumpPasses; ++pass) {
        if (untilIdle) {
            if (!dispatcher->processEvents(QEventLoop::ExcludeUserInputEvents)) break;
        } else {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
}

std::string Server::ReadReply() {
    std::string reply;
    ReadReply(reply);
    return reply;
}

// The reply is gathered in the room of the last one and copied out once:
// a megabyte reply then costs no fresh memory and no growing copies.
void Server::ReadReply(std::string &out) {
    PumpBeforeReply();
    char buffer[256];
    auto receive = [this](char *block, size_t capacity, size_t &got) {
        return callback_.Receive(block, capacity, got, -1);
    };
    while (callback_.IsOpen()) {
        size_t received = 0;
        // At most 255 bytes go into the 256-byte buffer per read. An error or a read of nothing
        // ends the loop, and whatever was gathered is still copied out.
        long rc = chunks_.Read(receive, buffer, 255, received);
        if (rc != 0 || received == 0) break;
        reply_.Add(buffer, received);
        // Reading stops as soon as reply_ holds a whole reply.
        if (reply_.Complete()) break;
    }
    reply_.CopyOut(out);
}

void Server::ReceiveReply(std::string &reply) {
    ReadReply(reply);
    // An empty reply on an open session is taken as a lost connection; a session already closed
    // stays closed.
    if (!reply.empty() || !isOpen_) return;

    // The connection was lost: connect again, and send the request again
    // only when it cannot have changed anything on the server.
    std::string frame = lastRequest_;
    // The first two characters of the stored frame are skipped before the request name is read.
    bool resend = frame.size() >= 2 && IsReadOnlyRequest(frame.substr(2));
    for (int attempt = 0; attempt < kReconnections; ++attempt) {
        DropCallback();
        isOpen_ = false;
        // Each reconnect runs as automatic, so a failed callback shows no server dialog. A request
        // that may change data is not sent again and comes back with an empty reply.
        if (!ConnectToServer(server_, accessCode_, verifyCode_, uci_, true)) return;
        if (!resend) return;
        lastRequest_ = frame;
        callback_.SendAll(frame);
        ReadReply(reply);
        if (!reply.empty()) return;
    }
    // Both reconnections gave nothing back, so the session ends.
    DropCallback();
    isOpen_ = false;
}

void Server::DropCallback() {
    callback_.Close();
    chunks_.Clear();
}

long Server::Execute(const std::string &sString, std::string &sRet) {
    sRet.clear();
    // One request at a time: a call from a handler run during another's
    // wait gets nothing rather than interleaving frames.
    if (busy_ || !isOpen_) return zor::com::kOk;
    busy_ = true;
    if (SendRequest(sString)) ReceiveReply(sRet);
    busy_ = false;
    return zor::com::kOk;
}

long Server::Disconnect(int16_t &RetVal) {
    // The goodbye frame is sent only while signed on with a live callback. Every session value is
    // cleared and true is returned in every case.
    if (isOpen_ && callback_.IsOpen()) EndSignOn();
    // A process counted in the shared record leaves it, even when its
    // connection was already lost.
    if (countedInRecord_) ReleaseSharedConnection();
    accessCode_ = {};
    verifyCode_ = {};
    server_.clear();
    userName_.clear();
    duz_.clear();
    duz2_.clear();
    facility_.clear();
    localAddress_.clear();
    signOnData_.clear();
    isOpen_ = false;
    connectedPort_ = 0;
    connections_ = 0;
    sharedCount_ = 0;
    DropCallback();
    RetVal = kTrue;
    return zor::com::kOk;
}

long Server::ClearConnections() {
    // Ignored while open; otherwise the shared record is cleared and this process no longer counts
    // as part of it.
    if (isOpen_) return zor::com::kOk;
    ClearSharedRecord();
    sharedCount_ = 0;
    countedInRecord_ = false;
    return zor::com::kOk;
}

} // namespace vantor
