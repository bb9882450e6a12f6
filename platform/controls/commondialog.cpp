#include "platform/controls/commondialog.h"

#include "platform/printer/printer.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

#include <cstdio>

namespace zor::controls {

namespace {

struct Hooks {
    HelpHook help;
    OpenWithDesktopHook open;
};
Hooks &TheHooks() {
    static Hooks hooks;
    return hooks;
}

bool Headless() {
    const QString platform = QGuiApplication::platformName();
    return platform == "offscreen" || platform == "minimal";
}

}  // namespace

bool CommonDialog::ShowPrinter() {
    error_ = 0;
    zor::printer::PrinterObject &printer = zor::printer::Printer();
    zor::printer::PrintDialogRequest request;
    request.title = title_;
    request.flags = flags_;
    request.owner = owner_;
    request.settings = printer.Settings();
    if (!zor::printer::RunPrintDialog(request)) {
        if (cancelError_) error_ = kCdlCancel;
        return false;
    }
    // A report that failed half-way left its document open; the new job
    // must not print behind it.
    if (printer.Printing()) printer.KillDoc();
    printer.SetSettings(request.settings);
    copies_ = printer.Copies();
    orientation_ = printer.Orientation();
    return true;
}

std::string CommonDialog::HelpGuidePath(const std::string &helpFile) {
    std::string path = helpFile;
    for (char &c : path)
        if (c == '\\') c = '/';
    const std::string hlp = ".hlp";
    if (path.size() >= hlp.size()) {
        std::string tail = path.substr(path.size() - hlp.size());
        for (char &c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (tail == hlp) path = path.substr(0, path.size() - hlp.size()) + ".html";
    }
    return path;
}

bool CommonDialog::ShowHelp() {
    lastError_.clear();
    if (helpFile_.empty()) {
        lastError_ = "No help file has been named.";
        return false;
    }
    HelpRequest request{HelpGuidePath(helpFile_), helpCommand_};
    if (TheHooks().help) {
        if (TheHooks().help(request)) return true;
        lastError_ = "The help file " + request.guide + " could not be opened.";
        return false;
    }
    if (helpCommand_ == kHelpQuit) return true;  // no help window of our own to close
    if (!QFileInfo::exists(QString::fromLocal8Bit(request.guide.c_str()))) {
        lastError_ = "Cannot find the help file " + request.guide + ".";
        return false;
    }
    if (!OpenWithDesktop(request.guide)) {
        lastError_ = "The help file " + request.guide + " could not be opened.";
        return false;
    }
    return true;
}

void SetHelpHook(HelpHook hook) { TheHooks().help = std::move(hook); }

bool OpenWithDesktop(const std::string &path) {
    if (TheHooks().open) return TheHooks().open(path);
    if (Headless()) {
        std::fprintf(stderr, "not opening %s on a headless display\n", path.c_str());
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromLocal8Bit(path.c_str())));
}

void SetOpenWithDesktopHook(OpenWithDesktopHook hook) { TheHooks().open = std::move(hook); }

}  // namespace zor::controls
