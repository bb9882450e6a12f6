// The robot's drag of the user, beside the robot: a press on the source,
// a move with the button down (whose handler may start the drag), then the
// target's DragOver and the drop.
#pragma once

namespace zor {

class Control;

// Drags from (x, y) of `source` to (tx, ty) of `target`, in twips; a press
// on a list view's row selects it first. False when no drag started (the
// press is then released on the source).
bool DragTo(Control &source, float x, float y, Control &target, float tx, float ty);

} // namespace zor
