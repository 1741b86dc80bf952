#pragma once
// What the integration tests need of the shipped project: the service
// folder, its sample data, the example host binary, and running it.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pqit {

// The source tree's service folder (service/ of the project).
std::string shippedServiceFolder();
// The example host binary of this build (<build>/service/pqexample).
std::string exampleBinary();

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);

// A fresh temporary folder, removed by the destructor.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return m_strPath; }

private:
    std::string m_strPath;
};

struct RunResult {
    int status = -1;  // exit status, -1 when the process did not exit normally
    std::string out;
    std::string err;
    std::vector<std::string> lines() const;          // lines of `out` without the '#' summary lines
    std::vector<std::string> summaryLines() const;   // the '#' lines of `out`
};

// Runs `binary` with `args`, standard input `input`, from the folder `cwd`,
// with leak detection of the sanitizers turned off (the services' Lua states
// live as long as the process).
RunResult runProgram(const std::string& binary, const std::vector<std::string>& args, const std::string& input,
                     const std::string& cwd);

// The database the example host tests give the host. By default an SQLite
// file of the test's own folder; a test program may serve the same tests from
// another backend by replacing it before the tests run.
struct HostBackend {
    std::string driver = "SQLite3";  // "SQLite3" or "MySQL"
    // The text of a settings file for a test folder; empty when the backend
    // is not available (the tests then skip).
    std::function<std::string(const std::string& folder)> settings = [](const std::string&) {
        return std::string("driver = SQLite3\ndatabase = sample.db\n");
    };
};
HostBackend& hostBackend();

// The cells of a tab-separated line.
std::vector<std::string> cells(const std::string& line);

// The sample instrument file as (market, code) -> name, in file order too,
// with every cell by column name.
struct SampleInstruments {
    std::map<std::pair<std::string, std::string>, std::string> names;
    std::vector<std::pair<std::string, std::string>> order;
    std::map<std::pair<std::string, std::string>, std::map<std::string, std::string>> fields;
    // The cell of an instrument's column; empty when either is unknown.
    std::string field(const std::pair<std::string, std::string>& key, const std::string& column) const;
};
SampleInstruments readSampleInstruments(const std::string& path);

}  // namespace pqit
