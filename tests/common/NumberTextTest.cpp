#include <gtest/gtest.h>

#include "common/NumberText.h"

namespace {

TEST(NumberText, StrictIntAcceptsOnlyASignAndDigitsWithinInt) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"0", true, 0},           {"-7", true, -7},         {"+12", true, 12},
        {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0}, {"", false, 0},           {"-", false, 0},
        {" 5", false, 0},         {"5 ", false, 0},         {"1.5", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        int out = 42;
        EXPECT_EQ(c.ok, pqservice::parseStrictInt(c.text, out)) << c.text;
        EXPECT_EQ(c.ok ? c.value : 42, out) << c.text;
    }
}

TEST(NumberText, LeadingIntAndTradeTypeReadAsAtoiInTheCLocale) {
    EXPECT_EQ(13, pqservice::leadingInt("  13abc"));
    EXPECT_EQ(-4, pqservice::leadingInt("-4"));
    EXPECT_EQ(0, pqservice::leadingInt("x1"));
    EXPECT_EQ(2147483647, pqservice::leadingInt("99999999999999999999"));
    EXPECT_EQ(pqservice::ZV_CTT_FUTURE_OPTION, pqservice::tradeTypeOfText("13"));
    EXPECT_EQ(pqservice::ZV_CTT_ALL, pqservice::tradeTypeOfText("-1"));
    EXPECT_EQ(pqservice::ZV_CTT_STOCK, pqservice::tradeTypeOfText("32"));
    EXPECT_EQ(pqservice::ZV_CTT_STOCK, pqservice::tradeTypeOfText(""));
}

}  // namespace
