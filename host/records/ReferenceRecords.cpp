/*
 * Reads and writes the bond issuer and interbank bond records through one field table each, and
 * builds their keys. The table functions are passed by name to readFields and writeFields, so a
 * row added to a table takes effect in both directions.
 */
#include "ReferenceRecords.h"

#include "RecordFields.h"

namespace pqservice {

using fields::field;
using fields::FieldTable;

namespace {

const FieldTable<CBondIssuerInfo>& bondIssuerInfoFields() {
    typedef CBondIssuerInfo T;
    static const FieldTable<T> t = {
        field<T>("IssuerID", &T::m_strIssuerId),     field<T>("IssuerName", &T::m_strIssuerName),
        field<T>("ReportDate", &T::m_strReportDate), field<T>("NetProfit", &T::m_dNetProfit),
        field<T>("DebtRatio", &T::m_dDebtRatio),
    };
    return t;
}

// ExtraValue is bound to a 64-bit member, the same width as the IBankExtraValue it is copied into.
const FieldTable<CBondExtraDetail>& bondExtraDetailFields() {
    typedef CBondExtraDetail T;
    static const FieldTable<T> t = {
        field<T>("BondCode", &T::m_strBondCode),
        field<T>("BondName", &T::m_strBondName),
        field<T>("ExtraValue", &T::m_nExtraValue),
    };
    return t;
}

}  // namespace

bool CBondIssuerInfo::bsonValueFromObj(bson::BSONObj obj, bool bFull, const IData* pBase) {
    return fields::readFields(*this, bondIssuerInfoFields(), obj, bFull, pBase);
}
void CBondIssuerInfo::appendElements(bson::BSONObjBuilder& b) const {
    fields::writeFields(*this, bondIssuerInfoFields(), b);
}
// The report date separates the several reports of one issuer; the id alone would give them all
// the same key.
std::string CBondIssuerInfo::getKey() const { return m_strIssuerId + KEY_SPLITTER + m_strReportDate; }

bool CBondExtraDetail::bsonValueFromObj(bson::BSONObj obj, bool bFull, const IData* pBase) {
    return fields::readFields(*this, bondExtraDetailFields(), obj, bFull, pBase);
}
void CBondExtraDetail::appendElements(bson::BSONObjBuilder& b) const {
    fields::writeFields(*this, bondExtraDetailFields(), b);
}
std::string CBondExtraDetail::getKey() const { return m_strBondCode; }

}  // namespace pqservice
