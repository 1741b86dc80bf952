#pragma once
// The category catalogue: every security category the risk rules can name,
// and the answer to "does instrument (market, code) lie in category N".
//
// The class is split across files by concern:
//   Startup.cpp      construction, init, updateCategory, updateInstrumentList, id list
//   LuaState.cpp     the Lua state and the functions published to its script
//   Registry.cpp     the category registry, id-range predicates, trade types
//   Membership.cpp   the membership dispatch, memo and system/futures/rating tests
//   Readers.cpp      the readers of script results (also ResultReaders.h)
//   SysGroups.cpp    the fixed system categories
#include <boost/shared_ptr.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/thread/shared_mutex.hpp>
#include <boost/unordered_map.hpp>
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../../../host/records/Records.h"
#include "../../../host/utils/Bson.h"
#include "../../../host/utils/MySQLConf.h"
#include "../../../host/utils/Singleton.h"
#include "MembershipMemo.h"

struct lua_State;

namespace pqservice {

class CSysCategoryGroup;
class CConditionalCategory;

class CppCategory : public utils::CSingletonT<CppCategory> {
public:
    CppCategory();
    virtual ~CppCategory();

    // ---- start-up and maintenance (Startup.cpp) ----

    // Stores the settings, builds the Lua state and loads the catalogue, in
    // the fixed order of steps; every step runs even when an earlier one
    // failed (each logs its own failure). Not meant to overlap other calls.
    void init(utils::CMySQLConf conf, int bjMarketMode, int sysCodeGroupMode);
    // Stores the record under its own id (replacing); null does nothing.
    // Locks m_categoryMutex.
    void updateCategory(const boost::shared_ptr<CCategoryInfo>& category);
    // Host interface; changes no state.
    void updateMaxTradeDay(const std::string& day);
    // Empties the membership memo, then creates product categories for
    // futures and futures-option products not yet known. Null entries are
    // skipped. Locks m_cacheMutex, then m_categoryMutex (never both).
    void updateInstrumentList(const std::string& market, const std::vector<boost::shared_ptr<CInstrumentDetail>>& instruments);
    // Always true: the connect markets count in the all-stock categories.
    bool getAllStockMergeHGTAndSGT();

    // ---- registry (Registry.cpp) ----

    // Copies taken under m_categoryMutex (records shared, not copied).
    std::map<int, boost::shared_ptr<CCategoryInfo>> getCategories() const;
    std::vector<int> getCategoryIds() const;
    std::vector<int> getNewFtCategoryIds() const;
    // The record of id, or null; an absent id is not inserted.
    boost::shared_ptr<CCategoryInfo> getCategory(int id) const;
    // A negative id empties the memo; any other id erases that id's answers.
    void clearCategoryCache(int id);
    // Reads every category's trade type from the script ("getAllCateGoryType").
    // Returns false on a script failure (logged); entries put before stay.
    bool getAllCateGoryType(boost::unordered_map<int, EZvCategoryTradeType>& out);
    bool isNativeFtProductCategoryId(int id) const;
    static bool isFtProductCategoryId(int id);

    // ---- membership (Membership.cpp) ----

    // Memoised membership of (market, code) in category id. Never throws.
    bool isStockInCppCategory(const std::string& market, const std::string& code, const std::string& name, int id);
    // Futures product test for product ids, else the system test; no memo.
    bool isStockInCategoryForTS(const std::string& market, const std::string& code, const std::string& name, int id);
    // The item centre's entry point: system membership of an instrument record.
    bool isStockInSysCategory(const boost::shared_ptr<CInstrumentDetail>& instrument,
                              const boost::shared_ptr<CCategoryInfo>& category);

    // ---- script result readers (Readers.cpp) ----
    // Field readers: true when the field exists (whatever its type).
    template <typename T>
    static bool readContentArray(bson::BSONObj obj, std::vector<boost::shared_ptr<T>>& out);
    static bool readIdsArray(bson::BSONObj obj, std::vector<int>& out);
    static bool readCategorysArray(bson::BSONObj obj, std::vector<boost::shared_ptr<CArdoCustomCategorySubInfo>>& out);
    static bool readCategoryItemInfos(bson::BSONObj obj, boost::shared_ptr<CCategoryItemInfo>& out);

    // The Lua state (tests and the published functions). Null before init.
    lua_State* luaState() const { return m_pLuaState; }

private:
    friend struct CppCategoryTestAccess;
    friend struct CppCategoryPublished;

    // ---- start-up (Startup.cpp) ----
    void genCategoryIdList();

    // ---- Lua state (LuaState.cpp) ----
    void initLuaState();

    // ---- registry (Registry.cpp) ----
    void addCategory(int id, const std::string& name, const std::string& description, EZvCategorySysType sysType,
                     EZvCategoryTradeType tradeType, int institution);
    void addNewFtCategory(int id);
    void removeCategory(int id);
    bool isGroupCategoryId(int id) const;
    bool isLogicGroupCategoryId(int id) const;
    bool isConditionCategoryId(int id) const;
    bool isNestCategoryId(int id) const;
    bool isThirdPartyCategoryCandidate(int id) const;

    // ---- system groups (SysGroups.cpp) ----
    void initSysGroups();

    // ---- loaders of later steps of init (their own files) ----
    void initBondLevelCategories();
    void initOldFutureCategorys();
    void initNewEnum();
    void initNewFutureCategorys();
    void initOldFutureOptionCategorys();
    void adjustFtProductCategorys();
    void updateCustomCategory();
    void initWindCategories();

    // ---- membership (Membership.cpp) ----
    // The test that the dispatch of isStockInCppCategory chooses for an id
    // (first match in this order).
    enum class MembershipTest { LogicGroup, Conditional, Industry, Issuer, Rating, ComponentStock, AbShare,
                                FtProduct, System };
    static MembershipTest membershipTestOf(int id);
    bool isStockInCategory_base(const std::string& market, const std::string& code, const std::string& name, int id) const;
    bool isStockInCategory_normal(const std::string& market, const std::string& code, const std::string& name, int id) const;
    bool isStockInCategory_ftProduct(const std::string& market, const std::string& code, const std::string& name, int id) const;
    bool isStockInRatingCategory(const std::string& code, int id) const;
    // Tests of the user-defined kinds and special sets (their own files).
    bool isStockInCategory_logicGroup(const std::string& market, const std::string& code, const std::string& name, int id) const;
    bool isStockInConditionalCategory(const std::string& market, const std::string& code, const std::string& name, int id) const;
    bool isIndustryCategory(const std::string& market, const std::string& code, int id) const;
    bool isIssuerCategory(const std::string& market, const std::string& code, const std::string& name, int id) const;
    bool isStockInComponentStockCategory(int id, uint64_t stockKey) const;
    bool isStockInAbCategory(uint64_t stockKey) const;

    // ---- members, in declaration order ----
    std::map<int, std::string> m_mapNewFtCategoryDesc;
    std::vector<int> m_vecNewFtCategoryIds;
    utils::CMySQLConf m_mysqlConf;
    mutable boost::recursive_mutex m_luaMutex;
    lua_State* m_pLuaState = nullptr;
    // The membership memo with its own locking (m_cacheMutex of the design):
    // shared lookups, exclusive stores, and a generation count so that an
    // answer computed before a clear is never stored after it.
    MembershipMemo m_mapCategoryCache;
    std::map<std::string, int> m_mapFtExchangeBaseId;
    std::map<std::string, int> m_mapFtOptionExchangeBaseId;
    mutable boost::recursive_mutex m_categoryMutex;
    std::map<int, boost::shared_ptr<CCategoryInfo>> m_mapCategories;
    std::map<std::string, int> m_mapFtProductOldId;
    std::vector<int> m_vecCategoryIdList;
    std::map<std::string, int> m_mapFtProductCategoryId;
    std::map<std::string, int> m_mapFtExchangeMaxId;
    std::map<std::string, int> m_mapFtOptionExchangeMaxId;
    mutable boost::recursive_mutex m_groupingMutex;
    std::map<int, boost::shared_ptr<CSysCategoryGroup>> m_mapGroupingCategories;
    mutable boost::recursive_mutex m_conditionalMutex;
    std::map<int, boost::shared_ptr<CConditionalCategory>> m_mapConditionalCategories;
    mutable boost::shared_mutex m_customItemsMutex;
    std::map<int, std::map<std::string, std::set<std::string>>> m_mapCustomCategoryItems;
    mutable boost::recursive_mutex m_logicGroupingMutex;
    std::map<int, std::list<std::string>> m_mapLogicGroupingTokens;
    mutable boost::recursive_mutex m_nestMutex;
    std::map<int, std::vector<int>> m_mapNestTopology;
    std::map<int, int> m_mapNestVisitState;
    mutable boost::recursive_mutex m_logicItemsMutex;
    std::map<int, std::vector<int>> m_mapLogicItemCategoryIds;
    mutable boost::recursive_mutex m_industryMutex;
    std::map<std::string, std::string> m_mapIndustryNames;
    std::map<int, std::map<std::string, boost::shared_ptr<CStockDetail>>> m_mapIndustryStockDetails;
    mutable boost::shared_mutex m_industryCategoryMutex;
    std::map<int, std::map<std::string, std::set<std::string>>> m_mapIndustryCategoryItems;
    mutable boost::shared_mutex m_bondInfoMutex;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> m_mapBondInfos;
    int m_nBjMarketMode = -1;
    int m_nSysCodeGroupMode = -1;
    mutable boost::shared_mutex m_componentStockMutex;
    std::map<int, std::set<uint64_t>> m_mapComponentStockInstruments;
    mutable boost::shared_mutex m_abMutex;
    std::set<uint64_t> m_setAbInstruments;
};

}  // namespace pqservice

#include "ResultReaders.h"
