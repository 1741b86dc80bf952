#pragma once

#include <atomic>
#include <mutex>

namespace utils {

// Process-wide single object of T.
// instance(): creates the object with `new` on first use. The first call may
// come from any thread: creation runs under a lock of its own, so two first
// calls that race build one object; once it exists, instance() is one atomic
// load and takes no lock. T's constructor must not ask for T's own instance.
// release(): deletes the object through its virtual destructor and clears
// the stored pointer; a later instance() builds a fresh object. No other
// thread may still use the object (or call instance()) while it is released.
template <typename T>
class CSingletonT {
public:
    static T* instance() {
        T* p = s_pInstance.load(std::memory_order_acquire);
        if (p != nullptr) return p;
        std::lock_guard<std::mutex> lock(creationMutex());
        p = s_pInstance.load(std::memory_order_relaxed);
        if (p == nullptr) {
            p = new T();
            s_pInstance.store(p, std::memory_order_release);
        }
        return p;
    }
    static void release() {
        T* p = s_pInstance.exchange(nullptr, std::memory_order_acq_rel);
        delete p;
    }
    // True when the object exists (no creation).
    static bool exists() { return s_pInstance.load(std::memory_order_acquire) != nullptr; }

    CSingletonT& operator=(const CSingletonT&) { return *this; }
    CSingletonT& operator=(CSingletonT&&) { return *this; }

protected:
    CSingletonT() = default;
    CSingletonT(const CSingletonT&) = default;
    virtual ~CSingletonT() = default;
    static std::atomic<T*> s_pInstance;

private:
    // Constructed on first use (thread-safe since C++11), so it is ready
    // whichever thread creates the first object, at any point of start-up.
    static std::mutex& creationMutex() {
        static std::mutex m;
        return m;
    }
};

template <typename T>
std::atomic<T*> CSingletonT<T>::s_pInstance{nullptr};

}  // namespace utils
