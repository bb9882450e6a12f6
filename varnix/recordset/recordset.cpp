/*
 * Serves the record-set requests, choosing by the text before the first "^": definitions for a
 * field list, a paged list of records, filing, and freeing a record set. A list request picks a
 * Cursor: a walk of entry numbers, a walk of one cross-reference's value and ien nodes, or a walk
 * of a list built by a registered screened walker. Each record that exists and passes the screen
 * and condition becomes one reply record through RecordWriter. Paging state lives in
 * RecordSetSession, keyed by object id and full request text, so repeating the same request
 * continues where the last reply stopped. Screened walkers, computed fields and named-field specs
 * are process-wide maps guarded by one mutex.
 */
#include "varnix/recordset/recordset.h"
#include "varnix/server/gates.h"

#include <algorithm>
#include <cstdlib>

#include "varnix/recordset/entrycondition.h"
#include "varnix/recordset/expr.h"
#include "varnix/recordset/plans.h"

namespace varnix {

// ---------------------------------------------------------------------------
// Walk storage

struct RecordSetSession::Walk {
  // Set once a cursor has saved a position; a resumed cursor then continues from it instead of
  // from Start.
  bool started = false;
  // Once set, a repeat of the same request returns "0^0" and reads nothing.
  bool done = false;
  std::string value; // index value of the last record sent (index walks)
  std::string ien;   // last record sent
  // The screened list is built once per object id and request, then reused page after page.
  bool listMade = false;
  std::vector<std::string> list; // screened walks: every entry, in order
  std::vector<std::string> subs; // and the index value of each (may be empty)
  // Index into list of the next entry to return.
  size_t next = 0;
};

namespace {
// Ids past this count are dropped, the first one ever created going first.
constexpr size_t kMaxObjects = 512; // record sets released without closing leave their walks behind
// A new request past this count drops the first request in map order, not the oldest.
constexpr size_t kMaxRequestsPerObject = 64;
}

RecordSetSession::RecordSetSession() = default;
RecordSetSession::~RecordSetSession() = default;

// The pointer refers to a Walk held in the map. It stays valid until the id is released or
// dropped, or its request slot is created again.
RecordSetSession::Walk *RecordSetSession::find(const std::string &id, const std::string &request) {
  std::lock_guard lock(mutex_);
  auto it = walks_.find(id);
  if (it == walks_.end())
    return nullptr;
  auto w = it->second.find(request);
  return w == it->second.end() ? nullptr : w->second.get();
}

// Always installs a fresh Walk, replacing any saved one for the same request, so its paging starts
// over.
RecordSetSession::Walk &RecordSetSession::create(const std::string &id, const std::string &request) {
  std::lock_guard lock(mutex_);
  if (!walks_.count(id)) {
    order_.push_back(id);
    while (order_.size() > kMaxObjects) {
      walks_.erase(order_.front());
      order_.erase(order_.begin());
    }
  }
  auto &perObject = walks_[id];
  if (perObject.size() >= kMaxRequestsPerObject && !perObject.count(request))
    perObject.erase(perObject.begin());
  auto &slot = perObject[request];
  slot = std::make_shared<Walk>();
  return *slot;
}

void RecordSetSession::release(const std::string &id) {
  std::lock_guard lock(mutex_);
  walks_.erase(id);
  order_.erase(std::remove(order_.begin(), order_.end(), id), order_.end());
}

// ---------------------------------------------------------------------------
// Screened cross-references

namespace {

std::mutex &walkerMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, ScreenedWalker> &walkers() {
  static std::map<std::string, ScreenedWalker> w;
  return w;
}

} // namespace

// Keyed "tag|routine"; registering the same key again replaces the earlier walker.
void RegisterScreenedXRef(const std::string &tag, const std::string &routine, ScreenedWalker walker) {
  std::lock_guard lock(walkerMutex());
  walkers()[tag + "|" + routine] = std::move(walker);
}

ScreenedWalker FindScreenedXRef(const std::string &tag, const std::string &routine) {
  std::lock_guard lock(walkerMutex());
  auto it = walkers().find(tag + "|" + routine);
  return it == walkers().end() ? ScreenedWalker() : it->second;
}

namespace {
std::map<std::string, ComputedField> &computed() {
  static std::map<std::string, ComputedField> c;
  return c;
}
} // namespace

// Shares the walker mutex, keyed "file|field".
void RegisterComputedField(const std::string &fileNumber, const std::string &fieldNumber, ComputedField compute) {
  std::lock_guard lock(walkerMutex());
  computed()[fileNumber + "|" + fieldNumber] = std::move(compute);
}

ComputedField FindComputedField(const std::string &fileNumber, const std::string &fieldNumber) {
  std::lock_guard lock(walkerMutex());
  auto it = computed().find(fileNumber + "|" + fieldNumber);
  return it == computed().end() ? ComputedField() : it->second;
}

namespace {
// match decides whether a field spec is handled and fills in its compute function. changes is
// reported back to the caller.
struct NamedSpec {
  NamedFieldSpec match;
  bool changes;
};
std::multimap<std::string, NamedSpec> &namedSpecs() {
  static std::multimap<std::string, NamedSpec> n;
  return n;
}
} // namespace

void RegisterNamedFieldSpec(const std::string &fileNumber, NamedFieldSpec match, bool changes) {
  std::lock_guard lock(walkerMutex());
  namedSpecs().emplace(fileNumber, NamedSpec{std::move(match), changes});
}

// Specs for the file are tried in the order they were registered, and the first that matches with
// a non-empty compute wins. changes is written only on a match.
ComputedField FindNamedFieldSpec(const std::string &fileNumber, const std::string &fieldSpec, bool *changes) {
  std::lock_guard lock(walkerMutex());
  auto [from, to] = namedSpecs().equal_range(fileNumber);
  for (auto it = from; it != to; ++it) {
    ComputedField compute;
    if (it->second.match(fieldSpec, compute) && compute) {
      if (changes)
        *changes = it->second.changes;
      return compute;
    }
  }
  return ComputedField();
}

namespace {

// Takes the text after "SC:" as the already-joined "tag|routine" key.
ScreenedWalker findWalker(const std::string &name) {
  std::lock_guard lock(walkerMutex());
  auto it = walkers().find(name);
  return it == walkers().end() ? ScreenedWalker() : it->second;
}

// ---------------------------------------------------------------------------
// Replies

std::string definitionError(const std::string &text) { return std::string(1, '\xff') + kRS + text + kRS; }
// List errors start with "-1", and definition errors with a 0xFF byte, each followed by the text
// between kRS separators.
std::string listError(const std::string &text) { return std::string("-1") + kRS + text + kRS; }

// Refuses an empty name, an unknown file, a sub-file, and patient data when the user is not signed
// on.
const FileDef *openFile(RecordSetContext &ctx, const std::string &name, std::string &error) {
  if (name.empty()) {
    error = "No file given.";
    return nullptr;
  }
  const FileDef *f = ctx.dictionary.file(name);
  if (!f || f->isSubFile()) {
    error = "File " + name + " does not exist.";
    return nullptr;
  }
  if (f->patientData && !ctx.signedOn) {
    error = "File " + f->name + " may be read and written only by a signed-on user.";
    return nullptr;
  }
  return f;
}

// Splits the field list on commas outside quotes. The first spec that fails stops the loop with
// MakePlan's error.
bool makePlans(RecordSetContext &ctx, const FileDef &file, const std::string &fieldList,
               std::vector<std::unique_ptr<FieldPlan>> &plans, std::string &error) {
  if (fieldList.empty()) {
    error = "No fields asked for.";
    return false;
  }
  for (const auto &fieldSpec : SplitOutsideQuotes(fieldList, ',')) {
    auto p = MakePlan(ctx.dictionary, file, fieldSpec, error);
    if (!p)
      return false;
    plans.push_back(std::move(p));
  }
  return true;
}

// Walks one file's records in order; position kept in a Walk.
class Cursor {
public:
  // next gives the next entry number in walk order. save records the position in a Walk so a later
  // request can resume.
  virtual ~Cursor() = default;
  virtual bool next(std::string &ien) = 0;
  virtual void save(RecordSetSession::Walk &w) const = 0;
  // The index value the last entry was found under ("" when none).
  virtual std::string subscript() const { return {}; }
};

// Walks list, xref, value, ien: every ien under each value from lo to hi inclusive, compared by
// CollateSubscripts, going downward from hi when back is set.
class IndexCursor : public Cursor {
public:
  IndexCursor(Globals &g, const ListRef &list, const std::string &xref, std::string lo, std::string hi, bool back,
              const RecordSetSession::Walk *from)
      : g_(g), global_(list.global), base_(list.subs), lo_(std::move(lo)), hi_(std::move(hi)), back_(back) {
    base_.push_back(xref);
    // "TEXT" to "TEXT~" is a prefix range; numbers that do not begin with the
    // text sit inside it by collation and are passed over.
    if (!lo_.empty() && hi_ == lo_ + "~")
      prefix_ = lo_;
    // Resuming from the saved value and ien makes the next call continue after that ien.
    if (from && from->started) {
      value_ = from->value;
      ien_ = from->ien;
      return;
    }
    const std::string &edge = back_ ? hi_ : lo_;
    // Starts at the edge value itself when it has a node, with ien_ still empty so its first ien
    // comes next. Otherwise it starts at the next value past the edge, and an empty edge gives the
    // first or last value.
    value_ = !edge.empty() && g_.data(global_, with(edge)) ? edge : g_.order(global_, with(edge), dir());
  }
  bool next(std::string &ien) override {
    while (!value_.empty()) {
      // Leaving the range clears value_, so save marks the walk done.
      if (back_ ? (!lo_.empty() && CollateSubscripts(value_, lo_) < 0)
                : (!hi_.empty() && CollateSubscripts(value_, hi_) > 0)) {
        value_.clear();
        return false;
      }
      // Inside a prefix range, a numeric value not starting with the prefix is skipped whole. ien_
      // is reset so the next value begins from its first ien.
      if (!prefix_.empty() && value_.compare(0, prefix_.size(), prefix_) != 0 && IsCanonicalNumber(value_)) {
        value_ = g_.order(global_, with(value_), dir());
        ien_.clear();
        continue;
      }
      Subs s = with(value_);
      s.push_back(ien_);
      ien_ = g_.order(global_, s, dir());
      if (!ien_.empty()) {
        ien = ien_;
        return true;
      }
      // When a value has no more iens, ien_ is already "" and the walk moves on to the next value.
      value_ = g_.order(global_, with(value_), dir());
    }
    return false;
  }
  void save(RecordSetSession::Walk &w) const override {
    w.started = true;
    w.value = value_;
    w.ien = ien_;
    w.done = value_.empty();
  }
  // value_ still holds the value the last returned ien was found under.
  std::string subscript() const override { return value_; }

private:
  int dir() const { return back_ ? -1 : 1; }
  Subs with(const std::string &v) const {
    Subs s = base_;
    s.push_back(v);
    return s;
  }
  Globals &g_;
  std::string global_;
  Subs base_;
  std::string lo_, hi_;
  bool back_;
  std::string prefix_;
  std::string value_, ien_;
};

// Walks entry numbers through Records::nextEntry, within lo to hi inclusive.
class EntryCursor : public Cursor {
public:
  EntryCursor(Records &r, const ListRef &list, std::string lo, std::string hi, bool back,
              const RecordSetSession::Walk *from)
      : r_(r), list_(list), lo_(std::move(lo)), hi_(std::move(hi)), back_(back) {
    if (from && from->started) {
      ien_ = from->ien;
      first_ = false;
    }
  }
  bool next(std::string &ien) override {
    if (first_) {
      first_ = false;
      const std::string &edge = back_ ? hi_ : lo_;
      // The first step starts at the edge when it is the number of an existing entry. Otherwise it
      // takes the next entry past a numeric edge, or past "" when the edge is text.
      ien_ = !edge.empty() && IsCanonicalNumber(edge) && r_.exists(r_.entry(list_, edge))
                 ? edge
                 : r_.nextEntry(list_, IsCanonicalNumber(edge) ? edge : "", back_ ? -1 : 1);
    } else if (!ien_.empty()) {
      ien_ = r_.nextEntry(list_, ien_, back_ ? -1 : 1);
    }
    if (ien_.empty())
      return false;
    if (back_ ? (!lo_.empty() && CollateSubscripts(ien_, lo_) < 0)
              : (!hi_.empty() && CollateSubscripts(ien_, hi_) > 0)) {
      ien_.clear();
      return false;
    }
    ien = ien_;
    return true;
  }
  void save(RecordSetSession::Walk &w) const override {
    w.started = true;
    w.ien = ien_;
    w.done = !first_ && ien_.empty();
  }

private:
  Records &r_;
  ListRef list_;
  std::string lo_, hi_;
  bool back_;
  bool first_ = true;
  std::string ien_;
};

class ListCursor : public Cursor {
public:
  // Holds references to vectors owned by the session's Walk or by the caller, so they must outlive
  // the cursor.
  ListCursor(const std::vector<std::string> &list, const std::vector<std::string> &subs, size_t next)
      : list_(list), subs_(subs), next_(next) {}
  bool next(std::string &ien) override {
    if (next_ >= list_.size())
      return false;
    ien = list_[next_++];
    return true;
  }
  void save(RecordSetSession::Walk &w) const override {
    w.started = true;
    w.next = next_;
    w.done = next_ >= list_.size();
  }
  // Gives the index value of the entry last returned, or "" when subs were dropped because their
  // count did not match the list.
  std::string subscript() const override {
    return next_ >= 1 && next_ <= subs_.size() ? subs_[next_ - 1] : std::string();
  }

private:
  const std::vector<std::string> &list_;
  const std::vector<std::string> &subs_;
  size_t next_;
};

// The request name is everything before the first "^", or the whole text when there is none.
std::string requestName(const std::string &text) { return text.substr(0, text.find('^')); }

} // namespace

// ---------------------------------------------------------------------------

std::string RecordSetRequest(RecordSetContext &ctx, const std::string &requestText) {
  std::string name = requestName(requestText);
  if (name == "WEX GETDE")
    return GetDefinitions(ctx, requestText);
  if (name == "WEX GENLIST")
    return GetRecordList(ctx, requestText);
  if (name == "WEX FILER")
    return FileRecords(ctx, requestText);
  if (name == "WEX DESTRUCTOR")
    return FreeRecordSet(ctx, requestText);
  return listError("Unknown record-set request " + name + ".");
}

// Piece 2 names the file and piece 3 the fields. The reply is the plan count followed by each
// plan's definition, each ended by kRS.
std::string GetDefinitions(RecordSetContext &ctx, const std::string &requestText) {
  std::vector<std::string> p = SplitPieces(requestText, '^');
  std::string error;
  if (p.size() < 3)
    return definitionError("The definitions request is incomplete.");
  std::lock_guard lock(ctx.globals.mutex());
  const FileDef *file = openFile(ctx, p[1], error);
  if (!file)
    return definitionError(error);
  std::vector<std::unique_ptr<FieldPlan>> plans;
  if (!makePlans(ctx, *file, p[2], plans, error))
    return definitionError(error);
  std::string reply = std::to_string(plans.size());
  reply += kRS;
  for (const auto &pl : plans) {
    reply += pl->definition;
    reply += kRS;
  }
  return reply;
}

// Pieces are file (1), one ien (2), xref (4), max (5), start (6), finish (7), fields (8) and
// direction (9), then screen, object id and condition.
std::string GetRecordList(RecordSetContext &ctx, const std::string &requestText) {
  std::vector<std::string> all = SplitPieces(requestText, '^');
  if (all.size() < 12)
    return listError("The list request is incomplete.");
  const std::string &fileName = all[1], &ienText = all[2], &xref = all[4], &maxText = all[5];
  std::string start = all[6], finish = all[7];
  const std::string &fieldList = all[8];
  const std::string &direction = all[9];
  // Screen and condition may hold "^" inside quotes: cut them outside quotes.
  std::string rest;
  // Pieces 10 and on are joined again and split outside quotes. Three parts give screen, id and
  // condition, and two give screen and id. Any other count falls back to the plain split, with
  // everything from piece 12 on joined back as the condition.
  for (size_t i = 10; i < all.size(); ++i)
    rest += (i > 10 ? "^" : "") + all[i];
  std::vector<std::string> tail = SplitOutsideQuotes(rest, '^');
  std::string screenText, objectId, conditionText;
  if (tail.size() == 3) {
    screenText = tail[0];
    objectId = tail[1];
    conditionText = tail[2];
  } else if (tail.size() == 2) {
    screenText = tail[0];
    objectId = tail[1];
  } else {
    screenText = all[10];
    objectId = all[11];
    for (size_t i = 12; i < all.size(); ++i)
      conditionText += (i > 12 ? "^" : "") + all[i];
  }

  NotifyListCondition(conditionText);
  std::unique_ptr<Expr> screen, condition;
  std::string error;
  if (!screenText.empty() && !(screen = Expr::Parse(screenText, &error)))
    return listError("The screen " + screenText + " is refused: " + error);
  // A condition on a multiple's entries keeps the record and filters the entries.
  std::unique_ptr<EntryCondition> entryCondition = EntryCondition::Parse(conditionText);
  if (!conditionText.empty() && !entryCondition && !(condition = Expr::Parse(conditionText, &error)))
    return listError("The condition " + conditionText + " is refused: " + error);

  // The globals lock is held for the rest of the request, across the walks and the session
  // updates.
  std::lock_guard lock(ctx.globals.mutex());
  const FileDef *file = openFile(ctx, fileName, error);
  if (!file)
    return listError(error);
  if (const std::string refusal = ListRefusal(file->name, xref, ctx.hasKey); !refusal.empty())
    return listError(refusal);
  std::vector<std::unique_ptr<FieldPlan>> plans;
  if (!makePlans(ctx, *file, fieldList, plans, error))
    return listError(error);
  // Other files the request reads answer as they would be listed themselves.
  for (const auto &p : plans)
    if (const std::string refusal = ReachRefusal(*p, "", ctx.hasKey); !refusal.empty())
      return listError(refusal);
  if (entryCondition && !entryCondition->bind(*file, ctx.dictionary, &error))
    return listError(error);
  if (const FileDef *other = entryCondition ? entryCondition->pointedTo() : nullptr)
    if (const std::string refusal = ListRefusal(other->name, "", ctx.hasKey); !refusal.empty())
      return listError(refusal);

  Records records(ctx.globals, ctx.dictionary);
  RecordWriter writer(records, &ctx);
  // Entries of the condition's multiple are filtered in what the writer outputs, while the record
  // itself is kept.
  if (entryCondition)
    writer.setEntryFilter(entryCondition->multiple(),
                          [&](const EntryRef &entry) { return entryCondition->passes(records, entry); });
  ListRef list = records.topList(*file);
  ExprEnv env;
  env.duz = ctx.duz;
  env.duz2 = ctx.duz2;
  env.field = [&](const std::string &f, const std::string &field) { return writer.screenValue(f, field); };
  // A screen may test the nodes of the dictionary's files, nothing else, and
  // of those only the ones the user may read.
  env.data = [&](const std::string &global, const std::vector<std::string> &subs) -> int {
    for (const FileDef *f : ctx.dictionary.files()) {
      if (f->isSubFile() || f->global != global || subs.size() < f->rootSubs.size() ||
          !std::equal(f->rootSubs.begin(), f->rootSubs.end(), subs.begin()))
        continue;
      if ((f->patientData && !ctx.signedOn) || !ListRefusal(f->name, "", ctx.hasKey).empty())
        return 0;
      return ctx.globals.data(global, Subs(subs.begin(), subs.end()));
    }
    return 0;
  };

  // The record's text when it passes the screen and the condition.
  std::unique_ptr<Cursor> cursor;
  // The record is built before the screen is tested, because env.field reads values from the
  // writer. Output is kRec, ien, kIenSep and items.
  auto take = [&](const std::string &ien, std::string &out) -> bool {
    EntryRef e = records.entry(list, ien);
    if (!records.exists(e))
      return false;
    writer.setSubscript(cursor ? cursor->subscript() : std::string());
    writer.build(e, plans);
    if (screen && !screen->test(env))
      return false;
    if (condition && !condition->test(env))
      return false;
    out = std::string(1, kRec) + ien + kIenSep + writer.items();
    return true;
  };

  // Gives "n^more" followed by the records, with a trailing kRS ensured. For example, two records
  // with more to come start "2^1".
  auto finishReply = [](size_t n, bool more, const std::string &records) {
    std::string r = std::to_string(n) + "^" + (more ? "1" : "0") + records;
    if (r.back() != kRS)
      r += kRS;
    return r;
  };

  // A single requested ien bypasses the walks and the session entirely.
  if (!ienText.empty()) {
    std::string rec;
    if (IsCanonicalNumber(ienText) && take(ienText, rec))
      return finishReply(1, false, rec);
    return finishReply(0, false, "");
  }

  // A max of zero, a missing max, or one above 10000 becomes 10000.
  long max = std::atol(maxText.c_str());
  if (max < 1 || max > 10000)
    max = 10000;
  bool back = direction == "B";
  // A screened walk reads Start and Finish its own way ("patient`date").
  if (!start.empty() && !finish.empty() && xref.rfind("SC:", 0) != 0 &&
      CollateSubscripts(start, finish) > 0)
    std::swap(start, finish);

  RecordSetSession::Walk *walk = ctx.session ? ctx.session->find(objectId, requestText) : nullptr;
  if (walk && walk->done)
    return finishReply(0, false, "");

  std::vector<std::string> screenedList, screenedSubs;
  // The screened list is built once and kept in the session. Without a session it is built on
  // every request and read from position 0.
  if (xref.rfind("SC:", 0) == 0) {
    ScreenedWalker walker = findWalker(xref.substr(3));
    if (!walker)
      return listError("The screened cross-reference " + xref + " is not known.");
    if (!walk || !walk->listMade) {
      ScreenedWalk sw{ctx, *file, start, finish, direction, &screenedSubs};
      if (!walker(sw, screenedList, error))
        return listError(error.empty() ? "The screened cross-reference " + xref + " failed." : error);
      if (screenedSubs.size() != screenedList.size())
        screenedSubs.clear();
      if (ctx.session) {
        walk = &ctx.session->create(objectId, requestText);
        walk->list = std::move(screenedList);
        walk->subs = std::move(screenedSubs);
        walk->listMade = true;
      }
    }
    cursor = std::make_unique<ListCursor>(walk ? walk->list : screenedList, walk ? walk->subs : screenedSubs,
                                          walk ? walk->next : 0);
  } else if (xref.empty()) {
    cursor = std::make_unique<EntryCursor>(records, list, start, finish, back, walk);
  } else if (file->xref(xref)) {
    cursor = std::make_unique<IndexCursor>(ctx.globals, list, xref, start, finish, back, walk);
  } else {
    // A file without that index lists nothing.
    return finishReply(0, false, ""); // a file without that index lists nothing
  }

  std::string body, ien, rec;
  size_t n = 0;
  while (n < size_t(max) && cursor->next(ien))
    if (take(ien, rec)) {
      body += rec;
      ++n;
    }
  // The position is saved before the look-ahead below, so the next page reads again the records
  // the look-ahead passed over.
  if (ctx.session) {
    if (!walk)
      walk = &ctx.session->create(objectId, requestText);
    cursor->save(*walk);
  }
  bool more = false;
  // Only a full page looks ahead, advancing until one record passes, just to set the more flag.
  if (n == size_t(max))
    while (!more && cursor->next(ien))
      more = take(ien, rec);
  // A page that is not full, or has no more behind it, marks the walk exhausted.
  if (walk && !more)
    walk->done = true;
  return finishReply(n, more, body);
}

// The object id is piece 2, and every call replies "1" followed by kRS.
std::string FreeRecordSet(RecordSetContext &ctx, const std::string &requestText) {
  std::string id = Piece(requestText, '^', 2);
  if (ctx.session)
    ctx.session->release(id);
  return std::string("1") + kRS;
}

} // namespace varnix
