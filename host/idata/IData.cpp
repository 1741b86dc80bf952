/*
 * Gives records their text form, hash and equality on top of what the concrete type supplies: its
 * fields as BSON, its key and its name. Printing and comparing both go through toBsonWithBson, so
 * a field that the type does not append there is neither shown nor compared.
 */
#include "IData.h"

#include <typeinfo>

#include "host/utils/Hash.h"

namespace pqservice {

const std::string KEY_SPLITTER = "|";

namespace {

// Strings are written without quotes or escapes, and the recursion applies this to strings inside
// arrays too. For other types, toString(false) leaves out the field name, which toStream has
// already written.
void printElement(std::ostream& os, const bson::BSONElement& e) {
    switch (e.type()) {
        case bson::String:
            os << e.String();
            break;
        case bson::Array: {
            os << "[";
            bool first = true;
            bson::BSONObjIterator it(e.embeddedObject());
            while (it.more()) {
                if (!first) os << ", ";
                first = false;
                printElement(os, it.next());
            }
            os << "]";
            break;
        }
        default:
            os << e.toString(false);
    }
}

}  // namespace

void IData::toStream(std::ostream& os) const {
    os << getStructDes() << "{";
    bson::BSONObj obj = toBsonWithBson();
    bson::BSONObjIterator it(obj);
    bool first = true;
    while (it.more()) {
        bson::BSONElement e = it.next();
        if (!first) os << ", ";
        first = false;
        os << e.fieldName() << "=";
        printElement(os, e);
    }
    os << "}";
}

void IData::toLogStream(std::ostream& os) const { toStream(os); }

bson::BSONObj IData::toBsonWithBson() const {
    bson::BSONObjBuilder b;
    appendElementsWithNoTypeIdWithBson(b);
    return b.obj();
}

uint64_t IData::getHashKey() const { return utils::hash(getKey()); }

bool IData::isEqual(const IData& other) const {
    if (typeid(*this) != typeid(other)) return false;
    return toBsonWithBson().binaryEqual(other.toBsonWithBson());
}

}  // namespace pqservice
