#include "platform/forms/titlebar.h"

#include "platform/forms/runtime_p.h"

#include <QApplication>
#include <QFontMetrics>

namespace zor {

namespace {
// The window manager's icon and three buttons, with their margins (as a
// common desktop theme draws them, with a little to spare).
constexpr int kTitleBarButtons = 98;
} // namespace

int TitleBarPixels(const std::string &caption) {
    // Title bars show their caption in the bold of the desktop's font.
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(qs(caption)) + kTitleBarButtons;
}

} // namespace zor
