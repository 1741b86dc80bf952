// The example host tests of tests/integration (ExampleHostTest.cpp, built
// into this program too) run here on a database of the private server,
// loaded from the shipped SQL files once for the program.
#include <string>

#include "MariaDbServer.h"
#include "tests/integration/Shipped.h"

namespace pqmaria {
namespace {

std::string serverSettings(const std::string&) {
    MariaDbServer* s = server();
    if (!s) return std::string();
    static const std::string name = [s] {
        s->createDatabase("pqhost", "utf8mb4_nopad_bin");
        return std::string("pqhost");
    }();
    const utils::CMySQLConf conf = s->conf();
    return "driver = MySQL\nhost = " + conf.m_strHost + "\nport = " + std::to_string(conf.m_nPort) + "\nuser = " +
           conf.m_strUser + "\npassword = " + conf.m_strPassword + "\ndatabase = " + name + "\n";
}

const bool g_onServer = [] {
    pqit::hostBackend().driver = "MySQL";
    pqit::hostBackend().settings = serverSettings;
    return true;
}();

}  // namespace
}  // namespace pqmaria
