// getCodeOrderParms, getOneAccountInfo and getPastDays called from rule scripts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "RuleScriptFixture.h"
#include "host/utils/Time.h"
#include "host/vkbase/TraderCenter.h"

namespace {

using pqservice::CAccountInfoPtr;
using pqservice::CCodeOrderParam;
using pqtest::RuleScriptTest;

// Parameters of three account objects: A and A2 share one key, B has another.
const char* kOrderParams = R"(
accA = account(1, 2, "880001", 3, "S1", 0)
accA2 = account(1, 2, "880001", 3, "S1", 0)
accB = account(1, 2, "880002", 3, "S1", 0)
accNoMerge = account(1, 2, "880001", 3, "S1", 1)

params = CCodeOrderParamVec()
params:push_back(param(accA, "600000", "SH", 1, 100, "first"))
params:push_back(param(accB, "600000", "SH", 1, 7, "other account"))
params:push_back(param(accA2, "600000", "SH", 1, 50, "second"))
params:push_back(param(accA, "600000", "SH", 2, 3, "other type"))
params:push_back(param(accA, "600000", "SZ", 1, 4, "other text2"))
params:push_back(param(accA, "600001", "SH", 1, 5, "other text1"))
params:push_back(param(accA2, "600000", "SZ", 1, 6, "into other text2"))

function merged() return getCodeOrderParms(params, accA) end
function unmerged() return getCodeOrderParms(params, accNoMerge) end
function firstAmountAfterMerge()
  getCodeOrderParms(params, accA)
  return params:at(0).m_nParamAmount
end
function globalAccount(name) return _G[name] end
)";

// Cuts a parameter down to the two values that tell the results apart: the memo shows which
// parameter an entry was copied from, the amount what was added to it.
struct Entry {
    std::string memo;
    int64_t amount;
};

// Keeps the order, so the ElementsAre checks below also fix the order of the result.
std::vector<Entry> entries(const std::vector<CCodeOrderParam>& v) {
    std::vector<Entry> out;
    for (const CCodeOrderParam& p : v) out.push_back({p.m_strMemo, p.m_nParamAmount});
    return out;
}

MATCHER_P2(IsEntry, memo, amount, "") { return arg.memo == memo && arg.amount == amount; }

TEST_F(RuleScriptTest, MergingFormSumsAmountsIntoTheFirstMatchingEntry) {
    loadRule("merge", kOrderParams);
    // Accounts match by key, not by object: accA2 is a second object, yet "second" is added to
    // "first", 100 + 50 = 150. Type and both texts must match too, which keeps the other entries
    // apart, while "into other text2" joins its entry as 4 + 6 = 10. The parameter of accB is left
    // out, and entries stand in order of first appearance.
    std::vector<CCodeOrderParam> result = call<std::vector<CCodeOrderParam>>("merged");
    EXPECT_THAT(entries(result), ::testing::ElementsAre(IsEntry("first", 150), IsEntry("other type", 3),
                                                        IsEntry("other text2", 10), IsEntry("other text1", 5)));
    ASSERT_EQ(result.size(), 4u);
    // The merged entry is a copy of the first parameter: its fields and its account object.
    CAccountInfoPtr accA = call<CAccountInfoPtr>("globalAccount", "accA");
    ASSERT_TRUE(accA);
    // Compares addresses: the account made in the script and the one in the result are one shared
    // object, not two equal ones.
    EXPECT_EQ(result[0].m_pAccountInfo.get(), accA.get());
    EXPECT_EQ(result[0].m_strParamText1, "600000");
    EXPECT_EQ(result[0].m_strParamText2, "SH");
    EXPECT_EQ(result[0].m_nParamType, 1);
    EXPECT_EQ(result[2].m_pAccountInfo.get(), accA.get());
    // The parameters themselves are not changed.
    EXPECT_EQ(call<int64_t>("firstAmountAfterMerge"), 100);
}

TEST_F(RuleScriptTest, OtherFormCopiesEveryParameterOfTheAccountWithoutMerging) {
    loadRule("nomerge", kOrderParams);
    // accNoMerge has the same key as accA and differs only in its last argument, 1, which selects
    // this form. The result keeps the order of the input, so equal parameters such as "first" and
    // "second" stay separate, and accB is still left out.
    std::vector<CCodeOrderParam> result = call<std::vector<CCodeOrderParam>>("unmerged");
    EXPECT_THAT(entries(result),
                ::testing::ElementsAre(IsEntry("first", 100), IsEntry("second", 50), IsEntry("other type", 3),
                                       IsEntry("other text2", 4), IsEntry("other text1", 5),
                                       IsEntry("into other text2", 6)));
}

TEST_F(RuleScriptTest, EveryKeyPartSelectsTheAccountInBothForms) {
    // The stored account has 0 as its last argument and is found with mode 1 as well, so that
    // argument chooses the form but isn't part of the key.
    loadRule("keys", R"(
single = CCodeOrderParamVec()
single:push_back(param(account(1, 2, "880001", 3, "S1", 0), "600000", "SH", 1, 100, "only"))
function countFor(i1, i2, t1, i3, t2, mode)
  return getCodeOrderParms(single, account(i1, i2, t1, i3, t2, mode)):size()
end
)");
    struct Case {
        int i1, i2;
        const char* t1;
        int i3;
        const char* t2;
        int expected;
    };
    // The first row matches in full; each other row changes one key part, so a part ignored in the
    // comparison would show up as a count of 1 instead of 0.
    const Case cases[] = {
        {1, 2, "880001", 3, "S1", 1}, {9, 2, "880001", 3, "S1", 0}, {1, 9, "880001", 3, "S1", 0},
        {1, 2, "880009", 3, "S1", 0}, {1, 2, "880001", 9, "S1", 0}, {1, 2, "880001", 3, "S9", 0},
    };
    for (int mode : {0, 1}) {
        for (const Case& c : cases) {
            EXPECT_EQ(call<int>("countFor", c.i1, c.i2, c.t1, c.i3, c.t2, mode), c.expected)
                << c.i1 << "|" << c.i2 << "|" << c.t1 << "|" << c.i3 << "|" << c.t2 << "| mode " << mode;
        }
    }
}

TEST_F(RuleScriptTest, OrderParamErrorsReachTheScript) {
    // The nil account is reported first, although the vector also holds a parameter without an
    // account. Index 1 is counted from zero, and the error comes even though index 0 matches: no
    // partial result is returned. In the last case 2^62 + 2^62 = 2^63, one more than a signed
    // 64-bit integer can hold.
    loadRule("paramerrors", R"(
function story()
  local out = StringVector()
  local acc = account(1, 2, "880001", 3, "S1", 0)
  local v = CCodeOrderParamVec()
  v:push_back(param(acc, "600000", "SH", 1, 1, "with account"))
  v:push_back(param(nil, "600000", "SH", 1, 2, "without account"))
  out:push_back(errorOf(getCodeOrderParms, v, nil))
  out:push_back(errorOf(getCodeOrderParms, v, acc))
  out:push_back(errorOf(getCodeOrderParms, v, account(1, 2, "880001", 3, "S1", 1)))
  local big = CCodeOrderParamVec()
  big:push_back(param(acc, "600000", "SH", 1, 2^62, "a"))
  big:push_back(param(acc, "600000", "SH", 1, 2^62, "b"))
  out:push_back(errorOf(getCodeOrderParms, big, acc))
  return out
end
)");
    EXPECT_THAT(call<std::vector<std::string>>("story"),
                ::testing::ElementsAre(
                    "std::logic_error: 'getCodeOrderParms: the account is nil'",
                    "std::logic_error: 'getCodeOrderParms: the parameter at index 1 has no account'",
                    "std::logic_error: 'getCodeOrderParms: the parameter at index 1 has no account'",
                    "std::runtime_error: 'getCodeOrderParms: the merged amount of the parameter at index 1 "
                    "leaves the 64-bit range'"));
}

TEST_F(RuleScriptTest, OneAccountInfoIsTheFirstParametersAccount) {
    // The shared script is put in front so that params and accA exist as globals. One operand has
    // to be a std::string, since two character pointers can't be added.
    loadRule("oneaccount", std::string(kOrderParams) + R"(
function story()
  local out = StringVector()
  out:push_back(tostring(getOneAccountInfo(CCodeOrderParamVec())))
  local noAccount = CCodeOrderParamVec()
  noAccount:push_back(param(nil, "600000", "SH", 1, 1, "x"))
  out:push_back(tostring(getOneAccountInfo(noAccount)))
  local a = getOneAccountInfo(params)
  out:push_back(tostring(a == accA) .. " " .. a:getKey())
  return out
end
function oneAccount() return getOneAccountInfo(params) end
)");
    // An empty vector and a first parameter without an account both give nil, where
    // getCodeOrderParms raises an error for the missing account. The key ends in a separator and
    // leaves out the sixth argument.
    EXPECT_THAT(call<std::vector<std::string>>("story"), ::testing::ElementsAre("nil", "nil", "true 1|2|880001|3|S1|"));
    CAccountInfoPtr accA = call<CAccountInfoPtr>("globalAccount", "accA");
    CAccountInfoPtr one = call<CAccountInfoPtr>("oneAccount");
    ASSERT_TRUE(accA);
    EXPECT_EQ(one.get(), accA.get());
}

class PastDaysTest : public RuleScriptTest {
protected:
    // The clock is fixed before a test calls the script, so the expected days don't depend on when
    // the tests run. Noon also leaves twelve hours on either side of a day boundary, more than a
    // one-hour clock change between the two dates could use up.
    void SetUp() override {
        RuleScriptTest::SetUp();
        // Noon of 15 March 2024, local time.
        pqservice::TraderCenter::instance()->getPrimitive()->setCurrentTime(
            utils::d8_datetimeToSecond(20240315, 120000));
        loadRule("pastdays", R"(
function daysSince(date) return getPastDays(date) end
function pastDaysError(date) return errorOf(getPastDays, date) end
)");
    }
};

TEST_F(PastDaysTest, WholeDaysSinceMidnightOfTheDate) {
    struct Case {
        const char* date;
        int64_t days;
    };
    // From midnight of 14 March to noon of the 15th is 36 hours, so one whole day. Dates ahead of
    // the clock give 0, never a negative count. February 2024 has 29 days, hence 29 and 366.
    // Hyphens are dropped wherever they stand. For 1900 the difference is 45364 days and a half,
    // about 3.9 thousand million seconds.
    const Case cases[] = {
        {"20240315", 0},   {"2024-03-15", 0}, {"20240314", 1},        {"2024-03-14", 1},
        {"20240316", 0},   {"30000101", 0},   {"20240215", 29},       {"2023-03-15", 366},
        {"--20240314", 1}, {"2-0-2-4-0-3-1-4", 1},
        // Over 2^31 seconds back: the difference is taken in 64 bits.
        {"19000101", 45364},
    };
    for (const Case& c : cases) EXPECT_EQ(call<int64_t>("daysSince", c.date), c.days) << c.date;
}

TEST_F(PastDaysTest, TextThatIsNotANumberRaisesALuaError) {
    // With the hyphens removed, "" and "-" both leave nothing to read. A leading space or plus
    // sign is refused too, and "99999999999" is refused although it is all digits: it is too large
    // for 32 bits.
    const char* texts[] = {"2024/03/15", "", "-", " 20240315", "2024.03.15", "+20240315", "abc", "99999999999"};
    for (const char* text : texts) {
        // The message quotes the text as the script passed it, hyphens included, so "-" appears as
        // "-".
        EXPECT_EQ(call<std::string>("pastDaysError", text),
                  std::string("std::logic_error: 'getPastDays: the date text \"") + text + "\" is not a number'")
            << text;
    }
}

}  // namespace
