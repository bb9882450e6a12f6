// The Specials tab's requests and walks:
//
//   "ZOR GETDBS^<patient>^"  the patient's diabetes summary: a counted reply
//       of the lines kept under ^ZORDBS(patient,line); "0" when the patient
//       has none. Needs the key "ZORSPDS". A date written "{Dyyymmdd}" in a
//       line goes as "mm/dd/yy", moved with the clinic's clock when
//       ^ZORDBS("WRITTEN") names the day the lines were written for.
//   "ZOR GETALLERG^<patient>" the patient's allergies from "PATIENT
//       ALLERGIES", one record an entry (in error or without agent left
//       out): agent`type`reactions`origination date`verified, the
//       reactions joined by ", ", the date in internal form.
//   "SC:MHSUI|ZORBHSC"        the suicide forms of one patient: Start is the
//       patient and the first date joined by the grave accent, Finish the
//       last date; dates as "mm/dd/yy", "mm/dd/yyyy" or internal. Listed by
//       date of act, then entry number ("B" backwards).
//
// Deleting a suicide form needs the key "ZORBHDEL".
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "varnix/procedures/builtin.h"
#include "varnix/recordset/records.h"
#include "varnix/recordset/recordset.h"
#include "varnix/server/server.h"
#include "varnix/store/text.h"

namespace varnix {

namespace {

constexpr const char *kSummaryGlobal = "ZORDBS";

// A value made safe for a record: none of the reply's separators.
std::string cleanSpecials(std::string v, bool keepCaret = true) {
    for (char &c : v)
        if (c == '`' || (!keepCaret && c == '^') || c == '\x1e' || c == '\x04' || c == '\0')
            c = ' ';
    return v;
}

// "mm/dd/yy", "m/d/yy", "mm/dd/yyyy" or an internal date (time dropped) to
// YYYMMDD; 0 when the text is none of them.
long dateValue(const std::string &text) {
    const std::string day = text.substr(0, text.find('.'));
    if (day.size() == 7 && AllDigits(day)) return std::atol(day.c_str());
    const auto parts = SplitPieces(text, '/');
    if (parts.size() != 3) return 0;
    for (const auto &p : parts)
        if (!AllDigits(p)) return 0;
    if (parts[0].size() > 2 || parts[1].size() > 2) return 0;
    const int m = std::atoi(parts[0].c_str()), d = std::atoi(parts[1].c_str());
    int y = std::atoi(parts[2].c_str());
    if (parts[2].size() == 2) {
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        const int limit = tm.tm_year + 1900 + 20;
        y += (limit / 100) * 100;
        if (y > limit) y -= 100;
    } else if (parts[2].size() != 4) {
        return 0;
    }
    if (y < 1700 || y > 2699 || m < 1 || m > 12 || d < 1 || d > 31) return 0;
    return static_cast<long>(y - 1700) * 10000 + m * 100 + d;
}

// Days from 1 January 1700 to an internal date.
long dayNumber(long internal) {
    std::tm tm{};
    tm.tm_year = static_cast<int>(internal / 10000) + 1700 - 1900;
    tm.tm_mon = static_cast<int>(internal / 100 % 100) - 1;
    tm.tm_mday = static_cast<int>(internal % 100);
    tm.tm_hour = 12;
    return static_cast<long>(timegm(&tm) / 86400);
}

// "{Dyyymmdd}" in a summary line: the date moved by `shift` days, "mm/dd/yy".
std::string datesShifted(const std::string &line, long shift) {
    std::string out;
    size_t from = 0;
    for (size_t at = line.find("{D"); at != std::string::npos; at = line.find("{D", from)) {
        const size_t end = line.find('}', at);
        const std::string digits =
            end == std::string::npos ? "" : line.substr(at + 2, end - at - 2);
        out += line.substr(from, at - from);
        if (digits.size() != 7 || !AllDigits(digits)) {
            out += "{D";
            from = at + 2;
            continue;
        }
        const time_t t =
            static_cast<time_t>(dayNumber(std::atol(digits.c_str())) + shift) * 86400 + 43200;
        std::tm tm{};
        gmtime_r(&t, &tm);
        char text[40];
        std::snprintf(text, sizeof text, "%02d/%02d/%02d", tm.tm_mon + 1, tm.tm_mday,
                      tm.tm_year % 100);
        out += text;
        from = end + 1;
    }
    return out + line.substr(from);
}

std::string diabetesSummary(Session &s, const Request &r) {
    Globals &g = s.globals();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    const std::string patient = r.piece(2);
    if (!IsCanonicalNumber(patient)) return CountedReply({});
    // Summaries written for the clinic's clock move with the clinical dates.
    long shift = 0;
    const std::string written = g.get(kSummaryGlobal, {"WRITTEN"});
    const std::string clock = g.get("VXCLOCK", {"CLINICAL"});
    if (AllDigits(written) && written.size() == 7 && AllDigits(clock) && clock.size() == 7)
        shift = dayNumber(std::atol(clock.c_str())) - dayNumber(std::atol(written.c_str()));
    std::vector<std::string> lines;
    Subs subs{patient, ""};
    for (std::string n = g.order(kSummaryGlobal, subs); !n.empty();
         subs.back() = n, n = g.order(kSummaryGlobal, subs))
        lines.push_back(cleanSpecials(datesShifted(g.get(kSummaryGlobal, {patient, n}), shift)));
    return CountedReply(lines);
}

std::string allergyList(Session &s, const Request &r) {
    Globals &g = s.globals();
    const Dictionary &dd = s.dictionary();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    const std::string patient = r.piece(2);
    const FileDef *file = dd.fileByNumber("120.8");
    if (!file) return ErrorReply("PATIENT ALLERGIES is not on this server.");
    if (!IsCanonicalNumber(patient)) return CountedReply({});
    Records records(g, dd);
    const ListRef top = records.topList(*file);
    std::vector<std::string> out;
    Subs subs = file->rootSubs;
    subs.insert(subs.end(), {"B", patient, ""});
    for (std::string ien = g.order(file->global, subs); !ien.empty();
         subs.back() = ien, ien = g.order(file->global, subs)) {
        const EntryRef e = records.entry(top, ien);
        if (!records.exists(e)) continue;
        auto internal = [&](const char *field) {
            const FieldDef *f = file->field(field);
            return f ? records.internalValue(e, *f) : std::string();
        };
        const std::string agent = internal(".02");
        if (agent.empty() || !internal("22").empty()) continue;
        std::string types;
        for (char c : internal("3.1")) {
            if (!types.empty()) types += ",";
            types += c == 'D' ? "DRUG" : c == 'F' ? "FOOD" : "OTHER";
        }
        std::string reactions;
        if (const FieldDef *m = file->field("10")) {
            const ListRef list = records.subList(e, *m);
            const FileDef *sub = dd.fileByNumber(m->subFile);
            for (const auto &n : records.entries(list)) {
                const EntryRef item = records.entry(list, n);
                const FieldDef *f = sub ? sub->field(".01") : nullptr;
                if (!f) continue;
                std::string v = records.internalValue(item, *f);
                if (v.rfind("OTHER", 0) == 0)
                    if (const FieldDef *o = sub->field("1")) v = records.internalValue(item, *o);
                if (v.empty()) continue;
                reactions += (reactions.empty() ? "" : ", ") + v;
            }
        }
        const std::string date = internal("4");
        out.push_back(cleanSpecials(agent, false) + "`" + types + "`" + cleanSpecials(reactions, false) + "`" +
                      date.substr(0, date.find('.')) + "`" +
                      (internal("19") == "1" ? "VERIFIED" : "NOT VERIFIED"));
    }
    return CountedReply(out);
}

bool suicideForms(const ScreenedWalk &w, std::vector<std::string> &iens, std::string &error) {
    if (w.file.number != "9002011.65") {
        error = "The suicide-form walk serves only KELVO SUICIDE FORMS.";
        return false;
    }
    const size_t grave = w.start.find('`');
    const std::string patient = w.start.substr(0, grave);
    const std::string from = grave == std::string::npos ? "" : w.start.substr(grave + 1);
    if (!IsCanonicalNumber(patient)) {
        error = "The suicide-form walk needs a patient.";
        return false;
    }
    const long first = from.empty() ? 0 : dateValue(from);
    const long last = w.finish.empty() ? 9999999 : dateValue(w.finish);
    if ((!from.empty() && !first) || (!w.finish.empty() && !last)) {
        error = "The suicide-form walk needs dates.";
        return false;
    }
    Globals &g = w.ctx.globals;
    struct Form {
        std::string date, ien;
    };
    std::vector<Form> found;
    Subs subs = w.file.rootSubs;
    subs.insert(subs.end(), {"AC", patient, ""});
    for (std::string ien = g.order(w.file.global, subs); !ien.empty();
         subs.back() = ien, ien = g.order(w.file.global, subs)) {
        Subs node = w.file.rootSubs;
        node.insert(node.end(), {ien, "0"});
        const std::string date = Piece(g.get(w.file.global, node), '^', 6);
        const long day = std::atol(date.substr(0, date.find('.')).c_str());
        if (day < first || day > last) continue;
        found.push_back({date, ien});
    }
    std::stable_sort(found.begin(), found.end(), [](const Form &a, const Form &b) {
        const double da = std::atof(a.date.c_str()), db = std::atof(b.date.c_str());
        if (da != db) return da < db;
        return std::atol(a.ien.c_str()) < std::atol(b.ien.c_str());
    });
    if (w.direction == "B") std::reverse(found.begin(), found.end());
    for (const Form &f : found)
        iens.push_back(f.ien);
    return true;
}

} // namespace

void RegisterSpecialsProcedures(Server &server) {
    server.registerProcedure("ZOR GETDBS", diabetesSummary);
    server.registerProcedure("ZOR GETALLERG", allergyList);
    RegisterBehavioralWalk("MHSUI", suicideForms);
}

} // namespace varnix
