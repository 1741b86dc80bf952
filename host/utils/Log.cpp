#include "Log.h"

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/helpers/pool.h>
#include <log4cxx/level.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/logstring.h>
#include <log4cxx/patternlayout.h>
#include <log4cxx/spi/location/locationinfo.h>
#include <log4cxx/spi/loggingevent.h>

#include <cxxabi.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>
#include <sstream>
#include <type_traits>
#include <vector>

#include "LogDetail.h"
#include "Text.h"
#include "Time.h"

// The texts of the plug-in are UTF-8 (or the host's code page) and go to
// log4cxx byte for byte. log4cxx's std::string entry points (forcedLog)
// decode a message with the process locale's charset, which in the "C" locale
// turns every byte above 0x7f into '?'; this build's LogString is a
// std::string of UTF-8 bytes, so every line is written as a LogString
// (forcedLogLS), which is taken as it is. The global locale is never touched.
static_assert(std::is_same<log4cxx::LogString, std::string>::value,
              "the log front end hands its bytes to log4cxx as a LogString of char");

namespace utils {
namespace detail {

using namespace log4cxx;  // the object macros of log4cxx name helpers::Class

// The stand-in's console appender: the laid-out line goes to standard error
// byte for byte (log4cxx's console writer would encode it with the locale's
// charset, as above). log4cxx's appender lock serialises the writes.
class StderrBytesAppender : public log4cxx::AppenderSkeleton {
public:
    StderrBytesAppender() = default;
    explicit StderrBytesAppender(bool displayUtf8) : m_bDisplayUtf8(displayUtf8) {}

    DECLARE_LOG4CXX_OBJECT(StderrBytesAppender)
    BEGIN_LOG4CXX_CAST_MAP()
    LOG4CXX_CAST_ENTRY(StderrBytesAppender)
    LOG4CXX_CAST_ENTRY_CHAIN(AppenderSkeleton)
    END_LOG4CXX_CAST_MAP()

    void close() override {}
    bool requiresLayout() const override { return true; }

protected:
    void append(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool& pool) override {
        log4cxx::LayoutPtr layout = getLayout();
        if (!layout) return;
        log4cxx::LogString text;
        layout->format(text, event, pool);
        if (m_bDisplayUtf8) text = utils::displayUtf8(text);
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }

private:
    bool m_bDisplayUtf8 = false;
};

IMPLEMENT_LOG4CXX_OBJECT(StderrBytesAppender)

}  // namespace detail

log4cxx::AppenderPtr makeStderrAppender(const std::string& pattern, bool displayUtf8) {
    auto appender = std::make_shared<detail::StderrBytesAppender>(displayUtf8);
    appender->setLayout(std::make_shared<log4cxx::PatternLayout>(pattern));
    log4cxx::helpers::Pool pool;
    appender->activateOptions(pool);
    return appender;
}

}  // namespace utils

namespace {

thread_local const char* t_pszLogFunction = nullptr;

// Writes the message's bytes unchanged (see above).
void forcedBytes(const log4cxx::LoggerPtr& logger, int level, const std::string& message,
                 const log4cxx::spi::LocationInfo& location) {
    logger->forcedLogLS(log4cxx::Level::toLevel(level), message, location);
}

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
        // log4cxx makes its level objects on first use; make them all now,
        // while the library loads, so that threads only ever read them.
        for (int level : {utils::LOG_DEBUG, utils::LOG_INFO, utils::LOG_WARN, utils::LOG_ERROR}) {
            log4cxx::Level::toLevel(level);
        }
        log4cxx::Level::getAll();
        log4cxx::Level::getTrace();
        log4cxx::Level::getFatal();
        log4cxx::Level::getOff();
        log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("PQStdLogger");
        log4cxx::LoggerPtr root = log4cxx::Logger::getRootLogger();
        if (root->getAllAppenders().empty() && logger->getAllAppenders().empty()) {
            log4cxx::LayoutPtr layout =
                std::make_shared<log4cxx::PatternLayout>("%d{yyyy-MM-dd HH:mm:ss,SSS} %-5p %m%n");
            auto appender = std::make_shared<utils::detail::StderrBytesAppender>();
            appender->setLayout(layout);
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
log4cxx::LoggerPtr makeCauseLogger() {
    try {
        return log4cxx::Logger::getLogger("PQCauseLogger");
    } catch (...) {
        return log4cxx::LoggerPtr();
    }
}
}  // namespace

log4cxx::LoggerPtr g_PQCauseLogger = makeCauseLogger();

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
        forcedBytes(logger, level, text, log4cxx::spi::LocationInfo::getLocationUnavailable());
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
        forcedBytes(logger, level, message, location);
    } catch (...) {
    }
}

std::string currentExceptionText() {
    try {
        std::exception_ptr current = std::current_exception();
        if (!current) return std::string();
        std::string text = "unknown exception type";
        if (const std::type_info* type = abi::__cxa_current_exception_type()) {
            int status = 0;
            char* name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
            text = (status == 0 && name) ? name : type->name();
            std::free(name);
        }
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            text += ": ";
            text += e.what();
        } catch (...) {
        }
        return text;
    } catch (...) {
        return std::string();
    }
}

bool causeAccepted() {
    try {
        return CLogCenter::instance()->logEnabled() && loggerAccepts(g_PQCauseLogger, LOG_DEBUG);
    } catch (...) {
        return false;
    }
}

void writeCause(const void* self, const char* op, const std::string& cause, const char* file, const char* function,
                int line) {
    try {
        log4cxx::LoggerPtr logger = g_PQCauseLogger;
        if (!CLogCenter::instance()->logEnabled() || !loggerAccepts(logger, LOG_DEBUG)) return;
        if (file == nullptr) file = "";
        if (function == nullptr) function = "";
        const std::string text = "[" + addressText(self) + "] [" + (op ? op : "") + "] " + cause;
        log4cxx::spi::LocationInfo location(file, log4cxx::spi::LocationInfo::calcShortFileName(file), function,
                                            line);
        ScopedLogFunction scoped(function);
        forcedBytes(logger, LOG_DEBUG, text, location);
    } catch (...) {
    }
}

void logCause(const void* self, const char* op, const char* file, const char* function, int line,
              const std::string& detail) {
    try {
        if (!causeAccepted()) return;
        std::string cause = currentExceptionText();
        std::string more;
        if (std::exception_ptr current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (const CauseDetail& e) {
                more = e.causeDetail();
            } catch (...) {
            }
        }
        for (const std::string* part : {static_cast<const std::string*>(&more), &detail}) {
            if (!part->empty()) cause += (cause.empty() ? "" : ", ") + *part;
        }
        writeCause(self, op, cause, file, function, line);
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
        forcedBytes(target, level, text, log4cxx::spi::LocationInfo::getLocationUnavailable());
    } catch (...) {
    }
}
