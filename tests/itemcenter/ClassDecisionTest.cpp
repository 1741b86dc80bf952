// The rebuild by instrument class against the rebuild per instrument: the same
// lists (order included) and the same code answers, on the sample universe
// with the shipped catalogue, on a recoded universe, and on random
// instruments of every market, code rule and trade type.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/plugin/CategoryItemCenter/CategoryItemCenter.h"
#include "base/plugin/CategoryRanges.h"
#include "bench/RecodedUniverse.h"
#include "host/utils/Hash.h"
#include "host/utils/Text.h"
#include "host/vkbase/SysCategoryTable.h"
#include "host/vkbase/TraderCenter.h"
#include "tests/support/CatalogueAccess.h"

namespace {

using namespace pqservice;
using pqtest::Access;

// Names reach the catalogue in the host's code page.
std::string gbkOf(std::string text) {
    utils::safeUtf82Gbk(text);
    return text;
}

class Center : public CategoryItemCenter {
public:
    using CategoryItemCenter::Decision;
    using CategoryItemCenter::initCategoryItems;
    using CategoryItemCenter::initCategroyIds;
};

// Every list of every category, and every code's categories, as text.
struct Snapshot {
    std::map<int, std::vector<std::tuple<std::string, std::string, std::vector<std::string>, std::vector<std::string>>>>
        lists;
    std::map<std::string, std::vector<std::pair<int, std::string>>> codes;
    std::size_t items = 0;
};

Snapshot snapshot(Center& center, const std::set<int>& ids, const std::set<std::string>& codes) {
    Snapshot s;
    for (int id : ids) {
        for (const auto& record : center.getCategoryItems(id)) {
            s.lists[id].emplace_back(record->m_strMarket, record->m_strMarketName, record->m_vecCodes,
                                     record->m_vecNames);
            s.items += record->m_vecCodes.size();
        }
    }
    for (const std::string& code : codes)
        for (const auto& info : center.getCategoryInfos(code))
            s.codes[code].emplace_back(info.first->m_nCategoryId, info.second);
    return s;
}

// The shipped service folder, made absolute before any test changes the
// working folder (the support's path may be relative to the build folder).
const std::string kShipped = std::filesystem::absolute(pqtest::shippedServiceFolder()).lexically_normal().string();

std::string readShipped(const std::string& relativePath) {
    std::ifstream in(kShipped + "/" + relativePath, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the shipped " + relativePath);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// pqtest::copyShippedCatalogue, from kShipped.
utils::CMySQLConf copyShippedFiles(pqtest::ServiceFolder& folder) {
    namespace fs = std::filesystem;
    folder.writeFile("config/configForRiskControl.lua", readShipped("config/configForRiskControl.lua"));
    folder.writeFile("luaScripts/lib/pqdb.lua", readShipped("luaScripts/lib/pqdb.lua"));
    for (const char* dir : {"luaScripts/catalogue", "sql"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(kShipped + "/" + dir)) {
            if (!entry.is_regular_file()) continue;
            const std::string name = entry.path().filename().string();
            folder.writeFile(std::string(dir) + "/" + name, readShipped(std::string(dir) + "/" + name));
        }
    }
    utils::CMySQLConf conf = pqtest::folderDatabase(folder);
    pqtest::createSampleDatabase(conf);
    return conf;
}

class ClassDecision : public pqtest::CatalogueTest {
protected:
    boost::shared_ptr<CDataCenter> data() { return TraderCenter::instance()->getDataCenter(); }

    // Loads an instrument file text (the columns the category rules read).
    void loadUniverse(const std::string& text) {
        pqbench::forEachInstrumentRow(text, [&](std::map<std::string, std::string>& row) {
            CInstrumentDetailPtr i(new CInstrumentDetail());
            i->ExchangeID = row["ExchangeID"];
            i->InstrumentID = row["InstrumentID"];
            i->InstrumentName = gbkOf(row["InstrumentName"]);
            i->ProductCode = row["ProductCode"];
            i->AbroadExchangeID = row["AbroadExchangeID"];
            if (!row["InstrumentType"].empty()) i->InstrumentType = std::stoi(row["InstrumentType"]);
            add(i);
            if (!(row["FacilityRating"] + row["IssuerRating"] + row["GuarantorRating"]).empty())
                data()->setBondRating(i->InstrumentID, row["FacilityRating"], row["IssuerRating"],
                                      row["GuarantorRating"]);
        });
    }
    void add(const CInstrumentDetailPtr& i) {
        data()->addInstrument(i);
        m_codes.insert(i->InstrumentID);
    }

    // Builds the lists both ways from the catalogue's categories and expects
    // them equal; returns the number of items.
    std::size_t expectSameLists() {
        std::vector<boost::shared_ptr<CCategoryInfo>> records;
        std::set<int> ids;
        for (const auto& entry : cat().getCategories()) {
            records.push_back(entry.second);
            ids.insert(entry.first);
        }
        Center byClass, perInstrument;
        byClass.initCategroyIds(records);
        perInstrument.initCategroyIds(records);
        perInstrument.initCategoryItems(Center::Decision::PerInstrument);
        // Each way computes its own answers (the A/B and component sets are
        // asked in a batch by class, one by one per instrument).
        cat().clearCategoryCache(-1);
        byClass.initCategoryItems(Center::Decision::ByClass);
        Snapshot expected = snapshot(perInstrument, ids, m_codes);
        Snapshot actual = snapshot(byClass, ids, m_codes);
        EXPECT_GT(expected.items, 0u);
        for (const auto& entry : expected.lists) {
            auto other = actual.lists.find(entry.first);
            if (other == actual.lists.end() || other->second != entry.second) {
                ADD_FAILURE() << "the lists of category " << entry.first << " differ";
            }
        }
        EXPECT_EQ(actual.lists.size(), expected.lists.size());
        EXPECT_TRUE(actual.codes == expected.codes) << "the categories of a code differ";
        return expected.items;
    }

    std::set<std::string> m_codes;
};

TEST_F(ClassDecision, SampleUniverseWithTheShippedCatalogueGivesTheSameLists) {
    utils::CMySQLConf conf = copyShippedFiles(folder);
    loadUniverse(readShipped("data/instruments.tsv"));
    cat().init(conf, 1, 1);
    ASSERT_GT(cat().getCategories().size(), 400u);
    expectSameLists();
}

TEST_F(ClassDecision, RecodedUniverseGivesTheSameLists) {
    utils::CMySQLConf conf = copyShippedFiles(folder);
    const std::string text = pqbench::recodedUniverse(readShipped("data/instruments.tsv"), 20000);
    loadUniverse(text);
    cat().init(conf, 1, 1);
    std::size_t rows = 0;
    for (char c : text) rows += c == '\n';
    EXPECT_EQ(rows, 20001u);
    expectSameLists();
}

// Random instruments over every market and code rule the host knows, under
// the system categories with random trade types, rating categories, the A/B
// and component sets, and futures product categories.
TEST_F(ClassDecision, RandomInstrumentsUnderRandomTradeTypesGiveTheSameLists) {
    const char* const markets[] = {"SH", "SZ", "BJ", "NEEQ", "SHO", "SZO", "HGT", "SGT", "HK", "SHFE", "DCE",
                                   "CZCE", "CFFEX", "INE", "GFEX", "SF", "DF", "ZF", "IF", "GF", "SFO", "DFO",
                                   "ZFO", "IFO", "GFO", "OF", "CME", "COMEX", "NYMEX", "CBOT", "ICE", "LME",
                                   "SGX", "OSE", "EUREX", "LPPM", "CBF", "LBMA", "NYB", "HKEX", "CFETS", "FX",
                                   "SGE", "BANK", "OTC", "07", "08", "09", "11", "WSS", "SOTC", "XX"};
    const char* const abroad[] = {"", "CME", "COMEX", "NYMEX", "CBOT", "ICE", "LME", "SGX", "OSE", "EUREX", "HKEX"};
    const char* const prefixes[] = {"600", "601", "603", "605", "688", "689", "900", "50",  "51",  "52",  "56",
                                    "58",  "010", "019", "020", "12",  "13",  "15",  "18",  "110", "111", "113",
                                    "118", "204", "205", "730", "780", "700", "760", "733", "754", "731", "751",
                                    "000", "001", "002", "003", "300", "301", "200", "159", "16",  "10",  "112",
                                    "148", "123", "127", "1318", "1199", "080", "380", "070", "370", "1016",
                                    "43",  "83",  "87",  "920", "889", "400", "420", "24",  "02",  "11",  "99",
                                    "88",  "7"};
    const char* const specials[] = {"R001", "DR007", "OR007", "IBO001", "Au(T+D)", "mAu(T+D)", "Ag(T+D)",
                                    "Au99.99", "Ag99.99", "Pt99.95", "USDCNY", "USD/CNY", "USDCNY_1M",
                                    "USDCNY_SWP_1M", "99001", "88001", "00700", "OTC00001", "W00001", "cu2409",
                                    "IF2409", "T2412", "IO2409-C-3500", "m2409-P-3000", "SR409C5000", "cu2409C70000"};
    const char* const products[] = {"", "", "cu", "IF", "IH", "T", "TS", "IO", "MO", "ES", "cu_o", "510050"};
    const char* const marks[] = {"购", "沽", "50ETF", "科创50", "300ETF", "500ETF", "创业板", "100ETF", "ST", "A"};
    const char* const ratings[] = {"", "AAA", "AA"};
    const EZvCategoryTradeType tradeTypes[] = {
        ZV_CTT_ALL, ZV_CTT_STOCK, ZV_CTT_FUTURE, ZV_CTT_STOCK_OPTION, ZV_CTT_NEW3BOARD, ZV_CTT_HGT, ZV_CTT_GOLD,
        ZV_CTT_FOREIGN, ZV_CTT_SGT, ZV_CTT_FOREIGN_IB, ZV_CTT_FUTURE_OPTION, ZV_CTT_BANK, ZV_CTT_REPURCHASE,
        ZV_CTT_FOREX, ZV_CTT_OTC};

    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        pqtest::resetHost();
        utils::CSingletonT<CppCategory>::release();
        m_codes.clear();
        std::mt19937 random(seed);
        auto pick = [&random](const auto& list) {
            return list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(random)];
        };
        auto digits = [&random](std::size_t n) {
            std::string s;
            for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('0' + random() % 10);
            return s;
        };

        // Categories: every id of the system table, rating and product ids,
        // each under a random trade type.
        std::set<int> sysIds;
        for (const SysCategoryEntry& e : sysCategoryTable()) sysIds.insert(e.id);
        for (int id : sysIds) Access::addCategory(cat(), id, "sys", "", ZV_CST_SYSTEM, pick(tradeTypes));
        std::map<int, std::string> facility{{160001, "AAA"}, {160002, "AA+"}}, issuer{{163001, "AAA"}},
            guarantor{{166001, "AA"}};
        data()->setRatingCategoryMaps(facility, issuer, guarantor);
        for (int id : {160001, 160002, 163001, 166001})
            Access::addCategory(cat(), id, "rating", "", ZV_CST_SYSTEM, pick(tradeTypes));
        int productId = 60001;
        for (const char* product : products)
            Access::addCategory(cat(), productId++, "product", product, ZV_CST_SYSTEM, pick(tradeTypes));
        for (int id : {2101, 103001}) Access::addCategory(cat(), id, "product", pick(products), ZV_CST_SYSTEM, pick(tradeTypes));
        Access::addCategory(cat(), 70001, "user", "", ZV_CST_CUSTOM, ZV_CTT_ALL);

        // Instruments of 150 shapes (market, code head and width, name
        // marks, product, type, abroad exchange), so that many share a class,
        // each with its own code tail, name words and ratings, and some with
        // one field of the shape changed.
        struct Shape {
            std::string market, head, name, product, abroad;
            std::size_t tail;
            int type;
        };
        std::vector<Shape> shapes;
        for (int n = 0; n < 150; ++n) {
            Shape shape;
            shape.market = pick(markets);
            switch (random() % 4) {
                case 0: shape.head = pick(prefixes); shape.tail = 6 - std::min<std::size_t>(6, shape.head.size()); break;
                case 1: shape.head = pick(prefixes); shape.tail = random() % 8; break;
                case 2: shape.head = pick(specials); shape.tail = random() % 2; break;
                default:
                    shape.head = std::string(pick(products)) + digits(random() % 5) +
                                 (random() % 2 ? std::string(random() % 2 ? "C" : "-P-") : "");
                    shape.tail = random() % 4;
            }
            shape.name = std::string(pick(marks)) + pick(marks);
            shape.product = pick(products);
            shape.abroad = pick(abroad);
            shape.type = static_cast<int>(random() % 3);
            shapes.push_back(shape);
        }
        std::set<uint64_t> ab;
        std::map<int, std::set<uint64_t>> components;
        for (int n = 0; n < 3000; ++n) {
            const Shape& shape = shapes[random() % shapes.size()];
            CInstrumentDetailPtr i(new CInstrumentDetail());
            i->ExchangeID = random() % 20 ? shape.market : pick(markets);
            i->InstrumentID = shape.head + digits(shape.tail);
            i->InstrumentName = gbkOf((random() % 8 ? shape.name : std::string(pick(marks))) + digits(random() % 3));
            i->ProductCode = random() % 8 ? shape.product : pick(products);
            i->InstrumentType = random() % 8 ? shape.type : static_cast<int>(random() % 6);
            i->AbroadExchangeID = random() % 8 ? shape.abroad : pick(abroad);
            add(i);
            if (random() % 2 == 0) data()->setBondRating(i->InstrumentID, pick(ratings), pick(ratings), pick(ratings));
            const uint64_t key = utils::stockKey(i->ExchangeID, i->InstrumentID);
            if (random() % 4 == 0) ab.insert(key);
            if (random() % 4 == 0) components[1254 + static_cast<int>(random() % 4)].insert(key);
        }
        cat().updateAbInstruments(ab);
        cat().updateComponentStockInstruments(components);
        expectSameLists();
    }
}

// The class key holds every field a rule reads: instruments that differ only
// where no rule looks (the code's digits past the third, the name's words
// that are no mark) share a key, and a field rules read changes it.
TEST(SysRuleKey, HoldsTheDeclaredFieldsAndNothingElse) {
    auto key = [](const std::string& market, const std::string& code, const std::string& name) {
        std::string k;
        SysRuleInput(market, code, gbkOf(name), nullptr).appendKey(k);
        return k;
    };
    EXPECT_EQ(key("SH", "600001", "东方"), key("SH", "600999", "西部"));
    EXPECT_NE(key("SH", "600001", "x"), key("SH", "601001", "x"));                  // lead
    EXPECT_NE(key("SH", "600001", "x"), key("SZ", "600001", "x"));                  // market
    EXPECT_NE(key("SHO", "10007001", "50ETF购"), key("SHO", "10007001", "50ETF沽"));  // name marks
    EXPECT_NE(key("SGE", "Au(T+D)", "x"), key("SGE", "Au(T+E)", "x"));              // gold code
    EXPECT_NE(key("BANK", "240001", "x"), key("BANK", "240201", "x"));              // bank bond type
    EXPECT_NE(key("CFETS", "USDCNY_1M", "x"), key("CFETS", "USDCNYA1M", "x"));      // code marks
}

// The name marks, character by character in GBK: against a scan of the name
// for each mark on its own, on names made of the marks' bytes, lead bytes and
// ASCII, so that marks stand at every offset, inside a two-byte character or
// across two, and cut off at the end.
TEST(SysRuleKey, NameMarksAreTheMarksEachCharacterBegins) {
    const char* const utf8Marks[] = {"购", "沽", "50ETF", "科创50", "300ETF", "500ETF", "创业板", "100ETF"};
    std::vector<std::string> marks;
    for (const char* mark : utf8Marks) marks.push_back(gbkOf(mark));
    auto reference = [&marks](const std::string& name) {
        unsigned bits = 0;
        for (std::size_t m = 0; m < marks.size(); ++m) {
            const std::string& part = marks[m];
            for (std::size_t i = 0; i + part.size() <= name.size();) {
                if (name.compare(i, part.size(), part) == 0) {
                    bits |= 1u << m;
                    break;
                }
                i += static_cast<unsigned char>(name[i]) >= 0x81 && i + 1 < name.size() ? 2 : 1;
            }
        }
        return bits;
    };
    auto marksOf = [](const std::string& name) { return SysRuleInput("SHO", "10007001", name, nullptr).nameMarks(); };

    const std::pair<std::string, unsigned> cases[] = {
        {gbkOf("50ETF购3月"), 1u | 4u},
        {gbkOf("科创50沽"), 2u | 8u},
        {"\x81" + gbkOf("50ETF"), 0u},  // '5' is the second byte of a character
        {"A" + gbkOf("300ETF"), 16u},
        {gbkOf("500ET"), 0u},  // cut off
        {"", 0u},
    };
    for (const auto& c : cases) EXPECT_EQ(marksOf(c.first), c.second) << c.first;

    std::string bytes;
    for (const std::string& mark : marks) bytes += mark;
    bytes += "\x81\xfe\x80" "A0";
    std::mt19937 random(7);
    for (int n = 0; n < 20000; ++n) {
        std::string name;
        const std::size_t length = random() % 14;
        while (name.size() < length) {
            if (random() % 3 == 0) {
                name += marks[random() % marks.size()];
            } else {
                name += bytes[random() % bytes.size()];
            }
        }
        ASSERT_EQ(marksOf(name), reference(name)) << name;
    }
}

}  // namespace
