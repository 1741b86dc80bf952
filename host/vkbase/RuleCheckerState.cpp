/*
 * Builds the Lua state in which the rule checker's scripts run and makes the host's record classes
 * known to it through luabind. newRuleCheckerState takes a base state from initBaseLua and passes
 * it to registerRuleCheckerClasses, which binds constructors, fields and a few free functions
 * under the names that scripts use. Exceptions from the registration are caught there, logged and
 * turned into false, after which the new state is closed. A caller therefore gets either a fully
 * registered state or null.
 */
#include "RuleCheckerState.h"

#include <luabind/luabind.hpp>
#include <luabind/shared_ptr_converter.hpp>
#include <lua.hpp>

#include <exception>
#include <stdexcept>
#include <string>

#include "host/records/RuleRecords.h"
#include "host/utils/Log.h"
#include "VkBase.h"

namespace pqservice {

namespace {

// The bound members of CCodeOrderParamVec. Free functions: std::vector's own
// members are noexcept and cannot be bound directly.
void paramPushBack(CCodeOrderParamVec& v, const CCodeOrderParam& p) { v.push_back(p); }

long paramSize(const CCodeOrderParamVec& v) { return static_cast<long>(v.size()); }

// A copy, so that a script never holds a reference into the vector.
CCodeOrderParam paramAt(const CCodeOrderParamVec& v, long index) {
    // The sign is tested first, because a negative index would turn into a huge number in the
    // unsigned comparison. With three elements 0 to 2 pass, while -1 and 3 throw.
    if (index < 0 || static_cast<unsigned long>(index) >= v.size()) {
        // The standard library's own text on the host's platform.
        throw std::out_of_range("invalid vector<T> subscript");
    }
    // A script that changes the returned element changes its copy only; the bound members offer no
    // way to write it back.
    return v[static_cast<size_t>(index)];
}

std::string accountKey(const CAccountInfo& a) { return a.getKey(); }
std::string paramKey(const CCodeOrderParam& p) { return p.getKey(); }

}  // namespace

bool registerRuleCheckerClasses(lua_State* L) {
    if (L == nullptr) {
        PQ_LOG_SELF(nullptr, utils::LOG_ERROR, "pqservice::registerRuleCheckerClasses", "no Lua state");
        return false;
    }
    // Remembered so that the failure paths can leave the caller's stack at the height it had.
    const int top = lua_gettop(L);
    try {
        using namespace luabind;
        // module without a name puts the classes among the Lua globals. The quoted names are what
        // scripts use, so they have to stay when a C++ member is renamed. CAccountInfo objects are
        // held by CAccountInfoPtr, so a script and the host can share one account.
        module(L)[
            class_<CAccountInfo, CAccountInfoPtr>("CAccountInfo")
                .def(constructor<>())
                .def_readwrite("m_nKeyInt1", &CAccountInfo::m_nKeyInt1)
                .def_readwrite("m_nKeyInt2", &CAccountInfo::m_nKeyInt2)
                .def_readwrite("m_strKeyText1", &CAccountInfo::m_strKeyText1)
                .def_readwrite("m_nKeyInt3", &CAccountInfo::m_nKeyInt3)
                .def_readwrite("m_strKeyText2", &CAccountInfo::m_strKeyText2)
                .def_readwrite("m_nKeyMode", &CAccountInfo::m_nKeyMode)
                .def("getKey", &accountKey),
            class_<CCodeOrderParam>("CCodeOrderParam")
                .def(constructor<>())
                .def_readwrite("m_pAccountInfo", &CCodeOrderParam::m_pAccountInfo)
                .def_readwrite("m_nParamType", &CCodeOrderParam::m_nParamType)
                .def_readwrite("m_strParamText1", &CCodeOrderParam::m_strParamText1)
                .def_readwrite("m_strParamText2", &CCodeOrderParam::m_strParamText2)
                .def_readwrite("m_nParamAmount", &CCodeOrderParam::m_nParamAmount)
                .def_readwrite("m_strMemo", &CCodeOrderParam::m_strMemo)
                .def("getKey", &paramKey),
            class_<CCodeOrderParamVec>("CCodeOrderParamVec")
                .def(constructor<>())
                .def("push_back", &paramPushBack)
                .def("size", &paramSize)
                .def("at", &paramAt),
            class_<CFtMarginRateLimit>("CFtMarginRateLimit")
                .def(constructor<>())
                .def_readwrite("m_strExchangeId", &CFtMarginRateLimit::m_strExchangeId)
                .def_readwrite("m_strProductCode", &CFtMarginRateLimit::m_strProductCode)
                .def_readwrite("m_dMinMarginRate", &CFtMarginRateLimit::m_dMinMarginRate)
                .def_readwrite("m_dMaxMarginRate", &CFtMarginRateLimit::m_dMaxMarginRate),
            class_<CFtProductCompliance>("CFtProductCompliance")
                .def(constructor<>())
                .def_readwrite("m_strExchangeId", &CFtProductCompliance::m_strExchangeId)
                .def_readwrite("m_strProductCode", &CFtProductCompliance::m_strProductCode)
                .def_readwrite("m_nMaxOpenVolume", &CFtProductCompliance::m_nMaxOpenVolume)
                .def_readwrite("m_nMaxPositionVolume", &CFtProductCompliance::m_nMaxPositionVolume)
                .def_readwrite("m_bAllowOpen", &CFtProductCompliance::m_bAllowOpen)
        ];
        return true;
    } catch (const luabind::error&) {
        // luabind::error carries no message of its own: the Lua error object is on top of the
        // stack. Its text is copied before lua_settop removes it, since Lua may free the string
        // afterwards. This handler also has to stand before the one for std::exception, which is a
        // base of luabind::error.
        std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(error object is not a string)";
        lua_settop(L, top);
        PQ_LOG_SELF(nullptr, utils::LOG_ERROR, "pqservice::registerRuleCheckerClasses", "registration failed: %1%",
                    text);
    } catch (const std::exception& e) {
        PQ_LOG_CAUSE_SELF(nullptr, "pqservice::registerRuleCheckerClasses");
        lua_settop(L, top);
        PQ_LOG_SELF(nullptr, utils::LOG_ERROR, "pqservice::registerRuleCheckerClasses", "registration failed: %1%",
                    e.what());
    } catch (...) {
        PQ_LOG_CAUSE_SELF(nullptr, "pqservice::registerRuleCheckerClasses");
        lua_settop(L, top);
        PQ_LOG_SELF(nullptr, utils::LOG_ERROR, "pqservice::registerRuleCheckerClasses",
                    "registration failed: unknown exception");
    }
    return false;
}

lua_State* newRuleCheckerState() {
    lua_State* L = initBaseLua();
    if (L == nullptr) {
        PQ_LOG_SELF(nullptr, utils::LOG_ERROR, "pqservice::newRuleCheckerState", "the base Lua state cannot be made");
        return nullptr;
    }
    // Until it is returned the state belongs to this function, so a failed registration closes it
    // here.
    if (!registerRuleCheckerClasses(L)) {
        lua_close(L);
        return nullptr;
    }
    return L;
}

}  // namespace pqservice
