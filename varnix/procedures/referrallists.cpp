// The lists the referral form's dialogs page through, each taken only in the
// exact form the client sends, "<NAME>^<search>^<page size>^<position>^":
//
//   "ZOR GETDXLIST"   diagnosis codes ("SIVRA DIAGNOSIS CODE"), rows
//                     code^description^entry
//   "ZOR GETCPTLIST"  procedure codes ("SIVRA PROCEDURE CODE"), the same
//   "ZOR GETLOCALSERVICECAT"  the site's local service categories, rows
//                     name^entry
//   the server list chooser's "ZOR GETLOCATIONS" (institutions),
//   "ZOR GETPROVIDERS" (NEW PERSON), "ZOR GETICDCATS", "ZOR GETCPTCATS",
//   "ZOR GETCLINLIST" (clinic stops, also by their code), "ZOR GETDRGLIST",
//   "ZOR GETTRIBES" and "ZOR GETTEMPLATELIST" (referral templates), rows
//   name^entry; "ZOR GETCOMMUNITIES", rows name^entry^county^state
//   the vendor look-up's "ZOR GETVENDORS" (active vendors by name or
//   employer number), rows name^EIN^entry, and "ZOR GETSIVRAPROV" (specific
//   providers), rows name^entry
//
// A row matches when its code or name, or its description, begins with the
// search text (an empty search lists everything); rows come in the order
// of the code or name, then the entry. A page holds at most the page size
// asked for and never more than the server's own limit (500, or
// ^ZORRCSP("PAGE LIMIT") when set, or ^ZORRCSP("PAGE LIMIT",<NAME>) for
// one list); when more rows remain, a last record
// "..MORE^<position>" hands the position of the next page, which the client
// sends back unchanged. Any other form gets the error reply.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <tuple>
#include <utility>

#include "varnix/procedures/builtin.h"
#include "varnix/recordset/records.h"
#include "varnix/server/server.h"
#include "varnix/store/numbers.h"
#include "varnix/store/text.h"

namespace varnix {

namespace {

constexpr const char *kBadListRequest = "The list request is not in its form.";

bool digitsOnlyReferrallists(const std::string &s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

// A value made safe for a record: no "^" or control character.
std::string plain(std::string v) {
    for (char &c : v)
        if (c == '^' || static_cast<unsigned char>(c) < 32) c = ' ';
    return v;
}

bool startsWith(const std::string &text, const std::string &prefix) {
    return UpperCase(text).compare(0, prefix.size(), prefix) == 0;
}

struct ListSpec {
    const char *file;              // file number
    const char *description;       // field of the description, or nullptr
    const char *alsoMatch = nullptr; // a field searched but not shown (a code)
    std::vector<const char *> after = {}; // fields shown after the entry
    const char *inactive = nullptr; // a field whose "1" leaves the entry out
};

std::string pagedList(Session &s, const Request &r, const ListSpec &spec) {
    s.server.record("referral lists", r.text);
    if (r.pieceCount() != 5 || !r.piece(5).empty()) return ErrorReply(kBadListRequest);
    const std::string search = r.piece(2), size = r.piece(3), position = r.piece(4);
    if (!digitsOnlyReferrallists(size) || size.size() > 9 || (!position.empty() && !digitsOnlyReferrallists(position)))
        return ErrorReply(kBadListRequest);
    for (char c : search)
        if (static_cast<unsigned char>(c) < 32) return ErrorReply(kBadListRequest);

    Globals &g = s.globals();
    const Dictionary &dd = s.dictionary();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    long limit = 500;
    std::string configured = g.get("ZORRCSP", {"PAGE LIMIT", r.piece(1)});
    if (configured.empty()) configured = g.get("ZORRCSP", {"PAGE LIMIT"});
    if (digitsOnlyReferrallists(configured) && configured.size() < 7) limit = std::max(1L, std::atol(configured.c_str()));
    const long page = std::min(limit, std::max(1L, std::atol(size.c_str())));

    const FileDef *file = dd.fileByNumber(spec.file);
    if (!file) return ErrorReply("The list is not on this server.");
    const FieldDef *name = file->field(".01");
    const FieldDef *description = spec.description ? file->field(spec.description) : nullptr;
    Records records(g, dd);
    const ListRef top = records.topList(*file);
    struct Row {
        std::string key;
        long ien;
        std::string record;
    };
    std::vector<Row> rows;
    const std::string wanted = UpperCase(search);
    for (const std::string &ien : records.entries(top)) {
        if (!digitsOnlyReferrallists(ien) || !name) continue;
        const EntryRef e = records.entry(top, ien);
        const std::string n = records.internalValue(e, *name);
        const std::string d = description ? records.internalValue(e, *description) : std::string();
        const FieldDef *other = spec.alsoMatch ? file->field(spec.alsoMatch) : nullptr;
        const std::string code = other ? records.internalValue(e, *other) : std::string();
        if (n.empty()) continue;
        if (spec.inactive)
            if (const FieldDef *f = file->field(spec.inactive); f && records.internalValue(e, *f) == "1") continue;
        if (!wanted.empty() && !startsWith(n, wanted) && !startsWith(d, wanted) &&
            !(other && startsWith(code, wanted)))
            continue;
        std::string record = plain(n);
        if (description) record += "^" + plain(d);
        record += "^" + ien;
        for (const char *field : spec.after) {
            const FieldDef *f = file->field(field);
            record += "^" + (f ? plain(records.externalValue(e, *f)) : std::string());
        }
        rows.push_back({UpperCase(n), std::atol(ien.c_str()), record});
    }
    std::sort(rows.begin(), rows.end(),
              [](const Row &a, const Row &b) { return std::tie(a.key, a.ien) < std::tie(b.key, b.ien); });
    // The position is the number of rows handed out before this page.
    const size_t from =
        static_cast<size_t>(LeadingNumber(position, 0, static_cast<long long>(rows.size())));
    std::vector<std::string> out;
    size_t i = from;
    for (; i < rows.size() && static_cast<long>(out.size()) < page; ++i)
        out.push_back(rows[i].record);
    if (i < rows.size()) out.push_back("..MORE^" + std::to_string(i));
    return CountedReply(out);
}

} // namespace

// "ZOR GETREFERRALDEF" (referraltemplates.cpp).
void RegisterReferralTemplateProcedures(Server &server);

void RegisterReferralListProcedures(Server &server) {
    RegisterReferralTemplateProcedures(server);
    server.registerProcedure(
        "ZOR GETDXLIST", [](Session &s, const Request &r) { return pagedList(s, r, {"90001.17", "3"}); });
    server.registerProcedure(
        "ZOR GETCPTLIST", [](Session &s, const Request &r) { return pagedList(s, r, {"90001.18", "2"}); });
    server.registerProcedure(
        "ZOR GETLOCALSERVICECAT",
        [](Session &s, const Request &r) { return pagedList(s, r, {"90001.14", nullptr}); });
    // The server list chooser's lists: rows name^entry.
    const std::pair<const char *, ListSpec> chooserLists[] = {
        {"ZOR GETLOCATIONS", {"4", nullptr}},
        {"ZOR GETPROVIDERS", {"200", nullptr}},
        {"ZOR GETICDCATS", {"90001.12", nullptr}},
        {"ZOR GETCPTCATS", {"90001.13", nullptr}},
        {"ZOR GETCLINLIST", {"9001015", nullptr, "1"}},
        {"ZOR GETDRGLIST", {"90001.16", nullptr}},
        {"ZOR GETTRIBES", {"9999999.03", nullptr}},
        {"ZOR GETTEMPLATELIST", {"90001.5", nullptr}},
        {"ZOR GETCOMMUNITIES", {"9001001", nullptr, nullptr, {".02", ".03"}}},
        {"ZOR GETVENDORS", {"90001.11", "1101", nullptr, {}, ".05"}},
        {"ZOR GETSIVRAPROV", {"90001.2", nullptr}},
    };
    for (const auto &[name, spec] : chooserLists) {
        const ListSpec kept = spec;
        server.registerProcedure(
            name, [kept](Session &s, const Request &r) { return pagedList(s, r, kept); });
    }
}

} // namespace varnix
