// The education entries, health factors and exams of the current patient's
// Polvan visits in the data view, one block of rows per visit.
#pragma once

namespace zor {
class ListView;
}

namespace zorvane {

// Fills `list` with the columns "Date", "EDUCATION", "Understanding",
// "Provider", "HEALTH FACTOR", "Severity", "Provider", "Exam Code",
// "Result", "Provider" and, for every visit that carries entries, as many
// rows as its longest kind has entries: the j-th education entry, health
// factor and exam share the visit's j-th row. The date shows on a visit's
// first row unless the visit before it fell on the same day. Visits come in
// the server's order. A record set that cannot be made or opened is shown
// and left in gsLastError, and the list is left as it was; so is a list the
// server could not be reached for, named as not read instead.
void GetVisitDetails(zor::ListView &list);

} // namespace zorvane
