// Membership tests of the user-defined kinds and of the special sets that the
// host hands in. The dispatch (Membership.cpp) already routes their ids here.
#include "CppCategory.h"

namespace pqservice {

bool CppCategory::isStockInCategory_logicGroup(const std::string& market, const std::string& code,
                                               const std::string& name, int id) const {
    // Grouping and logic-grouping categories are not read yet: no member.
    return false;
}

bool CppCategory::isStockInConditionalCategory(const std::string& market, const std::string& code,
                                               const std::string& name, int id) const {
    // Conditional categories are not read yet: no member.
    return false;
}

bool CppCategory::isIndustryCategory(const std::string& market, const std::string& code, int id) const {
    // Industry category members are not read yet: no member.
    return false;
}

bool CppCategory::isIssuerCategory(const std::string& market, const std::string& code, const std::string& name,
                                   int id) const {
    // The issue data of the script category service is not available yet: no member.
    return false;
}

bool CppCategory::isStockInComponentStockCategory(int id, uint64_t stockKey) const {
    // The host's component-stock sets are not taken over yet: no member.
    return false;
}

bool CppCategory::isStockInAbCategory(uint64_t stockKey) const {
    // The host's AB-share set is not taken over yet: no member.
    return false;
}

}  // namespace pqservice
