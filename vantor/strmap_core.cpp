/*
 * Supplies AllocateRoom and FreeRoom, which put blocks of 1 MiB or more on 2 MiB-aligned large
 * pages and keep one freed block for reuse, and OrderedMap, a string map that keeps insertion
 * order. Entries sit in entries_ in the order they were first put, with their keys packed end to
 * end in keys_. slots_ is a linearly probed table whose slots hold an entry index plus one, 0 for
 * empty or kRemoved for a removed key. Removal only marks an entry; Compact later closes the gaps
 * and renumbers the entries, so it also drops the lazily built bucket index of keys grouped by
 * their text up to the second comma.
 */
#include "vantor/strmap_core.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace vantor {

namespace {
constexpr std::size_t kLargePage = std::size_t(2) << 20;
// From half a large page on, a block is rounded up to whole large pages.
constexpr std::size_t kOnLargePages = kLargePage / 2;
// The last large block given back, up to this size, is kept for the next
// one asked for: a record set opened again then fills the room of the last
// one instead of fresh pages, which the system clears first.
constexpr std::size_t kKeptAtMost = std::size_t(16) << 20;

struct KeptRoom {
    std::mutex lock;
    void *block = nullptr;
    std::size_t size = 0; // at least this many bytes
};

KeptRoom &Kept() {
    static KeptRoom kept;
    return kept;
}

// Rounds up to a whole number of large pages, which works because the page size is a power of two:
// 3 MiB becomes 4 MiB.
std::size_t Rounded(std::size_t bytes) {
    return (bytes + kLargePage - 1) & ~(kLargePage - 1);
}
} // namespace

void *AllocateRoom(std::size_t bytes) {
    // Blocks under 1 MiB come from operator new; FreeRoom must get the same byte count so that it
    // takes the matching path.
    if (bytes < kOnLargePages) return ::operator new(bytes);
    const std::size_t rounded = Rounded(bytes);
    {
        KeptRoom &kept = Kept();
        std::lock_guard<std::mutex> hold(kept.lock);
        // The kept block is handed out once, to the first request it is big enough for, and the
        // kept slot is then emptied.
        if (kept.block && kept.size >= rounded) {
            void *block = kept.block;
            kept.block = nullptr;
            return block;
        }
    }
    void *block = std::aligned_alloc(kLargePage, rounded);
    if (!block) throw std::bad_alloc();
    madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}

void FreeRoom(void *block, std::size_t bytes) {
    if (bytes < kOnLargePages) {
        ::operator delete(block);
        return;
    }
    const std::size_t rounded = Rounded(bytes);
    // A block of up to 16 MiB replaces the kept one, and the block kept before, or null, is what
    // gets freed; larger blocks are freed at once.
    if (rounded <= kKeptAtMost) {
        KeptRoom &kept = Kept();
        std::lock_guard<std::mutex> hold(kept.lock);
        std::swap(block, kept.block);
        kept.size = rounded;
    }
    std::free(block);
}

uint32_t OrderedMap::HashOf(std::string_view key) {
    return static_cast<uint32_t>(std::hash<std::string_view>{}(key));
}

size_t OrderedMap::Probe(std::string_view key, uint32_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &s = slots_[i];
        // Probing stops at the first empty slot or at the matching key and passes over removed
        // slots; it ends only because Put keeps at least half the slots empty.
        if (s.id == 0) return i;
        if (s.id != kRemoved && s.hash == hash && Key(entries_[s.id - 1]) == key) return i;
    }
}

size_t OrderedMap::PlacesFor(size_t live) {
    size_t places = 16;
    while (places < 4 * (live + 1)) places *= 2;
    return places;
}

void OrderedMap::Place(Slot s) {
    const size_t mask = slots_.size() - 1;
    size_t i = s.hash & mask;
    while (slots_[i].id != 0) i = (i + 1) & mask;
    slots_[i] = s;
    ++used_;
}

void OrderedMap::Rehash(size_t places) {
    std::vector<Slot, RoomAllocator<Slot>> old = std::move(slots_);
    slots_.assign(places, Slot{});
    used_ = 0;
    for (const Slot &s : old)
        if (s.id != 0 && s.id != kRemoved) Place(s);
}

void OrderedMap::Reserve(size_t entries, size_t keyLength) {
    // A list read page by page keeps the vectors' doubling.
    if (entries > entries_.capacity())
        entries_.reserve(std::max(entries, 2 * entries_.capacity()));
    if (entries * keyLength > keys_.capacity())
        keys_.reserve(std::max(entries * keyLength, 2 * keys_.capacity()));
    size_t places = slots_.empty() ? 16 : slots_.size();
    while (places < 2 * entries) places *= 2;
    if (places != slots_.size()) Rehash(places);
}

const std::string *OrderedMap::Find(std::string_view key) const {
    // After Clear there may be no slots at all, so an empty map returns here before probing.
    if (live_ == 0) return nullptr;
    const Slot &s = slots_[Probe(key, HashOf(key))];
    return s.id == 0 ? nullptr : &entries_[s.id - 1].value;
}

bool OrderedMap::BucketOf(std::string_view key, std::string_view &bucket) {
    size_t first = key.find(',');
    if (first == std::string_view::npos) return false;
    size_t second = key.find(',', first + 1);
    if (second == std::string_view::npos) return false;
    // The bucket is the text up to and including the second comma: "A,B,C" gives "A,B,", and a key
    // with fewer than two commas has no bucket.
    bucket = key.substr(0, second + 1);
    return true;
}

void OrderedMap::Put(std::string_view key, std::string_view value) {
    // Keeps occupied plus removed slots at no more than half the table after this insert; on an
    // empty table after Clear, this creates the first 16 places.
    if (2 * (used_ + 1) > slots_.size()) {
        // A quarter full afterwards, the places of removed keys freed.
        Rehash(PlacesFor(live_));
    }
    const uint32_t hash = HashOf(key);
    Slot &slot = slots_[Probe(key, hash)];
    if (slot.id != 0) {
        std::string &held = entries_[slot.id - 1].value;
        if (overlay_) {
            held.assign(value);
        } else {
            held.append("\r\n");
            held.append(value);
        }
        return;
    }
    const uint32_t id = static_cast<uint32_t>(entries_.size());
    Entry &e = entries_.emplace_back();
    e.value.assign(value);
    e.keyAt = static_cast<uint32_t>(keys_.size());
    e.keyLength = static_cast<uint32_t>(key.size());
    e.alive = 1;
    keys_.append(key);
    // The probed slot was empty rather than removed, so a new key never reuses a removed slot
    // until the next rehash.
    slot = Slot{id + 1, hash};
    ++used_;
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
    if (live_ == 0) return;
    Slot &slot = slots_[Probe(key, HashOf(key))];
    if (slot.id == 0) return;
    Entry &e = entries_[slot.id - 1];
    slot.id = kRemoved;
    e.alive = 0;
    e.value.clear();
    // The entry stays in entries_ and its key in keys_, so the other ids stay valid; only the
    // value's memory is given back.
    e.value.shrink_to_fit();
    --live_;
    const size_t dead = entries_.size() - live_;
    // Compacts once more than 1024 entries are dead and they outnumber the live ones; with 3000
    // entries, that happens at the 1501st removal.
    if (dead > 1024 && dead > live_) Compact();
}

void OrderedMap::Clear() {
    entries_.clear();
    keys_.clear();
    slots_.clear();
    used_ = 0;
    live_ = 0;
    bucketIds_.clear();
    buckets_.clear();
    bucketsBuilt_ = false;
    setKeys_.clear();
    setVals_.clear();
}

void OrderedMap::Compact() {
    if (live_ == entries_.size()) return;
    std::vector<Entry, RoomAllocator<Entry>> kept;
    kept.reserve(live_);
    Keys keys;
    for (Entry &e : entries_) {
        if (!e.alive) continue;
        Entry &k = kept.emplace_back(std::move(e));
        k.keyAt = static_cast<uint32_t>(keys.size());
        // Key(e) still reads the old keys_, which stays until the move below, at the moved-from
        // entry's unchanged integer offsets; k.keyAt must therefore be set from keys.size() before
        // this append.
        keys.append(Key(e));
    }
    entries_ = std::move(kept);
    keys_ = std::move(keys);
    slots_.assign(PlacesFor(live_), Slot{});
    used_ = 0;
    // Entry ids have changed, so the slots are rebuilt and the buckets, which hold ids, are
    // dropped.
    for (uint32_t i = 0; i < entries_.size(); ++i) Place(Slot{i + 1, HashOf(Key(entries_[i]))});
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
        if (!BucketOf(Key(entries_[i]), b)) continue;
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
        // Every key that starts with a two-comma prefix falls into that prefix's bucket, so only
        // that bucket is scanned, in insertion order.
        if (!bucketsBuilt_) BuildBuckets();
        auto it = bucketIds_.find(b);
        if (it == bucketIds_.end()) return;
        for (uint32_t id : buckets_[it->second]) {
            const Entry &e = entries_[id];
            if (e.alive && Key(e).substr(0, prefix.size()) == prefix) f(e);
        }
        return;
    }
    for (const Entry &e : entries_)
        if (e.alive && Key(e).substr(0, prefix.size()) == prefix) f(e);
}

std::string OrderedMap::KeyByNo(int n) {
    if (n < 1 || n > Count()) return {};
    // Compacting first makes entry n-1 the nth live key in insertion order.
    Compact();
    return std::string(Key(entries_[n - 1]));
}

std::string OrderedMap::ValByNo(int n) {
    if (n < 1 || n > Count()) return {};
    Compact();
    return entries_[n - 1].value;
}

int OrderedMap::CreateKeySet(std::string_view prefix) {
    setKeys_.clear();
    setVals_.clear();
    // Keys and values are copied, so later changes to the map leave the set as it was.
    VisitPrefix(prefix, [&](const Entry &e) {
        setKeys_.emplace_back(Key(e));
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
    VisitPrefix(prefix, [&](const Entry &e) { keys.emplace_back(Key(e)); });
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
