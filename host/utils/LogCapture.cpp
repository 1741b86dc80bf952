/*
 * Records what a logger writes by attaching an in-memory appender to it for the lifetime of a
 * CLogCapture. The constructor sets the logger's level to DEBUG and the destructor puts the old
 * one back. Log calls add to the list on their own threads, while lines, messages and clear reach
 * it under the same mutex. The log centre's switch is left alone, so PQ_LOG lines written while it
 * is off are not captured.
 */
#include "LogCapture.h"

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/level.h>
#include <log4cxx/spi/loggingevent.h>

#include <memory>
#include <mutex>

#include "Log.h"
#include "LogDetail.h"

namespace utils {
namespace detail {

using namespace log4cxx;  // the object macros of log4cxx name helpers::Class

// Appender that keeps every event it receives as a CapturedLog.
class CaptureAppender : public log4cxx::AppenderSkeleton {
public:
    DECLARE_LOG4CXX_OBJECT(CaptureAppender)
    BEGIN_LOG4CXX_CAST_MAP()
    LOG4CXX_CAST_ENTRY(CaptureAppender)
    LOG4CXX_CAST_ENTRY_CHAIN(AppenderSkeleton)
    END_LOG4CXX_CAST_MAP()

    void close() override {}
    bool requiresLayout() const override { return false; }

    std::vector<CapturedLog> lines() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_vecLines;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecLines.clear();
    }

protected:
    void append(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool&) override {
        CapturedLog line;
        line.level = event->getLevel() ? event->getLevel()->toInt() : 0;
        line.message = event->getMessage();
        const log4cxx::spi::LocationInfo& location = event->getLocationInformation();
        // An unavailable location carries line number -1, so file and function stay empty for such
        // lines.
        if (location.getLineNumber() >= 0) {
            line.file = location.getFileName() ? location.getFileName() : "";
            line.line = location.getLineNumber();
            // The signature is a thread-local that writeLog and writeCause set around the log
            // call, and this appender runs inside that call on the same thread. When it is null,
            // the event's own method name is used.
            const char* function = currentLogFunction();
            line.function = function ? function : location.getMethodName();
        } else {
            line.line = 0;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecLines.push_back(std::move(line));
    }

private:
    mutable std::mutex m_mutex;
    std::vector<CapturedLog> m_vecLines;
};

IMPLEMENT_LOG4CXX_OBJECT(CaptureAppender)

}  // namespace detail

struct CLogCapture::Impl {
    log4cxx::LoggerPtr logger;
    std::shared_ptr<detail::CaptureAppender> appender;
    log4cxx::LevelPtr oldLevel;
};

CLogCapture::CLogCapture() : CLogCapture(g_PQStdLogger) {}

CLogCapture::CLogCapture(const log4cxx::LoggerPtr& logger) : m_pImpl(new Impl) {
    m_pImpl->logger = logger;
    m_pImpl->appender = std::make_shared<detail::CaptureAppender>();
    if (logger) {
        // Null when the logger inherits its level; handing null back to setLevel restores the
        // inheritance.
        m_pImpl->oldLevel = logger->getLevel();
        logger->setLevel(log4cxx::Level::getDebug());
        logger->addAppender(m_pImpl->appender);
    }
}

// Captures of one logger must end in reverse order of creation, since each puts back the level it
// found.
CLogCapture::~CLogCapture() {
    try {
        if (m_pImpl->logger) {
            m_pImpl->logger->removeAppender(m_pImpl->appender);
            m_pImpl->logger->setLevel(m_pImpl->oldLevel);
        }
    } catch (...) {
    }
    delete m_pImpl;
}

std::vector<CapturedLog> CLogCapture::lines() const { return m_pImpl->appender->lines(); }

namespace {
// "[0x...] " or "[0] " (a null address) at the start of a message.
size_t addressPrefixLength(const std::string& message) {
    if (message.size() < 4 || message[0] != '[') return 0;
    // For "[0x1f] [op] text" the bracket closes at index 5, so 7 is returned and "[op] text"
    // remains; "[worker] text" gives 0 and stays whole.
    size_t close = message.find("] ");
    if (close == std::string::npos) return 0;
    std::string inner = message.substr(1, close - 1);
    if (inner == "0") return close + 2;
    if (inner.size() < 3 || inner.compare(0, 2, "0x") != 0) return 0;
    for (size_t i = 2; i < inner.size(); ++i) {
        char c = inner[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return 0;
    }
    return close + 2;
}
}  // namespace

std::vector<std::string> CLogCapture::messages() const {
    std::vector<std::string> out;
    for (const CapturedLog& line : lines()) out.push_back(line.message.substr(addressPrefixLength(line.message)));
    return out;
}

void CLogCapture::clear() { m_pImpl->appender->clear(); }

}  // namespace utils
