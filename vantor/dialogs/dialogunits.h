// The sign-on dialogs are laid out in dialog units of an 8-point font: a
// horizontal unit is a quarter of the average character width (6 px), a
// vertical one an eighth of the character height (13 px).
#pragma once

#include <cctype>
#include <string>

namespace vantor::dialogs {

inline int DluX(int x) { return x * 45 / 2; }  // twips
inline int DluY(int y) { return y * 195 / 8; } // twips

// Key filter of boxes that show letters in capitals.
inline void UpperKey(int &keyAscii) {
    if (keyAscii > 0 && keyAscii < 256)
        keyAscii = std::toupper(static_cast<unsigned char>(keyAscii));
}

inline std::string UpperText(std::string s) {
    for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace vantor::dialogs
