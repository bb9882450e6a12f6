/*
 * Turns readable names such as "{RS}" into the single bytes a record set exchanges, and turns them
 * back again; both directions read the one kNames table. ScriptServer::Execute logs each request
 * and answers it from a script or from the reply queue.
 */
#include "vantor/tests/recordset_support.h"

#include "vantor/factories.h"

#include <utility>

namespace vantor::recordset_support {

namespace {

// Each name maps to one byte, and the bytes differ from each other, so Visible can undo Wire.
const std::pair<const char *, char> kNames[] = {
    {"{RS}", '\x1e'}, {"{LS}", '\xaf'}, {"{IS}", '\x14'}, {"{NS}", '\x19'},
    {"{RV}", '\x0f'}, {"{FF}", '\xff'}, {"{EOT}", '\x04'},
};

} // namespace

// Wire tries every name at each position. On a match it emits the byte and skips past the name,
// and otherwise it copies one character. For example, "1{RS}2" becomes '1', the RS byte, then '2',
// while an unknown "{XX}" passes through unchanged.
std::string Wire(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool matched = false;
        for (const auto &[name, byte] : kNames) {
            const std::string n(name);
            // compare clips the length at the end of the text, so a partial name near the end
            // simply fails to match.
            if (text.compare(i, n.size(), n) == 0) {
                out += byte;
                i += n.size();
                matched = true;
                break;
            }
        }
        if (!matched) out += text[i++];
    }
    return out;
}

std::string Visible(const std::string &bytes) {
    std::string out;
    for (char c : bytes) {
        bool matched = false;
        for (const auto &[name, byte] : kNames) {
            if (c == byte) {
                out += name;
                matched = true;
                break;
            }
        }
        if (!matched) out += c;
    }
    return out;
}

// Every request is logged first, even while closed, and sRet is always cleared. When closed the
// reply stays empty. A script takes priority and leaves the queue untouched. An empty queue gives
// an empty reply. The call returns 0 on every path.
long ScriptServer::Execute(const std::string &sString, std::string &sRet) {
    requests.push_back(sString);
    sRet.clear();
    if (!open) return 0;
    if (script) {
        sRet = script(sString);
    } else if (!replies.empty()) {
        sRet = replies.front();
        replies.pop_front();
    }
    return 0;
}

// Any file object this server creates is a record set bound back to it, with the id "TESTID".
long ScriptServer::CreateFileObject(std::shared_ptr<zor::com::Object> &pObj) {
    pObj = NewMFile(this, "TESTID");
    return 0;
}

} // namespace vantor::recordset_support
