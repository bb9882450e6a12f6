#include "varnix/procedures/builtin.h"

#include "varnix/server/server.h"

namespace varnix {

void RegisterBuiltinProcedures(Server &server) { RegisterSignOnProcedures(server); }

} // namespace varnix
