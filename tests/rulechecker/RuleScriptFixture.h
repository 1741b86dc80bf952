#pragma once
// A rule checker's state made by the host stand-in, with the plug-in's
// bindings, and rule scripts written into a temporary service folder.
#include <gtest/gtest.h>
#include <luabind/luabind.hpp>
#include <luabind/shared_ptr_converter.hpp>
#include <lua.hpp>

#include <exception>
#include <string>

#include "base/plugin/ScriptCall.h"
#include "host/records/RuleRecords.h"
#include "host/vkbase/RuleCheckerState.h"
#include "rulechecker/RuleChecker.h"
#include "tests/support/ServiceFolder.h"

namespace pqtest {

// Helpers every rule script of these tests starts with.
inline const char* rulePrelude() {
    return R"(
-- "no error", or the text of the Lua error that f raised.
function errorOf(f, ...)
  local ok, e = pcall(f, ...)
  if ok then return "no error" end
  return tostring(e)
end

function account(i1, i2, t1, i3, t2, mode)
  local a = CAccountInfo()
  a.m_nKeyInt1 = i1
  a.m_nKeyInt2 = i2
  a.m_strKeyText1 = t1
  a.m_nKeyInt3 = i3
  a.m_strKeyText2 = t2
  a.m_nKeyMode = mode
  return a
end

function param(acc, text1, text2, kind, amount, memo)
  local p = CCodeOrderParam()
  p.m_pAccountInfo = acc
  p.m_strParamText1 = text1
  p.m_strParamText2 = text2
  p.m_nParamType = kind
  p.m_nParamAmount = amount
  p.m_strMemo = memo
  return p
end
)";
}

class RuleScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetHost();
        L = pqservice::newRuleCheckerState();
        ASSERT_NE(L, nullptr);
        ASSERT_TRUE(pqservice::init_pqRuleChecker(L));
    }

    void TearDown() override {
        if (L) lua_close(L);
        L = nullptr;
        resetHost();
    }

    // Writes the prelude and `lua` as the rule file "luaScripts/risk/rules/<name>.lua"
    // and runs it from the bin folder by its relative path.
    void loadRule(const std::string& name, const std::string& lua) {
        const std::string relative = "luaScripts/risk/rules/" + name + ".lua";
        m_folder.writeFile(relative, std::string(rulePrelude()) + lua);
        pqservice::script::StackGuard guard(L);
        const std::string path = "../" + relative;
        ASSERT_EQ(luaL_dofile(L, path.c_str()), 0) << lua_tostring(L, -1);
    }

    // Calls the rule's global function; a failure fails the test and gives R().
    template <typename R, typename... A>
    R call(const char* name, const A&... args) {
        pqservice::script::StackGuard guard(L);
        try {
            R result = luabind::call_function<R>(L, name, args...);
            return result;
        } catch (const luabind::error&) {
            ADD_FAILURE() << name << ": " << pqservice::script::topErrorText(L);
        } catch (const std::exception& e) {
            ADD_FAILURE() << name << ": " << e.what();
        }
        return R();
    }

    lua_State* L = nullptr;
    ServiceFolder m_folder;
};

}  // namespace pqtest
