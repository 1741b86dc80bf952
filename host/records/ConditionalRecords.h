#pragma once
// Records of conditional categories: the range a measured value must fall in
// and the definition of one conditional category. BSON key names are written
// beside the fields; bsonValueFromObj reads them and appendElements writes
// them, and the service script that stores conditions uses the same names.
//
// The stored form of a condition (the object under "description" of the
// condition text that the catalogue's script returns), for example
//   {"CategoryID": 50001, "ScopeCategoryID": 1101, "ConditionType": 2005,
//    "ValueRange": {"LowerType": 1, "Lower": 1e10, "UpperType": 0},
//    "Count": 0, "Value": 0, "StrValue": "", "StrValue2": ""}
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>

#include "RecordMacros.h"

namespace pqservice {

// How one end of a CValueRange bounds the value.
enum EValueBoundType {
    VALUE_BOUND_NONE = 0,       // no bound at this end
    VALUE_BOUND_INCLUSIVE = 1,  // the bound itself is in the range (>=, <=)
    VALUE_BOUND_EXCLUSIVE = 2,  // the bound itself is not (>, <)
};

// A range of values with a lower and an upper end. Numeric ranges use the
// double bounds, text ranges (ratings) the text bounds; the bound types serve
// both. Both ends without bound: every value is in the range. A bound type
// other than the three above admits no value. Key: the BSON form of the
// bounds, "LowerType|Lower|LowerText|UpperType|Upper|UpperText".
class CValueRange : public IData {
public:
    int m_nLowerType = VALUE_BOUND_NONE;                     // "LowerType"
    double m_dLower = 0.0;                                   // "Lower"
    std::string m_strLower;                                  // "LowerText"
    int m_nUpperType = VALUE_BOUND_NONE;                     // "UpperType"
    double m_dUpper = 0.0;                                   // "Upper"
    std::string m_strUpper;                                  // "UpperText"
    PQ_RECORD_DECL(CValueRange)
};

// One conditional category: the instruments of the scope category whose
// value measured by the condition type lies in the range. Which fields a
// type reads is the catalogue's conditional-category test. Key: decimal
// category id.
class CConditionalCategory : public IData {
public:
    int m_nCategoryId = 0;                                   // "CategoryID"
    int m_nScopeCategoryId = 0;                              // "ScopeCategoryID"
    int m_nConditionType = 0;                                // "ConditionType"
    CValueRange m_valueRange;                                // "ValueRange" (embedded object, keys above)
    int m_nCount = 0;                                        // "Count"
    int64_t m_nValue = 0;                                    // "Value"
    std::string m_strValue;                                  // "StrValue"
    std::string m_strValue2;                                 // "StrValue2"
    PQ_RECORD_DECL(CConditionalCategory)
};
typedef boost::shared_ptr<CConditionalCategory> CConditionalCategoryPtr;

}  // namespace pqservice
