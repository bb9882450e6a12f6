// Tab control with numbered pages (0 .. Tabs - 1). Controls are placed on a
// page through Page(i). Controls of pages not shown report a Left far below
// 0, so code can tell that the focus went onto a page that is not shown.
#pragma once

#include "platform/forms/control.h"

#include <QRect>
#include <memory>
#include <string>
#include <vector>

namespace zor {

class TabControl;
class TabRows;

class TabPage : public ControlHost {
  public:
    QWidget *ClientWidget() override { return widget_; }
    Form *HostForm() override;
    Control *HostControl() override;
    void ChildAdded(Control &c) override;
    void ChildChanged(Control &c) override;
    int Number() const { return number_; }

  private:
    friend class TabControl;
    TabControl *tc_ = nullptr;
    QWidget *widget_ = nullptr;
    int number_ = 0;
    std::string caption_;
    bool visible_ = true, enabled_ = true;
    std::vector<Control *> controls_;
};

class TabControl : public Control {
  public:
    TabControl(ControlHost &host, std::string name, int tabs = 3, int index = -1);
    ~TabControl() override;
    ControlKind Kind() const override { return ControlKind::TabControl; }

    int Tabs() const { return int(pages_.size()); }
    void SetTabs(int n);
    // The current page. Setting another page raises Click(previous).
    int Tab() const { return current_; }
    void SetTab(int i);
    // Caption of the current page; TabCaption of any page.
    std::string Caption() const { return TabCaption(current_); }
    void SetCaption(const std::string &c) { SetTabCaption(current_, c); }
    std::string TabCaption(int i) const;
    void SetTabCaption(int i, const std::string &c);
    bool TabVisible(int i) const;
    void SetTabVisible(int i, bool on);
    bool TabEnabled(int i) const;
    void SetTabEnabled(int i, bool on);
    int TabHeight() const { return tabHeight_; }
    void SetTabHeight(int twips);
    // Tabs that do not fit the control's width take more rows. The first
    // row stands above the pages; each row beyond it moves the pages down,
    // so that their controls keep their places below the tabs.
    // Where the pages show, in twips from a page's top: below the tabs,
    // which cover whatever of a page lies above it.
    int ClientTop() const;
    // The height of the rows beyond the first at the control's width, in
    // twips (0 while the tabs fit one row): what a window adds to the
    // control's height to keep the pages' room.
    int ExtraRowsHeight() const;
    // Where a page's tab lies, in pixels of the control's widget (empty for
    // a hidden page).
    QRect TabRect(int i) const;

    TabPage &Page(int i);
    // Which page a control sits on (-1: not on this control).
    int PageOf(const Control &c) const;
    // Horizontal shift of controls on pages not shown.
    static constexpr int HiddenShift = 75000;

    Event<int> TabClick; // the Click event: previous page

  protected:
    void ApplyGeometry() override;
    void ApplyKey(int keyCode, int shift) override;

  private:
    friend class TabPage;
    friend class Form;
    // A page lies over the tabs' bar where its controls are (a control
    // placed at the top of the control covers the tabs there, as designed)
    // and leaves the bar free elsewhere.
    void fitPage(TabPage &p);
    // A page's tab chosen by the mouse, the keys or its access key; ignored
    // for hidden or disabled pages.
    void UserTabClick(int i);
    void showCurrent();
    int extraRowsPixels() const;
    std::vector<std::unique_ptr<TabPage>> pages_;
    TabRows *bar_ = nullptr;
    QWidget *area_ = nullptr;
    QWidget *pane_ = nullptr; // the raised panel the pages sit on
    int current_ = 0;
    int tabHeight_ = 360;
};

} // namespace zor
