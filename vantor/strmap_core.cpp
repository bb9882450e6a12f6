#include "vantor/strmap_core.h"

namespace vantor {

const std::string *OrderedMap::Find(std::string_view key) const {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    return &entries_[it->second].value;
}

bool OrderedMap::BucketOf(std::string_view key, std::string_view &bucket) {
    size_t first = key.find(',');
    if (first == std::string_view::npos) return false;
    size_t second = key.find(',', first + 1);
    if (second == std::string_view::npos) return false;
    bucket = key.substr(0, second + 1);
    return true;
}

void OrderedMap::Put(std::string_view key, std::string_view value) {
    auto it = index_.find(key);
    if (it != index_.end()) {
        std::string &held = entries_[it->second].value;
        if (overlay_) {
            held.assign(value);
        } else {
            held.append("\r\n");
            held.append(value);
        }
        return;
    }
    const uint32_t id = static_cast<uint32_t>(entries_.size());
    entries_.push_back(Entry{std::string(key), std::string(value), true});
    index_.emplace(entries_.back().key, id);
    ++live_;
    if (bucketsBuilt_) {
        std::string_view b;
        if (BucketOf(key, b)) {
            auto [bit, inserted] =
                bucketIds_.try_emplace(std::string(b), static_cast<uint32_t>(buckets_.size()));
            if (inserted) buckets_.emplace_back();
            buckets_[bit->second].push_back(id);
        }
    }
}

void OrderedMap::Set(std::string_view key, std::string_view value) {
    bool saved = overlay_;
    overlay_ = true;
    Put(key, value);
    overlay_ = saved;
}

void OrderedMap::Remove(std::string_view key) {
    auto it = index_.find(key);
    if (it == index_.end()) return;
    Entry &e = entries_[it->second];
    index_.erase(it);
    e.alive = false;
    e.key.clear();
    e.key.shrink_to_fit();
    e.value.clear();
    e.value.shrink_to_fit();
    --live_;
    const size_t dead = entries_.size() - live_;
    if (dead > 1024 && dead > live_) Compact();
}

void OrderedMap::Clear() {
    entries_.clear();
    index_.clear();
    live_ = 0;
    bucketIds_.clear();
    buckets_.clear();
    bucketsBuilt_ = false;
    setKeys_.clear();
    setVals_.clear();
}

void OrderedMap::Compact() {
    if (live_ == entries_.size()) return;
    std::vector<Entry> kept;
    kept.reserve(live_);
    for (Entry &e : entries_)
        if (e.alive) kept.push_back(std::move(e));
    entries_ = std::move(kept);
    index_.clear();
    index_.reserve(entries_.size());
    for (uint32_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].key, i);
    bucketIds_.clear();
    buckets_.clear();
    bucketsBuilt_ = false;
}

void OrderedMap::BuildBuckets() const {
    bucketIds_.clear();
    buckets_.clear();
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].alive) continue;
        std::string_view b;
        if (!BucketOf(entries_[i].key, b)) continue;
        auto [bit, inserted] =
            bucketIds_.try_emplace(std::string(b), static_cast<uint32_t>(buckets_.size()));
        if (inserted) buckets_.emplace_back();
        buckets_[bit->second].push_back(i);
    }
    bucketsBuilt_ = true;
}

template <class F> void OrderedMap::VisitPrefix(std::string_view prefix, F &&f) const {
    std::string_view b;
    if (BucketOf(prefix, b)) {
        if (!bucketsBuilt_) BuildBuckets();
        auto it = bucketIds_.find(b);
        if (it == bucketIds_.end()) return;
        for (uint32_t id : buckets_[it->second]) {
            const Entry &e = entries_[id];
            if (e.alive && e.key.compare(0, prefix.size(), prefix) == 0) f(e);
        }
        return;
    }
    for (const Entry &e : entries_)
        if (e.alive && e.key.compare(0, prefix.size(), prefix) == 0) f(e);
}

std::string OrderedMap::KeyByNo(int n) {
    if (n < 1 || n > Count()) return {};
    Compact();
    return entries_[n - 1].key;
}

std::string OrderedMap::ValByNo(int n) {
    if (n < 1 || n > Count()) return {};
    Compact();
    return entries_[n - 1].value;
}

int OrderedMap::CreateKeySet(std::string_view prefix) {
    setKeys_.clear();
    setVals_.clear();
    VisitPrefix(prefix, [&](const Entry &e) {
        setKeys_.push_back(e.key);
        setVals_.push_back(e.value);
    });
    return static_cast<int>(setKeys_.size());
}

int OrderedMap::CountPrefix(std::string_view prefix) const {
    int n = 0;
    VisitPrefix(prefix, [&](const Entry &) { ++n; });
    return n;
}

std::vector<std::string> OrderedMap::KeysWithPrefix(std::string_view prefix) const {
    std::vector<std::string> keys;
    VisitPrefix(prefix, [&](const Entry &e) { keys.push_back(e.key); });
    return keys;
}

std::string OrderedMap::KeySetKey(int n) const {
    if (n < 1 || n > KeySetCount()) return {};
    return setKeys_[n - 1];
}

std::string OrderedMap::KeySetVal(int n) const {
    if (n < 1 || n > KeySetCount()) return {};
    return setVals_[n - 1];
}

} // namespace vantor
