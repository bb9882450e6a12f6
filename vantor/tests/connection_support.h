#pragma once
// A stand-in server with a small clinic of its own for the sign-on tests,
// and helpers to read the Server's members and the registry store.

#include "platform/registry/registry.h"
#include "varnix/server/server.h"
#include "vantor/iserver.h"

#include <memory>
#include <string>

namespace vantor::connection_support {

// Two divisions and users for each sign-on path:
//   CLIN1234 / CLIN!5678     one division (1)
//   EXPIRE12 / EXPIRE!34     verify code expired
//   TWODIV12 / TWODIV!34     divisions 1 and 2
//   DISABL12 / DISABL!34     may not sign on
std::unique_ptr<varnix::Server> StartStandIn();

std::string Get(IServer &server, long (IServer::*getter)(std::string &));
int16_t Flag(IServer &server, long (IServer::*getter)(int16_t &));
int32_t Number(IServer &server, long (IServer::*getter)(int32_t &));
bool Connect(IServer &server);
void Disconnect(IServer &server);
std::string Execute(IServer &server, const std::string &request);

// A value of "Software^Qorvel^Connection" ("<missing>" when absent).
std::string RecordValue(const std::string &name);
void SetRecordValue(const std::string &name, const std::string &value);
std::string ServerList();
void SetServerList(const std::string &list);
void ClearStore();

// Waits up to two seconds for a line of the stand-in's log holding `part`.
bool WaitForLog(varnix::Server &standIn, const std::string &part);

} // namespace vantor::connection_support
