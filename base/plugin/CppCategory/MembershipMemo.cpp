#include "MembershipMemo.h"

#include <boost/thread/locks.hpp>
#include <mutex>

namespace pqservice {

MembershipMemo::MembershipMemo() : m_nGeneration(0) {}

MembershipMemo::Shard& MembershipMemo::shardOf(int id, uint64_t key) const {
    std::size_t h = PairHash()(std::make_pair(id, key));
    return m_shards[(h >> 7) % kShards];
}

bool MembershipMemo::lookup(int id, uint64_t key, bool& answer) const {
    Shard& s = shardOf(id, key);
    boost::shared_lock<boost::shared_mutex> lock(s.mutex);
    auto it = s.answers.find(std::make_pair(id, key));
    if (it == s.answers.end()) return false;
    answer = it->second;
    return true;
}

void MembershipMemo::store(int id, uint64_t key, bool answer, uint64_t seenGeneration) {
    boost::shared_lock<boost::shared_mutex> clearGuard(m_clearMutex);
    if (m_nGeneration.load(std::memory_order_acquire) != seenGeneration) return;
    Shard& s = shardOf(id, key);
    boost::unique_lock<boost::shared_mutex> lock(s.mutex);
    s.answers[std::make_pair(id, key)] = answer;
}

void MembershipMemo::clearAll() {
    boost::unique_lock<boost::shared_mutex> clearGuard(m_clearMutex);
    m_nGeneration.fetch_add(1, std::memory_order_acq_rel);
    for (std::size_t i = 0; i < kShards; ++i) {
        boost::unique_lock<boost::shared_mutex> lock(m_shards[i].mutex);
        m_shards[i].answers.clear();
    }
}

void MembershipMemo::clear(int id) {
    boost::unique_lock<boost::shared_mutex> clearGuard(m_clearMutex);
    m_nGeneration.fetch_add(1, std::memory_order_acq_rel);
    for (std::size_t i = 0; i < kShards; ++i) {
        boost::unique_lock<boost::shared_mutex> lock(m_shards[i].mutex);
        auto& m = m_shards[i].answers;
        for (auto it = m.begin(); it != m.end();) {
            if (it->first.first == id)
                it = m.erase(it);
            else
                ++it;
        }
    }
}

std::size_t MembershipMemo::size() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < kShards; ++i) {
        boost::shared_lock<boost::shared_mutex> lock(m_shards[i].mutex);
        n += m_shards[i].answers.size();
    }
    return n;
}

}  // namespace pqservice
