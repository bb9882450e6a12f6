// "SC:PAT|ZORSC1": the patient search of "VA PATIENT". What the user typed
// arrives as Start and Finish:
//   - digits (Start = Finish): chart numbers at any division, and the social
//     security number when there are nine digits;
//   - "mm/dd/yyyy" (Start = Finish): the date of birth;
//   - a letter and four digits ("S1234" to "S1234~"): the name's first letter
//     and the last four digits of the social security number;
//   - anything else: a range of the "B" index of names ("SMITH" to "SMITH~"
//     is every name beginning with SMITH); nothing given lists every name.
// Users without "ZORDIVALL" find only patients with a chart at their own
// division, whatever screen the client sends.
//
// The index value reported for each entry is the name under which a name
// search found it; an inpatient's name carries "*L*" and the ward behind it.
#include "varnix/procedures/builtin.h"
#include "varnix/recordset/recordset.h"
#include "varnix/store/text.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

namespace varnix {

namespace {

std::string piece(const std::string &s, size_t n) {
    size_t start = 0;
    for (size_t i = 1; i < n; ++i) {
        start = s.find('^', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    size_t end = s.find('^', start);
    return s.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string withoutLeadingZeros(const std::string &s) {
    size_t i = s.find_first_not_of('0');
    return i == std::string::npos ? "0" : s.substr(i);
}

// "01/02/1990" to 2900102; "" when it is not such a date.
std::string internalDate(const std::string &s) {
    if (s.size() != 10 || s[2] != '/' || s[5] != '/') return {};
    std::string mm = s.substr(0, 2), dd = s.substr(3, 2), yyyy = s.substr(6);
    if (!AllDigits(mm) || !AllDigits(dd) || !AllDigits(yyyy)) return {};
    int y = std::stoi(yyyy), m = std::stoi(mm), d = std::stoi(dd);
    if (y < 1700 || y > 2699 || m < 1 || m > 12 || d < 1 || d > 31) return {};
    return std::to_string((y - 1700) * 10000 + m * 100 + d);
}

struct Found {
    std::string name; // orders the list
    std::string ien;
    std::string subscript;
};

class PatientSearch {
public:
    PatientSearch(const ScreenedWalk &w) : w_(w), g_(w.ctx.globals), global_(w.file.global) {
        if (const FileDef *charts = w.ctx.dictionary.fileByNumber("9000001"))
            charts_ = charts->global;
    }

    bool run(std::vector<std::string> &iens, std::string &error) {
        if (w_.file.number != "2" || !w_.file.rootSubs.empty()) {
            error = "The patient search serves only VA PATIENT.";
            return false;
        }
        const std::string &start = w_.start, &finish = w_.finish;
        std::vector<Found> found;
        if (AllDigits(start) && (finish.empty() || finish == start)) {
            byNumber(start, found);
        } else if (!internalDate(start).empty() && (finish.empty() || finish == start)) {
            byBirthDate(start, internalDate(start), found);
        } else if (start.size() == 5 && std::isalpha(static_cast<unsigned char>(start[0])) &&
                   AllDigits(start.substr(1)) && (finish.empty() || finish == start + "~")) {
            byLetterAndFour(start, found);
        } else {
            byName(start, finish, found);
        }
        // Identifier searches list by name; name searches keep the index order.
        if (!nameOrder_)
            std::stable_sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
                return a.name != b.name ? a.name < b.name : CollateSubscripts(a.ien, b.ien) < 0;
            });
        if (w_.direction == "B") std::reverse(found.begin(), found.end());
        std::set<std::string> seen;
        for (const auto &f : found) {
            if (!seen.insert(f.ien).second || !visible(f.ien)) continue;
            iens.push_back(f.ien);
            if (w_.subscripts) w_.subscripts->push_back(f.subscript);
        }
        return true;
    }

private:
    std::string node0(const std::string &ien) const { return g_.get(global_, {ien, "0"}); }
    std::string ward(const std::string &ien) const { return piece(g_.get(global_, {ien, ".1"}), 1); }

    // The division screen of this server: a chart at the user's division.
    bool visible(const std::string &ien) const {
        if (node0(ien).empty()) return false;
        if (w_.ctx.hasKey && w_.ctx.hasKey("ZORDIVALL")) return true;
        if (charts_.empty() || w_.ctx.duz2.empty()) return false;
        return g_.data(charts_, {ien, "41", w_.ctx.duz2}) != 0;
    }

    template <class F> void eachPatient(F f) const {
        for (std::string ien = g_.order(global_, {""}); !ien.empty() && IsCanonicalNumber(ien);
             ien = g_.order(global_, {ien})) {
            std::string n0 = node0(ien);
            if (!n0.empty()) f(ien, n0);
        }
    }

    void byNumber(const std::string &digits, std::vector<Found> &out) const {
        const std::string wanted = withoutLeadingZeros(digits);
        eachPatient([&](const std::string &ien, const std::string &n0) {
            bool hit = digits.size() == 9 && piece(n0, 9) == digits;
            if (!hit && !charts_.empty()) {
                for (std::string div = g_.order(charts_, {ien, "41", ""}); !div.empty() && !hit;
                     div = g_.order(charts_, {ien, "41", div})) {
                    if (!IsCanonicalNumber(div)) continue;
                    std::string chart = piece(g_.get(charts_, {ien, "41", div, "0"}), 2);
                    hit = AllDigits(chart) && withoutLeadingZeros(chart) == wanted;
                }
            }
            if (hit) out.push_back({piece(n0, 1), ien, digits});
        });
    }

    void byBirthDate(const std::string &text, const std::string &date, std::vector<Found> &out) const {
        eachPatient([&](const std::string &ien, const std::string &n0) {
            if (piece(n0, 3).substr(0, 7) == date) out.push_back({piece(n0, 1), ien, text});
        });
    }

    void byLetterAndFour(const std::string &text, std::vector<Found> &out) const {
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        const std::string four = text.substr(1);
        eachPatient([&](const std::string &ien, const std::string &n0) {
            std::string name = piece(n0, 1), ssn = piece(n0, 9);
            if (!name.empty() && std::toupper(static_cast<unsigned char>(name[0])) == letter &&
                ssn.size() >= 4 && ssn.compare(ssn.size() - 4, 4, four) == 0)
                out.push_back({name, ien, text});
        });
    }

    void byName(const std::string &start, const std::string &finish, std::vector<Found> &out) {
        nameOrder_ = true;
        const bool prefix = !start.empty() && finish == start + "~";
        std::string value =
            !start.empty() && g_.data(global_, {"B", start}) ? start : g_.order(global_, {"B", start});
        for (; !value.empty(); value = g_.order(global_, {"B", value})) {
            if (!finish.empty() && CollateSubscripts(value, finish) > 0) break;
            if (prefix && value.compare(0, start.size(), start) != 0) continue;
            for (std::string ien = g_.order(global_, {"B", value, ""}); !ien.empty();
                 ien = g_.order(global_, {"B", value, ien})) {
                std::string w = ward(ien);
                out.push_back({value, ien, w.empty() ? value : value + "*L*" + w});
            }
        }
    }

    const ScreenedWalk &w_;
    Globals &g_;
    std::string global_;
    std::string charts_;
    bool nameOrder_ = false;
};

} // namespace

void RegisterPatientSearch() {
    RegisterScreenedXRef("PAT", "ZORSC1", [](const ScreenedWalk &w, std::vector<std::string> &iens,
                                             std::string &error) { return PatientSearch(w).run(iens, error); });
}

} // namespace varnix
