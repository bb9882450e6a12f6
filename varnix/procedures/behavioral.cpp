// Behavioral health's requests and walks:
//
//   "SC:MHRC|ZORBHSC"    the visits ("KELVO RECORD") of one patient,
//   "SC:MHCASE|ZORBHSC"  the case dates ("KELVO CASE DATES") of one patient,
//   "SC:MHTREAT|ZORBHSC" the treatment plans of one patient: Start is the
//       patient and the first date joined by the grave accent, Finish the
//       last date; dates as "mm/dd/yy", "m/d/yy", "mm/dd/yyyy" or internal,
//       either side empty leaves it open. Listed by date (.01), then entry
//       number ("B" backwards).
//   "SC:AD|ZORBHSC"      every patient's visits ("KELVO RECORD"),
//   "SC:MHSUIV|ZORBHSC"  every patient's suicide forms, a page at a time:
//       Start is the first date and a continuation entry number joined by
//       the grave accent, Finish the last date. With the number "0" (a
//       first page) the dates are days and both are taken whole. Otherwise
//       Finish is the date and time of the last record of the page before
//       and the number that record's entry: the walk goes on after it, with
//       records of the same date and time continuing in entry order.
//       Listed by date and time, then entry number ("B" backwards).
//   "SC:ADM|ZORBHSC"     the administrative entries: the visits ("KELVO
//       RECORD") that name no patient, paged as "SC:AD|ZORBHSC".
//   "SC:MHGRP|ZORBHSC"   every group meeting ("KELVO GROUP"), paged the
//       same way by the group's date and time.
//   Every walk of ZORBHSC (with "SC:MHSUI|ZORBHSC" of specials.cpp) is also
//   answered as spelled "ZorBHSC", as some windows send it.
//   "SC:VSDTRNG|ZORSC2"  the patient's visits ("VISIT"): Start is the
//       patient, Finish the first and last dates joined by the grave accent
//       (further pieces are not read). Listed by date, then entry number.
//   "ZORBH DELETE RECORD^<visit>" deletes the visit with its purposes of
//       visit, providers, education and health-factor entries; the reply
//       counts the entries deleted. Needs the key "ZORBHDEL".
//   "ZORBH POLVAN LINK ADD/EDIT^<visit>^<Polvan visit>" links the visit to
//       that "VISIT" entry (field .16); with no Polvan visit it keeps the
//       visit the record is linked to already, and only a record without
//       one gets a new "VISIT" entry made for its patient, date, location
//       and clinic. The reply is "1"; an unknown visit or Polvan visit the
//       error reply.
//
// Deleting a case or a treatment plan through a record set also needs
// "ZORBHDEL".
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "varnix/procedures/builtin.h"
#include "varnix/recordset/records.h"
#include "varnix/recordset/recordset.h"
#include "varnix/server/server.h"
#include "varnix/store/text.h"

namespace varnix {

namespace {

// "mm/dd/yy", "m/d/yy", "mm/dd/yyyy" or an internal date (time dropped) to
// YYYMMDD; 0 when the text is none of them.
long dayValue(const std::string &text) {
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

// The entries of `file` indexed under `xref` for `patient` whose date (piece
// 1 of node 0) falls from `from` to `to` (texts; empty leaves a side open),
// by date and entry number.
bool patientDateWalk(const ScreenedWalk &w, const std::string &patient, const std::string &from,
                     const std::string &to, const char *xref, std::vector<std::string> &iens,
                     std::string &error) {
    if (!IsCanonicalNumber(patient) || patient[0] == '-') {
        error = "The walk of " + w.file.name + " needs a patient.";
        return false;
    }
    const long first = from.empty() ? 0 : dayValue(from);
    const long last = to.empty() ? 9999999 : dayValue(to);
    if ((!from.empty() && !first) || (!to.empty() && !last)) {
        error = "The walk of " + w.file.name + " needs dates.";
        return false;
    }
    Globals &g = w.ctx.globals;
    struct Hit {
        double date;
        long long ien;
        std::string text;
    };
    std::vector<Hit> found;
    Subs subs = w.file.rootSubs;
    subs.insert(subs.end(), {xref, patient, ""});
    for (std::string ien = g.order(w.file.global, subs); !ien.empty();
         subs.back() = ien, ien = g.order(w.file.global, subs)) {
        Subs node = w.file.rootSubs;
        node.insert(node.end(), {ien, "0"});
        const std::string date = Piece(g.get(w.file.global, node), '^', 1);
        const long day = std::atol(date.substr(0, date.find('.')).c_str());
        if (day < first || day > last) continue;
        found.push_back({std::atof(date.c_str()), std::atoll(ien.c_str()), ien});
    }
    std::stable_sort(found.begin(), found.end(), [](const Hit &a, const Hit &b) {
        if (a.date != b.date) return a.date < b.date;
        return a.ien < b.ien;
    });
    if (w.direction == "B") std::reverse(found.begin(), found.end());
    for (const Hit &h : found)
        iens.push_back(h.text);
    return true;
}

ScreenedWalker patientWalk(const char *fileNumber, const char *xref) {
    return [fileNumber, xref](const ScreenedWalk &w, std::vector<std::string> &iens,
                              std::string &error) {
        if (w.file.number != fileNumber) {
            error = "This walk does not serve " + w.file.name + ".";
            return false;
        }
        const size_t grave = w.start.find('`');
        const std::string patient = w.start.substr(0, grave);
        const std::string from = grave == std::string::npos ? "" : w.start.substr(grave + 1);
        return patientDateWalk(w, patient, from, w.finish, xref, iens, error);
    };
}

bool visitWalk(const ScreenedWalk &w, std::vector<std::string> &iens, std::string &error) {
    if (w.file.number != "9000010") {
        error = "The visit walk serves only VISIT.";
        return false;
    }
    return patientDateWalk(w, w.start, Piece(w.finish, '`', 1), Piece(w.finish, '`', 2), "C", iens,
                           error);
}

// Every record of the file whose date (piece `piece` of node 0) lies in the
// walk's range, continuing after the record named by the walk's Start. With
// `noPatient` only the records whose patient (piece 8) is empty.
ScreenedWalker allPatientWalk(const char *fileNumber, int piece, bool noPatient = false) {
    return [fileNumber, piece, noPatient](const ScreenedWalk &w, std::vector<std::string> &iens,
                                          std::string &error) {
        if (w.file.number != fileNumber) {
            error = "This walk does not serve " + w.file.name + ".";
            return false;
        }
        const size_t grave = w.start.find('`');
        const std::string from = w.start.substr(0, grave);
        const std::string after = grave == std::string::npos ? "0" : w.start.substr(grave + 1);
        if (!IsCanonicalNumber(after) || after[0] == '-') {
            error = "The walk of " + w.file.name + " needs an entry number to go on from.";
            return false;
        }
        const long first = from.empty() ? 0 : dayValue(from);
        const long last = w.finish.empty() ? 9999999 : dayValue(w.finish);
        if ((!from.empty() && !first) || (!w.finish.empty() && !last)) {
            error = "The walk of " + w.file.name + " needs dates.";
            return false;
        }
        // A later page: the exact date and time of the last record shown.
        const bool continues = after != "0";
        const double edge = continues ? std::atof(w.finish.c_str()) : 0;
        const long long edgeIEN = std::atoll(after.c_str());
        const bool backwards = w.direction == "B";
        Globals &g = w.ctx.globals;
        struct Hit {
            double date;
            long long ien;
            std::string text;
        };
        std::vector<Hit> found;
        Subs subs = w.file.rootSubs;
        subs.push_back("");
        for (std::string ien = g.order(w.file.global, subs); !ien.empty();
             subs.back() = ien, ien = g.order(w.file.global, subs)) {
            if (!IsCanonicalNumber(ien) || ien == "0") continue;
            Subs node = w.file.rootSubs;
            node.insert(node.end(), {ien, "0"});
            const std::string zero = g.get(w.file.global, node);
            if (noPatient && !Piece(zero, '^', 8).empty()) continue;
            const std::string date = Piece(zero, '^', piece);
            if (date.empty()) continue;
            const long day = std::atol(date.substr(0, date.find('.')).c_str());
            if (day < first || day > last) continue;
            const double when = std::atof(date.c_str());
            const long long n = std::atoll(ien.c_str());
            if (continues) {
                const bool past = backwards ? (when < edge || (when == edge && n < edgeIEN))
                                            : (when > edge || (when == edge && n > edgeIEN));
                if (!past) continue;
            }
            found.push_back({when, n, ien});
        }
        std::stable_sort(found.begin(), found.end(), [](const Hit &a, const Hit &b) {
            if (a.date != b.date) return a.date < b.date;
            return a.ien < b.ien;
        });
        if (backwards) std::reverse(found.begin(), found.end());
        for (const Hit &h : found)
            iens.push_back(h.text);
        return true;
    };
}

// The files whose entries hang from a visit, with the cross-reference that
// files them by the visit: purposes of visit, providers, procedures,
// education, health factors and the chemical-dependency staging.
struct VisitPart {
    const char *file, *xref;
};
constexpr VisitPart kVisitParts[] = {{"9002011.01", "AD"}, {"9002011.02", "AD"}, {"9002011.04", "AD"},
                                     {"9002011.05", "AD"}, {"9002011.08", "AD"}, {"9002013.3", "B"}};

std::string deleteVisit(Session &s, const Request &r) {
    const std::string ien = r.piece(2);
    Records records(s.globals(), s.dictionary());
    const FileDef *visits = s.dictionary().fileByNumber("9002011");
    if (!visits) return ErrorReply("The visit file does not exist.");
    if (!IsCanonicalNumber(ien) || ien[0] == '-')
        return ErrorReply("No visit was named to delete.");
    std::lock_guard<std::recursive_mutex> lock(s.globals().mutex());
    const EntryRef visit = records.entry(records.topList(*visits), ien);
    if (!records.exists(visit)) return ErrorReply("Visit " + ien + " does not exist.");
    int count = 0;
    for (const VisitPart &part : kVisitParts) {
        const FileDef *file = s.dictionary().fileByNumber(part.file);
        if (!file) continue;
        const ListRef list = records.topList(*file);
        for (const auto &e : IndexedEntries(s.globals(), file, part.xref, ien)) {
            const EntryRef entry = records.entry(list, e);
            if (!records.exists(entry)) continue;
            records.removeEntry(entry);
            ++count;
        }
    }
    records.removeEntry(visit);
    ++count;
    return std::to_string(count) + kRecordSep;
}

std::string linkPolvanVisit(Session &s, const Request &r) {
    const std::string ien = r.piece(2);
    const std::string polvan = r.piece(3);
    Records records(s.globals(), s.dictionary());
    const FileDef *visits = s.dictionary().fileByNumber("9002011");
    const FileDef *polvanVisits = s.dictionary().fileByNumber("9000010");
    if (!visits || !polvanVisits) return ErrorReply("The visit files do not exist.");
    if (!IsCanonicalNumber(ien) || ien[0] == '-') return ErrorReply("No visit was named to link.");
    std::lock_guard<std::recursive_mutex> lock(s.globals().mutex());
    const EntryRef visit = records.entry(records.topList(*visits), ien);
    if (!records.exists(visit)) return ErrorReply("Visit " + ien + " does not exist.");
    const FieldDef *link = visits->field(".16");
    if (!link) return ErrorReply("The visit file has no Polvan visit field.");
    const ListRef polvanList = records.topList(*polvanVisits);
    std::string target = polvan;
    // A record saved again keeps the visit it is linked to: a new Polvan
    // visit is made only for a record that has none (or whose visit is gone).
    if (target.empty()) {
        const std::string linked = records.internalValue(visit, *link);
        if (!linked.empty() && records.exists(records.entry(polvanList, linked))) target = linked;
    }
    if (!target.empty()) {
        if (!IsCanonicalNumber(target) || target[0] == '-' ||
            !records.exists(records.entry(polvanList, target)))
            return ErrorReply("Polvan visit " + target + " does not exist.");
    } else {
        target = records.nextEntryNumber(polvanList);
        if (target.empty()) return ErrorReply("No Polvan visit can be added.");
        const EntryRef made = records.addEntry(polvanList, target);
        const std::pair<const char *, const char *> copied[] = {
            {".01", ".01"}, {".05", ".08"}, {".06", ".04"}, {".08", ".25"}};
        for (const auto &[to, from] : copied) {
            const FieldDef *t = polvanVisits->field(to);
            const FieldDef *f = visits->field(from);
            if (t && f) records.setValue(made, *t, records.internalValue(visit, *f));
        }
        if (const FieldDef *category = polvanVisits->field(".07")) records.setValue(made, *category, "A");
    }
    records.setValue(visit, *link, target);
    return std::string("1") + kRecordSep;
}

// ---- Group meetings ("KELVO GROUP") ----------------------------------------

// The entries of a multiple of a group, node 0 of each, in entry order.
std::vector<std::string> groupEntries(const RecordSetContext &ctx, const FileDef &file, const std::string &ien,
                                      const char *node) {
    std::vector<std::string> out;
    Subs subs = file.rootSubs;
    subs.insert(subs.end(), {ien, node, ""});
    for (std::string e = ctx.globals.order(file.global, subs); !e.empty();
         subs.back() = e, e = ctx.globals.order(file.global, subs)) {
        if (!IsCanonicalNumber(e) || e == "0") continue;
        Subs at = subs;
        at.back() = e;
        at.push_back("0");
        out.push_back(ctx.globals.get(file.global, at));
    }
    return out;
}

// 88888: the primary provider, the first entry marked "P" (the first
// provider when none is).
std::vector<std::string> groupPrimaryProvider(const RecordSetContext &ctx, const FileDef &file,
                                              const std::string &ien) {
    const auto providers = groupEntries(ctx, file, ien, "11");
    for (const auto &p : providers)
        if (Piece(p, '^', 2) == "P") return {Piece(p, '^', 1)};
    if (providers.empty()) return {};
    return {Piece(providers.front(), '^', 1)};
}

// 99999: the first topic of the group.
std::vector<std::string> groupFirstPOV(const RecordSetContext &ctx, const FileDef &file, const std::string &ien) {
    const auto povs = groupEntries(ctx, file, ien, "21");
    if (povs.empty()) return {};
    return {Piece(povs.front(), '^', 1)};
}

} // namespace

void RegisterBehavioralWalk(const std::string &tag, const ScreenedWalker &walker) {
    for (const char *routine : {"ZORBHSC", "ZorBHSC"})
        RegisterScreenedXRef(tag, routine, walker);
}

void RegisterBehavioralProcedures(Server &server) {
    ProcedureOptions del;
    del.transaction = true;
    server.registerProcedure("ZORBH DELETE RECORD", deleteVisit, del);
    ProcedureOptions link;
    link.transaction = true;
    server.registerProcedure("ZORBH POLVAN LINK ADD/EDIT", linkPolvanVisit, link);
    RegisterBehavioralWalk("MHRC", patientWalk("9002011", "AC"));
    RegisterBehavioralWalk("MHCASE", patientWalk("9002011.57", "AC"));
    RegisterBehavioralWalk("MHTREAT", patientWalk("9002011.59", "AC"));
    RegisterScreenedXRef("VSDTRNG", "ZORSC2", visitWalk);
    RegisterBehavioralWalk("AD", allPatientWalk("9002011", 1));
    RegisterBehavioralWalk("MHSUIV", allPatientWalk("9002011.65", 6));
    RegisterBehavioralWalk("ADM", allPatientWalk("9002011", 1, true));
    // Group meetings: every group of a date range, paged like the visits of
    // every patient; 88888 and 99999 for the list.
    RegisterBehavioralWalk("MHGRP", allPatientWalk("9002011.6", 1));
    RegisterComputedField("9002011.6", "88888", groupPrimaryProvider);
    RegisterComputedField("9002011.6", "99999", groupFirstPOV);
}

} // namespace varnix
