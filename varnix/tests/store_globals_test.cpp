/*
 * Tests the global store and the dictionary parser directly, without a server. The store tests
 * cover canonical-number rules, subscript collation, and set, get, data, order and kill on an
 * in-memory store. They also cover transactions that are undone unless committed, including nested
 * ones, a file-backed store reopened after writes, and the quoted text form with its
 * all-or-nothing load and exact round trip. The last test parses dictionary text into files,
 * fields and cross-references and rejects malformed lines. Each test opens its own store or
 * dictionary, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "varnix/store/dictionary.h"
#include "varnix/store/globals.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace store_globals_test_cases {

using namespace varnix;

// No leading or trailing zeros, no bare point, no plus sign or exponent, and "-0" is rejected.
// ".5" is canonical but "0.5" is not.
TEST(StoreGlobals, CanonicalNumbers) {
  for (const char *yes : {"0", "1", "-1", ".5", "-.5", "12.25", "100", "-100.01"})
    EXPECT_TRUE(IsCanonicalNumber(yes)) << yes;
  for (const char *no : {"", "-", "01", "1.", "1.50", "-0", "+1", "1E3", "0.5", ".", "1a", " 1", "00"})
    EXPECT_FALSE(IsCanonicalNumber(no)) << no;
}

// Canonical numbers come first in numeric order, then every other string in byte order. So "-0",
// "01" and "1.50" sort as texts after " " and '"', and "\xe9" sorts after "a".
TEST(StoreGlobals, CollationOrdersNumbersBeforeTexts) {
  std::vector<std::string> sorted = {"-100", "-12.5", "-12", "-1", "-.5", "-.05", "0", ".001", ".5", "1",
                                     "1.5", "2", "9", "10", "100", "1000000", " ", "\"", "-0", "01",
                                     "1.50", "A", "AB", "B", "a", "\xe9"};
  for (size_t i = 0; i + 1 < sorted.size(); ++i)
    EXPECT_LT(CollateSubscripts(sorted[i], sorted[i + 1]), 0) << sorted[i] << " vs " << sorted[i + 1];
  EXPECT_EQ(CollateSubscripts("12", "12"), 0);
}

TEST(StoreGlobals, SetGetKillDataOrder) {
  auto g = Globals::OpenMemory();
  ASSERT_TRUE(g);
  EXPECT_TRUE(g->set("DPT", {"1", "0"}, "DOE,JANE^F"));
  EXPECT_TRUE(g->set("DPT", {"2", "0"}, "ROE,RICHARD^M"));
  EXPECT_TRUE(g->set("DPT", {"10", "0"}, "X"));
  EXPECT_TRUE(g->set("DPT", {"B", "DOE,JANE", "1"}, ""));
  EXPECT_TRUE(g->set("DPT", {"-5"}, "neg"));
  // A set with an empty subscript is refused and stores nothing.
  EXPECT_FALSE(g->set("DPT", {"1", ""}, "empty subscript"));

  EXPECT_EQ(g->get("DPT", {"1", "0"}), "DOE,JANE^F");
  std::string v = "untouched";
  // On a miss, get returns false and leaves the output argument as it was.
  EXPECT_FALSE(g->get("DPT", {"3", "0"}, &v));
  EXPECT_EQ(v, "untouched");
  // data() gives 10 for children with no value, 1 for a value with no children, and 0 for neither.
  // After node 1 gets its own value below, it gives 11.
  EXPECT_EQ(g->data("DPT", {"1"}), 10);
  EXPECT_EQ(g->data("DPT", {"1", "0"}), 1);
  EXPECT_EQ(g->data("DPT", {"4"}), 0);
  g->set("DPT", {"1"}, "top");
  EXPECT_EQ(g->data("DPT", {"1"}), 11);

  // $O walks numbers numerically, then texts.
  std::vector<std::string> seen;
  // Order from the empty subscript gives the first subscript, and an empty result ends the walk.
  // Numbers come out numerically, with "-5" first and "10" after "2".
  for (std::string s = g->order("DPT", {""}); !s.empty(); s = g->order("DPT", {s}))
    seen.push_back(s);
  EXPECT_EQ(seen, (std::vector<std::string>{"-5", "1", "2", "10", "B"}));
  seen.clear();
  for (std::string s = g->order("DPT", {""}, -1); !s.empty(); s = g->order("DPT", {s}, -1))
    seen.push_back(s);
  EXPECT_EQ(seen, (std::vector<std::string>{"B", "10", "2", "1", "-5"}));
  EXPECT_EQ(g->order("DPT", {"B", ""}), "DOE,JANE");
  EXPECT_EQ(g->order("DPT", {"B", "DOE,JANE"}), "");
  // Starting from a subscript that does not exist still gives its neighbour in either direction.
  EXPECT_EQ(g->order("DPT", {"3"}), "10");     // from a subscript that does not exist
  EXPECT_EQ(g->order("DPT", {"3"}, -1), "2");
  EXPECT_EQ(g->order("NONE", {""}), "");

  g->kill("DPT", {"1"});
  EXPECT_EQ(g->data("DPT", {"1"}), 0);
  EXPECT_EQ(g->get("DPT", {"2", "0"}), "ROE,RICHARD^M");
  // A kill with no subscripts removes every node of the global.
  g->kill("DPT", {});
  EXPECT_EQ(g->nodeCount("DPT"), 0u);
}

TEST(StoreGlobals, RollbackRestoresEverything) {
  auto g = Globals::OpenMemory();
  g->set("X", {"1"}, "one");
  {
    Globals::Transaction tx(*g);
    g->set("X", {"1"}, "changed");
    g->set("X", {"2"}, "new");
    // The kill is also undone when the transaction rolls back.
    g->kill("X", {"1"});
    // no commit: the scope's end rolls back
  }
  EXPECT_EQ(g->get("X", {"1"}), "one");
  EXPECT_EQ(g->data("X", {"2"}), 0);
  {
    Globals::Transaction tx(*g);
    g->set("X", {"3"}, "three");
    EXPECT_TRUE(tx.commit());
  }
  EXPECT_EQ(g->get("X", {"3"}), "three");

  // A transaction that began on an empty store leaves it empty again, nested
  // or not, also when every node of a global had been killed before.
  auto e = Globals::OpenMemory();
  e->set("Y", {"1"}, "gone");
  e->kill("Y", {});
  {
    Globals::Transaction outer(*e);
    e->set("Y", {"1"}, "a");
    {
      Globals::Transaction inner(*e);
      e->set("Z", {"1", "2"}, "b");
      EXPECT_TRUE(inner.commit());
    }
    e->kill("Y", {"1"});
    e->set("Y", {"2"}, "c");
  }
  // The inner commit does not survive the outer rollback, so Z is gone too. Y, which had been
  // emptied before the transaction began, is not listed either.
  EXPECT_TRUE(e->globalNames().empty());
  EXPECT_EQ(e->data("Z", {"1"}), 0);
  // The store stays usable after the rollback.
  e->set("Y", {"5"}, "kept");
  EXPECT_EQ(e->get("Y", {"5"}), "kept");
}

TEST(StoreGlobals, FileKeepsDataAcrossReopen) {
  QTemporaryDir dir;
  std::string path = dir.filePath("data.db").toStdString();
  {
    std::string err;
    auto g = Globals::Open(path, &err);
    ASSERT_TRUE(g) << err;
    // The value holds a separator byte and an embedded NUL. The explicit length of 5 keeps the
    // std::string constructor from stopping at the NUL.
    g->set("DPT", {"1", "0"}, std::string("A\x1e" "B\0C", 5));
    g->set("DPT", {".5"}, "half");
    // The transaction is still uncommitted when the store goes out of scope, so node 9 is absent
    // after reopening.
    Globals::Transaction tx(*g);
    g->set("DPT", {"9"}, "rolled back");
  }
  auto g = Globals::Open(path);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->get("DPT", {"1", "0"}), std::string("A\x1e" "B\0C", 5));
  EXPECT_EQ(g->get("DPT", {".5"}), "half");
  EXPECT_EQ(g->data("DPT", {"9"}), 0);
}

TEST(StoreGlobals, TextFormRoundTrips) {
  auto g = Globals::OpenMemory();
  // Strings double their quotes and join $C(n) pieces with _, and a node written without = gets
  // the empty value. "0" in quotes is the canonical number 0 and is dumped without quotes.
  const std::string text = "# comment\n"
                           "^DPT(1,0)=\"DOE,JANE^F^2650412\"\n"
                           "^DPT(1,\"NOTE\")=\"say \"\"hi\"\"\"_$C(30)_\"next\"\n"
                           "^DPT(\"B\",\"DOE,JANE\",1)=\"\"\n"
                           "^DPT(\"0\")=\"zero as text is the number\"\n"
                           "^DIC(19,-1.5,\"x y\")\n";
  std::string err;
  ASSERT_TRUE(LoadGlobalsText(*g, text, &err)) << err;
  EXPECT_EQ(g->get("DPT", {"1", "NOTE"}), "say \"hi\"\x1enext");
  EXPECT_EQ(g->get("DPT", {"0"}), "zero as text is the number");
  std::string dumped = DumpGlobalsText(*g);
  // The dump sorts globals by name and subscripts by collation: DIC before DPT, and within DPT, 0
  // before 1 before "B".
  EXPECT_EQ(dumped, "^DIC(19,-1.5,\"x y\")=\"\"\n"
                    "^DPT(0)=\"zero as text is the number\"\n"
                    "^DPT(1,0)=\"DOE,JANE^F^2650412\"\n"
                    "^DPT(1,\"NOTE\")=\"say \"\"hi\"\"\"_$C(30)_\"next\"\n"
                    "^DPT(\"B\",\"DOE,JANE\",1)=\"\"\n");
  auto g2 = Globals::OpenMemory();
  ASSERT_TRUE(LoadGlobalsText(*g2, dumped, &err)) << err;
  EXPECT_EQ(DumpGlobalsText(*g2), dumped);
}

TEST(StoreGlobals, BadTextLoadsNothing) {
  auto g = Globals::OpenMemory();
  std::string err;
  EXPECT_FALSE(LoadGlobalsText(*g, "^A(1)=\"ok\"\n^A(01)=\"x\"\n", &err));
  EXPECT_NE(err.find("line 2"), std::string::npos) << err;
  EXPECT_EQ(g->nodeCount("A"), 0u);
  // The bad forms are a missing caret, an unquoted value, an unclosed subscript list, an empty
  // subscript, trailing text, and $C beyond one byte.
  for (const char *bad : {"A(1)=\"x\"", "^A(1)=x", "^A(1", "^A(\"\")=\"\"", "^A(1)=\"x\" junk", "^A(1)=$C(300)"})
    EXPECT_FALSE(LoadGlobalsText(*g, bad, &err)) << bad;
}

TEST(StoreDictionary, LoadsFilesFieldsAndXrefs) {
  Dictionary dd;
  std::string err;
  ASSERT_TRUE(dd.loadText("file 2 \"VA PATIENT\" ^DPT( patient\n"
                          "field .01 \"NAME\" 0;1 F required len=3-30\n"
                          "field .02 \"SEX\" 0;2 S codes=\"M:MALE;F:FEMALE;\"\n"
                          "field .2 \"CHART\" 0;E1,10 F\n"
                          "field .104 \"PROVIDER\" .1;4 P200\n"
                          "field 1 \"ALIAS\" 1;0 M2.01\n"
                          "field 10 \"REMARKS\" 10;0 W\n"
                          "field 20 \"AGE\" - C\n"
                          "xref B .01\n"
                          "xref AK.PROVIDER .104 len=0\n"
                          "subfile 2.01 \"ALIAS\" 2 1\n"
                          "field .01 \"ALIAS\" 0;1 F\n"
                          "file 19 \"OPTION\" ^DIC(19,\n"
                          "field .01 \"NAME\" 0;1 F\n",
                          &err))
      << err;
  // Lookup by name ignores case and finds the same FileDef as lookup by number.
  const FileDef *p = dd.file("va patient");
  ASSERT_TRUE(p);
  EXPECT_EQ(p, dd.file("2"));
  EXPECT_TRUE(p->patientData);
  EXPECT_EQ(p->rootText(), "^DPT(");
  // The ALIAS field under subfile 2.01 belongs to that subfile, leaving seven fields on file 2.
  ASSERT_EQ(p->fields.size(), 7u);
  EXPECT_EQ(p->field("20")->type, 'C');
  EXPECT_EQ(p->fields[0].number, ".01");
  // Fields sort numerically: .01, .02, .104, .2, 1, 10, 20, so .104 comes third.
  EXPECT_EQ(p->fields[2].number, ".104"); // numeric order
  const FieldDef *sex = p->field(".02");
  ASSERT_TRUE(sex);
  EXPECT_EQ(sex->codesText(), "M:MALE;F:FEMALE;");
  EXPECT_EQ(sex->codeText("F"), "FEMALE");
  // The location "0;E1,10" gives a character range that ends at 10.
  EXPECT_EQ(p->field(".2")->charTo, 10);
  EXPECT_EQ(p->field(".104")->pointerFile, "200");
  EXPECT_EQ(p->field("1")->subFile, "2.01");
  EXPECT_EQ(p->field("10")->kind, StorageKind::WordProcessing);
  ASSERT_TRUE(p->xref("AK.PROVIDER"));
  EXPECT_EQ(p->xref("AK.PROVIDER")->length, 0);
  EXPECT_EQ(dd.file("2.01")->parentFile, "2");
  EXPECT_EQ(dd.file("19")->rootText(), "^DIC(19,");

  // The rejected cases are a field before any file, a root without a caret, a location without a
  // piece, an unknown type Q, an xref on an undefined field, a subfile whose parent is undefined,
  // a set field without codes, and "-" as the location of a non-computed field.
  for (const char *bad : {"field .01 \"X\" 0;1 F\n", "file 3 \"X\" DPT(\n",
                          "file 3 \"X\" ^X(\nfield .01 \"X\" 0 F\n", "file 3 \"X\" ^X(\nfield .01 \"X\" 0;1 Q\n",
                          "file 3 \"X\" ^X(\nxref B .01\n", "subfile 9.01 \"X\" 9 1\n",
                          "file 3 \"X\" ^X(\nfield .02 \"S\" 0;2 S\n", "file 3 \"X\" ^X(\nfield .02 \"S\" - F\n"}) {
    Dictionary d2;
    EXPECT_FALSE(d2.loadText(bad, &err)) << bad;
  }
}

} // namespace store_globals_test_cases
