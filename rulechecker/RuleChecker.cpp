#include "RuleChecker.h"

#include <luabind/luabind.hpp>
#include <luabind/shared_ptr_converter.hpp>
#include <lua.hpp>

#include <stdexcept>
#include <string>
#include <vector>

#include "../host/records/RuleRecords.h"
#include "../host/utils/Log.h"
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

// A copy, so that a script never holds a reference into the vector.
template <typename T>
T vectorAt(const std::vector<T>& v, long index) {
    if (index < 0 || static_cast<unsigned long>(index) >= v.size()) {
        throw std::out_of_range("invalid vector<" + T().getStructDes() + "> subscript: index " +
                                std::to_string(index) + ", size " + std::to_string(v.size()));
    }
    return v[static_cast<size_t>(index)];
}

struct Constant {
    const char* name;
    int value;
};

const Constant kConstants[] = {
    {"ZV_CPositionDetail", 545}, {"ZV_CDealDetail", 544}, {"ZV_COrderDetail", 542},
    {"ZV_CAccountDetail", 543},  {"CBD_POSITIVE", CBD_POSITIVE}, {"CBD_NEGATIVE", CBD_NEGATIVE},
    {"LLV_DEBUG", 1},            {"LLV_INFO", 2},             {"LLV_WARN", 3},
    {"LLV_ERROR", 4},            {"LLV_FATAL", 5},
};

}  // namespace

bool init_pqRuleChecker(lua_State* L) {
    if (L == nullptr) {
        PQ_LOG_SELF(nullptr, utils::LOG_ERROR, "pqservice::init_pqRuleChecker", "no Lua state");
        return false;
    }
    using namespace luabind;
    module(L)[
        class_<CFtProductComplianceMap>("CFtProductComplianceMap")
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
        def("getPastDays", &getPastDays)
    ];
    object g = globals(L);
    for (const Constant& c : kConstants) g[c.name] = c.value;
    return true;
}

}  // namespace pqservice
