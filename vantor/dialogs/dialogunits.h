// The sign-on dialogs are laid out in dialog units of an 8-point font: a
// horizontal unit is a quarter of the average character width (6 px), a
// vertical one an eighth of the character height (13 px).
#pragma once

#include "vantor/pieces.h"

#include <cctype>
#include <string>

namespace vantor::dialogs {

inline int DluX(int x) { return x * 45 / 2; }  // twips
inline int DluY(int y) { return y * 195 / 8; } // twips

// Keeps a box's letters in capitals, however they got there (typed or
// pasted), leaving the caret where it was.
template <class Box> void KeepCapitals(Box &box) {
    box.Change = [&box] {
        std::string text = box.Text();
        bool lower = false;
        for (char c : text) lower = lower || std::islower(static_cast<unsigned char>(c));
        if (!lower) return;
        int caret = box.SelStart();
        box.SetText(UpperCase(text));
        box.SetSelStart(caret);
    };
}

} // namespace vantor::dialogs
