#pragma once
// The loops over the host's instrument records ask the memory early for the
// record kReadAhead places ahead (its market, code and name: the first two
// cache lines): the records are spread over the heap and rarely cached.
#include <cstddef>

namespace pqservice {

const std::size_t kReadAhead = 8;

inline void readAhead(const void* record) {
    __builtin_prefetch(record);
    __builtin_prefetch(static_cast<const char*>(record) + 64);
}

}  // namespace pqservice
