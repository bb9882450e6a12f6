// Base of every control: name and index, handle, Tag and key binding,
// geometry in twips, state, colours, font, focus and the common events.
#pragma once

#include "platform/forms/event.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;
class QObject;
class QEvent;
class QImage;

namespace zor {

class Form;
class Control;

enum class ControlKind {
    CommandButton,
    Label,
    TextBox,
    ComboBox,
    ListBox,
    CheckBox,
    OptionButton,
    Frame,
    Image,
    PictureBox,
    Line,
    Timer,
    Menu,
    ListView,
    TabControl,
    DatePicker,
    Resizer,
    CommonDialog,
    FlexGrid,
    Other,
};

// The run time's type name of a kind ("CommandButton", "TextBox", "ListView"...).
const char *KindName(ControlKind k);

struct FontSpec {
    std::string Name = "MS Sans Serif";
    double Size = 8.25;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikethrough = false;
};

// Something controls are placed on: a window, a frame, a picture box or a
// page of a tab control.
class ControlHost {
  public:
    virtual ~ControlHost() = default;
    // The widget child controls are created in.
    virtual QWidget *ClientWidget() = 0;
    // The window this host belongs to.
    virtual Form *HostForm() = 0;
    // The control acting as container (nullptr: the window itself).
    virtual Control *HostControl() { return nullptr; }
    // Called once a child control is fully built.
    virtual void ChildAdded(Control &) {}
    // Called when a child control moved, changed size or was shown or hidden.
    virtual void ChildChanged(Control &) {}
};

class Control {
  public:
    // `index` is the control's index in a control array, -1 for none.
    Control(ControlHost &host, std::string name, int index = -1);
    virtual ~Control();
    Control(const Control &) = delete;
    Control &operator=(const Control &) = delete;

    virtual ControlKind Kind() const = 0;
    std::string TypeName() const { return KindName(Kind()); }

    const std::string &Name() const { return name_; }
    int Index() const { return index_; }
    bool IsArrayMember() const { return index_ >= 0; }
    // Makes the control a member of a control array (ControlArray does it).
    void SetArrayIndex(int index) { index_ = index; }
    long hWnd() const { return hwnd_; }

    Form *Parent() const { return form_; }
    // The control holding this one (frame, picture box, tab control), or
    // nullptr when it sits directly on the window.
    Control *Container() const { return container_; }

    // Tag is free data; it never gates anything. KeyTag is the security key
    // that gates the control (empty: not gated).
    const std::string &Tag() const { return tag_; }
    void SetTag(const std::string &t) { tag_ = t; }
    const std::string &KeyTag() const { return keyTag_; }
    void SetKeyTag(const std::string &k) { keyTag_ = k; }

    virtual bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool on);
    virtual bool Visible() const { return visible_; }
    virtual void SetVisible(bool on);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool on);
    int TabIndex() const { return tabIndex_; }
    void SetTabIndex(int i);
    // The caption of controls that have one (buttons, labels, check and
    // option boxes, frames, menu items); nullopt for the others.
    virtual std::optional<std::string> CaptionProperty() const { return std::nullopt; }
    // Whether the control has a tool tip (menu items, timers, lines and
    // invisible helpers have none).
    virtual bool HasToolTip() const { return true; }
    const std::string &ToolTipText() const { return toolTip_; }
    void SetToolTipText(const std::string &t);

    long ForeColor() const { return foreColor_; }
    virtual void SetForeColor(long c);
    long BackColor() const { return backColor_; }
    virtual void SetBackColor(long c);

    const FontSpec &Font() const { return font_; }
    void SetFont(const FontSpec &f);
    const std::string &FontName() const { return font_.Name; }
    void SetFontName(const std::string &n);
    double FontSize() const { return font_.Size; }
    void SetFontSize(double s);
    bool FontBold() const { return font_.Bold; }
    void SetFontBold(bool b);
    bool FontItalic() const { return font_.Italic; }
    void SetFontItalic(bool b);
    bool FontUnderline() const { return font_.Underline; }
    void SetFontUnderline(bool b);

    // Geometry in twips, relative to the container. A control on a page of
    // a tab control that is not shown reports a Left far below 0.
    virtual int Left() const;
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { Move(v, top_, width_, height_); }
    void SetTop(int v) { Move(left_, v, width_, height_); }
    void SetWidth(int v) { Move(left_, top_, v, height_); }
    void SetHeight(int v) { Move(left_, top_, width_, v); }
    virtual void Move(int left, int top, int width, int height);
    // The designed place without any tab-page shift.
    int DesignLeft() const { return left_; }

    int MousePointer() const { return mousePointer_; }
    void SetMousePointer(int p);

    // Gives the control the focus when it can take it. Focus moves through
    // the run time, so GotFocus/LostFocus/Validate follow the same order on
    // screen and headless.
    virtual void SetFocus();
    bool HasFocus() const;
    // Whether the control can take the focus now (enabled and visible up to
    // the window).
    bool CanFocus() const;
    // Enabled and visible with every container up to the window.
    bool EffectivelyEnabled() const;
    bool EffectivelyVisible() const;

    void Refresh();
    void ZOrder(int position = 0);

    QWidget *Widget() const { return widget_; }

    // Common events.
    Event<> Click;
    Event<> DblClick;
    Event<> GotFocus;
    Event<> LostFocus;
    Event<int &, int> KeyDown; // KeyCode, Shift
    Event<int &> KeyPress;     // KeyAscii (0 swallows the key)
    Event<int &, int> KeyUp;   // KeyCode, Shift
    // Button, Shift, X, Y (twips, relative to the control).
    Event<int, int, float, float> MouseDown;
    Event<int, int, float, float> MouseUp;
    Event<int, int, float, float> MouseMove;
    Event<bool &> Validate; // Cancel keeps the focus in the control
    // A control being dragged (Source) dropped on this one at X, Y (twips,
    // relative to this control), and passing over it: State vbEnter,
    // vbLeave or vbOver.
    Event<Control &, float, float> DragDrop;
    Event<Control &, float, float, int> DragOver;

    // Manual dragging: vbBeginDrag starts a drag of this control (the
    // pointer shows DragIcon until the button is released, which drops it
    // on the control under the pointer), vbEndDrag drops it where the
    // pointer is, vbDragCancel ends it without a drop.
    void Drag(int action = vbBeginDrag);
    // The picture under the pointer while the control is dragged; a null
    // image shows the control's outline as the pointer.
    const QImage &DragIcon() const;
    void SetDragIcon(const QImage &icon);
    // Whether leaving this control runs Validate of the control losing focus.
    bool CausesValidation = true;

    // Called as the window loads, before its Load event.
    virtual void WindowLoading() {}

  protected:
    // Sets the widget that shows the control and applies the stored state.
    void AttachWidget(QWidget *w);
    // Re-applies geometry, state and look to the widget.
    virtual void ApplyGeometry();
    virtual void ApplyLook();
    // Shows ForeColor on the widget (its text colours, which contained
    // widgets inherit).
    virtual void ApplyForeColor(long c);
    // Called once the widget exists so derived classes can finish.
    ControlHost &Host() const { return *host_; }
    // Suppresses widget signals while code changes a value.
    struct Quiet {
        explicit Quiet(Control &c);
        ~Quiet();
        Control &c;
        bool old;
    };
    bool quiet_ = false;
    bool hasWidget() const { return widget_ != nullptr; }

    // ---- input ----
    // The run time raises a control's input events from what the window
    // system delivers to its widget (InputFilter in control.cpp); nothing
    // else calls these. The events of each kind, in order, are listed in
    // platform/forms/events.md.
    //
    // Keys reaching the control. False when a handler swallowed the key;
    // the key code comes back as the handlers left it.
    virtual bool DeliverKeyDown(int &keyCode, int shift);
    virtual bool DeliverKeyPress(int &keyAscii);
    virtual void DeliverKeyUp(int keyCode, int shift);
    // A button pressed on the control (x, y in twips, relative to it).
    virtual void DeliverMouseDown(int button, int shift, float x, float y);
    // The button released: MouseUp, then Click for the kinds whose widget
    // has no click of its own. `over`: released over the control;
    // `afterDouble`: the release that ends a double click, which raises no
    // second Click.
    virtual void DeliverMouseUp(int button, int shift, float x, float y, bool over, bool afterDouble);
    virtual void DeliverMouseMove(int button, int shift, float x, float y);
    // The second press of a double click.
    virtual void DeliverDblClick();
    // Whether the run time raises Click when the left button is released
    // over the control (the widget has no click of its own).
    virtual bool ClickOnRelease() const;
    // Enter on a focused button, an access key, a menu shortcut: the click
    // the run time makes from a key.
    virtual void UserClick();
    // Takes a typed character for the control's own text (text boxes,
    // editable combos); default: nothing.
    virtual void InsertTypedChar(char c);
    // The character a typed key puts into the control after KeyPress
    // (boxes that show capitals change letters); default: unchanged.
    virtual int TypedCharFor(int keyAscii) const { return keyAscii; }
    // Runs a non-character key (Backspace, arrows...) the widget does not
    // take itself; default: nothing.
    virtual void ApplyKey(int keyCode, int shift);
    // Whether Tab and Shift+Tab typed in the control are its own (a
    // terminal sends them to its host) rather than moves of the focus.
    virtual bool KeepsTab() const { return false; }

  private:
    friend class Form;
    friend class FormRuntime;
    friend class InputFilter;
    void registerWithForm();

    ControlHost *host_;
    Form *form_;
    Control *container_;
    std::string name_;
    int index_;
    long hwnd_ = 0;
    QWidget *widget_ = nullptr;
    std::string tag_, keyTag_, toolTip_;
    bool enabled_ = true, visible_ = true, tabStop_ = true;
    int tabIndex_ = 0;
    long foreColor_ = vbButtonText, backColor_ = vbButtonFace;
    FontSpec font_;
    int left_ = 0, top_ = 0, width_ = 1215, height_ = 375;
    int mousePointer_ = 0;
    std::unique_ptr<QImage> dragIcon_;
};

// The control being dragged now (nullptr: no drag). A drag ends with a drop
// (DragDrop of the control under the pointer, when there is one) or a
// cancel; the robot drives the same steps headless.
Control *DraggedControl();
// Ends the drag in progress: with a drop on `target` at x, y (twips,
// relative to the target; nullptr drops on nothing) or, `drop` false,
// without one. The pointer returns to normal.
void EndDrag(bool drop, Control *target = nullptr, float x = 0, float y = 0);

// Handles: every window and control gets a number that the general
// routines accept in place of the object.
Control *ControlFromHandle(long hWnd);
Form *FormFromHandle(long hWnd);
bool IsWindowHandle(long hWnd);

// Colour value to Qt colour name ("#rrggbb"); system colours map to the
// palette's roles.
std::string ColourName(long colour);

// The key code (vbKey...) of a Qt key, by the run time's key table.
int KeyCodeFromQt(int qtKey);

} // namespace zor
