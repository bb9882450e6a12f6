// The interpreter: the host's text cut at the escape character into plain
// text, written line by line, and sequences, acted on through one table.
#include "wextn/screen.h"

#include "wextn/textroutines.h"

#include <algorithm>
#include <cstdio>

namespace wextn {

namespace {

constexpr char kEsc = 27;
constexpr char kBel = 7;
constexpr char kBs = 8;
constexpr char kLf = 10;
constexpr char kFf = 12;
constexpr char kCr = 13;

// The whole number at the start of the text (0 when it starts otherwise).
int LeadingNumber(std::string_view text) {
    int n = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') break;
        n = std::min(n * 10 + (ch - '0'), 99999);
    }
    return n;
}

// "ESC [" ends at its first character from "@" to "~".
bool IsControlFinal(char ch) {
    return ch >= '@' && ch <= '~';
}

} // namespace

// One row per sequence the terminal acts on: the introducer ("[", "(", or
// 0 for the two-character codes), the final character and the operation.
// A sequence not listed here ends where a terminal ends it and does nothing.
struct Screen::Sequence {
    char introducer;
    char final;
    void (Screen::*action)();
};

const Screen::Sequence Screen::kSequences[] = {
    {'[', 'A', &Screen::CursorUp},         {'[', 'B', &Screen::CursorDown},
    {'[', 'C', &Screen::CursorForward},    {'[', 'D', &Screen::CursorBack},
    {'[', 'H', &Screen::CursorPosition},   {'[', 'K', &Screen::EraseInLine},
    {'[', 'J', &Screen::EraseInDisplay},   {'[', 'r', &Screen::SetScrollRegion},
    {'[', 'm', &Screen::SetRendition},     {'[', 'n', &Screen::StatusReport},
    {'[', 'c', &Screen::DeviceAttributes}, {0, 'D', &Screen::Index},
    {0, 'M', &Screen::ReverseIndex},       {0, 'Z', &Screen::AttributesReply},
    {0, '7', &Screen::SaveCursor},         {0, '8', &Screen::RestoreCursor},
    {'(', '0', &Screen::LineDrawingOn},    {'(', 'B', &Screen::LineDrawingOff},
};

void Screen::ProcessText(std::string_view received) {
    const std::string kept = KeepPrintable(received);
    std::string_view text = kept;
    if (InEscape) {
        text = ParseEscape(text);
        if (InEscape) {
            ProcessPlainText(text);
            return;
        }
    }
    for (long at = FindFrom(text, std::string_view(&kEsc, 1), 0); at >= 0;
         at = FindFrom(text, std::string_view(&kEsc, 1), 0)) {
        InEscape = true;
        ProcessPlainText(text.substr(0, static_cast<size_t>(at)));
        text = ParseEscape(text.substr(static_cast<size_t>(at) + 1));
    }
    ProcessPlainText(text);
}

// Takes the characters of the open sequence from the text; returns what
// follows the sequence (empty while it is still open).
std::string_view Screen::ParseEscape(std::string_view text) {
    if (text.empty() || !InEscape) return text;
    size_t i = 0;
    if (EscIntroducer.empty()) {
        const char first = text[i++];
        if (first == '[' || first == '(' || first == ')' || first == '#') {
            EscIntroducer.assign(1, first);
        } else {
            // A two-character sequence.
            EscIntroducer.assign(1, first);
            EscFinal.clear();
            InEscape = false;
            ExecuteEscape();
            EscIntroducer.clear();
            EscParams.clear();
            return text.substr(i);
        }
    }
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        // The character sets take exactly one character after their introducer.
        if (EscIntroducer != "[" || IsControlFinal(ch)) {
            EscFinal.assign(1, ch);
            InEscape = false;
            ExecuteEscape();
            EscIntroducer.clear();
            EscParams.clear();
            EscFinal.clear();
            return text.substr(i + 1);
        }
        EscParams += ch;
    }
    return {};
}

void Screen::ExecuteEscape() {
    char introducer = 0;
    char final = 0;
    if (EscIntroducer == "[" || EscIntroducer == "(") {
        introducer = EscIntroducer[0];
        if (!EscFinal.empty()) final = EscFinal[0];
    } else if (EscIntroducer.size() == 1 && EscIntroducer != ")" && EscIntroducer != "#") {
        final = EscIntroducer[0];
    }
    if (!final) return;
    for (const Sequence &s : kSequences) {
        if (s.introducer == introducer && s.final == final) {
            (this->*s.action)();
            return;
        }
    }
}

int Screen::CountParameter() const {
    const int n = LeadingNumber(EscParams);
    return n == 0 ? 1 : n;
}

void Screen::PlaceCursor(int column, int row) {
    WrapPending = false;
    MoveCursor(column, row);
}

void Screen::CursorUp() {
    PlaceCursor(CursorColumn, CursorRow - CountParameter());
}
void Screen::CursorDown() {
    PlaceCursor(CursorColumn, CursorRow + CountParameter());
}
// Forward and back stop at the edges of the row.
void Screen::CursorForward() {
    PlaceCursor(std::min(CursorColumn + CountParameter(), Columns), CursorRow);
}
void Screen::CursorBack() {
    PlaceCursor(std::max(CursorColumn - CountParameter(), 1), CursorRow);
}

void Screen::CursorPosition() {
    const int row = LeadingNumber(GetPiece(EscParams, ";", 1));
    const int column = LeadingNumber(GetPiece(EscParams, ";", 2));
    PlaceCursor(column == 0 ? 1 : column, row == 0 ? 1 : row);
}

void Screen::EraseInLine() {
    if (EscParams.empty() || EscParams == "0") EraseToLineEnd();
}

void Screen::EraseInDisplay() {
    EraseDisplay(EscParams);
}

void Screen::SetScrollRegion() {
    int top = 1;
    int bottom = Rows;
    if (!EscParams.empty()) {
        top = LeadingNumber(GetPiece(EscParams, ";", 1));
        bottom = LeadingNumber(GetPiece(EscParams, ";", 2));
        if (top <= 0) top = 1;
        if (bottom <= 0) bottom = Rows;
    }
    // The region stays on the screen; one without room to scroll is refused.
    top = std::min(top, Rows);
    bottom = std::min(bottom, Rows);
    if (top >= bottom) return;
    ScrollTop = top;
    ScrollBottom = bottom;
}

void Screen::SetRendition() {
    const std::string params = EscParams.empty() ? std::string("0") : EscParams;
    const long count = PieceNo(params, ";");
    for (int i = 1; i <= count; ++i) {
        const std::string piece = GetPiece(params, ";", i);
        if (piece == "0") {
            ReverseVideo = false;
            Bold = false;
        } else if (piece == "7") {
            ReverseVideo = true;
        } else if (piece == "1") {
            Bold = true;
        }
    }
}

void Screen::StatusReport() {
    if (EscParams == "6") {
        char reply[32];
        // A row below the screen (a line end not yet scrolled) is reported as the last row.
        std::snprintf(reply, sizeof reply, "%c[%d;%dR", kEsc, std::clamp(CursorRow, 1, Rows),
                      std::clamp(CursorColumn, 1, Columns));
        SendReply(reply);
    } else if (EscParams == "5") {
        SendReply(std::string(1, kEsc) + "[0n");
    }
}

void Screen::DeviceAttributes() {
    if (EscParams.empty() || EscParams == "0") AttributesReply();
}

void Screen::AttributesReply() {
    SendReply(std::string(1, kEsc) + "[?1;0c");
}

void Screen::SaveCursor() {
    SavedColumn = CursorColumn;
    SavedRow = CursorRow;
}

void Screen::RestoreCursor() {
    PlaceCursor(SavedColumn, SavedRow);
}
void Screen::LineDrawingOn() {
    LineDrawing = true;
}
void Screen::LineDrawingOff() {
    LineDrawing = false;
}

void Screen::SendReply(const std::string &reply) {
    if (send_) send_(reply);
}

// Lines end at CR LF or a lone LF; a lone CR returns to column 1 of its row.
void Screen::ProcessPlainText(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != kLf) continue;
        size_t end = i > start && text[i - 1] == kCr ? i - 1 : i;
        lines.push_back(text.substr(start, end - start));
        start = i + 1;
    }
    lines.push_back(text.substr(start));

    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string line = RemoveBells(lines[n]);
        std::string_view rest = line;
        // Every form feed: the text before it is written, then the screen
        // goes to scroll-back and the text after it starts at the top.
        for (size_t ff = rest.find(kFf); ff != std::string_view::npos; ff = rest.find(kFf)) {
            WriteRow(rest.substr(0, ff), false);
            EraseDisplay("2");
            PlaceCursor(1, 1);
            rest = rest.substr(ff + 1);
        }
        WriteRow(rest, n + 1 < lines.size());
    }
}

// Text of one row: a lone CR returns to column 1 of the row; `endsLine`
// moves to the next row after the text.
void Screen::WriteRow(std::string_view rest, bool endsLine) {
    for (;;) {
        const size_t cr = rest.find(kCr);
        std::string_view segment = rest.substr(0, cr);
        if (segment.find(kBs) != std::string_view::npos) segment = ApplyBackspaces(segment);
        segment = WrapText(segment);
        if (cr != std::string_view::npos) {
            WriteText(CursorColumn, CursorRow, std::string(segment));
            CarriageReturn();
            rest = rest.substr(cr + 1);
            continue;
        }
        if (endsLine)
            WriteLine(std::string(segment));
        else
            WriteText(CursorColumn, CursorRow, std::string(segment));
        return;
    }
}

std::string Screen::RemoveBells(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (char ch : line) {
        if (ch == kBel)
            painter_->Beep();
        else
            out += ch;
    }
    return out;
}

std::string_view Screen::ApplyBackspaces(std::string_view line) {
    for (size_t bs = line.find(kBs); bs != std::string_view::npos; bs = line.find(kBs)) {
        // The text before it wraps as any text does (which moves the cursor).
        const std::string rest(WrapText(line.substr(0, bs)));
        WriteText(CursorColumn, CursorRow, rest);
        // From the last column, whether or not a character waits to wrap,
        // one step back is the column before it. Column 0 after a backspace
        // in column 1: the next write starts at column 1 again.
        WrapPending = false;
        CursorColumn -= 1;
        line = line.substr(bs + 1);
    }
    return line;
}

std::string_view Screen::WrapText(std::string_view line) {
    if (line.empty()) return line;
    // The character waiting in the last column moves the cursor on first.
    if (WrapPending) WriteLine(std::string());
    size_t room = static_cast<size_t>(Columns - std::max(CursorColumn, 1) + 1);
    while (line.size() > room) {
        WriteLine(std::string(line.substr(0, room)));
        line = line.substr(room);
        room = static_cast<size_t>(Columns);
    }
    return line;
}

void Screen::CarriageReturn() {
    PlaceCursor(1, CursorRow);
}

std::string Screen::TranslateLineDrawing(std::string_view text) const {
    std::string out(text);
    if (painter_->FontFace() == "DECVT") {
        for (char &ch : out) {
            unsigned char b = static_cast<unsigned char>(ch);
            if (b > 96) ch = static_cast<char>(b - 96);
        }
        return out;
    }
    for (char &ch : out) {
        switch (ch) {
        case 'q':
        case 'w':
        case 'v':
            ch = '=';
            break;
        case 'x':
            ch = '|';
            break;
        case 'j':
        case 'k':
        case 'l':
        case 'm':
            ch = ' ';
            break;
        default:
            break;
        }
    }
    return out;
}

} // namespace wextn
