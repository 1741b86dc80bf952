/*
 * Passes the request to makeSqliteDatabase and turns a false result into an exception carrying its
 * error text.
 */
#include "SampleDatabase.h"

#include <stdexcept>

#include "service/example/NewDatabase.h"

namespace pqtest {

void createSampleDatabase(const utils::CMySQLConf& conf, pqexample::SampleRows rows) {
    std::string error;
    if (!pqexample::makeSqliteDatabase(conf, rows, error)) throw std::runtime_error(error);
}

}  // namespace pqtest
