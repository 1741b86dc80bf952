/*
 * Converts the host records to and from BSON and builds their key texts. Each record class has a
 * table whose rows pair a BSON name with a member; reading passes the table to readFields and
 * writing passes it to writeFields, so one row normally serves both directions. The bond valuation
 * differs, with a longer table for reading than for writing. The tables are function-local
 * statics, built on first use and then shared by all records of the class. The getKey methods do
 * not consult them but join members directly, so changing a row never changes a key.
 */
#include "Records.h"

#include "host/utils/Hash.h"
#include "RecordFields.h"

namespace pqservice {

using fields::field;
using fields::FieldTable;
using fields::readFields;
using fields::writeFields;

// Defines bsonValueFromObj and appendElements of Class from its table.
#define PQ_RECORD_FIELDS(Class)                                                          \
    bool Class::bsonValueFromObj(bson::BSONObj obj, bool bFull, const IData* pBase) {    \
        return readFields(*this, Class##Fields(), obj, bFull, pBase);                   \
    }                                                                                    \
    void Class::appendElements(bson::BSONObjBuilder& b) const { writeFields(*this, Class##Fields(), b); }

namespace {

// The name must be the class name followed by Fields, because PQ_RECORD_FIELDS pastes the two
// together. A member without a row here is neither read nor written. C++11 lets one thread build
// the static while others wait, and the returned reference stays valid until the program's statics
// are destroyed.
const FieldTable<CCategoryInfo>& CCategoryInfoFields() {
    typedef CCategoryInfo T;
    static const FieldTable<T> t = {
        field<T>("CategoryID", &T::m_nCategoryId), field<T>("Name", &T::m_strName),
        field<T>("Description", &T::m_strDescription), field<T>("SysType", &T::m_eSysType),
        field<T>("TradeType", &T::m_eTradeType), field<T>("Institution", &T::m_nInstitution),
        field<T>("Extra", &T::m_strExtra),
    };
    return t;
}

// Uses the names of the CCategoryInfo table, except that OldID and Property stand in place of
// Description. SysType and TradeType are plain int members here but enums there, so rows with the
// same name bind different member types.
const FieldTable<NewFtInfo>& NewFtInfoFields() {
    typedef NewFtInfo T;
    static const FieldTable<T> t = {
        field<T>("CategoryID", &T::m_nCategoryId), field<T>("Name", &T::m_strName),
        field<T>("OldID", &T::m_strOldId),         field<T>("Property", &T::m_strProperty),
        field<T>("SysType", &T::m_nSysType),       field<T>("TradeType", &T::m_nTradeType),
        field<T>("Institution", &T::m_nInstitution), field<T>("Extra", &T::m_strExtra),
    };
    return t;
}

// The instrument fields, for CInstrumentDetail and the records that extend it.
template <typename T>
FieldTable<T> instrumentFields() {
    // The member pointers are taken from the base class, and C++ lets a pointer to a base member
    // be applied to a derived object. The same rows therefore work when T is COTCFundPlanInfo.
    typedef CInstrumentDetail I;
    return {
        field<T>("ExchangeID", &I::ExchangeID),
        field<T>("ProductID", &I::ProductID),
        field<T>("InstrumentID", &I::InstrumentID),
        field<T>("InstrumentName", &I::InstrumentName),
        field<T>("VolumeMultiple", &I::VolumeMultiple),
        field<T>("PriceTick", &I::PriceTick),
        field<T>("PreClose", &I::PreClose),
        field<T>("UpStopPrice", &I::UpStopPrice),
        field<T>("DownStopPrice", &I::DownStopPrice),
        field<T>("IsRecent", &I::IsRecent),
        field<T>("FloatVolumn", &I::FloatVolumn),
        field<T>("TotalVolumn", &I::TotalVolumn),
        field<T>("ExpireDate", &I::ExpireDate),
        field<T>("DayCountFromIPO", &I::DayCountFromIPO),
        field<T>("OpenDate", &I::OpenDate),
        field<T>("SuspendedType", &I::SuspendedType),
        field<T>("MainContract", &I::MainContract),
        field<T>("PositionMainContract", &I::PositionMainContract),
        field<T>("ProductCode", &I::ProductCode),
        field<T>("ProductName", &I::ProductName),
        field<T>("AbroadExchangeID", &I::AbroadExchangeID),
        field<T>("InstrumentType", &I::InstrumentType),
        field<T>("SecondCode", &I::SecondCode),
        field<T>("IBankExtraValue", &I::IBankExtraValue),
    };
}

const FieldTable<CInstrumentDetail>& CInstrumentDetailFields() {
    static const FieldTable<CInstrumentDetail> t = instrumentFields<CInstrumentDetail>();
    return t;
}

const FieldTable<COTCFundPlanInfo>& COTCFundPlanInfoFields() {
    typedef COTCFundPlanInfo T;
    static const FieldTable<T> t = [] {
        // instrumentFields returns by value, so this list is separate from the table of
        // CInstrumentDetail. The 24 instrument rows plus the four below make 28 here, while the
        // other table stays at 24. A row added to instrumentFields reaches both records.
        FieldTable<T> rows = instrumentFields<T>();
        rows.push_back(field<T>("PlanKind", &T::m_nPlanKind));
        rows.push_back(field<T>("PlanSubKind", &T::m_nPlanSubKind));
        rows.push_back(field<T>("KindCode", &T::m_strKindCode));
        rows.push_back(field<T>("SubKindCode", &T::m_strSubKindCode));
        return rows;
    }();
    return t;
}

const FieldTable<COTCSecuritiesIssuanceInfo>& COTCSecuritiesIssuanceInfoFields() {
    typedef COTCSecuritiesIssuanceInfo T;
    static const FieldTable<T> t = {
        field<T>("MarketType", &T::m_nMarketType), field<T>("SecuCode", &T::m_strSecuCode),
        field<T>("SecuName", &T::m_strSecuName),   field<T>("IssueDate", &T::m_strIssueDate),
    };
    return t;
}

const FieldTable<CMarketInfo>& CMarketInfoFields() {
    typedef CMarketInfo T;
    static const FieldTable<T> t = {
        field<T>("Market", &T::m_strMarket), field<T>("Name", &T::m_strName),
        field<T>("TradingDay", &T::m_strTradingDay),
    };
    return t;
}

// Codes and Names are independent rows, so nothing in the table ties their lengths together. Code
// that fills the vectors has to add to both in step.
const FieldTable<CategoryItemInfo>& CategoryItemInfoFields() {
    typedef CategoryItemInfo T;
    static const FieldTable<T> t = {
        field<T>("CategoryID", &T::m_nCategoryId), field<T>("Market", &T::m_strMarket),
        field<T>("MarketName", &T::m_strMarketName), field<T>("Codes", &T::m_vecCodes),
        field<T>("Names", &T::m_vecNames),
    };
    return t;
}

const FieldTable<CCategoryItemInfo>& CCategoryItemInfoFields() {
    typedef CCategoryItemInfo T;
    static const FieldTable<T> t = {
        field<T>("CategoryID", &T::m_nCategoryId), field<T>("Markets", &T::m_vecMarkets),
        field<T>("Codes", &T::m_vecCodes),
    };
    return t;
}

const FieldTable<CArdoCustomCategorySubInfo>& CArdoCustomCategorySubInfoFields() {
    typedef CArdoCustomCategorySubInfo T;
    static const FieldTable<T> t = {
        field<T>("CategoryID", &T::m_nCategoryId), field<T>("SubCategoryID", &T::m_nSubCategoryId),
        field<T>("Operator", &T::m_strOperator),   field<T>("Market", &T::m_strMarket),
        field<T>("Code", &T::m_strCode),
    };
    return t;
}

const FieldTable<CStockDetail>& CStockDetailFields() {
    typedef CStockDetail T;
    static const FieldTable<T> t = {
        field<T>("Market", &T::m_strMarket), field<T>("Code", &T::m_strCode), field<T>("Name", &T::m_strName),
        field<T>("IndustryID", &T::m_strIndustryId), field<T>("IndustryName", &T::m_strIndustryName),
    };
    return t;
}

// The fields appendElements writes.
const FieldTable<CBondValuationInfoDetail>& CBondValuationInfoDetailFields() {
    typedef CBondValuationInfoDetail T;
    static const FieldTable<T> t = {
        field<T>("Market", &T::m_strMarket),       field<T>("Code", &T::m_strCode),
        field<T>("Date", &T::m_strDate),           field<T>("Valuation", &T::m_dValuation),
        field<T>("Duration", &T::m_dDuration),     field<T>("Convexity", &T::m_dConvexity),
    };
    return t;
}

// The fields bsonValueFromObj reads: those written and the three candidates
// of the valuation.
const FieldTable<CBondValuationInfoDetail>& CBondValuationInfoDetailReadFields() {
    typedef CBondValuationInfoDetail T;
    static const FieldTable<T> t = [] {
        // Copying the written rows keeps the two tables in step: a row added to the write table is
        // read as well. Six written rows and three candidates give nine here.
        FieldTable<T> rows = CBondValuationInfoDetailFields();
        rows.push_back(field<T>("ValuationFirst", &T::m_dValuationFirst));
        rows.push_back(field<T>("ValuationFallback", &T::m_dValuationFallback));
        rows.push_back(field<T>("ValuationSecond", &T::m_dValuationSecond));
        return rows;
    }();
    return t;
}

const FieldTable<CBondIssueInfo>& CBondIssueInfoFields() {
    typedef CBondIssueInfo T;
    static const FieldTable<T> t = {
        field<T>("Market", &T::m_strMarket),         field<T>("Code", &T::m_strCode),
        field<T>("IssuerID", &T::m_strIssuerId),     field<T>("IssueAmount", &T::m_dIssueAmount),
        field<T>("IssueDate", &T::m_strIssueDate),   field<T>("IssuerName", &T::m_strIssuerName),
    };
    return t;
}

const FieldTable<CDayDealInfo>& CDayDealInfoFields() {
    typedef CDayDealInfo T;
    static const FieldTable<T> t = {
        field<T>("TradeDate", &T::m_nTradeDate), field<T>("DealAmount", &T::m_dDealAmount),
        field<T>("DealVolume", &T::m_dDealVolume),
    };
    return t;
}

// Joins the parts with KEY_SPLITTER between neighbours and none at the ends. With | standing for
// the splitter, {"12", "SH"} gives "12|SH"; a single part comes back unchanged and an empty list
// gives an empty key.
std::string joinKey(std::initializer_list<std::string> parts) {
    std::string key;
    bool first = true;
    for (const std::string& p : parts) {
        // The flag is used instead of testing whether key is empty, so an empty first part still
        // gets its splitter. {"", "A"} becomes "|A", which stays distinct from the one-part key
        // "A".
        if (!first) key += KEY_SPLITTER;
        first = false;
        key += p;
    }
    return key;
}

}  // namespace

// Each line needs its table function above it. COTCFundPlanInfo has a line of its own because
// PQ_RECORD_DECL declares the overrides again in the derived class; they use its 28 rows, not the
// 24 of the base.
PQ_RECORD_FIELDS(CCategoryInfo)
PQ_RECORD_FIELDS(NewFtInfo)
PQ_RECORD_FIELDS(CInstrumentDetail)
PQ_RECORD_FIELDS(COTCFundPlanInfo)
PQ_RECORD_FIELDS(COTCSecuritiesIssuanceInfo)
PQ_RECORD_FIELDS(CMarketInfo)
PQ_RECORD_FIELDS(CategoryItemInfo)
PQ_RECORD_FIELDS(CCategoryItemInfo)
PQ_RECORD_FIELDS(CArdoCustomCategorySubInfo)
PQ_RECORD_FIELDS(CStockDetail)
bool CBondValuationInfoDetail::bsonValueFromObj(bson::BSONObj obj, bool bFull, const IData* pBase) {
    // PQ_RECORD_FIELDS would give reading and writing the same table, so this pair is written out
    // by hand. A document made by appendElements carries no candidates, and reading it back cannot
    // restore them.
    return readFields(*this, CBondValuationInfoDetailReadFields(), obj, bFull, pBase);
}
void CBondValuationInfoDetail::appendElements(bson::BSONObjBuilder& b) const {
    writeFields(*this, CBondValuationInfoDetailFields(), b);
}
PQ_RECORD_FIELDS(CBondIssueInfo)
PQ_RECORD_FIELDS(CDayDealInfo)

std::string CCategoryInfo::getKey() const { return std::to_string(m_nCategoryId); }
std::string NewFtInfo::getKey() const { return std::to_string(m_nCategoryId); }
std::string CInstrumentDetail::getKey() const { return utils::zvStockKey(ExchangeID, InstrumentID); }
// Built from the inherited members only, so a plan and a plain instrument with the same exchange
// and instrument ids have equal keys. The plan kinds do not tell two records apart.
std::string COTCFundPlanInfo::getKey() const { return utils::zvStockKey(ExchangeID, InstrumentID); }
std::string COTCSecuritiesIssuanceInfo::getKey() const {
    return joinKey({std::to_string(m_nMarketType), m_strSecuCode});
}
std::string CMarketInfo::getKey() const { return m_strMarket; }
// The market is part of the key because a category has one such record per market.
// CCategoryItemInfo below holds all its markets in one record, so there the id is enough.
std::string CategoryItemInfo::getKey() const { return joinKey({std::to_string(m_nCategoryId), m_strMarket}); }
std::string CCategoryItemInfo::getKey() const { return std::to_string(m_nCategoryId); }
std::string CArdoCustomCategorySubInfo::getKey() const {
    // The operator is not part of the key: two items that differ only in m_strOperator have the
    // same key.
    return joinKey({std::to_string(m_nCategoryId), std::to_string(m_nSubCategoryId), m_strMarket, m_strCode});
}
std::string CStockDetail::getKey() const { return joinKey({m_strMarket, m_strCode}); }
std::string CBondValuationInfoDetail::getKey() const { return joinKey({m_strMarket, m_strCode, m_strDate}); }
std::string CBondIssueInfo::getKey() const { return joinKey({m_strMarket, m_strCode}); }
// The key holds the date but no instrument, so days of different instruments must be kept in
// separate collections to stay apart.
std::string CDayDealInfo::getKey() const { return std::to_string(m_nTradeDate); }

// Uses a literal colon, not KEY_SPLITTER, so market "SH" and code "600000" give "SH:600000".
// Lookups by this text must build it here and not with CStockDetail::getKey.
std::string CStockInfo::genKey(const std::string& market, const std::string& code) { return market + ":" + code; }

}  // namespace pqservice
