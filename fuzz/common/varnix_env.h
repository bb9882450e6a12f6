// The stand-in server with the demo clinic, loaded once for a fuzz run;
// every input meets the same data.
#pragma once

#include "varnix/server/server.h"

#include <cstdio>
#include <cstdlib>

namespace zorfuzz {

inline varnix::Server &DemoServer() {
    static varnix::Server *server = [] {
        varnix::ServerOptions o;
        o.fixture = "demo";
        o.logToStderr = false;
        auto *s = new varnix::Server(o);
        std::string error;
        if (!s->start(&error)) {
            std::fprintf(stderr, "stand-in did not start: %s\n", error.c_str());
            std::abort();
        }
        return s;
    }();
    return *server;
}

// One input's stay: its store transaction is rolled back after it, and what
// its procedures recorded or logged is forgotten. An input that left
// anything behind would have the fuzzer scan the whole heap (the demo
// clinic) for leaks after it, which costs a fifth of a second each time.
class RolledBack {
public:
    explicit RolledBack(varnix::Server &s) : s_(s) { s_.globals().begin(); }
    ~RolledBack() {
        s_.globals().rollback();
        s_.forgetRecords();
    }

private:
    varnix::Server &s_;
};

} // namespace zorfuzz
