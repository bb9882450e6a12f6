#include "platform/controls/listview.h"

#include "platform/forms/focusmark.h"
#include "platform/forms/form.h"
#include "platform/forms/runtime_p.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>

namespace zor {

namespace {
std::string upper(const std::string &s) {
    std::string u = s;
    for (char &c : u) c = char(std::toupper((unsigned char)c));
    return u;
}

Qt::Alignment alignOf(int a) {
    if (a == lvwColumnRight) return Qt::AlignRight | Qt::AlignVCenter;
    if (a == lvwColumnCenter) return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// The cell and header padding: a cell's text keeps the desktop style's
// margin (its focus frame margin and a pixel) on each side, so neighbouring
// columns' texts stand apart as in the desktop's item views; a header's
// caption keeps two pixels. A column designed as wide as its data shows it
// whole between the margins.
constexpr int CellPadding = 3;
constexpr int HeaderPadding = 2;

class ListMetrics : public FocusMarkStyle {
  public:
    using FocusMarkStyle::FocusMarkStyle;
    int pixelMetric(PixelMetric m, const QStyleOption *o, const QWidget *w) const override {
        // A cell's text margin is this metric plus one.
        if (m == PM_FocusFrameHMargin) return CellPadding - 1;
        if (m == PM_HeaderMargin) return HeaderPadding;
        return QProxyStyle::pixelMetric(m, o, w);
    }
};

QStyle *listMetrics() { return SharedStyle<ListMetrics>(); }

class TreeWidget : public QTreeWidget {
  public:
    using QTreeWidget::QTreeWidget;
    std::function<void(QTreeWidgetItem *)> onPress;
    bool fullRow = false;

    // A row chosen by a click in a column partly out of sight does not
    // scroll the list sideways: the list stays where the user left it.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override {
        const int across = horizontalScrollBar()->value();
        QTreeWidget::scrollTo(index, hint);
        horizontalScrollBar()->setValue(across);
    }

  protected:
    void mousePressEvent(QMouseEvent *e) override {
        // Without full-row select only the first column holds the row: a
        // press beside it chooses nothing (the window's MouseDown may look
        // along the line itself). A press where there is no row has let the
        // selection go before MouseDown (DeliverMouseDown); what the window
        // chose in MouseDown stays.
        const QModelIndex at = indexAt(e->position().toPoint());
        skipRelease = choosesNothing(at);
        if (skipRelease) {
            e->accept();
            return;
        }
        // A press on a row's check box ticks it (as it is let go) and
        // chooses nothing.
        const bool onBox = at.data(Qt::CheckStateRole).isValid() && checkRect(at).contains(e->position().toPoint());
        pressedRow = at.sibling(at.row(), 0);
        QTreeWidget::mousePressEvent(e);
        if (onPress && e->button() == Qt::LeftButton && !onBox) onPress(itemFromIndex(at));
    }
    // Without full-row select a row is chosen on its first column only.
    bool choosesNothing(const QModelIndex &at) const { return !at.isValid() || (!fullRow && at.column() != 0); }
    QRect checkRect(const QModelIndex &i) const {
        QStyleOptionViewItem opt;
        initViewItemOption(&opt);
        opt.rect = visualRect(i);
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, this);
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (skipRelease) {
            skipRelease = false;
            e->accept();
            return;
        }
        // A press on a chosen row leaves choosing to the release, which
        // comes after Click: when Click built the rows again, the row now
        // under the pointer is not the one the user pressed, and the
        // release chooses nothing.
        const QModelIndex at = indexAt(e->position().toPoint());
        if (!pressedRow.isValid() || !at.isValid() || at.row() != pressedRow.row()) {
            const SelectionMode mode = selectionMode();
            setSelectionMode(NoSelection);
            QTreeWidget::mouseReleaseEvent(e);
            setSelectionMode(mode);
            return;
        }
        QTreeWidget::mouseReleaseEvent(e);
    }
    void mouseMoveEvent(QMouseEvent *e) override {
        // No selecting by sweeping from a press that chose nothing.
        if (skipRelease) return;
        QTreeWidget::mouseMoveEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override {
        if (choosesNothing(indexAt(e->position().toPoint()))) {
            skipRelease = true;
            e->accept();
            return;
        }
        QTreeWidget::mouseDoubleClickEvent(e);
    }
    void focusInEvent(QFocusEvent *e) override {
        // Getting the focus makes no row current: the first arrow then
        // chooses the first row.
        const bool had = currentIndex().isValid();
        QTreeWidget::focusInEvent(e);
        if (!had && currentIndex().isValid() && onFocusCurrent) onFocusCurrent();
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent *e) override {
        QTreeWidget::focusOutEvent(e);
        viewport()->update();
    }
    void paintEvent(QPaintEvent *e) override {
        QTreeWidget::paintEvent(e);
        // The style marks the focus on the current row; without one it
        // goes round the row the first arrow chooses (the list's inside
        // while it has none), so the focus shows all the same.
        if (!hasFocus() || currentIndex().isValid()) return;
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        const QModelIndex first = model()->index(0, 0);
        focus.rect = first.isValid() ? visualRect(first) : viewport()->rect().adjusted(1, 1, -1, -1);
        focus.backgroundColor = palette().color(QPalette::Base);
        QPainter painter(viewport());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
    void keyPressEvent(QKeyEvent *e) override {
        // Only a key moves the current row as the user choosing it (the
        // view also makes a row current when it gets the focus).
        keying = true;
        QTreeWidget::keyPressEvent(e);
        keying = false;
    }

  public:
    bool keying = false;
    bool skipRelease = false;
    // The row of the last press, followed through rows put in or taken out
    // above it; no longer valid once its row is gone.
    QPersistentModelIndex pressedRow;
    std::function<void()> onFocusCurrent;
};
} // namespace

// ---- headers ----------------------------------------------------------------

void ColumnHeader::SetText(const std::string &t) {
    text_ = t;
    if (lv_) lv_->rebuildHeaders();
}
void ColumnHeader::SetWidth(int twips) {
    width_ = std::max(0, twips);
    if (lv_) lv_->rebuildHeaders();
}
void ColumnHeader::SetAlignment(int a) {
    alignment_ = a;
    if (lv_) {
        lv_->rebuildHeaders();
        for (auto &it : lv_->items_.items_) lv_->refreshRow(*it);
    }
}

ColumnHeader &ColumnHeaderList::Add(int index, const std::string &key, const std::string &text, int width,
                                    int alignment) {
    auto c = std::make_unique<ColumnHeader>();
    c->lv_ = &lv_;
    c->key_ = key;
    c->text_ = text;
    c->width_ = std::max(0, width);
    c->alignment_ = alignment;
    ColumnHeader &ref = *c;
    size_t pos = (index < 1 || index > Count()) ? cols_.size() : size_t(index - 1);
    cols_.insert(cols_.begin() + long(pos), std::move(c));
    renumber();
    lv_.rebuildHeaders();
    for (auto &it : lv_.items_.items_) lv_.refreshRow(*it);
    return ref;
}

void ColumnHeaderList::Remove(int index) {
    if (index < 1 || index > Count()) return;
    cols_.erase(cols_.begin() + (index - 1));
    renumber();
    lv_.rebuildHeaders();
}

void ColumnHeaderList::Clear() {
    cols_.clear();
    lv_.rebuildHeaders();
}

ColumnHeader &ColumnHeaderList::operator()(int index) {
    if (index < 1 || index > Count())
        throw std::out_of_range("list view " + lv_.Name() + ": no column " + std::to_string(index));
    return *cols_[size_t(index - 1)];
}

ColumnHeader *ColumnHeaderList::ByKey(const std::string &key) {
    for (auto &c : cols_)
        if (!key.empty() && c->key_ == key) return c.get();
    return nullptr;
}

void ColumnHeaderList::renumber() {
    for (size_t i = 0; i < cols_.size(); ++i) cols_[i]->index_ = int(i + 1);
}

// ---- items ----------------------------------------------------------------

void ListItem::SetText(const std::string &t) {
    text_ = t;
    if (lv_) {
        lv_->refreshRow(*this);
        if (lv_->sorted_) lv_->applySort();
    }
}

int ListItem::Index() const {
    if (!lv_) return 0;
    auto &v = lv_->items_.items_;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].get() == this) return int(i + 1);
    return 0;
}

std::string ListItem::SubItem(int i) const {
    if (i < 1 || i > int(sub_.size())) return "";
    return sub_[size_t(i - 1)];
}

void ListItem::SetSubItem(int i, const std::string &t) {
    if (i < 1) return;
    if (int(sub_.size()) < i) {
        // Rows are filled column by column: room for them all at once.
        if (lv_ && sub_.capacity() < size_t(i)) sub_.reserve(size_t(std::max(i, lv_->columns_.Count() - 1)));
        sub_.resize(size_t(i));
    }
    sub_[size_t(i - 1)] = t;
    if (lv_ && row_ && i < std::max(1, lv_->columns_.Count())) {
        lv_->updating_ = true;
        row_->setText(i, qs(t));
        lv_->updating_ = false;
        lv_->fitCell(i, t, bold_);
    }
}

bool ListItem::Selected() const { return row_ && row_->isSelected(); }

void ListItem::SetSelected(bool on) {
    if (!lv_ || !row_) return;
    lv_->placeFilled();
    lv_->updating_ = true;
    if (on && !lv_->multi_) {
        lv_->tree_->setCurrentItem(row_);
    } else if (on) {
        lv_->tree_->setCurrentItem(row_, 0, QItemSelectionModel::Select);
    } else {
        row_->setSelected(false);
    }
    lv_->updating_ = false;
}

void ListItem::SetChecked(bool on) {
    checked_ = on;
    if (lv_) lv_->refreshRow(*this);
}

void ListItem::SetForeColor(long c) {
    fore_ = c;
    if (lv_) lv_->refreshRow(*this);
}

void ListItem::SetBold(bool on) {
    bold_ = on;
    if (lv_) lv_->refreshRow(*this);
}

void ListItem::EnsureVisible() {
    if (!lv_ || !row_) return;
    lv_->placeFilled();
    lv_->tree_->scrollToItem(row_);
}

ListItem &ListItemList::Add(int index, const std::string &key, const std::string &text) {
    if (!key.empty() && ByKey(key))
        throw std::invalid_argument("list view " + lv_.Name() + ": key " + key + " is already in use");
    auto it = std::make_unique<ListItem>();
    it->lv_ = &lv_;
    it->key_ = key;
    it->text_ = text;
    ListItem &ref = *it;
    size_t pos = (index < 1 || index > Count()) ? items_.size() : size_t(index - 1);
    if (lv_.sorted_ && index < 1) {
        // A sorted list takes a new row at its place (after equal keys).
        auto at = std::upper_bound(items_.begin(), items_.end(), ref,
                                   [this](const ListItem &a, const std::unique_ptr<ListItem> &b) {
                                       return lv_.sortLess(a, *b);
                                   });
        pos = size_t(at - items_.begin());
    }
    // The row gets its cells before it joins the widget, which then has
    // one insertion to show instead of a change per cell.
    it->row_ = new QTreeWidgetItem();
    it->row_->setData(0, Qt::UserRole + 1, QVariant::fromValue(quintptr(&ref)));
    lv_.refreshRow(ref, true);
    if (lv_.filling_ && pos == items_.size()) {
        lv_.filled_.push_back(it->row_);
    } else {
        lv_.placeFilled();
        lv_.updating_ = true;
        lv_.tree_->insertTopLevelItem(int(pos), it->row_);
        lv_.updating_ = false;
    }
    items_.insert(items_.begin() + long(pos), std::move(it));
    return ref;
}

void ListItemList::Remove(int index) {
    if (index < 1 || index > Count()) return;
    lv_.placeFilled();
    if (lv_.dropHighlight_ == items_[size_t(index - 1)].get()) lv_.dropHighlight_ = nullptr;
    lv_.updating_ = true;
    delete items_[size_t(index - 1)]->row_;
    lv_.updating_ = false;
    items_.erase(items_.begin() + (index - 1));
}

void ListItemList::Clear() {
    lv_.dropHighlight_ = nullptr;
    lv_.updating_ = true;
    lv_.tree_->clear();
    lv_.updating_ = false;
    for (QTreeWidgetItem *row : lv_.filled_) delete row;
    lv_.filled_.clear();
    items_.clear();
    // The columns go back to their designed widths, the list to its left
    // edge.
    lv_.rebuildHeaders();
    lv_.tree_->horizontalScrollBar()->setValue(0);
}

ListItem &ListItemList::operator()(int index) {
    if (index < 1 || index > Count())
        throw std::out_of_range("list view " + lv_.Name() + ": no item " + std::to_string(index));
    return *items_[size_t(index - 1)];
}

ListItem *ListItemList::ByKey(const std::string &key) {
    for (auto &i : items_)
        if (!key.empty() && i->key_ == key) return i.get();
    return nullptr;
}

// ---- ListView ------------------------------------------------------------------

ListView::ListView(ControlHost &host, std::string name, int index)
    : Control(host, std::move(name), index), columns_(*this), items_(*this) {
    auto *t = new TreeWidget(host.ClientWidget());
    tree_ = t;
    t->setStyle(listMetrics());
    t->header()->setStyle(listMetrics());
    t->setRootIsDecorated(false);
    t->setUniformRowHeights(true);
    t->setAllColumnsShowFocus(false);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectItems);
    t->setColumnCount(0);
    t->header()->setSectionsClickable(true);
    t->header()->setSectionsMovable(false);
    t->header()->setStretchLastSection(false);
    t->setHeaderLabels({});
    t->onFocusCurrent = [this] {
        updating_ = true;
        tree_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        updating_ = false;
    };
    t->onPress = [this](QTreeWidgetItem *r) {
        if (quiet_ || updating_ || !r) return;
        if (ListItem *it = fromRow(r)) ItemClick(*it);
    };
    QObject::connect(t->header(), &QHeaderView::sectionClicked, t, [this](int s) {
        if (quiet_) return;
        if (s >= 0 && s < columns_.Count()) ColumnClick(columns_(s + 1));
    });
    QObject::connect(t, &QTreeWidget::currentItemChanged, t, [this, t](QTreeWidgetItem *cur, QTreeWidgetItem *) {
        // Keyboard moves raise ItemClick, as the user choosing a row.
        if (quiet_ || updating_ || !cur || !t->keying || !cur->isSelected()) return;
        if (ListItem *it = fromRow(cur)) ItemClick(*it);
    });
    QObject::connect(t, &QTreeWidget::itemChanged, t, [this](QTreeWidgetItem *r, int col) {
        if (quiet_ || updating_ || col != 0 || !checkboxes_) return;
        ListItem *it = fromRow(r);
        if (!it) return;
        bool now = r->checkState(0) == Qt::Checked;
        if (now != it->checked_) {
            it->checked_ = now;
            ItemCheck(*it);
        }
    });
    AttachWidget(t);
    SetHideSelection(true);
}

void ListView::EndFill() {
    if (filling_ > 0 && --filling_ == 0) placeFilled();
}

void ListView::placeFilled() {
    if (filled_.empty()) return;
    QList<QTreeWidgetItem *> rows(filled_.begin(), filled_.end());
    filled_.clear();
    updating_ = true;
    tree_->addTopLevelItems(rows);
    updating_ = false;
}

ListView::~ListView() {
    dropHighlight_ = nullptr;
    for (QTreeWidgetItem *row : filled_) delete row;
    filled_.clear();
    items_.items_.clear();
    columns_.cols_.clear();
}

void ListView::rebuildHeaders() {
    QStringList labels;
    for (auto &c : columns_.cols_) labels << qs(c->text_);
    metrics_.reset(); // the font may have changed
    fit_.resize(columns_.cols_.size());
    for (size_t c = 0; c < fit_.size(); ++c) fit_[c] = designedPixels(*columns_.cols_[c]);
    for (auto &it : items_.items_)
        for (size_t c = 0; c < fit_.size(); ++c)
            widens(int(c), c == 0 ? it->text_ : it->SubItem(int(c)), it->bold_);
    updating_ = true;
    tree_->setColumnCount(std::max(1, int(columns_.cols_.size())));
    tree_->setHeaderLabels(labels);
    // A list without columns shows its rows' texts across its width under
    // an empty header, never a numbered one.
    const bool none = columns_.cols_.empty();
    if (none) tree_->headerItem()->setText(0, QString());
    tree_->header()->setStretchLastSection(none);
    for (size_t i = 0; i < columns_.cols_.size(); ++i) {
        auto &c = columns_.cols_[i];
        tree_->headerItem()->setTextAlignment(int(i), alignOf(c->alignment_));
        tree_->setColumnHidden(int(i), c->width_ == 0);
        if (c->width_ > 0) tree_->setColumnWidth(int(i), fit_[i]);
    }
    updating_ = false;
}

int ListView::designedPixels(const ColumnHeader &c) const {
    // The designed width is what the column shows of its data; the cell's
    // padding comes on top. A column too narrow for its caption widens to
    // show the caption whole.
    int data = TwipsToPixels(c.width_) + 2 * CellPadding;
    QFontMetrics fm(tree_->header()->font());
    int caption = fm.horizontalAdvance(qs(c.text_)) + 2 * HeaderPadding + 2;
    return std::max(data, caption);
}

namespace {
// What texts take in one font, kept for the life of the program and shared
// by every list in that font. Each text measured is kept (a long list
// repeats its values: tests, units, names), and so are each printable ASCII
// letter's advance and, as pairs of letters are met, what setting the two
// side by side adds (kerning), from which a text's width is bounded without
// shaping it.
class TextWidths {
  public:
    static TextWidths &Of(const QFont &font) {
        // Never freed, so that no font is let go after the application.
        static auto *fonts = new std::map<QString, std::unique_ptr<TextWidths>>;
        auto &widths = (*fonts)[font.key()];
        if (!widths) widths.reset(new TextWidths(font));
        return *widths;
    }

    double Advance(const std::string &text) {
        auto known = measured_.find(text);
        if (known != measured_.end()) return known->second;
        // What is kept is bounded: past the bound, texts are measured afresh.
        if (measured_.size() >= 65536) measured_.clear();
        return measured_.emplace(text, metrics_.horizontalAdvance(qs(text))).first->second;
    }

    // No less than the text's advance: its letters' advances and what each
    // pair of them adds. A letter outside printable ASCII (a tab, which may
    // stand for a gap, or an accented letter) leaves the text unbounded.
    std::optional<double> Bound(const std::string &text) {
        double bound = 0;
        unsigned char before = 0;
        for (unsigned char ch : text) {
            if (ch < 32 || ch > 126) return std::nullopt;
            bound += letters_[ch];
            if (before) bound += std::max(0.0, pair(before, ch));
            before = ch;
        }
        return bound;
    }

  private:
    explicit TextWidths(const QFont &font) : metrics_(font) {
        for (int c = 32; c < 127; ++c) letters_[size_t(c)] = metrics_.horizontalAdvance(QChar(c));
        pairs_.fill(std::numeric_limits<double>::quiet_NaN());
    }
    double pair(unsigned char a, unsigned char b) {
        double &p = pairs_[size_t(a) * 128 + b];
        if (std::isnan(p)) {
            const char two[] = {char(a), char(b)};
            p = metrics_.horizontalAdvance(QString::fromLatin1(two, 2)) - letters_[a] - letters_[b];
        }
        return p;
    }
    QFontMetricsF metrics_;
    std::array<double, 128> letters_{};
    std::array<double, 128 * 128> pairs_;
    std::unordered_map<std::string, double> measured_;
};
} // namespace

struct ListView::CellMetrics {
    TextWidths &plain, &bold;
    int checkbox;
};

ListView::CellMetrics &ListView::cellMetrics() const {
    if (!metrics_) {
        QFont bold = tree_->font();
        bold.setBold(true);
        metrics_.reset(new CellMetrics{
            TextWidths::Of(tree_->font()), TextWidths::Of(bold),
            tree_->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, tree_) + 2 * CellPadding});
    }
    return *metrics_;
}

bool ListView::widens(int column, const std::string &text, bool bold) {
    if (text.empty() || column < 0 || size_t(column) >= fit_.size()) return false;
    int &fit = fit_[size_t(column)];
    CellMetrics &m = cellMetrics();
    TextWidths &widths = bold ? m.bold : m.plain;
    // Beside the text's advance: a pixel for its last letter's overhang, the
    // padding, and the check box that stands before the first column's text.
    const int beside = 1 + 2 * CellPadding + (column == 0 && checkboxes_ ? m.checkbox : 0);
    // A text that, letter by letter, cannot be wider than what the column
    // shows is not measured (most cells of a long fill).
    const std::optional<double> bound = widths.Bound(text);
    if (bound && int(std::ceil(*bound)) + beside <= fit) return false;
    const int w = int(std::ceil(widths.Advance(text))) + beside;
    if (w <= fit) return false;
    fit = w;
    return true;
}

void ListView::fitCell(int column, const std::string &text, bool bold) {
    if (!widens(column, text, bold)) return;
    const ColumnHeader &c = *columns_.cols_[size_t(column)];
    if (c.width_ > 0 && tree_->columnWidth(column) < fit_[size_t(column)]) {
        updating_ = true;
        tree_->setColumnWidth(column, fit_[size_t(column)]);
        updating_ = false;
    }
}

void ListView::ApplyLook() {
    Control::ApplyLook();
    if (tree_) rebuildHeaders();
}

void ListView::refreshRow(ListItem &it, bool fresh) {
    if (!it.row_) return;
    updating_ = true;
    int n = std::max(1, columns_.Count());
    // A cell without an alignment or a font of its own is drawn left-aligned
    // in the list's font: only the others carry them.
    // Only a bold row builds a font: most rows of a long list are plain.
    std::optional<QFont> bold;
    if (it.bold_) {
        bold = tree_->font();
        bold->setBold(true);
    }
    static const std::string none;
    // Last cell first, so that the row takes its size at once. A new row's
    // empty cells are empty already, but its last is set all the same.
    for (int c = n - 1; c >= 0; --c) {
        const std::string &text = c == 0 ? it.text_ : c <= int(it.sub_.size()) ? it.sub_[size_t(c - 1)] : none;
        if (!fresh || !text.empty() || c == n - 1) it.row_->setText(c, qs(text));
        fitCell(c, text, it.bold_);
        const int align = c < columns_.Count() ? columns_.cols_[size_t(c)]->alignment_ : lvwColumnLeft;
        if (align != lvwColumnLeft)
            it.row_->setTextAlignment(c, alignOf(align));
        else if (!fresh && it.row_->data(c, Qt::TextAlignmentRole).isValid())
            it.row_->setData(c, Qt::TextAlignmentRole, QVariant());
        if (it.fore_ >= 0) it.row_->setForeground(c, ToQColor(it.fore_));
        if (it.bold_)
            it.row_->setFont(c, *bold);
        else if (!fresh && it.row_->data(c, Qt::FontRole).isValid())
            it.row_->setData(c, Qt::FontRole, QVariant());
    }
    if (checkboxes_) it.row_->setCheckState(0, it.checked_ ? Qt::Checked : Qt::Unchecked);
    updating_ = false;
}

ListItem *ListView::fromRow(QTreeWidgetItem *r) const {
    if (!r) return nullptr;
    auto *it = reinterpret_cast<ListItem *>(r->data(0, Qt::UserRole + 1).value<quintptr>());
    return it && it->row_ == r ? it : nullptr;
}

void ListView::SetDropHighlight(ListItem *item) {
    auto paint = [this](ListItem *it, bool on) {
        if (!it || !it->row_) return;
        updating_ = true;
        QBrush b = on ? tree_->palette().brush(QPalette::Active, QPalette::Highlight) : QBrush();
        QBrush t = on ? tree_->palette().brush(QPalette::Active, QPalette::HighlightedText) : QBrush();
        for (int c = 0; c < tree_->columnCount(); ++c) {
            it->row_->setBackground(c, b);
            if (on) it->row_->setForeground(c, t);
            else it->row_->setData(c, Qt::ForegroundRole, QVariant());
        }
        updating_ = false;
        if (!on) refreshRow(*it);
    };
    paint(dropHighlight_, false);
    dropHighlight_ = item;
    paint(dropHighlight_, true);
}

void ListView::SetFullRowSelect(bool on) {
    fullRow_ = on;
    static_cast<TreeWidget *>(tree_)->fullRow = on;
    tree_->setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    tree_->setAllColumnsShowFocus(on);
}

void ListView::SetMultiSelect(bool on) {
    multi_ = on;
    tree_->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void ListView::SetHideSelection(bool on) {
    hideSel_ = on;
    // A list that keeps its selection visible shows it in the active colour
    // when it has no focus too.
    QPalette p = tree_->palette();
    if (!on) {
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   p.color(QPalette::Active, QPalette::HighlightedText));
    }
    tree_->setPalette(p);
}

void ListView::SetGridLines(bool on) { grid_ = on; }

void ListView::SetCheckboxes(bool on) {
    checkboxes_ = on;
    for (auto &i : items_.items_) refreshRow(*i);
}

void ListView::SetHideColumnHeaders(bool on) {
    hideHeaders_ = on;
    tree_->setHeaderHidden(on);
}

void ListView::SetSorted(bool on) {
    sorted_ = on;
    if (on) applySort();
}

void ListView::SetSortKey(int k) {
    sortKey_ = k;
    if (sorted_) applySort();
}

void ListView::SetSortOrder(int o) {
    sortOrder_ = o;
    if (sorted_) applySort();
}

bool ListView::sortLess(const ListItem &a, const ListItem &b) const {
    std::string ka = upper(sortKey_ == 0 ? a.Text() : a.SubItem(sortKey_));
    std::string kb = upper(sortKey_ == 0 ? b.Text() : b.SubItem(sortKey_));
    return sortOrder_ == lvwDescending ? kb < ka : ka < kb;
}

void ListView::applySort() {
    SortBy([this](const ListItem &a, const ListItem &b) { return sortLess(a, b); });
}

void ListView::SortBy(const std::function<bool(const ListItem &, const ListItem &)> &less) {
    auto &v = items_.items_;
    std::stable_sort(v.begin(), v.end(), [&](const std::unique_ptr<ListItem> &a, const std::unique_ptr<ListItem> &b) {
        return less(*a, *b);
    });
    reorderWidget();
}

void ListView::reorderWidget() {
    filled_.clear(); // every row is placed again below
    updating_ = true;
    QTreeWidgetItem *cur = tree_->currentItem();
    // A chosen row stays in sight; otherwise the list keeps its place.
    const bool chosen = cur && cur->isSelected();
    const int down = tree_->verticalScrollBar()->value();
    std::vector<QTreeWidgetItem *> sel;
    for (auto &i : items_.items_)
        if (i->row_->isSelected()) sel.push_back(i->row_);
    tree_->invisibleRootItem()->takeChildren();
    QList<QTreeWidgetItem *> rows;
    rows.reserve(qsizetype(items_.items_.size()));
    for (auto &i : items_.items_) rows.append(i->row_);
    tree_->addTopLevelItems(rows);
    // Chosen again as they were: the first cell, or the whole row with
    // full-row select.
    for (QTreeWidgetItem *r : sel)
        tree_->setCurrentItem(r, 0, QItemSelectionModel::Select |
                                        (fullRow_ ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
    if (cur) tree_->setCurrentItem(cur, 0, QItemSelectionModel::NoUpdate);
    if (!chosen) tree_->verticalScrollBar()->setValue(down);
    updating_ = false;
}

ListItem *ListView::SelectedItem() const {
    QTreeWidgetItem *cur = tree_->currentItem();
    if (cur && cur->isSelected()) return fromRow(cur);
    // A row that only has the focus mark is not chosen: callers delete or
    // open what this returns.
    for (auto &i : items_.items_)
        if (i->row_->isSelected()) return i.get();
    return nullptr;
}

ListItem *ListView::CurrentItem() const {
    // Until a row is chosen or moved to, the first row stands for the list.
    if (QTreeWidgetItem *cur = tree_->currentItem()) return fromRow(cur);
    return items_.items_.empty() ? nullptr : items_.items_.front().get();
}

void ListView::SetSelectedItem(ListItem *item) {
    if (!item) {
        ClearSelection();
        return;
    }
    placeFilled();
    updating_ = true;
    // The row's first cell (the whole row with full-row select), as a press
    // on it chooses it: a row chosen whole in a list that chooses cells
    // would be let go by the view as the next press on it ends.
    tree_->setCurrentItem(item->row_, 0,
                          QItemSelectionModel::ClearAndSelect |
                              (fullRow_ ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
    updating_ = false;
}

std::vector<ListItem *> ListView::SelectedItems() const {
    std::vector<ListItem *> out;
    for (auto &i : items_.items_)
        if (i->row_->isSelected()) out.push_back(i.get());
    return out;
}

void ListView::ClearSelection() {
    updating_ = true;
    tree_->clearSelection();
    updating_ = false;
}

int ListView::RowHeight() const {
    const_cast<ListView *>(this)->placeFilled();
    int h = items_.items_.empty() ? 0 : tree_->visualItemRect(items_.items_.front()->row_).height();
    if (h <= 0) h = QFontMetrics(tree_->font()).height() + 2;
    return PixelsToTwips(h);
}

int ListView::RowTop(int index) const {
    if (index < 1 || index > items_.Count()) return -1;
    const_cast<ListView *>(this)->placeFilled();
    QRect r = tree_->visualItemRect(items_.items_[size_t(index - 1)]->row_);
    QPoint p = tree_->viewport()->mapTo(tree_, r.topLeft());
    return PixelsToTwips(p.y());
}

int ListView::ColumnLeft(int index) const {
    if (index < 1 || index > columns_.Count()) return -1;
    int x = tree_->header()->sectionViewportPosition(index - 1);
    QPoint p = tree_->viewport()->mapTo(tree_, QPoint(x, 0));
    return PixelsToTwips(p.x());
}

ListItem *ListView::HitTest(float x, float y) const {
    const_cast<ListView *>(this)->placeFilled();
    QPoint p(TwipsToPixels(int(x)), TwipsToPixels(int(y)));
    QPoint vp = tree_->viewport()->mapFrom(tree_, p);
    if (vp.y() < 0 || vp.x() < 0 || vp.x() >= tree_->viewport()->width() || vp.y() >= tree_->viewport()->height())
        return nullptr;
    QModelIndex idx = tree_->indexAt(vp);
    if (!idx.isValid()) return nullptr;
    // Only the first column hits a row unless whole rows are selectable.
    if (!fullRow_ && idx.column() != 0) return nullptr;
    QTreeWidgetItem *r = tree_->itemAt(vp);
    return r ? fromRow(r) : nullptr;
}

ListItem *ListView::FindItem(const std::string &text, int where, int start, int match) const {
    std::string u = upper(text);
    int n = items_.Count();
    for (int i = std::max(1, start); i <= n; ++i) {
        const ListItem &it = *items_.items_[size_t(i - 1)];
        std::vector<std::string> cands;
        if (where == lvwText) cands.push_back(it.Text());
        else if (where == lvwTag) cands.push_back(it.Tag());
        else
            for (int s = 1; s <= it.SubItemCount(); ++s) cands.push_back(it.SubItem(s));
        for (auto &c : cands) {
            std::string cu = upper(c);
            if (match == lvwPartial ? cu.compare(0, u.size(), u) == 0 : cu == u) return const_cast<ListItem *>(&it);
        }
    }
    return nullptr;
}

int ListView::FindExactText(const std::string &text) const {
    std::string u = upper(text);
    for (size_t i = 0; i < items_.items_.size(); ++i)
        if (upper(items_.items_[i]->Text()) == u) return int(i);
    return -1;
}

void ListView::DeliverMouseDown(int button, int shift, float x, float y) {
    // A plain press where no row is lets the selection go, before the
    // window hears of the press.
    if (button == vbLeftButton && shift == 0 && !quiet_) {
        QPoint p(TwipsToPixels(int(x)), TwipsToPixels(int(y)));
        QPoint vp = tree_->viewport()->mapFrom(tree_, p);
        if (tree_->viewport()->rect().contains(vp) && !tree_->indexAt(vp).isValid()) ClearSelection();
    }
    MouseDown(button, shift, x, y);
}

void ListView::DeliverMouseUp(int button, int shift, float x, float y, bool over, bool afterDouble) {
    // A click on the list raises Click before MouseUp; the release that ends
    // a double click raises MouseUp alone.
    if (button == vbLeftButton && over && !afterDouble && !quiet_) Click();
    MouseUp(button, shift, x, y);
}

void ListView::DeliverDblClick() {
    if (!quiet_) DblClick();
}

} // namespace zor
