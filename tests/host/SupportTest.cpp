/*
 * Checks the support code that other host tests lean on: the temporary service folder, the reset
 * of the process-wide host state, and the date and clock helpers. The folder changes the working
 * directory while it lives, and the reset works on shared singletons, so both are tested for what
 * they leave behind as well as for what they do.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/idata/TypeManager.h"
#include "host/utils/Log.h"
#include "host/utils/Time.h"
#include "host/vkbase/TraderCenter.h"
#include "tests/support/ServiceFolder.h"

namespace {

std::string cwd() {
    char buf[PATH_MAX];
    return getcwd(buf, sizeof(buf)) ? buf : "";
}

// A file that cannot be opened reads as empty text, so a wrong path shows up as a failed
// comparison.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(ServiceFolder, LayoutAndWorkingFolder) {
    const std::string before = cwd();
    std::string root;
    {
        // The inner block ends the folder's life, so the checks after it see what the destructor
        // restored and removed.
        pqtest::ServiceFolder folder;
        root = folder.root();
        EXPECT_EQ(0u, root.find("/tmp/"));
        EXPECT_EQ(root + "/bin", cwd());
        folder.writeCatalogueScript("x = 1");
        folder.writeCategoryScript("y = 2");
        EXPECT_EQ("x = 1", readFile("../config/configForRiskControl.lua"));
        EXPECT_EQ("y = 2", readFile("../luaScripts/risk/luaCategoryID.lua"));
        folder.writeFile("a/b/c.txt", "t");
        EXPECT_EQ("t", readFile(root + "/a/b/c.txt"));
        folder.removeFile("a/b/c.txt");
        EXPECT_FALSE(std::filesystem::exists(root + "/a/b/c.txt"));
        // Built while the first folder is alive and destroyed before it, so the working directory
        // is unwound in reverse order.
        pqtest::ServiceFolder other;
        EXPECT_NE(root, other.root());
    }
    EXPECT_EQ(before, cwd());
    EXPECT_FALSE(std::filesystem::exists(root));
}

TEST(ResetHost, EmptiesCentresInPlaceAndRestoresRegistryAndLogging) {
    auto center = pqservice::TraderCenter::instance();
    pqservice::CInstrumentDetailPtr inst(new pqservice::CInstrumentDetail);
    inst->ExchangeID = "SH";
    inst->InstrumentID = "600000";
    center->getDataCenter()->addInstrument(inst);
    center->getInstCenter()->setOtcInstruments({pqservice::COTCFundPlanInfoPtr(new pqservice::COTCFundPlanInfo)});
    center->getPrimitive()->setCurrentTime(5);
    pqservice::TypeManager::instance()->clearEnum("pqservice::EZVRcCategoryID");
    utils::CLogCenter::instance()->setLogEnabled(false);
    utils::CLogCenter::instance()->setAsyncLog(true);

    // The centre pointer was taken before the reset and is used after it, so the objects have to
    // be emptied in place and not replaced.
    pqtest::resetHost();
    EXPECT_FALSE(center->getDataCenter()->hasInstrument("SH", "600000"));
    std::vector<pqservice::COTCFundPlanInfoPtr> plans;
    center->getInstCenter()->getOtcInstruments(-1, plans);
    EXPECT_TRUE(plans.empty());
    EXPECT_NE(5, center->getPrimitive()->getCurrentTime());
    EXPECT_EQ("全部证券",
              pqservice::TypeManager::instance()->getEnumItemName("pqservice::EZVRcCategoryID", 1001, 1));
    EXPECT_TRUE(utils::CLogCenter::instance()->logEnabled());
    EXPECT_FALSE(utils::CLogCenter::instance()->isAsyncLog());
}

TEST(Time, DatesAndSeconds) {
    int64_t s = utils::dateToSeconds("20240229");
    EXPECT_EQ(s, utils::dateToSeconds("2024-02-29"));
    EXPECT_EQ(s, utils::d8_datetimeToSecond(20240229, 0));
    // The time is packed as hours, minutes and seconds: 130507 is 13:05:07, or 47107 seconds into
    // the day.
    EXPECT_EQ(s + 3600 * 13 + 60 * 5 + 7, utils::d8_datetimeToSecond(20240229, 130507));
    EXPECT_EQ(20240229, utils::secondsToDate(s));
    // Second 86399 is the last of the day; one more moves from the leap day to 1 March.
    EXPECT_EQ(20240229, utils::d8_secondToDate(s + 86399));
    EXPECT_EQ(20240301, utils::d8_secondToDate(s + 86400));
    // Past 2038: 64-bit seconds.
    int64_t late = utils::dateToSeconds("22000101");
    // The result is beyond even an unsigned 32-bit count of seconds.
    EXPECT_GT(late, int64_t(1) << 32);
    EXPECT_EQ(22000101, utils::secondsToDate(late));
    // Zero is the failure result. The month 13 case has the right length and digits, so the parts
    // are checked as well as the shape.
    for (const char* bad : {"", "2024022", "2024-0229", "20241301", "abcdefgh", "2024/02/29"})
        EXPECT_EQ(0, utils::dateToSeconds(bad)) << bad;

    double a = utils::clockMSec();
    double b = utils::clockMSec();
    EXPECT_LE(a, b);
    EXPECT_EQ(23u, utils::getFormatedCurrentMilliseconds().size());
    EXPECT_EQ(0u, utils::getThreadName().find("thread-"));
}

}  // namespace
