#pragma once
// Records of the rule checker: order parameters with their accounts, and the
// futures compliance data (combination pairs, margin-rate limits, product
// compliance) that rules hold in containers.
//
// Each record's BSON key names are written beside its fields; bsonValueFromObj
// reads them and appendElements writes them (IData's rules for missing fields,
// a base record and fields of the wrong type). Integer fields read any BSON
// number that is a whole value in their range; another value takes the default.
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "RecordMacros.h"

namespace pqservice {

// Direction restriction of a futures combination pair.
enum EFtCombProductDirection {
    CBD_POSITIVE = 0,
    CBD_NEGATIVE = 1,
};

// A trading account as the rule checker sees it.
// Key: KeyInt1 | KeyInt2 | KeyText1 | KeyInt3 | KeyText2 |  (each part followed
// by KEY_SPLITTER, so the key ends with it; KeyMode is not part of the key).
class CAccountInfo : public IData {
public:
    int m_nKeyInt1 = 0;                                      // "KeyInt1"
    int m_nKeyInt2 = 0;                                      // "KeyInt2"
    std::string m_strKeyText1;                               // "KeyText1"
    int m_nKeyInt3 = 0;                                      // "KeyInt3"
    std::string m_strKeyText2;                               // "KeyText2"
    int64_t m_nKeyMode = 0;                                  // "KeyMode"
    PQ_RECORD_DECL(CAccountInfo)
};
typedef boost::shared_ptr<CAccountInfo> CAccountInfoPtr;

// One order parameter of an account. Copies share the account record
// (accounts are shared records, never copied with the parameter).
// Key: the account's key (empty without an account) + ParamText1 | ParamText2 | ParamType.
class CCodeOrderParam : public IData {
public:
    CAccountInfoPtr m_pAccountInfo;                          // "AccountInfo" (embedded object; null: no account)
    int m_nParamType = 0;                                    // "ParamType"
    std::string m_strParamText1;                             // "ParamText1"
    std::string m_strParamText2;                             // "ParamText2"
    int64_t m_nParamAmount = 0;                              // "ParamAmount"
    std::string m_strMemo;                                   // "Memo"
    PQ_RECORD_DECL(CCodeOrderParam)
};
typedef boost::shared_ptr<CCodeOrderParam> CCodeOrderParamPtr;
typedef std::vector<CCodeOrderParam> CCodeOrderParamVec;

// Two futures codes that may be combined, with the direction restriction.
// Key: Code1 | Code2.
class CFtCombProductPair : public IData {
public:
    std::string m_strCode1;                                  // "Code1"
    std::string m_strCode2;                                  // "Code2"
    EFtCombProductDirection m_eRestriction = CBD_POSITIVE;   // "Restriction" (0 or 1; another value takes the default)
    PQ_RECORD_DECL(CFtCombProductPair)
};
typedef boost::shared_ptr<CFtCombProductPair> CFtCombProductPairPtr;
typedef std::vector<CFtCombProductPair> CFtCombProductPairVec;

// The margin-rate bounds of a futures product. Key: ExchangeID | ProductCode.
class CFtMarginRateLimit : public IData {
public:
    std::string m_strExchangeId;                             // "ExchangeID"
    std::string m_strProductCode;                            // "ProductCode"
    double m_dMinMarginRate = 0.0;                           // "MinMarginRate"
    double m_dMaxMarginRate = 0.0;                           // "MaxMarginRate"
    PQ_RECORD_DECL(CFtMarginRateLimit)
};
typedef boost::shared_ptr<CFtMarginRateLimit> CFtMarginRateLimitPtr;
typedef std::vector<CFtMarginRateLimit> CFtMarginRateLimitVec;

// The compliance limits of a futures product. Key: ExchangeID | ProductCode.
class CFtProductCompliance : public IData {
public:
    std::string m_strExchangeId;                             // "ExchangeID"
    std::string m_strProductCode;                            // "ProductCode"
    int64_t m_nMaxOpenVolume = 0;                            // "MaxOpenVolume"
    int64_t m_nMaxPositionVolume = 0;                        // "MaxPositionVolume"
    bool m_bAllowOpen = true;                                // "AllowOpen"
    PQ_RECORD_DECL(CFtProductCompliance)
};
typedef boost::shared_ptr<CFtProductCompliance> CFtProductCompliancePtr;
typedef std::map<std::string, CFtProductCompliance> CFtProductComplianceMap;  // by product code

}  // namespace pqservice
