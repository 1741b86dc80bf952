#pragma once
// A private MariaDB server for the tests of this program: its data folder is
// made with mariadb-install-db in a temporary folder, mariadbd runs on it as
// the current user with its socket in that folder and TCP on 127.0.0.1 only,
// on a port free at start. The first start creates the database (utf8mb4,
// binary collation without padding) and an account with a password, and loads the shipped
// service/sql/ files in the documented order with the mariadb client. The
// server stops when the object goes, when the program ends, and (through the
// parent-death signal) when the test process dies. No test touches a server
// it did not start.
#include <sys/types.h>

#include <string>
#include <vector>

#include "host/utils/MySQLConf.h"
#include "tests/integration/Shipped.h"

namespace pqmaria {

class MariaDbServer {
public:
    MariaDbServer();
    ~MariaDbServer();
    MariaDbServer(const MariaDbServer&) = delete;
    MariaDbServer& operator=(const MariaDbServer&) = delete;

    // Starts the server (making its data folder and database at the first
    // start); throws std::runtime_error with the server's own log when it does
    // not come up within the bounded wait.
    void start();
    // Stops the server (SIGTERM, then SIGKILL after a bounded wait); nothing
    // when it is not running.
    void stop();
    bool running() const { return m_pid > 0; }

    int port() const { return m_nPort; }
    // The settings of the test account on the test database.
    utils::CMySQLConf conf() const;
    // Runs SQL as the administrator over the socket (the mariadb client, in
    // batch mode, on database `database` when given); returns its output,
    // throws with the client's error text on failure.
    std::string sql(const std::string& statements, const std::string& database = "") const;
    // Creates a further database with the shipped schema and sample rows.
    void createDatabase(const std::string& name, const std::string& collation);
    // The server's error log.
    std::string log() const;
    // Further options of mariadbd, from the next start on.
    void addServerOption(const std::string& option) { m_vecOptions.push_back(option); }

    static const char* database() { return "pqservice"; }
    static const char* user() { return "risk"; }
    static const char* password() { return "Pq-S3cret!pw#1"; }

private:
    pqit::TempFolder m_temp;  // data/, the socket, the log; removed after the server stopped
    std::string m_strRoot;
    int m_nPort = 0;
    pid_t m_pid = -1;
    bool m_bInstalled = false;
    std::vector<std::string> m_vecOptions;
};

// The server of this program, started once by the global environment; null
// when the server tests are turned off (PQ_SERVER_TESTS=off) or it could not
// start (startError() says why).
MariaDbServer* server();
const std::string& startError();

}  // namespace pqmaria

// Skips the test (with a message) when the server tests are turned off, and
// fails it with the server's log when the server could not start.
#define PQ_REQUIRE_SERVER()                                                                       \
    do {                                                                                          \
        if (!::pqmaria::server()) {                                                               \
            if (::pqmaria::startError().empty())                                                  \
                GTEST_SKIP() << "the MariaDB server tests are turned off (PQ_SERVER_TESTS=off)"; \
            FAIL() << ::pqmaria::startError();                                                    \
        }                                                                                         \
    } while (0)
