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
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "varnix/procedures/builtin.h"
#include "varnix/server/reply.h"
#include "varnix/server/server.h"
#include "varnix/store/globals.h"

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

bool digitsOnly(const std::string &s) {
    return !s.empty() && std::all_of(s.begin(), s.end(),
                                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

bool isNumber(const std::string &s) {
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
    long n = given.empty() ? first : std::atol(given.c_str()) + 1;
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
    if (!quantity.empty() && !digitsOnly(quantity))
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
        if (isNumber(w)) {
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
    long days = static_cast<long>(std::floor(std::atof(quantity.c_str()) / (perDose * frequency)));
    if (days < 1) days = 1;
    return status({"1", text, std::to_string(days)});
}

} // namespace

void RegisterPrescriptionProcedures(Server &server) {
    ProcedureOptions write;
    write.transaction = true;
    server.registerProcedure("ZOR GET RX NEXT NUMBER", NextNumberProcedure, write);
    server.registerProcedure("ZOR RX EXPAND SIG", ExpandSigProcedure);
}

} // namespace varnix
