// init with one script function of the system catalogue missing, raising or
// returning the wrong type at a time: that loader logs and the others still
// fill the catalogue.
#include <gtest/gtest.h>

#include <algorithm>

#include "FuturesAccess.h"

namespace {

using namespace pqservice;

// The functions together supply one category for each id in kAllIds. queryFtCategories serves two
// loaders and tells them apart by the first id of the range: 2100 is SHFE's futures base and 4100
// its option base. The new loader asks from base plus one, hence 61001 for CFFEX.
const char* const kGoodScript = R"lua(
function queryBondLevelCategories(param) return '{"content":[{"CategoryID":163001,"Name":"主体评级AA"}]}' end
function queryCategoryType(idText, param) return "0" end
function queryFtCategories(param, first, last)
    if first == 2100 then return '{"content":[{"CategoryID":2101,"Name":"cu","Description":"cu","TradeType":1}]}' end
    if first == 4100 then return '{"content":[{"CategoryID":4101,"Name":"cu_o","Description":"cu_o","TradeType":13}]}' end
    return ''
end
function queryFtNewCategories(param, first, last)
    if first == 61001 then return '{"content":[{"CategoryID":61001,"Name":"IF","OldID":"2151","Property":"IF"}]}' end
    return ''
end
function queryWindCategories(param) return '{"content":[{"CategoryID":100001,"Name":"energy"}]}' end
)lua";

const std::vector<int> kAllIds = {2101, 4101, 61001, 100001, 163001};

// op names one loader whose message is looked for, even when breaking the function affects two, as
// with queryFtCategories. lost must not be empty, and an id 2101 has to stand first in it, because
// the test reads its front element.
struct BrokenRow {
    const char* function;
    std::vector<int> lost;  // ids the catalogue no longer gets
    const char* op;
    int level;
    const char* prefix;     // of the message: "[cpp] " or ""
};

// Five functions broken in three ways give 15 runs of init, each on a new catalogue. Besides the
// log line, each run checks that exactly the row's lost ids are absent and the rest of kAllIds are
// present.
TEST(CatalogueInit, EveryLoaderFailsOnItsOwnAndInitGoesOn) {
    const std::vector<BrokenRow> rows = {
        {"queryBondLevelCategories", {163001}, "initBondLevelCategories", utils::LOG_ERROR, "[cpp] "},
        {"queryCategoryType", {100001, 163001}, "initBondLevelCategories", utils::LOG_ERROR, "[cpp] "},
        {"queryFtCategories", {2101, 4101}, "initOldFutureCategorys", utils::LOG_INFO, ""},
        {"queryFtNewCategories", {61001}, "initNewFutureCategorys", utils::LOG_ERROR, "[cpp] "},
        {"queryWindCategories", {100001}, "initWindCategories", utils::LOG_ERROR, "[cpp] "},
    };
    struct Variant {
        const char* label;
        std::string body;     // replaces the function (empty: removes it)
        std::string message;  // after "run lua func [name] "
    };
    const std::vector<Variant> variants = {
        {"missing", "", "error, attempt to call a nil value"},
        {"raising", "error('broken', 0)", "error, broken"},
        {"wrong type", "return 7", "unknown error"},
    };
    for (const BrokenRow& row : rows) {
        for (const Variant& variant : variants) {
            SCOPED_TRACE(std::string(row.function) + " " + variant.label);
            pqtest::resetHost();
            // The catalogue is a singleton, so whatever an earlier test left in it has to go
            // before instance() is called.
            utils::CSingletonT<CppCategory>::release();
            pqtest::ServiceFolder folder;
            std::string script = kGoodScript;
            // The script runs from top to bottom, so a line appended to it overrides the good
            // definition. The replacement takes no parameters, which works because Lua drops
            // surplus arguments.
            if (variant.body.empty())
                script += std::string(row.function) + " = nil\n";
            else
                script += "function " + std::string(row.function) + "() " + variant.body + " end\n";
            // The script has to be in place before init, which loads it.
            folder.writeCatalogueScript(script);
            utils::CLogCapture capture;
            CppCategory* catalogue = CppCategory::instance();
            catalogue->init(utils::CMySQLConf(), 1, 1);

            const std::string line = "[pqservice::CppCategory::" + std::string(row.op) + "] " + row.prefix +
                                     "run lua func [" + row.function + "] " + variant.message;
            std::vector<std::string> lines = pqtest::messagesAt(capture, row.level);
            // Searches for the line instead of comparing the whole log, since the same failure can
            // be logged once per exchange and init writes other lines as well.
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
            for (int id : kAllIds) {
                const bool lost = std::find(row.lost.begin(), row.lost.end(), id) != row.lost.end();
                EXPECT_EQ(static_cast<bool>(catalogue->getCategory(id)), !lost) << id;
            }
            // The id list is made after the futures steps, before the Wind step.
            std::vector<int> ids = catalogue->getCategoryIds();
            // Holds even in the runs where the Wind category 100001 was loaded and getCategory
            // finds it.
            EXPECT_EQ(std::count(ids.begin(), ids.end(), 100001), 0);
            EXPECT_EQ(std::count(ids.begin(), ids.end(), 2101), row.lost.front() == 2101 ? 0 : 1);
            // The Lua state is reached through the catalogue, so it is closed before the singleton
            // is released.
            pqtest::Access::closeLua(*catalogue);
            utils::CSingletonT<CppCategory>::release();
        }
    }
    pqtest::resetHost();
}

// With no script there is no function to call, yet each loader still tries. The counts show how
// often: 19 futures exchanges, 6 option exchanges, 6 domestic exchanges for the new categories,
// and one call each for the bond levels and Wind.
TEST(CatalogueInit, WithoutTheScriptFileEveryStepStillRunsAndLogs) {
    pqtest::resetHost();
    utils::CSingletonT<CppCategory>::release();
    pqtest::ServiceFolder folder;  // no script written
    utils::CLogCapture capture;
    CppCategory* catalogue = CppCategory::instance();
    catalogue->init(utils::CMySQLConf(), 1, 1);

    std::vector<std::string> info = pqtest::messagesAt(capture, utils::LOG_INFO);
    std::vector<std::string> error = pqtest::messagesAt(capture, utils::LOG_ERROR);
    // Counts whole lines that are equal, so a changed prefix or level shows up as a count of 0.
    auto count = [](const std::vector<std::string>& lines, const std::string& line) {
        return std::count(lines.begin(), lines.end(), line);
    };
    const std::string nil = "error, attempt to call a nil value";
    EXPECT_EQ(count(info, "[pqservice::CppCategory::initBondLevelCategories] start parse instruments for categorys, "
                          "size = 0"),
              1);
    EXPECT_EQ(count(error, "[pqservice::CppCategory::initBondLevelCategories] [cpp] run lua func "
                           "[queryBondLevelCategories] " + nil),
              1);
    // The old loaders log at INFO without "[cpp] ", the others at ERROR with it, which is why two
    // lists are searched.
    EXPECT_EQ(count(info, "[pqservice::CppCategory::initOldFutureCategorys] run lua func [queryFtCategories] " + nil),
              19);
    EXPECT_EQ(count(error, "[pqservice::CppCategory::initNewFutureCategorys] [cpp] run lua func "
                           "[queryFtNewCategories] " + nil),
              6);
    EXPECT_EQ(count(info, "[pqservice::CppCategory::initOldFutureOptionCategorys] run lua func [queryFtCategories] " +
                              nil),
              6);
    EXPECT_EQ(count(error, "[pqservice::CppCategory::initWindCategories] [cpp] run lua func [queryWindCategories] " +
                               nil),
              1);
    // This category is present although no script function answered, so it does not depend on the
    // script.
    EXPECT_TRUE(catalogue->getCategory(1));  // the system groups are there
    pqtest::Access::closeLua(*catalogue);
    utils::CSingletonT<CppCategory>::release();
    pqtest::resetHost();
}

}  // namespace
