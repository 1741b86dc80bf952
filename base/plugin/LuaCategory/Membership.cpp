// Script-defined categories: the membership test with its memo, the updates
// of a category, the list of the ids that the script defines, and the clears.
#include <algorithm>
#include <boost/thread/locks.hpp>
#include <stdexcept>
#include <string>

#include "common/JsonList.h"
#include "host/utils/Bson.h"
#include "host/utils/BsonNumbers.h"
#include "host/utils/Markets.h"
#include "host/utils/Text.h"
#include "host/vkbase/TraderCenter.h"
#include "base/plugin/ReadAhead.h"
#include "ScriptProcedures.h"

namespace pqservice {

namespace {

// Failed reads of this thread (see failedReadCount).
thread_local uint64_t t_nFailedReads = 0;

const char* const kOpBatch = "pqservice::LuaCategory::askLuaCategoryBatch";
const char* const kBatchFunction = "isStocksInLuaCategory";

using luacategory::batchable;
using luacategory::batchTexts;

// The instrument's texts that a batch carries can all be carried.
bool textsBatchable(const CInstrumentDetail& instrument) {
    return batchable(instrument.ExchangeID) && batchable(instrument.InstrumentID) &&
           batchable(instrument.InstrumentName);
}

// The answers of a batch: one "1" or "0" per instrument asked, or the call
// has no answer.
void checkBatchAnswers(const std::string& answers, std::size_t count) {
    if (answers.size() != count || answers.find_first_not_of("01") != std::string::npos)
        throw std::runtime_error("the batch answers are not one 1 or 0 per instrument");
}

}  // namespace

// The instruments of one market that a batch asks, in the list's order, with
// their positions in the list; and the script's answers, one '1' or '0' each.
struct LuaCategory::MarketBatch {
    const std::string* market = nullptr;  // in the BatchList's names
    std::vector<const CInstrumentDetail*> instruments;
    std::vector<std::size_t> positions;
    std::string answers;
};

void LuaCategory::noteFailedRead() { ++t_nFailedReads; }

uint64_t LuaCategory::failedReadCount() { return t_nFailedReads; }

bool LuaCategory::isStockInLuaCategory(const std::string& market, const std::string& code, const std::string& name,
                                       int id) {
    return luaCategoryAnswer(market, code, name, id) == MembershipAnswer::Yes;
}

// Inline: the hit path of both luaCategoryAnswer, without a call between.
inline MembershipAnswer LuaCategory::memoOrScriptAnswer(const std::string& market, const std::string& code,
                                                        const std::string& name, int id, uint64_t key) {
    uint64_t seen = 0;
    {
        SharedLock lock(m_categoryCacheMutex);
        auto category = m_mapCategoryCache.find(id);
        bool answer = false;
        if (category != m_mapCategoryCache.end() && category->second.find(key, answer)) return membershipOf(answer);
        seen = m_nCategoryCacheGeneration;
    }
    return askLuaCategoryScript(market, code, name, id, key, seen);
}

MembershipAnswer LuaCategory::luaCategoryAnswer(const std::string& market, const std::string& code,
                                                const std::string& name, int id) {
    return memoOrScriptAnswer(market, code, name, id, stockKey(market, code));
}

MembershipAnswer LuaCategory::luaCategoryAnswer(const std::string& market, const std::string& code,
                                                const std::string& name, int id, uint64_t key) {
    return memoOrScriptAnswer(market, code, name, id, key);
}

// The memo miss, out of the hit path: runs the script and stores its answer
// unless the memo was cleared since `seen`.
MembershipAnswer LuaCategory::askLuaCategoryScript(const std::string& market, const std::string& code,
                                                   const std::string& name, int id, uint64_t key, uint64_t seen) {
    bool answer = false;
    const script::LogSite site = PQ_LOG_SITE(luacategory::kOpIsStockInLuaCategory);
    const script::Failure failure = script::namedFailure("[lua] run lua func [isStockInLuaCategory] error, %1%",
                                                         "[lua] run lua func [isStockInLuaCategory] unknown error");
    ScriptOutcome outcome = namedCall(site, failure, [&](lua_State* L) {
        answer = script::callResult<bool>(L, "isStockInLuaCategory", market, code, name, id);
        if (!answer && (utils::isBJMarket(market) || utils::isNew3BoardMarket(market))) {
            boost::shared_ptr<CDataCenter> dataCenter = TraderCenter::instance()->getDataCenter();
            CInstrumentDetailPtr instrument = dataCenter ? dataCenter->getInstrument(market, code) : CInstrumentDetailPtr();
            if (instrument && !instrument->SecondCode.empty()) {
                answer = script::callResult<bool>(L, "isStockInLuaCategory", market, instrument->SecondCode, name, id);
            }
        }
        return true;
    });
    // A failed call, or no state, is no answer: nothing is stored.
    if (outcome != ScriptOutcome::Done) return MembershipAnswer::Unknown;

    {
        ExclusiveLock lock(m_categoryCacheMutex);
        if (m_nCategoryCacheGeneration == seen) m_mapCategoryCache[id].set(key, answer);
    }
    return membershipOf(answer);
}

bool LuaCategory::askLuaCategoryBatch(int id, const std::vector<CInstrumentDetailPtr>& instruments) {
    std::vector<const CInstrumentDetail*> list;
    list.reserve(instruments.size());
    for (const CInstrumentDetailPtr& instrument : instruments) list.push_back(instrument.get());
    return askLuaCategoryBatch(std::vector<int>{id}, list);
}

bool LuaCategory::askLuaCategoryBatch(const std::vector<int>& ids,
                                      const std::vector<const CInstrumentDetail*>& instruments,
                                      BatchAnswers* answers) {
    if (answers != nullptr) answers->clear();
    BatchList list(instruments);
    for (int id : ids) {
        std::string* column = answers != nullptr ? &answers->column(id, instruments.size()) : nullptr;
        if (!askBatchOfCategory(id, list, column)) return false;
    }
    return true;
}

LuaCategory::BatchList::BatchList(const std::vector<const CInstrumentDetail*>& list)
    : instruments(list), keys(list.size(), 0), markets(list.size(), kNoMarket) {
    uint32_t last = kNoMarket;  // the market of the instrument before
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The records are spread over the heap: the one kReadAhead places
        // ahead is asked for early (its market, code and name).
        if (i + kReadAhead < list.size() && list[i + kReadAhead] != nullptr) readAhead(list[i + kReadAhead]);
        const CInstrumentDetail* instrument = list[i];
        // An instrument whose texts hold a NUL byte is left to the single test.
        if (instrument == nullptr || !textsBatchable(*instrument)) continue;
        keys[i] = stockKey(instrument->ExchangeID, instrument->InstrumentID);
        // A list of the host's instruments comes market by market: the
        // market before is tried first.
        if (last == kNoMarket || marketNames[last] != instrument->ExchangeID) {
            last = static_cast<uint32_t>(std::find(marketNames.begin(), marketNames.end(), instrument->ExchangeID) -
                                         marketNames.begin());
            if (last == marketNames.size()) marketNames.push_back(instrument->ExchangeID);
        }
        markets[i] = last;
    }
}

bool LuaCategory::askBatchOfCategory(int id, const BatchList& list, std::string* column) {
    // The instruments the memo does not hold, by market (in the list's
    // order within each).
    std::vector<MarketBatch> batches(list.marketNames.size());
    std::size_t count = 0;
    uint64_t seen = 0;
    {
        SharedLock lock(m_categoryCacheMutex);
        auto category = m_mapCategoryCache.find(id);
        const KeyAnswers* held = category != m_mapCategoryCache.end() ? &category->second : nullptr;
        for (std::size_t i = 0; i < list.instruments.size(); ++i) {
            if (list.markets[i] == BatchList::kNoMarket) continue;
            bool answer = false;
            if (held != nullptr && held->find(list.keys[i], answer)) {
                if (column != nullptr) (*column)[i] = answer ? '1' : '0';
                continue;
            }
            MarketBatch& batch = batches[list.markets[i]];
            batch.instruments.push_back(list.instruments[i]);
            batch.positions.push_back(i);
            ++count;
        }
        seen = m_nCategoryCacheGeneration;
    }
    if (count == 0) return true;
    // The markets in the order of their names.
    for (std::size_t m = 0; m < batches.size(); ++m) batches[m].market = &list.marketNames[m];
    batches.erase(std::remove_if(batches.begin(), batches.end(),
                                 [](const MarketBatch& batch) { return batch.instruments.empty(); }),
                  batches.end());
    std::sort(batches.begin(), batches.end(),
              [](const MarketBatch& a, const MarketBatch& b) { return *a.market < *b.market; });

    bool batched = true;
    const script::LogSite site = PQ_LOG_SITE(kOpBatch);
    const script::Failure failure = script::namedFailure("[lua] run lua func [isStocksInLuaCategory] error, %1%",
                                                         "[lua] run lua func [isStocksInLuaCategory] unknown error");
    ScriptOutcome outcome = namedCall(site, failure, [&](lua_State* L) {
        boost::shared_ptr<CDataCenter> dataCenter;
        for (MarketBatch& batch : batches) {
            const std::string& market = *batch.market;
            const std::vector<const CInstrumentDetail*>& list = batch.instruments;
            std::string& marketAnswers = batch.answers;
            batched = script::callResultIfDefined<std::string>(
                L, kBatchFunction, marketAnswers, id, market, static_cast<int>(list.size()),
                batchTexts(list.size(), [&](std::size_t i) -> const std::string& { return list[i]->InstrumentID; }),
                batchTexts(list.size(), [&](std::size_t i) -> const std::string& { return list[i]->InstrumentName; }));
            if (!batched) return true;
            checkBatchAnswers(marketAnswers, list.size());
            if (!utils::isBJMarket(market) && !utils::isNew3BoardMarket(market)) continue;
            // The false answers of Beijing and New Third Board instruments,
            // asked again with the second code (the single test's rule).
            std::vector<std::size_t> again;
            std::vector<const std::string*> againCodes, againNames;
            std::vector<CInstrumentDetailPtr> held;
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (marketAnswers[i] == '1') continue;
                if (!dataCenter) dataCenter = TraderCenter::instance()->getDataCenter();
                CInstrumentDetailPtr instrument =
                    dataCenter ? dataCenter->getInstrument(market, list[i]->InstrumentID) : CInstrumentDetailPtr();
                if (!instrument || instrument->SecondCode.empty()) continue;
                if (!batchable(instrument->SecondCode)) {
                    // Asked alone, as the single test asks it.
                    if (script::callResult<bool>(L, "isStockInLuaCategory", market, instrument->SecondCode,
                                                 list[i]->InstrumentName, id))
                        marketAnswers[i] = '1';
                    continue;
                }
                held.push_back(instrument);
                again.push_back(i);
                againCodes.push_back(&instrument->SecondCode);
                againNames.push_back(&list[i]->InstrumentName);
            }
            if (again.empty()) continue;
            const std::string second = script::callResult<std::string>(
                L, kBatchFunction, id, market, static_cast<int>(again.size()),
                batchTexts(again.size(), [&](std::size_t k) -> const std::string& { return *againCodes[k]; }),
                batchTexts(again.size(), [&](std::size_t k) -> const std::string& { return *againNames[k]; }));
            checkBatchAnswers(second, again.size());
            for (std::size_t k = 0; k < again.size(); ++k)
                if (second[k] == '1') marketAnswers[again[k]] = '1';
        }
        return true;
    });
    // A failed call, or no state, is no answer: nothing is stored.
    if (outcome != ScriptOutcome::Done) return false;
    // A script without the batch function: the single test asks.
    if (!batched) return true;
    bool stored = false;
    {
        ExclusiveLock lock(m_categoryCacheMutex);
        if (m_nCategoryCacheGeneration == seen) {
            KeyAnswers& memo = m_mapCategoryCache[id];
            memo.reserve(memo.size() + count);
            for (const MarketBatch& batch : batches)
                for (std::size_t i = 0; i < batch.positions.size(); ++i)
                    memo.set(list.keys[batch.positions[i]], batch.answers[i] == '1');
            stored = true;
        }
    }
    if (column == nullptr) return true;
    // A clear overtook the batch: it wins over the answers held before it
    // too.
    if (!stored) {
        column->assign(column->size(), '\0');
        return true;
    }
    for (const MarketBatch& batch : batches)
        for (std::size_t i = 0; i < batch.positions.size(); ++i) (*column)[batch.positions[i]] = batch.answers[i];
    return true;
}

// { "key" : [ "a", "b" ], "other" : [] } in key order, the layout of the BSON
// library's strict JSON writer; an empty map gives {}.
std::string LuaCategory::buildGroupJson(const std::map<std::string, std::vector<std::string>>& groups) {
    if (groups.empty()) return "{}";
    std::string json = "{ ";
    bool firstGroup = true;
    for (const auto& group : groups) {
        if (!firstGroup) json += ", ";
        firstGroup = false;
        appendJsonQuotedGbk(json, group.first);
        json += " : ";
        if (group.second.empty()) {
            json += "[]";
            continue;
        }
        json += "[ ";
        for (std::size_t i = 0; i < group.second.size(); ++i) {
            if (i > 0) json += ", ";
            appendJsonQuotedGbk(json, group.second[i]);
        }
        json += " ]";
    }
    json += " }";
    return json;
}

bool LuaCategory::updateSingleCategoryStockGroup(int first, int id,
                                                 const std::map<std::string, std::vector<std::string>>& groups) {
    clearCategoryCache(id);
    const script::LogSite site = PQ_LOG_SITE(luacategory::kOpUpdateSingleCategoryStockGroup);
    const script::Failure failure =
        script::namedFailure("[lua] run lua func [updateSingleCategoryStockGroup] error, %1%",
                             "[lua] run lua func [updateSingleCategoryStockGroup] unknown error");
    ScriptOutcome outcome = namedCall(site, failure, [&](lua_State* L) {
        std::string json = buildGroupJson(groups);
        return noResultCall(L, site, failure, "updateSingleCategoryStockGroup", dbParam(), first, id, json);
    });
    return outcome == ScriptOutcome::Done;
}

bool LuaCategory::reloadCategory(int first, int id) {
    clearCategoryCache(id);
    const script::LogSite site = PQ_LOG_SITE(luacategory::kOpReloadCategory);
    const script::Failure failure = script::namedFailure("[lua] run lua func [reloadCategory] error, %1%",
                                                         "[lua] run lua func [reloadCategory] unknown error");
    ScriptOutcome outcome = namedCall(site, failure, [&](lua_State* L) {
        return noResultCall(L, site, failure, "reloadCategory", dbParam(), first, id);
    });
    return outcome == ScriptOutcome::Done;
}

std::vector<int> LuaCategory::getLuaCategoryIDs() {
    std::vector<int> ids;
    const script::LogSite site = PQ_LOG_SITE(luacategory::kOpGetLuaCategoryIDs);
    const script::Failure failure = script::namedFailure("[lua] run lua func [getLuaCategoryIds] error, %1%",
                                                         "[lua] run lua func [getLuaCategoryIds] unknown error");
    namedCall(site, failure, [&](lua_State* L) {
        std::string text = script::callResult<std::string>(L, "getLuaCategoryIds");
        bson::BSONObj result = utils::readJson(text);
        bson::BSONElement content = result.getField("content");
        if (content.type() == bson::Array) utils::bsonArrayToIntList(content, ids);
        return true;
    });
    return ids;
}

void LuaCategory::clearCategoryCache(int id) {
    ExclusiveLock lock(m_categoryCacheMutex);
    ++m_nCategoryCacheGeneration;
    if (id < 0) {
        m_mapCategoryCache.clear();
    } else {
        m_mapCategoryCache.erase(id);
    }
}

void LuaCategory::clearCustomCategoryCache() {
    ExclusiveLock lock(m_categoryCacheMutex);
    ++m_nCategoryCacheGeneration;
    m_mapCategoryCache.clear();
}

}  // namespace pqservice
