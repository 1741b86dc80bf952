#pragma once
// The custom categories' tests: the shared catalogue fixture and access
// (tests/support/CatalogueAccess.h), with the custom item lists.
#include "tests/support/CatalogueAccess.h"

namespace pqservice {

struct CppCategoryTestAccess::Local {
    static void queryCategoryItems(CppCategory& c, int id) { c.queryCategoryItems(id); }
    static pqtest::ItemMap customItems(const CppCategory& c) {
        pqservice::SharedLock lock(c.m_customItemsMutex);
        return c.m_mapCustomCategoryItems;
    }
};

}  // namespace pqservice

namespace pqtest {
using LocalAccess = pqservice::CppCategoryTestAccess::Local;
}  // namespace pqtest
