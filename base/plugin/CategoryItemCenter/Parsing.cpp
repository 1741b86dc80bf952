// Filing instruments into the item lists: the exchange instruments through the
// catalogue's membership tests, the OTC fund plans and the issuance records
// under fixed category ids.
#include <algorithm>
#include <cassert>

#include "CategoryItemCenter.h"

#include "common/GroupCodes.h"
#include "common/NumberText.h"
#include "common/SysCodeGroup.h"
#include "host/utils/Hash.h"
#include "host/utils/Log.h"
#include "host/utils/Markets.h"
#include "host/vkbase/SysCategoryTable.h"
#include "host/vkbase/TraderCenter.h"
#include "base/plugin/CategoryRanges.h"
#include "base/plugin/CppCategory/CppCategory.h"

namespace pqservice {

namespace {

// Turns instruments, OTC fund plans and issuance records into per-(category, market) records, with
// a code map and a position index beside them. A rebuild notes each instrument with its class's
// answers, has the catalogue answer the open questions in one batch, files the noted instruments,
// then the plans and issuances, and builds the code map and index last, before the swap. A delta
// takes the other path: one instrument at a time, with records replaced instead of changed. Both
// paths meet in recordPosition, which either writes the maps at once or only notes the filing,
// depending on the FilingTarget it is given.
const char* const kInitCategoryItems = "pqservice::CategoryItemCenter::initCategoryItems";

// The categories of off-exchange issuance records, in the order they are asked.
const int kIssuanceCategoryIds[] = {1001, 1213, 1214, 1215, 1216, 1217, 1218, 1219, 1220, 1221, 1222};

// The host's futures market codes as exchange codes; any other text unchanged.
std::string normalizeFutureMarket(const std::string& market) {
    // Several host codes may lead to one exchange: SF and SFO both give SHFE. The result serves
    // only to look up a market's name; records stay filed under the market as given.
    static const std::pair<const char*, const char*> kTable[] = {
        {"SF", "SHFE"},  {"SFO", "SHFE"}, {"DF", "DCE"},   {"DFO", "DCE"},   {"ZF", "CZCE"}, {"ZFO", "CZCE"},
        {"IF", "CFFEX"}, {"IFO", "CFFEX"}, {"GF", "GFEX"}, {"GFO", "GFEX"}, {"HKEX", "HKIF"},
    };
    for (const auto& entry : kTable) {
        if (compareLengthFirst(market, entry.first) == 0) return entry.second;
    }
    return market;
}


// Ids whose catalogue answer is asked through the memoised dispatch as well.
bool asksCppCategory(int id) {
    // For these ids a no from the system test is not final: parseInstrument and decideClass go on
    // to a second source before they leave the category out.
    return id == categoryids::kAbShare || categoryids::kComponentStocks.contains(id) || categoryids::isRating(id);
}

// Of those, the ids whose answer depends on the instrument itself (the A/B
// pairs and the index components list instruments by market and code): no
// class of instruments decides them.
bool asksPerInstrument(int id) { return id == categoryids::kAbShare || categoryids::kComponentStocks.contains(id); }

}  // namespace

boost::shared_ptr<CategoryItemInfo> CategoryItemCenter::genOneCategoryItem(int categoryId, const std::string& code,
                                                                           const std::string& name,
                                                                           const std::string& market) {
    boost::shared_ptr<CategoryItemInfo> item(new CategoryItemInfo());
    item->m_nCategoryId = categoryId;
    item->m_strMarket = market;
    // Codes and names are parallel vectors: the name of the code at index i stands at index i.
    // Whatever appends to one must append to the other.
    item->m_vecCodes.push_back(code);
    item->m_vecNames.push_back(name);
    if (utils::isOtcMarket(market)) {
        item->m_strMarketName = getOtcMarketName(market);
    } else {
        // Only the look-up uses the exchange code. For market SFO the name comes from the SHFE
        // record, while m_strMarket stays SFO.
        CMarketInfoPtr info = TraderCenter::instance()->getDataCenter()->getMarketInfo(normalizeFutureMarket(market));
        if (info) item->m_strMarketName = info->m_strName;
    }
    return item;
}

void CategoryItemCenter::fileItem(FilingTarget& target, int categoryId, const std::string& market,
                                  const std::string& code, const std::string& name) {
    // Copy-on-write builds the whole new record before anything in the target changes, so a throw
    // while building leaves the lists as they were.
    if (target.copyOnWrite) {
        placeItem(target, categoryId, market, code, prepareItem(target, categoryId, market, code, name));
        return;
    }
    // operator[] makes the category's inner map on first use. Entries of a std::map keep their
    // address as others are added, which is what lets filings and positions hold pointers to them.
    std::map<std::string, boost::shared_ptr<CategoryItemInfo>>& markets = target.items[categoryId];
    auto slot = markets.find(market);
    if (slot == markets.end()) {
        slot = markets.insert(std::make_pair(market, genOneCategoryItem(categoryId, code, name, market))).first;
    } else {
        // Changed in place, since no caller holds this record. Nothing here looks for duplicates:
        // filing A, B, A gives the codes A, B, A, and the index later keeps position 0 for A.
        slot->second->m_vecCodes.push_back(code);
        slot->second->m_vecNames.push_back(name);
    }
    // Must follow the append: recordPosition takes the code's index from the record's size.
    recordPosition(target, categoryId, *slot, code);
}

boost::shared_ptr<CategoryItemInfo> CategoryItemCenter::prepareItem(const FilingTarget& target, int categoryId,
                                                                    const std::string& market,
                                                                    const std::string& code,
                                                                    const std::string& name) {
    // find() rather than operator[], so that preparing a record does not leave an empty category
    // behind.
    auto category = target.items.find(categoryId);
    if (category != target.items.end()) {
        auto slot = category->second.find(market);
        if (slot != category->second.end()) {
            // The whole record is copied for each code added, so the cost grows with its length.
            // Existing codes keep their indexes in the copy, and positions already in the index
            // stay right.
            boost::shared_ptr<CategoryItemInfo> extended(new CategoryItemInfo(*slot->second));
            extended->m_vecCodes.push_back(code);
            extended->m_vecNames.push_back(name);
            return extended;
        }
    }
    return genOneCategoryItem(categoryId, code, name, market);
}

void CategoryItemCenter::placeItem(FilingTarget& target, int categoryId, const std::string& market,
                                   const std::string& code, const boost::shared_ptr<CategoryItemInfo>& record) {
    std::map<std::string, boost::shared_ptr<CategoryItemInfo>>& markets = target.items[categoryId];
    // insert() leaves an existing entry alone and returns it, so one look-up serves both a new and
    // a known market. The entry keeps its address while its record is replaced, and index
    // positions pointing to it remain valid.
    auto slot = markets.insert(std::make_pair(market, record)).first;
    // The record in callers' hands stays as it is; the lists hold the copy.
    slot->second = record;
    recordPosition(target, categoryId, *slot, code);
}

// Expects the code to be the last one in the slot's record already.
void CategoryItemCenter::recordPosition(FilingTarget& target, int categoryId, const ItemSlot& slot,
                                        const std::string& code) {
    uint64_t codeKey = utils::hash(code);
    if (target.filings != nullptr) {
        // The index is read now because later filings lengthen the record: the third code filed
        // gets 2, however long the record becomes.
        const std::size_t filed = slot.second->m_vecCodes.size() - 1;
        target.filings->push_back(Filing{codeKey, categoryId, static_cast<uint32_t>(filed), &slot});
        return;
    }
    // A set, so a code filed twice under one category, or in two of its markets, gives the id
    // once.
    target.codes[codeKey].insert(categoryId);
    if (target.index == nullptr) return;

    // Keep the code's first position in the record; positions stay ordered by
    // (category id, market).
    const std::vector<std::string>& recordCodes = slot.second->m_vecCodes;
    std::vector<CodePosition>& positions = (*target.index)[codeKey];
    auto it = positions.begin();
    // Stops at the first position that is not before (categoryId, market). With (1001, SH), (1001,
    // SZ), (5503, SH) present, filing under (1001, SZ) stops at the second.
    while (it != positions.end() &&
           (it->categoryId < categoryId || (it->categoryId == categoryId && it->slot->first < slot.first))) {
        ++it;
    }
    // Positions of one record stand side by side, so the scan ends at the first other slot. If the
    // code is found there, its earlier index stands and nothing is added.
    for (auto same = it; same != positions.end() && same->slot == &slot; ++same) {
        // Another code of the same hash may stand in the record as well.
        if (recordCodes[same->index] == code) return;
    }
    positions.insert(it, CodePosition{categoryId, static_cast<uint32_t>(recordCodes.size() - 1), &slot});
}

// Runs once, after the last filing. The notes hold pointers into the target's item map, so that
// map must still be alive, and the records must still hold the codes at the noted indexes.
void CategoryItemCenter::placeFilings(FilingTarget& target) {
    assert(target.filings != nullptr && !target.copyOnWrite && target.codes.empty() &&
           (target.index == nullptr || target.index->empty()));
    std::vector<Filing>& filings = *target.filings;
    // By code hash, then as the index orders positions: category id, market,
    // and the order of filing within one record.
    std::sort(filings.begin(), filings.end(), [](const Filing& a, const Filing& b) {
        if (a.codeKey != b.codeKey) return a.codeKey < b.codeKey;
        if (a.categoryId != b.categoryId) return a.categoryId < b.categoryId;
        // Two slots of one category differ in market. Comparing the market text, not the
        // addresses, gives the order recordPosition uses and makes it independent of where the
        // nodes lie in memory.
        if (a.slot != b.slot) return a.slot->first < b.slot->first;
        // Ascending index within a record puts the first occurrence of a code ahead of its
        // repeats, which the search for first positions below relies on.
        return a.index < b.index;
    });
    // After the sort equal hashes are neighbours, so counting the changes gives the number of
    // index entries, and one reserve avoids rehashing as they are added.
    std::size_t keys = 0;
    for (std::size_t i = 0; i < filings.size(); ++i)
        if (i == 0 || filings[i].codeKey != filings[i - 1].codeKey) ++keys;
    if (target.index != nullptr) target.index->reserve(keys);

    std::vector<CodePosition> kept;
    for (std::size_t begin = 0; begin < filings.size();) {
        const uint64_t codeKey = filings[begin].codeKey;
        std::size_t end = begin;
        while (end < filings.size() && filings[end].codeKey == codeKey) ++end;

        // Hashes arrive in ascending order, so the new key belongs at the end of the map and the
        // hint spares a search from the root.
        std::set<int>& ids = target.codes.emplace_hint(target.codes.end(), codeKey, std::set<int>())->second;
        // The ids ascend too, so the end is the right hint. A repeated id is dropped by the set.
        for (std::size_t i = begin; i < end; ++i) ids.insert(ids.end(), filings[i].categoryId);

        if (target.index != nullptr) {
            std::vector<CodePosition>& positions = (*target.index)[codeKey];
            // Walks the filings of one hash record by record; each turn takes the run that shares
            // a slot.
            for (std::size_t group = begin; group < end;) {
                // One record: each code of the hash at its first index. Codes
                // of one hash in one record stand latest first, as
                // recordPosition puts each before those already there.
                const ItemSlot* slot = filings[group].slot;
                const std::vector<std::string>& recordCodes = slot->second->m_vecCodes;
                // Emptied for each record, because the same code may have a first position in
                // several records.
                kept.clear();
                std::size_t i = group;
                for (; i < end && filings[i].slot == slot; ++i) {
                    bool seen = false;
                    for (const CodePosition& position : kept)
                        if (recordCodes[position.index] == recordCodes[filings[i].index]) seen = true;
                    if (!seen) kept.push_back(CodePosition{filings[i].categoryId, filings[i].index, slot});
                }
                // kept is in ascending index order and is written backwards. If codes A at 3 and B
                // at 7 share a hash, the positions read 7, then 3, just as when B is inserted in
                // front of A.
                positions.insert(positions.end(), kept.rbegin(), kept.rend());
                group = i;
            }
        }
        begin = end;
    }
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<Filing>().swap(filings);
}

template <typename Categories, typename F>
void CategoryItemCenter::forEachTradeCandidate(const Categories& categories, const std::string& market,
                                               const std::string& code, F&& fn) {
    CppCategory* catalogue = nullptr;
    // Made once for the whole loop so that each host answer is reused from category to category.
    // It keeps references to market and code, which must outlive it.
    InstrumentTraits traits(market, code);
    for (const auto& entry : categories) {
        const boost::shared_ptr<CCategoryInfo>& category = entry.second;
        if (!category) continue;
        const int id = category->m_nCategoryId;
        if (!matchTradeType(id, static_cast<int>(category->m_eTradeType), traits)) continue;
        if (catalogue == nullptr) catalogue = utils::CSingletonT<CppCategory>::instance();
        fn(id, category, *catalogue);
    }
}

// The one-by-one way: a delta uses it, and so does a rebuild with Decision::PerInstrument. The
// collected ids ascend because m_mapSysCategories is ordered by id.
void CategoryItemCenter::parseInstrument(const boost::shared_ptr<CInstrumentDetail>& instrument, FilingTarget& target) {
    if (!instrument) return;
    const std::string& market = instrument->ExchangeID;
    const std::string& code = instrument->InstrumentID;
    const std::string& name = instrument->InstrumentName;

    // Ask every question first: a failing catalogue call leaves nothing half filed.
    std::vector<int> memberOf;
    forEachTradeCandidate(m_mapSysCategories, market, code, [&](int id, const boost::shared_ptr<CCategoryInfo>& category,
                                                                CppCategory& catalogue) {
        bool inSys = catalogue.isStockInSysCategory(instrument, category);
        bool inCpp = asksCppCategory(id) && catalogue.isStockInCppCategory(market, code, name, id);
        // One yes from either source is enough, and the id is noted once even when both say yes.
        if (inSys || inCpp) memberOf.push_back(id);
    });
    fileMemberships(instrument, memberOf, target);
}

void CategoryItemCenter::fileMemberships(const boost::shared_ptr<CInstrumentDetail>& instrument,
                                         const std::vector<int>& memberOf, FilingTarget& target) {
    // An instrument without categories leaves no trace in the lists, not even an empty category
    // entry.
    if (memberOf.empty()) return;
    const std::string& market = instrument->ExchangeID;
    const std::string& code = instrument->InstrumentID;
    const std::string& name = instrument->InstrumentName;
    if (!target.copyOnWrite) {
        for (int id : memberOf) fileItem(target, id, market, code, name);
        return;
    }
    // The records that callers may hold are replaced, never changed. Every
    // replacement (and the market names of new records) is made before the
    // first is put in place.
    std::vector<boost::shared_ptr<CategoryItemInfo>> records;
    records.reserve(memberOf.size());
    // Each record is prepared from the lists as they stand before this instrument. That works
    // because the ids are distinct: with an id given twice, the second copy would lack the code
    // added by the first and would replace it.
    for (int id : memberOf) records.push_back(prepareItem(target, id, market, code, name));
    for (std::size_t i = 0; i < memberOf.size(); ++i) placeItem(target, memberOf[i], market, code, records[i]);
}

// Appends to the key and does not clear it; the caller does. A new field read by a class-decided
// test must be added here, or instruments that differ in it would share one answer.
void CategoryItemCenter::appendClassKey(const CInstrumentDetail& instrument, RatingTexts* ratings, std::string& key) {
    const std::string& market = instrument.ExchangeID;
    const std::string& code = instrument.InstrumentID;
    // The trade-type test: the market and the code's fields it reads.
    InstrumentTraits traits(market, code);
    traits.appendKey(key);
    key += '\x1e';
    // The catalogue's system test: the rules of the system category table on
    // the abroad exchange for abroad futures, else on the market...
    const bool abroad = utils::isAbroadFutureMarket(market);
    const std::string& typedMarket = abroad ? instrument.AbroadExchangeID : market;
    // The kind in traits was worked out for ExchangeID, so it is handed on only when the rules
    // look at that same market. For an abroad future they look at AbroadExchangeID, and -1 is
    // given instead.
    SysRuleInput rules(typedMarket, code, instrument.InstrumentName, &instrument,
                       abroad ? -1 : static_cast<int>(traits.kind()));
    rules.appendKey(key);
    key += '\x1e';
    // ...and the record's product code for the futures product categories
    // (1001 and 1101 read the market and the A-share kind, written above).
    key += instrument.ProductCode;
    // Without a rating category the texts decide nothing, and adding them would only split classes
    // and cost look-ups.
    if (ratings == nullptr) return;
    // The rating categories: the code's rating texts in the data centre.
    key += '\x1e';
    // A code the data centre has no ratings for has no guarantor rating
    // either: most instruments cost one look-up.
    const bool rated = ratings->dataCenter->getBondRating(code, ratings->facility, ratings->issuer);
    // The separators keep neighbouring texts apart: without them facility AA with issuer A and
    // facility A with issuer AA would both read AAA.
    key += ratings->facility;
    key += '\x1f';
    key += ratings->issuer;
    key += '\x1f';
    if (rated) key += ratings->dataCenter->getGuarantorRating(code);
}

// The answers are reused for the other instruments with the same key, so they may rest only on
// what the key holds. A category that gives a final no is left out of the list.
void CategoryItemCenter::decideClass(const CategoryList& categories,
                                     const boost::shared_ptr<CInstrumentDetail>& instrument,
                                     std::vector<ClassAnswer>& answers) {
    const std::string& market = instrument->ExchangeID;
    const std::string& code = instrument->InstrumentID;
    const std::string& name = instrument->InstrumentName;
    forEachTradeCandidate(categories, market, code, [&](int id, const boost::shared_ptr<CCategoryInfo>& category,
                                                        CppCategory& catalogue) {
        // A yes here settles the category for the whole class, even for the per-instrument ids.
        // Only after a no does such an id become an open question.
        if (catalogue.isStockInSysCategory(instrument, category)) {
            answers.push_back(ClassAnswer{id, true});
        } else if (asksPerInstrument(id)) {
            // member = false does not mean no: it marks a question that classify must put for each
            // instrument of the class.
            answers.push_back(ClassAnswer{id, false});
        } else if (asksCppCategory(id) && catalogue.isStockInCppCategory(market, code, name, id)) {
            answers.push_back(ClassAnswer{id, true});
        }
    });
}

void CategoryItemCenter::classify(const CategoryList& categories, const CInstrumentDetailPtr& instrument,
                                  ClassAnswers& classes, ClassScratch& scratch) {
    if (!instrument) return;
    std::string& key = scratch.key;
    key.clear();
    appendClassKey(*instrument, scratch.ratings, key);
    auto known = classes.find(key);
    if (known == classes.end()) {
        // Decided into a local first, so a throwing question leaves no half-filled class in the
        // map for a later instrument to find.
        std::vector<ClassAnswer> answers;
        decideClass(categories, instrument, answers);
        known = classes.emplace(key, std::move(answers)).first;
    }
    // The pointer to the answers stays valid as classes are added, because an unordered_map does
    // not move its elements when it rehashes. The question count is taken before this instrument's
    // own questions are appended, so it is the index of the first of them.
    scratch.members.push_back(ClassMember{instrument, &known->second, scratch.questions.size()});
    uint64_t stockKey = 0;
    bool keyed = false;
    for (const ClassAnswer& answer : known->second) {
        // One question per open answer, in the order of the answers. fileClassMember walks both
        // lists in step and depends on this.
        if (answer.member) continue;
        if (!keyed) {
            // Worked out at most once per instrument, and not at all when its class has no open
            // question.
            stockKey = utils::stockKey(instrument->ExchangeID, instrument->InstrumentID);
            keyed = true;
        }
        scratch.questions.push_back(MembershipMemo::Question{answer.id, stockKey, false, false});
    }
}

// To be called only after the batch has been answered; until then the open questions still read
// false.
void CategoryItemCenter::fileClassMember(const ClassMember& member, ClassScratch& scratch, FilingTarget& target) {
    std::vector<ClassAnswer*>& memberOf = scratch.memberOf;
    memberOf.clear();
    std::size_t question = member.firstQuestion;
    for (ClassAnswer& answer : *member.answers) {
        // The short circuit matters: question moves on only for open answers. With firstQuestion
        // 40 and answers member, open, open, the open ones read questions 40 and 41.
        if (answer.member || scratch.questions[question++].answer) memberOf.push_back(&answer);
    }
    for (ClassAnswer* answer : memberOf) fileClassItem(target, *answer, *member.instrument);
}

void CategoryItemCenter::fileClassItem(FilingTarget& target, ClassAnswer& answer, const CInstrumentDetail& instrument) {
    assert(!target.copyOnWrite);
    if (answer.slot == nullptr) {
        // The first of the class under this id: the filing rule finds or
        // makes the (category, market) record.
        fileItem(target, answer.id, instrument.ExchangeID, instrument.InstrumentID, instrument.InstrumentName);
        // fileItem has just made or extended this entry, so find() succeeds. From here on the
        // class skips both map look-ups.
        answer.slot = &*target.items[answer.id].find(instrument.ExchangeID);
        return;
    }
    // The market is part of the class key, so one slot per answer serves the whole class.
    assert(answer.slot->first == instrument.ExchangeID);
    CategoryItemInfo& record = *answer.slot->second;
    record.m_vecCodes.push_back(instrument.InstrumentID);
    record.m_vecNames.push_back(instrument.InstrumentName);
    recordPosition(target, answer.id, *answer.slot, instrument.InstrumentID);
}

void CategoryItemCenter::doParseOneInstrument(const boost::shared_ptr<CInstrumentDetail>& instrument,
                                              CategoryItemMap& items, CodeCategoryMap& codes) {
    // The centre's own lists come with a position index, and this target keeps none: filling them
    // here would leave m_mapCodePositions behind.
    assert(&items != &m_mapCategoryItems && &codes != &m_mapCodeCategoryIds);
    FilingTarget target{items, codes, nullptr, false};
    parseInstrument(instrument, target);
}

void CategoryItemCenter::parseIntoOwnLists(const boost::shared_ptr<CInstrumentDetail>& instrument) {
    // No filings list is given, so recordPosition writes the code map and the index at once, and
    // the queries see them in step with the lists when the lock is released.
    FilingTarget target{m_mapCategoryItems, m_mapCodeCategoryIds, &m_mapCodePositions, true};
    parseInstrument(instrument, target);
}

void CategoryItemCenter::parseOtcFundPlans(FilingTarget& target) {
    std::vector<COTCFundPlanInfoPtr> plans;
    TraderCenter::instance()->getInstCenter()->getOtcInstruments(-1, plans);
    PQ_LOG(utils::LOG_INFO, kInitCategoryItems, "start parse otc instruments, size = %1%", plans.size());
    for (const COTCFundPlanInfoPtr& plan : plans) {
        if (!plan) continue;
        const std::string& market = plan->ExchangeID;
        const std::string& code = plan->InstrumentID;
        const std::string& name = plan->InstrumentName;
        // A plan goes under 1001 and 5503 whatever its kind; a kind not named in the switch gets
        // just these two.
        fileItem(target, 1001, market, code, name);
        fileItem(target, 5503, market, code, name);
        switch (plan->m_nPlanKind) {
            case 1:
                fileItem(target, 5501, market, code, name);
                break;
            case 0:
                fileItem(target, 5502, market, code, name);
                break;
            case 6:
                fileItem(target, 5507, market, code, name);
                break;
            case 2: {
                fileItem(target, 5504, market, code, name);
                int kindCode = leadingInt(plan->m_strKindCode);
                int subKind = plan->m_nPlanSubKind;
                // Sub-kind 21 with kind code 8 and sub-kind code 2 is special and goes under 5505;
                // with kind code 9 it goes under 5506. Sub-kind 22 with kind code 9 matches
                // neither and stays at 5504.
                bool special = (subKind == 22 && kindCode == 14) ||
                               (subKind == 21 && kindCode == 8 && leadingInt(plan->m_strSubKindCode) == 2) ||
                               (subKind == 21 && kindCode == 11);
                if (special) {
                    fileItem(target, 5505, market, code, name);
                } else if (subKind == 21) {
                    fileItem(target, 5506, market, code, name);
                }
                break;
            }
            default:
                break;
        }
    }
    PQ_LOG(utils::LOG_INFO, kInitCategoryItems, "end parse otc instruments");
}

void CategoryItemCenter::parseIssuanceInfos(FilingTarget& target) {
    std::map<std::string, COTCSecuritiesIssuanceInfoPtr> infos;
    TraderCenter::instance()->getInstCenter()->getIssuanceInfos(infos);
    CppCategory* catalogue = nullptr;
    for (const auto& entry : infos) {
        const COTCSecuritiesIssuanceInfoPtr& info = entry.second;
        if (!info) continue;
        std::string market;
        // Market type 0 is filed as SH and 1 as SZ; a record of another type is skipped before the
        // catalogue is asked.
        if (info->m_nMarketType == 0) {
            market = "SH";
        } else if (info->m_nMarketType == 1) {
            market = "SZ";
        } else {
            continue;
        }
        if (catalogue == nullptr) catalogue = utils::CSingletonT<CppCategory>::instance();
        // The ids do not exclude one another: a record is filed under each one the catalogue
        // confirms. Filing and asking alternate here, so a throw leaves a part filed, but only in
        // the rebuild's local containers.
        for (int id : kIssuanceCategoryIds) {
            if (catalogue->isStockInCategoryForTS(market, info->m_strSecuCode, info->m_strSecuName, id)) {
                fileItem(target, id, market, info->m_strSecuCode, info->m_strSecuName);
            }
        }
    }
}

void CategoryItemCenter::initCategoryItems(Decision decision) {
    CategoryItemMap items;
    CodeCategoryMap codes;
    ParsedInstrumentSet parsed;
    CodePositionIndex index;
    std::vector<Filing> filings;
    FilingTarget target{items, codes, &index, false, &filings};
    const CategoryList categories(m_mapSysCategories.begin(), m_mapSysCategories.end());

    // Decided once per class of instruments: the answers of the categories
    // the class decides, by the class key (appendClassKey).
    ClassAnswers classes;
    // Held to the end of the rebuild, because RatingTexts keeps only the raw pointer.
    const boost::shared_ptr<CDataCenter> dataCenter = TraderCenter::instance()->getDataCenter();
    RatingTexts ratings{dataCenter.get(), std::string(), std::string()};
    ClassScratch scratch{std::string(), nullptr, {}, {}, {}};
    std::size_t perInstrument = 0;  // the questions one instrument may add at most
    for (const auto& entry : m_mapSysCategories) {
        if (!entry.second) continue;
        // The rating texts enter the class key only once a rating category is known to take part.
        if (categoryids::isRating(entry.second->m_nCategoryId)) scratch.ratings = &ratings;
        if (asksPerInstrument(entry.second->m_nCategoryId)) ++perInstrument;
    }
    // Both ways take the instruments in the same order, but ByClass only notes them here and files
    // them after the batch.
    auto parse = [&](const CInstrumentDetailPtr& instrument) {
        if (decision == Decision::PerInstrument) {
            parseInstrument(instrument, target);
        } else {
            classify(categories, instrument, classes, scratch);
        }
    };

    InstrumentMap instruments;
    dataCenter->getAllInstruments(instruments);
    PQ_LOG(utils::LOG_INFO, kInitCategoryItems, "start parse instruments, size = %1%", instruments.size());
    // The parsed set is made at the end from the sorted keys.
    std::vector<uint64_t> parsedKeys;
    parsedKeys.reserve(instruments.size());
    if (decision == Decision::ByClass) {
        scratch.members.reserve(instruments.size());
        // Room for every question a copy and its instrument could add: only
        // the pages written are ever touched.
        scratch.questions.reserve(2 * instruments.size() * perInstrument);
    }
    for (const auto& entry : instruments) {
        const CInstrumentDetailPtr& instrument = entry.second;
        if (!instrument) continue;
        // A connect instrument is filed twice, the copy ahead of the original, each under its own
        // market.
        if (const char* other = connectCopyMarket(*instrument)) {
            // The connect copy: the same instrument on the other connect market.
            CInstrumentDetailPtr copy(new CInstrumentDetail(*instrument));
            // Set on the copy, since the host's tables share the original record. The class, the
            // stock key and the filing below all read the new market.
            copy->ExchangeID = other;
            // The copy's key is noted as well, so a later delta naming the instrument on the other
            // market finds it already filed.
            parsedKeys.push_back(utils::hash(utils::zvStockKey(copy->ExchangeID, copy->InstrumentID)));
            parse(copy);
        }
        parsedKeys.push_back(utils::hash(utils::zvStockKey(instrument->ExchangeID, instrument->InstrumentID)));
        parse(instrument);
    }
    // Empty when no class left a question open, and always with PerInstrument, which asks as it
    // goes and leaves scratch unused.
    if (!scratch.questions.empty())
        utils::CSingletonT<CppCategory>::instance()->isStockInSetCategories(scratch.questions);
    for (const ClassMember& member : scratch.members) fileClassMember(member, scratch, target);
    PQ_LOG(utils::LOG_INFO, kInitCategoryItems, "end parse instruments");

    parseOtcFundPlans(target);
    parseIssuanceInfos(target);
    // Has to come after the last filing, as it empties the notes, and before the swap, so that the
    // code map and index go in complete.
    placeFilings(target);
    // Sorted keys let the range insert into the set run in linear time; repeated keys are dropped
    // there.
    std::sort(parsedKeys.begin(), parsedKeys.end());
    parsed.insert(parsedKeys.begin(), parsedKeys.end());

    {
        ExclusiveLock lock(m_itemMutex);
        // The four go in under one lock because they refer to each other: the index points at
        // nodes of the item map, which keep their addresses through swap().
        m_mapCategoryItems.swap(items);
        m_mapCodeCategoryIds.swap(codes);
        m_setParsedInstruments.swap(parsed);
        m_mapCodePositions.swap(index);
    }
    // The previous lists, now in the locals, go when they leave scope.
}

void CategoryItemCenter::refileItems() {
    CategoryItemMap lists;
    {
        SharedLock lock(m_itemMutex);
        // Copies the maps but shares the records. Reading those after the lock is released works
        // because a delta replaces a record in the lists and leaves the old one unchanged.
        lists = m_mapCategoryItems;
    }
    CategoryItemMap items;
    CodeCategoryMap codes;
    CodePositionIndex index;
    std::vector<Filing> filings;
    // Same kind of target as a rebuild's, so the filing and the closing placeFilings cost what
    // they cost there; the centre's own lists are not written.
    FilingTarget target{items, codes, &index, false, &filings};
    for (const auto& category : lists) {
        for (const auto& slot : category.second) {
            const CategoryItemInfo& record = *slot.second;
            for (std::size_t i = 0; i < record.m_vecCodes.size(); ++i)
                fileItem(target, category.first, slot.first, record.m_vecCodes[i], record.m_vecNames[i]);
        }
    }
    placeFilings(target);
}

}  // namespace pqservice
