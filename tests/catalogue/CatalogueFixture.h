#pragma once
// The catalogue core's tests: the shared catalogue fixture and access
// (tests/support/CatalogueAccess.h), with the registry's own private
// operations.
#include "tests/support/CatalogueAccess.h"

namespace pqservice {

struct CppCategoryTestAccess::Local {
    static void addNewFtCategory(CppCategory& c, int id) { c.addNewFtCategory(id); }
    static void removeCategory(CppCategory& c, int id) { c.removeCategory(id); }
    static bool isGroupCategoryId(const CppCategory& c, int id) { return c.isGroupCategoryId(id); }
    static bool isLogicGroupCategoryId(const CppCategory& c, int id) { return c.isLogicGroupCategoryId(id); }
    static bool isConditionCategoryId(const CppCategory& c, int id) { return c.isConditionCategoryId(id); }
    static bool isNestCategoryId(const CppCategory& c, int id) { return c.isNestCategoryId(id); }
    static bool isThirdPartyCategoryCandidate(const CppCategory& c, int id) {
        return c.isThirdPartyCategoryCandidate(id);
    }
};

}  // namespace pqservice

namespace pqtest {
using LocalAccess = pqservice::CppCategoryTestAccess::Local;
}  // namespace pqtest
