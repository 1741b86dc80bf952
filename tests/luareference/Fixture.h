#pragma once
// Shared set-up of the reference-data tests: a service folder laid out as
// the host's with a script of stubs, captured log lines, a fresh singleton.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "base/plugin/LuaCategory/LuaCategory.h"
#include "host/utils/LogCapture.h"
#include "host/utils/MySQLConf.h"
#include "tests/support/LuaCategoryAccess.h"
#include "tests/support/ServiceFolder.h"

namespace pqtest {

// The stub script: every reference function the service calls is a stub
// that counts its calls, records its arguments (argsOf[name], "type:value"
// joined by ",") and returns answers[name] (a function of answers is called
// with the arguments). strings(...) and bsons(json, ...) build the host's
// vector classes. `extra` is added at the end.
std::string referenceScript(const std::string& extra = std::string());

class ReferenceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    pqservice::LuaCategory& service() { return *pqservice::LuaCategory::instance(); }
    // Writes the script and runs init (bond issue list off), then clears the
    // log and the call counters.
    void initWith(const std::string& script);
    void initStubs(const std::string& extra = std::string()) { initWith(referenceScript(extra)); }
    // Runs Lua in the service's state (fails the test on an error).
    void runLua(const std::string& code);
    std::string globalText(const std::string& name);
    int calls(const std::string& name);
    std::string argsOf(const std::string& name);
    // answers[name] = the Lua expression `expr`.
    void answer(const std::string& name, const std::string& expr) { runLua("answers['" + name + "'] = " + expr); }
    std::vector<std::string> messages() const { return m_capture->messages(); }
    std::vector<utils::CapturedLog> lines() const { return m_capture->lines(); }
    // The messages at `level` or above.
    std::vector<std::string> messagesAtLeast(int level) const;
    void clearLog() { m_capture->clear(); }

    utils::CMySQLConf m_conf;
    std::unique_ptr<ServiceFolder> m_folder;
    std::unique_ptr<utils::CLogCapture> m_capture;
};

// Takes the service's Lua state away for its lifetime (the "no state" case).
class NoLuaState {
public:
    explicit NoLuaState(pqservice::LuaCategory& s) : m_s(s), m_L(s.luaState()) {
        pqservice::LuaCategoryTestAccess::setState(s, nullptr);
    }
    ~NoLuaState() { pqservice::LuaCategoryTestAccess::setState(m_s, m_L); }

private:
    pqservice::LuaCategory& m_s;
    lua_State* m_L;
};

// "[pqservice::LuaCategory::<op>] <text>": a captured message.
inline std::string line(const std::string& op, const std::string& text) {
    return "[pqservice::LuaCategory::" + op + "] " + text;
}

}  // namespace pqtest
