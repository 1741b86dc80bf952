#pragma once
// The futures loaders' tests: the shared catalogue fixture and access
// (tests/support/CatalogueAccess.h), with the futures loaders of init.
#include <set>
#include <string>

#include "tests/support/CatalogueAccess.h"

namespace pqservice {

struct CppCategoryTestAccess::Local {
    static void initOldFutureCategorys(CppCategory& c) { c.initOldFutureCategorys(); }
    static void initNewEnum(CppCategory& c) { c.initNewEnum(); }
    static void initNewFutureCategorys(CppCategory& c) { c.initNewFutureCategorys(); }
    static void initOldFutureOptionCategorys(CppCategory& c) { c.initOldFutureOptionCategorys(); }
    static void adjustFtProductCategorys(CppCategory& c) { c.adjustFtProductCategorys(); }
    static void addNewCategoryProducts(CppCategory& c, const std::set<std::string>& exchanges) {
        c.addNewCategoryProducts(exchanges);
    }
};

}  // namespace pqservice

namespace pqtest {
using LocalAccess = pqservice::CppCategoryTestAccess::Local;
}  // namespace pqtest
