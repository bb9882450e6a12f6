// Referred care: the requests of the chart's referral view. All three need
// the key "ZORSPRC" and are taken only in the exact form the client sends:
//
//   "ZOR GETRCSITEPARAM^<division>"   the division's parameters, kept as
//       ^ZORRCSP(division)="piece1^...^piece9": record 2 is that text
//       (piece 8 "1" when referrals carry ICD and CPT categories, piece 9
//       the local service category rule); "0" when the division has none.
//   "ZOR GETREFERRALS^<patient>^<n>^<key>^"  one page of at most n (1 to
//       100) of the patient's referrals, newest initiation date first, then
//       highest entry number: entry^number^purpose^referring provider^type
//       code^date initiated (internal). When more remain, a last record
//       "..MORE^<key>", counted among the records. The key is the date
//       initiated and the entry number of the page's last referral joined by
//       a comma ("3261105,12"); the next page starts after it. An empty key
//       asks for the first page.
//   "ZOR GETREFERRALDATA^<referral>^ "  the referral as tagged records,
//       pieces by the grave accent: "DATA" with 40 pieces, then when the
//       referral has them "SVCC"`count and "SVCD"`entry`name per local
//       service category, "DXC"`count and "DXS"`entry`code`description`
//       narrative`type ("F" final, "P" provisional), "PXC"/"PXS" the same
//       for procedures; the narrative is the text of the provider narrative
//       the entry points to. "0" for an unknown referral.
//
// Each request's text is recorded under "referrals" for the tests.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <tuple>

#include "varnix/procedures/builtin.h"
#include "varnix/recordset/records.h"
#include "varnix/server/server.h"
#include "varnix/store/text.h"

namespace varnix {

// The paged lists of the referral form's dialogs (referrallists.cpp).
void RegisterReferralListProcedures(Server &server);

namespace {

constexpr const char *kParameterGlobal = "ZORRCSP";
constexpr const char *kReferralFile = "90001";
constexpr const char *kBadRequest = "The referral request is not in its form.";

// A value made safe for a record: no grave accent, "^" (unless kept) or
// control separator.
std::string cleanReferrals(std::string v, bool keepCaret) {
    for (char &c : v)
        if (c == '`' || (!keepCaret && c == '^') || static_cast<unsigned char>(c) < 32) c = ' ';
    return v;
}

struct ReferralsReader {
    Records &records;
    const FileDef &file;
    EntryRef entry;
    std::string internal(const char *field) const {
        const FieldDef *f = file.field(field);
        return f ? records.internalValue(entry, *f) : std::string();
    }
    std::string external(const char *field) const {
        const FieldDef *f = file.field(field);
        return f ? records.externalValue(entry, *f) : std::string();
    }
    std::string day(const char *field) const {
        const std::string v = internal(field);
        return v.substr(0, v.find('.'));
    }
    // A text kept as lines, as one line: the lines joined by a blank.
    std::string joined(const char *field) const {
        const FieldDef *f = file.field(field);
        return f ? JoinedReferralLines(records, entry, *f) : std::string();
    }
};

std::string siteParameters(Session &s, const Request &r) {
    s.server.record("referrals", r.text);
    if (r.pieceCount() != 2) return ErrorReply(kBadRequest);
    Globals &g = s.globals();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    const std::string division = r.piece(2);
    if (!IsCanonicalNumber(division)) return EmptyCountedReply();
    const std::string record = g.get(kParameterGlobal, {division});
    if (record.empty()) return EmptyCountedReply();
    return CountedReply({cleanReferrals(record, true)});
}

std::string referralList(Session &s, const Request &r) {
    s.server.record("referrals", r.text);
    if (r.pieceCount() != 5 || !r.piece(5).empty()) return ErrorReply(kBadRequest);
    const std::string patient = r.piece(2);
    const std::string size = r.piece(3);
    const std::string key = r.piece(4);
    if (!IsCanonicalNumber(patient) || !AllDigits(size)) return ErrorReply(kBadRequest);
    const long page = std::min(100L, std::max(1L, std::atol(size.c_str())));
    long afterDate = 0, afterIen = 0;
    if (!key.empty()) {
        const size_t comma = key.find(',');
        if (comma == std::string::npos || !AllDigits(key.substr(0, comma)) ||
            !AllDigits(key.substr(comma + 1)))
            return ErrorReply(kBadRequest);
        afterDate = std::atol(key.substr(0, comma).c_str());
        afterIen = std::atol(key.substr(comma + 1).c_str());
    }
    Globals &g = s.globals();
    const Dictionary &dd = s.dictionary();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    const FileDef *file = dd.fileByNumber(kReferralFile);
    if (!file) return ErrorReply("SIVRA REFERRAL is not on this server.");
    Records records(g, dd);
    const ListRef top = records.topList(*file);

    struct Row {
        long date, ien;
        std::string record;
    };
    std::vector<Row> rows;
    Subs subs = file->rootSubs;
    subs.insert(subs.end(), {"AC", patient, ""});
    for (std::string ien = g.order(file->global, subs); !ien.empty();
         subs.back() = ien, ien = g.order(file->global, subs)) {
        if (!AllDigits(ien)) continue;
        ReferralsReader e{records, *file, records.entry(top, ien)};
        if (!records.exists(e.entry)) continue;
        const std::string date = e.day(".01");
        rows.push_back({std::atol(date.c_str()), std::atol(ien.c_str()),
                        ien + "^" + cleanReferrals(e.internal(".02"), false) + "^" +
                            cleanReferrals(e.joined("1201"), false) + "^" +
                            cleanReferrals(e.external(".06"), false) + "^" + e.internal(".04") +
                            "^" + date});
    }
    std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        return std::tie(a.date, a.ien) > std::tie(b.date, b.ien);
    });
    std::vector<std::string> out;
    size_t i = 0;
    if (!key.empty())
        while (i < rows.size() &&
               std::tie(rows[i].date, rows[i].ien) >= std::tie(afterDate, afterIen))
            ++i;
    for (; i < rows.size() && static_cast<long>(out.size()) < page; ++i)
        out.push_back(rows[i].record);
    if (i < rows.size())
        out.push_back("..MORE^" + std::to_string(rows[i - 1].date) + "," +
                      std::to_string(rows[i - 1].ien));
    return CountedReply(out);
}

std::string referralData(Session &s, const Request &r) {
    s.server.record("referrals", r.text);
    if (r.pieceCount() != 3 || r.piece(3) != " ") return ErrorReply(kBadRequest);
    const std::string referral = r.piece(2);
    Globals &g = s.globals();
    const Dictionary &dd = s.dictionary();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    const FileDef *file = dd.fileByNumber(kReferralFile);
    if (!file) return ErrorReply("SIVRA REFERRAL is not on this server.");
    if (!AllDigits(referral)) return EmptyCountedReply();
    Records records(g, dd);
    ReferralsReader e{records, *file, records.entry(records.topList(*file), referral)};
    if (!records.exists(e.entry)) return EmptyCountedReply();

    auto x = [&](const char *field) { return cleanReferrals(e.external(field), true); };
    auto in = [&](const char *field) { return cleanReferrals(e.internal(field), true); };
    auto text = [&](const char *field) { return cleanReferrals(e.joined(field), true); };
    const std::vector<std::string> data = {
        "DATA",     e.day(".01"), in(".06"),     x(".06"),      in(".04"),     in(".05"),
        x(".05"),   in(".07"),    x(".07"),      in(".08"),     x(".08"),      in(".09"),
        x(".09"),   in(".11"),    in(".12"),     x(".12"),      in(".13"),     x(".13"),
        in(".14"),  in(".23"),    x(".23"),      in(".03"),     x(".25"),      e.day(".26"),
        in(".32"),  in(".34"),    e.day("1105"), e.day("1107"), e.day("1113"), e.day("1115"),
        in("1109"), in("1117"),   in("1111"),    text("1201"),  text("1301"),  in("1302"),
        in(".21"),  x(".21"),     in(".02"),     in(".15"),     e.day(".27")};
    std::vector<std::string> out;
    std::string record;
    for (size_t i = 0; i < data.size(); ++i)
        record += (i ? "`" : "") + data[i];
    out.push_back(record);

    // Local service categories.
    if (const FieldDef *m = file->field("2100")) {
        const ListRef list = records.subList(e.entry, *m);
        const FileDef *sub = dd.fileByNumber(m->subFile);
        const FieldDef *f = sub ? sub->field(".01") : nullptr;
        std::vector<std::string> rows;
        for (const auto &n : records.entries(list)) {
            if (!f) break;
            const EntryRef item = records.entry(list, n);
            rows.push_back("SVCD`" + records.internalValue(item, *f) + "`" +
                           cleanReferrals(records.externalValue(item, *f), true));
        }
        if (!rows.empty()) {
            out.push_back("SVCC`" + std::to_string(rows.size()));
            out.insert(out.end(), rows.begin(), rows.end());
        }
    }
    // Diagnoses and procedures by their "AD" index on the referral.
    auto section = [&](const char *number, const char *countTag, const char *rowTag,
                       const char *descriptionField) {
        const FileDef *f = dd.fileByNumber(number);
        if (!f) return;
        const ListRef top = records.topList(*f);
        const FileDef *codes = nullptr;
        if (const FieldDef *p = f->field(".01")) codes = dd.fileByNumber(p->pointerFile);
        std::vector<std::string> rows;
        Subs subs = f->rootSubs;
        subs.insert(subs.end(), {"AD", referral, ""});
        for (std::string ien = g.order(f->global, subs); !ien.empty();
             subs.back() = ien, ien = g.order(f->global, subs)) {
            ReferralsReader d{records, *f, records.entry(top, ien)};
            if (!records.exists(d.entry)) continue;
            std::string description;
            if (codes)
                if (const FieldDef *df = codes->field(descriptionField))
                    description = records.internalValue(
                        records.entry(records.topList(*codes), d.internal(".01")), *df);
            rows.push_back(std::string(rowTag) + "`" + d.internal(".01") + "`" +
                           cleanReferrals(d.external(".01"), true) + "`" +
                           cleanReferrals(description, true) + "`" +
                           cleanReferrals(d.external(".06"), true) + "`" + d.internal(".04"));
        }
        if (rows.empty()) return;
        out.push_back(std::string(countTag) + "`" + std::to_string(rows.size()));
        out.insert(out.end(), rows.begin(), rows.end());
    };
    section("90001.01", "DXC", "DXS", "3");
    section("90001.02", "PXC", "PXS", "2");
    return CountedReply(out);
}

} // namespace

std::string JoinedReferralLines(const Records &records, const EntryRef &entry,
                                const FieldDef &field) {
    std::string text;
    for (const std::string &line : records.wpLines(entry, field))
        text += (text.empty() ? "" : " ") + line;
    return text;
}

void RegisterReferralProcedures(Server &server) {
    server.registerProcedure("ZOR GETRCSITEPARAM", siteParameters);
    server.registerProcedure("ZOR GETREFERRALS", referralList);
    server.registerProcedure("ZOR GETREFERRALDATA", referralData);
    RegisterReferralFilingFields();
    RegisterReferralListProcedures(server);
}

} // namespace varnix
