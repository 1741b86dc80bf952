#pragma once
// The field table of a record: one row per field (BSON key, member), from
// which bsonValueFromObj and appendElements are made. IData::toStream prints
// the BSON form that appendElements writes, so the same table drives it.
//
// Reading follows the rule of IData.h: a present field of the right BSON type
// takes obj's value; a present field of the wrong type (or an enum number
// outside the enum's range) takes the record's default; a missing field takes
// the default when bFull is set or there is no base record, else the base
// record's value.
//
// Field kinds (BsonValue below): std::string (BSON string), int and int64_t
// (any BSON number, by the integer rule of utils/BsonNumbers.h: doubles
// truncated, 64-bit integers cut to their low 32 bits in an int; a NaN or a
// double outside the field's range is a value of the wrong type), double (any
// number), bool (BSON bool), std::vector<std::string> (BSON array of strings;
// an element of another type reads as the empty text, so index-for-index
// arrays stay aligned), enums (any number read as an int; the enum's range
// from EnumRange).
//
// Usage, in a record's .cpp:
//   const FieldTable<CMarketInfo>& table() {
//       static const FieldTable<CMarketInfo> t = {field<CMarketInfo>("Market", &CMarketInfo::m_strMarket), ...};
//       return t;
//   }
//   bool CMarketInfo::bsonValueFromObj(bson::BSONObj o, bool f, const IData* b) { return readFields(*this, table(), o, f, b); }
//   void CMarketInfo::appendElements(bson::BSONObjBuilder& b) const { writeFields(*this, table(), b); }
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "host/idata/IData.h"
#include "host/utils/BsonNumbers.h"
#include "Enums.h"

namespace pqservice {
namespace fields {

// The values an enum may take when read from BSON (default: any int).
template <typename E>
struct EnumRange {
    static constexpr int lo = INT32_MIN;
    static constexpr int hi = INT32_MAX;
};
template <>
struct EnumRange<EZvCategorySysType> {
    static constexpr int lo = 0;
    static constexpr int hi = 15;
};
template <>
struct EnumRange<EZvCategoryTradeType> {
    static constexpr int lo = -32;
    static constexpr int hi = 31;
};

// How one C++ type is read from and written to a BSON element.
template <typename M, typename Enable = void>
struct BsonValue;

template <>
struct BsonValue<std::string> {
    static bool get(const bson::BSONElement& e, std::string& out) {
        if (e.type() != bson::String) return false;
        out = e.String();
        return true;
    }
    static void put(bson::BSONObjBuilder& b, const char* key, const std::string& v) { b.append(key, v); }
};

template <>
struct BsonValue<int> {
    static bool get(const bson::BSONElement& e, int& out) { return utils::bsonNumberToInt(e, out); }
    static void put(bson::BSONObjBuilder& b, const char* key, int v) { b.append(key, v); }
};

template <>
struct BsonValue<int64_t> {
    static bool get(const bson::BSONElement& e, int64_t& out) { return utils::bsonNumberToInt64(e, out); }
    static void put(bson::BSONObjBuilder& b, const char* key, int64_t v) { b.append(key, static_cast<long long>(v)); }
};

template <>
struct BsonValue<double> {
    static bool get(const bson::BSONElement& e, double& out) {
        if (!e.isNumber()) return false;
        out = e.numberDouble();
        return true;
    }
    static void put(bson::BSONObjBuilder& b, const char* key, double v) { b.append(key, v); }
};

template <>
struct BsonValue<bool> {
    static bool get(const bson::BSONElement& e, bool& out) {
        if (e.type() != bson::Bool) return false;
        out = e.boolean();
        return true;
    }
    static void put(bson::BSONObjBuilder& b, const char* key, bool v) { b.appendBool(key, v); }
};

template <>
struct BsonValue<std::vector<std::string>> {
    static bool get(const bson::BSONElement& e, std::vector<std::string>& out) {
        if (e.type() != bson::Array) return false;
        std::vector<std::string> values;
        bson::BSONObjIterator it(e.embeddedObject());
        while (it.more()) {
            bson::BSONElement item = it.next();
            values.push_back(item.type() == bson::String ? item.String() : std::string());
        }
        out.swap(values);
        return true;
    }
    static void put(bson::BSONObjBuilder& b, const char* key, const std::vector<std::string>& v) {
        bson::BSONArrayBuilder a(b.subarrayStart(key));
        for (const std::string& s : v) a.append(s);
        a.done();
    }
};

template <typename E>
struct BsonValue<E, typename std::enable_if<std::is_enum<E>::value>::type> {
    static bool get(const bson::BSONElement& e, E& out) {
        int v = 0;
        if (!utils::bsonNumberToInt(e, v)) return false;
        if (v < EnumRange<E>::lo || v > EnumRange<E>::hi) return false;
        out = static_cast<E>(v);
        return true;
    }
    static void put(bson::BSONObjBuilder& b, const char* key, E v) { b.append(key, static_cast<int>(v)); }
};

// One row of a record's table.
template <typename T>
class FieldAccess {
public:
    explicit FieldAccess(const char* key) : m_pszKey(key) {}
    virtual ~FieldAccess() = default;
    const char* key() const { return m_pszKey; }
    // Fills the field of self from e (eoo when missing) by the rule above.
    virtual void read(T& self, const bson::BSONElement& e, const T* base, const T& defaults) const = 0;
    virtual void write(const T& self, bson::BSONObjBuilder& b) const = 0;

private:
    const char* m_pszKey;
};

template <typename T, typename M>
class MemberField : public FieldAccess<T> {
public:
    MemberField(const char* key, M T::*member) : FieldAccess<T>(key), m_member(member) {}
    void read(T& self, const bson::BSONElement& e, const T* base, const T& defaults) const override {
        if (e.eoo()) {
            self.*m_member = base ? base->*m_member : defaults.*m_member;
        } else if (!BsonValue<M>::get(e, self.*m_member)) {
            self.*m_member = defaults.*m_member;
        }
    }
    void write(const T& self, bson::BSONObjBuilder& b) const override {
        BsonValue<M>::put(b, this->key(), self.*m_member);
    }

private:
    M T::*m_member;
};

template <typename T>
using Field = std::shared_ptr<const FieldAccess<T>>;
template <typename T>
using FieldTable = std::vector<Field<T>>;

// A row for the member of T (or of a base class C of T) under a BSON key.
template <typename T, typename C, typename M>
Field<T> field(const char* key, M C::*member) {
    static_assert(std::is_base_of<C, T>::value, "member of another class");
    M T::*m = member;
    return std::make_shared<MemberField<T, M>>(key, m);
}

// bsonValueFromObj by the table. False (nothing changed) when pBase is not
// null and not exactly of class T.
template <typename T>
bool readFields(T& self, const FieldTable<T>& table, const bson::BSONObj& obj, bool bFull, const IData* pBase) {
    const T* base = nullptr;
    if (pBase != nullptr) {
        if (typeid(*pBase) != typeid(T)) return false;
        base = static_cast<const T*>(pBase);
    }
    if (bFull) base = nullptr;
    static const T defaults{};
    if (base == &self) {  // reading over itself with itself as base
        T copy(self);
        for (const Field<T>& f : table) f->read(self, obj.getField(f->key()), &copy, defaults);
        return true;
    }
    for (const Field<T>& f : table) f->read(self, obj.getField(f->key()), base, defaults);
    return true;
}

// appendElements by the table, in table order.
template <typename T>
void writeFields(const T& self, const FieldTable<T>& table, bson::BSONObjBuilder& b) {
    for (const Field<T>& f : table) f->write(self, b);
}

}  // namespace fields
}  // namespace pqservice
