// The first instance() of a singleton may come from several threads at once
// (the script category service is first asked for by whichever membership
// test needs it): they all get the one object, built once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "host/utils/Singleton.h"

namespace {

std::atomic<int> g_constructions(0);

// A constructor slow enough that racing first calls overlap in it.
class SlowToBuild : public utils::CSingletonT<SlowToBuild> {
public:
    SlowToBuild() {
        g_constructions.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};

TEST(SingletonCreation, RacingFirstCallsBuildOneObject) {
    const int kThreads = 8;
    for (int round = 0; round < 3; ++round) {
        g_constructions.store(0);
        std::atomic<bool> go(false);
        std::vector<SlowToBuild*> seen(kThreads, nullptr);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                while (!go.load()) std::this_thread::yield();
                seen[i] = SlowToBuild::instance();
            });
        }
        go.store(true);
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(g_constructions.load(), 1) << "round " << round;
        for (SlowToBuild* p : seen) EXPECT_EQ(p, SlowToBuild::instance());
        // Released, the next first call builds a fresh object.
        SlowToBuild::release();
        EXPECT_FALSE(SlowToBuild::exists());
    }
}

}  // namespace
