/*
 * Holds the run time's drag state, which every function here shares: the control being dragged
 * (`source`), the control the pointer last passed over, and each control's drag events in a table
 * filled on first use. BeginDrag sets the source and the move cursor. DragMovedTo and
 * DragReleasedAt take global pixel positions, find the control under them, and raise DragOver, or
 * DragDrop through DropOn. CancelDrag ends the drag without a drop. ForgetDragControl has to run
 * as a control goes, so no pointer to it stays in the state or the table.
 */
#include "platform/forms/drag.h"

#include "platform/forms/control.h"

#include <QApplication>
#include <QCursor>
#include <QVariant>
#include <QWidget>
#include <map>
#include <memory>

namespace zor {

namespace {

std::map<const Control *, std::unique_ptr<DragEvents>> &table() {
    static std::map<const Control *, std::unique_ptr<DragEvents>> t;
    return t;
}

Control *source = nullptr;
Control *overControl = nullptr;

// The control shown by `w`, or by the nearest widget holding it.
Control *controlOfWidget(QWidget *w) {
    // Walks up from the widget through its parents, so a press on a child widget inside a control
    // still finds the control by its handle property.
    for (; w; w = w->parentWidget()) {
        const QVariant h = w->property("zorHandle");
        if (h.isValid())
            if (Control *c = ControlFromHandle(long(h.toLongLong()))) return c;
    }
    return nullptr;
}

Control *controlAt(int gx, int gy, float &x, float &y) {
    Control *c = controlOfWidget(QApplication::widgetAt(QPoint(gx, gy)));
    if (!c || !c->Widget()) return nullptr;
    const QPoint p = c->Widget()->mapFromGlobal(QPoint(gx, gy));
    // Pixels become twips at 15 per pixel: a point 10 px right of the control's corner gives X =
    // 150.
    x = float(p.x() * 15);
    y = float(p.y() * 15);
    return c;
}

} // namespace

DragEvents &DragEventsOf(Control &c) {
    auto &slot = table()[&c];
    if (!slot) slot = std::make_unique<DragEvents>();
    return *slot;
}

void BeginDrag(Control &c) {
    // The cursor is overridden only when no drag was on, so a second BeginDrag during a drag
    // pushes no second override that CancelDrag would leave behind.
    if (!source && qApp) QApplication::setOverrideCursor(QCursor(Qt::DragMoveCursor));
    source = &c;
    overControl = nullptr;
}

void CancelDrag() {
    if (source && qApp) QApplication::restoreOverrideCursor();
    source = nullptr;
    overControl = nullptr;
}

Control *DragSource() { return source; }

void DropOn(Control *target, float x, float y) {
    Control *from = source;
    // The drag state is cleared before DragDrop runs, so a handler sees no drag in progress and
    // may start a new one.
    CancelDrag();
    if (from && target) DragEventsOf(*target).DragDrop(*from, x, y);
}

void ForgetDragControl(Control &c) {
    if (source == &c) CancelDrag();
    if (overControl == &c) overControl = nullptr;
    table().erase(&c);
}

void DragMovedTo(int gx, int gy) {
    if (!source) return;
    float x = 0, y = 0;
    Control *over = controlAt(gx, gy, x, y);
    // The leaving control gets the coordinates computed for the new control under the pointer, or
    // 0, 0 when the pointer is over none.
    if (overControl && over != overControl) DragEventsOf(*overControl).DragOver(*source, x, y, vbLeave);
    if (over && source) DragEventsOf(*over).DragOver(*source, x, y, over == overControl ? vbOver : vbEnter);
    overControl = over;
}

void DragReleasedAt(int gx, int gy) {
    if (!source) return;
    float x = 0, y = 0;
    Control *target = controlAt(gx, gy, x, y);
    DropOn(target, x, y);
}

} // namespace zor
