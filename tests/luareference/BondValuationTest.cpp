// The bond valuation write-back and its switch.
#include <boost/make_shared.hpp>

#include "Fixture.h"
#include "host/records/Records.h"
#include "host/utils/Text.h"

namespace pqtest {
namespace {

using pqservice::CBondValuationInfoDetail;
using pqservice::IDataPtr;

// The date field carries the free text under test. Fields not set here show up as 0 in the
// expected JSON.
IDataPtr valuation(const std::string& code, const std::string& name, double value) {
    boost::shared_ptr<CBondValuationInfoDetail> v = boost::make_shared<CBondValuationInfoDetail>();
    v->m_strMarket = "SH";
    v->m_strCode = code;
    v->m_strDate = name;
    v->m_dValuation = value;
    return v;
}

class BondValuationTest : public ReferenceTest {
protected:
    void SetUp() override {
        ReferenceTest::SetUp();
        initStubs("answers.updateBondValuationData = true\n");
    }
};

// A null record becomes {} instead of being dropped, so the positions in the script's array match
// those in the list. The GBK bytes B9 FA D5 AE arrive as the UTF-8 bytes E5 9B BD E5 80 BA.
TEST_F(BondValuationTest, RecordsGoAsOneStrictJsonDocumentInListOrder) {
    // A GBK text in a record, and characters that JSON escapes.
    std::vector<IDataPtr> records{valuation("019601", "\xb9\xfa\xd5\xae", 101.5), IDataPtr(),
                                  valuation("019602", "a\"b\\c\n", 2)};
    EXPECT_TRUE(service().updateBondValuationData(records));
    EXPECT_EQ(argsOf("updateBondValuationData"),
              "string:{ \"bondInfo\" : [ { \"Market\" : \"SH\", \"Code\" : \"019601\", \"Date\" : "
              "\"\xe5\x9b\xbd\xe5\x80\xba\", \"Valuation\" : 101.5, \"Duration\" : 0, \"Convexity\" : 0 }, {}, "
              "{ \"Market\" : \"SH\", \"Code\" : \"019602\", \"Date\" : \"a\\\"b\\\\c\\n\", \"Valuation\" : 2, "
              "\"Duration\" : 0, \"Convexity\" : 0 } ] }");
    // The text is JSON that the script can read back.
    runLua("local cjson = require('cjson') local d = cjson.decode(argsOf.updateBondValuationData:sub(8)) "
           "decodedDate = d.bondInfo[3].Date decodedCount = tostring(#d.bondInfo)");
    // The recorder puts "string:" before the argument, seven characters, so the script decodes
    // from the eighth on.
    EXPECT_EQ(globalText("decodedDate"), "a\"b\\c\n");
    EXPECT_EQ(globalText("decodedCount"), "3");

    // An empty list is still sent, as a document with an empty array, and the script's answer
    // still decides the result.
    EXPECT_TRUE(service().updateBondValuationData({}));
    EXPECT_EQ(argsOf("updateBondValuationData"), "string:{ \"bondInfo\" : [] }");
    EXPECT_TRUE(messages().empty());
}

// Each text is converted to UTF-8 before it is escaped: a GBK character whose
// second byte is a backslash (誠, D5 5C) stays one character, next to a
// quote, a backslash and a control character.
TEST_F(BondValuationTest, TextsWithABackslashSecondByteReachTheScriptWhole) {
    // The literal is UTF-8 and is turned into GBK here, the form in which records hold their
    // texts. The ASSERT on the bytes makes sure that the backslash byte 5C really is there;
    // without it the rest would prove nothing.
    std::string name = "誠信\"\\\x01";
    utils::safeUtf82Gbk(name);
    ASSERT_EQ(name, "\xD5\x5C\xD0\xC5\"\\\x01");
    EXPECT_TRUE(service().updateBondValuationData({valuation("019601", name, 1), valuation("019602", "plain", 2)}));
    runLua("local cjson = require('cjson') local d = cjson.decode(argsOf.updateBondValuationData:sub(8)) "
           "decodedDate = d.bondInfo[1].Date decodedNext = d.bondInfo[2].Code");
    EXPECT_EQ(globalText("decodedDate"), "誠信\"\\\x01");
    // The second record shows that the first text did not break the JSON that follows it.
    EXPECT_EQ(globalText("decodedNext"), "019602");
    EXPECT_TRUE(messages().empty());
}

// Only a real boolean counts. Lua itself would treat the string 'true' as true, but here it gives
// false and an error line, and so does nil; a plain false is a valid answer and logs nothing.
TEST_F(BondValuationTest, TheResultIsTheScriptsTruthValue) {
    answer("updateBondValuationData", "false");
    EXPECT_FALSE(service().updateBondValuationData({}));
    EXPECT_TRUE(messages().empty());
    answer("updateBondValuationData", "nil");
    EXPECT_FALSE(service().updateBondValuationData({}));
    answer("updateBondValuationData", "'true'");
    EXPECT_FALSE(service().updateBondValuationData({}));
    answer("updateBondValuationData", "function() error('disk full', 0) end");
    EXPECT_FALSE(service().updateBondValuationData({}));
    {
        // The block limits the guard to this one call, as the stack check at the end needs the
        // state again. Without a state the call returns false and adds no line, which is why five
        // calls leave just three messages.
        NoLuaState none(service());
        EXPECT_FALSE(service().updateBondValuationData({}));
    }
    EXPECT_EQ(messages(),
              (std::vector<std::string>{
                  line("updateBondValuationData", "execute function run unknown error when luabind"),
                  line("updateBondValuationData", "execute function run unknown error when luabind"),
                  line("updateBondValuationData",
                       "execute function run lua runtime error, run script error disk full when luabind")}));
    EXPECT_EQ(lua_gettop(service().luaState()), 0);
}

TEST_F(BondValuationTest, TheSwitchDecidesWhetherInitSendsTheBondIssues) {
    // Drops the service made by SetUp, so that the next line sees the switch as a new instance has
    // it: on.
    utils::CSingletonT<pqservice::LuaCategory>::release();
    EXPECT_TRUE(service().getWriteBondIssue());
    service().setWriteBondIssue(false);
    EXPECT_FALSE(service().getWriteBondIssue());
    // The counter function comes after the empty writeBondInfo of the common script and replaces
    // it.
    m_folder->writeCategoryScript(referenceScript("function writeBondInfo() writes = (writes or 0) + 1 end"));
    service().init(m_conf);
    // globalText returns an empty text for anything but a string, so tostring is needed to see the
    // nil of a counter that was never set.
    EXPECT_EQ(globalText("tostring(writes)"), "nil");
    service().setWriteBondIssue(true);
    // The count is 1, not 2, because the first init, with the switch off, did not call the
    // function.
    service().init(m_conf);
    EXPECT_EQ(globalText("tostring(writes)"), "1");
}

}  // namespace
}  // namespace pqtest
