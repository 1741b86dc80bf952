#pragma once
// For the targets whose reader takes a file: each input is written to one
// file of the process (in /dev/shm when it can be written there, else in the
// working folder), removed at exit.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzing {

// The file's path; the first call names it ("pq-fuzz-<name>-<pid>").
inline const std::string& inputFile(const char* name) {
    // Never destroyed, so that the handler that removes the file at exit
    // can still read it.
    static const std::string* path = [name] {
        const std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "";
        const std::string* p = new std::string(dir + "pq-fuzz-" + name + "-" + std::to_string(getpid()));
        std::atexit([] { std::remove(inputFile(nullptr).c_str()); });
        return p;
    }();
    return *path;
}

// Writes the input to the file; a write that fails ends the run.
inline const std::string& writeInputFile(const char* name, const std::string& text) {
    const std::string& path = inputFile(name);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0 || !ok) std::abort();
    return path;
}

}  // namespace fuzzing
