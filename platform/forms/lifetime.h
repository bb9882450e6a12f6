// The end of the windows. Windows, their controls and what they register
// (a list's choice rule, a handle) must all be gone before the application
// object ends: a window destroyed after it, or after a registry it is in,
// uses freed memory as the program ends.
//
//     int main(int argc, char **argv) {
//         QApplication app(argc, argv);
//         zor::WindowsEnd windowsEnd;   // ends every window before `app` goes
//         ...
//     }
//
// The registries that live objects enter are made on first use and never
// destroyed, so that leaving one is safe whatever order the user opened
// windows in; each says what it still holds, so that the end can tell that
// nothing outlived the windows.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zor {

// A registry of live objects. `held` says what it still holds ("2 list
// choice rules"), empty for nothing.
void WatchRegistry(std::function<std::string()> held);
// What the registries hold now, one text each.
std::vector<std::string> StillRegistered();
// A registry made on first use and never destroyed, watched: `held` says
// what it holds. For a function-local static reference:
//     static auto &rules = zor::LastingRegistry<std::vector<Rule *>>(
//         [](const auto &r) { return zor::Held(r.size(), "rule(s)"); });
template <class Registry, class HeldBy> Registry &LastingRegistry(HeldBy held) {
    auto *made = new Registry;
    WatchRegistry([made, held] { return held(*made); });
    return *made;
}
// "3 rule(s)" for `count` of `what`; empty for none.
std::string Held(std::size_t count, const std::string &what);

// Unloads every window still loaded (without its events), then releases
// every window kept for reuse, until none is left (releasing one may make
// another). What the registries still hold afterwards outlived the windows:
// returned.
std::vector<std::string> EndWindows();

// Ends the windows as it goes (declared right after the application object,
// it goes first). In the tests' build, anything still registered then is
// said on the standard error and the program ends abnormally.
class WindowsEnd {
public:
    WindowsEnd() = default;
    ~WindowsEnd();
    WindowsEnd(const WindowsEnd &) = delete;
    WindowsEnd &operator=(const WindowsEnd &) = delete;
};

} // namespace zor
