// The two-list dialogs' shared behaviour: a list to choose from and a list of
// chosen rows. A row moves by a double-click, by Enter where the list takes
// it, or by dragging it onto the other list (a drop on the list where the
// drag began does nothing); a column-header click sorts that list.
#pragma once

#include <functional>

namespace zor {
class ListView;
}

namespace zorvane {

class TwoLists {
public:
    enum class Via { DoubleClick, Enter, Drop };
    // `move(from, via)` moves a row of list `from` (0 the first list, 1 the
    // second) to the other one.
    using Move = std::function<void(int from, Via via)>;
    TwoLists(zor::ListView &first, zor::ListView &second, Move move, bool enterFirst = true,
             bool enterSecond = true);

    // The row (1-based) under the pointer at the last press on either list,
    // -1 when the press hit no row; whether it hit one.
    int HitIndex() const { return hitIndex_; }
    void SetHitIndex(int index) { hitIndex_ = index; }
    bool RowHit() const { return rowHit_; }
    // Disarms a drag that a press armed.
    void Disarm() { armed_ = false; }

private:
    void wire(zor::ListView &list, int side, bool enter);
    zor::ListView *lists_[2];
    Move move_;
    int hitIndex_ = -1;
    bool rowHit_ = false;
    bool armed_ = false;
};

} // namespace zorvane
