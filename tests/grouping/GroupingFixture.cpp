/*
 * Gives each test a fresh catalogue and host, feeds the catalogue a Lua script whose answers and
 * failures the test controls, and reads back what that script recorded. SetUp replaces the
 * catalogue singleton; loadScript has to run before lua(), luaValue() and calls() have a state to
 * work on, and startScriptCategories before serviceLua(). The answers are Lua globals, so a later
 * chunk changes them without a reload. Noted calls and written rows collect in the same state and
 * are read as text through luaValue().
 */
#include "GroupingFixture.h"

#include <sstream>

#include "base/plugin/LuaCategory/LuaCategory.h"
#include "host/utils/Text.h"

namespace pqtest {

// Error level 0 leaves the script position out of the message, so the logged text can be compared
// exactly. Setting `broken` to false through serviceLua() makes the same function answer, by id
// and code alone.
const char* const kBrokenScriptCategory = R"lua(
broken = true
function isStockInLuaCategory(market, code, name, id)
    if broken then error("category store unreachable", 0) end
    return id == 10001 and code == "600000"
end
)lua";

// Ids without an entry still read successfully: the definition is "", the name "name" plus the id,
// the institution "1". The tables are keyed by id text, so definitions["50000"] works and
// definitions[50000] does not. note() shortens the connection parameter to "P" and runs before an
// answer or a refusal is raised, so failed calls are listed too; rows are left out of the note and
// kept in `tables`.
const char* const kGroupingScript = R"lua(
calls = {}
local function note(...)
    local parts = {}
    for i = 1, select("#", ...) do
        local v = tostring((select(i, ...)))
        if v:sub(1, 10) == '{"driver":' then v = "P" end
        parts[i] = v
    end
    calls[#calls + 1] = table.concat(parts, "|")
end
local function answer(value)
    if type(value) == "function" then return value() end
    return value
end
groupingIds = '{"ids":[]}'
logicIds = '{"ids":[]}'
definitions, names, types, insts, items, tables = {}, {}, {}, {}, {}, {}
function queryGroupingCategoryIds(param) note("groupingIds", param) return answer(groupingIds) end
function queryLogicGroupingCategoryIds(param) note("logicIds", param) return answer(logicIds) end
function queryGroupingCategory(id, param) note("definition", id, param) return answer(definitions[id] or "") end
function queryCategoryName(id, param) note("name", id, param) return answer(names[id] or ("name" .. id)) end
function queryCategoryType(id, param) note("type", id, param) return answer(types[id] or "0") end
function queryCategoryInstitution(id, param) note("inst", id, param) return answer(insts[id] or "1") end
function queryStockCategoryItemsByCategoryList(list, param)
    note("items", list, param)
    return answer(items[list] or '{"categorys":[]}')
end
function updateGroupingCategoryTable(id, rows, param)
    note("update", id, param)
    if failUpdate then error("update refused", 0) end
    tables[id] = rows
end
function deleteGroupingCategoryTable(id, param)
    note("delete", id, param)
    if failDelete then error("delete refused", 0) end
    tables[id] = nil
end
)lua";

void GroupingTest::SetUp() {
    resetHost();
    utils::CSingletonT<pqservice::CppCategory>::release();
    conf = utils::CMySQLConf("SQLite3", "db.example", 3306, "risk", "secret", "riskdb");
    Access::setConf(cat(), conf);
}

void GroupingTest::TearDown() {
    // Without this check cat() would create a new catalogue just to have its state closed.
    if (utils::CSingletonT<pqservice::CppCategory>::exists()) Access::closeLua(cat());
    utils::CSingletonT<pqservice::CppCategory>::release();
    utils::CSingletonT<pqservice::LuaCategory>::release();
    resetHost();
}

void GroupingTest::loadScript(const std::string& extra) {
    // The extra Lua comes last, so it can replace the default answers or wrap the functions
    // defined before it.
    folder.writeCatalogueScript(std::string(kGroupingScript) + "\n" + extra);
    Access::initLuaState(cat());
    ASSERT_NE(cat().luaState(), nullptr);
}

void GroupingTest::startScriptCategories(const std::string& lua) {
    // The two stubs come first, so the test's own Lua may redefine them.
    folder.writeCategoryScript("function initLuaCategory(param) end\n"
                               "function queryThirdCategory(first, last, param) return StringVector() end\n" +
                               lua);
    pqservice::LuaCategory& service = *utils::CSingletonT<pqservice::LuaCategory>::instance();
    service.setWriteBondIssue(false);
    utils::CLogCenter::instance()->setLogEnabled(false);  // its start-up lines are not the tests'
    service.init(conf);
    // Logging is switched on again before the assertion, which returns from this method when it
    // fails.
    utils::CLogCenter::instance()->setLogEnabled(true);
    ASSERT_NE(service.luaState(), nullptr);
}

void GroupingTest::serviceLua(const std::string& chunk) {
    lua_State* L = utils::CSingletonT<pqservice::LuaCategory>::instance()->luaState();
    ASSERT_NE(L, nullptr);
    int top = lua_gettop(L);
    if (luaL_dostring(L, chunk.c_str()) != 0) ADD_FAILURE() << "lua: " << lua_tostring(L, -1);
    lua_settop(L, top);
}

void GroupingTest::lua(const std::string& chunk) {
    lua_State* L = cat().luaState();
    ASSERT_NE(L, nullptr);
    int top = lua_gettop(L);
    if (luaL_dostring(L, chunk.c_str()) != 0) ADD_FAILURE() << "lua: " << lua_tostring(L, -1);
    lua_settop(L, top);
}

std::string GroupingTest::luaValue(const std::string& expression) {
    lua_State* L = cat().luaState();
    if (L == nullptr) return "<no state>";
    int top = lua_gettop(L);
    std::string out;
    if (luaL_dostring(L, ("return " + expression).c_str()) != 0) {
        out = std::string("<error> ") + lua_tostring(L, -1);
    } else if (lua_isnil(L, -1)) {
        out = "<none>";
    } else {
        size_t len = 0;
        // The text belongs to the Lua state and is copied into `out` before lua_settop drops the
        // value. Numbers are converted to text; a boolean or a table gives "<not text>".
        const char* s = lua_tolstring(L, -1, &len);
        out = s ? std::string(s, len) : "<not text>";
    }
    lua_settop(L, top);
    return out;
}

std::vector<std::string> GroupingTest::calls() {
    // The doubled backslash leaves the newline escape to Lua. With no calls the joined text is
    // empty and the result is an empty vector.
    std::string all = luaValue("table.concat(calls, '\\n')");
    std::vector<std::string> out;
    std::istringstream in(all);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

pqservice::CInstrumentDetailPtr GroupingTest::addInstrument(const std::string& market, const std::string& code,
                                                            const std::string& name, const std::string& product) {
    pqservice::CInstrumentDetailPtr p(new pqservice::CInstrumentDetail());
    p->ExchangeID = market;
    p->InstrumentID = code;
    p->InstrumentName = name.empty() ? code : name;
    utils::safeUtf82Gbk(p->InstrumentName);  // the host keeps its own code page
    p->ProductCode = product;
    pqservice::TraderCenter::instance()->getDataCenter()->addInstrument(p);
    return p;
}

void GroupingTest::addMarket(const std::string& market, const std::string& name) {
    pqservice::CMarketInfoPtr info(new pqservice::CMarketInfo());
    info->m_strMarket = market;
    info->m_strName = name;
    utils::safeUtf82Gbk(info->m_strName);  // the host keeps its own code page
    pqservice::TraderCenter::instance()->getDataCenter()->setMarketInfo(info);
}

std::vector<std::string> GroupingTest::logLines(const utils::CLogCapture& capture) {
    std::vector<std::string> out;
    std::vector<utils::CapturedLog> lines = capture.lines();
    std::vector<std::string> messages = capture.messages();
    // Levels and messages come from two separate lists, matched by index; the shorter one ends the
    // loop.
    for (std::size_t i = 0; i < lines.size() && i < messages.size(); ++i) {
        const int level = lines[i].level;
        const char* name = level >= utils::LOG_ERROR ? "ERROR"
                           : level >= utils::LOG_WARN ? "WARN"
                           : level >= utils::LOG_INFO ? "INFO"
                                                      : "DEBUG";
        out.push_back(std::string(name) + " " + messages[i]);
    }
    return out;
}

}  // namespace pqtest
