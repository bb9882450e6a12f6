/*
 * Checks typed text for "^" and control bytes, and names the field to clean when it finds any.
 */
#include "zorvane/common/separators.h"

#include "zorvane/common/libcalls.h"

namespace zorvane {

bool HoldsSeparators(const std::string &text) {
    for (char ch : text) {
        // Compared as unsigned so that 175 and 255 are matched; as a signed char they would be
        // negative.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '^' || c < 32 || c == 127 || c == 175 || c == 255) return true;
    }
    return false;
}

bool CheckSeparators(const std::string &caption, const std::string &text) {
    if (!HoldsSeparators(text)) return true;
    ErrMsg("Remove ^ and control characters from " + caption + "!");
    return false;
}

} // namespace zorvane
