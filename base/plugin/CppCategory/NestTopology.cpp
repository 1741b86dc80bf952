// The nested-category topology: which nest categories (logic-grouping and
// conditional) each category refers to directly, and the cycle test that a
// new logic-grouping definition must pass.
#include <boost/thread/locks.hpp>
#include <utility>

#include "CppCategory.h"

namespace pqservice {

namespace {
// Visit marks of the cycle test (a node without a mark is not yet visited).
const int kOnPath = -1;
const int kFinished = 1;
}  // namespace

void CppCategory::setNestCategoryChildren(int id, const std::vector<int>& children) {
    ExclusiveLock lock(m_nestMutex);
    std::vector<int>& node = m_mapNestTopology[id];
    node.assign(children.begin(), children.end());
}

void CppCategory::removeNestCategoryTopology(int id) {
    ExclusiveLock lock(m_nestMutex);
    m_mapNestTopology.erase(id);
}

void CppCategory::removeNestCategoryTopology(const boost::function<bool(int)>& predicate) {
    ExclusiveLock lock(m_nestMutex);
    for (auto it = m_mapNestTopology.begin(); it != m_mapNestTopology.end();) {
        if (predicate(it->first))
            it = m_mapNestTopology.erase(it);
        else
            ++it;
    }
}

bool CppCategory::testUpdateNestCategoryTopologyCircular(int start, int updated, const std::vector<int>& children) {
    ExclusiveLock lock(m_nestMutex);
    m_mapNestVisitState.clear();
    return dfsDirectedTopology(start, updated, children);
}

// A depth-first walk with three marks, kept on an explicit stack so that a
// chain of any length cannot exhaust the thread's stack. Each frame is a node
// with the index of its next child; the kids of a node are those given for
// `updated`, else its stored children (the lookup creates an empty node).
bool CppCategory::dfsDirectedTopology(int node, int updated, const std::vector<int>& children) {
    struct Frame {
        int id;
        const std::vector<int>* kids;
        std::size_t next;
    };
    auto enter = [&](int id, std::vector<Frame>& stack) PQ_REQUIRES(m_nestMutex) -> bool {
        int& mark = m_mapNestVisitState[id];
        if (mark == kFinished) return true;
        if (mark == kOnPath) return false;
        mark = kOnPath;
        const std::vector<int>* kids = (id == updated) ? &children : &m_mapNestTopology[id];
        stack.push_back(Frame{id, kids, 0});
        return true;
    };

    std::vector<Frame> stack;
    if (!enter(node, stack)) return false;
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.kids->size()) {
            m_mapNestVisitState[top.id] = kFinished;
            stack.pop_back();
            continue;
        }
        const int kid = (*top.kids)[top.next++];
        if (!isNestCategoryId(kid)) continue;
        // `top` may dangle after enter() grows the stack; it is not used again.
        if (!enter(kid, stack)) return false;
    }
    return true;
}

}  // namespace pqservice
