// Helpers of the sweeps and the lost-reply tests: a fresh store for each
// case without a fresh stand-in, and which request of a save is the one a
// test wants to lose.
#pragma once

#include "varnix/server/server.h"
#include "varnix/store/globals.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lost_reply_env {

// The stand-in's globals put back as they were when `snapshot` was taken.
inline void Rewind(varnix::Globals &g, const std::string &snapshot) {
    for (const std::string &name : g.globalNames()) g.kill(name, {});
    ASSERT_TRUE(g.restore(snapshot)) << "the store could not be put back";
}

// Runs `save` whole and gives the number (from 1) of its first request to
// `procedure` whose text begins with `prefix`, counting the requests of the
// procedures `names` (every one the save sends); 0 when none came.
inline int RequestNumberOf(varnix::Server &server, const std::string &procedure, const std::string &prefix,
                           const std::vector<std::string> &names, const std::function<void()> &save) {
    auto total = [&server, names] {
        int n = 0;
        for (const std::string &name : names) n += server.requestCount(name);
        return n;
    };
    const varnix::Procedure real = server.procedure(procedure);
    const int before = total();
    std::atomic<int> found{0};
    server.registerProcedure(procedure, [&](varnix::Session &s, const varnix::Request &r) {
        if (!found && r.text.rfind(prefix, 0) == 0) found = total() - before;
        return real(s, r);
    });
    save();
    server.registerProcedure(procedure, real);
    return found.load();
}

} // namespace lost_reply_env
