// Script-defined categories: the memo, the second-code retry, the updates of
// a category, the id list and the clears.
#include "Fixture.h"
#include "host/vkbase/TraderCenter.h"

namespace pqtest {
namespace {

using pqservice::LuaCategoryTestAccess;

const std::string kIsStock = "[pqservice::LuaCategory::isStockInLuaCategory] ";

// Starts each test with a loaded script, zeroed counters and an empty log. The Beijing and NEEQ
// members are listed under their second codes alone, so a question about the first code can become
// true only through the retry.
class MembershipTest : public LuaCategoryTest {
protected:
    void SetUp() override {
        LuaCategoryTest::SetUp();
        // Set before init so that the script file is run once and no bond list is sent.
        service().setWriteBondIssue(false);
        initWith(categoryScript(R"LUA(
members['SH|600000|10001'] = true
members['BJ|S830001|10001'] = true
members['NEEQ|S870001|10002'] = true
)LUA"));
        // init itself calls script functions that count, so the counters are zeroed after it.
        resetCalls();
        clearLog();
    }
    void addInstrument(const std::string& market, const std::string& code, const std::string& second) {
        pqservice::CInstrumentDetailPtr i(new pqservice::CInstrumentDetail());
        i->ExchangeID = market;
        i->InstrumentID = code;
        i->SecondCode = second;
        pqservice::TraderCenter::instance()->getDataCenter()->addInstrument(i);
    }
    // Takes the id before the name, unlike the service, so that the name can have a default; most
    // tests don't depend on it because it is not part of the memo key.
    bool ask(const std::string& market, const std::string& code, int id, const std::string& name = "name") {
        return service().isStockInLuaCategory(market, code, name, id);
    }
};

// Emptying the script's table after the first two questions tells the two sources apart: from then
// on a true for 600000 can come from the memo alone. The two later questions differ in id or in
// market, so both reach the script and raise the count from 2 to 4.
TEST_F(MembershipTest, AnswersAreMemoisedByIdMarketAndCode) {
    EXPECT_TRUE(ask("SH", "600000", 10001));
    EXPECT_EQ(globalText("lastArgs"), "SH|600000|name|number:10001");
    EXPECT_FALSE(ask("SH", "600001", 10001));
    EXPECT_EQ(calls("isStockInLuaCategory"), 2);

    // true and false both answer from the memo; the name is not in the key.
    runLua("members = {}");
    EXPECT_TRUE(ask("SH", "600000", 10001, "other name"));
    EXPECT_FALSE(ask("SH", "600001", 10001));
    EXPECT_EQ(calls("isStockInLuaCategory"), 2);

    // Another id, or another market, is another pair.
    EXPECT_FALSE(ask("SH", "600000", 10002));
    EXPECT_FALSE(ask("SZ", "600000", 10001));
    EXPECT_EQ(calls("isStockInLuaCategory"), 4);
    EXPECT_TRUE(messages().empty());
}

TEST_F(MembershipTest, ClearsRemoveTheAnswersTheyName) {
    EXPECT_TRUE(ask("SH", "600000", 10001));
    EXPECT_FALSE(ask("SH", "600000", 10002));
    ASSERT_EQ(LuaCategoryTestAccess::memoSize(service()), 2u);

    // Neither 0 nor an id without stored answers removes anything; -1, used further down, removes
    // the answers of all ids.
    service().clearCategoryCache(0);
    service().clearCategoryCache(10003);
    EXPECT_EQ(LuaCategoryTestAccess::memoSize(service()), 2u);
    service().clearCategoryCache(10002);
    EXPECT_EQ(LuaCategoryTestAccess::memoSize(service()), 1u);
    EXPECT_TRUE(ask("SH", "600000", 10001));
    EXPECT_EQ(calls("isStockInLuaCategory"), 2);

    EXPECT_FALSE(ask("SH", "600000", 10002));
    service().clearCategoryCache(-1);
    EXPECT_EQ(LuaCategoryTestAccess::memoSize(service()), 0u);
    EXPECT_TRUE(ask("SH", "600000", 10001));
    service().clearCustomCategoryCache();
    EXPECT_EQ(LuaCategoryTestAccess::memoSize(service()), 0u);
    EXPECT_TRUE(ask("SH", "600000", 10001));
    // Two first questions, then one repeat after each of the three effective clears: 10002 by its
    // id, everything by -1, and the custom category clear. That makes 5; the question asked
    // between them came from the memo.
    EXPECT_EQ(calls("isStockInLuaCategory"), 5);
}

TEST_F(MembershipTest, FailuresAreLoggedAndStoreNothing) {
    struct Case {
        const char* lua;
        std::string expected;
    };
    // The cases share one Lua state and run in this order, so the later ones first undo
    // memberError. A result of 1 is truthy in Lua but is not a boolean, so it counts as a failed
    // read and not as yes.
    const Case cases[] = {
        {"memberError = 'no table'", kIsStock + "[lua] run lua func [isStockInLuaCategory] error, no table"},
        {"memberError = nil; memberResult = 1",
         kIsStock + "[lua] run lua func [isStockInLuaCategory] unknown error"},
        {"memberError = nil; memberResult = nil; isStockInLuaCategory = nil",
         kIsStock + "[lua] run lua func [isStockInLuaCategory] error, attempt to call a nil value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lua);
        clearLog();
        runLua(c.lua);
        EXPECT_FALSE(ask("SH", "600000", 10001));
        // Asking twice shows that the failure was not stored: the second question reaches the
        // script again and logs the same message again.
        EXPECT_FALSE(ask("SH", "600000", 10001));
        EXPECT_EQ(messages(), (std::vector<std::string>{c.expected, c.expected}));
        EXPECT_EQ(lines().front().level, utils::LOG_ERROR);
        EXPECT_EQ(LuaCategoryTestAccess::memoSize(service()), 0u);
    }
    // The next good answer is asked for and stored.
    initWith(categoryScript("members['SH|600000|10001'] = true"));
    // The reload brought back the function removed by the last case but kept the counters. The
    // first two cases counted two calls each, so without this the final check would see 5 instead
    // of 1.
    resetCalls();
    EXPECT_TRUE(ask("SH", "600000", 10001));
    EXPECT_TRUE(ask("SH", "600000", 10001));
    EXPECT_EQ(calls("isStockInLuaCategory"), 1);
}

// The tri-state answer that the catalogue's tests use: a failed read (a
// script error, no Lua state) is Unknown and counted for the calling
// thread; a real no is No.
TEST_F(MembershipTest, AFailedReadIsUnknownApartFromNo) {
    using pqservice::MembershipAnswer;
    // The counter is not reset between tests, so the checks compare with its value at the start.
    const uint64_t before = pqservice::LuaCategory::failedReadCount();
    EXPECT_EQ(service().luaCategoryAnswer("SH", "600000", "name", 10001), MembershipAnswer::Yes);
    EXPECT_EQ(service().luaCategoryAnswer("SH", "600001", "name", 10001), MembershipAnswer::No);
    EXPECT_EQ(pqservice::LuaCategory::failedReadCount(), before);
    runLua("memberError = 'no table'");
    // A code that has not been asked about yet is needed here, because a memoised one would be
    // answered without running the failing function.
    EXPECT_EQ(service().luaCategoryAnswer("SH", "600002", "name", 10001), MembershipAnswer::Unknown);
    EXPECT_EQ(pqservice::LuaCategory::failedReadCount(), before + 1);
    // Memoised answers are answered as they were read.
    EXPECT_EQ(service().luaCategoryAnswer("SH", "600001", "name", 10001), MembershipAnswer::No);

    // A separate instance on which init is never called. Its failed read adds to the same count as
    // the singleton's, which brings the total to two above the start.
    pqservice::LuaCategory withoutState;
    EXPECT_EQ(withoutState.luaCategoryAnswer("SH", "600000", "name", 10001), MembershipAnswer::Unknown);
    EXPECT_EQ(pqservice::LuaCategory::failedReadCount(), before + 2);
}

TEST_F(MembershipTest, BeijingAndNeeqFalseAnswersRetryWithTheSecondCode) {
    addInstrument("BJ", "830001", "S830001");
    addInstrument("NEEQ", "870001", "S870001");
    addInstrument("BJ", "830002", "");
    // The second code given here is a member under SH, so a retry in this market would turn the
    // answer to true and show up as a failure below.
    addInstrument("SH", "600009", "600000");

    EXPECT_TRUE(ask("BJ", "830001", 10001));
    EXPECT_EQ(globalText("lastArgs"), "BJ|S830001|name|number:10001");
    EXPECT_TRUE(ask("NEEQ", "870001", 10002));
    // Each of the two questions costs two calls: the first code answers false, then the second
    // code answers true.
    EXPECT_EQ(calls("isStockInLuaCategory"), 4);
    // Stored under the key of the code that was asked about.
    EXPECT_TRUE(ask("BJ", "830001", 10001));
    EXPECT_EQ(calls("isStockInLuaCategory"), 4);

    // No second code, no instrument, or another market: the first answer.
    EXPECT_FALSE(ask("BJ", "830002", 10001));
    EXPECT_FALSE(ask("BJ", "830003", 10001));
    EXPECT_FALSE(ask("SH", "600009", 10001));
    // These three questions cost one call each, 4 + 3 = 7, since none of them leads to a retry.
    // Their false answers are stored too, so the repeat below adds no call.
    EXPECT_EQ(calls("isStockInLuaCategory"), 7);
    EXPECT_FALSE(ask("BJ", "830002", 10001));
    EXPECT_EQ(calls("isStockInLuaCategory"), 7);
    EXPECT_TRUE(messages().empty());
}

// The batch: market by market, the second code of a false Beijing answer
// asked again, an instrument with a NUL byte in a text left to the single
// test, the answers memoised; a script without the batch is asked nothing.
TEST_F(MembershipTest, BatchAnswersAreMemoisedAsTheSingleTestStoresThem) {
    std::vector<pqservice::CInstrumentDetailPtr> list;
    auto add = [&](const std::string& market, const std::string& code, const std::string& second,
                   const std::string& name) {
        addInstrument(market, code, second);
        // The list keeps the object held by the data centre, so the name set on the next line
        // belongs to the instrument the service is given.
        list.push_back(pqservice::TraderCenter::instance()->getDataCenter()->getInstrument(market, code));
        list.back()->InstrumentName = name;
    };
    add("BJ", "830001", "S830001", "b");
    add("SH", "600000", "", "a");
    add("SH", "600001", "", "c");
    // The length is given because a plain literal would end at the NUL. The batch hands codes and
    // names over as NUL-terminated runs, so a NUL inside a name would shift the names that follow
    // it.
    add("SH", "600002", "", std::string("n\0ul", 4));
    // A script without the batch function is not a failure: the result is true and the answers are
    // left to the single test.
    EXPECT_TRUE(service().askLuaCategoryBatch(10001, list));
    EXPECT_EQ(LuaCategoryTestAccess::memoSize(service()), 0u);  // no batch function: nothing asked
    EXPECT_EQ(calls("isStockInLuaCategory"), 0);
    runLua(R"LUA(
function isStocksInLuaCategory(id, market, n, codes, names)
  count('batch')
  local out, nextName = {}, names:gmatch('([^\0]*)\0')
  for code in codes:gmatch('([^\0]*)\0') do
    lastNames = (lastNames or '') .. nextName() .. ';'
    out[#out + 1] = members[market .. '|' .. code .. '|' .. id] and '1' or '0'
  end
  return table.concat(out)
end)LUA");
    EXPECT_TRUE(service().askLuaCategoryBatch(10001, list));
    EXPECT_EQ(calls("batch"), 3);  // BJ, its second code, SH
    // The name b comes twice because the Beijing retry sends the first name with the second code.
    // The SH names follow in list order, without the one that holds a NUL.
    EXPECT_EQ(globalText("lastNames"), "b;b;a;c;");
    // One answer for Beijing, stored under 830001 and not under the second code, and two for SH;
    // the instrument with the NUL has none until it is asked singly.
    EXPECT_EQ(LuaCategoryTestAccess::memoSize(service()), 3u);
    EXPECT_TRUE(ask("BJ", "830001", 10001));
    EXPECT_TRUE(ask("SH", "600000", 10001));
    EXPECT_FALSE(ask("SH", "600001", 10001));
    EXPECT_EQ(calls("isStockInLuaCategory"), 0);
    EXPECT_FALSE(ask("SH", "600002", 10001));
    EXPECT_EQ(calls("isStockInLuaCategory"), 1);
    // Held answers are not asked again; a wrong answer count is a failure.
    EXPECT_TRUE(service().askLuaCategoryBatch(10001, list));
    EXPECT_EQ(calls("batch"), 3);
    // One character is too few for the two SH codes that are sent. The memo stays at the four
    // answers of 10001, so a failed batch stores nothing for the id, whichever market failed.
    runLua("function isStocksInLuaCategory() return '1' end");
    EXPECT_FALSE(service().askLuaCategoryBatch(10002, list));
    EXPECT_EQ(LuaCategoryTestAccess::memoSize(service()), 4u);
}

// The first code's false is not final while a retry is due, so it must not be stored when the
// retry fails. Both questions therefore reach the retry, and both log its error.
TEST_F(MembershipTest, FailedRetryStoresNothing) {
    addInstrument("BJ", "830001", "S830001");
    // The local keeps the earlier function, so the replacement can pass other codes on to it
    // without calling itself.
    runLua(R"LUA(
local plain = isStockInLuaCategory
function isStockInLuaCategory(market, code, name, id)
  if code == 'S830001' then count('retry'); error('retry failed', 0) end
  return plain(market, code, name, id)
end)LUA");
    EXPECT_FALSE(ask("BJ", "830001", 10001));
    EXPECT_FALSE(ask("BJ", "830001", 10001));
    EXPECT_EQ(calls("retry"), 2);
    EXPECT_EQ(messages(), (std::vector<std::string>{kIsStock + "[lua] run lua func [isStockInLuaCategory] error, retry failed",
                                                    kIsStock + "[lua] run lua func [isStockInLuaCategory] error, retry failed"}));
    EXPECT_EQ(LuaCategoryTestAccess::memoSize(service()), 0u);
}

// The script clears the memo while it computes an answer (as another thread
// may): the answer is handed back but not stored.
int clearMemo(lua_State*) {
    pqservice::LuaCategory::instance()->clearCategoryCache(static_cast<int>(-1));
    // Tells Lua that the function leaves no results on the stack.
    return 0;
}

// Storing an answer worked out before a clear would bring back stale data, so the service has to
// notice that a clear came in between. The caller still gets true.
TEST_F(MembershipTest, AnswerComputedBeforeAClearIsNotStoredAfterIt) {
    lua_register(service().luaState(), "clearMemo", clearMemo);
    runLua(R"LUA(
local plain = isStockInLuaCategory
function isStockInLuaCategory(market, code, name, id)
  if clearDuringCall then clearMemo() end
  return plain(market, code, name, id)
end
clearDuringCall = true)LUA");
    EXPECT_TRUE(ask("SH", "600000", 10001));
    EXPECT_EQ(LuaCategoryTestAccess::memoSize(service()), 0u);
    runLua("clearDuringCall = false");
    EXPECT_TRUE(ask("SH", "600000", 10001));
    EXPECT_TRUE(ask("SH", "600000", 10001));
    // The first question was answered but not stored, the second was asked again and stored, and
    // the third came from the memo.
    EXPECT_EQ(calls("isStockInLuaCategory"), 2);
    EXPECT_EQ(LuaCategoryTestAccess::memoSize(service()), 1u);
}

// A batch asks only for what the memo lacks and leaves the held answers as
// they are, id by id and market by market; a clear while the script
// answers drops the batch's answers.
TEST_F(MembershipTest, BatchAsksWhatTheMemoLacksAndAClearDuringItStoresNothing) {
    lua_register(service().luaState(), "clearMemo", clearMemo);
    std::vector<pqservice::CInstrumentDetailPtr> held;
    // These are borrowed pointers; the shared pointers in held keep the instruments alive while
    // the list is used.
    std::vector<const pqservice::CInstrumentDetail*> list;
    for (const char* key : {"SZ|000001", "SH|600000", "SH|600001"}) {
        const std::string text(key);
        // The key splits at the bar: "SZ|000001" gives the market SZ from its first two characters
        // and the code 000001 from position 3 on.
        addInstrument(text.substr(0, 2), text.substr(3), "");
        held.push_back(
            pqservice::TraderCenter::instance()->getDataCenter()->getInstrument(text.substr(0, 2), text.substr(3)));
        list.push_back(held.back().get());
    }
    runLua(R"LUA(
function isStocksInLuaCategory(id, market, n, codes, names)
  asked = (asked or '') .. id .. ':' .. market .. ':' .. codes:gsub('%z', ';') .. ' '
  if clearDuringBatch then clearMemo() end
  local out = {}
  for code in codes:gmatch('([^\0]*)\0') do
    out[#out + 1] = members[market .. '|' .. code .. '|' .. id] and '1' or '0'
  end
  return table.concat(out)
end)LUA");
    EXPECT_TRUE(ask("SH", "600000", 10001));
    // The script's answers change; the memo keeps what it holds.
    runLua("members = {['SH|600001|10001'] = true, ['SZ|000001|10002'] = true}");
    EXPECT_TRUE(service().askLuaCategoryBatch(std::vector<int>{10001, 10002}, list));
    // The text shows each call as id, market and codes. SH comes before SZ although the list
    // starts with SZ, so the calls go by market and not by list order. For 10001 the code 600000
    // is missing because the memo holds it; for 10002 both SH codes are sent.
    EXPECT_EQ(globalText("asked"), "10001:SH:600001; 10001:SZ:000001; 10002:SH:600000;600001; 10002:SZ:000001; ");
    // Three instruments times two ids: one answer held from before and five stored by the batch.
    EXPECT_EQ(LuaCategoryTestAccess::memoSize(service()), 6u);
    EXPECT_TRUE(ask("SH", "600000", 10001));
    EXPECT_TRUE(ask("SH", "600001", 10001));
    EXPECT_FALSE(ask("SZ", "000001", 10001));
    EXPECT_TRUE(ask("SZ", "000001", 10002));
    // The only single call is the one made before the batch; the four questions above were
    // answered from the memo, the first of them against what the script would say now.
    EXPECT_EQ(calls("isStockInLuaCategory"), 1);

    runLua("asked = nil; clearDuringBatch = true");
    // The id is new, so all three codes are sent. The script's clear removes the six older answers
    // as well, and the batch still returns true, since dropping its answers is not a script
    // failure.
    EXPECT_TRUE(service().askLuaCategoryBatch(10003, held));
    EXPECT_EQ(globalText("asked"), "10003:SH:600000;600001; 10003:SZ:000001; ");
    EXPECT_EQ(LuaCategoryTestAccess::memoSize(service()), 0u);
    EXPECT_FALSE(ask("SH", "600000", 10003));
    EXPECT_EQ(calls("isStockInLuaCategory"), 2);
    EXPECT_TRUE(messages().empty());
}

// The answers a batch keeps by list position are the memo's: those it held
// before (not the script's answer of now), those the batch stored, none for
// an instrument left to the single test; without the batch function only
// the held ones; after a clear during the batch none of that id.
TEST_F(MembershipTest, BatchAnswersByPositionAreTheMemos) {
    lua_register(service().luaState(), "clearMemo", clearMemo);
    std::vector<pqservice::CInstrumentDetailPtr> held;
    std::vector<const pqservice::CInstrumentDetail*> list;
    const struct {
        const char* market;
        const char* code;
        const char* second;
        std::string name;
    } rows[] = {{"SH", "600000", "", "a"},
                {"SZ", "000001", "", "b"},
                {"SH", "600002", "", std::string("n\0ul", 4)},
                {"BJ", "830001", "S830001", "c"},
                {"NEEQ", "870001", "S870001", "d"}};
    for (const auto& row : rows) {
        addInstrument(row.market, row.code, row.second);
        held.push_back(pqservice::TraderCenter::instance()->getDataCenter()->getInstrument(row.market, row.code));
        held.back()->InstrumentName = row.name;
        list.push_back(held.back().get());
    }
    // The answers of ids 10001 and 10002 by position: '1', '0', or '-' none.
    auto sheet = [&](const pqservice::BatchAnswers& answers) {
        std::string out;
        for (int id : {10001, 10002}) {
            for (std::size_t i = 0; i <= list.size(); ++i) {
                bool answer = false;
                out += answers.find(id, i, answer) ? (answer ? '1' : '0') : '-';
            }
            out += ' ';
        }
        return out;
    };
    EXPECT_FALSE(ask("SZ", "000001", 10001));
    EXPECT_FALSE(ask("SH", "600000", 10002));
    // The script now says yes to both pairs that the memo holds as no, so a '0' at those places
    // shows that the memo's answer was used.
    runLua("members['SZ|000001|10001'] = true; members['SH|600000|10002'] = true");
    pqservice::BatchAnswers answers;
    // No batch function: the held answers only.
    EXPECT_TRUE(service().askLuaCategoryBatch(std::vector<int>{10001, 10002}, list, &answers));
    // The held answers are position 1 (SZ) for 10001 and position 0 (SH) for 10002; everything
    // else is unknown without the batch function.
    EXPECT_EQ(sheet(answers), "-0---- 0----- ");
    runLua(R"LUA(
function isStocksInLuaCategory(id, market, n, codes, names)
  if clearDuringBatch then clearMemo() end
  local out = {}
  for code in codes:gmatch('([^\0]*)\0') do
    out[#out + 1] = members[market .. '|' .. code .. '|' .. id] and '1' or '0'
  end
  return table.concat(out)
end)LUA");
    EXPECT_TRUE(service().askLuaCategoryBatch(std::vector<int>{10001, 10002}, list, &answers));
    // For 10001, SH is a member, SZ keeps its held no, the name with the NUL has no answer,
    // Beijing is yes through its second code and NEEQ is no. For 10002 the NEEQ second code is the
    // member, so the yes moves to position 4.
    EXPECT_EQ(sheet(answers), "10-10- 00-01- ");
    for (std::size_t i = 0; i < list.size(); ++i) {
        for (int id : {10001, 10002}) {
            bool answer = false;
            if (answers.find(id, i, answer)) {
                // A position's answer must match what the single test says for the same instrument
                // and id; positions without an answer are passed over.
                EXPECT_EQ(ask(list[i]->ExchangeID, list[i]->InstrumentID, id), answer);
            }
        }
    }
    // A clear during the batch: nothing of its id, not the answers held
    // before it either.
    service().clearCategoryCache(10002);
    // Puts one answer of 10002 back into the memo, so that the batch starts with a held answer
    // which the clear then removes.
    EXPECT_FALSE(ask("SZ", "000001", 10002));
    runLua("clearDuringBatch = true");
    EXPECT_TRUE(service().askLuaCategoryBatch(std::vector<int>{10002}, list, &answers));
    // The half of 10001 is empty too, although the same object held its answers before: a call
    // replaces the earlier contents.
    EXPECT_EQ(sheet(answers), "------ ------ ");
    EXPECT_TRUE(messages().empty());
}

TEST_F(MembershipTest, UpdateSendsTheGroupMapAndClearsThatCategory) {
    runLua(R"LUA(
function updateSingleCategoryStockGroup(param, first, id, json)
  count('update'); updateArgs = param .. '|' .. type(first) .. ':' .. first .. '|' .. type(id) .. ':' .. id; updateJson = json
end
function reloadCategory(param, first, id)
  count('reload'); reloadArgs = param .. '|' .. type(first) .. ':' .. first .. '|' .. type(id) .. ':' .. id
end)LUA");
    EXPECT_TRUE(ask("SH", "600000", 10001));
    EXPECT_FALSE(ask("SH", "600000", 10002));

    std::map<std::string, std::vector<std::string>> groups;
    // A quote and a backslash inside a code must be escaped, or the script would get broken JSON.
    groups["SH"] = {"600000", "60\"01\\"};
    groups["\xD6\xD0"] = {};
    EXPECT_TRUE(service().updateSingleCategoryStockGroup(3, 10001, groups));
    EXPECT_EQ(globalText("updateArgs"), m_conf.toParam() + "|number:3|number:10001");
    // The groups come in the map's key order. The GBK key is turned into UTF-8, and a group
    // without codes is still sent, with an empty array.
    EXPECT_EQ(globalText("updateJson"),
              std::string(R"({ "SH" : [ "600000", "60\"01\\" ], ")") + "\xE4\xB8\xAD" + "\" : [] }");
    // Just the answer of 10001 is gone; the one of 10002 stays until reloadCategory is called for
    // that id.
    EXPECT_EQ(LuaCategoryTestAccess::memoSize(service()), 1u);

    EXPECT_TRUE(service().reloadCategory(4, 10002));
    EXPECT_EQ(globalText("reloadArgs"), m_conf.toParam() + "|number:4|number:10002");
    EXPECT_EQ(LuaCategoryTestAccess::memoSize(service()), 0u);
    EXPECT_TRUE(messages().empty());

    EXPECT_TRUE(service().updateSingleCategoryStockGroup(3, 10001, {}));
    EXPECT_EQ(globalText("updateJson"), "{}");
}

TEST_F(MembershipTest, GroupJsonReadsBackAsTheMap) {
    std::map<std::string, std::vector<std::string>> groups;
    // The length 8 keeps the NUL and the text behind it; a plain literal would end after "nul".
    groups["a"] = {"x", "line\nbreak", std::string("nul\0byte", 8)};
    groups["b\"q"] = {};
    bson::BSONObj obj = bson::fromjson(LuaCategoryTestAccess::groupJson(groups));
    ASSERT_EQ(obj.nFields(), 2);
    std::vector<bson::BSONElement> a = obj.getField("a").Array();
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[1].String(), "line\nbreak");
    EXPECT_TRUE(obj.getField("b\"q").Array().empty());
}

// A script error makes both operations return false with one error line each. The stored answer is
// lost even so, which is harmless for correctness: the next question goes to the script again.
TEST_F(MembershipTest, FailedUpdatesReportFailure) {
    runLua(R"LUA(
function updateSingleCategoryStockGroup() error('locked', 0) end
function reloadCategory() error('gone', 0) end)LUA");
    EXPECT_TRUE(ask("SH", "600000", 10001));
    EXPECT_FALSE(service().updateSingleCategoryStockGroup(1, 10001, {{"SH", {"600000"}}}));
    EXPECT_FALSE(service().reloadCategory(1, 10001));
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"[pqservice::LuaCategory::updateSingleCategoryStockGroup] [lua] run lua func "
                                        "[updateSingleCategoryStockGroup] error, locked",
                                        "[pqservice::LuaCategory::reloadCategory] [lua] run lua func "
                                        "[reloadCategory] error, gone"}));
    for (const utils::CapturedLog& line : lines()) EXPECT_EQ(line.level, utils::LOG_ERROR);
    // The memo was cleared before the call.
    EXPECT_EQ(LuaCategoryTestAccess::memoSize(service()), 0u);
}

TEST_F(MembershipTest, CategoryIdsOfTheScript) {
    const std::string kIds = "[pqservice::LuaCategory::getLuaCategoryIDs] ";
    struct Case {
        const char* result;  // Lua expression
        std::vector<int> ids;
        std::string log;
    };
    // Numbers are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. A text entry gives 0 and
    // keeps its place in the list. 4294967297 is 2^32 + 1 and comes out as 1, and 1e300 comes out
    // as 0. A content that is not an array, or is absent, gives no ids without a message, while a
    // result that is not text is logged.
    const Case cases[] = {
        {"'{\"content\": [3, 2.9, \"x\", -2.9, 4294967297, 1e300]}'", {3, 2, 0, -2, 1, 0}, ""},
        {"'{\"content\": []}'", {}, ""},
        {"'{\"content\": 5}'", {}, ""},
        {"'{\"other\": [1]}'", {}, ""},
        {"''", {}, ""},
        {"'null'", {}, kIds + "[lua] run lua func [getLuaCategoryIds] unknown error"},
        {"12", {}, kIds + "[lua] run lua func [getLuaCategoryIds] unknown error"},
        {"error('no ids', 0)", {}, kIds + "[lua] run lua func [getLuaCategoryIds] error, no ids"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        clearLog();
        // The expression is placed after return, so the case that calls error raises while the
        // result is being worked out.
        runLua(std::string("function getLuaCategoryIds() return ") + c.result + " end");
        EXPECT_EQ(service().getLuaCategoryIDs(), c.ids);
        EXPECT_EQ(messages(), c.log.empty() ? std::vector<std::string>() : std::vector<std::string>{c.log});
    }
}

}  // namespace
}  // namespace pqtest
