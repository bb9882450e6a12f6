/*
 * Keeps all of the program's windows in one shared window state and gives a window's controls
 * display-only, required and tab-stop looks. SetFormWindowState and SyncWindowState work on
 * gnWindowState and the file-local flag gDesktopShown: a minimised non-modal window minimises
 * every window through SendShowDesktopKeys, and the next window that is not minimised clears the
 * flag. LockControls and SaveTabStops hand back vectors that UnlockControls and RestoreTabStops
 * read by control index, so the window's controls must keep their order between the two calls.
 */
#include "zorvane/common/formstate.h"

#include "platform/controls/tabcontrol.h"
#include "platform/forms/environment.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"

#include <QGuiApplication>
#include <algorithm>
#include <QWidget>

namespace zorvane {

namespace {

// A function-local static, so it exists before first use; while empty, SendShowDesktopKeys falls
// back to MinimiseAllWindows.
std::function<void()> &DesktopHandler() {
    static std::function<void()> handler;
    return handler;
}

// While the desktop is shown the windows stay minimised; the first window
// the user brings back ends it.
bool gDesktopShown = false;

void MinimiseAllWindows() {
    // Under the offscreen platform nothing is minimised.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    for (zor::Form *f : zor::Forms())
        if (f->IsShown() && f->Widget()) f->Widget()->showMinimized();
}

} // namespace

void SetFormWindowState(zor::Form &form) {
    // A window that opens minimised is out of sight from the start (a modal
    // one blocks the windows below it unseen): it opens normal then.
    form.SetWindowState(gnWindowState == zor::vbMinimized ? zor::vbNormal : gnWindowState);
}

void SyncWindowState(zor::Form &form) {
    if (form.WindowState() == zor::vbMinimized) {
        if (form.IsModal()) {
            // The program waits on a modal window: it stays in sight, in
            // front of the windows it blocks, which come back with it.
            form.SetWindowState(zor::vbNormal);
            form.ZOrder(0);
            form.SetFocus();
            return;
        }
        // Set by SendShowDesktopKeys, so a window minimised while the desktop is already shown
        // stays minimised instead of starting another pass.
        if (gDesktopShown) return;
        // The window takes the common state back before SendShowDesktopKeys runs.
        form.SetWindowState(gnWindowState);
        SendShowDesktopKeys();
        return;
    }
    // A window that is not minimised ends the desktop-shown period; every other window is then
    // given its state, walking the window list from its end.
    gDesktopShown = false;
    const int state = form.WindowState();
    std::vector<zor::Form *> forms = zor::Forms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
        if (*it != &form && (*it)->WindowState() != state) (*it)->SetWindowState(state);
}

void SendShowDesktopKeys() {
    gDesktopShown = true;
    if (DesktopHandler()) DesktopHandler()();
    else MinimiseAllWindows();
}

void SetShowDesktopHandler(std::function<void()> handler) { DesktopHandler() = std::move(handler); }

void LockFormControls(zor::Form &form) {
    static const std::string kDisabled = "cmd^cmb^dtp";
    for (zor::Control *c : form.Controls()) {
        if (!c) continue;
        // The first three letters of the name are looked up in the list; a matching control is
        // disabled rather than locked, even when it is a text box.
        if (kDisabled.find(c->Name().substr(0, 3)) != std::string::npos) {
            c->SetEnabled(false);
        } else if (auto *t = dynamic_cast<zor::TextBox *>(c)) {
            t->SetLocked(true);
        } else if (c->Kind() == zor::ControlKind::Label) {
            c->SetBackColor(zor::vbButtonFace);
        }
    }
}

void EnableAllControls(zor::Form &form, bool enabled) {
    for (zor::Control *c : form.Controls()) c->SetEnabled(enabled);
}

std::vector<bool> LockControls(zor::Form &form, const std::vector<zor::Control *> &keep) {
    std::vector<bool> saved;
    for (zor::Control *c : form.Controls()) {
        saved.push_back(c->Enabled());
        if (std::find(keep.begin(), keep.end(), c) == keep.end()) c->SetEnabled(false);
    }
    return saved;
}

void UnlockControls(zor::Form &form, const std::vector<bool> &saved) {
    size_t i = 0;
    for (zor::Control *c : form.Controls()) {
        // Controls past the end of `saved` keep their state; `saved` has to come from LockControls
        // on this same window.
        if (i < saved.size()) c->SetEnabled(saved[i]);
        ++i;
    }
}

void ShowAllFrames(zor::Form &form, bool visible) {
    for (zor::Control *c : form.Controls())
        if (c->Kind() == zor::ControlKind::Frame) c->SetVisible(visible);
}

void LimitMultiLineTextBoxWidth(zor::Form &form) {
    // For example, an "X" 120 wide gives a limit of 10560; only boxes with MaxLength 0 are
    // narrowed.
    const int limit = form.TextWidth("X") * 88;
    for (zor::Control *c : form.Controls()) {
        auto *t = dynamic_cast<zor::TextBox *>(c);
        if (t && t->MultiLine() && t->MaxLength() == 0 && t->Width() > limit) t->SetWidth(limit);
    }
}

void SetRequiredLook(zor::Control &control, VBool active) {
    const bool frame = control.Kind() == zor::ControlKind::Frame;
    // A frame keeps its colour and contents in both cases; only its Enabled changes.
    if (active == kTrue) {
        if (!frame) control.SetBackColor(zor::vbWhite);
    } else if (!frame) {
        control.SetBackColor(zor::vbButtonFace);
        if (auto *l = dynamic_cast<zor::Label *>(&control)) l->SetCaption("");
        else if (auto *t = dynamic_cast<zor::TextBox *>(&control)) t->SetText("");
    }
    // Enabled for anything but kFalse, so a value other than kTrue and kFalse leaves the control
    // greyed and emptied yet enabled.
    control.SetEnabled(active != kFalse);
}

void SetTextBoxState(zor::TextBox &box, VBool active) {
    box.SetBackColor(active == kTrue ? zor::vbWhite : zor::vbButtonFace);
    box.SetEnabled(active != kFalse);
    box.SetVisible(active != kFalse);
}

void ClearTabStops(zor::Form &form) {
    for (zor::Control *c : form.Controls()) c->SetTabStop(false);
}

void RestoreTabStops(zor::Form &form, const std::vector<bool> &saved) {
    const auto &controls = form.Controls();
    for (size_t i = 0; i < controls.size() && i < saved.size(); ++i) controls[i]->SetTabStop(saved[i]);
}

std::vector<bool> SaveTabStops(const zor::Form &form) {
    std::vector<bool> saved;
    for (zor::Control *c : form.Controls()) saved.push_back(c->TabStop());
    return saved;
}

void EnterToTab(int &keyAscii) {
    // 13 is the Enter key; setting the code to 0 keeps the control from receiving it.
    if (keyAscii != 13) return;
    keyAscii = 0;
    zor::SendKeys("{TAB}");
}

void NextTabPage(zor::TabControl &tabs, bool backward) {
    const int count = tabs.Tabs();
    if (count < 1) return;
    const int step = backward ? -1 : 1;
    // Example with four pages going forward from page 3: edge is 3, so the first page tried wraps
    // to 0, then 1, and so on.
    const int edge = backward ? 0 : count - 1;
    const int wrap = backward ? count - 1 : 0;
    int page = tabs.Tab();
    // At most one round: a tab control with no usable page stays as it is.
    for (int tries = 0; tries < count; ++tries) {
        // After `count` tries the walk is back on the current page, which is tested last; when
        // that page is the first usable one, SetTab is skipped.
        page = page == edge ? wrap : page + step;
        if (tabs.TabVisible(page) && tabs.TabEnabled(page)) {
            if (page != tabs.Tab()) tabs.SetTab(page);
            return;
        }
    }
}

void NextTabPageFromControl(zor::Control &, zor::TabControl &tabs, bool backward) {
    zor::Control *active = zor::Screen::ActiveControl();
    if (!active) return;
    zor::Control *container = active->Container();
    // A negative Left on the active control or its container is taken as lying on a page that is
    // not shown; `losing` is not used.
    if (active->Left() < 0 || (container && container->Left() < 0)) NextTabPage(tabs, backward);
}

} // namespace zorvane
