/*
 * Builds the code-group list from three sources in a fixed order: the data centre's instruments,
 * then OTC plans, then IPO issuance records. Instruments are written straight into the result,
 * with CodeGroupMarkets supplying the tests and converted name of each market, while the other two
 * sources are gathered in a separate text and added at the end. All elements go through
 * appendCodeGroupElement, which fixes the field order and the escaping.
 */
#include "SysCodeGroup.h"

#include <cstring>
#include <map>
#include <vector>

#include "host/records/Records.h"
#include "host/utils/Hash.h"
#include "host/utils/Markets.h"
#include "host/utils/Text.h"
#include "host/vkbase/TraderCenter.h"
#include "host/vkbase/VkBase.h"
#include "GroupCodes.h"
#include "JsonList.h"

namespace pqservice {

namespace {

const char* const kOtcMarketName = "场外市场";
const char* const kShanghaiName = "上海交易所";
const char* const kShenzhenName = "深圳交易所";
// Fills the number field of the IPO elements, where the other elements carry MainContract.
const char* const kIpoNumber = "2147483647";  // the largest 32-bit signed int


}  // namespace

// A missing trader centre or data centre only drops the instrument part; the two tail functions
// check for their own source, so the result is a well-formed array in every case.
std::string genSysCodeGroupJson() {
    boost::shared_ptr<TraderCenter> center = TraderCenter::instance();
    boost::shared_ptr<CDataCenter> data = center ? center->getDataCenter() : boost::shared_ptr<CDataCenter>();

    // The list is written in place: "[", the elements joined by ", ", "]".
    std::string result = "[";
    bool any = false;
    // Has to be called before each element. The flag is needed because result already holds "["
    // and so cannot show by being empty that no element was written yet.
    auto nextElement = [&]() {
        if (any) result += ", ";
        any = true;
    };
    if (data) {
        InstrumentMap instruments;
        data->getAllInstruments(instruments);
        result.reserve(instruments.size() * 80);

        // The markets of this call only.
        CodeGroupMarkets markets(*data);

        // Declared outside the loop body because passes keeps a pointer to it; it is refilled for
        // each instrument that has a connect copy.
        std::string copyMarket;
        for (const auto& entry : instruments) {
            const CInstrumentDetailPtr& inst = entry.second;
            if (!inst) continue;
            const std::string& own = inst->ExchangeID;
            const std::string& code = inst->InstrumentID;

            const char* copy = connectCopyMarket(*inst);
            if (copy) copyMarket = copy;
            // One pass for most instruments, two for a connect copy: a type 5 instrument on "HGT"
            // runs with "HGT" and then with "SGT".
            const std::string* passes[] = {&own, copy ? &copyMarket : nullptr};

            // Repurchase and FICC bond codes get a further "17" element; the
            // FICC bond test is this list's own (the logic-grouping rows'
            // "17" has none).
            const bool repurchase = isRepurchaseOrFiccKind(utils::codeKindOf(own, code));
            const std::string number = std::to_string(inst->MainContract);

            // This reference stays valid while markets.of adds the pass market below, since
            // inserting into a std::map does not move its entries.
            const CodeGroupMarkets::Market& ownMarket = markets.of(own);
            for (const std::string* pass : passes) {
                if (pass == nullptr) continue;
                // Compares addresses, not texts: the first pass points at own itself and can reuse
                // the entry already found.
                const CodeGroupMarkets::Market& passMarket = pass == &own ? ownMarket : markets.of(*pass);
                bool marketIsPass = false;
                const char* group = groupCodeOf(GroupCodeWriter::SysCodeGroupList, inst, ownMarket.tests,
                                                passMarket.tests, marketIsPass);
                if (group) {
                    nextElement();
                    // The market field and the market name can differ in origin. The name is that
                    // of the pass market, but the field holds the pass market only for rows that
                    // ask for it. An "HGT" instrument coded "10" in its "SGT" pass is listed under
                    // "SGT" with that market's name.
                    appendCodeGroupElement(result, group, code, marketIsPass ? *pass : own, inst->InstrumentName,
                                           inst->ExpireDate, number, passMarket.name);
                }
                // Independent of group, so a code without a table match still gets its "17". It is
                // written once per pass, with the instrument's own market in the field and the
                // pass market's name.
                if (repurchase) {
                    nextElement();
                    appendCodeGroupElement(result, "17", code, own, inst->InstrumentName, inst->ExpireDate, number,
                                           passMarket.name);
                }
            }
        }
    }

    // Both functions join their items with appendListItem, which relies on an empty start text to
    // leave out the first separator. The whole tail then counts as one element here, and an empty
    // one must not add a stray ", ".
    std::string tail;
    otcSysCodeGroupJson(tail);
    offIPOIssuanceInfoSysCodeGroupJson(tail);
    if (!tail.empty()) {
        nextElement();
        result += tail;
    }
    result += ']';
    return result;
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
        // The buffer is reused between plans and appendCodeGroupElement only appends, so the
        // previous element has to be cleared first.
        element.clear();
        appendCodeGroupElement(element, "20", p->InstrumentID, p->ExchangeID, p->InstrumentName, p->ExpireDate,
                      std::to_string(p->MainContract), MarketName::utf8(kOtcMarketName));
        appendListItem(text, element);
    }
}

void offIPOIssuanceInfoSysCodeGroupJson(std::string& text) {
    boost::shared_ptr<TraderCenter> center = TraderCenter::instance();
    boost::shared_ptr<CInstCenter> inst = center ? center->getInstCenter() : boost::shared_ptr<CInstCenter>();
    if (!inst) return;
    std::map<std::string, COTCSecuritiesIssuanceInfoPtr> infos;
    inst->getIssuanceInfos(infos);
    // Kept as std::string objects because the loop selects one by pointer and hands it on as a
    // const std::string&.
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
        // The date field carries the issue date here, where instruments and OTC plans give their
        // expiry date.
        appendCodeGroupElement(element, "0", r->m_strSecuCode, *market, r->m_strSecuName, r->m_strIssueDate, kIpoNumber,
                      MarketName::utf8(marketName));
        appendListItem(text, element);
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

// Not dictionary order: "SZ" sorts before "HGT" because it is shorter. The memcmp result is
// reduced to -1, 0 or 1, and two empty texts are equal without calling it.
int compareLengthFirst(const std::string& a, const std::string& b) {
    if (a.size() < b.size()) return -1;
    if (a.size() > b.size()) return 1;
    int c = a.empty() ? 0 : std::memcmp(a.data(), b.data(), a.size());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

namespace {

// ["group", "f1", ..., "f5", "marketName"]: the host texts converted to UTF-8
// and escaped one by one, the market name quoted as it was made.
void appendElement(std::string& out, const char* group, const std::string& code, const std::string& market,
                   const std::string& name, const std::string& date, const std::string& number,
                   const std::string& quotedMarketName) {
    // The order of this array is the order of fields two to six in the element, which readers
    // identify by position.
    const std::string* fields[] = {&code, &market, &name, &date, &number};
    out += "[\"";
    out += group;
    out += '"';
    for (const std::string* f : fields) {
        out += ", ";
        appendJsonQuotedGbk(out, *f);
    }
    out += ", ";
    out += quotedMarketName;
    out += ']';
}

}  // namespace

// The conversion works in place, hence the copy of the host's text.
MarketName MarketName::ofHost(const std::string& gbk) {
    std::string utf8 = gbk;
    utils::safeGbk2Utf8(utf8);
    return MarketName(std::move(utf8));
}

// The quoted form is made from the member because the parameter has already been moved from.
MarketName::MarketName(std::string utf8) : m_utf8(std::move(utf8)) { appendJsonQuoted(m_quoted, m_utf8); }

// A repeat of the previous market is answered by one string comparison. For "SH", "SH", "SZ" the
// second call skips the map, and the third searches it and adds an entry. Returned references last
// as long as this object, as entries are never removed.
const CodeGroupMarkets::Market& CodeGroupMarkets::of(const std::string& market) {
    if (m_last != nullptr && *m_lastMarket == market) return *m_last;
    auto it = m_markets.find(market);
    if (it == m_markets.end()) {
        // A market without a record gets an empty name and is stored all the same, so the look-up
        // is not repeated for it.
        CMarketInfoPtr info = m_dataCenter.getMarketInfo(market);
        it = m_markets
                 .emplace(market, Market{GroupCodeMarket(market), MarketName::ofHost(info ? info->m_strName : std::string())})
                 .first;
    }
    // Points at the key inside the map, not at the argument, which may be gone or changed by the
    // next call.
    m_lastMarket = &it->first;
    m_last = &it->second;
    return *m_last;
}

void appendCodeGroupElement(std::string& out, const char* group, const std::string& code, const std::string& market,
                            const std::string& name, const std::string& date, const std::string& number,
                            const MarketName& marketName) {
    appendElement(out, group, code, market, name, date, number, marketName.quotedText());
}

}  // namespace pqservice
