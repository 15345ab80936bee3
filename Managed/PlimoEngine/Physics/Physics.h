/*
 * Declares the scene's ray queries: Raycast answers whether something is hit and, in the forms
 * that take a RaycastHit reference, hands back the hit as well, while RaycastAll returns an array
 * of hits. Both families accept the line either as a Ray or as an origin and a direction. The two
 * private queries take every setting explicitly, one with a hit to fill and one without. The
 * queries are static, so no Physics object is needed to call them.
 */
#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Math/Ray.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/Describe.h" // PLIMO_DECLARE_ENUM

#include <cstdint>

// The scene's ray casts. The overloads differ only in the defaults they fill in: every layer but the
// one that ray casts ignore, an unbounded distance and the trigger choice of the physics settings.

namespace PlimoEngine
{
// Whether a query hits triggers: as the physics settings say, never, or always.
enum class QueryTriggerInteraction : int32_t
{
    UseGlobal = 0,
    Ignore = 1,
    Collide = 2,
};

class Physics : public System::Object
{
    PLIMO_CLASS(Physics, System::Object)
public:
    // Read as a bit mask, -5 is ~4, so every bit is set except bit 2: layer 2 is left out, while
    // layers 0, 1 and 3 to 31 are included.
    static constexpr int32_t kDefaultRaycastLayers = -5;

    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask);
    // The third argument is a distance, and an int passed here converts to float. A layer mask of
    // 256 given without a distance therefore means 256 units, not layer 8; a mask must follow an
    // explicit distance.
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance);
    static bool Raycast(Vector3 origin, Vector3 direction);
    // The enum is scoped, so a plain integer cannot select this form by accident.
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                        QueryTriggerInteraction queryTriggerInteraction);
    // The hit is a non-const reference, so the caller must supply a variable for it; the returned
    // bool still tells whether there was a hit.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                        int32_t layerMask);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                        int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);
    static bool Raycast(Ray ray, float maxDistance, int32_t layerMask);
    static bool Raycast(Ray ray, float maxDistance);
    static bool Raycast(Ray ray);
    static bool Raycast(Ray ray, float maxDistance, int32_t layerMask,
                        QueryTriggerInteraction queryTriggerInteraction);
    static bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask);
    static bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance);
    static bool Raycast(Ray ray, RaycastHit& hitInfo);
    static bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                        QueryTriggerInteraction queryTriggerInteraction);

    // A new array on every call, empty when nothing is hit.
    typedef brenic::Array<RaycastHit> HitArray;
    static brenic::Ref<HitArray> RaycastAll(Ray ray, float maxDistance, int32_t layerMask);
    static brenic::Ref<HitArray> RaycastAll(Ray ray, float maxDistance);
    static brenic::Ref<HitArray> RaycastAll(Ray ray);
    static brenic::Ref<HitArray> RaycastAll(Ray ray, float maxDistance, int32_t layerMask,
                                            QueryTriggerInteraction queryTriggerInteraction);
    static brenic::Ref<HitArray> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            int32_t layerMask,
                                            QueryTriggerInteraction queryTriggerInteraction);
    static brenic::Ref<HitArray> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            int32_t layerMask);
    static brenic::Ref<HitArray> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance);
    static brenic::Ref<HitArray> RaycastAll(Vector3 origin, Vector3 direction);

private:
    static bool Internal_Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                                 int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);
    static bool Internal_RaycastTest(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                                     QueryTriggerInteraction queryTriggerInteraction);

    // Lets the class description name the private queries as well.
    friend struct brenic::Describe<Physics>;
};
} // namespace PlimoEngine

PLIMO_DECLARE_ENUM(PlimoEngine::QueryTriggerInteraction)
