#pragma once
// The common dialog control: the print dialog in front of every report, and
// the program's help.
//
// Print dialog:
//     cdlprinter.SetCancelError(true);
//     cdlprinter.SetFlags(kPdNoSelection | kPdHidePrintToFile);
//     if (!cdlprinter.ShowPrinter()) return;   // Cancel: nothing is printed
//     ... print on zor::printer::Printer() ...
// ShowPrinter returns false for Cancel whatever CancelError says; with
// CancelError set, Cancel also leaves ErrorNumber() at kCdlCancel, the
// number the program tests for "the user cancelled". OK makes the chosen
// printer (or PDF file), copies and orientation those of the Printer, and
// throws away a document that an earlier report left unfinished.
// Flags keeps whatever was set last, between uses.
//
// Help: HelpFile names the program's guide. It is an HTML file; a name
// ending in ".hlp" stands for the ".html" file of the same name beside it,
// and "\" separators are taken as "/". ShowHelp opens it in the desktop's
// browser. HelpCommand 3 (contents) is what the program asks for; the guide
// opens at its start for every command.
//
// Hooks for headless tests, never a real window or browser:
//   zor::printer::SetPrintDialogHook   answers ShowPrinter (printer.h)
//   SetHelpHook                        receives ShowHelp's guide and command
//   SetOpenWithDesktopHook             receives every file that would be
//                                      opened with another program
// Without hooks on a headless display, ShowPrinter counts as cancelled and
// files are not opened (both return false).

#include <functional>
#include <string>

class QWidget;

namespace zor::controls {

// Print dialog flags the program sets.
constexpr long kPdNoSelection = 0x4;
constexpr long kPdHidePrintToFile = 0x100000;
// ErrorNumber after Cancel with CancelError set.
constexpr long kCdlCancel = 32755;
// Help commands.
constexpr int kHelpContext = 1;
constexpr int kHelpQuit = 2;
constexpr int kHelpContents = 3;

class CommonDialog {
public:
    explicit CommonDialog(std::string name = "CommonDialog") : name_(std::move(name)) {}

    const std::string &Name() const { return name_; }
    // Window the dialog belongs to (may stay unset).
    void SetOwner(QWidget *owner) { owner_ = owner; }

    bool CancelError() const { return cancelError_; }
    void SetCancelError(bool on) { cancelError_ = on; }
    long Flags() const { return flags_; }
    void SetFlags(long flags) { flags_ = flags; }
    const std::string &DialogTitle() const { return title_; }
    void SetDialogTitle(const std::string &title) { title_ = title; }
    // The copies and orientation chosen in the last accepted print dialog.
    int Copies() const { return copies_; }
    int Orientation() const { return orientation_; }

    // True when the user chose OK; false for Cancel (see above).
    bool ShowPrinter();
    // 0, or kCdlCancel after a cancelled dialog with CancelError set.
    long ErrorNumber() const { return error_; }

    const std::string &HelpFile() const { return helpFile_; }
    void SetHelpFile(const std::string &file) { helpFile_ = file; }
    int HelpCommand() const { return helpCommand_; }
    void SetHelpCommand(int command) { helpCommand_ = command; }
    // Opens the guide; false with LastError() when it is missing or cannot
    // be opened.
    bool ShowHelp();
    const std::string &LastError() const { return lastError_; }

    // The HTML guide that HelpFile stands for.
    static std::string HelpGuidePath(const std::string &helpFile);

private:
    std::string name_;
    QWidget *owner_ = nullptr;
    bool cancelError_ = false;
    long flags_ = 0;
    std::string title_;
    int copies_ = 1;
    int orientation_ = 1;
    long error_ = 0;
    std::string helpFile_;
    int helpCommand_ = 0;
    std::string lastError_;
};

// What ShowHelp hands the help hook.
struct HelpRequest {
    std::string guide;  // the HTML guide's path
    int command = 0;    // HelpCommand
};
using HelpHook = std::function<bool(const HelpRequest &request)>;
void SetHelpHook(HelpHook hook);

// Opens a file with the program the desktop uses for it (a browser for a
// web page, a spreadsheet program for a workbook). False when it could not.
bool OpenWithDesktop(const std::string &path);
using OpenWithDesktopHook = std::function<bool(const std::string &path)>;
void SetOpenWithDesktopHook(OpenWithDesktopHook hook);

}  // namespace zor::controls
