#include "platform/forms/lifetime.h"

#include "platform/forms/defaultform.h"
#include "platform/forms/form.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace zor {

namespace {

std::vector<std::function<std::string()>> &Watched() {
    // Never destroyed: registries are watched until the process ends.
    static auto *watched = new std::vector<std::function<std::string()>>;
    return *watched;
}

// In the tests' build, what outlived the windows is said on the standard
// error and ends the program abnormally.
void Outlived(const char *when, const std::vector<std::string> &left) {
#ifndef NDEBUG
    if (left.empty()) return;
    std::fprintf(stderr, "Still registered %s:\n", when);
    for (const std::string &what : left)
        std::fprintf(stderr, "  %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
#else
    (void)when;
    (void)left;
#endif
}

// Run as the application object ends, whether or not its main ended the
// windows first: what is still there is said before it goes.
void AtApplicationEnd() {
    const std::vector<std::string> left = StillRegistered();
    if (left.empty()) return;
    Outlived("as the application object ends", left);
    // The widgets can still go while the application object is there.
    EndWindows();
}

} // namespace

void WatchRegistry(std::function<std::string()> held) {
    if (Watched().empty()) qAddPostRoutine(AtApplicationEnd);
    Watched().push_back(std::move(held));
}

std::string Held(std::size_t count, const std::string &what) {
    return count ? std::to_string(count) + " " + what : std::string();
}

std::vector<std::string> StillRegistered() {
    std::vector<std::string> left;
    for (const auto &held : Watched())
        if (std::string what = held(); !what.empty()) left.push_back(std::move(what));
    return left;
}

std::vector<std::string> EndWindows() {
    // Unloading a window or releasing one may load or make another.
    for (int round = 0; round < 8; ++round) {
        const std::vector<Form *> loaded = Forms();
        for (Form *f : loaded)
            f->Discard();
        const bool released = ReleaseDefaultForms();
        if (loaded.empty() && !released) break;
    }
    return StillRegistered();
}

WindowsEnd::~WindowsEnd() {
    Outlived("after the windows ended", EndWindows());
}

} // namespace zor
