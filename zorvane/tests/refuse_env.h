// A read that fails while the connection stays: the n-th request of a
// procedure from now is answered with the store's error reply instead of
// being run, once. For the tests of a save whose first read (what stands
// before its filing) fails: the save must send nothing.
//
//     refuse_env::RefusedRequest refused(env->Server(), "WEX GENLIST");
//     ... Save: nothing filed, the message says not saved ...
//     EXPECT_EQ(refused.Count(), 1);
#pragma once

#include "varnix/server/reply.h"
#include "varnix/server/server.h"

#include <atomic>
#include <string>
#include <utility>

namespace refuse_env {

class RefusedRequest {
public:
    RefusedRequest(varnix::Server &server, std::string name, int nth = 1)
        : server_(server), name_(std::move(name)), real_(server.procedure(name_)), left_(nth) {
        server_.registerProcedure(name_, [this](varnix::Session &s, const varnix::Request &r) {
            if (left_ > 0 && --left_ == 0) {
                ++count_;
                return varnix::ServerErrorReply("<STORE>busy");
            }
            return real_(s, r);
        });
    }
    ~RefusedRequest() { server_.registerProcedure(name_, real_); }
    RefusedRequest(const RefusedRequest &) = delete;
    RefusedRequest &operator=(const RefusedRequest &) = delete;

    // Requests refused so far (0 or 1).
    int Count() const { return count_; }

private:
    varnix::Server &server_;
    std::string name_;
    varnix::Procedure real_;
    std::atomic<int> left_;
    std::atomic<int> count_{0};
};

} // namespace refuse_env
