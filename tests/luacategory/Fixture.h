#pragma once
// Shared set-up of the script category service's tests: a service folder
// laid out as the host's, captured log lines, and a fresh singleton.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "base/plugin/LuaCategory/LuaCategory.h"
#include "base/plugin/LuaCategory/ScriptProcedures.h"
#include "host/utils/LogCapture.h"
#include "host/utils/MySQLConf.h"
#include "tests/support/ServiceFolder.h"

namespace pqservice {

// Reaches the private procedures so that they can be driven with bodies of
// the tests' own (the getters that use them are separate operations).
struct LuaCategoryTestAccess {
    typedef LuaCategory::ScriptOutcome Outcome;

    static script::LogSite site(LuaCategory& s, const char* op) {
        return script::LogSite{&s, op, __FILE__, __PRETTY_FUNCTION__, __LINE__};
    }
    static uint64_t valueCacheKey(const std::string& name, const std::string& market, const std::string& code) {
        return LuaCategory::valueCacheKey(name, market, code);
    }
    static uint64_t stockKey(const std::string& market, const std::string& code) {
        return LuaCategory::stockKey(market, code);
    }
    static uint64_t stockDetailKey(const std::string& market, const std::string& code) {
        return LuaCategory::stockDetailKey(market, code);
    }
    static bool isNoValue(const std::string& text) { return LuaCategory::isNoValue(text); }

    // A numeric getter on the cached procedure: script function `name`
    // (market, code) gives a text; "null"/empty is no value.
    static bool cachedNumber(LuaCategory& s, const char* name, const std::string& market, const std::string& code,
                             double& value) {
        return s.cachedNumber(site(s, "pqservice::LuaCategory::getDuration"), LuaCategory::cachedFailure(name),
                              LuaCategory::valueCacheKey(name, market, code), value, [&](lua_State* L, double& out) {
                                  std::string text = script::callResult<std::string>(L, name, market, code);
                                  if (LuaCategory::isNoValue(text)) return false;
                                  out = std::atof(text.c_str());
                                  return true;
                              });
    }
    static bool cachedText(LuaCategory& s, const char* name, const std::string& market, const std::string& code,
                           std::string& value) {
        return s.cachedText(site(s, "pqservice::LuaCategory::getStartTradeDate"), LuaCategory::cachedFailure(name),
                            LuaCategory::valueCacheKey(name, market, code), value, [&](lua_State* L, std::string& out) {
                                std::string text = script::callResult<std::string>(L, name, market, code);
                                if (LuaCategory::isNoValue(text)) return false;
                                out = text;
                                return true;
                            });
    }
    // The cached procedure with a named family.
    static bool cachedNamedNumber(LuaCategory& s, const char* name, const std::string& market,
                                  const std::string& code, double& value) {
        return s.cachedNumber(site(s, "pqservice::LuaCategory::getVOL_AVG"),
                              LuaCategory::cachedNamedFailure("[lua] run lua func [getVOL_AVG] error, %1%",
                                                              "[lua] run lua func [getVOL_AVG] unknown error"),
                              LuaCategory::valueCacheKey(name, market, code), value, [&](lua_State* L, double& out) {
                                  std::string text = script::callResult<std::string>(L, name, market, code);
                                  if (LuaCategory::isNoValue(text)) return false;
                                  out = std::atof(text.c_str());
                                  return true;
                              });
    }
    static bool plainText(LuaCategory& s, const char* name, const std::string& market, const std::string& code,
                          std::string& value) {
        return s.plainCall(site(s, "pqservice::LuaCategory::getCorporateRating"), script::genericFailure(),
                           [&](lua_State* L) {
                               std::string text = script::callResult<std::string>(L, name, market, code);
                               if (LuaCategory::isNoValue(text)) return false;
                               value = text;
                               return true;
                           });
    }
    static Outcome namedText(LuaCategory& s, const char* name, std::string& value) {
        return s.namedCall(site(s, "pqservice::LuaCategory::setStockDetails"),
                           script::namedFailure("[lua] run lua func [queryStockDetails] error, %1%",
                                                "[lua] run lua func [queryStockDetails] unknown error"),
                           [&](lua_State* L) {
                               value = script::callResult<std::string>(L, name);
                               return true;
                           });
    }
    static std::string groupJson(const std::map<std::string, std::vector<std::string>>& groups) {
        return LuaCategory::buildGroupJson(groups);
    }
    static std::string bondIssueList(LuaCategory& s) { return s.buildBondIssueList(); }
    static std::size_t memoSize(LuaCategory& s) {
        std::size_t n = 0;
        for (const auto& category : s.m_mapCategoryCache) n += category.second.size();
        return n;
    }
    static std::size_t doubleCacheSize(LuaCategory& s) { return s.m_mapDoubleCache.size(); }
    static std::size_t stringCacheSize(LuaCategory& s) { return s.m_mapStringCache.size(); }
    static void putIssueName(LuaCategory& s, const std::string& id, const std::string& name) {
        s.m_mapIssueId2Name[id] = name;
    }
    static std::size_t issueNameCount(LuaCategory& s) { return s.m_mapIssueId2Name.size(); }
};

}  // namespace pqservice

namespace pqtest {

// The service's own script pieces that most tests need; `extra` is added at
// the end (later definitions win).
std::string categoryScript(const std::string& extra = std::string());

class LuaCategoryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    pqservice::LuaCategory& service() { return *pqservice::LuaCategory::instance(); }
    // Writes the service script and runs init with the test settings.
    void initWith(const std::string& script);
    // Runs Lua in the service's state (fails the test on an error).
    void runLua(const std::string& code);
    // A global of the service's state: a number (0 when not one), a text
    // ("" when not one).
    double globalNumber(const std::string& name);
    std::string globalText(const std::string& name);
    // calls[name] of the script's call counter.
    int calls(const std::string& name);
    void resetCalls() { runLua("calls = {}"); }
    // The captured messages of this test (without the address).
    std::vector<std::string> messages() const { return m_capture->messages(); }
    std::vector<utils::CapturedLog> lines() const { return m_capture->lines(); }
    void clearLog() { m_capture->clear(); }

    utils::CMySQLConf m_conf;
    std::unique_ptr<ServiceFolder> m_folder;
    std::unique_ptr<utils::CLogCapture> m_capture;
};

}  // namespace pqtest
