/*
 * Runs the print dialog against the shared Printer and opens the help guide. ShowPrinter starts
 * the dialog from the Printer's settings and, only on OK, writes the chosen ones back and reads
 * copies and orientation from the Printer. ShowHelp hands the request to a help hook when one is
 * installed, else opens the HTML file that HelpGuidePath derives.
 */
#include "platform/controls/commondialog.h"

#include "platform/forms/environment.h"
#include "platform/forms/hooks.h"
#include "platform/printer/printer.h"

#include <QFileInfo>

namespace zor {

CommonDialog::CommonDialog(ControlHost &host, std::string name, int index)
    : Control(host, std::move(name), index) {
    AttachWidget(nullptr);
}

bool CommonDialog::ShowPrinter() {
    // Cleared on every call, so ErrorNumber reflects only the latest dialog.
    error_ = 0;
    zor::printer::PrinterObject &printer = zor::printer::Printer();
    zor::printer::DialogRequest request;
    request.title = title_;
    request.flags = flags_;
    // A control with no parent gives the dialog no owner window.
    request.owner = Parent() ? Host().ClientWidget() : nullptr;
    request.settings = printer.Settings();
    if (!zor::printer::RunPrintDialog(request)) {
        if (cancelError_) error_ = cdlCancel;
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

// For example, "Docs\Guide.HLP" becomes "Docs/Guide.html"; other extensions are kept.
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
    if (Hooks().help) {
        HelpRequest request;
        request.HelpFile = helpFile_;
        request.Command = helpCommand_;
        // The hook's outcome is not checked: this path always reports success, for the quit
        // command too.
        Hooks().help(request);
        return true;
    }
    if (helpCommand_ == cdlHelpQuit) return true;  // no help window of our own to close
    const std::string guide = HelpGuidePath(helpFile_);
    if (!QFileInfo::exists(QString::fromLocal8Bit(guide.c_str()))) {
        lastError_ = "Cannot find the help file " + guide + ".";
        return false;
    }
    if (!OpenDocument(guide)) {
        lastError_ = "The help file " + guide + " could not be opened.";
        return false;
    }
    return true;
}

}  // namespace zor
