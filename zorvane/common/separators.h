// The check that keeps the separators of row records and requests out of
// typed texts: a "^" or a control character in a text that travels in a
// "^"-piece shifts the pieces after it and changes what is filed.
#pragma once

#include <string>

namespace zorvane {

// Whether the text holds "^" or a control character (bytes below 32, 127,
// and the separators 175 and 255).
bool HoldsSeparators(const std::string &text);
// True when the text holds none; otherwise "Remove ^ and control
// characters from <caption>!" is shown and the answer is false.
bool CheckSeparators(const std::string &caption, const std::string &text);

} // namespace zorvane
