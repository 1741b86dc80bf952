#pragma once

namespace utils {

// Process-wide single object of T.
// instance(): creates the object with `new` on first use; takes no lock, so the
// first call must not race with another. release(): deletes the object through
// its virtual destructor and clears the stored pointer; a later instance()
// builds a fresh object.
template <typename T>
class CSingletonT {
public:
    static T* instance() {
        if (s_pInstance == nullptr) s_pInstance = new T();
        return s_pInstance;
    }
    static void release() {
        T* p = s_pInstance;
        s_pInstance = nullptr;
        delete p;
    }
    // True when the object exists (no creation).
    static bool exists() { return s_pInstance != nullptr; }

    CSingletonT& operator=(const CSingletonT&) { return *this; }
    CSingletonT& operator=(CSingletonT&&) { return *this; }

protected:
    CSingletonT() = default;
    CSingletonT(const CSingletonT&) = default;
    virtual ~CSingletonT() = default;
    static T* s_pInstance;
};

template <typename T>
T* CSingletonT<T>::s_pInstance = nullptr;

}  // namespace utils
