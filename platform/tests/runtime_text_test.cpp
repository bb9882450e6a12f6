/*
 * Tests how byte strings cross into QString and back, and the text helpers that treat bytes as
 * Latin-1. Each byte maps to the code point of the same value. A character above 255 becomes '?'
 * with ok cleared in FromQt, and FromQtStrict returns an empty optional for it.
 */
#include "platform/runtime/runtime.h"

#include <gtest/gtest.h>

namespace {

TEST(RuntimeText, Latin1RoundTripsEveryByte) {
    std::string all;
    // Every byte value from 0 to 255, including the zero byte, must survive the round trip.
    for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
    QString q = rt::ToQt(all);
    ASSERT_EQ(q.size(), 256);
    EXPECT_EQ(q.at(0xE9), QChar(0xE9));
    bool ok = false;
    EXPECT_EQ(rt::FromQt(q, &ok), all);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(rt::IsLatin1(q));
}

TEST(RuntimeText, NonLatin1FromQtIsReportedAndReplaced) {
    QString q = QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC 5");  // "café € 5"
    EXPECT_FALSE(rt::IsLatin1(q));
    bool ok = true;
    EXPECT_EQ(rt::FromQt(q, &ok), "caf\xE9 ? 5");
    EXPECT_FALSE(ok);
    EXPECT_FALSE(rt::FromQtStrict(q).has_value());
    EXPECT_EQ(rt::FromQtStrict(QString("plain")).value_or(""), "plain");
}

TEST(RuntimeText, CaseAndBlanks) {
    // Only letters change case. 0xFF has no capital inside Latin-1, and 0xF7 and 0xD7 are not
    // letters, so all three stay as they are.
    EXPECT_EQ(rt::UCase("abc \xE9\xFF\xF7"), "ABC \xC9\xFF\xF7");
    EXPECT_EQ(rt::LCase("ABC \xC9\xD7"), "abc \xE9\xD7");
    EXPECT_EQ(rt::Trim("  a b  "), "a b");
    EXPECT_EQ(rt::LTrim("  a "), "a ");
    EXPECT_EQ(rt::RTrim("  a "), "  a");
    EXPECT_EQ(rt::Trim("\ta\t"), "\ta\t");  // only blanks are trimmed
    EXPECT_EQ(rt::Trim("   "), "");
}

}  // namespace
