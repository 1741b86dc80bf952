// The example host on SQLite and on the private MariaDB server: the same
// command list gives the same answers line by line, and the checks of the
// sample data hold on the server too.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "Backends.h"
#include "MariaDbServer.h"
#include "tests/integration/Shipped.h"

namespace pqmaria {
namespace {

// The test that runs this list compares the two backends with each other, so a command can be
// added without writing down its answer. It must not make the host print to its error stream or
// exit with a status other than 0, since that test requires both to stay clean.
const char* const kCommands =
    "in SH 600000 10001\nin SH 600000 70001\nin SH 600000 40001\nin SHFE cu2409 2101\nin SH 019601 160001\n"
    "in SHO 10007001 50001\nin SH 600000 100008\nin SH 019601 120001\nin SH 600000 50002\nin SZ 000001 20003\n"
    "items 160001\nitems 160001 SZ\nitems 10001\nitems 50002 SH\ncategory 10001\ncategory 70001\ncategory 60001\n"
    "categories 019601\ncategories 600000\nbond 019601\nbond BANK 240003\nbond BANK 240001\nbond SH 122000\n"
    "ah SH 601000\nah HK 00001\ndetail SH 600000\nstrategy 3\nstrategy 9\nlist\n";

// Only the service folder and the settings file come from the backend. The instruments and markets
// files are the shipped ones for either backend, so a difference between two runs points at the
// database. The input goes in as one block and the call returns with the collected result, unlike
// HostProcess, which talks to a running host.
pqit::RunResult runHost(ServiceOnBackend& service, const std::string& input) {
    const std::string shipped = pqit::shippedServiceFolder();
    return pqit::runProgram(pqit::exampleBinary(),
                            {"--service", service.root(), "--settings", service.settingsFile(), "--instruments",
                             shipped + "/data/instruments.tsv", "--markets", shipped + "/data/markets.tsv"},
                            input, service.root());
}

// The example host as a process that reads one command at a time, so that
// the server can be stopped and started between commands.
class HostProcess {
public:
    // Starts the host with pipes on its standard input and output, and its error stream in the
    // file errPath. The parent keeps one end of each pipe and closes the other two, because an end
    // left open here would hide the end of the stream from the reader.
    HostProcess(const std::vector<std::string>& args, const std::string& cwd, const std::string& errPath) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe");
        std::vector<std::string> argStore = {pqit::exampleBinary()};
        argStore.insert(argStore.end(), args.begin(), args.end());
        m_pid = ::fork();
        if (m_pid < 0) throw std::runtime_error("fork");
        if (m_pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            // Opened before the change of folder, so a relative errPath is taken from the folder
            // of the test program, not from cwd.
            int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0) ::dup2(err, 2);
            ::close(in[1]);
            ::close(out[0]);
            // The child leaves with _exit, not exit, so that it does not flush output buffers or
            // run exit handlers copied from the test program. Status 126 means the folder could
            // not be entered, 127 that the program could not be run.
            if (::chdir(cwd.c_str()) != 0) ::_exit(126);
            // The pointers refer to the strings in argStore, which must stay unchanged until
            // execv. The null pointer at the end is what tells execv where the arguments stop.
            std::vector<char*> argv;
            for (std::string& a : argStore) argv.push_back(&a[0]);
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
    }
    ~HostProcess() { finish(); }
    // Ends its input and waits for it: its exit status, -1 when it did not
    // exit normally.
    int finish() {
        // Closing the write end is what gives the host its end of input. It has to come before
        // waitpid, or a host still reading commands would never end and the wait would block.
        // Setting the descriptors to -1 keeps the destructor, which calls this again, from closing
        // numbers that may have been reused.
        if (m_in >= 0) ::close(m_in);
        if (m_out >= 0) ::close(m_out);
        m_in = m_out = -1;
        int status = 0;
        if (m_pid > 0 && ::waitpid(m_pid, &status, 0) < 0) ::kill(m_pid, SIGKILL);
        m_pid = -1;
        // A host that calls exit(1) gives 1 here. One that was killed by a signal gives -1, so a
        // crash cannot be taken for an ordinary exit status.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Sends one command without waiting for an answer.
    void send(const std::string& command) {
        // The host reads whole lines, so the newline completes the command. The answers stay in
        // the pipe or in m_buffer until linesUntil or ask takes them, in the order in which the
        // host wrote them.
        const std::string line = command + "\n";
        if (::write(m_in, line.data(), line.size()) != static_cast<ssize_t>(line.size())) m_bSendFailed = true;
    }
    // The answer lines up to and including `last` (at most `limit` lines).
    std::vector<std::string> linesUntil(const std::string& last, size_t limit = 100) {
        // Meant for commands that answer with several lines or with none: send them, then send one
        // with a known answer and read up to that. The marker must match a whole line. When the
        // host falls silent, "(no answer)" is the last element, so a caller can tell this from a
        // complete reply by looking at back().
        std::vector<std::string> lines;
        while (lines.size() < limit) {
            lines.push_back(nextLine());
            if (lines.back() == last || lines.back() == "(no answer)") break;
        }
        return lines;
    }
    // Sends one command and returns the next answer line (the start-up
    // summary lines skipped); "(no answer)" when none comes within the wait.
    std::string ask(const std::string& command) {
        // Takes just one line. If a command answers with more, the rest stays queued and would be
        // returned as the answer to the next question; use send and linesUntil for such commands.
        const std::string line = command + "\n";
        if (::write(m_in, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "(not sent)";
        return nextLine();
    }

private:
    // Returns the next complete line that does not start with '#', without its newline. Text after
    // the last newline stays in m_buffer for the next call. For example, a chunk "# x\nSH\t6" has
    // its first line dropped, and "SH\t6" waits until the rest of that line arrives.
    std::string nextLine() {
        // The deadline covers the whole call, not a single read, so a host that keeps printing
        // summary lines or fragments cannot stretch the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (true) {
            size_t eol;
            // Buffered lines are used up before polling. One read may bring several lines, and
            // polling first could wait for output although the answer is already here.
            while ((eol = m_buffer.find('\n')) != std::string::npos) {
                std::string line = m_buffer.substr(0, eol);
                m_buffer.erase(0, eol + 1);
                if (line.empty() || line[0] != '#') return line;
            }
            pollfd p{m_out, POLLIN, 0};
            // The time left is worked out anew for each poll, in the milliseconds that poll
            // expects: 20 seconds after the start it is about 40000.
            const int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                    .count());
            if (left <= 0 || ::poll(&p, 1, left) <= 0) return "(no answer)";
            char chunk[4096];
            const ssize_t n = ::read(m_out, chunk, sizeof chunk);
            // Zero means that the host closed its output, for instance because it ended. That is
            // reported at once instead of waiting for the deadline.
            if (n <= 0) return "(no answer)";
            m_buffer.append(chunk, static_cast<size_t>(n));
        }
    }
    pid_t m_pid = -1;
    int m_in = -1, m_out = -1;
    bool m_bSendFailed = false;
    std::string m_buffer;
};

TEST(ExampleHostOnBothBackends, AnswersFromMemoryWhileTheServerIsAwayAndFromItAgainWhenItIsBack) {
    PQ_REQUIRE_SERVER();
    ServiceOnBackend maria(Backend::MariaDB);
    const std::string shipped = pqit::shippedServiceFolder(), errPath = maria.root() + "/host.err";
    // The server runs again for the tests after this one, whatever happens here.
    struct Restart {
        // The destructor also runs when an ASSERT returns early or an exception leaves the test.
        // It swallows errors because an exception escaping a destructor would end the whole test
        // program. As maria is declared earlier, it is destroyed after this, when the restart has
        // been tried.
        ~Restart() {
            try {
                if (server() && !server()->running()) server()->start();
            } catch (...) {
            }
        }
    } restart;
    {
        HostProcess host({"--service", maria.root(), "--settings", maria.settingsFile(), "--instruments",
                          shipped + "/data/instruments.tsv", "--markets", shipped + "/data/markets.tsv"},
                         maria.root(), errPath);
        // Waiting for this answer makes sure that the host is up and reading commands before the
        // server is stopped.
        EXPECT_EQ(host.ask("strategy 1"), "1\tSTG-ALPHA-001");
        server()->stop();
        EXPECT_EQ(host.ask("in SH 600000 10001"), "SH\t600000\t东方宏软件\t10001\t核心股票池\tyes");
        EXPECT_EQ(host.ask("in SH 600000 70001"), "SH\t600000\t东方宏软件\t70001\t核心池非禁投\tyes");
        EXPECT_EQ(host.ask("in SH 019601 160001"), "SH\t019601\t22国债01\t160001\t债项评级AAA\tyes");
        EXPECT_EQ(host.ask("category 10001"), "10001\t核心股票池\t0\t0");
        EXPECT_EQ(host.ask("detail SH 600000"), "SH\t600000\t东方宏软件\tI65\t软件和信息技术服务业");
        // What needs the database could not be read: no answer ("-" is for
        // no value), an error line, and the exit status tells.
        host.send("strategy 2");
        // The unanswered strategy command prints no line, so ask would wait out its full time on
        // it. The category command is known to answer from memory and serves as the end marker for
        // the three.
        host.send("bond SH 122000");
        host.send("category 10001");
        const std::vector<std::string> bond = host.linesUntil("10001\t核心股票池\t0\t0");
        ASSERT_FALSE(bond.empty());
        // The first line read belongs to the bond command, which shows that strategy 2 put nothing
        // on the output. The name comes from the instruments file, so it is there without the
        // server.
        EXPECT_EQ(bond.front(), "SH\t122000\t" + pqit::readSampleInstruments(shipped + "/data/instruments.tsv")
                                                     .names.at({"SH", "122000"}));
        for (const std::string& line : bond) {
            EXPECT_NE(line.rfind("2\t", 0), 0u) << line;
            EXPECT_NE(line, "remaining years\t-");
            EXPECT_NE(line, "issue\t-");
        }
        EXPECT_EQ(bond.back(), "10001\t核心股票池\t0\t0");
        server()->start();
        // Strategy 3 is asked for the first time, while strategy 2 failed during the outage. Its
        // right answer now shows that the host did not keep the failure as a result.
        EXPECT_EQ(host.ask("strategy 3"), "3\t量化对冲3号");
        EXPECT_EQ(host.ask("strategy 2"), "2\tSTG-HEDGE-002");
        host.send("quit");
        // The status is 1 although the last commands succeeded: the earlier failures still count
        // at the end.
        EXPECT_EQ(host.finish(), 1);
    }
    // Read after the inner block, when the host has ended and its error file is complete.
    const std::string err = pqit::readFile(errPath);
    EXPECT_NE(err.find("error: strategy 2: the strategy id could not be read (the log says why)\n"), std::string::npos)
        << err;
    EXPECT_NE(err.find("error: bond SH 122000: the remaining years could not be read (the log says why)\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("error: bond SH 122000: the issue could not be read (the log says why)\n"), std::string::npos)
        << err;
    EXPECT_NE(err.find("ERROR"), std::string::npos) << err;
    EXPECT_NE(err.find("cannot open the database MySQL 127.0.0.1:" + std::to_string(maria.conf().m_nPort)),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find(MariaDbServer::password()), std::string::npos);
}

TEST(ExampleHostOnBothBackends, TheSameCommandsGiveTheSameAnswersLineByLine) {
    PQ_REQUIRE_SERVER();
    ServiceOnBackend sqlite(Backend::SQLite), maria(Backend::MariaDB);
    pqit::RunResult a = runHost(sqlite, kCommands), b = runHost(maria, kCommands);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    // Nothing at WARN or above on either.
    EXPECT_EQ(a.err, "");
    EXPECT_EQ(b.err, "");
    std::vector<std::string> la = a.lines(), lb = b.lines();
    // A lower bound, so that two short or empty outputs cannot pass as equal.
    ASSERT_GT(la.size(), 500u);
    // Runs to the end of the longer output. A line that one side lacks shows up as "(none)"
    // against the other side's text, instead of being skipped or read out of range.
    for (size_t i = 0; i < la.size() || i < lb.size(); ++i)
        EXPECT_EQ(i < la.size() ? la[i] : "(none)", i < lb.size() ? lb[i] : "(none)") << "line " << i + 1;
    // The summary: the same counts; the database line names each backend.
    std::vector<std::string> sa = a.summaryLines(), sb = b.summaryLines();
    ASSERT_EQ(sa.size(), 4u);
    ASSERT_EQ(sb.size(), 4u);
    EXPECT_EQ(sa[0], sb[0]);
    EXPECT_EQ(sb[1], "# database MySQL 127.0.0.1:" + std::to_string(maria.conf().m_nPort) + "/" +
                         maria.conf().m_strDatabase);
    EXPECT_EQ(sa[2], sb[2]);
    // The start-up time differs from run to run, so it is cut out on both sides: "started in 12
    // ms" and "started in 340 ms" both become nothing, and the rest of the line must agree.
    const std::regex timing("started in [0-9]+ ms");
    EXPECT_EQ(std::regex_replace(sa[3], timing, ""), std::regex_replace(sb[3], timing, ""));
    EXPECT_EQ(b.out.find(MariaDbServer::password()), std::string::npos);
}

TEST(ExampleHostOnBothBackends, AnswersAsTheSampleDataSaysOnTheServer) {
    PQ_REQUIRE_SERVER();
    ServiceOnBackend maria(Backend::MariaDB);
    pqit::RunResult r = runHost(maria, "in SH 600000 10001\nin SH 600000 70001\nin SH 019601 160001\n"
                                       "bond BANK 240003\nstrategy 3\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = r.lines();
    // Guards the indexed reads and back() below, and stops the test here if the answers are cut
    // short.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "SH\t600000\t东方宏软件\t10001\t核心股票池\tyes");
    EXPECT_EQ(lines[1], "SH\t600000\t东方宏软件\t70001\t核心池非禁投\tyes");
    EXPECT_EQ(lines[2], "SH\t019601\t22国债01\t160001\t债项评级AAA\tyes");
    // NULL figures are no value, not 0.
    for (const char* label : {"remaining years\t-", "duration\t-", "modified duration\t-", "basis point value\t-"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), label), lines.end()) << label;
    EXPECT_EQ(lines.back(), "3\t量化对冲3号");
    // Comparing rfind at position 0 with 0 tests for a prefix, so the text after the semicolon is
    // left open.
    EXPECT_EQ(r.summaryLines().at(2).rfind("# user categories: 1 grouping, 3 logic-grouping, 4 conditional;", 0), 0u);
}

TEST(ExampleHostOnBothBackends, DoesNotStartOnAServerDatabaseItCannotUse) {
    PQ_REQUIRE_SERVER();
    ServiceOnBackend maria(Backend::MariaDB);
    const std::string caseBlind = "pqhostcaseblind";
    // This database gets the full schema, the rows and the grants, so that its collation is what
    // sets it apart from the usable one.
    server()->createDatabase(caseBlind, "utf8mb4_general_ci");
    struct Drop {
        std::string name;
        ~Drop() {
            try {
                // Removes the extra database even when the test throws, so that a later test finds
                // the name free. The checks skip this when there is no running server to ask.
                if (server() && server()->running()) server()->sql("DROP DATABASE IF EXISTS " + name);
            } catch (...) {
            }
        }
    } drop{caseBlind};
    const int port = maria.conf().m_nPort;
    // A free port: the server's own, plus one (nothing listens there).
    struct Case {
        std::string what, password, database, because;
        int port;
    };
    // Each case changes one setting and keeps the others valid, so a refusal can be traced to that
    // setting. The wrong password contains the right one, which lets the search for the password
    // in the output below catch either of them.
    const std::vector<Case> cases = {
        {"a wrong password", std::string("not-") + MariaDbServer::password(), maria.conf().m_strDatabase,
         "Access denied for user 'risk'@'127.0.0.1' (using password: YES)", port},
        {"a wrong port", MariaDbServer::password(), maria.conf().m_strDatabase, "", port + 1},
        {"a case-blind collation", MariaDbServer::password(), caseBlind, "utf8mb4_general_ci", port},
    };
    const std::string shipped = pqit::shippedServiceFolder();
    for (const Case& c : cases) {
        // The same file is overwritten in every round; each run has ended before the next settings
        // are written.
        const std::string settings = maria.root() + "/config/wrong.conf";
        pqit::writeFile(settings, "driver = MySQL\nhost = 127.0.0.1\nport = " + std::to_string(c.port) +
                                      "\nuser = risk\npassword = " + c.password + "\ndatabase = " + c.database + "\n");
        pqit::RunResult r = pqit::runProgram(
            pqit::exampleBinary(),
            {"--service", maria.root(), "--settings", settings, "--instruments", shipped + "/data/instruments.tsv",
             "--markets", shipped + "/data/markets.tsv", "strategy", "3"},
            "", maria.root());
        // One clear error naming the database, the exit status of a host
        // that could not start, and no answer.
        EXPECT_EQ(r.status, 2) << c.what << ": " << r.out << r.err;
        EXPECT_TRUE(r.lines().empty()) << c.what << ": " << r.out;
        // The message must begin with the program's prefix, and the count of one newline below
        // allows no second line, such as a log entry, beside it.
        EXPECT_EQ(r.err.rfind("pqexample: ", 0), 0u) << c.what << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find("MySQL 127.0.0.1:" + std::to_string(c.port) + "/" + c.database), std::string::npos)
            << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.because), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(r.err.find(MariaDbServer::password()), std::string::npos) << c.what;
        EXPECT_EQ(r.out.find(MariaDbServer::password()), std::string::npos) << c.what;
    }
}

}  // namespace
}  // namespace pqmaria
