// The item centre's queries on many threads while deltas arrive: no data
// race, records once handed out never change, every instrument filed once.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/plugin/CategoryItemCenter/CategoryItemCenter.h"
#include "base/plugin/CppCategory/CppCategory.h"
#include "host/records/Records.h"
#include "host/utils/Log.h"
#include "host/utils/Singleton.h"
#include "host/vkbase/TraderCenter.h"
#include "tests/support/ServiceFolder.h"

namespace {

using namespace pqservice;

boost::shared_ptr<CCategoryInfo> systemCategory(int id, int tradeType, const std::string& description = "") {
    boost::shared_ptr<CCategoryInfo> c(new CCategoryInfo());
    c->m_nCategoryId = id;
    c->m_eSysType = ZV_CST_SYSTEM;
    c->m_eTradeType = static_cast<EZvCategoryTradeType>(tradeType);
    c->m_strDescription = description;
    return c;
}

boost::shared_ptr<CInstrumentDetail> instrument(const std::string& market, const std::string& code) {
    boost::shared_ptr<CInstrumentDetail> i(new CInstrumentDetail());
    i->ExchangeID = market;
    i->InstrumentID = code;
    i->InstrumentName = market + " " + code;
    return i;
}

std::string sixDigits(int n) {
    std::string text = std::to_string(n);
    return std::string(6 - text.size(), '0') + text;
}

class ItemCenterConcurrency : public ::testing::Test {
protected:
    void SetUp() override {
        pqtest::resetHost();
        utils::CSingletonT<CppCategory>::release();
        utils::CSingletonT<CategoryItemCenter>::release();
        // The delta log lines are not what this test looks at.
        utils::CLogCenter::instance()->setLogEnabled(false);
    }
    void TearDown() override {
        utils::CLogCenter::instance()->setLogEnabled(true);
        utils::CSingletonT<CategoryItemCenter>::release();
        utils::CSingletonT<CppCategory>::release();
        pqtest::resetHost();
    }
};

TEST_F(ItemCenterConcurrency, QueriesWhileDeltasArrive) {
    CppCategory* catalogue = utils::CSingletonT<CppCategory>::instance();
    for (const auto& c : {systemCategory(1001, 0), systemCategory(1101, 0), systemCategory(1002, 0),
                          systemCategory(1003, 0)}) {
        catalogue->updateCategory(c);
    }
    boost::shared_ptr<CDataCenter> dataCenter = TraderCenter::instance()->getDataCenter();
    for (int i = 0; i < 300; ++i) {
        dataCenter->addInstrument(instrument("SH", sixDigits(600000 + i)));
        dataCenter->addInstrument(instrument("SZ", sixDigits(i)));
    }
    CategoryItemCenter* center = utils::CSingletonT<CategoryItemCenter>::instance();
    center->init();

    // Two writers bring the same new instruments in different batches.
    const int kNew = 400;
    std::vector<std::vector<boost::shared_ptr<CInstrumentDetail>>> batches[2];
    for (int w = 0; w < 2; ++w) {
        for (int first = 0; first < kNew; first += 10 + w * 7) {
            std::vector<boost::shared_ptr<CInstrumentDetail>> batch;
            for (int i = first; i < std::min(kNew, first + 10 + w * 7); ++i) {
                batch.push_back(instrument(i % 2 ? "SZ" : "SH", sixDigits(i % 2 ? 1000 + i : 601000 + i)));
            }
            batches[w].push_back(batch);
        }
    }

    std::atomic<int> writersLeft(2);
    std::atomic<long> changedRecords(0), badPairs(0), queries(0);
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w) {
        threads.emplace_back([&, w] {
            for (const auto& batch : batches[w]) center->updateItemsDelta("SH", batch);
            --writersLeft;
        });
    }
    for (int r = 0; r < 6; ++r) {
        threads.emplace_back([&, r] {
            std::vector<std::pair<boost::shared_ptr<CategoryItemInfo>, std::size_t>> seen;
            unsigned n = static_cast<unsigned>(r);
            do {
                for (int id : {1001, 1101, 1002, 1003}) {
                    for (const auto& record : center->getCategoryItems(id)) {
                        if (record->m_vecCodes.size() != record->m_vecNames.size()) ++changedRecords;
                        std::size_t length = 0;
                        for (const auto& code : record->m_vecCodes) length += code.size();
                        seen.push_back(std::make_pair(record, length));
                    }
                }
                for (int k = 0; k < 50; ++k, ++n) {
                    int i = static_cast<int>(n % (kNew + 300));
                    std::string code = sixDigits(i % 2 ? 1000 + i : 601000 + i);
                    for (const auto& pair : center->getCategoryInfos(code)) {
                        if (!pair.first || pair.second.empty()) ++badPairs;
                    }
                    ++queries;
                }
            } while (writersLeft.load() > 0);
            // A record once handed out is never changed.
            for (const auto& entry : seen) {
                std::size_t length = 0;
                for (const auto& code : entry.first->m_vecCodes) length += code.size();
                if (length != entry.second) ++changedRecords;
            }
        });
    }
    for (auto& t : threads) t.join();

    EXPECT_EQ(changedRecords.load(), 0);
    EXPECT_EQ(badPairs.load(), 0);
    EXPECT_GT(queries.load(), 0);
    // Every new instrument filed once, under its own market.
    std::map<std::string, std::size_t> counts;
    for (const auto& record : center->getCategoryItems(1001)) counts[record->m_strMarket] = record->m_vecCodes.size();
    EXPECT_EQ(counts["SH"], 300u + kNew / 2);
    EXPECT_EQ(counts["SZ"], 300u + kNew / 2);
    for (int i = 0; i < kNew; ++i) {
        std::string code = sixDigits(i % 2 ? 1000 + i : 601000 + i);
        // 1001, 1101 and the A-share category of its market.
        EXPECT_EQ(center->getCategoryInfos(code).size(), 3u) << code;
    }
}

}  // namespace
