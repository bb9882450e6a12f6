#include "varnix/recordset/plans.h"

#include <algorithm>

#include "varnix/server/gates.h"

namespace varnix {

namespace {

// Takes `a` by value so the caller's subscripts stay unchanged; {"1","0"} plus {"2"} gives
// {"1","0","2"}.
Subs plusPlans(Subs a, const Subs &more) {
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

// Puts `sep` only between elements, so {"1","0"} with ',' gives "1,0" and an empty list gives "".
std::string join(const Subs &s, char sep) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (i)
      out += sep;
    out += s[i];
  }
  return out;
}

// Accepts digits with at most one dot and at least one digit: "12", ".5" and "3." pass, while "",
// ".", "1.2.3" and "-1" fail.
bool isNumeric(const std::string &s) {
  if (s.empty())
    return false;
  bool dot = false, digit = false;
  for (char c : s) {
    if (c == '.') {
      if (dot)
        return false;
      dot = true;
    } else if (isdigit(static_cast<unsigned char>(c))) {
      digit = true;
    } else {
      return false;
    }
  }
  return digit;
}

// Succeeds only when the string opens with a quote and ReadQuotedText consumes all of it, so text
// after the closing quote makes the step bad.
bool unquotePlans(const std::string &s, std::string &out) {
  if (s.size() < 2 || s.front() != '"')
    return false;
  out.clear();
  size_t pos = 0;
  return ReadQuotedText(s, pos, out) && pos == s.size();
}

// Builds the caret-separated definition: id, label, node path (after nodePrefix), position, kind,
// an empty piece, type and codes. A word-processing field gets position "E1,9999" and kind "W".
// Any other field gets its piece number, or "E<from>,<to>" when the piece is 0, with kind "M"
// inside a multiple or under a prefix. For example, id ".02" on node 0, piece 2, outside multiples
// gives ".02^<label>^0^2^^^<type>^<codes>".
std::string definitionRecord(const std::string &id, const FieldPath &path, const std::string &nodePrefix) {
  const FieldDef &f = path.last();
  std::string position, kind, type = f.typeText;
  if (path.wp()) {
    position = "E1,9999";
    kind = "W";
  } else {
    position = f.piece > 0 ? std::to_string(f.piece) : "E" + std::to_string(f.charFrom) + "," + std::to_string(f.charTo);
    kind = path.inMultiple() || !nodePrefix.empty() ? "M" : "";
  }
  return id + "^" + f.label + "^" + nodePrefix + path.node() + "^" + position + "^" + kind + "^^" + type + "^" +
         f.codesText();
}

} // namespace

// Each step adds its field's storage node, so a multiple on node 1 followed by its .01 on node 0
// gives "1,0".
std::string FieldPath::node() const {
  std::string out;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (i)
      out += ',';
    out += steps[i].field->node;
  }
  return out;
}

// Starts with one empty piece, so "" returns {""} and n separators outside quotes give n+1 pieces.
// Quote characters stay in the pieces and each one flips the quoted state. For example, `"A:B":C`
// split on ':' gives `"A:B"` and `C`.
std::vector<std::string> SplitOutsideQuotes(const std::string &s, char sep) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (char c : s) {
    if (c == '"')
      quoted = !quoted;
    if (c == sep && !quoted)
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

// Walks the '!' parts, looking each one up in the current file and moving into a multiple's
// sub-file. A path that ends on a multiple gets the sub-file's .01 appended, so "1" and "1!.01"
// yield the same steps. A word-processing field ends the walk, alone or followed by ".01". On
// failure `error` says why and `out` may hold the steps found so far.
bool ResolvePath(const Dictionary &dd, const FileDef &base, const std::string &path, FieldPath &out,
                 std::string &error) {
  out.steps.clear();
  if (path.empty()) {
    error = "No field number given.";
    return false;
  }
  std::vector<std::string> parts = SplitPieces(path, '!');
  const FileDef *cur = &base;
  for (size_t i = 0; i < parts.size(); ++i) {
    const FieldDef *f = cur->field(parts[i]);
    if (!f) {
      error = "Field " + parts[i] + " does not exist in file " + cur->name + ".";
      return false;
    }
    out.steps.push_back({cur, f});
    bool lastPart = i + 1 == parts.size();
    if (f->kind == StorageKind::Multiple) {
      const FileDef *sub = dd.fileByNumber(f->subFile);
      if (!sub) {
        error = "Multiple " + f->number + " of file " + cur->name + " has no sub-file.";
        return false;
      }
      if (lastPart) {
        const FieldDef *first = sub->field(".01");
        if (!first) {
          error = "Sub-file " + sub->name + " has no field .01.";
          return false;
        }
        out.steps.push_back({sub, first});
        return true;
      }
      cur = sub;
    } else if (f->kind == StorageKind::WordProcessing) {
      // "…!5!.01" names the text of word-processing field 5.
      if (lastPart || (i + 2 == parts.size() && parts[i + 1] == ".01"))
        return true;
      error = "Field " + f->number + " of file " + cur->name + " is word processing.";
      return false;
    } else if (!lastPart) {
      error = "Field " + f->number + " of file " + cur->name + " is not a multiple.";
      return false;
    }
  }
  return true;
}

// Tries the forms in a fixed order: empty is an error; ".001" and ".0001" are own values; anything
// not starting with 'F' is a base-file path; an 'F' spec is first tried as a registered named
// form, then as an extended spec of exactly three parts. Returns nullptr with `error` set when no
// form fits.
std::unique_ptr<FieldPlan> MakePlan(const Dictionary &dd, const FileDef &base, const std::string &fieldSpec,
                                    std::string &error) {
  auto p = std::make_unique<FieldPlan>();
  p->fieldSpec = fieldSpec;
  if (fieldSpec.empty()) {
    error = "No field number given.";
    return nullptr;
  }
  // Own values have no storage, so their definition has an empty node and type C.
  if (fieldSpec == ".001" || fieldSpec == ".0001") {
    p->own = fieldSpec;
    p->definition = "SF:" + fieldSpec + "^" + (fieldSpec == ".001" ? "NUMBER" : "INDEX VALUE") + "^^^^^C^";
    return p;
  }
  // A plain path of the base file. A computed field is refused inside a multiple; at top level it
  // is defined with an empty node.
  if (fieldSpec[0] != 'F') {
    if (!ResolvePath(dd, base, fieldSpec, p->path, error))
      return nullptr;
    p->hasPath = true;
    if (p->path.last().type == 'C') {
      if (p->path.inMultiple()) {
        error = "Computed field " + fieldSpec + " inside a multiple is not served.";
        return nullptr;
      }
      // Computed values travel as field items, which the client never files.
      p->definition = "SF:" + fieldSpec + "^" + p->path.last().label + "^^^^^C^";
      return p;
    }
    p->definition = definitionRecord(fieldSpec, p->path, "");
    return p;
  }

  bool namedChanges = false;
  if (ComputedField named = FindNamedFieldSpec(base.number, fieldSpec, &namedChanges)) {
    // Code for the server after the field path: the value is computed, not
    // stored on a node, so it goes as a flagged item of the chain, matched
    // by a definition whose node is one blank.
    const std::vector<std::string> parts = SplitPieces(fieldSpec, ':');
    // Needs a file part, a non-empty chain and a field. "F200:X:5" gives id "F200:SF:5" and
    // namedPath "X->F200:SF:5". An unknown target or field falls back to the label "COMPUTED", and
    // a sub-file target leaves `target` null.
    if (parts.size() < 3 || parts[1].empty()) {
      error = "FieldSpec " + fieldSpec + " is not served here.";
      return nullptr;
    }
    const std::string id = parts[0] + ":SF:" + parts[2];
    const FileDef *target = dd.fileByNumber(parts[0].substr(1));
    const FieldDef *field = target ? target->field(parts[2]) : nullptr;
    p->named = std::move(named);
    p->namedChanges = namedChanges;
    p->target = target && !target->isSubFile() ? target : nullptr;
    p->namedPath = parts[1] + "->" + id;
    p->definition = id + "^" + (field ? field->label : std::string("COMPUTED")) + "^ ^^^^C^";
    return p;
  }
  // Colons inside quoted subscripts do not split. The target must be a top-level file, so a
  // sub-file number is reported as missing.
  std::vector<std::string> parts = SplitOutsideQuotes(fieldSpec, ':');
  if (parts.size() != 3) {
    error = "FieldSpec " + fieldSpec + " is not served here.";
    return nullptr;
  }
  p->extended = true;
  p->chainText = parts[1];
  const std::string &fieldSlot = parts[2];
  p->target = dd.fileByNumber(parts[0].substr(1));
  if (!p->target || p->target->isSubFile()) {
    error = "File " + parts[0].substr(1) + " does not exist.";
    return nullptr;
  }
  // Steps are split on '~' outside quotes and classified one by one. A quoted step is a literal
  // subscript, and a quoted first step makes the chain start under the target's root. ".001", DUZ
  // and DUZ(2) take the entry number or the context's values, and "?" takes the first subscript
  // found at that point.
  std::vector<std::string> steps = SplitOutsideQuotes(parts[1], '~');
  for (size_t i = 0; i < steps.size(); ++i) {
    const std::string &s = steps[i];
    ChainStep st;
    std::string text;
    if (s.empty()) {
      error = "FieldSpec " + fieldSpec + " has an empty step.";
      return nullptr;
    }
    if (s[0] == '"') {
      if (!unquotePlans(s, text)) {
        error = "FieldSpec " + fieldSpec + " has a bad quoted step.";
        return nullptr;
      }
      st.kind = ChainStep::Subscript;
      st.text = text;
      if (i == 0)
        p->fromRoot = true;
    } else if (s == ".001") {
      st.kind = ChainStep::Own;
    } else if (s == "DUZ") {
      st.kind = ChainStep::Duz;
    } else if (s == "DUZ(2)") {
      st.kind = ChainStep::Duz2;
    } else if (s == "?") {
      st.kind = ChainStep::Lookup;
    } else if (i == 0 && s.find(';') != std::string::npos && s.find('!') == std::string::npos) {
      // "9002011.01;.01": the field of the entries of that file a link of
      // an earlier FieldSpec reached; its value points to the target.
      const FileDef *from = dd.fileByNumber(s.substr(0, s.find(';')));
      std::string ignored;
      if (!from || !ResolvePath(dd, *from, s.substr(s.find(';') + 1), st.path, ignored) || st.path.inMultiple()) {
        error = "FieldSpec " + fieldSpec + " names no field in " + s + ".";
        return nullptr;
      }
      st.kind = ChainStep::Reached;
      st.text = from->number;
    } else if (i == 0 && s.find(';') != std::string::npos) {
      // "9002011.08;990666!.01": the entries of an earlier pseudo multiple.
      std::string rest = s.substr(s.find(';') + 1);
      st.kind = ChainStep::Pseudo;
      st.text = rest.substr(0, rest.find('!'));
      p->pseudoFrom = st.text;
    } else if (i == 0) {
      std::string ignored;
      if (ResolvePath(dd, base, s, st.path, ignored) && !st.path.wp()) {
        st.kind = ChainStep::FieldRef;
      } else if (const LinkDef *link = base.link(s); link && link->file == p->target->number) {
        st.kind = ChainStep::Link;
        st.text = link->xref;
      } else {
        st.kind = ChainStep::Name; // a label of an earlier step, or nothing at all
        st.text = s;
      }
    } else if (std::string ignored; p->fromRoot && s.find('!') != std::string::npos &&
               ResolvePath(dd, base, s, st.path, ignored) && st.path.inMultiple() && !st.path.wp()) {
      // "AD"~6101!.01: below the root, once for each entry's value of the
      // listed record's multiple.
      st.kind = ChainStep::FieldRef;
    } else {
      st.kind = ChainStep::Name;
      st.text = s;
    }
    p->chain.push_back(std::move(st));
  }

  // The field slot is first read as a field path of the target. A computed field there is refused,
  // because its function is tied to the target's entries.
  std::string pathError;
  std::string id = parts[0] + ":" + fieldSlot;
  if (ResolvePath(dd, *p->target, fieldSlot, p->path, pathError)) {
    if (p->path.last().type == 'C') {
      error = "Computed field " + fieldSlot + " of another file is not served.";
      return nullptr;
    }
    p->hasPath = true;
    p->definition = definitionRecord(id, p->path, p->pseudoFrom.empty() ? "" : p->pseudoFrom + ",");
    return p;
  }
  // Otherwise, after a "?" step, a numeric slot is a label. For "…~?:666" the label is "666" and
  // the definition is "<id>^666^666^1^^^^".
  if (!p->chain.empty() && p->chain.back().kind == ChainStep::Lookup && isNumeric(fieldSlot)) {
    p->label = fieldSlot;
    p->definition = id + "^" + fieldSlot + "^" + fieldSlot + "^1^^^^";
    return p;
  }
  // Otherwise, under a root-started chain, "<number>!<path>" whose number is not a field of the
  // target names a pseudo multiple. "990666!.01" gives pseudoName "990666" and the node prefix
  // "990666,". A failure here replaces the earlier reason.
  size_t bang = fieldSlot.find('!');
  if (p->fromRoot && bang != std::string::npos && isNumeric(fieldSlot.substr(0, bang)) &&
      !p->target->field(fieldSlot.substr(0, bang))) {
    p->pseudoName = fieldSlot.substr(0, bang);
    if (!ResolvePath(dd, *p->target, fieldSlot.substr(bang + 1), p->path, error))
      return nullptr;
    p->definition = definitionRecord(id, p->path, p->pseudoName + ",");
    return p;
  }
  // No reading of the slot fitted: report why the field path failed.
  error = pathError;
  return nullptr;
}

// Reading (an empty changeMode) checks list access to the target; filing skips that check. Both
// check the first file of every Reached step. The target is then checked for change access when
// filing in changeMode, or in mode "M" when a named computation changes it. The first refusal
// found is returned, and plans without a target check nothing.
std::string ReachRefusal(const FieldPlan &p, const std::string &changeMode,
                         const std::function<bool(const std::string &key)> &hasKey) {
  const bool filing = !changeMode.empty();
  std::vector<const FileDef *> read;
  if (p.target && !filing)
    read.push_back(p.target);
  for (const ChainStep &s : p.chain)
    if (s.kind == ChainStep::Reached && !s.path.steps.empty())
      read.push_back(s.path.steps.front().file);
  for (const FileDef *f : read)
    if (std::string refusal = ListRefusal(f->name, "", hasKey); !refusal.empty())
      return refusal;
  if (p.target && (filing || p.namedChanges))
    return FilingRefusal(p.target->name, filing ? changeMode : "M", hasKey);
  return "";
}

// ---------------------------------------------------------------------------

void RecordWriter::emit(bool internal, const std::string &path, const std::string &value, bool once) {
  if (once) {
    std::string key = (internal ? "P>" : "") + path;
    if (!emitted_.insert(key).second)
      return;
  }
  if (internal)
    items_ += "P>";
  items_ += path;
  items_ += kPathSep;
  items_ += value;
  items_ += kRS;
}

// Clears all per-record state so nothing from the previous entry leaks in. Labels and pseudo names
// of every plan are gathered before any plan runs, so a Name step can tell a declared label that
// found nothing from a literal number. Plans then run in order, so Name, Pseudo and Reached steps
// see only what earlier plans stored.
void RecordWriter::build(const EntryRef &entry, const std::vector<std::unique_ptr<FieldPlan>> &plans) {
  items_.clear();
  emitted_.clear();
  labels_.clear();
  reached_.clear();
  linked_.clear();
  declared_.clear();
  base_ = entry;
  for (const auto &p : plans) {
    if (!p->label.empty())
      declared_.insert(p->label);
    if (!p->pseudoName.empty())
      declared_.insert(p->pseudoName);
  }
  for (const auto &p : plans) {
    // Named values are sent without `once`, and only when a context exists.
    if (p->named) {
      if (ctx_)
        for (const auto &v : p->named(*ctx_, *entry.file, entry.ien()))
          emit(false, p->namedPath, v, false);
    } else if (!p->own.empty()) {
      std::string v = p->own == ".001" ? entry.ien() : subscript_;
      if (!v.empty())
        emit(false, "SF:" + p->own, v, true);
    } else if (p->extended) {
      extended(entry, *p);
    } else {
      plain(entry, *p);
    }
  }
}

// Plain plans send each node once per record, even when several FieldSpecs share it.
void RecordWriter::plain(const EntryRef &base, const FieldPlan &p) { pathItems(base, p.path, 0, "", "", true); }

// Recurses through the multiples of the path, adding "<node>,<entry>," for each entry. A multiple
// on node 1, entry 3, then a field on node 0 gives path "1,3,0". The entry filter applies only to
// the first multiple of plain plans (empty chainPrefix).
void RecordWriter::pathItems(const EntryRef &entry, const FieldPath &path, size_t step, const std::string &prefix,
                             const std::string &chainPrefix, bool once) {
  const FieldDef &f = *path.steps[step].field;
  if (f.kind == StorageKind::Multiple && step + 1 < path.steps.size()) {
    ListRef sub = r_.subList(entry, f);
    if (!sub.file)
      return;
    for (std::string e = r_.nextEntry(sub, ""); !e.empty(); e = r_.nextEntry(sub, e)) {
      EntryRef child = r_.entry(sub, e);
      if (chainPrefix.empty() && skipped(child, f, step))
        continue;
      pathItems(child, path, step + 1, prefix + f.node + "," + e + ",", chainPrefix, once);
    }
    return;
  }
  // Computed fields send their function's values, and nothing without a registered function and a
  // context.
  if (f.type == 'C') {
    if (ComputedField fn = FindComputedField(entry.file->number, f.number); fn && ctx_)
      for (const auto &v : fn(*ctx_, *entry.file, entry.ien()))
        emit(false, "SF:" + f.number, v, false);
    return;
  }
  std::string node = prefix + f.node;
  // The "W:" key guards the whole text, since every line of it shares one path and is sent without
  // `once`.
  if (f.kind == StorageKind::WordProcessing) {
    if (once && !emitted_.insert("W:" + chainPrefix + node).second)
      return;
    for (const auto &line : r_.wpLines(entry, f))
      emit(false, chainPrefix + node, line, false);
    return;
  }
  // Only checked here, because the emit below records the path; the first plan to reach a node
  // sends all of it.
  if (once && emitted_.count(chainPrefix + node))
    return; // another field of this node sent it already
  std::string raw;
  if (!r_.globals().get(entry.global, plusPlans(entry.subs, {f.node}), &raw))
    return; // no such node: nothing to send
  // The shown form goes first, then the stored form when the node has one.
  emit(false, chainPrefix + node, r_.externalNode(entry, f.node, raw), once);
  if (r_.nodeHasInternalForm(*entry.file, f.node))
    emit(true, chainPrefix + node, raw, once);
}

// Entries that do not exist are skipped. The first entry reached per file is kept for screenValue.
// With no subscripts, the plan's own path is walked under pathPrefix. Otherwise the subscripts
// name one node of the entry, which is sent as described below.
void RecordWriter::targetItems(const FieldPlan &p, const std::string &chainPrefix, const EntryRef &target,
                               const Subs &reachedSubs, const std::string &pathPrefix) {
  if (!r_.exists(target))
    return;
  if (!reached_.count(p.target->number))
    reached_[p.target->number] = target;
  if (reachedSubs.empty()) {
    pathItems(target, p.path, 0, pathPrefix, chainPrefix, false);
    return;
  }
  // A chain that names one node of the entry ("0") with a field stored on
  // another node of it (the ward, .1) reads the field's own node.
  Subs subs = reachedSubs;
  const FieldDef &last = p.path.last();
  if (p.path.steps.size() == 1 && subs.size() == 1 && last.kind == StorageKind::Single && last.isStored() &&
      subs[0] != last.node)
    subs[0] = last.node;
  std::string path = chainPrefix + pathPrefix + join(subs, ',');
  // FieldSpecs of one chain reach the same nodes: each node goes out once
  // for each entry the chain started from.
  if (!reach_.empty() && !emitted_.insert("T:" + reach_ + "|" + path).second)
    return;
  // Walk the sub-entries the subscripts name, so the node is shown by its own fields.
  const auto &steps = p.path.steps;
  EntryRef e = target;
  // Aligned means a node/entry pair for each multiple step plus a final node. For a two-step path,
  // {"1","5","0"} enters entry 5 of the multiple on node 1 and reads its node 0.
  bool aligned = subs.size() == 2 * (steps.size() - 1) + 1;
  for (size_t i = 0; aligned && i + 1 < steps.size(); ++i) {
    if (subs[2 * i] != steps[i].field->node) {
      aligned = false;
      break;
    }
    ListRef sub = r_.subList(e, *steps[i].field);
    if (!sub.file) {
      aligned = false;
      break;
    }
    e = r_.entry(sub, subs[2 * i + 1]);
  }
  // Subscripts that stop at the node of a multiple of the path list every
  // entry of that multiple (and of the multiples below it).
  if (!aligned && subs.size() % 2 == 1 && subs.size() < 2 * (steps.size() - 1) + 1) {
    const size_t k = subs.size() / 2;
    EntryRef at = target;
    bool reaches = true;
    for (size_t i = 0; reaches && i <= k; ++i) {
      reaches = subs[2 * i] == steps[i].field->node && steps[i].field->kind == StorageKind::Multiple;
      if (reaches && i < k) {
        ListRef sub = r_.subList(at, *steps[i].field);
        reaches = sub.file != nullptr;
        if (reaches)
          at = r_.entry(sub, subs[2 * i + 1]);
      }
    }
    if (reaches && r_.exists(at)) {
      std::string prefix = pathPrefix;
      for (size_t i = 0; i + 1 < subs.size(); ++i)
        prefix += subs[i] + ",";
      pathItems(at, p.path, k, prefix, chainPrefix, false);
      return;
    }
  }
  // A word-processing field at its own node sends its lines.
  if (aligned) {
    if (p.path.wp() && subs.back() == p.path.last().node) {
      for (const auto &line : r_.wpLines(e, p.path.last()))
        emit(false, path, line, false);
      return;
    }
    // A node of the entry that is not the field's own is still shown by its
    // own fields: other FieldSpecs of the same chain read that node, and a
    // raw copy would replace their shown values with stored ones.
    std::string raw;
    if (!r_.globals().get(e.global, plusPlans(e.subs, {subs.back()}), &raw))
      return;
    emit(false, path, r_.externalNode(e, subs.back(), raw), false);
    if (r_.nodeHasInternalForm(*e.file, subs.back()))
      emit(true, path, raw, false);
    return;
  }
  // Subscripts that match no path step send the stored value as it stands, with no internal item.
  std::string raw;
  if (r_.globals().get(target.global, plusPlans(target.subs, subs), &raw))
    emit(false, path, raw, false);
}

void RecordWriter::extended(const EntryRef &base, const FieldPlan &p) {
  const std::string chainPrefix = p.chainText + "->F" + p.target->number + ":";
  ListRef root = r_.topList(*p.target);

  // Subscripts of the steps after the first, for one hit; false when a step
  // finds nothing.
  std::string passValue; // the value of a multiple step (fromRoot) for this pass
  // Builds subscripts from step `from` onward; false abandons this pass. A Name step takes the
  // first value an earlier plan stored under that label. A declared label with no value stops the
  // pass, and an undeclared canonical number is used as a literal. A Lookup step asks the global
  // for the first subscript after "" under the subscripts built so far.
  auto subscripts = [&](size_t from, const EntryRef *entry, Subs &out) -> bool {
    for (size_t i = from; i < p.chain.size(); ++i) {
      const ChainStep &s = p.chain[i];
      switch (s.kind) {
      case ChainStep::FieldRef:
        if (passValue.empty())
          return false;
        out.push_back(passValue);
        break;
      case ChainStep::Subscript:
        out.push_back(s.text);
        break;
      case ChainStep::Own:
        out.push_back(base.ien());
        break;
      case ChainStep::Duz:
        if (!ctx_ || ctx_->duz.empty())
          return false;
        out.push_back(ctx_->duz);
        break;
      case ChainStep::Duz2:
        if (!ctx_ || ctx_->duz2.empty())
          return false;
        out.push_back(ctx_->duz2);
        break;
      case ChainStep::Name: {
        auto it = labels_.find(s.text);
        if (it != labels_.end() && !it->second.empty()) {
          out.push_back(it->second.front());
        } else if (declared_.count(s.text)) {
          return false; // the labelled step found nothing
        } else if (IsCanonicalNumber(s.text)) {
          out.push_back(s.text);
        } else {
          return false;
        }
        break;
      }
      case ChainStep::Lookup: {
        Subs where = entry ? plusPlans(entry->subs, out) : plusPlans(root.subs, out);
        where.push_back("");
        std::string first = r_.globals().order(root.global, where);
        if (first.empty())
          return false;
        out.push_back(first);
        break;
      }
      default:
        return false;
      }
    }
    return true;
  };

  // A label plan stores its last subscript under the label and sends it as "<chainPrefix><label>";
  // empty subscripts send nothing. Other plans send the target's nodes.
  auto finish = [&](const EntryRef &target, const Subs &subs, const std::string &pathPrefix) {
    if (!p.label.empty()) {
      if (subs.empty())
        return;
      labels_[p.label].push_back(subs.back());
      emit(false, chainPrefix + p.label, subs.back(), false);
      return;
    }
    targetItems(p, chainPrefix, target, subs, pathPrefix);
  };

  // The values of a field of the listed record (every entry's, inside
  // multiples; a computed field's values as its function gives them).
  auto fieldValues = [&](const FieldPath &path) {
    std::vector<std::string> values;
    std::function<void(const EntryRef &, size_t)> collect = [&](const EntryRef &e, size_t i) {
      const FieldDef &f = *path.steps[i].field;
      if (f.kind == StorageKind::Multiple && i + 1 < path.steps.size()) {
        ListRef sub = r_.subList(e, f);
        if (sub.file)
          for (const auto &n : r_.entries(sub)) {
            EntryRef child = r_.entry(sub, n);
            if (skipped(child, f, i))
              continue;
            collect(child, i + 1);
          }
        return;
      }
      if (f.type == 'C') {
        if (ComputedField fn = FindComputedField(e.file->number, f.number); fn && ctx_ && !e.file->isSubFile())
          for (const auto &v : fn(*ctx_, *e.file, e.ien()))
            if (!v.empty())
              values.push_back(v);
        return;
      }
      std::string v = r_.internalValue(e, f);
      if (!v.empty())
        values.push_back(v);
    };
    collect(base, 0);
    return values;
  };

  // Root-started chains build their subscripts from step 0. listUnder moves `where.back()` to each
  // found subscript so that the next order call continues after it.
  if (p.fromRoot) {
    // The entries listed under the node the steps reached; `prefix` goes in
    // front of their paths.
    auto listUnder = [&](const Subs &s, const std::string &prefix) {
      Subs where = plusPlans(root.subs, s);
      where.push_back("");
      for (std::string t = r_.globals().order(root.global, where); !t.empty();
           t = r_.globals().order(root.global, where)) {
        where.back() = t;
        EntryRef target = r_.entry(root, t);
        if (!r_.exists(target))
          continue;
        // For a pseudo multiple, each entry number is stored under its name. The entry's node is
        // sent under "<name>,<entry>,<node>", and its stored item is the entry number, placed in
        // the field's piece when the field has one.
        if (!p.pseudoName.empty()) {
          labels_[p.pseudoName].push_back(t);
          if (!reached_.count(p.target->number))
            reached_[p.target->number] = target;
          const FieldDef &f = p.path.last();
          std::string path = chainPrefix + prefix + p.pseudoName + "," + t + "," + f.node;
          emit(false, path, r_.externalNode(target, f.node, r_.nodeValue(target, f.node)), false);
          emit(true, path, f.piece > 0 ? SetPiece("", '^', f.piece, t) : t, false);
        } else {
          targetItems(p, chainPrefix, target, {}, prefix);
        }
      }
    };
    // A field step under the root runs one pass for each canonical numeric value of the listed
    // record. The value is both that step's subscript and the path prefix "<value>,". Label plans
    // skip this, and their FieldRef step then finds no pass value and sends nothing.
    auto multipleStep = std::find_if(p.chain.begin(), p.chain.end(),
                                     [](const ChainStep &c) { return c.kind == ChainStep::FieldRef; });
    if (multipleStep != p.chain.end() && p.label.empty()) {
      // Each value lists its own entries, with the value in front of their
      // paths so that every entry's IENS names it.
      for (const auto &v : fieldValues(multipleStep->path)) {
        if (!IsCanonicalNumber(v))
          continue;
        passValue = v;
        Subs s;
        if (subscripts(0, nullptr, s))
          listUnder(s, v + ",");
      }
      passValue.clear();
      return;
    }
    Subs s;
    if (!subscripts(0, nullptr, s))
      return;
    if (!p.label.empty()) {
      finish(EntryRef{}, s, "");
      return;
    }
    listUnder(s, "");
    return;
  }

  // Starts by first-step kind: Own gives the entry number; FieldRef gives the field's values; Link
  // gives the target entries indexed under this record; Reached gives a field of entries linked
  // earlier; Pseudo and Name give label values. Any other kind gives no starts.
  std::vector<std::string> starts;
  const ChainStep &first = p.chain.front();
  switch (first.kind) {
  case ChainStep::Own:
    starts.push_back(base.ien());
    break;
  case ChainStep::FieldRef:
    // Values of the field (every entry's, inside multiples).
    starts = fieldValues(first.path);
    break;
  case ChainStep::Link: {
    // The entries of the target file that index this record under the link's
    // cross-reference, in entry order.
    Subs where = plusPlans(root.subs, {first.text, base.ien(), ""});
    for (std::string t = r_.globals().order(root.global, where); !t.empty();
         t = r_.globals().order(root.global, where)) {
      where.back() = t;
      if (!r_.exists(r_.entry(root, t)))
        continue;
      starts.push_back(t);
      // Linked entries are kept once each, in order, for later Reached steps of the same record.
      auto &seen = linked_[p.target->number];
      if (std::find(seen.begin(), seen.end(), t) == seen.end())
        seen.push_back(t);
    }
    break;
  }
  case ChainStep::Reached: {
    const FileDef *from = r_.dictionary().fileByNumber(first.text);
    auto it = linked_.find(first.text);
    // Nothing to read until an earlier plan linked to that file.
    if (!from || it == linked_.end())
      break;
    ListRef list = r_.topList(*from);
    for (const auto &ien : it->second) {
      std::string v = r_.internalValue(r_.entry(list, ien), *first.path.steps.front().field);
      if (!v.empty())
        starts.push_back(v);
    }
    break;
  }
  case ChainStep::Pseudo:
  case ChainStep::Name: {
    auto it = labels_.find(first.text);
    if (it != labels_.end())
      starts = it->second;
    break;
  }
  default:
    break;
  }
  // Targets reached through the entries of a multiple (or a pseudo multiple)
  // carry their entry number in their paths, so each keeps its own values.
  const bool perTarget = first.kind == ChainStep::FieldRef && first.path.inMultiple();
  // The ordinal counts every start, skipped ones included. So starts {"5","5"} give reach keys
  // "1@5" and "2@5", and each sends its nodes.
  size_t ordinal = 0;
  for (const auto &t : starts) {
    ++ordinal;
    if (!IsCanonicalNumber(t))
      continue;
    EntryRef target = r_.entry(root, t);
    Subs s;
    if (!subscripts(1, &target, s))
      continue;
    reach_ = std::to_string(ordinal) + "@" + t;
    // Pseudo starts prefix "<name>,<entry>,", starts from inside a multiple prefix "<entry>,", and
    // the others add nothing.
    finish(target, s, first.kind == ChainStep::Pseudo ? first.text + "," + t + "," : perTarget ? t + "," : "");
    reach_.clear();
  }
}

// File "" or the base file reads base_; any other file reads the entry the last build first
// reached there. A missing entry or field gives "". Computed fields give their function's first
// value, only with a context and in a top-level file.
std::string RecordWriter::screenValue(const std::string &file, const std::string &field) const {
  const EntryRef *e = &base_;
  if (!file.empty() && base_.file && file != base_.file->number) {
    auto it = reached_.find(file);
    if (it == reached_.end())
      return "";
    e = &it->second;
  }
  if (!e->file)
    return "";
  if (field == ".001")
    return e->ien();
  const FieldDef *f = e->file->field(field);
  if (!f)
    return "";
  if (f->type == 'C') {
    ComputedField fn = FindComputedField(e->file->number, f->number);
    if (!fn || !ctx_ || e->file->isSubFile())
      return "";
    auto values = fn(*ctx_, *e->file, e->ien());
    return values.empty() ? "" : values.front();
  }
  return r_.internalValue(*e, *f);
}

} // namespace varnix
