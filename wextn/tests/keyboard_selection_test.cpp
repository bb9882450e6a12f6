// The user's side: keys as the host receives them, the scroll-back view,
// the mouse selection with its events and texts, focus and caret.
#include "control_support.h"
#include "screen_support.h"
#include "telnet_support.h"

#include "platform/testing/robot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWidget>

#include <string>
#include <vector>

namespace {

using namespace wextn;
using namespace wextn::testing;

// Drives a connected terminal control the way a person would: key presses as Qt events, mouse
// drags and clicks between windows. It then checks the bytes a scripted peer receives, the model's
// scroll-back view, the selection and its events, and the caret. SetUp registers the control,
// shows a window, connects to the peer on the loopback address and clicks into the terminal, so
// each test starts connected and focused; TearDown disconnects and discards the window. Sent reads
// the peer's bytes from the offset seen, so each call returns only what arrived since the previous
// one.
class User : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(RegisterWexTN());
        window = std::make_unique<TerminalWindow>();
        window->Show();
        Settle();
        tn = &window->Control();
        tn->SetHost("127.0.0.1");
        tn->SetPort(static_cast<int16_t>(peer.Port()));
        ASSERT_TRUE(tn->Connect());
        // Connect returning true is not enough: the test waits until the peer has accepted, so
        // later key bytes have somewhere to arrive.
        ASSERT_TRUE(WaitFor([&] { return peer.Accepted(); }));
        // A click into the terminal gives it the focus.
        zor::robot::Robot::Get().Click(window->tnTelnet);
        ASSERT_TRUE(tn->Window()->hasFocus());
        // The handlers are attached only after the focusing click, so nothing that click fires is
        // recorded; unselect goes into the same events list that sent uses later, so their order
        // can be compared.
        tn->OnSelect = [&](int16_t n) { selects.push_back(n); };
        tn->OnUnSelect = [&] { events.push_back("unselect"); };
    }
    void TearDown() override {
        tn->Disconnect();
        window->Discard();
    }
    // Sends only a press, no release, straight to the control's window; count becomes the event's
    // repeat count, and the control sends the key that many times ('a' with 3 gives 'aaa').
    void Key(int qtKey, const QString &text = QString(), int count = 1) {
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text, false,
                        static_cast<quint16>(count));
        QApplication::sendEvent(tn->Window(), &press);
    }
    // What the host got since the last call: at least `expect` bytes when
    // they come, and whatever follows them shortly.
    std::string Sent(size_t expect = 0) {
        QApplication::processEvents();
        if (expect) WaitFor([&] { return peer.Received().size() >= seen + expect; });
        // A predicate that never holds makes WaitFor run to its limit of 30, so bytes arriving
        // shortly after the expected ones are caught and fail the comparison.
        WaitFor([] { return false; }, 30);
        const std::string all = peer.Received();
        std::string fresh = all.substr(seen);
        seen = all.size();
        return fresh;
    }
    // Lines "L1" .. "Ln", a line end after each but the last.
    void Lines(int n) {
        std::string text;
        for (int i = 1; i <= n; ++i)
            text += "L" + std::to_string(i) + (i < n ? "\r\n" : "");
        tn->Model().ProcessText(text);
    }
    // Maps a 1-based cell to a point one pixel inside its top-left corner: column 3, row 2 gives
    // (2*CellWidth+1, CellHeight+1).
    QPoint Cell(int column, int row) const {
        return QPoint((column - 1) * tn->Picture().CellWidth + 1,
                      (row - 1) * tn->Picture().CellHeight + 1);
    }
    // A drag with the mouse between two points of the terminal's picture.
    void Drag(QPoint from, QPoint to) { DragOnScreen(*window, from, to); }
    ScriptedPeer peer;
    std::unique_ptr<TerminalWindow> window;
    CWexTNCtrl *tn = nullptr;
    size_t seen = 0;
    std::vector<int> selects;
    std::vector<std::string> events;
};

// All cases share one connection and are checked in turn, so Sent must return exactly one case's
// bytes; an empty expectation only waits out the short time, which checks that nothing was sent.
TEST_F(User, KeysAsTheHostReceivesThem) {
    struct KeyCase {
        const char *what;
        int key;
        QString text;
        int count;
        std::string bytes;
    };
    const std::vector<KeyCase> cases = {
        {"a letter", Qt::Key_A, "a", 1, "a"},
        {"a letter repeated three times", Qt::Key_A, "a", 3, "aaa"},
        {"Enter", Qt::Key_Return, "\r", 1, "\r"},
        {"Backspace", Qt::Key_Backspace, "\b", 1, "\b"},
        {"Escape", Qt::Key_Escape, "\x1b", 1, "\x1b"},
        {"Ctrl+C", Qt::Key_C, "\x03", 1, "\x03"},
        {"F1", Qt::Key_F1, "", 1, "\x1bOP"},
        {"F10", Qt::Key_F10, "", 1, "\x1bOY"},
        {"Up", Qt::Key_Up, "", 1, "\x1b[A"},
        {"Down twice", Qt::Key_Down, "", 2, "\x1b[B\x1b[B"},
        {"Left", Qt::Key_Left, "", 1, "\x1b[D"},
        {"Right", Qt::Key_Right, "", 1, "\x1b[C"},
        {"Tab", Qt::Key_Tab, "\t", 1, "\t"},
        {"Delete", Qt::Key_Delete, "\x7f", 1, ""},
        {"Insert", Qt::Key_Insert, "", 1, ""},
        {"Home", Qt::Key_Home, "", 1, ""},
        {"End", Qt::Key_End, "", 1, ""},
        {"a character without a Latin-1 byte", Qt::Key_unknown, QString(QChar(0x20AC)), 1, ""},
        {"a Latin-1 character", Qt::Key_unknown, QString(QChar(0xE9)), 1, "\xe9"},
        {"byte 255", Qt::Key_unknown, QString(QChar(0xFF)), 1, "\xff\xff"},
    };
    // Delete, Insert, Home, End and a character with no Latin-1 byte send nothing; byte 255
    // arrives doubled, as telnet escapes a data byte equal to its command byte.
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.what);
        Key(c.key, c.text, c.count);
        EXPECT_EQ(Sent(c.bytes.size()), c.bytes);
    }
    // Tab kept the focus in the terminal.
    EXPECT_EQ(QApplication::focusWidget(), tn->Window());
}

TEST_F(User, F11ShowsScrollBackWithoutCaretAndEndReturns) {
    Lines(30); // lines 1 .. 30, the screen shows 7 .. 30
    tn->Model().MoveCursor(4, 24);
    ASSERT_TRUE(tn->Picture().CaretShown);
    Key(Qt::Key_F11);
    EXPECT_TRUE(tn->Model().Viewing);
    EXPECT_EQ(tn->Model().ViewTop, 6);
    EXPECT_EQ(tn->Model().ViewBottom, 29);
    EXPECT_EQ(tn->ScrollPosition(), 499);
    EXPECT_FALSE(tn->Picture().CaretShown);
    EXPECT_EQ(tn->ScreenText().substr(0, 2), "L6");
    // Nothing is sent while viewing.
    Key(Qt::Key_A, "a");
    Key(Qt::Key_F1);
    EXPECT_EQ(Sent(), "");

    // Host output while viewing waits in the live picture.
    tn->Model().ProcessText("\x1b[24;1HNEWER");
    EXPECT_EQ(tn->ScreenText().substr(0, 2), "L6");
    EXPECT_FALSE(
        CellHasColour(*tn->Picture().ScreenBitmap(), tn->Picture(), 5, 24, QColor(0, 0, 255)));

    // End leaves viewing: the position is 500 again, the caret is back and the cursor is still on
    // row 24, where the host left it.
    Key(Qt::Key_End);
    EXPECT_FALSE(tn->Model().Viewing);
    EXPECT_EQ(tn->ScrollPosition(), 500);
    EXPECT_TRUE(tn->Picture().CaretShown);
    EXPECT_EQ(tn->Model().CursorRow, 24);
    // The live picture shows the output that came meanwhile.
    const QImage &image = *tn->Picture().ScreenBitmap();
    EXPECT_TRUE(CellHasColour(image, tn->Picture(), 5, 24, QColor(0, 0, 255)));
    EXPECT_EQ(tn->ScreenText().substr(tn->ScreenText().size() - 80, 3), "NEW");
}

TEST_F(User, PageUpAtTheTopKeepsLineOne) {
    Lines(30);
    Key(Qt::Key_F11);
    Key(Qt::Key_PageUp);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(tn->Model().ViewTop, 1);
    Key(Qt::Key_Down);
    EXPECT_EQ(tn->Model().ViewTop, 2);
    Key(Qt::Key_Home);
    EXPECT_EQ(tn->Model().ViewTop, 1);
    Key(Qt::Key_PageDown);
    Key(Qt::Key_PageDown);
    EXPECT_FALSE(tn->Model().Viewing);
}

// While disconnected, a capacity of 2000 sets the bar's maximum and puts its value there, at the
// live end; after reconnecting, F11 still views one line above the live screen.
TEST_F(User, ANewCapacityKeepsTheBarAtTheLiveScreen) {
    tn->Disconnect();
    tn->SetLines(2000);
    EXPECT_EQ(tn->ScrollBar()->maximum(), 2000);
    EXPECT_EQ(tn->ScrollBar()->value(), 2000);
    ASSERT_TRUE(tn->Connect());
    Lines(30);
    Key(Qt::Key_F11);
    EXPECT_EQ(tn->Model().ViewTop, 6);
}

// Twenty lines fit on the 24-row screen, leaving no scroll-back, so neither F11 nor a page step on
// the bar starts viewing.
TEST_F(User, AShortBufferLeavesTheBarAlone) {
    Lines(20);
    Key(Qt::Key_F11);
    EXPECT_FALSE(tn->Model().Viewing);
    ASSERT_NE(tn->ScrollBar(), nullptr);
    tn->ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_FALSE(tn->Model().Viewing);
    EXPECT_EQ(tn->ScrollBar()->value(), 500);
}

TEST_F(User, TheScrollBarMovesTheView) {
    Lines(40);
    tn->ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_TRUE(tn->Model().Viewing);
    EXPECT_EQ(tn->Model().ViewTop, 1); // a page up from line 17 stops at line 1
    EXPECT_EQ(tn->ScrollPosition(), 484);
    EXPECT_EQ(tn->ScrollBar()->value(), 484);
}

// From column 5 of row 2 to column 3 of row 4: the rest of row 2 (76 padded characters), all of
// row 3 and three cells of row 4, rows padded to 80 and joined by CR LF; OnSelect last reports 3
// lines.
TEST_F(User, ADragOverThreeLines) {
    tn->Model().ProcessText("line one\r\nline two is here\r\nline three\r\nline four\r\n");
    Drag(Cell(5, 2), Cell(3, 4));
    ASSERT_FALSE(selects.empty());
    EXPECT_EQ(selects.back(), 3);
    EXPECT_TRUE(tn->IsTextSelected());
    std::string two = "line two is here";
    two.resize(80, ' ');
    std::string three = "line three";
    three.resize(80, ' ');
    EXPECT_EQ(tn->SelectedText(), two.substr(4) + "\r\n" + three + "\r\n" + "lin");
    // The highlight is drawn in the selected colours (white on black).
    const QImage &image = *tn->Picture().ScreenBitmap();
    EXPECT_EQ(CellBackground(image, tn->Picture(), 6, 2), QColor(0, 0, 0));
    EXPECT_EQ(CellBackground(image, tn->Picture(), 4, 2), QColor(255, 255, 255));
    EXPECT_TRUE(events.empty()); // no event at button up
}

// A right-to-left drag still gives the text in reading order: columns 4 to 10 of
// '0123456789abcdef' are '3456789'.
TEST_F(User, ADragBackOnOneLine) {
    tn->Model().ProcessText("0123456789abcdef");
    Drag(Cell(10, 1), Cell(4, 1));
    EXPECT_EQ(tn->SelectedText(), "3456789");
    // Each move of the drag says one line is selected.
    ASSERT_FALSE(selects.empty());
    EXPECT_EQ(selects, std::vector<int>(selects.size(), 1));
}

// onSent is hooked after the drag, so only the key's send is recorded, and the unselect must come
// before it.
TEST_F(User, AKeyAfterASelectionUnselectsBeforeItIsSent) {
    tn->Model().ProcessText("some text");
    Drag(Cell(1, 1), Cell(4, 1));
    ASSERT_TRUE(tn->IsTextSelected());
    tn->Telnet().onSent = [&](std::string_view) { events.push_back("sent"); };
    Key(Qt::Key_X, "x");
    EXPECT_EQ(events, (std::vector<std::string>{"unselect", "sent"}));
    EXPECT_FALSE(tn->IsTextSelected());
    EXPECT_EQ(Sent(1), "x");
    // The highlight is gone.
    const QImage &image = *tn->Picture().ScreenBitmap();
    EXPECT_EQ(CellBackground(image, tn->Picture(), 2, 1), QColor(255, 255, 255));
}

// BufferText pads each line to 80 columns and joins them with CR LF, with none after the last.
// After a drag, one clear fires exactly one unselect and resets SelAnchorLine to 0, and a second
// clear fires nothing.
TEST_F(User, ClearSelectionAndTheTexts) {
    tn->ClearSelection();
    EXPECT_TRUE(events.empty());
    tn->Model().ProcessText("a\r\nb\r\nc");
    std::string a = "a", b = "b", c = "c";
    a.resize(80, ' ');
    b.resize(80, ' ');
    c.resize(80, ' ');
    EXPECT_EQ(tn->BufferText(), a + "\r\n" + b + "\r\n" + c);
    EXPECT_EQ(tn->ScreenText(), tn->BufferText());
    Drag(Cell(1, 1), Cell(1, 2));
    tn->ClearSelection();
    EXPECT_EQ(events, std::vector<std::string>{"unselect"});
    EXPECT_EQ(tn->SelAnchorLine, 0);
    tn->ClearSelection();
    EXPECT_EQ(events.size(), 1u);
}

// Text arriving while another form has the focus still moves the cursor, so the click back shows
// the caret after 'abc': x is 3*CellWidth+2, y is 2 on row 1.
TEST_F(User, FocusMakesAndTakesTheCaret) {
    auto &r = zor::robot::Robot::Get();
    // A click into another window takes the focus away, one into the
    // terminal brings it back.
    zor::Form other("frmOther");
    zor::TextBox txtOther{other, "txtOther"};
    txtOther.Move(120, 120, 2400, 300);
    other.Show();
    r.Click(txtOther);
    EXPECT_FALSE(tn->Picture().CaretShown);
    tn->Model().ProcessText("abc");
    r.Click(window->tnTelnet);
    EXPECT_TRUE(tn->Picture().CaretShown);
    EXPECT_EQ(tn->Picture().CaretPosition, QPoint(3 * tn->Picture().CellWidth + 2, 2));
    other.Unload();
}

} // namespace
