/*
 * Small helpers the procedures share: EntryNode reads one raw node of an entry straight from its
 * global, InternalField and SetGiven go through Records by field number, and PatientExists checks
 * the patient file.
 */
#include "varnix/procedures/shared.h"

#include "varnix/recordset/records.h"
#include "varnix/store/dictionary.h"
#include "varnix/store/globals.h"
#include "varnix/store/text.h"

namespace varnix {

std::string EntryNode(Globals &g, const FileDef *file, const std::string &ien, const std::string &node) {
    if (!file || ien.empty()) return {};
    Subs subs = file->rootSubs;
    subs.push_back(ien);
    subs.push_back(node);
    return g.get(file->global, subs);
}

std::string InternalField(Records &rec, const EntryRef &e, const char *number) {
    const FieldDef *f = e.file ? e.file->field(number) : nullptr;
    return f ? rec.internalValue(e, *f) : std::string();
}

void SetGiven(Records &rec, const EntryRef &e, const char *number, const std::string &value) {
    if (const FieldDef *f = e.file ? e.file->field(number) : nullptr)
        if (!value.empty()) rec.setValue(e, *f, value);
}

bool PatientExists(Globals &g, const Dictionary &dd, const std::string &patient) {
    const FileDef *patients = dd.fileByNumber("2");
    // A patient counts as existing when its "0" node has data; a patient that is not an entry
    // number is refused before the global is read.
    return patients && IsEntryNumber(patient) && g.data(patients->global, {patient, "0"}) != 0;
}

} // namespace varnix
