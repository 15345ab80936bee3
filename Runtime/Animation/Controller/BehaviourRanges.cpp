/*
 * Puts a controller's behaviour ranges in order of state and then layer, so that a lookup can use
 * binary search. The lookup relies on that order without checking it, so sorting must come first
 * and again after the ranges change.
 */
#include "Runtime/Animation/Controller/BehaviourRanges.h"

#include <algorithm>

namespace
{
bool BehaviourKeyBefore(const StateKey& a, const StateKey& b)
{
    return a.m_StateID != b.m_StateID ? a.m_StateID < b.m_StateID : a.m_LayerIndex < b.m_LayerIndex;
}
} // namespace

void SortBehaviourRanges(StateMachineBehaviourVectorDescription& description)
{
    auto& ranges = description.m_StateMachineBehaviourRanges;
    // Stability keeps entries with equal keys in their stored order, so the lookup returns the one
    // stored first.
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const auto& a, const auto& b) { return BehaviourKeyBefore(a.first, b.first); });
}

const StateRange* FindBehaviourRange(const StateMachineBehaviourVectorDescription& description, uint32_t key,
                                     int32_t layer)
{
    const auto& ranges = description.m_StateMachineBehaviourRanges;
    const StateKey wanted{key, layer};
    const auto found = std::lower_bound(ranges.begin(), ranges.end(), wanted,
                                        [](const auto& entry, const StateKey& k)
                                        { return BehaviourKeyBefore(entry.first, k); });
    if (found == ranges.end() || found->first.m_StateID != key || found->first.m_LayerIndex != layer)
        return nullptr;
    return &found->second;
}
