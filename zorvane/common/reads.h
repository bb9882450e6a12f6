// Reads of the server through an outage.
//
// A user action that needs the server connects again first when the
// connection was lost (EnsureConnection: the signed-on user's codes, no
// dialog), once per action: a second try in the same action would only show
// the library's "Couldn't connect" again. A read whose reply was lost is
// asked again once the library has connected again, since a read changes
// nothing. What an action could not read is collected and said once, at its
// end; a list that could not be read keeps what it showed before and is
// never shown emptied as if the server held nothing.
//
//     void frmX::Form_Load() {
//         ReadsOfAction reads;                        // says what was not read
//         const auto reply = ReadServer(request);     // nothing: not read
//         if (!reply) return Unread("the problems");  // the list kept
//         ...
//     }
#pragma once

#include "vantor/imfile.h"

#include <optional>
#include <string>
#include <vector>

namespace zorvane {

// What a read that could not reach the server leaves in gsLastError.
inline constexpr const char *kServerNotReached = "The server could not be reached.";

// Before a request: true when the connection is open, connecting again
// first when it was lost and this user action has not tried yet (nor lost
// it already, the library having tried then). Saves and reads alike.
bool ReachServer();

// A request that reads and changes nothing: the reply as Execute gives it,
// or nothing when the server could not be reached or its reply was lost
// twice. A reply lost while the library connected again is asked again.
std::optional<std::string> ReadServer(const std::string &request);

// Whether a record set's failed read failed for want of the server (its
// request got no reply, or the connection is closed), not because the
// server refused it.
bool ServerNotReached(vantor::IMFile &file);
// The same after a failed read of any kind: the connection is closed.
bool ServerNotReached();

// What one user action could not read, said once at its end in one message
// (the innermost live one collects; nested ones join the outermost). Keep
// it off code that shows a window modally: what that window could not read
// is its own action's to say.
class ReadsOfAction {
public:
    ReadsOfAction();
    // The reads of a print: what could not be read is said with "Not
    // printed:" and `report`, since nothing is printed without it.
    explicit ReadsOfAction(const std::string &report);
    ~ReadsOfAction();
    ReadsOfAction(const ReadsOfAction &) = delete;
    ReadsOfAction &operator=(const ReadsOfAction &) = delete;

private:
    bool outermost_;
};

// Something the action could not read, in a user's words ("the problems",
// "the patients matching SMITH"): joined to the live collection, or said at
// once when there is none.
void Unread(const std::string &what);

// How many times Unread was called so far: a loader that said nothing of
// the kind read what it asked for.
unsigned long UnreadCount();

// The message naming what could not be read; with `notPrinted`, the
// reports that were not printed for it.
std::string UnreadMessage(const std::vector<std::string> &what,
                          const std::vector<std::string> &notPrinted = {});

} // namespace zorvane
