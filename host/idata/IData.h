#pragma once
#include <boost/shared_ptr.hpp>
#include <ostream>
#include <string>

#include "host/utils/Bson.h"

namespace pqservice {

// Separator of the record library's key texts.
extern const std::string KEY_SPLITTER;  // "|"

// Base of every host record.
//
// bsonValueFromObj(obj, bFull, pBase): fills the record from obj. A field
// present in obj takes obj's value. A field missing from obj takes, when bFull
// is true or pBase is null, the record's default; otherwise (bFull false and a
// base record of the same class) the base record's value. This is how arrays
// of records are read: each element only carries what differs from the one
// before it. A present field of the wrong BSON type takes the default.
// Returns false (and changes nothing) when pBase is of another class.
// The records of the stand-in implement both operations with the field
// tables of records/RecordFields.h, which give the kinds and conversions.
class IData {
public:
    virtual ~IData() = default;
    virtual std::string getStructDes() const = 0;        // class name
    virtual IData* copy() const = 0;                     // new deep copy
    // "Class{key=value, ...}": the BSON form's keys in order, texts as they
    // are, arrays as "[a, b]", numbers as the BSON library prints them.
    virtual void toStream(std::ostream& os) const;
    virtual void toLogStream(std::ostream& os) const;    // same as toStream
    virtual void appendElementsWithNoTypeIdWithBson(bson::BSONObjBuilder& b) const { appendElements(b); }
    virtual bson::BSONObj toBsonWithBson() const;
    virtual uint64_t getHashKey() const;                 // utils::hash(getKey())
    virtual int getOffset() const { return 0; }
    virtual bool isEqual(const IData& other) const;      // same class and same BSON form

    virtual bool bsonValueFromObj(bson::BSONObj obj, bool bFull, const IData* pBase) = 0;
    virtual void appendElements(bson::BSONObjBuilder& b) const = 0;
    virtual std::string getKey() const = 0;
};

typedef boost::shared_ptr<IData> IDataPtr;

}  // namespace pqservice
