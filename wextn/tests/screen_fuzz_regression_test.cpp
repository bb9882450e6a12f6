// Inputs the fuzzer of the interpreter found at fault, kept with the fuzz
// target (fuzz/wextn_screen/regressions). Each is run as the target runs
// it: whole, and cut into the stretches its first byte chooses, on the
// screen its first byte chooses; both give the same screen and cursor.
#include "fuzz/common/fuzz_support.h"
#include "wextn/screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

void Start(wextn::Screen &screen, unsigned char k) {
    if (k & 0x80) {
        screen.Columns = 1 + ((k >> 4) & 7) * 11;
        screen.SetRows(1 + (k & 7) * 3);
        screen.Lines = screen.Rows + (k & 8 ? 0 : 5);
    }
    screen.ScreenBottom = screen.ScreenTop + screen.Rows - 1;
}

TEST(ScreenFuzzRegressions, WholeAndCutGiveTheSameScreen) {
    const char *root = std::getenv("ZOR_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    const std::filesystem::path dir = std::filesystem::path(root) / "fuzz/wextn_screen/regressions";
    int inputs = 0;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        const std::string in = bytes.str();
        ASSERT_FALSE(in.empty());
        ++inputs;
        wextn::Screen whole, cut;
        Start(whole, static_cast<unsigned char>(in[0]));
        Start(cut, static_cast<unsigned char>(in[0]));
        whole.ProcessText(in);
        for (std::string_view stretch : zorfuzz::Stretches(in)) cut.ProcessText(stretch);
        EXPECT_EQ(whole.CursorColumn, cut.CursorColumn);
        EXPECT_EQ(whole.CursorRow, cut.CursorRow);
        for (int i = 0; i < whole.Rows; ++i)
            EXPECT_EQ(whole.LineText(whole.ScreenTop + i), cut.LineText(cut.ScreenTop + i)) << "row " << i + 1;
    }
    EXPECT_GT(inputs, 0);
}

} // namespace
