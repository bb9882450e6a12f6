/*
 * Checks the IStrMap object through its interface alone. It covers numbering that follows
 * insertion order and closes up after a removal, the overlay switch, keys that match case, prefix
 * key sets, and objects made by program identifier. The four helpers fill each output with a
 * sentinel first, so a getter that leaves its output untouched shows up as "unset" or -7. Only Val
 * checks the status, so a missing key must still return kOk with an empty value.
 */
#include "vantor/factories.h"

#include <gtest/gtest.h>

#include <string>

using namespace vantor;

namespace {

std::string Val(IStrMap &m, const std::string &key) {
    std::string v = "unset";
    EXPECT_EQ(m.get_Value(key, v), zor::com::kOk);
    return v;
}
std::string KeyNo(IStrMap &m, int n) {
    std::string v = "unset";
    m.get_KeyByNo(n, v);
    return v;
}
std::string ValNo(IStrMap &m, int n) {
    std::string v = "unset";
    m.get_ValByNo(n, v);
    return v;
}
int Count(IStrMap &m) {
    int32_t n = -7;
    m.get_Count(n);
    return n;
}

} // namespace

TEST(StrMapObject, NewMapIsEmptyWithOverlayOn) {
    auto m = NewStrMap();
    int16_t overlay = 0;
    m->get_Overlay(overlay);
    EXPECT_EQ(overlay, -1);
    EXPECT_EQ(Count(*m), 0);
    EXPECT_EQ(Val(*m, "ZORKEY"), "");
}

// Numbers start at 1 and follow insertion order, not key order: B was put first, so it is number
// 1.
TEST(StrMapObject, OrderRemoveAndNumberedAccess) {
    auto m = NewStrMap();
    m->put_Value("B", "2");
    m->put_Value("A", "1");
    m->put_Value("C", "3");
    EXPECT_EQ(KeyNo(*m, 1), "B");
    EXPECT_EQ(KeyNo(*m, 2), "A");
    EXPECT_EQ(KeyNo(*m, 3), "C");
    EXPECT_EQ(m->Remove("A"), zor::com::kOk);
    // Removing A moves C from number 3 down to 2.
    EXPECT_EQ(KeyNo(*m, 2), "C");
    EXPECT_EQ(ValNo(*m, 2), "3");
    EXPECT_EQ(Count(*m), 2);
    // 0, -1, and 3 (past the two entries left) all give empty text, not an error sentinel.
    for (int n : {0, 3, -1}) {
        EXPECT_EQ(KeyNo(*m, n), "") << n;
        EXPECT_EQ(ValNo(*m, n), "") << n;
    }
}

TEST(StrMapObject, OverlaySwitch) {
    auto m = NewStrMap();
    m->put_Value("k", "x");
    // With the overlay on, a second put replaces the value and the key is still counted once.
    m->put_Value("k", "y");
    EXPECT_EQ(Val(*m, "k"), "y");
    EXPECT_EQ(Count(*m), 1);
    m->put_Overlay(0);
    m->put_Value("k", "z");
    m->put_Value("k", "w");
    // With the overlay off, each put appends to the stored value after a CRLF, so the earlier y is
    // kept.
    EXPECT_EQ(Val(*m, "k"), "y\r\nz\r\nw");
    // Any non-zero value switches it on; it reads back as -1.
    m->put_Overlay(1);
    int16_t overlay = 0;
    m->get_Overlay(overlay);
    EXPECT_EQ(overlay, -1);
    m->put_Overlay(0);
    // Clear empties the entries but keeps the overlay setting, so it still reads 0 afterwards.
    m->Clear();
    EXPECT_EQ(Count(*m), 0);
    m->get_Overlay(overlay);
    EXPECT_EQ(overlay, 0);
}

TEST(StrMapObject, CaseSensitiveKeysAndWholeValues) {
    auto m = NewStrMap();
    m->put_Value("ABC", "1");
    EXPECT_EQ(Val(*m, "abc"), "");
    // Values are kept as stored, separator bytes included.
    const std::string v = std::string("a") + '\x19' + "b";
    m->put_Value("v", v);
    EXPECT_EQ(Val(*m, "v"), v);
}

TEST(StrMapObject, KeySets) {
    auto m = NewStrMap();
    m->put_Value("F1,2,1", "a");
    m->put_Value("F1,20,1", "b");
    m->put_Value("F1,2,3", "c");
    int32_t n = 0;
    // The prefix "F1,2," matches F1,2,1 and F1,2,3 but not F1,20,1, because the byte after "F1,2"
    // there is "0", not a comma.
    m->CreateKeySet("F1,2,", n);
    EXPECT_EQ(n, 2);
    std::string k, v;
    m->get_KeySetKey(1, k);
    m->get_KeySetVal(2, v);
    EXPECT_EQ(k, "F1,2,1");
    EXPECT_EQ(v, "c");
    m->get_KeySetKey(3, k);
    EXPECT_EQ(k, "");
    // An empty prefix takes every key. Entry 2 is F1,20,1, so the set keeps insertion order rather
    // than sorting.
    m->CreateKeySet("", n);
    EXPECT_EQ(n, 3);
    m->get_KeySetKey(2, k);
    EXPECT_EQ(k, "F1,20,1");
    // Clear also drops the key set, so earlier key-set numbers read empty.
    m->Clear();
    m->get_KeySetKey(1, k);
    EXPECT_EQ(k, "");
}

// The classes as the program makes them: by program identifier.
TEST(StrMapObject, MadeByProgramIdentifier) {
    std::string error;
    const std::string library = zor::com::FindLibrary("vantor");
    ASSERT_FALSE(library.empty());
    ASSERT_EQ(zor::com::RegisterLibrary(library, &error), zor::com::kOk) << error;
    auto map = zor::com::CreateObjectAs<IStrMap>("Vantor.StrMap.1", &error);
    ASSERT_TRUE(map) << error;
    map->put_Value("ZORVANE", "1");
    EXPECT_EQ(Val(*map, "ZORVANE"), "1");
    EXPECT_EQ(Count(*map), 1);
    // A second object from the same identifier starts empty, so objects do not share entries.
    auto other = zor::com::CreateObjectAs<IStrMap>("Vantor.StrMap.1", &error);
    ASSERT_TRUE(other);
    EXPECT_EQ(Count(*other), 0);
    // A record set made this way is unbound: it cannot open.
    auto file = zor::com::CreateObjectAs<IMFile>("Vantor.MFile.1", &error);
    ASSERT_TRUE(file) << error;
    file->put_File("200");
    file->put_Field("NAME", ".01");
    int16_t ok = 99;
    file->OpenFile(ok);
    EXPECT_EQ(ok, 0);
}
