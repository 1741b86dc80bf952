#pragma once
// Reference records of the script category service: bond issuers and the
// extra information of interbank bonds. BSON key names are written beside
// the fields; bsonValueFromObj reads them and appendElements writes them,
// and the service script's reference functions use the same names.
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>

#include "RecordMacros.h"

namespace pqservice {

// One report of a bond issuer; an issuer has one record per report period,
// newest first. Key: IssuerID | ReportDate.
// The two measured figures: m_dNetProfit is the value that the
// consecutive-window condition (type 2914) measures, m_dDebtRatio the value
// that the recent-reports condition (type 2915) measures.
class CBondIssuerInfo : public IData {
public:
    std::string m_strIssuerId;                               // "IssuerID"
    std::string m_strIssuerName;                             // "IssuerName"
    std::string m_strReportDate;                             // "ReportDate" (yyyymmdd)
    double m_dNetProfit = 0.0;                               // "NetProfit"
    double m_dDebtRatio = 0.0;                               // "DebtRatio"
    PQ_RECORD_DECL(CBondIssuerInfo)
};
typedef boost::shared_ptr<CBondIssuerInfo> CBondIssuerInfoPtr;

// Extra information of one interbank bond. Key: BondCode.
class CBondExtraDetail : public IData {
public:
    std::string m_strBondCode;                               // "BondCode"
    std::string m_strBondName;                               // "BondName"
    int64_t m_nExtraValue = 0;                               // "ExtraValue" (copied into IBankExtraValue)
    PQ_RECORD_DECL(CBondExtraDetail)
};
typedef boost::shared_ptr<CBondExtraDetail> CBondExtraDetailPtr;

}  // namespace pqservice
