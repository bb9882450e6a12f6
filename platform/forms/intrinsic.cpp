/*
 * Implements the run time's intrinsic controls: command and option buttons, labels, text, combo
 * and list boxes, check boxes, frames, images, picture boxes, lines and timers. Each is a Control
 * whose constructor builds a Qt widget on the host's client widget and attaches it; the timer
 * attaches none and drives a QTimer instead. Setters change the widget inside a Quiet guard, under
 * which the widget signal handlers here return without raising events, and then raise Click or
 * Change themselves only when the value really moved. Text boxes give CR LF text and positions
 * while the widget holds LF, and convert both ways. List and combo boxes keep an item-data vector
 * in step with the widget's items.
 */
#include "platform/forms/intrinsic.h"

#include "platform/forms/focusmark.h"
#include "platform/forms/form.h"
#include "platform/forms/runtime_p.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QStyleOptionViewItem>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>

namespace zor {

// A doubled "&&" becomes one "&" and any single "&" is dropped. For example, "Save &As && Exit"
// gives "Save As & Exit".
std::string StripAccessKey(const std::string &caption) {
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

namespace {
// A caption as rich text with its access key underlined, as buttons and
// menus show theirs.
QString underlinedCaption(const std::string &caption) {
    QString out;
    bool underlined = false;
    for (size_t i = 0; i < caption.size(); ++i) {
        char c = caption[i];
        // Only the first single "&" underlines the character after it. Later single ones are
        // dropped, and so is a trailing "&" (see below). Each byte is taken as a Latin-1 character
        // and HTML-escaped.
        if (c == '&' && i + 1 < caption.size()) {
            if (caption[i + 1] == '&') {
                out += QStringLiteral("&amp;");
                ++i;
                continue;
            }
            if (!underlined) {
                underlined = true;
                out += QStringLiteral("<u>") + QString(QChar(QLatin1Char(caption[i + 1]))).toHtmlEscaped() +
                       QStringLiteral("</u>");
                ++i;
                continue;
            }
            continue;
        }
        if (c == '&') continue;
        // A LF becomes a line break and a CR is dropped, so CR LF captions break once.
        if (c == '\n') out += QStringLiteral("<br>");
        else if (c != '\r') out += QString(QChar(QLatin1Char(c))).toHtmlEscaped();
    }
    // Blanks are kept as typed, and lines still break at them.
    return QStringLiteral("<span style=\"white-space:pre-wrap\">") + out + QStringLiteral("</span>");
}
} // namespace

// Returns the character after the first single "&", with ASCII a to z made upper case, or 0 when
// there is none. "&&" pairs are skipped, so "&&a &b" gives 'B'. A trailing "&" has nothing after
// it and gives 0.
char AccessKeyOf(const std::string &caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        char c = caption[i + 1];
        return (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    }
    return 0;
}

namespace {
bool lessNoCase(const std::string &a, const std::string &b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower((unsigned char)x) < std::tolower((unsigned char)y);
    });
}

// Where AddItem puts an item in a combo or list box: at `at` when that is a
// place in the list, else at the end, or in its sorted place (case ignored).
template <class Box> int addPosition(const Box &box, const std::string &text, int at, bool sorted) {
    // Sorted insertion walks past every item the new text does not sort before, so it lands after
    // equal items. For example, "banana" into ("apple", "Cherry") goes to position 1. An `at` of
    // -1, or one past the end, falls through to the end or to the sorted place.
    int n = box.ListCount();
    if (at >= 0 && at <= n) return at;
    if (!sorted) return n;
    int pos = 0;
    while (pos < n && !lessNoCase(text, box.List(pos))) ++pos;
    return pos;
}

Qt::Alignment horizontalAlignment(int alignment) {
    return alignment == vbRightJustify ? Qt::AlignRight : alignment == vbCenter ? Qt::AlignHCenter : Qt::AlignLeft;
}

// Shows a picture file on a label, or clears it for an empty path, keeping
// the path in `picture`. False when the file cannot be read; `size` is the
// picture's size in pixels, empty when cleared.
bool showPicture(QLabel *l, const std::string &path, std::string &picture, QSize &size) {
    // On a file that cannot be read, the label and `picture` keep what they had and only `size` is
    // cleared.
    size = QSize();
    if (path.empty()) {
        picture.clear();
        l->clear();
        return true;
    }
    QPixmap p(QString::fromLocal8Bit(path.c_str()));
    if (p.isNull()) return false;
    picture = path;
    l->setPixmap(p);
    size = p.size();
    return true;
}
} // namespace

// ---- CommandButton --------------------------------------------------------

CommandButton::CommandButton(ControlHost &host, std::string name, std::string caption, int index)
    : Control(host, std::move(name), index), caption_(std::move(caption)) {
    // autoDefault is off so Qt does not make a focused button the default. Enter handling is left
    // to the form's DefaultButton.
    auto *b = new QPushButton(qs(caption_), host.ClientWidget());
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, b, [this] {
        if (!quiet_) Press();
    });
    AttachWidget(b);
}

// pressed_ is restored to its previous value rather than to false, so a Click that presses the
// button again keeps the flag set until the outer press ends.
void CommandButton::Press() {
    bool was = pressed_;
    pressed_ = true;
    Click();
    pressed_ = was;
}

// An empty path clears the icon. An unreadable file returns false and leaves the current icon. A
// loaded picture shows at its own pixel size.
bool CommandButton::LoadPicture(const std::string &path) {
    auto *b = static_cast<QPushButton *>(Widget());
    if (path.empty()) {
        b->setIcon(QIcon());
        return true;
    }
    QPixmap p(QString::fromLocal8Bit(path.c_str()));
    if (p.isNull()) return false;
    b->setIcon(QIcon(p));
    b->setIconSize(p.size());
    return true;
}

void CommandButton::SetCaption(const std::string &c) {
    caption_ = c;
    static_cast<QPushButton *>(Widget())->setText(qs(c));
}

// Turning Default on clears it on every other command button of the same form first, so at most
// one button stays default. The recursive calls pass false, so they do not loop.
void CommandButton::SetDefault(bool on) {
    if (on && Parent())
        for (Control *c : Parent()->Controls())
            if (c != this && c->Kind() == ControlKind::CommandButton) static_cast<CommandButton *>(c)->SetDefault(false);
    default_ = on;
    static_cast<QPushButton *>(Widget())->setDefault(on);
}

// Cancel is only a flag read by the form's key handling. Setting it on clears it on the form's
// other command buttons, and the widget is not touched.
void CommandButton::SetCancel(bool on) {
    if (on && Parent())
        for (Control *c : Parent()->Controls())
            if (c != this && c->Kind() == ControlKind::CommandButton) static_cast<CommandButton *>(c)->cancel_ = false;
    cancel_ = on;
}

// Setting Value to true presses the button (raising Click). False does nothing.
void CommandButton::SetValue(bool v) {
    if (v) Press();
}

void CommandButton::UserClick() {
    // The focus moves to the button before Click runs, as it would for a mouse press, unless the
    // button cannot take it or already has it.
    if (CanFocus() && !HasFocus()) FormRuntime::Get().focusTo(this, Qt::ShortcutFocusReason);
    Press();
}

// ---- Label ------------------------------------------------------------------

Label::Label(ControlHost &host, std::string name, std::string caption, int index)
    : Control(host, std::move(name), index), caption_(std::move(caption)) {
    // The constructor stores the caption first, so the SetCaption call below finds no change and
    // raises no Change event.
    auto *l = new QLabel(host.ClientWidget());
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    AttachWidget(l);
    SetCaption(caption_);
}

void Label::SetCaption(const std::string &c) {
    bool changed = c != caption_;
    caption_ = c;
    auto *l = static_cast<QLabel *>(Widget());
    // Captions with an access key are shown as rich text with the key underlined. Others are plain
    // text with "&&" reduced, so markup-like text in a plain caption shows as typed.
    if (AccessKeyOf(c) != 0) {
        l->setTextFormat(Qt::RichText);
        l->setText(underlinedCaption(c));
    } else {
        l->setTextFormat(Qt::PlainText);
        l->setText(qs(StripAccessKey(c)));
    }
    if (autoSize_) fitToCaption();
    if (changed) Change();
}

// With WordWrap the label keeps its width and takes the height its text needs at that width;
// without it, it takes the text's natural size. Left and Top stay as they are.
void Label::fitToCaption() {
    auto *l = static_cast<QLabel *>(Widget());
    l->setWordWrap(wordWrap_);
    QSize s = wordWrap_ ? QSize(l->width(), l->heightForWidth(l->width())) : l->sizeHint();
    // Empty, it keeps the height of a line, as it has filled.
    if (l->text().isEmpty()) {
        // An empty label is measured with a single blank so it still keeps the height of one line.
        const QString had = l->text();
        l->setText(QStringLiteral(" "));
        s.setHeight(std::max(s.height(), l->sizeHint().height()));
        l->setText(had);
    }
    Move(DesignLeft(), Top(), PixelsToTwips(s.width()), PixelsToTwips(s.height()));
}

void Label::SetAlignment(int a) {
    alignment_ = a;
    ApplyLook();
}
void Label::SetWordWrap(bool on) {
    wordWrap_ = on;
    ApplyLook();
}
// SetCaption is rerun with the same caption to refit the label; no Change is raised because
// nothing changed.
void Label::SetAutoSize(bool on) {
    autoSize_ = on;
    SetCaption(caption_);
}
void Label::SetBorderStyle(int b) {
    border_ = b;
    ApplyLook();
}
void Label::SetBackStyle(int s) {
    backStyle_ = s;
    ApplyLook();
}

void Label::ApplyLook() {
    Control::ApplyLook();
    auto *l = static_cast<QLabel *>(Widget());
    if (!l) return;
    l->setAlignment(horizontalAlignment(alignment_) | Qt::AlignTop);
    // A label breaks its caption at words within its width, as designed;
    // WordWrap only matters for AutoSize.
    l->setWordWrap(!autoSize_ || wordWrap_);
    l->setFrameStyle(border_ ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    // A border or font given after the caption sizes an AutoSize label
    // anew, empty or not.
    if (autoSize_) fitToCaption();
}

// ---- TextBox ----------------------------------------------------------------

TextBox::TextBox(ControlHost &host, std::string name, bool multiLine, int index)
    : Control(host, std::move(name), index), multiLine_(multiLine) {
    // A multi-line box starts without scroll bars and wraps at the widget width; SetScrollBars
    // changes both. Tab moves the focus instead of being typed.
    if (multiLine_) {
        auto *e = new QPlainTextEdit(host.ClientWidget());
        // Focused, it shows a mark as a one-line box does, not its caret alone.
        e->setStyle(FocusMarkedStyle());
        e->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        e->setTabChangesFocus(true);
        e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QObject::connect(e, &QPlainTextEdit::textChanged, e, [this] { textChangedByWidget(); });
        AttachWidget(e);
    } else {
        auto *e = new QLineEdit(host.ClientWidget());
        QObject::connect(e, &QLineEdit::textChanged, e, [this] { textChangedByWidget(); });
        AttachWidget(e);
    }
    SetForeColor(vbWindowText);
}

std::string TextBox::Text() const {
    if (multiLine_) {
        // Lines end in CR LF, as the run time's text boxes keep them.
        std::string t = ss(static_cast<QPlainTextEdit *>(Widget())->toPlainText());
        std::string out;
        for (char c : t) {
            if (c == '\n') out += "\r\n";
            else out += c;
        }
        return out;
    }
    return ss(static_cast<QLineEdit *>(Widget())->text());
}

void TextBox::textChangedByWidget() {
    if (quiet_) return;
    // Only growth is trimmed: the check against last_ lets code-set text longer than MaxLength
    // stay, and lets deletions through.
    if (!multiLine_ && maxLength_ > 0) {
        // The user cannot type or paste past MaxLength; code can set more.
        auto *e = static_cast<QLineEdit *>(Widget());
        if (e->text().size() > maxLength_ && e->text().size() > int(last_.size())) {
            Quiet q(*this);
            int pos = e->cursorPosition();
            QString t = e->text();
            // The excess is counted from the larger of MaxLength and the previous length. The
            // characters are cut just before the caret, where the typing went in. For example,
            // with MaxLength 5 and "abcd", pasting "xyz" at the end gives 7 characters, so extra
            // is 2. Two characters are removed from position 5, which leaves "abcdx" with the
            // caret at 5.
            int extra = int(t.size()) - std::max(maxLength_, int(last_.size()));
            t.remove(std::max(0, pos - extra), extra);
            e->setText(t);
            e->setCursorPosition(std::max(0, pos - extra));
        }
    }
    if (multiLine_ && maxLength_ > 0) {
        auto *e = static_cast<QPlainTextEdit *>(Widget());
        std::string all = Text();
        // For a multi-line box, the limit counts the CR LF text. The text is cut to MaxLength
        // characters, CR LF pairs are turned back into LF for the widget, and the caret is clamped
        // to the shorter text.
        if (int(all.size()) > maxLength_ && all.size() > last_.size()) {
            Quiet q(*this);
            QTextCursor cur = e->textCursor();
            int pos = cur.position();
            std::string cut = all.substr(0, size_t(maxLength_));
            std::string plain;
            for (size_t i = 0; i < cut.size(); ++i)
                if (!(cut[i] == '\r' && i + 1 < cut.size() && cut[i + 1] == '\n')) plain += cut[i];
            e->setPlainText(qs(plain));
            cur = e->textCursor();
            cur.setPosition(std::min(pos, int(e->toPlainText().size())));
            e->setTextCursor(cur);
        }
    }
    // Change is raised only when the CR LF text differs from last_, so a trim that leaves the text
    // as it was raises nothing.
    std::string now = Text();
    if (now == last_) return;
    last_ = now;
    Change();
}

void TextBox::SetText(const std::string &t) {
    std::string norm;
    // Multi-line input has CR LF pairs and lone CRs each turned into one LF; single-line text goes
    // to the widget unchanged. A single-line box then puts its caret at the start.
    if (multiLine_) {
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i] == '\r') {
                norm += '\n';
                if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
            } else {
                norm += t[i];
            }
        }
    }
    {
        Quiet q(*this);
        if (multiLine_) static_cast<QPlainTextEdit *>(Widget())->setPlainText(qs(norm));
        else {
            auto *e = static_cast<QLineEdit *>(Widget());
            e->setText(qs(t));
            e->setCursorPosition(0);
        }
    }
    // last_ is updated here too, so the widget's own textChanged, suppressed by the Quiet guard
    // above, is not needed to keep it in step.
    std::string now = Text();
    if (now != last_) {
        last_ = now;
        Change();
    }
}

void TextBox::SetLocked(bool on) {
    locked_ = on;
    if (multiLine_) static_cast<QPlainTextEdit *>(Widget())->setReadOnly(on);
    else static_cast<QLineEdit *>(Widget())->setReadOnly(on);
}

void TextBox::SetMaxLength(int n) {
    // Negative values are stored as 0, and every MaxLength check here treats 0 as no limit.
    maxLength_ = std::max(0, n);
}

int TextBox::SelStart() const {
    if (multiLine_) {
        QTextCursor c = static_cast<QPlainTextEdit *>(Widget())->textCursor();
        // Each LF before the position stands for CR LF in Text(), so one is added per line break.
        // For example, "ab\ncd" with the caret after "c" is widget position 4; one LF lies before
        // it, so the result is 5.
        int p = c.selectionStart();
        // Count the CR of every line break before the position.
        QString t = static_cast<QPlainTextEdit *>(Widget())->toPlainText().left(p);
        return p + int(t.count('\n'));
    }
    auto *e = static_cast<QLineEdit *>(Widget());
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

namespace {
// Position in the widget's text (LF line ends) of a position in CR LF text.
int plainPos(const QString &plain, int pos) {
    // Walks the widget text, counting 2 for each LF and 1 for anything else, until the CR LF count
    // reaches pos. For example, position 5 in "ab\r\ncd" maps to 4 in "ab\ncd". A position between
    // a CR and its LF maps to just after the line break.
    int crlf = 0, i = 0;
    for (; i < plain.size() && crlf < pos; ++i) crlf += plain[i] == '\n' ? 2 : 1;
    return i;
}
} // namespace

void TextBox::SetSelStart(int s) {
    // The start is clamped to 0 through the length of the CR LF text. Setting it moves the caret
    // and drops any selection.
    s = std::max(0, std::min(s, int(Text().size())));
    if (multiLine_) {
        auto *e = static_cast<QPlainTextEdit *>(Widget());
        QTextCursor c = e->textCursor();
        c.setPosition(plainPos(e->toPlainText(), s));
        e->setTextCursor(c);
    } else {
        static_cast<QLineEdit *>(Widget())->setCursorPosition(s);
    }
}

int TextBox::SelLength() const {
    if (multiLine_) {
        QTextCursor c = static_cast<QPlainTextEdit *>(Widget())->textCursor();
        QString sel = c.selectedText();
        // QTextCursor::selectedText marks each line break as U+2029, so each counts twice to match
        // the CR LF length.
        return int(sel.size() + sel.count(QChar(0x2029)));
    }
    return int(static_cast<QLineEdit *>(Widget())->selectedText().size());
}

void TextBox::SetSelLength(int n) {
    int start = SelStart();
    // The end is clamped to the text length and never lies before the start; a negative length
    // selects nothing. The anchor stays at the start and the cursor goes to the end.
    int end = std::max(start, std::min(int(Text().size()), start + std::max(0, n)));
    if (multiLine_) {
        auto *e = static_cast<QPlainTextEdit *>(Widget());
        QString plain = e->toPlainText();
        QTextCursor c = e->textCursor();
        c.setPosition(plainPos(plain, start));
        c.setPosition(plainPos(plain, end), QTextCursor::KeepAnchor);
        e->setTextCursor(c);
    } else {
        static_cast<QLineEdit *>(Widget())->setSelection(start, end - start);
    }
}

std::string TextBox::SelText() const {
    std::string t = Text();
    int s = SelStart(), n = SelLength();
    // Positions and lengths come from the CR LF getters, so the substring is taken from the CR LF
    // text.
    if (s >= int(t.size())) return "";
    return t.substr(size_t(s), size_t(n));
}

void TextBox::SetSelText(const std::string &t) {
    std::string all = Text();
    int s = SelStart(), n = SelLength();
    if (s > int(all.size())) s = int(all.size());
    // The selection is replaced by rebuilding the whole text, which raises Change through SetText
    // when it differs. The caret is then put just after the inserted text.
    std::string now = all.substr(0, size_t(s)) + t + all.substr(std::min(all.size(), size_t(s + n)));
    SetText(now);
    SetSelStart(s + int(t.size()));
}

void TextBox::SetPasswordChar(const std::string &c) {
    passwordChar_ = c;
    // Only single-line boxes mask: any non-empty PasswordChar switches the line edit to password
    // echo.
    if (!multiLine_)
        static_cast<QLineEdit *>(Widget())->setEchoMode(c.empty() ? QLineEdit::Normal : QLineEdit::Password);
}

void TextBox::SetBorderStyle(int b) {
    border_ = b;
    if (multiLine_) static_cast<QPlainTextEdit *>(Widget())->setFrameStyle(b ? QFrame::StyledPanel : QFrame::NoFrame);
    else static_cast<QLineEdit *>(Widget())->setFrame(b != 0);
}

void TextBox::SetAlignment(int a) {
    alignment_ = a;
    ApplyLook();
}

void TextBox::SetScrollBars(int s) {
    scrollBars_ = s;
    if (!multiLine_) return;
    auto *e = static_cast<QPlainTextEdit *>(Widget());
    // Bit 1 is the horizontal bar and bit 2 the vertical one. A horizontal bar also turns wrapping
    // off, which is how Lines decides whether to report wrapped lines.
    e->setVerticalScrollBarPolicy((s & 2) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    e->setHorizontalScrollBarPolicy((s & 1) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    e->setLineWrapMode((s & 1) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
}

void TextBox::ApplyLook() {
    Control::ApplyLook();
    if (!Widget()) return;
    if (!multiLine_)
        static_cast<QLineEdit *>(Widget())->setAlignment(horizontalAlignment(alignment_) | Qt::AlignVCenter);
}

std::vector<std::string> TextBox::Lines() const {
    std::vector<std::string> out;
    // For a single-line box, or one that does not wrap, the CR LF text is split at each CR LF. The
    // last piece is always added, so "" gives one empty line and "a\r\n" gives "a" and "".
    if (!multiLine_ || (scrollBars_ & 1)) {
        // No wrapping: the lines are the text's own lines.
        std::string t = Text(), cur;
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') {
                out.push_back(cur);
                cur.clear();
                ++i;
            } else {
                cur += t[i];
            }
        }
        out.push_back(cur);
        return out;
    }
    auto *e = static_cast<QPlainTextEdit *>(Widget());
    // Each paragraph is laid out at the viewport's width, less the document margins. Before the
    // box is laid out on screen, the designed width in pixels less 12 is used instead. Each
    // resulting visual line is one entry, and an empty paragraph still counts as one line.
    int avail = e->viewport()->width() - 2 * int(e->document()->documentMargin());
    if (avail < 1) avail = std::max(1, TwipsToPixels(Width()) - 12);
    QFont font = e->font();
    for (QTextBlock b = e->document()->begin(); b.isValid(); b = b.next()) {
        QString text = b.text();
        QTextLayout layout(text, font);
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        bool any = false;
        while (true) {
            QTextLine l = layout.createLine();
            if (!l.isValid()) break;
            l.setLineWidth(avail);
            out.push_back(ss(text.mid(l.textStart(), l.textLength())));
            any = true;
        }
        layout.endLayout();
        if (!any) out.push_back("");
    }
    if (out.empty()) out.push_back("");
    return out;
}

// LineCount and Line re-run the whole layout on each call. Line returns "" for an index outside 0
// through LineCount - 1.
int TextBox::LineCount() const { return int(Lines().size()); }

std::string TextBox::Line(int i) const {
    auto l = Lines();
    return i >= 0 && i < int(l.size()) ? l[size_t(i)] : std::string();
}

namespace {
// Upper-cases ASCII a to z and the Latin-1 lower-case letters 0xE0 to 0xFE (except 0xF7) by
// subtracting 32; other codes pass unchanged.
int capital(int ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 0xE0 && ch <= 0xFE && ch != 0xF7) ? ch - 32 : ch; }
} // namespace

int TextBox::TypedCharFor(int keyAscii) const { return upper_ ? capital(keyAscii) : keyAscii; }
int ComboBox::TypedCharFor(int keyAscii) const { return upper_ ? capital(keyAscii) : keyAscii; }

void ComboBox::SetMaxLength(int n) {
    maxLength_ = std::max(0, n);
    auto *cb = static_cast<QComboBox *>(Widget());
    // MaxLength 0 means no limit, which is passed to the line edit as its 32767 cap. A
    // drop-down-list combo has no line edit, and only the value is kept.
    if (cb->lineEdit()) cb->lineEdit()->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

void TextBox::InsertTypedChar(char c) {
    if (locked_) return;
    // A typed character is refused only if the text would still reach MaxLength after the
    // selection it replaces is gone. For example, with MaxLength 5, five characters and two
    // selected, 5 - 2 = 3, so the typing goes in.
    if (maxLength_ > 0 && int(Text().size()) - SelLength() >= maxLength_) return;
    if (multiLine_) static_cast<QPlainTextEdit *>(Widget())->insertPlainText(QString(QChar(uchar(c))));
    else static_cast<QLineEdit *>(Widget())->insert(QString(QChar(uchar(c))));
}

// Only Backspace and Delete are applied; other key codes do nothing, and a locked box ignores all
// of them.
void TextBox::ApplyKey(int keyCode, int) {
    if (locked_) return;
    if (multiLine_) {
        auto *e = static_cast<QPlainTextEdit *>(Widget());
        QTextCursor c = e->textCursor();
        if (keyCode == vbKeyBack) c.deletePreviousChar();
        else if (keyCode == vbKeyDelete) c.deleteChar();
        e->setTextCursor(c);
    } else {
        auto *e = static_cast<QLineEdit *>(Widget());
        if (keyCode == vbKeyBack) e->backspace();
        else if (keyCode == vbKeyDelete) e->del();
    }
}

// ---- ComboBox ------------------------------------------------------------

namespace {
class ComboWidget : public QComboBox {
  public:
    using QComboBox::QComboBox;
    std::function<void()> onPopup;
    // DropDown is raised before the list opens, so a handler can still fill or change the list.
    void showPopup() override {
        if (onPopup) onPopup();
        QComboBox::showPopup();
    }
};
} // namespace

void ComboBox::ApplyGeometry() {
    Control::ApplyGeometry();
    QWidget *w = Widget();
    if (!w) return;
    int natural = w->sizeHint().height();
    // The box is never taller than its natural height, so a designed height larger than one line
    // is cut down. A smaller one is kept.
    if (w->height() > natural) w->resize(w->width(), natural);
}

void ComboBox::ApplyLook() {
    Control::ApplyLook();
    ApplyGeometry(); // the font sets the height
}

ComboBox::ComboBox(ControlHost &host, std::string name, int style, int index)
    : Control(host, std::move(name), index), style_(style) {
    auto *cb = new ComboWidget(host.ClientWidget());
    // The simple combo (a box with its list always open) shows as an
    // editable drop-down.
    cb->setEditable(style_ != vbComboDropdownList);
    cb->setInsertPolicy(QComboBox::NoInsert);
    // Typing never completes to an entry of the list.
    if (cb->isEditable()) cb->setCompleter(nullptr);
    cb->setMaxVisibleItems(8);
    cb->onPopup = [this] { DropDown(); };
    // The box starts with no item chosen and an empty edit text.
    if (cb->lineEdit()) cb->lineEdit()->setText(QString());
    cb->setCurrentIndex(-1);
    QObject::connect(cb, QOverload<int>::of(&QComboBox::activated), cb, [this](int) {
        if (quiet_) return;
        Click();
    });
    if (cb->lineEdit())
        QObject::connect(cb->lineEdit(), &QLineEdit::textEdited, cb, [this, cb](const QString &) {
            if (quiet_) return;
            // Typing leaves no item chosen.
            Quiet q(*this);
            QString t = cb->lineEdit()->text();
            int pos = cb->lineEdit()->cursorPosition();
            cb->setCurrentIndex(-1);
            cb->lineEdit()->setText(t);
            cb->lineEdit()->setCursorPosition(pos);
            // quiet_ is cleared by hand before Change, so the Change handler runs with events
            // enabled even while the guard is still in scope.
            quiet_ = false;
            Change();
        });
    AttachWidget(cb);
    SetForeColor(vbWindowText);
}

void ComboBox::AddItem(const std::string &text, int at) {
    auto *cb = static_cast<QComboBox *>(Widget());
    Quiet q(*this);
    // Inserting into the widget may choose an item by itself. If none was chosen before, the index
    // is set back to -1 and any typed text is restored.
    QString keep = cb->isEditable() ? cb->currentText() : QString();
    int cur = cb->currentIndex();
    int pos = addPosition(*this, text, at, sorted_);
    cb->insertItem(pos, qs(text));
    // data_ gets a 0 at the same position, so ItemData indexes stay in step with the items.
    // newIndex_ records where the item went.
    data_.insert(data_.begin() + pos, 0);
    newIndex_ = pos;
    if (cur < 0) {
        cb->setCurrentIndex(-1);
        if (cb->isEditable()) cb->setEditText(keep);
    }
}

void ComboBox::RemoveItem(int i) {
    auto *cb = static_cast<QComboBox *>(Widget());
    if (i < 0 || i >= cb->count()) return;
    Quiet q(*this);
    cb->removeItem(i);
    data_.erase(data_.begin() + i);
}

void ComboBox::Clear() {
    auto *cb = static_cast<QComboBox *>(Widget());
    Quiet q(*this);
    cb->clear();
    data_.clear();
    if (cb->isEditable()) cb->setEditText(QString());
    newIndex_ = -1;
}

int ComboBox::ListCount() const { return static_cast<QComboBox *>(Widget())->count(); }

std::string ComboBox::List(int i) const {
    auto *cb = static_cast<QComboBox *>(Widget());
    if (i < 0 || i >= cb->count()) return "";
    return ss(cb->itemText(i));
}

void ComboBox::SetList(int i, const std::string &t) {
    auto *cb = static_cast<QComboBox *>(Widget());
    if (i < 0 || i >= cb->count()) return;
    Quiet q(*this);
    cb->setItemText(i, qs(t));
}

long ComboBox::ItemData(int i) const { return i >= 0 && i < int(data_.size()) ? data_[size_t(i)] : 0; }

void ComboBox::SetItemData(int i, long v) {
    if (i >= 0 && i < int(data_.size())) data_[size_t(i)] = v;
}

int ComboBox::ListIndex() const {
    auto *cb = static_cast<QComboBox *>(Widget());
    int i = cb->currentIndex();
    // In an editable combo, text that no longer matches the chosen item's text means nothing is
    // chosen.
    if (i >= 0 && cb->isEditable() && cb->currentText() != cb->itemText(i)) return -1;
    return i;
}

void ComboBox::SetListIndex(int i) {
    auto *cb = static_cast<QComboBox *>(Widget());
    // -1 clears the choice and, when editable, the edit text. Out-of-range values are ignored.
    // Click is raised even when the index does not change.
    if (i < -1 || i >= cb->count()) return;
    {
        Quiet q(*this);
        cb->setCurrentIndex(i);
        if (i < 0 && cb->isEditable()) cb->setEditText(QString());
    }
    // Choosing an entry from code is a click, as it is for the user.
    Click();
}

std::string ComboBox::Text() const { return ss(static_cast<QComboBox *>(Widget())->currentText()); }

void ComboBox::SetText(const std::string &t) {
    auto *cb = static_cast<QComboBox *>(Widget());
    if (!cb->isEditable()) {
        // A drop-down-list combo can only show its items. An exact match is tried first, then a
        // case-insensitive one. No match, or the item already chosen, changes nothing and raises
        // no Click.
        int i = cb->findText(qs(t), Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (i < 0) i = cb->findText(qs(t), Qt::MatchFixedString);
        if (i >= 0 && i != cb->currentIndex()) SetListIndex(i);
        return;
    }
    if (Text() == t) return;
    {
        Quiet q(*this);
        // An editable combo chooses the item whose text matches exactly, or none (-1), and shows
        // the given text either way; Change follows.
        int i = cb->findText(qs(t), Qt::MatchFixedString | Qt::MatchCaseSensitive);
        cb->setCurrentIndex(i);
        cb->setEditText(qs(t));
    }
    Change();
}

void ComboBox::SetSorted(bool on) { sorted_ = on; }

void ComboBox::SetLocked(bool on) {
    locked_ = on;
    auto *cb = static_cast<QComboBox *>(Widget());
    if (cb->lineEdit()) cb->lineEdit()->setReadOnly(on);
}

int ComboBox::SelStart() const {
    auto *cb = static_cast<QComboBox *>(Widget());
    if (!cb->lineEdit()) return 0;
    auto *e = cb->lineEdit();
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

void ComboBox::SetSelStart(int s) {
    auto *cb = static_cast<QComboBox *>(Widget());
    if (cb->lineEdit()) cb->lineEdit()->setCursorPosition(s);
}

int ComboBox::SelLength() const {
    auto *cb = static_cast<QComboBox *>(Widget());
    return cb->lineEdit() ? int(cb->lineEdit()->selectedText().size()) : 0;
}

void ComboBox::SetSelLength(int n) {
    auto *cb = static_cast<QComboBox *>(Widget());
    if (cb->lineEdit()) cb->lineEdit()->setSelection(SelStart(), n);
}

void ComboBox::InsertTypedChar(char c) {
    auto *cb = static_cast<QComboBox *>(Widget());
    if (cb->lineEdit() && !locked_) cb->lineEdit()->insert(QString(QChar(uchar(c))));
}

void ComboBox::ApplyKey(int keyCode, int) {
    auto *cb = static_cast<QComboBox *>(Widget());
    if (cb->lineEdit() && !locked_) {
        if (keyCode == vbKeyBack) cb->lineEdit()->backspace();
        else if (keyCode == vbKeyDelete) cb->lineEdit()->del();
    }
}

// ---- ListBox ----------------------------------------------------------------

namespace {
// A list box's widget. A press on a row chooses it (Click at once, as the
// run time raises it); in a list with check boxes a press on a row's box
// (or Space) ticks or clears it first.
class ListBoxWidget : public QListWidget {
  public:
    using QListWidget::QListWidget;
    std::function<void()> onPress;
    std::function<void(int)> onToggle;
    bool checks = false;

    bool keying = false;

  protected:
    // In a check-style list, a left press within the row's first indicator-width-plus-6 pixels
    // toggles that row before the view handles the press. Any left press on a row then raises
    // Click.
    void mousePressEvent(QMouseEvent *e) override {
        QListWidgetItem *it = itemAt(e->position().toPoint());
        // The box is the row's left end, as wide as a check box and its
        // margins.
        const int box = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) + 6;
        if (checks && it && e->button() == Qt::LeftButton &&
            e->position().x() < visualItemRect(it).left() + box && onToggle)
            onToggle(row(it));
        QListWidget::mousePressEvent(e);
        if (it && e->button() == Qt::LeftButton && onPress) onPress();
    }
    void focusInEvent(QFocusEvent *e) override {
        // Getting the focus makes no row current: the first arrow then
        // chooses the first row.
        const bool had = currentIndex().isValid();
        QListWidget::focusInEvent(e);
        if (!had && currentIndex().isValid()) {
            const QSignalBlocker quiet(this);
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        }
    }
    void keyPressEvent(QKeyEvent *e) override {
        // Space on the current row of a check-style list toggles its box instead of reaching the
        // view.
        if (checks && e->key() == Qt::Key_Space && e->modifiers() == Qt::NoModifier && currentItem() && onToggle) {
            onToggle(currentRow());
            return;
        }
        // Only a key moves the current row as a choice (the view also makes
        // a row current when it gets the focus).
        keying = true;
        QListWidget::keyPressEvent(e);
        keying = false;
    }
};
} // namespace

ListBox::ListBox(ControlHost &host, std::string name, int index) : Control(host, std::move(name), index) {
    auto *l = new ListBoxWidget(host.ClientWidget());
    l->setStyle(FocusMarkedStyle());
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->onPress = [this] {
        if (!quiet_) Click();
    };
    l->onToggle = [this, l](int row) {
        // Check boxes belong to Style 1 only. The state flips without events, and then ItemCheck
        // is raised with the row.
        if (quiet_ || style_ != 1 || row < 0) return;
        QListWidgetItem *it = l->item(row);
        {
            Quiet q(*this);
            it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
        ItemCheck(row);
    };
    QObject::connect(l, &QListWidget::currentRowChanged, l, [this, l](int) {
        // Keyboard moves are clicks too; a press raises its own.
        if (!quiet_ && l->keying) Click();
    });
    QObject::connect(l, &QListWidget::itemDoubleClicked, l, [this](QListWidgetItem *) {
        if (!quiet_) DblClick();
    });
    AttachWidget(l);
    SetForeColor(vbWindowText);
}

void ListBox::AddItem(const std::string &text, int at) {
    auto *l = static_cast<QListWidget *>(Widget());
    Quiet q(*this);
    int pos = addPosition(*this, text, at, sorted_);
    auto *it = new QListWidgetItem(qs(text));
    // The box is ticked by the run time (ListBoxWidget), not by the view.
    if (style_ == 1) {
        // The view's own check handling is turned off so the box changes only through onToggle,
        // which raises ItemCheck.
        it->setFlags(it->flags() & ~Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    l->insertItem(pos, it);
    // As in the combo box, data_ gets a 0 at the new position and newIndex_ records it.
    data_.insert(data_.begin() + pos, 0);
    newIndex_ = pos;
}

void ListBox::RemoveItem(int i) {
    auto *l = static_cast<QListWidget *>(Widget());
    if (i < 0 || i >= l->count()) return;
    Quiet q(*this);
    // takeItem hands over the item, so it is deleted here.
    delete l->takeItem(i);
    data_.erase(data_.begin() + i);
}

void ListBox::Clear() {
    Quiet q(*this);
    static_cast<QListWidget *>(Widget())->clear();
    data_.clear();
    newIndex_ = -1;
}

int ListBox::ListCount() const { return static_cast<QListWidget *>(Widget())->count(); }

std::string ListBox::List(int i) const {
    auto *l = static_cast<QListWidget *>(Widget());
    if (i < 0 || i >= l->count()) return "";
    return ss(l->item(i)->text());
}

void ListBox::SetList(int i, const std::string &t) {
    auto *l = static_cast<QListWidget *>(Widget());
    if (i >= 0 && i < l->count()) l->item(i)->setText(qs(t));
}

long ListBox::ItemData(int i) const { return i >= 0 && i < int(data_.size()) ? data_[size_t(i)] : 0; }

void ListBox::SetItemData(int i, long v) {
    if (i >= 0 && i < int(data_.size())) data_[size_t(i)] = v;
}

int ListBox::ListIndex() const { return static_cast<QListWidget *>(Widget())->currentRow(); }

void ListBox::SetListIndex(int i) {
    auto *l = static_cast<QListWidget *>(Widget());
    // -1 clears the current row and the selection; out-of-range values are ignored. Click is
    // raised even when the row is unchanged.
    if (i < -1 || i >= l->count()) return;
    {
        Quiet q(*this);
        l->setCurrentRow(i);
        if (i < 0) l->clearSelection();
    }
    Click();
}

std::string ListBox::Text() const { return List(ListIndex()); }

bool ListBox::Selected(int i) const {
    auto *l = static_cast<QListWidget *>(Widget());
    if (i < 0 || i >= l->count()) return false;
    // With check boxes, Selected reports the tick and not the highlight.
    if (style_ == 1) return l->item(i)->checkState() == Qt::Checked;
    return l->item(i)->isSelected();
}

void ListBox::SetSelected(int i, bool on) {
    auto *l = static_cast<QListWidget *>(Widget());
    if (i < 0 || i >= l->count()) return;
    Quiet q(*this);
    if (style_ == 1) {
        l->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        return;
    }
    // In a single-selection list, selecting a row makes it current, which moves the selection.
    // Deselecting, or any multi-select mode, changes only that item.
    if (multiSelect_ == 0 && on) l->setCurrentRow(i);
    else l->item(i)->setSelected(on);
}

int ListBox::SelCount() const {
    int n = 0;
    for (int i = 0; i < ListCount(); ++i)
        if (Selected(i)) ++n;
    return n;
}

void ListBox::SetMultiSelect(int m) {
    multiSelect_ = m;
    // MultiSelect 0 is single, 1 toggles each clicked row, and anything else extends with Shift
    // and Ctrl.
    static_cast<QListWidget *>(Widget())->setSelectionMode(
        m == 0 ? QAbstractItemView::SingleSelection
               : m == 1 ? QAbstractItemView::MultiSelection : QAbstractItemView::ExtendedSelection);
}

void ListBox::SetSorted(bool on) { sorted_ = on; }

int ListBox::TopIndex() const {
    auto *l = static_cast<QListWidget *>(Widget());
    // The row under the viewport's top-left pixels is the top index; an empty list gives 0.
    QListWidgetItem *it = l->itemAt(2, 2);
    return it ? l->row(it) : 0;
}

void ListBox::SetTopIndex(int i) {
    auto *l = static_cast<QListWidget *>(Widget());
    if (i >= 0 && i < l->count()) l->scrollToItem(l->item(i), QAbstractItemView::PositionAtTop);
}

void ListBox::SetStyle(int s) {
    style_ = s;
    // Only the widget's press and Space handling is switched here. Items already in the list keep
    // the flags and check state they were added with.
    static_cast<ListBoxWidget *>(Widget())->checks = s == 1;
}

// ---- CheckBox ---------------------------------------------------------------

namespace {
// Check and option boxes take a click anywhere on the control, beside their
// caption too, as the run time's do.
template <class Box> class WholeBox : public Box {
  public:
    using Box::Box;

  protected:
    // The whole control rectangle counts as the button, not only the indicator and text.
    bool hitButton(const QPoint &pos) const override { return this->rect().contains(pos); }
};
} // namespace

CheckBox::CheckBox(ControlHost &host, std::string name, std::string caption, int index)
    : Control(host, std::move(name), index), caption_(std::move(caption)) {
    auto *b = new WholeBox<QCheckBox>(qs(caption_), host.ClientWidget());
    QObject::connect(b, &QCheckBox::clicked, b, [this](bool) {
        // A click (or Space) ticks a box that is not ticked (a grey one
        // too) and clears a ticked one.
        if (!quiet_) SetValue(value_ == vbChecked ? vbUnchecked : vbChecked);
    });
    AttachWidget(b);
}

void CheckBox::SetCaption(const std::string &c) {
    caption_ = c;
    static_cast<QCheckBox *>(Widget())->setText(qs(c));
}

void CheckBox::SetValue(int v) {
    // Any value other than checked or grey is taken as unchecked. An unchanged value raises
    // nothing. The widget is tristate only while grey, so Qt's own cycling never reaches the grey
    // state.
    if (v != vbChecked && v != vbGrayed) v = vbUnchecked;
    if (v == value_) return;
    value_ = v;
    {
        Quiet q(*this);
        auto *b = static_cast<QCheckBox *>(Widget());
        b->setTristate(v == vbGrayed);
        b->setCheckState(v == vbChecked ? Qt::Checked : v == vbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    }
    Click();
}

void CheckBox::UserClick() {
    if (CanFocus() && !HasFocus()) FormRuntime::Get().focusTo(this, Qt::ShortcutFocusReason);
    SetValue(value_ == vbChecked ? vbUnchecked : vbChecked);
}

// ---- OptionButton -------------------------------------------------------------

OptionButton::OptionButton(ControlHost &host, std::string name, std::string caption, int index)
    : Control(host, std::move(name), index), caption_(std::move(caption)) {
    auto *b = new WholeBox<QRadioButton>(qs(caption_), host.ClientWidget());
    // Exclusivity is kept by SetValue per container rather than by Qt, whose grouping follows
    // parent widgets.
    b->setAutoExclusive(false);
    QObject::connect(b, &QRadioButton::clicked, b, [this](bool) {
        // A click on the chosen button leaves it chosen and is a Click too.
        if (quiet_) return;
        if (value_) {
            // Clicking the chosen button would uncheck the widget, so it is checked again quietly,
            // and the click still raises Click.
            Quiet q(*this);
            static_cast<QRadioButton *>(Widget())->setChecked(true);
            Click();
        } else {
            SetValue(true);
        }
    });
    AttachWidget(b);
}

void OptionButton::SetCaption(const std::string &c) {
    caption_ = c;
    static_cast<QRadioButton *>(Widget())->setText(qs(c));
}

void OptionButton::SetValue(bool v) {
    bool was = value_;
    value_ = v;
    {
        Quiet q(*this);
        static_cast<QRadioButton *>(Widget())->setChecked(v);
    }
    // Turning a button off only clears it. Turning it on clears every other option button of the
    // form with the same Container, without events. Click is raised only if this button was off.
    if (!v) return;
    // One button on per container.
    if (Parent())
        for (Control *c : Parent()->Controls())
            if (c != this && c->Kind() == ControlKind::OptionButton && c->Container() == Container()) {
                auto *o = static_cast<OptionButton *>(c);
                if (o->value_) {
                    o->value_ = false;
                    Quiet q(*o);
                    static_cast<QRadioButton *>(o->Widget())->setChecked(false);
                }
            }
    if (!was) Click();
}

void OptionButton::UserClick() {
    if (CanFocus() && !HasFocus()) FormRuntime::Get().focusTo(this, Qt::ShortcutFocusReason);
    if (!value_) SetValue(true);
    else Click();
}

// ---- Frame ------------------------------------------------------------------

namespace {
// A frame draws its caption in the top border, its controls placed from the
// frame's own top-left corner; without a border it shows neither border nor
// caption.
class FrameBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;
    // The caption's colour; the frame's contents keep their own.
    QColor captionColor;

protected:
    void paintEvent(QPaintEvent *) override {
        // A borderless frame is flat and draws nothing at all: no border and no caption.
        if (isFlat()) return;
        QPainter p(this);
        QFontMetrics fm(font());
        // The border starts half a font height down, so the line runs through the middle of the
        // caption.
        int top = fm.height() / 2;
        QRect r = rect().adjusted(0, top, -1, -1);
        // An etched line: a dark one with a light one inside it.
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::Light));
        p.drawRect(r.adjusted(1, 1, 0, 0));
        if (title().isEmpty()) return;
        QString shown = qs(StripAccessKey(ss(title())));
        // The caption box starts 7 pixels in, is as wide as the stripped caption plus 4, and is
        // clipped to the frame. It is filled with the background so the border line does not cross
        // the text. The raw title is drawn with mnemonics shown, so its access key is underlined.
        QRect tr(7, 0, fm.horizontalAdvance(shown) + 4, fm.height());
        tr = tr.intersected(rect().adjusted(0, 0, -2, 0));
        p.fillRect(tr, palette().color(backgroundRole()));
        QPalette pal = palette();
        if (captionColor.isValid()) pal.setColor(QPalette::WindowText, captionColor);
        style()->drawItemText(&p, tr.adjusted(2, 0, 0, 0),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, pal, isEnabled(),
                              title(), QPalette::WindowText);
    }
};
} // namespace

Frame::Frame(ControlHost &host, std::string name, std::string caption, int index)
    : Control(host, std::move(name), index), caption_(std::move(caption)) {
    auto *g = new FrameBox(qs(caption_), host.ClientWidget());
    AttachWidget(g);
}

void Frame::SetCaption(const std::string &c) {
    caption_ = c;
    static_cast<QGroupBox *>(Widget())->setTitle(qs(c));
}

void Frame::ApplyForeColor(long c) {
    auto *g = static_cast<FrameBox *>(Widget());
    // Only the caption takes the ForeColor; the frame's palette, and so its contained controls,
    // are left alone.
    g->captionColor = ToQColor(c);
    g->update();
}

void Frame::SetBorderStyle(int b) {
    border_ = b;
    ApplyLook();
}

void Frame::ApplyLook() {
    Control::ApplyLook();
    if (auto *g = static_cast<QGroupBox *>(Widget())) g->setFlat(border_ == 0);
}

// ---- Image and PictureBox ---------------------------------------------------------

Image::Image(ControlHost &host, std::string name, int index) : Control(host, std::move(name), index) {
    auto *l = new QLabel(host.ClientWidget());
    AttachWidget(l);
}

bool Image::LoadPicture(const std::string &path) {
    QSize s;
    if (!showPicture(static_cast<QLabel *>(Widget()), path, picture_, s)) return false;
    // A loaded picture resizes the image to the picture's size unless Stretch is on. Clearing the
    // picture keeps the size.
    if (!s.isEmpty() && !stretch_)
        Move(DesignLeft(), Top(), PixelsToTwips(s.width()), PixelsToTwips(s.height()));
    return true;
}

void Image::SetStretch(bool on) {
    stretch_ = on;
    static_cast<QLabel *>(Widget())->setScaledContents(on);
}

PictureBox::PictureBox(ControlHost &host, std::string name, int index) : Control(host, std::move(name), index) {
    auto *l = new QLabel(host.ClientWidget());
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    AttachWidget(l);
}

bool PictureBox::LoadPicture(const std::string &path) {
    QSize s;
    if (!showPicture(static_cast<QLabel *>(Widget()), path, picture_, s)) return false;
    // A picture box resizes only with AutoSize on. Turning AutoSize on later does not resize it
    // until the next LoadPicture.
    if (!s.isEmpty() && autoSize_)
        Move(DesignLeft(), Top(), PixelsToTwips(s.width()), PixelsToTwips(s.height()));
    return true;
}

void PictureBox::SetAutoSize(bool on) { autoSize_ = on; }

void PictureBox::SetBorderStyle(int b) {
    border_ = b;
    static_cast<QLabel *>(Widget())->setFrameStyle(b ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
}

// ---- Line ---------------------------------------------------------------------

namespace {
class LineWidget : public QWidget {
  public:
    using QWidget::QWidget;
    // Which corners of the box the ends sit on, so the line follows the
    // box when the resizer scales it.
    bool aRight = false, aBottom = false, bRight = true, bBottom = false;
    QColor colour;
    int pen = 1;

  protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setPen(QPen(colour, pen));
        // The drawing area is shrunk by the pen width and offset by half of it, so a thick pen
        // stays inside the widget. For example, a pen of 3 gives an offset of 1.
        int w = std::max(0, width() - pen), h = std::max(0, height() - pen);
        int o = pen / 2;
        p.drawLine(QPoint(aRight ? w : 0, aBottom ? h : 0) + QPoint(o, o),
                   QPoint(bRight ? w : 0, bBottom ? h : 0) + QPoint(o, o));
    }
};
} // namespace

Line::Line(ControlHost &host, std::string name, int index) : Control(host, std::move(name), index) {
    auto *w = new LineWidget(host.ClientWidget());
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    AttachWidget(w);
    SetBorderColor(colour_);
}

void Line::SetPoints(int x1, int y1, int x2, int y2) {
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    // The box is the ends' bounding rectangle, and the flags record which corner each end sits on.
    // For example, (100,500) to (400,200) gives box 100,200 with size 300 by 300. End a is
    // bottom-left and end b is top-right.
    int l = std::min(x1, x2), t = std::min(y1, y2);
    auto *w = static_cast<LineWidget *>(Widget());
    w->aRight = x1 > x2;
    w->bRight = x2 > x1;
    w->aBottom = y1 > y2;
    w->bBottom = y2 > y1;
    Control::Move(l, t, std::abs(x2 - x1), std::abs(y2 - y1));
    w->update();
}

void Line::Move(int left, int top, int width, int height) {
    // Moving the line's box moves its ends with it.
    auto *w = static_cast<LineWidget *>(Widget());
    // The ends are rebuilt from the corner flags and the new box, so the line keeps its direction
    // while it moves or scales.
    x1_ = w->aRight ? left + width : left;
    x2_ = w->bRight ? left + width : left;
    y1_ = w->aBottom ? top + height : top;
    y2_ = w->bBottom ? top + height : top;
    Control::Move(left, top, width, height);
}

void Line::ApplyGeometry() {
    // The box is as wide as the pen at least, so a straight line shows.
    QWidget *w = Widget();
    if (!w) return;
    int pen = bw_;
    // Each side is the box size in pixels plus the pen width, and never less than the pen. A
    // horizontal line of height 0 therefore still gets one pen of height.
    w->setGeometry(TwipsToPixels(DesignLeft()), TwipsToPixels(Top()), std::max(pen, TwipsToPixels(Width()) + pen),
                   std::max(pen, TwipsToPixels(Height()) + pen));
}

void Line::SetBorderColor(long c) {
    colour_ = c;
    static_cast<LineWidget *>(Widget())->colour = ToQColor(c);
    Widget()->update();
}

void Line::SetBorderWidth(int w) {
    // The width is at least 1. Reapplying the points resizes the box for the new pen.
    bw_ = std::max(1, w);
    static_cast<LineWidget *>(Widget())->pen = bw_;
    SetPoints(x1_, y1_, x2_, y2_);
}

// ---- Timer --------------------------------------------------------------------

Timer::Timer(ControlHost &host, std::string name, int index) : Control(host, std::move(name), index) {
    // The QTimer has no parent and no widget is attached; the destructor deletes it.
    timer_ = new QTimer();
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] { Tick(); });
    AttachWidget(nullptr);
}

Timer::~Timer() { delete timer_; }

void Timer::SetInterval(int ms) {
    interval_ = ms;
    restart();
}

void Timer::SetEnabled(bool on) {
    Control::SetEnabled(on);
    restart();
}

void Timer::restart() {
    // Any change to Interval or Enabled stops the timer and starts the count again. It runs only
    // when enabled with an Interval above 0, so Interval 0 stops it.
    timer_->stop();
    if (Enabled() && interval_ > 0) timer_->start(interval_);
}

} // namespace zor
