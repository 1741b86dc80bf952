/*
 * Checks the built-in table of system categories and the rules that decide whether an instrument
 * belongs to one. The table supplies the id, trader type, display name and rule; the type registry
 * serves the names, and isTypedStock applies the rules to a market, code and name, with a record
 * given by the caller or found in the data centre. Because the registry and the data centre are
 * shared by the whole process, the fixture resets them around each test. The last cases cover the
 * code and bond rating helpers.
 */
#include <gtest/gtest.h>

#include <set>

#include "host/idata/TypeManager.h"
#include "host/utils/Markets.h"
#include "host/utils/Text.h"
#include "host/vkbase/SysCategoryTable.h"
#include "host/vkbase/TraderCenter.h"
#include "host/vkbase/VkBase.h"
#include "tests/support/ServiceFolder.h"

namespace {

using namespace pqservice;

class SysCategoryTest : public ::testing::Test {
protected:
    // Resetting before as well as after keeps a test from inheriting state left by code that does
    // not use this fixture.
    void SetUp() override { pqtest::resetHost(); }
    void TearDown() override { pqtest::resetHost(); }
};

// The ids the catalogue looks up for a trader type (its system groups).
bool idLookedUpFor(int id, int traderType) {
    // Both ends are included, so in(1990, 1990) stands for a single id.
    auto in = [id](int lo, int hi) { return id >= lo && id <= hi; };
    switch (traderType) {
        case ZV_TT_STOCK:
            return in(1001, 1273) || in(1990, 1990) || in(1992, 1993) || id == 1995 || id == 102000;
        case ZV_TT_STOCK_OPTION: return in(1501, 1515);
        case ZV_TT_NEW3BOARD:
            return std::set<int>{1601, 1603, 1604, 1605, 1607, 1608, 1611}.count(id) != 0;
        case ZV_TT_HGT: return id == 1701 || id == 1751;
        case ZV_TT_SGT: return id == 1851 || id == 1901 || id == 1902;
        case ZV_TT_GOLD: return in(1801, 1807);
        case ZV_TT_FUTURE:
            // The excluded ids are holes inside the range: a table row with one of them would
            // fail. The ids from 102001 to 102499 are accepted here and for the foreign futures
            // type too, so one id may appear under two trader types.
            return (in(2001, 2498) && id != 2101 && id != 2151 && id != 2201 && id != 2251 && id != 2351) ||
                   in(102001, 102499);
        case ZV_TT_FOREIGN_FUTURE: return in(102001, 102499);
        case ZV_TT_FUTURE_OPTION: return in(4001, 4998) || in(5000, 5098);
        case ZV_TT_FOREX: return in(5500, 5599);
        case ZV_TT_OTC: return in(5601, 5699);
        default: return false;
    }
}

TEST_F(SysCategoryTest, EveryRowIsNamedAndLookedUpUnderItsTraderType) {
    const std::vector<SysCategoryEntry>& table = sysCategoryTable();
    ASSERT_FALSE(table.empty());
    // Uniqueness is by id and trader type together, since the same id may be listed once for each
    // of two types.
    std::set<std::pair<int, int>> seen;
    for (const SysCategoryEntry& e : table) {
        EXPECT_TRUE(idLookedUpFor(e.id, e.traderType)) << e.id << " " << e.traderType;
        EXPECT_NE(std::string(), e.name) << e.id;
        EXPECT_NE(nullptr, e.rule) << e.id;
        EXPECT_TRUE(seen.insert({e.id, e.traderType}).second) << "duplicate " << e.id;
        // The lookup takes the id alone and may return the row of another trader type, so only the
        // id is compared.
        EXPECT_EQ(e.id, findSysCategory(e.id)->id);
    }
    EXPECT_EQ(nullptr, findSysCategory(1));
    EXPECT_EQ(nullptr, findSysCategory(999999));
}

TEST_F(SysCategoryTest, RegistryNamesComeFromTheTable) {
    TypeManager* tm = TypeManager::instance();
    const std::string e = SYS_CATEGORY_ENUM;
    EXPECT_EQ("pqservice::EZVRcCategoryID", e);
    EXPECT_EQ("全部证券", tm->getEnumItemName(e, 1001, ZV_TT_STOCK));
    EXPECT_EQ("", tm->getEnumItemName(e, 1001, ZV_TT_FUTURE));
    EXPECT_EQ("全部股票期权", tm->getEnumItemName(e, 1501, ZV_TT_STOCK_OPTION));
    EXPECT_EQ("", tm->getEnumItemName(e, 2101, ZV_TT_FUTURE));
    EXPECT_EQ(tm->getEnumItemName(e, 102002, ZV_TT_FOREIGN_FUTURE), tm->getEnumItemName(e, 102002, ZV_TT_FUTURE));
    // Needed beside the line above, because two missing names would also compare equal as empty
    // text.
    EXPECT_NE("", tm->getEnumItemName(e, 102002, ZV_TT_FOREIGN_FUTURE));
    EXPECT_EQ("", tm->getEnumItemName("other", 1001, ZV_TT_STOCK));

    // Id 2101 has no built-in name, so the "x" is a pure addition. Clearing the enum removes the
    // built-in names as well; the reset brings those back and drops the addition.
    tm->setEnumItemName(e, 2101, ZV_TT_FUTURE, "x");
    EXPECT_EQ("x", tm->getEnumItemName(e, 2101, ZV_TT_FUTURE));
    tm->clearEnum(e);
    EXPECT_EQ("", tm->getEnumItemName(e, 1001, ZV_TT_STOCK));
    tm->resetToBuiltIn();
    EXPECT_EQ("全部证券", tm->getEnumItemName(e, 1001, ZV_TT_STOCK));
    EXPECT_EQ("", tm->getEnumItemName(e, 2101, ZV_TT_FUTURE));
}

// One membership question and its answer. The name is written in UTF-8 here and converted before
// the call.
struct TypedCase {
    int id;
    const char* market;
    const char* code;
    const char* name;
    bool member;
};

TEST_F(SysCategoryTest, MembershipRules) {
    // Many rows differ from a neighbour in one point, which shows what a rule reads. For 1101 an
    // SH code matters (600000 is in, 510300 is out), while BJ takes "anything". For 1501 an
    // eight-digit code passes and a seven-digit one does not. 2001 takes cu2406 but leaves
    // cu2406C70000 to the option group 5001. USDCNY, USDCNY_1M and USDCNY_SWP_1M belong to 5501,
    // 5502 and 5503, and the last is refused by 5502.
    const TypedCase cases[] = {
        {1001, "SH", "600000", "", true},     {1001, "WSS", "x", "", true},       {1001, "WSSX", "x", "", false},
        {1001, "07", "x", "", true},          {1001, "SHFE", "cu2406", "", false}, {1001, "SOTC", "x", "", false},
        {1101, "SH", "600000", "", true},     {1101, "SH", "510300", "", false},  {1101, "BJ", "anything", "", true},
        {1101, "HGT", "00700", "", true},
        {1002, "SH", "600000", "", true},     {1002, "SZ", "000001", "", false},  {1003, "SZ", "000001", "", true},
        {1012, "SZ", "300750", "", true},     {1013, "SH", "688981", "", true},   {1013, "SH", "600000", "", false},
        {1156, "SH", "204001", "", true},     {1157, "SZ", "131810", "", true},   {1175, "SH", "205001", "", true},
        {1176, "SZ", "119901", "", true},     {102000, "SH", "204007", "", true}, {102000, "BANK", "R007", "", true},
        {102000, "SH", "600000", "", false},  {1177, "SH", "019547", "", true},
        {1213, "SH", "730001", "", true},     {1218, "SZ", "070001", "", true},
        {1235, "BANK", "230004", "", true},   {1236, "BANK", "230210", "", true}, {1242, "BANK", "112403001", "", true},
        {1242, "BANK", "230004", "", false},  {1993, "BANK", "DR007", "", true},  {1995, "BANK", "IBO001", "", true},
        {1253, "SH", "600000", "", false},    // held by the catalogue's own set
        {1501, "SHO", "10007000", "50ETF购6月2500", true}, {1501, "SHO", "1000700", "", false},
        {1504, "SZO", "90001000", "300ETF购6月4000", true}, {1505, "SZO", "90001000", "300ETF购6月4000", false},
        {1506, "SHO", "10007000", "50ETF沽6月2500", true}, {1506, "SHO", "10007000", "科创50ETF沽", false},
        // In GBK "肮骸" is B0 B9 BA A1: the bytes of 购 (B9 BA) span two characters.
        {1504, "SHO", "10007000", "50ETF肮骸6月", false},
        {1601, "NEEQ", "830001", "", true},   {1605, "BJ", "920002", "", true},   {1605, "NEEQ", "830001", "", true},
        {1608, "BJ", "x", "", true},          {1611, "NEEQ", "400001", "", true},
        {1701, "HGT", "00700", "", true},     {1701, "HGT", "99001", "", false},  {1751, "HGT", "99001", "", true},
        {1901, "SGT", "00700", "", true},     {1902, "HGT", "00700", "", true},   {1902, "SH", "600000", "", false},
        {1802, "SGE", "Au99.99", "", true},   {1802, "SGE", "Au(T+D)", "", false}, {1804, "SGE", "mAu(T+D)", "", true},
        {2001, "SHFE", "cu2406", "", true},   {2001, "SHFE", "cu2406C70000", "", false},
        {2002, "SF", "cu2406", "", true},     {2002, "DCE", "m2409", "", false},  {2005, "IF", "IF2406", "", true},
        {2008, "CFFEX", "IC2406", "", true},  {2009, "CFFEX", "TF2406", "", true}, {2009, "CFFEX", "IF2406", "", false},
        {2010, "CZCE", "SR409", "", true},    {2010, "CFFEX", "IF2406", "", false},
        {5000, "DCE", "m2409-P-3000", "", true}, {5000, "DF", "m2409-P-3000", "", false},
        {5001, "SFO", "cu2406C70000", "", true}, {5008, "CFFEX", "IO2406-C-3500", "", true},
        {5050, "SHO", "10007000", "", true},
        {5501, "CFETS", "USDCNY", "", true},  {5502, "CFETS", "USDCNY_1M", "", true}, {5503, "FX", "USDCNY_SWP_1M", "", true},
        {5502, "CFETS", "USDCNY_SWP_1M", "", false},
        {5602, "07", "x", "", true},          {5602, "08", "x", "", false},       {5601, "SOTC", "x", "", false},
        {102001, "CME", "ES2406", "", true},  {102002, "CME", "ES2406", "", true}, {102002, "LME", "CA3M", "", false},
        {102001, "SHFE", "cu2406", "", false},
        {999999, "SH", "600000", "", false},
    };
    // Names as the host holds them, in its code page (GBK).
    for (const TypedCase& c : cases) {
        std::string name = c.name;
        // Converts the string in place. The rules look for characters such as 购 as GBK bytes, so a
        // UTF-8 name would not match them.
        utils::safeUtf82Gbk(name);
        EXPECT_EQ(c.member, isTypedStock(c.id, c.market, c.code, name)) << c.id << " " << c.market << " " << c.code;
    }
}

TEST_F(SysCategoryTest, RulesThatReadTheRecord) {
    CInstrumentDetailPtr basic(new CInstrumentDetail);
    basic->ExchangeID = "NEEQ";
    basic->InstrumentID = "830001";
    basic->InstrumentType = 1;
    // InstrumentType 1 puts the record in 1603 and keeps it out of 1604; the market and code are
    // the same in both calls.
    EXPECT_TRUE(isTypedStock(1603, "NEEQ", "830001", "", basic));
    EXPECT_FALSE(isTypedStock(1604, "NEEQ", "830001", "", basic));
    // Without a record the data centre is asked.
    EXPECT_FALSE(isTypedStock(1603, "NEEQ", "830001", ""));
    // The call just refused now succeeds with unchanged arguments, because the record can be found
    // by its market and code.
    TraderCenter::instance()->getDataCenter()->addInstrument(basic);
    EXPECT_TRUE(isTypedStock(1603, "NEEQ", "830001", ""));

    CInstrumentDetailPtr abroad(new CInstrumentDetail);
    abroad->ExchangeID = "OF";
    abroad->InstrumentID = "GC2406";
    abroad->AbroadExchangeID = "COMEX";
    // The record's AbroadExchangeID decides, not its market OF: COMEX leads to 102003 and not to
    // 102002, while 102001 accepts it as it accepts CME in the table above.
    EXPECT_TRUE(isTypedStock(102003, "OF", "GC2406", "", abroad));
    EXPECT_FALSE(isTypedStock(102002, "OF", "GC2406", "", abroad));
    EXPECT_TRUE(isTypedStock(102001, "OF", "GC2406", "", abroad));

    // The product code of the record decides the futures product groups.
    CInstrumentDetailPtr bond(new CInstrumentDetail);
    bond->ExchangeID = "CFFEX";
    bond->InstrumentID = "X2406";
    bond->ProductCode = "TL";
    // The code X2406 does not point to this group, so the product code TL is what admits it. The
    // same question without the record is refused.
    EXPECT_TRUE(isTypedStock(2009, "CFFEX", "X2406", "", bond));
    EXPECT_FALSE(isTypedStock(2009, "CFFEX", "X2406", ""));
}

TEST_F(SysCategoryTest, FutureOptionCodesNeedAnOptionMarket) {
    auto make = [](const char* market, const char* code) {
        CInstrumentDetailPtr p(new CInstrumentDetail);
        p->ExchangeID = market;
        p->InstrumentID = code;
        return p;
    };
    EXPECT_TRUE(isFutureOptionCode(make("SHFE", "cu2406C70000")));
    EXPECT_TRUE(isFutureOptionCode(make("SFO", "cu2406C70000")));
    EXPECT_TRUE(isFutureOptionCode(make("CFFEX", "IO2406-C-3500")));
    // The code is the one accepted for SHFE and SFO, so the market alone causes the refusal.
    EXPECT_FALSE(isFutureOptionCode(make("SF", "cu2406C70000")));
    EXPECT_FALSE(isFutureOptionCode(make("SHFE", "cu2406")));
    // Category 5050 accepts this market and code, but this helper does not count it as a futures
    // option. A null record in the next check is answered with false.
    EXPECT_FALSE(isFutureOptionCode(make("SHO", "10007000")));
    EXPECT_FALSE(isFutureOptionCode(CInstrumentDetailPtr()));
}

TEST_F(SysCategoryTest, ConnectVirtualCodes) {
    // Accepted codes have five or six digits and begin with 99 or 88. The refused ones miss in one
    // way or another: 9900 is too short, 9900123 too long, 99a01 has a letter and 89001 has
    // another prefix.
    for (const char* code : {"99001", "990001", "88001", "880001"}) EXPECT_TRUE(isGgtVirtualCode(code)) << code;
    for (const char* code : {"00700", "09988", "9900", "9900123", "99a01", "", "89001"})
        EXPECT_FALSE(isGgtVirtualCode(code)) << code;
}

TEST_F(SysCategoryTest, BondRatingOrder) {
    // Listed from best to worst, with 1 meaning that the first argument ranks higher. All 78 pairs
    // are compared in both directions, so the order has no gaps or ties. A-1 stands last, below D,
    // and is not treated as a kind of A-.
    const char* order[] = {"AAA+", "AAA", "AAA-", "AA+", "AA", "AA-", "A+", "A", "A-", "BBB+", "BBB", "D", "A-1"};
    const int n = sizeof(order) / sizeof(order[0]);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(0, compareBondRating(order[i], order[i]));
        for (int j = i + 1; j < n; ++j) {
            EXPECT_EQ(1, compareBondRating(order[i], order[j])) << order[i] << " " << order[j];
            EXPECT_EQ(-1, compareBondRating(order[j], order[i])) << order[j] << " " << order[i];
        }
        // An unknown or empty rating ranks below each listed one, even below D and A-1.
        EXPECT_EQ(1, compareBondRating(order[i], "unrated"));
        EXPECT_EQ(-1, compareBondRating("", order[i]));
    }
    // Outer blanks and letter case do not matter. Two unknown ratings count as equal, whatever
    // their text.
    EXPECT_EQ(0, compareBondRating(" aa+ ", "AA+"));
    EXPECT_EQ(0, compareBondRating("x", "y"));
}

}  // namespace
