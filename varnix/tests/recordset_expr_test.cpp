/*
 * Exercises the expression language of record-set screens and conditions, and the number helpers
 * it rests on. Expr::Parse either builds an expression or refuses the text with an error message.
 * evaluate then runs the expression against an ExprEnv, which supplies the user number, the
 * division number and a callback for field values. The eval helper chains parsing and evaluation
 * for the tables. The other tests call MNumber, MNumberText, ClampedInteger and LeadingNumber
 * directly, including positions and counts far outside any string.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>

#include "varnix/recordset/expr.h"
#include "varnix/store/numbers.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace recordset_expr_test_cases {

using namespace varnix;

// Parses, then evaluates. A refused parse fails the test and returns "<refused>", so the caller's
// comparison fails as well instead of using a null expression.
std::string eval(const std::string &text, const std::map<std::string, std::string> &fields = {}) {
  std::string err;
  auto e = Expr::Parse(text, &err);
  EXPECT_TRUE(e) << text << ": " << err;
  if (!e)
    return "<refused>";
  ExprEnv env;
  // DUZ reads duz and DUZ(2) reads duz2; the "DUZ=7&(DUZ(2)=500)" case relies on both.
  env.duz = "7";
  env.duz2 = "500";
  // Values come from the map by "file:field", or by the bare field when the file is empty:
  // WEXV(WEXFILE,.02) finds ".02" and WEXV(200,53.4) finds "200:53.4". A field not in the map
  // reads as the empty string, so WEXV(60,3) is "".
  env.field = [&](const std::string &file, const std::string &field) {
    auto it = fields.find((file.empty() ? "" : file + ":") + field);
    return it == fields.end() ? std::string() : it->second;
  };
  return e->evaluate(env);
}

TEST(RecordSetExpr, EvaluatesLeftToRightOverFields) {
  const std::map<std::string, std::string> rec = {
      {".01", "DOE,JANE"}, {".02", "F"}, {".07", "0"}, {"5", "1"}, {"200:53.4", ""}, {"6:.01", "PROV"},
      {".03", "2650412.08"}};
  struct Case {
    const char *expr, *result;
  } cases[] = {
      {"WEXV(WEXFILE,.02)=\"F\"", "1"},
      {"WEXV(WEXFILE,.02)'=\"F\"", "0"},
      {"WEXV(WEXFILE,.07)<1", "1"},
      {"WEXV(WEXFILE,5)'=\"1\"", "0"},
      {"'WEXV(WEXFILE,2)", "1"},
      {"$G(WEXV(200,53.4))=\"\"", "1"},
      {"$G(WEXV(6,.01))'=\"\"", "1"},
      {"(WEXV(60,3)=\"I\"!(WEXV(60,3)=\"B\"))", "0"},
      {"WEXV(WEXFILE,.01)[\"JANE\"", "1"},
      {"WEXV(WEXFILE,.01)'[\"JOHN\"", "1"},
      {"WEXV(WEXFILE,.01)]\"DOE\"", "1"},
      {"\"B\"]]\"10\"", "1"},
      {"$P(WEXV(WEXFILE,.01),\",\",2)", "JANE"},
      {"$P(\"a^b^c\",U,2,3)", "b^c"},
      {"$E(WEXV(WEXFILE,.03),1,3)", "265"},
      {"$L(WEXV(WEXFILE,.01))", "8"},
      {"$L(\"a,b,c\",\",\")", "3"},
      {"WEXV(WEXFILE,.03)\\1", "2650412"},   // integer division
      {"-7\\2", "-3"},                          // cut towards zero
      {"8.1\\1=8&(8.1<8.4)", "1"},             // the no-show screen of the visit codes
      {"1\\0", "0"},
      {"1+2*3", "9"},                          // M has no precedence
      {"2=2&(3>2)", "1"},
      {"2=2&3>2", "0"},                        // (2=2)&3 is 1, then 1>2
      {"-\"5abc\"+1", "-4"},
      {"DUZ=7&(DUZ(2)=500)", "1"},
      {"\"say \"\"hi\"\"\"", "say \"hi\""},
      {"\"A\"_\"B\"=\"AB\"", "1"},
      {".5+.25", ".75"},
      {"10/4", "2.5"},
  };
  for (const auto &c : cases) {
    if (std::string(c.result) == "<refused>") {
      std::string err;
      EXPECT_FALSE(Expr::Parse(c.expr, &err)) << c.expr;
      continue;
    }
    // Results are compared as text and read strictly left to right. "1+2*3" is (1+2)*3, which is
    // 9. "8.1\\1=8&(8.1<8.4)" is (8.1\1)=8, which is 1, then 1&1.
    EXPECT_EQ(eval(c.expr, rec), c.result) << c.expr;
  }
}

// Every text must fail with a non-empty error: commands, extrinsic calls, global references,
// indirection, bare variables other than DUZ, WEXV without a file, unbalanced parentheses or
// quotes, wrong argument counts, unknown functions, and text after a valid expression.
TEST(RecordSetExpr, RefusesAnythingElse) {
  for (const char *text : {"", "S X=1", "D ^ZOR", "$$EN^ZOR()", "$$EN|ZOR()", "X", "WEXV", "WEXV(A,.01)",
                           "$D(^DPT(1))", "^DPT(1,0)", "$O(X)", "@X", "1)", "(1", "\"x", "$G(1)", "$P(1)",
                           "$E(1,2,3,4)", "1'2", "WEXV(WEXFILE,.01)=\"A\" S X=1", "$ZF(1)", "DUZ(3)", "DUZX"}) {
    std::string err;
    EXPECT_FALSE(Expr::Parse(text, &err)) << text;
    EXPECT_FALSE(err.empty()) << text;
  }
  // Deep nesting is refused rather than followed.
  std::string deep(500, '(');
  deep += "1" + std::string(500, ')');
  std::string err;
  // Both are refused: 500 nested parentheses and a literal of 5000 digits.
  EXPECT_FALSE(Expr::Parse(deep, &err));
  EXPECT_FALSE(Expr::Parse(std::string(5000, '1'), &err));
}

// MNumber reads the longest leading number. Each leading sign flips or keeps the sign, so "+-+4"
// is -4. An exponent counts only with an upper-case E and digits after it, so "1e3" is 1 and "2E+"
// is 2. Text with no leading number, such as "E3", is 0.
TEST(RecordSetExpr, NumbersAsMReadsThem) {
  struct Case {
    const char *text;
    double value;
  } cases[] = {{"12abc", 12}, {"abc", 0},    {"-3.5x", -3.5}, {"--2", 2},   {".5", .5},
               {"", 0},         {"+-+4", -4}, {"1E3", 1000},   {"-1E+2x", -100}, {"2.5E-1", .25},
               {"2E", 2},       {"2E+", 2},   {"1e3", 1},      {"E3", 0},    {".E2", 0}};
  for (const auto &c : cases)
    EXPECT_EQ(MNumber(c.text), c.value) << c.text;
  // No zero is written before the point, and negative zero is written as "0".
  EXPECT_EQ(MNumberText(0.5), ".5");
  EXPECT_EQ(MNumberText(-0.25), "-.25");
  EXPECT_EQ(MNumberText(12), "12");
  EXPECT_EQ(MNumberText(-0.0), "0");
}

// ClampedInteger cuts toward zero, then holds the result to [low, high]; infinities go to the
// matching bound and NaN gives 0. LeadingNumber does the same with the number at the start of the
// text. "abc" reads as 0, which is raised to the low bound 1.
TEST(RecordSetExpr, IntegersHeldToTheRangeOfTheirUse) {
  EXPECT_EQ(ClampedInteger(2.9, 0, 10), 2);
  EXPECT_EQ(ClampedInteger(-2.9, -10, 10), -2);
  EXPECT_EQ(ClampedInteger(1e20, 0, 10), 10);
  EXPECT_EQ(ClampedInteger(-1e20, -3, 10), -3);
  EXPECT_EQ(ClampedInteger(HUGE_VAL, LLONG_MIN, LLONG_MAX), LLONG_MAX);
  EXPECT_EQ(ClampedInteger(-HUGE_VAL, LLONG_MIN, LLONG_MAX), LLONG_MIN);
  EXPECT_EQ(ClampedInteger(NAN, -5, 5), 0);
  EXPECT_EQ(ClampedInteger(9.3e18, LLONG_MIN, LLONG_MAX), LLONG_MAX);
  EXPECT_EQ(LeadingNumber(" 42x", 0, 100), 42);
  EXPECT_EQ(LeadingNumber("99999999999999999999", 0, 256), 256);
  EXPECT_EQ(LeadingNumber("-99999999999999999999", LLONG_MIN, LLONG_MAX), LLONG_MIN);
  EXPECT_EQ(LeadingNumber("-9223372036854775808", LLONG_MIN, 0), LLONG_MIN);
  EXPECT_EQ(LeadingNumber("9223372036854775808", 0, LLONG_MAX), LLONG_MAX);
  EXPECT_EQ(LeadingNumber("abc", 1, 5), 1);
}

// Positions and counts take any number as M does: cut toward zero, and a
// place before the start or past the end is the start or the end.
TEST(RecordSetExpr, PositionsAndCountsTakeAnyNumber) {
  struct Case {
    const char *expr, *result;
  } cases[] = {
      {"$E(\"abc\",2,99999999999999999999)", "bc"},
      {"$E(\"abc\",2,1E20)", "bc"},
      {"$E(\"abc\",1,\"1E20\")", "abc"},
      {"$E(1,99999999999999999999)", ""},
      {"$E(\"abc\",99999999999999999999,99999999999999999999)", ""},
      {"$E(\"abc\",-99999999999999999999,2)", "ab"},
      {"$E(\"abc\",-1E20)", ""},
      {"$E(\"abc\",2,-1E20)", ""},
      {"$E(\"abc\",1.9)", "a"},
      {"$E(\"abc\",2.999,3.5)", "bc"},
      {"$E(\"abc\",-.5,1.5)", "a"},
      {"$E(\"abc\",.5)", ""},
      {"$E(\"abc\",\"2x\")", "b"},
      {"$E(\"abcdef\",\"2E1\")", ""},
      {"$E(\"abcdef\",\"3E-1\")", ""},
      {"$E(\"abcdef\",1E0,2E0)", "ab"},
      {"$E(99999999999999999999,1,3)", "100"},
      {"$P(\"a,b,c\",\",\",2,99999999999999999999)", "b,c"},
      {"$P(\"a,b,c\",\",\",99999999999999999999)", ""},
      {"$P(\"a,b,c\",\",\",-99999999999999999999,2)", "a,b"},
      {"$P(\"a,b,c\",\",\",-1E20,1E20)", "a,b,c"},
      {"$P(\"a,b,c\",\",\",1,-1E20)", ""},
      {"$P(\"a,b,c\",\",\",2.7)", "b"},
      {"$P(\"a,b,c\",\",\",0)", ""},
      {"$P(\"a,b,c\",\",\",\"3abc\")", "c"},
      {"$P(\"a,b,c\",\",\",\"2E0\",\"1E1\")", "b,c"},
      {"99999999999999999999", "100000000000000000000"},
      {"$L(99999999999999999999)", "21"},
      {"1E3+1", "1001"},
      {"\"1E3\"+0", "1000"},
      {"\"1e3\"+0", "1"},
      {"-1E20<0", "1"},
  };
  // Positions are cut toward zero, so 2.999 to 3.5 gives "bc". Text arguments are read as numbers,
  // so "2E1" is 20. 99999999999999999999 evaluates to 1E20, written out in 21 characters, so its
  // first three are "100".
  for (const auto &c : cases)
    EXPECT_EQ(eval(c.expr), c.result) << c.expr;
}

} // namespace recordset_expr_test_cases
