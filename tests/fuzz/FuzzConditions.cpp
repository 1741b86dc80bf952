// Arbitrary text as the condition text of a conditional category, through
// the conversions and the reader that the catalogue applies to it, and the
// record's range through the range tests. Exceptions of the BSON library and
// std::invalid_argument are the reader's documented failures (the catalogue
// logs them); nothing may crash or draw a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <string>

#include "base/plugin/CppCategory/CppCategory.h"
#include "host/records/ConditionalRecords.h"
#include "host/utils/Text.h"
#include "host/vkbase/ValueRange.h"

using namespace pqservice;

namespace {

int compareTexts(const std::string& a, const std::string& b) { return a.compare(b); }

void testRange(const CConditionalCategory& record) {
    const double values[] = {0.0, -1.0, 1e10, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(), static_cast<double>(record.m_nValue)};
    for (double v : values) (void)isValueInRange(v, &record.m_valueRange);
    (void)isStringValueInRange(record.m_strValue, &record.m_valueRange, &compareTexts);
    (void)isStringValueInRange(record.m_strValue2, &record.m_valueRange, &compareTexts);
    (void)record.m_valueRange.getKey();
    bson::BSONObjBuilder b;
    record.appendElements(b);
    CConditionalCategory back;
    back.bsonValueFromObj(b.obj(), true, nullptr);
    if (!back.isEqual(record) && record.m_valueRange.m_dLower == record.m_valueRange.m_dLower &&
        record.m_valueRange.m_dUpper == record.m_valueRange.m_dUpper) {
        __builtin_trap();  // what a record writes reads back the same (NaN bounds aside)
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string condition(reinterpret_cast<const char*>(data), size);
    // The conversions of CppCategory::updateConditionalCategory.
    utils::safeUtf82Gbk(condition);
    utils::safeUFormatToString(condition);
    boost::shared_ptr<CConditionalCategory> record;
    try {
        if (!readConditionText(condition, record)) return 0;
    } catch (const std::exception&) {
        return 0;
    }
    if (record) testRange(*record);
    return 0;
}
