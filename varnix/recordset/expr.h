// Screens and conditions that record-set requests carry are M expressions
// over the record's fields. They are parsed into a tree and evaluated here,
// never run as code; text outside this grammar is refused.
//
//   expr     := operand { binop operand }        (left to right, no precedence)
//   binop    := [ "'" ] ( "=" | "<" | ">" | "[" | "]" | "]]" | "&" | "!" )
//               | "_" | "+" | "-" | "*" | "/" | "\"
//   operand  := "'" operand | "-" operand | "+" operand | "(" expr ")"
//               | string | number | WEXV(file,field) | DUZ | DUZ(2) | U
//               | $G[ET](WEXV(...)) | $P[IECE](expr,expr[,expr[,expr]])
//               | $E[XTRACT](expr[,expr[,expr]]) | $L[ENGTH](expr[,expr])
//               | $D[ATA](global)
//   number   := digits [ "." digits ] [ "E" [ "+" | "-" ] digits ]
//   file     := WEXFILE | a file number
//   global   := "|" name [ "(" expr { "," expr } ")" ]
//               (the client writes "|" for "^", which cannot travel inside a
//               request; only the nodes of the dictionary's files answer)
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace varnix {

// M's numeric reading of a text: its leading number ("12abc" is 12, "x" 0,
// "1E3x" 1000).
double MNumber(const std::string &s);
// A number as M writes it: "1", "-2.5", ".5"; "0" beyond the range of
// numbers.
std::string MNumberText(double v);

struct ExprEnv {
  // Value of field `field` of file `file` ("" names the request's file).
  std::function<std::string(const std::string &file, const std::string &field)> field;
  std::string duz;
  std::string duz2;
  // $D of a global node; unset answers 0. The caller decides which globals
  // a screen may look at.
  std::function<int(const std::string &global, const std::vector<std::string> &subs)> data;
};

class Expr {
public:
  struct Node;
  ~Expr();
  // nullptr and a reason when the text is not in the grammar.
  static std::unique_ptr<Expr> Parse(const std::string &text, std::string *error);
  std::string evaluate(const ExprEnv &env) const;
  bool test(const ExprEnv &env) const;

private:
  Expr() = default;
  std::unique_ptr<Node> root_;
};

} // namespace varnix
