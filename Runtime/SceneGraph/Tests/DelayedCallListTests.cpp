#include "Runtime/SceneGraph/DelayedCalls/DelayedCallList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
// The node's entry carries its listing number in the stamp, so order among equal due times shows.
DelayedCallNode* List(DelayedCallList& list, double dueTime, int32_t number)
{
    DelayedCallNode* node = list.TakeNode();
    node->entry = DelayedCallEntry();
    node->entry.dueTime = dueTime;
    node->entry.stamp = number;
    list.Relink(node);
    return node;
}

struct Expected
{
    double dueTime;
    int32_t number;
    DelayedCallNode* node;
};

// The list's order and every level's links against what it should hold: level 0 in due-time order,
// equal due times by listing; on each upper level, each node leads to the next node in order that is
// as tall, and back.
void ExpectHolds(DelayedCallList& list, std::vector<Expected> expected)
{
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Expected& a, const Expected& b) { return a.dueTime < b.dueTime; });
    std::vector<DelayedCallNode*> order;
    for (DelayedCallNode* node = list.Begin(); node != list.End(); node = DelayedCallList::Next(node))
        order.push_back(node);
    ASSERT_EQ(order.size(), expected.size());
    ASSERT_EQ(list.GetCount(), expected.size());
    for (size_t i = 0; i < order.size(); ++i)
    {
        EXPECT_EQ(order[i]->entry.dueTime, expected[i].dueTime) << "at " << i;
        EXPECT_EQ(order[i]->entry.stamp, expected[i].number) << "at " << i;
    }
    for (size_t i = 0; i < order.size(); ++i)
    {
        for (uint32_t level = 0; level < order[i]->height; ++level)
        {
            DelayedCallNode* next = list.End();
            for (size_t j = i + 1; j < order.size(); ++j)
                if (order[j]->height > level)
                {
                    next = order[j];
                    break;
                }
            ASSERT_EQ(order[i]->Links()[level].next, next) << "node " << i << " level " << level;
            if (next != list.End())
                ASSERT_EQ(next->Links()[level].prev, order[i]) << "node " << i << " level " << level;
        }
    }
}

TEST(DelayedCallList, KeepsDueTimeThenListingOrderThroughInsertsErasesAndRelinks)
{
    // Many nodes, so upper levels exist; few distinct due times, so equal times are common; a share of
    // calls due last (the fast path) and the rest anywhere (the search).
    std::mt19937 random(12345);
    for (int round = 0; round < 4; ++round)
    {
        DelayedCallList list;
        std::vector<Expected> expected;
        int32_t number = 0;
        double latest = 0.0;
        for (int step = 0; step < 3000; ++step)
        {
            const int action = static_cast<int>(random() % 10);
            if (action < 6 || expected.empty())
            {
                const double due = action < 3 ? latest + static_cast<double>(random() % 2)
                                              : static_cast<double>(random() % 40);
                latest = std::max(latest, due);
                expected.push_back({due, number, List(list, due, number)});
                ++number;
            }
            else if (action < 9)
            {
                const size_t index = random() % expected.size();
                list.Erase(expected[index].node);
                expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(index));
            }
            else
            {
                // Listed again with a new due time: after every node due at or before it.
                const size_t index = random() % expected.size();
                Expected moved = expected[index];
                expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(index));
                list.Unlink(moved.node);
                moved.dueTime = static_cast<double>(random() % 40);
                moved.number = number++;
                moved.node->entry.dueTime = moved.dueTime;
                moved.node->entry.stamp = moved.number;
                list.Relink(moved.node);
                expected.push_back(moved);
            }
        }
        ExpectHolds(list, expected);
        if (testing::Test::HasFailure())
            return;
    }
}

TEST(DelayedCallList, EqualDueTimesFollowListingAlsoBeforeLaterCalls)
{
    DelayedCallList list;
    List(list, 5.0, 0);
    List(list, 1.0, 1);
    List(list, 5.0, 2);
    List(list, 1.0, 3);
    List(list, -1.0, 4);
    List(list, 5.0, 5);
    std::vector<int32_t> numbers;
    for (DelayedCallNode* node = list.Begin(); node != list.End(); node = DelayedCallList::Next(node))
        numbers.push_back(node->entry.stamp);
    EXPECT_EQ(numbers, (std::vector<int32_t>{4, 1, 3, 0, 2, 5}));
}

TEST(DelayedCallList, DetachedChainSurvivesListingDuringItsWalk)
{
    DelayedCallList list;
    for (int32_t i = 0; i < 50; ++i)
        List(list, static_cast<double>(i % 7), i);
    DelayedCallNode* detached = list.DetachAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetCount(), 0u);

    std::vector<Expected> listedDuringWalk;
    int visited = 0;
    double previous = -1.0;
    for (DelayedCallNode* node = detached; node != list.End(); node = DelayedCallList::Next(node))
    {
        EXPECT_GE(node->entry.dueTime, previous);
        previous = node->entry.dueTime;
        ++visited;
        // What a teardown callback may do: list new calls, into the emptied list only.
        if (visited % 10 == 0)
            listedDuringWalk.push_back(
                {node->entry.dueTime, 100 + visited, List(list, node->entry.dueTime, 100 + visited)});
    }
    EXPECT_EQ(visited, 50);
    list.FreeDetached(detached);
    ExpectHolds(list, listedDuringWalk);
}
} // namespace
