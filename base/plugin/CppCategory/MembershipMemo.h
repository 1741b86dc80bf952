#pragma once
// The membership memo: answers of (category id, stock key) pairs.
//
// Thread-safe. Lookups take a shared lock of one shard, stores an exclusive
// lock of one shard. Every clear bumps a generation count; store() drops an
// answer whose lookup saw an older generation, so an answer computed before
// a clear is never stored after it (a clear always wins).
#include <boost/thread/shared_mutex.hpp>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace pqservice {

class MembershipMemo {
public:
    MembershipMemo();
    MembershipMemo(const MembershipMemo&) = delete;
    MembershipMemo& operator=(const MembershipMemo&) = delete;

    // The generation to hand to store() later. Read it before the lookup.
    uint64_t generation() const { return m_nGeneration.load(std::memory_order_acquire); }
    // True and the answer when (id, key) is memoised.
    bool lookup(int id, uint64_t key, bool& answer) const;
    // Stores the answer unless a clear happened since `seenGeneration`.
    void store(int id, uint64_t key, bool answer, uint64_t seenGeneration);
    // Erases every answer.
    void clearAll();
    // Erases the answers of one id.
    void clear(int id);
    // Number of answers held (tests).
    std::size_t size() const;

private:
    static const std::size_t kShards = 64;
    struct PairHash {
        std::size_t operator()(const std::pair<int, uint64_t>& k) const {
            uint64_t h = k.second ^ (static_cast<uint64_t>(static_cast<uint32_t>(k.first)) * 0x9E3779B97F4A7C15ull);
            h ^= h >> 29;
            return static_cast<std::size_t>(h);
        }
    };
    struct alignas(64) Shard {
        mutable boost::shared_mutex mutex;
        std::unordered_map<std::pair<int, uint64_t>, bool, PairHash> answers;
    };
    Shard& shardOf(int id, uint64_t key) const;

    mutable Shard m_shards[kShards];
    std::atomic<uint64_t> m_nGeneration;
    // Serialises clears against stores so that no store lands between a
    // clear's bump and its erase.
    mutable boost::shared_mutex m_clearMutex;
};

}  // namespace pqservice
