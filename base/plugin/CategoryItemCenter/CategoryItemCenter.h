#pragma once
// The category item centre: for every system category of the catalogue, the
// instruments that belong to it, grouped by market, so that the host can list
// the members of a category, or find the categories of an instrument code,
// without running the catalogue's membership tests again.
//
// The class is split across files by concern:
//   Init.cpp            construction, init, initCategroyIds
//   TradeTypeMatch.cpp  isTradeTypeMatchMarket
//   Parsing.cpp         genOneCategoryItem, the filing rule, doParseOneInstrument,
//                       parseIntoOwnLists, the instrument classes, initCategoryItems,
//                       refileItems
//   Queries.cpp         updateItemsDelta, getCategoryItems, getCategoryInfos,
//                       scanCategoryInfos, sortIDataCompare, testupdateItemsDelta
//
// Locking: m_itemMutex guards the item lists, the code map, the parsed set and
// the code position index; queries hold it shared, the swap of a rebuild and
// both phases of a delta hold it exclusive. The lock order is m_itemMutex
// first, the catalogue's locks inside (a delta asks the catalogue while it
// holds m_itemMutex); the catalogue never calls back into the item centre.
// m_mapSysCategories has no lock: init() writes it and must run before, never
// beside, the deltas and queries.
//
// Records handed out by getCategoryItems are never changed afterwards: the
// lists that callers can see are extended by replacing a (category, market)
// record with an extended copy.
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/records/Records.h"
#include "host/utils/Markets.h"
#include "host/utils/Singleton.h"
#include "base/plugin/CppCategory/MembershipMemo.h"
#include "base/plugin/ThreadAnnotations.h"

namespace pqservice {

class CDataCenter;

class CategoryItemCenter : public utils::CSingletonT<CategoryItemCenter> {
public:
    // Category id -> market -> the record of that (category, market).
    typedef std::map<int, std::map<std::string, boost::shared_ptr<CategoryItemInfo>>> CategoryItemMap;
    // utils::hash(code) -> ids of the categories under which the code was filed.
    typedef std::map<uint64_t, std::set<int>> CodeCategoryMap;
    // utils::hash(utils::zvStockKey(market, code)) of every filed exchange instrument.
    typedef std::set<uint64_t> ParsedInstrumentSet;

    // Builds the lock and the containers empty.
    CategoryItemCenter();
    virtual ~CategoryItemCenter();

    // Takes the catalogue's categories (CppCategory::getCategories), adds the
    // system ones to the categories taking part, then rebuilds every item
    // list from the host's tables. Must not run beside the other operations.
    // Exceptions of the host or the catalogue pass to the caller; the lists
    // are then unchanged.
    void init();

    // Files the instruments not yet filed (by market and code), each under
    // its own market; `market` is used only in the log line. Locks
    // m_itemMutex exclusive once to mark the new instruments, then once per
    // new instrument to file it. An instrument whose filing threw, and those
    // after it, are unmarked again and the exception passes to the caller.
    void updateItemsDelta(const std::string& market, const std::vector<boost::shared_ptr<CInstrumentDetail>>& instruments)
        PQ_EXCLUDES(m_itemMutex);

    // The records of one category, one per market in ascending market order:
    // the objects the lists hold, never changed afterwards. Empty for an id
    // never filed. Locks m_itemMutex shared.
    std::vector<boost::shared_ptr<CategoryItemInfo>> getCategoryItems(int categoryId) PQ_EXCLUDES(m_itemMutex);

    // One pair (category record, instrument name) per (taking-part category,
    // market) that lists the code, categories ascending, markets ascending
    // within a category; the name is the one at the code's first position in
    // that record. Empty for a code never filed. Locks m_itemMutex shared.
    std::vector<std::pair<boost::shared_ptr<CCategoryInfo>, std::string>> getCategoryInfos(const std::string& code)
        PQ_EXCLUDES(m_itemMutex);

    // Files every item of the lists again, list by list, into new containers
    // that are then dropped: filing alone, without a membership question (the
    // start-up benchmark's measure of what filing costs). Locks m_itemMutex
    // shared to copy the lists.
    void refileItems();

protected:
    // Adds each record of system type 1 under its id; an id already present
    // keeps its record. Records of other system types and nulls are ignored.
    void initCategroyIds(const std::vector<boost::shared_ptr<CCategoryInfo>>& categories);

    // The cheap test on market and code that decides whether an instrument
    // can belong to the category at all. Asks the host's predicates in a
    // fixed order, each only when those before it have not decided.
    bool isTradeTypeMatchMarket(int categoryId, int tradeType, const std::string& market, const std::string& code);

    // A new record of (category, market) holding the one instrument; its
    // market name is the OTC name for OTC markets, else the name of the data
    // centre's market record (empty when there is none).
    boost::shared_ptr<CategoryItemInfo> genOneCategoryItem(int categoryId, const std::string& code,
                                                           const std::string& name, const std::string& market);

    // Files one exchange instrument under every taking-part category whose
    // trade-type test passes and whose catalogue test answers true. All
    // catalogue questions are asked before anything is filed, so a throwing
    // question leaves the maps unchanged. Fills the given maps in place (no
    // record of them is in callers' hands, no code position index); never
    // given the centre's own lists, which parseIntoOwnLists fills. Takes no
    // lock. A null instrument files nothing.
    void doParseOneInstrument(const boost::shared_ptr<CInstrumentDetail>& instrument, CategoryItemMap& items,
                              CodeCategoryMap& codes);

    // How a rebuild decides the system categories of the exchange
    // instruments. ByClass: once per class of instruments (appendClassKey),
    // the A/B-share and index-component categories per instrument.
    // PerInstrument: every category for every instrument, as a delta does;
    // the reference that ByClass must give the same lists as.
    enum class Decision { ByClass, PerInstrument };

    // Rebuilds every list from the data centre's instruments (with connect
    // copies of type-5 instruments), the OTC fund plans and the issuance
    // records into local containers without a lock, then swaps them in under
    // m_itemMutex exclusive. On an exception the members are unchanged.
    void initCategoryItems(Decision decision = Decision::ByClass) PQ_EXCLUDES(m_itemMutex);


    // True when a's InstrumentID is less than b's (byte-wise).
    static bool sortIDataCompare(boost::shared_ptr<CInstrumentDetail> a, boost::shared_ptr<CInstrumentDetail> b);

    // Delta of ("SH", "1111111111"), ("SH", "2222222222"), ("SZ", "2222222222").
    void testupdateItemsDelta();

    // getCategoryInfos by a scan of the item lists, without the code position
    // index. Gives the same answer; kept to check the index against.
    std::vector<std::pair<boost::shared_ptr<CCategoryInfo>, std::string>> scanCategoryInfos(const std::string& code)
        PQ_EXCLUDES(m_itemMutex);

private:
    // One (market, record) entry of a category's inner map.
    typedef std::pair<const std::string, boost::shared_ptr<CategoryItemInfo>> ItemSlot;

    // Where a code stands in one (category, market) record: its first index.
    // `slot` is the inner map's entry of the record, a raw pointer into a
    // map node: see the invariant at m_mapCodePositions.
    struct CodePosition {
        int categoryId;
        uint32_t index;
        const ItemSlot* slot;
    };
    // utils::hash(code) -> positions ordered by (category id, market).
    typedef std::unordered_map<uint64_t, std::vector<CodePosition>> CodePositionIndex;

    // The host's answers on one instrument's market and code, each asked the
    // first time the trade-type test needs it: the test runs for every
    // category, and the answers do not change between categories. The test
    // reads the instrument only through these (TradeTypeMatch.cpp names the
    // fields they come from, and appendKey writes them).
    class InstrumentTraits {
    public:
        InstrumentTraits(const std::string& market, const std::string& code);
        bool shanghai();
        bool shenzhen();
        bool stockMarket();
        bool stockOption();
        bool new3Board();
        bool bj();
        bool hgt();
        bool sgt();
        bool hk();
        bool future();
        bool futureOption();
        bool abroadFuture();
        bool foreign();
        bool foreignIB();
        bool gold();
        bool bank();
        bool otc();
        bool wss();
        bool futureOptionCode();
        bool stock();
        bool ggtVirtualCode();
        bool shQuotationRepurchase();
        bool ficcBond();
        bool szQuotationRepurchase();
        bool szPledgeRepurchase();
        bool shPledgeRepurchase();
        // utils::codeKindOf(market, code).
        utils::ECodeKind kind();
        // Appends the fields the test reads: two instruments with the same
        // key pass the test for the same categories.
        void appendKey(std::string& key);

    private:
        const std::string& m_market;
        const std::string& m_code;
        // -1 not asked yet, else the answer.
        int m_nkind = -1;
        signed char m_nshanghai = -1, m_nshenzhen = -1, m_nstockMarket = -1, m_nstockOption = -1,
                    m_nnew3Board = -1, m_nbj = -1, m_nhgt = -1, m_nsgt = -1, m_nhk = -1, m_nfuture = -1,
                    m_nfutureOption = -1, m_nabroadFuture = -1, m_nforeign = -1, m_nforeignIB = -1, m_ngold = -1,
                    m_nbank = -1, m_notc = -1, m_nwss = -1, m_nfutureOptionCode = -1, m_nggtVirtualCode = -1;
    };
    // isTradeTypeMatchMarket on the answers of one instrument.
    static bool matchTradeType(int categoryId, int tradeType, InstrumentTraits& traits);

    // Where one filing put a code: noted by a rebuild as it files, and put
    // into the code map and the code position index once everything is filed
    // (placeFilings), in one pass over the notes sorted by code hash.
    struct Filing {
        uint64_t codeKey;  // utils::hash(code)
        int categoryId;
        uint32_t index;  // the code's index in the record when it was filed
        const ItemSlot* slot;
    };

    // The containers one filing writes into.
    struct FilingTarget {
        CategoryItemMap& items;
        CodeCategoryMap& codes;
        CodePositionIndex* index;  // null: no index kept
        bool copyOnWrite;          // records may have been handed out
        // Not null: the code map and the index are not written as items are
        // filed; the filings are noted here for placeFilings, which the
        // filer calls at the end. Only with codes and index empty and
        // copyOnWrite false.
        std::vector<Filing>* filings = nullptr;
    };
    // The system categories taking part, in id order, for a rebuild's loops.
    typedef std::vector<std::pair<int, boost::shared_ptr<CCategoryInfo>>> CategoryList;
    // Calls fn(id, category, catalogue) for every system category of
    // `categories` (m_mapSysCategories or a CategoryList of it) whose trade
    // type the instrument (market, code) matches, in id order; the catalogue
    // is asked for only when one matches.
    template <typename Categories, typename F>
    void forEachTradeCandidate(const Categories& categories, const std::string& market, const std::string& code,
                               F&& fn);
    // Puts the noted filings into the target's code map and index, as
    // recordPosition would have put them one by one, and empties the notes.
    static void placeFilings(FilingTarget& target);

    // The filing rule: a new (category, market) record, or the code and name
    // appended to the one there (replaced by an extended copy when the
    // target's records may be in callers' hands).
    void fileItem(FilingTarget& target, int categoryId, const std::string& market, const std::string& code,
                  const std::string& name);
    // The record that filing the code makes: an extended copy of the one
    // there, else a new one. Changes nothing.
    boost::shared_ptr<CategoryItemInfo> prepareItem(const FilingTarget& target, int categoryId,
                                                    const std::string& market, const std::string& code,
                                                    const std::string& name);
    // Puts a prepared record in place and notes the code in the code map and index.
    void placeItem(FilingTarget& target, int categoryId, const std::string& market, const std::string& code,
                   const boost::shared_ptr<CategoryItemInfo>& record);
    void recordPosition(FilingTarget& target, int categoryId, const ItemSlot& slot, const std::string& code);
    void parseInstrument(const boost::shared_ptr<CInstrumentDetail>& instrument, FilingTarget& target);
    // Files one instrument under the given categories, in their order.
    void fileMemberships(const boost::shared_ptr<CInstrumentDetail>& instrument, const std::vector<int>& memberOf,
                         FilingTarget& target);

    // What a class of instruments answers for one category that passed its
    // trade-type test: a member (`member`), or a category asked of the
    // catalogue per instrument (the A/B-share and index-component ids).
    // Categories the class is not in are left out.
    // `slot` is where the class's instruments are filed under the id (their
    // market is the class's), known after the first filing: a node of the
    // rebuild's own item lists, which keep their nodes.
    struct ClassAnswer {
        int id;
        bool member;
        ItemSlot* slot = nullptr;
    };
    // Class key -> the class's answers in category id order.
    typedef std::unordered_map<std::string, std::vector<ClassAnswer>> ClassAnswers;
    // The class key of an instrument: every field that the trade-type test
    // (InstrumentTraits), the system category rules (SysRuleInput, on the
    // market the catalogue's system test gives them) and the catalogue's
    // system test itself read, and, with `ratings`, the code's rating texts
    // that the rating categories compare. Instruments with one key get the
    // same answer from parseInstrument for every category but the A/B-share
    // and index-component ones.
    // The data centre's rating texts of one code, read into buffers that a
    // rebuild reuses from one instrument to the next.
    struct RatingTexts {
        CDataCenter* dataCenter;
        std::string facility, issuer;
    };
    // `ratings` null: no rating texts in the key.
    static void appendClassKey(const CInstrumentDetail& instrument, RatingTexts* ratings, std::string& key);
    // parseInstrument's questions on one instrument, as the answers of its class.
    void decideClass(const CategoryList& categories, const boost::shared_ptr<CInstrumentDetail>& instrument,
                     std::vector<ClassAnswer>& answers);
    // parseInstrument by the instrument's class, in two steps. classify
    // decides the instrument's class the first time the class is seen and
    // notes the instrument with the questions that stay per instrument (the
    // A/B-share and index-component ids, by stock key); once every instrument
    // is noted the catalogue answers all those questions in one batch
    // (CppCategory::isStockInSetCategories), and fileClassMember files each
    // noted instrument, in the order they were noted. Filing thus follows the
    // last answer of the whole rebuild.
    // An instrument noted for filing: its class's answers, and where its
    // questions start in the rebuild's batch.
    struct ClassMember {
        CInstrumentDetailPtr instrument;  // holds a connect copy alive
        std::vector<ClassAnswer>* answers;
        std::size_t firstQuestion;
    };
    // What classify reuses from one instrument to the next, and what it notes.
    struct ClassScratch {
        std::string key;
        RatingTexts* ratings;  // null: no rating category takes part
        std::vector<ClassAnswer*> memberOf;
        std::vector<ClassMember> members;
        std::vector<MembershipMemo::Question> questions;
    };
    void classify(const CategoryList& categories, const CInstrumentDetailPtr& instrument, ClassAnswers& classes,
                  ClassScratch& scratch);
    // Files one noted instrument under its class's members and the
    // categories its answered questions put it in, in category id order.
    void fileClassMember(const ClassMember& member, ClassScratch& scratch, FilingTarget& target);
    // fileItem for an instrument of the class under one of its answers,
    // through the answer's slot once it is known. Only for a target without
    // copy-on-write.
    void fileClassItem(FilingTarget& target, ClassAnswer& answer, const CInstrumentDetail& instrument);
    // doParseOneInstrument into the centre's own lists, whose records may be
    // in callers' hands: records are replaced by extended copies and the
    // code position index is kept. The caller holds m_itemMutex exclusive.
    void parseIntoOwnLists(const boost::shared_ptr<CInstrumentDetail>& instrument) PQ_REQUIRES(m_itemMutex);
    void parseOtcFundPlans(FilingTarget& target);
    void parseIssuanceInfos(FilingTarget& target);

    // ---- members, in declaration order ----
    // The catalogue's locks come after m_itemMutex (they are another
    // class's members, so the order is written in the header comment only).
    mutable SharedMutex m_itemMutex;
    std::map<int, boost::shared_ptr<CCategoryInfo>> m_mapSysCategories;
    CategoryItemMap m_mapCategoryItems PQ_GUARDED_BY(m_itemMutex);
    CodeCategoryMap m_mapCodeCategoryIds PQ_GUARDED_BY(m_itemMutex);
    ParsedInstrumentSet m_setParsedInstruments PQ_GUARDED_BY(m_itemMutex);
    // The code position index of getCategoryInfos, kept with the item lists
    // (guarded by m_itemMutex, swapped with them by a rebuild). Invariant:
    // every position's slot is an entry of m_mapCategoryItems, under its own
    // category id, and its index is within that entry's record. It holds
    // because entries of the item lists are never erased (a record is
    // replaced in its entry, and only grows), the index is built with the
    // lists it points into and swapped with them (std::map::swap keeps its
    // nodes), and no other operation changes either. Debug builds check it
    // on every getCategoryInfos.
    CodePositionIndex m_mapCodePositions PQ_GUARDED_BY(m_itemMutex);
};

}  // namespace pqservice
