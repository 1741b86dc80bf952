// Arbitrary text through the JSON-to-BSON conversions, every reader of
// script results and the reader of every record class: nothing may crash or
// draw a sanitizer report. Exceptions of the BSON library (malformed text)
// and of the record library are the callers' to catch, as the loaders do.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/plugin/CppCategory/CppCategory.h"
#include "host/records/ConditionalRecords.h"
#include "host/records/GroupRecords.h"
#include "host/records/ReferenceRecords.h"
#include "host/records/RuleRecords.h"
#include "host/utils/Bson.h"

using namespace pqservice;

namespace {

template <typename T>
void readRecords(const bson::BSONElement& e) {
    std::vector<boost::shared_ptr<T>> out;
    bsonArrayToRecords(e, out);
    // Read back what the records hold: a torn record would show here.
    for (const boost::shared_ptr<T>& r : out) {
        if (r) {
            bson::BSONObjBuilder b;
            r->appendElements(b);
            (void)b.obj().objsize();
        }
    }
}

// One record of class T from the object, whole and over a base record,
// then written and read back.
template <typename T>
void readRecord(const bson::BSONObj& obj) {
    try {
        T whole;
        whole.bsonValueFromObj(obj, true, nullptr);
        T over;
        over.bsonValueFromObj(obj, false, &whole);
        bson::BSONObjBuilder b;
        over.appendElements(b);
        T back;
        back.bsonValueFromObj(b.obj(), true, nullptr);
        (void)back.getKey();
    } catch (const std::invalid_argument&) {
        // a logic definition whose term is not an object
    }
}

template <typename... T>
void readAsEachRecord(const bson::BSONObj& obj) {
    (readRecord<T>(obj), ...);
}

void readEverything(const bson::BSONObj& obj, int depth) {
    readAsEachRecord<CValueRange, CConditionalCategory, CSysCategoryGroup, CSysCategoryLogicGroup,
                     CGroupCategorySubInfo, CLogicCategoryItemInfo, CCategoryInfo, NewFtInfo, CInstrumentDetail,
                     COTCFundPlanInfo, COTCSecuritiesIssuanceInfo, CMarketInfo, CategoryItemInfo, CCategoryItemInfo,
                     CArdoCustomCategorySubInfo, CStockDetail, CBondValuationInfoDetail, CBondIssueInfo,
                     CDayDealInfo, CBondIssuerInfo, CBondExtraDetail, CAccountInfo, CCodeOrderParam,
                     CFtCombProductPair, CFtMarginRateLimit, CFtProductCompliance>(obj);
    {
        std::vector<boost::shared_ptr<NewFtInfo>> fts;
        CppCategory::readContentArray(obj, fts);
        std::vector<boost::shared_ptr<CCategoryInfo>> categories;
        CppCategory::readContentArray(obj, categories);
        std::vector<int> ids;
        CppCategory::readIdsArray(obj, ids);
        std::vector<boost::shared_ptr<CArdoCustomCategorySubInfo>> subs;
        CppCategory::readCategorysArray(obj, subs);
        boost::shared_ptr<CCategoryItemInfo> item;
        CppCategory::readCategoryItemInfos(obj, item);
    }
    for (bson::BSONObjIterator it(obj); it.more();) {
        bson::BSONElement e = it.next();
        (void)bsonElementToInt(e);
        (void)bsonElementToText(e);
        std::vector<boost::shared_ptr<CCategoryInfo>> categories;
        bsonElementToRecords(e, categories);
        std::vector<int> ids;
        bsonElementToInts(e, ids);
        std::vector<StringPair> pairs;
        bsonArrayToStringPairs(e, pairs);
        StringPair pair;
        bsonElementToStringPair(e, pair);
        boost::shared_ptr<CCategoryInfo> one;
        bsonElementToRecord<CCategoryInfo>(e, one, true, nullptr);
        if (e.type() == bson::Array) {
            readRecords<NewFtInfo>(e);
            readRecords<CArdoCustomCategorySubInfo>(e);
            std::vector<int> more;
            bsonArrayToInts(e, more);
        }
        if (e.type() == bson::Object && depth < 8) readEverything(e.embeddedObject(), depth + 1);
    }
}

void tryOne(bson::BSONObj (*convert)(const std::string&), const std::string& text) {
    bson::BSONObj obj;
    try {
        obj = convert(text);
    } catch (const std::exception&) {
        return;  // malformed text: the loaders log it
    }
    try {
        readEverything(obj, 0);
    } catch (const std::exception&) {
        // a library exception passes to the caller's guarded block
    }
}

bson::BSONObj viaReadJson(const std::string& text) { return utils::readJson(text); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tryOne(&utils::utf8StringToBson, text);
    tryOne(&utils::utf8StringToBsonEx, text);
    tryOne(&viaReadJson, text);
    return 0;
}
