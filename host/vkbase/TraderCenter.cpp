/*
 * Keeps the host's market data in memory and serves it to concurrent callers.
 * TraderCenter::instance hands out one shared centre, which ties together a CDataCenter, a
 * CInstCenter that reads instruments through that same data centre, and a CPrimitive with quote
 * snapshots and the clock. The stores guard their maps with a reader-writer mutex: setters replace
 * entries under the exclusive lock, getters copy out under the shared one. Records are handed out
 * by pointer, so callers share them with the store. A missing entry gives an empty result, or the
 * largest double for an attribute, and no exception.
 */
#include "TraderCenter.h"

#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>
#include <ctime>
#include <limits>

#include "host/utils/Hash.h"

namespace pqservice {

// Readers share the mutex and a writer holds it alone. The mutex is not recursive, so a method
// that holds either lock must not call another locking method of the same object; common work goes
// into free helpers that take no lock.
typedef boost::shared_lock<boost::shared_mutex> ReadLock;
typedef boost::unique_lock<boost::shared_mutex> WriteLock;

namespace {
// Adds the attribute number to the instrument key, so one instrument can hold many attributes: key
// K with attribute 7 becomes "K|7".
std::string attributeKey(const std::string& market, const std::string& code, int attribute) {
    return utils::zvStockKey(market, code) + "|" + std::to_string(attribute);
}
}  // namespace

// ---- CDataCenter ----

void CDataCenter::getAllInstruments(InstrumentMap& out) const {
    ReadLock lock(m_mutex);
    out = m_mapInstruments;
}

void CDataCenter::getExchangeInstruments(const std::string& market, InstrumentMap& out) const {
    out.clear();
    // The separator belongs to the prefix, so that a market whose name merely begins the same way
    // stays out: "SH|" does not match "SHO|10000001". This relies on zvStockKey putting the market
    // and "|" first.
    const std::string prefix = market + "|";
    ReadLock lock(m_mutex);
    // The map is ordered, so the keys of one market lie side by side: lower_bound finds the first
    // and the loop stops at the first key with another prefix.
    for (auto it = m_mapInstruments.lower_bound(prefix);
         it != m_mapInstruments.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
        out.insert(*it);
}

// The key is built before locking to keep the locked section short. The result shares ownership,
// so it stays valid after updateInstruments drops the entry.
CInstrumentDetailPtr CDataCenter::getInstrument(const std::string& market, const std::string& code) const {
    const std::string key = utils::zvStockKey(market, code);
    ReadLock lock(m_mutex);
    auto it = m_mapInstruments.find(key);
    return it == m_mapInstruments.end() ? CInstrumentDetailPtr() : it->second;
}

bool CDataCenter::hasInstrument(const std::string& market, const std::string& code) const {
    const std::string key = utils::zvStockKey(market, code);
    ReadLock lock(m_mutex);
    return m_mapInstruments.count(key) != 0;
}

CMarketInfoPtr CDataCenter::getMarketInfo(const std::string& market) const {
    ReadLock lock(m_mutex);
    auto it = m_mapMarkets.find(market);
    return it == m_mapMarkets.end() ? CMarketInfoPtr() : it->second;
}

std::string CDataCenter::getTradingDay(const std::string& market) const {
    ReadLock lock(m_mutex);
    auto it = m_mapTradingDays.find(market);
    // A day set through setTradingDay wins over the one in the market record, even when it is an
    // empty string.
    if (it != m_mapTradingDays.end()) return it->second;
    auto m = m_mapMarkets.find(market);
    return (m != m_mapMarkets.end() && m->second) ? m->second->m_strTradingDay : std::string();
}

std::map<int, CDayDealInfoPtr> CDataCenter::getDayDeals(const std::string& market, const std::string& code) const {
    ReadLock lock(m_mutex);
    auto it = m_mapDayDeals.find(utils::zvStockKey(market, code));
    return it == m_mapDayDeals.end() ? std::map<int, CDayDealInfoPtr>() : it->second;
}

int CDataCenter::getRunMode() const {
    ReadLock lock(m_mutex);
    return m_nRunMode;
}

double CDataCenter::getAttribute(const std::string& market, const std::string& code, int attribute) const {
    ReadLock lock(m_mutex);
    auto it = m_mapAttributes.find(attributeKey(market, code, attribute));
    // The largest double marks "no value", since 0 can be a real one. Callers must test for it
    // before calculating with the result.
    return it == m_mapAttributes.end() ? std::numeric_limits<double>::max() : it->second;
}

// Ratings are keyed by the code alone, without a market. On a miss both outputs are cleared, so no
// text from an earlier call survives.
bool CDataCenter::getBondRating(const std::string& code, std::string& facility, std::string& issuer) const {
    ReadLock lock(m_mutex);
    auto it = m_mapBondRatings.find(code);
    if (it == m_mapBondRatings.end()) {
        facility.clear();
        issuer.clear();
        return false;
    }
    facility = it->second.facility;
    issuer = it->second.issuer;
    return true;
}

std::string CDataCenter::getGuarantorRating(const std::string& code) const {
    ReadLock lock(m_mutex);
    auto it = m_mapBondRatings.find(code);
    return it == m_mapBondRatings.end() ? std::string() : it->second.guarantor;
}

// Swaps the three maps under one lock. The getters lock separately, so a caller that reads two of
// them may still see one from before the swap and one from after it.
void CDataCenter::setRatingCategoryMaps(const std::map<int, std::string>& facility,
                                        const std::map<int, std::string>& issuer,
                                        const std::map<int, std::string>& guarantor) {
    WriteLock lock(m_mutex);
    m_mapFacilityCategory = facility;
    m_mapIssuerCategory = issuer;
    m_mapGuarantorCategory = guarantor;
}

void CDataCenter::setFacilityRatingCategoryMap(const std::map<int, std::string>& facility) {
    WriteLock lock(m_mutex);
    m_mapFacilityCategory = facility;
}

void CDataCenter::setIssuerRatingCategoryMap(const std::map<int, std::string>& issuer) {
    WriteLock lock(m_mutex);
    m_mapIssuerCategory = issuer;
}

void CDataCenter::setGuarantorRatingCategoryMap(const std::map<int, std::string>& guarantor) {
    WriteLock lock(m_mutex);
    m_mapGuarantorCategory = guarantor;
}

namespace {
// Takes no lock itself: the caller must hold m_mutex for as long as the map reference is in use.
std::string lookup(const std::map<int, std::string>& m, int id) {
    auto it = m.find(id);
    return it == m.end() ? std::string() : it->second;
}
}  // namespace

std::string CDataCenter::getFacilityRatingOfCategory(int id) const {
    ReadLock lock(m_mutex);
    return lookup(m_mapFacilityCategory, id);
}

std::string CDataCenter::getIssuerRatingOfCategory(int id) const {
    ReadLock lock(m_mutex);
    return lookup(m_mapIssuerCategory, id);
}

std::string CDataCenter::getGuarantorRatingOfCategory(int id) const {
    ReadLock lock(m_mutex);
    return lookup(m_mapGuarantorCategory, id);
}

boost::unordered_map<std::string, CBondIssueInfoPtr> CDataCenter::getBondIssues() const {
    ReadLock lock(m_mutex);
    return m_mapBondIssues;
}

// Replaces the listed markets as a whole: a market in `markets` without a record in `list` ends up
// empty. Records of other markets are merged in, and for a repeated key the last one wins.
// Attributes, day deals and ratings of removed instruments stay.
void CDataCenter::updateInstruments(const std::vector<std::string>& markets,
                                    const std::vector<CInstrumentDetailPtr>& list) {
    // One lock spans removal and insertion, so no reader sees a market half filled.
    WriteLock lock(m_mutex);
    for (const std::string& market : markets) {
        const std::string prefix = market + "|";
        auto it = m_mapInstruments.lower_bound(prefix);
        // erase returns the next element, which keeps the iterator valid while entries are
        // removed.
        while (it != m_mapInstruments.end() && it->first.compare(0, prefix.size(), prefix) == 0)
            it = m_mapInstruments.erase(it);
    }
    for (const CInstrumentDetailPtr& inst : list)
        if (inst) m_mapInstruments[utils::zvStockKey(inst->ExchangeID, inst->InstrumentID)] = inst;
}

void CDataCenter::addInstrument(const CInstrumentDetailPtr& inst) {
    if (!inst) return;
    std::string key = utils::zvStockKey(inst->ExchangeID, inst->InstrumentID);
    WriteLock lock(m_mutex);
    m_mapInstruments[key] = inst;
}

void CDataCenter::setMarketInfo(const CMarketInfoPtr& info) {
    if (!info) return;
    WriteLock lock(m_mutex);
    m_mapMarkets[info->m_strMarket] = info;
}

void CDataCenter::setTradingDay(const std::string& market, const std::string& day) {
    WriteLock lock(m_mutex);
    m_mapTradingDays[market] = day;
}

void CDataCenter::setDayDeals(const std::string& market, const std::string& code,
                              const std::map<int, CDayDealInfoPtr>& deals) {
    WriteLock lock(m_mutex);
    m_mapDayDeals[utils::zvStockKey(market, code)] = deals;
}

void CDataCenter::setRunMode(int mode) {
    WriteLock lock(m_mutex);
    m_nRunMode = mode;
}

void CDataCenter::setAttribute(const std::string& market, const std::string& code, int attribute, double value) {
    WriteLock lock(m_mutex);
    m_mapAttributes[attributeKey(market, code, attribute)] = value;
}

void CDataCenter::setBondRating(const std::string& code, const std::string& facility, const std::string& issuer,
                                const std::string& guarantor) {
    WriteLock lock(m_mutex);
    m_mapBondRatings[code] = Rating{facility, issuer, guarantor};
}

void CDataCenter::setBondIssues(const boost::unordered_map<std::string, CBondIssueInfoPtr>& issues) {
    WriteLock lock(m_mutex);
    m_mapBondIssues = issues;
}

void CDataCenter::clear() {
    WriteLock lock(m_mutex);
    m_mapInstruments.clear();
    m_mapMarkets.clear();
    m_mapTradingDays.clear();
    m_mapDayDeals.clear();
    // Zero is also a value setRunMode can store, so getRunMode cannot tell a cleared store from
    // mode 0.
    m_nRunMode = 0;
    m_mapAttributes.clear();
    m_mapBondRatings.clear();
    m_mapFacilityCategory.clear();
    m_mapIssuerCategory.clear();
    m_mapGuarantorCategory.clear();
    m_mapBondIssues.clear();
}

// ---- CInstCenter ----

CInstCenter::CInstCenter(const boost::shared_ptr<CDataCenter>& dataCenter) : m_pDataCenter(dataCenter) {}

// Appends to `out` without clearing it, unlike getIssuanceInfos, which overwrites. Kind -1 takes
// the whole list, null entries included; any other kind skips nulls.
void CInstCenter::getOtcInstruments(int kind, std::vector<COTCFundPlanInfoPtr>& out) const {
    ReadLock lock(m_mutex);
    for (const COTCFundPlanInfoPtr& plan : m_vecOtc)
        if (kind == -1 || (plan && plan->m_nPlanKind == kind)) out.push_back(plan);
}

void CInstCenter::getIssuanceInfos(std::map<std::string, COTCSecuritiesIssuanceInfoPtr>& out) const {
    ReadLock lock(m_mutex);
    out = m_mapIssuance;
}

// Takes no lock of its own, because it touches only the data centre, which locks itself. The
// records come in key order.
std::vector<CInstrumentDetailPtr> CInstCenter::getMarketInstruments(const std::string& market) const {
    std::vector<CInstrumentDetailPtr> out;
    if (!m_pDataCenter) return out;
    InstrumentMap m;
    m_pDataCenter->getExchangeInstruments(market, m);
    out.reserve(m.size());
    for (const auto& kv : m) out.push_back(kv.second);
    return out;
}

void CInstCenter::setOtcInstruments(const std::vector<COTCFundPlanInfoPtr>& plans) {
    WriteLock lock(m_mutex);
    m_vecOtc = plans;
}

void CInstCenter::setIssuanceInfos(const std::map<std::string, COTCSecuritiesIssuanceInfoPtr>& infos) {
    WriteLock lock(m_mutex);
    m_mapIssuance = infos;
}

void CInstCenter::clear() {
    WriteLock lock(m_mutex);
    m_vecOtc.clear();
    m_mapIssuance.clear();
}

// ---- CPrimitive ----

namespace {
// The quote type leads the key, so an instrument keeps a separate snapshot for each quote type.
std::string snapshotKey(int quoteType, const std::string& market, const std::string& code) {
    return std::to_string(quoteType) + "|" + utils::zvStockKey(market, code);
}
}  // namespace

CQuoteSnapshotPtr CPrimitive::getSnapshot(int quoteType, const std::string& market, const std::string& code) const {
    const std::string key = snapshotKey(quoteType, market, code);
    ReadLock lock(m_mutex);
    auto it = m_mapSnapshots.find(key);
    return it == m_mapSnapshots.end() ? CQuoteSnapshotPtr() : it->second;
}

int64_t CPrimitive::getCurrentTime() const {
    {
        ReadLock lock(m_mutex);
        // Zero means that no time is fixed, so setCurrentTime(0) and clear() both return to the
        // system clock. With 1000 stored, every call gives 1000 until it is changed.
        if (m_nFixedTime != 0) return m_nFixedTime;
    }
    return static_cast<int64_t>(std::time(nullptr));
}

void CPrimitive::setSnapshot(int quoteType, const std::string& market, const std::string& code, double lastPrice) {
    CQuoteSnapshotPtr snapshot(new CQuoteSnapshot);
    snapshot->m_dLastPrice = lastPrice;
    const std::string key = snapshotKey(quoteType, market, code);
    WriteLock lock(m_mutex);
    m_mapSnapshots[key] = snapshot;  // a new record: one handed out stays as it was
}

void CPrimitive::setCurrentTime(int64_t seconds) {
    WriteLock lock(m_mutex);
    m_nFixedTime = seconds;
}

void CPrimitive::clear() {
    WriteLock lock(m_mutex);
    m_mapSnapshots.clear();
    m_nFixedTime = 0;
}

// ---- TraderCenter ----

namespace {
// Never destroyed, so that objects torn down at exit may still ask for it.
struct CenterHolder {
    boost::mutex mutex;
    boost::shared_ptr<TraderCenter> center;
};
// The static pointer is initialised once even when several threads arrive together, so the mutex
// inside exists before anyone locks it.
CenterHolder& holder() {
    static CenterHolder* h = new CenterHolder;
    return *h;
}
}  // namespace

// CInstCenter receives m_pDataCenter, so that member must be declared before m_pInstCenter in the
// class: members are initialised in declaration order, whatever the order written here.
TraderCenter::TraderCenter()
    : m_pDataCenter(new CDataCenter), m_pInstCenter(new CInstCenter(m_pDataCenter)), m_pPrimitive(new CPrimitive) {}

boost::shared_ptr<TraderCenter> TraderCenter::instance() {
    CenterHolder& h = holder();
    boost::lock_guard<boost::mutex> lock(h.mutex);
    // Created on first use, under a mutex that is not recursive: nothing the constructor builds
    // may call instance().
    if (!h.center) h.center.reset(new TraderCenter);
    return h.center;
}

// Installs an empty centre. Callers that kept the pointer from an earlier instance() go on using
// the old one with its data, so fetch it anew after a reset.
void TraderCenter::reset() {
    boost::shared_ptr<TraderCenter> fresh(new TraderCenter);
    boost::shared_ptr<TraderCenter> old;
    CenterHolder& h = holder();
    {
        boost::lock_guard<boost::mutex> lock(h.mutex);
        // The swap only moves the pointer. If the last reference were dropped under the lock, a
        // destructor that calls instance() would deadlock.
        old.swap(h.center);
        h.center = fresh;
    }
    // `old` is released here, outside the lock.
}

}  // namespace pqservice
