// The system code-group list, OTC market names, the instrument lookup and the
// length-first comparison.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "common/JsonList.h"
#include "common/SysCodeGroup.h"
#include "host/records/Records.h"
#include "host/utils/Text.h"
#include "host/vkbase/TraderCenter.h"
#include "tests/support/ServiceFolder.h"

namespace {

using namespace pqservice;

// One element as the list writes it.
std::string el(std::initializer_list<std::string> fields) {
    std::string text = "[";
    bool first = true;
    for (const std::string& f : fields) {
        if (!first) text += ", ";
        first = false;
        text += "\"" + f + "\"";
    }
    return text + "]";
}

std::string list(std::initializer_list<std::string> elements) {
    std::string text = "[";
    bool first = true;
    for (const std::string& e : elements) {
        if (!first) text += ", ";
        first = false;
        text += e;
    }
    return text + "]";
}

CInstrumentDetailPtr instrument(const std::string& market, const std::string& code, const std::string& name,
                                int type = 0, const std::string& expire = "", int mainContract = 0) {
    CInstrumentDetailPtr p(new CInstrumentDetail());
    p->ExchangeID = market;
    p->InstrumentID = code;
    p->InstrumentName = name;
    utils::safeUtf82Gbk(p->InstrumentName);  // the host keeps its own code page
    p->InstrumentType = type;
    p->ExpireDate = expire;
    p->MainContract = mainContract;
    return p;
}

boost::shared_ptr<CDataCenter> dataCenter() { return TraderCenter::instance()->getDataCenter(); }
boost::shared_ptr<CInstCenter> instCenter() { return TraderCenter::instance()->getInstCenter(); }

void addMarketName(const std::string& market, const std::string& name) {
    CMarketInfoPtr info(new CMarketInfo());
    info->m_strMarket = market;
    info->m_strName = name;
    utils::safeUtf82Gbk(info->m_strName);
    dataCenter()->setMarketInfo(info);
}

class SysCodeGroup : public ::testing::Test {
protected:
    void SetUp() override {
        pqtest::resetHost();
        addMarketName("SH", "上海交易所");
        addMarketName("HGT", "沪港通");
        addMarketName("SGT", "深港通");
    }
    void TearDown() override { pqtest::resetHost(); }
};

TEST_F(SysCodeGroup, NothingKnownGivesAnEmptyList) { EXPECT_EQ(genSysCodeGroupJson(), "[]"); }

TEST_F(SysCodeGroup, SingleShanghaiStockIsOneElementInDoubleBrackets) {
    dataCenter()->addInstrument(instrument("SH", "600000", "浦发银行"));
    EXPECT_EQ(genSysCodeGroupJson(), "[[\"0\", \"600000\", \"SH\", \"浦发银行\", \"\", \"0\", \"上海交易所\"]]");
}

// One instrument each: the elements that its group tests and its passes give.
struct GroupRow {
    const char* label;
    CInstrumentDetailPtr inst;
    std::string expected;  // the whole list
};

TEST_F(SysCodeGroup, EachGroupTestInItsOrder) {
    const std::vector<GroupRow> rows = {
        {"new third board", instrument("NEEQ", "430001", "n3", 0, "20301231", 3),
         list({el({"4", "430001", "NEEQ", "n3", "20301231", "3", ""})})},
        {"stock option", instrument("SHO", "10004000", "opt"), list({el({"3", "10004000", "SHO", "opt", "", "0", ""})})},
        {"futures", instrument("SHFE", "cu2406", "cu", 0, "20240615", -1),
         list({el({"1", "cu2406", "SHFE", "cu", "20240615", "-1", ""})})},
        {"stock", instrument("SH", "600000", "pf"), list({el({"0", "600000", "SH", "pf", "", "0", "上海交易所"})})},
        {"connect HGT type 0: one pass", instrument("HGT", "00700", "tx"),
         list({el({"7", "00700", "HGT", "tx", "", "0", "沪港通"})})},
        {"connect HGT type 5: a pass per connect market", instrument("HGT", "00700", "tx", 5),
         list({el({"7", "00700", "HGT", "tx", "", "0", "沪港通"}), el({"10", "00700", "SGT", "tx", "", "0", "深港通"})})},
        {"connect SGT type 5: own pass first", instrument("SGT", "00700", "tx", 5),
         list({el({"10", "00700", "SGT", "tx", "", "0", "深港通"}), el({"7", "00700", "HGT", "tx", "", "0", "沪港通"})})},
        {"connect virtual code: neither connect group", instrument("HGT", "99001", "v", 5), "[]"},
        {"abroad futures", instrument("OF", "CL2406", "oil"), list({el({"9", "CL2406", "OF", "oil", "", "0", ""})})},
        {"foreign interbank", instrument("CFETS", "USDCNY", "fx"),
         list({el({"12", "USDCNY", "CFETS", "fx", "", "0", ""})})},
        {"gold", instrument("SGE", "Au99.99", "au"), list({el({"8", "Au99.99", "SGE", "au", "", "0", ""})})},
        {"option on an option-only market", instrument("SFO", "cu2406C70000", "cuo"),
         list({el({"13", "cu2406C70000", "SFO", "cuo", "", "0", ""})})},
        {"option on a futures and option market is not futures", instrument("SHFE", "cu2406C70000", "cuo"),
         list({el({"13", "cu2406C70000", "SHFE", "cuo", "", "0", ""})})},
        {"bank", instrument("BANK", "190001", "b"), list({el({"0", "190001", "BANK", "b", "", "0", ""})})},
        {"SOTC", instrument("SOTC", "S001", "s"), list({el({"24", "S001", "SOTC", "s", "", "0", ""})})},
        {"sotc is no market", instrument("sotc", "S001", "s"), "[]"},
        {"no group", instrument("WSS", "X1", "x"), "[]"},
        {"pledge repurchase: 0 then 17", instrument("SH", "204001", "GC001"),
         list({el({"0", "204001", "SH", "GC001", "", "0", "上海交易所"}),
               el({"17", "204001", "SH", "GC001", "", "0", "上海交易所"})})},
        {"quotation repurchase", instrument("SH", "205001", "q"),
         list({el({"0", "205001", "SH", "q", "", "0", "上海交易所"}), el({"17", "205001", "SH", "q", "", "0", "上海交易所"})})},
        {"FICC bond", instrument("SZ", "101234", "tb"),
         list({el({"0", "101234", "SZ", "tb", "", "0", ""}), el({"17", "101234", "SZ", "tb", "", "0", ""})})},
        {"name with a double quote and a backslash", instrument("SH", "600001", "a\"b\\c"),
         list({el({"0", "600001", "SH", "a\\\"b\\\\c", "", "0", "上海交易所"})})},
    };
    for (const GroupRow& row : rows) {
        SCOPED_TRACE(row.label);
        dataCenter()->clear();
        addMarketName("SH", "上海交易所");
        addMarketName("HGT", "沪港通");
        addMarketName("SGT", "深港通");
        dataCenter()->addInstrument(row.inst);
        EXPECT_EQ(genSysCodeGroupJson(), row.expected);
    }
}

// The market names are read per call and per pass: a connect copy pass takes
// the other market's name, the next instrument its own again, and a name
// the host changed between two calls is the new one.
TEST_F(SysCodeGroup, MarketNamesPerPassAndPerCall) {
    dataCenter()->addInstrument(instrument("HGT", "00700", "tx", 5));
    dataCenter()->addInstrument(instrument("HGT", "00701", "ty"));
    dataCenter()->addInstrument(instrument("SGT", "00702", "tz"));
    const std::string before = list({el({"7", "00700", "HGT", "tx", "", "0", "沪港通"}),
                                     el({"10", "00700", "SGT", "tx", "", "0", "深港通"}),
                                     el({"7", "00701", "HGT", "ty", "", "0", "沪港通"}),
                                     el({"10", "00702", "SGT", "tz", "", "0", "深港通"})});
    EXPECT_EQ(genSysCodeGroupJson(), before);

    addMarketName("HGT", "沪股通");
    EXPECT_EQ(genSysCodeGroupJson(), list({el({"7", "00700", "HGT", "tx", "", "0", "沪股通"}),
                                           el({"10", "00700", "SGT", "tx", "", "0", "深港通"}),
                                           el({"7", "00701", "HGT", "ty", "", "0", "沪股通"}),
                                           el({"10", "00702", "SGT", "tz", "", "0", "深港通"})}));
}

// Plain texts are appended as they stand, every other one through the
// escaping helpers: for each byte, alone and between letters, and for GBK
// pairs whose second byte is '\\', the quoted text is the helpers'.
TEST(JsonList, QuotedTextsAreTheHelpersTexts) {
    std::vector<std::string> texts = {"", "600000", "SH", "2024-01-02", "a b", "\xd5\x5c", "\xb0\xa1x"};
    for (int c = 0; c < 256; ++c) {
        const std::string byte(1, static_cast<char>(c));
        texts.push_back(byte);
        texts.push_back("a" + byte + "z");
    }
    for (const std::string& text : texts) {
        std::string quoted = "x";
        appendJsonQuoted(quoted, text);
        EXPECT_EQ(quoted, "x\"" + utils::jsonEscape(text) + "\"") << text;
        std::string quotedGbk = "x";
        appendJsonQuotedGbk(quotedGbk, text);
        EXPECT_EQ(quotedGbk, "x\"" + utils::jsonTextOfGbk(text) + "\"") << text;
    }
}

TEST_F(SysCodeGroup, InstrumentsInKeyOrderThenOtcThenIpo) {
    dataCenter()->addInstrument(instrument("SZ", "000001", "pa"));
    dataCenter()->addInstrument(instrument("SH", "600000", "pf"));

    COTCFundPlanInfoPtr otc(new COTCFundPlanInfo());
    otc->ExchangeID = "07";
    otc->InstrumentID = "P1";
    otc->InstrumentName = "plan";
    otc->ExpireDate = "20250101";
    otc->MainContract = 2;
    COTCFundPlanInfoPtr notOtc(new COTCFundPlanInfo());
    notOtc->ExchangeID = "SH";
    notOtc->InstrumentID = "P2";
    instCenter()->setOtcInstruments({COTCFundPlanInfoPtr(), otc, notOtc});

    std::map<std::string, COTCSecuritiesIssuanceInfoPtr> ipo;
    auto issue = [](int type, const std::string& code) {
        COTCSecuritiesIssuanceInfoPtr r(new COTCSecuritiesIssuanceInfo());
        r->m_nMarketType = type;
        r->m_strSecuCode = code;
        r->m_strSecuName = "n" + code;
        r->m_strIssueDate = "20240102";
        return r;
    };
    ipo["a"] = issue(0, "730001");
    ipo["b"] = issue(1, "070001");
    ipo["c"] = issue(2, "999999");
    ipo["d"] = COTCSecuritiesIssuanceInfoPtr();
    instCenter()->setIssuanceInfos(ipo);

    EXPECT_EQ(genSysCodeGroupJson(),
              list({el({"0", "600000", "SH", "pf", "", "0", "上海交易所"}), el({"0", "000001", "SZ", "pa", "", "0", ""}),
                    el({"20", "P1", "07", "plan", "20250101", "2", "场外市场"}),
                    el({"0", "730001", "SH", "n730001", "20240102", "2147483647", "上海交易所"}),
                    el({"0", "070001", "SZ", "n070001", "20240102", "2147483647", "深圳交易所"})}));
}

TEST_F(SysCodeGroup, AppendersAddSeparatorsOnlyAfterText) {
    COTCFundPlanInfoPtr otc(new COTCFundPlanInfo());
    otc->ExchangeID = "OTC";
    otc->InstrumentID = "F1";
    instCenter()->setOtcInstruments({otc});

    std::string empty;
    otcSysCodeGroupJson(empty);
    EXPECT_EQ(empty, el({"20", "F1", "OTC", "", "", "0", "场外市场"}));

    std::string some = "x";
    otcSysCodeGroupJson(some);
    EXPECT_EQ(some, "x, " + el({"20", "F1", "OTC", "", "", "0", "场外市场"}));

    std::string none = "y";
    offIPOIssuanceInfoSysCodeGroupJson(none);
    EXPECT_EQ(none, "y");
}

TEST(OtcMarketName, WholeTextMatch) {
    const std::pair<const char*, const char*> rows[] = {
        {"07", "非标债权市场"}, {"08", "非标股权市场"}, {"09", "非标信托市场"}, {"11", "非标特定资产市场"},
        {"7", "场外市场"},      {"10", "场外市场"},      {"", "场外市场"},      {"070", "场外市场"},
    };
    for (const auto& row : rows) EXPECT_EQ(getOtcMarketName(row.first), row.second) << row.first;
}

TEST(CompareLengthFirst, LengthBeforeBytes) {
    struct Row {
        const char* a;
        const char* b;
        int expected;
    };
    const Row rows[] = {
        {"HGT", "SGT", -1}, {"SGT", "HGT", 1},  {"SH", "HGT", -1}, {"SOTC", "HGT", 1},
        {"HGT", "HGT", 0},  {"", "", 0},        {"", "A", -1},     {"\xff", "a", 1},  // bytes compare unsigned
    };
    for (const Row& r : rows) EXPECT_EQ(compareLengthFirst(r.a, r.b), r.expected) << r.a << " vs " << r.b;
}

TEST_F(SysCodeGroup, InstrumentMapLookup) {
    dataCenter()->addInstrument(instrument("SH", "600000", "pf"));
    EXPECT_TRUE(isStockInInstrumentMap("SH", "600000"));
    EXPECT_FALSE(isStockInInstrumentMap("SZ", "600000"));
    EXPECT_FALSE(isStockInInstrumentMap("SH", "600001"));
    EXPECT_FALSE(isStockInInstrumentMap("", ""));
}

}  // namespace
