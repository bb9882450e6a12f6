/*
 * Each menu item owns one parentless QAction, and for items with sub-items also a drop-down QMenu
 * made on demand; the item copies its caption, check mark, enabled and visible state onto them. A
 * sub-item records itself in its parent's items_ and puts its action into the parent's drop-down,
 * while a top-level item puts its action on the window's menu bar. The destructor unlinks parent
 * and children both ways so that neither keeps a pointer to a gone item. Shortcut text is parsed
 * once into a key code and shift mask and into a Qt key sequence.
 */
#include "platform/forms/menu.h"

#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/runtime_p.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace zor {

Menu::Menu(Form &form, std::string name, std::string caption, int index)
    : Control(form, std::move(name), index), caption_(std::move(caption)) {
    build();
}

// A sub-item belongs to the same window as its parent item.
Menu::Menu(Menu &parent, std::string name, std::string caption, int index)
    : Control(*parent.Parent(), std::move(name), index), parentMenu_(&parent), caption_(std::move(caption)) {
    // Once the parent has an item, its own triggered handler stops raising Click.
    parent.items_.push_back(this);
    build();
}

Menu::~Menu() {
    if (parentMenu_) {
        auto &v = parentMenu_->items_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    // Children that outlive this item must not reach into its freed items_ in their own
    // destructors.
    for (Menu *m : items_) m->parentMenu_ = nullptr;
    // Neither object has a Qt parent, so the item deletes both itself.
    delete submenu_;
    delete action_;
}

void Menu::build() {
    action_ = new QAction();
    showCaption();
    // Only a leaf item is clicked by triggering; an item with sub-items is clicked when its
    // drop-down is about to show.
    QObject::connect(action_, &QAction::triggered, action_, [this] {
        if (items_.empty()) Click();
    });
    if (parentMenu_) {
        parentMenu_->SubMenu()->addAction(action_);
    } else if (Parent()) {
        auto *mb = static_cast<QMenuBar *>(Parent()->menuBar());
        mb->addAction(action_);
    }
    AttachWidget(nullptr);
}

void Menu::showCaption() {
    // A separator is its line alone, without the "-" that makes it one.
    action_->setSeparator(IsSeparator());
    action_->setText(IsSeparator() ? QString() : qs(caption_));
}

QMenu *Menu::SubMenu() {
    if (!submenu_) {
        // The drop-down's title is the caption without its access key marker.
        submenu_ = new QMenu(qs(StripAccessKey(caption_)));
        QObject::connect(submenu_, &QMenu::aboutToShow, submenu_, [this] { Click(); });
        action_->setMenu(submenu_);
    }
    return submenu_;
}

void Menu::SetCaption(const std::string &c) {
    caption_ = c;
    showCaption();
}

void Menu::SetChecked(bool on) {
    checked_ = on;
    // Once checkable, an action stays checkable: unchecking keeps the check box and only clears
    // it.
    action_->setCheckable(on || action_->isCheckable());
    action_->setChecked(on);
}

void Menu::SetEnabled(bool on) {
    Control::SetEnabled(on);
    action_->setEnabled(on);
}

void Menu::SetVisible(bool on) {
    Control::SetVisible(on);
    action_->setVisible(on);
}

void Menu::SetShortcut(const std::string &s) {
    shortcut_ = s;
    // "^R", "+{F5}", "Ctrl+R", "Shift+F5", "F1", "Del".
    std::string rest = s;
    int shift = 0;
    // A symbol prefix needs a character after it, so "+" or "^" alone stays as the key text. For
    // example, "+{F5}" sets Shift and leaves "{F5}".
    while (!rest.empty()) {
        if (rest[0] == '^' && rest.size() > 1) shift |= vbCtrlMask, rest.erase(0, 1);
        else if (rest[0] == '+' && rest.size() > 1) shift |= vbShiftMask, rest.erase(0, 1);
        else if (rest[0] == '%' && rest.size() > 1) shift |= vbAltMask, rest.erase(0, 1);
        else if (rest.rfind("Ctrl+", 0) == 0) shift |= vbCtrlMask, rest.erase(0, 5);
        else if (rest.rfind("Shift+", 0) == 0) shift |= vbShiftMask, rest.erase(0, 6);
        else if (rest.rfind("Alt+", 0) == 0) shift |= vbAltMask, rest.erase(0, 4);
        else break;
    }
    // Braces are removed only around something: "{F5}" becomes "F5", but "{}" is kept.
    if (rest.size() > 2 && rest.front() == '{' && rest.back() == '}') rest = rest.substr(1, rest.size() - 2);
    int key = 0;
    std::string up;
    for (char c : rest) up += char(std::toupper((unsigned char)c));
    // One letter or digit gives its upper-case code: "^s" gives 'S' with Ctrl.
    if (up.size() == 1 && std::isalnum((unsigned char)up[0])) key = up[0];
    else if (up.size() >= 2 && up[0] == 'F' && std::isdigit((unsigned char)up[1])) key = vbKeyF1 + std::atoi(up.c_str() + 1) - 1;
    else if (up == "DEL" || up == "DELETE") key = vbKeyDelete;
    else if (up == "INS" || up == "INSERT") key = vbKeyInsert;
    else if (up == "BKSP" || up == "BACKSPACE") key = vbKeyBack;
    scKey_ = key;
    // Text naming no known key gives no shortcut at all, and any shift prefix is dropped.
    scShift_ = key ? shift : 0;
    std::string q;
    if (shift & vbCtrlMask) q += "Ctrl+";
    if (shift & vbShiftMask) q += "Shift+";
    if (shift & vbAltMask) q += "Alt+";
    // The Qt text keeps the original case of the key part: "^s" becomes "Ctrl+s".
    q += rest;
    action_->setShortcut(key ? QKeySequence(qs(q)) : QKeySequence());
}

void Menu::UserClick() {
    // A disabled or hidden item anywhere up the chain of parents blocks the click.
    for (Menu *m = this; m; m = m->parentMenu_)
        if (!m->Enabled() || !m->Visible()) return;
    Click();
}

} // namespace zor
