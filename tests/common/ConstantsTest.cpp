// The shared vocabulary keeps its exact texts, the odd spellings included.
#include <gtest/gtest.h>

#include "common/Constants.h"

namespace {

using namespace pqservice::vocab;

// Compares shared constants with literal texts by way of a table that pairs the address of each
// constant with its expected spelling.
struct Case {
    const std::string* constant;
    const char* text;
};

TEST(Constants, TextsAreExactlyAsTheSystemSpellsThem) {
    // The pointers tie a row to the constant itself, so `SEPARATOR_NONE` and `SEPARATOR_NONE_2`
    // are both checked although their texts are equal.
    const Case cases[] = {
        {&ID_0, "0"},
        {&ID_9, "9"},
        {&ID_12, "12"},
        {&ID_11, "11"},
        {&ID_19, "19"},
        {&SERVICE_PQ_LOGIN, "pq_login"},
        {&SERVICE_BROKERSERVICE, "brokerservice"},
        {&RC_ACC, "rc_acc"},
        {&RC_PRDGRP_POLLING, "rc_prdgrp_polling"},
        {&RC_DP_TEST, "rc_dp_test"},
        {&SEPARATOR_NONE, ""},
        {&SEPARATOR_BAR, "|"},
        {&SEPARATOR_NONE_2, ""},
        {&TABLE_ACCOUNT_GROUP, "zv_ardo_account_group"},
        {&TABLE_PLATFORM_AND_BROKER, "zv_ardo_platform_and_broker"},
        {&TABLE_PORTFOLI, "zv_ardo_portfoli"},
        {&TABLE_NEWPORTFOLI, "zv_ardo_newportfoli"},
        {&TABLE_BONDINFO_DETAIL, "zv_ardo_bondinfo_detail"},
        {&DIRECTION_BUY, "buy"},
        {&POSITION_SELLPOS, "sellpos"},
        {&SEPARATOR_UNDERSCORE, "_"},
        {&WORD_SYSTEM, "\xE7\xB3\xBB\xE7\xBB\x9F"},  // 系统 in UTF-8
        {&FAR_FUTURE_DATE, "20990101"},
    };
    // One side is a `std::string`, so the characters are compared and not the addresses;
    // `EXPECT_EQ` lets the remaining rows run after a mismatch.
    for (const Case& c : cases) EXPECT_EQ(*c.constant, c.text);
}

}  // namespace
