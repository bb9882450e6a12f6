// The list routines: list views, list boxes and combo boxes by handle.
#include "wexlib/wexlib.h"

#include "platform/com/com.h"
#include "platform/controls/listview.h"
#include "platform/forms/control.h"
#include "platform/forms/intrinsic.h"
#include "wexlib/core.h"

#include <QSignalBlocker>
#include <QTreeWidget>

#include <string>

namespace {

// Gives null when the handle maps to no control or to a control that is not a ListView.
zor::ListView *ListViewOf(int32_t hWnd) { return dynamic_cast<zor::ListView *>(zor::ControlFromHandle(hWnd)); }

using wexlib::TextArg;

// Works for any control type that has ListCount and List(i). It returns the zero-based index of
// the first exact, case-sensitive match, or -1 for no match or a handle of another type.
template <class Box>
int32_t FindExact(int32_t hWnd, const char *text) {
    auto *box = dynamic_cast<Box *>(zor::ControlFromHandle(hWnd));
    if (!box) return -1;
    const std::string wanted = TextArg(text);
    const int n = box->ListCount();
    for (int i = 0; i < n; ++i)
        if (box->List(i) == wanted) return i;
    return -1;
}

}  // namespace

ZOR_EXPORT int32_t GetLVSelectedItem(int32_t hWnd) {
    zor::ListView *lv = ListViewOf(hWnd);
    if (!lv) return -1;
    const int n = lv->ListItems().Count();
    // ListItems is indexed from 1, so the first selected item is reported as a zero-based index.
    for (int i = 1; i <= n; ++i)
        if (lv->ListItems()(i).Selected()) return i - 1;
    return -1;
}

ZOR_EXPORT int32_t SetLVItemFocus(int32_t hWnd, int32_t itemNumber) {
    zor::ListView *lv = ListViewOf(hWnd);
    // `itemNumber` is one-based. Every path returns 1, including a bad handle or an out-of-range
    // number.
    if (!lv || itemNumber < 1 || itemNumber > lv->ListItems().Count()) return 1;
    // The item becomes the current one; every selection stays as it was.
    QTreeWidget *tree = lv->Tree();
    // Top-level rows are zero-based, hence the minus one.
    if (QTreeWidgetItem *row = tree ? tree->topLevelItem(itemNumber - 1) : nullptr) {
        // Quietly: a focus change from code is no click of the user.
        QSignalBlocker quiet(tree);
        // NoUpdate moves the current item without touching any selection.
        tree->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
    }
    return 1;
}

ZOR_EXPORT int32_t ClearLVBox(int32_t hWnd) {
    zor::ListView *lv = ListViewOf(hWnd);
    if (!lv) return 1;
    lv->ClearSelection();
    return 1;
}

// Returns whatever FindExactText reports, or -1 for a handle that is not a ListView.
ZOR_EXPORT int32_t InListView(int32_t hWnd, const char *text) {
    zor::ListView *lv = ListViewOf(hWnd);
    if (!lv) return -1;
    return lv->FindExactText(TextArg(text));
}

ZOR_EXPORT int32_t InListBox(int32_t hWnd, const char *text) { return FindExact<zor::ListBox>(hWnd, text); }

ZOR_EXPORT int32_t InComboBox(int32_t hWnd, const char *text) { return FindExact<zor::ComboBox>(hWnd, text); }
