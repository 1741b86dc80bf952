// The writers that tell the service script to refresh the system code-group
// table and the category index table. They read nothing back.
//
// Locks: m_luaMutex for the script call only; the code-group list and the
// call's arguments are built before it is taken, without any catalogue lock.
#include <boost/thread/locks.hpp>
#include <string>

#include "common/SysCodeGroup.h"
#include "host/utils/Log.h"
#include "base/plugin/ScriptCall.h"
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
    // No list is built when there is no state to send it to.
    if (luaState() == nullptr) return;
    const int mode = m_nSysCodeGroupMode;
    std::string text;
    try {
        if (mode >= 1) text = genSysCodeGroupJson();
    } catch (...) {
        script::logCause(site);
        // Logged as a failed call; nothing is sent.
        script::logOther(site, failure);
        return;
    }

    // A failed call is logged (the helper never throws); the writer
    // completes.
    script::lockedNoResult(m_luaMutex, &m_pLuaState, site, failure, "updateSysCodeGroup", text, true,
                           m_mysqlConf.toParam(), mode);
    PQ_LOG_PROGRESS(utils::LOG_INFO, "done updateSysCodeGroup");
}

void CppCategory::writeCategoryIndexTable() {
    const script::LogSite site = PQ_LOG_SITE(kOpCategoryIndex);
    const script::Failure failure = script::genericFailure();
    // The helper never throws: no guard of its own here.
    script::lockedNoResult(m_luaMutex, &m_pLuaState, site, failure, "updateCategoryIndexTable", m_mysqlConf.toParam());
}

}  // namespace pqservice
