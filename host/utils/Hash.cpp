/*
 * Computes a chainable 64-bit checksum and joins two strings into a text key. The compiler fills
 * the tables, so crc64 only reads constants and needs no set-up call or locking. Because seed and
 * result are used without inversion, checksumming two pieces in turn equals checksumming them
 * joined.
 */
#include "Hash.h"

#include <array>

// CRC-64 (Jones polynomial, reflected form 0x95AC9329AC4BC9B5, initial value
// 0, no final inversion), computed eight bytes at a time ("slicing by 8")
// with tables built once at compile time.
namespace {

constexpr uint64_t kPoly = 0x95AC9329AC4BC9B5ULL;

struct Crc64Tables {
    uint64_t t[8][256];
};

constexpr Crc64Tables makeTables() {
    Crc64Tables tables{};
    for (int i = 0; i < 256; ++i) {
        uint64_t crc = static_cast<uint64_t>(i);
        // For i = 128, seven plain shifts leave 1 and the eighth step yields kPoly itself.
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ kPoly : crc >> 1;
        tables.t[0][i] = crc;
    }
    for (int i = 0; i < 256; ++i) {
        uint64_t crc = tables.t[0][i];
        // t[k][i] is the checksum of byte i followed by k zero bytes; each round appends one more
        // zero.
        for (int k = 1; k < 8; ++k) {
            crc = tables.t[0][crc & 0xff] ^ (crc >> 8);
            tables.t[k][i] = crc;
        }
    }
    return tables;
}

constexpr Crc64Tables kTables = makeTables();

}  // namespace

uint64_t crc64(uint64_t seed, const unsigned char* data, uint64_t len) {
    uint64_t crc = seed;
    const auto& t = kTables.t;
    while (len >= 8) {
        // Bytes in memory order, independent of the machine's byte order.
        uint64_t v = crc ^ (static_cast<uint64_t>(data[0]) | static_cast<uint64_t>(data[1]) << 8 |
                            static_cast<uint64_t>(data[2]) << 16 | static_cast<uint64_t>(data[3]) << 24 |
                            static_cast<uint64_t>(data[4]) << 32 | static_cast<uint64_t>(data[5]) << 40 |
                            static_cast<uint64_t>(data[6]) << 48 | static_cast<uint64_t>(data[7]) << 56);
        // The first byte has seven more after it, hence t[7]; the last has none, hence t[0].
        crc = t[7][v & 0xff] ^ t[6][(v >> 8) & 0xff] ^ t[5][(v >> 16) & 0xff] ^ t[4][(v >> 24) & 0xff] ^
              t[3][(v >> 32) & 0xff] ^ t[2][(v >> 40) & 0xff] ^ t[1][(v >> 48) & 0xff] ^ t[0][v >> 56];
        data += 8;
        len -= 8;
    }
    while (len-- > 0) crc = t[0][(crc ^ *data++) & 0xff] ^ (crc >> 8);
    return crc;
}

namespace utils {

uint64_t hash(const std::string& text) { return crc64Text(0, text); }

std::string zvStockKey(const std::string& market, const std::string& code) {
    std::string key;
    key.reserve(market.size() + 1 + code.size());
    key += market;
    // Keeps the boundary visible: "A" with "BC" gives "A|BC", "AB" with "C" gives "AB|C".
    key += '|';
    key += code;
    return key;
}

}  // namespace utils
