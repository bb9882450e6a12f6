/*
 * Checks OrderedMap, a string map that keeps keys in arrival order and numbers them from 1 by
 * position. It covers how numbers shift after removals, overlay mode (replacing a value or
 * appending a line to it), key sets selected by plain string prefix and kept as snapshots, and
 * exact-match lookup. Larger tests compare the map with a plain vector of pairs under random
 * changes, check that compaction keeps order, and bound the thread CPU time for 100,000 keys.
 */
#include "vantor/strmap_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

using vantor::OrderedMap;

// New keys go to the end, and a removal moves every later key up one number. Removing a missing
// key changes nothing.
TEST(OrderedMap, KeepsArrivalOrderAndRenumbersAfterRemove) {
    OrderedMap m;
    m.Put("B", "b");
    m.Put("A", "a");
    m.Put("C", "c");
    EXPECT_EQ(m.KeyByNo(1), "B");
    EXPECT_EQ(m.KeyByNo(2), "A");
    EXPECT_EQ(m.KeyByNo(3), "C");
    m.Remove("A");
    EXPECT_EQ(m.Count(), 2);
    EXPECT_EQ(m.KeyByNo(2), "C");
    EXPECT_EQ(m.ValByNo(2), "c");
    m.Remove("missing");
    EXPECT_EQ(m.Count(), 2);
    // A removed key stored again goes to the end.
    m.Put("A", "again");
    EXPECT_EQ(m.KeyByNo(3), "A");
    EXPECT_EQ(m.ValByNo(3), "again");
}

// With overlay on, a second Put replaces the value. With overlay off, Put appends the new value
// after "\r\n", so Count still counts one key per name. Set replaces whatever the overlay mode.
TEST(OrderedMap, OverlayReplacesOrAppendsLines) {
    OrderedMap m;
    m.Put("k", "x");
    m.Put("k", "y");
    EXPECT_EQ(m.Get("k"), "y");
    EXPECT_EQ(m.Count(), 1);
    m.SetOverlay(false);
    m.Put("j", "x");
    m.Put("j", "y");
    m.Put("j", "z");
    EXPECT_EQ(m.Get("j"), "x\r\ny\r\nz");
    EXPECT_EQ(m.Count(), 2);
    m.Set("j", "only");
    EXPECT_EQ(m.Get("j"), "only");
    EXPECT_FALSE(m.Overlay());
}

// Lookups match keys exactly, case included, and never by prefix. Numbers outside 1..Count, and a
// key set that was never built, give "".
TEST(OrderedMap, LookupIsExactAndOutOfRangeIsEmpty) {
    OrderedMap m;
    m.Put("ABC", "1");
    EXPECT_EQ(m.Get("abc"), "");
    EXPECT_EQ(m.Get("AB"), "");
    EXPECT_EQ(m.KeyByNo(0), "");
    EXPECT_EQ(m.KeyByNo(2), "");
    EXPECT_EQ(m.ValByNo(-1), "");
    EXPECT_EQ(m.KeySetKey(1), "");
}

// CreateKeySet returns how many keys begin with the prefix and keeps them in arrival order until
// the next call. After "F1,2,1" is removed, prefix "" selects F1,20,1, F1,2,3, G and F1,2,9, which
// is 4 keys, while "F1" selects 3. Prefixes are case-sensitive, and Clear also empties the key
// set.
TEST(OrderedMap, KeySetsByPrefix) {
    OrderedMap m;
    m.Put("F1,2,1", "a");
    m.Put("F1,20,1", "b");
    m.Put("F1,2,3", "c");
    m.Put("G", "d");
    EXPECT_EQ(m.CreateKeySet("F1,2,"), 2);
    EXPECT_EQ(m.KeySetKey(1), "F1,2,1");
    EXPECT_EQ(m.KeySetVal(2), "c");
    EXPECT_EQ(m.KeySetKey(3), "");
    // The set is a snapshot.
    m.Remove("F1,2,1");
    EXPECT_EQ(m.KeySetKey(1), "F1,2,1");
    EXPECT_EQ(m.CreateKeySet("F1,2,"), 1);
    EXPECT_EQ(m.KeySetVal(1), "c");
    // Later keys join the index.
    m.Put("F1,2,9", "e");
    EXPECT_EQ(m.CreateKeySet("F1,2,"), 2);
    EXPECT_EQ(m.KeySetKey(2), "F1,2,9");
    EXPECT_EQ(m.CountPrefix("F1,2,3"), 1);
    EXPECT_EQ(m.CreateKeySet(""), 4);
    EXPECT_EQ(m.KeySetKey(1), "F1,20,1");
    EXPECT_EQ(m.CreateKeySet("F1"), 3);
    EXPECT_EQ(m.CreateKeySet("f1,2,"), 0);
    m.Clear();
    EXPECT_EQ(m.Count(), 0);
    EXPECT_EQ(m.KeySetKey(1), "");
}

// Names may hold commas themselves; prefixes still select exactly.
TEST(OrderedMap, PrefixesOverKeysWithMoreCommas) {
    // Prefixes are plain string prefixes that ignore comma boundaries. "A,B,1" matches
    // "A,B,1,45,1", "A,B,10,45,1", "A,B,1,45,2" and "A,B,1", which makes 4. "A,B," leaves out
    // "A,B" itself, giving 4 as well. The first key in each set is the earliest to arrive.
    OrderedMap m;
    for (const char *k : {"A,B,1,45,1", "A,B,10,45,1", "A,B,1,45,2", "A,B", "A,C,1,1", "A,B,1"})
        m.Put(k, k);
    struct Case {
        const char *prefix;
        int count;
        const char *first;
    };
    const Case cases[] = {
        {"A,B,1,", 2, "A,B,1,45,1"}, {"A,B,1", 4, "A,B,1,45,1"}, {"A,B,", 4, "A,B,1,45,1"},
        {"A,B,1,45,2", 1, "A,B,1,45,2"}, {"A,", 6, "A,B,1,45,1"}, {"A,D,", 0, ""},
        {"A,B,1,45,", 2, "A,B,1,45,1"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(m.CreateKeySet(c.prefix), c.count) << c.prefix;
        EXPECT_EQ(m.KeySetKey(1), c.first) << c.prefix;
        EXPECT_EQ(m.CountPrefix(c.prefix), c.count) << c.prefix;
        EXPECT_EQ(static_cast<int>(m.KeysWithPrefix(c.prefix).size()), c.count) << c.prefix;
    }
}

// Values holding control bytes come back byte for byte.
TEST(OrderedMap, ValuesComeBackWhole) {
    OrderedMap m;
    const std::string v = std::string("a") + '\x19' + "b" + '\x0f' + "c";
    m.Put("k", v);
    EXPECT_EQ(m.Get("k"), v);
    EXPECT_EQ(m.ValByNo(1), v);
}

// Removing the even numbers from 0..4999 leaves 2500 keys, the first being "K,1,1" and the last
// value "4999". "K,4," then matches nothing.
TEST(OrderedMap, ManyRemovalsKeepNumberingRight) {
    OrderedMap m;
    for (int i = 0; i < 5000; ++i) m.Put("K," + std::to_string(i) + ",1", std::to_string(i));
    for (int i = 0; i < 5000; i += 2) m.Remove("K," + std::to_string(i) + ",1");
    EXPECT_EQ(m.Count(), 2500);
    EXPECT_EQ(m.KeyByNo(1), "K,1,1");
    EXPECT_EQ(m.ValByNo(2500), "4999");
    EXPECT_EQ(m.CreateKeySet("K,3,"), 1);
    EXPECT_EQ(m.CreateKeySet("K,4,"), 0);
}

// A record set of 10,000 records of ten fields holds 100,000 keys per map and
// asks for one record's entries at a time; that must not walk the whole map.
TEST(OrderedMap, HundredThousandKeysStayQuick) {
    // CPU time of this thread: other tests running beside it must not count.
    auto cpuMs = [] {
        // Measures CPU time used by this thread alone, in milliseconds.
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
    };
    OrderedMap m;
    const long t0 = cpuMs();
    // Stores 10 fields for each of 10,000 records, 100,000 keys in all, shaped "F<f>,<r>,<r>".
    for (int r = 1; r <= 10000; ++r)
        for (int f = 0; f < 10; ++f)
            m.Put("F" + std::to_string(f) + "," + std::to_string(r) + "," + std::to_string(r),
                  "value");
    int found = 0;
    for (int r = 1; r <= 10000; ++r) {
        // Each record adds exactly 3. Prefix "F3,r," matches that record alone, since "F3,1," does
        // not match "F3,10,10". Get returns the 5-character "value". KeyByNo(r*10) stays within
        // 100,000, so it is never empty. That makes 30,000 in all.
        found += m.CreateKeySet("F3," + std::to_string(r) + ",");
        found += m.Get("F7," + std::to_string(r) + "," + std::to_string(r)).size() == 5;
        found += m.KeyByNo(r * 10).empty() ? 0 : 1;
    }
    EXPECT_EQ(found, 30000);
    // A walk of the whole map per look-up would take minutes.
    EXPECT_LT(cpuMs() - t0, 4000);
}

// Stores, replacements and removals mixed at random, the table growing and
// compacting underneath: the map answers as a plain list of pairs would.
TEST(OrderedMap, MixedStoresAndRemovalsAgreeWithAPlainList) {
    OrderedMap m;
    m.Reserve(50);
    std::vector<std::pair<std::string, std::string>> plain;
    uint32_t seed = 12345;
    // A linear congruential step gives repeatable draws in 0..299. Keys therefore come out as "F0"
    // to "F6" followed by a comma and a number, and about one step in three is a removal.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 300; };
    for (int step = 0; step < 20000; ++step) {
        const std::string key = "F" + std::to_string(next() % 7) + "," + std::to_string(next());
        // The model position is found before the change, so a removal or replacement acts on the
        // same entry as the map does.
        auto held = std::find_if(plain.begin(), plain.end(), [&](const auto &p) { return p.first == key; });
        if (next() % 3 == 0) {
            m.Remove(key);
            if (held != plain.end()) plain.erase(held);
        } else {
            const std::string value = std::to_string(step);
            m.Put(key, value);
            if (held != plain.end())
                held->second = value;
            else
                plain.emplace_back(key, value);
        }
        // Every 2500 steps and at the last step, the map must match the list in order and in
        // values. "F9,1" can never be drawn, so Find must return null for it.
        if (step % 2500 == 0 || step == 19999) {
            ASSERT_EQ(m.Count(), static_cast<int>(plain.size())) << step;
            for (size_t i = 0; i < plain.size(); ++i) {
                ASSERT_EQ(m.KeyByNo(static_cast<int>(i + 1)), plain[i].first) << step;
                ASSERT_EQ(m.Get(plain[i].first), plain[i].second) << step;
            }
            ASSERT_EQ(m.Find("F9,1"), nullptr);
        }
    }
}

// A map of megabytes lives in large blocks; removing most of it compacts it
// into small ones. Both hold what was stored, in order.
TEST(OrderedMap, LargeBlocksGrowAndCompactKeepingTheEntries) {
    // Of 60,000 keys, only the multiples of 3 survive, which leaves 20,000. Key number k is
    // "ITEM,<3(k-1)>,", so k = 2 gives "ITEM,3,".
    OrderedMap m;
    const int n = 60000;
    for (int i = 0; i < n; ++i) m.Put("ITEM," + std::to_string(i) + ",", "value " + std::to_string(i));
    ASSERT_EQ(m.Count(), n);
    for (int i = 0; i < n; ++i)
        if (i % 3 != 0) m.Remove("ITEM," + std::to_string(i) + ",");
    ASSERT_EQ(m.Count(), n / 3);
    for (int k = 1; k <= m.Count(); ++k) {
        const int i = 3 * (k - 1);
        ASSERT_EQ(m.KeyByNo(k), "ITEM," + std::to_string(i) + ",");
        ASSERT_EQ(m.ValByNo(k), "value " + std::to_string(i));
    }
    EXPECT_EQ(m.Get("ITEM,3,"), "value 3");
    EXPECT_EQ(m.Find("ITEM,4,"), nullptr);
    // The prefix "ITEM," covers every surviving key.
    EXPECT_EQ(m.CountPrefix("ITEM,"), n / 3);
}
