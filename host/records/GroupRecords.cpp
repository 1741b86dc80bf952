/*
 * Reads and writes the BSON form of categories built from other categories, and makes their keys.
 * Each record passes a static field table to readFields and writeFields, which call the rows in
 * table order. Plain members use the general rows, lists of ids use IntListField, and the terms of
 * a logic definition use LogicTermsField; the last two convert arrays through intsOf and putInts.
 * A term that is not an object raises an exception, which the logic group's bsonValueFromObj lets
 * pass to its caller with the record unchanged.
 */
#include "GroupRecords.h"

#include <cstdint>
#include <stdexcept>

#include "RecordFields.h"

namespace pqservice {

using fields::field;
using fields::FieldAccess;
using fields::FieldTable;

namespace {

// How a list of ids treats an element that is not of its kind.
enum class OtherElement { Skip, Zero };

// True for the BSON integer types (32- and 64-bit).
bool isIntegerElement(const bson::BSONElement& e) { return e.type() == bson::NumberInt || e.type() == bson::NumberLong; }

// The ints of an array element: numbers (or, with integersOnly, the two
// integer types only) as utils::bsonNumberToInt gives them (0 for a
// NaN or a double outside the int range); other elements skipped or 0.
std::vector<int> intsOf(const bson::BSONElement& array, OtherElement other, bool integersOnly) {
    // For example, [3, "x", 5.9] gives 3, 5 with Skip and 3, 0, 5 with Zero. With integersOnly and
    // Skip the 5.9 is dropped too, leaving 3.
    std::vector<int> values;
    bson::BSONObjIterator it(array.embeddedObject());
    while (it.more()) {
        bson::BSONElement item = it.next();
        bool ok = integersOnly ? isIntegerElement(item) : item.isNumber();
        if (ok)
            values.push_back(utils::bsonNumberToInt(item));
        else if (other == OtherElement::Zero)
            values.push_back(0);
    }
    return values;
}

// done() closes the array inside b's buffer, so it must run before anything else is appended to b.
// An empty list is still written, as an empty array, so a later read does not take it for a
// missing field and inherit the base's list.
void putInts(bson::BSONObjBuilder& b, const char* key, const std::vector<int>& values) {
    bson::BSONArrayBuilder a(b.subarrayStart(key));
    for (int v : values) a.append(v);
    a.done();
}

// A list of ids under a key, by the rule of RecordFields.h for the field as
// a whole (missing: base or default; not an array: default).
template <typename T>
class IntListField : public FieldAccess<T> {
public:
    IntListField(const char* key, std::vector<int> T::*member, OtherElement other, bool integersOnly)
        : FieldAccess<T>(key), m_member(member), m_other(other), m_bIntegersOnly(integersOnly) {}
    void read(T& self, const bson::BSONElement& e, const T* base, const T& defaults) const override {
        if (e.eoo()) {
            self.*m_member = base ? base->*m_member : defaults.*m_member;
        } else if (e.type() != bson::Array) {
            self.*m_member = defaults.*m_member;
        } else {
            // A present array replaces the whole list and is not merged with the base: [] empties
            // it even when the base has ids.
            self.*m_member = intsOf(e, m_other, m_bIntegersOnly);
        }
    }
    void write(const T& self, bson::BSONObjBuilder& b) const override { putInts(b, this->key(), self.*m_member); }

private:
    std::vector<int> T::*m_member;
    OtherElement m_other;
    bool m_bIntegersOnly;
};

template <typename T>
fields::Field<T> intList(const char* key, std::vector<int> T::*member, OtherElement other, bool integersOnly = false) {
    return std::make_shared<IntListField<T>>(key, member, other, integersOnly);
}

// The terms of a logic definition.
class LogicTermsField : public FieldAccess<CSysCategoryLogicGroup> {
public:
    LogicTermsField() : FieldAccess<CSysCategoryLogicGroup>("m_logicCategory") {}
    void read(CSysCategoryLogicGroup& self, const bson::BSONElement& e, const CSysCategoryLogicGroup* base,
              const CSysCategoryLogicGroup& defaults) const override {
        if (e.eoo()) {
            self.m_vecLogicCategory = base ? base->m_vecLogicCategory : defaults.m_vecLogicCategory;
            return;
        }
        if (e.type() != bson::Array) {
            self.m_vecLogicCategory = defaults.m_vecLogicCategory;
            return;
        }
        // Terms gather in a local list, and the record's own list changes only by the swap after
        // the last one, so a throw midway leaves that list as it was.
        std::vector<CLogicCategoryTerm> terms;
        bson::BSONObjIterator it(e.embeddedObject());
        int index = 0;
        while (it.more()) {
            bson::BSONElement item = it.next();
            if (item.type() != bson::Object) {
                throw std::invalid_argument("term " + std::to_string(index) + " of m_logicCategory is not an object");
            }
            bson::BSONObj term = item.embeddedObject();
            // A term starts empty and does not look at the base, so an inner list that is missing
            // or not an array stays empty. Only a missing m_logicCategory as a whole is inherited.
            CLogicCategoryTerm t;
            bson::BSONElement ids = term.getField("m_nCatalogID");
            if (ids.type() == bson::Array) t.m_vecCatalogIds = intsOf(ids, OtherElement::Skip, true);
            bson::BSONElement ops = term.getField("m_logicalOperation");
            if (ops.type() == bson::Array) t.m_vecLogicalOperations = intsOf(ops, OtherElement::Skip, true);
            terms.push_back(t);
            ++index;
        }
        self.m_vecLogicCategory.swap(terms);
    }
    void write(const CSysCategoryLogicGroup& self, bson::BSONObjBuilder& b) const override {
        bson::BSONArrayBuilder a(b.subarrayStart(key()));
        for (const CLogicCategoryTerm& t : self.m_vecLogicCategory) {
            // The term is built in the array's own buffer, so it must be closed with done() before
            // the next one starts.
            bson::BSONObjBuilder term(a.subobjStart());
            putInts(term, "m_nCatalogID", t.m_vecCatalogIds);
            putInts(term, "m_logicalOperation", t.m_vecLogicalOperations);
            term.done();
        }
        a.done();
    }
};

const FieldTable<CSysCategoryGroup>& sysCategoryGroupFields() {
    typedef CSysCategoryGroup T;
    static const FieldTable<T> t = {
        field<T>("CategoryID", &T::m_nCategoryId),
        field<T>("Name", &T::m_strName),
        intList<T>("SubCategoryIDs", &T::m_vecSubCategoryIds, OtherElement::Skip),
    };
    return t;
}

const FieldTable<CSysCategoryLogicGroup>& sysCategoryLogicGroupFields() {
    typedef CSysCategoryLogicGroup T;
    static const FieldTable<T> t = {
        field<T>("CategoryID", &T::m_nCategoryId),
        field<T>("Name", &T::m_strName),
        std::make_shared<LogicTermsField>(),
    };
    return t;
}

const FieldTable<CGroupCategorySubInfo>& groupCategorySubInfoFields() {
    typedef CGroupCategorySubInfo T;
    // Zero keeps ids and flags paired: ids [7, "x", 9] read as 7, 0, 9, so the flag at index 2
    // still belongs to 9.
    static const FieldTable<T> t = {
        intList<T>("CategoryIDs", &T::m_vecCategoryIds, OtherElement::Zero),
        intList<T>("Flags", &T::m_vecFlags, OtherElement::Zero),
    };
    return t;
}

const FieldTable<CLogicCategoryItemInfo>& logicCategoryItemInfoFields() {
    typedef CLogicCategoryItemInfo T;
    typedef CArdoCustomCategorySubInfo B;
    // Inherited members are named through CArdoCustomCategorySubInfo, and field() converts their
    // pointers to members of CLogicCategoryItemInfo, so one table covers the fields of both
    // classes.
    static const FieldTable<T> t = {
        field<T>("CategoryID", &B::m_nCategoryId), field<T>("SubCategoryID", &B::m_nSubCategoryId),
        field<T>("Operator", &B::m_strOperator),   field<T>("Market", &B::m_strMarket),
        field<T>("Code", &B::m_strCode),           field<T>("Name", &T::m_strName),
        field<T>("Attr1", &T::m_strAttr1),         field<T>("Attr2", &T::m_strAttr2),
        field<T>("Attr3", &T::m_strAttr3),         field<T>("Attr", &T::m_nAttr),
    };
    return t;
}

}  // namespace

bool CSysCategoryGroup::bsonValueFromObj(bson::BSONObj obj, bool bFull, const IData* pBase) {
    return fields::readFields(*this, sysCategoryGroupFields(), obj, bFull, pBase);
}
void CSysCategoryGroup::appendElements(bson::BSONObjBuilder& b) const {
    fields::writeFields(*this, sysCategoryGroupFields(), b);
}
std::string CSysCategoryGroup::getKey() const { return std::to_string(m_nCategoryId); }

// Rows are read in table order, so CategoryID and Name are already filled when LogicTermsField
// throws; without the copy the record would carry the new id with the old terms. When pBase is of
// another class, readFields returns false and the copy is dropped.
bool CSysCategoryLogicGroup::bsonValueFromObj(bson::BSONObj obj, bool bFull, const IData* pBase) {
    // Read into a copy first: a term that cannot be read leaves the record
    // as it was.
    CSysCategoryLogicGroup next(*this);
    bool ok = fields::readFields(next, sysCategoryLogicGroupFields(), obj, bFull, pBase);
    if (ok) *this = next;
    return ok;
}
void CSysCategoryLogicGroup::appendElements(bson::BSONObjBuilder& b) const {
    fields::writeFields(*this, sysCategoryLogicGroupFields(), b);
}
std::string CSysCategoryLogicGroup::getKey() const { return std::to_string(m_nCategoryId); }

bool CGroupCategorySubInfo::bsonValueFromObj(bson::BSONObj obj, bool bFull, const IData* pBase) {
    return fields::readFields(*this, groupCategorySubInfoFields(), obj, bFull, pBase);
}
void CGroupCategorySubInfo::appendElements(bson::BSONObjBuilder& b) const {
    fields::writeFields(*this, groupCategorySubInfoFields(), b);
}
// Joins the ids in list order: 7 and 9 give "7|9", 9 and 7 give "9|7", and an empty list gives the
// empty text. The flags take no part.
std::string CGroupCategorySubInfo::getKey() const {
    std::string key;
    for (std::size_t i = 0; i < m_vecCategoryIds.size(); ++i) {
        if (i > 0) key += KEY_SPLITTER;
        key += std::to_string(m_vecCategoryIds[i]);
    }
    return key;
}

// A base must be exactly a CLogicCategoryItemInfo: readFields compares typeid, so a plain
// CArdoCustomCategorySubInfo makes this return false although this class derives from it.
bool CLogicCategoryItemInfo::bsonValueFromObj(bson::BSONObj obj, bool bFull, const IData* pBase) {
    return fields::readFields(*this, logicCategoryItemInfoFields(), obj, bFull, pBase);
}
void CLogicCategoryItemInfo::appendElements(bson::BSONObjBuilder& b) const {
    fields::writeFields(*this, logicCategoryItemInfoFields(), b);
}
// The qualified name calls the parent's version directly; a plain getKey() would call this method
// again without end.
std::string CLogicCategoryItemInfo::getKey() const { return CArdoCustomCategorySubInfo::getKey(); }

}  // namespace pqservice
