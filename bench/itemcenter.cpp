// The category item centre: a rebuild (init) over generated instrument
// universes of 10,000, 20,000 and 40,000 instruments spread over the market
// vocabulary, against every system category of the catalogue, and the code
// query getCategoryInfos on the largest universe, through the code position
// index and through a scan of the lists.
//
// Counters of BM_Init: ns_per_pair (time per (instrument, category) pair
// examined), pairs, ratio (time of this size over the time of half the size,
// when that size ran before in this process), peak_rss_MB (VmHWM of the
// process) and centre_heap_MB (heap held by the built lists).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/plugin/CategoryItemCenter/CategoryItemCenter.h"
#include "base/plugin/CppCategory/CppCategory.h"
#include "host/records/Records.h"
#include "host/utils/Log.h"
#include "host/utils/MySQLConf.h"
#include "host/utils/Singleton.h"
#include "host/vkbase/TraderCenter.h"
#include "host/vkbase/VkBase.h"

namespace {

using namespace pqservice;

class ItemCenterBench : public CategoryItemCenter {
public:
    using CategoryItemCenter::scanCategoryInfos;
};

// One kind of instrument: a market, code prefixes of a fixed code length, and
// what the record carries.
struct InstrumentKind {
    const char* market;
    int weight;                        // share of the universe, per mille
    std::vector<std::string> prefixes;
    int length;                        // 0: futures-style code (product + month)
    int type = 0;                      // InstrumentType; 5 on a share of the connect codes
    const char* abroadExchange = "";
    bool option = false;               // futures option code
};

const std::vector<InstrumentKind>& kinds() {
    static const std::vector<InstrumentKind> k = {
        {"SH", 250, {"600", "601", "603", "605", "688", "510", "512", "010", "122", "113", "204", "205", "730", "700"}, 6},
        {"SZ", 250, {"000", "001", "002", "003", "300", "301", "159", "161", "111", "123", "080", "070"}, 6},
        {"BJ", 25, {"43", "83", "87", "920", "889"}, 6},
        {"NEEQ", 40, {"43", "83", "87", "400", "420"}, 6},
        {"HGT", 40, {"0", "99"}, 5, 5},
        {"SGT", 35, {"0", "88"}, 5, 5},
        {"HK", 30, {"0", "1"}, 5},
        {"SHO", 35, {"1000"}, 8},
        {"SZO", 25, {"9000"}, 8},
        {"SHFE", 30, {"cu", "al", "zn", "au", "ag", "rb"}, 0},
        {"DCE", 25, {"m", "y", "p", "c", "i", "j"}, 0},
        {"CZCE", 20, {"SR", "CF", "TA", "MA", "RM"}, 0},
        {"CFFEX", 15, {"IF", "IC", "IH", "T", "TF"}, 0},
        {"INE", 10, {"sc", "nr", "lu"}, 0},
        {"GFEX", 10, {"si", "lc"}, 0},
        {"SHFE", 20, {"cu", "au", "ag"}, 0, 0, "", true},
        {"DCE", 15, {"m", "i"}, 0, 0, "", true},
        {"CZCE", 10, {"SR", "CF"}, 0, 0, "", true},
        {"OF", 20, {"ES", "NQ", "CL", "GC"}, 0, 0, "CME"},
        {"SGE", 10, {"Au", "Ag", "Pt"}, 0},
        {"BANK", 40, {"2100", "2102", "2103", "1100", "R0", "DR"}, 6},
        {"CFETS", 10, {"USD", "EUR"}, 0},
        {"OTC", 15, {"S", "T"}, 6},
        {"07", 5, {"D"}, 6},
        {"WSS", 5, {"W"}, 6},
        {"SOTC", 10, {"X"}, 6},
    };
    return k;
}

// A code of the kind: prefix, then the serial in the remaining digits (or a
// month and strike for futures forms). Unique per (kind, serial).
std::string makeCode(const InstrumentKind& kind, int serial, std::string& product) {
    const std::string& prefix = kind.prefixes[serial % kind.prefixes.size()];
    int n = serial / static_cast<int>(kind.prefixes.size());
    product = prefix;
    char buffer[64];
    if (kind.length == 0) {
        if (kind.option) {
            std::snprintf(buffer, sizeof buffer, "%s%04dC%d", prefix.c_str(), 2401 + n % 12, 1000 + n / 12 * 10);
        } else {
            std::snprintf(buffer, sizeof buffer, "%s%04d", prefix.c_str(), 2401 + n % 12 + (n / 12) * 100);
        }
        return buffer;
    }
    int digits = kind.length - static_cast<int>(prefix.size());
    std::snprintf(buffer, sizeof buffer, "%s%0*d", prefix.c_str(), digits, n);
    return buffer;
}

std::vector<CInstrumentDetailPtr> makeUniverse(int size) {
    std::vector<CInstrumentDetailPtr> universe;
    universe.reserve(size);
    int total = 0;
    for (const auto& kind : kinds()) total += kind.weight;
    int made = 0;
    for (std::size_t k = 0; k < kinds().size(); ++k) {
        const InstrumentKind& kind = kinds()[k];
        int count = k + 1 == kinds().size() ? size - made : static_cast<int>(static_cast<long>(size) * kind.weight / total);
        for (int serial = 0; serial < count; ++serial) {
            CInstrumentDetailPtr i(new CInstrumentDetail());
            std::string product;
            i->ExchangeID = kind.market;
            i->InstrumentID = makeCode(kind, serial, product);
            i->InstrumentName = std::string(kind.market) + " instrument " + std::to_string(serial);
            i->InstrumentType = kind.type != 0 && serial % 3 == 0 ? kind.type : 0;
            if (kind.length == 0) i->ProductCode = product;
            i->AbroadExchangeID = kind.abroadExchange;
            universe.push_back(i);
        }
        made += count;
    }
    return universe;
}

// The catalogue as start-up builds it: the fixed system categories (there is
// no script here, so the script-fed kinds stay empty), and one futures
// product category per product of the universe, as the product loaders
// register them (new futures ids from 60002, futures-option ids from 4102).
void buildCatalogue(const std::vector<CInstrumentDetailPtr>& universe) {
    utils::CSingletonT<CppCategory>::release();
    CppCategory* catalogue = utils::CSingletonT<CppCategory>::instance();
    catalogue->init(utils::CMySQLConf(), -1, -1);
    std::map<std::string, int> futures, options;
    for (const auto& i : universe) {
        if (i->ProductCode.empty()) continue;
        if (isFutureOptionCode(i)) {
            options.insert(std::make_pair(i->ProductCode, 0));
        } else {
            futures.insert(std::make_pair(i->ProductCode, 0));
        }
    }
    auto add = [&](int id, const std::string& product, EZvCategoryTradeType tradeType) {
        boost::shared_ptr<CCategoryInfo> c(new CCategoryInfo());
        c->m_nCategoryId = id;
        c->m_strName = product;
        c->m_strDescription = product;
        c->m_eSysType = ZV_CST_SYSTEM;
        c->m_eTradeType = tradeType;
        catalogue->updateCategory(c);
    };
    int id = 60002;
    for (const auto& p : futures) add(id++, p.first, ZV_CTT_FUTURE);
    id = 4102;
    for (const auto& p : options) add(id++, p.first, ZV_CTT_FUTURE_OPTION);
}

int systemCategoryCount() {
    int count = 0;
    for (const auto& entry : utils::CSingletonT<CppCategory>::instance()->getCategories()) {
        if (entry.second && entry.second->m_eSysType == ZV_CST_SYSTEM) ++count;
    }
    return count;
}

void loadHost(const std::vector<CInstrumentDetailPtr>& universe) {
    TraderCenter::reset();
    boost::shared_ptr<CDataCenter> dataCenter = TraderCenter::instance()->getDataCenter();
    for (const char* market : {"SH", "SZ", "BJ", "HGT", "SGT", "SHFE", "DCE", "CZCE", "CFFEX", "BANK"}) {
        CMarketInfoPtr info(new CMarketInfo());
        info->m_strMarket = market;
        info->m_strName = std::string(market) + " market";
        dataCenter->setMarketInfo(info);
    }
    for (const auto& i : universe) dataCenter->addInstrument(i);
}

long peakRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmHWM:") == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

std::map<int, double> g_secondsPerInit;

void BM_Init(benchmark::State& state) {
    utils::CLogCenter::instance()->setLogEnabled(false);
    const int size = static_cast<int>(state.range(0));
    std::vector<CInstrumentDetailPtr> universe = makeUniverse(size);
    loadHost(universe);
    buildCatalogue(universe);
    const int categories = systemCategoryCount();
    long examined = 0;  // instruments parsed, connect copies included
    for (const auto& i : universe) {
        examined += 1;
        if (i->InstrumentType == 5 && (i->ExchangeID == "HGT" || i->ExchangeID == "SGT")) examined += 1;
    }
    const double pairs = static_cast<double>(examined) * categories;

    double seconds = 0;
    std::size_t heapBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Every run asks the catalogue afresh.
        utils::CSingletonT<CppCategory>::instance()->clearCategoryCache(-1);
        std::size_t before = mallinfo2().uordblks;
        auto* center = new CategoryItemCenter();
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        center->init();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        heapBytes = mallinfo2().uordblks - before;
        benchmark::DoNotOptimize(center->getCategoryItems(1001).size());
        delete center;
        state.ResumeTiming();
    }
    const double perInit = seconds / static_cast<double>(state.iterations());
    g_secondsPerInit[size] = perInit;
    state.counters["categories"] = categories;
    state.counters["pairs"] = pairs;
    state.counters["ns_per_pair"] = perInit * 1e9 / pairs;
    auto half = g_secondsPerInit.find(size / 2);
    if (half != g_secondsPerInit.end()) state.counters["ratio"] = perInit / half->second;
    state.counters["peak_rss_MB"] = peakRssKb() / 1024.0;
    state.counters["centre_heap_MB"] = heapBytes / (1024.0 * 1024.0);
    utils::CLogCenter::instance()->setLogEnabled(true);
}
BENCHMARK(BM_Init)->Arg(10000)->Arg(20000)->Arg(40000)->Iterations(3)->Unit(benchmark::kMillisecond);

// The 40,000 universe, built once for the query benchmarks.
struct QueryUniverse {
    ItemCenterBench center;
    std::vector<std::string> codes;
    QueryUniverse() {
        utils::CLogCenter::instance()->setLogEnabled(false);
        std::vector<CInstrumentDetailPtr> universe = makeUniverse(40000);
        loadHost(universe);
        buildCatalogue(universe);
        center.init();
        for (const auto& i : universe) codes.push_back(i->InstrumentID);
        utils::CLogCenter::instance()->setLogEnabled(true);
    }
};

QueryUniverse& queryUniverse() {
    static QueryUniverse* u = new QueryUniverse();
    return *u;
}

// A Shanghai A share: listed in many categories, on the busiest market.
const char* const kBusyCode = "600000";

void BM_GetCategoryInfos_Index(benchmark::State& state) {
    QueryUniverse& u = queryUniverse();
    std::size_t pairs = 0;
    for (auto _ : state) {
        auto infos = u.center.getCategoryInfos(kBusyCode);
        pairs = infos.size();
        benchmark::DoNotOptimize(infos.data());
    }
    state.counters["pairs"] = static_cast<double>(pairs);
}
BENCHMARK(BM_GetCategoryInfos_Index)->Unit(benchmark::kMicrosecond);

void BM_GetCategoryInfos_Scan(benchmark::State& state) {
    QueryUniverse& u = queryUniverse();
    std::size_t pairs = 0;
    for (auto _ : state) {
        auto infos = u.center.scanCategoryInfos(kBusyCode);
        pairs = infos.size();
        benchmark::DoNotOptimize(infos.data());
    }
    state.counters["pairs"] = static_cast<double>(pairs);
}
BENCHMARK(BM_GetCategoryInfos_Scan)->Unit(benchmark::kMicrosecond);

// Every code of the universe in turn: the mean over all codes.
void BM_GetCategoryInfos_IndexAllCodes(benchmark::State& state) {
    QueryUniverse& u = queryUniverse();
    std::size_t n = 0;
    for (auto _ : state) {
        auto infos = u.center.getCategoryInfos(u.codes[n++ % u.codes.size()]);
        benchmark::DoNotOptimize(infos.data());
    }
}
BENCHMARK(BM_GetCategoryInfos_IndexAllCodes)->Unit(benchmark::kMicrosecond);

void BM_GetCategoryInfos_ScanAllCodes(benchmark::State& state) {
    QueryUniverse& u = queryUniverse();
    std::size_t n = 0;
    for (auto _ : state) {
        auto infos = u.center.scanCategoryInfos(u.codes[n++ % u.codes.size()]);
        benchmark::DoNotOptimize(infos.data());
    }
}
BENCHMARK(BM_GetCategoryInfos_ScanAllCodes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
