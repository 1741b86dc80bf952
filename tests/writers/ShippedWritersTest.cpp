// The shipped table writers of the catalogue's script on the sample database.
#include <gtest/gtest.h>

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
