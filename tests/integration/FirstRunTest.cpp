// A newcomer's first run: what `make run` builds, and what the install step
// of the Makefile (cmake/install-deps.sh) prints, with apt and dpkg stood in
// for by scripts of a test folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Shipped.h"

namespace {

namespace fs = std::filesystem;

// Splits at newlines. A closing newline adds no empty last entry, a blank line in the middle stays
// as one, and an empty text gives an empty list.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::string sourceRoot() { return fs::path(pqit::shippedServiceFolder()).parent_path().string(); }

// The `cmake --build` lines that `make -n TARGET` would run.
std::vector<std::string> buildLines(const std::string& target, const std::string& folder) {
    // BUILD on make's command line overrides the Makefile's own value, so the printed commands
    // name a build folder inside the caller's temporary folder and not one a developer already
    // has.
    pqit::RunResult r = pqit::runProgram("/usr/bin/make", {"-n", "-C", sourceRoot(), target, "BUILD=" + folder + "/b"},
                                         "", folder);
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
    // returning a vector cannot do.
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> builds;
    for (const std::string& line : linesOf(r.out))
        if (line.find("cmake --build") != std::string::npos) builds.push_back(line);
    return builds;
}

TEST(FirstRun, MakeRunBuildsTheLibraryAndTheExampleHostOnlyAndMakeTestBuildsEverything) {
    pqit::TempFolder folder;
    const std::vector<std::string> run = buildLines("run", folder.path());
    ASSERT_EQ(run.size(), 1u) << ::testing::PrintToString(run);
    EXPECT_NE(run[0].find("--target pqexample"), std::string::npos) << run[0];
    const std::vector<std::string> test = buildLines("test-plain", folder.path());
    ASSERT_EQ(test.size(), 1u) << ::testing::PrintToString(test);
    EXPECT_EQ(test[0].find("--target"), std::string::npos) << test[0];
}

class InstallDeps : public ::testing::Test {
protected:
    void SetUp() override {
        // dpkg-query: every package installed but those of STUB_MISSING; apt:
        // many lines of its own, failing on a package of STUB_FAIL; root.
        m_strStubs = m_temp.path() + "/stubs";
        script("dpkg-query", "for p; do last=$p; done\n"
                             "case \" $STUB_MISSING \" in *\" $last \"*) exit 1 ;; esac\n"
                             "printf 'install ok installed'\n");
        script("apt-get", "i=0; while [ $i -lt 300 ]; do echo \"apt progress $i\"; i=$((i+1)); done\n"
                          "for p; do case \" $STUB_FAIL \" in *\" $p \"*) echo \"E: cannot install $p\" >&2; exit 100 ;; esac; done\n");
        script("id", "echo 0\n");
        m_strLog = m_temp.path() + "/apt.log";
    }
    void script(const std::string& name, const std::string& body) {
        const std::string path = m_strStubs + "/" + name;
        pqit::writeFile(path, "#!/bin/sh\n" + body);
        // Without its execute permission the file would be passed over by the PATH search.
        fs::permissions(path, fs::perms::owner_all);
    }
    pqit::RunResult install(const std::string& missing, const std::string& failing) {
        // env adds these settings to the inherited environment for this run alone. The stubs
        // folder comes first in PATH, so its dpkg-query, apt-get and id win over the system's, and
        // other commands are still found.
        return pqit::runProgram("/usr/bin/env",
                                {"PATH=" + m_strStubs + ":/usr/bin:/bin", "STUB_MISSING=" + missing,
                                 "STUB_FAIL=" + failing, "PQ_DEPS_LOG=" + m_strLog, "/bin/sh",
                                 sourceRoot() + "/cmake/install-deps.sh"},
                                "", m_temp.path());
    }

    pqit::TempFolder m_temp;
    std::string m_strStubs;
    std::string m_strLog;
};

TEST_F(InstallDeps, PrintsOneLinePerPackageSetAndLogsAptsOutput) {
    // The set names are the "## " headings of the list, in file order; rfind at position 0 is a
    // starts-with test, and "## service scripts" gives "service scripts".
    std::vector<std::string> sets;
    for (const std::string& line : linesOf(pqit::readFile(sourceRoot() + "/cmake/packages.txt")))
        if (line.rfind("## ", 0) == 0) sets.push_back(line.substr(3));
    ASSERT_GE(sets.size(), 3u);

    pqit::RunResult r = install("lua-iconv clang", "");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> expected;
    // lua-iconv and clang are the two packages reported missing, so just their sets say installed.
    // Comparing the whole output also shows that none of apt's lines got into it.
    for (const std::string& set : sets) {
        std::string line = "packages: " + set + ": already installed";
        if (set == "service scripts") line = "packages: service scripts: installed lua-iconv";
        if (set == "fuzzing and sanitizers") line = "packages: fuzzing and sanitizers: installed clang";
        expected.push_back(line);
    }
    EXPECT_EQ(linesOf(r.out), expected);
    // 299 is the last line the apt-get stub prints, so the log holds a run's output to its end.
    EXPECT_NE(pqit::readFile(m_strLog).find("apt progress 299"), std::string::npos);

    // Nothing missing: nothing to say.
    r = install("", "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
}

TEST_F(InstallDeps, AFailureNamesTheLogThatHoldsAptsOutput) {
    pqit::RunResult r = install("lua-iconv clang", "clang");
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out.find("apt progress"), std::string::npos) << r.out;
    // The exact text also proves that apt's own error line stays out of standard error.
    EXPECT_EQ(r.err, "packages: fuzzing and sanitizers: installing clang failed; apt's output is in " + m_strLog + "\n");
    EXPECT_NE(pqit::readFile(m_strLog).find("E: cannot install clang"), std::string::npos);
}

}  // namespace

namespace {

// The README's "Real output": the commands of its `printf` line answered by
// the example host on a copy of the service folder, with the copy's path
// shown relative to it as the README shows it, are the README's lines (the
// start-up time apart).
TEST(FirstRun, TheReadmesRealOutputIsWhatTheHostPrints) {
    const std::vector<std::string> readme = linesOf(pqit::readFile(sourceRoot() + "/README.md"));
    size_t at = 0;
    while (at < readme.size() && readme[at].find("    $ printf '") != 0) ++at;
    ASSERT_LT(at, readme.size()) << "no printf line in README.md";
    const std::string& command = readme[at];
    const size_t begin = command.find('\'') + 1, end = command.find('\'', begin);
    std::string input = command.substr(begin, end - begin);
    // The README writes a line end as a backslash and an n, which printf would turn into a
    // newline; this does the same. Other escapes stay as they are.
    for (size_t p; (p = input.find("\\n")) != std::string::npos;) input.replace(p, 2, "\n");
    std::vector<std::string> shown;
    // The shown output ends at the first line indented by less than four spaces, a blank line
    // included.
    for (size_t i = at + 1; i < readme.size() && readme[i].rfind("    ", 0) == 0; ++i) {
        if (readme[i] == "    ...") continue;  // the build's lines
        shown.push_back(readme[i].substr(4));
    }

    pqit::TempFolder folder;
    const std::string checkout = folder.path() + "/checkout";
    const std::string shipped = pqit::shippedServiceFolder();
    fs::create_directories(checkout + "/service/data");
    for (const char* part : {"config", "luaScripts", "sql"})
        fs::copy(shipped + "/" + part, checkout + "/service/" + part, fs::copy_options::recursive);
    fs::create_directories(checkout + "/service/bin");
    // Copies these two files alone, so anything else in the shipped data folder has no part in the
    // output.
    for (const char* file : {"instruments.tsv", "markets.tsv"})
        fs::copy(shipped + "/data/" + file, checkout + "/service/data/" + file);
    pqit::RunResult r =
        pqit::runProgram(pqit::exampleBinary(), {"--service", checkout + "/service"}, input, checkout + "/service/bin");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> printed;
    for (std::string line : linesOf(r.out)) {
        for (size_t p; (p = line.find(checkout + "/")) != std::string::npos;) line.erase(p, checkout.size() + 1);
        printed.push_back(line);
    }
    ASSERT_EQ(printed.size(), shown.size()) << r.out;
    const std::string timing = "# started in ";
    for (size_t i = 0; i < printed.size(); ++i) {
        // The time differs from run to run, so these lines are compared from " ms:" on; without
        // that text substr throws and the test fails.
        if (printed[i].rfind(timing, 0) == 0 && shown[i].rfind(timing, 0) == 0) {
            EXPECT_EQ(printed[i].substr(printed[i].find(" ms:")), shown[i].substr(shown[i].find(" ms:")));
            continue;
        }
        EXPECT_EQ(printed[i], shown[i]);
    }
}

}  // namespace
