// "ZORBH POLVAN LINK ADD/EDIT^<entry>": links a behavioral-health entry
// ("KELVO RECORD") to the Polvan visit of its day. The stand-in keeps no
// Polvan side for it: it checks that the entry exists and answers "1".
#include "varnix/procedures/builtin.h"
#include "varnix/recordset/records.h"
#include "varnix/server/server.h"

namespace varnix {

namespace {

std::string linkEntry(Session &s, const Request &r) {
    const std::string ien = r.piece(2);
    if (!IsCanonicalNumber(ien) || ien[0] == '-') return ErrorReply("No entry was named to link.");
    const FileDef *file = s.dictionary().fileByNumber("9002011");
    if (!file) return ErrorReply("The visit file does not exist.");
    Records records(s.globals(), s.dictionary());
    if (!records.exists(records.entry(records.topList(*file), ien)))
        return ErrorReply("Entry " + ien + " does not exist.");
    return std::string("1") + kRecordSep;
}

} // namespace

void RegisterPolvanLinkProcedure(Server &server) {
    server.registerProcedure("ZORBH POLVAN LINK ADD/EDIT", linkEntry);
}

} // namespace varnix
