// Arbitrary text as a database settings file: loadFile either refuses it
// (and leaves the settings as they were) or takes it, and then the
// parameter text of the script calls is a JSON object that reads back to the
// same settings. Nothing may crash or draw a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "InputFile.h"
#include "host/utils/Bson.h"
#include "host/utils/MySQLConf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string& path = fuzzing::writeInputFile("settings", text);

    utils::CMySQLConf conf("MySQL", "keep", 1, "u", "p", "d");
    const utils::CMySQLConf before = conf;
    std::string error;
    if (!conf.loadFile(path, &error)) {
        if (conf.toParam() != before.toParam()) std::abort();  // a refused file changes nothing
        return 0;
    }
    bson::BSONObj param;
    try {
        param = utils::readJson(conf.toParam());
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
