// Prescription numbers and SIG expansion of the stand-in. Both answer a
// status reply: "1" or "-1", then the number, the expanded text (and days
// supply) or the message, each record ended by character 30.
//
// "ZOR GET RX NEXT NUMBER^flag": the next free prescription number of the
// session's division. Flag "1" (a controlled drug) draws from a range of its
// own; "0" or "" from the plain range. The ranges and the last number given
// are kept in ^ZORRXN(division, flag) = first^last^last given; without that
// node the plain range is 100000-899999, the controlled 900000-999999. A
// number already in PRESCRIPTION's "B" index is passed over, so numbers go
// on after the history; past the range's end the reply is "-1" and a
// message.
//
// "ZOR RX EXPAND SIG^sig^quantity": each blank-separated word of the SIG is
// a number (kept as it stands) or a code of MEDICATION INSTRUCTION (by its
// "B" index on .01), replaced by its expansion (field 1). A code with a
// frequency (field 2, doses a day) and a quantity give a days supply in
// record 3: the quantity over the dose (the first number of the SIG, else
// the code's own dose, field 3, else 1) times the frequency, whole days, at
// least 1. An unknown code, an empty SIG and a quantity that is not a whole
// number are refused.
//
// Every parameter holding "^" (more pieces than the procedure takes), "~"
// or a control character is refused with "-1" and a message.
//
// "ZOR RX FILE DATA^p1~p2~...~p20": files a new prescription. The pieces:
// number, patient, issue date (internal), provider, provider's name,
// chronic ("Y"/"N"), clinic, drug, drug name, quantity, days supply,
// refills, SIG, "1", "W", remarks, "1", "1", interacting prescription
// numbers and drug interaction entries (each list "n,n," or empty). The
// patient, the patient's pharmacy record, the drug, provider and clinic
// must exist; the number must be free and inside one of the division's
// ranges; quantity, days supply and refills must fit their fields. The
// prescription is filed NON-VERIFIED, filled on its issue date, expiring
// after its whole supply (at most 366 days), with its entry in the
// patient's pharmacy record; the interaction lists are kept with it. The
// reply is "1" and the number, or "-1" and the reason; a request of more or
// fewer than 20 pieces is refused.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "varnix/procedures/builtin.h"
#include "varnix/procedures/people.h"
#include "varnix/recordset/records.h"
#include "varnix/server/fixture.h"
#include "varnix/server/reply.h"
#include "varnix/server/server.h"
#include "varnix/store/globals.h"
#include "varnix/store/numbers.h"

namespace varnix {

namespace {

std::string status(const std::vector<std::string> &records) {
    std::string out;
    for (const std::string &r : records)
        out += r + kRecordSep;
    return out;
}

std::string refusal(const std::string &message) {
    return status({"-1", message});
}

// The parameters, or the refusal when one holds what a parameter must not.
bool parameters(const Request &r, size_t count, std::vector<std::string> &out,
                std::string &refused) {
    if (r.pieceCount() > count + 1) {
        refused = refusal("A parameter of " + r.name + " holds a \"^\".");
        return false;
    }
    out.clear();
    for (size_t i = 2; i <= count + 1; ++i) {
        const std::string p = r.piece(i);
        for (unsigned char c : p)
            if (c < 32 || c == 127 || c == '~' || c == 175 || c == 255) {
                refused = refusal("A parameter of " + r.name +
                                  " holds a \"~\" or a control character.");
                return false;
            }
        out.push_back(p);
    }
    return true;
}

bool digitsOnlyPrescriptions(const std::string &s) {
    return !s.empty() && std::all_of(s.begin(), s.end(),
                                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

bool isNumberPrescriptions(const std::string &s) {
    if (s.empty()) return false;
    bool dot = false, digit = false;
    for (char c : s) {
        if (c == '.' && !dot) {
            dot = true;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            digit = true;
        } else {
            return false;
        }
    }
    return digit;
}

std::string NextNumberProcedure(Session &s, const Request &r) {
    std::vector<std::string> p;
    std::string refused;
    if (!parameters(r, 1, p, refused)) return refused;
    const std::string &flag = p[0];
    if (!flag.empty() && flag != "0" && flag != "1")
        return refusal("The controlled-drug flag " + flag + " is neither 0 nor 1.");
    const std::string kind = flag == "1" ? "1" : "0";
    Globals &g = s.globals();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    const std::string division = s.duz2.empty() ? "1" : s.duz2;
    const std::string range = g.get("ZORRXN", {division, kind});
    long first = kind == "1" ? 900000 : 100000, last = kind == "1" ? 999999 : 899999;
    if (!Piece(range, '^', 1).empty()) first = std::atol(Piece(range, '^', 1).c_str());
    if (!Piece(range, '^', 2).empty()) last = std::atol(Piece(range, '^', 2).c_str());
    const std::string given = Piece(range, '^', 3);
    long n = given.empty() ? first : LeadingNumber(given, LONG_MIN, LONG_MAX - 1) + 1;
    if (n < first) n = first;
    while (n <= last && g.data("PSRX", {"B", std::to_string(n)}) != 0)
        ++n;
    if (n > last)
        return refusal("No prescription number is left in the " +
                       std::string(kind == "1" ? "controlled-drug" : "prescription") +
                       " range of this division.");
    g.set("ZORRXN", {division, kind},
          std::to_string(first) + "^" + std::to_string(last) + "^" + std::to_string(n));
    return status({"1", std::to_string(n)});
}

std::string ExpandSigProcedure(Session &s, const Request &r) {
    std::vector<std::string> p;
    std::string refused;
    if (!parameters(r, 2, p, refused)) return refused;
    const std::string &sig = p[0], &quantity = p[1];
    if (!quantity.empty() && !digitsOnlyPrescriptions(quantity))
        return refusal("The quantity " + quantity + " is not a whole number.");
    std::vector<std::string> words;
    for (size_t at = 0; at < sig.size();) {
        const size_t end = sig.find(' ', at);
        const std::string w = sig.substr(at, end == std::string::npos ? end : end - at);
        if (!w.empty()) words.push_back(w);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    if (words.empty()) return refusal("There is no SIG to expand.");
    Globals &g = s.globals();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    std::string text;
    double dose = 0, codeDose = 0, frequency = 0;
    for (std::string w : words) {
        for (char &c : w)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::string expansion = w;
        if (isNumberPrescriptions(w)) {
            if (dose == 0) dose = std::atof(w.c_str());
        } else {
            const std::string ien = g.order("PS", {"51", "B", w, ""});
            if (ien.empty()) return refusal("The SIG code " + w + " is unknown.");
            const std::string node = g.get("PS", {"51", ien, "0"});
            expansion = Piece(node, '^', 2);
            if (expansion.empty()) expansion = w;
            const double f = std::atof(Piece(node, '^', 3).c_str());
            if (f > 0 && frequency == 0) frequency = f;
            const double d = std::atof(Piece(node, '^', 4).c_str());
            if (d > 0 && codeDose == 0) codeDose = d;
        }
        text += (text.empty() ? "" : " ") + expansion;
    }
    if (frequency == 0 || quantity.empty()) return status({"1", text});
    const double perDose = dose > 0 ? dose : codeDose > 0 ? codeDose : 1;
    // The quantity may have any number of digits.
    const double supply = std::atof(quantity.c_str()) / (perDose * frequency);
    long days = static_cast<long>(ClampedInteger(supply, LONG_MIN, LONG_MAX));
    if (days < 1) days = 1;
    return status({"1", text, std::to_string(days)});
}

// A whole number of at most `digits` digits between low and high.
bool wholeIn(const std::string &s, long low, long high, size_t digits = 6) {
    if (!digitsOnlyPrescriptions(s) || s.size() > digits) return false;
    const long n = std::atol(s.c_str());
    return n >= low && n <= high;
}

bool listOfNumbers(const std::string &s) {
    // "" or numbers each followed by ",".
    size_t at = 0;
    while (at < s.size()) {
        const size_t comma = s.find(',', at);
        if (comma == std::string::npos || !digitsOnlyPrescriptions(s.substr(at, comma - at))) return false;
        at = comma + 1;
    }
    return true;
}

bool internalDayPrescriptions(const std::string &s) {
    if (!digitsOnlyPrescriptions(s) || s.size() != 7) return false;
    return !ShiftInternalDate(s, 0).empty();
}

// The division's ranges: plain and controlled, as the number request uses
// them.
bool numberInRange(Globals &g, const std::string &division, long n) {
    for (const char *kind : {"0", "1"}) {
        const std::string range = g.get("ZORRXN", {division, kind});
        long first = kind[0] == '1' ? 900000 : 100000, last = kind[0] == '1' ? 999999 : 899999;
        if (!Piece(range, '^', 1).empty()) first = std::atol(Piece(range, '^', 1).c_str());
        if (!Piece(range, '^', 2).empty()) last = std::atol(Piece(range, '^', 2).c_str());
        if (n >= first && n <= last) return true;
    }
    return false;
}

std::string FileDataProcedure(Session &s, const Request &r) {
    s.server.record("prescriptions", r.text);
    if (r.pieceCount() != 2) return refusal("The prescription request holds a \"^\".");
    const std::string text = r.piece(2);
    for (unsigned char c : text)
        if (c < 32 || c == 127 || c == 175 || c == 255)
            return refusal("The prescription request holds a control character.");
    std::vector<std::string> p;
    for (size_t at = 0;;) {
        const size_t end = text.find('~', at);
        p.push_back(text.substr(at, end == std::string::npos ? end : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    if (p.size() != 20)
        return refusal("The prescription request has " + std::to_string(p.size()) +
                       " pieces instead of 20.");
    const std::string &number = p[0], &patient = p[1], &issued = p[2], &provider = p[3],
                      &chronic = p[5], &clinic = p[6], &drug = p[7], &quantity = p[9],
                      &days = p[10], &refills = p[11], &sig = p[12], &remarks = p[15];
    Globals &g = s.globals();
    const Dictionary &dd = s.dictionary();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    const FileDef *rx = dd.fileByNumber("52");
    const FileDef *pharmacyPatient = dd.fileByNumber("55");
    if (!rx || !pharmacyPatient) return refusal("The pharmacy files are not on this server.");
    Records records(g, dd);
    auto exists = [&](const char *file, const std::string &ien) {
        const FileDef *f = dd.fileByNumber(file);
        return f && digitsOnlyPrescriptions(ien) && ien != "0" &&
               records.exists(records.entry(records.topList(*f), ien));
    };
    if (!exists("2", patient)) return refusal("Patient " + patient + " does not exist.");
    if (!exists("55", patient))
        return refusal("Patient " + patient + " has no PHARMACY PATIENT record.");
    if (!digitsOnlyPrescriptions(number) || number.size() > 9)
        return refusal("The RX number " + number + " is not a number.");
    if (g.data("PSRX", {"B", number}) != 0)
        return refusal("RX number " + number + " is already on file.");
    const std::string division = s.duz2.empty() ? "1" : s.duz2;
    if (!numberInRange(g, division, std::atol(number.c_str())))
        return refusal("RX number " + number + " is outside the ranges of this division.");
    if (!internalDayPrescriptions(issued)) return refusal("The issue date " + issued + " is not a date.");
    if (!exists("200", provider)) return refusal("Provider " + provider + " does not exist.");
    if (!exists("9001007", clinic)) return refusal("Clinic " + clinic + " does not exist.");
    if (!exists("9001005", drug)) return refusal("Drug " + drug + " does not exist.");
    if (!wholeIn(quantity, 1, 99999, 5))
        return refusal("The quantity " + quantity + " is not a whole number from 1 to 99999.");
    if (!wholeIn(days, 1, 365, 3))
        return refusal("The days supply " + days + " is not a whole number from 1 to 365.");
    if (!wholeIn(refills, 0, 11, 2))
        return refusal("The number of refills " + refills + " is not from 0 to 11.");
    if (sig.empty() || sig.size() > 120) return refusal("The SIG is empty or too long.");
    if (remarks.size() > 80) return refusal("The remarks are longer than 80 characters.");
    if (chronic != "Y" && chronic != "N") return refusal("Chronic must be Y or N.");
    if (!listOfNumbers(p[18]) || !listOfNumbers(p[19]) || p[18].size() > 240 ||
        p[19].size() > 240)
        return refusal("The interaction lists are not lists of numbers.");

    const long supply = std::atol(days.c_str()) * (std::atol(refills.c_str()) + 1);
    const std::string expires = ShiftInternalDate(issued, std::min(supply, 366L));
    const EntryRef patientEntry =
        records.entry(records.topList(*pharmacyPatient), patient);
    const FieldDef *statusField = pharmacyPatient->field("3");
    const std::string patientStatus =
        statusField ? records.internalValue(patientEntry, *statusField) : std::string();
    const EntryRef e = records.addEntry(records.topList(*rx), "");
    const std::pair<const char *, std::string> values[] = {
        {".01", number},      {"1", issued},      {"2", patient},         {"3", patientStatus},
        {"4", provider},      {"5", clinic},      {"6", drug},            {"7", quantity},
        {"8", days},          {"9", refills},     {"10", sig},            {"12", remarks},
        {"21", TodayInternal()}, {"22", issued},  {"26", expires},        {"100", "1"},
        {"9999999.02", chronic}, {"9999999.21", p[18]}, {"9999999.22", p[19]}};
    for (const auto &[field, value] : values)
        if (const FieldDef *f = rx->field(field)) records.setValue(e, *f, value);
    // The prescription in the patient's profile.
    const FieldDef *profile = pharmacyPatient->field("52");
    const FileDef *sub = profile ? dd.fileByNumber(profile->subFile) : nullptr;
    if (profile && sub) {
        const EntryRef entry = records.addEntry(records.subList(patientEntry, *profile), "");
        const std::pair<const char *, std::string> row[] = {
            {".01", e.ien()}, {"1", drug}, {"2", "NON-VERIFIED"}};
        for (const auto &[field, value] : row)
            if (const FieldDef *f = sub->field(field)) records.setValue(entry, *f, value);
    }
    return status({"1", number});
}

} // namespace

void RegisterPrescriptionProcedures(Server &server) {
    ProcedureOptions write;
    write.transaction = true;
    server.registerProcedure("ZOR GET RX NEXT NUMBER", NextNumberProcedure, write);
    server.registerProcedure("ZOR RX EXPAND SIG", ExpandSigProcedure);
    server.registerProcedure("ZOR RX FILE DATA", FileDataProcedure, write);
}

} // namespace varnix
