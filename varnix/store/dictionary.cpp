/*
 * Reads the dictionary's text form into file definitions and answers lookups on them. loadText
 * walks the lines, building one FileDef at a time from a "file" or "subfile" statement and the
 * "field", "xref" and "link" lines that follow it. Its flush step hands each finished definition
 * to addFile, which sorts the fields in numeric order and keeps the upper-cased name index in step
 * with the number map. A subfile must come after its parent file, because flush ties it to the
 * parent's multiple field. IndexedEntries walks a file's cross-reference in the global store to
 * list the entries filed under one value.
 */
#include "varnix/store/dictionary.h"

#include "varnix/store/globals.h"
#include "varnix/store/text.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace varnix {

namespace {

// True only when strtod uses up the whole text, and empty text is false. strtod skips leading
// blanks, so " 5" counts as a number but "5 " does not.
bool isNumberText(const std::string &s) {
  if (s.empty())
    return false;
  char *end = nullptr;
  std::strtod(s.c_str(), &end);
  return end && *end == '\0';
}

// Words separated by blanks; quotes group a text with blanks ("" is a quote).
bool splitWords(const std::string &line, std::vector<std::string> &out, std::string &err) {
  // Cleared first because loadText reuses one vector for every line.
  out.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
      ++i;
    if (i >= line.size())
      break;
    std::string w;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
      if (line[i] == '"') {
        // Quoted and bare parts run together into one word until a blank outside quotes, so a"b
        // c"d is a single word.
        if (!ReadQuotedText(line, i, w)) {
          err = "unterminated quote";
          return false;
        }
      } else {
        w += line[i++];
      }
    }
    out.push_back(w);
  }
  return true;
}

} // namespace

// Numbers sort before any other text and compare by value; other text compares byte by byte. For
// example, "2" comes before "10", and "10" comes before "A".
bool NumberLess(const std::string &a, const std::string &b) {
  bool na = isNumberText(a), nb = isNumberText(b);
  if (na && nb) {
    double x = std::strtod(a.c_str(), nullptr), y = std::strtod(b.c_str(), nullptr);
    if (x != y)
      return x < y;
    // Equal values with different text, such as "1" and "1.0", fall back to text order so the
    // ordering stays strict ("1" first).
    return a < b;
  }
  if (na != nb)
    return na;
  return a < b;
}

// Each code is written as CODE:TEXT with a trailing semicolon, so codes M and F give
// "M:MALE;F:FEMALE;". With no codes the result is "".
std::string FieldDef::codesText() const {
  std::string out;
  for (const auto &[c, t] : codes)
    out += c + ":" + t + ";";
  return out;
}

// The first matching code wins. An unknown code gives "", the same as a code whose text is empty.
std::string FieldDef::codeText(const std::string &code) const {
  for (const auto &[c, t] : codes)
    if (c == code)
      return t;
  return "";
}

// An exact text match is tried first, then a match by numeric value.
const FieldDef *FileDef::field(const std::string &number) const {
  for (const auto &f : fields)
    if (f.number == number)
      return &f;
  // "1.0" and "1" name the same field.
  if (isNumberText(number)) {
    double n = std::strtod(number.c_str(), nullptr);
    for (const auto &f : fields)
      if (isNumberText(f.number) && std::strtod(f.number.c_str(), nullptr) == n)
        return &f;
  }
  return nullptr;
}

const LinkDef *FileDef::link(const std::string &number) const {
  for (const auto &l : links)
    if (l.number == number)
      return &l;
  return nullptr;
}

const XRefDef *FileDef::xref(const std::string &name) const {
  for (const auto &x : xrefs)
    if (x.name == name)
      return &x;
  return nullptr;
}

// Builds the open global reference. Global DIC with subscript 19 gives "^DIC(19,", and no
// subscripts gives "^DPT(". Subscripts that are not canonical numbers are quoted.
std::string FileDef::rootText() const {
  std::string s = "^" + global + "(";
  for (const auto &sub : rootSubs)
    s += (IsCanonicalNumber(sub) ? sub : QuoteMValue(sub)) + ",";
  return s;
}

Dictionary::Dictionary() = default;
Dictionary::~Dictionary() = default;

// Fields are stable-sorted by NumberLess, so "2" lands before "10" whatever the definition order.
void Dictionary::addFile(FileDef file) {
  std::stable_sort(file.fields.begin(), file.fields.end(),
                   [](const FieldDef &a, const FieldDef &b) { return NumberLess(a.number, b.number); });
  auto it = byNumber_.find(file.number);
  // When a file number is defined again, its old name is dropped so it no longer resolves, and the
  // new definition replaces the old one.
  if (it != byNumber_.end())
    nameToNumber_.erase(UpperCase(it->second.name));
  nameToNumber_[UpperCase(file.name)] = file.number;
  byNumber_[file.number] = std::move(file);
}

const FileDef *Dictionary::fileByNumber(const std::string &number) const {
  auto it = byNumber_.find(number);
  return it == byNumber_.end() ? nullptr : &it->second;
}

const FileDef *Dictionary::fileByName(const std::string &name) const {
  auto it = nameToNumber_.find(UpperCase(name));
  return it == nameToNumber_.end() ? nullptr : fileByNumber(it->second);
}

// The number is tried before the name, so a name that spells another file's number reaches that
// number's file.
const FileDef *Dictionary::file(const std::string &numberOrName) const {
  if (const FileDef *f = fileByNumber(numberOrName))
    return f;
  return fileByName(numberOrName);
}

const FieldDef *Dictionary::field(const std::string &file, const std::string &field) const {
  const FileDef *f = this->file(file);
  return f ? f->field(field) : nullptr;
}

std::vector<const FileDef *> Dictionary::files() const {
  std::vector<const FileDef *> out;
  for (const auto &[n, f] : byNumber_)
    out.push_back(&f);
  return out;
}

namespace {

// The global name is the text between "^" and "(". Each comma-ended subscript after it is kept
// without its surrounding quotes, so "^DIC(19," gives global DIC with subscript 19. Text after the
// last comma, as in "^DIC(19", is an error.
bool parseRoot(const std::string &root, FileDef &f, std::string &err) {
  // ^DPT(  or  ^DIC(19,  or  ^DIC("X",
  if (root.size() < 3 || root[0] != '^' || root.find('(') == std::string::npos) {
    err = "bad global root " + root;
    return false;
  }
  size_t open = root.find('(');
  f.global = root.substr(1, open - 1);
  std::string rest = root.substr(open + 1);
  f.rootSubs.clear();
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    if (comma == std::string::npos) {
      err = "global root must end with ( or ,";
      return false;
    }
    std::string sub = rest.substr(0, comma);
    if (sub.size() >= 2 && sub.front() == '"' && sub.back() == '"')
      sub = sub.substr(1, sub.size() - 2);
    if (sub.empty()) {
      err = "empty subscript in root";
      return false;
    }
    f.rootSubs.push_back(sub);
    rest = rest.substr(comma + 1);
  }
  return !f.global.empty();
}

// The dash is searched from index 1 so that a leading minus belongs to MIN: "-5-10" gives -5 to
// 10. Both ends must be number text.
bool parseRange(const std::string &v, double &lo, double &hi) {
  // "MIN-MAX" where MIN may itself be negative.
  size_t dash = v.find('-', 1);
  if (dash == std::string::npos)
    return false;
  std::string a = v.substr(0, dash), b = v.substr(dash + 1);
  if (!isNumberText(a) || !isNumberText(b))
    return false;
  lo = std::strtod(a.c_str(), nullptr);
  hi = std::strtod(b.c_str(), nullptr);
  return true;
}

// The words are: field, NUMBER, LABEL, storage, TYPE, then options. Storage "-" is allowed only
// for type C and takes no options. Otherwise it is NODE;POSITION, where POSITION is a piece number
// or a range such as "E1,30" (characters 1 to 30 of the node).
bool parseField(const std::vector<std::string> &w, FieldDef &fd, std::string &err) {
  if (w.size() < 5) {
    err = "field NUMBER \"LABEL\" NODE;POSITION TYPE";
    return false;
  }
  fd.number = w[1];
  if (!isNumberText(fd.number)) {
    err = "field number " + fd.number + " is not a number";
    return false;
  }
  fd.label = w[2];
  if (w[3] == "-") {
    // Computed: no storage; its value comes from the server's code.
    if (w[4] != "C") {
      err = "only a computed field (type C) has no storage";
      return false;
    }
    fd.type = 'C';
    fd.typeText = "C";
    for (size_t i = 5; i < w.size(); ++i) {
      err = "unknown option " + w[i];
      return false;
    }
    return true;
  }
  size_t semi = w[3].find(';');
  if (semi == std::string::npos || semi == 0) {
    err = "storage must be NODE;POSITION";
    return false;
  }
  fd.node = w[3].substr(0, semi);
  std::string pos = w[3].substr(semi + 1);
  if (!pos.empty() && pos[0] == 'E') {
    size_t comma = pos.find(',');
    if (comma == std::string::npos) {
      err = "character range is E FIRST,LAST";
      return false;
    }
    fd.charFrom = std::atoi(pos.substr(1, comma - 1).c_str());
    fd.charTo = std::atoi(pos.substr(comma + 1).c_str());
    if (fd.charFrom < 1 || fd.charTo < fd.charFrom) {
      err = "bad character range " + pos;
      return false;
    }
  } else {
    // atoi gives 0 for text that is not digits, leaving the piece unset.
    fd.piece = std::atoi(pos.c_str());
  }
  const std::string &t = w[4];
  fd.typeText = t;
  // The type's first letter picks the kind, and the rest carries a number: "P200" points to file
  // 200, and "M2.01" names subfile 2.01. Multiple and word-processing fields clear the piece
  // because they take no single piece.
  fd.type = t.empty() ? 'F' : t[0];
  switch (fd.type) {
  case 'F':
  case 'N':
  case 'D':
  case 'S':
    break;
  case 'P':
    fd.pointerFile = t.substr(1);
    if (!isNumberText(fd.pointerFile)) {
      err = "pointer needs a file number: P200";
      return false;
    }
    break;
  case 'M':
    fd.kind = StorageKind::Multiple;
    fd.subFile = t.substr(1);
    if (!isNumberText(fd.subFile)) {
      err = "multiple needs a sub-file number: M2.01";
      return false;
    }
    fd.piece = 0;
    break;
  case 'W':
    fd.kind = StorageKind::WordProcessing;
    fd.piece = 0;
    break;
  default:
    err = "unknown type " + t;
    return false;
  }
  if (fd.kind == StorageKind::Single && !fd.isStored()) {
    err = "a field needs a piece or a character range";
    return false;
  }
  for (size_t i = 5; i < w.size(); ++i) {
    const std::string &o = w[i];
    if (o == "required") {
      fd.required = true;
    } else if (o == "shifted") {
      if (fd.type != 'D') {
        err = "only a date field is shifted";
        return false;
      }
      fd.shifted = true;
    } else if (o.rfind("codes=", 0) == 0) {
      std::string c = o.substr(6);
      std::stringstream ss(c);
      std::string one;
      while (std::getline(ss, one, ';')) {
        if (one.empty())
          continue;
        size_t colon = one.find(':');
        if (colon == std::string::npos || colon == 0) {
          err = "codes are CODE:TEXT;";
          return false;
        }
        fd.codes.emplace_back(one.substr(0, colon), one.substr(colon + 1));
      }
    } else if (o.rfind("len=", 0) == 0) {
      double lo, hi;
      if (!parseRange(o.substr(4), lo, hi)) {
        err = "len=MIN-MAX";
        return false;
      }
      // Length bounds are truncated to int.
      fd.minLength = int(lo);
      fd.maxLength = int(hi);
    } else if (o.rfind("range=", 0) == 0) {
      if (!parseRange(o.substr(6), fd.minValue, fd.maxValue)) {
        err = "range=MIN-MAX";
        return false;
      }
      fd.hasRange = true;
    } else if (o.rfind("dec=", 0) == 0) {
      fd.decimals = std::atoi(o.substr(4).c_str());
    } else {
      err = "unknown option " + o;
      return false;
    }
  }
  // Checked after all options, so codes= may stand anywhere among them.
  if (fd.type == 'S' && fd.codes.empty()) {
    err = "a set of codes needs codes=";
    return false;
  }
  return true;
}

} // namespace

// Statements take effect in order. A failure returns at once with "line N: reason", but files
// flushed before that line stay in this dictionary. Blank lines and lines whose first non-blank is
// "#" are skipped, and a trailing CR is dropped so CRLF text reads the same.
bool Dictionary::loadText(const std::string &text, std::string *error) {
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  FileDef cur;
  bool haveCur = false;
  std::string err;
  auto fail = [&](const std::string &why) {
    if (error)
      *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  auto flush = [&]() -> bool {
    if (!haveCur)
      return true;
    // The parent file must already be in the dictionary, from earlier text or an earlier
    // statement. Its field, matched by exact number text, must be a multiple or word-processing
    // field, and that field's subFile is set to this subfile's number.
    if (cur.isSubFile()) {
      auto pit = byNumber_.find(cur.parentFile);
      if (pit == byNumber_.end())
        return fail("sub-file " + cur.number + ": parent file " + cur.parentFile + " is not defined");
      FieldDef *pf = nullptr;
      for (auto &f : pit->second.fields)
        if (f.number == cur.parentField)
          pf = &f;
      if (!pf || pf->kind == StorageKind::Single)
        return fail("sub-file " + cur.number + ": field " + cur.parentField + " is not a multiple");
      pf->subFile = cur.number;
    }
    addFile(std::move(cur));
    cur = FileDef();
    haveCur = false;
    return true;
  };
  std::vector<std::string> w;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    size_t p = line.find_first_not_of(" \t");
    if (p == std::string::npos || line[p] == '#')
      continue;
    if (!splitWords(line, w, err))
      return fail(err);
    const std::string &kw = w[0];
    if (kw == "file") {
      if (!flush())
        return false;
      if (w.size() < 4)
        return fail("file NUMBER \"NAME\" ROOT [patient] [dinum]");
      cur.number = w[1];
      cur.name = w[2];
      if (!parseRoot(w[3], cur, err))
        return fail(err);
      for (size_t i = 4; i < w.size(); ++i) {
        if (w[i] == "patient")
          cur.patientData = true;
        else if (w[i] == "dinum")
          cur.dinum = true;
        else
          return fail("unknown option " + w[i]);
      }
      haveCur = true;
    } else if (kw == "subfile") {
      if (!flush())
        return false;
      if (w.size() < 5)
        return fail("subfile NUMBER \"NAME\" PARENT-FILE PARENT-FIELD");
      cur.number = w[1];
      cur.name = w[2];
      cur.parentFile = w[3];
      cur.parentField = w[4];
      for (size_t i = 5; i < w.size(); ++i) {
        if (w[i] == "patient")
          cur.patientData = true;
        else
          return fail("unknown option " + w[i]);
      }
      haveCur = true;
    } else if (kw == "field") {
      if (!haveCur)
        return fail("field before any file");
      FieldDef fd;
      if (!parseField(w, fd, err))
        return fail(err);
      // The lookup also matches by value, so "1" and "1.0" in one file count as the same field
      // defined twice.
      if (cur.field(fd.number))
        return fail("field " + fd.number + " defined twice");
      cur.fields.push_back(fd);
    } else if (kw == "xref") {
      if (!haveCur)
        return fail("xref before any file");
      if (w.size() < 3)
        return fail("xref NAME FIELD [len=N] [upper]");
      XRefDef x;
      x.name = w[1];
      x.field = w[2];
      if (!cur.field(x.field))
        return fail("xref " + x.name + ": no field " + x.field);
      for (size_t i = 3; i < w.size(); ++i) {
        if (w[i].rfind("len=", 0) == 0)
          x.length = std::atoi(w[i].substr(4).c_str());
        else if (w[i] == "upper")
          x.upper = true;
        else if (w[i].rfind("when=", 0) == 0 && cur.field(w[i].substr(5)))
          x.whenField = w[i].substr(5);
        else
          return fail("unknown option " + w[i]);
      }
      cur.xrefs.push_back(x);
    } else if (kw == "link") {
      if (!haveCur)
        return fail("link before any file");
      if (w.size() != 4)
        return fail("link NUMBER FILE XREF");
      // A link number may not repeat a field or another link of the same file.
      if (cur.field(w[1]) || cur.link(w[1]))
        return fail("link " + w[1] + " names a field or link already");
      cur.links.push_back({w[1], w[2], w[3]});
    } else {
      return fail("unknown statement " + kw);
    }
  }
  // Adds the last definition, which no later statement flushed.
  return flush();
}

bool Dictionary::loadFile(const std::string &path, std::string *error) {
  std::string text, err;
  if (!ReadWholeFile(path, &text)) {
    if (error)
      *error = "cannot read " + path;
    return false;
  }
  // On a failure, loadText's message is prefixed with the path.
  if (!loadText(text, &err)) {
    if (error)
      *error = path + ": " + err;
    return false;
  }
  return true;
}

// The index starts as the file's root subscripts, then the xref name, the value and "". order is
// given the last subscript, and its result replaces that subscript until an empty result ends the
// walk. For example, root ^DPT( with xref B lists each entry number under ^DPT("B",value,...) in
// the store's order. A null file gives an empty list.
std::vector<std::string> IndexedEntries(const Globals &g, const FileDef *file, const std::string &xref,
                                        const std::string &value) {
  std::vector<std::string> out;
  if (!file) return out;
  Subs index = file->rootSubs;
  index.insert(index.end(), {xref, value, ""});
  for (std::string ien = g.order(file->global, index); !ien.empty();
       index.back() = ien, ien = g.order(file->global, index))
    out.push_back(ien);
  return out;
}

} // namespace varnix
