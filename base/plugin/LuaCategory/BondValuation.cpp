// The bond valuation write-back: the host's valuation records go to the
// script as one JSON document {"bondInfo": [...]}.
#include <string>
#include <vector>

#include "../../../host/utils/Bson.h"
#include "../../../host/utils/Text.h"
#include "ScriptProcedures.h"

namespace pqservice {

namespace {

// {"bondInfo": [{...}, ...]} in list order; a null record is an empty
// document. Strict JSON on one line, converted from GBK to UTF-8. The BSON
// writer escapes every text it writes.
std::string bondValuationJson(const std::vector<boost::shared_ptr<IData>>& records) {
    bson::BSONObjBuilder builder(512);
    {
        bson::BSONArrayBuilder array(builder.subarrayStart("bondInfo"));
        for (const boost::shared_ptr<IData>& record : records) {
            bson::BSONObjBuilder element(array.subobjStart());
            if (record) record->appendElements(element);
            element.done();
        }
        array.done();
    }
    std::string json = builder.obj().jsonString(bson::Strict, 0);
    utils::safeGbk2Utf8(json);
    return json;
}

}  // namespace

bool LuaCategory::updateBondValuationData(const std::vector<boost::shared_ptr<IData>>& records) {
    bool answer = false;
    plainCall(PQ_LOG_SITE("pqservice::LuaCategory::updateBondValuationData"), script::genericFailure(),
              [&](lua_State* L) {
                  const std::string json = bondValuationJson(records);
                  answer = script::callResult<bool>(L, "updateBondValuationData", json);
                  return answer;
              });
    return answer;
}

}  // namespace pqservice
