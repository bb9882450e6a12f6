// The diagnosis search of the coded problem window.
//
// "ZOR GETDIAGNOSISLIST^<text>^<batch size>^<next>^ZORPSEX=<sex>"
//   text   a code or the beginning of one ("E11", "I10"), or words that
//          each begin a word of the diagnosis ("DIAB MELL"); any case
//   batch  the most diagnoses one reply holds, 1 to 500
//   next   empty: a new search; "1": the batch after the last one sent for
//          the same text on this connection
//   sex    the patient's sex: diagnoses kept for one sex are listed only
//          for a patient of that sex (all are listed when it is empty)
// Reply: a counted reply of "<diagnosis>^<entry>^^<code>" records, codes
// that match first (by code), then texts that match (by diagnosis); when
// more follow, a last record "..MORE^^^", counted with the others. No
// match, or a "next" without an earlier batch, gets "-1" and a message.
#include <algorithm>
#include <any>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

#include "varnix/procedures/builtin.h"
#include "varnix/procedures/problems.h"
#include "varnix/recordset/records.h"
#include "varnix/server/server.h"
#include "varnix/store/text.h"

namespace varnix {

namespace {

constexpr const char *kDiagnosisDiagnosesFile = "80";
constexpr const char *kSearchState = "diagnosis search";
constexpr long kLargestBatch = 500;

// Where the next batch of each search text starts, per connection.
using SearchState = std::map<std::string, size_t>;

std::vector<std::string> words(const std::string &text) {
    std::vector<std::string> out;
    std::string word;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            word += c;
        } else if (!word.empty()) {
            out.push_back(word);
            word.clear();
        }
    }
    if (!word.empty()) out.push_back(word);
    return out;
}

// Every word searched begins some word of the diagnosis.
bool textMatches(const std::vector<std::string> &wanted, const std::vector<std::string> &have) {
    if (wanted.empty()) return false;
    for (const std::string &w : wanted) {
        bool found = false;
        for (const std::string &h : have)
            if (h.compare(0, w.size(), w) == 0) found = true;
        if (!found) return false;
    }
    return true;
}

struct Hit {
    std::string code, text, ien;
};

std::vector<Hit> search(Records &rec, const std::string &text, const std::string &sex) {
    std::vector<Hit> byCode, byText;
    const FileDef *icd = rec.dictionary().fileByNumber(kDiagnosisDiagnosesFile);
    if (!icd) return {};
    const FieldDef *codeField = icd->field(".01");
    const FieldDef *textField = icd->field("3");
    const FieldDef *sexField = icd->field("9");
    if (!codeField || !textField) return {};
    const ListRef list = rec.topList(*icd);
    const std::vector<std::string> wanted = words(text);
    for (const std::string &ien : rec.entries(list)) {
        const EntryRef e = rec.entry(list, ien);
        if (sexField && !sex.empty()) {
            const std::string only = rec.internalValue(e, *sexField);
            if (!only.empty() && only != sex) continue;
        }
        Hit hit{rec.internalValue(e, *codeField), rec.internalValue(e, *textField), ien};
        if (UpperCase(hit.code).compare(0, text.size(), text) == 0)
            byCode.push_back(std::move(hit));
        else if (textMatches(wanted, words(UpperCase(hit.text))))
            byText.push_back(std::move(hit));
    }
    std::stable_sort(byCode.begin(), byCode.end(),
                     [](const Hit &a, const Hit &b) { return a.code < b.code; });
    std::stable_sort(byText.begin(), byText.end(),
                     [](const Hit &a, const Hit &b) { return a.text < b.text; });
    byCode.insert(byCode.end(), byText.begin(), byText.end());
    return byCode;
}

} // namespace

std::string DiagnosisListProcedure(Session &s, const Request &r) {
    const std::string text = UpperCase(r.piece(2));
    if (text.empty()) return ErrorReply("No code or diagnosis was given to search for.");
    const std::string size = r.piece(3);
    const long batch = std::atol(size.c_str());
    if (size.empty() || size.find_first_not_of("0123456789") != std::string::npos || batch < 1 ||
        batch > kLargestBatch)
        return ErrorReply("The batch size \"" + size + "\" is not a number from 1 to 500.");
    const std::string next = r.piece(4);
    if (!next.empty() && next != "1") return ErrorReply("The flag \"" + next + "\" is not 1.");
    const std::string sexParameter = r.piece(5);
    const std::string sex =
        sexParameter.rfind("ZORPSEX=", 0) == 0 ? sexParameter.substr(8) : std::string();

    std::any &slot = s.data[kSearchState];
    if (!slot.has_value()) slot = SearchState();
    SearchState &state = std::any_cast<SearchState &>(slot);
    size_t start = 0;
    if (next == "1") {
        const auto found = state.find(text);
        if (found == state.end())
            return ErrorReply("There is no earlier batch of the search " + text + " to follow.");
        start = found->second;
    }

    Globals &g = s.globals();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    Records rec(g, s.dictionary());
    const std::vector<Hit> hits = search(rec, text, sex);
    if (hits.empty()) {
        state.erase(text);
        return ErrorReply("No diagnosis matches " + text + ".");
    }
    if (start >= hits.size()) {
        state.erase(text);
        return ErrorReply("The search " + text + " has no more diagnoses.");
    }
    const size_t end = std::min(hits.size(), start + static_cast<size_t>(batch));
    std::vector<std::string> records;
    for (size_t i = start; i < end; ++i)
        records.push_back(JoinPieces({hits[i].text, hits[i].ien, "", hits[i].code}));
    if (end < hits.size()) {
        records.push_back("..MORE^^^");
        state[text] = end;
    } else {
        state.erase(text);
    }
    return CountedReply(records);
}

} // namespace varnix
