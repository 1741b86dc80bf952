// Arbitrary text as the example host's instrument file and market file: the
// readers either refuse it with a reason or take it; nothing may crash or
// draw a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "InputFile.h"
#include "service/example/UniverseFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string& path = fuzzing::writeInputFile("universe", text);

    pqexample::Universe universe;
    std::string error;
    if (!pqexample::loadInstrumentFile(path, universe, error)) {
        if (error.empty()) std::abort();  // a refusal says why
    } else {
        for (const pqservice::CInstrumentDetailPtr& d : universe.instruments) {
            if (!d) std::abort();
            (void)d->getKey();
        }
    }
    std::vector<pqservice::CMarketInfoPtr> markets;
    error.clear();
    if (!pqexample::loadMarketFile(path, markets, error) && error.empty()) std::abort();
    return 0;
}
