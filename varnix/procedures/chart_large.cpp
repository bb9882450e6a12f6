/*
 * Builds global data text for a long chart. Each visit gets its zero node and "B" and "C" index
 * entries, then two lab panels, four measurements and two purposes of visit, each with "C" and
 * "AD" entries. Lab values come from the test tables through valueChartLarge, and flag checks each
 * against the test's limits. The loop counts the records the chart's reply will send and stops
 * before passing the number asked.
 */
#include <iterator>
#include <string>

#include "varnix/procedures/chart.h"
#include "varnix/procedures/people.h"

namespace varnix {

namespace {

struct Test {
    const char *name, *units, *low, *high;
    int base, spread, places; // value = base + (k * 7 % spread), in units of 10^-places
};

const Test kMetabolic[] = {
    {"SODIUM", "mmol/L", "135", "145", 1330, 150, 1},
    {"POTASSIUM", "mmol/L", "3.5", "5.1", 33, 20, 1},
    {"CHLORIDE", "mmol/L", "98", "107", 96, 14, 0},
    {"CO2", "mmol/L", "22", "29", 21, 10, 0},
    {"BUN", "mg/dL", "7", "20", 8, 20, 0},
    {"CREATININE", "mg/dL", "0.6", "1.3", 7, 9, 1},
    {"GLUCOSE", "mg/dL", "70", "99", 75, 90, 0},
    {"CALCIUM", "mg/dL", "8.5", "10.5", 84, 24, 1},
};
const Test kBloodCount[] = {
    {"WBC", "K/uL", "4.5", "11", 40, 80, 1},
    {"HGB", "g/dL", "12", "17.5", 110, 70, 1},
    {"HCT", "%", "36", "52", 34, 20, 0},
    {"PLT", "K/uL", "150", "400", 140, 280, 0},
};

// Computes base + (k * 7 + 3) % spread, which keeps values from base to base + spread - 1. For
// SODIUM with k = 0 that is 1333, shown as "133.3"; places 0 prints the number as it is.
std::string valueChartLarge(const Test &t, long k) {
    long v = t.base + (k * 7 + 3) % t.spread;
    if (t.places == 0) return std::to_string(v);
    std::string s = std::to_string(v / 10) + "." + std::to_string(v % 10);
    return s;
}

// Compares as numbers, not text: "133.3" is below SODIUM's low of 135, so it gets "L". A value on
// either limit gets no flag.
std::string flag(const Test &t, const std::string &v) {
    const double x = std::stod(v);
    if (x < std::stod(t.low)) return "L";
    if (x > std::stod(t.high)) return "H";
    return "";
}

} // namespace

std::string LargeChartGlobals(const std::string &patient, int records, long firstEntry) {
    std::string out;
    long visit = firstEntry, lab = firstEntry, meas = firstEntry, pov = firstEntry;
    // Trends (one per test) and the site's flags come on top of the visits;
    // a visit sends its own record, two panels with their headings, four
    // measurements and two purposes of visit.
    const int fixed = 12 + 1;
    const int perVisit = 1 + 1 + 8 + 1 + 4 + 4 + 2;
    int sent = 0;
    auto line = [&](const std::string &text) { out.append(text).push_back('\n'); };
    // The measurement types and the location the visits name, as the demo has them.
    line("^KEMRAMTYP(1,0)=\"BP^BLOOD PRESSURE\"");
    line("^KEMRAMTYP(2,0)=\"WT^WEIGHT\"");
    line("^KEMRAMTYP(4,0)=\"TMP^TEMPERATURE\"");
    line("^KEMRAMTYP(5,0)=\"PU^PULSE\"");
    line("^ZORHL(1,0)=\"GENERAL MEDICINE\"");
    // Stops before a visit whose 21 records would push the reply, with its 13 fixed records, past
    // the asked number. For 100, the visits bring 21, 42, 63 and 84 records, and a fifth would
    // make 118, so four visits and 97 records are sent.
    for (long k = 0; sent + fixed + perVisit <= records; ++k) {
        // 09:10 to 09:59, written as M writes the number (no trailing zero).
        std::string time = "09" + std::to_string(10 + k % 50);
        // k = 0 gives "0910", cut to "091"; k = 1 keeps "0911".
        if (time.back() == '0') time.pop_back();
        const std::string date = InternalDatePlusDays(-3 * static_cast<int>(k)) + "." + time;
        const std::string v = std::to_string(visit);
        // Piece 1 is the date, 5 the patient and 7 the service category the chart sends. The "C"
        // entry below is the index by which the chart finds a patient's visits.
        line("^KEMRAVSIT(" + v + ",0)=\"" + date + "^^^^" + patient + "^1^A^^^^^^^^^^^^^^^1\"");
        line("^KEMRAVSIT(\"B\"," + date + "," + v + ")=\"\"");
        line("^KEMRAVSIT(\"C\"," + patient + "," + v + ")=\"\"");
        ++sent;
        auto addPanel = [&](const char *panel, const Test *tests, size_t count) {
            sent += 1 + static_cast<int>(count);
            for (size_t i = 0; i < count; ++i) {
                // Passing k + i puts each test of a panel at a different point of its cycle.
                const std::string l = std::to_string(lab++), val = valueChartLarge(tests[i], k + i);
                line("^KEMRAVLAB(" + l + ",0)=\"" + tests[i].name + "^" + patient + "^" + v + "^" +
                     val + "^" + flag(tests[i], val) + "^" + tests[i].units + "^" + tests[i].low +
                     "^" + tests[i].high + "^" + (panel[0] == 'C' ? "BLOOD" : "SERUM") + "^" +
                     panel + "\"");
                line("^KEMRAVLAB(" + l + ",12)=\"" + date + "\"");
                line("^KEMRAVLAB(\"C\"," + patient + "," + l + ")=\"\"");
                // The chart walks a visit's labs through this "AD" index. Every member carries the
                // panel's name in piece 10, so the chart sends one heading per panel.
                line("^KEMRAVLAB(\"AD\"," + v + "," + l + ")=\"\"");
            }
        };
        addPanel("BASIC METABOLIC", kMetabolic, std::size(kMetabolic));
        addPanel("CBC", kBloodCount, std::size(kBloodCount));
        // The first of each pair is the entry number of a measurement type written above: 1 blood
        // pressure, 2 weight, 5 pulse, 4 temperature.
        const std::string vitals[][2] = {
            {"1", std::to_string(110 + k % 40) + "/" + std::to_string(70 + k % 20)},
            {"2", std::to_string(150 + k % 30)},
            {"5", std::to_string(60 + k % 30)},
            {"4", "98." + std::to_string(k % 10)}};
        for (const auto &m : vitals) {
            const std::string e = std::to_string(meas++);
            line("^KEMRAVMSR(" + e + ",0)=\"" + m[0] + "^" + patient + "^" + v + "^" + m[1] + "\"");
            line("^KEMRAVMSR(\"C\"," + patient + "," + e + ")=\"\"");
            line("^KEMRAVMSR(\"AD\"," + v + "," + e + ")=\"\"");
            ++sent;
        }
        const char *povs[][2] = {{"I10", "ESSENTIAL HYPERTENSION"},
                                 {"E11.9", "TYPE 2 DIABETES MELLITUS"}};
        for (const auto &p : povs) {
            const std::string e = std::to_string(pov++);
            line("^KEMRAVPOV(" + e + ",0)=\"" + p[0] + "^" + patient + "^" + v + "^" + p[1] + "\"");
            line("^KEMRAVPOV(\"C\"," + patient + "," + e + ")=\"\"");
            line("^KEMRAVPOV(\"AD\"," + v + "," + e + ")=\"\"");
            ++sent;
        }
        ++visit;
    }
    return out;
}

} // namespace varnix
