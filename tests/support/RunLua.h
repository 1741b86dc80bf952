#pragma once
// Runs a Lua chunk in a state for a test: the state's stack is back at its
// height afterwards, and a chunk that fails (or a null state) fails the
// running test with Lua's message.
#include <lua.hpp>

#include <map>
#include <string>

namespace pqtest {

void runLuaChunk(lua_State* L, const std::string& code);

// The outcomes of a chunk that ran each case on two paths and answered one
// line per case, "label TAB outcome TAB reference outcome": fails the
// running test on a line whose two outcomes differ (or that is not of that
// form), and gives each label's outcome.
std::map<std::string, std::string> pairedOutcomes(const std::string& answer);

}  // namespace pqtest
