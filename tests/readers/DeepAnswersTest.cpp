// Script answers nested deeper than the JSON reader takes, at each caller
// that reads a script's JSON: the answer is malformed text there, with the
// same log line and the same failure value as a text cut short, on the
// process's stack and on a thread with a 1 MB stack.
#include <gtest/gtest.h>

#include <boost/thread/thread.hpp>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/CatalogueAccess.h"

namespace pqservice {
struct CppCategoryTestAccess::Local {
    static boost::shared_ptr<CConditionalCategory> condition(CppCategory& c, int id) {
        pqservice::ExclusiveLock lock(c.m_conditionalMutex);
        auto it = c.m_mapConditionalCategories.find(id);
        return it == c.m_mapConditionalCategories.end() ? boost::shared_ptr<CConditionalCategory>() : it->second;
    }
};
}  // namespace pqservice

namespace {

using namespace pqservice;
typedef pqservice::CppCategoryTestAccess::Local LocalAccess;

const std::string kDeep = "{\"content\":" + std::string(100000, '[');
const std::string kCut = "{\"content\": [";  // malformed text of the ordinary kind

// Both scripts answer the text in the global ANSWER.
const char* const kCatalogueScript = R"lua(
function getBondInfo(market, code) return ANSWER end
)lua";
const char* const kCategoryScript = R"lua(
function initLuaCategory(param) end
function initCategoryTable(param, sysType) end
function writeBondInfo(list, param) end
function getLuaCategoryIds() return ANSWER end
)lua";

const char* const kGoodCondition =
    "{\"description\": {\"CategoryID\": 50001, \"ScopeCategoryID\": 1101, \"ConditionType\": 2005}}";

class DeepAnswers : public pqtest::CatalogueTest {
protected:
    void SetUp() override {
        pqtest::CatalogueTest::SetUp();
        loadScript(kCatalogueScript);
        folder.writeCategoryScript(kCategoryScript);
        LuaCategory::instance()->init(conf);
        cat().updateConditionalCategory(50001, kGoodCondition);
        ASSERT_TRUE(LocalAccess::condition(cat(), 50001));
    }

    static void setAnswer(lua_State* L, const std::string& answer) {
        lua_pushlstring(L, answer.data(), answer.size());
        lua_setglobal(L, "ANSWER");
    }

    // Each caller given `answer`: its failure value, its log line, and what it
    // held before kept.
    void checkCallers(const std::string& answer) {
        setAnswer(cat().luaState(), answer);
        setAnswer(LuaCategory::instance()->luaState(), answer);
        utils::CLogCapture capture;

        EXPECT_TRUE(cat().getBondInfo("SH", "019547").empty());
        EXPECT_EQ(pqtest::messagesAt(capture, utils::LOG_ERROR),
                  std::vector<std::string>{
                      "[pqservice::CppCategory::getBondInfo] execute function run unknown error when luabind"});
        capture.clear();

        EXPECT_TRUE(LuaCategory::instance()->getLuaCategoryIDs().empty());
        EXPECT_EQ(capture.messages(), std::vector<std::string>{"[pqservice::LuaCategory::getLuaCategoryIDs] [lua] run "
                                                               "lua func [getLuaCategoryIds] unknown error"});
        capture.clear();

        const boost::shared_ptr<CConditionalCategory> before = LocalAccess::condition(cat(), 50001);
        cat().updateConditionalCategory(50001, answer);
        EXPECT_EQ(LocalAccess::condition(cat(), 50001), before);
        const std::vector<std::string> errors = pqtest::messagesAt(capture, utils::LOG_ERROR);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], "failed to update user conditional category to risk control, parse error: " + answer);
        capture.clear();

        // A script making an object of the text itself gets a Lua error.
        EXPECT_EQ(eval("local ok = pcall(bsonFromJson, ANSWER) return tostring(ok)"), "false");
    }
};

TEST_F(DeepAnswers, ADeepAnswerFailsAsATextCutShort) {
    checkCallers(kCut);
    checkCallers(kDeep);
}

TEST_F(DeepAnswers, ADeepAnswerFailsOnSmallStackThreads) {
    boost::thread::attributes attributes;
    attributes.set_stack_size(1024 * 1024);
    boost::thread thread(attributes, [this] {
        checkCallers(kCut);
        checkCallers(kDeep);
    });
    thread.join();
}

}  // namespace
