/*
 * Ties a collider component to one kit shape on a static actor and keeps the two in step. Loading,
 * enabling and the recreate message lead to CreateShape(); CreateActorAndShape() builds the pair
 * from a geometry, and ReleaseShape() takes it down. While the shape exists, message callbacks
 * push layer and transform changes into it. A null m_Shape is a normal state, in which queries
 * fall back to the transform or report no hit. The shape's filter data carries the layer, the
 * contact report bits and the collider's address.
 */
#include "Runtime/Physics/Colliders/Collider.h"

#include "Platform/PhysicsKit/PxGeometryQuery.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxRigidStatic.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Physics/Bodies/PhysicMaterial.h"
#include "Runtime/Physics/Colliders/ColliderTransfer.h"
#include "Runtime/Physics/Kit/PhysicsKitObjects.h"
#include "Runtime/Physics/Manager/PhysicsManager.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

PLIMO_REGISTER_CLASS(Collider, 56, .isAbstract = true, .flags1 = 1,
                     .initializer = &Collider::InitializeClass);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(Collider)

namespace
{
// 0x3FFFF is 262143, the limit named in the error message.
constexpr uint32_t kMaxKitShapes = 0x3FFFF;
constexpr uint32_t kStaticActorKind = 1;

// Message index 3 tests mask bit 0x8. The index is checked for being negative first, because a
// shift by a negative count is undefined.
bool InMask(uint32_t supportedMessages, const MessageDef& message)
{
    return message.IsFast() && message.messageIndex >= 0 &&
           (supportedMessages & (1u << (message.messageIndex % 32))) != 0;
}

void SetFilterAddress(physx::PxFilterData& data, const Collider& collider)
{
    // Widened to 64 bits so that the shift by 32 is valid for any pointer size. Address
    // 0x7F1234567890 gives word1 = 0x34567890 and word3 = 0x7F12; words 0 and 2 are left to the
    // callers.
    const uint64_t address = reinterpret_cast<uintptr_t>(&collider);
    data.word1 = static_cast<uint32_t>(address);
    data.word3 = static_cast<uint32_t>(address >> 32);
}

// Triggers take part in queries only; other shapes simulate as well.
void ApplyTriggerFlags(physx::PxShape& shape, bool trigger)
{
    // The low bits are simulation (1), scene query (2) and trigger (4); the kit does not accept
    // simulation and trigger together. Flags 0xB become 0xE for a trigger and 0xB again
    // afterwards, so the higher bits survive both ways.
    physx::PxShapeFlags flags = shape.getFlags();
    if (trigger)
        flags = physx::PxShapeFlags(static_cast<physx::PxU8>((flags & ~0x7u) | 0x6u), 0);
    else
        flags = physx::PxShapeFlags(static_cast<physx::PxU8>((flags & ~0x4u) | 0x3u), 0);
    shape.setFlags(flags);
}

physx::PxVec3 ToKit(const Vector3f& v)
{
    return physx::PxVec3(v.x, v.y, v.z);
}

Vector3f FromKit(const physx::PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

void OnLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<Collider*>(receiver)->RefreshLayerFilterData();
}

void OnForceRecreate(Object* receiver, int, MessageData&)
{
    Collider* collider = static_cast<Collider*>(receiver);
    const GameObject* gameObject = collider->GetGameObjectPtr();
    // RecreateShape() creates without asking, so this check keeps an inactive or disabled collider
    // from getting a shape.
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && collider->GetEnabled())
        collider->RecreateShape();
}

void OnTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Collider*>(receiver)->HandleTransformChanged(static_cast<uint32_t>(data.GetInt()));
}
} // namespace

// Stay is tested first because its value contains the bits of the other one and adds 0x800. The
// low eight bits are zero in each result, which leaves room for the layer in the same word.
uint32_t ColliderContactReportBits(uint32_t supportedMessages)
{
    if (InMask(supportedMessages, kOnCollisionStay))
        return 0x21C00;
    if (InMask(supportedMessages, kOnCollisionEnter) || InMask(supportedMessages, kOnCollisionExit))
        return 0x21400;
    return 0;
}

void Collider::InitializeClass()
{
    // The callbacks cast their receiver to Collider, so they may be registered for this type and
    // its derived types only.
    MessageDispatchTable& table = GetMessageHandler();
    table.RegisterClassCallback(GetClassTypeRecord(), kOnLayersChanged, &OnLayersChanged);
    table.RegisterClassCallback(GetClassTypeRecord(), kForceRecreateCollider, &OnForceRecreate);
    table.RegisterClassCallback(GetClassTypeRecord(), kOnTransformChanged, &OnTransformChanged);
}

Collider::Collider(MemLabelIdentifier label, ObjectCreationMode mode)
    : Component(label, mode), m_Shape(nullptr), m_IsTrigger(false), m_Enabled(true),
      m_IgnoredColliders(kMemPhysics), m_ContactOffset(0.0f)
{
    // Without a manager the offset stays 0, and CreateActorAndShape() then leaves the kit's own
    // contact offset in place.
    if (const PhysicsManager* manager = FindPhysicsManager())
        m_ContactOffset = manager->GetDefaultContactOffset();
}

Collider::~Collider()
{
    // A concrete kind has released its shape by now; the base's own release is what remains.
    if (m_Shape != nullptr)
        Collider::ReleaseShape();
    // Only empties the list; telling the other colliders is the work of OnWillDestroy().
    m_IgnoredColliders.clear();
}

Transform* Collider::GetTransformPtr() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransformComponent()) : nullptr;
}

void Collider::ResetDefaults()
{
    Super::ResetDefaults();
    ResetToDefaults();
}

void Collider::PostLoad(PostLoadMode mode)
{
    Component::PostLoad(mode);
    const GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !GetEnabled())
    {
        ReleaseShape();
        return;
    }
    // Loading into a collider that already has a shape: the material and the trigger state are
    // pushed into it again. SetMaterial() does this even for an unchanged ID.
    if (HasShape())
    {
        if (SupportsMaterial())
            SetMaterial(m_Material.GetInstanceID());
        SetIsTrigger(m_IsTrigger);
    }
    CreateShapeIfNeeded();
}

void Collider::OnWillDestroy()
{
    // The others forget this collider, each through its own setter.
    while (!m_IgnoredColliders.empty())
    {
        // Taken off the list before the call, so the loop ends whatever the other collider does.
        // The call edits the other's list, not this one, and removing from the back keeps the rest
        // sorted.
        Collider* other = m_IgnoredColliders.back();
        m_IgnoredColliders.pop_back();
        other->SetIgnoreCollision(*this, false);
    }
    Component::OnWillDestroy();
}

void Collider::Deactivate(int mode)
{
    // The trigger pairs are removed while the shape still exists.
    if (PhysicsManager* manager = FindPhysicsManager())
        manager->RemoveTriggerPairsOf(*this);
    ReleaseShape();
    Component::Deactivate(mode);
}

void Collider::SetEnabled(bool enabled)
{
    // An unchanged value must not rebuild the shape.
    if (m_Enabled == enabled)
        return;
    m_Enabled = enabled;
    if (!enabled)
        if (PhysicsManager* manager = FindPhysicsManager())
            manager->RemoveTriggerPairsOf(*this);
    // Serves both directions: after disabling, the shape is released and CreateShapeIfNeeded()
    // declines; after enabling, it makes one if the game object is active.
    ReleaseShape();
    CreateShapeIfNeeded();
}

void Collider::SetIsTrigger(bool trigger)
{
    // Stored even without a shape; CreateActorAndShape() applies it when one is made.
    m_IsTrigger = trigger;
    if (m_Shape != nullptr)
        ApplyTriggerFlags(*m_Shape, trigger);
}

Rigidbody* Collider::GetAttachedRigidbody() const
{
    // A static actor made here has null user data, so the result is null for it as well.
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
        return nullptr;
    return static_cast<Rigidbody*>(m_Shape->getActor()->userData);
}

physx::PxMaterial* Collider::ResolveKitMaterial() const
{
    // Falls back to the kit's default both when no material is set and when the set one has no kit
    // material yet.
    const PhysicMaterial* material = m_Material;
    if (material != nullptr && material->GetKitMaterial() != nullptr)
        return material->GetKitMaterial();
    return GetKitDefaultMaterial();
}

void Collider::CreateActorAndShape(const physx::PxGeometryHolder& geometry)
{
    // Without the SDK or a scene nothing is built and m_Shape stays null, so a later
    // CreateShapeIfNeeded() can try again.
    physx::PxPhysics* physics = GetPhysicsSDK();
    physx::PxScene* scene = GetPhysicsScene();
    if (physics == nullptr || scene == nullptr)
        return;
    if (physics->getNbShapes() >= kMaxKitShapes)
    {
        LogReport(
            kLogModeError, GetInstanceID(),
            "Could not create Collider. You cannot have more than 262143 Colliders enabled in total, "
            "including Tree Colliders. Try to disable some Colliders or merge adjacent Colliders together.");
        return;
    }
    physx::PxRigidStatic* actor = physics->createRigidStatic(physx::PxTransform());
    physx::PxMaterial* material = ResolveKitMaterial();
    // The shape is requested only if both actor and material exist. A null actor thus always means
    // a null shape, and the test below never calls attachShape() on a null actor.
    physx::PxShape* shape =
        actor != nullptr && material != nullptr ? physics->createShape(geometry, &material, 1) : nullptr;
    if (shape == nullptr || !actor->attachShape(*shape))
    {
        // Either object may exist without the other having succeeded, so each is released on its
        // own and m_Shape is left untouched.
        if (shape != nullptr)
            shape->release();
        if (actor != nullptr)
            actor->release();
        LogReport(
            kLogModeError, GetInstanceID(),
            "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?");
        return;
    }
    // Null marks an actor without a Rigidbody; GetAttachedRigidbody() and
    // SupportedMessagesChanged() rely on it.
    actor->userData = nullptr;
    m_Shape = shape;
    shape->userData = this;
    ApplyTriggerFlags(*shape, m_IsTrigger);

    const GameObject* gameObject = GetGameObjectPtr();
    physx::PxFilterData simulation;
    // Layer 5 with a collision enter handler gives 0x21400 | 5 = 0x21405. The mask keeps the layer
    // out of the report bits.
    simulation.word0 =
        (gameObject != nullptr ? ColliderContactReportBits(gameObject->GetSupportedMessages()) : 0) |
        (gameObject != nullptr ? (gameObject->GetLayer() & 0xFF) : 0);
    SetFilterAddress(simulation, *this);
    // Queries get the same layer, report bits and address; only word2 differs, as the actor kind
    // is for simulation.
    physx::PxFilterData query = simulation;
    simulation.word2 = kStaticActorKind;
    query.word2 = 0;
    shape->setSimulationFilterData(simulation);
    shape->setQueryFilterData(query);
    // Set before the contact offset, which the kit requires to be larger than the rest offset.
    shape->setRestOffset(0.0f);
    if (m_ContactOffset > 0.0f)
        shape->setContactOffset(m_ContactOffset);

    // The actor was created at the identity pose, so it is moved before it enters the scene and
    // never appears at the origin there.
    UpdateStaticActorPose();
    scene->addActor(*actor);
    // Needs m_Shape and its actor in place, as it returns at once without them.
    if (gameObject != nullptr)
        SupportedMessagesChanged(gameObject->GetSupportedMessages());
}

void Collider::ReleaseShape()
{
    if (m_Shape == nullptr)
        return;
    // The actor was made for this shape alone, so the actor is released with it; a shape is
    // released directly only when it has no actor. Clearing the pointer makes a second call
    // harmless.
    if (physx::PxRigidStatic* actor = m_Shape->getActor())
        actor->release();
    else
        m_Shape->release();
    m_Shape = nullptr;
}

// Does not check whether the collider is active or enabled; callers have to, as OnForceRecreate()
// does.
void Collider::RecreateShape()
{
    if (m_Shape != nullptr)
        ReleaseShape();
    CreateShape();
}

void Collider::CreateShapeIfNeeded()
{
    const GameObject* gameObject = GetGameObjectPtr();
    // An existing shape is kept, so repeated calls do not create a second one.
    if (m_Shape == nullptr && gameObject != nullptr && gameObject->IsActiveInHierarchy() && GetEnabled())
        CreateShape();
}

void Collider::SetStaticActorPose(const Vector3f& position, const Quaternionf& rotation)
{
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
        return;
    physx::PxTransform pose;
    pose.p = ToKit(position);
    pose.q.x = rotation.x;
    pose.q.y = rotation.y;
    pose.q.z = rotation.z;
    pose.q.w = rotation.w;
    m_Shape->getActor()->setGlobalPose(pose);
}

void Collider::UpdateStaticActorPose()
{
    // Without a transform the actor is placed at the origin with no rotation.
    Vector3f position(0, 0, 0);
    Quaternionf rotation = Quaternionf::Identity();
    if (const Transform* transform = GetTransformPtr())
        transform->GetPositionAndRotation(position, rotation);
    SetStaticActorPose(position, rotation);
}

// Reads the transform rather than the actor, so it also gives a pose when there is no shape.
void Collider::GetShapeWorldPose(Vector3f& position, Quaternionf& rotation) const
{
    position = Vector3f(0, 0, 0);
    rotation = Quaternionf::Identity();
    if (const Transform* transform = GetTransformPtr())
        transform->GetPositionAndRotation(position, rotation);
}

void Collider::HandleTransformChanged(uint32_t changeMask)
{
    if (m_Shape == nullptr)
        return;
    // Mask 0x9 applies the scale and then the pose, mask 0x1 the pose only. The pose is updated
    // for any mask, because the actor does not follow the transform by itself.
    if ((changeMask & 0x8u) != 0)
        ApplyScale();
    UpdateStaticActorPose();
}

void Collider::SupportedMessagesChanged(uint32_t mask)
{
    // Non-null user data means a body carries the shape; the update here is for static actors
    // only.
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr || m_Shape->getActor()->userData != nullptr)
        return;
    if (InMask(mask, kOnTriggerStay))
        if (PhysicsManager* manager = FindPhysicsManager())
            manager->AddTriggerPairsToStaySet(*this);
    physx::PxFilterData data = m_Shape->getSimulationFilterData();
    // Replaces the report bits and keeps the layer: 0x21405 becomes 0x21C05 once a collision stay
    // handler appears.
    data.word0 = ColliderContactReportBits(mask) | (data.word0 & 0xFF);
    m_Shape->setSimulationFilterData(data);
}

void Collider::RefreshLayerFilterData()
{
    if (m_Shape == nullptr)
        return;
    const GameObject* gameObject = GetGameObjectPtr();
    const uint32_t layer = gameObject != nullptr ? gameObject->GetLayer() & 0xFF : 0;
    physx::PxFilterData simulation = m_Shape->getSimulationFilterData();
    // The counterpart of SupportedMessagesChanged(): the layer byte is replaced and the report
    // bits stay, so 0x21405 moved to layer 9 becomes 0x21409.
    simulation.word0 = (simulation.word0 & ~0xFFu) | layer;
    SetFilterAddress(simulation, *this);
    physx::PxFilterData query = m_Shape->getQueryFilterData();
    // Word 2 is left out on purpose of the copy, since the actor kind belongs to the simulation
    // data alone.
    query.word0 = simulation.word0;
    query.word1 = simulation.word1;
    query.word3 = simulation.word3;
    m_Shape->setSimulationFilterData(simulation);
    m_Shape->setQueryFilterData(query);
}

AABB Collider::GetWorldBounds() const
{
    if (m_Shape == nullptr)
    {
        // Without a shape the bounds are a box of zero size at the transform's position.
        const Transform* transform = GetTransformPtr();
        return AABB(transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    }
    const physx::PxBounds3 bounds =
        physx::PxGeometryQuery::getWorldBounds(m_Shape->getGeometry(), physx::PxShapeGlobalPose(*m_Shape));
    const Vector3f min = FromKit(bounds.minimum);
    const Vector3f max = FromKit(bounds.maximum);
    // AABB takes a centre and half sizes: a minimum of 0 and a maximum of 4 give centre 2 and
    // extent 2.
    return AABB((max + min) * 0.5f, (max - min) * 0.5f);
}

void Collider::SetContactOffset(float offset)
{
    // Without a shape the call has no effect, and the offset is not stored either.
    if (m_Shape == nullptr)
        return;
    if (offset <= 0.0f)
    {
        LogReport(kLogModeError, GetInstanceID(), "Contact offset must be greater than zero");
        return;
    }
    m_ContactOffset = offset;
    m_Shape->setContactOffset(offset);
}

PhysicMaterial* Collider::GetMaterial() const
{
    return m_Material;
}

void Collider::SetMaterial(int32_t materialInstanceID)
{
    if (!SupportsMaterial())
        LogReport(kLogModeError, GetInstanceID(),
                  "Setting the Material property is not supported for Colliders of type %s.",
                  GetTypeRecord()->className);
    if (m_Material.GetInstanceID() != materialInstanceID)
        m_Material.SetInstanceID(materialInstanceID);
    // Runs even if the ID did not change, because the kit material behind it may have been created
    // since the last call.
    if (m_Shape != nullptr)
        if (physx::PxMaterial* material = ResolveKitMaterial())
            m_Shape->setMaterials(&material, 1);
}

Vector3f Collider::ClosestPointOnBounds(const Vector3f& position, float* squaredDistance) const
{
    if (m_Shape == nullptr)
    {
        const Vector3f at =
            GetTransformPtr() != nullptr ? GetTransformPtr()->GetPosition() : Vector3f(0, 0, 0);
        if (squaredDistance != nullptr)
            *squaredDistance = SqrMagnitude(at - position);
        return at;
    }
    const physx::PxBounds3 box =
        physx::PxGeometryQuery::getWorldBounds(m_Shape->getGeometry(), physx::PxShapeGlobalPose(*m_Shape));
    const Vector3f centre = (FromKit(box.maximum) + FromKit(box.minimum)) * 0.5f;
    const Vector3f extent = (FromKit(box.maximum) - FromKit(box.minimum)) * 0.5f;
    Vector3f offset = position - centre;
    // Each axis is clamped to the box, and what was cut off adds to the squared distance. For a
    // box of half size 1 at the origin and the point (3, 0, 0) the offset becomes 1 and the sum 4.
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float clamped = std::clamp(offset[axis], -extent[axis], extent[axis]);
        sum += (offset[axis] - clamped) * (offset[axis] - clamped);
        offset[axis] = clamped;
    }
    if (squaredDistance != nullptr)
        *squaredDistance = sum;
    // A sum of 0 means the point is inside or on the box. It is then returned as given, without
    // the rounding of centre + offset.
    return sum != 0.0f ? centre + offset : position;
}

bool Collider::Raycast(const PhysicsRay& ray, RaycastHit& hit, float maxDistance) const
{
    if (m_Shape == nullptr)
        return false;
    // The kit needs a finite length, so positive infinity becomes the largest float.
    const float reach = std::isinf(maxDistance) && maxDistance > 0 ? FLT_MAX : maxDistance;
    physx::PxGeomRaycastHit found;
    // A hit at distance 0, as for a ray that starts inside a solid shape, counts as a miss. The
    // hit structure is not touched on a miss.
    if (!physx::PxGeometryQuery::raycast(ToKit(ray.origin), ToKit(ray.direction), m_Shape->getGeometry(),
                                         physx::PxShapeGlobalPose(*m_Shape), reach, found) ||
        !(found.distance > 0.0f))
        return false;
    hit.point = FromKit(found.position);
    hit.normal = FromKit(found.normal);
    hit.distance = found.distance;
    hit.faceID = found.faceIndex;
    hit.uv = Vector2f(0, 0);
    hit.collider = const_cast<Collider*>(this);
    return true;
}

// Changes this collider's list only. A pair needs the call on both sides, since OnWillDestroy()
// finds the others through its own list.
void Collider::SetIgnoreCollision(Collider& other, bool ignore)
{
    if (&other == this)
        return;
    // The filter words stay the same; writing them again makes the kit reconsider the shape's
    // pairs.
    if (m_Shape != nullptr)
        m_Shape->setSimulationFilterData(m_Shape->getSimulationFilterData());
    // The list is sorted by address without duplicates. The search gives both the match and the
    // place to insert, which keeps the order that the binary search in IsIgnoringCollisionWith()
    // depends on.
    Collider** at = std::lower_bound(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), &other);
    const bool present = at != m_IgnoredColliders.end() && *at == &other;
    if (ignore && !present)
        m_IgnoredColliders.insert(at, &other);
    else if (!ignore && present)
        m_IgnoredColliders.erase(at);
}

bool Collider::IsIgnoringCollisionWith(const Collider& other) const
{
    return std::binary_search(m_IgnoredColliders.begin(), m_IgnoredColliders.end(),
                              const_cast<Collider*>(&other));
}
