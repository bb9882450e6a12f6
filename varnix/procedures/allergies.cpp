// The causative agent look-up of the allergy tracking windows:
//
//   "ZOR GETAGENTS^<text>"  the agents matching the text, as a counted reply
//       of records name^entry^root^file^xref^types, searched in the
//       causative-agent file ("GMR ALLERGIES", its types from field 1), the
//       drug file ("DRUG", type D) and the food file ("FOOD ALLERGEN", type
//       F). Best match first: names equal to the text, then names beginning
//       with it (shorter first), then names with a word beginning with it;
//       equal ranks by name, then file in the order above. "?" followed by a
//       beginning lists every agent of that beginning (all of them for "?"
//       alone) by name. Nothing found: one record "NO MATCH". An empty text
//       answers 0; a text holding "^", "~" or a control character answers
//       -1 with a message.
#include <algorithm>
#include <string>
#include <vector>

#include "varnix/procedures/builtin.h"
#include "varnix/server/server.h"

namespace varnix {

namespace {

struct AgentFile {
    const char *name;
    const char *types; // nullptr: field 1 of the entry holds them
};
constexpr AgentFile kAgentFiles[] = {
    {"GMR ALLERGIES", nullptr},
    {"DRUG", "D"},
    {"FOOD ALLERGEN", "F"},
};

struct Agent {
    std::string name, record;
    int rank = 0, file = 0;
};

// The root as the server writes it in a record: "GMRD(120.82,".
std::string RootText(const FileDef &file) {
    std::string root = file.global + "(";
    for (const std::string &s : file.rootSubs)
        root += s + ",";
    return root;
}

bool UnsafeText(const std::string &text) {
    for (unsigned char c : text)
        if (c == '^' || c == '~' || c < 32 || c == 127) return true;
    return false;
}

// 1 the name is the text, 2 it begins with it, 3 a later word does; 0 none.
int MatchRank(const std::string &name, const std::string &text) {
    if (name == text) return 1;
    if (name.compare(0, text.size(), text) == 0) return 2;
    for (size_t at = name.find_first_of(" ,-/("); at != std::string::npos; at = name.find_first_of(" ,-/(", at + 1))
        if (name.compare(at + 1, text.size(), text) == 0) return 3;
    return 0;
}

} // namespace

std::string GetAgentsReply(Session &s, const Request &r) {
    Globals &g = s.globals();
    const Dictionary &dd = s.dictionary();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    const size_t caret = r.text.find('^');
    const std::string text = caret == std::string::npos ? std::string() : r.text.substr(caret + 1);
    if (UnsafeText(text)) return ErrorReply("An agent may not hold \"^\", \"~\" or control characters.");
    if (text.empty()) return EmptyCountedReply();
    const bool listing = text[0] == '?';
    const std::string wanted = listing ? text.substr(1) : text;

    std::vector<Agent> found;
    for (int f = 0; f < int(std::size(kAgentFiles)); ++f) {
        const FileDef *file = dd.fileByName(kAgentFiles[f].name);
        if (!file) continue;
        Subs values = file->rootSubs;
        values.insert(values.end(), {"B", ""});
        for (std::string v = g.order(file->global, values); !v.empty();
             values.back() = v, v = g.order(file->global, values)) {
            Subs entries = file->rootSubs;
            entries.insert(entries.end(), {"B", v, ""});
            for (std::string ien = g.order(file->global, entries); !ien.empty();
                 entries.back() = ien, ien = g.order(file->global, entries)) {
                Subs node = file->rootSubs;
                node.insert(node.end(), {ien, "0"});
                const std::string zero = g.get(file->global, node);
                const std::string name = zero.substr(0, zero.find('^'));
                const int rank = listing ? (name.compare(0, wanted.size(), wanted) == 0 ? 2 : 0)
                                         : MatchRank(name, wanted);
                if (!rank || name.empty()) continue;
                std::string types = kAgentFiles[f].types ? kAgentFiles[f].types : "";
                if (!kAgentFiles[f].types) {
                    const size_t p = zero.find('^');
                    if (p != std::string::npos) types = zero.substr(p + 1, zero.find('^', p + 1) - p - 1);
                }
                found.push_back({name,
                                 name + "^" + ien + "^" + RootText(*file) + "^" + file->name + "^B^" + types,
                                 rank, f});
            }
        }
    }
    std::stable_sort(found.begin(), found.end(), [&](const Agent &a, const Agent &b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        if (!listing && a.rank == 2 && a.name.size() != b.name.size()) return a.name.size() < b.name.size();
        if (a.name != b.name) return a.name < b.name;
        return a.file < b.file;
    });
    std::vector<std::string> records;
    for (const Agent &a : found)
        records.push_back(a.record);
    if (records.empty()) records.push_back("NO MATCH");
    return CountedReply(records);
}

void RegisterAllergyProcedures(Server &server) {
    server.registerProcedure("ZOR GETAGENTS", GetAgentsReply);
}

} // namespace varnix
