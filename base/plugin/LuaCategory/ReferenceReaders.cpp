// Readers of flat key/value arrays.
#include "ReferenceReaders.h"

namespace pqservice {
namespace luacategory {

namespace {

// Keys that are not strings all become the empty key, so only the first of them is kept.
std::string keyText(const bson::BSONElement& e) { return e.type() == bson::String ? e.String() : std::string(); }

// Goes by position only and takes two elements per turn, so a key or value of the wrong type does
// not shift the pairs after it.
template <typename V, typename Read>
void readPairs(const bson::BSONObj& array, std::map<std::string, V>& out, Read read) {
    bson::BSONObjIterator it(array);
    while (it.more()) {
        bson::BSONElement key = it.next();
        if (!it.more()) break;  // a trailing key without a value
        bson::BSONElement value = it.next();
        out.insert(std::make_pair(keyText(key), read(value)));  // a present key keeps its first value
    }
}

}  // namespace

// For example ["a", 1, "b", "x", "a", 3, "c"] gives a = 1 and b = 0: the second "a" is ignored and
// "c" has no value.
void readFlatNumberPairs(const bson::BSONObj& array, std::map<std::string, double>& out) {
    readPairs(array, out, [](const bson::BSONElement& e) { return e.isNumber() ? e.numberDouble() : 0.0; });
}

// A value that is not a string still takes its key, so a later pair with that key cannot replace
// the empty text.
void readFlatTextPairs(const bson::BSONObj& array, std::map<std::string, std::string>& out) {
    readPairs(array, out,
              [](const bson::BSONElement& e) { return e.type() == bson::String ? e.String() : std::string(); });
}

void readFlatNumberField(const bson::BSONObj& obj, const char* name, std::map<std::string, double>& out) {
    bson::BSONElement e = obj.getField(name);
    // getField returns an end-of-object element for a missing field, so this one type test covers
    // both a missing and a wrongly typed field.
    if (e.type() == bson::Array) readFlatNumberPairs(e.embeddedObject(), out);
}

void readFlatTextField(const bson::BSONObj& obj, const char* name, std::map<std::string, std::string>& out) {
    bson::BSONElement e = obj.getField(name);
    if (e.type() == bson::Array) readFlatTextPairs(e.embeddedObject(), out);
}

}  // namespace luacategory
}  // namespace pqservice
