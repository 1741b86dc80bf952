#pragma once
// Runs a Lua chunk in a state for a test: the state's stack is back at its
// height afterwards, and a chunk that fails (or a null state) fails the
// running test with Lua's message.
#include <lua.hpp>

#include <string>

namespace pqtest {

void runLuaChunk(lua_State* L, const std::string& code);

}  // namespace pqtest
