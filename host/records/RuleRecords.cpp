/*
 * Reads and writes the rule records field by field, without field tables, and builds their keys.
 * Each bsonValueFromObj first settles where absent fields come from, the base record or a
 * default-constructed one, and then passes both values to the read helpers. An absent field takes
 * the base or default value, while a field that is present but unusable takes the default even
 * when there is a base. A bad value therefore does not fail the read; only a base of the wrong
 * class does. Names and BSON types in appendElements must match what the helpers accept, or values
 * are lost on reading back.
 */
#include "RuleRecords.h"

#include <limits>

#include "host/utils/BsonNumbers.h"

namespace pqservice {

namespace {

// The value a field takes when the object lacks it: the base record's value
// (bFull false and a base record) or the default.
template <typename R>
struct FillSource {
    // Not owned, and null when the defaults are to be used. The base record has to outlive the
    // read, since missing() returns a reference into it.
    const R* base;
    R defaults;
    const R& missing() const { return base ? *base : defaults; }
};

// Resolves pBase for a record of class R. False when pBase is of another class.
template <typename R>
bool baseOf(const IData* pBase, bool bFull, const R*& base) {
    // The class of pBase is checked even when bFull is true, but then base stays null and absent
    // fields take the defaults. A null pBase is accepted and has the same effect. The cast also
    // accepts classes derived from R.
    base = nullptr;
    if (pBase == nullptr) return true;
    const R* typed = dynamic_cast<const R*>(pBase);
    if (typed == nullptr) return false;
    if (!bFull) base = typed;
    return true;
}

// A whole BSON number within [lo, hi], or false: the integer rule of
// utils/BsonNumbers.h, without truncation (a double with a fraction is not
// read) and without cutting (a value outside [lo, hi] is not read).
bool wholeNumber(const bson::BSONElement& e, long long lo, long long hi, long long& out) {
    // The result counts only when the function returns true, as out is also set when the range
    // test fails. For a double, the converted value is compared with the original, so 5.5 is
    // refused because no whole number equals it, and NaN because it equals nothing. Integer types
    // skip that comparison.
    int64_t value = 0;
    if (!utils::bsonNumberToInt64(e, value)) return false;
    if (e.type() == bson::NumberDouble && static_cast<double>(value) != e._numberDouble()) return false;
    out = value;
    return out >= lo && out <= hi;
}

// With missing 7 and def 0, an absent key gives 7, the number 12 gives 12, and 12.5, a value of
// 3000000000 or a text gives 0. The last three are present, so they do not fall back to the base.
void readInt(const bson::BSONObj& obj, const char* key, int& field, int missing, int def) {
    bson::BSONElement e = obj.getField(key);
    if (e.eoo()) {
        field = missing;
        return;
    }
    long long v = 0;
    field = wholeNumber(e, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v) ? static_cast<int>(v)
                                                                                                : def;
}

void readInt64(const bson::BSONObj& obj, const char* key, int64_t& field, int64_t missing, int64_t def) {
    bson::BSONElement e = obj.getField(key);
    if (e.eoo()) {
        field = missing;
        return;
    }
    long long v = 0;
    // The limits span the whole 64-bit range, so here only the conversion and the fraction test
    // can refuse a number.
    field = wholeNumber(e, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max(), v)
                ? static_cast<int64_t>(v)
                : def;
}

void readDouble(const bson::BSONObj& obj, const char* key, double& field, double missing, double def) {
    bson::BSONElement e = obj.getField(key);
    if (e.eoo()) {
        field = missing;
        return;
    }
    // Integers and doubles are both accepted and fractions are kept. A number sent as text is not
    // parsed and gives the default.
    field = e.isNumber() ? e.numberDouble() : def;
}

void readText(const bson::BSONObj& obj, const char* key, std::string& field, const std::string& missing,
              const std::string& def) {
    bson::BSONElement e = obj.getField(key);
    if (e.eoo()) {
        field = missing;
        return;
    }
    // An explicit BSON null is present, not absent, so it gives the default and not the base's
    // text. An empty string is a proper value and is stored as such.
    field = e.type() == bson::String ? e.str() : def;
}

void readBool(const bson::BSONObj& obj, const char* key, bool& field, bool missing, bool def) {
    bson::BSONElement e = obj.getField(key);
    if (e.eoo()) {
        field = missing;
        return;
    }
    // Only a BSON boolean counts: the number 1 gives the default, not true.
    field = e.type() == bson::Bool ? e.boolean() : def;
}

std::string intText(long long n) { return std::to_string(n); }

}  // namespace

// ---------------------------------------------------------------- CAccountInfo

bool CAccountInfo::bsonValueFromObj(bson::BSONObj obj, bool bFull, const IData* pBase) {
    FillSource<CAccountInfo> src{nullptr, CAccountInfo()};
    // Runs before any field is assigned, so a base of the wrong class leaves this record as it
    // was. Past this point each field read below is assigned on every path, and its earlier value
    // matters only if pBase is this same record.
    if (!baseOf(pBase, bFull, src.base)) return false;
    const CAccountInfo& m = src.missing();
    const CAccountInfo& d = src.defaults;
    readInt(obj, "KeyInt1", m_nKeyInt1, m.m_nKeyInt1, d.m_nKeyInt1);
    readInt(obj, "KeyInt2", m_nKeyInt2, m.m_nKeyInt2, d.m_nKeyInt2);
    readText(obj, "KeyText1", m_strKeyText1, m.m_strKeyText1, d.m_strKeyText1);
    readInt(obj, "KeyInt3", m_nKeyInt3, m.m_nKeyInt3, d.m_nKeyInt3);
    readText(obj, "KeyText2", m_strKeyText2, m.m_strKeyText2, d.m_strKeyText2);
    readInt64(obj, "KeyMode", m_nKeyMode, m.m_nKeyMode, d.m_nKeyMode);
    return true;
}

void CAccountInfo::appendElements(bson::BSONObjBuilder& b) const {
    b.append("KeyInt1", m_nKeyInt1);
    b.append("KeyInt2", m_nKeyInt2);
    b.append("KeyText1", m_strKeyText1);
    b.append("KeyInt3", m_nKeyInt3);
    b.append("KeyText2", m_strKeyText2);
    // int64_t is long on some platforms, while the builder's 64-bit overload takes long long; the
    // cast selects it on all of them.
    b.append("KeyMode", static_cast<long long>(m_nKeyMode));
}

// Ends with a splitter because CCodeOrderParam::getKey appends its own parts straight after it.
// With | for the splitter, 1, 2, "A", 3, "B" gives "1|2|A|3|B|". KeyMode is left out, so accounts
// that differ only in mode share a key.
std::string CAccountInfo::getKey() const {
    return intText(m_nKeyInt1) + KEY_SPLITTER + intText(m_nKeyInt2) + KEY_SPLITTER + m_strKeyText1 + KEY_SPLITTER +
           intText(m_nKeyInt3) + KEY_SPLITTER + m_strKeyText2 + KEY_SPLITTER;
}

// ------------------------------------------------------------- CCodeOrderParam

bool CCodeOrderParam::bsonValueFromObj(bson::BSONObj obj, bool bFull, const IData* pBase) {
    FillSource<CCodeOrderParam> src{nullptr, CCodeOrderParam()};
    if (!baseOf(pBase, bFull, src.base)) return false;
    const CCodeOrderParam& m = src.missing();
    const CCodeOrderParam& d = src.defaults;

    bson::BSONElement account = obj.getField("AccountInfo");
    if (account.eoo()) {
        // Copies the pointer, not the account, so this record and the base then refer to the same
        // CAccountInfo.
        m_pAccountInfo = m.m_pAccountInfo;
    } else if (account.type() == bson::Object) {
        CAccountInfoPtr p(new CAccountInfo());
        // The nested account is read in full and without a base: a field it lacks takes the
        // CAccountInfo default, not the value in the base's account. The result can be ignored
        // because a null base is never refused.
        p->bsonValueFromObj(account.embeddedObject(), true, nullptr);
        m_pAccountInfo = p;
    } else {
        m_pAccountInfo = d.m_pAccountInfo;
    }
    readInt(obj, "ParamType", m_nParamType, m.m_nParamType, d.m_nParamType);
    readText(obj, "ParamText1", m_strParamText1, m.m_strParamText1, d.m_strParamText1);
    readText(obj, "ParamText2", m_strParamText2, m.m_strParamText2, d.m_strParamText2);
    readInt64(obj, "ParamAmount", m_nParamAmount, m.m_nParamAmount, d.m_nParamAmount);
    readText(obj, "Memo", m_strMemo, m.m_strMemo, d.m_strMemo);
    return true;
}

void CCodeOrderParam::appendElements(bson::BSONObjBuilder& b) const {
    if (m_pAccountInfo) {
        bson::BSONObjBuilder account;
        m_pAccountInfo->appendElements(account);
        b.append("AccountInfo", account.obj());
    } else {
        // A null is present when read back, so it selects the default account pointer. Leaving the
        // key out would let a partial read take the base's account instead.
        b.appendNull("AccountInfo");
    }
    b.append("ParamType", m_nParamType);
    b.append("ParamText1", m_strParamText1);
    b.append("ParamText2", m_strParamText2);
    b.append("ParamAmount", static_cast<long long>(m_nParamAmount));
    b.append("Memo", m_strMemo);
}

// With an account the key starts with the account's five parts and their closing splitter; without
// one it starts at ParamText1. Texts "X" and "Y" with type 5 and no account give "X|Y|5", |
// standing for the splitter. Amount and memo do not count.
std::string CCodeOrderParam::getKey() const {
    return (m_pAccountInfo ? m_pAccountInfo->getKey() : std::string()) + m_strParamText1 + KEY_SPLITTER +
           m_strParamText2 + KEY_SPLITTER + intText(m_nParamType);
}

// ---------------------------------------------------------- CFtCombProductPair

bool CFtCombProductPair::bsonValueFromObj(bson::BSONObj obj, bool bFull, const IData* pBase) {
    FillSource<CFtCombProductPair> src{nullptr, CFtCombProductPair()};
    if (!baseOf(pBase, bFull, src.base)) return false;
    const CFtCombProductPair& m = src.missing();
    const CFtCombProductPair& d = src.defaults;
    readText(obj, "Code1", m_strCode1, m.m_strCode1, d.m_strCode1);
    readText(obj, "Code2", m_strCode2, m.m_strCode2, d.m_strCode2);
    bson::BSONElement e = obj.getField("Restriction");
    long long v = 0;
    if (e.eoo()) {
        m_eRestriction = m.m_eRestriction;
    } else if (wholeNumber(e, CBD_POSITIVE, CBD_NEGATIVE, v)) {
        m_eRestriction = static_cast<EFtCombProductDirection>(v);
    } else {
        m_eRestriction = d.m_eRestriction;
    }
    return true;
}

void CFtCombProductPair::appendElements(bson::BSONObjBuilder& b) const {
    b.append("Code1", m_strCode1);
    b.append("Code2", m_strCode2);
    b.append("Restriction", static_cast<int>(m_eRestriction));
}

// The order of the codes counts, so the pair A, B and the pair B, A have different keys. The
// restriction is not part of the key.
std::string CFtCombProductPair::getKey() const { return m_strCode1 + KEY_SPLITTER + m_strCode2; }

// ---------------------------------------------------------- CFtMarginRateLimit

bool CFtMarginRateLimit::bsonValueFromObj(bson::BSONObj obj, bool bFull, const IData* pBase) {
    FillSource<CFtMarginRateLimit> src{nullptr, CFtMarginRateLimit()};
    if (!baseOf(pBase, bFull, src.base)) return false;
    const CFtMarginRateLimit& m = src.missing();
    const CFtMarginRateLimit& d = src.defaults;
    readText(obj, "ExchangeID", m_strExchangeId, m.m_strExchangeId, d.m_strExchangeId);
    readText(obj, "ProductCode", m_strProductCode, m.m_strProductCode, d.m_strProductCode);
    readDouble(obj, "MinMarginRate", m_dMinMarginRate, m.m_dMinMarginRate, d.m_dMinMarginRate);
    readDouble(obj, "MaxMarginRate", m_dMaxMarginRate, m.m_dMaxMarginRate, d.m_dMaxMarginRate);
    return true;
}

void CFtMarginRateLimit::appendElements(bson::BSONObjBuilder& b) const {
    b.append("ExchangeID", m_strExchangeId);
    b.append("ProductCode", m_strProductCode);
    b.append("MinMarginRate", m_dMinMarginRate);
    b.append("MaxMarginRate", m_dMaxMarginRate);
}

// Neither rate is in the key, so a product of an exchange has one key whatever its limits.
// CFtProductCompliance builds the same text, so the two kinds of record need separate maps.
std::string CFtMarginRateLimit::getKey() const { return m_strExchangeId + KEY_SPLITTER + m_strProductCode; }

// -------------------------------------------------------- CFtProductCompliance

bool CFtProductCompliance::bsonValueFromObj(bson::BSONObj obj, bool bFull, const IData* pBase) {
    FillSource<CFtProductCompliance> src{nullptr, CFtProductCompliance()};
    if (!baseOf(pBase, bFull, src.base)) return false;
    const CFtProductCompliance& m = src.missing();
    const CFtProductCompliance& d = src.defaults;
    readText(obj, "ExchangeID", m_strExchangeId, m.m_strExchangeId, d.m_strExchangeId);
    readText(obj, "ProductCode", m_strProductCode, m.m_strProductCode, d.m_strProductCode);
    readInt64(obj, "MaxOpenVolume", m_nMaxOpenVolume, m.m_nMaxOpenVolume, d.m_nMaxOpenVolume);
    readInt64(obj, "MaxPositionVolume", m_nMaxPositionVolume, m.m_nMaxPositionVolume, d.m_nMaxPositionVolume);
    readBool(obj, "AllowOpen", m_bAllowOpen, m.m_bAllowOpen, d.m_bAllowOpen);
    return true;
}

void CFtProductCompliance::appendElements(bson::BSONObjBuilder& b) const {
    b.append("ExchangeID", m_strExchangeId);
    b.append("ProductCode", m_strProductCode);
    b.append("MaxOpenVolume", static_cast<long long>(m_nMaxOpenVolume));
    b.append("MaxPositionVolume", static_cast<long long>(m_nMaxPositionVolume));
    // Written as a BSON boolean because readBool accepts nothing else; written as a number, the
    // flag would come back as the default.
    b.appendBool("AllowOpen", m_bAllowOpen);
}

std::string CFtProductCompliance::getKey() const { return m_strExchangeId + KEY_SPLITTER + m_strProductCode; }

}  // namespace pqservice
