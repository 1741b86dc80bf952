// Compiled by the thread-safety build (cmake/threadsafety/Check.cmake), which
// expects it to be rejected: it reads a guarded member without its lock. The
// locked reads beside it must pass, so that the rejection is this one's.
#include "base/plugin/ThreadAnnotations.h"

namespace {

class Store {
public:
    int locked() const {
        pqservice::SharedLock lock(m_mutex);
        return m_nValue;
    }
    void write(int value) {
        pqservice::ExclusiveLock lock(m_mutex);
        m_nValue = value;
    }
    int unlocked() const { return m_nValue; }

private:
    mutable pqservice::SharedMutex m_mutex;
    int m_nValue PQ_GUARDED_BY(m_mutex) = 0;
};

}  // namespace

int main() {
    Store s;
    s.write(1);
    return s.locked() + s.unlocked();
}
