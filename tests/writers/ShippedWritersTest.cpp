// The shipped table writers of the catalogue's script on the sample database.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "common/SysCodeGroup.h"
#include "host/vkbase/TraderCenter.h"
#include "tests/support/CatalogueAccess.h"

namespace {

using namespace pqservice;
using pqtest::Access;

CInstrumentDetailPtr instrument(const std::string& market, const std::string& code, const std::string& name) {
    CInstrumentDetailPtr i(new CInstrumentDetail());
    i->ExchangeID = market;
    i->InstrumentID = code;
    i->InstrumentName = name;
    return i;
}

class ShippedWriters : public pqtest::CatalogueTest {
protected:
    void SetUp() override {
        pqtest::CatalogueTest::SetUp();
        pqtest::copyShippedCatalogue(folder);
        Access::initLuaState(cat());
        boost::shared_ptr<CDataCenter> dataCenter = TraderCenter::instance()->getDataCenter();
        dataCenter->addInstrument(instrument("SH", "600000", "pudong \"A\""));
        dataCenter->addInstrument(instrument("SZ", "131810", "repo"));
    }
    std::string codeGroups() {
        return rows("SELECT group_code, code, market, name, main_contract FROM pq_sys_code_group "
                    "ORDER BY group_code, market, code",
                    {"group_code", "code", "market", "name", "main_contract"});
    }
};

TEST_F(ShippedWriters, CodeGroupListIsStoredFromModeOne) {
    Access::setSysCodeGroupMode(cat(), 1);
    utils::CLogCapture capture;
    cat().writeSysCodeGroup();
    EXPECT_EQ(pqtest::levelled(capture),
              (std::vector<std::string>{"INFO start writeSysCodeGroup ", "INFO done updateSysCodeGroup"}));
    const std::string stored = codeGroups();
    EXPECT_NE(stored.find("0|600000|SH|pudong \"A\"|0"), std::string::npos) << stored;

    // Mode 0 sends the empty text: the stored list stays.
    Access::setSysCodeGroupMode(cat(), 0);
    cat().writeSysCodeGroup();
    EXPECT_EQ(codeGroups(), stored);

    // A new list replaces the old one whole.
    TraderCenter::instance()->getDataCenter()->clear();
    TraderCenter::instance()->getDataCenter()->addInstrument(instrument("SH", "600001", "x"));
    Access::setSysCodeGroupMode(cat(), 2);
    cat().writeSysCodeGroup();
    EXPECT_EQ(codeGroups(), "0|600001|SH|x|0");
}

TEST_F(ShippedWriters, AMalformedCodeGroupListIsLoggedAndChangesNothing) {
    Access::setSysCodeGroupMode(cat(), 1);
    cat().writeSysCodeGroup();
    const std::string stored = codeGroups();
    const std::string param = "[==[" + conf.toParam() + "]==]";
    EXPECT_EQ(eval("return updateSysCodeGroup('[[\"0\", \"1\"]]', true, " + param + ", 1)"),
              "<error> code-group list, element 1 is not an array of 7 texts");
    EXPECT_EQ(eval("return updateSysCodeGroup('[[', true, " + param + ", 1)"),
              "<error> code-group list is not valid JSON");
    // An element that is an object (its keys texts, even "1" to "7"), too
    // short, too long or holding a value that is no text.
    for (const char* text : {"[{\"1\":\"0\",\"2\":\"1\",\"3\":\"SH\",\"4\":\"n\",\"5\":\"\",\"6\":\"0\",\"7\":\"\"}]",
                             "[{}]", "[[\"0\",\"1\",\"SH\",\"n\",\"\",\"0\",null]]",
                             "[[\"0\",\"1\",\"SH\",\"n\",\"\",\"0\",\"\",\"x\"]]", "[[\"0\",\"1\",\"SH\",\"n\",\"\",0,\"\"]]",
                             "[\"0\"]", "[\"0000000\"]", "[[\"0\",\"1\",\"SH\",\"n\",\"\",\"0\",[\"\"]]]",
                             "[[\"0\",\"1\",\"SH\",\"n\",\"\",\"0\",true]]"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(eval("return updateSysCodeGroup([==[" + std::string(text) + "]==], true, " + param + ", 1)"),
                  "<error> code-group list, element 1 is not an array of 7 texts");
    }
    // A JSON object (which decodes to a table with no array part) or any
    // other value is no list, even when replacing would wipe the table.
    for (const char* text : {"{\"a\":1}", "{}", " {\"1\": [\"5\", \"9\", \"SH\", \"n\", \"\", \"0\", \"\"]}", "5", "\"x\""}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(eval("return updateSysCodeGroup([==[" + std::string(text) + "]==], true, " + param + ", 1)"),
                  "<error> code-group list is not a JSON array");
    }
    EXPECT_EQ(codeGroups(), stored);
    // Without replacing: only the listed rows change; a repeated row once.
    EXPECT_EQ(eval("return tostring(updateSysCodeGroup('[[\"5\", \"9\", \"SH\", \"n\", \"\", \"0\", \"\"], "
                   "[\"5\", \"9\", \"SH\", \"m\", \"\", \"0\", \"\"]]', false, " + param + ", 1))"),
              "true");
    EXPECT_EQ(codeGroups(), stored + "\n5|9|SH|n|0");
}

// The texts of a list are tested once, as a whole, when it is UTF-8 without
// NUL bytes; a list that is not is tested cell by cell. Either way a text is
// refused with the error of the per-cell test, and nothing is written.
TEST_F(ShippedWriters, TextsOfACodeGroupListAreRefusedAsTheCellTestRefusesThem) {
    Access::setSysCodeGroupMode(cat(), 1);
    cat().writeSysCodeGroup();
    const std::string stored = codeGroups();
    std::string wide, wider;  // 86 and 257 characters of three bytes (name: 256 characters)
    for (int i = 0; i < 86; ++i) wide += "名";
    for (int i = 0; i < 257; ++i) wider += "名";
    const std::string notUtf8 = "pq_sys_code_group.name is not UTF-8 text";
    const std::string nul = "pq_sys_code_group.name holds a NUL byte";
    const std::string tooLong = "pq_sys_code_group.name is longer than 256 characters";
    const std::string notJson = "code-group list is not valid JSON";
    struct Case {
        std::vector<std::pair<int, std::string>> cells;  // (column 1..7, Lua text of the cell) of each last row
        bool whole;                                      // the list passes the whole-text test
        std::string error;                               // "" when the list is stored
    };
    const std::vector<Case> cases = {
        {{{4, "东方 \\240\\159\\152\\128 \\239\\191\\191 \\244\\143\\191\\191"}}, true, ""},
        {{{4, "\\\\u00e9\\\\ud83d\\\\ude00"}}, true, ""},
        {{{4, wide}}, true, ""},  // longer than 256 bytes, not than 256 characters
        {{{4, "n\\\\u0000x"}}, false, nul},
        {{{2, "6\\\\u0000"}}, false, "pq_sys_code_group.code holds a NUL byte"},
        {{{4, "\\192\\175"}}, false, notUtf8},          // overlong
        {{{4, "\\224\\128\\175"}}, false, notUtf8},     // overlong, three bytes
        {{{4, "\\237\\160\\128"}}, false, notUtf8},     // a surrogate
        {{{4, "\\244\\144\\128\\128"}}, false, notUtf8},  // above U+10FFFF
        {{{4, "\\245\\128\\128\\128"}}, false, notUtf8},
        {{{4, "\\228\\184"}}, false, notUtf8},          // cut short
        {{{4, "a\\128b"}}, false, notUtf8},             // a stray continuation byte
        {{{7, "\\255"}}, false, "pq_sys_code_group.market_name is not UTF-8 text"},
        {{{4, std::string(257, 'n')}}, true, tooLong},
        {{{4, wider}}, true, tooLong},
        // The first refused text is the one named, whichever test finds it.
        {{{4, std::string(257, 'n')}, {4, "\\192\\175"}}, false, tooLong},
        {{{4, "\\192\\175"}, {4, std::string(257, 'n')}}, false, notUtf8},
        // The decoder refuses a lone surrogate escape and a NUL byte itself.
        {{{4, "\\\\ud800"}}, true, notJson},
        {{{4, "\\\\udc00x"}}, true, notJson},
        {{{4, "a\\0b"}}, false, notJson},
    };
    // Rows before the last ones fill more than one piece of the whole-text
    // test (64 KB): the refused text lies in a later piece.
    for (int padding : {0, 3000}) {
        for (const Case& c : cases) {
            std::string last;
            for (const auto& cell : c.cells) {
                last += "do local cells = {'\"g\"', '\"600000\"', '\"SH\"', '\"n\"', '\"\"', '\"0\"', '\"\"'} cells[" +
                        std::to_string(cell.first) + "] = '\"' .. \"" + cell.second +
                        "\" .. '\"' rows[#rows + 1] = '[' .. table.concat(cells, ',') .. ']' end ";
            }
            SCOPED_TRACE(last + " after " + std::to_string(padding) + " rows");
            const std::string answer = eval(
                "local pqdb = dofile('../luaScripts/lib/pqdb.lua') local param = [==[" + param() + "]==] "
                "local rows = {} for i = 1, " + std::to_string(padding) + " do "
                "rows[i] = '[\"p\", \"' .. i .. '\", \"SZ\", \"名称名称\", \"\", \"0\", \"深圳\"]' end " + last +
                "local text = '[' .. table.concat(rows, ', ') .. ']' "
                // The per-cell test of every row, rolled back.
                "local perCell = 'stored' "
                "local ok, list = pcall(pqdb.decodeRows, text, 'code-group list', 7) "
                "if not ok then perCell = list else "
                "  local db = pqdb.open(param) "
                "  local _, err = pcall(pqdb.transaction, db, function() "
                "    pqdb.exec(db, 'DELETE FROM pq_sys_code_group') "
                "    local insert = pqdb.inserter(db, 'pq_sys_code_group', { 'group_code', 'code', 'market', 'name', "
                "      'date_text', 'main_contract', 'market_name' }, false) "
                "    local ok, err = pcall(function() for i = 1, #list do insert.runRow(list[i]) end end) "
                "    insert.close() "
                "    error(ok and 'stored' or err, 0) "
                "  end) "
                "  perCell = err "
                "end "
                "local ok, err = pcall(updateSysCodeGroup, text, true, param, 1) "
                "return tostring(pqdb.jsonTextsAreUtf8(text)) .. ' | ' .. (ok and 'stored' or err) .. ' | ' .. perCell");
            const std::string error = c.error.empty() ? "stored" : c.error;
            EXPECT_EQ(answer, std::string(c.whole ? "true" : "false") + " | " + error + " | " + error);
            if (!c.error.empty()) {
                EXPECT_TRUE(codeGroups() == stored) << "a refused list changed the stored rows";
            }
            // Back to the stored rows for the next case.
            cat().writeSysCodeGroup();
        }
    }
    EXPECT_TRUE(codeGroups() == stored);
}

// An inserter tests each value against its column in column order, alike
// through run, runRow and runTextRow (a row of texts), with or without the
// list's texts known to be UTF-8; the first refused value is the one named.
TEST_F(ShippedWriters, AnInserterRefusesTheFirstBadValueOfARowByItsColumn) {
    const std::string item = "pq_industry_category_item.";
    struct Case {
        std::string values;  // Lua expressions of (category_id, market, code)
        std::string error;   // "" when the row is stored
    };
    const std::vector<Case> cases = {
        {"1, 'SH', '600000'", ""},
        {"'7', 'SH', '600000'", ""},
        {"1, 5, '600000'", ""},
        {"1.5, 'SH', '600000'", item + "category_id '1.5' is not an integer"},
        {"2147483648, 'SH', '600000'", item + "category_id '2147483648' is outside the 32-bit integer range"},
        {"'x', 'SH', '600000'", item + "category_id 'x' is not an integer"},
        {"1, 0/0, '600000'", item + "market is not a finite number"},
        {"1, string.rep('S', 17), '600000'", item + "market is longer than 16 characters"},
        {"1, 'S\\0H', '600000'", item + "market holds a NUL byte"},
        {"1, 'SH', '\\192\\175'", item + "code is not UTF-8 text"},
        {"1, 'SH', string.rep('6', 33)", item + "code is longer than 32 characters"},
        {"1.5, string.rep('S', 17), '600000'", item + "category_id '1.5' is not an integer"},
        {"1, string.rep('S', 17), string.rep('6', 33)", item + "market is longer than 16 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        for (const std::string utf8 : {"true", "false"}) {
            // Texts said to be UTF-8 without NUL bytes are not tested for them.
            const bool encoding = c.error.find("NUL") != std::string::npos || c.error.find("UTF-8") != std::string::npos;
            if (utf8 == "true" && encoding) continue;
            const std::string answer = eval(
                "local pqdb = dofile('../luaScripts/lib/pqdb.lua') local db = pqdb.open([==[" + param() + "]==]) "
                "local out = {} "
                "for _, how in ipairs({ 'run', 'runRow' }) do "
                "  local _, err = pcall(pqdb.transaction, db, function() "
                "    local insert = pqdb.inserter(db, 'pq_industry_category_item', { 'category_id', 'market', "
                "      'code' }, " + utf8 + ") "
                "    local ok, err = pcall(function() "
                "      if how == 'run' then insert.run(" + c.values + ") else insert.runRow({ " + c.values +
                " }) end end) "
                "    insert.close() "
                "    error(ok and 'stored' or err, 0) "
                "  end) "
                "  out[#out + 1] = err "
                "end "
                "return table.concat(out, ' | ')");
            const std::string error = c.error.empty() ? "stored" : c.error;
            EXPECT_EQ(answer, error + " | " + error) << "utf8Texts " << utf8;
        }
    }
    // A row of texts: runTextRow tests the lengths in column order.
    const std::string group = "pq_sys_code_group.";
    const std::vector<Case> textRows = {
        {"'g', '600000', 'SH', 'n', '', '0', ''", ""},
        {"string.rep('g', 9), '600000', 'SH', 'n', '', '0', ''", group + "group_code is longer than 8 characters"},
        {"'g', '600000', 'SH', string.rep('n', 257), '', '0', string.rep('m', 129)",
         group + "name is longer than 256 characters"},
        {"'g', '600000', 'SH', 'n', '', '0', string.rep('m', 129)", group + "market_name is longer than 128 characters"},
        {"'g', '600000', 'SH', 'n', '', '0', '\\255'", group + "market_name is not UTF-8 text"},
    };
    for (const Case& c : textRows) {
        SCOPED_TRACE(c.values);
        const std::string utf8 = c.error.find("UTF-8") == std::string::npos ? "true" : "false";
        const std::string answer = eval(
            "local pqdb = dofile('../luaScripts/lib/pqdb.lua') local db = pqdb.open([==[" + param() + "]==]) "
            "local _, err = pcall(pqdb.transaction, db, function() "
            "  local insert = pqdb.inserter(db, 'pq_sys_code_group', { 'group_code', 'code', 'market', 'name', "
            "    'date_text', 'main_contract', 'market_name' }, " + utf8 + ") "
            "  local ok, err = pcall(insert.runTextRow, { " + c.values + " }) "
            "  insert.close() "
            "  error(ok and 'stored' or err, 0) "
            "end) "
            "return err");
        EXPECT_EQ(answer, c.error.empty() ? "stored" : c.error);
    }
}

// A batch inserter writes the rows a single-row one writes, in the same
// order, and fails alike: the same error text, a refused value only after
// the rows before it are written (an earlier row's SQL error rises first).
// Rows are written 64 to a statement; the lists end inside a batch, at its
// end and after a full one, the faults fall in a full batch, on its edges
// and in the rows left over.
TEST_F(ShippedWriters, ABatchInserterWritesAndFailsAsASingleRowOne) {
    const std::string tooLong = "pq_sys_code_group.name is longer than 256 characters";
    const std::string notUtf8 = "pq_sys_code_group.name is not UTF-8 text";
    const std::string unique = "SQL execute failed: Execute failed UNIQUE constraint failed: pq_sys_code_group.group_code, "
                               "pq_sys_code_group.market, pq_sys_code_group.code";
    struct Case {
        int rows;
        int duplicate;  // a row repeating the key of row 1 (0: none)
        int refused;    // a row with a refused name (0: none)
        bool utf8;      // the texts are known to be UTF-8
        std::string error;
    };
    const std::vector<Case> cases = {
        {1, 0, 0, true, ""},
        {63, 0, 0, true, ""},
        {128, 0, 0, true, ""},
        {133, 0, 0, false, ""},
        {133, 0, 1, true, tooLong},
        {133, 0, 64, true, tooLong},
        {133, 0, 65, false, notUtf8},
        {133, 0, 130, true, tooLong},
        {133, 40, 0, true, unique},
        {133, 64, 0, true, unique},
        {133, 131, 0, true, unique},
        {133, 40, 50, true, unique},   // the earlier SQL error, in the batch kept
        {133, 50, 40, false, notUtf8},  // the earlier refusal
        {133, 100, 129, true, unique},
        {133, 129, 100, true, tooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, duplicate " + std::to_string(c.duplicate) + ", refused " +
                     std::to_string(c.refused) + (c.utf8 ? ", UTF-8" : ""));
        // Each way answers "<error> | <rows in the table when it rose> | <their codes in rowid order>", rolled back.
        const std::string answer = eval(
            "local pqdb = dofile('../luaScripts/lib/pqdb.lua') local db = pqdb.open([==[" + param() + "]==]) "
            "local out = {} "
            "for _, batch in ipairs({ false, true }) do "
            "  local _, err = pcall(pqdb.transaction, db, function() "
            "    pqdb.exec(db, 'DELETE FROM pq_sys_code_group') "
            "    local insert = pqdb.inserter(db, 'pq_sys_code_group', { 'group_code', 'code', 'market', 'name', "
            "      'date_text', 'main_contract', 'market_name' }, " + (c.utf8 ? "true" : "false") + ", batch) "
            "    local ok, err = pcall(function() "
            "      for i = 1, " + std::to_string(c.rows) + " do "
            "        local row = { 'g', 'c' .. i, 'SH', 'name ' .. i, '', '0', '市场' } "
            "        if i == " + std::to_string(c.duplicate) + " then row[2] = 'c1' end "
            "        if i == " + std::to_string(c.refused) + " then "
            "          row[4] = " + (c.utf8 ? "string.rep('n', 257)" : "'\\192\\175'") + " end "
            "        insert.runTextRow(row) "
            "      end "
            "      insert.flush() "
            "    end) "
            "    insert.close() "
            "    local stored = pqdb.query(db, 'SELECT COUNT(*) AS n, group_concat(code) AS codes FROM "
            "      (SELECT code FROM pq_sys_code_group ORDER BY rowid)')[1] "
            "    error((ok and 'stored' or err) .. ' | ' .. tostring(stored.n) .. ' | ' .. tostring(stored.codes), 0) "
            "  end) "
            "  out[#out + 1] = err "
            "end "
            "return table.concat(out, '\\n')");
        const size_t cut = answer.find('\n');
        ASSERT_NE(cut, std::string::npos) << answer;
        const std::string single = answer.substr(0, cut), batched = answer.substr(cut + 1);
        EXPECT_EQ(single.substr(0, single.find(" | ")), c.error.empty() ? "stored" : c.error);
        if (c.error == unique) {
            // The failed statement takes back the rows it wrote with the
            // failing one: only the error text is the same.
            EXPECT_EQ(batched.substr(0, batched.find(" | ")), unique);
        } else {
            EXPECT_EQ(batched, single);
        }
    }
    // Nothing of it was kept.
    EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM pq_sys_code_group WHERE group_code = 'g'", {"n"}), "0");
}

TEST_F(ShippedWriters, CategoryIndexListsEveryStoredCategory) {
    utils::CLogCapture capture;
    cat().writeCategoryIndexTable();
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(rows("SELECT category_id, kind, item_count FROM pq_category_index WHERE category_id IN (10001, 10002, "
                   "120001) ORDER BY category_id",
                   {"category_id", "kind", "item_count"}),
              "10001|custom|8\n10002|custom|3\n120001|issuer|2");
    EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM pq_category_index", {"n"}),
              rows("SELECT COUNT(*) AS n FROM pq_category", {"n"}));
}

}  // namespace
