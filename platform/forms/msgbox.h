// Message and input boxes.
#pragma once

#include <string>
#include <vector>

namespace zor {

// Buttons.
constexpr int vbOKOnly = 0;
constexpr int vbOKCancel = 1;
constexpr int vbAbortRetryIgnore = 2;
constexpr int vbYesNoCancel = 3;
constexpr int vbYesNo = 4;
constexpr int vbRetryCancel = 5;
// Icons.
constexpr int vbCritical = 16;
constexpr int vbQuestion = 32;
constexpr int vbExclamation = 48;
constexpr int vbInformation = 64;
// Default button.
constexpr int vbDefaultButton1 = 0;
constexpr int vbDefaultButton2 = 256;
constexpr int vbDefaultButton3 = 512;
constexpr int vbApplicationModal = 0;
constexpr int vbSystemModal = 4096;

// Answers.
constexpr int vbOK = 1;
constexpr int vbCancel = 2;
constexpr int vbAbort = 3;
constexpr int vbRetry = 4;
constexpr int vbIgnore = 5;
constexpr int vbYes = 6;
constexpr int vbNo = 7;

// What a message box asks, as the robot records it.
struct MsgBoxRequest {
    std::string Prompt;
    std::string Title;
    int Buttons = 0;       // vbOKOnly ... vbRetryCancel
    int Icon = 0;          // 0, vbCritical, vbQuestion, vbExclamation, vbInformation
    int DefaultAnswer = 0; // the answer of the default button
    int Style = 0;         // the whole style value passed
};

// Shows a message box and returns the answer (vbOK, vbYes ...). An empty
// title shows the application's title. Closing the box with Escape or its
// close box answers Cancel when the box has a Cancel button, else the only
// or default answer for OK-only boxes.
int MsgBox(const std::string &prompt, int style = vbOKOnly, const std::string &title = "");

// Splits a style into its parts.
MsgBoxRequest DescribeMsgBox(const std::string &prompt, int style, const std::string &title);

// The answers a box of these buttons offers, in button order.
std::vector<int> MsgBoxAnswers(int buttons);

struct InputBoxRequest {
    std::string Prompt;
    std::string Title;
    std::string Default;
};

// Asks for a line of text; returns "" when cancelled.
std::string InputBox(const std::string &prompt, const std::string &title = "",
                     const std::string &defaultText = "");

} // namespace zor
