// List view in report mode: column headers, rows (items) with sub-items,
// Tag and key, selection, multi-select, full-row select, sorting by a
// column's text, hit test and find.
//
// Items and headers are counted from 1, as the windows count them; the
// general routines that count from 0 convert.
#pragma once

#include "platform/forms/control.h"

#include <memory>
#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace zor {

class ListView;

constexpr int lvwColumnLeft = 0;
constexpr int lvwColumnRight = 1;
constexpr int lvwColumnCenter = 2;

constexpr int lvwIcon = 0;
constexpr int lvwSmallIcon = 1;
constexpr int lvwList = 2;
constexpr int lvwReport = 3;

constexpr int lvwAscending = 0;
constexpr int lvwDescending = 1;

// FindItem: what to search and how.
constexpr int lvwText = 0;
constexpr int lvwSubItem = 1;
constexpr int lvwTag = 2;
constexpr int lvwWholeWord = 0;
constexpr int lvwPartial = 1;

class ColumnHeader {
  public:
    const std::string &Text() const { return text_; }
    void SetText(const std::string &t);
    // Width in twips; 0 hides the column.
    int Width() const { return width_; }
    void SetWidth(int twips);
    int Alignment() const { return alignment_; }
    void SetAlignment(int a);
    const std::string &Key() const { return key_; }
    const std::string &Tag() const { return tag_; }
    void SetTag(const std::string &t) { tag_ = t; }
    int Index() const { return index_; }
    // Sub-item shown in this column (0: the item's text).
    int SubItemIndex() const { return index_ - 1; }

  private:
    friend class ListView;
    friend class ColumnHeaderList;
    ListView *lv_ = nullptr;
    std::string text_, key_, tag_;
    int width_ = 1440, alignment_ = lvwColumnLeft, index_ = 0;
};

class ColumnHeaderList {
  public:
    // Adds a header at `index` (1-based; -1 at the end). Width in twips.
    ColumnHeader &Add(int index = -1, const std::string &key = "", const std::string &text = "",
                      int width = 1440, int alignment = lvwColumnLeft);
    void Remove(int index);
    void Clear();
    int Count() const { return int(cols_.size()); }
    ColumnHeader &operator()(int index); // 1-based
    ColumnHeader &Item(int index) { return (*this)(index); }
    ColumnHeader *ByKey(const std::string &key);

  private:
    friend class ListView;
    explicit ColumnHeaderList(ListView &lv) : lv_(lv) {}
    void renumber();
    ListView &lv_;
    std::vector<std::unique_ptr<ColumnHeader>> cols_;
};

class ListItem {
  public:
    const std::string &Text() const { return text_; }
    void SetText(const std::string &t);
    const std::string &Key() const { return key_; }
    const std::string &Tag() const { return tag_; }
    void SetTag(const std::string &t) { tag_ = t; }
    // 1-based position in the list.
    int Index() const;
    // Sub-items 1 .. columns - 1; unset ones read "".
    std::string SubItem(int i) const;
    void SetSubItem(int i, const std::string &t);
    int SubItemCount() const { return int(sub_.size()); }
    bool Selected() const;
    void SetSelected(bool on);
    bool Checked() const { return checked_; }
    void SetChecked(bool on);
    long ForeColor() const { return fore_; }
    void SetForeColor(long c);
    bool Bold() const { return bold_; }
    void SetBold(bool on);
    void EnsureVisible();
    ListView &Owner() const { return *lv_; }

  private:
    friend class ListView;
    friend class ListItemList;
    ListView *lv_ = nullptr;
    QTreeWidgetItem *row_ = nullptr;
    std::string text_, key_, tag_;
    std::vector<std::string> sub_;
    bool checked_ = false, bold_ = false;
    long fore_ = -1;
};

class ListItemList {
  public:
    // Adds a row at `index` (1-based; -1 at the end, or its sorted place
    // while the list is sorted). A key already in use is refused (nullptr).
    ListItem &Add(int index = -1, const std::string &key = "", const std::string &text = "");
    void Remove(int index);
    void Clear();
    int Count() const { return int(items_.size()); }
    ListItem &operator()(int index); // 1-based
    ListItem &Item(int index) { return (*this)(index); }
    ListItem *ByKey(const std::string &key);

  private:
    friend class ListView;
    friend class ListItem;
    friend class ColumnHeader;
    friend class ColumnHeaderList;
    explicit ListItemList(ListView &lv) : lv_(lv) {}
    ListView &lv_;
    std::vector<std::unique_ptr<ListItem>> items_;
};

class ListView : public Control {
  public:
    // Rows added at the end of the list between BeginFill and EndFill reach
    // the widget together at EndFill, in one insertion: a list of thousands
    // of rows fills in one pass rather than a row and its cells at a time.
    // The items are in ListItems() at once; a call that needs a row on
    // screen (selection, hit test, removal, sorting) places the rows added
    // so far first. Fills nest.
    void BeginFill() { ++filling_; }
    void EndFill();

    ListView(ControlHost &host, std::string name, int index = -1);
    ~ListView() override;
    ControlKind Kind() const override { return ControlKind::ListView; }

    ColumnHeaderList &ColumnHeaders() { return columns_; }
    ListItemList &ListItems() { return items_; }
    const ColumnHeaderList &ColumnHeaders() const { return columns_; }
    const ListItemList &ListItems() const { return items_; }

    int View() const { return view_; }
    void SetView(int v) { view_ = v; }
    bool FullRowSelect() const { return fullRow_; }
    void SetFullRowSelect(bool on);
    bool MultiSelect() const { return multi_; }
    void SetMultiSelect(bool on);
    bool HideSelection() const { return hideSel_; }
    void SetHideSelection(bool on);
    bool GridLines() const { return grid_; }
    void SetGridLines(bool on);
    bool Checkboxes() const { return checkboxes_; }
    void SetCheckboxes(bool on);
    bool HideColumnHeaders() const { return hideHeaders_; }
    void SetHideColumnHeaders(bool on);
    // 0 automatic, 1 manual (label editing is never offered).
    int LabelEdit() const { return 1; }
    void SetLabelEdit(int) {}

    // Sorting by the text of column SortKey (0: item text), case-insensitive.
    bool Sorted() const { return sorted_; }
    void SetSorted(bool on);
    int SortKey() const { return sortKey_; }
    void SetSortKey(int k);
    int SortOrder() const { return sortOrder_; }
    void SetSortOrder(int o);
    // Sorts the rows by a caller's comparison (true when a goes before b).
    void SortBy(const std::function<bool(const ListItem &, const ListItem &)> &less);

    // The focused item when it is selected, else the first selected item;
    // nullptr when no row is selected.
    ListItem *SelectedItem() const;
    void SetSelectedItem(ListItem *item);
    // The row that stands for the list, chosen or not: the row last chosen
    // or moved to, else the first row; nullptr for an empty list.
    ListItem *CurrentItem() const;
    // The row shown as the drop target (nullptr: none).
    ListItem *DropHighlight() const { return dropHighlight_; }
    void SetDropHighlight(ListItem *item);
    // Items selected, in list order.
    std::vector<ListItem *> SelectedItems() const;
    // Removes every selection.
    void ClearSelection();
    // The item at a point (twips, relative to the control); nullptr when none.
    // A point right of the first column hits no item unless full-row select
    // is on.
    ListItem *HitTest(float x, float y) const;
    // The item whose text (or sub-item, or tag) matches; `start` 1-based.
    ListItem *FindItem(const std::string &text, int where = lvwText, int start = 1, int match = lvwWholeWord) const;
    // Row text search ignoring case (0-based, -1 when none).
    int FindExactText(const std::string &text) const;
    // Where a row is, in twips relative to the control (for tests and
    // hit-test callers): top of the row's line.
    int RowTop(int index) const;
    int RowHeight() const;
    // The left edge of a column, in twips.
    int ColumnLeft(int index) const;

    Event<ListItem &> ItemClick;
    Event<ColumnHeader &> ColumnClick;
    Event<ListItem &> ItemCheck;

    QTreeWidget *Tree() const { return tree_; }

  protected:
    void ApplyLook() override;
    void DeliverMouseDown(int button, int shift, float x, float y) override;
    void DeliverMouseUp(int button, int shift, float x, float y, bool over, bool afterDouble) override;
    void DeliverDblClick() override;

  private:
    friend class ColumnHeaderList;
    friend class ListItemList;
    friend class ListItem;
    friend class ColumnHeader;
    void rebuildHeaders();
    // What a column shows as designed, in pixels: its data width, or its
    // caption where that is wider.
    int designedPixels(const ColumnHeader &c) const;
    // Whether a cell's text, its padding in, is wider than its column now
    // shows (fit_), which then takes the text's width; a column widens to
    // its widest cell.
    bool widens(int column, const std::string &text, bool bold);
    // widens, and the column on screen with it.
    void fitCell(int column, const std::string &text, bool bold);
    // Shows the item's cells in its row; a fresh row has none set yet.
    void refreshRow(ListItem &it, bool fresh = false);
    void applySort();
    bool sortLess(const ListItem &a, const ListItem &b) const;
    void reorderWidget();
    ListItem *fromRow(QTreeWidgetItem *r) const;
    void onCurrentChanged();
    // Places the rows of an open fill in the widget.
    void placeFilled();
    ColumnHeaderList columns_;
    ListItemList items_;
    QTreeWidget *tree_ = nullptr;
    int view_ = lvwReport;
    bool fullRow_ = false, multi_ = false, hideSel_ = true, grid_ = false, checkboxes_ = false;
    bool hideHeaders_ = false, sorted_ = false;
    int sortKey_ = 0, sortOrder_ = lvwAscending;
    bool updating_ = false;
    ListItem *dropHighlight_ = nullptr;
    std::vector<int> fit_; // each column's width in pixels: as designed, or its widest cell
    // What texts take in the list's plain and bold fonts, and its check box.
    struct CellMetrics;
    mutable std::unique_ptr<CellMetrics> metrics_;
    CellMetrics &cellMetrics() const;
    int filling_ = 0;
    std::vector<QTreeWidgetItem *> filled_; // rows added by the open fill, not yet placed
};

// A fill of a list view for the length of a scope (BeginFill to EndFill).
class ListFill {
  public:
    explicit ListFill(ListView &list) : list_(list) { list_.BeginFill(); }
    ~ListFill() { list_.EndFill(); }
    ListFill(const ListFill &) = delete;
    ListFill &operator=(const ListFill &) = delete;

  private:
    ListView &list_;
};

} // namespace zor
