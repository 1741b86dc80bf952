// The membership dispatch: the memo, the choice of test by id, and the
// system, futures product and rating tests.
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/utils/Hash.h"
#include "host/utils/Log.h"
#include "host/utils/Markets.h"
#include "host/vkbase/TraderCenter.h"
#include "host/vkbase/VkBase.h"
#include "base/plugin/CategoryRanges.h"
#include "base/plugin/LuaCategory/LuaCategory.h"
#include "CppCategory.h"

namespace pqservice {

namespace {

// The markets of the all-securities category 1001, in the order tested.
bool isAllSecuritiesMarket(const std::string& market) {
    // Both isStockInCategory_normal and isStockInSysCategory answer id 1001 from this list, so a
    // market added here counts in both. Only the market matters, not the stock code. "WSS" must
    // match exactly, as it is the one market compared as plain text.
    return utils::isShanghaiMarket(market) || utils::isShenzhenMarket(market) || utils::isHGTMarket(market) ||
           utils::isSGTMarket(market) || utils::isBankMarket(market) || market == "WSS" ||
           utils::isOtcMarket(market) || utils::isNew3BoardMarket(market) || utils::isBJMarket(market);
}

}  // namespace

// Maps an id to the one test that answers it. The checks run from top to bottom and the first
// match wins, so where ranges overlap their order decides the test. An id that nothing claims
// still gets a test, so callers need no "unknown id" case.
CppCategory::MembershipTest CppCategory::membershipTestOf(int id) {
    if (categoryids::kGroups.contains(id) || categoryids::isLogicGroup(id)) return MembershipTest::LogicGroup;
    if (categoryids::kConditional.contains(id)) return MembershipTest::Conditional;
    if (categoryids::kIndustries.contains(id)) return MembershipTest::Industry;
    if (categoryids::kIssuers.contains(id)) return MembershipTest::Issuer;
    if (categoryids::isRating(id)) return MembershipTest::Rating;
    if (categoryids::kComponentStocks.contains(id)) return MembershipTest::ComponentStock;
    if (id == categoryids::kAbShare) return MembershipTest::AbShare;
    if (isFtProductCategoryId(id)) return MembershipTest::FtProduct;
    // Every other id, the script-defined ids 10001 to 40000 included.
    return MembershipTest::System;
}

// isStockInCppCategory and cppAnswer are both exported: one calling the other
// would go through the library's call table on every memo hit. Each probes
// the memo itself and shares only the miss.
bool CppCategory::isStockInCppCategory(const std::string& market, const std::string& code, const std::string& name,
                                       int id) {
    // The memo is keyed by category id and stock key. The name is not part of it, so a memoised
    // answer is returned whatever name is passed.
    const uint64_t key = utils::stockKey(market, code);
    const MembershipMemo::Token memoised = m_mapCategoryCache.lookup(id, key);
    if (memoised.hit()) return memoised.answer();
    // Unknown turns into false here. Callers that must tell "not a member" from "could not be
    // determined" need cppAnswer.
    return answerAfterMiss(memoised, market, code, name, id) == MembershipAnswer::Yes;
}

MembershipAnswer CppCategory::cppAnswer(const std::string& market, const std::string& code, const std::string& name,
                                        int id) {
    const uint64_t key = utils::stockKey(market, code);
    // The token keeps the answer computed after a miss out of the memo when
    // a clear begins after the lookup.
    const MembershipMemo::Token memoised = m_mapCategoryCache.lookup(id, key);
    if (memoised.hit()) return membershipOf(memoised.answer());
    return answerAfterMiss(memoised, market, code, name, id);
}

// Answers a batch in place, for ids of the A/B share and component stock tests only, because those
// need nothing but the stock key. Each question ends with its answer either from the memo or from
// the set lookup below.
void CppCategory::isStockInSetCategories(std::vector<MembershipMemo::Question>& questions) {
    bool abShare = false;
    bool components = false;
    // The whole batch is checked before the memo or a lock is touched, so an unsupported id throws
    // with no question answered. The flags gathered here mean that a lock is taken only for a kind
    // that occurs in the batch; an empty batch takes neither.
    for (const MembershipMemo::Question& question : questions) {
        switch (membershipTestOf(question.id)) {
            case MembershipTest::AbShare:
                abShare = true;
                break;
            case MembershipTest::ComponentStock:
                components = true;
                break;
            default:
                throw std::invalid_argument("category " + std::to_string(question.id) +
                                            " is not answered from a set of stock keys");
        }
    }
    // The token has to be taken before the sets are read and handed to storeBatch afterwards, the
    // same lookup, compute, store order as for a single question.
    const MembershipMemo::BatchToken token = m_mapCategoryCache.lookupBatch(questions.data(), questions.size());
    // The tests of isStockInAbCategory and isStockInComponentStockCategory,
    // each set under one hold of its lock.
    if (abShare) {
        // One hold for the loop means that the misses of this kind are all answered from the same
        // state of the set. It ends with this block, before the component stock lock is taken, so
        // the two are never held together.
        SharedLock lock(m_abMutex);
        for (MembershipMemo::Question& question : questions) {
            if (!question.hit && membershipTestOf(question.id) == MembershipTest::AbShare)
                question.answer = m_setAbInstruments.count(question.key) != 0;
        }
    }
    if (components) {
        SharedLock lock(m_componentStockMutex);
        // Remembers the last category found, so neighbouring questions with the same id share one
        // map search: ids A, A, B cost two searches, while A, B, A cost three. The iterator is
        // valid only while the lock above is held.
        auto category = m_mapComponentStockInstruments.end();
        for (MembershipMemo::Question& question : questions) {
            if (question.hit || membershipTestOf(question.id) != MembershipTest::ComponentStock) continue;
            // An id missing from the map leaves the iterator at end, so the next question searches
            // again. Its answer is false, as for a stock missing from a known category.
            if (category == m_mapComponentStockInstruments.end() || category->first != question.id)
                category = m_mapComponentStockInstruments.find(question.id);
            question.answer =
                category != m_mapComponentStockInstruments.end() && category->second.count(question.key) != 0;
        }
    }
    m_mapCategoryCache.storeBatch(token, questions.data(), questions.size());
}

// The shared slow path of isStockInCppCategory and cppAnswer: run the test chosen by id, then
// memoise a definite answer. An exception thrown by a test is logged and becomes Unknown instead
// of reaching the caller.
MembershipAnswer CppCategory::answerAfterMiss(const MembershipMemo::Token& memoised, const std::string& market,
                                              const std::string& code, const std::string& name, int id) {
    const uint64_t key = memoised.key();
    MembershipAnswer answer = MembershipAnswer::No;
    try {
        switch (membershipTestOf(id)) {
            case MembershipTest::LogicGroup: {
                // Each question starts with a fresh walk, so nothing recorded in it carries over
                // to another call.
                LogicWalk walk;
                answer = logicGroupAnswer(market, code, name, id, walk);
                break;
            }
            case MembershipTest::Conditional:
                answer = conditionalAnswer(market, code, name, id);
                break;
            case MembershipTest::Industry:
                // Tests wrapped in membershipOf return a plain bool, so they can end in Unknown
                // only by throwing. The logic group, conditional and issuer tests can also return
                // Unknown themselves.
                answer = membershipOf(isIndustryCategory(market, code, id));
                break;
            case MembershipTest::Issuer:
                answer = issuerAnswer(market, code, name, id);
                break;
            case MembershipTest::Rating:
                answer = membershipOf(isStockInRatingCategory(code, id));
                break;
            case MembershipTest::ComponentStock:
                answer = membershipOf(isStockInComponentStockCategory(id, key));
                break;
            case MembershipTest::AbShare:
                answer = membershipOf(isStockInAbCategory(key));
                break;
            case MembershipTest::FtProduct:
                answer = membershipOf(isStockInCategory_ftProduct(market, code, name, id));
                break;
            case MembershipTest::System:
                answer = membershipOf(isStockInCategory_normal(market, code, name, id));
                break;
        }
    } catch (const std::exception& e) {
        // The log names isStockInCppCategory even when the question came in through cppAnswer,
        // since both share this path.
        PQ_LOG_CAUSE("pqservice::CppCategory::isStockInCppCategory");
        // A failed test is no membership, and is not memoised.
        PQ_LOG(utils::LOG_ERROR, "pqservice::CppCategory::isStockInCppCategory",
               "membership test of category %1% for %2%.%3% failed, %4%", id, market, code, e.what());
        return MembershipAnswer::Unknown;
    } catch (...) {
        PQ_LOG_CAUSE("pqservice::CppCategory::isStockInCppCategory");
        PQ_LOG(utils::LOG_ERROR, "pqservice::CppCategory::isStockInCppCategory",
               "membership test of category %1% for %2%.%3% failed, unknown error", id, market, code);
        return MembershipAnswer::Unknown;
    }
    // Data that could not be read (logged where the read failed) is no
    // answer: nothing is memoised.
    if (answer == MembershipAnswer::Unknown) return answer;

    // Only Yes and No get this far, and No is memoised too, so repeated questions about
    // non-members also skip the test.
    m_mapCategoryCache.store(memoised, answer == MembershipAnswer::Yes);
    return answer;
}

bool CppCategory::isStockInCategory_base(const std::string& market, const std::string& code,
                                         const std::string& name, int id) const {
    return baseAnswer(market, code, name, id) == MembershipAnswer::Yes;
}

// Answers without reading or filling the memo, and lets exceptions through to the caller. It has
// no branch of its own for industries, component stocks or kAbShare; such ids take the system test
// at the end unless an earlier range claims them.
MembershipAnswer CppCategory::baseAnswer(const std::string& market, const std::string& code, const std::string& name,
                                         int id) const {
    // Grouping, conditional and first-range logic ids; the second logic
    // range takes the system test here.
    if (categoryids::kGroups.contains(id) || categoryids::kConditional.contains(id) ||
        categoryids::kLogicGroups.contains(id)) {
        return MembershipAnswer::No;
    }
    // Here a script-defined id is answered by LuaCategory, whereas membershipTestOf sends the same
    // id, 10001 for example, to the system test. The two dispatches are therefore not
    // interchangeable.
    if (categoryids::kScriptDefined.contains(id)) {
        return utils::CSingletonT<LuaCategory>::instance()->luaCategoryAnswer(market, code, name, id);
    }
    if (categoryids::kIssuers.contains(id)) return issuerAnswer(market, code, name, id);
    if (categoryids::isRating(id)) return membershipOf(isStockInRatingCategory(code, id));
    if (isFtProductCategoryId(id)) return membershipOf(isStockInCategory_ftProduct(market, code, name, id));
    return membershipOf(isStockInCategory_normal(market, code, name, id));
}

bool CppCategory::isStockInCategory_normal(const std::string& market, const std::string& code,
                                           const std::string& name, int id) const {
    if (id == 1001) return isAllSecuritiesMarket(market);
    if (id == 1101) {
        return utils::isStock(market, code) || utils::isHGTMarket(market) || utils::isSGTMarket(market) ||
               utils::isNew3BoardMarket(market) || utils::isBJMarket(market);
    }
    // For these three ids m_nBjMarketMode picks the market that may pass: 0 demands a New Third
    // Board market, a positive value a Beijing market, and a negative value filters nothing. With
    // mode 1, id 1607 and a market that isBJMarket rejects, the answer is false without a type
    // test. Passing the filter is not yet membership, as isTypedStock still decides.
    if (id == 1605 || id == 1607 || id == 1608) {
        if (m_nBjMarketMode == 0 && !utils::isNew3BoardMarket(market)) return false;
        if (m_nBjMarketMode > 0 && !utils::isBJMarket(market)) return false;
    }
    return isTypedStock(id, market, code, name);
}

// A stock belongs when its instrument's ProductCode equals the category's description text, so
// that description serves as a matching key as well as a label. An unknown instrument or category
// gives false.
bool CppCategory::isStockInCategory_ftProduct(const std::string& market, const std::string& code,
                                              const std::string& /*name*/, int id) const {
    CInstrumentDetailPtr instrument = TraderCenter::instance()->getDataCenter()->getInstrument(market, code);
    if (!instrument) return false;
    boost::shared_ptr<CCategoryInfo> category;
    {
        // The lock covers only the map search. The copied shared pointer keeps the record alive
        // for the comparison after the lock is released, and the instrument was fetched before it
        // was taken.
        ExclusiveLock lock(m_categoryMutex);
        auto it = m_mapCategories.find(id);
        if (it != m_mapCategories.end()) category = it->second;
    }
    return category && category->m_strDescription == instrument->ProductCode;
}

// The id's range selects facility, issuer or guarantor ratings; the category's rating text is then
// compared with the bond's for exact equality. Only the code identifies the bond, as no market is
// passed.
bool CppCategory::isStockInRatingCategory(const std::string& code, int id) const {
    boost::shared_ptr<CDataCenter> dataCenter = TraderCenter::instance()->getDataCenter();
    std::string categoryRating;
    std::string instrumentRating;
    if (categoryids::kFacilityRatings.contains(id)) {
        categoryRating = dataCenter->getFacilityRatingOfCategory(id);
        // Without this check a category with no rating text would match every bond whose rating is
        // empty too. The other two branches need it for the same reason.
        if (categoryRating.empty()) return false;
        std::string issuer;
        // getBondRating delivers the facility rating first and the issuer rating second. Each
        // branch puts the one it compares into instrumentRating and the other into a local that is
        // dropped.
        dataCenter->getBondRating(code, instrumentRating, issuer);
    } else if (categoryids::kIssuerRatings.contains(id)) {
        categoryRating = dataCenter->getIssuerRatingOfCategory(id);
        if (categoryRating.empty()) return false;
        std::string facility;
        dataCenter->getBondRating(code, facility, instrumentRating);
    } else if (categoryids::kGuarantorRatings.contains(id)) {
        categoryRating = dataCenter->getGuarantorRatingOfCategory(id);
        if (categoryRating.empty()) return false;
        instrumentRating = dataCenter->getGuarantorRating(code);
    } else {
        return false;
    }
    return instrumentRating == categoryRating;
}

// Offers only the futures product and system tests, with no memo. Ids of other kinds, ratings for
// instance, go to the system test, and an exception is logged and answered with false.
bool CppCategory::isStockInCategoryForTS(const std::string& market, const std::string& code,
                                         const std::string& name, int id) {
    try {
        if (isFtProductCategoryId(id)) return isStockInCategory_ftProduct(market, code, name, id);
        return isStockInCategory_normal(market, code, name, id);
    } catch (const std::exception& e) {
        PQ_LOG_CAUSE("pqservice::CppCategory::isStockInCategoryForTS");
        PQ_LOG(utils::LOG_ERROR, "pqservice::CppCategory::isStockInCategoryForTS",
               "membership test of category %1% for %2%.%3% failed, %4%", id, market, code, e.what());
    } catch (...) {
        PQ_LOG_CAUSE("pqservice::CppCategory::isStockInCategoryForTS");
        PQ_LOG(utils::LOG_ERROR, "pqservice::CppCategory::isStockInCategoryForTS",
               "membership test of category %1% for %2%.%3% failed, unknown error", id, market, code);
    }
    return false;
}

// Works from the records passed in: the futures product test compares them directly, where
// isStockInCategory_ftProduct looks both up by market, code and id. The memo is not used.
bool CppCategory::isStockInSysCategory(const boost::shared_ptr<CInstrumentDetail>& instrument,
                                       const boost::shared_ptr<CCategoryInfo>& category) {
    if (!instrument || !category) return false;
    const int id = category->m_nCategoryId;
    try {
        if (isFtProductCategoryId(id)) return category->m_strDescription == instrument->ProductCode;
        const std::string& market = instrument->ExchangeID;
        const std::string& code = instrument->InstrumentID;
        if (id == 1001) return isAllSecuritiesMarket(market);
        if (id == 1101) {
            // Unlike the system test, a Beijing market alone does not count here.
            return utils::isStock(market, code) || utils::isHGTMarket(market) || utils::isSGTMarket(market) ||
                   utils::isNew3BoardMarket(market);
        }
        // Only the typed test below sees the replaced market. For an abroad futures market it gets
        // AbroadExchangeID, while the tests for 1001 and 1101 above have already used ExchangeID
        // as it stands.
        const std::string& typedMarket = utils::isAbroadFutureMarket(market) ? instrument->AbroadExchangeID : market;
        return isTypedStock(id, typedMarket, code, instrument->InstrumentName, instrument);
    } catch (const std::exception& e) {
        PQ_LOG_CAUSE("pqservice::CppCategory::isStockInSysCategory");
        PQ_LOG(utils::LOG_ERROR, "pqservice::CppCategory::isStockInSysCategory",
               "membership test of category %1% for %2%.%3% failed, %4%", id, instrument->ExchangeID,
               instrument->InstrumentID, e.what());
    } catch (...) {
        PQ_LOG_CAUSE("pqservice::CppCategory::isStockInSysCategory");
        PQ_LOG(utils::LOG_ERROR, "pqservice::CppCategory::isStockInSysCategory",
               "membership test of category %1% for %2%.%3% failed, unknown error", id, instrument->ExchangeID,
               instrument->InstrumentID);
    }
    // Reached only after a logged exception, so a failed test looks the same to the caller as no
    // membership.
    return false;
}

}  // namespace pqservice
