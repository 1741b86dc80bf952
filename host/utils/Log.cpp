#include "Log.h"

#include <log4cxx/consoleappender.h>
#include <log4cxx/helpers/pool.h>
#include <log4cxx/level.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/patternlayout.h>
#include <log4cxx/spi/location/locationinfo.h>

#include <cstdarg>
#include <cstdio>
#include <sstream>
#include <vector>

#include "LogDetail.h"
#include "Time.h"

namespace {

thread_local const char* t_pszLogFunction = nullptr;

// Sets the function signature of the line being written for the appenders.
class ScopedLogFunction {
public:
    explicit ScopedLogFunction(const char* function) : m_pszOld(t_pszLogFunction) { t_pszLogFunction = function; }
    ~ScopedLogFunction() { t_pszLogFunction = m_pszOld; }

private:
    const char* m_pszOld;
};

// The logger of the plug-in. log4cxx's default configurator runs on the first
// getLogger; when it found nothing, a console appender at WARN stands in.
log4cxx::LoggerPtr makeStdLogger() {
    try {
        log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("PQStdLogger");
        log4cxx::LoggerPtr root = log4cxx::Logger::getRootLogger();
        if (root->getAllAppenders().empty() && logger->getAllAppenders().empty()) {
            log4cxx::LayoutPtr layout =
                std::make_shared<log4cxx::PatternLayout>("%d{yyyy-MM-dd HH:mm:ss,SSS} %-5p %m%n");
            auto appender =
                std::make_shared<log4cxx::ConsoleAppender>(layout, log4cxx::ConsoleAppender::getSystemErr());
            appender->setThreshold(log4cxx::Level::getWarn());
            log4cxx::helpers::Pool pool;
            appender->activateOptions(pool);
            root->addAppender(appender);
            root->setLevel(log4cxx::Level::getWarn());
        }
        return logger;
    } catch (...) {
        return log4cxx::LoggerPtr();
    }
}

bool loggerAccepts(const log4cxx::LoggerPtr& logger, int level) {
    return logger && logger->isEnabledFor(log4cxx::Level::toLevel(level));
}

}  // namespace

log4cxx::LoggerPtr g_PQStdLogger = makeStdLogger();

namespace {
// The log centre exists before any thread can ask for it.
const bool s_bLogCenterMade = (utils::CLogCenter::instance(), true);
}  // namespace

namespace utils {

namespace detail {
const char* currentLogFunction() { return t_pszLogFunction; }
}  // namespace detail

void CLogCenter::asyncLog(int level, const std::string& text) {
    try {
        log4cxx::LoggerPtr logger = g_PQStdLogger;
        if (!loggerAccepts(logger, level)) return;
        logger->forcedLog(log4cxx::Level::toLevel(level), text, log4cxx::spi::LocationInfo::getLocationUnavailable());
    } catch (...) {
    }
}

bool logAccepts(int level) {
    try {
        return CLogCenter::instance()->logEnabled() && loggerAccepts(g_PQStdLogger, level);
    } catch (...) {
        return false;
    }
}

std::string addressText(const void* p) {
    std::ostringstream os;
    os << p;
    return os.str();
}

void writeLog(int level, const std::string& message, const char* file, const char* function, int line) {
    try {
        log4cxx::LoggerPtr logger = g_PQStdLogger;
        if (!loggerAccepts(logger, level)) return;
        if (file == nullptr) file = "";
        if (function == nullptr) function = "";
        log4cxx::spi::LocationInfo location(file, log4cxx::spi::LocationInfo::calcShortFileName(file), function,
                                            line);
        ScopedLogFunction scoped(function);
        logger->forcedLog(log4cxx::Level::toLevel(level), message, location);
    } catch (...) {
    }
}

std::string progressPrefix() { return "[" + getThreadName() + "] [" + getFormatedCurrentMilliseconds() + "] "; }

}  // namespace utils

void pqStdLogNew(const log4cxx::LoggerPtr& logger, int level, const char* fmt, ...) {
    try {
        log4cxx::LoggerPtr target = logger ? logger : g_PQStdLogger;
        if (fmt == nullptr || !utils::CLogCenter::instance()->logEnabled() || !loggerAccepts(target, level)) return;
        char small[512];
        va_list args;
        va_start(args, fmt);
        va_list again;
        va_copy(again, args);
        int n = std::vsnprintf(small, sizeof(small), fmt, args);
        va_end(args);
        std::string text;
        if (n < 0) {
            text = std::string(fmt) + " (bad log arguments)";
        } else if (static_cast<size_t>(n) < sizeof(small)) {
            text.assign(small, static_cast<size_t>(n));
        } else {
            std::vector<char> big(static_cast<size_t>(n) + 1);
            std::vsnprintf(big.data(), big.size(), fmt, again);
            text.assign(big.data(), static_cast<size_t>(n));
        }
        va_end(again);
        target->forcedLog(log4cxx::Level::toLevel(level), text, log4cxx::spi::LocationInfo::getLocationUnavailable());
    } catch (...) {
    }
}
