// pqexample: the example host of the category plug-in.
//
//   pqexample [--service DIR] [--settings FILE] [--instruments FILE]
//             [--markets FILE] [--log LEVEL] [--new-database] [COMMAND WORDS...]
//
// Loads the instrument universe, starts the category services on the service
// folder and answers one command given as arguments, or, with none, one
// command per line of standard input. Exit status: 0 when every command
// answered, 1 when a command failed (unknown command, wrong arguments,
// unknown id or code, a read of the database that failed), 2 when the host
// could not start (bad option, missing or malformed file, a database that
// cannot be opened).
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "ExampleHost.h"

#ifndef PQ_DEFAULT_SERVICE_DIR
#define PQ_DEFAULT_SERVICE_DIR "service"
#endif

namespace {

void usage(std::ostream& out) {
    out << "usage: pqexample [--service DIR] [--settings FILE] [--instruments FILE] [--markets FILE]\n"
           "                 [--log debug|info|warn|error|off] [--new-database] [COMMAND WORDS...]\n"
           "defaults: --service " PQ_DEFAULT_SERVICE_DIR "\n"
           "          --settings <service>/config/pqservice.conf\n"
           "          --instruments <service>/data/instruments.tsv\n"
           "          --markets <service>/data/markets.tsv\n"
           "--new-database makes a missing SQLite database with the sample rows (the shipped\n"
           "settings, used when --settings is not given, always may).\n"
           "With no command, reads one command per line from standard input; 'help' lists them.\n"
           "--log writes the log lines of that level and above to standard error, every byte as logged;\n"
           "names that the host keeps in its code page (GBK) are shown in UTF-8 there, for display only.\n";
}

}  // namespace

int main(int argc, char** argv) {
    pqexample::Options options;
    options.serviceFolder = PQ_DEFAULT_SERVICE_DIR;
    std::vector<std::string> command;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (!command.empty() || arg.compare(0, 2, "--") != 0) {
            command.push_back(arg);
            continue;
        }
        if (arg == "--help") {
            usage(std::cout);
            return 0;
        }
        if (arg == "--new-database") {
            options.newDatabase = true;
            continue;
        }
        std::string* target = nullptr;
        if (arg == "--service") target = &options.serviceFolder;
        else if (arg == "--settings") target = &options.settingsFile;
        else if (arg == "--instruments") target = &options.instrumentFile;
        else if (arg == "--markets") target = &options.marketFile;
        else if (arg == "--log") target = &options.logLevel;
        if (!target) {
            std::cerr << "pqexample: unknown option " << arg << "\n";
            usage(std::cerr);
            return 2;
        }
        if (i + 1 >= argc) {
            std::cerr << "pqexample: the option " << arg << " needs a value\n";
            return 2;
        }
        *target = argv[++i];
    }
    if (options.settingsFile.empty()) {
        // The shipped settings name the sample database, made at the first start.
        options.settingsFile = options.serviceFolder + "/config/pqservice.conf";
        options.newDatabase = true;
    }
    if (options.instrumentFile.empty()) options.instrumentFile = options.serviceFolder + "/data/instruments.tsv";
    if (options.marketFile.empty()) options.marketFile = options.serviceFolder + "/data/markets.tsv";

    pqexample::ExampleHost host;
    std::string error;
    if (!host.start(options, std::cout, error)) {
        std::cerr << "pqexample: " << error << "\n";
        return 2;
    }
    if (!command.empty()) {
        bool ok = host.run(command, std::cout, std::cerr);
        std::cout.flush();
        return ok ? 0 : 1;
    }
    // A person at a terminal gets a prompt; a script reading the output does
    // not.
    const bool interactive = isatty(STDIN_FILENO) != 0;
    if (interactive) std::cout << "# type help for the commands, quit to end\n";
    bool allOk = true;
    std::string line;
    while (!host.quitRequested() && (!interactive || (std::cout << "> " << std::flush)) &&
           std::getline(std::cin, line)) {
        std::vector<std::string> words = pqexample::splitWords(line);
        if (words.empty() || words[0][0] == '#') continue;
        if (!host.run(words, std::cout, std::cerr)) allOk = false;
        std::cout.flush();
    }
    return allOk ? 0 : 1;
}
