// FieldSpecs of record-set requests resolved against the dictionary: the
// definition record each one gets, and the node items each one contributes
// to a record of a list reply. The forms are described in README.md here.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "varnix/recordset/records.h"
#include "varnix/recordset/recordset.h"

namespace varnix {

constexpr char kRS = '\x1e';   // 30: between items and records
constexpr char kRec = '\xaf';  // 175: before each record of a list; between filing items
constexpr char kIenSep = '\x14'; // 20: entry number / value
constexpr char kPathSep = '\x19'; // 25: node path / value; field / entry numbers
constexpr char kValSep = '\x0f';  // 15

// A path of field numbers through multiples: "1!.01", "1!1!1!.01", ".02".
struct FieldPath {
  struct Step {
    const FileDef *file;
    const FieldDef *field;
  };
  std::vector<Step> steps; // the last one is the field read or written
  const FieldDef &last() const { return *steps.back().field; }
  bool wp() const { return last().kind == StorageKind::WordProcessing; }
  bool inMultiple() const { return steps.size() > 1; }
  // Storage nodes of the steps joined by ",": "1,0".
  std::string node() const;
};

bool ResolvePath(const Dictionary &dd, const FileDef &base, const std::string &path, FieldPath &out,
                 std::string &error);

// Splits on `sep` outside double quotes.
std::vector<std::string> SplitOutsideQuotes(const std::string &s, char sep);

struct ChainStep {
  // Link: the entries of another file that point to the record (a "link"
  // of the dictionary); Reached: a field of the entries of a file that an
  // earlier FieldSpec of the request reached ("9002011.01;.01").
  enum Kind { FieldRef, Own, Subscript, Duz, Duz2, Lookup, Name, Pseudo, Link, Reached } kind = Subscript;
  std::string text;  // subscript, name, pseudo-multiple name
  FieldPath path;    // FieldRef
};

struct FieldPlan {
  std::string fieldSpec;      // as asked
  std::string definition; // the definition record
  FieldPath path;        // in the base file, or in the target file of an extended FieldSpec
  bool extended = false;
  bool hasPath = false;  // false for label and pseudo-multiple entry items
  // Extended FieldSpecs only.
  const FileDef *target = nullptr;
  std::string chainText; // as asked, between the first and second ":"
  std::vector<ChainStep> chain;
  bool fromRoot = false;   // chain starts below the target file's root ("AD"...)
  std::string pseudoFrom;  // chain starts at the entries of an earlier pseudo multiple
  std::string label;       // the field slot names a step label (…~?:666)
  std::string pseudoName;  // the field slot names a pseudo multiple (…:990666!.01)
  // ".001" (the entry number) or ".0001" (the index value the walk found the
  // entry under): values without storage, sent as field items.
  std::string own;
  // A FieldSpec recognised by its form (RegisterNamedFieldSpec): its values,
  // sent as flagged items with this path.
  ComputedField named;
  std::string namedPath;
  bool namedChanges = false; // its computation changes the target file
};

// nullptr and a reason for a FieldSpec that names nothing the dictionary knows.
std::unique_ptr<FieldPlan> MakePlan(const Dictionary &dd, const FileDef &base, const std::string &fieldSpec,
                                    std::string &error);

// Whether the user may read the files other than the listed one whose
// entries the FieldSpec reads (its target, the file of a "<file>;<field>"
// first step) and change its target, as a request on each file itself
// would be let (varnix/server/gates.h): "" or the refusal's text. Filed in
// mode `changeMode` ("C", "M"), the target asks its key for changing
// alone; read, its key for reading, and also for changing when a named
// FieldSpec's computation changes it.
std::string ReachRefusal(const FieldPlan &p, const std::string &changeMode,
                         const std::function<bool(const std::string &key)> &hasKey);

// Builds the items of one record.
class RecordWriter {
public:
  RecordWriter(Records &records, const RecordSetContext *ctx) : r_(records), ctx_(ctx) {}
  // Items of every plan for the entry, each followed by character 30.
  void build(const EntryRef &entry, const std::vector<std::unique_ptr<FieldPlan>> &plans);
  // The index value of the entry built next (for ".0001"); "" outside index walks.
  void setSubscript(const std::string &s) { subscript_ = s; }
  // Lists only the entries of the record's multiple `multiple` that pass, and
  // follows pointers from those alone (a record set's entry condition).
  void setEntryFilter(const FieldDef *multiple, std::function<bool(const EntryRef &)> passes) {
    filtered_ = multiple;
    passes_ = std::move(passes);
  }
  const std::string &items() const { return items_; }
  // Internal value of a field for screens: file "" is the entry's own file;
  // another file number reads the entry that an extended FieldSpec reached.
  std::string screenValue(const std::string &file, const std::string &field) const;

private:
  void emit(bool internal, const std::string &path, const std::string &value, bool once);
  void plain(const EntryRef &base, const FieldPlan &p);
  void extended(const EntryRef &base, const FieldPlan &p);
  void pathItems(const EntryRef &entry, const FieldPath &path, size_t step, const std::string &prefix,
                 const std::string &chainPrefix, bool once);
  void targetItems(const FieldPlan &p, const std::string &chainPrefix, const EntryRef &target, const Subs &reachedSubs,
                   const std::string &pathPrefix);
  Records &r_;
  const RecordSetContext *ctx_;
  EntryRef base_;
  std::string items_;
  std::set<std::string> emitted_;
  std::map<std::string, std::vector<std::string>> labels_;
  std::set<std::string> declared_; // labels some FieldSpec of the request names
  std::map<std::string, EntryRef> reached_; // file number -> first entry an extended FieldSpec reached
  std::map<std::string, std::vector<std::string>> linked_; // file number -> entries a link reached
  std::string subscript_;
  // The start of the chain being followed: its place among the starts and
  // the entry; empty outside a chain.
  std::string reach_;
  const FieldDef *filtered_ = nullptr;
  std::function<bool(const EntryRef &)> passes_;
  bool skipped(const EntryRef &entry, const FieldDef &multiple, size_t step) const {
    return step == 0 && filtered_ == &multiple && passes_ && !passes_(entry);
  }
};

} // namespace varnix
