// Manual drag and drop between controls. BeginDrag, called while a mouse
// button is held on a control (from its MouseDown or MouseMove), drags that
// control until the button is released: the control under the pointer
// gets DragOver (source, X, Y, state) as the pointer moves and DragDrop
// (source, X, Y) where the button is released; the source gets no MouseUp
// then. X and Y are twips relative to the control receiving the event.
//
//     DragEvents(lvReported).DragDrop = [this](zor::Control &source, float, float) { ... };
//     lvSymptoms.MouseMove = [this](int, int, float, float) { if (armed) zor::BeginDrag(lvSymptoms); };
#pragma once

#include "platform/forms/event.h"

namespace zor {

class Control;

// Drag actions and DragOver states.
constexpr int vbDragCancel = 0;
constexpr int vbBeginDrag = 1;
constexpr int vbEndDrag = 2;
constexpr int vbEnter = 0;
constexpr int vbLeave = 1;
constexpr int vbOver = 2;

// The drag events of a control (made on first use, dropped with it).
struct DragEventSet {
    Event<Control &, float, float, int> DragOver;
    Event<Control &, float, float> DragDrop;
};
DragEventSet &DragEvents(Control &c);

// Drag(vbBeginDrag), Drag(vbEndDrag) (drops where the pointer is) and
// Drag(vbDragCancel) of the run time.
void BeginDrag(Control &source);
void EndDrag(Control &source, int action = vbEndDrag);
// The control being dragged; nullptr when no drag is on.
Control *Dragging();

// What the run time (and the test robot) delivers during a drag: the
// pointer over a control, and the release on a control (nullptr: on none),
// which ends the drag.
void DeliverDragOver(Control &target, float x, float y);
void DeliverDrop(Control *target, float x, float y);

} // namespace zor
