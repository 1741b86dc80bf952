// Readers of script results (see ResultReaders.h).
#include <stdexcept>

#include "host/records/ConditionalRecords.h"
#include "host/utils/BsonNumbers.h"
#include "CppCategory.h"

namespace pqservice {

boost::shared_ptr<CCategoryInfo> makeCategoryInfo() { return boost::make_shared<CCategoryInfo>(); }

boost::shared_ptr<CBondValuationInfoDetail> makeBondValuationInfoDetail() {
    return boost::make_shared<CBondValuationInfoDetail>();
}

int bsonElementToInt(const bson::BSONElement& element) { return utils::bsonNumberToInt(element); }

// Text of a string element; an element of another type gives empty text, not an error. The stored
// size counts the terminating NUL, so "abc" has size 4 and 3 characters are copied.
std::string bsonElementToText(const bson::BSONElement& element) {
    if (element.type() != bson::String) return std::string();
    const int size = element.valuestrsize();
    if (size <= 0) return std::string();
    return std::string(element.valuestr(), static_cast<std::size_t>(size - 1));
}

void bsonElementToRecords(const bson::BSONElement& element, std::vector<boost::shared_ptr<CCategoryInfo>>& out) {
    if (element.type() == bson::Array) bsonArrayToRecords(element, out);
}

void bsonArrayToInts(const bson::BSONElement& array, std::vector<int>& out) { utils::bsonArrayToIntList(array, out); }

// A non-array leaves out as it was; bsonArrayToInts itself does not check the type.
void bsonElementToInts(const bson::BSONElement& element, std::vector<int>& out) {
    if (element.type() == bson::Array) bsonArrayToInts(element, out);
}

void bsonArrayToStringPairs(const bson::BSONElement& element, std::vector<StringPair>& out) {
    if (element.type() != bson::Array) return;
    std::vector<bson::BSONElement> elements = element.Array();
    // One pair per array position, so indexes match the input: [["a","b"],5] gives two pairs, the
    // second left as the resize made it.
    out.resize(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (!elements[i].eoo()) bsonElementToStringPair(elements[i], out[i]);
    }
}

void bsonElementToStringPair(const bson::BSONElement& element, StringPair& out) {
    if (element.type() != bson::Array) return;
    std::vector<bson::BSONElement> parts = element.Array();
    // Both halves are set or neither is; a part that is not a string becomes empty, so ["a",7]
    // gives "a" and "".
    if (parts.size() != 2) return;
    out.first = bsonElementToText(parts[0]);
    out.second = bsonElementToText(parts[1]);
}

// False means no description was given and out is untouched; a description of the wrong type
// throws instead.
bool readConditionText(const std::string& condition, boost::shared_ptr<CConditionalCategory>& out) {
    const bson::BSONObj obj = utils::readJson(condition);
    // An empty BSON object is five bytes long.
    if (obj.objsize() <= 5 || !obj.hasField("description")) return false;
    const bson::BSONElement description = obj.getField("description");
    if (description.type() != bson::Object && description.type() != bson::Array)
        throw std::invalid_argument("description is not an object");
    boost::shared_ptr<CConditionalCategory> record = boost::make_shared<CConditionalCategory>();
    record->bsonValueFromObj(description.embeddedObject(), true, nullptr);
    // Assigned only once the record is filled, so an exception before this keeps the caller's old
    // pointer.
    out = record;
    return true;
}

// True says that the field is present, not that ids were read: {"ids":5} returns true and leaves
// out unchanged.
bool CppCategory::readIdsArray(bson::BSONObj obj, std::vector<int>& out) {
    bson::BSONElement field = obj.getField("ids");
    if (field.eoo()) return false;
    if (field.type() == bson::Array) bsonArrayToInts(field, out);
    return true;
}

// As in readIdsArray, the result reports presence only: a content that is not an object returns
// true with out unchanged.
bool CppCategory::readCategoryItemInfos(bson::BSONObj obj, boost::shared_ptr<CCategoryItemInfo>& out) {
    bson::BSONElement field = obj.getField("content");
    if (field.eoo()) return false;
    if (field.type() == bson::Object) {
        boost::shared_ptr<CCategoryItemInfo> record = boost::make_shared<CCategoryItemInfo>();
        // Set before the fill, unlike in readConditionText: if the fill throws, out already points
        // to the new record.
        out = record;
        record->bsonValueFromObj(field.embeddedObject(), true, nullptr);
    }
    return true;
}

}  // namespace pqservice
