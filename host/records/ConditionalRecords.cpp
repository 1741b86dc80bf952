/*
 * Turns conditional categories and their value ranges into BSON and back, and makes their key
 * texts. Each record hands its field table to readFields and writeFields, which visit the rows in
 * order. The ValueRange row goes through the BsonValue specialization, which calls the range's own
 * bsonValueFromObj, so the nested object is read by the range's table.
 */
#include "ConditionalRecords.h"

#include "host/utils/Text.h"
#include "RecordFields.h"

namespace pqservice {
namespace fields {

// A range is stored as an embedded object of its own keys; a present range
// is read whole (a bound missing from it takes the default).
template <>
struct BsonValue<CValueRange> {
    // With bFull true and no base, nothing of an older range shows through: if the base record's
    // Lower is 5, an object holding only UpperType 2 gives Lower 0. A false return makes
    // MemberField take the record's default.
    static bool get(const bson::BSONElement& e, CValueRange& out) {
        if (e.type() != bson::Object) return false;
        CValueRange range;
        range.bsonValueFromObj(e.embeddedObject(), true, nullptr);
        out = range;
        return true;
    }
    static void put(bson::BSONObjBuilder& b, const char* key, const CValueRange& v) {
        b.append(key, v.toBsonWithBson());
    }
};

}  // namespace fields

using fields::field;
using fields::FieldTable;

namespace {

// Built once, on the first call, and shared by all ranges.
const FieldTable<CValueRange>& valueRangeFields() {
    typedef CValueRange T;
    static const FieldTable<T> t = {
        field<T>("LowerType", &T::m_nLowerType), field<T>("Lower", &T::m_dLower),
        field<T>("LowerText", &T::m_strLower),   field<T>("UpperType", &T::m_nUpperType),
        field<T>("Upper", &T::m_dUpper),         field<T>("UpperText", &T::m_strUpper),
    };
    return t;
}

// The ValueRange row needs the BsonValue specialization to be declared above this point.
const FieldTable<CConditionalCategory>& conditionalCategoryFields() {
    typedef CConditionalCategory T;
    static const FieldTable<T> t = {
        field<T>("CategoryID", &T::m_nCategoryId),
        field<T>("ScopeCategoryID", &T::m_nScopeCategoryId),
        field<T>("ConditionType", &T::m_nConditionType),
        field<T>("ValueRange", &T::m_valueRange),
        field<T>("Count", &T::m_nCount),
        field<T>("Value", &T::m_nValue),
        field<T>("StrValue", &T::m_strValue),
        field<T>("StrValue2", &T::m_strValue2),
    };
    return t;
}

}  // namespace

bool CValueRange::bsonValueFromObj(bson::BSONObj obj, bool bFull, const IData* pBase) {
    return fields::readFields(*this, valueRangeFields(), obj, bFull, pBase);
}
void CValueRange::appendElements(bson::BSONObjBuilder& b) const { fields::writeFields(*this, valueRangeFields(), b); }
std::string CValueRange::getKey() const {
    return std::to_string(m_nLowerType) + KEY_SPLITTER + utils::formatDoubleNumber(m_dLower, 0) + KEY_SPLITTER +
           m_strLower + KEY_SPLITTER + std::to_string(m_nUpperType) + KEY_SPLITTER +
           utils::formatDoubleNumber(m_dUpper, 0) + KEY_SPLITTER + m_strUpper;
}

bool CConditionalCategory::bsonValueFromObj(bson::BSONObj obj, bool bFull, const IData* pBase) {
    return fields::readFields(*this, conditionalCategoryFields(), obj, bFull, pBase);
}
void CConditionalCategory::appendElements(bson::BSONObjBuilder& b) const {
    fields::writeFields(*this, conditionalCategoryFields(), b);
}
// Only the id counts: two definitions of category 50001 with different ranges share the key
// "50001".
std::string CConditionalCategory::getKey() const { return std::to_string(m_nCategoryId); }

}  // namespace pqservice
