// Changes made to the stand-in's store behind the program's back, as
// another user's filings would make them: an entry copied or deleted with
// its cross-reference nodes, or one of its fields changed (the file's
// cross-references then made again).
#pragma once

#include "varnix/recordset/records.h"
#include "varnix/server/server.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace storechange {

inline varnix::Subs EntrySubs(const varnix::FileDef &f, const std::string &ien) {
    varnix::Subs subs = f.rootSubs;
    subs.push_back(ien);
    return subs;
}

// The entry numbers of the file, in order.
inline std::vector<std::string> Entries(varnix::Server &server, const varnix::FileDef &f) {
    varnix::Globals &g = server.globals();
    std::vector<std::string> out;
    varnix::Subs probe = EntrySubs(f, "0");
    for (std::string k = g.order(f.global, probe); varnix::IsCanonicalNumber(k);
         k = g.order(f.global, probe)) {
        out.push_back(k);
        probe.back() = k;
    }
    return out;
}

inline std::string FieldValue(varnix::Server &server, const varnix::FileDef &f,
                              const std::string &ien, const varnix::FieldDef &field) {
    varnix::Subs subs = EntrySubs(f, ien);
    subs.push_back(field.node);
    return varnix::Piece(server.globals().get(f.global, subs), '^', field.piece);
}

// The entries of `file` that belong to the patient (by its first field that
// points to a patient), in order.
inline std::vector<std::string> PatientEntries(varnix::Server &server, const std::string &file,
                                               const std::string &patient) {
    const varnix::FileDef *f = server.dictionary().file(file);
    if (!f) return {};
    std::lock_guard<std::recursive_mutex> lock(server.globals().mutex());
    const varnix::FieldDef *points = nullptr;
    for (const varnix::FieldDef &field : f->fields)
        if (!points && field.isStored() &&
            (field.pointerFile == "2" || field.pointerFile == "9000001"))
            points = &field;
    std::vector<std::string> out;
    for (const std::string &ien : Entries(server, *f))
        if (!points || FieldValue(server, *f, ien, *points) == patient) out.push_back(ien);
    return out;
}

// Whether the node is the entry's, or one of the file's cross-reference
// nodes that point to it (root, index name, values..., entry).
inline bool EntryNode(const varnix::FileDef &f, const varnix::Subs &subs, const std::string &ien) {
    const size_t at = f.rootSubs.size();
    if (subs.size() <= at || !std::equal(f.rootSubs.begin(), f.rootSubs.end(), subs.begin()))
        return false;
    if (subs[at] == ien) return true;
    return subs.size() > at + 1 && !varnix::IsCanonicalNumber(subs[at]) && subs.back() == ien;
}

// The entry copied whole under a new entry number (above the highest), with
// the cross-reference nodes that point to it; the new number ("" on
// failure).
inline std::string CopyEntry(varnix::Server &server, const std::string &file,
                             const std::string &ien) {
    varnix::Globals &g = server.globals();
    const varnix::FileDef *f = server.dictionary().file(file);
    if (!f) return {};
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    const std::vector<std::string> all = Entries(server, *f);
    if (all.empty()) return {};
    const std::string added = std::to_string(std::stoll(all.back()) + 1);
    const size_t at = f->rootSubs.size();
    std::vector<std::pair<varnix::Subs, std::string>> nodes;
    g.walk(f->global, [&](const varnix::Subs &subs, size_t, const std::string &value) {
        if (EntryNode(*f, subs, ien)) nodes.emplace_back(subs, value);
        return true;
    });
    if (nodes.empty()) return {};
    for (auto &[subs, value] : nodes) {
        (subs[at] == ien ? subs[at] : subs.back()) = added;
        g.set(f->global, subs, value);
    }
    return added;
}

// The patient's last entry of the file (or first) copied (see CopyEntry).
inline std::string CopyPatientEntry(varnix::Server &server, const std::string &file,
                                    const std::string &patient, bool last = true) {
    const std::vector<std::string> own = PatientEntries(server, file, patient);
    if (own.empty()) return {};
    return CopyEntry(server, file, last ? own.back() : own.front());
}

// The entries `gone` picks deleted, each with the cross-reference nodes that
// point to it, in one walk of the file.
inline bool DeleteEntries(varnix::Server &server, const std::string &file,
                          const std::function<bool(const std::string &ien)> &gone) {
    varnix::Globals &g = server.globals();
    const varnix::FileDef *f = server.dictionary().file(file);
    if (!f) return false;
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    std::set<std::string> entries;
    for (const std::string &entry : Entries(server, *f))
        if (gone(entry)) entries.insert(entry);
    const size_t at = f->rootSubs.size();
    std::set<varnix::Subs> nodes;
    g.walk(f->global, [&](const varnix::Subs &subs, size_t, const std::string &) {
        if (subs.size() <= at || !std::equal(f->rootSubs.begin(), f->rootSubs.end(), subs.begin()))
            return true;
        if (entries.count(subs[at]))
            nodes.insert(EntrySubs(*f, subs[at]));
        else if (!varnix::IsCanonicalNumber(subs[at]) && subs.size() > at + 1 &&
                 entries.count(subs.back()))
            nodes.insert(subs);
        return true;
    });
    for (const varnix::Subs &subs : nodes)
        g.kill(f->global, subs);
    return true;
}

// The entry gone, with the cross-reference nodes that point to it.
inline bool DeleteEntry(varnix::Server &server, const std::string &file, const std::string &ien) {
    return DeleteEntries(server, file, [&](const std::string &entry) { return entry == ien; });
}

// Every entry of the file but `ien` gone, with their cross-reference nodes.
inline bool KeepOnlyEntry(varnix::Server &server, const std::string &file, const std::string &ien) {
    return DeleteEntries(server, file, [&](const std::string &entry) { return entry != ien; });
}

// A field of the entry set to `value`, the cross-references made again.
inline bool SetField(varnix::Server &server, const std::string &file, const std::string &ien,
                     const std::string &field, const std::string &value) {
    varnix::Globals &g = server.globals();
    const varnix::FileDef *f = server.dictionary().file(file);
    const varnix::FieldDef *d = f ? f->field(field) : nullptr;
    if (!d || !d->isStored() || d->piece <= 0) return false;
    std::lock_guard<std::recursive_mutex> lock(g.mutex());
    varnix::Subs subs = EntrySubs(*f, ien);
    subs.push_back(d->node);
    std::vector<std::string> pieces;
    const std::string node = g.get(f->global, subs);
    for (size_t from = 0;;) {
        const size_t caret = node.find('^', from);
        pieces.push_back(
            node.substr(from, caret == std::string::npos ? std::string::npos : caret - from));
        if (caret == std::string::npos) break;
        from = caret + 1;
    }
    if (pieces.size() < size_t(d->piece)) pieces.resize(size_t(d->piece));
    pieces[size_t(d->piece) - 1] = value;
    std::string joined;
    for (size_t i = 0; i < pieces.size(); ++i)
        joined += (i ? "^" : "") + pieces[i];
    g.set(f->global, subs, joined);
    return varnix::ReindexFile(g, server.dictionary(), f->number);
}

// Changes that can be taken back: each one done is noted, and Undo takes
// them back, the last first.
class Undoable {
public:
    explicit Undoable(varnix::Server &server) : server_(server) {}
    // The patient's last (or first) entry of the file copied.
    bool CopyPatientEntry(const std::string &file, const std::string &patient, bool last = true) {
        const std::string added = storechange::CopyPatientEntry(server_, file, patient, last);
        if (added.empty()) return false;
        undo_.push_back([this, file, added] { DeleteEntry(server_, file, added); });
        return true;
    }
    bool SetField(const std::string &file, const std::string &ien, const std::string &field,
                  const std::string &value) {
        const varnix::FileDef *f = server_.dictionary().file(file);
        const varnix::FieldDef *d = f ? f->field(field) : nullptr;
        if (!d) return false;
        const std::string was = FieldValue(server_, *f, ien, *d);
        if (!storechange::SetField(server_, file, ien, field, value)) return false;
        undo_.push_back([this, file, ien, field, was] {
            storechange::SetField(server_, file, ien, field, was);
        });
        return true;
    }
    // Every entry's field `field` ends in `mark`.
    bool MarkEveryEntry(const std::string &file, const std::string &field,
                        const std::string &mark) {
        const varnix::FileDef *f = server_.dictionary().file(file);
        const varnix::FieldDef *d = f ? f->field(field) : nullptr;
        if (!d) return false;
        for (const std::string &ien : Entries(server_, *f))
            if (!SetField(file, ien, field, FieldValue(server_, *f, ien, *d) + mark)) return false;
        return true;
    }
    void Undo() {
        while (!undo_.empty()) {
            undo_.back()();
            undo_.pop_back();
        }
    }

private:
    varnix::Server &server_;
    std::vector<std::function<void()>> undo_;
};

} // namespace storechange
