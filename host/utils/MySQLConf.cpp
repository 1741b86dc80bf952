/*
 * Turns a settings file into database settings and those settings into text. loadFile reads line
 * by line into a fresh object, reporting a bad line through fail, and copies that object over
 * *this once the whole file has been accepted. toParam then writes the settings as one JSON
 * object, its texts passed through jsonEscape, while toString builds the short form for messages.
 */
#include "MySQLConf.h"

#include <fstream>
#include <map>
#include <sstream>

#include "Text.h"

namespace utils {

CMySQLConf::CMySQLConf(const std::string& driver, const std::string& host, int port, const std::string& user,
                       const std::string& password, const std::string& database)
    : m_strDriver(driver), m_strHost(host), m_nPort(port), m_strUser(user), m_strPassword(password),
      m_strDatabase(database) {}

std::string CMySQLConf::toParam() const {
    // The port goes in bare as a JSON number. The texts need escaping because a quote or backslash
    // in a password would otherwise end or alter its JSON string.
    std::string text = "{\"driver\":\"" + jsonEscape(m_strDriver) + "\",\"host\":\"" + jsonEscape(m_strHost) +
                       "\",\"port\":" + std::to_string(m_nPort) + ",\"user\":\"" + jsonEscape(m_strUser) +
                       "\",\"password\":\"" + jsonEscape(m_strPassword) + "\",\"database\":\"" +
                       jsonEscape(m_strDatabase) + "\"}";
    return text;
}

std::string CMySQLConf::toString() const { return m_strHost + ":" + std::to_string(m_nPort) + "/" + m_strDatabase; }

namespace {

// A text of blanks alone gives the empty text, which loadFile relies on to skip blank lines.
std::string trim(const std::string& text) {
    const char* blanks = " \t\r\n";
    size_t b = text.find_first_not_of(blanks);
    if (b == std::string::npos) return std::string();
    size_t e = text.find_last_not_of(blanks);
    return text.substr(b, e - b + 1);
}

// Returns false so that loadFile can store its reason and leave in one statement; a null error
// just drops the reason.
bool fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

}  // namespace

bool CMySQLConf::loadFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(error, "cannot read " + path);
    CMySQLConf conf;  // defaults; *this changes only on success
    std::string line;
    int number = 0;
    std::map<std::string, int> seen;  // key -> the line that gave it
    while (std::getline(in, line)) {
        ++number;
        std::string text = trim(line);
        if (text.empty() || text[0] == '#') continue;
        size_t eq = text.find('=');
        if (eq == std::string::npos) return fail(error, path + ":" + std::to_string(number) + ": no '='");
        std::string key = trim(text.substr(0, eq));
        std::string value = trim(text.substr(eq + 1));
        // Runs after trim, so blanks inside the quotes survive. The size test keeps a value that
        // is a single quote character from counting as both its opening and closing quote.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // A key given twice is a mistake (which of the two was meant?), not
        // a setting that the later line overrides.
        auto given = seen.emplace(key, number);
        if (!given.second)
            return fail(error, path + ":" + std::to_string(number) + ": the key '" + key +
                                   "' is given twice (first on line " + std::to_string(given.first->second) + ")");
        if (key == "driver") {
            if (value != "SQLite3" && value != "MySQL")
                return fail(error, path + ":" + std::to_string(number) + ": driver must be SQLite3 or MySQL");
            conf.m_strDriver = value;
        } else if (key == "host") {
            conf.m_strHost = value;
        } else if (key == "port") {
            size_t used = 0;
            int port = -1;
            try {
                port = std::stoi(value, &used);
            } catch (...) {
                used = 0;
            }
            // stoi stops at the first character that is no digit, so the whole value must be used
            // up: "3306x" gives used 4 against size 5 and is refused. An empty or overflowing
            // value throws and leaves used at 0.
            if (used == 0 || used != value.size() || port < 0 || port > 65535)
                return fail(error, path + ":" + std::to_string(number) + ": port must be a number 0 to 65535");
            conf.m_nPort = port;
        } else if (key == "user") {
            conf.m_strUser = value;
        } else if (key == "password") {
            conf.m_strPassword = value;
        } else if (key == "database") {
            conf.m_strDatabase = value;
        } else {
            return fail(error, path + ":" + std::to_string(number) + ": unknown key '" + key + "'");
        }
    }
    // Waits until all lines are read, because the driver line may follow the database line. With
    // path "/etc/app/db.conf", the database "data.db" becomes "/etc/app/data.db"; a path without a
    // slash leaves it as it is.
    if (conf.m_strDriver == "SQLite3" && !conf.m_strDatabase.empty() && conf.m_strDatabase[0] != '/' &&
        conf.m_strDatabase != ":memory:") {
        size_t slash = path.find_last_of('/');
        if (slash != std::string::npos) conf.m_strDatabase = path.substr(0, slash + 1) + conf.m_strDatabase;
    }
    *this = conf;
    return true;
}

}  // namespace utils
