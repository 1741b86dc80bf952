// Writers of the conditional-category tables: the members of every
// conditional category, sent to the service script one category at a time,
// and the conditional-category index table.
//
// Member rows are elements of the system code-group list's form (seven
// quoted texts, common/SysCodeGroup.h), with the conditional rows' column of
// the group-code table (common/GroupCodes.h); the texts are JSON-escaped.
//
// Locks: no lock is held while instruments are tested or rows are built;
// m_luaMutex is held for each script call alone and never together with
// m_conditionalMutex (a script may call back into the membership test,
// which takes m_conditionalMutex inside the Lua lock).
#include <boost/thread/locks.hpp>
#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "common/GroupCodes.h"
#include "common/IntText.h"
#include "common/JsonList.h"
#include "common/SysCodeGroup.h"
#include "host/records/ConditionalRecords.h"
#include "host/utils/Log.h"
#include "host/utils/Markets.h"
#include "host/utils/Text.h"
#include "host/vkbase/TraderCenter.h"
#include "host/vkbase/VkBase.h"
#include "base/plugin/CategoryRanges.h"
#include "base/plugin/LuaCategory/LuaCategory.h"
#include "base/plugin/ScriptCall.h"
#include "CppCategory.h"

namespace pqservice {

namespace {

const char* const kOpWriteTable = "pqservice::CppCategory::writeConditionalCategoryTable";
const char* const kOpOtc = "pqservice::CppCategory::otcConditionalCategory";
const char* const kOpWriteIndex = "pqservice::CppCategory::writeCategoryConditionIndexTable";

const char* const kOtcGroup = "20";
const char* const kOtcMarketName = "场外市场";
// Flag of utils::formatDoubleNumber for the logged prices and volumes.
const int kLoggedDecimals = 2;


// The OTC instrument kind of a scope category, or false when the scope
// selects none.
bool otcKindOfScope(int scope, int& kind) {
    switch (scope) {
        case 5501: kind = 1; return true;
        case 5502: kind = 0; return true;
        case 5503: kind = -1; return true;
        case 5504: kind = 2; return true;
        case 5507: kind = 6; return true;
        default: return false;
    }
}

const char* boolText(int value) { return value != 0 ? "true" : "false"; }

// Appends the row element of a (non-null) instrument in one pass; nothing
// when no group holds.
void appendRowElement(std::string& rows, CodeGroupMarkets& markets, const CInstrumentDetailPtr& instrument,
                      const std::string& passMarket) {
    bool marketIsPass = false;
    const CodeGroupMarkets::Market& own = markets.of(instrument->ExchangeID);
    const CodeGroupMarkets::Market& pass = markets.of(passMarket);
    const char* group =
        groupCodeOf(GroupCodeWriter::ConditionalRows, instrument, own.tests, pass.tests, marketIsPass);
    if (!group) return;
    std::string element;
    appendCodeGroupElement(element, group, instrument->InstrumentID,
                           marketIsPass ? passMarket : instrument->ExchangeID, instrument->InstrumentName,
                           instrument->ExpireDate, std::to_string(instrument->MainContract), pass.name);
    appendListItem(rows, element);
}

// A connect copy pass: the other connect market and the data centre's
// instrument there, which the member test reads.
struct CopyPass {
    std::string market;
    CInstrumentDetailPtr known;
};

// One member test: an instrument of the snapshot on a market, the data
// centre's instrument of that market and code, and whether the market is an
// OTC market. The pointers are into the snapshot and the copy passes.
struct MemberTest {
    const CInstrumentDetailPtr* inst;
    const std::string* market;
    const CInstrumentDetailPtr* known;
    bool otcMarket;
};

}  // namespace

void CppCategory::writeConditionalCategoryTable() {
    PQ_LOG_PROGRESS(utils::LOG_INFO, "start writeConditionalCategoryTable ");

    boost::shared_ptr<CDataCenter> dataCenter = TraderCenter::instance()->getDataCenter();
    InstrumentMap instruments;
    dataCenter->getAllInstruments(instruments);
    // The markets of this run.
    CodeGroupMarkets markets(*dataCenter);

    // Whether a market is an OTC market, once per market; the last market
    // is tried first (the snapshot is in market order).
    std::map<std::string, bool> otcMarkets;
    const std::string* lastMarket = nullptr;
    bool lastOtc = false;
    auto isOtc = [&](const std::string& market) {
        if (lastMarket != nullptr && *lastMarket == market) return lastOtc;
        auto it = otcMarkets.find(market);
        if (it == otcMarkets.end()) it = otcMarkets.emplace(market, utils::isOtcMarket(market)).first;
        lastMarket = &it->first;
        lastOtc = it->second;
        return lastOtc;
    };
    // The member tests of a category, the same for every category, listed
    // once (when the first category needs them) so that each category walks
    // a flat list rather than the snapshot: each instrument on its own
    // market (the data centre's record of that market and code), then on
    // its connect copy market (with the data centre's instrument there).
    // A deque: the tests point into it while it grows.
    std::deque<CopyPass> copies;
    std::vector<MemberTest> tests;
    bool testsListed = false;
    auto listTests = [&]() {
        tests.reserve(instruments.size());
        for (const auto& entry : instruments) {
            const CInstrumentDetailPtr& inst = entry.second;
            if (!inst) continue;
            tests.push_back({&inst, &inst->ExchangeID, &inst, isOtc(inst->ExchangeID)});
            const char* copy = connectCopyMarket(*inst);
            if (copy == nullptr) continue;
            copies.push_back({copy, dataCenter->getInstrument(copy, inst->InstrumentID)});
            const CopyPass& pass = copies.back();
            tests.push_back({&inst, &pass.market, &pass.known, isOtc(pass.market)});
        }
    };

    const std::vector<int> ids = getAllConditionalCategoryIds();
    for (int id : ids) {
        boost::shared_ptr<CConditionalCategory> record;
        {
            ExclusiveLock lock(m_conditionalMutex);
            auto it = m_mapConditionalCategories.find(id);
            if (it != m_mapConditionalCategories.end()) record = it->second;
        }
        const std::string idText = intToString(id);

        if (record && categoryids::kScriptDefined.contains(record->m_nScopeCategoryId)) {
            // The script computes and stores the members of a category
            // scoped to a scripted category itself.
            script::lockedNoResult(m_luaMutex, &m_pLuaState, PQ_LOG_SITE(kOpWriteTable), script::genericFailure(),
                                   "updateConditionalCategoryTableFromLuaCategory", m_mysqlConf.toParam(),
                                   intToString(record->m_nScopeCategoryId), idText);
            continue;
        }

        std::string rows;
        // A member test without an answer (its read failed, logged there)
        // would store a guess: the category is not written this round.
        bool unknown = false;
        // Without a record, or outside the conditional ids, no instrument
        // is a member. The record is the one taken above for every test.
        if (record && categoryids::kConditional.contains(id)) {
            // Whether a member (of a test that has an answer) is written
            // and logged; false when the test has no answer.
            auto member = [&](const CInstrumentDetailPtr& inst, const std::string& market, MembershipAnswer answer) {
                if (answer == MembershipAnswer::Unknown) return false;
                if (answer != MembershipAnswer::Yes) return true;
                appendRowElement(rows, markets, inst, market);
                if (!utils::logAccepts(utils::LOG_INFO)) return true;
                PQ_LOG(utils::LOG_INFO, kOpWriteTable,
                       "[ ExchangeID=%1%, ProductID=%2%, InstrumentID=%3%, InstrumentName=%4%, VolumeMultiple=%5%, "
                       "PriceTick=%6%, PreClose=%7%, UpStopPrice=%8%, DownStopPrice=%9%, IsRecent=%10%, "
                       "FloatVolumn=%11%, TotalVolumn=%12%, ExpireDate=%13%, DayCountFromIPO=%14%, OpenDate=%15%, "
                       "SuspendedType=%16%, MainContract=%17% , PositionMainContract=%18% in conditional category "
                       "%19%]",
                       inst->ExchangeID, inst->ProductID, inst->InstrumentID, inst->InstrumentName,
                       inst->VolumeMultiple, utils::formatDoubleNumber(inst->PriceTick, kLoggedDecimals),
                       utils::formatDoubleNumber(inst->PreClose, kLoggedDecimals),
                       utils::formatDoubleNumber(inst->UpStopPrice, kLoggedDecimals),
                       utils::formatDoubleNumber(inst->DownStopPrice, kLoggedDecimals), boolText(inst->IsRecent),
                       utils::formatDoubleNumber(inst->FloatVolumn, kLoggedDecimals),
                       utils::formatDoubleNumber(inst->TotalVolumn, kLoggedDecimals), inst->ExpireDate,
                       inst->DayCountFromIPO, inst->OpenDate, inst->SuspendedType, inst->MainContract,
                       inst->PositionMainContract, id);
                return true;
            };
            if (!testsListed) {
                listTests();
                testsListed = true;
            }
            HeldReferenceTexts::Getter getter;
            if (!heldTextGetterOf(*record, getter)) {
                for (size_t i = 0; i < tests.size() && !unknown; ++i) {
                    const MemberTest& t = tests[i];
                    const CInstrumentDetailPtr& inst = *t.inst;
                    unknown = !member(inst, *t.market,
                                      conditionalAnswer(*record, *t.market, inst->InstrumentID, inst->InstrumentName,
                                                        id, *t.known, t.otcMarket));
                }
            } else {
                // The getter's texts of the instruments in scope are asked
                // ahead, market by market, and held for this category.
                HeldReferenceTexts held(getter, record->m_nConditionType);
                // The tests whose scope passed, in order, and the codes of
                // each market whose test calls the getter (the markets in
                // the order met).
                std::vector<const MemberTest*> inScope;
                std::vector<std::pair<const std::string*, std::vector<const std::string*>>> asks;
                size_t current = 0;
                for (size_t i = 0; i < tests.size() && !unknown; ++i) {
                    const MemberTest& t = tests[i];
                    const CInstrumentDetailPtr& inst = *t.inst;
                    const std::string& market = *t.market;
                    const MembershipAnswer scope =
                        conditionalScopeAnswer(market, inst->InstrumentID, inst->InstrumentName, *t.known != nullptr,
                                               t.otcMarket, record->m_nScopeCategoryId);
                    unknown = scope == MembershipAnswer::Unknown;
                    if (scope != MembershipAnswer::Yes) continue;
                    inScope.push_back(&t);
                    if (!conditionAsksHeldText(*record, market)) continue;
                    // The market before is tried first.
                    if (current == asks.size() || *asks[current].first != market) {
                        current = static_cast<size_t>(
                            std::find_if(asks.begin(), asks.end(),
                                         [&](const auto& ask) { return *ask.first == market; }) -
                            asks.begin());
                        if (current == asks.size()) asks.emplace_back(&market, std::vector<const std::string*>());
                    }
                    asks[current].second.push_back(&inst->InstrumentID);
                }
                LuaCategory* service = utils::CSingletonT<LuaCategory>::instance();
                for (size_t i = 0; i < asks.size() && !unknown; ++i)
                    unknown = !service->askHeldTexts(held, *asks[i].first, asks[i].second);
                for (size_t i = 0; i < inScope.size() && !unknown; ++i) {
                    const MemberTest& t = *inScope[i];
                    unknown = !member(*t.inst, *t.market,
                                      conditionAnswer(*record, *t.market, (*t.inst)->InstrumentID, id, *t.known,
                                                      &held));
                }
            }
        }
        if (unknown || !otcConditionalCategory(rows, id)) {
            PQ_LOG(utils::LOG_WARN, kOpWriteTable,
                   "a member test of conditional category %1% could not be answered; its table is left as it was", id);
            continue;
        }
        rows = "[" + rows + "]";

        script::lockedNoResult(m_luaMutex, &m_pLuaState, PQ_LOG_SITE(kOpWriteTable), script::genericFailure(),
                               "updateConditionalCategoryTable", idText, rows, m_mysqlConf.toParam());
    }

    PQ_LOG_PROGRESS(utils::LOG_INFO, "end writeConditionalCategoryTable ");
}

bool CppCategory::otcConditionalCategory(std::string& rows, int id) {
    std::vector<COTCFundPlanInfoPtr> plans;
    {
        ExclusiveLock lock(m_conditionalMutex);
        auto it = m_mapConditionalCategories.find(id);
        int kind = 0;
        if (it != m_mapConditionalCategories.end() && it->second && otcKindOfScope(it->second->m_nScopeCategoryId, kind))
            TraderCenter::instance()->getInstCenter()->getOtcInstruments(kind, plans);
    }
    std::string element;
    for (const COTCFundPlanInfoPtr& plan : plans) {
        if (!plan) continue;
        const MembershipAnswer answer = conditionalAnswer(plan->ExchangeID, plan->InstrumentID, plan->InstrumentName, id);
        if (answer == MembershipAnswer::Unknown) return false;
        if (answer != MembershipAnswer::Yes) continue;
        if (utils::isOtcMarket(plan->ExchangeID)) {
            element.clear();
            appendCodeGroupElement(element, kOtcGroup, plan->InstrumentID, plan->ExchangeID, plan->InstrumentName,
                             plan->ExpireDate, std::to_string(plan->MainContract), MarketName::utf8(kOtcMarketName));
            appendListItem(rows, element);
        }
        PQ_LOG(utils::LOG_INFO, kOpOtc,
               "otcConditionalCategory [ ExchangeID=%1%, InstrumentID=%2%, InstrumentName=%3%, in conditional category "
               "%4%]",
               plan->ExchangeID, plan->InstrumentID, plan->InstrumentName, id);
    }
    return true;
}

void CppCategory::writeCategoryConditionIndexTable() {
    script::lockedNoResult(m_luaMutex, &m_pLuaState, PQ_LOG_SITE(kOpWriteIndex), script::genericFailure(),
                           "updateConditionalCategoryIndexTable", m_mysqlConf.toParam());
}

}  // namespace pqservice
