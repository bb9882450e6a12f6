#include <gtest/gtest.h>

#include <map>

#include "varnix/recordset/expr.h"

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace recordset_expr_test_cases {

using namespace varnix;

std::string eval(const std::string &text, const std::map<std::string, std::string> &fields = {}) {
  std::string err;
  auto e = Expr::Parse(text, &err);
  EXPECT_TRUE(e) << text << ": " << err;
  if (!e)
    return "<refused>";
  ExprEnv env;
  env.duz = "7";
  env.duz2 = "500";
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
    EXPECT_EQ(eval(c.expr, rec), c.result) << c.expr;
  }
}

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
  EXPECT_FALSE(Expr::Parse(deep, &err));
  EXPECT_FALSE(Expr::Parse(std::string(5000, '1'), &err));
}

TEST(RecordSetExpr, NumbersAsMReadsThem) {
  struct Case {
    const char *text;
    double value;
  } cases[] = {{"12abc", 12}, {"abc", 0}, {"-3.5x", -3.5}, {"--2", 2}, {".5", .5}, {"", 0}, {"+-+4", -4}};
  for (const auto &c : cases)
    EXPECT_EQ(MNumber(c.text), c.value) << c.text;
  EXPECT_EQ(MNumberText(0.5), ".5");
  EXPECT_EQ(MNumberText(-0.25), "-.25");
  EXPECT_EQ(MNumberText(12), "12");
  EXPECT_EQ(MNumberText(-0.0), "0");
}

} // namespace recordset_expr_test_cases
