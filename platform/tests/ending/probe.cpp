// A program that ends with something still registered, for the test of the
// ending's own check: "app-end" leaves it to the application object's end,
// "windows-end" ends the windows first as the program's main does; "clean"
// leaves nothing.
#include "platform/forms/lifetime.h"

#include <QApplication>
#include <cstring>
#include <optional>
#include <vector>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const char *mode = argc > 1 ? argv[1] : "";
    std::optional<zor::WindowsEnd> windowsEnd;
    if (std::strcmp(mode, "app-end") != 0) windowsEnd.emplace();
    static auto &entries =
        zor::LastingRegistry<std::vector<int>>([](const std::vector<int> &e) { return zor::Held(e.size(), "probe entry(ies)"); });
    if (std::strcmp(mode, "clean") != 0) entries.push_back(1);
    return 0;
}
