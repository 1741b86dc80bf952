/*
 * Replaces the program's plain global new and delete with versions over malloc and free that can
 * be told to refuse one exact size. The constructor stores that size in a thread-local variable,
 * allocate compares requests with it, and the destructor sets it back to 0, which ends the
 * refusals.
 */
#include "FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace {

thread_local std::size_t t_failSize = 0;
thread_local int t_refused = 0;

void* allocate(std::size_t size) {
    // 0 means that no size is set, so a zero-byte request is served like any other. The match is
    // exact: with 48 set, requests for 47 or 49 bytes go through.
    if (t_failSize != 0 && size == t_failSize) {
        ++t_refused;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which the next line would take for exhausted memory, so one byte
    // is requested instead.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

namespace itemcentertest {

FailingAllocation::FailingAllocation(std::size_t size) {
    t_failSize = size;
    t_refused = 0;
}
FailingAllocation::~FailingAllocation() { t_failSize = 0; }
int FailingAllocation::refused() const { return t_refused; }

}  // namespace itemcentertest

// Every plain form goes through malloc and free, so that the sanitizers see
// matching pairs; the aligned forms are left to the runtime.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
