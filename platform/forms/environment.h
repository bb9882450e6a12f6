// The run time's global objects: Screen, App, Clipboard, DoEvents, SendKeys.
#pragma once

#include <string>

namespace zor {

class Control;
class Form;

struct Screen {
    // 0 default, 11 hourglass; applies to every window of the program.
    static int MousePointer();
    static void SetMousePointer(int p);
    // Size of the screen in twips.
    static int Width();
    static int Height();
    static int TwipsPerPixelX() { return 15; }
    static int TwipsPerPixelY() { return 15; }
    static Control *ActiveControl();
    static Form *ActiveForm();
};

struct App {
    // Folder of the running program (no trailing slash).
    static std::string Path();
    static std::string EXEName();
    static std::string Title();
    static void SetTitle(const std::string &t);
    static int Major();
    static int Minor();
    static int Revision();
    static void SetVersion(int major, int minor, int revision);
    static std::string HelpFile();
    static void SetHelpFile(const std::string &f);
    static std::string ProductName();
    static void SetProductName(const std::string &n);
};

struct Clipboard {
    static void Clear();
    static void SetText(const std::string &t);
    static std::string GetText();
};

// The system's beep.
void Beep();

// Lets the windows handle waiting events once.
void DoEvents();

// Changes with each key or mouse button the user presses on a window of the
// program, a menu included (not in a message box or another dialog of the
// system): what tells one user action from the next, for work done once per
// action.
unsigned long UserInputSerial();

// Sends keys to the control holding the focus. Understands plain
// characters (punctuation with its own key codes, as typed), "{TAB}",
// "{ENTER}", "~", "+{TAB}", "{ESC}", "{DEL}", "{BS}".
void SendKeys(const std::string &keys);

// Opens a document with the desktop's program for it; tests capture it.
bool OpenDocument(const std::string &path);

// Ends the program at once: no window gets QueryUnload or Unload; every
// window is hidden and every event loop, nested ones included, is left. The
// caller returns from its handler right after. No window is activated or
// shown modally any more once the program is ending.
void EndProgram(int code = 0);
bool ProgramEnding();
// Tests start each case with a program that is not ending.
void ResetProgramEnding();

} // namespace zor
