#include "ExampleHost.h"

#include <unistd.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <charconv>
#include <filesystem>
#include <log4cxx/level.h>
#include <log4cxx/logger.h>
#include <lua.hpp>
#include <algorithm>
#include <set>
#include <unordered_set>
#include <tuple>

#include "base/plugin/CategoryRanges.h"
#include "base/plugin/CategoryItemCenter/CategoryItemCenter.h"
#include "base/plugin/CppCategory/CppCategory.h"
#include "base/plugin/LuaCategory/LuaCategory.h"
#include "host/utils/Hash.h"
#include "host/utils/Log.h"
#include "host/utils/MySQLConf.h"
#include "host/utils/Text.h"
#include "host/utils/Time.h"
#include "host/vkbase/TraderCenter.h"
#include "NewDatabase.h"
#include "UniverseFile.h"

namespace pqexample {

namespace fs = std::filesystem;
using pqservice::CategoryItemCenter;
using pqservice::CppCategory;
using pqservice::LuaCategory;

namespace {

// Beijing market mode and system code-group mode handed to the catalogue:
// the Beijing categories take the Beijing market, the code groups are sent.
const int kBjMarketMode = 1;
const int kSysCodeGroupMode = 1;

bool isFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool isFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// Replaces the host's default log output (WARN and above to standard error)
// by all lines of `level` and above to standard error, through the stand-in's
// appender, which writes the bytes of each line as they are (log4cxx's own
// console appender would re-encode them with the locale's charset and turn
// every Chinese character into '?'). For the terminal, texts in the host's
// code page (GBK) are shown in UTF-8; the logged texts stay as they are.
// The level and the appender are the root logger's, which the plug-in's
// logger and its cause logger (DEBUG only) both inherit: `--log debug`
// shows the cause of each failure beside its fixed line.
bool setLogLevel(const std::string& level, std::string& error) {
    log4cxx::LevelPtr value;
    if (level == "debug") value = log4cxx::Level::getDebug();
    else if (level == "info") value = log4cxx::Level::getInfo();
    else if (level == "warn") value = log4cxx::Level::getWarn();
    else if (level == "error") value = log4cxx::Level::getError();
    else if (level == "off") value = log4cxx::Level::getOff();
    else {
        error = "unknown log level '" + level + "' (debug, info, warn, error or off)";
        return false;
    }
    log4cxx::LoggerPtr root = log4cxx::Logger::getRootLogger();
    root->removeAllAppenders();
    root->addAppender(utils::makeStderrAppender("%d{yyyy-MM-dd HH:mm:ss,SSS} %-5p %m%n", true));
    root->setLevel(value);
    return true;
}

std::string describeDatabase(const utils::CMySQLConf& conf) {
    if (conf.m_strDriver == "SQLite3") return "SQLite3 " + fs::path(conf.m_strDatabase).lexically_normal().string();
    return conf.m_strDriver + " " + conf.toString();
}

// Opens the database of `conf` once, through the scripts' own library
// (luaScripts/lib/pqdb.lua, from the service's bin folder), as every script
// call will: false with the scripts' reason in `error` (it names the
// database, never the password) when it cannot be opened or is refused (a
// server database of the wrong collation). The services would start on it
// and fail every read.
bool openDatabase(const utils::CMySQLConf& conf, std::string& error) {
    return runPqdbChunk("local pqdb = dofile('../luaScripts/lib/pqdb.lua') pqdb.open(...) pqdb.close()",
                        conf.toParam(), {}, "cannot open the database " + describeDatabase(conf), error);
}

}  // namespace

std::string displayText(const std::string& text) { return utils::displayUtf8(text); }

std::string utf8OfHostName(const std::string& name) {
    std::string text = name;
    utils::safeGbk2Utf8(text);
    return text;
}

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool ExampleHost::start(const Options& options, std::ostream& out, std::string& error) {
    // Every path is made absolute before the working folder changes.
    std::string service = fs::absolute(options.serviceFolder).lexically_normal().string();
    std::string settings = fs::absolute(options.settingsFile).lexically_normal().string();
    std::string instruments = fs::absolute(options.instrumentFile).lexically_normal().string();
    std::string markets = fs::absolute(options.marketFile).lexically_normal().string();
    if (!isFolder(service)) {
        error = "the service folder " + service + " does not exist";
        return false;
    }
    for (const char* part : {"bin", "config", "luaScripts/risk"}) {
        if (!isFolder(service + "/" + part)) {
            error = "the service folder " + service + " has no " + part + " folder";
            return false;
        }
    }
    for (const char* part : {"config/configForRiskControl.lua", "luaScripts/risk/luaCategoryID.lua"}) {
        if (!isFile(service + "/" + part)) {
            error = "the service folder " + service + " has no " + part;
            return false;
        }
    }
    if (!options.logLevel.empty() && !setLogLevel(options.logLevel, error)) return false;

    utils::CMySQLConf conf;
    std::string reason;
    if (!isFile(settings) || !conf.loadFile(settings, &reason)) {
        error = "cannot load the settings file " + settings + (reason.empty() ? "" : ": " + reason);
        return false;
    }
    std::vector<pqservice::CMarketInfoPtr> marketInfos;
    if (!loadMarketFile(markets, marketInfos, error)) return false;
    Universe universe;
    if (!loadInstrumentFile(instruments, universe, error)) return false;

    double begin = utils::clockMSec();
    try {
        // The data centre: market records, then the instruments of every
        // market that the list names, then the bond issue table.
        auto dataCenter = pqservice::TraderCenter::instance()->getDataCenter();
        for (const auto& info : marketInfos) {
            dataCenter->setMarketInfo(info);
            if (!info->m_strTradingDay.empty()) dataCenter->setTradingDay(info->m_strMarket, info->m_strTradingDay);
            m_mapMarketNames[info->m_strMarket] = info->m_strName;
        }
        std::vector<std::string> marketList;
        std::unordered_set<std::string> seenMarkets;
        for (const auto& inst : universe.instruments) {
            // Instruments of one market mostly stand together in the file.
            if ((marketList.empty() || marketList.back() != inst->ExchangeID) &&
                seenMarkets.insert(inst->ExchangeID).second)
                marketList.push_back(inst->ExchangeID);
        }
        indexInstruments(universe.instruments);
        dataCenter->updateInstruments(marketList, universe.instruments);
        dataCenter->setBondIssues(universe.bondIssues);
        for (const BondRating& rating : universe.bondRatings)
            dataCenter->setBondRating(rating.code, rating.facility, rating.issuer, rating.guarantor);
        out << "# loaded " << universe.instruments.size() << " instruments on " << marketList.size()
            << " markets and " << universe.bondIssues.size() << " bond issues from " << instruments << "\n";
        out << "# database " << describeDatabase(conf) << "\n";

        // The services, from the service's bin folder so that the scripts'
        // relative paths resolve.
        if (chdir((service + "/bin").c_str()) != 0) {
            error = "cannot change the working folder to " + service + "/bin";
            return false;
        }
        // An SQLite file that does not exist is made, with the sample rows,
        // only when asked for (the shipped settings or --new-database): a
        // mistyped path is an error, not a new database.
        if (conf.m_strDriver == "SQLite3" && conf.m_strDatabase != ":memory:" && !fs::exists(conf.m_strDatabase)) {
            if (!options.newDatabase) {
                error = "the database " + describeDatabase(conf) +
                        " does not exist (--new-database makes it with the sample rows)";
                return false;
            }
            if (!makeSqliteDatabase(conf, SampleRows::With, error)) return false;
        }
        if (!openDatabase(conf, error)) return false;
        CppCategory* catalogue = CppCategory::instance();
        catalogue->init(conf, kBjMarketMode, kSysCodeGroupMode);
        LuaCategory* scripts = LuaCategory::instance();
        scripts->init(conf);
        double itemsBegin = utils::clockMSec();
        CategoryItemCenter::instance()->init();
        m_times.itemCentreMs = utils::clockMSec() - itemsBegin;
        runStartUpSteps(universe, out);

        std::vector<int> scriptIds = scripts->getLuaCategoryIDs();
        m_setScriptIds.insert(scriptIds.begin(), scriptIds.end());
        auto categories = catalogue->getCategories();
        size_t items = 0;
        for (const auto& entry : categories)
            for (const auto& record : CategoryItemCenter::instance()->getCategoryItems(entry.first))
                if (record) items += record->m_vecCodes.size();
        double elapsed = utils::clockMSec() - begin;
        out << "# started in " << static_cast<long long>(elapsed + 0.5) << " ms: " << categories.size()
            << " categories in the catalogue, " << m_setScriptIds.size() << " script-defined categories, "
            << scripts->getThirdCategory().size() << " third categories, " << items << " category items\n";
    } catch (const std::exception& e) {
        PQ_LOG_CAUSE("pqexample::ExampleHost::start");
        error = std::string("start-up failed: ") + e.what();
        return false;
    } catch (...) {
        PQ_LOG_CAUSE("pqexample::ExampleHost::start");
        error = "start-up failed: unknown error";
        return false;
    }
    out.flush();
    return true;
}

void ExampleHost::runStartUpSteps(const Universe& universe, std::ostream& out) {
    CppCategory* catalogue = CppCategory::instance();
    LuaCategory* scripts = LuaCategory::instance();

    // Reference data of the script category service: A/H shares and stock
    // details, and the OTC fund plans (into the host's instrument centre,
    // where the conditional table writer finds the OTC members). The
    // catalogue's bond information: every bond of its table.
    scripts->initQuery();
    scripts->initOTCFundPlanInfo();
    catalogue->queryBondInfo("[]");

    // The industry categories the host supplies: the stocks that the
    // instrument file lists in each, and the industry names (the categories'
    // names, in the host's code page).
    std::map<std::string, std::string> industries;
    std::map<int, std::map<std::string, boost::shared_ptr<pqservice::CStockDetail>>> industryMembers;
    size_t industryStocks = 0;
    for (const auto& entry : universe.industryMembers) {
        std::string name;
        if (auto category = catalogue->getCategory(entry.first)) name = category->m_strName;
        if (displayText(name) == name) utils::safeUtf82Gbk(name);
        industries[std::to_string(entry.first)] = name;
        auto& members = industryMembers[entry.first];
        for (const auto& inst : entry.second) {
            auto detail = boost::make_shared<pqservice::CStockDetail>();
            detail->m_strMarket = inst->ExchangeID;
            detail->m_strCode = inst->InstrumentID;
            detail->m_strName = inst->InstrumentName;
            detail->m_strIndustryId = std::to_string(entry.first);
            detail->m_strIndustryName = name;
            members[utils::zvStockKey(inst->ExchangeID, inst->InstrumentID)] = detail;
        }
        industryStocks += entry.second.size();
    }
    catalogue->updateIndustryCategory(industryMembers);
    catalogue->setIndustryAndStockDetails(industries, industryMembers);
    catalogue->writeIndustryCategory(industries, industryMembers);

    // User categories that the catalogue's init does not load.
    catalogue->readGroupingCategoryIds();
    catalogue->readLogicGroupingCategoryIds(-1, 1);
    catalogue->readConditionalCategoryIds();

    // The tables the service keeps for the back office.
    double writersBegin = utils::clockMSec();
    catalogue->writeSysCodeGroup();
    catalogue->writeGroupingCategoryTable();
    catalogue->writeLogicGroupingCategoryTable(-1, 1);
    catalogue->writeConditionalCategoryTable();
    catalogue->writeCategoryConditionIndexTable();
    catalogue->writeCategoryIndexTable();
    m_times.writersMs = utils::clockMSec() - writersBegin;

    out << "# user categories: " << catalogue->getAllGroupingCategoryIds().size() << " grouping, "
        << catalogue->getAllLogicGroupingCategoryIds().size() << " logic-grouping, "
        << catalogue->getAllConditionalCategoryIds().size() << " conditional; " << industryMembers.size()
        << " industry categories with " << industryStocks << " stocks; " << universe.bondRatings.size()
        << " rated bonds\n";
}

bool ExampleHost::run(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    if (words.empty()) return true;
    const std::string& command = words[0];
    // A command that answered while some of its membership answers could not
    // be read (taken as no) fails too.
    const size_t unknownBefore = m_nUnknownAnswers;
    auto checked = [&](bool ok) {
        if (!ok || m_nUnknownAnswers == unknownBefore) return ok;
        err << "error:";
        for (const std::string& word : words) err << " " << word;
        err << ": " << m_nUnknownAnswers - unknownBefore
            << " membership answers could not be read and are left out (the log says why)\n";
        return false;
    };
    try {
        if (command == "in") return cmdIn(words, out, err);
        if (command == "categories" || command == "cats") return checked(cmdCategories(words, out, err));
        if (command == "items") return checked(cmdItems(words, out, err));
        if (command == "list") return cmdList(words, out, err);
        if (command == "category") return cmdCategory(words, out, err);
        if (command == "bond") return cmdBond(words, out, err);
        if (command == "ah") return cmdAh(words, out, err);
        if (command == "detail") return cmdDetail(words, out, err);
        if (command == "strategy") return cmdStrategy(words, out, err);
        if (command == "help") {
            help(out);
            return true;
        }
        if (command == "quit" || command == "exit") {
            m_bQuit = true;
            return true;
        }
    } catch (const std::exception& e) {
        PQ_LOG_CAUSE("pqexample::ExampleHost::run");
        err << "error: " << command << " failed: " << e.what() << "\n";
        return false;
    }
    err << "error: unknown command '" << command << "' (try help)\n";
    return false;
}

void ExampleHost::help(std::ostream& out) const {
    out << "in MARKET CODE ID    whether the instrument lies in category ID: yes or no\n"
        << "categories CODE      the categories of every instrument with that code (also: cats)\n"
        << "items ID             the markets of category ID with their instrument counts\n"
        << "items ID MARKET      the instruments of category ID on that market\n"
        << "category ID          one category: id, name, system type, trade type\n"
        << "list                 every category: id, name, system type, trade type\n"
        << "bond [MARKET] CODE   a bond's ratings, durations, prices, valuations, issue and information items\n"
        << "ah MARKET CODE       the A/H partner of a share and its float and total volumes\n"
        << "detail MARKET CODE   a stock's detail: name, industry id, industry name\n"
        << "strategy NUMBER      the strategy id of a strategy number\n"
        << "help                 this text\n"
        << "quit                 ends reading commands (also: exit)\n";
}

bool ExampleHost::parseId(const std::string& word, int& id, std::ostream& err) const {
    const char* end = word.data() + word.size();
    auto result = std::from_chars(word.data(), end, id);
    if (result.ec != std::errc() || result.ptr != end) {
        err << "error: '" << word << "' is not a category id\n";
        return false;
    }
    if (!isKnownId(id)) {
        err << "error: unknown category id " << id << "\n";
        return false;
    }
    return true;
}

bool ExampleHost::isAskedOfScripts(int id) { return pqservice::categoryids::kScriptDefined.contains(id); }

bool ExampleHost::isKnownId(int id) const {
    if (m_setScriptIds.count(id)) return true;
    if (CppCategory::instance()->getCategory(id)) return true;
    return static_cast<bool>(LuaCategory::instance()->getThirdCategory(id));
}

std::string ExampleHost::categoryName(int id) const {
    if (auto record = CppCategory::instance()->getCategory(id)) return displayText(record->m_strName);
    if (auto record = LuaCategory::instance()->getThirdCategory(id)) return displayText(record->m_strName);
    return std::string();
}

std::string ExampleHost::marketName(const std::string& market) const {
    auto it = m_mapMarketNames.find(market);
    return it == m_mapMarketNames.end() ? std::string() : utf8OfHostName(it->second);
}

namespace {

size_t codeHash(const std::string& code) { return std::hash<std::string>()(code); }

size_t marketCodeHash(const std::string& market, const std::string& code) {
    return std::hash<std::string>()(market) * 0x9E3779B97F4A7C15ull ^ codeHash(code);
}

}  // namespace

void ExampleHost::indexInstruments(const std::vector<pqservice::CInstrumentDetailPtr>& instruments) {
    m_vecInstruments.clear();
    m_vecInstruments.reserve(instruments.size());
    m_vecByCode.clear();
    m_vecByCode.reserve(instruments.size());
    m_vecByMarketCode.clear();
    m_vecByMarketCode.reserve(instruments.size());
    for (const auto& inst : instruments) {
        m_vecByCode.emplace_back(codeHash(inst->InstrumentID), m_vecInstruments.size());
        m_vecByMarketCode.emplace_back(marketCodeHash(inst->ExchangeID, inst->InstrumentID), m_vecInstruments.size());
        m_vecInstruments.emplace_back(inst);
    }
    std::sort(m_vecByCode.begin(), m_vecByCode.end());
    std::sort(m_vecByMarketCode.begin(), m_vecByMarketCode.end());
}

const ExampleHost::Instrument* ExampleHost::findInstrument(const std::string& market, const std::string& code) const {
    const size_t hash = marketCodeHash(market, code);
    for (auto it = std::lower_bound(m_vecByMarketCode.begin(), m_vecByMarketCode.end(), std::make_pair(hash, size_t(0)));
         it != m_vecByMarketCode.end() && it->first == hash; ++it) {
        const Instrument& found = m_vecInstruments[it->second];
        if (found.market == market && found.code == code) return &found;
    }
    return nullptr;
}

std::vector<size_t> ExampleHost::instrumentsWithCode(const std::string& code) const {
    std::vector<size_t> indices;
    const size_t hash = codeHash(code);
    for (auto it = std::lower_bound(m_vecByCode.begin(), m_vecByCode.end(), std::make_pair(hash, size_t(0)));
         it != m_vecByCode.end() && it->first == hash; ++it) {
        if (m_vecInstruments[it->second].code == code) indices.push_back(it->second);
    }
    return indices;
}

bool ExampleHost::isMember(const std::string& market, const std::string& code, const std::string& name, int id) {
    // The catalogue's dispatch answers every id by its range; for 10001 to
    // 40000 it has only the system test, and the script category service
    // holds those categories (the custom ones included).
    // A script answer that could not be read is counted (m_nUnknownAnswers)
    // and taken as no.
    if (isAskedOfScripts(id)) {
        const pqservice::MembershipAnswer answer = LuaCategory::instance()->luaCategoryAnswer(market, code, name, id);
        if (answer == pqservice::MembershipAnswer::Unknown) ++m_nUnknownAnswers;
        return answer == pqservice::MembershipAnswer::Yes;
    }
    return CppCategory::instance()->isStockInCppCategory(market, code, name, id);
}

std::map<std::string, std::vector<std::pair<std::string, std::string>>> ExampleHost::membersOf(int id) {
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> members;
    if (!isAskedOfScripts(id)) {
        // The item centre's lists, for the system categories that it keeps.
        auto records = CategoryItemCenter::instance()->getCategoryItems(id);
        for (const auto& record : records) {
            if (!record) continue;
            auto& list = members[record->m_strMarket];
            for (size_t i = 0; i < record->m_vecCodes.size() && i < record->m_vecNames.size(); ++i)
                list.emplace_back(record->m_vecCodes[i], record->m_vecNames[i]);
        }
        auto category = CppCategory::instance()->getCategory(id);
        if (!records.empty() || (category && category->m_eSysType == pqservice::ZV_CST_SYSTEM)) return members;
    }
    // Any other category: ask its service about every instrument.
    for (const Instrument& inst : m_vecInstruments)
        if (isMember(inst.market, inst.code, inst.name, id)) members[inst.market].emplace_back(inst.code, inst.name);
    return members;
}

bool ExampleHost::cmdIn(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    if (words.size() != 4) {
        err << "error: usage: in MARKET CODE ID\n";
        return false;
    }
    int id = 0;
    if (!parseId(words[3], id, err)) return false;
    const Instrument* inst = findInstrument(words[1], words[2]);
    std::string name = inst ? inst->name : std::string();
    const size_t unknownBefore = m_nUnknownAnswers;
    bool member = isMember(words[1], words[2], name, id);
    if (m_nUnknownAnswers != unknownBefore) {
        err << "error: in " << words[1] << " " << words[2] << " " << words[3]
            << ": the membership could not be read (the log says why)\n";
        return false;
    }
    out << words[1] << "\t" << words[2] << "\t" << (inst ? utf8OfHostName(name) : "-") << "\t" << id << "\t" << categoryName(id) << "\t"
        << (member ? "yes" : "no") << "\n";
    return true;
}

bool ExampleHost::cmdCategories(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    if (words.size() != 2) {
        err << "error: usage: categories CODE\n";
        return false;
    }
    const std::string& code = words[1];
    const std::vector<size_t> found = instrumentsWithCode(code);
    if (found.empty()) {
        err << "error: no instrument has the code " << code << "\n";
        return false;
    }
    // (id, market) -> instrument name.
    std::map<std::pair<int, std::string>, std::string> lines;
    // System categories: the item centre's lists that hold the code.
    std::set<int> ids;
    for (const auto& info : CategoryItemCenter::instance()->getCategoryInfos(code))
        if (info.first) ids.insert(info.first->m_nCategoryId);
    for (int id : ids) {
        for (const auto& record : CategoryItemCenter::instance()->getCategoryItems(id)) {
            if (!record) continue;
            for (size_t i = 0; i < record->m_vecCodes.size() && i < record->m_vecNames.size(); ++i) {
                if (record->m_vecCodes[i] == code) {
                    lines.emplace(std::make_pair(id, record->m_strMarket), record->m_vecNames[i]);
                    break;
                }
            }
        }
    }
    // Script-defined categories and the catalogue's categories that the item
    // centre does not keep: asked for every instrument with the code.
    std::set<int> others(m_setScriptIds.begin(), m_setScriptIds.end());
    for (const auto& entry : CppCategory::instance()->getCategories())
        if (entry.second && entry.second->m_eSysType != pqservice::ZV_CST_SYSTEM) others.insert(entry.first);
    for (size_t index : found) {
        const Instrument& inst = m_vecInstruments[index];
        for (int id : others)
            if (isMember(inst.market, inst.code, inst.name, id)) lines.emplace(std::make_pair(id, inst.market), inst.name);
    }
    for (const auto& line : lines)
        out << line.first.first << "\t" << categoryName(line.first.first) << "\t" << line.first.second << "\t" << code
            << "\t" << utf8OfHostName(line.second) << "\n";
    return true;
}

bool ExampleHost::cmdItems(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    if (words.size() != 2 && words.size() != 3) {
        err << "error: usage: items ID [MARKET]\n";
        return false;
    }
    int id = 0;
    if (!parseId(words[1], id, err)) return false;
    if (words.size() == 3 && !m_mapMarketNames.count(words[2])) {
        bool listed = false;
        for (const Instrument& inst : m_vecInstruments) listed = listed || inst.market == words[2];
        if (!listed) {
            err << "error: unknown market " << words[2] << "\n";
            return false;
        }
    }
    auto members = membersOf(id);
    if (words.size() == 2) {
        for (const auto& market : members)
            out << market.first << "\t" << marketName(market.first) << "\t" << market.second.size() << "\n";
        return true;
    }
    auto it = members.find(words[2]);
    if (it == members.end()) return true;
    for (const auto& member : it->second)
        out << it->first << "\t" << member.first << "\t" << utf8OfHostName(member.second) << "\n";
    return true;
}

bool ExampleHost::cmdCategory(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    if (words.size() != 2) {
        err << "error: usage: category ID\n";
        return false;
    }
    int id = 0;
    if (!parseId(words[1], id, err)) return false;
    boost::shared_ptr<pqservice::CCategoryInfo> record = CppCategory::instance()->getCategory(id);
    if (!record) record = LuaCategory::instance()->getThirdCategory(id);
    if (record)
        out << id << "\t" << displayText(record->m_strName) << "\t" << record->m_eSysType << "\t"
            << record->m_eTradeType << "\n";
    else
        out << id << "\t\t-\t-\n";
    return true;
}

bool ExampleHost::cmdList(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    if (words.size() != 1) {
        err << "error: usage: list\n";
        return false;
    }
    std::map<int, boost::shared_ptr<pqservice::CCategoryInfo>> all = LuaCategory::instance()->getThirdCategory();
    for (const auto& entry : CppCategory::instance()->getCategories()) all[entry.first] = entry.second;
    for (int id : m_setScriptIds) all.emplace(id, boost::shared_ptr<pqservice::CCategoryInfo>());
    for (const auto& entry : all) {
        if (entry.second)
            out << entry.first << "\t" << displayText(entry.second->m_strName) << "\t" << entry.second->m_eSysType
                << "\t" << entry.second->m_eTradeType << "\n";
        else
            out << entry.first << "\t\t-\t-\n";
    }
    return true;
}

}  // namespace pqexample
