/*
 * Decides for each user action whether the server may be reached, allowing at most one reconnect
 * attempt per action, and gathers what could not be read so that it is reported together.
 * ReadsOfAction scopes nest, and only the outermost one shows the gathered message when it ends.
 * Unread outside any scope reports at once. UnreadCount lets a loader tell whether anything was
 * reported while it ran.
 */
#include "zorvane/common/reads.h"

#include "platform/forms/environment.h"
#include "zorvane/common/filing.h"
#include "zorvane/common/globals.h"
#include "zorvane/common/libcalls.h"
#include "zorvane/common/unsettled.h"

#include <algorithm>

namespace zorvane {

namespace {

// What the current user action has done about the connection.
struct ActionConnection {
    unsigned long action = 0;
    bool started = false;
    bool tried = false;   // connected again, or tried to
    bool sawOpen = false; // the connection was open during it
};
ActionConnection &Current() {
    static ActionConnection state;
    const unsigned long now = zor::UserInputSerial();
    // A new input serial starts fresh state, so each user action may try to reconnect once.
    if (!state.started || state.action != now) state = {now, true, false, false};
    return state;
}

struct Collection {
    int depth = 0;
    unsigned long said = 0;
    std::vector<std::string> missed;
    std::vector<std::string> printing; // reports the action prints
};
Collection &Live() {
    static Collection c;
    return c;
}

} // namespace

bool ReachServer() {
    ActionConnection &state = Current();
    if (ConnectionOpen()) {
        state.sawOpen = true;
        return true;
    }
    // Lost during this action: the library has tried to connect again.
    if (state.tried || state.sawOpen) return false;
    state.tried = true;
    const bool open = EnsureConnection();
    if (open) state.sawOpen = true;
    return open;
}

std::optional<std::string> ReadServer(const std::string &request) {
    if (!ReachServer()) return std::nullopt;
    auto server = goServer.Get();
    if (!server) return std::nullopt;
    std::string reply;
    server->Execute(request, reply);
    // An empty reply is retried once, and only when the server can still be reached.
    if (reply.empty() && ReachServer()) server->Execute(request, reply);
    if (reply.empty()) return std::nullopt;
    return reply;
}

bool ServerNotReached() { return !ConnectionOpen(); }

bool ServerNotReached(vantor::IMFile &file) {
    std::string error;
    file.get_LastError(error);
    // Counts as not reached when the connection is closed or the set's error reports a missing
    // reply.
    return !ConnectionOpen() || NoReplyError(error);
}

// Only the outermost scope clears the lists, so inner scopes add to the outer one's.
ReadsOfAction::ReadsOfAction() : outermost_(Live().depth == 0) {
    ++Live().depth;
    if (outermost_) {
        Live().missed.clear();
        Live().printing.clear();
    }
}

ReadsOfAction::ReadsOfAction(const std::string &report) : ReadsOfAction() {
    Live().printing.push_back(report);
}

ReadsOfAction::~ReadsOfAction() {
    --Live().depth;
    if (!outermost_) return;
    // The printing list is taken and emptied before any message, so the next action starts clean.
    const std::vector<std::string> printing = std::move(Live().printing);
    Live().printing.clear();
    if (Live().missed.empty()) return;
    const std::string text = UnreadMessage(Live().missed, printing);
    Live().missed.clear();
    ErrMsg(text);
}

void Unread(const std::string &what) {
    Collection &c = Live();
    // Every call is counted, repeats included, so ReadWhole sees even an item that is already
    // listed.
    ++c.said;
    if (c.depth == 0) {
        ErrMsg(UnreadMessage({what}));
        return;
    }
    // Within a scope each item is listed only once.
    if (std::find(c.missed.begin(), c.missed.end(), what) == c.missed.end()) c.missed.push_back(what);
}

unsigned long UnreadCount() { return Live().said; }

std::string UnreadMessage(const std::vector<std::string> &what,
                          const std::vector<std::string> &notPrinted) {
    std::string text = std::string(kServerNotReached) + " Not read:";
    for (const std::string &item : what)
        text += "\r\n  " + item;
    if (!notPrinted.empty()) {
        text += "\r\n\r\nNot printed:";
        for (const std::string &report : notPrinted)
            text += "\r\n  " + report;
        // When reports were printing, the message ends with advice to print again in place of the
        // empty-list warning.
        return text + "\r\n\r\nPrint again once the server is back.";
    }
    text += "\r\n\r\nWhat is shown there is what was read before, if anything: an empty list does not mean "
            "there is none. Try again once the server is back.";
    return text;
}

} // namespace zorvane
