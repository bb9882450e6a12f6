// "ZOR GETFACEDATA": a patient's face sheet, built from the registration
// data of "VA PATIENT" (2) and the clinic's "PATIENT" file (9000001).
//
// Request: "ZOR GETFACEDATA^<patient>^"
// Reply: a counted reply of section records, fields cut by the grave accent,
// field 1 the section's tag:
//   DATA`<fields 2 to 50>     the demographic record (see kData below)
//   TRIBES`n`tribe^quantum~...                other tribes
//   MCR`number`n`eligible^end^type~...       Medicare
//   MCD`number`n`eligible^end^coverage~...   Medicaid
//   PI`n`insurer^number^eligible^end~...     private insurance
//   NAMES`n`name^name...                     other names
//   REGS`n`division^chart~...                charts at the other divisions
//   HOME`n`line^line...                      the home location's lines
//   ADD`n`line^line...                       additional registration lines
// A list section is sent only when it has items. Dates are 7-character
// internal dates. Separators inside stored values go as blanks, so no value
// breaks its record. An unknown patient gets "-1" and a reason; the user
// needs the key "ZORTFS" (programmers hold every key).
#include <ctime>
#include <mutex>

#include "varnix/procedures/builtin.h"
#include "varnix/recordset/records.h"
#include "varnix/server/server.h"

namespace varnix {

namespace {

// Where each field of the DATA record comes from: a field of file 2 ("2")
// or of file 9000001 ("P"); the fields made here are named below.
struct DataField {
    int position;
    char file;
    const char *field;
};
const DataField kData[] = {
    {2, '2', ".01"},   {3, 'P', "1101"},  {4, 'P', "1102"},  {5, '2', ".03"},   {6, '2', "101"},
    {7, '2', ".02"},   {8, '2', ".09"},   {11, 'P', "1103"}, {12, 'P', "1104"}, {13, '2', "117"},
    {14, '2', "111"},  {15, '2', "112"},  {16, '2', "113"},  {17, '2', "114"},  {18, '2', "115"},
    {19, '2', "116"},  {20, '2', "121"},  {21, '2', "122"},  {22, 'P', "1201"}, {23, 'P', "1202"},
    {24, 'P', "1203"}, {25, 'P', "1204"}, {26, '2', "103"},  {27, '2', "104"},  {28, '2', "102"},
    {29, '2', "131"},  {30, '2', "132"},  {31, '2', "133"},  {32, '2', "134"},  {33, '2', "135"},
    {34, '2', "136"},  {35, '2', "141"},  {36, '2', "142"},  {37, '2', "143"},  {38, '2', "144"},
    {39, '2', "145"},  {40, '2', "146"},  {41, '2', "147"},  {42, '2', "148"},  {43, '2', "105"},
    {44, 'P', "1105"}, {46, '2', "152"},  {47, '2', "153"},  {48, '2', "154"},  {49, '2', "155"},
    {50, '2', "156"},
};
// Made here: 9 and 10 the age (number and unit), 45 the veteran's code.

// A stored value made safe for the record: none of the reply's separators.
std::string cleanFacesheet(std::string v) {
    for (char &c : v)
        if (c == '`' || c == '^' || c == '~' || c == kRecordSep || c == kEndByte || c == '\0')
            c = ' ';
    return v;
}

// The date part of an internal date, when it is one.
std::string dateOnly(const std::string &v) {
    const std::string day = v.substr(0, v.find('.'));
    return day.size() == 7 ? day : std::string();
}

class FacesheetReader {
public:
    FacesheetReader(Globals &g, const Dictionary &dd) : records_(g, dd), dd_(dd) {}

    // The shown value of a single field: codes as their texts, pointers as
    // the entry pointed to, dates as 7-character internal dates.
    std::string value(const EntryRef &e, const std::string &fieldNumber) const {
        if (!e.file || !records_.exists(e)) return {};
        const FieldDef *f = e.file->field(fieldNumber);
        if (!f || !f->isStored()) return {};
        const std::string internal = records_.internalValue(e, *f);
        if (f->type == 'D') return dateOnly(internal);
        if (f->type == 'S') {
            const std::string text = f->codeText(internal);
            return cleanFacesheet(text.empty() ? internal : text);
        }
        return cleanFacesheet(records_.externalValue(e, *f));
    }
    std::string internal(const EntryRef &e, const std::string &fieldNumber) const {
        const FieldDef *f = e.file ? e.file->field(fieldNumber) : nullptr;
        return f && records_.exists(e) ? cleanFacesheet(records_.internalValue(e, *f)) : std::string();
    }

    // The entries of a multiple, each its fields' values joined by "^".
    std::vector<std::string> items(const EntryRef &e, const std::string &multiple,
                                   const std::vector<std::string> &fields) const {
        std::vector<std::string> out;
        const FieldDef *m = e.file ? e.file->field(multiple) : nullptr;
        if (!m || !records_.exists(e) || !dd_.fileByNumber(m->subFile)) return out;
        const ListRef list = records_.subList(e, *m);
        for (const auto &ien : records_.entries(list)) {
            const EntryRef item = records_.entry(list, ien);
            std::vector<std::string> parts;
            for (const auto &f : fields)
                parts.push_back(value(item, f));
            out.push_back(JoinPieces(parts));
        }
        return out;
    }
    std::vector<std::string> lines(const EntryRef &e, const std::string &wp) const {
        std::vector<std::string> out;
        const FieldDef *f = e.file ? e.file->field(wp) : nullptr;
        if (!f || !records_.exists(e)) return out;
        for (const auto &line : records_.wpLines(e, *f))
            out.push_back(cleanFacesheet(line));
        return out;
    }
    EntryRef top(const std::string &file, const std::string &ien) const {
        const FileDef *def = dd_.fileByNumber(file);
        if (!def) return {};
        return records_.entry(records_.topList(*def), ien);
    }
    const Records &records() const { return records_; }

private:
    Records records_;
    const Dictionary &dd_;
};

// Age in whole years, months under four years and days under a month, as
// the number and its unit.
std::pair<std::string, std::string> age(const std::string &birth) {
    if (birth.size() != 7 || birth.find_first_not_of("0123456789") != std::string::npos) return {};
    const int by = std::stoi(birth.substr(0, 3)) + 1700, bm = std::stoi(birth.substr(3, 2)),
              bd = std::stoi(birth.substr(5, 2));
    if (bm < 1 || bd < 1) return {};
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    const int y = tm.tm_year + 1900, m = tm.tm_mon + 1, d = tm.tm_mday;
    int months = (y - by) * 12 + (m - bm) - (d < bd ? 1 : 0);
    if (months < 0) return {};
    if (months >= 48) return {std::to_string(months / 12), "YRS"};
    if (months >= 1) return {std::to_string(months), "MOS"};
    std::tm born{};
    born.tm_year = by - 1900;
    born.tm_mon = bm - 1;
    born.tm_mday = bd;
    born.tm_hour = 12;
    std::tm today = tm;
    today.tm_hour = 12;
    const long days =
        static_cast<long>(std::difftime(std::mktime(&today), std::mktime(&born)) / 86400);
    return {std::to_string(days < 0 ? 0 : days), "DYS"};
}

// A list section: tag, count, items joined by sep.
std::string listSection(const std::string &tag, const std::vector<std::string> &items, char sep) {
    return tag + "`" + std::to_string(items.size()) + "`" + JoinPieces(items, sep);
}

std::string faceData(Session &s, const Request &r) {
    Globals &g = s.globals();
    const Dictionary &dd = s.dictionary();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());

    const std::string patient = r.piece(2);
    if (patient.empty()) return ErrorReply("No patient was given for the face sheet.");
    const FacesheetReader read(g, dd);
    const EntryRef reg = read.top("2", patient);
    if (!IsCanonicalNumber(patient) || patient[0] == '-' || !reg.file ||
        !read.records().exists(reg))
        return ErrorReply("Patient " + patient + " does not exist.");
    const EntryRef clinic = read.top("9000001", patient);

    std::vector<std::string> data(50);
    data[0] = "DATA";
    for (const DataField &d : kData)
        data[static_cast<size_t>(d.position - 1)] =
            read.value(d.file == '2' ? reg : clinic, d.field);
    const auto [years, unit] = age(read.internal(reg, ".03"));
    data[8] = years;
    data[9] = unit;
    data[44] = read.internal(reg, "151");
    std::vector<std::string> records{JoinPieces(data, '`')};

    const auto tribes = read.items(clinic, "1301", {".01", ".02"});
    if (!tribes.empty()) records.push_back(listSection("TRIBES", tribes, '~'));
    const auto medicare = read.items(clinic, "1501", {".01", ".02", ".03"});
    if (!medicare.empty())
        records.push_back("MCR`" + read.value(clinic, "1401") + "`" +
                          std::to_string(medicare.size()) + "`" + JoinPieces(medicare, '~'));
    const auto medicaid = read.items(clinic, "1601", {".01", ".02", ".03"});
    if (!medicaid.empty())
        records.push_back("MCD`" + read.value(clinic, "1402") + "`" +
                          std::to_string(medicaid.size()) + "`" + JoinPieces(medicaid, '~'));
    const auto insurance = read.items(clinic, "1701", {".01", ".02", ".03", ".04"});
    if (!insurance.empty()) records.push_back(listSection("PI", insurance, '~'));
    const auto names = read.items(reg, "161", {".01"});
    if (!names.empty()) records.push_back(listSection("NAMES", names, '^'));

    // The patient's charts at divisions other than the user's, deleted ones
    // left out.
    std::vector<std::string> charts;
    const FieldDef *health = clinic.file ? clinic.file->field("4101") : nullptr;
    if (health && read.records().exists(clinic) && dd.fileByNumber(health->subFile)) {
        const ListRef list = read.records().subList(clinic, *health);
        for (const auto &ien : read.records().entries(list)) {
            const EntryRef chart = read.records().entry(list, ien);
            const std::string division = read.internal(chart, ".01");
            if (division.empty() || division == s.duz2 || read.internal(chart, ".05") == "D")
                continue;
            charts.push_back(read.value(chart, ".01") + "^" + read.value(chart, ".02"));
        }
    }
    if (!charts.empty()) records.push_back(listSection("REGS", charts, '~'));

    const auto home = read.lines(clinic, "1801");
    if (!home.empty()) records.push_back(listSection("HOME", home, '^'));
    const auto more = read.lines(clinic, "1901");
    if (!more.empty()) records.push_back(listSection("ADD", more, '^'));
    return CountedReply(records);
}

} // namespace

void RegisterFaceSheetProcedures(Server &server) {
    server.registerProcedure("ZOR GETFACEDATA", faceData);
}

} // namespace varnix
