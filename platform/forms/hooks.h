// Points where the test robot (or another host) takes over what would show
// on screen or leave the program: message and input boxes, modal windows,
// the print dialog, help and opening documents with another program.
#pragma once

#include "platform/forms/msgbox.h"

#include <functional>
#include <string>

namespace zor {

class Form;

struct PrintDialogRequest {
    std::string PrinterName;
    int Copies = 1;
    int FromPage = 0;
    int ToPage = 0;
    int Min = 0;
    int Max = 0;
    long Flags = 0;
    bool PrintToFile = false;
    std::string FileName; // when printing to a file (PDF)
};

struct HelpRequest {
    std::string HelpFile;
    int Command = 0;
    std::string Key;
    long Context = 0;
};

struct UiHooks {
    // Answers a message box instead of showing it.
    std::function<int(const MsgBoxRequest &)> msgBox;
    // Answers an input box; returns "" for Cancel.
    std::function<std::string(const InputBoxRequest &)> inputBox;
    // Called when a window has been shown modally, before its event loop
    // runs; the window is unloaded or hidden by what the hook does.
    std::function<void(Form &)> modalShown;
    // Answers the print dialog: true prints with what the request then holds.
    std::function<bool(PrintDialogRequest &)> printDialog;
    // Shows help.
    std::function<void(const HelpRequest &)> help;
    // Opens a document with another program; returns whether it could.
    std::function<bool(const std::string &path)> openDocument;
    // Shows a pop-up menu (headless: the robot answers).
    std::function<void(class Menu &)> popupMenu;
    // Ends the program (tests record it instead of leaving the process).
    std::function<void(int code)> endProgram;
};

UiHooks &Hooks();

} // namespace zor
