#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/RenderLoops/Lighting/CulledLight.h"

#include <cstdint>

class Camera;
class LightRegistry;
class SharedLightData;
struct CullingParameters;
struct CullResults;

// The lights a camera's culling starts from: the directional records, and per spot and point light its
// record and bounding sphere. Every record carries one reference, released by Release.
struct GatheredLights
{
    GatheredLights() = default;
    ~GatheredLights() { Release(); }
    GatheredLights(const GatheredLights&) = delete;
    GatheredLights& operator=(const GatheredLights&) = delete;
    void Release();

    dynamic_array<SharedLightData*> directional{kMemTempJobAlloc};
    dynamic_array<SharedLightData*> local{kMemTempJobAlloc};
    dynamic_array<Vector4f> spheres{kMemTempJobAlloc};
    // 1 for a local light with shadows at full strength.
    dynamic_array<uint8_t> shadowFlags{kMemTempJobAlloc};
};

// The camera's side of its light culling: planes, position and direction, clip distances, the quality
// level's shadow distance, the masks and the view-projection.
void FillLightCullingCamera(const Camera& camera, const CullingParameters& parameters, LightCullingCamera& out);
// Walks the registry in order (its pending transform changes applied first) and keeps the lights the
// camera can see by scene and culling mask.
void GatherLightsForCulling(LightRegistry& registry, const LightCullingCamera& camera, GatheredLights& out);
// The main directional light first, then the others in order.
void AddDirectionalCulledLights(SharedLightData* const* lights, size_t count, CulledLightList& list);
void FillLightCullingViewParams(const LightCullingCamera& camera, LightCullingViewParams& out);
// Runs the subscribers for spot, then point lights; their counts become the list's.
void InvokeExtraLightCallbacks(const LightCullingViewParams& view, CullResults* results, CulledLightList& extra);

// How far the sphere's centre lies outside the planes (0 inside all of them).
float SphereDistanceOutsidePlanes(const Vector4f& sphere, const Vector4f* planes, int count);
// The light's normalised screen rectangle per eye; bit e of the mask is set when eye e sees one.
void CalculateLightScreenRects(const LightCullingCamera& camera, const SharedLightData& light,
                               float rects[2][4], int& mask);
void FillLocalCulledLight(const LightCullingViewParams& view, const LightCullingCamera& camera,
                          const SharedLightData& light, const Vector4f& sphere, const float rects[2][4],
                          bool twoRects, bool visible, CulledLight& entry, float fade);

// Culls the gathered local lights against the camera in jobs of at least 16 lights and appends the
// visible, the subscribers' and the fading ones to the list once `done` completes. The gathered lights
// are taken over (left empty); the list and the subscribers' list must stay until the fence is done.
void ScheduleLocalLightCulling(const LightCullingViewParams& view, const LightCullingCamera& camera,
                               GatheredLights& gathered, const CulledLightList& extra, CulledLightList& list,
                               JobDoneFence& done);

// Everything a camera culling asks of the lights: gather, directional entries, view values, subscribers,
// the local lights' jobs on the results' light culling fence.
void CullLightsForCamera(const Camera& camera, CullResults& results);
