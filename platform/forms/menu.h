// Menu items. A top-level item is created on the window, a sub-item on its
// parent item; a caption of "-" makes a separator. Menu items are part of
// the window's Controls collection.
//
//     zor::Menu mnuFile{*this, "mnuFile", "&File"};
//     zor::Menu mnuFileExit{mnuFile, "mnuFileExit", "E&xit"};
#pragma once

#include "platform/forms/control.h"

#include <string>
#include <vector>

class QAction;
class QMenu;

namespace zor {

class Menu : public Control {
  public:
    Menu(Form &form, std::string name, std::string caption, int index = -1);
    Menu(Menu &parent, std::string name, std::string caption, int index = -1);
    ~Menu() override;
    ControlKind Kind() const override { return ControlKind::Menu; }
    std::optional<std::string> CaptionProperty() const override { return caption_; }
    bool HasToolTip() const override { return false; }

    const std::string &Caption() const { return caption_; }
    void SetCaption(const std::string &c);
    bool Checked() const { return checked_; }
    void SetChecked(bool on);
    void SetEnabled(bool on) override;
    void SetVisible(bool on) override;
    // Shortcut as text: "Ctrl+S", "F5", "^X" (Ctrl+X).
    const std::string &Shortcut() const { return shortcut_; }
    void SetShortcut(const std::string &s);
    bool IsSeparator() const { return caption_ == "-"; }
    // The shortcut as a key code and shift state (0: none).
    int ShortcutKey() const { return scKey_; }
    int ShortcutShift() const { return scShift_; }

    Menu *ParentMenu() const { return parentMenu_; }
    const std::vector<Menu *> &Items() const { return items_; }

    int Left() const override { return 0; }

    QMenu *SubMenu();    // the drop-down of this item (created on demand)
    QAction *Action() const { return action_; }

  protected:
    // The item chosen by its shortcut or access key (when enabled).
    void UserClick() override;

  private:
    friend class Form;
    void build();
    void showCaption();
    void applyAction();
    Menu *parentMenu_ = nullptr;
    std::vector<Menu *> items_;
    std::string caption_, shortcut_;
    bool checked_ = false;
    int scKey_ = 0, scShift_ = 0;
    QAction *action_ = nullptr;
    QMenu *submenu_ = nullptr;
};

} // namespace zor
