#pragma once
#include <string>

#include "host/utils/MySQLConf.h"
#include "service/example/NewDatabase.h"

namespace pqtest {

// Makes the SQLite database of `conf` as the example host makes its sample
// database: the schema of the service folder's SQL files and, when `rows`
// is With, their sample rows. Runs the scripts' own library from the
// working folder (a service folder's bin folder), so the folder must hold
// luaScripts/lib/pqdb.lua and sql/. A database that exists is brought up to
// the schema. Throws std::runtime_error with the script's reason.
void createSampleDatabase(const utils::CMySQLConf& conf,
                          pqexample::SampleRows rows = pqexample::SampleRows::With);

}  // namespace pqtest
