#pragma once
// The category catalogue: every security category the risk rules can name,
// and the answer to "does instrument (market, code) lie in category N".
//
// The class is split across files by concern:
//   Startup.cpp          construction, init, updateCategory,
//                        updateInstrumentList, the id list
//   LuaState.cpp         the Lua state and the functions published to its script
//   Registry.cpp         the category registry, the memo's clearing, id-range
//                        predicates, trade types
//   Membership.cpp       the membership dispatch and the system, futures
//                        product and rating tests
//   MembershipMemo.h/.cpp the membership memo (its own locking)
//   Readers.cpp          the readers of script results (also ResultReaders.h)
//   CategoryRecordTexts.h the name, type and institution texts of a category
//                        record and the integer rule each loader reads them by
//   SysGroups.cpp        the fixed system categories
//   Futures.cpp          the futures and futures-option product categories
//   WindRating.cpp       the Wind industry and bond rating categories
//   BondInfo.cpp         bond reference data through the catalogue's script
//   Custom.cpp           custom categories and their member lists
//   Industry.cpp         industry categories the host supplies, their write-back
//   TableWriters.cpp     the system code-group and category index writers
//   SpecialTests.cpp     industry, issuer, AB-share, component-stock tests and
//                        the pure connect-market predicates
//   Conditional.cpp      conditional categories read into their store
//   ConditionTypes.h     the condition types a conditional category measures
//   ConditionalMembership.cpp  the conditional test
//   ConditionalWriters.cpp     the conditional-category table writers
//   Grouping.cpp         grouping categories and their table writer
//   LogicGrouping.cpp    logic-grouping categories and their table writer
//   GroupMembership.cpp  the grouping, logic-grouping and host-group tests
//   GroupRows.h/.cpp     the rows of the grouping and logic-grouping tables
//   NestTopology.cpp     the nested-category topology and its cycle test
//
// Texts into JSON. Every host (GBK) text that goes into JSON for a script is
// converted to UTF-8 and then escaped, field by field, by utils::jsonTextOfGbk
// (host/utils/Text.h), through appendJsonQuotedGbk (common/JsonList.h) and
// appendCodeGroupElement (common/SysCodeGroup.h, the writers' rows); GroupRows
// converts its fields first and quotes them with appendJsonQuoted. Nothing is
// converted after it is written (a GBK second byte 0x5C would become an
// escape). Integer texts from scripts: common/NumberText.h.
//
// Locks. Thirteen mutexes, plus the memo's own (m_mapCategoryCache: one per
// shard, never held while anything else is taken). From outer to inner:
//   1. m_luaMutex (recursive), held around every use of the Lua state. The
//      script runs inside it and calls back into the catalogue (the
//      published functions, isStockInCppCategory), so every lock below,
//      the memo's and the script category service's may be taken under it.
//      The catalogue takes m_luaMutex under no other lock of its own.
//   2. m_logicGroupingMutex, then m_nestMutex or m_logicItemsMutex inside it
//      (storing a logic definition, dropping logic-grouping nodes).
//      m_conditionalMutex, then m_nestMutex (storing a condition) or the
//      instrument centre's lock (the OTC list) inside it.
//      m_categoryMutex (recursive), then the data centre's lock inside it
//      (new futures product categories).
//   3. Leaves, held only while their own store is read or written:
//      m_nestMutex, m_logicItemsMutex, m_groupingMutex, m_customItemsMutex,
//      m_industryMutex, m_industryCategoryMutex, m_bondInfoMutex,
//      m_componentStockMutex, m_abMutex.
// No two store locks of level 2 are held together, and no store lock is
// held while a script runs or while a membership test runs: tests copy
// what they need and release the lock, so they may recurse. The script
// category service (LuaCategory) comes after m_luaMutex: the catalogue
// calls it under no store lock, but a script's membership question reaches
// it under m_luaMutex; the service never calls the catalogue while it holds
// its own Lua lock. The service's singleton is created safely by whichever
// thread asks first (utils::CSingletonT creates under a lock).
#include <boost/container/small_vector.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/unordered_map.hpp>
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/records/Records.h"
#include "host/utils/Bson.h"
#include "host/utils/ExpressionHandler.h"
#include "host/utils/MySQLConf.h"
#include "host/utils/Singleton.h"
#include "base/plugin/LuaCategory/BatchAnswers.h"
#include "base/plugin/LuaCategory/HeldReferenceTexts.h"
#include "base/plugin/MembershipAnswer.h"
#include "base/plugin/ThreadAnnotations.h"
#include "MembershipMemo.h"

struct lua_State;

namespace pqservice {

namespace script {
struct LogSite;
}  // namespace script

class CSysCategoryGroup;
class CGroupCategorySubInfo;
class CLogicCategoryItemInfo;
class CConditionalCategory;

class CppCategory : public utils::CSingletonT<CppCategory> {
public:
    CppCategory();
    virtual ~CppCategory();

    // ---- start-up and maintenance (Startup.cpp) ----

    // Stores the settings, builds the Lua state and loads the catalogue, in
    // the fixed order of steps; every step runs even when an earlier one
    // failed (each logs its own failure). Not meant to overlap other calls.
    void init(utils::CMySQLConf conf, int bjMarketMode, int sysCodeGroupMode) PQ_EXCLUDES(m_luaMutex);
    // Stores the record under its own id (replacing); null does nothing.
    // Locks m_categoryMutex.
    void updateCategory(const boost::shared_ptr<CCategoryInfo>& category);
    // Host interface; changes no state.
    void updateMaxTradeDay(const std::string& day);
    // Empties the membership memo, then creates product categories for
    // futures and futures-option products not yet known, then empties the
    // memo again (an answer given meanwhile may predate a new category).
    // Null entries are skipped. Locks the memo, then m_categoryMutex, then
    // the memo (never two at once).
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
    bool getAllCateGoryType(boost::unordered_map<int, EZvCategoryTradeType>& out) PQ_EXCLUDES(m_luaMutex);
    bool isNativeFtProductCategoryId(int id) const;
    static bool isFtProductCategoryId(int id);

    // ---- membership (Membership.cpp) ----

    // Memoised membership of (market, code) in category id. Never throws. A
    // test that could not read its data (a failed read of the script
    // category service, logged there) or that threw (logged here) answers
    // false and is not memoised; a cycle among logic groups answers false.
    // Scripts call it (through the published function) inside their hold of
    // m_luaMutex; it never takes m_luaMutex itself. Locks the memo for the
    // lookup and the store, and the chosen test's store locks only while
    // copying a record (none is held while the test runs).
    bool isStockInCppCategory(const std::string& market, const std::string& code, const std::string& name, int id);
    // isStockInCppCategory of many pairs whose test is a set of stock keys
    // (the A/B-share id, the index-component ids), each question's key being
    // utils::stockKey(market, code): sets every question's answer to what
    // isStockInCppCategory answers (a memoised answer, else the set's,
    // memoised), probing the memo and storing the new answers as one batch
    // (MembershipMemo::lookupBatch, storeBatch). The set answers of one call
    // are read under one shared lock of each set, so they are those of one
    // state of it. An id of another test throws std::invalid_argument before
    // anything is asked. Locks m_abMutex and m_componentStockMutex shared,
    // one after the other, between the memo's lookup and store.
    void isStockInSetCategories(std::vector<MembershipMemo::Question>& questions)
        PQ_EXCLUDES(m_abMutex, m_componentStockMutex);
    // Futures product test for product ids, else the system test; no memo.
    bool isStockInCategoryForTS(const std::string& market, const std::string& code, const std::string& name, int id);
    // The item centre's entry point: system membership of an instrument record.
    bool isStockInSysCategory(const boost::shared_ptr<CInstrumentDetail>& instrument,
                              const boost::shared_ptr<CCategoryInfo>& category);
    // The conditional test (ConditionalMembership.cpp): false for an id
    // outside 50001 to 59998 or without a stored condition; else whether
    // (market, code) passes the category's scope and meets its condition.
    // No memo; locks m_conditionalMutex to take the record only, and for a
    // condition of type 2910 m_customItemsMutex shared to read the id's item
    // list only; the script category service's getters take their own.
    bool isStockInConditionalCategory(const std::string& market, const std::string& code, const std::string& name,
                                      int id) const PQ_EXCLUDES(m_customItemsMutex);

    // ---- script result readers (Readers.cpp) ----
    // Field readers: true when the field exists (whatever its type).
    template <typename T>
    static bool readContentArray(bson::BSONObj obj, std::vector<boost::shared_ptr<T>>& out);
    static bool readIdsArray(bson::BSONObj obj, std::vector<int>& out);
    // Item records of "categorys": CArdoCustomCategorySubInfo, or the
    // CLogicCategoryItemInfo that getCategoryItemsByLogicCategoryId hands out.
    template <typename T>
    static bool readCategorysArray(bson::BSONObj obj, std::vector<boost::shared_ptr<T>>& out);
    static bool readCategoryItemInfos(bson::BSONObj obj, boost::shared_ptr<CCategoryItemInfo>& out);

    // ---- bond information (BondInfo.cpp) ----

    // Sets the script's global g_bAutoUpdateBond to true and hands the JSON
    // text to the script ("queryBondInfo"). Holds m_luaMutex throughout. A
    // failed call is logged (ERROR); nothing without a Lua state.
    void queryBondInfo(const std::string& json) PQ_EXCLUDES(m_luaMutex);
    // The text pairs the script holds for the bond market + "_" + code
    // ("getBondInfo"), memoised for the life of the object (an empty list
    // too). Reads the memo under m_bondInfoMutex shared, calls the script
    // under m_luaMutex, stores under m_bondInfoMutex exclusive; never two of
    // them at once. A failed read (script error, cast failure, text that does
    // not parse, no Lua state) is logged and returns an empty list that is
    // not memoised.
    std::vector<std::pair<std::string, std::string>> getBondInfo(const std::string& market, const std::string& code)
        PQ_EXCLUDES(m_luaMutex, m_bondInfoMutex);
    // Appends every bond valuation record of the script
    // ("queryBondValuationDatasBson") to out, each with its valuation fixed
    // (first value when usable, else second when usable, else fallback).
    // Holds m_luaMutex for the call only. A failed call appends nothing; an
    // object that cannot be read is logged and dropped.
    void queryBondValuationDatas(std::vector<boost::shared_ptr<IData>>& out) PQ_EXCLUDES(m_luaMutex);

    // ---- custom categories (Custom.cpp) ----

    // Rebuilds the custom categories: empties the membership memo, asks the
    // script for the custom ids ("queryCustomCategoryIds") and adds one
    // record per id (name, trade type, institution from "queryCategoryName",
    // "queryCategoryType", "queryCategoryInstitution"). Custom ids (10001 to
    // 20000) of the id list that the script no longer lists are removed. A
    // failed id list leaves the catalogue as it was; an id whose read fails
    // keeps the record it had. Failures are logged at INFO. Locks
    // the memo, m_luaMutex (for the calls only) and m_categoryMutex, one
    // at a time.
    void updateCustomCategory() PQ_EXCLUDES(m_luaMutex);
    // Re-reads one custom category and adds or replaces its record; the memo
    // is not touched. A failed read is logged and changes nothing.
    void updateCustomCategory(int id) PQ_EXCLUDES(m_luaMutex);
    // Appends to codes[id], for every custom id, the key "market:code" of
    // each member ("queryCategoryItemIds"); the map is not cleared first. A
    // failed member list ends the operation (ids before it keep what was
    // appended). Locks m_luaMutex for each call only.
    void queryCustomCategoryCodes(std::map<int, std::vector<std::string>>& codes) PQ_EXCLUDES(m_luaMutex);

    // ---- industry categories (Industry.cpp) ----

    // Adds the members (market and code of every non-null detail) to the
    // industry category sets; nothing is removed. Locks
    // m_industryCategoryMutex exclusively.
    void updateIndustryCategory(
        const std::map<int, std::map<std::string, boost::shared_ptr<CStockDetail>>>& members)
        PQ_EXCLUDES(m_industryCategoryMutex);
    // Sends the industry list and the member list as JSON texts (UTF-8,
    // escaped) to the script ("updateIndustryCategory"). Locks m_luaMutex for
    // the call only; a failure is logged (ERROR).
    void writeIndustryCategory(const std::map<std::string, std::string>& industries,
                               const std::map<int, std::map<std::string, boost::shared_ptr<CStockDetail>>>& members)
        PQ_EXCLUDES(m_luaMutex);
    // Keeps copies of both maps when both are non-empty; otherwise changes
    // nothing. Locks m_industryMutex.
    void setIndustryAndStockDetails(
        const std::map<std::string, std::string>& industries,
        const std::map<int, std::map<std::string, boost::shared_ptr<CStockDetail>>>& members);
    // Replaces both maps of the caller by copies of the kept ones (details
    // shared). Locks m_industryMutex.
    void getIndustryAndStockDetails(std::map<std::string, std::string>& industries,
                                    std::map<int, std::map<std::string, boost::shared_ptr<CStockDetail>>>& members);

    // ---- table writers (TableWriters.cpp) ----

    // Sends the system code-group list (empty text when the mode set by init
    // is below 1) to "updateSysCodeGroup"(list, true, param, mode). The list
    // is built before m_luaMutex is taken. A failure is logged (ERROR).
    void writeSysCodeGroup() PQ_EXCLUDES(m_luaMutex);
    // "updateCategoryIndexTable"(param) under m_luaMutex; a failure is logged
    // (ERROR).
    void writeCategoryIndexTable() PQ_EXCLUDES(m_luaMutex);

    // ---- special-purpose tests (SpecialTests.cpp) ----

    // Code listed under the market in industry category id. Empty market or
    // code: false. Locks m_industryCategoryMutex shared; inserts nothing.
    bool isIndustryCategory(const std::string& market, const std::string& code, const int& id) const
        PQ_EXCLUDES(m_industryCategoryMutex);
    // The issuer category test: the issue id of (market, code) from the
    // script category service, then its scripted-category test of ("ISSUER",
    // issue id). False when market or code is empty or no issue data is
    // found. Takes no lock of its own.
    bool isIssuerCategory(const std::string& market, const std::string& code, const std::string& name,
                          const int& id) const;
    // Replace the AB-share set / the component-stock sets by copies (keys of
    // utils::stockKey). Lock m_abMutex / m_componentStockMutex exclusively.
    void updateAbInstruments(const std::set<uint64_t>& keys) PQ_EXCLUDES(m_abMutex);
    void updateComponentStockInstruments(const std::map<int, std::set<uint64_t>>& instruments)
        PQ_EXCLUDES(m_componentStockMutex);
    // Set membership; lock the set's mutex shared; insert nothing.
    bool isStockInAbCategory(uint64_t stockKey) const PQ_EXCLUDES(m_abMutex);
    bool isStockInComponentStockCategory(int id, uint64_t stockKey) const PQ_EXCLUDES(m_componentStockMutex);
    // Whether a category is restricted to the Shanghai (1701 to 1900) or the
    // Shenzhen (1901) Hong Kong connect market: system ids by range, grouping
    // ids when every nested child is, conditional ids (50001 to 70000) by
    // their scope. A cycle in the nested topology or a walk deeper than
    // kMaxPurityDepth answers false. Locks m_nestMutex and m_conditionalMutex
    // one at a time, never across the walk.
    bool isPureHGTCategoryId(int id) const;
    bool isPureSGTCategoryId(int id) const;
    static const int kMaxPurityDepth = 64;

    // ---- conditional categories (Conditional.cpp, ConditionalWriters.cpp) ----

    // Reloads every conditional category: empties the membership memo, asks
    // the script for the ids ("queryConditionalCategoryIds"), then empties
    // the conditional store, drops the conditional nodes of the nested
    // topology and the registry entries 50001 to 59998, reads each id with
    // readConditionalCategory, in list order, and empties the memo again. A
    // failed id query (or no Lua state) is logged and changes nothing; a
    // successful empty list removes every conditional category; a listed id
    // whose own read fails (a failed call, an institution that is not an
    // integer, a condition that does not parse) keeps its stored condition
    // and nested node, and for a failed call its registration, or stays
    // absent when it had none; a failure while applying the list (a list
    // text that does not parse included) is logged and ends the reload
    // there. Locks the memo, m_luaMutex (for
    // the call only), m_conditionalMutex, m_nestMutex and m_categoryMutex,
    // one at a time, then, per id, as readConditionalCategory.
    void readConditionalCategoryIds() PQ_EXCLUDES(m_luaMutex);
    // Reads one conditional category (condition, name, trade type and
    // institution from the script) and registers it (system type 6), then
    // hands the condition to updateConditionalCategory. Locks m_luaMutex for
    // the four calls and the registration (m_categoryMutex inside it), then
    // releases it. A failed call, a result that is not a text or an
    // institution that is not an integer is logged: nothing is done for the id.
    void readConditionalCategory(int id) PQ_EXCLUDES(m_luaMutex);
    // Parses a condition text (UTF-8, \uXXXX escapes allowed) and stores a
    // new record under the id when its object has a "description" object;
    // a scope that is a nest category becomes the id's only nested child; a
    // condition of type 2910 loads the id's item list (queryCategoryItems).
    // Text that does not parse, or a "description" that is not an object, is
    // logged and stores nothing (a record stored before stays). Locks
    // m_conditionalMutex (m_nestMutex inside it), then the custom item lists.
    void updateConditionalCategory(int id, std::string condition) PQ_EXCLUDES(m_customItemsMutex);
    // The ids of the conditional store, ascending. Locks m_conditionalMutex.
    std::vector<int> getAllConditionalCategoryIds();
    // Computes the members of every conditional category over the host's
    // instruments (and OTC instruments) and sends them, one category at a
    // time, to "updateConditionalCategoryTable"(id, rows, param); a category
    // scoped to a scripted category (10001 to 40000) is left to the script
    // ("updateConditionalCategoryTableFromLuaCategory"(param, scope, id)).
    // Holds no lock while it tests; m_luaMutex only for each call, never
    // together with m_conditionalMutex. A failed call is logged (ERROR) and
    // the next category follows. A category for which a member test could
    // not be answered (its data could not be read, logged where the read
    // failed) is not sent: the test stops there, a WARN line names it, and
    // its stored rows stay.
    // A category whose condition reads a rating or a manager id
    // (heldTextGetterOf) tests every scope first, then asks the script
    // category service for the getter's texts of the instruments in scope in
    // one batch per market (LuaCategory::askHeldTexts), held for that
    // category of this call alone, then decides each member in order: its
    // script calls for scopes (an issuer scope's issue data) all come before
    // the getter's, and a failed batch is a failed read of the category. A
    // script without the batch function is asked one instrument at a time,
    // as are the OTC plans.
    void writeConditionalCategoryTable() PQ_EXCLUDES(m_luaMutex);
    // Appends to rows the "20" element of every OTC instrument of the kind
    // that the category's scope selects (5501 1, 5502 0, 5503 all, 5504 2,
    // 5507 6) that is in the category and on an OTC market. False, at the
    // first test that could not be answered, when the rows are not to be
    // sent. Locks m_conditionalMutex while it takes the list (the instrument
    // centre's own lock inside), not while it tests.
    bool otcConditionalCategory(std::string& rows, int id);
    // "updateConditionalCategoryIndexTable"(param) under m_luaMutex; a
    // failure is logged (ERROR).
    void writeCategoryConditionIndexTable() PQ_EXCLUDES(m_luaMutex);

    // ---- grouping and logic-grouping categories (Grouping.cpp, LogicGrouping.cpp,
    //      GroupMembership.cpp, NestTopology.cpp) ----

    // Reloads every grouping category: empties the membership memo, asks the
    // script for the ids ("queryGroupingCategoryIds"), reads each id as
    // readGroupingCategory does, in list order, then replaces the grouping
    // store: the new definitions, the old one of each listed id whose own
    // read failed (a failed call, an institution that is not an integer, a
    // definition that does not parse), nothing for the ids no longer listed
    // or read as empty. A failed id query is logged and changes nothing more;
    // a text that does not parse is logged (ERROR) and keeps the store.
    // Locks the memo, m_luaMutex (for the calls only), m_categoryMutex
    // and m_groupingMutex, one at a time.
    void readGroupingCategoryIds() PQ_EXCLUDES(m_luaMutex);
    // Reads one grouping category's definition ("queryGroupingCategory"),
    // stores it (updateGroupingCategory), then reads its name and institution
    // and registers it (system type 8, trade type -1). A failed call or an
    // institution text that is not an integer is logged (ERROR) and ends the
    // operation (a definition stored before stays). Locks m_luaMutex for the
    // calls only; never with m_groupingMutex or m_categoryMutex.
    void readGroupingCategory(int id) PQ_EXCLUDES(m_luaMutex);
    // Stores the member list of the definition's "description" object under
    // the id (a new record, replacing the old one). An empty object or one
    // without "description" changes nothing; text that does not parse or a
    // "description" that is not an object is logged (ERROR) and changes
    // nothing. Locks m_groupingMutex.
    void updateGroupingCategory(int id, std::string json);
    // The ids of the grouping store, ascending. Locks m_groupingMutex.
    std::vector<int> getAllGroupingCategoryIds() const;
    // Sends the member rows of every grouping category over the host's
    // instruments ("updateGroupingCategoryTable"(id text, rows, param)). Holds
    // no lock while it tests; m_luaMutex only around each call. A failed call
    // is logged (ERROR) and the next category follows. A category for which
    // a member test could not be answered (logged where the read failed) is
    // not sent: the test stops there, a WARN line names it, and its stored
    // rows stay.
    void writeGroupingCategoryTable() PQ_EXCLUDES(m_luaMutex);

    // op 0: unregisters the id and drops its nested node and token list.
    // Otherwise reads the id (id >= 0) or every logic-grouping category
    // (id < 0, "queryLogicGroupingCategoryIds"): name, trade type,
    // institution, registration (system type 8) and definition. A failed id
    // query is logged and keeps every token list; a failure for one id is
    // logged and the next id follows. The definitions are applied once every
    // id is read; a full reload then drops the token lists and logic-grouping
    // nodes of the ids no longer listed (or read as empty), while a listed id
    // whose own read failed (a failed call, a definition that does not
    // parse) keeps its token list and node. Empties the memo of the id (all of it
    // for a negative id) before and, when reading, after the definitions are
    // replaced. Holds m_luaMutex for each id's block, with m_categoryMutex
    // taken inside it (the registration); once every id is read, locks
    // m_logicGroupingMutex (m_nestMutex, m_logicItemsMutex inside). op 0
    // locks m_categoryMutex, m_nestMutex and m_logicGroupingMutex one at a
    // time.
    void readLogicGroupingCategoryIds(int id, int op) PQ_EXCLUDES(m_luaMutex);
    // Parses a logic definition ("m_logicCategory" terms) into the id's token
    // list, nested children and item category ids; a definition whose nested
    // children would close a cycle loses its token list (logged, ERROR).
    // Nothing changes for an empty object or one without "m_logicCategory";
    // a definition that does not parse is logged (ERROR). Locks
    // m_logicGroupingMutex throughout (m_nestMutex, m_logicItemsMutex inside).
    void updateLogicGroupingCategory(int id, std::string json);
    // The ids that have a token list, ascending. Locks m_logicGroupingMutex.
    std::vector<int> getAllLogicGroupingCategoryIds() const;
    // op 0: deletes the id's stored rows ("deleteGroupingCategoryTable").
    // Otherwise writes the rows of the id (id >= 0) or of every category with
    // a token list (id < 0): the items of its item categories
    // ("queryStockCategoryItemsByCategoryList") and the host's instruments in
    // the category, in one replacing call ("updateGroupingCategoryTable"), so
    // that a refused or failed call leaves the stored rows as they were. A
    // category whose item query fails, or for which a member test could not
    // be answered (logged where the read failed; the test stops there), is
    // logged (WARN) and left as it was. Holds m_luaMutex only around each
    // call.
    void writeLogicGroupingCategoryTable(int id, int op) PQ_EXCLUDES(m_luaMutex);

    // Whether some sub-group accepts the instrument: every (id, flag) pair of
    // the sub-group holds (flag 1: not in the category; else in it). Custom
    // ids (10001 to 20001) are tested against customItems (a missing id is
    // an empty list), other ids with isStockInCategoryForTS. A sub-group with
    // no ids or lists of different lengths accepts nothing. Takes no lock of
    // its own.
    bool isStockInGroupCategory(const std::string& market, const std::string& code, const std::string& name,
                                const std::vector<boost::shared_ptr<CGroupCategorySubInfo>>& subGroups,
                                std::map<int, std::vector<std::string>> customItems);
    // Whether codes holds market + ":" + code, or, for a Beijing or NEEQ
    // instrument, market + ":" + its second code. Takes no lock of its own.
    bool isStockInCustomCategory(const std::string& market, const std::string& code,
                                 const std::vector<std::string>& codes);

    // True when no cycle is found walking the nested topology from start,
    // with node `updated` taken to have exactly `children`. Only nest ids are
    // followed. The graph is not changed (an empty node may be added for a
    // child that had none). Iterative: any depth. Locks m_nestMutex.
    bool testUpdateNestCategoryTopologyCircular(int start, int updated, const std::vector<int>& children);

    // The Lua state (tests and the published functions). Null before init.
    // Locks m_luaMutex for the read.
    lua_State* luaState() const {
        ExclusiveLock lock(m_luaMutex);
        return m_pLuaState;
    }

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
    void initWindCategories();

    // ---- futures product categories (Futures.cpp) ----
    // Makes a new futures product category for every product of the given
    // exchanges' instruments that has none from 60001 up (options skipped).
    // Holds m_categoryMutex throughout (and the data centre's own lock inside).
    void addNewCategoryProducts(const std::set<std::string>& exchanges);
    // With m_categoryMutex held: the id after the highest one given out to
    // the exchange (`maxIds`), else after its base (`bases`), else after the
    // default base 100000, skipping ids that are registered already.
    int nextFtCategoryId(const std::map<std::string, int>& maxIds, const std::map<std::string, int>& bases,
                         const std::string& exchange) const PQ_REQUIRES(m_categoryMutex);
    // With m_categoryMutex held: a new futures product category for the
    // instrument's product under the exchange's ids, unless the product has
    // one from 60001 up already. Serves updateInstrumentList and
    // addNewCategoryProducts; futures-option codes are the caller's to skip.
    void addNewFtProductCategory(const std::string& exchange, const CInstrumentDetail& inst)
        PQ_REQUIRES(m_categoryMutex);
    // The two kinds of futures category the old loaders read.
    enum class FtKind { Futures, FutureOptions };
    // One old loader over a copy of a base map ("queryFtCategories" per
    // exchange); the kind selects the base and max-id maps and the span.
    void loadOldFtCategories(const char* op, FtKind kind) PQ_EXCLUDES(m_luaMutex);
    // {"description" : {"oldID" : "<old id>","property":"<product>"}}, both
    // texts JSON-escaped.
    static std::string ftDescriptionText(const std::string& oldIdText, const std::string& product);

    // ---- Wind industry and bond rating categories (WindRating.cpp) ----
    // The trade type of a stored category ("queryCategoryType"(id text,
    // param), the text's leading decimal number). Locks m_luaMutex for the
    // call. False when the call failed (logged under `op`).
    bool readCategoryTradeType(const char* op, int id, EZvCategoryTradeType& out) PQ_EXCLUDES(m_luaMutex);

    // ---- custom categories (Custom.cpp) ----
    // Adds the members of category id ("queryCategoryItemIds") to
    // m_mapCustomCategoryItems; the id's entry is not emptied first. A failed
    // call is logged (ERROR) and adds nothing; a member text that cannot be
    // read ends the list (members before it are added). Locks m_luaMutex for
    // the call, then (released) m_customItemsMutex exclusively.
    void queryCategoryItems(int id) PQ_EXCLUDES(m_luaMutex, m_customItemsMutex);
    // The ids of "queryCustomCategoryIds"(param). False, logged at INFO under
    // op, when the call failed or its text does not parse. Locks m_luaMutex.
    bool readCustomCategoryIds(const char* op, std::vector<int>& ids) PQ_EXCLUDES(m_luaMutex);
    // Reads the name, trade type and institution of custom category id and
    // adds its record. False, logged at INFO under op, when a call failed or
    // the institution text is not an integer; nothing is then added. Locks
    // m_luaMutex for the three calls, then (released) m_categoryMutex.
    bool readCustomCategory(const char* op, int id) PQ_EXCLUDES(m_luaMutex);
    // The member texts of "queryCategoryItemIds"(id text, param). False,
    // logged at ERROR under op, when the call failed. Locks m_luaMutex.
    bool readCategoryItemTexts(const char* op, int id, std::vector<std::string>& texts) PQ_EXCLUDES(m_luaMutex);

    // ---- industry categories (Industry.cpp) ----
    // The two texts that writeIndustryCategory sends: every field converted
    // from GBK to UTF-8 on its own, then JSON-escaped; null details skipped.
    static std::string industryListText(const std::map<std::string, std::string>& industries);
    static std::string industryMembersText(
        const std::map<int, std::map<std::string, boost::shared_ptr<CStockDetail>>>& members);

    // ---- special-purpose tests (SpecialTests.cpp) ----
    // The purity walk of isPureHGTCategoryId (hgt) and isPureSGTCategoryId;
    // `path` holds the grouping ids above id.
    bool isPureConnectCategoryId(int id, bool hgt, std::vector<int>& path) const;

    // ---- membership (Membership.cpp) ----
    // The test that the dispatch of isStockInCppCategory chooses for an id
    // (first match in this order).
    enum class MembershipTest { LogicGroup, Conditional, Industry, Issuer, Rating, ComponentStock, AbShare,
                                FtProduct, System };
    static MembershipTest membershipTestOf(int id);
    // isStockInCppCategory with Unknown for a test that could not read its
    // data or that threw (both logged, neither memoised).
    MembershipAnswer cppAnswer(const std::string& market, const std::string& code, const std::string& name, int id);
    // The answer after a memo miss: the dispatch's test, stored under the
    // miss's token when it is Yes or No. isStockInCppCategory and cppAnswer
    // each probe the memo themselves, so that a hit takes no further call.
    MembershipAnswer answerAfterMiss(const MembershipMemo::Token& miss, const std::string& market,
                                     const std::string& code, const std::string& name, int id);
    bool isStockInCategory_base(const std::string& market, const std::string& code, const std::string& name, int id) const;
    // The base path and the issuer test with Unknown for data that could not
    // be read: a failed read of the script category service (a script error,
    // a result of the wrong type, no Lua state; logged there). The bool tests
    // answer false for it; the dispatch memoises nothing for it.
    MembershipAnswer baseAnswer(const std::string& market, const std::string& code, const std::string& name,
                                int id) const;
    MembershipAnswer issuerAnswer(const std::string& market, const std::string& code, const std::string& name,
                                  int id) const;
    bool isStockInCategory_normal(const std::string& market, const std::string& code, const std::string& name, int id) const;
    bool isStockInCategory_ftProduct(const std::string& market, const std::string& code, const std::string& name, int id) const;
    bool isStockInRatingCategory(const std::string& code, int id) const;
    // Tests of the user-defined kinds and special sets (their own files).
    bool isStockInCategory_logicGroup(const std::string& market, const std::string& code, const std::string& name, int id) const;
    // A writer's pass gives the answers its batches hold for the
    // instrument (`row`): its script-defined members and operands read them
    // there before the memo.
    struct RowAnswers {
        const BatchAnswers* batch;
        std::size_t position;  // of the instrument in the list the batch asked
    };
    // The table writer's logic-group test: a test that throws is logged
    // (ERROR) and Unknown; `row` as in groupAnswer.
    MembershipAnswer logicGroupRowAnswer(const std::string& market, const std::string& code, const std::string& name,
                                         int id, const RowAnswers* row = nullptr) const;
    // (the industry, issuer, component-stock, AB and conditional tests are public, above)

    // ---- conditional categories (ConditionalMembership.cpp, ConditionalWriters.cpp, Conditional.cpp) ----
    // The mean daily deal amount of (market, code) over the calendar days
    // from nDur days before yesterday up to yesterday (0 when none traded);
    // logged at DEBUG.
    double getAverageDealAmount(const std::string& market, const std::string& code, int nDur) const;
    // The conditional test with Unknown for a scope or a value that could
    // not be read (isStockInConditionalCategory answers false for it).
    MembershipAnswer conditionalAnswer(const std::string& market, const std::string& code, const std::string& name,
                                       int id) const;
    // The same test for a record taken from the store for `id`, the data
    // centre's instrument of (market, code) (null when it has none) and
    // utils::isOtcMarket(market), for a caller that tests many instruments
    // against one record.
    MembershipAnswer conditionalAnswer(const CConditionalCategory& record, const std::string& market,
                                       const std::string& code, const std::string& name, int id,
                                       const boost::shared_ptr<CInstrumentDetail>& instrument, bool otcMarket) const;
    // Whether (market, code) passes the scope test of a conditional category;
    // `otcMarket` is utils::isOtcMarket(market).
    MembershipAnswer conditionalScopeAnswer(const std::string& market, const std::string& code,
                                            const std::string& name, bool instrumentExists, bool otcMarket,
                                            int scopeId) const;
    // The test after a passed scope, with Unknown for a value that could not
    // be read; `held`: texts of the condition's getter asked ahead (or null).
    MembershipAnswer conditionAnswer(const CConditionalCategory& record, const std::string& market,
                                     const std::string& code, int id,
                                     const boost::shared_ptr<CInstrumentDetail>& instrument,
                                     const HeldReferenceTexts* held) const;
    // The reference getter of a condition whose texts the table writer asks
    // ahead in batches (the two ratings, the manager ids); false for others.
    static bool heldTextGetterOf(const CConditionalCategory& record, HeldReferenceTexts::Getter& getter);
    // Whether the condition's test of an instrument of `market` that passed
    // the scope calls that getter.
    static bool conditionAsksHeldText(const CConditionalCategory& record, const std::string& market);
    // The measure-and-compare step of the conditional test for one record.
    bool isConditionMet(const std::string& market, const std::string& code, int id,
                        const CConditionalCategory& condition,
                        const boost::shared_ptr<CInstrumentDetail>& instrument,
                        const HeldReferenceTexts* held = nullptr) const;

    // ---- grouping and logic-grouping categories (Grouping.cpp, LogicGrouping.cpp,
    //      GroupMembership.cpp, NestTopology.cpp) ----
    // The id list of a reload (the grouping, logic-grouping and conditional
    // ones; Grouping.cpp): `name`(param) under m_luaMutex, then the array
    // "ids" of its text read into ids (readIdsArray). False when the call
    // failed (logged at `site` in the generic family) or there is no Lua
    // state; a text that is not JSON throws, for the caller's own line.
    // `text`, when given, receives the text read.
    bool readScriptIdList(const script::LogSite& site, const char* name, std::vector<int>& ids,
                          std::string* text = nullptr) PQ_EXCLUDES(m_luaMutex);
    // Deepest nesting of logic groups that one membership test follows; a
    // deeper chain, or a group met again on its own path, has no answer: the
    // whole test answers false, whatever operator stands over it.
    static const int kMaxLogicGroupDepth = 64;
    // One evaluation of a logic group with the groups nested in it: the
    // groups on the current path, and whether an operand could not be read
    // (the walk is unknown) or a cycle or too deep a chain was met (the walk
    // answers no); and the stock key of the walk's instrument, computed once
    // for its script-defined operands.
    struct LogicWalk {
        boost::container::small_vector<int, 8> path;
        bool unknown = false;
        bool cycle = false;
        bool keyed = false;
        uint64_t key = 0;
        const RowAnswers* row = nullptr;
    };
    // Grouping test: the instrument is in some member (base test). Locks
    // m_groupingMutex to take the record only.
    bool isStockInCategory_group(const std::string& market, const std::string& code, const std::string& name,
                                 int id) const;
    // Yes when a member holds the instrument; else Unknown when a member
    // could not be read; else No. A writer's pass gives the batch answers
    // of the instrument (`row`), which its script-defined members read
    // before the memo.
    MembershipAnswer groupAnswer(const std::string& market, const std::string& code, const std::string& name,
                                 int id, const RowAnswers* row = nullptr) const;
    // The logic-grouping test within a walk: Unknown once any operand of the
    // walk could not be read; No once the walk met a cycle. An exception of
    // an operand's test passes to the caller. Locks m_logicGroupingMutex to
    // copy the token list only.
    MembershipAnswer logicGroupAnswer(const std::string& market, const std::string& code, const std::string& name,
                                      int id, LogicWalk& walk) const;
    // The operand callback of a logic expression: conditional ids go to the
    // conditional test, logic-grouping ids to the logic-grouping test, every
    // other id to the base test.
    bool handleCallBack_logicGroupCategory(const std::string& operand, const std::string& market,
                                           const std::string& code, const std::string& name) const;
    MembershipAnswer operandAnswer(const std::string& operand, const std::string& market, const std::string& code,
                                   const std::string& name, LogicWalk& walk) const;
    // Appends the items of the id's item categories to out. False (logged,
    // nothing appended) when the script call fails or its text does not
    // parse. Locks m_logicItemsMutex, then (released) m_luaMutex.
    bool getCategoryItemsByLogicCategoryId(int id, std::vector<boost::shared_ptr<CLogicCategoryItemInfo>>& out)
        PQ_EXCLUDES(m_luaMutex);
    // The integer catalog ids of the terms, up to the shorter of each term's
    // two arrays.
    std::vector<int> getSubGroupingCategoryId(int id, std::vector<bson::BSONElement>& terms);
    // The id's item category ids become `ids`. Locks m_logicItemsMutex.
    void setLogicItemCategoryIds(int id, const std::vector<int>& ids);
    // How a definition text reads: no definition (an empty object, or one
    // without the definition's member), not readable (logged, ERROR), or read.
    enum class DefinitionRead { Empty, Unreadable, Read };
    // The grouping record of a definition text ("description"). Takes no lock.
    DefinitionRead parseGroupingDefinition(const std::string& json, boost::shared_ptr<CSysCategoryGroup>& out) const;
    // How one conditional id was read (Conditional.cpp): the call failed (or
    // no Lua state), its condition could not be read (logged; the id is
    // registered), or done (a condition stored, or none).
    enum class ConditionalRead { Failed, Unreadable, Done };
    // readConditionalCategory, telling how the id was read.
    ConditionalRead loadConditionalCategory(int id);
    // updateConditionalCategory, telling how the condition read.
    DefinitionRead storeConditionalCategory(int id, std::string condition);
    // The texts of one grouping category: "queryGroupingCategory", then (when
    // that call succeeded) "queryCategoryName" and "queryCategoryInstitution"
    // (an integer text). Each failure is logged (ERROR). Locks m_luaMutex for
    // the calls only.
    struct GroupingTexts {
        bool definitionRead = false;
        bool nameRead = false;
        std::string json;
        std::string name;
        int institution = -1;
    };
    void queryGroupingTexts(int id, GroupingTexts& texts) PQ_EXCLUDES(m_luaMutex);
    // A logic definition as parsed from its text, before any store changes.
    struct LogicDefinition {
        std::string json;
        std::list<std::string> tokens;
        std::vector<int> nested;   // nested children (nest ids)
        std::vector<int> itemIds;  // item category ids
        std::vector<int> subIds;   // catalog ids for the cycle test
    };
    DefinitionRead parseLogicGroupingDefinition(int id, const std::string& json, LogicDefinition& out);
    // Stores a parsed definition: token list, nested children and item ids,
    // then the cycle test (a definition that closes a cycle loses its token
    // list, logged). Locks m_logicGroupingMutex (m_nestMutex, m_logicItemsMutex
    // inside).
    void storeLogicGroupingDefinition(int id, const LogicDefinition& definition);
    // The member rows of one logic-grouping category, "[...]": Read, or why
    // there are none to send (its items could not be read; a member test
    // could not be answered, where the tests stop).
    enum class RowsRead { Read, ItemsUnreadable, MemberUnknown };
    // `all` holds the map's instruments (none null), in its order.
    RowsRead logicGroupingRows(int id, const std::map<std::string, boost::shared_ptr<CInstrumentDetail>>& instruments,
                               const std::vector<const boost::shared_ptr<CInstrumentDetail>*>& all,
                               std::string& list);
    // Before a writer tests `instruments` against a category, the answers of
    // the script-defined categories its test reaches (`ids`; for a logic
    // group, the operands of its expression and of the groups nested in it)
    // are asked in batches and memoised (LuaCategory::askLuaCategoryBatch),
    // so that the member tests find them in the memo; `answers` keeps them
    // by position in `instruments` as well (BatchAnswers.h), for the pass's
    // tests to read first. False when a batch failed (logged): the category
    // has no answer this round. Nothing is asked on the reference path
    // (`answers` is left empty).
    bool prefetchScriptAnswers(const std::vector<int>& ids, const std::vector<const CInstrumentDetail*>& instruments,
                               BatchAnswers& answers) const;
    // The script-defined ids a logic group's test reaches (nested groups
    // followed once each), appended to `ids` once each.
    void scriptOperandsOfLogicGroup(int id, std::vector<int>& ids, std::set<int>& visited) const;
    // The script-defined members of a grouping category, once each.
    std::vector<int> scriptMembersOfGroup(int id) const;
    // The id's nested children become `children` (node created when absent).
    // Locks m_nestMutex.
    void setNestCategoryChildren(int id, const std::vector<int>& children);
    // Erases the id's node, if any. Locks m_nestMutex.
    void removeNestCategoryTopology(int id);
    // Erases every node whose id the predicate accepts (ascending walk). An
    // empty predicate throws boost::bad_function_call. Locks m_nestMutex.
    void removeNestCategoryTopology(const boost::function<bool(int)>& predicate);
    // The walk of testUpdateNestCategoryTopologyCircular from node; runs under
    // its hold of m_nestMutex.
    bool dfsDirectedTopology(int node, int updated, const std::vector<int>& children) PQ_REQUIRES(m_nestMutex);

    // ---- members, in declaration order ----
    // Each store is PQ_GUARDED_BY its lock; the order of the header comment
    // is written as PQ_ACQUIRED_AFTER (level 2 after m_luaMutex, the inner
    // locks of level 2 and the leaves after level 2).
    std::map<int, std::string> m_mapNewFtCategoryDesc PQ_GUARDED_BY(m_categoryMutex);
    std::vector<int> m_vecNewFtCategoryIds PQ_GUARDED_BY(m_categoryMutex);
    // Set by init before it makes the Lua state, and read without a lock:
    // a script call may make its parameter before it takes m_luaMutex.
    utils::CMySQLConf m_mysqlConf;
    mutable RecursiveMutex m_luaMutex;
    lua_State* m_pLuaState PQ_GUARDED_BY(m_luaMutex) = nullptr;
    // The membership memo with its own locking (see MembershipMemo.h):
    // lock-free lookups, stores and clears under a shard's mutex, and a
    // generation count so that an answer computed before a clear is never
    // stored after it.
    MembershipMemo m_mapCategoryCache;
    std::map<std::string, int> m_mapFtExchangeBaseId;
    std::map<std::string, int> m_mapFtOptionExchangeBaseId;
    mutable RecursiveMutex m_categoryMutex PQ_ACQUIRED_AFTER(m_luaMutex);
    std::map<int, boost::shared_ptr<CCategoryInfo>> m_mapCategories PQ_GUARDED_BY(m_categoryMutex);
    std::map<std::string, int> m_mapFtProductOldId PQ_GUARDED_BY(m_categoryMutex);
    std::vector<int> m_vecCategoryIdList PQ_GUARDED_BY(m_categoryMutex);
    std::map<std::string, int> m_mapFtProductCategoryId PQ_GUARDED_BY(m_categoryMutex);
    std::map<std::string, int> m_mapFtExchangeMaxId PQ_GUARDED_BY(m_categoryMutex);
    std::map<std::string, int> m_mapFtOptionExchangeMaxId PQ_GUARDED_BY(m_categoryMutex);
    mutable RecursiveMutex m_groupingMutex PQ_ACQUIRED_AFTER(m_luaMutex, m_logicGroupingMutex, m_conditionalMutex,
                                                             m_categoryMutex);
    std::map<int, boost::shared_ptr<CSysCategoryGroup>> m_mapGroupingCategories PQ_GUARDED_BY(m_groupingMutex);
    mutable RecursiveMutex m_conditionalMutex PQ_ACQUIRED_AFTER(m_luaMutex);
    std::map<int, boost::shared_ptr<CConditionalCategory>> m_mapConditionalCategories
        PQ_GUARDED_BY(m_conditionalMutex);
    mutable SharedMutex m_customItemsMutex PQ_ACQUIRED_AFTER(m_luaMutex, m_logicGroupingMutex, m_conditionalMutex,
                                                             m_categoryMutex);
    std::map<int, std::map<std::string, std::set<std::string>>> m_mapCustomCategoryItems
        PQ_GUARDED_BY(m_customItemsMutex);
    mutable RecursiveMutex m_logicGroupingMutex PQ_ACQUIRED_AFTER(m_luaMutex);
    // Each logic-grouping category's expression, parsed once when its
    // definition is stored (the token list kept inside).
    std::map<int, utils::ExpressionHandler::ParsedPtr> m_mapLogicGroupingTokens PQ_GUARDED_BY(m_logicGroupingMutex);
    // The writers' reference path (tests): every expression evaluated from
    // its token list, and the script-defined categories asked one
    // instrument at a time, as a test compares the tables with.
    std::atomic<bool> m_bPerInstrumentWriters{false};
    mutable RecursiveMutex m_nestMutex PQ_ACQUIRED_AFTER(m_luaMutex, m_logicGroupingMutex, m_conditionalMutex,
                                                         m_categoryMutex);
    std::map<int, std::vector<int>> m_mapNestTopology PQ_GUARDED_BY(m_nestMutex);
    std::map<int, int> m_mapNestVisitState PQ_GUARDED_BY(m_nestMutex);
    mutable RecursiveMutex m_logicItemsMutex PQ_ACQUIRED_AFTER(m_luaMutex, m_logicGroupingMutex, m_conditionalMutex,
                                                               m_categoryMutex);
    std::map<int, std::vector<int>> m_mapLogicItemCategoryIds PQ_GUARDED_BY(m_logicItemsMutex);
    mutable RecursiveMutex m_industryMutex PQ_ACQUIRED_AFTER(m_luaMutex, m_logicGroupingMutex, m_conditionalMutex,
                                                             m_categoryMutex);
    std::map<std::string, std::string> m_mapIndustryNames PQ_GUARDED_BY(m_industryMutex);
    std::map<int, std::map<std::string, boost::shared_ptr<CStockDetail>>> m_mapIndustryStockDetails
        PQ_GUARDED_BY(m_industryMutex);
    mutable SharedMutex m_industryCategoryMutex PQ_ACQUIRED_AFTER(m_luaMutex, m_logicGroupingMutex,
                                                                  m_conditionalMutex, m_categoryMutex);
    std::map<int, std::map<std::string, std::set<std::string>>> m_mapIndustryCategoryItems
        PQ_GUARDED_BY(m_industryCategoryMutex);
    mutable SharedMutex m_bondInfoMutex PQ_ACQUIRED_AFTER(m_luaMutex, m_logicGroupingMutex, m_conditionalMutex,
                                                          m_categoryMutex);
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> m_mapBondInfos
        PQ_GUARDED_BY(m_bondInfoMutex);
    int m_nBjMarketMode = -1;
    int m_nSysCodeGroupMode = -1;
    mutable SharedMutex m_componentStockMutex PQ_ACQUIRED_AFTER(m_luaMutex, m_logicGroupingMutex,
                                                                m_conditionalMutex, m_categoryMutex);
    std::map<int, std::set<uint64_t>> m_mapComponentStockInstruments PQ_GUARDED_BY(m_componentStockMutex);
    mutable SharedMutex m_abMutex PQ_ACQUIRED_AFTER(m_luaMutex, m_logicGroupingMutex, m_conditionalMutex,
                                                    m_categoryMutex);
    std::set<uint64_t> m_setAbInstruments PQ_GUARDED_BY(m_abMutex);
};

}  // namespace pqservice

#include "ResultReaders.h"

namespace pqservice {

template <typename T>
bool CppCategory::readContentArray(bson::BSONObj obj, std::vector<boost::shared_ptr<T>>& out) {
    return readRecordsField(obj, "content", out);
}

template <typename T>
bool CppCategory::readCategorysArray(bson::BSONObj obj, std::vector<boost::shared_ptr<T>>& out) {
    return readRecordsField(obj, "categorys", out);
}

}  // namespace pqservice
