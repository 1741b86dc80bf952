// Construction, init's steps, and the product categories that new instrument
// lists create.
#include <gtest/gtest.h>

#include <algorithm>

#include "CatalogueFixture.h"
#include "host/records/Records.h"

namespace {

using namespace pqservice;
using pqtest::Access;
using pqtest::instrument;

class Startup : public pqtest::CatalogueTest {};

std::string description(const std::string& oldId, const std::string& product) {
    return "{\"description\" : {\"oldID\" : \"" + oldId + "\",\"property\":\"" + product + "\"}}";
}

TEST_F(Startup, ConstructorFillsTheExchangeBases) {
    const std::map<std::string, int> futuresBases = {
        {"SHFE", 2100},   {"CFFEX", 2150},  {"DCE", 2200},    {"CZCE", 2250},    {"INE", 2350},
        {"GFEX", 2029},   {"OSE", 103000},  {"LPPM", 103500}, {"CBF", 104000},   {"LBMA", 104500},
        {"NYB", 105000},  {"EUREX", 105500}, {"COMEX", 106000}, {"CME", 106500}, {"ICE", 107000},
        {"CBOT", 107500}, {"SGX", 108000},  {"LME", 108500},  {"NYMEX", 109000},
    };
    const std::map<std::string, int> optionBases = {{"SHFE", 4100}, {"CFFEX", 4200}, {"DCE", 4300},
                                                    {"CZCE", 4400}, {"INE", 4500},   {"GFEX", 4600}};
    EXPECT_EQ(Access::ftBase(cat()), futuresBases);
    EXPECT_EQ(Access::ftOptionBase(cat()), optionBases);
    EXPECT_TRUE(cat().getCategories().empty());
    EXPECT_EQ(cat().luaState(), nullptr);
    EXPECT_EQ(Access::bjMarketMode(cat()), -1);
    EXPECT_EQ(Access::sysCodeGroupMode(cat()), -1);
}

TEST_F(Startup, InitRunsEveryStepEvenWithoutAScript) {
    utils::CMySQLConf conf("SQLite3", "", 0, "", "", "catalogue.db");
    utils::CLogCapture capture;
    cat().init(conf, 1, 2);

    EXPECT_EQ(Access::bjMarketMode(cat()), 1);
    EXPECT_EQ(Access::sysCodeGroupMode(cat()), 2);
    EXPECT_EQ(Access::conf(cat()).toParam(), conf.toParam());
    EXPECT_NE(cat().luaState(), nullptr);
    std::vector<std::string> info = pqtest::messagesAt(capture, utils::LOG_INFO);
    EXPECT_NE(std::find(info.begin(), info.end(),
                        "[pqservice::CppCategory::initLuaState] [cpp] init lua state fail, cannot open "
                        "../config/configForRiskControl.lua: No such file or directory"),
              info.end());
    // The id list is built after the loaders: it lists what they registered.
    std::vector<int> keys;
    for (const auto& entry : cat().getCategories()) keys.push_back(entry.first);
    EXPECT_EQ(cat().getCategoryIds(), keys);
}

TEST_F(Startup, InitWithAScriptLogsSuccess) {
    folder.writeCatalogueScript("x = 1\n");
    utils::CLogCapture capture;
    cat().init(utils::CMySQLConf(), 0, 0);
    std::vector<std::string> info = pqtest::messagesAt(capture, utils::LOG_INFO);
    EXPECT_NE(std::find(info.begin(), info.end(), "[pqservice::CppCategory::initLuaState] [cpp] init lua state success."),
              info.end());
}

// One instrument on a fresh catalogue: the one category it creates.
struct NewProductRow {
    const char* label;
    std::string market;
    CInstrumentDetailPtr inst;
    int id;
    EZvCategoryTradeType tradeType;
    std::string name;
    std::string description;  // the product code
    bool newFutures;          // listed in the new futures ids, with a description text
};

TEST_F(Startup, UpdateInstrumentListCreatesOneCategoryPerNewProduct) {
    const std::vector<NewProductRow> rows = {
        {"exchange without a base", "XYZ", instrument("XYZ", "cu2406", "cu", "Copper"), 100001, ZV_CTT_FUTURE, "Copper",
         "cu", true},
        {"domestic exchange, no product name", "SHFE", instrument("SHFE", "cu2406", "cu"), 2101, ZV_CTT_FUTURE, "cu",
         "cu", true},
        {"GFEX keeps its base 2029", "GFEX", instrument("GFEX", "si2406", "si"), 2030, ZV_CTT_FUTURE, "si", "si", true},
        {"option product", "SHFE", instrument("SHFE", "cu2406C70000", "cu_o", "Copper option"), 4101,
         ZV_CTT_FUTURE_OPTION, "cu_o", "cu_o", false},
        {"abroad market: the instrument's exchange", "OF", instrument("OF", "GC2406", "GC", "Gold", "CME"), 106501,
         ZV_CTT_FUTURE, "Gold", "GC", true},
        {"abroad exchange without a base", "OF", instrument("OF", "HSI2406", "HSI", "", "HKEX"), 100001, ZV_CTT_FUTURE,
         "HSI", "HSI", true},
    };
    for (const NewProductRow& row : rows) {
        SCOPED_TRACE(row.label);
        utils::CSingletonT<CppCategory>::release();
        cat().updateInstrumentList(row.market, {CInstrumentDetailPtr(), row.inst});

        std::map<int, CCategoryInfoPtr> all = cat().getCategories();
        ASSERT_EQ(all.size(), 1u);
        CCategoryInfoPtr c = cat().getCategory(row.id);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->m_nCategoryId, row.id);
        EXPECT_EQ(c->m_strName, row.name);
        EXPECT_EQ(c->m_strDescription, row.description);
        EXPECT_EQ(c->m_eSysType, ZV_CST_SYSTEM);
        EXPECT_EQ(c->m_eTradeType, row.tradeType);
        EXPECT_EQ(c->m_nInstitution, -1);
        EXPECT_EQ(Access::productIds(cat()).at(row.inst->ProductCode), row.id);
        if (row.newFutures) {
            EXPECT_EQ(cat().getNewFtCategoryIds(), std::vector<int>{row.id});
            EXPECT_EQ(Access::descriptions(cat()), (std::map<int, std::string>{{row.id, description("-1", row.inst->ProductCode)}}));
            const std::string key = row.inst->AbroadExchangeID.empty() ? row.market : row.inst->AbroadExchangeID;
            EXPECT_EQ(Access::ftMax(cat()), (std::map<std::string, int>{{key, row.id}}));
        } else {
            EXPECT_TRUE(cat().getNewFtCategoryIds().empty());
            EXPECT_TRUE(Access::descriptions(cat()).empty());
            EXPECT_EQ(Access::ftOptionMax(cat()), (std::map<std::string, int>{{row.market, row.id}}));
        }
    }
}

TEST_F(Startup, AProductListedTwiceOrAgainGetsOneCategory) {
    // The base that the new futures loader gives SHFE during init.
    Access::ftBase(cat())["SHFE"] = 60000;
    cat().updateInstrumentList("SHFE", {instrument("SHFE", "cu2406", "cu"), instrument("SHFE", "cu2407", "cu")});
    cat().updateInstrumentList("SHFE", {instrument("SHFE", "cu2408", "cu")});
    EXPECT_EQ(cat().getNewFtCategoryIds(), std::vector<int>{60001});
    EXPECT_EQ(cat().getCategories().size(), 1u);

    // A product with only an old category (below 60001) gets a new one the
    // first time it is listed, and only then.
    Access::addCategory(cat(), 2102, "old aluminium", "al", ZV_CST_SYSTEM, ZV_CTT_FUTURE);
    Access::productIds(cat())["al"] = 2102;
    Access::oldIds(cat())["al"] = 2102;
    cat().updateInstrumentList("SHFE", {instrument("SHFE", "al2406", "al"), instrument("SHFE", "al2407", "al")});
    EXPECT_EQ(cat().getNewFtCategoryIds(), (std::vector<int>{60001, 60002}));
    EXPECT_EQ(Access::productIds(cat()).at("al"), 60002);
    EXPECT_EQ(Access::descriptions(cat()).at(60002), description("2102", "al"));
    EXPECT_EQ(cat().getCategories().size(), 3u);
}

TEST_F(Startup, ProductsOfOneExchangeTakeConsecutiveIds) {
    cat().updateInstrumentList("SHFE", {instrument("SHFE", "cu2406", "cu"), instrument("SHFE", "al2406", "al"),
                                        instrument("SHFE", "cu2406C70000", "cu_o"),
                                        instrument("SHFE", "al2406P100", "al_o")});
    EXPECT_EQ(cat().getNewFtCategoryIds(), (std::vector<int>{2101, 2102}));
    ASSERT_TRUE(cat().getCategory(4101));
    EXPECT_EQ(cat().getCategory(4101)->m_strName, "cu_o");
    ASSERT_TRUE(cat().getCategory(4102));
    EXPECT_EQ(cat().getCategory(4102)->m_strName, "al_o");
}

TEST_F(Startup, NewIdsNeverOverwriteARegisteredCategory) {
    // An old futures category of cu holds 2101 (the first id SHFE would give).
    Access::addCategory(cat(), 2101, "old copper", "cu", ZV_CST_SYSTEM, ZV_CTT_FUTURE);
    Access::addCategory(cat(), 4101, "someone else's", "", ZV_CST_SYSTEM, ZV_CTT_FUTURE_OPTION);
    Access::productIds(cat())["cu"] = 2101;
    Access::oldIds(cat())["cu"] = 2101;

    cat().updateInstrumentList("SHFE", {instrument("SHFE", "cu2406", "cu"), instrument("SHFE", "zn2406C100", "zn_o")});
    EXPECT_EQ(cat().getCategory(2101)->m_strName, "old copper");
    EXPECT_EQ(cat().getCategory(4101)->m_strName, "someone else's");
    ASSERT_TRUE(cat().getCategory(2102));
    EXPECT_EQ(Access::descriptions(cat()).at(2102), description("2101", "cu"));
    ASSERT_TRUE(cat().getCategory(4102));
    EXPECT_EQ(cat().getCategory(4102)->m_strName, "zn_o");
    EXPECT_EQ(Access::ftMax(cat()).at("SHFE"), 2102);
    EXPECT_EQ(Access::ftOptionMax(cat()).at("SHFE"), 4102);
}

TEST_F(Startup, ProductCodesAreEscapedInTheDescription) {
    cat().updateInstrumentList("XYZ", {instrument("XYZ", "q1", "q\"1")});
    EXPECT_EQ(Access::descriptions(cat()).at(100001), description("-1", "q\\\"1"));
    EXPECT_EQ(cat().getCategory(100001)->m_strDescription, "q\"1");
}

TEST_F(Startup, UpdateInstrumentListAlwaysEmptiesTheMemo) {
    MembershipMemo& memo = Access::memo(cat());
    memo.store(memo.lookup(1001, 7), true);
    memo.store(memo.lookup(2101, 8), false);
    ASSERT_EQ(memo.size(), 2u);
    cat().updateInstrumentList("SHFE", {});
    EXPECT_EQ(memo.size(), 0u);
    EXPECT_TRUE(cat().getCategories().empty());
}

TEST_F(Startup, UpdateCategoryReplacesByIdAndIgnoresNull) {
    CCategoryInfoPtr first(new CCategoryInfo());
    first->m_nCategoryId = 30001;
    first->m_strName = "first";
    CCategoryInfoPtr second(new CCategoryInfo());
    second->m_nCategoryId = 30001;
    second->m_strName = "second";
    cat().updateCategory(first);
    cat().updateCategory(second);
    cat().updateCategory(CCategoryInfoPtr());
    ASSERT_EQ(cat().getCategories().size(), 1u);
    EXPECT_EQ(cat().getCategory(30001)->m_strName, "second");
}

TEST_F(Startup, HostQueries) {
    EXPECT_TRUE(cat().getAllStockMergeHGTAndSGT());
    cat().updateMaxTradeDay("20240101");
    EXPECT_TRUE(cat().getCategories().empty());
}

}  // namespace

// What each script function of init notes: its step, and what the earlier
// steps left behind as the script sees it through the published functions.
// A failing line at the end of the script does not take away the functions
// defined before it.
const char* const kOrderScript = R"lua(
calls = {}
local function has(id) return getCategory(id) ~= nil end
local function note(text) calls[#calls + 1] = text end
note('load')
function queryBondLevelCategories(param)
    note('bond: system groups ' .. tostring(has(1001)))
    return '{"content":[]}'
end
function queryCategoryType(idText, param)
    note('type ' .. idText)
    return '0'
end
function queryFtCategories(param, first, last)
    if first == 2100 or first == 60000 then
        note('old futures from ' .. first .. ': rating ' .. tostring(has(160001)))
    elseif first == 4100 then
        note('old options: new futures ' .. tostring(has(60001)) .. ', handed over ' .. tostring(has(100001)))
    end
    return ''
end
function queryFtNewCategories(param, first, last)
    if first == 60001 then note('new futures: handed over ' .. tostring(has(100001))) end
    return ''
end
function queryCustomCategoryIds(param)
    note('custom ids: id list ' .. getCategoryIdNum())
    return '{"ids":[10001]}'
end
function queryCategoryName(idText, param) return 'mine' end
function queryCategoryInstitution(idText, param) return '3' end
function queryWindCategories(param)
    note('wind: custom ' .. tostring(has(10001)))
    return '{"content":[{"CategoryID":100101,"Name":"energy"}]}'
end
error('broken at the end', 0)
)lua";

TEST_F(Startup, InitRunsItsStepsInOrderOnWhatTheScriptDefinedBeforeAnError) {
    dataCenter()->addInstrument(instrument("SH", "019547"));
    dataCenter()->setBondRating("019547", "AAA", "", "");
    dataCenter()->addInstrument(instrument("SHFE", "cu2406", "cu"));
    dataCenter()->addInstrument(instrument("WP", "pp2406", "pp"));
    folder.writeCatalogueScript(kOrderScript);
    utils::CLogCapture capture;
    cat().init(conf, 0, 0);

    std::vector<std::string> info = pqtest::messagesAt(capture, utils::LOG_INFO);
    EXPECT_NE(std::find(info.begin(), info.end(),
                        "[pqservice::CppCategory::initLuaState] [cpp] init lua state fail, broken at the end"),
              info.end());
    const std::vector<int> ids = cat().getCategoryIds();
    EXPECT_EQ(pqtest::recordedCalls(cat().luaState()),
              (std::vector<std::string>{
                  "load",
                  "bond: system groups true",
                  "old futures from 2100: rating true",
                  "new futures: handed over false",
                  "old options: new futures true, handed over false",
                  "custom ids: id list " + std::to_string(ids.size()),
                  "type 10001",
                  "wind: custom true",
                  "type 100101",
              }));
    // The id list holds what the steps before it registered: the rating
    // category, the new futures category (domestic bases from 60001) and the
    // hand-over's category, not the custom or the industry category.
    for (int id : {1001, 160001, 60001, 100001}) EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 1) << id;
    for (int id : {10001, 100101}) {
        EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 0) << id;
        EXPECT_TRUE(cat().getCategory(id)) << id;
    }
    ASSERT_TRUE(cat().getCategory(60001));
    EXPECT_EQ(cat().getCategory(60001)->m_strDescription, "cu");
    ASSERT_TRUE(cat().getCategory(100001));
    EXPECT_EQ(cat().getCategory(100001)->m_strDescription, "pp");
}
