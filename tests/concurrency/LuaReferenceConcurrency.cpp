// The reference-data stores of the script category service under concurrent
// getters, clears and reloads. Readers check every answer they get; the test
// must finish with right answers and pass under ThreadSanitizer.
//   * getter threads: the cached number and text getters, the issue data and
//     issue names, stock details, A/H pairs and volumes, strategy ids, bond
//     issuers;
//   * a clearing thread: the double and string caches;
//   * a loading thread: the A/H loaders, the stock details, the bond issuers
//     and the interbank loaders (whose host services take their own locks).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/plugin/LuaCategory/LuaCategory.h"
#include "host/utils/Log.h"
#include "host/utils/MySQLConf.h"
#include "host/utils/Singleton.h"
#include "tests/support/ServiceFolder.h"

namespace {

const int kCodes = 12;
const int kRounds = 30;

std::string codeOf(int i) { return std::to_string(100000 + i); }

const char* const kScript = R"LUA(
function initLuaCategory(param) end
function writeBondInfo(list, param) end
function queryThirdCategory(first, last, param) return StringVector() end
function getDuration(market, code) return code end
function getBondRemainYear(market, code) return code .. '.5' end
function getStartTradeDate(market, code) return 'D' .. code end
function getIssueId(market, code) return 'I' .. code end
function getIssueName(market, code) return 'N' .. code end
function getStrategyId(n) return 'S' .. n end
local pairsText = '{"AtoH":["SH100000","HK|00001"],"HtoA":["HK00001","SH|100000"]}'
function queryHGTVersusStock(param) return pairsText end
function queryAHShareInfo(param) return '{"AHStockFloatVol":["SH100000",5],"AHStockTotalVol":["SH100000",9]}' end
function queryStockDetails(param)
  local v = StringVector()
  for i = 0, 11 do
    v:push_back('{"Market":"SH","Code":"' .. (100000 + i) .. '","Name":"n' .. i .. '","IndustryID":"I' .. i
      .. '","IndustryName":"ind' .. i .. '"}')
  end
  return v
end
function queryBondIssuerInfos(param) return '{"data":[{"IssuerID":"A","NetProfit":1}]}' end
function queryIBankExtraInfos(param) return '{"data":[{"BondCode":"240001","ExtraValue":7}]}' end
function queryBondInfoDetail(param, day) return '{"data":[{"ExchangeID":"BANK","InstrumentID":"240001"}]}' end
)LUA";

TEST(LuaReferenceConcurrency, GettersClearsAndReloadsAgree) {
    pqtest::resetHost();
    utils::CSingletonT<pqservice::LuaCategory>::release();
    pqtest::ServiceFolder folder;
    folder.writeCategoryScript(kScript);
    utils::CLogCenter::instance()->setLogEnabled(false);
    pqservice::LuaCategory* service = pqservice::LuaCategory::instance();
    service->setWriteBondIssue(false);
    service->init(utils::CMySQLConf("SQLite3", "", 0, "", "", "unused.db"));
    service->initQuery();

    std::atomic<int> wrong{0};
    std::atomic<bool> stop{false};
    auto check = [&](bool ok) {
        if (!ok) ++wrong;
    };

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                for (int i = 0; i < kCodes; ++i) {
                    const std::string code = codeOf((i + t) % kCodes);
                    double value = 0;
                    check(service->getDuration("SH", code, value) && value == std::stod(code));
                    check(service->getRemainYear("SH", code, value) && value == std::stod(code) + 0.5);
                    std::string text, name;
                    check(service->getStartTradeDate("SH", code, text) && text == "D" + code);
                    check(service->getIssueData("SH", code, text, name) && text == "I" + code && name == "N" + code);
                    if (service->getIssueId2Name("I" + code, name)) check(name == "N" + code);
                    pqservice::CStockDetailPtr detail = service->getStockDetail("SH", code);
                    check(detail && (detail->m_strCode.empty() || detail->m_strCode == code));
                    std::string m, c;
                    check(service->getAHVersusStock("SH100000", m, c) && m == "HGT" && c == "00001");
                    check(service->getAtoHStockVolume("SH", "100000", 2009, value) && value == 9);
                    check(service->getStrategyId(i, text) && text == "S" + std::to_string(i));
                    for (const auto& issuer : service->getBondIssuerInfoById("A")) check(issuer->m_dNetProfit == 1);
                }
            }
        });
    }
    threads.emplace_back([&] {
        while (!stop.load()) {
            service->clearDoubleCache();
            service->clearStringCache();
            std::this_thread::yield();
        }
    });
    threads.emplace_back([&] {
        for (int round = 0; round < kRounds / 3; ++round) {
            service->updateAHVersusStock();
            service->updateAHStockInfo();
            service->setStockDetails();
            service->initBondIssuerInfos();
            service->initBondInfoDetail();
        }
    });
    for (std::size_t i = 0; i < 4; ++i) threads[i].join();
    stop.store(true);
    for (std::size_t i = 4; i < threads.size(); ++i) threads[i].join();

    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(service->getBondIssuerInfoById("A").size(), static_cast<std::size_t>(kRounds / 3));
    utils::CLogCenter::instance()->setLogEnabled(true);
    utils::CSingletonT<pqservice::LuaCategory>::release();
    pqtest::resetHost();
}

}  // namespace
