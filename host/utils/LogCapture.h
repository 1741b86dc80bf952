#pragma once
#include <string>
#include <vector>

namespace utils {

// One captured log line.
struct CapturedLog {
    int level;
    std::string message;
    std::string file;
    std::string function;
    int line;
};

// While alive, collects every line written to g_PQStdLogger (the logger's
// level is set to DEBUG for the duration). Thread-safe.
class CLogCapture {
public:
    CLogCapture();
    ~CLogCapture();
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    std::vector<CapturedLog> lines() const;
    // The messages with the leading "[address] " removed.
    std::vector<std::string> messages() const;
    void clear();

private:
    struct Impl;
    Impl* m_pImpl;
};

}  // namespace utils
