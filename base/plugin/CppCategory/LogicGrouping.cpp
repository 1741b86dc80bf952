// Logic-grouping categories (ids 70001 to 80000 and 131000 to 131999, and
// any id handed to these operations): a logic expression over other
// categories, read through the catalogue's script and turned into a token
// list (evaluated by the membership test), nested children (the topology and
// its cycle test) and item category ids (the member table); and the writer of
// their member tables.
//
// Lock order: m_luaMutex before m_categoryMutex and m_logicGroupingMutex;
// m_logicGroupingMutex before m_nestMutex and m_logicItemsMutex.
#include <boost/bind/bind.hpp>
#include <boost/thread/locks.hpp>
#include <set>

#include "common/IntText.h"
#include "common/NumberText.h"
#include "host/records/GroupRecords.h"
#include "host/utils/ExpressionHandler.h"
#include "host/utils/Hash.h"
#include "host/utils/Log.h"
#include "host/utils/Markets.h"
#include "host/utils/Text.h"
#include "host/vkbase/TraderCenter.h"
#include "base/plugin/CategoryRanges.h"
#include "base/plugin/ReadAhead.h"
#include "base/plugin/ScriptCall.h"
#include "CategoryRecordTexts.h"
#include "CppCategory.h"
#include "GroupRows.h"

namespace pqservice {

namespace {

// Operation names for the log. kUpdateOp also labels parse and store failures met during a reload,
// so a line with that name does not prove that updateLogicGroupingCategory was called.
const char* const kReadOp = "pqservice::CppCategory::readLogicGroupingCategoryIds";
const char* const kUpdateOp = "pqservice::CppCategory::updateLogicGroupingCategory";
const char* const kItemsOp = "pqservice::CppCategory::getCategoryItemsByLogicCategoryId";
const char* const kWriteOp = "pqservice::CppCategory::writeLogicGroupingCategoryTable";

// Items of a category with this trade type get an eight-value row that carries their attributes;
// items of other categories get the seven-value row.
const int kTradeTypeWithAttributes = 22;

// The market filter of a category's trade type: 0 the domestic securities
// markets (Beijing only when includeBeijing), 1 futures, 16 bank; every other
// trade type keeps every market.
bool passesTradeType(int tradeType, const std::string& market, bool includeBeijing) {
    switch (tradeType) {
        case 0:
            // Only the Beijing test depends on the caller: under trade type 0 a Beijing item
            // passes in the item pass of logicGroupingRows, which hands in true, while a Beijing
            // instrument is dropped in the instrument pass, which hands in false.
            return utils::isShenzhenMarket(market) || utils::isShanghaiMarket(market) ||
                   utils::isNew3BoardMarket(market) || (includeBeijing && utils::isBJMarket(market)) ||
                   utils::isSGTMarket(market) || utils::isHGTMarket(market) || utils::isBankMarket(market);
        case 1:
            return utils::isFutureMarket(market) || utils::isAbroadFutureMarket(market);
        case 16:
            return utils::isBankMarket(market);
        default:
            return true;
    }
}

// "[a, b, c]" of the ids ("[]" for none).
std::string idListText(const std::vector<int>& ids) {
    std::string text = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) text += ", ";
        text += intToString(ids[i]);
    }
    text += "]";
    return text;
}

}  // namespace

// A negative id reloads every listed category, any other id reloads that one alone, and op 0 drops
// the category instead of reading it. The reload has three steps: fetch the ids, read each
// definition under the Lua lock, then apply the results under m_logicGroupingMutex. The Lua lock
// is released before the last step begins.
void CppCategory::readLogicGroupingCategoryIds(int id, int op) {
    PQ_LOG(utils::LOG_INFO, kReadOp, "[CppCategory::reloadLogicGroupingCategorys] %1% init.", kReadOp);
    clearCategoryCache(id);

    if (op == 0) {
        // Dropping needs no script call: the catalogue record, the topology node and the token
        // list go one after the other, and the list and definition queries below are never
        // reached.
        removeCategory(id);
        removeNestCategoryTopology(id);
        ExclusiveLock lock(m_logicGroupingMutex);
        m_mapLogicGroupingTokens.erase(id);
        return;
    }

    std::vector<int> ids;
    // A full reload whose id list was read: the ids it no longer lists go.
    bool listRead = false;
    if (id < 0) {
        try {
            std::string text;
            // A failed query (logged) keeps every token list and node.
            if (!readScriptIdList(PQ_LOG_SITE(kReadOp), "queryLogicGroupingCategoryIds", ids, &text)) return;
            PQ_LOG(utils::LOG_INFO, kReadOp, "[%1%] the result of queryLogicGroupingCategoryIds :\n%2%", kReadOp, text);
            listRead = true;
        } catch (...) {
            PQ_LOG_CAUSE(kReadOp);
            // The flow goes on after this failure with whatever ids were filled in before it. As
            // listRead is still false, nothing is removed for being absent from the list.
            PQ_LOG(utils::LOG_ERROR, kReadOp,
                   "[CppCategory::reloadLogicGroupingCategoryIds] %1% fail: my_sql : ip = %2%, port = %3%, db = %4%",
                   kReadOp, m_mysqlConf.m_strHost, m_mysqlConf.m_nPort, m_mysqlConf.m_strDatabase);
        }
    } else {
        ids.push_back(id);
    }

    // Every id is read (and registered) first; the definitions are applied
    // afterwards, so that the cycle test of a new definition never meets
    // the old node of an id that is being replaced.
    std::vector<std::pair<int, LogicDefinition>> fresh;
    // An id in this set keeps its old token list and node through the removal below. An id whose
    // definition was read as Empty is in neither kept nor fresh, so a full reload removes it,
    // while a reload of that single id leaves its old definition in place.
    std::set<int> kept;  // listed ids whose own read failed
    for (int one : ids) {
        const std::string idText = intToString(one);
        LogicDefinition definition;
        // Starting from Unreadable means that a script call which ends before the parse counts as
        // a failed read, not as an empty definition.
        DefinitionRead read = DefinitionRead::Unreadable;
        // The Lua lock is taken anew for each id, so other users of the script can run between two
        // ids. addCategory runs inside the call, which fits the order m_luaMutex before
        // m_categoryMutex.
        const bool ran = script::lockedCall(
            m_luaMutex, &m_pLuaState, PQ_LOG_SITE(kReadOp), script::genericFailure(), [&](lua_State* L) {
                const std::string param = m_mysqlConf.toParam();
                CategoryRecordTexts texts = readCategoryRecordTexts(L, idText, idText, param);
                // The script's name is UTF-8 and is turned into the host's code page before it is
                // registered.
                utils::safeUtf82Gbk(texts.name);
                // The atoi rule of this loader (see CategoryRecordTexts.h).
                addCategory(one, texts.name, std::string(), ZV_CST_GROUPING, tradeTypeOfText(texts.type),
                            leadingInt(texts.institution));
                PQ_LOG(utils::LOG_INFO, kReadOp,
                       "[%1%] the LgicGLoroupCategory after parsing: id:%2% strCategoryName:%3% strCategoryType:%4%",
                       kReadOp, one, texts.name, texts.type);
                // The record is already registered at this point, so a category whose definition
                // turns out empty or unreadable still has its new name and type in the catalogue.
                std::string json = script::callResult<std::string>(L, "queryGroupingCategory", idText, param);
                read = parseLogicGroupingDefinition(one, json, definition);
            });
        if (!ran || read == DefinitionRead::Unreadable) {
            kept.insert(one);
        } else if (read == DefinitionRead::Read) {
            fresh.emplace_back(one, definition);
        }
    }

    {
        // Removal and storing share one hold of this lock. A reader that takes it, such as
        // getAllLogicGroupingCategoryIds, sees the old set or the new one, never the gap between
        // them.
        ExclusiveLock lock(m_logicGroupingMutex);
        if (listRead) {
            // With tokens for 70001, 70002 and 70003, a list of 70001 and 70002, and a failed read
            // of 70002, this loop erases 70001 and 70003 and keeps 70002. The loop over fresh then
            // stores 70001 again, so only 70003 is gone for good.
            for (auto it = m_mapLogicGroupingTokens.begin(); it != m_mapLogicGroupingTokens.end();) {
                if (kept.count(it->first) == 0)
                    it = m_mapLogicGroupingTokens.erase(it);
                else
                    ++it;
            }
            // Every logic-grouping node goes, but those of the kept ids;
            // conditional nodes stay.
            removeNestCategoryTopology(boost::function<bool(int)>(
                [this, &kept](int node) { return isLogicGroupCategoryId(node) && kept.count(node) == 0; }));
        }
        // Each definition has its own try block, so one that cannot be stored is logged and the
        // ones after it are still applied.
        for (const auto& entry : fresh) {
            try {
                storeLogicGroupingDefinition(entry.first, entry.second);
            } catch (...) {
                PQ_LOG_CAUSE(kUpdateOp);
                PQ_LOG(utils::LOG_ERROR, kUpdateOp,
                       "failed to update user logic grouping category to risk control, parse error: %1%",
                       entry.second.json);
            }
        }
    }

    // Answers computed while the definitions were being replaced may rest on
    // the old ones: they go too.
    clearCategoryCache(id);
}

// Turns the script's JSON into a LogicDefinition without changing any stored state, so callers can
// read first and replace later. The reload calls it while holding m_luaMutex, so whatever it
// reaches may only take locks that come after that one. No exception leaves it: a failure is
// logged and returned as Unreadable.
CppCategory::DefinitionRead CppCategory::parseLogicGroupingDefinition(int id, const std::string& json,
                                                                      LogicDefinition& out) {
    try {
        bson::BSONObj obj = utils::utf8StringToBson(json);
        // An empty BSON document is exactly 5 bytes, a four-byte length and the closing zero, so a
        // size of 5 or less means there are no fields.
        if (obj.objsize() <= 5 || !obj.hasField("m_logicCategory")) return DefinitionRead::Empty;
        CSysCategoryLogicGroup record;
        record.bsonValueFromObj(obj, true, nullptr);

        std::vector<bson::BSONElement> terms;
        bson::BSONElement termsField = obj.getField("m_logicCategory");
        // A field of another type leaves the terms empty, and the definition still counts as Read,
        // with nothing in its expression.
        if (termsField.type() == bson::Array) terms = termsField.Array();

        LogicDefinition definition;
        definition.json = json;
        // This pass yields the expression text and, through the predicate, the nested category
        // ids. The second pass over the same terms is made for the item ids alone, and its text is
        // dropped.
        const std::string text = utils::ExpressionHandler::bson2LogicExpression(
            terms, definition.nested, boost::bind(&CppCategory::isNestCategoryId, this, boost::placeholders::_1));
        definition.tokens = utils::ExpressionHandler::preHandle(text);
        utils::ExpressionHandler::bson2LogicExpression(
            terms, definition.itemIds,
            boost::bind(&CppCategory::isThirdPartyCategoryCandidate, this, boost::placeholders::_1));
        definition.subIds = getSubGroupingCategoryId(id, terms);
        // The result is handed over only when every part has been built, so after a failure the
        // caller's definition is unchanged.
        out = definition;
        return DefinitionRead::Read;
    } catch (...) {
        PQ_LOG_CAUSE(kUpdateOp);
        PQ_LOG(utils::LOG_ERROR, kUpdateOp,
               "failed to update user logic grouping category to risk control, parse error: %1%", json);
        return DefinitionRead::Unreadable;
    }
}

// Replaces the token list, the nested children and the item ids of one category, then runs the
// cycle test on its sub ids. Exceptions pass to the caller, and both callers catch and log them.
void CppCategory::storeLogicGroupingDefinition(int id, const LogicDefinition& definition) {
    // Parsing comes before the lock and the first change: an expression that throws here leaves
    // the stored token list, children and item ids as they were.
    utils::ExpressionHandler::ParsedPtr parsed = utils::ExpressionHandler::parse(definition.tokens);
    ExclusiveLock lock(m_logicGroupingMutex);
    m_mapLogicGroupingTokens[id] = parsed;
    setNestCategoryChildren(id, definition.nested);
    setLogicItemCategoryIds(id, definition.itemIds);
    if (!testUpdateNestCategoryTopologyCircular(id, id, definition.subIds)) {
        // Without its token list the category is no longer returned by
        // getAllLogicGroupingCategoryIds, so a full table write passes over it.
        m_mapLogicGroupingTokens.erase(id);
        PQ_LOG(utils::LOG_ERROR, kUpdateOp,
               "testNestCategoryCircular : exist groupingCategory circular, remove invalid categoryId %1%", id);
    }
}

// Replaces one definition from JSON that the caller already has, with no script call. Anything but
// Read, an empty definition included, leaves the stored one untouched, so this is no way to delete
// a category.
void CppCategory::updateLogicGroupingCategory(int id, std::string json) {
    LogicDefinition definition;
    if (parseLogicGroupingDefinition(id, json, definition) != DefinitionRead::Read) return;
    try {
        storeLogicGroupingDefinition(id, definition);
    } catch (...) {
        PQ_LOG_CAUSE(kUpdateOp);
        PQ_LOG(utils::LOG_ERROR, kUpdateOp,
               "failed to update user logic grouping category to risk control, parse error: %1%", json);
    }
}

// Collects the category ids named in the terms, in order and with duplicates kept. A term that is
// not an object makes Obj() throw, which parseLogicGroupingDefinition reports as Unreadable.
std::vector<int> CppCategory::getSubGroupingCategoryId(int /*id*/, std::vector<bson::BSONElement>& terms) {
    std::vector<int> result;
    for (const bson::BSONElement& term : terms) {
        bson::BSONObj obj = term.Obj();
        bson::BSONElement idsField = obj.getField("m_nCatalogID");
        bson::BSONElement opsField = obj.getField("m_logicalOperation");
        std::vector<bson::BSONElement> ids = idsField.type() == bson::Array ? idsField.Array() : std::vector<bson::BSONElement>();
        std::vector<bson::BSONElement> ops = opsField.type() == bson::Array ? opsField.Array() : std::vector<bson::BSONElement>();
        // An id counts only when an operation stands at the same position: three ids with two
        // operations give the first two ids. A missing or non-array field gives an empty list, so
        // the term adds nothing.
        const std::size_t n = ids.size() < ops.size() ? ids.size() : ops.size();
        for (std::size_t i = 0; i < n; ++i) {
            // An element that is not an integer is skipped without ending the loop.
            if (ids[i].type() == bson::NumberInt || ids[i].type() == bson::NumberLong) result.push_back(bsonElementToInt(ids[i]));
        }
    }
    return result;
}

void CppCategory::setLogicItemCategoryIds(int id, const std::vector<int>& ids) {
    ExclusiveLock lock(m_logicItemsMutex);
    std::vector<int>& entry = m_mapLogicItemCategoryIds[id];
    // The old ids are replaced, not added to; an empty list leaves an entry with no ids.
    entry.assign(ids.begin(), ids.end());
}

// Returns a copy of the ids, so the caller can go through them without the lock. A category may be
// dropped in the meantime.
std::vector<int> CppCategory::getAllLogicGroupingCategoryIds() const {
    std::vector<int> ids;
    ExclusiveLock lock(m_logicGroupingMutex);
    ids.reserve(m_mapLogicGroupingTokens.size());
    for (const auto& entry : m_mapLogicGroupingTokens) ids.push_back(entry.first);
    return ids;
}

// Appends the category's items to out. False means that the call or the parse failed; true with
// nothing added means that there are no items. logicGroupingRows depends on this difference,
// because it may write an empty table for the second case but not for the first.
bool CppCategory::getCategoryItemsByLogicCategoryId(int id, std::vector<CLogicCategoryItemInfoPtr>& out) {
    std::vector<int> ids;
    {
        // The ids are copied so that this lock is released before the Lua lock is taken. Holding
        // it across the call would reverse the file's lock order.
        ExclusiveLock lock(m_logicItemsMutex);
        auto it = m_mapLogicItemCategoryIds.find(id);
        if (it != m_mapLogicItemCategoryIds.end()) ids = it->second;
    }
    // A category without stored ids still asks the script, with the list "[]".
    const std::string listText = idListText(ids);

    std::string result;
    if (!script::lockedCall(m_luaMutex, &m_pLuaState, PQ_LOG_SITE(kItemsOp), script::genericFailure(),
                            [&](lua_State* L) {
                                result = script::callResult<std::string>(L, "queryStockCategoryItemsByCategoryList",
                                                                         listText, m_mysqlConf.toParam());
                            }))
        return false;
    if (result.empty()) return true;
    try {
        // Items are gathered in a local list first, so a parse that fails halfway adds nothing to
        // out.
        std::vector<CLogicCategoryItemInfoPtr> items;
        readCategorysArray(utils::utf8StringToBsonEx(result), items);
        out.insert(out.end(), items.begin(), items.end());
        return true;
    } catch (...) {
        PQ_LOG_CAUSE(kItemsOp);
        PQ_LOG(utils::LOG_ERROR, kItemsOp, "bson parse unknown error.");
        return false;
    }
}

// Builds the whole table text of one category in two passes: first the items the script supplies,
// then the host's instruments. One unanswered member test ends everything, because the stored
// table is replaced as a whole and a partial list would delete valid rows. list is set only on
// Read.
CppCategory::RowsRead CppCategory::logicGroupingRows(int id, const InstrumentMap& instruments,
                                                     const std::vector<const CInstrumentDetailPtr*>& all,
                                                     std::string& list) {
    std::vector<CLogicCategoryItemInfoPtr> items;
    if (!getCategoryItemsByLogicCategoryId(id, items)) return RowsRead::ItemsUnreadable;
    boost::shared_ptr<CDataCenter> dataCenter = TraderCenter::instance()->getDataCenter();

    std::string rows;
    // Market and code form the key, so an item that the script returns twice is tested and written
    // once. The first one wins, even if the names or attributes differ.
    std::set<std::string> seen;
    // The category's record, taken once per pass (it decides the filter and
    // the row kind of the items).
    boost::shared_ptr<CCategoryInfo> category = getCategory(id);
    for (const CLogicCategoryItemInfoPtr& item : items) {
        if (!item) continue;
        // A category without a catalogue record has no filter here, and its items take the
        // seven-value branch below.
        if (category && !passesTradeType(category->m_eTradeType, item->m_strMarket, true)) continue;
        const std::string key = utils::zvStockKey(item->m_strMarket, item->m_strCode);
        const bool isNew = seen.insert(key).second;
        if (!isNew) continue;
        // A test without an answer (its read failed, logged there) ends the
        // pass: rows built on a guess are not sent.
        if (category && category->m_eTradeType == kTradeTypeWithAttributes) {
            const MembershipAnswer answer = cppAnswer(item->m_strMarket, item->m_strCode, item->m_strName, id);
            if (answer == MembershipAnswer::Unknown) return RowsRead::MemberUnknown;
            if (answer == MembershipAnswer::Yes) {
                // Eight values, led by the category's m_eSysType. This branch does not look into
                // the instrument map, so the row is written whether or not the host knows the item
                // as an instrument.
                appendListItem(rows, grouprows::rowText({intToString(category->m_eSysType), item->m_strCode,
                                                               item->m_strMarket, item->m_strName, item->m_strAttr1,
                                                               item->m_strAttr2, item->m_strAttr3,
                                                               intToString(item->m_nAttr)}));
            }
        } else if (instruments.find(key) == instruments.end()) {
            // An item that the host knows as an instrument is left to the
            // instrument pass.
            const MembershipAnswer answer = cppAnswer(item->m_strMarket, item->m_strCode, item->m_strName, id);
            if (answer == MembershipAnswer::Unknown) return RowsRead::MemberUnknown;
            if (answer != MembershipAnswer::Yes) continue;
            // The same seven columns as instrumentRow, with "-1" as the type and empty texts for
            // the expiry date and main contract, which an item does not have.
            appendListItem(rows, grouprows::rowText({"-1", item->m_strCode, item->m_strMarket, item->m_strName,
                                                           std::string(), std::string(),
                                                           grouprows::marketName(*dataCenter, item->m_strMarket)}));
        }
    }

    // Ids in this range get item rows only; the host's instruments are not tested for them.
    if (!categoryids::kIssuersAndSecondLogic.contains(id)) {
        category = getCategory(id);
        // The script-defined categories of the expression, asked in batches
        // for the instruments this pass tests.
        std::vector<int> scriptIds;
        std::set<int> visited;
        scriptOperandsOfLogicGroup(id, scriptIds, visited);
        // The instruments this pass tests, in the map's order. The filter
        // reads the market only: the answer of the instrument before is kept
        // for the next one of the same market.
        std::vector<const CInstrumentDetailPtr*> tested;
        // tested and asked are filled together, so position k means the same instrument in both,
        // and it is also the row number in the batch answers. Skipping an entry in just one of
        // them would pair answers with the wrong instrument.
        std::vector<const CInstrumentDetail*> asked;
        tested.reserve(all.size());
        asked.reserve(all.size());
        // The pointer refers to text inside an instrument that the caller's map keeps alive. For
        // markets A, A, B the filter runs twice, at the first A and at B.
        const std::string* lastMarket = nullptr;
        bool lastPasses = false;
        for (std::size_t k = 0; k < all.size(); ++k) {
            if (k + kReadAhead < all.size()) readAhead(all[k + kReadAhead]->get());
            const CInstrumentDetailPtr* instrument = all[k];
            const std::string& market = (*instrument)->ExchangeID;
            if (category && (lastMarket == nullptr || *lastMarket != market)) {
                lastPasses = passesTradeType(category->m_eTradeType, market, false);
                lastMarket = &market;
            }
            if (category && !lastPasses) continue;
            tested.push_back(instrument);
            asked.push_back(instrument->get());
        }
        BatchAnswers batch;
        // With no script-defined operands the batch stays empty and no prefetch is made. A failed
        // prefetch counts as an unanswered test.
        if (!scriptIds.empty() && !prefetchScriptAnswers(scriptIds, asked, batch)) return RowsRead::MemberUnknown;
        for (std::size_t k = 0; k < asked.size(); ++k) {
            if (k + kReadAhead < asked.size()) readAhead(asked[k + kReadAhead]);
            const CInstrumentDetail* instrument = asked[k];
            const RowAnswers row{&batch, k};
            const MembershipAnswer answer = logicGroupRowAnswer(instrument->ExchangeID, instrument->InstrumentID,
                                                                instrument->InstrumentName, id, &row);
            if (answer == MembershipAnswer::Unknown) return RowsRead::MemberUnknown;
            if (answer != MembershipAnswer::Yes) continue;
            const char* type = grouprows::logicGroupingRowType(*tested[k]);
            // A member whose market has no row type gets no row, although the test said Yes.
            if (type != nullptr) appendListItem(rows, grouprows::instrumentRow(type, *instrument, *dataCenter));
        }
    }
    // Without members this gives "[]", which is still sent and so replaces the category's earlier
    // rows with none.
    list = "[" + rows + "]";
    return RowsRead::Read;
}

// Op 0 deletes the table of the given id and returns. Otherwise a negative id writes every
// category that has a token list, and any other id is written without checking that it has one.
void CppCategory::writeLogicGroupingCategoryTable(int id, int op) {
    PQ_LOG_PROGRESS(utils::LOG_INFO, "start writeLogicGroupingCategoryTable ");
    if (op == 0) {
        if (script::lockedNoResult(m_luaMutex, &m_pLuaState, PQ_LOG_SITE(kWriteOp), script::genericFailure(),
                                   "deleteGroupingCategoryTable", intToString(id), m_mysqlConf.toParam())) {
            PQ_LOG_PROGRESS(utils::LOG_INFO, "done deleteGroupingCategoryTable");
        }
        return;
    }

    // The instruments are fetched once and shared by all categories of this run, so every table is
    // built from the same map.
    InstrumentMap instruments;
    TraderCenter::instance()->getDataCenter()->getAllInstruments(instruments);
    std::vector<int> ids;
    if (id < 0)
        ids = getAllLogicGroupingCategoryIds();
    else
        ids.push_back(id);

    // The instruments of every pass, in the map's order; the map holds them
    // through the passes.
    std::vector<const CInstrumentDetailPtr*> all;
    // Null entries are left out here, so logicGroupingRows can dereference each pointer without a
    // test. The pointers refer to the map's own elements, so the map must not change until the
    // loop ends.
    all.reserve(instruments.size());
    for (const auto& entry : instruments)
        if (entry.second) all.push_back(&entry.second);

    // Categories are independent of each other: one whose rows could not be built is logged and
    // skipped, and the next is still written.
    for (int c : ids) {
        std::string list;
        const RowsRead read = logicGroupingRows(c, instruments, all, list);
        if (read == RowsRead::ItemsUnreadable) {
            PQ_LOG(utils::LOG_WARN, kWriteOp,
                   "the items of logic grouping category %1% could not be read; its table is left as it was", c);
            continue;
        }
        if (read == RowsRead::MemberUnknown) {
            PQ_LOG(utils::LOG_WARN, kWriteOp,
                   "a member test of logic grouping category %1% could not be answered; its table is left as it was",
                   c);
            continue;
        }
        // One call replaces the category's rows: a refused or failed call
        // (logged) leaves the stored rows as they were.
        script::lockedNoResult(m_luaMutex, &m_pLuaState, PQ_LOG_SITE(kWriteOp), script::genericFailure(),
                               "updateGroupingCategoryTable", intToString(c), list, m_mysqlConf.toParam());
    }
    PQ_LOG_PROGRESS(utils::LOG_INFO, "end writeLogicGroupingCategoryTable ");
}

}  // namespace pqservice
