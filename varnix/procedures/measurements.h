// The measurement-entry procedures, for tests that wrap them (to keep the
// requests they got) and for RegisterMeasurementProcedures.
#pragma once

#include <string>

namespace varnix {

struct Session;
struct Request;

std::string MeasTypeHelpProcedure(Session &s, const Request &r);  // "ZOR MEASTYPE HELP"
std::string MeasValidateProcedure(Session &s, const Request &r);  // "ZOR MEASVAL VALIDATE"
std::string MeasVisitSaveProcedure(Session &s, const Request &r); // "ZOR MEASVISIT SAVE"

} // namespace varnix
