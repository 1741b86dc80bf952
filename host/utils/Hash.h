#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// CRC-64, Jones polynomial, reflected (0x95AC9329AC4BC9B5), initial value 0,
// no final inversion. crc64(0, "123456789", 9) == 0xe9c6d914c4b8d9ca.
// Continues a checksum from `seed` over `len` bytes.
uint64_t crc64(uint64_t seed, const unsigned char* data, uint64_t len);

namespace utils {

// crc64 of the whole text from seed 0.
uint64_t hash(const std::string& text);
// crc64 continued from `seed` over the whole text.
inline uint64_t crc64Text(uint64_t seed, const std::string& text) {
    return ::crc64(seed, reinterpret_cast<const unsigned char*>(text.data()), text.size());
}
// The stock key of the membership memos and key sets:
// crc64 over the code seeded with crc64 over the market seeded with 0.
inline uint64_t stockKey(const std::string& market, const std::string& code) {
    return crc64Text(crc64Text(0, market), code);
}
// The text key of the data centre's instrument maps: market + "|" + code.
std::string zvStockKey(const std::string& market, const std::string& code);

}  // namespace utils
