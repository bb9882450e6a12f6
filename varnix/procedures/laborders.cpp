// Laboratory orders: the user's pick list, a pick list's order screen,
// placing an order and the printed order.
//
// "ZOR GETPICKLIST" (no parameters): the signed-on user's pick list from
//   "LAB PICK LIST USER" (entry numbered as the user): "2", the pick list's
//   entry ("ACCESSION TEST GROUP") and its name; "-1" and a reason when the
//   user has none.
// "ZOR ORDERSCREEN^<pick list>": the pick list's order screen from "LAB ORDER
//   SCREEN", lines in their sequence order, each "TYPE^NAME^TEST^SPECIMEN^
//   ORDER COMMENT". Only "TEST" lines are orderable; the client numbers them
//   1, 2, 3 ... in this order, and these numbers come back in the order.
//   "0" for a pick list without lines, "-1" for one that is not on file.
// "ZOR ORDER LABS^<p1;p2;...;p10>" (key "ZORLOPO"): files one order in "LAB
//   ORDER". Pieces: 1 patient, 2 pick-list numbers ("," between), 3
//   collection code (SP, LC, WC or empty), 4 priority name ("URGENCY"; may be
//   empty), 5 location name ("HOSPITAL LOCATION"), 6 order date (YYYMMDD),
//   7 sign or symptom, 8 other orders ("LABORATORY TEST" entries of type I
//   or B, "," between), 9 ordering provider (a NEW PERSON entry with a
//   provider class), 10 the pick list the numbers belong to. Answers "1" and
//   "Lab Order <number> Placed For <patient>" (the number is the third
//   word), or "-1" and the reason; nothing is filed then.
// "ZOR PRINT LAB ORDER^<order number>": the order's printed lines. The count
//   record is the number of the last record (lines + 1): the client prints
//   records 2 to that number. "-1" for an order that is not on file.
#include "varnix/procedures/builtin.h"
#include "varnix/recordset/records.h"
#include "varnix/server/reply.h"
#include "varnix/server/server.h"
#include "varnix/store/text.h"
#include "varnix/procedures/shared.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

namespace varnix {

namespace {

constexpr const char *kPickListFile = "9001009";
constexpr const char *kScreenFile = "9001020";
constexpr const char *kUserPickListFile = "9001021";
constexpr const char *kOrderFile = "9001022";

std::string shownLaborders(Records &rec, const EntryRef &e, const char *number) {
    const FieldDef *f = e.file ? e.file->field(number) : nullptr;
    return f ? rec.externalValue(e, *f) : std::string();
}

// The entry of a file, or an entry whose file is unset when there is none.
EntryRef fileEntry(Records &rec, const char *fileNumber, const std::string &ien) {
    const FileDef *f = rec.dictionary().fileByNumber(fileNumber);
    if (!f || !IsEntryNumber(ien)) return {};
    EntryRef e = rec.entry(rec.topList(*f), ien);
    if (!rec.exists(e)) return {};
    return e;
}

// The entry of a file whose name (.01) is exactly `name`, "" when none.
std::string entryByName(Records &rec, const char *fileNumber, const std::string &name) {
    const FileDef *f = rec.dictionary().fileByNumber(fileNumber);
    if (!f || name.empty()) return {};
    return rec.findByFirstField(rec.topList(*f), name);
}

std::vector<std::string> splitList(const std::string &text) {
    if (text.empty()) return {};
    return SplitPieces(text, ',');
}

std::string displayDayLaborders(const std::string &internal) {
    const long v = std::atol(internal.substr(0, 7).c_str());
    char out[32];
    std::snprintf(out, sizeof out, "%02ld/%02ld/%04ld", v / 100 % 100, v % 100,
                  v / 10000 + 1700);
    return out;
}

bool isInternalDay(const std::string &s) {
    if (s.size() != 7 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const long v = std::atol(s.c_str());
    const int m = static_cast<int>(v / 100 % 100), d = static_cast<int>(v % 100);
    return m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

struct ScreenLine {
    double sequence = 0;
    std::string ien, type, name, test, specimen, comment;
};

// The pick list's screen lines in their sequence order.
std::vector<ScreenLine> screenLines(Records &rec, const std::string &pickList) {
    std::vector<ScreenLine> lines;
    const FileDef *file = rec.dictionary().fileByNumber(kScreenFile);
    if (!file) return lines;
    const ListRef list = rec.topList(*file);
    Globals &g = rec.globals();
    Subs index = list.subs;
    index.insert(index.end(), {"C", pickList, ""});
    for (std::string ien = g.order(list.global, index); !ien.empty();
         index.back() = ien, ien = g.order(list.global, index)) {
        const EntryRef e = rec.entry(list, ien);
        ScreenLine l;
        l.sequence = std::atof(InternalField(rec, e, ".02").c_str());
        l.ien = ien;
        l.type = InternalField(rec, e, ".03");
        l.name = InternalField(rec, e, ".04");
        l.test = InternalField(rec, e, ".05");
        l.specimen = InternalField(rec, e, ".06");
        l.comment = InternalField(rec, e, ".07");
        lines.push_back(l);
    }
    std::stable_sort(lines.begin(), lines.end(), [](const ScreenLine &a, const ScreenLine &b) {
        return a.sequence < b.sequence;
    });
    return lines;
}

std::string pickListOfUser(Session &s, const Request &) {
    Globals &g = s.globals();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    Records rec(g, s.dictionary());
    const EntryRef mine = fileEntry(rec, kUserPickListFile, s.duz);
    const std::string pickList = mine.file ? InternalField(rec, mine, ".02") : std::string();
    const EntryRef list = fileEntry(rec, kPickListFile, pickList);
    if (!list.file) return ErrorReply("No lab pick list is set up for you.");
    return CountedReply({pickList, InternalField(rec, list, ".01")});
}

std::string orderScreen(Session &s, const Request &r) {
    Globals &g = s.globals();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    Records rec(g, s.dictionary());
    const std::string &pickList = r.piece(2);
    if (!fileEntry(rec, kPickListFile, pickList).file)
        return ErrorReply("Pick list " + (pickList.empty() ? std::string("(none)") : pickList) +
                          " does not exist.");
    std::vector<std::string> records;
    for (const ScreenLine &l : screenLines(rec, pickList))
        records.push_back(JoinPieces({l.type, l.name, l.test, l.specimen, l.comment}));
    if (records.empty()) return EmptyCountedReply();
    return CountedReply(records);
}

std::string placeOrder(Session &s, const Request &r) {
    if (r.pieceCount() != 2)
        return ErrorReply("The order's pieces do not count right; a separator may stand in a "
                          "value.");
    const std::vector<std::string> p = SplitPieces(r.piece(2), ';');
    if (p.size() != 10)
        return ErrorReply("The order has " + std::to_string(p.size()) + " pieces; 10 are expected.");
    auto piece = [&p](int n) -> const std::string & { return p[size_t(n - 1)]; };

    Globals &g = s.globals();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    Records rec(g, s.dictionary());

    const EntryRef patient = fileEntry(rec, "2", piece(1));
    if (!patient.file)
        return ErrorReply("Patient " + (piece(1).empty() ? std::string("(none)") : piece(1)) +
                          " does not exist.");

    // The tests: pick-list numbers against that pick list's screen, then the
    // other orders. Each test once.
    struct Ordered {
        std::string test, name, specimen, comment;
    };
    std::vector<Ordered> tests;
    std::set<std::string> seen;
    auto add = [&](const Ordered &o) -> bool {
        if (!seen.insert(o.test).second) return false;
        tests.push_back(o);
        return true;
    };
    const std::vector<std::string> numbers = splitList(piece(2));
    const std::string &pickList = piece(10);
    if (!numbers.empty()) {
        if (!fileEntry(rec, kPickListFile, pickList).file)
            return ErrorReply("Pick list " + (pickList.empty() ? std::string("(none)") : pickList) +
                              " does not exist.");
        std::vector<ScreenLine> orderable;
        for (const ScreenLine &l : screenLines(rec, pickList))
            if (l.type == "TEST") orderable.push_back(l);
        for (const std::string &n : numbers) {
            const long k = IsEntryNumber(n) ? std::atol(n.c_str()) : 0;
            if (k < 1 || k > long(orderable.size()))
                return ErrorReply("Test number " + n + " is not on the pick list's order screen.");
            const ScreenLine &l = orderable[size_t(k - 1)];
            const EntryRef test = fileEntry(rec, "60", l.test);
            if (!test.file) return ErrorReply("Test " + l.name + " is not on file.");
            if (!add({l.test, InternalField(rec, test, ".01"), l.specimen, l.comment}))
                return ErrorReply(l.name + " is ordered twice.");
        }
    }
    for (const std::string &ien : splitList(piece(8))) {
        const EntryRef test = fileEntry(rec, "60", ien);
        const std::string type = test.file ? InternalField(rec, test, "3") : std::string();
        if (type != "I" && type != "B")
            return ErrorReply("Test " + (ien.empty() ? std::string("(none)") : ien) +
                              " is not an orderable test.");
        if (!add({ien, InternalField(rec, test, ".01"), "", InternalField(rec, test, "320") == "1" ? "YES" : ""}))
            return ErrorReply(InternalField(rec, test, ".01") + " is ordered twice.");
    }
    if (tests.empty()) return ErrorReply("The order holds no test.");

    const std::string &collection = piece(3);
    if (collection != "SP" && collection != "LC" && collection != "WC" && !collection.empty())
        return ErrorReply("The collection type \"" + collection + "\" is not known.");
    std::string priority;
    if (!piece(4).empty()) {
        priority = entryByName(rec, "9001006", piece(4));
        if (priority.empty()) return ErrorReply("The priority \"" + piece(4) + "\" is not known.");
    }
    const std::string location = entryByName(rec, "9001007", piece(5));
    if (location.empty())
        return ErrorReply("The location \"" + piece(5) + "\" is not known.");
    if (!isInternalDay(piece(6))) return ErrorReply("Not an order date: \"" + piece(6) + "\".");
    if (piece(7).empty()) return ErrorReply("The order has no sign or symptom.");
    const EntryRef provider = fileEntry(rec, "200", piece(9));
    if (!provider.file || InternalField(rec, provider, "53.5").empty())
        return ErrorReply("Provider " + (piece(9).empty() ? std::string("(none)") : piece(9)) +
                          " is not a provider here.");

    const FileDef *file = rec.dictionary().fileByNumber(kOrderFile);
    if (!file) return ErrorReply("The order file is missing.");
    const ListRef list = rec.topList(*file);
    const std::string ien = rec.nextEntryNumber(list);
    if (ien.empty()) return ErrorReply("The order file is full.");
    // Order numbers follow the entry numbers from 1001 on.
    const std::string number = std::to_string(1000 + std::atol(ien.c_str()));
    const EntryRef order = rec.addEntry(list, ien);
    SetGiven(rec, order, ".01", number);
    SetGiven(rec, order, ".02", piece(1));
    SetGiven(rec, order, ".03", piece(6));
    SetGiven(rec, order, ".04", collection);
    SetGiven(rec, order, ".05", priority);
    SetGiven(rec, order, ".06", location);
    SetGiven(rec, order, ".07", piece(9));
    SetGiven(rec, order, ".08", piece(7));
    SetGiven(rec, order, ".09", numbers.empty() ? std::string() : pickList);
    SetGiven(rec, order, ".1", s.duz);
    if (const FieldDef *multiple = file->field("1")) {
        const ListRef testList = rec.subList(order, *multiple);
        for (const Ordered &o : tests) {
            const EntryRef t = rec.addEntry(testList, "");
            SetGiven(rec, t, ".01", o.test);
            SetGiven(rec, t, ".02", o.specimen);
            SetGiven(rec, t, ".03", o.comment);
        }
    }
    return CountedReply({"Lab Order " + number + " Placed For " + InternalField(rec, patient, ".01")});
}

std::string printOrder(Session &s, const Request &r) {
    Globals &g = s.globals();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    Records rec(g, s.dictionary());
    const FileDef *file = rec.dictionary().fileByNumber(kOrderFile);
    const std::string &number = r.piece(2);
    std::string ien;
    if (file && !number.empty()) ien = rec.findByFirstField(rec.topList(*file), number);
    if (ien.empty())
        return ErrorReply("Lab order " + (number.empty() ? std::string("(none)") : number) +
                          " is not on file.");
    const EntryRef order = rec.entry(rec.topList(*file), ien);
    const EntryRef patient = fileEntry(rec, "2", InternalField(rec, order, ".02"));

    auto padded = [](std::string text, size_t width) {
        if (text.size() < width) text.append(width - text.size(), ' ');
        return text + " ";
    };
    std::vector<std::string> lines;
    lines.push_back("LABORATORY ORDER " + number);
    lines.push_back("");
    std::string who = "PATIENT: " + (patient.file ? InternalField(rec, patient, ".01") : std::string());
    if (patient.file && !InternalField(rec, patient, ".03").empty())
        who = padded(who, 44) + "DOB: " + displayDayLaborders(InternalField(rec, patient, ".03"));
    lines.push_back(who);
    lines.push_back("ORDER DATE: " + displayDayLaborders(InternalField(rec, order, ".03")));
    lines.push_back("");
    lines.push_back(padded("TEST", 34) + "SPECIMEN");
    if (const FieldDef *multiple = file->field("1")) {
        const ListRef testList = rec.subList(order, *multiple);
        for (const std::string &t : rec.entries(testList)) {
            const EntryRef e = rec.entry(testList, t);
            std::string line = "  " + padded(shownLaborders(rec, e, ".01"), 32) + InternalField(rec, e, ".02");
            if (!InternalField(rec, e, ".03").empty())
                line = padded(line, 56) + "COMMENT: " + InternalField(rec, e, ".03");
            lines.push_back(line);
        }
    }
    lines.push_back("");
    // The collection type by the text of its code.
    std::string collection = InternalField(rec, order, ".04");
    if (const FieldDef *f = file->field(".04"))
        for (const auto &[code, text] : f->codes)
            if (code == collection) collection = text;
    lines.push_back("COLLECTION: " + (collection.empty() ? std::string("LAB ACCESSIONING") : collection));
    lines.push_back("PRIORITY: " + shownLaborders(rec, order, ".05"));
    lines.push_back("LOCATION: " + shownLaborders(rec, order, ".06"));
    lines.push_back("ORDERING PROVIDER: " + shownLaborders(rec, order, ".07"));
    lines.push_back("SIGN/SYMPTOM: " + InternalField(rec, order, ".08"));
    // The count is the last record's number.
    std::vector<std::string> records = lines;
    std::string reply = std::to_string(lines.size() + 1);
    for (const std::string &l : records) reply += std::string(1, kRecordSep) + l;
    return reply + kRecordSep;
}

} // namespace

void RegisterLabOrderProcedures(Server &server) {
    server.registerProcedure("ZOR GETPICKLIST", pickListOfUser);
    server.registerProcedure("ZOR ORDERSCREEN", orderScreen);
    ProcedureOptions write;
    write.transaction = true;
    server.registerProcedure("ZOR ORDER LABS", placeOrder, write);
    server.registerProcedure("ZOR PRINT LAB ORDER", printOrder);
}

} // namespace varnix
