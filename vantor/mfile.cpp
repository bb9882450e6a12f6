#include "vantor/mfile.h"

#include "vantor/connectionnumber.h"
#include "vantor/factories.h"
#include "vantor/iserver.h"
#include "vantor/numbers.h"
#include "vantor/pieces.h"

#include "platform/runtime/runtime.h"

#include <algorithm>
#include <climits>
#include <span>

namespace vantor {

using zor::com::kOk;

namespace {

constexpr char kRecordSep = 30;  // records of a reply, items of a record
constexpr char kListSep = '\xaf'; // records of a list reply, filing items
constexpr char kIenSep = 20;     // entry number | items; field | value
constexpr char kNodeSep = 25;    // node path | value; field | entry number
constexpr char kRepeatSep = 15;  // repeated values of one field
constexpr int kAll = INT_MAX;

const char *const kNoReply = "No reply from the server";
const char *const kNoListReply = "No Value Data Returned From Server!";
const char *const kUnreadableList = "The server's reply to the record list could not be read.";
const char *const kUnreadableFiling = "The server's reply to the filing could not be read.";

int16_t Flag(bool b) { return b ? -1 : 0; }

// The name without its "-P" suffix (and whatever follows it); `internal`
// tells whether there was one.
std::string CutP(const std::string &name, bool *internal = nullptr) {
    size_t at = name.find("-P");
    if (internal) *internal = at != std::string::npos;
    return at == std::string::npos ? name : name.substr(0, at);
}

// Counts, positions and indexes of the record lists are ints.
long long LeadingInt(std::string_view s) { return LeadingNumber(s, -INT_MAX, INT_MAX); }

// Piece n (from 1) of s by a one-character separator, without copying.
std::string_view PieceOf(std::string_view s, char sep, int n) {
    size_t start = 0;
    for (int i = 1; i < n; ++i) {
        size_t at = s.find(sep, start);
        if (at == std::string_view::npos) return {};
        start = at + 1;
    }
    size_t end = s.find(sep, start);
    return s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

bool AllDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An entry number as the server writes it: a positive number, digits with an
// optional fraction, without leading or trailing zeros.
bool IsEntryNumber(std::string_view s) {
    const size_t dot = s.find('.');
    std::string_view whole = s.substr(0, dot);
    if (dot == std::string_view::npos) return AllDigits(whole) && whole[0] != '0';
    if (!whole.empty() && (!AllDigits(whole) || whole[0] == '0')) return false;
    std::string_view fraction = s.substr(dot + 1);
    return AllDigits(fraction) && fraction.back() != '0';
}

// The head of a record list: the record count, "^" and the further-records
// figure, both in decimal, before the first record.
bool IsListHeader(std::string_view head) {
    const size_t caret = head.find('^');
    return caret != std::string_view::npos && AllDigits(head.substr(0, caret)) &&
           AllDigits(head.substr(caret + 1));
}

// Everything from piece n on.
std::string_view PiecesFrom(std::string_view s, char sep, int n) {
    size_t start = 0;
    for (int i = 1; i < n; ++i) {
        size_t at = s.find(sep, start);
        if (at == std::string_view::npos) return {};
        start = at + 1;
    }
    return s.substr(start);
}

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool Contains(std::string_view s, std::string_view p) { return s.find(p) != std::string_view::npos; }

std::string ValueKey(std::string_view name, int index) {
    std::string k(name);
    k += ',';
    k += std::to_string(index);
    return k;
}

std::string LineKey(std::string_view name, int index, std::string_view iens) {
    std::string k = ValueKey(name, index);
    k += ',';
    k += iens;
    return k;
}

// The column of the records' entry numbers.
constexpr std::string_view kIen = "IEN";

// The lines of a value cut at each CR LF; an empty value is one empty line.
std::vector<std::string_view> Lines(std::string_view v) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        size_t at = v.find("\r\n", start);
        if (at == std::string_view::npos) {
            out.push_back(v.substr(start));
            return out;
        }
        out.push_back(v.substr(start, at - start));
        start = at + 2;
    }
}

// First character of a definition's storage kind; 0 for none.
char KindChar(std::string_view def) {
    std::string_view kind = PieceOf(def, '^', 5);
    return kind.empty() ? 0 : kind[0];
}

void Append(std::string &out, char sep, std::string_view item) {
    if (!out.empty()) out += sep;
    out += item;
}

} // namespace

// Word-processing lines read again under one key are joined by CR LF.
MFile::MFile() {
    ext_.wp.SetOverlay(false);
    int_.wp.SetOverlay(false);
}

// ---- Binding ------------------------------------------------------------

long MFile::SetServer(zor::com::Object *pObj) {
    if (pObj) server_ = pObj;
    return kOk;
}

long MFile::SetID(const std::string &pID) {
    objectId_ = pID;
    return kOk;
}

IServer *MFile::Bound() const { return server_ ? dynamic_cast<IServer *>(server_) : nullptr; }

long long MFile::CallbackNumber() const {
    auto *numbered = server_ ? dynamic_cast<const ConnectionNumber *>(server_) : nullptr;
    return numbered ? numbered->CallbackNumber() : 0;
}

bool MFile::IsConnected(IServer *server) const {
    if (!server) return false;
    int16_t open = 0;
    server->get_IsOpen(open);
    return open != 0;
}

// Sends one request; the reply comes back without its end byte 4 and
// whatever follows it.
std::string MFile::Send(IServer *server, const std::string &request) {
    std::string reply;
    if (!server) return reply;
    server->Execute(request, reply);
    size_t end = reply.find('\x04');
    if (end != std::string::npos) reply.resize(end);
    return reply;
}

// ---- Settings -----------------------------------------------------------

#define ZOR_TEXT_SETTING(Name, member)                                                            \
    long MFile::get_##Name(std::string &pVal) {                                                   \
        pVal = member;                                                                             \
        return kOk;                                                                                \
    }                                                                                              \
    long MFile::put_##Name(const std::string &newVal) {                                           \
        if (!open_) member = newVal;                                                               \
        return kOk;                                                                                \
    }

ZOR_TEXT_SETTING(File, file_)
ZOR_TEXT_SETTING(IEN, ien_)
ZOR_TEXT_SETTING(Start, start_)
ZOR_TEXT_SETTING(Finish, finish_)
ZOR_TEXT_SETTING(Direction, direction_)
ZOR_TEXT_SETTING(Screen, screen_)
ZOR_TEXT_SETTING(XRef, xref_)
ZOR_TEXT_SETTING(Condition, condition_)
#undef ZOR_TEXT_SETTING

long MFile::get_Max(int32_t &pVal) {
    pVal = max_;
    return kOk;
}

long MFile::put_Max(int32_t newVal) {
    if (!open_ && newVal > 0) max_ = newVal;
    return kOk;
}

long MFile::get_FieldAttributes(int16_t &pVal) {
    pVal = Flag(fieldAttributes_);
    return kOk;
}

long MFile::put_FieldAttributes(int16_t newVal) {
    if (!open_) fieldAttributes_ = newVal != 0;
    return kOk;
}

long MFile::get_Field(const std::string &bstrFieldName, std::string &pVal) {
    pVal = fieldNames_.Get(rt::UCase(bstrFieldName));
    return kOk;
}

long MFile::put_Field(const std::string &bstrFieldName, const std::string &newVal) {
    if (open_ || newVal.empty()) return kOk;
    const std::string name = rt::UCase(bstrFieldName);
    const std::string number = CutP(newVal);
    fieldNames_.Put(name, number);
    fieldNumbers_.Put(number, name);
    return kOk;
}

long MFile::get_FieldDef(const std::string &bstrFieldName, std::string &pVal) {
    pVal = defs_.Get(rt::UCase(bstrFieldName));
    return kOk;
}

long MFile::get_LastError(std::string &pVal) {
    pVal = std::move(lastError_);
    lastError_.clear();
    return kOk;
}

// ---- Position -----------------------------------------------------------

long MFile::get_BOF(int16_t &pVal) {
    pVal = Flag(bof_);
    return kOk;
}

long MFile::get_EOF(int16_t &pVal) {
    pVal = Flag(eof_);
    return kOk;
}

long MFile::get_RecordCount(int32_t &pVal) {
    pVal = recordCount_;
    return kOk;
}

long MFile::get_CurrentIndex(int32_t &pVal) {
    pVal = current_;
    return kOk;
}

long MFile::get_BookMark(int32_t &pVal) {
    pVal = bookMark_;
    return kOk;
}

long MFile::put_BookMark(int32_t newVal) {
    if (newVal >= 1 && newVal <= recordCount_) bookMark_ = current_ = newVal;
    return kOk;
}

long MFile::get_IsMore(int16_t &pVal) {
    pVal = Flag(moreCount_ >= 1);
    return kOk;
}

long MFile::get_IsFileOpen(int16_t &pVal) {
    pVal = Flag(open_);
    return kOk;
}

long MFile::MoveFirst() {
    seekName_.clear();
    seekPos_ = 0;
    if (recordCount_ < 1) {
        current_ = 0;
        bof_ = eof_ = true;
    } else {
        current_ = 1;
        bof_ = eof_ = false;
    }
    return kOk;
}

long MFile::MoveLast() {
    if (recordCount_ < 1) {
        current_ = 0;
        bof_ = eof_ = true;
    } else {
        current_ = recordCount_;
        bof_ = eof_ = false;
    }
    return kOk;
}

long MFile::MoveNext() {
    if (bof_) current_ = 0;
    if (!eof_) {
        ++current_;
        if (current_ <= recordCount_)
            bof_ = false;
        else
            eof_ = true;
    }
    return kOk;
}

long MFile::MovePrevious() {
    if (eof_) current_ = recordCount_ + 1;
    --current_;
    if (current_ >= 1)
        bof_ = eof_ = false;
    else
        bof_ = true;
    return kOk;
}

// ---- Life cycle ---------------------------------------------------------

void MFile::CloseStep() {
    if (IServer *server = Bound()) Send(server, "WEX DESTRUCTOR^" + objectId_);
    fieldNames_.Clear();
    fieldNumbers_.Clear();
    defs_.Clear();
    defCache_.clear();
    nodeDefs_.clear();
    for (ValueMaps *m : {&ext_, &int_}) {
        m->plain.Clear();
        m->mult.Clear();
        m->multIen.Clear();
        m->multNode.Clear();
        m->wp.Clear();
        m->wpIen.Clear();
    }
    pending_.Clear();
    pending_.SetOverlay(true);
    ext_.wp.SetOverlay(false);
    int_.wp.SetOverlay(false);

    file_.clear();
    ien_.clear();
    xref_.clear();
    start_.clear();
    finish_.clear();
    direction_.clear();
    screen_.clear();
    lastError_.clear();
    listRequest_.clear();
    createIen_.clear();
    deleteNodeField_.clear();
    deleteNodeIens_.clear();
    fieldSetKind_.clear();

    open_ = false;
    bof_ = eof_ = true;
    fieldSetExternal_ = fieldSetInternal_ = false;
    max_ = 25;
    recordCount_ = current_ = bookMark_ = moreCount_ = 0;
    listed_ = 0;
    lastListedIen_.clear();
    walkedOn_ = 0;
    mode_ = Mode::None;
    seekName_.clear();
    seekPos_ = 0;
}

long MFile::CloseFile(int16_t &bVal) {
    CloseStep();
    bVal = -1;
    return kOk;
}

std::string MFile::FieldList() const {
    std::string list;
    bool first = true;
    fieldNames_.ForEach([&](std::string_view, std::string_view number) {
        if (!first) list += ',';
        first = false;
        list += number;
    });
    return list;
}

// Request texts must not carry the separators of the requests they go into.
bool MFile::HasForbidden(std::string_view text, bool allowLines) const {
    for (char c : text) {
        switch (static_cast<unsigned char>(c)) {
        case '^':
        case 0:
        case 4:
        case 15:
        case 20:
        case 25:
        case 175:
        case 255:
            return true;
        case 30:
            if (!allowLines) return true;
            break;
        default:
            break;
        }
    }
    return false;
}

long MFile::OpenFile(int16_t &bVal) {
    lastError_.clear();
    IServer *server = Bound();
    bool result = false;
    if (open_) {
        result = true;
    } else if (!file_.empty() && fieldNames_.Count() > 0 && server && IsConnected(server)) {
        const std::pair<const char *, const std::string *> checked[] = {
            {"IEN", &ien_}, {"Start", &start_}, {"Finish", &finish_}, {"Screen", &screen_}};
        for (const auto &[label, text] : checked) {
            if (HasForbidden(*text, false)) {
                lastError_ = std::string("The ") + label +
                             " text holds a character that cannot be sent to the server.";
                bVal = 0;
                return kOk;
            }
        }
        seekName_.clear();
        seekPos_ = 0;
        const std::string list = FieldList();
        if (ParseFieldDefinitions(Send(server, DefinitionsRequest()), fieldNames_.Count())) {
            if (!ien_.empty()) max_ = 0;
            std::string req = "WEX GENLIST^" + file_ + "^" + ien_ + "^" + (ien_.empty() ? "1" : "") +
                              "^" + xref_ + "^" + (max_ >= 1 ? std::to_string(max_) : "") + "^" +
                              start_ + "^" + finish_ + "^" + list + "^" + direction_ + "^" +
                              screen_ + "^" + objectId_ + "^" + condition_;
            lastError_.clear();
            listRequest_ = req;
            const std::string reply = Send(server, req);
            // Answered on a new connection when the first was lost: the
            // walk goes on there.
            walkedOn_ = CallbackNumber();
            if (ParseRecords(reply, false)) {
                result = true;
            } else {
                std::string error = lastError_;
                CloseStep();
                lastError_ = error;
            }
        }
    }
    open_ = result;
    bVal = Flag(result);
    return kOk;
}

long MFile::GetMore(int16_t &pbVal) {
    lastError_.clear();
    bool result = false;
    if (open_ && moreCount_ >= 1 && !listRequest_.empty()) {
        IServer *server = Bound();
        const std::string reply = Send(server, listRequest_);
        // The server keeps the walk's place with the connection it was
        // walked on; on another one the request starts the walk over and
        // its reply is the first batch again.
        if (CallbackNumber() == walkedOn_)
            result = ParseRecords(reply, true);
        else
            result = WalkAgain(server);
    }
    pbVal = Flag(result);
    return kOk;
}

// The walk started over on the connection now in use, as OpenFile starts it
// (after freeing what the request sent on it began), the batches already
// listed passed over, and the batch after them read. They are passed over by
// their count: the same request comes back in batches of the same size. The
// last record passed over must be the last one listed before; when the
// server's list has changed so that it is not, there is no telling where the
// set stood, and GetMore fails as with no reply, its records kept.
bool MFile::WalkAgain(IServer *server) {
    const long long on = CallbackNumber();
    bool lost = !IsConnected(server);
    auto send = [&](const std::string &request) {
        std::string reply;
        if (!lost) reply = Send(server, request);
        if (CallbackNumber() != on) lost = true;
        return lost ? std::string() : reply;
    };
    auto fail = [&] {
        lastError_ = kNoListReply;
        moreCount_ = 0;
        return false;
    };
    send("WEX DESTRUCTOR^" + objectId_);
    const std::string definitions = send(DefinitionsRequest());
    if (lost || !DefinitionsAnswered(definitions, fieldNames_.Count())) return fail();

    int32_t passed = 0;
    std::string lastIen;
    std::string reply;
    bool more = true;
    while (passed < listed_) {
        if (!more) return fail(); // the list has fewer records now
        reply = send(listRequest_);
        if (lost) return fail();
        long long n = 0;
        int32_t further = 0;
        if (!ReadListHead(reply, 0, n, further)) {
            moreCount_ = 0;
            return false;
        }
        if (n <= 0 || n > listed_ - passed) return fail();
        passed += static_cast<int32_t>(n);
        lastIen = RecordIen(reply, static_cast<int>(n));
        more = further >= 1 && n >= max_;
    }
    if (lastIen != lastListedIen_) return fail();
    walkedOn_ = on;
    if (!more) {
        moreCount_ = 0; // nothing after the records held: an empty batch
        return true;
    }
    reply = send(listRequest_);
    if (lost) return fail();
    return ParseRecords(reply, true);
}

// ---- Field definitions --------------------------------------------------

std::string MFile::DefinitionsRequest() const {
    std::string request = "WEX GETDE^" + file_ + "^" + FieldList();
    if (fieldAttributes_) request += "^1";
    return request;
}

// Whether a definitions reply holds a record for each of `expected` fields;
// LastError says why not.
bool MFile::DefinitionsAnswered(std::string_view all, int expected) {
    if (all.empty()) {
        lastError_ = "No Field Data Has Been Returned!";
        return false;
    }
    std::string_view head = PieceOf(all, kRecordSep, 1);
    if (head == "\xff") {
        lastError_ = std::string(PieceOf(all, kRecordSep, 2));
        return false;
    }
    if (LeadingInt(head) != expected) {
        lastError_ = "Not All Field Data Has Been Returned!";
        return false;
    }
    return true;
}

bool MFile::ParseFieldDefinitions(const std::string &reply, int expected) {
    if (!DefinitionsAnswered(reply, expected)) return false;
    std::string_view all(reply);
    const long long n = expected;
    defs_.Clear();
    std::string_view rest = PiecesFrom(all, kRecordSep, 2);
    for (long long i = 0; i < n; ++i) {
        size_t end = rest.find(kRecordSep);
        std::string r(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);

        std::string k(PieceOf(r, '^', 1));
        std::string lookup = StartsWith(k, "SF:") ? k.substr(3) : k;
        if (StartsWith(k, "F")) {
            if (Piece(k, ":", 2, -1) == "SF") k = Piece(k, ":", 1, -1) + ":" + Piece(k, ":", 3, -1);
            const std::string prefix = Piece(k, ":", 1, -1) + ":";
            fieldNumbers_.ForEach([&](std::string_view f, std::string_view m) {
                if (!StartsWith(f, prefix) || m.empty()) return;
                const std::string fs(f);
                const std::string a = Piece(fs, ":", 1, -1), b = Piece(fs, ":", 2, -1),
                                  c = Piece(fs, ":", 3, -1);
                if (a + ":" + c != k) return;
                r = b + "->" + a + "->" + c + "^" + Piece(r, "^", 2, 99);
                defs_.Put(m, r);
            });
        } else {
            const std::string *m = fieldNumbers_.Find(lookup);
            if (m && !m->empty()) defs_.Put(*m, r);
        }
    }
    RebuildDefCache();
    return true;
}

void MFile::RebuildDefCache() {
    defCache_.clear();
    defs_.ForEach([&](std::string_view name, std::string_view d) {
        Def def;
        def.name = std::string(name);
        def.number = std::string(PieceOf(d, '^', 1));
        if (Contains(def.number, "->")) def.chain = Piece(def.number, "->", 1, 2);
        def.node = std::string(PieceOf(d, '^', 3));
        std::string_view pos = PieceOf(d, '^', 4);
        if (!pos.empty() && pos[0] == 'E') {
            long long a = LeadingInt(PieceOf(pos.substr(1), ',', 1));
            if (a >= 1) {
                def.firstChar = static_cast<int>(a);
                def.lastChar = static_cast<int>(LeadingInt(PieceOf(pos.substr(1), ',', 2)));
            }
        } else if (LeadingInt(pos) >= 1) {
            def.piece = static_cast<int>(LeadingInt(pos));
        }
        def.kind = KindChar(d);
        def.chainedMultiple = Contains(PieceOf(def.number, '~', 1), "!");
        defCache_.push_back(std::move(def));
    });
    nodeDefs_.clear();
    for (size_t i = 0; i < defCache_.size(); ++i) {
        const Def &d = defCache_[i];
        auto group = std::find_if(nodeDefs_.begin(), nodeDefs_.end(), [&](const NodeDefs &g) {
            return g.node == d.node && g.chain == d.chain;
        });
        if (group == nodeDefs_.end())
            group = nodeDefs_.insert(nodeDefs_.end(), {d.node, d.chain, {}});
        group->defs.push_back(i);
    }
}

const std::vector<size_t> *MFile::DefsOf(std::string_view node, std::string_view chain) const {
    for (const NodeDefs &g : nodeDefs_)
        if (g.node == node && g.chain == chain) return &g.defs;
    return nullptr;
}

// ---- Record lists -------------------------------------------------------

// The head of a list reply: its record count `n` and the server's figure of
// further records, checked against the records the reply holds (`base`
// records being held already). False, with LastError saying why, when the
// reply is no list.
bool MFile::ReadListHead(std::string_view all, int base, long long &n, int32_t &further) {
    if (all.empty()) {
        lastError_ = kNoListReply;
        return false;
    }
    std::string_view first = PieceOf(all, kRecordSep, 1);
    if (first == "-1") {
        lastError_ = std::string(PieceOf(all, kRecordSep, 2));
        return false;
    }
    // Anything else that does not open with the list's head (a web page,
    // a cut reply) is no list: it must not read as an empty one.
    if (!IsListHeader(all.substr(0, all.find_first_of(std::string{kListSep, kRecordSep})))) {
        lastError_ = kUnreadableList;
        return false;
    }
    n = LeadingInt(all);
    // A head that announces more records than the reply holds is a cut or
    // forged reply: nothing of it is kept, and the count is never trusted
    // further than the records themselves.
    // Counted from one record to the next: the search skips a record's
    // bytes many at a time, where a count looks at each (a tenth of the
    // open of a long list).
    size_t held = 0;
    for (size_t at = all.find(kListSep); at != std::string_view::npos;
         at = all.find(kListSep, at + 1))
        ++held;
    if (n > static_cast<long long>(held) || n > static_cast<long long>(INT32_MAX) - base) {
        lastError_ = kUnreadableList;
        return false;
    }
    further = static_cast<int32_t>(LeadingInt(PieceOf(first, '^', 2)));
    return true;
}

// The entry number of record k (from 1) of a list reply.
std::string_view MFile::RecordIen(std::string_view all, int k) {
    return PieceOf(PieceOf(all, kListSep, k + 1), kIenSep, 1);
}

bool MFile::ParseRecords(const std::string &reply, bool more) {
    std::string_view all(reply);
    const int base = more ? recordCount_ : 0;
    long long n = 0;
    if (!ReadListHead(all, base, n, moreCount_)) {
        moreCount_ = 0;
        return false;
    }
    if (n <= 0) {
        moreCount_ = 0;
        if (!more) {
            listed_ = 0;
            lastListedIen_.clear();
        }
        return true;
    }
    listed_ = (more ? listed_ : 0) + static_cast<int32_t>(n);
    bof_ = eof_ = false;
    if (moreCount_ >= 1 && n < max_) moreCount_ = 0;
    recordCount_ = base + static_cast<int32_t>(n);
    current_ = base + 1;
    // A column for the entry number and each field, and room ahead for
    // every record (the reply holds them all, as checked above), so that
    // the values fill without growing.
    const int ienColumn = ext_.plain.Column(kIen);
    for (Def &d : defCache_) {
        if (d.kind == 'M' || d.kind == 'W') continue; // kept by lines
        d.extColumn = ext_.plain.Column(d.name);
        d.intColumn = int_.plain.Column(d.name);
    }
    ext_.plain.Reserve(recordCount_);

    // Records are introduced by char 175: record k is piece k + 1.
    size_t at = all.find(kListSep);
    for (long long k = 1; k <= n; ++k) {
        std::string_view rec;
        if (at != std::string_view::npos) {
            size_t next = all.find(kListSep, at + 1);
            rec = all.substr(at + 1, next == std::string_view::npos ? std::string_view::npos
                                                                     : next - at - 1);
            at = next;
        }
        const int index = base + static_cast<int>(k);
        std::string_view ien = PieceOf(rec, kIenSep, 1);
        ext_.plain.At(index, ienColumn).assign(ien);
        if (k == n) lastListedIen_ = ien;
        const size_t sep = rec.find(kIenSep);
        if (sep == std::string_view::npos) continue;
        std::string_view items = rec.substr(sep + 1);
        // Items run to the record's 999th piece by char 20.
        size_t from = 0;
        for (int seen = 0;;) {
            size_t c20 = items.find(kIenSep, from);
            if (c20 == std::string_view::npos) break;
            if (++seen == 998) {
                items = items.substr(0, c20);
                break;
            }
            from = c20 + 1;
        }
        size_t start = 0;
        while (start <= items.size()) {
            size_t end = items.find(kRecordSep, start);
            std::string_view item =
                items.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
            if (!item.empty()) {
                if (StartsWith(item, "P>"))
                    ParseInternalItem(item.substr(2), index, ien);
                else
                    ParseItem(item, index, ien);
            }
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
    }
    return true;
}

namespace {

// A node path split into the node matched against the definitions and the
// entry-number string. Most paths are a node alone: then both are the texts
// given, not copies.
struct Path {
    std::string_view node, iens;
    std::string nodeRoom, iensRoom;
};

// Counted from the end, the pieces of a path alternate between subscripts
// and entry numbers.
void SplitPath(std::string_view q, std::string_view ien, Path &path) {
    if (q.find(',') == std::string_view::npos) {
        path.node = q;
        path.iens = ien;
        return;
    }
    std::string &node = path.nodeRoom, &iens = path.iensRoom;
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t at = q.find(',', start);
        parts.push_back(q.substr(start, at == std::string_view::npos ? std::string_view::npos
                                                                      : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    node.clear();
    iens.assign(ien);
    const size_t n = parts.size();
    for (size_t i = 0; i < n; ++i) {
        const bool subscript = (n - 1 - i) % 2 == 0;
        if (subscript) {
            if (!node.empty()) node += ',';
            node += parts[i];
        } else {
            iens += ',';
            iens += parts[i];
        }
    }
    path.node = node;
    path.iens = iens;
}

// The "^"-pieces of a value, each found once as the fields of a node ask
// for them in turn.
class Pieces {
public:
    explicit Pieces(std::string_view v) : v_(v) {}
    // Piece n, from 1.
    std::string_view Get(int n) {
        if (n < n_) {
            n_ = 1;
            at_ = 0;
            end_ = v_.find('^');
        }
        for (; n_ < n; ++n_) {
            if (end_ == std::string_view::npos) return {};
            at_ = end_ + 1;
            end_ = v_.find('^', at_);
        }
        return v_.substr(at_, end_ == std::string_view::npos ? std::string_view::npos : end_ - at_);
    }

private:
    std::string_view v_;
    int n_ = 1;     // the piece found last
    size_t at_ = 0; // where it starts
    size_t end_ = v_.find('^');
};

std::string_view Cut(std::string_view v, Pieces &pieces, int piece, int firstChar, int lastChar) {
    if (piece >= 1) return pieces.Get(piece);
    if (firstChar >= 1) {
        if (lastChar < firstChar || static_cast<size_t>(firstChar) > v.size()) return {};
        return v.substr(firstChar - 1, lastChar - firstChar + 1);
    }
    return v;
}

// Stores a value over the one held, or after it when `join` says so.
void JoinInto(std::string &held, std::string_view value, bool join) {
    if (join && !held.empty()) {
        held += kRepeatSep;
        held += value;
        return;
    }
    // Cheaper than assign, which allows for the value lying in the text.
    held.clear();
    held.append(value);
}

} // namespace

// A chain through a multiple reaches one value per entry of the multiple,
// all on the same node of the record: they are kept as entries 1, 2, ... so
// that none replaces another.
std::string MFile::ChainedEntry(OrderedMap &map, const Def &d, int index, std::string_view iens,
                                std::string_view ien, std::string_view chain) {
    if (chain.empty() || !d.chainedMultiple || iens != ien) return std::string(iens);
    int n = 1;
    while (map.Find(LineKey(d.name, index, std::to_string(n))))
        ++n;
    return std::to_string(n);
}

void MFile::ParseItem(std::string_view item, int index, std::string_view ien) {
    const size_t sep = item.find(kNodeSep);
    std::string_view p = item.substr(0, sep);
    std::string_view v = sep == std::string_view::npos ? std::string_view() : item.substr(sep + 1);

    if (StartsWith(p, "SF:")) {
        const std::string *m = fieldNumbers_.Find(PieceOf(p.substr(3), ':', 1));
        if (!m || m->empty()) return;
        JoinInto(ext_.plain.At(index, ext_.plain.Column(*m)), v, true);
        return;
    }

    std::string flaggedPath;
    bool flagged = false;
    std::string_view pp = p;
    if (PieceOf(p, ':', 2) == "SF") {
        flagged = true;
        flaggedPath = std::string(PieceOf(p, ':', 1)) + ":" + std::string(PiecesFrom(p, ':', 4));
        pp = flaggedPath;
    }
    std::string_view chain, q = p;
    if (Contains(p, "->")) {
        chain = PieceOf(pp, ':', 1);
        q = PieceOf(pp, ':', 2);
    }
    Path path;
    SplitPath(q, ien, path);
    if (flagged) path.node = " ";
    const std::string_view node = path.node, iens = path.iens;
    const std::vector<size_t> *defs = DefsOf(node, chain);
    if (!defs) return;
    Pieces pieces(v);

    for (size_t i : *defs) {
        const Def &d = defCache_[i];
        const bool hasPosition = d.piece >= 1 || d.firstChar >= 1;
        if (!(hasPosition || flagged)) continue;
        std::string_view value = Cut(v, pieces, d.piece, d.firstChar, d.lastChar);
        char kind = d.kind;
        if (!chain.empty() && kind == 0 && d.chainedMultiple) kind = 'M';
        if (kind == 'M') {
            const std::string key = LineKey(d.name, index, ChainedEntry(ext_.mult, d, index, iens, ien, chain));
            ext_.mult.Set(key, value);
            ext_.multIen.Set(key, iens);
            ext_.multNode.Set(key, q);
        } else if (kind == 'W') {
            const std::string key = LineKey(d.name, index, iens);
            ext_.wp.Put(key, value);
            ext_.wpIen.Set(key, iens);
        } else {
            JoinInto(ext_.plain.At(index, d.extColumn), value, !chain.empty());
        }
        if (flagged) break;
    }
}

void MFile::ParseInternalItem(std::string_view item, int index, std::string_view ien) {
    const size_t sep = item.find(kNodeSep);
    std::string_view p = item.substr(0, sep);
    std::string_view v = sep == std::string_view::npos ? std::string_view() : item.substr(sep + 1);
    std::string_view chain, q = p;
    if (Contains(p, "->")) {
        chain = PieceOf(p, ':', 1);
        q = PieceOf(p, ':', 2);
    }
    Path path;
    SplitPath(q, ien, path);
    const std::string_view node = path.node, iens = path.iens;
    const std::vector<size_t> *defs = DefsOf(node, chain);
    if (!defs) return;
    Pieces pieces(v);

    for (size_t i : *defs) {
        const Def &d = defCache_[i];
        if (d.piece < 1) continue;
        std::string_view value = pieces.Get(d.piece);
        char kind = d.kind;
        if (!chain.empty() && kind == 0 && d.chainedMultiple) kind = 'M';
        if (kind == 'M') {
            const std::string key = LineKey(d.name, index, ChainedEntry(int_.mult, d, index, iens, ien, chain));
            int_.mult.Set(key, value);
            int_.multIen.Set(key, iens);
            int_.multNode.Set(key, q);
        } else if (kind == 'W') {
            // Internal lines of word-processing text are kept like the shown
            // ones, so that "-P" reads them back.
            const std::string key = LineKey(d.name, index, iens);
            int_.wp.Put(key, value);
            int_.wpIen.Set(key, iens);
        } else {
            JoinInto(int_.plain.At(index, d.intColumn), value, !chain.empty());
        }
    }
}

// ---- Values ---------------------------------------------------------------

// First character of a field's storage kind; 0 for none.
char MFile::KindOf(const std::string &name) const {
    const std::string *def = defs_.Find(name);
    return def ? KindChar(*def) : 0;
}

long MFile::get_Value(const std::string &sFieldName, const std::string &sIENs,
                      std::string &pVal) {
    pVal = ValueRead(sFieldName, sIENs);
    return kOk;
}

std::string MFile::ValueRead(const std::string &fieldName, const std::string &iens) {
    bool internal = false;
    const std::string name = CutP(rt::UCase(fieldName), &internal);
    if (current_ <= 0 || current_ > recordCount_) return {};
    ValueMaps &maps = internal ? int_ : ext_;
    if (!internal && name == kIen) return ext_.plain.Get(kIen, current_);
    const std::string *def = defs_.Find(name);
    if (!def) return {};
    char kind = KindChar(*def);
    if (kind == 0 && Contains(PieceOf(PieceOf(*def, '^', 1), '~', 1), "!")) kind = 'M';
    if (kind == 'M') {
        if (const std::string *v = maps.mult.Find(LineKey(name, current_, iens))) return *v;
        // A plain number n gives the n-th value, in the order of IENS.
        const bool position = !iens.empty() && iens.find_first_not_of("0123456789") == std::string::npos;
        const long long n = position ? LeadingInt(iens) : 0;
        if (n >= 1 && n <= maps.multIen.CreateKeySet(ValueKey(name, current_) + ","))
            return maps.mult.Get(maps.multIen.KeySetKey(static_cast<int>(n)));
        return {};
    }
    if (kind == 'W') return maps.wp.Get(LineKey(name, current_, iens));
    const std::string *v = maps.plain.Find(name, current_);
    if (!v) return {};
    const long long n = LeadingInt(iens);
    if (n >= 1) return std::string(PieceOf(*v, kRepeatSep, static_cast<int>(n)));
    return *v;
}

long MFile::put_Value(const std::string &sFieldName, const std::string &sIENs,
                      const std::string &newVal) {
    const std::string name = CutP(rt::UCase(sFieldName));
    if (name.empty()) return kOk;
    if (current_ < 1 && mode_ != Mode::AddNew && mode_ != Mode::CreateNew) return kOk;
    const std::string def = defs_.Get(name);
    std::string_view number = PieceOf(def, '^', 1);
    if (Contains(number, "SF:") || Contains(number, "->")) {
        lastError_ = name + " Is A READ ONLY Field. It's Value Can't Be Set!";
        return kOk;
    }
    const char kind = KindChar(def);
    const bool lines = kind == 'M' || kind == 'W';
    // Word-processing text may carry its lines joined by char 30; nothing
    // may carry the filing request's own separators.
    if (HasForbidden(newVal, kind == 'W') || (lines && HasForbidden(sIENs, false))) {
        lastError_ = "The value of " + name + " holds a character that cannot be sent to the server.";
        return kOk;
    }
    if (lines) {
        pending_.SetOverlay(false);
        pending_.Put(LineKey(name, current_ < 1 ? 0 : current_, sIENs), newVal);
        pending_.SetOverlay(true);
    } else {
        pending_.Put(name, newVal);
    }
    return kOk;
}

// The lines of a multiple or word-processing field of the current record,
// joined by "^": their keys, or the entry numbers they were read with.
std::string MFile::LineList(const std::string &fieldName, bool iens) {
    std::string list;
    const std::string name = CutP(rt::UCase(fieldName));
    if (current_ < 1 || name == "IEN") return list;
    const char kind = KindOf(name);
    if (kind != 'M' && kind != 'W') return list;
    OrderedMap &map =
        kind == 'M' ? (iens ? ext_.multIen : ext_.mult) : (iens ? ext_.wpIen : ext_.wp);
    const int n = map.CreateKeySet(ValueKey(name, current_) + ",");
    for (int i = 1; i <= n; ++i)
        Append(list, '^', iens ? map.KeySetVal(i) : map.KeySetKey(i));
    return list;
}

long MFile::get_Keys(const std::string &sFieldName, std::string &pVal) {
    pVal = LineList(sFieldName, false);
    return kOk;
}

long MFile::get_ValueCount(const std::string &sFieldName, int32_t &pVal) {
    pVal = 0;
    const std::string name = CutP(rt::UCase(sFieldName));
    if (current_ < 1 || name == "IEN") return kOk;
    const char kind = KindOf(name);
    if (kind == 0 || kind == 'C') {
        const std::string v = ext_.plain.Get(name, current_);
        pVal = v.empty() ? 0 : NumOfPieces(v, std::string(1, kRepeatSep));
    } else {
        OrderedMap &map = kind == 'M' ? ext_.mult : ext_.wp;
        pVal = map.CreateKeySet(ValueKey(name, current_) + ",");
    }
    return kOk;
}

long MFile::get_IENS(const std::string &sFieldName, std::string &pVal) {
    pVal = LineList(sFieldName, true);
    return kOk;
}

long MFile::CreateFieldSet(const std::string &sFldName, int32_t &pVal) {
    fieldSetExternal_ = fieldSetInternal_ = false;
    fieldSetKind_.clear();
    bool internal = false;
    const std::string name = CutP(rt::UCase(sFldName), &internal);
    int count = 0;
    if (current_ >= 1) {
        fieldSetKind_ = std::string(PieceOf(defs_.Get(name), '^', 5));
        ValueMaps &maps = internal ? int_ : ext_;
        OrderedMap *map =
            fieldSetKind_ == "M" ? &maps.mult : fieldSetKind_ == "W" ? &maps.wp : nullptr;
        if (map) count = map->CreateKeySet(ValueKey(name, current_) + ",");
        if (count > 0) (internal ? fieldSetInternal_ : fieldSetExternal_) = true;
    }
    pVal = count;
    return kOk;
}

long MFile::get_FieldSetVal(int32_t nIndex, std::string &pVal) {
    pVal.clear();
    if (!fieldSetExternal_ && !fieldSetInternal_) return kOk;
    ValueMaps &maps = fieldSetExternal_ ? ext_ : int_;
    if (fieldSetKind_ == "M")
        pVal = maps.mult.KeySetVal(nIndex);
    else if (fieldSetKind_ == "W")
        pVal = maps.wp.KeySetVal(nIndex);
    return kOk;
}

long MFile::get_FieldSetIENs(int32_t nIndex, std::string &pVal) {
    pVal.clear();
    if (!fieldSetExternal_ && !fieldSetInternal_) return kOk;
    ValueMaps &maps = fieldSetExternal_ ? ext_ : int_;
    std::string key;
    if (fieldSetKind_ == "M") {
        key = maps.mult.KeySetKey(nIndex);
        if (!key.empty()) pVal = maps.multIen.Get(key);
    } else if (fieldSetKind_ == "W") {
        key = maps.wp.KeySetKey(nIndex);
        if (!key.empty()) pVal = maps.wpIen.Get(key);
    }
    return kOk;
}

long MFile::SeekValue(const std::string &sFldName, const std::string &sValue, int16_t &pRet) {
    pRet = 0;
    const std::string upper = rt::UCase(sFldName);
    if (sValue.empty()) return kOk;
    if (upper != seekName_) {
        seekName_ = upper;
        seekPos_ = 0;
    }
    bool internal = false;
    const std::string name = CutP(upper, &internal);
    ValueMaps &maps = internal ? int_ : ext_;
    const int32_t saved = current_;
    const int32_t start = seekPos_ == current_ ? current_ + 1 : current_;
    seekPos_ = start;
    if (start > recordCount_) {
        seekName_.clear();
        return kOk;
    }
    const std::string kindText(PieceOf(defs_.Get(name), '^', 5));
    for (int32_t r = start < 1 ? 1 : start; r <= recordCount_; ++r) {
        current_ = r;
        bool hit = false;
        if (name == "IEN") {
            hit = ext_.plain.Get(kIen, r) == sValue;
        } else if (kindText == "M" || kindText == "W") {
            OrderedMap &map = kindText == "M" ? maps.mult : maps.wp;
            const int n = map.CreateKeySet(ValueKey(name, r) + ",");
            for (int i = 1; i <= n && !hit; ++i) hit = map.KeySetVal(i) == sValue;
        } else if (const std::string *v = maps.plain.Find(name, r)) {
            std::string_view rest(*v);
            for (;;) {
                size_t at = rest.find(kRepeatSep);
                if (rest.substr(0, at) == sValue) {
                    hit = true;
                    break;
                }
                if (at == std::string_view::npos) break;
                rest = rest.substr(at + 1);
            }
        }
        if (hit) {
            seekPos_ = r;
            pRet = -1;
            return kOk;
        }
    }
    current_ = saved;
    return kOk;
}

// ---- Filing ---------------------------------------------------------------

long MFile::AddNew() {
    mode_ = Mode::AddNew;
    return kOk;
}

long MFile::CreateNew(const std::string &sCreateIEN) {
    mode_ = Mode::CreateNew;
    createIen_ = sCreateIEN;
    return kOk;
}

long MFile::Edit() {
    mode_ = Mode::Edit;
    return kOk;
}

long MFile::Delete() {
    mode_ = Mode::Delete;
    return kOk;
}

long MFile::DeleteNode(const std::string &sFldName, const std::string &sIENs) {
    mode_ = Mode::DeleteNode;
    deleteNodeField_ = CutP(rt::UCase(sFldName));
    deleteNodeIens_ = sIENs;
    return kOk;
}

long MFile::CancelUpdate() {
    mode_ = Mode::None;
    pending_.Clear();
    createIen_.clear();
    return kOk;
}

long MFile::Update() {
    switch (mode_) {
    case Mode::Edit: EditFiling(); break;
    case Mode::AddNew:
    case Mode::CreateNew: AddFiling(); break;
    case Mode::Delete: DeleteRecord(); break;
    case Mode::DeleteNode: DeleteNodes(); break;
    case Mode::None: break;
    }
    mode_ = Mode::None;
    pending_.Clear();
    createIen_.clear();
    return kOk;
}

// The filing items of the pending changes, joined by char 175. `entry` is
// the entry number of single-valued items (empty for AddNew).
std::string MFile::BuildItems(bool edit, const std::string &entry) const {
    std::string items;
    const bool withEntry = edit || mode_ == Mode::CreateNew;
    pending_.ForEach([&](std::string_view key, std::string_view value) {
        const std::string def = defs_.Get(PieceOf(key, ',', 1));
        std::string_view number = PieceOf(def, '^', 1);
        if (Contains(number, "->") || Contains(number, "SF:")) return;
        std::string_view kindText = PieceOf(def, '^', 5);
        if (kindText.empty()) {
            std::string item(number);
            if (withEntry) {
                item += kNodeSep;
                item += entry;
            }
            item += kIenSep;
            item += value;
            Append(items, kListSep, item);
            return;
        }
        std::string_view iens = PiecesFrom(key, ',', 3);
        for (std::string_view line : Lines(value)) {
            std::string item(number);
            if (kindText[0] == 'W') item += 'W';
            item += kNodeSep;
            item += iens;
            item += kIenSep;
            item += line;
            Append(items, kListSep, item);
        }
    });
    return items;
}

void MFile::StoreResults(const std::string &results, bool add) {
    std::vector<std::string_view> items;
    {
        std::string_view rest(results);
        for (;;) {
            size_t at = rest.find(kListSep);
            items.push_back(rest.substr(0, at));
            if (at == std::string_view::npos) break;
            rest = rest.substr(at + 1);
        }
    }
    size_t n = 0;
    // A missing result item reads as empty.
    auto next = [&]() -> std::string_view {
        std::string_view s = n < items.size() ? items[n] : std::string_view();
        ++n;
        return s;
    };
    if (add) {
        ++recordCount_;
        current_ = recordCount_;
    }
    const int index = current_;
    pending_.ForEach([&](std::string_view key, std::string_view value) {
        const std::string_view name = PieceOf(key, ',', 1);
        const std::string def = defs_.Get(name);
        std::string_view kindText = PieceOf(def, '^', 5);
        if (kindText.empty()) {
            std::string_view s = next();
            if (add) ext_.plain.Set(kIen, index, PieceOf(s, ',', 1));
            ext_.plain.Set(name, index, value);
            return;
        }
        for (std::string_view line : Lines(value)) {
            std::string_view s = next();
            if (add) ext_.plain.Set(kIen, index, PieceOf(s, ',', 1));
            const std::string lineKey = LineKey(name, index, s);
            if (kindText[0] == 'M') {
                ext_.mult.Set(lineKey, line);
                ext_.multIen.Set(lineKey, s);
                ext_.multNode.Set(lineKey, "");
            } else if (kindText[0] == 'W') {
                ext_.wp.Put(lineKey, line);
                ext_.wpIen.Set(lineKey, s);
            }
        }
    });
    if (add) bof_ = eof_ = false;
}

void MFile::AddFiling() {
    lastError_.clear();
    SendFiling(BuildItems(false, createIen_), true);
}

// Sends one filing request of this file. Returns its reply, or nothing with
// the failure, led by `errorLead`, in LastError.
std::optional<std::string> MFile::Filer(const std::string &args, const std::string &errorLead) {
    IServer *server = Bound();
    if (!IsConnected(server)) {
        lastError_ = errorLead + kNoReply;
        return std::nullopt;
    }
    std::string reply = Send(server, "WEX FILER^" + file_ + "^" + args);
    if (reply.empty()) {
        lastError_ = errorLead + kNoReply;
        return std::nullopt;
    }
    if (PieceOf(reply, kRecordSep, 1) == "-1") {
        lastError_ = errorLead + std::string(PieceOf(reply, kRecordSep, 2));
        return std::nullopt;
    }
    // A status record ends with char 30; without it the reply is not the
    // server's answer to a filing, and nothing may be taken as filed.
    if (reply.find(kRecordSep) == std::string::npos || reply[0] == kRecordSep) {
        lastError_ = errorLead + kUnreadableFiling;
        return std::nullopt;
    }
    return reply;
}

// One filing of values; its results go back into the set.
void MFile::SendFiling(const std::string &items, bool add) {
    if (items.empty()) return;
    const auto reply = Filer(items + (add ? "^C^" : "^M^"));
    if (!reply) return;
    // One result item per filing item; a new record's items each name the
    // entry written, so a reply short of them files no record here.
    const std::string results(PieceOf(*reply, kRecordSep, 2));
    const auto count = [](std::string_view s) {
        return std::count(s.begin(), s.end(), kListSep) + 1;
    };
    bool readable = count(results) == count(items);
    for (size_t at = 0; add && readable && at <= results.size();) {
        size_t next = results.find(kListSep, at);
        if (next == std::string::npos) next = results.size();
        readable = IsEntryNumber(PieceOf(std::string_view(results).substr(at, next - at), ',', 1));
        at = next + 1;
    }
    if (!readable) {
        lastError_ = kUnreadableFiling;
        return;
    }
    StoreResults(results, add);
}

void MFile::EditFiling() {
    lastError_.clear();
    if (current_ < 1) return;
    const std::string entry = ext_.plain.Get(kIen, current_);
    SendFiling(BuildItems(true, entry), false);
}

// ---- Deleting -------------------------------------------------------------

void MFile::DeleteRecord() {
    lastError_.clear();
    if (current_ < 1) return;
    const std::string entry = ext_.plain.Get(kIen, current_);
    if (entry.empty()) {
        lastError_ = "IEN Parameter Is NULL!";
        return;
    }
    if (Filer(std::string(1, kNodeSep) + entry + "^D^")) RemoveCurrentRecord();
}

namespace {

// Keys of `map` naming the entry `prefix` or an entry below it: the key
// itself, or the key followed by a comma and more levels.
std::vector<std::string> EntryKeys(const OrderedMap &map, const std::string &prefix) {
    std::vector<std::string> keys = map.KeysWithPrefix(prefix);
    if (prefix.empty() || prefix.back() == ',') return keys;
    std::erase_if(keys, [&](const std::string &k) {
        return k.size() != prefix.size() && k[prefix.size()] != ',';
    });
    return keys;
}

} // namespace

// Drops the lines under `prefix` of a multiple ('M') or word-processing ('W')
// field, shown and internal alike.
void MFile::RemoveLines(char kind, const std::string &prefix) {
    if (kind != 'M' && kind != 'W') return;
    for (ValueMaps *maps : {&ext_, &int_}) {
        OrderedMap *const mult[] = {&maps->mult, &maps->multIen, &maps->multNode};
        OrderedMap *const wp[] = {&maps->wp, &maps->wpIen};
        for (OrderedMap *m :
             kind == 'M' ? std::span<OrderedMap *const>(mult) : std::span<OrderedMap *const>(wp))
            for (const std::string &k : EntryKeys(*m, prefix))
                m->Remove(k);
    }
}

void MFile::RemoveCurrentRecord() {
    const std::string indexText = std::to_string(current_);
    for (const Def &d : defCache_) RemoveLines(d.kind, d.name + "," + indexText + ",");
    if (recordCount_ <= 1) {
        ext_.plain.Clear();
        int_.plain.Clear();
        bof_ = eof_ = true;
        recordCount_ = 0;
        current_ = 0;
        return;
    }
    // The record's single values go with it, and the later records' rows
    // move up.
    ext_.plain.RemoveRow(current_);
    int_.plain.RemoveRow(current_);
    --recordCount_;
    if (current_ > recordCount_) {
        current_ = recordCount_;
        return;
    }
    for (ValueMaps *maps : {&ext_, &int_})
        for (OrderedMap *m : {&maps->mult, &maps->multIen, &maps->multNode, &maps->wp, &maps->wpIen})
            Renumber(*m);
}

// Lowers by one the record index (second comma piece) of every key of a
// later record, keeping the order of the entries.
void MFile::Renumber(OrderedMap &map) {
    OrderedMap fresh;
    map.ForEach([&](std::string_view key, std::string_view value) {
        std::string_view first = PieceOf(key, ',', 1);
        const long long index = LeadingInt(PieceOf(key, ',', 2));
        if (index > current_) {
            std::string k = LineKey(first, static_cast<int>(index - 1), PiecesFrom(key, ',', 3));
            fresh.Set(k, value);
        } else {
            fresh.Set(key, value);
        }
    });
    fresh.SetOverlay(map.Overlay());
    map = std::move(fresh);
}

void MFile::DeleteNodes() {
    lastError_.clear();
    if (current_ < 1) {
        lastError_ = "DeleteNode: Current Record Index Is Not Pointing At A Valid Record!";
        return;
    }
    if (deleteNodeIens_.empty()) {
        lastError_ = "DeleteNode: No IENs String Sent For Node Deletion!";
        return;
    }
    const std::string def = defs_.Get(deleteNodeField_);
    const std::string number(PieceOf(def, '^', 1));
    const char kind = KindChar(def);
    const std::string prefix = LineKey(deleteNodeField_, current_, deleteNodeIens_);
    OrderedMap &probe = kind == 'M' ? ext_.mult : ext_.wp;
    if (EntryKeys(probe, prefix).empty()) {
        lastError_ = "DeleteNode: Given IENs Do Not Match Any Existing IENs!";
        return;
    }
    // The field that names the entry: the last "!" step becomes ".01".
    const size_t bang = number.rfind('!');
    const std::string nodeField =
        (bang == std::string::npos ? std::string() : number.substr(0, bang)) + "!.01";
    if (Filer(nodeField + std::string(1, kNodeSep) + deleteNodeIens_ + "^D^", "DeleteNode: "))
        RemoveLines(kind, prefix);
}

// ---- Makers -----------------------------------------------------------------

std::shared_ptr<IMFile> NewMFile() { return std::make_shared<MFile>(); }

std::shared_ptr<IMFile> NewMFile(IServer *server, const std::string &objectId) {
    auto file = std::make_shared<MFile>();
    file->SetServer(server);
    file->SetID(objectId);
    return file;
}

} // namespace vantor
