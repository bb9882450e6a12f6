// The intrinsic controls: command button, label, text box, combo box, list
// box, check box, option button, frame, image, picture box, line, timer.
//
// Captions take "&" before the access-key letter ("&OK"; "&&" shows one "&").
// Setting a value from code raises the events windows rely on: Click of a
// check box, option button or combo box; Change of a text box or combo text.
#pragma once

#include "platform/forms/control.h"

#include <string>
#include <vector>

class QTimer;

namespace zor {

class CommandButton : public Control {
  public:
    CommandButton(ControlHost &host, std::string name, std::string caption = "", int index = -1);
    ControlKind Kind() const override { return ControlKind::CommandButton; }
    std::optional<std::string> CaptionProperty() const override { return caption_; }
    const std::string &Caption() const { return caption_; }
    void SetCaption(const std::string &c);
    // The button Enter presses anywhere in the window.
    bool Default() const { return default_; }
    void SetDefault(bool on);
    // The button Escape presses.
    bool Cancel() const { return cancel_; }
    void SetCancel(bool on);
    // Setting Value to true clicks the button; Value reads true while the
    // button's Click runs after a press (not when code calls Click itself).
    bool Value() const { return pressed_; }
    void SetValue(bool v);
    // Presses the button: Value is true while Click runs.
    void Press();
    // 0 standard, 1 graphical (shows its picture).
    int Style() const { return style_; }
    void SetStyle(int s) { style_ = s; }
    bool LoadPicture(const std::string &path);

  protected:
    void UserClick() override;

  private:
    std::string caption_;
    bool default_ = false, cancel_ = false, pressed_ = false;
    int style_ = 0;
};

class Label : public Control {
  public:
    Label(ControlHost &host, std::string name, std::string caption = "", int index = -1);
    ControlKind Kind() const override { return ControlKind::Label; }
    std::optional<std::string> CaptionProperty() const override { return caption_; }
    const std::string &Caption() const { return caption_; }
    void SetCaption(const std::string &c);
    int Alignment() const { return alignment_; }
    void SetAlignment(int a);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool on);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    int BorderStyle() const { return border_; }
    void SetBorderStyle(int b);
    // 0 transparent, 1 opaque.
    int BackStyle() const { return backStyle_; }
    void SetBackStyle(int s);

    // Raised when the caption changes.
    Event<> Change;

  protected:
    void ApplyLook() override;

  private:
    void fitToCaption();
    std::string caption_;
    int alignment_ = vbLeftJustify, border_ = 0, backStyle_ = 1;
    bool wordWrap_ = false, autoSize_ = false;
};

class TextBox : public Control {
  public:
    // `multiLine` is a design-time choice, fixed for the control's life.
    TextBox(ControlHost &host, std::string name, bool multiLine = false, int index = -1);
    ControlKind Kind() const override { return ControlKind::TextBox; }
    std::string Text() const;
    void SetText(const std::string &t); // raises Change when the text differs
    bool MultiLine() const { return multiLine_; }
    bool Locked() const { return locked_; }
    void SetLocked(bool on);
    // 0: no limit.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int n);
    int SelStart() const;
    void SetSelStart(int s);
    int SelLength() const;
    void SetSelLength(int n);
    std::string SelText() const;
    void SetSelText(const std::string &t);
    const std::string &PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(const std::string &c);
    int Alignment() const { return alignment_; }
    void SetAlignment(int a);
    // Letters typed show as capitals.
    bool UpperCase() const { return upper_; }
    void SetUpperCase(bool on) { upper_ = on; }
    // 0 no border, 1 single.
    int BorderStyle() const { return border_; }
    void SetBorderStyle(int b);
    // 0 none, 1 horizontal, 2 vertical, 3 both.
    int ScrollBars() const { return scrollBars_; }
    void SetScrollBars(int s);
    // The lines as the box wraps them (multi-line boxes; a single-line box
    // has one line).
    int LineCount() const;
    std::string Line(int i) const; // counted from 0
    std::vector<std::string> Lines() const;

    Event<> Change;

  protected:
    void ApplyLook() override;
    int TypedCharFor(int keyAscii) const override;
    void InsertTypedChar(char c) override;
    void ApplyKey(int keyCode, int shift) override;

  private:
    void textChangedByWidget();
    bool multiLine_;
    bool locked_ = false, upper_ = false;
    int maxLength_ = 0, alignment_ = vbLeftJustify, scrollBars_ = 0, border_ = 1;
    std::string passwordChar_;
    std::string last_;
};

// Combo box styles.
constexpr int vbComboDropdown = 0;
constexpr int vbComboSimple = 1;
constexpr int vbComboDropdownList = 2;

class ComboBox : public Control {
  public:
    ComboBox(ControlHost &host, std::string name, int style = vbComboDropdown, int index = -1);
    ControlKind Kind() const override { return ControlKind::ComboBox; }
    int Style() const { return style_; }
    // Adds an item (at `at`, or at the end / in sorted place for -1).
    void AddItem(const std::string &text, int at = -1);
    void RemoveItem(int i);
    void Clear();
    int ListCount() const;
    std::string List(int i) const;
    void SetList(int i, const std::string &text);
    long ItemData(int i) const;
    void SetItemData(int i, long v);
    // -1 when nothing is chosen. Setting it raises Click.
    int ListIndex() const;
    void SetListIndex(int i);
    // Index of the item added last.
    int NewIndex() const { return newIndex_; }
    std::string Text() const;
    // Editable combo: sets the text (raises Change). Drop-down list: chooses
    // the item with that text.
    void SetText(const std::string &t);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool on);
    bool Locked() const { return locked_; }
    void SetLocked(bool on);
    int SelStart() const;
    void SetSelStart(int s);
    int SelLength() const;
    void SetSelLength(int n);
    // Editable combo: the most characters the user can type (0: no limit).
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int n);
    // Letters typed show as capitals.
    bool UpperCase() const { return upper_; }
    void SetUpperCase(bool on) { upper_ = on; }

    Event<> Change;
    Event<> DropDown;

  protected:
    int TypedCharFor(int keyAscii) const override;
    void InsertTypedChar(char c) override;
    void ApplyKey(int keyCode, int shift) override;
    // A combo box has no mouse events of its own: a press opens its list
    // (DropDown) and the entry chosen there is a Click.
    void DeliverMouseDown(int, int, float, float) override {}
    void DeliverMouseUp(int, int, float, float, bool, bool) override {}
    void DeliverMouseMove(int, int, float, float) override {}
    // A combo box is never taller than its font makes it, however high the
    // window (or the resizer) sets it.
    void ApplyGeometry() override;
    void ApplyLook() override;

  private:
    int style_;
    bool sorted_ = false, locked_ = false, upper_ = false;
    int maxLength_ = 0;
    int newIndex_ = -1;
    std::vector<long> data_;
};

class ListBox : public Control {
  public:
    ListBox(ControlHost &host, std::string name, int index = -1);
    ControlKind Kind() const override { return ControlKind::ListBox; }
    void AddItem(const std::string &text, int at = -1);
    void RemoveItem(int i);
    void Clear();
    int ListCount() const;
    std::string List(int i) const;
    void SetList(int i, const std::string &text);
    long ItemData(int i) const;
    void SetItemData(int i, long v);
    int ListIndex() const;
    void SetListIndex(int i); // raises Click
    int NewIndex() const { return newIndex_; }
    std::string Text() const;
    bool Selected(int i) const;
    void SetSelected(int i, bool on);
    int SelCount() const;
    // 0 none, 1 simple, 2 extended.
    int MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(int m);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool on);
    int TopIndex() const;
    void SetTopIndex(int i);
    // 0 plain, 1 with check boxes.
    int Style() const { return style_; }
    void SetStyle(int s);

    Event<int> ItemCheck;

  private:
    int multiSelect_ = 0, style_ = 0;
    bool sorted_ = false;
    int newIndex_ = -1;
    std::vector<long> data_;
};

class CheckBox : public Control {
  public:
    CheckBox(ControlHost &host, std::string name, std::string caption = "", int index = -1);
    ControlKind Kind() const override { return ControlKind::CheckBox; }
    std::optional<std::string> CaptionProperty() const override { return caption_; }
    const std::string &Caption() const { return caption_; }
    void SetCaption(const std::string &c);
    // vbUnchecked, vbChecked, vbGrayed. Setting a new value raises Click.
    int Value() const { return value_; }
    void SetValue(int v);

  protected:
    void UserClick() override;

  private:
    std::string caption_;
    int value_ = vbUnchecked;
};

// Option buttons form one group per container: turning one on turns the
// others of the same container off.
class OptionButton : public Control {
  public:
    OptionButton(ControlHost &host, std::string name, std::string caption = "", int index = -1);
    ControlKind Kind() const override { return ControlKind::OptionButton; }
    std::optional<std::string> CaptionProperty() const override { return caption_; }
    const std::string &Caption() const { return caption_; }
    void SetCaption(const std::string &c);
    bool Value() const { return value_; }
    // Turning it on raises Click (also when it already was on, as a click does).
    void SetValue(bool v);

  protected:
    void UserClick() override;

  private:
    std::string caption_;
    bool value_ = false;
};

class Frame : public Control, public ControlHost {
  public:
    Frame(ControlHost &host, std::string name, std::string caption = "", int index = -1);
    ControlKind Kind() const override { return ControlKind::Frame; }
    std::optional<std::string> CaptionProperty() const override { return caption_; }
    const std::string &Caption() const { return caption_; }
    void SetCaption(const std::string &c);
    int BorderStyle() const { return border_; }
    void SetBorderStyle(int b);
    QWidget *ClientWidget() override { return Widget(); }
    Form *HostForm() override { return Parent(); }
    Control *HostControl() override { return this; }

  protected:
    void ApplyLook() override;
    // ForeColor colours the caption only.
    void ApplyForeColor(long c) override;

  private:
    std::string caption_;
    int border_ = 1;
};

class Image : public Control {
  public:
    Image(ControlHost &host, std::string name, int index = -1);
    ControlKind Kind() const override { return ControlKind::Image; }
    // Loads a picture file; empty clears it. Returns false when unreadable.
    bool LoadPicture(const std::string &path);
    const std::string &Picture() const { return picture_; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool on);

  private:
    std::string picture_;
    bool stretch_ = false;
};

class PictureBox : public Control, public ControlHost {
  public:
    PictureBox(ControlHost &host, std::string name, int index = -1);
    ControlKind Kind() const override { return ControlKind::PictureBox; }
    bool LoadPicture(const std::string &path);
    const std::string &Picture() const { return picture_; }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    int BorderStyle() const { return border_; }
    void SetBorderStyle(int b);
    QWidget *ClientWidget() override { return Widget(); }
    Form *HostForm() override { return Parent(); }
    Control *HostControl() override { return this; }

  private:
    std::string picture_;
    bool autoSize_ = false;
    int border_ = 1;
};

// A straight line drawn on its container, from (X1, Y1) to (X2, Y2) in twips.
class Line : public Control {
  public:
    Line(ControlHost &host, std::string name, int index = -1);
    ControlKind Kind() const override { return ControlKind::Line; }
    bool HasToolTip() const override { return false; }
    int X1() const { return x1_; }
    int Y1() const { return y1_; }
    int X2() const { return x2_; }
    int Y2() const { return y2_; }
    void SetPoints(int x1, int y1, int x2, int y2);
    long BorderColor() const { return colour_; }
    void SetBorderColor(long c);
    int BorderWidth() const { return bw_; }
    void SetBorderWidth(int w);
    void Move(int left, int top, int width, int height) override;

  protected:
    void ApplyGeometry() override;

  private:
    int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    long colour_ = vbWindowText;
    int bw_ = 1;
};

// Raises Timer every Interval milliseconds while enabled (0: stopped).
class Timer : public Control {
  public:
    Timer(ControlHost &host, std::string name, int index = -1);
    ~Timer() override;
    ControlKind Kind() const override { return ControlKind::Timer; }
    bool HasToolTip() const override { return false; }
    int Interval() const { return interval_; }
    void SetInterval(int ms);
    void SetEnabled(bool on) override;
    Event<> Tick; // the Timer event

  private:
    void restart();
    int interval_ = 0;
    QTimer *timer_ = nullptr;
};

// Access-key helpers: "&Save" -> "Save" and the key 'S'.
std::string StripAccessKey(const std::string &caption);
char AccessKeyOf(const std::string &caption);

} // namespace zor
