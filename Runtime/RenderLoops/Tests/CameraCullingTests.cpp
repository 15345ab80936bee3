/*
 * Checks how a camera's settings become culling input, what a culling run then finds, and how long
 * its results and the per-frame mesh requests live. The fixtures build on each other: a lone
 * camera, then mesh renderers with a pre-cull handler, then intermediate renderers, with the base
 * set up first and torn down last. In a run, Cull sends the pre-cull message and event, fills a
 * CullResults with visible lists, and the render nodes are read from the shared data made from it.
 * Handlers are plain functions, so they reach the cases through file-level variables. Services,
 * registries and graphics caps are process-wide, so cases that change them put them back.
 */
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Culling/CullingJobs.h"
#include "Runtime/Cameras/Culling/ShadowCullInput.h"
#include "Runtime/Cameras/LOD/LODGroupRegistry.h"
#include "Runtime/Cameras/LOD/LODGroupRenderers.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Cameras/Renderers/IntermediateRenderer.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Cameras/Renderers/RendererUpdateManager.h"
#include "Runtime/Cameras/Renderers/SceneRendererList.h"
#include "Runtime/Cameras/Tests/RendererServicesScope.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Jobs/ParallelFor.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsLayerCallbacks.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/RenderLoops/Camera/CameraRenderListRendering.h"
#include "Runtime/RenderLoops/Culling/CameraCulling.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Culling/PostCulling.h"
#include "Runtime/RenderLoops/Culling/SharedRenderData.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/RenderNodes/MeshRenderNodes.h"
#include "Runtime/RenderLoops/RenderNodes/ProjectorNodes.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeBuilding.h"
#include "Runtime/RenderLoops/Shadows/ShadowCullInputSetup.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/ShaderProperties/ShaderTagRegistry.h"
#include "Runtime/Shaders/Shader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// What a camera hands its culling: planes, level-of-detail view, masks and the layer cull distances.
namespace
{
// A camera at (1, 2, 3) looking along +z, clipping at 1 and 100, drawing into a 1000 x 500 buffer.
class CameraCullingParameters : public testing::Test
{
protected:
    void SetUp() override
    {
        host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        transform = static_cast<Transform*>(AddComponent(*host, Transform::GetClassTypeRecord()));
        transform->SetPosition(Vector3f(1, 2, 3));
        camera = static_cast<Camera*>(AddComponent(*host, Camera::GetClassTypeRecord()));
        host->Activate();
        // The size gives an aspect of 2, and the height of 500 is the pixel height that the
        // level-of-detail and shadow checks expect.
        surface.width = 1000;
        surface.height = 500;
        // The surface is a fixture member, so it outlives the camera, which TearDown destroys.
        RenderSurfaceBase* color = &surface;
        camera->SetTargetBuffers(nullptr, 1, &color, nullptr, nullptr);
        camera->SetNearClipPlane(1);
        camera->SetFarClipPlane(100);
        camera->SetFieldOfView(60);
    }
    void TearDown() override
    {
        DestroyObjectImmediateChecked(host, true);
        // The camera list is global; emptying it keeps one case's camera out of the next.
        GetCameraRenderList().ClearCameras();
    }

    // A box without extent stands for a single point, so the answer depends on the planes alone.
    // The planes face inward: a point is inside while normal * point + w is not negative.
    static bool Inside(const CullingParameters& parameters, const Vector3f& point)
    {
        const AABB box(point, Vector3f(0, 0, 0));
        return IntersectAABBPlaneBounds(box, parameters.cullingPlanes, parameters.cullingPlaneCount);
    }
    // Tests the layer distance by itself: only the node's layer is filled in, and the view volume
    // planes are not consulted. A point can pass here and still lie outside the view.
    static bool WithinLayerDistance(const CullingParameters& parameters, uint32_t layer,
                                    const Vector3f& point)
    {
        RendererCullNode node;
        node.layer = layer;
        return IsNodeWithinLayerCullDistance(node, AABB(point, Vector3f(0, 0, 0)), parameters);
    }

    GameObject* host = nullptr;
    Transform* transform = nullptr;
    Camera* camera = nullptr;
    RenderSurfaceBase surface = {};
};
} // namespace

TEST_F(CameraCullingParameters, TheViewVolumeRunsFromTheNearToTheFarPlaneAlongTheView)
{
    camera->SetCullingMask(0x0F0F);
    CullingParameters parameters;
    PrepareCullingParameters(*camera, parameters);
    ASSERT_EQ(parameters.cullingPlaneCount, 6);
    EXPECT_EQ(parameters.cullingMask, 0x0F0Fu);
    EXPECT_EQ(parameters.sceneCullingMask, 1ull << 63);
    EXPECT_EQ(parameters.cullingPosition, Vector3f(1, 2, 3));
    // Near and far square to the view: (0, 0, 1) at 4 and (0, 0, -1) at 103.
    EXPECT_NEAR(parameters.cullingPlanes[4].z, 1.0f, 1e-6f);
    // The near plane lies at camera z 3 plus clip distance 1: z - 4 is zero there and positive
    // beyond it.
    EXPECT_NEAR(parameters.cullingPlanes[4].w, -4.0f, 1e-5f);
    EXPECT_NEAR(parameters.cullingPlanes[5].z, -1.0f, 1e-6f);
    // The far plane faces back: 103 - z is zero at 3 + 100 and negative past it.
    EXPECT_NEAR(parameters.cullingPlanes[5].w, 103.0f, 1e-4f);
    EXPECT_TRUE(Inside(parameters, Vector3f(1, 2, 50)));
    // Ahead of the camera at z 3 but still short of the near plane at 4.
    EXPECT_FALSE(Inside(parameters, Vector3f(1, 2, 3.5f)));
    EXPECT_FALSE(Inside(parameters, Vector3f(1, 2, 104)));
    // 60 degrees high: at 50 along the view the volume reaches tan(30) x 47 above the camera.
    EXPECT_TRUE(Inside(parameters, Vector3f(1, 2 + 27, 50)));
    // tan(30) x 47 is about 27.1, so 27 above the camera is inside and 28 is out.
    EXPECT_FALSE(Inside(parameters, Vector3f(1, 2 + 28, 50)));

    EXPECT_FALSE(parameters.lodParameters.orthographic);
    EXPECT_EQ(parameters.lodParameters.cameraPosition, Vector3f(1, 2, 3));
    EXPECT_EQ(parameters.lodParameters.fieldOfView, 60.0f);
    EXPECT_EQ(parameters.lodParameters.cameraPixelHeight, 500);
}

TEST_F(CameraCullingParameters, LayerDistancesArePlanesAlongTheViewOrSpheresAroundTheCamera)
{
    float distances[32] = {};
    // Only layer 4 gets a distance; 0 in the other entries means that the layer has none of its
    // own.
    distances[4] = 20;
    camera->SetLayerCullDistances(distances);
    CullingParameters planar;
    PrepareCullingParameters(*camera, planar);
    EXPECT_EQ(planar.layerCullMode, kLayerCullPlanar);
    // Layer 4 ends 20 along the view; a layer without a distance at the far clip plane.
    EXPECT_TRUE(WithinLayerDistance(planar, 4, Vector3f(1, 2, 22.5f)));
    // The camera's z of 3 plus 20 puts the limit at 23, between the two probes. For layer 0 it is
    // 3 + 100 = 103.
    EXPECT_FALSE(WithinLayerDistance(planar, 4, Vector3f(1, 2, 23.5f)));
    EXPECT_TRUE(WithinLayerDistance(planar, 0, Vector3f(1, 2, 102.5f)));
    EXPECT_FALSE(WithinLayerDistance(planar, 0, Vector3f(1, 2, 103.5f)));

    camera->SetLayerCullSpherical(true);
    CullingParameters spherical;
    PrepareCullingParameters(*camera, spherical);
    EXPECT_EQ(spherical.layerCullMode, kLayerCullSpherical);
    // Spherical mode keeps the distances as they were set, so 0 stays 0 and has to be read as no
    // limit rather than as a sphere of no size.
    EXPECT_EQ(spherical.layerCullDistances[4], 20.0f);
    EXPECT_EQ(spherical.layerCullDistances[0], 0.0f);
    // 21 straight above the camera is at depth 0 along the view, so a planar limit would let it
    // pass; only a true distance rejects it.
    EXPECT_FALSE(WithinLayerDistance(spherical, 4, Vector3f(1, 2 + 21, 3)));
    // Far past the clip plane, yet accepted: without a distance of its own the layer adds no
    // limit, and the far plane is a separate test.
    EXPECT_TRUE(WithinLayerDistance(spherical, 0, Vector3f(1, 2, 5000)));
}

TEST_F(CameraCullingParameters, AViewMatrixSetByHandKeepsTheMatrixPlanes)
{
    // Looking along +z from z = -7, whatever the transform says.
    Matrix4x4f view;
    view.SetIdentity();
    // View z becomes -z - 7, and what lies ahead has a negative view z: world z 50 maps to -57.
    view.Get(2, 2) = -1;
    view.Get(2, 3) = -7;
    camera->SetWorldToCameraMatrix(view);
    CullingParameters parameters;
    PrepareCullingParameters(*camera, parameters);
    EXPECT_TRUE(Inside(parameters, Vector3f(0, 0, 50)));
    // From z = -7 the far plane is at 93. Measured from the transform's z of 3 it would be at 103
    // and this point would be inside, so the check tells the two apart.
    EXPECT_FALSE(Inside(parameters, Vector3f(0, 0, 94)));
    // The planar distance of a layer without its own is the far plane itself.
    EXPECT_NEAR(parameters.layerCullDistances[0], parameters.cullingPlanes[5].w, 1e-3f);

    camera->SetOrthographic(true);
    camera->SetOrthographicSize(4);
    const Vector4f planes[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    CullingParameters fromLight;
    // Set to a different mode beforehand, so that kLayerCullNone below can only come from the
    // call.
    fromLight.layerCullMode = kLayerCullSpherical;
    LODParameters lod;
    lod.orthographic = true;
    lod.orthographicSize = 4;
    // Takes planes, mask and level-of-detail view as given, without a camera. Three planes are
    // enough; the count does not have to be six.
    PrepareCullingParametersFromLOD(fromLight, lod, 0x3, planes, 3);
    EXPECT_EQ(fromLight.cullingPlaneCount, 3);
    EXPECT_EQ(fromLight.cullingPlanes[2], planes[2]);
    EXPECT_EQ(fromLight.cullingMask, 0x3u);
    EXPECT_EQ(fromLight.sceneCullingMask, 1ull << 63);
    EXPECT_EQ(fromLight.layerCullMode, kLayerCullNone);
    EXPECT_TRUE(fromLight.lodParameters.orthographic);
}

namespace
{
// What a camera's own "OnPreCull" handler does in a case.
enum class PreCullAction
{
    kNothing,
    kCullAgain,
    kDisableCamera
};
// Read by the handler at each pre-cull message. A case sets it before culling, and the fixture's
// TearDown puts it back to kNothing.
PreCullAction s_PreCullAction = PreCullAction::kNothing;
int s_InnerCullings = 0;
// What happened before culling, in order: 'M' the message, 'S' the managed event.
std::string s_PreCullOrder;
// Starts true, so that finding it false proves the inner culling ran and was refused.
bool s_InnerCullingDone = true;

// Notes the message first and acts afterwards, so the order string is right even when the action
// culls or disables the camera. Each message adds one 'M', so cases that compare the string clear
// it first.
void OnCameraPreCull(Object* receiver, int, MessageData&)
{
    Camera& camera = *static_cast<Camera*>(receiver);
    s_PreCullOrder += 'M';
    if (s_PreCullAction == PreCullAction::kCullAgain)
    {
        ++s_InnerCullings;
        // Separate results, so that the inner attempt cannot disturb those the outer culling is
        // filling.
        CullResults inner;
        Cull(camera, inner);
        s_InnerCullingDone = inner.cullingDone;
    }
    else if (s_PreCullAction == PreCullAction::kDisableCamera)
        camera.SetEnabled(false);
}

// The user pointer is the vector given at registration. Entries are appended, so its size counts
// the renderers over all calls since then.
void RecordVisibleMeshes(void* user, BaseRenderer* const* renderers, int count, Camera* camera,
                         const Matrix4x4f&)
{
    auto& seen = *static_cast<std::vector<std::pair<BaseRenderer*, Camera*>>*>(user);
    for (int i = 0; i < count; ++i)
        seen.emplace_back(renderers[i], camera);
}

// The camera of the parameter cases with mesh renderers in the scene: one ahead of it, one behind, one
// ahead in layer 5.
class CameraCullingRun : public CameraCullingParameters
{
protected:
    void SetUp() override
    {
        CameraCullingParameters::SetUp();
        // The manager is global and may already exist; it is destroyed in TearDown only if this
        // fixture created it.
        ownsUpdateManager = GetRendererUpdateManager() == nullptr;
        if (ownsUpdateManager)
            CreateRendererUpdateManager();
        // Done before the renderers are added, so the mesh type has its bounds functions by the
        // time their world bounds are needed.
        GetRendererUpdateManager()->RegisterRendererType(
            Renderer::kRendererMesh, &MeshRenderer::UpdateWorldBounds, &CreateRendererBoundsJobData,
            &CreateSingleRendererBoundsJobData, &FreeRendererBoundsJobData);
        mesh = Mesh::CreateFromCode();
        // The bounds are assigned directly, so the mesh needs no vertices for its renderers to be
        // culled.
        mesh->AssignBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
        ahead = AddRendererAt(Vector3f(1, 2, 20), 0);
        behind = AddRendererAt(Vector3f(1, 2, -20), 0);
        // Level with the first renderer and inside the view, so only a layer mask can keep it from
        // being seen.
        aheadInLayer5 = AddRendererAt(Vector3f(3, 2, 20), 5);
        // As a script on the camera would answer it.
        GetMessageHandler().RegisterClassCallback(Camera::GetClassTypeRecord(), kOnPreCull, &OnCameraPreCull);
        // The supported bits are derived from the registered callbacks, so they are rebuilt after
        // each change, here and in TearDown.
        GetMessageHandler().BuildSupportedBits();
    }
    void TearDown() override
    {
        GetMessageHandler().RegisterClassCallback(Camera::GetClassTypeRecord(), kOnPreCull, nullptr);
        GetMessageHandler().BuildSupportedBits();
        s_PreCullAction = PreCullAction::kNothing;
        for (GameObject* renderer : renderers)
            DestroyObjectImmediateChecked(renderer, true);
        GetSceneRendererList().UpdateVisibility();
        // After the renderers, which refer to the mesh by its instance ID.
        Object::DestroyAndFree(mesh);
        if (ownsUpdateManager)
            DestroyRendererUpdateManager();
        CameraCullingParameters::TearDown();
    }
    // Makes an object with a transform and a mesh renderer and lists it for TearDown, so a case
    // does not have to destroy it. Position and layer are set before the renderer component is
    // added.
    MeshRenderer* AddRendererAt(const Vector3f& position, int layer)
    {
        GameObject* gameObject = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        renderers.push_back(gameObject);
        static_cast<Transform*>(AddComponent(*gameObject, Transform::GetClassTypeRecord()))
            ->SetPosition(position);
        gameObject->SetLayer(layer);
        gameObject->Activate();
        MeshRenderer* renderer =
            static_cast<MeshRenderer*>(AddComponent(*gameObject, MeshRenderer::GetClassTypeRecord()));
        renderer->AssignCachedMesh(mesh->GetInstanceID());
        return renderer;
    }
    // Copies the visible entries of the dynamic scene source. They are indices into that source's
    // nodes, which is why cases compare them with GetSceneHandle.
    static std::vector<int32_t> Dynamic(const CullResults& results)
    {
        const VisibleIndexList& list = results.visibleLists[kDynamicSceneSource];
        return std::vector<int32_t>(list.indices, list.indices + list.size);
    }

    // Being a member, it exists before SetUp runs and goes only after TearDown, so the services
    // cover the whole life of the renderers.
    RendererServicesScope services;
    bool ownsUpdateManager = false;
    Mesh* mesh = nullptr;
    std::vector<GameObject*> renderers;
    MeshRenderer* ahead = nullptr;
    MeshRenderer* behind = nullptr;
    MeshRenderer* aheadInLayer5 = nullptr;
};
} // namespace

TEST_F(CameraCullingRun, TheCamerasViewAndLayersDecideWhatIsVisibleAndTheSceneHearsOfIt)
{
    std::vector<std::pair<BaseRenderer*, Camera*>> prepared;
    // The callback gets the address of a local vector, so it has to be unregistered with the same
    // pair before the case returns.
    EngineCallbackHub::Get().prepareRenderersForCamera[Renderer::kRendererMesh].Register(&RecordVisibleMeshes,
                                                                                         &prepared);
    // Every layer but 5. One renderer then drops out by layer and another by lying behind the
    // camera, which leaves one.
    camera->SetCullingMask(~(1u << 5));
    {
        CullResults results;
        Cull(*camera, results);
        EXPECT_TRUE(results.cullingDone);
        EXPECT_EQ(Dynamic(results), std::vector<int32_t>{ahead->GetSceneHandle()});
        // The renderer scene heard the culling: the one seen became visible.
        EXPECT_TRUE(ahead->IsVisibleInScene());
        EXPECT_FALSE(behind->IsVisibleInScene());
        EXPECT_FALSE(aheadInLayer5->IsVisibleInScene());
        // The mesh type's per-camera callbacks got the visible mesh renderers with the camera.
        ASSERT_EQ(prepared.size(), 1u);
        EXPECT_EQ(prepared[0].first, static_cast<BaseRenderer*>(ahead));
        EXPECT_EQ(prepared[0].second, camera);
        ASSERT_EQ(results.visibleByType[Renderer::kRendererMesh].renderers.size(), 1u);
        // One camera was culled, so there is one set of level-of-detail data.
        EXPECT_EQ(results.parameters.lodDataCount, 1u);
        // The render's shared data holds one node per visible renderer, made from the culling.
        const RenderNodeQueue& nodes = results.GetOrCreateSharedRenderData()->nodeQueue;
        ASSERT_EQ(nodes.nodes.size(), 1u);
        EXPECT_EQ(nodes.rendererNodeCount, 1u);
        EXPECT_EQ(nodes.nodes[0].renderer, static_cast<BaseRenderer*>(ahead));
        EXPECT_EQ(nodes.nodes[0].rendererInstanceID, ahead->GetInstanceID());
    }
    EngineCallbackHub::Get().prepareRenderersForCamera[Renderer::kRendererMesh].Unregister(
        &RecordVisibleMeshes, &prepared);

    // A camera that culls no layer still culls, and finds nothing.
    camera->SetCullingMask(0);
    CullResults none;
    Cull(*camera, none);
    // The flag says that the culling ran, not that it found something, so an empty result still
    // counts as done.
    EXPECT_TRUE(none.cullingDone);
    EXPECT_TRUE(Dynamic(none).empty());
}

namespace
{
// Appends an empty callback node each time a queue asks it.
class AskedProjector final : public ProjectorCallbackNode
{
public:
    // Fills the slot at nodeIndex, which the queue must already hold, and returns how many nodes
    // it used. The key goes into the layer field, where it can be read back from the node.
    int AddCallbackNode(int32_t key, uint32_t nodeIndex, RenderNodeQueue& queue, RenderNodePayloadBuffer&) override
    {
        ++asked;
        // The whole node is reset first, so nothing from an earlier use of the slot remains.
        queue.nodes[nodeIndex] = RenderNode();
        queue.nodes[nodeIndex].nodeKind = 1;
        queue.nodes[nodeIndex].layer = uint32_t(key);
        return 1;
    }
    int asked = 0;
};
} // namespace

// A camera rendering through a replacement shader, its own or a standalone render's, is not one that
// projectors draw into: its render's queue asks none of them for a node.
TEST_F(CameraCullingRun, ProjectorsAddNoNodeToARenderThroughAReplacementShader)
{
    AskedProjector projector;
    // The registry is global and now refers to a local object, so the entry has to be removed
    // before the case ends.
    GetProjectorNodeRegistry().Add(3000, projector);
    Shader* replacement =
        static_cast<Shader*>(Object::CreateObjectOfType(Shader::GetClassTypeRecord(), 0, kMemBaseObject));
    // Reads the count through the shared data, so calling this is also what gets the render's
    // nodes made.
    auto callbackNodes = [&](CullResults& results)
    { return results.GetOrCreateSharedRenderData()->nodeQueue.callbackNodeCount; };
    {
        CullResults results;
        Cull(*camera, results);
        // The baseline: an ordinary render does ask the projector, so the zeros below come from
        // the replacement.
        EXPECT_EQ(callbackNodes(results), 1u);
    }
    {
        CullResults results;
        CullWithReplacement(*camera, replacement, core::string(), results);
        EXPECT_EQ(callbackNodes(results), 0u);
    }
    camera->SetReplacementShader(replacement, nullptr);
    {
        CullResults results;
        Cull(*camera, results);
        EXPECT_EQ(callbackNodes(results), 0u);
    }
    // Once over the three renders: with a replacement the projector is not even asked, rather than
    // asked and its node dropped.
    EXPECT_EQ(projector.asked, 1);
    // The camera lets go of the shader before it is destroyed below.
    camera->SetReplacementShader(nullptr, nullptr);
    GetProjectorNodeRegistry().Remove(3000);
    Object::DestroyAndFree(replacement);
}

namespace
{
double s_LODClock = 0.0;
double AdvancingClock()
{
    // Each reading is a full second after the one before, so two cullings do not see the same
    // time.
    return s_LODClock += 1.0;
}
float FrameTime()
{
    return 1.0f / 60.0f;
}
} // namespace

TEST_F(CameraCullingRun, ARendererInALevelOfDetailGroupIsCulledOnceItsGroupMovesOutOfRange)
{
    // The time source is global; the old one is kept and put back at the end.
    const CullingTimeSource previousTime = GetCullingTimeSource();
    CullingTimeSource clock;
    clock.realtimeSinceStartup = &AdvancingClock;
    clock.deltaTime = &FrameTime;
    SetCullingTimeSource(clock);
    LODGroupRegistry& registry = GetLODGroupRegistry();
    registry.RegisterTransformSystems();
    camera->SetCullingMask(~(1u << 5));

    // One level drawn up to 100 units (size 10 over a tenth of the screen), the group on an object of its
    // own at the renderer.
    GameObject* groupObject = static_cast<GameObject*>(
        Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    // Listed with the renderers only so that TearDown destroys it too.
    renderers.push_back(groupObject);
    Transform& groupTransform =
        *static_cast<Transform*>(AddComponent(*groupObject, Transform::GetClassTypeRecord()));
    groupTransform.SetPosition(Vector3f(1, 2, 20));
    const int32_t members[] = {ahead->GetInstanceID()};
    const LODGroupLevel level = {0.1f, 0, 1, false, members};
    LODGroupDescription group;
    group.transform = &groupTransform;
    group.size = 10.0f;
    group.levels = &level;
    group.levelCount = 1;
    // The index handed back completes the description, which the mask lookup below is then given.
    group.lodGroupIndex = registry.AddLODGroup(group, groupTransform.GetPosition(), true, 10.0f);
    uint32_t index = 0;
    uint8_t mask = 0;
    GetRendererLODMask(group, *ahead, index, mask);
    // Ties the renderer to its group by writing index and mask into its cull node, found through
    // its scene handle. Without this the node would not be subject to the group's range.
    StoreRendererLODGroup(GetSceneRendererList().GetNodes()[ahead->GetSceneHandle()], index, mask);

    {
        CullResults results;
        Cull(*camera, results);
        // The group is 17 units from the camera, well within the 100 of its only level.
        EXPECT_EQ(Dynamic(results), std::vector<int32_t>{ahead->GetSceneHandle()});
    }
    // The group moved far beyond its last level: the renderer, still in view, is culled with it.
    groupTransform.SetPosition(Vector3f(1, 2, 5000));
    {
        CullResults results;
        Cull(*camera, results);
        // The renderer itself has not moved from z 20; only its group is out of range, now 4997
        // units away.
        EXPECT_TRUE(Dynamic(results).empty());
    }
    // Done while the group's transform still exists, because TearDown destroys it with the other
    // objects.
    registry.UnregisterTransformSystems();
    registry.Clear();
    SetCullingTimeSource(previousTime);
}

TEST_F(CameraCullingRun, ScriptsHearOfTheCullingFirstThroughTheMessageThenTheManagedEvent)
{
    // Static, so that the lambda can reach it without a capture.
    static Camera* s_Raised = nullptr;
    SetCameraPreCullSender(
        [](Camera& raised)
        {
            s_PreCullOrder += 'S';
            s_Raised = &raised;
        });
    // The handler adds to the string at every culling, including those of earlier cases.
    s_PreCullOrder.clear();
    CullResults results;
    Cull(*camera, results);
    // The sender is global and is taken away straight after the culling, so that later ones do not
    // call it.
    SetCameraPreCullSender(nullptr);
    // One of each, with the message first.
    EXPECT_EQ(s_PreCullOrder, "MS");
    EXPECT_EQ(s_Raised, camera);
    EXPECT_TRUE(results.cullingDone);
}

// The handler culls with the camera whose culling is still running. The inner call fails with one
// logged error, and the outer one carries on as if nothing had happened.
TEST_F(CameraCullingRun, CullingTheCameraFromItsOwnPreCullIsRefused)
{
    s_PreCullAction = PreCullAction::kCullAgain;
    s_InnerCullings = 0;
    LogCapture log;
    CullResults results;
    Cull(*camera, results);
    // Exactly one: the refusal comes before the inner call sends its own pre-cull message,
    // otherwise the handler would run again and nest further.
    EXPECT_EQ(s_InnerCullings, 1);
    EXPECT_FALSE(s_InnerCullingDone);
    EXPECT_TRUE(results.cullingDone);
    // Both renderers ahead are seen, as no layer is masked out here.
    EXPECT_EQ(Dynamic(results).size(), 2u);
    ASSERT_EQ(log.Count("Recursive culling with the same camera is not possible."), 1);
    EXPECT_EQ(log.Entries()[0].instanceID, camera->GetInstanceID());
    EXPECT_FALSE(camera->IsCulling());

    // The mark is gone after the culling: the camera culls again.
    s_PreCullAction = PreCullAction::kNothing;
    CullResults again;
    Cull(*camera, again);
    EXPECT_TRUE(again.cullingDone);
}

TEST_F(CameraCullingRun, DisabledAndInvalidCamerasAreNotCulledUnlessAskedTo)
{
    // The camera is still enabled when Cull is called and is switched off during the message, so
    // the enabled state has to be checked after the message as well.
    s_PreCullAction = PreCullAction::kDisableCamera;
    CullResults disabled;
    Cull(*camera, disabled);
    EXPECT_FALSE(disabled.cullingDone);
    EXPECT_TRUE(Dynamic(disabled).empty());
    // The culling mark must also be removed when the culling is given up early, or the next one
    // would be taken for a recursive call.
    EXPECT_FALSE(camera->IsCulling());

    // A standalone render culls a disabled camera.
    s_PreCullAction = PreCullAction::kNothing;
    CullResults standalone;
    CullingRequest request;
    // The camera is still off from the first part; the flag alone makes the difference.
    request.flags = kCullEvenWhenDisabled;
    CullWithRequest(*camera, request, standalone);
    EXPECT_TRUE(standalone.cullingDone);
    EXPECT_EQ(Dynamic(standalone).size(), 2u);

    camera->SetEnabled(true);
    // A near plane at 200 lies beyond the far plane at 100. The camera was enabled again just
    // before, so only its invalid volume can stop the culling.
    camera->SetNearClipPlane(200);
    CullResults invalid;
    Cull(*camera, invalid);
    EXPECT_FALSE(invalid.cullingDone);
    EXPECT_TRUE(Dynamic(invalid).empty());
}

TEST_F(CameraCullingRun, VisibleRenderersAreSortedByWishAndTypeInVisibleOrder)
{
    // 1,200 visible records over the three renderers: every third wants "OnWillRenderObject".
    MeshRenderer* const pool[3] = {ahead, behind, aheadInLayer5};
    // The records are made by hand and share three renderers, so 1,200 entries need no 1,200
    // objects. Records 0, 3, 6 and so on carry the flag, 400 in all.
    std::vector<RendererCullNode> nodes(1200);
    std::vector<int32_t> visible(1200);
    for (int32_t i = 0; i < 1200; ++i)
    {
        nodes[size_t(i)].renderer = pool[i % 3];
        nodes[size_t(i)].flags = i % 3 == 0 ? RendererCullNode::kHandlesWillRenderObject : 0u;
        // Visible in reverse, so that visible order and record order differ.
        visible[size_t(i)] = 1199 - i;
    }
    struct Case
    {
        const char* what;
        bool meshCallbacks;
    };
    for (const Case& c : {Case{"no per-type callbacks", false}, Case{"mesh callbacks", true}})
    {
        std::vector<std::pair<BaseRenderer*, Camera*>> prepared;
        if (c.meshCallbacks)
            EngineCallbackHub::Get().prepareRenderersForCamera[Renderer::kRendererMesh].Register(
                &RecordVisibleMeshes, &prepared);
        CullResults results;
        results.parameters.rendererSources[kDynamicSceneSource] = {nullptr, nodes.data(), nodes.size()};
        // A fresh copy for each round, because the results are given a pointer into it that can be
        // written through.
        std::vector<int32_t> listed = visible;
        results.visibleLists[kDynamicSceneSource] = VisibleIndexList{listed.data(), 1200, 1200};
        ScheduleVisibleRendererClassification(results);
        // The lists are filled by jobs and may be read only once this fence is done.
        WaitForJobFence(results.postCullingFence);
        // The list points into the local vector, so it is taken out before the results go away.
        results.visibleLists[kDynamicSceneSource] = VisibleIndexList();

        // The expected lists come from one walk in visible order, from record 1199 down to 0, so
        // jobs that finish in another order must not change the outcome.
        std::vector<Renderer*> wantsMessage;
        std::vector<BaseRenderer*> meshes;
        for (int32_t index : visible)
        {
            if (index % 3 == 0)
                wantsMessage.push_back(pool[index % 3]);
            if (c.meshCallbacks)
                meshes.push_back(pool[index % 3]);
        }
        EXPECT_EQ(std::vector<Renderer*>(results.willRenderObject.begin(), results.willRenderObject.end()),
                  wantsMessage)
            << c.what;
        const dynamic_array<BaseRenderer*>& byType = results.visibleByType[Renderer::kRendererMesh].renderers;
        // Without a callback for the mesh type its list stays empty: renderers are gathered by
        // type only when someone wants them.
        EXPECT_EQ(std::vector<BaseRenderer*>(byType.begin(), byType.end()), meshes) << c.what;
        if (c.meshCallbacks)
            EngineCallbackHub::Get().prepareRenderersForCamera[Renderer::kRendererMesh].Unregister(
                &RecordVisibleMeshes, &prepared);
    }
    // 1,200 entries at 500 a job: three jobs of 400 with a worker, one without.
    EXPECT_EQ(ComputeParallelForJobCountForWorkers(1200, 500, 1), 3u);
    EXPECT_EQ(ComputeParallelForJobCountForWorkers(1200, 500, 0), 1u);
}

namespace
{
std::atomic<int> s_SlowJobsDone{0};

// The sleep makes it likely that the jobs are still running when the results that own their fences
// go away.
void SlowJob(void*)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    s_SlowJobsDone.fetch_add(1);
}
} // namespace

TEST(CullResultsLifetime, GoingAwayWaitsForEveryJobWritingIt)
{
    RendererServicesScope services;
    s_SlowJobsDone = 0;
    {
        CullResults results;
        // One job on each of the five fences. A fence that the destructor did not wait for would
        // show as a lower count below.
        for (JobDoneFence* fence :
             {&results.occlusionFence, &results.visibilityFence, &results.lightCullingFence,
              &results.lightPreparationFence, &results.postCullingFence})
            EnqueueJob(fence, &SlowJob, nullptr);
    }
    // Read right after the block, with no other wait in between, so the destructor alone must have
    // waited.
    EXPECT_EQ(s_SlowJobsDone.load(), 5);
}

namespace
{
int32_t s_CameraCullingTierPath = 0;
// Stands in for the settings' active tier; a case sets the variable before it asks for the path.
int32_t CameraCullingTierPath()
{
    return s_CameraCullingTierPath;
}
} // namespace

TEST_F(CameraCullingParameters, ADeferredRenderingPathFallsBackToForwardWhereItCannotRun)
{
    struct Case
    {
        const char* what;
        int32_t cameraPath;
        int32_t tierPath;
        bool deferredShading, deferredLighting, orthographic, oblique;
        int32_t expected;
    };
    // A camera path of -1 defers to the tier. The chosen path is then checked against the caps and
    // the projection: 3 with deferred shading stays 3, but without it, or when orthographic or
    // oblique, it becomes 1. Vertex lit, 0, needs none of this and is kept even then.
    const Case cases[] = {
        {"own forward", 1, 3, true, true, false, false, 1},
        {"own vertex lit", 0, 3, true, true, true, true, 0},
        {"own deferred", 3, 0, true, false, false, false, 3},
        {"own legacy deferred", 2, 0, false, true, false, false, 2},
        {"deferred without shading support", 3, 0, false, true, false, false, 1},
        {"legacy deferred without lighting support", 2, 0, true, false, false, false, 1},
        {"the tier's vertex lit", -1, 0, true, true, false, false, 0},
        {"the tier's deferred", -1, 3, true, true, false, false, 3},
        {"the tier's deferred without support", -1, 3, false, false, false, false, 1},
        {"deferred when orthographic", 3, 0, true, true, true, false, 1},
        {"the tier's deferred with an oblique near plane", -1, 3, true, true, false, true, 1},
    };
    // A full copy, since the loop writes to the global caps through the returned reference.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    LightingServices lighting;
    lighting.activeTierRenderingPath = &CameraCullingTierPath;
    SetLightingServices(lighting);
    for (const Case& c : cases)
    {
        s_CameraCullingTierPath = c.tierPath;
        GetGraphicsCaps().supportsDeferredShading = c.deferredShading;
        GetGraphicsCaps().supportsDeferredLighting = c.deferredLighting;
        camera->SetRenderingPath(c.cameraPath);
        camera->SetOrthographic(c.orthographic);
        // Drops the matrix that an earlier oblique case set by hand, so that each case starts from
        // the camera's own projection.
        camera->ResetProjectionMatrix();
        if (c.oblique)
        {
            Matrix4x4f projection = camera->GetProjectionMatrix();
            // A value in the depth row outside its usual two entries tilts the near plane, which
            // makes the projection oblique.
            projection.Get(2, 1) = 0.25f;
            camera->SetProjectionMatrix(projection);
        }
        EXPECT_EQ(GetRenderingPath(*camera), c.expected) << c.what;
    }
    // Without lighting a camera that leaves the path to the settings renders forward.
    SetLightingServices(LightingServices());
    camera->SetRenderingPath(-1);
    camera->SetOrthographic(false);
    camera->ResetProjectionMatrix();
    EXPECT_EQ(GetRenderingPath(*camera), 1);
    GetGraphicsCaps() = savedCaps;
}

TEST_F(CameraCullingParameters, TheShadowCullInputCutsTheViewAtTheShadowDistance)
{
    float distances[32] = {};
    // Shorter than the shadow distance of 40, and expected to reach the shadow input unchanged.
    distances[4] = 30.0f;
    camera->SetLayerCullDistances(distances);
    CullingParameters parameters;
    PrepareCullingParameters(*camera, parameters);
    ShadowCullInput input;
    FillShadowCullInput(*camera, nullptr, 0, parameters, false, 0, input, 40.0f);
    EXPECT_EQ(input.viewDirection, Vector3f(0, 0, 1));
    EXPECT_EQ(input.cameraPosition, Vector3f(1, 2, 3));
    EXPECT_EQ(input.cullingParameters, &parameters);
    // The camera's own position along the view direction: (1, 2, 3) on (0, 0, 1) is 3.
    EXPECT_FLOAT_EQ(input.farPlaneBase, 3.0f);
    // The shadow distance as a share of the far plane: 40 / 100.
    EXPECT_FLOAT_EQ(input.distanceOverFar, 0.4f);
    EXPECT_EQ(input.pixelHeightForLod, 500.0f);
    EXPECT_EQ(input.layerShadowCullDistances[4], 30.0f);
    EXPECT_FALSE(input.useFadeSphere);
    // With the sphere unused its radius is so large that nothing in a scene falls outside it.
    EXPECT_EQ(input.fadeSphereRadius, 1e15f);
    // An ordinary perspective keeps the camera's own view volume.
    EXPECT_TRUE(MatricesNearlyEqual4x4(input.shadowWorldToClip, input.worldToClip, 1e-6f));
    struct Probe
    {
        float z;
        bool inShadowVolume, inCameraVolume;
    };
    // Depths ahead of the camera: 0.5 is before the near plane, 30 is inside both volumes, 60 lies
    // between the shadow distance of 40 and the far plane of 100, and 110 is past both.
    for (const Probe& p :
         {Probe{0.5f, false, false}, Probe{30, true, true}, Probe{60, false, true}, Probe{110, false, false}})
    {
        const AABB point(Vector3f(1, 2, 3 + p.z), Vector3f(0, 0, 0));
        EXPECT_EQ(IntersectAABBPlaneBounds(point, input.shadowDistancePlanes, 6), p.inShadowVolume) << p.z;
        EXPECT_EQ(IntersectAABBPlaneBounds(point, input.cameraPlanes, 6), p.inCameraVolume) << p.z;
    }

    // Stable fit: a sphere ahead of the camera, pulled in by the field of view's share.
    FillShadowCullInput(*camera, nullptr, 0, parameters, false, 1, input, 40.0f);
    // (1 - 1/3) x 0.4 is about 0.267, so the centre is 10.67 ahead of the camera and the radius is
    // 29.33. Together they make 40: the far side of the sphere still touches the shadow distance.
    const float share = (1.0f - 60.0f / 180.0f) * 0.4f;
    EXPECT_TRUE(input.useFadeSphere);
    EXPECT_NEAR(input.fadeSphereCentre.z, 3.0f + share * 40.0f, 1e-4f);
    EXPECT_NEAR(input.fadeSphereRadius, (1.0f - share) * 40.0f, 1e-4f);
    EXPECT_NEAR(input.fadeSphereRadiusSq, input.fadeSphereRadius * input.fadeSphereRadius, 1e-2f);
    camera->SetOrthographic(true);
    FillShadowCullInput(*camera, nullptr, 0, parameters, false, 1, input, 40.0f);
    // Without a field of view the share is the plain 0.4, which leaves a radius of 24.
    EXPECT_NEAR(input.fadeSphereRadius, 0.6f * 40.0f, 1e-4f);

    // An oblique projection is replaced by the plain one for shadows.
    camera->SetOrthographic(false);
    Matrix4x4f oblique = camera->GetProjectionMatrix();
    // Another off-axis entry of the depth row, which makes the camera's matrix oblique while its
    // field of view and clip distances stay the same.
    oblique.Get(2, 0) = 0.5f;
    camera->SetProjectionMatrix(oblique);
    FillShadowCullInput(*camera, nullptr, 0, parameters, false, 0, input, 40.0f);
    Matrix4x4f plain;
    // Built from the camera's plain settings as projection times view, the matrix the shadows
    // should use; the camera's own must still differ from it.
    plain.SetPerspective(60, camera->GetAspect(), 1, 100);
    plain *= camera->GetWorldToCameraMatrix();
    EXPECT_FALSE(MatricesNearlyEqual4x4(input.worldToClip, plain, 1e-4f));
    EXPECT_TRUE(MatricesNearlyEqual4x4(input.shadowWorldToClip, plain, 1e-4f));
}

namespace
{
// Asks for the stable fit (projection 1) at a distance of 40, so the input below is expected to
// use the fade sphere.
ShadowQualityValues CameraCullingShadowQuality()
{
    ShadowQualityValues values;
    values.shadowProjection = 1;
    values.shadowDistance = 40.0f;
    return values;
}
} // namespace

TEST_F(CameraCullingRun, ShadowCastersAskedForFillTheShadowCullInputWithTheReplacement)
{
    LightingServices lighting;
    lighting.currentShadowQuality = &CameraCullingShadowQuality;
    SetLightingServices(lighting);
    // An ID of 0 here means that the tag registry is not set up, so the case sets it up and later
    // cleans it up itself.
    const bool ownsTags = ShaderTagRegistry::GetOrCreateID(core::string("RenderType")) == 0;
    if (ownsTags)
        ShaderTagRegistry::Initialize();
    // Asked again, since the first answer may have come before the registry existed.
    const ShaderTagID renderType = ShaderTagRegistry::GetOrCreateID(core::string("RenderType"));
    ASSERT_NE(renderType, 0);
    Shader* own =
        static_cast<Shader*>(Object::CreateObjectOfType(Shader::GetClassTypeRecord(), 0, kMemBaseObject));
    Shader* given =
        static_cast<Shader*>(Object::CreateObjectOfType(Shader::GetClassTypeRecord(), 0, kMemBaseObject));

    {
        CullResults results;
        Cull(*camera, results);
        ASSERT_NE(results.shadowCullInput, nullptr);
        // The input points into the results it belongs to, so it must not be used after them.
        EXPECT_EQ(results.shadowCullInput->cullingParameters, &results.parameters);
        EXPECT_EQ(results.shadowCullInput->shadowDistance, 40.0f);
        EXPECT_TRUE(results.shadowCullInput->useFadeSphere);
        EXPECT_EQ(results.replacementShader, nullptr);
        EXPECT_EQ(results.replacementTag, 0);
    }
    {
        // The far clip plane caps the quality's distance; the camera's own replacement is used.
        camera->SetFarClipPlane(25);
        camera->SetReplacementShader(own, "RenderType");
        CullResults results;
        Cull(*camera, results);
        ASSERT_NE(results.shadowCullInput, nullptr);
        // The smaller of the quality's 40 and the far plane's 25.
        EXPECT_EQ(results.shadowCullInput->shadowDistance, 25.0f);
        EXPECT_EQ(results.replacementShader, own);
        EXPECT_EQ(results.replacementTag, renderType);
        EXPECT_EQ(results.shadowCullInput->replacementShader, own);
        EXPECT_EQ(results.shadowCullInput->replacementTag, renderType);
    }
    {
        // A standalone render's replacement wins, and it culls a disabled camera.
        camera->SetEnabled(false);
        CullResults results;
        // The camera still has its own replacement set, so finding the given shader and tag shows
        // which of the two takes precedence.
        CullWithReplacement(*camera, given, core::string("Queue"), results);
        EXPECT_TRUE(results.cullingDone);
        EXPECT_EQ(results.replacementShader, given);
        EXPECT_EQ(results.replacementTag, ShaderTagRegistry::GetOrCreateID(core::string("Queue")));
        EXPECT_NE(results.shadowCullInput, nullptr);
        camera->SetEnabled(true);
    }
    {
        // Without shadow casters asked for there is none.
        CullResults results;
        CullingRequest request;
        // A request left at its defaults does not ask for shadow casters, although the quality
        // setting would allow them.
        CullWithRequest(*camera, request, results);
        EXPECT_TRUE(results.cullingDone);
        EXPECT_EQ(results.shadowCullInput, nullptr);
    }
    // Taken off the camera before the shader is destroyed.
    camera->SetReplacementShader(nullptr, nullptr);
    Object::DestroyAndFree(own);
    Object::DestroyAndFree(given);
    SetLightingServices(LightingServices());
    if (ownsTags)
        ShaderTagRegistry::Cleanup();
}

TEST(CullResultsLifetime, TheSharedRenderDataIsMadeOnceAndOutlivesTheResultsWhileHeld)
{
    SharedRenderData* held = nullptr;
    {
        CullResults results;
        EXPECT_EQ(results.sharedRenderData, nullptr);
        SharedRenderData* shared = results.GetOrCreateSharedRenderData();
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(results.GetOrCreateSharedRenderData(), shared);
        // Asking twice adds no reference; the single one belongs to the results.
        EXPECT_EQ(shared->GetRefCount(), 1);
        EXPECT_TRUE(shared->nodeQueue.nodes.empty());
        EXPECT_TRUE(shared->commandBufferQueue.nodes.empty());
        // A render job's reference.
        shared->AddRef();
        held = shared;
    }
    // The results gave up their reference when they ended, and the data lives on through the other
    // one.
    EXPECT_EQ(held->GetRefCount(), 1);
    // Gives back the last reference.
    held->Release();
}

namespace
{
// Intermediate renderers fill their nodes on the main thread, as the player's start-up registers them.
class IntermediateRenderers : public CameraCullingRun
{
protected:
    void SetUp() override
    {
        CameraCullingRun::SetUp();
        RegisterRenderNodeCallbacks(IntermediateRenderer::kRendererType, &BuildIntermediateRendererNodes, nullptr,
                                    nullptr, nullptr);
    }
    void TearDown() override
    {
        // Clears both lists while the fixture's mesh still exists, since the renderers in them are
        // linked to it as users; the base TearDown frees the mesh.
        ClearIntermediateRendererList(camera->GetIntermediateRenderers());
        ClearIntermediateRendererList(GetSceneRendererList().GetIntermediateRenderers());
        ClearRenderNodeCallbacks();
        CameraCullingRun::TearDown();
    }
    static Matrix4x4f At(const Vector3f& position)
    {
        Matrix4x4f matrix;
        matrix.SetTranslate(position);
        return matrix;
    }
    // Counts the mesh's users by walking its ring of nodes until it is back at the head. A cleared
    // request has to leave the ring, so 0 shows that no renderer is still linked.
    static int UserCount(Mesh& target)
    {
        int count = 0;
        for (MeshUserNode* node = target.GetMeshUsers().head.next; node != &target.GetMeshUsers().head; node = node->next)
            ++count;
        return count;
    }
    // The intermediate renderers among the nodes (the scene's renderer ahead is one too).
    std::vector<const BaseRenderer*> NodesOf(CullResults& results)
    {
        std::vector<const BaseRenderer*> drawn;
        for (const RenderNode& node : results.GetOrCreateSharedRenderData()->nodeQueue.nodes)
            if (node.renderer->GetRendererType() == IntermediateRenderer::kRendererType)
                drawn.push_back(node.renderer);
        return drawn;
    }
    const RenderNode& FirstIntermediateNode(CullResults& results)
    {
        for (const RenderNode& node : results.GetOrCreateSharedRenderData()->nodeQueue.nodes)
            if (node.renderer->GetRendererType() == IntermediateRenderer::kRendererType)
                return node;
        // Something has to be returned when there is no intermediate node; cases check the list
        // first where that matters.
        return results.GetOrCreateSharedRenderData()->nodeQueue.nodes[0];
    }
};
} // namespace

// The same mesh drawn twice for one camera makes two renderers and two nodes; they end when the camera's
// list is cleared after it rendered. A request without a camera is drawn by every camera and ends once,
// with the frame's rendering.
TEST_F(IntermediateRenderers, RequestsAreDrawnByTheirCameraOrByEveryCameraAndEndWithTheirList)
{
    // Layer 40 and sub-mesh 7 are both out of range on purpose. The request is still accepted,
    // with each replaced by 0.
    MeshIntermediateRenderer* first =
        MeshIntermediateRenderer::Create(At(Vector3f(1, 2, 20)), mesh, 0, 40, 1, true, 7, camera);
    MeshIntermediateRenderer* second =
        MeshIntermediateRenderer::Create(At(Vector3f(2, 2, 20)), mesh, 0, 0, 0, false, 0, camera);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetLayer(), 0) << "a layer outside 0-31 is layer 0";
    EXPECT_EQ(first->GetSubMeshIndex(), 0u) << "a sub-mesh outside the mesh draws sub-mesh 0";
    EXPECT_TRUE(first->IsVisibleInScene());
    EXPECT_EQ(first->GetShadowCastingMode(), 1);
    EXPECT_EQ(camera->GetIntermediateRenderers().nodes[0].flags, 1u << 30);
    EXPECT_EQ(camera->GetIntermediateRenderers().nodes[0].sceneCullingMask, 1ull << 63);
    // One user per renderer, not per mesh: drawing the same mesh twice links it twice.
    EXPECT_EQ(UserCount(*mesh), 2);
    {
        CullResults results;
        Cull(*camera, results);
        EXPECT_EQ(results.visibleLists[kCameraIntermediateSource].size, 2);
        // The nodes come in the order of the requests.
        EXPECT_EQ(NodesOf(results), (std::vector<const BaseRenderer*>{first, second}));
        const RenderNode& node = FirstIntermediateNode(results);
        // Unlike a scene renderer's node, which carries the renderer's instance ID, this one has
        // 0.
        EXPECT_EQ(node.rendererInstanceID, 0);
        EXPECT_EQ(node.batchKind, 3u);
        EXPECT_EQ(node.staticBatchId, mesh->GetInstanceID());
        ASSERT_EQ(node.materialCount, 1);
        EXPECT_EQ(node.materials[0].customRenderQueue, -1);
        EXPECT_NE(node.meshData, nullptr);
    }
    // Ends both renderers, so first and second must not be used from here on.
    ClearIntermediateRendererList(camera->GetIntermediateRenderers());
    EXPECT_EQ(UserCount(*mesh), 0);
    EXPECT_TRUE(camera->GetIntermediateRenderers().nodes.empty());

    // Another camera at the first one's place, and a request for every camera.
    GameObject* otherHost = static_cast<GameObject*>(
        Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    static_cast<Transform*>(AddComponent(*otherHost, Transform::GetClassTypeRecord()))->SetPosition(Vector3f(1, 2, 3));
    Camera* other = static_cast<Camera*>(AddComponent(*otherHost, Camera::GetClassTypeRecord()));
    otherHost->Activate();
    // A copy, so that the second camera has a target of its own. It is local, which is why the
    // camera's object is destroyed before the case returns.
    RenderSurfaceBase otherSurface = surface;
    RenderSurfaceBase* color = &otherSurface;
    other->SetTargetBuffers(nullptr, 1, &color, nullptr, nullptr);
    other->SetNearClipPlane(1);
    other->SetFarClipPlane(100);
    // With no camera given, the request goes into the scene's list instead of a camera's.
    MeshIntermediateRenderer* everywhere =
        MeshIntermediateRenderer::Create(At(Vector3f(1, 2, 20)), mesh, 0, 0, 0, false, 0, nullptr);
    // Both cameras see the same renderer, so the first culling must not use it up.
    for (Camera* each : {camera, other})
    {
        CullResults results;
        Cull(*each, results);
        EXPECT_EQ(NodesOf(results), std::vector<const BaseRenderer*>{everywhere});
    }
    // The frame's rendering ends it, once.
    ClearIntermediateRendererList(GetSceneRendererList().GetIntermediateRenderers());
    EXPECT_EQ(UserCount(*mesh), 0);
    CullResults after;
    Cull(*camera, after);
    EXPECT_TRUE(NodesOf(after).empty());
    // This object was not made by AddRendererAt, so TearDown does not know of it.
    DestroyObjectImmediateChecked(otherHost, true);
}

// A renderer whose mesh goes away first is still listed and culled but draws nothing.
TEST_F(IntermediateRenderers, ARendererWhoseMeshWentAwayGivesNoNode)
{
    // A mesh of its own, because the fixture still needs the shared one and frees it in TearDown.
    Mesh* doomed = Mesh::CreateFromCode();
    doomed->AssignBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    MeshIntermediateRenderer* renderer =
        MeshIntermediateRenderer::Create(At(Vector3f(1, 2, 20)), doomed, 0, 0, 0, false, 0, camera);
    Object::DestroyAndFree(doomed);
    // The mesh's end cleared the renderer's pointer through the user link, so there is nothing
    // stale left to follow.
    EXPECT_EQ(renderer->GetMesh(), nullptr);
    CullResults results;
    Cull(*camera, results);
    // The entry keeps its bounds and is still found visible; it is the node building that skips
    // it.
    EXPECT_EQ(results.visibleLists[kCameraIntermediateSource].size, 1);
    EXPECT_TRUE(NodesOf(results).empty());
}

// Setting the same property block twice copies it once; a node that still holds the sheet it was filled
// with keeps it unchanged when the renderer writes, because the shared sheet is cloned first.
TEST_F(IntermediateRenderers, PropertyBlocksAreCopiedOnceAndAHeldSheetStaysUnchanged)
{
    MeshIntermediateRenderer* renderer =
        MeshIntermediateRenderer::Create(At(Vector3f(1, 2, 20)), mesh, 0, 0, 0, false, 0, camera);
    ShaderPropertySheet block(kMemRenderer);
    const float red[4] = {1, 0, 0, 1};
    block.SetVector(77, red);
    // The hash is computed before the block is handed over; the node is later expected to carry
    // this same hash.
    block.ComputeHash();
    renderer->SetPropertyBlock(block);
    const ShaderPropertySheet* own = renderer->GetCustomProperties();
    ASSERT_NE(own, nullptr);
    renderer->SetPropertyBlock(block);
    EXPECT_EQ(renderer->GetCustomProperties(), own) << "an equal block is not copied again";
    EXPECT_EQ(own->GetRefCount(), 2) << "held as the own sheet and as the custom properties";

    CullResults results;
    Cull(*camera, results);
    ASSERT_EQ(NodesOf(results).size(), 1u);
    const RenderNode& node = FirstIntermediateNode(results);
    // The node shares the renderer's sheet instead of copying it, so a later write has to leave
    // that sheet alone.
    ASSERT_EQ(node.customProperties, own);
    EXPECT_EQ(node.customPropertiesHash, block.GetHash());
    ShaderPropertySheet green(kMemRenderer);
    const float greenValue[4] = {0, 1, 0, 1};
    green.SetVector(77, greenValue);
    green.ComputeHash();
    // The same property with another value. The renderer ends up with a different sheet, while the
    // node still reads red from the one it holds.
    renderer->SetPropertyBlock(green);
    EXPECT_NE(renderer->GetCustomProperties(), own);
    const int index = node.customProperties->FindPropertyIndex(77, ShaderPropertySheet::kVector);
    ASSERT_GE(index, 0);
    EXPECT_EQ(node.customProperties->GetVector(index), Vector4f(1, 0, 0, 1));
}

// In batch mode nothing is drawn: the render stage ends every listed camera's own requests, and leaves
// those of every camera to the end of the frame.
TEST_F(IntermediateRenderers, BatchModeEndsEachCamerasOwnRequests)
{
    MeshIntermediateRenderer::Create(At(Vector3f(1, 2, 20)), mesh, 0, 0, 0, false, 0, camera);
    MeshIntermediateRenderer::Create(At(Vector3f(1, 2, 20)), mesh, 0, 0, 0, false, 0, nullptr);
    // Both requests use the fixture's mesh, so its user count shows how many are still alive.
    ASSERT_EQ(UserCount(*mesh), 2);
    ClearCameraIntermediateRenderers(GetCameraRenderList());
    EXPECT_TRUE(camera->GetIntermediateRenderers().nodes.empty());
    EXPECT_EQ(GetSceneRendererList().GetIntermediateRenderers().nodes.size(), 1u);
    // The remaining user is the request for every camera, which TearDown clears.
    EXPECT_EQ(UserCount(*mesh), 1);
}

// The camera render list hands its clearing to the device layer's drop list while it exists: the drop ends
// the global requests and every listed camera's own, and does nothing once the list is gone.
TEST_F(IntermediateRenderers, TheDeviceLayersDropEndsEveryRequestWhileTheListExists)
{
    InitializeCameraRenderList();
    GetCameraRenderList().AddCamera(*camera);
    // An added camera is pending until the changes are applied, and the drop is meant to reach
    // listed cameras.
    GetCameraRenderList().ApplyPendingChanges();
    MeshIntermediateRenderer::Create(At(Vector3f(1, 2, 20)), mesh, 0, 0, 0, false, 0, camera);
    MeshIntermediateRenderer::Create(At(Vector3f(1, 2, 20)), mesh, 0, 0, 0, false, 0, nullptr);
    DropIntermediateRenderers();
    EXPECT_TRUE(camera->GetIntermediateRenderers().nodes.empty());
    EXPECT_TRUE(GetSceneRendererList().GetIntermediateRenderers().nodes.empty());
    EXPECT_EQ(UserCount(*mesh), 0);

    CleanupCameraRenderList();
    MeshIntermediateRenderer::Create(At(Vector3f(1, 2, 20)), mesh, 0, 0, 0, false, 0, nullptr);
    DropIntermediateRenderers();
    // The drop had nothing to call, so the request made after the cleanup is still there; TearDown
    // ends it.
    EXPECT_EQ(GetSceneRendererList().GetIntermediateRenderers().nodes.size(), 1u)
        << "unregistered with the list";
    // Initialized twice in a row to show that the second call does not add a second callback.
    InitializeCameraRenderList();
    InitializeCameraRenderList();
    EXPECT_EQ(GetGraphicsLayerCallbacks().dropIntermediateRenderers.GetCount(), 1u) << "registered once";
}
