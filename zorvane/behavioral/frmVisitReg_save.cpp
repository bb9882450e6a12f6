// Saving the visit form: the visit record and everything entered with it,
// then the link to a Polvan visit.
#include "zorvane/behavioral/frmVisitReg.h"

namespace zorvane {

bool frmVisitReg::SaveVisit() { return false; }

} // namespace zorvane
