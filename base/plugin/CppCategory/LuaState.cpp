// The catalogue's Lua state and the functions it publishes to its script.
#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>
#include <luabind/luabind.hpp>
#include <luabind/shared_ptr_converter.hpp>
#include <exception>

#include "common/SysCodeGroup.h"
#include "host/utils/Log.h"
#include "host/vkbase/VkBase.h"
#include "base/plugin/ScriptCall.h"
#include "CppCategory.h"

namespace pqservice {

namespace {
// The catalogue's script, relative to the working folder of the process.
const char* const kCatalogueScript = "../config/configForRiskControl.lua";
}  // namespace

// The functions published to the catalogue's script. Each reaches the
// catalogue through its singleton (creating it when there is none) and never
// takes the Lua lock: they run inside the script call that invoked them,
// under its hold of m_luaMutex. isStockInCppCategory takes the locks of the
// membership test (see its contract); the others take only the category
// lock, and only for the read itself.
struct CppCategoryPublished {
    static CppCategory* catalogue() { return utils::CSingletonT<CppCategory>::instance(); }

    static bool isStockInCppCategory(const std::string& market, const std::string& code, const std::string& name,
                                     int id) {
        return catalogue()->isStockInCppCategory(market, code, name, id);
    }
    static uint64_t getCategoryIdNum() {
        CppCategory* c = catalogue();
        ExclusiveLock lock(c->m_categoryMutex);
        return c->m_vecCategoryIdList.size();
    }
    // The id at a 0-based index; 0 when the index is out of range.
    static int getCategoryIdAt(int index) {
        CppCategory* c = catalogue();
        ExclusiveLock lock(c->m_categoryMutex);
        return at(c->m_vecCategoryIdList, index);
    }
    // A copy of the record, or null: the script may write the copy's
    // fields, and nothing it writes reaches the catalogue or a record that
    // the host holds. The catalogue's own callers keep the shared record.
    static boost::shared_ptr<CCategoryInfo> getCategory(int id) {
        boost::shared_ptr<CCategoryInfo> record = catalogue()->getCategory(id);
        return record ? boost::make_shared<CCategoryInfo>(*record) : record;
    }
    static int getNewFtCategoryIdNum() {
        CppCategory* c = catalogue();
        ExclusiveLock lock(c->m_categoryMutex);
        return static_cast<int>(c->m_vecNewFtCategoryIds.size());
    }
    static int getNewFtCategoryIdAt(int index) {
        CppCategory* c = catalogue();
        ExclusiveLock lock(c->m_categoryMutex);
        return at(c->m_vecNewFtCategoryIds, index);
    }
    static bool isStockInInstrumentMap(const std::string& market, const std::string& code) {
        return pqservice::isStockInInstrumentMap(market, code);
    }
    // The description of a new futures product category; empty for any id
    // outside the native futures ranges and for an id without a text.
    static std::string getDescription(int id) {
        CppCategory* c = catalogue();
        if (!c->isNativeFtProductCategoryId(id)) return std::string();
        ExclusiveLock lock(c->m_categoryMutex);
        auto it = c->m_mapNewFtCategoryDesc.find(id);
        return it == c->m_mapNewFtCategoryDesc.end() ? std::string() : it->second;
    }

    static int at(const std::vector<int>& ids, int index) {
        if (index < 0 || static_cast<std::size_t>(index) >= ids.size()) return 0;
        return ids[static_cast<std::size_t>(index)];
    }

    // Publishes the functions as globals of L, in this order (a metatable on
    // the globals sees each assignment; an error it raises comes back in
    // `error`).
    static bool registerIn(lua_State* L, std::string& error) {
        using luabind::def;
        static const std::vector<std::string> kNames = {
            "isStockInCppCategory", "getCategoryIdNum",   "getCategoryIdAt",        "getCategory",
            "getNewFtCategoryIdNum", "getNewFtCategoryIdAt", "isStockInInstrumentMap", "getDescription"};
        return script::bindGlobals(L,
                                   (def("isStockInCppCategory", &CppCategoryPublished::isStockInCppCategory),
                                    def("getCategoryIdNum", &CppCategoryPublished::getCategoryIdNum),
                                    def("getCategoryIdAt", &CppCategoryPublished::getCategoryIdAt),
                                    def("getCategory", &CppCategoryPublished::getCategory),
                                    def("getNewFtCategoryIdNum", &CppCategoryPublished::getNewFtCategoryIdNum),
                                    def("getNewFtCategoryIdAt", &CppCategoryPublished::getNewFtCategoryIdAt),
                                    def("isStockInInstrumentMap", &CppCategoryPublished::isStockInInstrumentMap),
                                    def("getDescription", &CppCategoryPublished::getDescription)),
                                   kNames, script::IntGlobals(), error);
    }
};

void CppCategory::initLuaState() {
    static const char* const kOp = "pqservice::CppCategory::initLuaState";
    ExclusiveLock lock(m_luaMutex);
    m_pLuaState = initBaseLua();
    lua_State* L = m_pLuaState;
    if (L == nullptr) {
        PQ_LOG(utils::LOG_INFO, kOp, "[cpp] init lua state fail, %1%", "no lua state");
        return;
    }
    script::StackGuard guard(L);
    try {
        std::string error;
        if (!CppCategoryPublished::registerIn(L, error)) {
            PQ_LOG(utils::LOG_ERROR, kOp, "[cpp] init lua stat error [%1%] %2%", script::kLuaErrorWhat, error);
            return;
        }
        script::CallError failed;
        if (script::runFile(L, kCatalogueScript, failed)) {
            PQ_LOG(utils::LOG_INFO, kOp, "[cpp] init lua state success.");
        } else {
            script::logCause(PQ_LOG_SITE(kOp), failed);
            PQ_LOG(utils::LOG_INFO, kOp, "[cpp] init lua state fail, %1%", failed.message);
        }
    } catch (const luabind::error& e) {
        PQ_LOG(utils::LOG_ERROR, kOp, "[cpp] init lua stat error [%1%] %2%", e.what(),
               script::topErrorText(L, guard.top()));
    } catch (...) {
        PQ_LOG_CAUSE(kOp);
        PQ_LOG(utils::LOG_ERROR, kOp, "[cpp] init lua stat unknown error");
    }
}

}  // namespace pqservice
