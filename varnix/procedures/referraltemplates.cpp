// Referral templates ("SIVRA REFERRAL TEMPLATE"): a predefined referral the
// referral form fills a new referral from. Its list, "ZOR GETTEMPLATELIST",
// pages with the other lists (referrallists.cpp);
//
//   "ZOR GETREFERRALDEF^<template>^"  the template as tagged records, pieces
//       by the grave accent: "DATA" with pieces 2 to 29 (type code,
//       requesting facility and provider, vendor, facility and other
//       provider referred to, each as entry and name; payor code; ICD and
//       CPT categories; "INPATIENT" or "OUTPATIENT"; DRG; priority in 23;
//       length of stay, visits, purpose and notes in 26 to 29; 21, 22, 24
//       and 25 empty), then when the template has them "SVCC"`count with
//       "SVCD"`entry`name, "DXC"`count with "DXS"`entry`code`description`
//       narrative`type ("F" or "P"), "PXC"/"PXS" the same for procedures,
//       "HXC"`count with "HXS"`line per history line. "0" for an unknown
//       template.
//
// The request needs the key "ZORSPRC"; its text is recorded under
// "referral templates" for the tests.
#include <algorithm>
#include <cctype>
#include <functional>

#include "varnix/procedures/builtin.h"
#include "varnix/recordset/records.h"
#include "varnix/server/server.h"

namespace varnix {

namespace {

constexpr const char *kTemplateFile = "90001.5";

// A value made safe for a tagged record: no grave accent or control
// character.
std::string tagSafe(std::string v) {
    for (char &c : v)
        if (c == '`' || static_cast<unsigned char>(c) < 32) c = ' ';
    return v;
}

std::string referralTemplate(Session &s, const Request &r) {
    s.server.record("referral templates", r.text);
    if (r.pieceCount() != 3 || !r.piece(3).empty())
        return ErrorReply("The template request is not in its form.");
    const std::string ien = r.piece(2);
    Globals &g = s.globals();
    const Dictionary &dd = s.dictionary();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    const FileDef *file = dd.fileByNumber(kTemplateFile);
    if (!file) return ErrorReply("There are no referral templates on this server.");
    if (ien.empty() || !std::all_of(ien.begin(), ien.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        }))
        return EmptyCountedReply();
    Records records(g, dd);
    const EntryRef entry = records.entry(records.topList(*file), ien);
    if (!records.exists(entry)) return EmptyCountedReply();

    auto in = [&](const char *field) {
        const FieldDef *f = file->field(field);
        return f ? tagSafe(records.internalValue(entry, *f)) : std::string();
    };
    auto ex = [&](const char *field) {
        const FieldDef *f = file->field(field);
        return f ? tagSafe(records.externalValue(entry, *f)) : std::string();
    };
    // A set of codes by the text of its code.
    auto text = [&](const char *field) {
        const FieldDef *f = file->field(field);
        if (!f) return std::string();
        const std::string code = records.internalValue(entry, *f);
        for (const auto &[c, t] : f->codes)
            if (c == code) return tagSafe(t);
        return tagSafe(code);
    };
    const std::vector<std::string> data = {
        "DATA",   in(".02"), in(".03"), ex(".03"), in(".04"), ex(".04"), in(".05"), ex(".05"),
        in(".06"), ex(".06"), in(".07"), ex(".07"), in(".08"), in(".09"), ex(".09"), in(".1"),
        ex(".1"),  text(".11"), in(".12"), ex(".12"), "",        "",        in(".13"), "",
        "",        in(".14"), in(".15"), in("1"),   in("2")};
    std::vector<std::string> out{JoinPieces(data, '`')};

    // A multiple's rows under their count record.
    auto section = [&](const char *field, const char *countTag,
                       const std::function<std::string(const FileDef &, const EntryRef &)> &row) {
        const FieldDef *m = file->field(field);
        const FileDef *sub = m ? dd.fileByNumber(m->subFile) : nullptr;
        if (!sub) return;
        const ListRef list = records.subList(entry, *m);
        std::vector<std::string> rows;
        for (const auto &n : records.entries(list))
            rows.push_back(row(*sub, records.entry(list, n)));
        if (rows.empty()) return;
        out.push_back(std::string(countTag) + "`" + std::to_string(rows.size()));
        out.insert(out.end(), rows.begin(), rows.end());
    };
    section("21", "SVCC", [&](const FileDef &sub, const EntryRef &e) {
        const FieldDef *f = sub.field(".01");
        return "SVCD`" + records.internalValue(e, *f) + "`" + tagSafe(records.externalValue(e, *f));
    });
    auto coded = [&](const char *rowTag, const char *descriptionField) {
        return [&, rowTag, descriptionField](const FileDef &sub, const EntryRef &e) {
            const FieldDef *code = sub.field(".01");
            const std::string pointer = records.internalValue(e, *code);
            std::string description;
            if (const FileDef *codes = dd.fileByNumber(code->pointerFile))
                if (const FieldDef *d = codes->field(descriptionField))
                    description = records.internalValue(records.entry(records.topList(*codes), pointer), *d);
            const FieldDef *narrative = sub.field(".02");
            const FieldDef *type = sub.field(".03");
            return std::string(rowTag) + "`" + pointer + "`" + tagSafe(records.externalValue(e, *code)) + "`" +
                   tagSafe(description) + "`" + (narrative ? tagSafe(records.internalValue(e, *narrative)) : "") +
                   "`" + (type ? records.internalValue(e, *type) : "");
        };
    };
    section("31", "DXC", coded("DXS", "3"));
    section("41", "PXC", coded("PXS", "2"));
    if (const FieldDef *history = file->field("51")) {
        std::vector<std::string> lines;
        for (const auto &line : records.wpLines(entry, *history))
            lines.push_back("HXS`" + tagSafe(line));
        if (!lines.empty()) {
            out.push_back("HXC`" + std::to_string(lines.size()));
            out.insert(out.end(), lines.begin(), lines.end());
        }
    }
    return CountedReply(out);
}

} // namespace

void RegisterReferralTemplateProcedures(Server &server) {
    server.registerProcedure("ZOR GETREFERRALDEF", referralTemplate);
}

} // namespace varnix
