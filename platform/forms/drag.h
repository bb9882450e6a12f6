// Manual dragging between controls: a handler (usually of MouseMove) calls
// BeginDrag on the source; the next mouse release ends the drag over the
// control under the pointer, whose DragDrop event is raised; controls passed
// over get DragOver. The events live beside the control, so any control can
// take part.
#pragma once

#include "platform/forms/event.h"

namespace zor {

class Control;

// DragOver states.
constexpr int vbEnter = 0;
constexpr int vbLeave = 1;
constexpr int vbOver = 2;

struct DragEvents {
    Event<Control &, float, float> DragDrop;      // Source, X, Y (twips)
    Event<Control &, float, float, int> DragOver; // Source, X, Y, State
};

// The drag events of a control (made on first use, dropped with it).
DragEvents &DragEventsOf(Control &c);
// Starts a drag with `source`, ends the drag under way with no drop.
void BeginDrag(Control &source);
void CancelDrag();
// The source of the drag under way, or nullptr.
Control *DragSource();
// Ends the drag under way with a drop on `target` at (x, y) twips relative
// to it (nullptr: dropped outside every control).
void DropOn(Control *target, float x, float y);
// The run time's part: a control going away, a mouse move with the drag
// under way, at a screen point.
void ForgetDragControl(Control &c);
void DragMovedTo(int globalX, int globalY);
void DragReleasedAt(int globalX, int globalY);

} // namespace zor
