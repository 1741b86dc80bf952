// The dispatch answers through the test of the id's own range: at each range
// bound, every kind of test holds data for the id, and each kind has a probe
// instrument that only its own test accepts. A bound that sends an id to the
// wrong test gives a wrong answer for two probes.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/plugin/CppCategory/CppCategory.h"
#include "base/plugin/LuaCategory/LuaCategory.h"
#include "host/utils/Hash.h"
#include "host/vkbase/TraderCenter.h"
#include "host/vkbase/VkBase.h"
#include "tests/support/ServiceFolder.h"

namespace {

using pqservice::CppCategory;

enum Kind { kSystem, kLogic, kConditional, kIndustry, kIssuer, kRating, kComponent, kAb };

struct Probe {
    Kind kind;
    const char* market;
    const char* code;
};
// Every probe is a Shanghai instrument, so that only its own data sets it apart.
const Probe kProbes[] = {
    {kLogic, "SH", "L0001"},     // its issuer rating is the logic group's operand 165000
    {kConditional, "SH", "K0001"},  // a float volume in the condition's range
    {kIndustry, "SH", "I0001"},  // listed in the industry categories
    {kIssuer, "SH", "S0001"},    // the issue the scripted issuer test accepts
    {kRating, "SH", "R0001"},    // rated AAA in every kind
    {kComponent, "SH", "C0001"},  // in the component-stock sets
    {kAb, "SH", "B0001"},        // in the AB-share set
};

// The bounds and their neighbours, with the test each id belongs to.
const std::pair<int, Kind> kIds[] = {
    {1252, kSystem},       {1253, kAb},         {1254, kComponent},   {1255, kComponent},
    {1256, kComponent},    {1257, kComponent},  {1258, kSystem},      {50000, kLogic},
    {50001, kConditional}, {59998, kConditional}, {59999, kSystem},   {100000, kSystem},
    {100001, kIndustry},   {100999, kIndustry}, {101000, kSystem},    {120000, kSystem},
    {120001, kIssuer},     {130999, kIssuer},   {131000, kLogic},     {131999, kLogic},
    {132000, kSystem},     {160000, kSystem},   {160001, kRating},    {170000, kRating},
    {170001, kSystem},
};

class DispatchAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        pqtest::resetHost();
        utils::CSingletonT<CppCategory>::release();
        utils::CSingletonT<pqservice::LuaCategory>::release();
        folder.reset(new pqtest::ServiceFolder());
        folder->writeCategoryScript(
            "function initLuaCategory(db) end\n"
            "function writeBondInfo(list, db) end\n"
            "function queryThirdCategory(first, last, db) return StringVector() end\n"
            "function getIssueId(market, code) if code == 'S0001' then return 'ISS1' end return 'null' end\n"
            "function getIssueName(market, code) return 'issue' end\n"
            "function isStockInLuaCategory(market, code, name, id)\n"
            "  return market == 'ISSUER' and code == 'ISS1'\n"
            "end\n");
        utils::CSingletonT<pqservice::LuaCategory>::instance()->init(utils::CMySQLConf());
    }
    void TearDown() override {
        utils::CSingletonT<CppCategory>::release();
        utils::CSingletonT<pqservice::LuaCategory>::release();
        folder.reset();
        pqtest::resetHost();
    }
    static CppCategory& cat() { return *utils::CSingletonT<CppCategory>::instance(); }

    std::unique_ptr<pqtest::ServiceFolder> folder;
};

TEST_F(DispatchAnswers, EachBoundAnswersThroughItsOwnTest) {
    boost::shared_ptr<pqservice::CDataCenter> dc = pqservice::TraderCenter::instance()->getDataCenter();
    for (const Probe& p : kProbes) {
        pqservice::CInstrumentDetailPtr inst(new pqservice::CInstrumentDetail());
        inst->ExchangeID = p.market;
        inst->InstrumentID = p.code;
        inst->InstrumentName = p.code;
        inst->FloatVolumn = p.kind == kConditional ? 150 : 0;
        dc->addInstrument(inst);
    }
    dc->setBondRating("R0001", "AAA", "AAA", "AAA");
    dc->setBondRating("L0001", "", "LOGIC", "");
    std::map<int, std::string> facility, issuer{{165000, "LOGIC"}}, guarantor;
    std::map<int, std::set<uint64_t>> components;
    std::map<int, std::map<std::string, boost::shared_ptr<pqservice::CStockDetail>>> industries;
    boost::shared_ptr<pqservice::CStockDetail> member(new pqservice::CStockDetail());
    member->m_strMarket = "SH";
    member->m_strCode = "I0001";
    for (const auto& entry : kIds) {
        const int id = entry.first;
        facility[id] = "AAA";
        issuer[id] = "AAA";
        guarantor[id] = "AAA";
        components[id] = {utils::stockKey("SH", "C0001")};
        industries[id]["member"] = member;
        cat().updateLogicGroupingCategory(
            id, "{\"m_logicCategory\": [{\"m_nCatalogID\": [165000], \"m_logicalOperation\": [0]}]}");
        cat().updateConditionalCategory(
            id, "{\"description\": {\"ScopeCategoryID\": 1001, \"ConditionType\": 2001, \"ValueRange\": "
                "{\"LowerType\": 1, \"Lower\": 100, \"UpperType\": 1, \"Upper\": 200}}}");
    }
    dc->setRatingCategoryMaps(facility, issuer, guarantor);
    cat().updateComponentStockInstruments(components);
    cat().updateAbInstruments({utils::stockKey("SH", "B0001")});
    cat().updateIndustryCategory(industries);

    for (const auto& entry : kIds) {
        for (const Probe& p : kProbes) {
            SCOPED_TRACE(std::to_string(entry.first) + " " + p.code);
            // A system id answers as the host's typed-stock rule does; for
            // these probes that is no.
            const bool expected =
                entry.second == kSystem ? pqservice::isTypedStock(entry.first, p.market, p.code, p.code)
                                        : entry.second == p.kind;
            if (entry.second == kSystem) {
                ASSERT_FALSE(expected);
            }
            EXPECT_EQ(cat().isStockInCppCategory(p.market, p.code, p.code, entry.first), expected);
        }
    }
}

}  // namespace
