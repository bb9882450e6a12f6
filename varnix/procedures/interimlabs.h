// "ZOR GETINTERIMLABS" and "ZOR GETMYLABS" (interimlabs.cpp tells their
// requests and replies), for tests that stand between them and the client.
#pragma once

#include <string>

#include "varnix/server/server.h"

namespace varnix {

std::string InterimLabsProcedure(Session &s, const Request &r);
std::string MyLabsProcedure(Session &s, const Request &r);
// Registers both with the stand-in.
void RegisterInterimLabProcedures(Server &server);

} // namespace varnix
