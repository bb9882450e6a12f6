// The connection record, the ports of the last connection and the list of
// servers used before, kept in the current user's registry store. Registry
// failures are not shown: an unreadable value leaves its member as it was.
#include "vantor/server.h"

#include "platform/registry/registry.h"
#include "vantor/numbers.h"
#include "vantor/pieces.h"

namespace vantor {

namespace {

using zor::registry::Hive;

const char *kConnectionKey = "Software^Qorvel^Connection";
const char *kServerListKey = "Software^Qorvel^WEXSYNC^MRUServerData";
const char *kServerListValue = "MRUServers";
const char *kBlank = " ";
// Offered in the server box when no server was used before.
const char *kDefaultServer = "localhost";

// The value part of a value's text form, as the reader of the record
// takes it; false when the value cannot be read.
bool ReadValue(const char *key, const char *name, std::string &text) {
    zor::registry::Value value;
    if (zor::registry::GetTypedValue(Hive::CurrentUser, key, name, value) != zor::registry::kOk)
        return false;
    std::string form = RegistryValueText(reinterpret_cast<const unsigned char *>(value.data.data()),
                                         static_cast<int>(value.type),
                                         static_cast<int>(value.data.size()));
    text = Piece(form, std::string(1, '\x1e'), 2);
    return true;
}

void WriteValue(const char *key, const char *name, const std::string &text) {
    zor::registry::SetValue(Hive::CurrentUser, key, name, text);
}

// Blanks what the record says about the connection shared.
void BlankSharedValues() {
    for (const char *name : {"ServerAddress", "AccessCode", "VerifyCode", "Facility", "DUZ2"})
        WriteValue(kConnectionKey, name, kBlank);
}

// A port the record names; 0 for none, or for a number no port can have.
int PortOf(const std::string &text) {
    const long long n = LeadingNumber(text, 0, 65536);
    return n > 65535 ? 0 : static_cast<int>(n);
}

// The count of processes sharing the connection (a short); 0 for none.
int CountOf(const std::string &text) { return static_cast<int>(LeadingNumber(text, 0, 32767)); }

} // namespace

std::vector<std::string> Server::LoadServerList() {
    std::string text;
    if (!ReadValue(kServerListKey, kServerListValue, text)) text = kDefaultServer;
    std::vector<std::string> list;
    int pieces = NumOfPieces(text, ";");
    for (int i = 1; i <= pieces; ++i) {
        std::string piece = Piece(text, ";", i);
        if (piece.empty()) continue;
        list.resize(static_cast<size_t>(i));
        list[static_cast<size_t>(i - 1)] = piece;
    }
    return list;
}

void Server::RememberServer(const std::string &server, const std::vector<std::string> &list) {
    std::string text = server;
    for (const std::string &entry : list)
        if (entry != server) text += ";" + entry;
    WriteValue(kServerListKey, kServerListValue, text);
}

void Server::LoadPorts() {
    std::string server, telnet;
    if (!ReadValue(kConnectionKey, "ServerPort", server) || PortOf(server) == 0) return;
    if (!ReadValue(kConnectionKey, "TelnetPort", telnet) || PortOf(telnet) == 0) return;
    serverPort_ = PortOf(server);
    telnetPort_ = PortOf(telnet);
}

void Server::SavePorts() {
    WriteValue(kConnectionKey, "ServerPort", std::to_string(serverPort_));
    WriteValue(kConnectionKey, "TelnetPort", std::to_string(telnetPort_));
}

// The record holds no codes (they are never written to disk), so a process
// that joins it signs on with the codes it holds, or asks for them.
void Server::LoadSharedConnection() {
    if (!autoConnect_) return;
    std::string refCount, address, serverPort, telnetPort, facility, duz2;
    if (!ReadValue(kConnectionKey, "RefCount", refCount) || CountOf(refCount) < 1) return;
    if (!ReadValue(kConnectionKey, "ServerAddress", address) || address == kBlank ||
        address.empty())
        return;
    if (!ReadValue(kConnectionKey, "ServerPort", serverPort) || PortOf(serverPort) == 0) return;
    if (!ReadValue(kConnectionKey, "TelnetPort", telnetPort) || PortOf(telnetPort) == 0) return;
    if (!ReadValue(kConnectionKey, "Facility", facility) || facility == kBlank) return;
    if (!ReadValue(kConnectionKey, "DUZ2", duz2) || duz2 == kBlank) return;
    sharedCount_ = static_cast<short>(CountOf(refCount));
    facility_ = facility;
    duz2_ = duz2;
    server_ = address;
    serverPort_ = PortOf(serverPort);
    telnetPort_ = PortOf(telnetPort);
}

void Server::SaveSharedConnection() {
    // A reconnection of a process already counted leaves the count alone.
    if (countedInRecord_) {
        int count = ReadRefCount();
        if (count >= 1) {
            sharedCount_ = static_cast<short>(count);
            return;
        }
    }
    sharedCount_ = static_cast<short>(sharedCount_ + 1);
    countedInRecord_ = true;
    WriteValue(kConnectionKey, "RefCount", std::to_string(sharedCount_));
    if (sharedCount_ == 1) {
        WriteValue(kConnectionKey, "ServerAddress", server_);
        WriteValue(kConnectionKey, "ServerPort", std::to_string(serverPort_));
        WriteValue(kConnectionKey, "TelnetPort", std::to_string(telnetPort_));
        WriteValue(kConnectionKey, "AccessCode", kBlank);
        WriteValue(kConnectionKey, "VerifyCode", kBlank);
        WriteValue(kConnectionKey, "Facility", facility_);
        WriteValue(kConnectionKey, "DUZ2", duz2_);
    }
}

int Server::ReadRefCount() {
    std::string text;
    if (!ReadValue(kConnectionKey, "RefCount", text)) return 0;
    return CountOf(text);
}

void Server::ReleaseSharedConnection() {
    countedInRecord_ = false;
    int count = ReadRefCount();
    sharedCount_ = static_cast<short>(count);
    if (developerMode_ && count == 1) return;
    count = count > 0 ? count - 1 : 0;
    sharedCount_ = static_cast<short>(count);
    WriteValue(kConnectionKey, "RefCount", std::to_string(count));
    if (count == 0) BlankSharedValues();
}

void Server::ClearSharedRecord() {
    WriteValue(kConnectionKey, "RefCount", "0");
    BlankSharedValues();
}

} // namespace vantor
