#pragma once
// The script category service: script-defined categories and the bond, fund
// and stock reference data that the service script
// "../luaScripts/risk/luaCategoryID.lua" computes in a Lua state of its own.
//
// The class is split across files by concern:
//   Init.cpp              construction, init, initSysType, initQuery, the
//                         value-cache clears, the bond issue list
//   ScriptProcedures.h    the three procedures every script call follows
//                         (cached getter, plain getter, named call) and the
//                         cache keys; included by the service's sources only
//   ScriptProcedures.cpp  their non-template parts
//   Membership.cpp        script-defined categories and their memo
//   KeyAnswers.h          the memo's table of one category's answers
//   BatchAnswers.h        the answers of one batch, by list position
//   ThirdCategory.cpp     the third categories
//   StockData.cpp         A/H share pairs and volumes, stock details and
//                         industry names, strategy ids
//   TextGetters.cpp       text-valued reference getters, issue names,
//                         bond issuers, the texts asked ahead
//                         (HeldReferenceTexts.h)
//   NumberGetters.cpp     numeric reference getters on the double cache
//   SpecialGetters.cpp    numeric getters with their own calls or checks
//   RecordLoaders.cpp     reference record loaders and the trading day
//   BondValuation.cpp     the bond valuation write-back
//   ReferenceReaders.h/.cpp  readers of the reference data's script results
//   DoubleText.h/.cpp     locale-independent readers of double texts
//                         (integer texts: common/NumberText.h)
//
// Texts into JSON: the bond issue list (Init.cpp) and the group maps
// (Membership.cpp) quote each GBK field with appendJsonQuotedGbk
// (common/JsonList.h, utils::jsonTextOfGbk); the valuation write-back
// converts each field of its BSON document to UTF-8 before the BSON writer
// escapes it (utils::gbkStringsToUtf8).
//
// Locks. m_luaMutex (recursive) is held around every use of the Lua state.
// Eight shared mutexes (m_ahMutex, m_categoryCacheMutex, m_stockDetailMutex,
// m_stringCacheMutex, m_doubleCacheMutex, m_strategyMutex, m_ibankExtraMutex,
// m_bondIssuerMutex) each guard their own group of maps: readers take them
// shared, writers exclusively. The order is always m_luaMutex before a map
// mutex; no operation takes m_luaMutex while it holds a map mutex, and no
// map mutex is held while a script runs. The service never calls the
// catalogue (CppCategory) while it holds m_luaMutex, so the catalogue may
// call it with its own Lua lock held. The singleton may be first asked for
// from any thread: utils::CSingletonT creates it under a lock.
//
// Failures are logged and swallowed: no operation throws.
#include <boost/shared_ptr.hpp>
#include <boost/unordered_map.hpp>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/records/ReferenceRecords.h"
#include "host/records/Records.h"
#include "host/utils/MySQLConf.h"
#include "host/utils/Singleton.h"
#include "base/plugin/LuaCategory/BatchAnswers.h"
#include "base/plugin/LuaCategory/HeldReferenceTexts.h"
#include "base/plugin/LuaCategory/KeyAnswers.h"
#include "base/plugin/MembershipAnswer.h"
#include "base/plugin/ThreadAnnotations.h"

struct lua_State;

namespace pqservice {

namespace script {
struct LogSite;
struct Failure;
enum class CallOutcome;
}  // namespace script

class LuaCategory : public utils::CSingletonT<LuaCategory> {
public:
    // Builds the members; no script work. After construction there is no Lua
    // state and every cache is empty.
    LuaCategory();
    // Releases the members. Takes no lock: no other thread may still use the
    // object. The Lua state is not closed (it lives as long as the process).
    virtual ~LuaCategory();

    // ---- start-up (Init.cpp) ----

    // Stores the settings, empties the double, string and membership caches,
    // creates the Lua state once, hands the bond issue list to the script
    // (when getWriteBondIssue()), runs the script file, calls
    // "initLuaCategory" and reloads the third categories
    // (setThirdCategory(20001, 40001)), which runs in every case. Holds
    // m_luaMutex throughout. Every failure is logged; init goes on.
    void init(utils::CMySQLConf conf);
    // Empties the three caches and hands the system type to the script
    // function "initCategoryTable". `unused` is neither read nor written.
    // Returns false, with an ERROR line, when the call failed (a script error
    // included); false without a line when there is no Lua state.
    bool initSysType(int sysType, std::string& unused);
    // Loads the A/H share data and the stock details.
    void initQuery();
    // Empty the double cache / the string cache (the issue names stay).
    // Lock their cache mutex exclusively.
    void clearDoubleCache() PQ_EXCLUDES(m_doubleCacheMutex);
    void clearStringCache() PQ_EXCLUDES(m_stringCacheMutex);
    // Whether init hands the bond issue list to the script ("writeBondInfo").
    // True after construction; a change takes effect at the next init.
    void setWriteBondIssue(bool value);
    bool getWriteBondIssue() const;

    // ---- script-defined categories (Membership.cpp) ----

    // True when the script places the instrument in the script-defined
    // category `id`. Answers are memoised by (id, market, code); the name is
    // passed on and does not enter the key. A false answer for a Beijing or
    // New Third Board market is asked again with the instrument's second
    // code (from the data centre) and stored under the first code's key.
    // Locks: m_categoryCacheMutex shared, then m_luaMutex, then
    // m_categoryCacheMutex exclusively; never two at once. A script failure,
    // or no Lua state, gives false and stores nothing.
    bool isStockInLuaCategory(const std::string& market, const std::string& code, const std::string& name, int id)
        PQ_EXCLUDES(m_categoryCacheMutex);
    // The same test, telling a failure (Unknown: logged, nothing stored)
    // apart from a real no.
    MembershipAnswer luaCategoryAnswer(const std::string& market, const std::string& code, const std::string& name,
                                       int id) PQ_EXCLUDES(m_categoryCacheMutex);
    // The same with the instrument's stock key (utils::stockKey(market,
    // code)) given by the caller, who computes it once for the several
    // categories it asks about one instrument.
    MembershipAnswer luaCategoryAnswer(const std::string& market, const std::string& code, const std::string& name,
                                       int id, uint64_t key) PQ_EXCLUDES(m_categoryCacheMutex);
    // Asks the script for the answers of category `id` for every instrument
    // of the list that the memo does not hold, market by market, in one call
    // each of the script's batch function "isStocksInLuaCategory(id, market,
    // count, codes, names)" (the codes and the names, in the host's code
    // page, each followed by a NUL byte), answered by one "1" or "0" per
    // instrument; the false answers of Beijing and New Third Board
    // instruments are asked again with their second codes, as the single
    // test asks them, and the answers memoised as the single test memoises
    // them. An instrument whose texts hold a NUL byte is left to the single
    // test, and so is every instrument when the script has no batch
    // function. False, nothing stored, when a call failed (logged) or there
    // is no Lua state. Locks as the single test.
    bool askLuaCategoryBatch(int id, const std::vector<boost::shared_ptr<CInstrumentDetail>>& instruments)
        PQ_EXCLUDES(m_categoryCacheMutex);
    // The batches of each id in turn, as askLuaCategoryBatch(id, ...) asks
    // them, with each instrument's key computed once for all; stops at the
    // first id whose batch fails (false).
    // The instruments are the caller's and live through the call. With
    // `answers`, each id's answers are also kept there by position in the
    // list (see BatchAnswers.h; cleared first, and holding the ids whose
    // batch ran).
    bool askLuaCategoryBatch(const std::vector<int>& ids, const std::vector<const CInstrumentDetail*>& instruments,
                             BatchAnswers* answers = nullptr) PQ_EXCLUDES(m_categoryCacheMutex);
    // The number of reads of this service that failed on the calling thread
    // so far: a script error, a result of the wrong type, no Lua state (a
    // script's "no value" is not a failure). A caller that compares it
    // before and after a getter tells "could not read" apart from "none".
    static uint64_t failedReadCount();
    // Clears the memo of `id`, then hands the group map to the script
    // ("updateSingleCategoryStockGroup") as one JSON object of string arrays.
    // Returns false when the JSON could not be built, the call failed (a
    // script error included) or there is no Lua state.
    bool updateSingleCategoryStockGroup(int first, int id, const std::map<std::string, std::vector<std::string>>& groups)
        PQ_EXCLUDES(m_categoryCacheMutex);
    // Clears the memo of `id`, then calls "reloadCategory". Failure as above.
    bool reloadCategory(int first, int id) PQ_EXCLUDES(m_categoryCacheMutex);
    // The ids that the script defines ("getLuaCategoryIds"); empty on any
    // failure (logged) and with no Lua state.
    std::vector<int> getLuaCategoryIDs();
    // A negative id empties the whole memo; any other id removes that
    // category's answers. Lock m_categoryCacheMutex exclusively. A clear wins
    // over every answer whose computation started before it.
    void clearCategoryCache(int id) PQ_EXCLUDES(m_categoryCacheMutex);
    void clearCustomCategoryCache() PQ_EXCLUDES(m_categoryCacheMutex);

    // ---- third categories (ThirdCategory.cpp) ----

    // Reads the categories first..last from the script ("queryThirdCategory")
    // and adds or replaces them; nothing is removed. Locks m_luaMutex, then
    // (released) m_categoryCacheMutex exclusively. A script failure is logged
    // and changes nothing; an unreadable text is skipped.
    void setThirdCategory(int first, int last) PQ_EXCLUDES(m_categoryCacheMutex);
    // A copy of the third categories (records shared, never changed after
    // they are stored). Locks m_categoryCacheMutex shared.
    std::map<int, boost::shared_ptr<CCategoryInfo>> getThirdCategory() PQ_EXCLUDES(m_categoryCacheMutex);
    // The record of id, or null (an absent id is not inserted).
    boost::shared_ptr<CCategoryInfo> getThirdCategory(int id) PQ_EXCLUDES(m_categoryCacheMutex);

    // ---- A/H shares, stock details, strategy ids (StockData.cpp) ----

    // Reload the A-to-H and H-to-A pairs ("queryHGTVersusStock") / add the
    // float and total volumes ("queryAHShareInfo"). Lock m_luaMutex for the
    // call, then (released) m_ahMutex exclusively. The pair maps are replaced
    // whole; the volume maps only gain keys (a key keeps its first volume).
    // A failed call (logged at ERROR) returns false and changes nothing; with
    // no Lua state true is returned and the maps keep what they hold (no
    // state reads nothing, so nothing is replaced).
    bool updateAHVersusStock() PQ_EXCLUDES(m_ahMutex);
    bool updateAHStockInfo() PQ_EXCLUDES(m_ahMutex);
    // The partner of an A-share key (beginning "SH"/"SZ") or of an H-share
    // key. An A-share's "HK" partner is reported as "HGT" (from "SH") or
    // "SGT" (from "SZ"). The outs are written only on true. Lock m_ahMutex
    // shared.
    bool getAHVersusStock(const std::string& key, std::string& market, std::string& code) PQ_EXCLUDES(m_ahMutex);
    // The float (type 2007) or total (2009) volume of market+code ("HGT" and
    // "SGT" read as "HK"). value is set to 0.0 first. Lock m_ahMutex shared.
    bool getAtoHStockVolume(const std::string& market, const std::string& code, int type, double& value)
        PQ_EXCLUDES(m_ahMutex);
    // Adds the stock details of "queryStockDetails" (records with an industry
    // id only) and their industry names; nothing is removed. A failed call is
    // logged and changes nothing; an unreadable text is skipped. Locks
    // m_luaMutex, then (released) m_stockDetailMutex exclusively.
    void setStockDetails() PQ_EXCLUDES(m_stockDetailMutex);
    // Replaces the industry names and the stock details with the host's own.
    // Lock m_stockDetailMutex exclusively.
    void updateIndustyInfos(const std::map<std::string, std::string>& industries,
                            const std::map<std::string, boost::shared_ptr<CStockDetail>>& details)
        PQ_EXCLUDES(m_stockDetailMutex);
    // The stored record, or a new default record (not stored); never null.
    // Lock m_stockDetailMutex shared.
    boost::shared_ptr<CStockDetail> getStockDetail(const std::string& market, const std::string& code)
        PQ_EXCLUDES(m_stockDetailMutex);
    // The industry name of id, empty when none. Lock m_stockDetailMutex shared.
    std::string getIndustryNameById(const std::string& id) PQ_EXCLUDES(m_stockDetailMutex);
    // The strategy id of number: memoised, else "getStrategyId" (converted to
    // GBK). An empty text is false and not stored. Locks m_strategyMutex and
    // m_luaMutex, never both at once.
    bool getStrategyId(int number, std::string& text) PQ_EXCLUDES(m_strategyMutex);
    // Always the empty text.
    std::string getStrategyNameById(const std::string& id);

    // ---- text reference getters (TextGetters.cpp) ----
    // The cached ones take m_stringCacheMutex shared, then m_luaMutex, then
    // m_stringCacheMutex exclusively, never two at once; the plain ones take
    // m_luaMutex only. A failure is logged at ERROR and gives false.

    // Cached on the string cache ("getStartTradeDate"). True with the text;
    // false for no value, a failure (logged) or a miss without Lua state
    // (logged).
    bool getStartTradeDate(const std::string& market, const std::string& code, std::string& out)
        PQ_EXCLUDES(m_stringCacheMutex);
    // Plain getters: each call asks the script; false with no state (no line),
    // for an empty or "null" text, or on a failure (logged). The outs are
    // written only on true.
    bool getCorporateRating(const std::string& market, const std::string& code, std::string& out);
    bool getFacilityRating(const std::string& market, const std::string& code, std::string& out);
    bool getPreCorporateRating(const std::string& market, const std::string& code, std::string& out);
    bool getPreFacilityRating(const std::string& market, const std::string& code, std::string& out);
    bool getExpireDate(const std::string& market, const std::string& code, std::string& out);
    // The issuer id, converted to GBK ("getIssueIdFromWind").
    bool getIssuerIdFromWind(std::string market, std::string code, std::string& out);
    // The manager id ("getMangerId"); type goes to the script as an integer.
    bool getManagerID(const std::string& market, const std::string& code, std::string& out, int type);
    // The same three getters answered from `held` when it holds the text of
    // (market, code) (asked ahead by askHeldTexts; logged and read as the
    // script's text of a call would be, with no call), else by the call.
    // Null asks the script.
    bool getCorporateRating(const std::string& market, const std::string& code, std::string& out,
                            const HeldReferenceTexts* held);
    bool getFacilityRating(const std::string& market, const std::string& code, std::string& out,
                           const HeldReferenceTexts* held);
    bool getManagerID(const std::string& market, const std::string& code, std::string& out, int type,
                      const HeldReferenceTexts* held);
    // Asks the script once for the texts that the getter of `held` (a
    // rating getter or the manager id of its type) answers for each code of
    // one market, with the batch function of that getter ("getCompanyCredits",
    // "getBondCredits"(market, count, codes); "getMangerIds"(market, type,
    // count, codes); the codes each followed by a NUL byte), answered by a
    // list of texts, one per code, each the text the single call would
    // answer; adds them to `held`. A code that holds a NUL byte is left to
    // the single call, and so is every code when the script has no batch
    // function. False, nothing added, when the call failed (logged in the
    // generic family at the getter's operation; counted as a failed read),
    // the answer is not one text per code, or there is no Lua state.
    // m_luaMutex for the call.
    bool askHeldTexts(HeldReferenceTexts& held, const std::string& market, const std::vector<const std::string*>& codes);
    // Issue id and name ("getIssueId", "getIssueName", GBK), cached on the
    // string cache; a success also records the name under the id. issueId may
    // be set from the cache even when the result is false.
    bool getIssueData(const std::string& market, const std::string& code, std::string& issueId,
                      std::string& issueName) PQ_EXCLUDES(m_stringCacheMutex);
    // The issue name of an issue id found by getIssueData. Lock
    // m_stringCacheMutex shared; no script.
    bool getIssueId2Name(const std::string& issueId, std::string& issueName) PQ_EXCLUDES(m_stringCacheMutex);
    // The issuer's records in load order (shared), empty when none. Lock
    // m_bondIssuerMutex shared; no script.
    std::vector<boost::shared_ptr<CBondIssuerInfo>> getBondIssuerInfoById(const std::string& issuerId)
        PQ_EXCLUDES(m_bondIssuerMutex);

    // ---- numeric reference getters (NumberGetters.cpp) ----
    // Locks: m_doubleCacheMutex shared, then m_luaMutex, then
    // m_doubleCacheMutex exclusively; never two at once. A hit needs no Lua
    // state and never waits for a script.

    // Cached on the double cache, keyed by the script function's name,
    // market and code. True with the number; false (value untouched) for an
    // empty, "null" or number-less text (not cached), a failure (logged) or a
    // miss without Lua state (logged).
    bool getRemainYear(const std::string& market, const std::string& code, double& value)
        PQ_EXCLUDES(m_doubleCacheMutex);
    bool getModifiedduration(const std::string& market, const std::string& code, double& value)
        PQ_EXCLUDES(m_doubleCacheMutex);
    bool getPurchaseStartDate(const std::string& market, const std::string& code, double& value)
        PQ_EXCLUDES(m_doubleCacheMutex);
    bool getDuration(const std::string& market, const std::string& code, double& value)
        PQ_EXCLUDES(m_doubleCacheMutex);
    bool getBasisPointValue(const std::string& market, const std::string& code, double& value)
        PQ_EXCLUDES(m_doubleCacheMutex);
    bool getBondPeriod(const std::string& market, const std::string& code, double& value)
        PQ_EXCLUDES(m_doubleCacheMutex);
    bool getSecuPrice(const std::string& market, const std::string& code, double& value)
        PQ_EXCLUDES(m_doubleCacheMutex);
    bool getClearPrice(const std::string& market, const std::string& code, double& value)
        PQ_EXCLUDES(m_doubleCacheMutex);
    bool getDirtyPrice(const std::string& market, const std::string& code, double& value)
        PQ_EXCLUDES(m_doubleCacheMutex);
    bool getExercisePeriod(const std::string& market, const std::string& code, double& value)
        PQ_EXCLUDES(m_doubleCacheMutex);
    bool getFundShareScale(const std::string& market, const std::string& code, double& value)
        PQ_EXCLUDES(m_doubleCacheMutex);
    bool getFundCapitalScale(const std::string& market, const std::string& code, double& value)
        PQ_EXCLUDES(m_doubleCacheMutex);
    bool getIssueScale(const std::string& market, const std::string& code, double& value)
        PQ_EXCLUDES(m_doubleCacheMutex);
    // Not cached: every call asks the script; no state gives false silently.
    bool getIssueVolume(const std::string& market, const std::string& code, double& value);
    bool getFullDebtNetValuation(const std::string& market, const std::string& code, double& value);
    bool getFullSecuNetValuation(const std::string& market, const std::string& code, double& value);
    bool getPreDebtNetValuation(const std::string& market, const std::string& code, double& value);
    bool getPreSecuNetValuation(const std::string& market, const std::string& code, double& value);
    bool getRecentDisclosureNetValue(const std::string& market, const std::string& code, double& value);
    bool getBondIssueBalance(const std::string& market, const std::string& code, double& value);
    bool getPreQuarterAsset(const std::string& market, const std::string& code, double& value);

    // ---- special numeric getters (SpecialGetters.cpp) ----
    // The cached two lock as the numeric getters; the others take m_luaMutex
    // only. None logs a missing Lua state; failures are logged at ERROR.

    // Cached: "getAfloats" times "getTurnoverRatePDayRY".
    bool getAfloatAndRatePDayRY(const std::string& market, const std::string& code, double& value)
        PQ_EXCLUDES(m_doubleCacheMutex);
    // Cached per (market, code, param): "getVOL_AVG"(market, code, param).
    bool getVOL_AVG(const std::string& market, const std::string& code, double& value, const std::string& param)
        PQ_EXCLUDES(m_doubleCacheMutex);
    // Not cached; the text must be one number as a whole.
    bool getValuationPrice(const std::string& market, const std::string& code, double& value,
                           const std::string& param);
    bool getSpecialModifiedDuration(const std::string& market, const std::string& code, int param, double& value);
    // "queryIbankPrePrice"(code, settings); strict. value is set also when
    // the price is within 0.00001 of 0, which gives false.
    bool getIbankPrePrice(std::string code, double& value);
    // The texts of "getDeGradeInfo"; empty on no data or a failure.
    std::vector<std::string> getBondReduceScalesData();

    // ---- reference record loaders (RecordLoaders.cpp) ----

    // Each holds m_luaMutex for its whole run and takes the store it fills
    // (m_bondIssuerMutex, m_ibankExtraMutex) and the host centres' locks
    // under it. No Lua state does nothing silently; a failed call or a text
    // that cannot be read is logged at ERROR and hands nothing on, so what
    // was held stays; a successful empty table does replace.
    void initOTCFundPlanInfo();
    void initOTCFundPlanInfoBson();
    void initBondIssuerInfos() PQ_EXCLUDES(m_bondIssuerMutex);
    void initOffIPOIssuanceInfos();
    // queryIBankExtraInfos() then queryIBankBondInfoDetails().
    void initBondInfoDetail() PQ_EXCLUDES(m_ibankExtraMutex);
    void initBondInfoDetailBson();
    // The data centre's trading day of "BANK", else today as yyyymmdd.
    std::string tradingDay();

    // ---- bond valuation write-back (BondValuation.cpp) ----

    // Sends the records as {"bondInfo": [...]} (JSON, UTF-8) to
    // "updateBondValuationData". True exactly when the script answered true;
    // false with no state (no line) or on a failure (logged).
    bool updateBondValuationData(const std::vector<boost::shared_ptr<IData>>& records);

    // The Lua state (tests). Null before init.
    // Locks m_luaMutex for the read.
    lua_State* luaState() const {
        ExclusiveLock lock(m_luaMutex);
        return m_pLuaState;
    }

protected:
    // Rebuilds the interbank extra information ("queryIBankExtraInfos").
    void queryIBankExtraInfos() PQ_EXCLUDES(m_ibankExtraMutex);
    // Replaces the bank market's instruments with the script's interbank
    // bonds ("queryBondInfoDetail") followed by the instruments it held.
    void queryIBankBondInfoDetails();

private:
    friend struct LuaCategoryTestAccess;

    // ---- script procedures (ScriptProcedures.h / .cpp) ----

    // How a procedure ended (NoState, Failed, Done): the outcome of the
    // script-call block, a body that reports a failure of its own included.
    typedef script::CallOutcome ScriptOutcome;
    // Counts a failed read of the calling thread (failedReadCount); the
    // procedures call it for a missing state and for a failed call.
    static void noteFailedRead();
    // Both luaCategoryAnswer: the memo's answer under key, else the script's.
    MembershipAnswer memoOrScriptAnswer(const std::string& market, const std::string& code, const std::string& name,
                                        int id, uint64_t key) PQ_EXCLUDES(m_categoryCacheMutex);
    // The miss path of luaCategoryAnswer: asks the script and stores the
    // answer when the memo generation is still `seen`.
    MembershipAnswer askLuaCategoryScript(const std::string& market, const std::string& code, const std::string& name,
                                          int id, uint64_t key, uint64_t seen) PQ_EXCLUDES(m_categoryCacheMutex);
    // What the batches of every id read of each instrument of a list,
    // computed once: its stock key and its market (an index of marketNames;
    // kNoMarket for a null instrument and for one whose texts hold a NUL
    // byte, which no batch carries).
    struct BatchList {
        static constexpr uint32_t kNoMarket = UINT32_MAX;
        explicit BatchList(const std::vector<const CInstrumentDetail*>& list);
        const std::vector<const CInstrumentDetail*>& instruments;
        std::vector<uint64_t> keys;
        std::vector<uint32_t> markets;
        std::vector<std::string> marketNames;
    };
    struct MarketBatch;  // the instruments of one market that a batch asks (Membership.cpp)
    // The batch of one id (askLuaCategoryBatch); `column`, when given (sized
    // to the list, all 0), receives its answers by position.
    bool askBatchOfCategory(int id, const BatchList& list, std::string* column) PQ_EXCLUDES(m_categoryCacheMutex);
    // How the cached getter procedure logs a failure: the cached family
    // ("[lua] run lua error [<script function>] <what()>", a missing state
    // logged), or a named family given whole (a missing state not logged).
    // Both are defined in ScriptProcedures.h, next to the cached texts.
    struct CachedFailure {
        const char* onLuaError;
        const char* onOther;
        const char* scriptName;  // %1% of onLuaError when namesScript (%2% = what())
        bool namesScript;        // else %1% = the Lua message
        bool logsMissingState;   // "[lua] run lua error, null state" for a missing state
    };
    static CachedFailure cachedFailure(const char* scriptName);
    static CachedFailure cachedNamedFailure(const char* onLuaError, const char* onOther);

    // Keys of the value caches, the memo and the stock details.
    static uint64_t valueCacheKey(const std::string& name, const std::string& market, const std::string& code);
    static uint64_t stockKey(const std::string& market, const std::string& code);
    static uint64_t stockDetailKey(const std::string& market, const std::string& code);
    // An empty text or exactly "null": the script knows no value.
    static bool isNoValue(const std::string& text);
    // The text of m_mysqlConf.toParam().
    std::string dbParam() const;

    // The cached getter procedure on a value cache (defined in
    // ScriptProcedures.h). `ask(L, value)` makes the script call(s) and
    // returns false for no value.
    template <typename V, typename Ask>
    bool cachedCall(const script::LogSite& site, const CachedFailure& failure, uint64_t key, SharedMutex& mutex,
                    std::map<uint64_t, V>& cache, const uint64_t& generation, V& value, Ask&& ask)
        PQ_EXCLUDES(mutex);
    // cachedCall takes `mutex` itself (a shared mutex: never held by the
    // caller). cachedText and cachedNumber hand it a cache with its mutex,
    // which the analysis cannot relate, so they are not analysed.
    template <typename Ask>
    bool cachedText(const script::LogSite& site, const CachedFailure& failure, uint64_t key, std::string& value,
                    Ask&& ask) PQ_NO_THREAD_SAFETY_ANALYSIS;
    template <typename Ask>
    bool cachedNumber(const script::LogSite& site, const CachedFailure& failure, uint64_t key, double& value,
                      Ask&& ask) PQ_NO_THREAD_SAFETY_ANALYSIS;
    // The plain getter procedure: `body(L)` gives the operation's result;
    // false with no state (no line) or on a failure (logged in `failure`).
    template <typename Body>
    bool plainCall(const script::LogSite& site, const script::Failure& failure, Body&& body);
    // The named script call: `body(L)` returns false when it has logged a
    // failure of its own (a no-result call whose status was an error).
    template <typename Body>
    ScriptOutcome namedCall(const script::LogSite& site, const script::Failure& failure, Body&& body);
    // A call that asks for no result, with m_luaMutex held; a failed status
    // is logged in `failure` and gives false.
    template <typename... A>
    bool noResultCall(lua_State* L, const script::LogSite& site, const script::Failure& failure, const char* name,
                      const A&... args);

    // ---- start-up helpers (Init.cpp) ----
    // The bond issue list of the data centre (a JSON array of 5-text arrays).
    std::string buildBondIssueList() const;
    // Runs the script file into the state; logs a failure at INFO.
    bool loadScriptFile(lua_State* L);
    void clearValueCachesAndMemo();

    // ---- reference getter helpers (NumberGetters.cpp, TextGetters.cpp) ----
    // The cached getter procedure on the double cache for one script
    // function called with (market, code); the number is read as atof reads
    // it, a text without a number being no value.
    bool cachedNumberGetter(const script::LogSite& site, const char* scriptName, const std::string& market,
                            const std::string& code, double& value) PQ_EXCLUDES(m_doubleCacheMutex);
    // What the plain text getter does with the script's text before it
    // reads it: nothing, log it at DEBUG as a rating, or convert it from UTF-8.
    enum class TextAnswer { AsGiven, RatingLogged, FromUtf8 };
    // The plain text getter: scriptName(market, code[, *type]) in the generic
    // failure family (no type argument for kNoType); an empty or "null" text
    // is no value.
    static constexpr const int* kNoType = nullptr;
    // `held`: the script's text when it was asked ahead (no call is made).
    bool plainTextGetter(const script::LogSite& site, const char* scriptName, const std::string& market,
                         const std::string& code, const int* type, TextAnswer answer, std::string& out,
                         const std::string* held = nullptr);

    // ---- reference data helpers (StockData.cpp, ThirdCategory.cpp) ----
    // The text list procedure (ScriptProcedures.h): `name`(args..., param) on
    // the named call gives a list of texts, each read by read(text) into a
    // record outside every lock; a null record, or a text whose read throws,
    // is skipped. False, records untouched, when the call failed (logged in
    // `failure`) or there is no Lua state.
    template <typename Record, typename Read, typename... A>
    bool readTextList(const script::LogSite& site, const script::Failure& failure, const char* name, Read&& read,
                      std::vector<Record>& records, const A&... args);
    // One of the two A/H loads: its script function, the texts of its
    // failure and the two flat fields of its answer (StockData.cpp).
    struct AHLoad;
    // The A/H load procedure: the load's function(param) on the named call,
    // and the two fields of the JSON object it gives read into first and
    // second. NoState with no Lua state (nothing read, no line); Failed when
    // the call failed or the text is not JSON (logged in the load's texts).
    template <typename V>
    ScriptOutcome readAHFields(const script::LogSite& site, const AHLoad& load, std::map<std::string, V>& first,
                               std::map<std::string, V>& second);

    // ---- record loader helpers (RecordLoaders.cpp) ----
    // The text loading procedure: m_luaMutex held throughout; `name`(args)
    // gives a JSON text whose array "data" becomes records of T (first-element
    // rule), handed to own(records). A failed call is logged in `failure`; an
    // empty text changes nothing; a failure while reading or handing over is
    // logged in the generic family. loadTextRecordsOrEmpty: the same, but an
    // empty text (a successful answer) runs onEmpty(), without a line.
    template <typename T, typename Own, typename... A>
    void loadTextRecords(const script::LogSite& site, const script::Failure& failure, const char* name, Own&& own,
                         const A&... args);
    template <typename T, typename Own, typename OnEmpty, typename... A>
    void loadTextRecordsOrEmpty(const script::LogSite& site, const script::Failure& failure, const char* name,
                                Own&& own, OnEmpty&& onEmpty, const A&... args);
    // The BSON loading procedure: `name`(args) gives a list of BSON objects,
    // one record of T each (an object that cannot be read is logged and
    // skipped); own(records, queryStart, parseStart) hands them over. An empty
    // list logs "vBson empty" at emptyLevel and changes nothing.
    template <typename T, typename Own, typename... A>
    void loadBsonRecords(const script::LogSite& site, const script::Failure& failure, int emptyLevel,
                         const char* name, Own&& own, const A&... args);

    // ---- membership helpers (Membership.cpp) ----
    // The JSON object text of a group map (texts in UTF-8, escaped).
    static std::string buildGroupJson(const std::map<std::string, std::vector<std::string>>& groups);

    // ---- members, in construction order ----
    // Each map is PQ_GUARDED_BY its mutex; every map mutex is
    // PQ_ACQUIRED_AFTER m_luaMutex.
    utils::CMySQLConf m_mysqlConf;
    mutable RecursiveMutex m_luaMutex;
    lua_State* m_pLuaState PQ_GUARDED_BY(m_luaMutex) = nullptr;

    mutable SharedMutex m_ahMutex PQ_ACQUIRED_AFTER(m_luaMutex);
    std::map<std::string, std::string> m_mapAtoH PQ_GUARDED_BY(m_ahMutex);
    std::map<std::string, std::string> m_mapHtoA PQ_GUARDED_BY(m_ahMutex);
    std::map<std::string, double> m_mapAHStockFloatVol PQ_GUARDED_BY(m_ahMutex);
    std::map<std::string, double> m_mapAHStockTotalVol PQ_GUARDED_BY(m_ahMutex);

    mutable SharedMutex m_categoryCacheMutex PQ_ACQUIRED_AFTER(m_luaMutex);
    std::map<int, boost::shared_ptr<CCategoryInfo>> m_mapThirdCategory PQ_GUARDED_BY(m_categoryCacheMutex);
    // The memo: the answers of each script-defined category by stock key
    // (the ids are few, their answers many).
    std::map<int, KeyAnswers> m_mapCategoryCache PQ_GUARDED_BY(m_categoryCacheMutex);
    // Bumped by every clear of m_mapCategoryCache (under the exclusive lock);
    // an answer is stored only when no clear happened since its lookup.
    uint64_t m_nCategoryCacheGeneration PQ_GUARDED_BY(m_categoryCacheMutex) = 0;

    mutable SharedMutex m_stockDetailMutex PQ_ACQUIRED_AFTER(m_luaMutex);
    std::map<uint64_t, boost::shared_ptr<CStockDetail>> m_mapStockDetails PQ_GUARDED_BY(m_stockDetailMutex);
    std::map<std::string, std::string> m_mapIndustryInfos PQ_GUARDED_BY(m_stockDetailMutex);

    mutable SharedMutex m_stringCacheMutex PQ_ACQUIRED_AFTER(m_luaMutex);
    std::map<uint64_t, std::string> m_mapStringCache PQ_GUARDED_BY(m_stringCacheMutex);
    std::map<std::string, std::string> m_mapIssueId2Name PQ_GUARDED_BY(m_stringCacheMutex);
    uint64_t m_nStringCacheGeneration PQ_GUARDED_BY(m_stringCacheMutex) = 0;  // as m_nCategoryCacheGeneration

    mutable SharedMutex m_doubleCacheMutex PQ_ACQUIRED_AFTER(m_luaMutex);
    std::map<uint64_t, double> m_mapDoubleCache PQ_GUARDED_BY(m_doubleCacheMutex);
    uint64_t m_nDoubleCacheGeneration PQ_GUARDED_BY(m_doubleCacheMutex) = 0;  // as m_nCategoryCacheGeneration

    mutable SharedMutex m_strategyMutex PQ_ACQUIRED_AFTER(m_luaMutex);
    std::map<int, std::string> m_mapStrategyIds PQ_GUARDED_BY(m_strategyMutex);

    // Written by their loaders and read by getters on other threads, so each
    // has a lock of its own.
    mutable SharedMutex m_ibankExtraMutex PQ_ACQUIRED_AFTER(m_luaMutex);
    boost::unordered_map<std::string, boost::shared_ptr<CBondExtraDetail>> m_mapIBankExtraInfos
        PQ_GUARDED_BY(m_ibankExtraMutex);
    mutable SharedMutex m_bondIssuerMutex PQ_ACQUIRED_AFTER(m_luaMutex);
    std::map<std::string, std::vector<boost::shared_ptr<CBondIssuerInfo>>> m_mapBondIssuerInfos
        PQ_GUARDED_BY(m_bondIssuerMutex);

    std::atomic<bool> m_bWriteBondIssue{true};
};

}  // namespace pqservice
