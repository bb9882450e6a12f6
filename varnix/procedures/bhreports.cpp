// Behavioral health's printed reports, each a counted reply of text lines
// built from the stored records (a blank line goes as one blank, so that no
// record is empty; an entry that does not exist gives the "-1" reply):
//
//   "ZORBH ENCOUNTER FORM^visit^F|S"  the encounter form of a visit ("KELVO
//       RECORD"): F full, S with the chief complaint and S/O/A/P left out.
//   "ZORBH RECORD DISPLAY^visit"      every stored field of the visit with
//       its providers, purposes of visit, education and health factors.
//   "ZORBH SUICIDE FORM DSP^form"     a suicide form ("KELVO SUICIDE FORMS").
//   "ZORBH TP PRINT^plan^T|R|B"       a treatment plan, its reviews, or both.
//   "ZORBH RPT TP NEED REVIEWED^from^to^A" or "...^from^to^O^provider"
//       active plans whose next review falls in the range (one therapist's).
//   "ZORBH RPT ACTIVE CLIENT^from^to^community"  patients with visits in the
//       range (the community is not read).
//   "ZORBH RPT SUICIDE STANDARD^from^to^community"  the suicide forms of the
//       range counted by act, method, factor, location, sex and age (the
//       community, when given, by its name against the act's community).
// Range dates come as "mm/dd/yyyy" (internal dates are taken as well).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>

#include "varnix/procedures/builtin.h"
#include "varnix/recordset/records.h"
#include "varnix/server/server.h"

namespace varnix {

namespace {

// Dictionary numbers of the files these reports read by number; the visit file also anchors the
// providers, purposes of visit, procedures, education and health-factor entries found through
// their "AD" cross-reference.
constexpr const char *kVisitBhreportsFile = "9002011";
constexpr const char *kSuicideFile = "9002011.65";
constexpr const char *kPlanFile = "9002011.59";
// Width of every rule and the column the centring and wrapping work against.
constexpr int kWidth = 70;

// The methods and contributing factors of a suicide form are numbers; the
// suicide window shows them by these texts.
const char *const kMethods[] = {"",        "GUNSHOT",  "HANGING",         "MOTOR VEHICLE",
                                "JUMPING", "STABBING/LACERATION", "CARBON MONOXIDE",
                                "OVERDOSE", "OTHER",   "UNKNOWN"};
// Slot 0 of this table and of kMethods is empty, so a stored number maps to the slot of the same
// number; numbered never shows slot 0.
const char *const kFactors[] = {"",
                                "SUICIDE OF FRIEND OR RELATIVE",
                                "DEATH OF FRIEND OR RELATIVE",
                                "VICTIM OF ABUSE (CURRENT)",
                                "VICTIM OF ABUSE (PAST)",
                                "OCCUPATIONAL/EDUCATIONAL PROBLEM",
                                "HISTORY OF SUBSTANCE ABUSE/DEPENDENCY",
                                "DIVORCE/SEPARATION/BREAKUP",
                                "FINANCIAL STRESS",
                                "HISTORY OF MENTAL ILLNESS",
                                "HISTORY OF PHYSICAL ILLNESS",
                                "LEGAL",
                                "UNKNOWN",
                                "OTHER"};

// Turns a stored number into its text when it falls from 1 to size-1, else returns the stored
// value itself: with kMethods and size 10, "3" gives "MOTOR VEHICLE", while "0", "12" or "" come
// back unchanged.
std::string numbered(const char *const *table, int size, const std::string &n) {
    const int i = std::atoi(n.c_str());
    return i >= 1 && i < size ? table[i] : n;
}

// An internal date (YYYMMDD[.HHMM]) as "mm/dd/yyyy", with " hh:mm" when it
// has a time and `withTime`.
std::string shownDate(const std::string &internal, bool withTime = true) {
    // Anything shorter than a day part (an empty value, a stray code) goes out as stored.
    if (internal.size() < 7) return internal;
    const long day = std::atol(internal.substr(0, 7).c_str());
    char out[32];
    // Day is YYYMMDD with the year counted from 1700: 3240105 gives month 3240105/100%100 = 1, day
    // 5 and year 324+1700 = 2024, so "01/05/2024".
    std::snprintf(out, sizeof out, "%02ld/%02ld/%04ld", day / 100 % 100, day % 100, day / 10000 + 1700);
    std::string text = out;
    const size_t dot = internal.find('.');
    if (withTime && dot != std::string::npos) {
        std::string t = internal.substr(dot + 1);
        // Internal times drop their trailing zeros, so the time is padded back to four digits:
        // ".1" becomes "1000" and shows as "10:00", ".0930" as "09:30".
        t.resize(4, '0');
        text += " " + t.substr(0, 2) + ":" + t.substr(2, 2);
    }
    return text;
}

// "mm/dd/yyyy" (or an internal date) to YYYMMDD; 0 for anything else.
long rangeDayBhreports(const std::string &text) {
    // A bare seven-digit internal day is taken as it is; with a time part it fails this test and
    // the sscanf below, and reads as 0.
    if (text.size() == 7 && std::all_of(text.begin(), text.end(), ::isdigit))
        return std::atol(text.c_str());
    int m = 0, d = 0, y = 0;
    char tail = 0;
    // The %c reads one character past the year only when something trails it, so exactly three
    // conversions means nothing follows: "1/5/2024" passes, "1/5/2024x" gives 4 and is refused.
    if (std::sscanf(text.c_str(), "%2d/%2d/%4d%c", &m, &d, &y, &tail) != 3) return 0;
    if (m < 1 || m > 12 || d < 1 || d > 31 || y < 1800 || y > 2699) return 0;
    // Same encoding as shownDate reverses: 01/05/2024 gives 324*10000 + 100 + 5 = 3240105.
    return static_cast<long>(y - 1700) * 10000 + m * 100 + d;
}

// Cuts or pads with spaces to exactly `width` characters, which keeps the report's columns aligned
// whatever the value's length.
std::string padded(const std::string &text, size_t width) {
    std::string out = text.substr(0, width);
    out.resize(width, ' ');
    return out;
}

std::string centred(const std::string &text) {
    // Half of the room left on a 70-column line goes before the text: a 42-character title gets 14
    // spaces; a text as wide or wider gets none.
    const size_t lead = text.size() < kWidth ? (kWidth - text.size()) / 2 : 0;
    return std::string(lead, ' ') + text;
}

// The lines of a report; a blank line goes as one blank.
class Lines {
public:
    // Every line is stored through here, so any empty text becomes one blank.
    void add(const std::string &line = std::string()) { lines_.push_back(line.empty() ? " " : line); }
    // "LABEL: value" only when there is a value.
    void field(const std::string &label, const std::string &value) {
        // The label with its colon fills 28 columns and the value starts at column 29; a label of
        // 28 characters or more is cut, losing its colon, by padded.
        if (!value.empty()) add(padded(label + ":", 28) + value);
    }
    void rule(char c = '-') { add(std::string(kWidth, c)); }
    void heading(const std::string &text) {
        add();
        add(text);
        // The underline is as long as the title, not the report width.
        add(std::string(text.size(), '-'));
    }
    // Text wrapped at the report's width, indented.
    void wrapped(const std::string &text, int indent = 2) {
        // Room for text on one line once the indent is taken from the 70 columns: 68 with the
        // default indent of 2.
        const size_t width = kWidth - indent;
        std::string rest = text;
        while (rest.size() > width) {
            // The last space at or before the limit is the break point, so words stay whole when
            // they can.
            size_t cut = rest.rfind(' ', width);
            // With no usable space (one long word, or a space only at the very start) the text is
            // cut hard at the limit.
            if (cut == std::string::npos || cut == 0) cut = width;
            add(std::string(indent, ' ') + rest.substr(0, cut));
            // After a break at a space that space is dropped; after a hard cut nothing is skipped,
            // so no character is lost.
            rest = rest.substr(cut == width ? cut : cut + 1);
        }
        add(std::string(indent, ' ') + rest);
    }
    std::string reply() const { return CountedReply(lines_); }
    // Counts stored lines, blanks included.
    size_t size() const { return lines_.size(); }

private:
    std::vector<std::string> lines_;
};

// Reading the stored records by field number. A field the dictionary does
// not define reads empty, so that each report shows what the site's files
// hold.
class BhreportsReader {
public:
    // The reader borrows the session for its globals, dictionary and signed-on division; it holds
    // no lock itself, so callers take the globals mutex around its use.
    explicit BhreportsReader(Session &s) : s_(s), records_(s.globals(), s.dictionary()) {}

    const FileDef *file(const std::string &number) const {
        return s_.dictionary().fileByNumber(number);
    }
    bool entry(const std::string &fileNumber, const std::string &ien, EntryRef &out) const {
        const FileDef *f = file(fileNumber);
        // Entry numbers must be positive canonical numbers; "0", a negative or a non-number is
        // treated as no entry, as is a missing file.
        if (!f || !IsCanonicalNumber(ien) || ien[0] == '-' || ien == "0") return false;
        out = records_.entry(records_.topList(*f), ien);
        return records_.exists(out);
    }
    std::string internal(const EntryRef &e, const std::string &field) const {
        const FieldDef *f = e.file ? e.file->field(field) : nullptr;
        // Only single-valued fields read here; a multiple, a word-processing field or an undefined
        // number all give empty.
        return f && f->kind == StorageKind::Single ? records_.internalValue(e, *f) : std::string();
    }
    // The value as a person reads it: codes by their text, dates as
    // "mm/dd/yyyy", pointers by the name of the entry.
    std::string shown(const EntryRef &e, const std::string &field) const {
        const FieldDef *f = e.file ? e.file->field(field) : nullptr;
        if (!f || f->kind != StorageKind::Single) return std::string();
        return shownOf(*f, records_.internalValue(e, *f));
    }
    std::string shownOf(const FieldDef &f, const std::string &value) const {
        if (value.empty()) return value;
        if (f.type == 'S') {
            const std::string text = f.codeText(value);
            // A set-of-codes value shows its code's text, or the stored code when the dictionary
            // has no text for it.
            return text.empty() ? value : text;
        }
        if (f.type == 'D') return shownDate(value);
        // Other types, pointers among them, are turned to their external form by the records
        // layer.
        return records_.externalOf(f, value);
    }
    // Lines of a text: word processing, or a multiple of one line per
    // entry; a field the dictionary lacks is read from the node its number
    // names (3101 under node 31).
    std::vector<std::string> text(const EntryRef &e, const std::string &field) const {
        if (const FieldDef *f = e.file ? e.file->field(field) : nullptr) {
            if (f->type == 'W') return records_.wpLines(e, *f);
            std::vector<std::string> lines;
            // A non-text field is read as a multiple: the first piece of node 0 of each of its
            // entries becomes one line, and a field that is not a multiple yields no lines.
            for (const EntryRef &line : multiple(e, field))
                lines.push_back(Piece(records_.nodeValue(line, "0"), '^', 1));
            return lines;
        }
        // The node is the field number without its last two digits, so a number of fewer than
        // three characters cannot name a node.
        if (field.size() < 3) return {};
        FieldDef raw;
        raw.number = field;
        raw.node = field.substr(0, field.size() - 2);
        // A throwaway word-processing definition lets wpLines read the raw node: "5301" reads node
        // "53", "8101" node "81".
        raw.type = 'W';
        return records_.wpLines(e, raw);
    }
    // Entries of a multiple field.
    std::vector<EntryRef> multiple(const EntryRef &e, const std::string &field) const {
        std::vector<EntryRef> out;
        const FieldDef *f = e.file ? e.file->field(field) : nullptr;
        // Only a field of type M is walked; anything else gives no entries rather than an error.
        if (!f || f->type != 'M') return out;
        const ListRef list = records_.subList(e, *f);
        for (const std::string &ien : records_.entries(list))
            out.push_back(records_.entry(list, ien));
        return out;
    }
    // Entries of another file filed under `value` in its cross-reference.
    std::vector<EntryRef> indexed(const std::string &fileNumber, const std::string &xref,
                                  const std::string &value) const {
        std::vector<EntryRef> out;
        const FileDef *f = file(fileNumber);
        if (!f) return out;
        for (const std::string &ien : IndexedEntries(s_.globals(), f, xref, value)) {
            EntryRef e = records_.entry(records_.topList(*f), ien);
            // Entries still listed in the cross-reference but no longer present are skipped.
            if (records_.exists(e)) out.push_back(e);
        }
        return out;
    }
    std::vector<EntryRef> all(const std::string &fileNumber) const {
        std::vector<EntryRef> out;
        const FileDef *f = file(fileNumber);
        if (!f) return out;
        const ListRef list = records_.topList(*f);
        // Every entry of the top-level list, in the order records_.entries gives; the site reports
        // filter this whole list themselves.
        for (const std::string &ien : records_.entries(list))
            out.push_back(records_.entry(list, ien));
        return out;
    }
    // A field of the entry `ien` of another file.
    std::string fieldOf(const std::string &fileNumber, const std::string &ien,
                        const std::string &field) const {
        EntryRef e;
        // Empty when the entry does not exist, so a dangling pointer shows as a blank field.
        return entry(fileNumber, ien, e) ? shown(e, field) : std::string();
    }
    // The patient's chart number at the signed-on user's division.
    std::string chartNumber(const std::string &patient) const {
        EntryRef p;
        if (!entry("9000001", patient, p)) return std::string();
        // The patient's facility multiple (4101) is searched for the entry whose .01 equals the
        // session's duz2; its .02 is the chart number shown as HRN. No match gives empty.
        for (const EntryRef &fac : multiple(p, "4101"))
            if (internal(fac, ".01") == s_.duz2) return internal(fac, ".02");
        return std::string();
    }
    std::string patientLine(const std::string &patient) const {
        const std::string name = fieldOf("2", patient, ".01");
        // Name in 30 columns, HRN in 10, then the birth date without time and the sex as its
        // stored code.
        return padded(name, 30) + "HRN: " + padded(chartNumber(patient), 10) +
               "DOB: " + shownDate(fieldInternal("2", patient, ".03"), false) +
               "  SEX: " + fieldInternal("2", patient, ".02");
    }
    std::string fieldInternal(const std::string &fileNumber, const std::string &ien,
                                 const std::string &field) const {
        EntryRef e;
        return entry(fileNumber, ien, e) ? internal(e, field) : std::string();
    }
    // Name of the entry duz2 names in file 4, printed under each report's title.
    std::string facility() const { return fieldOf("4", s_.duz2, ".01"); }

private:
    Session &s_;
    Records records_;
};

std::string missing(const std::string &what, const std::string &ien) {
    // An empty entry number is shown as "(none)" so the message still reads as a sentence.
    return ErrorReply(what + " " + (ien.empty() ? std::string("(none)") : ien) + " does not exist.");
}

// The report of one entry of a file written by `write`, or the error reply
// when the entry does not exist.
std::string entryReport(Session &s, const char *file, const std::string &what, const std::string &ien,
                        const std::function<void(const BhreportsReader &, const EntryRef &, Lines &)> &write) {
    // The lock spans both the existence check and the whole write, so the report reads the entry
    // as it stood at one moment.
    std::lock_guard<std::recursive_mutex> lock(s.globals().mutex());
    BhreportsReader rd(s);
    EntryRef e;
    // A missing or invalid entry returns the error reply before any line is written.
    if (!rd.entry(file, ien, e)) return missing(what, ien);
    Lines out;
    write(rd, e, out);
    return out.reply();
}

// ---- encounter form and record display --------------------------------------------

void visitProviders(const BhreportsReader &rd, const EntryRef &visit, Lines &out) {
    std::vector<std::string> names;
    // The visit's providers are found through the provider file's "AD" cross-reference on the
    // visit number, not through a field of the visit.
    for (const EntryRef &p : rd.indexed("9002011.02", "AD", visit.ien())) {
        const std::string kind = rd.internal(p, ".04");
        // Kind P or S adds its marker; any other or empty kind shows the name alone.
        names.push_back(rd.shown(p, ".01") + (kind == "P" ? " (PRIMARY)" : kind == "S" ? " (SECONDARY)" : ""));
    }
    if (names.empty()) return;
    // The first name goes on the labelled line; the rest are indented 28 spaces so they line up
    // under it in the value column.
    out.field("PROVIDER(S)", names[0]);
    for (size_t i = 1; i < names.size(); ++i)
        out.add(std::string(28, ' ') + names[i]);
}

void visitProblems(const BhreportsReader &rd, const EntryRef &visit, Lines &out) {
    const auto povs = rd.indexed("9002011.01", "AD", visit.ien());
    if (povs.empty()) return;
    out.heading("PURPOSE OF VISIT (AXIS I/II)");
    for (const EntryRef &pov : povs) {
        const std::string code = rd.internal(pov, ".01");
        // Each purpose of visit points into file 9002012.2; its .01 fills a 10-column code column
        // and its .02 follows as the text.
        out.add("  " + padded(rd.fieldOf("9002012.2", code, ".01"), 10) +
                rd.fieldOf("9002012.2", code, ".02"));
    }
}

void textBlock(const BhreportsReader &rd, const EntryRef &e, const std::string &field,
               const std::string &title, Lines &out) {
    const auto lines = rd.text(e, field);
    // A text with no lines writes nothing, not even its heading.
    if (lines.empty()) return;
    out.heading(title);
    for (const std::string &line : lines)
        out.wrapped(line);
}

void encounterForm(const BhreportsReader &rd, const EntryRef &visit, bool full, Lines &out) {
    // The visit's patient as an entry number; empty marks an administrative entry.
    const std::string patient = rd.internal(visit, ".08");
    out.add(centred("*** BEHAVIORAL HEALTH ENCOUNTER RECORD ***"));
    out.add(centred(rd.facility()));
    // The short form says on its face that parts were left out, so a reader knows the gaps are
    // deliberate.
    if (!full) out.add(centred("(S/O/A/P and Chief Complaint suppressed for confidentiality)"));
    out.rule('=');
    if (!patient.empty())
        out.add(rd.patientLine(patient));
    else
        out.add("ADMINISTRATIVE ENTRY (NO PATIENT)");
    out.rule('=');
    out.field("DATE OF SERVICE", rd.shown(visit, ".01"));
    out.field("PROGRAM", rd.shown(visit, ".02"));
    out.field("VISIT TYPE", rd.shown(visit, ".33"));
    out.field("LOCATION OF ENCOUNTER", rd.shown(visit, ".04"));
    out.field("COMMUNITY OF SERVICE", rd.shown(visit, ".05"));
    out.field("CLINIC", rd.shown(visit, ".25"));
    out.field("TYPE OF CONTACT", rd.shown(visit, ".07"));
    out.field("APPOINTMENT/WALK-IN", rd.shown(visit, ".11"));
    const std::string activity = rd.internal(visit, ".06");
    // The activity points into file 9002012 and shows as its .01 and .02 joined by " - "; an empty
    // activity writes no line at all.
    if (!activity.empty())
        out.field("ACTIVITY", rd.fieldOf("9002012", activity, ".01") + " - " +
                                  rd.fieldOf("9002012", activity, ".02"));
    const std::string minutes = rd.shown(visit, ".12");
    // The unit is added only to a value, so a visit with no time still writes no ACTIVITY TIME
    // line.
    out.field("ACTIVITY TIME", minutes.empty() ? "" : minutes + " MINUTES");
    out.field("NUMBER SERVED", rd.shown(visit, ".09"));
    out.field("GROUP", rd.shown(visit, "1109"));
    visitProviders(rd, visit, out);
    // Chief complaint and the S/O/A/P block below are the only parts the short form omits; every
    // other section is written for both.
    if (full) {
        const std::string complaint = rd.shown(visit, "2101");
        if (!complaint.empty()) {
            out.heading("CHIEF COMPLAINT/PRESENTING PROBLEM");
            out.wrapped(complaint);
        }
    }
    visitProblems(rd, visit, out);
    // 5301, 3101 and 8101 are read through BhreportsReader::text, which falls back to nodes 53, 31
    // and 81 when the dictionary does not define them.
    textBlock(rd, visit, "5301", "AXIS III", out);
    out.field("AXIS V (GAF)", rd.shown(visit, ".14"));
    if (full) textBlock(rd, visit, "3101", "SUBJECTIVE/OBJECTIVE/ASSESSMENT/PLAN", out);
    textBlock(rd, visit, "8101", "COMMENT/NEXT APPOINTMENT", out);
    // RX notes are the entries of the visit's 4101 multiple, each wrapped as its own paragraph.
    const auto rx = rd.multiple(visit, "4101");
    if (!rx.empty()) {
        out.heading("RX NOTES");
        for (const EntryRef &note : rx)
            out.wrapped(rd.shown(note, ".01"));
    }
    const std::string ipv = rd.shown(visit, "1401"), alc = rd.shown(visit, "1403"),
                      dep = rd.shown(visit, "1405");
    // The screenings heading appears only when at least one of the three has a value; each line
    // under it is still written only for a value.
    if (!ipv.empty() || !alc.empty() || !dep.empty()) {
        out.heading("SCREENINGS");
        out.field("  IPV/DV", ipv);
        out.field("  ALCOHOL", alc);
        out.field("  DEPRESSION", dep);
    }
    out.rule();
    out.field("ENTERED BY", rd.shown(visit, ".19"));
    out.field("POSTING DATE", rd.shown(visit, ".03"));
    out.add(centred("*** END OF ENCOUNTER RECORD ***"));
}

std::string encounterFormRequest(Session &s, const Request &r) {
    const std::string ien = r.piece(2), kind = r.piece(3);
    // The form kind is checked before the visit is looked up, so a wrong kind answers with this
    // error even for a visit that does not exist.
    if (kind != "F" && kind != "S") return ErrorReply("The form must be F or S.");
    // The lambda captures kind by reference; entryReport calls it before returning, while kind is
    // still alive.
    return entryReport(s, kVisitBhreportsFile, "Visit", ien, [&kind](const BhreportsReader &rd, const EntryRef &visit, Lines &out) {
        encounterForm(rd, visit, kind == "F", out);
    });
}

// Every field of an entry in dictionary order: single values as "LABEL:
// value", text fields as blocks; multiples are left to the caller.
void allFields(const BhreportsReader &rd, const EntryRef &e, Lines &out) {
    std::vector<const FieldDef *> fields;
    // Pointers to the file's field definitions are collected so they can be put in dictionary
    // number order without copying the definitions.
    for (const FieldDef &f : e.file->fields)
        fields.push_back(&f);
    std::stable_sort(fields.begin(), fields.end(), [](const FieldDef *a, const FieldDef *b) {
        // NumberLess orders by field number, so fields print in numeric order rather than the
        // order the file lists them.
        return NumberLess(a->number, b->number);
    });
    for (const FieldDef *f : fields) {
        // Word-processing fields become titled blocks; single values become label lines; multiples
        // match neither branch and are left out here.
        if (f->type == 'W') {
            textBlock(rd, e, f->number, f->label, out);
        } else if (f->kind == StorageKind::Single) {
            out.field(f->label, rd.shown(e, f->number));
        }
    }
}

void recordDisplay(const BhreportsReader &rd, const EntryRef &visit, Lines &out) {
    const std::string ien = visit.ien();
    out.add(centred("BEHAVIORAL HEALTH RECORD DISPLAY"));
    out.add(centred("RECORD #" + ien));
    out.rule('=');
    allFields(rd, visit, out);
    // The visit's 4101 multiple is printed after the single fields, one labelled line per note.
    for (const EntryRef &note : rd.multiple(visit, "4101"))
        out.field("RX NOTE", rd.shown(note, ".01"));
    struct Part {
        const char *file, *title;
    };
    for (const Part &part : {Part{"9002011.02", "PROVIDERS"}, Part{"9002011.01", "PURPOSES OF VISIT"},
                             Part{"9002011.04", "PROCEDURES (CPT)"},
                             Part{"9002011.05", "PATIENT EDUCATION"},
                             Part{"9002011.08", "HEALTH FACTORS"}}) {
        // Each related file is searched by its "AD" cross-reference on this visit number; a file
        // with no entries for the visit gets no heading.
        const auto entries = rd.indexed(part.file, "AD", ien);
        if (entries.empty()) continue;
        out.heading(part.title);
        for (const EntryRef &e : entries) {
            std::string line = "  " + rd.shown(e, ".01");
            // Purposes of visit add the text of the code they point to in 9002012.2; providers and
            // health factors add their .04; procedures and education show .01 alone.
            if (std::string(part.file) == "9002011.01")
                line += "  " + rd.fieldOf("9002012.2", rd.internal(e, ".01"), ".02");
            else if (std::string(part.file) == "9002011.02")
                line += "  " + rd.shown(e, ".04");
            else if (std::string(part.file) == "9002011.08")
                line += "  " + rd.shown(e, ".04");
            out.add(line);
        }
    }
    out.rule();
}

std::string recordDisplayRequest(Session &s, const Request &r) {
    return entryReport(s, kVisitBhreportsFile, "Visit", r.piece(2), recordDisplay);
}

// ---- suicide form ----------------------------------------------------------------

void suicideForm(const BhreportsReader &rd, const EntryRef &form, Lines &out) {
    // Patient of the form; when empty the patient line is left out and the two rules follow one
    // another.
    const std::string patient = rd.internal(form, ".04");
    out.add(centred("*** SUICIDE/SELF-DESTRUCTIVE BEHAVIOR REPORT ***"));
    out.add(centred(rd.facility()));
    out.rule('=');
    if (!patient.empty()) out.add(rd.patientLine(patient));
    out.rule('=');
    out.field("CASE NUMBER", rd.shown(form, ".01"));
    out.field("LOCAL CASE NUMBER", rd.shown(form, ".02"));
    out.field("PROVIDER", rd.shown(form, ".03"));
    out.field("DATE OF ACT", rd.shown(form, ".06"));
    out.field("COMMUNITY WHERE ACT OCCURRED", rd.shown(form, ".07"));
    out.field("SELF-DESTRUCTIVE ACT", rd.shown(form, ".13"));
    std::string location = rd.shown(form, ".15");
    // A location detail in 1401 is joined to the location as "location - detail"; without it the
    // location shows alone.
    if (!rd.shown(form, "1401").empty()) location += " - " + rd.shown(form, "1401");
    out.field("LOCATION OF ACT", location);
    out.field("PREVIOUS ATTEMPTS", rd.shown(form, ".14"));
    out.field("LETHALITY", rd.shown(form, ".24"));
    out.field("DISPOSITION", rd.shown(form, ".25"));
    out.field("RELATIONSHIP STATUS", rd.shown(form, ".08"));
    out.field("EMPLOYMENT", rd.shown(form, ".05"));
    out.field("EDUCATION", rd.shown(form, ".11"));
    out.field("HIGHEST GRADE COMPLETED", rd.shown(form, ".12"));
    const auto methods = rd.multiple(form, "1101");
    if (!methods.empty()) {
        out.heading("METHOD(S)");
        for (const EntryRef &m : methods) {
            // Each method of the 1101 multiple is stored as a number and shown by its kMethods
            // text, with its .02 detail after a colon when present.
            std::string line = numbered(kMethods, 10, rd.internal(m, ".01"));
            if (!rd.shown(m, ".02").empty()) line += ": " + rd.shown(m, ".02");
            out.add("  " + line);
            // Each method has its own 1101 multiple of drugs, listed under it with a six-space
            // indent and any other-text after " - ".
            for (const EntryRef &drug : rd.multiple(m, "1101")) {
                const std::string other = rd.shown(drug, ".02");
                out.add("      " + rd.shown(drug, ".01") + (other.empty() ? "" : " - " + other));
            }
        }
    }
    out.field("SUBSTANCE USE", rd.shown(form, ".26"));
    // Substances of 1501 follow the SUBSTANCE USE line, indented like drugs, even when the .26
    // line itself was left out for being empty.
    for (const EntryRef &sub : rd.multiple(form, "1501")) {
        const std::string other = rd.shown(sub, ".02");
        out.add("      " + rd.shown(sub, ".01") + (other.empty() ? "" : " - " + other));
    }
    const auto factors = rd.multiple(form, "1301");
    if (!factors.empty()) {
        out.heading("CONTRIBUTING FACTOR(S)");
        for (const EntryRef &f : factors) {
            // Contributing factors map through kFactors the same way methods map through kMethods.
            std::string line = numbered(kFactors, 14, rd.internal(f, ".01"));
            if (!rd.shown(f, ".02").empty()) line += ": " + rd.shown(f, ".02");
            out.add("  " + line);
        }
    }
    // Other information (4100) is read by text; if undefined in the dictionary it comes from node
    // 41.
    textBlock(rd, form, "4100", "OTHER RELEVANT INFORMATION", out);
    out.rule();
    out.field("DATE CREATED", rd.shown(form, ".18"));
}

std::string suicideFormRequest(Session &s, const Request &r) {
    return entryReport(s, kSuicideFile, "Suicide form", r.piece(2), suicideForm);
}

// ---- treatment plan --------------------------------------------------------------

void planPart(const BhreportsReader &rd, const EntryRef &plan, Lines &out) {
    out.heading("TREATMENT PLAN");
    out.field("DATE ESTABLISHED", rd.shown(plan, ".01"));
    out.field("PROGRAM", rd.shown(plan, ".17"));
    out.field("STATUS", rd.shown(plan, ".15"));
    out.field("DATE ADMITTED", rd.shown(plan, ".16"));
    out.field("RESPONSIBLE THERAPIST", rd.shown(plan, ".04"));
    out.field("CONCURRING THERAPIST", rd.shown(plan, ".05"));
    out.field("DATE SUPERVISOR CONCURRED", rd.shown(plan, ".06"));
    out.field("NEXT REVIEW DATE", rd.shown(plan, ".09"));
    out.field("REVISE/RESOLVE BY", rd.shown(plan, ".03"));
    out.field("DATE CLOSED/RESOLVED", rd.shown(plan, ".12"));
    textBlock(rd, plan, "6", "AXIS I", out);
    textBlock(rd, plan, "8", "AXIS II", out);
    textBlock(rd, plan, "7", "AXIS III", out);
    const auto axis4 = rd.multiple(plan, "9");
    if (!axis4.empty()) {
        out.heading("AXIS IV");
        for (const EntryRef &a : axis4) {
            const std::string code = rd.internal(a, ".01");
            out.add("  " + padded(rd.fieldOf("9002012.9", code, ".01"), 6) +
                    rd.fieldOf("9002012.9", code, ".02"));
        }
    }
    out.field("AXIS V (GAF)", rd.shown(plan, "1601"));
    textBlock(rd, plan, "1101", "PROBLEM(S)", out);
    textBlock(rd, plan, "1800", "PROBLEMS/GOALS/OBJECTIVES/METHODS", out);
}

void reviewPart(const BhreportsReader &rd, const EntryRef &plan, Lines &out) {
    out.heading("TREATMENT PLAN REVIEW(S)");
    const auto reviews = rd.multiple(plan, "4101");
    // An empty reviews multiple still gets the heading and this line, so the reader sees there
    // were none.
    if (reviews.empty()) out.add("  No reviews recorded.");
    for (const EntryRef &review : reviews) {
        // A blank line separates each review from the one before.
        out.add();
        out.field("REVIEW DATE", rd.shown(review, ".01"));
        out.field("NEXT REVIEW DATE", rd.shown(review, ".02"));
        out.field("REVIEWING THERAPIST", rd.shown(review, ".03"));
        out.field("REVIEWING PHYSICIAN", rd.shown(review, ".04"));
        // The outcome is read as text field 1 of the review; lacking a definition, a one-character
        // number yields no lines.
        const auto outcome = rd.text(review, "1");
        if (!outcome.empty()) {
            out.add("OUTCOME:");
            for (const std::string &line : outcome)
                out.wrapped(line);
        }
        const auto people = rd.multiple(review, "1200");
        if (!people.empty()) {
            out.add("PARTICIPANTS:");
            for (const EntryRef &p : people)
                out.add("  " + padded(rd.shown(p, ".01"), 32) + rd.shown(p, ".02"));
        }
    }
}

std::string planRequest(Session &s, const Request &r) {
    const std::string kind = r.piece(3);
    // T prints the plan only, R the reviews only, B both; anything else is refused before the plan
    // is looked up.
    if (kind != "T" && kind != "R" && kind != "B") return ErrorReply("The print option must be T, R or B.");
    return entryReport(s, kPlanFile, "Treatment plan", r.piece(2),
                       [&kind](const BhreportsReader &rd, const EntryRef &plan, Lines &out) {
                           out.add(centred("*** BEHAVIORAL HEALTH TREATMENT PLAN ***"));
                           out.add(centred(rd.facility()));
                           out.rule('=');
                           // Patient line is written even when the plan's .02 is empty; every
                           // field of it then shows blank.
                           out.add(rd.patientLine(rd.internal(plan, ".02")));
                           out.rule('=');
                           // Since kind is T, R or B, T skips reviewPart, R skips planPart and B
                           // runs both.
                           if (kind != "R") planPart(rd, plan, out);
                           if (kind != "T") reviewPart(rd, plan, out);
                           out.rule();
                       });
}

// ---- site reports ---------------------------------------------------------------

bool readRange(const Request &r, long &from, long &to, std::string &error) {
    from = rangeDayBhreports(r.piece(2));
    to = rangeDayBhreports(r.piece(3));
    // Both ends of the range are required; either one unreadable refuses the report.
    if (!from || !to) {
        error = "The report needs a date range as mm/dd/yyyy.";
        return false;
    }
    // A range given backwards is turned round: 3240201 to 3240101 becomes 3240101 to 3240201.
    if (from > to) std::swap(from, to);
    return true;
}

long dayOfBhreports(const std::string &internal) {
    // The day part of an internal date, with its time dropped; an empty or non-numeric value gives
    // 0, which the reports treat as no date.
    return std::atol(internal.substr(0, internal.find('.')).c_str());
}

std::string rangeLine(long from, long to) {
    // The range values have no time part, so shownDate prints dates only.
    return centred("FOR THE PERIOD " + shownDate(std::to_string(from)) + " TO " +
                   shownDate(std::to_string(to)));
}

std::string plansDueRequest(Session &s, const Request &r) {
    long from = 0, to = 0;
    std::string error;
    if (!readRange(r, from, to, error)) return ErrorReply(error);
    const std::string scope = r.piece(4), provider = r.piece(5);
    // A shows every provider's plans; O needs a provider number in piece 5, compared against each
    // plan's responsible therapist as stored.
    if (scope != "A" && scope != "O") return ErrorReply("The scope must be A or O.");
    if (scope == "O" && provider.empty()) return ErrorReply("The report needs a provider.");
    std::lock_guard<std::recursive_mutex> lock(s.globals().mutex());
    BhreportsReader rd(s);
    struct Row {
        long due;
        std::string line;
    };
    std::vector<Row> rows;
    for (const EntryRef &plan : rd.all(kPlanFile)) {
        // Only plans whose status is stored as A are considered.
        if (rd.internal(plan, ".15") != "A") continue;
        const long due = dayOfBhreports(rd.internal(plan, ".09"));
        // A plan without a next review date reads as day 0 and is left out, not counted as
        // overdue.
        if (!due || due < from || due > to) continue;
        if (scope == "O" && rd.internal(plan, ".04") != provider) continue;
        const std::string patient = rd.internal(plan, ".02");
        rows.push_back({due, padded(rd.fieldOf("2", patient, ".01"), 22) +
                                 padded(rd.chartNumber(patient), 9) +
                                 padded(shownDate(rd.internal(plan, ".01")), 12) +
                                 padded(shownDate(rd.internal(plan, ".09")), 12) +
                                 rd.shown(plan, ".04")});
    }
    // Earliest due date first; plans due the same day keep the order rd.all walked them in.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.due < b.due; });
    Lines out;
    out.add(centred("TREATMENT PLANS NEEDING REVIEW"));
    out.add(centred(rd.facility()));
    out.add(rangeLine(from, to));
    // The provider's name comes from file 200; an unknown number leaves the line as "PROVIDER: "
    // alone.
    out.add(centred(scope == "A" ? "ALL PROVIDERS" : "PROVIDER: " + rd.fieldOf("200", provider, ".01")));
    out.rule('=');
    out.add(padded("PATIENT", 22) + padded("HRN", 9) + padded("ESTABLISHED", 12) +
            padded("REVIEW DUE", 12) + "THERAPIST");
    out.rule();
    for (const Row &row : rows)
        out.add(row.line);
    if (rows.empty()) out.add("  No treatment plans are due for review in this period.");
    out.rule();
    out.add("TOTAL PLANS DUE FOR REVIEW: " + std::to_string(rows.size()));
    return out.reply();
}

std::string activeClientRequest(Session &s, const Request &r) {
    long from = 0, to = 0;
    std::string error;
    if (!readRange(r, from, to, error)) return ErrorReply(error);
    std::lock_guard<std::recursive_mutex> lock(s.globals().mutex());
    BhreportsReader rd(s);
    struct Client {
        int visits = 0;
        long last = 0;
        std::string program;
    };
    // The key is the patient's name, a \x01 separator and the patient number, so the map lists by
    // name and two patients of one name stay apart; patient numbers compare as text.
    std::map<std::string, Client> clients; // by patient name, then number
    // Recovers the patient number from a key without splitting the key apart again.
    std::map<std::string, std::string> nameOf;
    int visits = 0;
    for (const EntryRef &visit : rd.all(kVisitBhreportsFile)) {
        const std::string patient = rd.internal(visit, ".08");
        const long day = dayOfBhreports(rd.internal(visit, ".01"));
        // Visits without a patient are administrative and count for nobody, neither in the clients
        // nor in the visit total.
        if (patient.empty() || day < from || day > to) continue;
        const std::string key = rd.fieldOf("2", patient, ".01") + "\x01" + patient;
        Client &c = clients[key];
        ++c.visits;
        ++visits;
        // The program shown is that of the latest visit day; on a tie the visit walked later wins,
        // as >= lets it replace the earlier.
        if (day >= c.last) {
            c.last = day;
            c.program = rd.shown(visit, ".02");
        }
        nameOf[key] = patient;
    }
    Lines out;
    out.add(centred("BEHAVIORAL HEALTH ACTIVE CLIENT LIST"));
    out.add(centred(rd.facility()));
    out.add(rangeLine(from, to));
    out.rule('=');
    out.add(padded("PATIENT", 24) + padded("HRN", 10) + padded("VISITS", 8) +
            padded("LAST VISIT", 12) + "PROGRAM");
    out.rule();
    for (const auto &[key, c] : clients) {
        const std::string patient = nameOf[key];
        char count[16];
        // The visit count is right-aligned in six columns and followed by two spaces, matching the
        // 8-column VISITS heading.
        std::snprintf(count, sizeof count, "%6d  ", c.visits);
        out.add(padded(rd.fieldOf("2", patient, ".01"), 24) + padded(rd.chartNumber(patient), 10) +
                count + padded(shownDate(std::to_string(c.last)), 12) + c.program);
    }
    if (clients.empty()) out.add("  No client was seen in this period.");
    out.rule();
    out.add("TOTAL CLIENTS: " + std::to_string(clients.size()) + "    TOTAL VISITS: " +
            std::to_string(visits));
    return out.reply();
}

void tally(Lines &out, const std::string &title, const std::map<std::string, int> &counts, int total) {
    out.heading(title);
    // An empty tally still gets its heading, so every section of the report appears.
    if (counts.empty()) out.add("  NONE RECORDED");
    for (const auto &[text, n] : counts) {
        char figures[32];
        // Each value shows its count and its share of all forms: 3 of 8 gives "    3   37.5%".
        // Methods and factors can add up to more than 100% since one form may name several; a zero
        // total prints 0.0 rather than dividing by zero.
        std::snprintf(figures, sizeof figures, "%5d  %5.1f%%", n, total ? 100.0 * n / total : 0.0);
        out.add("  " + padded(text, 42) + figures);
    }
}

int ageOnBhreports(const std::string &birth, long day) {
    // Birth dates and the day share the YYYMMDD encoding, so years subtract directly and MMDD
    // compares as a number.
    const long b = dayOfBhreports(birth);
    // No birth date gives -1, which ageGroup shows as UNKNOWN.
    if (!b) return -1;
    int age = int(day / 10000 - b / 10000);
    // One year less while the birthday is still ahead in that year: born 2800315, on 3240314 gives
    // 324-280 = 44, then 314 < 315 gives 43.
    if (day % 10000 < b % 10000) --age;
    return age;
}

std::string ageGroup(int age) {
    // Each band takes ages from its lower bound up to one below the next band's: 24 is in "15-24",
    // 25 starts "25-34".
    if (age < 0) return "UNKNOWN";
    if (age < 15) return "UNDER 15";
    if (age < 25) return "15-24";
    if (age < 35) return "25-34";
    if (age < 45) return "35-44";
    if (age < 65) return "45-64";
    return "65 AND OVER";
}

std::string suicideAggregateRequest(Session &s, const Request &r) {
    long from = 0, to = 0;
    std::string error;
    if (!readRange(r, from, to, error)) return ErrorReply(error);
    const std::string communityIEN = r.piece(4);
    std::lock_guard<std::recursive_mutex> lock(s.globals().mutex());
    BhreportsReader rd(s);
    std::string community;
    if (!communityIEN.empty()) {
        // The community is matched by its name, so its number is turned into the .01 name first; a
        // number that names nothing stops the report with the error reply.
        community = rd.fieldOf("9001001", communityIEN, ".01");
        if (community.empty()) return missing("Community", communityIEN);
    }
    std::map<std::string, int> acts, methods, factors, places, sexes, ages, lethality, previous;
    int total = 0;
    for (const EntryRef &form : rd.all(kSuicideFile)) {
        const long day = dayOfBhreports(rd.internal(form, ".06"));
        // Forms without a date of act read as day 0 and are excluded from every count.
        if (!day || day < from || day > to) continue;
        // The comparison is by shown text: a form counts only when its community's external value
        // equals that name exactly.
        if (!community.empty() && rd.shown(form, ".07") != community) continue;
        ++total;
        // An empty value is counted under NOT RECORDED, so every form lands in each single-valued
        // tally and their counts sum to the total.
        auto known = [](const std::string &v) { return v.empty() ? std::string("NOT RECORDED") : v; };
        ++acts[known(rd.shown(form, ".13"))];
        ++places[known(rd.shown(form, ".15"))];
        ++lethality[known(rd.shown(form, ".24"))];
        ++previous[known(rd.shown(form, ".14"))];
        // Every method entry of a form adds one, so a form naming two methods counts twice in this
        // tally.
        for (const EntryRef &m : rd.multiple(form, "1101"))
            ++methods[numbered(kMethods, 10, rd.internal(m, ".01"))];
        for (const EntryRef &f : rd.multiple(form, "1301"))
            ++factors[numbered(kFactors, 14, rd.internal(f, ".01"))];
        const std::string patient = rd.internal(form, ".04");
        // Sex is read from file 2 as the field shows it; a form without a patient reads empty and
        // falls under NOT RECORDED, and its age under UNKNOWN.
        ++sexes[known(rd.fieldOf("2", patient, ".02"))];
        // Age is taken on the day of the act, not on the day the report runs.
        ++ages[ageGroup(ageOnBhreports(rd.fieldInternal("2", patient, ".03"), day))];
    }
    Lines out;
    out.add(centred("SUICIDE/SELF-DESTRUCTIVE BEHAVIOR - STANDARD AGGREGATE REPORT"));
    out.add(centred(rd.facility()));
    out.add(rangeLine(from, to));
    out.add(centred(community.empty() ? "ALL COMMUNITIES" : "COMMUNITY: " + community));
    out.rule('=');
    out.add("TOTAL SUICIDE FORMS: " + std::to_string(total));
    // With no forms in range the report ends after the total, without the empty tally sections.
    if (total == 0) {
        out.add("  No suicide form was recorded in this period.");
        return out.reply();
    }
    tally(out, "SELF-DESTRUCTIVE ACT", acts, total);
    tally(out, "METHOD (A FORM MAY NAME SEVERAL)", methods, total);
    tally(out, "LOCATION OF ACT", places, total);
    tally(out, "LETHALITY", lethality, total);
    tally(out, "PREVIOUS ATTEMPTS", previous, total);
    tally(out, "CONTRIBUTING FACTORS (A FORM MAY NAME SEVERAL)", factors, total);
    tally(out, "SEX", sexes, total);
    tally(out, "AGE AT TIME OF ACT", ages, total);
    out.rule();
    return out.reply();
}

} // namespace

// Each request name is bound to its handler; none is registered with options, so these reports
// read without a transaction.
void RegisterBehavioralReportProcedures(Server &server) {
    server.registerProcedure("ZORBH ENCOUNTER FORM", encounterFormRequest);
    server.registerProcedure("ZORBH RECORD DISPLAY", recordDisplayRequest);
    server.registerProcedure("ZORBH SUICIDE FORM DSP", suicideFormRequest);
    server.registerProcedure("ZORBH TP PRINT", planRequest);
    server.registerProcedure("ZORBH RPT TP NEED REVIEWED", plansDueRequest);
    server.registerProcedure("ZORBH RPT ACTIVE CLIENT", activeClientRequest);
    server.registerProcedure("ZORBH RPT SUICIDE STANDARD", suicideAggregateRequest);
}

} // namespace varnix
