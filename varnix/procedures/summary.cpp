// The chart's summaries of one patient: "ZOR GETHSDATA" (the health summary
// of a type), "ZOR GETTARSELDATA" (the women's health screenings) and
// "ZOR RXALLERGY DATA" (the pharmacy's allergy list).
//
// "ZOR GETHSDATA^<patient>^<type>" (key "ZORHSD")
//   type  entry number in "HEALTH SUMMARY TYPE"
// Reply: a counted reply, one line of the summary a record. The type's name
// chooses the sections: every type begins with the patient's demographics;
// "ADULT REGULAR" (and the types whose names begin with it, other than
// "... - BRIEF") has the active problems, the last measurements, the recent
// labs and the medications; "DIABETES" the problems, blood pressure and
// weight, and the diabetes labs with their history; "PEDIATRIC" the growth
// measurements of the last visits; "WOMENS HEALTH" the screenings; a type of
// another name the problems, measurements and labs. Medications are listed
// only where the server keeps a "V MEDICATION" file. An unknown patient or
// type gets "-1" and a message.
//
// "ZOR GETTARSELDATA^<patient>" (key "ZORTARSELD")
// Reply: a counted reply of the lines of the women's health summary: a
// heading, then one line per screening, newest first (procedure, date done,
// result, next due), all in fixed columns. A patient without screenings gets
// a count of 0; an unknown patient "-1" and a message.
//
// "ZOR RXALLERGY DATA^<patient>"
// Reply: record 1 is the number of the last allergy record, one more than
// the number of allergies; records 2 on are the allergies:
//   <agent>^<type>^<status>^<reaction>^<mechanism>^<observed/historical>
//       ^<mechanism of reaction>^<signs/symptoms>
// A patient without allergies gets "1" and a record that says why ("NO KNOWN
// ALLERGIES" when that was recorded, "NO ALLERGY ASSESSMENT" when nothing
// was); an unknown patient "-1" and a message.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <set>

#include "varnix/procedures/builtin.h"
#include "varnix/procedures/summary.h"
#include "varnix/recordset/records.h"
#include "varnix/server/server.h"
#include "varnix/procedures/shared.h"

namespace varnix {

namespace {

constexpr const char *kTypeSummaryFile = "9001008";
constexpr const char *kWomensFile = "90461";
constexpr const char *kAllergyFile = "90462";
constexpr const char *kProblemSummaryFile = "9000011";
constexpr const char *kDiagnosisSummaryFile = "80";
constexpr const char *kVisitSummaryFile = "9000010";
constexpr const char *kMeasurementSummaryFile = "9000010.01";
constexpr const char *kLabFile = "9000010.09";
constexpr const char *kMeasurementTypeFile = "9999999.07";


// A stored value made safe for a record: none of the reply's separators.
std::string cleanSummary(std::string v) {
    for (char &c : v)
        if (c == '^' || c == kRecordSep || c == kEndByte || c == '\0') c = ' ';
    return v;
}

// "mm/dd/yy" of an internal date; "" for none.
std::string shownSummary(const std::string &internal) {
    const long day = std::atol(internal.c_str());
    if (day <= 0) return {};
    char out[16];
    std::snprintf(out, sizeof out, "%02ld/%02ld/%02ld", day / 100 % 100, day % 100,
                  (day / 10000 + 1700) % 100);
    return out;
}

// The text padded with blanks (or cut) to a width.
std::string col(const std::string &text, size_t width) {
    std::string out = text.substr(0, width);
    out.resize(width, ' ');
    return out;
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::string codeTextSummary(const FileDef *file, const char *field, const std::string &code) {
    const FieldDef *f = file ? file->field(field) : nullptr;
    return f ? f->codeText(code) : code;
}

long todayInternal() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return static_cast<long>(tm.tm_year + 200) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

// Age in whole years on the internal date `on` of someone born on `born`.
long ageOnSummary(long born, long on) {
    long years = on / 10000 - born / 10000;
    if (on % 10000 < born % 10000) --years;
    return years;
}

// ---- the health summary's sections -------------------------------------------

enum Section { Problems, Measurements, Growth, Vitals, Labs, DiabetesLabs, Medications, Womens };

struct Summary {
    Globals &g;
    const Dictionary &dd;
    std::string patient;
    std::vector<std::string> lines;

    void heading(const std::string &title) {
        lines.push_back("");
        lines.push_back("------------------------- " + title + " -------------------------");
    }

    void demographics(const std::string &typeName) {
        const FileDef *patients = dd.fileByNumber("2");
        const std::string n = EntryNode(g, patients, patient, "0");
        const std::string born = Piece(n, '^', 3);
        const std::string sex = Piece(n, '^', 2) == "F" ? "FEMALE" : "MALE";
        lines.push_back("***************** CONFIDENTIAL PATIENT INFORMATION *****************");
        lines.push_back(cleanSummary(Piece(n, '^', 1)) + "   " + typeName + " SUMMARY");
        std::string line = "SEX: " + sex + "   DOB: " + shownSummary(born);
        if (std::atol(born.c_str()) > 0)
            line += "   AGE: " + std::to_string(ageOnSummary(std::atol(born.c_str()), todayInternal()));
        lines.push_back(line);
    }

    // The visit's date of an entry that points to a visit.
    std::string visitDate(const std::string &visit) {
        const FileDef *visits = dd.fileByNumber(kVisitSummaryFile);
        return visits ? Piece(EntryNode(g, visits, visit, "0"), '^', 1) : std::string();
    }

    void problems() {
        heading("ACTIVE PROBLEMS");
        const FileDef *file = dd.fileByNumber(kProblemSummaryFile);
        const FileDef *icd = dd.fileByNumber(kDiagnosisSummaryFile);
        int n = 0;
        for (const std::string &ien : IndexedEntries(g, file, "C", patient)) {
            const std::string p = EntryNode(g, file, ien, "0");
            if (Piece(p, '^', 2) != patient || Piece(p, '^', 12) != "A") continue;
            const std::string code = icd ? Piece(EntryNode(g, icd, Piece(p, '^', 1), "0"), '^', 1) : "";
            std::string line = "  " + col(code, 9) + col(cleanSummary(Piece(p, '^', 5)), 44);
            const std::string onset = shownSummary(Piece(p, '^', 13));
            if (!onset.empty()) line += " ONSET " + onset;
            lines.push_back(trimmed(line));
            ++n;
        }
        if (!n) lines.push_back("  NO ACTIVE PROBLEMS");
    }

    struct Value {
        double when = 0;
        std::string date, value;
    };

    // Every measurement of the patient by type, oldest first.
    std::map<std::string, std::vector<Value>> measurementsByType() {
        std::map<std::string, std::vector<Value>> out;
        const FileDef *file = dd.fileByNumber(kMeasurementSummaryFile);
        const FileDef *types = dd.fileByNumber(kMeasurementTypeFile);
        for (const std::string &ien : IndexedEntries(g, file, "C", patient)) {
            const std::string m = EntryNode(g, file, ien, "0");
            if (Piece(m, '^', 2) != patient) continue;
            const std::string date = visitDate(Piece(m, '^', 3));
            const std::string type =
                types ? Piece(EntryNode(g, types, Piece(m, '^', 1), "0"), '^', 2) : Piece(m, '^', 1);
            out[type].push_back({std::atof(date.c_str()), date, Piece(m, '^', 4)});
        }
        for (auto &[type, values] : out)
            std::stable_sort(values.begin(), values.end(),
                             [](const Value &a, const Value &b) { return a.when < b.when; });
        return out;
    }

    void measurements(const std::set<std::string> &only, int perType, const std::string &title) {
        heading(title);
        const auto byType = measurementsByType();
        int n = 0;
        for (const auto &[type, values] : byType) {
            if (!only.empty() && !only.count(type)) continue;
            const int from = std::max(0, static_cast<int>(values.size()) - perType);
            for (int i = static_cast<int>(values.size()) - 1; i >= from; --i) {
                lines.push_back(trimmed(
                    "  " +
                    col(i == static_cast<int>(values.size()) - 1 ? type : std::string(), 22) +
                    col(cleanSummary(values[i].value), 14) + shownSummary(values[i].date)));
                ++n;
            }
        }
        if (!n) lines.push_back("  NO MEASUREMENTS RECORDED");
    }

    struct Lab {
        double when = 0;
        std::string date, result, flag, units;
    };

    void labs(const std::set<std::string> &only, int perTest, const std::string &title,
              double sinceYears) {
        heading(title);
        const FileDef *file = dd.fileByNumber(kLabFile);
        std::map<std::string, std::vector<Lab>> byTest;
        double newest = 0;
        for (const std::string &ien : IndexedEntries(g, file, "C", patient)) {
            const std::string l = EntryNode(g, file, ien, "0");
            if (Piece(l, '^', 2) != patient) continue;
            const std::string test = Piece(l, '^', 1);
            if (!only.empty() && !only.count(test)) continue;
            if (Piece(l, '^', 4).empty()) continue;
            const std::string date = visitDate(Piece(l, '^', 3));
            const double when = std::atof(date.c_str());
            newest = std::max(newest, when);
            byTest[test].push_back(
                {when, date, Piece(l, '^', 4), Piece(l, '^', 5), Piece(l, '^', 6)});
        }
        // "Recent" counts back from the patient's last result.
        const double since = newest - sinceYears * 10000;
        int n = 0;
        for (auto &[test, results] : byTest) {
            std::stable_sort(results.begin(), results.end(),
                             [](const Lab &a, const Lab &b) { return a.when > b.when; });
            int shownCount = 0;
            for (const Lab &lab : results) {
                if (lab.when < since || shownCount == perTest) break;
                lines.push_back(trimmed("  " + col(shownCount ? std::string() : test, 22) +
                                        col(cleanSummary(lab.result), 10) + col(lab.flag, 4) +
                                        col(cleanSummary(lab.units), 14) + shownSummary(lab.date)));
                ++shownCount;
                ++n;
            }
        }
        if (!n) lines.push_back("  NO RECENT LAB RESULTS");
    }

    void medications() {
        const FileDef *file = dd.fileByName("V MEDICATION");
        if (!file) return;
        heading("MEDICATIONS (LAST YEAR)");
        Records rec(g, dd);
        const FieldDef *drug = file->field(".01");
        const FieldDef *sig = file->field(".05");
        const FieldDef *visit = file->field(".03");
        const FieldDef *who = file->field(".02");
        if (!drug || !visit || !who) {
            lines.push_back("  NO MEDICATIONS RECORDED");
            return;
        }
        const ListRef list = rec.topList(*file);
        std::vector<std::pair<double, std::string>> found;
        double newest = 0;
        for (const std::string &ien : IndexedEntries(g, file, "C", patient)) {
            const EntryRef e = rec.entry(list, ien);
            if (rec.internalValue(e, *who) != patient) continue;
            const std::string date = visitDate(rec.internalValue(e, *visit));
            const double when = std::atof(date.c_str());
            newest = std::max(newest, when);
            found.emplace_back(when, trimmed("  " + col(cleanSummary(rec.externalValue(e, *drug)), 34) +
                                             col(sig ? cleanSummary(rec.externalValue(e, *sig)) : "", 28) +
                                             shownSummary(date)));
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const auto &a, const auto &b) { return a.first > b.first; });
        int n = 0;
        for (const auto &[when, line] : found) {
            if (when < newest - 10000) break;
            lines.push_back(line);
            ++n;
        }
        if (!n) lines.push_back("  NO MEDICATIONS RECORDED");
    }

    void womens() {
        heading("WOMEN'S HEALTH SCREENING");
        const FileDef *file = dd.fileByNumber(kWomensFile);
        std::vector<std::pair<double, std::string>> found;
        for (const std::string &ien : IndexedEntries(g, file, "C", patient)) {
            const std::string w = EntryNode(g, file, ien, "0");
            if (Piece(w, '^', 1) != patient) continue;
            found.emplace_back(
                std::atof(Piece(w, '^', 3).c_str()),
                trimmed("  " + col(cleanSummary(Piece(w, '^', 2)), 22) + col(shownSummary(Piece(w, '^', 3)), 10) +
                        col(cleanSummary(Piece(w, '^', 4)), 38) + "DUE " + shownSummary(Piece(w, '^', 5))));
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const auto &a, const auto &b) { return a.first > b.first; });
        // The last of each procedure is what the summary is for.
        std::set<std::string> seen;
        int n = 0;
        for (const auto &[when, line] : found) {
            const std::string procedure = trimmed(line.substr(2, 22));
            if (!seen.insert(procedure).second) continue;
            lines.push_back(line);
            ++n;
        }
        if (!n) lines.push_back("  NO SCREENINGS RECORDED");
    }
};

std::vector<Section> sectionsOf(const std::string &type) {
    if (type.rfind("ADULT REGULAR", 0) == 0) {
        if (type.find("BRIEF") != std::string::npos) return {Problems, Vitals};
        return {Problems, Measurements, Labs, Medications};
    }
    if (type == "DIABETES") return {Problems, Vitals, DiabetesLabs, Medications};
    if (type == "PEDIATRIC") return {Problems, Growth};
    if (type == "WOMENS HEALTH") return {Womens, Problems, Vitals};
    return {Problems, Measurements, Labs};
}

std::string healthSummary(Session &s, const Request &r) {
    Globals &g = s.globals();
    const Dictionary &dd = s.dictionary();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());

    const std::string patient = r.piece(2), type = r.piece(3);
    if (patient.empty()) return ErrorReply("No patient was given for the health summary.");
    if (!PatientExists(g, dd, patient))
        return ErrorReply("Patient " + patient + " does not exist.");
    const FileDef *types = dd.fileByNumber(kTypeSummaryFile);
    std::string typeName;
    if (types && !type.empty() && type.size() < 16 && IsCanonicalNumber(type) && type[0] != '-')
        typeName = Piece(EntryNode(g, types, type, "0"), '^', 1);
    if (typeName.empty())
        return ErrorReply(type.empty() ? "No health summary type was given."
                                       : "Health summary type " + type + " does not exist.");

    Summary sum{g, dd, patient, {}};
    sum.demographics(cleanSummary(typeName));
    for (Section section : sectionsOf(typeName)) {
        switch (section) {
        case Problems:
            sum.problems();
            break;
        case Measurements:
            sum.measurements({}, 1, "LAST MEASUREMENTS");
            break;
        case Vitals:
            sum.measurements({"BLOOD PRESSURE", "WEIGHT"}, 3, "BLOOD PRESSURE AND WEIGHT");
            break;
        case Growth:
            sum.measurements({"HEIGHT", "WEIGHT", "HEAD CIRCUMFERENCE"}, 6, "GROWTH");
            break;
        case Labs:
            sum.labs({}, 1, "RECENT LABS (LAST RESULTS)", 1);
            break;
        case DiabetesLabs:
            sum.labs({"HGB A1C", "GLUCOSE", "CREATININE", "EGFR", "MICROALBUMIN", "LDL"}, 4,
                     "DIABETES LABS", 3);
            break;
        case Medications:
            sum.medications();
            break;
        case Womens:
            sum.womens();
            break;
        }
    }
    sum.lines.push_back("");
    sum.lines.push_back("***************** END OF SUMMARY *****************");
    // Empty lines go as one blank so that every line is a record the
    // client shows.
    for (std::string &line : sum.lines)
        if (line.empty()) line = " ";
    return CountedReply(sum.lines);
}

std::string womensHealth(Session &s, const Request &r) {
    Globals &g = s.globals();
    const Dictionary &dd = s.dictionary();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());

    const std::string patient = r.piece(2);
    if (patient.empty()) return ErrorReply("No patient was given for the women's health summary.");
    if (!PatientExists(g, dd, patient))
        return ErrorReply("Patient " + patient + " does not exist.");
    const FileDef *file = dd.fileByNumber(kWomensFile);
    const FileDef *people = dd.fileByNumber("200");
    std::vector<std::pair<double, std::string>> found;
    for (const std::string &ien : IndexedEntries(g, file, "C", patient)) {
        const std::string w = EntryNode(g, file, ien, "0");
        if (Piece(w, '^', 1) != patient) continue;
        const std::string provider =
            people ? Piece(EntryNode(g, people, Piece(w, '^', 6), "0"), '^', 1) : std::string();
        found.emplace_back(std::atof(Piece(w, '^', 3).c_str()),
                           trimmed(col(cleanSummary(Piece(w, '^', 2)), 21) +
                                   col(shownSummary(Piece(w, '^', 3)), 10) +
                                   col(cleanSummary(Piece(w, '^', 4)), 37) +
                                   col(shownSummary(Piece(w, '^', 5)), 10) + cleanSummary(provider)));
    }
    if (found.empty()) return EmptyCountedReply();
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<std::string> lines = {trimmed(col("PROCEDURE", 21) + col("DONE", 10) +
                                              col("RESULT", 37) + col("NEXT DUE", 10) + "PROVIDER"),
                                      std::string(95, '-')};
    for (auto &[when, line] : found)
        lines.push_back(std::move(line));
    return CountedReply(lines);
}

std::string rxAllergies(Session &s, const Request &r) {
    Globals &g = s.globals();
    const Dictionary &dd = s.dictionary();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());

    const std::string patient = r.piece(2);
    if (patient.empty()) return ErrorReply("No patient was given for the allergy list.");
    if (!PatientExists(g, dd, patient))
        return ErrorReply("Patient " + patient + " does not exist.");
    const FileDef *file = dd.fileByNumber(kAllergyFile);
    std::vector<std::string> records;
    bool noneKnown = false;
    for (const std::string &ien : IndexedEntries(g, file, "C", patient)) {
        const std::string a = EntryNode(g, file, ien, "0");
        if (Piece(a, '^', 1) != patient) continue;
        if (Piece(a, '^', 10) == "1") {
            noneKnown = true;
            continue;
        }
        records.push_back(JoinPieces(
            {cleanSummary(Piece(a, '^', 2)), codeTextSummary(file, ".03", Piece(a, '^', 3)),
             codeTextSummary(file, ".04", Piece(a, '^', 4)), cleanSummary(Piece(a, '^', 5)),
             codeTextSummary(file, ".06", Piece(a, '^', 6)), codeTextSummary(file, ".07", Piece(a, '^', 7)),
             cleanSummary(Piece(a, '^', 8)), cleanSummary(Piece(a, '^', 9))}));
    }
    std::string out;
    if (records.empty()) {
        out = std::string("1") + kRecordSep +
              (noneKnown ? "NO KNOWN ALLERGIES" : "NO ALLERGY ASSESSMENT") + kRecordSep;
        return out;
    }
    out = std::to_string(records.size() + 1) + kRecordSep;
    for (const std::string &record : records)
        out += record + kRecordSep;
    return out;
}

} // namespace

std::string HealthSummaryProcedure(Session &s, const Request &r) {
    return healthSummary(s, r);
}
std::string WomensHealthProcedure(Session &s, const Request &r) {
    return womensHealth(s, r);
}
std::string RxAllergyProcedure(Session &s, const Request &r) {
    return rxAllergies(s, r);
}

void RegisterSummaryProcedures(Server &server) {
    server.registerProcedure("ZOR GETHSDATA", HealthSummaryProcedure);
    server.registerProcedure("ZOR GETTARSELDATA", WomensHealthProcedure);
    server.registerProcedure("ZOR RXALLERGY DATA", RxAllergyProcedure);
}

} // namespace varnix
