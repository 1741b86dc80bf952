/*
 * Exercises the Lua state built by pqservice::initBaseLua from both sides: chunks define Lua
 * functions, and the tests call them through luabind and check what arrives in C++. The values
 * that cross are strings, numbers, string and BSON vectors, and category objects held by shared
 * pointer. Each test has its own state, opened in SetUp and closed in TearDown, so globals and
 * registrations do not carry over.
 */
#include <gtest/gtest.h>

#include <lua.hpp>
#include <luabind/luabind.hpp>
#include <luabind/shared_ptr_converter.hpp>

#include <string>
#include <vector>

#include "host/utils/Bson.h"
#include "host/vkbase/VkBase.h"

namespace {

using pqservice::CCategoryInfo;
using pqservice::CCategoryInfoPtr;

// Owns a state of initBaseLua.
class LuaFixture : public ::testing::Test {
protected:
    void SetUp() override {
        L = pqservice::initBaseLua();
        ASSERT_NE(nullptr, L);
    }
    void TearDown() override {
        // L is still null when SetUp failed, and gtest calls TearDown in that case too.
        if (L) lua_close(L);
    }
    void run(const std::string& chunk) {
        // On failure luaL_dostring leaves the error text on top of the stack, where the message
        // reads it. The ASSERT returns from this helper only, not from the calling test.
        ASSERT_EQ(0, luaL_dostring(L, chunk.c_str())) << lua_tostring(L, -1);
    }
    // Runs a chunk in protected mode; returns the error text, or "" on success.
    std::string failure(const std::string& chunk) {
        int top = lua_gettop(L);
        std::string error;
        // lua_tostring gives null for an error value that is neither string nor number; "?" keeps
        // such a failure from looking like success.
        if (luaL_dostring(L, chunk.c_str()) != 0) error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        // Drops the error or whatever the chunk returned. It comes after the copy into the string,
        // because Lua's own text is only sure to live while it is on the stack.
        lua_settop(L, top);
        return error;
    }
    lua_State* L = nullptr;
};

CCategoryInfoPtr nullCategory() { return CCategoryInfoPtr(); }
CCategoryInfoPtr someCategory() {
    CCategoryInfoPtr c(new CCategoryInfo);
    c->m_nCategoryId = 1001;
    c->m_strName = "all";
    c->m_eTradeType = pqservice::ZV_CTT_BANK;
    return c;
}

TEST_F(LuaFixture, StandardLibrariesAreOpen) {
    run("x = string.format('%d-%s', 3, table.concat({'a','b'}, ',')) .. tostring(math.floor(2.5))");
    lua_getglobal(L, "x");
    EXPECT_EQ("3-a,b2", std::string(lua_tostring(L, -1)));
    lua_pop(L, 1);
}

TEST_F(LuaFixture, UserdataMemoryIsAlignedForLuabindObjects) {
    // None of these sizes is a multiple of 16, so the alignment cannot come from the sizes alone.
    for (size_t size : {1u, 8u, 40u, 100u}) {
        void* p = lua_newuserdata(L, size);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 16) << size;
    }
    lua_settop(L, 0);
    // All 1000 vectors stay reachable through t, so the forced collection must leave their
    // contents intact.
    run("local t = {} for i = 1, 1000 do t[i] = StringVector() t[i]:push_back(tostring(i)) end "
        "collectgarbage() assert(t[1000]:at(0) == '1000')");
}

TEST_F(LuaFixture, StringVectorComesBackByValue) {
    // The empty string in the middle must arrive as an element of its own; n() then joins size,
    // first and last element to "3ac".
    run("function f() local v = StringVector() v:push_back('a') v:push_back('') v:push_back('c') return v end\n"
        "function n() local v = f() return v:size() .. v:at(0) .. v:at(2) end");
    std::vector<std::string> v = luabind::call_function<std::vector<std::string>>(L, "f");
    EXPECT_EQ((std::vector<std::string>{"a", "", "c"}), v);
    std::string n = luabind::call_function<std::string>(L, "n");
    EXPECT_EQ("3ac", n);
    // Index 0 is already out of range in an empty vector; that and a negative index raise Lua
    // errors.
    EXPECT_NE("", failure("local v = StringVector() return v:at(0)"));
    EXPECT_NE("", failure("local v = StringVector() return v:at(-1)"));
}

TEST_F(LuaFixture, BsonVectorComesBackByValue) {
    run("function g() local v = BsonVector() v:push_back(bsonFromJson('{\"a\": 1}'))"
        " v:push_back(bsonFromJson('{\"b\": \"x\"}')) return v end\n"
        "function j() return bsonFromJson('{\"k\": 2}'):jsonString() end\n"
        "function s() local v = g() return v:size() end");
    std::vector<bson::BSONObj> v = luabind::call_function<std::vector<bson::BSONObj>>(L, "g");
    ASSERT_EQ(2u, v.size());
    EXPECT_EQ(1, v[0]["a"].numberInt());
    EXPECT_EQ("x", v[1]["b"].String());
    // Parsed again and compared by field, so the spacing of jsonString() does not matter.
    bson::BSONObj k = bson::fromjson(luabind::call_function<std::string>(L, "j"));
    EXPECT_EQ(2, k["k"].numberInt());
    int size = luabind::call_function<int>(L, "s");
    EXPECT_EQ(2, size);
}

TEST_F(LuaFixture, LuaTableInPlaceOfAVectorIsACastFailure) {
    run("function t() return {'a', 'b'} end");
    // The proxy converts on assignment to a declared type.
    EXPECT_THROW({ std::vector<std::string> v = luabind::call_function<std::vector<std::string>>(L, "t"); },
                 luabind::cast_failed);
    // Starts the next call from an empty stack, whatever the failed conversion left there.
    lua_settop(L, 0);
    EXPECT_THROW({ std::vector<bson::BSONObj> v = luabind::call_function<std::vector<bson::BSONObj>>(L, "t"); },
                 luabind::cast_failed);
    lua_settop(L, 0);
    run("function s() return 'text' end");
    EXPECT_THROW({ std::vector<std::string> v = luabind::call_function<std::vector<std::string>>(L, "s"); },
                 luabind::cast_failed);
    lua_settop(L, 0);
}

TEST_F(LuaFixture, BsonFromJsonRaisesALuaErrorOnMalformedText) {
    EXPECT_NE("", failure("return bsonFromJson('{')"));
    EXPECT_NE("", failure("return bsonFromJson('null')"));
    EXPECT_EQ("", failure("assert(bsonFromJson(''):jsonString() == '{}')"));
}

TEST_F(LuaFixture, CategoryInfoBySharedPointerAndNullAsNil) {
    // Only the two functions are added here; the CCategoryInfo class is already registered by
    // initBaseLua.
    luabind::module(L)[luabind::def("nullCategory", &nullCategory), luabind::def("someCategory", &someCategory)];
    run("function isNil() return nullCategory() == nil end\n"
        "function fields() local c = someCategory() return c.m_nCategoryId .. ':' .. c.m_strName .. ':' .. c.m_eTradeType end\n"
        "function make() local c = CCategoryInfo() c.m_nCategoryId = 7 c.m_strName = 'n' c.m_eSysType = 1 return c end");
    bool isNil = luabind::call_function<bool>(L, "isNil");
    // The null pointer has to be pushed as a real nil, since a userdata holding null would not
    // compare equal to nil.
    EXPECT_TRUE(isNil);
    std::string fields = luabind::call_function<std::string>(L, "fields");
    EXPECT_EQ("1001:all:16", fields);
    // luabind's shared_ptr converter keeps a reference to the Lua object inside the pointer, so
    // made must be gone before lua_close. As a local of the test body it is destroyed before
    // TearDown.
    CCategoryInfoPtr made = luabind::call_function<CCategoryInfoPtr>(L, "make");
    ASSERT_TRUE(made);
    EXPECT_EQ(7, made->m_nCategoryId);
    EXPECT_EQ("n", made->m_strName);
    EXPECT_EQ(pqservice::ZV_CST_SYSTEM, made->m_eSysType);
}

}  // namespace
