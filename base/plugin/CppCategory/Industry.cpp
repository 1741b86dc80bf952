// Industry categories that the host supplies: their members for the industry
// membership test, the write-back of industries and members to the service
// script, and the copy of both maps kept for the host.
//
// Locks: m_industryCategoryMutex (exclusive) for the member sets,
// m_industryMutex for the kept maps, m_luaMutex for the script call alone;
// no operation here holds two of them.
#include <boost/thread/locks.hpp>
#include <map>
#include <set>
#include <string>

#include "common/IntText.h"
#include "common/JsonList.h"
#include "host/utils/Log.h"
#include "host/utils/Text.h"
#include "base/plugin/ScriptCall.h"
#include "CppCategory.h"

namespace pqservice {

namespace {

const char* const kOpWriteIndustry = "pqservice::CppCategory::writeIndustryCategory";

}  // namespace

std::string CppCategory::industryListText(const std::map<std::string, std::string>& industries) {
    std::string text = "[";
    bool first = true;
    for (const auto& industry : industries) {
        if (!first) text += ", ";
        first = false;
        text += "[\"0\", ";
        appendJsonQuotedGbk(text, industry.first);
        text += ",  ";
        appendJsonQuotedGbk(text, industry.second);
        text += ",  \"1\"]";
    }
    text += "]";
    return text;
}

std::string CppCategory::industryMembersText(
    const std::map<int, std::map<std::string, boost::shared_ptr<CStockDetail>>>& members) {
    std::string text = "[";
    bool first = true;
    for (const auto& category : members) {
        const std::string idText = intToString(category.first);
        for (const auto& entry : category.second) {
            const boost::shared_ptr<CStockDetail>& detail = entry.second;
            if (!detail) continue;
            if (!first) text += ", ";
            first = false;
            text += "[";
            appendJsonQuotedGbk(text, detail->m_strMarket);
            text += ", ";
            appendJsonQuotedGbk(text, detail->m_strCode);
            text += ",\"";
            text += idText;
            text += "\"]";
        }
    }
    text += "]";
    return text;
}

void CppCategory::updateIndustryCategory(
    const std::map<int, std::map<std::string, boost::shared_ptr<CStockDetail>>>& members) {
    ExclusiveLock lock(m_industryCategoryMutex);
    for (const auto& category : members) {
        for (const auto& entry : category.second) {
            const boost::shared_ptr<CStockDetail>& detail = entry.second;
            if (!detail) continue;
            m_mapIndustryCategoryItems[category.first][detail->m_strMarket].insert(detail->m_strCode);
        }
    }
}

void CppCategory::writeIndustryCategory(
    const std::map<std::string, std::string>& industries,
    const std::map<int, std::map<std::string, boost::shared_ptr<CStockDetail>>>& members) {
    const script::LogSite site = PQ_LOG_SITE(kOpWriteIndustry);
    const script::Failure failure = script::genericFailure();
    // Both texts are made before the Lua lock is taken; a failure there is
    // logged as a failed call.
    std::string industryText;
    std::string memberText;
    try {
        industryText = industryListText(industries);
        memberText = industryMembersText(members);
    } catch (...) {
        script::logCause(site);
        script::logOther(site, failure);
        return;
    }
    script::lockedCall(m_luaMutex, &m_pLuaState, site, failure, [&](lua_State* L) {
        bool stored = script::callResult<bool>(L, "updateIndustryCategory", industryText, memberText,
                                               m_mysqlConf.toParam());
        (void)stored;
    });
}

void CppCategory::setIndustryAndStockDetails(
    const std::map<std::string, std::string>& industries,
    const std::map<int, std::map<std::string, boost::shared_ptr<CStockDetail>>>& members) {
    ExclusiveLock lock(m_industryMutex);
    if (industries.empty() || members.empty()) return;
    m_mapIndustryNames = industries;
    m_mapIndustryStockDetails = members;
}

void CppCategory::getIndustryAndStockDetails(
    std::map<std::string, std::string>& industries,
    std::map<int, std::map<std::string, boost::shared_ptr<CStockDetail>>>& members) {
    ExclusiveLock lock(m_industryMutex);
    industries = m_mapIndustryNames;
    members = m_mapIndustryStockDetails;
}

}  // namespace pqservice
