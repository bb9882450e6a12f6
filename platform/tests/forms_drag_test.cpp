// Manual dragging: a list view whose MouseMove begins a drag, DragOver and
// DragDrop on the controls the pointer passes and lets go over, driven by
// real mouse events through the widgets and by the robot's drag steps.
#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "platform/forms/intrinsic.h"
#include "platform/testing/robot.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTreeWidget>
#include <algorithm>
#include <gtest/gtest.h>

using namespace zor;
using zor::robot::Robot;

namespace {

class frmDrag : public Form {
  public:
    frmDrag() : Form("frmDrag") {
        Move(0, 0, 7200, 5400);
        lvFrom.Move(120, 120, 3000, 3000);
        lvTo.Move(3240, 120, 3000, 3000);
        fraPark.Move(120, 3240, 3000, 1000);
        for (ListView *lv : {&lvFrom, &lvTo}) {
            lv->ColumnHeaders().Add(-1, "", "Name", 2500);
            lv->SetFullRowSelect(true);
        }
        for (const char *n : {"alpha", "beta", "gamma"}) lvFrom.ListItems().Add(-1, "", n);
        // As the lab order window does: a press on a row arms, a move drags.
        lvFrom.MouseDown = [this](int, int, float x, float y) { armed = lvFrom.HitTest(x, y) != nullptr; };
        lvFrom.MouseMove = [this](int button, int, float, float) {
            if (armed && (button & vbLeftButton)) lvFrom.Drag(vbBeginDrag);
        };
        lvFrom.MouseUp = [this](int, int, float, float) { events.push_back("MouseUp"); };
        for (Control *c : std::initializer_list<Control *>{&lvFrom, &lvTo, &fraPark}) {
            c->DragOver = [this, c](Control &source, float, float, int state) {
                events.push_back("DragOver " + c->Name() + " " + source.Name() + " " + std::to_string(state));
            };
            c->DragDrop = [this, c](Control &source, float x, float y) {
                events.push_back("DragDrop " + c->Name() + " " + source.Name());
                dropX = x;
                dropY = y;
            };
        }
    }
    ListView lvFrom{*this, "lvFrom"};
    ListView lvTo{*this, "lvTo"};
    Frame fraPark{*this, "fraPark", "Park"};
    bool armed = false;
    std::vector<std::string> events;
    float dropX = -1, dropY = -1;
};

class DragTest : public ::testing::Test {
  protected:
    void SetUp() override { f.Show(); }
    void TearDown() override {
        EndDrag(false);
        f.Discard();
        Robot::Get().CheckAllUsed();
    }
    // Sends a mouse event to a widget at a point of it (pixels).
    static void Mouse(QWidget *w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        const QPoint global = w->mapToGlobal(at);
        QMouseEvent e(type, QPointF(at), QPointF(global),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    frmDrag f;
};

TEST_F(DragTest, TheMouseDragsARowOntoAnotherControl) {
    QWidget *from = f.lvFrom.Tree()->viewport();
    QWidget *to = f.lvTo.Tree()->viewport();
    const QPoint row = f.lvFrom.Tree()->visualItemRect(f.lvFrom.Tree()->topLevelItem(1)).center();
    Mouse(from, QEvent::MouseButtonPress, row, Qt::LeftButton);
    EXPECT_TRUE(f.armed);
    Mouse(from, QEvent::MouseMove, row + QPoint(4, 0), Qt::LeftButton);
    ASSERT_EQ(DraggedControl(), &f.lvFrom);
    // Over the other list, then let go there: the drop lands where the
    // pointer is, in twips of the target.
    Mouse(from, QEvent::MouseMove, from->mapFromGlobal(to->mapToGlobal(QPoint(20, 30))), Qt::LeftButton);
    Mouse(from, QEvent::MouseButtonRelease, from->mapFromGlobal(to->mapToGlobal(QPoint(20, 30))), Qt::NoButton);
    EXPECT_EQ(DraggedControl(), nullptr);
    ASSERT_FALSE(f.events.empty());
    EXPECT_EQ(f.events.back(), "DragDrop lvTo lvFrom");
    EXPECT_NE(std::find(f.events.begin(), f.events.end(), "DragOver lvTo lvFrom 0"), f.events.end());
    const QPoint inTo = to->mapTo(f.lvTo.Widget(), QPoint(20, 30));
    EXPECT_EQ(f.dropX, float(inTo.x() * TwipsPerPixel));
    EXPECT_EQ(f.dropY, float(inTo.y() * TwipsPerPixel));
    // The drag took the release: the source saw no MouseUp.
    EXPECT_EQ(std::count(f.events.begin(), f.events.end(), "MouseUp"), 0);
}

TEST_F(DragTest, RobotDragsRowsAndAPressOffTheRowsDragsNothing) {
    Robot &r = Robot::Get();
    EXPECT_TRUE(r.DragRow(f.lvFrom, 3, f.lvTo));
    EXPECT_EQ(f.lvFrom.SelectedItem(), &f.lvFrom.ListItems()(3));
    EXPECT_EQ(f.events, (std::vector<std::string>{"DragOver lvTo lvFrom 0", "DragOver lvTo lvFrom 2",
                                                  "DragDrop lvTo lvFrom"}));
    f.events.clear();
    EXPECT_TRUE(r.DragRow(f.lvFrom, 1, f.fraPark));
    EXPECT_EQ(f.events.back(), "DragDrop fraPark lvFrom");
    f.events.clear();
    // Below the rows: no drag, the press is let go as a click.
    EXPECT_FALSE(r.DragTo(f.lvFrom, 60, float(f.lvFrom.Height() - 60), f.lvTo, 60, 60));
    EXPECT_EQ(f.events, std::vector<std::string>{"MouseUp"});
    EXPECT_EQ(DraggedControl(), nullptr);
    // A drag cancelled drops nothing.
    f.lvFrom.Drag(vbBeginDrag);
    f.lvFrom.Drag(vbDragCancel);
    EXPECT_EQ(DraggedControl(), nullptr);
    EXPECT_EQ(f.events, std::vector<std::string>{"MouseUp"});
}

} // namespace
