#pragma once
// Makers of the library's data objects, for the class factory and for the
// Server's CreateFileObject.

#include "vantor/imfile.h"
#include "vantor/istrmap.h"

#include <memory>
#include <string>

namespace vantor {

class IServer;

// A new record set bound to `server` (kept without a reference: the server
// must outlive it) whose server-side storage is named `objectId`.
std::shared_ptr<IMFile> NewMFile(IServer *server, const std::string &objectId);

// A new, unbound record set, as the class factory makes it.
std::shared_ptr<IMFile> NewMFile();

// A new, empty string map with Overlay on.
std::shared_ptr<IStrMap> NewStrMap();

} // namespace vantor
