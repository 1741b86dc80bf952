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
    // user, password, database; a line whose first non-blank character is '#'
    // is a comment, so values may hold '#'; blanks around key and value are
    // dropped and a value in double quotes loses its quotes). Keys not in the
    // file keep the defaults of a new object. A relative SQLite database path
    // (not ":memory:") is taken relative to the settings file's folder.
    // Returns false (and leaves *this unchanged, with a reason in *error) when
    // the file cannot be read, a line has no '=', a key is unknown, the driver
    // is neither "SQLite3" nor "MySQL", the port is not a number 0..65535 or
    // a key is given twice (the reason names both lines).
    bool loadFile(const std::string& path, std::string* error = nullptr);
};

}  // namespace utils
