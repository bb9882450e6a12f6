// Text measured in a font without a window: what a window in that font
// would measure, for callers that must not create the window.
#pragma once

#include "platform/forms/control.h"

#include <string>

namespace zor {

// The width of a text in the font, in twips.
int TextWidthInFont(const FontSpec &font, const std::string &text);

} // namespace zor
