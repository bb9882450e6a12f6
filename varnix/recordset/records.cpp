/*
 * Locates, reads and edits the entries of dictionary files held in the globals. A ListRef names
 * the node that holds a file's or sub-file's entries, and an EntryRef names one entry under it;
 * each is a global name plus subscripts, built by appending to the parent's subscripts. Reads take
 * a field out of its node, by "^" piece or by character columns, and pointer fields are shown
 * through the target entry's .01 field. setValue, addEntry and removeEntry also keep two things in
 * step: the list's 0 header, which holds the last number in piece 3 and the count in piece 4, and
 * the cross-reference nodes at list, xref name, value, ien. reindex rebuilds those index nodes for
 * a file and every nested sub-file.
 */
#include "varnix/recordset/records.h"
#include "varnix/store/numbers.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <set>

namespace varnix {

namespace {

// An entry number must be canonical, not negative and not "0". This passes over the "0" header,
// negative subscripts and cross-reference names such as "B": "12" passes, while "0", "-3" and "B"
// fail.
bool isEntryNumberRecords(const std::string &s) {
  return IsCanonicalNumber(s) && s[0] != '-' && s != "0";
}

// Works on its own copy of a, so the caller's subscripts are left unchanged.
Subs plusRecords(Subs a, std::initializer_list<std::string> more) {
  for (const auto &m : more)
    a.push_back(m);
  return a;
}

} // namespace

ListRef Records::topList(const FileDef &file) const { return {&file, file.global, file.rootSubs}; }

// Sub-file entries sit in the parent's global under the parent entry's subscripts plus the
// multiple's node. reindexList skips the list when the file lookup gives no file.
ListRef Records::subList(const EntryRef &parent, const FieldDef &multiple) const {
  return {dd_.fileByNumber(multiple.subFile), parent.global, plusRecords(parent.subs, {multiple.node})};
}

// An entry is its list's subscripts with the entry number appended.
EntryRef Records::entry(const ListRef &list, const std::string &ien) const {
  return {list.file, list.global, plusRecords(list.subs, {ien})};
}

// The list an entry belongs to is its subscripts without the last one, the entry number.
ListRef Records::listOf(const EntryRef &e) const {
  return {e.file, e.global, Subs(e.subs.begin(), e.subs.end() - 1)};
}

// Needs a valid entry number and a data value of 10 or more, which means the entry node has
// children. A value stored directly on the entry node with no children does not count.
bool Records::exists(const EntryRef &e) const {
  return isEntryNumberRecords(e.ien()) && g_.data(e.global, e.subs) >= 10;
}

// Steps through the list's subscripts with order, returning only entry numbers. With entries 1, 2
// and 5 and an index "B", going forward from "" passes over 0 and gives 1. Going back from ""
// gives 5, and going back from 1 reaches 0, steps over it, and then ends.
std::string Records::nextEntry(const ListRef &list, const std::string &after, int direction) const {
  Subs s = plusRecords(list.subs, {after});
  if (direction < 0 && after.empty())
    s.back() = "\x01"; // numbers sort before every text: start below the texts
  while (true) {
    std::string n = g_.order(list.global, s, direction);
    if (n.empty())
      return "";
    if (isEntryNumberRecords(n))
      return n;
    // Going forward, the first subscript that is not a number means every number has been passed.
    if (direction > 0 && !IsCanonicalNumber(n))
      return ""; // past the numbers
    // Going back, once negatives are reached no positive entry numbers remain below.
    if (direction < 0 && n[0] == '-')
      return "";
    s.back() = n;
  }
}

std::vector<std::string> Records::entries(const ListRef &list) const {
  std::vector<std::string> out;
  for (std::string e = nextEntry(list, ""); !e.empty(); e = nextEntry(list, e))
    out.push_back(e);
  return out;
}

// Reads the node's raw text as stored, with no field splitting.
std::string Records::nodeValue(const EntryRef &e, const std::string &node) const {
  return g_.get(e.global, plusRecords(e.subs, {node}));
}

// Only single-valued fields are read here; every other kind gives "".
std::string Records::internalValue(const EntryRef &e, const FieldDef &f) const {
  if (f.kind != StorageKind::Single)
    return "";
  return valueInNode(f, nodeValue(e, f.node));
}

// A piece number takes precedence over columns. charFrom and charTo are 1-based and inclusive. For
// example, columns 3 to 5 of "AB1  " give "1" once trailing spaces are cut. A node shorter than
// charFrom gives "", and a field with neither a piece nor columns also gives "".
std::string Records::valueInNode(const FieldDef &f, const std::string &node) {
  if (f.piece > 0)
    return Piece(node, '^', f.piece);
  if (f.charFrom > 0) {
    if (node.size() < size_t(f.charFrom))
      return "";
    std::string v = node.substr(size_t(f.charFrom - 1), size_t(f.charTo - f.charFrom + 1));
    while (!v.empty() && v.back() == ' ')
      v.pop_back();
    return v;
  }
  return "";
}

// A 'P' value is an entry number in pointerFile's top list, and its shown value is that entry's
// .01, shown in turn, so chains of pointers are followed. At most five hops are resolved; after
// that the internal value comes back unchanged. An unknown or sub-file target also gives the
// internal value back, while a missing entry or a target with no .01 field gives "".
std::string Records::externalOf(const FieldDef &f, const std::string &internal, int depth) const {
  if (f.type != 'P' || internal.empty() || depth > 4)
    return internal;
  const FileDef *target = dd_.fileByNumber(f.pointerFile);
  if (!target || target->isSubFile())
    return internal;
  EntryRef t = entry(topList(*target), internal);
  const FieldDef *first = target->field(".01");
  if (!first || !exists(t))
    return "";
  return externalOf(*first, internalValue(t, *first), depth + 1);
}

std::string Records::externalValue(const EntryRef &e, const FieldDef &f) const {
  return externalOf(f, internalValue(e, f));
}

// Checks for any single-valued field of type 'P' or 'S' stored on this node.
bool Records::nodeHasInternalForm(const FileDef &file, const std::string &node) const {
  for (const auto &f : file.fields)
    if (f.kind == StorageKind::Single && f.node == node && (f.type == 'P' || f.type == 'S'))
      return true;
  return false;
}

std::string Records::externalNode(const EntryRef &e, const std::string &node) const {
  return externalNode(e, node, nodeValue(e, node));
}

// Only pointer fields stored by piece on this node are converted, each replaced in place in the
// working copy v. Empty pieces, other pieces and column fields stay raw.
std::string Records::externalNode(const EntryRef &e, const std::string &node, std::string v) const {
  for (const auto &f : e.file->fields) {
    if (f.kind != StorageKind::Single || f.node != node || f.type != 'P' || f.piece < 1)
      continue;
    std::string in = Piece(v, '^', f.piece);
    if (!in.empty())
      v = SetPiece(v, '^', f.piece, externalOf(f, in));
  }
  return v;
}

// Lines are stored at node,N,0. The walk starts after "0", so the header is passed over, and it
// stops at the first subscript that is not an entry number. The count comes from the stored
// subscripts, not from the header.
std::vector<std::string> Records::wpLines(const EntryRef &e, const FieldDef &f) const {
  std::vector<std::string> out;
  Subs base = plusRecords(e.subs, {f.node});
  Subs s = plusRecords(base, {"0"}); // lines are numbered from 1; 0 is the header
  while (true) {
    std::string n = g_.order(e.global, s);
    if (n.empty() || !isEntryNumberRecords(n))
      break;
    s.back() = n;
    out.push_back(g_.get(e.global, plusRecords(s, {"0"})));
  }
  return out;
}

// The whole node is removed first, so no old line outlives a shorter text, and an empty vector
// leaves nothing. Three lines, for example, write the header "^^3^3" and then node,1,0 through
// node,3,0.
void Records::setWpLines(const EntryRef &e, const FieldDef &f, const std::vector<std::string> &lines) {
  Subs base = plusRecords(e.subs, {f.node});
  g_.kill(e.global, base);
  if (lines.empty())
    return;
  std::string n = std::to_string(lines.size());
  g_.set(e.global, plusRecords(base, {"0"}), "^^" + n + "^" + n);
  for (size_t i = 0; i < lines.size(); ++i)
    g_.set(e.global, plusRecords(base, {std::to_string(i + 1), "0"}), lines[i]);
}

// Uppercases when asked, then cuts the value to length when length is positive. For example, upper
// with length 5 turns "smith,j" into "SMITH".
std::string Records::indexValue(const XRefDef &x, const std::string &value) const {
  std::string v = value;
  if (x.upper)
    for (auto &c : v)
      c = char(toupper(static_cast<unsigned char>(c)));
  if (x.length > 0 && v.size() > size_t(x.length))
    v = v.substr(0, size_t(x.length));
  return v;
}

// Index nodes sit beside the entries in the same list. Entry {"45","1","3"} with xref "B" gives
// {"45","1","B"}, and the value and ien go below that.
Subs Records::xrefSubs(const EntryRef &e, const XRefDef &x) const { return plusRecords(listOf(e).subs, {x.name}); }

// The order of steps matters: affected keys are read before the node changes, because the old
// index node can only be found from the old value. A cross-reference is affected when it indexes f
// or uses f as its condition field.
void Records::setValue(const EntryRef &e, const FieldDef &f, const std::string &internal) {
  // Index keys that depend on this field, before and after.
  struct Key {
    const XRefDef *x;
    std::string before;
  };
  std::vector<Key> keys;
  // Gives "" when the condition field is missing or empty, or when the indexed field has no field
  // definition. An empty key means no index node.
  auto keyOf = [&](const XRefDef &x) -> std::string {
    if (!x.whenField.empty()) {
      const FieldDef *w = e.file->field(x.whenField);
      if (!w || internalValue(e, *w).empty())
        return "";
    }
    const FieldDef *xf = e.file->field(x.field);
    return xf ? indexValue(x, internalValue(e, *xf)) : "";
  };
  for (const auto &x : e.file->xrefs)
    if (x.field == f.number || x.whenField == f.number)
      keys.push_back({&x, keyOf(x)});

  Subs nodeSubs = plusRecords(e.subs, {f.node});
  std::string node = g_.get(e.global, nodeSubs);
  if (f.piece > 0) {
    node = SetPiece(node, '^', f.piece, internal);
  } else if (f.charFrom > 0) {
    // Pads the node with spaces out to charTo, writes the value cut or padded to the column width,
    // then trims trailing spaces. Node "AB" with columns 4 to 6 and value "XY" becomes "AB XY".
    size_t from = size_t(f.charFrom - 1), len = size_t(f.charTo - f.charFrom + 1);
    if (node.size() < from + len)
      node.resize(from + len, ' ');
    std::string v = internal.substr(0, len);
    v.resize(len, ' ');
    node.replace(from, len, v);
    while (!node.empty() && node.back() == ' ')
      node.pop_back();
  }
  // An empty node with no children is removed rather than stored as "". If it has children, "" is
  // set and the descendants stay.
  if (node.empty() && g_.data(e.global, nodeSubs) < 10)
    g_.kill(e.global, nodeSubs);
  else
    g_.set(e.global, nodeSubs, node);

  // Only keys that changed are touched: the old index node is removed and the new one is set to
  // "".
  for (const auto &k : keys) {
    std::string after = keyOf(*k.x);
    if (after == k.before)
      continue;
    Subs xs = xrefSubs(e, *k.x);
    if (!k.before.empty())
      g_.kill(e.global, plusRecords(xs, {k.before, e.ien()}));
    if (!after.empty())
      g_.set(e.global, plusRecords(xs, {after, e.ien()}), "");
  }
}

// Allows at most 16 characters and at most 15 digits, so a decimal point can take the 16th
// character. "12345678901234.5" passes, while "1234567890123456" fails.
bool IsNewEntryNumber(const std::string &s) {
  if (!isEntryNumberRecords(s) || s.size() > 16)
    return false;
  return std::count_if(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }) <= 15;
}

// Returns one above the larger of header piece 3 and the highest entry present, floored. For
// example, a last number of 7 and a top entry of 9.5 give 10.
std::string Records::nextEntryNumber(const ListRef &list) const {
  const std::string header = g_.get(list.global, plusRecords(list.subs, {"0"}));
  // The header's last number, when it is one; a number beyond what the store
  // counts exactly leaves no room rather than wrapping around.
  std::string lastText = Piece(header, '^', 3);
  double last = 0;
  if (IsCanonicalNumber(lastText) && lastText[0] != '-')
    last = std::atof(lastText.c_str());
  std::string top = nextEntry(list, "", -1);
  if (!top.empty())
    last = std::max(last, std::atof(top.c_str()));
  // At or above kMaxEntryNumber there is no room, so "" comes back.
  if (!(last < static_cast<double>(kMaxEntryNumber)))
    return {};
  return std::to_string(static_cast<long long>(std::floor(last)) + 1);
}

// A missing header is created as "name^number", or as "^number" for a sub-file. Piece 3 is raised
// only when the new number is larger. The count is capped at LLONG_MAX-1 by LeadingNumber, so
// adding one cannot overflow. An existing 0 node is left as it is.
EntryRef Records::addEntry(const ListRef &list, const std::string &number) {
  Subs head = plusRecords(list.subs, {"0"});
  std::string header = g_.get(list.global, head);
  std::string n = number.empty() ? nextEntryNumber(list) : number;
  EntryRef e = entry(list, n);
  if (header.empty())
    header = list.file->isSubFile() ? "^" + list.file->number : list.file->name + "^" + list.file->number;
  double last = std::atof(Piece(header, '^', 3).c_str());
  if (std::atof(n.c_str()) > last)
    header = SetPiece(header, '^', 3, n);
  const long long count = LeadingNumber(Piece(header, '^', 4), 0, LLONG_MAX - 1);
  header = SetPiece(header, '^', 4, std::to_string(count + 1));
  g_.set(list.global, head, header);
  // An entry exists once it has its 0 node.
  if (g_.data(e.global, plusRecords(e.subs, {"0"})) == 0)
    g_.set(e.global, plusRecords(e.subs, {"0"}), "");
  return e;
}

// Index nodes are removed before the entry is removed, because their keys are computed from the
// entry's own data. The count is lowered without going below 0, and only when a header exists.
void Records::removeEntry(const EntryRef &e) {
  for (const auto &x : e.file->xrefs) {
    const FieldDef *xf = e.file->field(x.field);
    if (!xf)
      continue;
    std::string k = indexValue(x, internalValue(e, *xf));
    if (!k.empty())
      g_.kill(e.global, plusRecords(xrefSubs(e, x), {k, e.ien()}));
  }
  g_.kill(e.global, e.subs);
  ListRef list = listOf(e);
  Subs head = plusRecords(list.subs, {"0"});
  std::string header;
  if (g_.get(list.global, head, &header)) {
    long count = std::atol(Piece(header, '^', 4).c_str());
    g_.set(list.global, head, SetPiece(header, '^', 4, std::to_string(count > 0 ? count - 1 : 0)));
  }
}

// When the .01 field has an unconditional index, only that index is searched. Each ien under the
// index value is checked against the exact .01, because the index may be uppercased or cut short,
// so "Smith" rejects entries stored as "SMITH". With no such index, every entry is scanned in
// turn.
std::string Records::findByFirstField(const ListRef &list, const std::string &value) const {
  const FieldDef *first = list.file->field(".01");
  if (!first || value.empty())
    return "";
  for (const auto &x : list.file->xrefs) {
    if (x.field != ".01" || !x.whenField.empty())
      continue;
    Subs s = plusRecords(list.subs, {x.name, indexValue(x, value), ""});
    for (std::string n = g_.order(list.global, s); !n.empty(); n = g_.order(list.global, s)) {
      s.back() = n;
      if (internalValue(entry(list, n), *first) == value)
        return n;
    }
    return "";
  }
  for (const auto &n : entries(list))
    if (internalValue(entry(list, n), *first) == value)
      return n;
  return "";
}

// All index nodes of the list are removed first, then rebuilt entry by entry, with conditions
// honoured. The walk then goes down into each entry's own multiples, since every entry has its own
// sub-lists.
void Records::reindexList(const ListRef &list) {
  for (const auto &x : list.file->xrefs)
    g_.kill(list.global, plusRecords(list.subs, {x.name}));
  for (const auto &n : entries(list)) {
    EntryRef e = entry(list, n);
    for (const auto &x : list.file->xrefs) {
      const FieldDef *xf = list.file->field(x.field);
      if (!xf)
        continue;
      if (!x.whenField.empty()) {
        const FieldDef *w = list.file->field(x.whenField);
        if (!w || internalValue(e, *w).empty())
          continue;
      }
      std::string k = indexValue(x, internalValue(e, *xf));
      if (!k.empty())
        g_.set(e.global, plusRecords(xrefSubs(e, x), {k, n}), "");
    }
    for (const auto &f : list.file->fields) {
      if (f.kind != StorageKind::Multiple)
        continue;
      ListRef sub = subList(e, f);
      if (sub.file)
        reindexList(sub);
    }
  }
}

void Records::reindex(const FileDef &file) { reindexList(topList(file)); }

// Accepts only top-level files and rebuilds inside one transaction. The result is whatever commit
// returns.
bool ReindexFile(Globals &g, const Dictionary &dd, const std::string &file) {
  const FileDef *f = dd.file(file);
  if (!f || f->isSubFile())
    return false;
  Globals::Transaction tx(g);
  Records(g, dd).reindex(*f);
  return tx.commit();
}

} // namespace varnix
