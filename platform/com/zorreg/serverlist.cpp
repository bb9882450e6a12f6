/*
 * Puts a chosen host first in the stored server list and records the ports of the last connection.
 * It checks the input, rebuilds the list with the new entry ahead of the other hosts' entries,
 * then writes the list and the ports, stopping at the first failed write.
 */
#include "platform/com/zorreg/serverlist.h"

#include "platform/registry/registry.h"

#include <vector>

namespace zor::com {
namespace {

const char kListKey[] = "Software^Qorvel^WEXSYNC^MRUServerData";
const char kListValue[] = "MRUServers";
const char kConnectionKey[] = "Software^Qorvel^Connection";

std::string Upper(std::string s) {
    for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The host is the first blank-delimited word: "  alpha PORT=80" gives "alpha", and an all-blank
// entry gives an empty host.
std::string HostOf(const std::string &entry) {
    size_t b = entry.find_first_not_of(' ');
    if (b == std::string::npos) return std::string();
    return entry.substr(b, entry.find(' ', b) - b);
}

}  // namespace

long PutServerFirst(const std::string &host, int port, std::string *error, int telnetPort) {
    using namespace zor::registry;
    if (host.empty() || host.find_first_of(" ;\"^") != std::string::npos || port < 1 || port > 65535 ||
        telnetPort < 0 || telnetPort > 65535) {
        if (error) *error = "The host must be a name or address without blanks, \";\", \"^\" or quotes, the port 1 to 65535.";
        return 2;
    }
    std::string list;
    long e = GetValue(Hive::CurrentUser, kListKey, kListValue, list);
    // A missing value counts as an empty list, and the loop below then adds nothing.
    if (e != kOk && e != kErrNotFound) {
        if (error) *error = LastErrorText();
        return e;
    }
    std::string first = host + " PORT=" + std::to_string(port);
    std::string result = first;
    size_t start = 0;
    // For example, list "b PORT=1;A PORT=2" with host "a" and port 9 becomes "a PORT=9;b PORT=1".
    // The host's old entry is dropped whatever its case, and so are empty entries.
    while (e == kOk && start <= list.size()) {
        size_t sep = list.find(';', start);
        std::string entry = list.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
        if (!entry.empty() && Upper(HostOf(entry)) != Upper(host)) result += ";" + entry;
        if (sep == std::string::npos) break;
        start = sep + 1;
    }
    if ((e = SetValue(Hive::CurrentUser, kListKey, kListValue, result)) ||
        (e = SetValue(Hive::CurrentUser, kConnectionKey, "ServerPort", std::to_string(port)))) {
        if (error) *error = LastErrorText();
        return e;
    }
    std::string telnet;
    if (telnetPort > 0) {
        if ((e = SetValue(Hive::CurrentUser, kConnectionKey, "TelnetPort", std::to_string(telnetPort)))) {
            if (error) *error = LastErrorText();
            return e;
        }
    } else if (GetValue(Hive::CurrentUser, kConnectionKey, "TelnetPort", telnet) != kOk || std::atol(telnet.c_str()) == 0) {
        if ((e = SetValue(Hive::CurrentUser, kConnectionKey, "TelnetPort", "23"))) {
            if (error) *error = LastErrorText();
            return e;
        }
    }
    return kOk;
}

}  // namespace zor::com
