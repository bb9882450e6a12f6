// The chart's lists beside the visit history: patient education and
// radiology (screened cross-references of "V PATIENT ED" and "V RADIOLOGY"),
// appointments, and the immunization history and forecast.
//
// "SC:VED|ZORSC2" (V PATIENT ED, key "ZORTEP") and "SC:RAD|ZORSC1"
// (V RADIOLOGY, key "ZORTXR"): Start is the patient, Finish the data view
// "start`end`number`0`2". Start and end are days, "mm/dd/yy", "m/d/yy",
// "mm/dd/yyyy" or internal (YYYMMDD); the end day is included; an empty one
// leaves that side open. The other pieces are not read. The entries come
// visit by visit, the newest visit first, each visit's in entry order.
//
// The three procedures answer in the last-record form: record 1 is the number
// of the last record to read (records 2 to N), "1" when there is no data,
// record 2 then holding a text to show instead; "-1" and a message on error.
//
// "ZOR GET SD APPT DATA^<patient>^<start>^<end>" (key "ZORTAP"): the
// appointments from the start day through the end day, and every coming
// one, the latest first: date ("mm/dd/yyyy"), time ("hh:mm"), clinic,
// length ("<n> MINUTES"), type.
//
// "ZOR GET IMM HISTORY DATA^<patient>": the immunizations and skin tests
// given at the patient's visits, the newest first:
//   1 date given "mm/dd/yyyy@hh:mm" (the visit's; no "@" without a time)
//   2 "<series>-<short name>" (the name alone without a series), or the skin test
//   3 reaction   4 skin-test result   5 location (the visit's clinic)
//   6 reading    7 date read "mm/dd/yyyy"   8 vaccine or skin-test name
//   9 IMMUNIZATION or SKIN TEST entry   10 visit   11 "I" or "S"
//   12 V IMMUNIZATION or V SKIN TEST entry   13 encounter provider
//   14 the date given in internal form
//
// "ZOR GET IMM FORECAST DATA^<patient>": the immunizations the patient is
// due for ("ZOR IMMUNIZATION FORECAST"), the earliest first: immunization,
// due status, date required ("mm/dd/yyyy"), short name, series,
// IMMUNIZATION entry.
#include "varnix/procedures/lists.h"

#include "varnix/procedures/builtin.h"
#include "varnix/recordset/recordset.h"
#include "varnix/server/server.h"
#include "varnix/store/text.h"
#include "varnix/procedures/shared.h"
#include "varnix/store/numbers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace varnix {

namespace {

std::tm localNow() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm;
}

// A day of the data view: "mm/dd/yy", "m/d/yy", "mm/dd/yyyy" or internal
// YYYMMDD (a time after it is ignored); false when the text is no such day.
bool viewDay(const std::string &text, long *day) {
    const std::string whole = text.substr(0, text.find('.'));
    if (whole.size() == 7 && AllDigits(whole) && whole == text.substr(0, 7)) {
        const long v = std::atol(whole.c_str());
        const int m = static_cast<int>(v / 100 % 100), d = static_cast<int>(v % 100);
        if (m < 1 || m > 12 || d < 1 || d > 31) return false;
        *day = v;
        return true;
    }
    const auto parts = SplitPieces(text, '/');
    if (parts.size() != 3) return false;
    for (const auto &p : parts)
        if (!AllDigits(p)) return false;
    if (parts[0].size() > 2 || parts[1].size() > 2) return false;
    const int m = std::atoi(parts[0].c_str()), d = std::atoi(parts[1].c_str());
    int y = std::atoi(parts[2].c_str());
    if (parts[2].size() == 2) {
        const int limit = localNow().tm_year + 1900 + 20;
        y += (limit / 100) * 100;
        if (y > limit) y -= 100;
    } else if (parts[2].size() != 4) {
        return false;
    }
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1700 || y > 2699 || m < 1 || m > 12 || d < 1 || d > days[m - 1]) return false;
    *day = static_cast<long>(y - 1700) * 10000 + m * 100 + d;
    return true;
}

// Internal date and time to "mm/dd/yyyy", with "@hh:mm" when `withTime` and
// the date has a time; the text unchanged when it is no internal date.
std::string displayDate(const std::string &internal, bool withTime) {
    const std::string day = internal.substr(0, internal.find('.'));
    if (day.size() != 7 || !AllDigits(day)) return internal;
    const long v = std::atol(day.c_str());
    char out[32];
    std::snprintf(out, sizeof out, "%02ld/%02ld/%04ld", v / 100 % 100, v % 100, v / 10000 + 1700);
    std::string text = out;
    const size_t dot = internal.find('.');
    if (withTime && dot != std::string::npos) {
        std::string hhmm = internal.substr(dot + 1, 4);
        hhmm.resize(4, '0');
        text += "@" + hhmm.substr(0, 2) + ":" + hhmm.substr(2, 2);
    }
    return text;
}

std::string timeOf(const std::string &internal) {
    const size_t dot = internal.find('.');
    if (dot == std::string::npos) return {};
    std::string hhmm = internal.substr(dot + 1, 4);
    hhmm.resize(4, '0');
    return hhmm.substr(0, 2) + ":" + hhmm.substr(2, 2);
}

// Now as an internal date and time.
double internalNow() {
    const std::tm tm = localNow();
    const long day =
        static_cast<long>(tm.tm_year + 1900 - 1700) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
    return day + (tm.tm_hour * 100 + tm.tm_min) / 10000.0;
}


std::string nameOf(Globals &g, const Dictionary &dd, const std::string &fileNumber,
                   const std::string &ien) {
    return Piece(EntryNode(g, dd.fileByNumber(fileNumber), ien, "0"), '^', 1);
}

// The text of a code of a set-of-codes field; the code itself when the
// field does not list it.
std::string codeTextLists(const FileDef *file, const std::string &field, const std::string &code) {
    if (!file || code.empty()) return code;
    const FieldDef *f = file->field(field);
    if (!f) return code;
    for (const auto &[c, text] : f->codes)
        if (c == code) return text;
    return code;
}

struct ListsVisit {
    std::string ien;
    std::string date; // internal, with its time
    std::string node;
};

// The patient's visit `ien` (empty date when it is not the patient's).
ListsVisit visitOf(Globals &g, const Dictionary &dd, const std::string &ien,
              const std::string &patient) {
    ListsVisit v;
    v.ien = ien;
    v.node = EntryNode(g, dd.fileByNumber("9000010"), ien, "0");
    if (Piece(v.node, '^', 5) == patient) v.date = Piece(v.node, '^', 1);
    return v;
}

std::string visitLocation(Globals &g, const Dictionary &dd, const ListsVisit &v) {
    std::string place = nameOf(g, dd, "9001007", Piece(v.node, '^', 22));
    if (place.empty()) place = nameOf(g, dd, "4", Piece(v.node, '^', 6));
    return place;
}

// The last-record form: N = the number of the last record.
std::string lastRecordReply(const std::vector<std::string> &records, const std::string &none) {
    if (records.empty()) return CountedReply({none});
    std::string out = std::to_string(records.size() + 1);
    out += kRecordSep;
    for (const auto &r : records) {
        out += r;
        out += kRecordSep;
    }
    return out;
}

// A walk over the entries of one visit file for one patient in a data view.
bool visitFileWalk(const ScreenedWalk &w, std::vector<std::string> &iens, std::string &error,
                   const char *fileNumber, const char *index) {
    Globals &g = w.ctx.globals;
    const Dictionary &dd = w.ctx.dictionary;
    if (w.file.number != fileNumber) {
        error = std::string("The index ") + index + " serves only " +
                (dd.fileByNumber(fileNumber) ? dd.fileByNumber(fileNumber)->name : "") + ".";
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    if (!PatientExists(g, dd, w.start)) {
        error = "Patient " + w.start + " does not exist.";
        return false;
    }
    long from = 0, thru = 0;
    for (int p : {1, 2}) {
        const std::string text = Piece(w.finish, '`', p);
        if (!text.empty() && !viewDay(text, p == 1 ? &from : &thru)) {
            error = "Not a date: " + text + ".";
            return false;
        }
    }
    struct Found {
        double when;
        double visit;
        double entry;
        std::string ien;
    };
    std::vector<Found> found;
    for (const auto &ien : IndexedEntries(g, &w.file, "C", w.start)) {
        const std::string zero = EntryNode(g, &w.file, ien, "0");
        if (Piece(zero, '^', 2) != w.start) continue; // a stale index entry
        const ListsVisit v = visitOf(g, dd, Piece(zero, '^', 3), w.start);
        const double when = std::atof(v.date.c_str());
        const long day = static_cast<long>(ClampedInteger(when, LONG_MIN, LONG_MAX));
        if (day <= 0 || (from && day < from) || (thru && day > thru)) continue;
        found.push_back({when, std::atof(v.ien.c_str()), std::atof(ien.c_str()), ien});
    }
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        if (a.when != b.when) return a.when > b.when;
        if (a.visit != b.visit) return a.visit > b.visit;
        return a.entry < b.entry;
    });
    for (const auto &f : found)
        iens.push_back(f.ien);
    return true;
}

std::string appointments(Session &s, const Request &r) {
    Globals &g = s.globals();
    const Dictionary &dd = s.dictionary();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    const std::string patient = r.piece(2);
    if (!PatientExists(g, dd, patient))
        return ErrorReply("Patient " + patient + " does not exist.");
    long from = 0, thru = 0;
    for (size_t p : {3u, 4u}) {
        const std::string text = r.piece(p);
        if (!text.empty() && !viewDay(text, p == 3 ? &from : &thru))
            return ErrorReply("Not a date: " + text + ".");
    }
    const FileDef *file = dd.fileByNumber("90097");
    const double now = internalNow();
    std::vector<std::pair<double, std::string>> found;
    for (const auto &ien : IndexedEntries(g, file, "B", patient)) {
        const std::string zero = EntryNode(g, file, ien, "0");
        if (Piece(zero, '^', 1) != patient) continue;
        const double when = std::atof(Piece(zero, '^', 2).c_str());
        const long day = static_cast<long>(ClampedInteger(when, LONG_MIN, LONG_MAX));
        if (day <= 0 || (from && day < from)) continue;
        if (thru && day > thru && when <= now) continue;
        found.emplace_back(when, zero);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<std::string> records;
    for (const auto &[when, zero] : found) {
        const std::string date = Piece(zero, '^', 2);
        const std::string length = Piece(zero, '^', 4);
        records.push_back(JoinPieces({displayDate(date, false), timeOf(date),
                                      nameOf(g, dd, "9001007", Piece(zero, '^', 3)),
                                      length.empty() ? "" : length + " MINUTES",
                                      codeTextLists(file, ".05", Piece(zero, '^', 5))}));
    }
    return lastRecordReply(records, "No Appointments Found");
}

std::string immunizationHistory(Session &s, const Request &r) {
    Globals &g = s.globals();
    const Dictionary &dd = s.dictionary();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    const std::string patient = r.piece(2);
    if (!PatientExists(g, dd, patient))
        return ErrorReply("Patient " + patient + " does not exist.");
    struct Given {
        double when;
        int kind; // 0 immunization, 1 skin test
        double entry;
        std::string record;
    };
    std::vector<Given> given;
    const FileDef *imms = dd.fileByNumber("9000010.11");
    for (const auto &ien : IndexedEntries(g, imms, "C", patient)) {
        const std::string zero = EntryNode(g, imms, ien, "0");
        if (Piece(zero, '^', 2) != patient) continue;
        const ListsVisit v = visitOf(g, dd, Piece(zero, '^', 3), patient);
        if (v.date.empty()) continue;
        const std::string imm = Piece(zero, '^', 1);
        const std::string immNode = EntryNode(g, dd.fileByNumber("9001003"), imm, "0");
        const std::string shortName = Piece(immNode, '^', 2);
        const std::string series = Piece(zero, '^', 4);
        const std::string reaction = Piece(zero, '^', 6);
        given.push_back(
            {std::atof(v.date.c_str()), 0, std::atof(ien.c_str()),
             JoinPieces(
                 {displayDate(v.date, true), series.empty() ? shortName : series + "-" + shortName,
                  reaction.empty() || reaction == "0" ? "" : codeTextLists(imms, ".06", reaction), "",
                  visitLocation(g, dd, v), "", "", Piece(immNode, '^', 1), imm, v.ien, "I", ien,
                  nameOf(g, dd, "200", Piece(EntryNode(g, imms, ien, "12"), '^', 2)), v.date})});
    }
    const FileDef *skins = dd.fileByNumber("9000010.12");
    for (const auto &ien : IndexedEntries(g, skins, "C", patient)) {
        const std::string zero = EntryNode(g, skins, ien, "0");
        if (Piece(zero, '^', 2) != patient) continue;
        const ListsVisit v = visitOf(g, dd, Piece(zero, '^', 3), patient);
        if (v.date.empty()) continue;
        const std::string test = Piece(zero, '^', 1);
        const std::string name = nameOf(g, dd, "9001004", test);
        given.push_back(
            {std::atof(v.date.c_str()), 1, std::atof(ien.c_str()),
             JoinPieces({displayDate(v.date, true), name, "",
                         codeTextLists(skins, ".04", Piece(zero, '^', 4)), visitLocation(g, dd, v),
                         Piece(zero, '^', 5), displayDate(Piece(zero, '^', 6), false), name, test,
                         v.ien, "S", ien,
                         nameOf(g, dd, "200", Piece(EntryNode(g, skins, ien, "12"), '^', 2)), v.date})});
    }
    std::sort(given.begin(), given.end(), [](const Given &a, const Given &b) {
        if (a.when != b.when) return a.when > b.when;
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.entry < b.entry;
    });
    std::vector<std::string> records;
    for (const auto &x : given)
        records.push_back(x.record);
    return lastRecordReply(records, "No Immunization Or Skin Test History On File");
}

std::string immunizationForecast(Session &s, const Request &r) {
    Globals &g = s.globals();
    const Dictionary &dd = s.dictionary();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    const std::string patient = r.piece(2);
    if (!PatientExists(g, dd, patient))
        return ErrorReply("Patient " + patient + " does not exist.");
    const FileDef *file = dd.fileByNumber("90096");
    std::vector<std::pair<double, std::string>> due;
    for (const auto &ien : IndexedEntries(g, file, "B", patient)) {
        const std::string zero = EntryNode(g, file, ien, "0");
        if (Piece(zero, '^', 1) != patient) continue;
        const std::string imm = Piece(zero, '^', 2);
        const std::string immNode = EntryNode(g, dd.fileByNumber("9001003"), imm, "0");
        due.emplace_back(
            std::atof(Piece(zero, '^', 4).c_str()),
            JoinPieces({Piece(immNode, '^', 1), codeTextLists(file, ".03", Piece(zero, '^', 3)),
                        displayDate(Piece(zero, '^', 4), false), Piece(immNode, '^', 2),
                        Piece(zero, '^', 5), imm}));
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<std::string> records;
    for (const auto &d : due)
        records.push_back(d.second);
    return lastRecordReply(records, "No Immunizations Are Due");
}

} // namespace

void RegisterListProcedures(Server &server) {
    server.registerProcedure("ZOR GET SD APPT DATA", appointments);
    server.registerProcedure("ZOR GET IMM HISTORY DATA", immunizationHistory);
    server.registerProcedure("ZOR GET IMM FORECAST DATA", immunizationForecast);
    RegisterScreenedXRef(
        "VED", "ZORSC2",
        [](const ScreenedWalk &w, std::vector<std::string> &iens, std::string &error) {
            return visitFileWalk(w, iens, error, "9000010.16", "SC:VED|ZORSC2");
        });
    RegisterScreenedXRef(
        "RAD", "ZORSC1",
        [](const ScreenedWalk &w, std::vector<std::string> &iens, std::string &error) {
            return visitFileWalk(w, iens, error, "9000010.22", "SC:RAD|ZORSC1");
        });
}

} // namespace varnix
