// Data dictionary: the server's files, their fields and cross-references.
// Loaded from the plain-text form described in varnix/fixtures/README.md.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "varnix/store/globals.h"

namespace varnix {

enum class StorageKind { Single, Multiple, WordProcessing };

struct FieldDef {
  std::string number; // ".01", "1.5", "51"
  std::string label;  // "NAME"
  std::string node;   // subscript of the record node: "0", "1", "ADD"
  int piece = 0;      // "^"-piece of the node (0: none)
  int charFrom = 0;   // $E range (used when piece is 0)
  int charTo = 0;
  StorageKind kind = StorageKind::Single;
  // Type letter: F free text, N numeric, D date, S set of codes, P pointer,
  // M multiple, W word processing, C computed (no storage, read only).
  char type = 'F';
  std::string typeText;      // the type as the definition reply shows it ("F", "P200", "S", "2.01")
  std::string pointerFile;   // file number pointed to (type P)
  std::string subFile;       // sub-file number (type M and W)
  std::vector<std::pair<std::string, std::string>> codes; // set of codes: code, text
  bool required = false;
  int minLength = 0, maxLength = 0; // free text (0: no limit)
  bool hasRange = false;            // numeric
  double minValue = 0, maxValue = 0;
  int decimals = -1;                // numeric: most decimal places (-1: any)
  bool shifted = false;             // date: a clinical date that moves with the clinic's clock

  bool isStored() const { return piece > 0 || charFrom > 0; }
  // "M:MALE;F:FEMALE;"
  std::string codesText() const;
  // Text of a code, or "" when code is not in the set.
  std::string codeText(const std::string &code) const;
};

// A cross-reference kept up by filing. Regular ones ("B", "C", ...) index one
// field: ^ROOT(name, value, ien) = "". "AK." ones (e.g. "AK.PROVIDER") are
// keyed by the field's value the same way, under their full name.
struct XRefDef {
  std::string name;   // "B", "C", "AK.PROVIDER"
  std::string field;  // field number indexed
  int length = 30;    // indexed characters of the value (0: whole value)
  bool upper = false; // index the upper-cased value (look-ups ignore case)
  std::string whenField; // index only entries whose field of this number is not empty
};

// The entries of another file that point to a record, reached as the first
// step of an extended FieldSpec by a number of the record's file: those
// listed under the other file's cross-reference with the record's number
// ("link 99999 9002011.01 AD": ^ROOT("AD",<record>,<entry>)).
struct LinkDef {
  std::string number; // the number the chain names
  std::string file;   // the file whose entries point here
  std::string xref;   // its cross-reference on the pointing field
};

struct FileDef {
  std::string number;  // "2", "9000010", "2.01"
  std::string name;    // "VA PATIENT"
  // Storage: for a top-level file the global and the root's subscripts
  // ("^DIC(19," is global "DIC", rootSubs {"19"}). Sub-files keep their
  // entries under the parent entry's node parentField's node.
  std::string global;
  Subs rootSubs;
  std::string parentFile;  // sub-files only
  std::string parentField; // field of the parent holding the multiple
  bool patientData = false; // readable and writable only after sign-on
  // A new record is numbered as the entry its .01 points to (a pharmacy
  // patient takes the patient's number).
  bool dinum = false;
  std::vector<FieldDef> fields; // in numeric order of field number
  std::vector<XRefDef> xrefs;
  std::vector<LinkDef> links;

  bool isSubFile() const { return !parentFile.empty(); }
  const FieldDef *field(const std::string &number) const;
  const XRefDef *xref(const std::string &name) const;
  const LinkDef *link(const std::string &number) const;
  // Root as M text: "^DPT(" or "^DIC(19,".
  std::string rootText() const;
};

class Dictionary {
public:
  Dictionary();
  ~Dictionary();

  // Adds or replaces a file (fields are sorted by number).
  void addFile(FileDef file);
  const FileDef *fileByNumber(const std::string &number) const;
  const FileDef *fileByName(const std::string &name) const;
  // Number or name (case-insensitive name).
  const FileDef *file(const std::string &numberOrName) const;
  const FieldDef *field(const std::string &file, const std::string &field) const;
  std::vector<const FileDef *> files() const;

  // Parses the text form; on failure returns false with "line N: reason" and
  // leaves files loaded before the failing line in place.
  bool loadText(const std::string &text, std::string *error);
  bool loadFile(const std::string &path, std::string *error);

private:
  std::map<std::string, FileDef> byNumber_;
  std::map<std::string, std::string> nameToNumber_; // upper-cased name
};

// Compares two field or file numbers numerically (".01" < ".1" < "1" < "2.01").
bool NumberLess(const std::string &a, const std::string &b);

} // namespace varnix
