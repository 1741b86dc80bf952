/*
 * Runs Lua code for tests and checks paired answers, reporting problems as failures of the running
 * gtest test.
 */
#include "RunLua.h"

#include <gtest/gtest.h>

#include <sstream>

namespace pqtest {

void runLuaChunk(lua_State* L, const std::string& code) {
    ASSERT_NE(L, nullptr);
    int top = lua_gettop(L);
    if (luaL_dostring(L, code.c_str()) != 0) {
        // Copied before the stack is cut back, as Lua may free the text once it is popped. An
        // error object that is not a string or number gives "?".
        std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_settop(L, top);
        FAIL() << error;
    }
    lua_settop(L, top);
}

std::map<std::string, std::string> pairedOutcomes(const std::string& answer) {
    std::map<std::string, std::string> outcomes;
    std::istringstream lines(answer);
    std::string line;
    while (std::getline(lines, line)) {
        // Split at the first and last tab: "sum\t3\t4" compares "3" with "4" under label "sum".
        // With a single tab a == b, and the line is rejected.
        const size_t a = line.find('\t'), b = line.rfind('\t');
        if (a == std::string::npos || a == b) {
            ADD_FAILURE() << "not a paired outcome: " << line;
            continue;
        }
        SCOPED_TRACE(line.substr(0, a));
        EXPECT_EQ(line.substr(a + 1, b - a - 1), line.substr(b + 1));
        outcomes[line.substr(0, a)] = line.substr(a + 1, b - a - 1);
    }
    return outcomes;
}

}  // namespace pqtest
