/*
 * Implements the telnet terminal control. A private Qt widget forwards paint, key, mouse and focus
 * events to CWexTNCtrl, which joins the telnet connection to the screen model and draws that model
 * through its picture. Host bytes flow from telnet_.onData into screen_.ProcessText, and whatever
 * the screen sends back leaves through SendToHost. Saved properties pass through
 * ExchangeProperties in both directions, and scripting hosts reach the same getters and setters
 * through Invoke by dispatch id. OnDraw also sizes the window for AutoSize, shows a design-mode
 * preview and creates the scroll bar on the first paint.
 */
#include "wextn/wextnctrl.h"

#include "platform/printer/printer.h"
#include "wextn/CWexTNPropPage.h"
#include "wextn/frmAboutWexTN.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>
#include <qdrawutil.h>

#include <climits>

namespace wextn {

using zor::com::InvokeKind;
using zor::com::Variant;

namespace {

// Shown only in design mode, with the ruler, in place of the screen.
constexpr const char *kVersionText = "Qorvel Telnet Control Version 1.0";
// Eighty digits, one per column, drawn on the fourth cell row in design mode.
constexpr const char *kRuler =
    "12345678901234567890123456789012345678901234567890123456789012345678901234567890";

// The control's window: it paints what the control draws and passes the
// user's input on.
class TerminalWindow : public QWidget {
public:
    TerminalWindow(CWexTNCtrl &control, QWidget *parent) : QWidget(parent), control_(control) {
        // OnDraw fills its whole rectangle, so Qt need not erase the background before each paint.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // StrongFocus lets both Tab and a click give the terminal keyboard focus.
        setFocusPolicy(Qt::StrongFocus);
        setObjectName("WexTN");
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // The full window rectangle is passed rather than the event's region, so every paint
        // redraws everything.
        control_.OnDraw(painter, rect());
    }
    // Tab stays with the terminal.
    bool focusNextPrevChild(bool) override { return false; }
    void keyPressEvent(QKeyEvent *event) override {
        // Every key first reaches KeyDown as a key code. The text it types then follows byte by
        // byte through KeyChar, and both calls carry Qt's repeat count.
        const int keyCode = zor::KeyCodeFromQt(event->key());
        const int repeat = event->count();
        control_.KeyDown(keyCode, repeat);
        // Keys that type a character; Tab has been sent, Delete types nothing.
        if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab ||
            event->key() == Qt::Key_Delete)
            return;
        for (QChar ch : event->text()) {
            // A character without a byte in the code page is not sent.
            if (ch.unicode() == 0 || ch.unicode() > 255) continue;
            // The character's code, from 1 to 255, is sent as the byte itself, so é (233) goes out
            // as byte 233.
            control_.KeyChar(static_cast<unsigned char>(ch.unicode()), repeat);
        }
    }
    // Only the left button starts a selection; positions are window pixels rounded to whole
    // points.
    void mousePressEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton)
            control_.MouseDown(event->position().toPoint().x(), event->position().toPoint().y());
    }
    void mouseMoveEvent(QMouseEvent *event) override {
        // Moves are passed on whatever buttons are held.
        control_.MouseMove(event->position().toPoint().x(), event->position().toPoint().y());
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        // Only a left release ends the drag started in mousePressEvent.
        if (event->button() == Qt::LeftButton) control_.MouseUp();
    }
    void focusInEvent(QFocusEvent *) override { control_.FocusIn(); }
    void focusOutEvent(QFocusEvent *) override { control_.FocusOut(); }

private:
    // The control's destructor deletes this window if it still exists, so the window never
    // outlives the control it calls.
    CWexTNCtrl &control_;
};

// A 16-bit value from a dispatch argument.
long ShortArg(const Variant &arg, int16_t &value) {
    bool ok = false;
    const long n = arg.ToLong(&ok);
    // A value that cannot be read as a number is a type mismatch, and this is tested before the
    // range.
    if (!ok) return zor::com::kErrTypeMismatch;
    // Values outside -32768 to 32767, such as 40000, give an overflow error and leave value
    // unchanged.
    if (n < SHRT_MIN || n > SHRT_MAX) return zor::com::kErrOverflow;
    value = static_cast<int16_t>(n);
    return zor::com::kOk;
}

} // namespace

CWexTNCtrl::CWexTNCtrl() {
    // The width comes from the current style's metric and replaces the header default of 16.
    ScrollBarWidth = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The screen draws into picture_, which OnDraw then paints.
    screen_.SetPainter(&picture_);
    // Bytes the screen produces for the host leave through SendToHost.
    screen_.SetSender([this](const std::string &reply) { SendToHost(reply); });
    // Each block the connection receives is handed to the screen model as it arrives.
    telnet_.onData = [this](std::string_view data) { screen_.ProcessText(data); };
    telnet_.onClosed = [this] { HostClosed(); };
    // A trim renumbers the lines that stay: the selection keeps to its text.
    screen_.onLinesDropped = [this](int dropped) {
        if (SelAnchorLine > 0) SelAnchorLine = std::max(SelAnchorLine - dropped, 1);
        if (SelEndLine > 0) SelEndLine = std::max(SelEndLine - dropped, 1);
    };
    telnet_.windowSize = [this](int &columns, int &rows) {
        // Read at the moment telnet asks, so it reports the geometry as it is after any later
        // change.
        columns = screen_.Columns;
        rows = screen_.Rows;
    };
    // Same starting font as InitNew; ApplyFont turns the point size into pixels.
    font_.Name = "Courier New";
    font_.Size = 9;
    ApplyFont();
    ApplyColours();
    // The picture's cell grid must match the screen's columns and rows before the first paint.
    picture_.SetCells(screen_.Columns, screen_.Rows);
}

CWexTNCtrl::~CWexTNCtrl() {
    // Members are destroyed in reverse order, picture_ before screen_, so the screen's pointer to
    // the picture is cleared first.
    screen_.SetPainter(nullptr);
    // The QPointer is null if the parent already deleted the window; otherwise the control deletes
    // it here.
    if (window_) delete window_.data();
}

QWidget *CWexTNCtrl::CreateControlWindow(QWidget *parent) {
    // Created once; later calls return the same window and ignore parent.
    if (!window_) {
        window_ = new TerminalWindow(*this, parent);
        // The picture learns its window only here and has none before this call.
        picture_.SetWindow(window_);
    }
    return window_;
}

QWidget *CWexTNCtrl::Window() const {
    return window_;
}
QScrollBar *CWexTNCtrl::ScrollBar() const {
    return scrollBar_;
}

// ---------------------------------------------------------------- properties

void CWexTNCtrl::InitNew() {
    // An empty bag makes every exchange take its fallback: port 23, 80 by 24 cells, 500 lines and
    // the listed colours. The empty Font entry leaves font_ untouched, so the font is reset below.
    zor::com::PropertyBag empty;
    ExchangeProperties(empty, true);
    font_ = zor::FontSpec{};
    font_.Name = "Courier New";
    font_.Size = 9;
    ApplyFont();
    foreColor_ = foreColorCopy_;
    backColor_ = backColorCopy_;
    ApplyColours();
    Redraw();
}

void CWexTNCtrl::LoadProperties(const zor::com::PropertyBag &bag) {
    // ExchangeProperties takes a mutable bag for both directions, so the const input is copied.
    zor::com::PropertyBag copy = bag;
    ExchangeProperties(copy, true);
    Redraw();
}

void CWexTNCtrl::SaveProperties(zor::com::PropertyBag &bag) {
    ExchangeProperties(bag, false);
    // Only a save clears Modified; a load leaves it as it was.
    Modified = false;
}

// Saves or loads the persisted properties, in their order and under their names.
void CWexTNCtrl::ExchangeProperties(zor::com::PropertyBag &bag, bool loading) {
    // The version is written only on save; a load never checks it.
    if (!loading) bag.Version = 0x00010000; // 1.0
    // One lambda serves both directions. The fallback is used only when loading, where it is
    // passed to Read as the default.
    auto exchange = [&](const char *name, auto &member, auto fallback) {
        using T = std::decay_t<decltype(member)>;
        if (!loading) {
            // Strings and bools are written as themselves; every other member is widened to long.
            if constexpr (std::is_same_v<T, std::string>)
                bag.Write(name, Variant(member));
            else if constexpr (std::is_same_v<T, bool>)
                bag.Write(name, Variant(member));
            else
                bag.Write(name, Variant(static_cast<long>(member)));
            return;
        }
        const Variant v = bag.Read(name, Variant(fallback));
        // On load the Variant is converted back to the member's own type, with numbers going by
        // way of long.
        if constexpr (std::is_same_v<T, std::string>)
            member = v.ToString();
        else if constexpr (std::is_same_v<T, bool>)
            member = v.ToBool();
        else
            member = static_cast<T>(v.ToLong());
    };
    // The stock properties first.
    exchange("BackColor", backColor_, 0xFFFFFFL);
    exchange("ForeColor", foreColor_, 0xFF0000L);
    if (loading) {
        // The font is stored as one string; an empty or absent entry keeps the current font_.
        const std::string font = bag.Read("Font", Variant("")).ToString();
        if (!font.empty()) {
            // name;size;bold;italic;underline;strikethrough
            zor::FontSpec spec;
            std::vector<std::string> parts;
            size_t start = 0;
            // Splits at every semicolon. "Courier New;9;0;1;0;0" gives six parts, while "Arial"
            // gives one and keeps FontSpec's default size and styles.
            for (size_t at; (at = font.find(';', start)) != std::string::npos; start = at + 1)
                parts.push_back(font.substr(start, at - start));
            parts.push_back(font.substr(start));
            spec.Name = parts[0];
            if (parts.size() > 1) spec.Size = Variant(parts[1]).ToDouble();
            // Style flags are read only when all six fields are present, and each is on only for
            // exactly "1".
            if (parts.size() > 5) {
                spec.Bold = parts[2] == "1";
                spec.Italic = parts[3] == "1";
                spec.Underline = parts[4] == "1";
                spec.Strikethrough = parts[5] == "1";
            }
            font_ = spec;
        }
    } else {
        char size[32];
        // %g gives the shortest form: 9.0 is written as "9" and 10.5 as "10.5".
        std::snprintf(size, sizeof size, "%g", font_.Size);
        bag.Write("Font", Variant(font_.Name + ";" + size + ";" + (font_.Bold ? "1" : "0") + ";" +
                                  (font_.Italic ? "1" : "0") + ";" + (font_.Underline ? "1" : "0") +
                                  ";" + (font_.Strikethrough ? "1" : "0")));
    }
    // Geometry lives in screen_, so it is copied into locals that exchange can read or fill; on
    // load they are applied below.
    int16_t rows = Rows();
    int16_t columns = Columns();
    int16_t lines = Lines();
    exchange("Host", host_, std::string());
    // Each fallback carries the member's own type, here int16_t, into the Variant.
    exchange("Port", port_, int16_t{23});
    exchange("AutoSize", autoSize_, true);
    exchange("Rows", rows, int16_t{24});
    exchange("Columns", columns, int16_t{80});
    exchange("Lines", lines, int16_t{500});
    exchange("SelectedForecolor", selectedForecolor_, 0xFFFFFFL);
    exchange("SelectedBackcolor", selectedBackcolor_, 0x000000L);
    exchange("BoldColor", boldColor_, 0x000000L);
    exchange("RVBoldColor", rvBoldColor_, 0xFFFFFFL);
    if (loading) {
        // A screen needs at least one cell; the scroll-back its floor.
        screen_.Columns = std::max<int>(columns, 1);
        screen_.Lines = std::max<int>(lines, 50);
        screen_.SetRows(std::max<int>(rows, 1));
        // The picture grid and scroll bar follow the new geometry, and the bar is put at Lines,
        // its bottom.
        picture_.SetCells(screen_.Columns, screen_.Rows);
        SetScrollBar(screen_.Lines);
        // The copies keep the loaded colours, and InitNew sets the live colours from them.
        foreColorCopy_ = foreColor_;
        backColorCopy_ = backColor_;
        ApplyFont();
        ApplyColours();
    }
}

void CWexTNCtrl::SetHost(const std::string &host) {
    // Ignored while connected, with no error; Modified is set only when the put takes effect.
    if (Connected) return;
    host_ = host;
    Modified = true;
}

void CWexTNCtrl::SetPort(int16_t port) {
    if (Connected) return;
    port_ = port;
    Modified = true;
}

void CWexTNCtrl::SetAutoSize(bool on) {
    if (Connected) return;
    autoSize_ = on;
    Modified = true;
    // Repaints so that OnDraw can resize the window when AutoSize is on.
    Redraw();
}

void CWexTNCtrl::SetColumns(int16_t columns) {
    // A screen without a cell cannot be shown.
    if (Connected || columns < 1) return;
    screen_.Columns = columns;
    // The picture's grid follows, so cells line up with the new width.
    picture_.SetCells(screen_.Columns, screen_.Rows);
    Modified = true;
    Redraw();
}

void CWexTNCtrl::SetRows(int16_t rows) {
    if (Connected || rows < 1) return;
    screen_.SetRows(rows);
    picture_.SetCells(screen_.Columns, screen_.Rows);
    Modified = true;
    Redraw();
}

void CWexTNCtrl::SetLines(int16_t lines) {
    if (Connected) return;
    // Values below 50 are raised to 50, so a put of 10 stores 50.
    screen_.Lines = std::max<int>(lines, 50);
    Modified = true;
    // The bar's range follows; its bottom stands for the live screen.
    SetScrollBar(screen_.Lines);
}

void CWexTNCtrl::SetSelectedForecolor(long colour) {
    // Selection colours are refused while connected; the bold colours below are not.
    if (Connected) return;
    selectedForecolor_ = colour;
    Modified = true;
    ApplyColours();
}

void CWexTNCtrl::SetSelectedBackcolor(long colour) {
    if (Connected) return;
    selectedBackcolor_ = colour;
    Modified = true;
    ApplyColours();
}

void CWexTNCtrl::SetBoldColor(long colour) {
    // Accepted even while connected. No repaint is requested, so the change shows on the next
    // paint.
    boldColor_ = colour;
    Modified = true;
    ApplyColours();
}

void CWexTNCtrl::SetRVBoldColor(long colour) {
    rvBoldColor_ = colour;
    Modified = true;
    ApplyColours();
}

void CWexTNCtrl::SetForeColor(long colour) {
    foreColor_ = foreColorCopy_ = colour;
    Modified = true;
    ApplyColours();
    Redraw();
}

void CWexTNCtrl::SetBackColor(long colour) {
    backColor_ = backColorCopy_ = colour;
    Modified = true;
    ApplyColours();
    Redraw();
}

void CWexTNCtrl::SetFont(const zor::FontSpec &font) {
    // The whole spec is replaced, then turned into a Qt font and measured again.
    font_ = font;
    Modified = true;
    ApplyFont();
    Redraw();
}

void CWexTNCtrl::ApplyColours() {
    // Only the picture's colour table is updated; callers that need a repaint call Redraw.
    picture_.colours.fore = ColourOf(foreColor_);
    picture_.colours.back = ColourOf(backColor_);
    picture_.colours.bold = ColourOf(boldColor_);
    picture_.colours.reverseBold = ColourOf(rvBoldColor_);
    picture_.colours.selectedFore = ColourOf(selectedForecolor_);
    picture_.colours.selectedBack = ColourOf(selectedBackcolor_);
}

void CWexTNCtrl::ApplyFont() {
    // A font that is not installed is drawn in the installed one of the same metrics.
    const std::string family = zor::printer::ResolveFontFamily(font_.Name);
    QFont font(QString::fromStdString(family));
    // Points become pixels at 96 per inch, rounded: 9 pt gives 12 px, and 10 pt gives 13 px (13.33
    // + 0.5). The result is never below 1.
    font.setPixelSize(std::max(1, static_cast<int>(font_.Size * 96.0 / 72.0 + 0.5)));
    font.setBold(font_.Bold);
    font.setItalic(font_.Italic);
    font.setUnderline(font_.Underline);
    font.setStrikeOut(font_.Strikethrough);
    // TypeWriter asks for a fixed-pitch match if the family cannot be found. Kerning off keeps
    // each character's advance equal, so text stays on the cell grid.
    font.setStyleHint(QFont::TypeWriter);
    font.setKerning(false);
    // Crisp cells: every pixel of a glyph in the text colour.
    font.setStyleStrategy(QFont::NoAntialias);
    picture_.SetFont(font, family);
    // Cell width and height are recomputed from the new font, and WantedWidth and WantedHeight use
    // them.
    picture_.Measure();
}

void CWexTNCtrl::Redraw() {
    // Schedules a paint; before CreateControlWindow there is nothing to update.
    if (window_) window_->update();
}

std::string CWexTNCtrl::ScreenText() const {
    // Lines are numbered from 1; with none, the text is empty.
    if (screen_.LineCount == 0) return {};
    // While the scroll-back is being viewed, the visible view is copied rather than the live
    // screen.
    const int top = screen_.Viewing ? screen_.ViewTop : screen_.ScreenTop;
    const int bottom = screen_.Viewing ? screen_.ViewBottom : screen_.ScreenBottom;
    std::string text;
    // The bottom is clamped to the lines that exist. Lines are joined by CR LF, with none after
    // the last.
    for (int n = top; n <= std::min(bottom, screen_.LineCount); ++n) {
        if (!text.empty()) text += "\r\n";
        text += screen_.LineText(n);
    }
    return text;
}

std::string CWexTNCtrl::BufferText() const {
    std::string text;
    for (int n = 1; n <= screen_.LineCount; ++n) {
        if (!text.empty()) text += "\r\n";
        text += screen_.LineText(n);
    }
    return text;
}

int16_t CWexTNCtrl::LineCount() const {
    // Clamped to 32767 to fit the 16-bit result.
    return static_cast<int16_t>(std::min(screen_.LineCount, static_cast<int>(SHRT_MAX)));
}

// ---------------------------------------------------------------- dispatch

long CWexTNCtrl::Invoke(long dispid, InvokeKind kind, std::vector<Variant> &args, Variant &result) {
    using zor::com::kErrBadParamCount;
    using zor::com::kErrMemberNotFound;
    using zor::com::kErrTypeMismatch;
    using zor::com::kOk;
    const bool get = kind == InvokeKind::PropertyGet;
    const bool put = kind == InvokeKind::PropertyPut;
    // A put needs exactly one value; gets have no count check.
    if (put && args.size() != 1) return kErrBadParamCount;

    // A put goes through ShortArg's range check and then the setter. The setter may still ignore
    // the value, for example while connected, yet the call returns kOk.
    auto shortProperty = [&](int16_t value, void (CWexTNCtrl::*setter)(int16_t)) -> long {
        if (get) {
            result = Variant(static_cast<long>(value));
            return kOk;
        }
        // A method call on a property finds no member.
        if (!put) return kErrMemberNotFound;
        int16_t n = 0;
        if (long rc = ShortArg(args[0], n)) return rc;
        (this->*setter)(n);
        return kOk;
    };
    // Colours take any long, with no range check.
    auto colourProperty = [&](long value, void (CWexTNCtrl::*setter)(long)) -> long {
        if (get) {
            result = Variant(value);
            return kOk;
        }
        if (!put) return kErrMemberNotFound;
        bool ok = false;
        const long colour = args[0].ToLong(&ok);
        if (!ok) return kErrTypeMismatch;
        (this->*setter)(colour);
        return kOk;
    };
    // The value is built before the call even for a put, which is then refused with error 383.
    auto readOnly = [&](Variant value) -> long {
        if (put) return kCtlErrSetNotSupported;
        if (!get) return kErrMemberNotFound;
        result = std::move(value);
        return kOk;
    };

    switch (dispid) {
    case DispidHost:
        if (get) {
            result = Variant(host_);
            return kOk;
        }
        if (!put) return kErrMemberNotFound;
        // Any argument is taken in its string form, with no type check.
        SetHost(args[0].ToString());
        return kOk;
    case DispidPort:
        return shortProperty(port_, &CWexTNCtrl::SetPort);
    case DispidAutoSize:
        if (get) {
            result = Variant(autoSize_);
            return kOk;
        }
        if (!put) return kErrMemberNotFound;
        {
            bool ok = false;
            const bool on = args[0].ToBool(&ok);
            if (!ok) return kErrTypeMismatch;
            SetAutoSize(on);
        }
        return kOk;
    case DispidColumns:
        // The current value is passed for both get and put; a put does not use it.
        return shortProperty(Columns(), &CWexTNCtrl::SetColumns);
    case DispidRows:
        return shortProperty(Rows(), &CWexTNCtrl::SetRows);
    case DispidLines:
        return shortProperty(Lines(), &CWexTNCtrl::SetLines);
    case DispidSelectedForecolor:
        return colourProperty(selectedForecolor_, &CWexTNCtrl::SetSelectedForecolor);
    case DispidSelectedBackcolor:
        return colourProperty(selectedBackcolor_, &CWexTNCtrl::SetSelectedBackcolor);
    case DispidBoldColor:
        return colourProperty(boldColor_, &CWexTNCtrl::SetBoldColor);
    case DispidRVBoldColor:
        return colourProperty(rvBoldColor_, &CWexTNCtrl::SetRVBoldColor);
    case DispidIsTextSelected:
        return readOnly(Variant(IsTextSelected()));
    case DispidScreenText:
        return readOnly(Variant(ScreenText()));
    case DispidBufferText:
        return readOnly(Variant(BufferText()));
    case DispidSelectedText:
        return readOnly(Variant(SelectedText()));
    case DispidLineCount:
        return readOnly(Variant(static_cast<long>(LineCount())));
    case DispidBackColor:
        return colourProperty(backColor_, &CWexTNCtrl::SetBackColor);
    case DispidForeColor:
        return colourProperty(foreColor_, &CWexTNCtrl::SetForeColor);
    // Get and put carry only the font name; size and styles are kept from the current font.
    case DispidFont:
        if (get) {
            result = Variant(font_.Name);
            return kOk;
        }
        if (!put) return kErrMemberNotFound;
        {
            zor::FontSpec font = font_;
            font.Name = args[0].ToString();
            SetFont(font);
        }
        return kOk;
    case DispidConnect:
    case DispidDisconnect:
        // Connect and Disconnect must be called as methods with no arguments, and the result is
        // their bool.
        if (kind != InvokeKind::Method) return kErrMemberNotFound;
        if (!args.empty()) return kErrBadParamCount;
        result = Variant(dispid == DispidConnect ? Connect() : Disconnect());
        return kOk;
    case DispidClearSelection:
        if (kind != InvokeKind::Method) return kErrMemberNotFound;
        ClearSelection();
        return kOk;
    case DispidSendString:
        if (kind != InvokeKind::Method) return kErrMemberNotFound;
        // SendString needs exactly one argument, read as a string.
        if (args.size() != 1) return kErrBadParamCount;
        SendString(args[0].ToString());
        return kOk;
    case DispidAboutBox:
        if (kind != InvokeKind::Method) return kErrMemberNotFound;
        if (!args.empty()) return kErrBadParamCount;
        AboutBox();
        return kOk;
    default:
        return kErrMemberNotFound;
    }
}

// ---------------------------------------------------------------- drawing

int CWexTNCtrl::WantedWidth() const {
    // Cells plus the scroll bar plus 4 for the 2-pixel frame on each side: 80 columns of 7 px with
    // a 16 px bar gives 580.
    return screen_.Columns * picture_.CellWidth + ScrollBarWidth + 4;
}

int CWexTNCtrl::WantedHeight() const {
    // Half a cell is added below the rows: 24 rows of 12 px gives 288 + 6 = 294.
    return screen_.Rows * picture_.CellHeight + picture_.CellHeight / 2;
}

void CWexTNCtrl::OnDraw(QPainter &painter, const QRect &bounds) {
    // Measured first, because the cell size feeds the wanted size and the layout.
    picture_.Measure();
    int width = bounds.width();
    int height = bounds.height();
    if (autoSize_) {
        const int wantedWidth = WantedWidth();
        const int wantedHeight = WantedHeight();
        // Uses the site's size when hosted, otherwise the window's own. window_ is used without a
        // null test, so a window must exist here.
        const int currentWidth = site_ ? site_->SiteWidth() : window_->width();
        const int currentHeight = site_ ? site_->SiteHeight() : window_->height();
        // A mismatch requests the wanted size and only clears the background, so nothing is drawn
        // at the wrong size.
        if (currentWidth != wantedWidth || currentHeight != wantedHeight) {
            // The resize brings a new paint.
            if (site_)
                site_->RequestSize(wantedWidth, wantedHeight);
            else
                window_->resize(wantedWidth, wantedHeight);
            painter.fillRect(bounds, ColourOf(backColor_));
            return;
        }
    }
    painter.fillRect(bounds, ColourOf(backColor_));
    // A sunken two-pixel frame, which is why the design text and the wash start at 2.
    qDrawWinPanel(&painter, bounds, window_->palette(), true);

    // Design mode shows the version and ruler instead of a screen, in the chosen font and colours.
    if (!UserMode()) {
        painter.setFont(picture_.TextFont());
        painter.setBackgroundMode(Qt::OpaqueMode);
        painter.setBackground(ColourOf(backColor_));
        painter.setPen(ColourOf(foreColor_));
        const QFontMetrics metrics(picture_.TextFont());
        painter.drawText(2, 2 + metrics.ascent(), kVersionText);
        painter.drawText(2, 3 * picture_.CellHeight + 2 + metrics.ascent(), kRuler);
    }

    // Placed along the right edge inside the frame, 2 px from the top and bottom.
    const QRect barPlace(width - ScrollBarWidth, 2, ScrollBarWidth, height - 4);
    // Made on the first paint as a child of the window, with range 1 to Lines and its value at
    // Lines, the bottom that stands for the live screen.
    if (!scrollBar_) {
        scrollBar_ = new QScrollBar(Qt::Vertical, window_);
        scrollBar_->setObjectName("ScrollBar");
        scrollBar_->setFocusPolicy(Qt::NoFocus);
        scrollBar_->setRange(1, screen_.Lines);
        scrollBar_->setValue(screen_.Lines);
        scrollBar_->setGeometry(barPlace);
        // scrollPosition_ mirrors the bar, and the action handler below resets the bar to it.
        scrollPosition_ = screen_.Lines;
        // Each bar action becomes one OnVScroll code; a drag passes the slider's position with
        // ThumbTrack.
        QObject::connect(scrollBar_, &QScrollBar::actionTriggered, scrollBar_, [this](int action) {
            switch (action) {
            case QAbstractSlider::SliderSingleStepSub:
                OnVScroll(LineUp, 0);
                break;
            case QAbstractSlider::SliderSingleStepAdd:
                OnVScroll(LineDown, 0);
                break;
            case QAbstractSlider::SliderPageStepSub:
                OnVScroll(PageUp, 0);
                break;
            case QAbstractSlider::SliderPageStepAdd:
                OnVScroll(PageDown, 0);
                break;
            case QAbstractSlider::SliderMove:
                OnVScroll(ThumbTrack, scrollBar_->sliderPosition());
                break;
            // Other actions, such as jumps to either end, are ignored.
            default:
                break;
            }
            // The bar shows the position the control chose.
            scrollBar_->setSliderPosition(scrollPosition_);
        });
        scrollBar_->show();
    } else if (scrollBar_->geometry() != barPlace) {
        scrollBar_->setGeometry(barPlace);
    }

    if (UserMode()) {
        // FirstPaint is cleared only on the first paint in user mode.
        if (picture_.FirstPaint) {
            picture_.FirstPaint = false;
            // Focus that came before this paint gets its caret now.
            if (screen_.HasFocus && !screen_.Viewing) MakeCaret();
        }
        picture_.PaintScreen(painter);
        // The screen of a session the host ended shows faded.
        if (ended_) {
            QColor wash = ColourOf(backColor_);
            // Alpha 160 of 255 lays the background colour over the cells, so the last screen shows
            // dimmed.
            wash.setAlpha(160);
            // Covers the cell area plus 2 px, starting from the frame's inner corner.
            painter.fillRect(QRect(2, 2, screen_.Columns * picture_.CellWidth + 2,
                                   screen_.Rows * picture_.CellHeight),
                             wash);
        }
        // The caret is a 2 px bar one cell high in the text colour, drawn last so it sits above
        // the wash.
        if (picture_.CaretShown)
            painter.fillRect(QRect(picture_.CaretPosition, QSize(2, picture_.CellHeight)),
                             ColourOf(foreColor_));
    }
}

// ---------------------------------------------------------------- dialogs

void CWexTNCtrl::AboutBox() {
    ShowAboutBox();
}

void CWexTNCtrl::ShowPropertyPages() {
    ShowPropertyPage(*this);
}

} // namespace wextn
