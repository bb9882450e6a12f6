#include "vantor/recordtable.h"

#include <gtest/gtest.h>

#include <string>

using vantor::RecordTable;

// A column that comes after rows were filled (a name first met on a later
// record) widens every row without moving a value to another record or
// name; a row removed takes its values along and the later rows move up.
TEST(RecordTable, ColumnsAddedLateAndRowsRemovedKeepEachValueWithItsRecord) {
    RecordTable t;
    t.Reserve(3);
    const int name = t.Column("NAME"), ien = t.Column("IEN");
    for (int row = 1; row <= 3; ++row) {
        t.At(row, ien) = std::to_string(50 + row);
        t.At(row, name) = "N" + std::to_string(row);
    }
    t.Set("LATE", 2, "late2");
    EXPECT_EQ(t.Column("LATE"), 2);
    for (int row = 1; row <= 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(t.Get("IEN", row), std::to_string(50 + row));
        EXPECT_EQ(t.Get("NAME", row), "N" + std::to_string(row));
        EXPECT_EQ(t.Get("LATE", row), row == 2 ? "late2" : "");
    }
    t.Set("NAME", 5, "N5"); // the rows before it come, empty
    EXPECT_EQ(t.Get("NAME", 4), "");
    EXPECT_NE(t.Find("NAME", 4), nullptr);

    t.RemoveRow(2);
    EXPECT_EQ(t.Get("IEN", 2), "53");
    EXPECT_EQ(t.Get("LATE", 2), "");
    EXPECT_EQ(t.Get("NAME", 4), "N5");
    EXPECT_EQ(t.Find("NAME", 5), nullptr);
    EXPECT_EQ(t.Find("OTHER", 1), nullptr);
    EXPECT_EQ(t.Find("NAME", 0), nullptr);
    t.RemoveRow(9); // none such: nothing moves
    EXPECT_EQ(t.Get("NAME", 1), "N1");

    t.Clear();
    EXPECT_EQ(t.Find("NAME", 1), nullptr);
    EXPECT_EQ(t.Column("OTHER"), 0);
}
