#include "varnix/recordset/entrycondition.h"

#include <cctype>
#include <climits>

#include "varnix/recordset/plans.h"
#include "varnix/store/globals.h"

namespace varnix {

namespace {

struct PatternUnit {
  int min = 0, max = INT_MAX;
  std::string literal; // when not empty (or isLiteral)
  bool isLiteral = false;
  std::string codes;
};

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
      u.min = u.max = std::atoi(a.c_str());
    } else {
      u.min = a.empty() ? 0 : std::atoi(a.c_str());
      u.max = b.empty() ? INT_MAX : std::atoi(b.c_str());
    }
    if (i < p.size() && p[i] == '"') {
      u.isLiteral = true;
      if (!ReadQuotedText(p, i, u.literal)) return false;
    } else {
      while (i < p.size() && std::string("ACELNPU").find(static_cast<char>(std::toupper(
                                 static_cast<unsigned char>(p[i])))) != std::string::npos)
        u.codes += static_cast<char>(std::toupper(static_cast<unsigned char>(p[i++])));
      if (u.codes.empty()) return false;
    }
    units.push_back(u);
  }
  return !units.empty();
}

bool matchFrom(const std::string &v, size_t at, const std::vector<PatternUnit> &units, size_t k) {
  if (k == units.size()) return at == v.size();
  const PatternUnit &u = units[k];
  size_t pos = at;
  for (int n = 0;; ++n) {
    if (n >= u.min && matchFrom(v, pos, units, k + 1)) return true;
    if (n >= u.max) return false;
    if (u.isLiteral) {
      if (u.literal.empty() || v.compare(pos, u.literal.size(), u.literal) != 0) return false;
      pos += u.literal.size();
    } else {
      if (pos >= v.size() || !codeMatches(u.codes, static_cast<unsigned char>(v[pos]))) return false;
      ++pos;
    }
  }
}

std::string upper(std::string s) {
  for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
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

std::string unquote(const std::string &v, bool *ok) {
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

} // namespace

bool MPatternMatch(const std::string &value, const std::string &pattern, bool *valid) {
  std::vector<PatternUnit> units;
  bool ok = parsePattern(pattern, units);
  if (valid) *valid = ok;
  return ok && matchFrom(value, 0, units, 0);
}

std::unique_ptr<EntryCondition> EntryCondition::Parse(const std::string &text) {
  bool ok = false;
  std::vector<std::string> t = tokens(text, &ok);
  if (!ok || t.size() < 3 || t.size() % 4 != 3) return nullptr;
  auto c = std::unique_ptr<EntryCondition>(new EntryCondition);
  for (size_t i = 0; i < t.size(); i += 4) {
    Clause clause;
    if (i > 0) {
      std::string join = upper(t[i - 1]);
      if (join != "OR" && join != "AND") return nullptr;
      clause.orWithPrevious = join == "OR";
    }
    const std::string &path = t[i];
    size_t bang = path.find('!');
    if (bang == std::string::npos || bang == 0 || bang + 1 >= path.size() ||
        path.find('!', bang + 1) != std::string::npos)
      return nullptr;
    std::string m = path.substr(0, bang), f = path.substr(bang + 1);
    if (i == 0) {
      c->multiple = m;
      c->field = f;
    } else if (m != c->multiple || f != c->field) {
      return nullptr;
    }
    clause.op = upper(t[i + 1]);
    if (clause.op == ".PM.") {
      bool valid = false;
      MPatternMatch("", t[i + 2], &valid);
      if (!valid) return nullptr;
      clause.value = t[i + 2];
    } else if (clause.op == "=" || clause.op == "'=") {
      bool literalOk = false;
      clause.value = unquote(t[i + 2], &literalOk);
      if (!literalOk) return nullptr;
    } else {
      return nullptr;
    }
    c->clauses_.push_back(clause);
  }
  return c;
}

bool EntryCondition::bind(const FileDef &file, const Dictionary &dictionary, std::string *error) {
  const FieldDef *mult = file.field(multiple);
  if (!mult || mult->kind != StorageKind::Multiple) {
    *error = "The condition names " + multiple + ", which is not a multiple of " + file.name + ".";
    return false;
  }
  const FileDef *sub = dictionary.fileByNumber(mult->subFile);
  const FieldDef *f = sub ? sub->field(field) : nullptr;
  if (!f || !f->isStored()) {
    *error = "The condition names the unknown field " + multiple + "!" + field + ".";
    return false;
  }
  node_ = mult->node + ",";
  valueNode_ = f->node;
  piece_ = f->piece;
  from_ = f->charFrom;
  to_ = f->charTo;
  return true;
}

bool EntryCondition::passes(const std::string &value) const {
  bool result = false;
  for (size_t i = 0; i < clauses_.size(); ++i) {
    const Clause &c = clauses_[i];
    bool r;
    if (c.op == ".PM.")
      r = MPatternMatch(value, c.value);
    else if (c.op == "=")
      r = value == c.value;
    else
      r = value != c.value;
    result = i == 0 ? r : (c.orWithPrevious ? (result || r) : (result && r));
  }
  return result;
}

std::string EntryCondition::filter(const std::string &items) const {
  // Items: [P>]path 25 value, each followed by 30. Entries of the multiple
  // have paths "<node>,<entry>,<node inside the entry>[,...]".
  struct Item {
    std::string path, value, raw;
  };
  std::vector<Item> list;
  size_t start = 0;
  while (start < items.size()) {
    size_t end = items.find(kRS, start);
    if (end == std::string::npos) end = items.size();
    Item it;
    it.raw = items.substr(start, end - start);
    size_t sep = it.raw.find(kPathSep);
    it.path = it.raw.substr(0, sep);
    if (it.path.rfind("P>", 0) == 0) it.path.erase(0, 2);
    it.value = sep == std::string::npos ? "" : it.raw.substr(sep + 1);
    list.push_back(it);
    start = end + 1;
  }
  auto entryOf = [&](const std::string &path, std::string *rest) -> std::string {
    if (path.rfind(node_, 0) != 0) return "";
    size_t comma = path.find(',', node_.size());
    if (comma == std::string::npos) return "";
    *rest = path.substr(comma + 1);
    return path.substr(node_.size(), comma - node_.size());
  };
  std::map<std::string, std::string> valueOf; // entry -> the field's value
  for (const Item &it : list) {
    std::string rest;
    std::string entry = entryOf(it.path, &rest);
    if (entry.empty() || rest != valueNode_ || it.raw.rfind("P>", 0) == 0) continue;
    std::string v;
    if (piece_ > 0) {
      size_t b = 0;
      for (int n = 1; n < piece_ && b != std::string::npos; ++n) {
        b = it.value.find('^', b);
        if (b != std::string::npos) ++b;
      }
      if (b != std::string::npos) v = it.value.substr(b, it.value.find('^', b) - b);
    } else if (from_ > 0 && static_cast<size_t>(from_) <= it.value.size()) {
      v = it.value.substr(from_ - 1, to_ - from_ + 1);
    }
    valueOf[entry] = v;
  }
  std::string out;
  for (const Item &it : list) {
    std::string rest;
    std::string entry = entryOf(it.path, &rest);
    if (!entry.empty() && !passes(valueOf[entry])) continue;
    out += it.raw;
    out += kRS;
  }
  return out;
}

} // namespace varnix
