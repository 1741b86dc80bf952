// The example host's start-up on a recoded universe (RecodedUniverse.h) of N
// instruments and a fresh SQLite database, each run in a child process of
// its own (fresh services, its own peak memory).
//
//   StartUp/N  ms         the host's start (ExampleHost::start: the data
//                         centre, the database made, the three services, the
//                         start-up steps); the benchmark's time
//              item_ms    the item centre's init within it
//              writer_ms  the table writers within it
//              file_ms    filing the item centre's lists again, without a
//                         membership question (CategoryItemCenter::refileItems)
//              floor_ms   reading the instrument file and inserting the rows
//                         the start-up left in the database into a new one of
//                         the same schema, one transaction per table, through
//                         the sqlite3 C API
//              peak_mb    the child's peak resident memory
//              ratio      ms over the ms of N / 2 (the run before)
//
// PQ_STARTUP_DUMP=<folder> runs the sample itself first, and each run also writes <folder>/lists-N.txt (every list of
// every category of the catalogue, in order) and <folder>/tables-N.txt (every
// row of every table, in rowid order), to compare two builds.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/plugin/CategoryItemCenter/CategoryItemCenter.h"
#include "base/plugin/CppCategory/CppCategory.h"
#include "bench/RecodedUniverse.h"
#include "service/example/ExampleHost.h"
#include "service/example/UniverseFile.h"

namespace {

namespace fs = std::filesystem;

const std::string kService = PQ_SERVICE_DIR;

struct Figures {
    double ms = 0, itemMs = 0, writerMs = 0, fileMs = 0, floorMs = 0, peakMb = 0;
    int ok = 0;
};

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One table's rows as sqlite3 values (copied).
struct Table {
    std::string name, sql;
    int columns = 0;
    std::vector<std::vector<sqlite3_value*>> rows;
};

std::vector<Table> readTables(sqlite3* db) {
    std::vector<Table> tables;
    sqlite3_stmt* list = nullptr;
    sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
                       -1, &list, nullptr);
    while (sqlite3_step(list) == SQLITE_ROW) {
        Table t;
        t.name = reinterpret_cast<const char*>(sqlite3_column_text(list, 0));
        t.sql = reinterpret_cast<const char*>(sqlite3_column_text(list, 1));
        tables.push_back(t);
    }
    sqlite3_finalize(list);
    for (Table& t : tables) {
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(db, ("SELECT * FROM \"" + t.name + "\" ORDER BY rowid").c_str(), -1, &rows, nullptr);
        t.columns = sqlite3_column_count(rows);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            std::vector<sqlite3_value*> row;
            for (int c = 0; c < t.columns; ++c) row.push_back(sqlite3_value_dup(sqlite3_column_value(rows, c)));
            t.rows.push_back(row);
        }
        sqlite3_finalize(rows);
    }
    return tables;
}

void dumpTables(const std::vector<Table>& tables, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    for (const Table& t : tables) {
        out << "## " << t.name << " " << t.rows.size() << "\n";
        for (const auto& row : t.rows) {
            for (sqlite3_value* v : row) {
                const unsigned char* text = sqlite3_value_text(v);
                out << (text ? reinterpret_cast<const char*>(text) : "<null>") << "|";
            }
            out << "\n";
        }
    }
}

void dumpLists(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    for (const auto& entry : pqservice::CppCategory::instance()->getCategories()) {
        for (const auto& record : pqservice::CategoryItemCenter::instance()->getCategoryItems(entry.first)) {
            out << entry.first << " " << record->m_strMarket << " " << record->m_strMarketName << ":";
            for (std::size_t i = 0; i < record->m_vecCodes.size(); ++i)
                out << " " << record->m_vecCodes[i] << "=" << record->m_vecNames[i];
            out << "\n";
        }
    }
}

// Reading the instrument file and inserting `tables` into a new database of
// their schema at `path`, one transaction per table.
double floorMs(const std::string& instruments, const std::vector<Table>& tables, const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    for (const Table& t : tables) sqlite3_exec(db, t.sql.c_str(), nullptr, nullptr, nullptr);
    double begin = nowMs();
    pqexample::Universe universe;
    std::string error;
    pqexample::loadInstrumentFile(instruments, universe, error);
    for (const Table& t : tables) {
        std::string sql = "INSERT INTO \"" + t.name + "\" VALUES (";
        for (int c = 0; c < t.columns; ++c) sql += c ? ",?" : "?";
        sql += ")";
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr);
        for (const auto& row : t.rows) {
            for (int c = 0; c < t.columns; ++c) sqlite3_bind_value(insert, c + 1, row[c]);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    double elapsed = nowMs() - begin;
    sqlite3_close(db);
    return elapsed;
}

// The child: starts the host, measures, and writes the figures to `fd`.
void runChild(const std::string& folder, std::size_t size, int fd) {
    Figures f;
    pqexample::Options options;
    options.serviceFolder = kService;
    options.settingsFile = folder + "/pqservice.conf";
    options.instrumentFile = folder + "/instruments.tsv";
    options.marketFile = kService + "/data/markets.tsv";
    options.newDatabase = true;
    {
        std::ofstream settings(options.settingsFile);
        settings << "driver = SQLite3\ndatabase = " << folder << "/pqservice.db\n";
    }
    pqexample::ExampleHost host;
    std::ostringstream out;
    std::string error;
    double begin = nowMs();
    bool ok = host.start(options, out, error);
    f.ms = nowMs() - begin;
    if (!ok) std::fprintf(stderr, "start-up failed: %s\n", error.c_str());
    f.itemMs = host.phaseTimes().itemCentreMs;
    f.writerMs = host.phaseTimes().writersMs;
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    f.peakMb = usage.ru_maxrss / 1024.0;

    begin = nowMs();
    pqservice::CategoryItemCenter::instance()->refileItems();
    f.fileMs = nowMs() - begin;

    sqlite3* db = nullptr;
    sqlite3_open((folder + "/pqservice.db").c_str(), &db);
    std::vector<Table> tables = readTables(db);
    sqlite3_close(db);
    f.floorMs = floorMs(options.instrumentFile, tables, folder + "/floor.db");

    if (const char* dump = std::getenv("PQ_STARTUP_DUMP")) {
        dumpLists(std::string(dump) + "/lists-" + std::to_string(size) + ".txt");
        dumpTables(tables, std::string(dump) + "/tables-" + std::to_string(size) + ".txt");
    }
    f.ok = ok ? 1 : 0;
    if (write(fd, &f, sizeof f) != static_cast<ssize_t>(sizeof f)) _exit(3);
    _exit(0);
}

std::map<int64_t, double> g_msBySize;

void StartUp(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    const std::string sample = readText(kService + "/data/instruments.tsv");
    Figures f;
    for (auto _ : state) {
        const fs::path folder = fs::temp_directory_path() / ("pq-startup-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        {
            std::ofstream file(folder / "instruments.tsv", std::ios::binary);
            file << pqbench::recodedUniverse(sample, size);
        }
        int pipes[2];
        if (pipe(pipes) != 0) {
            state.SkipWithError("pipe failed");
            return;
        }
        std::fflush(nullptr);
        pid_t child = fork();
        if (child == 0) {
            close(pipes[0]);
            runChild(folder.string(), size, pipes[1]);
        }
        close(pipes[1]);
        ssize_t got = read(pipes[0], &f, sizeof f);
        close(pipes[0]);
        int status = 0;
        waitpid(child, &status, 0);
        fs::remove_all(folder);
        if (got != static_cast<ssize_t>(sizeof f) || !f.ok) {
            state.SkipWithError("the start-up failed");
            return;
        }
        state.SetIterationTime(f.ms / 1000.0);
    }
    state.counters["ms"] = f.ms;
    state.counters["item_ms"] = f.itemMs;
    state.counters["writer_ms"] = f.writerMs;
    state.counters["file_ms"] = f.fileMs;
    state.counters["floor_ms"] = f.floorMs;
    state.counters["peak_mb"] = f.peakMb;
    g_msBySize[state.range(0)] = f.ms;
    auto half = g_msBySize.find(state.range(0) / 2);
    if (half != g_msBySize.end() && half->second > 0) state.counters["ratio"] = f.ms / half->second;
}

}  // namespace

BENCHMARK(StartUp)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // With PQ_STARTUP_DUMP, the sample itself (all its rows) first.
    if (std::getenv("PQ_STARTUP_DUMP")) {
        std::ifstream sample(kService + "/data/instruments.tsv");
        std::string line;
        int64_t rows = -1;  // the header
        while (std::getline(sample, line))
            if (!line.empty() && line[0] != '#') ++rows;
        benchmark::RegisterBenchmark("StartUp", StartUp)
            ->Arg(rows)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
