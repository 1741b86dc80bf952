#include "RunLua.h"

#include <gtest/gtest.h>

namespace pqtest {

void runLuaChunk(lua_State* L, const std::string& code) {
    ASSERT_NE(L, nullptr);
    int top = lua_gettop(L);
    if (luaL_dostring(L, code.c_str()) != 0) {
        std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_settop(L, top);
        FAIL() << error;
    }
    lua_settop(L, top);
}

}  // namespace pqtest
