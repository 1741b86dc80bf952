#pragma once
// The membership memo: answers of (category id, stock key) pairs.
//
// Thread-safe, built for many concurrent lookups and rare stores:
//  * the answers lie in 64 shards by a hash of (id, key), each an
//    open-addressed table (one probe sequence, no node per answer);
//  * a lookup writes only to its thread's own reader slot (a cache line of
//    its own) and reads its shard's "writing" flag; it takes no lock that
//    other readers touch, so lookups of different threads never contend;
//  * a store or a clear takes the shard's mutex, builds any new table aside,
//    then raises the shard's flag and waits until no reader slot is inside a
//    lookup while it changes the shard; lookups that meet a raised flag step
//    back and wait for it to drop;
//  * every clear bumps a generation count; store() drops an answer whose
//    caller saw an older generation, so an answer computed before a clear is
//    never stored after it (a clear always wins).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace pqservice {

class MembershipMemo {
public:
    MembershipMemo();
    ~MembershipMemo();
    MembershipMemo(const MembershipMemo&) = delete;
    MembershipMemo& operator=(const MembershipMemo&) = delete;

    // The generation to hand to store() later. Read it before the lookup.
    uint64_t generation() const { return m_nGeneration.load(std::memory_order_acquire); }
    // True and the answer when (id, key) is memoised. Takes no lock; waits
    // only while a store or clear is changing the same shard.
    bool lookup(int id, uint64_t key, bool& answer) const;
    // Stores the answer (replacing one stored before) unless a clear
    // happened since `seenGeneration`. Locks the shard of (id, key).
    void store(int id, uint64_t key, bool answer, uint64_t seenGeneration);
    // Erases every answer. Locks every shard in turn.
    void clearAll();
    // Erases the answers of one id. Locks every shard in turn.
    void clear(int id);
    // Number of answers held (tests).
    std::size_t size() const;

private:
    static const unsigned kShardBits = 6;
    static const std::size_t kShards = std::size_t(1) << kShardBits;
    static const std::size_t kReaderSlots = 64;

    struct Entry {
        uint64_t key;
        int32_t id;
        uint32_t state;  // 0 empty, 1 false, 2 true
    };
    // One reader slot: the number of lookups in progress of the threads
    // that share it (normally one thread).
    struct alignas(64) ReaderSlot {
        std::atomic<uint32_t> readers{0};
    };
    struct alignas(64) Shard {
        std::atomic<bool> writing{false};
        Entry* table = nullptr;  // capacity entries, or null
        std::size_t mask = 0;    // capacity - 1
        std::size_t count = 0;
        std::mutex mutex;        // held by the shard's writer
    };
    // Holds a shard's flag raised with every lookup gone.
    class Exclusion;

    static uint64_t mix(int id, uint64_t key);
    static void insert(Entry* table, std::size_t mask, const Entry& e);
    ReaderSlot& readerSlot() const;
    void waitForReaders() const;
    // A new table of `capacity` entries holding the shard's answers (less
    // those of `id` when dropId). Caller holds the shard's mutex.
    static Entry* rebuild(const Shard& s, std::size_t capacity, bool dropId, int id);
    void eraseIf(Shard& s, bool all, int id);

    mutable ReaderSlot m_slots[kReaderSlots];
    mutable Shard m_shards[kShards];
    std::atomic<uint64_t> m_nGeneration;
};

}  // namespace pqservice
