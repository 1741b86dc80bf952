#include "SampleDatabase.h"

#include <stdexcept>

#include "service/example/NewDatabase.h"

namespace pqtest {

void createSampleDatabase(const utils::CMySQLConf& conf, bool withSampleRows) {
    std::string error;
    if (!pqexample::makeSqliteDatabase(conf, withSampleRows, error)) throw std::runtime_error(error);
}

}  // namespace pqtest
