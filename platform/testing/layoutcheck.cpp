/*
 * Measures a form's shown controls against the live Qt widgets, fonts and style metrics, and
 * returns readable fault lines. These cover texts cut off, grid and list cells too narrow,
 * neighbouring columns whose texts touch, controls hidden under others, texts run together on a
 * line, and tabs that cannot be reached. Each public check walks shownControls and builds its
 * messages with nameOf, cut and px, so most lines begin with a control's name. Unreadable runs
 * every check in turn and drops any line that starts with one of the allowed prefixes. Every check
 * reads current widget geometry, so results describe the form as laid out when called.
 */
#include "platform/testing/layoutcheck.h"

#include "platform/controls/flexgrid.h"
#include "platform/controls/listview.h"
#include "platform/controls/tabcontrol.h"
#include "platform/forms/intrinsic.h"
#include "platform/forms/titlebar.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionHeader>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <map>

namespace zor::layout {

namespace {

// Converts to Latin-1 for the message strings.
std::string ss(const QString &s) {
    return s.toLatin1().toStdString();
}

std::string nameOf(const Control &c) {
    // An array member carries its index, as in "optView(2)".
    return c.Name() + (c.IsArrayMember() ? "(" + std::to_string(c.Index()) + ")" : "");
}

// The controls a user sees now.
std::vector<Control *> shownControls(Form &f) {
    std::vector<Control *> out;
    QWidget *inside = f.ClientWidget();
    for (Control *c : f.Controls()) {
        QWidget *w = c->Widget();
        // Menus, controls without a widget and controls not effectively visible are skipped.
        if (c->Kind() == ControlKind::Menu || !w || !c->EffectivelyVisible()) continue;
        // isVisibleTo(inside) also excludes a control whose own flag is visible but whose ancestor
        // is hidden, such as one on a hidden tab page. Widgets of zero width or height are
        // excluded as well.
        if (!w->isVisibleTo(inside) || w->width() <= 0 || w->height() <= 0) continue;
        out.push_back(c);
    }
    return out;
}

// The height a text of `lines` lines needs: one line may lose its descent,
// a text of more lines shows every line whole.
int linesNeed(const QFontMetrics &fm, int lines) {
    // Example: with lineSpacing 16 and height 15, three lines need 2 * 16 + 15 = 47 px, while one
    // line needs only the ascent.
    return lines <= 1 ? fm.ascent() : (lines - 1) * fm.lineSpacing() + fm.height();
}

bool linesFit(const QFontMetrics &fm, int lines, int height) {
    return height >= linesNeed(fm, lines);
}

std::string cut(const Control &c, const QString &text, const std::string &why) {
    return nameOf(c) + ": \"" + ss(text) + "\" " + why;
}

std::string px(int n) {
    return std::to_string(n) + " px";
}

// Room is the style's contents rectangle, with the default-button frame taken into account. The
// needed size hides the "&" of an access key. Width is checked first, and height is reported only
// when the width fits.
void buttonText(const Control &c, QPushButton *b, std::vector<std::string> &out) {
    if (b->text().isEmpty()) return;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    if (b->isDefault()) opt.features |= QStyleOptionButton::DefaultButton;
    const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    const QSize need = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
    // An icon takes its width plus 4 px of spacing before the text.
    const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
    if (need.width() + icon > room.width())
        out.push_back(
            cut(c, b->text(),
                "needs " + px(need.width() + icon) + ", the button shows " + px(room.width())));
    else if (!linesFit(b->fontMetrics(), std::max(1, int(b->text().count('\n')) + 1),
                       room.height()))
        out.push_back(cut(c, b->text(), "is taller than the button's " + px(room.height())));
}

// Room is the style's area beside the check or radio indicator, and the text is checked as a
// single line.
void checkText(const Control &c, QAbstractButton *b, bool radio, std::vector<std::string> &out) {
    if (b->text().isEmpty()) return;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    const QRect room = b->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b);
    const QSize need = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
    if (need.width() > room.width())
        out.push_back(
            cut(c, b->text(), "needs " + px(need.width()) + ", the box shows " + px(room.width())));
    else if (!linesFit(b->fontMetrics(), 1, room.height()))
        out.push_back(cut(c, b->text(), "is taller than the box's " + px(room.height())));
}

void labelText(const Label &c, QLabel *l, std::vector<std::string> &out) {
    const QString text = QString::fromLatin1(StripAccessKey(c.Caption()).c_str());
    // Blank captions are skipped. AutoSize labels are also skipped, because they take the size of
    // their text.
    if (text.trimmed().isEmpty() || c.AutoSize()) return;
    const QFontMetrics fm = l->fontMetrics();
    QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    // A label with a border keeps half an "x" between it and its text.
    int indent = l->indent() >= 0
                     ? l->indent()
                     : (l->frameWidth() > 0 ? fm.horizontalAdvance(QLatin1Char('x')) / 2 : 0);
    room.adjust(0, indent, -indent, 0);
    const int flags = (l->wordWrap() ? Qt::TextWordWrap : 0) | Qt::AlignLeft | Qt::AlignTop;
    // Measured in a 100000 px tall box so wrapping is never limited by height. The width is kept
    // at least 1.
    const QRect need = fm.boundingRect(QRect(0, 0, std::max(1, room.width()), 100000), flags, text);
    // The line count is recovered from the height. Example: lineSpacing 16, leading 1 and a height
    // of 47 give (47 + 1) / 16 = 3 lines.
    const int lines =
        std::max(1, int(std::lround(double(need.height() + fm.leading()) / fm.lineSpacing())));
    if (need.width() > room.width())
        out.push_back(
            cut(c, text, "needs " + px(need.width()) + ", the label shows " + px(room.width())));
    else if (!linesFit(fm, lines, room.height()))
        out.push_back(cut(c, text,
                          "takes " + std::to_string(lines) + " lines, the label shows " +
                              px(room.height()) + " of " + px(linesNeed(fm, lines))));
}

void frameText(const Control &c, QGroupBox *g, std::vector<std::string> &out) {
    // Flat frames and frames without a title draw no caption, so they have nothing to measure.
    if (g->isFlat() || g->title().isEmpty()) return;
    const QString shown = QString::fromLatin1(StripAccessKey(ss(g->title())).c_str());
    // The caption stands in the top border from 9 pixels in, and stops 2
    // short of its right end.
    const int need = g->fontMetrics().horizontalAdvance(shown), room = g->width() - 11;
    if (need > room)
        out.push_back(cut(c, shown, "needs " + px(need) + ", the frame shows " + px(room)));
}

void comboText(const Control &c, QComboBox *cb, std::vector<std::string> &out) {
    const QString text = cb->currentText();
    if (text.isEmpty()) return;
    QStyleOptionComboBox opt;
    opt.initFrom(cb);
    opt.editable = cb->isEditable();
    opt.frame = cb->hasFrame();
    opt.currentText = text;
    // The style gives the edit field's rectangle, which excludes the drop-down arrow.
    const QRect field =
        cb->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, cb);
    // The text keeps two pixels from each end of its field.
    const int need = cb->fontMetrics().horizontalAdvance(text), room = field.width() - 4;
    if (need > room)
        out.push_back(cut(c, text, "needs " + px(need) + ", the box shows " + px(room)));
}

void lockedText(const TextBox &c, QLineEdit *e, std::vector<std::string> &out) {
    const QString text = e->text();
    if (text.isEmpty()) return;
    const QRect room = e->contentsRect();
    const QMargins m = e->textMargins();
    // A line edit keeps two pixels and its frame from each end.
    const int frame =
        e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
    // Example: contents 100 px wide, no text margins and a 2 px frame leave 100 - 4 - 4 = 92 px
    // for the text.
    const int shows = room.width() - m.left() - m.right() - 2 * frame - 4;
    const int need = e->fontMetrics().horizontalAdvance(text);
    if (need > shows)
        out.push_back(cut(c, text, "needs " + px(need) + ", the box shows " + px(shows)));
}

// The date a picker shows, in its field.
void pickerText(const Control &c, std::vector<std::string> &out) {
    // The date is read from the first line edit found inside the picker's widget. A picker without
    // one, with it hidden, or with it empty is skipped.
    auto *e = c.Widget()->findChild<QLineEdit *>();
    if (!e || !e->isVisibleTo(c.Widget()) || e->text().isEmpty()) return;
    const int need = e->fontMetrics().horizontalAdvance(e->text()), room = e->width() - 4;
    if (need > room)
        out.push_back(cut(c, e->text(), "needs " + px(need) + ", the picker shows " + px(room)));
}

void tabCaptions(const TabControl &tc, std::vector<std::string> &out) {
    const QRect whole = tc.Widget()->rect();
    for (int i = 0; i < tc.Tabs(); ++i) {
        if (!tc.TabVisible(i)) continue;
        const QRect r = tc.TabRect(i);
        const QString text = QString::fromLatin1(StripAccessKey(tc.TabCaption(i)).c_str());
        const int need = tc.Widget()->fontMetrics().horizontalAdvance(text);
        // TabRect is in the control's own coordinates, so a tab that is empty or reaches past the
        // widget's rectangle is reported as outside. Only a tab that lies whole inside is checked
        // for width.
        if (r.isEmpty() || !whole.contains(r))
            out.push_back(nameOf(tc) + ": tab " + std::to_string(i) + " \"" + ss(text) +
                          "\" lies outside the control");
        else if (need > r.width())
            out.push_back(cut(tc, text, "needs " + px(need) + ", its tab shows " + px(r.width())));
    }
}

void headerTexts(const ListView &lv, std::vector<std::string> &out) {
    QTreeWidget *t = lv.Tree();
    QHeaderView *h = t->header();
    // Nothing is checked when the headers are hidden, whether by the control's setting or on the
    // Qt header.
    if (lv.HideColumnHeaders() || h->isHidden()) return;
    for (int i = 0; i < t->columnCount(); ++i) {
        if (t->isColumnHidden(i) || h->sectionSize(i) == 0) continue;
        const QString text = t->model()->headerData(i, Qt::Horizontal).toString();
        if (text.trimmed().isEmpty()) continue;
        // A header the list has no column for (an empty list's "1").
        if (i >= lv.ColumnHeaders().Count()) {
            out.push_back(cut(lv, text, "stands in the header of column " + std::to_string(i + 1) +
                                            ", which the list does not have"));
            continue;
        }
        QStyleOptionHeader opt;
        opt.initFrom(h);
        opt.section = i;
        opt.text = text;
        opt.fontMetrics = h->fontMetrics();
        // The width the style asks for to draw a header section with this text.
        const int need =
            h->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), h).width();
        if (need > h->sectionSize(i))
            out.push_back(cut(lv, text,
                              "(column " + std::to_string(i + 1) + ") needs " + px(need) +
                                  ", the header shows " + px(h->sectionSize(i))));
    }
}

// A box that shows a value, shrunk to a sliver that shows none: too small
// for anything, or a bordered label or one-line text box lower inside than
// one line of its font with a pixel above and below it (an empty box is
// measured as a filled one).
void sliver(const Control &c, std::vector<std::string> &out) {
    // Only controls that show a value are checked: text boxes, combo boxes, list boxes, list
    // views, date pickers, and labels with a border.
    const ControlKind k = c.Kind();
    const bool bordered = k == ControlKind::Label && static_cast<const Label &>(c).BorderStyle() != 0;
    const bool box = k == ControlKind::TextBox || k == ControlKind::ComboBox ||
                     k == ControlKind::ListBox || k == ControlKind::ListView ||
                     k == ControlKind::DatePicker || bordered;
    if (!box) return;
    QWidget *w = c.Widget();
    const QSize s = w->size();
    // Below 12 by 10 px the control is reported once and the inside check is skipped.
    if (s.width() < 12 || s.height() < 10) {
        out.push_back(nameOf(c) + ": shrunk to " + std::to_string(s.width()) + "x" +
                      std::to_string(s.height()) + " px, it shows no value");
        return;
    }
    // -1 means no inside height is measured for this kind, so only the overall size applies to it.
    int inside = -1;
    if (bordered) inside = static_cast<QLabel *>(w)->contentsRect().height();
    if (k == ControlKind::TextBox && !static_cast<const TextBox &>(c).MultiLine()) {
        auto *e = static_cast<QLineEdit *>(w);
        const int frame =
            e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
        inside = s.height() - 2 * frame;
    }
    // Example: a one-line text box 20 px high with a 2 px frame has 16 px inside. A font 15 px
    // high needs 17 px, so the box is reported.
    const int line = w->fontMetrics().height() + 2;
    if (inside >= 0 && inside < line)
        out.push_back(nameOf(c) + ": " + px(s.height()) + " high, " + px(inside) +
                      " inside, where a line of its font needs " + px(line) +
                      ": a sliver of a box");
}

} // namespace

// The caption is checked against the window width converted from twips. Then each shown control
// gets the sliver check and the text check for its kind.
std::vector<std::string> TextsCut(Form &f) {
    std::vector<std::string> out;
    // The window's caption in its title bar.
    const int wide = TwipsToPixels(f.Width()), need = TitleBarPixels(f.Caption());
    if (!f.Caption().empty() && need > wide)
        out.push_back(f.Name() + ": its caption \"" + f.Caption() + "\" needs " + px(need) +
                      " of title bar, the window is " + px(wide) + " wide");
    for (Control *c : shownControls(f)) {
        QWidget *w = c->Widget();
        sliver(*c, out);
        switch (c->Kind()) {
        case ControlKind::CommandButton:
            buttonText(*c, static_cast<QPushButton *>(w), out);
            break;
        case ControlKind::CheckBox:
            checkText(*c, static_cast<QAbstractButton *>(w), false, out);
            break;
        case ControlKind::OptionButton:
            checkText(*c, static_cast<QAbstractButton *>(w), true, out);
            break;
        case ControlKind::Label:
            labelText(static_cast<Label &>(*c), static_cast<QLabel *>(w), out);
            break;
        case ControlKind::Frame:
            frameText(*c, static_cast<QGroupBox *>(w), out);
            break;
        case ControlKind::ComboBox:
            comboText(*c, static_cast<QComboBox *>(w), out);
            break;
        case ControlKind::TextBox: {
            auto &t = static_cast<TextBox &>(*c);
            // Only locked single-line text boxes have their text checked.
            if (!t.MultiLine() && t.Locked()) lockedText(t, static_cast<QLineEdit *>(w), out);
            break;
        }
        case ControlKind::DatePicker:
            pickerText(*c, out);
            break;
        case ControlKind::TabControl:
            tabCaptions(static_cast<TabControl &>(*c), out);
            break;
        case ControlKind::ListView:
            headerTexts(static_cast<ListView &>(*c), out);
            break;
        default:
            break;
        }
    }
    return out;
}

namespace {
// A grid's cells: each shows its text whole in its column, beside the
// margins the grid paints it with.
void gridCells(const FlexGrid &g, std::vector<std::string> &out) {
    // Room is the column's width converted from twips, and columns of zero or less are skipped.
    // Each non-empty cell needs its text width plus 5 px of margins. Example: a 96 px text needs
    // 101 px.
    const QFontMetrics fm = g.Widget()->fontMetrics();
    for (int col = 0; col < g.Cols(); ++col) {
        const int room = TwipsToPixels(g.ColWidth(col));
        if (room <= 0) continue;
        for (int row = 0; row < g.Rows(); ++row) {
            const std::string text = g.TextMatrix(row, col);
            const int need = fm.horizontalAdvance(QString::fromLatin1(text.c_str())) + 5;
            if (text.empty() || need <= room) continue;
            out.push_back(nameOf(g) + ": column " + std::to_string(col + 1) + " shows " + px(room) +
                          " of \"" + text + "\", which needs " + px(need));
        }
    }
}
} // namespace

// Grids get the cell check. Of the other controls, only list views in report view are checked
// further.
std::vector<std::string> CellsCut(Form &f) {
    std::vector<std::string> out;
    for (Control *c : shownControls(f)) {
        if (c->Kind() == ControlKind::FlexGrid) gridCells(static_cast<FlexGrid &>(*c), out);
        if (c->Kind() != ControlKind::ListView) continue;
        auto &lv = static_cast<ListView &>(*c);
        if (lv.View() != lvwReport) continue;
        QTreeWidget *t = lv.Tree();
        QAbstractItemModel *model = t->model();
        // A list whose columns run past its room must scroll to them.
        if (t->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
            t->header()->length() > t->viewport()->width())
            out.push_back(nameOf(lv) + ": its columns run " +
                          px(t->header()->length() - t->viewport()->width()) +
                          " past the list, which does not scroll to them");
        // A list shows more than one of its rows (or scrolls them by ones).
        if (model->rowCount() > 1 && t->sizeHintForRow(0) > 0) {
            // Integer division by the first row's height. Example: a 30 px viewport with 18 px
            // rows shows 1 row, which is reported.
            const int rows = t->viewport()->height() / t->sizeHintForRow(0);
            if (rows < 2)
                out.push_back(nameOf(lv) + ": shows " + std::to_string(rows) + " of its " +
                              std::to_string(model->rowCount()) + " rows");
        }
        for (int col = 0; col < t->columnCount(); ++col) {
            if (t->isColumnHidden(col) || t->columnWidth(col) == 0) continue;
            // The widest cell of the column.
            int widest = 0, widestRow = -1;
            for (int row = 0; row < model->rowCount(); ++row) {
                const QModelIndex index = model->index(row, col);
                QStyleOptionViewItem opt;
                opt.initFrom(t->viewport());
                // The list's own style: its cells' margins.
                opt.widget = t;
                // A cell without its own font uses the tree's font.
                opt.font = qvariant_cast<QFont>(index.data(Qt::FontRole));
                if (!index.data(Qt::FontRole).isValid()) opt.font = t->font();
                opt.fontMetrics = QFontMetrics(opt.font);
                // The delegate's size hint gives the width the cell needs, margins included.
                const int need = t->itemDelegateForIndex(index)->sizeHint(opt, index).width();
                if (need > widest) {
                    widest = need;
                    widestRow = row;
                }
            }
            // widestRow stays -1 when no cell asks for a positive width, so an empty column is
            // never reported.
            if (widestRow >= 0 && widest > t->columnWidth(col))
                out.push_back(nameOf(lv) + ": column " + std::to_string(col + 1) + " \"" +
                              ss(t->headerItem()->text(col)) + "\" shows " +
                              px(t->columnWidth(col)) + " of \"" +
                              ss(model->index(widestRow, col).data().toString()) +
                              "\", which needs " + px(widest));
        }
    }
    return out;
}

namespace {
// Where a list cell's text stands across the list (its blanks at either end
// left out), as the list's style lays it out in the cell; empty for a blank
// cell. `margin`: the style's margin on each side of a cell's text.
std::pair<int, int> cellTextSpan(QTreeWidget *t, const QModelIndex &index, int margin) {
    // Returns {0, -1} for a blank cell; callers detect it because its right end is less than its
    // left.
    const QString text = index.data().toString();
    int first = 0, end = int(text.size());
    while (first < end && text[first].isSpace())
        ++first;
    while (end > first && text[end - 1].isSpace())
        --end;
    if (first == end) return {0, -1};
    const QVariant font = index.data(Qt::FontRole);
    const QFontMetrics fm(font.isValid() ? qvariant_cast<QFont>(font) : t->font());
    // Only the horizontal extent matters, so the cell is given a height of 1.
    QRect cell(t->header()->sectionPosition(index.column()), 0,
               t->header()->sectionSize(index.column()), 1);
    // A check box stands before the text.
    if (index.data(Qt::CheckStateRole).isValid()) {
        QStyleOptionViewItem opt;
        opt.initFrom(t);
        opt.rect = cell;
        opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        cell.setLeft(t->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, t).left());
    }
    const QRect room = cell.adjusted(margin, 0, -margin, 0);
    // The text's width is clipped to the room it has.
    const int wide = std::min(fm.horizontalAdvance(text), room.width());
    // The alignment a cell carries as flags or as a number; left without.
    const QVariant a = index.data(Qt::TextAlignmentRole);
    int align = Qt::AlignLeft;
    if (a.metaType() == QMetaType::fromType<Qt::Alignment>())
        align = int(a.value<Qt::Alignment>());
    else if (a.isValid())
        align = a.toInt();
    // Example: room from 100 to 199 and a 40 px text. Right alignment gives left = 200 - 40 = 160,
    // and centring gives 100 + 60 / 2 = 130.
    int left = room.left();
    if (align & Qt::AlignRight)
        left = room.right() + 1 - wide;
    else if (align & Qt::AlignHCenter)
        left = room.left() + (room.width() - wide) / 2;
    // The span skips the leading blanks and ends after the trimmed text, capped at the room's
    // right edge.
    left += fm.horizontalAdvance(text.left(first));
    const int right =
        std::min(left + fm.horizontalAdvance(text.mid(first, end - first)), left + wide) - 1;
    return {left, std::min(right, room.right())};
}
} // namespace

std::vector<std::string> ColumnsRunTogether(Form &f) {
    std::vector<std::string> out;
    // The desktop's item views keep this much on each side of a cell's text.
    const int need = 2 * (QApplication::style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    for (Control *c : shownControls(f)) {
        if (c->Kind() != ControlKind::ListView) continue;
        auto &lv = static_cast<ListView &>(*c);
        if (lv.View() != lvwReport) continue;
        QTreeWidget *t = lv.Tree();
        QAbstractItemModel *model = t->model();
        const int margin = t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1;
        std::vector<int> columns; // as they show, left to right
        // logicalIndex gives the columns in on-screen order, so a moved column is compared with
        // its visual neighbours.
        for (int v = 0; v < t->header()->count(); ++v) {
            const int col = t->header()->logicalIndex(v);
            if (!t->isColumnHidden(col) && t->columnWidth(col) > 0) columns.push_back(col);
        }
        // The closest pair of texts of each two columns, and its row.
        struct Closest {
            int gap, row, left, right;
        };
        std::map<std::pair<int, int>, Closest> closest;
        for (int row = 0; row < model->rowCount(); ++row) {
            int before = -1, beforeRight = 0;
            // Blank cells are passed over. The texts on each side of a blank cell are then paired,
            // even though their columns are not adjacent.
            for (int col : columns) {
                const auto [left, right] = cellTextSpan(t, model->index(row, col), margin);
                if (right < left) continue;
                if (before >= 0) {
                    // Example: a text ending at 150 and the next starting at 155 are 4 px apart.
                    const int gap = left - beforeRight - 1;
                    auto [at, fresh] =
                        closest.try_emplace({before, col}, Closest{gap, row, before, col});
                    // For each pair of columns, try_emplace keeps the first row seen and replaces
                    // it only with a strictly smaller gap, so ties keep the earlier row. The map
                    // reports pairs in column order.
                    if (!fresh && gap < at->second.gap) at->second = Closest{gap, row, before, col};
                }
                before = col;
                beforeRight = right;
            }
        }
        for (const auto &each : closest) {
            const Closest &k = each.second;
            if (k.gap >= need) continue;
            auto text = [&](int col) { return ss(model->index(k.row, col).data().toString()); };
            out.push_back(nameOf(lv) + ": \"" + text(k.left) + "\" (column " +
                          std::to_string(k.left + 1) + ") and \"" + text(k.right) + "\" (column " +
                          std::to_string(k.right + 1) + ") of row " + std::to_string(k.row + 1) +
                          " run together, " + px(k.gap) + " apart where the cells' margins keep " +
                          px(need));
        }
    }
    return out;
}

namespace {
// The child of `ancestor` that holds `w` (or is it).
QWidget *childOnPath(QWidget *ancestor, QWidget *w) {
    // Returns nullptr when w is not under ancestor.
    while (w && w->parentWidget() != ancestor)
        w = w->parentWidget();
    return w;
}

QWidget *commonAncestor(QWidget *a, QWidget *b) {
    // Starts at a's parent, so a itself is never returned, even when it contains b.
    for (QWidget *p = a->parentWidget(); p; p = p->parentWidget())
        if (p->isAncestorOf(b)) return p;
    return nullptr;
}

// Whether `a` is drawn over `b`.
bool above(QWidget *a, QWidget *b) {
    QWidget *common = commonAncestor(a, b);
    if (!common) return false;
    const QObjectList &kids = common->children();
    // Qt keeps siblings in stacking order, and a later child is drawn over an earlier one. Without
    // a common ancestor the answer is false.
    return kids.indexOf(childOnPath(common, a)) > kids.indexOf(childOnPath(common, b));
}

bool coversOthers(ControlKind k) {
    // Lines, timers, resizers and common dialogs are never treated as covering or being covered.
    return k != ControlKind::Line && k != ControlKind::Timer && k != ControlKind::Resizer &&
           k != ControlKind::CommonDialog;
}

std::string place(const QRect &r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

// Where a label's text stands in the label (an empty caption: nowhere).
QRect labelTextRect(const Label &c) {
    auto *l = static_cast<QLabel *>(c.Widget());
    const QString text = QString::fromLatin1(StripAccessKey(c.Caption()).c_str());
    if (text.trimmed().isEmpty()) return {};
    const QRect room = l->contentsRect();
    const int flags = (l->wordWrap() ? Qt::TextWordWrap : 0) | int(l->alignment());
    // Laid out with the label's own alignment and wrapping, then clipped to the label.
    return l->fontMetrics().boundingRect(room, flags, text).intersected(l->rect());
}

// Where a frame's caption stands in its top border (none: nowhere).
QRect frameCaptionRect(Control &c) {
    auto *g = static_cast<QGroupBox *>(c.Widget());
    if (g->isFlat() || g->title().isEmpty()) return {};
    const QString shown = QString::fromLatin1(StripAccessKey(ss(g->title())).c_str());
    // The caption starts 7 px in and takes 2 px on each side of the text, one font height tall,
    // clipped to the frame.
    return QRect(7, 0, g->fontMetrics().horizontalAdvance(shown) + 4, g->fontMetrics().height())
        .intersected(g->rect());
}

// What of a control a user must see: a label's text, a frame's caption
// (what lies inside a frame without being its own control shows there),
// the whole of others.
QRect mustShow(Control &c) {
    if (c.Kind() == ControlKind::Label) return labelTextRect(static_cast<Label &>(c));
    if (c.Kind() == ControlKind::Frame) return frameCaptionRect(c);
    // A button's face inside its frame: its edge may touch a neighbour's.
    if (c.Kind() == ControlKind::CommandButton) {
        auto *b = static_cast<QPushButton *>(c.Widget());
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        return b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    }
    return c.Widget()->rect();
}

// What a control hides of those under it: a transparent label its text,
// the others their whole place.
QRect hides(Control &c) {
    // A label with BackStyle 0 hides only the area of its text.
    if (c.Kind() == ControlKind::Label && static_cast<Label &>(c).BackStyle() == 0)
        return labelTextRect(static_cast<Label &>(c));
    return c.Widget()->rect();
}
} // namespace

std::vector<std::string> ControlsCovered(Form &f) {
    std::vector<std::string> out;
    QWidget *inside = f.ClientWidget();
    std::vector<Control *> shown;
    for (Control *c : shownControls(f))
        if (coversOthers(c->Kind())) shown.push_back(c);
    auto inWindow = [&](Control *c, const QRect &r) {
        return r.translated(c->Widget()->mapTo(inside, QPoint(0, 0)));
    };
    // Less than three pixels either way is a border touching a border.
    auto overlaps = [](const QRect &r) { return r.width() > 2 && r.height() > 2; };
    // Each unordered pair is compared once. A control and its container are never compared, since
    // a child lies inside its frame by design.
    for (size_t i = 0; i < shown.size(); ++i) {
        for (size_t k = i + 1; k < shown.size(); ++k) {
            Control *a = shown[i], *b = shown[k];
            QWidget *wa = a->Widget(), *wb = b->Widget();
            if (wa->isAncestorOf(wb) || wb->isAncestorOf(wa)) continue;
            // lower is the one drawn beneath. What it must show is compared with what the upper
            // one hides, both in client coordinates.
            Control *lower = above(wa, wb) ? b : a, *upper = lower == a ? b : a;
            const QRect low = inWindow(lower, mustShow(*lower)),
                        up = inWindow(upper, hides(*upper));
            const QRect both = low.intersected(up);
            if (!overlaps(both)) continue;
            // A text box laid over a date picker's field, its drop-down
            // button left free, shows the picker's date or none.
            if (lower->Kind() == ControlKind::DatePicker && upper->Kind() == ControlKind::TextBox &&
                up.right() < low.right() - 10)
                continue;
            // The message starts with the covered control's name, so an allowed prefix matches by
            // that control.
            out.push_back(nameOf(*lower) + " is covered by " + nameOf(*upper) + " at " +
                          place(both));
        }
    }
    // The tabs stand over the pages.
    for (Control *c : shown) {
        if (c->Kind() != ControlKind::TabControl) continue;
        auto &tc = static_cast<TabControl &>(*c);
        for (Control *on : shown) {
            // Only controls inside this tab control are checked against its tab headers. Each gets
            // at most one report, for the first visible tab it meets.
            if (on == c || !c->Widget()->isAncestorOf(on->Widget())) continue;
            const QRect r = inWindow(on, mustShow(*on));
            for (int p = 0; p < tc.Tabs(); ++p) {
                if (!tc.TabVisible(p)) continue;
                const QRect both = r.intersected(inWindow(c, tc.TabRect(p)));
                if (!overlaps(both)) continue;
                out.push_back(nameOf(*on) + " lies under " + nameOf(tc) + "'s tab \"" +
                              tc.TabCaption(p) + "\" at " + place(both));
                break;
            }
        }
    }
    return out;
}

namespace {
// A text a user reads beside others on a line: a label's caption, an
// option's or check box's text, with the font that draws it. A bordered
// label's text keeps its border between it and any neighbour.
struct LineText {
    Control *c;
    QRect where; // in the window's inside
    QString text;
    int space;   // the width of a blank in its font
};

std::vector<LineText> lineTexts(Form &f) {
    std::vector<LineText> out;
    QWidget *inside = f.ClientWidget();
    for (Control *c : shownControls(f)) {
        QRect r;
        QString text;
        QWidget *w = c->Widget();
        if (c->Kind() == ControlKind::Label) {
            auto &l = static_cast<Label &>(*c);
            // Bordered labels are left out.
            if (l.BorderStyle() != 0) continue;
            r = labelTextRect(l);
            text = static_cast<QLabel *>(w)->text();
            // For a rich text label, the stripped caption replaces the markup.
            if (static_cast<QLabel *>(w)->textFormat() == Qt::RichText)
                text = QString::fromLatin1(StripAccessKey(l.Caption()).c_str());
        } else if (c->Kind() == ControlKind::CheckBox || c->Kind() == ControlKind::OptionButton) {
            auto *b = static_cast<QAbstractButton *>(w);
            if (b->text().isEmpty()) continue;
            QStyleOptionButton opt;
            opt.initFrom(b);
            opt.text = b->text();
            const QRect room = b->style()->subElementRect(c->Kind() == ControlKind::CheckBox
                                                              ? QStyle::SE_CheckBoxContents
                                                              : QStyle::SE_RadioButtonContents,
                                                          &opt, b);
            const QSize need = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
            // The text is centred vertically in the contents rectangle at its measured size and
            // clipped to the button.
            r = QRect(room.left(), room.top() + (room.height() - need.height()) / 2,
                      std::min(need.width(), room.width()), need.height())
                    .intersected(b->rect());
            text = b->text();
            // The access-key "&" is not drawn, so it is removed from the text.
            text.remove(QLatin1Char('&'));
        } else {
            continue;
        }
        if (r.isEmpty() || text.trimmed().isEmpty()) continue;
        out.push_back({c, r.translated(w->mapTo(inside, QPoint(0, 0))), text,
                       w->fontMetrics().horizontalAdvance(QLatin1Char(' '))});
    }
    return out;
}
} // namespace

std::vector<std::string> TextsRunTogether(Form &f) {
    std::vector<std::string> out;
    const std::vector<LineText> texts = lineTexts(f);
    for (const LineText &a : texts)
        for (const LineText &b : texts) {
            // Pairs are taken with a left of b by centre. When the centres are equal, the ordering
            // of addresses lets only one order through, so each pair is seen once.
            if (&a == &b || a.where.center().x() > b.where.center().x()) continue;
            if (a.where.center().x() == b.where.center().x() && &a > &b) continue;
            // Side by side: on one line, each reaching half way down the other.
            const int shared = std::min(a.where.bottom(), b.where.bottom()) -
                               std::max(a.where.top(), b.where.top()) + 1;
            // At least half the shorter text's height must be shared for the two texts to count as
            // on one line.
            if (shared * 2 < std::min(a.where.height(), b.where.height())) continue;
            const int gap = b.where.left() - (a.where.right() + 1);
            // Example: blanks of 4 and 3 px need a gap of 3. A gap of 1 px is then reported, and a
            // gap of 3 px is not.
            const int need = std::max(2, std::min(a.space, b.space));
            // Far apart, or one standing inside the other's room (covered
            // is reported as such).
            if (gap >= need || b.where.right() <= a.where.right()) continue;
            out.push_back(nameOf(*a.c) + " and " + nameOf(*b.c) + ": \"" + ss(a.text) + "\" and \"" +
                          ss(b.text) + "\" run together on one line, " + px(gap) + " apart where " +
                          px(need) + " keep them apart");
        }
    return out;
}

std::vector<std::string> TabsOutOfReach(Form &f) {
    std::vector<std::string> out;
    QWidget *inside = f.ClientWidget();
    for (Control *c : shownControls(f)) {
        if (c->Kind() != ControlKind::TabControl) continue;
        auto &tc = static_cast<TabControl &>(*c);
        for (int p = 0; p < tc.Tabs(); ++p) {
            if (!tc.TabVisible(p)) continue;
            const QRect r = tc.TabRect(p);
            const QRect inWindow(c->Widget()->mapTo(inside, r.topLeft()), r.size());
            // A tab must be non-empty and inside its control, and when mapped to the window,
            // inside the client area.
            if (r.isEmpty() || !c->Widget()->rect().contains(r) ||
                !inside->rect().contains(inWindow))
                out.push_back(nameOf(tc) + ": the tab of page " + std::to_string(p) + " \"" +
                              tc.TabCaption(p) + "\" cannot be reached");
        }
    }
    return out;
}

// Each channel is linearized and weighted into a luminance. The ratio is (lighter + 0.05) /
// (darker + 0.05), from 1 to 21 whatever the argument order. Example: black and white give 1.05 /
// 0.05 = 21.
double ContrastRatio(const QColor &a, const QColor &b) {
    const auto luminance = [](const QColor &c) {
        const auto linear = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<std::string> Unreadable(Form &f, const std::vector<std::string> &allowed) {
    // TextsCut's lines come first, followed by each other check in the order listed.
    std::vector<std::string> out = TextsCut(f);
    for (auto part :
         {CellsCut, ColumnsRunTogether, ControlsCovered, TextsRunTogether, TabsOutOfReach}) {
        std::vector<std::string> more = part(f);
        out.insert(out.end(), more.begin(), more.end());
    }
    out.erase(std::remove_if(out.begin(), out.end(),
                             [&](const std::string &fault) {
                                 return std::any_of(allowed.begin(), allowed.end(),
                                                    [&](const std::string &a) {
                                                        // Prefix match: a line is dropped when it begins
                                                        // with any allowed string.
                                                        return fault.compare(0, a.size(), a) == 0;
                                                    });
                             }),
              out.end());
    return out;
}

} // namespace zor::layout
