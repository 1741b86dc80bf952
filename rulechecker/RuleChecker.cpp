#include "RuleChecker.h"

#include <luabind/luabind.hpp>
#include <luabind/shared_ptr_converter.hpp>
#include <lua.hpp>

#include <stdexcept>
#include <string>
#include <vector>

#include "host/records/RuleRecords.h"
#include "base/plugin/ScriptCall.h"
#include "host/utils/Log.h"
#include "RuleHelpers.h"

namespace pqservice {

namespace {

static_assert(CBD_POSITIVE == 0 && CBD_NEGATIVE == 1, "combination directions are fixed for the rules");

// The bound members of the containers. Free functions: std::vector's own
// members are noexcept and cannot be bound directly.
template <typename T>
void vectorPushBack(std::vector<T>& v, const T& element) {
    v.push_back(element);
}

template <typename T>
long vectorSize(const std::vector<T>& v) {
    return static_cast<long>(v.size());
}

// The text of an index outside the vector, as the standard library of the
// host's platform writes it; rule scripts may match it. The index and the
// size go into a DEBUG line.
const char* const kSubscriptError = "invalid vector<T> subscript";

// A copy, so that a script never holds a reference into the vector.
template <typename T>
T vectorAt(const std::vector<T>& v, long index) {
    if (index < 0 || static_cast<unsigned long>(index) >= v.size()) {
        PQ_LOG_SELF(&v, utils::LOG_DEBUG, "pqservice::vectorAt", "%1%Vec:at(%2%) outside [0, %3%)",
                    T().getStructDes(), index, v.size());
        throw std::out_of_range(kSubscriptError);
    }
    return v[static_cast<size_t>(index)];
}

const char* const kOp = "pqservice::init_pqRuleChecker";

}  // namespace

bool init_pqRuleChecker(lua_State* L) {
    if (L == nullptr) {
        PQ_LOG_SELF(nullptr, utils::LOG_ERROR, kOp, "no Lua state");
        return false;
    }
    static const std::vector<std::string> kNames = {
        "CFtProductComplianceMap", "CFtMarginRateLimitVec", "CFtCombProductPair", "CFtCombProductPairVec",
        "getCodeOrderParms",       "getOneAccountInfo",     "getPastDays"};
    static const script::IntGlobals kConstants = {
        {"ZV_CPositionDetail", 545}, {"ZV_CDealDetail", 544},       {"ZV_COrderDetail", 542},
        {"ZV_CAccountDetail", 543},  {"CBD_POSITIVE", CBD_POSITIVE}, {"CBD_NEGATIVE", CBD_NEGATIVE},
        {"LLV_DEBUG", 1},            {"LLV_INFO", 2},              {"LLV_WARN", 3},
        {"LLV_ERROR", 4},            {"LLV_FATAL", 5},
    };
    using namespace luabind;
    std::string error;
    const bool bound = script::bindGlobals(
        L,
        (class_<CFtProductComplianceMap>("CFtProductComplianceMap")
             .def(constructor<>()),
         class_<CFtMarginRateLimitVec>("CFtMarginRateLimitVec")
             .def(constructor<>())
             .def("at", &vectorAt<CFtMarginRateLimit>)
             .def("push_back", &vectorPushBack<CFtMarginRateLimit>),
         class_<CFtCombProductPair>("CFtCombProductPair")
             .def(constructor<>())
             .def_readwrite("m_strCode1", &CFtCombProductPair::m_strCode1)
             .def_readwrite("m_strCode2", &CFtCombProductPair::m_strCode2)
             .def_readwrite("m_eRestriction", &CFtCombProductPair::m_eRestriction),
         class_<CFtCombProductPairVec>("CFtCombProductPairVec")
             .def(constructor<>())
             .def("at", &vectorAt<CFtCombProductPair>)
             .def("push_back", &vectorPushBack<CFtCombProductPair>)
             .def("size", &vectorSize<CFtCombProductPair>),
         def("getCodeOrderParms", &getCodeOrderParms),
         def("getOneAccountInfo", &getOneAccountInfo),
         def("getPastDays", &getPastDays)),
        kNames, kConstants, error);
    if (!bound) PQ_LOG_SELF(nullptr, utils::LOG_ERROR, kOp, "registration failed: %1%", error);
    return bound;
}

}  // namespace pqservice
