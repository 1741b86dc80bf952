// The memo's table of one category's answers, against an ordered map: the
// key 0 (the empty-slot mark), keys that share a home slot at the table's
// end, answers replaced, growth with and without a reservation.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "base/plugin/LuaCategory/KeyAnswers.h"

namespace pqtest {
namespace {

void expectSame(const pqservice::KeyAnswers& table, const std::map<uint64_t, bool>& reference) {
    ASSERT_EQ(table.size(), reference.size());
    for (const auto& entry : reference) {
        bool answer = !entry.second;
        ASSERT_TRUE(table.find(entry.first, answer)) << entry.first;
        EXPECT_EQ(answer, entry.second) << entry.first;
    }
}

// The keys whose home slot is one of the last two of a table of 8192
// slots (the table's rule: the top 13 bits of the key times the golden
// ratio), so that their run wraps round the table's end.
std::vector<uint64_t> keysAtTheTableEnd(std::size_t n) {
    std::vector<uint64_t> keys;
    for (uint64_t k = 1; keys.size() < n; ++k)
        if (((k * 0x9E3779B97F4A7C15ull) >> 51) >= 8190) keys.push_back(k);
    return keys;
}

TEST(KeyAnswers, HoldsWhatAnOrderedMapHolds) {
    struct Case {
        const char* what;
        std::size_t reserved;
        bool clustered;  // 300 of the keys share two home slots at the table's end
    };
    const Case cases[] = {{"spread keys, grown step by step", 0, false},
                          {"spread keys, reserved", 5000, false},
                          {"a cluster wrapping round the end", 0, true}};
    const std::vector<uint64_t> cluster = keysAtTheTableEnd(400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pqservice::KeyAnswers table;
        std::map<uint64_t, bool> reference;
        table.reserve(c.reserved);
        table.set(0, true);
        reference[0] = true;
        std::mt19937_64 random(7);
        for (uint64_t i = 0; i < 3000; ++i) {
            // Repeated keys replace their answers.
            const uint64_t key = c.clustered && i % 10 == 0 ? cluster[random() % 300] : random() % 4000 + 1;
            const bool answer = random() % 2 == 0;
            table.set(key, answer);
            reference[key] = answer;
        }
        expectSame(table, reference);
        // Keys never stored are not held.
        for (std::size_t i = 300; i < 400; ++i) EXPECT_FALSE(table.contains(cluster[i])) << cluster[i];
        EXPECT_FALSE(table.contains(4001));
    }
}

TEST(KeyAnswers, AnEmptyTableHoldsNothingNotEvenTheKeyZero) {
    pqservice::KeyAnswers table;
    bool answer = true;
    EXPECT_FALSE(table.find(0, answer));
    EXPECT_FALSE(table.contains(42));
    table.set(0, false);
    EXPECT_TRUE(table.find(0, answer));
    EXPECT_FALSE(answer);
    EXPECT_FALSE(table.contains(42));
    EXPECT_EQ(table.size(), 1u);
}

}  // namespace
}  // namespace pqtest
