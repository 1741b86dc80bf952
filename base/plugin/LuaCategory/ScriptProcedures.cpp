// Keys, texts and small helpers of the script procedures.
#include "ScriptProcedures.h"

#include "host/utils/Hash.h"

namespace pqservice {

namespace luacategory {
const char* const kOpInit = "pqservice::LuaCategory::init";
const char* const kOpInitSysType = "pqservice::LuaCategory::initSysType";
const char* const kOpIsStockInLuaCategory = "pqservice::LuaCategory::isStockInLuaCategory";
const char* const kOpUpdateSingleCategoryStockGroup = "pqservice::LuaCategory::updateSingleCategoryStockGroup";
const char* const kOpReloadCategory = "pqservice::LuaCategory::reloadCategory";
const char* const kOpGetLuaCategoryIDs = "pqservice::LuaCategory::getLuaCategoryIDs";
const char* const kOpSetThirdCategory = "pqservice::LuaCategory::setThirdCategory";

const char* const kNullStateText = "[lua] run lua error, null state";
const char* const kCachedErrorText = "[lua] run lua error [%1%] %2%";
const char* const kCachedOtherText = "[lua] run lua unknown error";
}  // namespace luacategory

// The key is seeded with the script function's name, so getters that share a
// cache never share entries.
uint64_t LuaCategory::valueCacheKey(const std::string& name, const std::string& market, const std::string& code) {
    return utils::crc64Text(utils::crc64Text(utils::hash(name), market), code);
}

uint64_t LuaCategory::stockKey(const std::string& market, const std::string& code) {
    return utils::stockKey(market, code);
}

uint64_t LuaCategory::stockDetailKey(const std::string& market, const std::string& code) {
    return utils::crc64Text(utils::hash(market), code);
}

bool LuaCategory::isNoValue(const std::string& text) { return text.empty() || text == "null"; }

std::string LuaCategory::dbParam() const { return m_mysqlConf.toParam(); }

}  // namespace pqservice
