// Patient education filing: "ZOR UPDATE POLVAN FILE" for "V PATIENT ED".
//
// "ZOR UPDATE POLVAN FILE^V PATIENT ED^<action>^<pairs>"
//   action  "C" creates a visit and its education entry (key "ZOREDA"),
//           "M" modifies an entry (key "ZOREDE")
//   pairs   tag, character 20, value, character 30; every pair ends with
//           character 30. A value naming an entry by number is written as
//           the grave accent and the number.
// Create: "PAT" (`patient) first, then "DATE" and "TCDT" (internal date,
// noon), "LOC" (`institution), "CAT" ("A", "I" or "E"), "TTOP" (the topic's
// name in "EDUCATION TOPICS"), "TPRO" (`provider), "TLOU" (the level's text),
// "TIG" ("I" or "G"), "TMIN" (whole minutes) and, when known, "TCPT" (`CPT).
// Modify: "ADFN" (the entry's number, no grave accent) first, then only the
// tags "TTOP" to "TCPT"; the visit's date, location and category stay.
//
// Reply: "1", a text and the entry's number, each followed by character 30;
// "-1" and the reason for an unknown file, action, tag, patient, entry,
// topic, pointer, a level outside the field's codes, a type other than "I"
// or "G", missing or broken minutes, or a request whose pieces or pairs do
// not count right. Nothing of a refused request is kept.
#include <cstdlib>
#include <map>
#include <mutex>

#include "varnix/procedures/builtin.h"
#include "varnix/procedures/education.h"
#include "varnix/recordset/records.h"
#include "varnix/server/server.h"
#include "varnix/store/text.h"

namespace varnix {

namespace {

constexpr const char *kEducationFile = "9000010.16";
constexpr const char *kVisitEducationFile = "9000010";
constexpr const char *kTopicFile = "9999999.09";
constexpr char kPairEnd = '\x1e';
constexpr char kTagSep = '\x14';

// An internal date YYYMMDD with an optional time: a real day.
bool isInternalDateEducation(const std::string &s) {
    const std::string day = s.substr(0, s.find('.'));
    if (day.size() != 7 || day.find_first_not_of("0123456789") != std::string::npos) return false;
    if (s.size() > 7 && s.substr(8).find_first_not_of("0123456789") != std::string::npos) return false;
    const int month = std::atoi(day.substr(3, 2).c_str()), dom = std::atoi(day.substr(5, 2).c_str());
    return month >= 1 && month <= 12 && dom >= 1 && dom <= 31;
}

struct Pairs {
    std::vector<std::pair<std::string, std::string>> list;
    std::map<std::string, std::string> byTag;
    bool has(const std::string &tag) const { return byTag.count(tag) != 0; }
    std::string get(const std::string &tag) const {
        auto it = byTag.find(tag);
        return it == byTag.end() ? std::string() : it->second;
    }
};

// Cuts the pairs; "" when they are sound, else the reason.
std::string readPairs(const std::string &text, Pairs &out) {
    if (text.empty() || text.back() != kPairEnd) return "The pairs do not end with character 30.";
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find(kPairEnd, start);
        const std::string pair = text.substr(start, end - start);
        start = end + 1;
        const size_t sep = pair.find(kTagSep);
        if (sep == std::string::npos || pair.find(kTagSep, sep + 1) != std::string::npos)
            return "A pair is not a tag and a value: " + pair;
        const std::string tag = pair.substr(0, sep);
        if (out.has(tag)) return "The tag " + tag + " is sent twice.";
        out.list.emplace_back(tag, pair.substr(sep + 1));
        out.byTag[tag] = pair.substr(sep + 1);
    }
    return {};
}

// A "`number" value naming an existing entry of the file; "" when sound,
// else the reason. `ien` receives the number.
std::string pointerValue(Records &rec, const std::string &fileNumber, const std::string &what,
                         const std::string &value, std::string &ien) {
    ien.clear();
    if (value.empty() || value[0] != '`' || value.size() == 1) return "No " + what + " was given.";
    ien = value.substr(1);
    const FileDef *file = rec.dictionary().fileByNumber(fileNumber);
    if (!file || !IsEntryNumber(ien) || !rec.exists(rec.entry(rec.topList(*file), ien)))
        return "The " + what + " " + ien + " does not exist.";
    return {};
}

bool setEducation(Records &rec, const EntryRef &e, const char *number, const std::string &value) {
    const FieldDef *f = e.file ? e.file->field(number) : nullptr;
    if (!f) return false;
    rec.setValue(e, *f, value);
    return true;
}

// The values of tags "TTOP" to "TCPT", checked; "" when sound.
struct EntryValues {
    std::string topic, provider, level, type, minutes, cpt;
    bool cptSent = false;
};

std::string readEntryValues(Records &rec, const FileDef &education, const Pairs &p, EntryValues &v) {
    const std::string topicName = p.get("TTOP");
    if (topicName.empty()) return "No education topic was given.";
    const FileDef *topics = rec.dictionary().fileByNumber(kTopicFile);
    v.topic = topics ? rec.findByFirstField(rec.topList(*topics), topicName) : std::string();
    if (v.topic.empty()) return "The topic " + topicName + " is not in EDUCATION TOPICS.";
    if (std::string why = pointerValue(rec, "200", "provider", p.get("TPRO"), v.provider); !why.empty())
        return why;
    const FieldDef *level = education.field(".06");
    const std::string levelText = p.get("TLOU");
    for (const auto &[code, text] : level ? level->codes : decltype(level->codes){})
        if (!levelText.empty() && text == levelText) v.level = code;
    if (v.level.empty()) return "The level of understanding \"" + levelText + "\" is not one of the field's.";
    v.type = p.get("TIG");
    if (v.type != "I" && v.type != "G") return "The type of education must be I or G.";
    v.minutes = p.get("TMIN");
    if (v.minutes.empty()) return "No length in minutes was given.";
    if (v.minutes.find_first_not_of("0123456789") != std::string::npos || v.minutes.size() > 3 ||
        std::atoi(v.minutes.c_str()) < 1)
        return "The length must be whole minutes from 1 to 999: " + v.minutes;
    v.minutes = std::to_string(std::atoi(v.minutes.c_str()));
    v.cptSent = p.has("TCPT");
    if (v.cptSent)
        if (std::string why = pointerValue(rec, "9001002", "CPT code", p.get("TCPT"), v.cpt); !why.empty())
            return why;
    return {};
}

void writeEntryValues(Records &rec, const EntryRef &e, const EntryValues &v) {
    setEducation(rec, e, ".01", v.topic);
    setEducation(rec, e, ".05", v.provider);
    setEducation(rec, e, ".06", v.level);
    setEducation(rec, e, ".07", v.type);
    setEducation(rec, e, ".08", v.minutes);
    if (v.cptSent) setEducation(rec, e, ".09", v.cpt);
}

std::string filed(const std::string &ien, const char *what) {
    return std::string("1") + kPairEnd + "Education entry " + ien + " " + what + kPairEnd + ien + kPairEnd;
}

std::string createEntry(Session &s, const Pairs &p) {
    static const std::vector<std::string> allowed = {"PAT", "DATE", "TCDT", "LOC", "CAT", "TTOP",
                                                     "TPRO", "TLOU", "TIG", "TMIN", "TCPT"};
    for (const auto &[tag, value] : p.list)
        if (std::find(allowed.begin(), allowed.end(), tag) == allowed.end())
            return ErrorReply("The tag " + tag + " is not one of a new entry's.");
    if (p.list.front().first != "PAT") return ErrorReply("A new entry names its patient first.");
    Records rec(s.globals(), s.dictionary());
    const FileDef *education = s.dictionary().fileByNumber(kEducationFile);
    const FileDef *visits = s.dictionary().fileByNumber(kVisitEducationFile);
    if (!education || !visits) return ErrorReply("The education files are not set up.");
    std::string patient, location;
    if (std::string why = pointerValue(rec, "2", "patient", p.get("PAT"), patient); !why.empty())
        return ErrorReply(why);
    const std::string date = p.get("DATE"), eventDate = p.get("TCDT");
    if (!isInternalDateEducation(date)) return ErrorReply("Not a date of education: " + date);
    if (!eventDate.empty() && !isInternalDateEducation(eventDate)) return ErrorReply("Not an event date: " + eventDate);
    if (std::string why = pointerValue(rec, "4", "location", p.get("LOC"), location); !why.empty())
        return ErrorReply(why);
    const std::string category = p.get("CAT");
    if (category != "A" && category != "I" && category != "E")
        return ErrorReply("The service category must be A, I or E.");
    EntryValues v;
    if (std::string why = readEntryValues(rec, *education, p, v); !why.empty()) return ErrorReply(why);

    const ListRef visitList = rec.topList(*visits);
    const std::string visitNumber = rec.nextEntryNumber(visitList);
    const ListRef entryList = rec.topList(*education);
    const std::string entryNumber = rec.nextEntryNumber(entryList);
    if (visitNumber.empty() || entryNumber.empty()) return ErrorReply("No entry number is left.");
    const EntryRef visit = rec.addEntry(visitList, visitNumber);
    setEducation(rec, visit, ".01", date);
    setEducation(rec, visit, ".05", patient);
    setEducation(rec, visit, ".06", location);
    setEducation(rec, visit, ".07", category);
    const EntryRef e = rec.addEntry(entryList, entryNumber);
    setEducation(rec, e, ".02", patient);
    setEducation(rec, e, ".03", visit.ien());
    writeEntryValues(rec, e, v);
    if (!eventDate.empty()) setEducation(rec, e, "1201", eventDate);
    return filed(e.ien(), "added");
}

std::string modifyEntry(Session &s, const Pairs &p) {
    static const std::vector<std::string> allowed = {"ADFN", "TTOP", "TPRO", "TLOU", "TIG", "TMIN", "TCPT"};
    for (const auto &[tag, value] : p.list)
        if (std::find(allowed.begin(), allowed.end(), tag) == allowed.end())
            return ErrorReply("The tag " + tag + " is not one a modification sends.");
    if (p.list.front().first != "ADFN") return ErrorReply("A modification names its entry first.");
    Records rec(s.globals(), s.dictionary());
    const FileDef *education = s.dictionary().fileByNumber(kEducationFile);
    if (!education) return ErrorReply("The education files are not set up.");
    const std::string ien = p.get("ADFN");
    const EntryRef e = rec.entry(rec.topList(*education), ien);
    if (!IsEntryNumber(ien) || !rec.exists(e))
        return ErrorReply("Education entry " + (ien.empty() ? std::string("(none)") : ien) + " does not exist.");
    EntryValues v;
    if (std::string why = readEntryValues(rec, *education, p, v); !why.empty()) return ErrorReply(why);
    writeEntryValues(rec, e, v);
    return filed(ien, "changed");
}

std::string updatePolvanFile(Session &s, const Request &r) {
    const std::string file = r.piece(2), action = r.piece(3);
    if (file != "V PATIENT ED") return ErrorReply("The file \"" + file + "\" is not filed here.");
    if (action != "C" && action != "M") return ErrorReply("The action \"" + action + "\" is not offered.");
    if (r.pieceCount() != 4)
        return ErrorReply("The request's pieces do not count right; a separator may stand in a value.");
    Pairs p;
    if (std::string why = readPairs(r.piece(4), p); !why.empty()) return ErrorReply(why);
    std::lock_guard<std::recursive_mutex> lock(s.globals().mutex());
    return action == "C" ? createEntry(s, p) : modifyEntry(s, p);
}

} // namespace

std::string UpdatePolvanFileProcedure(Session &s, const Request &r) {
    return updatePolvanFile(s, r);
}

void RegisterEducationProcedures(Server &server) {
    ProcedureOptions write;
    write.transaction = true;
    server.registerProcedure("ZOR UPDATE POLVAN FILE", UpdatePolvanFileProcedure, write);
}

} // namespace varnix
