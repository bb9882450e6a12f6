// Conditions on the entries of a multiple, as a record set's Condition names
// them: clauses "<operand> <op> <value>" joined by OR or AND (left to right),
// all on the entries of one multiple:
//
//   51!.01 .PM. 1"ZOR".E OR 51!.01 .PM. 1"DG SE".E
//   52!.01 .GT. "0" AND 52;1 .GT. "3041231" AND 52;1 .LT. "3060101"
//
// An operand is "<multiple>!<field>", a field of the entry, or
// "<file>;<field>", a field of the entry in <file> that the entry's .01
// points to. The record stays listed; only the multiple's entries that pass
// are sent, with everything reached through them. Operators: ".PM." (M
// pattern of counts with string literals or the codes A, N, U, L, P, E), "="
// and "'=" (text equality), ".GT." and ".LT." (M's numeric comparison). The
// values compared are the shown ones. Nothing is run as code.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "varnix/store/dictionary.h"

namespace varnix {

class Records;
struct EntryRef;

class EntryCondition {
public:
  // Null when the text is not of this form (other conditions are screens).
  static std::unique_ptr<EntryCondition> Parse(const std::string &text);
  // Binds the condition to the listed file; false with a reason when the
  // multiple, its field or the pointed-to file's field is unknown.
  bool bind(const FileDef &file, const Dictionary &dictionary, std::string *error);
  // The multiple of the listed file whose entries the condition chooses.
  const FieldDef *multiple() const { return multiple_; }
  // The file whose entries the condition reads besides the listed one (a
  // "<file>;<field>" operand); null when there is none.
  const FileDef *pointedTo() const { return pointedTo_; }
  // Whether an entry of that multiple passes.
  bool passes(const Records &records, const EntryRef &entry) const;

private:
  struct Clause {
    std::string file;  // "" for a field of the entry, else the pointed-to file
    std::string field;
    std::string op; // ".PM.", "=", "'=", ".GT.", ".LT."
    std::string value;
    bool orWithPrevious = true;
    const FieldDef *def = nullptr; // bound
  };
  bool test(const Clause &c, const std::string &value) const;
  std::string multipleNumber_;
  std::vector<Clause> clauses_;
  const FieldDef *multiple_ = nullptr;
  const FieldDef *pointer_ = nullptr; // the entries' .01
  const FileDef *pointedTo_ = nullptr;
};

// Tests: `observe` gets the Condition of every list request as it came
// (empty ones too); null stops it.
void ObserveListConditions(std::function<void(const std::string &condition)> observe);
void NotifyListCondition(const std::string &condition);

// M pattern match: "1""ZOR"".E" style patterns, in time of the value's length
// times the pattern's units whatever the pattern.
bool MPatternMatch(const std::string &value, const std::string &pattern, bool *valid = nullptr);

} // namespace varnix
