#pragma once
// Ordered string map: keys keep the order of their first store, look-up is
// hashed, and prefix key sets of the "name,index," form are served from an
// index, so maps of a hundred thousand keys stay quick.
//
// A record set fills maps of a hundred thousand entries at a time, so the
// store is kept small and flat: the entries lie in one vector in arrival
// order, their keys side by side in one text, and the hash index is a table
// of entry numbers. A store allocates nothing beyond a long value's own
// text, and a map sized ahead (Reserve) fills without moving anything. The
// memory a fill touches is its largest cost in a fresh process.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantor {

// Allocates blocks of 1 MB and more on large pages (2 MB each) where the system allows:
// a fresh process pays a page fault per 4 KB it touches first, and a map of
// a hundred thousand entries touches several megabytes. Smaller blocks come
// from the usual heap.
void *AllocateRoom(std::size_t bytes);
void FreeRoom(void *block, std::size_t bytes);

template <class T> struct RoomAllocator {
    using value_type = T;
    RoomAllocator() = default;
    template <class U> RoomAllocator(const RoomAllocator<U> &) {}
    T *allocate(std::size_t n) { return static_cast<T *>(AllocateRoom(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) { FreeRoom(p, n * sizeof(T)); }
    template <class U> bool operator==(const RoomAllocator<U> &) const { return true; }
};

class OrderedMap {
public:
    OrderedMap() = default;

    bool Overlay() const { return overlay_; }
    void SetOverlay(bool on) { overlay_ = on; }

    int Count() const { return static_cast<int>(live_); }

    // Room for `entries` entries in all, with keys of about `keyLength`
    // characters, so that filling to that size moves nothing.
    void Reserve(size_t entries, size_t keyLength = 16);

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
            if (e.alive) f(Key(e), std::string_view(e.value));
    }

private:
    struct Entry {
        std::string value;
        uint32_t keyAt = 0; // the key's place in keys_
        uint32_t keyLength : 31;
        uint32_t alive : 1;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Index = std::unordered_map<std::string, uint32_t, Hash, std::equal_to<>>;
    // A place of the hash table: entry number + 1 (0 free, kRemoved a key
    // since removed) and the key's hash, compared before the key.
    struct Slot {
        uint32_t id = 0;
        uint32_t hash = 0;
    };
    static constexpr uint32_t kRemoved = UINT32_MAX;

    std::string_view Key(const Entry &e) const { return {keys_.data() + e.keyAt, e.keyLength}; }
    static uint32_t HashOf(std::string_view key);
    // The slot holding `key`, or the free slot where it would go.
    size_t Probe(std::string_view key, uint32_t hash) const;
    // Hash table places for `live` keys: a quarter full at most.
    static size_t PlacesFor(size_t live);
    // Puts the slot at the first free place from its hash.
    void Place(Slot s);
    void Rehash(size_t places);
    void Compact();
    void BuildBuckets() const;
    // Entry ids of keys that begin with `prefix`, in order, live only.
    template <class F> void VisitPrefix(std::string_view prefix, F &&f) const;
    static bool BucketOf(std::string_view key, std::string_view &bucket);

    using Keys = std::basic_string<char, std::char_traits<char>, RoomAllocator<char>>;

    bool overlay_ = true;
    std::vector<Entry, RoomAllocator<Entry>> entries_;
    Keys keys_;                                    // the keys of entries_, one after another
    std::vector<Slot, RoomAllocator<Slot>> slots_; // a power of two in size, at most half used
    size_t used_ = 0;         // slots not free, removed ones included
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
