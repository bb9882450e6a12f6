// Standing in front of a procedure of the stand-in, for the tests of a save.
//
// RefusedRequest: a read that fails while the connection stays: the n-th
// request of a procedure from now is answered with the store's error reply
// instead of being run, once. For a save whose first read (what stands
// before its filing) fails: the save must send nothing.
//
//     requests_env::RefusedRequest refused(env->Server(), "WEX GENLIST");
//     ... Save: nothing filed, the message says not saved ...
//     EXPECT_EQ(refused.Count(), 1);
//
// RunCount: the requests of a procedure the server ran, by the file they
// name (piece 2), so that a sweep tells a change filed twice from one filed
// once where both leave the same values.
//
//     requests_env::RunCount filers(env->Server(), "WEX FILER");
//     ... filers.Count("V IMMUNIZATION") ...
#pragma once

#include "varnix/server/reply.h"
#include "varnix/server/server.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace requests_env {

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

class RunCount {
public:
    RunCount(varnix::Server &server, std::string name)
        : server_(server), name_(std::move(name)), real_(server.procedure(name_)) {
        server_.registerProcedure(name_, [this](varnix::Session &s, const varnix::Request &r) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ++runs_[r.piece(2)];
            }
            return real_(s, r);
        });
    }
    ~RunCount() { server_.registerProcedure(name_, real_); }
    RunCount(const RunCount &) = delete;
    RunCount &operator=(const RunCount &) = delete;

    // Requests run that name `file`, since made or cleared.
    int Count(const std::string &file) {
        std::lock_guard<std::mutex> lock(mutex_);
        return runs_[file];
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        runs_.clear();
    }

private:
    varnix::Server &server_;
    std::string name_;
    varnix::Procedure real_;
    std::mutex mutex_;
    std::map<std::string, int> runs_;
};

} // namespace requests_env
