#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/SceneGraph/Objects/PostLoadMode.h"

#include <cstdint>

class Object;
struct TypeRecord;

// Per-class queue override and execution order. The scripting layer owns the real table; until it
// exists the modules that need an override (navigation agents) set it here.
struct ClassExecutionOrder
{
    enum
    {
        kNoQueueOverride = 16
    };
    int32_t queueOverride = kNoQueueOverride;
    int32_t executionOrder = 0;
};

void SetClassExecutionOrder(const TypeRecord* type, int32_t queueOverride, int32_t executionOrder);
ClassExecutionOrder GetClassExecutionOrder(const TypeRecord* type);
void ClearClassExecutionOrders();
// The execution order of a script component's script (0 without a script cache); installed by the
// scripting bridge.
typedef int32_t (*ScriptExecutionOrderQuery)(Object* behaviour);
void SetScriptExecutionOrderQuery(ScriptExecutionOrderQuery query);
// A script component's script order, else the class table's order for the class.
int32_t GetObjectExecutionOrder(int32_t instanceID, const TypeRecord* type);

// Objects that become live together (read from files, cloned, activated) get their PostLoad in class
// order: managers, game objects, transforms, assets, components, scripts. A short-lived value filled
// on any thread and run on the main thread.
class PostLoadQueue
{
public:
    enum
    {
        kQueueCount = 16
    };

    struct Item
    {
        Object* object;
        int32_t instanceID;
        const TypeRecord* type;
    };

    explicit PostLoadQueue(MemLabelIdentifier label);

    PostLoadQueue(const PostLoadQueue&) = delete;
    PostLoadQueue& operator=(const PostLoadQueue&) = delete;

    static int QueueForClass(const TypeRecord* type);

    // Room for n items in queues 1..15; the managers' queue grows on demand.
    void Reserve(size_t n);
    void Add(Object* object);
    // Objects produced by a load are not in the instance-ID map yet.
    void RegisterAllInInstanceIDMap();
    // After reading, before any PostLoad: every object repairs what its data left inconsistent
    // (queue order; objects destroyed by an earlier repair are skipped).
    void CheckConsistencyAll();
    // After loading: each queue by ascending instance ID; SendMessage is refused during the game
    // objects' queue.
    void PostLoadByInstanceID(PostLoadMode mode);
    // Activation and cloning: insertion order, scripts by execution order.
    void PostLoadInOrder(PostLoadMode mode);

    static bool InstanceIDLess(const Item& a, const Item& b) { return a.instanceID < b.instanceID; }
    static bool ScriptOrderLess(const Item& a, const Item& b);

    size_t GetCount(int queue) const { return m_Queues[queue].size(); }
    const Item& GetItem(int queue, size_t index) const { return m_Queues[queue][index]; }
    size_t GetTotalCount() const;

private:
    void Run(dynamic_array<Item>& queue, PostLoadMode mode);

    dynamic_array<Item> m_Queues[kQueueCount];
};
