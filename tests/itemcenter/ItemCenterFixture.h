/*
 * Builds host and catalogue records with small factory functions and hands them over through the
 * fixture's add helpers. A test then builds the item lists, either with init on the
 * CategoryItemCenter singleton or step by step on a local ItemCenterProbe, and flattens the result
 * with itemTable or infoTable to compare it with literals. Records have to be in place before the
 * build that should see them. SetUp and TearDown reset the host and release both singletons, so
 * state does not pass from one test to the next.
 */
#pragma once
// Shared set-up of the item centre tests: a fresh host stand-in and catalogue
// per test, helpers to fill them, and a probe that reaches the centre's
// protected operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/plugin/CategoryItemCenter/CategoryItemCenter.h"
#include "base/plugin/CppCategory/CppCategory.h"
#include "host/records/Records.h"
#include "host/utils/Singleton.h"
#include "host/vkbase/TraderCenter.h"
#include "tests/support/ServiceFolder.h"

namespace itemcentertest {

using pqservice::CategoryItemCenter;
using pqservice::CategoryItemInfo;
using pqservice::CCategoryInfo;
using pqservice::CInstrumentDetail;
using pqservice::COTCFundPlanInfo;
using pqservice::COTCSecuritiesIssuanceInfo;
using pqservice::CppCategory;

// The item centre with its protected operations in reach.
class ItemCenterProbe : public CategoryItemCenter {
public:
    using CategoryItemCenter::doParseOneInstrument;
    using CategoryItemCenter::genOneCategoryItem;
    using CategoryItemCenter::initCategoryItems;
    using CategoryItemCenter::initCategroyIds;
    using CategoryItemCenter::isTradeTypeMatchMarket;
    using CategoryItemCenter::scanCategoryInfos;
    using CategoryItemCenter::sortIDataCompare;
    using CategoryItemCenter::testupdateItemsDelta;
};

inline boost::shared_ptr<CCategoryInfo> makeCategory(int id, int tradeType, int sysType = 1,
                                                     const std::string& description = "") {
    boost::shared_ptr<CCategoryInfo> c(new CCategoryInfo());
    c->m_nCategoryId = id;
    c->m_strName = "category " + std::to_string(id);
    c->m_strDescription = description;
    // Both numbers are cast without a check, so tests can write raw values such as system type 6.
    c->m_eSysType = static_cast<pqservice::EZvCategorySysType>(sysType);
    c->m_eTradeType = static_cast<pqservice::EZvCategoryTradeType>(tradeType);
    return c;
}

inline boost::shared_ptr<CInstrumentDetail> makeInstrument(const std::string& market, const std::string& code,
                                                           const std::string& name = "", int type = 0,
                                                           const std::string& product = "") {
    boost::shared_ptr<CInstrumentDetail> i(new CInstrumentDetail());
    i->ExchangeID = market;
    i->InstrumentID = code;
    // An empty name is filled in from the code: 010107 becomes "name of 010107".
    i->InstrumentName = name.empty() ? "name of " + code : name;
    i->InstrumentType = type;
    i->ProductCode = product;
    return i;
}

// The kinds are numbers but the two kind codes are text, which lets a test pass input that is not
// a clean number, such as "  11x".
inline boost::shared_ptr<COTCFundPlanInfo> makePlan(const std::string& code, int kind, int subKind,
                                                    const std::string& kindCode, const std::string& subKindCode,
                                                    const std::string& market = "OTC") {
    boost::shared_ptr<COTCFundPlanInfo> p(new COTCFundPlanInfo());
    p->ExchangeID = market;
    p->InstrumentID = code;
    p->InstrumentName = "plan " + code;
    p->m_nPlanKind = kind;
    p->m_nPlanSubKind = subKind;
    p->m_strKindCode = kindCode;
    p->m_strSubKindCode = subKindCode;
    return p;
}

// Takes a market type, not a market name. ParsingTest expects type 0 to be filed under SH and type
// 1 under SZ.
inline boost::shared_ptr<COTCSecuritiesIssuanceInfo> makeIssuance(int marketType, const std::string& code) {
    boost::shared_ptr<COTCSecuritiesIssuanceInfo> r(new COTCSecuritiesIssuanceInfo());
    r->m_nMarketType = marketType;
    r->m_strSecuCode = code;
    r->m_strSecuName = "issue " + code;
    return r;
}

// (market, codes) of every record of a category, markets ascending.
typedef std::vector<std::pair<std::string, std::vector<std::string>>> ItemTable;

// The expectations inside the loop make each use of this helper also a check that the records
// carry the requested id. They are not fatal, so the table is still completed and the caller's
// comparison runs too.
inline ItemTable itemTable(CategoryItemCenter& center, int id) {
    ItemTable table;
    for (const auto& record : center.getCategoryItems(id)) {
        EXPECT_EQ(record->m_nCategoryId, id);
        // Codes and names are parallel lists matched by position, so their lengths have to agree.
        EXPECT_EQ(record->m_vecCodes.size(), record->m_vecNames.size());
        table.push_back(std::make_pair(record->m_strMarket, record->m_vecCodes));
    }
    return table;
}

// (category id, name) of every pair of getCategoryInfos.
inline std::vector<std::pair<int, std::string>> infoTable(
    const std::vector<std::pair<boost::shared_ptr<CCategoryInfo>, std::string>>& infos) {
    std::vector<std::pair<int, std::string>> table;
    for (const auto& info : infos) table.push_back(std::make_pair(info.first->m_nCategoryId, info.second));
    return table;
}

class ItemCenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset and the releases run before the test as well as after it, so leftovers from a
        // test that does not use this fixture cannot get in.
        pqtest::resetHost();
        utils::CSingletonT<CppCategory>::release();
        utils::CSingletonT<CategoryItemCenter>::release();
    }
    void TearDown() override {
        utils::CSingletonT<CategoryItemCenter>::release();
        utils::CSingletonT<CppCategory>::release();
        pqtest::resetHost();
    }

    // The instance is looked up on each call instead of being kept in a member, because SetUp and
    // TearDown release it and a kept reference would dangle.
    CppCategory& catalogue() { return *utils::CSingletonT<CppCategory>::instance(); }
    pqservice::CDataCenter& dataCenter() { return *pqservice::TraderCenter::instance()->getDataCenter(); }
    pqservice::CInstCenter& instCenter() { return *pqservice::TraderCenter::instance()->getInstCenter(); }

    void addCategories(const std::vector<boost::shared_ptr<CCategoryInfo>>& categories) {
        for (const auto& c : categories) catalogue().updateCategory(c);
    }
    // This reaches the host only. The item centre picks the instruments up at its next init.
    void addInstruments(const std::vector<boost::shared_ptr<CInstrumentDetail>>& instruments) {
        for (const auto& i : instruments) dataCenter().addInstrument(i);
    }
    // The market a name is set for need not be the one it is shown under: the name set for HKIF is
    // the one expected for HKEX.
    void setMarketName(const std::string& market, const std::string& name) {
        boost::shared_ptr<pqservice::CMarketInfo> info(new pqservice::CMarketInfo());
        info->m_strMarket = market;
        info->m_strName = name;
        dataCenter().setMarketInfo(info);
    }
};

}  // namespace itemcentertest
