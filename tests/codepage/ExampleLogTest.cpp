// The example host's log lines under a UTF-8 process locale: no byte of a
// name is lost, and a person at the terminal reads the names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/ServiceFolder.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ExampleLog, NamesReachTheTerminalUnderAUtf8Locale) {
    // This program is <build>/tests/test_codepage; the host is <build>/service/pqexample.
    const fs::path binary = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "service" / "pqexample";
    ASSERT_TRUE(fs::exists(binary)) << "the example host is not built: " << binary;
    pqtest::ServiceFolder folder;  // a working folder of its own, with its own database
    folder.writeFile("pq.conf", "driver = SQLite3\ndatabase = sample.db\n");
    const std::string err = folder.root() + "/err";
    const std::string command = "LC_ALL=C.UTF-8 LANG=C.UTF-8 ASAN_OPTIONS=detect_leaks=0 '" + binary.string() +
                                "' --settings '" + folder.root() + "/pq.conf' --log info list >/dev/null 2>'" + err +
                                "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << readAll(err);
    const std::string log = readAll(err);
    // An instrument name of the instrument file and a category name that the
    // catalogue keeps in the host's code page.
    EXPECT_NE(log.find("InstrumentName=50ETF购9月2250,"), std::string::npos);
    EXPECT_NE(log.find("strCategoryName:核心池非禁投"), std::string::npos);
    EXPECT_EQ(log.find("???"), std::string::npos);
}

}  // namespace
