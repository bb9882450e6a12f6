// A read of one file met by a server that is not there, or by one that
// answers but refuses it: for the behavioral-health windows' tests of what
// they say when a read fails.
#pragma once

#include "varnix/server/server.h"

#include <atomic>
#include <string>
#include <utility>

namespace away_env {

// While it lives, the first record-set read of `file` (its "WEX GETDE" or
// "WEX GENLIST", piece 2 naming the file) finds the server gone: it stops
// before answering, and stays away until comeBack. Refusing, the first
// "WEX GENLIST" of the file is answered with the error reply instead, the
// server staying. `Met` tells whether the read came.
class ReadOfFile {
public:
    ReadOfFile(varnix::Server &server, std::string file, bool refuse)
        : server_(server), file_(std::move(file)), refuse_(refuse),
          getde_(server.procedure("WEX GETDE")), genlist_(server.procedure("WEX GENLIST")) {
        Tap("WEX GETDE", getde_, false);
        Tap("WEX GENLIST", genlist_, true);
    }
    ~ReadOfFile() {
        server_.registerProcedure("WEX GETDE", getde_);
        server_.registerProcedure("WEX GENLIST", genlist_);
    }
    ReadOfFile(const ReadOfFile &) = delete;
    ReadOfFile &operator=(const ReadOfFile &) = delete;

    bool Met() const { return met_; }

private:
    void Tap(const char *kind, const varnix::Procedure &real, bool list) {
        server_.registerProcedure(
            kind, [this, real, list](varnix::Session &s, const varnix::Request &r) {
                if (r.piece(2) == file_ && (list || !refuse_) && !met_.exchange(true)) {
                    if (refuse_) return std::string("-1\x1eThe walk broke.\x1e");
                    server_.goAway();
                    return std::string();
                }
                return real(s, r);
            });
    }

    varnix::Server &server_;
    const std::string file_;
    const bool refuse_;
    const varnix::Procedure getde_, genlist_;
    std::atomic<bool> met_{false};
};

} // namespace away_env
