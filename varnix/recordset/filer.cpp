// "WEX FILER": adding, editing and deleting entries, all or nothing.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>

#include "varnix/recordset/expr.h"
#include "varnix/recordset/plans.h"
#include "varnix/recordset/recordset.h"
#include "varnix/server/gates.h"

namespace varnix {

namespace {

// Byte 255 separates pieces of replies; a value may not hold it.
constexpr unsigned char kSeparator255 = 255;

// A refusal reply: "-1", then the reason between two kRS separators; a success reply at the end of
// FileRecords starts with "1" instead.
std::string failure(const std::string &text) { return std::string("-1") + kRS + text + kRS; }

// Guards the follow-up registry. RegisterFilingFollowUp and the lookup in FileRecords both lock
// it.
std::mutex &followUpMutex() {
  static std::mutex m;
  return m;
}

// True only when the range [from, to) is non-empty and holds only digits. digitsBetween("12.5", 0,
// 2) is true, and digitsBetween(s, 3, 3) is false, so an empty part of a number or date fails.
bool digitsBetween(const std::string &s, size_t from, size_t to) {
  if (from >= to)
    return false;
  for (size_t i = from; i < to; ++i)
    if (!isdigit(static_cast<unsigned char>(s[i])))
      return false;
  return true;
}

} // namespace

// Checks a value against its field's type and writes the form to store into internal. For 'F',
// 'S', 'P' and any other type, internal stays the value as given; 'N' and 'D' rewrite it. On
// refusal, error gets a sentence naming the field.
bool ValidateFieldValue(Records &r, const FieldDef &f, const std::string &value, std::string &internal,
                        std::string &error) {
  // Fixtures are checked with this too, value by value: the text of a
  // refusal is made only for a refusal.
  auto what = [&] { return "The value " + value + " for " + f.label; };
  internal = value;
  switch (f.type) {
  case 'F':
    if (f.maxLength > 0 && value.size() > size_t(f.maxLength)) {
      error = "The value for " + f.label + " is longer than " + std::to_string(f.maxLength) + " characters.";
      return false;
    }
    if (f.minLength > 0 && value.size() < size_t(f.minLength)) {
      error = "The value for " + f.label + " is shorter than " + std::to_string(f.minLength) + " characters.";
      return false;
    }
    break;
  case 'N': {
    // An empty value reads the string's terminating null here, so i is 0 and the digit check below
    // fails: an empty text is not a number.
    size_t i = value[0] == '-' ? 1 : 0;
    size_t dot = value.find('.');
    // Accepts "12", "-12", "1.5", ".5" and "-.5". Refuses "1." and "." because the part after the
    // dot must have digits, and refuses "1.2.3" because a second dot is not a digit.
    bool ok = dot == std::string::npos ? digitsBetween(value, i, value.size())
                                        : (digitsBetween(value, i, dot) || dot == i) && digitsBetween(value, dot + 1, value.size());
    // Counts the digits after the dot: "1.234" has 5 - 1 - 1 = 3, which is more than decimals 2,
    // so it is refused.
    if (ok && f.decimals >= 0 && dot != std::string::npos && value.size() - dot - 1 > size_t(f.decimals))
      ok = false;
    double v = MNumber(value);
    // Hundreds of digits are beyond the range of numbers.
    if (ok && (!std::isfinite(v) || (f.hasRange && (v < f.minValue || v > f.maxValue))))
      ok = false;
    if (!ok) {
      error = what() + " is not a number" +
              (f.hasRange ? " from " + MNumberText(f.minValue) + " to " + MNumberText(f.maxValue) : std::string()) +
              ".";
      return false;
    }
    // Stores M's own spelling of the number, so "007.50" is filed as "7.5" and "0.5" as ".5".
    internal = MNumberText(v);
    break;
  }
  // A date is seven digits, optionally followed by a dot and up to six time digits (hhmmss).
  // "3240115." is refused because its time part is empty.
  case 'D': {
    size_t dot = value.find('.');
    std::string date = value.substr(0, dot);
    std::string time = dot == std::string::npos ? "" : value.substr(dot + 1);
    bool ok = date.size() == 7 && digitsBetween(date, 0, 7) && (dot == std::string::npos || digitsBetween(time, 0, time.size())) &&
              time.size() <= 6;
    if (ok) {
      // Month is taken from digits 3–4 and day from 5–6. The time is padded to six digits, so
      // "1430" is read as 14:30:00.
      int month = std::atoi(date.substr(3, 2).c_str()), day = std::atoi(date.substr(5, 2).c_str());
      std::string t = time;
      t.resize(6, '0');
      int hh = std::atoi(t.substr(0, 2).c_str()), mm = std::atoi(t.substr(2, 2).c_str()),
          ss = std::atoi(t.substr(4, 2).c_str());
      ok = month <= 12 && day <= 31 && hh <= 24 && mm < 60 && ss < 60;
    }
    if (!ok) {
      error = what() + " is not a date.";
      return false;
    }
    // Trailing zeros of the time are dropped. "3240115.1430" is stored as "3240115.143", and
    // "3240115.000" as "3240115".
    while (!time.empty() && time.back() == '0')
      time.pop_back();
    internal = time.empty() ? date : date + "." + time;
    break;
  }
  case 'S':
    // A value passes when codeText gives it a text, or when it equals the code side of one of the
    // field's code pairs.
    if (f.codeText(value).empty()) {
      bool found = false;
      for (const auto &[c, t] : f.codes)
        found = found || c == value;
      if (!found) {
        error = what() + " is not one of its codes (" + f.codesText() + ").";
        return false;
      }
    }
    break;
  case 'P': {
    // A pointer must be a canonical number naming an existing entry in the top list of the
    // pointed-to file.
    const FileDef *target = r.dictionary().fileByNumber(f.pointerFile);
    if (!target || !IsCanonicalNumber(value) || !r.exists(r.entry(r.topList(*target), value))) {
      error = what() + " is not an entry of " + (target ? target->name : "file " + f.pointerFile) + ".";
      return false;
    }
    break;
  }
  default:
    break;
  }
  return true;
}

namespace {

// A value as a request brings it: no separator may travel inside it.
bool validate(Records &r, const FieldDef &f, const std::string &value, std::string &internal, std::string &error) {
  for (unsigned char c : value)
    if (c < 32 || c == 127 || c == kSeparator255) {
      error = "The value for " + f.label +
              (c == kSeparator255 ? " holds the separator character 255."
                                  : " holds a control character.");
      return false;
    }
  if (value.find('^') != std::string::npos) {
    error = "The value for " + f.label + " may not hold \"^\".";
    return false;
  }
  return ValidateFieldValue(r, f, value, internal, error);
}

// One filing item of a request. levels holds the entry numbers, outermost first. hasIens and
// hasValue tell whether the request gave those parts at all, which differs from giving them empty.
struct Item {
  std::string field;
  bool wp = false;
  bool hasIens = false;
  bool hasValue = false;
  std::vector<std::string> levels;
  std::string value;
  FieldPath path;
};

// One level for the request's file, plus one for each multiple the path passes through before its
// last field. A path of multiple, then .01, needs two entry numbers.
size_t levelsNeeded(const FieldPath &p) {
  size_t n = 1;
  for (size_t i = 0; i + 1 < p.steps.size(); ++i)
    if (p.steps[i].field->kind == StorageKind::Multiple)
      ++n;
  return n;
}

// A map key for an entry: its global, then each subscript preceded by byte 1. The sets and maps of
// Filer compare entries by this key.
std::string entryKey(const EntryRef &e) {
  std::string k = e.global;
  for (const auto &s : e.subs)
    k += '\x01' + s;
  return k;
}

class Filer {
public:
  Filer(RecordSetContext &ctx, const FileDef &file, char mode)
      : ctx_(ctx), r_(ctx.globals, ctx.dictionary), file_(file), mode_(mode) {}

  // First every item is checked for entry numbers, their count and a value, so nothing is written
  // for a malformed request. Then items are resolved and filed in request order. Word-processing
  // lines follow, and created entries are checked last. A false return leaves the writes to the
  // caller's transaction to undo.
  bool run(std::vector<Item> &items, std::vector<std::string> &results, std::string &error) {
    if (mode_ == 'D')
      return remove(items, results, error);
    for (auto &it : items) {
      if (!it.hasIens) {
        if (mode_ != 'C') {
          error = "No entry number given for field " + it.field + ".";
          return false;
        }
        // In mode C an item without entry numbers files into "+1", so all such items share one new
        // top-level entry through markers_.
        it.levels = {"+1"};
      }
      if (it.levels.size() != levelsNeeded(it.path)) {
        error = "The entry numbers " + join(it.levels) + " do not fit field " + it.field + ".";
        return false;
      }
      if (!it.hasValue) {
        error = "No value given for field " + it.field + ".";
        return false;
      }
    }
    // Kept for firstFieldValue, which looks across all items when resolving "?+n".
    items_ = &items;
    for (auto &it : items) {
      EntryRef e;
      std::vector<std::string> numbers;
      if (!resolve(it, it.levels.size() - 1, e, numbers, error))
        return false;
      // An entry whose .01 was set to "@" earlier in this request cannot be filed into afterwards.
      if (removed_.count(entryKey(e))) {
        error = "Entry " + join(numbers) + " was removed earlier in this request.";
        return false;
      }
      const FieldDef &f = it.path.last();
      // One result per item: the item's entry numbers joined by commas, such as "47,2".
      results.push_back(join(numbers));
      if (it.path.wp()) {
        // Items for the same word-processing field of the same entry collect into one list: later
        // items append their lines, and "@" drops the lines collected so far. The list is written
        // only after all items.
        std::string key = entryKey(e) + '\x02' + f.number;
        auto found = wpIndex_.find(key);
        if (found == wpIndex_.end()) {
          found = wpIndex_.emplace(key, wp_.size()).first;
          wp_.push_back({e, &f, {}});
        }
        auto &lines = wp_[found->second].lines;
        if (it.value == "@") {
          lines.clear();
          continue;
        }
        // A value holds several lines separated by kRS. Each line is checked for control
        // characters and byte 255 but not for "^".
        for (const auto &line : SplitPieces(it.value, kRS)) {
          for (unsigned char c : line)
            if (c < 32 || c == 127 || c == kSeparator255) {
              error = "A line of " + f.label +
                      (c == kSeparator255 ? " holds the separator character 255."
                                          : " holds a control character.");
              return false;
            }
          lines.push_back(line);
        }
        continue;
      }
      if (it.value == "@") {
        // "@" on .01 removes the whole entry and records its key. On any other field it just
        // empties the value.
        if (f.number == ".01") {
          r_.removeEntry(e);
          removed_.insert(entryKey(e));
        } else {
          r_.setValue(e, f, "");
        }
        continue;
      }
      if (it.value.empty()) {
        // An empty value clears the field; an entry keeps its .01 unless removed with "@".
        if (f.number == ".01" && !createdKeys_.count(entryKey(e))) {
          error = "The " + f.label + " of " + e.file->name + " cannot be emptied.";
          return false;
        }
        r_.setValue(e, f, "");
        continue;
      }
      std::string internal;
      if (!validate(r_, f, it.value, internal, error))
        return false;
      r_.setValue(e, f, internal);
    }
    // Each collected field is written once with all its lines, in the order the fields were first
    // named.
    for (const auto &w : wp_)
      r_.setWpLines(w.entry, *w.field, w.lines);
    // Entries created and not removed again must have every required single-valued field filled.
    // In a dinum file their .01 must equal their own entry number.
    for (const auto &e : created_) {
      if (removed_.count(entryKey(e)))
        continue;
      for (const auto &f : e.file->fields)
        if (f.required && f.kind == StorageKind::Single && r_.internalValue(e, f).empty()) {
          error = "The required field " + f.label + " of " + e.file->name + " is missing.";
          return false;
        }
      const FieldDef *first = e.file->field(".01");
      if (e.file->dinum && first && r_.internalValue(e, *first) != e.ien()) {
        error = "A new entry of " + e.file->name + " takes the number of the entry its " +
                first->label + " points to.";
        return false;
      }
    }
    return true;
  }

private:
  struct Wp {
    EntryRef entry;
    const FieldDef *field;
    std::vector<std::string> lines;
  };

  static std::string join(const std::vector<std::string> &v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i)
      out += (i ? "," : "") + v[i];
    return out;
  }

  // The value filed for .01 at the same new entry, for "?+n".
  bool firstFieldValue(const Item &it, size_t level, std::string &value) const {
    for (const auto &other : *items_) {
      if (other.levels.size() != level + 1 || other.path.steps.size() != levelsNeeded(other.path) ||
          other.path.last().number != ".01" || other.path.wp())
        continue;
      bool same = true;
      for (size_t j = 0; j <= level && same; ++j)
        same = other.levels[j] == it.levels[j];
      for (size_t j = 0; j + 1 < other.path.steps.size() && j < level && same; ++j)
        same = other.path.steps[j].field == it.path.steps[j].field;
      if (same && other.value != "@") {
        value = other.value;
        return true;
      }
    }
    return false;
  }

  // Walks the entry numbers from the top file down to level upTo. It adds new entries where the
  // tokens ask for them and leaves out the numbers reached, plus the last entry. Later items that
  // reuse a "+n" tag get the same entry.
  bool resolve(const Item &it, size_t upTo, EntryRef &out, std::vector<std::string> &numbers, std::string &error) {
    ListRef list = r_.topList(file_);
    size_t multiple = 0;
    for (size_t j = 0; j <= upTo; ++j) {
      const std::string &tok = it.levels[j];
      std::string number;
      // "+n" asks for a new entry and "?+n" for the entry whose .01 matches, or a new one if none
      // does. A ":number" suffix asks for that number for the new entry. n must be digits.
      if (!tok.empty() && (tok[0] == '+' || tok.rfind("?+", 0) == 0)) {
        bool find = tok[0] == '?';
        std::string rest = tok.substr(find ? 2 : 1);
        std::string n = rest.substr(0, rest.find(':'));
        std::string wanted = rest.find(':') == std::string::npos ? "" : rest.substr(rest.find(':') + 1);
        if (n.empty() || !std::all_of(n.begin(), n.end(), [](char c) { return isdigit(static_cast<unsigned char>(c)); }) ||
            (rest.find(':') != std::string::npos && !IsNewEntryNumber(wanted))) {
          error = "The entry number " + tok + " is not valid.";
          return false;
        }
        // The first use of a tag decides its number. In ".01 = SMITH at +1" and "2 at +1", both
        // items land in the same new entry, for example 47.
        auto m = markers_.find(n);
        if (m != markers_.end()) {
          number = m->second;
        } else {
          if (find) {
            std::string v, internal;
            const FieldDef *first = list.file->field(".01");
            if (first && firstFieldValue(it, j, v) && validate(r_, *first, v, internal, error))
              number = r_.findByFirstField(list, internal);
            // A failed lookup only means no match, so its validation message is discarded and a
            // new entry is made instead.
            error.clear();
          }
          if (number.empty()) {
            if (!wanted.empty() && r_.exists(r_.entry(list, wanted))) {
              error = "Entry " + wanted + " already exists in " + list.file->name + ".";
              return false;
            }
            // Without a requested number, the list's next free number is used. An empty answer
            // means none is left.
            const std::string next = wanted.empty() ? r_.nextEntryNumber(list) : wanted;
            if (next.empty()) {
              error = list.file->name + " has no entry number left for a new entry.";
              return false;
            }
            EntryRef e = r_.addEntry(list, next);
            created_.push_back(e);
            createdKeys_.insert(entryKey(e));
            number = e.ien();
          }
          markers_[n] = number;
        }
      } else {
        // A plain entry number must be canonical, positive and not zero.
        if (!IsCanonicalNumber(tok) || tok[0] == '-' || tok == "0") {
          error = "The entry number " + (tok.empty() ? std::string("(empty)") : tok) + " is not valid.";
          return false;
        }
        number = tok;
        EntryRef e = r_.entry(list, number);
        bool exists = r_.exists(e) || createdKeys_.count(entryKey(e));
        // In mode C a plain top-level number names a new entry with that number, unless this
        // request already created it. At other levels or in other modes, the entry must exist
        // already or have been created in this request.
        if (mode_ == 'C' && j == 0 && !createdKeys_.count(entryKey(e))) {
          if (exists) {
            error = "Entry " + number + " already exists in " + list.file->name + ".";
            return false;
          }
          if (!IsNewEntryNumber(number)) {
            error = "The entry number " + number + " is not valid for a new entry.";
            return false;
          }
          e = r_.addEntry(list, number);
          created_.push_back(e);
          createdKeys_.insert(entryKey(e));
        } else if (!exists) {
          error = "Entry " + join(numbers.empty() ? std::vector<std::string>{number} : numbers) +
                  (numbers.empty() ? "" : "," + number) + " does not exist in " + list.file->name + ".";
          return false;
        }
      }
      numbers.push_back(number);
      out = r_.entry(list, number);
      // Moves into the next multiple along the path. multiple remembers how far the path has been
      // searched, so each level takes the following multiple step.
      if (j < upTo) {
        while (multiple < it.path.steps.size() && it.path.steps[multiple].field->kind != StorageKind::Multiple)
          ++multiple;
        list = r_.subList(out, *it.path.steps[multiple].field);
        ++multiple;
      }
    }
    return true;
  }

  // Mode D: each item's entry numbers name an entry, which is removed. The field text, split on
  // "!", names the multiple for each level below the top.
  bool remove(std::vector<Item> &items, std::vector<std::string> &results, std::string &error) {
    for (auto &it : items) {
      if (it.levels.empty() || !it.hasIens) {
        error = "No entry number given for the deletion.";
        return false;
      }
      for (const auto &l : it.levels)
        if (!IsCanonicalNumber(l) || l[0] == '-' || l == "0") {
          error = "The entry number " + (l.empty() ? std::string("(empty)") : l) + " is not valid.";
          return false;
        }
      ListRef list = r_.topList(file_);
      EntryRef e = r_.entry(list, it.levels[0]);
      if (!r_.exists(e)) {
        error = "Entry " + it.levels[0] + " does not exist in " + file_.name + ".";
        return false;
      }
      const FileDef *cur = &file_;
      std::vector<std::string> path = it.field.empty() ? std::vector<std::string>{} : SplitPieces(it.field, '!');
      for (size_t j = 1; j < it.levels.size(); ++j) {
        // The multiple of this level: named by the path, or the only one that holds the entry.
        const FieldDef *m = nullptr;
        // An empty step or ".01" leaves the multiple unnamed. Every multiple of the current file
        // is then tried, and exactly one may hold the number.
        const std::string step = j - 1 < path.size() ? path[j - 1] : "";
        if (!step.empty() && step != ".01") {
          m = cur->field(step);
        } else {
          int found = 0;
          for (const auto &f : cur->fields)
            if (f.kind == StorageKind::Multiple && r_.exists(r_.entry(r_.subList(e, f), it.levels[j]))) {
              m = &f;
              ++found;
            }
          if (found > 1) {
            error = "The entry numbers " + join(it.levels) + " name entries of more than one multiple.";
            return false;
          }
        }
        if (!m || m->kind != StorageKind::Multiple) {
          error = "No multiple of " + cur->name + " holds entry " + join(it.levels) + ".";
          return false;
        }
        ListRef sub = r_.subList(e, *m);
        if (!sub.file) {
          error = "Multiple " + m->number + " has no sub-file.";
          return false;
        }
        e = r_.entry(sub, it.levels[j]);
        if (!r_.exists(e)) {
          error = "Entry " + join(it.levels) + " does not exist.";
          return false;
        }
        cur = sub.file;
      }
      // One result per deleted entry, its numbers joined by commas.
      r_.removeEntry(e);
      results.push_back(join(it.levels));
    }
    return true;
  }

  RecordSetContext &ctx_;
  Records r_;
  const FileDef &file_;
  char mode_;
  const std::vector<Item> *items_ = nullptr;
  // Maps each "+n" tag to the entry number it was given.
  std::map<std::string, std::string> markers_;
  // Entries added by this request, in order of creation; createdKeys_ holds their keys for lookup.
  std::vector<EntryRef> created_;
  std::set<std::string> createdKeys_;
  std::set<std::string> removed_;
  // Word-processing fields awaiting their write; wpIndex_ maps entry key, byte 2 and field number
  // to a position in wp_.
  std::vector<Wp> wp_;
  std::map<std::string, size_t> wpIndex_;
};

} // namespace

namespace {
// Follow-ups by file name, read and written only under followUpMutex.
std::map<std::string, FilingFollowUp> &followUps() {
  static std::map<std::string, FilingFollowUp> m;
  return m;
}
} // namespace

// A later registration for the same file name replaces the earlier one.
void RegisterFilingFollowUp(const std::string &fileName, FilingFollowUp followUp) {
  std::lock_guard lock(followUpMutex());
  followUps()[fileName] = std::move(followUp);
}

// The request is "WEX FILER^" followed by the file name, "^", the items, "^" and the mode.
// Trailing "^" are stripped first, so "…^M^^" still has mode M.
std::string FileRecords(RecordSetContext &ctx, const std::string &requestText) {
  const std::string head = "WEX FILER^";
  if (requestText.rfind(head, 0) != 0)
    return failure("Not a filing request.");
  std::string body = requestText.substr(head.size());
  size_t caret = body.find('^');
  if (caret == std::string::npos)
    return failure("The filing request is incomplete.");
  std::string fileName = body.substr(0, caret);
  // The mode is the last non-empty piece; the items are everything before it,
  // so a "^" inside a value cannot move the mode.
  std::string rest = body.substr(caret + 1);
  while (!rest.empty() && rest.back() == '^')
    rest.pop_back();
  size_t modeAt = rest.rfind('^');
  if (modeAt == std::string::npos)
    return failure("Nothing to file.");
  std::string mode = rest.substr(modeAt + 1);
  std::string itemsText = rest.substr(0, modeAt);
  if (mode != "C" && mode != "M" && mode != "D")
    return failure("Unknown filing mode " + mode + ".");
  if (itemsText.empty())
    return failure("Nothing to file.");

  std::string error;
  // Opened before any checks, so every early return below leaves it uncommitted.
  Globals::Transaction tx(ctx.globals);
  const FileDef *file = ctx.dictionary.file(fileName);
  // Only a top-level file may be named; sub-file entries are reached through entry numbers.
  if (!file || file->isSubFile())
    return failure("File " + fileName + " does not exist.");
  if (file->patientData && !ctx.signedOn)
    return failure("File " + file->name + " may be read and written only by a signed-on user.");
  if (const std::string refusal = FilingRefusal(file->name, mode, ctx.hasKey); !refusal.empty())
    return failure(refusal);

  std::vector<Item> items;
  // Each item splits at kIenSep into a left side and the value, and the left side splits at
  // kPathSep into the field and the comma-separated entry numbers. In mode D the field is not
  // resolved here; remove reads it.
  for (const auto &text : SplitPieces(itemsText, kRec)) {
    Item it;
    size_t v = text.find(kIenSep);
    std::string left = text.substr(0, v);
    if (v != std::string::npos) {
      it.hasValue = true;
      it.value = text.substr(v + 1);
    }
    size_t p = left.find(kPathSep);
    it.field = left.substr(0, p);
    if (p != std::string::npos) {
      it.hasIens = true;
      it.levels = SplitPieces(left.substr(p + 1), ',');
    }
    if (mode != "D") {
      if (it.field.empty())
        return failure("A filing item has an empty field number.");
      if (it.field.back() == 'W') {
        it.wp = true;
        it.field.pop_back();
      }
      // A field reached through another file is always refused. When a plan for it can be made and
      // that file's own filing rules refuse the user, their text is given instead of the general
      // one.
      if (it.field[0] == 'F') {
        // Another file's field, reached from this one: read only, and refused
        // as that file's own filing would be to a user who may not change it.
        if (auto plan = MakePlan(ctx.dictionary, *file, it.field, error))
          if (const std::string refusal = ReachRefusal(*plan, mode, ctx.hasKey); !refusal.empty())
            return failure(refusal);
        return failure("Field " + it.field + " is another file's and cannot be filed through " + file->name + ".");
      }
      if (!ResolvePath(ctx.dictionary, *file, it.field, it.path, error))
        return failure(error);
      if (it.path.last().type == 'C')
        return failure("Field " + it.field + " of " + file->name + " is computed and cannot be filed.");
      if (it.wp && !it.path.wp())
        return failure("Field " + it.field + " of " + file->name + " is not word processing.");
    }
    items.push_back(std::move(it));
  }

  std::vector<std::string> results;
  Filer filer(ctx, *file, mode[0]);
  if (!filer.run(items, results, error))
    return failure(error); // the transaction rolls back
  // The follow-up is copied under the lock and called after it is released. Because std::mutex is
  // not recursive, a follow-up that registers another would otherwise deadlock.
  FilingFollowUp followUp;
  {
    std::lock_guard lock(followUpMutex());
    auto it = followUps().find(file->name);
    if (it != followUps().end())
      followUp = it->second;
  }
  // Follow-ups run inside the same transaction, before commit, and never for deletions. They get
  // one result per item.
  if (followUp && mode != "D")
    followUp(ctx, results);
  if (!tx.commit())
    return failure("The data could not be stored: " + ctx.globals.lastError());
  // Success reply: "1" and kRS, the results separated by kRec, then kRS. Two items might give "1",
  // RS, "47", Rec, "47,2", RS.
  std::string reply = std::string("1") + kRS;
  for (size_t i = 0; i < results.size(); ++i) {
    if (i)
      reply += kRec;
    reply += results[i];
  }
  return reply + kRS;
}

} // namespace varnix
