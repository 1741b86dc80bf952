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

}  // namespace

std::string CppCategory::conditionalRowElement(const CInstrumentDetailPtr& instrument, const std::string& passMarket,
                                               const std::string& passMarketName) {
    bool marketIsPass = false;
    const char* group = groupCodeOf(GroupCodeWriter::ConditionalRows, instrument, passMarket, marketIsPass);
    std::string element;
    if (group)
        appendCodeGroupElement(element, group, instrument->InstrumentID,
                               marketIsPass ? passMarket : instrument->ExchangeID, instrument->InstrumentName,
                               instrument->ExpireDate, std::to_string(instrument->MainContract),
                               MarketName::ofHost(passMarketName));
    return element;
}

void CppCategory::writeConditionalCategoryTable() {
    PQ_LOG_PROGRESS(utils::LOG_INFO, "start writeConditionalCategoryTable ");

    boost::shared_ptr<CDataCenter> dataCenter = TraderCenter::instance()->getDataCenter();
    InstrumentMap instruments;
    dataCenter->getAllInstruments(instruments);
    // Market names of this run: one data-centre lookup per market.
    std::map<std::string, std::string> marketNames;
    auto marketNameOf = [&](const std::string& market) -> const std::string& {
        auto it = marketNames.find(market);
        if (it != marketNames.end()) return it->second;
        CMarketInfoPtr info = dataCenter->getMarketInfo(market);
        return marketNames.emplace(market, info ? info->m_strName : std::string()).first->second;
    };

    const std::vector<int> ids = getAllConditionalCategoryIds();
    std::vector<std::string> passes;
    for (int id : ids) {
        bool exists = false;
        int scope = 0;
        {
            ExclusiveLock lock(m_conditionalMutex);
            auto it = m_mapConditionalCategories.find(id);
            if (it != m_mapConditionalCategories.end() && it->second) {
                exists = true;
                scope = it->second->m_nScopeCategoryId;
            }
        }
        const std::string idText = intToString(id);

        if (exists && categoryids::kScriptDefined.contains(scope)) {
            // The script computes and stores the members of a category
            // scoped to a scripted category itself.
            script::lockedNoResult(m_luaMutex, &m_pLuaState, PQ_LOG_SITE(kOpWriteTable), script::genericFailure(),
                                   "updateConditionalCategoryTableFromLuaCategory", m_mysqlConf.toParam(),
                                   intToString(scope), idText);
            continue;
        }

        std::string rows;
        // A member test without an answer (its read failed, logged there)
        // would store a guess: the category is not written this round.
        bool unknown = false;
        for (auto entry = instruments.begin(); entry != instruments.end() && !unknown; ++entry) {
            const CInstrumentDetailPtr& inst = entry->second;
            if (!inst) continue;
            passes.assign(1, inst->ExchangeID);
            if (const char* copy = connectCopyMarket(*inst)) passes.push_back(copy);
            for (const std::string& pass : passes) {
                const MembershipAnswer answer = conditionalAnswer(pass, inst->InstrumentID, inst->InstrumentName, id);
                if (answer == MembershipAnswer::Unknown) {
                    unknown = true;
                    break;
                }
                if (answer != MembershipAnswer::Yes) continue;
                appendListItem(rows, conditionalRowElement(inst, pass, marketNameOf(pass)));
                if (!utils::logAccepts(utils::LOG_INFO)) continue;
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
