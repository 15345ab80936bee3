/*
 * Sorts objects into sixteen queues by class and runs their PostLoad one queue after another, from
 * 0 to 15. Add picks the queue through QueueForClass, which asks the override list first and then
 * compares against class records cached from the type registry. The consistency and PostLoad
 * passes find objects by instance ID, so objects that are not in the ID map yet must go through
 * RegisterAllInInstanceIDMap before them. Script order comes from an installed query, and the
 * order of other classes from the override list.
 */
#include "Runtime/SceneGraph/Objects/PostLoadQueue.h"

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace
{
// Classes the queue order names. A class that is not part of the build keeps the empty record, whose
// range matches nothing.
struct QueueClasses
{
    const TypeRecord* transform;
    const TypeRecord* monoBehaviour;
    const TypeRecord* gameObject;
    const TypeRecord* terrainData;
    const TypeRecord* animator;
    const TypeRecord* component;
    const TypeRecord* gameManager;
    const TypeRecord* material;
    const TypeRecord* shader;
    const TypeRecord* texture;
};

// Its address also differs from that of every registered record, so the == tests fail for it just
// as the range tests do, and no caller needs a null check.
const TypeRecord s_AbsentClass;
QueueClasses s_Classes;
// The registry's class count when the records were looked up: start-up (and tests) add classes later.
// Queues are filled on the loading thread too, so the look-up is guarded.
std::atomic<uint32_t> s_ClassesResolvedFor{0};
Mutex s_ClassesMutex;

// A record that is found by name but not registered counts as absent too.
const TypeRecord* FindClass(TypeRegistry& registry, const char* name)
{
    const TypeRecord* type = registry.FindTypeByName(name);
    return type != nullptr && type->IsRegistered() ? type : &s_AbsentClass;
}

// The cache is keyed by the class count: records resolved at 40 classes are looked up again once
// the registry reports 41. The acquire load pairs with the release store at the end, so a thread
// that reads the matching count also sees the records written before it. A count of 0 never takes
// the short way, because the counter starts at 0 while the records are still null.
const QueueClasses& GetQueueClasses()
{
    TypeRegistry* registry = GetTypeRegistryIfExists();
    const uint32_t count = registry != nullptr ? registry->GetRuntimeTypeCount() : 0;
    if (count == s_ClassesResolvedFor.load(std::memory_order_acquire) && count != 0)
        return s_Classes;
    // The count is compared again under the lock, since another thread may have finished the same
    // look-up while this one waited.
    Mutex::AutoLock lock(s_ClassesMutex);
    if (registry == nullptr || count == 0)
    {
        const TypeRecord* absent = &s_AbsentClass;
        s_Classes = {absent, absent, absent, absent, absent, absent, absent, absent, absent, absent};
    }
    else if (count != s_ClassesResolvedFor.load(std::memory_order_relaxed))
    {
        s_Classes.transform = FindClass(*registry, "Transform");
        s_Classes.monoBehaviour = FindClass(*registry, "MonoBehaviour");
        s_Classes.gameObject = FindClass(*registry, "GameObject");
        s_Classes.terrainData = FindClass(*registry, "TerrainData");
        s_Classes.animator = FindClass(*registry, "Animator");
        s_Classes.component = FindClass(*registry, "Component");
        s_Classes.gameManager = FindClass(*registry, "GameManager");
        s_Classes.material = FindClass(*registry, "Material");
        s_Classes.shader = FindClass(*registry, "Shader");
        s_Classes.texture = FindClass(*registry, "Texture");
    }
    // Stored last: publishing the count earlier would let another thread take the short way to
    // records that are not filled in yet.
    s_ClassesResolvedFor.store(count, std::memory_order_release);
    return s_Classes;
}

// Overrides are rare (navigation agents), so a short list beats a table per type index.
struct ClassOrderEntry
{
    const TypeRecord* type;
    ClassExecutionOrder order;
};
dynamic_array<ClassOrderEntry>& GetClassOrders()
{
    static dynamic_array<ClassOrderEntry> orders(kMemManager);
    return orders;
}
ScriptExecutionOrderQuery s_ScriptOrderQuery = nullptr;

int32_t ItemExecutionOrder(const PostLoadQueue::Item& item)
{
    return GetObjectExecutionOrder(item.instanceID, item.type);
}
} // namespace

// An existing entry is changed in place, so a type has at most one entry and the first match in
// GetClassExecutionOrder is the only one.
void SetClassExecutionOrder(const TypeRecord* type, int32_t queueOverride, int32_t executionOrder)
{
    dynamic_array<ClassOrderEntry>& orders = GetClassOrders();
    for (ClassOrderEntry& entry : orders)
    {
        if (entry.type == type)
        {
            entry.order.queueOverride = queueOverride;
            entry.order.executionOrder = executionOrder;
            return;
        }
    }
    ClassOrderEntry entry;
    entry.type = type;
    entry.order.queueOverride = queueOverride;
    entry.order.executionOrder = executionOrder;
    orders.push_back(entry);
}

// An unlisted type gets the defaults: no queue override and execution order 0.
ClassExecutionOrder GetClassExecutionOrder(const TypeRecord* type)
{
    for (const ClassOrderEntry& entry : GetClassOrders())
    {
        if (entry.type == type)
            return entry.order;
    }
    return ClassExecutionOrder();
}

void ClearClassExecutionOrders()
{
    GetClassOrders().clear_dealloc();
}

void SetScriptExecutionOrderQuery(ScriptExecutionOrderQuery query)
{
    s_ScriptOrderQuery = query;
}

// The live object's own type decides whether the script query is asked; the type argument serves
// only the class table. An ID that resolves to nothing therefore gets the table's order, even for
// a script class.
int32_t GetObjectExecutionOrder(int32_t instanceID, const TypeRecord* type)
{
    Object* object = Object::IDToPointer(instanceID);
    if (object != nullptr && object->GetTypeRecord() == GetQueueClasses().monoBehaviour)
        return s_ScriptOrderQuery != nullptr ? s_ScriptOrderQuery(object) : 0;
    return GetClassExecutionOrder(type).executionOrder;
}

PostLoadQueue::PostLoadQueue(MemLabelIdentifier label)
{
    for (auto& queue : m_Queues)
        queue.set_memory_label(label);
}

// The order of the tests matters. Transform, script and animator are tested before component, so a
// class that also derives from component gets 2, 15 or 13 and not 12. Tests with == take the exact
// class only: a class derived from material does not get 5 but goes on to the later tests, and to
// 7 if none fits.
int PostLoadQueue::QueueForClass(const TypeRecord* type)
{
    const ClassExecutionOrder order = GetClassExecutionOrder(type);
    // Only 0 to 15 count as an override: 11 is returned as it is, while 16 or -1 falls through to
    // the class tests.
    if (order.queueOverride != ClassExecutionOrder::kNoQueueOverride && order.queueOverride >= 0 &&
        order.queueOverride < kQueueCount)
        return order.queueOverride;

    const QueueClasses& classes = GetQueueClasses();
    if (type->IsDerivedFrom(classes.transform))
        return 2;
    if (type == classes.monoBehaviour)
        return 15;
    if (type == classes.gameObject)
        return 1;
    if (type == classes.terrainData)
        return 6;
    if (type == classes.animator)
        return 13;
    if (type->IsDerivedFrom(classes.component))
        return 12;
    if (type->IsDerivedFrom(classes.gameManager))
        return 0;
    if (type == classes.material)
        return 5;
    if (type == classes.shader)
        return 4;
    if (type->IsDerivedFrom(classes.texture))
        return 3;
    return 7;
}

// The split by class is not known beforehand, so each of these queues gets room for all n: one
// that holds 3 items and is given n = 10 reserves 13.
void PostLoadQueue::Reserve(size_t n)
{
    for (int i = 1; i < kQueueCount; ++i)
        m_Queues[i].reserve(m_Queues[i].size() + n);
}

// The ID and type are copied into the item, so sorting and later look-ups need not touch the
// object, which may be gone by then.
void PostLoadQueue::Add(Object* object)
{
    const TypeRecord* type = object->GetTypeRecord();
    m_Queues[QueueForClass(type)].push_back({object, object->GetInstanceID(), type});
}

size_t PostLoadQueue::GetTotalCount() const
{
    size_t total = 0;
    for (const auto& queue : m_Queues)
        total += queue.size();
    return total;
}

// Uses the stored pointers, so it has to run while every queued object is still alive. The lock is
// taken once around all queues, which is why the variant without locking is called inside.
void PostLoadQueue::RegisterAllInInstanceIDMap()
{
    Object::LockInstanceIDMap();
    for (auto& queue : m_Queues)
    {
        for (const Item& item : queue)
            Object::RegisterInstanceIDNoLock(item.object);
    }
    Object::UnlockInstanceIDMap();
}

// The size is read again on each pass and items are reached by index, so items appended to this
// queue during a PostLoad are run as well and a reallocation does no harm to the loop.
void PostLoadQueue::Run(dynamic_array<Item>& queue, PostLoadMode mode)
{
    // By ID, not by the stored pointer: an earlier PostLoad may have destroyed a later object.
    for (size_t i = 0; i < queue.size(); ++i)
    {
        Object* object = Object::IDToPointer(queue[i].instanceID);
        if (object != nullptr)
            object->PostLoad(mode);
    }
}

void PostLoadQueue::CheckConsistencyAll()
{
    for (auto& queue : m_Queues)
    {
        for (size_t i = 0; i < queue.size(); ++i)
        {
            if (Object* object = Object::IDToPointer(queue[i].instanceID))
                object->CheckConsistency();
        }
    }
}

void PostLoadQueue::PostLoadByInstanceID(PostLoadMode mode)
{
    for (int i = 0; i < kQueueCount; ++i)
    {
        dynamic_array<Item>& queue = m_Queues[i];
        // Each queue is sorted just before it runs, so items that earlier queues added to it are
        // sorted in too. IDs 30, -4 and 12 run as -4, 12, 30.
        std::sort(queue.begin(), queue.end(), &InstanceIDLess);
        if (i == 1)
        {
            // The value returned here is put back after the queue, so the restriction ends with
            // the game objects.
            const uint32_t previous = SetDisallowedCallsMask(kDisallowSendMessageToGameObject);
            Run(queue, mode);
            SetDisallowedCallsMask(previous);
        }
        else
            Run(queue, mode);
    }
}

// Equal orders fall back to the higher ID first. Items (order 0, ID 12), (order -5, ID 3) and
// (order 0, ID 20) come out as 3, 20, 12.
bool PostLoadQueue::ScriptOrderLess(const Item& a, const Item& b)
{
    const int32_t orderA = ItemExecutionOrder(a);
    const int32_t orderB = ItemExecutionOrder(b);
    if (orderA != orderB)
        return orderA < orderB;
    return a.instanceID > b.instanceID;
}

// Only the last queue is sorted, and before any queue runs: scripts added by a PostLoad in an
// earlier queue stay behind the sorted ones in insertion order. A class sent to this queue by an
// override is sorted along with the scripts, by its class order.
void PostLoadQueue::PostLoadInOrder(PostLoadMode mode)
{
    dynamic_array<Item>& scripts = m_Queues[kQueueCount - 1];
    if (scripts.size() > 1)
    {
        // Each order is looked up once, not once per comparison.
        dynamic_array<std::pair<int32_t, Item>> keyed(kMemTempAlloc);
        keyed.reserve(scripts.size());
        for (const Item& item : scripts)
            keyed.push_back(std::make_pair(ItemExecutionOrder(item), item));
        // The same rule as ScriptOrderLess, applied to the looked-up keys; the two have to stay in
        // agreement.
        std::sort(keyed.begin(), keyed.end(),
                  [](const std::pair<int32_t, Item>& a, const std::pair<int32_t, Item>& b)
                  {
                      if (a.first != b.first)
                          return a.first < b.first;
                      return a.second.instanceID > b.second.instanceID;
                  });
        for (size_t i = 0; i < keyed.size(); ++i)
            scripts[i] = keyed[i].second;
    }
    for (auto& queue : m_Queues)
        Run(queue, mode);
}
