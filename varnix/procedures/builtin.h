// The procedures every stand-in server offers: sign-on, division and the
// record-set requests.
#pragma once

namespace varnix {

class Server;

void RegisterBuiltinProcedures(Server &server);
// "WEX AVLOGON", "WEX VERIFYCODE CHANGE", "WEX CFAC".
void RegisterSignOnProcedures(Server &server);

} // namespace varnix
