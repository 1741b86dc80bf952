/*
 * Runs the service against a real Lua script whose data functions are recording stubs. A stub
 * counts its call in calls, keeps the arguments of its latest call in argsOf and returns what
 * answers holds under its name. SetUp starts from a released service singleton, initWith writes
 * the script, runs init and wipes what init recorded, and the tests then read the script's globals
 * back as text. Those globals live in the service's Lua state, so the helpers that read them
 * depend on a successful init.
 */
#include "Fixture.h"

#include "host/utils/Singleton.h"
#include "tests/support/RunLua.h"

namespace pqtest {

// The extra text goes last, so it can redefine any function above it. A stub without an answer
// returns nil, and an answer that is a function is called with the stub's arguments, which lets a
// test raise errors. Arguments are recorded with their types: record('f', 'SH', 5) leaves
// "string:SH,number:5". The select('#') loop also covers nil arguments, which a table length could
// miss.
std::string referenceScript(const std::string& extra) {
    return R"LUA(
calls = {}
argsOf = {}
answers = answers or {}
function record(name, ...)
  calls[name] = (calls[name] or 0) + 1
  local parts = {}
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    parts[#parts + 1] = type(v) .. ':' .. tostring(v)
  end
  argsOf[name] = table.concat(parts, ',')
end
function stub(name)
  _G[name] = function(...)
    record(name, ...)
    local a = answers[name]
    if type(a) == 'function' then return a(...) end
    return a
  end
end
function strings(...)
  local v = StringVector()
  for i = 1, select('#', ...) do v:push_back((select(i, ...))) end
  return v
end
function bsons(...)
  local v = BsonVector()
  for i = 1, select('#', ...) do v:push_back(bsonFromJson((select(i, ...)))) end
  return v
end
function writeBondInfo() end
function initLuaCategory() end
function queryThirdCategory() return StringVector() end
for _, name in ipairs({
  'getBondRemainYear', 'getBondModifiedduration', 'getPurchaseStartDate', 'getDuration', 'getBasisPointValue',
  'getBondPeriod', 'getSecuPrice', 'getClearPrice', 'getDirtyPrice', 'getExercisePeriod', 'getFundShareScale',
  'getFundCapitalScale', 'getIssueScale', 'getIssueVolume', 'getFullDebtNetValuation', 'getFullSecuNetValuation',
  'getPreDebtNetValuation', 'getPreSecuNetValuation', 'getRecentDisclosureNetValue', 'getBondIssueBalance',
  'getPreQuarterAsset',
  'getAfloats', 'getTurnoverRatePDayRY', 'getVOL_AVG', 'getValuationPrice', 'getSpecialModifiedDuration',
  'queryIbankPrePrice', 'getDeGradeInfo',
  'getStartTradeDate', 'getCompanyCredit', 'getBondCredit', 'getPreCompanyCredit', 'getPreBondCredit',
  'getIssueIdFromWind', 'getMangerId', 'getIssueId', 'getIssueName',
  'queryHGTVersusStock', 'queryAHShareInfo', 'queryStockDetails', 'getStrategyId',
  'queryOTCFundPlanInfo', 'queryOTCFundPlanInfoBson', 'queryBondIssuerInfos', 'queryOffIPOIssuanceinfo',
  'queryIBankExtraInfos', 'queryBondInfoDetail', 'queryBondInfoDetailBson',
  'updateBondValuationData',
}) do stub(name) end
)LUA" + extra;
}

void ReferenceTest::SetUp() {
    resetHost();
    // The service is a singleton, so without this the switch and caches set by an earlier test
    // would carry over.
    utils::CSingletonT<pqservice::LuaCategory>::release();
    m_capture.reset(new utils::CLogCapture());
    m_folder.reset(new ServiceFolder());
    m_conf = utils::CMySQLConf("SQLite3", "", 0, "tester", "secret", "risk.db");
}

void ReferenceTest::TearDown() {
    // The service goes first, while the folder holding its script and the log capture still exist.
    utils::CSingletonT<pqservice::LuaCategory>::release();
    m_folder.reset();
    m_capture.reset();
    resetHost();
}

// The script must be on disk before init loads it, and the switch must be off by then to keep
// writeBondInfo from being called. The ASSERT leaves just this helper, not the test that called
// it.
void ReferenceTest::initWith(const std::string& script) {
    m_folder->writeCategoryScript(script);
    service().setWriteBondIssue(false);
    service().init(m_conf);
    ASSERT_NE(service().luaState(), nullptr);
    // Forgets the calls made during init but keeps answers, which the script may have filled.
    runLua("calls = {} argsOf = {}");
    clearLog();
}

void ReferenceTest::runLua(const std::string& code) { runLuaChunk(service().luaState(), code); }

// Takes any Lua expression, not just a name. A missing state, a chunk that fails and a value that
// is not a string all give an empty text, so these cannot be told from an empty string.
std::string ReferenceTest::globalText(const std::string& name) {
    lua_State* L = service().luaState();
    if (L == nullptr) return std::string();
    int top = lua_gettop(L);
    // lua_type is checked because lua_isstring would also accept numbers.
    if (luaL_dostring(L, ("return " + name).c_str()) != 0 || lua_type(L, -1) != LUA_TSTRING) {
        lua_settop(L, top);
        return std::string();
    }
    size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    // Copied by length, which keeps embedded NULs, and before the stack is reset, since Lua may
    // free the string once it is popped.
    std::string text(s, len);
    lua_settop(L, top);
    return text;
}

// Returns 0 for a function that was not called and -1 when the script could not be read. The name
// is pasted into a quoted Lua key, so it must not contain a single quote.
int ReferenceTest::calls(const std::string& name) {
    std::string n = globalText("tostring(calls['" + name + "'] or 0)");
    return n.empty() ? -1 : std::stoi(n);
}

std::string ReferenceTest::argsOf(const std::string& name) { return globalText("argsOf['" + name + "']"); }

std::vector<std::string> ReferenceTest::messagesAtLeast(int level) const {
    std::vector<std::string> out;
    std::vector<utils::CapturedLog> all = m_capture->lines();
    std::vector<std::string> texts = m_capture->messages();
    // Levels and texts come from two separate reads and are paired by index, so the loop stops at
    // the shorter list.
    for (std::size_t i = 0; i < all.size() && i < texts.size(); ++i) {
        if (all[i].level >= level) out.push_back(texts[i]);
    }
    return out;
}

}  // namespace pqtest
