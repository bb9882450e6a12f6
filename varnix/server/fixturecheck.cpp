// The nodes of a fixture's files against the dictionary: every node is one
// that filing could have written there. One walk over each global in
// collation order; what needs more than the node at hand (an entry's
// cross-reference nodes, a pointer's entry) is noted on the way.
#include "varnix/server/fixture.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "varnix/recordset/records.h"

namespace varnix {
namespace {

bool isEntryNumber(const std::string &s) {
    return IsCanonicalNumber(s) && s[0] != '-' && s != "0";
}

bool isLineNumber(const std::string &s) {
    return !s.empty() && s[0] != '0' &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string nodeName(const std::string &global, const Subs &subs, size_t count) {
    std::string out = "^" + global;
    for (size_t i = 0; i < count && i < subs.size(); ++i)
        out += (i ? "," : "(") + (IsCanonicalNumber(subs[i]) ? subs[i] : QuoteMValue(subs[i]));
    return count && !subs.empty() ? out + ")" : out;
}

// A whole number not far above `count`, as entry numbers mostly are; 0 for
// any other.
size_t smallWholeNumber(const std::string &s, size_t count) {
    if (s.size() > 9 || s.empty() || s[0] == '0') return 0;
    size_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + size_t(c - '0');
    }
    return n <= 2 * count + 1024 ? n : 0;
}

std::string fieldName(const FieldDef &f) {
    return f.label + " (field " + f.number + ")";
}

// What a file keeps at one subscript of its entries.
struct NodeUse {
    const FieldDef *holder = nullptr;      // word processing or multiple
    std::vector<const FieldDef *> singles; // fields with a piece or characters
    std::vector<const FieldDef *> byPiece; // by piece number
    bool positional = false;               // characters, not pieces
    // The cross-references of fields on this node, with their place in the file.
    std::vector<std::pair<size_t, const XRefDef *>> xrefs;
};

struct FileUse {
    std::unordered_map<std::string, NodeUse> nodes;
    std::vector<const FieldDef *> required;
};

// The entries of one list (a file's, or a multiple's in one entry) seen so
// far, with the values each cross-reference should index them under. The
// entries of a list sort before its cross-references, so every value is
// known when the index nodes come.
struct OpenList {
    Subs at; // the subscripts up to the list
    const FileDef *file = nullptr;
    // By the cross-reference's place in the file: the values not yet met of
    // entries numbered 1, 2, ... by number, of others by their number.
    struct Expected {
        std::vector<std::string> byNumber;
        std::unordered_map<std::string, std::string> others;
    };
    std::vector<Expected> expected;

    void expect(size_t place, const std::string &ien, std::string value) {
        if (expected.size() <= place) expected.resize(place + 1);
        Expected &e = expected[place];
        const size_t n = smallWholeNumber(ien, e.byNumber.size());
        if (n) {
            if (e.byNumber.size() <= n) e.byNumber.resize(n + 1);
            e.byNumber[n] = std::move(value);
        } else {
            e.others[ien] = std::move(value);
        }
    }
    // Meets the index node of an entry: true when it was expected so.
    bool meet(size_t place, const std::string &ien, const std::string &value) {
        if (place >= expected.size()) return false;
        Expected &e = expected[place];
        const size_t n = smallWholeNumber(ien, e.byNumber.size());
        std::string *want = nullptr;
        if (n && n < e.byNumber.size()) {
            want = &e.byNumber[n];
        } else if (auto it = e.others.find(ien); it != e.others.end()) {
            want = &it->second;
        }
        if (!want || want->empty() || *want != value) return false;
        want->clear();
        return true;
    }
};

class Checker {
public:
    Checker(Globals &g, const Dictionary &dd, size_t limit) : dd_(dd), r_(g, dd), limit_(limit) {}

    void run() {
        std::map<std::string, std::vector<const FileDef *>> byGlobal;
        for (const FileDef *f : dd_.files())
            if (!f->isSubFile()) byGlobal[f->global].push_back(f);
        for (auto &group : byGlobal) {
            std::vector<const FileDef *> &files = group.second;
            // A file rooted deeper in a global than another owns its nodes.
            std::sort(files.begin(), files.end(), [](const FileDef *a, const FileDef *b) {
                return a->rootSubs.size() > b->rootSubs.size();
            });
            global_ = &group.first;
            r_.globals().walk(
                group.first, [&](const Subs &subs, size_t shared, const std::string &value) {
                    common_ = shared;
                    closeLists(common_);
                    for (const FileDef *f : files)
                        if (subs.size() >= f->rootSubs.size() &&
                            std::equal(f->rootSubs.begin(), f->rootSubs.end(), subs.begin())) {
                            list(*f, subs, f->rootSubs.size(), value);
                            break;
                        }
                    return problems.size() < limit_;
                });
            closeLists(std::nullopt);
        }
    }

    std::vector<std::string> problems;

private:
    void refuse(const Subs &subs, size_t count, const std::string &why) {
        if (problems.size() < limit_)
            problems.push_back(nodeName(*global_, subs, count) + ": " + why);
    }

    // True when the node visited before lay outside this node's first `count`
    // subscripts: this is the first node below them.
    bool firstUnder(size_t count) const { return common_ < count; }

    const FileUse &uses(const FileDef &f) {
        auto [it, added] = uses_.try_emplace(&f);
        FileUse &u = it->second;
        if (!added) return u;
        for (const auto &field : f.fields) {
            if (field.type == 'C') continue;
            NodeUse &n = u.nodes[field.node];
            if (field.kind == StorageKind::Single) {
                n.singles.push_back(&field);
                n.positional = n.positional || field.charFrom > 0;
                if (field.piece > 0) {
                    if (n.byPiece.size() <= size_t(field.piece))
                        n.byPiece.resize(size_t(field.piece) + 1);
                    n.byPiece[size_t(field.piece)] = &field;
                }
                if (field.required) u.required.push_back(&field);
            } else {
                n.holder = &field;
            }
        }
        for (size_t i = 0; i < f.xrefs.size(); ++i)
            if (const FieldDef *field = f.field(f.xrefs[i].field);
                field && field->kind == StorageKind::Single)
                u.nodes[field->node].xrefs.emplace_back(i, &f.xrefs[i]);
        return u;
    }

    EntryRef entryOf(const FileDef &f, const Subs &s, size_t count) const {
        return {&f, *global_, Subs(s.begin(), s.begin() + long(count))};
    }

    // Lists deeper than `depth` subscripts (all for none) are left behind:
    // what their entries should be indexed under and was not is missing.
    void closeLists(std::optional<size_t> depth) {
        while (!open_.empty() && (!depth || open_.back().at.size() > *depth)) {
            OpenList &l = open_.back();
            for (size_t place = 0; place < l.expected.size(); ++place) {
                const XRefDef &x = l.file->xrefs[place];
                auto missing = [&](const std::string &ien, const std::string &key) {
                    Subs index = l.at;
                    index.insert(index.end(), {x.name, key, ien});
                    refuse(index, index.size(),
                           "entry " + ien + " of " + l.file->name +
                               " is missing from its cross-reference " + x.name);
                };
                const auto &byNumber = l.expected[place].byNumber;
                for (size_t n = 1; n < byNumber.size(); ++n)
                    if (!byNumber[n].empty()) missing(std::to_string(n), byNumber[n]);
                for (const auto &[ien, key] : l.expected[place].others)
                    if (!key.empty()) missing(ien, key);
            }
            open_.pop_back();
        }
    }

    // The open list of s[0..depth).
    OpenList &openList(const FileDef &f, const Subs &s, size_t depth) {
        if (open_.empty() || open_.back().at.size() != depth)
            open_.push_back({Subs(s.begin(), s.begin() + long(depth)), &f, {}});
        return open_.back();
    }

    // A node below the list of a file's (or sub-file's) entries, s[0..at).
    void list(const FileDef &f, const Subs &s, size_t at, const std::string &v) {
        if (s.size() == at)
            return refuse(s, at,
                          "the entries of " + f.name +
                              " are kept below this node, which holds no value");
        const std::string &k = s[at];
        if (k == "0") {
            if (s.size() != at + 1)
                refuse(s, s.size(), "nothing is kept below the header of " + f.name);
            return;
        }
        if (isEntryNumber(k)) return entry(f, s, at + 1, v);
        if (IsCanonicalNumber(k)) return refuse(s, at + 1, k + " is not an entry number");
        const XRefDef *x = f.xref(k);
        if (!x) return refuse(s, at + 1, f.name + " has no cross-reference \"" + k + "\"");
        if (s.size() != at + 3 || !v.empty())
            return refuse(s, s.size(),
                          "a node of cross-reference " + k + " is (\"" + k +
                              "\",value,entry) and holds \"\"");
        if (!open_.empty() && open_.back().at.size() == at &&
            open_.back().meet(size_t(x - f.xrefs.data()), s[at + 2], s[at + 1]))
            return;
        EntryRef e = entryOf(f, s, at);
        e.subs.push_back(s[at + 2]);
        if (!r_.exists(e))
            return refuse(s, s.size(), "entry " + s[at + 2] + " of " + f.name + " does not exist");
        refuse(s, s.size(),
               "entry " + s[at + 2] + " of " + f.name + " is indexed under \"" + indexKey(e, *x) +
                   "\" in cross-reference " + k);
    }

    std::string indexKey(const EntryRef &e, const XRefDef &x,
                         const std::string_view *value = nullptr) const {
        if (!x.whenField.empty()) {
            const FieldDef *w = e.file->field(x.whenField);
            if (!w || r_.internalValue(e, *w).empty()) return {};
        }
        if (value) return r_.indexValue(x, std::string(*value));
        const FieldDef *field = e.file->field(x.field);
        return field ? r_.indexValue(x, r_.internalValue(e, *field)) : std::string();
    }

    // A node of the entry s[0..at).
    void entry(const FileDef &f, const Subs &s, size_t at, const std::string &v) {
        const FileUse &fu = uses(f);
        const bool first = firstUnder(at);
        const auto use = s.size() == at ? fu.nodes.end() : fu.nodes.find(s[at]);
        const NodeUse *u = use == fu.nodes.end() ? nullptr : &use->second;
        const bool single = u && !u->holder && s.size() == at + 1;
        if (first) required(f, fu, s, at, single ? &v : nullptr);
        if (s.size() == at)
            return refuse(s, at, "an entry keeps its fields in nodes below it and holds no value");
        if (!u) return refuse(s, at + 1, f.name + " has no field at node " + s[at]);
        if (u->holder && u->holder->kind == StorageKind::WordProcessing)
            return lines(*u->holder, s, at);
        if (u->holder) {
            if (s.size() == at + 1)
                return refuse(s, at + 1,
                              fieldName(*u->holder) + " is a multiple: its entries are kept below "
                                                      "this node, which holds no value");
            if (const FileDef *sub = dd_.fileByNumber(u->holder->subFile)) list(*sub, s, at + 1, v);
            return;
        }
        if (!single)
            return refuse(s, s.size(),
                          "node " + s[at] + " of " + f.name +
                              " holds a value and nothing below it");
        values(f, *u, s, at, v);
    }

    // The required fields of an entry, at its first node visited (`node`:
    // that node's text when it holds single fields).
    void required(const FileDef &f, const FileUse &fu, const Subs &s, size_t at,
                  const std::string *node) {
        if (fu.required.empty()) return;
        const EntryRef e = entryOf(f, s, at);
        for (const FieldDef *field : fu.required) {
            const bool here = node && field->node == s[at];
            if ((here ? Records::valueInNode(*field, *node) : r_.internalValue(e, *field)).empty())
                refuse(s, at,
                       "the required " + fieldName(*field) + " of " + f.name + " is missing");
        }
    }

    void lines(const FieldDef &f, const Subs &s, size_t at) {
        if (s.size() == at + 1)
            return refuse(s, at + 1,
                          fieldName(f) + " is word processing: its lines are kept at " + f.node +
                              ",line,0 and this node holds no value");
        const std::string &k = s[at + 1];
        if (k == "0" && s.size() == at + 2) return;
        if (!isLineNumber(k) || s.size() != at + 3 || s[at + 2] != "0")
            refuse(s, s.size(),
                   fieldName(f) + " is word processing: its lines are kept at " + f.node +
                       ",line,0");
    }

    // The single fields of node s[at] of an entry, whose text is v.
    void values(const FileDef &f, const NodeUse &u, const Subs &s, size_t at,
                const std::string &v) {
        // The node's pieces, for its cross-references.
        std::vector<std::string_view> &pieces = pieces_;
        pieces.clear();
        if (u.positional) {
            for (const FieldDef *field : u.singles)
                value(*field, Records::valueInNode(*field, v), s);
        } else {
            for (size_t from = 0, piece = 1;; ++piece) {
                const size_t to = std::min(v.find('^', from), v.size());
                pieces.emplace_back(v.data() + from, to - from);
                if (to > from) {
                    const FieldDef *field = piece < u.byPiece.size() ? u.byPiece[piece] : nullptr;
                    if (field)
                        value(*field, std::string(v, from, to - from), s);
                    else
                        refuse(s, s.size(),
                               "piece " + std::to_string(piece) + " holds \"" +
                                   v.substr(from, to - from) + "\" but " + f.name +
                                   " has no field there");
                }
                if (to == v.size()) break;
                from = to + 1;
            }
        }
        if (u.xrefs.empty()) return;
        const EntryRef e = entryOf(f, s, at);
        for (const auto &[place, x] : u.xrefs) {
            const FieldDef *field = f.field(x->field);
            std::string_view indexed;
            std::string positional;
            if (u.positional) {
                positional = Records::valueInNode(*field, v);
                indexed = positional;
            } else if (size_t(field->piece) <= pieces.size()) {
                indexed = pieces[size_t(field->piece) - 1];
            }
            std::string key = indexKey(e, *x, &indexed);
            if (!key.empty()) openList(f, s, at - 1).expect(place, e.ien(), std::move(key));
        }
    }

    void value(const FieldDef &f, const std::string &value, const Subs &s) {
        // Most pointers name the same few entries (patients, people).
        if (f.type == 'P' && knownEntry(f, value)) return;
        std::string internal, error;
        if (!ValidateFieldValue(r_, f, value, internal, error))
            refuse(s, s.size(), error);
        else if (internal != value)
            refuse(s, s.size(),
                   "the value " + value + " for " + f.label + " is filed as " + internal);
    }

    // The entries of a file that pointers name, once looked up: by number
    // (0 not yet, 1 there, 2 not there) and others.
    struct Pointed {
        const FileDef *target = nullptr;
        std::vector<char> byNumber;
        std::unordered_map<std::string, bool> others;
    };

    bool knownEntry(const FieldDef &f, const std::string &value) {
        auto [at, added] = pointedBy_.try_emplace(&f, nullptr);
        if (added) {
            at->second = &pointed_[f.pointerFile];
            at->second->target = dd_.fileByNumber(f.pointerFile);
        }
        Pointed &p = *at->second;
        if (!p.target || p.target->isSubFile()) return false;
        auto lookUp = [&] {
            return IsCanonicalNumber(value) && r_.exists(r_.entry(r_.topList(*p.target), value));
        };
        if (const size_t n = smallWholeNumber(value, p.byNumber.size())) {
            if (p.byNumber.size() <= n) p.byNumber.resize(n + 1);
            if (!p.byNumber[n]) p.byNumber[n] = lookUp() ? 1 : 2;
            return p.byNumber[n] == 1;
        }
        auto [it, first] = p.others.try_emplace(value, false);
        if (first) it->second = lookUp();
        return it->second;
    }

    const Dictionary &dd_;
    Records r_;
    size_t limit_;
    const std::string *global_ = nullptr;
    size_t common_ = 0; // subscripts this node shares with the one visited before
    std::unordered_map<const FileDef *, FileUse> uses_;
    std::vector<OpenList> open_;
    std::unordered_map<std::string, Pointed> pointed_; // by file number
    std::unordered_map<const FieldDef *, Pointed *> pointedBy_;
    std::vector<std::string_view> pieces_; // kept from node to node
};

} // namespace

std::vector<std::string> DictionaryDisagreements(Globals &globals, const Dictionary &dictionary,
                                                 size_t limit) {
    Checker c(globals, dictionary, limit);
    c.run();
    return std::move(c.problems);
}

} // namespace varnix
