/*
 * Reads the site text that seeds divisions, packages and users into the globals, and answers
 * sign-on, verify-code, signature-code, key and division questions from what it stored.
 * LoadSiteText splits each line into words, routes it by its first word to a loader, and each
 * loader checks its options before writing nodes and their "B" cross-references. Codes are never
 * stored as given: each user gets a random salt, and every code is kept as a salted SHA-256 of its
 * scrambled form. The lookups take the globals' recursive mutex so a walk over several nodes sees
 * one state, and SetVerifyCode writes inside a transaction.
 */
#include "varnix/procedures/people.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <random>

#include "vantor/scrambler.h"
#include "varnix/server/reply.h"
#include "varnix/server/sha256.h"
#include "varnix/store/numbers.h"
#include "varnix/store/text.h"

namespace varnix {
namespace {

// Global and file names that shape every node written or read below; the key layout is listed in
// people.h.
const std::string kPersonGlobal = "VA";
const std::string kPersonFile = "200";
const std::string kCodeGlobal = "VXSEC";
const std::string kDicGlobal = "DIC";

// Unlike SetPiece, keeps trailing empty pieces.
void setPiecePeople(std::string &text, int n, const std::string &value) {
    // Growing the piece list before assigning lets a piece past the end be set; for example piece
    // 9 of "SMITH" gives "SMITH" followed by eight carets and the value, so later pieces keep
    // their positions.
    auto parts = SplitPieces(text, '^');
    if (parts.size() < static_cast<size_t>(n)) parts.resize(n);
    parts[n - 1] = value;
    text = JoinPieces(parts);
}

// The mutex guards the shared static random_device across threads; each of the 16 characters takes
// the low 4 bits of one draw.
std::string newSalt() {
    static std::mutex m;
    static std::random_device rd;
    std::lock_guard<std::mutex> lock(m);
    static const char hex[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 16; ++i)
        s += hex[rd() & 15];
    return s;
}

// The salt and the scrambled code are joined with ":" before hashing, so the same code gives
// different hashes for users with different salts.
std::string codeHash(const std::string &salt, const std::string &scrambled) {
    return Sha256Hex(salt + ":" + scrambled);
}

// Words of a statement: blanks separate, quotes group ("" is a quote).
bool tokenize(const std::string &line, std::vector<std::string> *words, std::string *error) {
    words->clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size()) break;
        std::string word;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            if (line[i] == '"') {
                // The quoted part is added to the word being built, so text before and after the
                // quotes without a blank joins into the same word.
                if (!ReadQuotedText(line, i, word)) {
                    *error = "unclosed quote";
                    return false;
                }
            } else {
                word += line[i++];
            }
        }
        words->push_back(word);
    }
    return true;
}

bool isNumberPeople(const std::string &s) {
    // The leading-zero test rejects "0" and forms such as "007", so an accepted number has one
    // spelling as a subscript.
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos && s[0] != '0';
}

// key=value options after the fixed words; a bare word is a flag ("1").
bool options(const std::vector<std::string> &words, size_t from,
             std::map<std::string, std::string> *out, std::string *error) {
    for (size_t i = from; i < words.size(); ++i) {
        auto eq = words[i].find('=');
        // A word without "=" becomes a flag with value "1"; a repeated key keeps the last value
        // given.
        std::string key = eq == std::string::npos ? words[i] : words[i].substr(0, eq);
        std::string value = eq == std::string::npos ? "1" : words[i].substr(eq + 1);
        if (key.empty()) {
            *error = "empty option name";
            return false;
        }
        (*out)[key] = value;
    }
    return true;
}

bool checkKnown(const std::map<std::string, std::string> &opts,
                std::initializer_list<const char *> known, std::string *error) {
    // The map is ordered, so with several unknown options the error names the alphabetically first
    // one.
    for (const auto &[k, v] : opts) {
        bool ok = false;
        for (const char *n : known)
            ok = ok || k == n;
        if (!ok) {
            *error = "unknown option " + k;
            return false;
        }
    }
    return true;
}

// The header node holds "^subFile^last^count"; for example "^200.051^2^2" makes the new entry 3
// and becomes "^200.051^3^3". The entry's 0 node gets `zero`, and the "B" index gets the first 30
// characters of `xrefValue`, which UserHoldsKey and UserHasDivision rely on.
void addMultipleEntry(Globals &g, Subs parent, const std::string &subFile, const std::string &zero,
                      const std::string &xrefValue) {
    Subs header = parent;
    header.push_back("0");
    std::string h = g.get(kPersonGlobal, header);
    long long last = LeadingNumber(Piece(h, '^', 3), 0, LLONG_MAX - 1);
    long long count = LeadingNumber(Piece(h, '^', 4), 0, LLONG_MAX - 1);
    ++last;
    ++count;
    g.set(kPersonGlobal, header,
          "^" + subFile + "^" + std::to_string(last) + "^" + std::to_string(count));
    Subs node = parent;
    node.push_back(std::to_string(last));
    node.push_back("0");
    g.set(kPersonGlobal, node, zero);
    Subs xref = parent;
    xref.insert(xref.end(), {"B", xrefValue.substr(0, 30), std::to_string(last)});
    g.set(kPersonGlobal, xref, "");
}

bool loadDivision(Globals &g, const std::vector<std::string> &w, std::string *error) {
    if (w.size() < 3 || !isNumberPeople(w[1]) || w[2].empty()) {
        *error = "division NUMBER \"NAME\" [station=...]";
        return false;
    }
    std::map<std::string, std::string> opts;
    if (!options(w, 3, &opts, error) || !checkKnown(opts, {"station"}, error)) return false;
    // The division's name goes in piece 1 of its 0 node and is indexed under "B" by its first 30
    // characters; the station, when given, goes to node 99.
    g.set(kDicGlobal, {"4", w[1], "0"}, w[2]);
    g.set(kDicGlobal, {"4", "B", w[2].substr(0, 30), w[1]}, "");
    if (opts.count("station")) g.set(kDicGlobal, {"4", w[1], "99"}, opts["station"]);
    return true;
}

bool loadPackage(Globals &g, const std::vector<std::string> &w, std::string *error) {
    if (w.size() < 2 || w[1].empty()) {
        *error = "package \"NAME\" prefix=... version=... [number=N]";
        return false;
    }
    std::map<std::string, std::string> opts;
    if (!options(w, 2, &opts, error) || !checkKnown(opts, {"prefix", "version", "number"}, error))
        return false;
    // Without number=, the package gets one past the highest numeric subscript already in file
    // 9.4, so loading several packages numbers them 1, 2, 3 in order.
    std::string number = opts["number"];
    if (number.empty()) {
        std::string last = g.order(kDicGlobal, {"9.4", ""}, -1);
        long long n = 0;
        // Walk back past the cross-references to the last entry number.
        while (!last.empty() && !IsCanonicalNumber(last))
            last = g.order(kDicGlobal, {"9.4", last}, -1);
        if (!last.empty()) n = LeadingNumber(last, 0, LLONG_MAX - 1);
        number = std::to_string(n + 1);
    } else if (!isNumberPeople(number)) {
        *error = "package number must be a whole number";
        return false;
    }
    g.set(kDicGlobal, {"9.4", number, "0"}, w[1] + "^" + opts["prefix"]);
    g.set(kDicGlobal, {"9.4", "B", w[1].substr(0, 30), number}, "");
    // The "C" index on the prefix is written only when a prefix was given, so an empty prefix adds
    // no empty subscript.
    if (!opts["prefix"].empty())
        g.set(kDicGlobal, {"9.4", "C", opts["prefix"].substr(0, 30), number}, "");
    if (opts.count("version")) g.set(kDicGlobal, {"9.4", number, "VERSION"}, opts["version"]);
    return true;
}

bool loadUser(Globals &g, const std::vector<std::string> &w, std::string *error) {
    // The name must be present and must not start with "0"; the number follows the same rule as
    // division numbers.
    if (w.size() < 3 || !isNumberPeople(w[1]) || w[2].empty() || w[2][0] == '0') {
        *error = "user NUMBER \"NAME\" access=... verify=... [options]";
        return false;
    }
    std::map<std::string, std::string> opts;
    if (!options(w, 3, &opts, error) ||
        !checkKnown(opts,
                    {"access", "verify", "initials", "access-string", "ssn", "title", "divisions",
                     "default-division", "keys", "verify-expires", "disabled", "provider-class",
                     "esig"},
                    error))
        return false;
    const std::string &duz = w[1];
    const std::string access = UpperCase(opts["access"]);
    const std::string verify = UpperCase(opts["verify"]);
    if (access.empty() || verify.empty()) {
        *error = "user " + duz + " needs access= and verify=";
        return false;
    }
    // Any existing node under the user's number counts as a duplicate, which also catches a user
    // given keys or divisions earlier.
    if (g.data(kPersonGlobal, {kPersonFile, duz}) != 0) {
        *error = "user " + duz + " is defined twice";
        return false;
    }
    // The 0 node keeps the name in piece 1, initials in 2, access string in 4 and title in 9;
    // UserName and UserIsProgrammer read pieces 1 and 4.
    std::string zero = w[2];
    setPiecePeople(zero, 2, opts["initials"]);
    setPiecePeople(zero, 4, opts["access-string"]);
    setPiecePeople(zero, 9, opts["title"]);
    g.set(kPersonGlobal, {kPersonFile, duz, "0"}, zero);
    g.set(kPersonGlobal, {kPersonFile, "B", w[2].substr(0, 30), duz}, "");
    if (!opts["provider-class"].empty()) {
        // A provider: the class and the providers' index of names.
        std::string ps;
        setPiecePeople(ps, 5, opts["provider-class"]);
        g.set(kPersonGlobal, {kPersonFile, duz, "PS"}, ps);
        g.set(kPersonGlobal, {kPersonFile, "AK.PROVIDER", w[2].substr(0, 30), duz}, "");
    }
    if (!opts["ssn"].empty()) {
        std::string one;
        setPiecePeople(one, 9, opts["ssn"]);
        g.set(kPersonGlobal, {kPersonFile, duz, "1"}, one);
    }
    const std::string defaultDivision = opts["default-division"];
    if (!opts["divisions"].empty()) {
        auto divs = SplitPieces(opts["divisions"], ',');
        for (size_t i = 0; i < divs.size(); ++i) {
            if (!isNumberPeople(divs[i])) {
                *error = "division numbers are whole numbers";
                return false;
            }
            // Without default-division the first listed division is the default; with it, only the
            // matching entry gets "^1", so a default not in the list marks none. For divisions=1,2
            // default-division=2 the zero nodes are "1^" and "2^1".
            bool isDefault = defaultDivision.empty() ? i == 0 : divs[i] == defaultDivision;
            addMultipleEntry(g, {kPersonFile, duz, "16"}, "200.02P",
                             divs[i] + (isDefault ? "^1" : "^"), divs[i]);
        }
    }
    // Keys are separated by ";" because a key name may contain blanks or commas.
    if (!opts["keys"].empty()) GrantKeys(g, duz, SplitPieces(opts["keys"], ';'));

    // The codes are upper-cased and scrambled before hashing so the stored hash matches the
    // scrambled form the client sends at sign-on.
    const std::string salt = newSalt();
    std::string sec = salt + "^" + codeHash(salt, vantor::ScrambleCode(access)) + "^" +
                      codeHash(salt, vantor::ScrambleCode(verify)) + "^" + opts["verify-expires"] +
                      "^" + (opts.count("disabled") ? "1" : "0");
    // Pieces of the security node: salt, access hash, verify hash, verify expiry date, and "1"
    // when disabled= was given, else "0".
    g.set(kCodeGlobal, {duz}, sec);
    // The electronic signature code, kept like the other codes: hashed.
    if (!opts["esig"].empty())
        g.set(kCodeGlobal, {duz, "ESIG"}, codeHash(salt, vantor::ScrambleCode(UpperCase(opts["esig"]))));
    return true;
}

} // namespace

// Lines are handled in order and the first failing line stops the load with its 1-based number;
// nodes written by earlier lines are not removed here.
bool LoadSiteText(Globals &g, const std::string &text, std::string *error) {
    auto lines = SplitPieces(text, '\n');
    std::vector<std::string> words;
    for (size_t n = 0; n < lines.size(); ++n) {
        std::string line = lines[n];
        // A trailing carriage return is dropped so text with CRLF line ends reads the same as with
        // LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string err;
        if (!tokenize(line, &words, &err)) {
            *error = "line " + std::to_string(n + 1) + ": " + err;
            return false;
        }
        // Blank lines and lines whose first word starts with "#" are skipped as comments.
        if (words.empty() || words[0][0] == '#') continue;
        bool ok;
        if (words[0] == "division")
            ok = loadDivision(g, words, &err);
        else if (words[0] == "package")
            ok = loadPackage(g, words, &err);
        else if (words[0] == "user")
            ok = loadUser(g, words, &err);
        else {
            ok = false;
            err = "unknown statement " + words[0];
        }
        if (!ok) {
            *error = "line " + std::to_string(n + 1) + ": " + err;
            return false;
        }
    }
    return true;
}

std::string InternalDatePlusDays(int days) {
    // Whole days are added as 86400 seconds each and the result is read in local time.
    std::time_t now = std::time(nullptr) + static_cast<std::time_t>(days) * 86400;
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[48];
    // The year is written as its offset from 1700 in three digits, then month and day in two,
    // giving the seven-digit YYYMMDD form that compares correctly as a number.
    std::snprintf(buf, sizeof buf, "%03d%02d%02d", tm.tm_year + 1900 - 1700, tm.tm_mon + 1,
                  tm.tm_mday);
    return buf;
}

std::string TodayInternal() {
    return InternalDatePlusDays(0);
}

bool FindUserByCodes(Globals &g, const std::string &scrambledAccess,
                     const std::string &scrambledVerify, SignOnUser *user) {
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    // Users are walked in subscript order, and the first whose access hash matches decides the
    // result: a verify mismatch then returns false without trying further users.
    for (std::string duz = g.order(kCodeGlobal, {""}); !duz.empty();
         duz = g.order(kCodeGlobal, {duz})) {
        std::string sec = g.get(kCodeGlobal, {duz});
        const std::string salt = Piece(sec, '^', 1);
        if (Piece(sec, '^', 2) != codeHash(salt, scrambledAccess)) continue;
        if (Piece(sec, '^', 3) != codeHash(salt, scrambledVerify)) return false;
        user->duz = duz;
        user->name = UserName(g, duz);
        user->disabled = Piece(sec, '^', 5) == "1";
        const std::string expires = Piece(sec, '^', 4);
        // Both dates are seven-digit YYYMMDD numbers, so numeric comparison is date order; an
        // empty expiry never expires.
        user->verifyExpired =
            !expires.empty() && std::atof(expires.c_str()) < std::atof(TodayInternal().c_str());
        return true;
    }
    return false;
}

std::string VerifyCodeRefusal(Globals &g, const std::string &duz, const std::string &scrambledNew) {
    if (scrambledNew.empty()) return "A new verify code is required.";
    // The client sends the scrambled form: at most 20 printable characters.
    if (scrambledNew.size() > 20 || std::any_of(scrambledNew.begin(), scrambledNew.end(),
                                                [](char c) { return c < 33 || c > 126; }))
        return "The new verify code did not arrive in the form the program sends.";
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    std::string sec = g.get(kCodeGlobal, {duz});
    if (sec.empty()) return "This user has no codes on this server.";
    const std::string salt = Piece(sec, '^', 1);
    const std::string hash = codeHash(salt, scrambledNew);
    // The new code is hashed with the user's existing salt so it can be compared with the current
    // verify, the access code and every earlier verify hash under "OLD".
    if (hash == Piece(sec, '^', 3)) return "The new verify code must differ from the current one.";
    if (hash == Piece(sec, '^', 2))
        return "The verify code must not be the same as the access code.";
    for (std::string n = g.order(kCodeGlobal, {duz, "OLD", ""}); !n.empty();
         n = g.order(kCodeGlobal, {duz, "OLD", n}))
        if (g.get(kCodeGlobal, {duz, "OLD", n}) == hash)
            return "That verify code was used before; choose another.";
    return {};
}

SignatureCheck CheckSignatureCode(Globals &g, const std::string &duz, const std::string &scrambled) {
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    const std::string stored = g.get(kCodeGlobal, {duz, "ESIG"});
    // None covers both a missing user number and a user with no signature code; an empty typed
    // code is Different, not Equal.
    if (duz.empty() || stored.empty()) return SignatureCheck::None;
    const std::string salt = Piece(g.get(kCodeGlobal, {duz}), '^', 1);
    return !scrambled.empty() && codeHash(salt, scrambled) == stored ? SignatureCheck::Equal
                                                                      : SignatureCheck::Different;
}

bool SetVerifyCode(Globals &g, const std::string &duz, const std::string &scrambledNew,
                   int validDays) {
    // The transaction ties the archived old hash and the new security node together; the function
    // reports whether the commit succeeded.
    Globals::Transaction tx(g);
    std::string sec = g.get(kCodeGlobal, {duz});
    if (sec.empty()) return false;
    const std::string salt = Piece(sec, '^', 1);
    // The current verify hash is archived under the next "OLD" number after the highest one, so
    // VerifyCodeRefusal can refuse reusing it later; the salt is kept unchanged so those hashes
    // stay comparable.
    std::string last = g.order(kCodeGlobal, {duz, "OLD", ""}, -1);
    g.set(kCodeGlobal, {duz, "OLD", std::to_string(LeadingNumber(last, 0, LLONG_MAX - 1) + 1)},
          Piece(sec, '^', 3));
    setPiecePeople(sec, 3, codeHash(salt, scrambledNew));
    setPiecePeople(sec, 4, InternalDatePlusDays(validDays));
    g.set(kCodeGlobal, {duz}, sec);
    return tx.commit();
}

std::string UserName(Globals &g, const std::string &duz) {
    return Piece(g.get(kPersonGlobal, {kPersonFile, duz, "0"}), '^', 1);
}

void GrantKeys(Globals &g, const std::string &duz, const std::vector<std::string> &keys) {
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    // Empty names and keys the user already holds are skipped, so granting the same list twice
    // adds no duplicate entries.
    for (const std::string &key : keys)
        if (!key.empty() && !UserHoldsKey(g, duz, key))
            addMultipleEntry(g, {kPersonFile, duz, "51"}, "200.051", key, key);
}

bool UserHoldsKey(Globals &g, const std::string &duz, const std::string &key) {
    if (duz.empty() || key.empty()) return false;
    // The key is truncated to 30 characters to match how addMultipleEntry indexes it under "B".
    return g.data(kPersonGlobal, {kPersonFile, duz, "51", "B", key.substr(0, 30)}) != 0;
}

bool UserIsProgrammer(Globals &g, const std::string &duz) {
    if (duz.empty()) return false;
    // A user counts as a programmer when the access string in piece 4 contains "@" anywhere.
    return Piece(g.get(kPersonGlobal, {kPersonFile, duz, "0"}), '^', 4).find('@') !=
           std::string::npos;
}

std::vector<std::pair<std::string, std::string>> UserDivisions(Globals &g, const std::string &duz) {
    std::vector<std::pair<std::string, std::string>> out;
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    // Starting after subscript "0" skips the multiple's header node, and the numeric test stops
    // the walk at the "B" index, so only entries are read, in their entry order.
    for (std::string i = g.order(kPersonGlobal, {kPersonFile, duz, "16", "0"});
         !i.empty() && IsCanonicalNumber(i);
         i = g.order(kPersonGlobal, {kPersonFile, duz, "16", i})) {
        std::string div = Piece(g.get(kPersonGlobal, {kPersonFile, duz, "16", i, "0"}), '^', 1);
        if (div.empty()) continue;
        out.emplace_back(div, Piece(g.get(kDicGlobal, {"4", div, "0"}), '^', 1));
    }
    return out;
}

std::string UserDefaultDivision(Globals &g, const std::string &duz) {
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    std::string first;
    for (std::string i = g.order(kPersonGlobal, {kPersonFile, duz, "16", "0"});
         !i.empty() && IsCanonicalNumber(i);
         i = g.order(kPersonGlobal, {kPersonFile, duz, "16", i})) {
        std::string zero = g.get(kPersonGlobal, {kPersonFile, duz, "16", i, "0"});
        if (Piece(zero, '^', 1).empty()) continue;
        // The first nonempty division is kept as the fallback when no entry is flagged "1" in
        // piece 2.
        if (first.empty()) first = Piece(zero, '^', 1);
        if (Piece(zero, '^', 2) == "1") return Piece(zero, '^', 1);
    }
    return first;
}

bool UserHasDivision(Globals &g, const std::string &duz, const std::string &division) {
    if (duz.empty() || division.empty()) return false;
    // The "B" index of the divisions multiple holds division numbers, so membership is one lookup
    // without walking the entries.
    return g.data(kPersonGlobal, {kPersonFile, duz, "16", "B", division}) != 0;
}

} // namespace varnix
