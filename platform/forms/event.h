// Event slots, run-time constants and colour values shared by windows and
// controls.
//
// Events: every control event is a public `Event<...>` member named like the
// event (`Click`, `Change`, `KeyPress`...). A window connects its handlers in
// its constructor:
//
//     cmdOK.Click = [this] { cmdOK_Click(); };
//     txtEntry.KeyPress = [this](int &KeyAscii) { txtEntry_KeyPress(KeyAscii); };
//
// Calling the slot (`cmdOK.Click()`) runs the handler the way a window calls
// its own handler from code; an unset slot does nothing. Arguments passed by
// reference (KeyAscii, Cancel) can be changed by the handler. Window events
// (Load, Activate, QueryUnload...) are virtual members of `Form` instead.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace zor {

template <class... A> class Event {
  public:
    using Handler = std::function<void(A...)>;
    Event() = default;
    Event &operator=(Handler h) {
        h_ = std::move(h);
        return *this;
    }
    void operator()(A... a) const {
        if (h_) h_(a...);
    }
    explicit operator bool() const { return static_cast<bool>(h_); }
    void clear() { h_ = nullptr; }

  private:
    Handler h_;
};

// Drag actions and the states of DragOver.
constexpr int vbDragCancel = 0;
constexpr int vbBeginDrag = 1;
constexpr int vbEndDrag = 2;
constexpr int vbEnter = 0;
constexpr int vbLeave = 1;
constexpr int vbOver = 2;

// 15 twips to a pixel at 96 dpi.
constexpr int TwipsPerPixel = 15;
inline int TwipsToPixels(int twips) { return twips >= 0 ? (twips + 7) / 15 : -((-twips + 7) / 15); }
inline int PixelsToTwips(int px) { return px * TwipsPerPixel; }
// Dialog units of a dialog in 8-point "MS Sans Serif" (4 to a character
// width of 6 pixels, 8 to a character height of 13 pixels), in twips.
inline int DialogUnitsToTwipsX(int du) { return (du * 6 * TwipsPerPixel + 2) / 4; }
inline int DialogUnitsToTwipsY(int du) { return (du * 13 * TwipsPerPixel + 4) / 8; }

// Colours: 0x00BBGGRR, or 0x80000000 + n for system colour n.
constexpr long RGB(int r, int g, int b) { return long(r & 255) | (long(g & 255) << 8) | (long(b & 255) << 16); }
constexpr long vbBlack = 0x000000;
constexpr long vbWhite = 0xFFFFFF;
constexpr long vbRed = 0x0000FF;
constexpr long vbGreen = 0x00FF00;
constexpr long vbBlue = 0xFF0000;
constexpr long vbYellow = 0x00FFFF;
constexpr long vbScrollBars = 0x80000000;
constexpr long vbWindowBackground = 0x80000005;
constexpr long vbWindowText = 0x80000008;
constexpr long vbButtonFace = 0x8000000F;
constexpr long vbButtonText = 0x80000012;
constexpr long vbGrayText = 0x80000011;
constexpr long vbHighlight = 0x8000000D;
constexpr long vbHighlightText = 0x8000000E;
constexpr long vbInfoBackground = 0x80000018;

// Show styles.
constexpr int vbModeless = 0;
constexpr int vbModal = 1;

// Window states.
constexpr int vbNormal = 0;
constexpr int vbMinimized = 1;
constexpr int vbMaximized = 2;

// Why a window is being unloaded (QueryUnload's UnloadMode).
constexpr int vbFormControlMenu = 0; // the close box
constexpr int vbFormCode = 1;        // Unload from code
constexpr int vbAppWindows = 2;
constexpr int vbAppTaskManager = 3;
constexpr int vbFormMDIForm = 4;
constexpr int vbFormOwner = 5;

// Mouse pointers.
constexpr int vbDefault = 0;
constexpr int vbArrow = 1;
constexpr int vbIbeam = 3;
constexpr int vbHourglass = 11;

// Mouse buttons and shift states.
constexpr int vbLeftButton = 1;
constexpr int vbRightButton = 2;
constexpr int vbMiddleButton = 4;
constexpr int vbShiftMask = 1;
constexpr int vbCtrlMask = 2;
constexpr int vbAltMask = 4;

// Check box values.
constexpr int vbUnchecked = 0;
constexpr int vbChecked = 1;
constexpr int vbGrayed = 2;

// Alignment of labels, text boxes and column headers.
constexpr int vbLeftJustify = 0;
constexpr int vbRightJustify = 1;
constexpr int vbCenter = 2;

// Key codes (KeyDown/KeyUp) and the characters of KeyPress.
constexpr int vbKeyBack = 8;
constexpr int vbKeyTab = 9;
constexpr int vbKeyReturn = 13;
constexpr int vbKeyShift = 16;
constexpr int vbKeyControl = 17;
constexpr int vbKeyMenu = 18;
constexpr int vbKeyEscape = 27;
constexpr int vbKeySpace = 32;
constexpr int vbKeyPageUp = 33;
constexpr int vbKeyPageDown = 34;
constexpr int vbKeyEnd = 35;
constexpr int vbKeyHome = 36;
constexpr int vbKeyLeft = 37;
constexpr int vbKeyUp = 38;
constexpr int vbKeyRight = 39;
constexpr int vbKeyDown = 40;
constexpr int vbKeyInsert = 45;
constexpr int vbKeyDelete = 46;
constexpr int vbKeyF1 = 112;
constexpr int vbKeyA = 65;
constexpr int vbKeyD = 68;
constexpr int vbKeyT = 84;

} // namespace zor
