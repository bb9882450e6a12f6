/*
 * Parses and evaluates a small M expression language for screens. The Parser builds a tree of
 * Nodes by recursive descent, and eval walks that tree against an ExprEnv, which supplies field
 * values, DUZ, DUZ(2) and global $D counts. Values are strings throughout: MNumber reads numbers
 * from them and MNumberText writes numbers back in canonical form. Binary operators chain strictly
 * left to right, as in M. Text longer than 4000 characters or nested more than 64 levels deep is
 * refused, and the first error stops the parse.
 */
#include "varnix/recordset/expr.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "varnix/store/globals.h"
#include "varnix/store/numbers.h"

namespace varnix {

namespace {

// Where the number written from s[i] on ends: a mantissa ("12", "1.5",
// ".5") and an exponent ("E3", "E-2"); i itself when there is none.
size_t NumberEnd(const std::string &s, size_t i) {
  // For example, "1.5E-2x" from 0 ends at 6.
  const size_t start = i;
  while (i < s.size() && isdigit(static_cast<unsigned char>(s[i])))
    ++i;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isdigit(static_cast<unsigned char>(s[i])))
      ++i;
  }
  // No digits, or a lone ".", means no number.
  if (i == start || (i == start + 1 && s[start] == '.'))
    return start;
  // An exponent only with digits: "2E" is 2, "2Ex" too.
  size_t e = i;
  if (e < s.size() && s[e] == 'E') {
    ++e;
    if (e < s.size() && (s[e] == '+' || s[e] == '-'))
      ++e;
    if (e < s.size() && isdigit(static_cast<unsigned char>(s[e]))) {
      while (e < s.size() && isdigit(static_cast<unsigned char>(s[e])))
        ++e;
      i = e;
    }
  }
  return i;
}

} // namespace

// Any run of leading signs is allowed, and each '-' flips the sign, so "--3" is 3. Only the
// longest number prefix counts: "12abc" is 12, while "abc" and " 5" (leading space) are 0.
double MNumber(const std::string &s) {
  size_t i = 0;
  bool neg = false;
  while (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-')
      neg = !neg;
    ++i;
  }
  const size_t end = NumberEnd(s, i);
  if (end == i)
    return 0;
  // strtod sees only the checked prefix, so "0x1A" reads as 0.
  double v = std::strtod(s.substr(i, end - i).c_str(), nullptr);
  return neg ? -v : v;
}

// Prints 12 decimals, then drops trailing zeros, a bare point and the leading zero. For example,
// 0.5 gives ".5" and -0.25 gives "-.25", while -1e-13 prints "-0.000000000000" and ends up as "0".
std::string MNumberText(double v) {
  // A result beyond the range of numbers is an error in M; a screen that
  // meets one just fails, as with a division by zero.
  if (v == 0 || !std::isfinite(v))
    return "0";
  // Room for every digit of the largest double.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.12f", v);
  std::string s = buf;
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0')
      s.pop_back();
    if (s.back() == '.')
      s.pop_back();
  }
  if (s.rfind("0.", 0) == 0)
    s.erase(0, 1);
  else if (s.rfind("-0.", 0) == 0)
    s.erase(1, 1);
  if (s == "-0")
    s = "0";
  return s;
}

// kind decides which fields count; args holds the operands, the function arguments or the $D
// subscripts.
struct Expr::Node {
  enum Kind { Literal, Field, Duz, Duz2, Upper, Unary, Binary, Func, Data } kind = Literal;
  std::string text;    // literal; field number; operator; function name; global name
  std::string file;    // Field: "" for the request's file
  bool negate = false; // Binary: the "'" form
  std::vector<std::unique_ptr<Node>> args;
};

Expr::~Expr() = default;

namespace {

constexpr size_t kMaxLength = 4000;
constexpr int kMaxDepth = 64;

// Keeps a reference to the text, which must outlive the Parser; err_ keeps the first failure only.
class Parser {
public:
  explicit Parser(const std::string &t) : s_(t) {}

  std::unique_ptr<Expr::Node> parseAll(std::string &err) {
    auto n = expr(0);
    // Text left after a complete expression, such as the ")" in "1)", is an error.
    if (n && pos_ != s_.size())
      fail("unexpected text at \"" + s_.substr(pos_, 20) + "\"");
    if (!err_.empty()) {
      err = err_;
      return nullptr;
    }
    return n;
  }

private:
  using NodeP = std::unique_ptr<Expr::Node>;

  void fail(const std::string &why) {
    if (err_.empty())
      err_ = why;
  }
  bool peek(const char *t) const { return s_.compare(pos_, std::char_traits<char>::length(t), t) == 0; }
  bool take(const char *t) {
    if (!peek(t))
      return false;
    pos_ += std::char_traits<char>::length(t);
    return true;
  }

  // All binary operators share one precedence, so "1+2*3" is (1+2)*3 = 9. A "'" is taken only
  // before a relational or logical operator. Before arithmetic or "_" the position is rewound, and
  // parseAll then reports the stray text.
  NodeP expr(int depth) {
    if (depth > kMaxDepth) {
      fail("expression nested too deeply");
      return nullptr;
    }
    NodeP left = operand(depth + 1);
    while (left && err_.empty() && pos_ < s_.size()) {
      size_t save = pos_;
      bool neg = take("'");
      std::string op;
      // "]]" is tried before "]" so that "sorts after" is not read as "follows".
      if (take("]]"))
        op = "]]";
      else if (pos_ < s_.size() && std::string("=<>[]&!").find(s_[pos_]) != std::string::npos)
        op = std::string(1, s_[pos_++]);
      else if (!neg && pos_ < s_.size() && std::string("_+-*/\\").find(s_[pos_]) != std::string::npos)
        op = std::string(1, s_[pos_++]);
      if (op.empty()) {
        pos_ = save;
        break;
      }
      NodeP right = operand(depth + 1);
      if (!right)
        return nullptr;
      auto n = std::make_unique<Expr::Node>();
      n->kind = Expr::Node::Binary;
      n->text = op;
      n->negate = neg;
      n->args.push_back(std::move(left));
      n->args.push_back(std::move(right));
      left = std::move(n);
    }
    return left;
  }

  NodeP unary(const std::string &op, int depth) {
    NodeP a = operand(depth + 1);
    if (!a)
      return nullptr;
    auto n = std::make_unique<Expr::Node>();
    n->kind = Expr::Node::Unary;
    n->text = op;
    n->args.push_back(std::move(a));
    return n;
  }

  NodeP operand(int depth) {
    if (depth > kMaxDepth) {
      fail("expression nested too deeply");
      return nullptr;
    }
    if (pos_ >= s_.size()) {
      fail("expression ends too early");
      return nullptr;
    }
    char c = s_[pos_];
    // A prefix applies to the next operand only: "-2+3" is (-2)+3.
    if (c == '\'' || c == '-' || c == '+') {
      ++pos_;
      return unary(std::string(1, c), depth);
    }
    if (c == '(') {
      ++pos_;
      NodeP n = expr(depth + 1);
      if (n && !take(")")) {
        fail("missing )");
        return nullptr;
      }
      return n;
    }
    if (c == '"')
      return stringLiteral();
    if (isdigit(static_cast<unsigned char>(c)) || c == '.')
      return numberLiteral();
    if (take("WEXV("))
      return fieldRef();
    if (c == '$')
      return function(depth);
    // "DUZ(2)" must be tried before "DUZ", or its "(2)" would be left over.
    if (take("DUZ(2)"))
      return simple(Expr::Node::Duz2);
    if (take("DUZ") && !isNameChar())
      return simple(Expr::Node::Duz);
    if (take("U") && !isNameChar())
      return simple(Expr::Node::Upper);
    fail("not allowed here: \"" + s_.substr(pos_, 20) + "\"");
    return nullptr;
  }

  bool isNameChar() const {
    // '(' and '%' count as name characters, so "U(1)" and "DUZ%" are not read as the bare
    // variables.
    return pos_ < s_.size() && (isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '(' || s_[pos_] == '%');
  }

  NodeP simple(Expr::Node::Kind k) {
    if (isNameChar()) {
      fail("unknown variable");
      return nullptr;
    }
    auto n = std::make_unique<Expr::Node>();
    n->kind = k;
    return n;
  }

  NodeP stringLiteral() {
    std::string v;
    if (!ReadQuotedText(s_, pos_, v)) {
      fail("unterminated text");
      return nullptr;
    }
    auto n = std::make_unique<Expr::Node>();
    n->text = v;
    return n;
  }

  // Digits with an optional fraction, without sign or exponent; it may return "" or ".".
  std::string numberText() {
    size_t start = pos_;
    while (pos_ < s_.size() && isdigit(static_cast<unsigned char>(s_[pos_])))
      ++pos_;
    if (pos_ < s_.size() && s_[pos_] == '.') {
      ++pos_;
      while (pos_ < s_.size() && isdigit(static_cast<unsigned char>(s_[pos_])))
        ++pos_;
    }
    return s_.substr(start, pos_ - start);
  }

  NodeP numberLiteral() {
    const size_t end = NumberEnd(s_, pos_);
    if (end == pos_) {
      fail("bad number");
      return nullptr;
    }
    auto n = std::make_unique<Expr::Node>();
    // The literal is stored canonically at parse time: "007" becomes "7", "1.50" becomes "1.5" and
    // "2E3" becomes "2000".
    n->text = MNumberText(std::strtod(s_.substr(pos_, end - pos_).c_str(), nullptr));
    pos_ = end;
    return n;
  }

  NodeP fieldRef() {
    auto n = std::make_unique<Expr::Node>();
    n->kind = Expr::Node::Field;
    // WEXFILE leaves file empty, meaning the request's file; no spaces are accepted anywhere
    // inside WEXV( ).
    if (!take("WEXFILE")) {
      n->file = numberText();
      if (n->file.empty()) {
        fail("WEXV needs WEXFILE or a file number");
        return nullptr;
      }
    }
    if (!take(",")) {
      fail("WEXV(file,field)");
      return nullptr;
    }
    n->text = numberText();
    if (n->text.empty() || !take(")")) {
      fail("WEXV(file,field)");
      return nullptr;
    }
    return n;
  }

  // $D(|NAME(sub,...)): the arguments are the node's subscripts.
  NodeP dataOf(int depth) {
    if (!take("|")) {
      fail("$D takes a global reference written |NAME(...)");
      return nullptr;
    }
    auto n = std::make_unique<Expr::Node>();
    n->kind = Expr::Node::Data;
    size_t start = pos_;
    // A name may start with '%', then letters and digits only. The subscripts are optional, and
    // the last ")" closes $D itself, as in $D(|X(1,2)).
    while (pos_ < s_.size() && (isalnum(static_cast<unsigned char>(s_[pos_])) || (pos_ == start && s_[pos_] == '%')))
      ++pos_;
    n->text = s_.substr(start, pos_ - start);
    if (n->text.empty() || isdigit(static_cast<unsigned char>(n->text[0]))) {
      fail("$D takes a global name");
      return nullptr;
    }
    if (take("(")) {
      if (!argumentList(*n, depth, "the subscripts of " + n->text))
        return nullptr;
    }
    if (!take(")")) {
      fail("missing ) after $D");
      return nullptr;
    }
    return n;
  }

  // Comma-separated expressions up to the closing ")".
  bool argumentList(Expr::Node &n, int depth, const std::string &what) {
    while (true) {
      // An empty list "()" fails here, because expr cannot start at ")".
      NodeP a = expr(depth + 1);
      if (!a)
        return false;
      n.args.push_back(std::move(a));
      if (take(","))
        continue;
      if (take(")"))
        return true;
      fail("missing ) after " + what);
      return false;
    }
  }

  NodeP function(int depth) {
    // Full names are tried before abbreviations. Argument counts are checked only after the whole
    // list has been parsed.
    if (take("$DATA(") || take("$D("))
      return dataOf(depth);
    struct F {
      const char *full, *abbr, *name;
      size_t minArgs, maxArgs;
    };
    static const F funcs[] = {{"$GET(", "$G(", "G", 1, 1},
                              {"$PIECE(", "$P(", "P", 2, 4},
                              {"$EXTRACT(", "$E(", "E", 1, 3},
                              {"$LENGTH(", "$L(", "L", 1, 2}};
    for (const auto &f : funcs) {
      if (!take(f.full) && !take(f.abbr))
        continue;
      auto n = std::make_unique<Expr::Node>();
      n->kind = Expr::Node::Func;
      n->text = f.name;
      if (!argumentList(*n, depth, "the arguments of $" + std::string(f.name)))
        return nullptr;
      if (n->args.size() < f.minArgs || n->args.size() > f.maxArgs) {
        fail("wrong number of arguments to $" + std::string(f.name));
        return nullptr;
      }
      // $G's argument must be a field reference, and its result is that field's value.
      if (n->text == "G" && n->args[0]->kind != Expr::Node::Field) {
        fail("$G takes a field reference");
        return nullptr;
      }
      return n;
    }
    fail("function not allowed: \"" + s_.substr(pos_, 12) + "\"");
    return nullptr;
  }

  const std::string &s_;
  size_t pos_ = 0;
  std::string err_;
};

// Truth is numeric, so "abc" and "0.0" are false and "1abc" is true.
bool truth(const std::string &v) { return MNumber(v) != 0; }

std::string eval(const Expr::Node &n, const ExprEnv &env) {
  using K = Expr::Node;
  switch (n.kind) {
  case K::Literal:
    return n.text;
  case K::Field:
    // Missing callbacks give "" for fields and 0 for $D.
    return env.field ? env.field(n.file, n.text) : std::string();
  case K::Duz:
    return env.duz;
  case K::Duz2:
    return env.duz2;
  case K::Upper:
    return "^";
  case K::Unary: {
    std::string a = eval(*n.args[0], env);
    if (n.text == "'")
      return truth(a) ? "0" : "1";
    double v = MNumber(a);
    return MNumberText(n.text == "-" ? -v : v);
  }
  case K::Binary: {
    std::string a = eval(*n.args[0], env);
    const std::string &op = n.text;
    // M evaluates both sides; & and ! need no short cut here (no side effects).
    std::string b = eval(*n.args[1], env);
    bool r;
    // "=" compares text, so "1" and "1.0" differ; "<" and ">" compare numbers, while "]" compares
    // bytes.
    if (op == "=")
      r = a == b;
    else if (op == "<")
      r = MNumber(a) < MNumber(b);
    else if (op == ">")
      r = MNumber(a) > MNumber(b);
    else if (op == "[")
      r = a.find(b) != std::string::npos;
    else if (op == "]")
      r = a > b;
    else if (op == "]]")
      r = CollateSubscripts(a, b) > 0;
    else if (op == "&")
      r = truth(a) && truth(b);
    else if (op == "!")
      r = truth(a) || truth(b);
    else if (op == "_")
      return a + b;
    else {
      double x = MNumber(a), y = MNumber(b);
      if (op == "+")
        return MNumberText(x + y);
      if (op == "-")
        return MNumberText(x - y);
      if (op == "*")
        return MNumberText(x * y);
      if (op == "\\") // integer division: the quotient cut towards zero
        return MNumberText(y == 0 ? 0 : std::trunc(x / y));
      return MNumberText(y == 0 ? 0 : x / y); // no division error to raise: a screen just fails
    }
    if (n.negate)
      r = !r;
    return r ? "1" : "0";
  }
  case K::Data: {
    std::vector<std::string> subs;
    for (const auto &arg : n.args)
      subs.push_back(eval(*arg, env));
    for (const auto &s : subs)
      if (s.empty())
        return "0"; // M would fail on an empty subscript; the screen just fails
    // Every subscript is evaluated before any is checked, and the count comes back as decimal
    // text.
    return std::to_string(env.data ? env.data(n.text, subs) : 0);
  }
  case K::Func: {
    std::vector<std::string> a;
    for (const auto &arg : n.args)
      a.push_back(eval(*arg, env));
    if (n.text == "G")
      return a[0];
    // With a delimiter, the result counts pieces, one more than the non-overlapping occurrences:
    // $L("a,b,c",",") is 3, and an empty delimiter gives 0.
    if (n.text == "L") {
      if (a.size() == 1)
        return std::to_string(a[0].size());
      if (a[1].empty())
        return "0";
      size_t count = 1, p = 0;
      while ((p = a[0].find(a[1], p)) != std::string::npos) {
        ++count;
        p += a[1].size();
      }
      return std::to_string(count);
    }
    // Positions and piece numbers take any number: cut toward zero, and
    // whatever lies before the first or past the last is all the same.
    if (n.text == "E") {
      const long long size = static_cast<long long>(a[0].size());
      // $E("ABCDE",2,4) gives "BCD", and a start of 0 with no end gives "" because the end copies
      // the unclamped start.
      long long from = a.size() > 1 ? ClampedInteger(MNumber(a[1]), 0, size + 1) : 1;
      long long to = a.size() > 2 ? ClampedInteger(MNumber(a[2]), 0, size) : from;
      if (from < 1)
        from = 1;
      if (to < from)
        return "";
      return a[0].substr(size_t(from - 1), size_t(to - from + 1));
    }
    // $P
    const std::string &s = a[0], &d = a[1];
    // A string cannot have more pieces than its length plus one, so that bound caps the piece
    // numbers.
    const long long pieces = static_cast<long long>(s.size()) + 1;
    long long from = a.size() > 2 ? ClampedInteger(MNumber(a[2]), 0, pieces + 1) : 1;
    long long to = a.size() > 3 ? ClampedInteger(MNumber(a[3]), 0, pieces) : from;
    if (d.empty() || to < from || to < 1)
      return "";
    if (from < 1)
      from = 1;
    std::string out;
    size_t start = 0;
    // $P("a^b^c","^",2,3) gives "b^c"; the loop stops at piece `to` or at the last delimiter, so
    // pieces past the end add nothing.
    for (long long i = 1;; ++i) {
      size_t p = s.find(d, start);
      std::string part = s.substr(start, p == std::string::npos ? std::string::npos : p - start);
      if (i >= from && i <= to)
        out += (i > from ? d : "") + part;
      if (p == std::string::npos || i >= to)
        break;
      start = p + d.size();
    }
    return out;
  }
  }
  return "";
}

} // namespace

// Text over the length limit is refused before parsing. On any failure the result is null and
// *error, when given, holds the first reason.
std::unique_ptr<Expr> Expr::Parse(const std::string &text, std::string *error) {
  std::string err;
  if (text.size() > kMaxLength)
    err = "expression too long";
  std::unique_ptr<Expr> e(new Expr());
  if (err.empty()) {
    Parser p(text);
    e->root_ = p.parseAll(err);
  }
  if (!e->root_) {
    if (error)
      *error = err.empty() ? "empty expression" : err;
    return nullptr;
  }
  return e;
}

// root_ is never null here, because Parse returns null instead of an Expr without a tree.
std::string Expr::evaluate(const ExprEnv &env) const { return eval(*root_, env); }
bool Expr::test(const ExprEnv &env) const { return truth(evaluate(env)); }

} // namespace varnix
