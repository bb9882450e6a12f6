// A store's nodes as one block of bytes, and the loaded demo clinic kept that
// way between starts.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "varnix/server/fixture.h"
#include "varnix/server/server.h"
#include "varnix/store/globals.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace store_snapshot_test_cases {

using namespace varnix;
namespace fs = std::filesystem;

TEST(StoreSnapshot, RoundTripsAndRefusesWhatIsNotOne) {
    auto g = Globals::OpenMemory();
    g->set("DPT", {"1", "0"}, std::string("A\x1e" "B\0C", 5));
    g->set("DPT", {"B", "DOE,JANE", "1"}, "");
    g->set("DPT", {".5"}, "half");
    g->set("X", {"-3", "a b"}, "x");
    g->set("GONE", {"1"}, "y");
    g->kill("GONE", {});
    const std::string bytes = g->snapshot();
    const std::string dump = DumpGlobalsText(*g);

    auto copy = Globals::OpenMemory();
    ASSERT_TRUE(copy->restore(bytes));
    EXPECT_EQ(DumpGlobalsText(*copy), dump);
    EXPECT_EQ(copy->globalNames(), (std::vector<std::string>{"DPT", "X"}));
    EXPECT_EQ(copy->order("DPT", {""}), ".5"); // collation kept
    // A store that holds nodes takes none and keeps its own.
    EXPECT_FALSE(copy->restore(bytes));
    EXPECT_EQ(DumpGlobalsText(*copy), dump);

    // Cut short anywhere, longer than itself, or not a snapshot: nothing.
    for (size_t cut : {size_t(0), size_t(3), size_t(8), size_t(20), bytes.size() / 2, bytes.size() - 1}) {
        auto empty = Globals::OpenMemory();
        EXPECT_FALSE(empty->restore(bytes.substr(0, cut))) << cut;
        EXPECT_TRUE(empty->globalNames().empty()) << cut;
    }
    auto empty = Globals::OpenMemory();
    EXPECT_FALSE(empty->restore(bytes + "x"));
    EXPECT_FALSE(empty->restore("VXSNAP2\n" + bytes.substr(8)));
    EXPECT_TRUE(empty->globalNames().empty());

    // A store kept in a file is filled by its own writes only.
    QTemporaryDir dir;
    auto onDisk = Globals::Open(dir.filePath("data.db").toStdString());
    ASSERT_TRUE(onDisk);
    EXPECT_FALSE(onDisk->restore(bytes));
}

// "" when the two dumps are equal, else their first lines that differ (a
// demo clinic's dump is megabytes: too long for the framework's own diff).
std::string FirstDifference(const std::string &a, const std::string &b) {
    if (a == b) return {};
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    const size_t start = a.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t from = start == std::string::npos ? 0 : start + 1;
    auto line = [from](const std::string &s) { return s.substr(from, s.find('\n', from) - from); };
    return "first difference: \"" + line(a) + "\" against \"" + line(b) + "\"";
}

// A dump without the users' salted codes (^VXSEC).
std::string WithoutCodes(const std::string &dump) {
    std::string out;
    size_t at = 0;
    while (at < dump.size()) {
        size_t end = dump.find('\n', at);
        end = end == std::string::npos ? dump.size() : end + 1;
        if (dump.compare(at, 7, "^VXSEC(") != 0) out.append(dump, at, end - at);
        at = end;
    }
    return out;
}

class FixtureSnapshot : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath("snapshots").toStdString();
        setenv("VARNIX_SNAPSHOT_DIR", folder.c_str(), 1);
    }
    void TearDown() override { unsetenv("VARNIX_SNAPSHOT_DIR"); }

    // The whole store after a load of FIXTURE (plus GLOBALS).
    std::string Load(const std::string &fixture, const std::string &globals = {}) {
        auto g = Globals::OpenMemory();
        Dictionary dd;
        FixtureSources s;
        s.fixture = FixturePath(fixture);
        s.globalsText = globals;
        std::string err;
        EXPECT_TRUE(LoadFixture(*g, dd, s, &err)) << err;
        return DumpGlobalsText(*g);
    }
    std::vector<fs::path> Snapshots() {
        std::vector<fs::path> out;
        std::error_code ec;
        for (const auto &e : fs::directory_iterator(folder, ec)) out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }

    QTemporaryDir dir;
    std::string folder;
};

TEST_F(FixtureSnapshot, TheDemoClinicIsKeptAndReadBackAsLoaded) {
    const std::string loaded = Load("demo");
    auto kept = Snapshots();
    ASSERT_EQ(kept.size(), 1u);
    const auto size = fs::file_size(kept[0]);
    const auto written = fs::last_write_time(kept[0]);

    // The next start reads it: the same nodes, dates moved and ages as the
    // load left them; the snapshot is not written again.
    EXPECT_EQ(FirstDifference(Load("demo"), loaded), "");
    EXPECT_EQ(Snapshots(), kept);
    EXPECT_EQ(fs::last_write_time(kept[0]), written);

    // Other sources are another snapshot.
    const std::string more = Load("demo", "^ZZSNAP(1)=\"added\"\n");
    EXPECT_NE(more.find("^ZZSNAP(1)=\"added\""), std::string::npos);
    EXPECT_EQ(Snapshots().size(), 2u);
    EXPECT_EQ(FirstDifference(Load("demo"), loaded), "");

    // A damaged snapshot is loaded around and written whole again. A load
    // salts the users' codes afresh: only those nodes differ from the first.
    fs::resize_file(kept[0], size / 2);
    const std::string again = Load("demo");
    EXPECT_EQ(FirstDifference(WithoutCodes(again), WithoutCodes(loaded)), "");
    EXPECT_NE(again, loaded);
    EXPECT_EQ(fs::file_size(kept[0]), size);
    EXPECT_EQ(FirstDifference(Load("demo"), again), "");
}

TEST_F(FixtureSnapshot, SmallFixturesAndOtherStoresAreNotKept) {
    Load(std::string(VARNIX_FIXTURE_DIR) + "/tests/common");
    EXPECT_TRUE(Snapshots().empty());

    // A dictionary-only load into a store with its own file loads as always.
    auto g = Globals::Open(dir.filePath("demo.db").toStdString());
    ASSERT_TRUE(g);
    Dictionary dd;
    FixtureSources s;
    s.fixture = FixturePath("demo");
    s.dictionaryOnly = true;
    std::string err;
    EXPECT_TRUE(LoadFixture(*g, dd, s, &err)) << err;
    EXPECT_TRUE(Snapshots().empty());

    unsetenv("VARNIX_SNAPSHOT_DIR");
    Load("demo");
    EXPECT_TRUE(Snapshots().empty());
}

} // namespace store_snapshot_test_cases
