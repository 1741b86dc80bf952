// The nested-category topology: setting and removing nodes, and the cycle
// test that a logic-grouping definition must pass.
#include <boost/bind/bind.hpp>
#include <boost/thread/thread.hpp>

#include "GroupingFixture.h"

namespace {

using pqtest::Access;

class NestTopologyTest : public pqtest::GroupingTest {};

TEST_F(NestTopologyTest, CycleTestFollowsOnlyNestIdsAndTheGivenChildrenOfTheUpdatedNode) {
    typedef std::map<int, std::vector<int>> Graph;
    struct Case {
        const char* what;
        // Nodes stored before the call, as parent id to child ids. For the updated node the given
        // children take the place of any stored here.
        Graph stored;
        int start;
        int updated;
        std::vector<int> children;
        // The expected return value: true means that no cycle was found.
        bool noCycle;
    };
    // In the second case the walk goes from 131000 to the given child 70001, then over the stored
    // links to 80000 and back to 131000, so the answer is false. In the last case 80000 and 70001
    // do form a ring, but 131000 has no node and never reaches it, so the answer is true.
    const Case cases[] = {
        {"own id among the given children", {}, 70001, 70001, {70001}, false},
        {"cycle through two stored nodes", {{70001, {80000}}, {80000, {131000}}}, 131000, 131000, {70001}, false},
        {"child without a node", {{70001, {80000}}, {80000, {131000}}}, 131000, 131000, {50001}, true},
        {"diamond", {{70001, {80000, 131000}}, {80000, {131999}}, {131000, {131999}}}, 70001, 70001,
         {80000, 131000}, true},
        {"grouping and system ids are not followed", {{40001, {70001}}, {1001, {70001}}}, 70001, 70001,
         {40001, 1001}, true},
        {"stored children of the updated node do not count", {{70001, {80000}}, {80000, {70001}}}, 70001, 70001,
         {}, true},
        {"conditional ids are followed", {{50001, {70001}}}, 70001, 70001, {50001}, false},
        {"59998 is followed", {{59998, {70001}}}, 70001, 70001, {59998}, false},
        {"59999 is not", {{59999, {70001}}}, 70001, 70001, {59999}, true},
        {"start other than the updated node", {{70001, {80000}}}, 70001, 80000, {70001}, false},
        {"start not reaching the updated node", {{70001, {80000}}, {80000, {}}}, 131000, 80000, {70001}, true},
    };
    for (const Case& c : cases) {
        // A fresh catalogue for each case; otherwise nodes stored by the case before would stay
        // and could add links to this graph.
        utils::CSingletonT<pqservice::CppCategory>::release();
        for (const auto& node : c.stored) Access::setNest(cat(), node.first, node.second);
        const Graph before = Access::nest(cat());
        EXPECT_EQ(cat().testUpdateNestCategoryTopologyCircular(c.start, c.updated, c.children), c.noCycle) << c.what;
        // The stored children stay as they were (a looked-up child may gain
        // an empty node).
        for (const auto& node : before) EXPECT_EQ(Access::nest(cat())[node.first], node.second) << c.what;
    }
}

TEST_F(NestTopologyTest, DiamondFinishesEveryNodeAndALookedUpChildGetsAnEmptyNode) {
    Access::setNest(cat(), 70001, {80000, 131000});
    Access::setNest(cat(), 80000, {131999});
    Access::setNest(cat(), 131000, {131999});
    EXPECT_TRUE(cat().testUpdateNestCategoryTopologyCircular(70001, 70001, {80000, 131000}));
    // 131999 is reached twice, through 80000 and through 131000. The second visit finds it
    // finished (1), not still open on the current path (-1), and so does not count as a cycle.
    EXPECT_EQ(Access::marks(cat()), (std::map<int, int>{{70001, 1}, {80000, 1}, {131000, 1}, {131999, 1}}));
    EXPECT_EQ(Access::nest(cat()).at(131999), std::vector<int>{});
}

TEST_F(NestTopologyTest, MarksOfACycleStayUntilTheNextTestClearsThem) {
    Access::setNest(cat(), 70001, {80000});
    Access::setNest(cat(), 80000, {70001});
    EXPECT_FALSE(cat().testUpdateNestCategoryTopologyCircular(80000, 70001, {80000}));
    // The walk runs from 80000 to 70001 and back to 80000, and stops there with both nodes still
    // open at -1.
    EXPECT_EQ(Access::marks(cat()), (std::map<int, int>{{70001, -1}, {80000, -1}}));
    EXPECT_TRUE(cat().testUpdateNestCategoryTopologyCircular(131000, 131000, {}));
    EXPECT_EQ(Access::marks(cat()), (std::map<int, int>{{131000, 1}}));
}

// A chain through every nest id is walked on a thread with a small stack:
// the walk keeps its own stack, so its depth is not bounded by the thread's.
TEST_F(NestTopologyTest, ChainThroughEveryNestIdIsWalkedOnASmallStack) {
    std::vector<int> chain;
    for (int id = 50001; id <= 59998; ++id) chain.push_back(id);
    for (int id = 70001; id <= 80000; ++id) chain.push_back(id);
    for (int id = 131000; id <= 131999; ++id) chain.push_back(id);
    // The 20998 ids are linked one after the other; the last, 131999, gets no stored node, because
    // its children are given in the calls below.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) Access::setNest(cat(), chain[i], {chain[i + 1]});
    // Both start as the opposite of what is expected, so a walk that never ran would fail the
    // checks.
    bool closed = true, open = false;
    boost::thread::attributes attributes;
    attributes.set_stack_size(512 * 1024);
    boost::thread walker(attributes, [&] {
        closed = cat().testUpdateNestCategoryTopologyCircular(chain.front(), chain.back(), {chain.front()});
        // 1001 is not followed, so the end of the chain leads nowhere and the same long walk finds
        // no cycle.
        open = cat().testUpdateNestCategoryTopologyCircular(chain.front(), chain.back(), {1001});
    });
    walker.join();
    EXPECT_FALSE(closed);
    EXPECT_TRUE(open);
}

TEST_F(NestTopologyTest, NodesAreSetRemovedAndRemovedByPredicate) {
    Access::setNest(cat(), 70001, {80000, 1001});
    // Setting a node again replaces its children, so 80000 and 1001 are gone.
    Access::setNest(cat(), 70001, {131000});
    Access::setNest(cat(), 50001, {70001});
    Access::setNest(cat(), 131999, {});
    EXPECT_EQ(Access::nest(cat()), (std::map<int, std::vector<int>>{{50001, {70001}}, {70001, {131000}}, {131999, {}}}));

    Access::removeNest(cat(), 12345);  // absent: nothing
    EXPECT_EQ(Access::nest(cat()).size(), 3u);

    std::vector<int> asked;
    pqservice::CppCategory* c = &cat();
    // The predicate is asked once per node in ascending id order, and true removes the node: 70001
    // and 131999 go, 50001 stays.
    Access::removeNestIf(cat(), [&](int id) {
        asked.push_back(id);
        return Access::isLogicGroupCategoryId(*c, id);
    });
    EXPECT_EQ(asked, (std::vector<int>{50001, 70001, 131999}));
    // A removed node's id stays among the children of other nodes.
    EXPECT_EQ(Access::nest(cat()), (std::map<int, std::vector<int>>{{50001, {70001}}}));

    // 50001 is still stored, so the empty function is called and throws; this check has to come
    // before that node is removed.
    EXPECT_THROW(Access::removeNestIf(cat(), boost::function<bool(int)>()), boost::bad_function_call);
    Access::removeNest(cat(), 50001);
    EXPECT_TRUE(Access::nest(cat()).empty());
    EXPECT_NO_THROW(Access::removeNestIf(cat(), boost::function<bool(int)>()));  // no node: never called
}

}  // namespace
