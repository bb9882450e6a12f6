// The stand-in server with the demo clinic, loaded once for a fuzz run.
// Each input runs inside one store transaction that is rolled back after
// it, so every input meets the same data.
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

class RolledBack {
public:
    explicit RolledBack(varnix::Globals &g) : g_(g) { g_.begin(); }
    ~RolledBack() { g_.rollback(); }

private:
    varnix::Globals &g_;
};

} // namespace zorfuzz
