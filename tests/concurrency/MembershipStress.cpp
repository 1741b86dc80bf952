// Membership questions from many threads while others clear the memo,
// replace categories, push instrument lists and change the data an answer
// comes from. Every answer is checked against a reference computed on one
// thread before the run; answers asked while the data was changing are
// checked only when they are an answer of either state. It must pass under
// ThreadSanitizer too.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/plugin/CppCategory/CppCategory.h"
#include "base/plugin/CppCategory/MembershipMemo.h"
#include "host/vkbase/TraderCenter.h"
#include "tests/support/ServiceFolder.h"

namespace {

using pqservice::CCategoryInfo;
using pqservice::CInstrumentDetail;
using pqservice::CInstrumentDetailPtr;
using pqservice::CppCategory;

#if defined(__SANITIZE_THREAD__)
const int kQueriesPerReader = 6000;
const int kWriterRounds = 400;
#else
const int kQueriesPerReader = 40000;
const int kWriterRounds = 3000;
#endif
// Questions on the changing bonds that the readers ask between two changes.
const int kHotQueriesPerRound = 24;
const int kReaders = 6;
const int kRatingId = 160001;

struct Instrument {
    std::string market;
    std::string code;
};

CInstrumentDetailPtr futures(const std::string& code, const std::string& product) {
    CInstrumentDetailPtr p(new CInstrumentDetail());
    p->ExchangeID = "SHFE";
    p->InstrumentID = code;
    p->ProductCode = product;
    p->ProductName = product;
    return p;
}

class MembershipStress : public ::testing::Test {
protected:
    void SetUp() override {
        pqtest::resetHost();
        cat.reset(new CppCategory());
        dataCenter = pqservice::TraderCenter::instance()->getDataCenter();
        dataCenter->setRatingCategoryMaps({{kRatingId, "AAA"}}, {}, {});

        for (int i = 0; i < 24; ++i) {
            instruments.push_back({"SH", std::to_string(600000 + i)});
            instruments.push_back({"BJ", std::to_string(889000 + i)});
            instruments.push_back({"SH", std::to_string(19500 + i)});  // bonds: their rating changes
        }
        for (const char* code : {"cu2506", "cu2507", "al2506", "zn2506"}) instruments.push_back({"SHFE", code});
        hotBonds = {{"SH", "19500"}, {"SH", "19501"}};
        for (const char* code : {"cu2506", "cu2507", "al2506", "zn2506"}) {
            futuresList.push_back(futures(code, std::string(code).substr(0, 2)));
        }
        dataCenter->updateInstruments({"SHFE"}, futuresList);
        // The first push creates the product categories; later pushes of the
        // same list create none.
        cat->updateInstrumentList("SHFE", futuresList);
        for (const auto& kv : cat->getCategories()) {
            if (kv.second->m_strDescription == "cu") cuId = kv.first;
        }
        ASSERT_NE(0, cuId);
        ids = {1001, 1101, 1607, kRatingId, cuId};

        // The reference of both rating states.
        for (int state = 0; state < 2; ++state) {
            setRatings(state);
            cat->clearCategoryCache(-1);
            for (const Instrument& in : instruments) {
                for (int id : ids) reference[state][key(in, id)] = cat->isStockInCppCategory(in.market, in.code, "", id);
            }
        }
        // The two states differ, so a stale answer shows.
        ASSERT_NE(reference[0], reference[1]);
        setRatings(0);
        cat->clearCategoryCache(-1);
    }
    void TearDown() override {
        cat.reset();
        pqtest::resetHost();
    }

    // The two bonds whose rating changes: in state 0 the first is AAA, in
    // state 1 the second; every other bond keeps the rating of state 0.
    void setRatings(int state) {
        for (int i = 0; i < 24; ++i) {
            const int changing = i < 2 ? state : 0;
            dataCenter->setBondRating(std::to_string(19500 + i), i % 2 == changing ? "AAA" : "AA", "", "");
        }
    }
    void setHotRatings(int state) {
        for (int i = 0; i < 2; ++i) {
            dataCenter->setBondRating(std::to_string(19500 + i), i % 2 == state ? "AAA" : "AA", "", "");
        }
    }
    static std::string key(const Instrument& in, int id) { return in.market + "." + in.code + "#" + std::to_string(id); }

    std::unique_ptr<CppCategory> cat;
    boost::shared_ptr<pqservice::CDataCenter> dataCenter;
    std::vector<Instrument> instruments;
    std::vector<Instrument> hotBonds;
    std::vector<CInstrumentDetailPtr> futuresList;
    std::vector<int> ids;
    int cuId = 0;
    std::map<std::string, bool> reference[2];
};

TEST_F(MembershipStress, AnswersMatchTheReferenceUnderConcurrentChanges) {
    // Even: the data is in state (phase / 2) % 2 and its clear is done; odd:
    // the data is changing.
    std::atomic<uint64_t> phase(0);
    std::atomic<int> readersLeft(kReaders);
    std::atomic<long> checked(0), mismatches(0), hotQueries(0);

    std::vector<std::thread> threads;
    for (int r = 0; r < kReaders; ++r) {
        threads.emplace_back([&, r] {
            std::mt19937 random(1234 + r);
            std::uniform_int_distribution<std::size_t> pickInstrument(0, instruments.size() - 1);
            std::uniform_int_distribution<std::size_t> pickId(0, ids.size() - 1);
            for (int q = 0; q < kQueriesPerReader; ++q) {
                // Every other question is on a changing bond.
                const bool hot = q % 2 == 0;
                const Instrument& in = hot ? hotBonds[q / 2 % 2] : instruments[pickInstrument(random)];
                const int id = hot ? kRatingId : ids[pickId(random)];
                const uint64_t before = phase.load();
                const bool answer = cat->isStockInCppCategory(in.market, in.code, "", id);
                const uint64_t after = phase.load();
                const std::string k = key(in, id);
                bool right;
                if (before == after && before % 2 == 0) {
                    right = answer == reference[(before / 2) % 2].at(k);
                    ++checked;
                } else {
                    right = answer == reference[0].at(k) || answer == reference[1].at(k);
                }
                if (!right) ++mismatches;
                if (hot) ++hotQueries;
            }
            --readersLeft;
        });
    }
    // Changes the ratings, then clears: the answers of the old state must be
    // gone for every question asked after the clear. Between two changes the
    // readers ask a few questions on the changing bonds.
    threads.emplace_back([&] {
        for (int round = 0; round < kWriterRounds && readersLeft.load() > 0; ++round) {
            phase.fetch_add(1);
            setHotRatings((round + 1) % 2);
            if (round % 3 == 0) {
                cat->clearCategoryCache(-1);
            } else {
                cat->clearCategoryCache(kRatingId);
            }
            phase.fetch_add(1);
            const long target = hotQueries.load() + kHotQueriesPerRound;
            while (hotQueries.load() < target && readersLeft.load() > 0) std::this_thread::yield();
        }
    });
    // Clears and maintenance that leave every answer as it is.
    threads.emplace_back([&] {
        for (int round = 0; round < kWriterRounds; ++round) {
            cat->clearCategoryCache(round % 2 == 0 ? 1101 : -1);
            boost::shared_ptr<CCategoryInfo> same(new CCategoryInfo(*cat->getCategory(cuId)));
            cat->updateCategory(same);
            cat->updateInstrumentList("SHFE", futuresList);
            dataCenter->updateInstruments({"SHFE"}, futuresList);
            std::this_thread::yield();
        }
    });
    // Keeps asking for answers of one id while its memo entry comes and goes.
    threads.emplace_back([&] {
        while (readersLeft.load() > 0) {
            for (int i = 0; i < 24; ++i) {
                const bool answer = cat->isStockInCppCategory("SH", std::to_string(600000 + i), "", 1101);
                if (answer != reference[0].at("SH." + std::to_string(600000 + i) + "#1101")) ++mismatches;
            }
            cat->clearCategoryCache(1101);
        }
    });
    for (std::thread& t : threads) t.join();

    EXPECT_EQ(0, mismatches.load());
    EXPECT_GT(checked.load(), kReaders * kQueriesPerReader / 10);
    // The memo still serves the final state.
    const uint64_t final = phase.load();
    for (const Instrument& in : instruments) {
        for (int id : ids) {
            ASSERT_EQ(reference[(final / 2) % 2].at(key(in, id)), cat->isStockInCppCategory(in.market, in.code, "", id))
                << key(in, id);
        }
    }
}

// The memo itself grows while it is read: two writers fill it with answers
// enough for every shard to outgrow its first table several times, a third
// stores answers of one more id that a fourth keeps clearing, and readers
// meanwhile ask for answers already stored (each must be found, with its
// value) and for answers that may not be there yet (found ones must be
// right).
TEST(MembershipMemoGrowth, AnswersStayFoundWhileShardsGrowAndAnIdIsCleared) {
#if defined(__SANITIZE_THREAD__)
    const uint64_t kKeysPerId = 4000;
#else
    const uint64_t kKeysPerId = 8000;
#endif
    const int kStableIds = 8;  // 500 to 1000 answers a shard: four or five growths past the first 64
    const int kClearedId = 99;
    const int kWriters = 2;
    const int kMemoReaders = 4;
    pqservice::MembershipMemo memo;
    auto answerOf = [](int id, uint64_t k) { return (k * 7 + static_cast<uint64_t>(id)) % 3 == 0; };
    auto keyOf = [](uint64_t k) { return k * 0x9E3779B97F4A7C15ull + 12345; };
    // Pair n of writer w: ids cycle fastest, so every shard grows evenly.
    auto pairOf = [&](int w, uint64_t n, int& id, uint64_t& k) {
        const uint64_t index = n * kWriters + static_cast<uint64_t>(w);
        id = 1 + static_cast<int>(index % kStableIds);
        k = index / kStableIds;
    };
    const uint64_t perWriter = kKeysPerId * kStableIds / kWriters;
    // Stores until the answer is there: a clear of another id between the
    // lookup and the store drops the store.
    auto storeSurely = [&](int id, uint64_t k, bool value) {
        pqservice::MembershipMemo::Token t = memo.lookup(id, keyOf(k));
        while (!t.hit()) {
            memo.store(t, value);
            t = memo.lookup(id, keyOf(k));
        }
    };

    std::atomic<uint64_t> stored[kWriters];
    for (auto& s : stored) s.store(0);
    std::atomic<int> writersLeft(kWriters);
    std::atomic<long> misses(0), wrong(0), asked(0);
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            for (uint64_t n = 0; n < perWriter; ++n) {
                int id;
                uint64_t k;
                pairOf(w, n, id, k);
                storeSurely(id, k, answerOf(id, k));
                stored[w].store(n + 1, std::memory_order_release);
            }
            --writersLeft;
        });
    }
    threads.emplace_back([&] {
        for (uint64_t k = 0; writersLeft.load() > 0; k = (k + 1) % 500)
            memo.store(memo.lookup(kClearedId, keyOf(k)), true);
    });
    threads.emplace_back([&] {
        while (writersLeft.load() > 0) {
            memo.clear(kClearedId);
            std::this_thread::yield();
        }
    });
    for (int r = 0; r < kMemoReaders; ++r) {
        threads.emplace_back([&, r] {
            std::mt19937_64 random(77 + r);
            while (writersLeft.load() > 0) {
                const int w = static_cast<int>(random() % kWriters);
                const uint64_t done = stored[w].load(std::memory_order_acquire);
                int id;
                uint64_t k;
                if (done > 0) {
                    pairOf(w, random() % done, id, k);
                    const pqservice::MembershipMemo::Token t = memo.lookup(id, keyOf(k));
                    if (!t.hit()) {
                        ++misses;
                    } else if (t.answer() != answerOf(id, k)) {
                        ++wrong;
                    }
                }
                // One that may not be stored yet.
                pairOf(w, random() % perWriter, id, k);
                const pqservice::MembershipMemo::Token maybe = memo.lookup(id, keyOf(k));
                if (maybe.hit() && maybe.answer() != answerOf(id, k)) ++wrong;
                const pqservice::MembershipMemo::Token cleared = memo.lookup(kClearedId, keyOf(random() % 500));
                if (cleared.hit() && !cleared.answer()) ++wrong;
                ++asked;
            }
        });
    }
    for (std::thread& t : threads) t.join();

    EXPECT_EQ(misses.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(asked.load(), 0);
    memo.clear(kClearedId);
    EXPECT_EQ(memo.size(), static_cast<std::size_t>(kKeysPerId * kStableIds));
    for (int id = 1; id <= kStableIds; ++id) {
        for (uint64_t k = 0; k < kKeysPerId; ++k) {
            const pqservice::MembershipMemo::Token t = memo.lookup(id, keyOf(k));
            ASSERT_TRUE(t.hit()) << id << " " << k;
            ASSERT_EQ(t.answer(), answerOf(id, k)) << id << " " << k;
        }
    }
}

// Batches beside single lookups and stores: two writers store answers in
// batches (again while a clear of another id drops them) enough for every
// shard to grow several times, a third stores batches of one more id that a
// fourth keeps clearing, and readers meanwhile ask in batches and one by one
// for answers already stored (each must be found, with its value) and for
// answers that may not be there yet (found ones must be right).
TEST(MembershipMemoBatches, BatchesAgreeWithLookupsWhileShardsGrowAndAnIdIsCleared) {
    typedef pqservice::MembershipMemo::Question Question;
#if defined(__SANITIZE_THREAD__)
    const uint64_t kKeysPerId = 3000;
#else
    const uint64_t kKeysPerId = 8000;
#endif
    const int kStableIds = 8;
    const int kClearedId = 99;
    const int kWriters = 2;
    const int kMemoReaders = 4;
    const uint64_t kBatch = 96;
    pqservice::MembershipMemo memo;
    auto answerOf = [](int id, uint64_t k) { return (k * 5 + static_cast<uint64_t>(id)) % 3 == 0; };
    auto keyOf = [](uint64_t k) { return k * 1000003 + 777; };
    auto pairOf = [&](int w, uint64_t n) {
        const uint64_t index = n * kWriters + static_cast<uint64_t>(w);
        return Question{1 + static_cast<int>(index % kStableIds), keyOf(index / kStableIds), false, false};
    };
    auto kOf = [](const Question& q) { return (q.key - 777) / 1000003; };
    const uint64_t perWriter = kKeysPerId * kStableIds / kWriters;
    // Stores a batch until every answer of it is there.
    auto storeSurely = [&](std::vector<Question>& batch) {
        for (;;) {
            const pqservice::MembershipMemo::BatchToken token = memo.lookupBatch(batch.data(), batch.size());
            bool all = true;
            for (Question& q : batch) {
                if (q.hit) continue;
                all = false;
                q.answer = answerOf(q.id, kOf(q));
            }
            if (all) return;
            memo.storeBatch(token, batch.data(), batch.size());
        }
    };

    std::atomic<uint64_t> stored[kWriters];
    for (auto& s : stored) s.store(0);
    std::atomic<int> writersLeft(kWriters);
    std::atomic<long> misses(0), wrong(0), asked(0);
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            std::vector<Question> batch;
            for (uint64_t n = 0; n < perWriter; n += kBatch) {
                batch.clear();
                for (uint64_t i = n; i < std::min(perWriter, n + kBatch); ++i) batch.push_back(pairOf(w, i));
                storeSurely(batch);
                stored[w].store(std::min(perWriter, n + kBatch), std::memory_order_release);
            }
            --writersLeft;
        });
    }
    threads.emplace_back([&] {
        std::vector<Question> batch;
        for (uint64_t k = 0; writersLeft.load() > 0; k = (k + kBatch) % 500) {
            batch.clear();
            for (uint64_t i = 0; i < kBatch; ++i) batch.push_back(Question{kClearedId, keyOf(k + i), false, true});
            const pqservice::MembershipMemo::BatchToken token = memo.lookupBatch(batch.data(), batch.size());
            for (Question& q : batch) q.answer = true;
            memo.storeBatch(token, batch.data(), batch.size());
        }
    });
    threads.emplace_back([&] {
        while (writersLeft.load() > 0) {
            memo.clear(kClearedId);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    for (int r = 0; r < kMemoReaders; ++r) {
        threads.emplace_back([&, r] {
            std::mt19937_64 random(91 + r);
            std::vector<Question> batch;
            while (writersLeft.load() > 0) {
                batch.clear();
                for (int i = 0; i < 40; ++i) {
                    const int w = static_cast<int>(random() % kWriters);
                    const uint64_t done = stored[w].load(std::memory_order_acquire);
                    if (done > 0) batch.push_back(pairOf(w, random() % done));
                }
                const std::size_t surely = batch.size();
                for (int i = 0; i < 40; ++i) {
                    batch.push_back(pairOf(static_cast<int>(random() % kWriters), random() % perWriter));
                    batch.push_back(Question{kClearedId, keyOf(random() % 500), false, false});
                }
                memo.lookupBatch(batch.data(), batch.size());
                for (std::size_t i = 0; i < batch.size(); ++i) {
                    const Question& q = batch[i];
                    if (!q.hit) {
                        if (i < surely) ++misses;
                    } else if (q.answer != (q.id == kClearedId ? true : answerOf(q.id, kOf(q)))) {
                        ++wrong;
                    }
                }
                // One by one, beside the batches.
                const Question one = pairOf(static_cast<int>(random() % kWriters), random() % perWriter);
                const pqservice::MembershipMemo::Token t = memo.lookup(one.id, one.key);
                if (t.hit() && t.answer() != answerOf(one.id, kOf(one))) ++wrong;
                ++asked;
            }
        });
    }
    for (std::thread& t : threads) t.join();

    EXPECT_EQ(misses.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(asked.load(), 0);
    memo.clear(kClearedId);
    EXPECT_EQ(memo.size(), static_cast<std::size_t>(kKeysPerId * kStableIds));
    for (int w = 0; w < kWriters; ++w) {
        for (uint64_t n = 0; n < perWriter; ++n) {
            const Question q = pairOf(w, n);
            const pqservice::MembershipMemo::Token t = memo.lookup(q.id, q.key);
            ASSERT_TRUE(t.hit()) << q.id << " " << kOf(q);
            ASSERT_EQ(t.answer(), answerOf(q.id, kOf(q))) << q.id << " " << kOf(q);
        }
    }
}

}  // namespace
