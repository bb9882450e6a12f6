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

Menu::Menu(Menu &parent, std::string name, std::string caption, int index)
    : Control(*parent.Parent(), std::move(name), index), parentMenu_(&parent), caption_(std::move(caption)) {
    parent.items_.push_back(this);
    build();
}

Menu::~Menu() {
    if (parentMenu_) {
        auto &v = parentMenu_->items_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    for (Menu *m : items_) m->parentMenu_ = nullptr;
    delete submenu_;
    delete action_;
}

void Menu::build() {
    action_ = new QAction(qs(caption_));
    action_->setSeparator(IsSeparator());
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

QMenu *Menu::SubMenu() {
    if (!submenu_) {
        submenu_ = new QMenu(qs(StripAccessKey(caption_)));
        QObject::connect(submenu_, &QMenu::aboutToShow, submenu_, [this] { Click(); });
        action_->setMenu(submenu_);
    }
    return submenu_;
}

void Menu::SetCaption(const std::string &c) {
    caption_ = c;
    action_->setText(qs(c));
    action_->setSeparator(IsSeparator());
}

void Menu::SetChecked(bool on) {
    checked_ = on;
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
    std::string k = s;
    if (k.size() >= 2 && k[0] == '^') k = "Ctrl+" + k.substr(1);
    else if (k.size() >= 2 && k[0] == '+') k = "Shift+" + k.substr(1);
    action_->setShortcut(QKeySequence(qs(k)));
}

void Menu::UserClick() {
    for (Menu *m = this; m; m = m->parentMenu_)
        if (!m->Enabled() || !m->Visible()) return;
    Click();
}

} // namespace zor
