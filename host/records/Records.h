#pragma once
// Host records. Each record's BSON key names are written beside its fields;
// bsonValueFromObj reads them and appendElements writes them, and every
// service script uses the same names.
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "Enums.h"
#include "RecordMacros.h"

namespace pqservice {

// One category. Key: decimal id.
class CCategoryInfo : public IData {
public:
    int m_nCategoryId = 0;                                   // "CategoryID"
    std::string m_strName;                                   // "Name"
    std::string m_strDescription;                            // "Description"
    EZvCategorySysType m_eSysType = ZV_CST_CUSTOM;           // "SysType"
    EZvCategoryTradeType m_eTradeType = ZV_CTT_ALL;          // "TradeType"
    int m_nInstitution = -1;                                 // "Institution"
    std::string m_strExtra;                                  // "Extra"
    PQ_RECORD_DECL(CCategoryInfo)
};
typedef boost::shared_ptr<CCategoryInfo> CCategoryInfoPtr;

// A new futures product category as the script lists it. Key: decimal id.
class NewFtInfo : public IData {
public:
    int m_nCategoryId = 0;                                   // "CategoryID"
    std::string m_strName;                                   // "Name"
    std::string m_strOldId;                                  // "OldID"
    std::string m_strProperty;                               // "Property" (product code)
    int m_nSysType = 1;                                      // "SysType"
    int m_nTradeType = 1;                                    // "TradeType"
    int m_nInstitution = -1;                                 // "Institution"
    std::string m_strExtra;                                  // "Extra"
    PQ_RECORD_DECL(NewFtInfo)
};

// One instrument of the host's instrument list. Key: zvStockKey(ExchangeID, InstrumentID).
// BSON keys are the field names.
class CInstrumentDetail : public IData {
public:
    std::string ExchangeID;
    int ProductID = 0;
    std::string InstrumentID;
    std::string InstrumentName;
    int VolumeMultiple = 1;
    double PriceTick = 0.0;
    double PreClose = 0.0;
    double UpStopPrice = 0.0;
    double DownStopPrice = 0.0;
    int IsRecent = 0;
    double FloatVolumn = 0.0;
    double TotalVolumn = 0.0;
    std::string ExpireDate;
    int DayCountFromIPO = 0;
    std::string OpenDate;
    int SuspendedType = 0;
    int MainContract = 0;
    int PositionMainContract = 0;
    std::string ProductCode;
    std::string ProductName;
    std::string AbroadExchangeID;
    int InstrumentType = 0;
    std::string SecondCode;
    int64_t IBankExtraValue = 0;
    PQ_RECORD_DECL(CInstrumentDetail)
};
typedef boost::shared_ptr<CInstrumentDetail> CInstrumentDetailPtr;

// An OTC fund plan; extends the instrument record. BSON keys: those of
// CInstrumentDetail plus the field names without prefix ("PlanKind",
// "PlanSubKind", "KindCode", "SubKindCode"). Key: that of CInstrumentDetail.
class COTCFundPlanInfo : public CInstrumentDetail {
public:
    int m_nPlanKind = 0;
    int m_nPlanSubKind = 0;
    std::string m_strKindCode;
    std::string m_strSubKindCode;
    PQ_RECORD_DECL(COTCFundPlanInfo)
};
typedef boost::shared_ptr<COTCFundPlanInfo> COTCFundPlanInfoPtr;

// An off-exchange IPO issuance record. Key: market type | code.
class COTCSecuritiesIssuanceInfo : public IData {
public:
    int m_nMarketType = 0;                                   // "MarketType" (0 SH, 1 SZ)
    std::string m_strSecuCode;                               // "SecuCode"
    std::string m_strSecuName;                               // "SecuName"
    std::string m_strIssueDate;                              // "IssueDate" (field 5 of the code-group list)
    PQ_RECORD_DECL(COTCSecuritiesIssuanceInfo)
};
typedef boost::shared_ptr<COTCSecuritiesIssuanceInfo> COTCSecuritiesIssuanceInfoPtr;

// The data centre's market record. Key: market.
class CMarketInfo : public IData {
public:
    std::string m_strMarket;                                 // "Market"
    std::string m_strName;                                   // "Name" (display name)
    std::string m_strTradingDay;                             // "TradingDay" (yyyymmdd)
    PQ_RECORD_DECL(CMarketInfo)
};
typedef boost::shared_ptr<CMarketInfo> CMarketInfoPtr;

// One instrument of a category per market: codes and names index for index.
// Key: CategoryID | Market.
class CategoryItemInfo : public IData {
public:
    int m_nCategoryId = 0;                                   // "CategoryID"
    std::string m_strMarket;                                 // "Market"
    std::string m_strMarketName;                             // "MarketName"
    std::vector<std::string> m_vecCodes;                     // "Codes"
    std::vector<std::string> m_vecNames;                     // "Names"
    PQ_RECORD_DECL(CategoryItemInfo)
};
typedef boost::shared_ptr<CategoryItemInfo> CategoryItemInfoPtr;

// A custom category's member list as the script returns it. Key: decimal id.
class CCategoryItemInfo : public IData {
public:
    int m_nCategoryId = 0;                                   // "CategoryID"
    std::vector<std::string> m_vecMarkets;                   // "Markets"
    std::vector<std::string> m_vecCodes;                     // "Codes" (index for index with Markets)
    PQ_RECORD_DECL(CCategoryItemInfo)
};

// One item of a logic category definition.
// Key: CategoryID | SubCategoryID | Market | Code.
class CArdoCustomCategorySubInfo : public IData {
public:
    int m_nCategoryId = 0;                                   // "CategoryID"
    int m_nSubCategoryId = 0;                                // "SubCategoryID"
    std::string m_strOperator;                               // "Operator"
    std::string m_strMarket;                                 // "Market"
    std::string m_strCode;                                   // "Code"
    PQ_RECORD_DECL(CArdoCustomCategorySubInfo)
};

// One stock's details with its industry. Key: Market | Code.
class CStockDetail : public IData {
public:
    std::string m_strMarket;                                 // "Market"
    std::string m_strCode;                                   // "Code"
    std::string m_strName;                                   // "Name"
    std::string m_strIndustryId;                             // "IndustryID"
    std::string m_strIndustryName;                           // "IndustryName"
    PQ_RECORD_DECL(CStockDetail)
};
typedef boost::shared_ptr<CStockDetail> CStockDetailPtr;

// One bond valuation. Key: Market | Code | Date.
// The three candidate values of the valuation are read by bsonValueFromObj
// like the other fields but not written by appendElements: the written
// document holds the valuation chosen from them and the other five fields
// (the document the service's valuation write-back stores).
class CBondValuationInfoDetail : public IData {
public:
    std::string m_strMarket;                                 // "Market"
    std::string m_strCode;                                   // "Code"
    std::string m_strDate;                                   // "Date"
    double m_dValuationFirst = 0.0;                          // "ValuationFirst" (read only)
    double m_dValuationFallback = 0.0;                       // "ValuationFallback" (read only)
    double m_dValuationSecond = 0.0;                         // "ValuationSecond" (read only)
    double m_dValuation = 0.0;                               // "Valuation"
    double m_dDuration = 0.0;                                // "Duration"
    double m_dConvexity = 0.0;                               // "Convexity"
    PQ_RECORD_DECL(CBondValuationInfoDetail)
};

// One record of the data centre's bond issue table; its five leading text
// fields in order are sent to the script: its first three text fields and the
// two that follow the next (numeric) field. Key: Market | Code.
class CBondIssueInfo : public IData {
public:
    std::string m_strMarket;                                 // "Market"
    std::string m_strCode;                                   // "Code"
    std::string m_strIssuerId;                               // "IssuerID"
    double m_dIssueAmount = 0.0;                             // "IssueAmount"
    std::string m_strIssueDate;                              // "IssueDate"
    std::string m_strIssuerName;                             // "IssuerName"
    PQ_RECORD_DECL(CBondIssueInfo)
};
typedef boost::shared_ptr<CBondIssueInfo> CBondIssueInfoPtr;

// One day of deals of an instrument. Key: decimal trade date.
class CDayDealInfo : public IData {
public:
    int m_nTradeDate = 0;                                    // "TradeDate"
    double m_dDealAmount = 0.0;                              // "DealAmount"
    double m_dDealVolume = 0.0;                              // "DealVolume"
    PQ_RECORD_DECL(CDayDealInfo)
};
typedef boost::shared_ptr<CDayDealInfo> CDayDealInfoPtr;

// The stock key texts of the record library.
class CStockInfo {
public:
    // market + ":" + code (the member keys of custom categories).
    static std::string genKey(const std::string& market, const std::string& code);
};

}  // namespace pqservice
