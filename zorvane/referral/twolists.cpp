/*
 * Connects two list views so a row passes between them by double-click, Enter or drag and drop.
 * Each route ends in the owner's move callback with the side the row leaves. The press state kept
 * here is shared by both lists' handlers.
 */
#include "zorvane/referral/twolists.h"

#include "platform/controls/listview.h"
#include "platform/forms/form.h"
#include "zorvane/common/listsort.h"

namespace zorvane {

TwoLists::TwoLists(zor::ListView &first, zor::ListView &second, Move move, bool enterFirst, bool enterSecond)
    : lists_{&first, &second}, move_(std::move(move)) {
    wire(first, 0, enterFirst);
    wire(second, 1, enterSecond);
}

void TwoLists::wire(zor::ListView &list, int side, bool enter) {
    zor::ListView *lv = &list;
    // The handlers capture this, so the TwoLists must stay at its address while either list can
    // raise events.
    list.MouseDown = [this, lv](int, int, float x, float y) {
        rowHit_ = armed_ = false;
        hitIndex_ = -1;
        zor::ListItem *row = lv->HitTest(x, y);
        // A press anywhere on a row's line finds the row, also right of
        // its first column.
        for (float at = 15; !row && at <= x; at += 15)
            row = lv->HitTest(at, y);
        if (!row) return;
        rowHit_ = armed_ = true;
        hitIndex_ = row->Index();
    };
    list.MouseMove = [this, lv](int button, int, float, float) {
        if (armed_ && (button & zor::vbLeftButton)) lv->Drag(zor::vbBeginDrag);
    };
    list.MouseUp = [this](int, int, float, float) { armed_ = false; };
    // A drag under way is disarmed, so further mouse moves do not call Drag again.
    list.DragOver = [this](zor::Control &, float, float, int) { armed_ = false; };
    list.DragDrop = [this, side](zor::Control &source, float, float) {
        armed_ = false;
        // Only a row of the other list is taken.
        if (&source != lists_[1 - side]) return;
        move_(1 - side, Via::Drop);
    };
    // A double-click moves the row out of the list that was clicked.
    list.DblClick = [this, side] { move_(side, Via::DoubleClick); };
    if (enter) {
        list.KeyPress = [this, side](int &key) {
            if (key != 13) return;
            key = 0;
            move_(side, Via::Enter);
        };
    }
    list.ColumnClick = [lv](zor::ColumnHeader &header) { SortListView(*lv, header); };
}

} // namespace zorvane
