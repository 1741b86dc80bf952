/*
 * Builds the two Lua scripts, the condition texts and the fixture that the tests of conditional
 * categories run on. A test starts both scripts with startScripts, fills their global tables
 * through catalogueLua and serviceLua, and then reads what happened from calls and messagesAt. The
 * scripts answer from those tables at call time, so a test can change an answer midway without
 * loading anything again. The catalogue and the category service are process-wide singletons, so
 * set-up and tear-down both release them.
 */
#include "ConditionalFixture.h"

#include "host/utils/Singleton.h"
#include "tests/support/RunLua.h"

namespace pqtest {

// The extra text comes last, so it can preset a table entry or redefine a function from above.
// Recorded arguments carry their Lua type: queryCategoryName called with the number 7 and the
// string p is kept as queryCategoryName(number:7,string:p). An id without an entry gets a default,
// such as "name 7" for its name. The level 0 given to error keeps the script position out of the
// message, so a test can compare the exact text.
std::string conditionalCatalogueScript(const std::string& extra) {
    return R"LUA(
calls = {}
function record(name, ...)
  local parts = {}
  for i = 1, select("#", ...) do
    local v = select(i, ...)
    parts[i] = type(v) .. ":" .. tostring(v)
  end
  calls[#calls + 1] = name .. "(" .. table.concat(parts, ",") .. ")"
end

idsText = '{"ids": []}'
conditions, names, types, institutions, items = {}, {}, {}, {}, {}

function queryConditionalCategoryIds(param)
  record("queryConditionalCategoryIds", param)
  if idsError then error(idsError, 0) end
  return idsText
end
function queryConditionalCategory(id, param)
  record("queryConditionalCategory", id, param)
  return conditions[id] or "{}"
end
function queryCategoryName(id, param)
  record("queryCategoryName", id, param)
  if nameError then error(nameError, 0) end
  return names[id] or ("name " .. id)
end
function queryCategoryType(id, param)
  record("queryCategoryType", id, param)
  return types[id] or "0"
end
function queryCategoryInstitution(id, param)
  record("queryCategoryInstitution", id, param)
  return institutions[id] or "1"
end
function queryCategoryItemIds(id, param)
  record("queryCategoryItemIds", id, param)
  local v = StringVector()
  for _, t in ipairs(items[id] or {}) do v:push_back(t) end
  return v
end
function updateConditionalCategoryTable(id, rows, param)
  record("updateConditionalCategoryTable", id, rows, param)
  if tableError and tableError[id] then error(tableError[id], 0) end
end
function updateConditionalCategoryTableFromLuaCategory(param, scope, id)
  record("updateConditionalCategoryTableFromLuaCategory", param, scope, id)
end
function updateConditionalCategoryIndexTable(param)
  record("updateConditionalCategoryIndexTable", param)
end
)LUA" + extra;
}

// A getter without an entry returns the text null, not Lua's nil. Membership compares with true,
// so a missing entry gives false; members["SH|600000|5"] = true puts that stock in category 5.
std::string conditionalServiceScript(const std::string& extra) {
    return R"LUA(
function initLuaCategory(param) end
function queryThirdCategory(first, last, param) return StringVector() end

-- values["getter|market|code"] = text; a missing entry is no value.
values = {}
local function answer(name, market, code)
  local v = values[name .. "|" .. market .. "|" .. code]
  if v == nil then return "null" end
  return v
end
for _, n in ipairs({"getBondRemainYear", "getPurchaseStartDate", "getBasisPointValue", "getBondPeriod",
                    "getExercisePeriod", "getRecentDisclosureNetValue", "getStartTradeDate", "getCompanyCredit",
                    "getBondCredit", "getIssueIdFromWind", "getIssueId", "getIssueName"}) do
  _G[n] = function(market, code) return answer(n, market, code) end
end
function getMangerId(market, code, kind)
  managerKind = type(kind) .. ":" .. tostring(kind)
  return answer("getMangerId", market, code)
end

-- members["market|code|id"] = true; category 29999 holds everything.
members = {}
function isStockInLuaCategory(market, code, name, id)
  if id == 29999 then return true end
  return members[market .. "|" .. code .. "|" .. tostring(id)] == true
end
)LUA" + extra;
}

// Range and extra are pasted in unchecked: range must be a complete JSON value, and extra, which
// lands inside description, must begin with its own comma.
std::string conditionText(int scope, int type, const std::string& range, const std::string& extra) {
    return "{\"name\": \"ignored\", \"description\": {\"ScopeCategoryID\": " + std::to_string(scope) +
           ", \"ConditionType\": " + std::to_string(type) + ", \"ValueRange\": " + range + extra + "}}";
}

// Bounds are pasted without quotes, so a text bound must bring its own; 1 and 5 become the numbers
// 1 and 5.
std::string between(const std::string& lower, const std::string& upper) {
    return "{\"LowerType\": 1, \"Lower\": " + lower + ", \"UpperType\": 1, \"Upper\": " + upper + "}";
}
// The keys of the open side are left out, not set to null.
std::string atLeast(const std::string& lower) { return "{\"LowerType\": 1, \"Lower\": " + lower + "}"; }
std::string atMost(const std::string& upper) { return "{\"UpperType\": 1, \"Upper\": " + upper + "}"; }
std::string anyValue() { return "{}"; }

void ConditionalTest::SetUp() {
    resetHost();
    utils::CSingletonT<pqservice::CppCategory>::release();
    utils::CSingletonT<pqservice::LuaCategory>::release();
    m_capture.reset(new utils::CLogCapture());
    m_folder.reset(new ServiceFolder());
    m_conf = utils::CMySQLConf("MySQL", "db.example", 3306, "risk", "secret", "riskdb");
    m_param = m_conf.toParam();
}

void ConditionalTest::TearDown() {
    // The catalogue does not close its Lua state itself, so this must come before the release,
    // while the state can still be reached.
    if (utils::CSingletonT<pqservice::CppCategory>::exists()) Access::closeLua(cat());
    utils::CSingletonT<pqservice::CppCategory>::release();
    utils::CSingletonT<pqservice::LuaCategory>::release();
    m_folder.reset();
    m_capture.reset();
    resetHost();
}

// Both scripts are written before either side starts.
void ConditionalTest::startScripts(const std::string& catalogueExtra, const std::string& serviceExtra) {
    m_folder->writeCatalogueScript(conditionalCatalogueScript(catalogueExtra));
    m_folder->writeCategoryScript(conditionalServiceScript(serviceExtra));
    Access::setConf(cat(), m_conf);
    Access::initLuaState(cat());
    service().setWriteBondIssue(false);
    service().init(m_conf);
    // Drops the start-up lines, so messagesAt reports only what the test itself causes.
    clearLog();
}

void ConditionalTest::catalogueLua(const std::string& code) { runLuaChunk(cat().luaState(), code); }
void ConditionalTest::serviceLua(const std::string& code) { runLuaChunk(service().luaState(), code); }

// Only the catalogue script records its calls; getters of the service script leave no entry here.
std::vector<std::string> ConditionalTest::calls() { return recordedCalls(cat().luaState()); }

std::vector<std::string> ConditionalTest::messagesAt(int level) const {
    std::vector<std::string> out;
    std::vector<utils::CapturedLog> lines = m_capture->lines();
    std::vector<std::string> texts = m_capture->messages();
    // Levels and texts come from two separate lists paired by index, so the loop stops at the
    // shorter one. The level must match exactly; more severe lines are not included.
    for (size_t i = 0; i < lines.size() && i < texts.size(); ++i)
        if (lines[i].level == level) out.push_back(texts[i]);
    return out;
}

}  // namespace pqtest
