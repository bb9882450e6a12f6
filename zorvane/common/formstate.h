// Window and control states shared by every window: one common window
// state, display-only and required looks, tab stops, Enter as Tab and
// moving between the pages of a tab control.
#pragma once

#include <functional>
#include <vector>

#include "zorvane/common/globals.h"

namespace zor {
class Form;
class Control;
class TextBox;
class TabControl;
} // namespace zor

namespace zorvane {

// The window takes the common state gnWindowState (load handlers), the
// normal state when that is minimised: no window opens out of sight.
void SetFormWindowState(zor::Form &form);
// Keeps every loaded window in this window's state (resize handlers). A
// minimised window returns to the common state and the desktop is shown;
// a minimised modal window comes back in front instead, and the others
// with it.
void SyncWindowState(zor::Form &form);
// Shows the desktop: every window of the program is minimised together.
void SendShowDesktopKeys();
// Replaces what SendShowDesktopKeys does (tests); null restores the default.
void SetShowDesktopHandler(std::function<void()> handler);

// Display only: buttons, combo boxes and date pickers (by the first three
// letters of their names) disabled, text boxes locked, labels greyed.
void LockFormControls(zor::Form &form);
void EnableAllControls(zor::Form &form, bool enabled);
// Every control disabled but `keep`; answers each control's Enabled before,
// by control index, for UnlockControls.
std::vector<bool> LockControls(zor::Form &form, const std::vector<zor::Control *> &keep);
void UnlockControls(zor::Form &form, const std::vector<bool> &saved);
void ShowAllFrames(zor::Form &form, bool visible);
// Multi-line text boxes without a length limit no wider than 88 "X".
void LimitMultiLineTextBoxWidth(zor::Form &form);
// Active look (white, enabled) for True; otherwise the button face,
// disabled, and the text emptied (a combo box keeps its text).
void SetRequiredLook(zor::Control &control, VBool active);
void SetTextBoxState(zor::TextBox &box, VBool active);

void ClearTabStops(zor::Form &form);
// `saved` holds each control's TabStop by its index in the window's controls.
void RestoreTabStops(zor::Form &form, const std::vector<bool> &saved);
// The window's TabStop values, by control index, for RestoreTabStops.
std::vector<bool> SaveTabStops(const zor::Form &form);

// Enter (13) becomes a Tab key press; the key code comes back 0.
void EnterToTab(int &keyAscii);

// Shows the next (or previous) page that is visible and enabled, wrapping
// round; with none other usable the current page stays.
void NextTabPage(zor::TabControl &tabs, bool backward);
// Calls NextTabPage when the focus has moved onto a page that is not shown.
void NextTabPageFromControl(zor::Control &losing, zor::TabControl &tabs, bool backward);

} // namespace zorvane
