// "ZOR CHARTDATA": the chart's history of one patient in one reply.
//
// Request: "ZOR CHARTDATA^<patient>^<option>^<number>^<start>^<end>"
//   patient  entry number in "VA PATIENT" (and the chart files)
//   option   1: the last <number> visits (of those in the date range when
//               dates are given); 2, empty or 0: the visits in the date range
//   number   how many visits option 1 takes: a whole number from 1; 9999
//            (or more) takes them all; empty or 0 takes 10. Option 2 does
//            not read it.
//   start    first day of the range, "mm/dd/yy", "m/d/yy" or "mm/dd/yyyy";
//            empty: from the first visit on
//   end      last day of the range, the whole day included, same forms;
//            empty: up to the last visit
// Two-digit years are read within the century that ends 20 years from now.
//
// Reply: a counted reply of data records, the newest visit first and each
// visit followed by what was recorded at it:
//   <visit date>^VISIT^<visit entry>^<location>^<service category>^<flags>
//        flags: "L" when the visit has lab results, "B" when it has
//        microbiology ("LB" both)
//   <visit date>^LAB^<test>^<V LAB entry>^<result>^<flag>^<units>^<low>^<high>^<specimen>^<result
//   date>
//        the members of a panel follow a heading "<panel> <<PANEL>>" (no
//        entry, no result, the members' specimen) and carry two blanks
//        before their names
//   <visit date>^MEAS^<type>^<value>^<V MEASUREMENT entry>
//        the type by its description ("BLOOD PRESSURE"), else its code
//   <visit date>^POV^<diagnosis>^<provider narrative>
// then
//   TREND^<test>^<number of results>   tests with a numeric result among the
//                                     visits sent, by name, with the number
//                                     of their numeric results
//   SITEP^<lab collect>^<ward collect>^<send patient>^<immediate collect>
//        Y or N each, the flags of the user's division (all N when the site
//        has none); always sent, so the count is at least 1.
// Dates are internal dates with their time. Errors: "-1" and a message for
// a patient who does not exist and for a date or option that cannot be read.
// The user needs the key "ZORTLR" (programmers hold every key).
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>

#include "varnix/procedures/builtin.h"
#include "varnix/procedures/chart.h"
#include "varnix/recordset/recordset.h"
#include "varnix/server/server.h"
#include "varnix/store/text.h"
#include "varnix/procedures/shared.h"
#include "varnix/store/numbers.h"

namespace varnix {

namespace {

int currentYearChart() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm.tm_year + 1900;
}

// "mm/dd/yy", "m/d/yy" or "mm/dd/yyyy" to the internal date YYYMMDD; false
// when the text is no such date.
bool viewDate(const std::string &text, long *internal) {
    const auto parts = SplitPieces(text, '/');
    if (parts.size() != 3) return false;
    for (const auto &p : parts)
        if (!AllDigits(p) || p.size() > 4) return false;
    if (parts[0].size() > 2 || parts[1].size() > 2) return false;
    const int m = std::atoi(parts[0].c_str()), d = std::atoi(parts[1].c_str());
    int y = std::atoi(parts[2].c_str());
    if (parts[2].size() == 2) {
        const int limit = currentYearChart() + 20;
        y += (limit / 100) * 100;
        if (y > limit) y -= 100;
    } else if (parts[2].size() != 4) {
        return false;
    }
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1700 || y > 2699 || m < 1 || m > 12 || d < 1 || d > days[m - 1]) return false;
    if (m == 2 && d == 29 && !(y % 4 == 0 && (y % 100 != 0 || y % 400 == 0))) return false;
    *internal = static_cast<long>(y - 1700) * 10000 + m * 100 + d;
    return true;
}

struct ChartVisit {
    std::string ien;
    std::string date; // internal date and time as stored
    double sortKey = 0;
    std::string node;
};


// The .01 of the entry a pointer names, or "" when there is none.
std::string pointedName(Globals &g, const Dictionary &dd, const std::string &fileNumber,
                        const std::string &ien) {
    const FileDef *file = dd.fileByNumber(fileNumber);
    if (!file || ien.empty()) return {};
    return Piece(EntryNode(g, file, ien, "0"), '^', 1);
}

// The patient's visits from day `from` through day `thru` (0: open), the
// newest first.
std::vector<ChartVisit> visitsOf(Globals &g, const Dictionary &dd, const std::string &patient, long from,
                            long thru) {
    const FileDef *visits = dd.fileByNumber("9000010");
    std::vector<ChartVisit> chosen;
    for (const auto &ien : IndexedEntries(g, visits, "C", patient)) {
        ChartVisit v;
        v.ien = ien;
        v.node = EntryNode(g, visits, ien, "0");
        if (Piece(v.node, '^', 5) != patient) continue; // a stale index entry
        v.date = Piece(v.node, '^', 1);
        v.sortKey = std::atof(v.date.c_str());
        const long day = static_cast<long>(ClampedInteger(v.sortKey, LONG_MIN, LONG_MAX));
        if (day <= 0) continue;
        if (from && day < from) continue;
        if (thru && day > thru) continue;
        chosen.push_back(std::move(v));
    }
    std::sort(chosen.begin(), chosen.end(), [](const ChartVisit &a, const ChartVisit &b) {
        if (a.sortKey != b.sortKey) return a.sortKey > b.sortKey;
        return std::atof(a.ien.c_str()) > std::atof(b.ien.c_str());
    });
    return chosen;
}

bool numericResult(const std::string &s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '<' || s[i] == '>')) ++i;
    if (i < s.size() && s[i] == '-') ++i;
    return i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) ||
                            (s[i] == '.' && i + 1 < s.size() &&
                             std::isdigit(static_cast<unsigned char>(s[i + 1]))));
}

std::string chartData(Session &s, const Request &r) {
    Globals &g = s.globals();
    const Dictionary &dd = s.dictionary();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());

    const std::string patient = r.piece(2);
    if (patient.empty()) return ErrorReply("No patient was given for the chart data.");
    if (!PatientExists(g, dd, patient))
        return ErrorReply("Patient " + patient + " does not exist.");

    const std::string option = r.piece(3);
    if (option != "1" && option != "2" && option != "0" && !option.empty())
        return ErrorReply("Unknown chart view option " + option + ".");
    const bool lastVisits = option == "1";
    long wanted = 10;
    if (lastVisits) {
        const std::string n = r.piece(4);
        if (!n.empty() && !AllDigits(n)) return ErrorReply("Not a number of visits: " + n + ".");
        if (!n.empty() && n.size() < 10 && std::atol(n.c_str()) > 0) wanted = std::atol(n.c_str());
        if (n.size() >= 10) wanted = 9999;
    }
    long from = 0, thru = 0;
    const std::string start = r.piece(5), end = r.piece(6);
    if (!start.empty() && !viewDate(start, &from)) return ErrorReply("Not a date: " + start + ".");
    if (!end.empty() && !viewDate(end, &thru)) return ErrorReply("Not a date: " + end + ".");

    const FileDef *labs = dd.fileByNumber("9000010.09");
    const FileDef *micro = dd.fileByNumber("9000010.25");
    const FileDef *meas = dd.fileByNumber("9000010.01");
    const FileDef *povs = dd.fileByNumber("9000010.07");

    std::vector<ChartVisit> chosen = visitsOf(g, dd, patient, from, thru);
    if (lastVisits && wanted < 9999 && chosen.size() > static_cast<size_t>(wanted))
        chosen.resize(static_cast<size_t>(wanted));

    std::vector<std::string> records;
    std::map<std::string, int> trendCounts;
    for (const auto &v : chosen) {
        const auto labEntries = IndexedEntries(g, labs, "AD", v.ien);
        const auto microEntries = IndexedEntries(g, micro, "AD", v.ien);
        std::string flags;
        if (!labEntries.empty()) flags += 'L';
        if (!microEntries.empty()) flags += 'B';
        const std::string location = pointedName(g, dd, "9001007", Piece(v.node, '^', 22));
        records.push_back(
            JoinPieces({v.date, "VISIT", v.ien, location, Piece(v.node, '^', 7), flags}));

        std::string panel;
        for (const auto &ien : labEntries) {
            const std::string n = EntryNode(g, labs, ien, "0");
            const std::string resultDate = Piece(EntryNode(g, labs, ien, "12"), '^', 1);
            const std::string memberOf = Piece(n, '^', 10);
            std::string test = Piece(n, '^', 1);
            if (!memberOf.empty()) {
                if (memberOf != panel)
                    records.push_back(JoinPieces({v.date, "LAB", memberOf + " <<PANEL>>", "", "",
                                                  "", "", "", "", Piece(n, '^', 9), resultDate}));
                test = "  " + test;
            }
            panel = memberOf;
            const std::string result = Piece(n, '^', 4);
            if (numericResult(result)) ++trendCounts[Piece(n, '^', 1)];
            records.push_back(
                JoinPieces({v.date, "LAB", test, ien, result, Piece(n, '^', 5), Piece(n, '^', 6),
                            Piece(n, '^', 7), Piece(n, '^', 8), Piece(n, '^', 9), resultDate}));
        }
        for (const auto &ien : IndexedEntries(g, meas, "AD", v.ien)) {
            const std::string n = EntryNode(g, meas, ien, "0");
            // The type by its description ("BLOOD PRESSURE"), as the chart's
            // graphs read it; its code when it has none.
            std::string type;
            if (const FileDef *types = dd.fileByNumber("9999999.07");
                types && !Piece(n, '^', 1).empty()) {
                const std::string zero = EntryNode(g, types, Piece(n, '^', 1), "0");
                type = Piece(zero, '^', 2).empty() ? Piece(zero, '^', 1) : Piece(zero, '^', 2);
            }
            records.push_back(JoinPieces({v.date, "MEAS", type, Piece(n, '^', 4), ien}));
        }
        for (const auto &ien : IndexedEntries(g, povs, "AD", v.ien)) {
            const std::string n = EntryNode(g, povs, ien, "0");
            records.push_back(JoinPieces({v.date, "POV", Piece(n, '^', 1), Piece(n, '^', 4)}));
        }
    }
    for (const auto &[test, count] : trendCounts)
        records.push_back(JoinPieces({"TREND", test, std::to_string(count)}));

    std::string flags = "N^N^N^N";
    if (const FileDef *site = dd.fileByNumber("90093")) {
        const auto entries = IndexedEntries(g, site, "B", s.duz2);
        if (!entries.empty()) {
            const std::string n = EntryNode(g, site, entries.front(), "0");
            std::vector<std::string> yn;
            for (int p = 2; p <= 5; ++p)
                yn.push_back(Piece(n, '^', p) == "Y" ? "Y" : "N");
            flags = JoinPieces(yn);
        }
    }
    records.push_back("SITEP^" + flags);
    return CountedReply(records);
}

// "SC:MIC|ZORSC1" of "V MICROBIOLOGY": a patient's cultures, for holders of
// the key "ZORLM" (and programmers). Start is the patient; Finish is five
// parts joined by "`":
//   1 start  first day of the range (as "ZOR CHARTDATA" reads it; empty: open)
//   2 end    last day of the range, the whole day included (empty: open)
//   3 number how many visits option 1 takes (as "ZOR CHARTDATA"; 9999 all)
//   4 status "1" lists only resulted cultures (status R); "0" or empty all
//   5 option 1: the last <number> visits with cultures in the range;
//            2, 0 or empty: every visit in the range
// The entries come visit by visit, the newest visit first; within a visit
// by culture, then organism, then entry number (so the drugs of one organism
// stay together in the order they were filed).
bool microbiologyWalk(const ScreenedWalk &w, std::vector<std::string> &iens, std::string &error) {
    Globals &g = w.ctx.globals;
    const Dictionary &dd = w.ctx.dictionary;
    if (w.file.number != "9000010.25") {
        error = "The microbiology index serves only V MICROBIOLOGY.";
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    if (!PatientExists(g, dd, w.start)) {
        error = "Patient " + w.start + " does not exist.";
        return false;
    }
    const std::string start = Piece(w.finish, '`', 1), end = Piece(w.finish, '`', 2);
    long from = 0, thru = 0;
    for (const auto &[text, day] : {std::pair{start, &from}, std::pair{end, &thru}})
        if (!text.empty() && !viewDate(text, day)) {
            error = "Not a date: " + text + ".";
            return false;
        }
    const std::string number = Piece(w.finish, '`', 3), status = Piece(w.finish, '`', 4),
                      option = Piece(w.finish, '`', 5);
    if (!number.empty() && !AllDigits(number)) {
        error = "Not a number of visits: " + number + ".";
        return false;
    }
    if (status != "" && status != "0" && status != "1") {
        error = "Unknown culture status choice " + status + ".";
        return false;
    }
    if (option != "" && option != "0" && option != "1" && option != "2") {
        error = "Unknown microbiology view option " + option + ".";
        return false;
    }
    long wanted = 10;
    if (!number.empty() && number.size() < 10 && std::atol(number.c_str()) > 0)
        wanted = std::atol(number.c_str());
    if (number.size() >= 10) wanted = 9999;

    struct Culture {
        std::string ien, culture, organism;
    };
    long visitsTaken = 0;
    for (const auto &v : visitsOf(g, dd, w.start, from, thru)) {
        std::vector<Culture> cultures;
        for (const auto &ien : IndexedEntries(g, &w.file, "AD", v.ien)) {
            const std::string zero = EntryNode(g, &w.file, ien, "0");
            if (Piece(zero, '^', 2) != w.start) continue; // a stale index entry
            if (status == "1" && Piece(EntryNode(g, &w.file, ien, "11"), '^', 9) != "R") continue;
            cultures.push_back({ien, Piece(zero, '^', 1), Piece(zero, '^', 4)});
        }
        if (cultures.empty()) continue;
        if (option == "1" && wanted < 9999 && visitsTaken >= wanted) break;
        ++visitsTaken;
        std::stable_sort(cultures.begin(), cultures.end(), [](const Culture &a, const Culture &b) {
            if (a.culture != b.culture) return a.culture < b.culture;
            return a.organism < b.organism;
        });
        for (const auto &c : cultures)
            iens.push_back(c.ien);
    }
    return true;
}

} // namespace

bool ReadViewDate(const std::string &text, long *internal) {
    return viewDate(text, internal);
}

void RegisterChartProcedures(Server &server) {
    server.registerProcedure("ZOR CHARTDATA", chartData);
    RegisterScreenedXRef("MIC", "ZORSC1", microbiologyWalk);
}

} // namespace varnix
