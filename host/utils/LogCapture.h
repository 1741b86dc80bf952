#pragma once
#include <string>
#include <vector>

#include "Log.h"  // the levels (utils::LOG_DEBUG ...) that captured lines carry

namespace utils {

// One captured log line. Lines written without source location (asyncLog,
// pqStdLogNew) have an empty file and function and line 0; `function` is the
// full signature the line was written with.
struct CapturedLog {
    int level;
    std::string message;
    std::string file;
    std::string function;
    int line;
};

// While alive, collects every line written to g_PQStdLogger, or to the
// logger given (the logger's level is set to DEBUG for the duration; a
// capture of g_PQCauseLogger collects the cause lines). Thread-safe.
class CLogCapture {
public:
    CLogCapture();
    explicit CLogCapture(const log4cxx::LoggerPtr& logger);
    ~CLogCapture();
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    std::vector<CapturedLog> lines() const;
    // The messages with the leading "[address] " removed (a leading bracket
    // that holds no address, as the thread name of a progress line, stays).
    std::vector<std::string> messages() const;
    void clear();

private:
    struct Impl;
    Impl* m_pImpl;
};

}  // namespace utils
