// The services on the private MariaDB server when the server goes away and
// comes back, drops an idle connection, or cannot be reached with the given
// settings: clear ERROR lines (never the password), what the services hold
// stays, and the next calls work once the server is back.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Backends.h"
#include "MariaDbServer.h"
#include "base/plugin/CppCategory/CppCategory.h"
#include "base/plugin/LuaCategory/LuaCategory.h"
#include "host/records/Records.h"
#include "host/utils/LogCapture.h"
#include "host/utils/Singleton.h"
#include "tests/support/ServiceFolder.h"

namespace pqmaria {
namespace {

using pqservice::CppCategory;
using pqservice::LuaCategory;

// Drives the C++ services, not single script calls, against the MariaDB server. They are
// process-wide singletons and the server is shared too, so a test that stops the server or changes
// a global setting affects the tests after it unless TearDown puts things back.
class ServerFaults : public ::testing::Test {
protected:
    void SetUp() override {
        PQ_REQUIRE_SERVER();
        pqtest::resetHost();
        m_service.reset(new ServiceOnBackend(Backend::MariaDB));
    }
    // Also runs after a skipped or failed SetUp, hence the checks for a null server(). The Lua
    // state is closed while the catalogue that hands it out still exists, so this must come before
    // its release; it is null when a test never initialised the catalogue.
    void TearDown() override {
        utils::CSingletonT<LuaCategory>::release();
        if (utils::CSingletonT<CppCategory>::instance()->luaState())
            lua_close(utils::CSingletonT<CppCategory>::instance()->luaState());
        utils::CSingletonT<CppCategory>::release();
        pqtest::resetHost();
        // A test that ends early between stop() and start() leaves the server down, so it is
        // started again here. This must come before the next line, which needs a running server to
        // restore the idle time that one test lowers for the whole server.
        if (server() && !server()->running()) server()->start();
        if (server()) server()->sql("SET GLOBAL wait_timeout = 28800");
        m_service.reset();
    }
    // The ERROR lines; none may show the password.
    static std::vector<std::string> errors(const utils::CLogCapture& capture) {
        std::vector<std::string> lines;
        for (const auto& line : capture.lines()) {
            // Lines of every level are searched for the password; the filter for ERROR follows
            // afterwards.
            EXPECT_EQ(line.message.find(MariaDbServer::password()), std::string::npos) << line.message;
            if (line.level >= utils::LOG_ERROR) lines.push_back(line.message);
        }
        return lines;
    }
    static bool anyHolds(const std::vector<std::string>& lines, const std::string& text) {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    std::unique_ptr<ServiceOnBackend> m_service;
};

// Three phases share the same two service objects: filled from a running server, asked while it is
// down, and asked again after the restart. Each phase has its own log capture, so its ERROR lines
// are judged separately.
TEST_F(ServerFaults, AServerStoppedInTheMiddleFailsEachCallAndTheNextCallsWorkWhenItIsBack) {
    LuaCategory* service = LuaCategory::instance();
    CppCategory* catalogue = CppCategory::instance();
    {
        utils::CLogCapture capture;
        catalogue->init(m_service->conf(), 1, 1);
        service->init(m_service->conf());
        ASSERT_EQ(errors(capture), std::vector<std::string>{});
    }
    double value = 0;
    // Proves that the connection works before the server goes; otherwise the failures below could
    // have another cause.
    ASSERT_TRUE(service->getRemainYear("SH", "019601", value));
    EXPECT_EQ(value, 6.85);
    ASSERT_TRUE(service->isStockInLuaCategory("SH", "600000", "", 10001));

    server()->stop();
    {
        utils::CLogCapture capture;
        // What the services hold answers from memory.
        EXPECT_TRUE(service->isStockInLuaCategory("SH", "600000", "", 10001));
        EXPECT_FALSE(service->isStockInLuaCategory("SH", "600010", "", 10001));
        EXPECT_TRUE(catalogue->getCategory(10001));
        // Each call that needs the database fails with a clear ERROR line.
        EXPECT_FALSE(service->getRemainYear("SH", "019603", value));
        std::string strategy;
        EXPECT_FALSE(service->getStrategyId(3, strategy));
        // The reload fails, and the membership check after it must still be true: the old members
        // may not be dropped before the new ones have been read.
        EXPECT_FALSE(service->reloadCategory(1, 10001));
        EXPECT_TRUE(service->isStockInLuaCategory("SH", "600000", "", 10001));
        std::vector<std::string> lines = errors(capture);
        // Three calls failed (remaining years, strategy, reload), so at least three ERROR lines
        // are due; the calls answered from memory need none.
        EXPECT_GE(lines.size(), 3u);
        // The text is checked up to the colon after the database name. What follows is the reason,
        // which is not fixed here.
        EXPECT_TRUE(anyHolds(lines, "cannot open the database MySQL 127.0.0.1:" + std::to_string(server()->port()) +
                                        "/" + m_service->conf().m_strDatabase + ": "))
            << ::testing::PrintToString(lines);
    }

    // The services are not initialised again: they must find their way back with the settings they
    // already hold.
    server()->start();
    {
        utils::CLogCapture capture;
        EXPECT_TRUE(service->getRemainYear("SH", "019603", value));
        EXPECT_EQ(value, 2.5);
        std::string strategy;
        EXPECT_TRUE(service->getStrategyId(3, strategy));
        EXPECT_FALSE(strategy.empty());
        EXPECT_TRUE(service->reloadCategory(1, 10001));
        EXPECT_EQ(errors(capture), std::vector<std::string>{});
    }
}

TEST_F(ServerFaults, AnIdleConnectionTheServerDroppedIsOpenedAgain) {
    // Must come before init(): a new global wait_timeout applies to connections opened afterwards,
    // not to those already open.
    server()->sql("SET GLOBAL wait_timeout = 1");
    LuaCategory* service = LuaCategory::instance();
    utils::CLogCapture capture;
    service->init(m_service->conf());
    // 2200 ms is well over the idle limit of 1 second, so the server has closed the connection by
    // the time of the next call.
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    double value = 0;
    // The getters and the write-back take no parameter: they reopen the
    // database of the last open.
    EXPECT_TRUE(service->getRemainYear("SH", "019602", value));
    EXPECT_EQ(value, 9.2);
    std::string strategy;
    EXPECT_TRUE(service->getStrategyId(3, strategy));
    // The getter above has opened a new connection. The second wait lets that one be dropped too,
    // so the write-back also starts on a dead connection.
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    boost::shared_ptr<pqservice::CBondValuationInfoDetail> v = boost::make_shared<pqservice::CBondValuationInfoDetail>();
    v->m_strMarket = "SH";
    v->m_strCode = "019601";
    v->m_strDate = "20240915";
    v->m_dValuation = 101.75;
    EXPECT_TRUE(service->updateBondValuationData({v}));
    // Reads the row through the administrator's own client, independently of the service's
    // connection. The line break belongs to the client's output.
    EXPECT_EQ(server()->sql("SELECT valuation_first FROM pq_bond_valuation WHERE code = '019601' AND "
                            "valuation_date = '20240915'",
                            m_service->conf().m_strDatabase),
              "101.75\n");
    // Opening the connection again is normal work and must leave no ERROR line.
    EXPECT_EQ(errors(capture), std::vector<std::string>{});
}

TEST_F(ServerFaults, SettingsThatReachNoDatabaseGiveAClearErrorWithoutThePassword) {
    utils::CMySQLConf good = m_service->conf();
    struct Case {
        utils::CMySQLConf conf;
        std::string error;
    };
    // Each copy differs from the working settings in one field, so each error has a single cause.
    utils::CMySQLConf wrongPassword = good, unknownDatabase = good, noServer = good;
    // The wrong password contains the right one. The search in errors() for the right password
    // therefore also catches the wrong one, and the loop below looks for the wrong one in full.
    wrongPassword.m_strPassword = std::string(MariaDbServer::password()) + "x";
    unknownDatabase.m_strDatabase = "pqnowhere";
    noServer.m_nPort = 1;
    const Case cases[] = {
        {wrongPassword, "cannot open the database MySQL 127.0.0.1:" + std::to_string(good.m_nPort) + "/" +
                            good.m_strDatabase + ": "},
        {unknownDatabase, "cannot open the database MySQL 127.0.0.1:" + std::to_string(good.m_nPort) + "/pqnowhere: "},
        {noServer, "cannot open the database MySQL 127.0.0.1:1/" + good.m_strDatabase + ": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // Drops the service of the previous round, so that init() works on a new object with no
        // ids or connection left over.
        utils::CSingletonT<LuaCategory>::release();
        utils::CLogCapture capture;
        LuaCategory::instance()->init(c.conf);
        // A failed start shows as an empty list of ids, not as an exception; the reason is in the
        // log.
        EXPECT_EQ(LuaCategory::instance()->getLuaCategoryIDs(), std::vector<int>{});
        EXPECT_TRUE(anyHolds(errors(capture), c.error)) << ::testing::PrintToString(errors(capture));
        for (const auto& line : capture.lines())
            EXPECT_EQ(line.message.find(wrongPassword.m_strPassword), std::string::npos) << line.message;
    }
}

TEST_F(ServerFaults, ADatabaseThatIgnoresCaseOrTrailingSpacesIsRefused) {
    // utf8mb4_general_ci ignores case. utf8mb4_bin respects case but pads with spaces, so '600000'
    // and '600000 ' would be equal; a binary collation is not enough by itself.
    for (const char* collation : {"utf8mb4_general_ci", "utf8mb4_bin"}) {
        SCOPED_TRACE(collation);
        // "utf8mb4_" has 8 characters, so index 8 is the first letter after it: 'g' gives
        // pqcoll_ci, 'b' gives pqcoll_bin.
        const std::string name = std::string("pqcoll_") + (collation[8] == 'g' ? "ci" : "bin");
        // The database gets the shipped schema and rows, so the collation is the one thing that
        // can make the service refuse it.
        server()->createDatabase(name, collation);
        utils::CMySQLConf conf = m_service->conf();
        conf.m_strDatabase = name;
        utils::CSingletonT<LuaCategory>::release();
        utils::CLogCapture capture;
        LuaCategory::instance()->init(conf);
        EXPECT_EQ(LuaCategory::instance()->getLuaCategoryIDs(), std::vector<int>{});
        EXPECT_TRUE(anyHolds(errors(capture), std::string("compares texts with the collation ") + collation +
                                                  ": create it with a binary collation without padding "
                                                  "(utf8mb4_nopad_bin)"))
            << ::testing::PrintToString(errors(capture));
        server()->sql("DROP DATABASE " + name);
    }
}

TEST(PrivateServer, AServerThatDoesNotComeUpFailsWithItsOwnLog) {
    PQ_REQUIRE_SERVER();
    // A second server object with its own temporary folder, so the shared server keeps running
    // untouched.
    MariaDbServer broken;
    broken.addServerOption("--no-such-option-here");
    try {
        broken.start();
        // FAIL() returns from the test and throws nothing, so the handler below does not swallow
        // it.
        FAIL() << "the server started";
    } catch (const std::runtime_error& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("mariadbd ended at start"), std::string::npos) << text;
        EXPECT_NE(text.find("no-such-option-here"), std::string::npos) << text;  // the server's own words
    }
    // After the failed start the object must hold no process id, or stop() would have a process to
    // signal that has already ended.
    EXPECT_FALSE(broken.running());
}

}  // namespace
}  // namespace pqmaria
