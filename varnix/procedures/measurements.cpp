// Measurement entry: a type's help, the check of a value against the
// type's rule, and the filing of a new measurement with its visit.
//
// "ZOR MEASTYPE HELP^<type entry>" answers the type's help lines (field 1
// of "MEASUREMENT TYPE") as a counted reply; a type without help "0".
//
// "ZOR MEASVAL VALIDATE^<type entry>^<value>" answers "1" and
// "INPUT TRANSFORM OK!" when the value keeps the type's rule, else "1" and
// the reason. The rule (node 2 of the type: low ^ high ^ form): form "N" a
// number from low to high; form "B" two such numbers joined by "/"
// (systolic over diastolic); no rule at all: any text of 1 to 30
// characters.
//
// "ZOR MEASVISIT SAVE^<patient>^I^<date>.12^<division>^A^C^<type>^<value>
// ^<ordering provider>^<encounter provider>" (key "ZORMSS") checks the
// value by the same rule, files it on the patient's visit of that day at
// that division (a new ambulatory visit when there is none) and answers
// "1", a tip text and the new "V MEASUREMENT" entry. What it refuses gets
// "-1" and the reason.
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "varnix/procedures/builtin.h"
#include "varnix/procedures/measurements.h"
#include "varnix/procedures/people.h"
#include "varnix/recordset/records.h"
#include "varnix/server/reply.h"
#include "varnix/server/server.h"
#include "varnix/store/text.h"
#include "varnix/procedures/shared.h"

namespace varnix {

namespace {

constexpr const char *kTypeMeasurementsFile = "9999999.07";
constexpr const char *kMeasurementMeasurementsFile = "9000010.01";
constexpr const char *kVisitMeasurementsFile = "9000010";

void setFieldMeasurements(Records &rec, const EntryRef &e, const char *number, const std::string &value) {
    if (const FieldDef *f = e.file ? e.file->field(number) : nullptr) rec.setValue(e, *f, value);
}

// A plain decimal number: digits with at most one point, an optional sign.
bool isNumberMeasurements(const std::string &s, double *v) {
    size_t i = s[0] == '-' || s[0] == '+' ? 1 : 0;
    bool digit = false, point = false;
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(s[i])))
            digit = true;
        else if (s[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    if (!digit) return false;
    *v = std::atof(s.c_str());
    return true;
}

// The type's entry, or a null entry when it does not exist.
bool typeEntry(Records &rec, const Dictionary &dd, const std::string &ien, EntryRef *out) {
    const FileDef *types = dd.fileByNumber(kTypeMeasurementsFile);
    if (!types || !IsEntryNumber(ien)) return false;
    const EntryRef e = rec.entry(rec.topList(*types), ien);
    if (!rec.exists(e)) return false;
    *out = e;
    return true;
}

// Why the value breaks the type's rule ("" when it keeps it).
std::string ruleBroken(Records &rec, const EntryRef &type, const std::string &value) {
    if (value.empty() || value.size() > 30) return "The value must be 1 to 30 characters long.";
    const std::string rule = rec.nodeValue(type, "2");
    const std::string low = Piece(rule, '^', 1), high = Piece(rule, '^', 2),
                      form = Piece(rule, '^', 3);
    const std::string name = InternalField(rec, type, ".02");
    auto inRange = [&](const std::string &part, const std::string &what) -> std::string {
        double v = 0;
        if (part.empty() || !isNumberMeasurements(part, &v)) return what + " must be a number.";
        if ((!low.empty() && v < std::atof(low.c_str())) ||
            (!high.empty() && v > std::atof(high.c_str())))
            return what + " must be from " + low + " to " + high + ".";
        return {};
    };
    if (form == "B") {
        const size_t slash = value.find('/');
        if (slash == std::string::npos || value.find('/', slash + 1) != std::string::npos)
            return "Enter " + name + " as systolic/diastolic, for example 120/80.";
        std::string why = inRange(value.substr(0, slash), "The systolic pressure");
        if (why.empty()) why = inRange(value.substr(slash + 1), "The diastolic pressure");
        return why;
    }
    if (form == "N") return inRange(value, "The " + name);
    return {};
}

} // namespace

std::string MeasTypeHelpProcedure(Session &s, const Request &r) {
    Records rec(s.globals(), s.dictionary());
    std::lock_guard<std::recursive_mutex> lock(s.globals().mutex());
    EntryRef type;
    if (!typeEntry(rec, s.dictionary(), r.piece(2), &type))
        return ErrorReply("Measurement type " + r.piece(2) + " does not exist.");
    const FieldDef *help = type.file->field("1");
    std::vector<std::string> lines;
    if (help)
        for (const std::string &line : rec.wpLines(type, *help))
            lines.push_back(line);
    return CountedReply(lines);
}

std::string MeasValidateProcedure(Session &s, const Request &r) {
    Records rec(s.globals(), s.dictionary());
    std::lock_guard<std::recursive_mutex> lock(s.globals().mutex());
    EntryRef type;
    if (!typeEntry(rec, s.dictionary(), r.piece(2), &type))
        return ErrorReply("Measurement type " + r.piece(2) + " does not exist.");
    if (r.pieceCount() > 4) return CountedReply({"The value may not hold \"^\"."});
    const std::string why = ruleBroken(rec, type, r.piece(3));
    return CountedReply({why.empty() ? "INPUT TRANSFORM OK!" : why});
}

std::string MeasVisitSaveProcedure(Session &s, const Request &r) {
    Globals &g = s.globals();
    const Dictionary &dd = s.dictionary();
    Records rec(g, dd);
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    if (r.pieceCount() != 11)
        return ErrorReply("The request's pieces do not count right; a separator may stand in a text.");
    const std::string patient = r.piece(2), when = r.piece(4), division = r.piece(5);
    const std::string typeIen = r.piece(8), value = r.piece(9);
    if (!IsEntryNumber(patient) || g.data("DPT", {patient, "0"}) == 0)
        return ErrorReply("Patient " + (patient.empty() ? std::string("(none)") : patient) +
                          " does not exist.");
    if (r.piece(3) != "I" || r.piece(6) != "A" || r.piece(7) != "C")
        return ErrorReply("Unknown visit kind " + r.piece(3) + "/" + r.piece(6) + "/" + r.piece(7) + ".");
    if (when.size() < 7 || when.substr(0, 7) != TodayInternal().substr(0, 7))
        return ErrorReply("A measurement is filed for today only, not " + when + ".");
    if (division != s.duz2) return ErrorReply("Division " + division + " is not the one signed on.");
    EntryRef type;
    if (!typeEntry(rec, dd, typeIen, &type))
        return ErrorReply("Measurement type " + typeIen + " does not exist.");
    const std::string why = ruleBroken(rec, type, value);
    if (!why.empty()) return ErrorReply(why);
    for (const std::string &person : {r.piece(10), r.piece(11)})
        if (!person.empty() && (!IsEntryNumber(person) || g.data("VA", {"200", person, "0"}) == 0))
            return ErrorReply("Provider " + person + " does not exist.");

    const FileDef *visits = dd.fileByNumber(kVisitMeasurementsFile);
    const FileDef *measurements = dd.fileByNumber(kMeasurementMeasurementsFile);
    if (!visits || !measurements) return ErrorReply("The visit files are missing.");
    const ListRef visitList = rec.topList(*visits);
    const std::string day = when.substr(0, 7);
    std::string visit;
    Subs index = visitList.subs;
    index.insert(index.end(), {"C", patient, ""});
    for (std::string ien = g.order(visitList.global, index); !ien.empty() && visit.empty();
         index.back() = ien, ien = g.order(visitList.global, index)) {
        const EntryRef v = rec.entry(visitList, ien);
        if (InternalField(rec, v, ".01").substr(0, 7) == day && InternalField(rec, v, ".06") == division) visit = ien;
    }
    if (visit.empty()) {
        visit = rec.nextEntryNumber(visitList);
        if (visit.empty()) return ErrorReply("The visit file is full.");
        const EntryRef v = rec.addEntry(visitList, visit);
        setFieldMeasurements(rec, v, ".01", when);
        setFieldMeasurements(rec, v, ".05", patient);
        setFieldMeasurements(rec, v, ".06", division);
        setFieldMeasurements(rec, v, ".07", "A");
    }
    const ListRef list = rec.topList(*measurements);
    const std::string ien = rec.nextEntryNumber(list);
    if (ien.empty()) return ErrorReply("The measurement file is full.");
    const EntryRef m = rec.addEntry(list, ien);
    setFieldMeasurements(rec, m, ".01", typeIen);
    setFieldMeasurements(rec, m, ".02", patient);
    setFieldMeasurements(rec, m, ".03", visit);
    setFieldMeasurements(rec, m, ".04", value);
    setFieldMeasurements(rec, m, "1202", r.piece(10));
    setFieldMeasurements(rec, m, "1204", r.piece(11));
    return CountedReply({InternalField(rec, type, ".02") + " " + value + " Saved!", ien});
}

void RegisterMeasurementProcedures(Server &server) {
    server.registerProcedure("ZOR MEASTYPE HELP", MeasTypeHelpProcedure);
    server.registerProcedure("ZOR MEASVAL VALIDATE", MeasValidateProcedure);
    ProcedureOptions write;
    write.transaction = true;
    server.registerProcedure("ZOR MEASVISIT SAVE", MeasVisitSaveProcedure, write);
}

} // namespace varnix
