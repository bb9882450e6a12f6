// What the problem and note windows share: the patient banner and status
// line, the separators their boxes refuse, and sending a filing request.
#pragma once

#include <string>

namespace zor {
class Form;
class Label;
class TextBox;
} // namespace zor

namespace zorvane {

// The characters that would shift the pieces of a filing request.
inline constexpr const char *kPieceSeparators = ";^";
inline constexpr const char *kRequestSeparator = "^";

// Places the banner labels (with their tool tips) at the window's top left
// and the bordered, centred status line beside them.
void PlaceEntryBanner(zor::Form &form, zor::Label &panStatus);
// Fills the banner and the status line ("<user> in <facility>").
void ShowEntryBanner(zor::Form &form, zor::Label &panStatus);

// Whether the text holds one of `chars`.
bool HoldsAnyOf(const std::string &text, const std::string &chars);
// A typed key among `refused` is swallowed with a beep; true when it was.
bool SwallowRefusedKey(int &keyAscii, const std::string &refused);
// Pasted text loses the refused characters; the caret stays where it was.
void DropRefusedCharacters(zor::TextBox &box, const std::string &refused);
// Makes a box refuse the characters, typed and pasted, and turn letters
// typed into it to upper case. Its KeyPress and Change are taken.
void GuardEntryBox(zor::TextBox &box, const std::string &refused);

// Sends a filing request under the hourglass and leaves its reply (end
// byte kept) in gsChartDataReply; answers the number of record 1.
int SendFilingRequest(const std::string &request);

} // namespace zorvane
