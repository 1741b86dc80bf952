#pragma once
// Readers of script results: the BSON objects that the catalogue's and the
// script category service's loaders get back from their scripts.
//
// Every reader is a plain function over the caller's data: no state, no
// lock, no log line. Exceptions of the BSON library or of the record library
// are not caught here; they pass to the caller's guarded block.
//
// Rules shared by every loader that uses them:
//  * a field reader answers true when its field exists, whatever its type,
//    and false when it is missing; only an array (or, for the item list, an
//    embedded object) fills the output;
//  * entry i of an output always comes from element i of the array; an
//    element of the wrong type leaves a null record, a 0 id or an empty pair
//    at its index;
//  * records of an array are filled by the first-element rule: the first
//    element, and every element after a null entry, is read whole; any other
//    element is read over the record before it (the record library takes the
//    fields an element leaves out from that record).
//
// Needs nothing of the catalogue: CppCategory.h includes it at its end (and
// defines its field reader template there), the script category service's
// loaders include it alone.
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <string>
#include <utility>
#include <vector>

#include "host/records/ConditionalRecords.h"
#include "host/records/Records.h"
#include "host/utils/Bson.h"

namespace pqservice {

typedef std::pair<std::string, std::string> StringPair;

// A new default record, record and count in one allocation.
boost::shared_ptr<CCategoryInfo> makeCategoryInfo();
boost::shared_ptr<CBondValuationInfoDetail> makeBondValuationInfoDetail();

// The int value of an element: a 32-bit integer as it is, a 64-bit integer
// cut to its low 32 bits, a double truncated toward zero (0 when it is NaN or
// outside the int range), 0 for every other type.
int bsonElementToInt(const bson::BSONElement& element);

// The text of an element: its string value (every byte, embedded zero bytes
// included, without the terminating zero) when it is a string, else "".
std::string bsonElementToText(const bson::BSONElement& element);

// Makes and fills one record from an embedded object (the first-element
// rule above); any other element leaves `out` as it was.
template <typename T>
void bsonElementToRecord(const bson::BSONElement& element, boost::shared_ptr<T>& out, bool first,
                         const boost::shared_ptr<T>* previous) {
    if (element.type() != bson::Object) return;
    boost::shared_ptr<T> record = boost::make_shared<T>();
    out = record;
    bson::BSONObj obj = element.embeddedObject();
    if (!first && previous != nullptr && *previous) {
        record->bsonValueFromObj(obj, false, previous->get());
    } else {
        record->bsonValueFromObj(obj, true, nullptr);
    }
}

// One entry per element of an array element, in index order, each made by
// bsonElementToRecord. `out` is resized to the number of elements.
template <typename T>
void bsonArrayToRecords(const bson::BSONElement& array, std::vector<boost::shared_ptr<T>>& out) {
    std::vector<bson::BSONElement> elements = array.Array();
    const std::size_t n = elements.size();
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        bsonElementToRecord(elements[i], out[i], i == 0, i == 0 ? nullptr : &out[i - 1]);
    }
}

// bsonArrayToRecords when the element exists and is an array; else nothing.
void bsonElementToRecords(const bson::BSONElement& element, std::vector<boost::shared_ptr<CCategoryInfo>>& out);

// One int per element of an array element; `out` is resized to the number
// of elements (utils::bsonArrayToIntList, the one reader of id lists).
void bsonArrayToInts(const bson::BSONElement& array, std::vector<int>& out);

// bsonArrayToInts when the element exists and is an array; else nothing.
void bsonElementToInts(const bson::BSONElement& element, std::vector<int>& out);

// When the element is an array: one pair per array element
// (bsonElementToStringPair), `out` resized to their number; else nothing.
void bsonArrayToStringPairs(const bson::BSONElement& element, std::vector<StringPair>& out);

// Fills the pair from an array of exactly two elements (the text of each,
// bsonElementToText); any other element leaves the pair as it was.
void bsonElementToStringPair(const bson::BSONElement& element, StringPair& out);

// The record of a condition text (already converted to the host's code
// page): the text's JSON object (utils::readJson) must hold a "description",
// whose embedded object is read whole into a new record put in `out`. False,
// `out` untouched, when the object is empty or has no "description". Throws
// (a BSON library exception or std::invalid_argument) for a text that is not
// JSON, a "description" that is neither an object nor an array, or a record
// reader error.
bool readConditionText(const std::string& condition, boost::shared_ptr<CConditionalCategory>& out);

// The field reader of an array of records: true when the field exists;
// only an array fills `out`.
template <typename T>
bool readRecordsField(const bson::BSONObj& obj, const char* field, std::vector<boost::shared_ptr<T>>& out) {
    bson::BSONElement element = obj.getField(field);
    if (element.eoo()) return false;
    if (element.type() == bson::Array) bsonArrayToRecords(element, out);
    return true;
}

}  // namespace pqservice
