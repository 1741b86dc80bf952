// The fixed system categories: which ids the loader adds, with which trade
// type and which name, against a registry that each test fills itself.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "base/plugin/CppCategory/CppCategory.h"
#include "host/idata/TypeManager.h"
#include "host/vkbase/SysCategoryTable.h"
#include "tests/support/CatalogueAccess.h"
#include "tests/support/ServiceFolder.h"

namespace pqservice {
struct CppCategoryTestAccess::Local {
    static void initSysGroups(CppCategory& c) { c.initSysGroups(); }
};
}  // namespace pqservice

namespace {

using pqservice::CCategoryInfo;
using pqservice::CppCategory;
using pqservice::TypeManager;

const char* const kEnum = "pqservice::EZVRcCategoryID";

class SysGroupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        pqtest::resetHost();
        TypeManager::instance()->clearEnum(kEnum);
    }
    void TearDown() override { pqtest::resetHost(); }

    void name(int id, int traderType, const std::string& text) {
        TypeManager::instance()->setEnumItemName(kEnum, id, traderType, text);
    }
    std::map<int, boost::shared_ptr<CCategoryInfo>> load() {
        std::unique_ptr<CppCategory> cat(new CppCategory());
        pqservice::CppCategoryTestAccess::Local::initSysGroups(*cat);
        return cat->getCategories();
    }
};

// With no names at all only the untested steps add categories, each with an
// empty name: exactly these ids.
TEST_F(SysGroupsTest, EmptyRegistryKeepsExactlyTheUntestedSteps) {
    std::map<int, boost::shared_ptr<CCategoryInfo>> cats = load();
    std::set<int> expected{1, 1601, 1603, 1604, 1611, 1608, 1605, 1607, 1701, 1901, 1751, 1851, 1902,
                           1990, 1992, 1993, 1995, 102000};
    for (int id = 1001; id <= 1273; ++id) expected.insert(id);
    for (int id = 1501; id <= 1515; ++id) expected.insert(id);
    for (int id = 1801; id <= 1807; ++id) expected.insert(id);
    std::set<int> actual;
    for (const auto& kv : cats) actual.insert(kv.first);
    EXPECT_EQ(expected, actual);
    for (const auto& kv : cats) {
        SCOPED_TRACE(kv.first);
        ASSERT_TRUE(kv.second);
        EXPECT_EQ(kv.first, kv.second->m_nCategoryId);
        EXPECT_EQ(kv.first == 1 ? "所有证券和期货" : "", kv.second->m_strName);
        EXPECT_EQ("", kv.second->m_strDescription);
        EXPECT_EQ(pqservice::ZV_CST_SYSTEM, kv.second->m_eSysType);
        EXPECT_EQ(-1, kv.second->m_nInstitution);
    }
    EXPECT_EQ(21u, cats.at(1)->m_strName.size());
    EXPECT_EQ(pqservice::ZV_CTT_ALL, cats.at(1)->m_eTradeType);
}

// One id of every step: named for the step's trader type it has that name
// and the step's trade type; a tested id named for another trader type only
// is left out.
TEST_F(SysGroupsTest, EveryStepNamesByItsTraderTypeAndSetsItsTradeType) {
    struct Case {
        int id;
        int traderType;
        int tradeType;
        bool tested;
    };
    const Case cases[] = {
        {1002, 1, 0, false},        {1235, 1, 16, false},       {1236, 1, 16, false},
        {1242, 1, 16, false},       {1237, 1, 0, false},        {1253, 1, 0, false},
        {1273, 1, 0, false},        {1501, 32, 3, false},       {1515, 32, 3, false},
        {1601, 256, 4, false},      {1604, 256, 4, false},      {1611, 256, 0, false},
        {1605, 256, 0, false},      {1608, 256, 0, false},      {1701, 128, 7, false},
        {1901, 16384, 10, false},   {1751, 128, 7, false},      {1851, 16384, 10, false},
        {1902, 16384, 10, false},   {1990, 1, 16, false},       {1995, 1, 16, false},
        {1156, 1, 17, false},       {1176, 1, 17, false},       {102000, 1, 17, false},
        {1177, 1, 0, false},        {1178, 1, 0, false},        {1213, 1, 0, false},
        {1222, 1, 0, false},        {2001, 2, 1, true},         {2102, 2, 1, true},
        {2498, 2, 1, true},         {60002, 2, 1, true},        {65999, 2, 1, true},
        {1801, 16, 8, false},       {1807, 16, 8, false},       {4001, 1024, 13, true},
        {4102, 1024, 13, true},     {4998, 1024, 13, true},     {5000, 1024, 13, true},
        {5098, 1024, 13, true},     {5500, 512, 20, true},      {5599, 512, 20, true},
        {5601, 2097152, 24, true},  {5699, 2097152, 24, true},
    };
    for (const Case& c : cases) name(c.id, c.traderType, "N" + std::to_string(c.id));
    std::map<int, boost::shared_ptr<CCategoryInfo>> cats = load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(1u, cats.count(c.id));
        EXPECT_EQ("N" + std::to_string(c.id), cats.at(c.id)->m_strName);
        EXPECT_EQ(c.tradeType, cats.at(c.id)->m_eTradeType);
    }

    // The same ids named for a trader type the step does not read.
    TypeManager::instance()->clearEnum(kEnum);
    for (const Case& c : cases) name(c.id, c.traderType == 1 ? 2 : 1, "other");
    cats = load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        if (c.tested) {
            EXPECT_EQ(0u, cats.count(c.id));
        } else {
            ASSERT_EQ(1u, cats.count(c.id));
            EXPECT_EQ("", cats.at(c.id)->m_strName);
        }
    }
}

// The ids one above a futures base are never added, named or not; their
// neighbours are.
TEST_F(SysGroupsTest, SkipsTheIdsAboveTheFuturesBases) {
    const int skipped[] = {2101, 2151, 2201, 2251, 2351, 60001, 61001, 62001, 63001, 64001, 65001,
                           4101, 4201, 4301, 4401};
    for (int id : skipped) {
        name(id, 2, "named");
        name(id, 1024, "named");
        name(id + 1, 2, "named");
        name(id + 1, 1024, "named");
    }
    std::map<int, boost::shared_ptr<CCategoryInfo>> cats = load();
    for (int id : skipped) {
        SCOPED_TRACE(id);
        EXPECT_EQ(0u, cats.count(id));
        EXPECT_EQ(1u, cats.count(id + 1));
    }
    // 4501 and 4601 are not skipped.
    name(4501, 1024, "named");
    name(4601, 1024, "named");
    cats = load();
    EXPECT_EQ(1u, cats.count(4501));
    EXPECT_EQ(1u, cats.count(4601));
}

// 102001 to 102499: present when named for trader type 64, named by trader type 2.
TEST_F(SysGroupsTest, ForeignFuturesTestOneTraderTypeAndNameByAnother) {
    name(102001, 64, "foreign");
    name(102002, 64, "foreign");
    name(102002, 2, "futures");
    name(102003, 2, "futures only");
    name(102499, 64, "last");
    std::map<int, boost::shared_ptr<CCategoryInfo>> cats = load();
    ASSERT_EQ(1u, cats.count(102001));
    EXPECT_EQ("", cats.at(102001)->m_strName);
    EXPECT_EQ(pqservice::ZV_CTT_FUTURE, cats.at(102001)->m_eTradeType);
    ASSERT_EQ(1u, cats.count(102002));
    EXPECT_EQ("futures", cats.at(102002)->m_strName);
    EXPECT_EQ(0u, cats.count(102003));
    EXPECT_EQ(1u, cats.count(102499));
    EXPECT_EQ(0u, cats.count(102500));
}

// An id added by two steps keeps the later addition.
TEST_F(SysGroupsTest, LaterStepReplacesEarlierAddition) {
    name(1156, 1, "repo");
    name(1213, 1, "again");
    std::map<int, boost::shared_ptr<CCategoryInfo>> cats = load();
    EXPECT_EQ(pqservice::ZV_CTT_REPURCHASE, cats.at(1156)->m_eTradeType);
    EXPECT_EQ("repo", cats.at(1156)->m_strName);
    EXPECT_EQ(pqservice::ZV_CTT_STOCK, cats.at(1155)->m_eTradeType);
    EXPECT_EQ(pqservice::ZV_CTT_STOCK, cats.at(1213)->m_eTradeType);
    EXPECT_EQ("again", cats.at(1213)->m_strName);
}

// With the host's own registry every tested id that is present has a name,
// and the names are those of the host's table.
TEST_F(SysGroupsTest, HostRegistryNames) {
    pqtest::resetHost();
    std::map<int, boost::shared_ptr<CCategoryInfo>> cats = load();
    ASSERT_EQ(1u, cats.count(1001));
    EXPECT_EQ(pqservice::findSysCategory(1001)->name, cats.at(1001)->m_strName);
    for (const auto& kv : cats) {
        const int id = kv.first;
        const bool tested = (id >= 2001 && id <= 2498) || (id >= 60001 && id <= 65999) ||
                            (id >= 4001 && id <= 5098) || (id >= 5500 && id <= 5699);
        if (tested) {
            EXPECT_FALSE(kv.second->m_strName.empty()) << id;
        }
    }
}

}  // namespace
