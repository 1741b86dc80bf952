/*
 * Runs a private MariaDB server as a child process of the test program and loads the shipped SQL
 * files into databases on it. The first start installs a data folder, launches mariadbd, polls
 * until it answers, then creates the test account and the default database; later starts reuse the
 * same folder and port. Administrative statements go through the command-line client as root over
 * the Unix socket, while conf() describes the account that connects over TCP. One global test
 * environment owns the instance, and callers reach it through server(), which may return null.
 */
#include "MariaDbServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/integration/Shipped.h"

namespace pqmaria {

namespace fs = std::filesystem;

namespace {

// How long the server may take to come up or to stop.
constexpr auto kStartWait = std::chrono::seconds(60);
constexpr auto kStopWait = std::chrono::seconds(30);

// The parts of the schema in the order the scripts apply them
// (luaScripts/lib/pqdb.lua, schemaParts).
const char* const kSchemaParts[] = {"futures",     "wind",   "bondinfo", "grouping", "conditional",
                                    "custom",      "industry", "writers", "reference"};

// Looks in fixed folders rather than in PATH, since the sbin folders are often not on the PATH of
// an ordinary user. The first executable match wins.
std::string program(const char* name) {
    for (const char* dir : {"/usr/sbin/", "/usr/bin/", "/usr/local/sbin/", "/usr/local/bin/"}) {
        std::string path = std::string(dir) + name;
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    throw std::runtime_error(std::string("the MariaDB program ") + name +
                             " is not installed (cmake/packages.txt lists mariadb-server and mariadb-client)");
}

// Uses the effective user, the one the socket login of the server sees. The name is given to the
// installer as the system user allowed to log in as the database's root.
std::string currentUser() {
    struct passwd* pw = ::getpwuid(::geteuid());
    if (!pw) throw std::runtime_error("the current user has no name");
    return pw->pw_name;
}

// Binding to port 0 makes the kernel choose an unused port, and getsockname reads back which one.
// The socket is closed before returning so that mariadbd can bind the port itself.
int freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t size = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
        ::close(fd);
        throw std::runtime_error(std::string("cannot find a free port: ") + std::strerror(errno));
    }
    ::close(fd);
    return ntohs(addr.sin_port);
}

// True as soon as a connection is accepted; nothing is sent. It says that the port is open, not
// that queries work, which is why start() also runs one.
bool acceptsTcp(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// A missing file gives an empty text instead of an error, so log() can be used in failure messages
// even if the server ended before writing a log.
std::string readIfThere(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Members are initialised in the order of their declaration, so m_temp has to stay declared before
// m_strRoot.
MariaDbServer::MariaDbServer() : m_strRoot(m_temp.path()) {}

// The server is stopped in the body because the members, m_temp among them, are destroyed after
// it.
MariaDbServer::~MariaDbServer() {
    try {
        stop();
    } catch (...) {
    }
}

std::string MariaDbServer::log() const { return readIfThere(m_strRoot + "/server.log"); }

utils::CMySQLConf MariaDbServer::conf() const {
    return utils::CMySQLConf("MySQL", "127.0.0.1", m_nPort, user(), password(), database());
}

void MariaDbServer::start() {
    if (running()) return;
    // As root, both programs need --user=root: mariadbd refuses to run as root unless told so
    // explicitly.
    const bool root = ::geteuid() == 0;
    const std::string data = m_strRoot + "/data";
    if (!m_bInstalled) {
        std::vector<std::string> args = {"--no-defaults", "--datadir=" + data, "--skip-test-db",
                                         "--auth-root-authentication-method=socket",
                                         "--auth-root-socket-user=" + currentUser()};
        if (root) args.push_back("--user=root");
        pqit::RunResult r = pqit::runProgram(program("mariadb-install-db"), args, "", m_strRoot);
        if (r.status != 0)
            throw std::runtime_error("mariadb-install-db failed (status " + std::to_string(r.status) + "):\n" + r.out +
                                     r.err);
    }
    // The port is chosen once and kept, so settings written before a stop still lead to the server
    // after a restart.
    m_nPort = m_nPort ? m_nPort : freePort();
    std::vector<std::string> args = {program("mariadbd"),
                                     "--no-defaults",
                                     "--datadir=" + data,
                                     "--socket=" + m_strRoot + "/server.sock",
                                     "--port=" + std::to_string(m_nPort),
                                     "--bind-address=127.0.0.1",
                                     "--pid-file=" + m_strRoot + "/server.pid",
                                     "--log-error=" + m_strRoot + "/server.log",
                                     "--skip-name-resolve",
                                     "--innodb-buffer-pool-size=32M",
                                     "--innodb-flush-log-at-trx-commit=2"};
    if (root) args.push_back("--user=root");
    // Extra options come last because the server lets a later option override an earlier one.
    args.insert(args.end(), m_vecOptions.begin(), m_vecOptions.end());
    // Built before the fork, so that the child has little left to do but make system calls and run
    // the server. The pointers refer to the strings in args, which must not change from here on.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        // The server dies with the test process, whatever ends it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal would come. The child then
        // has another parent, sees the difference and leaves.
        if (::getppid() != parent) ::_exit(127);
        ::setpgid(0, 0);
        int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    m_pid = pid;

    // Up when it answers a query over its socket and accepts TCP connections.
    const auto deadline = std::chrono::steady_clock::now() + kStartWait;
    std::string lastError;
    while (true) {
        int status = 0;
        // Returns 0 while the server runs and its pid once it has ended. Clearing m_pid keeps
        // stop() from signalling a process already reaped. The status in the message is the raw
        // wait status: exit code 127, from a failed execv, appears as 32512, which is 127 * 256.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            throw std::runtime_error("mariadbd ended at start (status " + std::to_string(status) + "); its log:\n" +
                                     log());
        }
        if (acceptsTcp(m_nPort)) {
            try {
                sql("SELECT 1");
                break;
            } catch (const std::exception& e) {
                // Not fatal yet, since the server may still be starting. The text is kept for the
                // message in case time runs out.
                lastError = e.what();
            }
        }
        if (std::chrono::steady_clock::now() > deadline) {
            stop();
            throw std::runtime_error("mariadbd did not come up within " + std::to_string(kStartWait.count()) +
                                     " s (" + lastError + "); its log:\n" + log());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The account and the default database live in the data folder and survive a restart, so they
    // are made once. The account comes first because createDatabase grants rights to it.
    if (!m_bInstalled) {
        m_bInstalled = true;
        sql(std::string("CREATE USER '") + user() + "'@'127.0.0.1' IDENTIFIED BY '" + password() + "';");
        createDatabase(database(), "utf8mb4_nopad_bin");
    }
}

// The name and the collation are put into the statement unquoted, so they must be plain
// identifiers. The account named in the grant must already exist.
void MariaDbServer::createDatabase(const std::string& name, const std::string& collation) {
    sql("CREATE DATABASE " + name + " CHARACTER SET utf8mb4 COLLATE " + collation + "; GRANT ALL ON " + name +
        ".* TO '" + user() + "'@'127.0.0.1';");
    // The documented order: the base schema and its rows, then each part.
    const std::string folder = pqit::shippedServiceFolder() + "/sql/";
    // Gives 20 names: schema, sample_data, futures, futures_data and so on through the nine parts.
    // A name without a file is skipped below, so a part need not have both.
    std::vector<std::string> files = {"schema", "sample_data"};
    for (const char* part : kSchemaParts) {
        files.push_back(part);
        files.push_back(std::string(part) + "_data");
    }
    std::string script;
    for (const std::string& file : files) {
        const std::string path = folder + file + ".sql";
        if (fs::exists(path)) script += "-- " + path + "\n" + pqit::readFile(path) + "\n";
    }
    try {
        // Everything goes to one client run, which stops at the first failing statement, so later
        // files are not applied on top of a broken one.
        sql(script, name);
    } catch (const std::exception& e) {
        throw std::runtime_error("loading " + folder + ": " + e.what());
    }
}

// The statements are fed to the client's standard input. Rows come back as text, one per line with
// tabs between the columns and no header. A non-zero exit status becomes an exception carrying the
// client's error text.
std::string MariaDbServer::sql(const std::string& statements, const std::string& database) const {
    std::vector<std::string> args = {"--no-defaults", "--socket=" + m_strRoot + "/server.sock", "--user=root",
                                     "--batch", "--skip-column-names", "--default-character-set=utf8mb4"};
    if (!database.empty()) args.push_back("--database=" + database);
    pqit::RunResult r = pqit::runProgram(program("mariadb"), args, statements, m_strRoot);
    if (r.status != 0) throw std::runtime_error("mariadb client: " + r.err);
    return r.out;
}

// Does nothing when no server runs, so it can be called repeatedly. SIGTERM asks for an orderly
// shutdown; after 30 seconds SIGKILL ends the process. Either way the child is reaped before m_pid
// is cleared, and the data folder stays for the next start.
void MariaDbServer::stop() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopWait;
    int status = 0;
    while (::waitpid(m_pid, &status, WNOHANG) != m_pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    m_pid = -1;
}

namespace {

// Null means that there is no server to use: before set-up, after tear-down, when switched off, or
// when the start failed. Only the last case fills g_startError.
std::unique_ptr<MariaDbServer> g_server;
std::string g_startError;

// One server for the whole program: started before the first test, stopped
// after the last (and by the server's destructor at exit).
class ServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const char* flag = std::getenv("PQ_SERVER_TESTS");
        if (flag && std::string(flag) == "off") return;
        try {
            g_server.reset(new MariaDbServer());
            g_server->start();
        } catch (const std::exception& e) {
            // The failure is kept as text instead of being thrown, so that tests which need no
            // server still run. Dropping the object makes server() return null.
            g_startError = std::string("the private MariaDB server did not start: ") + e.what();
            g_server.reset();
        }
    }
    void TearDown() override { g_server.reset(); }
};

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

}  // namespace

MariaDbServer* server() { return g_server.get(); }
const std::string& startError() { return g_startError; }

}  // namespace pqmaria
