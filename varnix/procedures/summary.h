// The chart's summary procedures, for tests that wrap them (to keep the
// requests they got) and for RegisterSummaryProcedures.
#pragma once

#include <string>

namespace varnix {

struct Session;
struct Request;

std::string HealthSummaryProcedure(Session &s, const Request &r); // "ZOR GETHSDATA"
std::string WomensHealthProcedure(Session &s, const Request &r);  // "ZOR GETTARSELDATA"
std::string RxAllergyProcedure(Session &s, const Request &r);     // "ZOR RXALLERGY DATA"

} // namespace varnix
