// The problem-list procedures, for tests that wrap them (to keep the
// requests they got) and for RegisterProblemProcedures.
#pragma once

#include <string>

namespace varnix {

struct Session;
struct Request;

std::string GetProblemsProcedure(Session &s, const Request &r); // "ZOR GETPROBLEMS"
std::string EditProblemProcedure(Session &s, const Request &r); // "ZOR EDITPROBLEM"
std::string EditNoteProcedure(Session &s, const Request &r);    // "ZOR EDITNOTE"

} // namespace varnix
