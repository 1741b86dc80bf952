#include "MembershipMemo.h"

#include <algorithm>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PQ_CPU_RELAX() _mm_pause()
#else
#define PQ_CPU_RELAX() ((void)0)
#endif

namespace pqservice {

namespace {

const std::size_t kInitialCapacity = 64;  // per shard, a power of two

// Spins a little, then yields the processor.
inline void backOff(unsigned& round) {
    if (++round < 64) {
        PQ_CPU_RELAX();
    } else {
        std::this_thread::yield();
    }
}

std::atomic<unsigned> g_nextReaderSlot(0);

}  // namespace

// Raises a shard's flag and waits until no lookup is in progress; drops the
// flag when it ends. The caller holds the shard's mutex throughout.
class MembershipMemo::Exclusion {
public:
    Exclusion(const MembershipMemo& memo, Shard& shard) : m_shard(shard) {
        m_shard.writing.store(true, std::memory_order_seq_cst);
        memo.waitForReaders();
    }
    ~Exclusion() { m_shard.writing.store(false, std::memory_order_release); }
    Exclusion(const Exclusion&) = delete;
    Exclusion& operator=(const Exclusion&) = delete;

private:
    Shard& m_shard;
};

MembershipMemo::MembershipMemo() : m_nGeneration(0) {}

MembershipMemo::~MembershipMemo() {
    for (Shard& s : m_shards) delete[] s.table;
}

uint64_t MembershipMemo::mix(int id, uint64_t key) {
    uint64_t h = key ^ (static_cast<uint64_t>(static_cast<uint32_t>(id)) * 0x9E3779B97F4A7C15ull);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

MembershipMemo::ReaderSlot& MembershipMemo::readerSlot() const {
    // Constant-initialised so that reading it needs no initialisation call.
    static thread_local unsigned t_nSlot = ~0u;
    if (t_nSlot == ~0u) t_nSlot = g_nextReaderSlot.fetch_add(1, std::memory_order_relaxed) % kReaderSlots;
    return m_slots[t_nSlot];
}

void MembershipMemo::waitForReaders() const {
    for (const ReaderSlot& slot : m_slots) {
        unsigned round = 0;
        while (slot.readers.load(std::memory_order_seq_cst) != 0) backOff(round);
    }
}

bool MembershipMemo::probe(int id, uint64_t key, bool& answer) const {
    const uint64_t h = mix(id, key);
    const Shard& s = m_shards[h >> (64 - kShardBits)];
    ReaderSlot& slot = readerSlot();
    // Enter: announce the lookup, then make sure no writer is at work. A
    // writer raises its flag before it checks the slots, so either it sees
    // this slot busy and waits, or this lookup sees the flag and steps back.
    for (;;) {
        slot.readers.fetch_add(1, std::memory_order_seq_cst);
        if (!s.writing.load(std::memory_order_seq_cst)) break;
        slot.readers.fetch_sub(1, std::memory_order_release);
        unsigned round = 0;
        while (s.writing.load(std::memory_order_acquire)) backOff(round);
    }
    bool found = false;
    if (s.table != nullptr) {
        for (std::size_t i = h & s.mask;; i = (i + 1) & s.mask) {
            const Entry& e = s.table[i];
            if (e.state == 0) break;
            if (e.key == key && e.id == id) {
                answer = e.state == 2;
                found = true;
                break;
            }
        }
    }
    slot.readers.fetch_sub(1, std::memory_order_release);
    return found;
}

void MembershipMemo::insert(Entry* table, std::size_t mask, const Entry& e) {
    for (std::size_t i = mix(e.id, e.key) & mask;; i = (i + 1) & mask) {
        if (table[i].state == 0) {
            table[i] = e;
            return;
        }
    }
}

MembershipMemo::Entry* MembershipMemo::rebuild(const Shard& s, std::size_t capacity, Dropped dropped) {
    Entry* table = new Entry[capacity]();
    for (std::size_t i = 0; s.table != nullptr && i <= s.mask; ++i) {
        const Entry& e = s.table[i];
        if (e.state != 0 && !dropped.drops(e.id)) insert(table, capacity - 1, e);
    }
    return table;
}

void MembershipMemo::store(const Token& token, bool answer) {
    const int id = token.m_nId;
    const uint64_t key = token.m_nKey;
    const uint64_t h = mix(id, key);
    Shard& s = m_shards[h >> (64 - kShardBits)];
    std::lock_guard<std::mutex> lock(s.mutex);
    // A clear bumps the generation before it takes any shard's mutex, so a
    // clear that has reached this shard already is seen here.
    if (m_nGeneration.load(std::memory_order_acquire) != token.m_nGeneration) return;
    const uint32_t state = answer ? 2u : 1u;
    if (s.table != nullptr) {
        for (std::size_t i = h & s.mask;; i = (i + 1) & s.mask) {
            Entry& e = s.table[i];
            if (e.state == 0) break;
            if (e.key == key && e.id == id) {
                if (e.state != state) {
                    Exclusion exclusion(*this, s);
                    e.state = state;
                }
                return;
            }
        }
    }
    // Keep the load at or below 5/8 so that probe runs stay short. A larger
    // table is built before readers are held off; they wait only for the swap.
    Entry* old = nullptr;
    Entry* grown = nullptr;
    std::size_t capacity = s.mask + 1;
    if (s.table == nullptr) {
        capacity = kInitialCapacity;
        grown = rebuild(s, capacity, Dropped::nothing());
    } else if ((s.count + 1) * 8 > capacity * 5) {
        capacity *= 2;
        grown = rebuild(s, capacity, Dropped::nothing());
    }
    {
        Exclusion exclusion(*this, s);
        if (grown != nullptr) {
            old = s.table;
            s.table = grown;
            s.mask = capacity - 1;
        }
        insert(s.table, s.mask, Entry{key, id, state});
        ++s.count;
    }
    delete[] old;
}

MembershipMemo::BatchToken MembershipMemo::lookupBatch(Question* questions, std::size_t count) const {
    // Read before the first probe, as lookup() reads it before its own.
    const BatchToken token(m_nGeneration.load(std::memory_order_acquire));
    ReaderSlot& slot = readerSlot();
    for (std::size_t begin = 0; begin < count; begin += kBatchRun) {
        const std::size_t end = std::min(count, begin + kBatchRun);
        slot.readers.fetch_add(1, std::memory_order_seq_cst);
        for (std::size_t q = begin; q < end; ++q) {
            Question& question = questions[q];
            const uint64_t h = mix(question.id, question.key);
            const Shard& s = m_shards[h >> (64 - kShardBits)];
            // The slot is raised: the shard is safe to read once its flag is
            // seen low, until the slot drops (the protocol of probe()).
            while (s.writing.load(std::memory_order_seq_cst)) {
                slot.readers.fetch_sub(1, std::memory_order_release);
                unsigned round = 0;
                while (s.writing.load(std::memory_order_acquire)) backOff(round);
                slot.readers.fetch_add(1, std::memory_order_seq_cst);
            }
            question.hit = false;
            if (s.table == nullptr) continue;
            for (std::size_t i = h & s.mask;; i = (i + 1) & s.mask) {
                const Entry& e = s.table[i];
                if (e.state == 0) break;
                if (e.key == question.key && e.id == question.id) {
                    question.answer = e.state == 2;
                    question.hit = true;
                    break;
                }
            }
        }
        slot.readers.fetch_sub(1, std::memory_order_release);
    }
    return token;
}

MembershipMemo::Entry& MembershipMemo::slotOf(Entry* table, std::size_t mask, const Entry& e) {
    for (std::size_t i = mix(e.id, e.key) & mask;; i = (i + 1) & mask) {
        Entry& slot = table[i];
        if (slot.state == 0 || (slot.key == e.key && slot.id == e.id)) return slot;
    }
}

void MembershipMemo::storeBatch(const BatchToken& token, const Question* questions, std::size_t count) {
    // The misses' entries grouped by shard (a counting sort), in the
    // batch's order within a shard.
    std::vector<std::size_t> starts(kShards + 1, 0);
    std::vector<unsigned char> shardOf(count);
    for (std::size_t q = 0; q < count; ++q) {
        if (questions[q].hit) continue;
        shardOf[q] = static_cast<unsigned char>(mix(questions[q].id, questions[q].key) >> (64 - kShardBits));
        ++starts[shardOf[q] + 1];
    }
    for (std::size_t i = 0; i < kShards; ++i) starts[i + 1] += starts[i];
    std::vector<Entry> entries(starts[kShards]);
    std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
    for (std::size_t q = 0; q < count; ++q) {
        const Question& question = questions[q];
        if (question.hit) continue;
        entries[next[shardOf[q]]++] = Entry{question.key, question.id, question.answer ? 2u : 1u};
    }
    for (std::size_t i = 0; i < kShards; ++i) {
        if (starts[i + 1] != starts[i])
            storeInShard(m_shards[i], token.m_nGeneration, entries.data() + starts[i], starts[i + 1] - starts[i]);
    }
}

void MembershipMemo::storeInShard(Shard& s, uint64_t generation, const Entry* entries, std::size_t count) {
    std::lock_guard<std::mutex> lock(s.mutex);
    // As in store(): a clear that has reached this shard already is seen here.
    if (m_nGeneration.load(std::memory_order_acquire) != generation) return;
    // Room for every entry as a new one keeps the load at or below 5/8.
    std::size_t capacity = s.table == nullptr ? kInitialCapacity : s.mask + 1;
    while ((s.count + count) * 8 > capacity * 5) capacity *= 2;
    if (s.table != nullptr && capacity == s.mask + 1) {
        Exclusion exclusion(*this, s);
        for (std::size_t i = 0; i < count; ++i) {
            Entry& slot = slotOf(s.table, s.mask, entries[i]);
            if (slot.state == 0) ++s.count;
            slot = entries[i];
        }
        return;
    }
    // A larger table, built and filled before readers are held off.
    Entry* grown = rebuild(s, capacity, Dropped::nothing());
    std::size_t grownCount = s.count;
    for (std::size_t i = 0; i < count; ++i) {
        Entry& slot = slotOf(grown, capacity - 1, entries[i]);
        if (slot.state == 0) ++grownCount;
        slot = entries[i];
    }
    Entry* old = s.table;
    {
        Exclusion exclusion(*this, s);
        s.table = grown;
        s.mask = capacity - 1;
        s.count = grownCount;
    }
    delete[] old;
}

void MembershipMemo::eraseIf(Shard& s, Dropped dropped) {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.table == nullptr) return;
    Entry* replacement = nullptr;
    std::size_t capacity = 0;
    std::size_t kept = 0;
    if (dropped.kind != Dropped::EveryId) {
        for (std::size_t i = 0; i <= s.mask; ++i) {
            if (s.table[i].state != 0 && !dropped.drops(s.table[i].id)) ++kept;
        }
        if (kept == s.count) return;
        if (kept > 0) {
            // Open addressing has no plain erase: rebuild without the id.
            capacity = kInitialCapacity;
            while (kept * 8 > capacity * 5) capacity *= 2;
            replacement = rebuild(s, capacity, dropped);
        }
    }
    Entry* old = s.table;
    {
        Exclusion exclusion(*this, s);
        s.table = replacement;
        s.mask = replacement != nullptr ? capacity - 1 : 0;
        s.count = kept;
    }
    delete[] old;
}

void MembershipMemo::clearAll() {
    m_nGeneration.fetch_add(1, std::memory_order_acq_rel);
    for (Shard& s : m_shards) eraseIf(s, Dropped::everyId());
}

void MembershipMemo::clear(int id) {
    m_nGeneration.fetch_add(1, std::memory_order_acq_rel);
    for (Shard& s : m_shards) eraseIf(s, Dropped::answersOf(id));
}

std::size_t MembershipMemo::size() const {
    std::size_t n = 0;
    for (Shard& s : m_shards) {
        std::lock_guard<std::mutex> lock(s.mutex);
        n += s.count;
    }
    return n;
}

}  // namespace pqservice
