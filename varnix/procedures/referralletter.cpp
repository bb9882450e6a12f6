// "ZOR GETREFLETTER": the letter record of one referral, the text the
// referral letters print from.
//
// Request: "ZOR GETREFLETTER^<patient>^<referral>^<V|I|>^<party>" (no
// closing caret; kind and party both empty when the referral names no
// party). Reply: count 1 and one record of 47 pieces cut by the grave
// accent:
//    1 referral            2 chart number      3 sex (code)     4 birth date
//    5 SSN                 6 street            7 city           8 state
//    9 postal code        10 home phone       11-16 primary care physician:
//   number, location, name, address, phone, contracted number
//   17 referral date      18 referral number  19 party's name
//   20, 21 its street     22 city  23 state   24 postal code   25 phone
//   26 its second name    27 patient type     28 appointment (expected
//   begin)  29 expected end  30 visits  31 length of stay  32 purpose
//   33 additional information sent  34 history lines joined by "~": the
//   findings comments, then each diagnosis  35 "YES" with Medicare at the
//   referral date  36 the state program's plan name at that date
//   37 private insurer at that date  38-41 the division's contact
//   facility: street, city, state, postal code  42 referring provider
//   43 funding status  44, 45 contact person and phone  46 member number
//   with the state program  47 the party's provider number.
// Dates read "mm/dd/yyyy". Addresses, the contact facility and the primary
// care physician are the stand-in's own nodes under ^ZORRLA:
//   ^ZORRLA("V"|"I",party)="street^street 2^city^state^postal^phone^second name^provider no."
//   ^ZORRLA("C",division)="street^city^state^postal^contact^phone"
//   ^ZORRLA("P",patient)="number^location^name^address^phone^contracted no."
// The funding status is the referral's field 1401. An unknown referral, or
// one of another patient, gets "-1" and a reason. Recorded under
// "referrals" for the tests.
#include <algorithm>
#include <cctype>
#include <mutex>

#include "varnix/procedures/builtin.h"
#include "varnix/recordset/records.h"
#include "varnix/server/server.h"
#include "varnix/store/text.h"
#include "varnix/server/reply.h"

namespace varnix {

namespace {

constexpr const char *kAddressGlobal = "ZORRLA";

// A value made safe for the record: no grave accent, "~" or control
// separator (a "^" may stay: the letters cut only by the grave accent).
std::string cleanReferralletter(std::string v) {
    for (char &c : v)
        if (c == '`' || c == '~' || static_cast<unsigned char>(c) < 32) c = ' ';
    return v;
}

// "mm/dd/yyyy" of an internal date (its time dropped); empty otherwise.
std::string shownReferralletter(const std::string &internal) {
    const std::string day = internal.substr(0, internal.find('.'));
    if (day.size() != 7 || !AllDigits(day)) return {};
    return day.substr(3, 2) + "/" + day.substr(5, 2) + "/" +
           std::to_string(std::stoi(day.substr(0, 3)) + 1700);
}

struct ReferralletterReader {
    Records &records;
    EntryRef entry;
    std::string internal(const char *field) const {
        const FieldDef *f = entry.file ? entry.file->field(field) : nullptr;
        return f && records.exists(entry) ? records.internalValue(entry, *f) : std::string();
    }
    std::string external(const char *field) const {
        const FieldDef *f = entry.file ? entry.file->field(field) : nullptr;
        if (!f || !records.exists(entry)) return {};
        // A set of codes reads as its text.
        if (f->type == 'S') {
            const std::string code = records.internalValue(entry, *f);
            const std::string text = f->codeText(code);
            return text.empty() ? code : text;
        }
        return records.externalValue(entry, *f);
    }
};

// Whether an eligibility entry (begin, end as internal dates) covers `day`.
bool covers(const std::string &begin, const std::string &end, const std::string &day) {
    const std::string b = begin.substr(0, begin.find('.')), e = end.substr(0, end.find('.'));
    return !b.empty() && b <= day && (e.empty() || day <= e);
}

std::string referralLetter(Session &s, const Request &r) {
    s.server.record("referrals", r.text);
    if (r.pieceCount() != 5) return ErrorReply("The letter request is not in its form.");
    const std::string patient = r.piece(2), referral = r.piece(3), kind = r.piece(4),
                      party = r.piece(5);
    const bool partyOk = (kind.empty() && party.empty()) ||
                         ((kind == "V" || kind == "I") && AllDigits(party));
    if (!AllDigits(patient) || !AllDigits(referral) || !partyOk)
        return ErrorReply("The letter request is not in its form.");
    Globals &g = s.globals();
    const Dictionary &dd = s.dictionary();
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    Records records(g, dd);
    auto top = [&](const char *file, const std::string &ien) -> EntryRef {
        const FileDef *def = dd.fileByNumber(file);
        return def ? records.entry(records.topList(*def), ien) : EntryRef{};
    };
    const ReferralletterReader ref{records, top("90001", referral)};
    if (!ref.entry.file || !records.exists(ref.entry) || ref.internal(".03") != patient)
        return ErrorReply("Referral " + referral + " is not on file for this patient.");
    const ReferralletterReader reg{records, top("2", patient)};
    const ReferralletterReader clinic{records, top("9000001", patient)};
    const std::string day = ref.internal(".01").substr(0, 7);
    const std::string division = ref.internal(".05");

    std::vector<std::string> p(48);
    p[1] = referral;
    // The chart number at the referral's division, else the first one.
    if (const FieldDef *m = clinic.entry.file ? clinic.entry.file->field("4101") : nullptr) {
        const ListRef list = records.subList(clinic.entry, *m);
        for (const auto &n : records.entries(list)) {
            const ReferralletterReader hr{records, records.entry(list, n)};
            if (p[2].empty() || hr.internal(".01") == division) p[2] = hr.internal(".02");
        }
    }
    p[3] = reg.internal(".02");
    p[4] = shownReferralletter(reg.internal(".03"));
    p[5] = reg.internal(".09");
    p[6] = reg.internal("111");
    p[7] = reg.internal("114");
    p[8] = reg.internal("115");
    p[9] = reg.internal("116");
    p[10] = reg.internal("121");
    const std::string pcp = g.get(kAddressGlobal, {"P", patient});
    for (int i = 1; i <= 6; ++i)
        p[size_t(10 + i)] = Piece(pcp, '^', i);
    p[17] = shownReferralletter(day);
    p[18] = ref.internal(".02");
    if (!kind.empty()) {
        p[19] = kind == "V" ? ReferralletterReader{records, top("90001.11", party)}.internal(".01")
                            : ReferralletterReader{records, top("4", party)}.internal(".01");
        const std::string address = g.get(kAddressGlobal, {kind, party});
        for (int i = 1; i <= 6; ++i)
            p[size_t(19 + i)] = Piece(address, '^', i);
        p[26] = Piece(address, '^', 7);
        p[47] = Piece(address, '^', 8);
    }
    p[27] = ref.external(".14");
    p[28] = shownReferralletter(ref.internal("1105"));
    p[29] = shownReferralletter(ref.internal("1107"));
    p[30] = ref.internal("1111");
    p[31] = ref.internal("1109");
    if (const FieldDef *purpose = ref.entry.file ? ref.entry.file->field("1201") : nullptr)
        p[32] = JoinedReferralLines(records, ref.entry, *purpose);
    p[33] = ref.external(".34");
    // The history: every findings line, then each diagnosis.
    std::vector<std::string> history;
    auto byReferral = [&](const char *file, auto &&each) {
        const FileDef *f = dd.fileByNumber(file);
        if (!f) return;
        Subs subs = f->rootSubs;
        subs.insert(subs.end(), {"AD", referral, ""});
        for (std::string ien = g.order(f->global, subs); !ien.empty();
             subs.back() = ien, ien = g.order(f->global, subs)) {
            const EntryRef e = records.entry(records.topList(*f), ien);
            if (records.exists(e)) each(e);
        }
    };
    byReferral("90001.03", [&](const EntryRef &e) {
        if (const FieldDef *wp = e.file->field("1"))
            for (const std::string &line : records.wpLines(e, *wp))
                history.push_back(cleanReferralletter(line));
    });
    byReferral("90001.01", [&](const EntryRef &e) {
        const ReferralletterReader d{records, e};
        const ReferralletterReader code{records, top("90001.17", d.internal(".01"))};
        std::string text = code.internal(".01") + " " + code.internal("3");
        // The narrative's text, not its entry number.
        const std::string narrative = d.external(".06");
        if (!narrative.empty()) text += " - " + narrative;
        history.push_back(cleanReferralletter(text));
    });
    for (size_t i = 0; i < history.size(); ++i)
        p[34] += (i ? "~" : "") + history[i];
    // Coverage at the referral date.
    auto each = [&](const char *multiple, auto &&f) {
        const FieldDef *m = clinic.entry.file ? clinic.entry.file->field(multiple) : nullptr;
        if (!m || !records.exists(clinic.entry)) return;
        const ListRef list = records.subList(clinic.entry, *m);
        for (const auto &n : records.entries(list))
            f(ReferralletterReader{records, records.entry(list, n)});
    };
    each("1501", [&](const ReferralletterReader &e) {
        if (covers(e.internal(".01"), e.internal(".02"), day)) p[35] = "YES";
    });
    each("1601", [&](const ReferralletterReader &e) {
        if (covers(e.internal(".01"), e.internal(".02"), day)) p[36] = e.internal(".03");
    });
    each("1701", [&](const ReferralletterReader &e) {
        if (covers(e.internal(".03"), e.internal(".04"), day)) p[37] = e.internal(".01");
    });
    const std::string contact = g.get(kAddressGlobal, {"C", division});
    for (int i = 1; i <= 4; ++i)
        p[size_t(37 + i)] = Piece(contact, '^', i);
    p[44] = Piece(contact, '^', 5);
    p[45] = Piece(contact, '^', 6);
    p[42] = ref.external(".06");
    p[43] = ref.internal("1401");
    p[46] = clinic.internal("1402");

    std::string record;
    for (size_t i = 1; i < p.size(); ++i)
        record += (i > 1 ? "`" : "") + (i == 34 ? p[i] : cleanReferralletter(p[i]));
    return CountedReply({record});
}

} // namespace

void RegisterReferralLetterProcedures(Server &server) {
    server.registerProcedure("ZOR GETREFLETTER", referralLetter);
}

} // namespace varnix
