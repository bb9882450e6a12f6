// "ZOR GETINTERIMLABS" and "ZOR GETMYLABS": lab results for a date range,
// laid out as the lines of a report.
//
// Request: "ZOR GETINTERIMLABS^<patient>^<end>^<start>" (the end first):
//   the patient's results whose visit falls on a day from start to end.
// Request: "ZOR GETMYLABS^<user name>^<start>^<end>": the results whose
//   ordering provider is the signed-on user, grouped by patient. A name
//   that is not the signed-on user's is refused: nobody lists another
//   user's patients by sending a name.
// Dates: internal dates (YYYMMDD, a time after "." is ignored) or
// "mm/dd/yy", "mm/dd/yyyy".
//
// Reply: a counted reply of report lines, newest visit first:
//   "Patient: <name>"                         (my labs: before a patient's results)
//   "<mm/dd/yy hh:mm> Accession <acc> Specimen <specimen>"
//   "  <test> <result> <flag> <units> <low-high>", in columns
// A range without results gives the count 0; errors "-1" and a text.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "varnix/procedures/builtin.h"
#include "varnix/procedures/chart.h"
#include "varnix/procedures/interimlabs.h"
#include "varnix/procedures/people.h"
#include "varnix/server/reply.h"
#include "varnix/server/server.h"
#include "varnix/procedures/shared.h"

namespace varnix {

namespace {


bool rangeDate(const std::string &text, long *day) {
    const std::string whole = text.substr(0, text.find('.'));
    if (whole.size() == 7 && std::all_of(whole.begin(), whole.end(), ::isdigit)) {
        *day = std::atol(whole.c_str());
        return true;
    }
    return ReadViewDate(text, day);
}

// "3261204.1645" as "12/04/26 16:45".
std::string shownInterimlabs(const std::string &internal) {
    const long day = std::atol(internal.substr(0, 7).c_str());
    std::string time = internal.size() > 8 ? internal.substr(8) : "";
    time.resize(4, '0');
    char out[32];
    std::snprintf(out, sizeof out, "%02ld/%02ld/%02ld %s:%s", day / 100 % 100, day % 100,
                  (day / 10000 + 1700) % 100, time.substr(0, 2).c_str(), time.substr(2, 2).c_str());
    return out;
}

struct Result {
    std::string visit, visitDate, patient;
    std::string node0;
};

// The lines of the results, newest visit first, a heading per visit.
void layOut(const std::vector<Result> &results, std::vector<std::string> &lines) {
    std::string lastVisit;
    for (const Result &r : results) {
        const std::string &n = r.node0;
        if (r.visit != lastVisit) {
            lines.push_back(shownInterimlabs(r.visitDate) + " Accession LB " + r.visitDate.substr(1, 6) +
                            " " + r.visit + " Specimen " + Piece(n, '^', 9));
            lastVisit = r.visit;
        }
        const std::string low = Piece(n, '^', 7), high = Piece(n, '^', 8);
        std::string range = low;
        if (!high.empty()) range += "-" + high;
        char line[160];
        std::snprintf(line, sizeof line, "  %-24.24s %-10.10s %-2.2s %-8.8s %s",
                      Piece(n, '^', 1).c_str(), Piece(n, '^', 4).c_str(),
                      Piece(n, '^', 5).c_str(), Piece(n, '^', 6).c_str(), range.c_str());
        std::string text = line;
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        lines.push_back(text);
    }
}

// The patient's results with their visit's day from `from` to `thru`.
std::vector<Result> resultsOf(Globals &g, const Dictionary &dd, const std::string &patient,
                              long from, long thru, const std::string &orderedBy) {
    std::vector<Result> out;
    const FileDef *labs = dd.fileByNumber("9000010.09");
    const FileDef *visits = dd.fileByNumber("9000010");
    if (!labs || !visits) return out;
    for (const std::string &ien : IndexedEntries(g, labs, "C", patient)) {
        Result r;
        r.node0 = EntryNode(g, labs, ien, "0");
        if (!orderedBy.empty() && Piece(EntryNode(g, labs, ien, "12"), '^', 2) != orderedBy) continue;
        r.visit = Piece(r.node0, '^', 3);
        r.visitDate = Piece(EntryNode(g, visits, r.visit, "0"), '^', 1);
        const long day = std::atol(r.visitDate.substr(0, 7).c_str());
        if (day < from || day > thru) continue;
        r.patient = patient;
        out.push_back(r);
    }
    std::stable_sort(out.begin(), out.end(), [](const Result &a, const Result &b) {
        if (a.visitDate != b.visitDate) return a.visitDate > b.visitDate;
        return std::atol(a.visit.c_str()) < std::atol(b.visit.c_str());
    });
    return out;
}

} // namespace

std::string InterimLabsProcedure(Session &s, const Request &r) {
    Globals &g = s.globals();
    const Dictionary &dd = s.dictionary();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    const std::string patient = r.piece(2);
    const FileDef *patients = dd.fileByNumber("2");
    if (patient.empty() || !patients || EntryNode(g, patients, patient, "0").empty())
        return ErrorReply("Patient " + patient + " does not exist.");
    long from = 0, thru = 0;
    if (!rangeDate(r.piece(3), &thru)) return ErrorReply("Not a date: " + r.piece(3) + ".");
    if (!rangeDate(r.piece(4), &from)) return ErrorReply("Not a date: " + r.piece(4) + ".");
    std::vector<std::string> lines;
    layOut(resultsOf(g, dd, patient, from, thru, ""), lines);
    return CountedReply(lines);
}

std::string MyLabsProcedure(Session &s, const Request &r) {
    Globals &g = s.globals();
    const Dictionary &dd = s.dictionary();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    if (r.piece(2) != UserName(g, s.duz))
        return ErrorReply("Results are listed for the signed-on user only.");
    long from = 0, thru = 0;
    if (!rangeDate(r.piece(3), &from)) return ErrorReply("Not a date: " + r.piece(3) + ".");
    if (!rangeDate(r.piece(4), &thru)) return ErrorReply("Not a date: " + r.piece(4) + ".");
    const FileDef *labs = dd.fileByNumber("9000010.09");
    const FileDef *patients = dd.fileByNumber("2");
    if (!labs || !patients) return CountedReply({});
    // The patients with a result ordered by the user, by name.
    std::map<std::string, std::string> byName;
    Subs subs = labs->rootSubs;
    subs.push_back("C");
    subs.push_back("");
    for (std::string p = g.order(labs->global, subs); !p.empty();
         subs.back() = p, p = g.order(labs->global, subs))
        byName[Piece(EntryNode(g, patients, p, "0"), '^', 1) + "\x01" + p] = p;
    std::vector<std::string> lines;
    for (const auto &[key, patient] : byName) {
        const std::vector<Result> results = resultsOf(g, dd, patient, from, thru, s.duz);
        if (results.empty()) continue;
        lines.push_back("Patient: " + key.substr(0, key.find('\x01')));
        layOut(results, lines);
    }
    return CountedReply(lines);
}

void RegisterInterimLabProcedures(Server &server) {
    server.registerProcedure("ZOR GETINTERIMLABS", InterimLabsProcedure);
    server.registerProcedure("ZOR GETMYLABS", MyLabsProcedure);
}

} // namespace varnix
