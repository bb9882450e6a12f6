#pragma once
// Ordered string map: keys keep the order of their first store, look-up is
// hashed, and prefix key sets of the "name,index," form are served from an
// index, so maps of a hundred thousand keys stay quick.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantor {

class OrderedMap {
public:
    OrderedMap() = default;

    bool Overlay() const { return overlay_; }
    void SetOverlay(bool on) { overlay_ = on; }

    int Count() const { return static_cast<int>(live_); }

    // The value under `key`, or nullptr when the key is not held.
    const std::string *Find(std::string_view key) const;
    std::string Get(std::string_view key) const {
        const std::string *v = Find(key);
        return v ? *v : std::string();
    }
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }

    // Stores under `key`: a new key goes to the end; an existing key has its
    // value replaced, or with Overlay off extended by CR LF and the value.
    void Put(std::string_view key, std::string_view value);
    // Always replaces, whatever Overlay says.
    void Set(std::string_view key, std::string_view value);

    void Remove(std::string_view key);
    // Empties entries and the key set; Overlay keeps its setting.
    void Clear();

    // 1-based numbered access in arrival order; empty outside 1..Count.
    std::string KeyByNo(int n);
    std::string ValByNo(int n);

    // Snapshot of the entries whose key begins with `prefix` (exact bytes).
    int CreateKeySet(std::string_view prefix);
    std::string KeySetKey(int n) const;
    std::string KeySetVal(int n) const;
    int KeySetCount() const { return static_cast<int>(setKeys_.size()); }

    // Number of keys beginning with `prefix`, and the keys themselves in
    // order; both leave the key set alone.
    int CountPrefix(std::string_view prefix) const;
    std::vector<std::string> KeysWithPrefix(std::string_view prefix) const;

    // Visits live entries in order: f(key, value).
    template <class F> void ForEach(F &&f) const {
        for (const Entry &e : entries_)
            if (e.alive) f(std::string_view(e.key), std::string_view(e.value));
    }

private:
    struct Entry {
        std::string key;
        std::string value;
        bool alive = true;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Index = std::unordered_map<std::string, uint32_t, Hash, std::equal_to<>>;

    void Compact();
    void BuildBuckets() const;
    // Entry ids of keys that begin with `prefix`, in order, live only.
    template <class F> void VisitPrefix(std::string_view prefix, F &&f) const;
    static bool BucketOf(std::string_view key, std::string_view &bucket);

    bool overlay_ = true;
    std::vector<Entry> entries_;
    Index index_;
    size_t live_ = 0;
    // Keys with two commas or more, grouped by their text up to the second
    // comma; built on first need and kept up to date after that.
    mutable Index bucketIds_;
    mutable std::vector<std::vector<uint32_t>> buckets_;
    mutable bool bucketsBuilt_ = false;
    std::vector<std::string> setKeys_;
    std::vector<std::string> setVals_;
};

} // namespace vantor
