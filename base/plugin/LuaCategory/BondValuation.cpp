// The bond valuation write-back: the host's valuation records go to the
// script as one JSON document {"bondInfo": [...]}.
#include <string>
#include <vector>

#include "host/utils/Bson.h"
#include "ScriptProcedures.h"

namespace pqservice {

namespace {

// {"bondInfo": [{...}, ...]} in list order; a null record is an empty
// document. Strict JSON on one line. Each text of the records is converted
// from GBK to UTF-8 on its own before the BSON writer escapes it: converting
// the written text would leave the backslash that a GBK second byte 0x5C is.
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
    return utils::gbkStringsToUtf8(builder.obj()).jsonString(bson::Strict, 0);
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
