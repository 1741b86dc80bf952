// Deltas between two rebuilds, and the queries on the item lists.
#include "CategoryItemCenter.h"

#include <cassert>

#include "host/utils/Hash.h"
#include "host/utils/Log.h"

namespace pqservice {

namespace {

#ifndef NDEBUG
// Whether `slot` is an entry of category id's markets in the item lists:
// the invariant of the code position index (compared by address, so that a
// dangling slot is never read).
bool isEntryOf(const CategoryItemCenter::CategoryItemMap& items, int id,
               const std::pair<const std::string, boost::shared_ptr<CategoryItemInfo>>* slot) {
    auto category = items.find(id);
    if (category == items.end()) return false;
    for (const auto& entry : category->second)
        if (&entry == slot) return true;
    return false;
}
#endif

}  // namespace

void CategoryItemCenter::updateItemsDelta(const std::string& market,
                                          const std::vector<boost::shared_ptr<CInstrumentDetail>>& instruments) {
    if (instruments.empty()) return;

    // Phase one: mark the instruments not filed before.
    std::vector<boost::shared_ptr<CInstrumentDetail>> fresh;
    std::vector<uint64_t> freshKeys;
    fresh.reserve(instruments.size());
    freshKeys.reserve(instruments.size());
    {
        ExclusiveLock lock(m_itemMutex);
        try {
            for (const auto& instrument : instruments) {
                if (!instrument) continue;
                uint64_t key = utils::hash(utils::zvStockKey(instrument->ExchangeID, instrument->InstrumentID));
                if (!m_setParsedInstruments.insert(key).second) continue;
                freshKeys.push_back(key);
                fresh.push_back(instrument);
            }
        } catch (...) {
            for (uint64_t key : freshKeys) m_setParsedInstruments.erase(key);
            throw;
        }
    }

    // Phase two: file each new instrument on its own, so that queries may run
    // between two of them.
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        PQ_LOG(utils::LOG_INFO, "pqservice::CategoryItemCenter::updateItemsDelta", "add instrument:%1%, market:%2%",
               fresh[i]->InstrumentID, market);
        ExclusiveLock lock(m_itemMutex);
        try {
            parseIntoOwnLists(fresh[i]);
        } catch (...) {
            // Neither this instrument nor the ones after it were filed: a
            // later delta must still be able to bring them.
            for (std::size_t j = i; j < fresh.size(); ++j) m_setParsedInstruments.erase(freshKeys[j]);
            throw;
        }
    }
}

std::vector<boost::shared_ptr<CategoryItemInfo>> CategoryItemCenter::getCategoryItems(int categoryId) {
    std::vector<boost::shared_ptr<CategoryItemInfo>> result;
    SharedLock lock(m_itemMutex);
    auto category = m_mapCategoryItems.find(categoryId);
    if (category == m_mapCategoryItems.end()) return result;
    result.reserve(category->second.size());
    for (const auto& entry : category->second) result.push_back(entry.second);
    return result;
}

std::vector<std::pair<boost::shared_ptr<CCategoryInfo>, std::string>> CategoryItemCenter::getCategoryInfos(
    const std::string& code) {
    std::vector<std::pair<boost::shared_ptr<CCategoryInfo>, std::string>> result;
    uint64_t codeKey = utils::hash(code);
    SharedLock lock(m_itemMutex);
    auto positions = m_mapCodePositions.find(codeKey);
    if (positions == m_mapCodePositions.end()) return result;
    result.reserve(positions->second.size());

    // Positions are ordered by category id, then market: look each id up once.
    int lastId = 0;
    const boost::shared_ptr<CCategoryInfo>* category = nullptr;
    bool first = true;
    for (const CodePosition& position : positions->second) {
        if (first || position.categoryId != lastId) {
            first = false;
            lastId = position.categoryId;
            auto sys = m_mapSysCategories.find(position.categoryId);
            category = sys == m_mapSysCategories.end() ? nullptr : &sys->second;
        }
        assert(isEntryOf(m_mapCategoryItems, position.categoryId, position.slot));
        if (category == nullptr) continue;  // filed, but not a category taking part
        const CategoryItemInfo& record = *position.slot->second;
        assert(position.index < record.m_vecCodes.size());
        // A position of another code with the same hash.
        if (record.m_vecCodes[position.index] != code) continue;
        result.push_back(std::make_pair(*category, record.m_vecNames[position.index]));
    }
    return result;
}

std::vector<std::pair<boost::shared_ptr<CCategoryInfo>, std::string>> CategoryItemCenter::scanCategoryInfos(
    const std::string& code) {
    std::vector<std::pair<boost::shared_ptr<CCategoryInfo>, std::string>> result;
    uint64_t codeKey = utils::hash(code);
    SharedLock lock(m_itemMutex);
    auto ids = m_mapCodeCategoryIds.find(codeKey);
    if (ids == m_mapCodeCategoryIds.end()) return result;
    result.reserve(ids->second.size());
    for (int id : ids->second) {
        auto sys = m_mapSysCategories.find(id);
        if (sys == m_mapSysCategories.end()) continue;
        auto category = m_mapCategoryItems.find(id);
        if (category == m_mapCategoryItems.end()) continue;
        for (const auto& entry : category->second) {
            const CategoryItemInfo& record = *entry.second;
            for (std::size_t i = 0; i < record.m_vecCodes.size(); ++i) {
                if (record.m_vecCodes[i] != code) continue;
                result.push_back(std::make_pair(sys->second, record.m_vecNames[i]));
                break;
            }
        }
    }
    return result;
}

bool CategoryItemCenter::sortIDataCompare(boost::shared_ptr<CInstrumentDetail> a,
                                          boost::shared_ptr<CInstrumentDetail> b) {
    // A null record sorts before every instrument.
    if (!a || !b) return !a && b;
    return a->InstrumentID < b->InstrumentID;
}

void CategoryItemCenter::testupdateItemsDelta() {
    const std::pair<const char*, const char*> kInstruments[] = {
        {"SH", "1111111111"}, {"SH", "2222222222"}, {"SZ", "2222222222"}};
    std::vector<boost::shared_ptr<CInstrumentDetail>> instruments;
    for (const auto& entry : kInstruments) {
        boost::shared_ptr<CInstrumentDetail> instrument(new CInstrumentDetail());
        instrument->ExchangeID = entry.first;
        instrument->InstrumentID = entry.second;
        instruments.push_back(instrument);
    }
    updateItemsDelta("SH", instruments);
}

}  // namespace pqservice
