#include "BsonNumbers.h"

namespace utils {

bool bsonNumberToInt(const bson::BSONElement& element, int& out) {
    switch (element.type()) {
        case bson::NumberInt:
            out = element._numberInt();
            return true;
        case bson::NumberLong:
            out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(element._numberLong())));
            return true;
        case bson::NumberDouble: {
            const double d = element._numberDouble();
            // Truncation toward zero is defined only inside (INT_MIN - 1, INT_MAX + 1);
            // NaN fails both comparisons.
            if (!(d > -2147483649.0 && d < 2147483648.0)) return false;
            out = static_cast<int>(d);
            return true;
        }
        default:
            return false;
    }
}

int bsonNumberToInt(const bson::BSONElement& element) {
    int value = 0;
    bsonNumberToInt(element, value);
    return value;
}

bool bsonNumberToInt64(const bson::BSONElement& element, int64_t& out) {
    switch (element.type()) {
        case bson::NumberInt:
            out = element._numberInt();
            return true;
        case bson::NumberLong:
            out = static_cast<int64_t>(element._numberLong());
            return true;
        case bson::NumberDouble: {
            const double d = element._numberDouble();
            // -2^63 and 2^63 are exact doubles; the next double below -2^63
            // truncates outside the range, so the lower bound is inclusive.
            if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return false;
            out = static_cast<int64_t>(d);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace utils
