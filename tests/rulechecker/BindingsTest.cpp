// The classes and constants that init_pqRuleChecker binds, seen from rule scripts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "RuleScriptFixture.h"
#include "host/utils/LogCapture.h"

namespace {

using pqtest::RuleScriptTest;
using ::testing::ElementsAre;

TEST(RuleCheckerInitTest, BindsOnlyIntoTheStateItIsGiven) {
    pqtest::resetHost();
    // Built by hand rather than by the fixture, so that the globals can be looked at both before
    // and after the init call.
    lua_State* L = pqservice::newRuleCheckerState();
    ASSERT_NE(L, nullptr);
    const char* names[] = {"CFtProductComplianceMap", "CFtMarginRateLimitVec", "CFtCombProductPair",
                           "CFtCombProductPairVec", "getCodeOrderParms", "getOneAccountInfo",
                           "getPastDays", "ZV_COrderDetail", "LLV_FATAL"};
    // Without this first pass the second would prove little, because the names might already have
    // come with the new state.
    for (const char* name : names) {
        lua_getglobal(L, name);
        EXPECT_TRUE(lua_isnil(L, -1)) << name << " is there before the bindings";
        // lua_getglobal pushes one value each time, nil included; popping it keeps the stack level
        // over the loop.
        lua_pop(L, 1);
    }
    EXPECT_TRUE(pqservice::init_pqRuleChecker(L));
    for (const char* name : names) {
        lua_getglobal(L, name);
        EXPECT_FALSE(lua_isnil(L, -1)) << name << " is missing after the bindings";
        lua_pop(L, 1);
    }
    // Closing is manual, and the checks after the state was made are non-fatal so that this line
    // is reached. A fatal one in between would leave the state open.
    lua_close(L);
}

TEST(RuleCheckerInitTest, NullStateIsRefusedWithALogLine) {
    pqtest::resetHost();
    utils::CLogCapture capture;
    EXPECT_FALSE(pqservice::init_pqRuleChecker(nullptr));
    EXPECT_FALSE(pqservice::registerRuleCheckerClasses(nullptr));
    // The match is exact: two calls, two lines, each with its own function's name.
    // init_pqRuleChecker therefore refuses null itself and doesn't also log the line of
    // registerRuleCheckerClasses.
    EXPECT_THAT(capture.messages(), ElementsAre("[pqservice::init_pqRuleChecker] no Lua state",
                                                "[pqservice::registerRuleCheckerClasses] no Lua state"));
}

TEST_F(RuleScriptTest, ConstantsHaveTheirFixedValues) {
    // The assert turns a missing or non-numeric global into a script error that names it, before
    // any conversion to int.
    loadRule("constants", R"(
function constant(name)
  assert(type(_G[name]) == "number", name .. " is not a number")
  return _G[name]
end
)");
    const std::pair<const char*, int> expected[] = {
        {"ZV_CPositionDetail", 545}, {"ZV_CDealDetail", 544}, {"ZV_COrderDetail", 542}, {"ZV_CAccountDetail", 543},
        {"CBD_POSITIVE", 0},         {"CBD_NEGATIVE", 1},     {"LLV_DEBUG", 1},         {"LLV_INFO", 2},
        {"LLV_WARN", 3},             {"LLV_ERROR", 4},        {"LLV_FATAL", 5},
    };
    for (const auto& c : expected) EXPECT_EQ(call<int>("constant", c.first), c.second) << c.first;
}

TEST_F(RuleScriptTest, CombProductPairVecHoldsCopiesAndChecksItsIndex) {
    // story changes the pair after push_back and again through the value at() returned. Neither
    // change may show in the later read, so a script that wants to alter an entry can't do it
    // through at().
    loadRule("pairs", R"(
function story()
  local out = StringVector()
  local v = CFtCombProductPairVec()
  out:push_back(errorOf(function() return v:at(0) end))
  local p = CFtCombProductPair()
  p.m_strCode1 = "IF2406"
  p.m_strCode2 = "IF2409"
  p.m_eRestriction = CBD_NEGATIVE
  v:push_back(p)
  p.m_strCode1 = "changed after push_back"
  local got = v:at(0)
  got.m_strCode2 = "changed through at"
  local again = v:at(0)
  out:push_back(v:size() .. " " .. again.m_strCode1 .. " " .. again.m_strCode2 .. " " .. again.m_eRestriction)
  out:push_back(errorOf(function() return v:at(1) end))
  out:push_back(errorOf(function() return v:at(-1) end))
  out:push_back(errorOf(function() return v:at(2^40) end))
  return out
end

function build()
  local v = CFtCombProductPairVec()
  for i = 1, 3 do
    local p = CFtCombProductPair()
    p.m_strCode1 = "c1_" .. i
    p.m_strCode2 = "c2_" .. i
    p.m_eRestriction = (i == 2) and CBD_NEGATIVE or CBD_POSITIVE
    v:push_back(p)
  end
  return v
end
)");
    // The standard text as it stands (rule scripts may match it); the index
    // and the size go into a DEBUG line.
    const std::string subscript = "std::logic_error: 'invalid vector<T> subscript'";
    // Starts after loadRule, so only lines logged during the call itself are captured.
    utils::CLogCapture capture;
    // The second text reads: size 1, both codes as first pushed, and 1 for CBD_NEGATIVE. The index
    // 2^40 has 32 zero low bits; cut to 32 bits it would become the valid index 0, so the error
    // shows that it is compared at full width.
    EXPECT_THAT(call<std::vector<std::string>>("story"),
                ElementsAre(subscript, "1 IF2406 IF2409 1", subscript, subscript, subscript));
    std::vector<std::string> debug;
    // lines() and messages() are walked with one index: the first gives the level, the second the
    // text.
    for (std::size_t i = 0; i < capture.lines().size(); ++i) {
        EXPECT_EQ(capture.lines()[i].level, utils::LOG_DEBUG);
        debug.push_back(capture.messages()[i]);
    }
    // Four failed calls give four lines, and the successful at(0) calls give none. The range is
    // half-open, so an empty vector shows [0, 0), and -1 is logged with its sign.
    EXPECT_THAT(debug, ElementsAre("[pqservice::vectorAt] CFtCombProductPairVec:at(0) outside [0, 0)",
                                   "[pqservice::vectorAt] CFtCombProductPairVec:at(1) outside [0, 1)",
                                   "[pqservice::vectorAt] CFtCombProductPairVec:at(-1) outside [0, 1)",
                                   "[pqservice::vectorAt] CFtCombProductPairVec:at(1099511627776) outside [0, 1)"));

    pqservice::CFtCombProductPairVec v = call<pqservice::CFtCombProductPairVec>("build");
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].m_strCode1, "c1_1");
    EXPECT_EQ(v[2].m_strCode2, "c2_3");
    EXPECT_EQ(v[0].m_eRestriction, pqservice::CBD_POSITIVE);
    // build gives only i == 2 the negative value. Lua counts from 1, so that is index 1 here.
    EXPECT_EQ(v[1].m_eRestriction, pqservice::CBD_NEGATIVE);
}

TEST_F(RuleScriptTest, MarginRateLimitVecAndComplianceMap) {
    // The margin vector has the same index error as the pair vector. The compliance map is checked
    // only for being made as userdata and for arriving in C++ empty.
    loadRule("margins", R"(
function story()
  local out = StringVector()
  local v = CFtMarginRateLimitVec()
  local limit = CFtMarginRateLimit()
  limit.m_strExchangeId = "CFFEX"
  limit.m_strProductCode = "IF"
  limit.m_dMinMarginRate = 0.12
  v:push_back(limit)
  local got = v:at(0)
  out:push_back(got.m_strExchangeId .. " " .. got.m_strProductCode .. " " .. got.m_dMinMarginRate)
  out:push_back(errorOf(function() return v:at(1) end))
  out:push_back(type(CFtProductComplianceMap()))
  return out
end

function complianceMap() return CFtProductComplianceMap() end
)");
    EXPECT_THAT(call<std::vector<std::string>>("story"),
                ElementsAre("CFFEX IF 0.12",
                            "std::logic_error: 'invalid vector<T> subscript'",
                            "userdata"));
    EXPECT_TRUE(call<pqservice::CFtProductComplianceMap>("complianceMap").empty());
}

TEST_F(RuleScriptTest, HostParamVecChecksItsIndexToo) {
    loadRule("hostvec", R"(
function story()
  local v = CCodeOrderParamVec()
  return errorOf(function() return v:at(0) end)
end
)");
    // Scripts see one text for a bad index in each of the vector types tried here, so one match in
    // a rule covers them.
    EXPECT_EQ(call<std::string>("story"), "std::logic_error: 'invalid vector<T> subscript'");
}

}  // namespace
