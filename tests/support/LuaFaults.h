#pragma once
// Faults injected into Lua states for the tests of the script-call
// discipline: a limiting allocator and a raising finalizer.
//
// LuaFaults wraps the allocator of each state it is given (lua_getallocf /
// lua_setallocf, passing every request on to the original) and leaves in
// each state one unreachable userdata whose __gc makes the next such object
// before it returns, so that every collection cycle runs a finalizer. Both
// are idle until arm():
//  * RefuseAllocation, n: the nth allocation that grows a block, counted
//    from arm() over all the states, and every later one until disarm(), is
//    refused (so Lua's emergency collection cannot succeed with a retry);
//  * RaisingFinalizer, n: the collector steps at every check that follows
//    an allocation, running a whole cycle each time (a large step
//    multiplier; each finalizer run clears the collector's debt), so that a
//    finalizer runs at every collector step; the nth run counted from arm()
//    raises "finalizer raised".
// fired() says whether the nth event came before disarm(). disarm() and the
// destructor put the collector's settings back; the destructor puts the
// allocators back (the wrapper hands blocks straight to the original, so
// blocks made under it stay valid). One LuaFaults at a time.
#include <lua.hpp>

#include <vector>

namespace pqtest {

class LuaFaults {
public:
    enum class Kind { RefuseAllocation, RaisingFinalizer };

    explicit LuaFaults(std::vector<lua_State*> states);
    ~LuaFaults();
    LuaFaults(const LuaFaults&) = delete;
    LuaFaults& operator=(const LuaFaults&) = delete;

    void arm(Kind kind, int n);
    void disarm();
    bool fired() const { return m_bFired; }

    // The Lua message of the fault (what the failed call logs).
    static const char* message(Kind kind);

private:
    struct Hook {
        LuaFaults* owner;
        lua_State* L;
        lua_Alloc original;
        void* ud;
        int pause;
        int stepmul;
        bool pending;  // an object with the finalizer waits to be collected
    };
    static void seed(lua_State* L, Hook* hook);
    static void* allocate(void* ud, void* ptr, size_t osize, size_t nsize);
    static int finalize(lua_State* L);

    std::vector<Hook*> m_hooks;
    bool m_bArmed = false;
    Kind m_kind = Kind::RefuseAllocation;
    int m_nAt = 0;
    int m_nCount = 0;
    bool m_bFired = false;
};

}  // namespace pqtest
