// Arbitrary text as the example host's instrument file and market file: the
// readers either refuse it with a reason or take it; nothing may crash or
// draw a sanitizer report.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "service/example/UniverseFile.h"

namespace {

const std::string& filePath() {
    // Never destroyed, so that the handler that removes the file at exit
    // can still read it.
    static const std::string* path = [] {
        const std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "";
        const std::string* p = new std::string(dir + "pq-fuzz-universe-" + std::to_string(getpid()) + ".tsv");
        std::atexit([] { std::remove(filePath().c_str()); });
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
    if (!writeFile(filePath(), text)) std::abort();

    pqexample::Universe universe;
    std::string error;
    if (!pqexample::loadInstrumentFile(filePath(), universe, error)) {
        if (error.empty()) std::abort();  // a refusal says why
    } else {
        for (const pqservice::CInstrumentDetailPtr& d : universe.instruments) {
            if (!d) std::abort();
            (void)d->getKey();
        }
    }
    std::vector<pqservice::CMarketInfoPtr> markets;
    error.clear();
    if (!pqexample::loadMarketFile(filePath(), markets, error) && error.empty()) std::abort();
    return 0;
}
