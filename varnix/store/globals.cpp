/*
 * Keeps M-style global nodes, each a global name plus a list of subscripts holding one text value,
 * in an in-memory map of maps whose keys are an order-preserving byte encoding of the subscripts.
 * When opened on a file, the same nodes are mirrored row by row into an SQLite table and read back
 * in full on open. Reads touch only memory, while every write goes through Impl::write inside a
 * nested begin/commit/rollback transaction that holds the mutex and records undo entries so a
 * failed commit restores memory. Snapshot/restore serialize the whole map for in-memory stores,
 * and the text functions load and dump nodes as lines like ^NAME(sub,...)=value.
 */
#include "varnix/store/globals.h"
#include "varnix/store/numbers.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace varnix {

// Accepts only the form M itself prints for a number, so that such subscripts collate numerically:
// "12", "-3", ".5" and "-.5" pass, while "01", "0.5", "1.50", "5.", ".0" and "-0" are refused and
// stay strings.
bool IsCanonicalNumber(const std::string &s) {
  if (s.empty())
    return false;
  size_t i = 0;
  if (s[0] == '-') {
    i = 1;
    if (s.size() == 1)
      return false;
  }
  if (s == "0")
    return true;
  size_t intStart = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9')
    ++i;
  size_t intLen = i - intStart;
  if (intLen > 0 && s[intStart] == '0')
    return false; // leading zero ("0" alone handled above; "-0" refused)
  if (i == s.size())
    return intLen > 0;
  if (s[i] != '.')
    return false;
  ++i;
  size_t fracStart = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9')
    ++i;
  if (i != s.size() || i == fracStart)
    return false;
  // A trailing zero in the fraction makes the text non-canonical ("1.50").
  return s.back() != '0';
}

namespace {

// Numbers: type byte, exponent byte, significant digits, terminator.
// Negative numbers invert exponent and digits so larger magnitudes sort first.
constexpr unsigned char kNeg = 0x10, kZero = 0x20, kPos = 0x30, kStr = 0x40;
// Every byte that can follow a subscript's encoding is a type byte of at most 0x40, so key + kEnd
// is above every key beneath key and below the next sibling.
constexpr char kEnd = '\xff'; // above every type byte: bounds a subtree

// Encodes a canonical number as type byte, exponent byte, digits as bytes 1..10 and a 0
// terminator; for example "12.5" gives 0x30, 130, 2, 3, 6, 0 and ".05" gives 0x30, 127, 6, 0, so
// ".05" sorts first by exponent. The terminator is below every digit byte, so "1" sorts before
// "1.5".
std::string encodeNumber(const std::string &s) {
  if (s == "0")
    return std::string(1, char(kZero));
  bool neg = s[0] == '-';
  std::string body = neg ? s.substr(1) : s;
  std::string intPart = body, frac;
  auto dot = body.find('.');
  if (dot != std::string::npos) {
    intPart = body.substr(0, dot);
    frac = body.substr(dot + 1);
  }
  std::string digits;
  int exp;
  if (!intPart.empty()) {
    exp = int(intPart.size());
    digits = intPart + frac;
  } else {
    size_t z = 0;
    while (z < frac.size() && frac[z] == '0')
      ++z;
    // For a pure fraction the exponent counts the leading zeros negatively: ".05" has exponent -1
    // and digits "5".
    exp = -int(z);
    digits = frac.substr(z);
  }
  // Trailing zeros are dropped so that "10" and "100" differ only by exponent (2 and 3) and share
  // the digits "1".
  while (!digits.empty() && digits.back() == '0')
    digits.pop_back();
  if (exp > 100)
    exp = 100;
  if (exp < -100)
    exp = -100;
  std::string out;
  if (!neg) {
    out += char(kPos);
    out += char(exp + 128);
    for (char c : digits)
      out += char(c - '0' + 1);
    out += '\0';
  } else {
    out += char(kNeg);
    out += char(127 - exp);
    for (char c : digits)
      out += char(0xfe - (c - '0'));
    out += kEnd;
  }
  return out;
}

} // namespace

// Strings get type byte 0x40, above every number type, so all numbers collate before all strings;
// 0x00 and 0x01 are escaped as 01 01 and 01 02 so the 0 terminator stays unique and byte order is
// kept, and a shorter string sorts before any string it prefixes.
std::string EncodeSubscript(const std::string &s) {
  if (IsCanonicalNumber(s))
    return encodeNumber(s);
  std::string out(1, char(kStr));
  for (char c : s) {
    if (c == '\0') {
      out += '\x01';
      out += '\x01';
    } else if (c == '\x01') {
      out += '\x01';
      out += '\x02';
    } else {
      out += c;
    }
  }
  out += '\0';
  return out;
}

namespace {

// Decodes the subscript at pos; pos moves behind it.
std::string decodeSubscript(const std::string &k, size_t &pos) {
  // Mirrors EncodeSubscript and encodeNumber; pos must point at a type byte.
  unsigned char t = static_cast<unsigned char>(k[pos++]);
  if (t == kZero)
    return "0";
  if (t == kStr) {
    std::string out;
    while (pos < k.size() && k[pos] != '\0') {
      if (k[pos] == '\x01' && pos + 1 < k.size()) {
        out += k[pos + 1] == '\x01' ? '\0' : '\x01';
        pos += 2;
      } else {
        out += k[pos++];
      }
    }
    ++pos;
    return out;
  }
  bool neg = t == kNeg;
  int e = static_cast<unsigned char>(k[pos++]);
  int exp = neg ? 127 - e : e - 128;
  std::string digits;
  while (pos < k.size()) {
    unsigned char c = static_cast<unsigned char>(k[pos++]);
    if ((!neg && c == 0) || (neg && c == 0xff))
      break;
    digits += char(neg ? '0' + (0xfe - c) : '0' + c - 1);
  }
  std::string out;
  // Rebuilds the text from exponent and digits: exponent -1 with "5" gives ".05", exponent 2 with
  // "1" gives "10", exponent 2 with "125" gives "12.5".
  if (exp <= 0) {
    out = "." + std::string(size_t(-exp), '0') + digits;
  } else if (int(digits.size()) <= exp) {
    out = digits + std::string(size_t(exp) - digits.size(), '0');
  } else {
    out = digits.substr(0, size_t(exp)) + "." + digits.substr(size_t(exp));
  }
  return neg ? "-" + out : out;
}

// Concatenating self-delimiting encodings makes one subscript list a byte prefix of every key
// beneath it.
std::string encodeSubs(const Subs &subs) {
  std::string k;
  for (const auto &s : subs)
    k += EncodeSubscript(s);
  return k;
}

} // namespace

// Returns -1, 0 or 1 by comparing the byte encodings, the same order the maps and the table keep.
int CollateSubscripts(const std::string &a, const std::string &b) {
  std::string ea = EncodeSubscript(a), eb = EncodeSubscript(b);
  return ea < eb ? -1 : (ea == eb ? 0 : 1);
}

// ---------------------------------------------------------------------------

struct Globals::Impl {
  sqlite3 *db = nullptr;
  sqlite3_stmt *put = nullptr, *del = nullptr, *delRange = nullptr;
  // global name -> encoded subscripts -> value
  std::map<std::string, std::map<std::string, std::string>> data;
  // Nesting depth of begin calls; only the outermost begin and its matching commit or rollback
  // touch the database transaction and the undo list.
  int depth = 0;
  bool failed = false; // a write to the database failed inside the transaction
  // A store without a file keeps its nodes in memory only: writing them to an
  // in-memory database as well cost a third of every fixture's load.
  bool persist = true;
  // One entry per node changed inside the transaction: its encoded key and the value before the
  // change, or none when the node did not exist.
  struct Undo {
    std::string global, key;
    std::optional<std::string> old;
  };
  std::vector<Undo> undo;
  // The outermost transaction began on an empty store: a rollback empties it
  // again, so no undo record is kept (a fixture's load writes every node).
  bool emptyAtBegin = false;

  // Statements are finalized before the connection is closed; a Globals whose Open failed partway
  // still reaches this destructor.
  ~Impl() {
    sqlite3_finalize(put);
    sqlite3_finalize(del);
    sqlite3_finalize(delRange);
    if (db)
      sqlite3_close(db);
  }

  bool exec(const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

  // Statements bind with SQLITE_STATIC, so g, k and v must stay alive until the step and reset
  // below finish.
  void dbPut(const std::string &g, const std::string &k, const std::string &v) {
    if (!persist)
      return;
    sqlite3_bind_text(put, 1, g.data(), int(g.size()), SQLITE_STATIC);
    sqlite3_bind_blob(put, 2, k.data(), int(k.size()), SQLITE_STATIC);
    sqlite3_bind_blob(put, 3, v.data(), int(v.size()), SQLITE_STATIC);
    if (sqlite3_step(put) != SQLITE_DONE)
      failed = true;
    sqlite3_reset(put);
  }
  void dbDel(const std::string &g, const std::string &k) {
    if (!persist)
      return;
    sqlite3_bind_text(del, 1, g.data(), int(g.size()), SQLITE_STATIC);
    sqlite3_bind_blob(del, 2, k.data(), int(k.size()), SQLITE_STATIC);
    if (sqlite3_step(del) != SQLITE_DONE)
      failed = true;
    sqlite3_reset(del);
  }

  // Rolls the database back and puts memory back the way the database has it.
  void rollbackAll() {
    // Undo entries are replayed newest first, so a node changed several times ends with the value
    // it had before the first change.
    exec("ROLLBACK");
    if (emptyAtBegin) {
      data.clear();
      return;
    }
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
      auto &m = data[it->global];
      if (it->old)
        m[it->key] = *it->old;
      else
        m.erase(it->key);
    }
    // Replay goes through data[...], which can create empty globals; they are removed to keep the
    // rule that no global is held without nodes.
    std::erase_if(data, [](const auto &global) { return global.second.empty(); });
  }

  // Changes one node in memory and on disk, remembering the old value.
  void write(const std::string &g, const std::string &k, const std::optional<std::string> &v) {
    auto &m = data[g];
    // lower_bound serves both as the look-up and as the insertion hint.
    auto it = m.lower_bound(k);
    const bool found = it != m.end() && it->first == k;
    // Undo is recorded only inside a transaction and not when it began on an empty store, where
    // rollbackAll simply clears everything.
    if (depth > 0 && !emptyAtBegin)
      undo.push_back({g, k, found ? std::optional<std::string>(it->second) : std::nullopt});
    if (v) {
      if (found)
        it->second = *v;
      else
        m.emplace_hint(it, k, *v);
      dbPut(g, k, *v);
    } else if (found) {
      m.erase(it);
      dbDel(g, k);
    }
    // A global without nodes goes, so that an empty store holds no globals.
    if (m.empty())
      data.erase(g);
  }
};

Globals::Globals() : d_(std::make_unique<Impl>()) {}
Globals::~Globals() = default;

std::unique_ptr<Globals> Globals::Open(const std::string &path, std::string *error) {
  std::unique_ptr<Globals> g(new Globals());
  Impl &d = *g->d_;
  // An empty path opens an in-memory database, and persist then turns off every row write.
  std::string p = path.empty() ? ":memory:" : path;
  auto fail = [&](const std::string &what) -> std::unique_ptr<Globals> {
    if (error)
      *error = what + ": " + (d.db ? sqlite3_errmsg(d.db) : "cannot open");
    return nullptr;
  };
  if (sqlite3_open_v2(p.c_str(), &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK)
    return fail("open " + p);
  // Waits up to 5000 ms when another connection holds the database lock before an operation fails
  // as busy.
  sqlite3_busy_timeout(d.db, 5000);
  d.persist = p != ":memory:";
  if (d.persist) {
    d.exec("PRAGMA journal_mode=WAL");
    d.exec("PRAGMA synchronous=NORMAL");
  }
  // The primary key on (gbl, k) makes INSERT OR REPLACE overwrite a node's row in place; k is the
  // encoded subscript blob.
  if (!d.exec("CREATE TABLE IF NOT EXISTS node(gbl TEXT NOT NULL, k BLOB NOT NULL, v BLOB NOT NULL,"
              " PRIMARY KEY(gbl, k)) WITHOUT ROWID"))
    return fail("create table");
  if (sqlite3_prepare_v2(d.db, "INSERT OR REPLACE INTO node(gbl,k,v) VALUES(?,?,?)", -1, &d.put, nullptr) !=
          SQLITE_OK ||
      sqlite3_prepare_v2(d.db, "DELETE FROM node WHERE gbl=? AND k=?", -1, &d.del, nullptr) != SQLITE_OK)
    return fail("prepare");
  sqlite3_stmt *all = nullptr;
  if (sqlite3_prepare_v2(d.db, "SELECT gbl,k,v FROM node", -1, &all, nullptr) != SQLITE_OK)
    return fail("read");
  // Loads every stored row into memory; all later reads come from the map alone.
  while (sqlite3_step(all) == SQLITE_ROW) {
    std::string gl(reinterpret_cast<const char *>(sqlite3_column_text(all, 0)), size_t(sqlite3_column_bytes(all, 0)));
    const char *kb = static_cast<const char *>(sqlite3_column_blob(all, 1));
    // A zero-length blob comes back as a null pointer, so "" is used instead for the empty root
    // key or an empty value.
    std::string k(kb ? kb : "", size_t(sqlite3_column_bytes(all, 1)));
    const char *vb = static_cast<const char *>(sqlite3_column_blob(all, 2));
    std::string v(vb ? vb : "", size_t(sqlite3_column_bytes(all, 2)));
    d.data[gl][k] = v;
  }
  sqlite3_finalize(all);
  return g;
}

// Returns false, leaving *value unchanged, when the exact node holds no value; descendants do not
// count.
bool Globals::get(const std::string &global, const Subs &subs, std::string *value) const {
  std::lock_guard lock(mutex_);
  auto g = d_->data.find(global);
  if (g == d_->data.end())
    return false;
  auto it = g->second.find(encodeSubs(subs));
  if (it == g->second.end())
    return false;
  if (value)
    *value = it->second;
  return true;
}

// Yields "" both for a missing node and for a node whose value is empty.
std::string Globals::get(const std::string &global, const Subs &subs) const {
  std::string v;
  get(global, subs, &v);
  return v;
}

// An empty global name or any empty subscript is refused with false and nothing written.
bool Globals::set(const std::string &global, const Subs &subs, const std::string &value) {
  if (global.empty())
    return false;
  for (const auto &s : subs)
    if (s.empty())
      return false;
  std::lock_guard lock(mutex_);
  // Outside a transaction, the single write gets its own begin and commit; mutex_ is then taken
  // here and again inside begin.
  bool own = d_->depth == 0;
  if (own)
    begin();
  d_->write(global, encodeSubs(subs), value);
  if (own)
    return commit();
  return !d_->failed;
}

// Removes the node and every node beneath it; with no subscripts the whole global goes.
void Globals::kill(const std::string &global, const Subs &subs) {
  std::lock_guard lock(mutex_);
  auto g = d_->data.find(global);
  if (g == d_->data.end())
    return;
  std::string lo = encodeSubs(subs), hi = lo + kEnd;
  // Keys are collected first because write erases the whole inner map when its last node goes,
  // which would leave a live iterator dangling.
  std::vector<std::string> keys;
  for (auto it = g->second.lower_bound(lo); it != g->second.end() && it->first < hi; ++it)
    keys.push_back(it->first);
  if (keys.empty())
    return;
  bool own = d_->depth == 0;
  if (own)
    begin();
  for (const auto &k : keys)
    d_->write(global, k, std::nullopt);
  if (own)
    commit();
}

// Follows $DATA: 1 when the node has a value, plus 10 when any node lies beneath it, giving 0, 1,
// 10 or 11.
int Globals::data(const std::string &global, const Subs &subs) const {
  std::lock_guard lock(mutex_);
  auto g = d_->data.find(global);
  if (g == d_->data.end())
    return 0;
  std::string k = encodeSubs(subs);
  auto it = g->second.lower_bound(k);
  int r = 0;
  // The first key after the node itself, or after where it would sit, is its first descendant when
  // one exists, since descendants carry its key as prefix.
  if (it != g->second.end() && it->first == k) {
    r = 1;
    ++it;
  }
  if (it != g->second.end() && it->first.size() > k.size() && it->first.compare(0, k.size(), k) == 0)
    r += 10;
  return r;
}

// Follows $ORDER: returns the next (direction >= 0) or previous sibling of the last subscript, or
// "" when there is none; an empty last subscript starts from the first or last sibling.
std::string Globals::order(const std::string &global, const Subs &subs, int direction) const {
  std::lock_guard lock(mutex_);
  auto g = d_->data.find(global);
  if (g == d_->data.end() || subs.empty())
    return "";
  const auto &m = g->second;
  Subs parentSubs(subs.begin(), subs.end() - 1);
  std::string parent = encodeSubs(parentSubs);
  const std::string &last = subs.back();
  std::map<std::string, std::string>::const_iterator it;
  if (direction >= 0) {
    // Adding kEnd skips the given subscript together with its whole subtree. With nodes ^X(1),
    // ^X(2,5) and ^X(3), order(X, {2}, 1) lands on ^X(3) and returns "3".
    std::string from = last.empty() ? parent : parent + EncodeSubscript(last) + kEnd;
    it = m.upper_bound(from);
    if (it == m.end() || it->first.compare(0, parent.size(), parent) != 0 || it->first.size() <= parent.size())
      return "";
  } else {
    // Stepping back from the first key at or after the given subscript reaches the deepest last
    // node of the previous sibling, and only its first subscript below the parent is decoded: from
    // {3} the example above reaches ^X(2,5) and returns "2".
    std::string before = last.empty() ? parent + kEnd : parent + EncodeSubscript(last);
    it = m.lower_bound(before);
    if (it == m.begin())
      return "";
    --it;
    if (it->first.size() <= parent.size() || it->first.compare(0, parent.size(), parent) != 0)
      return "";
  }
  size_t pos = parent.size();
  return decodeSubscript(it->first, pos);
}

// Calls visit for each node in key order with its full subscripts, the count of leading subscripts
// shared with the node before, and its value; visit returning false stops the walk. The mutex is
// held throughout the calls.
void Globals::walk(const std::string &global,
                   const std::function<bool(const Subs &, size_t, const std::string &)> &visit) const {
  std::lock_guard lock(mutex_);
  auto g = d_->data.find(global);
  if (g == d_->data.end())
    return;
  // Neighbouring keys share their first subscripts: only the rest is decoded.
  Subs subs;
  std::vector<size_t> ends; // where each subscript's encoding ends in the key before
  const std::string *before = nullptr;
  for (const auto &[k, v] : g->second) {
    size_t same = 0;
    if (before)
      same = size_t(std::mismatch(k.begin(), k.begin() + long(std::min(k.size(), before->size())), before->begin())
                        .first - k.begin());
    size_t shared = 0;
    // A subscript whose encoding ends inside the common byte prefix is identical to the one
    // before, since encodings are self-delimiting. Keys for (1,2) then (1,3) share the bytes of
    // enc(1), so shared is 1 and only "3" is decoded.
    while (shared < ends.size() && ends[shared] <= same)
      ++shared;
    subs.resize(shared);
    ends.resize(shared);
    for (size_t pos = shared ? ends.back() : 0; pos < k.size();) {
      subs.push_back(decodeSubscript(k, pos));
      ends.push_back(pos);
    }
    // Pointing at the previous key is valid because map keys do not move while the map is
    // unchanged.
    before = &k;
    if (!visit(subs, shared, v))
      return;
  }
}

size_t Globals::nodeCount(const std::string &global) const {
  std::lock_guard lock(mutex_);
  auto g = d_->data.find(global);
  return g == d_->data.end() ? 0 : g->second.size();
}

std::vector<std::string> Globals::globalNames() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto &[name, m] : d_->data)
    if (!m.empty())
      out.push_back(name);
  return out;
}

namespace {
// Snapshot layout: this magic, the global count, then per global its name, node count and
// key/value pairs; every count and length is 8 bytes, least significant first.
constexpr char kSnapshotMagic[] = "VXSNAP1\n";

void putLength(std::string &out, size_t n) {
  for (int i = 0; i < 8; ++i)
    out += char((n >> (8 * i)) & 0xff);
}

void putText(std::string &out, const std::string &s) {
  putLength(out, s.size());
  out += s;
}

struct SnapshotReader {
  const std::string &in;
  size_t pos;
  // The remaining-bytes checks subtract from in.size(), which pos never exceeds, so a short or
  // truncated input returns false rather than reading past the end.
  bool length(size_t &n) {
    if (in.size() - pos < 8)
      return false;
    n = 0;
    for (int i = 0; i < 8; ++i)
      n |= size_t(static_cast<unsigned char>(in[pos + i])) << (8 * i);
    pos += 8;
    return true;
  }
  bool text(std::string &s) {
    size_t n = 0;
    if (!length(n) || in.size() - pos < n)
      return false;
    s.assign(in, pos, n);
    pos += n;
    return true;
  }
};
} // namespace

std::string Globals::snapshot() const {
  std::lock_guard lock(mutex_);
  std::string out = kSnapshotMagic;
  putLength(out, d_->data.size()); // no global is kept without nodes
  for (const auto &[name, nodes] : d_->data) {
    putText(out, name);
    putLength(out, nodes.size());
    for (const auto &[key, value] : nodes) {
      putText(out, key);
      putText(out, value);
    }
  }
  return out;
}

bool Globals::inMemory() const { return !d_->persist; }

// Accepted only by an in-memory store that is empty and outside a transaction, since restored
// nodes bypass both the database and the undo list.
bool Globals::restore(const std::string &bytes) {
  std::lock_guard lock(mutex_);
  if (d_->persist || d_->depth > 0 || !d_->data.empty())
    return false;
  const size_t magic = sizeof kSnapshotMagic - 1;
  if (bytes.compare(0, magic, kSnapshotMagic) != 0)
    return false;
  SnapshotReader r{bytes, magic};
  size_t globals = 0;
  bool ok = r.length(globals);
  for (size_t g = 0; ok && g < globals; ++g) {
    std::string name;
    size_t count = 0;
    // A global must have a name and at least one node and must not repeat, matching what snapshot
    // writes.
    ok = r.text(name) && !name.empty() && r.length(count) && count > 0 && !d_->data.count(name);
    if (!ok)
      break;
    auto &nodes = d_->data[name];
    std::string key, value;
    for (size_t i = 0; ok && i < count; ++i) {
      // Keys come in the map's own order: each goes at the end.
      ok = r.text(key) && r.text(value) && (nodes.empty() || nodes.rbegin()->first < key);
      if (ok)
        nodes.emplace_hint(nodes.end(), key, value);
    }
  }
  // Any bad record or trailing bytes clears all nodes restored so far, leaving the store empty
  // again.
  if (!ok || r.pos != bytes.size()) {
    d_->data.clear();
    return false;
  }
  return true;
}

// The lock taken here stays held until the matching commit or rollback, so other threads wait for
// the whole transaction.
void Globals::begin() {
  mutex_.lock(); // held until the matching commit or rollback
  if (d_->depth++ == 0) {
    d_->undo.clear();
    d_->failed = false;
    // Remembered for the outermost transaction only: when the store starts empty, no undo is
    // recorded and a rollback clears it.
    d_->emptyAtBegin = d_->data.empty();
    d_->exec("BEGIN");
  }
}

// An inner commit only lowers the depth; the outer one commits the database, and when a write
// failed earlier or COMMIT fails it records lastError_, restores memory and returns false.
bool Globals::commit() {
  bool ok = true;
  if (--d_->depth == 0) {
    if (d_->failed || !d_->exec("COMMIT")) {
      lastError_ = std::string("commit failed: ") + sqlite3_errmsg(d_->db);
      d_->rollbackAll();
      ok = false;
    }
    d_->undo.clear();
  }
  mutex_.unlock();
  return ok;
}

// Rolling back the outermost level restores memory from the undo list and rolls back the database.
void Globals::rollback() {
  if (--d_->depth == 0) {
    d_->rollbackAll();
    d_->undo.clear();
  } else {
    // An inner rollback spoils the whole transaction.
    d_->failed = true;
  }
  mutex_.unlock();
}

// ---------------------------------------------------------------------------
// Text form

std::string QuoteMValue(const std::string &s) {
  std::string out;
  bool inQuote = false;
  auto closeQuote = [&] {
    if (inQuote) {
      out += '"';
      inQuote = false;
    }
  };
  std::vector<int> pending;
  auto flushChars = [&] {
    if (pending.empty())
      return;
    if (!out.empty())
      out += '_';
    out += "$C(";
    for (size_t i = 0; i < pending.size(); ++i)
      out += (i ? "," : "") + std::to_string(pending[i]);
    out += ')';
    pending.clear();
  };
  for (unsigned char c : s) {
    if (c < 32 || c > 126) {
      closeQuote();
      pending.push_back(c);
    } else {
      flushChars();
      if (!inQuote) {
        if (!out.empty())
          out += '_';
        out += '"';
        inQuote = true;
      }
      if (c == '"')
        out += '"';
      out += char(c);
    }
  }
  closeQuote();
  flushChars();
  if (out.empty())
    out = "\"\"";
  return out;
}

// pos must be at the opening quote; appends to out without clearing it, leaves pos after the
// closing quote, and returns false at line end when no closing quote comes.
bool ReadQuotedText(const std::string &line, size_t &pos, std::string &out) {
  ++pos;
  while (pos < line.size()) {
    if (line[pos] == '"') {
      if (pos + 1 < line.size() && line[pos + 1] == '"') {
        out += '"';
        pos += 2;
        continue;
      }
      ++pos;
      return true;
    }
    out += line[pos++];
  }
  return false;
}

namespace {

// Only canonical numbers are written bare; "01" is quoted so it reads back as a string, not the
// number 1.
std::string quoteSubscript(const std::string &s) { return IsCanonicalNumber(s) ? s : QuoteMValue(s); }

// Parses an M string expression of quoted texts and $C(...) joined by "_".
// Stops at the first character that cannot continue it.
bool parseMText(const std::string &line, size_t &pos, std::string &out, std::string &err) {
  out.clear();
  bool first = true;
  while (true) {
    if (!first) {
      if (pos < line.size() && line[pos] == '_')
        ++pos;
      else
        return true;
    }
    first = false;
    if (pos < line.size() && line[pos] == '"') {
      std::string text;
      if (!ReadQuotedText(line, pos, text)) {
        err = "unterminated text";
        return false;
      }
      out += text;
    } else if (line.compare(pos, 3, "$C(") == 0) {
      pos += 3;
      while (true) {
        size_t start = pos;
        while (pos < line.size() && isdigit(static_cast<unsigned char>(line[pos])))
          ++pos;
        if (start == pos) {
          err = "bad $C";
          return false;
        }
        const long long n = LeadingNumber(std::string_view(line).substr(start, pos - start), 0, 256);
        // A character code above 255 is refused, since each $C argument must fit one byte.
        if (n > 255) {
          err = "bad $C";
          return false;
        }
        out += char(n);
        if (pos < line.size() && line[pos] == ',') {
          ++pos;
          continue;
        }
        if (pos < line.size() && line[pos] == ')') {
          ++pos;
          break;
        }
        err = "bad $C";
        return false;
      }
    } else {
      err = "expected a quoted text or $C(...)";
      return false;
    }
  }
}

} // namespace

// Reads lines of the form ^NAME(sub,...)=value; blank lines and lines starting with # or ; are
// skipped, and a node without "=" gets the empty value. All nodes are set inside one transaction
// committed only after the last line, and errors read "line N: reason".
bool LoadGlobalsText(Globals &g, const std::string &text, std::string *error) {
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  Globals::Transaction tx(g);
  auto fail = [&](const std::string &why) {
    if (error)
      *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    size_t pos = line.find_first_not_of(" \t");
    if (pos == std::string::npos || line[pos] == '#' || line[pos] == ';')
      continue;
    if (line[pos] != '^')
      return fail("a node starts with ^");
    ++pos;
    size_t nameStart = pos;
    while (pos < line.size() && (isalnum(static_cast<unsigned char>(line[pos])) || line[pos] == '%'))
      ++pos;
    std::string name = line.substr(nameStart, pos - nameStart);
    if (name.empty())
      return fail("missing global name");
    Subs subs;
    std::string err;
    if (pos < line.size() && line[pos] == '(') {
      ++pos;
      while (true) {
        std::string sub;
        if (pos < line.size() && (line[pos] == '"' || line[pos] == '$')) {
          if (!parseMText(line, pos, sub, err))
            return fail(err);
        } else {
          size_t s = pos;
          while (pos < line.size() && line[pos] != ',' && line[pos] != ')')
            ++pos;
          sub = line.substr(s, pos - s);
          // Unquoted subscripts must be canonical numbers, so the text form keeps numbers and
          // strings apart just as EncodeSubscript does.
          if (!IsCanonicalNumber(sub))
            return fail("subscript " + sub + " is neither a canonical number nor quoted");
        }
        if (sub.empty())
          return fail("empty subscript");
        subs.push_back(sub);
        if (pos < line.size() && line[pos] == ',') {
          ++pos;
          continue;
        }
        if (pos < line.size() && line[pos] == ')') {
          ++pos;
          break;
        }
        return fail("expected , or )");
      }
    }
    std::string value;
    if (pos < line.size() && line[pos] == '=') {
      ++pos;
      if (!parseMText(line, pos, value, err))
        return fail(err);
    }
    if (line.find_first_not_of(" \t", pos) != std::string::npos)
      return fail("unexpected text after the node");
    // Inside the open transaction set returns false for an empty subscript or a failed database
    // write.
    if (!g.set(name, subs, value))
      return fail("cannot store the node");
  }
  if (!tx.commit())
    return fail(g.lastError());
  return true;
}

// Opens at the end to learn the size, then fills a string of that size with one read; false when
// the file cannot be opened or is read short.
bool ReadWholeFile(const std::string &path, std::string *text) {
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  if (!f)
    return false;
  // One read into a string of the file's size: the demo clinic is megabytes.
  const std::streamoff size = f.tellg();
  if (size < 0)
    return false;
  std::string out(static_cast<size_t>(size), '\0');
  f.seekg(0);
  if (!f.read(out.data(), size) || f.gcount() != size)
    return false;
  *text = std::move(out);
  return true;
}

// Writes to a fresh temporary file beside path and renames it over path, so the target holds
// either the old or the complete new text; a write interrupted by a signal is retried, and on any
// failure the temporary file is removed.
bool WriteWholeFile(const std::string &path, const std::string &text) {
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0)
    return false;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += size_t(n);
  }
  const bool ok = ::close(fd) == 0 && done == text.size() && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok)
    ::unlink(temp.c_str());
  return ok;
}

// Read and parse errors are prefixed with the path, as "cannot read <path>" or "<path>: line N:
// reason".
bool LoadGlobalsFile(Globals &g, const std::string &path, std::string *error) {
  std::string text, err;
  if (!ReadWholeFile(path, &text)) {
    if (error)
      *error = "cannot read " + path;
    return false;
  }
  if (!LoadGlobalsText(g, text, &err)) {
    if (error)
      *error = path + ": " + err;
    return false;
  }
  return true;
}

// Writes one ^NAME(subs)=value line per node in collation order, for every global or only the
// named one, in the form LoadGlobalsText reads back; a node without subscripts is written as
// ^NAME=value.
std::string DumpGlobalsText(const Globals &g, const std::string &global) {
  std::lock_guard lock(g.mutex());
  std::string out;
  for (const auto &[name, m] : g.d_->data) {
    if (!global.empty() && name != global)
      continue;
    for (const auto &[k, v] : m) {
      out += '^';
      out += name;
      size_t pos = 0;
      bool first = true;
      while (pos < k.size()) {
        out += first ? '(' : ',';
        first = false;
        out += quoteSubscript(decodeSubscript(k, pos));
      }
      if (!first)
        out += ')';
      out += '=';
      out += QuoteMValue(v);
      out += '\n';
    }
  }
  return out;
}

} // namespace varnix
