#pragma once
// The host's trader centre with its data centre, instrument centre and
// market-data primitive. In memory and thread-safe: each centre guards its
// tables with its own shared mutex; every getter hands out copies of its
// containers (the records themselves are shared and never changed in place
// by the centre: loading replaces records whole).
#include <boost/shared_ptr.hpp>
#include <boost/thread/shared_mutex.hpp>
#include <boost/unordered_map.hpp>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/records/Records.h"
#include "host/utils/Singleton.h"

namespace pqservice {

typedef std::map<std::string, CInstrumentDetailPtr> InstrumentMap;  // key utils::zvStockKey

class CDataCenter {
public:
    // Fills `out` (cleared first) with every instrument.
    void getAllInstruments(InstrumentMap& out) const;
    // Fills `out` (cleared first) with the instruments of one exchange.
    void getExchangeInstruments(const std::string& market, InstrumentMap& out) const;
    // One instrument, or null.
    CInstrumentDetailPtr getInstrument(const std::string& market, const std::string& code) const;
    // True when the instrument is known (one lookup, no copy).
    bool hasInstrument(const std::string& market, const std::string& code) const;
    // The market record, or null.
    CMarketInfoPtr getMarketInfo(const std::string& market) const;
    // The trading day of a market (yyyymmdd): the one set by setTradingDay,
    // else that of the market record, else empty.
    std::string getTradingDay(const std::string& market) const;
    // Daily deal records of an instrument by trade date.
    std::map<int, CDayDealInfoPtr> getDayDeals(const std::string& market, const std::string& code) const;
    int getRunMode() const;
    // A numeric attribute, or the largest finite double when not available.
    double getAttribute(const std::string& market, const std::string& code, int attribute) const;
    // Facility and issuer rating texts of a bond code; false (both texts
    // empty) when the code is unknown.
    bool getBondRating(const std::string& code, std::string& facility, std::string& issuer) const;
    // The guarantor rating text of a bond code, empty when unknown.
    std::string getGuarantorRating(const std::string& code) const;
    // The three rating-category maps (category id to rating text), replaced
    // whole; the getters below give the empty text for an id not held.
    void setRatingCategoryMaps(const std::map<int, std::string>& facility, const std::map<int, std::string>& issuer,
                               const std::map<int, std::string>& guarantor);
    // One rating-category map replaced whole; the other two stay as they are.
    void setFacilityRatingCategoryMap(const std::map<int, std::string>& facility);
    void setIssuerRatingCategoryMap(const std::map<int, std::string>& issuer);
    void setGuarantorRatingCategoryMap(const std::map<int, std::string>& guarantor);
    std::string getFacilityRatingOfCategory(int id) const;
    std::string getIssuerRatingOfCategory(int id) const;
    std::string getGuarantorRatingOfCategory(int id) const;
    // The bond issue table.
    boost::unordered_map<std::string, CBondIssueInfoPtr> getBondIssues() const;

    // Loading (tests, the example host).
    // Removes the instruments of every market that `markets` names, then adds
    // every non-null record of `list` (replacing one of the same key).
    void updateInstruments(const std::vector<std::string>& markets, const std::vector<CInstrumentDetailPtr>& list);
    // Adds or replaces one instrument (null: nothing).
    void addInstrument(const CInstrumentDetailPtr& inst);
    void setMarketInfo(const CMarketInfoPtr& info);
    void setTradingDay(const std::string& market, const std::string& day);
    void setDayDeals(const std::string& market, const std::string& code, const std::map<int, CDayDealInfoPtr>& deals);
    void setRunMode(int mode);
    void setAttribute(const std::string& market, const std::string& code, int attribute, double value);
    void setBondRating(const std::string& code, const std::string& facility, const std::string& issuer,
                       const std::string& guarantor);
    void setBondIssues(const boost::unordered_map<std::string, CBondIssueInfoPtr>& issues);
    void clear();

private:
    mutable boost::shared_mutex m_mutex;
    InstrumentMap m_mapInstruments;
    std::map<std::string, CMarketInfoPtr> m_mapMarkets;
    std::map<std::string, std::string> m_mapTradingDays;
    std::map<std::string, std::map<int, CDayDealInfoPtr>> m_mapDayDeals;
    int m_nRunMode = 0;
    std::map<std::string, double> m_mapAttributes;
    struct Rating { std::string facility, issuer, guarantor; };
    std::map<std::string, Rating> m_mapBondRatings;
    std::map<int, std::string> m_mapFacilityCategory, m_mapIssuerCategory, m_mapGuarantorCategory;
    boost::unordered_map<std::string, CBondIssueInfoPtr> m_mapBondIssues;
};

class CInstCenter {
public:
    // `dataCenter` answers getMarketInstruments (null: no instruments).
    explicit CInstCenter(const boost::shared_ptr<CDataCenter>& dataCenter = boost::shared_ptr<CDataCenter>());

    // OTC fund plans of a kind (-1 all; else those whose m_nPlanKind is kind),
    // appended to `out` in the order they were set.
    void getOtcInstruments(int kind, std::vector<COTCFundPlanInfoPtr>& out) const;
    // Fills `out` (cleared first) with the IPO issuance records.
    void getIssuanceInfos(std::map<std::string, COTCSecuritiesIssuanceInfoPtr>& out) const;
    // The instruments of one market, in key order (those the data centre holds).
    std::vector<CInstrumentDetailPtr> getMarketInstruments(const std::string& market) const;
    // Take over new lists, replacing those held.
    void setOtcInstruments(const std::vector<COTCFundPlanInfoPtr>& plans);
    void setIssuanceInfos(const std::map<std::string, COTCSecuritiesIssuanceInfoPtr>& infos);
    void clear();

private:
    mutable boost::shared_mutex m_mutex;
    std::vector<COTCFundPlanInfoPtr> m_vecOtc;
    std::map<std::string, COTCSecuritiesIssuanceInfoPtr> m_mapIssuance;
    boost::shared_ptr<CDataCenter> m_pDataCenter;
};

// One market-data snapshot.
struct CQuoteSnapshot {
    double m_dLastPrice = 0.0;
};
typedef boost::shared_ptr<CQuoteSnapshot> CQuoteSnapshotPtr;

class CPrimitive {
public:
    // The latest snapshot of (quote type, market, code), or null.
    CQuoteSnapshotPtr getSnapshot(int quoteType, const std::string& market, const std::string& code) const;
    // The current time in seconds since the epoch (the wall clock unless set).
    int64_t getCurrentTime() const;
    // Replaces the snapshot by a new record (one handed out stays as it was).
    void setSnapshot(int quoteType, const std::string& market, const std::string& code, double lastPrice);
    // Fixes the current time (0 returns to the wall clock).
    void setCurrentTime(int64_t seconds);
    void clear();

private:
    mutable boost::shared_mutex m_mutex;
    std::map<std::string, CQuoteSnapshotPtr> m_mapSnapshots;
    int64_t m_nFixedTime = 0;
};

class TraderCenter {
public:
    // The process-wide trader centre (made on first use). instance() and
    // reset() are safe to call from any thread.
    static boost::shared_ptr<TraderCenter> instance();
    // Replaces the trader centre by a fresh empty one; holders of the old one
    // keep it.
    static void reset();

    boost::shared_ptr<CDataCenter> getDataCenter() const { return m_pDataCenter; }
    boost::shared_ptr<CInstCenter> getInstCenter() const { return m_pInstCenter; }
    boost::shared_ptr<CPrimitive> getPrimitive() const { return m_pPrimitive; }

    TraderCenter();

private:
    boost::shared_ptr<CDataCenter> m_pDataCenter;
    boost::shared_ptr<CInstCenter> m_pInstCenter;
    boost::shared_ptr<CPrimitive> m_pPrimitive;
};

}  // namespace pqservice
