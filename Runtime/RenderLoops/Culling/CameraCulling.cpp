/*
 * Turns one camera's state into lists of visible renderers, lights and shadow casters held in a
 * CullResults. The Cull entry points build a request and hand it to CullWithRequest, which runs
 * the pre-cull callbacks, prepares planes and LOD data, gathers the renderer arrays and then
 * schedules the culling jobs. Later steps read what earlier ones left in the results, so their
 * order matters: parameters come first, then sources and LODs, then the replacement shader, then
 * the shadow input. Fences in the results mark where callbacks must wait for jobs. Hooks set from
 * outside supply the pre-cull call and the trees, and both may be absent.
 */
#include "Runtime/RenderLoops/Culling/CameraCulling.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Culling/CullingGroupJobs.h"
#include "Runtime/Cameras/Culling/CullingJobs.h"
#include "Runtime/Cameras/Culling/ShadowCullInput.h"
#include "Runtime/Cameras/LOD/LODGroupRegistry.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Cameras/Renderers/RendererUpdateManager.h"
#include "Runtime/Cameras/Renderers/SceneRendererList.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/ITerrainManager.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Culling/PostCulling.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Shadows/LightCasterCulling.h"
#include "Runtime/RenderLoops/Shadows/ShadowCullInputSetup.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/ShaderProperties/ShaderTagRegistry.h"

#include <algorithm>
#include <cmath>

namespace
{
CameraPreCullSender s_PreCullSender = nullptr;
TreeCullingCollector s_TreeCullingCollector = nullptr;
// The literal is 64 bits wide because shifting a 32-bit int by 63 would be undefined.
const uint64_t kEveryScene = 1ull << 63;

// The culling-now mark of a camera, cleared on every way out.
class CullingNowScope
{
public:
    // Sets the mark without looking at its old state, and the destructor writes false instead of
    // the earlier value. CullWithRequest therefore tests IsCulling before it creates one.
    explicit CullingNowScope(Camera& camera) : m_Camera(camera) { m_Camera.SetCulling(true); }
    ~CullingNowScope() { m_Camera.SetCulling(false); }
    CullingNowScope(const CullingNowScope&) = delete;
    CullingNowScope& operator=(const CullingNowScope&) = delete;

private:
    Camera& m_Camera;
};

// Additions and removals of renderers wait while the culling reads the scene's arrays.
class SceneWalkScope
{
public:
    SceneWalkScope() { GetSceneRendererList().SetIterating(true); }
    ~SceneWalkScope() { GetSceneRendererList().SetIterating(false); }
    SceneWalkScope(const SceneWalkScope&) = delete;
    SceneWalkScope& operator=(const SceneWalkScope&) = delete;
};

// Reads the replacement shader and tag from the results, not from the request, so it must run
// after CullWithRequest has settled them. Shadows reach no further than the camera sees: a far
// clip of 50 with a shadow distance of 150 gives 50, a far clip of 1000 gives 150.
void FillCameraShadowCullInput(const Camera& camera, const CullingRequest& request, CullResults& results)
{
    // Keeps its default values when no quality hook is installed.
    ShadowQualityValues quality;
    const LightingServices& lighting = GetLightingServices();
    if (lighting.currentShadowQuality != nullptr)
        quality = lighting.currentShadowQuality();
    // Allocated on first use only; a results object that already has an input gets it overwritten.
    if (results.shadowCullInput == nullptr)
        results.shadowCullInput = PLIMO_NEW(ShadowCullInput, kMemTempJobAlloc)();
    FillShadowCullInput(camera, results.replacementShader, results.replacementTag, results.parameters,
                        (request.flags & kCullStereo) != 0, quality.shadowProjection,
                        *results.shadowCullInput, std::min(camera.GetFarClipPlane(), quality.shadowDistance));
}

// Runs twice in a culling: before the bounds are read as sources, and again after the will-render
// callbacks, which may have moved renderers.
void UpdateRendererBounds()
{
    if (RendererUpdateManager* manager = GetRendererUpdateManager())
        manager->UpdateAllBounds(GetSceneRendererList());
}

// The sources hold raw pointers into the scene's, the camera's and the results' arrays. None of
// these may grow or be reallocated until the culling has finished reading them.
void FillRendererSources(Camera& camera, CullResults& results)
{
    SceneRendererList& scene = GetSceneRendererList();
    CullingRendererSource* sources = results.parameters.rendererSources;
    sources[kStaticSceneSource] = {scene.GetBounds(), scene.GetNodes(), scene.GetStaticCount()};
    sources[kDynamicSceneSource] = {scene.GetDynamicBounds(), scene.GetDynamicNodes(),
                                    scene.GetDynamicCount()};
    sources[kGlobalIntermediateSource] = {scene.GetIntermediateBounds().data(),
                                          scene.GetIntermediateNodes().data(),
                                          scene.GetIntermediateNodes().size()};
    IntermediateRendererList& own = camera.GetIntermediateRenderers();
    sources[kCameraIntermediateSource] = {own.bounds.data(), own.nodes.data(), own.nodes.size()};
    // Cleared even when no collector runs, so that reused results do not show the trees of an
    // earlier culling.
    results.terrainNodes.clear();
    results.terrainBounds.clear();
    // Trees drawn by this culling's terrain pass only.
    if (s_TreeCullingCollector != nullptr && results.parameters.cullingMask != 0)
        s_TreeCullingCollector(camera, results.terrainNodes, results.terrainBounds);
    // Pointers are taken only now, because filling the arrays may have moved their storage.
    sources[kTerrainSource] = {results.terrainBounds.data(), results.terrainNodes.data(),
                               results.terrainNodes.size()};
    for (int k = 0; k < kRendererSourceCount; ++k)
    {
        VisibleIndexList& list = results.visibleLists[k];
        list.size = 0;
        // Room for the worst case, where every renderer of the source is visible: 1000 renderers
        // get 1000 indices, or 4000 bytes. An empty source gets no allocation.
        list.capacity = int32_t(sources[k].count);
        if (sources[k].count > 0)
            list.indices = static_cast<int32_t*>(
                AllocateWithLabel(sizeof(int32_t) * sources[k].count, 16, kMemTempJobAlloc));
    }
}

void FillLODResults(CullResults& results, const Camera& camera)
{
    const CullingTimeSource& time = GetCullingTimeSource();
    // Without a time hook both clocks read 0.
    const double realtime = time.realtimeSinceStartup != nullptr ? time.realtimeSinceStartup() : 0.0;
    const float deltaTime = time.deltaTime != nullptr ? time.deltaTime() : 0.0f;
    UpdateLODGroupsForTransformChanges();
    LODGroupRegistry* providers[kLODProviderSlotCount];
    const int providerCount = GetLODProviders(camera, providers, 0);
    // One entry is kept per provider slot, so an entry's index equals its slot. With providers A,
    // null, B the list has three entries, an empty one in the middle, and B stays at index 2.
    results.lodResults.clear();
    for (int slot = 0; slot < providerCount; ++slot)
    {
        LODGroupRegistry* provider = providers[slot];
        if (provider == nullptr)
        {
            results.lodResults.push_back(CullingLODData());
            continue;
        }
        const LODSelection selection = provider->CalculateLODs(results.parameters.lodParameters,
                                                               camera.GetInstanceID(), deltaTime, realtime);
        results.lodResults.push_back(CullingLODData{selection.masks, selection.fades, selection.count});
    }
    // Set after the last push_back, which could otherwise move the array and leave the parameters
    // with a dangling pointer.
    results.parameters.lodData = results.lodResults.data();
    results.parameters.lodDataCount = uint32_t(results.lodResults.size());
}

// Alternates between scheduling jobs and waiting for them, since the script callbacks in the
// middle need finished lists and may change what later steps read. Without cullLights, neither
// lights nor casters are processed.
void FinishCulling(Camera& camera, CullResults& results, bool cullLights)
{
    ScheduleSceneCullingJobs(results.visibilityFence, results.occlusionFence, results.parameters,
                             results.visibleLists);
    // The sorting of what was seen needs the final lists' sizes to split its work.
    WaitForJobFence(results.visibilityFence);
    ScheduleVisibleRendererClassification(results);
    if (cullLights)
        LightGatheringSteps(camera, results);
    // The callbacks may switch renderers off, which marks their records: the sorting that reads them is
    // done first.
    WaitForJobFence(results.postCullingFence);
    // These listeners get the visible index lists together with the sources that the indices refer
    // to.
    EngineCallbackHub& hub = EngineCallbackHub::Get();
    hub.postCulling.Invoke(results.visibleLists, results.parameters.rendererSources);
    MessageData none;
    for (Renderer* renderer : results.willRenderObject)
        if (renderer->IsAttached())
            renderer->GetGameObject().SendMessageToComponents(kOnWillRenderObject, none);
    // Refreshed before the prepare callbacks and the caster culling, so both work with bounds that
    // include changes made by the scripts.
    UpdateRendererBounds();
    for (int type = 0; type < kCullingRendererTypeCount; ++type)
    {
        const dynamic_array<BaseRenderer*>& renderers = results.visibleByType[type].renderers;
        if (!renderers.empty())
            hub.prepareRenderersForCamera[type].Invoke(renderers.data(), int(renderers.size()), &camera,
                                                       camera.GetWorldToCameraMatrix());
    }
    if (cullLights)
    {
        // Casters are culled once the lights are known and the scene's bounds no longer change.
        WaitForJobFence(results.lightCullingFence);
        ScheduleShadowCasterCulling(results);
    }
}

// The origin stands in for a camera without a game object or without a Transform.
Vector3f CameraPosition(const Camera& camera)
{
    const Transform* transform =
        camera.IsAttached() ? camera.GetGameObject().QueryComponent<Transform>() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}
} // namespace

// Fills matrix, position, planes, LOD input and layer distances. Planes face inwards: a point is
// inside when its dot product with the normal plus w is not negative.
void PrepareCullingParameters(Camera& camera, CullingParameters& parameters)
{
    parameters.cullingMatrix = camera.GetCullingMatrix();
    const Vector3f position = CameraPosition(camera);
    parameters.cullingPosition = position;

    Vector4f planes[6];
    FrustumPlanesFromMatrix(parameters.cullingMatrix, planes);
    const float farClip = camera.GetFarClipPlane();
    // The part of the far plane's w that does not depend on the distance, so that w = farBase +
    // distance. With an explicit view matrix it is recovered by subtracting the far clip from the
    // extracted plane's w.
    float farBase;
    if (camera.IsWorldToCameraMatrixImplicit())
    {
        // Square to the view direction, so that distances along it are the same across the view.
        const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
        // The view looks down the negative z axis of camera space, hence the negated third column.
        Vector3f forward(-cameraToWorld.Get(0, 2), -cameraToWorld.Get(1, 2), -cameraToWorld.Get(2, 2));
        const float length = Magnitude(forward);
        // A degenerate matrix yields a zero direction instead of a division by nearly zero.
        forward = length > 0.00001f ? forward * (1.0f / length) : Vector3f(0, 0, 0);
        // Example: a camera at z = 10 looking along +z, near 0.3 and far 100, has along = 10, a
        // near plane of (0, 0, 1, -10.3) and a far plane of (0, 0, -1, 110). A point at z = 50
        // gives 60 on the far plane and is inside; z = 120 gives -10 and is outside.
        const float along = Dot(forward, position);
        planes[kNearCullingPlane] =
            Vector4f(forward.x, forward.y, forward.z, -along - camera.GetNearClipPlane());
        farBase = along;
        planes[kFarCullingPlane] = Vector4f(-forward.x, -forward.y, -forward.z, farBase + farClip);
    }
    else
        farBase = planes[kFarCullingPlane].w - farClip;

    LODParameters lod;
    lod.orthographic = camera.GetOrthographic();
    lod.cameraPosition = position;
    lod.fieldOfView = camera.GetFieldOfView();
    lod.orthographicSize = camera.GetOrthographicSize();
    lod.cameraPixelHeight = int32_t(camera.GetPixelRect().height);
    // Must come after the plane changes above, as it copies the planes, and before the layer setup
    // below, as it resets layerCullMode to none.
    PrepareCullingParametersFromLOD(parameters, lod, camera.GetCullingMask(), planes, 6);

    const float* distances = camera.GetLayerCullDistances();
    // With farBase 10 and a far clip of 100, a layer distance of 30 is stored as 30 in spherical
    // mode and as 40 in planar mode. A distance of 0 stays 0 in spherical mode and becomes 110 in
    // planar mode.
    if (camera.GetLayerCullSpherical())
    {
        std::copy(distances, distances + 32, parameters.layerCullDistances);
        parameters.layerCullMode = kLayerCullSpherical;
    }
    else
    {
        // Planar: each layer's far plane offset; no distance for a layer means the far clip plane.
        for (int i = 0; i < 32; ++i)
            parameters.layerCullDistances[i] = farBase + (distances[i] == 0.0f ? farClip : distances[i]);
        parameters.layerCullMode = kLayerCullPlanar;
    }
}

// Leaves the culling matrix, the position and the layer distances untouched; a caller that needs
// them sets them itself.
void PrepareCullingParametersFromLOD(CullingParameters& parameters, const LODParameters& lod,
                                     uint32_t cullingMask, const Vector4f* planes, int planeCount)
{
    parameters.lodParameters = lod;
    // Planes beyond the packed limit are dropped, and a negative count becomes 0.
    const int count = std::clamp(planeCount, 0, kMaxPackedCullingPlanes);
    std::copy(planes, planes + count, parameters.cullingPlanes);
    parameters.cullingPlaneCount = count;
    parameters.cullingMask = cullingMask;
    parameters.sceneCullingMask = kEveryScene;
    parameters.layerCullMode = kLayerCullNone;
}

// Gives the path the camera can really use. Only the two deferred paths have conditions; when one
// fails, the result is forward, and other paths are returned as they are.
int32_t GetRenderingPath(const Camera& camera)
{
    int32_t path = camera.GetRenderingPath();
    // The tier's path replaces the setting before the checks below, so it has to pass them like
    // one chosen on the camera.
    if (path == Camera::kRenderingPathUsePlayerSettings)
    {
        const LightingServices& lighting = GetLightingServices();
        path = lighting.activeTierRenderingPath != nullptr ? lighting.activeTierRenderingPath()
                                                           : Camera::kRenderingPathForward;
    }
    if (path != Camera::kRenderingPathLegacyDeferred && path != Camera::kRenderingPathDeferred)
        return path;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool supported = path == Camera::kRenderingPathDeferred ? caps.supportsDeferredShading
                                                                  : caps.supportsDeferredLighting;
    if (!supported || camera.GetOrthographic())
        return Camera::kRenderingPathForward;
    // Non-zero entries here make clip-space depth depend on view x or y, as with an oblique near
    // plane.
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    if (projection.Get(2, 0) != 0.0f || projection.Get(2, 1) != 0.0f)
        return Camera::kRenderingPathForward;
    return path;
}

// Holds one sender at a time: a new one replaces the last, and null turns the call off.
void SetCameraPreCullSender(CameraPreCullSender sender)
{
    s_PreCullSender = sender;
}

void SetTreeCullingCollector(TreeCullingCollector collector)
{
    s_TreeCullingCollector = collector;
}

// The extra flags can add to the defaults but not remove them. A disabled camera is culled only if
// they include kCullEvenWhenDisabled.
void Cull(Camera& camera, CullResults& results, int32_t extraFlags)
{
    CullingRequest request;
    request.flags = kCullShadowCastersAndLights | extraFlags |
                    (camera.GetOcclusionCulling() ? kCullWithOcclusionData : 0);
    CullWithRequest(camera, request, results);
}

void CullWithReplacement(Camera& camera, Shader* replacementShader, const core::string& replacementTag,
                         CullResults& results)
{
    CullingRequest request;
    request.flags = kCullEvenWhenDisabled | kCullShadowCastersAndLights |
                    (camera.GetOcclusionCulling() ? kCullWithOcclusionData : 0);
    request.replacementShader = replacementShader;
    // An empty tag becomes id 0 without asking the registry to create an entry.
    request.replacementTag = replacementTag.empty() ? 0 : ShaderTagRegistry::GetOrCreateID(replacementTag);
    CullWithRequest(camera, request, results);
}

// Every early return happens before the results are written, so cullingDone keeps its former value
// when the culling is refused.
void CullWithRequest(Camera& camera, const CullingRequest& request, CullResults& results)
{
    if (camera.IsCulling())
    {
        LogReport(kLogModeError, camera.GetInstanceID(),
                  "Recursive culling with the same camera is not possible.");
        return;
    }
    if (!camera.IsValidForRendering())
        return;
    CameraRenderList& renderList = GetCameraRenderList();
    // Remembered before the callbacks, which may make another camera current; it is put back
    // before the scene is read.
    Camera* current = renderList.GetCurrentCamera();
    // Marked before its scripts hear of it, so that one culling the camera again is refused.
    CullingNowScope cullingNow(camera);
    if (camera.IsAttached())
    {
        MessageData none;
        camera.GetGameObject().SendMessageToComponents(kOnPreCull, none);
    }
    if (s_PreCullSender != nullptr)
        s_PreCullSender(camera);
    // Evaluated after the callbacks, because a pre-cull script may itself enable or disable the
    // camera.
    const bool active =
        camera.IsAttached() && camera.GetGameObject().IsActiveInHierarchy() && camera.GetEnabled();
    if (!active && (request.flags & kCullEvenWhenDisabled) == 0)
        return;
    if (renderList.GetCurrentCamera() != current)
        renderList.SetCurrentCamera(current);

    // Starts after the pre-cull callbacks, so renderers they add or remove still count for this
    // culling, and lasts through the callbacks in FinishCulling.
    SceneWalkScope sceneWalk;
    // Everything below reads these parameters, starting with the culling groups.
    PrepareCullingParameters(camera, results.parameters);
    ProcessCullingGroups(results.parameters, camera.GetInstanceID(), results.occlusionFence);
    UpdateRendererBounds();
    // Terrain patches join the camera's own renderers before those are gathered.
    if (ITerrainManager* terrains = GetITerrainManager();
        terrains != nullptr && results.parameters.cullingMask != 0)
        terrains->CullTerrains(camera, results.parameters);
    FillRendererSources(camera, results);
    FillLODResults(results, camera);
    results.replacementShader = request.replacementShader;
    results.replacementTag = request.replacementTag;
    // The request's shader wins over the camera's own. Shader and tag are taken from the same
    // place, so a request's tag is never paired with the camera's shader.
    if (results.replacementShader == nullptr)
    {
        results.replacementShader = camera.GetReplacementShader();
        results.replacementTag = results.replacementShader != nullptr ? camera.GetReplacementTagID() : 0;
    }
    if ((request.flags & kCullShadowCastersAndLights) != 0)
        FillCameraShadowCullInput(camera, request, results);
    results.renderingPath = GetRenderingPath(camera);
    FinishCulling(camera, results, (request.flags & kCullShadowCastersAndLights) != 0);
    // Means that all steps were started, not that all jobs have ended: the shadow caster culling
    // is scheduled last, with no wait after it here.
    results.cullingDone = true;
}
