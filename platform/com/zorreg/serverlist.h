#pragma once
// The connection's server list as the settings store keeps it: value
// "MRUServers" under "Software^Qorvel^WEXSYNC^MRUServerData", the servers
// used before separated by ";", the last chosen first; the ports of the
// last connection as "ServerPort" and "TelnetPort" under
// "Software^Qorvel^Connection".

#include <string>

namespace zor::com {

// Puts "HOST PORT=n" first in the server list (dropping older entries for
// the same host) and stores the port as the last connection's server port
// (the telnet port becomes `telnetPort` when given, else 23 when none is
// stored). 0, 2 for bad input, or a registry error number; `error` gets the
// reason.
long PutServerFirst(const std::string &host, int port, std::string *error = nullptr, int telnetPort = 0);

}  // namespace zor::com
