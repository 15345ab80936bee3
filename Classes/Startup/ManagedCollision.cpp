/*
 * Builds a managed Collision from a native collision record. The record is first turned into a
 * view holding the impulse, relative velocity, other body and contact count; native objects are
 * then exchanged for their managed wrappers, and the contacts are written straight into a new
 * managed array.
 */
#include "Classes/Startup/ManagedCollision.h"

#include "Managed/PlimoEngine/Physics/CollisionRecords.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Physics/Module/ScriptCollision.h"

namespace
{
template <class T>
brenic::Ref<T> WrapperOf(void* native)
{
    return brenic::CastClass<T>(brenic::Ref<System::Object>::FromObject(
        Scripting::GetOrCreateScriptingWrapper(static_cast<::Object*>(native))));
}
} // namespace

// The contact array is filled through a cast to ScriptContactPoint, so both types must keep the
// same size and field layout.
static_assert(sizeof(PlimoEngine::ContactPoint) == sizeof(ScriptContactPoint));

void* MakeManagedCollision(const CollisionRecord& record)
{
    using PlimoEngine::Vector3;
    const ScriptCollisionView view = MakeScriptCollisionView(record);
    brenic::Ref<PlimoEngine::Collision> collision = brenic::New<PlimoEngine::Collision>();
    collision->m_Impulse = Vector3::New(view.impulse.x, view.impulse.y, view.impulse.z);
    collision->m_RelativeVelocity =
        Vector3::New(view.relativeVelocity.x, view.relativeVelocity.y, view.relativeVelocity.z);
    collision->m_Rigidbody = WrapperOf<PlimoEngine::Rigidbody>(view.otherRigidbody);
    collision->m_Collider = WrapperOf<PlimoEngine::Collider>(view.otherCollider);
    brenic::Ref<PlimoEngine::ContactArray> contacts =
        brenic::NewArrayOf<PlimoEngine::ContactPoint>(static_cast<int32_t>(view.contactCount));
    // With no contacts the collision still gets an array, of length zero.
    if (view.contactCount != 0)
        FillScriptContactPoints(record, reinterpret_cast<ScriptContactPoint*>(contacts->Data()));
    collision->m_Contacts = contacts;
    return collision.Get();
}
