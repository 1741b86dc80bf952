// Arbitrary text as a database settings file: loadFile either refuses it
// (and leaves the settings as they were) or takes it, and then the
// parameter text of the script calls is a JSON object that reads back to the
// same settings. Nothing may crash or draw a sanitizer report.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "host/utils/Bson.h"
#include "host/utils/MySQLConf.h"

namespace {

// One settings file per process, rewritten for every input.
const std::string& settingsPath() {
    // Never destroyed, so that the handler that removes the file at exit
    // can still read it.
    static const std::string* path = [] {
        const std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "";
        const std::string* p = new std::string(dir + "pq-fuzz-settings-" + std::to_string(getpid()) + ".conf");
        std::atexit([] { std::remove(settingsPath().c_str()); });
        return p;
    }();
    return *path;
}

bool writeFile(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!writeFile(settingsPath(), text)) std::abort();

    utils::CMySQLConf conf("MySQL", "keep", 1, "u", "p", "d");
    const utils::CMySQLConf before = conf;
    std::string error;
    if (!conf.loadFile(settingsPath(), &error)) {
        if (conf.toParam() != before.toParam()) std::abort();  // a refused file changes nothing
        return 0;
    }
    bson::BSONObj param;
    try {
        param = bson::fromjson(conf.toParam());
    } catch (const std::exception&) {
        std::abort();  // the parameter text must be JSON
    }
    if (param["driver"].str() != conf.m_strDriver || param["host"].str() != conf.m_strHost ||
        param["port"].numberInt() != conf.m_nPort || param["user"].str() != conf.m_strUser ||
        param["password"].str() != conf.m_strPassword || param["database"].str() != conf.m_strDatabase) {
        std::abort();  // and hold the settings as they are
    }
    (void)conf.toString();
    return 0;
}
