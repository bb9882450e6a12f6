// Recording immunizations and skin tests given at a visit.
//
// "ZOR IMM VISIT SAVE^<record>^<division>": the record is 18 fields joined
// by "|":
//   1 "I" (immunization, key "ZORIMA") or "S" (skin test, key "ZORSKA")
//   2 patient   3 IMMUNIZATION or SKIN TEST entry
//   4 series code (I: P, C, B, 1 to 8; may be empty)
//   5 IMMUNIZATION LOT entry (I; may be empty unless the division's site
//     parameter requires a lot)
//   6 date given, internal (YYYMMDD, a time may follow)
//   7 location: an INSTITUTION entry   8 empty   9 category A, I or E
//   10 "True"   11 empty   12 result (S: P, N, D, O)
//   13 reading (S: digits, or empty)   14 date read (S: internal, or empty)
//   15 reaction (I: 0 to 11, or empty)   16, 17 empty
//   18 provider: a NEW PERSON entry
// The entry is filed on the patient's visit of that day at that location;
// a visit is made when there is none. Answers "1" and a confirmation, or
// "-1" and the reason; nothing is filed then.
//
// "ZOR IMM HIDOSE^<patient>^<vaccine>": the highest numbered series of that
// vaccine on file for the patient, 0 when there is none ("1", the number).
#include "varnix/procedures/builtin.h"
#include "varnix/procedures/people.h"
#include "varnix/recordset/records.h"
#include "varnix/recordset/recordset.h"
#include "varnix/server/reply.h"
#include "varnix/server/server.h"
#include "varnix/store/text.h"
#include "varnix/procedures/shared.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace varnix {

namespace {

// An internal date YYYMMDD with an optional time part.
bool isInternalDateImmunizations(const std::string &s) {
    // Only the part before the first dot is taken as the day, and it must be seven digits; a dot
    // must be followed by one or more digits and nothing else. Month and day come from the last
    // four digits: "3240115.1030" gives month 1, day 15 and passes, while "3241315" fails on month
    // 13.
    const std::string day = s.substr(0, s.find('.'));
    if (day.size() != 7 || !AllDigits(day)) return false;
    const size_t dot = s.find('.');
    if (dot != std::string::npos && (dot + 1 == s.size() || !AllDigits(s.substr(dot + 1))))
        return false;
    const long v = std::atol(day.c_str());
    const int m = static_cast<int>(v / 100 % 100), d = static_cast<int>(v % 100);
    return m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

// True only when the file is in the dictionary, the number passes IsEntryNumber and that entry is
// present in the file's top list.
bool exists(Records &rec, const char *fileNumber, const std::string &ien) {
    const FileDef *f = rec.dictionary().fileByNumber(fileNumber);
    return f && IsEntryNumber(ien) && rec.exists(rec.entry(rec.topList(*f), ien));
}

// Compares the code with each code of the field's set; a missing file or field counts as not
// known.
bool hasCode(const FileDef *file, const char *field, const std::string &code) {
    const FieldDef *f = file ? file->field(field) : nullptr;
    if (!f) return false;
    for (const auto &[c, text] : f->codes)
        if (c == code) return true;
    return false;
}

// Month, day and year from an internal date, the year being the first three digits plus 1700:
// 3240115 gives 01/15/2024.
std::string displayDayImmunizations(const std::string &internal) {
    const long v = std::atol(internal.substr(0, 7).c_str());
    char out[32];
    std::snprintf(out, sizeof out, "%02ld/%02ld/%04ld", v / 100 % 100, v % 100, v / 10000 + 1700);
    return out;
}

// The patient's visit on that day at that location; made when there is none.
std::string visitFor(Records &rec, const std::string &patient, const std::string &date,
                     const std::string &location, const std::string &category) {
    // An empty answer, either here or when no entry number is left, is reported by the caller as a
    // full visit file.
    const FileDef *visits = rec.dictionary().fileByNumber("9000010");
    if (!visits) return {};
    const ListRef list = rec.topList(*visits);
    const std::string day = date.substr(0, 7);
    Globals &g = rec.globals();
    // Walks the patient's "C" index from the empty subscript, each turn putting the last entry
    // number back into the final subscript; the first visit in entry order whose date (first seven
    // characters) and location match is taken.
    Subs index = list.subs;
    index.insert(index.end(), {"C", patient, ""});
    for (std::string ien = g.order(list.global, index); !ien.empty();
         index.back() = ien, ien = g.order(list.global, index)) {
        const EntryRef v = rec.entry(list, ien);
        if (InternalField(rec, v, ".01").substr(0, 7) == day && InternalField(rec, v, ".06") == location)
            return ien;
    }
    // A new visit keeps the full given date, time included, with the patient, location and
    // category.
    const std::string ien = rec.nextEntryNumber(list);
    if (ien.empty()) return {};
    const EntryRef v = rec.addEntry(list, ien);
    SetGiven(rec, v, ".01", date);
    SetGiven(rec, v, ".05", patient);
    SetGiven(rec, v, ".06", location);
    SetGiven(rec, v, ".07", category == "A" ? "A" : category);
    return ien;
}

std::string visitSave(Session &s, const Request &r) {
    // Exactly three pieces: the name, the record and the division; a "^" inside a field would
    // raise the count.
    if (r.pieceCount() != 3)
        return ErrorReply("The request's pieces do not count right; a separator may stand in a "
                          "value.");
    const std::vector<std::string> f = SplitPieces(r.piece(2), '|');
    if (f.size() != 18)
        return ErrorReply("The visit record has " + std::to_string(f.size()) +
                          " fields; 18 are expected.");
    // Fields are numbered from 1, as in the record's description.
    auto field = [&f](int n) -> const std::string & { return f[n - 1]; };
    const std::string &kind = field(1);
    if (kind != "I" && kind != "S") return ErrorReply("Unknown record type \"" + kind + "\".");
    const bool imm = kind == "I";

    Globals &g = s.globals();
    // The lock is held from the first check to the last write, so the entries checked are the ones
    // filed against.
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    Records rec(g, s.dictionary());
    const Dictionary &dd = s.dictionary();
    const std::string &patient = field(2);
    if (!exists(rec, "2", patient))
        return ErrorReply("Patient " + (patient.empty() ? std::string("(none)") : patient) +
                          " does not exist.");
    const std::string &what = field(3);
    if (!exists(rec, imm ? "9001003" : "9001004", what))
        return ErrorReply(std::string(imm ? "Vaccine " : "Skin test ") +
                          (what.empty() ? std::string("(none)") : what) + " does not exist.");
    const std::string &division = r.piece(3);
    if (!exists(rec, "4", division))
        return ErrorReply("Division " + (division.empty() ? std::string("(none)") : division) +
                          " does not exist.");
    const std::string &date = field(6);
    if (!isInternalDateImmunizations(date)) return ErrorReply("Not a date given: \"" + date + "\".");
    const std::string &location = field(7);
    if (!exists(rec, "4", location))
        return ErrorReply("Location " + (location.empty() ? std::string("(none)") : location) +
                          " does not exist.");
    const std::string &category = field(9);
    if (category != "A" && category != "I" && category != "E")
        return ErrorReply("The category \"" + category + "\" is none of A, I and E.");
    const std::string &provider = field(18);
    if (!exists(rec, "200", provider))
        return ErrorReply("Provider " + (provider.empty() ? std::string("(none)") : provider) +
                          " does not exist.");
    // Field 10 is not checked.
    for (int n : {8, 11, 16, 17})
        if (!field(n).empty()) return ErrorReply("Field " + std::to_string(n) + " must be empty.");

    // Immunizations go to 9000010.11 and skin tests to 9000010.12, and the code sets checked below
    // are that file's fields, so field .04 holds the series in one and the result in the other.
    const FileDef *file = dd.fileByNumber(imm ? "9000010.11" : "9000010.12");
    if (!file) return ErrorReply("The visit file is missing.");
    if (imm) {
        if (!field(12).empty() || !field(13).empty() || !field(14).empty())
            return ErrorReply("An immunization has no result, reading or date read.");
        if (!field(4).empty() && !hasCode(file, ".04", field(4)))
            return ErrorReply("The series \"" + field(4) + "\" is not known.");
        const std::string &lot = field(5);
        if (!lot.empty() && !exists(rec, "9001014", lot))
            return ErrorReply("Lot " + lot + " does not exist.");
        // The lot rule is piece 9 of the division's "0" node in file 9002084; when that file is
        // not defined, or the node has no "1" there, an empty lot is accepted.
        const FileDef *site = dd.fileByNumber("9002084");
        if (lot.empty() && site &&
            Piece(g.get(site->global,
                        [&] {
                            Subs subs = site->rootSubs;
                            subs.insert(subs.end(), {division, "0"});
                            return subs;
                        }()),
                  '^', 9) == "1")
            return ErrorReply("A lot number is required at this division.");
        if (!field(15).empty() && !hasCode(file, ".06", field(15)))
            return ErrorReply("The reaction \"" + field(15) + "\" is not known.");
    } else {
        if (!field(4).empty() || !field(5).empty() || !field(15).empty())
            return ErrorReply("A skin test has no series, lot or reaction.");
        if (!hasCode(file, ".04", field(12)))
            return ErrorReply("The result \"" + field(12) + "\" is not known.");
        const std::string &reading = field(13);
        // At most two digits: "07" is accepted, "100" refused.
        if (!reading.empty() && (!AllDigits(reading) || reading.size() > 2))
            return ErrorReply("The reading \"" + reading + "\" is not a number from 0 to 99.");
        if (!field(14).empty() && !isInternalDateImmunizations(field(14)))
            return ErrorReply("Not a date read: \"" + field(14) + "\".");
    }

    // Every check has passed before the visit is looked up or made, so a refused record files
    // nothing.
    const std::string visit = visitFor(rec, patient, date, location, category);
    if (visit.empty()) return ErrorReply("The visit file is full.");
    const ListRef list = rec.topList(*file);
    const std::string ien = rec.nextEntryNumber(list);
    if (ien.empty()) return ErrorReply("The visit file is full.");
    const EntryRef e = rec.addEntry(list, ien);
    SetGiven(rec, e, ".01", what);
    SetGiven(rec, e, ".02", patient);
    SetGiven(rec, e, ".03", visit);
    // Fields .04 to .06 take series, lot and reaction for an immunization, and result, reading and
    // date read for a skin test.
    if (imm) {
        SetGiven(rec, e, ".04", field(4));
        SetGiven(rec, e, ".05", field(5));
        SetGiven(rec, e, ".06", field(15));
    } else {
        SetGiven(rec, e, ".04", field(12));
        SetGiven(rec, e, ".05", field(13));
        SetGiven(rec, e, ".06", field(14));
    }
    SetGiven(rec, e, "1202", provider);
    // The name is piece 1 of the entry's "0" node, read without the field definitions; the file
    // lookup cannot fail here because exists() already found the same file for this entry.
    const std::string name =
        Piece(g.get(dd.fileByNumber(imm ? "9001003" : "9001004")->global,
                    [&] {
                        Subs subs = dd.fileByNumber(imm ? "9001003" : "9001004")->rootSubs;
                        subs.insert(subs.end(), {what, "0"});
                        return subs;
                    }()),
              '^', 1);
    // For example "Immunization <name> Recorded For 01/15/2024", as the single record of a counted
    // reply.
    return CountedReply({std::string(imm ? "Immunization " : "Skin Test ") + name +
                         " Recorded For " + displayDayImmunizations(date)});
}

// Only checks that the patient and the vaccine exist, then reads; a visit file that is not defined
// gives 0.
std::string highestDose(Session &s, const Request &r) {
    Globals &g = s.globals();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    Records rec(g, s.dictionary());
    const std::string patient = r.piece(2), vaccine = r.piece(3);
    if (!exists(rec, "2", patient)) return ErrorReply("Patient " + patient + " does not exist.");
    if (!exists(rec, "9001003", vaccine))
        return ErrorReply("Vaccine " + vaccine + " does not exist.");
    const FileDef *file = s.dictionary().fileByNumber("9000010.11");
    if (!file) return CountedReply({"0"});
    const ListRef list = rec.topList(*file);
    int highest = 0;
    Subs index = list.subs;
    index.insert(index.end(), {"C", patient, ""});
    // The same walk of the patient's "C" index as for visits, here over the immunization entries.
    for (std::string ien = g.order(list.global, index); !ien.empty();
         index.back() = ien, ien = g.order(list.global, index)) {
        const EntryRef e = rec.entry(list, ien);
        if (InternalField(rec, e, ".01") != vaccine) continue;
        const std::string series = InternalField(rec, e, ".04");
        // Only the one-character series 1 to 8 count, so P, C and B are passed over: entries with
        // series 1, 3 and B give 3.
        if (series.size() == 1 && series[0] >= '1' && series[0] <= '8')
            highest = std::max(highest, series[0] - '0');
    }
    return CountedReply({std::to_string(highest)});
}

} // namespace

void RegisterImmunizationProcedures(Server &server) {
    // Saving is registered with a transaction and the dose count with the default options.
    ProcedureOptions write;
    write.transaction = true;
    server.registerProcedure("ZOR IMM VISIT SAVE", visitSave, write);
    server.registerProcedure("ZOR IMM HIDOSE", highestDose);
}

} // namespace varnix
