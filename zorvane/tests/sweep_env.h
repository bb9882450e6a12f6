// The fault sweep of a save, and the helpers of the tests that lose one
// reply of a save. The sweep: the connection cut at each request of the
// save in turn, either before the server runs the request or after it ran
// it (its reply lost on the way back), and what the window said held up
// against what the server holds; then Save again, which must file what is
// missing and nothing twice. Each cut is made twice: once with the server
// back at once (the data-access library connects again by itself), once
// with the server gone (as a stopped process is gone) until the window has
// told what became of the save, then back on the same store, before Save
// again. A cut at a filing is also followed by a second cut during Save
// again, in its read-back and in its filing, the server gone again until
// the window has told, then back for a last Save again.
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
// What is checked after each cut:
// - no part stands twice;
// - with the server back at once, no message says a part may have been
//   saved: every lost reply is read back;
// - a message about a failure has a text, and the last one names every
//   part of the save under "Saved:", "Not saved:" or "May have been
//   saved:" ("some of" and "the rest of" a part count as naming it); a
//   deletion's under "Deleted:", "Not deleted:" or "May have been
//   deleted:", each named by its record, and never in a save's words;
// - a window that closed, or stayed without a failure message, filed every
//   part once;
// - a window that stayed with a failure message: the parts its message
//   lists under "Saved:" stand, those under "Not saved:" do not. Save again
//   then files every part once, without a failure.
//
// At the first cut that left a filing in doubt, with the server gone (once
// for a cut before the server ran the request, once for one after), the
// case is run again and the window closed as a user closes it, the
// "Save ... ?" questions of its closing answered No:
// - with the server back, by its title bar (or its own Close at the second
//   of these cuts): the window says what stands, with nothing left in
//   doubt; the parts it lists under "Saved:" stand once, those under "Not
//   saved:" do not (the user enters them again), and the user closes it;
// - with the server still gone, by its own Close (at the first of these
//   cuts): the window says what may have been saved and offers to stay; the
//   user stays, and once the server is back Save again files every part
//   once.
// - with the server still gone, by its own Close, "Close anyway?" answered
//   Yes (at the cut after the server ran the request, when the case gives
//   a Look): the
//   message names where the chart shows what may have been saved (the
//   Look's place); the chart, active again, shows what the store holds or
//   says "Not read:"; once the server is back, the user's next action on
//   the chart (the Look's action) shows what the store holds, with no
//   failure message.
// A window that closed on a filing in doubt without a word fails the
// sweep. A case whose window the user closed so says (ClosedByTheUser()),
// for the case to pass over what it checks of a save the window finished.
#pragma once

#include "testenv.h"

#include "platform/forms/environment.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/msgbox.h"
#include "platform/testing/robot.h"
#include "varnix/server/server.h"
#include "varnix/store/globals.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/reads.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace sweep_env {

// The leads of a save's messages while the server cannot be reached: after
// a lost reply, and at a later Save that still cannot ask about it.
inline constexpr const char *kLostAway = "The server could not be reached. The connection was lost "
                                         "during the save, before the server answered.";
inline constexpr const char *kStillAway = "The server could not be reached. It still cannot be "
                                          "asked about an earlier save whose answer was lost.";

// Loses the connection for good at the n-th request from now, after the
// server ran it: the server never connects back, so the client cannot ask
// it what the request did.
inline void CutForGood(varnix::Server &server, int n) {
    zorvane::testenv::SetCallbackWait(300);
    server.setRefuseCallback(true);
    server.dropRequestAt(n, true);
}

// The same at the save's request `name`: the save is run, message boxes are
// answered with their default. False when the save sent no such request.
//
//     ASSERT_TRUE(sweep_env::LoseReplyAndServer(*env, "ZOR ORDER LABS", save));
//     ... the window's last message says "May have been saved:" ...
//     sweep_env::Reconnect(*env);
//     save();  // settles the earlier filing: nothing is filed twice
inline bool LoseReplyAndServer(zorvane::testenv::TestEnv &env, const std::string &name,
                               const std::function<void()> &save) {
    zor::robot::Robot::Get().OnAnyMsgBox([](const zor::MsgBoxRequest &r) { return r.DefaultAnswer; });
    varnix::Server &server = env.Server();
    // A call-back refused on purpose need not be waited for.
    zorvane::testenv::SetCallbackWait(300);
    server.setRefuseCallback(true);
    server.dropRequestNamed(name, true);
    save();
    const bool cut = !server.dropPending();
    server.dropRequestNamed("");
    return cut;
}

// Lets the server be reached again and signs on anew.
inline bool Reconnect(zorvane::testenv::TestEnv &env, const std::string &access = "CLIN1234",
                      const std::string &verify = "CLIN!5678") {
    env.Server().setRefuseCallback(false);
    return env.Connect(access, verify);
}

// The text of the last message box shown.
inline std::string LastMessage() {
    const auto &boxes = zor::robot::Robot::Get().MessageBoxes();
    return boxes.empty() ? std::string() : boxes.back().Text;
}

// Whether a message leads with a file's name, as the system's failures of a
// file do ("SIVRA REFERRAL is not open!", "Case File Update failed! - ...",
// "KELVO ACTIVITY CODES Open failed on Look Up!"): its first line says one
// of them, or its first word is a file's name in capitals.
inline bool LeadsWithAFileName(const std::string &text) {
    const std::string first = text.substr(0, text.find_first_of("\r\n"));
    for (const char *system : {"is not open!", "File Update failed", "File Update Failed",
                               "Open failed on Look Up", "File Object Creation failed"})
        if (first.find(system) != std::string::npos) return true;
    size_t n = 0;
    while (n < first.size() && std::isupper(static_cast<unsigned char>(first[n])))
        ++n;
    return n >= 3 && (n == first.size() || first[n] == ' ');
}

// What is wrong with a failure message said while the server could not be
// reached: it begins with that cause, "The server could not be reached.",
// and names no failure of a file that the server never answered for. Empty
// when nothing is wrong.
inline std::string CauseFirstFault(const std::string &text) {
    if (text.rfind(zorvane::kServerNotReached, 0) != 0)
        return "does not begin with \"" + std::string(zorvane::kServerNotReached) + "\"";
    for (const char *system :
         {"is not open!", "File Update failed", "File Update Failed", "Open failed on Look Up",
          "File Open failed", "Unable To Open", "Unable To Be Opened", "Could Not Be Opened"})
        if (text.find(system) != std::string::npos) return "names \"" + std::string(system) + "\"";
    return {};
}

// The headings a message lists a save's parts under, and those of a message
// about deletions alone, which lists each by its record ("the visit of
// ...", where a save's list "the deletion of the visit of ...").
struct Headings {
    const char *done, *notDone, *inDoubt;
    bool Has(const std::string &line) const { return line == done || line == notDone || line == inDoubt; }
};
inline constexpr Headings kSaveHeadings{"Saved:", "Not saved:", "May have been saved:"};
inline constexpr Headings kDeletionHeadings{"Deleted:", "Not deleted:", "May have been deleted:"};
inline constexpr const char *kDeletionOf = "the deletion of ";

// What is wrong with the words of a message about deletions alone: it lists
// them under a save's headings, or it speaks of a save anywhere ("during
// the save", "Save again"). Empty when nothing is, or when it lists no
// deletion.
inline std::string DeletionWordsFault(const std::string &text) {
    std::istringstream lines(text);
    const Headings *heading = nullptr;
    int saves = 0, deletionsAsSaves = 0, deletions = 0;
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (kSaveHeadings.Has(line) || kDeletionHeadings.Has(line)) {
            heading = kSaveHeadings.Has(line) ? &kSaveHeadings : &kDeletionHeadings;
            continue;
        }
        if (line.rfind("  ", 0) != 0) {
            heading = nullptr;
            continue;
        }
        if (heading == &kDeletionHeadings) {
            ++deletions;
            if (line.rfind(std::string("  ") + kDeletionOf, 0) == 0) return "names a deletion twice";
        } else if (heading == &kSaveHeadings) {
            ++saves;
            if (line.rfind(std::string("  ") + kDeletionOf, 0) == 0) ++deletionsAsSaves;
        }
    }
    if (saves > 0 && deletionsAsSaves == saves) return "lists deletions alone under a save's headings";
    if (deletions == 0) return {};
    if (saves > 0) return "mixes a deletion's headings with a save's";
    static const std::regex save("\\b[Ss]av(e|ed|es|ing)\\b");
    if (std::regex_search(text, save)) return "speaks of a save";
    return {};
}

// Checks the failure messages shown: none leads with a file's name; a
// deletion's says deletion where a save's says save (DeletionWordsFault);
// with `away` (the server could not be reached when they were made) each
// begins with that cause.
inline void ExpectCauseFirst(const std::vector<std::string> &failures, bool away) {
    for (const std::string &text : failures) {
        EXPECT_FALSE(LeadsWithAFileName(text))
            << "a failure message leads with a file's name: \"" << text << "\"";
        const std::string words = DeletionWordsFault(text);
        EXPECT_TRUE(words.empty()) << "a deletion's message " << words << ": \"" << text << "\"";
        if (!away) continue;
        const std::string fault = CauseFirstFault(text);
        EXPECT_TRUE(fault.empty())
            << "a failure message with the server away " << fault << ": \"" << text << "\"";
    }
}

// The stand-in's globals put back as they were when `snapshot` was taken.
inline void Rewind(varnix::Globals &g, const std::string &snapshot) {
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    {
        varnix::Globals::Transaction tx(g);
        for (const std::string &name : g.globalNames())
            g.kill(name, {});
        ASSERT_TRUE(tx.commit());
    }
    ASSERT_TRUE(g.restore(snapshot)) << "the store could not be put back";
}

// Where a save path's filings show in the patient's chart, and how the
// user looks there: after its window closed on a filing in doubt and the
// server came back, `action` (a user's next action on the chart, such as
// choosing its tab or its problem) must leave `showsStore` true. A path
// whose filings show in no chart gives `none`, with the reason.
struct Look {
    std::string place;                 // the chart's words for it
    std::function<void()> action;      // the user's next action on the chart
    std::function<bool()> showsStore;  // the chart shows what the store holds
    std::string none;                  // why there is nothing to look at
};

// A share of a save sweep, for a long sweep split over test cases that run
// side by side (a TEST_P over Shares()): the cuts with the server back at
// once; those with the server gone, cut before the server ran the request;
// and those cut after it ran it; each with the second cuts and close cases
// that follow from its cuts. Together the shares run every case of the whole
// sweep once: the close cases come at the first cut before the server ran a
// filing and at the first cut after, as in the whole sweep, where a filing
// cut before the server ran it is in doubt no later than one cut after.
enum class Share { Whole, BackAtOnce, GoneCutBefore, GoneCutAfter };
inline std::vector<Share> Shares() {
    return {Share::BackAtOnce, Share::GoneCutBefore, Share::GoneCutAfter};
}
inline const char *NameOf(Share share) {
    return share == Share::BackAtOnce      ? "BackAtOnce"
           : share == Share::GoneCutBefore ? "GoneCutBefore"
           : share == Share::GoneCutAfter  ? "GoneCutAfter"
                                           : "Whole";
}
inline std::string ShareName(const ::testing::TestParamInfo<Share> &info) {
    return NameOf(info.param);
}
inline void PrintTo(Share share, std::ostream *out) {
    *out << NameOf(share);
}

class SaveSweep {
public:
    explicit SaveSweep(std::vector<std::string> parts, Share share = Share::Whole)
        : parts_(std::move(parts)),
          // A sweep of deletions alone reads a deletion's headings.
          deletions_(!parts_.empty() && zorvane::OnlyDeletions(parts_)), share_(share) {}

    // Runs `oneCase` for the cut at request 1, 2, ... of the save, each
    // before and after the server runs it, with the server back at once and
    // gone for a while (and a second cut after a cut at a filing), until a
    // save sends fewer requests. Each call must start a fresh stand-in (or
    // put its store back) and window and reach AtSave once.
    void Run(const std::function<void(SaveSweep &)> &oneCase) {
        for (n_ = 1; n_ <= kMostRequests; ++n_) {
            if (!CutBothWays(oneCase)) return;
            ++cases_;
        }
        ADD_FAILURE() << "a save of more than " << kMostRequests << " requests";
    }

    // The same for the cut at each of the requests `places` alone (their
    // numbers among the save's requests, from 1): a sweep of one step of a
    // save that sends many requests.
    void RunAt(const std::vector<int> &places, const std::function<void(SaveSweep &)> &oneCase) {
        for (int n : places) {
            n_ = n;
            EXPECT_TRUE(CutBothWays(oneCase)) << "the save sent fewer requests";
            if (::testing::Test::HasFatalFailure()) return;
            ++cases_;
        }
    }

    // Inside a case, with the window filled: arms the cut, presses Save,
    // checks what was said against what was filed, and saves again when
    // the window kept a failure.
    void AtSave(varnix::Server &server, const std::function<void()> &save,
                const std::function<bool()> &windowOpen,
                const std::function<std::map<std::string, int>()> &filed, const Look &look = {}) {
        reached_ = true;
        look_ = &look;
        auto &robot = zor::robot::Robot::Get();
        robot.OnAnyMsgBox([](const zor::MsgBoxRequest &r) { return r.DefaultAnswer; });
        struct Back {
            varnix::Server &s;
            const bool &stayAway; // until the user has looked at the chart
            ~Back() {
                s.setAwayAtDrop(false);
                s.dropRequestAt(0);
                s.setRequestLog(false);
                std::string why;
                if (!stayAway) EXPECT_TRUE(s.comeBack(&why)) << why;
            }
        } back{server, stayAway_};
        stayAway_ = false;
        server.setRequestLog(true);
        server.setAwayAtDrop(mode_ != Mode::Back);
        const bool told = CutAndCheck(server, n_, after_, save, windowOpen, filed, "the cut", &fired_);
        const std::vector<std::string> firstRequests = server.takeRequestLog();
        if (!told) return;
        if (fired_ && n_ <= int(firstRequests.size())) cutName_ = firstRequests[size_t(n_ - 1)];
        if (mode_ == Mode::Away) doubt_ = lastSaid_.find(Words().inDoubt) != std::string::npos;
        if (mode_ == Mode::CloseBack || mode_ == Mode::CloseAway || mode_ == Mode::CloseAwayLook) {
            CloseOnDoubt(server, save, windowOpen, filed);
            return;
        }
        if (mode_ == Mode::Back) {
            SaveAgain(save, filed, "after Save again");
            return;
        }
        ASSERT_TRUE(server.comeBack());
        if (mode_ == Mode::AwayTwice) {
            SCOPED_TRACE("second cut at request " + std::to_string(second_) + " of Save again, " +
                         (secondAfter_ ? "after the server ran it" : "before the server ran it"));
            if (!CutAndCheck(server, second_, secondAfter_, save, windowOpen, filed, "the second cut", nullptr))
                return;
            ASSERT_TRUE(server.comeBack());
            server.takeRequestLog();
            SaveAgain(save, filed, "after the last Save again");
            return;
        }
        server.takeRequestLog();
        SaveAgain(save, filed, "after the server came back and Save again");
        againRequests_ = server.takeRequestLog();
    }

    // Cases run where the cut fell inside the save.
    int Cases() const { return cases_; }
    // Whether the case's window was closed by the user on a filing in doubt
    // (a close case): what the window does once a save is finished did not
    // happen, and parts it said not saved stand nowhere.
    bool ClosedByTheUser() const { return closedByTheUser_; }

private:
    static constexpr int kMostRequests = 200;
    enum class Mode { Back, Away, AwayTwice, CloseBack, CloseAway, CloseAwayLook };
    enum class CloseBy { TitleBar, OwnButton };

    // Arms a cut at request `n` from now, saves, and checks what the window
    // said against the server: false when the window closed or said nothing
    // of a failure (everything is then filed once). `fired`, when given,
    // learns whether the cut fell inside the save.
    bool CutAndCheck(varnix::Server &server, int n, bool after, const std::function<void()> &save,
                     const std::function<bool()> &windowOpen,
                     const std::function<std::map<std::string, int>()> &filed, const char *which, bool *fired) {
        auto &robot = zor::robot::Robot::Get();
        const size_t seen = robot.MessageBoxes().size();
        server.dropRequestAt(n, after);
        save();
        const bool cutFell = !server.dropPending();
        if (fired) *fired = cutFell;
        server.dropRequestAt(0);

        const std::map<std::string, int> counts = filed();
        for (const auto &[part, count] : counts)
            EXPECT_LE(count, 1) << part << " filed twice after " << which;
        const std::vector<std::string> failures = FailuresSince(seen);
        for (const std::string &text : failures)
            EXPECT_TRUE(HasWords(text)) << "a failure message without words: \"" << text << "\"";
        // The server gone from the cut on: every failure says so first.
        ExpectCauseFirst(failures, cutFell && mode_ != Mode::Back);
        // With the server back at once every lost reply is read back: no
        // message leaves anything in doubt.
        if (mode_ == Mode::Back)
            for (size_t i = seen; i < robot.MessageBoxes().size(); ++i) {
                const std::string &text = robot.MessageBoxes()[i].Text;
                EXPECT_EQ(text.find(InDoubtWords()), std::string::npos) << text;
            }
        if (!windowOpen() || failures.empty()) {
            ExpectWhole(counts, (std::string("after a save that closed or stayed without a failure message, ") + which)
                                    .c_str());
            return false;
        }
        // The last message is the one that tells what the save came to.
        lastSaid_ = failures.back();
        CheckSaid(lastSaid_, counts);
        // What may have been saved is looked for where the window's close
        // would send the user.
        if (look_ && !look_->place.empty() && lastSaid_.find(Words().inDoubt) != std::string::npos)
            EXPECT_NE(lastSaid_.find("look at " + look_->place), std::string::npos)
                << "the message does not send the user to " << look_->place << ": \"" << lastSaid_
                << "\"";
        return true;
    }

    void SaveAgain(const std::function<void()> &save, const std::function<std::map<std::string, int>()> &filed,
                   const char *when) {
        const size_t seen = zor::robot::Robot::Get().MessageBoxes().size();
        save();
        const std::vector<std::string> again = FailuresSince(seen);
        EXPECT_TRUE(again.empty()) << "Save again failed: " << (again.empty() ? "" : again.back());
        ExpectWhole(filed(), when);
    }

    // The case of request n_ cut before the server runs it and after, each
    // with the server back at once and gone for a while, and second cuts
    // after a cut at a filing: whether the cut fell inside the save.
    bool CutBothWays(const std::function<void(SaveSweep &)> &oneCase) {
        bool cut = false;
        for (bool after : {false, true}) {
            for (Mode mode : {Mode::Back, Mode::Away}) {
                if (share_ != Share::Whole && share_ != (mode == Mode::Back ? Share::BackAtOnce
                                                         : after            ? Share::GoneCutAfter
                                                                            : Share::GoneCutBefore))
                    continue;
                after_ = after;
                mode_ = mode;
                reached_ = false;
                fired_ = false;
                cutName_.clear();
                doubt_ = false;
                againRequests_.clear();
                {
                    SCOPED_TRACE(Where());
                    oneCase(*this);
                    EXPECT_TRUE(reached_) << "the case never came to Save";
                }
                cut = cut || fired_;
                if (::testing::Test::HasFatalFailure()) return false;
                if (mode == Mode::Away && fired_ && doubt_) SecondCuts(oneCase);
                if (::testing::Test::HasFatalFailure()) return false;
                if (mode == Mode::Away && fired_ && doubt_ && !closedAt_[after]) {
                    closedAt_[after] = true;
                    // The share cut after the server ran a request follows
                    // the cuts before it, which are not run here.
                    CloseCases(oneCase, share_ != Share::GoneCutAfter && !closedAt_[!after]);
                }
                if (::testing::Test::HasFatalFailure()) return false;
            }
        }
        mode_ = Mode::Back;
        return cut;
    }

    // After a cut that left a filing in doubt, the server gone: the same
    // case again with a second cut in Save again, at its first request
    // after the sign-on (the read-back of what is in doubt) and at the
    // request that was cut the first time (filing what is missing), each
    // before and after the server runs it.
    void SecondCuts(const std::function<void(SaveSweep &)> &oneCase) {
        const std::vector<std::string> again = againRequests_;
        std::vector<int> places;
        for (size_t i = 0; i < again.size(); ++i)
            if (again[i] != "WEX AVLOGON" && again[i] != "WEX CFAC") {
                places.push_back(int(i) + 1);
                break;
            }
        for (size_t i = 0; i < again.size(); ++i)
            if (again[i] == cutName_) {
                if (std::find(places.begin(), places.end(), int(i) + 1) == places.end()) places.push_back(int(i) + 1);
                break;
            }
        for (int k : places) {
            for (bool after : {false, true}) {
                mode_ = Mode::AwayTwice;
                second_ = k;
                secondAfter_ = after;
                reached_ = false;
                SCOPED_TRACE(Where());
                oneCase(*this);
                EXPECT_TRUE(reached_) << "the case never came to Save";
                if (::testing::Test::HasFatalFailure()) return;
                ++cases_;
            }
        }
    }

    // The case of the cut that left a filing in doubt again, the window
    // closed after it: with the server back (by the title bar at the first
    // such cut, else by the window's own button), and at the first also
    // with the server still gone (by its own button), where the user stays.
    void CloseCases(const std::function<void(SaveSweep &)> &oneCase, bool first) {
        std::vector<std::pair<Mode, CloseBy>> cases{
            {Mode::CloseBack, first ? CloseBy::TitleBar : CloseBy::OwnButton}};
        if (first) cases.emplace_back(Mode::CloseAway, CloseBy::OwnButton);
        // The chart is looked at where the filing reached the server.
        if (after_) cases.emplace_back(Mode::CloseAwayLook, CloseBy::OwnButton);
        for (const auto &[mode, by] : cases) {
            mode_ = mode;
            closeBy_ = by;
            reached_ = false;
            closedByTheUser_ = false;
            {
                SCOPED_TRACE(Where());
                looked_ = true;
                oneCase(*this);
                EXPECT_TRUE(reached_) << "the case never came to Save";
                EXPECT_TRUE(looked_) << "the case ended before the user could look at the chart";
            }
            closedByTheUser_ = false;
            if (::testing::Test::HasFatalFailure()) return;
            ++cases_;
        }
    }

    // The window's own way out a user sees: a button captioned Close, Exit
    // or Cancel that can be pressed; none when it has none.
    static zor::CommandButton *OwnClose(zor::Form &form) {
        for (zor::Control *c : form.Controls()) {
            if (c->Kind() != zor::ControlKind::CommandButton) continue;
            auto *button = static_cast<zor::CommandButton *>(c);
            std::string caption;
            for (char ch : button->Caption())
                if (ch != '&') caption += char(std::tolower(static_cast<unsigned char>(ch)));
            if (caption != "close" && caption != "exit" && caption != "cancel") continue;
            bool usable = true;
            for (zor::Control *in = button; in && usable; in = in->Container())
                usable = in->Visible() && in->Enabled();
            if (usable) return button;
        }
        return nullptr;
    }

    static bool IsClosingMessage(const std::string &text) {
        return text.find("Close anyway?") != std::string::npos ||
               text.rfind("The save whose answer was lost reached the server.", 0) == 0 ||
               text.rfind("The deletion whose answer was lost reached the server.", 0) == 0;
    }

    // The user closes the window after the cut left a filing in doubt; see
    // the head of this file.
    void CloseOnDoubt(varnix::Server &server, const std::function<void()> &save,
                      const std::function<bool()> &windowOpen,
                      const std::function<std::map<std::string, int>()> &filed) {
        if (lastSaid_.find(Words().inDoubt) == std::string::npos) {
            // Nothing in doubt this time: the case goes on as a plain cut.
            ASSERT_TRUE(server.comeBack());
            SaveAgain(save, filed, "after the server came back and Save again");
            return;
        }
        auto &robot = zor::robot::Robot::Get();
        zor::Form *window = zor::Screen::ActiveForm();
        ASSERT_TRUE(window != nullptr) << "no window is active after the save's message";
        const bool back = mode_ == Mode::CloseBack;
        // Closed anyway while the server is gone, then looked at in the chart.
        const bool look = mode_ == Mode::CloseAwayLook;
        if (look && !look_->none.empty()) {
            // Nothing of it shows in a chart: the case goes on as a plain cut.
            ASSERT_TRUE(server.comeBack());
            SaveAgain(save, filed, "after the server came back and Save again");
            return;
        }
        if (look && (!look_->action || !look_->showsStore)) {
            ADD_FAILURE() << "the case gives no look at the chart where its filings show";
            ASSERT_TRUE(server.comeBack());
            return;
        }
        if (back) ASSERT_TRUE(server.comeBack());
        std::vector<std::string> closing;
        robot.OnAnyMsgBox([&](const zor::MsgBoxRequest &m) {
            if (IsClosingMessage(m.Prompt)) {
                closing.push_back(m.Prompt);
                // Closed with the server back; stayed while it is gone,
                // unless the user closes it anyway to look at the chart.
                if (m.Prompt.find("Close anyway?") != std::string::npos)
                    return back || look ? zor::vbYes : zor::vbNo;
                return m.DefaultAnswer;
            }
            // "Save Data before closing?", "Data Changed. Save?": the user
            // closes without saving.
            if (m.Prompt.find("Save") != std::string::npos && !m.Prompt.empty() &&
                m.Prompt.back() == '?')
                return zor::vbNo;
            return m.DefaultAnswer;
        });
        const std::string how =
            closeBy_ == CloseBy::TitleBar ? "by its title bar" : "by its own button";
        zor::CommandButton *own = closeBy_ == CloseBy::OwnButton ? OwnClose(*window) : nullptr;
        const size_t atClose = robot.MessageBoxes().size();
        if (own)
            robot.Click(*own);
        else
            robot.CloseWindow(*window);
        robot.OnAnyMsgBox([](const zor::MsgBoxRequest &r) { return r.DefaultAnswer; });
        SCOPED_TRACE(std::string("the window ") + window->Name() + " closed " +
                     (own ? "by its button " + own->Name() : std::string("by its title bar")) +
                     (back ? ", the server back" : ", the server still gone"));

        const std::map<std::string, int> counts = filed();
        for (const auto &[part, count] : counts)
            EXPECT_LE(count, 1) << part << " filed twice by closing the window";
        if (closing.empty()) {
            ADD_FAILURE() << "the window closed on a filing in doubt without saying what stands"
                          << (windowOpen() ? " (it stayed open)" : "");
        } else {
            EXPECT_EQ(closing.size(), 1u) << "said more than once: \"" << closing.back() << "\"";
            const std::string &text = closing.back();
            if (back)
                EXPECT_EQ(text.find(InDoubtWords()), std::string::npos)
                    << "with the server back nothing is left in doubt: \"" << text << "\"";
            else
                EXPECT_NE(text.find(Words().inDoubt), std::string::npos) << text;
            ExpectCauseFirst({text}, !back);
            CheckSaid(text, counts, false);
            if (look && text.find(Words().inDoubt) != std::string::npos)
                EXPECT_NE(text.find("Look at " + look_->place), std::string::npos)
                    << "the message does not send the user to " << look_->place << ": \"" << text << "\"";
        }
        if (look) {
            // The user looks once the window's opener has finished with it.
            EXPECT_FALSE(windowOpen()) << "the user closed it anyway";
            closedByTheUser_ = true;
            looked_ = false;
            stayAway_ = true;
            robot.AfterInput([this, &server, lookNow = *look_, atClose] {
                stayAway_ = false;
                LookAfterClosing(server, lookNow, atClose);
                looked_ = true;
            });
            return;
        }
        if (back) {
            EXPECT_FALSE(windowOpen()) << "the user closed it";
            if (!windowOpen()) {
                closedByTheUser_ = true;
                return;
            }
        } else {
            EXPECT_TRUE(windowOpen()) << "the user chose to stay";
            if (!windowOpen()) {
                closedByTheUser_ = true;
                return;
            }
            ASSERT_TRUE(server.comeBack());
        }
        // Stayed: what was typed is still there, and Save again finishes.
        server.takeRequestLog();
        SaveAgain(save, filed, "after the user stayed and Save again");
    }

    // The window closed anyway on a filing in doubt, the server gone: the
    // chart shows what the store holds or says what it could not read;
    // once the server is back, the user's next look at the chart shows
    // what the store holds.
    static void LookAfterClosing(varnix::Server &server, const Look &look, size_t atClose) {
        auto &robot = zor::robot::Robot::Get();
        if (!look.showsStore()) {
            bool said = false;
            for (size_t i = atClose; i < robot.MessageBoxes().size(); ++i)
                said = said || robot.MessageBoxes()[i].Text.find("Not read:") != std::string::npos;
            EXPECT_TRUE(said) << look.place << " does not show what the server holds and no message says "
                              << "it was not read, the server gone";
        }
        ASSERT_TRUE(server.comeBack());
        const size_t seen = robot.MessageBoxes().size();
        look.action();
        // With the server back, a list not read again is a failure too.
        for (size_t i = seen; i < robot.MessageBoxes().size(); ++i) {
            const zor::robot::MsgBoxRecord &m = robot.MessageBoxes()[i];
            if (IsFailure(m) || m.Text.find("Not read:") != std::string::npos)
                ADD_FAILURE() << "a failure at the look at the chart, the server back: \"" << m.Text << "\"";
        }
        EXPECT_TRUE(look.showsStore()) << "the server back, the user's next look at " << look.place
                                       << " does not show what the server holds";
    }

    std::string Where() const {
        switch (mode_) {
        case Mode::CloseBack:
        case Mode::CloseAway:
        case Mode::CloseAwayLook:
            return "connection cut at request " + std::to_string(n_) + " of the save, " +
                   (after_ ? "after the server ran it" : "before the server ran it") +
                   ", the server gone until the window told, then the window closed" +
                   (mode_ == Mode::CloseBack   ? " with the server back"
                    : mode_ == Mode::CloseAway ? " with the server still gone"
                                               : " anyway with the server still gone, and the chart looked at");
        default:
            return "connection cut at request " + std::to_string(n_) + " of the save, " +
                   (after_ ? "after the server ran it" : "before the server ran it") +
                   (mode_ == Mode::Back ? ", the server back at once"
                                        : ", the server gone until the window told");
        }
    }

    // A list that could not be read after the save ("Not read:") tells
    // nothing of the save itself, unless the message names the save's parts.
    static bool IsFailure(const zor::robot::MsgBoxRecord &m) {
        bool namesParts = false;
        for (const Headings &h : {kSaveHeadings, kDeletionHeadings})
            for (const char *heading : {h.done, h.notDone, h.inDoubt})
                namesParts = namesParts || m.Text.find(heading) != std::string::npos;
        if (m.Text.find("Not read:") != std::string::npos && !namesParts) return false;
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
    void CheckSaid(const std::string &text, const std::map<std::string, int> &counts,
                   bool namesEvery = true) {
        std::map<std::string, std::string> said; // part -> heading
        std::set<std::string> named;             // every part named, "some of" and "the rest of" cut
        std::string heading;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            if (Words().Has(line)) {
                heading = line;
                continue;
            }
            if (heading.empty() || line.rfind("  ", 0) != 0) {
                if (!line.empty() && line.rfind("  ", 0) != 0) heading.clear();
                continue;
            }
            // A deletion's headings name the record deleted.
            std::string part = (deletions_ ? kDeletionOf : "") + line.substr(2);
            said[part] = heading;
            for (const char *partly : {"some of ", "the rest of "})
                if (part.rfind(partly, 0) == 0) part = part.substr(std::strlen(partly));
            named.insert(part);
        }
        if (namesEvery)
            for (const std::string &part : parts_)
                EXPECT_TRUE(named.count(part))
                    << "the failure does not name " << part << ": \"" << text << "\"";
        for (const auto &[part, count] : counts) {
            auto it = said.find(part);
            if (it == said.end()) continue;
            if (it->second == Words().done) {
                EXPECT_EQ(count, 1) << "said saved, but " << part << " stands " << count << ": \"" << text << "\"";
            } else if (it->second == Words().notDone) {
                EXPECT_EQ(count, 0) << "said not saved, but " << part << " stands " << count << ": \"" << text
                                    << "\"";
            }
        }
    }

    // The headings the sweep's messages list its parts under.
    const Headings &Words() const { return deletions_ ? kDeletionHeadings : kSaveHeadings; }
    // What says that a part may have been filed, in a message's heading or
    // its advice.
    const char *InDoubtWords() const { return deletions_ ? "ay have been deleted" : "ay have been saved"; }

    std::vector<std::string> parts_;
    bool deletions_ = false; // every part is a deletion
    Share share_ = Share::Whole;
    int n_ = 0;
    bool after_ = false;
    Mode mode_ = Mode::Back;
    int second_ = 0;
    bool secondAfter_ = false;
    bool reached_ = false;
    bool fired_ = false;
    std::string cutName_;  // the request the first cut fell on
    std::string lastSaid_; // the last failure message of the case
    bool doubt_ = false;   // it left a filing in doubt
    std::vector<std::string> againRequests_;
    int cases_ = 0;
    bool closedAt_[2] = {false, false}; // close cases run, by `after`
    CloseBy closeBy_ = CloseBy::TitleBar;
    bool closedByTheUser_ = false;
    const Look *look_ = nullptr;
    bool looked_ = true; // the look after a close anyway has been taken
    bool stayAway_ = false;
};

// The stand-in's store as it was when taken, put back before each case: a
// case starts from the same data without a new stand-in, which is quicker.
class StoreSnapshot {
public:
    // The first call takes the snapshot; each later one puts it back.
    void Restore(varnix::Globals &g) {
        if (bytes_.empty()) {
            bytes_ = g.snapshot();
            return;
        }
        Rewind(g, bytes_);
    }

private:
    std::string bytes_;
};

// The requests of the kinds a save sends (record sets, the procedure
// named) that the stand-in has received so far.
inline int RequestsReceived(varnix::Server &s, const std::string &procedure = "") {
    int n = 0;
    for (const char *name : {"WEX GETDE", "WEX GENLIST", "WEX FILER", "WEX DESTRUCTOR"})
        n += s.requestCount(name);
    return n + (procedure.empty() ? 0 : s.requestCount(procedure));
}

// Where the filings of `files` stand among the requests `save` sends (1
// for its first request), for cuts at those requests alone: `procedure`
// names a remote procedure the save sends too.
inline std::vector<int> FilingPlaces(varnix::Server &s, const std::vector<std::string> &files,
                                     const std::function<void()> &save,
                                     const std::string &procedure = "") {
    const int before = RequestsReceived(s, procedure);
    std::vector<int> places;
    const varnix::Procedure filer = s.procedure("WEX FILER");
    s.registerProcedure("WEX FILER", [&](varnix::Session &session, const varnix::Request &r) {
        if (std::find(files.begin(), files.end(), r.piece(2)) != files.end())
            places.push_back(RequestsReceived(s, procedure) - before);
        return filer(session, r);
    });
    save();
    s.registerProcedure("WEX FILER", filer);
    return places;
}
// The first of them for one file; 0 when the save files none.
inline int FilingPlace(varnix::Server &s, const std::string &file,
                       const std::function<void()> &save, const std::string &procedure = "") {
    const std::vector<int> places = FilingPlaces(s, {file}, save, procedure);
    return places.empty() ? 0 : places.front();
}

// The reply of the request at `place` lost after the server ran it, and the
// connection not to be had again: the window says so, naming the parts as
// `statement` does, at Save and again at Save again (each Save tries to
// connect again by itself), and `unchanged` checks meanwhile that nothing
// more was filed; once the server can be reached again, Save again connects
// by itself, finishes the save and the window closes.
inline void CutAndUnreachable(varnix::Server &server, int place, const std::string &statement,
                              const std::function<void()> &save,
                              const std::function<bool()> &windowOpen,
                              const std::function<void()> &unchanged) {
    auto &r = zor::robot::Robot::Get();
    CutForGood(server, place);
    for (const char *lead : {kLostAway, kStillAway}) {
        r.ExpectMsgBox("Couldn't connect to 127.0.0.1");
        r.ExpectMsgBox(std::string(lead) + "\r\n\r\n" + statement);
        save();
        ASSERT_TRUE(windowOpen());
        unchanged();
    }
    server.setRefuseCallback(false);
    zorvane::testenv::SetCallbackWait(30000);
    save();
    EXPECT_FALSE(windowOpen());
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


// What a user action reads and shows: the name its "Not read:" message gives
// it, and whether what it shows now is what the server holds.
struct Shown {
    std::string name;
    std::function<bool()> showsServer;
};

// The read sweep of a user action: the connection cut at each request the
// action sends in turn, once with the server back at once (the library
// connects again and every lost read is asked again: the server's data shows
// and nothing is said) and once with the server gone until the action has
// told. Then each list either shows the server's data or a failure message
// names it under "Not read:"; never an unread list without a word. Once the
// server is back, the action again reads everything, with no sign-on dialog
// and no message.
//
//     sweep_env::ReadSweep sweep;
//     sweep.Run(env->Server(), [&](sweep_env::ReadSweep &s) {
//         OpenTheWindow();                       // not swept
//         s.AtAction([&] { r.Click(w.cmdSearch); },
//                    {{"the patients matching SMITH", [&] { return Listed() == 2; }}});
//     });
class ReadSweep {
public:
    // `from`: the first request cut (from 1); the requests before it are
    // not cut, as the filings of a save whose list is read again after them.
    void Run(varnix::Server &server, const std::function<void(ReadSweep &)> &oneCase, int from = 1) {
        server_ = &server;
        // The requests of the whole action, read once.
        counting_ = true;
        reached_ = false;
        oneCase(*this);
        counting_ = false;
        ASSERT_TRUE(reached_) << "the case never came to its action";
        ASSERT_GT(requests_, 0) << "the action sent no request";
        ASSERT_LE(from, requests_) << "the action sent fewer requests";
        for (n_ = from; n_ <= requests_; ++n_)
            for (bool back : {true, false}) {
                back_ = back;
                reached_ = false;
                SCOPED_TRACE(Where());
                oneCase(*this);
                EXPECT_TRUE(reached_) << "the case never came to its action";
                if (::testing::Test::HasFatalFailure()) return;
                ++cases_;
            }
    }

    // Inside a case, where the action is to be taken: takes it with the
    // connection cut at the case's request, checks what is shown and said,
    // then (the server gone) brings the server back and takes `again` (the
    // action itself when not given), which must read everything.
    void AtAction(const std::function<void()> &action, const std::vector<Shown> &shown,
                  const std::function<void()> &again = nullptr) {
        reached_ = true;
        auto &robot = zor::robot::Robot::Get();
        robot.OnAnyMsgBox([](const zor::MsgBoxRequest &r) { return r.DefaultAnswer; });
        varnix::Server &server = *server_;
        if (counting_) {
            server.setRequestLog(true);
            const size_t seen = robot.MessageBoxes().size();
            action();
            requests_ = int(server.takeRequestLog().size());
            server.setRequestLog(false);
            ExpectAllRead(shown, seen, "with the server up");
            return;
        }
        struct Back {
            varnix::Server &s;
            ~Back() {
                s.setAwayAtDrop(false);
                s.dropRequestAt(0);
                std::string why;
                if (s.isAway()) EXPECT_TRUE(s.comeBack(&why)) << why;
            }
        } comeBack{server};
        server.setAwayAtDrop(!back_);
        server.dropRequestAt(n_, true);
        size_t seen = robot.MessageBoxes().size();
        action();
        const bool fired = !server.dropPending();
        server.dropRequestAt(0);
        if (!fired) return; // the action sent fewer requests this time
        if (back_) {
            ExpectAllRead(shown, seen, "with the server back at once");
            return;
        }
        const std::vector<std::string> failures = FailuresSince(seen);
        ExpectCauseFirst(failures, true);
        for (const Shown &s : shown) {
            if (s.showsServer()) continue;
            const bool named = std::any_of(failures.begin(), failures.end(), [&](const std::string &text) {
                return text.find("Not read:") != std::string::npos &&
                       text.find("\r\n  " + s.name) != std::string::npos;
            });
            EXPECT_TRUE(named) << s.name << " does not show the server's data and no message says it was not read"
                               << (failures.empty() ? std::string(" (nothing was said)")
                                                    : ": \"" + failures.back() + "\"");
        }
        server.setAwayAtDrop(false);
        std::string why;
        ASSERT_TRUE(server.comeBack(&why)) << why;
        seen = robot.MessageBoxes().size();
        (again ? again : action)();
        ExpectAllRead(shown, seen, "once the server was back");
    }

    int Cases() const { return cases_; }

private:
    void ExpectAllRead(const std::vector<Shown> &shown, size_t seen, const char *when) {
        for (const Shown &s : shown)
            EXPECT_TRUE(s.showsServer()) << s.name << " does not show the server's data " << when;
        for (const std::string &text : FailuresSince(seen))
            ADD_FAILURE() << "a failure " << when << ": \"" << text << "\"";
    }
    static std::vector<std::string> FailuresSince(size_t seen) {
        std::vector<std::string> out;
        const auto &boxes = zor::robot::Robot::Get().MessageBoxes();
        for (size_t i = seen; i < boxes.size(); ++i)
            if (boxes[i].Caption == "Error" || boxes[i].Icon == zor::vbCritical || boxes[i].Icon == zor::vbExclamation)
                out.push_back(boxes[i].Text);
        return out;
    }
    std::string Where() const {
        return "connection cut at request " + std::to_string(n_) + " of the action, " +
               (back_ ? "the server back at once" : "the server gone until the action told");
    }

    varnix::Server *server_ = nullptr;
    bool counting_ = false;
    bool reached_ = false;
    bool back_ = true;
    int requests_ = 0;
    int n_ = 0;
    int cases_ = 0;
};

} // namespace sweep_env
