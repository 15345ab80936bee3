#include "Runtime/SceneGraph/Objects/PostLoadQueue.h"

#include "Runtime/SceneGraph/Objects/Object.h"

#include <algorithm>

namespace
{
PostLoadQueue::ListSelector s_ListSelector = nullptr;
PostLoadQueue::ExecutionOrderQuery s_ExecutionOrder = nullptr;
} // namespace

void PostLoadQueue::SetHooks(ListSelector selector, ExecutionOrderQuery executionOrder)
{
    s_ListSelector = selector;
    s_ExecutionOrder = executionOrder;
}

// The lists keep their elements under the dynamic-array label whatever label the queue was made with.
PostLoadQueue::PostLoadQueue(MemLabelIdentifier)
{
}

void PostLoadQueue::Reserve(size_t perList)
{
    for (auto& list : m_Lists)
        list.reserve(perList);
}

void PostLoadQueue::Add(Object* object)
{
    const TypeRecord* type = object->GetTypeRecord();
    int list = s_ListSelector != nullptr ? s_ListSelector(type) : 0;
    if (list < 0 || list >= kListCount)
        list = 0;
    m_Lists[list].push_back({object, object->GetInstanceID(), type});
}

bool PostLoadQueue::IsAlive(const Entry& entry)
{
    // An object destroyed by an earlier PostLoad is no longer in the map under its ID.
    return entry.instanceID == 0 || Object::FindInstanceIDInMap(entry.instanceID) == entry.object;
}

void PostLoadQueue::Process(int mode, bool checkConsistency)
{
    dynamic_array<Entry>& last = m_Lists[kListCount - 1];
    if (s_ExecutionOrder != nullptr && last.size() > 1)
    {
        std::stable_sort(last.begin(), last.end(),
                         [](const Entry& a, const Entry& b)
                         {
                             const int orderA = s_ExecutionOrder(a.object);
                             const int orderB = s_ExecutionOrder(b.object);
                             if (orderA != orderB)
                                 return orderA < orderB;
                             return a.instanceID > b.instanceID;
                         });
    }

    for (auto& list : m_Lists)
    {
        // PostLoad may queue nothing here, but it may destroy later entries: re-check each one.
        if (checkConsistency)
        {
            for (size_t i = 0; i < list.size(); ++i)
            {
                if (IsAlive(list[i]))
                    list[i].object->CheckConsistency();
            }
        }
        for (size_t i = 0; i < list.size(); ++i)
        {
            if (IsAlive(list[i]))
                list[i].object->PostLoad(mode);
        }
    }
}
