#pragma once

#include "Runtime/Core/Containers/StlAllocator.h"

#include <cstdint>
#include <map>

class Behaviour;

// A behaviour's link in one manager list. The behaviour owns it; lists are circular around a head node,
// so unlinking needs no list and takes constant time.
struct BehaviourListNode
{
    BehaviourListNode* previous = nullptr;
    BehaviourListNode* next = nullptr;
    Behaviour* owner = nullptr;

    bool IsInList() const { return next != nullptr; }
    void RemoveFromList()
    {
        if (next == nullptr)
            return;
        previous->next = next;
        next->previous = previous;
        previous = next = nullptr;
    }
};

// Behaviours bucketed by execution order, called once per pass.
class BaseBehaviourManager
{
public:
    BaseBehaviourManager();
    virtual ~BaseBehaviourManager();
    virtual void Update() = 0;

    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    // Appends the node to the pending list of its execution order's bucket; linked nodes move.
    void Enlist(BehaviourListNode* node, int32_t executionOrder);
    void MergePending();

protected:
    template <void (Behaviour::*Operation)()>
    void CommonUpdate();

private:
    struct Bucket
    {
        BehaviourListNode* active;
        BehaviourListNode* pending;
    };
    typedef std::map<int32_t, Bucket, std::less<int32_t>,
                     stl_allocator<std::pair<const int32_t, Bucket>, kMemNewDelete, 16>>
        BucketMap;
    BucketMap m_Buckets;
};

class BehaviourManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};
class FixedBehaviourManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};
class LateBehaviourManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};
// Made and freed with the others; nothing registers with it and the loop never runs it.
class UpdateManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};

BehaviourManager& BehaviourManagerInstance();
FixedBehaviourManager& FixedBehaviourManagerInstance();
LateBehaviourManager& LateBehaviourManagerInstance();
