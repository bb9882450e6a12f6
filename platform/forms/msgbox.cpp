/*
 * A style value is decoded into a MsgBoxRequest in one place, so an installed hook and the real
 * box see the same buttons, icon and default. Without a hook, a QMessageBox is built from that
 * request. The button Qt reports as clicked is mapped back to an answer constant. InputBox works
 * the same way, with its own hook or a QInputDialog.
 */
#include "platform/forms/msgbox.h"

#include "platform/forms/environment.h"
#include "platform/forms/form.h"
#include "platform/forms/hooks.h"
#include "platform/forms/runtime_p.h"
#include "platform/forms/titlebar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace zor {

std::vector<int> MsgBoxAnswers(int buttons) {
    switch (buttons) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
    }
}

MsgBoxRequest DescribeMsgBox(const std::string &prompt, int style, const std::string &title) {
    MsgBoxRequest r;
    r.Prompt = prompt;
    r.Title = title.empty() ? App::Title() : title;
    r.Style = style;
    // The low three bits pick the buttons; the values 6 and 7 fall back to OK only.
    r.Buttons = style & 7;
    if (r.Buttons > vbRetryCancel) r.Buttons = vbOKOnly;
    r.Icon = style & 0x70;
    auto answers = MsgBoxAnswers(r.Buttons);
    // Bits 8 and 9 give the index of the default button. For example, style 292 (vbYesNo +
    // vbQuestion + vbDefaultButton2) gives Buttons 4, Icon 32 and default index 1, so the default
    // is vbNo. An index past the last button falls back to the first.
    size_t def = size_t((style & 0x300) >> 8);
    if (def >= answers.size()) def = 0;
    r.DefaultAnswer = answers[def];
    return r;
}

int MsgBox(const std::string &prompt, int style, const std::string &title) {
    MsgBoxRequest r = DescribeMsgBox(prompt, style, title);
    if (Hooks().msgBox) return Hooks().msgBox(r);

    QMessageBox box;
    box.setWindowTitle(qs(r.Title));
    box.setText(qs(r.Prompt));
    switch (r.Icon) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    // An icon value outside the four known ones, such as 80, shows no icon.
    default: break;
    }
    auto answers = MsgBoxAnswers(r.Buttons);
    // Qt reports the click as a button pointer, so each pointer is paired with its answer.
    std::vector<std::pair<QAbstractButton *, int>> map;
    for (int a : answers) {
        QMessageBox::StandardButton sb = QMessageBox::Ok;
        switch (a) {
        case vbOK: sb = QMessageBox::Ok; break;
        case vbCancel: sb = QMessageBox::Cancel; break;
        case vbAbort: sb = QMessageBox::Abort; break;
        case vbRetry: sb = QMessageBox::Retry; break;
        case vbIgnore: sb = QMessageBox::Ignore; break;
        case vbYes: sb = QMessageBox::Yes; break;
        case vbNo: sb = QMessageBox::No; break;
        }
        QAbstractButton *b = box.addButton(sb);
        map.push_back({b, a});
        if (a == r.DefaultAnswer) box.setDefaultButton(static_cast<QPushButton *>(b));
    }
    // Escape answers Cancel where there is one; an OK-only box takes OK.
    bool hasCancel = false;
    for (auto &m : map)
        if (m.second == vbCancel) {
            box.setEscapeButton(m.first);
            hasCancel = true;
        }
    // A box with one button is an OK-only box, so Escape answers OK.
    if (!hasCancel && answers.size() == 1) box.setEscapeButton(map.front().first);
    // The box is as wide as its title needs, so that the title shows whole.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(
            new QSpacerItem(TitleBarPixels(r.Title), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    // An hourglass set by the program is lifted while the box waits for the user, then put back.
    int before = FormRuntime::Get().mousePointer;
    if (before == vbHourglass) QApplication::restoreOverrideCursor();
    box.exec();
    if (before == vbHourglass) QApplication::setOverrideCursor(Qt::WaitCursor);
    QAbstractButton *clicked = box.clickedButton();
    for (auto &m : map)
        if (m.first == clicked) return m.second;
    // When no listed button was clicked, the answer is Cancel if the box has one, else the default
    // answer.
    return hasCancel ? vbCancel : r.DefaultAnswer;
}

std::string InputBox(const std::string &prompt, const std::string &title, const std::string &defaultText) {
    // The hook is given the application's title when no title is passed.
    InputBoxRequest r{prompt, title.empty() ? App::Title() : title, defaultText};
    if (Hooks().inputBox) return Hooks().inputBox(r);
    bool ok = false;
    QString t = QInputDialog::getText(nullptr, qs(r.Title), qs(prompt), QLineEdit::Normal, qs(defaultText), &ok);
    // Cancelling gives "", the same as confirming an empty entry.
    return ok ? ss(t) : std::string();
}

} // namespace zor
