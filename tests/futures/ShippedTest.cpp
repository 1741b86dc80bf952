// init with the shipped catalogue script and its modules on a database made
// from the shipped SQL, with futures instruments of the sample universe in
// the data centre.
#include <gtest/gtest.h>

#include <algorithm>

#include "FuturesAccess.h"

namespace {

using namespace pqservice;
using pqtest::instrument;

std::string description(const std::string& oldId, const std::string& product) {
    return "{\"description\" : {\"oldID\" : \"" + oldId + "\",\"property\":\"" + product + "\"}}";
}

class ShippedCatalogue : public pqtest::CatalogueTest {};

TEST_F(ShippedCatalogue, InitFillsTheFuturesProductCategoriesOfTheSampleDatabase) {
    utils::CMySQLConf conf = pqtest::copyShippedCatalogue(folder);
    for (const CInstrumentDetailPtr& inst :
         {instrument("SHFE", "cu2409", "cu", "铜"), instrument("SHFE", "sp2409", "sp", "纸浆"),
          instrument("SHFE", "cu2409C1000", "cu_o", "铜期权"), instrument("SHFE", "zn2409C1000", "zn_o", "锌期权"),
          instrument("INE", "bc2409", "bc", "国际铜"), instrument("INE", "ec2410", "ec", "集运指数"),
          instrument("GFEX", "lc2409", "lc", "碳酸锂"), instrument("GFEX", "si2409", "si", "工业硅"),
          instrument("CFFEX", "IM2409", "IM", "中证1000股指"), instrument("OF", "ES2409", "ES", "标普500指数", "CME")})
        dataCenter()->addInstrument(inst);
    utils::CLogCapture capture;
    cat().init(conf, 1, 1);
    std::vector<std::string> errors = pqtest::messagesAt(capture, utils::LOG_ERROR);
    EXPECT_TRUE(errors.empty()) << errors.front();

    struct Expected {
        int id;
        const char* name;
        const char* product;
        EZvCategoryTradeType tradeType;
    };
    const Expected expected[] = {
        {2101, "铜", "cu", ZV_CTT_FUTURE},                 // old, from the database
        {2354, "国际铜", "bc", ZV_CTT_FUTURE},             // old INE
        {106501, "标普500指数", "ES", ZV_CTT_FUTURE},      // foreign
        {60001, "铜", "cu", ZV_CTT_FUTURE},                // new, from the database
        {60015, "纸浆", "sp", ZV_CTT_FUTURE},
        {61007, "中证1000股指", "IM", ZV_CTT_FUTURE},
        {64001, "国际铜", "bc", ZV_CTT_FUTURE},            // INE has none stored: made from the instruments
        {64002, "集运指数", "ec", ZV_CTT_FUTURE},
        {65001, "碳酸锂", "lc", ZV_CTT_FUTURE},            // GFEX likewise
        {65002, "工业硅", "si", ZV_CTT_FUTURE},
        {4101, "铜期权", "cu_o", ZV_CTT_FUTURE_OPTION},    // option, from the database
        {4103, "zn_o", "zn_o", ZV_CTT_FUTURE_OPTION},      // option made by the hand-over
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        CCategoryInfoPtr c = cat().getCategory(e.id);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->m_strName, e.name);
        EXPECT_EQ(c->m_strDescription, e.product);
        EXPECT_EQ(c->m_eTradeType, e.tradeType);
        EXPECT_EQ(c->m_eSysType, ZV_CST_SYSTEM);
    }
    EXPECT_EQ(cat().getCategory(60001)->m_strExtra, "SHFE");
    EXPECT_EQ(pqtest::Access::descriptions(cat()).at(60001), description("2101", "cu"));
    EXPECT_EQ(pqtest::Access::descriptions(cat()).at(61007), description("-1", "IM"));
    EXPECT_EQ(pqtest::Access::descriptions(cat()).at(64001), description("2354", "bc"));
    EXPECT_EQ(pqtest::Access::descriptions(cat()).at(65002), description("-1", "si"));
    // Only the categories made at start are new futures ids, in the order made
    // (the exchanges without stored ones in ascending order).
    EXPECT_EQ(cat().getNewFtCategoryIds(), (std::vector<int>{65001, 65002, 64001, 64002}));
    EXPECT_EQ(pqtest::Access::productIds(cat()).at("cu"), 60001);

    // Membership of the instruments in their product categories.
    EXPECT_TRUE(cat().isStockInCppCategory("SHFE", "cu2409", "", 60001));
    EXPECT_TRUE(cat().isStockInCppCategory("SHFE", "cu2409", "", 2101));
    EXPECT_FALSE(cat().isStockInCppCategory("SHFE", "sp2409", "", 60001));
    EXPECT_TRUE(cat().isStockInCppCategory("SHFE", "cu2409C1000", "", 4101));
    EXPECT_TRUE(cat().isStockInCppCategory("GFEX", "si2409", "", 65002));

    // The Wind industry and rating categories of the sample database.
    CCategoryInfoPtr energy = cat().getCategory(100001);
    ASSERT_TRUE(energy);
    EXPECT_EQ(energy->m_strName, "能源");
    EXPECT_EQ(energy->m_eSysType, ZV_CST_INDUSTRY);
    EXPECT_EQ(energy->m_eTradeType, ZV_CTT_STOCK);
    ASSERT_TRUE(cat().getCategory(100011));
    ASSERT_TRUE(cat().getCategory(163001));
    EXPECT_EQ(cat().getCategory(163001)->m_strName, "主体评级AAA");
    EXPECT_EQ(dataCenter()->getIssuerRatingOfCategory(163001), "AAA");
    EXPECT_EQ(dataCenter()->getFacilityRatingOfCategory(160002), "AA+");
    EXPECT_EQ(dataCenter()->getGuarantorRatingOfCategory(166001), "AAA");
}

}  // namespace
