#pragma once
// Lock contracts that clang checks (-Wthread-safety): the attribute macros,
// and the plug-in's two mutex types with their scoped locks, annotated so
// that the analysis knows what each lock call acquires and releases.
//
//  * PQ_GUARDED_BY(m) on a member: read and written only with m held
//    (shared is enough for a read).
//  * PQ_REQUIRES(m) / PQ_REQUIRES_SHARED(m) on a function: the caller holds
//    m (exclusively / at least shared).
//  * PQ_EXCLUDES(m) on a function: the caller does not hold m (the function
//    takes it, and m cannot be taken twice, or taking it twice would break
//    the lock order).
//  * PQ_ACQUIRED_AFTER(a...) / PQ_ACQUIRED_BEFORE(b...) on a mutex: the
//    written lock order (checked by -Wthread-safety-beta).
//  * PQ_NO_THREAD_SAFETY_ANALYSIS on a function: its locking is not one the
//    analysis can follow; the function's comment says why it is sound.
//
// The analysis is within one function: a lock taken by a caller, or by a
// function that hands a body (a lambda) to be run under it, is not seen
// inside the callee or the body. Other compilers get empty macros.
//
// RecursiveMutex and SharedMutex are boost::recursive_mutex and
// boost::shared_mutex with the same lock calls; ExclusiveLock (either
// mutex) and SharedLock (SharedMutex) are their scoped locks. A
// RecursiveMutex may be taken again by the thread that holds it; the
// analysis does not know that, so a function never takes one that it
// visibly holds already (a callee may).
#include <boost/thread/recursive_mutex.hpp>
#include <boost/thread/shared_mutex.hpp>

#if defined(__clang__)
#define PQ_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define PQ_THREAD_ANNOTATION(x)
#endif

#define PQ_CAPABILITY(x) PQ_THREAD_ANNOTATION(capability(x))
#define PQ_SCOPED_CAPABILITY PQ_THREAD_ANNOTATION(scoped_lockable)
#define PQ_GUARDED_BY(x) PQ_THREAD_ANNOTATION(guarded_by(x))
#define PQ_PT_GUARDED_BY(x) PQ_THREAD_ANNOTATION(pt_guarded_by(x))
#define PQ_ACQUIRED_BEFORE(...) PQ_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#define PQ_ACQUIRED_AFTER(...) PQ_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define PQ_REQUIRES(...) PQ_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define PQ_REQUIRES_SHARED(...) PQ_THREAD_ANNOTATION(requires_shared_capability(__VA_ARGS__))
#define PQ_ACQUIRE(...) PQ_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define PQ_ACQUIRE_SHARED(...) PQ_THREAD_ANNOTATION(acquire_shared_capability(__VA_ARGS__))
#define PQ_RELEASE(...) PQ_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define PQ_RELEASE_SHARED(...) PQ_THREAD_ANNOTATION(release_shared_capability(__VA_ARGS__))
#define PQ_TRY_ACQUIRE(...) PQ_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define PQ_TRY_ACQUIRE_SHARED(...) PQ_THREAD_ANNOTATION(try_acquire_shared_capability(__VA_ARGS__))
#define PQ_EXCLUDES(...) PQ_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define PQ_NO_THREAD_SAFETY_ANALYSIS PQ_THREAD_ANNOTATION(no_thread_safety_analysis)

namespace pqservice {

// boost::recursive_mutex, annotated.
class PQ_CAPABILITY("mutex") RecursiveMutex {
public:
    RecursiveMutex() = default;
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    void lock() PQ_ACQUIRE() { m_mutex.lock(); }
    void unlock() PQ_RELEASE() { m_mutex.unlock(); }
    bool try_lock() PQ_TRY_ACQUIRE(true) { return m_mutex.try_lock(); }

private:
    boost::recursive_mutex m_mutex;
};

// boost::shared_mutex, annotated: lock() exclusive, lock_shared() shared.
class PQ_CAPABILITY("shared mutex") SharedMutex {
public:
    SharedMutex() = default;
    SharedMutex(const SharedMutex&) = delete;
    SharedMutex& operator=(const SharedMutex&) = delete;

    void lock() PQ_ACQUIRE() { m_mutex.lock(); }
    void unlock() PQ_RELEASE() { m_mutex.unlock(); }
    bool try_lock() PQ_TRY_ACQUIRE(true) { return m_mutex.try_lock(); }
    void lock_shared() PQ_ACQUIRE_SHARED() { m_mutex.lock_shared(); }
    void unlock_shared() PQ_RELEASE_SHARED() { m_mutex.unlock_shared(); }
    bool try_lock_shared() PQ_TRY_ACQUIRE_SHARED(true) { return m_mutex.try_lock_shared(); }

private:
    boost::shared_mutex m_mutex;
};

// Holds a mutex exclusively for its scope: `ExclusiveLock lock(m_x);`.
template <typename Mutex>
class PQ_SCOPED_CAPABILITY ExclusiveLock {
public:
    explicit ExclusiveLock(Mutex& mutex) PQ_ACQUIRE(mutex) : m_mutex(mutex) { m_mutex.lock(); }
    ~ExclusiveLock() PQ_RELEASE() { m_mutex.unlock(); }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

private:
    Mutex& m_mutex;
};

// Holds a SharedMutex shared for its scope: `SharedLock lock(m_x);`.
class PQ_SCOPED_CAPABILITY SharedLock {
public:
    explicit SharedLock(SharedMutex& mutex) PQ_ACQUIRE_SHARED(mutex) : m_mutex(mutex) { m_mutex.lock_shared(); }
    ~SharedLock() PQ_RELEASE() { m_mutex.unlock_shared(); }
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;

private:
    SharedMutex& m_mutex;
};

}  // namespace pqservice
