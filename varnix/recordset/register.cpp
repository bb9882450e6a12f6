/*
 * Binds the four record-set requests to the server: each call builds a new RecordSetContext from
 * its session's sign-on state and that session's walk positions, then passes the request text to
 * RecordSetRequest.
 */
#include <memory>

#include "varnix/recordset/recordset.h"
#include "varnix/server/server.h"

namespace varnix {

namespace {

RecordSetSession &walksOf(Session &s) {
  // Created on a session's first record-set request and reused afterwards, so a repeated list
  // request continues paging.
  auto &slot = s.data["recordset.walks"];
  if (!slot.has_value())
    slot = std::make_shared<RecordSetSession>();
  return *std::any_cast<std::shared_ptr<RecordSetSession> &>(slot);
}

} // namespace

void RegisterRecordSetProcedures(Server &server) {
  for (const char *name : {"WEX GETDE", "WEX GENLIST", "WEX FILER", "WEX DESTRUCTOR"}) {
    server.registerProcedure(name, [](Session &s, const Request &r) {
      RecordSetContext ctx(s.globals(), s.dictionary());
      ctx.signedOn = s.signedOn;
      ctx.duz = s.duz;
      ctx.duz2 = s.duz2;
      ctx.hasKey = [&s](const std::string &key) { return s.hasKey(key); };
      ctx.session = &walksOf(s);
      return RecordSetRequest(ctx, r.text);
    });
  }
}

} // namespace varnix
