// zorreg: registers libraries' classes and edits the settings store from
// scripts (the demo, test fixtures).
//
//   zorreg register LIB.so...           run each library's registration
//   zorreg server-first HOST PORT [TELNETPORT]
//                                       offer HOST on PORT first in the server list
//                                       (and store the terminal port)
//   zorreg get HIVE KEYPATH NAME        print a value (HIVE: HKCU or HKLM)
//   zorreg set HIVE KEYPATH NAME VALUE  write a text value

#include "platform/com/com.h"
#include "platform/com/zorreg/serverlist.h"
#include "platform/registry/registry.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Exit status 2 marks a wrong command line; main also returns it for a bad hive or port.
int Usage() {
    std::fprintf(stderr,
                 "usage: zorreg register LIB.so...\n"
                 "       zorreg server-first HOST PORT [TELNETPORT]\n"
                 "       zorreg get HIVE KEYPATH NAME\n"
                 "       zorreg set HIVE KEYPATH NAME VALUE\n"
                 "HIVE is HKCU (the current user) or HKLM (the local machine).\n");
    return 2;
}

// Matches without regard to case, so "hkcu", "HKEY_CURRENT_USER" and "CurrentUser" all give the
// current user. On failure `hive` is left as it was and a message is printed.
bool ParseHive(const char *text, zor::registry::Hive &hive) {
    std::string t;
    for (const char *p = text; *p; ++p) t += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    if (t == "HKCU" || t == "HKEY_CURRENT_USER" || t == "CURRENTUSER") {
        hive = zor::registry::Hive::CurrentUser;
        return true;
    }
    if (t == "HKLM" || t == "HKEY_LOCAL_MACHINE" || t == "LOCALMACHINE") {
        hive = zor::registry::Hive::LocalMachine;
        return true;
    }
    std::fprintf(stderr, "zorreg: unknown hive %s (use HKCU or HKLM)\n", text);
    return false;
}

// Prefers the registry layer's own description of the last failure and falls back to the text for
// the error number. The command then exits with 1.
int ReportRegistryError(long error) {
    std::string detail = zor::registry::LastErrorText();
    std::fprintf(stderr, "zorreg: %s\n", detail.empty() ? zor::registry::ErrorText(error).c_str() : detail.c_str());
    return 1;
}

}  // namespace

// Exit statuses are 0 on success, 1 when a registration or registry call fails, and 2 for bad
// usage or arguments.
int main(int argc, char **argv) {
    if (argc < 2) return Usage();
    std::string command = argv[1];
    if (command == "register") {
        if (argc < 3) return Usage();
        int status = 0;
        // Every library is tried even after one fails; the status stays 1 if any failed.
        for (int i = 2; i < argc; ++i) {
            std::string error;
            if (zor::com::RegisterLibrary(argv[i], &error) != 0) {
                std::fprintf(stderr, "zorreg: %s\n", error.c_str());
                status = 1;
            }
        }
        return status;
    }
    if (command == "server-first") {
        if (argc != 4 && argc != 5) return Usage();
        // The number must run to the end of the argument: "80x" and "" are rejected because `end`
        // must reach the terminator, and 0 or 70000 fail the range.
        auto parsePort = [](const char *text, long &port) {
            char *end = nullptr;
            port = std::strtol(text, &end, 10);
            if (!*text || *end || port < 1 || port > 65535) {
                std::fprintf(stderr, "zorreg: the port must be a number from 1 to 65535\n");
                return false;
            }
            return true;
        };
        // A telnet port left at 0 tells PutServerFirst that none was given.
        long port = 0, telnetPort = 0;
        if (!parsePort(argv[3], port) || (argc == 5 && !parsePort(argv[4], telnetPort))) return 2;
        std::string error;
        if (long e = zor::com::PutServerFirst(argv[2], static_cast<int>(port), &error,
                                              static_cast<int>(telnetPort))) {
            std::fprintf(stderr, "zorreg: %s\n", error.c_str());
            // PutServerFirst's 2 for bad input keeps exit status 2; any registry error number
            // becomes 1.
            return e == 2 ? 2 : 1;
        }
        return 0;
    }
    if (command == "get") {
        if (argc != 5) return Usage();
        zor::registry::Hive hive;
        if (!ParseHive(argv[2], hive)) return 2;
        std::string value;
        if (long e = zor::registry::GetValue(hive, argv[3], argv[4], value)) return ReportRegistryError(e);
        // The value's bytes go out as stored, followed by one newline.
        std::fwrite(value.data(), 1, value.size(), stdout);
        std::fputc('\n', stdout);
        return 0;
    }
    if (command == "set") {
        if (argc != 6) return Usage();
        zor::registry::Hive hive;
        if (!ParseHive(argv[2], hive)) return 2;
        // The value is stored as text exactly as given on the command line.
        if (long e = zor::registry::SetValue(hive, argv[3], argv[4], argv[5])) return ReportRegistryError(e);
        return 0;
    }
    return Usage();
}
