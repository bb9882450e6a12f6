// Conditions on the entries of a multiple, as a record set's Condition names
// them: clauses "<multiple>!<field> <op> <value>" joined by OR or AND (left
// to right), all on the same multiple:
//
//   51!.01 .PM. 1"ZOR".E OR 51!.01 .PM. 1"DG SE".E
//
// The record stays listed; only the multiple's entries that pass are sent.
// Operators: ".PM." (M pattern of counts with string literals or the codes
// A, N, U, L, P, E), "=" and "'=" (text equality). Nothing is run as code.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "varnix/store/dictionary.h"

namespace varnix {

class EntryCondition {
public:
  // Null when the text is not of this form (other conditions are screens).
  static std::unique_ptr<EntryCondition> Parse(const std::string &text);
  // Binds the condition to the listed file; false with a reason when the
  // multiple or its field is unknown.
  bool bind(const FileDef &file, const Dictionary &dictionary, std::string *error);
  // The record's items with the failing entries of the multiple left out.
  std::string filter(const std::string &items) const;
  // Whether a value passes the clauses.
  bool passes(const std::string &value) const;

private:
  struct Clause {
    std::string op; // ".PM.", "=", "'="
    std::string value;
    bool orWithPrevious = true;
  };
  std::string multiple, field;
  std::vector<Clause> clauses_;
  std::string node_;      // "<multiple's node>," that begins its entries' paths
  std::string valueNode_; // storage node of the field inside an entry
  int piece_ = 0, from_ = 0, to_ = 0;
};

// M pattern match: "1""ZOR"".E" style patterns.
bool MPatternMatch(const std::string &value, const std::string &pattern, bool *valid = nullptr);

} // namespace varnix
