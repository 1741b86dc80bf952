#pragma once
// The membership memo: answers of (category id, stock key) pairs, in 64
// shards by a hash of (id, key), each an open-addressed table. Thread-safe,
// built for many concurrent lookups and rare stores.
//
// Protocol of a caller: t = lookup(id, key) and use a hit (t.hit(),
// t.answer()); else compute the answer holding nothing of the memo, then
// store(t, answer). The token holds the pair and the generation read before
// the probe, and only lookup() makes one, so an answer is stored only under
// the pair it was computed for and only when no clear began since its
// lookup. clearAll() and clear(id) may run at any time.
//
// Invariants:
//  * a shard's table (and its entries), mask and count change only under
//    the shard's mutex, with its `writing` flag raised and every reader slot
//    at zero; a lookup reads them only after raising its slot and then
//    seeing the flag low (both sides sequentially consistent, so either the
//    writer waits for the lookup or the lookup steps back);
//  * a lookup takes no lock and writes only its thread's reader slot (a
//    cache line of its own, shared only beyond 64 threads);
//  * a clear bumps the generation before it takes any shard's mutex, and
//    store() drops an answer whose token's generation is older, under the
//    shard's mutex: once a clear returns, no answer whose lookup began before
//    it is in the memo, nor will be stored later (a clear always wins);
//  * a shard's mutex is a leaf lock: one at a time, nothing else taken under
//    it; count is the number of used entries, at most 5/8 of the capacity
//    after a store; an entry is never erased in place (its table is rebuilt).
//
// Batches (lookupBatch, storeBatch) follow the same protocol for many pairs
// at once, for a caller that asks thousands of questions in one go:
//  * lookupBatch holds its thread's reader slot raised across a run of up to
//    kBatchRun probes (any shards), checking each probe's shard flag after
//    the raise; it steps back, as a lookup does, whenever a flag is up. A
//    writer of any shard thus waits for at most one run, not one probe;
//  * one generation, read before the first probe, stands for the whole
//    batch: a clear that begins during the batch drops every answer of it;
//  * storeBatch takes each shard's mutex once, for all the batch's answers
//    in that shard, and changes the shard under one raised flag: readers of
//    that shard wait for the whole group (a larger table is built before the
//    flag goes up, so that they wait only for the swap). Shards are taken one
//    at a time, in shard order; the mutex stays a leaf lock.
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

    // What a lookup saw: whether (id, key) was memoised and its answer, and
    // what store() needs to keep an answer computed after a miss.
    class Token {
    public:
        bool hit() const { return m_bHit; }
        // The memoised answer; false on a miss.
        bool answer() const { return m_bAnswer; }
        // The key of the pair looked up.
        uint64_t key() const { return m_nKey; }

    private:
        friend class MembershipMemo;
        Token(int id, uint64_t key, uint64_t generation) : m_nKey(key), m_nGeneration(generation), m_nId(id) {}
        uint64_t m_nKey;
        uint64_t m_nGeneration;  // read before the probe
        int m_nId;
        bool m_bHit = false;
        bool m_bAnswer = false;
    };

    // The number of clears begun so far (tests wait on it).
    uint64_t generation() const { return m_nGeneration.load(std::memory_order_acquire); }
    // Reads the generation, then probes (id, key). Takes no lock; waits only
    // while a store or clear is changing the same shard.
    Token lookup(int id, uint64_t key) const {
        // Read before the probe: a clear after this point keeps the answer
        // that the caller computes on a miss out of the memo.
        Token token(id, key, m_nGeneration.load(std::memory_order_acquire));
        token.m_bHit = probe(id, key, token.m_bAnswer);
        return token;
    }
    // Stores the answer under the token's pair (replacing one stored
    // before) unless a clear began since the token's lookup. Locks the
    // shard of the pair.
    void store(const Token& token, bool answer);
    // Erases every answer. Locks every shard in turn.
    void clearAll();
    // Erases the answers of one id. Locks every shard in turn.
    void clear(int id);
    // Number of answers held (tests).
    std::size_t size() const;

    // One pair of a batch. The caller sets id and key; lookupBatch sets hit
    // and, on a hit, answer; after a miss the caller sets answer to what
    // storeBatch is to keep.
    struct Question {
        int id;
        uint64_t key;
        bool hit;
        bool answer;
    };
    // What storeBatch needs of lookupBatch: the generation read before the
    // batch's first probe.
    class BatchToken {
    private:
        friend class MembershipMemo;
        explicit BatchToken(uint64_t generation) : m_nGeneration(generation) {}
        uint64_t m_nGeneration;
    };
    // lookup() of every question, in order, as one batch. Takes no lock.
    BatchToken lookupBatch(Question* questions, std::size_t count) const;
    // store() of the answer of every question that missed (hit false),
    // unless a clear began since the batch's lookup; of a pair given twice
    // the later answer stays. Locks each shard that gets an answer once.
    void storeBatch(const BatchToken& token, const Question* questions, std::size_t count);

private:
    static const unsigned kShardBits = 6;
    static const std::size_t kShards = std::size_t(1) << kShardBits;
    static const std::size_t kReaderSlots = 64;
    // Probes of a batch under one raise of the reader slot.
    static const std::size_t kBatchRun = 32;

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
    // The probe of lookup(): true and the answer when (id, key) is memoised.
    bool probe(int id, uint64_t key, bool& answer) const;
    static void insert(Entry* table, std::size_t mask, const Entry& e);
    // The entry of e's pair in the table, or the empty entry where it goes.
    static Entry& slotOf(Entry* table, std::size_t mask, const Entry& e);
    // storeBatch's answers of one shard, `generation` the batch's.
    void storeInShard(Shard& s, uint64_t generation, const Entry* entries, std::size_t count);
    ReaderSlot& readerSlot() const;
    void waitForReaders() const;
    // The answers a table change drops: none, every id's, or one id's.
    struct Dropped {
        enum Kind { Nothing, EveryId, OneId } kind;
        int id;
        static Dropped nothing() { return {Nothing, 0}; }
        static Dropped everyId() { return {EveryId, 0}; }
        static Dropped answersOf(int one) { return {OneId, one}; }
        bool drops(int entryId) const { return kind == EveryId || (kind == OneId && entryId == id); }
    };
    // A new table of `capacity` entries holding the shard's answers less the
    // dropped ones. Caller holds the shard's mutex.
    static Entry* rebuild(const Shard& s, std::size_t capacity, Dropped dropped);
    void eraseIf(Shard& s, Dropped dropped);

    mutable ReaderSlot m_slots[kReaderSlots];
    mutable Shard m_shards[kShards];
    std::atomic<uint64_t> m_nGeneration;
};

}  // namespace pqservice
