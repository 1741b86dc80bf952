/*
 * Sends lines through the logging macros and functions and compares what a CLogCapture in scope
 * collected: prefix, level, source location and the bytes of non-ASCII text. Two tests redirect
 * standard error instead, to see what the console appender writes. Logger level, enabled switch
 * and root appenders outlive a single test, so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <thread>

#include "host/utils/Log.h"
#include "host/utils/LogCapture.h"
#include "host/utils/Text.h"
#include "host/utils/Time.h"
#include "tests/support/ServiceFolder.h"

namespace {

// The logging calls sit in member functions because the line PQ_LOG writes starts with the address
// of the logging object.
struct Sample {
    void log(int n) { PQ_LOG(utils::LOG_INFO, "pqservice::Sample::log", "count=%1% name=%2%", n, "x"); }
    void bad() { PQ_LOG(utils::LOG_ERROR, "pqservice::Sample::bad", "needs two %1% %2%", 1); }
};

class LogTest : public ::testing::Test {
protected:
    // gtest calls this even after a fatal assertion has ended the test body early, so the reset is
    // not skipped.
    void TearDown() override { pqtest::resetHost(); }
};

TEST_F(LogTest, LineFormAndLocation) {
    utils::CLogCapture capture;
    Sample s;
    s.log(3);
    std::vector<utils::CapturedLog> lines = capture.lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(utils::LOG_INFO, lines[0].level);
    // lines() keeps the address bracket, while messages() below drops it, so most comparisons need
    // not know where the object lives.
    EXPECT_EQ("[" + utils::addressText(&s) + "] [pqservice::Sample::log] count=3 name=x", lines[0].message);
    EXPECT_NE(std::string::npos, lines[0].file.find("LogTest.cpp"));
    // The captured function carries the parameter list, unlike the operation name that was passed
    // to the macro.
    EXPECT_NE(std::string::npos, lines[0].function.find("Sample::log(int)"));
    EXPECT_GT(lines[0].line, 0);
    EXPECT_EQ((std::vector<std::string>{"[pqservice::Sample::log] count=3 name=x"}), capture.messages());
    EXPECT_EQ("0x", utils::addressText(&s).substr(0, 2));
}

TEST_F(LogTest, BadArgumentsLogTheFormatItself) {
    utils::CLogCapture capture;
    Sample().bad();
    ASSERT_EQ(1u, capture.messages().size());
    // One argument for two placeholders loses no line and throws nothing: the format text is
    // logged unexpanded with a suffix. The next check shows that a surplus argument is treated the
    // same way, since "x" has no placeholder at all.
    EXPECT_EQ("[pqservice::Sample::bad] needs two %1% %2% (bad log arguments)", capture.messages()[0]);
    EXPECT_EQ("x (bad log arguments)", utils::formatMessage("x", 1));
    EXPECT_EQ("a 1 b", utils::formatMessage("a %1% b", 1));
}

TEST_F(LogTest, NothingIsWrittenWhenDisabledOrBelowTheLevel) {
    {
        utils::CLogCapture capture;
        // The switch comes before the level: even LOG_ERROR is refused, for the macro and for the
        // printf-style call alike.
        utils::CLogCenter::instance()->setLogEnabled(false);
        EXPECT_FALSE(utils::logAccepts(utils::LOG_ERROR));
        Sample().log(1);
        pqStdLogNew(g_PQStdLogger, utils::LOG_ERROR, "x %d", 1);
        EXPECT_TRUE(capture.lines().empty());
        utils::CLogCenter::instance()->setLogEnabled(true);
        // DEBUG passes here because the capture is still alive and holds the logger at DEBUG.
        EXPECT_TRUE(utils::logAccepts(utils::LOG_DEBUG));
    }
    // Read after the block, once the capture has given back the logger's own level; inside it this
    // would save the raised one.
    log4cxx::LevelPtr old = g_PQStdLogger->getLevel();
    g_PQStdLogger->setLevel(log4cxx::Level::getError());
    EXPECT_FALSE(utils::logAccepts(utils::LOG_WARN));
    EXPECT_TRUE(utils::logAccepts(utils::LOG_ERROR));
    g_PQStdLogger->setLevel(old);
}

TEST_F(LogTest, CaptureRaisesTheLevelToDebugAndRestoresIt) {
    log4cxx::LevelPtr old = g_PQStdLogger->getLevel();
    g_PQStdLogger->setLevel(log4cxx::Level::getError());
    {
        utils::CLogCapture capture;
        EXPECT_TRUE(utils::logAccepts(utils::LOG_DEBUG));
        PQ_LOG_SELF(nullptr, utils::LOG_DEBUG, "op", "d");
        ASSERT_EQ(1u, capture.lines().size());
        // A null object pointer is printed as a plain 0, without the 0x that begins a real
        // address.
        EXPECT_EQ("[0] [op] d", capture.lines()[0].message);
        EXPECT_EQ("[op] d", capture.messages()[0]);
        capture.clear();
        EXPECT_TRUE(capture.lines().empty());
    }
    // The capture is gone, so ERROR is in force again and DEBUG is refused.
    EXPECT_FALSE(utils::logAccepts(utils::LOG_DEBUG));
    g_PQStdLogger->setLevel(old);
}

TEST_F(LogTest, PrintfStyleAndAsyncLines) {
    utils::CLogCapture capture;
    pqStdLogNew(g_PQStdLogger, utils::LOG_WARN, "value %d of %s", 7, "x");
    // An empty logger pointer still gives a captured line, and 1000 characters come through uncut.
    pqStdLogNew(log4cxx::LoggerPtr(), utils::LOG_ERROR, "%s", std::string(1000, 'y').c_str());
    utils::CLogCenter::instance()->asyncLog(utils::LOG_INFO, "plain");
    std::vector<utils::CapturedLog> lines = capture.lines();
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("value 7 of x", lines[0].message);
    EXPECT_EQ(utils::LOG_WARN, lines[0].level);
    // The printf-style call records no source location: the file is empty and the line is 0.
    EXPECT_EQ("", lines[0].file);
    EXPECT_EQ(0, lines[0].line);
    EXPECT_EQ(std::string(1000, 'y'), lines[1].message);
    EXPECT_EQ("plain", lines[2].message);
}

TEST_F(LogTest, ProgressLinesSyncAndAsync) {
    utils::CLogCapture capture;
    PQ_LOG_PROGRESS(utils::LOG_INFO, "took %1% ms", 5);
    utils::setThreadName("worker");
    // From here a progress line gets the thread name and the time in front; the one logged before
    // was the bare text.
    utils::CLogCenter::instance()->setAsyncLog(true);
    PQ_LOG_PROGRESS(utils::LOG_INFO, "took %1% ms", 6);
    std::vector<std::string> messages = capture.messages();
    ASSERT_EQ(2u, messages.size());
    EXPECT_EQ("took 5 ms", messages[0]);
    // "[worker] [yyyy-mm-dd hh:mm:ss.mmm] took 6 ms": the thread bracket stays.
    ASSERT_EQ(std::string("[worker] [yyyy-mm-dd hh:mm:ss.mmm] took 6 ms").size(), messages[1].size());
    // The digits vary, so only fixed places are compared. The time takes 23 characters from index
    // 10, which puts its first colon at 10 + 13 = 23, its point at 10 + 19 = 29 and the closing
    // bracket at 33.
    EXPECT_EQ("[worker] [", messages[1].substr(0, 10));
    EXPECT_EQ("] took 6 ms", messages[1].substr(33));
    EXPECT_EQ(':', messages[1][23]);
    EXPECT_EQ('.', messages[1][29]);
    utils::setThreadName("");
}

// The plug-in's texts are UTF-8 (or the host's code page): every way into
// the log keeps their bytes whatever the process locale (tests run in "C").
TEST_F(LogTest, NonAsciiTextKeepsItsBytes) {
    const std::string utf8 = "\xe6\xb5\xa6\xe5\x8f\x91\xe9\x93\xb6\xe8\xa1\x8c";  // UTF-8 "浦发银行"
    const std::string gbk = "\xc6\xd6\xb7\xa2";  // GBK bytes, not UTF-8
    utils::CLogCapture capture;
    PQ_LOG_SELF(nullptr, utils::LOG_INFO, "op", "name=%1%", utf8);
    PQ_LOG_SELF(nullptr, utils::LOG_INFO, "op", "name=%1%", gbk);
    pqStdLogNew(g_PQStdLogger, utils::LOG_WARN, "name=%s", utf8.c_str());
    utils::CLogCenter::instance()->asyncLog(utils::LOG_INFO, utf8);
    PQ_LOG_PROGRESS(utils::LOG_INFO, "%1%", utf8);
    EXPECT_EQ(capture.messages(), (std::vector<std::string>{"[op] name=" + utf8, "[op] name=" + gbk, "name=" + utf8,
                                                            utf8, utf8}));
}

// Without a log4cxx configuration the stand-in's console appender writes the
// line to standard error with the message's bytes as they are.
TEST_F(LogTest, UnconfiguredConsoleLineKeepsItsBytes) {
    // No capture is made in this test: one would let the logger accept DEBUG, while the INFO line
    // below is expected to be held back.
    log4cxx::AppenderList appenders = log4cxx::Logger::getRootLogger()->getAllAppenders();
    if (appenders.size() != 1 || appenders[0]->getClass().getName() != "StderrBytesAppender")
        GTEST_SKIP() << "a log4cxx configuration is in effect";
    const std::string text = "\xe6\xb5\xa6\xe5\x8f\x91 \xc6\xd6";  // UTF-8, then GBK bytes
    ::testing::internal::CaptureStderr();
    PQ_LOG_SELF(nullptr, utils::LOG_WARN, "op", "name=%1%", text);
    PQ_LOG_SELF(nullptr, utils::LOG_INFO, "op", "below the threshold");
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find(" WARN  [0] [op] name=" + text + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("below the threshold"), std::string::npos) << out;
}

// The example host's console appender: the bytes as they are, or, for a
// terminal, the host's GBK texts shown in UTF-8 beside UTF-8 ones.
TEST_F(LogTest, StderrAppenderWritesTheBytesOrShowsThemInUtf8) {
    const std::string utf8 = "50ETF购9月";
    const std::string gbk = "\xba\xcb\xd0\xc4\xb3\xd8\xb7\xc7\xbd\xfb\xcd\xb6";  // GBK "核心池非禁投"
    // The second byte of the first character is 0x5c, an ASCII backslash. A conversion that did
    // not take GBK bytes in pairs would leave a stray backslash in the text.
    const std::string gbkBackslash = "\xd5\x5c\xd0\xc5";  // GBK "誠信"
    log4cxx::LoggerPtr root = log4cxx::Logger::getRootLogger();
    // Holds the root's appenders while the loop swaps in its own; the shared pointers keep them
    // alive until they are added again.
    const log4cxx::AppenderList saved = root->getAllAppenders();
    for (const bool display : {false, true}) {
        root->removeAllAppenders();
        root->addAppender(utils::makeStderrAppender("%-5p %m%n", display));
        ::testing::internal::CaptureStderr();
        PQ_LOG_SELF(nullptr, utils::LOG_WARN, "op", "%1% %2% %3%", utf8, gbk, gbkBackslash);
        const std::string out = ::testing::internal::GetCapturedStderr();
        const std::string shown =
            display ? utf8 + " 核心池非禁投 誠信" : utf8 + " " + gbk + " " + gbkBackslash;
        // %-5p pads WARN to five characters, hence the two spaces after it.
        EXPECT_EQ(out, "WARN  [0] [op] " + shown + "\n") << display;
    }
    root->removeAllAppenders();
    for (const log4cxx::AppenderPtr& appender : saved) root->addAppender(appender);
    EXPECT_EQ(utils::displayUtf8(utf8), utf8);
    // 0xff begins no character in UTF-8 or GBK, so it is passed through as it is, and the GBK text
    // right after it is still converted.
    EXPECT_EQ(utils::displayUtf8("a\xff" + gbk), "a\xff核心池非禁投");
}

TEST_F(LogTest, CaptureCollectsLinesOfManyThreads) {
    utils::CLogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 100; ++i) PQ_LOG_SELF(nullptr, utils::LOG_INFO, "op", "%1%", i);
        });
    for (std::thread& t : threads) t.join();
    // Counted after the joins, so the number is exact: 4 threads of 100 lines. Fewer would mean
    // that lines logged at the same time were lost.
    EXPECT_EQ(400u, capture.lines().size());
}

}  // namespace
