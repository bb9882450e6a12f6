// The fault sweep of a save: the connection cut at each request of the
// save in turn, either before the server runs the request or after it ran
// it (its reply lost on the way back), and what the window said held up
// against what the server holds; then Save again, which must file what is
// missing and nothing twice.
//
//     sweep_env::SaveSweep sweep({"the note"});
//     sweep.Run([&](sweep_env::SaveSweep &s) {
//         Restart();                        // a fresh stand-in for the case
//         OpenTheWindow([&](frmX &w) {      // filled as the user fills it
//             s.AtSave(env->Server(),
//                      [&] { r.Click(w.cmdOK); },               // Save
//                      [&] { return w.IsLoaded(); },            // still open
//                      [&] { return PartsOnTheServer(); });     // counts
//         });
//     });
//
// Counts of a part: 0 when the server holds none of it, 1 when it holds it
// whole once, 2 or more when something of it was filed twice, -1 when only
// some of its rows stand.
//
// What is checked after the cut:
// - no part stands twice;
// - a message about a failure has a text;
// - a window that closed, or stayed without a failure message, filed every
//   part once;
// - a window that stayed with a failure message: the parts its message
//   lists under "Saved:" stand, those under "Not saved:" do not; a message
//   that lists no parts left nothing on the server. Save again then files
//   every part once, without a failure.
#pragma once

#include "testenv.h"

#include "platform/forms/msgbox.h"
#include "platform/testing/robot.h"
#include "varnix/server/server.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace sweep_env {

// Loses the connection for good at the n-th request from now, after the
// server ran it: the server never connects back, so the client cannot ask
// it what the request did.
inline void CutForGood(varnix::Server &server, int n) {
    zorvane::testenv::SetCallbackWait(300);
    server.setRefuseCallback(true);
    server.dropRequestAt(n, true);
}

class SaveSweep {
public:
    explicit SaveSweep(std::vector<std::string> parts) : parts_(std::move(parts)) {}

    // Runs `oneCase` for the cut at request 1, 2, ... of the save, each
    // before and after the server runs it, until a save sends fewer
    // requests. Each call must start a fresh stand-in and window and reach
    // AtSave once.
    void Run(const std::function<void(SaveSweep &)> &oneCase) {
        for (n_ = 1; n_ <= kMostRequests; ++n_) {
            bool cut = false;
            for (bool after : {false, true}) {
                after_ = after;
                reached_ = false;
                fired_ = false;
                SCOPED_TRACE(Where());
                oneCase(*this);
                EXPECT_TRUE(reached_) << "the case never came to Save";
                cut = cut || fired_;
                if (::testing::Test::HasFatalFailure()) return;
            }
            if (!cut) return;
            ++cases_;
        }
        ADD_FAILURE() << "a save of more than " << kMostRequests << " requests";
    }

    // Inside a case, with the window filled: arms the cut, presses Save,
    // checks what was said against what was filed, and saves again when
    // the window kept a failure.
    void AtSave(varnix::Server &server, const std::function<void()> &save,
                const std::function<bool()> &windowOpen,
                const std::function<std::map<std::string, int>()> &filed) {
        reached_ = true;
        auto &robot = zor::robot::Robot::Get();
        robot.OnAnyMsgBox([](const zor::MsgBoxRequest &r) { return r.DefaultAnswer; });
        size_t seen = robot.MessageBoxes().size();
        server.dropRequestAt(n_, after_);
        save();
        fired_ = !server.dropPending();
        server.dropRequestAt(0);

        const std::map<std::string, int> first = filed();
        for (const auto &[part, count] : first)
            EXPECT_LE(count, 1) << part << " filed twice";
        const std::vector<std::string> failures = FailuresSince(seen);
        for (const std::string &text : failures)
            EXPECT_TRUE(HasWords(text)) << "a failure message without words: \"" << text << "\"";

        if (!windowOpen() || failures.empty()) {
            ExpectWhole(first, "after a save that closed or stayed without a failure message");
            return;
        }
        // The last message is the one that tells what the save came to.
        CheckSaid(failures.back(), first);

        seen = robot.MessageBoxes().size();
        save();
        const std::vector<std::string> again = FailuresSince(seen);
        EXPECT_TRUE(again.empty()) << "Save again failed: " << (again.empty() ? "" : again.back());
        ExpectWhole(filed(), "after Save again");
    }

    // Cases run where the cut fell inside the save.
    int Cases() const { return cases_; }

private:
    static constexpr int kMostRequests = 200;

    std::string Where() const {
        return "connection cut at request " + std::to_string(n_) + " of the save, " +
               (after_ ? "after the server ran it" : "before the server ran it");
    }

    static bool IsFailure(const zor::robot::MsgBoxRecord &m) {
        return m.Caption == "Error" || m.Icon == zor::vbCritical || m.Icon == zor::vbExclamation;
    }
    static std::vector<std::string> FailuresSince(size_t seen) {
        std::vector<std::string> out;
        const auto &boxes = zor::robot::Robot::Get().MessageBoxes();
        for (size_t i = seen; i < boxes.size(); ++i)
            if (IsFailure(boxes[i])) out.push_back(boxes[i].Text);
        return out;
    }
    static bool HasWords(const std::string &text) {
        int letters = 0;
        for (unsigned char c : text)
            if (std::isalpha(c)) ++letters;
        return letters >= 3;
    }

    void ExpectWhole(const std::map<std::string, int> &counts, const char *when) {
        for (const std::string &part : parts_) {
            auto it = counts.find(part);
            EXPECT_TRUE(it != counts.end() && it->second == 1)
                << part << " should stand once " << when << ", stands "
                << (it == counts.end() ? std::string("(not counted)") : std::to_string(it->second));
        }
    }

    // The parts a message lists under a heading; a part listed as "some of
    // ..." or "the rest of ..." is partly filed and not held to either.
    void CheckSaid(const std::string &text, const std::map<std::string, int> &counts) {
        std::map<std::string, std::string> said; // part -> heading
        std::string heading;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            if (line == "Saved:" || line == "Not saved:" || line == "May have been saved:") {
                heading = line;
                continue;
            }
            if (heading.empty() || line.rfind("  ", 0) != 0) {
                if (!line.empty() && line.rfind("  ", 0) != 0) heading.clear();
                continue;
            }
            said[line.substr(2)] = heading;
        }
        if (said.empty()) {
            for (const auto &[part, count] : counts)
                EXPECT_EQ(count, 0) << part << " is on the server, yet the failure lists nothing saved: \"" << text
                                    << "\"";
            return;
        }
        for (const auto &[part, count] : counts) {
            auto it = said.find(part);
            if (it == said.end()) continue;
            if (it->second == "Saved:")
                EXPECT_EQ(count, 1) << "said saved, but " << part << " stands " << count << ": \"" << text << "\"";
            else if (it->second == "Not saved:")
                EXPECT_EQ(count, 0) << "said not saved, but " << part << " stands " << count << ": \"" << text
                                    << "\"";
        }
    }

    std::vector<std::string> parts_;
    int n_ = 0;
    bool after_ = false;
    bool reached_ = false;
    bool fired_ = false;
    int cases_ = 0;
};

} // namespace sweep_env
