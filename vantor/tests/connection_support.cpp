#include "connection_support.h"
#include "platform/testing/pace.h"

#include <chrono>
#include <thread>

namespace vantor::connection_support {

namespace {
using zor::registry::Hive;
const char *kConnection = "Software^Qorvel^Connection";
const char *kServerList = "Software^Qorvel^WEXSYNC^MRUServerData";
} // namespace

std::unique_ptr<varnix::Server> StartStandIn() {
    varnix::ServerOptions options;
    options.logToStderr = false;
    // Each line declares one division or one user. The user attributes (codes, divisions, keys,
    // expiry, disabled) give each sign-on path in the header its own account.
    options.siteText =
        "division 1 \"NORTHSIDE CLINIC\" station=101\n"
        "division 2 \"RIVERBEND HEALTH CENTER\" station=102\n"
        "user 2 \"CLINICIAN,CASEY\" initials=CC access=CLIN1234 verify=CLIN!5678 divisions=1 "
        "keys=\"ZORVANE\"\n"
        "user 4 \"EXPIRED,EVAN\" initials=EE access=EXPIRE12 verify=EXPIRE!34 divisions=1 "
        "keys=\"ZORVANE\" verify-expires=3000101\n"
        "user 5 \"TWODIV,TERRY\" initials=TT access=TWODIV12 verify=TWODIV!34 divisions=1,2 "
        "default-division=2 keys=\"ZORVANE\"\n"
        "user 7 \"DISABLED,DANA\" initials=DD access=DISABL12 verify=DISABL!34 divisions=1 "
        "keys=\"ZORVANE\" disabled\n";
    auto server = std::make_unique<varnix::Server>(options);
    std::string error;
    // The error text is dropped, so a failed start shows up only as a null pointer, which callers
    // must check before use.
    if (!server->start(&error)) return nullptr;
    return server;
}

// `getter` is a pointer to an IServer member that fills an out-parameter. Its long result is not
// looked at, and the value starts empty, so a getter that writes nothing yields "".
std::string Get(IServer &server, long (IServer::*getter)(std::string &)) {
    std::string value;
    (server.*getter)(value);
    return value;
}

int16_t Flag(IServer &server, long (IServer::*getter)(int16_t &)) {
    int16_t value = 0;
    (server.*getter)(value);
    return value;
}

int32_t Number(IServer &server, long (IServer::*getter)(int32_t &)) {
    int32_t value = 0;
    (server.*getter)(value);
    return value;
}

bool Connect(IServer &server) {
    int16_t ok = 0;
    server.Connect(ok);
    // Success is reported as -1, the true value of these 16-bit flags, so any other value counts
    // as failure.
    return ok == -1;
}

void Disconnect(IServer &server) {
    int16_t ok = 0;
    server.Disconnect(ok);
}

std::string Execute(IServer &server, const std::string &request) {
    std::string reply;
    server.Execute(request, reply);
    return reply;
}

std::string RecordValue(const std::string &name) {
    std::string value = "<missing>";
    zor::registry::GetValue(Hive::CurrentUser, kConnection, name, value);
    return value;
}

void SetRecordValue(const std::string &name, const std::string &value) {
    zor::registry::SetValue(Hive::CurrentUser, kConnection, name, value);
}

std::string ServerList() {
    std::string value = "<missing>";
    zor::registry::GetValue(Hive::CurrentUser, kServerList, "MRUServers", value);
    return value;
}

void SetServerList(const std::string &list) {
    zor::registry::SetValue(Hive::CurrentUser, kServerList, "MRUServers", list);
}

bool WaitForLog(varnix::Server &standIn, const std::string &part) {
    for (int i = 0; i < zor::pace::Paced(200); ++i) {
        for (const std::string &line : standIn.logLines())
            if (line.find(part) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void ClearStore() { zor::registry::DeleteKey(Hive::CurrentUser, "Software"); }

} // namespace vantor::connection_support
