/*
 * Helpers that rule scripts call to narrow a parameter list to one account, fetch the list's first
 * account and count the days since a date. Failures leave as standard exceptions. The account's
 * key mode decides whether matching parameters are copied one by one or merged by identity, while
 * the day count takes its current time from the trader centre's primitive.
 */
#include "RuleHelpers.h"

#include <boost/functional/hash.hpp>

#include <cstddef>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include "host/utils/Time.h"
#include "host/vkbase/TraderCenter.h"

namespace pqservice {

namespace {

const int64_t kSecondsPerDay = 86400;

// The merge identity of a parameter: its two texts and its type. Points into
// the caller's (constant) parameter list, which outlives the merge.
struct MergeKey {
    const std::string* text1;
    const std::string* text2;
    int type;
};

// Hashes the texts themselves, not their addresses, so equal texts from different parameters meet
// in one bucket. It must use no field that MergeKeyEqual ignores.
struct MergeKeyHash {
    size_t operator()(const MergeKey& k) const {
        size_t h = std::hash<std::string>()(*k.text1);
        boost::hash_combine(h, *k.text2);
        boost::hash_combine(h, k.type);
        return h;
    }
};

struct MergeKeyEqual {
    bool operator()(const MergeKey& a, const MergeKey& b) const {
        return a.type == b.type && *a.text1 == *b.text1 && *a.text2 == *b.text2;
    }
};

const CAccountInfo& accountOf(const CCodeOrderParam& p, size_t index) {
    if (!p.m_pAccountInfo) {
        throw std::invalid_argument("getCodeOrderParms: the parameter at index " + std::to_string(index) +
                                    " has no account");
    }
    return *p.m_pAccountInfo;
}

}  // namespace

// The third number stands between the two texts and a splitter also ends the key. Merging compares
// this text with the wanted account's getKey(), so a change of order here changes which parameters
// match.
std::string accountKeyText(const CAccountInfo& a) {
    std::string key;
    key += std::to_string(a.m_nKeyInt1);
    key += KEY_SPLITTER;
    key += std::to_string(a.m_nKeyInt2);
    key += KEY_SPLITTER;
    key += a.m_strKeyText1;
    key += KEY_SPLITTER;
    key += std::to_string(a.m_nKeyInt3);
    key += KEY_SPLITTER;
    key += a.m_strKeyText2;
    key += KEY_SPLITTER;
    return key;
}

std::vector<CCodeOrderParam> getCodeOrderParms(const std::vector<CCodeOrderParam>& params,
                                               const CAccountInfoPtr& account) {
    if (!account) throw std::invalid_argument("getCodeOrderParms: the account is nil");
    const std::string key = account->getKey();
    std::vector<CCodeOrderParam> result;

    // With a nonzero mode, matches keep their input order and duplicates stay separate.
    if (account->m_nKeyMode != 0) {
        for (size_t i = 0; i < params.size(); ++i) {
            if (accountOf(params[i], i).getKey() == key) result.push_back(params[i]);
        }
        return result;
    }

    // Holds positions in result, not pointers, because push_back may move the elements.
    std::unordered_map<MergeKey, size_t, MergeKeyHash, MergeKeyEqual> entries;
    for (size_t i = 0; i < params.size(); ++i) {
        const CCodeOrderParam& p = params[i];
        if (accountKeyText(accountOf(p, i)) != key) continue;
        MergeKey k{&p.m_strParamText1, &p.m_strParamText2, p.m_nParamType};
        auto found = entries.find(k);
        if (found == entries.end()) {
            // The size is taken before the push_back, so it is the index the new entry will get.
            entries.emplace(k, result.size());
            result.push_back(p);
            continue;
        }
        int64_t& amount = result[found->second].m_nParamAmount;
        int64_t sum = 0;
        // Amounts 100 and 50 under one identity become a single entry of 150; its other fields
        // stay those of the first parameter.
        if (__builtin_add_overflow(amount, p.m_nParamAmount, &sum)) {
            throw std::overflow_error("getCodeOrderParms: the merged amount of the parameter at index " +
                                      std::to_string(i) + " leaves the 64-bit range");
        }
        amount = sum;
    }
    return result;
}

CAccountInfoPtr getOneAccountInfo(const std::vector<CCodeOrderParam>& params) {
    if (params.empty()) return CAccountInfoPtr();
    return params.front().m_pAccountInfo;
}

int64_t getPastDays(const std::string& date) {
    // Digits only, read without the locale; the value must fit an int.
    int64_t d = 0;
    size_t digits = 0;
    bool valid = true;
    for (char c : date) {
        if (c == '-') continue;
        if (c < '0' || c > '9') {
            valid = false;
            break;
        }
        d = d * 10 + (c - '0');
        ++digits;
        // Checked after each digit, so a long text is refused before d itself could overflow.
        if (d > std::numeric_limits<int>::max()) {
            valid = false;
            break;
        }
    }
    if (!valid || digits == 0) {
        throw std::invalid_argument("getPastDays: the date text \"" + date + "\" is not a number");
    }

    // The local pointers keep this centre and its primitive alive even if another thread calls
    // reset().
    boost::shared_ptr<TraderCenter> center = TraderCenter::instance();
    boost::shared_ptr<CPrimitive> primitive = center ? center->getPrimitive() : boost::shared_ptr<CPrimitive>();
    if (!primitive) throw std::runtime_error("getPastDays: the market-data primitive is not available");

    const int64_t then = utils::d8_datetimeToSecond(static_cast<int>(d), 0);
    const int64_t now = primitive->getCurrentTime();
    // Whole days only: 90000 seconds elapsed give 1, and a date still ahead gives 0.
    const int64_t days = (now - then) / kSecondsPerDay;
    return days < 0 ? 0 : days;
}

}  // namespace pqservice
