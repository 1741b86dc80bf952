#include <gtest/gtest.h>

#include <climits>
#include <locale>
#include <string>

#include "common/NumberText.h"

namespace {

// One table for both integer rules: the strict rule's answer (refused or the
// value) and the atoi rule's value.
struct IntCase {
    std::string text;
    bool strictOk;
    int strict;
    int atoi;
};

const IntCase kIntCases[] = {
    {"0", true, 0, 0},
    {"-7", true, -7, -7},
    {"+12", true, 12, 12},
    {"-0", true, 0, 0},
    {"000000000000000000042", true, 42, 42},
    {"2147483647", true, INT_MAX, INT_MAX},
    {"2147483648", false, 0, INT_MAX},
    {"-2147483648", true, INT_MIN, INT_MIN},
    {"-2147483649", false, 0, INT_MIN},
    {"4294967297", false, 0, INT_MAX},  // glibc's atoi gives 1
    {"-4294967297", false, 0, INT_MIN},
    {"99999999999999999999", false, 0, INT_MAX},  // glibc's atoi gives -1
    {"-99999999999999999999", false, 0, INT_MIN},
    {"", false, 0, 0},
    {"-", false, 0, 0},
    {"+", false, 0, 0},
    {"+-1", false, 0, 0},
    {"- 1", false, 0, 0},
    {" 5", false, 0, 5},
    {" \t\n\v\f\r-5", false, 0, -5},
    {"5 ", false, 0, 5},
    {"12a", false, 0, 12},
    {"2147483648a", false, 0, INT_MAX},
    {"x1", false, 0, 0},
    {"1.5", false, 0, 1},
    {"1e3", false, 0, 1},
    {"0x10", false, 0, 0},
    {"1,000", false, 0, 1},
    {std::string("1\0" "2", 3), false, 0, 1},
};

void checkIntRules() {
    for (const IntCase& c : kIntCases) {
        int out = 42;
        EXPECT_EQ(c.strictOk, pqservice::parseStrictInt(c.text, out)) << '"' << c.text << '"';
        EXPECT_EQ(c.strictOk ? c.strict : 42, out) << '"' << c.text << '"';
        EXPECT_EQ(c.atoi, pqservice::leadingInt(c.text)) << '"' << c.text << '"';
    }
}

TEST(NumberText, BothIntRulesAtTheIntLimitsAndAroundTheDigits) { checkIntRules(); }

// A locale whose numbers group thousands with ',' (a stream reader such as
// boost::lexical_cast<int> then takes "1,000" for 1000).
struct ThousandsComma : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(NumberText, BothIntRulesIgnoreTheProcessLocalesDigitGrouping) {
    const std::locale old = std::locale::global(std::locale(std::locale::classic(), new ThousandsComma));
    checkIntRules();
    std::locale::global(old);
}

TEST(NumberText, TradeTypeTextsReadByTheAtoiRuleWithStockForNoTradeType) {
    const std::pair<const char*, pqservice::EZvCategoryTradeType> cases[] = {
        {"13", pqservice::ZV_CTT_FUTURE_OPTION},
        {"-1", pqservice::ZV_CTT_ALL},
        {"-32", static_cast<pqservice::EZvCategoryTradeType>(-32)},
        {"31", static_cast<pqservice::EZvCategoryTradeType>(31)},
        {"32", pqservice::ZV_CTT_STOCK},
        {"-33", pqservice::ZV_CTT_STOCK},
        {"4294967309", pqservice::ZV_CTT_STOCK},  // glibc's atoi gives 13
        {"", pqservice::ZV_CTT_STOCK},
    };
    for (const auto& c : cases) EXPECT_EQ(c.second, pqservice::tradeTypeOfText(c.first)) << c.first;
}

}  // namespace
