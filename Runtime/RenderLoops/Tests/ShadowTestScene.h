/*
 * Builds a small live scene around one camera and feeds it lights from a global list, so that
 * shadow culling can run and its chosen casters can be read back. A test fills
 * s_CasterCullingLights and adds renderers; the two callbacks installed through
 * SetLightingServices read the globals at the moment they are called. Casters then turns a light's
 * shadow record back into renderers. The globals outlive a single test, so SetUp resets the
 * quality and TearDown empties the light list. The derived fixture pins the device capabilities
 * and restores the saved ones before the scene is torn down.
 */
#pragma once

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Cameras/Renderers/RendererUpdateManager.h"
#include "Runtime/Cameras/Renderers/SceneRendererList.h"
#include "Runtime/Cameras/Tests/RendererServicesScope.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"
#include "Runtime/RenderLoops/Shadows/LightCasterCulling.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

// A scene for shadow cases: lights handed to the camera's culling in place of the lighting subsystem's
// light culling, and the quality level's shadow values.
struct CasterCullingLight
{
    int32_t type;
    Vector3f position;
    // Need not be unit length, since gathering normalizes it, but must not be zero: the light's
    // whole basis is built from it.
    Vector3f forward;
    float range;
    int32_t shadows;
};

// Being inline, this is one list for all sources that include the header. Lights must be in it
// before culling runs, as gathering reads it at call time.
inline std::vector<CasterCullingLight> s_CasterCullingLights;

inline ShadowQualityValues s_CasterCullingQuality;

// A free function because the services hold a function pointer. It returns the current value, so a
// test may still change the quality after SetUp.
inline ShadowQualityValues CasterCullingQuality()
{
    return s_CasterCullingQuality;
}

// The light culling of the lighting subsystem, cut down: each listed light becomes an entry in order,
// directional ones first.
inline void GatherCasterCullingLights(const Camera&, CullResults& results)
{
    CulledLightList& list = results.activeLights;
    list.Clear();
    for (int pass = 0; pass < 2; ++pass)
        for (const CasterCullingLight& light : s_CasterCullingLights)
        {
            // Pass 0 takes the directional lights and pass 1 the rest, each in list order. A list
            // of spot, directional, point becomes directional, spot, point, so an entry's index
            // can differ from the light's index in s_CasterCullingLights.
            if ((light.type == kLightDirectional) != (pass == 0))
                continue;
            // The reference from Create goes into the entry below and is not released here.
            SharedLightData* data = SharedLightData::Create(kMemTempJobAlloc);
            data->m_Type = light.type;
            data->m_Range = light.range;
            data->m_Shadows.m_Type = light.shadows;
            const Vector3f z = Normalize(light.forward);
            // The helper axis must not be parallel to z, or the cross product would vanish.
            // Forward (0, 0, 1) uses the y axis and gives x = (1, 0, 0), y = (0, 1, 0). Forward
            // (0, -1, 0) has |z.y| = 1, so it uses the x axis and gives x = (0, 0, -1), y = (1, 0,
            // 0).
            const Vector3f helper = std::fabs(z.y) < 0.9f ? Vector3f(0, 1, 0) : Vector3f(1, 0, 0);
            const Vector3f x = Normalize(Cross(helper, z));
            data->m_LocalToWorld.SetBasisColumnsAndPosition(light.position, x, Cross(z, x), z);
            // Must follow the line above, as it inverts the matrix just written.
            InvertMatrix4x4Full(data->m_LocalToWorld, data->m_WorldToLocal);
            CulledLight& entry = list.Append();
            entry.light = data;
            entry.type = light.type;
            entry.shadowType = light.shadows;
            entry.position = light.position;
            entry.range = light.range;
            entry.sphere = Vector4f(light.position.x, light.position.y, light.position.z, light.range);
            // Set for every light, even one without shadows; no visibility test is made here, and
            // shadowType alone carries the light's shadow setting.
            entry.castsShadowsInView = 1;
            entry.visible = 1;
            // The counts have to match the entries appended. Whatever is neither directional nor
            // spot is counted as a point light, an area light included.
            if (light.type == kLightDirectional)
                ++list.directionalCount;
            else if (light.type == kLightSpot)
                ++list.spotCount;
            else
                ++list.pointCount;
        }
}

// A camera at the origin looking down +z (near 1, far 100) over unit mesh renderers; the quality level
// casts hard shadows up to 40.
class ShadowCasterCullingRun : public testing::Test
{
protected:
    void SetUp() override
    {
        // MakeHost also lists the camera in hosts, so TearDown destroys it together with the
        // renderers.
        camera = MakeHost(Vector3f(0, 0, 0));
        cameraComponent = static_cast<Camera*>(AddComponent(*camera, Camera::GetClassTypeRecord()));
        surface.width = 400;
        surface.height = 400;
        RenderSurfaceBase* color = &surface;
        cameraComponent->SetTargetBuffers(nullptr, 1, &color, nullptr, nullptr);
        cameraComponent->SetNearClipPlane(1);
        cameraComponent->SetFarClipPlane(100);
        camera->Activate();
        // Remembers whether the manager is this fixture's own; TearDown must leave one that
        // already existed in place.
        ownsUpdateManager = GetRendererUpdateManager() == nullptr;
        if (ownsUpdateManager)
            CreateRendererUpdateManager();
        // Done before any test body can add a mesh renderer, and also when the manager was already
        // there.
        GetRendererUpdateManager()->RegisterRendererType(
            Renderer::kRendererMesh, &MeshRenderer::UpdateWorldBounds, &CreateRendererBoundsJobData,
            &CreateSingleRendererBoundsJobData, &FreeRendererBoundsJobData);
        mesh = Mesh::CreateFromCode();
        mesh->AssignBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
        // Starts from default values so that nothing a previous test changed carries over.
        s_CasterCullingQuality = ShadowQualityValues();
        s_CasterCullingQuality.shadows = 1;
        s_CasterCullingQuality.shadowDistance = 40.0f;
        s_CasterCullingQuality.shadowProjection = 0;
        LightingServices lighting;
        lighting.currentShadowQuality = &CasterCullingQuality;
        lighting.lightGatheringSteps = &GatherCasterCullingLights;
        SetLightingServices(lighting);
    }
    void TearDown() override
    {
        // The callbacks are taken out before the scene they serve is dismantled.
        SetLightingServices(LightingServices());
        s_CasterCullingLights.clear();
        // A test that destroys a host itself must also take it out of this list, or it would be
        // destroyed twice.
        for (GameObject* host : hosts)
            DestroyObjectImmediateChecked(host, true);
        GetSceneRendererList().UpdateVisibility();
        // Comes after the hosts, because their renderers refer to this mesh.
        Object::DestroyAndFree(mesh);
        if (ownsUpdateManager)
            DestroyRendererUpdateManager();
        GetCameraRenderList().ClearCameras();
    }
    // Returns the object with a transform but not activated, so the caller can add and set up
    // components first and then call Activate.
    GameObject* MakeHost(const Vector3f& position)
    {
        GameObject* host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        hosts.push_back(host);
        static_cast<Transform*>(AddComponent(*host, Transform::GetClassTypeRecord()))->SetPosition(position);
        return host;
    }
    MeshRenderer* AddRenderer(const Vector3f& position, int castShadows = 1)
    {
        GameObject* host = MakeHost(position);
        MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponent(*host, MeshRenderer::GetClassTypeRecord()));
        // All renderers share the one mesh, so they differ in position and shadow mode but not in
        // local bounds.
        renderer->AssignCachedMesh(mesh->GetInstanceID());
        // Before the renderer joins the scene, which copies the mode into its record.
        renderer->SetShadowCastingMode(castShadows);
        host->Activate();
        return renderer;
    }
    // Returns a set, so the order of the caster lists does not matter and a renderer listed twice
    // appears once.
    static std::set<const BaseRenderer*> Casters(const CullResults& results, const CulledLight& light)
    {
        std::set<const BaseRenderer*> out;
        // A negative index means the light has no caster record; the result is then empty and the
        // record array is not touched.
        if (light.shadowIndex < 0)
            return out;
        const LightCasterCullRecord& record = results.shadowCasterRecords[light.shadowIndex];
        // Each renderer source has its own caster list, whose indices count into the nodes of that
        // same source. Index 3 in list k means node 3 of source k, so the two must be walked with
        // the same k.
        for (int k = 0; k < kRendererSourceCount; ++k)
            for (int32_t i = 0; i < record.casterLists[k].size; ++i)
                out.insert(results.parameters.rendererSources[k].nodes[record.casterLists[k].indices[i]].renderer);
        return out;
    }

    // Declared first, so it is constructed before the other members and destroyed after them, once
    // TearDown has finished.
    RendererServicesScope services;
    bool ownsUpdateManager = false;
    Mesh* mesh = nullptr;
    std::vector<GameObject*> hosts;
    GameObject* camera = nullptr;
    Camera* cameraComponent = nullptr;
    RenderSurfaceBase surface = {};
};

// The same scene on a device that renders shadow maps of every kind.
class ShadowMapRequest : public ShadowCasterCullingRun
{
protected:
    void SetUp() override
    {
        ShadowCasterCullingRun::SetUp();
        // A copy by value, taken before the first write below; caps is a reference to the global
        // capabilities.
        savedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.videoMemoryEstimateMB = 1024;
        caps.maxRenderTargetSize = 8192;
        caps.maxCubeMapSize = 8192;
        caps.hasNativeShadowMap = true;
        caps.hasCubeShadowMaps = true;
        caps.hasCubeShadowMaps8Bit = false;
        caps.usesReversedZBuffer = false;
        caps.supportsRenderTextureFormat[14] = 1;
    }
    void TearDown() override
    {
        GetGraphicsCaps() = savedCaps;
        ShadowCasterCullingRun::TearDown();
    }
    // The whole view receives.
    static AABB Receivers() { return AABB(Vector3f(0, 0, 50), Vector3f(50, 50, 50)); }
    // The index follows the gathered order, directional lights first, and must be below the number
    // of entries. The reference points into results, which has to outlive it.
    static const CulledLight& Entry(const CullResults& results, size_t index)
    {
        return results.activeLights.entries[index];
    }

    GraphicsCaps savedCaps;
};
