/*
 * Checks the CRC-64 behind utils::hash against its known check value and a slow bitwise reference,
 * then shows that a stock key is the same CRC run over market and code in turn.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/utils/Hash.h"

namespace {

// Bit-at-a-time reference of the same CRC.
uint64_t referenceCrc64(uint64_t crc, const std::string& text) {
    for (unsigned char c : text) {
        crc ^= c;
        // Low bit first: the polynomial is xored in only when the bit shifted out was 1.
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0x95AC9329AC4BC9B5ULL : crc >> 1;
    }
    return crc;
}

TEST(Hash, CheckValueOfJonesCrc) {
    EXPECT_EQ(0xe9c6d914c4b8d9caULL, crc64(0, reinterpret_cast<const unsigned char*>("123456789"), 9));
    EXPECT_EQ(0xe9c6d914c4b8d9caULL, utils::hash("123456789"));
    EXPECT_EQ(0u, utils::hash(""));
}

TEST(Hash, TableFormMatchesBitwiseFormAtEveryLengthAndSeed) {
    std::string text;
    // 37 is odd, so the low byte takes all 256 values before it repeats; the 300 bytes thus
    // include zero and bytes above 0x7f.
    for (int i = 0; i < 300; ++i) text += static_cast<char>((i * 37 + 11) & 0xff);
    for (size_t len = 0; len <= text.size(); ++len) {
        std::string part = text.substr(0, len);
        ASSERT_EQ(referenceCrc64(0, part), utils::hash(part)) << len;
        ASSERT_EQ(referenceCrc64(0x1234567890abcdefULL, part), utils::crc64Text(0x1234567890abcdefULL, part)) << len;
    }
}

TEST(Hash, StockKeyContinuesTheMarketChecksumOverTheCode) {
    // crc64 continues: the key of (market, code) is the crc of their concatenation.
    EXPECT_EQ(utils::hash("SH600000"), utils::stockKey("SH", "600000"));
    EXPECT_NE(utils::stockKey("SH", "600000"), utils::stockKey("SZ", "600000"));
    EXPECT_EQ("SH|600000", utils::zvStockKey("SH", "600000"));
    EXPECT_EQ("|", utils::zvStockKey("", ""));
}

}  // namespace
