// The room a caption takes in a window's title bar.
#pragma once

#include <string>

namespace zor {

// The width in pixels a window needs to show its caption whole in its title
// bar, beside the window manager's icon and buttons.
int TitleBarPixels(const std::string &caption);

} // namespace zor
