/*
 * Gives the integration tests their paths, files, temporary folders and a way to run programs. The
 * source root is worked out once before main() and kept as the service folder's path, from which
 * tests reach the shipped files. runProgram puts the child's three standard streams in a
 * TempFolder of its own, waits for the child and reads its output back, so callers get finished
 * text and a status. cells and readSampleInstruments turn tab-separated text into records.
 */
#include "Shipped.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace pqit {

namespace fs = std::filesystem;

namespace {
// The source tree's root. This file is tests/integration/Shipped.cpp of it;
// a compiler cache may compile it under a name relative to the folder it was
// compiled in (unknown here), so a relative name is looked for from the test
// program's folder upwards. Found once, at start, before any test changes
// the working folder.
std::string sourceRoot() {
    const fs::path self = fs::path(__FILE__);
    if (self.is_absolute()) return self.parent_path().parent_path().parent_path().string();
    fs::path inTree;  // the name without its leading "../"
    for (const fs::path& part : self)
        if (part != ".." && part != ".") inTree /= part;
    std::error_code ec;
    // From /src/build/tests the loop tries that folder, /src/build and then /src, and stops where
    // the source file's name is found. The root's parent is the root itself, so without the break
    // below the loop would not end.
    for (fs::path dir = fs::read_symlink("/proc/self/exe", ec).parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (fs::exists(dir / inTree, ec)) return dir.string();
        if (dir == dir.root_path()) break;
    }
    return fs::absolute(self.parent_path().parent_path().parent_path()).string();
}
// Set during static initialisation, so shippedServiceFolder() must not be called by another file's
// static initialisers, whose order against this one is not fixed.
const std::string g_shippedServiceFolder = (fs::path(sourceRoot()) / "service").lexically_normal().string();
}  // namespace

std::string shippedServiceFolder() { return g_shippedServiceFolder; }

std::string exampleBinary() {
    fs::path self = fs::read_symlink("/proc/self/exe");  // <build>/tests/test_integration
    return (self.parent_path().parent_path() / "service" / "pqexample").string();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    // For an empty file this sets the fail state of `text`, which does no harm: str() then gives
    // an empty text.
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

TempFolder::TempFolder() {
    // mkdtemp replaces the six X in place, so it needs a writable buffer that ends in a zero byte.
    std::string templ = (fs::temp_directory_path() / "pqit-XXXXXX").string();
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    m_strPath = name.data();
}

TempFolder::~TempFolder() {
    std::error_code ec;
    fs::remove_all(m_strPath, ec);
}

namespace {

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

}  // namespace

// Blank lines count as output and are kept; between this and summaryLines each line of `out` lands
// in exactly one list.
std::vector<std::string> RunResult::lines() const {
    std::vector<std::string> result;
    for (const std::string& line : splitLines(out))
        if (line.empty() || line[0] != '#') result.push_back(line);
    return result;
}

std::vector<std::string> RunResult::summaryLines() const {
    std::vector<std::string> result;
    for (const std::string& line : splitLines(out))
        if (!line.empty() && line[0] == '#') result.push_back(line);
    return result;
}

// A child that fails gives a status and no exception; this throws when the child cannot be
// started. With files in place of pipes, a child that prints much cannot block on a full pipe
// while this waits for it.
RunResult runProgram(const std::string& binary, const std::vector<std::string>& args, const std::string& input,
                     const std::string& cwd) {
    TempFolder io;
    const std::string inPath = io.path() + "/in", outPath = io.path() + "/out", errPath = io.path() + "/err";
    writeFile(inPath, input);

    std::vector<std::string> env;
    bool asanSet = false;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        // 13 is the length of the name with its equals sign. The option is appended because a
        // later one wins, and the others already set stay in force.
        if (entry.compare(0, 13, "ASAN_OPTIONS=") == 0) {
            entry += ":detect_leaks=0";
            asanSet = true;
        }
        env.push_back(entry);
    }
    if (!asanSet) env.push_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<char*> envp;
    // Pointers are taken once `env` is complete; a push_back after this could move the strings and
    // leave them dangling.
    for (std::string& entry : env) envp.push_back(&entry[0]);
    envp.push_back(nullptr);
    std::vector<std::string> argStore;
    argStore.push_back(binary);
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(&a[0]);
    argv.push_back(nullptr);

    // Standard streams from and to files; the child runs from `cwd` (glibc's
    // chdir action of posix_spawn).
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = 0;
    int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + binary + ": " + std::strerror(rc));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    RunResult result;
    // A child ended by a signal gives -1, which no exit status (0 to 255) can equal.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

HostBackend& hostBackend() {
    static HostBackend backend;
    return backend;
}

// Empty cells are kept: "a\t\tb" gives three, a closing tab adds an empty one, and an empty line
// gives one empty cell.
std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> result;
    size_t start = 0;
    while (true) {
        size_t tab = line.find('\t', start);
        result.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return result;
        start = tab + 1;
    }
}

SampleInstruments readSampleInstruments(const std::string& path) {
    SampleInstruments sample;
    std::vector<std::string> header;
    for (const std::string& line : splitLines(readFile(path))) {
        if (line.empty() || line[0] == '#') continue;
        if (header.empty()) {
            header = cells(line);  // the shipped file's columns begin ExchangeID, InstrumentID, InstrumentName
            continue;
        }
        std::vector<std::string> c = cells(line);
        // at() throws when a row has fewer than three cells. A repeated key overwrites its name
        // and cells but goes into `order` again.
        auto key = std::make_pair(c.at(0), c.at(1));
        sample.names[key] = c.at(2);
        sample.order.push_back(key);
        auto& fields = sample.fields[key];
        for (size_t i = 0; i < c.size() && i < header.size(); ++i) fields[header[i]] = c[i];
    }
    return sample;
}

// An unknown row, an unknown column and an empty cell all give an empty text, so the caller cannot
// tell them apart.
std::string SampleInstruments::field(const std::pair<std::string, std::string>& key, const std::string& column) const {
    auto row = fields.find(key);
    if (row == fields.end()) return std::string();
    auto cell = row->second.find(column);
    return cell == row->second.end() ? std::string() : cell->second;
}

}  // namespace pqit
