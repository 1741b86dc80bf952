#include "tests/support/LuaFaults.h"

namespace pqtest {

namespace {
LuaFaults* g_active = nullptr;
// The key of the finalizer's metatable in the registry.
const char* const kMetatable = "pqtest.LuaFaults";
}  // namespace

LuaFaults::LuaFaults(std::vector<lua_State*> states) {
    g_active = this;
    for (lua_State* L : states) {
        if (L == nullptr) continue;
        Hook* hook = new Hook{this, L, nullptr, nullptr, 0, 0, false};
        hook->original = lua_getallocf(L, &hook->ud);
        lua_setallocf(L, &LuaFaults::allocate, hook);
        m_hooks.push_back(hook);
        const int top = lua_gettop(L);
        luaL_newmetatable(L, kMetatable);
        lua_pushcfunction(L, &LuaFaults::finalize);
        lua_setfield(L, -2, "__gc");
        lua_settop(L, top);
        seed(L, hook);
    }
}

// No C++ object lives in this frame: it may be left by longjmp.
void LuaFaults::seed(lua_State* L, Hook* hook) {
    *static_cast<Hook**>(lua_newuserdata(L, sizeof(Hook*))) = hook;
    luaL_getmetatable(L, kMetatable);
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
    hook->pending = true;
}

LuaFaults::~LuaFaults() {
    disarm();
    g_active = nullptr;  // the finalizers left behind do nothing
    for (Hook* hook : m_hooks) {
        lua_setallocf(hook->L, hook->original, hook->ud);
        delete hook;
    }
}

void LuaFaults::arm(Kind kind, int n) {
    disarm();
    m_kind = kind;
    m_nAt = n;
    m_nCount = 0;
    m_bFired = false;
    if (kind == Kind::RaisingFinalizer) {
        for (Hook* hook : m_hooks) {
            if (!hook->pending) seed(hook->L, hook);  // a refusal may have ended the chain
            hook->pause = lua_gc(hook->L, LUA_GCSETPAUSE, 0);
            hook->stepmul = lua_gc(hook->L, LUA_GCSETSTEPMUL, 1 << 30);
            // A whole cycle now, which runs the finalizer (still idle); from
            // the next one on, each finalizer run makes the next step due.
            lua_gc(hook->L, LUA_GCCOLLECT, 0);
            lua_gc(hook->L, LUA_GCRESTART, 0);
        }
    }
    m_bArmed = true;
}

void LuaFaults::disarm() {
    if (!m_bArmed) return;
    m_bArmed = false;
    if (m_kind == Kind::RaisingFinalizer) {
        for (Hook* hook : m_hooks) {
            lua_gc(hook->L, LUA_GCSETPAUSE, hook->pause);
            lua_gc(hook->L, LUA_GCSETSTEPMUL, hook->stepmul);
        }
    }
}

const char* LuaFaults::message(Kind kind) {
    return kind == Kind::RefuseAllocation ? "not enough memory" : "error in __gc metamethod (finalizer raised)";
}

void* LuaFaults::allocate(void* ud, void* ptr, size_t osize, size_t nsize) {
    Hook* hook = static_cast<Hook*>(ud);
    LuaFaults* self = hook->owner;
    // For a new block osize is the kind of object, not a size.
    const bool grows = nsize > 0 && (ptr == nullptr || nsize > osize);
    if (grows && self->m_bArmed && self->m_kind == Kind::RefuseAllocation && ++self->m_nCount >= self->m_nAt) {
        self->m_bFired = true;
        return nullptr;
    }
    return hook->original(hook->ud, ptr, osize, nsize);
}

// No C++ object lives in this frame: luaL_error leaves it by longjmp.
int LuaFaults::finalize(lua_State* L) {
    LuaFaults* self = g_active;
    if (self == nullptr) return 0;
    Hook* hook = *static_cast<Hook**>(lua_touserdata(L, 1));
    hook->pending = false;
    seed(L, hook);  // the next object to finalize, made before this one can raise
    if (!self->m_bArmed || self->m_kind != Kind::RaisingFinalizer) return 0;
    // No debt left: the collector steps (a whole cycle, so this finalizer
    // runs again) at the next check after an allocation.
    lua_gc(L, LUA_GCRESTART, 0);
    if (++self->m_nCount == self->m_nAt) {
        self->m_bFired = true;
        lua_pushliteral(L, "finalizer raised");
        return lua_error(L);
    }
    return 0;
}

}  // namespace pqtest
