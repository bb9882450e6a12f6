// Entries of dictionary files in the globals: where they live, reading and
// writing their fields, keeping their cross-references and header nodes.
#pragma once

#include <string>
#include <vector>

#include "varnix/server/reply.h"
#include "varnix/store/dictionary.h"
#include "varnix/store/globals.h"

namespace varnix {

// An entry of a file or sub-file: the global and the subscripts that lead to
// it (^DPT(45) is {"45"}; entry 3 of multiple node 1 in it is {"45","1","3"}).
struct EntryRef {
  const FileDef *file = nullptr;
  std::string global;
  Subs subs;
  std::string ien() const { return subs.empty() ? std::string() : subs.back(); }
};

// The node under which the entries of a file live: the file root for a
// top-level file, parent entry + multiple's node for a sub-file.
struct ListRef {
  const FileDef *file = nullptr;
  std::string global;
  Subs subs;
};


class Records {
public:
  Records(Globals &g, const Dictionary &dd) : g_(g), dd_(dd) {}

  Globals &globals() { return g_; }
  const Dictionary &dictionary() const { return dd_; }

  ListRef topList(const FileDef &file) const;
  // The list of a multiple's entries inside an entry.
  ListRef subList(const EntryRef &parent, const FieldDef &multiple) const;
  EntryRef entry(const ListRef &list, const std::string &ien) const;
  bool exists(const EntryRef &e) const;
  // Entry numbers of a list, in collation order (header and indexes skipped).
  std::vector<std::string> entries(const ListRef &list) const;
  std::string nextEntry(const ListRef &list, const std::string &after, int direction = 1) const;

  // Stored (internal) value of a single-valued field.
  std::string internalValue(const EntryRef &e, const FieldDef &f) const;
  // A single-valued field's value in the text of its node.
  static std::string valueInNode(const FieldDef &f, const std::string &node);
  // Shown value: pointers give the pointed-to entry's .01 (itself shown).
  std::string externalValue(const EntryRef &e, const FieldDef &f) const;
  std::string externalOf(const FieldDef &f, const std::string &internal, int depth = 0) const;
  // Raw node value and the node turned to shown values piece by piece.
  std::string nodeValue(const EntryRef &e, const std::string &node) const;
  std::string externalNode(const EntryRef &e, const std::string &node) const;
  std::string externalNode(const EntryRef &e, const std::string &node, std::string raw) const;
  // True when some field on this node has a shown value unlike its stored one.
  bool nodeHasInternalForm(const FileDef &file, const std::string &node) const;

  // Word-processing lines.
  std::vector<std::string> wpLines(const EntryRef &e, const FieldDef &f) const;
  void setWpLines(const EntryRef &e, const FieldDef &f, const std::vector<std::string> &lines);

  // Writes a single-valued field ("" removes it) and keeps its indexes.
  void setValue(const EntryRef &e, const FieldDef &f, const std::string &internal);
  // The number a new entry of the list receives: one above the highest ever
  // given (the header keeps it) and the highest present. "" when that number
  // would pass kMaxEntryNumber.
  std::string nextEntryNumber(const ListRef &list) const;
  // Creates an entry (header node upkept); number "" takes the next free one.
  // The caller checks the number with IsNewEntryNumber first.
  EntryRef addEntry(const ListRef &list, const std::string &number);
  // Removes an entry with everything under it and its index entries.
  void removeEntry(const EntryRef &e);
  // Finds an entry of a list by its .01 value (internal form).
  std::string findByFirstField(const ListRef &list, const std::string &value) const;

  // Index nodes of one cross-reference.
  Subs xrefSubs(const EntryRef &e, const XRefDef &x) const; // without value and ien
  std::string indexValue(const XRefDef &x, const std::string &value) const;

  // Rebuilds every cross-reference of a top-level file and its sub-files.
  void reindex(const FileDef &file);

private:
  ListRef listOf(const EntryRef &e) const;
  void reindexList(const ListRef &list);
  Globals &g_;
  const Dictionary &dd_;
};

// Entry numbers are counted in the store's numbers, exact to 15 digits.
constexpr long long kMaxEntryNumber = 999999999999999;
// A number a new entry may be given: a positive canonical number of at most
// 15 digits.
bool IsNewEntryNumber(const std::string &s);

// Checks a value for a single-valued field against the dictionary as filing
// does ("WEX FILER", which refuses separators in values besides): its type,
// codes, length, range, a pointer's entry. Gives the form it is stored in,
// or false with the reason.
bool ValidateFieldValue(Records &r, const FieldDef &f, const std::string &value, std::string &internal,
                        std::string &error);

// Rebuilds the cross-references of a file (by number or name) from its data.
bool ReindexFile(Globals &g, const Dictionary &dd, const std::string &file);

} // namespace varnix
