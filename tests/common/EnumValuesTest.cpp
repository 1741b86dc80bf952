// Numbers read into the category enums and the substitutes for numbers the
// enums cannot hold.
#include <gtest/gtest.h>

#include <climits>

#include "common/EnumValues.h"

namespace {

using namespace pqservice;

TEST(EnumValues, ANumberOutsideTheSpanTakesTheNamedSubstitute) {
    struct Case {
        int value;
        int tradeTypeOrFuture;  // enumValueOr(value, ZV_CTT_FUTURE)
        int tradeTypeOrStock;
        int sysTypeOrSystem;  // enumValueOr(value, ZV_CST_SYSTEM)
    } cases[] = {
        {0, 0, 0, 0},       {15, 15, 15, 15},   {16, 16, 16, 1},  {-1, -1, -1, 1},
        {31, 31, 31, 1},    {32, 1, 0, 1},      {-32, -32, -32, 1}, {-33, 1, 0, 1},
        {INT_MAX, 1, 0, 1}, {INT_MIN, 1, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.tradeTypeOrFuture, enumValueOr(c.value, ZV_CTT_FUTURE)) << c.value;
        EXPECT_EQ(c.tradeTypeOrStock, tradeTypeOrStock(c.value)) << c.value;
        EXPECT_EQ(c.sysTypeOrSystem, enumValueOr(c.value, ZV_CST_SYSTEM)) << c.value;
    }
}

}  // namespace
