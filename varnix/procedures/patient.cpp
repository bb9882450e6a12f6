// Procedures of patient selection: the sensitive-record bulletin and the
// mail message about a user without a social security number. Neither
// sends anything anywhere; each request is recorded ("bulletin", "mail")
// as it arrived, for the server's log and for tests to read.
#include "varnix/procedures/builtin.h"
#include "varnix/server/server.h"

namespace varnix {

namespace {

// "DG SENSITIVE RECORD BULLETIN^<patient>^<26><purpose>^2"
std::string sensitiveRecordBulletin(Session &s, const Request &r) {
    const std::string patient = r.piece(2);
    if (patient.empty() || !IsCanonicalNumber(patient) || patient[0] == '-')
        return ErrorReply("No patient given for the sensitive record bulletin.");
    const FileDef *file = s.dictionary().fileByNumber("2");
    if (!file || s.globals().data(file->global, {patient, "0"}) == 0)
        return ErrorReply("Patient " + patient + " does not exist.");
    s.server.record("bulletin", r.text);
    s.server.log("session " + std::to_string(s.id) + ": sensitive record bulletin for patient " +
                 patient + " by user " + s.duz);
    return CountedReply({"1^Bulletin sent"});
}

// "WEX MAILMAN MESSAGE^<text, lines joined by 175>^<subject>^<mail group>"
std::string mailmanMessage(Session &s, const Request &r) {
    if (r.piece(2).empty() || r.piece(3).empty() || r.piece(4).empty())
        return ErrorReply("A mail message needs a text, a subject and a mail group.");
    s.server.record("mail", r.text);
    s.server.log("session " + std::to_string(s.id) + ": mail \"" + r.piece(3) + "\" to " +
                 r.piece(4) + " from user " + s.duz);
    return CountedReply({"1^Message sent"});
}

} // namespace

void RegisterPatientProcedures(Server &server) {
    server.registerProcedure("DG SENSITIVE RECORD BULLETIN", sensitiveRecordBulletin);
    server.registerProcedure("WEX MAILMAN MESSAGE", mailmanMessage);
    RegisterPatientSearch();
}

} // namespace varnix
