#pragma once
// Makes `new` throw std::bad_alloc for objects of one size, on the calling
// thread only, while a FailingAllocation is alive. The test program replaces
// the global operator new and delete (FailingAllocation.cpp) to do so.
#include <cstddef>

namespace itemcentertest {

class FailingAllocation {
public:
    explicit FailingAllocation(std::size_t size);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;
    // How many allocations were refused.
    int refused() const;
};

}  // namespace itemcentertest
