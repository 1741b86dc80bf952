#pragma once
// A fresh catalogue and script category service in a temporary service
// folder, with scripts of the tests' own: the catalogue's script records its
// calls in `calls` and answers from tables the tests fill; the service's
// script answers the reference getters from `values` and the scripted
// categories from `members`.
#include <boost/thread/locks.hpp>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/plugin/CppCategory/CppCategory.h"
#include "base/plugin/LuaCategory/LuaCategory.h"
#include "host/records/ConditionalRecords.h"
#include "host/utils/LogCapture.h"
#include "host/utils/MySQLConf.h"
#include "host/vkbase/TraderCenter.h"
#include "tests/support/CatalogueAccess.h"
#include "tests/support/LuaCategoryAccess.h"
#include "tests/support/ServiceFolder.h"

namespace pqservice {

// The conditional store, the nested topology and the custom item lists of
// the catalogue, filled and read by hand.
struct CppCategoryTestAccess::Local {
    static double averageDealAmount(const CppCategory& c, const std::string& market, const std::string& code,
                                    int nDur) {
        return c.getAverageDealAmount(market, code, nDur);
    }
    static boost::shared_ptr<CConditionalCategory> record(CppCategory& c, int id) {
        pqservice::ExclusiveLock lock(c.m_conditionalMutex);
        auto it = c.m_mapConditionalCategories.find(id);
        return it == c.m_mapConditionalCategories.end() ? boost::shared_ptr<CConditionalCategory>() : it->second;
    }
    static void putRecord(CppCategory& c, int id, const boost::shared_ptr<CConditionalCategory>& record) {
        pqservice::ExclusiveLock lock(c.m_conditionalMutex);
        c.m_mapConditionalCategories[id] = record;
    }
    static std::map<int, std::vector<int>> nest(CppCategory& c) {
        pqservice::ExclusiveLock lock(c.m_nestMutex);
        return c.m_mapNestTopology;
    }
    static void setNest(CppCategory& c, int id, const std::vector<int>& children) {
        c.setNestCategoryChildren(id, children);
    }
    static std::map<std::string, std::set<std::string>> items(CppCategory& c, int id) {
        pqservice::SharedLock lock(c.m_customItemsMutex);
        auto it = c.m_mapCustomCategoryItems.find(id);
        return it == c.m_mapCustomCategoryItems.end() ? std::map<std::string, std::set<std::string>>() : it->second;
    }
    static void setItems(CppCategory& c, int id, const std::string& market, const std::set<std::string>& codes) {
        pqservice::ExclusiveLock lock(c.m_customItemsMutex);
        c.m_mapCustomCategoryItems[id][market] = codes;
    }
};

}  // namespace pqservice

namespace pqtest {

using LocalAccess = pqservice::CppCategoryTestAccess::Local;

// The scripted category of the test service script that holds every
// instrument: a scope that lets every market through to the measure.
const int kEverything = 29999;

// The catalogue script of the tests (see the header comment).
std::string conditionalCatalogueScript(const std::string& extra = std::string());
// The service script of the tests.
std::string conditionalServiceScript(const std::string& extra = std::string());

// Condition texts: {"description": {...}} with the record's keys.
std::string conditionText(int scope, int type, const std::string& range, const std::string& extra = std::string());
// Ranges: both ends inclusive / lower only / upper only / no bound.
std::string between(const std::string& lower, const std::string& upper);
std::string atLeast(const std::string& lower);
std::string atMost(const std::string& upper);
std::string anyValue();

class ConditionalTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    pqservice::CppCategory& cat() { return *utils::CSingletonT<pqservice::CppCategory>::instance(); }
    pqservice::LuaCategory& service() { return *utils::CSingletonT<pqservice::LuaCategory>::instance(); }
    boost::shared_ptr<pqservice::CDataCenter> dataCenter() {
        return pqservice::TraderCenter::instance()->getDataCenter();
    }
    boost::shared_ptr<pqservice::CPrimitive> primitive() { return pqservice::TraderCenter::instance()->getPrimitive(); }

    // Builds the catalogue's state on the test catalogue script (plus extra)
    // and the service's state on the test service script (plus extra).
    void startScripts(const std::string& catalogueExtra = std::string(),
                      const std::string& serviceExtra = std::string());
    // Runs Lua in the catalogue's / the service's state (fails the test on an error).
    void catalogueLua(const std::string& code);
    void serviceLua(const std::string& code);
    // The catalogue script's recorded calls, in order, each
    // "name(type:value,type:value,...)".
    std::vector<std::string> calls();
    void clearCalls() { catalogueLua("calls = {}"); }

    // Adds an instrument (market, code; name = code) after `setup` filled it.
    template <typename F>
    pqservice::CInstrumentDetailPtr addInstrument(const std::string& market, const std::string& code, F setup) {
        pqservice::CInstrumentDetailPtr p(new pqservice::CInstrumentDetail());
        p->ExchangeID = market;
        p->InstrumentID = code;
        p->InstrumentName = code;
        setup(*p);
        dataCenter()->addInstrument(p);
        return p;
    }
    pqservice::CInstrumentDetailPtr addInstrument(const std::string& market, const std::string& code) {
        return addInstrument(market, code, [](pqservice::CInstrumentDetail&) {});
    }
    // Stores a condition under id (updateConditionalCategory) and asks the
    // conditional test.
    void define(int id, const std::string& condition) { cat().updateConditionalCategory(id, condition); }
    bool in(const std::string& market, const std::string& code, int id) { return cat().isStockInConditionalCategory(market, code, code, id); }

    std::vector<std::string> messages() const { return m_capture->messages(); }
    std::vector<std::string> messagesAt(int level) const;
    void clearLog() { m_capture->clear(); }

    utils::CMySQLConf m_conf;
    std::string m_param;
    std::unique_ptr<ServiceFolder> m_folder;
    std::unique_ptr<utils::CLogCapture> m_capture;
};

}  // namespace pqtest
