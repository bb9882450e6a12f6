// Medications of the stand-in: the walks of a patient's visit medications
// and of his prescriptions.
//
// "SC:RXMED|ZORSC1" of "PRESCRIPTION": Start is the patient; Finish is
// start, end, a number of visits, "0" and "2" joined by the grave accent.
// The two days are "mm/dd/yy" or "mm/dd/yyyy", a time of day after a blank
// not read; both days are whole, an empty one leaves its side open; the
// other pieces are not read. Prescriptions without an issue date come too
// (the client decides about them). Oldest issue first, then entry number.
//
// "SC:POLVANMED|ZORSC1" (and "SC:MED|ZORSC1", the same walk) of
// "V MEDICATION": Start is the patient; Finish is five pieces joined by the
// grave accent:
//   start    first day, "mm/dd/yy", "m/d/yy", "mm/dd/yyyy" or an internal
//            date (YYYMMDD, a time behind it is not read); empty: open
//   end      last day, the whole day included, same forms; empty: open
//   number   how many visits option 1 takes: a whole number from 1; 9999
//            (or more) takes them all; empty or 0 takes 10
//   "0"      a fixed piece the client always sends; not read
//   option   1: the newest <number> visits of the range; 2, 0 or empty:
//            every visit in the range (the number is not read). The client
//            sends 2: a date range lists every visit in it.
// A start after the end lists nothing. The medications come newest day
// first and, within a day, in the order they were recorded (entry number),
// so the medications of two visits of one day may alternate.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <set>

#include "varnix/procedures/builtin.h"
#include "varnix/recordset/recordset.h"
#include "varnix/server/server.h"
#include "varnix/store/text.h"
#include "varnix/procedures/shared.h"

namespace varnix {

namespace {

int currentYearMedications() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm.tm_year + 1900;
}

bool validDay(int y, int m, int d) {
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1700 || y > 2699 || m < 1 || m > 12 || d < 1 || d > days[m - 1]) return false;
    return !(m == 2 && d == 29 && !(y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)));
}

// A day of the range as the internal date YYYMMDD; false when the text is
// neither a display date nor an internal date.
bool rangeDayMedications(const std::string &text, long *internal) {
    const std::string day = text.substr(0, text.find('.'));
    if (day.size() == 7 && AllDigits(day) &&
        (day.size() == text.size() || AllDigits(text.substr(8)))) {
        const int y = 1700 + std::atoi(day.substr(0, 3).c_str()),
                  m = std::atoi(day.substr(3, 2).c_str()), d = std::atoi(day.substr(5, 2).c_str());
        if (!validDay(y, m, d)) return false;
        *internal = std::atol(day.c_str());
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
        const int limit = currentYearMedications() + 20;
        y += (limit / 100) * 100;
        if (y > limit) y -= 100;
    } else if (parts[2].size() != 4) {
        return false;
    }
    if (!validDay(y, m, d)) return false;
    *internal = static_cast<long>(y - 1700) * 10000 + m * 100 + d;
    return true;
}

} // namespace

bool VisitMedicationWalk(const ScreenedWalk &w, std::vector<std::string> &iens,
                         std::string &error) {
    Globals &g = w.ctx.globals;
    const Dictionary &dd = w.ctx.dictionary;
    if (w.file.number != "9000010.14") {
        error = "The visit medication index serves only V MEDICATION.";
        return false;
    }
    const FileDef *visits = dd.fileByNumber("9000010");
    const FileDef *patients = dd.fileByNumber("2");
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    const std::string &patient = w.start;
    if (patient.empty() || !IsCanonicalNumber(patient) || patient[0] == '-' || !patients ||
        g.data(patients->global, {patient, "0"}) == 0) {
        error = "Patient " + patient + " does not exist.";
        return false;
    }
    const auto pieces = SplitPieces(w.finish, '`');
    auto piece = [&](size_t n) { return n < pieces.size() ? pieces[n] : std::string(); };
    long from = 0, thru = 0;
    for (const auto &[text, day] : {std::pair{piece(0), &from}, std::pair{piece(1), &thru}})
        if (!text.empty() && !rangeDayMedications(text, day)) {
            error = "Not a date: " + text + ".";
            return false;
        }
    const std::string numberText = piece(2);
    if (!numberText.empty() && !AllDigits(numberText)) {
        error = "Not a number of visits: " + numberText + ".";
        return false;
    }
    const std::string option = piece(4);
    if (!option.empty() && option != "0" && option != "1" && option != "2") {
        error = "Unknown medication view option " + option + ".";
        return false;
    }
    long number = 9999;
    if (option == "1") {
        number = numberText.empty()        ? 0
                 : numberText.size() >= 10 ? 9999
                                           : std::atol(numberText.c_str());
        if (number == 0) number = 10;
    }
    if (thru && from > thru) return true;

    // The patient's medications in the range with the day and time of their visit.
    struct Found {
        long day;
        double ien;
        std::string entry, visit, when;
    };
    std::vector<Found> found;
    Subs index = w.file.rootSubs;
    index.insert(index.end(), {"C", patient, ""});
    for (std::string ien = g.order(w.file.global, index); !ien.empty();
         index.back() = ien, ien = g.order(w.file.global, index)) {
        const std::string n0 = EntryNode(g, &w.file, ien, "0");
        if (Piece(n0, '^', 2) != patient) continue; // a stale index entry
        const std::string visit = Piece(n0, '^', 3);
        if (!visits || visit.empty()) continue;
        const std::string when = Piece(EntryNode(g, visits, visit, "0"), '^', 1);
        const long day = std::atol(when.c_str());
        if (day <= 0 || (from && day < from) || (thru && day > thru)) continue;
        found.push_back({day, std::atof(ien.c_str()), ien, visit, when});
    }
    std::stable_sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.day != b.day ? a.day > b.day : a.ien < b.ien;
    });
    // The newest `number` visits: their visit times, newest first.
    std::set<std::string> taken;
    if (number < 9999) {
        std::vector<std::pair<double, std::string>> byTime;
        std::set<std::string> seen;
        for (const Found &f : found)
            if (seen.insert(f.visit).second) byTime.push_back({std::atof(f.when.c_str()), f.visit});
        std::stable_sort(byTime.begin(), byTime.end(),
                         [](const auto &a, const auto &b) { return a.first > b.first; });
        for (size_t i = 0; i < byTime.size() && i < static_cast<size_t>(number); ++i)
            taken.insert(byTime[i].second);
    }
    for (const Found &f : found)
        if (number >= 9999 || taken.count(f.visit)) iens.push_back(f.entry);
    return true;
}

namespace {

// A day of the profile's range: "mm/dd/yy" or "mm/dd/yyyy", a time of day
// after a blank or "@" not read.
bool profileDay(const std::string &text, long *internal) {
    const std::string day = text.substr(0, text.find_first_of(" @"));
    if (day.find('/') == std::string::npos) return false;
    return rangeDayMedications(day, internal);
}

} // namespace

bool PrescriptionWalk(const ScreenedWalk &w, std::vector<std::string> &iens, std::string &error) {
    Globals &g = w.ctx.globals;
    const Dictionary &dd = w.ctx.dictionary;
    if (w.file.number != "52") {
        error = "The prescription index serves only PRESCRIPTION.";
        return false;
    }
    const FileDef *patients = dd.fileByNumber("2");
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    const std::string &patient = w.start;
    if (patient.empty() || !IsCanonicalNumber(patient) || patient[0] == '-' || !patients ||
        g.data(patients->global, {patient, "0"}) == 0) {
        error = "Patient " + patient + " does not exist.";
        return false;
    }
    const auto pieces = SplitPieces(w.finish, '`');
    auto piece = [&](size_t n) { return n < pieces.size() ? pieces[n] : std::string(); };
    long from = 0, thru = 0;
    for (const auto &[text, day] : {std::pair{piece(0), &from}, std::pair{piece(1), &thru}})
        if (!text.empty() && !profileDay(text, day)) {
            error = "Not a date: " + text + ".";
            return false;
        }
    if (thru && from > thru) return true;

    // The patient's prescriptions issued in the range, and those without an
    // issue date: the oldest first, then by entry number.
    struct Found {
        long day;
        double ien;
        std::string entry;
    };
    std::vector<Found> found;
    Subs walk = w.file.rootSubs;
    walk.push_back("");
    for (std::string ien = g.order(w.file.global, walk); !ien.empty() && IsCanonicalNumber(ien);
         walk.back() = ien, ien = g.order(w.file.global, walk)) {
        const std::string n0 = EntryNode(g, &w.file, ien, "0");
        if (Piece(n0, '^', 2) != patient) continue;
        const long day = std::atol(Piece(n0, '^', 13).c_str());
        if (day > 0 && ((from && day < from) || (thru && day > thru))) continue;
        found.push_back({day, std::atof(ien.c_str()), ien});
    }
    std::stable_sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.day != b.day ? a.day < b.day : a.ien < b.ien;
    });
    for (const Found &f : found)
        iens.push_back(f.entry);
    return true;
}

void RegisterPrescriptionProcedures(Server &server); // prescriptions.cpp
void RegisterPrescriptionStatusFollowUp();               // prescriptionstatus.cpp

void RegisterMedicationProcedures(Server &server) {
    RegisterPrescriptionProcedures(server);
    RegisterPrescriptionStatusFollowUp();
    RegisterScreenedXRef("RXMED", "ZORSC1", PrescriptionWalk);
    RegisterScreenedXRef("POLVANMED", "ZORSC1", VisitMedicationWalk);
    RegisterScreenedXRef("MED", "ZORSC1", VisitMedicationWalk);
}

} // namespace varnix
