// What tells one user action from the next: a key or mouse press on a
// window of the program is a new action; a key that answers a message box
// the action showed belongs to that action, so that what is done once per
// action (connecting again after an outage) is not done twice in it.
#include "platform/forms/environment.h"
#include "platform/forms/form.h"
#include "platform/forms/hooks.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/msgbox.h"
#include "platform/testing/robot.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <QtTest/qtestkeyboard.h>
#include <gtest/gtest.h>

namespace forms_input_test_cases {

using zor::robot::Robot;

class InputForm : public zor::Form {
public:
    InputForm() : Form("frmInput") { Move(0, 0, 4800, 2400); }
    zor::CommandButton cmdGo{*this, "cmdGo", "Go"};
    zor::TextBox txtBox{*this, "txtBox"};
};

TEST(UserInput, AKeyThatAnswersAMessageBoxBelongsToTheActionThatShowedIt) {
    auto &r = Robot::Get();
    InputForm f;
    f.cmdGo.Move(120, 120, 1200, 375);
    f.txtBox.Move(120, 720, 2400, 315);
    f.Show();

    // The box shows as a user sees it, and the user answers it with Enter:
    // the key goes to the box's window as the window system hands it over.
    const auto hooked = zor::Hooks().msgBox;
    zor::Hooks().msgBox = nullptr;
    unsigned long atPress = 0, afterAnswer = 0;
    int answer = 0;
    f.cmdGo.Click = [&] {
        atPress = zor::UserInputSerial();
        QTimer::singleShot(0, [] {
            QWidget *box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr) << "no message box shows";
            QWindow *window = box->windowHandle();
            qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier,
                              QStringLiteral("\r"));
            qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier,
                              QStringLiteral("\r"));
        });
        answer = zor::MsgBox("Couldn't connect to 127.0.0.1", zor::vbOKOnly);
        afterAnswer = zor::UserInputSerial();
    };
    const unsigned long before = zor::UserInputSerial();
    r.Click(f.cmdGo);
    zor::Hooks().msgBox = hooked;

    EXPECT_EQ(answer, zor::vbOK) << "the box was not answered by its key";
    EXPECT_GT(atPress, before) << "a press on a window is a new action";
    EXPECT_EQ(afterAnswer, atPress) << "the key that answered the box counted as a new action";

    // The next key on the window is the next action.
    r.Type(f.txtBox, "a");
    EXPECT_GT(zor::UserInputSerial(), afterAnswer);
    f.Unload();
}

} // namespace forms_input_test_cases
