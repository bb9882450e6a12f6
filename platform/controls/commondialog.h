#pragma once
// The common dialog control: the print dialog in front of every report, and
// the program's help. It sits on a window like any control but shows nothing
// there.
//
// Print dialog:
//     cdlprinter.SetCancelError(true);
//     cdlprinter.SetFlags(cdlPDNoSelection | cdlPDHidePrintToFile);
//     if (!cdlprinter.ShowPrinter()) return;   // Cancel: nothing is printed
//     ... print on zor::printer::Printer() ...
// ShowPrinter returns false for Cancel whatever CancelError says; with
// CancelError set, Cancel also leaves ErrorNumber() at cdlCancel, the
// number the program tests for "the user cancelled". OK makes the chosen
// printer (or PDF file), copies and orientation those of the Printer, and
// throws away a document that an earlier report left unfinished.
// Flags keeps whatever was set last, between uses.
//
// Help: HelpFile names the program's guide. It is an HTML file; a name
// ending in ".hlp" stands for the ".html" file of the same name beside it,
// and "\" separators are taken as "/". ShowHelp opens it in the desktop's
// browser (zor::OpenDocument). The guide opens at its start for every
// command; HelpCommand 3 (contents) is what the program asks for.
//
// Headless tests never see a real window or browser: the print dialog is
// answered by zor::printer::SetPrintDialogHook when set, else by the run
// time's Hooks().printDialog (the robot); help goes to Hooks().help with
// HelpFile as the program set it. Without either on a headless display the
// print dialog counts as cancelled.

#include "platform/forms/control.h"

#include <string>

namespace zor {

// Print dialog flags the program sets.
constexpr long cdlPDNoSelection = 0x4;
constexpr long cdlPDHidePrintToFile = 0x100000;
// ErrorNumber after Cancel with CancelError set.
constexpr long cdlCancel = 32755;
// Help commands.
constexpr int cdlHelpContext = 1;
constexpr int cdlHelpQuit = 2;
constexpr int cdlHelpContents = 3;

class CommonDialog : public Control {
public:
    CommonDialog(ControlHost &host, std::string name, int index = -1);
    ControlKind Kind() const override { return ControlKind::CommonDialog; }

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
    // 0, or cdlCancel after a cancelled dialog with CancelError set.
    long ErrorNumber() const { return error_; }

    const std::string &HelpFile() const { return helpFile_; }
    void SetHelpFile(const std::string &file) { helpFile_ = file; }
    int HelpCommand() const { return helpCommand_; }
    void SetHelpCommand(int command) { helpCommand_ = command; }
    // Opens the guide; false with LastError() when it is missing or cannot
    // be opened.
    bool ShowHelp();
    const std::string &LastError() const { return lastError_; }

    // The HTML guide that a help file name stands for.
    static std::string HelpGuidePath(const std::string &helpFile);

private:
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

}  // namespace zor
