// The conditional-category table writers: the member rows sent per
// category, the OTC members, and the index table.
#include <algorithm>
#include <string>
#include <vector>

#include "ConditionalFixture.h"
#include "host/utils/Text.h"
#include "host/utils/Time.h"

namespace pqtest {
namespace {

using pqservice::CInstrumentDetail;
using pqservice::CMarketInfo;
using pqservice::COTCFundPlanInfo;
using pqservice::COTCFundPlanInfoPtr;

// Registers three named markets on top of the shared conditional fixture and reads back what the
// writer passed to the recorded script calls. Markets without a registered name, such as BANK and
// NEEQ, show an empty last column in their rows.
class ConditionalWriter : public ConditionalTest {
protected:
    void SetUp() override {
        // The base set-up has to run first; the scripts and the market records are added to what
        // it prepares.
        ConditionalTest::SetUp();
        startScripts();
        market("SH", "上海证券交易所");
        market("HGT", "沪港通");
        market("SGT", "深港通");
    }
    // Takes the name as UTF-8 and converts it in place before registering it. The expected rows
    // are UTF-8 again, so they also check the conversion back. A second call with the same code
    // puts a new name in force.
    void market(const std::string& code, const std::string& name) {
        boost::shared_ptr<CMarketInfo> info(new CMarketInfo());
        info->m_strMarket = code;
        info->m_strName = name;
        utils::safeUtf82Gbk(info->m_strName);  // the host keeps its own code page
        dataCenter()->setMarketInfo(info);
    }
    // The fixed name, date and main contract reappear in the OTC rows as "plan F0001", "20251231"
    // and "3". In the scope cases below, kind 1 is selected by scope 5501, kind 0 by 5502, kind 2
    // by 5504, and 5503 takes the three together.
    COTCFundPlanInfoPtr plan(const std::string& market, const std::string& code, int kind) {
        COTCFundPlanInfoPtr p(new COTCFundPlanInfo());
        p->ExchangeID = market;
        p->InstrumentID = code;
        p->InstrumentName = "plan " + code;
        p->ExpireDate = "20251231";
        p->MainContract = 3;
        p->m_nPlanKind = kind;
        return p;
    }
    // The rows text of the table call for an id text, or "<none>".
    std::string rowsOf(const std::string& idText) {
        // A recorded call is one text with its arguments joined by commas, and the rows contain
        // commas themselves. Cutting off a known head and a tail of known length avoids having to
        // split it.
        const std::string head = "updateConditionalCategoryTable(string:" + idText + ",string:";
        const std::string tail = ",string:" + m_param + ")";
        for (const std::string& call : calls()) {
            // The size test keeps the unsigned subtraction in the next line from wrapping on a
            // short call. The first match wins, so a test that writes twice must call clearCalls()
            // in between to see the second answer.
            if (call.compare(0, head.size(), head) == 0 && call.size() >= head.size() + tail.size())
                return call.substr(head.size(), call.size() - head.size() - tail.size());
        }
        return "<none>";
    }
};

TEST_F(ConditionalWriter, RowsOfEveryGroup) {
    addInstrument("SH", "600000", [](CInstrumentDetail& i) {
        i.InstrumentName = "Quote\"Co\\";
        i.ExpireDate = "";
        i.MainContract = 0;
    });
    // Type 5 makes this instrument count on both connect markets: it gives its own HGT row and a
    // copy under SGT. The -2 marks its data, so the copy can be told from the row of the separate
    // SGT instrument, which has 0.
    addInstrument("HGT", "00001", [](CInstrumentDetail& i) {
        i.InstrumentType = 5;
        i.MainContract = -2;
    });
    addInstrument("SGT", "00001");
    addInstrument("BANK", "240001", [](CInstrumentDetail& i) { i.ExpireDate = "2030-01-01"; });
    addInstrument("NEEQ", "430001");
    addInstrument("HGT", "99001");  // a connect-market virtual code: in the category, no group
    addInstrument("SHFE", "cu2409");  // not in scope 1001
    // Condition type 9999 has no getter and the range is open, so whatever lies in scope 1001
    // becomes a member and the test depends on the scope and the row format alone.
    define(50002, conditionText(1001, 9999, anyValue()));
    // Drops what the set-up logged, so that the line count below covers the writer's run alone.
    clearLog();
    cat().writeConditionalCategoryTable();
    // The columns are group, code, market, name, expiry date, main contract and market name. Rows
    // follow the market codes in text order, but the SGT copy comes directly after the HGT
    // instrument that produced it, ahead of NEEQ.
    EXPECT_EQ(rowsOf("50002"),
              "[[\"16\", \"240001\", \"BANK\", \"240001\", \"2030-01-01\", \"0\", \"\"], "
              "[\"7\", \"00001\", \"HGT\", \"00001\", \"\", \"-2\", \"沪港通\"], "
              "[\"10\", \"00001\", \"SGT\", \"00001\", \"\", \"-2\", \"深港通\"], "
              "[\"4\", \"430001\", \"NEEQ\", \"430001\", \"\", \"0\", \"\"], "
              "[\"10\", \"00001\", \"SGT\", \"00001\", \"\", \"0\", \"深港通\"], "
              "[\"0\", \"600000\", \"SH\", \"Quote\\\"Co\\\\\", \"\", \"0\", \"上海证券交易所\"]]");
    // There are seven member lines for six rows, because the log line is written for a member even
    // when it has no group to be filed under.
    std::vector<std::string> info = messagesAt(utils::LOG_INFO);
    ASSERT_EQ(info.size(), 9u);  // start, seven members (the virtual code too), end
    EXPECT_EQ(info.front(), "start writeConditionalCategoryTable ");
    EXPECT_EQ(info.back(), "end writeConditionalCategoryTable ");
    // Index 1 is the first member in market order, the BANK one. Prices and volumes have two
    // decimals, and the blank before the comma after MainContract=0 belongs to the format.
    EXPECT_EQ(info[1],
              "[pqservice::CppCategory::writeConditionalCategoryTable] [ ExchangeID=BANK, ProductID=0, "
              "InstrumentID=240001, InstrumentName=240001, VolumeMultiple=1, PriceTick=0.00, PreClose=0.00, "
              "UpStopPrice=0.00, DownStopPrice=0.00, IsRecent=false, FloatVolumn=0.00, TotalVolumn=0.00, "
              "ExpireDate=2030-01-01, DayCountFromIPO=0, OpenDate=, SuspendedType=0, MainContract=0 , "
              "PositionMainContract=0 in conditional category 50002]");
}

// The pass of a connect copy is tested on the data centre's record of the
// other connect market, none when it has none; the row is the instrument's.
TEST_F(ConditionalWriter, ACopyPassIsTestedOnTheOtherMarketsRecord) {
    // Passes on its own volume of 100. Its SGT copy is tested on the SGT record, whose volume 5 is
    // below 50, so 00001 gives one row and not two.
    addInstrument("HGT", "00001", [](CInstrumentDetail& i) {
        i.InstrumentType = 5;
        i.FloatVolumn = 100;
    });
    addInstrument("SGT", "00001", [](CInstrumentDetail& i) { i.FloatVolumn = 5; });
    // There is no SGT record for 00002, so its copy pass has nothing to be tested on and gives no
    // row, although 200 itself is in range.
    addInstrument("HGT", "00002", [](CInstrumentDetail& i) {
        i.InstrumentType = 5;
        i.FloatVolumn = 200;
    });
    // The reverse case: 5 fails for the SGT instrument itself, but its copy pass is tested on the
    // HGT record below with 300 and succeeds. Together with that record's own pass, this is why
    // 00003 appears twice.
    addInstrument("SGT", "00003", [](CInstrumentDetail& i) {
        i.InstrumentType = 5;
        i.FloatVolumn = 5;
    });
    addInstrument("HGT", "00003", [](CInstrumentDetail& i) { i.FloatVolumn = 300; });
    // Condition 2001 is answered from FloatVolumn, so the range from 50 to 1000 splits the volumes
    // above into 100, 200 and 300 inside and 5 outside.
    define(50002, conditionText(1001, 2001, between("50", "1000")));
    cat().writeConditionalCategoryTable();
    EXPECT_EQ(rowsOf("50002"),
              "[[\"7\", \"00001\", \"HGT\", \"00001\", \"\", \"0\", \"沪港通\"], "
              "[\"7\", \"00002\", \"HGT\", \"00002\", \"\", \"0\", \"沪港通\"], "
              "[\"7\", \"00003\", \"HGT\", \"00003\", \"\", \"0\", \"沪港通\"], "
              "[\"7\", \"00003\", \"HGT\", \"00003\", \"\", \"0\", \"沪港通\"]]");
}

// Market names are read at each run of the writer: a name the host changed
// between two runs is the new one.
TEST_F(ConditionalWriter, MarketNamesAreReadAtEachRun) {
    addInstrument("SH", "600000");
    define(50002, conditionText(1001, 9999, anyValue()));
    cat().writeConditionalCategoryTable();
    EXPECT_EQ(rowsOf("50002"), "[[\"0\", \"600000\", \"SH\", \"600000\", \"\", \"0\", \"上海证券交易所\"]]");
    // Replaces the market's record while the instrument and the category stay as they are, so a
    // difference in the second result can come only from the name.
    market("SH", "上交所");
    // Needed because rowsOf returns the first matching call, which would still be the one with the
    // old name.
    clearCalls();
    cat().writeConditionalCategoryTable();
    EXPECT_EQ(rowsOf("50002"), "[[\"0\", \"600000\", \"SH\", \"600000\", \"\", \"0\", \"上交所\"]]");
}

// An instrument that the data centre holds on an OTC market takes an OTC
// scope as it stands (it has no group, so no row: its log line shows it),
// the stock markets around it the system test.
TEST_F(ConditionalWriter, DataCentreInstrumentsOnOtcMarketsTakeTheirScopeAsItStands) {
    // The two OTC-side instruments surround an SH one. SH must drop out of scope 5501, while 07
    // and OTC are accepted without looking at their kind.
    addInstrument("07", "P0001");
    addInstrument("SH", "600000");
    addInstrument("OTC", "F0001");
    define(50004, conditionText(5501, 9999, anyValue()));
    clearLog();
    cat().writeConditionalCategoryTable();
    EXPECT_EQ(rowsOf("50004"), "[]");
    std::vector<std::string> logged;
    // Cuts "InstrumentID=..." up to the next comma out of the member lines. The start and end
    // lines do not contain the field and are passed over, which leaves the member codes in the
    // order they were visited.
    for (const std::string& line : messagesAt(utils::LOG_INFO)) {
        const size_t at = line.find("InstrumentID=");
        if (at != std::string::npos) logged.push_back(line.substr(at, line.find(',', at) - at));
    }
    EXPECT_EQ(logged, (std::vector<std::string>{"InstrumentID=P0001", "InstrumentID=F0001"}));
}

TEST_F(ConditionalWriter, InstrumentLogLineFields) {
    // The fields get values that differ from the defaults and mostly from each other, so that a
    // field printed in another's place shows up in the comparison.
    addInstrument("SH", "600000", [](CInstrumentDetail& i) {
        i.ProductID = 3;
        i.InstrumentName = "PF Bank";
        i.VolumeMultiple = 100;
        i.PriceTick = 0.01;
        // Three decimals on purpose: the log line rounds it to 10.13.
        i.PreClose = 10.126;
        i.UpStopPrice = 11.14;
        i.DownStopPrice = 9.11;
        i.IsRecent = 1;
        // Has to appear as 2500000000.00, with two decimals and no exponent.
        i.FloatVolumn = 2.5e9;
        i.TotalVolumn = 29352178;
        i.ExpireDate = "99991231";
        i.DayCountFromIPO = 8000;
        i.OpenDate = "19991110";
        i.SuspendedType = 2;
        i.MainContract = 1;
        i.PositionMainContract = 4;
    });
    define(50002, conditionText(1101, 9999, anyValue()));
    clearLog();
    cat().writeConditionalCategoryTable();
    std::vector<std::string> info = messagesAt(utils::LOG_INFO);
    // Start, one member and end. This is an ASSERT because the next check reads index 1 and must
    // not run on a shorter list.
    ASSERT_EQ(info.size(), 3u);
    EXPECT_EQ(info[1],
              "[pqservice::CppCategory::writeConditionalCategoryTable] [ ExchangeID=SH, ProductID=3, "
              "InstrumentID=600000, InstrumentName=PF Bank, VolumeMultiple=100, PriceTick=0.01, PreClose=10.13, "
              "UpStopPrice=11.14, DownStopPrice=9.11, IsRecent=true, FloatVolumn=2500000000.00, "
              "TotalVolumn=29352178.00, ExpireDate=99991231, DayCountFromIPO=8000, OpenDate=19991110, "
              "SuspendedType=2, MainContract=1 , PositionMainContract=4 in conditional category 50002]");
}

TEST_F(ConditionalWriter, ScriptedScopesAreLeftToTheScript) {
    addInstrument("SH", "600000");
    // Scopes 10050, 40000 and 10001 are handed to the script together with the category id, and no
    // rows are worked out here. Scope 40001 lies right next to 40000 but is handled like the
    // ordinary ones.
    define(50001, conditionText(10050, 9999, anyValue()));
    define(50003, conditionText(40000, 9999, anyValue()));
    define(50002, conditionText(1101, 2001, between("1", "1")));  // no member
    define(50004, conditionText(10001, 9999, anyValue()));
    define(50005, conditionText(40001, 9999, anyValue()));  // grouping scope: not scripted
    cat().writeConditionalCategoryTable();
    // Categories are written in ascending id order, not in the order of definition: 50002 comes
    // before 50003. A category without members is still sent, with "[]" as its rows. The script
    // form takes the connection parameter first, the other form takes it last.
    EXPECT_EQ(calls(), (std::vector<std::string>{
                           "updateConditionalCategoryTableFromLuaCategory(string:" + m_param +
                               ",string:10050,string:50001)",
                           "updateConditionalCategoryTable(string:50002,string:[],string:" + m_param + ")",
                           "updateConditionalCategoryTableFromLuaCategory(string:" + m_param +
                               ",string:40000,string:50003)",
                           "updateConditionalCategoryTableFromLuaCategory(string:" + m_param +
                               ",string:10001,string:50004)",
                           "updateConditionalCategoryTable(string:50005,string:[],string:" + m_param + ")",
                       }));
}

TEST_F(ConditionalWriter, OtcMembersByScopeKind) {
    addInstrument("SH", "600000");
    // Besides three usable plans the list holds one on SH and a null pointer. Neither may show up
    // in a result, not even under scope 5503, which takes all three kinds.
    pqservice::TraderCenter::instance()->getInstCenter()->setOtcInstruments(
        {plan("OTC", "F0001", 1), plan("07", "F0002", 0), plan("SH", "600000", 1), COTCFundPlanInfoPtr(),
         plan("OTC", "F0003", 2)});
    struct Case {
        int scope;
        std::string rows;
        std::vector<std::string> logged;  // the codes of the log lines
    } cases[] = {
        {5501, "[[\"20\", \"F0001\", \"OTC\", \"plan F0001\", \"20251231\", \"3\", \"场外市场\"]]", {"F0001"}},
        {5502, "[[\"20\", \"F0002\", \"07\", \"plan F0002\", \"20251231\", \"3\", \"场外市场\"]]", {"F0002"}},
        {5503,
         "[[\"20\", \"F0001\", \"OTC\", \"plan F0001\", \"20251231\", \"3\", \"场外市场\"], "
         "[\"20\", \"F0002\", \"07\", \"plan F0002\", \"20251231\", \"3\", \"场外市场\"], "
         "[\"20\", \"F0003\", \"OTC\", \"plan F0003\", \"20251231\", \"3\", \"场外市场\"]]",
         {"F0001", "F0002", "F0003"}},
        {5504, "[[\"20\", \"F0003\", \"OTC\", \"plan F0003\", \"20251231\", \"3\", \"场外市场\"]]", {"F0003"}},
        {5507, "[]", {}},
        {5505, "[]", {}},  // a scope that selects no OTC kind
    };
    for (const Case& c : cases) {
        // Redefining the same id replaces its record, so each case runs with one category and its
        // own scope.
        define(50004, conditionText(c.scope, 9999, anyValue()));
        clearCalls();
        clearLog();
        cat().writeConditionalCategoryTable();
        EXPECT_EQ(rowsOf("50004"), c.rows) << c.scope;
        std::vector<std::string> expected;
        for (const std::string& code : c.logged) {
            // The market is derived from the code because F0002 is the one logged plan that sits
            // on 07.
            const std::string market = code == "F0002" ? "07" : "OTC";
            expected.push_back("[pqservice::CppCategory::otcConditionalCategory] otcConditionalCategory [ ExchangeID=" +
                               market + ", InstrumentID=" + code + ", InstrumentName=plan " + code +
                               ", in conditional category 50004]");
        }
        std::vector<std::string> info = messagesAt(utils::LOG_INFO);
        // Leaves out the first and last lines, the writer's start and end messages, so what
        // remains are the member lines alone. An empty expected list therefore means that no plan
        // was logged.
        EXPECT_EQ(std::vector<std::string>(info.begin() + 1, info.end() - 1), expected) << c.scope;
    }
    // Appending to rows that hold elements already.
    define(50004, conditionText(5504, 9999, anyValue()));
    // The text handed over has no outer brackets. A ", " is put in front of the new row because
    // something is there already; the outer brackets belong to the finished table text.
    std::string rows = "[\"x\"]";
    cat().otcConditionalCategory(rows, 50004);
    EXPECT_EQ(rows, "[\"x\"], [\"20\", \"F0003\", \"OTC\", \"plan F0003\", \"20251231\", \"3\", \"场外市场\"]");
    rows.clear();
    // An id without a category record must leave the text as it was, here empty.
    cat().otcConditionalCategory(rows, 50009);  // no record
    EXPECT_EQ(rows, "");
}

TEST_F(ConditionalWriter, AFailingCategoryDoesNotStopTheOthers) {
    // Three categories in id order: the first fails in the table call, the second in the script's
    // own scope function, and the third has nothing wrong with it and must still be sent.
    define(50001, conditionText(1101, 9999, anyValue()));
    define(50002, conditionText(10050, 9999, anyValue()));
    define(50003, conditionText(1101, 9999, anyValue()));
    // The table function of the test script raises for ids listed in tableError. error(..., 0)
    // adds no source position, so the logged message is exactly the given text.
    catalogueLua(R"(
        tableError = {["50001"] = "disk full"}
        function updateConditionalCategoryTableFromLuaCategory() error("scope unknown", 0) end
    )");
    clearLog();
    cat().writeConditionalCategoryTable();
    EXPECT_EQ(messagesAt(utils::LOG_ERROR),
              (std::vector<std::string>{
                  "[pqservice::CppCategory::writeConditionalCategoryTable] execute function run lua runtime error, "
                  "run script error disk full when luabind",
                  "[pqservice::CppCategory::writeConditionalCategoryTable] execute function run lua runtime error, "
                  "run script error scope unknown when luabind"}));
    // The recorded call with empty rows shows that the loop went on after two failures of
    // different kinds.
    EXPECT_EQ(rowsOf("50003"), "[]");
    EXPECT_EQ(messagesAt(utils::LOG_INFO).back(), "end writeConditionalCategoryTable ");
}

TEST_F(ConditionalWriter, ACategoryWithAMemberTestWithoutAnswerIsNotSent) {
    addInstrument("SH", "019547");
    addInstrument("SH", "019548");
    pqservice::TraderCenter::instance()->getInstCenter()->setOtcInstruments({plan("OTC", "F0001", 1)});
    // Two categories depend on the same getter, one over instruments and one over OTC plans, with
    // a category between them that asks nothing. This shows that the failure stays with the
    // categories that needed the answer.
    define(50002, conditionText(1001, 2903, atLeast("1")));  // remaining years
    define(50003, conditionText(1101, 9999, anyValue()));    // no getter
    define(50004, conditionText(5503, 2903, atLeast("1")));  // remaining years of the OTC plans
    // Wraps the script's getter so that it raises while the global flag is set and otherwise
    // passes the call on. The values are set from the start but cannot be reached until the flag
    // is cleared.
    serviceLua(R"(
broken = true
local plain = getBondRemainYear
function getBondRemainYear(...)
  if broken then error("remaining years gone", 0) end
  return plain(...)
end
values["getBondRemainYear|SH|019547"] = "3.5"
values["getBondRemainYear|OTC|F0001"] = "2"
)");
    clearCalls();
    clearLog();
    cat().writeConditionalCategoryTable();
    // One read tried for each category, which is then left.
    EXPECT_EQ(messagesAt(utils::LOG_ERROR).size(), 2u);
    auto kept = [](int id) {
        return "[pqservice::CppCategory::writeConditionalCategoryTable] a member test of conditional category " +
               std::to_string(id) + " could not be answered; its table is left as it was";
    };
    // The two affected categories are reported in id order, one warning for each. The warning
    // comes in addition to the getter's own error line.
    EXPECT_EQ(messagesAt(utils::LOG_WARN), (std::vector<std::string>{kept(50002), kept(50004)}));
    // 50002 and 50004 are missing from the calls altogether and are not sent with "[]". An empty
    // list would say that the category has no members, which is not known while the read fails.
    EXPECT_EQ(calls(), std::vector<std::string>{"updateConditionalCategoryTable(string:50003,string:[],string:" +
                                                m_param + ")"});

    // Once the reads work, the next round sends them.
    serviceLua("broken = false");
    clearCalls();
    clearLog();
    cat().writeConditionalCategoryTable();
    EXPECT_TRUE(messagesAt(utils::LOG_WARN).empty());
    // 3.5 remaining years meet the lower bound of 1. 019548 has no value in the script; it is
    // simply no member now, and the category is sent without it.
    EXPECT_EQ(rowsOf("50002"), "[[\"0\", \"019547\", \"SH\", \"019547\", \"\", \"0\", \"上海证券交易所\"]]");
    EXPECT_EQ(rowsOf("50004"), "[[\"20\", \"F0001\", \"OTC\", \"plan F0001\", \"20251231\", \"3\", \"场外市场\"]]");
}

// The service script's batches of the rating and manager getters, over the
// same values as the single getters, with the calls of each counted.
const char* const kTextBatches = R"(
singleCalls, batchCalls = 0, 0
for _, n in ipairs({"getCompanyCredit", "getBondCredit", "getMangerId"}) do
  local plain = _G[n]
  _G[n] = function(...) singleCalls = singleCalls + 1; return plain(...) end
end
local function batch(name, market, count, codes)
  batchCalls = batchCalls + 1
  local out, pos = StringVector(), 1
  while pos <= #codes do
    local stop = codes:find("\0", pos, true)
    local v = values[name .. "|" .. market .. "|" .. codes:sub(pos, stop - 1)]
    out:push_back(v == nil and "null" or v)
    pos = stop + 1
  end
  return out
end
batches = {
  getCompanyCredits = function(market, count, codes) return batch("getCompanyCredit", market, count, codes) end,
  getBondCredits = function(market, count, codes) return batch("getBondCredit", market, count, codes) end,
  getMangerIds = function(market, kind, count, codes)
    assert(kind == 3056 or kind == 3059, tostring(kind))
    return batch("getMangerId", market, count, codes)
  end,
}
for n, f in pairs(batches) do _G[n] = f end
values["getCompanyCredit|SH|122000"] = "AA+"
values["getBondCredit|SH|122000"] = "A"
values["getCompanyCredit|SZ|112001"] = ""
values["getCompanyCredit|SHO|10007001"] = "AAA"
values["getCompanyCredit|HGT|00001"] = "AAA"
values["getCompanyCredit|SGT|00001"] = "AA"
values["getBondCredit|SGT|00001"] = "B"
values["getMangerId|OTC|F0001"] = "A01"
values["getMangerId|07|P0001"] = "A01"
values["getMangerId|SH|122000"] = "A01"
)";

// The ratings and manager ids of the instruments in scope are asked in one
// batch per market where the script has one: the rows, the log lines and
// the answers are those of the single calls.
TEST_F(ConditionalWriter, BatchedTextGettersAnswerAsTheSingleCalls) {
    // Must be loaded before the first write, so that the batch functions are there when the
    // ratings are asked for. The script counts single and batch calls separately.
    serviceLua(kTextBatches);
    addInstrument("SH", "122000");
    addInstrument("SH", "122001");
    addInstrument("SZ", "112001");
    addInstrument("SHO", "10007001");
    // With type 5 this instrument also has a pass as a copy on SGT, so the rating of the SGT
    // record has to be available to the batch as well.
    addInstrument("HGT", "00001", [](CInstrumentDetail& i) { i.InstrumentType = 5; });
    addInstrument("SGT", "00001");
    addInstrument("OTC", "F0001");
    addInstrument("OTC", "F0002");
    addInstrument("07", "P0001");
    // F0001 has a manager id in the script and F0003 has none. Two plans asked for in two
    // categories make the four single calls asserted below.
    pqservice::TraderCenter::instance()->getInstCenter()->setOtcInstruments(
        {plan("OTC", "F0001", 1), plan("OTC", "F0003", 0)});
    // A lower bound on the text only, including AA itself: AA, AA+ and AAA pass, an empty or
    // missing rating does not.
    define(50001, conditionText(1001, 4001, "{\"LowerType\": 1, \"LowerText\": \"AA\"}"));
    define(50002, conditionText(1001, 4002, anyValue()));
    define(50003, conditionText(5503, 3056, anyValue(), ", \"StrValue\": \"A01\""));
    // The two texts are the pieces of the id A01, so this category has to select the same plan as
    // 50003, which gives the id in one text.
    define(50004, conditionText(5503, 3059, anyValue(), ", \"StrValue\": \"A\", \"StrValue2\": \"01\""));
    struct Run {
        std::vector<std::string> calls, messages;
    };
    // Clears both records before each run, so the calls and log messages of the two runs can be
    // compared as a whole.
    auto write = [&]() {
        clearCalls();
        clearLog();
        cat().writeConditionalCategoryTable();
        return Run{calls(), messages()};
    };
    const Run batched = write();
    // The OTC plans alone (two plans, two categories) are asked one by one.
    serviceLua("assert(singleCalls == 4, singleCalls) assert(batchCalls > 0)");
    // Takes the batch functions out of the script; the writer then falls back to the single
    // getters while the values stay the same.
    serviceLua("for n in pairs(batches) do _G[n] = nil end");
    const Run single = write();
    serviceLua("assert(singleCalls > 0)");
    // Compares the full call texts and, below, the log messages of every level, so a difference in
    // member order or in logging counts as much as a wrong row.
    EXPECT_EQ(batched.calls, single.calls);
    EXPECT_EQ(batched.messages, single.messages);
    const std::string rated = "[pqservice::LuaCategory::getCorporateRating] [HVOR_2221] query rating: AA+";
    // The rating query is logged for a batched answer too. It is searched for, not expected at an
    // index, because its place depends on the other lines around it.
    EXPECT_NE(std::find(batched.messages.begin(), batched.messages.end(), rated), batched.messages.end());
    // HGT 00001 passes with AAA. Its copy is tested on the SGT record, which has AA, and passes,
    // as does the SGT instrument itself; hence two equal SGT rows. 122000 passes with AA+, while
    // 122001 has no rating and 112001 an empty one.
    EXPECT_EQ(rowsOf("50001"),
              "[[\"7\", \"00001\", \"HGT\", \"00001\", \"\", \"0\", \"沪港通\"], "
              "[\"10\", \"00001\", \"SGT\", \"00001\", \"\", \"0\", \"深港通\"], "
              "[\"10\", \"00001\", \"SGT\", \"00001\", \"\", \"0\", \"深港通\"], "
              "[\"0\", \"122000\", \"SH\", \"122000\", \"\", \"0\", \"上海证券交易所\"]]");
    // HGT 00001 has no bond rating and gives no row of its own, but its copy is tested on the SGT
    // record's B and passes. Even with an open range, an instrument without a rating is not a
    // member.
    EXPECT_EQ(rowsOf("50002"),
              "[[\"10\", \"00001\", \"SGT\", \"00001\", \"\", \"0\", \"深港通\"], "
              "[\"10\", \"00001\", \"SGT\", \"00001\", \"\", \"0\", \"深港通\"], "
              "[\"0\", \"122000\", \"SH\", \"122000\", \"\", \"0\", \"上海证券交易所\"]]");
    // The data centre's F0001 and P0001 also have the manager id, but instruments on the OTC
    // markets have no group, so the single row is that of the plan.
    EXPECT_EQ(rowsOf("50003"), "[[\"20\", \"F0001\", \"OTC\", \"plan F0001\", \"20251231\", \"3\", \"场外市场\"]]");
    EXPECT_EQ(rowsOf("50004"), rowsOf("50003"));
}

// A batch that fails, or does not answer one text per code, is no answer:
// the category is not sent this round and the others are.
TEST_F(ConditionalWriter, AFailedBatchLeavesItsCategory) {
    serviceLua(kTextBatches);
    addInstrument("SH", "122000");
    addInstrument("SH", "122001");
    // The two categories use different batch functions. Breaking getCompanyCredits touches 50001
    // and leaves 50002 able to answer.
    define(50001, conditionText(1001, 4001, anyValue()));
    define(50002, conditionText(1001, 4002, anyValue()));
    // The first script raises. The second returns one text for the two SH codes, so the answers
    // cannot be matched to the codes and the whole batch is refused with "unknown error".
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"function getCompanyCredits() error('ratings gone', 0) end",
         "[pqservice::LuaCategory::getCorporateRating] execute function run lua runtime error, run script error "
         "ratings gone when luabind"},
        {"function getCompanyCredits() local v = StringVector() v:push_back('AA') return v end",
         "[pqservice::LuaCategory::getCorporateRating] execute function run unknown error when luabind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        serviceLua(c.script);
        clearCalls();
        clearLog();
        cat().writeConditionalCategoryTable();
        EXPECT_EQ(messagesAt(utils::LOG_ERROR), std::vector<std::string>{c.error});
        EXPECT_EQ(messagesAt(utils::LOG_WARN),
                  std::vector<std::string>{"[pqservice::CppCategory::writeConditionalCategoryTable] a member test "
                                           "of conditional category 50001 could not be answered; its table is left "
                                           "as it was"});
        EXPECT_EQ(rowsOf("50001"), "<none>");
        EXPECT_EQ(rowsOf("50002"), "[[\"0\", \"122000\", \"SH\", \"122000\", \"\", \"0\", \"上海证券交易所\"]]");
    }
}

TEST_F(ConditionalWriter, ProgressLinesInTheAsynchronousForm) {
    // The log centre is a process-wide singleton, so the setting is switched back right after the
    // run; otherwise later tests would see lines in the prefixed form.
    utils::CLogCenter::instance()->setAsyncLog(true);
    cat().writeConditionalCategoryTable();
    utils::CLogCenter::instance()->setAsyncLog(false);
    std::vector<std::string> info = messagesAt(utils::LOG_INFO);
    ASSERT_EQ(info.size(), 2u);
    // The thread name is known but the second bracket varies, so the test compares the beginning
    // and the end of the line and leaves out what lies between.
    const std::string prefix = "[" + utils::getThreadName() + "] [";
    for (const std::string& line : info) EXPECT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
    const std::string end = "] start writeConditionalCategoryTable ";
    // Keeps the subtraction in the next line from wrapping if the line is shorter than the
    // expected ending.
    ASSERT_GE(info[0].size(), end.size());
    EXPECT_EQ(info[0].substr(info[0].size() - end.size()), end);
}

TEST_F(ConditionalWriter, WithoutLuaStateNothingIsSent) {
    define(50001, conditionText(1101, 9999, anyValue()));
    Access::closeLua(cat());
    clearLog();
    // The start and end lines are written even without a Lua state, and the category in between is
    // passed over with no error or warning. The index writer logs nothing.
    cat().writeConditionalCategoryTable();
    cat().writeCategoryConditionIndexTable();
    EXPECT_EQ(messages(), (std::vector<std::string>{"start writeConditionalCategoryTable ",
                                                    "end writeConditionalCategoryTable "}));
}

TEST_F(ConditionalWriter, IndexTable) {
    cat().writeCategoryConditionIndexTable();
    EXPECT_EQ(calls(), std::vector<std::string>{"updateConditionalCategoryIndexTable(string:" + m_param + ")"});
    EXPECT_TRUE(messages().empty());
    // Removing the function makes the call itself fail, which is the error path of the index
    // writer.
    catalogueLua("updateConditionalCategoryIndexTable = nil");
    lua_State* L = cat().luaState();
    const int top = lua_gettop(L);
    cat().writeCategoryConditionIndexTable();
    // A failed call must leave the Lua stack as high as it was; values left behind would pile up
    // with each further run.
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(messagesAt(utils::LOG_ERROR),
              std::vector<std::string>{"[pqservice::CppCategory::writeCategoryConditionIndexTable] execute function "
                                       "run lua runtime error, run script error attempt to call a nil value when "
                                       "luabind"});
}

}  // namespace
}  // namespace pqtest
