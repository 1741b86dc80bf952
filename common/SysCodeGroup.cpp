#include "SysCodeGroup.h"

#include <cstring>
#include <map>
#include <vector>

#include "../host/records/Records.h"
#include "../host/utils/Hash.h"
#include "../host/utils/Markets.h"
#include "../host/utils/Text.h"
#include "../host/vkbase/TraderCenter.h"
#include "../host/vkbase/VkBase.h"
#include "Constants.h"

namespace pqservice {

namespace {

const char* const kOtcMarketName = "场外市场";
const char* const kShanghaiName = "上海交易所";
const char* const kShenzhenName = "深圳交易所";
const char* const kIpoNumber = "2147483647";  // the largest 32-bit signed int


// The group of an instrument in one pass, or null when no test holds.
// `marketField` is set to the market that the element carries.
const char* groupOf(const std::string& own, const std::string& pass, bool futureOptionCode, bool ggtVirtual,
                    const std::string*& marketField) {
    marketField = &own;
    if (utils::isNew3BoardMarket(own)) return "4";
    if (utils::isStockOptionMarket(own)) return "3";
    if (utils::isFutureMarket(own) && !futureOptionCode) return "1";
    if (utils::isStockMarket(own)) return "0";
    if (utils::isHGTMarket(pass) && !ggtVirtual) {
        marketField = &pass;
        return "7";
    }
    if (utils::isSGTMarket(pass) && !ggtVirtual) {
        marketField = &pass;
        return "10";
    }
    if (utils::isAbroadFutureMarket(own)) return "9";
    if (utils::isForeignIBMarket(own)) return "12";
    if (utils::isGoldMarket(own)) return "8";
    if (utils::isFutureOptionMarket(own) && futureOptionCode) return "13";
    if (utils::isBankMarket(own)) return "0";
    if (compareLengthFirst(own, "SOTC") == 0) return "24";
    return nullptr;
}

// Repurchase and FICC bond codes get a further "17" element.
bool isRepurchaseOrFicc(const std::string& market, const std::string& code) {
    return utils::isShanghaiQuotationRepurchase(market, code) || utils::isShenzhenQuotationRepurchase(market, code) ||
           utils::isSZPledgeRepurchase(market, code) || utils::isSHPledgeRepurchase(market, code) ||
           utils::isFiccBondStock(market, code, 0);
}

}  // namespace

std::string genSysCodeGroupJson() {
    boost::shared_ptr<TraderCenter> center = TraderCenter::instance();
    boost::shared_ptr<CDataCenter> data = center ? center->getDataCenter() : boost::shared_ptr<CDataCenter>();

    std::string result;
    if (data) {
        InstrumentMap instruments;
        data->getAllInstruments(instruments);
        result.reserve(instruments.size() * 64);

        // Market names of this call only: one data-centre lookup per market.
        std::map<std::string, std::string> marketNames;
        auto marketNameOf = [&](const std::string& market) -> const std::string& {
            auto it = marketNames.find(market);
            if (it != marketNames.end()) return it->second;
            CMarketInfoPtr info = data->getMarketInfo(market);
            return marketNames.emplace(market, info ? info->m_strName : std::string()).first->second;
        };

        std::vector<std::string> passes;
        std::string element;
        for (const auto& entry : instruments) {
            const CInstrumentDetailPtr& inst = entry.second;
            if (!inst) continue;
            const std::string& own = inst->ExchangeID;
            const std::string& code = inst->InstrumentID;

            passes.clear();
            passes.push_back(own);
            if (inst->InstrumentType == 5) {
                if (compareLengthFirst(own, "HGT") == 0)
                    passes.push_back("SGT");
                else if (compareLengthFirst(own, "SGT") == 0)
                    passes.push_back("HGT");
            }

            const bool futureOptionCode = isFutureOptionCode(inst);
            const bool ggtVirtual = isGgtVirtualCode(code);
            const bool repurchase = isRepurchaseOrFicc(own, code);
            const std::string number = std::to_string(inst->MainContract);

            for (const std::string& pass : passes) {
                const std::string& marketName = marketNameOf(pass);
                element.clear();
                const std::string* marketField = &own;
                const char* group = groupOf(own, pass, futureOptionCode, ggtVirtual, marketField);
                if (group)
                    appendCodeGroupElement(element, group, code, *marketField, inst->InstrumentName, inst->ExpireDate, number,
                                  marketName);
                if (repurchase) {
                    if (!element.empty()) element += ", ";
                    appendCodeGroupElement(element, "17", code, own, inst->InstrumentName, inst->ExpireDate, number, marketName);
                }
                appendCodeGroupListItem(result, element);
            }
        }
    }

    otcSysCodeGroupJson(result);
    offIPOIssuanceInfoSysCodeGroupJson(result);
    return "[" + result + "]";
}

void otcSysCodeGroupJson(std::string& text) {
    boost::shared_ptr<TraderCenter> center = TraderCenter::instance();
    boost::shared_ptr<CInstCenter> inst = center ? center->getInstCenter() : boost::shared_ptr<CInstCenter>();
    if (!inst) return;
    std::vector<COTCFundPlanInfoPtr> plans;
    inst->getOtcInstruments(-1, plans);
    std::string element;
    for (const COTCFundPlanInfoPtr& p : plans) {
        if (!p || !utils::isOtcMarket(p->ExchangeID)) continue;
        element.clear();
        appendCodeGroupElement(element, "20", p->InstrumentID, p->ExchangeID, p->InstrumentName, p->ExpireDate,
                      std::to_string(p->MainContract), kOtcMarketName);
        appendCodeGroupListItem(text, element);
    }
}

void offIPOIssuanceInfoSysCodeGroupJson(std::string& text) {
    boost::shared_ptr<TraderCenter> center = TraderCenter::instance();
    boost::shared_ptr<CInstCenter> inst = center ? center->getInstCenter() : boost::shared_ptr<CInstCenter>();
    if (!inst) return;
    std::map<std::string, COTCSecuritiesIssuanceInfoPtr> infos;
    inst->getIssuanceInfos(infos);
    static const std::string kSH = "SH";
    static const std::string kSZ = "SZ";
    std::string element;
    for (const auto& entry : infos) {
        const COTCSecuritiesIssuanceInfoPtr& r = entry.second;
        if (!r) continue;
        const std::string* market = nullptr;
        const char* marketName = nullptr;
        if (r->m_nMarketType == 0) {
            market = &kSH;
            marketName = kShanghaiName;
        } else if (r->m_nMarketType == 1) {
            market = &kSZ;
            marketName = kShenzhenName;
        } else {
            continue;
        }
        element.clear();
        appendCodeGroupElement(element, "0", r->m_strSecuCode, *market, r->m_strSecuName, r->m_strIssueDate, kIpoNumber,
                      marketName);
        appendCodeGroupListItem(text, element);
    }
}

std::string getOtcMarketName(const std::string& market) {
    if (market == "07") return "非标债权市场";
    if (market == "08") return "非标股权市场";
    if (market == "09") return "非标信托市场";
    if (market == "11") return "非标特定资产市场";
    return kOtcMarketName;
}

bool isStockInInstrumentMap(std::string market, std::string code) {
    boost::shared_ptr<TraderCenter> center = TraderCenter::instance();
    if (!center) return false;
    boost::shared_ptr<CDataCenter> data = center->getDataCenter();
    return data && data->hasInstrument(market, code);
}

int compareLengthFirst(const std::string& a, const std::string& b) {
    if (a.size() < b.size()) return -1;
    if (a.size() > b.size()) return 1;
    int c = a.empty() ? 0 : std::memcmp(a.data(), b.data(), a.size());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

namespace {

// ["group", "f1", ..., "f5", "marketName"]: the host texts converted to UTF-8
// and escaped one by one, the market name escaped as it stands.
void appendElement(std::string& out, const char* group, const std::string& code, const std::string& market,
                   const std::string& name, const std::string& date, const std::string& number,
                   const std::string& utf8MarketName) {
    const std::string* fields[] = {&code, &market, &name, &date, &number};
    out += "[\"";
    out += group;
    out += '"';
    for (const std::string* f : fields) {
        out += ", \"";
        out += utils::jsonTextOfGbk(*f);
        out += '"';
    }
    out += ", \"";
    out += utils::jsonEscape(utf8MarketName);
    out += "\"]";
}

}  // namespace

void appendCodeGroupElement(std::string& out, const char* group, const std::string& code, const std::string& market,
                            const std::string& name, const std::string& date, const std::string& number,
                            const std::string& marketName) {
    std::string utf8 = marketName;
    utils::safeGbk2Utf8(utf8);
    appendElement(out, group, code, market, name, date, number, utf8);
}

void appendCodeGroupElement(std::string& out, const char* group, const std::string& code, const std::string& market,
                            const std::string& name, const std::string& date, const std::string& number,
                            const char* utf8MarketName) {
    appendElement(out, group, code, market, name, date, number, utf8MarketName);
}

// Appends `element` to the list text, preceded by ", " when the list is not empty.
void appendCodeGroupListItem(std::string& list, const std::string& element) {
    if (element.empty()) return;
    if (!list.empty()) list += ", ";
    list += element;
}

}  // namespace pqservice
