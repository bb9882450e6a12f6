// Streams recorded from full-screen programs of our own (streams/*.py,
// recorded by streams/record.sh on an 80x24 terminal) give the screen that a
// reference terminal showed, however the network cuts them into blocks.
#include "screen_support.h"

#include "wextn/screen.h"
#include "wextn/telnet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace wextn;
using namespace wextn::testing;

struct Recorded {
    std::string name;
    std::string bytes;
    std::vector<std::string> rows; // trailing blanks and empty rows cut
    int column = 0;
    int row = 0;
};

std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Recorded Load(const std::string &name) {
    const char *source = std::getenv("ZOR_SOURCE_DIR");
    const std::string base = std::string(source ? source : ".") + "/wextn/tests/streams/" + name;
    Recorded r;
    r.name = name;
    r.bytes = ReadFile(base + ".bytes");
    std::istringstream screen(ReadFile(base + ".screen"));
    for (std::string line; std::getline(screen, line);) {
        if (line.rfind("cursor ", 0) == 0) {
            std::istringstream(line.substr(7)) >> r.column >> r.row;
            continue;
        }
        r.rows.push_back(line);
    }
    while (!r.rows.empty() && r.rows.back().empty())
        r.rows.pop_back();
    return r;
}

class RecordedStreams : public ::testing::TestWithParam<const char *> {};

// The host's side of the telnet negotiation comes first, as a host sends it.
std::string Negotiation() {
    const unsigned char n[] = {255, 251, 1,  255, 251, 3, 255, 253, 24,
                               255, 253, 31, 255, 250, 24, 1, 255, 240};
    return std::string(reinterpret_cast<const char *>(n), sizeof n);
}

// All a terminal holds after a stream: the screen's rows, the cursor, and
// every line above the screen.
struct Outcome {
    std::vector<std::string> rows;
    int column = 0, row = 0;
    int screenTop = 0, lineCount = 0;
    std::vector<std::string> buffer;
    bool wrapPending = false;
    bool operator==(const Outcome &) const = default;
};

// The stream received in blocks cut at `cuts` (offsets into the stream).
Outcome Receive(const std::string &stream, const std::vector<size_t> &cuts) {
    Screen screen;
    TelnetConnection telnet;
    telnet.onData = [&](std::string_view data) { screen.ProcessText(data); };
    size_t from = 0;
    for (size_t cut : cuts) {
        telnet.ScanTelnet(std::string_view(stream).substr(from, cut - from));
        from = cut;
    }
    telnet.ScanTelnet(std::string_view(stream).substr(from));
    Outcome o;
    o.rows = ScreenLines(screen);
    o.column = screen.CursorColumn;
    o.row = screen.CursorRow;
    o.screenTop = screen.ScreenTop;
    o.lineCount = screen.LineCount;
    for (int n = 1; n <= screen.LineCount; ++n)
        o.buffer.push_back(screen.LineText(n));
    o.wrapPending = screen.WrapPending;
    return o;
}

std::string Shown(const Outcome &o) {
    std::string s;
    for (const std::string &row : o.rows)
        s += row + "\n";
    return s + "cursor " + std::to_string(o.column) + " " + std::to_string(o.row);
}

TEST_P(RecordedStreams, GiveTheReferenceTerminalsScreen) {
    const Recorded r = Load(GetParam());
    ASSERT_GT(r.bytes.size(), 1000u);
    ASSERT_EQ(r.rows.size(), 24u);
    const Outcome o = Receive(Negotiation() + r.bytes, {});
    EXPECT_EQ(o.rows, r.rows);
    EXPECT_EQ(o.column, r.column);
    EXPECT_EQ(o.row, r.row);
}

// Two blocks, cut at every place of the stream (inside the negotiation
// too), and one block for each byte: the same screen, cursor and scroll-back.
TEST_P(RecordedStreams, EveryCutGivesTheSameTerminal) {
    const std::string stream = Negotiation() + Load(GetParam()).bytes;
    const Outcome whole = Receive(stream, {});
    int differing = 0;
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        const Outcome split = Receive(stream, {cut});
        if (split == whole) continue;
        if (++differing <= 3)
            ADD_FAILURE() << "cut after byte " << cut << " gives\n"
                          << Shown(split) << "\ninstead of\n"
                          << Shown(whole);
    }
    EXPECT_EQ(differing, 0);
    std::vector<size_t> everyByte;
    for (size_t cut = 1; cut < stream.size(); ++cut)
        everyByte.push_back(cut);
    const Outcome byBytes = Receive(stream, everyByte);
    EXPECT_TRUE(byBytes == whole) << Shown(byBytes);
}

INSTANTIATE_TEST_SUITE_P(Programs, RecordedStreams,
                         ::testing::Values("editor", "pager", "monitor"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param);
                         });

} // namespace
