// Patient education filing, for tests that wrap it (to keep the requests it
// got) and for RegisterEducationProcedures.
#pragma once

#include <string>

namespace varnix {

struct Session;
struct Request;

std::string UpdatePolvanFileProcedure(Session &s, const Request &r); // "ZOR UPDATE POLVAN FILE"

} // namespace varnix
