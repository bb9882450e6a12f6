// A window. Derive from Form, declare the controls as members (in the order
// the window creates them) and override the window events you need:
//
//     class frmAbout : public zor::Form {
//       public:
//         frmAbout() : Form("frmAbout") {
//             Move(0, 0, 4800, 3600);
//             StartUpPosition = zor::StartUpCenterScreen;
//             cmdOK.Move(1800, 2640, 1095, 375);
//             cmdOK.Click = [this] { Unload(); };
//         }
//         zor::CommandButton cmdOK{*this, "cmdOK", "&OK"};
//       protected:
//         void Form_Load() override { ... }
//     };
//
// Geometry is in twips (15 to a pixel). Width and Height are the designed
// size: the inside of the window where its controls sit (ScaleWidth and
// ScaleHeight give the same). The title bar, border and menu bar are added
// around it, so every control placed within the designed size shows whole.
// Left and Top place the outer corner of the window.
//
// Lifetime: the object belongs to its opener. Load (or the first Show)
// raises Initialize once, then Load; Unload raises QueryUnload and Unload,
// hides the window and takes it out of Forms, while the object and its
// public members stay for the opener to read. Showing it again loads it
// again (controls keep what they held).
//
// Modal Show runs a nested event loop and returns when the window is hidden
// or unloaded. The run time raises Activate itself: when a window is shown,
// and when a modal window above it closes and it becomes the active window
// again.
#pragma once

#include "platform/forms/control.h"

#include <QSize>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class QEventLoop;

namespace zor {

class Menu;
class CommandButton;
class FormRuntime;

constexpr int StartUpManual = 0;
constexpr int StartUpCenterOwner = 1;
constexpr int StartUpCenterScreen = 2;
constexpr int StartUpWindowsDefault = 3;

// Border styles of a window.
constexpr int vbBSNone = 0;
constexpr int vbFixedSingle = 1;
constexpr int vbSizable = 2;
constexpr int vbFixedDialog = 3;

class Form : public ControlHost {
  public:
    explicit Form(std::string name);
    virtual ~Form();
    Form(const Form &) = delete;
    Form &operator=(const Form &) = delete;

    const std::string &Name() const { return name_; }
    long hWnd() const { return hwnd_; }

    const std::string &Caption() const { return caption_; }
    void SetCaption(const std::string &c);
    const std::string &Tag() const { return tag_; }
    void SetTag(const std::string &t) { tag_ = t; }

    // Geometry in twips: the outer corner, and the size of the inside.
    int Left() const { return left_; }
    int Top() const { return top_; }
    // While maximised these give the maximised size; the normal size comes
    // back when the window is restored.
    int Width() const { return windowState_ == vbMaximized ? maxW_ : width_; }
    int Height() const { return windowState_ == vbMaximized ? maxH_ : height_; }
    void SetLeft(int v) { Move(v, top_, width_, height_); }
    void SetTop(int v) { Move(left_, v, width_, height_); }
    void SetWidth(int v) { Move(left_, top_, v, height_); }
    void SetHeight(int v) { Move(left_, top_, width_, v); }
    void Move(int left, int top, int width, int height);
    // The inside of the window in twips.
    int ScaleWidth() const;
    int ScaleHeight() const;

    int StartUpPosition = StartUpManual;
    int BorderStyle = vbSizable;
    bool ControlBox = true;
    bool MinButton = true;
    bool MaxButton = true;
    // A window left out of the task bar shows as a dialog of the program.
    bool ShowInTaskbar = true;
    // Key events go to the window's KeyDown/KeyPress before the control's.
    bool KeyPreview = false;

    int WindowState() const { return windowState_; }
    void SetWindowState(int s);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool Visible() const;
    // Setting Visible shows (modeless) or hides the window.
    void SetVisible(bool on) { on ? Show() : Hide(); }
    long BackColor() const { return backColor_; }
    void SetBackColor(long c);
    long ForeColor() const { return foreColor_; }
    void SetForeColor(long c) { foreColor_ = c; }
    const FontSpec &Font() const { return font_; }
    void SetFont(const FontSpec &f);
    int MousePointer() const { return mousePointer_; }
    void SetMousePointer(int p);

    // Text size in the window's font, in twips.
    int TextWidth(const std::string &text) const;
    int TextHeight(const std::string &text) const;

    // Lifecycle.
    void Load();
    void Show(int modal = vbModeless);
    void Hide();
    // Unloads the window (QueryUnload may cancel). Returns true when unloaded.
    bool Unload();
    bool IsLoaded() const { return loaded_; }
    bool IsModal() const { return modal_; }
    bool IsShown() const { return shown_; }
    // Closes the window as its close box does (QueryUnload with mode 0).
    bool CloseBox();
    // Asked on every unload, after QueryUnload let it go on: false keeps the
    // window loaded. (The program's end asks nobody.)
    void AddCloseGuard(std::function<bool()> guard);
    // Takes the window away without any of its events, as the program's
    // end does.
    void Discard();

    void Refresh();
    void ZOrder(int position = 0);
    void SetFocus();
    // Shows a menu as a pop-up at the mouse (headless: records it and
    // returns at once).
    void PopupMenu(Menu &m);

    // Controls in creation order, menu items included.
    const std::vector<Control *> &Controls() const { return controls_; }
    // A control by name (and index for an array member); nullptr when none.
    Control *FindControl(const std::string &name, int index = -1) const;
    // The control holding the focus in this window (or nullptr).
    Control *ActiveControl() const { return activeControl_; }

    // The default (Enter) and cancel (Escape) buttons.
    CommandButton *DefaultButton() const;
    CommandButton *CancelButton() const;

    QWidget *Widget() const { return top_widget_; }

    // ControlHost
    QWidget *ClientWidget() override { return client_; }
    Form *HostForm() override { return this; }

    // Runs the window's key handling for a key pressed in a control:
    // KeyPreview, default and cancel buttons. Returns false when swallowed.
    bool PreviewKeyDown(int &keyCode, int shift);
    bool PreviewKeyPress(int &keyAscii);

  protected:
    // Window events.
    virtual void Form_Initialize() {}
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Deactivate() {}
    virtual void Form_Resize() {}
    virtual void Form_QueryUnload(int & /*Cancel*/, int /*UnloadMode*/) {}
    virtual void Form_Unload(int & /*Cancel*/) {}
    virtual void Form_KeyDown(int & /*KeyCode*/, int /*Shift*/) {}
    virtual void Form_KeyPress(int & /*KeyAscii*/) {}
    virtual void Form_KeyUp(int & /*KeyCode*/, int /*Shift*/) {}
    // A press on the window's surface outside its controls.
    virtual void Form_Click() {}
    virtual void Form_MouseDown(int /*Button*/, int /*Shift*/, float /*X*/, float /*Y*/) {}

  private:
    friend class Control;
    friend class Menu;
    friend class FormRuntime;
    void addControl(Control *c);
    void removeControl(Control *c);
    bool unloadWith(int mode);
    void applyGeometry();
    void placeAtShow();
    void raiseActivate();
    void raiseResize();
    void setActiveControl(Control *c);
    QWidget *menuBar();
    bool accessKey(int keyCode);
    void applyFrameStyle();
    void maximize();
    int menuHeight() const;

    std::string name_, caption_, tag_;
    long hwnd_ = 0;
    int left_ = 0, top_ = 0, width_ = 4800, height_ = 3600;
    int maxW_ = 0, maxH_ = 0;
    int windowState_ = vbNormal;
    bool enabled_ = true;
    long backColor_ = vbButtonFace, foreColor_ = vbButtonText;
    FontSpec font_;
    int mousePointer_ = 0;
    bool initialized_ = false, loaded_ = false, loading_ = false, shown_ = false, modal_ = false;
    bool inUnload_ = false, placed_ = false;
    int loopDepth_ = 0;
    int resizeCount_ = 0;
    bool fixedSize_ = false;
    QSize lastClient_;
    // The state the window last left at the program's asking, and when:
    // for a while the window system may still report it on its way.
    int leftState_ = -1;
    std::chrono::steady_clock::time_point askedAt_;
    void leaving(int state);
    std::vector<Control *> controls_;
    Control *activeControl_ = nullptr;
    QWidget *top_widget_ = nullptr;
    QWidget *client_ = nullptr;
    QWidget *menubar_ = nullptr;
    std::vector<QEventLoop *> loops_;
    std::vector<std::function<bool()>> closeGuards_;
};

// The loaded windows, in load order.
std::vector<Form *> Forms();
// The window the run time last activated (nullptr when none is shown).
Form *ActiveForm();

} // namespace zor
