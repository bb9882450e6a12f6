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
//
// "ZOR EDITPROBLEM^A^<diagnosis>;<narrative>;<facility>;<onset>;<class>;
// <status>;<patient>;" (key "ZORPRA") adds a problem; "ZOR EDITPROBLEM^E^"
// with the same pieces and the problem's entry in piece 8 (key "ZORPRE")
// changes it. The diagnosis is an "ICD DIAGNOSIS" entry; an edit that sends
// it empty or "0" keeps the problem's diagnosis. The facility is the
// signed-on division whatever the text says. The onset is empty or a date
// "mm/dd/yy", "m/d/yy" or "mm/dd/yyyy"; the class "P" or "F"; the status
// "A" or "I". Both answer "1" and "<problem entry>^<id>".
//
// "ZOR EDITNOTE^A^<problem entry>;;<facility>;;<narrative>;<status>;;"
// (key "ZORPRNA") adds a note with the next number; "ZOR EDITNOTE^E^
// <problem entry>;<note entry>;;<facility entry>;<narrative>;<status>;;"
// (key "ZORPRNC") changes one (an empty status keeps the note's). Both mark
// the problem modified today and answer "1" and "<note entry>^<problem
// entry>^<note number>^<id>:<note number>", so that piece 4 of record 2
// names the note as the chart lists it.
//
// Every one of them gets "-1" and a reason for an unknown patient, problem,
// note or diagnosis, a value out of its set, and for a request whose ";"
// pieces do not number eight (a separator typed into a narrative shifts
// them).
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
#include "varnix/store/text.h"
#include "varnix/procedures/shared.h"
#include "varnix/store/numbers.h"

namespace varnix {

namespace {

constexpr const char *kProblemProblemsFile = "9000011";
constexpr const char *kDiagnosisProblemsFile = "80";
constexpr const char *kUncodedDiagnosis = ".9999";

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
long dayOfProblems(const std::string &date) {
    return std::atol(date.substr(0, date.find('.')).c_str());
}

std::string problemRecord(Records &rec, const EntryRef &p) {
    Globals &g = rec.globals();
    const std::string facility = InternalField(rec, p, ".06");
    const std::string id = initials(facilityName(g, facility)) + InternalField(rec, p, ".07");
    const std::string dxEntry = InternalField(rec, p, ".01");
    std::string code, text;
    if (const FileDef *icd = rec.dictionary().fileByNumber(kDiagnosisProblemsFile)) {
        const EntryRef dx = rec.entry(rec.topList(*icd), dxEntry);
        if (!dxEntry.empty() && rec.exists(dx)) {
            code = InternalField(rec, dx, ".01");
            text = InternalField(rec, dx, "3");
        }
    }
    const FieldDef *status = p.file->field(".12");
    const std::string statusCode = InternalField(rec, p, ".12");
    return JoinPieces({"PROB", id, code + ";" + text,
                       status ? status->codeText(statusCode) : statusCode, InternalField(rec, p, ".13"),
                       InternalField(rec, p, ".05"), p.ien(), InternalField(rec, p, ".08"), InternalField(rec, p, ".03"),
                       InternalField(rec, p, ".14"),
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
            {"NOTE", p.ien(), ien, InternalField(rec, n, ".01"), InternalField(rec, n, ".05"), InternalField(rec, n, ".07"),
             author ? rec.externalValue(n, *author) : std::string(), InternalField(rec, n, ".03"),
             InternalField(rec, n, ".04"), InternalField(rec, n, ".08")});
        ordered.emplace_back(std::atof(InternalField(rec, n, ".01").c_str()), record);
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

// An add or edit must arrive whole: eight ";"-pieces in one "^"-piece.
bool piecesCountRight(const Request &r) {
    return r.pieceCount() == 3 && SplitPieces(r.piece(3), ';').size() == 8;
}

constexpr const char *kMiscounted =
    "The request's pieces do not count right; a separator may stand in a text.";

bool setFieldProblems(Records &rec, const EntryRef &e, const char *number, const std::string &value) {
    const FieldDef *f = e.file ? e.file->field(number) : nullptr;
    if (!f) return false;
    rec.setValue(e, *f, value);
    return true;
}

// The problem's identifier as the chart lists it ("NC3").
std::string problemId(Records &rec, const EntryRef &p) {
    return initials(facilityName(rec.globals(), InternalField(rec, p, ".06"))) + InternalField(rec, p, ".07");
}

// Checks the diagnosis, onset, class, status and narrative of an add or
// edit; "" when they are sound, else the reason. `onset` receives the
// internal date.
std::string checkProblemValues(Records &rec, const std::vector<std::string> &p, bool keepDx,
                               std::string *onset) {
    const std::string &dx = p[0];
    if (!(keepDx && (dx.empty() || dx == "0"))) {
        const FileDef *icd = rec.dictionary().fileByNumber(kDiagnosisProblemsFile);
        if (!icd || !IsEntryNumber(dx) || !rec.exists(rec.entry(rec.topList(*icd), dx)))
            return "Diagnosis " + (dx.empty() ? std::string("(none)") : dx) + " does not exist.";
    }
    if (p[1].empty()) return "A problem needs a narrative.";
    if (p[1].size() > 80) return "A problem's narrative holds at most 80 characters.";
    onset->clear();
    if (!p[3].empty()) {
        long day = 0;
        if (!ReadViewDate(p[3], &day)) return "Not a date of onset: " + p[3] + ".";
        *onset = std::to_string(day);
    }
    if (p[4] != "P" && p[4] != "F") return "The class \"" + p[4] + "\" is neither P nor F.";
    if (p[5] != "A" && p[5] != "I") return "The status \"" + p[5] + "\" is neither A nor I.";
    return {};
}

std::string addProblem(Session &s, const std::vector<std::string> &p) {
    Globals &g = s.globals();
    Records rec(g, s.dictionary());
    const std::string &patient = p[6];
    if (!IsEntryNumber(patient) || g.data("DPT", {patient, "0"}) == 0)
        return ErrorReply("Patient " + (patient.empty() ? std::string("(none)") : patient) +
                          " does not exist.");
    if (!p[7].empty()) return ErrorReply("A new problem has no entry number yet.");
    std::string onset;
    const std::string wrong = checkProblemValues(rec, p, false, &onset);
    if (!wrong.empty()) return ErrorReply(wrong);
    const FileDef *problems = s.dictionary().fileByNumber(kProblemProblemsFile);
    if (!problems) return ErrorReply("The problem file is missing.");
    const ListRef list = rec.topList(*problems);
    // The next number of the patient's problems at this facility.
    long long number = 0;
    Subs index = list.subs;
    index.insert(index.end(), {"C", patient, ""});
    for (std::string ien = g.order(list.global, index); !ien.empty();
         index.back() = ien, ien = g.order(list.global, index)) {
        const EntryRef other = rec.entry(list, ien);
        if (InternalField(rec, other, ".06") == s.duz2)
            number =
                std::max(number, LeadingNumber(InternalField(rec, other, ".07"), 0, LLONG_MAX - 1));
    }
    const std::string ien = rec.nextEntryNumber(list);
    if (ien.empty()) return ErrorReply("The problem file is full.");
    const EntryRef e = rec.addEntry(list, ien);
    const std::string today = TodayInternal();
    setFieldProblems(rec, e, ".01", p[0]);
    setFieldProblems(rec, e, ".02", patient);
    setFieldProblems(rec, e, ".03", today);
    setFieldProblems(rec, e, ".05", p[1]);
    setFieldProblems(rec, e, ".06", s.duz2);
    setFieldProblems(rec, e, ".07", std::to_string(number + 1));
    setFieldProblems(rec, e, ".08", today);
    setFieldProblems(rec, e, ".12", p[5]);
    setFieldProblems(rec, e, ".13", onset);
    setFieldProblems(rec, e, ".14", p[4]);
    return CountedReply({ien + "^" + problemId(rec, e)});
}

std::string editProblem(Session &s, const std::vector<std::string> &p) {
    Globals &g = s.globals();
    Records rec(g, s.dictionary());
    const std::string &ien = p[7];
    const FileDef *problems = s.dictionary().fileByNumber(kProblemProblemsFile);
    if (ien.empty()) return ErrorReply("No problem was named for the change.");
    const EntryRef e = problems ? rec.entry(rec.topList(*problems), ien) : EntryRef{};
    if (!problems || !IsEntryNumber(ien) || !rec.exists(e))
        return ErrorReply("Problem " + ien + " does not exist.");
    if (InternalField(rec, e, ".02") != p[6])
        return ErrorReply("Problem " + ien + " is not a problem of patient " + p[6] + ".");
    std::string onset;
    const std::string wrong = checkProblemValues(rec, p, true, &onset);
    if (!wrong.empty()) return ErrorReply(wrong);
    if (!p[0].empty() && p[0] != "0") setFieldProblems(rec, e, ".01", p[0]);
    setFieldProblems(rec, e, ".03", TodayInternal());
    setFieldProblems(rec, e, ".05", p[1]);
    setFieldProblems(rec, e, ".12", p[5]);
    setFieldProblems(rec, e, ".13", onset);
    setFieldProblems(rec, e, ".14", p[4]);
    return CountedReply({ien + "^" + problemId(rec, e)});
}

std::string noteReply(Records &rec, const EntryRef &problem, const EntryRef &note) {
    const std::string number = InternalField(rec, note, ".01");
    return CountedReply(
        {JoinPieces({note.ien(), problem.ien(), number, problemId(rec, problem) + ":" + number})});
}

std::string checkNoteValues(const std::vector<std::string> &p, bool edit) {
    if (p[4].empty()) return "A note needs a narrative.";
    if (p[4].size() > 80) return "A note's narrative holds at most 80 characters.";
    if (!(p[5] == "A" || p[5] == "I" || (edit && p[5].empty())))
        return "The status \"" + p[5] + "\" is neither A nor I.";
    return {};
}

std::string addOrEditNote(Session &s, const std::vector<std::string> &p, bool edit) {
    Globals &g = s.globals();
    Records rec(g, s.dictionary());
    const std::string &problem = p[0];
    const FileDef *problems = s.dictionary().fileByNumber(kProblemProblemsFile);
    const FieldDef *multiple = problems ? problems->field("11") : nullptr;
    const EntryRef pe = problems ? rec.entry(rec.topList(*problems), problem) : EntryRef{};
    if (!multiple || !IsEntryNumber(problem) || !rec.exists(pe))
        return ErrorReply("Problem " + (problem.empty() ? std::string("(none)") : problem) +
                          " does not exist.");
    const std::string wrong = checkNoteValues(p, edit);
    if (!wrong.empty()) return ErrorReply(wrong);
    const ListRef list = rec.subList(pe, *multiple);
    const std::string today = TodayInternal();
    EntryRef ne;
    if (edit) {
        ne = rec.entry(list, p[1]);
        if (!IsEntryNumber(p[1]) || !rec.exists(ne))
            return ErrorReply("Note " + (p[1].empty() ? std::string("(none)") : p[1]) +
                              " of problem " + problem + " does not exist.");
        setFieldProblems(rec, ne, ".03", p[4]);
        if (!p[5].empty()) setFieldProblems(rec, ne, ".04", p[5]);
    } else {
        long long number = 0;
        for (const std::string &ien : rec.entries(list))
            number = std::max(number, LeadingNumber(InternalField(rec, rec.entry(list, ien), ".01"),
                                                     0, LLONG_MAX - 1));
        const std::string ien = rec.nextEntryNumber(list);
        if (ien.empty()) return ErrorReply("The problem holds no more notes.");
        ne = rec.addEntry(list, ien);
        setFieldProblems(rec, ne, ".01", std::to_string(number + 1));
        setFieldProblems(rec, ne, ".03", p[4]);
        setFieldProblems(rec, ne, ".04", p[5]);
        setFieldProblems(rec, ne, ".05", today);
        setFieldProblems(rec, ne, ".06", s.duz);
        setFieldProblems(rec, ne, ".07", s.duz2);
    }
    setFieldProblems(rec, ne, ".08", today);
    setFieldProblems(rec, pe, ".03", today);
    return noteReply(rec, pe, ne);
}

} // namespace

std::string GetProblemsProcedure(Session &s, const Request &r) {
    Globals &g = s.globals();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    Records rec(g, s.dictionary());

    const std::string patient = r.piece(2);
    if (patient.empty()) return ErrorReply("No patient was given for the problem list.");
    if (!IsEntryNumber(patient) || g.data("DPT", {patient, "0"}) == 0)
        return ErrorReply("Patient " + patient + " does not exist.");
    long from = 0, thru = 0;
    const std::string start = r.piece(3), end = r.piece(4);
    if (!start.empty() && !ReadViewDate(start, &from))
        return ErrorReply("Not a date: " + start + ".");
    if (!end.empty() && !ReadViewDate(end, &thru)) return ErrorReply("Not a date: " + end + ".");

    const FileDef *problems = s.dictionary().fileByNumber(kProblemProblemsFile);
    if (!problems) return ErrorReply("NO PROBLEMS FOUND!");
    const ListRef list = rec.topList(*problems);
    std::vector<std::string> records;
    Subs index = list.subs;
    index.insert(index.end(), {"C", patient, ""});
    for (std::string ien = g.order(list.global, index); !ien.empty();
         index.back() = ien, ien = g.order(list.global, index)) {
        const EntryRef p = rec.entry(list, ien);
        if (!rec.exists(p) || InternalField(rec, p, ".02") != patient) continue; // a stale index entry
        if (InternalField(rec, p, ".12") == "I") {
            const long modified = dayOfProblems(InternalField(rec, p, ".03"));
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
    if (action == "A" || action == "E") {
        const bool add = action == "A";
        if (!piecesCountRight(r)) return ErrorReply(kMiscounted);
        std::lock_guard<std::recursive_mutex> lock(s.globals().mutex());
        return add ? addProblem(s, requestPieces(r)) : editProblem(s, requestPieces(r));
    }
    if (action != "D") return ErrorReply("The problem action \"" + action + "\" is not offered.");
    const std::string ien = requestPieces(r)[7];
    if (ien.empty()) return ErrorReply("No problem was named for deletion.");
    Globals &g = s.globals();
    Records rec(g, s.dictionary());
    const FileDef *problems = s.dictionary().fileByNumber(kProblemProblemsFile);
    if (!problems) return ErrorReply("Problem " + ien + " does not exist.");
    const EntryRef p = rec.entry(rec.topList(*problems), ien);
    if (!IsEntryNumber(ien) || !rec.exists(p))
        return ErrorReply("Problem " + ien + " does not exist.");
    rec.removeEntry(p);
    return CountedReply({ien + "^DELETED"});
}

std::string EditNoteProcedure(Session &s, const Request &r) {
    const std::string action = r.piece(2);
    if (action == "A" || action == "E") {
        const bool add = action == "A";
        if (!piecesCountRight(r)) return ErrorReply(kMiscounted);
        std::lock_guard<std::recursive_mutex> lock(s.globals().mutex());
        return addOrEditNote(s, requestPieces(r), !add);
    }
    if (action != "D") return ErrorReply("The note action \"" + action + "\" is not offered.");
    const std::vector<std::string> p = requestPieces(r);
    const std::string &problem = p[0], &note = p[1], &number = p[7];
    if (problem.empty() || note.empty()) return ErrorReply("No note was named for deletion.");
    Globals &g = s.globals();
    Records rec(g, s.dictionary());
    const FileDef *problems = s.dictionary().fileByNumber(kProblemProblemsFile);
    const std::string missing =
        "Note " + (number.empty() ? note : number) + " of problem " + problem + " does not exist.";
    if (!problems || !IsEntryNumber(problem) || !IsEntryNumber(note)) return ErrorReply(missing);
    const EntryRef pe = rec.entry(rec.topList(*problems), problem);
    const FieldDef *multiple = problems->field("11");
    if (!rec.exists(pe) || !multiple) return ErrorReply(missing);
    const EntryRef ne = rec.entry(rec.subList(pe, *multiple), note);
    // The number guards against a note that was replaced since it was listed.
    if (!rec.exists(ne) || (!number.empty() && InternalField(rec, ne, ".01") != number))
        return ErrorReply(missing);
    rec.removeEntry(ne);
    if (const FieldDef *modified = problems->field(".03"))
        rec.setValue(pe, *modified, TodayInternal());
    return CountedReply({note + "^DELETED"});
}

void RegisterProblemProcedures(Server &server) {
    server.registerProcedure("ZOR GETPROBLEMS", GetProblemsProcedure);
    ProcedureOptions write;
    write.transaction = true;
    server.registerProcedure("ZOR EDITPROBLEM", EditProblemProcedure, write);
    server.registerProcedure("ZOR EDITNOTE", EditNoteProcedure, write);
    server.registerProcedure("ZOR GETDIAGNOSISLIST", DiagnosisListProcedure);
}

} // namespace varnix
