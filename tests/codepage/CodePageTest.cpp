// Host texts (GBK) in the JSON texts that scripts receive: each text is
// converted to UTF-8 before it is escaped, so a GBK character whose second
// byte is a backslash (誠, D5 5C), a quote, a backslash and a control
// character all come back whole from the scripts' JSON decoder (lua-cjson).
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <type_traits>

#include <boost/make_shared.hpp>

#include "base/plugin/CppCategory/GroupRows.h"
#include "base/plugin/LuaCategory/LuaCategory.h"
#include "common/SysCodeGroup.h"
#include "host/utils/Text.h"
#include "host/vkbase/TraderCenter.h"
#include "tests/support/CatalogueAccess.h"
#include "tests/support/LuaCategoryAccess.h"

namespace pqservice {
// The catalogue's text that scripts receive, for this test only.
struct CppCategoryTestAccess::Local {
    static std::string industryListText(const std::map<std::string, std::string>& industries) {
        return CppCategory::industryListText(industries);
    }
};
}  // namespace pqservice

namespace {

using namespace pqservice;
using pqtest::Access;

const std::string kName = "誠信\"\\\x01";  // UTF-8
const std::string kMarketName = "上海誠";

std::string gbk(std::string utf8) {
    utils::safeUtf82Gbk(utf8);
    return utf8;
}

// Decodes a JSON list of string arrays with lua-cjson and gives element
// [row][column] (1-based), or "<error> ..." when the text does not decode.
std::string cjsonField(const std::string& json, int row, int column) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_pushlstring(L, json.data(), json.size());
    lua_setglobal(L, "text");
    const std::string chunk = "local ok, v = pcall(require('cjson').decode, text) if not ok then return '<error> ' .. "
                              "tostring(v) end return v[" + std::to_string(row) + "][" + std::to_string(column) + "]";
    std::string out = "<no text>";
    if (luaL_dostring(L, chunk.c_str()) == 0 && lua_isstring(L, -1)) {
        size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        out.assign(s, n);
    } else if (lua_isstring(L, -1)) {
        out = std::string("<error> ") + lua_tostring(L, -1);
    }
    lua_close(L);
    return out;
}

// An instrument of the host, named in its code page.
CInstrumentDetailPtr namedInstrument(const std::string& market, const std::string& code, const std::string& gbkName) {
    CInstrumentDetailPtr i = pqtest::instrument(market, code);
    i->InstrumentName = gbkName;
    return i;
}

class CodePage : public pqtest::CatalogueTest {
protected:
    void SetUp() override {
        pqtest::CatalogueTest::SetUp();
        ASSERT_EQ(gbk(kName).substr(0, 2), "\xD5\x5C");
        CMarketInfoPtr info(new CMarketInfo());
        info->m_strMarket = "SH";
        info->m_strName = gbk(kMarketName);
        dataCenter()->setMarketInfo(info);
        dataCenter()->addInstrument(namedInstrument("SH", "600000", gbk(kName)));
    }
};

// The system code-group list, through the shipped writer into the database.
TEST_F(CodePage, CodeGroupListIsStoredWithTheUtf8Name) {
    pqtest::copyShippedCatalogue(folder);
    Access::initLuaState(cat());
    Access::setSysCodeGroupMode(cat(), 1);
    cat().writeSysCodeGroup();
    EXPECT_EQ(rows("SELECT name, market_name FROM pq_sys_code_group WHERE code = '600000'", {"name", "market_name"}),
              kName + "|" + kMarketName);
}

// The element builder of the code-group list and the conditional rows, and
// the instrument rows of the grouping and logic-grouping tables.
TEST_F(CodePage, RowsDecodeToTheUtf8Texts) {
    const std::string list = genSysCodeGroupJson();
    EXPECT_EQ(cjsonField(list, 1, 4), kName);
    EXPECT_EQ(cjsonField(list, 1, 7), kMarketName);

    std::string element;
    appendCodeGroupElement(element, "0", "600000", "SH", gbk(kName), gbk("日期\\"), "0",
                           MarketName::ofHost(gbk(kMarketName)));
    EXPECT_EQ(cjsonField("[" + element + "]", 1, 4), kName);
    EXPECT_EQ(cjsonField("[" + element + "]", 1, 5), "日期\\");
    EXPECT_EQ(cjsonField("[" + element + "]", 1, 7), kMarketName);
    element.clear();
    appendCodeGroupElement(element, "20", "P1", "OTC", gbk(kName), "", "0", MarketName::utf8("场外市场"));
    EXPECT_EQ(cjsonField("[" + element + "]", 1, 7), "场外市场");

    const std::string row = grouprows::instrumentRow("0", *namedInstrument("SH", "600000", gbk(kName)), *dataCenter());
    EXPECT_EQ(cjsonField("[" + row + "]", 1, 4), kName);
    EXPECT_EQ(cjsonField("[" + row + "]", 1, 7), kMarketName);
    EXPECT_EQ(grouprows::marketName(*dataCenter(), "SH"), kMarketName);
}

// The group map of a script-defined category, the bond issue list and the
// industry list, each text converted on its own.
TEST_F(CodePage, GroupMapBondIssuesAndIndustriesDecodeToTheUtf8Texts) {
    const std::string groups = LuaCategoryTestAccess::groupJson({{"SH", {"600000", gbk(kName)}}});
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_pushlstring(L, groups.data(), groups.size());
    lua_setglobal(L, "text");
    ASSERT_EQ(luaL_dostring(L, "return require('cjson').decode(text).SH[2]"), 0) << lua_tostring(L, -1);
    EXPECT_EQ(std::string(lua_tostring(L, -1)), kName);
    lua_close(L);

    CBondIssueInfoPtr issue = boost::make_shared<CBondIssueInfo>();
    issue->m_strMarket = "SH";
    issue->m_strCode = "019601";
    issue->m_strIssuerId = "GOV";
    issue->m_strIssueDate = "20220425";
    issue->m_strIssuerName = gbk(kName);
    dataCenter()->setBondIssues({{"SH|019601", issue}});
    const std::string issues = LuaCategoryTestAccess::bondIssueList(*utils::CSingletonT<LuaCategory>::instance());
    EXPECT_EQ(cjsonField(issues, 1, 5), kName);

    const std::string industries = CppCategoryTestAccess::Local::industryListText({{"100001", gbk(kName)}});
    EXPECT_EQ(cjsonField(industries, 1, 3), kName);
}

// The code page of a market name is named where it is made, never taken
// from its C++ type.
static_assert(!std::is_convertible<std::string, MarketName>::value, "a market name says its code page");
static_assert(!std::is_convertible<const char*, MarketName>::value, "a market name says its code page");

// A text of ASCII bytes without quotes, backslashes or control characters
// stays byte for byte.
TEST_F(CodePage, PlainTextsStayByteForByte) {
    std::string element;
    appendCodeGroupElement(element, "0", "600000", "SH", "PF Bank", "20301231", "3", MarketName::ofHost("SSE"));
    EXPECT_EQ(element, "[\"0\", \"600000\", \"SH\", \"PF Bank\", \"20301231\", \"3\", \"SSE\"]");
    EXPECT_EQ(utils::jsonTextOfGbk("a/b"), "a/b");
}

}  // namespace
