/*
 * Drives a user's drag: focus and press on the source, a move with the button held, then the
 * target's DragOver and the drop.
 */
#include "platform/testing/robotdrag.h"

#include "platform/controls/listview.h"
#include "platform/forms/control.h"
#include "platform/forms/drag.h"
#include "platform/forms/form.h"

namespace zor {

bool DragTo(Control &source, float x, float y, Control &target, float tx, float ty) {
    if (source.CanFocus() && !source.HasFocus()) source.SetFocus();
    source.DeliverMouseDown(vbLeftButton, 0, x, y);
    if (auto *lv = dynamic_cast<ListView *>(&source)) {
        if (ListItem *it = lv->HitTest(x, y)) {
            lv->SetSelectedItem(it);
            lv->ItemClick(*it);
        }
    }
    // Moving 15 twips with the button down gives the source's MouseMove handler its chance to
    // start a drag; only then is DragSource() the source.
    source.MouseMove(vbLeftButton, 0, x + 15, y);
    if (DragSource() != &source) {
        source.DeliverMouseUp(vbLeftButton, 0, x, y);
        return false;
    }
    DragEventsOf(target).DragOver(source, tx, ty, vbEnter);
    // The target's DragOver handler may end the drag, so the drop follows only while the source
    // still drags.
    if (DragSource() == &source) DropOn(&target, tx, ty);
    return true;
}

} // namespace zor
