// Record-set requests of the stand-in server: "WEX GETDE", "WEX GENLIST",
// "WEX FILER" and "WEX DESTRUCTOR", answered over the globals as the data
// dictionary describes them.
//
// Replies are returned WITHOUT the end byte 4: the transport appends it. Every
// reply ends its last record with a separator (character 30), so byte 4
// never sticks to a value.
//
// The transport registers the four requests and hands each one its session's
// context (see RecordSetContext). Everything here may be called from several
// session threads at once; the globals serialise access to the data.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "varnix/store/dictionary.h"
#include "varnix/store/globals.h"

namespace varnix {

class RecordSetSession;
class Server;

// Registers the four requests with the stand-in server's procedures.
void RegisterRecordSetProcedures(Server &server);

struct RecordSetContext {
  RecordSetContext(Globals &g, const Dictionary &dd) : globals(g), dictionary(dd) {}
  Globals &globals;
  const Dictionary &dictionary;
  bool signedOn = false;
  std::string duz;  // signed-on user's number
  std::string duz2; // current division
  // Whether the signed-on user holds a security key (walkers may gate on it).
  std::function<bool(const std::string &key)> hasKey;
  // Walk positions of this session's record sets; null: no paging memory
  // (every list request then starts from the beginning).
  RecordSetSession *session = nullptr;
};

// Answers one of the four requests (request text as it came off the wire,
// "WEX GENLIST^..."). Other names get the error reply.
std::string RecordSetRequest(RecordSetContext &ctx, const std::string &requestText);

// The four requests one by one (same text in, same reply out).
std::string GetDefinitions(RecordSetContext &ctx, const std::string &requestText);
std::string GetRecordList(RecordSetContext &ctx, const std::string &requestText);
std::string FileRecords(RecordSetContext &ctx, const std::string &requestText);
std::string FreeRecordSet(RecordSetContext &ctx, const std::string &requestText);

// Where each record set of one session has got to in its walks: kept under
// the record set's object ID and the list request, so the same request sent
// again continues with the next page. "WEX DESTRUCTOR" frees an ID.
class RecordSetSession {
public:
  RecordSetSession();
  ~RecordSetSession();
  struct Walk;
  Walk *find(const std::string &id, const std::string &request);
  Walk &create(const std::string &id, const std::string &request);
  void release(const std::string &id);

private:
  std::map<std::string, std::map<std::string, std::shared_ptr<Walk>>> walks_;
  std::vector<std::string> order_; // object IDs, oldest first (bounds the storage)
  mutable std::mutex mutex_;
};

// Screened cross-references ("SC:tag|routine" in the list request) are walks
// written here in C++: each takes the request's Start, Finish and Direction
// and gives the entry numbers to list, in order (the screen and the paging
// are then applied as for any walk). An error text refuses the request.
struct ScreenedWalk {
  RecordSetContext &ctx;
  const FileDef &file;
  std::string start;
  std::string finish;
  std::string direction;
  // The index value each entry was found under (".0001"), parallel to the
  // entry numbers; a walker may leave it empty.
  std::vector<std::string> *subscripts = nullptr;
};
using ScreenedWalker =
    std::function<bool(const ScreenedWalk &walk, std::vector<std::string> &iens, std::string &error)>;

// Adds (or replaces) the walker named by "SC:<tag>|<routine>".
void RegisterScreenedXRef(const std::string &tag, const std::string &routine, ScreenedWalker walker);
// The walker registered under that name (empty when none is).
ScreenedWalker FindScreenedXRef(const std::string &tag, const std::string &routine);

// Computed fields (type C in the dictionary) take their values from C++: the
// values of the field for one entry of a top-level file (several values are
// sent as repeated field items).
using ComputedField =
    std::function<std::vector<std::string>(const RecordSetContext &ctx, const FileDef &file, const std::string &ien)>;
void RegisterComputedField(const std::string &fileNumber, const std::string &fieldNumber, ComputedField compute);
ComputedField FindComputedField(const std::string &fileNumber, const std::string &fieldNumber);

// FieldSpecs that carry code for the server, recognised by their form and
// answered as computed fields of the file (the code is never run): the
// matcher sets `compute` and answers true for a field it takes. Registered
// under the listed file's number; one whose computation `changes` the file
// its FieldSpec names is served only to a user who may change that file.
using NamedFieldSpec = std::function<bool(const std::string &fieldSpec, ComputedField &compute)>;
void RegisterNamedFieldSpec(const std::string &fileNumber, NamedFieldSpec match, bool changes = false);
ComputedField FindNamedFieldSpec(const std::string &fileNumber, const std::string &fieldSpec,
                                 bool *changes = nullptr);

// Reading and filing the files, and the screened walks, that a security key
// guards answer a user with the key alone (varnix/server/gates.h); so does
// every other file a request reads through its FieldSpecs, its condition or
// its screen.

// Runs after a filing into the file (by name) has been stored and before it
// is committed, with the entry numbers the filing answered ("ien" or
// "ien,entry,..."); what it changes is committed with the filing.
using FilingFollowUp = std::function<void(RecordSetContext &ctx, const std::vector<std::string> &entries)>;
void RegisterFilingFollowUp(const std::string &fileName, FilingFollowUp followUp);

} // namespace varnix
