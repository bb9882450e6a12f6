#pragma once
// A small object model: objects created by program identifier from shared
// libraries, reference counted by std::shared_ptr, interfaces as abstract
// classes, and invoke by dispatch id for controls.
//
// Interfaces derive virtually from Object, so one class can offer several:
//     class IServer : public virtual zor::com::Object { ... };
// and a caller asks for an interface with QueryInterface<IServer>(object).
//
// A library that offers classes exports two "C" routines:
//     extern "C" long ZorRegisterServer(const char *libraryPath);
//         writes its classes with RegisterClass(progId, libraryPath, ...);
//         returns 0 or an error number.
//     extern "C" long ZorCreateInstance(const char *progId,
//                                       std::shared_ptr<zor::com::Object> *out);
//         stores a new object of the class in *out; returns 0, or
//         kErrClassNotAvailable for a program identifier it does not know.
// ZOR_EXPORT marks them visible. Libraries stay loaded until the process ends.

#include "platform/com/variant.h"

#include <memory>
#include <string>
#include <vector>

#define ZOR_EXPORT extern "C" __attribute__((visibility("default")))

namespace zor::com {

class Object {
public:
    virtual ~Object() = default;
};

template <class Interface>
std::shared_ptr<Interface> QueryInterface(const std::shared_ptr<Object> &object) {
    return std::dynamic_pointer_cast<Interface>(object);
}

// Error numbers of this layer.
constexpr long kOk = 0;
constexpr long kErrClassNotRegistered = 0x80040154L;  // no such program identifier
constexpr long kErrClassNotAvailable = 0x80040111L;   // library does not make that class
constexpr long kErrLibraryNotFound = 0x8007007EL;     // library missing or not loadable
constexpr long kErrEntryNotFound = 0x8007007FL;       // exported routine missing
constexpr long kErrMemberNotFound = 0x80020003L;      // Invoke: no such dispatch id / kind
constexpr long kErrBadParamCount = 0x8002000EL;       // Invoke: wrong number of arguments
constexpr long kErrTypeMismatch = 0x80020005L;        // Invoke: argument of the wrong kind
constexpr long kErrFail = 0x80004005L;
constexpr long kErrOverflow = 0x8002000AL;         // Invoke: a number too large for the member

enum class InvokeKind { Method = 1, PropertyGet = 2, PropertyPut = 4 };

// Controls driven by dispatch id. `args` are in declaration order; by-
// reference arguments may be written back into them. Returns 0 or an error.
class IDispatchable : public virtual Object {
public:
    virtual long Invoke(long dispid, InvokeKind kind, std::vector<Variant> &args, Variant &result) = 0;
};

// Class registry. A class is stored under the current user's
// "Software\Classes\<progId>" (value "Library": the library's full path,
// default value: the description); "LocalMachine" is searched as well.
long RegisterClass(const std::string &progId, const std::string &libraryPath,
                   const std::string &description = std::string());
long UnregisterClass(const std::string &progId);
// The library registered for a program identifier, or 2 (kErrNotFound of
// the registry) when none is.
long LookupClass(const std::string &progId, std::string &libraryPath);

// Loads a library and calls its ZorRegisterServer with its full path.
// `error` receives a readable text on failure.
long RegisterLibrary(const std::string &libraryPath, std::string *error = nullptr);

// Creates an object by program identifier, loading its library on first
// use. Null, with a readable text in `error`, when the class is not
// registered, its library is missing or it cannot make the object.
std::shared_ptr<Object> CreateObject(const std::string &progId, std::string *error = nullptr);
long CreateObject(const std::string &progId, std::shared_ptr<Object> &object, std::string *error);

template <class Interface>
std::shared_ptr<Interface> CreateObjectAs(const std::string &progId, std::string *error = nullptr) {
    auto object = CreateObject(progId, error);
    auto typed = std::dynamic_pointer_cast<Interface>(object);
    if (object && !typed && error) *error = "The object \"" + progId + "\" lacks the interface asked for.";
    return typed;
}

// Looks an exported "C" routine up by name in a library named by its base
// name ("vantor" for libvantor.so; a name with "/" or ending in ".so" is
// taken as it stands). The library is searched beside the program, then in
// $ZOR_BIN_DIR, then on the loader's path. Null, with `error`, when missing.
void *ResolveExport(const std::string &libraryBaseName, const std::string &symbol,
                    std::string *error = nullptr);

template <class Function>
Function *ResolveExportAs(const std::string &libraryBaseName, const std::string &symbol,
                          std::string *error = nullptr) {
    return reinterpret_cast<Function *>(ResolveExport(libraryBaseName, symbol, error));
}

// Full path of the library that `ResolveExport` would load for a base name,
// empty when none is found.
std::string FindLibrary(const std::string &libraryBaseName);

// Folder of the running program.
std::string ProgramFolder();

}  // namespace zor::com
