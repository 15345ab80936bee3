/*
 * Offers ray queries against the physics scene in many overloads that all end in one of three
 * helpers: a yes-or-no test, a test that fills a hit record, and a query that returns an array of
 * hits. Overloads differ only in how they take the ray and in which arguments they fill in:
 * unlimited distance, the default raycast layers and the global trigger setting. The helpers make
 * the internal calls, and the description block registers each overload separately.
 */
#include "Managed/PlimoEngine/Physics/Physics.h"

#include "Managed/PlimoEngine/Core/NativeLayout.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"

#include <limits>

using brenic::Ref;

namespace PlimoEngine
{

namespace
{
// Used when the caller gives no distance. Infinity is a real float value that the engine receives
// like any other, so no separate flag for an unlimited ray is needed.
const float kUnbounded = std::numeric_limits<float>::infinity();
// Stands in for a missing trigger argument in the shorter overloads and leaves the choice to the
// global setting.
const QueryTriggerInteraction kUseGlobal = QueryTriggerInteraction::UseGlobal;
// Overloads without a layer mask use this one, so a change to the constant in Physics affects all
// of them together.
const int32_t kLayers = Physics::kDefaultRaycastLayers;

// The three internal calls; origin and direction go as the addresses of the caller's copies.
bool RaycastTest(Vector3& origin, Vector3& direction, float maxDistance, int32_t layerMask,
                 QueryTriggerInteraction triggers)
{
    // The enum is declared as a 32-bit integer in the function pointer and converted explicitly,
    // while the signature string keeps the managed enum's name. Order and types in the pointer
    // have to follow that string, since the compiler cannot compare the two.
    return PLIMO_ICALL("PlimoEngine.Physics::INTERNAL_CALL_Internal_RaycastTest(PlimoEngine.Vector3&,"
                       "PlimoEngine.Vector3&,System.Single,System.Int32,PlimoEngine.QueryTriggerInteraction)",
                       bool (*)(Vector3f*, Vector3f*, float, int32_t, int32_t))(
        AsNative<Vector3f>(origin), AsNative<Vector3f>(direction), maxDistance, layerMask, int32_t(triggers));
}

// As RaycastTest, with the hit record added between direction and distance. The record is the
// caller's own storage, written by the engine in place, so the return value should be checked
// before it is read.
bool RaycastHitTest(Vector3& origin, Vector3& direction, RaycastHit& hitInfo, float maxDistance,
                    int32_t layerMask, QueryTriggerInteraction triggers)
{
    // The managed method named in this string is Internal_Raycast, while the test without a hit
    // record is Internal_RaycastTest; the names are close, but the parameter lists differ.
    return PLIMO_ICALL("PlimoEngine.Physics::INTERNAL_CALL_Internal_Raycast(PlimoEngine.Vector3&,PlimoEngine."
                       "Vector3&,PlimoEngine.RaycastHit&,System.Single,System.Int32,PlimoEngine."
                       "QueryTriggerInteraction)",
                       bool (*)(Vector3f*, Vector3f*, ::RaycastHit*, float, int32_t, int32_t))(
        AsNative<Vector3f>(origin), AsNative<Vector3f>(direction), AsNative<::RaycastHit>(hitInfo),
        maxDistance, layerMask, int32_t(triggers));
}

// Unlike the two tests, this returns an object: the engine supplies the array, and the caller gets
// a typed reference to it.
Ref<Physics::HitArray> RaycastEvery(Vector3& origin, Vector3& direction, float maxDistance, int32_t layerMask,
                                    QueryTriggerInteraction triggers)
{
    System::Array* hits = PLIMO_ICALL(
        "PlimoEngine.Physics::INTERNAL_CALL_RaycastAll(PlimoEngine.Vector3&,PlimoEngine.Vector3&,"
        "System.Single,System.Int32,PlimoEngine.QueryTriggerInteraction)",
        System::Array * (*)(Vector3f*, Vector3f*, float, int32_t, int32_t))(
        AsNative<Vector3f>(origin), AsNative<Vector3f>(direction), maxDistance, layerMask, int32_t(triggers));
    // The internal call is declared to return the general System::Array, so the element type is
    // put back here. It must agree with what the engine allocates.
    return Ref<Physics::HitArray>::FromObject(hits);
}
} // namespace

// Origin and direction forms: straight to the internal call.

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask)
{
    // The vectors are by-value parameters, so the engine gets the addresses of this function's
    // copies and the caller's variables are never exposed.
    return RaycastTest(origin, direction, maxDistance, layerMask, kUseGlobal);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance)
{
    return RaycastTest(origin, direction, maxDistance, kLayers, kUseGlobal);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction)
{
    // Raycast(origin, direction) therefore means an infinite distance, the default layers and the
    // global trigger setting.
    return RaycastTest(origin, direction, kUnbounded, kLayers, kUseGlobal);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction queryTriggerInteraction)
{
    // The full form passes all its arguments on; the three above differ from it only in the
    // constants they supply.
    return RaycastTest(origin, direction, maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                      int32_t layerMask)
{
    // The hit forms repeat the same four-step pattern with hitInfo placed after the direction, and
    // its presence alone selects the other helper.
    return RaycastHitTest(origin, direction, hitInfo, maxDistance, layerMask, kUseGlobal);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance)
{
    return RaycastHitTest(origin, direction, hitInfo, maxDistance, kLayers, kUseGlobal);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo)
{
    return RaycastHitTest(origin, direction, hitInfo, kUnbounded, kLayers, kUseGlobal);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                      int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    return RaycastHitTest(origin, direction, hitInfo, maxDistance, layerMask, queryTriggerInteraction);
}

// Ray forms: the full form of each group reads the ray; the shorter ones fill in and call it.

bool Physics::Raycast(Ray ray, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction queryTriggerInteraction)
{
    // The helpers take non-const references because they need addresses, and a temporary returned
    // by a getter cannot bind to one. Hence the two named locals.
    Vector3 origin = ray.get_origin();
    Vector3 direction = ray.get_direction();
    return RaycastTest(origin, direction, maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::Raycast(Ray ray, float maxDistance, int32_t layerMask)
{
    // All four arguments must be given so that the call resolves to the full form. Without the
    // last one it would pick this very overload and recurse without end.
    return Raycast(ray, maxDistance, layerMask, kUseGlobal);
}

bool Physics::Raycast(Ray ray, float maxDistance)
{
    // For example, Raycast(ray, 10) becomes Raycast(ray, 10, kLayers, kUseGlobal), which unpacks
    // the ray and calls RaycastTest.
    return Raycast(ray, maxDistance, kLayers, kUseGlobal);
}

bool Physics::Raycast(Ray ray)
{
    return Raycast(ray, kUnbounded, kLayers, kUseGlobal);
}

bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction queryTriggerInteraction)
{
    // The ray is unpacked once, in this full form; the three shorter hit forms below pass it along
    // whole, together with the same hitInfo reference.
    Vector3 origin = ray.get_origin();
    Vector3 direction = ray.get_direction();
    return RaycastHitTest(origin, direction, hitInfo, maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask)
{
    return Raycast(ray, hitInfo, maxDistance, layerMask, kUseGlobal);
}

bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance)
{
    return Raycast(ray, hitInfo, maxDistance, kLayers, kUseGlobal);
}

bool Physics::Raycast(Ray ray, RaycastHit& hitInfo)
{
    // The hit record travels by reference through both calls, so the engine still writes into the
    // caller's variable.
    return Raycast(ray, hitInfo, kUnbounded, kLayers, kUseGlobal);
}

Ref<Physics::HitArray> Physics::RaycastAll(Ray ray, float maxDistance, int32_t layerMask,
                                           QueryTriggerInteraction queryTriggerInteraction)
{
    // Same unpacking as in Raycast, ending in the array query. The shorter ray forms again pass
    // all four arguments to avoid calling themselves.
    Vector3 origin = ray.get_origin();
    Vector3 direction = ray.get_direction();
    return RaycastEvery(origin, direction, maxDistance, layerMask, queryTriggerInteraction);
}

Ref<Physics::HitArray> Physics::RaycastAll(Ray ray, float maxDistance, int32_t layerMask)
{
    return RaycastAll(ray, maxDistance, layerMask, kUseGlobal);
}

Ref<Physics::HitArray> Physics::RaycastAll(Ray ray, float maxDistance)
{
    return RaycastAll(ray, maxDistance, kLayers, kUseGlobal);
}

Ref<Physics::HitArray> Physics::RaycastAll(Ray ray)
{
    return RaycastAll(ray, kUnbounded, kLayers, kUseGlobal);
}

Ref<Physics::HitArray> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                           int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    // These forms already have separate vectors, so each one calls the helper directly and no
    // overload depends on another.
    return RaycastEvery(origin, direction, maxDistance, layerMask, queryTriggerInteraction);
}

Ref<Physics::HitArray> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                           int32_t layerMask)
{
    return RaycastEvery(origin, direction, maxDistance, layerMask, kUseGlobal);
}

Ref<Physics::HitArray> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance)
{
    return RaycastEvery(origin, direction, maxDistance, kLayers, kUseGlobal);
}

Ref<Physics::HitArray> Physics::RaycastAll(Vector3 origin, Vector3 direction)
{
    return RaycastEvery(origin, direction, kUnbounded, kLayers, kUseGlobal);
}

bool Physics::Internal_Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                               int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    // Has the same parameters and effect as the longest Raycast overload with a hit record. It
    // exists under its own name and is registered under it below, so the two should stay in step.
    return RaycastHitTest(origin, direction, hitInfo, maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::Internal_RaycastTest(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                                   QueryTriggerInteraction queryTriggerInteraction)
{
    // The counterpart without a hit record, equal to the longest plain Raycast overload.
    return RaycastTest(origin, direction, maxDistance, layerMask, queryTriggerInteraction);
}

} // namespace PlimoEngine

using PlimoEngine::Physics;
using PlimoEngine::Ray;
using PlimoEngine::Vector3;

// Only the enum's identity is given here; the body lists no values.
PLIMO_DESCRIBE_ENUM(PlimoEngine::QueryTriggerInteraction, kPlimoEngineImage, "PlimoEngine",
                    "QueryTriggerInteraction")
{
}
PLIMO_DESCRIBE(Physics, kPlimoEngineImage, "PlimoEngine", "Physics")
{
    typedef PlimoEngine::QueryTriggerInteraction Q;
    // This block lies outside namespace PlimoEngine, where a bare RaycastHit would name the
    // engine's global struct. The local typedef makes the casts below refer to the managed one, as
    // the overloads do.
    typedef PlimoEngine::RaycastHit RaycastHit;
    typedef Physics::HitArray HitArray;
    // The name Raycast is overloaded, so its address is ambiguous until the cast states the
    // parameter list. All sixteen overloads share one managed name and are told apart by their
    // parameter types, so a new overload needs its own line here. The casts name plain function
    // pointers because the methods are static.
    d.Method("Raycast", static_cast<bool (*)(Vector3, Vector3, float, int32_t)>(&Physics::Raycast));
    d.Method("Raycast", static_cast<bool (*)(Vector3, Vector3, float)>(&Physics::Raycast));
    d.Method("Raycast", static_cast<bool (*)(Vector3, Vector3)>(&Physics::Raycast));
    d.Method("Raycast", static_cast<bool (*)(Vector3, Vector3, float, int32_t, Q)>(&Physics::Raycast));
    d.Method("Raycast",
             static_cast<bool (*)(Vector3, Vector3, RaycastHit&, float, int32_t)>(&Physics::Raycast));
    d.Method("Raycast", static_cast<bool (*)(Vector3, Vector3, RaycastHit&, float)>(&Physics::Raycast));
    d.Method("Raycast", static_cast<bool (*)(Vector3, Vector3, RaycastHit&)>(&Physics::Raycast));
    d.Method("Raycast",
             static_cast<bool (*)(Vector3, Vector3, RaycastHit&, float, int32_t, Q)>(&Physics::Raycast));
    d.Method("Raycast", static_cast<bool (*)(Ray, float, int32_t)>(&Physics::Raycast));
    d.Method("Raycast", static_cast<bool (*)(Ray, float)>(&Physics::Raycast));
    d.Method("Raycast", static_cast<bool (*)(Ray)>(&Physics::Raycast));
    d.Method("Raycast", static_cast<bool (*)(Ray, float, int32_t, Q)>(&Physics::Raycast));
    d.Method("Raycast", static_cast<bool (*)(Ray, RaycastHit&, float, int32_t)>(&Physics::Raycast));
    d.Method("Raycast", static_cast<bool (*)(Ray, RaycastHit&, float)>(&Physics::Raycast));
    d.Method("Raycast", static_cast<bool (*)(Ray, RaycastHit&)>(&Physics::Raycast));
    d.Method("Raycast", static_cast<bool (*)(Ray, RaycastHit&, float, int32_t, Q)>(&Physics::Raycast));
    // RaycastAll follows the same scheme with eight overloads, four taking a ray and four taking
    // separate vectors.
    d.Method("RaycastAll", static_cast<Ref<HitArray> (*)(Ray, float, int32_t)>(&Physics::RaycastAll));
    d.Method("RaycastAll", static_cast<Ref<HitArray> (*)(Ray, float)>(&Physics::RaycastAll));
    d.Method("RaycastAll", static_cast<Ref<HitArray> (*)(Ray)>(&Physics::RaycastAll));
    d.Method("RaycastAll", static_cast<Ref<HitArray> (*)(Ray, float, int32_t, Q)>(&Physics::RaycastAll));
    d.Method("RaycastAll",
             static_cast<Ref<HitArray> (*)(Vector3, Vector3, float, int32_t, Q)>(&Physics::RaycastAll));
    d.Method("RaycastAll",
             static_cast<Ref<HitArray> (*)(Vector3, Vector3, float, int32_t)>(&Physics::RaycastAll));
    d.Method("RaycastAll", static_cast<Ref<HitArray> (*)(Vector3, Vector3, float)>(&Physics::RaycastAll));
    d.Method("RaycastAll", static_cast<Ref<HitArray> (*)(Vector3, Vector3)>(&Physics::RaycastAll));
    // No cast is needed for these two, because each name has a single function behind it; adding
    // an overload would make the line ambiguous.
    d.Method("Internal_Raycast", &Physics::Internal_Raycast);
    d.Method("Internal_RaycastTest", &Physics::Internal_RaycastTest);
}
