// The patient's problem list and its notes: "ZOR GETPROBLEMS", and the
// deletions of "ZOR EDITPROBLEM" and "ZOR EDITNOTE".
//
// "ZOR GETPROBLEMS^<patient>^<start>^<end>" (key "ZORTPR")
//   patient  entry number in "VA PATIENT"
//   start    first day, "mm/dd/yy", "m/d/yy" or "mm/dd/yyyy"; empty: no limit
//   end      last day, the whole day included, same forms; empty: no limit
// The dates choose the inactive problems: an active problem is always
// listed, an inactive one only when it was last modified within the range.
// Every note of a listed problem is sent, whatever its date.
//
// Reply: a counted reply, each problem followed by its notes, the problems
// in the order they were entered and the notes by their number:
//   PROB^<id>^<code>;<diagnosis>^<status>^<onset>^<narrative>^<problem entry>
//       ^<entered>^<modified>^<class>^<diagnosis entry>
//     id         the facility's initials and the problem's number ("NC3")
//     status     "ACTIVE" or "INACTIVE"
//     class      "P" personal history, "F" family history
//     diagnosis entry  the "ICD DIAGNOSIS" entry, 0 for the uncoded ".9999"
//   NOTE^<problem entry>^<note entry>^<note number>^<added>^<facility entry>
//       ^<author>^<narrative>^<status A or I>^<modified>
// Dates are internal dates (YYYMMDD); the onset and a note's modified date
// may be empty. A patient without problems in the view gets "-1" and
// "NO PROBLEMS FOUND!"; an unknown patient or an unreadable date "-1" and
// a message.
//
// "ZOR EDITPROBLEM^D^;;;;;;;<problem entry>" (key "ZORPRD") deletes the
// problem with its notes. "ZOR EDITNOTE^D^<problem entry>;<note entry>;;
// <facility entry>;;;;<note number>" (key "ZORPRNR") deletes one note and
// marks the problem modified today. Both answer "1" and "<entry>^DELETED";
// a request without an entry number, for an entry that does not exist, or
// for a note whose number is not the one given, gets "-1" and a message.
// The add ("A") and edit ("E") actions are not offered by this server yet.
// When they are, a note's add or edit answers "<note entry>^<problem entry>^
// <note number>^<id>:<note number>", so that piece 4 of record 2 names the
// note as the chart lists it.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

#include "varnix/procedures/builtin.h"
#include "varnix/procedures/chart.h"
#include "varnix/procedures/people.h"
#include "varnix/procedures/problems.h"
#include "varnix/recordset/records.h"
#include "varnix/server/server.h"

namespace varnix {

namespace {

constexpr const char *kProblemFile = "9000011";
constexpr const char *kDiagnosisFile = "80";
constexpr const char *kUncodedDiagnosis = ".9999";

bool isEntryNumber(const std::string &s) {
    return !s.empty() && s.size() < 16 && IsCanonicalNumber(s) && s[0] != '-' &&
           s.find('.') == std::string::npos;
}

std::string field(Records &rec, const EntryRef &e, const char *number) {
    const FieldDef *f = e.file ? e.file->field(number) : nullptr;
    return f ? rec.internalValue(e, *f) : std::string();
}

// "NORTHSIDE CLINIC" gives "NC".
std::string initials(const std::string &name) {
    std::string out;
    bool start = true;
    for (char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            if (start) out += c;
            start = false;
        } else {
            start = true;
        }
    }
    return out;
}

std::string facilityName(Globals &g, const std::string &division) {
    if (division.empty()) return {};
    return Piece(g.get("DIC", {"4", division, "0"}), '^', 1);
}

// The day part of an internal date as a number (0 when there is none).
long dayOf(const std::string &date) {
    return std::atol(date.substr(0, date.find('.')).c_str());
}

std::string problemRecord(Records &rec, const EntryRef &p) {
    Globals &g = rec.globals();
    const std::string facility = field(rec, p, ".06");
    const std::string id = initials(facilityName(g, facility)) + field(rec, p, ".07");
    const std::string dxEntry = field(rec, p, ".01");
    std::string code, text;
    if (const FileDef *icd = rec.dictionary().fileByNumber(kDiagnosisFile)) {
        const EntryRef dx = rec.entry(rec.topList(*icd), dxEntry);
        if (!dxEntry.empty() && rec.exists(dx)) {
            code = field(rec, dx, ".01");
            text = field(rec, dx, "3");
        }
    }
    const FieldDef *status = p.file->field(".12");
    const std::string statusCode = field(rec, p, ".12");
    return JoinPieces({"PROB", id, code + ";" + text,
                       status ? status->codeText(statusCode) : statusCode, field(rec, p, ".13"),
                       field(rec, p, ".05"), p.ien(), field(rec, p, ".08"), field(rec, p, ".03"),
                       field(rec, p, ".14"),
                       code == kUncodedDiagnosis || dxEntry.empty() ? "0" : dxEntry});
}

std::vector<std::string> noteRecords(Records &rec, const EntryRef &p) {
    const FieldDef *multiple = p.file->field("11");
    if (!multiple) return {};
    const ListRef list = rec.subList(p, *multiple);
    std::vector<std::pair<double, std::string>> ordered;
    for (const std::string &ien : rec.entries(list)) {
        const EntryRef n = rec.entry(list, ien);
        const FieldDef *author = n.file->field(".06");
        const std::string record = JoinPieces(
            {"NOTE", p.ien(), ien, field(rec, n, ".01"), field(rec, n, ".05"), field(rec, n, ".07"),
             author ? rec.externalValue(n, *author) : std::string(), field(rec, n, ".03"),
             field(rec, n, ".04"), field(rec, n, ".08")});
        ordered.emplace_back(std::atof(field(rec, n, ".01").c_str()), record);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (auto &o : ordered)
        out.push_back(std::move(o.second));
    return out;
}

// The eight ";"-pieces of a problem or note request.
std::vector<std::string> requestPieces(const Request &r) {
    std::vector<std::string> p = SplitPieces(r.piece(3), ';');
    p.resize(std::max<size_t>(p.size(), 8));
    return p;
}

} // namespace

std::string GetProblemsProcedure(Session &s, const Request &r) {
    Globals &g = s.globals();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    Records rec(g, s.dictionary());

    const std::string patient = r.piece(2);
    if (patient.empty()) return ErrorReply("No patient was given for the problem list.");
    if (!isEntryNumber(patient) || g.data("DPT", {patient, "0"}) == 0)
        return ErrorReply("Patient " + patient + " does not exist.");
    long from = 0, thru = 0;
    const std::string start = r.piece(3), end = r.piece(4);
    if (!start.empty() && !ReadViewDate(start, &from))
        return ErrorReply("Not a date: " + start + ".");
    if (!end.empty() && !ReadViewDate(end, &thru)) return ErrorReply("Not a date: " + end + ".");

    const FileDef *problems = s.dictionary().fileByNumber(kProblemFile);
    if (!problems) return ErrorReply("NO PROBLEMS FOUND!");
    const ListRef list = rec.topList(*problems);
    std::vector<std::string> records;
    Subs index = list.subs;
    index.insert(index.end(), {"C", patient, ""});
    for (std::string ien = g.order(list.global, index); !ien.empty();
         index.back() = ien, ien = g.order(list.global, index)) {
        const EntryRef p = rec.entry(list, ien);
        if (!rec.exists(p) || field(rec, p, ".02") != patient) continue; // a stale index entry
        if (field(rec, p, ".12") == "I") {
            const long modified = dayOf(field(rec, p, ".03"));
            if ((from && modified < from) || (thru && modified > thru)) continue;
        }
        records.push_back(problemRecord(rec, p));
        for (std::string &note : noteRecords(rec, p))
            records.push_back(std::move(note));
    }
    if (records.empty()) return ErrorReply("NO PROBLEMS FOUND!");
    return CountedReply(records);
}

std::string EditProblemProcedure(Session &s, const Request &r) {
    const std::string action = r.piece(2);
    if (action != "D") return ErrorReply("The problem action \"" + action + "\" is not offered.");
    if (!s.hasKey("ZORPRD"))
        return ErrorReply("You do not hold the security key ZORPRD that deleting a problem needs.");
    const std::string ien = requestPieces(r)[7];
    if (ien.empty()) return ErrorReply("No problem was named for deletion.");
    Globals &g = s.globals();
    Records rec(g, s.dictionary());
    const FileDef *problems = s.dictionary().fileByNumber(kProblemFile);
    if (!problems) return ErrorReply("Problem " + ien + " does not exist.");
    const EntryRef p = rec.entry(rec.topList(*problems), ien);
    if (!isEntryNumber(ien) || !rec.exists(p))
        return ErrorReply("Problem " + ien + " does not exist.");
    rec.removeEntry(p);
    return CountedReply({ien + "^DELETED"});
}

std::string EditNoteProcedure(Session &s, const Request &r) {
    const std::string action = r.piece(2);
    if (action != "D") return ErrorReply("The note action \"" + action + "\" is not offered.");
    if (!s.hasKey("ZORPRNR"))
        return ErrorReply("You do not hold the security key ZORPRNR that deleting a note needs.");
    const std::vector<std::string> p = requestPieces(r);
    const std::string &problem = p[0], &note = p[1], &number = p[7];
    if (problem.empty() || note.empty()) return ErrorReply("No note was named for deletion.");
    Globals &g = s.globals();
    Records rec(g, s.dictionary());
    const FileDef *problems = s.dictionary().fileByNumber(kProblemFile);
    const std::string missing =
        "Note " + (number.empty() ? note : number) + " of problem " + problem + " does not exist.";
    if (!problems || !isEntryNumber(problem) || !isEntryNumber(note)) return ErrorReply(missing);
    const EntryRef pe = rec.entry(rec.topList(*problems), problem);
    const FieldDef *multiple = problems->field("11");
    if (!rec.exists(pe) || !multiple) return ErrorReply(missing);
    const EntryRef ne = rec.entry(rec.subList(pe, *multiple), note);
    // The number guards against a note that was replaced since it was listed.
    if (!rec.exists(ne) || (!number.empty() && field(rec, ne, ".01") != number))
        return ErrorReply(missing);
    rec.removeEntry(ne);
    if (const FieldDef *modified = problems->field(".03"))
        rec.setValue(pe, *modified, TodayInternal());
    return CountedReply({note + "^DELETED"});
}

void RegisterProblemProcedures(Server &server) {
    ProcedureOptions read;
    read.requiredKey = "ZORTPR";
    server.registerProcedure("ZOR GETPROBLEMS", GetProblemsProcedure, read);
    ProcedureOptions write;
    write.transaction = true;
    server.registerProcedure("ZOR EDITPROBLEM", EditProblemProcedure, write);
    server.registerProcedure("ZOR EDITNOTE", EditNoteProcedure, write);
}

} // namespace varnix
