// The registry, the memo's clearing, the trade types from the script and the
// id ranges.
#include <gtest/gtest.h>

#include <climits>

#include "CatalogueFixture.h"

namespace {

using namespace pqservice;
using pqtest::Access;
using pqtest::LocalAccess;

class Registry : public pqtest::CatalogueTest {};

TEST_F(Registry, AddReplacesRemoveErasesOnlyWhatIsThere) {
    Access::addCategory(cat(), 1001, "first", "", ZV_CST_SYSTEM, ZV_CTT_STOCK, -1);
    Access::addCategory(cat(), 1001, "second", "d", ZV_CST_GROUPING, ZV_CTT_FUTURE, 7);
    std::map<int, CCategoryInfoPtr> all = cat().getCategories();
    ASSERT_EQ(all.size(), 1u);
    CCategoryInfoPtr c = all.at(1001);
    EXPECT_EQ(c->m_nCategoryId, 1001);
    EXPECT_EQ(c->m_strName, "second");
    EXPECT_EQ(c->m_strDescription, "d");
    EXPECT_EQ(c->m_eSysType, ZV_CST_GROUPING);
    EXPECT_EQ(c->m_eTradeType, ZV_CTT_FUTURE);
    EXPECT_EQ(c->m_nInstitution, 7);

    Access::genCategoryIdList(cat());
    LocalAccess::removeCategory(cat(), 4242);  // not there: nothing changes
    EXPECT_EQ(cat().getCategories().size(), 1u);
    LocalAccess::removeCategory(cat(), 1001);
    EXPECT_FALSE(cat().getCategory(1001));
    // The id list keeps a removed id until it is rebuilt.
    EXPECT_EQ(cat().getCategoryIds(), std::vector<int>{1001});
    Access::genCategoryIdList(cat());
    EXPECT_TRUE(cat().getCategoryIds().empty());
}

TEST_F(Registry, GettersHandOutCopiesAndInsertNothing) {
    EXPECT_FALSE(cat().getCategory(7));
    EXPECT_TRUE(cat().getCategories().empty());

    Access::addCategory(cat(), 2101, "cu");
    LocalAccess::addNewFtCategory(cat(), 60001);
    LocalAccess::addNewFtCategory(cat(), 60001);  // no test for duplicates
    Access::genCategoryIdList(cat());

    std::map<int, CCategoryInfoPtr> all = cat().getCategories();
    all.clear();
    std::vector<int> ids = cat().getCategoryIds();
    ids.push_back(9);
    std::vector<int> ft = cat().getNewFtCategoryIds();
    ft.clear();
    EXPECT_EQ(cat().getCategories().size(), 1u);
    EXPECT_EQ(cat().getCategoryIds(), std::vector<int>{2101});
    EXPECT_EQ(cat().getNewFtCategoryIds(), (std::vector<int>{60001, 60001}));
}

TEST_F(Registry, IdListIsAscending) {
    for (int id : {131000, 1001, 60001, 2101}) Access::addCategory(cat(), id, "c");
    Access::genCategoryIdList(cat());
    EXPECT_EQ(cat().getCategoryIds(), (std::vector<int>{1001, 2101, 60001, 131000}));
}

TEST_F(Registry, ClearCategoryCacheByIdOrAll) {
    MembershipMemo& memo = Access::memo(cat());
    auto fill = [&] {
        for (int id : {0, 1001, 2101}) memo.store(memo.lookup(id, 11), true);
    };
    fill();
    cat().clearCategoryCache(0);
    EXPECT_FALSE(memo.lookup(0, 11).hit());
    EXPECT_TRUE(memo.lookup(1001, 11).hit());
    EXPECT_EQ(memo.size(), 2u);
    fill();
    cat().clearCategoryCache(-1);
    EXPECT_EQ(memo.size(), 0u);
}

const char* const kTradeTypeScript = R"lua(
seenParam = nil
function getAllCateGoryType(param)
    seenParam = param
    local v = StringVector()
    v:push_back("1001:0")
    v:push_back("1002:")
    v:push_back("1003")
    v:push_back("1:2:3")
    v:push_back("1004:13")
    v:push_back("4294967297:1")
    v:push_back("1005:99")
    v:push_back("1006:4294967309")
    v:push_back(" 1007:-1x")
    return v
end
)lua";

TEST_F(Registry, TradeTypesFromTheScript) {
    loadScript(kTradeTypeScript);
    boost::unordered_map<int, EZvCategoryTradeType> types;
    types[1001] = ZV_CTT_FUTURE;  // replaced
    types[5] = ZV_CTT_GOLD;       // stays
    utils::CLogCapture capture;
    EXPECT_TRUE(cat().getAllCateGoryType(types));
    EXPECT_TRUE(capture.messages().empty());
    // Both pieces by the atoi rule: an id beyond int saturates rather than
    // wrapping round to category 1; a number no trade type holds is the stock
    // type, as a piece without digits is.
    const boost::unordered_map<int, EZvCategoryTradeType> expected = {
        {1001, ZV_CTT_STOCK},        {1002, ZV_CTT_STOCK},
        {1004, ZV_CTT_FUTURE_OPTION}, {INT_MAX, static_cast<EZvCategoryTradeType>(1)},
        {1005, ZV_CTT_STOCK},        {1006, ZV_CTT_STOCK},
        {1007, ZV_CTT_ALL},          {5, ZV_CTT_GOLD}};
    EXPECT_EQ(types, expected);
    EXPECT_EQ(eval("return seenParam"), Access::conf(cat()).toParam());
}

TEST_F(Registry, TradeTypeFailuresAreLoggedAndKeepWhatWasThere) {
    struct Row {
        const char* label;
        const char* script;
        const char* logged;
    };
    const Row rows[] = {
        {"function missing", "",
         "execute function run lua runtime error, run script error attempt to call a nil value when luabind"},
        {"function raises", "function getAllCateGoryType() error('no table', 0) end",
         "execute function run lua runtime error, run script error no table when luabind"},
        {"a Lua table instead of the list", "function getAllCateGoryType() return {'1:1'} end",
         "execute function run unknown error when luabind"},
        {"a text instead of the list", "function getAllCateGoryType() return '1:1' end",
         "execute function run unknown error when luabind"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        if (utils::CSingletonT<CppCategory>::exists()) Access::closeLua(cat());
        utils::CSingletonT<CppCategory>::release();
        loadScript(row.script);
        boost::unordered_map<int, EZvCategoryTradeType> types;
        types[7] = ZV_CTT_HGT;
        utils::CLogCapture capture;
        EXPECT_FALSE(cat().getAllCateGoryType(types));
        EXPECT_EQ(capture.messages(),
                  std::vector<std::string>{std::string("[pqservice::CppCategory::getAllCateGoryType] ") + row.logged});
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.lines()[0].level, utils::LOG_ERROR);
        EXPECT_NE(capture.lines()[0].file.find("Registry.cpp"), std::string::npos);
        EXPECT_EQ(types.size(), 1u);
        EXPECT_EQ(lua_gettop(cat().luaState()), 0);
    }
}

TEST_F(Registry, IdRangePredicatesAtTheirBounds) {
    struct Row {
        int id;
        bool group, logic, condition, nest, thirdParty, nativeFt, ft;
    };
    // id                      group  logic  cond   nest   third  native ft
    const Row rows[] = {
        {2100, false, false, false, false, false, false, false},
        {2101, false, false, false, false, false, true, true},
        {2300, false, false, false, false, false, true, true},
        {2301, false, false, false, false, false, false, false},
        {2350, false, false, false, false, false, false, false},
        {2351, false, false, false, false, false, true, true},
        {2498, false, false, false, false, false, true, true},
        {2499, false, false, false, false, false, false, false},
        {4100, false, false, false, false, false, false, false},
        {4101, false, false, false, false, false, false, true},
        {4998, false, false, false, false, false, false, true},
        {4999, false, false, false, false, false, false, false},
        {10000, false, false, false, false, false, false, false},
        {10001, false, false, false, false, true, false, false},
        {40000, false, false, false, false, true, false, false},
        {40001, true, false, false, false, false, false, false},
        {50000, true, false, false, false, false, false, false},
        {50001, false, false, true, true, true, false, false},
        {59998, false, false, true, true, true, false, false},
        {59999, false, false, false, false, false, false, false},
        {60000, false, false, false, false, false, false, false},
        {60001, false, false, false, false, false, true, true},
        {65999, false, false, false, false, false, true, true},
        {66000, false, false, false, false, false, false, false},
        {70000, false, false, false, false, false, false, false},
        {70001, false, true, false, true, true, false, false},
        {80000, false, true, false, true, true, false, false},
        {80001, false, false, false, false, false, false, false},
        {80100, false, false, false, false, false, false, false},
        {80101, false, false, false, false, false, false, true},
        {81200, false, false, false, false, false, false, true},
        {81201, false, false, false, false, false, false, false},
        {90101, false, false, false, false, false, false, true},
        {90200, false, false, false, false, false, false, true},
        {90201, false, false, false, false, false, false, false},
        {103000, false, false, false, false, false, false, false},
        {103001, false, false, false, false, false, false, true},
        {109998, false, false, false, false, false, false, true},
        {109999, false, false, false, false, false, false, false},
        {120000, false, false, false, false, false, false, false},
        {120001, false, false, false, false, true, false, false},
        {130999, false, false, false, false, true, false, false},
        {131000, false, true, false, true, true, false, false},
        {131999, false, true, false, true, true, false, false},
        {132000, false, false, false, false, false, false, false},
        {-1, false, false, false, false, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(LocalAccess::isGroupCategoryId(cat(), r.id), r.group);
        EXPECT_EQ(LocalAccess::isLogicGroupCategoryId(cat(), r.id), r.logic);
        EXPECT_EQ(LocalAccess::isConditionCategoryId(cat(), r.id), r.condition);
        EXPECT_EQ(LocalAccess::isNestCategoryId(cat(), r.id), r.nest);
        EXPECT_EQ(LocalAccess::isThirdPartyCategoryCandidate(cat(), r.id), r.thirdParty);
        EXPECT_EQ(cat().isNativeFtProductCategoryId(r.id), r.nativeFt);
        EXPECT_EQ(CppCategory::isFtProductCategoryId(r.id), r.ft);
    }
}

// The script sees the description of a futures category only for the native
// ids: on both sides of each native bound, with the ids updateInstrumentList
// makes there, and on the foreign and base-less ids it makes (whose texts are
// stored but not published).
TEST_F(Registry, ScriptSeesDescriptionsOfNativeFuturesIdsOnly) {
    loadScript("");
    Access::ftMax(cat())["SHFE"] = 2299;
    Access::ftMax(cat())["INE"] = 2497;
    Access::ftMax(cat())["GFEX"] = 65998;
    Access::ftBase(cat())["DCE"] = 60000;
    cat().updateInstrumentList("SHFE", {pqtest::instrument("SHFE", "cu1", "cu"), pqtest::instrument("SHFE", "al1", "al")});
    cat().updateInstrumentList("INE", {pqtest::instrument("INE", "sc1", "sc"), pqtest::instrument("INE", "lu1", "lu")});
    cat().updateInstrumentList("GFEX", {pqtest::instrument("GFEX", "si1", "si"), pqtest::instrument("GFEX", "lc1", "lc")});
    cat().updateInstrumentList("DCE", {pqtest::instrument("DCE", "m1", "m")});
    cat().updateInstrumentList("OF", {pqtest::instrument("OF", "GC1", "GC", "", "CME")});
    cat().updateInstrumentList("XYZ", {pqtest::instrument("XYZ", "q1", "q")});
    Access::descriptions(cat())[2100] = "stored at 2100";
    Access::descriptions(cat())[60000] = "stored at 60000";
    const std::pair<int, const char*> rows[] = {
        {2100, nullptr}, {2300, "cu"},    {2301, nullptr}, {2498, "sc"},   {2499, nullptr},
        {60000, nullptr}, {60001, "m"},   {65999, "si"},   {66000, nullptr}, {106501, nullptr},
        {100001, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        const auto stored = Access::descriptions(cat()).find(row.first);
        ASSERT_NE(stored, Access::descriptions(cat()).end()) << "no text stored";
        const std::string expected =
            row.second ? "{\"description\" : {\"oldID\" : \"-1\",\"property\":\"" + std::string(row.second) + "\"}}"
                       : "";
        if (row.second) {
            EXPECT_EQ(stored->second, expected);
        }
        EXPECT_EQ(eval("return getDescription(" + std::to_string(row.first) + ")"), expected);
    }
}

}  // namespace
