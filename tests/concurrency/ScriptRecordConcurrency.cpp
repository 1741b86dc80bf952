// A catalogue script that writes the records getCategory hands it while
// other threads ask the futures product test, which reads the catalogue's
// own record of the category. The script's writes stay in its copies: every
// answer holds and, under ThreadSanitizer, no write meets a read.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/plugin/CppCategory/CppCategory.h"
#include "host/vkbase/TraderCenter.h"
#include "tests/support/CatalogueAccess.h"

namespace {

using pqtest::Access;

#if defined(__SANITIZE_THREAD__)
const int kRounds = 300;
#else
const int kRounds = 3000;
#endif
const int kReaders = 4;

class ScriptRecordConcurrency : public pqtest::CatalogueTest {};

TEST_F(ScriptRecordConcurrency, AScriptWritingItsRecordsChangesNoAnswerOfOtherThreads) {
    loadScript(R"lua(
function scribble(round)
    local c = getCategory(2101)
    c.m_strDescription = (round % 2 == 0) and 'IC' or 'IF'
    c.m_strName = 'renamed ' .. round
    return getCategory(2101).m_strDescription
end
)lua");
    Access::addCategory(cat(), 2101, "IF products", "IF", pqservice::ZV_CST_SYSTEM, pqservice::ZV_CTT_FUTURE);
    for (const char* code : {"IF2406", "IC2406"}) {
        pqservice::CInstrumentDetailPtr future(new pqservice::CInstrumentDetail());
        future->ExchangeID = "CFFEX";
        future->InstrumentID = code;
        future->ProductCode = std::string(code, 2);
        dataCenter()->addInstrument(future);
    }

    std::atomic<bool> stop(false);
    std::atomic<int> wrong(0);
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                if (!cat().isStockInCategoryForTS("CFFEX", "IF2406", "", 2101)) ++wrong;
                if (cat().isStockInCategoryForTS("CFFEX", "IC2406", "", 2101)) ++wrong;
                if (cat().getCategory(2101)->m_strName != "IF products") ++wrong;
            }
        });
    }
    int refused = 0;
    for (int round = 0; round < kRounds; ++round)
        if (eval("return scribble(" + std::to_string(round) + ")") != "IF") ++refused;
    stop.store(true);
    for (std::thread& t : readers) t.join();

    EXPECT_EQ(refused, 0);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(cat().getCategory(2101)->m_strDescription, "IF");
}

}  // namespace
