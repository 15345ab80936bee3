/*
 * Hands out and takes back game objects through queues keyed by object name. Spawn takes the
 * oldest spare from the prefab's queue or falls back to Create, and Despawn files an object in the
 * queue for its current name. Spawn and Despawn need a pool in the scene, because they reach the
 * queues through get_Instance; Create does not.
 */
#include "Game/World/ObjectPool.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<ObjectPool> ObjectPool::instance;

void ObjectPool::Ctor()
{
    pools = brenic::New<QueueMap>();
}

Ref<ObjectPool> ObjectPool::get_Instance()
{
    if (PE::Object::op_Equality(instance, nullptr))
        instance = PE::Object::FindObjectOfType<ObjectPool>();
    return instance;
}

Ref<PE::GameObject> ObjectPool::Spawn(Ref<PE::GameObject> prefab, PE::Vector3 position, PE::Quaternion rotation)
{
    Ref<ObjectQueue> queue;
    // A queue stays in the map once it has been emptied, so finding one is not enough and the
    // count is checked too.
    if (get_Instance()->pools->TryGetValue(prefab->get_name(), queue) && queue->get_Count() > 0)
    {
        Ref<PE::GameObject> spare = queue->Dequeue();
        Ref<PE::Transform> transform = spare->get_transform();
        transform->set_position(position);
        transform->set_rotation(rotation);
        return spare;
    }
    return Create(prefab, position, rotation);
}

Ref<PE::GameObject> ObjectPool::Create(Ref<PE::GameObject> prefab, PE::Vector3 position, PE::Quaternion rotation)
{
    Ref<PE::GameObject> made = CastCopy<PE::GameObject>(
        PE::Object::Instantiate(Ref<PE::Object>(prefab), position, rotation));
    // Spawn looks up the prefab's name and Despawn the instance's, so the two must match for the
    // instance to be reused.
    made->set_name(prefab->get_name());
    return made;
}

void ObjectPool::Despawn(Ref<PE::GameObject> object)
{
    Ref<QueueMap> pools = get_Instance()->pools;
    Ref<System::String> name = object->get_name();
    Ref<ObjectQueue> queue;
    // The first object returned under a name creates the queue for that name.
    if (!pools->TryGetValue(name, queue))
    {
        queue = brenic::New<ObjectQueue>();
        pools->set_Item(name, queue);
    }
    queue->Enqueue(object);
}
} // namespace Marrowtide

using Marrowtide::ObjectPool;
PLIMO_DESCRIBE(ObjectPool, kMarrowtideImage, "", "ObjectPool")
{
    d.Field("pools", &ObjectPool::pools);
    d.StaticField("instance", &ObjectPool::instance);
    d.Method("get_Instance", &ObjectPool::get_Instance);
    d.Method("Spawn", &ObjectPool::Spawn);
    d.Method("Create", &ObjectPool::Create);
    d.Method("Despawn", &ObjectPool::Despawn);
}
