#pragma once
#include <string>

namespace utils {

// Database settings handed to the plug-in by the host.
// `m_strDriver` is "SQLite3" (embedded file database, `m_strDatabase` is the
// file path) or "MySQL" (server form). The password is never logged.
class CMySQLConf {
public:
    CMySQLConf() = default;
    CMySQLConf(const std::string& driver, const std::string& host, int port, const std::string& user,
               const std::string& password, const std::string& database);

    std::string m_strDriver = "SQLite3";
    std::string m_strHost;
    int m_nPort = 0;
    std::string m_strUser;
    std::string m_strPassword;
    std::string m_strDatabase;

    // The parameter text passed to every database script call: one JSON object
    // {"driver":..,"host":..,"port":..,"user":..,"password":..,"database":..}
    // with its texts JSON-escaped.
    std::string toParam() const;
    // "host:port/database" for failure messages (no user, no password).
    std::string toString() const;

    // Reads a settings file of "key = value" lines (keys driver, host, port,
    // user, password, database; '#' starts a comment). A relative SQLite
    // database path is taken relative to the settings file's folder.
    // Returns false (and leaves *this unchanged) when the file cannot be read.
    bool loadFile(const std::string& path, std::string* error = nullptr);
};

}  // namespace utils
