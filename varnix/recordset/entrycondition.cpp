/*
 * Parses and evaluates conditions that choose which entries of one multiple are sent, and holds a
 * process-wide hook that sees each list request's condition. Parse splits the text into tokens
 * outside quotes, groups them into "operand op value" clauses joined by OR or AND, and keeps the
 * multiple's number. bind must run before passes, because it resolves each clause's field
 * definition and the pointer field that passes dereferences. passes reads each clause's shown
 * value, from the entry itself or from the entry its .01 points to, and folds the results left to
 * right. ".PM." clauses use an M pattern matcher that tracks which positions of the value each
 * pattern unit can reach.
 */
#include "varnix/recordset/entrycondition.h"

#include <mutex>

#include <algorithm>
#include <cctype>
#include <climits>

#include "varnix/recordset/expr.h"
#include "varnix/recordset/plans.h"
#include "varnix/recordset/records.h"
#include "varnix/store/globals.h"
#include "varnix/store/text.h"

namespace varnix {

namespace {

// One pattern unit: a repeat range and either a quoted literal or a set of code letters; max stays
// INT_MAX when no upper bound is written.
struct PatternUnit {
  int min = 0, max = INT_MAX;
  std::string literal; // when isLiteral
  bool isLiteral = false;
  std::string codes;
};

// True when any code letter accepts the character; 'E' accepts every character, and letters not
// handled below accept none.
bool codeMatches(const std::string &codes, unsigned char c) {
  for (char code : codes) {
    switch (code) {
    case 'A': if (std::isalpha(c)) return true; break;
    case 'N': if (std::isdigit(c)) return true; break;
    case 'U': if (std::isupper(c)) return true; break;
    case 'L': if (std::islower(c)) return true; break;
    case 'P': if (std::ispunct(c) || c == ' ') return true; break;
    case 'C': if (c < 32 || c == 127) return true; break;
    case 'E': return true;
    }
  }
  return false;
}

// A repeat count; counts too large to write stand at INT_MAX.
int countOf(const std::string &digits) {
  long long n = 0;
  // Clamping at every step keeps the product from overflowing, so "99999999999" gives INT_MAX.
  for (char c : digits) n = std::min<long long>(n * 10 + (c - '0'), INT_MAX);
  return static_cast<int>(n);
}

// Each unit is a count ("3", "1.", ".2", "1.3" or a lone ".") followed by a quoted literal or a
// run of code letters in either case. For example, 1"ZOR".E gives {1..1, literal ZOR} and
// {0..INT_MAX, codes E}. Returns false on a unit without a count, without text, or with an
// unterminated literal.
bool parsePattern(const std::string &p, std::vector<PatternUnit> &units) {
  size_t i = 0;
  while (i < p.size()) {
    PatternUnit u;
    std::string a, b;
    bool dot = false;
    while (i < p.size() && std::isdigit(static_cast<unsigned char>(p[i]))) a += p[i++];
    if (i < p.size() && p[i] == '.') {
      dot = true;
      ++i;
      while (i < p.size() && std::isdigit(static_cast<unsigned char>(p[i]))) b += p[i++];
    }
    if (a.empty() && !dot) return false;
    if (!dot) {
      u.min = u.max = countOf(a);
    } else {
      u.min = a.empty() ? 0 : countOf(a);
      u.max = b.empty() ? INT_MAX : countOf(b);
    }
    if (i < p.size() && p[i] == '"') {
      u.isLiteral = true;
      if (!ReadQuotedText(p, i, u.literal)) return false;
    } else {
      // Consecutive letters form one set, so "3AN" takes three characters, each a letter or a
      // digit.
      while (i < p.size() && std::string("ACELNPU").find(static_cast<char>(std::toupper(
                                 static_cast<unsigned char>(p[i])))) != std::string::npos)
        u.codes += static_cast<char>(std::toupper(static_cast<unsigned char>(p[i++])));
      if (u.codes.empty()) return false;
    }
    units.push_back(u);
  }
  // An empty pattern is invalid.
  return !units.empty();
}

// The positions of `v` a unit can end at, given those it can start at
// (reach[p] for p = 0 .. v.size()). Every start p that the unit's runs
// carry to p + w, 2w, ... reaches the stretch of ends from its least to its
// most repeats; the stretches are summed as differences along steps of w,
// so a unit costs the value's length (times a literal's length) however
// many starts there are: no choice is ever tried again.
std::vector<char> unitEnds(const std::string &v, const std::vector<char> &reach, const PatternUnit &u) {
  const size_t n = v.size();
  std::vector<char> out(n + 1, 0);
  const size_t w = u.isLiteral ? u.literal.size() : 1;
  if (w == 0) {
    // An empty literal takes no characters, and matches only where it may
    // be left out.
    if (u.min == 0) out = reach;
    return out;
  }
  // runs[p]: how many times in a row the unit's text stands from p on.
  std::vector<size_t> runs(n + 1, 0);
  // Scanning from the end lets runs[p] build on runs[p + w]. With v = "ZORZORX" and the literal
  // ZOR, runs[3] = 1 and runs[0] = 2.
  for (size_t p = n + 1; p-- > 0;) {
    bool here;
    if (u.isLiteral)
      here = p + w <= n && v.compare(p, w, u.literal) == 0;
    else
      here = p < n && codeMatches(u.codes, static_cast<unsigned char>(v[p]));
    runs[p] = here ? 1 + (p + w <= n ? runs[p + w] : 0) : 0;
  }
  // Since most never exceeds runs[p], p + (most + 1) * w is at most n + w, which is why the array
  // has n + 1 + w slots.
  std::vector<long> diff(n + 1 + w, 0);
  bool any = false;
  for (size_t p = 0; p <= n; ++p) {
    if (!reach[p]) continue;
    const size_t least = static_cast<size_t>(u.min);
    const size_t most = std::min(static_cast<size_t>(u.max), runs[p]);
    if (least > most) continue;
    // For p = 0, least 1, most 2 and w 3, this adds +1 at 3 and -1 at 9. Summing along steps of 3
    // then marks ends 3 and 6 but not 9.
    ++diff[p + least * w];
    --diff[p + (most + 1) * w];
    any = true;
  }
  if (!any) return out;
  for (size_t q = 0; q <= n; ++q) {
    // Adding only diff[q - w] keeps each residue class mod w separate, so a stretch never spills
    // into positions between its own steps.
    if (q >= w) diff[q] += diff[q - w];
    out[q] = diff[q] > 0;
  }
  return out;
}

bool matches(const std::string &v, const std::vector<PatternUnit> &units) {
  // Only position 0 is reachable before the first unit; the value matches when its end is
  // reachable after the last unit.
  std::vector<char> reach(v.size() + 1, 0);
  reach[0] = 1;
  for (const PatternUnit &u : units) {
    reach = unitEnds(v, reach, u);
    // Stops early once no position is left to start the next unit from.
    if (std::find(reach.begin(), reach.end(), 1) == reach.end()) return false;
  }
  return reach[v.size()] != 0;
}

// Words outside quotes.
std::vector<std::string> tokens(const std::string &text, bool *ok) {
  std::vector<std::string> out;
  std::string cur;
  bool inQuote = false;
  for (char c : text) {
    if (c == '"') inQuote = !inQuote;
    if (!inQuote && c == ' ') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
      continue;
    }
    cur += c;
  }
  if (!cur.empty()) out.push_back(cur);
  *ok = !inQuote;
  return out;
}

// Strips a quoted value's outer quotes and turns each doubled quote into one, so "A""B" gives A"B.
// An unquoted value may hold only digits, '.' and '-'; otherwise ok is false.
std::string unquoteEntrycondition(const std::string &v, bool *ok) {
  *ok = true;
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
    std::string out;
    for (size_t i = 1; i + 1 < v.size(); ++i) {
      out += v[i];
      if (v[i] == '"') ++i;
    }
    return out;
  }
  for (char c : v)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-') *ok = false;
  return v;
}

// A field or file number: digits with at most one decimal point.
bool isFieldNumber(const std::string &s) {
  bool digit = false, dot = false;
  for (char c : s) {
    if (c == '.') {
      if (dot) return false;
      dot = true;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      digit = true;
    } else {
      return false;
    }
  }
  // Requiring a digit rejects "" and a lone ".".
  return digit;
}

} // namespace

// valid reports only whether the pattern parsed; an invalid pattern never matches.
bool MPatternMatch(const std::string &value, const std::string &pattern, bool *valid) {
  std::vector<PatternUnit> units;
  bool ok = parsePattern(pattern, units);
  if (valid) *valid = ok;
  return ok && matches(value, units);
}

std::unique_ptr<EntryCondition> EntryCondition::Parse(const std::string &text) {
  bool ok = false;
  std::vector<std::string> t = tokens(text, &ok);
  // Clauses take three tokens each, plus a joining word between them, so the count must be 3 + 4k
  // (for example 7 for two clauses).
  if (!ok || t.size() < 3 || t.size() % 4 != 3) return nullptr;
  auto c = std::unique_ptr<EntryCondition>(new EntryCondition);
  for (size_t i = 0; i < t.size(); i += 4) {
    Clause clause;
    if (i > 0) {
      std::string join = UpperCase(t[i - 1]);
      if (join != "OR" && join != "AND") return nullptr;
      clause.orWithPrevious = join == "OR";
    }
    // "<multiple>!<field>" or "<file>;<field>", numbers only.
    const std::string &operand = t[i];
    const size_t bang = operand.find('!'), semi = operand.find(';');
    // Exactly one of '!' and ';' must appear.
    if ((bang == std::string::npos) == (semi == std::string::npos)) return nullptr;
    const size_t cut = bang != std::string::npos ? bang : semi;
    const std::string head = operand.substr(0, cut), field = operand.substr(cut + 1);
    if (!isFieldNumber(head) || !isFieldNumber(field)) return nullptr;
    if (bang != std::string::npos) {
      // Every "!" operand must name the same multiple; ";" operands name a file instead.
      if (c->multipleNumber_.empty())
        c->multipleNumber_ = head;
      else if (head != c->multipleNumber_)
        return nullptr;
    } else {
      clause.file = head;
    }
    clause.field = field;
    clause.op = UpperCase(t[i + 1]);
    if (clause.op == ".PM.") {
      bool valid = false;
      // Matching against "" only checks that the pattern parses; the stored text is parsed again
      // at every test.
      MPatternMatch("", t[i + 2], &valid);
      if (!valid) return nullptr;
      clause.value = t[i + 2];
    } else if (clause.op == "=" || clause.op == "'=" || clause.op == ".GT." || clause.op == ".LT.") {
      bool literalOk = false;
      // Compared values are kept unquoted, so passes compares them with the entry's shown text.
      clause.value = unquoteEntrycondition(t[i + 2], &literalOk);
      if (!literalOk) return nullptr;
    } else {
      return nullptr;
    }
    c->clauses_.push_back(clause);
  }
  // The entries chosen belong to one multiple, named at least once.
  if (c->multipleNumber_.empty()) return nullptr;
  return c;
}

bool EntryCondition::bind(const FileDef &file, const Dictionary &dictionary, std::string *error) {
  const FieldDef *mult = file.field(multipleNumber_);
  if (!mult || mult->kind != StorageKind::Multiple) {
    *error = "The condition names " + multipleNumber_ + ", which is not a multiple of " + file.name + ".";
    return false;
  }
  const FileDef *sub = dictionary.fileByNumber(mult->subFile);
  if (!sub) {
    *error = "Multiple " + multipleNumber_ + " of " + file.name + " has no sub-file.";
    return false;
  }
  multiple_ = mult;
  pointer_ = sub->field(".01");
  for (Clause &c : clauses_) {
    const FileDef *where = sub;
    if (!c.file.empty()) {
      // "<file>;<field>": the entry's .01 must point into that file.
      if (!pointer_ || pointer_->type != 'P' || pointer_->pointerFile != c.file ||
          !(where = dictionary.fileByNumber(c.file))) {
        *error = "The condition names file " + c.file + ", which the entries of " + multipleNumber_ +
                 " do not point to.";
        return false;
      }
      pointedTo_ = where;
    }
    c.def = where->field(c.field);
    if (!c.def || !c.def->isStored() || c.def->kind != StorageKind::Single) {
      *error = "The condition names the unknown field " + (c.file.empty() ? multipleNumber_ + "!" : c.file + ";") +
               c.field + ".";
      return false;
    }
  }
  return true;
}

// ".GT." and ".LT." compare M numeric values, so dates such as 3050101 compare as numbers. Any
// operator not matched above is treated as ".LT.".
bool EntryCondition::test(const Clause &c, const std::string &value) const {
  if (c.op == ".PM.") return MPatternMatch(value, c.value);
  if (c.op == "=") return value == c.value;
  if (c.op == "'=") return value != c.value;
  if (c.op == ".GT.") return MNumber(value) > MNumber(c.value);
  return MNumber(value) < MNumber(c.value); // ".LT."
}

// A pointed-to entry is looked up only when the .01's internal value is a canonical number. When
// it is missing or absent, its clauses test the empty string.
bool EntryCondition::passes(const Records &records, const EntryRef &entry) const {
  EntryRef target;
  if (pointedTo_ && pointer_) {
    const std::string ien = records.internalValue(entry, *pointer_);
    if (IsCanonicalNumber(ien)) target = records.entry(records.topList(*pointedTo_), ien);
  }
  bool result = false;
  for (size_t i = 0; i < clauses_.size(); ++i) {
    const Clause &c = clauses_[i];
    std::string value;
    if (c.file.empty())
      value = records.externalValue(entry, *c.def);
    else if (target.file && records.exists(target))
      value = records.externalValue(target, *c.def);
    const bool r = test(c, value);
    // There is no precedence: "A OR B AND C" is folded as (A OR B) AND C.
    result = i == 0 ? r : (c.orWithPrevious ? (result || r) : (result && r));
  }
  return result;
}

namespace {

// Function-local statics are built on first use, whatever the order of static initialization.
std::mutex &observerMutex() {
  static std::mutex m;
  return m;
}

std::function<void(const std::string &)> &observer() {
  static std::function<void(const std::string &)> f;
  return f;
}

} // namespace

void ObserveListConditions(std::function<void(const std::string &condition)> observe) {
  std::lock_guard lock(observerMutex());
  observer() = std::move(observe);
}

// Copying under the lock and calling outside it lets the observer call ObserveListConditions
// without deadlock, and a concurrent replacement cannot destroy the function mid-call.
void NotifyListCondition(const std::string &condition) {
  std::function<void(const std::string &)> f;
  {
    std::lock_guard lock(observerMutex());
    f = observer();
  }
  if (f)
    f(condition);
}

} // namespace varnix
