#pragma once

#include "Game/Items/ItemComparers.h"
#include "Game/Items/StackItem.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Action.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// A character's stack items grouped by kind: how many of a kind it carries and which stack goes next.
// Each kind's list is sorted by count when a stack joins, so the smallest stack is usually used first.

namespace Marrowtide
{
class ItemStore : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(ItemStore, PlimoEngine::MonoBehaviour)
public:
    using StackList = System::Collections::Generic::List<brenic::Ref<StackItem>>;
    using KindMap = System::Collections::Generic::Dictionary<int32_t, brenic::Ref<StackList>>;
    using ChangeHandler = System::Action<brenic::Ref<ItemStore>, brenic::Ref<StackItem>>;

    void Ctor();

    void add_Changed(brenic::Ref<ChangeHandler> handler);
    void remove_Changed(brenic::Ref<ChangeHandler> handler);
    // Files the stack items of the owner's inventory; answers whether its current weapon is a firearm.
    bool Init(brenic::Ref<Character> owner_);
    void Add(brenic::Ref<StackItem> item);
    void Remove(brenic::Ref<StackItem> item);
    void NotifyChanged(brenic::Ref<StackItem> item);
    void RaiseChanged(brenic::Ref<StackItem> item);
    brenic::Ref<StackItem> GetFirst(int32_t kind);
    int32_t CountOf(int32_t kind);
    bool UseFirst(int32_t kind, int32_t argument);
    // Takes n units of the kind, first stacks first; a stack that runs out leaves the store.
    void RemoveUnits(int32_t kind, int32_t n);

private:
    // Null for a kind never filed; a lookup adds nothing.
    brenic::Ref<StackList> ListOf(int32_t kind);
    bool Holds(brenic::Ref<StackItem> item);

    brenic::Ref<ChangeHandler> changed;
    brenic::Ref<Character> owner;
    brenic::Ref<KindMap> byKind;
    brenic::Ref<ItemCountComparer> comparer;

    friend struct brenic::Describe<ItemStore>;
};
} // namespace Marrowtide
