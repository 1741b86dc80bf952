// The shipped industry write-back of the catalogue's script.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "host/utils/Text.h"
#include "tests/support/CatalogueAccess.h"
#include "tests/support/RunLua.h"

namespace {

using namespace pqservice;
using pqtest::Access;
using pqtest::DetailMap;

CStockDetailPtr detail(const std::string& market, const std::string& code) {
    CStockDetailPtr d(new CStockDetail());
    d->m_strMarket = market;
    d->m_strCode = code;
    return d;
}

// The industry writer that writes each member by a statement of its own.
const char* const kReference = R"lua(
local function reference(industryText, memberText, param)
    local utf8Texts = pqdb.jsonTextsAreUtf8(industryText) and pqdb.jsonTextsAreUtf8(memberText)
    local industries = pqdb.decodeRows(industryText, "industry list", 4)
    local members = pqdb.decodeRows(memberText, "industry member list", 3)
    local byCategory, order = {}, {}
    -- The id of each category id text met so far (a list names few).
    local idOfText = {}
    for i = 1, #members do
        local idText = members[i][3]
        local id = idOfText[idText]
        if id == nil then
            id = pqdb.toInteger(idText)
            idOfText[idText] = id
        end
        if id == nil then
            error("industry member list, element " .. i .. " has no integer category id", 0)
        end
        if not byCategory[id] then
            byCategory[id] = {}
            order[#order + 1] = id
        end
        local list = byCategory[id]
        list[#list + 1] = members[i]
    end

    local db = pqdb.open(param)
    pqdb.transaction(db, function()
        for i = 1, #industries do
            local row = industries[i]
            pqdb.exec(db, "DELETE FROM pq_industry_category WHERE industry_id = ?", row[2])
            pqdb.insert(db, "pq_industry_category", { "industry_id", "name", "parent_id", "industry_level" }, row[2],
                row[3], row[1], row[4])
        end
        for i = 1, #order do
            local id = order[i]
            pqdb.exec(db, "DELETE FROM pq_industry_category_item WHERE category_id = ?", id)
            -- seen[market][code]: true once the member was written.
            local seen = {}
            local insert = pqdb.inserter(db, "pq_industry_category_item", { "category_id", "market", "code" },
                utf8Texts)
            local run = insert.run
            local ok, err = pcall(function()
                local list = byCategory[id]
                for j = 1, #list do
                    local member = list[j]
                    local market, code = member[1], member[2]
                    local codes = seen[market]
                    if not codes then
                        codes = {}
                        seen[market] = codes
                    end
                    if not codes[code] then
                        codes[code] = true
                        run(id, market, code)
                    end
                end
            end)
            insert.close()
            if not ok then error(err, 0) end
        end
    end)
    return true
end
)lua";

// Runs the write against the catalogue's own script and reads the result back from the tables,
// where the stub-based tests look only at the texts sent.
class ShippedIndustry : public pqtest::CatalogueTest {
protected:
    void SetUp() override {
        pqtest::CatalogueTest::SetUp();
        pqtest::copyShippedCatalogue(folder);
        // Has to follow the copying: the Lua state is set up again so that it works with the
        // scripts now in the folder.
        Access::initLuaState(cat());
    }
    std::string industries() {
        // The result is one line per row with the columns joined by bars. The ORDER BY makes the
        // expected text independent of the order in which rows were written.
        return rows("SELECT industry_id, name, parent_id, industry_level FROM pq_industry_category ORDER BY industry_id",
                    {"industry_id", "name", "parent_id", "industry_level"});
    }
    std::string members() {
        return rows("SELECT category_id, market, code FROM pq_industry_category_item ORDER BY category_id, market, code",
                    {"category_id", "market", "code"});
    }
};

TEST_F(ShippedIndustry, IndustriesAndMembersAreStored) {
    std::string name = "软件和\"信息\"技术服务业";
    // The name goes in as GBK and is expected back as UTF-8 below, so this one value passes
    // through the conversion, the escaping of its quotes and the script's decoding.
    utils::safeUtf82Gbk(name);
    utils::CLogCapture capture;
    cat().writeIndustryCategory({{"I65", name}, {"J66", "banks"}},
                                DetailMap{{100008, {{"a", detail("SH", "600000")}, {"b", detail("SH", "600004")}}},
                                          {100007, {{"c", detail("SZ", "000003")}}}});
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(industries(), "I65|软件和\"信息\"技术服务业|0|1\nJ66|banks|0|1");
    // The inner keys a, b and c leave no trace; a stored row is only category id, market and code.
    EXPECT_EQ(members(), "100007|SZ|000003\n100008|SH|600000\n100008|SH|600004");

    // A listed category gets exactly its new members; others keep theirs.
    cat().writeIndustryCategory({{"J66", "money"}}, DetailMap{{100008, {{"a", detail("SH", "600009")}}}});
    // I65 is not in the second list and stays. J66 is deleted and inserted again under its new
    // name, so it does not appear twice.
    EXPECT_EQ(industries(), "I65|软件和\"信息\"技术服务业|0|1\nJ66|money|0|1");
    // 100008 loses both former members and gets 600009, while 100007, which the call does not
    // list, keeps its row.
    EXPECT_EQ(members(), "100007|SZ|000003\n100008|SH|600009");

    // Nothing listed changes nothing.
    cat().writeIndustryCategory({}, DetailMap());
    EXPECT_EQ(members(), "100007|SZ|000003\n100008|SH|600009");
}

TEST_F(ShippedIndustry, AMalformedListChangesNothing) {
    // Gives the tables known rows first, so that anything deleted or added by a refused call would
    // show.
    cat().writeIndustryCategory({{"J66", "banks"}}, DetailMap{{100007, {{"c", detail("SZ", "000003")}}}});
    // Long brackets let the parameter and the JSON texts pass into Lua without escaping their
    // quotes and backslashes; they hold as long as the text does not contain the closing bracket
    // itself.
    const std::string param = "[==[" + conf.toParam() + "]==]";
    struct Row {
        const char* industries;
        const char* members;
        const char* error;
    };
    // The first two rows bring a good industry X1 with a bad member list, and X1 must not be
    // stored either. The third has a number where a text is required, and the fourth is cut off in
    // the middle of the array.
    const Row rows[] = {
        {"[[\"0\", \"X1\", \"x\", \"1\"]]", "[[\"SZ\", \"1\"]]",
         "industry member list, element 1 is not an array of 3 texts"},
        {"[[\"0\", \"X1\", \"x\", \"1\"]]", "[[\"SZ\", \"1\", \"abc\"]]",
         "industry member list, element 1 has no integer category id"},
        {"[[\"0\", \"X1\", 5, \"1\"]]", "[]", "industry list, element 1 is not an array of 4 texts"},
        {"[[\"0\", \"X1\"", "[]", "industry list is not valid JSON"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error);
        // Calls the script function directly, since writeIndustryCategory builds its own texts and
        // swallows the error. The whole answer is compared, so the message has to come without a
        // source position.
        EXPECT_EQ(eval(std::string("return updateIndustryCategory([==[") + row.industries + "]==], [==[" +
                       row.members + "]==], " + param + ")"),
                  std::string("<error> ") + row.error);
        EXPECT_EQ(industries(), "J66|banks|0|1");
        EXPECT_EQ(members(), "100007|SZ|000003");
    }
}


// updateIndustryCategory stores and refuses what the writer of one row a
// statement stores and refuses (the reference below): the same rows in the
// same order (a repeated member written once), the same error for the same
// member, nothing kept on error. The first category's members fill two
// statements of 64 rows; each fault is put at the edges of those, in the
// second category and in the rows left over, alone and before or after
// another fault.
TEST_F(ShippedIndustry, MembersAreStoredAndRefusedAsRowByRow) {
    // For each case, outcome() puts both tables back to the same starting rows, runs one writer
    // under pcall, and returns "stored" or the error, a bar, and the rows in rowid order. The
    // shipped writer and the reference each get such a run, and a case becomes one line: label,
    // shipped outcome, reference outcome, parted by tabs. In the paired cases the second fault
    // sits one place further on; for place 150 it wraps round to 1 and so comes before the first.
    const std::string answer = eval("local param = [==[" + conf.toParam() + "]==]\n" + R"lua(
local pqdb = dofile("../luaScripts/lib/pqdb.lua")
local db = pqdb.open(param)
)lua" + std::string(kReference) + R"lua(
local function outcome(write, industries, members)
    pqdb.exec(db, "DELETE FROM pq_industry_category_item")
    pqdb.exec(db, "DELETE FROM pq_industry_category")
    pqdb.exec(db, "INSERT INTO pq_industry_category (industry_id, name) VALUES ('J66', 'banks')")
    pqdb.exec(db, "INSERT INTO pq_industry_category_item (category_id, market, code) VALUES (100001, 'SH', '1'), "
        .. "(100007, 'SZ', '000003')")
    local ok, err = pcall(write, industries, members, param)
    local rows = {}
    for _, r in ipairs(pqdb.query(db, "SELECT * FROM pq_industry_category ORDER BY rowid")) do
        rows[#rows + 1] = table.concat({ r.industry_id, r.name, r.parent_id, r.industry_level }, ",")
    end
    for _, r in ipairs(pqdb.query(db, "SELECT * FROM pq_industry_category_item ORDER BY rowid")) do
        rows[#rows + 1] = table.concat({ tostring(r.category_id), r.market, r.code }, ",")
    end
    return (ok and "stored" or err) .. " | " .. table.concat(rows, ";")
end
local industries = '[["0", "J66", "money", "1"], ["0", "I65", "软件", "2"]]'
local good = {}
for i = 1, 150 do
    local id = (i > 130 or i % 50 == 0) and "100007" or "100008"
    good[i] = '["SH", "' .. string.format("%06d", i) .. '", "' .. id .. '"]'
end
good[70] = good[3]
local faults = {
    { "two texts", '["SH", "x"]' },
    { "no integer id", '["SH", "x", "abc"]' },
    { "not UTF-8", '["SH", "\192\175", "100008"]' },
    { "a NUL", '["S\\u0000", "x", "100008"]' },
    { "a code too long", '["SH", "' .. string.rep("1", 33) .. '", "100008"]' },
    { "a long market within its column", '["' .. string.rep("中", 16) .. '", "x", "100007"]' },
}
local function text(rows) return "[" .. table.concat(rows, ", ") .. "]" end
local cases = { { "good", industries, text(good) }, { "empty", "[]", "[]" },
    { "an industry name too long", '[["0", "X", "' .. string.rep("中", 257) .. '", "1"]]', text(good) } }
for f = 1, #faults do
    for _, p in ipairs({ 1, 64, 65, 66, 128, 129, 131, 150 }) do
        local rows = { (table.unpack or unpack)(good) }
        rows[p] = faults[f][2]
        cases[#cases + 1] = { faults[f][1] .. " at " .. p, industries, text(rows) }
        local other = faults[f % #faults + 1]
        local q = p % #good + 1
        rows[q] = other[2]
        cases[#cases + 1] = { faults[f][1] .. " at " .. p .. ", " .. other[1] .. " at " .. q, industries, text(rows) }
    end
end
local out = {}
for _, c in ipairs(cases) do
    out[#out + 1] = c[1] .. "\t" .. outcome(updateIndustryCategory, c[2], c[3]) .. "\t"
        .. outcome(reference, c[2], c[3])
end
return table.concat(out, "\n")
)lua");
    std::map<std::string, std::string> outcomes = pqtest::pairedOutcomes(answer);
    // Three single cases, and six faults at eight places, each alone and with a second fault: 3 +
    // 6 * 8 * 2 = 99. A script that broke off would give another count, and the answer is then
    // printed.
    ASSERT_EQ(outcomes.size(), 99u) << answer;
    // Cuts off the rows and keeps the error. A label that matches no case would be inserted with
    // an empty outcome, so a misspelt one fails the comparison.
    const auto error = [&](const std::string& label) { return outcomes[label].substr(0, outcomes[label].find(" | ")); };
    const std::string& good = outcomes["good"];
    // The starting row of 100001 survives because the list does not name that category, while the
    // one of 100007 is gone. The industries follow the order of their list, J66 before I65.
    EXPECT_EQ(good.substr(0, good.find(";100008")),
              "stored | J66,money,0,1;I65,软件,0,2;100001,SH,1");
    // Categories are written in the order in which the list first names them, so 100008 comes
    // whole, up to 000130, before 100007. Within 100007 the list order holds: 50 and 100, then 131
    // onwards.
    EXPECT_NE(good.find(";100008,SH,000130;100007,SH,000050;100007,SH,000100;100007,SH,000131;"), std::string::npos);
    // Place 70 was overwritten with a copy of entry 3, so code 000070 is not in the list; the copy
    // is the repeated member that must be written once.
    EXPECT_EQ(good.find("000070"), std::string::npos);
    // Place 65 lies just past the first 64 entries, so the fault must be reported for its own
    // column even when rows are written in groups.
    EXPECT_EQ(error("not UTF-8 at 65"), "pq_industry_category_item.code is not UTF-8 text");
    // The code has 33 characters, one more than the column takes. The 16-character market after it
    // is within its limit, so it adds no error of its own.
    EXPECT_EQ(error("a code too long at 129, a long market within its column at 130"),
              "pq_industry_category_item.code is longer than 32 characters");
    // Both faulty rows name 100008, so they join the first category behind its other members, and
    // the earlier one decides the error. By then the industries were already written; the starting
    // rows show that the transaction took them back. The 0 and 1 of J66 are column defaults, since
    // the starting insert gives only id and name.
    EXPECT_EQ(outcomes["a NUL at 131, a code too long at 132"],
              "pq_industry_category_item.market holds a NUL byte | J66,banks,0,1;100001,SH,1;100007,SZ,000003");
}
}  // namespace
