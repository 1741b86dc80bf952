// The writers that tell the service script to refresh the system code-group
// table and the category index table. They read nothing back.
//
// Locks: m_luaMutex for the script call (and, in writeSysCodeGroup, for its
// "done" line); the code-group list is built before it is taken, without
// any catalogue lock.
#include <boost/thread/locks.hpp>
#include <string>

#include "../../../common/SysCodeGroup.h"
#include "../../../host/utils/Log.h"
#include "../ScriptCall.h"
#include "CppCategory.h"

namespace pqservice {

namespace {
const char* const kOpSysCodeGroup = "pqservice::CppCategory::writeSysCodeGroup";
const char* const kOpCategoryIndex = "pqservice::CppCategory::writeCategoryIndexTable";
}  // namespace

void CppCategory::writeSysCodeGroup() {
    const script::LogSite site = PQ_LOG_SITE(kOpSysCodeGroup);
    const script::Failure failure = script::genericFailure();
    PQ_LOG_PROGRESS(utils::LOG_INFO, "start writeSysCodeGroup ");
    try {
        // No list is built when there is no state to send it to.
        {
            boost::lock_guard<boost::recursive_mutex> lock(m_luaMutex);
            if (m_pLuaState == nullptr) return;
        }
        const int mode = m_nSysCodeGroupMode;
        const std::string text = mode >= 1 ? genSysCodeGroupJson() : std::string();

        boost::lock_guard<boost::recursive_mutex> lock(m_luaMutex);
        lua_State* L = m_pLuaState;
        const std::string param = m_mysqlConf.toParam();
        // A failed call is logged by runNoResult; the writer completes.
        script::ScriptGuard::runNoResult(L, site, failure, "updateSysCodeGroup", text, true, param, mode);
        PQ_LOG_PROGRESS(utils::LOG_INFO, "done updateSysCodeGroup");
    } catch (...) {
        script::logOther(site, failure);
    }
}

void CppCategory::writeCategoryIndexTable() {
    const script::LogSite site = PQ_LOG_SITE(kOpCategoryIndex);
    const script::Failure failure = script::genericFailure();
    try {
        boost::lock_guard<boost::recursive_mutex> lock(m_luaMutex);
        lua_State* L = m_pLuaState;
        if (L == nullptr) return;
        const std::string param = m_mysqlConf.toParam();
        script::ScriptGuard::runNoResult(L, site, failure, "updateCategoryIndexTable", param);
    } catch (...) {
        script::logOther(site, failure);
    }
}

}  // namespace pqservice
