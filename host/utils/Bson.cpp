#include "Bson.h"

#include "Text.h"
#include "TextDetail.h"

namespace utils {

namespace {

// bson::fromjson over the whole text: what follows the object must be blank.
bson::BSONObj parseWhole(const std::string& json) {
    if (json.empty()) return bson::BSONObj();
    int used = 0;
    bson::BSONObj obj = bson::fromjson(json.c_str(), &used);
    for (size_t i = used < 0 ? 0 : static_cast<size_t>(used); i < json.size(); ++i) {
        char c = json[i];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            throw bson::MsgAssertionException(16619, "text after the JSON object at offset " + std::to_string(i));
    }
    return obj;
}

void appendGbkStringsToUtf8(bson::BSONObjBuilder& out, const bson::BSONObj& obj) {
    bson::BSONObjIterator it(obj);
    while (it.more()) {
        const bson::BSONElement element = it.next();
        switch (element.type()) {
            case bson::String: {
                std::string text = element.str();
                safeGbk2Utf8(text);
                out.append(element.fieldName(), text);
                break;
            }
            case bson::Object: {
                bson::BSONObjBuilder sub(out.subobjStart(element.fieldName()));
                appendGbkStringsToUtf8(sub, element.embeddedObject());
                sub.done();
                break;
            }
            case bson::Array: {
                bson::BSONObjBuilder sub(out.subarrayStart(element.fieldName()));
                appendGbkStringsToUtf8(sub, element.embeddedObject());
                sub.done();
                break;
            }
            default:
                out.append(element);
        }
    }
}

}  // namespace

bson::BSONObj gbkStringsToUtf8(const bson::BSONObj& obj) {
    bson::BSONObjBuilder out(obj.objsize() + 64);
    appendGbkStringsToUtf8(out, obj);
    return out.obj();
}

bson::BSONObj utf8StringToBson(const std::string& json) { return parseWhole(json); }

bson::BSONObj utf8StringToBsonEx(const std::string& json) {
    if (json.empty()) return bson::BSONObj();
    std::string text = json;
    detail::decodeUEscapes(text, true, detail::ESCAPES_TO_UTF8);
    return parseWhole(text);
}

}  // namespace utils
