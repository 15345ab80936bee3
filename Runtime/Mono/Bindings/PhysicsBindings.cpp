/*
 * Answers ray casts asked for by scripts in three forms: all hits, one hit, or a plain yes or no.
 * Each entry point first turns the origin and direction into a unit-length ray, and gives an empty
 * or false answer without querying the scene if the direction is too short. The distance is then
 * made finite and the query runs. Where hits go back to the script, their native collider pointers
 * are replaced in place by wrappers as the last step.
 */
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Bindings/RaycastHitConversion.h"
#include "Runtime/Mono/ScriptingManager/ModuleScriptingClasses.h"
#include "Runtime/Physics/Colliders/Collider.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"

#include <cmath>
#include <cstring>
#include <limits>

// PlimoEngine.Physics: ray casts against the physics scene.

namespace
{
// Compared with the length itself, not with its square.
const float kMinimumDirectionLength = 1e-5f;

// The ray along the unit direction; false for a direction too short to have one. Axis directions and
// other exact unit vectors, which scripts pass most, are already what the division would give.
bool MakeRay(const Vector3f& origin, const Vector3f& direction, PhysicsRay& ray)
{
    const float squared = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
    ray.origin = origin;
    // A direction such as (0, 0, 1) gives exactly 1 and is passed on bit for bit. (0, 3, 4) gives
    // 25, so it takes the path below: length 5, direction (0, 0.6, 0.8).
    if (squared == 1.0f)
    {
        ray.direction = direction;
        return true;
    }
    const float length = std::sqrt(squared);
    // Written as a negated "greater than" so that a NaN length, for which every comparison is
    // false, is refused together with the short ones.
    if (!(length > kMinimumDirectionLength))
        return false;
    ray.direction = direction / length;
    return true;
}

// The scene is given finite distances: an unbounded cast reaches as far as a float goes.
float FiniteDistance(float maxDistance)
{
    // Only positive infinity is replaced; any other value, negative or NaN included, goes through
    // unchanged.
    return maxDistance == std::numeric_limits<float>::infinity() ? std::numeric_limits<float>::max()
                                                                 : maxDistance;
}
} // namespace

namespace Scripting
{
void ConvertHitColliderToWrapper(RaycastHit& hit)
{
    // The native pointer has to be read before the copy below overwrites it. Afterwards the field
    // holds a scripting object under the type of a native pointer, so it must not be dereferenced
    // as a collider or converted a second time.
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(hit.collider);
    std::memcpy(&hit.collider, &wrapper, sizeof(wrapper));
}
} // namespace Scripting

namespace PlimoBindings
{
ScriptingArrayPtr Physics_INTERNAL_CALL_RaycastAll(Vector3f* origin, Vector3f* direction, float maxDistance,
                                                   int32_t layerMask, int32_t triggers)
{
    ScriptingClassPtr hitClass = GetPhysicsScriptingClasses().raycastHit;
    PhysicsRay ray;
    if (!MakeRay(*origin, *direction, ray))
        return ScriptingArrayNew(hitClass, sizeof(RaycastHit), 0);
    // Bound by reference; the hits are copied into the managed array before any conversion, so the
    // query's own results keep their native pointers.
    const dynamic_array<RaycastHit>& hits = GetPhysicsQuery().RaycastAll(
        ray, FiniteDistance(maxDistance), layerMask, QueryTriggerInteraction(triggers));
    const int32_t count = int32_t(hits.size());
    ScriptingArrayPtr array = ScriptingArrayNew(hitClass, sizeof(RaycastHit), count);
    // An empty array has no element 0 whose address could be taken below.
    if (count == 0)
        return array;
    RaycastHit* elements =
        static_cast<RaycastHit*>(ScriptingArrayElementAddress(array, 0, sizeof(RaycastHit)));
    // A raw byte copy, which relies on the managed hit struct having the same size and layout as
    // the native RaycastHit.
    std::memcpy(static_cast<void*>(elements), hits.data(), size_t(count) * sizeof(RaycastHit));
    for (int32_t i = 0; i < count; ++i)
        Scripting::ConvertHitColliderToWrapper(elements[i]);
    return array;
}
PLIMO_REGISTER_BINDING(Physics, INTERNAL_CALL_RaycastAll, Physics_INTERNAL_CALL_RaycastAll)

bool Physics_INTERNAL_CALL_Internal_Raycast(Vector3f* origin, Vector3f* direction, RaycastHit* hit,
                                            float maxDistance, int32_t layerMask, int32_t triggers)
{
    PhysicsRay ray;
    if (!MakeRay(*origin, *direction, ray))
        return false;
    // The caller's struct may hold anything, so the query starts from a null collider. A direction
    // that is too short returns earlier and leaves the struct untouched.
    hit->collider = nullptr;
    if (!GetPhysicsQuery().Raycast(ray, FiniteDistance(maxDistance), *hit, layerMask,
                                   QueryTriggerInteraction(triggers)))
        return false;
    // Reached only on a hit; after a miss there is no collider to convert.
    Scripting::ConvertHitColliderToWrapper(*hit);
    return true;
}
PLIMO_REGISTER_BINDING(Physics, INTERNAL_CALL_Internal_Raycast, Physics_INTERNAL_CALL_Internal_Raycast)

bool Physics_INTERNAL_CALL_Internal_RaycastTest(Vector3f* origin, Vector3f* direction, float maxDistance,
                                                int32_t layerMask, int32_t triggers)
{
    PhysicsRay ray;
    if (!MakeRay(*origin, *direction, ray))
        return false;
    return GetPhysicsQuery().RaycastTest(ray, FiniteDistance(maxDistance), layerMask,
                                         QueryTriggerInteraction(triggers));
}
PLIMO_REGISTER_BINDING(Physics, INTERNAL_CALL_Internal_RaycastTest,
                       Physics_INTERNAL_CALL_Internal_RaycastTest)
} // namespace PlimoBindings
