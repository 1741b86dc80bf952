// A membership question answered while updateInstrumentList adds product
// categories: the answer (no category yet) is not kept once they are there.
#include <gtest/gtest.h>

#include <boost/thread/locks.hpp>
#include <chrono>
#include <thread>
#include <vector>

#include "base/plugin/CppCategory/CppCategory.h"
#include "host/vkbase/TraderCenter.h"
#include "tests/support/CatalogueAccess.h"
#include "tests/support/ServiceFolder.h"

namespace {

using pqservice::CppCategory;
using pqtest::Access;

TEST(InstrumentListMemo, AnAnswerGivenWhileProductsAreAddedIsNotKept) {
    pqtest::resetHost();
    {
        CppCategory cat;
        pqservice::CInstrumentDetailPtr future = pqtest::instrument("CFFEX", "IF2406", "IF");
        pqservice::TraderCenter::instance()->getDataCenter()->addInstrument(future);
        // The first new product category of CFFEX on a catalogue without init.
        const int id = Access::ftBase(cat).at("CFFEX") + 1;

        // The registry is held, so the push empties the memo and then waits.
        boost::unique_lock<pqservice::RecursiveMutex> registry(Access::categoryMutex(cat));
        const uint64_t before = Access::memo(cat).generation();
        std::thread pusher([&] { cat.updateInstrumentList("CFFEX", {future}); });
        while (Access::memo(cat).generation() == before) std::this_thread::yield();
        // Let the emptying finish (it could otherwise still erase the answer
        // below); the fixed code does not depend on it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(cat.isStockInCppCategory("CFFEX", "IF2406", "", id));
        registry.unlock();
        pusher.join();

        ASSERT_TRUE(cat.getCategory(id));
        EXPECT_TRUE(cat.isStockInCppCategory("CFFEX", "IF2406", "", id));
    }
    pqtest::resetHost();
}

}  // namespace
