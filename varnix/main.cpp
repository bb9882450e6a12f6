// varnixd: the stand-in Varnix server as a program, for the demo and for
// trying the client by hand.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "varnix/server/server.h"
#include "varnix/store/globals.h"

namespace {

// Set only by the signal handler and read by the wait loop in main.
volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) {
    stopRequested = 1;
}

void usage() {
    std::fprintf(
        stderr,
        "usage: varnixd [--port N] [--port-file FILE] [--fixture NAME|PATH] [--db FILE]\n"
        "               [--listen-address ADDR] [--telnet-port N] [--telnet-port-file FILE]\n"
        "  --port N             listener port (0, the default, picks a free one)\n"
        "  --port-file FILE     write the port there once listening\n"
        "  --fixture NAME|PATH  data to load: \"demo\" or a fixture folder\n"
        "  --db FILE            keep the data in this database across restarts\n"
        "  --listen-address A   IPv4 address to listen on (default 127.0.0.1)\n"
        "  --telnet-port N      also serve terminals (plain telnet, not encrypted) on\n"
        "                       port N (0 picks a free one below 32768)\n"
        "  --telnet-port-file F write the terminal port there once listening\n");
}

bool writePortFile(const std::string &path, int port) {
    return varnix::WriteWholeFile(path, std::to_string(port) + "\n");
}

} // namespace

int main(int argc, char **argv) {
    varnix::ServerOptions options;
    std::string portFile;
    std::string telnetPortFile;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // On success the lambda also moves i past the value it took, so the loop does not read the
        // value as an option.
        auto value = [&](std::string *out) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "varnixd: %s needs a value\n", arg.c_str());
                return false;
            }
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--port") {
            if (!value(&v)) return 2;
            char *end = nullptr;
            long p = std::strtol(v.c_str(), &end, 10);
            // strtol must use the whole text and stay within 0 to 65535. So "80x", an empty value
            // and "-1" are refused with exit code 2, like every other argument error.
            if (v.empty() || *end || p < 0 || p > 65535) {
                std::fprintf(stderr, "varnixd: bad port %s\n", v.c_str());
                return 2;
            }
            options.port = static_cast<int>(p);
        } else if (arg == "--port-file") {
            if (!value(&portFile)) return 2;
        } else if (arg == "--fixture") {
            if (!value(&options.fixture)) return 2;
        } else if (arg == "--db") {
            if (!value(&options.dbPath)) return 2;
        } else if (arg == "--listen-address") {
            if (!value(&options.listenAddress)) return 2;
        } else if (arg == "--telnet-port") {
            if (!value(&v)) return 2;
            char *end = nullptr;
            long p = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end || p < 0 || p > 65535) {
                std::fprintf(stderr, "varnixd: bad telnet port %s\n", v.c_str());
                return 2;
            }
            options.telnetPort = static_cast<int>(p);
        } else if (arg == "--telnet-port-file") {
            if (!value(&telnetPortFile)) return 2;
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "varnixd: unknown option %s\n", arg.c_str());
            usage();
            return 2;
        }
    }

    // A zeroed sigaction has no flags, so SIGINT and SIGTERM run onSignal and pause returns.
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // Writes to a peer that has closed then fail with an error rather than ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    varnix::Server server(options);
    std::string error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "varnixd: %s\n", error.c_str());
        return 1;
    }
    // The port file comes first: whoever reads the line below finds it ready.
    if (!portFile.empty() && !writePortFile(portFile, server.port())) {
        std::fprintf(stderr, "varnixd: cannot write %s\n", portFile.c_str());
        return 1;
    }
    // The terminal port file is written only when telnetPort is non-negative, which --telnet-port
    // always sets.
    if (!telnetPortFile.empty() && options.telnetPort >= 0 &&
        !writePortFile(telnetPortFile, server.telnetPort())) {
        std::fprintf(stderr, "varnixd: cannot write %s\n", telnetPortFile.c_str());
        return 1;
    }
    std::printf("varnixd: listening on %s:%d\n", server.address().c_str(), server.port());
    if (options.telnetPort >= 0)
        std::printf("varnixd: terminals (plain telnet) on %s:%d\n", server.address().c_str(),
                    server.telnetPort());
    // Flushed so that a reader of a pipe sees the line at once instead of when the buffer fills.
    std::fflush(stdout);
    // The loop checks the flag again because pause also returns for signals that do not ask to
    // stop.
    while (!stopRequested)
        ::pause();
    std::printf("varnixd: stopping\n");
    server.stop();
    return 0;
}
