// Every script function on SQLite and on the private MariaDB server, loaded
// from the same SQL files: the same answers, and what each backend would
// otherwise do differently (NULL values, text comparison, 64-bit values,
// texts one of them would store and the other refuse).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Backends.h"
#include "MariaDbServer.h"

namespace pqmaria {
namespace {

// Script calls of the catalogue's state (C) and the script category
// service's state (S), in order: a call may depend on those before it.
struct Call {
    // 'C' sends the call to the catalogue's state; on() sends a call with another letter to the
    // script category service's state, so a mistyped letter is not reported but runs in the S
    // state.
    char state;
    std::string expression;
};

// Builds the list of reading calls as Lua source text. The 31 functions that take a market and a
// code are crossed with the 9 instruments, which gives 279 calls; calls with other arguments are
// appended after them. The S calls come before the C calls, and within each group the order of
// appending is the order of running.
std::vector<Call> readCalls() {
    std::vector<Call> calls;
    const char* const number[] = {"getBondRemainYear", "getBondModifiedduration", "getPurchaseStartDate",
                                  "getDuration", "getBasisPointValue", "getBondPeriod", "getExercisePeriod",
                                  "getIssueScale", "getIssueVolume", "getBondIssueBalance", "getSecuPrice",
                                  "getClearPrice", "getDirtyPrice", "getFullDebtNetValuation",
                                  "getFullSecuNetValuation", "getPreDebtNetValuation", "getPreSecuNetValuation",
                                  "getFundShareScale", "getFundCapitalScale", "getRecentDisclosureNetValue",
                                  "getPreQuarterAsset", "getAfloats", "getTurnoverRatePDayRY", "getStartTradeDate",
                                  "getIssueId", "getIssueName", "getIssueIdFromWind", "getCompanyCredit",
                                  "getBondCredit", "getPreCompanyCredit", "getPreBondCredit"};
    // Each entry is a ready piece of a Lua argument list, quotes included, so it can be pasted
    // between the brackets of a call. The entries 'sh', '019601' and 'SH', '019601 ' differ from
    // the first one in case or by a trailing space alone: a backend that compares texts loosely
    // would find the row of 019601 for them and give a different answer.
    const char* const instruments[] = {"'SH', '019601'", "'SH', '019603'", "'BANK', '240003'", "'BANK', '240001'",
                                       "'SH', '510028'", "'SH', '600000'", "'sh', '019601'", "'SH', '019601 '",
                                       "'SH', '999999'"};
    // Pasting the parts gives, for example, getDuration('SH', '019601'). A function added to the
    // list above must accept exactly these two arguments, since the text is run as it stands.
    for (const char* f : number)
        for (const char* i : instruments) calls.push_back({'S', std::string(f) + "(" + i + ")"});
    // These getters need a third argument, so they cannot go through the two-argument loop above;
    // they still see the same instruments, the wrong case and the trailing space among them.
    for (const char* i : instruments) {
        calls.push_back({'S', std::string("getVOL_AVG(") + i + ", '5D')"});
        calls.push_back({'S', std::string("getValuationPrice(") + i + ", 'clean')"});
        calls.push_back({'S', std::string("getSpecialModifiedDuration(") + i + ", 1)"});
        calls.push_back({'S', std::string("getMangerId(") + i + ", 3056)"});
    }
    // Calls with their own argument lists for the S state. The word param stands without quotes
    // because it is a variable of the Lua state and not a text.
    for (const char* e :
         {"getDeGradeInfo()", "queryIbankPrePrice('240001', param)", "queryIbankPrePrice('240009', param)",
          "queryHGTVersusStock(param)", "queryAHShareInfo(param)", "queryStockDetails(param)", "getStrategyId(3)",
          "getStrategyId(9)", "getLuaCategoryIds()", "queryThirdCategory('20001', '40001', param)",
          "isStockInLuaCategory('SH', '600000', '', 10001)", "isStockInLuaCategory('sh', '600000', '', 10001)",
          "isStockInLuaCategory('SH', '600000 ', '', 10001)", "queryOTCFundPlanInfo(param)",
          "queryOTCFundPlanInfoBson(param)", "queryBondIssuerInfos(param)",
          "queryOffIPOIssuanceinfo(param, '20240101')", "queryIBankExtraInfos(param)",
          "queryBondInfoDetail(param, '20250102')", "queryBondInfoDetailBson(param, '20250102')"})
        calls.push_back({'S', e});
    // Calls for the C state. queryBondInfo must stay ahead of the getBondInfo calls, which take a
    // market and a code but no param and answer from what the query has loaded.
    for (const char* e :
         {"getAllCateGoryType(param)", "queryFtCategories(param, 2100, 2400)",
          "queryFtNewCategories(param, 60000, 66000)", "queryWindCategories(param)", "queryBondLevelCategories(param)",
          "queryCategoryName('10001', param)", "queryCategoryType('160001', param)",
          "queryCategoryInstitution('10001', param)", "queryGroupingCategoryIds(param)",
          "queryLogicGroupingCategoryIds(param)", "queryGroupingCategory('40001', param)",
          "queryGroupingCategory('70001', param)", "queryConditionalCategoryIds(param)",
          "queryConditionalCategory('50001', param)", "queryConditionalCategory('50002', param)",
          "queryConditionalCategory('50003', param)", "queryConditionalCategory('50004', param)",
          "queryCustomCategoryIds(param)", "queryCategoryItemIds('10001', param)",
          "queryCategoryItemIds('120001', param)", "queryStockCategoryItemsByCategoryList('[10001, 70001]', param)",
          "queryBondInfo(param, '')", "getBondInfo('SH', '019601')", "getBondInfo('sh', '019601')",
          "queryBondValuationDatasBson(param)"})
        calls.push_back({'C', e});
    return calls;
}

// Runs each script call on two services side by side, one per backend, and compares the answers as
// text. googletest makes a new fixture object for each test, so the pair is built anew each time,
// while all the calls within one test share the same two services and build on each other's
// effects.
class BothBackends : public ::testing::Test {
protected:
    // When the server is turned off or did not start, the macro returns from here before either
    // service is made. Both pointers then stay null, which does no harm because googletest does
    // not run the test body after a skip or a fatal failure in SetUp.
    void SetUp() override {
        PQ_REQUIRE_SERVER();
        m_sqlite.reset(new ServiceOnBackend(Backend::SQLite));
        m_maria.reset(new ServiceOnBackend(Backend::MariaDB));
    }
    // Picks the Lua state that the call names and runs the expression there. The answer is text in
    // each case, also for a script error, which arrives as a text starting with "error:" and not
    // as a C++ exception.
    std::string on(ServiceOnBackend& b, const Call& call) {
        return call.state == 'C' ? b.catalogue(call.expression) : b.category(call.expression);
    }
    // The answers of both backends, which must be equal; returns the SQLite one.
    std::string same(const Call& call) {
        // The call runs exactly once on each backend, so a writing call changes both databases by
        // the same step and later comparisons stay meaningful. Running a writer through on() for
        // one backend alone would let the two drift apart.
        std::string a = on(*m_sqlite, call), b = on(*m_maria, call);
        EXPECT_EQ(a, b) << call.expression;
        // The password is searched for in both answers, on success as well as on error, so each
        // test that goes through same() also checks that no script result gives it away.
        EXPECT_EQ(a.find(MariaDbServer::password()), std::string::npos) << a;
        EXPECT_EQ(b.find(MariaDbServer::password()), std::string::npos) << b;
        return a;
    }
    std::unique_ptr<ServiceOnBackend> m_sqlite, m_maria;
};

// Equal answers are not enough here: a function that failed with the same message on both backends
// would pass the comparison, so the loop also demands that the answer is not an error.
TEST_F(BothBackends, EveryReadingFunctionAnswersTheSame) {
    for (const Call& call : readCalls()) {
        std::string answer = same(call);
        // rfind with position 0 looks at the start of the text alone: it gives 0 when the answer
        // begins with "error:" and npos otherwise. An answer that holds the word further on is
        // therefore not taken for a failure.
        EXPECT_NE(answer.rfind("error:", 0), 0u) << call.expression << ": " << answer;
    }
}

TEST_F(BothBackends, NullValuesAreNoValueOnBoth) {
    // NULL columns: "null" from the getters, left out of the valuation objects.
    for (const char* e : {"getExercisePeriod('SH', '019601')", "getBondRemainYear('BANK', '240003')",
                          "getDuration('BANK', '240003')", "getBondModifiedduration('BANK', '240003')",
                          "getBasisPointValue('BANK', '240003')", "getStartTradeDate('BANK', '240003')",
                          "getIssueId('BANK', '240003')"})
        EXPECT_EQ(same({'S', e}), "null") << e;
    // In this object "ValuationSecond" follows "Date" directly. A bond with a first valuation has
    // "ValuationFirst" between the two, so the match proves that the missing value was left out
    // and not written as 0 or null.
    const std::string valuations = same({'C', "queryBondValuationDatasBson(param)"});
    EXPECT_NE(valuations.find("{ \"Market\" : \"SH\", \"Code\" : \"122000\", \"Date\" : \"20240913\", "
                              "\"ValuationSecond\" : "),
              std::string::npos)
        << valuations;
    // A new futures category without an old one.
    EXPECT_EQ(same({'C', "queryFtNewCategories(param, 60000, 66000)"}).find("\"OldID\":\"0\""), std::string::npos);
}

TEST_F(BothBackends, TextsCompareExactly) {
    // One call each for the wrong case of the market, a trailing space in the code and a trailing
    // space in the market. A collation that ignores case or pads with spaces would find the row of
    // 019601 and not answer "null".
    for (const char* e : {"getBondRemainYear('sh', '019601')", "getBondRemainYear('SH', '019601 ')",
                          "getIssueName('SH ', '019601')"})
        EXPECT_EQ(same({'S', e}), "null") << e;
    // The exact spelling finds the row, which shows that the "null" answers above come from the
    // comparison and not from a missing row.
    EXPECT_EQ(same({'S', "getBondRemainYear('SH', '019601')"}), "6.85");
    // "600000" and "600000 " are two members, not a duplicate.
    EXPECT_EQ(same({'S', "updateSingleCategoryStockGroup(param, 1, '20010', '{\"SH\":[\"600000\",\"600000 \"]}')"}),
              "nil nil");
    // The member with the space was stored under its own text and is found by it, while the
    // lower-case market finds nothing although both codes are members under "SH".
    EXPECT_EQ(same({'S', "isStockInLuaCategory('SH', '600000 ', '', 20010)"}), "boolean true");
    EXPECT_EQ(same({'S', "isStockInLuaCategory('sh', '600000', '', 20010)"}), "boolean false");
}

TEST_F(BothBackends, IdsAndNumbersAreReadExactly) {
    // 9007199254740993 is 2^53 + 1, which a double cannot hold: it would come back as
    // 9007199254740992. -9223372036854775808 is the smallest 64-bit integer. The rows go into both
    // databases before the first comparison, and the empty answer means that the statement
    // succeeded; otherwise the test ends here.
    for (ServiceOnBackend* b : {m_sqlite.get(), m_maria.get()})
        ASSERT_EQ(b->sql("pqdb.exec(db, \"INSERT INTO pq_ref_ibank_extra (bond_code, bond_name, extra_value) "
                         "VALUES ('249999', 'x', 9007199254740993), ('249998', 'y', -9223372036854775808)\")"),
                  "");
    // Both numbers must appear digit for digit in the JSON text. The closing brace is part of the
    // searched text, so a number with further digits or a decimal part such as ".0" does not
    // match.
    const std::string extra = same({'S', "queryIBankExtraInfos(param)"});
    EXPECT_NE(extra.find("\"BondCode\":\"249999\",\"BondName\":\"x\",\"ExtraValue\":9007199254740993}"),
              std::string::npos)
        << extra;
    EXPECT_NE(extra.find("\"ExtraValue\":-9223372036854775808}"), std::string::npos) << extra;

    struct Case {
        char state;
        const char* expression;
        const char* answer;
    };
    // Texts that Lua's own number conversion would accept must be refused as ids: '0x2711' is
    // 10001, '0xC351' is 50001, '0x186A1' is 100001, and '1e4' is 10000. If they were converted,
    // the calls would read or write real category numbers. A decimal text that is too long gets
    // its own message about the 32-bit range.
    const Case cases[] = {
        {'C', "queryCategoryName('99999999999999999999999', param)",
         "error: category id '99999999999999999999999' is outside the 32-bit integer range"},
        {'C', "queryCategoryName('0x2711', param)", "error: category id '0x2711' is not an integer"},
        {'C', "queryCategoryName('1e4', param)", "error: category id '1e4' is not an integer"},
        {'C', "queryCategoryName(' 10001 ', param)", "东方核心股票池"},
        {'C', "queryConditionalCategory('0xC351', param)", "error: category id '0xC351' is not an integer"},
        {'C', "queryCategoryItemIds('1e999', param)", "error: category id '1e999' is not an integer"},
        {'S', "reloadCategory(param, 1, '0x2711')", "error: category id must be an integer"},
        {'S', "getStrategyId('9007199254740993')", "error: strategy number must be an integer"},
        {'S', "queryThirdCategory('20001', '1e308', param)", "error: last category id must be an integer"},
        {'C', "updateIndustryCategory('[]', '[[\"SH\",\"600000\",\"0x186A1\"]]', param)",
         "error: industry member list, element 1 has no integer category id"},
    };
    for (const Case& c : cases) {
        std::string answer = same({c.state, c.expression});
        // The id with spaces around it is the one case that must be accepted. For it the loop asks
        // for equal answers on both backends and for no error; the text in the table is not
        // compared.
        if (std::string(c.expression).find("' 10001 '") != std::string::npos) {
            EXPECT_NE(answer.rfind("error:", 0), 0u) << answer;
            continue;
        }
        EXPECT_EQ(answer, c.answer) << c.expression;
    }
}

TEST_F(BothBackends, TextsOneBackendWouldStoreAreRefusedByBothBeforeWriting) {
    struct Case {
        char state;
        std::string expression;
        std::string answer;
    };
    // One character more than the 32 that a code may have, so the test stands right at the limit;
    // the 257 letters used for a name below do the same for the limit of 256.
    const std::string longCode(33, '6');
    const std::vector<Case> cases = {
        {'S', "updateSingleCategoryStockGroup(param, 1, '10001', '{\"SH\":[\"6000\\\\u00001\"]}')",
         "error: pq_category_item.code holds a NUL byte"},
        {'S', "updateSingleCategoryStockGroup(param, 1, '10001', '{\"SH\":[\"600\\255\"]}')",
         "error: pq_category_item.code is not UTF-8 text"},
        {'S', "updateSingleCategoryStockGroup(param, 1, '10001', '{\"SH\":[\"" + longCode + "\"]}')",
         "error: pq_category_item.code is longer than 32 characters"},
        {'C', "updateGroupingCategoryTable('70001', '[[\"a\",\"b\",\"SH\",\"n\\\\u0000x\",\"\",\"\",\"\"]]', param)",
         "error: pq_grouping_member.name holds a NUL byte"},
        {'C', "updateSysCodeGroup('[[\"g\",\"c\",\"SH\",\"" + std::string(257, 'n') + "\",\"\",\"\",\"\"]]', true, "
              "param, 1)",
         "error: pq_sys_code_group.name is longer than 256 characters"},
        {'C', "updateConditionalCategoryTable('50001', '[[\"g\",\"c\",\"SH\",\"\\254\",\"\",\"\",\"\"]]', param)",
         "error: pq_conditional_member.name is not UTF-8 text"},
        {'S', "writeBondInfo('[[\"SH\",\"019601\",\"\\0\",\"\",\"\"]]', param)",
         "error: bond issue list is not valid JSON"},
        {'S', "writeBondInfo('[[\"SH\",\"019601\",\"A\\\\u0000\",\"\",\"\"]]', param)",
         "error: pq_bond_issue.issuer_id holds a NUL byte"},
    };
    // The full message is compared, table and column name included, so the refusal must come from
    // the scripts' own check: an error raised by a database would be worded differently on each
    // backend.
    for (const Case& c : cases) EXPECT_EQ(same({c.state, c.expression}), c.answer) << c.expression;
    // Nothing was written: the categories and tables hold their sample rows.
    EXPECT_EQ(same({'S', "isStockInLuaCategory('SH', '600000', '', 10001)"}), "boolean true");
    // The returned text is dropped on purpose: the comparison inside same() is the check, and it
    // shows that both backends still list the same members.
    same({'C', "queryStockCategoryItemsByCategoryList('[10001, 70001]', param)"});
    // Characters, not bytes, count: 32 Chinese characters fit a code.
    std::string wide;
    // The character takes 3 bytes in UTF-8, so the code is 32 characters but 96 bytes long. A
    // check that counted bytes would refuse it.
    for (int i = 0; i < 32; ++i) wide += "码";
    EXPECT_EQ(same({'S', "updateSingleCategoryStockGroup(param, 1, '20010', '{\"SH\":[\"" + wide + "\"]}')"}),
              "nil nil");
    // Looking the code up by its full text shows that it was stored whole: a shortened value would
    // not be equal to it.
    EXPECT_EQ(same({'S', "isStockInLuaCategory('SH', '" + wide + "', '', 20010)"}), "boolean true");
}

TEST_F(BothBackends, WritersAndTheirReadersAgree) {
    // Writers come before the calls that read their tables: category 70009 is written and then
    // listed, 40001 is deleted and then listed. The order must be kept, and the valuation query
    // must remain the last entry because calls.back() is used after the loop.
    const std::vector<Call> calls = {
        {'C', "updateGroupingCategoryTable('70009', '[[\"0\",\"600000\",\"SH\",\"东方宏软件\",\"a\",\"b\",\"c\",\"3\"]]',"
              " param)"},
        {'C', "queryStockCategoryItemsByCategoryList('[70009]', param)"},
        {'C', "updateConditionalCategoryTable('50001', '[[\"g\",\"10007001\",\"SHO\",\"期权\",\"\",\"\",\"\"]]', param)"},
        {'C', "updateConditionalCategoryIndexTable(param)"},
        {'C', "updateSysCodeGroup('[[\"g\",\"600000\",\"SH\",\"东方\",\"\",\"\",\"上海\"]]', false, param, 1)"},
        {'C', "updateCategoryIndexTable(param)"},
        {'C', "updateIndustryCategory('[[\"0\",\"100008\",\"信息技术\",\"1\"]]', '[[\"SH\",\"600000\",\"100008\"]]', "
              "param)"},
        {'S', "writeBondInfo('[[\"SH\",\"019601\",\"GOV0001\",\"20220415\",\"财政部\"]]', param)"},
        {'S', "updateBondValuationData('{\"bondInfo\":[{\"Market\":\"SH\",\"Code\":\"019601\",\"Date\":\"20240914\","
              "\"Valuation\":101.5,\"Duration\":6.8,\"Convexity\":52}]}')"},
        {'C', "deleteGroupingCategoryTable('40001', param)"},
        {'C', "queryStockCategoryItemsByCategoryList('[40001]', param)"},
        {'S', "initCategoryTable(param, 0)"},
        {'S', "initCategoryTable(param, -1)"},
        {'S', "reloadCategory(param, 1, '10001')"},
        {'S', "getLuaCategoryIds()"},
        // Calls back into the catalogue, which these states have not: the
        // same error on both.
        {'C', "pcall(updateConditionalCategoryTableFromLuaCategory, param, '10001', '50001') and 'ran' or 'raised'"},
        // The valuation written back is what the catalogue reads next.
        {'C', "queryBondValuationDatasBson(param)"},
    };
    for (const Call& call : calls) {
        std::string answer = same(call);
        EXPECT_NE(answer.rfind("error:", 0), 0u) << call.expression << ": " << answer;
    }
    // Runs the last query once more and looks for the values given to updateBondValuationData:
    // "Valuation" 101.5 for 20240914 comes back as "ValuationFirst". The comparison in the loop
    // alone would also hold if neither backend had stored the row.
    EXPECT_NE(same(calls.back()).find("{ \"Market\" : \"SH\", \"Code\" : \"019601\", \"Date\" : \"20240914\", "
                                      "\"ValuationFirst\" : 101.5, \"Duration\" : 6.8, \"Convexity\" : 52 }"),
              std::string::npos);
    // Not all of these tables are read back by the calls above, so their row counts are compared
    // as well. No fixed number is expected, just the same one on both backends.
    for (const char* table : {"pq_conditional_index", "pq_category_index", "pq_sys_code_group",
                              "pq_industry_category_item", "pq_bond_issue", "pq_grouping_member"}) {
        // The tests run single expressions, so the statements are wrapped in a Lua function that
        // is called at once. It opens the database through the scripts' own pqdb library; the path
        // is relative, so the working directory must be a folder beside luaScripts.
        const std::string count = std::string("(function() local pqdb = dofile('../luaScripts/lib/pqdb.lua') "
                                              "return tostring(#pqdb.query(pqdb.open(param), 'SELECT * FROM ") +
                                  table + "')) end)()";
        same({'C', count});
    }
}

TEST_F(BothBackends, MalformedListsChangeNothing) {
    struct Case {
        char state;
        const char* expression;
        const char* answer;
    };
    // An object stands where an array is needed, and the other way round. The empty forms matter
    // most: in Lua an empty array and an empty object can both end up as an empty table, and
    // treating '{}' as a list of no rows would wipe the members of category 40001.
    const Case cases[] = {
        {'C', "updateGroupingCategoryTable('40001', '{\"rows\":1}', param)",
         "error: the member rows is not a JSON array"},
        {'C', "updateGroupingCategoryTable('40001', '{}', param)", "error: the member rows is not a JSON array"},
        {'S', "updateSingleCategoryStockGroup(param, 1, '10001', '[]')", "error: group map is not a JSON object"},
        {'S', "updateSingleCategoryStockGroup(param, 1, '10001', '{\"SH\":{\"a\":\"600000\"}}')",
         "error: group map entry 'SH' is not a list"},
        {'C', "queryBondInfo(param, '{\"SH\":\"019601\"}')", "error: bond list is not a JSON array"},
        {'C', "queryBondInfo(param, '{}')", "error: bond list is not a JSON array"},
        {'S', "writeBondInfo('{}', param)", "error: bond issue list is not a JSON array"},
        {'S', "updateBondValuationData('{\"bondInfo\":{\"Market\":\"SH\"}}')",
         "error: bond valuation list has no bondInfo array"},
        {'S', "updateBondValuationData('[{\"bondInfo\":[]}]')", "error: bond valuation list is not a JSON object"},
        {'C', "updateConditionalCategoryTable('50001', '{\"a\":[]}', param)", "error: member rows is not a JSON array"},
        {'C', "updateSysCodeGroup('{}', true, param, 1)", "error: code-group list is not a JSON array"},
        {'C', "queryStockCategoryItemsByCategoryList('{}', param)", "error: the category id list is not a JSON array"},
    };
    // Loads bond 019601 before the faulty calls, so that the getBondInfo checks at the end can
    // tell a refused list from one that emptied or replaced what was loaded.
    same({'C', "queryBondInfo(param, '[[\"SH\",\"019601\"]]')"});
    const std::string rows = "'[[\"0\",\"600000\",\"SH\",\"n\",\"\",\"\",\"\"]]'";
    // Gives category 40001 one known member, 600000, and the next call keeps its listing. After
    // all the malformed calls the listing must be the same text.
    EXPECT_EQ(same({'C', "updateGroupingCategoryTable('40001', " + rows + ", param)"}), "nil nil");
    const std::string items = same({'C', "queryStockCategoryItemsByCategoryList('[40001]', param)"});
    for (const Case& c : cases) EXPECT_EQ(same({c.state, c.expression}), c.answer) << c.expression;
    // The members, the group and the loaded bond are as they were.
    EXPECT_EQ(same({'C', "queryStockCategoryItemsByCategoryList('[40001]', param)"}), items);
    EXPECT_NE(items.find("\"Code\":\"600000\""), std::string::npos) << items;
    EXPECT_EQ(same({'S', "isStockInLuaCategory('SH', '600000', '', 10001)"}), "boolean true");
    EXPECT_NE(same({'C', "getBondInfo('SH', '019601')"}), "");
    EXPECT_EQ(same({'C', "getBondInfo('SH', '019602')"}), "");
    // A successful empty list still replaces.
    EXPECT_EQ(same({'S', "updateSingleCategoryStockGroup(param, 1, '10001', '{}')"}), "nil nil");
    // The same question was answered with true a few lines above, so the change can come from the
    // empty map alone.
    EXPECT_EQ(same({'S', "isStockInLuaCategory('SH', '600000', '', 10001)"}), "boolean false");
}

TEST_F(BothBackends, AFailedBondReloadKeepsWhatWasLoaded) {
    EXPECT_EQ(same({'C', "queryBondInfo(param, '')"}), "nil nil");
    const std::string before = same({'C', "getBondInfo('SH', '019601')"});
    // Without this guard, the comparison at the end would also hold for two empty answers, that
    // is, when no bond had been loaded at all.
    ASSERT_NE(before, "");
    // Renaming the table makes the next SELECT on it fail inside the database, a fault that comes
    // after the arguments have been accepted. It is done on both backends, and an empty answer
    // confirms it.
    for (ServiceOnBackend* b : {m_sqlite.get(), m_maria.get()})
        ASSERT_EQ(b->sql("pqdb.exec(db, 'ALTER TABLE pq_bond_info RENAME TO pq_bond_info_gone')"), "");
    // Each backend is asked directly and only the start of the answer is checked, because the rest
    // is worded by the database engine and would make the equality in same() fail.
    EXPECT_EQ(m_sqlite->catalogue("queryBondInfo(param, '')").rfind("error: SQL ", 0), 0u);
    EXPECT_EQ(m_maria->catalogue("queryBondInfo(param, '')").rfind("error: SQL ", 0), 0u);
    EXPECT_EQ(m_sqlite->catalogue("queryBondInfo(param, '[[\"SH\",\"019601\"]]')").rfind("error: SQL", 0), 0u);
    // The bond is still answered after two failed loads, one with a list and one without, so a
    // load must not drop the old bonds until the new rows have been read.
    EXPECT_EQ(same({'C', "getBondInfo('SH', '019601')"}), before);
}

TEST_F(BothBackends, NoErrorTextHoldsTheParameter) {
    // Arguments in the wrong order: the parameter where an id or a list goes.
    // No answer holds the parameter's text (a field name alone shows nothing).
    for (const char* e :
         {"queryCategoryName(param, '10001')", "queryCategoryType(param, param)", "queryCategoryItemIds(param, param)",
          "queryConditionalCategory(param, param)", "updateConditionalCategoryTable(param, '[]', param)",
          "updateConditionalCategoryTableFromLuaCategory(param, param, '50001')",
          "queryGroupingCategory(param, param)", "updateGroupingCategoryTable(param, '[]', param)",
          "queryStockCategoryItemsByCategoryList(param, param)", "updateIndustryCategory(param, '[]', param)",
          "queryFtCategories(param, param, 1)", "queryBondInfo(param, param)"}) {
        // Only the MariaDB service is asked, since the parameter there is the one that carries the
        // account's password.
        std::string answer = m_maria->catalogue(e);
        EXPECT_EQ(answer.rfind("error: ", 0), 0u) << e << ": " << answer;
        // The name is searched together with its JSON quotes, which marks the parameter's own
        // text; a message that mentions the word driver without quotes passes.
        EXPECT_EQ(answer.find("\"driver\""), std::string::npos) << e << ": " << answer;
        EXPECT_EQ(answer.find(MariaDbServer::password()), std::string::npos) << e << ": " << answer;
    }
    // The same check for the functions of the S state. The parameter stands in turn for a category
    // id, a group map, a bond list and a strategy number, since each of these has its own error
    // message that could quote the value.
    for (const char* e : {"reloadCategory(param, 1, param)", "updateSingleCategoryStockGroup(param, 1, '10001', param)",
                          "queryThirdCategory(param, '1', param)", "writeBondInfo(param, param)",
                          "getStrategyId(param)", "updateBondValuationData(param)"}) {
        std::string answer = m_maria->category(e);
        EXPECT_EQ(answer.rfind("error: ", 0), 0u) << e << ": " << answer;
        EXPECT_EQ(answer.find("\"driver\""), std::string::npos) << e << ": " << answer;
        EXPECT_EQ(answer.find(MariaDbServer::password()), std::string::npos) << e << ": " << answer;
    }
}

}  // namespace
}  // namespace pqmaria
