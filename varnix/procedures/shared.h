// Reading and writing entries by field number, shared by the procedures.
#pragma once

#include <string>

namespace varnix {

class Dictionary;
class Globals;
class Records;
struct EntryRef;
struct FileDef;

// One node of an entry ("0", "11" ...); "" without a file or an entry.
std::string EntryNode(Globals &g, const FileDef *file, const std::string &ien, const std::string &node);
// The internal value of a field of the entry; "" when the file has no such field.
std::string InternalField(Records &rec, const EntryRef &e, const char *number);
// Writes the value when there is one: an empty value leaves the field as it is.
void SetGiven(Records &rec, const EntryRef &e, const char *number, const std::string &value);
// A patient with an entry in the patient file.
bool PatientExists(Globals &g, const Dictionary &dd, const std::string &patient);

} // namespace varnix
