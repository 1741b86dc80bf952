// A memo hit of isStockInCppCategory on a warm memo (20,000 instruments x 50
// categories), at 1 and 8 threads, beside two baselines over the same keys:
//   Floor         a bare std::unordered_map lookup, no lock;
//   OrderedMaps   std::map<int, std::map<uint64_t, bool>> under one
//                 boost::shared_mutex (the plain layout of the memo);
//   MemoLookup    the memo alone, stock key computed beforehand;
//   CatalogueHit  isStockInCppCategory itself (stock key included).
// Every thread walks the same shuffled list of (instrument, category) pairs
// from its own offset. Compare items_per_second across thread counts.
// Measured on a 15-core machine (medians; other work was running, so the
// 8-thread figures drop whenever threads lose their cores):
//   Floor         170-230 ns at 1 thread, 7-10x the throughput at 8;
//   OrderedMaps   1.6-2.0 us, 2-5x;
//   MemoLookup    65-120 ns, 5.5-7x;
//   CatalogueHit  165-285 ns (0.9-1.4x the Floor), 7-9x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/thread/locks.hpp>
#include <boost/thread/shared_mutex.hpp>

#include "base/plugin/CppCategory/CppCategory.h"
#include "host/utils/Hash.h"

namespace {

const int kInstruments = 20000;
const int kCategories = 50;

struct Question {
    int instrument;
    int id;
    uint64_t key;
};

struct PairHash {
    std::size_t operator()(const std::pair<int, uint64_t>& k) const {
        return std::hash<uint64_t>()(k.second ^ (static_cast<uint64_t>(static_cast<uint32_t>(k.first)) * 0x9E3779B97F4A7C15ull));
    }
};

// The texts of one instrument, in one cache line.
struct alignas(64) Instrument {
    std::string market;
    std::string code;
};

struct World {
    std::vector<Instrument> instruments;
    std::vector<Question> questions;  // shuffled
    std::unordered_map<std::pair<int, uint64_t>, bool, PairHash> floor;
    std::map<int, std::map<uint64_t, bool>> ordered;
    mutable boost::shared_mutex orderedMutex;
    std::unique_ptr<pqservice::CppCategory> catalogue;
};

World* g_world = nullptr;

void buildWorld() {
    World* w = new World();
    for (int i = 0; i < kInstruments; ++i) {
        char code[16];
        const bool sh = i % 2 == 0;
        std::snprintf(code, sizeof(code), "%06d", (sh ? 600000 : 0) + i / 2);
        w->instruments.push_back(Instrument{sh ? "SH" : "SZ", code});
    }
    std::vector<int> ids;
    for (int c = 0; c < kCategories; ++c) ids.push_back(1001 + c * 5);
    w->catalogue.reset(new pqservice::CppCategory());
    for (int i = 0; i < kInstruments; ++i) {
        const Instrument& in = w->instruments[i];
        const uint64_t key = utils::stockKey(in.market, in.code);
        for (int id : ids) {
            // Warms the catalogue's memo with the real answers.
            const bool answer = w->catalogue->isStockInCppCategory(in.market, in.code, in.code, id);
            w->questions.push_back(Question{i, id, key});
            w->floor[std::make_pair(id, key)] = answer;
            w->ordered[id][key] = answer;
        }
    }
    std::mt19937_64 random(42);
    std::shuffle(w->questions.begin(), w->questions.end(), random);
    g_world = w;
}

inline std::size_t startOf(const benchmark::State& state) {
    return static_cast<std::size_t>(state.thread_index()) * (g_world->questions.size() / 8 + 7919);
}

void Floor(benchmark::State& state) {
    const World& w = *g_world;
    const std::size_t n = w.questions.size();
    std::size_t i = startOf(state) % n;
    long hits = 0;
    for (auto _ : state) {
        const Question& q = w.questions[i];
        auto it = w.floor.find(std::make_pair(q.id, q.key));
        hits += it != w.floor.end() && it->second;
        if (++i == n) i = 0;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
}

void OrderedMaps(benchmark::State& state) {
    const World& w = *g_world;
    const std::size_t n = w.questions.size();
    std::size_t i = startOf(state) % n;
    long hits = 0;
    for (auto _ : state) {
        const Question& q = w.questions[i];
        {
            boost::shared_lock<boost::shared_mutex> lock(w.orderedMutex);
            auto byId = w.ordered.find(q.id);
            if (byId != w.ordered.end()) {
                auto it = byId->second.find(q.key);
                hits += it != byId->second.end() && it->second;
            }
        }
        if (++i == n) i = 0;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

namespace pqservice {
// Reaches the catalogue's memo for the memo-only figure.
struct CppCategoryTestAccess {
    static const MembershipMemo& memo(const CppCategory& c) { return c.m_mapCategoryCache; }
};
}  // namespace pqservice

namespace {

void MemoLookup(benchmark::State& state) {
    const World& w = *g_world;
    const pqservice::MembershipMemo& memo = pqservice::CppCategoryTestAccess::memo(*w.catalogue);
    const std::size_t n = w.questions.size();
    std::size_t i = startOf(state) % n;
    long hits = 0;
    for (auto _ : state) {
        const Question& q = w.questions[i];
        const pqservice::MembershipMemo::Token t = memo.lookup(q.id, q.key);
        hits += t.hit() && t.answer();
        if (++i == n) i = 0;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
}

void CatalogueHit(benchmark::State& state) {
    const World& w = *g_world;
    pqservice::CppCategory& catalogue = *w.catalogue;
    const std::size_t n = w.questions.size();
    std::size_t i = startOf(state) % n;
    long hits = 0;
    for (auto _ : state) {
        const Question& q = w.questions[i];
        const Instrument& in = w.instruments[q.instrument];
        hits += catalogue.isStockInCppCategory(in.market, in.code, in.code, q.id);
        if (++i == n) i = 0;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(Floor)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(OrderedMaps)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(MemoLookup)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(CatalogueHit)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    buildWorld();
    // Every question is a hit of the warm memo.
    const std::size_t memoSize = pqservice::CppCategoryTestAccess::memo(*g_world->catalogue).size();
    if (memoSize != static_cast<std::size_t>(kInstruments) * kCategories) {
        std::fprintf(stderr, "memo holds %zu answers, expected %d\n", memoSize, kInstruments * kCategories);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
