// Referred care, what the referral save reads besides the referral files:
//
//   "LOCATION" (9999999.06), field "REFERRAL #" asked for as
//       F90001.31:.01~"0":.07:D SAVNUMEP|ZORRC3
//   (extended, with server code in its last part): recognised by that exact
//   text, never run. It answers the facility's last referral number (field
//   .07 of its "SIVRA REFERRAL YEAR" entry, reached by LOCATION's .01) and
//   counts that number up in the same step, under one lock, so that two
//   saves never read one number.
//   "PATIENT" (9000001), field 777888999 "INSURANCE FLAGS": the Medicare,
//   Medicaid and private-insurance flags ("Y" or "N", by "^") at today's
//   date, from the face sheet's eligibility entries; and the field list the save
//   builds as "Insurance Info" (F9000001:.01~"0":777888999:S WEXV(...)=
//   $$MCR|KEMRAPAT(<patient>,"<date>")_U_...), recognised by its form with
//   the patient number and the date taken out of it: the same flags at
//   that date.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "varnix/procedures/builtin.h"
#include "varnix/recordset/recordset.h"
#include "varnix/server/server.h"
#include "varnix/server/reply.h"

namespace varnix {

namespace {

const std::string kNumberSpec = "F90001.31:.01~\"0\":.07:D SAVNUMEP|ZORRC3";

std::string setPieceReferralfiling(std::string text, size_t n, const std::string &value) {
    size_t count = 1;
    for (char c : text) count += c == '^';
    while (count < n) text += '^', ++count;
    size_t start = 0;
    for (size_t i = 1; i < n; ++i) start = text.find('^', start) + 1;
    const size_t end = text.find('^', start);
    return text.substr(0, start) + value + (end == std::string::npos ? "" : text.substr(end));
}

std::mutex &numberMutex() {
    static std::mutex m;
    return m;
}

std::vector<std::string> nextNumber(const RecordSetContext &ctx, const FileDef &, const std::string &ien) {
    std::lock_guard lock(numberMutex());
    const std::string facility = Piece(ctx.globals.get("ZORLOC", {ien, "0"}), '^', 1);
    if (facility.empty()) return {};
    const std::string node = ctx.globals.get("SIVRAYR", {facility, "0"});
    const std::string last = Piece(node, '^', 7);
    long n = 0;
    for (char c : last)
        if (std::isdigit(static_cast<unsigned char>(c))) n = n * 10 + (c - '0');
    ctx.globals.set("SIVRAYR", {facility, "0"}, setPieceReferralfiling(node.empty() ? facility : node, 7, std::to_string(n + 1)));
    return {last};
}

bool coveredAt(const Globals &g, const std::string &patient, const std::string &multiple, size_t from, size_t to,
               long day) {
    for (int e = 1; e < 100; ++e) {
        std::string entry;
        if (!g.get("KEMRAPAT", {patient, multiple, std::to_string(e), "0"}, &entry)) continue;
        const long begin = std::atol(Piece(entry, '^', from).c_str());
        const std::string endText = Piece(entry, '^', to);
        const long end = endText.empty() ? 9999999 : std::atol(endText.c_str());
        if (begin && begin <= day && day <= end) return true;
    }
    return false;
}

std::string flagsAt(const Globals &g, const std::string &patient, long day) {
    auto yn = [](bool b) { return std::string(b ? "Y" : "N"); };
    return yn(coveredAt(g, patient, "15", 1, 2, day)) + "^" + yn(coveredAt(g, patient, "16", 1, 2, day)) + "^" +
           yn(coveredAt(g, patient, "17", 3, 4, day));
}

// "mm/dd/yy" to YYYMMDD; 0 when it is no such date.
long internalDayReferralfiling(const std::string &text) {
    if (text.size() != 8 || text[2] != '/' || text[5] != '/') return 0;
    const int m = std::atoi(text.substr(0, 2).c_str()), d = std::atoi(text.substr(3, 2).c_str());
    const int yy = std::atoi(text.substr(6, 2).c_str());
    if (m < 1 || m > 12 || d < 1 || d > 31) return 0;
    const int year = yy < 50 ? 2000 + yy : 1900 + yy;
    return (year - 1700) * 10000L + m * 100 + d;
}

// The patient number and date of the "Insurance Info" field; false when the
// text is not in that form.
bool insuranceInfo(const std::string &spec, std::string &patient, std::string &date) {
    const std::string us(1, '\x1f');
    const std::string head = "F9000001:.01~\"0\":777888999:S WEXV(WEXFILE" + us + "777888999)=";
    if (spec.rfind(head, 0) != 0) return false;
    std::string rest = spec.substr(head.size());
    const char *calls[] = {"$$MCR|KEMRAPAT(", "$$MCD|KEMRAPAT(", "$$PI|KEMRAPAT("};
    for (int i = 0; i < 3; ++i) {
        if (rest.rfind(calls[i], 0) != 0) return false;
        rest = rest.substr(std::string(calls[i]).size());
        const size_t sep = rest.find(us + "\"");
        if (sep == std::string::npos) return false;
        const std::string p = rest.substr(0, sep);
        const size_t close = rest.find("\")", sep + 2);
        if (close == std::string::npos) return false;
        const std::string d = rest.substr(sep + 2, close - sep - 2);
        if (p.empty() || !std::all_of(p.begin(), p.end(), [](char c) { return std::isdigit((unsigned char)c); }))
            return false;
        if (i == 0) patient = p, date = d;
        else if (p != patient || d != date) return false;
        rest = rest.substr(close + 2);
        if (i < 2) {
            if (rest.rfind("_U_", 0) != 0) return false;
            rest = rest.substr(3);
        }
    }
    return rest.empty() && internalDayReferralfiling(date) != 0;
}

} // namespace

static long today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return (local.tm_year + 1900 - 1700) * 10000L + (local.tm_mon + 1) * 100 + local.tm_mday;
}

void RegisterReferralFilingFields() {
    RegisterComputedField("9000001", "777888999",
                          [](const RecordSetContext &ctx, const FileDef &, const std::string &ien) {
                              return std::vector<std::string>{flagsAt(ctx.globals, ien, today())};
                          });
    RegisterNamedFieldSpec(
        "9999999.06",
        [](const std::string &spec, ComputedField &compute) {
            if (spec != kNumberSpec) return false;
            compute = nextNumber;
            return true;
        },
        true);
    RegisterNamedFieldSpec("9000001", [](const std::string &spec, ComputedField &compute) {
        std::string patient, date;
        if (!insuranceInfo(spec, patient, date)) return false;
        const long day = internalDayReferralfiling(date);
        compute = [patient, day](const RecordSetContext &ctx, const FileDef &, const std::string &ien) {
            if (ien != patient) return std::vector<std::string>{};
            return std::vector<std::string>{flagsAt(ctx.globals, patient, day)};
        };
        return true;
    });
}

} // namespace varnix
