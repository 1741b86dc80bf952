#pragma once
#include <atomic>
#include <boost/format.hpp>
#include <log4cxx/appender.h>
#include <log4cxx/logger.h>
#include <string>
#include <utility>
#include <vector>

#include "Singleton.h"

// The host's log front end. Every log line of the plug-in goes through
// utils::logLine (macros PQ_LOG / PQ_LOG_SELF below), which writes
//   "[" + address + "] [" + qualified operation name + "] " + message
// to g_PQStdLogger with the source file, the function signature and the line,
// only when CLogCenter logging is enabled and the logger accepts the level.
// Logging never throws: a format whose arguments do not fit logs the format
// text itself with " (bad log arguments)".
//
// Without a log4cxx configuration (no configuration file found by log4cxx's
// default configurator and no appender on the root logger when the library is
// loaded), the root logger gets one console appender on standard error with
// threshold WARN and the root level is set to WARN, so an unconfigured process
// prints its warnings and errors once each and nothing else. A configuration
// that the host loads later replaces that appender.

namespace utils {

enum ELogLevel { LOG_DEBUG = 10000, LOG_INFO = 20000, LOG_WARN = 30000, LOG_ERROR = 40000 };

// The log centre. Its switches may be read and set from any thread. The
// stand-in creates the object when the host library is loaded, so that
// instance() never races on first use.
class CLogCenter : public CSingletonT<CLogCenter> {
public:
    bool logEnabled() const { return m_bEnabled.load(std::memory_order_relaxed); }
    void setLogEnabled(bool enabled) { m_bEnabled.store(enabled, std::memory_order_relaxed); }
    bool isAsyncLog() const { return m_bAsync.load(std::memory_order_relaxed); }
    void setAsyncLog(bool async) { m_bAsync.store(async, std::memory_order_relaxed); }
    // Writes text at the level to g_PQStdLogger (the stand-in writes at once,
    // without source location); written only when the logger accepts the
    // level. Never throws.
    void asyncLog(int level, const std::string& text);

private:
    std::atomic<bool> m_bEnabled{true};
    std::atomic<bool> m_bAsync{false};
};

// True when logging is enabled and g_PQStdLogger accepts the level.
bool logAccepts(int level);
// The address as the standard output stream prints a pointer.
std::string addressText(const void* p);
// Writes an already formatted message with its source location.
void writeLog(int level, const std::string& message, const char* file, const char* function, int line);

inline void feedFormat(boost::format&) {}
template <typename A, typename... R>
void feedFormat(boost::format& f, const A& a, const R&... rest) {
    f % a;
    feedFormat(f, rest...);
}

// boost.format of fmt with args; never throws.
template <typename... A>
std::string formatMessage(const char* fmt, const A&... args) {
    try {
        boost::format f(fmt);
        feedFormat(f, args...);
        return f.str();
    } catch (...) {
        return std::string(fmt) + " (bad log arguments)";
    }
}

template <typename... A>
void logLine(int level, const void* self, const char* op, const char* file, const char* function, int line,
             const char* fmt, const A&... args) {
    try {
        if (!logAccepts(level)) return;
        std::string text = "[" + addressText(self) + "] [" + op + "] " + formatMessage(fmt, args...);
        writeLog(level, text, file, function, line);
    } catch (...) {
    }
}

// The stand-in's console appender with a layout of `pattern`: each line goes
// to standard error byte for byte, never re-encoded with the locale's
// charset. With displayUtf8, each line is shown for a UTF-8 terminal
// (utils::displayUtf8: GBK characters shown in UTF-8); that changes only
// what the terminal shows, not the texts that are logged.
log4cxx::AppenderPtr makeStderrAppender(const std::string& pattern, bool displayUtf8);

// "[" + getThreadName() + "] [" + getFormatedCurrentMilliseconds() + "] "
std::string progressPrefix();

// The cause of a failure. The written line of a failure is a fixed text; what
// made it (the exception's type and what(), a script error's message and Lua
// traceback) goes to the cause logger instead, g_PQCauseLogger
// ("PQCauseLogger": a sibling of g_PQStdLogger, never one of its children, so
// a configuration or capture of the written lines does not see it), at DEBUG,
// as "[" + address + "] [" + operation + "] " + cause, with the source
// location. It inherits the root logger's level and appenders: nothing is
// written (nor formatted) unless the host's configuration lets DEBUG through.
// Never throws.
//
// The exception being handled (inside a catch block, or a function it
// calls): its demangled type name, then ": " + what() for a std::exception;
// "" outside a catch block. Works for exceptions of any type.
std::string currentExceptionText();
// True when logging is enabled and the cause logger accepts DEBUG.
bool causeAccepted();
// Writes a cause line (see above).
void writeCause(const void* self, const char* op, const std::string& cause, const char* file, const char* function,
                int line);
// An exception that knows more of its cause than what() says (a script
// error: its Lua message and traceback); logCause writes causeDetail() too.
class CauseDetail {
public:
    virtual std::string causeDetail() const = 0;

protected:
    ~CauseDetail() = default;
};
// Inside a catch block: writes currentExceptionText(), then ", " + the
// exception's causeDetail() and ", " + detail, each when not empty. The one
// way a catch block logs its cause (PQ_LOG_CAUSE, script::logCause).
void logCause(const void* self, const char* op, const char* file, const char* function, int line,
              const std::string& detail = std::string());

// Progress and timing lines: when the log centre is asynchronous, the line
// "[" + thread name + "] [" + current milliseconds + "] " + message goes
// through asyncLog; otherwise the bare message goes to log4cxx.
template <typename... A>
void logProgress(int level, const char* file, const char* function, int line, const char* fmt, const A&... args) {
    try {
        if (!logAccepts(level)) return;
        std::string message = formatMessage(fmt, args...);
        if (CLogCenter::instance()->isAsyncLog()) {
            CLogCenter::instance()->asyncLog(level, progressPrefix() + message);
        } else {
            writeLog(level, message, file, function, line);
        }
    } catch (...) {
    }
}
}  // namespace utils

extern log4cxx::LoggerPtr g_PQStdLogger;
// The cause logger (see utils::writeCause).
extern log4cxx::LoggerPtr g_PQCauseLogger;

// printf-style log call of the host: formats with vsnprintf and writes the
// text at the level to `logger` (g_PQStdLogger when null), without source
// location, when logging is enabled and the logger accepts the level. Never
// throws.
void pqStdLogNew(const log4cxx::LoggerPtr& logger, int level, const char* fmt, ...);

#define PQ_LOG(level, op, fmt, ...) \
    ::utils::logLine(level, this, op, __FILE__, __PRETTY_FUNCTION__, __LINE__, fmt, ##__VA_ARGS__)
#define PQ_LOG_SELF(self, level, op, fmt, ...) \
    ::utils::logLine(level, self, op, __FILE__, __PRETTY_FUNCTION__, __LINE__, fmt, ##__VA_ARGS__)
#define PQ_LOG_PROGRESS(level, fmt, ...) \
    ::utils::logProgress(level, __FILE__, __PRETTY_FUNCTION__, __LINE__, fmt, ##__VA_ARGS__)
#define PQ_LOG_CAUSE(op) ::utils::logCause(this, op, __FILE__, __PRETTY_FUNCTION__, __LINE__)
#define PQ_LOG_CAUSE_SELF(self, op) ::utils::logCause(self, op, __FILE__, __PRETTY_FUNCTION__, __LINE__)
